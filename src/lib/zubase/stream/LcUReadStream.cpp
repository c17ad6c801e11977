// Typed read stream: values back from blocks of the chain head. Nothing read
// is trusted: lengths are checked, allocations grow only with the bytes that
// really arrive, and the first error makes every later read yield zeros.
#include "stream/LcUReadStream.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "error/LcUError.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamByteOrder.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUStreamSink.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideStringBuffer.h"

namespace {
const long kMaxStringLength = 16777216;
const int kMaxWord = 127;

int IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char *const kExpected[] = {"LI_U_GLUE_2(LtNat8,!)",  "LI_U_GLUE_2(LtInt16,!)", "LI_U_GLUE_2(LtNat16,!)",
                                 "LI_U_GLUE_2(LtInt32,!)", "LI_U_GLUE_2(LtNat32,!)", "LI_U_GLUE_2(LtNat64,!)",
                                 "LI_U_GLUE_2(LtSingle,!)", "LI_U_GLUE_2(LtDouble,!)"};

// Integer conversion as "%d" does it: leading sign, digits, trailing text ignored.
template <typename T>
int ParseInteger(const char *word, T *out, int base)
{
    const char *p = word;
    const char *end = word + std::strlen(word);
    if (*p == '+')
        ++p;
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        ((p[2] >= '0' && p[2] <= '9') || (p[2] >= 'a' && p[2] <= 'f') || (p[2] >= 'A' && p[2] <= 'F')))
        p += 2;
    auto result = std::from_chars(p, end, *out, base);
    return result.ec == std::errc() && result.ptr != p;
}

template <typename T>
int ParseReal(const char *word, T *out)
{
    const char *p = word;
    const char *end = word + std::strlen(word);
    if (*p == '+')
        ++p;
    auto result = std::from_chars(p, end, *out, std::chars_format::general);
    if (result.ptr == p)
        return 0;
    // A value that underflows keeps the nearest representable result.
    return result.ec == std::errc() || result.ec == std::errc::result_out_of_range;
}
}  // namespace

LcUReadStream::LcUReadStream(LcUStreamSink *sink) : LcUStream(sink) {}

LcUReadStream::LcUReadStream(const LcUReadStream &other) : LcUStream(other) { *this = other; }

