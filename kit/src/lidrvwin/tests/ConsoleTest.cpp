// The driver's text console: output through the kit's text-output call,
// the ring of 200 line records, and line input driven by key events posted
// to the console before the call runs its event loop (Enter, a full
// buffer, Ctrl+C, recall of an earlier line); in embedded mode both calls
// fail.
#include "WinDriverFixture.h"
#include "wn_text.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>

namespace
{

// Posts key presses to the console widget, calls the driver and compares the returned count, the
// caller's buffer and the console's line records. Each test begins with StartWith, because the
// widget is obtained from the started driver; 0 gives a console and 16 none. A posted key waits in
// Qt's queue until events are handled, so the keys, including the one that ends the input, are
// queued before the input call.
class ConsoleTest : public WinDriverTest
{
protected:
    RlWnConsole *Console()
    {
        // The downcast is unchecked, and a null widget stays null through it. EXPECT_NE does not
        // stop a test, so callers that go on to use the pointer assert it again.
        auto *console = static_cast<RlWnConsole *>(LiDrvWinConsoleWidget());
        EXPECT_NE(console, nullptr);
        return console;
    }
    void Type(const std::string &text)
    {
        // A lower-case letter gets its own key code, so 'c' becomes Key_A + 2. Other characters
        // fall back to Key_A and differ in the event's text alone.
        for (char c : text)
            Key(Qt::Key_A + (c >= 'a' && c <= 'z' ? c - 'a' : 0), QString(QChar(c)));
    }
    void Key(int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The event must come from the heap, because postEvent takes ownership and Qt deletes it
        // after delivery.
        QCoreApplication::postEvent(LiDrvWinConsoleWidget(),
                                    new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    }
};

TEST_F(ConsoleTest, LineFeedStartsASecondLine)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    RlWnConsole *console = Console();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Rayloom Application"));
    ASSERT_EQ(LiDriverTextOutput(nullptr, "a\nb"), 0u);
    ASSERT_EQ(console->LineCount(), 2);
    EXPECT_EQ(console->LineAt(0).text, "a");
    EXPECT_EQ(console->LineAt(1).text, "b");
    EXPECT_EQ(console->CaretX(), RlWnConsole::kMargin + QFontMetrics(console->font()).horizontalAdvance('b'));
}

TEST_F(ConsoleTest, TabIsDroppedAndControlCharactersBeep)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    RlWnConsole *console = Console();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(LiDriverTextOutput(nullptr, "x\ty"), 0u);
    EXPECT_EQ(console->CurrentLine().text, "xy");
    EXPECT_EQ(console->Beeps(), 0);
    // The hex escape ends at 'z', which is no hex digit, so the string is byte 1, 'z' and a
    // carriage return. The single beep leaves none for the return, which starts the second line.
    ASSERT_EQ(LiDriverTextOutput(nullptr, "\x01z\r"), 0u);
    EXPECT_EQ(console->Beeps(), 1);
    EXPECT_EQ(console->LineAt(0).text, "xyz");
    EXPECT_EQ(console->LineCount(), 2);
}

TEST_F(ConsoleTest, TheTwoHundredAndFirstLineReusesTheOldestRecord)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    RlWnConsole *console = Console();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(LiDriverTextOutput(nullptr, "first"), 0u);
    // The address is kept to prove reuse of the record itself, not just equal text. "first" and
    // 199 more lines fill the ring; "\nlast" must then land here while index 0 moves on to
    // "line1".
    const RlWnConsole::Line *oldest = &console->LineAt(0);
    for (int i = 1; i < RlWnConsole::kLines; ++i)
        ASSERT_EQ(LiDriverTextOutput(nullptr, ("\nline" + std::to_string(i)).c_str()), 0u);
    ASSERT_EQ(console->LineCount(), 200);
    EXPECT_EQ(console->LineAt(0).text, "first");
    ASSERT_EQ(LiDriverTextOutput(nullptr, "\nlast"), 0u);
    EXPECT_EQ(console->LineCount(), 200);
    EXPECT_EQ(&console->CurrentLine(), oldest);
    EXPECT_EQ(console->CurrentLine().text, "last");
    EXPECT_EQ(console->LineAt(0).text, "line1");
}

TEST_F(ConsoleTest, LongTextWrapsBeforeTheRightMargin)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    RlWnConsole *console = Console();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(LiDriverTextOutput(nullptr, std::string(400, 'm').c_str()), 0u);
    EXPECT_GT(console->LineCount(), 1);
    for (int i = 0; i < console->LineCount(); ++i)
        EXPECT_LE(
            QFontMetrics(console->font()).horizontalAdvance(QString::fromStdString(console->LineAt(i).text)),
            console->width());
}

TEST_F(ConsoleTest, SizeOneAnswersAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    char buffer[4] = {'x', 'x', 'x', 0};
    // No key is queued, so a call that waited for input would not return.
    EXPECT_EQ(LiDrvWinTextInput(buffer, 1), 0);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(LiDrvWinTextInput(buffer, 0), 0);
}

TEST_F(ConsoleTest, InputEndsAtEnterAndRecallStoresALineOnce)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    RlWnConsole *console = Console();
    ASSERT_NE(console, nullptr);
    char buffer[32];
    Type("hi");
    Key(Qt::Key_Backspace);
    Type("o");
    Key(Qt::Key_Return, "\r");
    ASSERT_EQ(LiDrvWinTextInput(buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ho");
    // Up recalls "ho"; Enter returns it and does not store it again.
    Key(Qt::Key_Up);
    Key(Qt::Key_Return, "\r");
    ASSERT_EQ(LiDrvWinTextInput(buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ho");
    EXPECT_EQ(console->Recalled(), std::vector<std::string>{"ho"});
    // Escape erases what was typed.
    Type("zz");
    Key(Qt::Key_Escape);
    Type("ok");
    Key(Qt::Key_Enter, "\r");
    ASSERT_EQ(LiDrvWinTextInput(buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, "ok");
    EXPECT_EQ(console->Recalled(), (std::vector<std::string>{"ho", "ok"}));
}

TEST_F(ConsoleTest, FullBufferAnswersTheSizeAndKeepsTheCharacter)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    char buffer[3];
    Type("abc");
    Key(Qt::Key_Return, "\r");
    // Three bytes hold two characters and the terminator. The answer 3 is therefore the buffer
    // size, not the stored length, and 'c' waits for the next call, which answers 1.
    ASSERT_EQ(LiDrvWinTextInput(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "ab");
    ASSERT_EQ(LiDrvWinTextInput(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "c");
}

TEST_F(ConsoleTest, CtrlCInterruptsTheInput)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    char buffer[8];
    Type("ab");
    Key(Qt::Key_C, "\x03", Qt::ControlModifier);
    EXPECT_EQ(LiDrvWinTextInput(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ConsoleTest, CtrlCOutsideInputIsTheInterrupt)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(0));
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 0u);
    Key(Qt::Key_C, "\x03", Qt::ControlModifier);
    // Nothing runs the event loop after the post, so this check has to deliver the key itself.
    // Reading the interrupt also clears it.
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 64u);
    EXPECT_EQ(LiDriverCheckInterrupt(nullptr), 0u);
}

TEST_F(ConsoleTest, EmbeddedModeHasNoConsole)
{
    ASSERT_NO_FATAL_FAILURE(StartWith(16));
    EXPECT_EQ(LiDrvWinConsoleWidget(), nullptr);
    EXPECT_EQ(LiDriverTextOutput(nullptr, "a"), 16u);
    char buffer[8];
    EXPECT_EQ(LiDrvWinTextInput(buffer, sizeof buffer), -1);
}

} // namespace
