// The anisotropic terms' reflectance classes: class 9 sums the thread
// surface's diffuse light and class 10 its specular light over the visible
// light samples of a shading point; the term calls hand the class their
// arguments for one call and run the kit's generic reflectance term.
#include "limemman.h"
#include "pr_aniso.h"
#include "sh_light.h"
#include "sh_pipe.h"
#include "sh_rclas.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

constexpr LtNat32 kShadingModule = 5;

template <typename T>
LtFunc Fn(T f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Sums one class's values over the ring of visible samples, each sample
// once, and keeps the result in the class's cache.
LtStatus Evaluate(RlReflectanceClass *k, RlShaderGlobals *g, LtLightSample ring, double *out, bool diffuse)
{
    auto *d = k ? static_cast<RlAnisotropicTermData *>(k->data) : nullptr;
    if (!d || !g || !g->N || !out)
        return kRlProRefused;
    double sum[3] = {0, 0, 0};
    for (LtLightSample s = ring; s;) {
        const double value = RlAnisotropicSampleValue(*d, g->N, g->unitI, s->direction, diffuse);
        for (int i = 0; i < 3; ++i)
            sum[i] += value * s->colour[i];
        s = s->visible;
        if (s == ring)
            break;
    }
    double *cache = diffuse ? d->diffuseCache : d->specularCache;
    for (int i = 0; i < 3; ++i) {
        if (cache)
            cache[i] = sum[i];
        out[i] += sum[i];
    }
    return 0;
}

LtStatus EvaluateDiffuse(RlReflectanceClass *k, RlShaderGlobals *g, LtLightSample ring, double *out)
{
    return Evaluate(k, g, ring, out, true);
}

LtStatus EvaluateSpecular(RlReflectanceClass *k, RlShaderGlobals *g, LtLightSample ring, double *out)
{
    return Evaluate(k, g, ring, out, false);
}

template <typename T>
T *Duplicate(const T *from, size_t count)
{
    if (!from)
        return nullptr;
    auto *to = static_cast<T *>(LiAllocate(count * sizeof(T)));
    if (to)
        std::memcpy(to, from, count * sizeof(T));
    return to;
}

LtStatus FreeData(RlReflectanceClass *, void *copy)
{
    auto *d = static_cast<RlAnisotropicTermData *>(copy);
    if (!d)
        return 0;
    LiDeallocate(d->table);
    LiDeallocate(d->diffuseCache);
    LiDeallocate(d->specularCache);
    LiDeallocate(d->cross);
    LiDeallocate(d);
    return 0;
}

LtStatus CopyData(RlReflectanceClass *k, void **copy)
{
    if (!k || !copy)
        return kRlProRefused;
    *copy = nullptr;
    auto *to = static_cast<RlAnisotropicTermData *>(LiAllocate(sizeof(RlAnisotropicTermData)));
    if (!to)
        return kRlProSetNoMemory;
    std::memset(to, 0, sizeof *to);
    if (const auto *from = static_cast<const RlAnisotropicTermData *>(k->data)) {
        *to = *from;
        to->table = Duplicate(from->table, 1);
        to->diffuseCache = Duplicate(from->diffuseCache, 3);
        to->specularCache = Duplicate(from->specularCache, 3);
        to->cross = Duplicate(from->cross, 3);
        if ((from->table && !to->table) || (from->diffuseCache && !to->diffuseCache) ||
            (from->specularCache && !to->specularCache) || (from->cross && !to->cross)) {
            FreeData(k, to);
            return kRlProSetNoMemory;
        }
    }
    *copy = to;
    return 0;
}

// Two optional arrays hold the same bits.
template <typename T>
bool SameBits(const T *a, const T *b, size_t count)
{
    if (!a || !b)
        return a == b;
    return std::memcmp(a, b, count * sizeof(T)) == 0;
}

LtStatus CompareData(RlReflectanceClass *, void *a, void *b, LtNat32 *differ)
{
    if (!differ)
        return kRlProRefused;
    const auto *x = static_cast<const RlAnisotropicTermData *>(a);
    const auto *y = static_cast<const RlAnisotropicTermData *>(b);
    if (!x || !y) {
        *differ = 0;
        return 0;
    }
    constexpr double kClose = 0.0001;
    const bool same = std::fabs(x->exponent - y->exponent) < kClose &&
                      std::fabs(x->spacing - y->spacing) < kClose &&
                      std::fabs(x->height - y->height) < kClose && SameBits(x->cross, y->cross, 3) &&
                      SameBits(x->diffuseCache, y->diffuseCache, 3) &&
                      SameBits(x->specularCache, y->specularCache, 3) && SameBits(x->table, y->table, 1);
    *differ = same ? 0 : 1;
    return 0;
}

LtStatus MakeClass(LtNat32 id, LtFunc evaluate)
{
    RlReflectanceClass *k = LiReflectanceClassCreate(id);
    if (!k)
        return kRlProRefused;
    LtStatus status = LiReflectanceClassSetMethod(k, kRlMethodEvaluate, evaluate);
    status |= LiReflectanceClassSetMethod(k, kRlMethodCopy, Fn(CopyData));
    status |= LiReflectanceClassSetMethod(k, kRlMethodFree, Fn(FreeData));
    status |= LiReflectanceClassSetMethod(k, kRlMethodCompare, Fn(CompareData));
    return status;
}

// The class of an id when it is this module's: its evaluate method is one
// of the two above.
RlReflectanceClass *OwnClass(LtNat32 id)
{
    RlReflectanceClass *k = RlReflectanceClassGet(id);
    const LtFunc evaluate = id == kRlAnisotropicDiffuseClass ? Fn(EvaluateDiffuse) : Fn(EvaluateSpecular);
    return k && k->methods[kRlMethodEvaluate] == evaluate ? k : nullptr;
}

LtStatus Term(LtNat32 id, RlAnisotropicTable *table, double *colour, double n, const double *cross, double d,
              double h)
{
    if (!colour)
        return kRlProRefused;
    colour[0] = colour[1] = colour[2] = 0;
    RlAnisotropicTermSettings(&n, &d, &h);
    double diffuseCache[3] = {0, 0, 0}, specularCache[3] = {0, 0, 0};
    // The evaluation replaces the cross direction by the one square to the
    // normal that it used: it works on a copy, not on the shader's value.
    double across[3] = {0, 0, 0};
    if (cross)
        std::memcpy(across, cross, sizeof across);
    RlAnisotropicTermData data{table, diffuseCache, specularCache, n, across, d, h};
    RlReflectanceClass *k = OwnClass(id);
    if (k)
        LiReflectanceClassSetData(k, &data);
    // Without the class the generic term reports the failure.
    const LtStatus status = LiGenericReflectanceTerm(k, colour);
    if (k)
        LiReflectanceClassSetData(k, nullptr);
    return status;
}

} // namespace

