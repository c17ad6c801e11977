// Entity updates and purges: the change-stamp pass that lets each class
// rebuild its derived data only where something changed, and the purge that
// lets a class drop data it can rebuild. Internal to the kit.
#pragma once

#include "lisesman.h"

// The newest change stamp found (0 for a destroyed entity); the OR of the
// update statuses goes to status (1 failed, 2 wants another update, 4
// updated, 8 up to date, 0x10 nothing to update).
LtNat32 RlEntityUpdate(LtEntity entity, LtNat32 flags, LtNat32 *status);
LtStatus RlEntityPurge(LtEntity entity, LtNat32 flags);