LcUReadStream &LcUReadStream::operator=(const LcUReadStream &other)
{
    if (this == &other)
        return *this;
    LcUStream::operator=(other);
    FreePrivateFormat();
    m_available_formats = other.m_available_formats;
    m_available_filters = other.m_available_filters;
    m_object_table = other.m_object_table;
    m_entry_map = other.m_entry_map;
    m_next_object_id = other.m_next_object_id;
    // A private extended format is copied, never shared.
    if (other.m_owns_read_format && other.m_private_format) {
        m_private_format = new LcUStreamFormat(*other.m_private_format);
        m_owns_read_format = 1;
        m_read_format = m_private_format;
    } else {
        m_read_format = other.m_read_format;
    }
    m_read_version = other.m_read_version;
    m_begun = other.m_begun;
    m_align_state = other.m_align_state;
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

LcUReadStream::~LcUReadStream() { FreePrivateFormat(); }

void LcUReadStream::FreePrivateFormat()
{
    if (m_owns_read_format) {
        if (m_read_format == m_private_format)
            m_read_format = nullptr;
        delete m_private_format;
    }
    m_private_format = nullptr;
    m_owns_read_format = 0;
}

void LcUReadStream::CopyConfig(const LcUReadStream &other)
{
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

LcUStreamFormat *LcUReadStream::EditCurrentReadFormat()
{
    return m_owns_read_format ? m_private_format : const_cast<LcUStreamFormat *>(m_read_format);
}

void LcUReadStream::ReportParseError(const char *expected, const char *read)
{
    if (m_ascii)
        PostError(LcUError::eDEBUG, ePARSE_ERROR, this, "Read \"%s\", expected \"%s\" at line %d", read ? read : "",
                  expected ? expected : "", m_line);
    else
        PostError(LcUError::eDEBUG, ePARSE_ERROR, this, "Read \"%s\", expected \"%s\"", read ? read : "",
                  expected ? expected : "");
    m_error = ePARSE_ERROR;
}

void LcUReadStream::ReportParseError(long long expected, long long read)
{
    char e[32], r[32];
    *std::to_chars(e, e + sizeof(e) - 1, expected).ptr = 0;
    *std::to_chars(r, r + sizeof(r) - 1, read).ptr = 0;
    ReportParseError(e, r);
}

// ---------------------------------------------------------------------------
// Begin and End

int LcUReadStream::Begin(int readConfig, int readExtensions)
{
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
        m_chain_head = m_sink;
        ReadConfigLine(readExtensions);
        if (!IsError())
            Synchronise();
        if (!IsError())
            ReleaseBlock();
        m_block_begin = m_block_end = m_cursor = nullptr;
        m_align_state = 0;
        m_chain_head = nullptr;
        if (!IsError())
            InitChain(0, 0);
        if (IsError()) {
            m_chain_head = nullptr;
            m_sink->ReadEnd();
            return 0;
        }
    } else {
        if (m_format)
            m_read_version = m_format->GetVersion();
        if (!InitChain(0, 1))
            return 0;
    }
    m_object_table.clear();
    m_read_format = m_format;
    m_next_object_id = 100;
    BuildEntryMap();
    m_begun = 1;
    if (readConfig && readExtensions && m_read_format && m_read_format->IsExtendable())
        ReadExtensionTable();
    return 1;
}

int LcUReadStream::End(int check)
{
    if (!m_begun)
        return 0;
    if (check && !IsError()) {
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
    m_begun = 0;
    return !IsError();
}

// ---------------------------------------------------------------------------
// Block machinery

void LcUReadStream::ReleaseBlock()
{
    if (!m_block_begin)
        return;
    int used = (int)(m_cursor - m_block_begin);
    m_block_begin = m_block_end = m_cursor = nullptr;
    m_align_state = 0;
    if (!m_chain_head->ReadProcess(used))
        Fail(eREAD_PROCESS_FAILED, this, "Sink couldn't process data");
}

int LcUReadStream::FetchBlock()
{
    if (IsError())
        return 0;
    if (m_block_begin) {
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
    if (!m_chain_head || !m_chain_head->ReadLock(&block, &size) || size < 0) {
        Fail(eREAD_LOCK_FAILED, this, "Read Failed");
        return 0;
    }
    if (!block || size == 0) {
        m_eof = 1;
        return 0;
    }
    if (!m_ascii && (reinterpret_cast<std::uintptr_t>(block) & 7)) {
        Fail(eNOT_ALIGNED, this, "Block does not have 8 byte alignment");
        return 0;
    }
    m_block_begin = m_cursor = block;
    m_block_end = block + size;
    m_align_state = m_ascii ? 1 : 8;
    return 1;
}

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
    if (width <= 1 || m_align_state >= width)
        return 1;
    long offset = (long)(m_cursor - m_block_begin);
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

template <typename T>
void LcUReadStream::GetBinary(T *values, long count)
{
    const int width = (int)sizeof(T);
    long done = 0;
    while (done < count && !IsError()) {
        if (!m_block_begin || m_align_state < width || m_cursor >= m_block_end) {
            if (!Align(width))
                break;
            if (m_cursor >= m_block_end && !FetchBlock()) {
                if (!IsError())
                    Fail(eEND_OF_DATA, this, "Unexpected end of data");
                break;
            }
        }
        long available = (long)(m_block_end - m_cursor) / width;
        if (available == 0) {
            // A value cut off by the end of the data.
            Fail(eEND_OF_DATA, this, "Unexpected end of data");
            break;
        }
        long n = count - done < available ? count - done : available;
        LcUStreamByteOrder::Get(values + done, m_cursor, n);
        m_cursor += n * width;
        done += n;
        m_align_state = width;
    }
    if (done < count)
        std::memset(static_cast<void *>(values + done), 0, (size_t)(count - done) * sizeof(T));
}

int LcUReadStream::PeekChar()
{
    if (IsError())
        return -1;
    if (!m_block_begin || m_cursor >= m_block_end) {
        if (!FetchBlock())
            return -1;
    }
    return *m_cursor;
}

int LcUReadStream::GetChar()
{
    int c = PeekChar();
    if (c >= 0) {
        ++m_cursor;
        m_align_state = 1;
        if (c == '\n')
            ++m_line;
    }
    return c;
}

void LcUReadStream::SkipBlanks()
{
    for (int c = PeekChar(); c >= 0 && IsBlank(c); c = PeekChar())
        GetChar();
}

int LcUReadStream::ReadWord(char *word, int max)
{
    SkipBlanks();
    int length = 0;
    for (int c = PeekChar(); c >= 0 && !IsBlank(c); c = PeekChar()) {
        if (length >= max) {
            m_error = ePARSE_ERROR;
            word[0] = 0;
            return 0;
        }
        word[length++] = (char)GetChar();
    }
    word[length] = 0;
    if (IsError())
        return 0;
    if (length == 0) {
        Fail(eEND_OF_DATA, this, "Unexpected end of data");
        return 0;
    }
    return length;
}

int LcUReadStream::CheckAscii(const char *expected)
{
    if (IsError())
        return 0;
    if (expected[0] != ' ')
        SkipBlanks();
    char read[128];
    int n = 0;
    for (const char *p = expected; *p; ++p) {
        int c = GetChar();
        if (c != (unsigned char)*p) {
            if (IsError())
                return 0;
            if (n < 126)
                read[n++] = c < 0 ? '?' : (char)c;
            read[n] = 0;
            ReportParseError(expected, c < 0 ? "End of data!" : read);
            return 0;
        }
        if (n < 126)
            read[n++] = *p;
    }
    return 1;
}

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

// A word that converts but does not fit the value's type is bad data like a
// word that does not convert: it is never cut to the type's width.
int LcUReadStream::ParseValue(Kind kind, const char *word, void *out)
{
    switch (kind) {
    case eK_NAT8: {
        unsigned v = 0;
        if (!ParseInteger(word, &v, 16) || v > UCHAR_MAX)
            return 0;
        *static_cast<unsigned char *>(out) = (unsigned char)v;
        return 1;
    }
    case eK_INT16: {
        int v = 0;
        if (!ParseInteger(word, &v, 10) || v < SHRT_MIN || v > SHRT_MAX)
            return 0;
        *static_cast<short *>(out) = (short)v;
        return 1;
    }
    case eK_NAT16: {
        unsigned v = 0;
        if (!ParseInteger(word, &v, 16) || v > USHRT_MAX)
            return 0;
        *static_cast<unsigned short *>(out) = (unsigned short)v;
        return 1;
    }
    // The conversion itself refuses a value beyond the type's range.
    case eK_INT32: return ParseInteger(word, static_cast<int *>(out), 10);
    case eK_NAT32: return ParseInteger(word, static_cast<unsigned *>(out), 16);
    case eK_NAT64: return ParseInteger(word, static_cast<std::uint64_t *>(out), 16);
    case eK_SINGLE: return ParseReal(word, static_cast<float *>(out));
    case eK_DOUBLE: return ParseReal(word, static_cast<double *>(out));
    }
    return 0;
}

template <typename T>
void LcUReadStream::ReadValues(Kind kind, T *values, long count)
{
    // An empty array has no bytes in binary form, but brackets in text form.
    if (count < 0 || (count == 0 && !m_ascii))
        return;
    long done = 0;
    if (!IsError()) {
        if (!m_ascii) {
            GetBinary(values, count);
            return;
        }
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
    if (IsError())
        done = 0;
    if (done < count)
        std::memset(static_cast<void *>(values + done), 0, (size_t)(count - done) * sizeof(T));
}

signed char LcUReadStream::ReadInt8() { return (signed char)ReadNat8(); }

unsigned char LcUReadStream::ReadNat8()
{
    // The common binary case takes the byte straight from the block.
    if (!m_debug && !m_ascii && !IsError() && m_block_begin && m_cursor < m_block_end) {
        m_align_state = 1;
        return *m_cursor++;
    }
    unsigned char v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT8);
    ReadValues(eK_NAT8, &v, 1);
    return v;
}

short LcUReadStream::ReadInt16()
{
    short v = 0;
    CheckToken(LcUWriteStream::eTOKEN_INT16);
    ReadValues(eK_INT16, &v, 1);
    return v;
}

unsigned short LcUReadStream::ReadNat16()
{
    unsigned short v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT16);
    ReadValues(eK_NAT16, &v, 1);
    return v;
}

int LcUReadStream::ReadInt32()
{
    int v = 0;
    CheckToken(LcUWriteStream::eTOKEN_INT32);
    ReadValues(eK_INT32, &v, 1);
    return v;
}

unsigned LcUReadStream::ReadNat32()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT32);
    ReadValues(eK_NAT32, &v, 1);
    return v;
}

