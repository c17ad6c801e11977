// Typed read stream: values back from blocks of the chain head. Nothing read
// is trusted: lengths are checked, allocations grow only with the bytes that
// really arrive, and the first error makes every later read yield zeros.
//
// This file holds the stream's life cycle, its block machinery and the value
// reads; the text parser, the object reader and the debug copy have files of
// their own.
#include "stream/LcUReadStream.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "error/LcUError.h"
#include "stream/LcUReadStreamInternal.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUStreamSink.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

using namespace LcUReadStreamInternal;

namespace
{
// Turns blocks lent by the head of a chain of sink and filters into typed values, in binary or
// text form. Begin opens the sink and sets up the chain, the reads follow, and End checks what is
// left and clears the chain. In a debug stream a read first checks the token before the value;
// ReadValues then converts text word by word or hands binary data to GetBinary. All reads share
// the window from m_block_begin to m_block_end with m_cursor inside it, which FetchBlock,
// TakeBlock and ReleaseBlock move. They also share m_error, which stays set until the next Begin
// or restart.
const long kMaxStringLength = 16777216;
} // namespace


LcUReadStream::LcUReadStream(LcUStreamSink *sink) : LcUStream(sink) {}

LcUReadStream::LcUReadStream(const LcUReadStream &other) : LcUStream(other)
{
    *this = other;
}

LcUReadStream &LcUReadStream::operator=(const LcUReadStream &other)
{
    // Without this test a self-assignment would delete the private format below and then try to
    // copy it.
    if (this == &other)
        return *this;
    LcUStream::operator=(other);
    // Must come before the ownership fields are overwritten, or the format this stream owned would
    // leak.
    FreePrivateFormat();
    m_available_formats = other.m_available_formats;
    m_available_filters = other.m_available_filters;
    m_object_table = other.m_object_table;
    m_entry_map = other.m_entry_map;
    m_entry_map_built = other.m_entry_map_built;
    m_next_object_id = other.m_next_object_id;
    // A private extended format is copied, never shared.
    if (other.m_owns_read_format && other.m_private_format) {
        m_private_format = new LcUStreamFormat(*other.m_private_format);
        m_owns_read_format = 1;
        m_read_format = m_private_format;
    } else {
        // A format the source does not own is shared by pointer, and m_owns_read_format stays 0
        // from the call above, so this stream never deletes it.
        m_read_format = other.m_read_format;
    }
    m_read_version = other.m_read_version;
    m_begun = other.m_begun;
    m_align_state = other.m_align_state;
    // These are pointers into the sink's memory, not a copy of the bytes: both streams then look
    // at the same block, and the pointers hold only as long as that block does.
    m_block_begin = other.m_block_begin;
    m_block_end = other.m_block_end;
    m_cursor = other.m_cursor;
    m_eof = other.m_eof;
    m_line = other.m_line;
    m_bit_buffer = other.m_bit_buffer;
    m_bits_left = other.m_bits_left;
    m_bit_words = other.m_bit_words;
    m_conversion = other.m_conversion;
    return *this;
}

LcUReadStream::~LcUReadStream()
{
    FreePrivateFormat();
}

// Returns the stream to owning no format. The flag and the pointer are both reset, so a further
// call does nothing, which lets Begin, the assignment and the destructor call it unconditionally.
void LcUReadStream::FreePrivateFormat()
{
    if (m_owns_read_format) {
        // The read format usually is the private one while it is owned; it is cleared first so
        // that it does not point at deleted memory.
        if (m_read_format == m_private_format)
            m_read_format = nullptr;
        delete m_private_format;
    }
    m_private_format = nullptr;
    m_owns_read_format = 0;
}

// Appends the other stream's formats and filters to those already here, where the assignment
// operator replaces them. The lists hold pointers, so the entries are shared, and copying from the
// same stream twice lists them twice.
void LcUReadStream::CopyConfig(const LcUReadStream &other)
{
    // Inserting a vector's own range into itself is not allowed, so a copy from itself has to stop
    // here.
    if (this == &other)
        return;
    LcUStream::CopyConfig(other);
    m_available_formats.insert(m_available_formats.end(), other.m_available_formats.begin(),
                               other.m_available_formats.end());
    m_available_filters.insert(m_available_filters.end(), other.m_available_filters.begin(),
                               other.m_available_filters.end());
}

