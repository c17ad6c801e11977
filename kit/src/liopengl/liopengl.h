// The OpenGL renderer (module 111, "liopengl"): draws the kit's current
// scene with OpenGL into whatever target the kit's OpenGL driver makes
// current, either as whole frames (LiOpenGLRender, the module's action
// 0x6F0001) or piece by piece around an application's own drawing (view,
// lights, background, material passes and the invalidation calls).
//
// These are the module's entry, its frame, its queries, its state
// invalidation and its view and frame options. Every call runs on the
// thread that owns the current OpenGL context; statuses are 0 for success,
// with bit 0x2 set for a failure.
#pragma once

#include "lisystem.h"

struct _LtShader;
typedef _LtShader *LtShader;
struct _LtPrimitive;
typedef _LtPrimitive *LtPrimitive;
struct _LtView;
typedef _LtView *LtView;
struct LtReference;
typedef RlGenericReference RlToneList;

// The module entry: queries 1 to 16 of the kit's module interface.
LI_EXPORT LtStatus LiEntryOpenGL(LtNat32 query, LtData *answer);

// Start and end the module's use of OpenGL.
LI_EXPORT LtStatus LiOpenGLInitialise(void);
LI_EXPORT LtStatus LiOpenGLTerminate(void);

// One frame of the kit's current scene, and its two ends (which call the
// image begin and image end hooks).
LI_EXPORT LtStatus LiOpenGLRender(void);
LI_EXPORT LtStatus LiOpenGLImageBegin(void);
LI_EXPORT LtStatus LiOpenGLImageEnd(void);

// Facts about the current OpenGL context: 1 vendor, 2 renderer, 3 version
// (Strings), 4 Cg usable, 7 shadow capabilities (Bitfields), 5 and 6
// constants, 8 whether object is a light with a spot, distant or sun
// prototype.
LI_EXPORT LtStatus LiOpenGLQuery(LtNat32 query, void *object, LtData *answer);

// Cached OpenGL state made dirty: bits 0 and 1 the texture, material and
// light entries, bit 2 blend, stipple and alpha test, bit 3 lighting; bit 4
// forgets the capabilities of context slot 0 instead (the application's
// context changed).
LI_EXPORT LtStatus LiOpenGLInvalidateState(LtNat32 flags);
// OpenGL data of one primitive, or of each primitive of a circular list (a
// null list: the kit's current primitive list), forgotten by flag bits.
LI_EXPORT LtStatus LiOpenGLPrimitiveInvalidate(LtPrimitive primitive, LtNat32 flags);
LI_EXPORT LtStatus LiOpenGLPrimitiveListInvalidate(LtReference *list, LtNat32 flags);
// Procedural classes: four operations through which an application draws
// a primitive itself (slot 0, instead of the primitive's polygons), is
// told to release the data it gave with the class (slot 2) and answers the
// vertex data the primitive offers to each pass (slot 3); slot 1 is kept
// and never called. The application owns a class and destroys it once no
// primitive's OpenGL data uses it.
struct LtOpenGLProceduralClass;
struct RlOpenGLProcRenContext;
typedef LtStatus (*LtOpenGLProceduralDrawFunc)(LtPrimitive primitive, void *data, LtNat32 needs,
                                               RlOpenGLProcRenContext *context);
typedef LtStatus (*LtOpenGLProceduralReleaseFunc)(LtPrimitive primitive, void *data);
typedef LtNat32 (*LtOpenGLProceduralNeedsFunc)(LtPrimitive primitive, void *data);
// A class with every slot empty; none when memory runs out.
LI_EXPORT LtOpenGLProceduralClass *LiOpenGLProceduralClassCreate(void);
// 0; frees the class (none is ignored).
LI_EXPORT LtStatus LiOpenGLProceduralClassDestroy(LtOpenGLProceduralClass *procedural);
// 0, or 2 for no class or a slot other than 0 to 3.
LI_EXPORT LtStatus LiOpenGLProceduralClassSetCallback(LtOpenGLProceduralClass *procedural, LtNat32 slot,
                                                      LtFunc function);
// Gives the primitive the class and its data: 0; 2 for no primitive, 6
// when the primitive's OpenGL record cannot be made. A primitive that
// shared its record with the one it was copied from gets its own.
LI_EXPORT LtStatus LiOpenGLPrimitiveSetProceduralClass(LtPrimitive primitive,
                                                       LtOpenGLProceduralClass *procedural, void *data);
// A background (class 0x50007) or light (0x50008) shader's OpenGL data.
LI_EXPORT LtStatus LiOpenGLShaderInvalidate(LtShader shader, LtNat32 flags);
// Kind 1 the environment map, 2 the background, 3 a light.
LI_EXPORT LtStatus LiOpenGLGeneralInvalidate(void *object, LtNat32 kind, LtNat32 flags);

// The view of the frame: projection, model-view, viewport and scissor from
// a kit view (null: the kit's current view).
LI_EXPORT LtStatus LiOpenGLViewSet(LtView view);
LI_EXPORT LtView LiOpenGLViewGet(void);

// Scene passes through the module's three pass hooks.
LI_EXPORT LtStatus LiOpenGLSceneGetNumPasses(void);
LI_EXPORT LtStatus LiOpenGLSceneBeginPass(LtNat32 index);
LI_EXPORT LtStatus LiOpenGLSceneEndPass(LtNat32 index);

// Polygon offset: mode 1 points, 2 lines, 3 polygons; sense 0 towards the
// viewer, 1 away.
LI_EXPORT LtStatus LiOpenGLPolygonOffsetEnable(LtNat32 mode, LtNat32 sense);
LI_EXPORT LtStatus LiOpenGLPolygonOffsetDisable(LtNat32 mode);

// Draw buffer: 0 back, 1 front.
LI_EXPORT LtStatus LiOpenGLSetDrawBuffer(LtNat32 which);
LI_EXPORT LtNat32 LiOpenGLGetDrawBuffer(void);

// Functions called with their data at every image end that swaps.
typedef void (*LtOpenGLAnnotationFunc)(void *data);
LI_EXPORT LtStatus LiOpenGLSetAnnotationFunction(LtOpenGLAnnotationFunc function, void *data, int append);
LI_EXPORT LtStatus LiOpenGLRemoveAnnotationFunction(LtOpenGLAnnotationFunc function, void *data);

// The frame's tone list.
LI_EXPORT LtStatus LiOpenGLToneListSet(RlToneList *list);
LI_EXPORT LtStatus LiOpenGLToneListInvalidate(RlToneList *list, LtNat32 flags);
