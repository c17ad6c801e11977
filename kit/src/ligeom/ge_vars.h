// The geometry module's internal records: declaration tables, layouts,
// contents and their registry, interpolation plans, the handle keys that
// pointer-typed properties hold, and the per-thread context (slot 2).
// Internal to the kit.
#pragma once

#include "ligeom.h"

#include <cstdint>

inline constexpr LtNat32 kRlPropertyCapacity = 128;
inline constexpr LtStatus kRlGeomRefused = 0x20000012;
inline constexpr LtStatus kRlGeomNoMemory = 0x20000006;

// Kind positions of the declaration tables and the dispatchers: 0 primitive,
// 1 polygon, 2 edge, 3 vertex (the entity class minus one).
inline constexpr LtNat32 kRlKindCount = 4;

// Interpolation rules a vertex declaration can hold besides a function.
enum : uintptr_t
{
    kRlRuleNone = 0,
    kRlRuleNearest = 1,
    kRlRuleLinear = 2,
    kRlRuleNormalise = 3,
};

struct RlPropertyDecl
{
    LtNat32 id;
    LtNat32 inUse;
    LtNat32 isDefault;
    char *name;
    LtNat32 type;
    LtNat32 count;
    uint16_t size;
    // The element size behind size, so a layout need not derive it.
    uint16_t elementSize;
    LtNat32 ownMask[4];
    LtFunc init;
    LtFunc copy;
    LtFunc destroy;
    LtFunc get;
    LtFunc spare;
    // Vertices only: a rule number (kRlRule*) or a function.
    uintptr_t interpolation;
    LtFunc streamRead;
    LtFunc streamWrite;
    LtFunc archiveRead;
    LtFunc archiveWrite;
};

struct RlPropertyTable
{
    LtNat32 capacity;
    LtNat32 nextAuto;
    LtNat32 defaultMask[4];
    RlPropertyDecl decls[kRlPropertyCapacity];
};

struct RlFreeList;
struct RlInterpolationPlan;

struct RlLayoutEntry
{
    int16_t offset;
    uint16_t size;
};

struct RlLayout
{
    RlLayout *next;
    LtNat32 kind;
    LtNat32 stored;
    RlLayoutEntry entries[kRlPropertyCapacity];
    LtNat32 mask[4];
    LtNat32 recordSize;
    RlFreeList *pool;
};

struct _LtContents
{
    _LtContents *next;
    RlLayout *layouts[4];
    RlInterpolationPlan *plan;
    LtNat32 id;
};

// One registry per geometry context: the main one, and one of its own for
// each worker of the threaded execution, which links to the main one for
// the merge at its end.
struct RlContentsRegistry
{
    _LtContents *contents;
    _LtContents *contentsTail;
    RlLayout *layouts[4];
    RlLayout *layoutTails[4];
    _LtContents *defaultContents;
    LtNat32 nextId;
    LtNat32 poolCount;
    RlFreeList *contentsPool;
    RlFreeList *layoutPool;
    RlContentsRegistry *main;
};

// An entry of a plan: a record offset and a count (doubles, bytes or
// 3-vectors by the list it is in), and the offset in the sources, which
// differs from the first in a plan between two layouts.
struct RlPlanEntry
{
    int16_t offset;
    uint16_t count;
    int16_t sourceOffset;
    uint16_t unused;
};

typedef LtStatus (*RlVertexCustomFunc)(LtPrimitive primitive, LtNat32 count, void *const *sources,
                                       const double *weights, void *dest);

struct RlInterpolationPlan
{
    RlInterpolationPlan *next;
    RlLayout *layout;
    // Custom functions first (as many pointer-sized slots as customs), then
    // the linear, nearest and normalise entries.
    void *entries;
    LtNat32 linear;
    LtNat32 normalise;
    LtNat32 nearest;
    LtNat32 custom;
    LtVertexInterpolateFunc interpolate;
};

inline RlVertexCustomFunc *RlPlanCustoms(const RlInterpolationPlan *plan)
{
    return static_cast<RlVertexCustomFunc *>(plan->entries);
}
inline RlPlanEntry *RlPlanLinear(const RlInterpolationPlan *plan)
{
    return reinterpret_cast<RlPlanEntry *>(RlPlanCustoms(plan) + plan->custom);
}
inline RlPlanEntry *RlPlanNearest(const RlInterpolationPlan *plan)
{
    return RlPlanLinear(plan) + plan->linear;
}
inline RlPlanEntry *RlPlanNormalise(const RlInterpolationPlan *plan)
{
    return RlPlanNearest(plan) + plan->nearest;
}

