// Light groups and generic lights: the binding of the light list's lights
// to groups, the active list, group arguments and their refusals, copies
// on render threads, the method table and the preparation for an image,
// sampling and visible rings, emitted power and the photon emitters
// without the photon module.
#include "LightFixture.h"
#include "si_shadw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{

class LightGroupTest : public LightShadingTest
{
protected:
    void SetUp() override
    {
        ShadingTest::SetUp();
        // A failed ASSERT inside ConstructLights returns only from that function. The wrapper
        // passes the failure on, so that no test runs without its light constructors.
        ASSERT_NO_FATAL_FAILURE(ConstructLights());
    }
    void TearDown() override
    {
        // The lights, groups and records are given back while the kit is still running, so this
        // has to come before the base teardown.
        ReleaseLights();
        ShadingTest::TearDown();
    }
    static LtData Colour(double r, double g, double b)
    {
        LtData d{};
        d.type = LtTypeColour;
        d.value.v[0] = r;
        d.value.v[1] = g;
        d.value.v[2] = b;
        return d;
    }
};

TEST_F(LightGroupTest, IntensityDecidesWhetherAGroupIsActiveAndTheDefaultGroupComesFirst)
{
    LtShader a = Light("spot", 2);
    LtLightGroup g = Group({a});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    // The group's only light is claimed, which leaves the default group with nothing, so it is
    // missing from the active list.
    EXPECT_EQ(RingMembers(RlLightGroupActiveListGet()), std::vector<void *>{g});

    LtData zero = RlDataReal(0, LtTypeFloat), half = RlDataReal(0.5, LtTypeFloat);
    // Index 0 is the intensity and index 1 the colour. The change reaches the active list at once,
    // without setting the group list again.
    ASSERT_EQ(LiLightGroupSetArg(g, 0, &zero), 0u);
    EXPECT_EQ(g->active, 0u);
    EXPECT_TRUE(RingMembers(RlLightGroupActiveListGet()).empty());
    // The bit records only that the intensity differs from one; it is set for an inactive group
    // just the same.
    EXPECT_EQ(g->nonDefault, kRlGroupIntensityNotOne);

    // An unclaimed light makes the default group active.
    Light("sun", 1, 8);
    // Setting the list again sorts the new light, and as no group holds it, it goes to the default
    // group. The group g still has intensity zero, so the default group is alone on the active
    // list.
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    LtLightGroup d = RlLightGroupDefaultGet();
    EXPECT_EQ(RingMembers(RlLightGroupActiveListGet()), std::vector<void *>{d});
    ASSERT_EQ(LiLightGroupSetArg(g, 0, &half), 0u);
    EXPECT_EQ(RingMembers(RlLightGroupActiveListGet()), (std::vector<void *>{d, g}));
    // The scaled colour is the colour times the intensity: white at 0.5 gives 0.5 in each channel.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g->scaledColour[i], 0.5);
    // A black colour makes it inactive again.
    LtData black = Colour(0, 0, 0);
    // The intensity is still 0.5, so either factor being zero is enough to take a group off the
    // active list.
    ASSERT_EQ(LiLightGroupSetArg(g, 1, &black), 0u);
    EXPECT_EQ(RingMembers(RlLightGroupActiveListGet()), std::vector<void *>{d});
}

TEST_F(LightGroupTest, EachLightIsBoundToOneGroupAndFiledInTheChainOfItsKind)
{
    LtShader shared = Light("spot", 2);
    LtShader alone = Light("point", 1, 16);
    LtShader many = Light("point", 4);
    LtLightGroup older = Group({shared, many});
    LtLightGroup newer = Group({shared});
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    EXPECT_EQ(LiLightGroupListGet(), groupList);

    // The list is walked from its handle, the group appended last.
    LtGenericLight sharedRecord = LiLightAliasGetLight(shared);
    // A light goes to the first group that reaches it. The newer group is walked first and keeps
    // the light, so the older one files nothing under type 2 although it holds the same light.
    EXPECT_EQ(sharedRecord->group, newer);
    EXPECT_EQ(newer->chains[kRlChainType2], sharedRecord);
    EXPECT_EQ(older->chains[kRlChainType2], nullptr);
    EXPECT_EQ(older->chains[kRlChainType4], LiLightAliasGetLight(many));

    // The light no group holds joins the default group's lights.
    LtLightGroup d = RlLightGroupDefaultGet();
    EXPECT_EQ(LiLightAliasGetLight(alone)->group, d);
    EXPECT_EQ(RingMembers(d->lights), std::vector<void *>{alone});
    // For type 1 the second type picks the chain as well: this light was created with 1 and 16.
    EXPECT_EQ(d->chains[kRlChainType1Word16], LiLightAliasGetLight(alone));
    EXPECT_EQ(d->active, 1u);

    // Setting the list again binds afresh: nothing is filed twice.
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    EXPECT_EQ(RingMembers(d->lights), std::vector<void *>{alone});
    // Records are linked to each other through their own field, so a chain left over from the
    // first binding would show up here as a second link.
    EXPECT_EQ(newer->chains[kRlChainType2]->chainLink, nullptr);
}

