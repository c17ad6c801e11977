/*
 * Applies one of three shadow states to the selected paths and reports which state they share. The
 * kind picks the branch in IExport and is also the number IGetContextState compares with, so both
 * must keep the same numbering. Both read per-path flags from the state's primitive flags element,
 * where a missing entry is a state of its own.
 */
#include "menu/ZurenderShadowsContextPlugin.h"

#include "app/LcOmWaitCursor.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "scope/ZurenderEditScope.h"
#include "selection/LcOpSelectPathIt.h"
#include "selection/LcOpSelection.h"

int ZurenderShadowsContextPlugin::ICanExport(unsigned, LcOpState *state)
{
    return Selection(state).IsNoneSelected() ? 0 : 1;
}

LcOpPluginEnum::ExportStatus ZurenderShadowsContextPlugin::IExport(unsigned, LcOpState *state, LcOpProgress *,
                                                                   const LcUWideString *)
{
    const LcOpSelection &selection = Selection(state);
    if (selection.IsNoneSelected())
        return eEXPORT_FAIL;
    LcOmWaitCursor wait;
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(80));
    for (LcOpSelectPathIt it = selection.BeginPathSelected(); it.IsValid(); ++it) {
        // The element's own undoable edits make it when it is missing.
        unsigned flags = 0;
        // Looked up again for each path, since an earlier pass may have created the element.
        // Starting from the path's present flags keeps its other bits.
        if (const LcOwPrimitiveFlagsElement *element =
                LcOwPrimitiveFlagsElement::Get(static_cast<const LcOpState *>(state)))
            if (!element->GetPathFlags(it.Current(), &flags))
                flags = 0;
        switch (GetKind()) {
        case 0:
            // An entry is written even when the flags come to 0, which sets shadows on explicitly
            // instead of inheriting them.
            LcOwPrimitiveFlagsElement::SetPathFlags(
                state, it.Current(), flags & ~unsigned(LcOwPrimitiveFlagsElement::eSHADOWS_OFF));
            break;
        case 1:
            LcOwPrimitiveFlagsElement::SetPathFlags(state, it.Current(),
                                                    flags | LcOwPrimitiveFlagsElement::eSHADOWS_OFF);
            break;
        default:
            LcOwPrimitiveFlagsElement::RemovePathFlags(state, it.Current());
            break;
        }
    }
    edit.End();
    return eEXPORT_OK;
}

unsigned ZurenderShadowsContextPlugin::IGetContextState(LcOpState *state)
{
    const LcOpSelection &selection = Selection(state);
    if (selection.IsNoneSelected())
        return 0;
    const LcOwPrimitiveFlagsElement *element =
        LcOwPrimitiveFlagsElement::Get(static_cast<const LcOpState *>(state));
    int shared = -1;
    for (LcOpSelectPathIt it = selection.BeginPathSelected(); it.IsValid(); ++it) {
        unsigned flags = 0;
        // The masked bit is compared directly with the kind, so the mark for kind 1 relies on
        // eSHADOWS_OFF being 1.
        const int own = element && element->GetPathFlags(it.Current(), &flags)
                            ? int(flags & LcOwPrimitiveFlagsElement::eSHADOWS_OFF)
                            : 2;
        // Paths reading 1 and then 2 differ, so no entry is marked.
        if (shared < 0)
            shared = own;
        else if (shared != own)
            return 0;
    }
    return shared == GetKind() ? unsigned(eCONTEXT_RADIO) : 0u;
}
