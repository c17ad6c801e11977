// The scenery's rotation, scaling and parts windows on real kit sceneries:
// what each shows for a scenery and its kind, what the user's changes
// write, and what a removed scenery or another entity leaves.
#include "Widgets/SceneryFixture.h"

#include "Api/LfWidgetLibRegister.h"
#include "Misc/LcStatic.h"
#include "PrintUtils/LfNotifyText.h"
#include "SubWidgets/LcComboBox.h"
#include "SubWidgets/LcEdit.h"
#include "SubWidgets/LcSceneryRotate.h"
#include "SubWidgets/LcSceneryScale.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcSceneryParts.h"
#include "Widgets/LcSceneryRotation.h"
#include "Widgets/LcSceneryScaling.h"
#include "Widgets/LcWidgetSceneryParts.h"
#include "Widgets/LcWidgetSceneryRotation.h"
#include "Widgets/LcWidgetSceneryScaling.h"

#include <QCheckBox>
#include <QSlider>
#include <QTest>

namespace
{
using F = SceneryFixture;
using namespace LfScenery;

// Sends real key events after clearing the old text; Return ends the edit and makes the row report
// its value.
void Type(LcEdit *box, const char *text)
{
    box->setFocus();
    box->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Holds one widget for each of the three windows, made on demand by Rotation, Scaling and Parts on
// a shared recording parent. Sceneries made through the fixture stay alive until the windows are
// gone.
class SceneryWindows : public WidgetLibTest
{
protected:
    void TearDown() override
    {
        // The widgets are released before the sceneries they may still show are destroyed.
        rotationWidget.reset();
        scalingWidget.reset();
        partsWidget.reset();
        for (_LtEntity *s : made)
            LiEntityDestroy(s);
        WidgetLibTest::TearDown();
    }
    _LtEntity *Scenery(uintptr_t kind)
    {
        _LtEntity *s = F::Make(kind);
        EXPECT_NE(s, nullptr);
        made.push_back(s);
        return s;
    }
    // A second call replaces the widget of the first, so a window pointer from an earlier call
    // should not be used afterwards. The result is null if the window has another type.
    LcSceneryRotation *Rotation()
    {
        rotationWidget = std::make_unique<LcWidgetSceneryRotation>();
        EXPECT_EQ(rotationWidget->Create(&parent, "Scenery Rotation", 0), 0u);
        return dynamic_cast<LcSceneryRotation *>(rotationWidget->GetWindow());
    }
    LcSceneryScaling *Scaling()
    {
        scalingWidget = std::make_unique<LcWidgetSceneryScaling>();
        EXPECT_EQ(scalingWidget->Create(&parent, "Scenery Scaling", 0), 0u);
        return dynamic_cast<LcSceneryScaling *>(scalingWidget->GetWindow());
    }
    LcSceneryParts *Parts()
    {
        partsWidget = std::make_unique<LcWidgetSceneryParts>();
        EXPECT_EQ(partsWidget->Create(&parent, "Scenery Parts", 0), 0u);
        auto *parts = dynamic_cast<LcSceneryParts *>(partsWidget->GetWindow());
        // The cast can give null, which is passed on to the caller's own check instead of being
        // used here.
        if (parts)
            parts->resize(300, 200);
        return parts;
    }
    size_t Previews() const { return parent.previews.size(); }

    // Declared ahead of the widgets so that it is destroyed after them.
    SceneryParent parent;
    std::vector<_LtEntity *> made;
    std::unique_ptr<LcWidgetSceneryRotation> rotationWidget;
    std::unique_ptr<LcWidgetSceneryScaling> scalingWidget;
    std::unique_ptr<LcWidgetSceneryParts> partsWidget;
};
} // namespace

TEST_F(SceneryWindows, TheTypeTableCreatesTheThreeWindows)
{
    unsigned count = 0;
    const LtWidgetLibType *types = LfWidgetLibTypes(&count);
    for (unsigned short type : {53, 54, 57}) {
        bool found = false;
        // An entry counts only if it has a create function; a type number listed without one would
        // not be enough to make the window.
        for (unsigned i = 0; i < count; ++i)
            found |= types[i].type == type && types[i].create != nullptr;
        EXPECT_TRUE(found) << type;
    }
    ASSERT_NE(Rotation(), nullptr);
    EXPECT_EQ(rotationWidget->GetBaseType(), 11);
    EXPECT_TRUE(rotationWidget->GetStyle() & LcCWnd::kAutoPaint);
    ASSERT_NE(Scaling(), nullptr);
    ASSERT_NE(Parts(), nullptr);
    // This makes a fresh rotation window in place of the one checked above.
    EXPECT_EQ(Rotation()->Row()->Caption()->GetCaption(), LfNotifyText(8526));
}

// Kind 1 disables the row but still shows its value. Showing a scenery must not write to it: the
// three angles stay as set and no preview is asked for.
TEST_F(SceneryWindows, RotationShowsTheThirdAngleAndDisablesForKindNone)
{
    LcSceneryRotation *rotation = Rotation();
    ASSERT_NE(rotation, nullptr);
    struct Case
    {
        uintptr_t kind;
        bool enabled;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}};
    for (const Case &c : cases) {
        _LtEntity *s = Scenery(c.kind);
        F::Set(s, kRotation, {10, 20, 30});
        rotation->LFM_SetEntity(s, 1);
        EXPECT_EQ(rotation->Row()->isEnabled(), c.enabled) << c.kind;
        EXPECT_EQ(rotation->Row()->ValueBox()->text(), "30") << c.kind;
        // The slider has a scale of its own, on which an angle of 30 stands at 83, so its value
        // cannot be compared with the text.
        EXPECT_EQ(rotation->Row()->Slider()->value(), 83) << c.kind;
        EXPECT_EQ(F::Get(s, kRotation), (Vec3{10, 20, 30}));
    }
    EXPECT_EQ(Previews(), 0u);
}

