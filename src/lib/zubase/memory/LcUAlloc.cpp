#include "memory/LcUAlloc.h"

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUDefaultAlloc.h"

namespace
{
constinit LcUComponent g_component;
LcUAlloc *g_default = nullptr;
} // namespace

LcUAlloc::~LcUAlloc() {}

int LcUAlloc::Initialise()
{
    if (g_component.Initialise("LcUAlloc", "zubase default allocator")) {
        LcUError::Initialise();
        g_default = new LcUDefaultAlloc;
    }
    return 1;
}

int LcUAlloc::Terminate()
{
    if (!g_component.Terminate())
        return 0;
    delete g_default;
    g_default = nullptr;
    LcUError::Terminate();
    return 1;
}

int LcUAlloc::IsInitialised()
{
    return g_component.IsInitialised();
}

LcUComponent *LcUAlloc::GetComponent()
{
    return &g_component;
}

LcUAlloc *LcUAlloc::GetDefault()
{
    return g_default;
}
