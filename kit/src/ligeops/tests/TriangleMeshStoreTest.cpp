// Triangle meshes in object streams: a triangulated primitive's strips,
// and a meshed one's, are written with the primitive and read back as the
// same strips (same corners in the same order, same flags) naming the read
// primitive's own vertices, and writing the read primitive again gives the
// same bytes; a stream cut anywhere or with a changed byte gives a
// failure, or a primitive whose strips are whole, never a crash. In tag
// archives, binary and text, the strips come back the same through the
// "TriMesh" and "TriStrip" elements; a strip naming a vertex the primitive
// lacks, or fewer than three, fails the primitive.
#include "PrimitiveKitFixture.h"
#include "PrimitiveWalk.h"
#include "TriangleMeshes.h"
#include "ge_model.h"
#include "gp_mesh.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lipoly.h"
#include "lixform.h"
#include "LcArchiveValue.h"
#include "LcDataSource.h"
#include "TkXmlTextParser.h"
#include "lirlaio.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <set>
#include <vector>

LcDataSource *RlArchiveMemorySourceCreate(int text);
LtNat32 RlArchiveMemorySourceGetData(class LcDataSourceMemory *source, const void **data);
LcDataSource *RlArchiveDataSourceRelease(LcDataSource *source);
LtStatus RlArchiveWriteValue(LcDataSource *source, const RlArchiveValue *value);
LtStatus RlArchiveReadValue(LcDataSource *source, RlArchiveValue *out);
LtStatus RlArchiveValueFree(RlArchiveValue *record);

namespace
{

using Bytes = std::vector<unsigned char>;
using Point = std::array<double, 3>;

constexpr LtNat32 kWorld = LI_PROP_VERT_WORLD;

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = i * 2654435761u + 7;
}

struct StripView
{
    LtNat32 flags;
    std::vector<Point> corners;
    bool operator==(const StripView &) const = default;
};

class TriangleMeshStore : public PrimitiveKitTest
{
protected:
    TriangleMeshStore()
        : PrimitiveKitTest({LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                            LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators})
    {}
    void SetUp() override
    {
        PrimitiveKitTest::SetUp();
        if (HasFatalFailure())
            return;
        SetWord(0x950001, 2);
        SetWord(0x950002, 0x07020300);
        ASSERT_EQ(RlObjectCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
    }
    static void SetWord(LtNat32 code, LtNat32 value)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = value;
        ASSERT_EQ(LiControlSet(code, &d), 0u) << std::hex << code;
    }

    LtPrimitive Stripped(const MeshData &m)
    {
        const double *data = m.points.data();
        std::vector<LtNat32> counts(m.indices.size() / 3, 3);
        LtPrimitive p = Keep(LiPrimitiveCreateMesh(LtNat32(counts.size()), nullptr, counts.data(),
                                                   m.indices.data(), 1, &kWorld, &data));
        EXPECT_NE(p, nullptr);
        if (!p)
            return nullptr;
        EXPECT_EQ(LiPrimitiveTriangulate(p, 0), 0u);
        EXPECT_EQ(LiPrimitiveTriMesh(p), 0u);
        return p;
    }

    // The strips of the primitive's mesh, each corner checked to be one of
    // the primitive's own vertices.
    static std::vector<StripView> Strips(LtPrimitive p)
    {
        std::set<void *> own;
        for (void *polygon : PrimitiveChain(p, LI_PROP_PRIM_POLYS, LI_PROP_POLY_NEXT))
            for (void *c : PolygonCorners(p, polygon))
                own.insert(c);
        std::vector<StripView> out;
        for (_LtTriStrip *s = LiTriMeshGetTriStrip(LiPrimitiveGetTriMesh(p)); s; s = LiTriStripGetNext(s)) {
            StripView view{LiTriStripGetFlags(s), {}};
            auto *first = reinterpret_cast<RlGenericReference *>(LiTriStripGetFirstVertex(s));
            for (RlGenericReference *n = first; n;) {
                EXPECT_TRUE(own.count(n->data));
                if (!own.count(n->data))
                    break;
                const double *w = RlModelDoubles(p, n->data, kWorld);
                view.corners.push_back({w[0], w[1], w[2]});
                n = n->next;
                if (n == first || view.corners.size() > 1000000)
                    break;
            }
            out.push_back(view);
        }
        return out;
    }

