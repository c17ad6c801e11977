// Kit memory: every block of kit memory comes from here, aligned to 8.
#pragma once

#include "lisystem.h"

LI_EXPORT void *LiAllocate(size_t size);
LI_EXPORT void LiDeallocate(void *block);
LI_EXPORT void *LiReallocate(void *block, size_t size);
LI_EXPORT LtStatus LiEntryMemory(LtNat32 query, LtData *answer);
