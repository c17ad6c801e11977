// Forwarders of filter shaders to the shading module: a material's filter
// for a shading class and a class's default filter. The operations are
// the shading module's callbacks 0x50001 to 0x50004, taken at start.
#include "ft_vars.h"
#include "limemman.h"

#include <initializer_list>

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kShadingModule = 5;

} // namespace

LtStatus LiMaterialSetFilter(_LtMaterial *material, LtNat32 shaderClass, LtShader filter)
{
    if (!material) {
        LiDiagnosticBegin(kRefused, 238, kShadingModule);
        LiDiagnosticEnd();
        return kRefused;
    }
    RlFilterModule *m = RlFilterModuleGet();
    return m && m->materialSet ? m->materialSet(material, shaderClass, filter) : kRefused;
}

LtShader LiMaterialGetFilter(_LtMaterial *material, LtNat32 shaderClass)
{
    if (!material) {
        LiDiagnosticBegin(kRefused, 239, kShadingModule);
        LiDiagnosticEnd();
        return nullptr;
    }
    RlFilterModule *m = RlFilterModuleGet();
    return m && m->materialGet ? m->materialGet(material, shaderClass) : nullptr;
}

LtStatus LiFilterSet(LtNat32 shaderClass, LtShader filter)
{
    RlFilterModule *m = RlFilterModuleGet();
    return m && m->defaultSet ? m->defaultSet(shaderClass, filter) : kRefused;
}

LtShader LiFilterGet(LtNat32 shaderClass)
{
    RlFilterModule *m = RlFilterModuleGet();
    return m && m->defaultGet ? m->defaultGet(shaderClass) : nullptr;
}
