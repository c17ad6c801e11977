// Refinement records in object streams (type 0x60001, version 2), in the
// tag archive ("RadiosityRefinement") and in the arguments of the "radiosity refinement" shader.
#pragma once

#include "liradios.h"

// Converts a bits word of a version-1 stream into bits (from the default
// 0x315) and setbits.
void RlRadiosityRefinementFromOldBits(LtNat32 old, LtNat32 *bits, LtNat32 *setbits);
// The older bits word that converts back into bits and setbits: each
// older bit whose new bit or set bit is on (bits the older word has no
// place for, and a default bit switched off, are lost).
LtNat32 RlRadiosityRefinementToOldBits(LtNat32 bits, LtNat32 setbits);
// Registers type 0x60001 with the object stream through the IO manager
// while the object stream is initialised and the type is not registered
// yet: a failing registration (bit 0x2) is returned and tried again at the
// next start.
LtStatus RlRadiosityRefinementRegister();
// Defines the tag archive's "RadiosityRefinement" record (tag 0x60001,
// 17 fields) while the archive is initialised and does not know it yet,
// and maps object type 0x60001 to it: 0x40000006 when it cannot.
LtStatus RlRadiosityRefinementArchiveRegister();
// Forgets the registration (the module's initialise).
void RlRadiosityRefinementRegisterForget();
