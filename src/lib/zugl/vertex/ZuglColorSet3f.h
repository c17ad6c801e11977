// ZuglColorSet3f: a counted, shared data set of RGB colours, alpha 1 when drawn; stored as a plain array.
// Vertex arrays hold it by reference, so two geometries may share it and a
// document stores it once. Callers fill and resize the array through
// Color(); the set owns the storage.
#pragma once

#include "value/ZuglArray3f.h"
#include "vertex/ZuglArraySetImpl.h"
#include "vertex/ZuglColorSet.h"

class ZuglColorSet3f : public ZuglArraySetImpl<ZuglColorSet3f, ZuglColorSet, ZuglArray3f, 20>
{
public:
    // An empty array.
    ZuglColorSet3f() = default;

    ZuglArray3f &Color() { return m_array; }
    const ZuglArray3f &Color() const { return m_array; }

    void WriteContents(LcUWriteStream *stream) const override;
    // Replaces the array; on bad data the stream's error is set and the
    // array is left as it was.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ~ZuglColorSet3f() override = default;
};
