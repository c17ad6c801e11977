// The radiosity view update over the real session manager, mesh module and
// object and archive modules, with the radiosity module stand-in: the
// update through its phases with its displays and the thresholds a
// control gives.
#include "RadiosityFixture.h"

using namespace radiosity_test;

namespace
{

// A whole solution in one update: meshing, two primaries and the rounds
// of refinement to the phase limits 10, 30 and 50 (the control entity's
// convergences), each refinement step followed by a display when the
// interval is 0 and by none when it has not passed.
TEST_F(RadiosityKit, IntervalZeroShowsADisplayAfterEveryStep)
{
    FakeRadiosity().progress = true;
    int draws[2] = {};
    const double intervals[2] = {0, 1000};
    for (int i = 0; i < 2; ++i) {
        LtEntity a = Session(i ? "b" : "a");
        ControlValues values;
        values.interval = intervals[i];
        RlRadiosityViewState *v = View(a, Control(values));
        const int before = FakeSessionViews().draws;
        FakeRadiosity().calls.clear();
        ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 0u);
        draws[i] = FakeSessionViews().draws - before;
        RlRadiosityState *s = StateOf(a);
        EXPECT_EQ(s->phase, 5);
        EXPECT_DOUBLE_EQ(s->limits[0], 10);
        EXPECT_DOUBLE_EQ(s->limits[1], 30);
        EXPECT_DOUBLE_EQ(s->limits[2], 50);
        EXPECT_EQ(Calls("execute 60007").size(), 5u);
        EXPECT_EQ(Calls("execute 60002").size(), 2u);
    }
    EXPECT_EQ(draws[0] - draws[1], 5) << "one display per refinement step";
}

// An update the user interrupts ends with the step's status; the next
// update carries the solution on from where it stopped unless it only
// displays (display flag 0x20 or 0x80, or update flags 0x2, 0x8 or 0x10),
// and an update of a finished solution displays it without a step.
TEST_F(RadiosityKit, TheNextUpdateCarriesAnInterruptedSolutionOn)
{
    const struct
    {
        LtNat32 displayFlags, updateFlags;
        bool carriesOn;
    } cases[] = {{0, 0, true},    {0x20, 0, false}, {0x80, 0, false}, {0, 0x2, false},
                 {0, 0x8, false}, {0, 0x10, false}, {0x4, 0, true},   {0x1, 0, true}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.displayFlags << " update " << c.updateFlags);
        LtEntity a = Session(("s" + std::to_string(n++)).c_str());
        ControlValues values;
        values.interval = 1000;
        RlRadiosityViewState *v = View(a, Control(values));
        FakeRadiosity().statuses[0x60007] = 64;
        ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 64u) << "the user's interruption is the update's status";
        RlRadiosityState *s = StateOf(a);
        ASSERT_EQ(s->phase, 2);
        FakeRadiosity().statuses.clear();
        FakeRadiosity().calls.clear();
        ASSERT_EQ(SetRadiosityFlags(v, c.displayFlags), 0u);
        const int draws = FakeSessionViews().draws;
        EXPECT_EQ(RlRadiosityViewUpdate(v, c.updateFlags), 0u);
        EXPECT_EQ(FakeSessionViews().draws, draws + 1) << "one display either way";
        if (c.carriesOn) {
            EXPECT_EQ(s->phase, 5);
            EXPECT_EQ(Calls("execute 60007").size(), 5u);
            EXPECT_TRUE(Calls("execute 60005").empty()) << "the mesh is not made again";
            FakeRadiosity().calls.clear();
            EXPECT_EQ(RlRadiosityViewUpdate(v, c.updateFlags), 0u);
            EXPECT_TRUE(Calls("execute").empty()) << "a finished solution only displays";
            EXPECT_EQ(FakeSessionViews().draws, draws + 2);
        } else {
            EXPECT_EQ(s->phase, 2);
            EXPECT_TRUE(Calls("execute").empty());
        }
    }
}