TEST_F(LightGroupTest, ALightOfAnotherKindIsLeftOutOfTheChains)
{
    LtShader odd = Light("spot", 3);
    Group({odd});
    // Recording starts after Light has set the light list, which sorts the lights too, so only
    // what setting the group list posts is counted.
    RecordDiagnostics();
    EXPECT_EQ(LiLightGroupListSet(groupList), 0x20000012u);
    auto posted = RecordedWith(990);
    ASSERT_EQ(posted.size(), 1u);
    // The diagnostic names the light's shader, not its record, so the handle the caller knows is
    // what gets reported.
    EXPECT_EQ(posted[0].arguments.at(0).value.ptr, static_cast<void *>(odd));
}

TEST_F(LightGroupTest, BadArgumentsArePostedWithTheirPosition)
{
    LtLightGroup g = Group({});
    LtData colour = Colour(1, 0.5, 1), intensity = RlDataReal(0.5, LtTypeFloat);
    LtData nan = RlDataReal(std::numeric_limits<double>::quiet_NaN(), LtTypeFloat);
    LtData infinite = Colour(1, std::numeric_limits<double>::infinity(), 1);
    LtData out{};
    RecordDiagnostics();
    // The calls run while this table is being initialised, from the first row to the last.
    // Recording must therefore already be on, and the diagnostic numbered i belongs to row i.
    struct
    {
        const char *what;
        LtStatus status;
        const char *operation;
        LtNat32 position;
    } const cases[] = {
        {"index 2", LiLightGroupSetArg(g, 2, &intensity), "LiLightGroupSetArg", 2},
        {"colour for intensity", LiLightGroupSetArg(g, 0, &colour), "LiLightGroupSetArg", 3},
        {"intensity for colour", LiLightGroupSetArg(g, 1, &intensity), "LiLightGroupSetArg", 3},
        {"no value", LiLightGroupSetArg(g, 0, nullptr), "LiLightGroupSetArg", 3},
        {"NaN intensity", LiLightGroupSetArg(g, 0, &nan), "LiLightGroupSetArg", 3},
        {"infinite colour", LiLightGroupSetArg(g, 1, &infinite), "LiLightGroupSetArg", 3},
        {"no group", LiLightGroupSetArg(nullptr, 0, &intensity), "LiLightGroupSetArg", 1},
        {"get index 7", LiLightGroupGetArg(g, 7, &out), "LiLightGroupGetArg", 2},
        {"get without out", LiLightGroupGetArg(g, 0, nullptr), "LiLightGroupGetArg", 3},
        {"copy no group", LiLightGroupCopy(nullptr) ? 0u : 0x20000012u, "LiLightGroupCopy", 1},
        {"destroy no group", LiLightGroupDestroy(nullptr), "LiLightGroupDestroy", 1},
        {"add to no group", LiLightGroupAddLights(nullptr, nullptr), "LiLightGroupAddLights", 1},
        {"id of no group", LiLightGroupSetId(nullptr, 4), "LiLightGroupSetId", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.status, 0x20000012u) << c.what;
    auto posted = RecordedWith(1159);
    // Exactly one diagnostic per row is required, since the loop below pairs them by index.
    ASSERT_EQ(posted.size(), std::size(cases));
    for (size_t i = 0; i < posted.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(posted[i].status, 0x20000012u);
        EXPECT_EQ(posted[i].module, 5u);
        ASSERT_EQ(posted[i].arguments.size(), 2u);
        EXPECT_STREQ(posted[i].arguments[0].value.str, cases[i].operation);
        // The position counts the parameters of the call from 1: a missing group is 1, a bad index
        // 2 and a bad value 3.
        EXPECT_EQ(posted[i].arguments[1].value.n32, cases[i].position);
    }
    // Nothing refused changed the group.
    EXPECT_EQ(g->intensity, 1.0);
    EXPECT_EQ(g->nonDefault, 0u);
    // Asking a null group for its id is no error; the answer is 0.
    EXPECT_EQ(LiLightGroupGetId(nullptr), 0u);
}

TEST_F(LightGroupTest, ColourAndIntensityArgumentsSetTheNonDefaultBits)
{
    LtLightGroup g = Group({});
    // The steps build on each other on the same group. Making the colour white again clears only
    // the colour bit and leaves the one for the intensity, and the last step clears that too.
    struct
    {
        LtNat32 index;
        LtData value;
        LtNat32 bits;
    } const steps[] = {
        {1, Colour(1, 0.5, 1), kRlGroupColourNotWhite},
        {0, RlDataReal(2, LtTypeFloat), kRlGroupColourNotWhite | kRlGroupIntensityNotOne},
        {1, Colour(1, 1, 1), kRlGroupIntensityNotOne},
        {0, RlDataReal(1, LtTypeFloat), 0},
    };
    for (const auto &s : steps) {
        ASSERT_EQ(LiLightGroupSetArg(g, s.index, &s.value), 0u);
        EXPECT_EQ(g->nonDefault, s.bits);
        LtData back{};
        ASSERT_EQ(LiLightGroupGetArg(g, s.index, &back), 0u);
        EXPECT_EQ(back.type, s.value.type);
        // Index 1 is a colour with three components to compare; for the intensity only the first
        // one counts.
        for (int i = 0; i < (s.index ? 3 : 1); ++i)
            EXPECT_EQ(back.value.v[i], s.value.value.v[i]);
    }
}

TEST_F(LightGroupTest, ACopyHasANewIdAndAThreadCopyKeepsItsGroupsIds)
{
    LtShader a = Light("spot", 2);
    LtLightGroup g = Group({a});
    LtData tint = Colour(1, 0.5, 1);
    ASSERT_EQ(LiLightGroupSetArg(g, 1, &tint), 0u);
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    LtLightGroup copy = LiLightGroupCopy(g);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(LiLightGroupGetId(copy), LiLightGroupGetId(g));
    // The copy holds the same light shader as the original, not a duplicate of it.
    EXPECT_EQ(RingMembers(copy->lights), std::vector<void *>{a});
    EXPECT_EQ(copy->nonDefault, g->nonDefault);
    // The copy was never put on the group list, so ReleaseLights would not find it and it is
    // destroyed here.
    EXPECT_EQ(LiLightGroupDestroy(copy), 0u);

    // Emitted power is scaled by the group's colour.
    LtGenericLight record = LiLightAliasGetLight(a);
    // The lambda captures nothing, so the unary plus below can turn it into a plain function
    // pointer, as the method table needs.
    auto power = [](LtGenericLight, double *colour, LtNat32 *) -> LtStatus {
        colour[0] = colour[1] = colour[2] = 2;
        return 0;
    };
    ASSERT_EQ(LiLightSetMethod(record, 3, reinterpret_cast<LtFunc>(+power)), 0u);
    double main[3] = {};
    ASSERT_EQ(LiLightEvaluatePower(a, main, nullptr), 0u);
    // The method answers 2 in each channel and the group's colour is 1, 0.5, 1, which gives 2 and
    // then 1.
    EXPECT_EQ(main[0], 2.0);
    EXPECT_EQ(main[1], 1.0);

    // Four render threads, each on its own copy.
    constexpr int kThreads = 4;
    // The defaults are chosen to fail the checks, so a thread that did not fill in its record is
    // noticed.
    struct Seen
    {
        LtStatus copied = 1;
        LtNat32 id = 0;
        LtGenericLight alias = nullptr;
        LtLightGroup aliasGroup = nullptr, group = nullptr;
        double power[3] = {};
    } seen[kThreads];
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::thread> threads;
    // Each thread gets its number by value and writes only its own record, so the records need no
    // lock. They are read after the joins.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Seen &s = seen[t];
            s.copied = LiContextCopy();
            auto *list = reinterpret_cast<RlGenericReference *>(LiLightGroupListGet());
            // The list holds a single group, so the handle's data is this thread's counterpart of
            // g.
            s.group = list ? static_cast<LtLightGroup>(list->data) : nullptr;
            s.id = LiLightGroupGetId(s.group);
            // The shader handle is the one from the main thread, yet the record it leads to here
            // belongs to the calling thread's copy.
            s.alias = LiLightAliasGetLight(a);
            s.aliasGroup = s.alias ? s.alias->group : nullptr;
            LiLightEvaluatePower(a, s.power, nullptr);
            // From here on the thread's group and record are gone. The pointers saved in the
            // record serve only for comparing addresses.
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        const Seen &s = seen[t];
        EXPECT_EQ(s.copied, 0u);
        EXPECT_EQ(s.id, LiLightGroupGetId(g));
        EXPECT_NE(s.group, g);
        EXPECT_NE(s.alias, nullptr);
        EXPECT_NE(s.alias, record);
        // The copied record must point at the copied group. If it kept pointing at the main one,
        // the thread would reach into the main thread's data.
        EXPECT_EQ(s.aliasGroup, s.group);
        EXPECT_EQ(s.power[0], 2.0);
        EXPECT_EQ(s.power[1], 1.0);
    }
    // The main records are untouched by the thread's release.
    EXPECT_EQ(record->group, g);
    EXPECT_EQ(record->type, 2u);
}

