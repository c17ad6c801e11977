// The display driver's text console (see wn_text.h).
#include "wn_text.h"

#include "wn_state.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace
{

// The console's client area: 80 average characters wide plus a margin for
// the scroll bar, 20 lines high.
constexpr int kColumns = 80;
constexpr int kRows = 20;
constexpr int kFrameExtra = 19;
constexpr int kScrollBarWidth = 16;
constexpr char kCtrlC = 3;

bool Printable(int c)
{
    // Only plain ASCII from space to tilde counts, so DEL and bytes above it are refused.
    return c >= ' ' && c <= '~';
}

} // namespace

RlWnConsole::RlWnConsole(const QString &title)
{
    setWindowTitle(title.isEmpty() ? QStringLiteral("Rayloom Application") : title);
    setFocusPolicy(Qt::StrongFocus);
    const QFontMetrics metrics(font());
    resize(kColumns * metrics.averageCharWidth() + kScrollBarWidth + kFrameExtra,
           kRows * metrics.height() + kFrameExtra);
}

const RlWnConsole::Line &RlWnConsole::LineAt(int fromOldest) const
{
    // The first of m_written records lies m_written - 1 slots behind m_current; adding kLines
    // keeps the modulo operand from going negative. After 201 lines m_current is 0 and m_written
    // 200, so the oldest is (0 - 199 + 200) % 200 = 1. An index out of range is clamped to the
    // nearest record.
    const int oldest = (m_current - (m_written - 1) + kLines) % kLines;
    return m_lines[(oldest + std::clamp(fromOldest, 0, m_written - 1)) % kLines];
}

std::vector<std::string> RlWnConsole::Recalled() const
{
    std::vector<std::string> out;
    for (int i = 0; i < m_stored; ++i)
        out.push_back(m_recall[(m_oldest + i) % kRecall]);
    return out;
}

int RlWnConsole::CharWidth(char c) const
{
    return QFontMetrics(font()).horizontalAdvance(QChar(c));
}

void RlWnConsole::Beep()
{
    ++m_beeps;
    QApplication::beep();
}

void RlWnConsole::NewLine()
{
    m_caretX = kMargin;
    // The inner max guards the division against a font height of 0, and the outer one keeps at
    // least one row in a very low window. The caret row stops at the last row that fits.
    const int fit = std::max(1, (height() - 2 * kMargin) / std::max(1, QFontMetrics(font()).height()));
    if (m_caretRow + 1 < fit)
        ++m_caretRow;
    m_current = (m_current + 1) % kLines;
    // The slot may hold the oldest line once the ring has gone round, so both its text and its
    // inputStart are reset before use.
    m_lines[m_current] = Line{};
    m_written = std::min(m_written + 1, kLines);
    update();
}

// Puts one printable character at the caret, wrapping first when it would
// pass the right margin by more than the widest character.
void RlWnConsole::Put(char c)
{
    const int w = CharWidth(c);
    const int widest = QFontMetrics(font()).maxWidth();
    if (m_caretX + w - (width() - kMargin) > widest)
        NewLine();
    m_lines[m_current].text.push_back(c);
    m_caretX += w;
    update();
}

LtStatus RlWnConsole::Output(const char *text)
{
    if (!text)
        return 0;
    for (const char *p = text; *p; ++p) {
        const char c = *p;
        // Each of the two characters starts a line, so a pair of them advances two lines. A tab is
        // dropped silently, while other unprintable bytes beep.
        if (c == '\n' || c == '\r')
            NewLine();
        else if (c == '\t')
            continue;
        else if (Printable(static_cast<unsigned char>(c)))
            Put(c);
        else
            Beep();
    }
    return 0;
}

void RlWnConsole::EraseInput()
{
    Line &line = m_lines[m_current];
    // Text before inputStart, such as a prompt put out earlier, stays. The min stops resize from
    // padding a line that is shorter than inputStart.
    line.text.resize(std::min(line.text.size(), line.inputStart));
    m_typed = 0;
    if (m_buffer)
        m_buffer[0] = 0;
    QFontMetrics metrics(font());
    m_caretX = kMargin + metrics.horizontalAdvance(QString::fromStdString(line.text));
    update();
}

void RlWnConsole::ReplaceInput(const std::string &text)
{
    EraseInput();
    for (char c : text) {
        // A recalled entry may be longer than this call's buffer; the rest is cut off. m_capacity
        // is size - 1, so the terminator written after each character still fits.
        if (m_typed >= m_capacity)
            break;
        m_buffer[m_typed++] = c;
        m_buffer[m_typed] = 0;
        Put(c);
    }
}

void RlWnConsole::EndInput(End why)
{
    // The first reason wins until Input resets m_end, so a later key cannot change how the line
    // ended.
    if (m_end == End::None)
        m_end = why;
}

