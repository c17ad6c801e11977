// Shader descriptions and thumbnails, as the entity classes use them. A
// shader description wraps a shader for an entity: it names the shader by
// its shader-index number, owns it, keeps the entities bound to its
// arguments and an edit state, and raises a change count (its stamp)
// whenever its shader or arguments change, which slot trackers compare.
//
// Both belong to the session views and render queue component, which is
// linked in later; until then these services are weak and every caller
// checks that a service is there before calling it.
#pragma once

#include "LcTagIntShader.h"
#include "liiomgr.h"
#include "lisesman.h"

struct _LtShaderDesc;
typedef _LtShaderDesc *LtShaderDesc;

// The caller-defined archive tag "ShaderDesc" under which a description is
// stored inside an entity's element.
constexpr LtNat32 kRlShaderDescTag = 0x170065;

// The argument block of the description actions 10 (get an argument),
// 0x8009 (set one) and 0x800B (query one): the argument's shader-index
// number, the kind of value and the value.
struct RlShaderDescArgBlock
{
    LtNat32 number;
    LtNat32 kind;
    LtData *value;
};

#define RL_SHDES_WEAK __attribute__((weak))
// A description of the shader, which it then owns; none when memory runs
// out or there is no shader.
LI_EXPORT LtShaderDesc RlShaderDescCreate(LtShader shader, LtNat32 index) RL_SHDES_WEAK;
// A copy holding a duplicate of the shader; argument entities are copied
// unless flag 8 is given; 0x20000006 when memory runs out.
LI_EXPORT LtStatus RlShaderDescCopy(LtShaderDesc description, LtNat32 flags,
                                    LtShaderDesc *copy) RL_SHDES_WEAK;
// Destroys the shader it owns and its argument entities (the destroy
// flags plus 0x80000000), and frees it.
LI_EXPORT LtStatus RlShaderDescDestroy(LtShaderDesc description, LtNat32 flags) RL_SHDES_WEAK;
LI_EXPORT LtShader RlShaderDescGetShader(LtShaderDesc description) RL_SHDES_WEAK;
// The shader-index number (16 bits) and the shader class of its entry.
LI_EXPORT LtNat32 RlShaderDescGetIndex(LtShaderDesc description) RL_SHDES_WEAK;
LI_EXPORT LtNat32 RlShaderDescGetClass(LtShaderDesc description) RL_SHDES_WEAK;
// The change count.
LI_EXPORT LtNat32 RlShaderDescGetStamp(LtShaderDesc description) RL_SHDES_WEAK;
// Switches to the shader of another index entry: 0, 0x8000000 when the
// number is the one it has, or a failure status.
LI_EXPORT LtStatus RlShaderDescSetIndex(LtEntity entity, LtShaderDesc description,
                                        LtNat32 index) RL_SHDES_WEAK;
// For a description of an interface shader: the shader (which must carry
// an index number) becomes its shader; 0x20000012 otherwise.
LI_EXPORT LtStatus RlShaderDescSetInterface(LtShaderDesc description, LtShader shader) RL_SHDES_WEAK;
LI_EXPORT LtStatus RlShaderDescEdit(LtEntity entity, LtShaderDesc description, LtNat32 value) RL_SHDES_WEAK;
LI_EXPORT LtNat32 RlShaderDescEditState(LtShaderDesc description) RL_SHDES_WEAK;
// Brings the render shader in the place up to date (made when the place is
// empty); writes 1 to the result first and 4 when done; 0x8000002 while
// the description is being prepared already.
LI_EXPORT LtStatus RlShaderDescPrepare(LtShaderDesc description, LtShader *shader,
                                       LtNat32 *result) RL_SHDES_WEAK;
// Actions 10, 0x8009 and 0x800B with an RlShaderDescArgBlock, 0x800F
// (re-read the image from the file name); any other action 0x20000012;
// ask-only (0x10000) answers 0, a set under read-only access (0x20000) 2.
LI_EXPORT LtStatus RlShaderDescAction(LtEntity entity, LtShaderDesc description, LtNat32 action,
                                      void *arguments) RL_SHDES_WEAK;
// One argument of the description's shader by its shader-index number,
// with query kind 0x170002: read into the value (RlShaderDescGetArg), or
// set to the value (RlShaderDescQueryArg, which also raises the stamp and
// posts notification 302).
struct RlShaderDescQueryBlock
{
    LtEntity entity;
    LtShaderDesc description;
    LtNat32 argument;
    LtNat32 query;
    LtNat32 flags;
};
LI_EXPORT LtStatus RlShaderDescGetArg(void *reserved, void *context, LtEntity entity,
                                      LtShaderDesc description, LtNat32 argument, LtNat32 query,
                                      LtNat32 flags, LtData *value) RL_SHDES_WEAK;
LI_EXPORT LtStatus RlShaderDescQueryArg(void *reserved, const LtData *value,
                                        const RlShaderDescQueryBlock *block) RL_SHDES_WEAK;
// Argument entities: listed through a filter, bound to an argument (0
// clears the argument that holds the entity), and the argument an entity
// could fill (0 for none).
LI_EXPORT int RlShaderDescGetArgEntities(LtShaderDesc description, _LtEntityMask *filter, LtNat32 options,
                                         LtEntityRef *list) RL_SHDES_WEAK;
LI_EXPORT LtStatus RlShaderDescSetArgEntity(LtShaderDesc description, LtNat32 argument,
                                            LtEntity entity) RL_SHDES_WEAK;
LI_EXPORT LtNat32 RlShaderDescMatchEntity(LtShaderDesc description, LtEntity entity) RL_SHDES_WEAK;
// The object-stream form: written as data objects and read back.
LI_EXPORT LtStatus RlShaderDescWrite(LtShaderDesc description, void *stream) RL_SHDES_WEAK;
LI_EXPORT LtStatus RlShaderDescRead(LtEntity context, void *stream, LtShaderDesc *description) RL_SHDES_WEAK;
LI_EXPORT LtStatus RlShaderDescDebugPrint(LtShaderDesc description, LtNat32 flags) RL_SHDES_WEAK;

#undef RL_SHDES_WEAK
