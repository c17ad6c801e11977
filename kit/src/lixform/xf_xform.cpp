// Transform records and their lifecycle (create, define from a matrix,
// copy, destroy, assign to a holder's slot, reset), the matrix query,
// update and inversion, concatenation with its flag rules, the
// constructors, and the debug print.
#include "xf_procl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

// Degrees to radians, as every angle of the constructors is given.
constexpr double kRadiansPerDegree = 0.017453292519943295;

bool Finite3(const LtFloat *v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The unit vector of v, when v is finite and long enough to have one.
bool Unit(const LtFloat *v, double *out)
{
    // Anything shorter than kRlXformEpsilon is refused, since dividing by such a length would give
    // a meaningless direction. The output is written only on success.
    if (!v || !Finite3(v))
        return false;
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length >= kRlXformEpsilon))
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = v[i] / length;
    return true;
}

// The scratch transform, cleared for a constructor to fill; none before
// the module is initialised.
_LtTransform *Scratch()
{
    // There is a single scratch record, which LiTransformDefine also fills, so its contents hold
    // only until the next constructor or definition runs.
    if (!g_rlXform)
        return nullptr;
    _LtTransform *s = &g_rlXform->scratch;
    s->flags = 0;
    g_rlXform->scratchData.scale = 0;
    return s;
}

// The last step of a constructor. The matrix and its inverse must already be in scratchData, and
// Scratch() must have answered non-null, because g_rlXform is used here without a test. The target
// changes only from here on, so a constructor that refuses its arguments earlier leaves it as it
// was.
LtStatus ApplyScratch(LtTransform t, LtNat32 flags, double scale)
{
    _LtTransform *s = &g_rlXform->scratch;
    s->flags = static_cast<uint16_t>(flags);
    g_rlXform->scratchData.scale = scale;
    return RlTransformConcatenate(t, s);
}

bool IsIdentityClass(LtTransform t)
{
    return t->transformClass->kind == kRlXformKindIdentity;
}

bool IsLinear(LtTransform t)
{
    return t->transformClass->kind == kRlXformKindLinear;
}

// Turns a record into the identity in place. The data is freed through the old class before the
// class pointer is replaced, because only that class knows how to free it. The reference count is
// left alone, so existing holders keep a valid record.
void MakeIdentity(LtTransform t)
{
    if (t->transformClass->freeData)
        t->transformClass->freeData(t);
    t->data = nullptr;
    t->transformClass = &g_rlXform->identityClass;
    // Only the destroyed bit survives, so a second LiTransformDestroy on this record is still
    // refused.
    t->flags &= kLiTransformDestroyed;
}

} // namespace

LtTransform LiTransformCreate(void)
{
    return g_rlXform ? RlTransformAllocate(&g_rlXform->identityClass, nullptr, 0) : nullptr;
}

// Classifies the matrix, gathers it with its inverse and scale in the shared scratch data, and
// gives the new record its own copy of that. Null is the answer for a null or singular matrix, a
// failed allocation, or a module that is not initialised.
LtTransform LiTransformDefine(const LtFloat matrix[16])
{
    if (!matrix || !g_rlXform)
        return nullptr;
    RlMatrixClass found;
    RlMatrixClassify(matrix, &found);
    // An identity matrix gets an identity record of its own, like
    // LiTransformCreate: every holder releases what it holds and a
    // constructor changes what it is given, so a record shared between
    // callers would be freed by one holder or turned into a translation
    // for all.
    if (found.level == 0)
        return LiTransformCreate();
    if (found.level == kLiTransformSingular)
        return nullptr;
    RlLinearData &d = g_rlXform->scratchData;
    std::memcpy(d.matrix, matrix, sizeof d.matrix);
    std::memcpy(d.inverse, found.inverse, sizeof d.inverse);
    d.scale = found.scale;
    RlLinearData *own = RlLinearDataCopy(&d);
    if (!own)
        return nullptr;
    const LtNat32 flags = found.level | (found.reflection ? kLiTransformReflection : 0);
    LtTransform t = RlTransformAllocate(&g_rlXform->linearClass, own, flags);
    // Without a record nothing owns the copied data, so it goes straight back to its free list.
    if (!t)
        LiFreeListDeallocate(g_rlXform->linearData, own);
    return t;
}

