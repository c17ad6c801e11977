// Primitives written to object streams through the IO manager and read
// back: a triangle mesh with normals, texture coordinates and edges comes
// back with the same flags, contents, ring orders and values bit for bit,
// and writing it again gives the same bytes; a write contents without
// normals stores three reals a vertex; a ring of three primitives is one
// array of three; typed values of kind 58 carry a primitive. Damaged and
// hostile streams (an entity named twice, two polygons on one ring, too
// many mask words, cut or changed bytes) give the exact failures and leak
// nothing.
#include "StoredPrimitiveFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

constexpr LtNat32 kModeControl = 0x950001, kVersionControl = 0x950002, kObjectStreamMode = 2;
constexpr LtNat32 kStreamVersion = 0x07020300;
constexpr LtNat32 kWriteContents = 0x2000C;
constexpr LtNat32 kPrimKind = 0x20001;

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u + 7;
}

// The bytes of one object as the stream stores them inside, before the
// byte permutation: a side stream of a memory stream.
Bytes PlainBytes(LtNat32 code, void *object)
{
    RlObjectStream *parent = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlObjectStreamSetMemory(parent, nullptr, 0, false), 0u);
    RlObjectStream *side = RlObjectStreamCreateSide(nullptr, 0, parent);
    EXPECT_EQ(RlObjectStreamSetPermute(side, false), 0u);
    EXPECT_EQ(RlObjectWrite(nullptr, code, &object, side), 0u);
    Bytes bytes(RlObjectStreamBuffer(side), RlObjectStreamBuffer(side) + RlObjectStreamLength(side));
    RlObjectStreamCloseSide(side, true, parent);
    RlObjectStreamDestroy(parent);
    return bytes;
}

LtNat32 WordAt(const Bytes &b, size_t at)
{
    return LtNat32(b[at]) << 24 | LtNat32(b[at + 1]) << 16 | LtNat32(b[at + 2]) << 8 | b[at + 3];
}

class PrimitiveStore : public StoredPrimitiveTest
{
protected:
    void SetUp() override
    {
        StoredPrimitiveTest::SetUp();
        if (HasFatalFailure())
            return;
        SetWord(kModeControl, kObjectStreamMode);
        SetWord(kVersionControl, kStreamVersion);
        ASSERT_EQ(RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
    }
    static void SetWord(LtNat32 code, LtNat32 value)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = value;
        ASSERT_EQ(LiControlSet(code, &d), 0u) << std::hex << code;
    }
    static void SetWriteContents(LtContents contents)
    {
        LtData d{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = contents;
        ASSERT_EQ(LiControlSet(kWriteContents, &d), 0u);
    }
    // Writes primitives (and a null) into a new file through the IO
    // manager; answers the file's bytes.
    static Bytes Write(const std::vector<LtPrimitive> &prims)
    {
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(LiObjectOpen(f, 2), 0u);
        for (LtPrimitive p : prims)
            EXPECT_EQ(LiPrimitiveWrite(p, f), 0u);
        EXPECT_EQ(LiObjectClose(f), 0u);
        Bytes bytes;
        std::rewind(f);
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return bytes;
    }

    // Reads count primitives from the bytes; null where a read failed. The
    // read status of the stream is handed back.
    std::vector<LtPrimitive> Read(const Bytes &bytes, size_t count, LtStatus *readStatus = nullptr)
    {
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        std::vector<LtPrimitive> out(count, nullptr);
        // A stream cut inside its header does not open.
        const LtStatus opened = LiObjectOpen(f, 1);
        if (readStatus)
            *readStatus = opened;
        if (opened == 0) {
            for (size_t i = 0; i < count; ++i)
                out[i] = Keep(LiPrimitiveRead(f));
            if (readStatus)
                *readStatus = LiObjectGetReadStatus(f);
            LiObjectClose(f);
        }
        std::fclose(f);
        return out;
    }

    // Keeps a stream as a seed of the stored-primitive fuzz target when the
    // folder is named.
    static void KeepSeed(const Bytes &bytes, const std::string &name)
    {
        if (const char *dir = std::getenv("ZURTKIT_PRIM_SEED_DIR"))
            std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
    }
};

// Everything that is the primitive's, as comparable values: flags, the
// contents, then per ring the stored values of each entity in ring order
// with links given as positions in their rings.
struct Snapshot
{
    LtNat32 flags = 0;
    LtContents contents = nullptr;
    std::vector<Bytes> vertices, polygons, edges;
    std::vector<std::vector<size_t>> corners;
    std::vector<std::array<size_t, 4>> edgeLinks;
    Bytes bounds;
};

Snapshot Take(LtPrimitive p)
{
    Snapshot s;
    s.flags = LiPrimitiveGetFlags(p);
    s.contents = LiPrimitiveGetContents(p);
    std::vector<void *> verts = PrimitiveModelTest::Ring(p), polys = PrimitiveModelTest::PolygonsOf(p),
                        edges = PrimitiveModelTest::EdgesOf(p);
    std::map<void *, size_t> vertexAt, polygonAt;
    for (size_t i = 0; i < verts.size(); ++i) {
        vertexAt[verts[i]] = i;
        s.vertices.push_back(
            Stored(p, verts[i], {LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL, LI_PROP_VERT_TEXCOORDS}));
    }
    // A ring node is named by its polygon and corner.
    std::map<void *, size_t> nodeAt;
    for (size_t i = 0; i < polys.size(); ++i) {
        polygonAt[polys[i]] = i;
        s.polygons.push_back(Stored(p, polys[i], {LI_PROP_POLY_PLANE}));
        std::vector<size_t> c;
        for (void *v : PrimitiveModelTest::Corners(p, polys[i]))
            c.push_back(vertexAt.at(v));
        s.corners.push_back(c);
        RlGenericReference *ring = RlPolygonRing(p, polys[i]), *n = ring;
        size_t k = 0;
        do {
            nodeAt[n] = i * 16 + k++;
            n = n->next;
        } while (n != ring);
    }
    for (void *e : edges) {
        s.edges.push_back(Stored(p, e, {LI_PROP_EDGE_FLAGS}));
        auto at = [&](std::map<void *, size_t> &m, void *key) {
            auto it = m.find(key);
            return it == m.end() ? size_t(-1) : it->second;
        };
        s.edgeLinks.push_back({at(nodeAt, RlModelLink(p, e, LI_PROP_EDGE_VREFS)),
                               at(polygonAt, RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0)),
                               at(polygonAt, RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1)), 0});
    }
    s.bounds = Stored(p, RlPrimitiveRecord(p), {LI_PROP_PRIM_BOUNDS});
    return s;
}