TEST_F(SceneryWindows, RotationOfAnUnreadableSceneryShowsOneAndWritesOnes)
{
    LcSceneryRotation *rotation = Rotation();
    _LtEntity *s = Scenery(2);
    F::Set(s, kRotation, {10, 20, 30});
    F::Modes(s, 0x49);
    rotation->LFM_SetEntity(s, 1);
    // Reading has to be allowed again before F::Get can check the result. The window could not
    // read {10, 20, 30}, fell back to 1 and wrote that to all three components while the scenery
    // was being set.
    F::Modes(s, 0x49, true);
    EXPECT_EQ(rotation->Row()->ValueBox()->text(), "1");
    EXPECT_EQ(F::Get(s, kRotation), (Vec3{1, 1, 1}));
}

TEST_F(SceneryWindows, RotationWritesTheTypedAngleUntilTheSceneryIsRemoved)
{
    LcSceneryRotation *rotation = Rotation();
    _LtEntity *s = Scenery(2);
    F::Set(s, kRotation, {10, 20, 30});
    rotation->LFM_SetEntity(s, 1);
    Type(rotation->Row()->ValueBox(), "45");
    // The typed value replaces the third component; the first two are kept from the scenery.
    EXPECT_EQ(F::Get(s, kRotation), (Vec3{10, 20, 45}));
    EXPECT_EQ(Previews(), 1u);
    // Another entity is no scenery: nothing changes.
    _LtEntity *directory = LiEntityCreateDirectory("no scenery", nullptr);
    rotation->LFM_SetEntity(directory, 1);
    EXPECT_EQ(rotation->Scenery(), s);
    LiEntityDestroy(directory);
    // After removal the row still accepts text, so the box shows 90, but with no scenery held
    // nothing is written and the preview count stays at 1.
    rotation->LFM_RemoveEntity(nullptr, s);
    EXPECT_EQ(rotation->Scenery(), nullptr);
    Type(rotation->Row()->ValueBox(), "90");
    EXPECT_EQ(rotation->Row()->ValueBox()->text(), "90");
    EXPECT_EQ(F::Get(s, kRotation), (Vec3{10, 20, 45}));
    EXPECT_EQ(Previews(), 1u);
    // An exchange the window follows takes the new scenery.
    _LtEntity *other = Scenery(3);
    F::Set(other, kRotation, {0, 0, 120});
    rotation->LFM_SetEntity(s, 1);
    // The flags decide whether the window follows: with 0x100 it keeps its scenery, with 1024 it
    // takes the other one and reads its angle at once.
    rotation->LFM_ExchangeEntity(s, other, 0x100);
    EXPECT_EQ(rotation->Scenery(), s);
    rotation->LFM_ExchangeEntity(s, other, 1024);
    EXPECT_EQ(rotation->Scenery(), other);
    EXPECT_EQ(rotation->Row()->ValueBox()->text(), "120");
}

