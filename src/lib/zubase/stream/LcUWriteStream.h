// LcUWriteStream: turns typed values into bytes and hands them, block by
// block, to the head of its sink chain.
//
// Binary form: little-endian, every value on a boundary of its own size with
// zero padding. Text form: one value or bracketed array per line, numbers in
// fixed widths in the C locale, strings quoted. In debug mode every value is
// preceded by a token naming its type. The first error stops the stream:
// later operations do nothing and End returns 0.
#pragma once

#include <cstdint>

#include "container/LcUPtrIdTable.h"
#include "stream/LcUStream.h"
#include "stream/LcUStreamByteOrder.h"
#include "string/LcUStringBuffer.h"

class LcUStreamExtData;

class LcUWriteStream : public LcUStream
{
public:
    explicit LcUWriteStream(LcUStreamSink *sink);
    LcUWriteStream(const LcUWriteStream &other) = default;
    LcUWriteStream &operator=(const LcUWriteStream &other) = default;
    ~LcUWriteStream();

    // Copies the stream configuration and the text float digits and zeros.
    void CopyConfig(const LcUWriteStream &other);
    using LcUStream::CopyConfig;

    // 1 on success, 0 on failure (the error id says why).
    int Begin(int writeConfig, int writeExtensions);
    // Synchronises and tears the chain down; 1 when no error.
    int End();
    // Pads a binary stream to 8 bytes, as End does, and hands what was
    // written since the block was locked to the chain head, keeping the rest
    // of the block for the values that follow and forgetting the objects
    // written, so that each part reads on its own. For a sink whose
    // WriteProcess takes a locked block in parts; no debug token is
    // written. 1 when no error.
    int Commit();

    // A fixed-width value that fits in the current block of a binary stream
    // without debug tokens or error is stored here, inline; everything else
    // (a full block, text, tokens, errors) takes the general path, which
    // writes the same bytes and gives the same error.
    void WriteInt8(signed char value) { WriteNat8((unsigned char)value); }
    void WriteNat8(unsigned char value)
    {
        if (!PutInBlock(&value, 1))
            WriteNat8Slow(value);
    }
    void WriteInt16(short value)
    {
        if (!PutInBlock(&value, 1))
            WriteInt16Slow(value);
    }
    void WriteNat16(unsigned short value)
    {
        if (!PutInBlock(&value, 1))
            WriteNat16Slow(value);
    }
    void WriteInt32(int value)
    {
        if (!PutInBlock(&value, 1))
            WriteInt32Slow(value);
    }
    void WriteNat32(unsigned value)
    {
        if (!PutInBlock(&value, 1))
            WriteNat32Slow(value);
    }
    void WriteNat64(std::uint64_t value)
    {
        if (!PutInBlock(&value, 1))
            WriteNat64Slow(value);
    }
    void WriteSingle(float value)
    {
        if (!PutInBlock(&value, 1))
            WriteSingleSlow(value);
    }
    void WriteDouble(double value)
    {
        if (!PutInBlock(&value, 1))
            WriteDoubleSlow(value);
    }
    // A double when the stream is double, else a single.
    void WriteFloat(double value)
    {
        if (m_double) {
            if (PutInBlock(&value, 1))
                return;
        } else {
            float single = (float)value;
            if (PutInBlock(&single, 1))
                return;
        }
        WriteFloatSlow(value);
    }
    void WriteBoolean(int value)
    {
        unsigned bits = (unsigned)value;
        if (!PutInBlock(&bits, 1))
            WriteBooleanSlow(value);
    }
    void WriteEnum(unsigned value)
    {
        if (!PutInBlock(&value, 1))
            WriteEnumSlow(value);
    }
    void WriteBitfield(unsigned value)
    {
        if (!PutInBlock(&value, 1))
            WriteBitfieldSlow(value);
    }
    // A null string is kept apart from an empty one.
    void WriteString(const char *value);
    void WriteWideString(const unsigned short *value);
    // The 32-bit time, sign-extended, as a Nat64.
    void WriteTime(long value);

    // An array that fits in the current block is stored inline, as a single
    // value is.
    void WriteInt8Array(const signed char *values, long count)
    {
        WriteNat8Array(reinterpret_cast<const unsigned char *>(values), count);
    }
    void WriteNat8Array(const unsigned char *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteNat8ArraySlow(values, count);
    }
    void WriteInt16Array(const short *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteInt16ArraySlow(values, count);
    }
    void WriteNat16Array(const unsigned short *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteNat16ArraySlow(values, count);
    }
    void WriteInt32Array(const int *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteInt32ArraySlow(values, count);
    }
    void WriteNat32Array(const unsigned *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteNat32ArraySlow(values, count);
    }
    void WriteNat64Array(const std::uint64_t *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteNat64ArraySlow(values, count);
    }
    void WriteSingleArray(const float *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteSingleArraySlow(values, count);
    }
    void WriteDoubleArray(const double *values, long count)
    {
        if (!PutInBlock(values, count))
            WriteDoubleArraySlow(values, count);
    }
    void WriteFloatArray(const double *values, long count)
    {
        if (!(m_double && PutInBlock(values, count)))
            WriteFloatArraySlow(values, count);
    }

    // Bit packing into 32-bit words, most significant bits first.
    int BeginBits();
    void WriteBits(unsigned value, int n);
    // Writes a partly filled word; the number of words written since BeginBits.
    int EndBits();

    int GetNumCols() const { return m_num_cols; }
    void SetNumCols(int n) { m_num_cols = n; }
    int GetIdent() const { return m_indent; }
    void SetIndent(int n) { m_indent = n < 0 ? 0 : n; }
    int GetSingleDigits() const { return m_single_digits; }
    void SetSingleDigits(int n);
    int GetDoubleDigits() const { return m_double_digits; }
    void SetDoubleDigits(int n);
    double GetSingleZero() const { return m_single_zero; }
    void SetSingleZero(double zero) { m_single_zero = zero; }
    double GetDoubleZero() const { return m_double_zero; }
    void SetDoubleZero(double zero) { m_double_zero = zero; }

