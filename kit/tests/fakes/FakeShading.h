// A stand-in for the shading module's current light list, for the suites
// of zurtkit_tests that read it: that program links the material stand-in,
// whose calls the real shading module defines too.
#pragma once

#include "sn_light.h"

// The kit's current light list (none at start), which the session views
// unset when they release a light list that is current.
LI_EXPORT LtShaderReference *LiLightListGet(void);
LI_EXPORT LtStatus LiLightListSet(LtShaderReference *list);
