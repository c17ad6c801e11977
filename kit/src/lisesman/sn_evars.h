// Entity variables: numbered values every entity has (name, parent, flags,
// owner and the rest), answered by the tree, and the variables of an
// entity's class, answered by its set- and get-variable callbacks after the
// tree's checks. Internal to the kit.
//
// A code carries the class number in bits 20 to 31 and the variable number
// in bits 0 to 11; 0x80000 asks for the entity itself (links not followed),
// 0x20000 marks a caller without write right, 0x10000 an internal call,
// 0x8000 a writable variable and 0x4000 a bit-field variable.
#pragma once

#include "lisesman.h"

LtStatus RlEntitySetVariable(LtEntity entity, LtNat32 code, const LtData *value);
LtStatus RlEntityGetVariable(LtEntity entity, LtNat32 code, LtData *out);
LtStatus RlEntitySetVariableGeneric(LtEntity entity, LtNat32 code, const LtData *value);
LtStatus RlEntityGetVariableGeneric(LtEntity entity, LtNat32 code, LtData *out);

// User data: keyed values on an entity's body (flags: 1 inherit, 2 the
// entity itself, links not followed, 4 a class of entries). Get answers 0
// found, 2 not found, or a failure.
LtStatus RlEntitySetUserData(LtEntity entity, const char *key, LtNat32 flags, const LtData *value);
LtStatus RlEntityGetUserData(LtEntity entity, const char *key, LtNat32 flags, LtData *out);
