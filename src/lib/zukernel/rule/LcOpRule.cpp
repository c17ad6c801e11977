#include "rule/LcOpRule.h"

#include "rule/LcOpRulePlugin.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kRuleElement(u"rule");
constexpr LcUWideLiteral kName(u"name");
constexpr LcUWideLiteral kEnabled(u"enabled");
constexpr LcUWideLiteral kCreator(u"creator");

const unsigned short kEmpty[] = {0};

} // namespace

LcOpRule::LcOpRule(LcOpRulePlugin *plugin, int count)
{
    if (plugin) {
        m_creator.SetString(plugin->GetName());
        LcUWideStringBuffer name;
        plugin->GetDisplayName(&name);
        m_name.SetString(name.GetString());
    }
    for (int i = 0; i < count; ++i)
        m_params.PushBackOwn(new LcOpRuleParam);
}

bool LcOpRule::operator==(const LcOpRule &other) const
{
    const char *a = m_creator.GetString();
    const char *b = other.m_creator.GetString();
    return LcUString::Equal(a ? a : "", b ? b : "") && m_enabled == other.m_enabled &&
           LcUWideString::Equal(m_name.IsNull() ? kEmpty : m_name.GetString(),
                                other.m_name.IsNull() ? kEmpty : other.m_name.GetString()) &&
           m_params == other.m_params;
}

int LcOpRule::AllParamsSet() const
{
    for (int i = 0; i < m_params.Size(); ++i)
        if (!m_params[i]->IsSet())
            return 0;
    return 1;
}

void LcOpRule::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kRuleElement);
    stream->ValueWideString(kName, &m_name);
    stream->ValueInt32(kEnabled, &m_enabled);
    stream->ValueString(kCreator, &m_creator);
    stream->ChildElement(LcOpRuleParamVec::elementName(), LcOpRuleParamVec::elementCallback, &m_params);
    stream->EndElement();
    m_enabled = m_enabled ? 1 : 0;
}

const unsigned short *LcOpRule::elementName()
{
    return kRuleElement;
}

void LcOpRule::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpRule *>(data)->SerialiseXML(stream);
}
