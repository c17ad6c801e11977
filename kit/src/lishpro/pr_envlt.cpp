// The environment light base: the record and its settings, the ring of
// child "distant" lights, the populate step's shared child set-up, copies
// that share their source's shadow maps, and the shadow-map methods run
// over every child.
#include "limemman.h"
#include "pr_envlt.h"
#include "sh_light.h"
#include "si_shadw.h"
#include "si_slist.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

namespace
{

// The class under which the \"distant\" light is created when its methods are fetched.
constexpr LtNat32 kLightClass = 0x50008;
// Populate restarts the random sequence from this value, so changing it moves the directions drawn
// there.
constexpr uint32_t kPopulateSeed = 0x12345678;
constexpr double kTwoPi = 6.283185307179586;

// The members of a shader ring from its first, in creation order.
template <typename F>
LtStatus EachChild(LtShaderReference *ring, F &&f)
{
    // The ring is circular and its handle is taken as the last member, so handle->next is the
    // first; a lone node without a link is its own first. An empty ring counts as success.
    auto *handle = reinterpret_cast<RlGenericReference *>(ring);
    if (!handle)
        return 0;
    RlGenericReference *first = handle->next ? handle->next : handle;
    RlGenericReference *r = first;
    do {
        // The first status that is not zero ends the walk and is returned, leaving later children
        // unvisited. The link is read after the call, so the callback must not free the current
        // node.
        if (LtStatus status = f(static_cast<LtShader>(r->data)))
            return status;
        r = r->next;
    } while (r && r != first);
    return 0;
}

// Gives the light record behind a shader, or null for a null shader. Callers also test the result
// before using it.
LtGenericLight LightOf(LtShader shader)
{
    return shader ? LiLightAliasGetLight(shader) : nullptr;
}

// Drops the pointer without destroying the map. That is what a light needs when its map belongs to
// another light.
void ClearShadowData(LtShader light)
{
    if (LtGenericLight l = LightOf(light))
        l->shadowMap = nullptr;
}

// Sends one to three doubles as a single argument of the given type; the rest of the value stays
// zero. The count must not exceed the room in value.v.
LtStatus Set(LtShader child, const char *name, LtNat32 type, const double *v, size_t count)
{
    LtData d{};
    d.type = type;
    for (size_t i = 0; i < count; ++i)
        d.value.v[i] = v[i];
    return LiShaderSetArg(child, name, &d);
}

LtStatus SetReal(LtShader child, const char *name, double value)
{
    return Set(child, name, LtTypeFloat, &value, 1);
}

// Carries the 32-bit kinds: enumerations, booleans, bit fields and integers. Signed values are
// cast by the caller and keep their bits.
LtStatus SetWord(LtShader child, const char *name, LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return LiShaderSetArg(child, name, &d);
}

// Stores a setting of the given type and notes its change bit when the
// ring exists and the value differs.
template <typename T>
LtStatus Store(RlEnvironmentLight *r, const LtData *value, LtNat32 type, T *field, LtNat32 bit)
{
    // A value of the wrong type is refused before anything is written.
    if (value->type != type)
        return kRlProBadArgument;
    T v;
    // The field's C++ type picks the member of the value to read, so the field and the type code
    // passed by the caller have to agree.
    if constexpr (std::is_same_v<T, double>)
        v = value->value.d;
    else if constexpr (std::is_same_v<T, LtInt32>)
        v = value->value.i32;
    else
        v = value->value.n32;
    // Without a ring there are no children to bring up to date, so the field changes and no bit is
    // noted. Setting the same value again notes nothing either.
    if (r->children && v != *field)
        r->changes |= bit;
    *field = v;
    return 0;
}

} // namespace

// Counts from 0 in creation order. Coming back to the first child means k is too large: in a ring
// of three, k 3 gives null instead of child 0 again.
LtShader RlEnvironmentChildAt(LtShaderReference *ring, LtNat32 k)
{
    auto *handle = reinterpret_cast<RlGenericReference *>(ring);
    if (!handle)
        return nullptr;
    RlGenericReference *first = handle->next ? handle->next : handle, *r = first;
    for (LtNat32 i = 0; i < k; ++i) {
        r = r->next;
        if (!r || r == first)
            return nullptr;
    }
    return static_cast<LtShader>(r->data);
}

