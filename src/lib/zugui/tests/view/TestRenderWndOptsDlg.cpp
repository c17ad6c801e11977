// The render window options dialog: its modes and texts, which sizes each
// mode keeps or refuses, its spin controls, and the view's command that
// runs it and places the render window by its answer.

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ViewTestKit.h"
#include "app/LcOmMessageBox.h"
#include "desktop/DesktopTestHost.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmDesktopResourceModule.h"
#include "view/LcOmRenderWndOptsDlg.h"

namespace
{

using Dlg = LcOmRenderWndOptsDlg;

// The result is null both for a missing control and for one that is not a T, as qobject_cast
// passes null through. A caller that uses it at once relies on the id and the class matching.
template <typename T>
T *Control(const QWidget *dialog, int id)
{
    return qobject_cast<T *>(LcOmDesktopResourceModule::FindControl(dialog, id));
}

// Puts a script in place of the message boxes for the length of each test, so that a refused size
// can be read from m_messages instead of waiting for a click.
class RenderWndOpts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        // The resource tables the dialog's texts come from.
        LcOmBasicString::Initialise();
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_messages.push_back(text.toStdString());
            return 1;
        });
    }
    void TearDown() override
    {
        // The script holds a pointer to this fixture, so it has to go before the fixture does.
        LcOmMessageBox::SetScript(nullptr);
        LcOmBasicString::Terminate();
    }

    std::vector<std::string> m_messages;
};

constexpr const char *kRange = "Please enter an integer between 1 and 5000.";
constexpr const char *kInteger = "Please enter an integer.";

TEST_F(RenderWndOpts, TheModesListInTheirOrderAndOnlyModesOneAndTwoEnableTheSizes)
{
    // The ids do not follow the modes: mode 0 has the highest of the three. The list order checked
    // below therefore cannot come from sorting by id. The set is declared before the dialog so
    // that it is in place when OnInitDialog fills the list.
    const desktoptest::ResourceSet strings({{13343, "Fill"}, {13341, "Fixed size"}, {13342, "Fixed ratio"}});
    Dlg dialog(300, 200, 1);
    dialog.OnInitDialog();
    auto *combo = Control<QComboBox>(&dialog, Dlg::eIDC_MODE);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "Fill");
    EXPECT_EQ(combo->itemText(1), "Fixed size");
    EXPECT_EQ(combo->itemText(2), "Fixed ratio");
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(Control<QLineEdit>(&dialog, Dlg::eIDC_WIDTH)->text(), "300");
    EXPECT_EQ(Control<QLineEdit>(&dialog, Dlg::eIDC_HEIGHT)->text(), "200");
    const int sides[] = {Dlg::eIDC_WIDTH, Dlg::eIDC_HEIGHT, Dlg::eIDC_WIDTH_SPIN, Dlg::eIDC_HEIGHT_SPIN};
    // Starting from mode 1, this order takes in both changes: 1 to 0 and the last step disable the
    // sides, 0 to 2 enables them, and 2 to 1 must leave them enabled.
    for (int mode : {0, 2, 1, 0}) {
        combo->setCurrentIndex(mode);
        dialog.OnSelchangeMode();
        EXPECT_EQ(dialog.m_mode, mode);
        for (int id : sides) {
            QWidget *control = LcOmDesktopResourceModule::FindControl(&dialog, id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_EQ(control->isEnabled(), mode != 0) << "mode " << mode << ", control " << id;
        }
    }
    EXPECT_TRUE(m_messages.empty());
    // TK_KEEP_SCREENSHOTS names a folder that keeps a picture to look at.
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS")) {
        combo->setCurrentIndex(2);
        dialog.OnSelchangeMode();
        dialog.show();
        dialog.grab().save(QString::fromUtf8(keep) + "/render-window-options.png");
    }
}

TEST_F(RenderWndOpts, ModeZeroKeepsAnySizeAndModesOneAndTwoKeepOnlyOneTo5000)
{
    // The stored sizes are the dialog's members after OnOK. Each dialog starts at 500 x 400, so
    // those numbers in a refused row mean that the side was not written. The width is handled
    // first: in mode 2 with "300" and "0" the 300 is stored, the height is refused and stays 400.
    // With "0" and "300" in mode 1 nothing is stored.
    const struct
    {
        int mode;
        const char *width, *height;
        bool taken;
        int storedWidth, storedHeight;
        const char *message;
    } cases[] = {
        {0, "0", "5001", true, 0, 5001, nullptr},
        {0, "-7", "20000", true, -7, 20000, nullptr},
        {0, " 640 ", "480", true, 640, 480, nullptr},
        {1, "1", "5000", true, 1, 5000, nullptr},
        {2, "5000", "1", true, 5000, 1, nullptr},
        // A refused side keeps the dialog open; the sides after it stay.
        {1, "0", "300", false, 500, 400, kRange},
        {1, "5001", "300", false, 500, 400, kRange},
        {2, "300", "0", false, 300, 400, kRange},
        {2, "300", "5001", false, 300, 400, kRange},
        {1, "-1", "300", false, 500, 400, kRange},
        // No whole number is taken in any mode.
        {0, "abc", "300", false, 500, 400, kInteger},
        {1, "300", "12x", false, 300, 400, kInteger},
        {2, "", "300", false, 500, 400, kInteger},
        {0, "2.5", "300", false, 500, 400, kInteger},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << ", \"" << c.width << "\" x \"" << c.height << "\"");
        m_messages.clear();
        Dlg dialog(500, 400, 0);
        dialog.OnInitDialog();
        // The dialog has to be visible before OnOK, or isVisible() below would be false for
        // refused rows too and could not tell an open dialog from a closed one.
        dialog.show();
        Control<QComboBox>(&dialog, Dlg::eIDC_MODE)->setCurrentIndex(c.mode);
        dialog.OnSelchangeMode();
        ASSERT_TRUE(m_messages.empty());
        Control<QLineEdit>(&dialog, Dlg::eIDC_WIDTH)->setText(QString::fromUtf8(c.width));
        Control<QLineEdit>(&dialog, Dlg::eIDC_HEIGHT)->setText(QString::fromUtf8(c.height));
        dialog.OnOK();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.taken);
        EXPECT_EQ(dialog.isVisible(), !c.taken);
        // This holds for refused rows as well, since the mode is stored when the selection changes
        // and not by OnOK.
        EXPECT_EQ(dialog.m_mode, c.mode);
        EXPECT_EQ(dialog.m_width, c.storedWidth);
        EXPECT_EQ(dialog.m_height, c.storedHeight);
        if (c.message)
            EXPECT_EQ(m_messages, std::vector<std::string>{c.message});
        else
            EXPECT_TRUE(m_messages.empty());
    }
}

