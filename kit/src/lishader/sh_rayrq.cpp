// Ray-trace requests, the built-in reflectance classes and their
// evaluation methods, the term calls and the reflectance-term callbacks.
#include "sh_rayrq.h"
#include "sh_rclas.h"
#include "sh_plgin.h"
#include "limemman.h"

#include <cmath>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;

double Dot(const double *a, const double *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double Length(const double *a)
{
    return std::sqrt(Dot(a, a));
}

// Unit vector of v, or the fallback when v has no length.
void NormaliseOr(double *v, const double *fallback)
{
    double l = Length(v);
    for (int i = 0; i < 3; ++i)
        v[i] = l > 0 ? v[i] / l : fallback[i];
}

void Set3(double *out, double a, double b, double c)
{
    out[0] = a;
    out[1] = b;
    out[2] = c;
}

// The samples of a ring linked through their visible links: stops at a
// null link or back at the first.
template <class F>
void EachSample(LtLightSample ring, F &&f)
{
    // The link is read after the call, so f may change a sample's colour but must leave its
    // visible link intact. A null ring makes no calls.
    for (LtLightSample s = ring; s;) {
        f(s);
        s = s->visible;
        if (s == ring)
            break;
    }
}

// The members of a reference ring known by its last member.
template <class F>
void EachReference(RlGenericReference *list, F &&f)
{
    if (!list)
        return;
    // A list known by its last member starts at last->next: for the ring A, B, C held by C the
    // visits run A, B, C. A member with a null next is visited alone. There is no early exit, so
    // callers that want one member must guard for it themselves.
    RlGenericReference *first = list->next ? list->next : list;
    RlGenericReference *r = first;
    do {
        f(r->data);
        r = r->next;
    } while (r && r != first);
}

// The one-shot integer exponent of a shader global: used once, then
// cleared, so later samples and calls use the term's exponent.
double OneShotPower(LtInt32 &global, double x, double exponent)
{
    // Zero means that no integer exponent is set. With the global at 10 and three lit samples, the
    // first gets x to the 10th and the other two get x to the term's exponent. Negative values go
    // through std::pow because LiIntPower takes an unsigned exponent.
    if (global) {
        LtInt32 n = global;
        global = 0;
        return n > 0 ? LiIntPower(x, static_cast<uint32_t>(n)) : std::pow(x, static_cast<double>(n));
    }
    return std::pow(x, exponent);
}

// The term arguments of each built-in class.
using ExponentArgs = RlExponentTermArgs;
using SolidArgs = RlSolidTermArgs;
using ConductorArgs = RlConductorTermArgs;
using SchlickArgs = RlSchlickTermArgs;
using NormalArgs = RlNormalTermArgs;
using NormalExponentArgs = RlNormalExponentTermArgs;
using ShadowArgs = RlShadowTermArgs;

// V = -I, the direction from the point towards the eye.
void Viewer(const RlShaderGlobals *g, double *v)
{
    Set3(v, -g->unitI[0], -g->unitI[1], -g->unitI[2]);
}

// Adds to out and does not clear it, as the evaluation methods below do too; the callers hand in a
// zeroed colour. The weight is the factor already stored in the sample, so no normal or arguments
// are read, which lets class 12 share the method.
LtStatus EvaluateDiffuse(RlReflectanceClass *, RlShaderGlobals *, LtLightSample ring, double *out)
{
    EachSample(ring, [&](LtLightSample s) {
        for (int i = 0; i < 3; ++i)
            out[i] += s->diffuse * s->colour[i];
    });
    return 0;
}

// Specular lobe about the half vector H = L - I with normal n.
void SpecularAbout(RlShaderGlobals *g, const double *n, double exponent, LtLightSample ring, double *out)
{
    EachSample(ring, [&](LtLightSample s) {
        double h[3];
        for (int i = 0; i < 3; ++i)
            h[i] = s->direction[i] - g->unitI[i];
        // This test comes before the one-shot exponent is read, so a sample behind the normal does
        // not use it up. It also catches a zero half vector, whose dot product is 0, before the
        // division by its length.
        double nh = Dot(n, h);
        if (nh <= 0)
            return;
        // Only h is divided by its length here, so the value is a cosine just when n has unit
        // length.
        double p = OneShotPower(g->specular_power, nh / Length(h), exponent);
        for (int i = 0; i < 3; ++i)
            out[i] += p * s->colour[i];
    });
}

LtStatus EvaluateSpecular(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample ring, double *out)
{
    if (!g->N)
        return 0;
    SpecularAbout(g, g->N, static_cast<ExponentArgs *>(c->data)->exponent, ring, out);
    return 0;
}

// The same lobe as EvaluateSpecular, about the caller's normal instead of the shading normal. It
// still takes the one-shot exponent from specular_power.
LtStatus EvaluateSpecularWithNormal(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample ring,
                                    double *out)
{
    auto *a = static_cast<NormalExponentArgs *>(c->data);
    if (!a->normal)
        return 0;
    SpecularAbout(g, a->normal, a->exponent, ring, out);
    return 0;
}

LtStatus EvaluatePhong(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample ring, double *out)
{
    if (!g->N)
        return 0;
    // R: the incident direction mirrored about the normal.
    const double *n = g->N, *in = g->unitI;
    // With n = (0,0,1) and a ray coming straight down, in = (0,0,-1), d is -1 and r becomes
    // (0,0,1), back towards the eye.
    double d = Dot(n, in), r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = in[i] - 2 * d * n[i];
    double exponent = static_cast<ExponentArgs *>(c->data)->exponent;
    EachSample(ring, [&](LtLightSample s) {
        double rl = Dot(r, s->direction);
        // A positive dot product also proves that r has length, so the division below cannot be by
        // zero. Rejected samples leave phong_power unused.
        if (rl <= 0)
            return;
        double p = OneShotPower(g->phong_power, rl / Length(r), exponent);
        for (int i = 0; i < 3; ++i)
            out[i] += p * s->colour[i];
    });
    return 0;
}

// Works out the cosine afresh from the caller's normal; the factor stored in the sample is not
// used here.
LtStatus EvaluateDiffuseWithNormal(RlReflectanceClass *c, RlShaderGlobals *, LtLightSample ring, double *out)
{
    const double *n = static_cast<NormalArgs *>(c->data)->normal;
    if (!n)
        return 0;
    // Not clamped: a normal facing away from the light subtracts.
    EachSample(ring, [&](LtLightSample s) {
        double f = Dot(s->direction, n);
        for (int i = 0; i < 3; ++i)
            out[i] += f * s->colour[i];
    });
    return 0;
}

// The half vector of the solid terms for a sample; false when the sample
// lies beyond the critical angle.
bool SolidHalfVector(const RlShaderGlobals *g, const double *ln, double index, double *h)
{
    double v[3];
    Viewer(g, v);
    // Inside the solid the bound is the cosine of the critical angle, with the index turned so
    // that it is at most 1: index 1.5 rejects lv below 0.667, index 0.5 rejects lv below 0.5. The
    // half vector is then the one for refraction, with v scaled by the index. Outside, v - ln is
    // the usual reflection half vector, since ln points from the light to the surface.
    if (g->inside_solid) {
        double lv = Dot(ln, v);
        if (index >= 1 ? lv < 1 / index : lv < index)
            return false;
        for (int i = 0; i < 3; ++i)
            h[i] = ln[i] - index * v[i];
    } else {
        for (int i = 0; i < 3; ++i)
            h[i] = v[i] - ln[i];
    }
    // The shading normal stands in for a half vector without length, so callers must have checked
    // that N is not null.
    NormaliseOr(h, g->N);
    return true;
}

double ClampedPower(double nh, double exponent)
{
    // The test keeps a negative base away from std::pow, which gives NaN for a fractional
    // exponent.
    return nh >= 0 ? std::pow(nh, exponent) : 0;
}

LtStatus EvaluateSpecularSolid(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample ring, double *out)
{
    if (!g->N)
        return 0;
    auto *a = static_cast<SolidArgs *>(c->data);
    EachSample(ring, [&](LtLightSample s) {
        double ln[3] = {-s->direction[0], -s->direction[1], -s->direction[2]}, h[3];
        // A sample beyond the critical angle is skipped by itself; the rest of the ring still
        // counts.
        if (!SolidHalfVector(g, ln, a->index, h))
            return;
        double p = ClampedPower(Dot(g->N, h), a->exponent);
        for (int i = 0; i < 3; ++i)
            out[i] += p * s->colour[i];
    });
    return 0;
}

LtStatus EvaluateSpecularSolidFresnel(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample ring,
                                      double *out)
{
    if (!g->N)
        return 0;
    auto *a = static_cast<SolidArgs *>(c->data);
    EachSample(ring, [&](LtLightSample s) {
        double ln[3] = {-s->direction[0], -s->direction[1], -s->direction[2]}, h[3];
        if (!SolidHalfVector(g, ln, a->index, h))
            return;
        double f = 0;
        if (RlFresnelSolidReflect(a->index, ln, h, &f) != 0)
            return;
        // Inside the solid the light has come through the surface, so it is weighted by what is
        // not reflected: a coefficient of 0.04 gives 0.96 inside and 0.04 outside. A sample whose
        // coefficient cannot be worked out adds nothing.
        double p = ClampedPower(Dot(g->N, h), a->exponent) * (g->inside_solid ? 1 - f : f);
        for (int i = 0; i < 3; ++i)
            out[i] += p * s->colour[i];
    });
    return 0;
}

LtStatus EvaluateSpecularFresnel(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample ring, double *out)
{
    auto *a = static_cast<ConductorArgs *>(c->data);
    // The n and k arrays belong to the caller of the term; if either is missing the term adds
    // nothing and still answers 0.
    if (!g->N || !a->n || !a->k)
        return 0;
    double v[3];
    Viewer(g, v);
    EachSample(ring, [&](LtLightSample s) {
        double ln[3] = {-s->direction[0], -s->direction[1], -s->direction[2]}, h[3];
        for (int i = 0; i < 3; ++i)
            h[i] = v[i] - ln[i];
        NormaliseOr(h, g->N);
        // One reflection coefficient per colour channel, so the highlight can be tinted even under
        // white light.
        double f[3] = {};
        RlFresnelReflect(a->n, a->k, ln, h, f);
        double p = ClampedPower(Dot(g->N, h), a->exponent);
        for (int i = 0; i < 3; ++i)
            out[i] += p * f[i] * s->colour[i];
    });
    return 0;
}

LtStatus EvaluateSchlick(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample ring, double *out)
{
    if (!g->N)
        return 0;
    auto *a = static_cast<SchlickArgs *>(c->data);
    double v[3];
    Viewer(g, v);
    EachSample(ring, [&](LtLightSample s) {
        double ln[3] = {-s->direction[0], -s->direction[1], -s->direction[2]};
        double f = RlFresnelReflectCoeff(ln, a->index, a->b, a->p, a->q);
        // One factor serves all three channels. The microfacet function takes the light's travel
        // direction, not the direction towards the light, because it forms the half vector as V -
        // L.
        double m = LiMicroFacetSchlick(g->N, v, ln, a->roughness) * f;
        // The sample itself carries the weighted colour afterwards.
        for (int i = 0; i < 3; ++i) {
            s->colour[i] *= m;
            out[i] += s->colour[i];
        }
    });
    return 0;
}

// Ignores the ring it is given and lights the point itself, walking the light list and summing two
// passes per light: u from the call with flag 0 and sh from the call with flag 1. The answer is
// the ratio sh / u per channel, 1 meaning no light lost. An empty light list answers 1.
LtStatus EvaluateShadow(RlReflectanceClass *c, RlShaderGlobals *g, LtLightSample, double *out)
{
    auto *a = static_cast<ShadowArgs *>(c->data);
    LtShaderReference *lights = LiLightListGet();
    if (!lights) {
        for (int i = 0; i < 3; ++i)
            out[i] += 1;
        return 0;
    }
    double u[3] = {}, sh[3] = {};
    bool lit = false, shadowed = false;
    LtStatus status = 0;
    EachReference(reinterpret_cast<RlGenericReference *>(lights), [&](void *member) {
        auto light = static_cast<LtShader>(member);
        LtGenericLight record = LiLightAliasGetLight(light);
        // A light takes part when its type shares a bit with the mask. Type 1 is left out whatever
        // the mask says.
        if (!record || record->type == 1 || !(record->type & a->mask))
            return;
        LtLightSample samples = nullptr;
        status |= LiLightIlluminatePoint(light, 0, g->prim, g->poly, g->P, g->N, 0.0, 1.0, 0.1, &samples);
        EachSample(samples, [&](LtLightSample s) {
            lit = true;
            for (int i = 0; i < 3; ++i)
                u[i] += s->colour[i];
        });
        // Cleared before the second pass so that a call which sets nothing cannot leave the first
        // pass's ring to be counted again.
        samples = nullptr;
        status |= LiLightIlluminatePoint(light, 1, g->prim, g->poly, g->P, g->N, 0.0, 1.0, 0.1, &samples);
        EachSample(samples, [&](LtLightSample s) {
            shadowed = true;
            for (int i = 0; i < 3; ++i)
                sh[i] += s->colour[i];
        });
    });
    double answer[3];
    // Equal sums answer 1 directly, which also covers two black sums, where the ratio below would
    // give 0. When no light reached the point in the first pass, mode 2 answers 1 and other modes
    // fall through to the ratio.
    if ((!lit && a->mode == 2) || (shadowed && sh[0] == u[0] && sh[1] == u[1] && sh[2] == u[2])) {
        Set3(answer, 1, 1, 1);
    } else {
        // With u = (2, 2, 1) and sh = (1, 0.5, 0) the answer is (0.5, 0.25, 0). A channel without
        // light in u answers 0 instead of dividing by zero.
        for (int i = 0; i < 3; ++i)
            answer[i] = u[i] != 0 ? sh[i] / u[i] : 0;
        // The level is a floor for the largest channel, and scaling all three keeps their
        // proportions: level 0.6 on (0.5, 0.25, 0) multiplies by 1.2 and gives (0.6, 0.3, 0). A
        // black answer has no proportions to keep and becomes an even grey of that level.
        if (a->level != 0) {
            double m = std::fmax(answer[0], std::fmax(answer[1], answer[2]));
            if (m == 0)
                Set3(answer, a->level, a->level, a->level);
            else if (a->level > m)
                for (double &x : answer)
                    x *= a->level / m;
        }
    }
    for (int i = 0; i < 3; ++i)
        out[i] += answer[i];
    return status;
}

// The built-in classes in the order they are made, with their methods.
struct BuiltIn
{
    LtNat32 id;
    RlReflectanceEvaluateFunc evaluate;
    // True gives the class the group method that runs its evaluation even without samples.
    bool always;
};
// The ids are not in ascending order, and the position in this table, not the id, decides what is
// undone when making a class fails. The shadow class needs the always flag because it gathers its
// own light and must answer without a ring.
const BuiltIn kBuiltIns[] = {
    {0, EvaluateDiffuse, false},
    {1, EvaluateSpecular, false},
    {5, EvaluatePhong, false},
    {6, EvaluateSchlick, false},
    {4, EvaluateSpecularFresnel, false},
    {3, EvaluateSpecularSolidFresnel, false},
    {2, EvaluateSpecularSolid, false},
    {7, EvaluateDiffuseWithNormal, false},
    {8, EvaluateSpecularWithNormal, false},
    {11, EvaluateShadow, true},
    {12, EvaluateDiffuse, true},
};

// Runs a term: a copy of the class record on the stack carries the
// arguments, so render threads sharing the class table never write it.
LtStatus Term(LtNat32 id, void *args, double *out)
{
    if (!out)
        return kBadArgument;
    RlShadingContext *c = RlShadingContextGet();
    RlReflectanceClass *registered = RlReflectanceClassGet(id);
    if (!c || !registered)
        return kBadArgument;
    RlReflectanceClass local = *registered;
    // The arguments live on the stack of the calling term function. That is enough, as the term is
    // finished before this returns, but a callback must not keep the data pointer.
    local.data = args;
    return LiGenericReflectanceTerm(&local, out);
}

// Calls the tracer set on the context (none answers 0) with the pixel
// polygon test off for the traced ray, restored after it.
LtStatus TraceWithoutPixelPolygon(RlShadingContext *c, double *out, LtInt32 kind, const double *origin,
                                  const double *direction, double weight)
{
    // The old value is kept instead of assuming 1, because a traced ray can shade a point that
    // traces again: the inner call finds 0 and must put 0 back, and only the outermost call
    // restores the original setting.
    const LtInt32 pixelPolygon = c->pixelPolygonEnabled;
    c->pixelPolygonEnabled = 0;
    auto trace = reinterpret_cast<RlRayTraceFunc>(c->rayTraceCallback);
    const LtStatus status = trace ? trace(out, kind, origin, direction, weight) : 0;
    c->pixelPolygonEnabled = pixelPolygon;
    return status;
}

// Sends the begin event, saves the shader globals, marks them with the ray kind, traces, restores
// them and sends the end event. The end event is always beginEvent + 1 and is sent even when the
// push fails, so listeners see matched pairs.
LtStatus Request(LtInt32 kind, LtNat32 beginEvent, double *out, const double *origin, const double *direction,
                 double weight)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals || !out || !origin || !direction)
        return kBadArgument;
    // Holds the caller's pointers, not copies, so a listener that wants the ray later has to copy
    // the numbers.
    RlRayEventData event{origin, direction};
    LiEventSignal(beginEvent, &event);
    LtStatus status = RlShaderGlobalsPush(c);
    if (status == 0) {
        RlShaderGlobals *g = c->shaderGlobals;
        g->sample_type = kind;
        // Done after the push, so the change of material lasts for this ray and what it spawns,
        // and is undone by the pop.
        if (kind == kRlRayRefracted && c->refractionTracking) {
            if (!g->inside_solid) {
                g->insideMaterial = g->material;
            } else {
                // Leaving: the nearest earlier ray state inside another
                // material, or none.
                LtMaterial current = g->insideMaterial, next = nullptr;
                // The chain runs from the newest saved state to the oldest. For a ray that entered
                // glass and then water inside it, leaving the water skips states that are still in
                // water and stops at glass. A state in no material also differs from the current
                // one, so it ends the search with null.
                for (RlShaderGlobals *s = g->saved; s; s = s->saved)
                    if (s->insideMaterial != current) {
                        next = s->insideMaterial;
                        break;
                    }
                g->insideMaterial = next;
            }
        }
        status = TraceWithoutPixelPolygon(c, out, kind, origin, direction, weight);
        RlShaderGlobalsPop(c);
    }
    LiEventSignal(beginEvent + 1, &event);
    return status;
}

} // namespace