TEST_F(LightGroupTest, TheMethodTableHas29Slots)
{
    LtGenericLight l = LiLightGenericLightCreate(2, 0);
    // The record is bound to no shader and stands on no list, so it is added here for
    // ReleaseLights to destroy.
    records.push_back(l);
    const LtFunc f = reinterpret_cast<LtFunc>(ResetNothing);
    EXPECT_EQ(LiLightSetMethod(l, 28, f), 0u);
    EXPECT_EQ(LiLightGetMethod(l, 28), f);
    // The valid indices run from 0 to 28. Past the end, setting is refused and getting answers
    // null.
    EXPECT_EQ(LiLightSetMethod(l, 29, f), 0x20000012u);
    EXPECT_EQ(LiLightGetMethod(l, 29), nullptr);
    EXPECT_EQ(LiLightSetMethod(nullptr, 3, f), 0x20000012u);
    int data = 0;
    EXPECT_EQ(LiLightSetFallOffData(l, &data), 0u);
    EXPECT_EQ(LiLightGetFallOffData(l), &data);
}

TEST_F(LightGroupTest, InitialisingInstallsTheSampleMethodOfTheType)
{
    // Type 3 is refused, but it is still left with a sample method that can be called, the one
    // that makes no sample.
    struct
    {
        LtNat32 type;
        LtStatus status;
        LtFunc sample;
    } const cases[] = {
        {1, 0, reinterpret_cast<LtFunc>(RlGenericLightNoSample)},
        {2, 0, reinterpret_cast<LtFunc>(RlGenericLightSampleOne)},
        {3, 0x20000012, reinterpret_cast<LtFunc>(RlGenericLightNoSample)},
        {4, 0, reinterpret_cast<LtFunc>(RlGenericLightSampleMany)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        LtGenericLight l = LiLightGenericLightCreate(c.type, 8);
        records.push_back(l);
        EXPECT_EQ(LiLightGenericLightInitialise(l), c.status);
        EXPECT_EQ(LiLightGetMethod(l, 19), c.sample);
        // This holds for the refused type as well: the state is filled in whatever the status
        // says.
        EXPECT_EQ(l->state.initialised, 1u);
        EXPECT_EQ(l->state.record, l);
    }
}

TEST_F(LightGroupTest, LightKindCallbacksStayEmptyWhileTheirServicesAreNotBuilt)
{
    // The services that hold a callback triple per light kind are not
    // built: a light that uses kind callbacks gets the same empty triple
    // whatever its shader's kind, and one that does not gets none.
    LtShader spot = Light("spot", 2), sun = Light("sun", 2), plain = Light("point", 2);
    LtGenericLight s = LiLightAliasGetLight(spot), u = LiLightAliasGetLight(sun),
                   p = LiLightAliasGetLight(plain);
    // The flags are set before initialising, because that is when the callbacks are installed.
    s->flags = u->flags = kRlLightUsesKindCallbacks;
    for (LtGenericLight l : {s, u, p})
        ASSERT_EQ(LiLightGenericLightInitialise(l), 0u);
    for (LtNat32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(LiLightGetMethod(s, 23 + i), nullptr);
        EXPECT_EQ(LiLightGetMethod(s, 23 + i), LiLightGetMethod(u, 23 + i));
        EXPECT_EQ(LiLightGetMethod(p, 23 + i), nullptr);
    }
}

TEST_F(LightGroupTest, RayTracedShadowsNeedTheSwitchAndTheRayTraceCore)
{
    auto rayCore = reinterpret_cast<LtFunc>(ResetNothing);
    struct
    {
        LtInt32 allowed;
        LtFunc core;
        LtNat32 effective;
    } const cases[] = {{1, rayCore, 2}, {0, rayCore, 1}, {1, nullptr, 1}};
    for (const auto &c : cases) {
        // The context is changed before the light is initialised, since the effective shadow type
        // is worked out at that point.
        context->rayShadowsAllowed = c.allowed;
        context->rayCoreServices[0] = c.core;
        LtGenericLight l = LiLightGenericLightCreate(2, 0);
        records.push_back(l);
        l->shadowType = 2;
        ASSERT_EQ(LiLightGenericLightInitialise(l), 0u);
        EXPECT_EQ(l->state.effectiveShadowType, c.effective) << c.allowed;
    }
    context->rayCoreServices[0] = nullptr;
}

TEST_F(LightGroupTest, TheSecondShadowFunctionNeedsAValidShadowMap)
{
    // The function serves as a recognisable address here; the test only compares it.
    const LtFunc second = reinterpret_cast<LtFunc>(ResetNothing);
    RlShadowMap map{};
    const struct
    {
        const char *what;
        RlShadowMap *map;
        LtInt32 valid;
        LtNat32 lightFlags, effective;
        bool chosen;
    } cases[] = {
        {"valid map", &map, 1, 0x13, 0x13, true},
        {"stale map", &map, 0, 0x13, 0x11, false},
        {"no map", nullptr, 1, 0x13, 0x11, false},
        {"valid map, light without the bit", &map, 1, 0x11, 0x11, false},
    };
    // All rows share one map, whose valid field is set anew each time. The flags 0x13 and 0x11
    // differ in the bit 0x2, which survives only when the light has it and there is a map that is
    // valid.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LtGenericLight l = LiLightGenericLightCreate(2, 0);
        records.push_back(l);
        l->lightFlags = c.lightFlags;
        map.valid = c.valid;
        l->shadowMap = c.map;
        ASSERT_EQ(LiLightSetMethod(l, 11, second), 0u);
        ASSERT_EQ(LiLightGenericLightInitialise(l), 0u);
        EXPECT_EQ(l->state.effectiveLightFlags, c.effective);
        // The method set in slot 11 is taken over only if the bit 0x2 is still in the effective
        // flags; otherwise the field is null.
        EXPECT_EQ(l->shadowSecond, c.chosen ? second : nullptr);
        // The map is the test's.
        l->shadowMap = nullptr;
    }
}