std::uint64_t LcUReadStream::ReadNat64()
{
    std::uint64_t v = 0;
    CheckToken(LcUWriteStream::eTOKEN_NAT64);
    ReadValues(eK_NAT64, &v, 1);
    return v;
}

float LcUReadStream::ReadSingle()
{
    float v = 0;
    CheckToken(LcUWriteStream::eTOKEN_SINGLE);
    ReadValues(eK_SINGLE, &v, 1);
    return IsError() ? 0.0f : v;
}

double LcUReadStream::ReadDouble()
{
    double v = 0;
    CheckToken(LcUWriteStream::eTOKEN_DOUBLE);
    ReadValues(eK_DOUBLE, &v, 1);
    return v;
}

double LcUReadStream::ReadFloat()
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

int LcUReadStream::ReadBoolean()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_BOOLEAN);
    ReadValues(eK_NAT32, &v, 1);
    return (int)v;
}

unsigned LcUReadStream::ReadEnum()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_ENUM);
    ReadValues(eK_NAT32, &v, 1);
    return v;
}

unsigned LcUReadStream::ReadBitfield()
{
    unsigned v = 0;
    CheckToken(LcUWriteStream::eTOKEN_BITFIELD);
    ReadValues(eK_NAT32, &v, 1);
    return v;
}

long LcUReadStream::ReadTime() { return (long)(std::int64_t)ReadNat64(); }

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
        if (c != '"') {
            char word[kMaxWord + 1];
            if (ReadWord(word, kMaxWord) && std::strcmp(word, "linull") != 0)
                m_error = ePARSE_ERROR;
            return;
        }
        GetChar();
        for (;;) {
            c = GetChar();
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

int LcUReadStream::ReadInt8Array(signed char *values, long count)
{
    return ReadNat8Array(reinterpret_cast<unsigned char *>(values), count);
}

int LcUReadStream::ReadNat8Array(unsigned char *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT8_ARRAY, count);
    ReadValues(eK_NAT8, values, count);
    return !IsError();
}

