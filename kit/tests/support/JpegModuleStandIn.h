// The session manager needs the JPEG driver's module (79) initialised; the
// kit has none, so tests that open the session manager install a module of
// that number that answers the protocol only.
#pragma once

#include "ss_entry.h"

inline LtStatus JpegModuleStandInEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 79},
        .initialise = [] { return LtStatus{0}; },
        .name = "lidrvjpg",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
