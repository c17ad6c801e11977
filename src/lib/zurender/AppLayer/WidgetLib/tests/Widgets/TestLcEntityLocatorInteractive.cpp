// The interactive light locator: the view combo's separators, the preset
// views at once and Plan and Side over 25 glide steps, Plan and Side built
// from directions (the whole scene moved gives the same camera moved), a
// light without a target, the numeric fields' rounding, and what is not a
// light.
// The kit's driver headers of the preview support come before Qt's.
#include "CWidgets/PreviewTestSupport.h"

#include "../CWidgets/LocatorTestSupport.h"

#include "SubWidgets/LcThumbEdit.h"
#include "Widgets/LcEntityLocatorInteractive.h"
#include "Widgets/LcWidgetEntityLocatorInteractive.h"
#include "Widgets/LcWidgetPreviewInteractive.h"
#include "ligeom.h"
#include "liview.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{
using Vec3 = std::array<double, 3>;

// Drives one locator window by calling its handlers directly and reads the outcome back from three
// places: the camera in the preview's session view, the light's own variables, and the state of
// the controls. The fixture gives the session a known camera and a current light before it makes
// the widget, since the locator starts from both. Cameras are compared as three vectors, where
// from and to are points and up is a direction, so a moved scene changes the first two and not the
// third. Expected values are either literal presets or computed here from the light's start values
// and the session camera.
struct Camera
{
    Vec3 from, to, up;
};

