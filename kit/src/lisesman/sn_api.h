// The session manager's public constructors and shader-index calls: each
// takes the session function lock, checks its arguments and calls the body
// that makes the entity or answers the enquiry.
#pragma once

#include "LcTagIntShader.h"
#include "lisesman.h"

#include <cstdio>

// Shader classes the constructors accept.
constexpr LtNat32 kRlShaderColour = 0x50001;
constexpr LtNat32 kRlShaderReflectance = 0x50002;
constexpr LtNat32 kRlShaderTransparency = 0x50003;
constexpr LtNat32 kRlShaderDisplacement = 0x50004;
constexpr LtNat32 kRlShaderTextureSpace = 0x50005;
constexpr LtNat32 kRlShaderForeground = 0x50006;
constexpr LtNat32 kRlShaderBackground = 0x50007;
constexpr LtNat32 kRlShaderLight = 0x50008;
constexpr LtNat32 kRlShaderMaterialAny = 0x5000B;
constexpr LtNat32 kRlShaderInterface = 0x8C0001;
// Interface classes.
constexpr LtNat32 kRlInterfaceRenderStyle = 0x8C0001;
constexpr LtNat32 kRlInterfaceRadiosityRef = 0x8C0002;
constexpr LtNat32 kRlInterfaceRadiosityControl = 0x8C0004;
constexpr LtNat32 kRlInterfaceRPCObject = 0x8C0005;
constexpr LtNat32 kRlInterfaceEnvironment = 0x8C000A;
// Shader arguments below this value are shader index numbers; from it on
// they are shader handles.
constexpr uintptr_t kRlShaderFirstHandle = 4000;

// True when a shader argument is an index number rather than a handle.
bool RlSessionShaderArgumentIsIndex(LtShader value);

// A shader argument read as an index number or a handle and checked
// against the wanted class (and interface class for interface shaders).
// *made is set when the answer was made here and belongs to the caller.
LtShader RlSessionShaderFromArgument(LtShader value, LtNat32 shaderClass, LtNat32 interfaceClass, bool *made);

// The material of a preset (1 to 7) with its shaders set, or none.
LtMaterial RlSessionMaterialPreset(LtNat32 preset);

