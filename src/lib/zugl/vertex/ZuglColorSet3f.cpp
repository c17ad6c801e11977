// ZuglColorSet3f: the stream form of its array.
#include "vertex/ZuglColorSet3f.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Streams the colour material through the base and then the plain array, in the same order both
// ways; an error in the base part leaves the array untouched.
void ZuglColorSet3f::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    m_array.WriteContents(stream);
}

void ZuglColorSet3f::ReadContents(LcUReadStream *stream)
{
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    m_array.ReadContents(stream);
}
