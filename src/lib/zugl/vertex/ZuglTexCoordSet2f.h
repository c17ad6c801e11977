// ZuglTexCoordSet2f: a counted, shared data set of texture coordinates (s, t); stored through the stream context's compressor.
// Vertex arrays hold it by reference, so two geometries may share it and a
// document stores it once. Callers fill and resize the array through
// Coord(); the set owns the storage.
#pragma once

#include "value/ZuglArray2f.h"
#include "vertex/ZuglTexCoordSet.h"

class ZuglTexCoordSet2f : public ZuglTexCoordSet
{
public:
    // An empty array.
    ZuglTexCoordSet2f();

    static int GetClassType() { return m_class_type; }
    static int m_class_type;
    // Creates an empty set for the archive to read into.
    static void *ZuglCreateStub(LcUReadStream *stream, int entry);

    int GetType() const override;

    ZuglArray2f &Coord() { return m_array; }
    const ZuglArray2f &Coord() const { return m_array; }

    unsigned InternalSizeOf() const override;
    // The array's bytes when type is 0 or this set is of that type.
    std::uint64_t ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location location) const override;
    void WriteContents(LcUWriteStream *stream) const override;
    // Replaces the array; on bad data the stream's error is set and the
    // array is left as it was.
    void ReadContents(LcUReadStream *stream) override;

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *p, std::size_t size);

protected:
    ~ZuglTexCoordSet2f() override;
    // The arrays are equal (the colour material is not compared).
    int EqualsImpl(const ZuglNode *other) const override;

private:
    ZuglArray2f m_array;
};
