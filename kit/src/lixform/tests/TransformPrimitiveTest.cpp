// Transforms on primitives of the real primitive model: the transform
// property the module declares, what LiPrimitiveSetTransform does with
// groups, projective and procedural transforms, and the references the
// property holds through setting, copying, destroying and its stream form.
#include "TransformModelFixture.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{

// Primitives in made_ belong to the fixture. TearDown destroys them before it counts transform
// records, as each may hold a reference, and counts before the base fixture shuts the system down.
// A test must give back the references it took itself, or the count fails.
class TransformPrimitiveTest : public TransformModelTest
{
protected:
    void TearDown() override
    {
        for (LtPrimitive p : made_)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        EXPECT_EQ(TransformRecordsInUse(0xF0001), 0) << "every reference given back";
        TransformModelTest::TearDown();
    }
    // The caller must not destroy the result, since TearDown does. A test that destroys its own
    // primitive creates it directly instead.
    LtPrimitive Make(LtNat32 type)
    {
        LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(type), type);
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }
    std::vector<LtPrimitive> made_;
};

// The move stands in the last row, for points taken as row vectors. The caller owns one reference
// to the result.
LtTransform Translation(double x, double y, double z)
{
    const Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    return LiTransformDefine(m.data());
}

// Links the ring into the group's record directly, without any check on the members, which lets
// the tests build a group that holds itself or two that hold each other.
void SetMembers(LtPrimitive group, const std::vector<LtPrimitive> &members)
{
    RlGenericReference *ring = nullptr;
    for (LtPrimitive m : members)
        ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(m));
    EXPECT_TRUE(RlModelSetLink(group, group->record, LI_PROP_PRIM_PREFS, ring));
}

// The module's entry answers code 1 with its function for setting controls, which is called here
// with the control's code. TransformRecordsInUse takes the same number, 0xF0001, to count
// transform records; the two uses are separate.
LtStatus SetGroupControl(LtNat32 on)
{
    LtData answer{};
    LiEntryTransforms(1, &answer);
    LtData value = RlDataNat32(on, LtTypeBoolean);
    return reinterpret_cast<LtStatus (*)(LtNat32, const LtData *)>(answer.value.func)(0xF0001, &value);
}

TEST_F(TransformPrimitiveTest, ThePropertyIsDeclaredAsAPointerOfItsOwnId)
{
    const char *name = nullptr;
    LtNat32 type = 0, count = 0;
    ASSERT_EQ(LiPropertyEnquire(LI_PROP_PRIM_TRANSFORM, &name, &type, &count, nullptr), 0u);
    EXPECT_STREQ(name, "lixform:transform");
    EXPECT_EQ(type, LtTypeGenericPtr);
    EXPECT_EQ(count, 1u);
    // A primitive whose layout lacks it reads no transform.
    LtPrimitive p = Make(LI_PRIM_TYPE_MESH);
    // A negative offset means the layout has no place for the property. The default mesh layout is
    // such a one, so setting a transform later has to widen it.
    EXPECT_LT(LiContentsFindOffset(LiPrimitiveGetContents(p), LI_PROP_PRIM_TRANSFORM), 0);
    EXPECT_EQ(LiPrimitiveGetTransform(p), nullptr);
    // A second initialise after terminate finds the declaration made.
    EXPECT_EQ(TransformStep(9), 0u);
    // Earlier diagnostics are dropped, so the check below sees those of the second initialise
    // alone.
    Recorded().clear();
    EXPECT_EQ(TransformStep(5), 0u);
    EXPECT_TRUE(RecordedWith(520).empty()) << "no second declaration";
    // Completes the restart, so that TearDown finds the module running again.
    EXPECT_EQ(TransformStep(10), 0u);
}

