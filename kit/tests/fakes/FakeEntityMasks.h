// Stand-in for the entity classes' masks: a set of class numbers, tested by
// RlEntityMaskHasFlags. Masks made here live until the process ends.
#pragma once

#include "lisesman.h"

#include <initializer_list>

_LtEntityMask *FakeMask(std::initializer_list<LtNat32> numbers);
LI_EXPORT int RlEntityMaskHasFlags(_LtEntityMask *mask, LtNat32 number);
