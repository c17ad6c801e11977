// Primitives in the tagged archive behind the IO manager: a triangle mesh
// with normals, texture coordinates and edges comes back with the same
// flags, vertex, polygon and edge ring orders, links and values bit for
// bit, and writing it again gives the same bytes; its entities go as
// shared "Vert", "Poly", "Vref" and "Edge" records, and the older form of
// positions still reads; a write contents without edges leaves them and
// the flag that says they are built out; damaged records fail with 2 and
// leave nothing behind.
#include "../../lirlaio/tests/CallerStore.h"
#include "LcDataSource.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "StoredPrimitiveFixture.h"
#include "ge_primptr.h"
#include "TkXmlTextParser.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

LcDataSource *RlArchiveMemorySourceCreate(int text);
LtStatus RlArchiveMemorySourceAttach(class LcDataSourceMemory *source, const void *data, LtNat32 length);
LtNat32 RlArchiveMemorySourceGetData(class LcDataSourceMemory *source, const void **data);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);

namespace
{

constexpr LtNat32 kPrimKind = 0x20001;
// The archive reader's message for content of an element that nothing took.
constexpr LtNat32 kNotKeptMessage = 1341;

// A ring named by the node of its first member, the others following it in
// order, as the ring records walk it.
RlGenericReference *RingInOrder(const std::vector<LtPrimitive> &members)
{
    RlGenericReference *ring = nullptr, *last = nullptr;
    for (LtPrimitive m : members) {
        RlGenericReference *node = LiGenericReferenceCreate(m);
        if (ring)
            last = LiGenericReferenceAppend(last, node);
        else
            ring = last = node;
    }
    return ring;
}

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u + 3;
}

class PrimitiveArchive : public StoredPrimitiveTest
{
protected:
    void SetUp() override
    {
        StoredPrimitiveTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(LiCallBackSet(0x960002, reinterpret_cast<LtFunc>(StoreRead)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960001, reinterpret_cast<LtFunc>(StoreWrite)), 0u);
        ASSERT_EQ(LiCallBackSet(0x960003, reinterpret_cast<LtFunc>(StoreSeek)), 0u);
        // Compressed pages, not enciphered ones, so that the same primitive
        // gives the same bytes.
        LtData d{};
        ASSERT_EQ(LiControlGet(0x960402, &d), 0u);
        d.value.n32 = 2;
        ASSERT_EQ(LiControlSet(0x960402, &d), 0u);
        ASSERT_EQ(RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        // The IO manager sends every object to the archive.
        LtData mode{};
        mode.type = LtTypeEnum;
        mode.value.n32 = 3;
        ASSERT_EQ(LiControlSet(0x950001, &mode), 0u);
    }
    void TearDown() override
    {
        RlObjectCallBackSet(0x700003, nullptr);
        StoredPrimitiveTest::TearDown();
    }

    // The grid mesh of columns x rows squares with flags on its polygons
    // and lengths on its edges that need every bit.
    LtPrimitive MakeMesh(LtNat32 columns, LtNat32 rows)
    {
        LtPrimitive p =
            StoredPrimitiveTest::MakeMesh(MakeGrid(columns, rows), {LI_PROP_POLY_FLAGS, LI_PROP_EDGE_LENGTH});
        if (!p)
            return nullptr;
        LtNat32 k = 0;
        for (void *polygon : PrimitiveModelTest::PolygonsOf(p))
            if (auto *f = reinterpret_cast<LtNat32 *>(RlModelPlace(p, polygon, LI_PROP_POLY_FLAGS)))
                *f = 0x10001u * ++k;
        k = 0;
        for (void *e : PrimitiveModelTest::EdgesOf(p))
            if (double *length = RlModelDoubles(p, e, LI_PROP_EDGE_LENGTH))
                *length = 1.0 / 7.0 + double(++k);
        return p;
    }

    static Bytes Write(LtPrimitive p, LtStatus expect = 0)
    {
        CallerStore store;
        EXPECT_EQ(LiObjectOpen(&store, 2), 0u);
        LtObject object{};
        object.kind = kPrimKind;
        object.value.ptr = p;
        object.byPointer = 1;
        EXPECT_EQ(LiObjectWrite(&store, &object), expect);
        EXPECT_EQ(LiObjectClose(&store), 0u);
        return store.bytes;
    }

    // The first object of the archive, or none; *kind gets its kind.
    LtPrimitive Read(const Bytes &bytes, LtNat32 *kind)
    {
        CallerStore store;
        store.bytes = bytes;
        LtPrimitive p = nullptr;
        *kind = 0;
        if (LiObjectOpen(&store, 1) == 0) {
            LtObject object{};
            if (LiObjectRead(&store, &object) == 0) {
                *kind = object.kind;
                if (object.kind == kPrimKind)
                    p = Keep(static_cast<LtPrimitive>(object.value.ptr));
            }
        }
        LiObjectClose(&store);
        return p;
    }

    // Switches the IO manager's archives to text, through files.
    static void UseText()
    {
        LtData d{};
        ASSERT_EQ(LiControlGet(0x960401, &d), 0u);
        d.value.n32 = 1;
        ASSERT_EQ(LiControlSet(0x960401, &d), 0u);
        for (LtNat32 code : {0x960001u, 0x960002u, 0x960003u})
            ASSERT_EQ(LiCallBackSet(code, nullptr), 0u);
        ASSERT_EQ(TkXmlParserInstall(), 0u);
    }
    static std::string TextWrite(LtPrimitive p)
    {
        FILE *stream = std::tmpfile();
        EXPECT_EQ(LiObjectOpen(stream, 2), 0u);
        LtObject object{};
        object.kind = kPrimKind;
        object.value.ptr = p;
        object.byPointer = 1;
        EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
        EXPECT_EQ(LiObjectClose(stream), 0u);
        std::fflush(stream);
        std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
        std::rewind(stream);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
        std::fclose(stream);
        return text;
    }
    // The read status and the first object of a text archive.
    LtStatus TextRead(const std::string &text, LtPrimitive *p, LtNat32 *kind)
    {
        FILE *stream = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), stream);
        std::rewind(stream);
        *p = nullptr;
        *kind = 0;
        LtStatus status = LiObjectOpen(stream, 1);
        if (status == 0) {
            LtObject object{};
            status = LiObjectRead(stream, &object);
            *kind = object.kind;
            if (status == 0 && object.kind == kPrimKind)
                *p = Keep(static_cast<LtPrimitive>(object.value.ptr));
            LiObjectClose(stream);
        }
        std::fclose(stream);
        return status;
    }

    static void SetArchiveControl(LtNat32 code, LtNat32 value)
    {
        LtData d{};
        ASSERT_EQ(LiControlGet(code, &d), 0u);
        d.value.n32 = value;
        ASSERT_EQ(LiControlSet(code, &d), 0u);
    }
    // Keeps archives of the primitive as seeds of the archived-primitive
    // fuzz target when the folder is named: binary in plain pages of 256
    // bytes, so that a mutation reaches the records rather than the page
    // codec, and text.
    static void KeepSeed(LtPrimitive p, const std::string &name)
    {
        const char *dir = std::getenv("ZURTKIT_PRIM_ARCHIVE_SEED_DIR");
        if (!dir)
            return;
        SetArchiveControl(0x960402, 0);
        SetArchiveControl(0x960404, 8);
        const Bytes bytes = Write(p);
        SetArchiveControl(0x960402, 2);
        std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Primitives the primitive pool has handed out.
    static int PrimitivesInUse()
    {
        Recorded().clear();
        LiMemoryDiagnostic(0x20001);
        const auto lists = RecordedWith(293);
        Recorded().clear();
        return lists.empty() ? 0 : lists[0].arguments[3].value.i32;
    }

    // Keeps a text archive as a seed of the same target, named after the
    // case with its spaces as dashes.
    static void KeepTextSeed(std::string name, const std::string &text)
    {
        const char *dir = std::getenv("ZURTKIT_PRIM_ARCHIVE_SEED_DIR");
        if (!dir)
            return;
        std::replace(name.begin(), name.end(), ' ', '-');
        std::ofstream(std::string(dir) + "/text-" + name) << text;
    }
};

// Flags, contents, and per vertex and polygon the stored bytes of the
// archived properties and the corners as vertex positions, in ring order.
struct Snapshot
{
    LtNat32 flags = 0;
    LtContents contents = nullptr;
    std::vector<Bytes> vertices, polygons, edges;
    std::vector<std::vector<size_t>> corners;
    // Per edge: the node it starts at (polygon * 16 + corner) and its two
    // polygons, as positions (all ones for none).
    std::vector<std::array<size_t, 3>> edgeLinks;
    // Per edge its two loop links, per polygon its loop edge, as positions
    // in the edge ring.
    std::vector<std::array<size_t, 2>> loops;
    std::vector<size_t> polygonEdges;
    Bytes bounds;

    bool operator==(const Snapshot &) const = default;
};

Snapshot Take(LtPrimitive p)
{
    Snapshot s;
    s.flags = LiPrimitiveGetFlags(p);
    s.contents = LiPrimitiveGetContents(p);
    s.bounds = Stored(p, RlPrimitiveRecord(p), {LI_PROP_PRIM_BOUNDS});
    const std::vector<void *> verts = PrimitiveModelTest::Ring(p), polys = PrimitiveModelTest::PolygonsOf(p);
    for (void *v : verts)
        s.vertices.push_back(Stored(p, v, {LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL, LI_PROP_VERT_TEXCOORDS}));
    for (void *polygon : polys) {
        s.polygons.push_back(Stored(p, polygon, {LI_PROP_POLY_PLANE, LI_PROP_POLY_FLAGS}));
        std::vector<size_t> c;
        for (void *v : PrimitiveModelTest::Corners(p, polygon))
            c.push_back(size_t(std::find(verts.begin(), verts.end(), v) - verts.begin()));
        s.corners.push_back(c);
    }
    const auto position = [](const std::vector<void *> &ring, void *object) {
        auto it = std::find(ring.begin(), ring.end(), object);
        return it == ring.end() ? size_t(-1) : size_t(it - ring.begin());
    };
    for (void *e : PrimitiveModelTest::EdgesOf(p)) {
        s.edges.push_back(Stored(p, e, {LI_PROP_EDGE_FLAGS, LI_PROP_EDGE_LENGTH}));
        size_t start = size_t(-1);
        void *node = RlModelLink(p, e, LI_PROP_EDGE_VREFS);
        for (size_t i = 0; i < polys.size() && node; ++i) {
            RlGenericReference *ring = RlPolygonRing(p, polys[i]), *n = ring->next;
            for (size_t k = 0; start == size_t(-1); ++k, n = n->next) {
                if (n == node)
                    start = i * 16 + k;
                if (n == ring)
                    break;
            }
        }
        s.edgeLinks.push_back({start, position(polys, RlModelLink(p, e, LI_PROP_EDGE_POLYS, 0)),
                               position(polys, RlModelLink(p, e, LI_PROP_EDGE_POLYS, 1))});
    }
    const std::vector<void *> edges = PrimitiveModelTest::EdgesOf(p);
    for (void *e : edges)
        s.loops.push_back({position(edges, RlModelLink(p, e, LI_PROP_EDGE_EDGES, 0)),
                           position(edges, RlModelLink(p, e, LI_PROP_EDGE_EDGES, 1))});
    for (void *polygon : polys)
        s.polygonEdges.push_back(position(edges, RlModelLink(p, polygon, LI_PROP_POLY_EDGES)));
    return s;
}

