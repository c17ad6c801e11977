#pragma once
// The row layout the scenery's rotate and scale rows share: across a row
// of width W, the caption from 0.025 W to 0.325 W, the middle control
// (slider or wheel) from 0.35 W to 0.65 W and the value box from 0.675 W
// to 0.975 W (each fraction truncated to pixels), all 1.5 times as tall as
// "SOME TEXT" in the font (truncated). The rows also make their caption
// and value box alike.
#include <QRect>

class LcEdit;
class LcStatic;
class QFont;
class QWidget;

struct LtSceneryRowPlaces
{
    int height;
    QRect caption, middle, box;
};

// The places in a row of width pixels of window, measured with font (a
// QFont, or null for the window's).
LtSceneryRowPlaces LfSceneryRowPlaces(QWidget *window, const void *font, int width);

// Makes and shows the row's caption (the row's window text, at most 31
// characters) 40 x 16 at its left, numbered from *nextChildId.
LcStatic *LfMakeSceneryRowCaption(QWidget *row, const QFont *font, unsigned *nextChildId);
// Makes and shows the row's value box (value type 3, held to minimum and
// maximum, right-aligned, showing value) 40 x 16 at left, numbered from
// *nextChildId.
LcEdit *LfMakeSceneryRowBox(QWidget *row, double minimum, double maximum, double value, const QFont *font,
                            int left, unsigned *nextChildId);
