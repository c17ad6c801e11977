#pragma once
// ZurenderMaterialRulePlugin: the material rule: every item that carries a scene material gets the module's material of that material's name.
#include "rules/ZurenderInternalRulePlugin.h"

class ZurenderMaterialRulePlugin : public ZurenderInternalRulePlugin
{
public:
    ZurenderMaterialRulePlugin() : ZurenderInternalRulePlugin("ZurenderMaterialRulePlugin") {}

    // The rule's description, without parameters: 0.
    int GetFormatString(LcUWideStringBuffer *text) override;

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override;
    void ApplyToItem(LcOaNode *node, LcOaBasePath *path, int bits, const char *name) override;
};