TEST_F(PrimitiveArchive, MeshRoundTripsBitForBitAndWritesTheSameBytesAgain)
{
    // 10,000 triangles on 5,151 vertices.
    LtPrimitive mesh = MakeMesh(100, 50);
    ASSERT_NE(mesh, nullptr);
    const Snapshot written = Take(mesh);
    ASSERT_EQ(written.polygons.size(), 10000u);
    ASSERT_EQ(written.vertices.size(), 5151u);
    ASSERT_EQ(written.edges.size(), 15150u);
    EXPECT_TRUE(written.flags & kRlPrimEdgesBuilt);
    const Bytes archive = Write(mesh);
    LtNat32 kind = 0;
    LtPrimitive back = Read(archive, &kind);
    ASSERT_NE(back, nullptr) << "kind " << kind;
    const Snapshot read = Take(back);
    EXPECT_EQ(read.flags, written.flags);
    EXPECT_EQ(read.contents, written.contents);
    EXPECT_TRUE(read.vertices == written.vertices);
    EXPECT_TRUE(read.polygons == written.polygons);
    EXPECT_TRUE(read.corners == written.corners);
    EXPECT_EQ(read.edges.size(), 15150u);
    EXPECT_TRUE(read.edges == written.edges);
    EXPECT_TRUE(read.edgeLinks == written.edgeLinks);
    EXPECT_EQ(read.bounds.size(), 48u);
    EXPECT_TRUE(read.bounds == written.bounds);
    EXPECT_EQ(Write(back), archive) << "written again, the same bytes";
}

