#include "redline/LcOpRedlineLine.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

void LcOpRedlineLine::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteFloatArray(m_a.GetValue(), 2);
    stream->WriteFloatArray(m_b.GetValue(), 2);
    WriteBase(stream);
}

void LcOpRedlineLine::ReadContents(LcUReadStream *stream)
{
    stream->ReadFloatArray(m_a.GetValue(), 2);
    stream->ReadFloatArray(m_b.GetValue(), 2);
    ReadBase(stream);
}
