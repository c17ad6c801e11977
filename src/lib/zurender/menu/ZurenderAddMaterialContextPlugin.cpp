/*
 * Takes the name of the material picked in the sheet and maps it to each selected path, or to the
 * path's node when the flag is set. The same name look-up decides whether the command is offered
 * and what it assigns. All mappings of one run lie between the Begin and End of a single edit
 * scope.
 */
#include "menu/ZurenderAddMaterialContextPlugin.h"

#include "app/LcOmWaitCursor.h"
#include "element/LcOwVistrelElement.h"
#include "panel/ZurenderSheet.h"
#include "path/LcOaPathLink.h"
#include "scope/ZurenderEditScope.h"
#include "selection/LcOpSelectPathIt.h"
#include "selection/LcOpSelection.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The picked material's multi-byte name; empty without a sheet or a pick.
LcUStringBuffer PickedMaterial()
{
    LcUStringBuffer name;
    if (ZurenderSheet *sheet = ZurenderCurrentMaterialContextPlugin::GetSheet()) {
        LcUWideStringBuffer wide;
        sheet->GetSelectedMaterial(&wide);
        // A null or empty wide name skips the conversion, so name stays as constructed and both
        // callers treat it as no pick.
        if (wide.GetString() && wide.GetString()[0])
            LcUWideString::ExtractMultiString(wide.GetString(), &name);
    }
    return name;
}

} // namespace

int ZurenderAddMaterialContextPlugin::ICanExport(unsigned, LcOpState *)
{
    const LcUStringBuffer name = PickedMaterial();
    return !name.IsNull() && name.GetString()[0] ? 1 : 0;
}

LcOpPluginEnum::ExportStatus ZurenderAddMaterialContextPlugin::IExport(unsigned, LcOpState *state,
                                                                       LcOpProgress *, const LcUWideString *)
{
    ZurenderSheet *sheet = GetSheet();
    // The name is fetched once before the edit, so every item gets the same material even if the
    // sheet's pick were to change during the loop.
    const LcUStringBuffer name = PickedMaterial();
    if (!sheet || name.IsNull() || !name.GetString()[0] || !state)
        return eEXPORT_OK;
    LcOmWaitCursor wait;
    const LcOpSelection &selection = Selection(state);
    // Tested before Begin, so an empty selection opens no edit.
    if (selection.IsNoneSelected())
        return eEXPORT_OK;
    ZurenderEditScope edit;
    edit.Begin(state, static_cast<LcOwVistrelResourceFile::StringId>(1));
    for (LcOpSelectPathIt it = selection.BeginPathSelected(); it.IsValid(); ++it) {
        sheet->SetNavigatorRenderStyle(0);
        // With flag 1, two selected instances of one node lead to two calls for that same node.
        if (GetFlag())
            LcOwVistrelElement::DeltaAddMapping(state, name.GetString(),
                                                static_cast<const LcOaNode *>(it.Current()->GetNode()));
        else
            LcOwVistrelElement::DeltaAddMapping(state, name.GetString(), it.Current());
    }
    edit.End();
    return eEXPORT_OK;
}