// The geometry context of one thread (kit context slot 2). Get hooks answer
// pointers into it and LiPropertiesMatch lists into its buffer, so render
// threads reading properties at once never share a scratch word.
struct RlGeomContext
{
    // The registry this thread interns into: the main one, or a worker's own.
    RlContentsRegistry *registry;
    RlContentsRegistry own;
    LtNat32 *matchBuffer;
    LtNat32 matchCapacity;
    LtNat32 zeroWord;
    double screenZeros[4];
    double colourZeros[3];
    double normalDefault[3];
    // The plan last built between two layouts, for the vertex layout and the
    // sources' layout it was built for.
    RlInterpolationPlan *crossPlan;
    RlLayout *crossFrom;
    // Fields of other parts of the module, set when a thread's copy is made.
    LtNat32 wordsOne[2];
    double doubleOne;
};

// ---- Module state and context ------------------------------------------------
LtStatus RlGeometryModuleInitialise();
LtStatus RlGeometryModuleStart();
LtStatus RlGeometryModuleTerminate();
// The calling thread's context; none outside the module's life.
RlGeomContext *RlGeomContextGet();
// The settings behind the module's controls and its two replaceable
// callbacks, in the module state; none outside the module's life.
struct RlGeomSettings
{
    double planeTolerance;
    double normalTolerance;
    double furtherTolerance;
    double creaseAngle;
    LtNat32 normalFlags;
    LtNat32 reverseMirrored;
    LtNat32 expansionFlags;
    LtNat32 groupTagShare;
    LtNat32 contractGeometry;
    LtNat32 spareFlags;
    LtNat32 archiveFlags;
    LtContents expansionContents;
    LtContents writeContents;
    LtFunc expansionTest;
    LtFunc proceduralUpdate;
};
RlGeomSettings *RlGeomSettingsGet();
// The two contents every expansion works in, made when the module
// initialises: 0 with bounds, clipped rings, planes and screen positions,
// 1 with bounds and screen positions; none outside the module's life.
LtContents RlGeomExpansionWorkContents(LtNat32 which);
// The settings other parts of the module read.
double RlGeomPlaneTolerance();

// ---- Units and declarations ----------------------------------------------------
LtStatus RlUnitsCreateTable();
LtStatus RlUnitsDestroyTable();
// The unit controls: a scale for the application-defined unit, which then
// becomes current, and a unit code made current; each answers false, with
// metres made current, when the scale is too small or the code unknown.
bool RlUnitsSetScale(double scale);
bool RlUnitsSetCurrent(LtNat32 code);
LtNat32 RlUnitsCurrentCode();
double RlUnitsCurrentLength();
// The second unit choice: a code clears it when it is 9 or names no unit;
// answered as 9 when none is chosen.
void RlUnitsSetChoice(LtNat32 code);
LtNat32 RlUnitsChoiceCode();
LtStatus RlPropertyTablesInitialise();
LtStatus RlPropertyTablesTerminate();
void RlPropertyDeclareNextDefault();
const char *RlPropertyMakeName(const char *shortName, LtNat32 id);
LtStatus RlPropertyDeclareBuiltIns(LtNat32 kind);
LtNat32 RlPropertyGetCapacity();
void RlPropertyGetDefaultMask(LtNat32 *mask, LtNat32 kindPosition);
void RlPropertyGetDefaultMasks(LtNat32 masks[4][4]);
LtNat32 RlPropertyGetType(LtNat32 kindPosition, LtNat32 index);
LtNat32 RlPropertyGetCount(LtNat32 kindPosition, LtNat32 index);
void RlPropertyGetSize(LtNat32 kindPosition, LtNat32 index, LtNat32 *elementSize, LtNat32 *byteSize);
// The declaration of (kind position, index), or none when out of range.
const RlPropertyDecl *RlPropertyDeclaration(LtNat32 kindPosition, LtNat32 index);
// The element size a type gets in a record, 0 for a refused type.
LtNat32 RlPropertyElementSize(LtNat32 type);
// Parses the number after the second colon of a declaration name: digits
// only, at most a 32-bit value. Answers whether the text is a valid number
// (an absent or empty one is valid, 0), with the length of the stored name.
bool RlPropertyNameNumber(const char *name, LtNat32 *number, size_t *nameLength);

LtStatus RlPropertyCallInit(LtNat32 kindPosition, LtNat32 index, LtPrimitive primitive, void *entity);
LtStatus RlPropertyCallDestroy(LtNat32 kindPosition, LtNat32 index, LtPrimitive primitive, void *entity);
LtStatus RlPropertyCallGet(LtNat32 kindPosition, LtNat32 index, LtPrimitive primitive, void *entity,
                           LtData *out);
