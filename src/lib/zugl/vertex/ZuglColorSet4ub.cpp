// ZuglColorSet4ub: the stream form of its array.
#include "vertex/ZuglColorSet4ub.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Streams the colour material and then the plain byte array, and works out translucency by
// scanning the alpha bytes.
void ZuglColorSet4ub::WriteContents(LcUWriteStream *stream) const
{
    ZuglColorSet::WriteContents(stream);
    m_array.WriteContents(stream);
}

void ZuglColorSet4ub::ReadContents(LcUReadStream *stream)
{
    // Comes before the early return below, so a failed read drops the kept answer too.
    ColorsChanged();
    ZuglColorSet::ReadContents(stream);
    if (stream->GetError())
        return;
    m_array.ReadContents(stream);
}

int ZuglColorSet4ub::CalcTranslucentColors() const
{
    const ZuglColor4ub *colours = m_array.GetData();
    const int n = m_array.GetNum();
    // 255 is full alpha, so 254 already counts as translucent; an empty array gives 0.
    for (int i = 0; i < n; ++i)
        if (colours[i].v[3] < 255)
            return 1;
    return 0;
}
