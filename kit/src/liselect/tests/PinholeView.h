// A stand-in for the view module's parameters that the pixel pick reads: a
// pinhole camera (eye, view direction, image plane one unit in front) or a
// parallel view, with near and far distances, an image size in pixels and
// a settable evaluation status. The parameters live for the program, as
// the view module's do.
#pragma once

#include "lisystem.h"

#include <array>

struct PinholeView
{
    std::array<LtNat32, 2> size{100, 100};
    std::array<double, 6> planeVectors{};
    std::array<double, 3> eye{}, planeOrigin{}, direction{0, 0, -1};
    double nearDistance = 0.1, farDistance = 100;
    LtNat32 projection = 2;
    std::array<double, 32> matrices{};
    LtStatus evaluate = 0;
    int evaluations = 0;
};

PinholeView &TheView();
// A perspective view from eye looking along -z, y up, with the field of
// view (degrees) across the image's height; rows run down the image.
void PinholeLookDown(const std::array<double, 3> &eye, double fieldOfView, LtNat32 width, LtNat32 height);

// The region stand-ins: a parallel view down -z whose viewport is a
// rectangle (x0, y0, x1, y1) of world x and y; boxes and polygons are
// classified against it, and clipped polygons get a clip ring (their own
// ring when wholly inside, a ring of their corners inside otherwise).
struct RegionView
{
    std::array<double, 4> viewport{};
    double nearDistance = 0, farDistance = 0;
    int pushes = 0, pops = 0, autoClippings = 0, clippings = 0;
    LtStatus evaluate = 0;
};
RegionView &TheRegionView();
