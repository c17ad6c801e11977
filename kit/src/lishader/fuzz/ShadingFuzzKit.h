// What the shading module's fuzz targets share: the kit started with the
// memory module, the shader database, the view module and the shading
// module (and one more module a target may add), its diagnostics kept
// quiet, and a reader of the input that answers 0 once the bytes run out.
#pragma once

#include "limemman.h"
#include "lishaddb.h"
#include "lishader.h"
#include "liview.h"
#include "si_entry.h"
#include "ss_entry.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

inline LtStatus ShadingFuzzQuiet(LtStatus, LtNat32, LtNat32, LtNat32, const LtData *)
{
    return 0;
}

// Starts the kit with the modules after the shading module; false when it
// does not start.
inline bool ShadingFuzzKitStart(std::initializer_list<LtEntryFunc> extraModules)
{
    LiSystemInitialise();
    LiInstallModule(LiEntryMemory);
    LiInstallModule(LiEntryShaderDatabase);
    LiInstallModule(LiEntryView);
    LiInstallModule(LiEntryShader);
    for (LtEntryFunc module : extraModules)
        LiInstallModule(module);
    if (LiSystemStart() != 0)
        return false;
    LiCallBackSet(0x10000, reinterpret_cast<LtFunc>(ShadingFuzzQuiet));
    return true;
}

inline bool ShadingFuzzKitStart(LtStatus (*extraModule)(LtNat32, LtData *) = nullptr)
{
    if (extraModule)
        return ShadingFuzzKitStart({extraModule});
    return ShadingFuzzKitStart(std::initializer_list<LtEntryFunc>{});
}

// A module (number 243) whose start runs a target's shader constructors.
template <LtStatus (*Construct)()>
LtStatus ShadingFuzzConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 243},
        .initialise = Construct,
        .name = "fuzz target constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

struct ShadingFuzzReader
{
    const uint8_t *data;
    size_t size;
    uint8_t Byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    void Bytes(void *out, size_t n)
    {
        auto *b = static_cast<uint8_t *>(out);
        for (size_t i = 0; i < n; ++i)
            b[i] = Byte();
    }
    double Real()
    {
        double d = 0;
        uint8_t bytes[sizeof d] = {};
        Bytes(bytes, sizeof bytes);
        std::memcpy(&d, bytes, sizeof d);
        return d;
    }
    // A real of any kind: NaN, infinite, zero, a power of two anywhere in
    // the range, raw bits, with `huge` also 1e300, else a small value in
    // steps of 1/`steps` around zero.
    double AnyReal(double steps, bool huge = false)
    {
        switch (Byte() % 8) {
        case 0:
            return std::nan("");
        case 1:
            return Byte() % 2 ? INFINITY : -INFINITY;
        case 2:
            return 0;
        case 3:
            return (Byte() % 2 ? 1 : -1) * std::ldexp(1.0, Byte() * 4 - 512);
        case 4:
            return Real();
        case 5:
            if (huge)
                return 1e300;
            [[fallthrough]];
        default:
            return (static_cast<int>(Byte()) - 64) / steps;
        }
    }
};
