#pragma once
// ZurenderAddMaterialContextPlugin: assigns the material picked in the
// property sheet's material list to every selected item (flag 1: to its
// node, so to all its instances), as one named edit. Shown only with a
// sheet whose list has a material picked.
#include "menu/ZurenderCurrentMaterialContextPlugin.h"

class ZurenderAddMaterialContextPlugin : public ZurenderCurrentMaterialContextPlugin
{
public:
    ZurenderAddMaterialContextPlugin(const char *name, int textId, int commandId, int flag)
        : ZurenderCurrentMaterialContextPlugin(name, textId, commandId, flag, 0)
    {}

protected:
    int ICanExport(unsigned context, LcOpState *state) override;
    // Always eEXPORT_OK; a name no material has assigns nothing.
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
};
