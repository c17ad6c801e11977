// Anti-aliasing contexts: the default slots (slots 2 to 4 share one context,
// destroyed once and copied apart for a render thread), the kinds that the
// shading events make active and the stack that restores them, a full kind
// stack and ends without their begins, the slot and softness checks, the
// push stack, the footprint queries and what the samplers are told.
#include "ImageShadingFixture.h"
#include "BounceLimitRenderer.h"
#include "liview.h"
#include "si_aaobj.h"
#include "si_aautl.h"
#include "ss_entry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace
{

// A recording sampler: what its update was told, and private records that
// know their number and count their copies and destroys.
struct TestPrivate
{
    int number;
};
struct SamplerRecord
{
    std::vector<std::string> updates;
    std::vector<void *> updateData;
    // The first 16 bytes of each update's data, read while it was called.
    std::vector<std::array<unsigned char, 16>> updateBytes;
    int live = 0, copies = 0, destroys = 0;
    std::vector<int> destroyedNumbers;
    // The copy target each private copy saw.
    std::vector<RlAAState *> targets;
    // Copies fail from now on.
    bool failCopies = false;
};
SamplerRecord &Sampler()
{
    static SamplerRecord record;
    return record;
}
// Render threads record too.
std::mutex &SamplerGuard()
{
    static std::mutex guard;
    return guard;
}

LtStatus RecordUpdate(RlShadingContext *, LiAAContext *, LtNat32 event, void *data, LtInt32 kind)
{
    std::lock_guard<std::mutex> lock(SamplerGuard());
    Sampler().updates.push_back(std::to_string(event) + "@" + std::to_string(kind));
    Sampler().updateData.push_back(data);
    std::array<unsigned char, 16> bytes{};
    if (data)
        std::memcpy(bytes.data(), data, bytes.size());
    Sampler().updateBytes.push_back(bytes);
    return 0;
}

TestPrivate *NewPrivate(int number)
{
    std::lock_guard<std::mutex> lock(SamplerGuard());
    ++Sampler().live;
    return new TestPrivate{number};
}

void *CopyPrivate(void *record)
{
    {
        std::lock_guard<std::mutex> lock(SamplerGuard());
        Sampler().targets.push_back(RlAAStateCopyTarget());
        if (Sampler().failCopies)
            return nullptr;
        ++Sampler().copies;
    }
    return NewPrivate(static_cast<TestPrivate *>(record)->number + 100);
}

LtStatus DestroyPrivate(LiAAContext *context)
{
    auto *p = static_cast<TestPrivate *>(context->privateData);
    std::lock_guard<std::mutex> lock(SamplerGuard());
    ++Sampler().destroys;
    --Sampler().live;
    Sampler().destroyedNumbers.push_back(p->number);
    delete p;
    context->privateData = nullptr;
    return 0;
}

void GiveSampler(LiAAContext *c, int number)
{
    c->update = RecordUpdate;
    c->privateData = NewPrivate(number);
    c->copyPrivate = CopyPrivate;
    c->destroyPrivate = DestroyPrivate;
}

std::string Updates()
{
    std::string line;
    for (const std::string &u : Sampler().updates)
        line += (line.empty() ? "" : " ") + u;
    return line;
}

class AAContextTest : public ImageShadingTest
{
protected:
    void InstallMore() override
    {
        ImageShadingTest::InstallMore();
        ASSERT_EQ(LiInstallModule(BounceLimitRendererEntry), 0u);
    }
    void SetUp() override
    {
        RendererBounceLimit() = 3;
        Sampler() = SamplerRecord{};
        ImageShadingTest::SetUp();
        state = static_cast<RlAAState *>(context->aaState);
        ASSERT_NE(state, nullptr);
        // An 800 x 400 view made current for the test; the view module's
        // own default view is made current again at the end.
        defaultView = LiViewGet();
        view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(LiViewSetResolution(view, 800, 400, 1), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
    }
    void TearDown() override
    {
        LiShadingTerminateImage(0);
        if (defaultView) {
            EXPECT_EQ(LiViewSet(defaultView), 0u);
        }
        if (view) {
            EXPECT_EQ(LiViewDestroy(view), 0u);
        }
        ImageShadingTest::TearDown();
        // Every private record went with its context.
        EXPECT_EQ(Sampler().live, 0);
    }
    // The recording sampler on every default context in place of the one
    // it carries, each context's private record numbered by its first slot.
    void Record()
    {
        for (LtInt32 slot = 1; slot < kRlAASlotCount; ++slot)
            if (LiAAContext *c = state->contexts[slot]; c && c->update != RecordUpdate) {
                if (c->destroyPrivate)
                    c->destroyPrivate(c);
                c->samplerType = kRlAANoSampler;
                GiveSampler(c, slot);
            }
    }
    // An image shaded with method 3: the handler is registered and the
    // thread has started (event 1).
    void StartImage() { ASSERT_EQ(LiShadingInitialiseImage(3), 0u); }
    void RestartImage()
    {
        ASSERT_EQ(LiShadingTerminateImage(0), 0u);
        StartImage();
    }
    // Signals the events of a line ("3 16 17") with a sample of one pixel,
    // and rays whose event data's first element is the new direction.
    static void Signal(const std::string &events)
    {
        std::istringstream in(events);
        double size[2] = {1, 1};
        for (LtNat32 e; in >> e;)
            LiEventSignal(e, RayEvent(e) ? RayData() : size);
    }
    static bool RayEvent(LtNat32 e) { return e == 14 || e == 16 || e == 18; }
    static void *RayData()
    {
        static double direction[3] = {0, 0, -1};
        static void *data[2] = {direction, nullptr};
        return data;
    }
    // The slot the active context sits in, 0 for none (the slots must hold
    // contexts of their own).
    LtInt32 ActiveSlot() const
    {
        LiAAContext *active = LiAAContextGet();
        if (!active)
            return 0;
        for (LtInt32 slot = 1; slot < kRlAASlotCount; ++slot)
            if (state->contexts[slot] == active)
                return slot;
        return -1;
    }
    RlAAState *state = nullptr;
    LtView view = nullptr, defaultView = nullptr;
};

} // namespace

TEST_F(AAContextTest, TheDefaultsFillSevenSlotsWithFiveContexts)
{
    EXPECT_EQ(state->contexts[0], nullptr);
    // The screen-sample sampler behind slots 1 to 5, softer for the
    // secondary rays; the fixed box for baking and the explicit polygon
    // for patches.
    const struct
    {
        LtInt32 samplerType;
        double softness;
    } expected[kRlAASlotCount] = {{},        {5, 1.0}, {5, 0.95}, {5, 0.95},
                                  {5, 0.95}, {5, 1.0}, {3, 1.0},  {4, 1.0}};
    for (LtInt32 slot = 1; slot < kRlAASlotCount; ++slot) {
        SCOPED_TRACE(slot);
        LiAAContext *c = state->contexts[slot];
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(LiAAContextGetShadingContext(slot), c);
        EXPECT_EQ(c->enabled, 1);
        EXPECT_EQ(c->softness, expected[slot].softness);
        EXPECT_EQ(c->samplerType, expected[slot].samplerType);
        if (c->samplerType == 5) {
            EXPECT_EQ(c->softnessEpsilon, c->softness * 0.0005);
        }
    }
    EXPECT_EQ(state->contexts[3], state->contexts[2]);
    EXPECT_EQ(state->contexts[4], state->contexts[2]);
    for (LtInt32 a : {1, 2, 5, 6, 7})
        for (LtInt32 b : {1, 2, 5, 6, 7})
            if (a != b) {
                EXPECT_NE(state->contexts[a], state->contexts[b]) << a << " " << b;
            }
    EXPECT_EQ(state->quality, 2);
    EXPECT_EQ(state->sampleCounts[0], 1);
    EXPECT_EQ(state->sampleCounts[1], 6);
    EXPECT_EQ(state->sampleCounts[2], 2);
    EXPECT_EQ(state->contextsOn, 1);
    // The mode was applied once the state was built.
    ASSERT_NE(state->eventHandler, nullptr);
    // A second initialise keeps the state and its contexts.
    LiAAContext *first = state->contexts[1];
    EXPECT_EQ(RlAAInitialise(), 0u);
    EXPECT_EQ(context->aaState, state);
    EXPECT_EQ(state->contexts[1], first);
}

TEST_F(AAContextTest, WithoutAnImageShadedByMethodThreeNoContextIsActive)
{
    EXPECT_EQ(LiAAContextGet(), nullptr);
    Signal("1 3");
    EXPECT_EQ(state->activeKind, 0);
    EXPECT_EQ(LiAAContextGet(), nullptr);
    // Method 2 registers no handler.
    ASSERT_EQ(LiShadingInitialiseImage(2), 0u);
    Signal("3");
    EXPECT_EQ(LiAAContextGet(), nullptr);
    ASSERT_EQ(LiShadingTerminateImage(0), 0u);

    StartImage();
    Signal("3");
    EXPECT_EQ(LiAAContextGet(), state->contexts[1]);
    EXPECT_EQ(RlAAContextGetActive(context), state->contexts[1]);
    // Nested shader calls hide the contexts.
    state->contextsOn = 0;
    EXPECT_EQ(LiAAContextGet(), nullptr);
    state->contextsOn = 1;
    Signal("4");
    EXPECT_EQ(LiAAContextGet(), nullptr);
    // After the image the handler hears nothing.
    ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    Signal("3");
    EXPECT_EQ(state->activeKind, 0);
    EXPECT_EQ(LiAAContextGet(), nullptr);
}

TEST_F(AAContextTest, EventsMakeTheirKindsActiveAndEndsRestoreTheKindBefore)
{
    struct Case
    {
        const char *events;
        LtInt32 kind, depth, slot;
    } const cases[] = {
        {"3", 1, 1, 1},
        {"3 4", 0, 0, 0},
        // A front sample during a reflected ray keeps the ray's kind.
        {"16 3", 2, 1, 2},
        {"16 3 4", 2, 1, 2},
        {"16 3 4 17", 0, 0, 0},
        // A transparency continuation ends only with its own end.
        {"25", 1, 1, 1},
        {"25 4", 1, 1, 1},
        {"25 4 26", 0, 0, 0},
        {"3 26", 1, 1, 1},
        {"3 26 4", 0, 0, 0},
        {"5", 1, 1, 1},
        {"5 6", 0, 0, 0},
        {"3 5", 1, 1, 1},
        {"3 16", 2, 2, 2},
        {"3 16 17", 1, 1, 1},
        {"3 14", 3, 2, 3},
        {"3 14 15", 1, 1, 1},
        {"3 18", 4, 2, 4},
        {"3 18 19", 1, 1, 1},
        {"3 7", 5, 2, 5},
        {"3 7 8", 1, 1, 1},
        {"3 16 7 14", 3, 4, 3},
        {"3 16 7 14 15 8 17 4", 0, 0, 0},
        {"3 16 16 17", 2, 2, 2},
        // Ends without their begins change nothing.
        {"17", 0, 0, 0},
        {"15", 0, 0, 0},
        {"19", 0, 0, 0},
        {"8", 0, 0, 0},
        {"4", 0, 0, 0},
        {"6", 0, 0, 0},
        {"26", 0, 0, 0},
        {"3 17", 1, 1, 1},
        {"3 16 15", 2, 2, 2},
        {"3 7 17", 5, 2, 5},
        {"3 4 4 17 8", 0, 0, 0},
        // Shadow and shader-start events keep the kind.
        {"3 9 10 20", 1, 1, 1},
    };
    // The ray kinds get contexts of their own, so the slot shows the kind.
    for (LtInt32 slot : {3, 4})
        ASSERT_EQ(LiAAContextSetShadingContext(LiAAContextCreate(), slot), 0u);
    StartImage();
    for (const Case &k : cases) {
        SCOPED_TRACE(k.events);
        Signal(k.events);
        EXPECT_EQ(state->activeKind, k.kind);
        EXPECT_EQ(state->kindDepth, k.depth);
        EXPECT_EQ(ActiveSlot(), k.slot);
        // Back to no kind for the next case.
        RestartImage();
        ASSERT_EQ(state->activeKind, 0);
        ASSERT_EQ(state->kindDepth, 0);
    }
}

TEST_F(AAContextTest, SamplesRaysAndShaderStartsClearTheAreaAndSetTheSampleExtent)
{
    StartImage();
    EXPECT_EQ(state->halfPixelX, 0.5 / 800);
    EXPECT_EQ(state->halfPixelY, 0.5 / 400);
    double size[2] = {2, 3};
    state->areaValid = 1;
    LiEventSignal(3, size);
    EXPECT_EQ(state->areaValid, 0);
    EXPECT_EQ(state->alphaSample, 0);
    EXPECT_EQ(state->sampleHalfX, 2 * 0.5 / 800);
    EXPECT_EQ(state->sampleHalfY, 3 * 0.5 / 400);
    LiEventSignal(4, nullptr);
    // A continuation keeps the extent of its sample.
    double other[2] = {7, 7};
    LiEventSignal(25, other);
    EXPECT_EQ(state->alphaSample, 1);
    EXPECT_EQ(state->sampleHalfX, 2 * 0.5 / 800);
    for (LtNat32 event : {16u, 14u, 18u, 20u}) {
        SCOPED_TRACE(event);
        state->areaValid = 1;
        LiEventSignal(event, RayEvent(event) ? RayData() : other);
        EXPECT_EQ(state->areaValid, 0);
    }
}

TEST_F(AAContextTest, AFullKindStackIgnoresAPushAndItsEnd)
{
    Record();
    struct Case
    {
        LtInt32 bounceLimit, room;
    } const cases[] = {{3, 13}, {0, 10}, {-5, 10}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.bounceLimit);
        RendererBounceLimit() = k.bounceLimit;
        RestartImage();
        ASSERT_EQ(state->kindCapacity, k.room);
        Signal("3");
        for (LtInt32 i = 1; i < k.room; ++i)
            Signal("16");
        ASSERT_EQ(state->kindDepth, k.room);
        Sampler().updates.clear();
        // No room: the refracted ray changes nothing, and neither does its
        // end, so the reflected rays below keep their pairs.
        Signal("14");
        EXPECT_EQ(state->activeKind, 2);
        Signal("16");
        EXPECT_EQ(state->kindDepth, k.room);
        Signal("17 15");
        EXPECT_EQ(state->activeKind, 2);
        EXPECT_EQ(state->kindDepth, k.room);
        EXPECT_EQ(Updates(), "");
        for (LtInt32 i = 1; i < k.room; ++i)
            Signal("17");
        EXPECT_EQ(state->activeKind, 1);
        EXPECT_EQ(state->kindDepth, 1);
        Signal("4");
        EXPECT_EQ(state->activeKind, 0);
        EXPECT_EQ(state->kindDepth, 0);
    }
}

