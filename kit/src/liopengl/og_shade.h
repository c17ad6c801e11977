// The shading services the primitive drawing and the texture units call:
// the shader environment, the shade context's point and normal, and the
// material's colour. Declared here rather than through the shading
// module's header, whose tone-list type the module's state header also
// names.
#pragma once

#include "lisystem.h"

struct _LtShadeContext;
struct _LtShader;
struct _LtMaterial;

LI_EXPORT LtStatus LiShaderPushEnvironment(void);
LI_EXPORT LtStatus LiShaderPopEnvironment(void);
LI_EXPORT LtStatus LiShaderGlobalsReset(void);
LI_EXPORT _LtShadeContext *LiShadeContextClear(_LtShadeContext *context);
LI_EXPORT LtStatus LiShadeContextSetP(_LtShadeContext *context, const double *p);
LI_EXPORT LtStatus LiShadeContextSetPw(_LtShadeContext *context, const double *pw);
LI_EXPORT LtStatus LiShadeContextSetN(_LtShadeContext *context, const double *n);
LI_EXPORT LtStatus LiShadeContextGetN(_LtShadeContext *context, double *n);
LI_EXPORT LtStatus LiShadeContextSetNg(_LtShadeContext *context, const double *ng);
LI_EXPORT LtStatus LiShadeContextGetNg(_LtShadeContext *context, double *ng);
LI_EXPORT LtStatus LiShadeContextSetTexValid(_LtShadeContext *context, LtInt32 flag);
LI_EXPORT LtStatus LiMaterialGetAverageColour(_LtMaterial *material, double *colour);
// A material's colour and transparency shaders run at the shade context's
// point, and the tone list applied to a colour there.
LI_EXPORT LtStatus LiShaderEvaluateColour(_LtShadeContext *context, _LtMaterial *material, double *colour);
LI_EXPORT LtStatus LiShaderEvaluateTransparency(_LtShadeContext *context, _LtMaterial *material,
                                                double *colour, double *opacity);
LI_EXPORT LtStatus LiShaderEvaluateTone(_LtShadeContext *context, double *colour);
LI_EXPORT LtStatus LiShadeContextSetCo(_LtShadeContext *context, const double *co);