int LcUReadStream::ReadInt16Array(short *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_INT16_ARRAY, count);
    ReadValues(eK_INT16, values, count);
    return !IsError();
}

int LcUReadStream::ReadNat16Array(unsigned short *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT16_ARRAY, count);
    ReadValues(eK_NAT16, values, count);
    return !IsError();
}

int LcUReadStream::ReadInt32Array(int *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_INT32_ARRAY, count);
    ReadValues(eK_INT32, values, count);
    return !IsError();
}

int LcUReadStream::ReadNat32Array(unsigned *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT32_ARRAY, count);
    ReadValues(eK_NAT32, values, count);
    return !IsError();
}

int LcUReadStream::ReadNat64Array(std::uint64_t *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_NAT64_ARRAY, count);
    ReadValues(eK_NAT64, values, count);
    return !IsError();
}

int LcUReadStream::ReadSingleArray(float *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_SINGLE_ARRAY, count);
    ReadValues(eK_SINGLE, values, count);
    return !IsError();
}

int LcUReadStream::ReadDoubleArray(double *values, long count)
{
    CheckArrayToken(LcUWriteStream::eTOKEN_DOUBLE_ARRAY, count);
    ReadValues(eK_DOUBLE, values, count);
    return !IsError();
}

int LcUReadStream::ReadFloatArray(double *values, long count)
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
        ReadValues(eK_SINGLE, singles.data(), count);
        for (long i = 0; i < count; ++i)
            values[i] = (double)singles[(size_t)i];
        return !IsError();
    }
    float singles[256];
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
    m_bit_buffer = 0;
    m_bits_left = 0;
    m_bit_words = 0;
    return 1;
}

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
        int take = n < m_bits_left ? n : m_bits_left;
        unsigned part = take == 32 ? m_bit_buffer : (m_bit_buffer >> (m_bits_left - take)) & ((1u << take) - 1u);
        result = take == 32 ? part : (result << take) | part;
        m_bits_left -= take;
        n -= take;
    }
    return result;
}

int LcUReadStream::EndBits()
{
    m_bits_left = 0;
    m_bit_buffer = 0;
    return m_bit_words;
}

// ---------------------------------------------------------------------------
// Configuration line

int LcUReadStream::ReadConfigOption(const char *yes, const char *no, int *value)
{
    SkipBlanks();
    int c = GetChar();
    if (c == (unsigned char)yes[0]) {
        if (CheckAscii(yes + 1))
            *value = 1;
    } else if (c == (unsigned char)no[0]) {
        if (CheckAscii(no + 1))
            *value = 0;
    } else if (!IsError()) {
        m_error = ePARSE_ERROR;
    }
    return !IsError();
}

int LcUReadStream::SetConfigFormat(const char *item, int strict)
{
    if (std::strcmp(item, "linull") == 0) {
        SetFormat(nullptr);
        return 1;
    }
    for (const LcUStreamFormat *format : m_available_formats) {
        if (format && format->GetName() && std::strcmp(format->GetName(), item) == 0) {
            SetFormat(format);
            m_read_version = format->GetVersion();
            return 1;
        }
    }
    for (const LcUStreamFormat *format : m_available_formats) {
        LcUStreamFormat::EarlierVersionCB cb = format ? format->GetEarlierVersionCB() : nullptr;
        if (cb && cb(format, item, &m_read_version)) {
            SetFormat(format);
            return 1;
        }
    }
    if (strict) {
        Fail(eUNKNOWN_CONFIG, this, "Unknown configuration");
        return 0;
    }
    return 1;
}

int LcUReadStream::ReadConfigLine(int strict)
{
    if (!CheckAscii("#LcUStream-V1.1 "))
        return 0;
    int value = 0;
    if (!ReadConfigOption("ascii ", "binary ", &value))
        return 0;
    m_ascii = value;
    if (!ReadConfigOption("double ", "single ", &value))
        return 0;
    m_double = value;
    if (!ReadConfigOption("debug ", "release ", &value))
        return 0;
    m_debug = value;
    if (!ReadConfigOption("utf8 ", "C ", &value))
        return 0;
    m_wide_string_encoding = value ? eUTF8 : eMULTI;
    ClearActiveFilters();
    char item[kMaxWord + 1];
    for (int first = 1;; first = 0) {
        int length = 0;
        int c;
        for (;;) {
            c = GetChar();
            if (c < 0) {
                if (!IsError())
                    Fail(eEND_OF_DATA, this, "Unexpected end of data");
                return 0;
            }
            if (c == '\r')
                continue;
            if (c == ' ' || c == '\n')
                break;
            if (length >= kMaxWord) {
                m_error = ePARSE_ERROR;
                return 0;
            }
            item[length++] = (char)c;
        }
        item[length] = 0;
        if (first) {
            if (!SetConfigFormat(item, strict))
                return 0;
        } else {
            LcUStreamFilter *found = nullptr;
            for (LcUStreamFilter *filter : m_available_filters) {
                if (filter && filter->GetName() && std::strcmp(filter->GetName(), item) == 0) {
                    found = filter;
                    break;
                }
            }
            if (!found) {
                Fail(eUNKNOWN_CONFIG, this, "Unknown configuration");
                return 0;
            }
            AddActiveFilter(found);
        }
        if (c == '\n')
            return 1;
    }
}

