// The bit-field argument control and its dialog over a kit spot light's
// shadow flags: what OK writes (in the list's order), what a click on a
// check box and on a label does, and a dialog that has nothing to offer.
#include "ShaderArgFixture.h"

#include "Misc/LcStatic.h"
#include "SubWidgets/LcShdrBitfieldEdit.h"
#include "SubWidgets/LcShdrEditBase.h"
#include "sn_shidx.h"

#include <QListWidget>
#include <QStyle>
#include <QTest>
#include <functional>

namespace
{
using F = ShaderArgFixture;
// The spot light's "shadow acceleration": choices 1944 to 1948 labelled
// "0x1", "0x2", "0x4", "0x8", "0x10".
constexpr unsigned kSpot = 93, kShadowAcceleration = 1759;

// Runs the dialog as the user would: the test's steps, then the answer.
class DialogPrompter : public RecordingPrompter
{
public:
    // Nothing blocks here: show() returns at once, the steps run synchronously, and accept() or
    // reject() sets the result that is handed back. A test therefore carries on straight after the
    // click that opened the dialog.
    int RunModal(QDialog *dialog) override
    {
        ++shown;
        dialog->show();
        // The cast is unchecked, so set steps only in a test where each dialog that opens is a
        // LcShdrBitfieldEditDlg.
        if (steps)
            steps(static_cast<LcShdrBitfieldEditDlg *>(dialog));
        if (ok)
            dialog->accept();
        else
            dialog->reject();
        return dialog->result();
    }
    std::function<void(LcShdrBitfieldEditDlg *)> steps;
    bool ok = true;
    // Counts the dialogs that got as far as being shown, so zero proves that DoModal ended on its
    // own.
    int shown = 0;
};

// The controls and dialogs are locals of the test bodies, so they are gone before TearDown
// destroys the entity they edit.
class BitfieldArgument : public WidgetLibTest
{
protected:
    void SetUp() override
    {
        WidgetLibTest::SetUp();
        spot = F::Make(kSpot);
        ASSERT_NE(spot, nullptr);
        // The width fixes the expected geometries: 400 pixels hold three cells of 120 with gaps of
        // 10, starting at 10, 140 and 270.
        parent.resize(400, 100);
        parent.show();
    }
    void TearDown() override
    {
        LiEntityDestroy(spot);
        WidgetLibTest::TearDown();
    }
    // Writes the list past the control. The value only points into entries, which lives until the
    // call returns; an empty list goes in as count 0 with a null pointer. Callers test bit 2 of
    // the status for failure.
    LtStatus SetList(std::vector<uint16_t> entries)
    {
        LtData value{};
        value.type = 38;
        value.value.arr.count = static_cast<uint32_t>(entries.size());
        value.value.arr.elements = entries.empty() ? nullptr : entries.data();
        return LfShaderArgSet(spot, kShadowAcceleration, value);
    }
    // Copies the entries out, so a result stays valid when the argument is written again. Null
    // elements read as an empty list.
    std::vector<uint16_t> List() const
    {
        const LtData v = F::Get(spot, kShadowAcceleration);
        const auto *e = static_cast<const uint16_t *>(v.value.arr.elements);
        return e ? std::vector<uint16_t>(e, e + v.value.arr.count) : std::vector<uint16_t>{};
    }
    size_t Changes() const { return parent.Of(LcShdrEditBase::kArgumentChanged).size(); }
    // A click on the item's check box, or on its label.
    static void Click(QListWidget *list, int row, bool onBox)
    {
        // visualItemRect answers in viewport coordinates, which is why the click below goes to the
        // viewport and not to the list.
        const QRect r = list->visualItemRect(list->item(row));
        const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        // The style's frame margin plus one pixel stands left of the box. With a margin of 3 and
        // an indicator of 13 the click lands 3 + 6 = 9 pixels in from the row's left edge.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        const QPoint at = onBox ? QPoint(r.left() + margin + indicator / 2, r.center().y())
                                : QPoint(r.right() - 4, r.center().y());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    DialogPrompter prompter;
    _LtEntity *spot = nullptr;
    ReportingParent parent;
    unsigned next = 1;
};
} // namespace

TEST_F(BitfieldArgument, RefusesAnArgumentThatIsNoBitField)
{
    LcShdrBitfieldEdit control(&parent);
    // Argument 96 is the spot's location. The refusal comes before a label is made, so GetLabel
    // stays null.
    EXPECT_EQ(control.Initialise(&next, spot, 96, 20, 0, 0, nullptr), 0x40000102u);
    EXPECT_EQ(control.GetLabel(), nullptr);
}

TEST_F(BitfieldArgument, TheListIsSortedByLabelAndShowsTheStoredSet)
{
    ASSERT_EQ(SetList({1945, 1948}) & 2, 0u);
    ASSERT_EQ(List(), (std::vector<uint16_t>{1945, 1948}));
    LcShdrBitfieldEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kShadowAcceleration, 20, 0, 10, nullptr), 0u);
    EXPECT_EQ(control.GetLabel()->geometry(), QRect(10, 10, 120, 20));
    EXPECT_EQ(control.geometry(), QRect(270, 10, 120, 20));
    std::vector<std::string> labels;
    std::vector<int> checked;
    QString title;
    // The answer is Cancel, so the steps can look at the list without the dialog writing anything
    // back.
    prompter.ok = false;
    // The dialog is only handed out while it runs, so its contents are copied into locals here and
    // compared after the click returns.
    prompter.steps = [&](LcShdrBitfieldEditDlg *d) {
        title = d->windowTitle();
        for (int i = 0; i < d->List()->count(); ++i) {
            labels.push_back(d->List()->item(i)->text().toStdString());
            checked.push_back(d->List()->item(i)->checkState() == Qt::Checked);
        }
    };
    QTest::mouseClick(&control, Qt::LeftButton);
    // The labels sort as text, character by character, so "0x10" comes before "0x2".
    EXPECT_EQ(labels, (std::vector<std::string>{"0x1", "0x10", "0x2", "0x4", "0x8"}));
    // The rows stand for 1944, 1948, 1945, 1946 and 1947, so the stored 1945 and 1948 are rows 2
    // and 1.
    EXPECT_EQ(checked, (std::vector<int>{0, 1, 1, 0, 0}));
    EXPECT_EQ(title.toStdString(), std::string("Choose ") + LiShaderIndexGetString(kShadowAcceleration));
    EXPECT_EQ(Changes(), 0u) << "cancelled";
    EXPECT_EQ(List(), (std::vector<uint16_t>{1945, 1948}));
}

