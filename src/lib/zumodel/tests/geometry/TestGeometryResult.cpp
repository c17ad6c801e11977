// Geometry results: box and offset, shared references and checksums.
#include <gtest/gtest.h>

#include <vector>

#include "archive/LcOaArchive.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "strip/ZuglTriStripSet.h"
#include "trimesh/LcOgTriMesh.h"
#include "vertex/ZuglCoordSet3f.h"

namespace
{

// Checks a single geometry result: how its box follows from the user box and the offset, how
// copies share one counted ZuglGeomRef, when the checksum is computed, and what comes back after
// writing and reading. Three tests build their results from UnitStrip, a strip of one triangle;
// the last takes a result from a store and converts it to a mesh. The checksum is made on request,
// so the tests call ChecksumGeomRef before they look at it.
class GeometryResult : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOaGeometryImpl::Initialise(); }
    static void TearDownTestSuite() { LcOaGeometryImpl::Terminate(); }
};

// One triangle strip over the unit cube's corners (0,0,0)..(1,1,1).
ZuglTriStripSet *UnitStrip(float z = 1.0f)
{
    // z moves the third corner alone, so UnitStrip(0.5f) differs from UnitStrip() in a single
    // float.
    ZuglTriStripSet *set = new ZuglTriStripSet;
    ZuglCoordSet3f *coords = new ZuglCoordSet3f;
    coords->Coord().SetNum(3);
    coords->Coord().Set(0, ZuglVec3f(0, 0, 0));
    coords->Coord().Set(1, ZuglVec3f(1, 0, 0));
    coords->Coord().Set(2, ZuglVec3f(1, 1, z));
    set->SetCoordSet(coords);
    set->StripLength().SetNum(1);
    set->StripLength().Set(0, 3);
    return set;
}

} // namespace

TEST_F(GeometryResult, BoxIsUserBoxMovedByOffset)
{
    LcOaGeometryResult r(UnitStrip(), LcLVec3f(10, 0, 0), 1, LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)),
                         2.5, 0x12);
    // The offset of 10 in x moves 0..1 to 10..11, while z keeps its upper end of 1.
    EXPECT_EQ(r.GetBoxMin()[0], 10.0);
    EXPECT_EQ(r.GetBoxMax()[0], 11.0);
    EXPECT_EQ(r.GetBoxMax()[2], 1.0);
    EXPECT_EQ(r.GetPrimitiveTypes(), 1u);
    EXPECT_EQ(r.GetGeomRef()->GetUserScale(), 2.5f);
    EXPECT_FALSE(r.IsChecksummed());
    // A copy shares the reference and outlives nothing it should not.
    ZuglGeomRef *ref = r.GetGeomRef();
    // Later counts are compared with this value, so the test does not depend on how many counts
    // the constructor itself takes.
    const unsigned before = ref->GetRefCount();
    {
        // copy and assigned add one count each. Both are destroyed at the closing brace, which has
        // to bring the count back.
        LcOaGeometryResult copy(r);
        EXPECT_EQ(copy.GetGeomRef(), ref);
        EXPECT_EQ(ref->GetRefCount(), before + 1);
        LcOaGeometryResult assigned;
        assigned = copy;
        EXPECT_EQ(ref->GetRefCount(), before + 2);
    }
    EXPECT_EQ(ref->GetRefCount(), before);
    EXPECT_NE(ref->LoadedGeometry(), nullptr);
}

