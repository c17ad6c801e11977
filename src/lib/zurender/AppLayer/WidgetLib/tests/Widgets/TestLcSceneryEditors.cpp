// The scenery editors on real kit sceneries and scenes: the kind editor
// with its three windows, the scene's show switches, the kind-and-flag
// options and the simple editor's typed and dragged values.
#include "Widgets/SceneryFixture.h"

#include "Misc/LcStatic.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcComboBox.h"
#include "SubWidgets/LcThumbEdit.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcSceneryEditor.h"
#include "Widgets/LcSceneryEditorOptions.h"
#include "Widgets/LcSceneryEditorSimple.h"
#include "Widgets/LcSceneryOptions.h"
#include "Widgets/LcSceneryParts.h"
#include "Widgets/LcSceneryScaling.h"
#include "Widgets/LcWidgetSceneryEditor.h"
#include "Widgets/LcWidgetSceneryEditorOptions.h"
#include "Widgets/LcWidgetSceneryEditorSimple.h"
#include "Widgets/LcWidgetSceneryOptions.h"
#include "Widgets/LcWidgetSceneryParts.h"
#include "Widgets/LcWidgetSceneryScaling.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <cmath>

namespace
{
using F = SceneryFixture;
using namespace LfScenery;

// Tests make their windows with Make and their entities with Scenery and Scene, and the fixture
// keeps both until TearDown. The parent records previews, changes and requests to set a scenery
// again, which is how the tests tell a write from a silent no-op.
class SceneryEditors : public WidgetLibTest
{
protected:
    // The widgets go first so that no window is left pointing at a destroyed entity. The entities
    // are then destroyed in reverse order of their making.
    void TearDown() override
    {
        widgets.clear();
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            LiEntityDestroy(*it);
        WidgetLibTest::TearDown();
    }
    _LtEntity *Scenery(uintptr_t kind)
    {
        _LtEntity *s = F::Make(kind);
        EXPECT_NE(s, nullptr);
        made.push_back(s);
        return s;
    }
    // A scene holding the scenery (none for a null one).
    _LtEntity *Scene(_LtEntity *scenery)
    {
        _LtEntity *scene = LiEntityCreateScene("fixture scene");
        EXPECT_NE(scene, nullptr);
        // Once the scenery is inside the scene, the fixture destroys the scene alone, so the
        // scenery is taken off the list. pop_back removes the last entry whatever it is, so Scene
        // must be called straight after the Scenery call that made its argument; an entity made in
        // between would be dropped in its place.
        if (scenery) {
            made.pop_back();
            EXPECT_EQ(LiEntitySetEntity(scene, scenery, nullptr, 0x30000) & 2, 0u);
        }
        made.push_back(scene);
        return scene;
    }
    // The widget is kept in the list, so widgets.back() is the one made last. The result is null
    // when the window is not of the type asked for, and callers that go on to use it should check
    // that.
    template <typename Widget, typename Window>
    Window *Make(const char *name)
    {
        widgets.push_back(std::make_unique<Widget>());
        EXPECT_EQ(widgets.back()->Create(&parent, name, 0), 0u) << name;
        return dynamic_cast<Window *>(widgets.back()->GetWindow());
    }
    LtNat32 Word(_LtEntity *e, LtNat32 code)
    {
        // The start value 0xDEAD keeps a read that fills in nothing from passing for a genuine 0.
        LtNat32 v = 0xDEAD;
        ReadWord(e, code, &v);
        return v;
    }

    // Declared before the widgets, so it is destroyed after them and outlives the windows created
    // on it.
    SceneryParent parent;
    // The entities TearDown has to destroy; a scenery that was put into a scene is no longer among
    // them.
    std::vector<_LtEntity *> made;
    std::vector<std::unique_ptr<LcWidget>> widgets;
};
} // namespace