class InteractiveLocator : public WidgetLibTest
{
protected:
    // The order matters: the driver and the session come first, then the camera and the current
    // light, and the widget last. The first test expects the light to be bound right after Create,
    // without a call that sets it.
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        ASSERT_TRUE(InstallWindowDriver());
        LfApp()->SetMetrics(6, 1);
        session = LiEntityCreateSession("interactive", nullptr);
        ASSERT_NE(session, nullptr);
        // Plan is built from this camera. Its target (1, 2, 0) and up (0, 0, 1) are where the
        // expected plan position (1, 2, 1) comes from.
        SetSessionCamera({{5, -8, 3}, {1, 2, 0}, {0, 0, 1}});
        light = LocatorLights::Make(LocatorLights::kDistant);
        ASSERT_NE(light, nullptr);
        const LtData current = RlDataPointer(light);
        // Set through the null entity, so it lands in the current session. Only the failure bit is
        // tested, other bits of the answer are let through.
        ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC08807, &current) & 2, 0u);
        parent.resize(420, 300);
        parent.show();
        widget = std::make_unique<LcWidgetEntityLocatorInteractive>();
        ASSERT_EQ(widget->Create(&parent, "Locator", 0), 0u);
        locator = dynamic_cast<LcEntityLocatorInteractive *>(widget->GetWindow());
        ASSERT_NE(locator, nullptr);
        locator->setGeometry(0, 0, 400, 280);
    }
    void TearDown() override
    {
        // A render still under way would be working on the preview's view while the widget is
        // being deleted, so it is waited for first.
        if (LfApp()->GetRenderer())
            LfApp()->WaitForRenderer();
        // Destroys the widget before the lights and the session it refers to. From here on the
        // locator pointer must not be used.
        widget.reset();
        // Objects given to deleteLater() go when their deferred delete event is delivered, and no
        // event loop is running here to do so. Sending the events now makes them go while the
        // session still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The second light is null in the tests that do not make one, and both are null when SetUp
        // stopped early.
        for (_LtEntity *e : {light, other})
            if (e)
                LiEntityDestroy(e);
        if (session)
            LiEntityDestroy(session);
        WidgetLibTest::TearDown();
    }
    // Sets the camera on the current session through the null entity. The fatal checks return from
    // this helper alone, so after a failure the caller carries on with the camera it had.
    static void SetSessionCamera(const Camera &c)
    {
        LtView view = LiViewCreate();
        ASSERT_EQ(LiViewSetPinhole(view, c.from.data(), c.to.data(), c.up.data(), 2, 45) & 2, 0u);
        const LtData d = RlDataPointer(view);
        ASSERT_EQ(LiEntitySetVariable(nullptr, 0xC0800D, &d) & 2, 0u);
    }
    // The camera the preview's session view shows.
    Camera Shown() const
    {
        // A missing view or variable gives a camera of zeros. Its up of (0, 0, 0) matches none of
        // the literal cameras, so the comparison reports the failure.
        Camera c{};
        _LtEntity *view = locator->Preview()->GetSessionView();
        LtData d{};
        if (!view || (LiEntityGetVariable(view, 0xB0800D, &d) & 2) || !d.value.ptr)
            return c;
        // The call needs somewhere to put these two, but they are dropped, so a change of
        // projection or dimension goes unnoticed by ExpectSame.
        LtNat32 projection = 0;
        double dimension = 0;
        LiViewGetPinhole(static_cast<_LtView *>(d.value.ptr), c.from.data(), c.to.data(), c.up.data(),
                         &projection, &dimension);
        return c;
    }
    // Asks the locator what a view's camera would be without choosing it. The tests use it for the
    // goal of a glide, and for Plan and Side, whose cameras depend on the session and the light.
    Camera Preset(int index)
    {
        Camera c{};
        EXPECT_TRUE(locator->PresetCamera(index, c.from.data(), c.to.data(), c.up.data()));
        return c;
    }
    // Setting the index from code does not emit the combo's activated signal, so the handler is
    // called by hand to stand for the user's choice.
    void Choose(int index)
    {
        locator->ViewCombo()->setCurrentIndex(index);
        locator->OnViewSelected();
    }
    // Compares component by component with an absolute tolerance. A tolerance of 0 asks for equal
    // numbers, as the redraw check uses it.
    static void ExpectSame(const Camera &a, const Camera &b, double tolerance, const char *what)
    {
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.from[i], b.from[i], tolerance) << what;
            EXPECT_NEAR(a.to[i], b.to[i], tolerance) << what;
            EXPECT_NEAR(a.up[i], b.up[i], tolerance) << what;
        }
    }

    _LtEntity *session = nullptr;
    _LtEntity *light = nullptr;
    // Made by a test that needs a second light. Storing it here lets TearDown destroy it after the
    // widget has let go of it.
    _LtEntity *other = nullptr;
    LocatorParent parent;
    std::unique_ptr<LcWidgetEntityLocatorInteractive> widget;
    // Borrowed from the widget, which owns the window behind it, so it is valid only until the
    // widget is reset.
    LcEntityLocatorInteractive *locator = nullptr;
};

TEST_F(InteractiveLocator, StartsOnTheIsometricViewWithTheSessionsLight)
{
    EXPECT_EQ(locator->Light(), light);
    EXPECT_EQ(locator->SelectedView(), 7);
    // Entries 0 and 8 are separators, which leaves 1 to 7 for the presets and 9 and 10 for Plan
    // and Side.
    EXPECT_EQ(locator->ViewCombo()->count(), 11);
    EXPECT_EQ(locator->ViewCombo()->itemText(0), "---Elevations---");
    EXPECT_EQ(locator->ViewCombo()->itemText(10), "Side");
    EXPECT_EQ(locator->Command(1148)->text(), "Fit to Light");
    EXPECT_EQ(locator->Command(1148)->data().toUInt(), 1148u);
    EXPECT_EQ(locator->Fields().Edit(0)->text(), "1.23");
    // Fields 0 to 2 hold the light's position and 3 to 5 its target, so this is the target's
    // second coordinate.
    EXPECT_EQ(locator->Fields().Edit(4)->text(), "7.78");
    ASSERT_NE(locator->Preview()->GetSessionView(), nullptr);
    // The isometric camera stands at the origin and looks along (-1, 1, -1). Like the other
    // presets it depends neither on the light nor on the session's camera.
    ExpectSame(Shown(), {{0, 0, 0}, {-1, 1, -1}, {0, 0, 1}}, 1e-12, "isometric");
    EXPECT_EQ(locator->AnimateViewChanges(), 1);
    EXPECT_EQ(widget->GetPreview(), locator->Preview()) << "the option class finds the preview";
}

