// The movie settings dialog: values held to their ranges as an edit is
// left, and the kit's movie controls written back only after OK.
#include "WidgetLibTestSupport.h"

#include "CWidgets/LcCustomiseQTVR.h"
#include "liqtvr.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{
// The tests run the movie settings dialog modally and work its eight edits from inside its event
// loop. A zero timer is queued before each run, fires once the dialog is up, types, and must end
// the dialog, or the run would not return. Leave sends an edit the focus-out event that triggers
// validation, so no real focus change is needed. Edits, stored values and kit controls share one
// order, so an index means the same in all three.
void Leave(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

// All defaults lie within their ranges, so a value that changes does so because of the edit under
// test.
struct Values
{
    double panStart = 10, panEnd = 350, panInitial = 180;
    int panFrames = 36;
    double tiltStart = -45, tiltEnd = 45, tiltInitial = 0;
    int tiltFrames = 5;
};

class MovieSettings : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        // The movie module, as a host that offers movies installs it.
        if (LiModuleIsInitialised(RL_QTVR_MODULE, 0) != 0) {
            // The check gives 0 once the module is ready, so installing and starting are skipped
            // where that has been done already.
            ASSERT_EQ(LiInstallModule(LiEntryQuickTimeVR), 0u);
            ASSERT_EQ(LiSystemStart(), 0u);
        }
        ASSERT_EQ(LiModuleIsInitialised(RL_QTVR_MODULE, 0), 0u);
    }
    static std::vector<double> KitControls()
    {
        std::vector<double> out;
        for (LtNat32 code = RL_QTVR_CONTROL_PAN_START; code <= RL_QTVR_CONTROL_ROWS; ++code) {
            LtData d{};
            EXPECT_EQ(LiControlGet(code, &d), 0u);
            // The two frame counts are integers and the other controls are doubles. Each must be
            // read from its own member of the value, or the number would be meaningless.
            out.push_back(code == RL_QTVR_CONTROL_COLUMNS || code == RL_QTVR_CONTROL_ROWS ? d.value.n32
                                                                                          : d.value.d);
        }
        return out;
    }
};
} // namespace

TEST_F(MovieSettings, LeavingAnEditHoldsEveryValueToItsRange)
{
    struct Case
    {
        unsigned edit; // index in control order
        const char *typed;
        const char *shown;
    };
    // Pan runs from 0 to 360, tilt from -90 to 90 and the frame counts from 1 to 1000. A value
    // outside moves to the nearest limit and is rewritten, angles with three decimals: "360.5"
    // becomes "360.000". A value inside keeps its text, as "12.5" does, and a limit itself counts
    // as inside, as "-90" shows.
    const Case cases[] = {
        {0, "400", "360.000"}, {0, "-5", "0.000"},     {1, "360.5", "360.000"}, {2, "12.5", "12.5"},
        {4, "95", "90.000"},   {4, "-100", "-90.000"}, {6, "-90", "-90"},       {5, "90.01", "90.000"},
        {3, "0", "1"},         {3, "5000", "1000"},    {7, "-3", "1"},          {7, "1000", "1000"},
    };
    for (const Case &c : cases) {
        Values v;
        LcCustomiseQTVR dialog(nullptr, nullptr);
        QTimer::singleShot(0, &dialog, [&] {
            // setText does not pass through a line edit's validator, so out-of-range text gets in
            // and the correction on leaving is what is tested.
            dialog.Edit(c.edit)->setText(c.typed);
            Leave(dialog.Edit(c.edit));
            EXPECT_EQ(dialog.Edit(c.edit)->text().toStdString(), c.shown) << c.typed;
            dialog.reject();
        });
        dialog.Run(&v.panStart, &v.panEnd, &v.panInitial, &v.panFrames, &v.tiltStart, &v.tiltEnd,
                   &v.tiltInitial, &v.tiltFrames);
        // Validation stores every value through its pointer at once, even
        // when the dialog is then cancelled: the callers write back only
        // after OK.
        const double stored[8] = {v.panStart,  v.panEnd,  v.panInitial,  double(v.panFrames),
                                  v.tiltStart, v.tiltEnd, v.tiltInitial, double(v.tiltFrames)};
        EXPECT_DOUBLE_EQ(stored[c.edit], std::stod(c.shown)) << c.typed;
    }
}

TEST_F(MovieSettings, EditsShowTheValuesAndRefuseLetters)
{
    Values v;
    LcCustomiseQTVR dialog(nullptr, nullptr);
    QTimer::singleShot(0, &dialog, [&] {
        // The starting values appear with two decimals, unlike corrected ones, which get three.
        const char *shown[8] = {"10.00", "350.00", "180.00", "36", "-45.00", "45.00", "0.00", "5"};
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(dialog.Edit(i)->text().toStdString(), shown[i]);
        dialog.Edit(3)->clear();
        // Real key events do pass through the edit's input check: "x" and "e" are dropped and "48"
        // remains. The "e" matters because it could otherwise start an exponent.
        QTest::keyClicks(dialog.Edit(3), "4x8e");
        EXPECT_EQ(dialog.Edit(3)->text(), "48");
        dialog.accept();
    });
    EXPECT_EQ(dialog.Run(&v.panStart, &v.panEnd, &v.panInitial, &v.panFrames, &v.tiltStart, &v.tiltEnd,
                         &v.tiltInitial, &v.tiltFrames),
              QDialog::Accepted);
}

TEST_F(MovieSettings, TheKitControlsChangeOnlyAfterOk)
{
    const std::vector<double> before = KitControls();
    // This must be called before RunOnKitControls, which blocks until the dialog ends. That
    // function makes its own dialog, so the timer finds it as the active modal widget. `ok` is
    // captured by value because the timer fires after this lambda has returned.
    auto typeAndPress = [](bool ok) {
        QTimer::singleShot(0, [ok] {
            auto *dialog = dynamic_cast<LcCustomiseQTVR *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->Edit(3)->setText("24");
            Leave(dialog->Edit(3));
            dialog->Edit(5)->setText("95");
            Leave(dialog->Edit(5));
            auto *box = dialog->findChild<QDialogButtonBox *>();
            box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    };
    typeAndPress(false);
    EXPECT_EQ(LcCustomiseQTVR::RunOnKitControls(nullptr, nullptr), QDialog::Rejected);
    // Both edits were already validated when Cancel was pressed, so equality shows that validation
    // alone does not reach the kit.
    EXPECT_EQ(KitControls(), before);

    typeAndPress(true);
    EXPECT_EQ(LcCustomiseQTVR::RunOnKitControls(nullptr, nullptr), QDialog::Accepted);
    // Only two entries may differ: 24 frames as typed, and the tilt end typed as 95 but held to
    // 90. Comparing the whole list also catches a change to any other control.
    std::vector<double> expected = before;
    expected[3] = 24;
    expected[5] = 90;
    EXPECT_EQ(KitControls(), expected);
}
