// LcOpVistrelRulePlugin: the materials family of rule plug-ins, which the
// materials module derives its rules from.
#pragma once

#include "rule/LcOpRulePlugin.h"

class LcOpVistrelRulePlugin : public LcOpRulePlugin
{
public:
    LcOpVistrelRulePlugin(const char *name, unsigned bits, int version)
        : LcOpRulePlugin(name, eRULE_VISTREL, bits, version)
    {}
    LcOpVistrelRulePlugin(const LcOpVistrelRulePlugin &other) = default;
    LcOpVistrelRulePlugin &operator=(const LcOpVistrelRulePlugin &other) = default;
};