TEST_F(AAContextTest, ThreadStartSetsTheCountsOfTheQualityAndTellsEverySlot)
{
    Record();
    double corner[3] = {1, 2, 3}, eye[3] = {0.5, -1, 10};
    context->imageCorner = corner;
    context->viewEyePoint = eye;
    state->shadowLight = &eye;
    StartImage();
    EXPECT_EQ(Updates(), "1@1 1@2 1@3 1@4 1@5 1@6 1@7");
    EXPECT_EQ(state->eyeToImage[0], 0.5);
    EXPECT_EQ(state->eyeToImage[1], 3.0);
    EXPECT_EQ(state->eyeToImage[2], -7.0);
    EXPECT_EQ(state->shadowLight, nullptr);
    Sampler().updates.clear();
    ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    EXPECT_EQ(Updates(), "2@1 2@2 2@3 2@4 2@5 2@6 2@7");
    EXPECT_EQ(state->kindStack, nullptr);
    context->imageCorner = context->viewEyePoint = nullptr;

    struct Case
    {
        LtInt32 quality, counts[3];
    } const cases[] = {{1, {1, 3, 1}},  {4, {3, 9, 5}}, {3, {3, 9, 5}}, {5, {8, 18, 9}},
                       {0, {8, 18, 9}}, {2, {1, 6, 2}}, {-1, {1, 6, 2}}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.quality);
        state->quality = k.quality;
        StartImage();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(state->sampleCounts[i], k.counts[i]) << i;
        ASSERT_EQ(LiShadingTerminateImage(0), 0u);
    }
    // The pixel extent is the current view's: another view of another
    // resolution made current gives its own.
    ASSERT_EQ(LiViewSetResolution(defaultView, 64, 25, 1), 0u);
    ASSERT_EQ(LiViewSet(defaultView), 0u);
    StartImage();
    EXPECT_EQ(state->halfPixelX, 0.5 / 64);
    EXPECT_EQ(state->halfPixelY, 0.5 / 25);
}

