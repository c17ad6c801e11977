// Typed write stream: values into blocks borrowed from the chain head, in
// binary (little-endian, aligned, zero padding) or text form (C locale).
#include "stream/LcUWriteStream.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamByteOrder.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUStreamSink.h"
#include "string/LcUWideString.h"

namespace
{
// Turns typed values into bytes in a block borrowed from the first sink of the chain. Begin links
// the chain, values go through WriteValues to PutBinary or PutText, and both fetch a new block
// when the current one is full; End sends the rest and unlinks. The cursor, the block's bounds and
// m_align_state describe the borrowed block, and the object map turns a repeated object into a
// reference. After an error later writes return early, so callers can write a run of values and
// check once at the end.
const char *const kTokenNames[LcUWriteStream::eNUM_TOKENS] = {
    "Bad",        "Sync",       "Nat8",         "Int16",      "Nat16",      "Int32",       "Nat32",
    "Single",     "Double",     "Float",        "Boolean",    "Enum",       "Bitfield",    "String",
    "Nat8Array",  "Int16Array", "Nat16Array",   "Int32Array", "Nat32Array", "SingleArray", "DoubleArray",
    "FloatArray", "Object",     "ObjectEndDef", "Nat64",      "Nat64Array"};

// Longest binary string; longer ones are cut.
const long kMaxStringLength = 16777216;

// Writes text right-aligned in a field of width characters after a space.
int PadField(char *out, const char *text, int length, int width)
{
    // out must hold the larger of length and width plus the one leading space; a longer text is
    // not cut. With width 4, "ff" comes out as three spaces and ff.
    int n = 0;
    out[n++] = ' ';
    for (int i = length; i < width; ++i)
        out[n++] = ' ';
    std::memcpy(out + n, text, (size_t)length);
    return n + length;
}

template <typename T>
int FormatInteger(char *out, T value, int base, int width)
{
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof(digits), value, base);
    return PadField(out, digits, (int)(result.ptr - digits), width);
}

int FormatReal(char *out, double value, int digits, double zero)
{
    // NaN and magnitudes below the zero threshold are written as plain 0. With six digits the
    // field is 8 wide, so 0.5 gets six spaces in front, while a longer text such as -1.23457e-05
    // overruns the field.
    if (std::isnan(value) || std::fabs(value) < zero)
        value = 0.0;
    char text[64];
    auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, digits);
    return PadField(out, text, (int)(result.ptr - text), digits + 2);
}
} // namespace

const char *LcUWriteStream::GetTokenName(int token)
{
    // The names are indexed by token number, and binary streams write that number itself, so
    // reordering the list and its enum would change the data.
    return token >= 0 && token < eNUM_TOKENS ? kTokenNames[token] : nullptr;
}

LcUWriteStream::LcUWriteStream(LcUStreamSink *sink) : LcUStream(sink) {}

LcUWriteStream::~LcUWriteStream() = default;

void LcUWriteStream::CopyConfig(const LcUWriteStream &other)
{
    LcUStream::CopyConfig(other);
    m_single_digits = other.m_single_digits;
    m_double_digits = other.m_double_digits;
    m_single_zero = other.m_single_zero;
    m_double_zero = other.m_double_zero;
}

void LcUWriteStream::SetSingleDigits(int n)
{
    // Clamped to 1 to 8: 12 gives 8 and 0 gives 1.
    m_single_digits = n > 8 ? 8 : n < 1 ? 1 : n;
}

void LcUWriteStream::SetDoubleDigits(int n)
{
    // Clamped to 1 to 17; 17 digits are enough to read a finite double back exactly.
    m_double_digits = n > 17 ? 17 : n < 1 ? 1 : n;
}

// ---------------------------------------------------------------------------
// Begin and End