TEST_F(LightGroupTest, SamplesMakeVisibleRings)
{
    LtLightSample a = LiLightSampleCreate(), b = LiLightSampleCreate();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // A new sample is a ring of one, linked to itself.
    EXPECT_EQ(a->visible, a);
    EXPECT_EQ(a->shadowFactor, -1.0);
    // The handle of a ring is the sample appended last, and the handle's link leads to the oldest.
    // After this call b is the handle and its link goes to a.
    LtLightSample ring = LiLightSampleVisibleAppend(a, b);
    EXPECT_EQ(ring, b);
    EXPECT_EQ(a->visible, b);
    EXPECT_EQ(b->visible, a);
    LtLightSample taken = nullptr;
    // Removal takes the oldest sample, the one after the handle, so the handle stays b. The
    // removed sample is linked to itself again and can go into another ring.
    ring = LiLightSampleVisibleRemove(ring, &taken);
    EXPECT_EQ(taken, a);
    EXPECT_EQ(ring, b);
    EXPECT_EQ(b->visible, b);
    EXPECT_EQ(a->visible, a);
    // Taking the last sample leaves no ring, so the handle becomes null.
    EXPECT_EQ(LiLightSampleVisibleRemove(b, &taken), nullptr);
    EXPECT_EQ(taken, b);
    // An empty ring is accepted, and the output is set to null rather than left at the earlier
    // sample.
    EXPECT_EQ(LiLightSampleVisibleRemove(nullptr, &taken), nullptr);
    EXPECT_EQ(taken, nullptr);

    LtLightSample three[3] = {a, nullptr, b};
    ring = LiLightSampleVisibleListCreate(3, three);
    EXPECT_EQ(ring, b);
    EXPECT_EQ(b->visible, a);
    LtLightSample copy = LiLightSampleCopy(a);
    // The copy does not inherit its source's place in a ring: a is linked to b at this point, the
    // copy only to itself.
    EXPECT_EQ(copy->visible, copy);
    RlGenericReference *refs = LiLightSampleReferenceCreate(a);
    refs = LiLightSampleReferenceAppend(refs, LiLightSampleReferenceCreate(b));
    // With 0 only the references go and the samples live on, which the lines below need. The call
    // at the end passes 1 and takes the samples along.
    EXPECT_EQ(LiLightSampleReferenceDestroy(refs, 0), 0u);
    // A list of the non-null samples, then destroyed with them.
    LtLightSample all[4] = {a, nullptr, b, copy};
    refs = LiLightSampleListCreate(4, all);
    ASSERT_NE(refs, nullptr);
    // The null entry is skipped and the last sample becomes the handle, so going round from it
    // gives copy, a, b and copy again.
    EXPECT_EQ(refs->data, copy);
    EXPECT_EQ(refs->next->data, a);
    EXPECT_EQ(refs->next->next->data, b);
    EXPECT_EQ(refs->next->next->next, refs);
    EXPECT_EQ(LiLightSampleReferenceDestroy(refs, 1), 0u);
}

