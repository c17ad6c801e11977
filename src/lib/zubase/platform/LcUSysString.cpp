// The platform's string services: collation through the C library's locale
// functions, code-page conversion through iconv, and the user's number
// settings from the locale named by the environment.
//
// The C library's wide functions work on wchar_t (32-bit code points here);
// our wide texts are UTF-16, so they are widened to code points first.

#include "platform/LcUSysString.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <string>
#include <vector>

#include "string/LcUUtf.h"

namespace
{

const char *const kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// The ANSI code page's iconv name. Written only by SetAnsiCodePage.
char g_ansiCodePage[64] = "UTF-8";

// Conversion descriptors, opened on first use and kept per thread (an iconv
// descriptor carries state and must not be shared between threads).
class IconvCache
{
public:
    ~IconvCache()
    {
        for (int i = 0; i < m_count; ++i)
            iconv_close(m_entries[i].cd);
    }

    // The descriptor from `from` to `to`, or (iconv_t)-1 when iconv has none.
    iconv_t Get(const char *from, const char *to)
    {
        for (int i = 0; i < m_count; ++i)
            if (std::strcmp(m_entries[i].from, from) == 0 && std::strcmp(m_entries[i].to, to) == 0)
                return m_entries[i].cd;
        if (std::strlen(from) >= sizeof(Entry::from) || std::strlen(to) >= sizeof(Entry::to))
            return iconv_t(-1);
        iconv_t cd = iconv_open(to, from);
        if (cd == iconv_t(-1))
            return cd;
        if (m_count == kEntries) {
            // Drop the oldest entry.
            iconv_close(m_entries[0].cd);
            std::memmove(&m_entries[0], &m_entries[1], sizeof(Entry) * (kEntries - 1));
            --m_count;
        }
        Entry &e = m_entries[m_count++];
        std::strcpy(e.from, from);
        std::strcpy(e.to, to);
        e.cd = cd;
        return cd;
    }

private:
    struct Entry
    {
        char from[64];
        char to[64];
        iconv_t cd;
    };
    static constexpr int kEntries = 8;
    Entry m_entries[kEntries];
    int m_count = 0;
};

thread_local IconvCache t_iconv;

enum
{
    eINVALID = -1, // invalid or truncated input, or no such conversion
    eNOROOM = -2   // the output does not fit
};

// Converts inBytes bytes through cd into out (outBytes bytes); with a null out
// it only counts. Gives the bytes written or needed, or eINVALID / eNOROOM.
// With substitute set, input that the target cannot hold (and invalid UTF-16
// input) becomes '?' instead of failing the conversion.
long long Convert(iconv_t cd, const char *in, size_t inBytes, char *out, size_t outBytes, bool substitute)
{
    if (cd == iconv_t(-1))
        return eINVALID;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char scratch[512];
    char *inPtr = const_cast<char *>(in);
    size_t inLeft = inBytes;
    long long counted = 0;
    char *outPtr = out ? out : scratch;
    size_t outLeft = out ? outBytes : sizeof(scratch);
    // Measuring: count what the scratch holds and start it again.
    auto drain = [&] {
        if (!out) {
            counted += (long long)(sizeof(scratch) - outLeft);
            outPtr = scratch;
            outLeft = sizeof(scratch);
        }
    };
    bool flushed = false;
    while (!flushed) {
        // All input taken: one more call writes what a stateful code page still owes.
        bool flushing = inLeft == 0;
        size_t r = flushing ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                            : iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        int err = r == size_t(-1) ? errno : 0;
        drain();
        if (err == 0) {
            flushed = flushing;
            continue;
        }
        if (err == E2BIG) {
            if (out)
                return eNOROOM;
            continue;
        }
        if (!flushing && (err == EILSEQ || err == EINVAL) && substitute && inLeft >= 2) {
            // One UTF-16 code point (a pair counts as one) becomes '?'.
            size_t skip = 2;
            unsigned short u, v;
            std::memcpy(&u, inPtr, 2);
            if (u >= 0xD800 && u <= 0xDBFF && inLeft >= 4) {
                std::memcpy(&v, inPtr + 2, 2);
                if (v >= 0xDC00 && v <= 0xDFFF)
                    skip = 4;
            }
            if (outLeft == 0)
                return eNOROOM; // only with a caller's out: the scratch was drained
            *outPtr++ = '?';
            --outLeft;
            inPtr += skip;
            inLeft -= skip;
            drain();
            continue;
        }
        return eINVALID;
    }
    return out ? (long long)(outBytes - outLeft) : counted;
}

// The locale of the user's settings, as the environment names it; falls back
// to C.UTF-8 and then to the C locale.
locale_t UserLocale()
{
    static locale_t loc = [] {
        locale_t l = newlocale(LC_ALL_MASK, "", locale_t(0));
        if (!l)
            l = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
        if (!l)
            l = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return l;
    }();
    return loc;
}

// Code points of a UTF-8 text; bytes that are not UTF-8 become 0xDC80..0xDCFF
// (one value per byte) so that different texts stay different.
std::wstring WidenUTF8(const char *text)
{
    std::wstring w;
    if (!text)
        return w;
    size_t n = std::strlen(text);
    w.reserve(n);
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    size_t i = 0;
    unsigned short units[2];
    while (i < n) {
        // One sequence at a time.
        size_t len = p[i] < 0x80 ? 1 : p[i] < 0xE0 ? 2 : p[i] < 0xF0 ? 3 : 4;
        if (len > n - i)
            len = n - i;
        bool ok;
        int u = LcUUtf::DecodeUTF8(p + i, (long long)len, units, &ok);
        if (ok && u == 1) {
            w.push_back(wchar_t(units[0]));
            i += len;
        } else if (ok && u == 2) {
            w.push_back(wchar_t(0x10000 + ((units[0] - 0xD800) << 10) + (units[1] - 0xDC00)));
            i += len;
        } else {
            w.push_back(wchar_t(0xDC00 + p[i]));
            ++i;
        }
    }
    return w;
}

std::wstring WidenUTF16(const unsigned short *text)
{
    std::wstring w;
    if (!text)
        return w;
    long long n = LcUSysString::WideStrlen(text);
    w.resize(size_t(n));
    w.resize(size_t(LcUUtf::ToCodePoints(text, n, w.data())));
    return w;
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

void FoldCase(std::wstring &w, locale_t loc)
{
    for (wchar_t &c : w)
        c = loc ? wchar_t(towlower_l(wint_t(c), loc)) : wchar_t(towlower(wint_t(c)));
}

int Collate(const std::wstring &a, const std::wstring &b, locale_t loc)
{
    return Sign(loc ? wcscoll_l(a.c_str(), b.c_str(), loc) : wcscoll(a.c_str(), b.c_str()));
}

// Text of the ANSI code page as UTF-16 (empty for null); false when it does not convert.
bool AnsiToUTF16(const char *text, std::vector<unsigned short> &out)
{
    out.assign(1, 0);
    if (!text)
        return true;
    int n = LcUSysString::MultiByteToWideChar(text, nullptr, 0);
    if (n <= 0)
        return false;
    out.resize(size_t(n));
    return LcUSysString::MultiByteToWideChar(text, out.data(), n) == n;
}

int MultiCompare(const char *a, const char *b, bool ignoreCase)
{
    std::vector<unsigned short> wa, wb;
    if (!AnsiToUTF16(a, wa) || !AnsiToUTF16(b, wb)) {
        // Not text of the code page: fall back on byte order rather than
        // calling two different texts equal.
        int r = std::strcmp(a ? a : "", b ? b : "");
        return Sign(r);
    }
    std::wstring xa = WidenUTF16(wa.data()), xb = WidenUTF16(wb.data());
    if (ignoreCase) {
        FoldCase(xa, UserLocale());
        FoldCase(xb, UserLocale());
    }
    return Collate(xa, xb, UserLocale());
}

// Cache of the user's number settings.
std::mutex g_numberLock;
char g_decimalPoint[5];
char g_thousandSep[5];
int g_decimalPlaces = -1;

// Reads all three settings while the number of places is unknown; a setting
// that cannot be read keeps its earlier value.
void ReadNumberSettings()
{
    if (g_decimalPlaces != -1)
        return;
    locale_t loc = UserLocale();
    if (!loc)
        return;
    const char *dp = nl_langinfo_l(RADIXCHAR, loc);
    if (dp && std::strlen(dp) <= 4)
        std::strcpy(g_decimalPoint, dp);
    const char *ts = nl_langinfo_l(THOUSEP, loc);
    if (ts && std::strlen(ts) <= 4)
        std::strcpy(g_thousandSep, ts);
    const char *fd = nl_langinfo_l(FRAC_DIGITS, loc);
    // The value is the first byte; the C locale leaves it unset (-1 or CHAR_MAX).
    int digits = fd ? (signed char)fd[0] : -1;
    if (digits >= 0 && digits < CHAR_MAX)
        g_decimalPlaces = digits;
}

int CopySetting(const char *setting, char *out, int outSize)
{
    if (!out || outSize <= 0)
        return 0;
    int n = int(std::strlen(setting));
    if (n >= outSize) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out, setting, size_t(n) + 1);
    return 1;
}

} // namespace

