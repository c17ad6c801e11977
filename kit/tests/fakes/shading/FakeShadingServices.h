// Stand-ins for the shading services that image and thread set-up call
// (light shading, the image shader table, the anti-aliasing mode, pixel
// axes, plug-in lights and reflectance classes) and for the current view's
// parameters: each call is logged by name and any one can be made to fail.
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
    // Flag word light shading's thread begin answers; whether the built
    // table needs ray tracing; how many tables are built and alive.
    LtNat32 lightThreadFlags = 0;
    LtNat32 tableNeedsRayTracing = 0;
    int tablesBuilt = 0;
    // The current view: direction (19), the further vector (23),
    // projection kind (11), width and height (12) and the angle (43).
    double direction[3] = {0, 0, -1};
    double further[3] = {0, 0, -1};
    LtNat32 projection = 1;
    LtNat32 size[2] = {640, 480};
    double angle = 0.785;
};
FakeShadingServicesRecord &FakeShadingServices();
// Clears the log, failures and view.
void FakeShadingServicesReset();
// The log as one line, names joined by spaces.
std::string FakeShadingServicesLog();