// The combo's index is the kind less one: a scenery of kind 2 shows index 1, and choosing index 2
// writes kind 3. Setting a scenery on the editor also has to reach the scaling and parts windows
// it hosts.
TEST_F(SceneryEditors, EditorHostsTheThreeWindowsAndChoosesTheKind)
{
    auto *editor = Make<LcWidgetSceneryEditor, LcSceneryEditor>("Scenery Editor");
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->IsCreated());
    EXPECT_EQ(editor->Combo()->count(), 4);
    EXPECT_EQ(editor->Combo()->itemText(3), LfNotifyText(8678));
    EXPECT_EQ(editor->Label()->GetCaption(), LfNotifyText(8501));
    auto *scaling = dynamic_cast<LcSceneryScaling *>(editor->ScalingWidget()->GetWindow());
    auto *parts = dynamic_cast<LcSceneryParts *>(editor->PartsWidget()->GetWindow());
    ASSERT_NE(scaling, nullptr);
    ASSERT_NE(parts, nullptr);
    editor->LFM_SetActive(1, 0);

    _LtEntity *s = Scenery(2);
    editor->LFM_SetEntity(s, 1);
    EXPECT_EQ(editor->Scenery(), s);
    EXPECT_EQ(editor->Combo()->currentIndex(), 1);
    EXPECT_EQ(scaling->Scenery(), s);
    EXPECT_EQ(parts->Combo()->count(), 3);

    // The kind it already has writes nothing: the parts stay the same
    // entities and the parent hears nothing.
    const std::vector<_LtEntity *> before = LfEntityChildren(s);
    // Emitting activated stands for the user picking an entry. Index 1 is kind 2, which the
    // scenery already has. Comparing the child entities themselves, not their number, would reveal
    // parts that had been made anew.
    editor->Combo()->activated(1);
    EXPECT_EQ(LfEntityChildren(s), before);
    EXPECT_TRUE(parent.setAgain.empty());
    EXPECT_TRUE(parent.previews.empty());

    // Another kind is written and the parent sets the scenery again.
    editor->Combo()->activated(2);
    // Index 2 is kind 3. Since a new kind brings other parts, the parent is asked to set the same
    // scenery again, with the same 1 as second argument, and gets one preview.
    EXPECT_EQ(Word(s, kKind), 3u);
    ASSERT_EQ(parent.setAgain.size(), 1u);
    EXPECT_EQ(parent.setAgain[0], std::make_pair(s, 1u));
    EXPECT_EQ(parent.previews.size(), 1u);
}

TEST_F(SceneryEditors, EditorTakesASceneOnlyThroughItsScenery)
{
    auto *editor = Make<LcWidgetSceneryEditor, LcSceneryEditor>("Scenery Editor");
    editor->LFM_SetActive(1, 0);
    _LtEntity *empty = Scene(nullptr);
    ASSERT_EQ(LfEntityGetChildOfType(empty, kSceneryType), nullptr);
    // A scene without scenery is still answered with 0, so the return value does not tell whether
    // anything was taken.
    EXPECT_EQ(editor->LFM_SetEntity(empty, 1), 0u);
    EXPECT_EQ(editor->Scenery(), nullptr);
    // The combo keeps the entry it had.
    EXPECT_EQ(editor->Combo()->currentIndex(), 0);

    _LtEntity *s = Scenery(4);
    _LtEntity *scene = Scene(s);
    ASSERT_EQ(LfEntityGetChildOfType(scene, kSceneryType), s);
    editor->LFM_SetEntity(scene, 1);
    EXPECT_EQ(editor->Scenery(), s);
    // Kind 4 stands at index 3, which shows that the kind was read from the scenery inside the
    // scene.
    EXPECT_EQ(editor->Combo()->currentIndex(), 3);
    // A scene without scenery afterwards leaves the scenery shown.
    editor->LFM_SetEntity(empty, 1);
    EXPECT_EQ(editor->Scenery(), s);
}

