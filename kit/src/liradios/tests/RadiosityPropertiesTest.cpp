// The radiosity module's declared properties: their handles, names (the
// number giving the slot), types and
// defaults, the offset cache of a mesh copy's contents, the handle tables
// of a mesh copy, and the refinement record's stream and archive events
// refused while their hooks are missing.
#include "RadiosityFixture.h"
#include "RadiosityMesh.h"
#include "LcArchiveValue.h"
#include "ge_vars.h"

#include <string>

namespace
{

using RadiosityProperties = RadiosityModule;

// Looks each handle up through LiPropertyEnquire and compares the declaration with a table row. A
// handle is a property's lasting identity, so a changed number, type or count fails here before
// other code reads a record wrongly.
TEST_F(RadiosityProperties, EveryPropertyIsDeclaredUnderItsHandle)
{
    // The low byte of a handle is the slot: 300 is 256 + 44, so the declaration is found at slot
    // 44 further down. The count is in values of the type, so edges stands for four pointers.
    struct Row
    {
        LtNat32 handle;
        const char *name;
        LtNat32 type, count;
    } const kRows[] = {
        {300, "liradios:radiosity_refinement", LtTypeGenericPtr, 1},
        {320, "liradios:rp_diffuse_factor", LtTypeFloat, 1},
        {524, "liradios:edges", LtTypeGenericPtr, 4},
        {525, "liradios:max_edge_len", LtTypeFloat, 1},
        {528, "liradios:patch", LtTypeGenericPtr, 1},
        {1042, "liradios:inverse_face_count", LtTypeFloat, 1},
        {1041, "liradios:delta_vrad_index", LtTypeNat32, 1},
        {535, "liradios:delta_prad_index", LtTypeNat32, 1},
        {1038, "liradios:delta_rad", LtTypeFloat, 3},
    };
    for (const Row &r : kRows) {
        const char *name = nullptr;
        LtNat32 type = 0, count = 0;
        ASSERT_EQ(LiPropertyEnquire(r.handle, &name, &type, &count, nullptr), 0u) << r.handle;
        EXPECT_EQ(std::string(name), r.name);
        EXPECT_EQ(type, r.type) << r.handle;
        EXPECT_EQ(count, r.count) << r.handle;
    }
}

TEST_F(RadiosityProperties, ARecordWithoutTheElementPropertiesReadsZeros)
{
    // A primitive whose polygons and vertices lack them reads null links,
    // zero lengths and black arrivals.
    const LtNat32 ids[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_POLY_VREFS, LI_PROP_VERT_WORLD};
    // The contents name only the polygon and vertex lists, the vertex references and the world
    // points, so the reads below have no stored value to find.
    LtPrimitive p = LiPrimitiveCreate(LiContentsMatch(4, ids), LI_PRIM_TYPE_MESH);
    ASSERT_NE(p, nullptr);
    void *polygon = LiPolygonCreate(p);
    void *vertex = LiVertexCreate(p);
    // Handles 524 and 528 hold pointers, yet they are read as a double: a null pointer here has
    // all bits zero, which is also 0.0. For 524 this looks at the first of the four links.
    for (LtNat32 id : {524u, 525u, 528u}) {
        LtData v{};
        ASSERT_EQ(LiPolygonGetProperty(p, polygon, id, &v), 0u) << id;
        ASSERT_NE(v.value.ptr, nullptr);
        EXPECT_EQ(*static_cast<const double *>(v.value.ptr), 0.0) << id;
    }
    for (LtNat32 id : {1042u, 1038u}) {
        LtData v{};
        ASSERT_EQ(LiVertexGetProperty(p, vertex, id, &v), 0u) << id;
        const auto *d = static_cast<const double *>(v.value.ptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d[0] + d[1] + d[2], 0.0) << id;
    }
    LiPolygonDestroy(p, polygon);
    LiVertexDestroy(p, vertex);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
}

TEST_F(RadiosityProperties, TheOffsetCacheFollowsTheContentsLookedUpLast)
{
    LtPrimitive mesh = RadiosityMeshCopy();
    // Loading fills one shared cache, and the reference taken next stays bound to it. A later load
    // for another primitive therefore changes what the same reference answers.
    ASSERT_EQ(RlRadiosityPropertyOffsetsLoad(mesh), 0u);
    const RlRadiosityPropertyOffsets &o = RlRadiosityPropertyOffsetsGet();
    for (LtNat32 id : {524u, 521u, 1025u, 1042u})
        EXPECT_EQ(o.Of(id), LiContentsFindOffset(LiPrimitiveGetContents(mesh), id)) << id;
    // An offset of 0 is a valid place in a record and a negative one means not stored. This check
    // also keeps the comparison above from passing for 524 because both sides found nothing.
    EXPECT_GE(o.Of(524), 0);
    EXPECT_LT(o.Of(1030), 0) << "no normals stored";
    EXPECT_LT(o.Of(1038), 0);

    // These contents turn the first mesh round: they store normals and no element edges, so 1030
    // and 524 must swap signs after the load. Entries left from the earlier mesh would show up
    // here.
    const LtNat32 ids[] = {LI_PROP_PRIM_VERTS, LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL};
    LtPrimitive other = LiPrimitiveCreate(LiContentsMatch(3, ids), LI_PRIM_TYPE_MESH);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(RlRadiosityPropertyOffsetsLoad(other), 0u);
    EXPECT_GE(o.Of(1030), 0);
    EXPECT_LT(o.Of(524), 0);
    // After the release the reference can still be asked, but it answers as if nothing were
    // stored.
    ASSERT_EQ(RlRadiosityPropertiesRelease(), 0u);
    EXPECT_LT(o.Of(1025), 0);
    EXPECT_EQ(LiPrimitiveDestroy(other), 0u);
    EXPECT_EQ(LiPrimitiveDestroy(mesh), 0u);
}

TEST_F(RadiosityProperties, AMeshCopyCarriesTheModeTablesAndLeavesOutTheKitEdges)
{
    // The flag chooses the element table (true) or the vertex table (false). Both totals share 9 +
    // 8 handles and differ in their tail: 21 with four more, 18 with one more.
    const std::vector<LtNat32> element = RlRadiosityMeshCopyHandles(true);
    const std::vector<LtNat32> vertex = RlRadiosityMeshCopyHandles(false);
    EXPECT_EQ(element.size(), 9u + 8u + 4u);
    EXPECT_EQ(vertex.size(), 9u + 8u + 1u);
    // The tail is compared in order, so a handle added after these four fails even if the total is
    // corrected.
    EXPECT_EQ(std::vector<LtNat32>(element.end() - 4, element.end()),
              (std::vector<LtNat32>{1042, 1041, 535, 522}));
    EXPECT_EQ(vertex.back(), 1038u);
    EXPECT_EQ(RlRadiosityMeshCopyLeftOut().size(), 10u);
}

TEST_F(RadiosityProperties, StreamAndArchiveEventsWithoutTheirHooksAreRefused)
{
    // The kit here has no object or archive module: no hook to hand to.
    const RlPropertyDecl *d = RlPropertyDeclaration(0, 300 & 0xFF);
    // The events are called through casts below, so a missing one has to stop the test before the
    // call.
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->streamWrite, nullptr);
    ASSERT_NE(d->streamRead, nullptr);
    ASSERT_NE(d->archiveWrite, nullptr);
    ASSERT_NE(d->archiveRead, nullptr);
    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_MESH), LI_PRIM_TYPE_MESH);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(d->streamWrite)(p, nullptr), 0x40000012u);
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(d->streamRead)(p, nullptr), 0x40000012u);
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(LtPrimitive, void *)>(d->archiveWrite)(p, nullptr), 0x40000012u);
    // An archive value that is no live record is refused and left alone.
    RlRadiosityRefinement stray{};
    // The record lies on the stack and never came from LiRadiosityRefinementCreate, so it is not
    // among the live ones.
    RlArchiveValue value;
    value.value = &stray;
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(LtPrimitive, RlArchiveValue *)>(d->archiveRead)(p, &value),
              0x40000012u);
    EXPECT_EQ(value.value, &stray);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), nullptr);
    // A live record read back becomes the primitive's.
    const size_t live = RlRadiosityRefinementLiveCount();
    // The live count was taken before this creation, so the last check can show that destroying
    // the primitive also gives the record back.
    RlRadiosityRefinement *record = LiRadiosityRefinementCreate();
    ASSERT_NE(record, nullptr);
    value.value = record;
    EXPECT_EQ(reinterpret_cast<LtStatus (*)(LtPrimitive, RlArchiveValue *)>(d->archiveRead)(p, &value), 0u);
    // The read moves the reference: the archive value is emptied and the primitive holds the
    // record, so the record has one holder and is not released twice.
    EXPECT_EQ(value.value, nullptr);
    EXPECT_EQ(LiPrimitiveGetRadiosityRefinement(p), record);
    EXPECT_EQ(State().primitivesWithRecord, 1u);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    EXPECT_EQ(RlRadiosityRefinementLiveCount(), live) << "the primitive held the only reference";
}

} // namespace