TEST_F(PrimitiveArchive, AWriteContentsWithoutEdgesLeavesThemOut)
{
    LtPrimitive mesh = MakeMesh(2, 1);
    ASSERT_NE(mesh, nullptr);
    const LtNat32 kept[] = {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                            LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = LiContentsMatch(std::size(kept), kept);
    ASSERT_EQ(LiControlSet(0x2000C, &d), 0u);
    const Bytes archive = Write(mesh);
    d.value.ptr = nullptr;
    ASSERT_EQ(LiControlSet(0x2000C, &d), 0u);
    LtNat32 kind = 0;
    LtPrimitive back = Read(archive, &kind);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(LiPrimitiveGetFlags(back), LiPrimitiveGetFlags(mesh) & ~LtNat32(kRlPrimEdgesBuilt));
    EXPECT_EQ(RlModelFirst(back, LI_PROP_PRIM_EDGES), nullptr);
    // Texture coordinates stay only when the mesh type brings them.
    EXPECT_EQ(RlModelStores(back, LI_PROP_VERT_TEXCOORDS),
              LiContentsFindOffset(LiPrimTypeGetDefaultContents(kRlTypeMesh), LI_PROP_VERT_TEXCOORDS) >= 0)
        << "texture coordinates left out";
    EXPECT_EQ(Take(back).corners, Take(mesh).corners);
}

TEST_F(PrimitiveArchive, DamagedRingsFailTheRecordAndLeaveNothing)
{
    struct Case
    {
        const char *name;
        void (*damage)(LtPrimitive p);
    } cases[] = {
        {"polygon of two corners",
         [](LtPrimitive p) {
             const std::vector<void *> v = PrimitiveModelTest::Ring(p);
             PrimitiveModelTest::AddPolygon(p, {v[0], v[1]}, false);
         }},
        {"polygon of one corner",
         [](LtPrimitive p) {
             const std::vector<void *> v = PrimitiveModelTest::Ring(p);
             PrimitiveModelTest::AddPolygon(p, {v[2]}, false);
         }},
    };
    for (const Case &k : cases) {
        LtPrimitive mesh = MakeMesh(2, 2);
        ASSERT_NE(mesh, nullptr);
        k.damage(mesh);
        const Bytes archive = Write(mesh);
        LtNat32 kind = 0;
        EXPECT_EQ(Read(archive, &kind), nullptr) << k.name;
        // The record fails, so the first object is the end (kind 9).
        EXPECT_EQ(kind, 9u) << k.name;
    }
}

TEST_F(PrimitiveArchive, RecordsAreRegisteredWithTheirNames)
{
    const std::pair<LtNat32, const char *> records[] = {
        {0x20001, "Prim"},      {0x20002, "PrimRef"},   {0x20003, "PrimProps"}, {0x20008, "PrimVerts"},
        {0x20009, "PrimEdges"}, {0x2000a, "PrimPolys"}, {0x2000d, "ProcClass"}, {0x2000e, "NoProp"},
        {0x20004, "Vert"},      {0x20005, "Edge"},      {0x20006, "Poly"},      {0x20007, "Vref"},
        {0x2000b, "EdgePolys"}, {0x2000c, "EdgeEdges"}};
    for (const auto &[code, name] : records) {
        LcTagIntBase *tag = RlArchiveTagFind(code);
        ASSERT_NE(tag, nullptr) << name;
        EXPECT_STREQ(tag->Name(), name);
        EXPECT_EQ(tag->Version(), code == 0x20002 ? 0u : 0x7040000u) << name;
    }
    EXPECT_EQ(rlaio::RlArchiveTagForObjectKind(0x20001), 0x20001);
    EXPECT_EQ(rlaio::RlArchiveTagForObjectKind(0x20002), 0x20002);
    // Polygons, vertices and edges of the object stream are these records.
    EXPECT_EQ(rlaio::RlArchiveTagForObjectKind(0x20003), 0x20006);
    EXPECT_EQ(rlaio::RlArchiveTagForObjectKind(0x20004), 0x20004);
    EXPECT_EQ(rlaio::RlArchiveTagForObjectKind(0x20005), 0x20005);
}

// Each case changes one place of a text archive of a 1 x 1 mesh whose
// entities go as positions (the form written before the entity records,
// still read); the "Prim" record then fails, so the archive hands up no
// primitive and the first object read is the end (kind 9).
TEST_F(PrimitiveArchive, DamagedTextRecordsFailAndLeaveNothing)
{
    UseText();
    LtPrimitive mesh = MakeMesh(1, 1);
    ASSERT_NE(mesh, nullptr);
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/ligeom/tests/data/mesh-1x1-positions.txt");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(text.find("<PrimPolys"), std::string::npos);
    ASSERT_EQ(text.find("<Poly "), std::string::npos) << "positions, not entity records";
    {
        LtPrimitive back = nullptr;
        LtNat32 kind = 0;
        ASSERT_EQ(TextRead(text, &back, &kind), 0u) << text;
        ASSERT_NE(back, nullptr) << "the undamaged text reads back";
        EXPECT_EQ(Take(back), Take(mesh));
    }
    const struct Case
    {
        const char *name, *from, *to;
    } cases[] = {
        {"corner naming no vertex", "0 1 3 0 3 2 ", "0 1 4 0 3 2 "},
        {"corner counts above the corners", "3 3 \n", "3 4 \n"},
        {"corner counts below the corners", "3 3 \n", "3 2 \n"},
        {"polygon of two corners", "3 3 \n", "2 4 \n"},
        {"more polygons than corner counts", "polys=\"2\"", "polys=\"3\""},
        {"vertex array one value short", "0 0 0 0.1 -1e-09 0 ", "0 0 0.1 -1e-09 0 "},
        {"more vertices than values", "verts=\"4\"", "verts=\"5\""},
        {"four thousand million vertices", "verts=\"4\"", "verts=\"4000000000\""},
        {"edge starting in no polygon", "1 1 0 2 0 0 0 1 1 2 ", "2 1 0 2 0 0 0 1 1 2 "},
        {"edge starting past the corners of its polygon", "1 1 0 2 0 0 0 1 1 2 ", "1 3 0 2 0 0 0 1 1 2 "},
        {"edge side naming no polygon", "1 4294967295 0 1 ", "2 4294967295 0 1 "},
        {"edge links one pair short", "1 1 0 2 0 0 0 1 1 2 ", "1 1 0 2 0 0 0 1 "},
        {"property id of no class", "props=\"261 ", "props=\"2000 261 "},
        {"an array no property takes", "</PrimVerts>",
         "<LtNat32Array _group_id=\"0\">1 2</LtNat32Array></PrimVerts>"},
        {"no flags", "prim_flags=", "other_flags="},
        {"more primitive values than properties", "</PrimProps>",
         "<NoProp _group_id=\"0\"></NoProp><NoProp _group_id=\"0\"></NoProp>"
         "<NoProp _group_id=\"0\"></NoProp></PrimProps>"},
        {"a placeholder outside the primitive's values", "</PrimVerts>",
         "<NoProp _group_id=\"0\"></NoProp></PrimVerts>"},
        {"bounds one value short", "\n0 0 0 0 0 0 \n", "\n0 0 0 0 0 \n"},
        {"bounds as words",
         "<LtDoubleArray\n         _group_id=\"0\">\n0 0 0 0 0 0 \n         </LtDoubleArray>",
         "<LtNat32Array _group_id=\"0\">0 0 0 0 0 0</LtNat32Array>"},
    };
    for (const Case &k : cases) {
        std::string damaged = text;
        const size_t at = damaged.find(k.from);
        ASSERT_NE(at, std::string::npos) << k.name;
        damaged.replace(at, std::strlen(k.from), k.to);
        if (const char *dir = std::getenv("ZURTKIT_PRIM_ARCHIVE_SEED_DIR")) {
            std::string file = std::string(dir) + "/text-" + k.name;
            std::replace(file.begin() + long(std::strlen(dir)), file.end(), ' ', '-');
            std::ofstream(file) << damaged;
            std::ofstream(std::string(dir) + "/text-mesh-1x1") << text;
        }
        LtPrimitive back = nullptr;
        LtNat32 kind = 0;
        EXPECT_EQ(TextRead(damaged, &back, &kind), 0u) << k.name;
        EXPECT_EQ(back, nullptr) << k.name;
        EXPECT_EQ(kind, 9u) << k.name;
    }
}

// A ring of three primitives is one "PrimRef" record of three "Prim"
// records and reads back as a ring of three in the same order.
TEST_F(PrimitiveArchive, RingOfThreeReadsBackInOrder)
{
    std::vector<LtPrimitive> prims;
    for (LtNat32 i = 1; i <= 3; ++i) {
        prims.push_back(MakeMesh(i, 1));
        ASSERT_NE(prims.back(), nullptr);
    }
    RlGenericReference *ring = RingInOrder(prims);
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    LtObject object{};
    object.kind = 0x20002;
    object.value.ptr = ring;
    object.byPointer = 1;
    EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    LiGenericReferenceDestroy(ring, nullptr);

    store.at = 0;
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    LtObject read{};
    ASSERT_EQ(LiObjectRead(&store, &read), 0u);
    LiObjectClose(&store);
    ASSERT_EQ(read.kind, 0x20002u);
    auto *back = static_cast<RlGenericReference *>(read.value.ptr);
    ASSERT_NE(back, nullptr);
    std::vector<LtPrimitive> members;
    RlGenericReference *n = back;
    do {
        members.push_back(Keep(static_cast<LtPrimitive>(n->data)));
        n = n->next;
    } while (n && n != back && members.size() < 8);
    LiGenericReferenceDestroy(back, nullptr);
    ASSERT_EQ(members.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Snapshot a = Take(members[i]), b = Take(prims[i]);
        EXPECT_EQ(a.flags, b.flags) << "member " << i;
        EXPECT_EQ(a.contents, b.contents) << "member " << i;
        EXPECT_TRUE(a.vertices == b.vertices && a.polygons == b.polygons && a.corners == b.corners)
            << "member " << i;
        EXPECT_TRUE(a.edges == b.edges && a.edgeLinks == b.edgeLinks) << "member " << i;
        EXPECT_TRUE(a.bounds == b.bounds) << "member " << i;
    }
}

// A binary archive cut anywhere or with a byte changed gives no primitive
// and frees everything the read made (the sanitizer build checks).
TEST_F(PrimitiveArchive, CutAndChangedArchivesGiveNoPrimitive)
{
    LtPrimitive mesh = MakeMesh(3, 2);
    ASSERT_NE(mesh, nullptr);
    KeepSeed(mesh, "mesh-3x2");
    const Bytes archive = Write(mesh);
    ASSERT_GT(archive.size(), 64u);
    for (size_t cut : {size_t(8), size_t(40), archive.size() / 2, archive.size() - 9, archive.size() - 1}) {
        LtNat32 kind = 0;
        EXPECT_EQ(Read(Bytes(archive.begin(), archive.begin() + long(cut)), &kind), nullptr)
            << "cut at " << cut;
    }
    for (size_t at : {archive.size() / 3, archive.size() / 2, archive.size() - 20}) {
        Bytes changed = archive;
        changed[at] ^= 0x5A;
        LtNat32 kind = 0;
        EXPECT_EQ(Read(changed, &kind), nullptr) << "byte changed at " << at;
    }
}


// The position in the vertex ring of each vertex's covert, in ring order
// (all ones for a covert outside the ring).
std::vector<size_t> CovertPositions(LtPrimitive p)
{
    const std::vector<void *> verts = PrimitiveModelTest::Ring(p);
    std::vector<size_t> out;
    for (void *v : verts) {
        auto it = std::find(verts.begin(), verts.end(), RlModelLink(p, v, LI_PROP_VERT_COVERT));
        out.push_back(it == verts.end() ? size_t(-1) : size_t(it - verts.begin()));
    }
    return out;
}

// Vertices that stand for others (split copies) keep their coverts: the
// ring record counts them and carries them as position pairs.
TEST_F(PrimitiveArchive, CovertsTravelAsPairsOfRingPositions)
{
    UseText();
    LtPrimitive mesh = StoredPrimitiveTest::MakeMesh(MakeGrid(2, 1), {LI_PROP_VERT_COVERT});
    ASSERT_NE(mesh, nullptr);
    const std::vector<void *> v = PrimitiveModelTest::Ring(mesh);
    ASSERT_EQ(v.size(), 6u);
    ASSERT_TRUE(RlModelSetLink(mesh, v[4], LI_PROP_VERT_COVERT, v[1]));
    ASSERT_TRUE(RlModelSetLink(mesh, v[2], LI_PROP_VERT_COVERT, v[5]));
    const std::vector<size_t> written = CovertPositions(mesh);
    ASSERT_EQ(written, (std::vector<size_t>{0, 1, 5, 3, 1, 5}));
    const std::string text = TextWrite(mesh);
    KeepTextSeed("mesh-with-coverts", text);
    EXPECT_NE(text.find("coverts=\"2\""), std::string::npos) << text;
    LtPrimitive back = nullptr;
    LtNat32 kind = 0;
    ASSERT_EQ(TextRead(text, &back, &kind), 0u) << text;
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(CovertPositions(back), written);
    EXPECT_EQ(Take(back), Take(mesh));

    const struct Case
    {
        const char *name, *from, *to;
    } cases[] = {
        {"pair naming no vertex", "2 5 4 1 ", "2 6 4 1 "},
        {"more pairs counted than given", "coverts=\"2\"", "coverts=\"3\""},
        {"pair cut in half", "2 5 4 1 ", "2 5 4 "},
        {"pairs in a primitive without coverts", "1027 1029 ", "1027 "},
        {"pairs as reals", "<LtNat32Array\n         _group_id=\"0\">\n2 5 4 1 \n         </LtNat32Array>",
         "<LtDoubleArray _group_id=\"0\">2 5 4 1</LtDoubleArray>"},
    };
    for (const Case &k : cases) {
        std::string damaged = text;
        const size_t at = damaged.find(k.from);
        ASSERT_NE(at, std::string::npos) << k.name;
        damaged.replace(at, std::strlen(k.from), k.to);
        KeepTextSeed(std::string("covert-") + k.name, damaged);
        const int before = PrimitivesInUse();
        ASSERT_GT(before, 0);
        LtPrimitive none = nullptr;
        EXPECT_EQ(TextRead(damaged, &none, &kind), 0u) << k.name;
        EXPECT_EQ(none, nullptr) << k.name;
        EXPECT_EQ(kind, 9u) << k.name;
        EXPECT_EQ(PrimitivesInUse(), before) << k.name << ": no primitive left behind";
    }
}

// Content of a "Prim" record that no tag interprets stays with the
// primitive read, as its archive handle, is written again with it, and
// goes back to the archive with the primitive (the sanitizer build checks
// nothing leaks).
TEST_F(PrimitiveArchive, ContentNoTagInterpretsIsKeptByThePrimitive)
{
    UseText();
    LtPrimitive mesh = MakeMesh(1, 1);
    ASSERT_NE(mesh, nullptr);
    std::string text = TextWrite(mesh);
    const size_t open = text.find("<Prim\n");
    ASSERT_NE(open, std::string::npos) << text;
    const size_t body = text.find('>', open);
    ASSERT_NE(body, std::string::npos) << text;
    text.insert(body + 1, "<LtString>kept note</LtString>");
    KeepTextSeed("kept-content", text);
    LtPrimitive back = nullptr;
    LtNat32 kind = 0;
    ASSERT_EQ(TextRead(text, &back, &kind), 0u) << text;
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(Take(back), Take(mesh));
    EXPECT_EQ(RlPrimitiveArchiveHandleGet(mesh), nullptr);
    EXPECT_NE(RlPrimitiveArchiveHandleGet(back), nullptr);
    const std::string again = TextWrite(back);
    EXPECT_NE(again.find("kept note"), std::string::npos) << again;
    EXPECT_EQ(TextWrite(mesh).find("kept note"), std::string::npos);
    // Read again, the note is kept once.
    LtPrimitive twice = nullptr;
    ASSERT_EQ(TextRead(again, &twice, &kind), 0u) << again;
    ASSERT_NE(twice, nullptr) << again;
    const std::string third = TextWrite(twice);
    const size_t first = third.find("kept note");
    ASSERT_NE(first, std::string::npos) << third;
    EXPECT_EQ(third.find("kept note", first + 1), std::string::npos) << third;
    // Written inside a proxy, the primitive's own record carries the note,
    // the proxy's does not.
    SetArchiveControl(0x2000E, 6);
    const std::string proxied = TextWrite(twice);
    SetArchiveControl(0x2000E, 2);
    const size_t note = proxied.find("kept note"),
                 inner = proxied.find("<Prim\n", proxied.find("<ProcClass"));
    ASSERT_NE(note, std::string::npos) << proxied;
    ASSERT_NE(proxied.find("<ProcClass"), std::string::npos) << proxied;
    EXPECT_GT(note, inner) << proxied;
    EXPECT_EQ(proxied.find("kept note", note + 1), std::string::npos) << proxied;
}

// A mesh of no vertices, polygons or edges writes rings of empty arrays,
// which the text form reads as no values at all: both forms read it back.
TEST_F(PrimitiveArchive, AMeshWithoutEntitiesReadsBackInBothForms)
{
    LtPrimitive empty = StoredPrimitiveTest::MakeMesh(Grid{0, 0, {}, {}});
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(PrimitiveModelTest::Ring(empty).size(), 0u);
    LtNat32 kind = 0;
    LtPrimitive back = Read(Write(empty), &kind);
    ASSERT_NE(back, nullptr) << "kind " << kind;
    EXPECT_EQ(Take(back), Take(empty));
    UseText();
    const std::string text = TextWrite(empty);
    KeepTextSeed("mesh-without-entities", text);
    ASSERT_NE(text.find("verts=\"0\""), std::string::npos) << text;
    ASSERT_EQ(TextRead(text, &back, &kind), 0u) << text;
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(Take(back), Take(empty));
    EXPECT_EQ(RlModelFirst(back, LI_PROP_PRIM_VERTS), nullptr);
    EXPECT_EQ(RlModelFirst(back, LI_PROP_PRIM_POLYS), nullptr);
}

// Word and real properties an application declares for vertices, polygons
// and edges travel with the rings, each as one array after the arrays of
// the built-in ones, and read back bit for bit in ring order.
TEST_F(PrimitiveArchive, DeclaredEntityPropertiesComeBackBitForBit)
{
    const LtNat32 heat = LiVertexDeclareProperty("app:heat", LtTypeFloat, 2),
                  grade = LiPolygonDeclareProperty("app:grade", LtTypeNat32, 1),
                  wear = LiEdgeDeclareProperty("app:wear", LtTypeFloat, 1);
    ASSERT_EQ(heat >> 8, 4u);
    ASSERT_EQ(grade >> 8, 2u);
    ASSERT_EQ(wear >> 8, 3u);
    LtPrimitive mesh = StoredPrimitiveTest::MakeMesh(MakeGrid(3, 2), {heat, grade, wear});
    ASSERT_NE(mesh, nullptr);
    double k = 0;
    for (void *v : PrimitiveModelTest::Ring(mesh)) {
        double *h = RlModelDoubles(mesh, v, heat);
        ASSERT_NE(h, nullptr);
        h[0] = 1.0 / 3.0 + ++k, h[1] = -k * 1e-300;
    }
    LtNat32 n = 0;
    for (void *polygon : PrimitiveModelTest::PolygonsOf(mesh))
        *reinterpret_cast<LtNat32 *>(RlModelPlace(mesh, polygon, grade)) = 0x9E3779B9u * ++n;
    for (void *e : PrimitiveModelTest::EdgesOf(mesh))
        *RlModelDoubles(mesh, e, wear) = 2.0 / 7.0 * ++k;
    const auto values = [&](LtPrimitive p) {
        std::vector<Bytes> out;
        for (void *v : PrimitiveModelTest::Ring(p))
            out.push_back(Stored(p, v, {heat}));
        for (void *polygon : PrimitiveModelTest::PolygonsOf(p))
            out.push_back(Stored(p, polygon, {grade}));
        for (void *e : PrimitiveModelTest::EdgesOf(p))
            out.push_back(Stored(p, e, {wear}));
        return out;
    };
    const std::vector<Bytes> written = values(mesh);
    ASSERT_EQ(written.size(), 12u + 12u + 23u);
    LtNat32 kind = 0;
    LtPrimitive back = Read(Write(mesh), &kind);
    ASSERT_NE(back, nullptr) << "kind " << kind;
    EXPECT_EQ(LiPrimitiveGetContents(back), LiPrimitiveGetContents(mesh));
    EXPECT_TRUE(values(back) == written);
    EXPECT_EQ(Take(back), Take(mesh));
}

// The reference form (archive-write flag 1): a "Prim" record with its data
// (flag 2) refers to itself when it carries the primitive's number; one
// without data is only a reference to a primitive read before it, and
// reads back as that very primitive.
class PrimitiveReferenceArchive : public PrimitiveArchive
{
protected:
    struct Item
    {
        LtPrimitive p;
        LtNat32 flags;
        bool shared;
    };
    // One text archive of the primitives, each written with its archive
    // flags, as a numbered (shared) object or not.
    std::string WriteAll(const std::vector<Item> &items)
    {
        FILE *stream = std::tmpfile();
        EXPECT_EQ(LiObjectOpen(stream, 2), 0u);
        for (const Item &item : items) {
            SetArchiveControl(0x2000E, item.flags);
            LtObject object{};
            object.kind = kPrimKind | (item.shared ? 0x1000000u : 0);
            object.value.ptr = item.p;
            object.byPointer = 1;
            EXPECT_EQ(LiObjectWrite(stream, &object), 0u);
        }
        EXPECT_EQ(LiObjectClose(stream), 0u);
        SetArchiveControl(0x2000E, 2);
        std::fflush(stream);
        std::string text(static_cast<size_t>(std::ftell(stream)), '\0');
        std::rewind(stream);
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
        std::fclose(stream);
        return text;
    }
    // Every object of a text archive until its end: the primitives, none
    // for an object of another kind.
    std::vector<LtPrimitive> ReadAll(const std::string &text)
    {
        FILE *stream = std::tmpfile();
        std::fwrite(text.data(), 1, text.size(), stream);
        std::rewind(stream);
        std::vector<LtPrimitive> out;
        if (LiObjectOpen(stream, 1) == 0) {
            for (int i = 0; i < 8; ++i) {
                LtObject object{};
                if (LiObjectRead(stream, &object) != 0 || object.kind == 9)
                    break;
                auto *p = object.kind == kPrimKind ? static_cast<LtPrimitive>(object.value.ptr) : nullptr;
                // A primitive read twice is kept once.
                if (p && std::find(out.begin(), out.end(), p) == out.end())
                    Keep(p);
                out.push_back(p);
            }
            LiObjectClose(stream);
        }
        std::fclose(stream);
        return out;
    }
    void SetUp() override
    {
        PrimitiveArchive::SetUp();
        if (!HasFatalFailure())
            UseText();
    }
};

TEST_F(PrimitiveReferenceArchive, RecordsReferToThemselvesOrToOneReadBefore)
{
    LtPrimitive a = MakeMesh(2, 1), b = MakeMesh(1, 1);
    ASSERT_TRUE(a && b);
    // Data with a reference to itself, then a record that is only a
    // reference back to it, then b with its data alone.
    const std::string text = WriteAll({{a, 3, true}, {a, 1, false}, {b, 2, true}});
    EXPECT_NE(text.find("_ref=\"2\"/>\n   </Prim>"), std::string::npos) << text;
    const int before = PrimitivesInUse();
    const std::vector<LtPrimitive> back = ReadAll(text);
    ASSERT_EQ(back.size(), 3u) << text;
    ASSERT_NE(back[0], nullptr);
    EXPECT_EQ(back[1], back[0]) << "the reference reads as the primitive it names";
    ASSERT_NE(back[2], nullptr);
    EXPECT_EQ(Take(back[0]), Take(a));
    EXPECT_EQ(Take(back[2]), Take(b));
    EXPECT_EQ(PrimitivesInUse(), before + 2) << "two primitives, the first read once";
    // Written again the same way, the same text.
    EXPECT_EQ(WriteAll({{back[0], 3, true}, {back[0], 1, false}, {back[2], 2, true}}), text);
    // A record with data written without a number has nothing to name.
    EXPECT_EQ(WriteAll({{a, 3, false}}), WriteAll({{a, 2, false}}));
}

TEST_F(PrimitiveReferenceArchive, DamagedReferencesNameNoPrimitive)
{
    LtPrimitive a = MakeMesh(1, 1);
    ASSERT_NE(a, nullptr);
    LtPrimitive b = MakeMesh(2, 1);
    ASSERT_NE(b, nullptr);
    const std::string self = WriteAll({{a, 3, true}});
    const std::string referred = WriteAll({{a, 3, true}, {a, 1, false}});
    const std::string twoWithData = WriteAll({{a, 3, true}, {b, 3, true}});
    // The reference-only record as the archive holds it.
    ASSERT_NE(
        referred.find("   <Prim\n   _group_id=\"0\">\n      <Prim\n      _group_id=\"0\" _ref=\"2\"/>\n   "
                      "</Prim>\n</RLARoot>\n"),
        std::string::npos)
        << referred;
    const auto replaced = [](std::string text, const std::string &from, const std::string &to) {
        const size_t where = text.find(from);
        EXPECT_NE(where, std::string::npos) << from;
        if (where != std::string::npos)
            text.replace(where, from.size(), to);
        return text;
    };
    const std::string prefix = "<?xml version='1.0'?>\n\n<RLARoot\n_group_id=\"0\">\n";
    const std::string onlyRef =
        "   <Prim\n   _group_id=\"0\"%s>\n      <Prim\n      _group_id=\"0\" %s/>\n   </Prim>\n";
    const auto record = [&](const std::string &number, const std::string &reference) {
        std::string r = onlyRef;
        r.replace(r.find("%s"), 2, number.empty() ? "" : " _ref=\"" + number + "\"");
        r.replace(r.find("%s"), 2, reference);
        return r;
    };
    const struct
    {
        const char *name;
        std::string text;
        // What each object reads as: 1 a primitive, 0 none.
        std::vector<int> read;
    } cases[] = {
        {"a reference to a record that never comes", prefix + record("", "_fwd=\"5\"") + "</RLARoot>\n", {}},
        {"a reference to itself", prefix + record("2", "_ref=\"2\"") + "</RLARoot>\n", {}},
        {"a cycle of references",
         prefix + record("2", "_fwd=\"3\"") + record("3", "_ref=\"2\"") + "</RLARoot>\n",
         {}},
        {"data referring to another record", replaced(twoWithData, "_ref=\"3\"/>", "_ref=\"2\"/>"), {1}},
        {"two references",
         replaced(referred, "_ref=\"2\"/>\n   </Prim>\n</RLARoot>",
                  "_ref=\"2\"/>\n      <Prim\n      _group_id=\"0\" _ref=\"2\"/>\n   </Prim>\n</RLARoot>"),
         {1}},
        {"whole data referring to itself", self, {1}},
        {"whole reference back", referred, {1, 1}},
    };
    for (const auto &c : cases) {
        const int before = PrimitivesInUse();
        const std::vector<LtPrimitive> back = ReadAll(c.text);
        std::vector<int> read;
        for (LtPrimitive p : back)
            read.push_back(p ? 1 : 0);
        EXPECT_EQ(read, c.read) << c.name << "\n" << c.text;
        EXPECT_EQ(PrimitivesInUse(), before + (c.read.empty() ? 0 : 1)) << c.name;
        KeepTextSeed(std::string("reference-") + c.name, c.text);
    }
}

// The same in the binary form, where the reference is a back-reference
// record; written again, the same bytes.
TEST_F(PrimitiveArchive, BinaryRecordsReferToThemselvesOrToOneReadBefore)
{
    LtPrimitive a = MakeMesh(2, 1), b = MakeMesh(1, 1);
    ASSERT_TRUE(a && b);
    const auto writeAll = [&](LtPrimitive first, LtPrimitive second) {
        CallerStore store;
        EXPECT_EQ(LiObjectOpen(&store, 2), 0u);
        const struct
        {
            LtPrimitive p;
            LtNat32 flags, kind;
        } items[] = {{first, 3, 0x1020001}, {first, 1, kPrimKind}, {second, 2, 0x1020001}};
        for (const auto &item : items) {
            SetArchiveControl(0x2000E, item.flags);
            LtObject object{};
            object.kind = item.kind;
            object.value.ptr = item.p;
            object.byPointer = 1;
            EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
        }
        EXPECT_EQ(LiObjectClose(&store), 0u);
        SetArchiveControl(0x2000E, 2);
        return store.bytes;
    };
    const Bytes archive = writeAll(a, b);
    const int before = PrimitivesInUse();
    CallerStore store;
    store.bytes = archive;
    std::vector<LtPrimitive> back;
    ASSERT_EQ(LiObjectOpen(&store, 1), 0u);
    for (int i = 0; i < 4; ++i) {
        LtObject object{};
        if (LiObjectRead(&store, &object) != 0 || object.kind == 9)
            break;
        auto *p = object.kind == kPrimKind ? static_cast<LtPrimitive>(object.value.ptr) : nullptr;
        if (p && std::find(back.begin(), back.end(), p) == back.end())
            Keep(p);
        back.push_back(p);
    }
    LiObjectClose(&store);
    ASSERT_EQ(back.size(), 3u);
    ASSERT_NE(back[0], nullptr);
    EXPECT_EQ(back[1], back[0]);
    ASSERT_NE(back[2], nullptr);
    EXPECT_EQ(Take(back[0]), Take(a));
    EXPECT_EQ(Take(back[2]), Take(b));
    EXPECT_EQ(PrimitivesInUse(), before + 2);
    EXPECT_EQ(writeAll(back[0], back[2]), archive);
}

} // namespace