LtTransform LiTransformCopy(LtTransform transform)
{
    if (!transform || !g_rlXform)
        return nullptr;
    RlTransformClass *c = transform->transformClass;
    void *data = c->copyData ? c->copyData(transform) : nullptr;
    // Null data is normal for an identity. It means a failed copy only when the source had data.
    if (transform->data && !data)
        return nullptr;
    // The destroyed bit is dropped because the copy has an owner of its own, who must still be
    // able to destroy it.
    LtTransform t = RlTransformAllocate(c, data, transform->flags & ~kLiTransformDestroyed);
    if (!t && data && c->freeData) {
        // The data goes back through its class, which needs a record.
        _LtTransform holder{c, data, 1, 0, 0};
        c->freeData(&holder);
    }
    return t;
}

// Gives up the creator's reference, once: the destroyed bit makes a second call fail instead of
// taking a reference that belongs to another holder. The bit is set before the release because the
// record may be gone afterwards.
LtStatus LiTransformDestroy(LtTransform transform)
{
    if (!transform || (transform->flags & kLiTransformDestroyed))
        return kRlXformRefused;
    transform->flags |= kLiTransformDestroyed;
    return RlTransformRelease(transform);
}

// The slot counts as one holder: it releases what it held and adds a reference to what it
// receives. A null transform empties it.
LtStatus LiTransformAssign(LtTransform *slot, LtTransform transform)
{
    if (!slot)
        return kRlXformRefused;
    // Reassigning the same transform must stop here, or releasing the slot's reference could free
    // the very record about to be stored.
    if (*slot == transform)
        return 0;
    RlTransformRelease(*slot);
    if (transform)
        ++transform->references;
    *slot = transform;
    return 0;
}

// The type can't be set from outside, because it follows from the class and the flags that the
// constructors and concatenation maintain.
LtStatus LiTransformSetType(LtTransform, LtNat32)
{
    return kRlXformRefused;
}

// Null and identity both answer 0. Otherwise the flags, without the destroyed bit, are combined
// with the masked class kind.
LtNat32 LiTransformGetType(LtTransform transform)
{
    if (!transform || IsIdentityClass(transform))
        return 0;
    return (transform->flags & ~kLiTransformDestroyed) |
           (static_cast<LtNat32>(transform->transformClass->kind) & kLiTransformKindMask);
}

LtStatus LiTransformGetMatrix(LtTransform transform, LtFloat matrix[16])
{
    if (!matrix)
        return kRlXformRefused;
    if (!transform || IsIdentityClass(transform))
        return LiMatrixSetIdentity(matrix);
    const double *m = nullptr;
    RlTransformClass *c = transform->transformClass;
    if (!c->getMatrix)
        return kRlXformRefused;
    // Only bit 2 of a status counts as failure here: an answer of 1 goes on to the copy, while 2
    // or 3 is returned to the caller.
    if (LtStatus status = c->getMatrix(transform, &m, nullptr); status & 2)
        return status;
    if (!m)
        return kRlXformRefused;
    std::memcpy(matrix, m, 16 * sizeof(double));
    return 0;
}

// Answers 0 even when there was nothing to reset. The record itself stays, so other holders of it
// see the identity too.
LtStatus LiTransformReset(LtTransform transform)
{
    if (transform && !IsIdentityClass(transform) && g_rlXform)
        MakeIdentity(transform);
    return 0;
}

// The result is a count, not a status: 1 for null, an identity or a class without an update,
// otherwise what the class counted. 0 reports a failed update.
LtStatus LiTransformUpdate(LtTransform transform)
{
    if (!transform || IsIdentityClass(transform))
        return 1;
    RlTransformClass *c = transform->transformClass;
    if (!c->update)
        return 1;
    LtInt32 count = 0;
    if (c->update(transform, &count) & 2) {
        // Concatenation passes this bit on to its result, so one failed update also marks
        // transforms built from this one.
        transform->flags |= kLiTransformInvalid;
        return 0;
    }
    return static_cast<LtStatus>(count);
}

// Null and identity succeed unchanged, since the identity is its own inverse.
LtStatus LiTransformInvert(LtTransform transform)
{
    if (!transform || IsIdentityClass(transform))
        return 0;
    RlTransformClass *c = transform->transformClass;
    return c->invert ? c->invert(transform) : kRlXformRefused;
}

