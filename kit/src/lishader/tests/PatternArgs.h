// Typed values the pattern tests set as pattern arguments.
#pragma once

#include "lisystem.h"

namespace patterntest
{

inline LtData Real(double v)
{
    return RlDataReal(v, LtTypeFloat);
}

inline LtData Enum(LtInt32 v)
{
    // The cast turns a negative value into its unsigned equivalent; the next line stores the
    // signed number itself.
    LtData d = RlDataNat32(static_cast<LtNat32>(v), LtTypeEnum);
    d.value.i32 = v;
    return d;
}

inline LtData Int(LtInt32 v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// The caller chooses the type tag, as Colour does with LtTypeColour. Whatever the three components
// don't cover stays zero from the initialiser.
inline LtData Triple(LtNat32 type, double a, double b, double c)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = a, d.value.v[1] = b, d.value.v[2] = c;
    return d;
}

inline LtData Colour(double a, double b, double c)
{
    return Triple(LtTypeColour, a, b, c);
}

} // namespace patterntest
