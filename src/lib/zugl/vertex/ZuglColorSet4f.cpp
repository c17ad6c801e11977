// ZuglColorSet4f: the stream form of its array.
#include "vertex/ZuglColorSet4f.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

void ZuglColorSet4f::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    ZuglStreamCompress(stream).WriteColours(stream, m_array);
}

void ZuglColorSet4f::ReadContents(LcUReadStream *stream)
{
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    ZuglStreamCompress(stream).ReadColours(stream, &m_array);
}