// Follows the reference count through setting, setting again, refusal, replacement and clearing,
// with the creator giving up its own reference early on.
TEST_F(TransformPrimitiveTest, APrimitiveHoldsItsTransformPastItsCreatorsDestroy)
{
    LtPrimitive p = Make(LI_PRIM_TYPE_MESH);
    LtTransform t = Translation(1, 2, 3);
    ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    EXPECT_EQ(LiPrimitiveGetTransform(p), t);
    // One reference is the creator's and one the property's.
    EXPECT_EQ(t->references, 2);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x200, 0x200u);
    EXPECT_EQ(LiTransformDestroy(t), 0u);
    // The record is still alive through the primitive, but the creator has no reference left to
    // give, so the second destroy is refused and the property's reference stays.
    EXPECT_EQ(LiTransformDestroy(t), 0x40000012u) << "given back once";
    const double box[6] = {0, 1, 0, 1, 0, 1};
    double world[6] = {};
    EXPECT_EQ(LiTransformBounds(world, box, LiPrimitiveGetTransform(p)), 0u);
    // The box lists least and greatest by axis, so slot 0 is the least x, 0 + 1, and slot 5 the
    // greatest z, 1 + 3.
    EXPECT_EQ(world[0], 1);
    EXPECT_EQ(world[5], 4);
    // Setting it again changes no reference.
    EXPECT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    EXPECT_EQ(t->references, 1);
    // A projective transform is refused and the primitive keeps its own.
    const Matrix projective{1, 0, 0, 0.25, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2};
    LtTransform q = LiTransformDefine(projective.data());
    EXPECT_EQ(LiPrimitiveSetTransform(p, q), 0x40000012u);
    EXPECT_EQ(LiPrimitiveGetTransform(p), t);
    EXPECT_EQ(q->references, 1);
    LiTransformDestroy(q);
    // Another transform replaces it, and the old one goes.
    LtTransform u = Translation(0, 0, 5);
    EXPECT_EQ(LiPrimitiveSetTransform(p, u), 0u);
    // The property held the last reference to the first transform, so the one record left is u's.
    // The first pointer must not be read from here on.
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 1);
    EXPECT_EQ(LiPrimitiveSetTransform(p, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetTransform(p), nullptr);
    EXPECT_EQ(LiPrimitiveGetFlags(p) & 0x200, 0u);
    EXPECT_EQ(u->references, 1);
    LiTransformDestroy(u);
    EXPECT_EQ(LiPrimitiveSetTransform(nullptr, u), 0x40000012u);
    EXPECT_EQ(LiPrimitiveGetTransform(nullptr), nullptr);
}

// A primitive's box and the transform's box operation share one layout (each
// axis's least, then its greatest), so the box a turned primitive is given
// is the box of its turned vertices.
TEST_F(TransformPrimitiveTest, APrimitivesBoxThroughItsTransformIsTheBoxOfItsTurnedVertices)
{
    LtPrimitive p = Make(LI_PRIM_TYPE_MESH);
    const std::vector<std::array<double, 3>> at = {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}};
    std::vector<void *> made;
    for (const auto &point : at) {
        void *v = LiVertexCreate(p);
        ASSERT_NE(v, nullptr);
        double *w = RlModelDoubles(p, v, LI_PROP_VERT_WORLD);
        ASSERT_NE(w, nullptr);
        std::memcpy(w, point.data(), sizeof point);
        made.push_back(v);
    }
    for (void *v : made)
        ASSERT_EQ(RlVertexRingInsert(p, v), 0u);
    // The stored box is worked out from the vertex ring, so the reset has to follow the insertions
    // and precede the reading.
    ASSERT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS), 0u);
    double box[6] = {};
    ASSERT_EQ(LiPrimitiveGetBounds(p, box), 0u);
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{-1, 4, -2, 5, 0, 3}));

    // A quarter turn about z, (x, y) to (-y, x), then 10 along x.
    const Matrix turn{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    LtTransform t = LiTransformDefine(turn.data());
    ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    EXPECT_EQ(LiTransformDestroy(t), 0u);
    double turned[6] = {};
    bool first = true;
    for (const auto &point : at) {
        double q[3];
        ASSERT_EQ(LiTransformPoint(q, point.data(), LiPrimitiveGetTransform(p)), 0u);
        for (int a = 0; a < 3; ++a) {
            // Even slots keep the least and odd slots the greatest. The first point fills both, so
            // no starting value can distort the result.
            turned[2 * a] = first ? q[a] : std::min(turned[2 * a], q[a]);
            turned[2 * a + 1] = first ? q[a] : std::max(turned[2 * a + 1], q[a]);
        }
        first = false;
    }
    EXPECT_EQ(std::vector<double>(turned, turned + 6), (std::vector<double>{5, 12, -1, 4, 0, 3}));
    double world[6] = {};
    ASSERT_EQ(LiTransformBounds(world, box, LiPrimitiveGetTransform(p)), 0u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(world[i], turned[i], 1e-12) << i;
}

TEST_F(TransformPrimitiveTest, DestroyingThePrimitiveGivesItsReferenceBack)
{
    // Not made through Make, because the test destroys it itself and TearDown would do so a second
    // time.
    LtPrimitive p =
        LiPrimitiveCreate(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), LI_PRIM_TYPE_POLYGON);
    LtTransform t = Translation(1, 0, 0);
    ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    LiTransformDestroy(t);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 1);
    EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    EXPECT_EQ(TransformRecordsInUse(0xF0001), 0);
}

