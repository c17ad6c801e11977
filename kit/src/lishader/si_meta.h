// Shader-valued arguments evaluated to a colour, and whether a primitive's
// material must be shaded per sample by the scan-line renderer.
#pragma once

#include "lishader.h"

// Called with the notification word once a lazy evaluation has run.
typedef void (*RlShadeableNotifyFunc)(LtNat32 *word);

// Runs the shader on the calling thread's globals, saved and restored
// around it, and copies its result into colour: the transmitted colour of
// a transparency shader, the normal of a displacement shader, the
// background colour of a background shader, the output colour otherwise.
// A failed run leaves colour as it was. A null shader answers the incoming
// status and changes nothing; otherwise status becomes 0 and 0 is answered.
LI_EXPORT LtStatus LiShaderEvaluateShadeableColour(double *colour, LtShader shader, LtStatus *status);
// The same once: the shader word is cleared after the run, and the
// notification function is called with its word set to 1 when both are
// given. Answers colour.
LI_EXPORT double *LiShaderLazyEvaluateShadeableColour(double *colour, LtShader *shader,
                                                      RlShadeableNotifyFunc notify, LtNat32 *word);
// 1 when the primitive's material must be shaded per sample: it needs ray
// tracing, or, under an anti-aliasing mode with any of the bits 0x2, 0x8,
// 0x20, one of its displacement, transparency, colour or reflectance
// shaders (or a shader among their arguments, at any depth) asks for it
// with bit 0x1 of its flag word 4.
LI_EXPORT LtNat32 LiScanSampleMethod(struct _LtPrimitive *primitive);