TEST_F(RenderWndOpts, TheSpinControlsStepTheirEditsAndFollowThem)
{
    Dlg dialog(300, 200, 1);
    dialog.OnInitDialog();
    auto *spin = Control<QScrollBar>(&dialog, Dlg::eIDC_WIDTH_SPIN);
    auto *edit = Control<QLineEdit>(&dialog, Dlg::eIDC_WIDTH);
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 5000);
    EXPECT_EQ(spin->value(), 300);
    spin->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(edit->text(), "301");
    // setText emits textChanged but not textEdited, so the spin control has to follow changes made
    // by the program and not just typing.
    edit->setText("4321");
    EXPECT_EQ(spin->value(), 4321);
    // A text the spin cannot show leaves it where it was.
    edit->setText("9999");
    // QScrollBar would by itself clamp 9999 to its maximum of 5000. The old value of 4321 shows
    // that the text is turned down before it reaches setValue.
    EXPECT_EQ(spin->value(), 4321);
    EXPECT_EQ(Control<QScrollBar>(&dialog, Dlg::eIDC_HEIGHT_SPIN)->value(), 200);
}

// The view's command runs the dialog modally; the answer is given by the
// function once the dialog is up.
class RenderWndCommand : public viewtest::ViewFixture
{
protected:
    // Runs the command with answer acting on the dialog; false when the
    // dialog did not open within the guard of time.
    bool RunCommand(const std::function<void(Dlg *)> &answer)
    {
        bool found = false;
        const QDeadlineTimer guard(60000);
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // No modal widget and a modal widget of another class both give null here, and the
            // poll then tries again at the next tick.
            auto *dialog = dynamic_cast<Dlg *>(QApplication::activeModalWidget());
            if (!dialog) {
                if (guard.hasExpired())
                    poll.stop();
                return;
            }
            // Stopped before the answer runs, so that a later tick cannot answer the same dialog
            // twice.
            poll.stop();
            found = true;
            answer(dialog);
        });
        // The timer has to run before the command is sent: OnCmdMsg does not return until the
        // dialog is closed, and the ticks arrive in the dialog's own event loop.
        poll.start();
        EXPECT_EQ(View()->OnCmdMsg(LcOmView::eID_RENDER_WND_OPTS), 1);
        return found;
    }
};

TEST_F(RenderWndCommand, OkPlacesTheRenderWindowByTheAnswerAndCancelChangesNothing)
{
    OpenReview({});
    View()->setFixedSize(1000, 800);
    Settle();
    LcOmCmdUI ui(LcOmView::eID_RENDER_WND_OPTS);
    ASSERT_EQ(View()->OnUpdateCmdUI(&ui), 1);
    EXPECT_TRUE(ui.m_enable_set && ui.m_enabled);

    // The expectations inside the function run only if the dialog was found, so the result of
    // RunCommand has to be asserted too.
    ASSERT_TRUE(RunCommand([](Dlg *dialog) {
        EXPECT_EQ(dialog->m_mode, 0);
        EXPECT_EQ(dialog->m_width, 500);
        EXPECT_EQ(dialog->m_height, 500);
        Control<QComboBox>(dialog, Dlg::eIDC_MODE)->setCurrentIndex(1);
        dialog->OnSelchangeMode();
        Control<QLineEdit>(dialog, Dlg::eIDC_WIDTH)->setText("300");
        Control<QLineEdit>(dialog, Dlg::eIDC_HEIGHT)->setText("200");
        dialog->OnOK();
    }));
    EXPECT_EQ(View()->GetRenderWndMode(), 1);
    EXPECT_EQ(View()->GetRenderWndWidth(), 300);
    EXPECT_EQ(View()->GetRenderWndHeight(), 200);
    // 351..649 across and 301..499 down in the client area of 1000 × 800.
    EXPECT_EQ(View()->GetRenderRect(), QRect(351, 301, 298, 198));

    // The second dialog opens with what the first one left in the view. By the time it is rejected
    // its own mode is already 2, so the view must read the dialog's members only after an OK.
    ASSERT_TRUE(RunCommand([](Dlg *dialog) {
        EXPECT_EQ(dialog->m_mode, 1);
        EXPECT_EQ(dialog->m_width, 300);
        Control<QComboBox>(dialog, Dlg::eIDC_MODE)->setCurrentIndex(2);
        dialog->OnSelchangeMode();
        Control<QLineEdit>(dialog, Dlg::eIDC_WIDTH)->setText("4000");
        dialog->reject();
    }));
    EXPECT_EQ(View()->GetRenderWndMode(), 1);
    EXPECT_EQ(View()->GetRenderWndWidth(), 300);
    EXPECT_EQ(View()->GetRenderRect(), QRect(351, 301, 298, 198));
}

} // namespace
