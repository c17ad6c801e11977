// A stand-in for the view module and the renderers as rendering an
// environment cube uses them (resolution, pinhole and automatic clipping
// are the sky view's): the view a push makes current and its clipping; the standard renderer's output control
// 0xC000F and scan-line callback 0xC0001 (module 12); and the advanced
// renderer's render action 0x200002 (module 32), which delivers each row of
// the view, top first, to the callback when the output control asks for
// it. A row's pixel (x, y) is (40 x face + 1, y, x) for the face the camera
// looks along, so a test can tell every face and texel apart.
#pragma once

#include "FakeViews.h"
#include "lishader.h"

#include <array>
#include <vector>

struct FakeCubeCamera
{
    std::array<double, 3> eye, at, up;
    LtNat32 projection;
    double fieldOfView;
};

struct FakeCubeRendererRecord
{
    int pushDepth = 0;
    // The view a push makes current (the sky view's stand-in sets its
    // resolution and pinhole), and its camera at each render.
    _LtView pushed;
    std::vector<FakeCubeCamera> cameras;
    // The far distance the clipping of each face's view answers.
    std::array<double, 6> farByFace{1, 1, 1, 1, 1, 1};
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

LI_EXPORT _LtView *LiViewPush(void);
LI_EXPORT LtStatus LiViewPop(void);
LI_EXPORT LtStatus LiViewGetClipping(_LtView *view, double *nearDistance, double *farDistance);
