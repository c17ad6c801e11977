#include "redline/LcOpRedlineText.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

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
