#pragma once
// ZurenderRemoveMaterialContextPlugin: removes the selected items' own
// assignments (flag 1: their nodes' assignments, for all instances; 0:
// their paths'), as one named edit. Shown with a sheet when at least one
// selected item has such an assignment.
#include "menu/ZurenderCurrentMaterialContextPlugin.h"

class ZurenderRemoveMaterialContextPlugin : public ZurenderCurrentMaterialContextPlugin
{
public:
    ZurenderRemoveMaterialContextPlugin(const char *name, int textId, int commandId, int flag)
        : ZurenderCurrentMaterialContextPlugin(name, textId, commandId, flag, 0)
    {}

protected:
    int ICanExport(unsigned context, LcOpState *state) override;
    // Always eEXPORT_OK; items without an assignment are skipped.
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
};
