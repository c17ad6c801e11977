// LcOpRuleParamVec: the parameters of a rule in order; it owns them and
// copies are deep.
#pragma once

#include "container/LcUOwnPtrVector.h"
#include "rule/LcOpRuleParam.h"

class LcOpRuleParamVec : public LcUOwnPtrVector<LcOpRuleParam>
{
public:
    LcOpRuleParamVec() = default;
    LcOpRuleParamVec(const LcOpRuleParamVec &other) = default;
    LcOpRuleParamVec &operator=(const LcOpRuleParamVec &other) = default;

    // Same count and pairwise equal.
    bool operator==(const LcOpRuleParamVec &other) const;
    bool operator!=(const LcOpRuleParamVec &other) const { return !(*this == other); }

    // Element "ruleparams" with one "ruleparam" per parameter; reading
    // appends a parameter per "ruleparam" child.
    void SerialiseXML(LcUXMLStream *stream);
    static const unsigned short *elementName();
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
    static void newparamCallback(LcUXMLStream *stream, const unsigned short *name, void *data);
};
