#include "Utils/LfColour.h"

#include <QPainter>

#include <cmath>

namespace
{
std::uint32_t Channel(double value)
{
    if (!(value > 0)) // also NaN
        return 0;
    if (value >= 1)
        return 255;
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
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
    return 0;
}