// Ties go to the later axis: (0, 0, 1) gives 1 and (1, 1, 1) gives 2. The axis of the smallest
// component is well away from parallel to v, so a cross product with it does not vanish unless v
// is zero.
int RlEnvironmentSmallestAxis(const double v[3])
{
    const double x = std::fabs(v[0]), y = std::fabs(v[1]), z = std::fabs(v[2]);
    int axis = 0;
    if (y <= x)
        axis = 1;
    if (z <= (axis == 0 ? x : y))
        axis = 2;
    return axis;
}

// Draws a direction on the side of A, which must have unit length. The cosine is drawn instead of
// the angle, so uniform numbers from 0 to 1 spread the directions evenly by solid angle. Each call
// takes two numbers, phi first; changing that alters every direction that follows from the same
// seed.
void RlEnvironmentHemisphereDirection(const double A[3], double out[3])
{
    const double phi = kTwoPi * LiRandomDouble();
    const double c = LiRandomDouble();
    double e[3] = {0, 0, 0};
    e[RlEnvironmentSmallestAxis(A)] = 1;
    // U and W complete a frame around A. For A (0, 0, 1) the helper axis is y, U is (-1, 0, 0) and
    // W is (0, 1, 0).
    double U[3] = {A[1] * e[2] - A[2] * e[1], A[2] * e[0] - A[0] * e[2], A[0] * e[1] - A[1] * e[0]};
    const double length = std::sqrt(U[0] * U[0] + U[1] * U[1] + U[2] * U[2]);
    for (double &u : U)
        u /= length;
    const double W[3] = {U[1] * A[2] - U[2] * A[1], U[2] * A[0] - U[0] * A[2], U[0] * A[1] - U[1] * A[0]};
    // Rounding could take the difference just below zero, where the square root would give NaN.
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    for (int i = 0; i < 3; ++i)
        out[i] = c * A[i] + s * (std::cos(phi) * U[i] + std::sin(phi) * W[i]);
}

// Tilts a unit direction by a fixed angle and picks at random only the way it leans. The length
// stays 1 because the radius and cosine are the sine and cosine of that angle. In a new record
// they are 0 and 1, which leaves the direction as it is.
void RlEnvironmentJitter(RlEnvironmentLight *r, double D[3])
{
    double e[3] = {0, 0, 0};
    e[RlEnvironmentSmallestAxis(D)] = 1;
    double u[3] = {e[1] * D[2] - e[2] * D[1], e[2] * D[0] - e[0] * D[2], e[0] * D[1] - e[1] * D[0]};
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    // Scales u to the jitter radius; v, a cross product of D and u, then has the same length. A
    // zero length makes u zero instead of dividing by it.
    for (double &x : u)
        x *= length > 0 ? r->jitterRadius / length : 0;
    const double v[3] = {D[1] * u[2] - D[2] * u[1], D[2] * u[0] - D[0] * u[2], D[0] * u[1] - D[1] * u[0]};
    const double phi = kTwoPi * LiRandomDouble();
    double jittered[3];
    for (int i = 0; i < 3; ++i)
        jittered[i] = D[i] * r->jitterCosine + v[i] * std::cos(phi) + u[i] * std::sin(phi);
    // A veto leaves D as it was; no second direction is tried.
    if (r->directionVeto && r->directionVeto(r, jittered))
        return;
    std::memcpy(D, jittered, sizeof jittered);
}

