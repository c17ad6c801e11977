// LcUStreamSink: where the bytes of a typed stream go to and come from.
//
// A stream never copies its bytes into a sink: it borrows a block of the
// sink's own memory (WriteLock / ReadLock), fills or empties it in place and
// reports how much it used (WriteProcess / ReadProcess). Every operation
// returns non-zero for success. For binary streams every block handed out
// starts on an 8-byte boundary and, for writing, is a multiple of 8 bytes.
#pragma once

class LcUWriteStream;
class LcUReadStream;

class LcUStreamSink
{
public:
    LcUStreamSink() = default;
    virtual ~LcUStreamSink();

    virtual int WriteBegin(const LcUWriteStream *stream);
    // Hands out writable memory: *block and its *size in bytes.
    virtual int WriteLock(unsigned char **block, int *size) = 0;
    // The first count bytes of the memory handed out now hold data.
    virtual int WriteProcess(int count) = 0;
    virtual int WriteFlush();
    virtual int WriteEnd();

    virtual int ReadBegin(const LcUReadStream *stream);
    // Hands out readable memory; a null block or a size of 0 means no more data.
    virtual int ReadLock(const unsigned char **block, int *size) = 0;
    // The first count bytes of the memory handed out were consumed.
    virtual int ReadProcess(int count) = 0;
    virtual int ReadEnd();

    // Direct reads, for long runs of bytes: a sink that reads its device into
    // blocks of its own may offer to read straight into the caller's memory
    // instead, which saves copying every byte a second time. The smallest
    // read worth asking for; 0 when the sink offers none.
    virtual int GetDirectReadSize() const;
    // Reads at most size bytes into data, asked only when everything ReadLock
    // handed out was consumed (ReadProcess). *count receives the bytes read:
    // 0 when the sink declines (fewer than GetDirectReadSize bytes asked for,
    // or bytes of its own still pending) or the data has ended; fewer than
    // size when a short read ends the run. The bytes are those ReadLock would
    // have handed out next. 0 on failure.
    virtual int ReadDirect(unsigned char *data, int size, int *count);

    // Component "LcUStreamSink": owns the warnings posted by the sinks.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

    // Posts a warning of the sinks (severity eWARNING, no id).
    static void PostWarning(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

protected:
    // A memory-manager region of size rounded up to whole regions; null on failure.
    virtual unsigned char *AllocBlock(int size);
    virtual int DeallocBlock(unsigned char *block, int size);
};
