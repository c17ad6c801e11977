// Capitalising the words of a name.
#include "ss_state.h"

#include <cctype>
#include <cstring>

// Upper-cases a lower-case letter that opens a run of letters, digits and hyphens: "top-left 2nd"
// becomes "Top-left 2nd". A null dst edits src in place; otherwise dst needs room for the
// terminator too.
LtStatus RlStringCapitaliseWords(char *src, char *dst)
{
    if (!src)
        return 0;
    char *out = dst ? dst : src;
    bool wordStart = true;
    for (size_t i = 0;; ++i) {
        unsigned char c = static_cast<unsigned char>(src[i]);
        if (c && (std::isalnum(c) || c == '-')) {
            if (std::islower(c)) {
                if (wordStart)
                    c = static_cast<unsigned char>(std::toupper(c));
            }
            wordStart = false;
        } else {
            wordStart = true;
        }
        out[i] = static_cast<char>(c);
        if (!c)
            break;
    }
    return 0;
}
