// The shading context record: its defaults, a second initialise, the
// jitter table, the services gathered at start (with and without the
// modules that install them), the view pointers, and the thread copies the
// kit makes and frees.
#include "ShadingFixture.h"
#include "ViewParameterReads.h"
#include "dr_drivr.h"
#include "si_entry.h"
#include "si_noise.h"
#include "si_vars.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <vector>

namespace
{

LtStatus SetControl(LtNat32 code, LtData value)
{
    return LiControlSet(code, &value);
}

std::vector<double> Jitter(const RlShadingContext *c)
{
    return std::vector<double>(c->jitterTable, c->jitterTable + kRlJitterCount);
}

} // namespace

class ShadingContextTest : public ShadingTest
{
protected:
    void SetUp() override
    {
        ViewParameterReadsReset();
        ShadingTest::SetUp();
    }
    void TearDown() override
    {
        ShadingTest::TearDown();
        RlDriverInterruptHandlerAllow(0);
        ViewParameterReadsReset();
    }
};

// Where the view module's parameter answers point for the current view.
void *ViewParameter(LtNat32 parameter)
{
    LtData value{};
    EXPECT_EQ(LiViewParamGet(parameter, &value), 0u) << parameter;
    return value.value.ptr;
}

TEST_F(ShadingContextTest, TheRecordIsSlotFiveWithItsDefaults)
{
    ASSERT_EQ(LiContext(kRlShadingContextSlot), context);
    EXPECT_EQ(context->shadingPhase, 2);
    EXPECT_EQ(context->scratchCapacity, 512);
    EXPECT_NE(context->scratchBuffer, nullptr);
    EXPECT_NE(context->jitterTable, nullptr);
    EXPECT_NE(context->lock, nullptr);
    EXPECT_EQ(context->textureList, &context->textureListHead);
    EXPECT_EQ(context->bumpList, &context->bumpListHead);
    EXPECT_EQ(context->aaModeFlags, 0xF7Fu);
    EXPECT_EQ(context->shadowMapOpacityThreshold, 0.3);
    EXPECT_EQ(context->defaultDown[1], -1.0);
    EXPECT_EQ(context->defaultDerivativeU[0], 1.0);
    EXPECT_EQ(context->defaultDerivativeV[1], 1.0);
    // No transforms module in this kit: no per-thread transform.
    EXPECT_EQ(context->scratchTransform, nullptr);
    // The gradient family in the six noise slots.
    EXPECT_EQ(context->noise[0], reinterpret_cast<LtFunc>(LiNoise1Perlin));
    EXPECT_EQ(context->noise[5], reinterpret_cast<LtFunc>(LiTurbulence3Perlin));
}

TEST_F(ShadingContextTest, ASecondInitialiseKeepsTheRecordAndItsSettings)
{
    ASSERT_EQ(SetControl(0x50065, RlDataReal(0.5, LtTypeFloat)), 0u);
    ASSERT_EQ(SetControl(0x50014, RlDataNat32(7, LtTypeEnum)), 0u);
    const std::vector<double> jitter = Jitter(context);
    ASSERT_EQ(RlShadingContextInitialise(), 0u);
    EXPECT_EQ(RlShadingContextGet(), context);
    LtData value{};
    ASSERT_EQ(LiControlGet(0x50065, &value), 0u);
    EXPECT_EQ(value.type, LtTypeFloat);
    EXPECT_EQ(value.value.d, 0.5);
    ASSERT_EQ(LiControlGet(0x50014, &value), 0u);
    EXPECT_EQ(value.value.n32, 7u);
    EXPECT_EQ(Jitter(context), jitter);
    // Still registered: a thread copy is made from it.
    ASSERT_EQ(LiContextCopy(), 0u);
    EXPECT_NE(LiContext(kRlShadingContextSlot), nullptr);
    ASSERT_EQ(LiContextDestroy(), 0u);
}

