// LcUReadStream: takes blocks from the head of its sink chain and turns them
// back into typed values; the mirror of LcUWriteStream.
//
// The reader trusts nothing it reads: every length is checked, allocations
// grow only with the data that actually arrives, and the first error stops
// the stream (binary reads then yield zeros).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "stream/LcUStream.h"
#include "stream/LcUStreamByteOrder.h"
#include "string/LcUStringBuffer.h"

class LcUStreamFormat;
class LcUStreamFilter;
class LcUStreamExtData;
class LcUWriteStream;
class LcUWideStringBuffer;

class LcUReadStream : public LcUStream
{
public:
    explicit LcUReadStream(LcUStreamSink *sink);
    LcUReadStream(const LcUReadStream &other);
    LcUReadStream &operator=(const LcUReadStream &other);
    ~LcUReadStream();

    // Copies the stream configuration and appends the other's available
    // formats and filters.
    void CopyConfig(const LcUReadStream &other);
    using LcUStream::CopyConfig;

    int Begin(int readConfig, int readExtensions);
    // With check: the data must end here (text: only blanks may remain).
    int End(int check);
    // Reads the sink's data afresh, as End(0) and Begin(0, 0) would, for a
    // stream kept begun over a sink that hands out parts one after another
    // (the sink has been set to its next part): what the stream held of the
    // last part is dropped without being handed back, the error, the end of
    // data, the alignment and the objects read are cleared, the chain stays,
    // and the first block of the part is taken at once. Only for a stream
    // read straight from its sink: with an active filter, or not begun, the
    // stream fails with eREAD_BEGIN_FAILED. 1 when no error.
    int Restart();
    // Restart when the sink has handed out the part's first block already
    // (what its ReadLock answers, block and size): the stream takes that
    // block as the part's first without asking the sink again, and hands
    // back what it reads of it through the sink's ReadProcess as it would
    // for a block it took itself. The same checks and errors as Restart.
    int RestartOn(const unsigned char *block, int size);

    void AddAvailableFormat(const LcUStreamFormat *format) { m_available_formats.push_back(format); }
    int GetNumAvailableFormats() const { return (int)m_available_formats.size(); }
    const LcUStreamFormat *GetAvailableFormat(int index) const;
    void AddAvailableFilter(LcUStreamFilter *filter) { m_available_filters.push_back(filter); }
    int GetNumAvailableFilters() const { return (int)m_available_filters.size(); }
    LcUStreamFilter *GetAvailableFilter(int index) const;

    const LcUStreamFormat *GetCurrentReadFormat() const { return m_read_format; }
    LcUStreamFormat *EditCurrentReadFormat();
    // The current read format when it is a private extended copy, else null.
    LcUStreamFormat *GetExtendedFormat() const { return m_owns_read_format ? m_private_format : nullptr; }
    int GetCurrentReadVersion() const { return m_read_version; }
    void SetCurrentReadVersion(int version) { m_read_version = version; }

    // A fixed-width value that lies wholly in the current block of a binary
    // stream without debug tokens or error is taken here, inline; everything
    // else (a block's end, text, tokens, errors) takes the general path,
    // which gives the same value, bytes consumed and error.
    signed char ReadInt8() { return (signed char)ReadNat8(); }
    unsigned char ReadNat8()
    {
        unsigned char v;
        return TakeInBlock(&v, 1) ? v : ReadNat8Slow();
    }
    short ReadInt16()
    {
        short v;
        return TakeInBlock(&v, 1) ? v : ReadInt16Slow();
    }
    unsigned short ReadNat16()
    {
        unsigned short v;
        return TakeInBlock(&v, 1) ? v : ReadNat16Slow();
    }
    int ReadInt32()
    {
        int v;
        return TakeInBlock(&v, 1) ? v : ReadInt32Slow();
    }
    unsigned ReadNat32()
    {
        unsigned v;
        return TakeInBlock(&v, 1) ? v : ReadNat32Slow();
    }
    std::uint64_t ReadNat64()
    {
        std::uint64_t v;
        return TakeInBlock(&v, 1) ? v : ReadNat64Slow();
    }
    float ReadSingle()
    {
        float v;
        return TakeInBlock(&v, 1) ? v : ReadSingleSlow();
    }
    double ReadDouble()
    {
        double v;
        return TakeInBlock(&v, 1) ? v : ReadDoubleSlow();
    }
    double ReadFloat()
    {
        if (m_double) {
            double v;
            if (TakeInBlock(&v, 1))
                return v;
        } else {
            float v;
            if (TakeInBlock(&v, 1))
                return (double)v;
        }
        return ReadFloatSlow();
    }
    int ReadBoolean()
    {
        unsigned v;
        return TakeInBlock(&v, 1) ? (int)v : ReadBooleanSlow();
    }
    unsigned ReadEnum()
    {
        unsigned v;
        return TakeInBlock(&v, 1) ? v : ReadEnumSlow();
    }
    unsigned ReadBitfield()
    {
        unsigned v;
        return TakeInBlock(&v, 1) ? v : ReadBitfieldSlow();
    }
    // 1 when a string (or null string) was read; 0 on error (out is null).
    int ReadString(LcUStringBuffer *out);
    int ReadWideString(LcUWideStringBuffer *out);
    long ReadTime();