// ---------------------------------------------------------------------------
// Extension table

void LcUReadStream::BuildEntryMap()
{
    m_entry_map.clear();
    if (!m_read_format)
        return;
    int count = m_read_format->GetNumEntries();
    m_entry_map.assign((size_t)count, -1);
    for (int i = 0; i < count; ++i)
        if (m_read_format->GetEntry(i).m_parent == LcUStreamFormatEntry::ePARENT_BASE)
            m_entry_map[(size_t)i] = i;
}

LcUStreamFormat *LcUReadStream::MakePrivateFormat()
{
    if (!m_owns_read_format) {
        m_private_format = new LcUStreamFormat(*m_read_format);
        m_owns_read_format = 1;
        m_read_format = m_private_format;
    }
    return m_private_format;
}

void LcUReadStream::ReadExtensionTable()
{
    LcUStringBuffer name;
    int index = ReadInt32();
    while (!IsError() && index != -1) {
        ReadString(&name);
        int parent = ReadInt32();
        if (IsError())
            break;
        ApplyExtension(index, name.GetString(), parent);
        if (IsError())
            break;
        index = ReadInt32();
    }
}

void LcUReadStream::ApplyExtension(int index, const char *name, int parent)
{
    const int kMaxIndex = 16384;
    if (index < 0 || index > kMaxIndex || parent < 0 || parent >= index || !name || !*name || !m_read_format) {
        m_error = eBAD_EXTENSION;
        return;
    }
    int count = m_read_format->GetNumEntries();
    int entry = -1;
    if (index < count)
        entry = LcUString::Equal(m_read_format->GetEntry(index).m_name.GetString(), name) ? index
                                                                                         : m_read_format->FindEntry(name);
    int isNew = entry < 0;
    if (isNew) {
        LcUStreamFormat *format = MakePrivateFormat();
        entry = format->GetNumEntries();
        format->SetNumEntries(entry + 1);
    }
    if (m_entry_map.size() <= (size_t)index)
        m_entry_map.resize((size_t)index + 1, -1);
    if (m_entry_map[(size_t)index] != -1 || m_entry_map[(size_t)parent] == -1) {
        m_error = eEXTENSION_CONFLICT;
        return;
    }
    int q = m_entry_map[(size_t)parent];
    m_entry_map[(size_t)index] = entry;
    if (!isNew) {
        if (parent != m_read_format->GetEntry(entry).m_parent)
            m_error = eEXTENSION_CONFLICT;
        return;
    }
    LcUStreamFormat *format = m_private_format;
    // The nearest ancestor that reads with its own methods; the walk is
    // bounded so that a cycle of parents cannot hold it.
    int ancestor = q;
    for (int steps = 0; ancestor >= 0 && ancestor < format->GetNumEntries() && steps <= format->GetNumEntries();
         ++steps) {
        const LcUStreamFormatEntry &e = format->GetEntry(ancestor);
        if (e.m_read_as == LcUStreamFormatEntry::eREAD_AS_SELF && e.m_create && e.m_read)
            break;
        ancestor = e.m_parent;
    }
    LcUStreamFormatEntry *added = format->EditEntry(entry);
    if (ancestor >= 0 && ancestor < format->GetNumEntries() && format->GetEntry(ancestor).m_create &&
        format->GetEntry(ancestor).m_read && format->GetEntry(ancestor).m_read_as == LcUStreamFormatEntry::eREAD_AS_SELF) {
        const LcUStreamFormatEntry &a = format->GetEntry(ancestor);
        format->SetEntry(entry, a.m_write, a.m_create, a.m_read, name, q);
        added->m_read_as = ancestor;
    } else {
        format->SetEntry(entry, nullptr, nullptr, nullptr, name, q);
        added->m_read_as = LcUStreamFormatEntry::eREAD_AS_NONE;
    }
}

// ---------------------------------------------------------------------------
// Objects

