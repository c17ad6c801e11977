// The "light scattering" foreground: the beams of spot and projector lights
// whose "scattering" is on, made visible in a thin medium. Each instance
// keeps its own derived values and, from prerender to postrender, its own
// list of beams; each rendering thread keeps its own sample buffer for it.
#pragma once

#include "lishpro.h"

LI_EXPORT LtStatus rls_light_scattering_foreground(void);

// The beams the instance collected at its last prerender (0 outside a
// render).
size_t RlLightScatteringBeamCount(const void *data);
// The sample buffer entries the calling thread holds for the instance (0
// before its first ray).
size_t RlLightScatteringBufferEntries(const void *data);
// The conversion of values written under version 5.6: the model's name at
// position 17 ("isotropic", "Rayleigh", "Mie hazy", "Mie murky",
// "Henyey-Greenstein", exactly) sets the enumerated model, anything else 0.
LtStatus RlLightScatteringUpgrade(void *data);
