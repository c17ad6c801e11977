#pragma once
// LcGenStatic: a static that shows a label, a picture or a hyperlink; the
// framework's buttons use it for their labels. A hyperlink shows its text
// in blue with the hand cursor and opens it when clicked.
//
// The label of a hyperlink comes from wherever the application got it, so
// it is opened only when it is a web or mail address (http, https, mailto)
// and through the desktop's URL handler; nothing is written to disk and no
// other kind of address (files, programs) is ever opened.
#include <QLabel>

class QPixmap;

class LcGenStatic : public QLabel
{
public:
    explicit LcGenStatic(int hyperlink, QWidget *parent = nullptr);

    int IsHyperlink() const { return m_hyperlink; }
    int IsHovering() const { return m_hovering; }
    unsigned GetControlId() const { return m_controlId; }
    void SetControlId(unsigned id) { m_controlId = id; }

    // Whether text is an address a hyperlink may open.
    static bool IsOpenableAddress(const QString &text);
    // Opens text through the desktop when it is openable: true when it was
    // handed on.
    static bool OpenAddress(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_hyperlink;
    int m_hovering = 0;
    unsigned m_controlId = 0;
};

// A generic static of kind 0 (picture), 1-10 (text; even kinds centred, 7
// and 8 hyperlinks) in parent; null for a kind above 10 or no parent. Text
// kinds take the application's font. Each static made takes the next
// control id of a counter shared by all.
LcGenStatic *LfCreateGenStatic(QWidget *parent, const char *text, const QPixmap *bitmap, unsigned kind);
