// The framework dialog and property page: the dialog's timer ticks its
// widget first (an answer other than 0 lets the dialog's own handling run),
// 0 stops it; a page activated twice takes its font once and tells its
// sheet twice; the page's background bit; the register's creators.
#include "Api/LcApplication.h"
#include "CWidgets/LcPropertySheet.h"
#include "Dialogs/LcDialog.h"
#include "Dialogs/LcPropertyPage.h"
#include "FwTestSupport.h"
#include "Widgets/LcWidgetDialog.h"
#include "Widgets/LcWidgetPropertyPage.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTimerEvent>

namespace
{
// Counts the ticks it gets and returns whatever the test put in answer, so one handler can play
// both outcomes. The initial 0 is the case that holds back the dialog's own handling.
class TickingDialog : public LcWidgetDialog
{
public:
    int OnTimer() override
    {
        ++ticks;
        return answer;
    }
    int ticks = 0;
    int answer = 0;
};

using Creator = long (*)(LcWidget *, void *, const char *, unsigned, unsigned, unsigned);
Creator CreatorOf(unsigned short type)
{
    // The register returns a function of no particular signature, so Creator must match the
    // registered creators exactly; the compiler cannot check this cast.
    return reinterpret_cast<Creator>(LfApp()->GetCreateObjectFunc(LcFw::kWidgetRegister, type));
}
} // namespace

TEST_F(FwTest, ADialogsTimerTicksItsWidgetAndAnAnswerOfOneRunsTheDefault)
{
    QWidget parent;
    TickingDialog widget;
    ASSERT_EQ(CreatorOf(14)(&widget, &parent, "Editor", 0, 0, 1000), 0);
    auto *dialog = dynamic_cast<LcDialog *>(widget.GetWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(widget.GetBaseType(), 14);
    EXPECT_EQ(dialog->windowTitle(), "Editor");
    EXPECT_TRUE(dialog->IsLive());
    ASSERT_EQ(LfApp()->AddWidget(&widget), 0u);
    EXPECT_EQ(widget.EnableTimer(250), 0u);
    const int timer = dialog->TimerId();
    ASSERT_NE(timer, 0);
    // The tick is built by hand with the dialog's current timer id and sent synchronously, so the
    // counts are exact and the test need not wait out the 250 ms interval.
    QTimerEvent tick(timer);
    QCoreApplication::sendEvent(dialog, &tick);
    EXPECT_EQ(widget.ticks, 1);
    EXPECT_EQ(dialog->DefaultTicks(), 0);
    widget.answer = 1;
    QCoreApplication::sendEvent(dialog, &tick);
    EXPECT_EQ(widget.ticks, 2);
    EXPECT_EQ(dialog->DefaultTicks(), 1);
    EXPECT_EQ(widget.EnableTimer(0), 0u);
    EXPECT_EQ(dialog->TimerId(), 0);
    // This event still carries the old id while the dialog's own is now 0, so a late tick must not
    // reach the widget: ticks stays at 2.
    QCoreApplication::sendEvent(dialog, &tick);
    EXPECT_EQ(widget.ticks, 2);
    // The widget lives on the stack and outlives its window; deleting the window alone must take
    // it out of the application's list.
    delete dialog;
    EXPECT_EQ(LfApp()->WidgetCount(), 0);
}

namespace
{
class CountingSheet : public LcPropertySheet
{
public:
    using LcPropertySheet::LcPropertySheet;
    unsigned LFM_GenUserMsg(unsigned id, void *a, void *b, void *c) override
    {
        if (id == kPageActive)
            ++activations;
        // The message is passed on after counting, so the sheet still handles it as usual.
        return LcPropertySheet::LFM_GenUserMsg(id, a, b, c);
    }
    int activations = 0;
};
} // namespace

TEST_F(FwTest, APageActivatedTwiceTakesItsFontOnceAndTellsItsSheetTwice)
{
    QWidget host;
    host.resize(300, 200);
    CountingSheet sheet("Sheet", &host);
    LcWidgetPropertyPage first, second;
    ASSERT_EQ(CreatorOf(9)(&first, nullptr, "First", 0, 0, 1000), 0);
    ASSERT_EQ(CreatorOf(9)(&second, nullptr, "", 0, 0, 1001), 0);
    EXPECT_EQ(first.GetBaseType(), 9);
    auto *page = dynamic_cast<LcPropertyPage *>(first.GetWindow());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), "First");
    QFont font("Monospace", 17);
    page->LFM_SetFont(&font);
    sheet.AddPage(page, "First");
    sheet.PostCreate();
    sheet.AddPage(second.GetWindow(), "Second");
    sheet.PostCreate();
    // Called directly, not by switching tabs. The total of 2 further down comes from the two
    // direct calls alone, so adding pages and PostCreate must not announce an activation.
    page->OnSetActive();
    EXPECT_TRUE(page->FontApplied());
    EXPECT_EQ(page->font().pointSize(), 17);
    // A size other than 17 makes a second application visible: it would bring 17 back.
    page->setFont(QFont("Monospace", 9));
    page->OnSetActive();
    // The font is given once: a font set since stays.
    EXPECT_EQ(page->font().pointSize(), 9);
    EXPECT_EQ(sheet.activations, 2);
    EXPECT_EQ(sheet.LastActivePage(), 0);
    // A page is placed by its sheet: moving its handle leaves it.
    page->setGeometry(4, 5, 60, 70);
    EXPECT_EQ(first.MoveWindow(0, 0, 10, 10, 1), 0u);
    EXPECT_EQ(page->geometry(), QRect(4, 5, 60, 70));
}

TEST_F(FwTest, ThePagesBackgroundBitPaintsTheButtonFace)
{
    LcPropertyPage page;
    page.resize(40, 30);
    // Button and Window get clearly different colours, so the one pixel in the middle of the 40 by
    // 30 page tells which of them filled it.
    QPalette palette = page.palette();
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    EXPECT_EQ(page.grab().toImage().pixelColor(20, 15), QColor(250, 250, 250));
    // Auto-fill stays on and paints the Window colour first, so the page's own painting has to
    // cover it for the Button colour to show.
    page.LFM_ModifyStyle(0, LcPropertyPage::kAutoPaint);
    EXPECT_TRUE(page.PaintsBackground());
    EXPECT_EQ(page.grab().toImage().pixelColor(20, 15), QColor(10, 200, 30));
}