TEST_F(GeometryResult, ChecksumsFollowTheGeometry)
{
    const LcLBox3f box(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    LcOaGeometryResult a(UnitStrip(), LcLVec3f(0, 0, 0), 1, box, 1.0, 0);
    // The same geometry as the first result, placed 50 further along x. The two checksums must
    // agree, as the offset is not part of the geometry; the third result differs in one coordinate
    // and must get another sum.
    LcOaGeometryResult b(UnitStrip(), LcLVec3f(50, 0, 0), 1, box, 1.0, 0);
    LcOaGeometryResult c(UnitStrip(0.5f), LcLVec3f(0, 0, 0), 1, box, 1.0, 0);
    a.ChecksumGeomRef();
    b.ChecksumGeomRef();
    c.ChecksumGeomRef();
    EXPECT_TRUE(a.IsChecksummed());
    EXPECT_NE(a.GetGeomRef()->GetUserChecksum(), 0u);
    EXPECT_EQ(a.GetGeomRef()->GetUserChecksum(), b.GetGeomRef()->GetUserChecksum());
    EXPECT_NE(a.GetGeomRef()->GetUserChecksum(), c.GetGeomRef()->GetUserChecksum());
    // Computed once: a changed user checksum is not recomputed.
    a.GetGeomRef()->SetUserChecksum(7);
    // The result is already marked as checksummed, so the call leaves the 7 in place.
    a.ChecksumGeomRef();
    EXPECT_EQ(a.GetGeomRef()->GetUserChecksum(), 7u);
    ZuglGeomRef *empty = new ZuglGeomRef;
    empty->Ref();
    empty->SetUserChecksum(99);
    // A reference without geometry gets the checksum 0. The 99 set before shows that the 0 is
    // written and was not there from the start.
    LcOaGeometryResult::MakeGeometryChecksum(empty);
    EXPECT_EQ(empty->GetUserChecksum(), 0u);
    empty->Unref();
}

TEST_F(GeometryResult, WriteThenReadGivesAnEqualResult)
{
    LcOaGeometryResult r(UnitStrip(), LcLVec3f(10, -2, 0.5), 1,
                         LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), 1.0, 0x22);
    // Done before writing, so that the sum and its mark travel with the result and can be compared
    // after reading.
    r.ChecksumGeomRef();
    LcUStreamBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        ASSERT_EQ(archive.BeginWrite(0), 1);
        r.WriteContents(&archive);
        ASSERT_EQ(archive.EndWrite(), 1);
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    std::vector<unsigned char> bytes(data, data + buffer.GetAlignedUsed());
    LcUStreamBuffer in;
    in.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive reader(&in);
    ASSERT_EQ(reader.BeginRead(0), 1);
    // Starts with another offset, count, box and flags than the written result, so that a field
    // ReadContents failed to replace would show.
    LcOaGeometryResult back(UnitStrip(), LcLVec3f(0, 0, 0), 9, LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(2, 2, 2)),
                            1.0, 0);
    back.ReadContents(reader.GetReadStream());
    EXPECT_FALSE(reader.GetReadStream()->IsError());
    EXPECT_EQ(reader.EndRead(1), 1);
    ASSERT_NE(back.GetGeomRef(), nullptr);
    for (int i = 0; i < 3; ++i) {
        // Exact comparison works because the offsets 10, −2 and 0.5 have no rounding error in
        // binary.
        EXPECT_EQ(back.GetBoxMin()[i], r.GetBoxMin()[i]);
        EXPECT_EQ(back.GetBoxMax()[i], r.GetBoxMax()[i]);
    }
    EXPECT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(back.GetFlags(), 0x22u);
    EXPECT_TRUE(back.IsChecksummed());
    EXPECT_EQ(back.GetPrimitiveTypes(), 1u);
    EXPECT_EQ(back.GetGeomRef()->GetUserChecksum(), r.GetGeomRef()->GetUserChecksum());
    const ZuglGeometry *g = back.GetGeomRef()->GetGeometry(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetTris(), 1u);
    EXPECT_EQ(back.GetGeomRef()->GetUserOffset()[0], 10.0);
}

TEST_F(GeometryResult, MakeMeshGivesBackTheStripTriangles)
{
    // A store's result turned back into a mesh holds the same triangles
    // (in the result's own coordinates) with their colours.
    LcOaGeometryImpl store;
    store.Begin();
    // Recentring is off, so the strip keeps the coordinates it was fed with.
    store.Recenter(0);
    store.CorrectGenNormalOrientation(0);
    store.BeginMesh(LcOaGeometryImpl::eCOLORS, 0);
    store.Color(1.0, 0.5, 0.0, 1.0);
    for (int i = 0; i < 5; ++i) {
        store.TriStripVertex(LcLPos3f(i, 0, 0));
        store.TriStripVertex(LcLPos3f(i, 1, 0));
    }
    store.End();
    ASSERT_EQ(store.GetResult().Size(), 1);
    LcOgTriMesh mesh;
    LcOaGeometryImpl::MakeMesh(store.GetResult()[0]->GetGeomRef()->LoadedGeometry(), &mesh);
    // Ten strip vertices give 10 − 2 = 8 triangles, which cover a band of 4 by 1.
    EXPECT_EQ(mesh.GetNumTris(), 8);
    EXPECT_NEAR(mesh.CalcSurfaceArea(), 4.0, 1e-6);
    ASSERT_NE(mesh.GetColor4b(), nullptr);
    // Red stands in the highest byte and alpha in the lowest. Green is 0.5 · 255 = 127.5, cut to
    // 127, or 7F.
    EXPECT_EQ(mesh.GetColor4b()[0], 0xFF7F00FFu);
}