// A box is checked while its bit is clear. Flags 0x5 have bits 0 and 2 set, so boxes 50000 and
// 50002 are unchecked and 50001 is checked.
TEST_F(SceneryEditors, OptionsShowAndSwitchTheScenesBits)
{
    LcSceneryOptions early;
    _LtEntity *scene = Scene(nullptr);
    // Before its initialisation the dialog takes no entity.
    early.LFM_SetEntity(scene, 1);
    EXPECT_EQ(early.Entity(), nullptr);

    auto *options = Make<LcWidgetSceneryOptions, LcSceneryOptions>("Scenery Options");
    ASSERT_NE(options, nullptr);
    options->LFM_SetActive(1, 0);
    struct Shown
    {
        LtNat32 flags;
        bool checked[3];
    } shown[] = {{0x0, {true, true, true}}, {0x5, {false, true, false}}, {0x2, {true, false, true}}};
    for (const Shown &c : shown) {
        ASSERT_EQ(WriteWord(scene, kSceneFlags, c.flags, kBitfieldType), 0u);
        options->LFM_SetEntity(scene, 1);
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_TRUE(options->Box(50000 + i)->isEnabled());
            EXPECT_EQ(options->Box(50000 + i)->isChecked(), c.checked[i]) << c.flags << " box " << i;
        }
    }
    // Each click writes its bit only and announces the change.
    struct Click
    {
        unsigned id;
        LtNat32 after;
        unsigned announced;
    } clicks[] = {{50000, 0x3, 0xA0}, {50002, 0x7, 0x80}, {50001, 0x5, 0xA0}, {50000, 0x4, 0xA0}};
    for (const Click &c : clicks) {
        options->Box(c.id)->click();
        EXPECT_EQ(Word(scene, kSceneFlags), c.after) << c.id;
        ASSERT_FALSE(parent.changes.empty());
        EXPECT_EQ(parent.changes.back(), std::make_pair(scene, c.announced));
        // The dialog skips one change notice after its own write. Handing it that echo here uses
        // up the skip, as the real notice would, before the next click.
        options->LFM_EntityChanged(scene, 0x80);
    }
    EXPECT_EQ(parent.previews.size(), 4u);
}

TEST_F(SceneryEditors, OptionsIgnoreTheirOwnEchoAndUnreadableFlags)
{
    auto *options = Make<LcWidgetSceneryOptions, LcSceneryOptions>("Scenery Options");
    options->LFM_SetActive(1, 0);
    _LtEntity *scene = Scene(nullptr);
    ASSERT_EQ(WriteWord(scene, kSceneFlags, 0, kBitfieldType), 0u);
    options->LFM_SetEntity(scene, 1);
    options->Box(50001)->click();
    ASSERT_EQ(Word(scene, kSceneFlags), 0x2u);
    // The flags change behind the dialog; its own echo does not refresh,
    // the next change does.
    ASSERT_EQ(WriteWord(scene, kSceneFlags, 0x1, kBitfieldType), 0u);
    // The first notice is taken for the echo of the click, so box 50000 still shows the old flags.
    // The second makes the dialog read 0x1, which unchecks 50000 and checks 50001.
    options->LFM_EntityChanged(scene, 0x80);
    EXPECT_TRUE(options->Box(50000)->isChecked());
    options->LFM_EntityChanged(scene, 0x80);
    EXPECT_FALSE(options->Box(50000)->isChecked());
    EXPECT_TRUE(options->Box(50001)->isChecked());

    // Flags that cannot be read: the click inverts the dialog's state only.
    const size_t announced = parent.changes.size();
    // This call makes the scene's flags unreadable; the same call with true as third argument
    // undoes it. It has to be undone before Word is used, because the test reads through the same
    // entity.
    F::Modes(scene, 0x49);
    const bool state = options->State(50002);
    options->Box(50002)->click();
    EXPECT_NE(options->State(50002), state);
    F::Modes(scene, 0x49, true);
    EXPECT_EQ(Word(scene, kSceneFlags), 0x1u);
    EXPECT_EQ(parent.changes.size(), announced);
    // Refreshing an unreadable scene disables its boxes.
    F::Modes(scene, 0x49);
    // Refresh is called directly, so no pending echo can hold the update back.
    options->Refresh();
    EXPECT_FALSE(options->Box(50000)->isEnabled());
    F::Modes(scene, 0x49, true);
}