int LcUWriteStream::Begin(int writeConfig, int writeExtensions)
{
    m_error = eNO_ERROR;
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    m_indent = 2;
    m_begun = 0;
    if (!InitChain(1, 1))
        return 0;
    if (writeConfig) {
        // The line goes straight to the sink, before any filter.
        LcUStreamSink *head = m_chain_head;
        // With the head set to the sink itself, the line bypasses the filters and stays readable
        // before they are set up. Synchronise must come before the head is restored, because the
        // line's block was borrowed from the sink and has to go back to it.
        m_chain_head = m_sink;
        WriteConfigLine();
        Synchronise();
        m_chain_head = head;
        WriteExtensionTable(writeExtensions);
    }
    if (IsError()) {
        // InitChain has linked the chain by now, so a failed header must unlink it here; m_begun
        // is still 0, and End would do nothing.
        ClearChain(1, 1);
        m_block_begin = m_block_end = m_cursor = nullptr;
        m_align_state = 0;
        return 0;
    }
    m_object_map.Clear();
    // Numbering starts well above 0 and 1, which binary object headers use as the marks for a null
    // object and a back reference.
    m_next_object_id = 100;
    m_begun = 1;
    return 1;
}

int LcUWriteStream::End()
{
    if (!m_begun)
        return 0;
    // Synchronise needs the chain still linked, so that the flush passes through the filters
    // before ClearChain takes them apart.
    Synchronise();
    ClearChain(1, 1);
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    m_object_map.Clear();
    m_begun = 0;
    // An error left by an earlier write also shows up here.
    return !IsError();
}

int LcUWriteStream::Commit()
{
    if (!m_begun || IsError())
        return 0;
    if (!m_block_begin)
        return 1;
    // The rest of the block becomes a block of its own below, and Align counts from m_block_begin,
    // so in binary that point must lie on an 8-byte boundary. With 13 bytes written, three zeros
    // are added and 16 bytes are handed over.
    if (!m_ascii)
        Align(8);
    int count = (int)(m_cursor - m_block_begin);
    if (!m_chain_head->WriteProcess(count)) {
        Fail(eWRITE_PROCESS_FAILED, this, "Write Failed");
        return 0;
    }
    // The unused part of the block stays borrowed and is filled next. If nothing is left, the next
    // write finds the cursor at the end and sends a count of 0 before it locks a new block.
    m_block_begin = m_cursor;
    // Forgetting the objects makes the next part define them again instead of referring back to
    // definitions before this point.
    m_object_map.Clear();
    m_next_object_id = 100;
    return 1;
}

void LcUWriteStream::WriteConfigLine()
{
    LcUString line = GetConfig();
    PutText(line.GetString(), line.GetLength());
}

void LcUWriteStream::WriteExtensionTable(int writeExtensions)
{
    if (!m_format || !m_format->IsExtendable() || IsError())
        return;
    if (writeExtensions) {
        for (int i = 0; i < m_format->GetNumEntries(); ++i) {
            const LcUStreamFormatEntry &entry = m_format->GetEntry(i);
            // Base entries and entries without a parent have negative parents and are left out;
            // the rest go out as index, name and parent.
            if (entry.m_parent >= 0) {
                WriteInt32(i);
                WriteString(entry.m_name.GetString());
                WriteInt32(entry.m_parent);
            }
        }
    }
    // Ends the table and is written even when the extensions are not, so the reader meets it
    // either way; it cannot be taken for an index, since those start at 0.
    WriteInt32(-1);
}

// ---------------------------------------------------------------------------
// Block machinery

int LcUWriteStream::LockBlock()
{
    unsigned char *block = nullptr;
    int size = 0;
    if (!m_chain_head || !m_chain_head->WriteLock(&block, &size) || !block || size <= 0) {
        Fail(eWRITE_LOCK_FAILED, this, "Write Failed");
        return 0;
    }
    if (m_ascii) {
        m_align_state = 1;
    } else {
        if (reinterpret_cast<std::uintptr_t>(block) & 7) {
            Fail(eNOT_ALIGNED, this, "Block is not aligned");
            return 0;
        }
        // Values never straddle a block: use whole multiples of 8 only.
        size &= ~7;
        // A binary block of fewer than 8 bytes rounds down to nothing and counts as a failed lock;
        // 20 bytes would leave 16.
        if (size == 0) {
            Fail(eWRITE_LOCK_FAILED, this, "Write Failed");
            return 0;
        }
        // m_align_state is the alignment the cursor is known to have; the start of a binary block
        // satisfies widths up to 8.
        m_align_state = 8;
    }
    m_block_begin = m_cursor = block;
    m_block_end = block + size;
    return 1;
}