TEST_F(AAContextTest, RaysAndLightLoopsTellTheSamplerOfTheirSlot)
{
    Record();
    StartImage();
    struct Case
    {
        const char *events, *updates;
    } const cases[] = {
        {"3 4 5 6", ""},
        {"16 17", "16@2 17@2"},
        {"14 15", "14@3 15@3"},
        {"18 19", "18@4 19@4"},
        {"7 8", "7@5"},
        {"3 16 7 14 15 8 17 4", "16@2 7@5 14@3 15@3 17@2"},
        // An end without its begin tells nothing.
        {"17 15 19", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.events);
        Sampler().updates.clear();
        Signal(k.events);
        EXPECT_EQ(Updates(), k.updates);
    }
    // The event data reaches the sampler as it came.
    double direction[3] = {0, 0, 1};
    Sampler().updateData.clear();
    LiEventSignal(16, direction);
    LiEventSignal(17, direction);
    ASSERT_EQ(Sampler().updateData.size(), 2u);
    EXPECT_EQ(Sampler().updateData[0], direction);
    EXPECT_EQ(Sampler().updateData[1], direction);
}

TEST_F(AAContextTest, TheUpdateCallsPassTheirEventAndData)
{
    LiAAContext *c = LiAAContextCreate();
    ASSERT_NE(c, nullptr);
    c->update = RecordUpdate;
    double box[4] = {1, 4, 2, 7}, direction[3] = {0, 1, 0};
    int ray = 0;
    EXPECT_EQ(LiAAContextSetForScreenSample(c, &ray, box), 0u);
    EXPECT_EQ(LiAAContextUpdateForReflectedRay(c, &ray, direction), 0u);
    EXPECT_EQ(LiAAContextUpdateForRefractedRay(c, &ray, direction), 0u);
    EXPECT_EQ(LiAAContextUpdateForUndefSecondaryRay(c, &ray, direction), 0u);
    EXPECT_EQ(LiAAContextPReset(c), 0u);
    EXPECT_EQ(LiAAContextSTReset(c), 0u);
    EXPECT_EQ(Updates(), "3@2 16@2 14@3 18@4 21@4 20@4");
    ASSERT_EQ(Sampler().updateBytes.size(), 6u);
    // The screen sample's width and height; the rays' direction first.
    double size[2];
    std::memcpy(size, Sampler().updateBytes[0].data(), sizeof size);
    EXPECT_EQ(size[0], 3.0);
    EXPECT_EQ(size[1], 5.0);
    for (int i = 1; i <= 3; ++i) {
        void *pair[2];
        std::memcpy(pair, Sampler().updateBytes[i].data(), sizeof pair);
        EXPECT_EQ(pair[0], direction) << i;
        EXPECT_EQ(pair[1], &ray) << i;
    }
    // Nothing to tell, or nothing to tell it to.
    Sampler().updates.clear();
    EXPECT_EQ(LiAAContextSetForScreenSample(c, nullptr, nullptr), 0x20000012u);
    EXPECT_EQ(LiAAContextUpdateForReflectedRay(nullptr, &ray, direction), 0u);
    EXPECT_EQ(LiAAContextSetForScreenSample(nullptr, nullptr, box), 0u);
    EXPECT_EQ(Updates(), "");
    EXPECT_EQ(LiAAContextViewReset(c), nullptr);
    EXPECT_EQ(LiAAContextDestroy(c), 0u);
}

