// The tagged archive (module 150): the IO manager's second back end, which
// writes kit objects as elements under one root element and reads them
// back, and the element API through which tag and entity classes describe
// their own elements.
#pragma once

#include "lisystem.h"

LI_EXPORT LtStatus LiEntryRLAIO(LtNat32 query, LtData *answer);

// Which tag carries which object kind (pairs searched in the order added).
namespace rlaio
{
LtStatus RlArchiveTagMapAdd(int32_t code, LtNat32 kind);
// The first pair's tag code for the kind, -1 when none.
int32_t RlArchiveTagForObjectKind(LtNat32 kind);
// The first pair's kind for the tag code, 0 when none.
LtNat32 RlArchiveObjectKindForTag(int32_t code);
} // namespace rlaio