    // Each fills count values; on error the rest is zeros. 1 when no error.
    // An array that lies wholly in the current block is taken inline, as a
    // single value is.
    int ReadInt8Array(signed char *values, long count)
    {
        return ReadNat8Array(reinterpret_cast<unsigned char *>(values), count);
    }
    int ReadNat8Array(unsigned char *values, long count)
    {
        return TakeInBlock(values, count) || ReadNat8ArraySlow(values, count);
    }
    int ReadInt16Array(short *values, long count)
    {
        return TakeInBlock(values, count) || ReadInt16ArraySlow(values, count);
    }
    int ReadNat16Array(unsigned short *values, long count)
    {
        return TakeInBlock(values, count) || ReadNat16ArraySlow(values, count);
    }
    int ReadInt32Array(int *values, long count)
    {
        return TakeInBlock(values, count) || ReadInt32ArraySlow(values, count);
    }
    int ReadNat32Array(unsigned *values, long count)
    {
        return TakeInBlock(values, count) || ReadNat32ArraySlow(values, count);
    }
    int ReadNat64Array(std::uint64_t *values, long count)
    {
        return TakeInBlock(values, count) || ReadNat64ArraySlow(values, count);
    }
    int ReadSingleArray(float *values, long count)
    {
        return TakeInBlock(values, count) || ReadSingleArraySlow(values, count);
    }
    int ReadDoubleArray(double *values, long count)
    {
        return TakeInBlock(values, count) || ReadDoubleArraySlow(values, count);
    }
    int ReadFloatArray(double *values, long count)
    {
        return (m_double && TakeInBlock(values, count)) || ReadFloatArraySlow(values, count);
    }
    // Reads a Nat8 array of count bytes, as ReadNat8Array does, without
    // copying it into memory of the caller's: consume receives the bytes run
    // by run as they lie in the stream's blocks (the text form converts them
    // into a buffer of the stream's), valid only during the call. Nothing is
    // handed on after an error, and nothing stands in for the missing bytes.
    // 1 when no error.
    using ConsumeBytes = void (*)(const unsigned char *bytes, long size, void *context);
    int ReadNat8ArrayInPlace(long count, ConsumeBytes consume, void *context);

    int BeginBits();
    unsigned ReadBits(int n);
    int EndBits();

    int IsEof() const { return m_eof; }
    int GetLineNum() const { return m_line; }

    // Copies every tokened value up to the "Sync" token into out, then ends
    // this stream; both must be in debug mode, else 0.
    int CopyDebugToEnd(LcUWriteStream *out);

    // Objects.
    void *ReadObject(int *entry);
    void *ReadObject();
    void *ReadObjectExt(int *entry, LcUStreamExtData **ext);
    void *ReadCheckedObject(int entry);
    // 1 when the last object read was a reference to one defined earlier in
    // the stream: such an object belongs to whoever read its definition and
    // must not be freed by the reader that refused the reference.
    int WasLastObjectReference() const { return m_last_was_reference; }
    void AddObject(void *object, int entry, unsigned id);
    void *GetObjectA(unsigned id) const;

    // Parse error: posts "Read ..., expected ..." (id 16) and sets the error.
    void ReportParseError(const char *expected, const char *read);
    void ReportParseError(long long expected, long long read);

private:
    friend class LcUWriteStream;

    enum Kind
    {
        eK_NAT8,
        eK_INT16,
        eK_NAT16,
        eK_INT32,
        eK_NAT32,
        eK_NAT64,
        eK_SINGLE,
        eK_DOUBLE
    };