// How many whole elements of the record the text holds; a reference to
// one is an empty element ("<Name ... _ref=\"n\"/>") and is not counted.
size_t Elements(const std::string &text, const std::string &name)
{
    size_t n = 0;
    for (size_t at = text.find("<" + name); at != std::string::npos; at = text.find("<" + name, at + 1)) {
        const char after = text[at + 1 + name.size()];
        const size_t end = text.find('>', at);
        n += (after == ' ' || after == '\n' || after == '>') && end != std::string::npos &&
             text[end - 1] != '/';
    }
    return n;
}

// A mesh's polygons, vertices, rings of vertex references and edges go as
// shared entity records: one "Vert" per vertex, one "Poly" per polygon,
// one "Vref" per ring node (edges name nodes), one "Edge" with its
// "EdgePolys" and "EdgeEdges" per edge; read back, binary and text, they
// give the same rings, corners, edge starts, polygon pairs and loop links,
// and the text written again is the same. The records' references are the
// entities' own, so the read reports none of them as content left unread.
TEST_F(PrimitiveArchive, EntityRecordsRoundTripInBinaryAndText)
{
    LtPrimitive mesh = StoredPrimitiveTest::MakeMesh(
        MakeGrid(3, 2), {LI_PROP_POLY_FLAGS, LI_PROP_EDGE_LENGTH, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES});
    ASSERT_NE(mesh, nullptr);
    const Snapshot written = Take(mesh);
    ASSERT_EQ(written.vertices.size(), 12u);
    ASSERT_EQ(written.polygons.size(), 12u);
    ASSERT_EQ(written.edges.size(), 23u);
    size_t linked = 0;
    for (const auto &loop : written.loops)
        linked += (loop[0] != size_t(-1)) + (loop[1] != size_t(-1));
    ASSERT_GT(linked, 0u) << "the mesh has loop links to carry";
    {
        const Bytes bytes = Write(mesh);
        Recorded().clear();
        LtNat32 kind = 0;
        LtPrimitive back = Read(bytes, &kind);
        ASSERT_NE(back, nullptr) << "kind " << kind;
        EXPECT_EQ(Take(back), written);
        EXPECT_EQ(RecordedWith(kNotKeptMessage).size(), 0u) << "binary";
    }
    UseText();
    const std::string text = TextWrite(mesh);
    KeepTextSeed("entities mesh 3x2", text);
    EXPECT_EQ(Elements(text, "Vert"), 12u);
    EXPECT_EQ(Elements(text, "Poly"), 12u);
    EXPECT_EQ(Elements(text, "Vref"), 36u) << "one per corner";
    EXPECT_EQ(Elements(text, "Edge"), 23u);
    EXPECT_EQ(Elements(text, "EdgePolys"), 23u);
    EXPECT_EQ(Elements(text, "EdgeEdges"), 23u);
    LtPrimitive back = nullptr;
    LtNat32 kind = 0;
    Recorded().clear();
    ASSERT_EQ(TextRead(text, &back, &kind), 0u);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(RecordedWith(kNotKeptMessage).size(), 0u) << "text";
    EXPECT_EQ(Take(back), written);
    EXPECT_EQ(TextWrite(back), text) << "written again, the same text";
}