// The number of usable rows depends on the kind: none for 1, three for 2, two for 3 and one for 4.
// Disabled rows still show a value, as kind 4's second row does with 3.
TEST_F(SceneryWindows, ScalingOffersTheRowsOfTheKind)
{
    LcSceneryScaling *scaling = Scaling();
    ASSERT_NE(scaling, nullptr);
    struct Case
    {
        uintptr_t kind;
        bool enabled[3];
        int captions[3];
        const char *shown[2];
    } cases[] = {
        {1, {false, false, false}, {0, 0, 0}, {"2", "3"}},
        {2, {true, true, true}, {8510, 8511, 8509}, {"2", "3"}},
        // The cyclorama's second row shows the third value, which it sets.
        {3, {true, true, false}, {8513, 8509, 0}, {"2", "4"}},
        {4, {true, false, false}, {8514, 0, 0}, {"2", "3"}},
    };
    for (const Case &c : cases) {
        _LtEntity *s = Scenery(c.kind);
        F::Set(s, kScale, {2, 3, 4});
        scaling->LFM_SetEntity(s, 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(scaling->Row(i)->isEnabled(), c.enabled[i]) << c.kind << " row " << i;
            // A caption of 0 in the table marks a row whose caption is not checked for that kind.
            if (c.captions[i]) {
                EXPECT_EQ(scaling->Row(i)->Caption()->GetCaption(), LfNotifyText(c.captions[i])) << c.kind;
            }
        }
        EXPECT_EQ(scaling->Row(0)->ValueBox()->text(), c.shown[0]) << c.kind;
        EXPECT_EQ(scaling->Row(1)->ValueBox()->text(), c.shown[1]) << c.kind;
        EXPECT_EQ(F::Get(s, kScale), (Vec3{2, 3, 4}));
    }
}

// A box's rows set one component each. The cyclorama's first row sets the first two together, so 5
// turns {2, 3, 4} into {5, 5, 4}, and its second row sets the third. The single row of kind 4 sets
// all three.
TEST_F(SceneryWindows, ScalingRowsSetTheValuesOfTheKind)
{
    LcSceneryScaling *scaling = Scaling();
    struct Case
    {
        uintptr_t kind;
        int row;
        const char *typed;
        Vec3 written;
    } cases[] = {
        {2, 1, "8", {2, 8, 4}}, {2, 2, "9", {2, 3, 9}}, {3, 0, "5", {5, 5, 4}},
        {3, 1, "6", {2, 3, 6}}, {4, 0, "7", {7, 7, 7}},
    };
    size_t previews = 0;
    for (const Case &c : cases) {
        _LtEntity *s = Scenery(c.kind);
        F::Set(s, kScale, {2, 3, 4});
        scaling->LFM_SetEntity(s, 1);
        Type(scaling->Row(c.row)->ValueBox(), c.typed);
        EXPECT_EQ(F::Get(s, kScale), c.written) << c.kind << " row " << c.row;
        // The parent's record is not cleared between cases, so the expected count goes up by one
        // with each typed value.
        EXPECT_EQ(Previews(), ++previews);
    }
    EXPECT_EQ(parent.previews.back(), 1u);
    // A scenery of kind none takes nothing from a row.
    _LtEntity *none = Scenery(1);
    F::Set(none, kScale, {2, 3, 4});
    scaling->LFM_SetEntity(none, 1);
    double v = 5;
    // The rows are disabled for kind 1, so the message is sent directly to get past them. It
    // counts as handled, with result 0, although the scenery is left alone.
    EXPECT_EQ(scaling->LFM_GenUserMsg(LcSceneryScaling::kRowMessage, &v, scaling->Row(0), nullptr), 0u);
    EXPECT_EQ(F::Get(none, kScale), (Vec3{2, 3, 4}));
    // A message number other than the rows' own gets a different answer, even with the same value
    // and row.
    EXPECT_EQ(scaling->LFM_GenUserMsg(0xC00CA, &v, scaling->Row(0), nullptr), 0x40000002u);
}

