#pragma once
// ZurenderTextureSpaceContextPlugin: gives every geometry node under the
// selection a texture space of one mapping kind (0 box, 1 plane, 2
// cylinder, 3 sphere, 5 explicit), fitted to the geometry, as one named
// edit. The entry whose kind is the selection's common mapping carries a
// radio mark; the five entries of one menu share one computation of it.
#include "menu/ZurenderCurrentMaterialContextPlugin.h"

class ZurenderTextureSpaceContextPlugin : public ZurenderCurrentMaterialContextPlugin
{
public:
    ZurenderTextureSpaceContextPlugin(const char *name, int textId, int commandId, int mapping)
        : ZurenderCurrentMaterialContextPlugin(name, textId, commandId, 0, mapping)
    {}

    // The common mapping of the state's selection: 0 (box) without a
    // geometry node or a Vistrel element; -1 when they differ or nothing is
    // selected.
    static int CommonMapping(LcOpState *state);

protected:
    int ICanExport(unsigned context, LcOpState *state) override;
    // eEXPORT_FAIL for an empty selection, else eEXPORT_OK.
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
    void IBeginContext(LcOpState *state) override;
    unsigned IGetContextState(LcOpState *state) override;
    void IEndContext(LcOpState *state) override;
};
