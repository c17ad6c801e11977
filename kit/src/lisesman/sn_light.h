// Light-studio and light entities (classes 6 and 7) and the render light
// lists a studio hands to a renderer. A light wraps one light shader in a
// shader description with its on/off and usage bits and the primitive that
// shows it; a studio is an ordered list of lights and nested studios with
// settings for all of them (shadow overrides, a shadow resolution, an
// intensity scale, a usage mask) and an orientation that places the group.
// Internal to the kit.
#pragma once

#include "LcTagIntShader.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "lisesman.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_orien.h"
#include "sn_rcntx.h"
#include "sn_shdes.h"

#include <cstdint>

struct _LtTransform;
typedef _LtTransform *LtTransform;
struct _LtLightGroup;
typedef _LtLightGroup *LtLightGroup;
// A ring of light-group references: {next node, group}.
struct LtLightGroupReference
{
    LtLightGroupReference *next;
    LtLightGroup group;
};

struct RlLightStudioRecord
{
    LtShaderDesc description;
    RlEntityList *lights;
    RlOrientation orientation;
    LtTransform baked;
    LtTransform layout;
    LtLightGroupReference *groupReferences;
    LtLightGroup group;
    LtNat32 renderState;
    LtImage preview;
    LtNat32 shadowResolution;
    double intensityScale;
    LtNat32 flags;
    LtNat32 usage;
    void *archiveObject;
};

struct RlLightRecord
{
    LtShaderDesc description;
    LtShader renderShader;
    LtShader queryShader;
    LtLightGroup group;
    _LtPrimitive *primitive;
    LtNat32 shadowStamp;
    LtNat32 flags;
    LtNat32 usage;
    void *archiveObject;
};

// Studio flags.
constexpr LtNat32 kRlStudioShadowsOff = 0x1, kRlStudioShadowsOn = 0x2, kRlStudioResolution = 0x4,
                  kRlStudioSolo = 0x8, kRlStudioBaked = 0x10, kRlStudioShowAll = 0x20,
                  kRlStudioShadowType1 = 0x40, kRlStudioShadowType2 = 0x80, kRlStudioNormalise = 0x10000,
                  kRlStudioOpenGLMaps = 0x20000, kRlStudioShowNone = 0x40000, kRlStudioUsage = 0x80000;
// Light flags.
constexpr LtNat32 kRlLightOff = 0x1, kRlLightSolo = 0x2, kRlLightWorld = 0x4, kRlLightUnscaled = 0x8,
                  kRlLightHidden = 0x10, kRlLightStoredTransform = 0x10000,
                  kRlLightStoredDescription = 0x20000;

// The private record of a light or studio entity, none for one without.
template <typename Record>
Record *RlLightDataOf(LtEntity entity)
{
    void *data = nullptr;
    if (!entity || (RlEntityGetData(entity, &data) & 2))
        return nullptr;
    return static_cast<Record *>(data);
}

// Constructors: the bodies of LiEntityCreateLightStudio and
// LiEntityCreateLight (the light takes over the shader and destroys it
// on every failure, as the ownership rule in sn_api.h says).
LI_EXPORT LtEntity RlLightStudioEntityCreate(const char *name);
LI_EXPORT LtEntity RlLightEntityCreate(const char *name, LtShader shader);
RlOrientation *RlLightStudioGetData(RlLightStudioRecord *record);
LtStatus RlLightStudioSetData(LtEntity entity, RlLightStudioRecord *record, const RlOrientation *orientation,
                              double intensityScale, LtNat32 shadowResolution, LtNat32 usage, LtNat32 flags);
LtNat32 RlLightEntityGetShaderIndex(const RlLightRecord *record);
LtShader RlLightEntityGetShader(const RlLightRecord *record);
LtStatus RlLightApplyTransform(LtEntity light, LtTransform transform);
// The studio made at start ("Default light studio" holding "Eye").
LtEntity RlLightDefaultStudio();

// Class lifecycle.
LtStatus RlLightClassInitialise();
LtStatus RlLightClassStart();
LtStatus RlLightClassPurge();
LtStatus RlLightClassTerminate();