// The text of the primitive written as one "Prim" value into a memory
// source, and the status of reading one value back from such text with
// the primitive read (kept), if any.
std::string MemoryText(LtPrimitive p, int form = 1)
{
    LcDataSource *s = RlArchiveMemorySourceCreate(form);
    EXPECT_NE(s, nullptr);
    if (!s)
        return {};
    RlArchiveValue value{};
    value.code = static_cast<int32_t>(kPrimKind);
    value.value = p;
    EXPECT_EQ(RlArchiveWriteValue(s, &value), 0u);
    EXPECT_EQ(s->CloseWriting(), 0u);
    const void *data = nullptr;
    const LtNat32 size = RlArchiveMemorySourceGetData(reinterpret_cast<LcDataSourceMemory *>(s), &data);
    std::string text(static_cast<const char *>(data), size);
    RlArchiveDataSourceRelease(s);
    return text;
}

// A record around the "Prim" record that keeps the status its children
// gave it: the status the "Prim" record's reading ended with.
constexpr LtNat32 kAroundTag = 0x7E0001;
LtStatus g_aroundStatus = 0;

LtStatus AroundEnd(LcElementFrame *element, LtStatus status)
{
    g_aroundStatus = status;
    // What the "Prim" record handed up goes up as the record's value.
    LcValueRing *values = RlArchiveElementGetValues(element);
    for (LcValueRing::Node *n = values ? values->Head() : nullptr; n; n = n->next)
        if (n->record.code == static_cast<int32_t>(kPrimKind) && n->record.value) {
            void *p = n->record.value;
            n->record = RlArchiveValue{};
            return RlArchiveElementReturnValueAs(element, static_cast<int32_t>(kPrimKind), p);
        }
    return 0;
}

// The record around the "Prim" record, registered once for the program.
bool AroundTagRegistered()
{
    return RlArchiveTagFind(kAroundTag) ||
           RlArchiveUserTagRegister(kAroundTag, "StatusAround", nullptr, AroundEnd, nullptr, nullptr, nullptr,
                                    nullptr, nullptr) != nullptr;
}

// The text with the "Prim" record inside the record that keeps its status.
std::string Around(const std::string &text)
{
    const size_t at = text.find("<Prim");
    return text.substr(0, at) + "<StatusAround _group_id=\"0\">\n" + text.substr(at) + "</StatusAround>\n";
}

// The status of reading one value from the text, with the primitive read
// (kept), if any.
LtStatus MemoryRead(const std::string &text, LtPrimitive *back, std::vector<LtPrimitive> &kept, int form = 1)
{
    *back = nullptr;
    LcDataSource *s = RlArchiveMemorySourceCreate(form);
    EXPECT_NE(s, nullptr);
    if (!s)
        return 0x20000006;
    EXPECT_EQ(RlArchiveMemorySourceAttach(reinterpret_cast<LcDataSourceMemory *>(s), text.data(),
                                          static_cast<LtNat32>(text.size())),
              0u);
    RlArchiveValue read{};
    const LtStatus status = RlArchiveReadValue(s, &read);
    if (status == 0 && read.code == static_cast<int32_t>(kPrimKind) && read.value) {
        *back = static_cast<LtPrimitive>(read.value);
        kept.push_back(*back);
    } else {
        RlArchiveValueFree(&read);
    }
    RlArchiveDataSourceRelease(s);
    return status;
}

// A mesh of two triangles with edges, their loop links and each polygon's
// edge, as text; each case damages one entity record, which fails the
// "Prim" record with 2 (an item left over, a node without its successor or
// vertex, a link to a record of another tag or of no primitive's ring), so
// that the read hands up nothing and everything it made goes back.
TEST_F(PrimitiveArchive, DamagedEntityRecordsFailWithTwo)
{
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    ASSERT_TRUE(AroundTagRegistered());
    LtPrimitive mesh =
        StoredPrimitiveTest::MakeMesh(MakeGrid(1, 1), {LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES});
    ASSERT_NE(mesh, nullptr);
    const std::string text = MemoryText(mesh);
    std::vector<LtPrimitive> kept;
    {
        LtPrimitive back = nullptr;
        g_aroundStatus = 99;
        ASSERT_EQ(MemoryRead(Around(text), &back, kept), 0u) << Around(text);
        EXPECT_EQ(g_aroundStatus, 0u);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Take(back), Take(mesh));
    }
    const int before = PrimitivesInUse();
    const struct Case
    {
        const char *name, *from, *to;
        LtStatus status;
    } cases[] = {
        {"a vertex record holding a reference", "_ref=\"2\">\n      </Vert>",
         "_ref=\"2\">\n<Vert _group_id=\"0\" _ref=\"3\"/></Vert>", 2},
        {"a node without its vertex",
         "_ref=\"7\"/>\n                  <Vert\n                  _group_id=\"0\" _ref=\"3\"/>",
         "_ref=\"7\"/>", 2},
        {"a node without its successor", "<Vref\n                  _group_id=\"0\" _ref=\"7\"/>", "", 2},
        {"a node whose vertex is a polygon",
         "_ref=\"7\"/>\n                  <Vert\n                  _group_id=\"0\" _ref=\"3\"/>",
         "_ref=\"7\"/>\n<Vert _group_id=\"0\" _ref=\"6\"/>", 2},
        {"a ring that does not come back", "<Vref\n                  _group_id=\"0\" _ref=\"7\"/>",
         "<Vref _group_id=\"0\" _ref=\"8\"/>", 2},
        {"a polygon with a reference left over", "_fwd=\"10\"/>\n      </Poly>",
         "_fwd=\"10\"/>\n<Vert _group_id=\"0\" _ref=\"2\"/></Poly>", 2},
        {"a polygon's edge never written", "_fwd=\"10\"/>\n      </Poly>", "_fwd=\"99\"/>\n      </Poly>", 2},
        {"an edge with a reference left over", "</EdgeEdges>\n      </Edge>",
         "</EdgeEdges>\n<Vert _group_id=\"0\" _ref=\"2\"/></Edge>", 2},
        {"an edge of three polygons", "</EdgePolys>", "<Poly _group_id=\"0\" _ref=\"6\"/></EdgePolys>", 2},
        {"an edge starting at a node of no polygon", "<Vref\n         _group_id=\"0\" _ref=\"14\"/>",
         "<Vref _group_id=\"0\" _ref=\"40\"><Vref _group_id=\"0\" _ref=\"40\"/>"
         "<Vert _group_id=\"0\" _ref=\"2\"/></Vref>",
         2},
        {"a vertex named twice in the ring", "<Vert\n      _group_id=\"0\" _ref=\"3\">\n      </Vert>",
         "<Vert _group_id=\"0\" _ref=\"2\"/>", 2},
        {"more vertices than records", "verts=\"4\"", "verts=\"5\"", 2},
        {"fewer polygons than records", "polys=\"2\"", "polys=\"1\"", 2},
    };
    for (const Case &k : cases) {
        std::string damaged = text;
        const size_t at = damaged.find(k.from);
        ASSERT_NE(at, std::string::npos) << k.name;
        damaged.replace(at, std::strlen(k.from), k.to);
        KeepTextSeed(std::string("entities ") + k.name, damaged);
        LtPrimitive back = nullptr;
        g_aroundStatus = 99;
        EXPECT_EQ(MemoryRead(Around(damaged), &back, kept), 0u) << k.name;
        EXPECT_EQ(g_aroundStatus, k.status) << k.name;
        EXPECT_EQ(back, nullptr) << k.name;
        EXPECT_EQ(PrimitivesInUse(), before) << k.name << ": the record took back what it made";
    }
    for (LtPrimitive p : kept)
        LiPrimitiveDestroy(p);
}

// The text with every record number (of a record or of a reference to
// one) moved up by `by`.
std::string Renumbered(const std::string &text, LtNat32 by)
{
    std::string out;
    size_t from = 0;
    for (size_t at = text.find("=\"", from); at != std::string::npos; at = text.find("=\"", from)) {
        const bool numbered =
            at >= 4 && (text.compare(at - 4, 4, "_ref") == 0 || text.compare(at - 4, 4, "_fwd") == 0);
        const size_t begin = at + 2, end = text.find('"', begin);
        out += text.substr(from, begin - from);
        const std::string value = text.substr(begin, end - begin);
        out += numbered ? std::to_string(std::stoul(value) + by) : value;
        from = end;
    }
    return out + text.substr(from);
}

// A "Prim" record read after another may name only its own entity
// records: a vertex reference to a record of the one before (whose
// reading has ended, so that the second's records may sit where the
// first's were) fails the second record with 2, while the first reads
// back whole.
TEST_F(PrimitiveArchive, EntityRecordsOfAnEarlierPrimitiveAreNotAnothersOwn)
{
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    ASSERT_TRUE(AroundTagRegistered());
    LtPrimitive large = StoredPrimitiveTest::MakeMesh(MakeGrid(3, 2), {});
    LtPrimitive small = StoredPrimitiveTest::MakeMesh(MakeGrid(1, 1), {});
    ASSERT_NE(large, nullptr);
    ASSERT_NE(small, nullptr);
    const std::string first = MemoryText(large);
    // The second record numbered after every record of the first.
    const std::string second = Renumbered(MemoryText(small), 1000);
    const size_t vertAt = first.find("<Vert");
    ASSERT_NE(vertAt, std::string::npos);
    const size_t refAt = first.find("_ref=\"", vertAt) + 6;
    const std::string number = first.substr(refAt, first.find('"', refAt) - refAt);
    const std::string from = "<Vert\n                  _group_id=\"0\" _ref=\"1003\"/>";
    std::vector<LtPrimitive> kept;
    for (const bool damaged : {false, true}) {
        std::string other = second.substr(second.find("<Prim"));
        if (damaged) {
            const size_t at = other.find(from);
            ASSERT_NE(at, std::string::npos) << other;
            other.replace(at, from.size(), "<Vert _group_id=\"0\" _ref=\"" + number + "\"/>");
        }
        const std::string around = Around(first);
        const std::string text =
            around.substr(0, around.rfind("</StatusAround>")) + other + "</StatusAround>\n";
        LtPrimitive back = nullptr;
        g_aroundStatus = 99;
        EXPECT_EQ(MemoryRead(text, &back, kept), 0u) << text;
        EXPECT_EQ(g_aroundStatus, damaged ? 2u : 0u) << text;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Take(back), Take(large));
    }
    for (LtPrimitive p : kept)
        LiPrimitiveDestroy(p);
}

