// A stand-in for the kit's shading services (module 27): shadow creation
// for light lists, recorded in batches, and environment objects filled
// from environment interface shaders.
#pragma once

#include "sn_envmp.h"
#include "sn_light.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// An environment object: the prototype it was last filled from and the
// file names of that shader's face file-name arguments, by argument name.
struct _LtEnvironment
{
    std::string kind;
    std::map<std::string, std::string> files;
    int fills = 0;
};

struct FakeShadingRecord
{
    std::vector<std::vector<LtShader>> batches;
    std::map<LtShader, int> destroyed;
    std::set<LtShader> valid;
    LtStatus createStatus = 0;
    // Called for every map while a batch is made.
    std::function<void(const RlShadowQueueEntry &)> onMap;
    // Environment objects alive; a fill answers this status; allocation
    // fails while set.
    int environments = 0;
    LtStatus fillStatus = 0;
    bool allocationFails = false;
};
FakeShadingRecord &FakeShadingCalls();
// The environment shaders as the shader database stand-in knows them, with
// their index entries (FakeShaderIndexAddEnvironments): "fixed cube map"
// (1514), "infinite cube map" (1529) and "none" (1564), interfaces of class
// 0x8C000A made as render styles, with their face, centre and size
// arguments; and the prototypes of the display faces' materials ("wrapped
// image" colour, "constant" reflectance, "none" transparency and
// displacement).
void FakeShadingAddEnvironmentShaders();

// The kit's current light list (none at start), which the session views
// unset when they release a light list that is current.
LI_EXPORT LtShaderReference *LiLightListGet(void);
LI_EXPORT LtStatus LiLightListSet(LtShaderReference *list);