// Returns a zeroed record that the caller owns, or null without memory. It has no children yet;
// they come with populate.
RlEnvironmentLight *LiLightBaseEnvironmentCreate(void)
{
    auto *r = static_cast<RlEnvironmentLight *>(LiAllocate(sizeof(RlEnvironmentLight)));
    if (!r)
        return nullptr;
    std::memset(r, 0, sizeof *r);
    // Marks every setting as changed, since no child has received one yet.
    r->changes = 0xFFFFFFFFu;
    r->jitterCosine = 1.0;
    // The children's methods, from a "distant" light made for the purpose.
    if (LtShader distant = LiShaderCreate(kLightClass, "distant")) {
        LiShaderReset(distant);
        // Only the function pointers are kept, so the light itself can go. If it cannot be made
        // they stay null, and the context and shadow-map methods then pass over the children
        // without an error.
        if (LtGenericLight l = LightOf(distant)) {
            r->distantContext = l->methods[0];
            r->distantCreateShadow = l->methods[4];
            r->distantDestroyShadow = l->methods[6];
        }
        LiShaderDestroy(distant);
    }
    return r;
}

// Runs the optional extension hook. When the hook fails the whole record is destroyed, so after
// kRlProNoMemory the caller must not touch or free r again.
LtStatus LiLightBaseEnvironmentCreateExtension(RlEnvironmentLight *r)
{
    if (!r)
        return kRlProBadArgument;
    r->extension = nullptr;
    if (!r->extensionCreate)
        return 0;
    if (r->extensionCreate(r) != 0) {
        LiLightBaseEnvironmentDestroy(r);
        return kRlProNoMemory;
    }
    return 0;
}

// Makes an independent record with its own ring and extension, or returns null with everything
// released.
RlEnvironmentLight *LiLightBaseEnvironmentCopy(const RlEnvironmentLight *from)
{
    if (!from)
        return nullptr;
    auto *r = static_cast<RlEnvironmentLight *>(LiAllocate(sizeof(RlEnvironmentLight)));
    if (!r)
        return nullptr;
    // The byte copy brings over settings and hooks, but also the source's extension and ring. Both
    // pointers are replaced at once, so that the failure path cannot free what the source owns.
    std::memcpy(r, from, sizeof *r);
    r->extension = nullptr;
    r->children = from->children ? LiShaderReferenceCopy(from->children, 1) : nullptr;
    const bool ringFailed = from->children && !r->children;
    // The extension is created empty and then filled from the source. It is not attempted when the
    // ring could not be copied.
    const bool extensionFailed =
        !ringFailed && from->extensionCreate &&
        (from->extensionCreate(r) != 0 || (from->extensionCopy && from->extensionCopy(r, from) != 0));
    if (ringFailed || extensionFailed) {
        if (r->extension && r->extensionFree)
            r->extensionFree(r);
        if (r->children)
            LiShaderReferenceDestroy(r->children, 1);
        LiDeallocate(r);
        return nullptr;
    }
    // The copies share their source children's shadow maps.
    std::vector<LtShader> sources;
    // Children are paired by position, which works because EachChild walks both rings in the same
    // order and these callbacks never stop it.
    EachChild(from->children, [&](LtShader s) {
        sources.push_back(s);
        return LtStatus{0};
    });
    size_t k = 0;
    EachChild(r->children, [&](LtShader copy) {
        LiShaderReset(copy);
        if (k < sources.size()) {
            LtGenericLight source = LightOf(sources[k]), target = LightOf(copy);
            // Only the pointer is copied, so two lights now refer to one map.
            // LiLightBaseEnvironmentDetachShadowData lets one side give up its pointers without
            // destroying the maps.
            if (source && target && source->shadowMap)
                target->shadowMap = source->shadowMap;
        }
        ++k;
        return LtStatus{0};
    });
    return r;
}

LtStatus LiLightBaseEnvironmentDestroy(RlEnvironmentLight *r)
{
    if (!r)
        return 0;
    // The ring goes before the extension, so extensionFree must not use the children. It is called
    // even if no extension was made and has to accept a null one.
    LtStatus status = r->children ? LiShaderReferenceDestroy(r->children, 1) : 0;
    if (r->extensionFree)
        r->extensionFree(r);
    LiDeallocate(r);
    return status;
}