LtStatus RlReflectanceClassesInitialise(void)
{
    if (!RlShadingContextGet())
        return kBadArgument;
    // Without a class table there is nothing to fill; the step still answers 0, and the term
    // functions then find no class and answer 0x20000012.
    if (RlReflectanceClassTableInitialise() != 0)
        return 0;
    for (size_t made = 0; made < sizeof(kBuiltIns) / sizeof(kBuiltIns[0]); ++made) {
        const BuiltIn &b = kBuiltIns[made];
        // A class that is already registered is reused and gets its two methods set again, so a
        // repeated call makes no duplicates.
        RlReflectanceClass *k = RlReflectanceClassGet(b.id);
        if (!k)
            k = LiReflectanceClassCreate(b.id);
        if (!k) {
            // Shading then has no terms; the step itself still succeeds.
            for (size_t i = 0; i < made; ++i)
                if (RlReflectanceClass *gone = RlReflectanceClassGet(kBuiltIns[i].id))
                    LiReflectanceClassDestroy(gone);
            return 0;
        }
        // The group functions read these slots by number, 0 for the evaluation and 6 for the group
        // method, so the two constants must keep those values. The stored type is generic, and
        // each reader must cast back to the exact signature.
        k->methods[kRlMethodEvaluate] = reinterpret_cast<LtFunc>(b.evaluate);
        k->methods[kRlMethodGroupEvaluate] =
            reinterpret_cast<LtFunc>(b.always ? RlLightGroupEvaluateAlways : RlLightGroupEvaluate);
    }
    return 0;
}

