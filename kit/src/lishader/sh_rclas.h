// Reflectance classes: the registry of the kinds of reflectance term.
//
// A class carries the methods that evaluate a term over light samples and
// that copy, free and compare the term's arguments, so renderers and the
// material comparison can keep what a reflectance shader asked for. The
// table of a shading context starts with the thirteen slots of the built-in
// terms (ids 0 to 12) and grows five slots at a time for application
// classes, whose ids run on from 13. Every render thread gets a table of
// its own with copies of the class records, so per-thread class data
// (LiReflectanceClassThreadData) never crosses threads.
#pragma once

#include "sh_rayrq.h"

// The method numbers of a class record.
enum RlReflectanceMethod
{
    kRlMethodEvaluate,
    kRlMethodThreadBegin,
    kRlMethodThreadEnd,
    kRlMethodCopy,
    kRlMethodFree,
    kRlMethodCompare,
    kRlMethodGroupEvaluate,
    kRlMethodCount
};
typedef LtStatus (*RlReflectanceThreadFunc)(RlReflectanceClass *rclass);
typedef LtStatus (*RlReflectanceCopyFunc)(RlReflectanceClass *rclass, void **copy);
typedef LtStatus (*RlReflectanceFreeFunc)(RlReflectanceClass *rclass, void *copy);
typedef LtStatus (*RlReflectanceCompareFunc)(RlReflectanceClass *rclass, void *a, void *b, LtNat32 *differ);

// Slots added each time an application class finds the table full.
constexpr LtNat32 kRlReflectanceClassGrowth = 5;

// The term arguments of each built-in class, as the term calls lay them
// out and the default data methods copy them.
struct RlExponentTermArgs
{
    double exponent;
};
struct RlSolidTermArgs
{
    double index, exponent;
};
struct RlConductorTermArgs
{
    const double *n, *k;
    double exponent;
};
struct RlSchlickTermArgs
{
    double index, b, roughness;
    double *p, *q;
};
struct RlNormalTermArgs
{
    const double *normal;
};
struct RlNormalExponentTermArgs
{
    double exponent;
    const double *normal;
};
struct RlShadowTermArgs
{
    LtInt32 mode;
    double level;
    LtNat32 mask;
};

// The table: the next id, the slots there is room for, and the slots.
struct RlReflectanceClassTable
{
    LtNat32 count;
    LtNat32 capacity;
    RlReflectanceClass **classes;
};

// The application interface.
LI_EXPORT RlReflectanceClass *LiReflectanceClassCreate(LtNat32 id);
LI_EXPORT LtStatus LiReflectanceClassDestroy(RlReflectanceClass *rclass);
LI_EXPORT LtStatus LiReflectanceClassGetNextId(LtNat32 *id);
LI_EXPORT RlReflectanceClass *LiReflectanceClassFindById(LtNat32 id);
LI_EXPORT void *LiReflectanceClassThreadData(RlReflectanceClass *rclass, void *value, LtNat32 set);
LI_EXPORT LtFunc LiReflectanceClassGetMethod(RlReflectanceClass *rclass, LtNat32 method);
LI_EXPORT LtStatus LiReflectanceClassSetMethod(RlReflectanceClass *rclass, LtNat32 method, LtFunc function);
LI_EXPORT LtNat32 LiReflectanceClassGetId(RlReflectanceClass *rclass);
LI_EXPORT void *LiReflectanceClassGetData(RlReflectanceClass *rclass);
LI_EXPORT LtStatus LiReflectanceClassSetData(RlReflectanceClass *rclass, void *data);

// The default data methods 3 to 5, by class id.
LI_EXPORT LtStatus RlReflectanceDataCopy(RlReflectanceClass *rclass, void **copy);
LI_EXPORT LtStatus RlReflectanceDataFree(RlReflectanceClass *rclass, void *copy);
LI_EXPORT LtStatus RlReflectanceDataCompare(RlReflectanceClass *rclass, void *a, void *b, LtNat32 *differ);

// The table's lifecycle, its thread copies, and methods 1 and 2 of every
// class when a render thread starts and stops shading.
LI_EXPORT LtStatus RlReflectanceClassTableInitialise(void);
LI_EXPORT LtStatus RlReflectanceClassTableTerminate(void);
LI_EXPORT LtStatus RlReflectanceClassTableDuplicate(const RlShadingContext *main, RlShadingContext *copy);
LI_EXPORT LtStatus RlReflectanceClassTableRelease(RlShadingContext *copy);
LI_EXPORT LtStatus RlReflectanceClassesThreadBegin(void);
LI_EXPORT LtStatus RlReflectanceClassesThreadEnd(void);