TEST_F(AAContextTest, SharedSlotsAreDestroyedOnceAndCopiedApartForAThread)
{
    Record();
    ASSERT_EQ(Sampler().live, 5);
    RlAAState *copy = nullptr;
    ASSERT_EQ(RlAAStateCopy(state, &copy), 0u);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Sampler().copies, 7);
    for (RlAAState *target : Sampler().targets)
        EXPECT_EQ(target, copy);
    EXPECT_EQ(RlAAStateCopyTarget(), nullptr);
    EXPECT_EQ(copy->eventHandler, nullptr);
    EXPECT_EQ(copy->kindStack, nullptr);
    EXPECT_EQ(copy->contexts[0], nullptr);
    for (LtInt32 slot = 1; slot < kRlAASlotCount; ++slot) {
        SCOPED_TRACE(slot);
        ASSERT_NE(copy->contexts[slot], nullptr);
        EXPECT_NE(copy->contexts[slot], state->contexts[slot]);
        EXPECT_NE(copy->contexts[slot]->privateData, state->contexts[slot]->privateData);
        for (LtInt32 other = 1; other < slot; ++other)
            EXPECT_NE(copy->contexts[slot], copy->contexts[other]) << other;
    }
    EXPECT_EQ(RlAAStateFree(copy), 0u);
    EXPECT_EQ(Sampler().destroys, 7);
    EXPECT_EQ(Sampler().live, 5);

    // A render thread's copy of the shading context holds its own state.
    ASSERT_EQ(LiThreadBegin(), 0u);
    RlAAState *seen = nullptr;
    LiAAContext *slots[kRlAASlotCount] = {};
    std::thread worker([&] {
        if (LiContextCopy() != 0)
            return;
        if (RlShadingContext *mine = RlShadingContextGet(); mine && mine != context) {
            seen = static_cast<RlAAState *>(mine->aaState);
            for (LtInt32 slot = 0; slot < kRlAASlotCount; ++slot)
                slots[slot] = LiAAContextGetShadingContext(slot);
        }
        LiContextDestroy();
    });
    worker.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(seen, state);
    EXPECT_NE(slots[2], slots[3]);
    EXPECT_NE(slots[3], slots[4]);
    EXPECT_NE(slots[2], slots[4]);
    EXPECT_NE(slots[2], state->contexts[2]);
    EXPECT_EQ(Sampler().live, 5);

    // Terminate destroys the shared context once.
    Sampler().destroyedNumbers.clear();
    EXPECT_EQ(RlAATerminate(), 0u);
    EXPECT_EQ(context->aaState, nullptr);
    std::sort(Sampler().destroyedNumbers.begin(), Sampler().destroyedNumbers.end());
    EXPECT_EQ(Sampler().destroyedNumbers, (std::vector<int>{1, 2, 5, 6, 7}));
    EXPECT_EQ(RlAATerminate(), 0u);
    EXPECT_EQ(LiAAContextGet(), nullptr);
    EXPECT_EQ(LiAAContextGetShadingContext(1), nullptr);
    EXPECT_EQ(LiAAContextPop(), nullptr);
}

