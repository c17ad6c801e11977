// A stand-in for the shading module's entry (module 5) over the real
// shading state: its initialise, start and terminate steps run the shading
// context, the shader globals, the materials and the built-in pipeline and
// vertex shaders, and it routes the material and pipeline controls and
// hands out the override callbacks. Beside it, test shade contexts that
// hold their point data as set, and the built-in pipeline constructors.
#pragma once

#include "lishader.h"

#include <vector>

LtStatus FakeShadingEntry(LtNat32 query, LtData *answer);

// A shade context as the ring tests read it: texture coordinates, image
// position, geometric normal, and a vertex that records what was
// interpolated into it.
struct _LtShadeContext
{
    double s = 0, t = 0, xo = 0, yo = 0;
    double ng[3] = {};
    bool hasVertex = false;
    std::vector<LtShadeContext> interpolatedFrom;
    std::vector<double> interpolatedWeights;
};

// The pipeline prototypes "simple", "default" and "shadow map" and the
// vertex prototype "default": "default" runs the full stage run of one
// point, "simple" runs colour and reflectance, "shadow map" nothing, and the
// vertex shader nothing.
LtStatus FakeBuiltInPipelines(void);

// The steps of image set-up, tone, background, foreground and events in the
// module's initialise and terminate, and the controls they own.
LtStatus FakeShadingImageStepsInitialise(void);
LtStatus FakeShadingImageStepsTerminate(void);
bool FakeShadingImageControl(LtNat32 code);
