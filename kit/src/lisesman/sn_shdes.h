// Shader descriptions and thumbnails, as the entity classes use them. A
// shader description wraps a shader for an entity: it names the shader by
// its shader-index number, owns it (unless it borrows it), keeps the
// entities bound to its arguments and a restore point, and renews a change
// stamp whenever its shader or arguments change, which slot trackers
// compare. The thumbnail renderer is linked in later; until then it is
// weak and callers check that it is there.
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

// The entity classes reach these through references that a program over
// other stand-ins may leave unresolved; every caller still checks.
#define SN_SHDES_CALLED __attribute__((weak))
// A description of the shader, which it then owns (a shader and index 0:
// the index is looked up; no shader and an index: the shader is made from
// the index entry); neither gives an empty description that borrows its
// shader (flags 0x20). None when the shader has no index entry or memory
// runs out.
LI_EXPORT LtShaderDesc RlShaderDescCreate(LtShader shader, LtNat32 index) SN_SHDES_CALLED;
// A copy holding a duplicate of the shader (a borrowing description's copy
// borrows the same shader); argument entities are copied unless flag 8 is
// given; 0x20000006 when memory runs out.
LI_EXPORT LtStatus RlShaderDescCopy(LtShaderDesc description, LtNat32 flags,
                                    LtShaderDesc *copy) SN_SHDES_CALLED;
// Destroys the shader unless borrowed, the argument entities (the destroy
// flags plus 0x80000000) and the restore point, and frees the record.
LI_EXPORT LtStatus RlShaderDescDestroy(LtShaderDesc description, LtNat32 flags) SN_SHDES_CALLED;
LI_EXPORT LtShader RlShaderDescGetShader(LtShaderDesc description) SN_SHDES_CALLED;
// The restore point's shader, none without one.
LI_EXPORT LtShader RlShaderDescGetSavedShader(LtShaderDesc description) SN_SHDES_CALLED;
// The shader-index number (16 bits) and the shader class of its entry.
LI_EXPORT LtNat32 RlShaderDescGetIndex(LtShaderDesc description) SN_SHDES_CALLED;
LI_EXPORT LtNat32 RlShaderDescGetClass(LtShaderDesc description) SN_SHDES_CALLED;
// The session's update count at the last change that alters the picture.
LI_EXPORT LtNat32 RlShaderDescGetStamp(LtShaderDesc description) SN_SHDES_CALLED;
// Switches to the shader of another index entry (values common to both
// carried over, argument entities released, notification 303): 0,
// 0x8000000 when the number is the one it has, or a failure status.
LI_EXPORT LtStatus RlShaderDescSetIndex(LtEntity entity, LtShaderDesc description,
                                        LtNat32 index) SN_SHDES_CALLED;
// For a borrowing description only (else 0x20000012): the shader, which
// must have an index entry, becomes its shader and its restore point's.
LI_EXPORT LtStatus RlShaderDescSetShader(LtShaderDesc description, LtShader shader) SN_SHDES_CALLED;
// For an interface shader's description: sets its "interface data".
LI_EXPORT LtStatus RlShaderDescSetInterfaceData(LtShaderDesc description, void *pointer) SN_SHDES_CALLED;
LI_EXPORT int RlShaderDescHasArgEntities(LtShaderDesc description) SN_SHDES_CALLED;
// The restore point: request bits 0x100 save, 0x200 restore (posting 302,
// and saving a fresh point unless 0x400 drops it), 0x400 drop. The state
// is 0 without a restore point, 2 with one and no change since, 6 after a
// change.
LI_EXPORT LtStatus RlShaderDescEdit(LtEntity entity, LtShaderDesc description,
                                    LtNat32 request) SN_SHDES_CALLED;
LI_EXPORT LtNat32 RlShaderDescEditState(LtShaderDesc description) SN_SHDES_CALLED;
// Builds or refreshes the render-time shader in the place (made when the
// place is empty) from the description's values and its argument
// entities' render-time shaders; writes 1 to the state first and 4 when
// done; 0x8000002 while the description is being prepared already.
LI_EXPORT LtStatus RlShaderDescPrepare(LtShaderDesc description, LtShader *shader,
                                       LtNat32 *state) SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescReleaseArgs(LtShaderDesc description, LtNat32 flags) SN_SHDES_CALLED;
// Actions 10 (get an argument), 0x8009 (set one) and 0x800B (query one)
// with an RlShaderDescArgBlock; any other action 0x20000012; ask-only
// (0x10000) answers 0, a set under read-only access (0x20000) 2.
LI_EXPORT LtStatus RlShaderDescAction(LtEntity entity, LtShaderDesc description, LtNat32 action,
                                      void *arguments) SN_SHDES_CALLED;
// One argument by its shader-index number (0: the index entry itself):
// queried with a query code, set by value (an LtShader value binds an
// argument entity), or, with query 0x170002, set through the query.
LI_EXPORT LtStatus RlShaderDescGetArg(LtEntity entity, LtShaderDesc description, LtNat32 argument,
                                      LtNat32 query, LtNat32 flags, LtData *value) SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescSetArgValue(LtEntity entity, LtShaderDesc description, LtNat32 argument,
                                           LtNat32 flags, const LtData *value) SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescQueryArg(LtEntity entity, LtShaderDesc description, LtNat32 argument,
                                        LtNat32 query, LtNat32 flags, LtData *value) SN_SHDES_CALLED;
// Argument entities: listed through a filter, bound to an argument (0
// detaches the node that holds the entity), and the argument an entity
// binds to (0 for none).
LI_EXPORT int RlShaderDescGetArgEntities(LtShaderDesc description, _LtEntityMask *filter, LtNat32 options,
                                         LtEntityRef *list) SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescSetArgEntity(LtShaderDesc description, LtNat32 argument,
                                            LtEntity entity) SN_SHDES_CALLED;
LI_EXPORT LtNat32 RlShaderDescMatchEntity(LtShaderDesc description, LtEntity entity) SN_SHDES_CALLED;
// The object-stream form: the shader, the argument entities and (from
// data version 12) an index-list word. A failed read makes nothing.
LI_EXPORT LtStatus RlShaderDescWrite(LtShaderDesc description, void *stream) SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescRead(LtEntity context, void *stream,
                                    LtShaderDesc *description) SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescDebugPrint(LtShaderDesc description, LtNat32 flags) SN_SHDES_CALLED;
// The descriptions alive.
LI_EXPORT LtNat32 RlShaderDescLiveCount() SN_SHDES_CALLED;
// Registers "ShaderDesc" and "ShaderEntityArg" unless they are there.
LI_EXPORT LtStatus RlShaderDescTagsRegister() SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescInitialise() SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescPurge() SN_SHDES_CALLED;
LI_EXPORT LtStatus RlShaderDescTerminate() SN_SHDES_CALLED;

#undef SN_SHDES_CALLED
#undef RL_SHDES_WEAK

// Reads the image a shader's "file name" argument names into its "image"
// argument, giving back the image held before. Mode 0x2 keeps an image
// already held; mode 0x1 keeps the file name, which is emptied otherwise.
// 0x20000012 for a missing or empty name or an image that cannot be read.
LI_EXPORT LtStatus RlShaderDescReloadImage(LtEntity entity, LtShaderDesc description, LtNat32 mode);
