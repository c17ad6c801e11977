// The vector and point argument control over kit shaders: typing, the
// value type kept, the host's pick and the marked entity around it, the
// two-row layout, and a pick answered after its control is gone.
#include "ShaderArgFixture.h"

#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcShdr3DEdit.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "sn_shidx.h"

#include <QTest>
#include <memory>

namespace
{
using F = ShaderArgFixture;
// Numbers of a shader (kSpot) and of arguments: kSpotLocation belongs to that light, kTrunkCentre
// to the wood shader and kStudioScale to a light studio.
constexpr unsigned kSpot = 93, kSpotLocation = 96, kTrunkCentre = 3001, kStudioScale = 1557;

// A host that picks: the probe answers canPick; a started pick is kept
// until the test answers it.
class PickingHost : public RecordingCallBack
{
public:
    int Pick3DPoint(QWidget *window, double *point, PickCallback callback) override
    {
        // With neither buffer nor callback the call is just a question: 0 means the host can pick,
        // 2 that it cannot. It is not counted in started.
        if (!point && !callback)
            return canPick ? 0 : 2;
        ++started;
        asked = window;
        // This is the caller's memory, kept past the return of the call. Answer writes into it
        // later, so it has to outlive the control that asked.
        buffer = point;
        pending = callback;
        return 0;
    }
    // Plays the user's pick: fills the caller's buffer, then calls back with the same pointer. A
    // pick must have been started first, or both pointers are null. Nothing is cleared, so a test
    // can also answer after the control is gone.
    void Answer(double x, double y, double z)
    {
        buffer[0] = x, buffer[1] = y, buffer[2] = z;
        pending(buffer);
    }
    bool canPick = true;
    int started = 0;
    QWidget *asked = nullptr;
    double *buffer = nullptr;
    PickCallback pending = nullptr;
};

// The editor above the control also hears the entity-changed notices.
class NoticedParent : public ReportingParent
{
public:
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override
    {
        // Stored under the number that the tests look up as LcShdr3DEdit::kEntityChanged, with the
        // entity in p0 and the flags in p1.
        messages.push_back({0xC0009, reinterpret_cast<uintptr_t>(entity), flags, {}});
        return 0;
    }
};

// Gives each test a fresh wood shader and spot light, a host that picks and a parent 400 pixels
// wide. The controls are locals of the tests, so they are gone before TearDown destroys the
// entities.
class VectorArgument : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        // Installed before any control exists, because a control finds out from the host whether
        // it gets a pick button.
        LfApp()->SetCallBackHandler(&host);
        wood = F::Make(F::kWood);
        spot = F::Make(kSpot);
        ASSERT_NE(wood, nullptr);
        ASSERT_NE(spot, nullptr);
        parent.resize(400, 100);
        parent.show();
    }
    void TearDown() override
    {
        // Set by just one test. The variable is emptied first, so that it does not go on pointing
        // to an entity that has been destroyed.
        if (marked) {
            LiEntitySetVariable(nullptr, LcShdr3DEdit::kPickMarkEntity, &none);
            LiEntityDestroy(marked);
        }
        if (session)
            LiEntityDestroy(session);
        LiEntityDestroy(wood);
        LiEntityDestroy(spot);
        WidgetLibTest::TearDown();
    }
    // The caller names the value type, so a test can check later that an edit kept it. Bit 2 of
    // the returned status is what the tests take as failure.
    LtStatus SetVector(_LtEntity *e, unsigned argument, unsigned type, double x, double y, double z)
    {
        LtData v{};
        v.type = type;
        v.value.v[0] = x, v.value.v[1] = y, v.value.v[2] = z;
        return LfShaderArgSet(e, argument, v);
    }
    std::vector<double> Vector(_LtEntity *e, unsigned argument)
    {
        const LtData v = F::Get(e, argument);
        return {v.value.v[0], v.value.v[1], v.value.v[2]};
    }
    // Selecting the old text lets the typed text replace it, and Return commits it, even when the
    // number is the same as before.
    static void Type(LcEdit *box, const char *text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // A running total over the test; messages are not cleared between steps.
    size_t Changes() const { return parent.Of(LcShdrEditBase::kArgumentChanged).size(); }

    PickingHost host;
    _LtEntity *wood = nullptr;
    _LtEntity *spot = nullptr;
    _LtEntity *marked = nullptr;
    _LtEntity *session = nullptr;
    LtData none = RlDataPointer(nullptr);
    NoticedParent parent;
    // The next free control number. Initialise moves it on by the controls it makes, which the
    // tests use to count them.
    unsigned next = 1;
};
} // namespace

TEST_F(VectorArgument, RefusesAnArgumentThatIsNoVector)
{
    LcShdr3DEdit control(&parent);
    // The refusal carries the failure bit 2 and comes before anything is made: no boxes, no
    // button, and the counter stays at 1.
    EXPECT_EQ(control.Initialise(&next, wood, F::kWoodScale, 20, 0, 0, nullptr), 0x40000002u);
    EXPECT_EQ(control.Box(0), nullptr);
    EXPECT_EQ(control.PickButton(), nullptr);
    EXPECT_EQ(next, 1u);
}