// Clears the children's map pointers and leaves the maps alone, for a record whose maps belong to
// another.
LtStatus LiLightBaseEnvironmentDetachShadowData(RlEnvironmentLight *r)
{
    if (!r)
        return kRlProBadArgument;
    return EachChild(r->children, [](LtShader child) {
        ClearShadowData(child);
        return LtStatus{0};
    });
}

// Stores one setting by its code. The children are not touched here, apart from a new sample
// count; the change bits record what differs from what they were given. An unknown code has its
// own status, apart from a bad type.
LtStatus LiLightBaseEnvironmentSetArg(LtShader light, RlEnvironmentLight *r, LtNat32 code,
                                      const LtData *value)
{
    if (!r || !value)
        return kRlProBadArgument;
    switch (code) {
    case 1:
        return Store(r, value, LtTypeFloat, &r->intensity, kRlEnvChangeIntensity);
    case 2:
        return Store(r, value, LtTypeEnum, &r->units, kRlEnvChangeUnits);
    case 3:
        return Store(r, value, LtTypeBoolean, &r->shadows, kRlEnvChangeShadows);
    case 4:
        return Store(r, value, LtTypeEnum, &r->shadowType, kRlEnvChangeShadowType);
    case 5:
        return Store(r, value, LtTypeBitfield, &r->shadowTransparency, kRlEnvChangeTransparency);
    case 6:
        return Store(r, value, LtTypeBitfield, &r->shadowAcceleration, kRlEnvChangeAcceleration);
    case 7:
        return Store(r, value, LtTypeInt32, &r->shadowResolution, kRlEnvChangeResolution);
    case 8:
        return Store(r, value, LtTypeInt32, &r->shadowQuality, kRlEnvChangeQuality);
    case 9:
        return Store(r, value, LtTypeFloat, &r->shadowSoftness, kRlEnvChangeSoftness);
    case 10:
        return Store(r, value, LtTypeFloat, &r->shadowTolerance, kRlEnvChangeTolerance);
    case 11:
        return Store(r, value, LtTypeFloat, &r->noiseFactor, kRlEnvChangeNoise);
    case 12: {
        if (value->type != LtTypeNat32)
            return kRlProBadArgument;
        LtStatus status = 0;
        // A new number of children rebuilds the ring at the next populate.
        if (r->children && value->value.n32 != r->samples) {
            // The environment light may be holding a map pointer taken from one of these children,
            // so that pointer is cleared along with the ring.
            status = LiShaderReferenceDestroy(r->children, 1);
            r->children = nullptr;
            r->changes |= kRlEnvChangeSamples;
            ClearShadowData(light);
        }
        r->samples = value->value.n32;
        return status;
    }
    default:
        return kRlEnvUnknownCode;
    }
}

// Seeds the random sequence, works out the jitter and leaves the making of children to the
// populate hook. Without a hook it returns 0.
LtStatus LiLightBaseEnvironmentPopulate(RlEnvironmentLight *r, LtShader light)
{
    if (!r)
        return kRlProBadArgument;
    // Every populate draws the same directions.
    LiRandomInitialise(kPopulateSeed);
    if (r->shadows && r->noiseFactor != 0 && r->shadowType == 2) {
        // The sample count is held between 100 and 1000, which keeps the radius between about
        // 0.141 and 0.045. For 200 samples it is 0.1, a tilt of about 5.7 degrees, with cosine
        // 0.995.
        const double n = std::min(1000.0, std::max(100.0, static_cast<double>(r->samples)));
        r->jitterRadius = std::sqrt(2 / n);
        r->jitterCosine = std::cos(std::asin(r->jitterRadius));
    }
    return r->populate ? r->populate(r, light) : 0;
}