LtStatus RlAnisotropicClassesCreate()
{
    // The classes live in the shading module's class table; without the
    // module started there is none, and the terms report their failure.
    if (LiModuleIsInitialised(kShadingModule, 0) != 0)
        return 0;
    return MakeClass(kRlAnisotropicDiffuseClass, Fn(EvaluateDiffuse)) |
           MakeClass(kRlAnisotropicSpecularClass, Fn(EvaluateSpecular));
}

LtStatus RlAnisotropicClassesDestroy()
{
    LtStatus status = 0;
    for (LtNat32 id : {kRlAnisotropicDiffuseClass, kRlAnisotropicSpecularClass})
        if (RlReflectanceClass *k = OwnClass(id))
            status |= LiReflectanceClassDestroy(k);
    return status;
}

LtStatus LiAnisotropicDiffuseTerm(RlAnisotropicTable *table, double *colour, double n, const double *cross,
                                  double d, double h)
{
    return Term(kRlAnisotropicDiffuseClass, table, colour, n, cross, d, h);
}

LtStatus LiAnisotropicSpecularTerm(RlAnisotropicTable *table, double *colour, double n, const double *cross,
                                   double d, double h)
{
    return Term(kRlAnisotropicSpecularClass, table, colour, n, cross, d, h);
}
