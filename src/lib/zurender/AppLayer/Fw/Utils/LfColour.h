#pragma once
// Kit colours (three doubles, 0 to 1) and packed colours (red in bits 0-7,
// green 8-15, blue 16-23). A channel outside 0 to 1 is clamped, and one
// that is not a number counts as 0: a colour of 1.2 is full red, not the
// low eight bits of 306.
#include <cstdint>

class QPainter;
class QRect;
class QWidget;

using LtColourRef = std::uint32_t;

LtColourRef LfColourToRGB(const double colour[3]);
void LfRGBToColour(LtColourRef rgb, double colour[3]);
// Fills the rectangle in the colour, outline and inside.
unsigned LfFillRect(QPainter &painter, const QRect &rect, LtColourRef colour);
// Fills the window's client area with the colour (its background from now
// on: Qt paints a window only in its own paint pass).
unsigned LfFillWindowColour(QWidget *window, LtColourRef colour);
// The colour dialog with colour preselected: the chosen colour after OK,
// else colour.
LtColourRef LfChooseColour(QWidget *parent, LtColourRef colour);