// Looks each class up before destroying it, so classes that were never made or were already taken
// back are passed over.
LtStatus RlReflectanceClassesTerminate(void)
{
    for (const BuiltIn &b : kBuiltIns)
        if (RlReflectanceClass *k = RlReflectanceClassGet(b.id))
            LiReflectanceClassDestroy(k);
    return 0;
}

// Lights the group for the light terms in the mask, then evaluates the class over the samples this
// produced. evaluated stays 0 when there were no lights, samples or method, which tells the caller
// that out was not touched.
LtStatus RlLightGroupEvaluate(RlReflectanceClass *k, RlShaderGlobals *g, LtLightGroup group, LtNat32 mask,
                              double *out, LtNat32 *evaluated)
{
    *evaluated = 0;
    if (!group || !group->lights)
        return 0;
    // Must come before visibleSamples is read, as that ring is the result of this call.
    LtStatus status = RlLightGroupIlluminate(g->context, group, mask);
    LtLightSample samples = group->visibleSamples;
    if (samples && k->methods[0]) {
        status |= reinterpret_cast<RlReflectanceEvaluateFunc>(k->methods[0])(k, g, samples, out);
        *evaluated = 1;
    }
    return status;
}

// Runs the class whatever the lighting gives: a missing group or a group without samples passes a
// null ring, and evaluated is set to 1 regardless. The shadow class depends on this.
LtStatus RlLightGroupEvaluateAlways(RlReflectanceClass *k, RlShaderGlobals *g, LtLightGroup group,
                                    LtNat32 mask, double *out, LtNat32 *evaluated)
{
    *evaluated = 0;
    LtLightSample samples = nullptr;
    LtStatus status = 0;
    if (group) {
        status = RlLightGroupIlluminate(g->context, group, mask);
        samples = group->visibleSamples;
    }
    if (k->methods[0])
        status |= reinterpret_cast<RlReflectanceEvaluateFunc>(k->methods[0])(k, g, samples, out);
    *evaluated = 1;
    return status;
}

