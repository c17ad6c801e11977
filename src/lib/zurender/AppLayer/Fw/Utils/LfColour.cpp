/*
 * Converts between colours held as three doubles and packed 32-bit values, and uses the packed
 * form to fill rectangles, set window backgrounds and run Qt's colour dialog.
 */
#include "Utils/LfColour.h"

#include <QColorDialog>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace
{
std::uint32_t Channel(double value)
{
    if (!(value > 0)) // also NaN
        return 0;
    if (value >= 1)
        return 255;
    // The product is truncated, not rounded: 0.5 gives 127.5 and so 127.
    return static_cast<std::uint32_t>(value * 255);
}
} // namespace

LtColourRef LfColourToRGB(const double colour[3])
{
    return Channel(colour[0]) | (Channel(colour[1]) << 8) | (Channel(colour[2]) << 16);
}

void LfRGBToColour(LtColourRef rgb, double colour[3])
{
    for (int i = 0; i < 3; ++i)
        colour[i] = ((rgb >> (8 * i)) & 0xFF) / 255.0;
}

unsigned LfFillRect(QPainter &painter, const QRect &rect, LtColourRef colour)
{
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    painter.save();
    painter.setPen(QPen(c, 1));
    painter.setBrush(c);
    // With a pen one pixel wide, drawRect covers one pixel more than the rectangle's width and
    // height. A 10 by 5 rectangle is therefore drawn as 9 by 4 and fills exactly 10 by 5.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
    return 0;
}

namespace
{
QColor ToQColor(LtColourRef colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}
} // namespace

unsigned LfFillWindowColour(QWidget *window, LtColourRef colour)
{
    if (!window)
        return 0x40000002;
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    window->setPalette(palette);
    // Without this flag Qt does not paint a child widget's background from its palette.
    window->setAutoFillBackground(true);
    window->update();
    return 0;
}

LtColourRef LfChooseColour(QWidget *parent, LtColourRef colour)
{
    QColorDialog dialog(ToQColor(colour), parent);
    // A cancelled dialog returns the input untouched, bits 24 to 31 included; an accepted one
    // leaves those bits 0.
    if (dialog.exec() != QDialog::Accepted)
        return colour;
    const QColor c = dialog.selectedColor();
    return static_cast<LtColourRef>(c.red()) | (static_cast<LtColourRef>(c.green()) << 8) |
           (static_cast<LtColourRef>(c.blue()) << 16);
}