    static Bytes Write(LtPrimitive p)
    {
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(LiObjectOpen(f, 2), 0u);
        EXPECT_EQ(LiPrimitiveWrite(p, f), 0u);
        EXPECT_EQ(LiObjectClose(f), 0u);
        Bytes bytes;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;)
            bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
        return bytes;
    }
    // The primitive read, or none; the stream's read status beside.
    LtPrimitive Read(const Bytes &bytes, LtStatus *status = nullptr)
    {
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        LtPrimitive p = nullptr;
        const LtStatus opened = LiObjectOpen(f, 1);
        if (status)
            *status = opened;
        if (opened == 0) {
            p = Keep(LiPrimitiveRead(f));
            if (status)
                *status = LiObjectGetReadStatus(f);
            LiObjectClose(f);
        }
        std::fclose(f);
        return p;
    }
};

TEST_F(TriangleMeshStore, StripsComeBackTheSame)
{
    struct Case
    {
        const char *name;
        MeshData mesh;
    } cases[] = {{"sphere", Sphere(24, 12)}, {"torus", Torus(16, 8)}, {"box", Box()}};
    for (const Case &c : cases) {
        LtPrimitive p = Stripped(c.mesh);
        ASSERT_NE(p, nullptr);
        const std::vector<StripView> before = Strips(p);
        ASSERT_GT(before.size(), 0u) << c.name;
        const Bytes bytes = Write(p);
        LtStatus status = 1;
        LtPrimitive back = Read(bytes, &status);
        ASSERT_NE(back, nullptr) << c.name;
        EXPECT_EQ(status, 0u) << c.name;
        EXPECT_EQ(Strips(back), before) << c.name;
        EXPECT_EQ(LiPrimitiveGetFlags(back) & 0x80, 0x80u);
        EXPECT_EQ(Write(back), bytes) << c.name;
        // Seeds of the mesh stream fuzz target when the folder is named.
        if (const char *dir = std::getenv("ZURTKIT_MESH_STREAM_SEED_DIR"))
            std::ofstream(std::string(dir) + "/" + c.name, std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }
}

TEST_F(TriangleMeshStore, AMeshedPrimitiveKeepsItsStrips)
{
    const double points[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const double *data = points;
    const LtNat32 counts[] = {4}, indices[] = {0, 1, 2, 3};
    LtPrimitive p = Keep(LiPrimitiveCreateMesh(1, nullptr, counts, indices, 1, &kWorld, &data));
    ASSERT_NE(p, nullptr);
    _LtMeshingRefinement *r = LiMeshingRefinementCreate();
    LtData count = RlDataNat32(40), mode = RlDataNat32(1, LtTypeEnum), swap = RlDataNat32(1, LtTypeEnum);
    ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 0, &count), 0u);
    ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 5, &mode), 0u);
    ASSERT_EQ(LiMeshingRefinementSetCriterion(r, 3, &swap), 0u);
    ASSERT_EQ(LiPrimitiveSetMeshingRefinement(p, r), 0u);
    ASSERT_EQ(LiPrimitiveTriangulate(p, 3), 0u);
    ASSERT_EQ(LiPrimitiveTriMesh(p), 0u);
    const std::vector<StripView> before = Strips(p);
    size_t triangles = 0;
    for (const StripView &s : before)
        triangles += s.corners.size() - 2;
    EXPECT_GE(triangles, 40u);
    LtPrimitive back = Read(Write(p));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Strips(back), before);
    EXPECT_EQ(LiMeshingRefinementDestroy(r), 0u);
}