// Gives one child its settings and resets it. Location, colour and temperature may be null, which
// leaves the child's own value. A child marked as created joins the ring on success and is
// destroyed if a setting or the reset fails; one already in the ring stays there either way.
LtStatus RlEnvironmentChildSet(RlEnvironmentLight *r, LtShader light, LtShader child, bool created,
                               const double *location, const double *colour, const double *kelvin,
                               double intensity, LtNat32 units)
{
    const double origin[3] = {0, 0, 0};
    // Statuses are merged, so all arguments are tried and a single test below covers them.
    LtStatus status = Set(child, "to", LtTypePoint, origin, 3);
    if (location)
        status |= Set(child, "location", LtTypePoint, location, 3);
    if (colour)
        status |= Set(child, "colour", LtTypeColour, colour, 3);
    if (kelvin)
        status |= SetReal(child, "colour temperature", *kelvin);
    status |= SetReal(child, "intensity", intensity);
    status |= SetWord(child, "intensity units", LtTypeEnum, units);
    status |= SetWord(child, "shadows", LtTypeBoolean, r->shadows);
    status |= SetWord(child, "shadow type", LtTypeEnum, r->shadowType);
    status |= SetWord(child, "shadow transparency", LtTypeBitfield, r->shadowTransparency);
    status |= SetWord(child, "shadow acceleration", LtTypeBitfield, r->shadowAcceleration);
    status |= SetWord(child, "shadow resolution", LtTypeInt32, static_cast<LtNat32>(r->shadowResolution));
    status |= SetWord(child, "shadow quality", LtTypeInt32, static_cast<LtNat32>(r->shadowQuality));
    status |= SetReal(child, "shadow softness", r->shadowSoftness);
    status |= SetReal(child, "shadow tolerance", r->shadowTolerance);
    if (status) {
        if (created)
            LiShaderDestroy(child);
        return status;
    }
    if (LtStatus reset = LiShaderReset(child)) {
        if (created)
            LiShaderDestroy(child);
        return reset;
    }
    // A new resolution rebuilds the child's shadow map.
    if (r->changes & kRlEnvChangeResolution) {
        LtGenericLight l = LightOf(child);
        if (l && l->shadowMap) {
            // Both pointers must go once the map is destroyed, because the environment light may
            // have borrowed this one.
            if (LtStatus destroyed = LiLightDestroyShadow(child))
                return destroyed;
            l->shadowMap = nullptr;
            ClearShadowData(light);
        }
    }
    if (created) {
        // Joining the ring is the last step, so a child that failed earlier never appears in it.
        // The append returns the new handle, which has to replace the old one.
        LtShaderReference *node = LiShaderReferenceCreate(child);
        if (!node) {
            LiShaderDestroy(child);
            return kRlProNoMemory;
        }
        r->children = LiShaderReferenceAppend(r->children, node);
    }
    return 0;
}

// Resets the children in order and stops at the first that fails.
LtStatus LiLightBaseEnvironmentReset(RlEnvironmentLight *r)
{
    if (!r)
        return kRlProBadArgument;
    return EachChild(r->children, [](LtShader child) { return LiShaderReset(child); });
}

// Runs the distant light's own create method over the children. A failure ends the walk, and maps
// already made stay with their lights.
LtStatus LiLightBaseEnvironmentCreateShadowMap(LtShader light, RlEnvironmentLight *r)
{
    if (!r)
        return 0x20000082;
    using Create = LtStatus (*)(LtGenericLight);
    auto create = reinterpret_cast<Create>(r->distantCreateShadow);
    LtGenericLight own = LightOf(light);
    return EachChild(r->children, [&](LtShader child) {
        LtGenericLight l = LightOf(child);
        LtStatus status = create && l ? create(l) : 0;
        // The environment light borrows the first map found and does not own it, which is why
        // other methods clear this pointer instead of destroying through it.
        if (own && !own->shadowMap && l && l->shadowMap)
            own->shadowMap = l->shadowMap;
        return status;
    });
}

LtStatus LiLightBaseEnvironmentDestroyShadowMap(LtShader light, RlEnvironmentLight *r)
{
    if (!r)
        return 0x20000082;
    auto destroy = reinterpret_cast<RlLightDestroyShadowFunc>(r->distantDestroyShadow);
    LtStatus status = EachChild(r->children, [&](LtShader child) {
        LtGenericLight l = LightOf(child);
        return destroy && l ? destroy(l) : LtStatus{0};
    });
    // Cleared even when a child failed, since the borrowed map may already be gone.
    ClearShadowData(light);
    return status;
}