int LcUReadStream::ReadObjectHeader(int *kind, unsigned *id, int *entry, char *name)
{
    *kind = 0;
    *id = 0;
    *entry = -1;
    if (name)
        name[0] = 0;
    if (IsError())
        return 0;
    if (!m_ascii) {
        std::uint32_t k = 0;
        GetBinary(&k, 1);
        if (IsError())
            return 0;
        if (k == 0)
            return 1;
        std::uint32_t next = 0;
        GetBinary(&next, 1);
        if (IsError())
            return 0;
        if (k == 1) {
            *kind = 1;
            *id = next;
        } else {
            *kind = 2;
            *id = k;
            *entry = (int)next;
        }
        return 1;
    }
    char word[kMaxWord + 1];
    if (!ReadWord(word, kMaxWord))
        return 0;
    if (std::strcmp(word, "NULL_OBJECT") == 0)
        return 1;
    int isUse = std::strcmp(word, "USE") == 0;
    if (!isUse && std::strcmp(word, "DEF") != 0) {
        ReportParseError("Object!", word);
        return 0;
    }
    int number = 0;
    if (!ReadWord(word, kMaxWord))
        return 0;
    if (!ParseInteger(word, &number, 10)) {
        ReportParseError("Object!", word);
        return 0;
    }
    *id = (unsigned)number;
    if (isUse) {
        *kind = 1;
        return 1;
    }
    *kind = 2;
    if (!ReadWord(word, kMaxWord))
        return 0;
    if (name)
        std::strcpy(name, word);
    int found = m_read_format ? m_read_format->FindEntry(word) : -1;
    if (found < 0) {
        int n = -1;
        if (!ParseInteger(word, &n, 10) || !m_read_format || n < 0 || n >= m_read_format->GetNumEntries()) {
            // While copying an unread tail the entry need not be known.
            if (!name) {
                ReportParseError("Object!", "Bad definition format entry");
                return 0;
            }
        }
        found = n;
    }
    *entry = found;
    return CheckAscii("{");
}

void *LcUReadStream::ReadObject(int *entry) { return ReadObjectExt(entry, nullptr); }

void *LcUReadStream::ReadObject() { return ReadObjectExt(nullptr, nullptr); }

void *LcUReadStream::ReadObjectExt(int *entry, LcUStreamExtData **ext)
{
    int dummy = -1;
    if (!entry)
        entry = &dummy;
    *entry = -1;
    if (ext)
        *ext = nullptr;
    if (IsError())
        return nullptr;
    CheckToken(LcUWriteStream::eTOKEN_OBJECT);
    int kind = 0;
    unsigned id = 0;
    int written = -1;
    if (!ReadObjectHeader(&kind, &id, &written, nullptr) || kind == 0)
        return nullptr;
    if (kind == 1) {
        if (id < 100 || id >= m_next_object_id) {
            ReportParseError("Object!", "Bad reference id");
            return nullptr;
        }
        const std::pair<void *, int> &known = m_object_table[id - 100];
        *entry = known.second;
        return known.first;
    }
    if (!m_read_format) {
        Fail(eNO_FORMAT, this, "No format for stream");
        return nullptr;
    }
    int readerEntry = written;
    if (!m_ascii) {
        if (written < 0 || (size_t)written >= m_entry_map.size() || m_entry_map[(size_t)written] < 0) {
            ReportParseError("Entry!", std::to_string(written).c_str());
            return nullptr;
        }
        readerEntry = m_entry_map[(size_t)written];
    }
    return ParseObjectDef(id, readerEntry, entry, ext);
}

void *LcUReadStream::ParseObjectDef(unsigned id, int e, int *entryOut, LcUStreamExtData **ext)
{
    if (id != m_next_object_id) {
        ReportParseError((long long)m_next_object_id, (long long)id);
        return nullptr;
    }
    ++m_next_object_id;
    m_object_table.emplace_back(nullptr, LcUStreamFormatEntry::eREAD_AS_NONE);
    const LcUStreamFormatEntry &definition = m_read_format->GetEntry(e);
    int d = e;
    if (definition.m_read_as == LcUStreamFormatEntry::eREAD_AS_NONE) {
        m_error = eUNREADABLE_ENTRY;
        return nullptr;
    }
    if (definition.m_read_as >= 0)
        d = definition.m_read_as;
    if (!definition.m_create || !definition.m_read) {
        PostError(LcUError::eDEBUG, eNO_ENTRY, this, "No method for entry %d in format for object", d);
        m_error = eNO_ENTRY;
        return nullptr;
    }
    LcUStreamFormatEntry::ReadMethod read = definition.m_read;
    int readAs = definition.m_read_as;
    int parent = definition.m_parent;
    void *object = definition.m_create(this, d);
    if (IsError() || !object) {
        if (!object && !IsError())
            m_error = eCREATE_FAILED;
        if (object)
            m_object_table.back() = {object, d};
        return object;
    }
    m_object_table[id - 100] = {object, d};
    *entryOut = d;
    int savedDebug = m_debug;
    if (parent != LcUStreamFormatEntry::ePARENT_BASE)
        m_debug = 1;
    if (!read(this, d, object) && !IsError())
        m_error = eREAD_METHOD_FAILED;
    if (readAs >= 0 && !IsError()) {
        // Keep the unread rest of the object, up to its end token.
        LcUStreamBuffer buffer;
        LcUWriteStream tail(&buffer);
        tail.SetAscii(0);
        tail.SetDebug(1);
        tail.SetFormat(m_format);
        if (tail.Begin(0, 0)) {
            CopyDebugData(&tail, 1);
            tail.End();
        }
        if (tail.IsError() && !IsError())
            m_error = tail.GetError();
        if (ext && !IsError()) {
            int size = buffer.GetAlignedSize();
            unsigned char *start = buffer.GetBuffer();
            if (start && buffer.GetAlignedBuffer() != start)
                std::memmove(start, buffer.GetAlignedBuffer(), (size_t)size);
            unsigned char *data = buffer.ClaimBuffer();
            *ext = new LcUStreamExtData(e, data, data ? size : 0);
        }
    } else if (m_debug && !IsError()) {
        CheckToken(LcUWriteStream::eTOKEN_OBJECT_END_DEF);
    }
    m_debug = savedDebug;
    if (m_ascii && !IsError())
        CheckAscii("}");
    return object;
}

