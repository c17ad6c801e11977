// The transforms module's state: the free lists of transform records and
// of linear data, the identity and linear class records, and the scratch
// transform the constructors fill; with the release of a reference, which
// frees a record when its last holder lets it go.
#include "limemman.h"
#include "xf_vars.h"

#include <cstring>

// Everything here hangs off one heap block published through g_rlXform: initialise builds it,
// terminate takes it down, and allocation, copying and release test that pointer first. Records
// and their linear data come from two separate free lists, so giving up a linear transform returns
// two blocks, the data through the class's freeData slot and then the record. The two class tables
// live inside the block, so no transform that points at them may be used after terminate.
RlXformState *g_rlXform = nullptr;
void (*g_rlXformRecordFreed)(LtTransform) = nullptr;
void (*g_rlXformArchiveFreed)(LtTransform) = nullptr;

namespace
{

constexpr LtNat32 kTransformList = 0xF0001;
constexpr LtNat32 kLinearDataList = 0xF0002;

LtStatus Answer0(LtTransform)
{
    return 0;
}

void *IdentityCopy(LtTransform t)
{
    return t->data;
}

LtStatus IdentityGetMatrix(LtTransform, const double **, const double **)
{
    return kRlXformRefused;
}

// One update is reported although there is nothing to recompute; a null count is accepted.
LtStatus IdentityUpdate(LtTransform, LtInt32 *count)
{
    if (count)
        *count = 1;
    return 0;
}

LtStatus LinearFree(LtTransform t)
{
    if (!t->data || !g_rlXform)
        return 0;
    return LiFreeListDeallocate(g_rlXform->linearData, t->data);
}

// Gives the copy its own block, so inverting or freeing one transform leaves the other's matrices
// alone. Null when the data cannot be allocated.
void *LinearCopy(LtTransform t)
{
    return RlLinearDataCopy(RlLinear(t));
}

// The pointers lead into the transform's own data, not to copies: they last until that data is
// freed, and an invert changes what they show.
LtStatus LinearGetMatrix(LtTransform t, const double **matrix, const double **inverse)
{
    if (matrix)
        *matrix = RlLinear(t)->matrix;
    if (inverse)
        *inverse = RlLinear(t)->inverse;
    return 0;
}

LtStatus LinearInvert(LtTransform t)
{
    // A singular matrix has only its adjugate stored as inverse, so swapping the two would not
    // give an inversion.
    if (t->flags & kLiTransformSingular)
        return kRlXformRefused;
    RlLinearData *d = RlLinear(t);
    double swap[16];
    std::memcpy(swap, d->matrix, sizeof swap);
    std::memcpy(d->matrix, d->inverse, sizeof swap);
    std::memcpy(d->inverse, swap, sizeof swap);
    return 0;
}

void PrintMatrix(const char *title, const double *m)
{
    LiDiagnosticBegin(0x10000000, 367, kLiTransformsModule);
    LiDiagnosticString(title);
    for (int i = 0; i < 16; ++i)
        LiDiagnosticDouble(m[i]);
    LiDiagnosticEnd();
}

LtStatus LinearDebug(LtTransform t)
{
    const RlLinearData *d = RlLinear(t);
    LiDiagnosticBegin(0x10000000, 895, kLiTransformsModule);
    LiDiagnosticDouble(d->scale);
    LiDiagnosticEnd();
    PrintMatrix("Transformation matrix", d->matrix);
    PrintMatrix("Inverse transformation matrix", d->inverse);
    return 0;
}

void SetName(RlTransformClass *c, const char *name)
{
    std::strncpy(c->name, name, sizeof c->name - 1);
    // strncpy writes no terminator when the name fills its limit; at 32 bytes the record keeps at
    // most 31 characters.
    c->name[sizeof c->name - 1] = '\0';
}

void MakeIdentityClass(RlTransformClass *c)
{
    std::memset(c, 0, sizeof *c);
    SetName(c, "rl:identity-transform");
    c->freeData = Answer0;
    c->copyData = IdentityCopy;
    c->getMatrix = IdentityGetMatrix;
    c->invert = Answer0;
    c->firstSpare = Answer0;
    c->update = IdentityUpdate;
    c->secondSpare = Answer0;
    c->debug = Answer0;
    c->kind = kRlXformKindIdentity;
    // Set by hand because the 0 left by memset would not mean "not registered".
    c->archiveClass = -1;
}

void MakeLinearClass(RlTransformClass *c)
{
    std::memset(c, 0, sizeof *c);
    SetName(c, "rl:linear-transform");
    c->freeData = LinearFree;
    c->copyData = LinearCopy;
    c->getMatrix = LinearGetMatrix;
    c->invert = LinearInvert;
    c->firstSpare = Answer0;
    c->update = RlLinearUpdate;
    c->secondSpare = Answer0;
    c->debug = LinearDebug;
    c->kind = kRlXformKindLinear;
    c->archiveClass = -1;
}

} // namespace

