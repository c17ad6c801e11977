// A stand-in for the renderers as rendering an environment cube uses them:
// the standard renderer's output control 0xC000F and scan-line callback
// 0xC0001 (module 12); and the advanced renderer's render action 0x200002
// (module 32), which records the current view's camera, resolution and
// clipping as the real view module answers them, then delivers each row
// of the view, top first, to the callback when the output control asks
// for it. A row's pixel (x, y) is (40 x face + 1, y, x) for the face the
// camera looks along, so a test can tell every face and texel apart.
#pragma once

#include "lishader.h"
#include "liview.h"

#include <array>
#include <vector>

struct FakeCubeCamera
{
    std::array<double, 3> eye, at, up;
    LtNat32 projection;
    double fieldOfView;
    // The current view's resolution and clipping at the render.
    LtNat32 width, height;
    double aspect;
    double nearClip, farClip;
    // The view the render saw.
    LtView view;
};

struct FakeCubeRendererRecord
{
    // The current view's camera at each render.
    std::vector<FakeCubeCamera> cameras;
    LtInt32 output = 0;
    LtFunc scanline = nullptr;
    int renders = 0;
    size_t rowsDelivered = 0;
    // The render (counted from 1) that fails; 0 for none.
    int failAt = 0;
    // Extra rows each render delivers past the view's height.
    LtNat32 extraRows = 0;
};
FakeCubeRendererRecord &FakeCubeRenderer();
// The face (0 to 5) a camera looks along, -1 for another direction.
int FakeCubeFace(const FakeCubeCamera &camera);
LtStatus FakeStandardRendererEntry(LtNat32 query, LtData *answer);
LtStatus FakeAdvancedRendererEntry(LtNat32 query, LtData *answer);
