// The constructors of the NPR module's layering, image, procedural colour,
// illustration and atmosphere shaders, and what their tests read of the
// atmosphere's shared state.
#pragma once

#include "lisystem.h"

LtStatus RlNPRTwoShadersConstruct();
LtStatus RlNPRImageBackgroundConstruct();
LtStatus RlNPRBufferedImageConstruct();
LtStatus RlNPRBlueMarbleConstruct();
LtStatus RlNPRSimpleWoodConstruct();
LtStatus RlNPRTechnicalConstruct();
LtStatus RlNPRAtmosphericConstruct();

// The snow's jitter table all "npr atmospheric" instances share (128
// values in [-0.5, 0.5)), none while no instance lives, and the count of
// living instances.
LI_EXPORT const double *RlNPRSnowJitterTable();
LI_EXPORT LtNat32 RlNPRSnowInstanceCount();
