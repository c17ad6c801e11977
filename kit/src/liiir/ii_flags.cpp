#include "ii_flags.h"

#include "lishaddb.h"
#include "lishader.h"
#include "sh_tone.h"

#include <initializer_list>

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
    return lightingChanged && LiShaderEnquire(shader, &shaderClass, nullptr, nullptr, nullptr) == 0 &&
           shaderClass == kForegroundClass;
}

bool RlIIRToneShadesAnew()
{
    RlToneList *tones = LiToneListGet();
    if (!tones || !tones->next)
        return false;
    for (RlGenericReference *at = tones->next;; at = at->next) {
        if (RlIIRShadesAnew(static_cast<LtShader>(at->data)))
            return true;
        if (at == tones || !at->next)
            return false;
    }
}

bool RlIIRMaterialShadesAnew(LtMaterial material)
{
    if (!material)
        return false;
    for (LtNat32 shaderClass :
         {kRlColourClass, kRlReflectanceClass, kRlTransparencyClass, kRlDisplacementClass})
        if (RlIIRShadesAnew(LiMaterialGetShader(material, shaderClass)))
            return true;
    return false;
}

bool RlIIRMaterialTermsStale(LtMaterial material, bool foregroundChanged, bool backgroundChanged)
{
    const LtNat32 flags = material ? FlagsOf(LiMaterialGetShader(material, kRlReflectanceClass)) : 0;
    return (flags & kRlIIRShadesAnew) || (foregroundChanged && (flags & kRlIIRReadsForeground)) ||
           (backgroundChanged && (flags & kRlIIRReadsBackground));
}