const LcUStreamFormat *LcUReadStream::GetAvailableFormat(int index) const
{
    return index >= 0 && index < GetNumAvailableFormats() ? m_available_formats[(size_t)index] : nullptr;
}

LcUStreamFilter *LcUReadStream::GetAvailableFilter(int index) const
{
    return index >= 0 && index < GetNumAvailableFilters() ? m_available_filters[(size_t)index] : nullptr;
}

// Gives the private copy when the stream owns one. Otherwise the result is the very object
// m_read_format points at, so an edit reaches everyone else who uses that format.
LcUStreamFormat *LcUReadStream::EditCurrentReadFormat()
{
    return m_owns_read_format ? m_private_format : const_cast<LcUStreamFormat *>(m_read_format);
}

// Posts the message and then sets m_error itself, which is what stops the later reads. Null texts
// are printed as empty ones, and only text streams have a line number to report.
void LcUReadStream::ReportParseError(const char *expected, const char *read)
{
    if (m_ascii)
        PostError(LcUError::eDEBUG, ePARSE_ERROR, this, "Read \"%s\", expected \"%s\" at line %d",
                  read ? read : "", expected ? expected : "", m_line);
    else
        PostError(LcUError::eDEBUG, ePARSE_ERROR, this, "Read \"%s\", expected \"%s\"", read ? read : "",
                  expected ? expected : "");
    m_error = ePARSE_ERROR;
}

void LcUReadStream::ReportParseError(long long expected, long long read)
{
    // std::to_chars writes no terminator, so a zero is stored at the end it returns. The longest
    // value, the sign and 19 digits of the smallest long long, fits easily.
    char e[32], r[32];
    *std::to_chars(e, e + sizeof(e) - 1, expected).ptr = 0;
    *std::to_chars(r, r + sizeof(r) - 1, read).ptr = 0;
    ReportParseError(e, r);
}

// ---------------------------------------------------------------------------
// Begin and End

int LcUReadStream::Begin(int readConfig, int readExtensions)
{
    // Everything left from an earlier run is reset before the sink is touched. m_begun stays 0
    // until the chain stands, so End after a failed Begin does nothing and returns 0.
    m_error = eNO_ERROR;
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    m_eof = 0;
    m_line = 1;
    m_read_version = 0;
    m_begun = 0;
    FreePrivateFormat();
    if (readConfig) {
        if (!m_sink || !m_sink->ReadBegin(this)) {
            Fail(eREAD_BEGIN_FAILED, m_sink, "ReadBegin failed");
            return 0;
        }
        // The configuration line is read straight from the sink, since the chain is not set up
        // until after it has been read.
        m_chain_head = m_sink;
        ReadConfigLine(readExtensions);
        if (!IsError())
            Synchronise();
        // Tells the sink how many bytes the configuration took, so that the chain's first block
        // starts right behind them.
        if (!IsError())
            ReleaseBlock();
        m_block_begin = m_block_end = m_cursor = nullptr;
        m_align_state = 0;
        m_chain_head = nullptr;
        if (!IsError())
            InitChain(0, 0);
        // The sink was opened above, and End will not close it because m_begun is still 0, so it
        // is closed here.
        if (IsError()) {
            m_chain_head = nullptr;
            m_sink->ReadEnd();
            return 0;
        }
    } else {
        // With no configuration line to read, the version comes from the format set beforehand.
        if (m_format)
            m_read_version = m_format->GetVersion();
        if (!InitChain(0, 1))
            return 0;
    }
    m_object_table.clear();
    m_read_format = m_format;
    m_next_object_id = 100;
    m_entry_map.clear();
    m_entry_map_built = 0;
    m_begun = 1;
    // The table is read through the finished chain and with the read format already set, which is
    // why it comes last. It needs a configuration line, the caller's consent and an extendable
    // format.
    if (readConfig && readExtensions && m_read_format && m_read_format->IsExtendable())
        ReadExtensionTable();
    return 1;
}