// Kinds 1 to 4 stand at positions 0 to 3 and every other kind tested at position 4. The way back
// is not exact: kind 7 shows position 4, and position 4 stands for kind 0.
TEST_F(SceneryEditors, EditorOptionsShowTheKindAndKeepOtherFlagBits)
{
    struct Kind
    {
        LtNat32 kind;
        int position;
    } kinds[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 4}, {7, 4}, {0xFF, 4}};
    for (const Kind &k : kinds)
        EXPECT_EQ(LcSceneryEditorOptions::PositionOfKind(k.kind), k.position) << k.kind;
    EXPECT_EQ(LcSceneryEditorOptions::KindOfPosition(4), 0u);
    EXPECT_EQ(LcSceneryEditorOptions::KindOfPosition(2), 3u);

    auto *options = Make<LcWidgetSceneryEditorOptions, LcSceneryEditorOptions>("Scenery Editor Options");
    ASSERT_NE(options, nullptr);
    struct Shown
    {
        uintptr_t kind;
        int position;
        bool check;
    } shown[] = {{1, 0, false}, {2, 1, true}, {3, 2, true}, {4, 3, true}, {0, 4, true}};
    // The check box is disabled for kind 1 alone, while the combo stays enabled for each kind so
    // that another one can be chosen.
    for (const Shown &c : shown) {
        _LtEntity *s = Scenery(c.kind);
        options->LFM_SetEntity(s, 1);
        EXPECT_EQ(options->Combo()->currentIndex(), c.position) << c.kind;
        EXPECT_EQ(options->Check()->isEnabled(), c.check) << c.kind;
        EXPECT_TRUE(options->Combo()->isEnabled());
    }

    _LtEntity *s = Scenery(3);
    // The two bits set here are not the check box's. It toggles 0x1000, so the flags go from
    // 0x102000 to 0x103000 and back; writing the word afresh would lose the other two.
    ASSERT_EQ(WriteWord(s, kFlags, 0x2000 | 0x100000, kBitfieldType), 0u);
    options->LFM_SetEntity(s, 1);
    EXPECT_FALSE(options->Check()->isChecked());
    options->Check()->click();
    EXPECT_EQ(Word(s, kFlags), 0x2000u | 0x100000u | 0x1000u);
    EXPECT_EQ(Word(s, kKind), 3u);
    options->Check()->click();
    EXPECT_EQ(Word(s, kFlags), 0x2000u | 0x100000u);
    EXPECT_EQ(parent.previews.size(), 2u);
    // Position 4 writes kind 0.
    options->Combo()->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, so the choice takes both calls: one moves the
    // entry, the other tells the dialog.
    options->Combo()->activated(4);
    EXPECT_EQ(Word(s, kKind), 0u);
    EXPECT_EQ(Word(s, kFlags), 0x2000u | 0x100000u);
    // A deleted scenery is forgotten and the dialog shown empty.
    options->LFM_DeleteEntity(s, "fixture scenery");
    // The entity itself is still alive here; the dialog was merely told of its deletion and must
    // let go of it.
    EXPECT_EQ(options->Scenery(), nullptr);
    EXPECT_FALSE(options->Combo()->isEnabled());
    EXPECT_FALSE(options->Check()->isEnabled());
}

namespace
{
// Builds on SceneryEditors and starts each test with a box scenery of known values already shown,
// which its TearDown cleans up through the inherited lists.
class SimpleEditor : public SceneryEditors
{
protected:
    // The values are written before LFM_SetEntity, so the editor reads them when it takes the
    // scenery and no separate refresh is needed.
    void SetUp() override
    {
        SceneryEditors::SetUp();
        editor = Make<LcWidgetSceneryEditorSimple, LcSceneryEditorSimple>("Simple Scenery Editor");
        ASSERT_NE(editor, nullptr);
        scenery = Scenery(2);
        Reset();
        ASSERT_EQ(editor->LFM_SetEntity(scenery, 1), 0u);
    }
    // This changes the entity and leaves the editor's controls as they are. A test that calls it
    // later must call ReadSimpleScenery to bring the two together.
    void Reset()
    {
        F::Set(scenery, kScale, {2, 5, 1});
        F::Set(scenery, kVector, {0, 0, 3});
        F::Set(scenery, kRotation, {0, 0, 10});
    }
    // Real key events are sent so that the box goes through its normal editing path, with Return
    // ending the edit. The box is cleared first, or the text would be added to the old value.
    void Type(unsigned id, const char *text)
    {
        QLineEdit *edit = editor->Edit(id);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Drags a thumb by dx pixels.
    void Drag(LcThumbEdit *thumb, int dx)
    {
        // The whole distance is covered in one move and the release is at the same point, so the
        // release adds no further movement.
        const QPoint press(20, 7);
        QTest::mousePress(thumb, Qt::LeftButton, {}, press);
        QTest::mouseMove(thumb, press + QPoint(dx, 0));
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, press + QPoint(dx, 0));
    }
    LcSceneryEditorSimple *editor = nullptr;
    _LtEntity *scenery = nullptr;
};
} // namespace

