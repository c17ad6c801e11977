// ZuglColorSet4f: the stream form of its array.
#include "vertex/ZuglColorSet4f.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "vertex/ZuglStreamCompress.h"

// Streams the colour material and then the colours through the stream's compression record, and
// works out translucency by scanning the alphas.
void ZuglColorSet4f::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    ZuglStreamCompress(stream).WriteColours(stream, m_array);
}

void ZuglColorSet4f::ReadContents(LcUReadStream *stream)
{
    // Dropped before anything is read, so the answer is worked out again however the read ends.
    ColorsChanged();
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    ZuglStreamCompress(stream).ReadColours(stream, &m_array);
}

int ZuglColorSet4f::CalcTranslucentColors() const
{
    const ZuglVec4f *colours = m_array.GetData();
    const int n = m_array.GetNum();
    // Stops at the first alpha below 1; an empty array gives 0.
    for (int i = 0; i < n; ++i)
        if (colours[i][3] < 1.0f)
            return 1;
    return 0;
}
