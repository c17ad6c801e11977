#pragma once
// LcOwEntityIO: the byte sink and byte source through which the rendering
// kit writes an entity into, and reads one from, the typed stream of the
// element being written or read.
//
// The user pointer the kit hands back is the element's LcUWriteStream or
// LcUReadStream. The bytes go into the stream as Nat8 arrays, so the
// entity lies inline in the element's record with nothing to say how long
// it is: the kit's reader has to take exactly what its writer gave.

class LcOwEntityIO
{
public:
    // Writes length bytes as one Nat8 array. 0 (the kit's success), or 2
    // (the kit's failure) once the stream is in error, so the kit stops.
    static unsigned WriteEntity(const void *bytes, unsigned length, void *stream);
    // Reads length Nat8 values into bytes, or, when bytes is null, reads and
    // drops length Nat8 values. 0, or 2 once the stream is in error: the
    // bytes asked for are then not all there, and a skip stops at the error
    // instead of running through a length read from damaged data.
    static unsigned ReadEntity(void *bytes, unsigned length, void *stream);

private:
    LcOwEntityIO() = delete;
};
