// What the mirror and the glass declarations share: their default flags
// and the flags entry that writes a shader's GPU flag word; the highlight
// exponent of a roughness and the argument makers are the classic
// library's.
#pragma once

#include "cl_fresn.h"
#include "cl_pattern.h"
#include "st_cnstr.h"

// Both shaders trace rays: default flags 3, 0, 4, 0x440023, 0, 1, 0, 0.
#define RL_RT_DEFAULT_FLAGS                                                                                  \
    {                                                                                                        \
        3, 0, 4, 0x440023, 0, 1, 0, 0                                                                        \
    }

// Writes the GPU flag word into flag set 7 of the instance.
template <LtNat32 Flags>
LtStatus RlRtSetFlags(void *data)
{
    RlStSetFlagSet(data, 7, Flags);
    return 0;
}
