#include "redline/LcOpRedlineTwoPoint.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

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