TEST_F(TriangleMeshStore, DamagedStreamsFailOrGiveWholeStrips)
{
    LtPrimitive p = Stripped(Sphere(8, 4));
    ASSERT_NE(p, nullptr);
    const Bytes bytes = Write(p);
    const std::vector<StripView> before = Strips(p);
    // A cut inside the primitive fails the read; one in the stream's last
    // words, after the primitive, reads it whole.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        LtStatus status = 0;
        LtPrimitive back = Read(Bytes(bytes.begin(), bytes.begin() + long(cut)), &status);
        if (cut + 16 < bytes.size()) {
            EXPECT_EQ(back, nullptr) << cut;
            EXPECT_NE(status, 0u) << cut;
        } else if (back) {
            EXPECT_EQ(Strips(back), before) << cut;
        }
    }
    // A changed byte fails the read or reads strips of the primitive's own
    // vertices (checked by the walk).
    for (size_t at = 0; at < bytes.size(); at += 3) {
        Bytes changed = bytes;
        changed[at] ^= 0x5A;
        if (LtPrimitive back = Read(changed))
            Strips(back);
    }
    EXPECT_EQ(Strips(p), before);
}

// A kit of the transforms module without the object stream module (as the
// interpenetration tests start) has run and ended in the process before
// this one starts.
class TriangleMeshStoreAfterTransforms : public TriangleMeshStore
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith(
            {LiEntryMemory, LiEntryTransforms, LiEntryGeometry, LiEntryPolygons, LiEntryGeometryOperators}));
        EndKit();
        TriangleMeshStore::SetUp();
    }

    // Whether a stream cut at `size` bytes opens: it does from the end of
    // its header on.
    static bool Opens(const Bytes &bytes, size_t size)
    {
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, size, f);
        std::rewind(f);
        const bool opened = LiObjectOpen(f, 1) == 0;
        if (opened)
            LiObjectClose(f);
        std::fclose(f);
        return opened;
    }
};

// That kit declared nothing into this kit's object stream: its streams carry
// the types of this kit's modules alone.
TEST_F(TriangleMeshStoreAfterTransforms, TheEarlierKitLeavesNoObjectTypeBehind)
{
    EXPECT_EQ(RlObjectTypeFind(0xF0001), nullptr);
}

// A stream cut or damaged anywhere in the primitive, the header whole, reads
// no primitive with the stream's read status 2, also where nothing follows
// the header; the primitive whole without the end reads back.
TEST_F(TriangleMeshStoreAfterTransforms, CutAndDamagedStreamsReportTheReadFailure)
{
    LtPrimitive p = Stripped(Box());
    ASSERT_NE(p, nullptr);
    const Bytes bytes = Write(p);
    const std::vector<StripView> before = Strips(p);
    // The header's end, found by the opens, and the primitive's, the end
    // object being what an empty stream holds past its header.
    size_t low = 0, high = bytes.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (Opens(bytes, mid))
            high = mid;
        else
            low = mid + 1;
    }
    const size_t header = low;
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(LiObjectOpen(f, 2), 0u);
    ASSERT_EQ(LiObjectClose(f), 0u);
    const size_t empty = size_t(std::ftell(f));
    std::fclose(f);
    ASSERT_GT(empty, header);
    ASSERT_GT(bytes.size(), empty + 16);
    const size_t end = bytes.size() - (empty - header);

    struct Case
    {
        const char *name;
        size_t size;
        long changed; // a byte changed, or -1
    } cases[] = {
        {"nothing after the header", header, -1},
        {"half a type word", header + 2, -1},
        {"a type word alone", header + 4, -1},
        {"inside the primitive", (header + end) / 2, -1},
        {"its checksum missing", end - 4, -1},
        {"a byte short", end - 1, -1},
        {"a changed checksum byte", bytes.size(), long(end) - 2},
        {"a changed byte inside", bytes.size(), long(header + end) / 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged(bytes.begin(), bytes.begin() + long(c.size));
        if (c.changed >= 0)
            damaged[size_t(c.changed)] ^= 0x5A;
        LtStatus status = 0;
        EXPECT_EQ(Read(damaged, &status), nullptr);
        EXPECT_EQ(status, 2u);
    }
    LtStatus status = 1;
    LtPrimitive back = Read(Bytes(bytes.begin(), bytes.begin() + long(end)), &status);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(Strips(back), before);
}