// Multiplies source into target by one of three routes: an identity target takes a copy of the
// source, two linear transforms multiply their matrices, and other pairings go to the transform
// list. The source is not altered unless it is also the target.
LtStatus RlTransformConcatenate(LtTransform target, LtTransform source)
{
    if (!target || !g_rlXform)
        return kRlXformRefused;
    if (!source || IsIdentityClass(source))
        return 0;
    LiBoundsReset();
    // An identity has no data to free, so the copy can simply be installed. It is made before the
    // target is touched, so running out of memory leaves the identity intact.
    if (IsIdentityClass(target)) {
        RlTransformClass *c = source->transformClass;
        void *data = c->copyData ? c->copyData(source) : nullptr;
        if (source->data && !data)
            return kRlXformNoMemory;
        target->data = data;
        target->transformClass = c;
        // The destroyed bit describes the record and not the mapping, so the target keeps its own
        // and the source's is left out.
        target->flags = static_cast<uint16_t>((source->flags & ~kLiTransformDestroyed) |
                                              (target->flags & kLiTransformDestroyed));
        return 0;
    }
    const LtNat32 t = target->flags, s = source->flags;
    // Spare and invalid stick once either side has them. Reflection is an exclusive or, because
    // two reflections cancel: 1 ^ 1 = 0. The level is the larger of the two values, so the result
    // carries one level and not a mixture of both.
    const LtNat32 flags =
        ((t | s) & (kLiTransformSpare | kLiTransformInvalid)) | ((t ^ s) & kLiTransformReflection) |
        std::max(t & kLiTransformLevelMask, s & kLiTransformLevelMask) | (t & kLiTransformDestroyed);
    // Mappings of other kinds chain into a transform list.
    if (!IsLinear(target) || !IsLinear(source)) {
        const LtStatus status = RlTransformListConcatenate(target, source);
        // A failed list concatenation leaves the flags unwritten. They were worked out before the
        // call, from the state both sides had then.
        if (!(status & 2))
            target->flags = static_cast<uint16_t>(flags);
        return status;
    }
    RlLinearData *a = RlLinear(target);
    const RlLinearData *b = RlLinear(source);
    // The product needs its own buffer because a->matrix is also an operand, and both operands are
    // the same array when a transform is concatenated with itself.
    double product[16];
    LiMatrixMultiply(product, a->matrix, b->matrix);
    std::memcpy(a->matrix, product, sizeof product);
    // The operands swap places because the inverse of AB is the inverse of B times the inverse of
    // A.
    LiMatrixMultiply(product, b->inverse, a->inverse);
    std::memcpy(a->inverse, product, sizeof product);
    // Uniform factors multiply, 2 and 3 giving 6. A scale of 0, used when there is no single
    // factor, stays 0 whatever it meets.
    a->scale *= b->scale;
    target->flags = static_cast<uint16_t>(flags);
    return 0;
}

// Derives the inverse and scale afresh from the matrix alone. The count may be null, as it is when
// LiTransformConcatenate calls.
LtStatus RlLinearUpdate(LtTransform t, LtInt32 *count)
{
    RlLinearData *d = RlLinear(t);
    RlMatrixClass found;
    RlMatrixClassify(d->matrix, &found);
    if (count)
        *count = 1;
    // Factors can cancel, as a scale by 2 followed by one by 0.5 does. MakeIdentity hands back the
    // data d points to, so d must not be used after it.
    if (found.level == 0) {
        MakeIdentity(t);
        return 0;
    }
    std::memcpy(d->inverse, found.inverse, sizeof d->inverse);
    d->scale = found.scale;
    if (found.reflection)
        t->flags |= kLiTransformReflection;
    return 0;
}

LtStatus LiTransformConcatenate(LtTransform target, LtTransform transform)
{
    if (!target)
        return kRlXformRefused;
    if (!transform)
        return 0;
    const LtStatus status = RlTransformConcatenate(target, transform);
    // Refreshing from the product keeps rounding errors from building up in the separately
    // multiplied inverse, and lets a cancelled product become an identity. The constructors call
    // RlTransformConcatenate directly and skip this step.
    if (IsLinear(target))
        RlLinearUpdate(target, nullptr);
    return status;
}