// Returns 1 only if no error occurred at any time since Begin. With check set, the data must also
// end cleanly: at a synchronisation point and, in text form, with nothing but blanks in the rest
// of the current block.
int LcUReadStream::End(int check)
{
    if (!m_begun)
        return 0;
    if (check && !IsError()) {
        // With no block held there is no position to synchronise, and trying would fetch a further
        // block or fail at the end of the data.
        if (m_block_begin)
            Synchronise();
        if (m_ascii && !IsError()) {
            for (; m_cursor && m_cursor < m_block_end; ++m_cursor) {
                if (!IsBlank(*m_cursor)) {
                    char read[2] = {(char)*m_cursor, 0};
                    ReportParseError("White Space!", read);
                    break;
                }
                if (*m_cursor == '\n')
                    ++m_line;
            }
        }
    }
    if (m_block_begin && !IsError())
        ReleaseBlock();
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    ClearChain(0, 1);
    m_object_table.clear();
    m_entry_map.clear();
    m_entry_map_built = 0;
    m_begun = 0;
    return !IsError();
}

// Makes a block the current window. A negative size is an error, but a null or empty block only
// sets m_eof: whether the end of the data is an error is for the caller to decide.
inline int LcUReadStream::TakeBlock(const unsigned char *block, int size)
{
    if (size < 0) {
        Fail(eREAD_LOCK_FAILED, this, "Read Failed");
        return 0;
    }
    if (!block || size == 0) {
        m_eof = 1;
        return 0;
    }
    // Align works with offsets from the start of the block, which match real address alignment
    // only if the block itself starts on an 8-byte boundary.
    if (!m_ascii && (reinterpret_cast<std::uintptr_t>(block) & 7)) {
        Fail(eNOT_ALIGNED, this, "Block does not have 8 byte alignment");
        return 0;
    }
    m_block_begin = m_cursor = block;
    m_block_end = block + size;
    // m_align_state is the widest alignment already established for the cursor. The start of a
    // binary block counts as aligned to 8; text has no alignment, so it gets 1.
    m_align_state = m_ascii ? 1 : 8;
    return 1;
}

// Puts the reading state back to what Begin leaves, without closing or reopening the sink. It is
// allowed only while the sink itself is the chain head and no filter is active. A block still held
// is dropped without ReadProcess.
inline int LcUReadStream::ClearForRestart()
{
    if (!m_begun || m_chain_head != m_sink || !m_active_filters.empty()) {
        Fail(eREAD_BEGIN_FAILED, m_sink, "Restart of a stream not read straight from its sink");
        return 0;
    }
    m_error = eNO_ERROR;
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    m_eof = 0;
    m_line = 1;
    if (m_owns_read_format)
        FreePrivateFormat();
    m_read_format = m_format;
    m_read_version = m_format ? m_format->GetVersion() : 0;
    m_object_table.clear();
    m_next_object_id = 100;
    m_entry_map.clear();
    m_entry_map_built = 0;
    return 1;
}

// Starts on the sink's next block. An empty block sets m_eof but no error, so the restart itself
// still succeeds and the first value read reports the end.
int LcUReadStream::Restart()
{
    if (!ClearForRestart())
        return 0;
    // An empty part ends the data here, as its first read would find.
    FetchBlock();
    return !IsError();
}

// Starts on a block the caller supplies instead of locking one. ReleaseBlock later reports the
// bytes used from it to the sink's ReadProcess, as for any other block.
int LcUReadStream::RestartOn(const unsigned char *block, int size)
{
    if (!ClearForRestart())
        return 0;
    TakeBlock(block, size);
    return !IsError();
}

// ---------------------------------------------------------------------------
// Block machinery

void LcUReadStream::ReleaseBlock()
{
    if (!m_block_begin)
        return;
    // The count is taken before the pointers are cleared, and they are cleared before ReadProcess,
    // so a failing sink leaves no stale window behind.
    int used = (int)(m_cursor - m_block_begin);
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    if (!m_chain_head->ReadProcess(used))
        Fail(eREAD_PROCESS_FAILED, this, "Sink couldn't process data");
}