void ExpectSame(const Snapshot &a, const Snapshot &b)
{
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.contents, b.contents);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.polygons.size(), b.polygons.size());
    ASSERT_EQ(a.edges.size(), b.edges.size());
    EXPECT_TRUE(a.vertices == b.vertices);
    EXPECT_TRUE(a.polygons == b.polygons);
    EXPECT_TRUE(a.corners == b.corners);
    EXPECT_TRUE(a.edges == b.edges);
    EXPECT_TRUE(a.edgeLinks == b.edgeLinks);
    EXPECT_TRUE(a.bounds == b.bounds);
}

TEST_F(PrimitiveStore, MeshRoundTripsBitForBitAndWritesTheSameBytesAgain)
{
    const Grid grid = MakeGrid(50, 100);
    ASSERT_EQ(grid.faces.size(), 10000u);
    LtPrimitive mesh = MakeMesh(grid);
    ASSERT_NE(mesh, nullptr);
    const Snapshot before = Take(mesh);
    ASSERT_EQ(before.polygons.size(), 10000u);
    ASSERT_EQ(before.vertices.size(), 51u * 101u);
    // V - E + F = 1 for a disc.
    ASSERT_EQ(before.edges.size(), before.vertices.size() + 10000u - 1u);
    ASSERT_TRUE(before.flags & kRlPrimEdgesBuilt);

    const Bytes first = Write({mesh});
    ASSERT_EQ(std::string(first.begin(), first.begin() + 4), "LiOb");
    std::vector<LtPrimitive> back = Read(first, 1);
    ASSERT_NE(back[0], nullptr);
    ExpectSame(before, Take(back[0]));
    EXPECT_EQ(Write({back[0]}), first);
    EXPECT_TRUE(Recorded().empty());
}