// Without edges that name ring nodes (a primitive whose contents has no
// edge starts), each polygon's ring is one "Vref" record holding its
// vertices in corner order.
TEST_F(PrimitiveArchive, RingsWithoutEdgeStartsGoWhole)
{
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    const LtNat32 ids[] = {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_POLY_VREFS,
                           LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT};
    const LtNat32 starts[] = {LI_PROP_EDGE_VREFS};
    LtContents contents = LiContentsSubtract(LiContentsMatch(std::size(ids), ids), 1, starts);
    ASSERT_NE(contents, nullptr);
    LtPrimitive p = LiPrimitiveCreate(contents, kRlTypePolygon);
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(RlModelStores(p, LI_PROP_EDGE_VREFS));
    const std::vector<void *> v =
        PrimitiveModelTest::AddVertices(p, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}});
    PrimitiveModelTest::AddPolygon(p, {v[0], v[1], v[2], v[3]});
    PrimitiveModelTest::AddPolygon(p, {v[1], v[4], v[2]});
    const std::string text = MemoryText(p);
    KeepTextSeed("entities whole rings", text);
    EXPECT_EQ(Elements(text, "Vert"), 5u);
    EXPECT_EQ(Elements(text, "Poly"), 2u);
    EXPECT_EQ(Elements(text, "Vref"), 2u) << "one per polygon";
    EXPECT_EQ(Elements(text, "Edge"), 0u);
    // The first polygon's ring: its four vertices, by reference.
    const size_t ring = text.find("<Vref"), end = text.find("</Vref>", ring);
    ASSERT_NE(end, std::string::npos);
    size_t corners = 0;
    for (size_t at = text.find("<Vert", ring); at < end; at = text.find("<Vert", at + 1))
        ++corners;
    EXPECT_EQ(corners, 4u);
    std::vector<LtPrimitive> read;
    LtPrimitive back = nullptr;
    ASSERT_EQ(MemoryRead(text, &back, read), 0u);
    ASSERT_NE(back, nullptr);
    const std::vector<std::vector<size_t>> expected = {{0, 1, 2, 3}, {1, 4, 2}};
    EXPECT_EQ(Take(back).corners, expected);
    EXPECT_EQ(Take(p).corners, expected);
    // A whole ring whose record holds something other than vertices fails
    // the record with 2.
    ASSERT_TRUE(AroundTagRegistered());
    std::string damaged = text;
    const std::string corner = "<Vert\n            _group_id=\"0\" _ref=\"2\"/>";
    const size_t at = damaged.find(corner);
    ASSERT_NE(at, std::string::npos) << text;
    damaged.replace(at, corner.size(), "<Poly _group_id=\"0\" _ref=\"7\"/>");
    KeepTextSeed("entities whole ring holding a polygon", damaged);
    LtPrimitive none = nullptr;
    g_aroundStatus = 99;
    EXPECT_EQ(MemoryRead(Around(damaged), &none, read), 0u);
    EXPECT_EQ(g_aroundStatus, 2u);
    EXPECT_EQ(none, nullptr) << damaged;
    for (LtPrimitive q : read)
        LiPrimitiveDestroy(q);
    LiPrimitiveDestroy(p);
}

// Written twice into one archive, the second record of a primitive cannot
// name the first one's entity records as its own: it goes with positions,
// and both read back whole.
TEST_F(PrimitiveArchive, APrimitiveWrittenTwiceReadsBackTwice)
{
    LtPrimitive mesh =
        StoredPrimitiveTest::MakeMesh(MakeGrid(1, 1), {LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES});
    ASSERT_NE(mesh, nullptr);
    RlGenericReference *ring = LiGenericReferenceCreate(mesh);
    ASSERT_NE(ring, nullptr);
    RlGenericReference *again = LiGenericReferenceCreate(mesh);
    ASSERT_NE(again, nullptr);
    LiGenericReferenceAppend(ring, again);
    CallerStore store;
    ASSERT_EQ(LiObjectOpen(&store, 2), 0u);
    LtObject object{};
    object.kind = 0x20002;
    object.value.ptr = ring;
    object.byPointer = 1;
    EXPECT_EQ(LiObjectWrite(&store, &object), 0u);
    EXPECT_EQ(LiObjectClose(&store), 0u);
    for (RlGenericReference *n : {ring, again})
        n->data = nullptr;
    LiGenericReferenceDestroy(ring, nullptr);
    CallerStore in;
    in.bytes = store.bytes;
    ASSERT_EQ(LiObjectOpen(&in, 1), 0u);
    LtObject read{};
    ASSERT_EQ(LiObjectRead(&in, &read), 0u);
    LiObjectClose(&in);
    ASSERT_EQ(read.kind, 0x20002u);
    auto *back = static_cast<RlGenericReference *>(read.value.ptr);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->next, back) << "two primitives";
    EXPECT_EQ(back->next->next, back);
    const Snapshot written = Take(mesh);
    for (RlGenericReference *n : {back, back->next}) {
        ASSERT_NE(n->data, nullptr);
        const Snapshot read = Take(static_cast<LtPrimitive>(n->data));
        EXPECT_TRUE(read.corners == written.corners);
        EXPECT_TRUE(read.edgeLinks == written.edgeLinks);
        EXPECT_TRUE(read.loops == written.loops);
        EXPECT_TRUE(read.polygonEdges == written.polygonEdges);
        EXPECT_TRUE(read.vertices == written.vertices);
        EXPECT_EQ(read, written);
    }
    RlGenericReference *second = back->next;
    for (RlGenericReference *n : {back, second}) {
        LiPrimitiveDestroy(static_cast<LtPrimitive>(n->data));
        n->data = nullptr;
    }
    LiGenericReferenceDestroy(back, nullptr);
}

// Cut short anywhere inside the "Prim" record, binary or text, the new
// records read as nothing and take back all they made.
TEST_F(PrimitiveArchive, TruncatedEntityRecordsReadAsNothing)
{
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    LtPrimitive mesh =
        StoredPrimitiveTest::MakeMesh(MakeGrid(1, 1), {LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES});
    ASSERT_NE(mesh, nullptr);
    const int before = PrimitivesInUse();
    std::vector<LtPrimitive> kept;
    for (int form : {0, 1}) {
        const std::string whole = MemoryText(mesh, form);
        const size_t end = form ? whole.find("</Prim>") : whole.size();
        ASSERT_NE(end, std::string::npos);
        for (size_t cut = 0; cut < end; cut += form ? 61 : 7) {
            LtPrimitive back = nullptr;
            const LtStatus status = MemoryRead(whole.substr(0, cut), &back, kept, form);
            EXPECT_EQ(back, nullptr) << "form " << form << " cut at " << cut;
            EXPECT_EQ(PrimitivesInUse(), before)
                << "form " << form << " cut at " << cut << " status " << status;
        }
    }
    for (LtPrimitive p : kept)
        LiPrimitiveDestroy(p);
}

// A ring read node by node nests one record per corner, and readers take
// only so many levels: a polygon of many corners goes with positions, and
// reads back whole in binary and text.
TEST_F(PrimitiveArchive, APolygonOfManyCornersReadsBack)
{
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    const LtNat32 ids[] = {LI_PROP_PRIM_VERTS, LI_PROP_PRIM_POLYS, LI_PROP_PRIM_EDGES, LI_PROP_POLY_VREFS,
                           LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT,  LI_PROP_EDGE_NEXT,
                           LI_PROP_EDGE_VREFS, LI_PROP_EDGE_POLYS};
    LtContents contents = LiContentsUnionContents(LiContentsMatch(std::size(ids), ids),
                                                  LiPrimTypeGetDefaultContents(kRlTypeMesh), 15);
    LtPrimitive p = Keep(LiPrimitiveCreate(contents, kRlTypeMesh));
    ASSERT_NE(p, nullptr);
    std::vector<std::array<double, 3>> at;
    for (int i = 0; i < 300; ++i)
        at.push_back({std::cos(i * 2 * M_PI / 300), std::sin(i * 2 * M_PI / 300), 0});
    PrimitiveModelTest::AddPolygon(p, PrimitiveModelTest::AddVertices(p, at));
    ASSERT_EQ(RlEdgesBuild(p), 0u);
    const Snapshot written = Take(p);
    ASSERT_EQ(written.corners.size(), 1u);
    ASSERT_EQ(written.corners[0].size(), 300u);
    ASSERT_EQ(written.edges.size(), 300u);
    std::vector<LtPrimitive> kept;
    for (int form : {0, 1}) {
        LtPrimitive back = nullptr;
        ASSERT_EQ(MemoryRead(MemoryText(p, form), &back, kept, form), 0u) << "form " << form;
        ASSERT_NE(back, nullptr) << "form " << form;
        EXPECT_EQ(Take(back), written) << "form " << form;
    }
    for (LtPrimitive q : kept)
        LiPrimitiveDestroy(q);
}

namespace
{

constexpr LtNat32 kRingKind = 0x20002;

LtPrimitive LinkOf(LtPrimitive p, LtNat32 id)
{
    unsigned char *place = RlModelPlace(p, p->record, id);
    EXPECT_NE(place, nullptr);
    return place ? static_cast<LtPrimitive>(RlGeomKeyObjectAt(place, RlModelKeyKind(id))) : nullptr;
}

LtStatus SetLink(LtPrimitive p, LtNat32 id, LtPrimitive q)
{
    LtData link{};
    link.type = LtTypeGenericPtr;
    link.value.ptr = q;
    return LiPrimitiveSetProperty(p, id, &link);
}

std::string WriteOne(int32_t code, void *value, int form)
{
    LcDataSource *s = RlArchiveMemorySourceCreate(form);
    EXPECT_NE(s, nullptr);
    if (!s)
        return {};
    RlArchiveValue v{};
    v.code = code;
    v.value = value;
    EXPECT_EQ(RlArchiveWriteValue(s, &v), 0u);
    EXPECT_EQ(s->CloseWriting(), 0u);
    const void *data = nullptr;
    const LtNat32 size = RlArchiveMemorySourceGetData(reinterpret_cast<LcDataSourceMemory *>(s), &data);
    std::string text(static_cast<const char *>(data), size);
    RlArchiveDataSourceRelease(s);
    return text;
}

// Reads one value; a ring read comes back as its members in order (the
// ring's nodes go, the members are the caller's), anything else is freed.
LtStatus ReadRing(const std::string &bytes, int form, std::vector<LtPrimitive> &members, int32_t *code)
{
    members.clear();
    LcDataSource *s = RlArchiveMemorySourceCreate(form);
    EXPECT_NE(s, nullptr);
    if (!s)
        return 0x20000006;
    RlArchiveMemorySourceAttach(reinterpret_cast<LcDataSourceMemory *>(s), bytes.data(),
                                static_cast<LtNat32>(bytes.size()));
    RlArchiveValue read{};
    const LtStatus status = RlArchiveReadValue(s, &read);
    *code = read.code;
    if (status == 0 && read.code == static_cast<int32_t>(kRingKind) && read.value) {
        auto *ring = static_cast<RlGenericReference *>(read.value);
        for (RlGenericReference *n = ring; n && members.size() < 16;) {
            members.push_back(static_cast<LtPrimitive>(n->data));
            n = n->next;
            if (n == ring)
                break;
        }
        LiGenericReferenceDestroy(ring, nullptr);
    } else {
        RlArchiveValueFree(&read);
    }
    RlArchiveDataSourceRelease(s);
    return status;
}

} // namespace

// Three primitives in a ring, linked to each other: next ahead (to a
// record written later) and back (to the first), parent ahead, back and to
// itself. Read back in both forms, each link names the counterpart read,
// and writing the ring read gives the same bytes.
class PrimitiveLinkArchive : public PrimitiveArchive
{
protected:
    std::vector<LtPrimitive> prims;
    RlGenericReference *ring = nullptr;
    void SetUp() override
    {
        PrimitiveArchive::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(TkXmlParserInstall(), 0u);
        for (LtNat32 i = 1; i <= 3; ++i) {
            prims.push_back(
                StoredPrimitiveTest::MakeMesh(MakeGrid(i, 1), {LI_PROP_PRIM_NEXT, LI_PROP_PRIM_PARENT}));
            ASSERT_NE(prims.back(), nullptr);
        }
        ring = RingInOrder(prims);
        LtPrimitive a = prims[0], b = prims[1], c = prims[2];
        ASSERT_EQ(SetLink(a, LI_PROP_PRIM_NEXT, b), 0u);
        ASSERT_EQ(SetLink(b, LI_PROP_PRIM_NEXT, c), 0u);
        ASSERT_EQ(SetLink(c, LI_PROP_PRIM_NEXT, a), 0u);
        // A child written before its parent, one after it, one its own.
        ASSERT_EQ(SetLink(a, LI_PROP_PRIM_PARENT, c), 0u);
        ASSERT_EQ(SetLink(b, LI_PROP_PRIM_PARENT, a), 0u);
        ASSERT_EQ(LinkOf(c, LI_PROP_PRIM_PARENT), c);
    }
    void TearDown() override
    {
        if (ring)
            LiGenericReferenceDestroy(ring, nullptr);
        PrimitiveArchive::TearDown();
    }
    // Each member's next and parent as positions in the ring (-1 for none,
    // 9 for a primitive outside it).
    static std::vector<int> Links(const std::vector<LtPrimitive> &members)
    {
        std::vector<int> out;
        for (LtPrimitive p : members)
            for (LtNat32 id : {LI_PROP_PRIM_NEXT, LI_PROP_PRIM_PARENT}) {
                LtPrimitive q = LinkOf(p, id);
                const auto at = std::find(members.begin(), members.end(), q);
                out.push_back(!q ? -1 : at == members.end() ? 9 : int(at - members.begin()));
            }
        return out;
    }
};

