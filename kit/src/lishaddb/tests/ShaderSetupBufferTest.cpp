// The automatic set-up buffer over the current view and the kit's screen
// buffers.
#include "ShaderDbFixture.h"
#include "liscrbuf.h"
#include "liview.h"
#include "sb_vars.h"

namespace
{

// Over the view module.
class ShaderSetupBufferTest : public ShaderDbTest
{
protected:
    // Both modules go in beside those of the base fixture: the view supplies the resolution that
    // the tests scale, the other the screen buffers they count.
    void InstallMore() override
    {
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
    }
    void SetUp() override
    {
        ShaderDbTest::SetUp();
        view = LiViewCreate();
        // The odd sizes show the rounding. With argument 3 at 0.5, 641 gives 320.5 and 481 gives
        // 240.5, and the tests expect a buffer of 320 by 240, so fractions are dropped.
        ASSERT_EQ(LiViewSetResolution(view, 641, 481, 1.25), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
        record = LiShaderAutoSetupCreate();
        LtData half = RlDataReal(0.5), quiet = RlDataNat32(0, LtTypeEnum);
        ASSERT_EQ(LiShaderAutoSetupSetArg(record, 3, &half), 0u);
        ASSERT_EQ(LiShaderAutoSetupSetArg(record, 2, &quiet), 0u);
    }
    void TearDown() override
    {
        // Tests may leave a buffer in the record. The count of 0 on the next line therefore checks
        // that destroying the record also frees the buffer it holds.
        LiShaderAutoSetupDestroy(record);
        EXPECT_EQ(RlScreenBufferCount(), 0u);
        // The view stops being the current one before it is destroyed, so the kit is not left with
        // a current view that no longer exists.
        LiViewSet(nullptr);
        LiViewDestroy(view);
        ShaderDbTest::TearDown();
    }
    void ExpectViewUntouched()
    {
        LtNat32 width = 0, height = 0;
        double aspect = 0;
        ASSERT_EQ(LiViewGetResolution(view, &width, &height, &aspect), 0u);
        EXPECT_EQ(width, 641u);
        EXPECT_EQ(height, 481u);
        EXPECT_DOUBLE_EQ(aspect, 1.25);
    }
    LtView view = nullptr;
    RlShaderAutoSetup *record = nullptr;
};

TEST_F(ShaderSetupBufferTest, ScaledBufferOfTheCurrentView)
{
    ASSERT_EQ(LiShaderAutoSetupSetBuffer(record), 0u);
    RlScreenBuffer *buffer = LiScreenBufferGet();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->width, 320u);
    EXPECT_EQ(buffer->height, 240u);
    LtNat32 layers = 0;
    ASSERT_EQ(LiScreenBufferCheckContents(buffer, &layers), 0u);
    // Equality, not a bit test: a missing layer fails, and so does an extra one.
    EXPECT_EQ(layers, 5u) << "colour and depth";
    ExpectViewUntouched();
    LtData held{};
    ASSERT_EQ(LiShaderAutoSetupGetArg(record, 1, &held), 0u);
    // Argument 1 of the record is the buffer itself, the same pointer that was made current.
    EXPECT_EQ(held.value.ptr, buffer);
    // A second call makes the same buffer current again.
    ASSERT_EQ(LiScreenBufferSet(nullptr), 0u);
    ASSERT_EQ(LiShaderAutoSetupSetBuffer(record), 0u);
    EXPECT_EQ(LiScreenBufferGet(), buffer);
    // A count of 1 shows that the second call reused the held buffer and made no new one beside
    // it.
    EXPECT_EQ(RlScreenBufferCount(), 1u);
}

TEST_F(ShaderSetupBufferTest, RenderingModeLeavesTheViewAsItWas)
{
    // SetUp left argument 2 at 0; this takes the other branch. Resolution and aspect must read the
    // same after it, and the buffer is still the half-size one.
    LtData render = RlDataNat32(1, LtTypeEnum);
    ASSERT_EQ(LiShaderAutoSetupSetArg(record, 2, &render), 0u);
    ASSERT_EQ(LiShaderAutoSetupSetBuffer(record), 0u);
    ExpectViewUntouched();
    EXPECT_EQ(LiScreenBufferGet()->width, 320u);
}

TEST_F(ShaderSetupBufferTest, ResetKeepsTheBufferOnlyWhenAsked)
{
    ASSERT_EQ(LiShaderAutoSetupSetBuffer(record), 0u);
    // Argument 4 decides what a reset does with the buffer. At 1 the buffer stops being current
    // but stays alive, so the count is still 1. At 0 the next reset frees it, the count falls to 0
    // and argument 1 reads null.
    LtData keep = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiShaderAutoSetupSetArg(record, 4, &keep), 0u);
    EXPECT_EQ(LiShaderAutoSetupResetBuffer(record), 0u);
    EXPECT_EQ(LiScreenBufferGet(), nullptr);
    EXPECT_EQ(RlScreenBufferCount(), 1u);
    keep.value.n32 = 0;
    ASSERT_EQ(LiShaderAutoSetupSetArg(record, 4, &keep), 0u);
    EXPECT_EQ(LiShaderAutoSetupResetBuffer(record), 0u);
    EXPECT_EQ(RlScreenBufferCount(), 0u);
    LtData held{};
    LiShaderAutoSetupGetArg(record, 1, &held);
    EXPECT_EQ(held.value.ptr, nullptr);
    // A null record is refused by both calls, but with different statuses, so the two constants
    // are not interchangeable.
    EXPECT_EQ(LiShaderAutoSetupResetBuffer(nullptr), 0x20000012u);
    EXPECT_EQ(LiShaderAutoSetupSetBuffer(nullptr), 0x40000012u);
}

TEST_F(ShaderSetupBufferTest, PostProcessNeedsItsHooks)
{
    ASSERT_EQ(FakeShaderPlain(), 0u);
    LtShader shader = LiShaderCreate(0x50001, "plain");
    // A shader without the hooks answers 2, while no shader at all counts as nothing to do and
    // answers 0.
    EXPECT_EQ(LiShaderAutoSetupPostProcess(shader), 2u);
    EXPECT_EQ(LiShaderAutoSetupPostProcess(nullptr), 0u);
    LiShaderDestroy(shader);
}

} // namespace
