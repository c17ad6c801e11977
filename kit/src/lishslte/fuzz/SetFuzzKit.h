// What the standard set's fuzz targets share: the kit started once for the
// whole run with the memory module, the shader database, the shading
// module, the set and the target's own modules (one of which runs the
// constructors at initialisation, as the core runtime does), its
// diagnostics kept quiet; and reals of every kind a document may hold.
#pragma once

#include "ShadingFuzzKit.h"
#include "lishslte.h"

#include <cmath>
#include <initializer_list>

// Starts the kit; false when it does not start.
inline bool SetFuzzKitStart(std::initializer_list<LtEntryFunc> modules)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    LiInstallModule(LiEntrySuperLiteShaders);
    for (LtEntryFunc module : modules)
        LiInstallModule(module);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    return true;
}

// A real of any kind: small, huge, negative, NaN, infinite, or raw bits.
inline double SetFuzzAnyReal(ShadingFuzzReader &in)
{
    switch (in.Byte() % 8) {
    case 0:
        return std::nan("");
    case 1:
        return in.Byte() % 2 ? INFINITY : -INFINITY;
    case 2:
        return (in.Byte() % 2 ? 1 : -1) * std::ldexp(1.0, in.Byte() * 4 - 512);
    case 3:
        return in.Real();
    default:
        return (static_cast<int>(in.Byte()) - 64) / 8.0;
    }
}
