// Exported calls of the renderer's other parts (lights, materials,
// primitive drawing, procedural render contexts, backgrounds, shadow
// maps). They are linked with the module when those parts are; until then
// each is declared weak here, the frame calls it only when it is there,
// and the callbacks function hands out what is linked.
#pragma once

#include "og_kit.h"

#define OG_PEER_WEAK __attribute__((weak))

struct RlOpenGLProcRenContext;
struct LtOpenGLMaterialRep;

LI_EXPORT LtStatus LiOpenGLBackgroundSet(LtShader background) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLLightListSet(LtShaderReference *list) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLLightSet(LtShader light, LtNat32 index) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLLightGroupInvalidate(LtLightGroup group, LtNat32 flags) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLLightGroupReferenceInvalidate(LtLightGroupReference *list,
                                                         LtNat32 flags) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLPrimitiveListRender(LtReference *list) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLPrimitiveRender(LtPrimitive primitive) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLMaterialInvalidate(LtMaterial material, LtNat32 flags) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLMaterialRepInvalidate(LtOpenGLMaterialRep *rep, LtNat32 flags) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLProcRenContextQuery(RlOpenGLProcRenContext *context, LtNat32 item,
                                               LtData *out) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLProcRenContextSet(RlOpenGLProcRenContext *context, LtNat32 item,
                                             const LtData *value) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLShadowMapCreate(LtShader light, LtReference *primitives) OG_PEER_WEAK;
LI_EXPORT LtStatus LiOpenGLLightListShadowMapCreate(LtShaderReference *lights,
                                                    LtReference *primitives) OG_PEER_WEAK;
LI_EXPORT int LiOpenGLShadowMapIsAvailable(LtShader light) OG_PEER_WEAK;
LI_EXPORT int LiOpenGLShadowMapIsValid(LtShader light) OG_PEER_WEAK;

// The background's and the lights' invalidation of one shader, and the
// environment map's (backgrounds, lights and environment maps).
LtStatus RlOpenGLBackgroundInvalidate(LtShader background, LtNat32 flags) OG_PEER_WEAK;
LtStatus RlOpenGLLightInvalidate(LtShader light, LtNat32 flags) OG_PEER_WEAK;
LtStatus RlOpenGLEnvironmentInvalidate(void *source, LtNat32 flags) OG_PEER_WEAK;
// The frame's shadow technique chosen into the state's shadow lookup record.
LtStatus RlOpenGLShadowLookupChoose(void) OG_PEER_WEAK;
