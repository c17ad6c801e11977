#pragma once
// ZurenderExplicitTextureSpaceContextPlugin: the explicit texture space,
// offered only when every selected item's node has texture coordinates.
#include "menu/ZurenderTextureSpaceContextPlugin.h"

class ZurenderExplicitTextureSpaceContextPlugin : public ZurenderTextureSpaceContextPlugin
{
public:
    ZurenderExplicitTextureSpaceContextPlugin(const char *name, int textId, int commandId)
        : ZurenderTextureSpaceContextPlugin(name, textId, commandId, 5)
    {}

protected:
    int ICanExport(unsigned context, LcOpState *state) override;
};
