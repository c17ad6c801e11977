// The interfaces module's "light studio", which every light studio
// describes itself with, listed in the test index as the kit's own index
// lists it: the interface entry and the arguments the studio writes its
// settings to.
#pragma once

#include "FakeEntityCreators.h"

#include <iterator>

inline void AddLightStudioToIndex()
{
    FakeShaderIndexClasses()[9] = 0x8C0007;
    FakeShaderIndex()[1545] = {0x8C0007, "light studio"};
    const char *arguments[] = {"shadows",
                               "shadow type",
                               "intensity type",
                               "intensity",
                               "override shadow resolution",
                               "shadow resolution",
                               "fixed in world",
                               "show light geometry",
                               "active lights only",
                               "orientation",
                               "scale type",
                               "scale",
                               "rotation",
                               "offset",
                               "real-time shadows",
                               "bounds",
                               "override usage",
                               "usage"};
    auto &entries = FakeShaderIndexArguments()[1545];
    entries.clear();
    for (LtNat32 i = 0; i < std::size(arguments); ++i)
        entries.push_back({1546 + i, arguments[i], 0});
}