// Setting asks a procedural transform for its matrix when the creator's reference is the only one,
// and leaves it as it is when someone else holds it too.
TEST_F(TransformPrimitiveTest, AProceduralTransformHeldByItsCreatorAloneIsUpdatedFirst)
{
    LtTransformClass c = PlacementClass();
    Placement placement;
    placement.Translate(4, 0, 0);
    const struct
    {
        const char *name;
        bool shared;
        int updates;
        // With the update the move by 4 is in force and x goes from 1 to 5; without it the point
        // stays at 1.
        double x;
    } cases[] = {{"held by its creator alone", false, 1, 5}, {"held by another as well", true, 0, 1}};
    for (const auto &k : cases) {
        placement.updates = 0;
        LtPrimitive p = Make(LI_PRIM_TYPE_MESH);
        LtTransform t = LiTransformCreateProcedural(c, &placement);
        LtTransform slot = nullptr;
        if (k.shared) {
            // The slot's reference must exist before the primitive is given the transform, as the
            // count at that moment decides about the update.
            ASSERT_EQ(LiTransformAssign(&slot, t), 0u);
        }
        ASSERT_EQ(LiPrimitiveSetTransform(p, t), 0u) << k.name;
        EXPECT_EQ(placement.updates, k.updates) << k.name;
        EXPECT_EQ(Moved(LiPrimitiveGetTransform(p), {1, 0, 0})[0], k.x) << k.name;
        // Gives back the slot's reference. In the first case the slot is empty and there is
        // nothing to release.
        LiTransformAssign(&slot, nullptr);
        LiTransformDestroy(t);
    }
    // An update that fails marks the transform invalid; it is still set.
    LtPrimitive p = Make(LI_PRIM_TYPE_MESH);
    LtTransform t = LiTransformCreateProcedural(c, &placement);
    auto failing = [](void *, const LtFloat **, const LtFloat **) -> LtStatus { return 2; };
    // The callback belongs to the class, so replacing it also affects the transform created just
    // above.
    ASSERT_EQ(LiTransformClassSetCallBack(c, kLiTransformCallBackMatrix, AsFunc(+failing)), 0u);
    EXPECT_EQ(LiPrimitiveSetTransform(p, t), 0u);
    EXPECT_EQ(t->flags & kLiTransformInvalid, kLiTransformInvalid);
    EXPECT_EQ(LiPrimitiveGetTransform(p), t);
    LiTransformDestroy(t);
    // The primitives outlive this test body, so each drops its transform here, before the class
    // those transforms were made from is destroyed.
    for (LtPrimitive q : made_)
        LiPrimitiveSetTransform(q, nullptr);
    LiTransformClassDestroy(c);
}

TEST_F(TransformPrimitiveTest, AGroupPassesItsTransformToItsMembersUnlessTheControlIsOn)
{
    LtPrimitive group = Make(LI_PRIM_TYPE_GROUP);
    LtPrimitive a = Make(LI_PRIM_TYPE_MESH), b = Make(LI_PRIM_TYPE_POLYGON);
    // The group is also its own member. Passing the transform on must skip it: the count below is
    // 3, for the creator, a and b.
    SetMembers(group, {a, b, group});
    LtTransform t = Translation(0, 1, 0);
    ASSERT_EQ(LiPrimitiveSetTransform(group, t), 0u);
    EXPECT_EQ(LiPrimitiveGetTransform(a), t);
    EXPECT_EQ(LiPrimitiveGetTransform(b), t);
    EXPECT_EQ(LiPrimitiveGetTransform(group), nullptr) << "the group keeps none";
    EXPECT_EQ(LiPrimitiveGetFlags(group) & 0x200, 0u);
    EXPECT_EQ(t->references, 3);

    ASSERT_EQ(SetGroupControl(1), 0u);
    LtTransform u = Translation(0, 0, 1);
    ASSERT_EQ(LiPrimitiveSetTransform(group, u), 0u);
    EXPECT_EQ(LiPrimitiveGetTransform(group), u);
    EXPECT_EQ(LiPrimitiveGetTransform(a), t) << "members keep theirs";
    EXPECT_EQ(LiPrimitiveGetFlags(group) & 0x200, 0x200u);
    // The control outlasts the call, and the checks that follow need groups to pass transforms on
    // again.
    ASSERT_EQ(SetGroupControl(0), 0u);

    // A group without members has nothing to set.
    LtPrimitive empty = Make(LI_PRIM_TYPE_GROUP);
    EXPECT_EQ(LiPrimitiveSetTransform(empty, t), 0u);
    EXPECT_EQ(LiPrimitiveGetTransform(empty), nullptr);
    // Two groups holding each other end instead of recursing for ever.
    LtPrimitive left = Make(LI_PRIM_TYPE_GROUP), right = Make(LI_PRIM_TYPE_GROUP);
    SetMembers(left, {right});
    SetMembers(right, {left});
    // Left leads to right and right back to left, so no mesh is ever reached. The call reports an
    // error, whereas a group that merely lists itself is accepted above.
    EXPECT_EQ(LiPrimitiveSetTransform(left, t), 0x40000012u);
    LiTransformDestroy(t);
    LiTransformDestroy(u);
}

