#include "redline/LcOpRedlineTwoPoint.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideLiteral.h"
#include "xml/LcUXMLStream.h"

namespace
{

constexpr LcUWideLiteral kStart(u"start");
constexpr LcUWideLiteral kEnd(u"end");

} // namespace

void LcOpRedlineTwoPoint::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteFloatArray(m_a.GetValue(), 2);
    stream->WriteFloatArray(m_b.GetValue(), 2);
    WriteBase(stream);
}

void LcOpRedlineTwoPoint::ReadContents(LcUReadStream *stream)
{
    stream->ReadFloatArray(m_a.GetValue(), 2);
    stream->ReadFloatArray(m_b.GetValue(), 2);
    ReadBase(stream);
}

int LcOpRedlineTwoPoint::Equals(const LcOpRedline *other) const
{
    if (!EqualsBase(other))
        return 0;
    const LcOpRedlineTwoPoint *o = static_cast<const LcOpRedlineTwoPoint *>(other);
    return m_a[0] == o->m_a[0] && m_a[1] == o->m_a[1] && m_b[0] == o->m_b[0] && m_b[1] == o->m_b[1];
}

void LcOpRedlineTwoPoint::SerialiseContentsXML(LcUXMLStream *stream)
{
    LcOpRedline::SerialiseContentsXML(stream);
    stream->ChildElement(kStart, pointCallback, &m_a);
    stream->ChildElement(kEnd, pointCallback, &m_b);
}
