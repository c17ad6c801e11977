#pragma once
// ZurenderShadowsContextPlugin: switches the selected items' shadows on
// (kind 0), off (1) or back to inherited (2), as one named edit. The entry
// whose state all selected items share carries a radio mark; an item
// without an entry of its own counts as inherited.
#include "menu/ZurenderCurrentMaterialContextPlugin.h"

class ZurenderShadowsContextPlugin : public ZurenderCurrentMaterialContextPlugin
{
public:
    ZurenderShadowsContextPlugin(const char *name, int textId, int commandId, int kind)
        : ZurenderCurrentMaterialContextPlugin(name, textId, commandId, 0, kind)
    {}

protected:
    int ICanExport(unsigned context, LcOpState *state) override;
    // eEXPORT_FAIL for an empty selection, else eEXPORT_OK.
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
    unsigned IGetContextState(LcOpState *state) override;
};