    // Takes count (at least 1) values of T when the stream is binary, without
    // debug tokens or error, and they lie wholly in the current block on a
    // boundary of their width: exactly what the general path would do with
    // them then. 0, with nothing read, otherwise.
    template <typename T>
    int TakeInBlock(T *values, long count)
    {
        constexpr long width = (long)sizeof(T);
        if (((int)m_error | m_ascii | m_debug) != 0 || m_align_state < (int)width || count <= 0 ||
            (unsigned long)count > (unsigned long)(m_block_end - m_cursor) / (unsigned long)width)
            return 0;
        LcUStreamByteOrder::Get(values, m_cursor, count);
        m_cursor += count * width;
        m_align_state = (int)width;
        return 1;
    }
    unsigned char ReadNat8Slow();
    short ReadInt16Slow();
    unsigned short ReadNat16Slow();
    int ReadInt32Slow();
    unsigned ReadNat32Slow();
    std::uint64_t ReadNat64Slow();
    float ReadSingleSlow();
    double ReadDoubleSlow();
    double ReadFloatSlow();
    int ReadBooleanSlow();
    unsigned ReadEnumSlow();
    unsigned ReadBitfieldSlow();
    int ReadNat8ArraySlow(unsigned char *values, long count);
    int ReadInt16ArraySlow(short *values, long count);
    int ReadNat16ArraySlow(unsigned short *values, long count);
    int ReadInt32ArraySlow(int *values, long count);
    int ReadNat32ArraySlow(unsigned *values, long count);
    int ReadNat64ArraySlow(std::uint64_t *values, long count);
    int ReadSingleArraySlow(float *values, long count);
    int ReadDoubleArraySlow(double *values, long count);
    int ReadFloatArraySlow(double *values, long count);

    int FetchBlock();
    // Clears what Restart clears; 0, with the stream failed, when it cannot
    // be restarted. Inline, with the stream's source, for the restarts.
    inline int ClearForRestart();
    // Takes block (size bytes from the sink's ReadLock) as the stream's
    // block: the end of data for an empty one; 1 when taken. Inline, with
    // the stream's source, for FetchBlock and RestartOn.
    inline int TakeBlock(const unsigned char *block, int size);
    int Align(int width);
    void ReleaseBlock();
    template <typename T>
    void GetBinary(T *values, long count);
    // Reads a long run of binary elements of the given width straight from
    // the sink into data; the elements read, 0 when the run takes the
    // ordinary path.
    long GetBinaryDirect(unsigned char *data, long bytes, int width);
    int GetChar();
    int PeekChar();
    void SkipBlanks();
    // A blank-delimited word of at most 127 characters; 0 on error.
    int ReadWord(char *word, int max);
    int CheckAscii(const char *expected);
    void CheckToken(int token);
    void CheckArrayToken(int token, long count);
    template <typename T>
    void ReadValues(Kind kind, T *values, long count);
    int ParseValue(Kind kind, const char *word, void *out);
    void ReadRawString(LcUStringBuffer *out, int *isNull);
    void Synchronise();
    int ReadConfigLine(int strict);
    int ReadConfigOption(const char *yes, const char *no, int *value);
    void ReadExtensionTable();
    void ApplyExtension(int index, const char *name, int parent);
    void BuildEntryMap();
    // The entry map is built at the first object or extension a read meets,
    // from the read format, which no read edits before: a read of plain
    // values, begun for every small record of a list, never builds it.
    void RequireEntryMap()
    {
        if (!m_entry_map_built)
            BuildEntryMap();
    }
    LcUStreamFormat *MakePrivateFormat();
    void FreePrivateFormat();
    int CopyDebugData(LcUWriteStream *out, int untilObjectEnd);
    void CopyDebugArray(LcUWriteStream *out, int token);
    // Reads count values into a vector that grows only as values arrive.
    template <typename T>
    void ReadGrowing(Kind kind, long count, std::vector<T> *values);
    // kind 0: null, 1: reference, 2: definition; for a definition *entry is
    // the entry number as written (binary) or the reader's entry (text), and
    // name receives the text form's entry word when asked for.
    int ReadObjectHeader(int *kind, unsigned *id, int *entry, char *name);
    int SetConfigFormat(const char *item, int strict);
    void *ParseObjectDef(unsigned id, int entry, int *entryOut, LcUStreamExtData **ext);

    std::vector<const LcUStreamFormat *> m_available_formats;
    std::vector<LcUStreamFilter *> m_available_filters;
    std::vector<std::pair<void *, int>> m_object_table;
    std::vector<int> m_entry_map;
    int m_entry_map_built = 0;
    unsigned m_next_object_id = 100;
    int m_last_was_reference = 0;
    int m_owns_read_format = 0;
    LcUStreamFormat *m_private_format = nullptr;
    const LcUStreamFormat *m_read_format = nullptr;
    int m_read_version = 0;
    int m_begun = 0;
    int m_align_state = 0;
    const unsigned char *m_block_begin = nullptr;
    const unsigned char *m_block_end = nullptr;
    const unsigned char *m_cursor = nullptr;
    int m_eof = 0;
    int m_line = 1;
    unsigned m_bit_buffer = 0;
    int m_bits_left = 0;
    int m_bit_words = 0;
    LcUStringBuffer m_conversion;
};
