// ZuglTexCoordSet2f: a counted, shared data set of texture coordinates (s, t); stored through the stream context's compressor.
// Vertex arrays hold it by reference, so two geometries may share it and a
// document stores it once. Callers fill and resize the array through
// Coord(); the set owns the storage.
#pragma once

#include "value/ZuglArray2f.h"
#include "vertex/ZuglArraySetImpl.h"
#include "vertex/ZuglTexCoordSet.h"

class ZuglTexCoordSet2f : public ZuglArraySetImpl<ZuglTexCoordSet2f, ZuglTexCoordSet, ZuglArray2f, 16>
{
public:
    // An empty array.
    ZuglTexCoordSet2f() = default;

    ZuglArray2f &Coord() { return m_array; }
    const ZuglArray2f &Coord() const { return m_array; }

    void WriteContents(LcUWriteStream *stream) const override;
    // Replaces the array; on bad data the stream's error is set and the
    // array is left as it was.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ~ZuglTexCoordSet2f() override = default;
};
