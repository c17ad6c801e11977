// The byte sources and sinks the session manager's fuzz targets read
// their inputs from and write their seeds to, and the choice of stored
// form by write version.
#pragma once

#include "../../liiomgr/fuzz/FuzzInput.h"
#include "lisesman.h"
#include "lisystem.h"

#include <cstdint>
#include <cstring>
#include <vector>

// The IO manager's write callback into a byte vector.
inline LtStatus FuzzOutputWrite(const void *buffer, LtNat32 length, void *handle)
{
    auto *out = static_cast<std::vector<uint8_t> *>(handle);
    const auto *bytes = static_cast<const uint8_t *>(buffer);
    out->insert(out->end(), bytes, bytes + length);
    return 0;
}

// The write version, which picks the stored form (0x07000300 the object
// stream, 0x07040300 the tagged archive).
inline void FuzzSetWriteVersion(LtNat32 version)
{
    LtData d{};
    d.type = LtTypeEnum;
    d.value.n32 = version;
    LiControlSet(0x950002, &d);
}
