// Caption-style grippers: shading, title text and focus colours.

#include "bars/CSizingControlBarCF.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QScreen>
#include <cstdlib>

#include "resource/LcUResource.h"

namespace
{

// -1 until a resource string sets it: the text then sits at the band's edge.
int s_captionOffset = -1;
// Shared by all bars, as is the offset itself. A flag of its own is needed because -1 cannot tell
// "not looked up yet" from "no string sets it".
bool s_captionOffsetRead = false;

// A resource string that is there, not empty and not "*" (which means "keep the built-in value").
bool ResourceText(const char *key, QString *out)
{
    // On every false return the output is left untouched, so a caller can pass its value in and
    // keep it when the string is missing.
    const unsigned short *text = LcUResource::FindString(key);
    if (!text || !text[0])
        return false;
    QString value = QString::fromUtf16(reinterpret_cast<const char16_t *>(text));
    if (value == QLatin1String("*"))
        return false;
    *out = value;
    return true;
}

} // namespace

CSizingControlBarCF::CSizingControlBarCF()
{
    // Chosen first, so that a usable face stands when no resource string names another one.
    m_captionFace = QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? QStringLiteral("Tahoma")
                                                                       : QStringLiteral("Arial");
    QString face;
    if (ResourceText("odview_docked_bar_title_font", &face))
        m_captionFace = face;
    // The flag is raised before the lookup, so a missing string is not searched for again by each
    // later bar.
    if (!s_captionOffsetRead) {
        s_captionOffsetRead = true;
        QString offset;
        if (ResourceText("odview_docked_bar_title_offset", &offset)) {
            // C notation: decimal, 0x hexadecimal or leading-0 octal.
            QByteArray bytes = offset.toUtf8();
            // Base 0 selects the notation: "10" gives 10, "0x10" gives 16 and "010" gives 8. Text
            // that does not start with a number gives 0, not the built-in -1.
            s_captionOffset = int(strtol(bytes.constData(), nullptr, 0));
        }
    }
    // Focus changes anywhere in the application arrive here, so the application object must exist
    // before a bar is constructed.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *) { OnUpdateCmdUI(nullptr, 0); });
}

CSizingControlBarCF::~CSizingControlBarCF()
{
    // Deleting a child that has the focus moves the focus while the bar is
    // half destroyed: the bar must not hear of it any more.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

int CSizingControlBarCF::GetCaptionOffset()
{
    return s_captionOffset;
}

void CSizingControlBarCF::OnUpdateCmdUI(QWidget *, int)
{
    if (!HasGripper())
        return;
    QWidget *focus = QApplication::focusWidget();
    // isAncestorOf is false for the bar itself, so focus on the bar and not on one of its children
    // counts as inactive, as does no focus at all.
    int active = focus && isAncestorOf(focus) ? 1 : 0;
    if (active != m_bActive) {
        m_bActive = active;
        if (GetGripper())
            GetGripper()->repaint();
    }
}

void CSizingControlBarCF::changeEvent(QEvent *event)
{
    // The title is painted only by NcPaintGripper, so a new title needs a repaint of the strip.
    // The strip can still be null here: Create sets the title before it makes the strip.
    CSizingControlBarG::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange && GetGripper())
        GetGripper()->repaint();
}

// The band is 13 pixels deep and keeps 3 free pixels between itself and the close button. For a
// strip 200 wide along the top, the button starts at x 187 and the band covers x 0 to 183, y 0 to
// 12. For a strip down the left side it covers x 0 to 12 and starts at y 15, below the button's
// last row, 11.
QRect CSizingControlBarCF::CaptionBand() const
{
    QWidget *strip = GetGripper();
    if (!strip)
        return QRect();
    QRect close = CloseButtonRect();
    // The client begins where the strip ends.
    if (IsHorzDocked()) {
        int left = kStripDepth - kGripperSize - 1;
        int top = close.top() + 14;
        return QRect(QPoint(left - 1, top), QPoint(left + 11, strip->height() - 1));
    }
    int top = kStripDepth - kGripperSize - 1;
    return QRect(QPoint(0, top - 1), QPoint(close.left() - 3 - 1, top + 11));
}

