/*
 * Finds the material assigned exactly to each selected path or node and removes that mapping by
 * the material's name. The command is offered if at least one such assignment exists, so a run can
 * meet items without one and passes over them. Exact serves both the offer and the removal, which
 * keeps the two in agreement.
 */
#include "menu/ZurenderRemoveMaterialContextPlugin.h"

#include "app/LcOmWaitCursor.h"
#include "element/LcOwVistrelElement.h"
#include "lisesman.h"
#include "material/LcOwMaterial.h"
#include "path/LcOaPathLink.h"
#include "scope/ZurenderEditScope.h"
#include "selection/LcOpSelectPathIt.h"
#include "selection/LcOpSelection.h"
#include "sn_api.h"

namespace
{

// The exact assignment of the link (flag 0) or of its node (flag 1).
LcOwMaterial *Exact(const LcOwVistrelElement *element, const LcOaPathLink *link, int flag)
{
    // The cast to a node picks the dictionary's other overload; the flag must match the one used
    // for the removal, or a different mapping would be looked up.
    return flag ? element->GetMaterialDict().GetMaterial(static_cast<const LcOaNode *>(link->GetNode()))
                : element->GetMaterialDict().GetMaterial(link);
}

} // namespace

int ZurenderRemoveMaterialContextPlugin::ICanExport(unsigned, LcOpState *state)
{
    if (!GetSheet() || !state)
        return 0;
    const LcOpSelection &selection = Selection(state);
    const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
    if (selection.IsNoneSelected() || !element)
        return 0;
    // One hit is enough, so the search ends at the first item with an assignment.
    for (LcOpSelectPathIt it = selection.BeginPathSelected(); it.IsValid(); ++it)
        if (Exact(element, it.Current(), GetFlag()))
            return 1;
    return 0;
}

LcOpPluginEnum::ExportStatus ZurenderRemoveMaterialContextPlugin::IExport(unsigned, LcOpState *state,
                                                                          LcOpProgress *,
                                                                          const LcUWideString *)
{
    if (!GetSheet() || !state)
        return eEXPORT_OK;
    const LcOpSelection &selection = Selection(state);
    if (selection.IsNoneSelected())
        return eEXPORT_OK;
    LcOmWaitCursor wait;
    if (!LcOwVistrelElement::Get(static_cast<const LcOpState *>(state)))
        return eEXPORT_OK;
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(1));
    for (LcOpSelectPathIt it = selection.BeginPathSelected(); it.IsValid(); ++it) {
        // The element is looked up again: each removal is its own delta.
        const LcOwVistrelElement *element = LcOwVistrelElement::Get(static_cast<const LcOpState *>(state));
        // When two selected instances share a node and flag is 1, the first removal takes the
        // node's assignment and the second finds none.
        LcOwMaterial *material = element ? Exact(element, it.Current(), GetFlag()) : nullptr;
        // The name is read from the kit entity, so a material that cannot supply one is skipped.
        if (!material || !material->RequireEntity())
            continue;
        char *name = LcOwMaterial::GetName(material->GetEntity());
        if (!name)
            continue;
        if (GetFlag())
            LcOwVistrelElement::DeltaRemoveMapping(state, name,
                                                   static_cast<const LcOaNode *>(it.Current()->GetNode()));
        else
            LcOwVistrelElement::DeltaRemoveMapping(state, name, it.Current());
        // The kit string belongs to this loop and is released once per item, only after the
        // removal has used it.
        LiGStringDestroy(name);
    }
    edit.End();
    return eEXPORT_OK;
}