int LcUWriteStream::SendBlock()
{
    if (IsError() || !m_block_begin)
        return 0;
    int count = (int)(m_cursor - m_block_begin);
    // Cleared before WriteProcess, so that even after a failure no write goes into memory already
    // handed back.
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    if (!m_chain_head->WriteProcess(count)) {
        Fail(eWRITE_PROCESS_FAILED, this, "Write Failed");
        return 0;
    }
    return 1;
}

int LcUWriteStream::Align(int width)
{
    // A fresh binary block already starts aligned, so no padding is needed.
    if (!m_block_begin)
        return LockBlock();
    // width must be a power of two for the mask to work. Five bytes into a block, a width of 4
    // adds three zeros. The known state can be lower than the true one, as after two Int32 values
    // at the start of a block, and aligning to 8 then adds nothing.
    if (width > 1 && m_align_state < width) {
        // Blocks start on 8-byte boundaries and end on one, so the padding
        // always fits in the block.
        while (((m_cursor - m_block_begin) & (width - 1)) != 0)
            *m_cursor++ = 0;
        m_align_state = width;
    }
    return 1;
}

template <typename T>
void LcUWriteStream::PutBinary(const T *values, long count)
{
    const int width = (int)sizeof(T);
    long done = 0;
    while (done < count && !IsError()) {
        if (!m_block_begin || m_align_state < width) {
            if (!Align(width))
                return;
        }
        // Padding can bring the cursor exactly to the end, so this test follows the alignment.
        // Past it, cursor and end both lie on multiples of width, so room is at least 1 and the
        // loop moves on.
        if (m_cursor >= m_block_end) {
            if (!SendBlock() || !Align(width))
                return;
        }
        long room = (long)(m_block_end - m_cursor) / width;
        long n = count - done < room ? count - done : room;
        LcUStreamByteOrder::Put(m_cursor, values + done, n);
        m_cursor += n * width;
        done += n;
        // Lowered to the width just written: after a Nat8 the next Int32 has to check its padding
        // again.
        m_align_state = width;
    }
}

void LcUWriteStream::PutText(const char *text, long length)
{
    long done = 0;
    while (done < length && !IsError()) {
        if (!m_block_begin && !Align(1))
            return;
        if (m_cursor >= m_block_end) {
            if (!SendBlock() || !Align(1))
                return;
        }
        // Text may break at any byte, so the rest of a word simply continues in the next block.
        long room = (long)(m_block_end - m_cursor);
        long n = length - done < room ? length - done : room;
        std::memcpy(m_cursor, text + done, (size_t)n);
        m_cursor += n;
        done += n;
        m_align_state = 1;
    }
}

void LcUWriteStream::PutIndent()
{
    static const char spaces[] = "                                                                ";
    int left = m_indent;
    while (left > 0 && !IsError()) {
        int n = left < 64 ? left : 64;
        PutText(spaces, n);
        left -= n;
    }
}

void LcUWriteStream::Synchronise()
{
    if (!m_block_begin || IsError())
        return;
    // The token must go in before the padding and the send, so that it belongs to the run being
    // flushed.
    if (m_debug)
        WriteToken(eTOKEN_SYNC);
    if (!m_ascii)
        Align(8);
    // The flush comes after the last bytes have reached the chain head; in the other order they
    // would be left out of it.
    if (!SendBlock())
        return;
    if (!m_chain_head->WriteFlush())
        Fail(eWRITE_FLUSH_FAILED, this, "Flush Failed");
}

// ---------------------------------------------------------------------------
// Tokens and value formatting

void LcUWriteStream::WriteToken(int token)
{
    if (IsError())
        return;
    if (m_ascii) {
        PutIndent();
        PutText(kTokenNames[token], (long)std::strlen(kTokenNames[token]));
        PutText("\n", 1);
    } else {
        std::int32_t id = token;
        PutBinary(&id, 1);
    }
}

