// The component of the render cull object. Its tests (clip planes and cull
// priority) are in LcOcRenderTravCullPriority.cpp.

#include "cull/LcOcRenderTravCull.h"

#include "error/LcUError.h"
#include "render/LcOcRenderTraversal.h"

namespace
{
LcUComponent s_component;
}

int LcOcRenderTravCull::Initialise()
{
    int first = s_component.Initialise("LcOcRenderTravCull", "zucore cull/LcOcRenderTravCull.cpp");
    if (first) {
        LcOcTravCull::Initialise();
        LcOcRenderTraversal::Initialise();
    }
    return first;
}

int LcOcRenderTravCull::Terminate()
{
    int last = s_component.Terminate();
    if (last) {
        LcOcRenderTraversal::Terminate();
        LcOcTravCull::Terminate();
    }
    return last;
}

int LcOcRenderTravCull::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcRenderTravCull::GetComponent()
{
    return &s_component;
}