// Collects the samples that light one point. Each child prepares its sample, the shadow test
// follows if requested, and lit samples are chained. If a child fails, the chain built so far is
// still handed out along with the status.
LtStatus LiLightBaseEnvironmentCreateContext(_LtLightContext *request, LtLightSample *chain,
                                             RlEnvironmentLight *r, LtInt32 mode, LtInt32 *busy)
{
    if (!request || !chain || !r)
        return kRlProBadArgument;
    *chain = nullptr;
    // A vetoed point is a success with an empty chain, and the request's words are left unwritten.
    if (r->pointVeto && r->pointVeto(r, request))
        return 0;
    // Served, and whether the point is shaded at level five.
    request->words[0] = 1;
    request->words[1] = mode == 5 ? 1 : 0;
    auto context = reinterpret_cast<RlLightPrepareFunc>(r->distantContext);
    if (!context)
        return 0;
    LtLightSample visible = nullptr;
    const LtStatus status = EachChild(r->children, [&](LtShader child) -> LtStatus {
        LtGenericLight l = LightOf(child);
        if (!l)
            return 0;
        // The child's context for the point: the request's, with the
        // environment light's shadow settings.
        std::memcpy(l->state.point, request->point, sizeof request->point);
        // The distant method reads its input from the child's own state, so these fields are
        // overwritten for each point.
        std::memcpy(l->state.normal, request->direction, sizeof request->direction);
        l->state.noNormal = request->noDirection;
        l->state.shadowsInEvaluation = request->shadows;
        l->state.effectiveShadowType = r->shadowType;
        l->state.effectiveShadowFlags = r->shadowTransparency;
        l->state.effectiveLightFlags = r->shadowAcceleration;
        l->state.levelFive = mode == 5 ? 1 : 0;
        l->state.approximateState = 0;
        RlLightSampleState *state = nullptr;
        if (LtStatus failed = context(&l->state, &state))
            return failed;
        LtLightSample s = state ? state->samples : nullptr;
        if (!s)
            return 0;
        // With shadows off these starting values stand: the sample counts as lit and its colour is
        // left unscaled.
        s->shadowFactor = 0;
        LtNat32 lit = 1;
        if (request->shadows) {
            if (busy)
                *busy = 1;
            // The jittered direction serves the shadow test alone. The child's true direction is
            // put back afterwards, so that shading does not see the noise.
            double kept[3];
            std::memcpy(kept, s->direction, sizeof kept);
            // The noise factor is a probability: 0.25 jitters about one test in four. No random
            // number is drawn unless the first two conditions hold.
            if (r->noiseFactor != 0 && r->shadowType == 2 && LiRandomDouble() < r->noiseFactor)
                RlEnvironmentJitter(r, s->direction);
            auto shadow = reinterpret_cast<RlLightShadowFunc>(l->shadowEvaluator);
            LtStatus tested = shadow ? shadow(l, state, s, &lit) : 0;
            if (!shadow)
                s->shadowFactor = 1;
            // With the lowest transparency bit clear, the factor scales the colour here: (1, 0.8,
            // 0.6) at 0.5 becomes (0.5, 0.4, 0.3). With the bit set the colour is left as the
            // evaluator returned it.
            if (lit && !(r->shadowTransparency & 0x1))
                for (double &c : s->colour)
                    c *= s->shadowFactor;
            std::memcpy(s->direction, kept, sizeof kept);
            // The flag is lowered before the status is tested, so a failed test does not leave it
            // raised.
            if (busy)
                *busy = 0;
            if (tested)
                return tested;
        }
        if (lit) {
            // The sample is linked to itself, a ring of one, before it is appended to the chain.
            s->visible = s;
            visible = LiLightSampleVisibleAppend(visible, s);
        }
        return 0;
    });
    *chain = visible;
    return status;
}
