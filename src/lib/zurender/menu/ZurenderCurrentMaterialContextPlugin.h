#pragma once
// ZurenderCurrentMaterialContextPlugin: the base of the module's commands
// in the host's context menu of the selected model items. Each command is
// an export plug-in with the context capability; its entry text is one of
// the module's strings (a "/" in it opens a submenu), read once at
// creation. Help on an entry opens the module's help on the command id
// plus 0x10000.
//
// The module's property sheet is set when the dock bar is made; without it
// (no dock bar, control mode) the material commands stay hidden.
#include "export/LcOpExportPlugin.h"
#include "string/LcUWideString.h"

class LcOpSelection;
class ZurenderSheet;

class ZurenderCurrentMaterialContextPlugin : public LcOpExportPlugin
{
public:
    // The capability bits of every context command.
    static constexpr unsigned kContextCaps = 0x1000004;
    // What a help id adds to a command id.
    static constexpr unsigned long kHelpIdBase = 0x10000;
    // The old-style help command of a context topic.
    static constexpr unsigned kHelpCommand = 8;

    // textId: the module's string of the entry; flag: 1 acts on the
    // item's node (every instance), 0 on its path; kind: the mapping kind
    // or the shadow state.
    ZurenderCurrentMaterialContextPlugin(const char *name, int textId, int commandId, int flag, int kind);

    int GetCommandId() const { return m_command_id; }
    int GetFlag() const { return m_flag; }
    int GetKind() const { return m_kind; }

    // The property sheet of the dock bar; null while there is none.
    static ZurenderSheet *GetSheet();
    static void SetSheet(ZurenderSheet *sheet);

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    // No mark.
    unsigned IGetContextState(LcOpState *state) override;
    // Opens the help on the command; 1.
    int IHelpExport() override;

    // The state's current selection; an empty one when it has none.
    static const LcOpSelection &Selection(LcOpState *state);

private:
    LcUWideString m_text;
    int m_flag;
    int m_command_id;
    int m_kind;
};
