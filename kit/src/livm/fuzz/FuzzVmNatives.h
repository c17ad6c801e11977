// Natives the machine's fuzz targets register: "sum" adds its arguments as
// numbers, reading them the way the kit's stubs do.
#pragma once

#include "livm.h"

#include <cstdint>

inline LtStatus FuzzSumNative(LtData *args, void *callPointer, LtData *result)
{
    auto *call = static_cast<RlVmCall *>(callPointer);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < call->count; ++i)
        sum += args[i].value.n32;
    result->type = 0;
    result->value.n32 = sum;
    return 0;
}
