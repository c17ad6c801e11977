// Primitive drawing: walks a kit primitive tree (groups, instances,
// procedural primitives and the geometric primitives beneath them) with its
// transforms, materials and texture spaces, and draws each geometric
// primitive once per material pass, directly, from a display list or from
// vertex arrays kept in the primitive's OpenGL record (primitive property
// 322), or defers it to the depth-sorted list of blended primitives.
//
// Transforms are entered with glPushMatrix/glMultMatrixd while the
// context's model-view stack has room; deeper levels keep their matrices
// on a stack of the module's own and load the products with glLoadMatrixd,
// so trees nested deeper than OpenGL's stack still land where the product
// of their matrices puts them. The kit transforms of the levels, with their
// lazily made concatenations, live on a growing stack too.
#pragma once

#include "lisystem.h"

#include <GL/gl.h>

struct _LtPrimitive;
struct _LtTransform;
struct _LtShader;
struct _LtMaterial;
struct LtReference;
struct LtOpenGLMaterialRep;
struct RlOpenGLProcRenContext;
struct RlGenericReference;

// Cached-array bits of a record.
enum : LtNat32
{
    RL_OPENGL_ARRAY_POSITIONS = 0x1,
    RL_OPENGL_ARRAY_NORMALS = 0x2,
    RL_OPENGL_ARRAY_TEXCOORDS = 0x4,
    RL_OPENGL_ARRAY_COLOURS = 0x8,
    RL_OPENGL_ARRAY_LIGHTING_REUSED = 0x20,
    RL_OPENGL_ARRAY_COLOURS_IN_USE = 0x40
};

// Vertex-data bits of a record.
enum : LtNat32
{
    RL_OPENGL_VERTEX_NORMALS = 0x1,
    RL_OPENGL_VERTEX_TEXCOORDS = 0x2,
    RL_OPENGL_VERTEX_COLOURS = 0x4,
    RL_OPENGL_VERTEX_TEXTURE_SCALING = 0x10
};

// The OpenGL data of one kit primitive.
struct RlOpenGLPrimitiveRecord
{
    // The primitive the record was made for; one found on another primitive
    // came with a copy and is replaced.
    _LtPrimitive *owner;
    // Display list and the driver context it was compiled in (-1: none).
    GLuint displayList;
    LtInt32 listContext;
    LtNat32 cachedArrays;
    // Vertex arrays: mode, vertex count, strip (or polygon) count and
    // lengths, positions and normals (3 doubles a vertex), texture
    // coordinates per set and colours (4 doubles a vertex).
    GLenum mode;
    LtNat32 vertexCount;
    LtNat32 stripCount;
    LtNat32 *stripLengths;
    double *positions;
    double *normals;
    double *texCoords[4];
    double *colourCache;
    double *colours;
    // The (light, generation) pairs the cached colours were lit with; kept
    // by the lights code.
    void *lightStamps;
    LtOpenGLMaterialRep *rep;
    // Expansion: whether done, the expanded references and the new children
    // of a procedural expansion.
    LtBoolean expanded;
    RlGenericReference *expandedRefs;
    RlGenericReference *newChildren;
    _LtPrimitive *copy;
    // The inverse of the primitive's own transform (none when singular or
    // the identity), computed once.
    LtBoolean inverseComputed;
    _LtTransform *inverse;
    void *proceduralClass;
    void *proceduralData;
    LtNat32 vertexData;
    // The expanded references are wrappers the renderer made, one per
    // expanded child of a procedural primitive; they go with the expansion.
    LtBoolean wrapped;
    // The primitives holding the record: its owner and the copies made of
    // it since, which share it until they draw or get a class of their
    // own.
    LtNat32 references;
};

// A primitive deferred for blending, drawn far to near at image end.
struct RlOpenGLBlendItem
{
    _LtPrimitive *primitive;
    _LtShader *textureSpace;
    LtOpenGLMaterialRep *rep;
    double modelView[16];
    _LtTransform *world;
    double distance;
    LtNat32 reserved;
    LtInt32 normaliseCount;
    LtBoolean mirror;
    RlOpenGLBlendItem *next;
};

// The interruption callback: called with the interruption status, a
// non-zero answer stops the drawing.
typedef LtStatus (*RlOpenGLInterruptFunc)(LtStatus status);