// All three pointers are written without a test and must not be null. Each pair of background and
// text comes from the same palette group, so the title keeps its contrast when the bar changes
// state.
void CSizingControlBarCF::GetCaptionColours(int active, QColor *start, QColor *end, QColor *text) const
{
    const QPalette &p = palette();
    if (active) {
        *start = p.color(QPalette::Active, QPalette::Highlight);
        *end = start->lighter(170);
        *text = p.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        *start = p.color(QPalette::Inactive, QPalette::Dark);
        *end = p.color(QPalette::Inactive, QPalette::Midlight);
        *text = p.color(QPalette::Inactive, QPalette::WindowText);
    }
}

QColor CSizingControlBarCF::SliceColour(const QColor &start, const QColor &end, int i)
{
    // Multiplying before dividing keeps the steps fine. From 0 to 128, slice 32 gets 64 and slice
    // 63 gets 126: slice 0 is exactly the start colour, while the last slice stops one step short
    // of the end colour.
    auto mix = [i](int s, int e) { return (kGradientSlices * s + i * (e - s)) / kGradientSlices; };
    return QColor(mix(start.red(), end.red()), mix(start.green(), end.green()),
                  mix(start.blue(), end.blue()));
}

QFont CSizingControlBarCF::CaptionFont() const
{
    // 8.5 points at 96 dots per inch, in pixels, whatever the display's density.
    QFont font(m_captionFace);
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Rounded to a tenth of a point. At 96 dots per inch this gives 8.5 points, at 120 it gives
    // 6.8; both come to about 11.3 pixels, which fits the band's fixed depth.
    font.setPointSizeF(double(int(85.0 * 96.0 / dpi + 0.5)) / 10.0);
    return font;
}

void CSizingControlBarCF::NcPaintGripper(QPainter &painter, const QRect &strip)
{
    if (!HasGripper())
        return;
    // A floating bar gets no caption band, only the base class's close button.
    if (isFloating()) {
        CSizingControlBarG::NcPaintGripper(painter, strip);
        return;
    }
    QRect band = CaptionBand();
    QColor start, end, text;
    GetCaptionColours(m_bActive, &start, &end, &text);
    const bool onTop = !IsHorzDocked();
    const int length = onTop ? band.width() : band.height();
    for (int i = 0; i < kGradientSlices; ++i) {
        // Each slice ends where the next begins, so rounding leaves neither gaps nor overlaps, and
        // the last one ends at the full length. With length 184 the first slices cover 0 to 2 and
        // 2 to 5. A band shorter than 64 pixels makes some slices empty; those are skipped.
        int from = i * length / kGradientSlices, to = (i + 1) * length / kGradientSlices;
        if (to <= from)
            continue;
        // On a vertical strip the slices are stacked from the foot upwards, so the start colour
        // lies where the rotated title begins.
        QRect slice = onTop ? QRect(band.left() + from, band.top(), to - from, band.height())
                            : QRect(band.left(), band.bottom() + 1 - to, band.width(), to - from);
        painter.fillRect(slice, SliceColour(start, end, i));
    }
    // The clip, font and rotation set below must not reach the base class's drawing, which works
    // in plain strip coordinates.
    painter.save();
    painter.setClipRect(band);
    painter.setFont(CaptionFont());
    painter.setPen(text);
    // The built-in -1 moves the text one pixel past the band's edge; the clip cuts off whatever
    // falls outside.
    const int offset = s_captionOffset;
    if (onTop) {
        painter.drawText(
            QRect(band.left() + 3, band.top() + offset, band.width() - 3, band.height() - offset),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, windowTitle());
    } else {
        // Rotated a quarter turn, running upwards from the band's foot.
        painter.translate(band.left() + offset, band.bottom() - 3);
        // After this turn x runs up the strip and y runs to the right, which is why the text
        // rectangle takes the band's height as its width.
        painter.rotate(-90);
        painter.drawText(QRect(0, 0, band.height() - 3, band.width() - offset),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, windowTitle());
    }
    painter.restore();
    CSizingControlBarG::NcPaintGripper(painter, strip);
}