// The preview draws in the kit's real-time shaded style at 30 frames a
// second, not held to that rate, without shadows: a render style entity the
// preview's session view takes for its standard, active and automatic
// renders (the style's flags 25).
TEST_F(InteractiveLocator, ThePreviewDrawsInTheQuickStyle)
{
    _LtEntity *style = locator->RenderStyle();
    ASSERT_NE(style, nullptr) << "the kit made no render style of the real-time shaded style";
    LtData flags{}, shader{};
    ASSERT_EQ(LiEntityGetVariable(style, 0x1108005, &flags) & 2, 0u);
    EXPECT_EQ(flags.value.n32, 25u);
    _LtEntity *view = locator->Preview()->GetSessionView();
    ASSERT_NE(view, nullptr);
    // One style entity is shared by all three kinds of render, so the pointers themselves are
    // compared.
    for (LtNat32 slot : {0xB08035u, 0xB08036u, 0xB08037u}) {
        LtData shown{};
        ASSERT_EQ(LiEntityGetVariable(view, slot, &shown) & 2, 0u) << std::hex << slot;
        EXPECT_EQ(shown.value.ptr, style) << std::hex << slot;
    }
    // Variable 65 of the style leads to its shader, and the frame rate and shadow settings are
    // arguments of that shader, not variables of the style.
    ASSERT_EQ(LiEntityGetVariable(style, 65, &shader) & 2, 0u);
    ASSERT_NE(shader.value.ptr, nullptr);
    LtData rate{}, guarantee{}, shadows{};
    auto *s = static_cast<LtShader>(shader.value.ptr);
    ASSERT_EQ(LiShaderGetArg(s, "frame rate", &rate), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "guarantee frame rate", &guarantee), 0u);
    ASSERT_EQ(LiShaderGetArg(s, "shadows", &shadows), 0u);
    // The rate is read as a double and the two switches as 32-bit integers, so each check must use
    // the matching member of the value union.
    EXPECT_EQ(rate.value.d, 30.0);
    EXPECT_EQ(guarantee.value.n32, 0u);
    EXPECT_EQ(shadows.value.n32, 0u);
}

TEST_F(InteractiveLocator, ASeparatorRestoresThePreviousChoiceAndChangesNoCamera)
{
    // Starts from Top, entry 3, and not from the initial entry 7. A separator that fell back to
    // the starting view would otherwise look the same as one that restores the last choice.
    Choose(3);
    ExpectSame(Shown(), {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}}, 1e-12, "top");
    for (int separator : {0, 8}) {
        Choose(separator);
        EXPECT_EQ(locator->ViewCombo()->currentIndex(), 3);
        EXPECT_EQ(locator->SelectedView(), 3);
        ExpectSame(Shown(), {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}}, 1e-12, "still top");
    }
}

