/*
 * Draws the wheel pictures in memory, recolours their background through a mask and paints the one
 * a control asks for. Load must run first, and again for a new palette, because the button colour
 * is written into the pixels. The choice of frame is a pure function of the drag distance, so the
 * control itself keeps which image is shown.
 */
#include "SubWidgets/LcThumbImages.h"

#include <QPainter>
#include <QPalette>

namespace
{
// The wheel: a dark rim, and ridges every 6 pixels, moved 2 pixels on per
// frame; outside the rim the picture is white (background).
QImage DrawFrame(int phase, bool disabled)
{
    QImage image(LcThumbImages::kWidth, LcThumbImages::kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Covers x 2 to 54 and y 1 to 12. DrawMask fills the same rectangle, and the two must change
    // together or the recolouring would miss background or overwrite the rim.
    const QRect wheel(2, 1, LcThumbImages::kWidth - 4, LcThumbImages::kHeight - 2);
    painter.fillRect(wheel, disabled ? QColor(192, 192, 192) : QColor(160, 160, 160));
    painter.setPen(disabled ? QColor(160, 160, 160) : QColor(64, 64, 64));
    // drawRect's outline reaches one pixel past the rectangle's width and height, so it is shrunk
    // to stay inside the wheel.
    painter.drawRect(wheel.adjusted(0, 0, -1, -1));
    if (!disabled) {
        // Phases 0, 1 and 2 start at x 4, 6 and 8; a fourth would repeat the first, shifted by one
        // ridge. The bound keeps the light line at x + 1 off the right rim.
        for (int x = wheel.left() + 2 + phase * 2; x < wheel.right() - 1; x += 6) {
            painter.setPen(QColor(96, 96, 96));
            painter.drawLine(x, wheel.top() + 2, x, wheel.bottom() - 2);
            painter.setPen(QColor(224, 224, 224));
            painter.drawLine(x + 1, wheel.top() + 2, x + 1, wheel.bottom() - 2);
        }
    }
    return image;
}

QImage DrawMask()
{
    QImage image(LcThumbImages::kWidth, LcThumbImages::kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(QRect(2, 1, LcThumbImages::kWidth - 4, LcThumbImages::kHeight - 2), Qt::black);
    return image;
}
} // namespace

void LcThumbImages::Load(const QPalette &palette)
{
    m_images[kFrame600] = DrawFrame(0, false);
    m_images[kFrame601] = DrawFrame(1, false);
    m_images[kFrame602] = DrawFrame(2, false);
    m_images[kDisabled630] = DrawFrame(0, true);
    // The mask has to exist before the loop, as ConvertColor does nothing without it.
    m_images[kMask604] = DrawMask();
    for (Image which : {kFrame600, kFrame601, kFrame602, kDisabled630})
        ConvertColor(m_images[which], 0, kWidth, kHeight, palette);
}

int LcThumbImages::Number(Image which)
{
    switch (which) {
    case kFrame600:
        return 600;
    case kFrame601:
        return 601;
    case kFrame602:
        return 602;
    case kDisabled630:
        return 630;
    case kMask604:
        return 604;
    default:
        return 0;
    }
}

LcThumbImages::Image LcThumbImages::FrameFor(int dx)
{
    // The frame changes every 4 pixels. Both operators round toward zero, so the remainder runs
    // from -2 to 2: dx 5 gives 1 and frame 601, dx 9 gives 2 and frame 600, dx -5 gives -1 and
    // frame 600, dx -9 gives -2 and frame 601. Dragging left therefore runs the frames in the
    // opposite order.
    switch ((dx / 4) % 3) {
    case 0:
        return kFrame602;
    case 1:
    case -2:
        return kFrame601;
    default:
        return kFrame600;
    }
}

void LcThumbImages::ConvertColor(QImage &image, unsigned colour, int width, int height,
                                 const QPalette &palette) const
{
    (void)colour;
    const QImage &mask = m_images[kMask604];
    if (mask.isNull())
        return;
    const QRgb face = palette.color(QPalette::Button).rgb();
    for (int y = 0; y < height && y < image.height() && y < mask.height(); ++y)
        for (int x = 0; x < width && x < image.width() && x < mask.width(); ++x)
            if ((mask.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                image.setPixel(x, y, face);
}

LcThumbImages::Image LcThumbImages::AfterEnableChange(Image shown)
{
    if (shown == kDisabled630)
        return kFrame600;
    return shown == kNone ? kNone : kDisabled630;
}

void LcThumbImages::Paint(QPainter &painter, const QRect &rect, Image shown, bool stretch,
                          const QPalette &palette) const
{
    // kNone lies past the end of m_images, so it must be caught before the array is indexed.
    if (shown == kNone || !IsLoaded()) {
        painter.fillRect(rect, palette.color(QPalette::Button));
        return;
    }
    if (stretch)
        painter.drawImage(rect, m_images[shown], QRect(0, 0, kWidth, kHeight));
    else
        painter.drawImage(rect.topLeft(), m_images[shown]);
}