// Bit 8 (edges built) and bit 13 (retained) survive only where the edges
// and retained properties are in both the primitive's and the write
// contents; the write contents limits the property set read back, which the
// type's own contents then completes.
TEST_F(PrimitiveStore, FlagsAndContentsFollowTheWriteContents)
{
    const Grid grid = MakeGrid(2, 1);
    LtPrimitive mesh = MakeMesh(grid);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(LiPrimitiveSetFlags(mesh, LiPrimitiveGetFlags(mesh) | 0x2000u), 0u);
    mesh->flags |= 0x40400u;
    const LtNat32 without[] = {LI_PROP_PRIM_VERTS,    LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                               LI_PROP_POLY_NEXT,     LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT,
                               LI_PROP_VERT_TEXCOORDS};
    ASSERT_EQ(LiContentsSetDefault(nullptr), 0u);
    LtContents limited = LiContentsMatch(std::size(without), without);
    struct Case
    {
        const char *name;
        LtContents writeContents;
        LtNat32 flagsBack;
        bool normals, edges;
    };
    const LtNat32 meshFlags = LiPrimitiveGetFlags(mesh) & ~0x40400u;
    const Case cases[] = {
        // No retained property anywhere: bit 13 goes; edges are kept.
        {"everything", nullptr, meshFlags & ~0x2000u, true, true},
        {"no normals or edges", limited, meshFlags & ~0x2100u, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetWriteContents(c.writeContents);
        const Bytes bytes = Write({mesh});
        SetWriteContents(nullptr);
        KeepSeed(bytes, std::string("mesh-") + (c.writeContents ? "limited" : "whole"));
        LtPrimitive back = Read(bytes, 1)[0];
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(LiPrimitiveGetFlags(back), c.flagsBack);
        EXPECT_EQ(RlModelStores(back, LI_PROP_VERT_NORMAL), c.normals);
        EXPECT_EQ(RlModelStores(back, LI_PROP_PRIM_EDGES), c.edges);
        EXPECT_EQ(PrimitiveModelTest::EdgesOf(back).size(), c.edges ? 9u : 0u);
        // The mesh type's own contents comes back whatever was written.
        EXPECT_EQ(
            LiContentsIsSubset(LiPrimTypeGetDefaultContents(kRlTypeMesh), LiPrimitiveGetContents(back), 15),
            1);
        const std::vector<void *> a = PrimitiveModelTest::Ring(mesh), b = PrimitiveModelTest::Ring(back);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(std::memcmp(RlModelDoubles(mesh, a[i], LI_PROP_VERT_WORLD),
                                  RlModelDoubles(back, b[i], LI_PROP_VERT_WORLD), 24),
                      0);
            EXPECT_EQ(std::memcmp(RlModelDoubles(mesh, a[i], LI_PROP_VERT_TEXCOORDS),
                                  RlModelDoubles(back, b[i], LI_PROP_VERT_TEXCOORDS), 16),
                      0);
        }
    }
}