// Replaces a used-up block with the next one. A return of 0 without an error means the end of the
// data, which Align and the string reads turn into eEND_OF_DATA themselves.
int LcUReadStream::FetchBlock()
{
    if (IsError())
        return 0;
    if (m_block_begin) {
        // Bytes left over here mean that a value does not fit in the rest of the block. They are
        // not joined with the next block; the read ends with an error.
        if (m_cursor != m_block_end) {
            m_error = eEND_OF_DATA;
            return 0;
        }
        ReleaseBlock();
        if (IsError())
            return 0;
    }
    if (m_eof)
        return 0;
    const unsigned char *block = nullptr;
    int size = 0;
    if (!m_chain_head || !m_chain_head->ReadLock(&block, &size)) {
        Fail(eREAD_LOCK_FAILED, this, "Read Failed");
        return 0;
    }
    return TakeBlock(block, size);
}

// Moves the cursor to the next multiple of width, a power of two, counted from the start of the
// block. The skipped padding must be zero, so data that has slipped out of step is usually noticed
// here.
int LcUReadStream::Align(int width)
{
    if (IsError())
        return 0;
    if (!m_block_begin || m_cursor >= m_block_end) {
        // A value never starts past the end of a block: take the next one.
        // At the end of a block on a boundary of the width nothing is skipped;
        // the next value fetches the next block.
        if (m_block_begin && ((m_cursor - m_block_begin) & (width - 1)) == 0) {
            m_align_state = width > m_align_state ? width : m_align_state;
            return 1;
        }
        if (!FetchBlock()) {
            if (!IsError())
                Fail(eEND_OF_DATA, this, "Unexpected end of data");
            return 0;
        }
        if (m_align_state < width) {
            Fail(eMALFORMED_DATA, this, "Malformed data");
            return 0;
        }
        return 1;
    }
    // A wider alignment includes the narrower ones: a cursor known to be on 8 needs no work for 4.
    if (width <= 1 || m_align_state >= width)
        return 1;
    long offset = (long)(m_cursor - m_block_begin);
    // Each set low bit of the offset is cleared by skipping that many bytes. From offset 5 to
    // width 8, step 1 leads to 6, step 2 to 8, and step 4 finds its bit clear, so 3 bytes are
    // skipped.
    for (int step = 1; step < width; step *= 2) {
        if (offset & step) {
            if (m_block_end - m_cursor < step) {
                Fail(eMALFORMED_DATA, this, "Malformed data");
                return 0;
            }
            for (int i = 0; i < step; ++i) {
                if (m_cursor[i] != 0) {
                    Fail(eMALFORMED_DATA, this, "Malformed data");
                    return 0;
                }
            }
            m_cursor += step;
            offset += step;
        }
    }
    m_align_state = width;
    return 1;
}

// A long run of elements that need no conversion is read by the sink straight
// into the caller's memory, a block at a time, instead of being copied out of
// the sink's block. The run's last byte is always left to the ordinary path,
// so that afterwards the stream holds the block it would have held, and ends
// and synchronises exactly as it would have.
long LcUReadStream::GetBinaryDirect(unsigned char *data, long bytes, int width)
{
    // A return of 0 leaves the whole run to the ordinary path. The bytes land in the caller's
    // memory unconverted, so the stream must be binary and the machine little-endian.
    if (std::endian::native != std::endian::little || m_ascii || m_eof || IsError() || !m_chain_head)
        return 0;
    int minimum = m_chain_head->GetDirectReadSize();
    if (minimum <= 0 || bytes - 1 < minimum)
        return 0;
    // The sink must first learn how much of the current block was used, or it would deliver data
    // from the wrong position.
    if (m_block_begin) {
        ReleaseBlock();
        if (IsError())
            return 0;
    }
    const long kMaxRun = 1L << 30;
    long want = bytes - 1 < kMaxRun ? bytes - 1 : kMaxRun;
    int got = 0;
    int ok = m_chain_head->ReadDirect(data, (int)want, &got);
    if (got < 0 || got > want)
        got = 0;
    if (!ok) {
        Fail(eREAD_LOCK_FAILED, this, "Read Failed");
        return got / width;
    }
    // A value cut off by a short read: the end of the data, as for a block.
    if (got % width != 0)
        Fail(eEND_OF_DATA, this, "Unexpected end of data");
    return got / width;
}

