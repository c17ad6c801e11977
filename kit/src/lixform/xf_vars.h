// The transforms module's records: the transform record, the class table
// that gives a transform its behaviour, the linear class's data, the
// matrix classification, and the module state with its free lists and
// scratch transform. Internal to the kit.
#pragma once

#include "lixform.h"

#include <cstdint>

inline constexpr LtStatus kRlXformRefused = 0x40000012;
inline constexpr LtStatus kRlXformNoMemory = 0x20000006;
inline constexpr LtStatus kRlXformNoComponents = 0x2000000A;

// The tolerance of every "is it zero" and "are they equal" test of the
// classification and the constructors: matrices of placements are built
// from decimal input, so values this close to 0 or 1 are meant to be.
inline constexpr double kRlXformEpsilon = 1e-10;
// Determinants below this classify a matrix as singular.
inline constexpr double kRlXformSingularDeterminant = 1e-20;

enum : int32_t
{
    kRlXformKindIdentity = 0,
    kRlXformKindLinear = 1,
    kRlXformKindProcedural = 2,
    kRlXformKindList = 3,
};

// The operations of a transform class, in the order a class record lays
// them out. The public functions handle the identity and linear kinds
// themselves and call an application slot only for the other kinds; a
// slot a class leaves empty makes that call answer 0x40000012.
struct RlTransformClass
{
    char name[32];
    LtStatus (*freeData)(LtTransform transform);
    void *(*copyData)(LtTransform transform);
    LtStatus (*writeData)(LtTransform transform, void *stream);
    void *(*readData)(LtTransform transform, void *stream);
    // Hands out the class's matrix and inverse (either may be asked for).
    LtStatus (*getMatrix)(LtTransform transform, const double **matrix, const double **inverse);
    LtStatus (*invert)(LtTransform transform);
    LtStatus (*firstSpare)(LtTransform transform);
    LtStatus (*update)(LtTransform transform, LtInt32 *count);
    LtStatus (*secondSpare)(LtTransform transform);
    LtStatus (*debug)(LtTransform transform);
    LtStatus (*point)(LtFloat *out, const LtFloat *point, LtTransform transform);
    LtStatus (*vector)(LtFloat *out, const LtFloat *vector, LtTransform transform);
    LtStatus (*normal)(LtFloat *out, const LtFloat *point, const LtFloat *normal, LtTransform transform);
    LtStatus (*planeEquation)(LtFloat *out, const LtFloat *plane, LtTransform transform);
    LtStatus (*hpoint)(LtFloat *out, const LtFloat *point, LtTransform transform);
    LtStatus (*bounds)(LtFloat *out, const LtFloat *bounds, LtTransform transform);
    LtStatus (*inversePoint)(LtFloat *out, const LtFloat *point, LtTransform transform);
    LtStatus (*inverseNormal)(LtFloat *out, const LtFloat *point, const LtFloat *normal,
                              LtTransform transform);
    LtStatus (*doublePoint)(LtDouble *out, const LtDouble *point, LtTransform transform);
    LtStatus (*doubleVector)(LtDouble *out, const LtDouble *vector, LtTransform transform);
    LtStatus (*doubleNormal)(LtDouble *out, const LtDouble *point, const LtDouble *normal,
                             LtTransform transform);
    LtStatus (*doublePlaneEquation)(LtDouble *out, const LtDouble *plane, LtTransform transform);
    LtStatus (*doubleHPoint)(LtDouble *out, const LtDouble *point, LtTransform transform);
    LtStatus (*inverseDoublePoint)(LtDouble *out, const LtDouble *point, LtTransform transform);
    LtStatus (*inverseDoubleNormal)(LtDouble *out, const LtDouble *point, const LtDouble *normal,
                                    LtTransform transform);
    int32_t kind;
    // The tagged archive's class of the data; -1 when not registered.
    int32_t archiveClass;
};