// The reals of the vertices go as one array: six a vertex with normals,
// three without. The array is found by its element code and count in the
// stream read without its byte permutation.
TEST_F(PrimitiveStore, VertexRealsAreThreeAVertexWithoutNormals)
{
    const Grid grid = MakeGrid(3, 2);
    LtPrimitive mesh = MakeMesh(grid);
    ASSERT_NE(mesh, nullptr);
    const LtNat32 verts = 12;
    const LtNat32 withoutNormals[] = {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                                      LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
    ASSERT_EQ(LiContentsSetDefault(nullptr), 0u);
    for (auto [contents, perVertex] : {std::pair<LtContents, LtNat32>{nullptr, 6},
                                       {LiContentsMatch(std::size(withoutNormals), withoutNormals), 3}}) {
        SCOPED_TRACE(perVertex);
        SetWriteContents(contents);
        const Bytes b = PlainBytes(0x1020001, mesh);
        SetWriteContents(nullptr);
        // An array object of reals: its code, its length, element code 4,
        // then the count.
        size_t counts[7] = {};
        for (size_t i = 0; i + 16 <= b.size(); ++i)
            for (LtNat32 each : {3u, 6u})
                if (WordAt(b, i) == 0x800000 && WordAt(b, i + 8) == 4 && WordAt(b, i + 12) == verts * each)
                    ++counts[each];
        EXPECT_EQ(counts[perVertex], 1u);
        EXPECT_EQ(counts[9 - perVertex], 0u);
    }
}

// A ring object of three primitives is one array of three references and
// reads back as three nodes in the same order.
TEST_F(PrimitiveStore, RingOfThreeIsOneArrayOfThree)
{
    std::vector<LtPrimitive> prims;
    for (LtNat32 i = 0; i < 3; ++i) {
        prims.push_back(MakeMesh(MakeGrid(i + 1, 1)));
        ASSERT_NE(prims.back(), nullptr);
    }
    RlGenericReference *ring = nullptr;
    for (LtPrimitive p : prims)
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(p));
    RlGenericReference *head = ring->next;
    const Bytes bytes = PlainBytes(0x1020002, head);
    // One array of primitive references, count 3.
    size_t arrays = 0;
    for (size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (WordAt(bytes, i) == 0x1020001 && WordAt(bytes, i + 4) == 3)
            ++arrays;
    EXPECT_EQ(arrays, 1u);

    FILE *f = std::tmpfile();
    ASSERT_EQ(LiObjectOpen(f, 2), 0u);
    LtObject out{};
    out.kind = 0x20002;
    out.value.ptr = head;
    out.byPointer = 1;
    ASSERT_EQ(LiObjectWrite(f, &out), 0u);
    ASSERT_EQ(LiObjectClose(f), 0u);
    LiGenericReferenceDestroy(ring, nullptr);
    std::rewind(f);
    ASSERT_EQ(LiObjectOpen(f, 1), 0u);
    LtObject in{};
    ASSERT_EQ(LiObjectRead(f, &in), 0u);
    LiObjectClose(f);
    std::fclose(f);
    EXPECT_EQ(in.kind, 0x20002u);
    auto *back = static_cast<RlGenericReference *>(in.value.ptr);
    ASSERT_NE(back, nullptr);
    std::vector<size_t> polygons;
    RlGenericReference *n = back;
    do {
        auto p = static_cast<LtPrimitive>(n->data);
        ASSERT_NE(p, nullptr);
        Keep(p);
        polygons.push_back(PrimitiveModelTest::PolygonsOf(p).size());
        n = n->next;
    } while (n != back && polygons.size() < 10);
    EXPECT_EQ(polygons, (std::vector<size_t>{2, 4, 6}));
    LiGenericReferenceDestroy(back, nullptr);
}

// A ring's members are primitives made for the ring, each once: a ring
// naming a primitive read before it (which its reader holds) or one member
// twice fails, and the members it made go with it.
TEST_F(PrimitiveStore, RingMembersAreTheRingsOwn)
{
    LtPrimitive a = MakeMesh(MakeGrid(1, 1)), b = MakeMesh(MakeGrid(2, 1));
    ASSERT_TRUE(a && b);
    struct Case
    {
        const char *name;
        std::vector<LtPrimitive> members;
        bool ringReads;
    };
    const Case cases[] = {
        {"fresh members", {b}, true},
        {"a member read before", {b, a}, false},
        {"a member twice", {b, b}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RlGenericReference *ring = nullptr;
        for (LtPrimitive p : c.members)
            ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(p));
        FILE *f = std::tmpfile();
        ASSERT_EQ(LiObjectOpen(f, 2), 0u);
        ASSERT_EQ(LiPrimitiveWrite(a, f), 0u);
        LtObject out{};
        out.kind = 0x20002;
        out.value.ptr = ring->next;
        out.byPointer = 1;
        ASSERT_EQ(LiObjectWrite(f, &out), 0u);
        ASSERT_EQ(LiObjectClose(f), 0u);
        LiGenericReferenceDestroy(ring, nullptr);
        std::rewind(f);
        ASSERT_EQ(LiObjectOpen(f, 1), 0u);
        LtPrimitive first = Keep(LiPrimitiveRead(f));
        ASSERT_NE(first, nullptr);
        LtObject in{};
        const LtStatus status = LiObjectRead(f, &in);
        LiObjectClose(f);
        std::fclose(f);
        EXPECT_EQ(status & 2, c.ringReads ? 0u : 2u);
        auto *back = static_cast<RlGenericReference *>(in.value.ptr);
        ASSERT_NE(back, nullptr);
        if (c.ringReads) {
            ASSERT_NE(back->data, nullptr);
            EXPECT_EQ(back->next, back);
            ExpectSame(Take(b), Take(Keep(static_cast<LtPrimitive>(back->data))));
        } else {
            EXPECT_EQ(back->data, nullptr);
        }
        LiGenericReferenceDestroy(back, nullptr);
    }
}

// Typed values of kind 58 hold a primitive.
TEST_F(PrimitiveStore, TypedValueOfKind58CarriesAPrimitive)
{
    LtPrimitive mesh = MakeMesh(MakeGrid(2, 2));
    ASSERT_NE(mesh, nullptr);
    LtData value{};
    value.type = 58;
    value.value.ptr = mesh;
    FILE *f = std::tmpfile();
    ASSERT_EQ(LiObjectOpen(f, 2), 0u);
    LtObject out{};
    out.kind = 25;
    out.value.ptr = &value;
    ASSERT_EQ(LiObjectWrite(f, &out), 0u);
    ASSERT_EQ(LiObjectClose(f), 0u);
    std::rewind(f);
    ASSERT_EQ(LiObjectOpen(f, 1), 0u);
    LtObject in{};
    ASSERT_EQ(LiObjectRead(f, &in), 0u);
    LiObjectClose(f);
    std::fclose(f);
    ASSERT_EQ(in.kind, 25u);
    ASSERT_NE(in.value.ptr, nullptr);
    LtData back = *static_cast<LtData *>(in.value.ptr);
    LiDeallocate(in.value.ptr);
    EXPECT_EQ(back.type, 58u);
    auto p = Keep(static_cast<LtPrimitive>(back.value.ptr));
    ASSERT_NE(p, nullptr);
    ExpectSame(Take(mesh), Take(p));
}

// ---- Hostile streams ---------------------------------------------------------------

// Writers of the stored form that name the entities a case lists, for a
// primitive of type 0 with exactly the contents of kHostileIds (no default
// contents): the flags, the mask words, the verts (with their world
// points) and the polygons; vertices then store nothing of their own,
// polygons their ring, rings their corners.
constexpr LtNat32 kHostileIds[] = {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                                   LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
struct Hostile
{
    LtPrimitive prim;
    std::vector<void *> verts, polys;
    LtNat32 maskWords = 4;
};
Hostile *g_hostile = nullptr;

LtStatus Refs(LtNat32 type, std::vector<void *> list, RlObjectStream *s)
{
    RlObjectArray a{LtNat32(list.size()), 0x1000000 | type, list.data()};
    return LiDataObjectWrite(0x800000, &a, s);
}

LtStatus HostilePrimitive(void *, RlObjectStream *s)
{
    Hostile &h = *g_hostile;
    LtPrimitive p = h.prim;
    LtNat32 flags = LiPrimitiveGetFlags(p);
    LtStatus status = LiDataObjectWrite(2, &flags, s) | LiDataObjectWrite(2, &h.maskWords, s);
    for (LtNat32 k = 0; k < 4; ++k)
        for (LtNat32 w = 0; w < h.maskWords; ++w) {
            LtNat32 mask = w < 4 ? RlContentsLayout(LiPrimitiveGetContents(p), k)->mask[w] : 0;
            status |= LiDataObjectWrite(2, &mask, s);
        }
    status |= Refs(0x20004, h.verts, s);
    std::vector<double> reals;
    for (void *v : h.verts) {
        const double *d = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        reals.insert(reals.end(), d, d + 3);
    }
    RlObjectArray a{LtNat32(reals.size()), 4, reals.data()};
    return status | LiDataObjectWrite(0x800000, &a, s) | Refs(0x20003, h.polys, s);
}

LtStatus HostileVertex(void *, RlObjectStream *)
{
    return 0;
}

LtStatus HostilePolygon(void *polygon, RlObjectStream *s)
{
    void *ring = RlModelLink(g_hostile->prim, polygon, LI_PROP_POLY_VREFS);
    return LiDataObjectWrite(0x1020006, &ring, s);
}

LtStatus HostileRing(void *object, RlObjectStream *s)
{
    auto *ring = static_cast<RlGenericReference *>(object);
    std::vector<void *> corners;
    RlGenericReference *n = ring->next;
    do {
        corners.push_back(n->data);
        n = n->next;
    } while (n != ring->next);
    return Refs(0x20004, corners, s);
}

class HostileStream : public PrimitiveStore
{
protected:
    LtPrimitive MakeSquare()
    {
        EXPECT_EQ(LiContentsSetDefault(nullptr), 0u);
        LtPrimitive p = Keep(LiPrimitiveCreate(LiContentsMatch(std::size(kHostileIds), kHostileIds), 0));
        EXPECT_NE(p, nullptr);
        std::vector<void *> v =
            PrimitiveModelTest::AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
        PrimitiveModelTest::AddPolygon(p, {v[0], v[1], v[2]});
        PrimitiveModelTest::AddPolygon(p, {v[0], v[2], v[3]});
        PrimitiveModelTest::AddPolygon(p, {v[1], v[4], v[2]});
        return p;
    }
    Bytes WriteHostile(Hostile &h)
    {
        g_hostile = &h;
        const LtNat32 kinds[] = {kPrimKind, 0x20003, 0x20004, 0x20006};
        const LtFunc hostile[] = {
            reinterpret_cast<LtFunc>(HostilePrimitive), reinterpret_cast<LtFunc>(HostilePolygon),
            reinterpret_cast<LtFunc>(HostileVertex), reinterpret_cast<LtFunc>(HostileRing)};
        LtObjectFunc real[4];
        for (int i = 0; i < 4; ++i) {
            real[i] = LiObjectGetFunc(kinds[i], 1);
            EXPECT_EQ(LiObjectSetFunc(kinds[i], 1, reinterpret_cast<LtObjectFunc>(hostile[i])), 0u);
        }
        Bytes bytes = Write({h.prim});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(LiObjectSetFunc(kinds[i], 1, real[i]), 0u);
        g_hostile = nullptr;
        return bytes;
    }
};

// Every entity a ring names must be one made for this primitive and be
// named once; one left out of its ring would be lost. The first case is
// the stored form as the module writes it.
TEST_F(HostileStream, EveryRingNamesFreshEntitiesOnce)
{
    LtPrimitive square = MakeSquare();
    ASSERT_NE(square, nullptr);
    const std::vector<void *> v = PrimitiveModelTest::Ring(square),
                              f = PrimitiveModelTest::PolygonsOf(square);
    ASSERT_EQ(v.size(), 5u);
    ASSERT_EQ(f.size(), 3u);
    Hostile asWritten{square, v, f};
    EXPECT_EQ(Write({square}), WriteHostile(asWritten));
    struct Case
    {
        const char *name;
        Hostile h;
    };
    const Case cases[] = {
        {"a vertex twice", {square, {v[0], v[1], v[0], v[2], v[3], v[4]}, f}},
        {"a polygon twice", {square, v, {f[0], f[1], f[2], f[1]}}},
        {"a vertex left out of the ring", {square, {v[0], v[1], v[2], v[3]}, f}},
        {"no vertices", {square, {}, f}},
        {"five mask words", {square, v, f, 5}},
    };
    for (const Case &c0 : cases) {
        Case c = c0;
        SCOPED_TRACE(c.name);
        const Bytes bytes = WriteHostile(c.h);
        KeepSeed(bytes, std::string("hostile-") + std::to_string(&c0 - cases));
        LtStatus status = 0;
        EXPECT_EQ(Read(bytes, 1, &status)[0], nullptr);
        EXPECT_EQ(status & 2, 2u);
    }
    // Fewer mask words keep the default bits above them: still a good read.
    Hostile h{square, v, f, 4};
    LtPrimitive back = Read(WriteHostile(h), 1)[0];
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PrimitiveModelTest::Ring(back).size(), 5u);
    EXPECT_EQ(PrimitiveModelTest::PolygonsOf(back).size(), 3u);
}

// Two polygons on one vertex reference ring would free it twice: the
// second polygon's ring fails the read.
TEST_F(HostileStream, RingsCannotCross)
{
    static const LtNat32 ids[] = {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                                  LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
    ASSERT_EQ(LiContentsSetDefault(nullptr), 0u);
    LtPrimitive mesh = Keep(LiPrimitiveCreate(LiContentsMatch(std::size(ids), ids), kRlTypeMesh));
    ASSERT_NE(mesh, nullptr);
    std::vector<void *> v =
        PrimitiveModelTest::AddVertices(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    void *a = PrimitiveModelTest::AddPolygon(mesh, {v[0], v[1], v[2]});
    void *b = PrimitiveModelTest::AddPolygon(mesh, {v[0], v[2], v[3]});
    ASSERT_TRUE(a && b);
    EXPECT_NE(Read(Write({mesh}), 1)[0], nullptr);
    // b names a's ring for the write; its own ring goes back afterwards.
    void *own = RlModelLink(mesh, b, LI_PROP_POLY_VREFS);
    auto *shared = static_cast<RlGenericReference *>(RlModelLink(mesh, a, LI_PROP_POLY_VREFS));
    unsigned char *place = RlModelPlace(mesh, b, LI_PROP_POLY_VREFS);
    LtNat32 ownKey;
    std::memcpy(&ownKey, place, 4);
    const LtNat32 sharedKey = RlGeomKeyAdd(shared, kRlKeyReferenceRing);
    std::memcpy(place, &sharedKey, 4);
    const Bytes crossed = Write({mesh});
    std::memcpy(place, &ownKey, 4);
    RlGeomKeyRemove(sharedKey);
    ASSERT_EQ(RlModelLink(mesh, b, LI_PROP_POLY_VREFS), own);
    LtStatus status = 0;
    EXPECT_EQ(Read(crossed, 1, &status)[0], nullptr);
    EXPECT_EQ(status & 2, 2u);
}

// Cut streams and changed bytes: a read of the primitive fails, the stream
// reports the failure, and nothing is left behind (ASan's leak check).
TEST_F(PrimitiveStore, CutAndChangedStreamsFail)
{
    LtPrimitive mesh = MakeMesh(MakeGrid(4, 3));
    ASSERT_NE(mesh, nullptr);
    const Bytes good = Write({mesh});
    ASSERT_NE(Read(good, 1)[0], nullptr);
    const size_t header = 12 + 4 * 256;
    std::vector<Bytes> damaged;
    // The last object is the end marker: every cut here is inside the
    // primitive or the header.
    for (size_t cut : {header - 100, header + 8, header + 40, good.size() / 2, good.size() - 40})
        damaged.emplace_back(good.begin(), good.begin() + long(cut));
    for (size_t at : {good.size() / 3, good.size() / 2, good.size() - 30}) {
        Bytes changed = good;
        changed[at] ^= 0x5A;
        damaged.push_back(changed);
    }
    KeepSeed(good, "grid");
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        KeepSeed(damaged[i], "damaged-" + std::to_string(i));
        LtStatus status = 0;
        EXPECT_EQ(Read(damaged[i], 1, &status)[0], nullptr);
        EXPECT_EQ(status & 2, 2u);
    }
}

// Without the object stream's value calls the calls post 1187 with their
// names and answer the Part's statuses.
TEST_F(PrimitiveStore, NullArgumentsAnswerTheirStatuses)
{
    LtPrimitive mesh = MakeMesh(MakeGrid(1, 1));
    EXPECT_EQ(LiPrimitiveWrite(nullptr, nullptr), 18u | 0x10u);
    EXPECT_EQ(LiPrimitiveWrite(mesh, nullptr), 2u | 0x10u);
    EXPECT_EQ(LiPrimitiveRead(nullptr), nullptr);
}

// Without the object stream the calls post (2, 1187, 2) with their names
// and answer the Part's statuses; nothing is written or read.
TEST(PrimitiveStoreWithoutStreams, CallsPostTheirNames)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
    RecordDiagnostics();
    ASSERT_EQ(LiSystemStart(), 0u);
    Recorded().clear();
    LtPrimitive p = LiPrimitiveCreate(nullptr, kRlTypeMesh);
    ASSERT_NE(p, nullptr);
    int stream = 0;
    struct Case
    {
        const char *name;
        LtPrimitive prim;
        void *stream;
        LtStatus status;
    };
    const Case cases[] = {
        {"both", p, &stream, 2}, {"no stream", p, nullptr, 0x12}, {"no primitive", nullptr, &stream, 18}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorded().clear();
        EXPECT_EQ(LiPrimitiveWrite(c.prim, c.stream), c.status);
        const std::vector<RecordedDiagnostic> posted = RecordedWith(1187);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].status, 2u);
        EXPECT_EQ(posted[0].module, 2u);
        ASSERT_EQ(posted[0].arguments.size(), 1u);
        EXPECT_STREQ(posted[0].arguments[0].value.str, "LiPrimitiveWrite");
    }
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveRead(&stream), nullptr);
    const std::vector<RecordedDiagnostic> posted = RecordedWith(1187);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_STREQ(posted[0].arguments[0].value.str, "LiPrimitiveRead");
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    LiSystemTerminate();
}

} // namespace