// A session view keeps its radiosity record: the display flags are the
// view's radiosity flags, so what the control entity switches shows in
// variable 0xB0C032; writing bit 0x40 there starts the view's progress
// afresh and discards the session's solution, and the bit does not stay;
// the record goes with the view.
TEST_F(RadiosityKit, ASessionViewKeepsItsRadiosityRecordAndFlags)
{
    LtEntity a = Session("a");
    ControlValues values;
    values.primaries = false;
    RlRadiosityViewState *v = View(a, Control(values));
    RlSessionViewRecord *record = RlSessionViewRecordOf(v->view);
    ASSERT_EQ(RlRadiosityViewStateOf(record), v) << "made once";
    ASSERT_EQ(RlRadiosityStateSetMode(StateOf(a), 1), 0u);
    ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 0u);
    ASSERT_EQ(StateOf(a)->phase, 5);
    LtData flags{};
    ASSERT_EQ(LiEntityGetVariable(v->view, 0xB0C032, &flags), 0u);
    EXPECT_EQ(flags.value.n32 & 0x6u, 0x2u) << "quiet while shooting primaries, not while refining";
    ASSERT_NE(v->tone, nullptr);
    ASSERT_NE(v->shownChanges, 0u);
    FakeRadiosity().calls.clear();
    const LtNat32 before = flags.value.n32;
    ASSERT_EQ(SetRadiosityFlags(v, 0x40), 0u);
    EXPECT_EQ(StateOf(a)->phase, -1);
    EXPECT_EQ(Calls("execute"), std::vector<std::string>{"execute 60003"});
    EXPECT_EQ(v->tone, nullptr) << "the view's progress starts afresh";
    EXPECT_EQ(v->shownChanges, 0u);
    EXPECT_EQ(FakeSessionViews().tonesLive, 0);
    ASSERT_EQ(LiEntityGetVariable(v->view, 0xB0C032, &flags), 0u);
    EXPECT_EQ(flags.value.n32, before) << "bit 0x40 does not stay";
    // The next update computes the solution again and shows it.
    ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 0u);
    EXPECT_EQ(StateOf(a)->phase, 5);
    EXPECT_EQ(FakeSessionViews().tonesLive, 1);
    EXPECT_EQ(LiEntityDestroy(v->view), 0u);
    EXPECT_EQ(FakeSessionViews().tonesLive, 0) << "the record went with the view";
}

// A third phase convergence of 0 keeps the default relative thresholds and
// makes the convergence 0, so the phase limits are 0 once the primaries
// are done and the solution finishes without refining.
TEST_F(RadiosityKit, AThirdPhaseConvergenceOfZeroKeepsTheDefaultThresholds)
{
    LtEntity a = Session("a");
    ControlValues values;
    values.third = 0;
    RlRadiosityViewState *v = View(a, Control(values));
    ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 0u);
    RlRadiosityState *s = StateOf(a);
    EXPECT_EQ(s->convergence, 0.0);
    EXPECT_EQ(s->relative[0], 0.3);
    EXPECT_EQ(s->relative[1], 0.9);
    EXPECT_EQ(s->relative[2], 1.0);
    for (double limit : s->limits)
        EXPECT_EQ(limit, 0.0);
    EXPECT_EQ(s->phase, 5);
    EXPECT_TRUE(Calls("execute 60007").empty());
}

// Switching the display mode counts a change, so the next display of the
// finished solution sets the tone mapping up again, in the new mode.
TEST_F(RadiosityKit, AModeSwitchSetsTheToneMappingUpAgain)
{
    LtEntity a = Session("a");
    RlRadiosityViewState *v = View(a, Control({}));
    ASSERT_EQ(RlRadiosityStateSetMode(StateOf(a), 1), 0u);
    ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 0u);
    const size_t tones = FakeSessionViews().tones.size();
    ASSERT_GT(tones, 0u);
    EXPECT_EQ(FakeSessionViews().tones.back(), 1u);
    ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 0u);
    EXPECT_EQ(FakeSessionViews().tones.size(), tones) << "nothing changed";
    const LtNat32 changes = StateOf(a)->changes;
    LtData mode = Word(LtTypeEnum, 2);
    ASSERT_EQ(LiEntitySetVariable(a, 0xC08010, &mode), 0u);
    EXPECT_EQ(StateOf(a)->changes, changes + 1);
    ASSERT_EQ(RlRadiosityViewUpdate(v, 0), 0u);
    ASSERT_EQ(FakeSessionViews().tones.size(), tones + 1);
    EXPECT_EQ(FakeSessionViews().tones.back(), 2u);
}

} // namespace