// Does nothing unless the stream carries debug tokens. The token is a word in text form and a
// 32-bit number in binary form; a mismatch is a parse error, after which the value read that
// follows yields zero.
void LcUReadStream::CheckToken(int token)
{
    if (!m_debug || IsError())
        return;
    if (m_ascii) {
        char word[kMaxWord + 1];
        if (ReadWord(word, kMaxWord) && std::strcmp(word, LcUWriteStream::GetTokenName(token)) != 0)
            ReportParseError(LcUWriteStream::GetTokenName(token), word);
    } else {
        std::int32_t id = 0;
        GetBinary(&id, 1);
        if (!IsError() && id != token)
            ReportParseError((long long)token, (long long)id);
    }
}

// An array token is followed by the element count, which must equal the count the caller asks for.
// The token is compared first, so if both differ only the token is reported.
void LcUReadStream::CheckArrayToken(int token, long count)
{
    if (!m_debug || IsError())
        return;
    if (m_ascii) {
        CheckToken(token);
        char word[kMaxWord + 1];
        int n = 0;
        if (!IsError() && ReadWord(word, kMaxWord)) {
            if (!ParseInteger(word, &n, 10))
                ReportParseError("LI_U_GLUE_2(LtInt32,!)", word);
            else if (n != count)
                ReportParseError((long long)count, (long long)n);
        }
    } else {
        // Token and count are read as one pair.
        std::int32_t ids[2] = {0, 0};
        GetBinary(ids, 2);
        if (IsError())
            return;
        if (ids[0] != token)
            ReportParseError((long long)token, (long long)ids[0]);
        else if (ids[1] != count)
            ReportParseError((long long)count, (long long)ids[1]);
    }
}

// Brings the reader to a common boundary: the next multiple of 8 bytes in binary form, a line end
// after the token in debug text. Text without tokens needs no boundary.
void LcUReadStream::Synchronise()
{
    CheckToken(LcUWriteStream::eTOKEN_SYNC);
    if (IsError())
        return;
    if (m_ascii) {
        if (m_debug) {
            int c = GetChar();
            if (c != '\n' && c != '\r' && !IsError())
                m_error = ePARSE_ERROR;
        }
    } else {
        Align(8);
    }
}

// ---------------------------------------------------------------------------
// Values

template <typename T>
void LcUReadStream::ReadValues(Kind kind, T *values, long count)
{
    // An empty array has no bytes in binary form, but brackets in text form.
    if (count < 0 || (count == 0 && !m_ascii))
        return;
    // Counts the elements that may be kept. Whatever lies beyond it is zeroed at the end, so after
    // an error the caller never sees leftover memory.
    long done = 0;
    if (!IsError()) {
        if (!m_ascii) {
            GetBinary(values, count);
            return;
        }
        // A single element is written without brackets, even when it is read as an array of one.
        if (count != 1)
            CheckAscii("[");
        char word[kMaxWord + 1];
        for (; done < count && !IsError(); ++done) {
            if (!ReadWord(word, kMaxWord))
                break;
            if (!ParseValue(kind, word, &values[done])) {
                ReportParseError(kExpected[kind], word);
                break;
            }
        }
        if (count != 1 && !IsError())
            CheckAscii("]");
    }
    // An error discards the elements already converted too: if the third of five words is bad, all
    // five values become zero.
    if (IsError())
        done = 0;
    if (done < count)
        std::memset(static_cast<void *>(values + done), 0, (size_t)(count - done) * sizeof(T));
}

// The general reads of single values and arrays: what the inline reads of
// the header fall back on when a value is not wholly in the current block of
// a binary stream, or tokens, text or an error are in the way.

unsigned char LcUReadStream::ReadNat8Slow()
{
    // The other single reads work the same way. The token check may set the error, which needs no
    // test here because ReadValues then stores zero.
    unsigned char v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT8);
    ReadValues(eK_NAT8, &v, 1);
    return v;
}

short LcUReadStream::ReadInt16Slow()
{
    short v = 0;
    CheckToken(LcUWriteStream::eTOKEN_INT16);
    ReadValues(eK_INT16, &v, 1);
    return v;
}

unsigned short LcUReadStream::ReadNat16Slow()
{
    unsigned short v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT16);
    ReadValues(eK_NAT16, &v, 1);
    return v;
}