TEST_F(VectorArgument, TypingWritesAChangedComponentOnlyAndKeepsTheType)
{
    ASSERT_EQ(SetVector(wood, F::kTrunkDirection, 8, 1, 2, 3) & 2, 0u);
    LcShdr3DEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, wood, F::kTrunkDirection, 20, 0, 0, nullptr), 0u);
    EXPECT_EQ(control.Box(1)->GetValue(), 2);
    // The same value typed again: nothing written, nothing told.
    Type(control.Box(1), "2");
    EXPECT_EQ(Changes(), 0u);
    Type(control.Box(1), "-4.5");
    // Just the middle component changes; 1 and 3 stay as they were, and so does type 8.
    EXPECT_EQ(Vector(wood, F::kTrunkDirection), (std::vector<double>{1, -4.5, 3}));
    EXPECT_EQ(F::Get(wood, F::kTrunkDirection).type, 8u);
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(VectorArgument, EachVectorTypeIsWrittenWithItsOwnType)
{
    struct Case
    {
        unsigned shader, argument;
    };
    for (const Case c :
         {Case{F::kWood, F::kTrunkDirection}, Case{F::kWood, kTrunkCentre}, Case{kSpot, kSpotLocation}}) {
        _LtEntity *e = F::Make(c.shader);
        ASSERT_NE(e, nullptr) << c.shader;
        // Read before the edit and compared after it, so the test does not depend on which type an
        // argument has.
        const unsigned type = F::Get(e, c.argument).type;
        {
            ReportingParent p;
            p.resize(400, 100);
            LcShdr3DEdit control(&p);
            ASSERT_EQ(control.Initialise(&next, e, c.argument, 20, 0, 0, nullptr), 0u) << c.argument;
            // Fills the box from code and writes the components directly, without key events. 7.25
            // is exact in single precision too, so it can be compared with EXPECT_EQ whatever the
            // type stores.
            control.Box(2)->SetValue(7.25);
            control.ApplyComponents(0);
            EXPECT_EQ(F::Get(e, c.argument).type, type) << c.argument;
            EXPECT_EQ(F::Get(e, c.argument).value.v[2], 7.25) << c.argument;
        }
        LiEntityDestroy(e);
    }
    // A light studio's scale, a double-precision vector (value type 43).
    _LtEntity *studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    ASSERT_EQ(F::Get(studio, kStudioScale).type, 43u);
    {
        LcShdr3DEdit control(&parent);
        ASSERT_EQ(control.Initialise(&next, studio, kStudioScale, 20, 0, 0, nullptr), 0u);
        Type(control.Box(1), "2.5");
        EXPECT_EQ(F::Get(studio, kStudioScale).type, 43u);
        EXPECT_EQ(F::Get(studio, kStudioScale).value.v[1], 2.5);
    }
    LiEntityDestroy(studio);
}

TEST_F(VectorArgument, AHostThatCannotPickGetsNoButton)
{
    host.canPick = false;
    LcShdr3DEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kSpotLocation, 20, 0, 0, nullptr), 0u);
    EXPECT_EQ(control.PickButton(), nullptr);
    // Starting from 1, three boxes lead to 4. The second control starts there and takes four
    // numbers, up to 8.
    EXPECT_EQ(next, 4u) << "three boxes";
    host.canPick = true;
    LcShdr3DEdit picking(&parent);
    ASSERT_EQ(picking.Initialise(&next, spot, kSpotLocation, 20, 0, 40, nullptr), 0u);
    ASSERT_NE(picking.PickButton(), nullptr);
    EXPECT_EQ(next, 8u) << "a button and three boxes";
}

TEST_F(VectorArgument, TheRowsAtWidth400)
{
    LcShdr3DEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kSpotLocation, 20, 0, 10, nullptr), 0u);
    // The same three columns as the scenery rows, 10, 140 and 270, each 120 wide. The caption and
    // the button share the first row at y = 10, and the boxes follow 20 pixels lower.
    EXPECT_EQ(control.geometry(), QRect(10, 10, 120, 20));
    EXPECT_EQ(control.PickButton()->geometry(), QRect(140, 10, 120, 20));
    EXPECT_EQ(control.Box(0)->geometry(), QRect(10, 30, 120, 20));
    EXPECT_EQ(control.Box(1)->geometry(), QRect(140, 30, 120, 20));
    EXPECT_EQ(control.Box(2)->geometry(), QRect(270, 30, 120, 20));
    EXPECT_EQ(control.GetCaption().toStdString(), LiShaderIndexGetString(kSpotLocation));
}

