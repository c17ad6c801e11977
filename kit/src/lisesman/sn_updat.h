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

// Runs an action on the entity (none: the default entity of the code's
// class) with its arguments in order: the generic actions 6, 7, 8 (read a
// variable through a pointer), 0x8002 (icon from an image file), 0x8003,
// 0x8004, 0x8005 (set a variable), 0x800C (flag i) and 0x8010 (activity),
// anything else through the class. A changing action on an entity that
// shares its content is made to content of its own first. With bit
// 0x40000 the call's arguments go into the journal statement the caller
// opened (the generic actions' here, a class's by the class, which sees
// the bit) and the statement is ended when the call returns.
LtStatus RlEntityAction(LtEntity entity, LtNat32 code, LtData *arguments);