namespace
{

LtStatus GroupMethod(RlReflectanceClass *k, RlShaderGlobals *g, LtLightGroup group, LtNat32 mask, double *out,
                     LtNat32 *evaluated)
{
    auto method = reinterpret_cast<RlReflectanceGroupFunc>(k->methods[6]);
    *evaluated = 0;
    // A class without a group method counts as not evaluated and is no error.
    return method ? method(k, g, group, mask, out, evaluated) : 0;
}

} // namespace

// Picks the first group of the active list, or the default group when the list is empty. Null
// means that the term has nothing to do and its colour stays black.
LtLightGroup RlReflectanceTermSingleGroup(RlShadingContext *c, RlReflectanceClass *k)
{
    LtLightGroup group = nullptr;
    EachReference(c->lightGroups.active, [&](void *member) {
        // The walk cannot stop early, so this test is what keeps the first member from being
        // replaced by later ones.
        if (!group)
            group = static_cast<LtLightGroup>(member);
    });
    if (!group)
        group = c->lightGroups.defaultGroup;
    // The always-evaluating classes run over an empty ring too.
    if (!group || (!group->lights && k->methods[6] != reinterpret_cast<LtFunc>(RlLightGroupEvaluateAlways)))
        return nullptr;
    return group;
}

LtStatus RlReflectanceGroupMethod(RlReflectanceClass *k, RlShaderGlobals *g, LtLightGroup group, LtNat32 mask,
                                  double *out, LtNat32 *evaluated)
{
    return GroupMethod(k, g, group, mask, out, evaluated);
}

