// Reconstructors: the box (plain mean), triangle (tent weights) and
// Gaussian classes, and the object that runs a class's operations. A
// sample's colour, alpha, normal and pulse position are the shade
// context's own; its transmitted colour is the context's transparency
// result.
#include "ft_vars.h"
#include "limemman.h"
#include "si_contx.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace
{

// Averages the samples of one pixel into a colour, transmitted colour, alpha and unit normal. The
// three classes share their sums, their reset and their final division, and differ only in the
// weight they give a sample. A reconstructor object holds the operations of its class and the
// sums, which have to be reset before each pixel, filled by accumulate and read by value.
constexpr LtStatus kNoMemory = 0x20000006;
// A common factor of every Gaussian weight, which cancels when SumsValue divides by the total
// weight.
constexpr double kGaussianScale = 2.2673644641825876;

LtFunc Func(auto f)
{
    return reinterpret_cast<LtFunc>(f);
}

RlReconstructorSums *SumsOf(void *data)
{
    return static_cast<RlReconstructorSums *>(data);
}

LtStatus SumsCreate(void **data)
{
    auto *sums = static_cast<RlReconstructorSums *>(LiAllocate(sizeof(RlReconstructorSums)));
    if (!sums) {
        *data = nullptr;
        return kNoMemory;
    }
    *sums = RlReconstructorSums{};
    *data = sums;
    return 0;
}

LtStatus SumsDestroy(void *data)
{
    if (data)
        LiDeallocate(data);
    return 0;
}

// Also clears the mark for the first normal, so the next pixel records its own.
LtStatus SumsReset(void *data)
{
    if (data)
        *SumsOf(data) = RlReconstructorSums{};
    return 0;
}

// Adds one sample scaled by w, and the total weight by the same w, so that the later division
// gives a weighted mean. The first normal is kept unscaled as a fallback for SumsValue.
void Add(RlReconstructorSums *s, LtShadeContext c, double w)
{
    s->weight += w;
    for (int i = 0; i < 3; ++i) {
        s->colour[i] += w * c->Co[i];
        s->transparency[i] += w * c->transparencyResult[i];
        s->normal[i] += w * c->N[i];
    }
    s->alpha += w * c->Alpha;
    if (!s->hasFirst) {
        std::memcpy(s->firstNormal, c->N, sizeof s->firstNormal);
        s->hasFirst = true;
    }
}

// The tent of one axis: 2 at the centre, 0 on the border and outside.
double Tent(double s)
{
    // At 0.25 from the centre the weight is 1. NaN fails both comparisons and gives 0.
    return s >= -0.5 && s <= 0.5 ? 2 - 4 * std::fabs(s) : 0;
}

LtStatus BoxAccumulate(void *data, LtShadeContext c)
{
    if (!data || !c)
        return 0;
    Add(SumsOf(data), c, 1);
    return 0;
}

LtStatus TriangleAccumulate(void *data, LtShadeContext c)
{
    if (!data || !c)
        return 0;
    // The smaller tent decides, which makes a pyramid: a pulse at (0.4, 0.2) has tents 1.6 and 0.8
    // and so weighs 0.8.
    const double w = std::fmin(Tent(c->Xo - 0.5), Tent(c->Yo - 0.5));
    // A weight that is not above 0 (NaN too) leaves the sample out.
    if (w > 0)
        Add(SumsOf(data), c, w);
    return 0;
}

LtStatus GaussianAccumulate(void *data, LtShadeContext c)
{
    if (!data || !c)
        return 0;
    const double u = c->Xo - 0.5, v = c->Yo - 0.5, r2 = u * u + v * v;
    // The squared distance reaches 0.5 exactly at the pixel's corners, so the whole pixel is
    // covered. The negated form also leaves out NaN.
    if (!(r2 >= -0.5 && r2 <= 0.5))
        return 0;
    // Before scaling, the weight falls from 1 at the centre to about 0.018 at the middle of a side
    // and 0.0003 at a corner.
    const double w = kGaussianScale * std::exp(-16 * r2);
    if (w > 0)
        Add(SumsOf(data), c, w);
    return 0;
}

// Writes the means into the context. Two box samples of 0.8 and 0.1 have weight 2 and give 0.45.
LtStatus SumsValue(void *data, LtShadeContext c)
{
    if (!c)
        return 2;
    const RlReconstructorSums *s = data ? SumsOf(data) : nullptr;
    // No accepted sample, or a NaN weight: alpha becomes 0 and the other fields stay as they were,
    // which avoids dividing by zero.
    if (!s || !(s->weight > 0)) {
        c->Alpha = 0;
        return 2;
    }
    const double w = s->weight;
    double n[3];
    for (int i = 0; i < 3; ++i) {
        c->Co[i] = s->colour[i] / w;
        c->transparencyResult[i] = s->transparency[i] / w;
        n[i] = s->normal[i] / w;
    }
    c->Alpha = s->alpha / w;
    // The mean of unit normals is usually shorter than 1: (1, 0, 0) and (0, 1, 0) average to
    // length 0.707, so it is scaled back to unit length.
    double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0) || !std::isfinite(length)) {
        // Opposed normals cancelled: the first sample's normal stands.
        std::memcpy(n, s->firstNormal, sizeof n);
        length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    }
    // If the fallback normal has no usable length either, it is written unscaled.
    for (int i = 0; i < 3; ++i)
        c->N[i] = length > 0 && std::isfinite(length) ? n[i] / length : n[i];
    return 0;
}