struct _LtTransform
{
    RlTransformClass *transformClass;
    // Owned by the record; none for the identity class.
    void *data;
    int32_t references;
    uint16_t flags;
    // The tagged archive's attachment (content of a read record that no tag
    // interprets), handed back to the archive when the record is freed.
    void *archiveWord;
};

// The linear class's data: the matrix, its inverse, and the uniform
// scale of a similarity (0 when the classification found none), which
// only decides whether normals need normalising again.
struct RlLinearData
{
    double matrix[16];
    double inverse[16];
    double scale;
};

// What the classification of a matrix finds. The inverse is filled for
// every level but the identity; a singular matrix gets its adjugate.
struct RlMatrixClass
{
    LtNat32 level;
    bool reflection;
    double scale;
    double inverse[16];
};

struct RlXformState
{
    RlFreeList *transforms;
    RlFreeList *linearData;
    RlTransformClass identityClass;
    RlTransformClass linearClass;
    // The constructors fill this and concatenate it onto their target.
    _LtTransform scratch;
    RlLinearData scratchData;
};

extern RlXformState *g_rlXform;

// Initialise steps (the module state, the transform records and the
// identity class, the linear data and the linear class) and terminate,
// in the order the module's entry runs them.
LtStatus RlTransformModuleInitialise();
LtStatus RlTransformModuleTerminate();

// Drops one reference; the last frees the data through its class and
// gives the record back. Answers the or of the freeing statuses.
LtStatus RlTransformRelease(LtTransform transform);
// Told of every record given back, before it goes (the stored-transform
// reader forgets the records it made); none when nobody asks.
extern void (*g_rlXformRecordFreed)(LtTransform transform);
// The same for the archive's records: it gives the archive's attachment
// back.
extern void (*g_rlXformArchiveFreed)(LtTransform transform);
// A new record of the class with the data, one reference; none when no
// record is left.
LtTransform RlTransformAllocate(RlTransformClass *transformClass, void *data, LtNat32 flags);
// New linear data, a copy of the given data; none when none is left.
RlLinearData *RlLinearDataCopy(const RlLinearData *from);

// Classifies a 4 x 4 matrix: level (0 identity, or one of the level
// bits), reflection, inverse and similarity scale. A matrix with a value
// that is not finite is singular.
void RlMatrixClassify(const double *m, RlMatrixClass *out);
// Classifies the 3 x 3 part of a 4 x 4 matrix: the level, its
// determinant, its inverse (3 x 3, row-major) and the similarity scale.
LtNat32 RlMatrix3Classify(const double *m, double *determinant, double *inverse, double *scale);

// Appends source to target (both may be of any class): the concatenation
// that LiTransformConcatenate and every constructor run.
LtStatus RlTransformConcatenate(LtTransform target, LtTransform source);
// The linear class's update: classifies the stored matrix again.
LtStatus RlLinearUpdate(LtTransform transform, LtInt32 *count);

inline RlLinearData *RlLinear(LtTransform t)
{
    return static_cast<RlLinearData *>(t->data);
}

// x is 1 within the module's tolerance, relative to its size.
inline bool RlXformNearOne(double x)
{
    const double d = x - 1;
    return (d < 0 ? -d : d) < ((x < 0 ? -x : x) + 2) * kRlXformEpsilon;
}

inline bool RlXformNear(double a, double b)
{
    const double d = a - b;
    return (d < 0 ? -d : d) < ((a < 0 ? -a : a) + (b < 0 ? -b : b) + 1) * kRlXformEpsilon;
}

// The transform's mapping is affine: a similarity or affine level.
inline bool RlXformIsAffine(LtTransform t)
{
    return (t->flags & (kLiTransformSimilarity | kLiTransformAffine)) != 0;
}

// The primitive model's cached scene bounds, reset when a transform the
// scene may use changes.
LI_EXPORT LtStatus LiBoundsReset(void);
