// The memory-limit check and the cache-full decisions, over a real screen
// buffer whose planes add their bytes to the sample memory.
#include "ScreenBufferTestFixture.h"
#include "ii_object.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Runs RlIIRMemoryCheck against an object whose limit (control5) and sampleMemory the tests set by
// hand. Recording stands in for the cache-full function: it notes each call in g_calls and answers
// with the decision, limit and status held in the globals, which SetUp resets before each test. A
// test then reads back the check's status, the object's cacheState and the number of calls. Two
// tests replace Recording with the module's own functions, and the last one adds the planes of a
// real screen buffer.
struct Call
{
    LtNat32 limit;
    LtNat32 figure;
};
std::vector<Call> g_calls;
// A g_newLimit of 0 leaves the caller's limit as it was, so Recording cannot be made to answer a
// limit of 0.
LtNat32 g_decision = 1, g_newLimit = 0;
LtStatus g_answer = 0;

LtStatus Recording(LtIIRObject, LtNat32 *limit, LtNat32 *decision, const LtData *figure)
{
    // The limit is noted before it can be overwritten below, so g_calls shows what the check
    // passed in. 0xDEAD marks a call that came without a figure.
    g_calls.push_back({*limit, figure ? figure->value.n32 : 0xDEAD});
    if (g_newLimit)
        *limit = g_newLimit;
    *decision = g_decision;
    return g_answer;
}

class IIRMemoryLimitTest : public ScreenBufferTest
{
protected:
    void SetUp() override
    {
        ScreenBufferTest::SetUp();
        g_calls.clear();
        g_decision = 1;
        g_newLimit = 0;
        g_answer = 0;
        ASSERT_EQ(RlIIRCacheFullSet(Recording), 0u);
        object_ = LiIIRObjectCreate();
        ASSERT_NE(object_, nullptr);
    }
    // The cache-full function is set for the module and not for one object, so the default has to
    // go back or later tests would still reach Recording.
    void TearDown() override
    {
        LiIIRObjectDestroy(object_);
        RlIIRCacheFullSet(RlIIRDefaultCacheFull);
        ScreenBufferTest::TearDown();
    }
    void Limit(LtNat32 bytes) { object_->control5 = bytes; }
    LtIIRObject object_ = nullptr;
};

// A control5 of 0 means no limit, and a false second argument keeps the function from being asked
// even when far over the limit. Reaching the limit is not exceeding it: 100 bytes against a limit
// of 100 ask nothing.
TEST_F(IIRMemoryLimitTest, NoLimitOrNoRegenerationNeverAsks)
{
    object_->sampleMemory = 1u << 30;
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    Limit(100);
    EXPECT_EQ(RlIIRMemoryCheck(object_, false, nullptr), 0u);
    EXPECT_TRUE(g_calls.empty());
    object_->sampleMemory = 100;
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    EXPECT_TRUE(g_calls.empty());
}

// Decision 1 leaves cacheState at 1, which does not silence later checks: 2880 against 2000 asks
// each time. The third call raises the limit to 10000, which lands in control5, so the fourth
// check finds 2880 within it and the count stays at 3.
TEST_F(IIRMemoryLimitTest, KeepCapturingAsksAgainAtEveryCheckAndTakesTheNewLimit)
{
    Limit(2000);
    object_->sampleMemory = 2880;
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].limit, 2000u);
    EXPECT_EQ(object_->cacheState, 1u);
    g_newLimit = 10000;
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    EXPECT_EQ(object_->control5, 10000u);
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(IIRMemoryLimitTest, DefaultFunctionKeepsGrowing)
{
    ASSERT_EQ(RlIIRCacheFullSet(RlIIRDefaultCacheFull), 0u);
    // A null function is refused with 18 and the one set before stays in place, as the next line
    // shows.
    EXPECT_EQ(RlIIRCacheFullSet(nullptr), 18u);
    EXPECT_EQ(RlIIRCacheFullGet(), &RlIIRDefaultCacheFull);
    Limit(10);
    object_->sampleMemory = 2880;
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    EXPECT_EQ(object_->cacheState, 1u);
    EXPECT_EQ(object_->sampleMemory, 2880u);
    EXPECT_EQ(object_->control5, 10u);
}

TEST_F(IIRMemoryLimitTest, DiscardAtLimitDropsTheCacheOnceAndKeepsTheLimit)
{
    ASSERT_EQ(RlIIRCacheFullSet(RlIIRDiscardAtLimit), 0u);
    object_->cacheBuffer = Make(16, 4, 0);
    RlIIRSurfaceNode *node = nullptr;
    RlIIRSurface surface;
    surface.key = {4, 0, 0};
    surface.primitive = &surface;
    ASSERT_EQ(object_->surfaces->TopLevel(surface, &node), 0u);
    RlIIRLightSamples *samples = nullptr;
    ASSERT_EQ(object_->surfaces->LightSamples(node, 2, &samples), 0u);
    const double c[3] = {1, 1, 1};
    ASSERT_EQ(samples->Store(1, 0, 0, 0, c), 0u);
    Limit(100);
    LtNat32 word = 0;
    // The discard is reported by the returned 0x40 alone. The status word stays 0, since this
    // function ends in state 3 and not 2.
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, &word), 0x40u);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(object_->cacheState, 3u);
    EXPECT_EQ(object_->control5, 100u);
    EXPECT_TRUE(object_->surfaces->Root().nodes.empty());
    // 120 is the count of an object that holds no cache.
    EXPECT_EQ(object_->memoryCount, 120u);
}

