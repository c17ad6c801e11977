// The notice window: text collection with its line breaks and prefixes,
// the flag words, the progress part, and ending with and without text.
#include "FwTestSupport.h"

#include "Dialogs/LcNoticeDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

TEST_F(FwTest, ANoticeWindowCollectsLinesAndPrefixesWhileItExists)
{
    auto *notice = new LcNoticeDlg;
    QPointer<LcNoticeDlg> alive = notice;
    EXPECT_EQ(notice->GetKind(), 567);
    EXPECT_EQ(notice->SetSubText("x"), 0x20000012u) << "no window yet";
    EXPECT_EQ(notice->Centre(), 0x20000012u);
    // Before the window: the text is kept, the prefix is not, answer 2.
    EXPECT_EQ(notice->AddText("early", "P:"), 2u);
    EXPECT_EQ(notice->Start(nullptr, 1), 0x20000012u);
    ASSERT_EQ(notice->Start(nullptr, 2), 0u);
    EXPECT_TRUE(notice->GetFlags() & LcNoticeDlg::kWindowExists);
    EXPECT_EQ(notice->AddText("one\ntwo", "Warning:"), 0u);
    EXPECT_EQ(notice->AddText("three"), 0u);
    EXPECT_EQ(notice->CollectedText(), "early\r\nWarning:one\r\ntwothree");
    EXPECT_EQ(notice->findChild<QPlainTextEdit *>("50010")->toPlainText(), "early\nWarning:one\ntwothree");
    EXPECT_EQ(notice->windowTitle(), "Notices");
    EXPECT_EQ(notice->SetTitle("Render"), 0u);
    EXPECT_EQ(notice->windowTitle(), "Render");
    // The user's OK on the modeless window closes it, and it goes.
    notice->findChild<QPushButton *>("1")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(FwTest, NoticeFlagsAddRemoveOrReplaceTheLowBits)
{
    LcNoticeDlg notice;
    ASSERT_EQ(notice.Start(nullptr, 2), 0u);
    struct Case
    {
        unsigned argument, low;
    } cases[] = {
        {0x40000000u | 0x1 | 0x8, 0x9},
        {0x80000000u | 0x8, 0x1},
        {0x204, 0x204},
        {0x40000000u | 0x100, 0x304},
        {0, 0},
    };
    for (const Case &c : cases) {
        notice.SetFlags(c.argument);
        EXPECT_EQ(notice.GetFlags() & 0xFFFF, c.low) << std::hex << c.argument;
        EXPECT_TRUE(notice.GetFlags() & LcNoticeDlg::kWindowExists) << "the upper bits keep their state";
    }
    // The progress part shows with the first percent; 50014 follows 0x8.
    auto *progress = notice.findChild<QProgressBar *>("50011");
    EXPECT_FALSE(progress->isVisibleTo(&notice));
    EXPECT_EQ(notice.SetPercent(42.7), 0u);
    EXPECT_TRUE(progress->isVisibleTo(&notice));
    EXPECT_EQ(progress->value(), 42);
    EXPECT_EQ(notice.DisableCancel(1), 0u);
    EXPECT_FALSE(notice.findChild<QPushButton *>("50014")->isEnabled());
    EXPECT_EQ(notice.DisableCancel(0), 0u);
    EXPECT_TRUE(notice.findChild<QPushButton *>("50014")->isEnabled());
    EXPECT_EQ(notice.SetSubText("Shading"), 0u);
    EXPECT_EQ(notice.findChild<QLabel *>("50012")->text(), "Shading");
    // With the progress part the dialog is taller.
    const int tall = notice.height();
    notice.SetFlags(0x80000000u | LcNoticeDlg::kProgressShown);
    EXPECT_LT(notice.height(), tall);
}

TEST_F(FwTest, ANoticeWindowThatCollectedNothingClosesOnEnd)
{
    auto *notice = new LcNoticeDlg;
    QPointer<LcNoticeDlg> alive = notice;
    ASSERT_EQ(notice->Start(nullptr, 2), 0u);
    // No modal run: End returns without anyone answering.
    EXPECT_EQ(notice->End(), 0u);
    EXPECT_FALSE(notice->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // With text, End runs it modally until the user's OK.
    notice = new LcNoticeDlg;
    alive = notice;
    notice->Start(nullptr, 2);
    notice->AddText("late");
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        auto *modal = dynamic_cast<LcNoticeDlg *>(QApplication::activeModalWidget());
        wasModal = modal == notice;
        if (modal) {
            EXPECT_TRUE(modal->findChild<QPushButton *>("1")->isEnabled());
            modal->findChild<QPushButton *>("1")->click();
        }
    });
    EXPECT_EQ(notice->End(), 0u);
    EXPECT_TRUE(wasModal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}
