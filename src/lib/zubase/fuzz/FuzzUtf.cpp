// Fuzz target for the UTF-8 and UTF-16 decoders and encoders and the
// code-page conversion: arbitrary bytes must never be read past their end,
// and whatever converts must convert back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUUtf.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameUnits(const unsigned short *a, int na, const unsigned short *b, int nb)
{
    return na == nb && (na == 0 || std::memcmp(a, b, size_t(na) * 2) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = LcUString::Initialise();
    (void)started;

    // The counted decoder on bytes that carry no terminator.
    std::vector<unsigned short> units(size + 1);
    bool ok;
    int n = LcUUtf::DecodeUTF8(data, (long long)size, units.data(), &ok);
    Check(n >= 0 && size_t(n) <= size);

    // The same bytes as a terminated 8-bit text.
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str();
    LcUWideStringBuffer wide;
    int decoded = LcUString::UTF8ToWideString(text.c_str(), &wide);
    Check(SameUnits(wide.GetString(), wide.GetLength(), units.data(), n));
    Check(decoded == (ok ? 1 : 0));
    // Encoding what was decoded and decoding it again gives the same units.
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(wide, &utf8);
    LcUWideStringBuffer again;
    Check(LcUString::UTF8ToWideString(utf8, &again) == 1);
    Check(SameUnits(again.GetString(), again.GetLength(), wide.GetString(), wide.GetLength()));

    // The code page (UTF-8) through iconv: what converts converts back.
    LcUWideStringBuffer ansiWide;
    if (LcUString::ExtractWideString(text.c_str(), &ansiWide)) {
        LcUStringBuffer ansi;
        Check(LcUWideString::ExtractMultiString(ansiWide, &ansi) == 1);
        Check(std::strcmp(ansi.GetString(), text.c_str()) == 0);
    }

    // The bytes as UTF-16 units, terminated at the first zero unit.
    std::vector<unsigned short> raw(size / 2 + 1, 0);
    std::memcpy(raw.data(), data, (size / 2) * 2);
    LcUStringBuffer encoded;
    LcUWideString::ExtractUTF8String(raw.data(), &encoded);
    LcUWideStringBuffer back;
    Check(LcUString::UTF8ToWideString(encoded, &back) == 1);
    Check(SameUnits(back.GetString(), back.GetLength(), raw.data(), LcUWideString::GetLength(raw.data())));
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(raw.data(), &multi);
    return 0;
}