void LcUWriteStream::WriteArrayToken(int token, long count)
{
    if (IsError())
        return;
    std::int32_t n = count > INT32_MAX ? INT32_MAX : (std::int32_t)count;
    if (m_ascii) {
        PutIndent();
        PutText(kTokenNames[token], (long)std::strlen(kTokenNames[token]));
        char text[16];
        // Width 0 gives one space and the bare number, as in "Nat8Array 5".
        int length = FormatInteger(text, n, 10, 0);
        PutText(text, length);
        PutText("\n", 1);
    } else {
        std::int32_t ids[2] = {token, n};
        PutBinary(ids, 2);
    }
}

int LcUWriteStream::DefaultColumns(Kind kind) const
{
    // Values per text line when m_num_cols is not set. A field takes its width plus one space: 15
    // Nat16 values of 5 characters fill 75, and 6 Int32 values of 12 fill 72.
    switch (kind) {
    case eK_NAT8:
        return 18;
    case eK_INT16:
        return 10;
    case eK_NAT16:
        return 15;
    case eK_INT32:
        return 6;
    case eK_NAT32:
        return 8;
    case eK_NAT64:
        return 4;
    case eK_SINGLE:
        return 6;
    case eK_DOUBLE:
        return 3;
    }
    return 1;
}

int LcUWriteStream::FormatValue(Kind kind, const void *value, char *out) const
{
    // Unsigned kinds are printed in hexadecimal without a prefix and signed ones in decimal, so
    // the digits can't be read without knowing the kind: 16 is 10 as a Nat8 but 16 as an Int16.
    switch (kind) {
    case eK_NAT8:
        return FormatInteger(out, (unsigned)*static_cast<const unsigned char *>(value), 16, 2);
    case eK_INT16:
        return FormatInteger(out, (int)*static_cast<const short *>(value), 10, 6);
    case eK_NAT16:
        return FormatInteger(out, (unsigned)*static_cast<const unsigned short *>(value), 16, 4);
    case eK_INT32:
        return FormatInteger(out, *static_cast<const int *>(value), 10, 11);
    case eK_NAT32:
        return FormatInteger(out, *static_cast<const unsigned *>(value), 16, 8);
    case eK_NAT64:
        return FormatInteger(out, *static_cast<const std::uint64_t *>(value), 16, 16);
    case eK_SINGLE:
        return FormatReal(out, (double)*static_cast<const float *>(value), m_single_digits, m_single_zero);
    case eK_DOUBLE:
        return FormatReal(out, *static_cast<const double *>(value), m_double_digits, m_double_zero);
    }
    return 0;
}

template <typename T>
void LcUWriteStream::WriteValues(Kind kind, const T *values, long count)
{
    if (IsError() || count < 0)
        return;
    // Binary values carry no count or mark of their own; a reader has to know kind and number from
    // elsewhere, or from the debug tokens.
    if (!m_ascii) {
        PutBinary(values, count);
        return;
    }
    // Seven Int32 values at the default six columns give an opening bracket and six values, a
    // second line with the seventh, and the closing bracket on a third. Two values stay on one
    // line as [ a b ], one value has no brackets, and none gives [ ].
    long columns = m_num_cols > 0 ? m_num_cols : DefaultColumns(kind);
    PutIndent();
    PutText(count == 1 ? " " : "[", 1);
    char text[96];
    for (long i = 0; i < count && !IsError(); ++i) {
        if (i > 0 && i % columns == 0) {
            // The extra space stands where the first line has its bracket, so the columns line up.
            PutText("\n ", 2);
            PutIndent();
        }
        PutText(text, FormatValue(kind, &values[i], text));
    }
    if (count > columns) {
        PutText("\n", 1);
        PutIndent();
        PutText("]\n", 2);
    } else if (count == 1) {
        PutText("\n", 1);
    } else {
        PutText(" ]\n", 3);
    }
}

// ---------------------------------------------------------------------------
// Values

// The general writes of single values and arrays: what the inline writes of
// the header fall back on when a value does not fit in the current block of
// a binary stream, or tokens, text or an error are in the way.

void LcUWriteStream::WriteNat8Slow(unsigned char value)
{
    if (IsError())
        return;
    // The token comes before its value, so a reader can check the kind first; the other slow
    // writes keep the same order.
    if (m_debug)
        WriteToken(eTOKEN_NAT8);
    WriteValues(eK_NAT8, &value, 1);
}

