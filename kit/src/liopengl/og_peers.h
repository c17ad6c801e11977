// Exported calls of the renderer's other parts (lights, materials,
// primitive drawing, procedural render contexts, backgrounds, shadow
// maps), linked with the module.
#pragma once

#include "og_kit.h"

struct RlOpenGLProcRenContext;
struct LtOpenGLMaterialRep;

LI_EXPORT LtStatus LiOpenGLBackgroundSet(LtShader background);
LI_EXPORT LtStatus LiOpenGLLightListSet(LtShaderReference *list);
LI_EXPORT LtStatus LiOpenGLLightSet(LtShader light, LtNat32 index);
LI_EXPORT LtStatus LiOpenGLLightGroupInvalidate(LtLightGroup group, LtNat32 flags);
LI_EXPORT LtStatus LiOpenGLLightGroupReferenceInvalidate(LtLightGroupReference *list, LtNat32 flags);
LI_EXPORT LtStatus LiOpenGLPrimitiveListRender(LtReference *list);
LI_EXPORT LtStatus LiOpenGLPrimitiveRender(LtPrimitive primitive);
LI_EXPORT LtStatus LiOpenGLMaterialInvalidate(LtMaterial material, LtNat32 flags);
LI_EXPORT LtStatus LiOpenGLMaterialRepInvalidate(LtOpenGLMaterialRep *rep, LtNat32 flags);
LI_EXPORT LtStatus LiOpenGLProcRenContextQuery(RlOpenGLProcRenContext *context, LtNat32 item, LtData *out);
LI_EXPORT LtStatus LiOpenGLProcRenContextSet(RlOpenGLProcRenContext *context, LtNat32 item,
                                             const LtData *value);
LI_EXPORT LtStatus LiOpenGLShadowMapCreate(LtShader light, LtReference *primitives);
LI_EXPORT LtStatus LiOpenGLLightListShadowMapCreate(LtShaderReference *lights, LtReference *primitives);
LI_EXPORT int LiOpenGLShadowMapIsAvailable(LtShader light);
LI_EXPORT int LiOpenGLShadowMapIsValid(LtShader light);

// The background's and the lights' invalidation of one shader.
LtStatus RlOpenGLBackgroundInvalidate(LtShader background, LtNat32 flags);
LtStatus RlOpenGLLightInvalidate(LtShader light, LtNat32 flags);
// The frame's shadow technique chosen into the state's shadow lookup record.
LtStatus RlOpenGLShadowLookupChoose(void);
