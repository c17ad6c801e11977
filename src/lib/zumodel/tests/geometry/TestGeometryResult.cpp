// Geometry results: box and offset, shared references and checksums.
#include <gtest/gtest.h>

#include "geometry/LcOaGeometryImpl.h"
#include "geometry/LcOaGeometryResult.h"
#include "paged/ZuglGeomRef.h"
#include "strip/ZuglTriStripSet.h"
#include "vertex/ZuglCoordSet3f.h"

namespace {

class GeometryResult : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LcOaGeometryImpl::Initialise(); }
    static void TearDownTestSuite() { LcOaGeometryImpl::Terminate(); }
};

// One triangle strip over the unit cube's corners (0,0,0)..(1,1,1).
ZuglTriStripSet *UnitStrip(float z = 1.0f)
{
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
    LcOaGeometryResult r(UnitStrip(), LcLVec3f(10, 0, 0), 1, LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), 2.5,
                         0x12);
    EXPECT_EQ(r.GetBoxMin()[0], 10.0);
    EXPECT_EQ(r.GetBoxMax()[0], 11.0);
    EXPECT_EQ(r.GetBoxMax()[2], 1.0);
    EXPECT_EQ(r.GetPrimitiveTypes(), 1u);
    EXPECT_EQ(r.GetGeomRef()->GetUserScale(), 2.5f);
    EXPECT_FALSE(r.IsChecksummed());
    // A copy shares the reference and outlives nothing it should not.
    ZuglGeomRef *ref = r.GetGeomRef();
    const unsigned before = ref->GetRefCount();
    {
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
    a.ChecksumGeomRef();
    EXPECT_EQ(a.GetGeomRef()->GetUserChecksum(), 7u);
    ZuglGeomRef *empty = new ZuglGeomRef;
    empty->Ref();
    empty->SetUserChecksum(99);
    LcOaGeometryResult::MakeGeometryChecksum(empty);
    EXPECT_EQ(empty->GetUserChecksum(), 0u);
    empty->Unref();
}