void LcUWriteStream::WriteInt16Slow(short value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_INT16);
    WriteValues(eK_INT16, &value, 1);
}

void LcUWriteStream::WriteNat16Slow(unsigned short value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_NAT16);
    WriteValues(eK_NAT16, &value, 1);
}

void LcUWriteStream::WriteInt32Slow(int value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_INT32);
    WriteValues(eK_INT32, &value, 1);
}

void LcUWriteStream::WriteNat32Slow(unsigned value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_NAT32);
    WriteValues(eK_NAT32, &value, 1);
}

void LcUWriteStream::WriteNat64Slow(std::uint64_t value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_NAT64);
    WriteValues(eK_NAT64, &value, 1);
}

void LcUWriteStream::WriteSingleSlow(float value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_SINGLE);
    WriteValues(eK_SINGLE, &value, 1);
}

void LcUWriteStream::WriteDoubleSlow(double value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_DOUBLE);
    WriteValues(eK_DOUBLE, &value, 1);
}

void LcUWriteStream::WriteFloatSlow(double value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_FLOAT);
    // The token says Float in both cases, so the width must be known from the stream's m_double
    // setting.
    if (m_double) {
        WriteValues(eK_DOUBLE, &value, 1);
    } else {
        float single = (float)value;
        WriteValues(eK_SINGLE, &single, 1);
    }
}

void LcUWriteStream::WriteBooleanSlow(int value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_BOOLEAN);
    // The value is not reduced to 0 or 1: 2 stays 2, and -1 shows in text as ffffffff.
    unsigned bits = (unsigned)value;
    WriteValues(eK_NAT32, &bits, 1);
}

void LcUWriteStream::WriteEnumSlow(unsigned value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_ENUM);
    WriteValues(eK_NAT32, &value, 1);
}

void LcUWriteStream::WriteBitfieldSlow(unsigned value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_BITFIELD);
    WriteValues(eK_NAT32, &value, 1);
}

// The time field is 64 bits wide: the whole value is kept, so times past 2038
// and before 1901 survive the round trip.
void LcUWriteStream::WriteTime(long value)
{
    // A negative time is sign-extended: -1 is written as 64 set bits.
    WriteNat64((std::uint64_t)(std::int64_t)value);
}

void LcUWriteStream::WriteString(const char *value)
{
    if (IsError())
        return;
    if (m_debug)
        WriteToken(eTOKEN_STRING);
    // A null string gets length -1 and an empty one 0, so binary data keeps them apart; in text
    // the bare word linull differs from a pair of quotes.
    long length = value ? (long)std::strlen(value) : -1;
    WriteRawString(value, length);
}

void LcUWriteStream::WriteRawString(const char *value, long length)
{
    if (m_ascii) {
        PutIndent();
        if (!value) {
            PutText("linull\n", 7);
            return;
        }
        PutText("\"", 1);
        long start = 0;
        for (long i = 0; i < length; ++i) {
            if (value[i] == '"' || value[i] == '\\') {
                // The run before the quote or backslash goes out, then a backslash; start stays on
                // the character itself, so it opens the next run. The text a"b is sent as a, then
                // \, then "b.
                PutText(value + start, i - start);
                PutText("\\", 1);
                start = i;
            }
        }
        PutText(value + start, length - start);
        PutText("\"\n", 2);
        return;
    }
    // The cut applies to binary alone, since text has returned above. n must be taken after the
    // cut, so that it matches the bytes that follow.
    if (length > kMaxStringLength) {
        PostError(LcUError::eWARNING, (ErrorId)-1, nullptr, "Truncating string");
        length = kMaxStringLength;
    }
    std::int32_t n = (std::int32_t)length;
    PutBinary(&n, 1);
    // No terminator or padding is added: "abc" takes 7 bytes with its length, and an Int32 after
    // it adds the one zero it needs.
    if (length > 0)
        PutBinary(reinterpret_cast<const unsigned char *>(value), length);
}

