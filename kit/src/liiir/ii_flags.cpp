/*
 * Both tests rest on FlagsOf, whose zero start value stands for a null shader, so a null shader
 * never counts as stale.
 */
#include "ii_flags.h"

#include "lishaddb.h"
#include "lishader.h"


namespace
{

constexpr LtNat32 kFlagsWord = 4;
constexpr LtNat32 kForegroundClass = 0x50006;

LtNat32 FlagsOf(LtShader shader)
{
    LtNat32 flags = 0;
    if (shader)
        LiShaderGetFlags(shader, kFlagsWord, &flags);
    return flags;
}

} // namespace

bool RlIIRShadesAnew(LtShader shader)
{
    return (FlagsOf(shader) & kRlIIRShadesAnew) != 0;
}

bool RlIIRSurroundingStale(LtShader shader, bool lightingChanged)
{
    if (!shader)
        return false;
    if (RlIIRShadesAnew(shader))
        return true;
    LtNat32 shaderClass = 0;
    // A failed enquiry counts as not lit: the class is compared only after status 0.
    return lightingChanged && LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr) == 0 &&
           shaderClass == kForegroundClass;
}
