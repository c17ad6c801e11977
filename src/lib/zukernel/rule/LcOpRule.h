// LcOpRule: a user-edited instruction that a rule plug-in carries out: its
// parameters, the internal name of the plug-in that made it (its creator),
// whether it is enabled, and its name as users see it. What a rule means is
// the business of its creator alone.
#pragma once

#include "rule/LcOpRuleParamVec.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcOpRulePlugin;
class LcUXMLStream;

class LcOpRule
{
public:
    LcOpRule() = default;
    // Creator and name from the plug-in, count empty parameters.
    LcOpRule(LcOpRulePlugin *plugin, int count);
    LcOpRule(const LcOpRule &other) = default;
    LcOpRule &operator=(const LcOpRule &other) = default;
    ~LcOpRule() = default;

    const LcOpRuleParamVec &GetParams() const { return m_params; }
    LcOpRuleParamVec &EditParams() { return m_params; }
    int GetNumParams() const { return m_params.Size(); }
    LcOpRuleParam *GetParam(int index) const { return m_params[index]; }
    const char *GetCreator() const { return m_creator.GetString(); }
    void SetCreator(const char *creator) { m_creator.SetString(creator); }
    int IsEnabled() const { return m_enabled; }
    void SetEnabled(int enabled) { m_enabled = enabled ? 1 : 0; }
    const unsigned short *GetName() const { return m_name.GetString(); }
    void SetName(const unsigned short *name) { m_name.SetString(name); }

    // Same creator, enabled flag, name and parameters.
    bool operator==(const LcOpRule &other) const;
    bool operator!=(const LcOpRule &other) const { return !(*this == other); }

    // 1 when every parameter has a value (also without parameters).
    int AllParamsSet() const;

    // Element "rule": "name", "enabled", "creator" and "ruleparams".
    void SerialiseXML(LcUXMLStream *stream);
    static const unsigned short *elementName();
    static void elementCallback(LcUXMLStream *stream, const unsigned short *name, void *data);

private:
    LcOpRuleParamVec m_params;
    LcUString m_creator;
    int m_enabled = 0;
    LcUWideString m_name;
};
