// Configuration files of any bytes (long lines, NUL bytes, unbalanced
// quotes and brackets, deep nesting): every token is read to the end of
// the input without reading outside the line buffer, a nested file is read
// before the outer one goes on, and after the pops nothing stays pushed.
#include "sn_confg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int started = [] { return static_cast<int>(RlConfigInitialise()); }();
    if (started != 0)
        std::abort();
    if (size < 2 || size > 1 << 16)
        return 0;
    // The first byte says where the rest splits into an outer and an inner
    // file; the inner one is pushed after the outer's first token.
    const uint8_t *text = data + 1;
    const size_t length = size - 1;
    const size_t split = 1 + (length - 1) * data[0] / 255;
    FILE *outer = fmemopen(const_cast<uint8_t *>(text), split, "rb");
    FILE *inner =
        length > split ? fmemopen(const_cast<uint8_t *>(text + split), length - split, "rb") : nullptr;
    if (!outer || RlConfigFilePush(outer, 2) != 0)
        std::abort();
    RlConfigFileSkipBOM();
    bool innerPushed = false, innerDone = false, lastWasEnd = false;
    for (int guard = 0; guard < (1 << 18); ++guard) {
        const char *token = RlConfigReadToken();
        if (token) {
            lastWasEnd = false;
            if (std::strlen(token) >= kRlConfigLineBuffer || RlConfigGetLineOffset() < 0)
                std::abort();
            if (inner && !innerPushed) {
                innerPushed = true;
                if (RlConfigFilePush(inner, 2) != 0 || RlConfigGetLineNumber() != 0)
                    std::abort();
                RlConfigFileSkipBOM();
            }
            continue;
        }
        if (!lastWasEnd) {
            lastWasEnd = true;
            continue;
        }
        // Two answers of none in a row: the current file is at its end.
        lastWasEnd = false;
        if (innerPushed && !innerDone) {
            innerDone = true;
            if (RlConfigFilePop(2) != outer)
                std::abort();
            continue;
        }
        break;
    }
    if (RlConfigFilePop(2) != nullptr || RlConfigGetLineOffset() != -1)
        std::abort();
    std::fclose(outer);
    if (inner)
        std::fclose(inner);
    return 0;
}
