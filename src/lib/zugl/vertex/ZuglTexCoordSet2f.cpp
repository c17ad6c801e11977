// ZuglTexCoordSet2f: the stream form of its array.
#include "vertex/ZuglTexCoordSet2f.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

// Streams the texture coordinates through the stream's compression record, with the array as the
// whole content: the base adds nothing before it.
void ZuglTexCoordSet2f::WriteContents(LcUWriteStream *stream) const
{
    ZuglStreamCompress(stream).WriteTexCoords(stream, m_array);
}

void ZuglTexCoordSet2f::ReadContents(LcUReadStream *stream)
{
    ZuglStreamCompress(stream).ReadTexCoords(stream, &m_array);
}