// The size box shows the first component, and an edit shifts the three by the same difference.
// From {2, 5, 1}, a typed 3 adds 1 to each. A typed 0 is first raised to 0.02, a difference of
// -1.98, which gives 3.02 for the second and -0.98 for the third, and that one becomes 0.01. The
// vector and angle boxes change just the third component of theirs.
TEST_F(SimpleEditor, TypedAndDraggedValues)
{
    EXPECT_EQ(editor->Edit(LcSceneryEditorSimple::kSizeEdit)->text(), "2");
    EXPECT_EQ(editor->Edit(LcSceneryEditorSimple::kVectorEdit)->text(), "3");
    EXPECT_EQ(editor->Slider()->value(), 10);
    struct Case
    {
        // When typed is set, edit is a control's id and dx is unused. When typed is null, edit
        // merely selects the thumb and dx is the distance in pixels.
        const char *what;
        unsigned edit; // 0: drag the size thumb, 1: the vector thumb
        const char *typed;
        int dx;
        Vec3 size, vector, rotation;
        bool announced;
    } cases[] = {
        {"size 3 moves all three by 1",
         LcSceneryEditorSimple::kSizeEdit,
         "3",
         0,
         {3, 6, 2},
         {0, 0, 3},
         {0, 0, 10},
         true},
        {"size 0 is raised to 0.02, a component below 0 becomes the step",
         LcSceneryEditorSimple::kSizeEdit,
         "0",
         0,
         {0.02, 3.02, 0.01},
         {0, 0, 3},
         {0, 0, 10},
         true},
        {"angle 200 is held to 180",
         LcSceneryEditorSimple::kAngleEdit,
         "200",
         0,
         {2, 5, 1},
         {0, 0, 3},
         {0, 0, 180},
         true},
        {"angle -500 is held to -180",
         LcSceneryEditorSimple::kAngleEdit,
         "-500",
         0,
         {2, 5, 1},
         {0, 0, 3},
         {0, 0, -180},
         true},
        {"a size too large for a double is held to 1e20",
         LcSceneryEditorSimple::kSizeEdit,
         "1e999",
         0,
         {1e20, 1e20, 1e20},
         {0, 0, 3},
         {0, 0, 10},
         true},
        {"an angle too large for a double is held to -180",
         LcSceneryEditorSimple::kAngleEdit,
         "-1e999",
         0,
         {2, 5, 1},
         {0, 0, 3},
         {0, 0, -180},
         true},
        {"vector 7", LcSceneryEditorSimple::kVectorEdit, "7", 0, {2, 5, 1}, {0, 0, 7}, {0, 0, 10}, true},
        {"a change of 0.000005 writes nothing",
         LcSceneryEditorSimple::kSizeEdit,
         "2.000005",
         0,
         {2, 5, 1},
         {0, 0, 3},
         {0, 0, 10},
         false},
        {"size dragged 50 pixels at 0.01", 0, nullptr, 50, {2.5, 5.5, 1.5}, {0, 0, 3}, {0, 0, 10}, true},
        {"size dragged below 0: all three the step",
         0,
         nullptr,
         -300,
         {0.01, 0.01, 0.01},
         {0, 0, 3},
         {0, 0, 10},
         true},
        {"vector dragged down has no lower limit", 1, nullptr, -400, {2, 5, 1}, {0, 0, -1}, {0, 0, 10}, true},
    };
    // Each case starts from the same scenery. The editor must read it again before the records are
    // cleared, so that the differences are taken from {2, 5, 1} and not from the previous case.
    for (const Case &c : cases) {
        Reset();
        editor->ReadSimpleScenery();
        parent.changes.clear();
        parent.previews.clear();
        if (c.typed)
            Type(c.edit, c.typed);
        else
            Drag(c.edit == 0 ? editor->SizeThumb() : editor->VectorThumb(), c.dx);
        const Vec3 size = F::Get(scenery, kScale), vector = F::Get(scenery, kVector),
                   rotation = F::Get(scenery, kRotation);
        // The vectors are checked in full, so an edit that spills into another value fails. For
        // the sizes of 1e20 the tolerance is far below the spacing of doubles, so these must match
        // exactly.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(size[i], c.size[i], 1e-12) << c.what;
            EXPECT_NEAR(vector[i], c.vector[i], 1e-12) << c.what;
            EXPECT_NEAR(rotation[i], c.rotation[i], 1e-12) << c.what;
        }
        if (c.announced) {
            ASSERT_FALSE(parent.changes.empty()) << c.what;
            EXPECT_EQ(parent.changes.back(), std::make_pair(scenery, 0x2000u)) << c.what;
            EXPECT_FALSE(parent.previews.empty()) << c.what;
        } else {
            // The typed 2.000005 differs from 2 by 0.000005, too little to count as an edit, so no
            // change may be announced.
            EXPECT_TRUE(parent.changes.empty()) << c.what;
        }
    }
}