void *LcUReadStream::ReadCheckedObject(int entry)
{
    int found = -1;
    void *object = ReadObject(&found);
    if (!object)
        return nullptr;
    if (found != entry) {
        if (!IsError())
            m_error = eWRONG_ENTRY;
        return nullptr;
    }
    return object;
}

void LcUReadStream::AddObject(void *object, int entry, unsigned id)
{
    if (id != m_next_object_id) {
        ReportParseError((long long)m_next_object_id, (long long)id);
        return;
    }
    if (!m_read_format) {
        Fail(eNO_FORMAT, this, "No format for stream");
        return;
    }
    if (entry < 0 || entry >= m_read_format->GetNumEntries()) {
        PostError(LcUError::eDEBUG, eNO_ENTRY, this, "No entry %d in format for object", entry);
        m_error = eNO_ENTRY;
        return;
    }
    ++m_next_object_id;
    m_object_table.emplace_back(object, entry);
}

void *LcUReadStream::GetObjectA(unsigned id) const
{
    if (id < 100 || id >= m_next_object_id || id - 100 >= m_object_table.size())
        return nullptr;
    return m_object_table[id - 100].first;
}

// ---------------------------------------------------------------------------
// Copying tokened data

int LcUReadStream::CopyDebugToEnd(LcUWriteStream *out)
{
    if (!out || !m_debug || !out->IsDebug())
        return 0;
    CopyDebugData(out, 0);
    return End(0);
}

int LcUReadStream::CopyDebugData(LcUWriteStream *out, int untilObjectEnd)
{
    int depth = 0;
    int savedDebug = m_debug;
    while (!IsError() && !out->IsError()) {
        int token = 0;
        if (m_ascii) {
            char word[24];
            if (!ReadWord(word, 23))
                break;
            token = 26;
            for (int i = 0; i < LcUWriteStream::eNUM_TOKENS; ++i)
                if (std::strcmp(word, LcUWriteStream::GetTokenName(i)) == 0)
                    token = i;
        } else {
            std::int32_t id = 0;
            GetBinary(&id, 1);
            if (IsError())
                break;
            token = id;
        }
        if (token < 0 || token >= LcUWriteStream::eNUM_TOKENS) {
            ReportParseError("Debug Token!", std::to_string(token).c_str());
            break;
        }
        if (token == LcUWriteStream::eTOKEN_SYNC && !untilObjectEnd)
            break;
        if (token == LcUWriteStream::eTOKEN_OBJECT_END_DEF && untilObjectEnd && depth == 0)
            break;
        m_debug = 0;
        switch (token) {
        case LcUWriteStream::eTOKEN_NAT8: out->WriteNat8(ReadNat8()); break;
        case LcUWriteStream::eTOKEN_INT16: out->WriteInt16(ReadInt16()); break;
        case LcUWriteStream::eTOKEN_NAT16: out->WriteNat16(ReadNat16()); break;
        case LcUWriteStream::eTOKEN_INT32: out->WriteInt32(ReadInt32()); break;
        case LcUWriteStream::eTOKEN_NAT32: out->WriteNat32(ReadNat32()); break;
        case LcUWriteStream::eTOKEN_SINGLE: out->WriteSingle(ReadSingle()); break;
        case LcUWriteStream::eTOKEN_DOUBLE: out->WriteDouble(ReadDouble()); break;
        case LcUWriteStream::eTOKEN_FLOAT: {
            double v = ReadFloat();
            out->WriteFloat(v);
            break;
        }
        case LcUWriteStream::eTOKEN_BOOLEAN: out->WriteBoolean(ReadBoolean()); break;
        case LcUWriteStream::eTOKEN_ENUM: out->WriteEnum(ReadEnum()); break;
        case LcUWriteStream::eTOKEN_BITFIELD: out->WriteBitfield(ReadBitfield()); break;
        case LcUWriteStream::eTOKEN_NAT64: out->WriteNat64(ReadNat64()); break;
        case LcUWriteStream::eTOKEN_STRING: {
            LcUStringBuffer text;
            ReadString(&text);
            if (!IsError())
                out->WriteString(text.GetString());
            break;
        }
        case LcUWriteStream::eTOKEN_OBJECT: {
            int kind = 0;
            unsigned id = 0;
            int entry = -1;
            char name[kMaxWord + 1];
            if (!ReadObjectHeader(&kind, &id, &entry, name))
                break;
            if (out->IsDebug())
                out->WriteToken(LcUWriteStream::eTOKEN_OBJECT);
            if (kind == 2) {
                if (id != m_next_object_id) {
                    m_error = eCOPY_SEQUENCE;
                    break;
                }
                ++m_next_object_id;
                m_object_table.emplace_back(nullptr, LcUStreamFormatEntry::eREAD_AS_NONE);
                out->WriteObjectHeader(2, out->m_next_object_id++, entry, name[0] ? name : nullptr);
                ++depth;
            } else {
                out->WriteObjectHeader(kind, id, 0, nullptr);
            }
            break;
        }
        case LcUWriteStream::eTOKEN_OBJECT_END_DEF:
            --depth;
            if (m_ascii)
                CheckAscii("}");
            out->EndObjectDef();
            break;
        case LcUWriteStream::eTOKEN_BAD:
        case LcUWriteStream::eTOKEN_SYNC:
            break;
        default:
            CopyDebugArray(out, token);
            break;
        }
        m_debug = savedDebug;
    }
    m_debug = savedDebug;
    return !IsError() && !out->IsError();
}

