// ZuglNormalSet3f: the stream form of its array.
#include "vertex/ZuglNormalSet3f.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

// Streams the normals through the stream's compression record; both directions look the record up
// afresh from the stream they are given.
void ZuglNormalSet3f::WriteContents(LcUWriteStream *stream) const
{
    ZuglStreamCompress(stream).WriteNormals(stream, m_array);
}

void ZuglNormalSet3f::ReadContents(LcUReadStream *stream)
{
    ZuglStreamCompress(stream).ReadNormals(stream, &m_array);
}