TEST_F(AAContextTest, OnlySlotsOneToSevenTakeAContext)
{
    LiAAContext *c = LiAAContextCreate();
    ASSERT_NE(c, nullptr);
    GiveSampler(c, 50);
    for (LtInt32 slot : {0, 8, -1, 100}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(LiAAContextSetShadingContext(c, slot), 0x20000012u);
        EXPECT_EQ(LiAAContextGetShadingContext(slot), nullptr);
    }
    EXPECT_EQ(state->contexts[0], nullptr);
    // The context that leaves a slot is destroyed once no slot holds it.
    Record();
    LiAAContext *shared = state->contexts[2];
    ASSERT_EQ(LiAAContextSetShadingContext(c, 2), 0u);
    ASSERT_EQ(LiAAContextSetShadingContext(c, 3), 0u);
    EXPECT_EQ(Sampler().destroys, 0);
    EXPECT_EQ(state->contexts[4], shared);
    ASSERT_EQ(LiAAContextSetShadingContext(c, 4), 0u);
    EXPECT_EQ(Sampler().destroyedNumbers, std::vector<int>{2});
    for (LtInt32 slot : {2, 3, 4})
        EXPECT_EQ(LiAAContextGetShadingContext(slot), c) << slot;
    // Putting a context back into its own slot keeps it.
    ASSERT_EQ(LiAAContextSetShadingContext(c, 4), 0u);
    EXPECT_EQ(Sampler().destroys, 1);
    // A thread copy of such a state gives each slot its own context; a
    // thread that then puts one context into two slots of its copy has it
    // freed once all the same.
    RlAAState *copy = nullptr;
    ASSERT_EQ(RlAAStateCopy(state, &copy), 0u);
    ASSERT_EQ(LiAAContextDestroy(copy->contexts[6]), 0u);
    copy->contexts[6] = copy->contexts[5];
    const int before = Sampler().destroys;
    EXPECT_EQ(RlAAStateFree(copy), 0u);
    EXPECT_EQ(Sampler().destroys - before, 6);
}

