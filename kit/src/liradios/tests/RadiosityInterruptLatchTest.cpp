// The interrupt latch of a receiver's sampling: once a source answers an
// interrupt request (64) and more sources follow, kit callback slot
// 0x1A001A holds the latch, so that the later sources, which poll the
// slot as a long light evaluation does, finish and light the point; the
// request is kept in bit 0x40 of the kit status word and the slot is put
// back after the receiver.
#include "../../lisystem/tests/KitTestFixture.h"
#include "RadiosityLights.h"
#include "dr_drivr.h"
#include "lishaddb.h"
#include "liview.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_state.h"
#include "sh_light.h"
#include "si_slist.h"

#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

namespace
{

// The application's interrupt callback: asks to stop at every call.
struct Application
{
    static inline int calls = 0;
    static LtStatus Poll()
    {
        ++calls;
        return 64;
    }
};

// A light that polls slot 0x1A001A while it illuminates: when the slot's
// function answers nonzero it stops with 64 and lights nothing, else it
// gives one sample of colour (1, 2, 3).
LtStatus PollingIlluminate(LtGenericLight, LtNat32, double, double, const double *, const double *,
                           LtLightSample *ring)
{
    static _LtLightSample sample{};
    *ring = nullptr;
    auto poll = reinterpret_cast<LtStatus (*)()>(LiCallBackGet(0x1A001A));
    if (poll && poll())
        return 64;
    sample = _LtLightSample{};
    sample.colour[0] = 1;
    sample.colour[1] = 2;
    sample.colour[2] = 3;
    sample.diffuse = 1;
    sample.visible = &sample;
    *ring = &sample;
    return 0;
}

LtStatus PollingPower(LtGenericLight, double *colour, LtNat32 *perArea)
{
    colour[0] = colour[1] = colour[2] = 1;
    *perArea = 0;
    return 0;
}

class RadiosityInterruptLatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith(
            {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry, LiEntryView,
             LiEntryShader, LiEntrySuperLiteShaders, LiEntryDriver, LiEntryRadiosity, RadiosityLightsEntry}));
        RecordDiagnostics();
    }
    void TearDown() override
    {
        EXPECT_EQ(LiExecute(0x60006), 0u);
        LiLightListSet(nullptr);
        if (list_)
            LiShaderReferenceDestroy(list_, 0);
        for (LtShader l : lights_) {
            RlGenericLightUnbind(l);
            LiShaderDestroy(l);
        }
        for (LtGenericLight r : records_)
            LiLightGenericLightDestroy(r);
        EndKit();
    }

    // n polling lights made the scene's lights, their sources made.
    void Lights(int n)
    {
        for (int i = 0; i < n; ++i) {
            LtShader l = LiShaderCreate(0x50008, "point");
            ASSERT_NE(l, nullptr);
            LtGenericLight record = LiLightGenericLightCreate(2, 32);
            ASSERT_NE(record, nullptr);
            ASSERT_EQ(LiLightSetMethod(record, 19, reinterpret_cast<LtFunc>(PollingIlluminate)), 0u);
            ASSERT_EQ(LiLightSetMethod(record, 3, reinterpret_cast<LtFunc>(PollingPower)), 0u);
            ASSERT_EQ(RlGenericLightBind(l, record), 0u);
            lights_.push_back(l);
            records_.push_back(record);
            list_ = LiShaderReferenceAppend(list_, LiShaderReferenceCreate(l));
        }
        ASSERT_EQ(LiLightListSet(list_), 0u);
        ASSERT_EQ(RlRadiositySourcesForAllLights(), 0u);
        size_t made = 0;
        for (RlRadiositySource *s = RlRadiositySourcesFirst(); s; s = s->next)
            ++made;
        ASSERT_EQ(made, size_t(n));
    }

    static LtStatus *StatusWord()
    {
        LtData word{};
        EXPECT_EQ(LiControlGet(0x10007, &word), 0u);
        return static_cast<LtStatus *>(word.value.ptr);
    }

    std::vector<LtShader> lights_;
    std::vector<LtGenericLight> records_;
    LtShaderReference *list_ = nullptr;
};

// Three polling lights while the application asks to stop: the first stops
// and lights nothing, the latch lets the other two finish; the receiver
// answers 64 with the two lights' colour, bit 0x40 set, and the slot holds
// the application's callback again. Without an interrupt request all three
// light the point and the slot is never changed.
TEST_F(RadiosityInterruptLatch, LaterSourcesThatPollTheSlotFinishAndTheSlotIsPutBack)
{
    ASSERT_NO_FATAL_FAILURE(Lights(3));
    const RlRadiosityReceiver receiver{{0, 0, 0}, {{0, 0, 1}, 0}, false};
    struct Case
    {
        bool interrupt;
        LtStatus status;
        double colour;
        int calls;
        LtStatus bit;
    };
    const Case cases[] = {{false, 0, 3, 0, 0}, {true, 64, 2, 3, 0x40}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interrupt ? "interrupt requested" : "no request");
        ASSERT_EQ(LiCallBackSet(0x1A001A, c.interrupt ? reinterpret_cast<LtFunc>(Application::Poll)
                                                      : RlDriverNullCallBack(0x1A001A)),
                  0u);
        const LtFunc before = LiCallBackGet(0x1A001A);
        Application::calls = 0;
        *StatusWord() = 0;
        double colour[3] = {0, 0, 0};
        int lit = 0;
        EXPECT_EQ(RlRadiosityIlluminatePoint(RlRadiositySourcesFirst(), receiver, colour, &lit), c.status);
        EXPECT_EQ(lit, 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(colour[i], c.colour * (i + 1)) << i;
        EXPECT_EQ(Application::calls, c.calls);
        EXPECT_EQ(*StatusWord() & 0x40, c.bit);
        EXPECT_EQ(LiCallBackGet(0x1A001A), before);
        EXPECT_EQ(RlRadiosityStateGet()->latchSwapped, 0u);
        // The module's own check reads the application's callback again.
        EXPECT_EQ(RlRadiosityStateGet()->interrupt, before);
    }
}

// The latch itself: installed once, calling the callback it replaced and
// turning its 64 into bit 0x40 and 0, put back only by the call that
// installed it.
TEST_F(RadiosityInterruptLatch, TheLatchIsLatchedOnceAndAnswersTheInnerCallback)
{
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(Application::Poll)), 0u);
    const LtFunc application = LiCallBackGet(0x1A001A);
    *StatusWord() = 0;
    ASSERT_TRUE(RlRadiosityLatchBegin());
    EXPECT_EQ(LiCallBackGet(0x1A001A), reinterpret_cast<LtFunc>(RlRadiosityLatchInterrupt));
    EXPECT_FALSE(RlRadiosityLatchBegin()) << "one latch at a time";
    Application::calls = 0;
    EXPECT_EQ(RlRadiosityLatchInterrupt(), 0u);
    EXPECT_EQ(Application::calls, 1);
    EXPECT_EQ(*StatusWord() & 0x40, 0x40u);
    EXPECT_EQ(RlRadiosityLatchEnd(false), 0u);
    EXPECT_EQ(LiCallBackGet(0x1A001A), reinterpret_cast<LtFunc>(RlRadiosityLatchInterrupt));
    EXPECT_EQ(RlRadiosityLatchEnd(true), 0u);
    EXPECT_EQ(LiCallBackGet(0x1A001A), application);
    // With nothing saved the latch answers 0.
    EXPECT_EQ(RlRadiosityLatchInterrupt(), 0u);
}

} // namespace