void LcUWriteStream::WriteWideString(const unsigned short *value)
{
    if (IsError())
        return;
    if (m_wide_string_encoding == eUTF8) {
        LcUWideString::ExtractUTF8String(value, &m_conversion);
    } else if (m_wide_string_encoding == eMULTI) {
        LcUWideString::ExtractMultiString(value, &m_conversion);
    } else {
        return;
    }
    // Testing value, not the converted text, keeps a null wide string null instead of passing on
    // whatever m_conversion holds.
    WriteString(value ? m_conversion.GetString() : nullptr);
}

// ---------------------------------------------------------------------------
// Arrays

void LcUWriteStream::WriteNat8ArraySlow(const unsigned char *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_NAT8_ARRAY, count);
    WriteValues(eK_NAT8, values, count);
}

void LcUWriteStream::WriteInt16ArraySlow(const short *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_INT16_ARRAY, count);
    WriteValues(eK_INT16, values, count);
}

void LcUWriteStream::WriteNat16ArraySlow(const unsigned short *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_NAT16_ARRAY, count);
    WriteValues(eK_NAT16, values, count);
}

void LcUWriteStream::WriteInt32ArraySlow(const int *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_INT32_ARRAY, count);
    WriteValues(eK_INT32, values, count);
}

void LcUWriteStream::WriteNat32ArraySlow(const unsigned *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_NAT32_ARRAY, count);
    WriteValues(eK_NAT32, values, count);
}

void LcUWriteStream::WriteNat64ArraySlow(const std::uint64_t *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_NAT64_ARRAY, count);
    WriteValues(eK_NAT64, values, count);
}

void LcUWriteStream::WriteSingleArraySlow(const float *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_SINGLE_ARRAY, count);
    WriteValues(eK_SINGLE, values, count);
}

void LcUWriteStream::WriteDoubleArraySlow(const double *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_DOUBLE_ARRAY, count);
    WriteValues(eK_DOUBLE, values, count);
}

void LcUWriteStream::WriteFloatArraySlow(const double *values, long count)
{
    if (IsError())
        return;
    if (m_debug)
        WriteArrayToken(eTOKEN_FLOAT_ARRAY, count);
    if (m_double)
        WriteValues(eK_DOUBLE, values, count);
    else
        WriteSinglesFromDoubles(values, count);
}

void LcUWriteStream::WriteSinglesFromDoubles(const double *values, long count)
{
    if (count < 0)
        return;
    if (m_ascii || count <= 256) {
        // The text layout depends on the whole array: convert it at once.
        std::vector<float> singles((size_t)count);
        for (long i = 0; i < count; ++i)
            singles[(size_t)i] = (float)values[i];
        WriteValues(eK_SINGLE, singles.data(), count);
        return;
    }
    // A fixed buffer spares a long array a heap copy: 600 values go out as 256, 256 and 88. The
    // pieces add no marks of their own, so the bytes equal those of a single run.
    float singles[256];
    for (long done = 0; done < count && !IsError();) {
        long n = count - done < 256 ? count - done : 256;
        for (long i = 0; i < n; ++i)
            singles[i] = (float)values[done + i];
        PutBinary(singles, n);
        done += n;
    }
}

// ---------------------------------------------------------------------------
// Bits

int LcUWriteStream::BeginBits()
{
    // Between calls m_free_bits lies between 1 and 32, because a word that fills up is written at
    // once and the count goes back to 32.
    m_bit_buffer = 0;
    m_free_bits = 32;
    m_bit_words = 0;
    return 1;
}

// Packs bits into 32-bit words from the top down. After BeginBits, three bits of value 5 make the
// buffer a0000000 in hexadecimal and leave 29 free. A partly filled word waits in m_bit_buffer, so
// other values written before EndBits come out ahead of it.
void LcUWriteStream::WriteBits(unsigned value, int n)
{
    if (n <= 0)
        return;
    if (n > 32)
        n = 32;
    // Bits above n would spill into bits already packed. The test for 32 is needed because
    // shifting a 32-bit one by 32 is undefined.
    if (n < 32)
        value &= (1u << n) - 1u;
    if (n <= m_free_bits) {
        m_free_bits = (unsigned char)(m_free_bits - n);
        m_bit_buffer |= n == 32 ? value : value << m_free_bits;
        if (m_free_bits == 0) {
            WriteNat32(m_bit_buffer);
            ++m_bit_words;
            m_bit_buffer = 0;
            m_free_bits = 32;
        }
        return;
    }
    // The value straddles two words. With 4 bits free and n of 10, rest is 6: the top 4 bits
    // finish this word and the low 6 start the next one, leaving 26 free. Since at least one bit
    // was free, rest is at most 31 and the shifts are defined.
    int rest = n - m_free_bits;
    m_bit_buffer |= value >> rest;
    WriteNat32(m_bit_buffer);
    ++m_bit_words;
    m_bit_buffer = (value & ((1u << rest) - 1u)) << (32 - rest);
    m_free_bits = (unsigned char)(32 - rest);
}