// A difference from a value that is no number would itself be no number and spoil all three sizes.
// Instead the typed 3 replaces the first size and the others stay at 5 and 1. The edit writes the
// rotation as well, which is how its third component becomes 0.
TEST_F(SimpleEditor, SizesAndAnglesThatAreNoNumberAreReplacedByTheTypedOnes)
{
    const double nan = std::nan("");
    F::Set(scenery, kScale, {nan, 5, 1});
    F::Set(scenery, kRotation, {0, 0, nan});
    editor->ReadSimpleScenery();
    Type(LcSceneryEditorSimple::kSizeEdit, "3");
    EXPECT_EQ(F::Get(scenery, kScale), (Vec3{3, 5, 1}));
    // The angle shown as no number reads as 0.
    EXPECT_EQ(F::Get(scenery, kRotation), (Vec3{0, 0, 0}));
    EXPECT_FALSE(parent.changes.empty());
}

// setValue moves the slider and raises its change signal as a user would. The edit box is updated
// to match, and the single announcement shows that this update does not write a second time.
TEST_F(SimpleEditor, TheSliderWritesTheAngle)
{
    editor->Slider()->setValue(-45);
    EXPECT_EQ(F::Get(scenery, kRotation), (Vec3{0, 0, -45}));
    EXPECT_EQ(editor->Edit(LcSceneryEditorSimple::kAngleEdit)->text(), "-45");
    ASSERT_EQ(parent.changes.size(), 1u);
}

