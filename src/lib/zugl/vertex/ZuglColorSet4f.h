// ZuglColorSet4f: a counted, shared data set of RGBA colours; stored through the stream context's compressor.
// Vertex arrays hold it by reference, so two geometries may share it and a
// document stores it once. Callers fill and resize the array through
// Color(); the set owns the storage.
#pragma once

#include "value/ZuglArray4f.h"
#include "vertex/ZuglArraySetImpl.h"
#include "vertex/ZuglColorSet.h"

class ZuglColorSet4f : public ZuglArraySetImpl<ZuglColorSet4f, ZuglColorSet, ZuglArray4f, 20>
{
public:
    // An empty array.
    ZuglColorSet4f() = default;

    ZuglArray4f &Color()
    {
        ColorsChanged();
        return m_array;
    }
    const ZuglArray4f &Color() const { return m_array; }

    void WriteContents(LcUWriteStream *stream) const override;
    // Replaces the array; on bad data the stream's error is set and the
    // array is left as it was.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ~ZuglColorSet4f() override = default;
    // 1 when an alpha is below 1.
    int CalcTranslucentColors() const override;
};
