/*
 * Holds what the context commands share: the entry text loaded at construction, the help call and
 * access to the current selection. One sheet pointer serves all commands, so a single SetSheet
 * call reaches every one of them.
 */
#include "menu/ZurenderCurrentMaterialContextPlugin.h"

#include "resource/LcOwVistrelResourceFile.h"
#include "scope/ZurenderHelp.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// A plain pointer that owns nothing. It has to be set to null before the sheet is destroyed, or
// the commands would go on using it.
ZurenderSheet *g_sheet = nullptr;

} // namespace

ZurenderCurrentMaterialContextPlugin::ZurenderCurrentMaterialContextPlugin(const char *name, int textId,
                                                                           int commandId, int flag, int kind)
    : LcOpExportPlugin(kContextCaps, name, 1), m_flag(flag), m_command_id(commandId), m_kind(kind)
{
    const LcUWideStringBuffer text =
        LcOwVistrelResourceFile::GetString(static_cast<LcOwVistrelResourceFile::StringId>(textId));
    m_text.SetString(text.GetString());
}

ZurenderSheet *ZurenderCurrentMaterialContextPlugin::GetSheet()
{
    return g_sheet;
}

void ZurenderCurrentMaterialContextPlugin::SetSheet(ZurenderSheet *sheet)
{
    g_sheet = sheet;
}

void ZurenderCurrentMaterialContextPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(m_text.GetString());
}

unsigned ZurenderCurrentMaterialContextPlugin::IGetContextState(LcOpState *)
{
    return 0;
}

int ZurenderCurrentMaterialContextPlugin::IHelpExport()
{
    ZurenderInvokeWinHelp(static_cast<unsigned long>(m_command_id) + kHelpIdBase, kHelpCommand);
    return 1;
}

const LcOpSelection &ZurenderCurrentMaterialContextPlugin::Selection(LcOpState *state)
{
    // The static empty selection outlives the call, so the returned reference is valid even for a
    // null state and callers need no null test.
    static const LcOpSelection kNone;
    const LcOpSelection *selection = state ? state->GetSelection() : nullptr;
    return selection ? *selection : kNone;
}
