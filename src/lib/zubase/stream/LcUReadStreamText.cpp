// The typed read stream's text parser: characters and blank-delimited words
// from the blocks, expected text, the conversion of words to values, and the
// configuration line that opens a stream.
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>

#include "stream/LcUReadStream.h"
#include "stream/LcUReadStreamInternal.h"
#include "stream/LcUStreamFilter.h"
#include "stream/LcUStreamFormat.h"

using namespace LcUReadStreamInternal;

namespace
{

// Turns the characters of the fetched blocks into words, numbers and stream settings. PeekChar
// gets a further block when the current one is used up, GetChar consumes what PeekChar shows, and
// the word, expected-text and configuration readers are built on these two. Errors stay in the
// stream: once one is set PeekChar yields -1, so later reads stop as well. ParseValue stands
// apart, since it works on a finished word and reports failure only through its result.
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

} // namespace

// Shows the next character without consuming it. The result -1 covers both a stream error and a
// FetchBlock that delivers nothing, so callers that must tell them apart ask IsError afterwards.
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
        // Lines are counted on consumption, not in PeekChar, so peeking at the same line feed
        // repeatedly counts it once.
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

// Reads one word after any leading blanks and returns its length, or 0 on failure. The buffer
// needs max + 1 bytes, because max does not include the terminating zero. The blank that ends the
// word stays unread for the next call.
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
    // Tested before the empty-word case so that an error already recorded is not replaced by
    // eEND_OF_DATA.
    if (IsError())
        return 0;
    if (length == 0) {
        Fail(eEND_OF_DATA, this, "Unexpected end of data");
        return 0;
    }
    return length;
}

// Consumes the expected text character by character and stops at the first mismatch, which is
// consumed too. There is no way back to try another text, so a choice between texts must be made
// beforehand, as ReadConfigOption does.
int LcUReadStream::CheckAscii(const char *expected)
{
    if (IsError())
        return 0;
    // Expected text that starts with a space must match that space itself; skipping blanks first
    // would swallow it and the comparison would fail.
    if (expected[0] != ' ')
        SkipBlanks();
    char read[128];
    int n = 0;
    for (const char *p = expected; *p; ++p) {
        int c = GetChar();
        if (c != (unsigned char)*p) {
            if (IsError())
                return 0;
            // Only the copy for the message is limited: text beyond 126 characters is still
            // compared, and index 126 stays free for the terminating zero.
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

// A word that converts but does not fit the value's type is bad data like a
// word that does not convert: it is never cut to the type's width.
int LcUReadStream::ParseValue(Kind kind, const char *word, void *out)
{
    // Signed kinds are read as decimal and unsigned kinds as hexadecimal. The narrow kinds go
    // through a wider variable, so the range can be tested before anything is stored: for eK_NAT8
    // the word "ff" gives 255 and is stored, while "100" gives 256 and is refused with the output
    // untouched.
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
    case eK_INT32:
        return ParseInteger(word, static_cast<int *>(out), 10);
    case eK_NAT32:
        return ParseInteger(word, static_cast<unsigned *>(out), 16);
    case eK_NAT64:
        return ParseInteger(word, static_cast<std::uint64_t *>(out), 16);
    case eK_SINGLE:
        return ParseReal(word, static_cast<float *>(out));
    case eK_DOUBLE:
        return ParseReal(word, static_cast<double *>(out));
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Configuration line

int LcUReadStream::ReadConfigOption(const char *yes, const char *no, int *value)
{
    SkipBlanks();
    int c = GetChar();
    // The first character alone selects the alternative, so the two texts must begin differently,
    // as in "ascii " and "binary ". CheckAscii then matches the rest. For "C " that rest is a
    // single space, which CheckAscii does not skip.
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

// Selects the format for a name from the configuration line. Exact names are tried across all
// available formats before any callback is asked, so a format that accepts older names cannot take
// over the current name of another one.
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
        // The callback receives the address of m_read_version so that it can supply the version
        // belonging to the earlier name; the exact match takes the format's own version instead.
        if (cb && cb(format, item, &m_read_version)) {
            SetFormat(format);
            return 1;
        }
    }
    // Without strict an unknown name is accepted and the format set before stays in place.
    if (strict) {
        Fail(eUNKNOWN_CONFIG, this, "Unknown configuration");
        return 0;
    }
    return 1;
}

// Parses the line that GetConfig writes, in the same fixed order. Each option is stored as soon as
// it is read, so a line that fails later leaves the earlier options changed.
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
    // The filters named on the line replace the active ones; without clearing, they would be
    // appended to the old chain.
    ClearActiveFilters();
    char item[kMaxWord + 1];
    // The first item is the format and each later one a filter, added in the order of the line.
    // For "linull\n" the first pass clears the format, sees the line feed and returns with no
    // filters.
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
            // Dropping carriage returns lets a line ending in CR LF give the same last item as one
            // ending in LF.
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
            // Unlike a format, an unknown filter fails even without strict.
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