void RlReflectanceGroupAdd(LtLightGroup group, const double *part, double *out)
{
    // A part of 0.5 in a non-default group with scaled colour 2 adds 1.0; in the default group it
    // adds 0.5.
    for (int i = 0; i < 3; ++i)
        out[i] += group->nonDefault ? part[i] * group->scaledColour[i] : part[i];
}

LtStatus RlReflectanceTermSingle(RlShadingContext *c, RlReflectanceClass *k, double *out)
{
    Set3(out, 0, 0, 0);
    LtLightGroup group = RlReflectanceTermSingleGroup(c, k);
    if (!group)
        return 0;
    LtNat32 evaluated = 0;
    // The evaluated answer can be dropped here: out was cleared above, so a group that did not run
    // leaves it black.
    return GroupMethod(k, c->shaderGlobals, group, kRlLightMaskAll, out, &evaluated);
}

LtStatus RlReflectanceTermGroups(RlShadingContext *c, RlReflectanceClass *k, double *out)
{
    Set3(out, 0, 0, 0);
    LtStatus status = 0;
    EachReference(c->lightGroups.active, [&](void *member) {
        auto group = static_cast<LtLightGroup>(member);
        // Needs to start at zero for each group, because the methods add to it and the group's own
        // colour is applied to this part alone.
        double part[3] = {};
        LtNat32 evaluated = 0;
        status |= GroupMethod(k, c->shaderGlobals, group, kRlLightMaskAll, part, &evaluated);
        if (evaluated)
            RlReflectanceGroupAdd(group, part, out);
    });
    return status;
}

