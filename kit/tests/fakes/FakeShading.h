// A stand-in for the kit's shading services (module 27): shadow creation
// for light lists, recorded in batches.
#pragma once

#include "sn_light.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

struct FakeShadingRecord
{
    std::vector<std::vector<LtShader>> batches;
    std::map<LtShader, int> destroyed;
    std::set<LtShader> valid;
    LtStatus createStatus = 0;
    // Called for every map while a batch is made.
    std::function<void(const RlShadowQueueEntry &)> onMap;
};
FakeShadingRecord &FakeShadingCalls();