TEST_F(PrimitiveLinkArchive, LinksReadBackToTheMembersReadInBothForms)
{
    const std::vector<int> links{1, 2, 2, 0, 0, 2};
    ASSERT_EQ(Links(prims), links);
    for (int form : {0, 1}) {
        const std::string bytes = WriteOne(static_cast<int32_t>(kRingKind), ring, form);
        if (form == 1) {
            // Ahead and back: a's links name records to come, b's parent the
            // first record; c's own parent is no reference.
            EXPECT_NE(bytes.find("_fwd="), std::string::npos) << bytes;
            EXPECT_EQ(Elements(bytes, "NoProp"), 1u) << bytes;
        }
        const int before = PrimitivesInUse();
        std::vector<LtPrimitive> back;
        int32_t code = 0;
        ASSERT_EQ(ReadRing(bytes, form, back, &code), 0u) << "form " << form << "\n" << bytes;
        ASSERT_EQ(code, static_cast<int32_t>(kRingKind));
        ASSERT_EQ(back.size(), 3u);
        for (LtPrimitive p : back)
            Keep(p);
        EXPECT_EQ(PrimitivesInUse(), before + 3);
        EXPECT_EQ(Links(back), links) << "form " << form;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Take(back[i]), Take(prims[i])) << "member " << i;
        RlGenericReference *again = RingInOrder(back);
        EXPECT_EQ(WriteOne(static_cast<int32_t>(kRingKind), again, form), bytes) << "form " << form;
        LiGenericReferenceDestroy(again, nullptr);
    }
}

// A primitive written alone has no record its links could name: they go
// as places and read back as a new primitive's (no next, itself as parent).
TEST_F(PrimitiveLinkArchive, LinksOutsideTheArchiveReadBackAsFirstValues)
{
    for (int form : {0, 1}) {
        const std::string bytes = WriteOne(static_cast<int32_t>(kPrimKind), prims[0], form);
        if (form == 1) {
            EXPECT_EQ(Elements(bytes, "NoProp"), 2u) << bytes;
        }
        std::vector<LtPrimitive> kept;
        LtPrimitive back = nullptr;
        ASSERT_EQ(MemoryRead(bytes, &back, kept, form), 0u) << bytes;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(LinkOf(back, LI_PROP_PRIM_NEXT), nullptr);
        EXPECT_EQ(LinkOf(back, LI_PROP_PRIM_PARENT), back);
        EXPECT_EQ(Take(back), Take(prims[0]));
        for (LtPrimitive p : kept)
            LiPrimitiveDestroy(p);
    }
}

// Damaged links fail the ring with 2 and leave no primitive: a link ahead
// to a record that never comes, one ahead to a record of another kind (a
// vertex), and a link that is a reference of another tag. A ring cut short
// or with a byte changed reads as no ring and leaves nothing either.
TEST_F(PrimitiveLinkArchive, DamagedLinksFailTheRingAndLeaveNothing)
{
    ASSERT_TRUE(AroundTagRegistered());
    const std::string text = WriteOne(static_cast<int32_t>(kRingKind), ring, 1);
    KeepTextSeed("links ring", text);
    std::vector<LtPrimitive> kept;
    const int before = PrimitivesInUse();
    {
        LtPrimitive back = nullptr;
        g_aroundStatus = 99;
        ASSERT_EQ(MemoryRead(Around(text), &back, kept), 0u) << Around(text);
        EXPECT_EQ(g_aroundStatus, 0u) << text;
        EXPECT_EQ(PrimitivesInUse(), before) << "the ring nobody took went with its members";
    }
    // The first link ahead is a's next (its "PrimProps" comes before its
    // rings); the first vertex record is numbered too.
    const size_t link = text.find("_fwd=\"");
    ASSERT_NE(link, std::string::npos) << text;
    const size_t linkEnd = text.find('"', link + 6);
    const size_t vertex = text.find("<Vert");
    ASSERT_NE(vertex, std::string::npos);
    const size_t vertexNumber = text.find("_ref=\"", vertex);
    ASSERT_NE(vertexNumber, std::string::npos);
    const std::string vertexRef =
        text.substr(vertexNumber + 6, text.find('"', vertexNumber + 6) - (vertexNumber + 6));
    const size_t open = text.rfind('<', link);
    ASSERT_EQ(text.compare(open, 5, "<Prim"), 0) << text.substr(open, 40);
    const struct Case
    {
        const char *name;
        size_t at, length;
        std::string to;
    } cases[] = {
        {"a link to a record that never comes", link, linkEnd + 1 - link, "_fwd=\"999\""},
        {"a link to a vertex record", link, linkEnd + 1 - link, "_fwd=\"" + vertexRef + "\""},
        {"a link of another tag", open, 5, "<Vert"},
    };
    for (const Case &k : cases) {
        std::string damaged = text;
        damaged.replace(k.at, k.length, k.to);
        KeepTextSeed(std::string("links ") + k.name, damaged);
        LtPrimitive back = nullptr;
        g_aroundStatus = 99;
        EXPECT_EQ(MemoryRead(Around(damaged), &back, kept), 0u) << k.name;
        EXPECT_EQ(g_aroundStatus, 2u) << k.name;
        EXPECT_EQ(back, nullptr) << k.name;
        EXPECT_EQ(PrimitivesInUse(), before) << k.name << ": the ring took back what it made";
    }
    for (LtPrimitive p : kept)
        LiPrimitiveDestroy(p);
    const std::string bytes = WriteOne(static_cast<int32_t>(kRingKind), ring, 0);
    ASSERT_GT(bytes.size(), 64u);
    for (size_t cut : {size_t(8), bytes.size() / 3, bytes.size() / 2, bytes.size() - 9, bytes.size() - 1}) {
        std::vector<LtPrimitive> back;
        int32_t code = 0;
        ReadRing(bytes.substr(0, cut), 0, back, &code);
        EXPECT_TRUE(back.empty()) << "cut at " << cut;
        EXPECT_EQ(PrimitivesInUse(), before) << "cut at " << cut;
    }
    for (size_t at = 24; at < bytes.size(); at += 37) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x5A);
        std::vector<LtPrimitive> back;
        int32_t code = 0;
        ReadRing(changed, 0, back, &code);
        for (LtPrimitive p : back)
            LiPrimitiveDestroy(p);
        EXPECT_EQ(PrimitivesInUse(), before) << "changed at " << at;
    }
}

// A ring that holds its linked members twice reads back with six: the
// second time each goes whole again, without a number. Every link, ahead
// or back, from either copy, names the first copy of its member, the only
// record numbered for it; each c is its own parent.
TEST_F(PrimitiveLinkArchive, MembersHeldTwiceReadBackTwice)
{
    LiGenericReferenceDestroy(ring, nullptr);
    ring = RingInOrder({prims[0], prims[1], prims[2], prims[0], prims[1], prims[2]});
    for (int form : {0, 1}) {
        const std::string bytes = WriteOne(static_cast<int32_t>(kRingKind), ring, form);
        const int before = PrimitivesInUse();
        std::vector<LtPrimitive> back;
        int32_t code = 0;
        ASSERT_EQ(ReadRing(bytes, form, back, &code), 0u) << "form " << form;
        ASSERT_EQ(back.size(), 6u) << "form " << form;
        for (LtPrimitive p : back)
            Keep(p);
        EXPECT_EQ(PrimitivesInUse(), before + 6);
        const std::vector<int> links{1, 2, 2, 0, 0, 2, 1, 2, 2, 0, 0, 5};
        EXPECT_EQ(Links(back), links) << "form " << form;
        if (form == 1) {
            // A record with data whose header line carries a number.
            size_t numbered = 0;
            for (size_t at = bytes.find("<Prim\n"); at != std::string::npos;
                 at = bytes.find("<Prim\n", at + 1)) {
                const size_t header = at + 6, next = bytes.find('\n', header);
                const std::string line = bytes.substr(header, next - header);
                const std::string following = bytes.substr(next + 1, bytes.find('\n', next + 1) - next - 1);
                numbered += line.find("_ref=") != std::string::npos &&
                            following.find("prim_flags") != std::string::npos;
            }
            EXPECT_EQ(numbered, 3u) << "the first copies only\n" << bytes;
        }
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(Take(back[i]), Take(prims[i % 3])) << "member " << i;
    }
}

namespace
{

std::vector<LtPrimitive> Members(RlGenericReference *ring)
{
    std::vector<LtPrimitive> out;
    for (RlGenericReference *n = ring; n && out.size() < 16;) {
        out.push_back(static_cast<LtPrimitive>(n->data));
        n = n->next;
        if (n == ring)
            break;
    }
    return out;
}

RlGenericReference *RingOf(LtPrimitive p, LtNat32 id)
{
    unsigned char *place = RlModelPlace(p, p->record, id);
    return place ? static_cast<RlGenericReference *>(RlGeomKeyObjectAt(place, RlModelKeyKind(id))) : nullptr;
}

RlGenericReference *MakeRing(std::initializer_list<LtPrimitive> members)
{
    return RingInOrder(members);
}

// The members ordered by their vertex counts, which differ: the group has
// none, the meshes 4, 6 and 8.
std::vector<LtPrimitive> ByVertices(std::vector<LtPrimitive> members)
{
    const auto count = [](LtPrimitive p) {
        return RlModelRingCount(p, LI_PROP_PRIM_VERTS, LI_PROP_VERT_NEXT);
    };
    std::sort(members.begin(), members.end(),
              [&](LtPrimitive x, LtPrimitive y) { return count(x) < count(y); });
    return members;
}

constexpr LtNat32 kOwnsAncestorsFlag = 0x800000, kHoldsRetainedFlag = 0x2000, kMadeOutsideFlag = 0x2000000;

} // namespace