TEST_F(SceneryWindows, ScalingKeepsItsRowsForNoEntityAndAfterRemoval)
{
    LcSceneryScaling *scaling = Scaling();
    _LtEntity *s = Scenery(3);
    F::Set(s, kScale, {2, 3, 4});
    scaling->LFM_SetEntity(s, 1);
    // The cast gives the null its entity type. A null entity is ignored and does not clear the
    // window, so the earlier scenery remains.
    scaling->LFM_SetEntity(static_cast<_LtEntity *>(nullptr), 1);
    EXPECT_EQ(scaling->Scenery(), s);
    EXPECT_EQ(scaling->Row(0)->Caption()->GetCaption(), LfNotifyText(8513));
    EXPECT_FALSE(scaling->Row(2)->isEnabled());
    // Removal drops the scenery but leaves captions and values as they were. The 6 typed
    // afterwards must therefore not reach the scenery, even though the row looks unchanged.
    scaling->LFM_RemoveEntity(nullptr, s);
    EXPECT_EQ(scaling->Row(0)->Caption()->GetCaption(), LfNotifyText(8513));
    EXPECT_EQ(scaling->Row(1)->ValueBox()->text(), "4");
    Type(scaling->Row(0)->ValueBox(), "6");
    EXPECT_EQ(F::Get(s, kScale), (Vec3{2, 3, 4}));
    EXPECT_EQ(Previews(), 0u);
    // The scenery changed elsewhere is read again on its change flag.
    scaling->LFM_SetEntity(s, 1);
    F::Set(s, kScale, {7, 7, 8});
    // F::Set alone does not refresh the window; the change notice with 0x2000 does. For this kind
    // the second row shows the third value, hence 8.
    scaling->LFM_EntityChanged(s, 0x2000);
    EXPECT_EQ(scaling->Row(1)->ValueBox()->text(), "8");
}

// A part is switched off by bit 0x1, so the box is checked while that bit is clear. The entries of
// the combo and of Parts() share one order, which is why entry 2 and Parts()[2] are both the base.
TEST_F(SceneryWindows, PartsListsTheBoxPartsAndSwitchesTheChosenOne)
{
    LcSceneryParts *parts = Parts();
    ASSERT_NE(parts, nullptr);
    _LtEntity *s = Scenery(2);
    parts->LFM_SetEntity(s, 1);
    ASSERT_EQ(parts->Combo()->count(), 3);
    // The kit's order of the children.
    EXPECT_EQ(parts->Combo()->itemText(0), "Top");
    EXPECT_EQ(parts->Combo()->itemText(1), "Sides");
    EXPECT_EQ(parts->Combo()->itemText(2), "Base");
    EXPECT_EQ(parts->Selected(), 0);
    EXPECT_TRUE(parts->Switch()->isChecked());
    _LtEntity *base = parts->Parts()[2];
    // Another flag bit of the part stays as it is.
    ASSERT_EQ(WriteWord(base, kPartFlags, 0x4, kBitfieldType), 0u);
    parts->Combo()->activated(2);
    EXPECT_EQ(parts->Selected(), 2);
    EXPECT_TRUE(parts->Switch()->isChecked());
    // The click sets bit 0x1 and keeps 0x4, so the part goes from 0x4 to 0x5, and the next click
    // takes it back to 0x4. The test masks with 0x5 so that the part's other bits play no role.
    parts->Switch()->click();
    LtNat32 flags = 0;
    ASSERT_TRUE(ReadWord(base, kPartFlags, &flags));
    EXPECT_EQ(flags & 0x5, 0x5u);
    EXPECT_FALSE(parts->Switch()->isChecked());
    // Choosing a part in the combo asks for no preview; the one counted here comes from the click.
    EXPECT_EQ(Previews(), 1u);
    parts->Switch()->click();
    ASSERT_TRUE(ReadWord(base, kPartFlags, &flags));
    EXPECT_EQ(flags & 0x5, 0x4u);
    EXPECT_TRUE(parts->Switch()->isChecked());
    // The first part is untouched.
    ASSERT_TRUE(ReadWord(parts->Parts()[0], kPartFlags, &flags));
    EXPECT_EQ(flags & 0x1, 0u);
    // A part switched off shows unchecked when chosen.
    ASSERT_EQ(WriteWord(parts->Parts()[1], kPartFlags, 0x1, kBitfieldType), 0u);
    parts->Combo()->activated(1);
    EXPECT_FALSE(parts->Switch()->isChecked());
}

