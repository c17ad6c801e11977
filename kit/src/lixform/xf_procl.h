// Procedural classes, their shared data, transform lists and the module
// records that hold them: the class and data free lists, the placeholder
// class a read transform of an unknown class takes, the list class, the
// class list, and the linear-motion class. Internal to the kit.
#pragma once

#include "xf_vars.h"

#include <cstddef>

typedef LtStatus (*RlXformUserStatus)(void *user);
typedef void *(*RlXformUserCopy)(void *user);
typedef LtStatus (*RlXformUserMatrix)(void *user, const LtFloat **matrix, const LtFloat **inverse);
typedef LtStatus (*RlXformUserPoint)(LtFloat *out, const LtFloat *point, void *user);
typedef LtStatus (*RlXformUserNormal)(LtFloat *out, const LtFloat *point, const LtFloat *normal, void *user);

// A procedural class: the class table first, so a transform's class
// pointer is the procedural class record too.
struct RlProceduralClass
{
    RlTransformClass base;
    RlXformUserStatus destroy;
    RlXformUserCopy copy;
    RlXformUserMatrix matrix;
    RlXformUserStatus update;
    RlXformUserStatus debug;
    RlXformUserPoint point;
    RlXformUserNormal normal;
    RlXformUserPoint inversePoint;
    RlXformUserNormal inverseNormal;
    RlProceduralClass *next;
};

// The data of a procedural transform, shared by copies made without a
// copy callback.
struct RlProceduralData
{
    void *user;
    // Holds the current matrix when the class has a matrix callback.
    LtTransform cache;
    uint16_t count;
    uint16_t references;
    // Read from a stored transform: the application never handed over
    // user data, so the class's callbacks are not called with any.
    bool stored;
};

// One member of a transform list; members apply first to last.
struct RlListNode
{
    LtTransform member;
    RlListNode *next;
};

struct RlXformClassState
{
    RlFreeList *classes;
    RlFreeList *proceduralData;
    RlFreeList *listNodes;
    RlFreeList *motions;
    RlProceduralClass general;
    RlTransformClass listClass;
    // Newest first.
    RlProceduralClass *classList;
    RlProceduralClass *linearMotion;
    // Where a list's matrix and inverse are formed.
    double listMatrix[16];
    double listInverse[16];
    // Control 0xF0001: a group keeps its own transform.
    LtNat32 groupTransform;
};

extern RlXformClassState *g_rlXformClasses;

inline constexpr int kRlXformListDepthCap = 16;
inline constexpr int kRlXformListSizeCap = 4096;

// Initialise steps after RlTransformModuleInitialise's and terminate.
LtStatus RlTransformClassesInitialise();
LtStatus RlTransformClassesTerminate();
LtStatus RlTransformClassesPurge();
LtStatus RlLinearMotionInitialise();
LtStatus RlLinearMotionTerminate();

// Appends source to a target that is not of the identity class when the
// two are not both linear: the target becomes, or grows, a list.
// 0x20000006 leaves the target as it was.
LtStatus RlTransformListConcatenate(LtTransform target, LtTransform source);
// The newest class of the name; none when there is none.
RlProceduralClass *RlTransformClassFind(const char *name);
// A new procedural data record over user data with an identity cache.
RlProceduralData *RlProceduralDataCreate(void *user);
// The list class and the placeholder class; none before initialise.
RlTransformClass *RlTransformListClass();
RlTransformClass *RlTransformGeneralClass();
// The interpreter's table of the module's calls, every row as written.
struct RlVmTableRow;
const RlVmTableRow *RlTransformInterpreterTable(size_t *count);
LtStatus RlTransformInterpreterBind();
// Declares the transform object type when the object registry lacks it.
LtStatus RlTransformStreamStart();
// Registers the transform records of the tagged archive when that module
// is there.
LtStatus RlTransformArchiveStart();
// Notes the depth of a list a reader made from its members' noted depths
// (1 for plain members) and answers it: shared references let a shallow
// record hold a deep list, so nesting alone does not bound the depth.
int RlTransformReadListDepth(LtTransform list);
// Fills the list class's table.
void RlTransformListClassFill(RlTransformClass *c);
// A new transform of linear motion at the velocity.
LtTransform RlTransformCreateLinearMotion(const LtFloat velocity[3]);

inline RlListNode *RlListChain(LtTransform t)
{
    return static_cast<RlListNode *>(t->data);
}

// The primitive binding (prim/xf_prim.cpp), built with the primitive
// model; weak elsewhere, since that model may not be linked.
struct _LtPrimitive;
#ifndef RL_XFORM_PRIMITIVE_BINDING
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform)
    __attribute__((weak));
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive) __attribute__((weak));
#else
LI_EXPORT LtStatus LiPrimitiveSetTransform(_LtPrimitive *primitive, LtTransform transform);
LI_EXPORT LtTransform LiPrimitiveGetTransform(_LtPrimitive *primitive);
#endif
