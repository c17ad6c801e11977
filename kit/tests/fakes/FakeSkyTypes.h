// Stand-ins for the kit's sky types (classic shaders): enough state for the
// archive's tags to write and read them back.
#pragma once

#include "LcTagIntObjects.h"

#include <vector>

struct _LtSkyType
{
    // Arguments 1 to 4, as written by LiSkyTypeSetArg.
    double arguments[5] = {0, 0.5, 0.25, 0.125, 0.0625};
    std::vector<LtNat32> setOrder;
};