LtStatus RlPropertyCallCopy(LtNat32 kindPosition, LtNat32 index, LtPrimitive sourcePrimitive, void *source,
                            LtPrimitive targetPrimitive, void *target);

// ---- Contents ----------------------------------------------------------------------
LtStatus RlContentsInitialise();
LtStatus RlContentsTerminate();
// Frees a registry's own records (a worker's at its end), merging its
// contents into the main registry first.
LtStatus RlContentsThreadRelease(RlContentsRegistry *registry);
// Applies a set (operation 1) or clear (operation 0) of each id's bit in
// the mask of its class.
void RlContentsMaskApply(LtNat32 masks[4][4], LtNat32 count, const LtNat32 *ids, int operation);
// The interned contents of a mask set in the calling thread's registry.
LtContents RlContentsFind(const LtNat32 masks[4][4]);
LtContents RlContentsAddVertexLayout(LtContents contents, LtContents other);
RlLayout *RlContentsLayout(LtContents contents, LtNat32 kindPosition);

LtStatus RlEntityRecordCreate(LtPrimitive primitive, LtNat32 kindPosition, RlLayout *layout, void **record);
LtStatus RlEntityRecordDestroy(LtPrimitive primitive, LtNat32 kindPosition, RlLayout *layout, void *record);
LtStatus RlEntityGetProperty(RlLayout *layout, LtPrimitive primitive, void *record, LtNat32 id,
                             LtData *value);
// Stores value's bytes into the entity's property. When the layout lacks the
// property the primitive's contents are widened by it first and the entity
// moves: record is updated to the entity's new record, and only that one may
// be used afterwards.
LtStatus RlEntitySetProperty(RlLayout *layout, LtPrimitive primitive, void **record, LtNat32 id,
                             const LtData *value);
// Gives every entity of the primitive a record of the new contents and
// answers the new record of entity in moved. It belongs to the primitive
// model, another part of the kit.
LI_EXPORT LtStatus RlPrimitiveContentsChange(LtPrimitive primitive, void *entity, LtContents contents,
                                             void **moved);
LtStatus RlEntityResetProperty(RlLayout *layout, LtPrimitive primitive, void *record, LtNat32 id);
LtStatus RlEntityCopyProperties(LtNat32 kindPosition, LtPrimitive sourcePrimitive,
                                LtPrimitive targetPrimitive, RlLayout *sourceLayout, const void *sourceRecord,
                                RlLayout *targetLayout, void *targetRecord);

// ---- Interpolation plans -----------------------------------------------------------
RlInterpolationPlan *RlVertexInterpolationPlanGet(RlLayout *layout, RlLayout *other);
RlInterpolationPlan *RlVertexInterpolationPlanBuild(RlInterpolationPlan *plan, RlLayout *layout,
                                                    RlLayout *other);
void RlVertexInterpolationPlanFree(RlInterpolationPlan *plan);
// Rebuilds every listed plan whose layout stores the vertex index; 2 when
// any rebuild failed.
LtStatus RlVertexInterpolationReplan(LtNat32 index);
LtStatus RlVertexPlansInitialise();
void RlVertexPlansTerminate();
// The fast interpolators a plan can choose.
LtStatus RlVertexInterpolateWorld(LtPrimitive, LtContents, LtNat32, void *const *, const double *, void *);
LtStatus RlVertexInterpolateWorldNormal(LtPrimitive, LtContents, LtNat32, void *const *, const double *,
                                        void *);
LtStatus RlVertexInterpolateWorldTexture(LtPrimitive, LtContents, LtNat32, void *const *, const double *,
                                         void *);
LtStatus RlVertexInterpolateWorldNormalTexture(LtPrimitive, LtContents, LtNat32, void *const *,
                                               const double *, void *);
// The special values of the interpolation slot: the parametric change
// marker (never called) and the parametric derivative function.
extern const uintptr_t kRlChangeMarker;
LtStatus RlVertexDerivatives(LtPrimitive primitive, LtNat32 count, void *const *sources,
                             const double *weights, void *dest);

// ---- Polygon planes ------------------------------------------------------------------
// The plane of a closed ring of points: the normal is the sum of the cross
// products about the centroid, so a ring that winds counter-clockwise seen
// from the normal's side faces that way. Answers 2 and leaves plane as it
// was when the normal is not longer than tolerance.
LtStatus RlPlaneOfRing(const double (*points)[3], size_t count, double tolerance, double plane[4]);

// ---- Handle keys -------------------------------------------------------------------
// The key table's calls and kinds are in ligeom.h.
LtStatus RlGeomKeysInitialise();
void RlGeomKeysTerminate();
