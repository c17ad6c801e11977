// Stand-ins for the kit's sky types (classic shaders, module 76's
// neighbour) and the pro-shader module's emission-set hooks: enough state
// for the archive's tags to write and read them back.
#pragma once

#include "LcTagIntObjects.h"
#include "LcTagIntShader.h"

#include <vector>

struct _LtSkyType
{
    // Arguments 1 to 4, as written by LiSkyTypeSetArg.
    double arguments[5] = {0, 0.5, 0.25, 0.125, 0.0625};
    std::vector<LtNat32> setOrder;
};

// An emission set as the pro-shader module's hooks hand it about.
struct FakeEmissionSet
{
    std::vector<double> thetas, phis, values;
    LtNat32 extras = 0;
};

// The pro-shader module (76) with its emission-set callback slots filled.
LtStatus FakeProShaderEntry(LtNat32 query, LtData *answer);
// Live emission sets made by the create hook and not yet destroyed.
int &FakeEmissionSetsLive();