// Decisions 2 and 3 both empty the cache and return 0x40. Only 2 also sets that bit in the
// caller's status word, keeping the bits already there: 0x1 becomes 0x41.
TEST_F(IIRMemoryLimitTest, StopDecisionsDiscardAndAreNotAskedAgain)
{
    struct Case
    {
        LtNat32 decision;
        bool marksStatusWord;
    };
    for (const Case c : {Case{2, true}, Case{3, false}}) {
        g_calls.clear();
        g_decision = c.decision;
        // The state left by the previous case would keep the function from being asked, so it is
        // cleared. valid is set to 1 so that its clearing can be seen.
        object_->cacheState = 0;
        object_->valid = 1;
        Limit(1000);
        object_->sampleMemory = 2880;
        LtNat32 word = 0x1;
        EXPECT_EQ(RlIIRMemoryCheck(object_, true, &word), 0x40u) << c.decision;
        EXPECT_EQ(word, c.marksStatusWord ? 0x41u : 0x1u) << c.decision;
        EXPECT_EQ(object_->cacheState, c.decision);
        EXPECT_EQ(object_->sampleMemory, 0u);
        EXPECT_EQ(object_->valid, 0u);
        // 5000 is well over the limit of 1000, yet a state of 2 or 3 ends the asking, so the call
        // count stays at 1.
        object_->sampleMemory = 5000;
        EXPECT_EQ(RlIIRMemoryCheck(object_, true, &word), 0u) << c.decision;
        EXPECT_EQ(g_calls.size(), 1u) << c.decision;
    }
}

TEST_F(IIRMemoryLimitTest, UnknownDecisionAndFailingFunctionAnswerTheirStatus)
{
    Limit(1);
    object_->sampleMemory = 2880;
    g_decision = 9;
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0x20000102u);
    // Cleared so that the check after the failing call proves that a failure records no state,
    // even though g_decision is a valid 1.
    object_->cacheState = 0;
    g_decision = 1;
    g_answer = 0x20000006;
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0x20000006u);
    EXPECT_EQ(object_->cacheState, 0u);
    EXPECT_EQ(RlIIRMemoryCheck(nullptr, true, nullptr), 18u);
}

TEST_F(IIRMemoryLimitTest, CacheBufferPlanesCountTowardsTheLimit)
{
    object_->cacheBuffer = Make(16, 4, 0);
    ASSERT_NE(object_->cacheBuffer, nullptr);
    LtData figure{};
    ASSERT_EQ(LiScreenBufferGetControl(object_->cacheBuffer, LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY, &figure),
              0u);
    const LtNat32 before = figure.value.n32;
    LtNat32 plane = 0;
    ASSERT_EQ(LiScreenBufferPlaneGetNextId(object_->cacheBuffer, &plane), 0u);
    const LtNat32 desc = LiScreenBufferDataDescCreateFromName(8);
    ASSERT_NE(desc, 0u);
    ASSERT_EQ(LiScreenBufferPlaneCreate(object_->cacheBuffer, 0, plane, desc), 0u);
    ASSERT_EQ(LiScreenBufferPlaneAllocateData(object_->cacheBuffer, 0, plane), 0u);
    ASSERT_EQ(LiScreenBufferGetControl(object_->cacheBuffer, LI_CONTROL_SCREEN_BUFFER_PLANE_MEMORY, &figure),
              0u);
    const LtNat32 planes = figure.value.n32;
    ASSERT_GT(planes, before);
    // Samples alone fit; with the planes they do not.
    object_->sampleMemory = 2880;
    // One byte less than samples and planes together, so the check has to add both to go over. The
    // exact sum further down asks nothing.
    Limit(2880 + planes - 1);
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    ASSERT_EQ(g_calls.size(), 1u);
    // The function is handed the bytes of the planes alone, without the 2880 of the samples.
    EXPECT_EQ(g_calls[0].figure, planes);
    g_calls.clear();
    object_->cacheState = 0;
    Limit(2880 + planes);
    EXPECT_EQ(RlIIRMemoryCheck(object_, true, nullptr), 0u);
    EXPECT_TRUE(g_calls.empty());
    // The buffer's own bytes join the object's memory count.
    LtData held{};
    ASSERT_EQ(LiScreenBufferGetControl(object_->cacheBuffer, LI_CONTROL_SCREEN_BUFFER_MEMORY, &held), 0u);
    LtData v{};
    ASSERT_EQ(LiIIRObjectQuery(object_, 0, &v), 0u);
    // The 2880 in sampleMemory does not show in this count, which is 120 plus what the buffer
    // holds.
    EXPECT_EQ(v.value.n32, 120u + held.value.n32);
}

} // namespace