int LcUSysString::Strlen(const char *text)
{
    return text ? int(std::strlen(text)) : 0;
}

int LcUSysString::WideStrlen(const unsigned short *text)
{
    if (!text)
        return 0;
    const unsigned short *p = text;
    while (*p)
        ++p;
    return int(p - text);
}

char *LcUSysString::Memcpy(char *dest, const char *src, int n)
{
    if (n > 0)
        std::memcpy(dest, src, size_t(n));
    return dest;
}

unsigned short *LcUSysString::WideMemcpy(unsigned short *dest, const unsigned short *src, int n)
{
    if (n > 0)
        std::memcpy(dest, src, size_t(n) * 2);
    return dest;
}

int LcUSysString::Strcmp(const char *a, const char *b)
{
    return Collate(WidenUTF8(a), WidenUTF8(b), UserLocale());
}

int LcUSysString::Stricmp(const char *a, const char *b)
{
    std::wstring xa = WidenUTF8(a), xb = WidenUTF8(b);
    FoldCase(xa, UserLocale());
    FoldCase(xb, UserLocale());
    return Collate(xa, xb, UserLocale());
}

int LcUSysString::MultiStrcmp(const char *a, const char *b)
{
    return MultiCompare(a, b, false);
}

int LcUSysString::MultiStricmp(const char *a, const char *b)
{
    return MultiCompare(a, b, true);
}