TEST_F(AAContextTest, TheActiveSlotTakesAContextOnlyWhileAKindIsActive)
{
    LiAAContext *c = LiAAContextCreate();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LiAAContextSet(c), 0x20000012u);
    StartImage();
    Signal("3 7");
    ASSERT_EQ(LiAAContextSet(c), 0u);
    EXPECT_EQ(state->contexts[5], c);
    EXPECT_EQ(LiAAContextGet(), c);
    // Kinds 6 and 7 are set by their callers directly.
    state->activeKind = kRlAAKindBaking;
    EXPECT_EQ(LiAAContextGet(), state->contexts[6]);
    state->activeKind = kRlAAKindLightLoop;
}

TEST_F(AAContextTest, SoftnessMustBeANumberOfZeroOrMore)
{
    LiAAContext *c = state->contexts[1];
    struct Case
    {
        double softness;
        LtStatus answer;
        double kept;
    } const cases[] = {
        {0.0, 0, 0.0},
        {-0.5, 0x20000012, 0.0},
        {2.5, 0, 2.5},
        {std::numeric_limits<double>::quiet_NaN(), 0x20000012, 2.5},
        {-std::numeric_limits<double>::infinity(), 0x20000012, 2.5},
        {-0.0, 0, 0.0},
        {1e-300, 0, 1e-300},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.softness);
        EXPECT_EQ(LiAAContextSetSoftness(c, k.softness), k.answer);
        EXPECT_EQ(c->softness, k.kept);
    }
    EXPECT_EQ(LiAAContextSetSoftness(nullptr, 1.0), 0x20000012u);
}

TEST_F(AAContextTest, PushCopiesAndPopAnswersTheCopiesInReverse)
{
    EXPECT_EQ(LiAAContextPop(), nullptr);
    Record();
    LiAAContext *a = state->contexts[1], *b = state->contexts[5];
    LiAAContextSetSoftness(b, 0.25);
    ASSERT_EQ(LiAAContextPush(a), 0u);
    ASSERT_EQ(LiAAContextPush(b), 0u);
    EXPECT_EQ(LiAAContextPush(nullptr), 0x20000012u);
    LiAAContext *top = LiAAContextPop();
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top, b);
    EXPECT_EQ(top->softness, 0.25);
    EXPECT_EQ(top->update, b->update);
    EXPECT_EQ(top->next, nullptr);
    EXPECT_EQ(static_cast<TestPrivate *>(top->privateData)->number, 105);
    LiAAContext *second = LiAAContextPop();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<TestPrivate *>(second->privateData)->number, 101);
    EXPECT_EQ(LiAAContextPop(), nullptr);
    EXPECT_EQ(LiAAContextDestroy(top), 0u);
    EXPECT_EQ(LiAAContextDestroy(second), 0u);
    // A copy left on the stack goes with the state.
    ASSERT_EQ(LiAAContextPush(a), 0u);
}

