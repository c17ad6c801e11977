// The comment edit dialog: the edit's title only for an existing comment,
// the four status texts in value order with the status selected, OK taking
// the typed text and chosen status while Cancel keeps what it was given, a
// status without a text kept unless one is chosen, and the text and buttons
// following the window's edges.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <string>

#include "../TestQtApplication.h"
#include "../dialog/DialogTestSupport.h"
#include "comments/LcOmFindCommentList.h"
#include "comments/LcOmResizableEditDlg.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::string StatusText(int status)
{
    LcUWideStringBuffer text;
    LcOmFindCommentList::GetStatusText(status, &text);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString())).toStdString();
}

// The edit's title: the table's text, or the default without one.
std::string EditTitle()
{
    LcUWideStringBuffer fallback;
    fallback.SetFromUTF8String(LcOmResizableEditDlg::kTitleDefault);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(LcUResource::FindString(
                                  LcOmResizableEditDlg::kTitleKey, fallback.GetString())))
        .toStdString();
}

} // namespace

TEST(ResizableEditDlg, TitleStatusListAndTheAnswersOfOkAndCancel)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    const struct
    {
        const char *what;
        const char *text;
        int status;
        std::string title;
        int selected;
        bool ok;
        std::string typed;
        int chosen;
        std::string text_after;
        int status_after;
    } cases[] = {
        {"a new comment", nullptr, 0, "", 0, true, "fresh", 2, "fresh", 2},
        {"an edit", "old text", 1, EditTitle(), 1, true, "new text", 3, "new text", 3},
        {"an edit of an empty body", "", 3, EditTitle(), 3, true, "filled", 3, "filled", 3},
        {"cancelled", "old text", 1, EditTitle(), 1, false, "typed", 0, "old text", 1},
        // A status without a text selects nothing and is kept.
        {"an unknown status", "old", 7, EditTitle(), -1, true, "old", -1, "old", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LcOmResizableEditDlg dialog(LcOmResizableEditDlg::kTemplate, c.text, LcOpComment::EStatus(c.status));
        dialog.setWindowTitle(QStringLiteral("template title"));
        dialog.show();
        ASSERT_NE(dialog.GetTextEdit(), nullptr);
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.title.empty() ? "template title" : c.title);
        QComboBox *box = dialog.GetStatusBox();
        ASSERT_EQ(box->count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(box->itemText(i).toStdString(), StatusText(i));
        EXPECT_EQ(box->currentIndex(), c.selected);
        EXPECT_EQ(dialog.GetTextEdit()->toPlainText().toStdString(), c.text ? c.text : "");
        dialog.GetTextEdit()->setPlainText(QString::fromStdString(c.typed));
        if (c.chosen >= 0)
            box->setCurrentIndex(c.chosen);
        if (c.ok)
            dialog.GetOkButton()->click();
        else
            dialog.reject();
        EXPECT_EQ(dialog.result(), c.ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        EXPECT_EQ(dialog.GetText().toStdString(), c.text_after);
        EXPECT_EQ(int(dialog.GetStatus()), c.status_after);
    }
}

TEST(ResizableEditDlg, TheTextFollowsEveryEdgeAndTheButtonsTheBottomRight)
{
    TestQtApplication();
    DialogTestSettings settings;
    LcUSysRegistry::Scope registry;
    LcOmResizableEditDlg dialog(LcOmResizableEditDlg::kTemplate, "text", LcOpComment::eSTATUS_NEW);
    dialog.show();
    // The display's own placing of a new window comes in as events: the
    // picture is taken once the window is shown and its layout done, and
    // the resize is looked at once the dialog has taken it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    const QSize before = dialog.size();
    const QRect text = dialog.GetTextEdit()->geometry();
    const QRect ok = dialog.GetOkButton()->geometry();
    const QRect status = dialog.GetStatusBox()->geometry();
    const QSize after = before + QSize(100, 60);
    dialog.resize(after);
    for (int i = 0; i < 1000 && (dialog.size() != after || dialog.GetTextEdit()->geometry() == text); ++i) {
        QApplication::processEvents();
        if (dialog.size() != after)
            dialog.resize(after);
    }
    EXPECT_EQ(dialog.GetTextEdit()->geometry(), text.adjusted(0, 0, 100, 60));
    EXPECT_EQ(dialog.GetOkButton()->geometry(), ok.translated(100, 60));
    EXPECT_EQ(dialog.GetStatusBox()->geometry(), status.translated(0, 60));
}
