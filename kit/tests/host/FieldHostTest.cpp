// The Field pass through the shipped library with the real standard
// renderer: two full-resolution fields of the kit's view rendered by the
// scan line and woven into one buffer. In field mode 0x440006 the pass
// sets the renderer's stored-only control (0xC0012) to 0xC0001 around the
// first field's render and 0xC0002 around the second's, and puts it back
// after; in mode 0x440003 it leaves the control alone. The control's value
// while each field renders is what the host's progress callback reads as
// the renderer reports its progress.
#include "TracedGlassScene.h"
#include "limemman.h"
#include "lishpost.h"
#include "liscrbuf.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace
{

constexpr LtNat32 kW = 48, kH = 36, kStoredOnly = 0xC0012, kScanLineFlat = 0xC0001;

// The stored-only control's values while the renderer reported progress,
// each run of equal values once.
std::vector<LtNat32> &Seen()
{
    static std::vector<LtNat32> seen;
    return seen;
}
LtStatus RecordProgress(LtNat32, const LtData *)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    LtData v{};
    if (LiControlGet(kStoredOnly, &v) == 0 && (Seen().empty() || Seen().back() != v.value.n32))
        Seen().push_back(v.value.n32);
    return 0;
}

class FieldHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPostprocess), 0u);
        RoadCamera camera;
        camera.width = kW;
        camera.height = kH;
        kit_ = std::make_unique<TracedGlassKit>(camera, false, false);
        ASSERT_TRUE(kit_->ok);
    }
    void TearDown() override
    {
        LiCallBackSet(0x1000C, nullptr);
        kit_.reset();
        LiSystemTerminate();
    }
    static void Control(LtNat32 code, LtData value)
    {
        ASSERT_EQ(LiControlSet(code, &value), 0u) << std::hex << code;
    }

    // The woven frame of the two fields in the mode, and the control's
    // values seen while they rendered.
    std::vector<double> Fields(LtNat32 mode)
    {
        Control(0x440004, RlDataPointer(kit_->view));
        Control(0x440005, RlDataPointer(kit_->view));
        Control(0x440002, RlDataNat32(kScanLineFlat, LtTypeEnum));
        Control(0x44000C, RlDataNat32(mode, LtTypeEnum));
        // No field filter: the fields as rendered.
        Control(0x440009, RlDataPointer(reinterpret_cast<void *>(~uintptr_t{0})));
        LtScreenBuffer frame = LiScreenBufferCreate();
        LtNat32 size[2] = {kW, kH};
        LtData pair{};
        pair.type = 13; // a pointer to two LtNat32
        pair.value.ptr = size;
        EXPECT_EQ(LiScreenBufferSetControl(frame, LI_CONTROL_SCREEN_BUFFER_RESOLUTION, &pair), 0u);
        EXPECT_EQ(LiScreenBufferAllocateData(frame, LI_SCREEN_BUFFER_COLOUR), 0u);
        const LtData on = RlDataNat32(1, LtTypeBoolean);
        EXPECT_EQ(LiControlSet(LI_CONTROL_SCREEN_BUFFER_CAPTURE_ONLY, &on), 0u);
        EXPECT_EQ(LiScreenBufferSet(frame), 0u);
        Seen().clear();
        EXPECT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordProgress)), 0u);
        EXPECT_EQ(LiExecute(0x440005), 0u);
        EXPECT_EQ(LiCallBackSet(0x1000C, nullptr), 0u);
        std::vector<double> rows(3 * size_t{kW} * kH);
        for (LtNat32 y = 0; y < kH; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(frame, y, rows.data() + 3 * size_t{kW} * y), 0u);
        LiScreenBufferSet(nullptr);
        LiScreenBufferDestroy(frame);
        return rows;
    }

    std::unique_ptr<TracedGlassKit> kit_;
};

} // namespace

TEST_F(FieldHostTest, RendererFieldsSetTheStoredOnlyControlAroundEachFieldAndPutItBack)
{
    const LtData before = RlDataNat32(0xC0003, LtTypeEnum);
    ASSERT_EQ(LiControlSet(kStoredOnly, &before), 0u);
    const std::vector<double> plain = Fields(0x440003);
    EXPECT_EQ(Seen(), std::vector<LtNat32>{0xC0003}) << "full-resolution fields leave the control";
    const std::vector<double> renderer = Fields(0x440006);
    // The pass's own progress before and after, the first field's render
    // at 0xC0001 and the second's at 0xC0002.
    EXPECT_EQ(Seen(), (std::vector<LtNat32>{0xC0003, 0xC0001, 0xC0002, 0xC0003}));
    LtData after{};
    ASSERT_EQ(LiControlGet(kStoredOnly, &after), 0u);
    EXPECT_EQ(after.value.n32, 0xC0003u);
    // The scan line draws the floor in both fields, and the renderer's own
    // use of the control changes nothing of the picture.
    size_t lit = 0;
    for (double v : renderer)
        lit += v > 0.01;
    EXPECT_GT(lit, renderer.size() / 4);
    EXPECT_EQ(renderer, plain);
}