// The primitive written as one "Prim" object into a memory archive (text or
// binary), and the archive's bytes.
std::string ArchiveOf(LtPrimitive p, bool text)
{
    LcDataSource *s = RlArchiveMemorySourceCreate(text);
    if (!s)
        return {};
    RlArchiveValue value{};
    value.code = 0x20001;
    value.value = p;
    std::string out;
    if (RlArchiveWriteValue(s, &value) == 0 && s->CloseWriting() == 0) {
        const void *bytes = nullptr;
        const LtNat32 size = RlArchiveMemorySourceGetData(reinterpret_cast<LcDataSourceMemory *>(s), &bytes);
        out.assign(static_cast<const char *>(bytes), size);
    }
    RlArchiveDataSourceRelease(s);
    return out;
}

// The primitive an archive's first object is, or none.
LtPrimitive FromArchive(const std::string &bytes, bool text)
{
    LcDataSource *s = RlArchiveMemorySourceCreate(text);
    if (!s)
        return nullptr;
    LtPrimitive p = nullptr;
    if (s->Write(bytes.data(), LtNat32(bytes.size())) == 0 && s->CloseWriting() == 0) {
        RlArchiveValue read{};
        if (RlArchiveReadValue(s, &read) == 0 && read.code == 0x20001)
            p = static_cast<LtPrimitive>(read.value);
        else
            RlArchiveValueFree(&read);
    }
    RlArchiveDataSourceRelease(s);
    return p;
}

TEST_F(TriangleMeshStore, TagArchivesKeepTheStrips)
{
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    for (const bool text : {true, false}) {
        SCOPED_TRACE(text ? "text" : "binary");
        LtPrimitive p = Stripped(Sphere(16, 8));
        ASSERT_NE(p, nullptr);
        const std::vector<StripView> before = Strips(p);
        ASSERT_GT(before.size(), 1u);
        const std::string archive = ArchiveOf(p, text);
        ASSERT_FALSE(archive.empty());
        if (const char *dir = std::getenv("ZURTKIT_MESH_STREAM_SEED_DIR"))
            std::ofstream(std::string(dir) + (text ? "/tag-text" : "/tag-binary"), std::ios::binary)
                << archive;
        LtPrimitive back = Keep(FromArchive(archive, text));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Strips(back), before);
        if (text) {
            EXPECT_TRUE(ArchiveOf(back, text) == archive) << "written again the same";
        }
        if (text) {
            EXPECT_NE(archive.find("<TriMesh"), std::string::npos);
            EXPECT_NE(archive.find("<TriStrip"), std::string::npos);
            // A strip naming a vertex beyond the primitive's, and one of
            // two corners: the primitive fails.
            const size_t strip = archive.find("<TriStrip");
            const size_t words = archive.find("LtNat32Array", strip);
            const size_t open = archive.find('>', words) + 1, close = archive.find("</LtNat32Array", open);
            ASSERT_NE(close, std::string::npos);
            for (const char *corners : {"\n0 1 99999\n", "\n0 1\n"}) {
                SCOPED_TRACE(corners);
                const std::string damaged = archive.substr(0, open) + corners + archive.substr(close);
                EXPECT_EQ(FromArchive(damaged, true), nullptr);
            }
        }
    }
}

} // namespace