TEST_F(TransformPrimitiveTest, ACopiedPropertySharesTheTransform)
{
    // Both primitives get the property's place from the start, since the copy below works on their
    // records directly. The temporary array lives until the end of the whole statement, long
    // enough for the call that reads it.
    LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_MESH), 1,
                                          std::array<LtNat32, 1>{LI_PROP_PRIM_TRANSFORM}.data());
    LtPrimitive source = LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH);
    LtPrimitive target = LiPrimitiveCreate(contents, LI_PRIM_TYPE_MESH);
    made_.push_back(source);
    made_.push_back(target);
    LtTransform t = Translation(2, 0, 0);
    ASSERT_EQ(LiPrimitiveSetTransform(source, t), 0u);
    // The property's number within its kind is the low byte of its id. Source, target and creator
    // then hold one reference each.
    ASSERT_EQ(RlPropertyCallCopy(kRlPrim, LI_PROP_PRIM_TRANSFORM & 0xFF, source, source->record, target,
                                 target->record),
              0u);
    EXPECT_EQ(LiPrimitiveGetTransform(target), t);
    EXPECT_EQ(t->references, 3);
    // LiPrimitiveSetTransform raises the flag, while the property's copy moves the value alone.
    EXPECT_EQ(LiPrimitiveGetFlags(target) & 0x200, 0u) << "flags are not copied";
    LiTransformDestroy(t);
}

TEST_F(TransformPrimitiveTest, ThePropertysStreamFormCarriesTheTransform)
{
    // Takes the two stream hooks from the property's declaration and runs them by hand, writing
    // from one primitive and reading into another.
    const RlPropertyDecl *d = RlPropertyDeclaration(kRlPrim, LI_PROP_PRIM_TRANSFORM & 0xFF);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->streamWrite, nullptr);
    ASSERT_NE(d->streamRead, nullptr);
    auto write = reinterpret_cast<LtStatus (*)(LtPrimitive, RlObjectStream *)>(d->streamWrite);
    auto read = reinterpret_cast<LtStatus (*)(LtPrimitive, RlObjectStream *)>(d->streamRead);
    LtPrimitive source = Make(LI_PRIM_TYPE_MESH), target = Make(LI_PRIM_TYPE_MESH);
    LtTransform t = LiTransformCreate();
    const double axis[3] = {0, 0, 1}, v[3] = {1, 2, 3};
    // The order matters: (1, 0, 0) turns to (0, 1, 0) and then moves to (1, 3, 3), the point
    // expected at the end.
    LiTransformRotateAxis(t, nullptr, axis, 90);
    LiTransformTranslate(t, v);
    ASSERT_EQ(LiPrimitiveSetTransform(source, t), 0u);
    LiTransformDestroy(t);

    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    ASSERT_EQ(RlObjectStreamHeader(s), 0u);
    ASSERT_EQ(write(source, s), 0u);
    ASSERT_EQ(RlObjectStreamWriteEnd(s), 0u);
    // The bytes are copied out while the stream is open, as its buffer is not to be used after the
    // close.
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(s),
                                     RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
    RlObjectStreamClose(s, true);

    s = RlObjectStreamCreate(kObjectStreamRead);
    // The stream reads from the vector, which must stay alive and unchanged until the stream is
    // closed.
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    ASSERT_EQ(RlObjectStreamHeader(s), 0u);
    // The target has the default mesh layout, without a place for the property, so the read has to
    // provide one as well as the value.
    EXPECT_EQ(read(target, s), 0u);
    RlObjectStreamClose(s, false);
    LtTransform back = LiPrimitiveGetTransform(target);
    ASSERT_NE(back, nullptr);
    // The source still holds t, so a different address proves that a new record was built from the
    // streamed values.
    EXPECT_NE(back, t);
    EXPECT_EQ(back->references, 1) << "the property's own";
    const std::array<double, 3> moved = Moved(back, {1, 0, 0});
    EXPECT_NEAR(moved[0], 1, 1e-12);
    EXPECT_NEAR(moved[1], 3, 1e-12);
    EXPECT_NEAR(moved[2], 3, 1e-12);
}

} // namespace
