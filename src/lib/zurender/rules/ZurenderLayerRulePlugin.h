#pragma once
// ZurenderLayerRulePlugin: the layer rule: every layer item (a node with the direct flag) gets the module's material named like the layer.
#include "rules/ZurenderInternalRulePlugin.h"

class ZurenderLayerRulePlugin : public ZurenderInternalRulePlugin
{
public:
    ZurenderLayerRulePlugin() : ZurenderInternalRulePlugin("ZurenderLayerRulePlugin") {}

    // The rule's description, without parameters: 0.
    int GetFormatString(LcUWideStringBuffer *text) override;

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override;
    void ApplyToItem(LcOaNode *node, LcOaBasePath *path, int bits, const char *name) override;
};
