#include "Api/LcCallBackHandler.h"

#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

namespace
{
// The light studio flag that marks one made for the user.
constexpr LtNat32 kStudioFlagVariable = 0x60C001, kStudioMadeHere = 0x10;
constexpr LtNat32 kHeldKindsVariable = 25;
} // namespace

_LtEntity *LcCallBackHandler::NewLight(void *)
{
    return nullptr;
}

_LtEntity *LcCallBackHandler::NewMaterial(void *)
{
    return LiEntityCreateMaterial(nullptr, nullptr);
}

_LtEntity *LcCallBackHandler::NewLightStudio(void *)
{
    _LtEntity *studio = LiEntityCreateLightStudio(nullptr);
    if (!studio)
        return nullptr;
    LtData flags{};
    if (!(LiEntityGetVariable(studio, kStudioFlagVariable, &flags) & 2)) {
        flags.value.n32 |= kStudioMadeHere;
        LiEntitySetVariable(studio, kStudioFlagVariable, &flags);
    }
    return studio;
}

_LtEntity *LcCallBackHandler::NewScheme(void *)
{
    return LiEntityCreateScheme(nullptr, nullptr, reinterpret_cast<void *>(5));
}

_LtEntity *LcCallBackHandler::NewDirectory(void *, _LtEntity *entity)
{
    LtData kinds{};
    if (!entity || (LiEntityGetVariable(entity, kHeldKindsVariable, &kinds) & 2))
        return nullptr;
    return LiEntityCreateDirectory(nullptr, static_cast<_LtEntityMask *>(kinds.value.ptr));
}

_LtEntity *LcCallBackHandler::NewShader(void *, _LtEntityMask *)
{
    return nullptr;
}
