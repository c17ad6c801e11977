// An IIR object's model states over the real shading module: the memory
// they add, enquiries on the reference, and what a cache rendering's end
// keeps.
#include "KitTestFixture.h"
#include "ii_object.h"
#include "ligeom.h"
#include "lipoly.h"
#include "lishaddb.h"
#include "lirlaio.h"
#include "si_entry.h"
#include "limultit.h"
#include "liview.h"
#include "lixform.h"

#include <gtest/gtest.h>

namespace
{

// Exercises the two model states an IIR object holds: the reference, taken when a cache is
// generated, and the current one, compared with it later. The tests take a reference first, then
// record the geometry controls and the view, and only then change something and ask whether the
// cache still stands. A commit decides whether the current state replaces the reference, and
// dropping the states or discarding the cache clears them. The fixture starts the real modules and
// gives each test a fresh object.
class IIRModelStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The shading module starts only after the modules the materials
        // module puts before it.
        ASSERT_NO_FATAL_FAILURE(
            StartKitWith({LiEntryMemory, LiEntryMultiThread, LiEntryRLAIO, LiEntryShaderDatabase, LiEntryView,
                          LiEntryGeometry, LiEntryTransforms, LiEntryPolygons, LiEntryShader}));
        ASSERT_EQ(LiModuleIsInitialised(5, 0), 0u);
        object_ = LiIIRObjectCreate();
        ASSERT_NE(object_, nullptr);
    }
    void TearDown() override
    {
        // The object goes while the modules are still running, because it may still hold model
        // states that the shading module made.
        LiIIRObjectDestroy(object_);
        EndKit();
    }
    // Query code 0 answers the memory count. The check is an EXPECT because a gtest ASSERT returns
    // without a value and would not compile in a function that returns one.
    LtNat32 Memory()
    {
        LtData v{};
        EXPECT_EQ(LiIIRObjectQuery(object_, 0, &v), 0u);
        return v.value.n32;
    }
    LtIIRObject object_ = nullptr;
};

// Code 0x50006 is answered from the reference, so it gives 18 before one is taken and again after
// the drop. In between, status and type are compared with a direct LiModelStateEnquire, so the
// test does not depend on what the enquiry itself answers.
TEST_F(IIRModelStateTest, ReferenceStateAddsItsMemoryAndAnswersEnquiries)
{
    LtData v{};
    EXPECT_EQ(LiIIRObjectQuery(object_, 0x50006, &v), 18u);
    ASSERT_EQ(RlIIRModelStateTakeReference(object_), 0u);
    ASSERT_NE(object_->reference, nullptr);
    EXPECT_EQ(Memory(), 120u + LiModelStateMemory(object_->reference));
    EXPECT_GT(Memory(), 120u);
    LtData direct{};
    const LtStatus status = LiModelStateEnquire(object_->reference, 0x50006, 0, nullptr, &direct);
    EXPECT_EQ(LiIIRObjectQuery(object_, 0x50006, &v), status);
    EXPECT_EQ(v.type, direct.type);
    RlIIRModelStateDrop(object_);
    EXPECT_EQ(object_->reference, nullptr);
    EXPECT_EQ(Memory(), 120u);
    EXPECT_EQ(LiIIRObjectQuery(object_, 0x50006, &v), 18u);
}

// The current state becomes the reference only when nodes were reshaded, the status is 0 and edit
// mode is off. A status of 0x40 is enough to keep the old reference. The commit hands back the
// status it was given in every case.
TEST_F(IIRModelStateTest, OnlyACompleteRenderingAdvancesTheReference)
{
    struct Case
    {
        bool reshaded;
        LtStatus status;
        bool editMode, advances;
    };
    // The edit-mode case comes last because it leaves object_->current set. Placed earlier, its
    // pointer would be overwritten by the state the next pass creates.
    const Case cases[] = {
        {true, 0, false, true},           {true, 0x40, false, false}, {false, 0, false, false},
        {true, 0x20000006, false, false}, {true, 0, true, false},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(RlIIRModelStateTakeReference(object_), 0u);
        // Both pointers are kept only to be compared after the commit, which may have released the
        // state behind either of them.
        LtModelState before = object_->reference;
        object_->current = LiModelStateCreate();
        ASSERT_NE(object_->current, nullptr);
        LtModelState current = object_->current;
        EXPECT_EQ(RlIIRModelStateCommit(object_, c.reshaded, c.status, c.editMode), c.status);
        if (c.editMode) {
            // The edit mode's current state is the reference; here the
            // test's own is dropped with the object's states.
            EXPECT_EQ(object_->current, current);
        } else {
            EXPECT_EQ(object_->current, nullptr);
            EXPECT_EQ(object_->reference, c.advances ? current : before);
        }
    }
    // The last case left both states set, so this shows that discarding the cache clears the
    // current one as well as the reference.
    RlIIRObjectDiscardCache(object_);
    EXPECT_EQ(object_->reference, nullptr);
    EXPECT_EQ(object_->current, nullptr);
}

} // namespace