// The rings a primitive keeps, in a ring [a, g, b, c] of the link
// fixture's meshes and a group: g's members (a written before it, b after)
// and c's own ancestors (g, a) name the members' records; b's retained
// ring holds two primitives of its own, written inside it. Read back in
// both forms, each ring names the counterparts read (the retained ones new
// primitives, owned by b's ring), and writing again gives the same bytes.
class PrimitiveRingArchive : public PrimitiveLinkArchive
{
protected:
    LtPrimitive group = nullptr;
    std::vector<LtPrimitive> retained;
    RlGenericReference *written = nullptr;
    void SetUp() override
    {
        PrimitiveLinkArchive::SetUp();
        if (HasFatalFailure())
            return;
        LtPrimitive a = prims[0], b = prims[1], c = prims[2];
        RlGenericReference *members = MakeRing({a, b});
        group = Keep(LiPrimitiveCreateGroup(reinterpret_cast<LtReference *>(members)));
        LiGenericReferenceDestroy(members, nullptr);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(Members(RingOf(group, LI_PROP_PRIM_PREFS)), (std::vector<LtPrimitive>{a, b}));
        ASSERT_EQ(RlPrimPropertyObjectSet(c, LI_PROP_PRIM_ANCESTORS, MakeRing({group, a})), 0u);
        c->flags |= kOwnsAncestorsFlag;
        for (LtNat32 i = 1; i <= 2; ++i) {
            // b's ring owns it.
            LtPrimitive r = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(kRlTypeMesh), kRlTypeMesh);
            ASSERT_NE(r, nullptr);
            r->flags |= kMadeOutsideFlag | (i << 4);
            retained.push_back(r);
        }
        ASSERT_EQ(RlPrimPropertyObjectSet(b, LI_PROP_PRIM_RETAINED, MakeRing({retained[0], retained[1]})),
                  0u);
        b->flags |= kHoldsRetainedFlag;
        written = MakeRing({a, group, b, c});
    }
    void TearDown() override
    {
        if (written)
            LiGenericReferenceDestroy(written, nullptr);
        PrimitiveLinkArchive::TearDown();
    }
    // Each ring a member keeps as positions in the members (9 for one
    // outside them), members first, then ancestors; and the retained ones.
    static std::vector<int> Rings(const std::vector<LtPrimitive> &members)
    {
        std::vector<int> out;
        for (LtPrimitive p : members)
            for (LtNat32 id : {LI_PROP_PRIM_PREFS, LI_PROP_PRIM_ANCESTORS}) {
                if (!RlModelStores(p, id))
                    continue;
                for (LtPrimitive q : Members(RingOf(p, id))) {
                    const auto at = std::find(members.begin(), members.end(), q);
                    out.push_back(at == members.end() ? 9 : int(at - members.begin()));
                }
                out.push_back(-1);
            }
        return out;
    }
};

TEST_F(PrimitiveRingArchive, KeptRingsReadBackInBothForms)
{
    const std::vector<LtPrimitive> order = ByVertices(Members(written));
    const std::vector<int> rings = Rings(order);
    // g's members a and b, c's ancestors g and a: each named once, by its
    // position among the members.
    ASSERT_EQ(rings.size(), 6u);
    EXPECT_EQ(std::count(rings.begin(), rings.end(), 9), 0);
    EXPECT_EQ(Members(RingOf(group, LI_PROP_PRIM_PREFS)), (std::vector<LtPrimitive>{prims[0], prims[1]}));
    EXPECT_EQ(Members(RingOf(prims[2], LI_PROP_PRIM_ANCESTORS)), (std::vector<LtPrimitive>{group, prims[0]}));
    for (int form : {0, 1}) {
        const std::string bytes = WriteOne(static_cast<int32_t>(kRingKind), written, form);
        if (form == 1) {
            KeepTextSeed("rings ring", bytes);
            // b alone, for the targets that read primitives: its retained
            // ring with the primitives it owns.
            KeepTextSeed("rings retained", WriteOne(static_cast<int32_t>(kPrimKind), prims[1], 1));
            KeepSeed(prims[1], "rings-retained");
            // The ring, g's members, b's retained, c's ancestors.
            EXPECT_EQ(Elements(bytes, "PrimRef"), 4u) << bytes;
        }
        const int before = PrimitivesInUse();
        std::vector<LtPrimitive> back;
        int32_t code = 0;
        ASSERT_EQ(ReadRing(bytes, form, back, &code), 0u) << "form " << form << "\n" << bytes;
        ASSERT_EQ(back.size(), 4u);
        for (LtPrimitive p : back)
            Keep(p);
        RlGenericReference *again = RingInOrder(back);
        const std::string rewritten = WriteOne(static_cast<int32_t>(kRingKind), again, form);
        LiGenericReferenceDestroy(again, nullptr);
        back = ByVertices(back);
        EXPECT_EQ(PrimitivesInUse(), before + 6) << "four members and the two retained";
        EXPECT_EQ(Rings(back), rings) << "form " << form;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(Take(back[i]), Take(order[i])) << "member " << i;
        const auto at = [&](LtPrimitive p) {
            return back[size_t(std::find(order.begin(), order.end(), p) - order.begin())];
        };
        EXPECT_TRUE(at(prims[2])->flags & kOwnsAncestorsFlag);
        EXPECT_TRUE(at(prims[1])->flags & kHoldsRetainedFlag);
        const std::vector<LtPrimitive> kept = Members(RingOf(at(prims[1]), LI_PROP_PRIM_RETAINED));
        ASSERT_EQ(kept.size(), 2u) << "form " << form;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(std::find(back.begin(), back.end(), kept[i]), back.end());
            EXPECT_EQ(Take(kept[i]), Take(retained[i])) << "retained " << i;
        }
        EXPECT_EQ(rewritten, bytes) << "form " << form;
    }
}

// A group written alone names members the archive does not hold: its
// members go as a place ("NoProp", as for a group without members) and it
// reads back without any.
TEST_F(PrimitiveRingArchive, MembersOutsideTheArchiveReadBackAsNone)
{
    for (int form : {0, 1}) {
        const std::string bytes = WriteOne(static_cast<int32_t>(kPrimKind), group, form);
        if (form == 1) {
            EXPECT_EQ(Elements(bytes, "NoProp"), 2u) << "next and the members\n" << bytes;
            EXPECT_EQ(Elements(bytes, "PrimRef"), 0u) << bytes;
        }
        std::vector<LtPrimitive> kept;
        LtPrimitive back = nullptr;
        ASSERT_EQ(MemoryRead(bytes, &back, kept, form), 0u) << bytes;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(RingOf(back, LI_PROP_PRIM_PREFS), nullptr);
        for (LtPrimitive p : kept)
            LiPrimitiveDestroy(p);
    }
}

// Damaged rings fail the outer ring with 2 and leave no primitive: a
// member named ahead whose record never comes, a ring of references
// outside a primitive's values, ancestors of a primitive that does not own
// them, and a retained primitive its ring's release would not free. The
// binary form cut short or with a byte changed leaves nothing either.
TEST_F(PrimitiveRingArchive, DamagedRingsFailWithTwoAndLeaveNothing)
{
    ASSERT_TRUE(AroundTagRegistered());
    const std::string text = WriteOne(static_cast<int32_t>(kRingKind), written, 1);
    const int before = PrimitivesInUse();
    // The first ring inside the outer one is g's members: a named back, b
    // ahead.
    const size_t outer = text.find("<PrimRef");
    const size_t inner = text.find("<PrimRef", outer + 1);
    ASSERT_NE(inner, std::string::npos) << text;
    const size_t innerEnd = text.find("</PrimRef>", inner);
    const size_t ahead = text.find("_fwd=\"", inner);
    ASSERT_LT(ahead, innerEnd) << text;
    const size_t aheadEnd = text.find('"', ahead + 6);
    const size_t back = text.rfind("<Prim\n", text.find("_ref=\"", inner));
    const size_t backEnd = text.find("/>\n", back);
    ASSERT_TRUE(back > inner && backEnd < innerEnd) << text.substr(inner, 200);
    const std::string reference = text.substr(back, backEnd + 3 - back);
    const size_t outerBody = text.find(">\n", outer) + 2;
    // c's flags: the only ones that own ancestors.
    size_t cFlags = std::string::npos, cFlagsEnd = 0;
    LtNat32 flags = 0;
    for (size_t at = text.find("prim_flags=\""); at != std::string::npos;
         at = text.find("prim_flags=\"", at + 1)) {
        const size_t end = text.find('"', at + 12);
        const auto word = static_cast<LtNat32>(std::stoul(text.substr(at + 12, end - at - 12)));
        if (word & kOwnsAncestorsFlag) {
            ASSERT_EQ(cFlags, std::string::npos) << text;
            cFlags = at;
            cFlagsEnd = end;
            flags = word;
        }
    }
    ASSERT_NE(cFlags, std::string::npos) << text;
    const struct Case
    {
        const char *name;
        size_t at, length;
        std::string to;
    } cases[] = {
        {"a member named ahead that never comes", ahead, aheadEnd + 1 - ahead, "_fwd=\"999\""},
        {"a ring of references outside a primitive", outerBody, 0, reference},
        {"ancestors not owned", cFlags, cFlagsEnd + 1 - cFlags,
         "prim_flags=\"" + std::to_string(flags & ~kOwnsAncestorsFlag) + "\""},
    };
    std::vector<LtPrimitive> kept;
    for (const Case &k : cases) {
        std::string damaged = text;
        damaged.replace(k.at, k.length, k.to);
        KeepTextSeed(std::string("rings ") + k.name, damaged);
        LtPrimitive none = nullptr;
        g_aroundStatus = 99;
        EXPECT_EQ(MemoryRead(Around(damaged), &none, kept), 0u) << k.name;
        EXPECT_EQ(g_aroundStatus, 2u) << k.name << "\n" << damaged;
        EXPECT_EQ(none, nullptr) << k.name;
        EXPECT_EQ(PrimitivesInUse(), before) << k.name << ": the ring took back what it made";
    }
    // Retained primitives without the mark of what made them would outlive
    // the ring that owns them.
    retained[1]->flags &= ~kMadeOutsideFlag;
    {
        const std::string unmarked = WriteOne(static_cast<int32_t>(kRingKind), written, 1);
        KeepTextSeed("rings a retained primitive without its mark", unmarked);
        LtPrimitive none = nullptr;
        g_aroundStatus = 99;
        EXPECT_EQ(MemoryRead(Around(unmarked), &none, kept), 0u);
        EXPECT_EQ(g_aroundStatus, 2u);
        EXPECT_EQ(PrimitivesInUse(), before) << "text";
        std::vector<LtPrimitive> members;
        int32_t code = 0;
        ReadRing(WriteOne(static_cast<int32_t>(kRingKind), written, 0), 0, members, &code);
        EXPECT_TRUE(members.empty());
        EXPECT_EQ(PrimitivesInUse(), before) << "binary";
    }
    retained[1]->flags |= kMadeOutsideFlag;
    for (LtPrimitive p : kept)
        LiPrimitiveDestroy(p);
    const std::string bytes = WriteOne(static_cast<int32_t>(kRingKind), written, 0);
    ASSERT_GT(bytes.size(), 64u);
    for (size_t cut = 8; cut < bytes.size(); cut += bytes.size() / 7) {
        std::vector<LtPrimitive> members;
        int32_t code = 0;
        ReadRing(bytes.substr(0, cut), 0, members, &code);
        EXPECT_TRUE(members.empty()) << "cut at " << cut;
        EXPECT_EQ(PrimitivesInUse(), before) << "cut at " << cut;
    }
    for (size_t at = 24; at < bytes.size(); at += 41) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x5A);
        std::vector<LtPrimitive> members;
        int32_t code = 0;
        ReadRing(changed, 0, members, &code);
        for (LtPrimitive p : members)
            LiPrimitiveDestroy(p);
        EXPECT_EQ(PrimitivesInUse(), before) << "changed at " << at;
    }
}

// Entity and value counts travel in 32 bits: one that fits is given as it
// is, one beyond is refused with the archive's status, not cut short.
TEST(PrimitiveArchiveCount, CountsBeyondThirtyTwoBitsAreRefused)
{
    const struct Case
    {
        uint64_t n;
        LtStatus status;
        LtNat32 count;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 1},
        {0xFFFFFFFFull, 0, 0xFFFFFFFFu},
        {0x100000000ull, kRlArchiveCountTooLarge, 0},
        {0x100000001ull, kRlArchiveCountTooLarge, 0},
        {~0ull, kRlArchiveCountTooLarge, 0},
    };
    for (const Case &c : cases) {
        LtNat32 count = 77;
        EXPECT_EQ(RlPrimitiveArchiveCount(static_cast<size_t>(c.n), &count), c.status) << c.n;
        EXPECT_EQ(count, c.count) << c.n;
    }
    EXPECT_EQ(RlPrimitiveArchiveCount(3, nullptr), 0x20000012u);
}