TEST_F(BitfieldArgument, OkWritesTheCheckedChoicesInTheLabelsOrder)
{
    ASSERT_EQ(SetList({}) & 2, 0u);
    LcShdrBitfieldEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kShadowAcceleration, 20, 0, 0, nullptr), 0u);
    // "0x8" (1947), then "0x10" (1948), then "0x1" (1944) checked by clicks
    // on their boxes.
    prompter.steps = [](LcShdrBitfieldEditDlg *d) {
        Click(d->List(), 4, true);
        Click(d->List(), 1, true);
        Click(d->List(), 0, true);
    };
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(List(), (std::vector<uint16_t>{1944, 1947, 1948})) << "the kit keeps the set";
    // Three boxes were clicked but the editor hears once, because the write happens at OK.
    EXPECT_EQ(Changes(), 1u);
    // The dialog wrote them as listed, not in the choices' own order.
    ASSERT_EQ(SetList({}) & 2, 0u);
    // The prompter still holds the same three clicks. The list had to be emptied first, or they
    // would uncheck the boxes instead of checking them. A dialog made directly can be asked
    // afterwards what it wrote.
    LcShdrBitfieldEditDlg dialog(spot, kShadowAcceleration, &parent);
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(QDialog::Accepted));
    EXPECT_EQ(dialog.Written(), (std::vector<uint16_t>{1944, 1948, 1947}));
    EXPECT_EQ(dialog.Shown(), (std::vector<uint16_t>{1944, 1948, 1945, 1946, 1947}));
}

TEST_F(BitfieldArgument, AClickOnALabelChangesNothing)
{
    ASSERT_EQ(SetList({1946}) & 2, 0u);
    LcShdrBitfieldEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kShadowAcceleration, 20, 0, 0, nullptr), 0u);
    prompter.steps = [](LcShdrBitfieldEditDlg *d) {
        // Each row is clicked at its right end, the checked one and the unchecked ones, so a
        // toggle in either direction would show in the list.
        for (int row = 0; row < d->List()->count(); ++row)
            Click(d->List(), row, false);
    };
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(List(), (std::vector<uint16_t>{1946}));
}

TEST_F(BitfieldArgument, AllBoxesOffWritesAnEmptyList)
{
    ASSERT_EQ(SetList({1944, 1945, 1946}) & 2, 0u);
    LcShdrBitfieldEdit control(&parent);
    ASSERT_EQ(control.Initialise(&next, spot, kShadowAcceleration, 20, 0, 0, nullptr), 0u);
    prompter.steps = [](LcShdrBitfieldEditDlg *d) {
        // A click toggles, so only the checked rows get one; clicking the others would switch them
        // on.
        for (int row = 0; row < d->List()->count(); ++row)
            if (d->List()->item(row)->checkState() == Qt::Checked)
                Click(d->List(), row, true);
    };
    QTest::mouseClick(&control, Qt::LeftButton);
    const LtData v = F::Get(spot, kShadowAcceleration);
    // Empty is a stored value of the same list type, with no elements behind it.
    EXPECT_EQ(v.type, 38u);
    EXPECT_EQ(v.value.arr.count, 0u);
    EXPECT_EQ(v.value.arr.elements, nullptr);
    EXPECT_EQ(Changes(), 1u);
}

TEST_F(BitfieldArgument, AnArgumentWithoutChoicesEndsCancelledBeforeShowing)
{
    // The spot's location names no bit-field definition, and a dialog
    // without an entity reads nothing: both end before showing.
    ASSERT_EQ(SetList({1944}) & 2, 0u);
    LcShdrBitfieldEditDlg dialog(spot, 96, &parent);
    // The prompter would answer OK by default, so Rejected can only come from the dialog itself.
    EXPECT_EQ(dialog.DoModal(), static_cast<int>(QDialog::Rejected));
    LcShdrBitfieldEditDlg other(nullptr, kShadowAcceleration, &parent);
    EXPECT_EQ(other.DoModal(), static_cast<int>(QDialog::Rejected));
    EXPECT_EQ(prompter.shown, 0);
    EXPECT_EQ(List(), (std::vector<uint16_t>{1944}));
}
