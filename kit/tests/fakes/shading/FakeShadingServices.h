// Stand-ins for the shading services that image and thread set-up call
// (the anti-aliasing mode, pixel axes, plug-in lights and reflectance
// classes) and for the current view's parameters: each call is logged by
// name and any one can be made to fail.
#pragma once

#include "lishader.h"

#include <map>
#include <string>
#include <vector>

struct FakeShadingServicesRecord
{
    // The calls made, in order (guarded: render threads log too).
    std::vector<std::string> log;
    // Status answered by the call of this name.
    std::map<std::string, LtStatus> fail;
    // The current view: direction (19), the further vector (23),
    // projection kind (11), width and height (12) and the angle (43).
    double direction[3] = {0, 0, -1};
    double further[3] = {0, 0, -1};
    LtNat32 projection = 1;
    LtNat32 size[2] = {640, 480};
    double angle = 0.785;
    // The further parameters the shading context points at: the eye point
    // (4), parameter 6's data, the window (9: first and last column, first
    // and last row), parameter 14 and the vector after it, 15, 17, 22, 24,
    // 26, the corner (27) and the image axes (28 and the vector after it).
    double eye[3] = {0, 0, 10};
    double param6[3] = {};
    LtInt32 window[4] = {0, 639, 0, 479};
    double param14[6] = {};
    double param15[3] = {}, param17[3] = {}, param22[3] = {}, param24[3] = {}, param26 = 0.001;
    double corner[3] = {-1, 1, 0};
    double axes[6] = {1, 0, 0, 0, -1, 0};
    // The image-plane axes (16: x then y).
    double param16[6] = {1, 0, 0, 0, 1, 0};
};
FakeShadingServicesRecord &FakeShadingServices();
// Clears the log, failures and view.
void FakeShadingServicesReset();
// The log as one line, names joined by spaces.
std::string FakeShadingServicesLog();
// Logs a call of this name and answers its status, as the stand-ins do:
// for test shaders whose entries take part in the logged order.
LtStatus FakeShadingServicesCall(const char *name);
