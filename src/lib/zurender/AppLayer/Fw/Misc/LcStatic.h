#pragma once
// LcStatic: a one-line static text that shortens its caption with "..."
// when it does not fit: characters are dropped from the end until the rest
// and "..." fit, down to "..." alone. The caption is centred vertically,
// and horizontally when asked; a disabled static draws in grey.
//
// When the mouse moves over a static too narrow for its caption, a pop-up
// over it shows the whole caption until the mouse leaves the pop-up.
#include <QPointer>
#include <QString>
#include <QWidget>

class QFont;
class QFontMetrics;
class LcStaticPopup;

class LcStatic : public QWidget
{
public:
    static constexpr const char *kEllipsis = "...";

    // The font is not owned; null takes the window's font.
    explicit LcStatic(const QFont *font = nullptr, QWidget *parent = nullptr);

    void SetCaption(const QString &caption);
    const QString &GetCaption() const { return m_caption; }
    void SetCentred(bool centred);
    // The text drawn now, in the width the static has.
    QString DrawnText() const;
    // The caption as drawn in width pixels with the metrics.
    static QString Shorten(const QFontMetrics &metrics, const QString &caption, int width);
    // The pop-up showing the whole caption, or null.
    LcStaticPopup *Popup() const;
    // Closes the pop-up (it asks for this once the mouse leaves it).
    void ClosePopup();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QFont DrawingFont() const;

    QString m_caption;
    const QFont *m_font;
    bool m_centred = false;
    QPointer<LcStatic> m_popup;
};
