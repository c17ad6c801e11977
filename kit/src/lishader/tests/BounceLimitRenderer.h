// A stand-in for the standard renderer module (number 12) that answers only
// its ray-bounce limit control, 0xC0013, with a value the caller sets; the
// shading module's anti-aliasing state sizes its kind stack from it.
#pragma once

#include "lisystem.h"
#include "ss_entry.h"

// The limit the stand-in renderer answers.
inline LtInt32 &RendererBounceLimit()
{
    static LtInt32 limit = 3;
    return limit;
}

inline LtStatus BounceLimitRendererControlGet(LtNat32 code, LtData *value)
{
    if (code != 0xC0013)
        return 2;
    *value = RlDataNat32(LtNat32(RendererBounceLimit()), LtTypeInt32);
    return 0;
}

// The stand-in's module entry, for LiInstallModule.
inline LtStatus BounceLimitRendererEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{.controlGet = BounceLimitRendererControlGet,
                                          .interfaceVersion = {LtTypeNat32, 8},
                                          .number = {LtTypeNat32, 12},
                                          .initialise = [] { return LtStatus(0); },
                                          .name = "stand-in scan-line renderer"};
    return RlModuleEntryAnswer(kEntry, query, answer);
}
