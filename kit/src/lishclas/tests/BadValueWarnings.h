// How many bad-value warnings of the shading module a pattern colour's
// preparation gave with one message number.
#pragma once

#include "SuperLiteFixture.h"

inline size_t BadValueWarnings(LtNat32 message)
{
    size_t n = 0;
    for (const RecordedDiagnostic &d : RecordedWith(message))
        n += d.status == 0x20000012 && d.module == 5;
    return n;
}