TEST_F(InteractiveLocator, PresetsSwitchAtOncePlanAndSideGlideOver25Steps)
{
    // Top and isometric, entries 3 and 7, are left out because two other tests check them.
    const struct
    {
        int index;
        Camera camera;
    } presets[] = {{1, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                   {2, {{0, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
                   {4, {{0, 0, 0}, {0, 0, 1}, {0, -1, 0}}},
                   {5, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}},
                   {6, {{0, 0, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    for (const auto &p : presets) {
        Choose(p.index);
        // No steps left straight after the choice means the new camera is already in place,
        // without a tick.
        EXPECT_EQ(locator->GlideStepsLeft(), 0) << p.index;
        ExpectSame(Shown(), p.camera, 1e-12, "preset");
    }
    for (int index : {9, 10}) {
        // Both ends are taken before the choice. For Plan the start is the camera of preset 6, the
        // last one in the table, and for Side it is the Plan camera just reached.
        const Camera start = Shown(), target = Preset(index);
        Choose(index);
        EXPECT_EQ(locator->GlideStepsLeft(), 25);
        ExpectSame(Shown(), start, 1e-12, "nothing moves before the first tick");
        // Each tick moves the camera one 25th of the way: 24 frames
        // between the two views, then the view itself.
        for (int step = 1; step <= 25; ++step) {
            locator->TickGlide();
            EXPECT_EQ(locator->GlideStepsLeft(), 25 - step);
            Camera between{};
            for (int i = 0; i < 3; ++i) {
                // Each component runs in a straight line from start to target. Going from preset 6
                // to Plan, the x of the point looked at runs from -1 to 1, so after step 5 it is
                // -1 + 5 * 2 / 25 = -0.6. The up vector is interpolated in the same way and is not
                // brought back to unit length.
                between.from[i] = start.from[i] + step * (target.from[i] - start.from[i]) / 25;
                between.to[i] = start.to[i] + step * (target.to[i] - start.to[i]) / 25;
                between.up[i] = start.up[i] + step * (target.up[i] - start.up[i]) / 25;
            }
            ExpectSame(Shown(), between, 1e-9, "a glide step");
        }
        // Tighter than the check in the loop: the last step has to land on the target view and may
        // not keep the rounding of 25 additions.
        ExpectSame(Shown(), target, 1e-12, "glided");
    }
    // While the window is being made nothing glides.
    locator->SetAnimateViewChanges(0);
    // The view moves from Side to Plan, a change that took 25 ticks in the loop above.
    Choose(9);
    EXPECT_EQ(locator->GlideStepsLeft(), 0);
    ExpectSame(Shown(), Preset(9), 1e-9, "at once");
}

TEST_F(InteractiveLocator, PlanAndSideFollowTheSceneWhenItMoves)
{
    // Plan looks down the camera's up onto its target, the reference
    // vector made square to the up pointing up the screen.
    const Camera plan = Preset(9);
    // The position is the target (1, 2, 0) plus the up vector (0, 0, 1). The up is compared with
    // itself here, so this line checks just the two points.
    ExpectSame(plan, {{1, 2, 1}, {1, 2, 0}, plan.up}, 1e-12, "plan");
    EXPECT_NEAR(plan.up[2], 0, 1e-12);
    // Side looks at the light across its direction from the target.
    const Camera side = Preset(10);
    // d is the direction from the light's target to its position, and e the direction from the
    // point Side looks at back to the camera.
    Vec3 d, e;
    for (int i = 0; i < 3; ++i) {
        d[i] = LocatorLights::kStart[i] - LocatorLights::kStart[3 + i];
        e[i] = side.from[i] - side.to[i];
        EXPECT_NEAR(side.to[i], LocatorLights::kStart[i], 1e-12);
    }
    // Subtracting d[2] * e[2] from both sides leaves e[0] * d[0] + e[1] * d[1] = 0. Together with
    // the next check, that e has no z part, it makes e square to d and level.
    EXPECT_NEAR(e[0] * d[0] + e[1] * d[1] + e[2] * d[2], d[2] * e[2], 1e-9) << "across the direction";
    EXPECT_NEAR(e[2], 0, 1e-12);

    // The whole scene moved by (1000, 0, 0): the same cameras, moved.
    SetSessionCamera({{1005, -8, 3}, {1001, 2, 0}, {0, 0, 1}});
    // Group 0 writes the position to 0x8048 and group 1 the target to 0x8049. Both get 1000 added
    // to x, so the light's direction stays as it was.
    for (int group = 0; group < 2; ++group) {
        LtData v{};
        v.type = LcLocatorFields::kPointType;
        for (int i = 0; i < 3; ++i)
            v.value.v[i] = LocatorLights::kStart[3 * group + i] + (i == 0 ? 1000 : 0);
        ASSERT_EQ(LiEntitySetVariable(light, group ? 0x8049 : 0x8048, &v) & 2, 0u);
    }
    // The variables were written straight to the light, so the locator is given the entity again
    // before its cameras are asked for.
    locator->LFM_SetEntity(light, 1);
    for (const auto &[index, before] : {std::pair<int, Camera>{9, plan}, {10, side}}) {
        Camera moved = Preset(index);
        // Taking the shift off the two points should give the earlier camera. The up vector is a
        // direction, which moving the scene must not change, so it is compared as it is.
        moved.from[0] -= 1000;
        moved.to[0] -= 1000;
        // Looser than the checks before the move, since doubles near 1000 have fewer digits left
        // after the point.
        ExpectSame(moved, before, 1e-9, index == 9 ? "plan moved" : "side moved");
    }
}

TEST_F(InteractiveLocator, WithoutATargetItsFieldsAndThreeCommandsAreDisabled)
{
    other = LocatorLights::Make(LocatorLights::kPoint, "bulb");
    ASSERT_NE(other, nullptr);
    locator->LFM_SetEntity(other, 1);
    for (unsigned id : {1140u, 1148u, 1149u})
        EXPECT_FALSE(locator->Command(id)->isEnabled()) << id;
    // The redraw command needs no target, so it must stay available while the other three are off.
    EXPECT_TRUE(locator->Command(1147)->isEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(locator->Fields().Edit(i)->isEnabled());
        EXPECT_FALSE(locator->Fields().Edit(3 + i)->isEnabled());
    }
    EXPECT_TRUE(locator->SelectButton(0)->isEnabled());
    EXPECT_FALSE(locator->SelectButton(1)->isEnabled());
    // No geometry is being rendered and the session has no model: the
    // bounds' centre is the origin.
    double bounds[6] = {0, 0, 0, 0, 0, 0};
    // The failure is the point: with neither kit bounds nor a model box to be had, the locator has
    // nothing but the origin to use as the centre.
    ASSERT_NE(LiBoundsGet(bounds) & 2, 0u);
    LtData box{};
    ASSERT_NE(LiEntityGetVariable(nullptr, 0xC0800C, &box) & 2, 0u);
    // The calls above were expected to fail and may have written into the array, so it is zeroed
    // again before the centre is computed from it.
    std::fill(std::begin(bounds), std::end(bounds), 0.0);
    const Camera side = Preset(10);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(side.to[i], LocatorLights::kStart[i]);
    // The view comes from across the line from the kit bounds' centre.
    Vec3 d, e;
    for (int i = 0; i < 3; ++i) {
        // The array holds two limits for each axis side by side, so their mean is the centre. With
        // all six at zero, d is simply the light's position.
        d[i] = LocatorLights::kStart[i] - (bounds[2 * i] + bounds[2 * i + 1]) / 2;
        e[i] = side.from[i] - side.to[i];
    }
    // Uses x and y alone, so it shows that the view is square to the line as seen from above and
    // says nothing about height.
    EXPECT_NEAR(e[0] * d[0] + e[1] * d[1], 0, 1e-9);
    // The distant light enables them again.
    locator->LFM_SetEntity(light, 1);
    for (unsigned id : {1140u, 1148u, 1149u})
        EXPECT_TRUE(locator->Command(id)->isEnabled()) << id;
}

TEST_F(InteractiveLocator, TypedCoordinatesAreRoundedAndTheOthersKeepTheirValues)
{
    // Typed values are cut to three significant digits, not to a number of decimals: 123456
    // becomes 123000 while 0.0012345 becomes 0.00123.
    const struct
    {
        int field;
        const char *typed;
        double written;
    } cases[] = {{0, "1.23456", 1.23}, {1, "123456", 123000}, {5, "0.0012345", 0.00123}};
    for (const auto &c : cases) {
        // Read afresh on each pass because the cases build on each other: the second starts with
        // the 1.23 the first one wrote.
        const LocatorVec before = LocatorLights::Read(light);
        locator->Fields().Edit(c.field)->setText(QString::fromLatin1(c.typed));
        // setText() does not count as finished editing in Qt, so the handler for leaving a field
        // is called directly.
        locator->OnCoordinateKillFocus();
        LocatorVec want = before;
        want[c.field] = c.written;
        // The whole vector is compared, so a handler that read all six fields back and wrote their
        // rounded text over the untouched coordinates would fail here.
        EXPECT_EQ(LocatorLights::Read(light), want) << c.typed;
    }
    // The display has two decimals of its own, applied after the value was rounded to three
    // digits.
    EXPECT_EQ(locator->Fields().Edit(1)->text(), "123000.00");
}

TEST_F(InteractiveLocator, ThumbsWriteOnlyWhenTheyMoveAndOtherEntitiesChangeNothing)
{
    // Imitates the messages a thumb sends. The kind of mouse event travels as an integer inside a
    // pointer argument, and the sender's pointer tells the locator which coordinate is meant.
    auto thumb = [&](unsigned message, int x, double step, void *from) {
        LtThumbReport report{x, 0, RlDataReal(step, 4)};
        return locator->LFM_GenUserMsg(LcThumbEdit::kMouseReport,
                                       reinterpret_cast<void *>(static_cast<uintptr_t>(message)), from,
                                       &report);
    };
    void *z = locator->Fields().Thumb(2);
    EXPECT_EQ(thumb(LcThumbEdit::kButtonDown, 40, 0.25, z), 0u);
    EXPECT_EQ(thumb(LcThumbEdit::kButtonUp, 40, 0, z), 0u);
    EXPECT_EQ(LocatorLights::Read(light), LocatorLights::kStart) << "a drag that ends where it began";
    // The step of 0.25 comes with the button going down, and the move and release carry 0. The
    // locator therefore has to remember the step from the start of the drag.
    thumb(LcThumbEdit::kButtonDown, 40, 0.25, z);
    thumb(LcThumbEdit::kMouseMove, 36, 0, z);
    thumb(LcThumbEdit::kButtonUp, 36, 0, z);
    LocatorVec want = LocatorLights::kStart;
    // Thumb 2 belongs to the third coordinate, so the other five must keep their start values
    // exactly.
    want[2] = 2.33;
    EXPECT_EQ(LocatorLights::Read(light), want);
    // A message that is not a thumb's gets this answer, where a handled one gives 0.
    EXPECT_EQ(locator->LFM_GenUserMsg(0xC00CF, nullptr, nullptr, nullptr), 0x40000002u);

    // The session is a valid entity but no light. The locator must keep the light it had, not end
    // up with none.
    locator->LFM_SetEntity(session, 1);
    EXPECT_EQ(locator->Light(), light);
    EXPECT_EQ(LocatorLights::Read(light), want);
}

TEST_F(InteractiveLocator, SelectTurnsTheNextReleaseIntoAPickAndAMissEndsIt)
{
    // Button 1 picks the target: it is the one that is disabled for a light without a target. The
    // click goes through Qt, so the button's connection is tested along with the mode.
    QTest::mouseClick(locator->SelectButton(1), Qt::LeftButton);
    EXPECT_EQ(locator->PickMode(), 2);
    EXPECT_EQ(locator->Preview()->GetSelectMode(), 1);
    // The kit's answer without an intersection changes nothing but ends
    // the pick.
    LtData arguments[5] = {RlDataPointer(nullptr), RlDataNat32(0), RlDataNat32(0), RlDataNat32(0),
                           RlDataPointer(nullptr)};
    // The answer is an array of five values passed as a char pointer, so it must stay alive for
    // the length of the call.
    locator->LFM_Notify(nullptr, 508, nullptr, reinterpret_cast<char *>(arguments));
    EXPECT_EQ(locator->PickMode(), 0);
    EXPECT_EQ(locator->Preview()->GetSelectMode(), 0);
    EXPECT_EQ(LocatorLights::Read(light), LocatorLights::kStart);
}
} // namespace

namespace
{
TEST_F(InteractiveLocator, LookingThroughTheLightSwapsThePreviewsViewAndBack)
{
    // Kept so that the end of the test can show that this same view comes back and not a new one
    // like it.
    _LtEntity *own = locator->Preview()->GetSessionView();
    ASSERT_NE(own, nullptr);
    // isHidden() tells whether the widget itself was hidden, whatever the state of its parents, so
    // the check does not depend on the window being on screen.
    EXPECT_NE(locator->ViewCombo()->isHidden(), true);
    locator->LFM_ButtonPress(nullptr, 1140);
    ASSERT_EQ(locator->LookingThroughLight(), 1);
    _LtEntity *copy = locator->Preview()->GetSessionView();
    EXPECT_NE(copy, own) << "the preview shows a copy looking through the light";
    EXPECT_TRUE(locator->Command(1140)->isChecked());
    EXPECT_TRUE(locator->Command(1141)->isChecked()) << "mouse mode 1";
    EXPECT_EQ(locator->Preview()->GetMouseAction(), 1u);
    EXPECT_TRUE(locator->ViewCombo()->isHidden());
    // The light-view mouse modes and their preview actions.
    const std::pair<unsigned, unsigned> modes[] = {{1142, 4}, {1143, 3}, {1144, 7}, {1145, 2}, {1141, 1}};
    for (const auto &[command, action] : modes) {
        locator->LFM_ButtonPress(nullptr, command);
        EXPECT_EQ(locator->Preview()->GetMouseAction(), action) << command;
        EXPECT_TRUE(locator->Command(command)->isChecked()) << command;
    }
    // The same command leaves the mode it entered.
    locator->LFM_ButtonPress(nullptr, 1140);
    EXPECT_EQ(locator->LookingThroughLight(), 0);
    EXPECT_EQ(locator->Preview()->GetSessionView(), own);
    EXPECT_FALSE(locator->Command(1140)->isChecked());
    EXPECT_EQ(locator->Preview()->GetMouseAction(), 15u) << "the preview's own interaction is back";
}
} // namespace

namespace
{
TEST_F(InteractiveLocator, TheStyleAndFitCommandsActOnThePreview)
{
    // The style words set (0x40000000) or clear (0x80000000) the style bit
    // 0x2000000 of the preview's session view.
    const unsigned style = locator->Preview()->GetSessionViewStyle();
    // The bit has to start clear, as the command toggles it: the first press is expected to set it
    // and the second to clear it.
    EXPECT_EQ(style & 0x2000000u, 0u);
    locator->LFM_ButtonPress(nullptr, 1149);
    // Comparing the whole style word also shows that the other bits were left alone.
    EXPECT_EQ(locator->Preview()->GetSessionViewStyle(), style | 0x2000000u);
    locator->LFM_ButtonPress(nullptr, 1149);
    EXPECT_EQ(locator->Preview()->GetSessionViewStyle(), style);
    // Fitting to the light moves the camera so that the box from the
    // position to the target fills the view; the direction stays.
    Choose(1);
    const Camera before = Shown();
    locator->LFM_ButtonPress(nullptr, 1148);
    const Camera fitted = Shown();
    Vec3 a, b;
    for (int i = 0; i < 3; ++i) {
        // The distance between the two points may change with the fit, so the direction is taken
        // here and its length divided out below.
        a[i] = before.to[i] - before.from[i];
        b[i] = fitted.to[i] - fitted.from[i];
    }
    const double la = std::hypot(a[0], a[1], a[2]), lb = std::hypot(b[0], b[1], b[2]);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i] / la, b[i] / lb, 1e-9);
    // Preset 1 looks along y. A move along y would merely slide the camera on its line of sight,
    // so the check asks for a shift in x or z.
    EXPECT_GT(std::fabs(fitted.to[0] - before.to[0]) + std::fabs(fitted.to[2] - before.to[2]), 0.1)
        << "the camera moved onto the light's box";
    locator->LFM_ButtonPress(nullptr, 1147);
    ExpectSame(Shown(), fitted, 0, "a redraw moves nothing");
}
} // namespace