TEST_F(LightGroupTest, SamplingAnswersTheSampleOfTheLight)
{
    // Both are static so that the lambda can use them without capturing; with a capture it could
    // not become a function pointer. They are assigned in the body, because a static's initialiser
    // runs only once.
    static LtLightSample made = nullptr;
    static RlLightSampleState state{};
    made = LiLightSampleCreate();
    made->colour[0] = 0.25;
    state.samples = made;
    auto prepare = [](void *, RlLightSampleState **out) -> LtStatus {
        *out = &state;
        return 0;
    };
    LtGenericLight l = LiLightGenericLightCreate(2, 0);
    records.push_back(l);
    ASSERT_EQ(LiLightSetMethod(l, 0, reinterpret_cast<LtFunc>(+prepare)), 0u);
    ASSERT_EQ(LiLightGenericLightInitialise(l), 0u);
    const double point[3] = {1, 2, 3};
    LtLightSample ring = nullptr;
    // Slot 19 holds the sample method that initialising chose for the type, so initialising has to
    // come before this line.
    auto sample = reinterpret_cast<RlLightSampleFunc>(LiLightGetMethod(l, 19));
    ASSERT_EQ(sample(l, 1, 0.5, 0.25, point, nullptr, &ring), 0u);
    EXPECT_EQ(ring, made);
    EXPECT_EQ(made->colour[0], 0.25);
    EXPECT_EQ(l->state.point[2], 3.0);
    // The null passed after the point is recorded as a flag in the state, while the point itself
    // is stored there.
    EXPECT_EQ(l->state.noNormal, 1u);
    EXPECT_EQ(l->state.parameters[0], 0.5);
    LiLightSampleDestroy(made);

    LtGenericLight none = LiLightGenericLightCreate(1, 8);
    records.push_back(none);
    ASSERT_EQ(LiLightGenericLightInitialise(none), 0u);
    // The ring starts out non-null, so finding null afterwards shows that the call cleared it.
    ring = made;
    EXPECT_EQ(
        reinterpret_cast<RlLightSampleFunc>(LiLightGetMethod(none, 19))(none, 0, 0, 0, point, nullptr, &ring),
        0x20000102u);
    EXPECT_EQ(ring, nullptr);
}

