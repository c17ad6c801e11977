// Material and shader entities. A material entity owns one kit material and
// shows its five parts as child entities, the slot entities: a shader
// entity for each of the colour, reflectance, transparency and
// displacement shaders and a texture-space entity. Applications edit a
// material by editing its slot entities; before rendering the material
// copies the slot shaders back into its kit material, scales the arguments
// that scale with it, and tells the OpenGL renderer what changed. A shader
// entity owns one shader through a shader description. Both classes are
// stored in object streams as data objects and in tagged archives as
// "MaterialEntity" and "ShaderEntity" elements. Internal to the kit.
#pragma once

#include "liiomgr.h"
#include "sn_sess.h"
#include "sn_shdes.h"

struct RlFreeList;
struct _LtEntityClass;

constexpr LtNat32 kRlMaterialClass = 3;
constexpr LtNat32 kRlShaderClass = 4;
constexpr LtNat32 kRlTextureSpaceClass = 13;
constexpr int kRlMaterialSlots = 5;
constexpr LtNat32 kRlMaterialTag = 0x170011, kRlShaderEntityTag = 0x170012;

// Material flags: bit i explicit slot, bit 8 + i inheriting slot.
constexpr LtNat32 kRlMatExplicit = 0x1, kRlMatInherit = 0x100;
constexpr LtNat32 kRlMatUpdating = 0x10000;
constexpr LtNat32 kRlMatInternal = 0x20000;
constexpr LtNat32 kRlMatScaling = 0x40000;
constexpr LtNat32 kRlMatWrapped = 0x80000;
constexpr LtNat32 kRlMatScaleChanged = 0x100000;

struct RlMaterialSlotTracker
{
    // The entity and change stamp last seen, as RlEntityCheckChanged keeps
    // them.
    RlEntityWatch watch;
    uint16_t index;
    double value;
    LtNat32 stamp;
};

struct RlMaterialEntityData
{
    LtMaterial material;
    LtEntity slot[kRlMaterialSlots];
    RlMaterialSlotTracker tracker[kRlMaterialSlots];
    LtImage image;
    double scale;
    LtNat32 flags;
    void *element;
};

struct RlShaderEntityData
{
    LtShaderDesc description;
    LtShader prepared;
    LtImage image;
    void *element;
};

struct RlMaterialClassData
{
    RlFreeList *shaderList;
    RlFreeList *materialList;
    _LtEntityClass *materialClass;
    _LtEntityClass *shaderClass;
    // One word holding the "$Comp material" entity, made on first use.
    LtEntity *composite;
    // The icon scene of previews, made on first use.
    struct RlMaterialIconScene *iconScene;
    LtMaterial defaultMaterial;
    char *slotNames[kRlMaterialSlots];
    LtNat32 maskFlags[kRlMaterialSlots];
};

// The class data of the session manager's state; none outside
// initialise and terminate.
RlMaterialClassData *RlMaterialClasses();

LtStatus RlMaterialClassInitialise(RlMaterialClassData *data);
LtStatus RlMaterialClassStart(RlMaterialClassData *data);
LtStatus RlMaterialClassPurge(RlMaterialClassData *data);
LtStatus RlMaterialClassTerminate(RlMaterialClassData *data);
// The component steps over the session manager's class data.
LtStatus RlMaterialClassesInitialise();
LtStatus RlMaterialClassesStart();
LtStatus RlMaterialClassesPurge();
LtStatus RlMaterialClassesTerminate();

// The entity of a kit material (a copy of the default material when none
// is given); the entity takes its own reference to a material it is
// given.
LI_EXPORT LtEntity RlMaterialEntityCreate(const char *name, LtMaterial material);
// The entity of a shader, which it then owns; on failure the shader is
// destroyed (the ownership rule in sn_api.h).
LI_EXPORT LtEntity RlShaderEntityCreate(const char *name, LtShader shader);
// The shader class of an entity (variable 71), 0 when unreadable.
LtNat32 RlEntityGetShaderClass(LtEntity entity);
// Runs an update of the entity and hands back the material change bits
// that its material prepares recorded (low 15 bits).
LtStatus RlMaterialEntityUpdateGetChanges(LtEntity entity, LtNat32 update, LtNat32 *bits);
// Maps the material change bits to the renderer's and tells the OpenGL
// renderer, when its calls are bound.
LtStatus RlMaterialEntityNotifyRenderer(LtMaterial material, LtNat32 bits);
// Whether a slot entity can be dropped and rebuilt from the kit material
// (its name, when given, must be the slot name).
bool RlMaterialSlotIsRegenerable(LtEntity slot, const char *name);
// Creates the slot entities that are missing and brings inheriting slots
// in line with their bits; 2 when the user may not write the material.
LtStatus RlMaterialSlotsUpdate(LtEntity entity, RlMaterialEntityData *data, _LtEntityMask *filter);

// The neighbouring classes this one builds on, when they are linked in.
LI_EXPORT LtEntity RlTextureSpaceEntityCreate(const char *name, LtShader shader);