TEST_F(AAContextTest, ACopyOwnsOnlyAPrivateRecordItCouldCopy)
{
    LiAAContext *c = LiAAContextCreate();
    ASSERT_NE(c, nullptr);
    GiveSampler(c, 9);
    // Without a copy callback the copy uses the record without owning it.
    c->copyPrivate = nullptr;
    LiAAContext *copy = LiAAContextCopy(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->privateData, c->privateData);
    EXPECT_EQ(LiAAContextDestroy(copy), 0u);
    EXPECT_EQ(Sampler().destroys, 0);
    // A copy callback that fails gives no copy.
    c->copyPrivate = CopyPrivate;
    Sampler().failCopies = true;
    EXPECT_EQ(LiAAContextCopy(c), nullptr);
    ASSERT_EQ(LiAAContextSetShadingContext(c, 6), 0u);
    EXPECT_EQ(LiAAContextPush(c), 0x20000006u);
    RlAAState *stateCopy = nullptr;
    ASSERT_EQ(RlAAStateCopy(state, &stateCopy), 0u);
    EXPECT_EQ(stateCopy->contexts[6], nullptr);
    EXPECT_NE(stateCopy->contexts[1], nullptr);
    EXPECT_EQ(RlAAStateFree(stateCopy), 0u);
    EXPECT_EQ(Sampler().destroys, 0);
    EXPECT_EQ(LiAAContextCopy(nullptr), nullptr);
}

TEST_F(AAContextTest, QueriesAskTheSamplerOnlyWhenEnabledAndPresent)
{
    LiAAContext *c = LiAAContextCreate();
    ASSERT_NE(c, nullptr);
    static int asked;
    asked = 0;
    c->stAreaPoly = [](LiAAContext *, LtInt32, LtInt32 *, double **) -> LtStatus {
        ++asked;
        return 0x71;
    };
    c->decomposedSTArea = [](LiAAContext *, LtInt32, double, LtInt32, LtInt32 *, double **) -> LtStatus {
        ++asked;
        return 0x72;
    };
    static LtShadeContextReference ring{};
    c->ppAreaPoly = [](LiAAContext *, LtInt32) {
        ++asked;
        return &ring;
    };
    c->sppCoordsP = [](LiAAContext *, LtInt32 *, double **) -> LtStatus {
        ++asked;
        return 0x74;
    };
    c->sppCoordsPw = [](LiAAContext *, LtInt32 *, double **) -> LtStatus {
        ++asked;
        return 0x75;
    };
    c->sppCoordsPwN = [](LiAAContext *, LtInt32 *, double **, double **) -> LtStatus {
        ++asked;
        return 0x76;
    };
    LtInt32 count = 0;
    double *points = nullptr, *normals = nullptr;
    auto ask = [&](LiAAContext *on) {
        return std::vector<LtStatus>{
            LiAAContextGetSTAreaPoly(on, 3, &count, &points),
            LiAAContextGetDecomposedSTArea(on, 1, 0.45, 0, &count, &points),
            LiAAContextGetPPAreaPoly(on, 3) == &ring ? 0x73u : 0u,
            LiAAContextGetSPPCoordsP(on, &count, &points),
            LiAAContextGetSPPCoordsPw(on, &count, &points),
            LiAAContextGetSPPCoordsPwN(on, &count, &points, &normals),
        };
    };
    EXPECT_EQ(ask(c), (std::vector<LtStatus>{0x71, 0x72, 0x73, 0x74, 0x75, 0x76}));
    EXPECT_EQ(asked, 6);
    const std::vector<LtStatus> none{0x20000102, 0x20000102, 0, 0x20000102, 0x20000102, 0x20000102};
    EXPECT_EQ(LiAAContextSetEnabled(c, 0), 1);
    EXPECT_EQ(LiAAContextGetEnabled(c), 0);
    EXPECT_EQ(ask(c), none);
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(LiAAContextSetEnabled(c, 1), 0);
    LiAAContext *bare = LiAAContextCreate();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(ask(bare), none);
    EXPECT_EQ(ask(nullptr), none);

    // The argument calls: each answers its own status without a callback.
    LtData value = RlDataReal(0.5, LtTypeFloat);
    EXPECT_EQ(LiAAContextPPSetArg(bare, 1, &value), 0x20000102u);
    EXPECT_EQ(LiAAContextSTSetArg(bare, 1, &value), 0x20000102u);
    EXPECT_EQ(LiAAContextPPGetArg(bare, 1, &value), 0x20000012u);
    EXPECT_EQ(LiAAContextSTGetArg(bare, 1, &value), 0x20000102u);
    bare->stSetArg = [](LiAAContext *, LtNat32 n, const LtData *v) -> LtStatus {
        return n == 3 && v->type == LtTypeFloat ? 0 : 0x2000000A;
    };
    bare->ppGetArg = [](LiAAContext *, LtNat32 n, LtData *v) -> LtStatus {
        *v = RlDataNat32(n);
        return 0;
    };
    EXPECT_EQ(LiAAContextSTSetArg(bare, 3, &value), 0u);
    EXPECT_EQ(LiAAContextSTSetArg(bare, 4, &value), 0x2000000Au);
    ASSERT_EQ(LiAAContextPPGetArg(bare, 12, &value), 0u);
    EXPECT_EQ(value.value.n32, 12u);
    EXPECT_EQ(LiAAContextPPSetArg(nullptr, 1, &value), 0x20000012u);
    EXPECT_EQ(LiAAContextSetEnabled(nullptr, 1), 0);
    // Numbers that name no sampler, and s-t type 2, install nothing.
    for (LtInt32 type : {0, 2, 6, -1}) {
        EXPECT_EQ(LiAAContextSTConfigure(bare, type, 1), 0u) << type;
        EXPECT_EQ(LiAAContextPPConfigure(bare, type == 2 ? 5 : type, 1), 0u) << type;
    }
    EXPECT_EQ(bare->samplerType, kRlAANoSampler);
    // S-t type 5 is the screen-sample sampler.
    EXPECT_EQ(LiAAContextSTConfigure(bare, 5, 1), 0u);
    EXPECT_EQ(bare->samplerType, 5);
    EXPECT_EQ(bare->decomposedSTArea, RlAADecomposedAreaScreen);
    EXPECT_EQ(bare->stAreaPoly, RlAAScreenSTAreaPoly);
    EXPECT_EQ(LiAAContextSTConfigure(nullptr, 5, 1), 0x20000012u);
    LiAAContextDestroy(bare);
    LiAAContextDestroy(c);
}