int LcUReadStream::ReadInt32Slow()
{
    int v = 0;
    CheckToken(LcUWriteStream::eTOKEN_INT32);
    ReadValues(eK_INT32, &v, 1);
    return v;
}

unsigned LcUReadStream::ReadNat32Slow()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT32);
    ReadValues(eK_NAT32, &v, 1);
    return v;
}

std::uint64_t LcUReadStream::ReadNat64Slow()
{
    std::uint64_t v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT64);
    ReadValues(eK_NAT64, &v, 1);
    return v;
}

float LcUReadStream::ReadSingleSlow()
{
    float v = 0;
    CheckToken(LcUWriteStream::eTOKEN_SINGLE);
    ReadValues(eK_SINGLE, &v, 1);
    return IsError() ? 0.0f : v;
}

double LcUReadStream::ReadDoubleSlow()
{
    double v = 0;
    CheckToken(LcUWriteStream::eTOKEN_DOUBLE);
    ReadValues(eK_DOUBLE, &v, 1);
    return v;
}

// The stream's m_double setting decides whether the value occupies 8 bytes or 4; the token is the
// same for both, so a wrong setting is not caught by it.
double LcUReadStream::ReadFloatSlow()
{
    CheckToken(LcUWriteStream::eTOKEN_FLOAT);
    if (m_double) {
        double v = 0;
        ReadValues(eK_DOUBLE, &v, 1);
        return v;
    }
    float v = 0;
    ReadValues(eK_SINGLE, &v, 1);
    return (double)v;
}

// The value travels as a 32-bit number and is returned as it stands, not reduced to 0 or 1.
int LcUReadStream::ReadBooleanSlow()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_BOOLEAN);
    ReadValues(eK_NAT32, &v, 1);
    return (int)v;
}

unsigned LcUReadStream::ReadEnumSlow()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_ENUM);
    ReadValues(eK_NAT32, &v, 1);
    return v;
}

unsigned LcUReadStream::ReadBitfieldSlow()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_BITFIELD);
    ReadValues(eK_NAT32, &v, 1);
    return v;
}

// The 64 bits are reinterpreted as signed, so all ones come back as -1. Where long has 32 bits,
// only the low half is kept.
long LcUReadStream::ReadTime()
{
    return (long)(std::int64_t)ReadNat64();
}

// Reads a string without its token. isNull starts at 1 and is cleared only once the whole text has
// arrived, so every early return, by error or by a stored null, counts as null.
void LcUReadStream::ReadRawString(LcUStringBuffer *out, int *isNull)
{
    *isNull = 1;
    std::string text;
    if (m_ascii) {
        SkipBlanks();
        int c = PeekChar();
        if (c < 0) {
            if (!IsError())
                Fail(eEND_OF_DATA, this, "Unexpected end of data");
            return;
        }
        // Text that does not start with a quote can only be the word for a null string.
        if (c != '"') {
            char word[kMaxWord + 1];
            if (ReadWord(word, kMaxWord) && std::strcmp(word, "linull") != 0)
                m_error = ePARSE_ERROR;
            return;
        }
        GetChar();
        for (;;) {
            c = GetChar();
            // A backslash makes the next character literal, so an escaped quote does not end the
            // string. No escape is translated: a backslash and n give the letter n.
            if (c == '\\')
                c = GetChar();
            else if (c == '"')
                break;
            if (c < 0) {
                if (!IsError())
                    ReportParseError("Quoted String", "End of data!");
                return;
            }
            text.push_back((char)c);
        }
    } else {
        std::int32_t length = 0;
        GetBinary(&length, 1);
        if (IsError())
            return;
        // A length of -1 stands for null and 0 for an empty string. Anything lower, or above 16
        // MiB, is refused before memory is reserved.
        if (length < -1 || length > kMaxStringLength) {
            char read[16];
            *std::to_chars(read, read + 15, length).ptr = 0;
            ReportParseError("String length", read);
            return;
        }
        if (length == -1)
            return;
        // The string grows with the bytes that arrive, never ahead of them.
        text.reserve((size_t)(length < 65536 ? length : 65536));
        // Unlike a number, a string may run over several blocks; each pass takes what the current
        // one still holds.
        while ((long)text.size() < length && !IsError()) {
            if (!m_block_begin || m_cursor >= m_block_end) {
                if (!FetchBlock()) {
                    if (!IsError())
                        Fail(eEND_OF_DATA, this, "Unexpected end of data");
                    return;
                }
            }
            long n = length - (long)text.size();
            if (n > m_block_end - m_cursor)
                n = (long)(m_block_end - m_cursor);
            text.append(reinterpret_cast<const char *>(m_cursor), (size_t)n);
            m_cursor += n;
            // The cursor may now stand at any byte, so the next wider value has to go through the
            // padding check in Align.
            m_align_state = 1;
        }
        if (IsError())
            return;
    }
    *isNull = 0;
    char *storage = out->BeginEditBuffer((int)text.size());
    if (!storage) {
        out->SetString(nullptr);
        return;
    }
    std::memcpy(storage, text.data(), text.size());
    out->EndEditBuffer((int)text.size());
}