TEST_F(ShadingContextTest, WithoutModulesNinetyNineAndOneFiftySixEveryServiceIsAFallback)
{
    const LtFunc groups[3] = {reinterpret_cast<LtFunc>(RlLightServiceFallback1),
                              reinterpret_cast<LtFunc>(RlLightServiceFallback2),
                              reinterpret_cast<LtFunc>(RlLightServiceFallback3)};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(context->lightServices[i], groups[i / 7]) << i;
    EXPECT_EQ(RlLightServiceFallback1(), 0x20000102u);
    for (LtFunc f : context->extraServices)
        EXPECT_EQ(f, nullptr);
    // No transforms module: the type query answers no transform, the
    // other five are null.
    EXPECT_EQ(context->transformServices[5], reinterpret_cast<LtFunc>(RlPrimitiveTransformNone));
    EXPECT_EQ(RlPrimitiveTransformNone(context), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(context->transformServices[i], nullptr) << i;
    EXPECT_EQ(context->pixelPolygonService, nullptr);
    EXPECT_EQ(context->farmingQuery, nullptr);
    EXPECT_EQ(context->tagArchiveWriteHook, nullptr);
    EXPECT_EQ(context->driverInterruptPoll, nullptr);
    EXPECT_EQ(context->postprocessListSetHook, nullptr);
    EXPECT_EQ(context->postprocessListGetHook, nullptr);
    // The kit's interrupt word.
    LtData word{};
    ASSERT_EQ(LiControlGet(0x10007, &word), 0u);
    EXPECT_EQ(static_cast<void *>(context->interruptFlags), word.value.ptr);
    ASSERT_NE(context->interruptFlags, nullptr);
}

TEST_F(ShadingContextTest, ModulesInstalledLaterAreGatheredAtTheNextStart)
{
    // A tag-archive hook set before start is cleared without its module.
    // (The post-process module's list functions are gathered in the
    // post-process module's own tests, over the real module.)
    context->tagArchiveWriteHook = reinterpret_cast<LtFunc>(RlLightServiceFallback1);
    // The driver module, started with the user's interrupt (SIGINT) caught,
    // hands out the current driver's interrupt test: the null driver's.
    RlDriverInterruptHandlerAllow(1);
    ASSERT_EQ(LiInstallModule(LiEntryDriver), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(context->tagArchiveWriteHook, nullptr);
    EXPECT_EQ(context->postprocessListSetHook, nullptr);
    EXPECT_EQ(context->postprocessListGetHook, nullptr);

    ASSERT_NE(context->driverInterruptPoll, nullptr);
    EXPECT_EQ(context->driverInterruptPoll, LiCallBackGet(0x1A001A));
    struct sigaction caught
    {};
    ASSERT_EQ(sigaction(SIGINT, nullptr, &caught), 0);
    ASSERT_NE(caught.sa_handler, SIG_DFL) << "the driver module catches the interrupt";
    auto poll = reinterpret_cast<LtStatus (*)(void)>(context->driverInterruptPoll);
    EXPECT_EQ(poll(), 0u);
    // The user's interrupt is answered once, as 64.
    ASSERT_EQ(raise(SIGINT), 0);
    EXPECT_EQ(poll(), 64u);
    EXPECT_EQ(poll(), 0u);
}

TEST_F(ShadingContextTest, ViewRefreshPointsIntoTheCurrentView)
{
    // A view of the view module's own made current: the context points
    // into the current view's records.
    LtView kept = LiViewGet(), view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(LiViewSetResolution(view, 320, 200, 1), 0u);
    ASSERT_EQ(LiViewSet(view), 0u);
    // Evaluated, as a render evaluates it before shading.
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    ViewParameterReadsReset();
    ASSERT_EQ(RlShadingViewRefresh(context), 0u);
    // The fourteen parameters in their order.
    EXPECT_EQ(ViewParameterReadsLog(), "28 14 27 15 12 9 4 17 19 6 11 22 24 26");
    auto *axes = static_cast<double *>(ViewParameter(28));
    auto *param14 = static_cast<double *>(ViewParameter(14));
    auto *size = static_cast<LtNat32 *>(ViewParameter(12));
    auto *window = static_cast<LtInt32 *>(ViewParameter(9));
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(context->imageAxisX, axes);
    EXPECT_EQ(context->imageAxisY, axes + 3);
    EXPECT_EQ(context->viewParam14, param14);
    EXPECT_EQ(context->viewParam14b, param14 + 3);
    EXPECT_EQ(context->imageCorner, ViewParameter(27));
    EXPECT_EQ(context->viewParam15, ViewParameter(15));
    EXPECT_EQ(context->imageWidth, size);
    EXPECT_EQ(context->imageHeight, size + 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(context->imageWindow[i], window + i) << i;
    EXPECT_EQ(context->viewEyePoint, ViewParameter(4));
    EXPECT_EQ(context->viewParam17, ViewParameter(17));
    EXPECT_EQ(context->viewOrigin, ViewParameter(19));
    EXPECT_EQ(context->viewParam6, ViewParameter(6));
    EXPECT_EQ(context->viewParam11, ViewParameter(11));
    EXPECT_EQ(context->viewParam22, ViewParameter(22));
    EXPECT_EQ(context->viewParam24, ViewParameter(24));
    EXPECT_EQ(context->viewParam26, ViewParameter(26));
    // What the context points at is the current view's.
    EXPECT_EQ(*context->imageWidth, 320u);
    EXPECT_EQ(*context->imageHeight, 200u);
    // A parameter that cannot be read leaves its pointer null and its
    // status in the answer; the others are still read.
    ViewParameterReadFails(27, 0x20000012);
    EXPECT_EQ(RlShadingViewRefresh(context), 0x20000012u);
    EXPECT_EQ(context->imageCorner, nullptr);
    EXPECT_EQ(context->viewParam15, ViewParameter(15));
    EXPECT_EQ(context->viewParam26, ViewParameter(26));
    EXPECT_EQ(RlShadingViewRefresh(nullptr), 0x20000012u);
    ViewParameterReadsReset();
    ASSERT_EQ(LiViewSet(kept), 0u);
    EXPECT_EQ(LiViewDestroy(view), 0u);
    // Back on the default view, the context reads its resolution.
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    ASSERT_EQ(RlShadingViewRefresh(context), 0u);
    LtNat32 width = 0, height = 0;
    double aspect = 0;
    ASSERT_EQ(LiViewGetResolution(kept, &width, &height, &aspect), 0u);
    EXPECT_NE(width, 320u);
    EXPECT_EQ(*context->imageWidth, width);
    EXPECT_EQ(*context->imageHeight, height);
}

TEST_F(ShadingContextTest, AThreadCopyHasItsOwnPartsAndSharesTheRest)
{
    void *made = nullptr;
    ASSERT_EQ(RlShadingContextCopy(context, &made), 0u);
    auto *copy = static_cast<RlShadingContext *>(made);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->scratchBuffer, context->scratchBuffer);
    EXPECT_NE(copy->scratchBuffer, nullptr);
    EXPECT_EQ(copy->scratchContents, nullptr);
    EXPECT_EQ(copy->scratchCapacity, 512);
    EXPECT_NE(copy->shaderGlobals, context->shaderGlobals);
    EXPECT_NE(copy->shaderGlobals, nullptr);
    EXPECT_EQ(copy->jitterTable, context->jitterTable);
    EXPECT_EQ(copy->textureList, &context->textureListHead);
    EXPECT_EQ(copy->imageInProgress, 0);
    EXPECT_EQ(copy->lock, context->lock);
    EXPECT_EQ(copy->imageAxisX, ViewParameter(28));
    EXPECT_EQ(RlShadingContextFree(copy), 0u);
    EXPECT_EQ(RlShadingContextFree(nullptr), 0u);
    EXPECT_EQ(RlShadingContextReset(), 0u);
    // A copy of nothing is nothing.
    made = context;
    EXPECT_EQ(RlShadingContextCopy(nullptr, &made), 0u);
    EXPECT_EQ(made, nullptr);
}

// A copy whose view cannot be read is refused and nothing is left behind.
TEST_F(ShadingContextTest, ACopyWhoseViewFailsIsRefused)
{
    ViewParameterReadFails(12, 0x20000012);
    void *made = context;
    EXPECT_EQ(RlShadingContextCopy(context, &made), 0x20000012u);
    EXPECT_EQ(made, nullptr);
}

TEST_F(ShadingContextTest, AThousandThreadCopiesAreMadeAndFreed)
{
    constexpr int kCopies = 1000;
    for (int i = 0; i < kCopies; ++i) {
        void *made = nullptr;
        ASSERT_EQ(RlShadingContextCopy(context, &made), 0u) << i;
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(RlShadingContextFree(made), 0u) << i;
    }
    // And through the kit, as its workers do.
    for (int i = 0; i < kCopies; ++i) {
        ASSERT_EQ(LiContextCopy(), 0u) << i;
        ASSERT_EQ(LiContextDestroy(), 0u) << i;
    }
}

// The jitter table is drawn from a generator of its own: the same after
// every initialise, whatever drew from the kit's generators in between.
TEST(ShadingContext, TheJitterTableIsTheSameAfterEveryInitialise)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    ASSERT_EQ(RlShadingContextInitialise(), 0u);
    ASSERT_NE(RlShadingContextGet(), nullptr);
    const std::vector<double> first = Jitter(RlShadingContextGet());
    ASSERT_EQ(RlShadingContextTerminate(), 0u);
    EXPECT_EQ(RlShadingContextGet(), nullptr);
    for (int i = 0; i < 777; ++i) {
        LiSimpleRandomFloat();
        LiRandomFloat();
    }
    LiSimpleRandomFloatReset();
    LiRandomInitialise(99);
    ASSERT_EQ(RlShadingContextInitialise(), 0u);
    const std::vector<double> second = Jitter(RlShadingContextGet());
    EXPECT_EQ(second, first);
    // Values in [0, 1), and not one value repeated.
    size_t changes = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_GE(first[i], 0.0);
        EXPECT_LT(first[i], 1.0);
        changes += i && first[i] != first[i - 1];
    }
    EXPECT_GT(changes, 500u);
    ASSERT_EQ(RlShadingContextTerminate(), 0u);
    // With no record, terminate has nothing to do.
    EXPECT_EQ(RlShadingContextTerminate(), 0u);
    EXPECT_EQ(LiSystemTerminate(), 0u);
}