template <typename T>
void LcUReadStream::ReadGrowing(Kind kind, long count, std::vector<T> *values)
{
    const long kChunk = 65536;
    values->clear();
    if (!m_ascii) {
        for (long done = 0; done < count && !IsError();) {
            long n = count - done < kChunk ? count - done : kChunk;
            values->resize((size_t)(done + n));
            GetBinary(values->data() + done, n);
            done += n;
        }
        return;
    }
    if (count != 1)
        CheckAscii("[");
    char word[kMaxWord + 1];
    for (long i = 0; i < count && !IsError(); ++i) {
        if (!ReadWord(word, kMaxWord))
            return;
        T value{};
        if (!ParseValue(kind, word, &value)) {
            ReportParseError(kExpected[kind], word);
            return;
        }
        values->push_back(value);
    }
    if (count != 1 && !IsError())
        CheckAscii("]");
}

void LcUReadStream::CopyDebugArray(LcUWriteStream *out, int token)
{
    int count = 0;
    if (m_ascii) {
        char word[kMaxWord + 1];
        if (!ReadWord(word, kMaxWord))
            return;
        if (!ParseInteger(word, &count, 10)) {
            ReportParseError("LI_U_GLUE_2(LtInt32,!)", word);
            return;
        }
    } else {
        GetBinary(&count, 1);
        if (IsError())
            return;
    }
    // An empty array is copied as one; a negative count is damage.
    if (count < 0) {
        m_error = ePARSE_ERROR;
        return;
    }
    switch (token) {
    case LcUWriteStream::eTOKEN_NAT8_ARRAY: {
        std::vector<unsigned char> v;
        ReadGrowing(eK_NAT8, count, &v);
        if (!IsError())
            out->WriteNat8Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_INT16_ARRAY: {
        std::vector<short> v;
        ReadGrowing(eK_INT16, count, &v);
        if (!IsError())
            out->WriteInt16Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_NAT16_ARRAY: {
        std::vector<unsigned short> v;
        ReadGrowing(eK_NAT16, count, &v);
        if (!IsError())
            out->WriteNat16Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_INT32_ARRAY: {
        std::vector<int> v;
        ReadGrowing(eK_INT32, count, &v);
        if (!IsError())
            out->WriteInt32Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_NAT32_ARRAY: {
        std::vector<unsigned> v;
        ReadGrowing(eK_NAT32, count, &v);
        if (!IsError())
            out->WriteNat32Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_NAT64_ARRAY: {
        std::vector<std::uint64_t> v;
        ReadGrowing(eK_NAT64, count, &v);
        if (!IsError())
            out->WriteNat64Array(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_SINGLE_ARRAY: {
        std::vector<float> v;
        ReadGrowing(eK_SINGLE, count, &v);
        if (!IsError())
            out->WriteSingleArray(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_DOUBLE_ARRAY: {
        std::vector<double> v;
        ReadGrowing(eK_DOUBLE, count, &v);
        if (!IsError())
            out->WriteDoubleArray(v.data(), count);
        break;
    }
    case LcUWriteStream::eTOKEN_FLOAT_ARRAY: {
        std::vector<double> v;
        if (m_double) {
            ReadGrowing(eK_DOUBLE, count, &v);
        } else {
            std::vector<float> singles;
            ReadGrowing(eK_SINGLE, count, &singles);
            v.assign(singles.begin(), singles.end());
        }
        if (!IsError())
            out->WriteFloatArray(v.data(), count);
        break;
    }
    default:
        break;
    }
}
