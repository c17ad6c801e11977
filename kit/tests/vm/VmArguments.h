// Argument records of a call from byte code: a 32-bit word or a 64-bit real.
#pragma once

#include "lisystem.h"

#include <cstdio>
#include <string>

inline LtData VmWord(LtNat32 word)
{
    LtData d{};
    d.type = LtTypeNat32;
    d.value.n32 = word;
    return d;
}

inline LtData VmReal(double value)
{
    LtData d{};
    d.type = LtTypeDouble;
    d.value.d = value;
    return d;
}

// The bytes of values as hex text, as the assembler's constant lines take
// them.
inline std::string VmHex(const void *bytes, size_t count)
{
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", static_cast<const unsigned char *>(bytes)[i]);
        hex += two;
    }
    return hex;
}
