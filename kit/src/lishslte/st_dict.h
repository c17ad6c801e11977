// Constraints of argument definitions, made the one way the dictionary and
// the shaders' own definitions make them: a constraint of the data type's
// default constraint type, modified with its items, attached as limits
// (kind 4) or second range (kind 3).
#pragma once

#include "st_cnstr.h"

// A range over every component of the definition's type.
LtStatus RlStAttachRange(RlParameter *definition, LtNat32 kind, const RlStRange &range);
// The allowed values of an enumeration, or the one mask of a bit field.
LtStatus RlStAttachValues(RlParameter *definition, LtNat32 kind, std::span<const LtNat32> values);
