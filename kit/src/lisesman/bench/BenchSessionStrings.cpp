// Session string conversions beside iconv(3) on the same bytes: UTF-8 to
// wide (UTF-16) and back, and multibyte (the C.UTF-8 locale's text, or
// EUC-JP when the locale is installed) to UTF-8, in MB/s.
#include "BenchRatio.h"
#include "sn_strng.h"

#include <iconv.h>

#include <string>

namespace
{

// A realistic mix: Latin text with accents, a little Greek and CJK, and an
// astral character, about 64 KB.
std::string Utf8Text()
{
    // The literal breaks before "f" because a hex escape takes every hex digit that follows, so
    // \xA9f would read as one escape. One unit is 60 bytes, and its emoji needs a surrogate pair
    // in UTF-16.
    std::string unit = "Mat\xC3\xA9riau de r\xC3\xA9"
                       "f\xC3\xA9rence \xCE\xB1\xCE\xB2\xCE\xB3 "
                       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x98\x80 plain words, ";
    std::string text;
    // Only whole units are added, so no character is cut: 1092 units give 65520 bytes, and the
    // 1093rd ends the loop at 65580.
    while (text.size() < 65536)
        text += unit;
    return text;
}

const std::string &Text()
{
    static const std::string text = Utf8Text();
    return text;
}

// Converts in one call, then trims the buffer to what was written. A two-byte accented letter gets
// 12 bytes of room; UTF-16LE uses 2, room ends at 10, and 2 bytes remain.
std::string Through(const char *to, const char *from, const std::string &in)
{
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 4, '\0');
    char *src = const_cast<char *>(in.data()), *dst = out.data();
    size_t left = in.size(), room = out.size();
    iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    out.resize(out.size() - room);
    return out;
}

void Iconv(benchmark::State &state, const char *to, const char *from, const std::string &in)
{
    iconv_t cd = iconv_open(to, from);
    std::string out(in.size() * 4 + 4, '\0');
    for (auto _ : state) {
        // iconv advances these pointers and counts, so each pass sets them again; the call with
        // nulls puts the descriptor back in its initial state.
        char *src = const_cast<char *>(in.data()), *dst = out.data();
        size_t left = in.size(), room = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(iconv(cd, &src, &left, &dst, &room));
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_KitUtf8ToWide(benchmark::State &state)
{
    RlSessionStringsInitialise();
    for (auto _ : state)
        benchmark::DoNotOptimize(RlUtf8StringConvert(Text().c_str(), RlEncodingWide));
    RlSessionStringsTerminate();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Text().size()));
}

void BM_IconvUtf8ToWide(benchmark::State &state)
{
    Iconv(state, "UTF-16LE", "UTF-8", Text());
}

void BM_KitWideToUtf8(benchmark::State &state)
{
    RlSessionStringsInitialise();
    std::string wide = Through("UTF-16LE", "UTF-8", Text());
    // The converter is given no length, so the text needs a two-byte zero at its end; c_str()
    // alone adds a single zero byte.
    wide.append(2, '\0');
    for (auto _ : state)
        benchmark::DoNotOptimize(RlWideStringConvert(wide.c_str(), RlEncodingUtf8));
    RlSessionStringsTerminate();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wide.size()));
}

void BM_IconvWideToUtf8(benchmark::State &state)
{
    // The temporary wide text lives until Iconv returns, so the reference it takes stays valid,
    // and making the text is not timed.
    Iconv(state, "UTF-8", "UTF-16LE", Through("UTF-16LE", "UTF-8", Text()));
}

// Holds its real value only after the first call of MultiByteText.
bool g_eucJp = false;

const std::string &MultiByteText()
{
    // Runs once; besides making the text it sets the session's multibyte locale, which must match
    // the text's encoding.
    static const std::string text = [] {
        g_eucJp = RlSessionSetMultiByteLocale("ja_JP.EUC-JP") == 0;
        if (!g_eucJp) {
            RlSessionSetMultiByteLocale("C.UTF-8");
            return Text();
        }
        std::string japanese;
        while (japanese.size() < 65536)
            japanese += "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0 text ";
        // Each Japanese character shrinks from three bytes to two: 2731 units of 24 bytes (65544)
        // become 49158 bytes.
        return Through("EUC-JP", "UTF-8", japanese);
    }();
    return text;
}

void BM_KitMultiByteToUtf8(benchmark::State &state)
{
    const std::string &text = MultiByteText();
    RlSessionStringsInitialise();
    for (auto _ : state)
        benchmark::DoNotOptimize(RlMultiByteStringConvert(text.c_str(), RlEncodingUtf8));
    RlSessionStringsTerminate();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_IconvMultiByteToUtf8(benchmark::State &state)
{
    const std::string &text = MultiByteText();
    // g_eucJp is read after MultiByteText has run; read earlier, it could name UTF-8 for EUC-JP
    // bytes.
    Iconv(state, "UTF-8", g_eucJp ? "EUC-JP" : "UTF-8", text);
}

} // namespace

BENCHMARK(BM_KitUtf8ToWide);
BENCHMARK(BM_IconvUtf8ToWide);
BENCHMARK(BM_KitWideToUtf8);
BENCHMARK(BM_IconvWideToUtf8);
BENCHMARK(BM_KitMultiByteToUtf8);
BENCHMARK(BM_IconvMultiByteToUtf8);

std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_KitUtf8ToWide", "BM_IconvUtf8ToWide"},
            {"BM_KitWideToUtf8", "BM_IconvWideToUtf8"},
            {"BM_KitMultiByteToUtf8", "BM_IconvMultiByteToUtf8"}};
}