    // Objects: a definition the first time an object is met, then references.
    // An object is known by its address until the stream ends, so a writer
    // that frees an object it wrote before then removes it first: a new
    // object at the same address would otherwise be written as a reference.
    unsigned WriteObject(const void *object, int entry);
    unsigned WriteObjectExt(const void *object, int entry, LcUStreamExtData *ext);
    unsigned AddObject(const void *object, int entry);
    int RemoveObject(const void *object);
    unsigned GetObjectId(const void *object) const;

    // Debug token ids.
    enum Token
    {
        eTOKEN_BAD = 0,
        eTOKEN_SYNC,
        eTOKEN_NAT8,
        eTOKEN_INT16,
        eTOKEN_NAT16,
        eTOKEN_INT32,
        eTOKEN_NAT32,
        eTOKEN_SINGLE,
        eTOKEN_DOUBLE,
        eTOKEN_FLOAT,
        eTOKEN_BOOLEAN,
        eTOKEN_ENUM,
        eTOKEN_BITFIELD,
        eTOKEN_STRING,
        eTOKEN_NAT8_ARRAY,
        eTOKEN_INT16_ARRAY,
        eTOKEN_NAT16_ARRAY,
        eTOKEN_INT32_ARRAY,
        eTOKEN_NAT32_ARRAY,
        eTOKEN_SINGLE_ARRAY,
        eTOKEN_DOUBLE_ARRAY,
        eTOKEN_FLOAT_ARRAY,
        eTOKEN_OBJECT,
        eTOKEN_OBJECT_END_DEF,
        eTOKEN_NAT64,
        eTOKEN_NAT64_ARRAY,
        eNUM_TOKENS
    };
    // The name the text form writes for a token; null outside the table.
    static const char *GetTokenName(int token);

private:
    friend class LcUReadStream;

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

    // Stores count (at least 1) values of T when the stream is binary,
    // without debug tokens or error, the cursor is on a boundary of their
    // width and they fit in the current block: exactly what the general path
    // would do with them then. 0, with nothing written, otherwise.
    template <typename T>
    int PutInBlock(const T *values, long count)
    {
        constexpr long width = (long)sizeof(T);
        if (((int)m_error | m_ascii | m_debug) != 0 || m_align_state < (int)width || count <= 0 ||
            (unsigned long)count > (unsigned long)(m_block_end - m_cursor) / (unsigned long)width)
            return 0;
        LcUStreamByteOrder::Put(m_cursor, values, count);
        m_cursor += count * width;
        m_align_state = (int)width;
        return 1;
    }
    void WriteNat8Slow(unsigned char value);
    void WriteInt16Slow(short value);
    void WriteNat16Slow(unsigned short value);
    void WriteInt32Slow(int value);
    void WriteNat32Slow(unsigned value);
    void WriteNat64Slow(std::uint64_t value);
    void WriteSingleSlow(float value);
    void WriteDoubleSlow(double value);
    void WriteFloatSlow(double value);
    void WriteBooleanSlow(int value);
    void WriteEnumSlow(unsigned value);
    void WriteBitfieldSlow(unsigned value);
    void WriteNat8ArraySlow(const unsigned char *values, long count);
    void WriteInt16ArraySlow(const short *values, long count);
    void WriteNat16ArraySlow(const unsigned short *values, long count);
    void WriteInt32ArraySlow(const int *values, long count);
    void WriteNat32ArraySlow(const unsigned *values, long count);
    void WriteNat64ArraySlow(const std::uint64_t *values, long count);
    void WriteSingleArraySlow(const float *values, long count);
    void WriteDoubleArraySlow(const double *values, long count);
    void WriteFloatArraySlow(const double *values, long count);

    int Align(int width);
    int SendBlock();
    int LockBlock();
    void Synchronise();
    // Raw binary elements of one width, already little-endian encoded by put.
    template <typename T>
    void PutBinary(const T *values, long count);
    void PutText(const char *text, long length);
    void PutIndent();
    void WriteToken(int token);
    void WriteArrayToken(int token, long count);
    // Writes count values of one kind, binary or text, without a token.
    template <typename T>
    void WriteValues(Kind kind, const T *values, long count);
    int FormatValue(Kind kind, const void *value, char *out) const;
    int DefaultColumns(Kind kind) const;
    void WriteSinglesFromDoubles(const double *values, long count);
    void WriteConfigLine();
    void WriteExtensionTable(int writeExtensions);
    // kind 0: null object, 1: reference to id, 2: definition of id with the
    // entry number (and, in text form, the entry's name or null).
    void WriteObjectHeader(int kind, unsigned id, int entry, const char *name);
    void EndObjectDef();
    void AppendExtData(LcUStreamExtData *ext);
    void WriteRawString(const char *value, long length);

    LcUPtrIdTable m_object_map;
    unsigned m_next_object_id = 100;
    int m_begun = 0;
    int m_align_state = 0;
    unsigned char *m_block_begin = nullptr;
    unsigned char *m_block_end = nullptr;
    unsigned char *m_cursor = nullptr;
    int m_num_cols = 0;
    int m_indent = 2;
    int m_single_digits = 8;
    int m_double_digits = 17;
    double m_single_zero = 0.0;
    double m_double_zero = 0.0;
    unsigned m_bit_buffer = 0;
    unsigned char m_free_bits = 32;
    int m_bit_words = 0;
    LcUStringBuffer m_conversion;
};