int LcUSysString::WideStrcmp(const unsigned short *a, const unsigned short *b)
{
    return Collate(WidenUTF16(a), WidenUTF16(b), locale_t(0));
}

int LcUSysString::WideStricmp(const unsigned short *a, const unsigned short *b)
{
    std::wstring xa = WidenUTF16(a), xb = WidenUTF16(b);
    FoldCase(xa, locale_t(0));
    FoldCase(xb, locale_t(0));
    return Collate(xa, xb, locale_t(0));
}

int LcUSysString::CodePageToWideChar(const char *codePage, const char *text, unsigned short *out, int outSize)
{
    if (!codePage || !text || (out && outSize <= 0))
        return -1;
    size_t inBytes = std::strlen(text) + 1; // the terminator converts too
    long long r = Convert(t_iconv.Get(codePage, kUtf16), text, inBytes, reinterpret_cast<char *>(out),
                          out ? size_t(outSize) * 2 : 0, false);
    if (r < 0 || r / 2 > INT_MAX)
        return -1;
    return int(r / 2);
}

int LcUSysString::WideCharToCodePage(const char *codePage, const unsigned short *text, char *out, int outSize)
{
    if (!codePage || !text || (out && outSize <= 0))
        return -1;
    size_t inBytes = (size_t(WideStrlen(text)) + 1) * 2;
    long long r = Convert(t_iconv.Get(kUtf16, codePage), reinterpret_cast<const char *>(text), inBytes, out,
                          out ? size_t(outSize) : 0, true);
    if (r < 0 || r > INT_MAX)
        return -1;
    return int(r);
}

int LcUSysString::MultiByteToWideChar(const char *text, unsigned short *out, int outSize)
{
    return CodePageToWideChar(g_ansiCodePage, text, out, outSize);
}

int LcUSysString::WideCharToMultiByte(const unsigned short *text, char *out, int outSize)
{
    return WideCharToCodePage(g_ansiCodePage, text, out, outSize);
}

int LcUSysString::SetAnsiCodePage(const char *codePage)
{
    if (!codePage || std::strlen(codePage) >= sizeof(g_ansiCodePage))
        return 0;
    iconv_t a = iconv_open(kUtf16, codePage);
    if (a == iconv_t(-1))
        return 0;
    iconv_close(a);
    std::strcpy(g_ansiCodePage, codePage);
    return 1;
}

const char *LcUSysString::GetAnsiCodePage()
{
    return g_ansiCodePage;
}

int LcUSysString::GetLocalizedDecimalPoint(char *out, int outSize)
{
    std::lock_guard<std::mutex> guard(g_numberLock);
    ReadNumberSettings();
    if (!g_decimalPoint[0]) {
        if (out && outSize > 0)
            out[0] = 0;
        return 0;
    }
    return CopySetting(g_decimalPoint, out, outSize);
}

int LcUSysString::GetLocalizedThousandSep(char *out, int outSize)
{
    std::lock_guard<std::mutex> guard(g_numberLock);
    ReadNumberSettings();
    return CopySetting(g_thousandSep, out, outSize);
}

int LcUSysString::GetLocalizedDecimalPlaces()
{
    std::lock_guard<std::mutex> guard(g_numberLock);
    ReadNumberSettings();
    return g_decimalPlaces;
}
