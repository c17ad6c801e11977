#include "rule/LcOpRuleParam.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kParamElement(u"ruleparam");
constexpr LcUWideLiteral kSpecificData(u"specific_data");
constexpr LcUWideLiteral kValueElement(u"value");

} // namespace

bool LcOpRuleParam::operator==(const LcOpRuleParam &other) const
{
    return m_specific_data == other.m_specific_data && m_value == other.m_value;
}

void LcOpRuleParam::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32(m_specific_data);
    m_value.Write(stream);
}

void LcOpRuleParam::ReadContents(LcUReadStream *stream)
{
    m_specific_data = stream->ReadInt32();
    if (!stream->IsError())
        m_value.Read(stream);
}

void LcOpRuleParam::SerialiseXML(LcUXMLStream *stream)
{
    stream->BeginElement(kParamElement);
    stream->ValueInt32(kSpecificData, &m_specific_data);
    stream->ChildElement(kValueElement, valueCallback, this);
    stream->EndElement();
}

const unsigned short *LcOpRuleParam::elementName()
{
    return kParamElement;
}

void LcOpRuleParam::elementCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    static_cast<LcOpRuleParam *>(data)->SerialiseXML(stream);
}

void LcOpRuleParam::valueCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    LcOpRuleParam *param = static_cast<LcOpRuleParam *>(data);
    stream->BeginElement(kValueElement);
    stream->ChildElement(LcOaData::elementName(), LcOaData::elementCallback, &param->m_value);
    stream->EndElement();
}
