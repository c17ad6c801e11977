// The entries of the modules the session manager's materials, light studios
// and styles are made with: the kit's virtual machine, the shading module,
// the standard shader set and the interfaces module. The shading module's
// own header is left out: its class numbers are not the session manager's
// material classes the suites read.
#pragma once

#include "liitface.h"
#include "lishslte.h"
#include "livm.h"

LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);