LtStatus RlReflectanceTermGroupsEach(RlShadingContext *c, RlReflectanceGroupVisit visit, void *data)
{
    LtStatus status = 0;
    EachReference(c->lightGroups.active,
                  [&](void *member) { status |= visit(static_cast<LtLightGroup>(member), data); });
    return status;
}

// Chooses among four callbacks, by more than one active group or not and by plug-in lights or
// none. An empty active list takes the single form, which falls back on the default group. The
// choice is stored on the context, so it has to be made again, or cleared, when the groups or the
// plug-in lights change.
LtStatus RlReflectanceTermCallbackChoose(RlShadingContext *c)
{
    if (!c)
        return kBadArgument;
    LtNat32 groups = 0;
    EachReference(c->lightGroups.active, [&](void *) { ++groups; });
    const bool plugins = RlPluginLightsActive(c) != 0;
    if (groups > 1)
        c->reflectanceTerm =
            reinterpret_cast<void *>(plugins ? RlReflectanceTermGroupsPlugin : RlReflectanceTermGroups);
    else
        c->reflectanceTerm =
            reinterpret_cast<void *>(plugins ? RlReflectanceTermSinglePlugin : RlReflectanceTermSingle);
    return 0;
}

LtStatus LiGenericReflectanceTerm(RlReflectanceClass *k, double *out)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals || !k || !out)
        return kBadArgument;
    // Chosen on first use only; a callback that is already set is kept, even if the groups have
    // changed since.
    if (!c->reflectanceTerm)
        RlReflectanceTermCallbackChoose(c);
    return reinterpret_cast<RlReflectanceTermFunc>(c->reflectanceTerm)(c, k, out);
}

