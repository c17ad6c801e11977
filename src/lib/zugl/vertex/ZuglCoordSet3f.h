// ZuglCoordSet3f: a counted, shared data set of vertex coordinates; stored through the stream context's compressor.
// Vertex arrays hold it by reference, so two geometries may share it and a
// document stores it once. Callers fill and resize the array through
// Coord(); the set owns the storage.
#pragma once

#include "value/ZuglArray3f.h"
#include "vertex/ZuglArraySetImpl.h"
#include "vertex/ZuglCoordSet.h"

class ZuglCoordSet3f : public ZuglArraySetImpl<ZuglCoordSet3f, ZuglCoordSet, ZuglArray3f, 16>
{
public:
    // An empty array.
    ZuglCoordSet3f() = default;

    ZuglArray3f &Coord() { return m_array; }
    const ZuglArray3f &Coord() const { return m_array; }

    void WriteContents(LcUWriteStream *stream) const override;
    // Replaces the array; on bad data the stream's error is set and the
    // array is left as it was.
    void ReadContents(LcUReadStream *stream) override;

protected:
    ~ZuglCoordSet3f() override = default;
};