TEST_F(SimpleEditor, ControlsAreDisabledWithoutAnEditableScenery)
{
    EXPECT_TRUE(editor->Slider()->isEnabled());
    // The scenery is already the one shown, and setting it again is answered with 0x20000000
    // instead of 0. The same code answers an entity of the wrong type further down.
    EXPECT_EQ(editor->LFM_SetEntity(scenery, 1), 0x20000000u);
    struct Case
    {
        const char *what;
        _LtEntity *entity;
        bool enabled;
    };
    _LtEntity *none = Scenery(1);
    _LtEntity *emptyScene = Scene(nullptr);
    _LtEntity *boxed = Scenery(3);
    // This must directly follow the making of the scenery it takes, because Scene drops the last
    // entry of the list.
    _LtEntity *scene = Scene(boxed);
    _LtEntity *readOnly = Scenery(4);
    F::Modes(readOnly, 0x92);
    _LtEntity *allOff = Scenery(2);
    // Bit 0x1 on a part switches it off. With it set on every part there is nothing left to edit,
    // though the scenery's kind would allow it.
    for (_LtEntity *part : LfEntityChildren(allOff))
        ASSERT_EQ(WriteWord(part, kPartFlags, 0x1, kBitfieldType), 0u);
    const Case cases[] = {
        {"kind none has no parts", none, false},    {"a scene without scenery", emptyScene, false},
        {"a scene's scenery", scene, true},         {"a scenery it may not write", readOnly, false},
        {"every part switched off", allOff, false}, {"a box", scenery, true}};
    // The box comes last on purpose of order: other entities have been shown since SetUp, so
    // setting it counts as new and returns 0, and the controls have to come back after being
    // disabled.
    for (const Case &c : cases) {
        EXPECT_EQ(editor->LFM_SetEntity(c.entity, 1), 0u) << c.what;
        EXPECT_EQ(editor->Slider()->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(editor->SizeThumb()->isEnabled(), c.enabled) << c.what;
    }
    EXPECT_EQ(editor->LFM_SetEntity(scene, 1), 0u);
    EXPECT_EQ(editor->Scenery(), boxed);
    // Undoes the earlier change of modes so that the scenery is ordinary again when TearDown
    // destroys it.
    F::Modes(readOnly, 0x92, true);
    // Another kind of entity is refused.
    _LtEntity *directory = LiEntityCreateDirectory("no scenery", nullptr);
    EXPECT_EQ(editor->LFM_SetEntity(directory, 1), 0x20000000u);
    // The directory was not made through the fixture's helpers, so the test has to destroy it
    // itself.
    LiEntityDestroy(directory);
}

TEST_F(SimpleEditor, ResolutionSetsBothThumbsSteps)
{
    // SetUp made just one widget, the simple editor's, so the last entry is known to be of this
    // type and a static_cast is enough.
    auto *widget = static_cast<LcWidgetSceneryEditorSimple *>(widgets.back().get());
    EXPECT_EQ(widget->SetScaleResolution(4), 0u);
    EXPECT_EQ(editor->SizeThumb()->GetStep(), 0.1);
    EXPECT_EQ(editor->VectorThumb()->GetStep(), 0.1);
    // Ten pixels at the new step of 0.1 are a difference of 1, which takes {2, 5, 1} to {3, 6, 2}.
    Drag(editor->SizeThumb(), 10);
    EXPECT_EQ(editor->DragStep(), 0.1);
    EXPECT_EQ(F::Get(scenery, kScale), (Vec3{3, 6, 2}));
}

// Metric 0 is the margin left and right, metric 1 the margin above and below, and both are taken
// off twice: 400 - 2 * 5 = 390 and 300 - 2 * 7 = 286. They are set before the dialogs are made and
// notified.
TEST_F(SceneryEditors, TheDialogsFitTheirParentWithinTheMargins)
{
    ASSERT_EQ(LfApp()->SetMetrics(0, 5), 0u);
    ASSERT_EQ(LfApp()->SetMetrics(1, 7), 0u);
    parent.resize(400, 300);
    QWidget *dialogs[] = {
        Make<LcWidgetSceneryOptions, LcSceneryOptions>("Scenery Options"),
        Make<LcWidgetSceneryEditorOptions, LcSceneryEditorOptions>("Scenery Editor Options"),
        Make<LcWidgetSceneryEditorSimple, LcSceneryEditorSimple>("Simple Scenery Editor")};
    for (QWidget *dialog : dialogs) {
        ASSERT_NE(dialog, nullptr);
        // The handler belongs to LcMsgMap, which a QWidget pointer does not give access to, so a
        // dynamic_cast crosses over to it. The geometry is checked after this call, which does the
        // fitting.
        EXPECT_EQ(dynamic_cast<LcMsgMap *>(dialog)->LFM_ParentNotify(0), 0u);
        EXPECT_EQ(dialog->geometry(), QRect(5, 7, 390, 286)) << dialog->windowTitle().toStdString();
    }
}
