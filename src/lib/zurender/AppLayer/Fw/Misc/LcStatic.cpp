#include "Misc/LcStatic.h"

#include "Misc/LcStaticPopup.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextBoundaryFinder>

namespace
{
// The colour of a disabled static's text.
constexpr QRgb kDisabledText = 0x666666;
} // namespace

LcStatic::LcStatic(const QFont *font, QWidget *parent) : QWidget(parent), m_font(font)
{
    // Moves without a button pressed reach the static, for the pop-up.
    setMouseTracking(true);
}

void LcStatic::SetCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void LcStatic::SetCentred(bool centred)
{
    m_centred = centred;
    update();
}

QFont LcStatic::DrawingFont() const
{
    return m_font ? *m_font : font();
}

QString LcStatic::Shorten(const QFontMetrics &metrics, const QString &caption, int width)
{
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    const QString ellipsis = QString::fromLatin1(kEllipsis);
    // Drop whole characters (a surrogate pair or a combined sequence counts
    // as one) from the end.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, caption);
    finder.toEnd();
    int end = caption.size();
    while (end > 0) {
        end = finder.toPreviousBoundary();
        if (end <= 0)
            break;
        const QString shortened = caption.left(end) + ellipsis;
        if (metrics.horizontalAdvance(shortened) <= width)
            return shortened;
    }
    return ellipsis;
}

QString LcStatic::DrawnText() const
{
    return Shorten(QFontMetrics(DrawingFont()), m_caption, width());
}

void LcStatic::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setFont(DrawingFont());
    if (!isEnabled())
        painter.setPen(QColor(kDisabledText));
    const Qt::Alignment align = Qt::AlignVCenter | (m_centred ? Qt::AlignHCenter : Qt::AlignLeft);
    painter.drawText(rect(), static_cast<int>(align) | Qt::TextSingleLine, DrawnText());
}

void LcStatic::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    ClosePopup();
    const int captionWidth = QFontMetrics(DrawingFont()).horizontalAdvance(m_caption);
    if (width() >= captionWidth || !parentWidget())
        return;
    auto *popup = new LcStaticPopup(m_font, parentWidget());
    popup->SetCaption(m_caption);
    popup->SetCentred(m_centred);
    popup->Show(this, captionWidth + 5, geometry());
    m_popup = popup;
}

LcStaticPopup *LcStatic::Popup() const
{
    return static_cast<LcStaticPopup *>(m_popup.data());
}

void LcStatic::ClosePopup()
{
    delete m_popup.data();
}
