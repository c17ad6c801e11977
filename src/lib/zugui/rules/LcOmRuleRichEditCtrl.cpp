/*
 * Turns pointer positions into parameter numbers. A point is first resolved to a character of the
 * text, then to the owner's link range that holds it; moving the pointer redraws the links, and a
 * click passes the link's index to the owner, which edits that parameter. The ranges belong to the
 * owner and are asked for on each test, so they must match the text shown at that moment.
 */
#include "rules/LcOmRuleRichEditCtrl.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "rules/LcOmRuleEditDlg.h"
#include "text/LcOmWin32BasicString.h"
#include "text/LcOmWin32Cursor.h"

namespace
{

// The link cursor of the resource module.
constexpr unsigned kLinkCursor = 13137;

} // namespace

LcOmRuleRichEditCtrl::LcOmRuleRichEditCtrl(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Without tracking, Qt sends move events only while a button is held, and the red link would
    // not follow the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

int LcOmRuleRichEditCtrl::CharacterAt(const QPoint &point) const
{
    const QTextCursor near = cursorForPosition(point);
    // The count includes the final paragraph separator, which is no character of the sentence.
    const int length = document()->characterCount() - 1;
    // The nearest boundary lies before or after the character hit.
    for (int offset : {near.position() - 1, near.position()}) {
        if (offset < 0 || offset >= length)
            continue;
        QTextCursor before(document());
        before.setPosition(offset);
        QTextCursor after(document());
        after.setPosition(offset + 1);
        const QRect start = cursorRect(before);
        const QRect end = cursorRect(after);
        // A character at the end of a wrapped line ends on the next line.
        if (end.top() != start.top() || end.left() < start.left())
            continue;
        const QRect character(QPoint(start.left(), start.top()), QPoint(end.left(), start.bottom()));
        if (character.adjusted(-kHitMargin, -kHitMargin, kHitMargin, kHitMargin).contains(point))
            return offset;
    }
    return -1;
}

// Ranges are half-open: a link (3, 7) holds the offsets 3 to 6. A parameter without a place in the
// sentence has the range (-1, -1) and is passed over but still counted, so the answer is also the
// parameter's index.
int LcOmRuleRichEditCtrl::HitTestLink(int x, int y, bool highlight)
{
    const std::vector<LcOmRuleText::Range> none;
    const std::vector<LcOmRuleText::Range> &links = m_owner ? m_owner->GetLinks() : none;
    const int offset = CharacterAt(QPoint(x, y));
    int hit = -1;
    for (size_t i = 0; offset >= 0 && i < links.size() && hit < 0; ++i)
        if (links[i].first >= 0 && offset >= links[i].first && offset < links[i].second)
            hit = int(i);
    if (highlight) {
        QList<QTextEdit::ExtraSelection> marks;
        for (size_t i = 0; i < links.size(); ++i) {
            if (links[i].first < 0 || links[i].second <= links[i].first)
                continue;
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(document());
            mark.cursor.setPosition(links[i].first);
            mark.cursor.setPosition(links[i].second, QTextCursor::KeepAnchor);
            mark.format.setFontUnderline(true);
            mark.format.setForeground(int(i) == hit ? QColor(255, 0, 0)
                                                    : palette().color(QPalette::Highlight));
            marks.push_back(mark);
        }
        // Replaces the whole former set, which takes the red off a link the pointer has left; the
        // document itself is not changed.
        setExtraSelections(marks);
        ShowCursorFor(hit);
        viewport()->repaint();
    }
    return hit;
}

void LcOmRuleRichEditCtrl::HighlightAtCursor()
{
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    HitTestLink(at.x(), at.y(), true);
}

void LcOmRuleRichEditCtrl::ShowCursorFor(int link)
{
    if (link < 0) {
        viewport()->setCursor(Qt::ArrowCursor);
        return;
    }
    const QCursor cursor = LcOmWin32Cursor::LoadCursor(LcOmWin32GetGResourceHandle(), kLinkCursor);
    // When the resource gives no bitmap cursor, the platform's pointing hand is used.
    viewport()->setCursor(cursor.shape() == Qt::BitmapCursor ? cursor : QCursor(Qt::PointingHandCursor));
}

void LcOmRuleRichEditCtrl::Click(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_owner)
        return;
    const QPoint at = event->position().toPoint();
    const int link = HitTestLink(at.x(), at.y(), false);
    if (link >= 0)
        m_owner->EditParameter(link);
}

void LcOmRuleRichEditCtrl::mousePressEvent(QMouseEvent *event)
{
    Click(event);
    event->accept();
}

void LcOmRuleRichEditCtrl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt reports the second press of a quick pair as a double click instead of a press, so it is
    // handled here as well.
    Click(event);
    event->accept();
}

void LcOmRuleRichEditCtrl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    HitTestLink(at.x(), at.y(), true);
    event->accept();
}

void LcOmRuleRichEditCtrl::leaveEvent(QEvent *event)
{
    // A point far outside the text hits no link, so the links are redrawn with none in red.
    HitTestLink(-1000, -1000, true);
    QTextEdit::leaveEvent(event);
}

void LcOmRuleRichEditCtrl::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    // A selection left after the base class took the focus is dropped, keeping the cursor's
    // position.
    QTextCursor collapsed = textCursor();
    collapsed.clearSelection();
    setTextCursor(collapsed);
}
