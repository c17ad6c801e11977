// The string dialog: the answer cut to the caller's buffer without
// splitting a character, -1 when not closed with OK.
#include "Dialogs/LcStringDlg.h"
#include "FwTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

TEST(LcStringDlgCopy, AnAnswerIsCutToTheBufferOnACharacterBoundary)
{
    struct Case
    {
        const char *answer;
        unsigned size;
        const char *expected;
        int length;
    };
    const Case cases[] = {
        {"abcdef", 4, "abc", 3},
        {"abc", 4, "abc", 3},
        {"ab", 4, "ab", 2},
        {"", 1, "", 0},
        {"abc", 1, "", 0},
        // "é" is two bytes: it goes whole or not at all.
        {"a\xc3\xa9z", 3, "a", 1},
        {"a\xc3\xa9z", 4, "a\xc3\xa9", 3},
        // A three-byte character at the cut.
        {"\xe2\x82\xac\xe2\x82\xac", 6, "\xe2\x82\xac", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(LcStringDlg::CopyAnswer(QByteArray(c.answer), buffer, c.size), c.length);
        EXPECT_STREQ(buffer, c.expected);
        // Nothing written past the buffer the caller gave.
        EXPECT_EQ(buffer[c.size], '#');
    }
    EXPECT_EQ(LcStringDlg::CopyAnswer(QByteArray("abc"), nullptr, 4), 0);
}

namespace
{
void AnswerNextDialog(const QString &text, bool ok)
{
    QTimer::singleShot(0, [text, ok] {
        auto *dialog = dynamic_cast<LcStringDlg *>(QApplication::activeModalWidget());
        if (!dialog) {
            AnswerNextDialog(text, ok);
            return;
        }
        dialog->Edit()->setText(text);
        if (ok)
            dialog->accept();
        else
            dialog->reject();
    });
}
} // namespace

TEST_F(FwTest, AskShowsItsTextsAndAnswersWhatWasTyped)
{
    LcStringDlg dialog;
    char buffer[4] = {};
    AnswerNextDialog("abcdef", true);
    EXPECT_EQ(dialog.Ask(buffer, sizeof buffer, "Caption", "Prompt:", "first"), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(dialog.windowTitle(), "Caption");
    EXPECT_EQ(dialog.Prompt()->text(), "Prompt:");
    std::strcpy(buffer, "old");
    AnswerNextDialog("ignored", false);
    EXPECT_EQ(dialog.Ask(buffer, sizeof buffer, "Caption", "Prompt:", "first"), -1);
    EXPECT_STREQ(buffer, "old");
    // The default shows in the edit when the dialog opens.
    QTimer::singleShot(0, [&dialog] {
        EXPECT_EQ(dialog.Edit()->text(), "start");
        dialog.accept();
    });
    EXPECT_EQ(dialog.Ask(buffer, sizeof buffer, "", nullptr, "start"), 3);
    EXPECT_STREQ(buffer, "sta");
}
