// Fuzz target of the check of translated formats: a string table's text
// (the input after its first byte, as UTF-16) stands in for one of the
// shipped formats (chosen by the first byte). Whatever the text, the check
// reads it without a fault, and a text it lets through formats the shipped
// format's own arguments without reading past them or writing anywhere.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialog/LcOmWin32LocaleText.h"
#include "error/LcUError.h"
#include "string/LcUString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        LcUString::Initialise();
        return 1;
    }();
    (void)started;
    if (size < 1)
        return 0;
    std::u16string translation;
    for (size_t i = 1; i + 1 < size; i += 2)
        translation.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    const unsigned short *text = W(translation.c_str());

    std::string signature;
    LcOmWin32LocaleText::Signature(text, &signature);
    const char16_t *shipped[] = {u"\"%s\" is not a number.", u"between %d and %d",
                                 u"%s: %ld, %hs, %c, %f, %p"};
    const int which = data[0] % 3;
    if (!LcOmWin32LocaleText::IsCompatible(text, W(shipped[which])))
        return 0;
    LcUWideStringBuffer out;
    switch (which) {
    case 0:
        out.Format(text, W(u"abc"));
        break;
    case 1:
        out.Format(text, 1980, 2107);
        break;
    default:
        out.Format(text, W(u"name"), 42L, "narrow", 'x', 2.5, static_cast<void *>(&out));
        break;
    }
    return 0;
}
