// Wide texts of the attribute wrappers: the empty text that stands for a null
// argument, and the BSTR copy a getter hands out.
#pragma once

#include <new>

#include "variant/LcAuBstr.h"

inline constexpr unsigned short kEmptyText[] = {0};

// A new BSTR copy of `text` (empty for null); throws std::bad_alloc, which
// the member's guard answers, when it cannot be made.
inline BSTR NewTextBstr(const unsigned short *text)
{
    BSTR b = SysAllocString(text ? text : kEmptyText);
    if (!b)
        throw std::bad_alloc();
    return b;
}
