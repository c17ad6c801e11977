// "light studio": the interface shader whose instance holds a light
// studio's settings (shadows, shadow resolution, intensity, usage, whether
// the lights' geometry shows, and where the studio stands) and hands them to
// the studio whenever the instance is prepared. It never shades. Internal
// to the kit.
#pragma once

#include "lisesman.h"

// Registers the prototype; 0 when it was registered, 0x20000012 when the
// kit holds no compiled-shader constructor.
LtStatus RlLightStudioShaderRegister();
