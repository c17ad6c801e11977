#pragma once
// LcOmRuleRichEditCtrl: the sentence of a rule in the rule edit dialog, a
// read-only text whose parameters are links: every link is underlined in
// the highlight colour, the one under the pointer in red, and the pointer
// shows the link cursor over a link. A left click or a double click on a
// link opens the parameter dialog for that parameter; a click elsewhere
// does nothing.
//
// A point is on a link only when it lies within the rectangle of one of
// the link's characters widened by kHitMargin pixels on each side, so a
// click past the end of a line or below the text is on none.

#include <QTextEdit>

class LcOmRuleEditDlg;

class LcOmRuleRichEditCtrl : public QTextEdit
{
public:
    static constexpr int kHitMargin = 2;

    explicit LcOmRuleRichEditCtrl(QWidget *parent = nullptr);
    void SetOwner(LcOmRuleEditDlg *owner) { m_owner = owner; }

    // The index of the link under the point (viewport coordinates), or -1.
    // With highlight the links are drawn anew, the hit one in red.
    int HitTestLink(int x, int y, bool highlight);
    // The link under the pointer's present position, drawn.
    void HighlightAtCursor();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The offset of the character whose widened rectangle holds the point,
    // or -1.
    int CharacterAt(const QPoint &point) const;
    void ShowCursorFor(int link);
    void Click(QMouseEvent *event);

    LcOmRuleEditDlg *m_owner = nullptr;
};
