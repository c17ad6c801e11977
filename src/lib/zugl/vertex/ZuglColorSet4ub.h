// ZuglColorSet4ub: a counted, shared data set of RGBA colours of one byte a channel; stored as a plain array.
// Vertex arrays hold it by reference, so two geometries may share it and a
// document stores it once. Callers fill and resize the array through
// Color(); the set owns the storage.
#pragma once

#include "value/ZuglArray4ub.h"
#include "vertex/ZuglArraySetImpl.h"
#include "vertex/ZuglColorSet.h"

class ZuglColorSet4ub : public ZuglArraySetImpl<ZuglColorSet4ub, ZuglColorSet, ZuglArray4ub, 20>
{
public:
    // An empty array.
    ZuglColorSet4ub() = default;

    ZuglArray4ub &Color()
    {
        ColorsChanged();
        return m_array;
    }
    const ZuglArray4ub &Color() const { return m_array; }

    void WriteContents(LcUWriteStream *stream) const override;
    // Replaces the array; on bad data the stream's error is set and the
    // array is left as it was.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ~ZuglColorSet4ub() override = default;
    // 1 when an alpha is below 1.
    int CalcTranslucentColors() const override;
};