LtInt32 RlWnConsole::Input(char *buffer, LtInt32 size)
{
    // Below 2 there is no room for a character and its terminator; a buffer of one byte still gets
    // an empty string.
    if (!buffer || size < 2) {
        if (buffer && size == 1)
            buffer[0] = 0;
        return 0;
    }
    m_buffer = buffer;
    m_capacity = size - 1;
    m_typed = 0;
    m_buffer[0] = 0;
    m_end = End::None;
    m_recalling = -1;
    // Marks where typing begins on the current line, which may already hold output; EraseInput
    // cuts back to here.
    m_lines[m_current].inputStart = m_lines[m_current].text.size();
    m_active = true;
    while (m_end == End::None && !QCoreApplication::closingDown()) {
        if (!QCoreApplication::instance())
            break;
        // Sleeps until events arrive; keyPressEvent, called from inside this call, fills the
        // buffer and sets m_end. Other handlers of the thread run here too.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    m_active = false;
    const End end = m_end;
    // The buffer belongs to the caller, so the pointer is dropped before returning.
    m_buffer = nullptr;
    // None means that the loop stopped because the application is going away, which is answered
    // like an interrupt.
    if (end == End::Interrupt || end == End::None)
        return -1;
    // A non-empty line goes into the recall ring unless it is the entry it
    // was recalled from.
    const std::string line(buffer, static_cast<size_t>(m_typed));
    const bool unchanged = m_recalling >= 0 && m_recall[m_recalling] == line;
    if (!line.empty() && !unchanged) {
        m_recall[m_next] = line.substr(0, kRecallBytes - 1);
        m_next = (m_next + 1) % kRecall;
        if (m_stored < kRecall)
            ++m_stored;
        else
            m_oldest = (m_oldest + 1) % kRecall;
    }
    // The size is one more than m_typed can reach, so it marks a full buffer unmistakably: with
    // size 5, four characters and Enter answer 4, while a fifth character answers 5.
    return end == End::Full ? size : m_typed;
}

void RlWnConsole::keyPressEvent(QKeyEvent *event)
{
    if (!m_active) {
        // Outside input, Ctrl+C is the user's interrupt of the running work.
        if ((event->modifiers() & Qt::ControlModifier) && event->key() == Qt::Key_C) {
            if (RlWnState *s = RlWnStateGet())
                s->interrupted = true;
            return;
        }
        event->ignore();
        return;
    }
    const int key = event->key();
    const QString text = event->text();
    // Keys that come after the line ended, in the same batch of events,
    // wait for the next input in the order they came.
    if (m_end != End::None) {
        // A new event is made because postEvent takes ownership of what it is given, and the one
        // being handled is not ours to give.
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key, event->modifiers(), text));
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Ctrl+C is recognised by its key or by its control character. The input is erased first, so
    // the caller gets an empty string along with the -1.
    if ((ctrl && key == Qt::Key_C) || (!text.isEmpty() && text[0].unicode() == kCtrlC)) {
        EraseInput();
        EndInput(End::Interrupt);
        return;
    }
    switch (key) {
    case Qt::Key_Backspace:
        if (m_typed > 0) {
            m_buffer[--m_typed] = 0;
            m_lines[m_current].text.pop_back();
            m_caretX = kMargin + QFontMetrics(font()).horizontalAdvance(
                                     QString::fromStdString(m_lines[m_current].text));
            update();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NewLine();
        EndInput(End::Line);
        return;
    case Qt::Key_Escape:
        EraseInput();
        return;
    case Qt::Key_Tab:
        Beep();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (m_stored == 0)
            return;
        // m_next is the slot to be written next, so the newest entry is one behind it; with m_next
        // at 0 that is slot 25.
        const int newest = (m_next - 1 + kRecall) % kRecall;
        // Up starts at the newest entry and stops at the oldest; Down does nothing at the newest
        // or before any recall. m_recalling stays set after the text is edited, and Input uses it
        // to tell whether the line changed.
        if (key == Qt::Key_Up) {
            if (m_recalling < 0)
                m_recalling = newest;
            else if (m_recalling != m_oldest)
                m_recalling = (m_recalling - 1 + kRecall) % kRecall;
        } else {
            if (m_recalling < 0 || m_recalling == newest)
                return;
            m_recalling = (m_recalling + 1) % kRecall;
        }
        ReplaceInput(m_recall[m_recalling]);
        return;
    }
    default:
        break;
    }
    if (text.isEmpty())
        return;
    const char16_t c = text[0].unicode();
    if (c == '\n') {
        Beep();
        return;
    }
    if (c > 0x7E || !Printable(c))
        return;
    // Filling the last place does not end the input, so Enter can still follow; only the next
    // character does.
    if (m_typed >= m_capacity) {
        // The character waits for the next input.
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, key, event->modifiers(), text));
        EndInput(End::Full);
        return;
    }
    const int rowBefore = m_current;
    Put(static_cast<char>(c));
    m_buffer[m_typed++] = static_cast<char>(c);
    m_buffer[m_typed] = 0;
    // NewLine moves m_current to another slot, so a changed index means that Put wrapped. The
    // wrapping character is already in the buffer and counts as part of this line.
    if (m_current != rowBefore)
        EndInput(End::Line);
}

void RlWnConsole::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    const QFontMetrics metrics(font());
    const int fit = std::max(1, (height() - 2 * kMargin) / std::max(1, metrics.height()));
    const int shown = std::min(fit, m_written);
    for (int i = 0; i < shown; ++i) {
        // The window shows the last lines that fit: with 50 written and 21 fitting, records 29 to
        // 49.
        const Line &line = LineAt(m_written - shown + i);
        // drawText takes the baseline, hence the ascent added to the row's top.
        painter.drawText(kMargin, kMargin + i * metrics.height() + metrics.ascent(),
                         QString::fromStdString(line.text));
    }
}

void RlWnConsole::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void RlWnConsole::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