TEST_F(LightGroupTest, LightContextsComeFromThePool)
{
    LtGenericLight l = LiLightGenericLightCreate(2, 0);
    records.push_back(l);
    LtLightContext c = nullptr;
    // A new context knows its light but has no direction yet, which the noDirection field says.
    ASSERT_EQ(LiLightContextCreate(l, &c), 0u);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tag, 171u);
    EXPECT_EQ(c->light, l);
    EXPECT_EQ(c->noDirection, 1u);
    EXPECT_EQ(c->reserved, -1.0);
    const double point[3] = {4, 5, 6};
    ASSERT_EQ(LiLightContextFill(l, 1, 2, point, nullptr, 1, c), 0u);
    EXPECT_EQ(c->point[1], 5.0);
    EXPECT_EQ(c->shadowType, 1u);
    // The shadow type comes from the call, but the flags come from the shading context.
    EXPECT_EQ(c->shadowFlags, static_cast<LtNat32>(context->shadowFlags));
    // A null point means that the stored one is kept, so the 5 from the first fill is still there.
    ASSERT_EQ(LiLightContextFill(l, 1, 2, nullptr, nullptr, 1, c), 0u);
    EXPECT_EQ(c->point[1], 5.0);
    // The destroy call answers null, so a caller can assign the result to its handle.
    EXPECT_EQ(LiLightContextDestroy(c), nullptr);
}

