// Stand-ins for the shading services that image and thread set-up call
// (the anti-aliasing mode, pixel axes, plug-in lights and reflectance
// classes): each call is logged by name and any one can be made to fail.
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
};
FakeShadingServicesRecord &FakeShadingServices();
// Clears the log and failures.
void FakeShadingServicesReset();
// The log as one line, names joined by spaces.
std::string FakeShadingServicesLog();
// Logs a call of this name and answers its status, as the stand-ins do:
// for test shaders whose entries take part in the logged order.
LtStatus FakeShadingServicesCall(const char *name);
