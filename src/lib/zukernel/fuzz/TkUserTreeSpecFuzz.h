// The reading road of the user tree specification fuzz target, shared with
// the test that runs the target's seeds and their truncations under the
// sanitizers.
//
// Input: a specification file (".spc") as the file reader sees it, through
// a stdio stream over the bytes. What was read must compare equal to its own
// copy and write again. The find conditions' components must be started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "tree/LcOpUserSelectionTreeSpec.h"

// 1 when the file was read whole.
inline int TkUserTreeSpecFuzzRead(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file)
        return 0;
    LcOpUserSelectionTreeSpec spec;
    const int ok = spec.ReadContents(file);
    std::fclose(file);
    LcOpUserSelectionTreeSpec copy(spec);
    if (copy != spec)
        __builtin_trap();
    // Every run of level specifications ends inside the list.
    for (int i = 0; i < spec.GetNumSpecs(); i = spec.GetRunEnd(i))
        if (spec.GetRunEnd(i) <= i || spec.GetRunEnd(i) > spec.GetNumSpecs())
            __builtin_trap();
    LcUStreamBlockBuffer buffer;
    LcUWriteStream stream(&buffer);
    if (stream.Begin(0, 0)) {
        spec.WriteContents(&stream);
        stream.End();
    }
    return ok;
}