// The primitive renderer's working state, one per renderer state.
struct RlOpenGLPrimitiveWork;

LI_EXPORT LtStatus LiOpenGLPrimitiveRender(_LtPrimitive *primitive);
LI_EXPORT LtStatus LiOpenGLPrimitiveListRender(LtReference *list);

LtStatus RlOpenGLPrimitiveListDraw(LtReference *list);
LtStatus RlOpenGLPrimitiveTraverse(_LtPrimitive *primitive, LtOpenGLMaterialRep *rep, _LtShader *space,
                                   LtBoolean materialGiven, LtBoolean spaceGiven, LtBoolean textureScaling);
LtStatus RlOpenGLPrimitiveDrawPasses(_LtPrimitive *primitive, LtOpenGLMaterialRep *rep, _LtShader *space,
                                     RlOpenGLPrimitiveRecord *record);
LtStatus RlOpenGLPrimitiveExpand(_LtPrimitive *primitive, RlOpenGLPrimitiveRecord *record);
LtStatus RlOpenGLPassPrepare(LtNat32 pass);
LtStatus RlOpenGLInterruptCheck();
void RlOpenGLFrontFaceSync();
// Sets the shading point (P, Pw, N, Ng) in the state's shade context: inside
// transformed levels through the world transform; otherwise through the
// given transform, when there is one. alsoLocal sets P to the world point
// too.
LtStatus RlOpenGLShadingPointSet(const double *point, const double *normal, _LtTransform *transform,
                                 LtBoolean alsoLocal);

// The current material's colour and alpha at a point: its plain colour and
// alpha, then its colour shader (when the representation says the colour
// varies in space) and its transparency shader (likewise) run at the point
// inside a pushed shader environment. Alpha is held to 0..1 and colours
// that are not finite are black.
LtStatus RlOpenGLMaterialColourAt(const double *point, const double *normal, double *colour, double *alpha);

// The working state: made with the renderer state (or at first use) and
// destroyed with it; the procedural render context is part of it.
LtStatus RlOpenGLPrimitiveWorkCreate();
LtStatus RlOpenGLPrimitiveWorkDestroy();
RlOpenGLProcRenContext *RlOpenGLProcRenContextGet();
// The interruption callback and status, the filters of the shadow and
// blended passes.
void RlOpenGLInterruptSet(RlOpenGLInterruptFunc callback);
void RlOpenGLInterruptReset();
void RlOpenGLDrawFilterSet(LtBoolean shadowCasterOnly, LtBoolean texturedOnly, LtBoolean opaqueOnly);
// The deferred blended primitives, far to near, and the drawing of them.
RlOpenGLBlendItem *RlOpenGLBlendListGet();
LtStatus RlOpenGLBlendListDraw();
// The primitive's record (property 322), or none.
RlOpenGLPrimitiveRecord *RlOpenGLPrimitiveRecordGet(_LtPrimitive *primitive);
// What invalidation (flag bits of LiOpenGLPrimitiveInvalidate) does to a
// primitive's record, and to the records beneath a group, instance or
// procedural primitive.
LtStatus RlOpenGLPrimitiveRecordInvalidate(_LtPrimitive *primitive, LtNat32 flags);
// Image end's part: the transforms left on the stack go and the deferred
// blended primitives are drawn, far to near.
LtStatus RlOpenGLImageEndPrimitives(void);
// Releases what a record holds (display list in its context, arrays,
// expansion, copy, inverse) and frees it.
LtStatus RlOpenGLPrimitiveRecordFree(RlOpenGLPrimitiveRecord *record);
// Declares the record property (322) with its callbacks: 0, 2 when it
// cannot be declared, else the OR of the callback registrations. Once per
// geometry module; the module's initialise calls it.
LtStatus RlOpenGLPrimitivePropertyDeclare();
// A new record owned by the primitive, held by its property: none when
// memory runs out or the property cannot be set.
RlOpenGLPrimitiveRecord *RlOpenGLPrimitiveRecordCreate(_LtPrimitive *primitive);
// Drops the primitive's reference to its record; the last one releases
// the record's OpenGL data, calls the procedural class's release-data
// operation and frees it. Answers the release's status (0 without a
// record).
LtStatus RlOpenGLPrimitiveRecordRelease(_LtPrimitive *primitive);