namespace
{

// A control that differs from its recorded value makes RlIIRModelStateTakeCurrent answer
// 0x20000002, leave no current state and report message 1174 once, with the control's name as its
// argument. With nothing changed it gives a state separate from the reference and reports nothing.
TEST_F(IIRModelStateTest, GeometryControlsOtherThanAtTheRegenerationMakeTheCacheUnusable)
{
    struct Case
    {
        LtNat32 control;
        const char *reason;
    };
    const Case cases[] = {{0, nullptr},
                          {LI_CONTROL_CONTRACT_GEOMETRY, "LI_CONTROL_CONTRACT_GEOMETRY"},
                          {LI_CONTROL_GROUP_PRIMITIVE_TAG_SHARE, "LI_CONTROL_GROUP_PRIMITIVE_TAG_SHARE"}};
    for (const Case &c : cases) {
        ASSERT_EQ(RlIIRModelStateTakeReference(object_), 0u);
        // Recorded before the flip below. Recording afterwards would store the flipped value and
        // there would be no difference to find.
        ASSERT_EQ(RlIIRGeometryControlsRecord(object_), 0u);
        LtData before{};
        if (c.control) {
            ASSERT_EQ(LiControlGet(c.control, &before), 0u);
            LtData flipped = before;
            // Flipped from whatever the control holds, so the case works for either default.
            flipped.value.n32 = before.value.n32 ? 0 : 1;
            ASSERT_EQ(LiControlSet(c.control, &flipped), 0u);
        }
        // Emptied so that only messages from the call below are counted.
        Recorded().clear();
        const LtStatus status = RlIIRModelStateTakeCurrent(object_, false);
        if (!c.reason) {
            EXPECT_EQ(status, 0u);
            EXPECT_NE(object_->current, nullptr);
            EXPECT_NE(object_->current, object_->reference);
            EXPECT_TRUE(RecordedWith(1174).empty());
        } else {
            EXPECT_EQ(status, 0x20000002u) << c.reason;
            EXPECT_EQ(object_->current, nullptr);
            const auto found = RecordedWith(1174);
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].module, 114u);
            ASSERT_EQ(found[0].arguments.size(), 1u);
            EXPECT_STREQ(found[0].arguments[0].value.str, c.reason);
            // The control does not belong to the object, so it is put back to let the next case
            // differ in one control only.
            ASSERT_EQ(LiControlSet(c.control, &before), 0u);
        }
    }
    // Material-edit mode compares against the reference itself.
    ASSERT_EQ(RlIIRModelStateTakeCurrent(object_, true), 0u);
    EXPECT_EQ(object_->current, object_->reference);
    RlIIRModelStateDrop(object_);
    // Without a reference there is nothing to compare with, and the answer is 18.
    EXPECT_EQ(RlIIRModelStateTakeCurrent(object_, false), 18u);
}

} // namespace

namespace
{

// RlIIRSceneChanged has three kinds of answer here: 0 when the cache still fits, 0x28000002 when
// the scene must be regenerated, and the comparison's own status, such as 0x20000002, when a
// geometry control differs. A null object stands for the current one and gives 18 when none is
// set.
TEST_F(IIRModelStateTest, CameraMoveRegeneratesAndTheViewsIdentityAloneDoesNot)
{
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    const double eye[3] = {0, -5, 1}, at[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    ASSERT_EQ(LiViewSetPinhole(view, eye, at, up, 1, 45.0), 0u);
    ASSERT_EQ(LiViewSetResolution(view, 32, 24, 1.0), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    ASSERT_EQ(LiViewEvaluate(LiViewGet()), 0u);
    // The reference, the geometry controls and the view are all recorded before the first
    // question, which then answers 0 and gives the later changes a baseline.
    ASSERT_EQ(RlIIRModelStateTakeReference(object_), 0u);
    ASSERT_EQ(RlIIRGeometryControlsRecord(object_), 0u);
    ASSERT_EQ(RlIIRViewRecord(object_), 0u);
    EXPECT_EQ(RlIIRSceneChanged(object_, false), 0u);
    // With the object current, none names it.
    ASSERT_EQ(LiIIRObjectSet(object_), 0u);
    EXPECT_EQ(RlIIRSceneChanged(nullptr, false), 0u);
    ASSERT_EQ(LiIIRObjectSet(nullptr), 0u);
    EXPECT_EQ(RlIIRSceneChanged(nullptr, false), 18u);
    // A copy of the same view differs only in its identity.
    LtView copy = LiViewCopy(LiViewGet());
    ASSERT_EQ(LiViewSet(copy), 0u);
    EXPECT_EQ(RlIIRSceneChanged(object_, false), 0u);
    // A camera move regenerates.
    const double moved[3] = {0.5, -5, 1};
    ASSERT_EQ(LiViewSetPinhole(LiViewGet(), moved, at, up, 1, 45.0), 0u);
    EXPECT_EQ(RlIIRSceneChanged(object_, false), 0x28000002u);
    // Putting the eye back brings the answer back to 0, so the view is judged by its values
    // against the recorded ones and not by having been touched.
    ASSERT_EQ(LiViewSetPinhole(LiViewGet(), eye, at, up, 1, 45.0), 0u);
    EXPECT_EQ(RlIIRSceneChanged(object_, false), 0u);
    // A geometry control change answers the comparison's status, unless
    // the test looks at the view only.
    LtData before{};
    ASSERT_EQ(LiControlGet(LI_CONTROL_CONTRACT_GEOMETRY, &before), 0u);
    LtData flipped = before;
    flipped.value.n32 = before.value.n32 ? 0 : 1;
    ASSERT_EQ(LiControlSet(LI_CONTROL_CONTRACT_GEOMETRY, &flipped), 0u);
    EXPECT_EQ(RlIIRSceneChanged(object_, false), 0x20000002u);
    EXPECT_EQ(RlIIRSceneChanged(object_, true), 0u);
    ASSERT_EQ(LiControlSet(LI_CONTROL_CONTRACT_GEOMETRY, &before), 0u);
    // Without a reference the scene must be regenerated.
    RlIIRModelStateDrop(object_);
    EXPECT_EQ(RlIIRSceneChanged(object_, false), 0x28000002u);
    // No view is left current when the two below are destroyed.
    LiViewSet(nullptr);
    LiViewDestroy(copy);
    LiViewDestroy(view);
}

} // namespace
