// LcOaObjectProtocol: how a holder of opaque per-item values deletes,
// writes, reads and copies them, and whether only some are to be written.
#pragma once

class LcUReadStream;
class LcUWriteStream;

class LcOaObjectProtocol
{
public:
    virtual ~LcOaObjectProtocol() = default;
    virtual void FreeObject(void *value) const = 0;
    virtual void SaveObject(LcUWriteStream *stream, const void *value) const = 0;
    virtual void *LoadObject(LcUReadStream *stream) const = 0;
    // Whether ShouldWriteObject chooses the values to write.
    virtual int IsPartialWrite() const { return 0; }
    // Must answer the same every time it is asked about one value.
    virtual int ShouldWriteObject(const LcUWriteStream *, const void *) const { return 0; }
    // Null for null; otherwise the value written to memory and read back.
    virtual void *CopyObject(const void *value) const;
};