LtStatus RlTransformModuleInitialise()
{
    if (g_rlXform)
        return kRlXformRefused;
    auto *s = static_cast<RlXformState *>(LiAllocate(sizeof(RlXformState)));
    if (!s)
        return kRlXformNoMemory;
    std::memset(s, 0, sizeof *s);
    s->transforms = LiFreeListCreate(kTransformList, sizeof(_LtTransform));
    if (!s->transforms) {
        LiDeallocate(s);
        return kRlXformNoMemory;
    }
    MakeIdentityClass(&s->identityClass);
    s->linearData = LiFreeListCreate(kLinearDataList, sizeof(RlLinearData));
    if (!s->linearData) {
        LiFreeListDestroy(s->transforms);
        LiDeallocate(s);
        return kRlXformNoMemory;
    }
    MakeLinearClass(&s->linearClass);
    // The scratch transform points into its own block, so the state must not be moved or copied
    // bytewise. Its reference count stays 0 and its data is no free-list block, so it must not go
    // to RlTransformRelease.
    s->scratch.transformClass = &s->linearClass;
    s->scratch.data = &s->scratchData;
    // Published last: a failed step above frees what it made and leaves the module uninitialised,
    // so initialise can be called again.
    g_rlXform = s;
    return 0;
}

LtStatus RlTransformModuleTerminate()
{
    RlXformState *s = g_rlXform;
    if (!s)
        return kRlXformRefused;
    LtStatus status = LiFreeListDestroy(s->linearData);
    // Bit 2 marks failure. Returning here keeps g_rlXform set, so the module still counts as
    // initialised.
    if (status & 2)
        return status;
    s->linearData = nullptr;
    status = LiFreeListDestroy(s->transforms);
    if (status & 2)
        return status;
    g_rlXform = nullptr;
    LiDeallocate(s);
    return 0;
}

// On null the caller still owns data. Only the low 16 bits of flags are kept: 0x10004 is stored as
// 0x0004.
LtTransform RlTransformAllocate(RlTransformClass *transformClass, void *data, LtNat32 flags)
{
    if (!g_rlXform)
        return nullptr;
    auto *t = static_cast<_LtTransform *>(LiFreeListAllocate(g_rlXform->transforms));
    if (!t)
        return nullptr;
    t->transformClass = transformClass;
    t->data = data;
    t->references = 1;
    t->flags = static_cast<uint16_t>(flags);
    t->archiveWord = nullptr;
    return t;
}

RlLinearData *RlLinearDataCopy(const RlLinearData *from)
{
    if (!g_rlXform || !from)
        return nullptr;
    auto *d = static_cast<RlLinearData *>(LiFreeListAllocate(g_rlXform->linearData));
    if (d)
        std::memcpy(d, from, sizeof *d);
    return d;
}

LtStatus RlTransformRelease(LtTransform t)
{
    // With two holders the count goes from 2 to 1 and the call ends here; the next release brings
    // it to 0 and frees.
    if (!t || --t->references > 0)
        return 0;
    // Runs first, while the class, data and archiveWord are still in place for the hook to read.
    if (g_rlXformArchiveFreed)
        g_rlXformArchiveFreed(t);
    t->archiveWord = nullptr;
    LtStatus status = t->transformClass->freeData ? t->transformClass->freeData(t) : 0;
    t->data = nullptr;
    // Must precede the deallocation: once back on the free list, the address may be handed out for
    // a new transform, which a late notice would wrongly strike out.
    if (g_rlXformRecordFreed)
        g_rlXformRecordFreed(t);
    if (g_rlXform)
        status |= LiFreeListDeallocate(g_rlXform->transforms, t);
    return status;
}
