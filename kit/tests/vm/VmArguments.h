// Argument records of a call from byte code: a 32-bit word or a 64-bit real.
#pragma once

#include "lisystem.h"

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