// Render light lists.
// The lights of a studio (after following references) that count for the
// present rendering mode, newest first in `out`; 0 for another entity, -1
// for a studio without data.
int RlLightStudioCollectLights(LtEntity entity, LtEntityRef *out);
int RlLightStudioFilterLights(RlLightStudioRecord *record, LtNat32 usage, LtNat32 mode, LtEntityRef *out);
// The number of shadow maps a light shader of that index needs.
LtNat32 RlLightShadowMapCount(LtShader shader, LtNat32 index);
// The shadow queue: the entries queued since it was last emptied.
struct RlShadowQueueEntry
{
    LtEntity light;
    LtShader shader;
    LtNat32 maps;
    double weight;
};
LtNat32 RlShadowQueueCount();
const RlShadowQueueEntry *RlShadowQueueEntries();
// The session's progress callback while the queue's shadows are made:
// the entry under the cursor and the fraction reached.
const RlShadowQueueEntry *RlShadowQueueCurrent(double *fraction);
// Moves the cursor on when the current entry has no maps left.
void RlShadowQueueMapDone();
// Studio variables 0x600002, 0x600003 and 0x600006.
LtStatus RlLightStudioRenderList(LtEntity entity, RlLightStudioRecord *record, LtData *out);
LtStatus RlLightStudioPrimitiveList(LtEntity entity, RlLightStudioRecord *record, LtData *out);
LtStatus RlLightStudioGroupList(LtEntity entity, RlLightStudioRecord *record, LtData *out);
// What the render-list code uses of the class (sn_light.cpp).
_LtEntityMask *RlLightMask();
_LtEntityMask *RlLightStudioMask();
int RlLightShaderNumbers(LtNat32 index, LtNat32 *position, LtNat32 *target);
LtStatus RlLightTransformArguments(LtShader shader, LtNat32 index, LtTransform transform);
LtStatus RlLightShadowQueueAdd(LtEntity light, LtShader shader, LtNat32 index);
void RlLightShadowQueueClear();
int RlLightRayTraceCoreAbsent();
// The grouping mode of the last light-group list (0 one group for the
// tree, 1 a group per studio, 2 a group per light).
LtNat32 RlLightStudioLastGroupingMode();

// ---- Services of neighbouring modules, there when those are linked in ------

#define SN_WEAK __attribute__((weak))
// Transforms.
LI_EXPORT LtTransform LiTransformCreate();
LI_EXPORT LtTransform LiTransformDefine(const double matrix[16]);
LI_EXPORT LtTransform LiTransformCopy(LtTransform transform);
LI_EXPORT LtStatus LiTransformDestroy(LtTransform transform);
LI_EXPORT LtStatus LiTransformInvert(LtTransform transform);
LI_EXPORT LtStatus LiTransformConcatenate(LtTransform first, LtTransform second);
LI_EXPORT LtStatus LiTransformGetMatrix(LtTransform transform, double matrix[16]);
LI_EXPORT LtStatus LiTransformPoint(double out[3], const double in[3], LtTransform transform);
LI_EXPORT LtStatus LiTransformVector(double out[3], const double in[3], LtTransform transform);
LI_EXPORT LtStatus LiTransformDoublePoint(double out[3], const double in[3], LtTransform transform);
LI_EXPORT LtStatus LiTransformDoubleVector(double out[3], const double in[3], LtTransform transform);
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive) SN_WEAK;
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform) SN_WEAK;


// Shading services and light groups.
LI_EXPORT LtStatus LiLightListCreateShadows(LtShaderReference *list) SN_WEAK;
LI_EXPORT LtStatus LiLightDestroyShadow(LtShader light) SN_WEAK;
struct RlShadowMap;
LI_EXPORT LtStatus LiLightShadowMapGetValid(RlShadowMap *map, LtInt32 *valid) SN_WEAK;
// The shadow map the light shader's light keeps (none without one).
LI_EXPORT RlShadowMap *RlLightShadowMapOf(LtShader light) SN_WEAK;
LI_EXPORT LtLightGroup LiLightGroupCreate() SN_WEAK;
LI_EXPORT LtStatus LiLightGroupDestroy(LtLightGroup group) SN_WEAK;
LI_EXPORT LtStatus LiLightGroupAddLights(LtLightGroup group, LtShaderReference *lights) SN_WEAK;
LI_EXPORT LtShaderReference *LiLightGroupGetLights(LtLightGroup group) SN_WEAK;
LI_EXPORT LtStatus LiLightGroupSetArg(LtLightGroup group, LtNat32 argument, const LtData *value) SN_WEAK;
LI_EXPORT LtStatus LiLightGroupGetArg(LtLightGroup group, LtNat32 argument, LtData *value) SN_WEAK;
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceCreate(LtLightGroup group) SN_WEAK;
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceAppend(LtLightGroupReference *list,
                                                             LtLightGroupReference *node) SN_WEAK;
// Destroys the list; with the flag also every group it references.
LI_EXPORT LtLightGroupReference *LiLightGroupReferenceDestroy(LtLightGroupReference *list,
                                                              LtNat32 destroyGroups) SN_WEAK;
LI_EXPORT LtStatus LiShaderReferenceDestroy(LtShaderReference *list, LtNat32 flag) SN_WEAK;
#undef SN_WEAK
