// ZuglNormalSet3f: a counted, shared data set of vertex normals; stored through the stream context's compressor.
// Vertex arrays hold it by reference, so two geometries may share it and a
// document stores it once. Callers fill and resize the array through
// Normal(); the set owns the storage.
#pragma once

#include "value/ZuglArray3f.h"
#include "vertex/ZuglArraySetImpl.h"
#include "vertex/ZuglNormalSet.h"

class ZuglNormalSet3f : public ZuglArraySetImpl<ZuglNormalSet3f, ZuglNormalSet, ZuglArray3f, 16>
{
public:
    // An empty array.
    ZuglNormalSet3f() = default;

    ZuglArray3f &Normal() { return m_array; }
    const ZuglArray3f &Normal() const { return m_array; }

    void WriteContents(LcUWriteStream *stream) const override;
    // Replaces the array; on bad data the stream's error is set and the
    // array is left as it was.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ~ZuglNormalSet3f() override = default;
};