TEST_F(LightGroupTest, PhotonEmittersWithoutThePhotonModuleAnswerNeutralValues)
{
    // Everything starts at 9, a value none of the neutral answers has, so each check shows that
    // the call wrote its output.
    double position[3] = {9, 9, 9}, direction[3] = {9, 9, 9}, power[3] = {9, 9, 9}, weight = 9;
    int token = 0;
    // The token only lends a non-null address to stand where emitters are expected.
    void *emitters = &token;
    EXPECT_EQ(LiPhotonEmittersCreate(1, 2, 3, &emitters), 0x20000082u);
    EXPECT_EQ(emitters, nullptr);
    EXPECT_EQ(LiPhotonEmitterEmit(&token, 0, position, direction, power), 0x20000082u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(position[i], 0.0);
        // The neutral direction is the unit vector along the first axis, not zero, so it still has
        // length 1.
        EXPECT_EQ(direction[i], i == 0 ? 1.0 : 0.0);
        EXPECT_EQ(power[i], 1.0);
    }
    EXPECT_EQ(LiPhotonEmitterWeight(&token, 0, &weight), 0x20000082u);
    EXPECT_EQ(weight, 1.0);
    EXPECT_EQ(LiPhotonEmittersDestroy(&token), 0x20000082u);
    // Destroying nothing succeeds even without the module; only a non-null pointer is answered
    // with the error.
    EXPECT_EQ(LiPhotonEmittersDestroy(nullptr), 0u);
    // Power of a shader without a record.
    double colour[3] = {9, 9, 9};
    // Made builds only the shader and binds no record to it. The power is set to zero although the
    // call answers an error status.
    EXPECT_EQ(LiLightEvaluatePower(Made(0x50008, "sun"), colour, nullptr), 0x40000012u);
    EXPECT_EQ(colour[0], 0.0);
    void *primitive = &token;
    EXPECT_EQ(LiLightGetPrimitive(nullptr, &primitive), 0x40000012u);
    EXPECT_EQ(primitive, nullptr);
}

} // namespace

namespace
{

// A type-4 light's sampling: three samples of colour 1, of which the
// shadow test (when it runs) halves each and hides the second.
struct ManyLight
{
    // The state handed to the light and the count of samples made so far. The test assigns a new
    // object for each row so that the count starts at 0 again.
    RlLightSampleState state{};
    int made = 0;
};
ManyLight &Many()
{
    // The method callbacks are plain functions, so they reach the state of the current row through
    // this static.
    static ManyLight many;
    return many;
}

LtStatus ManyPrepare(void *, RlLightSampleState **out)
{
    *out = &Many().state;
    // The state handed out belongs to the static object, not to the light.
    return 0;
}

// Each call makes one sample and stores its number as the distance, which lets the test recognise
// it later. The third call sets more to 0 and so ends the series.
LtStatus ManyNext(void *, RlLightSampleState *, LtLightSample *sample, LtNat32 *more)
{
    *sample = LiLightSampleCreate();
    (*sample)->colour[0] = (*sample)->colour[1] = (*sample)->colour[2] = 1;
    (*sample)->distance[0] = ++Many().made;
    *more = Many().made < 3;
    return 0;
}

LtStatus HalfShadow(LtGenericLight, void *, LtLightSample sample, LtNat32 *visible)
{
    // Only the factor is written here. A colour of 0.5 in the results therefore means that the
    // caller did the scaling, 1 times 0.5.
    sample->shadowFactor = 0.5;
    *visible = sample->distance[0] != 2;
    return 0;
}

} // namespace