// Kind 1 has no parts, so the selection is -1 and there is no part to write to. The check box
// still flips when clicked, but no preview may follow.
TEST_F(SceneryWindows, PartsWithoutChildrenOnlyChangeTheMark)
{
    LcSceneryParts *parts = Parts();
    _LtEntity *s = Scenery(1);
    ASSERT_TRUE(LfEntityChildren(s).empty());
    parts->LFM_SetEntity(s, 1);
    EXPECT_EQ(parts->Combo()->count(), 0);
    EXPECT_EQ(parts->Combo()->currentIndex(), -1);
    EXPECT_EQ(parts->Selected(), -1);
    const bool before = parts->Switch()->isChecked();
    parts->Switch()->click();
    EXPECT_NE(parts->Switch()->isChecked(), before);
    EXPECT_EQ(Previews(), 0u);
}

TEST_F(SceneryWindows, PartsFollowOnlySceneriesAndForgetARemovedOne)
{
    LcSceneryParts *parts = Parts();
    _LtEntity *s = Scenery(2);
    parts->LFM_SetEntity(s, 1);
    _LtEntity *directory = LiEntityCreateDirectory("no scenery", nullptr);
    parts->LFM_SetEntity(directory, 1);
    // The directory is destroyed at once, so a window that had kept it would be left with a dead
    // entity.
    LiEntityDestroy(directory);
    EXPECT_EQ(parts->Scenery(), s);
    EXPECT_EQ(parts->Combo()->count(), 3);
    // Here removal empties the list as well, unlike the scaling window, which keeps its rows: the
    // entries stand for parts of the removed scenery.
    parts->LFM_RemoveEntity(nullptr, s);
    EXPECT_EQ(parts->Combo()->count(), 0);
    EXPECT_EQ(parts->Scenery(), nullptr);
    EXPECT_EQ(parts->Selected(), -1);
}

// Between the change of kind and its notice, the window still lists entities the scenery no longer
// has. A click in that gap must not switch off one of the new parts.
TEST_F(SceneryWindows, PartsReplacedBehindTheWindowAreNotWrittenAndAreListedOnTheChange)
{
    LcSceneryParts *parts = Parts();
    _LtEntity *s = Scenery(2);
    parts->LFM_SetEntity(s, 1);
    ASSERT_EQ(parts->Combo()->count(), 3);
    // The kit makes the cyclorama's parts in place of the box's.
    ASSERT_EQ(WriteWord(s, kKind, 3, kEnumType), 0u);
    const std::vector<_LtEntity *> now = LfEntityChildren(s);
    parts->Switch()->click();
    for (_LtEntity *part : now) {
        LtNat32 flags = 0;
        ASSERT_TRUE(ReadWord(part, kPartFlags, &flags));
        EXPECT_EQ(flags & 0x1, 0u);
    }
    // The flag 0x4000 makes the window list the parts anew; afterwards it holds the same entities
    // in the same order as the scenery's children.
    parts->LFM_EntityChanged(s, 0x4000);
    EXPECT_EQ(parts->Parts(), now);
}
