// The display driver's text console: a scrolling window of the kit's text
// output and the line input with a recall list. Lines live in a ring of
// 200 records, so the 201st line reuses the oldest record; the recall list
// is a ring of 26 lines of up to 160 bytes. Output draws at a caret that
// starts at x 10 and wraps before the right margin; input runs the
// thread's event loop until Enter, Ctrl+C, a full buffer or a wrap ends
// the line.
#pragma once

#include "lisystem.h"

#include <QWidget>

#include <array>
#include <string>

class RlWnConsole : public QWidget
{
public:
    static constexpr int kLines = 200;
    static constexpr int kRecall = 26;
    static constexpr size_t kRecallBytes = 160;
    static constexpr int kMargin = 10;

    struct Line
    {
        std::string text;
        // Where the current input starts within the line.
        size_t inputStart = 0;
    };

    explicit RlWnConsole(const QString &title);

    // Appends the text: 0.
    LtStatus Output(const char *text);
    // One typed line into buffer (size - 1 characters at most): the
    // characters read, size when the buffer filled, -1 when interrupted
    // or the application quits; a size below 2 answers 0 at once.
    LtInt32 Input(char *buffer, LtInt32 size);

    // The line records, oldest first (count of them, at most 200).
    int LineCount() const { return m_written; }
    const Line &LineAt(int fromOldest) const;
    const Line &CurrentLine() const { return m_lines[m_current]; }
    int CaretX() const { return m_caretX; }
    int Beeps() const { return m_beeps; }
    // The recall list's entries, oldest first.
    std::vector<std::string> Recalled() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class End
    {
        None,
        Line,
        Full,
        Interrupt
    };
    void NewLine();
    void Put(char c);
    void Beep();
    void EraseInput();
    void ReplaceInput(const std::string &text);
    void EndInput(End why);
    int CharWidth(char c) const;

    std::array<Line, kLines> m_lines{};
    int m_written = 1;
    int m_current = 0;
    int m_caretX = kMargin;
    int m_caretRow = 0;
    int m_beeps = 0;
    // Input.
    bool m_active = false;
    char *m_buffer = nullptr;
    LtInt32 m_capacity = 0;
    LtInt32 m_typed = 0;
    End m_end = End::None;
    // Recall ring.
    std::array<std::string, kRecall> m_recall{};
    int m_next = 0;
    int m_oldest = 0;
    int m_stored = 0;
    int m_recalling = -1;
};