// Returns 1 for a stored null as well, with the buffer set to null; only an error gives 0.
int LcUReadStream::ReadString(LcUStringBuffer *out)
{
    CheckToken(LcUWriteStream::eTOKEN_STRING);
    int isNull = 1;
    if (!IsError())
        ReadRawString(out, &isNull);
    if (IsError() || isNull) {
        out->SetString(nullptr);
        return !IsError();
    }
    return 1;
}

// The bytes go through m_conversion, a buffer kept in the stream, so each call overwrites what the
// one before left there.
int LcUReadStream::ReadWideString(LcUWideStringBuffer *out)
{
    if (!ReadString(&m_conversion)) {
        out->SetString(nullptr);
        return 0;
    }
    if (m_wide_string_encoding == eUTF8) {
        if (!LcUString::UTF8ToWideString(m_conversion.GetString(), out)) {
            m_error = ePARSE_ERROR;
            return 0;
        }
        return 1;
    }
    out->SetFromMultiString(m_conversion.GetString());
    return 1;
}

// ---------------------------------------------------------------------------
// Arrays

int LcUReadStream::ReadNat8ArraySlow(unsigned char *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT8_ARRAY, count);
    ReadValues(eK_NAT8, values, count);
    return !IsError();
}

// Hands the bytes to consume piece by piece instead of filling an array. A binary piece points
// into the sink's block and may be gone once the next block is fetched, so consume must not keep
// the pointer. Pieces may already have been consumed when a later error makes the result 0.
int LcUReadStream::ReadNat8ArrayInPlace(long count, ConsumeBytes consume, void *context)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT8_ARRAY, count);
    if (count < 0 || IsError() || !consume)
        return !IsError();
    if (m_ascii) {
        // The words are converted a buffer at a time; the brackets enclose
        // the whole array as they do for ReadNat8Array.
        const long kPiece = 4096;
        unsigned char piece[kPiece];
        long filled = 0;
        if (count != 1)
            CheckAscii("[");
        char word[kMaxWord + 1];
        for (long i = 0; i < count && !IsError(); ++i) {
            if (!ReadWord(word, kMaxWord))
                break;
            if (!ParseValue(eK_NAT8, word, &piece[filled])) {
                ReportParseError(kExpected[eK_NAT8], word);
                break;
            }
            // A count of 10000 gives pieces of 4096, 4096 and 1808; the last one is handed over
            // only after the closing bracket has been checked.
            if (++filled == kPiece) {
                consume(piece, filled, context);
                filled = 0;
            }
        }
        if (count != 1 && !IsError())
            CheckAscii("]");
        if (filled > 0 && !IsError())
            consume(piece, filled, context);
        return !IsError();
    }
    for (long done = 0; done < count && !IsError();) {
        if (!m_block_begin || m_cursor >= m_block_end) {
            if (!Align(1))
                break;
            // At the end of a block Align(1) succeeds without fetching, because every offset is a
            // multiple of 1, so the next block has to be fetched here.
            if (m_cursor >= m_block_end && !FetchBlock()) {
                if (!IsError())
                    Fail(eEND_OF_DATA, this, "Unexpected end of data");
                break;
            }
        }
        long available = (long)(m_block_end - m_cursor);
        long n = count - done < available ? count - done : available;
        const unsigned char *bytes = m_cursor;
        // The stream's state is brought up to date before consume is called, so the callback finds
        // the cursor already behind its piece.
        m_cursor += n;
        m_align_state = 1;
        done += n;
        consume(bytes, n, context);
    }
    return !IsError();
}