// Copies the ambient colour held in the shader globals; no class, light group or plug-in light is
// involved.
LtStatus LiAmbientTerm(double *out)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals || !out)
        return kBadArgument;
    for (int i = 0; i < 3; ++i)
        out[i] = c->shaderGlobals->ambient[i];
    return 0;
}

LtStatus LiDiffuseTerm(double *out)
{
    return Term(0, nullptr, out);
}

LtStatus LiSpecularTerm(double *out, double exponent)
{
    ExponentArgs a{exponent};
    return Term(1, &a, out);
}

LtStatus LiSpecularSolidTerm(double *out, double index, double exponent)
{
    SolidArgs a{index, exponent};
    return Term(2, &a, out);
}

LtStatus LiSpecularSolidFresnelTerm(double *out, double index, double exponent)
{
    SolidArgs a{index, exponent};
    return Term(3, &a, out);
}

LtStatus LiSpecularFresnelTerm(double *out, const double *n, const double *k, double exponent)
{
    ConductorArgs a{n, k, exponent};
    return Term(4, &a, out);
}

LtStatus LiPhongTerm(double *out, double exponent)
{
    ExponentArgs a{exponent};
    return Term(5, &a, out);
}

LtStatus LiSpecularDiffuseSchlickTerm(double *out, double index, double b, double roughness, double *p,
                                      double *q)
{
    SchlickArgs a{index, b, roughness, p, q};
    return Term(6, &a, out);
}

// A null normal is accepted: the evaluation then adds nothing.
LtStatus LiDiffuseTermWithNormal(double *out, const double *normal)
{
    NormalArgs a{normal};
    return Term(7, &a, out);
}

LtStatus LiSpecularTermWithNormal(double *out, double exponent, const double *normal)
{
    NormalExponentArgs a{exponent, normal};
    return Term(8, &a, out);
}

LtStatus LiShadowTerm(double *out, LtInt32 mode, double level, LtNat32 mask)
{
    if (!out)
        return kBadArgument;
    // Mode 0 switches shadows off: full light is answered without touching the lights or needing
    // the class to be registered.
    if (mode == 0) {
        Set3(out, 1, 1, 1);
        return 0;
    }
    ShadowArgs a{mode, level, mask};
    return Term(11, &a, out);
}

LtStatus LiTranslucentTerm(double *out)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals || !out)
        return kBadArgument;
    RlShaderGlobals *g = c->shaderGlobals;
    // Turns both normals to the other side. Negation is exact, so calling it a second time
    // restores the original values bit for bit.
    auto flip = [g] {
        for (int i = 0; i < 3; ++i) {
            if (g->N)
                g->N[i] = -g->N[i];
            g->Ng[i] = -g->Ng[i];
        }
    };
    // The groups may hold samples gathered for the old normal. Clearing their evaluated state
    // first makes the lights count as not yet done, so they are gathered again for the side the
    // normal now faces.
    auto relight = [g] {
        RlLightGroupsClearEvaluated(g->context);
        LiShadingInitialiseLights();
    };
    flip();
    relight();
    LtStatus status = Term(12, nullptr, out);
    // Back to the front side and lit again, also when the term failed; otherwise later terms at
    // this point would use the reversed normals and the samples of the back.
    flip();
    relight();
    return status;
}

// L is the direction in which the light travels, so V - L is the half vector. For a unit N and
// roughness from 0.01 to 1 the value peaks at t = 1 with 1/pi, about 0.318, and falls off faster
// the smaller r is: r = 0.5 at t = 0.9 gives about 0.116.
double LiMicroFacetSchlick(const double *N, const double *V, const double *L, double r)
{
    if (!N || !V || !L)
        return 0;
    double h[3] = {V[0] - L[0], V[1] - L[1], V[2] - L[2]};
    NormaliseOr(h, N);
    double t = Dot(N, h);
    // Very smooth surfaces use a plain cut-off, as the lobe would be too narrow to evaluate well:
    // 1 within t > 0.99, else 0.
    if (r < 0.01)
        return t > 0.99 ? 1.0 : 0.0;
    double d = (r * r - 1) * t * t + 1;
    return t * r * r * r * r / (M_PI * d * d);
}

LtStatus LiRayTrace(double *out, const double *origin, const double *direction, double weight)
{
    return Request(kRlRayGeneral, 18, out, origin, direction, weight);
}