// Entity constructors.
//
// Who owns a shader after a constructor returns. A shader argument is an
// index number or a handle (RlSessionShaderFromArgument).
// - A shader the constructor made from an index number is never the
//   caller's: on success the entity holds it (or its own copy, the made one
//   then destroyed), on failure it is destroyed.
// - A shader handle the caller passes follows the entity's class:
//   light, environment, radiosity ref, radiosity control and the material
//   shader of LiEntityCreateShader are taken: the entity owns the handle on
//   success and it is destroyed on failure, so the caller must not use or
//   destroy it after the call either way.
//   Foreground, background, texture space, render style and RPC object
//   keep a copy: the handle stays the caller's on success and failure.
// - A handle refused by the shader rule (wrong class or interface class)
//   reaches no body and stays the caller's.
LI_EXPORT LtEntity LiEntityCreateShader(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateMaterial(const char *name, LtMaterial material);
LI_EXPORT LtEntity LiEntityCreateLight(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateForeground(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateBackground(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateLightStudio(const char *name);
LI_EXPORT LtEntity LiEntityCreateScene(const char *name);
LI_EXPORT LtEntity LiEntityCreateRenderStyle(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateEnvironment(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateRadiosityRef(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateRadiosityControl(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateRPCObject(void *first, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateTextureSpace(const char *name, LtShader shader);
LI_EXPORT LtEntity LiEntityCreateDecal(const char *name, LtEntity first, LtEntity second, LtEntity third,
                                       LtEntity fourth);
LI_EXPORT LtEntity LiEntityCreateScenery(const char *name, void *second);
LI_EXPORT LtEntity LiEntityCreateScheme(const char *name, void *second, void *third);
LI_EXPORT LtEntity LiEntityCreateDirectory(const char *name, _LtEntityMask *mask);
LI_EXPORT LtEntity LiEntityCreateReference(const char *name, LtEntity target);
LI_EXPORT LtEntity LiEntityCreatePlugIn(const char *name, void *plugIn, void *third);
LI_EXPORT LtEntity LiEntityCreateArchive(const char *name, const char *fileName, void *third);
// A cell of a primitive list: the list of type 3 is a ring through the
// first word; type 4 chains through the second word.
struct LtPrimitiveCell
{
    void *first;
    void *second;
};
LI_EXPORT LtEntity LiEntityCreatePrimitive(const char *name, LtNat32 type, LtPrimitiveCell *cells);

// Entity actions, list cells, masks and primitives.
LI_EXPORT LtStatus LiEntityAction(LtEntity entity, LtNat32 action, LtData *arguments);
LI_EXPORT LtEntityRef LiEntityRefPrepend(LtEntityRef list, LtEntity entity);
LI_EXPORT _LtEntityMask *LiEntityMaskOperation(_LtEntityMask *mask, LtNat32 operation, LtNat32 count,
                                               const LtNat32 *numbers);
LI_EXPORT _LtEntityMask *LiEntityMaskFlagOperation(_LtEntityMask *mask, LtNat32 operation, LtNat32 flag);
LI_EXPORT int LiEntityMaskGetFlags(_LtEntityMask *mask, LtNat32 *out);
// The text of a message of the default catalogue in the session's
// encoding, in the calling thread's own string (kept until the thread's
// next lookup); none when no catalogue or built-in text has it.
LI_EXPORT const char *LiMessageIdGetGString(LtNat32 id);
struct _LtPrimitive;
LI_EXPORT LtStatus LiPrimitiveSetEntity(_LtPrimitive *primitive, LtNat32 entityClass, LtEntity entity);
LI_EXPORT LtEntity LiPrimitiveGetEntity(_LtPrimitive *primitive, LtNat32 entityClass);

// Session strings and search paths.
LI_EXPORT char *LiGStringCreate(const char *text);
LI_EXPORT LtStatus LiGStringDestroy(char *text);
LI_EXPORT LtStatus LiApplicationModifyPath(void *unused, const char *directory, LtNat32 flags,
                                           LtNat32 *index);

// Session views, kit views and the render queue.
constexpr LtNat32 kRlInterfaceView = 0x8C0006;
LI_EXPORT LtEntity LiEntityCreateSessionView(const char *name, LtEntity session, void *driver, void *device,
                                             void *view);
LI_EXPORT LtStatus LiSessionViewSetSession(LtEntity view, LtEntity session);
LI_EXPORT LtEntity LiEntityCreateView(const char *name, LtShader shader);
// A session's radiosity solution in the radiosity module's saved form, for
// a host that keeps it in a file of its own. Write puts the solution into
// file from its start and cuts the file after it (0x40000012 when the
// session has none). Read makes the whole of file the session's solution,
// discarding what it held: the next update of a view of the session
// restores it and carries it on from where it stopped, and fails with the
// restore's status when the bytes cannot be restored onto its scene.
LI_EXPORT LtStatus LiSessionRadiositySolutionWrite(LtEntity session, FILE *file);
LI_EXPORT LtStatus LiSessionRadiositySolutionRead(LtEntity session, FILE *file);
LI_EXPORT LtStatus LiRenderQueueAction(LtNat32 action, void *data);

// Device and text calls: through the callbacks of an installed kit module
// numbered 11, defaults otherwise.
LI_EXPORT LtStatus LiSessionCreateDevice(void *a, void *b, void *c, void *d, void *e);
LI_EXPORT LtStatus LiSessionDestroyDevice(void *a, void *b, void *c, void *d);
LI_EXPORT int LiSessionTextInput(char *buffer, int size);
LI_EXPORT LtStatus LiSessionTextOutput(const char *text);

// The shader index.
LI_EXPORT LtShader LiShaderCreateByIndex(LtNat32 shaderClass, LtNat32 index);
LI_EXPORT LtNat32 LiShaderGetIndex(LtShader shader);

// Entity-list cells.
LI_EXPORT LtEntity LiEntityRefGetEntity(LtEntityRef cell);
LI_EXPORT LtEntityRef LiEntityRefGetNext(LtEntityRef cell);
LI_EXPORT LtStatus LiEntityRefSetEntity(LtEntityRef cell, LtEntity entity);
LI_EXPORT LtStatus LiEntityRefSetNext(LtEntityRef cell, LtEntityRef next);

// Bodies that the entity-class module supplies.
LI_EXPORT LtShader RlShaderCreateByIndex(LtNat32 shaderClass, LtNat32 index);
LI_EXPORT LtNat32 RlShaderGetIndex(LtShader shader);
LI_EXPORT LtEntity RlShaderEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlMaterialEntityCreate(const char *name, LtMaterial material);
LI_EXPORT LtEntity RlLightEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlForegroundEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlBackgroundEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlLightStudioEntityCreate(const char *name);
LI_EXPORT LtEntity RlSceneEntityCreate(const char *name);
LI_EXPORT LtEntity RlRenderStyleEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlEnvironmentEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlRadiosityRefEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlRadiosityControlEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlRpcObjectEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtEntity RlTextureSpaceEntityCreate(const char *name, LtShader shader);
LI_EXPORT LtShader RlTextureSpaceDefaultShader(void);
LI_EXPORT LtEntity RlDecalEntityCreate(const char *name, LtEntity first, LtEntity second, LtEntity third,
                                       LtEntity fourth);
LI_EXPORT LtEntity RlSceneryEntityCreate(const char *name, void *second);
LI_EXPORT LtEntity RlSchemeEntityCreate(const char *name, void *second, void *third);
LI_EXPORT LtEntity RlPlugInEntityCreate(const char *name, void *plugIn, void *third);
LI_EXPORT LtEntity RlArchiveEntityCreate(const char *name, const char *fileName, void *third);
LI_EXPORT LtStatus RlPrimitiveSetEntity(_LtPrimitive *primitive, LtNat32 entityClass, LtEntity entity);
LI_EXPORT LtEntity RlPrimitiveGetEntity(_LtPrimitive *primitive, LtNat32 entityClass);
LI_EXPORT LtEntity RlPrimitiveEntityCreate(const char *name, LtNat32 type, LtPrimitiveCell *cells);
