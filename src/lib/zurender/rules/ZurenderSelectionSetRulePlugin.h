#pragma once
// ZurenderSelectionSetRulePlugin: the selection-set rule: the items of each selection set get the module's material named like the set. Sets apply in the list's order within one edit, so the last set that holds an item decides (unless bit 2 keeps the first assignment).
#include "rules/ZurenderInternalRulePlugin.h"

class ZurenderSelectionSetRulePlugin : public ZurenderInternalRulePlugin
{
public:
    ZurenderSelectionSetRulePlugin() : ZurenderInternalRulePlugin("ZurenderSelectionSetRulePlugin") {}

    // The rule's description, without parameters: 0.
    int GetFormatString(LcUWideStringBuffer *text) override;

    // Replaces the base's walk: one walk per selection set; a state without
    // selection sets opens no edit.
    void ApplyRule(LcOpRule *rule, LcOpState *state, int bits) override;

protected:
    void IGetDisplayName(LcUWideStringBuffer *out) override;
    void ApplyToItem(LcOaNode *node, LcOaBasePath *path, int bits, const char *name) override;
};