LtStatus LiRayTraceReflected(double *out, const double *origin, const double *direction, double weight)
{
    return Request(kRlRayReflected, 16, out, origin, direction, weight);
}

LtStatus LiRayTraceRefracted(double *out, const double *origin, const double *direction, double weight)
{
    return Request(kRlRayRefracted, 14, out, origin, direction, weight);
}

// Continues the ray behind a partly transparent point and blends what it finds into the point's
// colour and alpha, both in the shader globals and in out.
LtStatus LiRayTraceAlpha(double *out, const double *origin, const double *direction)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals || !out || !origin || !direction)
        return kBadArgument;
    RlShaderGlobals *g = c->shaderGlobals;
    double m = std::fmax(g->To[0], std::fmax(g->To[1], g->To[2]));
    double a = g->alpha;
    // Full alpha and no transmission in any channel hide whatever is behind, so no ray is traced
    // and no events are sent.
    if (a >= 1 && m == 0) {
        for (int i = 0; i < 3; ++i)
            out[i] = g->Co[i];
        return 0;
    }
    // The share of the ray that passes: alpha 0.5 with largest transmission 0.2 gives 0.1 + 0.5 =
    // 0.6. Transmission above 1 could push it over 1, hence the clamp.
    double w = a * m + (1 - a);
    if (w > 1)
        w = 1.0;
    bool quiet = (g->primitiveFlags & kRlPrimitiveQuietAlpha) != 0;
    // A quiet primitive sends no events and keeps the kind of the current ray, so a reflected ray
    // goes on as reflected; only an eye ray becomes an alpha ray.
    LtInt32 kind = quiet ? (g->sample_type == kRlRayEye ? kRlRayAlpha : g->sample_type) : kRlRayAlpha;
    RlRayEventData event{origin, direction};
    if (!quiet)
        LiEventSignal(25, &event);
    LtStatus status = RlShaderGlobalsPush(c);
    if (status != 0) {
        if (!quiet)
            LiEventSignal(26, &event);
        return status;
    }
    // Starts black so that a context without a tracer adds nothing from behind.
    double traced[3] = {};
    g->sample_type = kind;
    status = TraceWithoutPixelPolygon(c, traced, kind, origin, direction, w);
    // Read before the pop, which brings back the point's own state. The depth is then written over
    // the restored value, so the caller sees the one found by the traced ray.
    double tracedAlpha = g->alpha, opaqueDepth = g->opaqueDepth;
    RlShaderGlobalsPop(c);
    g->opaqueDepth = opaqueDepth;
    for (int i = 0; i < 3; ++i) {
        // With alpha 0.75, transmission 0.1 and a traced 1 the contribution is 0.1 + 0.25 = 0.35,
        // added to the point's colour. At alpha 0 the point's own colour is dropped and the
        // contribution replaces it.
        double contribution = a >= 1 ? traced[i] * g->To[i] : traced[i] * (g->To[i] + (1 - a));
        g->Co[i] = a > 0 ? g->Co[i] + contribution : contribution;
    }
    // v is what the point itself covers. With m = 0.2 and a = 0.5 it is 0.4, and a traced alpha of
    // 0.5 fills half of the remaining 0.6, giving 0.7.
    double v = (1 - m) * a;
    g->alpha = v + (1 - v) * tracedAlpha;
    if (!quiet)
        LiEventSignal(26, &event);
    for (int i = 0; i < 3; ++i)
        out[i] = g->Co[i];
    return status;
}

LtStatus RlRayTraceCallBacks(int set, LtNat32 code, LtFunc *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value || code != 0x50008)
        return kBadArgument;
    // Setting a null callback is allowed and turns tracing off: requests then answer 0 and leave
    // the colour as it was.
    if (set)
        c->rayTraceCallback = *value;
    else
        *value = c->rayTraceCallback;
    return 0;
}

LtStatus RlRefractionTrackingSet(LtNat32 code, const LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    // Unlike the callback access above, a wrong code or a missing value answers 2 here and in the
    // getter.
    if (!c || !value || code != 0x50016)
        return 2;
    // Any non-zero value is stored as 1. The flag is read when a refracted request starts, so a
    // change affects the requests that follow.
    c->refractionTracking = value->value.n32 != 0 ? 1 : 0;
    return 0;
}

LtStatus RlRefractionTrackingGet(LtNat32 code, LtData *value)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !value || code != 0x50016)
        return 2;
    *value = RlDataNat32(c->refractionTracking ? 1 : 0, LtTypeEnum);
    return 0;
}
