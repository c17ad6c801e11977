// LcUStreamBuffer: a sink over one contiguous piece of memory.
//
// Written into, it grows its own C-heap buffer; read from, it hands out the
// given memory. The data always begins at the first 8-byte boundary at or
// after the buffer's start.
#pragma once

#include "stream/LcUStreamSink.h"

class LcUStreamBuffer : public LcUStreamSink
{
public:
    enum Hint
    {
        eHINT_DEFAULT = 0, // use in place when 8-aligned, else copy
        eHINT_COPY = 1,    // always copy
        eHINT_IN_PLACE = 2 // always in place, from the first 8-byte boundary
    };

    LcUStreamBuffer();
    ~LcUStreamBuffer() override;

    // A copy owns a copy of the data; it never shares the original's memory.
    LcUStreamBuffer(const LcUStreamBuffer &other);
    LcUStreamBuffer &operator=(const LcUStreamBuffer &other);

    void SetBuffer(unsigned char *data, int size, Hint hint);
    unsigned char *GetBuffer() const { return m_start; }
    int GetSize() const { return (int)(m_end - m_start); }
    int GetUsed() const { return (int)(m_cursor - m_start); }
    unsigned char *GetAlignedBuffer() const;
    int GetAlignedSize() const;
    int GetAlignedUsed() const;
    int IsManagedBuffer() const { return m_managed; }
    // The caller now owns the memory (free it with free()).
    unsigned char *ClaimBuffer();

    int WriteBegin(const LcUWriteStream *stream) override;
    int WriteLock(unsigned char **block, int *size) override;
    int WriteProcess(int count) override;
    int WriteEnd() override;
    int ReadBegin(const LcUReadStream *stream) override;
    int ReadLock(const unsigned char **block, int *size) override;
    int ReadProcess(int count) override;

private:
    void Release();

    unsigned char *m_start = nullptr;
    unsigned char *m_end = nullptr;
    unsigned char *m_cursor = nullptr;
    int m_managed = 0;
};
