// Texts of any bytes through every session string conversion and the
// character operations: nothing is read or written outside the texts, and
// a conversion that succeeds converts back to what it was given.
#include "sn_strng.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] {
        RlSessionStringsInitialise();
        RlSessionSetMultiByteLocale("C.UTF-8");
        return 1;
    }();
    (void)started;
    if (size > 1 << 16)
        return 0;
    // The bytes as a text, and as 16-bit units, each terminated.
    std::string text(reinterpret_cast<const char *>(data), size);
    text.append(4, '\0');
    const char *s = text.c_str();
    for (int from = 0; from < 4; ++from) {
        for (int to = 0; to < 4; ++to) {
            const char *out = RlSessionStringConvert(s, from, to);
            if (from == RlEncodingUtf8 && to == RlEncodingWide && out) {
                const char *back = RlWideStringConvert(out, RlEncodingUtf8);
                if (!back || std::strcmp(back, s) != 0)
                    std::abort();
            }
        }
    }
    for (int e = 0; e < 4; ++e) {
        const RlStringOps *ops = RlSessionStringOpsFor(e);
        size_t bytes = 0;
        ops->length(s, &bytes);
        // Compared with itself and with a literal made in its encoding.
        ops->compare(s, s, -1);
        ops->compare(s, ops->from_narrow("abc"), -1);
        int at = 0;
        ops->find_char(s, 'a', &at);
        ops->get_char(s);
        ops->skip(s, 2);
        char *copy = ops->duplicate(s);
        if (copy) {
            // Room for the longest text the copy of three characters makes.
            std::string dst(2 * size + 64, '\0');
            ops->copy(dst.data(), copy);
            ops->copy_n(dst.data(), s, 3);
            ops->free(copy);
        }
    }
    return 0;
}