int LcUReadStream::ReadInt16ArraySlow(short *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_INT16_ARRAY, count);
    ReadValues(eK_INT16, values, count);
    return !IsError();
}

int LcUReadStream::ReadNat16ArraySlow(unsigned short *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT16_ARRAY, count);
    ReadValues(eK_NAT16, values, count);
    return !IsError();
}

int LcUReadStream::ReadInt32ArraySlow(int *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_INT32_ARRAY, count);
    ReadValues(eK_INT32, values, count);
    return !IsError();
}

int LcUReadStream::ReadNat32ArraySlow(unsigned *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT32_ARRAY, count);
    ReadValues(eK_NAT32, values, count);
    return !IsError();
}

int LcUReadStream::ReadNat64ArraySlow(std::uint64_t *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT64_ARRAY, count);
    ReadValues(eK_NAT64, values, count);
    return !IsError();
}

int LcUReadStream::ReadSingleArraySlow(float *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_SINGLE_ARRAY, count);
    ReadValues(eK_SINGLE, values, count);
    return !IsError();
}

int LcUReadStream::ReadDoubleArraySlow(double *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_DOUBLE_ARRAY, count);
    ReadValues(eK_DOUBLE, values, count);
    return !IsError();
}

// The caller's array holds doubles, but the stream may hold singles, which are read into a
// temporary array and widened.
int LcUReadStream::ReadFloatArraySlow(double *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_FLOAT_ARRAY, count);
    if (m_double) {
        ReadValues(eK_DOUBLE, values, count);
        return !IsError();
    }
    if (count <= 0)
        return !IsError();
    if (m_ascii) {
        // The text form brackets the whole array; the caller's array bounds it.
        std::vector<float> singles((size_t)count);
        // Must be one call for the whole array: ReadValues expects a pair of brackets for each
        // call.
        ReadValues(eK_SINGLE, singles.data(), count);
        for (long i = 0; i < count; ++i)
            values[i] = (double)singles[(size_t)i];
        return !IsError();
    }
    float singles[256];
    // Binary singles have no brackets, so a small buffer serves: 600 values are read as 256, 256
    // and 88. The loop runs on after an error, since ReadValues then supplies zeros for the rest.
    for (long done = 0; done < count;) {
        long n = count - done < 256 ? count - done : 256;
        ReadValues(eK_SINGLE, singles, n);
        for (long i = 0; i < n; ++i)
            values[done + i] = (double)singles[i];
        done += n;
    }
    return !IsError();
}

// ---------------------------------------------------------------------------
// Bits

int LcUReadStream::BeginBits()
{
    // Must precede the first ReadBits of a group: leftover bits would otherwise be used up first,
    // and the word count that EndBits returns would go on from the previous group.
    m_bit_buffer = 0;
    m_bits_left = 0;
    m_bit_words = 0;
    return 1;
}

// Returns the next n bits, at most 32, taken from the top of each word downwards. With the word
// 0xABCD1234, reading 8 bits gives 0xAB and 12 more give 0xCD1.
unsigned LcUReadStream::ReadBits(int n)
{
    if (n <= 0)
        return 0;
    if (n > 32)
        n = 32;
    unsigned result = 0;
    while (n > 0) {
        if (m_bits_left == 0) {
            m_bit_buffer = ReadNat32();
            m_bits_left = 32;
            ++m_bit_words;
        }
        // A request may span two words. With 12 bits left and 20 wanted, those 12 come first and
        // become the upper part, followed by the top 8 bits of the next word.
        int take = n < m_bits_left ? n : m_bits_left;
        unsigned part =
            take == 32 ? m_bit_buffer : (m_bit_buffer >> (m_bits_left - take)) & ((1u << take) - 1u);
        result = take == 32 ? part : (result << take) | part;
        m_bits_left -= take;
        n -= take;
    }
    return result;
}

// Drops the unused bits of the last word, so the next value starts after a whole word, and returns
// how many words the group took.
int LcUReadStream::EndBits()
{
    m_bits_left = 0;
    m_bit_buffer = 0;
    return m_bit_words;
}