TEST_F(AAContextTest, TheHandlerIsRegisteredOnceAndSurvivesTheEventTableGoingFirst)
{
    EXPECT_EQ(RlAAEventHandlerRegister(), 0u);
    EXPECT_EQ(RlAAEventHandlerRegister(), 0u);
    EXPECT_EQ(RlEventFirstHandler(), state->eventHandler);
    EXPECT_EQ(RlAAEventHandlerUnregister(), 0u);
    EXPECT_EQ(RlEventFirstHandler(), nullptr);
    EXPECT_EQ(RlAAEventHandlerUnregister(), 0u);
    // The event table destroys the registered handler: the state lets go of
    // it, and terminate frees the rest once.
    StartImage();
    ASSERT_EQ(RlEventTerminate(), 0u);
    EXPECT_EQ(state->eventHandler, nullptr);
    EXPECT_EQ(RlAAEventHandlerRegister(), 0u);
    EXPECT_EQ(RlAATerminate(), 0u);
}

TEST_F(AAContextTest, RenderThreadsKeepTheirKindsApart)
{
    Record();
    StartImage();
    Signal("3 7");
    constexpr int kThreads = 8;
    // Each thread nests its own rays and checks its own kinds on the way.
    struct Seen
    {
        LtStatus copied = 1;
        bool separate = false;
        std::vector<LtInt32> kinds;
    } seen[kThreads];
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Seen &mine = seen[t];
            mine.copied = LiContextCopy();
            if (mine.copied != 0)
                return;
            RlShadingContext *copy = RlShadingContextGet();
            auto *s = static_cast<RlAAState *>(copy->aaState);
            mine.separate = copy != context && s && s != state && s->kindDepth == 0;
            if (mine.separate) {
                const LtNat32 rays[] = {16, 14, 18};
                double size[2] = {1, 1};
                LiEventSignal(1, nullptr);
                LiEventSignal(3, size);
                for (int i = 0; i <= t; ++i) {
                    LiEventSignal(rays[i % 3], RayData());
                    mine.kinds.push_back(s->activeKind);
                }
                for (int i = t; i >= 0; --i) {
                    LiEventSignal(rays[i % 3] + 1, size);
                    mine.kinds.push_back(s->activeKind);
                }
                LiEventSignal(4, size);
                mine.kinds.push_back(s->activeKind);
                LiEventSignal(2, nullptr);
            }
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        ASSERT_EQ(seen[t].copied, 0u);
        ASSERT_TRUE(seen[t].separate);
        std::vector<LtInt32> expected;
        const LtInt32 kindOf[] = {2, 3, 4};
        for (int i = 0; i <= t; ++i)
            expected.push_back(kindOf[i % 3]);
        for (int i = t; i >= 0; --i)
            expected.push_back(i ? kindOf[(i - 1) % 3] : 1);
        expected.push_back(0);
        EXPECT_EQ(seen[t].kinds, expected);
    }
    // The main thread's kinds are its own.
    EXPECT_EQ(state->activeKind, 5);
    EXPECT_EQ(state->kindDepth, 2);
}