// ---- Constructors ------------------------------------------------------------

LtStatus LiTransformTranslate(LtTransform transform, const LtFloat vector[3])
{
    // Scratch() also tells whether the module is initialised, so it runs before the arguments are
    // checked.
    _LtTransform *s = Scratch();
    if (!transform || !s || !vector || !Finite3(vector))
        return kRlXformRefused;
    RlLinearData &d = g_rlXform->scratchData;
    LiMatrixCreateTranslation(d.matrix, d.inverse, vector);
    return ApplyScratch(transform, kLiTransformSimilarity, 1);
}

LtStatus LiTransformRotateAxis(LtTransform transform, const LtFloat centre[3], const LtFloat axis[3],
                               LtFloat degrees)
{
    _LtTransform *s = Scratch();
    double unit[3];
    // A null centre is accepted and handed on to LiMatrixCreateAxisRotation, but a centre that is
    // given must be finite.
    if (!transform || !s || !Unit(axis, unit) || !std::isfinite(degrees) || (centre && !Finite3(centre)))
        return kRlXformRefused;
    RlLinearData &d = g_rlXform->scratchData;
    LiMatrixCreateAxisRotation(d.matrix, d.inverse, centre, unit, degrees * kRadiansPerDegree);
    return ApplyScratch(transform, kLiTransformSimilarity, 1);
}

LtStatus LiTransformScale(LtTransform transform, double sx, double sy, double sz)
{
    _LtTransform *s = Scratch();
    if (!transform || !s || !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz))
        return kRlXformRefused;
    LtNat32 flags;
    double scale = 0;
    // Nearly equal factors are treated as uniform with sx standing for the three. Factors of 2, 2,
    // 2 give a similarity of scale 2, and -2, -2, -2 an affine reflection with scale 0.
    if (RlXformNear(sx, sy) && RlXformNear(sx, sz)) {
        if (!(std::fabs(sx) >= kRlXformEpsilon))
            return kRlXformRefused;
        if (sx >= 0) {
            flags = kLiTransformSimilarity;
            scale = sx;
        } else {
            flags = kLiTransformAffine | kLiTransformReflection;
        }
    } else {
        if (!(std::fabs(sx) >= kRlXformEpsilon) || !(std::fabs(sy) >= kRlXformEpsilon) ||
            !(std::fabs(sz) >= kRlXformEpsilon))
            return kRlXformRefused;
        // An odd number of negative factors reflects: -1, 2, 3 multiply to -6 and set the bit,
        // while -1, -2, 3 give 6 and do not.
        flags = kLiTransformAffine | (sx * sy * sz < 0 ? kLiTransformReflection : 0);
    }
    RlLinearData &d = g_rlXform->scratchData;
    LiMatrixSetIdentity(d.matrix);
    LiMatrixSetIdentity(d.inverse);
    const double factors[3] = {sx, sy, sz};
    for (int i = 0; i < 3; ++i) {
        // Index 5 * i walks the diagonal, 0, 5 and 10. Element 15 keeps the 1 from the identity.
        d.matrix[5 * i] = factors[i];
        d.inverse[5 * i] = 1 / factors[i];
    }
    return ApplyScratch(transform, flags, scale);
}

LtStatus LiTransformSkew(LtTransform transform, const LtFloat first[3], const LtFloat second[3],
                         LtFloat degrees)
{
    _LtTransform *s = Scratch();
    double a[3], b[3];
    if (!transform || !s || !Unit(first, a) || !Unit(second, b) || !std::isfinite(degrees))
        return kRlXformRefused;
    RlLinearData &d = g_rlXform->scratchData;
    // A shear the matrix routine can't build has touched only the scratch data, so the caller's
    // transform is unchanged.
    if (LiMatrixCreateShear(d.matrix, d.inverse, a, b, degrees * kRadiansPerDegree) & 2)
        return kRlXformRefused;
    return ApplyScratch(transform, kLiTransformAffine, 0);
}

