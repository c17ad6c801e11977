// ZuglCoordSet3f: the stream form of its array.
#include "vertex/ZuglCoordSet3f.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

// Streams the coordinates through the compression record that ZuglStreamCompress picks for the
// stream, so writing and reading need matching records.
void ZuglCoordSet3f::WriteContents(LcUWriteStream *stream) const
{
    ZuglStreamCompress(stream).WriteCoords(stream, m_array);
}

void ZuglCoordSet3f::ReadContents(LcUReadStream *stream)
{
    ZuglStreamCompress(stream).ReadCoords(stream, &m_array);
}