int LcUWriteStream::EndBits()
{
    // A partly filled word goes out with its unused low bits zero; after an exact fill nothing is
    // pending and no word is added.
    if (m_free_bits < 32) {
        WriteNat32(m_bit_buffer);
        ++m_bit_words;
    }
    m_bit_buffer = 0;
    m_free_bits = 32;
    return m_bit_words;
}

// ---------------------------------------------------------------------------
// Objects

void LcUWriteStream::WriteObjectHeader(int kind, unsigned id, int entry, const char *name)
{
    if (IsError())
        return;
    // kind is 0 for a null object, 1 for a reference to a known one and 2 for a definition. The
    // first word tells them apart: 0 alone, 1 followed by the id, or the id itself followed by the
    // entry. An object 101 of entry 7 is thus defined as 101, 7 and later used as 1, 101.
    if (!m_ascii) {
        if (kind == 0) {
            std::uint32_t zero = 0;
            PutBinary(&zero, 1);
        } else {
            std::uint32_t words[2] = {kind == 1 ? 1u : id, kind == 1 ? id : (std::uint32_t)entry};
            PutBinary(words, 2);
        }
        // Binary output shows no indentation, but EndObjectDef takes 2 off in both forms, so the
        // count has to be raised here too.
        if (kind == 2)
            m_indent += 2;
        return;
    }
    char text[160];
    PutIndent();
    if (kind == 0) {
        PutText("NULL_OBJECT\n", 12);
        return;
    }
    if (kind == 1) {
        PutText("USE", 3);
        int n = FormatInteger(text, id, 10, 0);
        PutText(text, n);
        PutText("\n", 1);
        return;
    }
    PutText("DEF", 3);
    int n = FormatInteger(text, id, 10, 0);
    text[n++] = ' ';
    PutText(text, n);
    if (name && *name) {
        PutText(name, (long)std::strlen(name));
    } else {
        // An entry without a name is identified by its number instead.
        n = (int)(std::to_chars(text, text + sizeof(text), entry).ptr - text);
        PutText(text, n);
    }
    PutText("\n", 1);
    PutIndent();
    PutText("{\n", 2);
    m_indent += 2;
}

void LcUWriteStream::EndObjectDef()
{
    // Taken off first, so the closing brace lines up with the opening one. The floor keeps the
    // count from going negative when the header returned on an error before adding its 2.
    m_indent = m_indent >= 2 ? m_indent - 2 : 0;
    if (m_debug)
        WriteToken(eTOKEN_OBJECT_END_DEF);
    if (m_ascii) {
        PutIndent();
        PutText("}\n", 2);
    }
}

unsigned LcUWriteStream::WriteObject(const void *object, int entry)
{
    return WriteObjectExt(object, entry, nullptr);
}

