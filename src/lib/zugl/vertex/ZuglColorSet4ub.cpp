// ZuglColorSet4ub: the stream form of its array.
#include "vertex/ZuglColorSet4ub.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

void ZuglColorSet4ub::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    m_array.WriteContents(stream);
}

void ZuglColorSet4ub::ReadContents(LcUReadStream *stream)
{
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    m_array.ReadContents(stream);
}
