#include "redline/LcOpRedlineText.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kRedlineText(u"rltext");
constexpr LcUWideLiteral kPos(u"pos");
constexpr LcUWideLiteral kText(u"text");

} // namespace

void LcOpRedlineText::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteWideString(m_text);
    stream->WriteFloatArray(m_pos.GetValue(), 2);
    WriteBase(stream);
}

void LcOpRedlineText::ReadContents(LcUReadStream *stream)
{
    LcUWideStringBuffer text;
    stream->ReadWideString(&text);
    m_text = text.GetString();
    stream->ReadFloatArray(m_pos.GetValue(), 2);
    ReadBase(stream);
}

int LcOpRedlineText::Equals(const LcOpRedline *other) const
{
    if (!EqualsBase(other))
        return 0;
    const LcOpRedlineText *o = static_cast<const LcOpRedlineText *>(other);
    return LcUWideString::Equal(m_text, o->m_text) && m_pos[0] == o->m_pos[0] && m_pos[1] == o->m_pos[1];
}

void LcOpRedlineText::SerialiseXML(LcUXMLStream *stream)
{
    SerialiseElementXML(stream, kRedlineText);
}

void LcOpRedlineText::SerialiseContentsXML(LcUXMLStream *stream)
{
    LcOpRedline::SerialiseContentsXML(stream);
    stream->ChildElement(kPos, pointCallback, &m_pos);
    stream->ChildElement(kText, textCallback, this);
}

void LcOpRedlineText::textCallback(LcUXMLStream *stream, const unsigned short *, void *data)
{
    stream->BeginElement(kText);
    stream->ContentWideString(&static_cast<LcOpRedlineText *>(data)->m_text);
    stream->EndElement();
}