unsigned LcUWriteStream::WriteObjectExt(const void *object, int entry, LcUStreamExtData *ext)
{
    if (IsError())
        return 0;
    if (m_debug)
        WriteToken(eTOKEN_OBJECT);
    if (!object) {
        WriteObjectHeader(0, 0, 0, nullptr);
        return 0;
    }
    if (!m_format) {
        Fail(eNO_FORMAT, this, "No format for stream");
        return 0;
    }
    int count = m_format->GetNumEntries();
    if (entry < 0 || entry >= count || !m_format->GetEntry(entry).m_write) {
        PostError(LcUError::eDEBUG, eNO_ENTRY, this, "No method for entry %d in format for object", entry);
        m_error = eNO_ENTRY;
        return 0;
    }
    // entry chooses the method that writes the body, header the kind the object is filed under.
    // They can differ for an object read as an ancestor kind: the ancestor's method writes the
    // known part, while ext supplies the original kind and the remaining bytes.
    int header = ext ? ext->GetEntry() : entry;
    if (header < 0 || header >= count || !m_format->GetEntry(header).m_write ||
        m_format->GetEntry(header).m_parent == LcUStreamFormatEntry::ePARENT_NOT_SET) {
        PostError(LcUError::eDEBUG, eNO_ENTRY, this, "No method for entry %d in format for object", header);
        m_error = eNO_ENTRY;
        return 0;
    }
    // An object defined before becomes a back reference, and neither its body nor ext is written
    // again.
    if (unsigned known = m_object_map.Find(object)) {
        WriteObjectHeader(1, known, 0, nullptr);
        return known;
    }
    unsigned id = m_next_object_id++;
    // Entered before the write method runs, so an object that reaches itself through its members
    // ends in a reference and not in endless recursion.
    m_object_map.Enter(object, id);
    WriteObjectHeader(2, id, header, m_format->GetEntry(header).m_name.GetString());
    int savedDebug = m_debug;
    // Objects beyond the base kinds get tokens whatever the stream's setting, so that a reader
    // without the kind can find its way through the part it doesn't know. AppendExtData depends on
    // such tokens, since it reads the kept bytes with debug on.
    if (header != entry || m_format->GetEntry(entry).m_parent != LcUStreamFormatEntry::ePARENT_BASE)
        m_debug = 1;
    // A more exact error set inside the method is kept; the general one is for a method that fails
    // without giving a reason.
    if (!m_format->GetEntry(entry).m_write(this, entry, object) && !IsError())
        m_error = eWRITE_METHOD_FAILED;
    if (ext && !IsError())
        AppendExtData(ext);
    // Runs after a failure too, so that the indentation and the debug setting go back.
    EndObjectDef();
    m_debug = savedDebug;
    return id;
}

void LcUWriteStream::AppendExtData(LcUStreamExtData *ext)
{
    if (!ext->GetData() || ext->GetSize() <= 0)
        return; // an empty tail: nothing was kept, nothing to add
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(ext->GetData()), ext->GetSize(),
                     LcUStreamBuffer::eHINT_DEFAULT);
    // The kept bytes are read as binary with debug tokens, whatever form this stream writes.
    // Copying them through a reader, not as raw bytes, lets them come out as text as well. Sharing
    // the format settings makes entry numbers in the tail mean the same on both sides.
    LcUReadStream reader(&buffer);
    reader.SetAscii(0);
    reader.SetDebug(1);
    reader.SetFormat(m_format);
    reader.SetFormatName(m_format_name);
    reader.SetFormatVersion(m_format_version);
    if (!reader.Begin(0, 0)) {
        m_error = reader.GetError();
        return;
    }
    reader.CopyDebugData(this, 0);
    reader.End(0);
    // An error this stream already has takes precedence over the reader's.
    if (reader.IsError() && !IsError())
        m_error = reader.GetError();
}

// Gives an object an id without writing it, so a later WriteObject emits a reference; the reading
// side has to know the object under the same id. A result of 0 means a null object or an error, as
// ids start at 100.
unsigned LcUWriteStream::AddObject(const void *object, int entry)
{
    if (!object)
        return 0;
    if (!m_format) {
        Fail(eNO_FORMAT, this, "No format for stream");
        return 0;
    }
    if (entry < 0 || entry >= m_format->GetNumEntries()) {
        PostError(LcUError::eDEBUG, eNO_ENTRY, this, "No entry %d in format for object", entry);
        m_error = eNO_ENTRY;
        return 0;
    }
    if (unsigned known = m_object_map.Find(object))
        return known;
    unsigned id = m_next_object_id++;
    m_object_map.Enter(object, id);
    return id;
}

int LcUWriteStream::RemoveObject(const void *object)
{
    // The id is not given out again: a later write of the object defines it afresh under a new
    // number.
    return m_object_map.Remove(object);
}

unsigned LcUWriteStream::GetObjectId(const void *object) const
{
    // 0 means the object has no id, the same sign by which WriteObjectExt tells a new object from
    // a known one.
    return m_object_map.Find(object);
}