TEST_F(LightGroupTest, ManySamplesAreCompletedWhenTheLightAsks)
{
    // The rows turn on one thing at a time. Completing puts the samples into a visible ring, read
    // from the handle, so 1, 2, 3 becomes 3, 1, 2. With the shadow test sample 2 drops out and 3,
    // 1 is left. Flag 0x1 keeps the colour at 1 although the factor is 0.5.
    struct
    {
        const char *what;
        LtNat32 thirdType, castsShadows, shadowFlags;
        std::vector<double> visibleDistances; // in ring order from the handle
        double colour;
    } const cases[] = {
        {"chain answered as made", 0, 1, 0, {1, 2, 3}, 1.0},
        {"completed without shadows", 1, 0, 0, {3, 1, 2}, 1.0},
        {"completed with shadows", 1, 1, 0, {3, 1}, 0.5},
        {"shadow test that leaves the colour", 1, 1, 0x1, {3, 1}, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Many() = ManyLight{};
        LtGenericLight l = LiLightGenericLightCreate(4, 0);
        records.push_back(l);
        l->thirdType = c.thirdType;
        l->castsShadows = c.castsShadows;
        l->shadowFlagsSource = c.shadowFlags;
        ASSERT_EQ(LiLightSetMethod(l, 0, reinterpret_cast<LtFunc>(ManyPrepare)), 0u);
        ASSERT_EQ(LiLightSetMethod(l, 2, reinterpret_cast<LtFunc>(ManyNext)), 0u);
        // The same function goes into slots 7 and 9, so the outcome does not depend on which of
        // the two the light calls.
        ASSERT_EQ(LiLightSetMethod(l, 7, reinterpret_cast<LtFunc>(HalfShadow)), 0u);
        ASSERT_EQ(LiLightSetMethod(l, 9, reinterpret_cast<LtFunc>(HalfShadow)), 0u);
        ASSERT_EQ(LiLightGenericLightInitialise(l), 0u);
        const double point[3] = {0, 0, 0};
        LtLightSample ring = nullptr;
        auto sample = reinterpret_cast<RlLightSampleFunc>(LiLightGetMethod(l, 19));
        ASSERT_EQ(sample(l, 1, 0, 0, point, nullptr, &ring), 0u);
        std::vector<double> seen;
        // The third type decides which link holds the answer: the visible ring, which ends on
        // returning to its handle, or the chain, which ends with null.
        if (c.thirdType == 1) {
            for (LtLightSample s = ring; s; s = s->visible == ring ? nullptr : s->visible) {
                seen.push_back(s->distance[0]);
                EXPECT_EQ(s->colour[0], c.colour);
            }
        } else {
            for (LtLightSample s = ring; s; s = s->chain)
                seen.push_back(s->distance[0]);
        }
        EXPECT_EQ(seen, c.visibleDistances);
        // The samples are destroyed along the chain, since the visible ring leaves out the hidden
        // one. The next link is read first, because the sample is gone after the destroy call.
        for (LtLightSample s = Many().state.samples; s;) {
            LtLightSample next = s->chain;
            LiLightSampleDestroy(s);
            s = next;
        }
    }
}

TEST_F(LightGroupTest, TheDataChainHoldsEachShaderValuedArgumentsDataOnce)
{
    LtData none{};
    none.type = LtTypeShader;
    // A light definition with a shader-valued argument, which the usual light constructors of the
    // fixture do not have.
    FakeShaderDefinition projector{.shaderClass = 0x50008,
                                   .name = "projector",
                                   .arguments = {{"slide", none}},
                                   .entries = {{4, reinterpret_cast<LtFunc>(ResetNothing)}}};
    // The flag word for the shader's arguments, which the test sets before constructing so that
    // the slide is found through them.
    projector.defaultFlags[4] = 0x10;
    ASSERT_EQ(FakeShaderConstruct(projector), 0u);
    LtShader slide = Made(kRlColourClass, "plain");
    ASSERT_NE(slide, nullptr);
    // The projectors have types 2 and 4 and are filed in different kind chains, yet the data chain
    // is one for the whole group.
    LtShader first = Light("projector", 2), second = Light("projector", 4), plain = Light("spot", 2);
    LtData value = none;
    value.value.ptr = slide;
    // Both projectors show the same slide; the spot has no such argument.
    for (LtShader s : {first, second})
        ASSERT_EQ(LiShaderSetArg(s, "slide", &value), 0u);
    LtLightGroup g = Group({first, second, plain});
    // The second round shows that the chain is rebuilt and not added to: there is still a single
    // link.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
        ASSERT_NE(g->dataChain, nullptr);
        EXPECT_EQ(g->dataChain->shader, slide);
        EXPECT_EQ(g->dataChain->data, LiShaderGetData(slide));
        // Two projectors show the slide, but a null link here means that its data was entered
        // once.
        EXPECT_EQ(g->dataChain->next, nullptr);
    }
    // Projectors showing each other: the walk ends, each record filed once.
    LtData other = none;
    // Each projector is now the other's slide, so following the arguments leads from first to
    // second and back to first.
    other.value.ptr = second;
    ASSERT_EQ(LiShaderSetArg(first, "slide", &other), 0u);
    other.value.ptr = first;
    ASSERT_EQ(LiShaderSetArg(second, "slide", &other), 0u);
    ASSERT_EQ(LiLightGroupListSet(groupList), 0u);
    std::vector<LtShader> filed;
    for (RlLightDataLink *l = g->dataChain; l; l = l->next)
        filed.push_back(l->shader);
    // The comparison fixes the order as well as the number of links.
    EXPECT_EQ(filed, (std::vector<LtShader>{first, second}));
    // The null values break the circle again, so neither light refers to the other when the
    // teardown releases them.
    for (LtShader s : {first, second})
        ASSERT_EQ(LiShaderSetArg(s, "slide", &none), 0u);
}