// The array order is the code order read by LiReconstructorCreate: create, destroy, reset,
// accumulate, value.
LtStatus ClassAnswer(LtNat32 code, LtData *value, RlDataContextFunc accumulate)
{
    const LtFunc operations[] = {Func(SumsCreate), Func(SumsDestroy), Func(SumsReset), Func(accumulate),
                                 Func(SumsValue)};
    return RlFilterClassAnswer(code, value, operations);
}

} // namespace

LtStatus LiReconstructorBox(LtNat32 code, LtData *value)
{
    return ClassAnswer(code, value, BoxAccumulate);
}

LtStatus LiReconstructorTriangle(LtNat32 code, LtData *value)
{
    return ClassAnswer(code, value, TriangleAccumulate);
}

LtStatus LiReconstructorGaussian(LtNat32 code, LtData *value)
{
    return ClassAnswer(code, value, GaussianAccumulate);
}

// Looks up the class's operations once and keeps them in the object. Null comes back if the
// module, its list or the class's data is unavailable.
LtReconstructor LiReconstructorCreate(LtFilterClassFunc classFunction)
{
    RlFilterModule *m = RlFilterModuleGet();
    if (!m || !m->reconstructors || !classFunction)
        return nullptr;
    auto *r = static_cast<RlReconstructor *>(LiFreeListAllocate(m->reconstructors));
    if (!r)
        return nullptr;
    *r = RlReconstructor{};
    r->classFunction = classFunction;
    // From the first code the class refuses, that operation and every
    // later one are absent.
    LtFunc ops[5] = {};
    bool refused = false;
    for (LtNat32 code = 0; code < 5 && !refused; ++code)
        ops[code] = RlFilterClassAsk(classFunction, code, &refused);
    r->create = reinterpret_cast<RlDataCreateFunc>(ops[0]);
    r->destroy = reinterpret_cast<RlDataFunc>(ops[1]);
    r->reset = reinterpret_cast<RlDataFunc>(ops[2]);
    r->accumulate = reinterpret_cast<RlDataContextFunc>(ops[3]);
    r->value = reinterpret_cast<RlDataContextFunc>(ops[4]);
    // An object without data would be of no use to the other operations, so it goes straight back
    // to the list.
    if (r->create && (r->create(&r->data) != 0 || !r->data)) {
        LiFreeListDeallocate(m->reconstructors, r);
        return nullptr;
    }
    return r;
}

// The sums are released through the class before the object returns to its list; a null handle
// gives 0.
LtStatus LiReconstructorDestroy(LtReconstructor r)
{
    if (!r)
        return 0;
    LtStatus status = r->destroy ? r->destroy(r->data) : 0;
    if (RlFilterModule *m = RlFilterModuleGet(); m && m->reconstructors)
        LiFreeListDeallocate(m->reconstructors, r);
    return status;
}

LtStatus LiReconstructorReset(LtReconstructor r)
{
    return r && r->reset ? r->reset(r->data) : 0;
}

LtStatus LiReconstructorAccumulate(LtReconstructor r, LtShadeContext context)
{
    return r && r->accumulate ? r->accumulate(r->data, context) : 0;
}

LtStatus LiReconstructorValue(LtReconstructor r, LtShadeContext context)
{
    // Gives the same outcome as a pixel without samples, alpha 0 and status 2, so callers need no
    // separate case.
    if (!r || !r->value) {
        if (context)
            context->Alpha = 0;
        return 2;
    }
    return r->value(r->data, context);
}