LtStatus LiTransformMirror(LtTransform transform, const LtFloat point[3], const LtFloat normal[3])
{
    _LtTransform *s = Scratch();
    double n[3];
    if (!transform || !s || !point || !Finite3(point) || !Unit(normal, n))
        return kRlXformRefused;
    RlLinearData &d = g_rlXform->scratchData;
    LiMatrixCreateMirror(d.matrix, d.inverse, point, n);
    // Because concatenation toggles the reflection bit, mirroring a transform twice clears it
    // again.
    return ApplyScratch(transform, kLiTransformAffine | kLiTransformReflection, 0);
}

LtStatus LiTransformRotateMatrix(LtTransform transform, const LtFloat row0[3], const LtFloat row1[3],
                                 const LtFloat row2[3])
{
    _LtTransform *s = Scratch();
    if (!transform || !s || !row0 || !row1 || !row2 || !Finite3(row0) || !Finite3(row1) || !Finite3(row2))
        return kRlXformRefused;
    RlLinearData &d = g_rlXform->scratchData;
    LiMatrixSetIdentity(d.matrix);
    const LtFloat *rows[3] = {row0, row1, row2};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d.matrix[4 * i + j] = rows[i][j];
    double d3 = 0, inverse3[9], scale = 0;
    LtNat32 level = RlMatrix3Classify(d.matrix, &d3, inverse3, &scale);
    LtNat32 flags = level;
    // Identity rows leave nothing to concatenate, so this is success without touching the target.
    if (level == 0)
        return 0;
    if (level == kLiTransformSingular)
        return kRlXformRefused;
    // Evenly scaled rows, such as the identity's times 2, form a similarity but no rotation, and
    // are refused.
    if (level == kLiTransformSimilarity && !RlXformNearOne(scale))
        return kRlXformRefused;
    if (level == kLiTransformAffine) {
        // A rotation with a reflection: determinant -1.
        if (!(std::fabs(d3 + 1) < (std::fabs(d3) + 2) * kRlXformEpsilon))
            return kRlXformRefused;
        flags |= kLiTransformReflection;
    }
    LiMatrixSetIdentity(d.inverse);
    // The 3x3 inverse is packed three to a row and the target four to a row, so row 1, column 2
    // moves from index 5 to index 6.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d.inverse[4 * i + j] = inverse3[3 * i + j];
    return ApplyScratch(transform, flags, scale);
}

// ---- Debug print -------------------------------------------------------------

LtStatus LiTransformDebug(LtTransform transform)
{
    LiDiagnosticBegin(0x10000000, 386, kLiTransformsModule);
    LiDiagnosticGenericPtr(transform);
    LiDiagnosticEnd();
    if (!transform)
        return 0;
    // The kind's letter, then the level bits and the state bits, each a
    // letter when set and a hyphen when clear.
    static const char kKinds[] = "ILPG";
    const int32_t kind = transform->transformClass->kind;
    const LtNat32 flags = transform->flags;
    // Exactly full: the kind, two separators, eight flag characters and the terminator make 12.
    // Another entry in kBits needs a larger buffer and a higher loop bound.
    char code[12];
    // A kind outside 0 to 2 prints as G instead of reading past the letters.
    code[0] = kKinds[kind >= 0 && kind < 3 ? kind : 3];
    code[1] = '#';
    static const struct
    {
        LtNat32 bit;
        char letter;
    } kBits[] = {{kLiTransformSimilarity, 'R'}, {kLiTransformAffine, 'A'},     {kLiTransformProjective, 'P'},
                 {kLiTransformSingular, 'N'},   {kLiTransformReflection, 'R'}, {kLiTransformSpare, 'T'},
                 {kLiTransformDestroyed, 'D'},  {kLiTransformInvalid, 'I'}};
    int at = 2;
    for (int i = 0; i < 8; ++i) {
        // The second separator divides level bits from state bits, which tells the two R letters
        // apart. Kind 1 with only the similarity bit set prints as L#R---#----.
        if (i == 4)
            code[at++] = '#';
        code[at++] = (flags & kBits[i].bit) ? kBits[i].letter : '-';
    }
    code[at] = '\0';
    LiDiagnosticBegin(0x10000000, 366, kLiTransformsModule);
    LiDiagnosticString(code);
    LiDiagnosticInt32(transform->references);
    LiDiagnosticEnd();
    RlTransformClass *c = transform->transformClass;
    return c->debug ? c->debug(transform) : 0;
}
