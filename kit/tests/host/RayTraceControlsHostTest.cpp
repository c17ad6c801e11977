// The ray-trace core's and the radiosity module's controls over the
// shipped library: a value set is the value read back, with its type,
// before and after a session view's radiosity solve (which starts and
// ends the ray tracer around its passes); a value of the wrong type is
// refused and leaves the control as it was.
#include "RadiosityBoxScene.h"

#include <gtest/gtest.h>

namespace
{

using namespace radiosity_box;

struct Control
{
    LtNat32 code;
    LtData value;
};

class RayTraceControlsHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        session_ = LiEntityCreateSession("controls", nullptr);
        ASSERT_NE(session_, nullptr);
        const double from[3] = {0.5, 3, 1.5};
        ASSERT_TRUE(Fill(session_, "controls", from, driver_, 64, 48, &view_, &scene_));
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        for (LtEntity e : {scene_, view_, session_})
            if (e)
                LiEntityDestroy(e);
        if (image_)
            LiImageDestroy(image_);
        LiSystemTerminate();
    }

    static void ExpectHolds(const Control &c)
    {
        LtData read{};
        ASSERT_EQ(LiControlGet(c.code, &read), 0u) << std::hex << c.code;
        EXPECT_EQ(read.type, c.value.type) << std::hex << c.code;
        EXPECT_EQ(read.value.n32, c.value.value.n32) << std::hex << c.code;
    }

    LtEntity session_ = nullptr, view_ = nullptr, scene_ = nullptr;
    _LtDriver *driver_ = nullptr;
    LtImage image_ = nullptr;
};

} // namespace

TEST_F(RayTraceControlsHost, ASetControlReadsBackTypedAcrossASessionSolve)
{
    // Values other than the defaults where the default is not the value
    // a solve needs, so that a control put back to its default reads back
    // otherwise after the solve.
    const Control controls[] = {
        {0x880001, RlDataNat32(5)},                // octree depth
        {0x880003, RlDataNat32(3u << 20)},         // octree memory budget
        {0x880004, RlDataNat32(1, LtTypeBoolean)}, // ray tracing on
        {0x88000C, RlDataNat32(1, LtTypeBoolean)}, // stored primitives only
        {0x60013, RlDataNat32(1, LtTypeBoolean)},  // radiosity shadows
    };
    for (const Control &c : controls) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        LtData before{};
        ASSERT_EQ(LiControlGet(c.code, &before), 0u);
        ASSERT_EQ(before.type, c.value.type);
        // Each control takes two values in turn, so that each is told
        // from what the control held before.
        Control other = c;
        other.value.value.n32 = c.value.type == LtTypeBoolean ? !c.value.value.n32 : c.value.value.n32 + 1;
        for (const Control &set : {other, c}) {
            ASSERT_EQ(LiControlSet(set.code, &set.value), 0u);
            ExpectHolds(set);
        }
    }
    // A value of another type is refused and changes nothing.
    const LtData wrong = RlDataReal(2.0, LtTypeFloat);
    EXPECT_EQ(LiControlSet(0x880001, &wrong), 0x20000012u);
    ExpectHolds(controls[0]);
    EXPECT_EQ(LiControlSet(0x880004, nullptr), 0x20000012u);
    ExpectHolds(controls[2]);

    // Stored primitives only would keep the solve's occluders out of the
    // octree: the solve runs with it off, as a host renders.
    const Control stored = {0x88000C, RlDataNat32(0, LtTypeBoolean)};
    ASSERT_EQ(LiControlSet(stored.code, &stored.value), 0u);
    const double phases[3] = {60, 80, 90};
    ASSERT_TRUE(SetControl(view_, true, false, phases));
    image_ = LiImageCreate();
    ASSERT_NE(image_, nullptr);
    image_->width = 64;
    image_->height = 48;
    ASSERT_EQ(Render(view_, driver_, image_), 0u);
    EXPECT_NE(LiRadiosityGetSolution(), nullptr);
    for (const Control &c : {controls[0], controls[1], controls[2], stored, controls[4]}) {
        SCOPED_TRACE(testing::Message() << "after the solve " << std::hex << c.code);
        ExpectHolds(c);
    }
}
