// The display driver's pure arithmetic: the colour cube that fits a
// palette display, a cube entry's gamma-corrected level, the gamma taken
// from the environment, the scale of each logical unit, and the pointing
// state of a button event. Nothing here touches a window, so each answer
// is checked against hand-computed numbers.
#pragma once

#include "lisystem.h"

// Levels per channel of a colour cube, its colour count, the level step
// and the index multipliers of red, green and blue.
struct RlWnCube
{
    LtInt32 levels;
    LtInt32 colours;
    LtInt32 step;
    LtInt32 mult[3];
};

// The largest cube whose colours fit the free cells: n = floor(cube root),
// step = trunc(255 / (n - 1)), multipliers n * n, n, 1. Fewer than 8 free
// cells give a cube of one level and step 255.
RlWnCube RlWnCubeFit(LtInt32 freeCells);
// The palette value of a cube level: round(pow(level * step / 255,
// 1 / gamma) * 255), clamped to 0..255.
LtInt32 RlWnCubeLevel(LtInt32 level, LtInt32 step, double gamma);
// The gamma an environment text gives: its decimal value (C locale) when
// it has 1 to 10 characters and is a positive finite number, else 0.
double RlWnGammaFromText(const char *text);
// The gamma the driver starts with: LI_GAMMA when it gives one, else 1.5.
double RlWnDefaultGamma();

// The scale (pixels per unit) of a logical unit, from the display's
// vertical resolution in pixels and its vertical size in millimetres (0
// when unknown). The diagnostic to post, 0 for none: 594 when the size is
// unknown (the scale falls back to a 0.27 mm pixel), 593 for an unknown
// unit (units become 0 and the scale 1). Units 4 keep the caller's scale.
struct RlWnUnitScale
{
    LtInt32 units;
    double scale;
    LtNat32 diagnostic;
};
RlWnUnitScale RlWnScaleOfUnits(LtInt32 units, double userScale, double verticalPixels,
                               double verticalMillimetres);

// Pointing state bits.
enum : LtNat32
{
    kRlWnLeftDown = 0x1,
    kRlWnLeftUp = 0x2,
    kRlWnLeftDouble = 0x4,
    kRlWnMiddleDown = 0x10,
    kRlWnMiddleUp = 0x20,
    kRlWnMiddleDouble = 0x40,
    kRlWnRightDown = 0x100,
    kRlWnRightUp = 0x200,
    kRlWnRightDouble = 0x400,
    kRlWnButtonEvent = 0x22000,
    kRlWnMoved = 0x100000,
    kRlWnInside = 0x200000,
    kRlWnInitialPointing = 0x22222
};
// The state after a button event: the three buttons' held flags (bit 0
// left, 1 middle, 2 right) and which button, if any, was double-clicked
// (0 left, 1 middle, 2 right, -1 none). The motion and inside bits of the
// previous state are kept.
LtNat32 RlWnButtonState(LtNat32 previous, unsigned held, int doubleClicked);