TEST_F(VectorArgument, APickWritesThePointAndMarksTheModulesEntity)
{
    session = LiEntityCreateSession("pick session", nullptr);
    ASSERT_NE(session, nullptr);
    marked = LiEntityCreateLightStudio("studio");
    ASSERT_NE(marked, nullptr);
    const LtData held = RlDataPointer(marked);
    // Stored on no entity in particular (null), which is where the control looks for the entity to
    // mark during a pick.
    ASSERT_EQ(LiEntitySetVariable(nullptr, LcShdr3DEdit::kPickMarkEntity, &held) & 2, 0u);
    LtData flags{};
    ASSERT_EQ(LiEntityGetVariable(marked, LcShdr3DEdit::kPickMarkFlags, &flags) & 2, 0u);
    // The bit must be clear at the start, or the check at the end could not show that the control
    // cleared it again.
    ASSERT_EQ(flags.value.n32 & 0x10u, 0u);
    ASSERT_EQ(SetVector(spot, kSpotLocation, 9, 1, 1, 1) & 2, 0u);
    LcShdr3DEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kSpotLocation, 20, 0, 0, nullptr), 0u);
    // The click returns with the pick still open; until the answer the button is the pending one.
    QTest::mouseClick(control.PickButton(), Qt::LeftButton);
    ASSERT_EQ(host.started, 1);
    EXPECT_EQ(host.asked, control.PickButton());
    EXPECT_EQ(LcShdrPtPickButt::Pending(), control.PickButton());
    host.Answer(4, 5, 6);
    EXPECT_EQ(Vector(spot, kSpotLocation), (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(control.Box(0)->GetValue(), 4);
    EXPECT_EQ(control.Box(2)->GetValue(), 6);
    // The bit was set and cleared around the write, each time told.
    const auto told = parent.Of(LcShdr3DEdit::kEntityChanged);
    ASSERT_EQ(told.size(), 2u);
    for (const WlMessage &m : told) {
        EXPECT_EQ(m.p0, reinterpret_cast<uintptr_t>(marked));
        EXPECT_EQ(m.p1, 0x420u);
    }
    ASSERT_EQ(LiEntityGetVariable(marked, LcShdr3DEdit::kPickMarkFlags, &flags) & 2, 0u);
    EXPECT_EQ(flags.value.n32 & 0x10u, 0u);
    EXPECT_EQ(Changes(), 1u);
    EXPECT_EQ(LcShdrPtPickButt::Pending(), nullptr);
}

// Differs from typing, where the same number again is silent: a pick that gives the present point
// is still told once.
TEST_F(VectorArgument, APickedPointEqualToTheValueIsToldAgain)
{
    ASSERT_EQ(SetVector(spot, kSpotLocation, 9, 1, 2, 3) & 2, 0u);
    LcShdr3DEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kSpotLocation, 20, 0, 0, nullptr), 0u);
    QTest::mouseClick(control.PickButton(), Qt::LeftButton);
    host.Answer(1, 2, 3);
    EXPECT_EQ(Vector(spot, kSpotLocation), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Changes(), 1u);
    EXPECT_TRUE(parent.Of(LcShdr3DEdit::kEntityChanged).empty()) << "no marked entity kept";
}

TEST_F(VectorArgument, APickAnsweredAfterTheControlIsGoneDoesNothing)
{
    ASSERT_EQ(SetVector(spot, kSpotLocation, 9, 1, 2, 3) & 2, 0u);
    auto control = std::make_unique<LcShdr3DEdit>(&parent);
    ASSERT_EQ(control->Initialise(&next, spot, kSpotLocation, 20, 0, 0, nullptr), 0u);
    QTest::mouseClick(control->PickButton(), Qt::LeftButton);
    // Destroying the control withdraws its pending pick, but the host still holds the buffer and
    // the callback. The late answer must find nobody waiting and leave the argument at 1, 2, 3.
    control.reset();
    EXPECT_EQ(LcShdrPtPickButt::Pending(), nullptr);
    host.Answer(9, 9, 9);
    EXPECT_EQ(Vector(spot, kSpotLocation), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(Changes(), 0u);
}

TEST_F(VectorArgument, ASecondClickTakesOverThePendingPick)
{
    LcShdr3DEdit first(&parent), second(&parent);
    ASSERT_EQ(first.Initialise(&next, spot, kSpotLocation, 20, 0, 0, nullptr), 0u);
    ASSERT_EQ(second.Initialise(&next, wood, kTrunkCentre, 20, 0, 40, nullptr), 0u);
    QTest::mouseClick(first.PickButton(), Qt::LeftButton);
    // The host keeps just the latest request, and the pending button is now the second one, so the
    // answer lands in the wood shader and not in the spot light.
    QTest::mouseClick(second.PickButton(), Qt::LeftButton);
    host.Answer(-1, 0, 1);
    EXPECT_EQ(Vector(wood, kTrunkCentre), (std::vector<double>{-1, 0, 1}));
    EXPECT_NE(Vector(spot, kSpotLocation), (std::vector<double>{-1, 0, 1}));
}
