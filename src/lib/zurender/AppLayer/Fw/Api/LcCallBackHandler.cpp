// The kit's headers come before Qt's, whose keywords they use as names.
#include "dr_drivr.h"
#include "liview.h"

#include "Api/LcCallBackHandler.h"
#include "Dialogs/LcLightNewDlg.h"
#include "Utils/LfColour.h"

#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"

#include <cstdint>

namespace
{
// The light studio flag that marks one made for the user.
constexpr LtNat32 kStudioFlagVariable = 0x60C001, kStudioMadeHere = 0x10;
constexpr LtNat32 kHeldKindsVariable = 25;
} // namespace

_LtEntity *LcCallBackHandler::NewLight(void *parent)
{
    // Stays null unless the dialog stores a light. The result of DoModal is not looked at, so null
    // is the only sign that none was made.
    _LtEntity *light = nullptr;
    LcLightNewDlg dialog(static_cast<QWidget *>(parent));
    dialog.DoModal(&light);
    return light;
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
    // Bit 2 of the answer is treated as a failed read, here and in the other reads of this class.
    // The flag is added to the existing ones, so 0x1 becomes 0x11. If the read fails, the studio
    // is still returned, without the mark.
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
    // The mask must come from an entity, so a null one ends here before anything is read.
    if (!entity || (LiEntityGetVariable(entity, kHeldKindsVariable, &kinds) & 2))
        return nullptr;
    return LiEntityCreateDirectory(nullptr, static_cast<_LtEntityMask *>(kinds.value.ptr));
}

_LtEntity *LcCallBackHandler::NewShader(void *, _LtEntityMask *)
{
    return nullptr;
}

namespace
{
constexpr LtNat32 kRemoteCallModule = 147;
constexpr std::uintptr_t kRemoteObjectShader = 1465;
constexpr LtNat32 kCurrentSessionView = 0xC0880B, kSessionViewView = 0xB00027;
} // namespace

_LtEntity *LcCallBackHandler::NewRPCObject(void *)
{
    // A status of 0 means the module runs.
    if (LiModuleIsInitialised(kRemoteCallModule, 0) != 0)
        return nullptr;
    return LiEntityCreateRPCObject(nullptr, reinterpret_cast<LtShader>(kRemoteObjectShader));
}

_LtEntity *LcCallBackHandler::NewSessionView(void *)
{
    // The view of the current session's current session view, copied; a
    // new view when any step is missing.
    LtView view = nullptr;
    if (LtEntity session = LiSessionGet()) {
        LtData current{};
        // Each step needs the one before it, and a successful read may still hold a null pointer,
        // so both are tested before the pointer is used.
        if (!(LiEntityGetVariable(session, kCurrentSessionView, &current) & 2) && current.value.ptr) {
            LtData shown{};
            if (!(LiEntityGetVariable(static_cast<LtEntity>(current.value.ptr), kSessionViewView, &shown) &
                  2) &&
                shown.value.ptr)
                view = LiViewCopy(static_cast<LtView>(shown.value.ptr));
        }
    }
    // Also covers a copy that came back null.
    if (!view)
        view = LiViewCreate();
    if (!view)
        return nullptr;
    // The session view keeps a copy of the view.
    _LtEntity *entity =
        LiEntityCreateSessionView(nullptr, nullptr, LiDriverFindFromName("lidrvwin"), nullptr, view);
    // The view made here is still ours whether or not the session view was created, so it is
    // released on both paths. The returned entity can be null.
    LiViewDestroy(view);
    return entity;
}

unsigned LcCallBackHandler::SelectColour(void *parent, const double in[3], double out[3])
{
    // The opening colour is reduced to whole channel steps on the way in, so even a cancelled
    // dialog can return a slightly different colour. in is read completely before out is written,
    // so both may be the same array.
    const LtColourRef chosen = LfChooseColour(static_cast<QWidget *>(parent), LfColourToRGB(in));
    LfRGBToColour(chosen, out);
    return 0;
}
