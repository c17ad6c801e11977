// What the mirror and the glass declarations share: their default flags,
// the exported derived arguments, the highlight exponent of a roughness
// and the flags entry that writes a shader's GPU flag word.
#pragma once

#include "cl_fresn.h"
#include "cl_pattern.h"
#include "st_cnstr.h"

// Both shaders trace rays: default flags 3, 0, 4, 0x440023, 0, 1, 0, 0.
#define RL_RT_DEFAULT_FLAGS                                                                                  \
    {                                                                                                        \
        3, 0, 4, 0x440023, 0, 1, 0, 0                                                                        \
    }

// A derived value the renderers read back ("reflectance kd", "kt"):
// parameter kind 5, no range.
inline RlStArgument RlRtExported(LtNat32 id, const char *name)
{
    return {.kind = RlStKind::Own,
            .id = id,
            .name = name,
            .fallback = RlClReal(0),
            .flags = 0x5,
            .version = kRlVersion56};
}

// A dictionary definition copied with an id and default of the shader's.
inline RlStArgument RlRtCloned(LtNat32 dictionary, LtNat32 id, double fallback)
{
    return {.kind = RlStKind::Clone, .id = dictionary, .newId = id, .fallback = RlClReal(fallback)};
}

// Writes the GPU flag word into flag set 7 of the instance.
template <LtNat32 Flags>
LtStatus RlRtSetFlags(void *data)
{
    RlStSetFlagSet(data, 7, Flags);
    return 0;
}
