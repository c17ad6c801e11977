// The built-in vertex properties with their hooks and interpolation rules,
// the interpolation plan of a vertex layout, and the interpolators a plan
// chooses: the general one, which walks the plan's entries, and four fast
// ones for the commonest layouts (world position, with normal, with texture
// coordinates, with both), which touch only what they know.
#include "ge_model.h"
#include "ge_vars.h"
#include "limemman.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace
{

constexpr LtNat32 kPlanPoolId = 0x20007;
constexpr LtNat32 kFloat = 3, kBitfield = 39, kGenericPtr = 11;
// Indices of the vertex properties the choice of interpolator looks at.
constexpr LtNat32 kWorld = 1, kNext = 2, kScreen = 3, kCovert = 5, kNormal = 6, kTexture = 10, kFlags = 12;
// A derivative direction shorter than this is left unnormalised.
constexpr double kShortestDirection = 1e-10;

// Only the address of this byte is used, never its value. It makes a rule value that no function
// and no other object can share, so Count and Fill can tell the parametric change pair from the
// other rules by comparing integers.
const char kChangeMarkerTag = 0;

// The pool that the records of listed plans and cross plans come from. While it is null, before
// initialisation and after termination, Build makes no new plan.
RlFreeList *g_planPool = nullptr;
// Head of the list of plans made for a single layout, at most one per layout. Plans between two
// layouts are not on it; they belong to whoever asked for them.
RlInterpolationPlan *g_plans = nullptr;
// Contents, and so plans, are made by workers of the threaded execution
// too; the plan list is shared by all of them.
std::mutex g_planLock;

// ---- Hooks ---------------------------------------------------------------------------

// The offset of a vertex property in the primitive's vertex layout.
int32_t OffsetIn(LtPrimitive primitive, LtNat32 id)
{
    // LiPrimitiveGetContents is a weak symbol, so its address is null when nothing linked defines
    // it, and calling it then would jump to address zero. Answering -1 makes that case look like a
    // property that is not stored, which the callers already handle.
    if (!primitive || !LiPrimitiveGetContents)
        return -1;
    return LiContentsFindOffset(LiPrimitiveGetContents(primitive), id);
}

// Copies count doubles into the property's place without checking them against the property's
// declared size, so count must match the declaration: 4 for screen, 3 for colour and normal.
LtStatus StoreDoubles(LtPrimitive primitive, void *vertex, LtNat32 id, const double *values, size_t count)
{
    const int32_t at = OffsetIn(primitive, id);
    if (at < 0 || !vertex)
        return kRlGeomRefused;
    std::memcpy(static_cast<unsigned char *>(vertex) + at, values, count * sizeof(double));
    return 0;
}

LtStatus ScreenInit(LtPrimitive primitive, void *vertex)
{
    const double zeros[4] = {};
    return StoreDoubles(primitive, vertex, LI_PROP_VERT_SCREEN, zeros, 4);
}

LtStatus ColourInit(LtPrimitive primitive, void *vertex)
{
    const double zeros[3] = {};
    return StoreDoubles(primitive, vertex, LI_PROP_VERT_COLOUR, zeros, 3);
}

// A new vertex starts with the same unit normal that NormalGet answers for a vertex without the
// property, so a reader sees (0, 0, 1) either way until one is set.
LtStatus NormalInit(LtPrimitive primitive, void *vertex)
{
    const double up[3] = {0, 0, 1};
    return StoreDoubles(primitive, vertex, LI_PROP_VERT_NORMAL, up, 3);
}

// The covert holds the vertex's own key.
LtStatus CovertInit(LtPrimitive primitive, void *vertex)
{
    const int32_t at = OffsetIn(primitive, LI_PROP_VERT_COVERT);
    if (at < 0 || !vertex)
        return kRlGeomRefused;
    // The key goes into the record even when it is 0, so after a failure the place holds "no
    // object" rather than leftover bytes, which CovertDestroy could otherwise take for a key.
    const LtNat32 key = RlGeomKeyAdd(vertex, kRlKeyVertex);
    std::memcpy(static_cast<unsigned char *>(vertex) + at, &key, sizeof key);
    return key ? 0 : kRlGeomNoMemory;
}

LtStatus CovertDestroy(LtPrimitive primitive, void *vertex)
{
    const int32_t at = OffsetIn(primitive, LI_PROP_VERT_COVERT);
    // A vertex without a covert has nothing to give back, so this counts as success, whereas
    // CovertInit refuses the same case.
    if (at < 0 || !vertex)
        return 0;
    LtNat32 key = 0;
    std::memcpy(&key, static_cast<unsigned char *>(vertex) + at, sizeof key);
    // The key is removed only if it still names this very vertex. A stale key, 0, or a key that
    // names another vertex finds something else or nothing, and removing it regardless could cut
    // off a live vertex.
    if (RlGeomKeyFind(key, kRlKeyVertex) == vertex)
        RlGeomKeyRemove(key);
    return 0;
}

// Get hooks of vertices that lack the property answer an LtFloat pointer
// (type 14) at the calling thread's own block, refilled on every read: a
// caller that writes through the answer changes only its own thread's copy
// and only until its next read.
LtStatus ScreenGet(LtPrimitive, void *, LtData *out)
{
    RlGeomContext *c = RlGeomContextGet();
    if (!c || !out)
        return kRlGeomRefused;
    std::memset(c->screenZeros, 0, sizeof c->screenZeros);
    out->type = 14;
    out->value.ptr = c->screenZeros;
    return 0;
}

LtStatus ColourGet(LtPrimitive, void *, LtData *out)
{
    RlGeomContext *c = RlGeomContextGet();
    if (!c || !out)
        return kRlGeomRefused;
    std::memset(c->colourZeros, 0, sizeof c->colourZeros);
    out->type = 14;
    out->value.ptr = c->colourZeros;
    return 0;
}

LtStatus NormalGet(LtPrimitive, void *, LtData *out)
{
    RlGeomContext *c = RlGeomContextGet();
    if (!c || !out)
        return kRlGeomRefused;
    c->normalDefault[0] = 0;
    c->normalDefault[1] = 0;
    c->normalDefault[2] = 1;
    out->type = 14;
    out->value.ptr = c->normalDefault;
    return 0;
}

// Hooks travel as the generic LtFunc. Whoever calls one must cast it back to exactly this
// signature, as calling through another function type is undefined.
LtFunc F(LtStatus (*f)(LtPrimitive, void *))
{
    return reinterpret_cast<LtFunc>(f);
}

LtFunc G(LtStatus (*f)(LtPrimitive, void *, LtData *))
{
    return reinterpret_cast<LtFunc>(f);
}

// A rule shares the callback slot with real functions: small rule codes and the change marker are
// carried as if they were pointers. They are compared as integers and must never be called.
LtFunc Rule(uintptr_t rule)
{
    return reinterpret_cast<LtFunc>(rule);
}

// ---- Plans -------------------------------------------------------------------------------

bool Stores(const RlLayout *layout, LtNat32 index)
{
    // A layout has an entry for every index, and size 0 marks a property that it does not store.
    // The offset of such an entry means nothing, so this test comes before any use of it.
    return layout && layout->entries[index].size;
}

// How many entries of each kind a plan needs. A normalised property counts under both linear and
// normalise, because it is summed first and scaled afterwards.
struct Counts
{
    LtNat32 linear = 0, normalise = 0, nearest = 0, custom = 0;
    bool derivs = false, change = false;
};

uintptr_t RuleOf(LtNat32 index)
{
    // Class 3 is the vertex class counted from zero; ids count it as 4, so index 6 here is id 4 *
    // 256 + 6 = 1030. An undeclared index has no rule and is left out of plans.
    const RlPropertyDecl *d = RlPropertyDeclaration(3, index);
    return d && d->inUse ? d->interpolation : kRlRuleNone;
}

bool IsDerivativeFunction(uintptr_t rule)
{
    return rule == reinterpret_cast<uintptr_t>(RlVertexDerivatives);
}

// Sizes the array that Fill writes. Both loops must skip the same properties and sort the rules
// the same way, or Fill would write past the array or leave entries unset. With another layout
// given, only properties stored in both count; the rest of the destination is left alone.
Counts Count(const RlLayout *layout, const RlLayout *other)
{
    Counts n;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        if (!Stores(layout, index) || (other && !Stores(other, index)))
            continue;
        const uintptr_t rule = RuleOf(index);
        if (rule == kRlRuleLinear) {
            ++n.linear;
        } else if (rule == kRlRuleNormalise) {
            ++n.linear;
            ++n.normalise;
        } else if (rule == kRlRuleNearest) {
            ++n.nearest;
        } else if (IsDerivativeFunction(rule)) {
            n.derivs = true;
        } else if (rule == kRlChangeMarker) {
            n.change = true;
        } else if (rule != kRlRuleNone) {
            ++n.custom;
        }
    }
    // Settled after the loop because it depends on both properties. Together they need one call of
    // RlVertexDerivatives, which writes both. Derivatives alone are summed and normalised like
    // normals, and a change pair alone is summed as plain numbers.
    if (n.derivs && n.change) {
        ++n.custom;
    } else if (n.derivs) {
        ++n.linear;
        ++n.normalise;
    } else if (n.change) {
        ++n.linear;
    }
    return n;
}

// Picks a fast interpolator only when the layout holds nothing that it would get wrong. World,
// normal and texcoords give the fast one for all three; adding colour, which is linear but unknown
// to the fast ones, gives the general one.
LtVertexInterpolateFunc Choose(const RlLayout *layout, const Counts &n)
{
    if (n.custom || n.nearest)
        return LiVertexInterpolate;
    bool normal = false, texture = false;
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        if (!Stores(layout, index))
            continue;
        // The first five cases do not stand in the way of a fast interpolator. Apart from world,
        // the fast ones do not write these properties, so the destination keeps the values it had.
        switch (index) {
        case kWorld:
        case kNext:
        case kScreen:
        case kCovert:
        case kFlags:
            break;
        case kNormal:
            normal = true;
            break;
        case kTexture:
            texture = true;
            break;
        default:
            // A stored property without a rule is ignored by the general interpolator as well, so
            // it does not prevent a fast choice.
            if (RuleOf(index) != kRlRuleNone)
                return LiVertexInterpolate;
        }
    }
    // The fast interpolators write the world position without testing that it is stored, so a
    // layout without it must not reach them.
    if (!Stores(layout, kWorld))
        return LiVertexInterpolate;
    if (normal && texture)
        return RlVertexInterpolateWorldNormalTexture;
    if (normal)
        return RlVertexInterpolateWorldNormal;
    return texture ? RlVertexInterpolateWorldTexture : RlVertexInterpolateWorld;
}

// Fills a plan's entries and function; false when the array cannot be had.
bool Fill(RlInterpolationPlan *plan, RlLayout *layout, RlLayout *other)
{
    const Counts n = Count(layout, other);
    // World, normal and texcoords give linear 3 and normalise 1, so 4 entries: the normal takes
    // one entry in each part.
    const size_t entries = size_t{n.linear} + n.nearest + n.normalise;
    const size_t bytes = n.custom * sizeof(RlVertexCustomFunc) + entries * sizeof(RlPlanEntry);
    void *array = bytes ? LiAllocate(bytes) : nullptr;
    // Returning before the plan is touched leaves a plan that is being refilled with its old
    // entries and counts, still usable.
    if (bytes && !array)
        return false;
    void *old = plan->entries;
    plan->entries = array;
    plan->layout = layout;
    // The pointers to the parts below are worked out from the plan alone, so the new array and all
    // four counts have to be in place first.
    plan->linear = n.linear;
    plan->normalise = n.normalise;
    plan->nearest = n.nearest;
    plan->custom = n.custom;
    RlVertexCustomFunc *custom = RlPlanCustoms(plan);
    RlPlanEntry *linear = RlPlanLinear(plan), *nearest = RlPlanNearest(plan),
                *normalise = RlPlanNormalise(plan);
    for (LtNat32 index = 0; index < kRlPropertyCapacity; ++index) {
        if (!Stores(layout, index) || (other && !Stores(other, index)))
            continue;
        const RlLayoutEntry &at = layout->entries[index];
        // The place to read from. Two layouts may store the same property at different offsets, so
        // each entry keeps both; without another layout the two are equal.
        const int16_t from = other ? other->entries[index].offset : at.offset;
        const uintptr_t rule = RuleOf(index);
        const bool derivs = IsDerivativeFunction(rule);
        // When both properties are present the derivative function handles the pair, so neither
        // gets an entry. The marker itself is skipped by the next test.
        if (derivs && n.custom && n.change) {
            *custom++ = RlVertexDerivatives;
            continue;
        }
        if (rule == kRlChangeMarker && n.derivs)
            continue;
        if (rule == kRlRuleLinear || rule == kRlRuleNormalise || derivs || rule == kRlChangeMarker)
            *linear++ = RlPlanEntry{at.offset, static_cast<uint16_t>(at.size / 8), from, 0};
        // Here the count is of directions of three doubles: 24 / 24 = 1 for a normal, 48 / 24 = 2
        // for the derivatives. The linear entry above counts doubles instead, 3 and 6.
        if (rule == kRlRuleNormalise || derivs)
            *normalise++ = RlPlanEntry{at.offset, static_cast<uint16_t>(at.size / 24), from, 0};
        // Nearest entries count bytes, since the value is copied whole whatever its type.
        if (rule == kRlRuleNearest)
            *nearest++ = RlPlanEntry{at.offset, at.size, from, 0};
        if (rule != kRlRuleNone && rule != kRlRuleLinear && rule != kRlRuleNormalise &&
            rule != kRlRuleNearest && !derivs && rule != kRlChangeMarker)
            *custom++ = reinterpret_cast<RlVertexCustomFunc>(rule);
    }
    plan->interpolate = Choose(layout, n);
    LiDeallocate(old);
    return true;
}

// The offset is in bytes, not in doubles. Nothing is checked here: the property must be stored in
// the record's layout.
double *At(void *record, int16_t offset)
{
    return reinterpret_cast<double *>(static_cast<unsigned char *>(record) + offset);
}

// The vertex layout an interpolator works in: the primitive's, else that of
// the contents the sources are laid out by.
RlLayout *VertexLayout(LtPrimitive primitive, LtContents sourceContents)
{
    LtContents c = primitive && LiPrimitiveGetContents ? LiPrimitiveGetContents(primitive) : sourceContents;
    return RlContentsLayout(c, 3);
}

// Fast interpolation of n doubles: four sources are all combined, one is
// copied, any other count combines the first two only.
inline void Combine(LtNat32 count, void *const *sources, const double *w, void *dest, int16_t offset, int n)
{
    double *d = At(dest, offset);
    const double *s0 = At(sources[0], offset);
    if (count == 1) {
        for (int i = 0; i < n; ++i)
            d[i] = s0[i];
        return;
    }
    const double *s1 = At(sources[1], offset);
    if (count == 4) {
        const double *s2 = At(sources[2], offset), *s3 = At(sources[3], offset);
        for (int i = 0; i < n; ++i)
            d[i] = w[0] * s0[i] + w[1] * s1[i] + w[2] * s2[i] + w[3] * s3[i];
    } else {
        for (int i = 0; i < n; ++i)
            d[i] = w[0] * s0[i] + w[1] * s1[i];
    }
}

// A sum without a direction (zero, or not finite) gives (0, 0, 1), so no
// NaN reaches a vertex.
inline void Normalise(double *v)
{
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The squares can overflow for finite input:
    // a component of 1e200 gives an infinite length and so the default direction.
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0) || !std::isfinite(length)) {
        v[0] = v[1] = 0;
        v[2] = 1;
        return;
    }
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// Sources and destination are read and written at the same offsets, so the sources must be laid
// out like the destination. The normal and texture flags must only be set for layouts that store
// those properties, which Choose sees to.
LtStatus Fast(LtPrimitive primitive, LtContents contents, LtNat32 count, void *const *sources,
              const double *w, void *dest, bool normal, bool texture)
{
    RlLayout *l = VertexLayout(primitive, contents);
    if (!l || count < 1 || !sources || !w || !dest)
        return kRlGeomRefused;
    Combine(count, sources, w, dest, l->entries[kWorld].offset, 3);
    if (normal) {
        Combine(count, sources, w, dest, l->entries[kNormal].offset, 3);
        Normalise(At(dest, l->entries[kNormal].offset));
    }
    if (texture)
        Combine(count, sources, w, dest, l->entries[kTexture].offset, 2);
    return 0;
}

} // namespace

const uintptr_t kRlChangeMarker = reinterpret_cast<uintptr_t>(&kChangeMarkerTag);

LtNat32 RlPropertyDeclareVertex(const char *shortName, LtNat32 id, LtNat32 type, LtNat32 count,
                                bool isDefault);

LtStatus RlVertexDeclareBuiltIns()
{
    struct Row
    {
        LtNat32 id;
        const char *name;
        LtNat32 type, count;
        bool isDefault;
        LtFunc rule, init, get, destroy;
    };
    // Ids are 1024 plus the index, so 1033 is index 9. Covert and next hold keys naming particular
    // vertices, which cannot be blended, so they have no rule and interpolation leaves the
    // destination's own values in place.
    const Row rows[] = {
        {1027, "screen", kFloat, 4, false, Rule(kRlRuleLinear), F(ScreenInit), G(ScreenGet), nullptr},
        {1028, "colour", kFloat, 3, false, Rule(kRlRuleLinear), F(ColourInit), G(ColourGet), nullptr},
        {1035, "transparency", kFloat, 3, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1036, "flags", kBitfield, 1, false, Rule(kRlRuleNearest), nullptr, nullptr, nullptr},
        {1029, "covert", kGenericPtr, 1, false, nullptr, F(CovertInit), nullptr, F(CovertDestroy)},
        {1030, "normal", kFloat, 3, false, Rule(kRlRuleNormalise), F(NormalInit), G(NormalGet), nullptr},
        {1025, "world", kFloat, 3, true, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1026, "next", kGenericPtr, 1, true, nullptr, nullptr, nullptr, nullptr},
        {1032, "parametricchange", kFloat, 2, false, Rule(kRlChangeMarker), nullptr, nullptr, nullptr},
        {1031, "parametriccoords", kFloat, 2, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1033, "parametricderivs", kFloat, 6, false, reinterpret_cast<LtFunc>(RlVertexDerivatives), nullptr,
         nullptr, nullptr},
        {1043, "parametricderivs2", kFloat, 9, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1044, "gaussian_curvature", kFloat, 1, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1045, "mean_curvature", kFloat, 1, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1046, "absolute_curvature", kFloat, 1, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1047, "minimum_curvature", kFloat, 1, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1048, "maximum_curvature", kFloat, 1, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
        {1034, "texcoords", kFloat, 2, false, Rule(kRlRuleLinear), nullptr, nullptr, nullptr},
    };
    LtStatus status = 0;
    for (const Row &r : rows) {
        // A declaration that does not give the expected id is refused and its hooks are skipped,
        // as they would otherwise land on whatever holds that id. The remaining rows are still
        // declared.
        if (RlPropertyDeclareVertex(r.name, r.id, r.type, r.count, r.isDefault) != r.id) {
            status |= kRlGeomRefused;
            continue;
        }
        // A null pointer in a row means that hook is not installed. Statuses are joined bit by
        // bit, so the result tells whether something failed but may mix several codes.
        if (r.rule)
            status |= LiPropertySetCallBack(r.id, 21, r.rule);
        if (r.init)
            status |= LiPropertySetCallBack(r.id, 17, r.init);
        if (r.get)
            status |= LiPropertySetCallBack(r.id, 19, r.get);
        if (r.destroy)
            status |= LiPropertySetCallBack(r.id, 20, r.destroy);
    }
    return status;
}

LtStatus RlVertexPlansInitialise()
{
    std::lock_guard<std::mutex> hold(g_planLock);
    g_plans = nullptr;
    g_planPool = LiFreeListCreate(kPlanPoolId, sizeof(RlInterpolationPlan));
    if (!g_planPool)
        return kRlGeomNoMemory;
    // Threads allocate and free cross plans without holding g_planLock, so the pool has to do its
    // own locking.
    LiFreeListThreadSafetySet(g_planPool, 1);
    return 0;
}

void RlVertexPlansTerminate()
{
    // The calling thread's cross plan is a record of the pool that goes.
    if (RlGeomContext *c = RlGeomContextGet()) {
        // Done before the lock and before the pool is destroyed, since the free call hands the
        // record back to the pool. Clearing both fields keeps a later interpolation on this thread
        // from using a record that is gone.
        RlVertexInterpolationPlanFree(c->crossPlan);
        c->crossPlan = nullptr;
        c->crossFrom = nullptr;
    }
    std::lock_guard<std::mutex> hold(g_planLock);
    for (RlInterpolationPlan *p = g_plans; p;) {
        // The link lies in the record itself, so it is read before the record goes back to the
        // pool.
        RlInterpolationPlan *next = p->next;
        LiDeallocate(p->entries);
        LiFreeListDeallocate(g_planPool, p);
        p = next;
    }
    g_plans = nullptr;
    LiFreeListDestroy(g_planPool);
    g_planPool = nullptr;
}

// Refills the given plan in place, or makes a new one when plan is null. It does not take
// g_planLock, because RlVertexInterpolationPlanGet calls it with that lock held and the mutex is
// not recursive.
RlInterpolationPlan *RlVertexInterpolationPlanBuild(RlInterpolationPlan *plan, RlLayout *layout,
                                                    RlLayout *other)
{
    if (!layout)
        return nullptr;
    if (plan)
        return Fill(plan, layout, other) ? plan : nullptr;
    if (!g_planPool)
        return nullptr;
    auto *made = static_cast<RlInterpolationPlan *>(LiFreeListAllocate(g_planPool));
    if (!made)
        return nullptr;
    // Fill reads the old entries pointer to release it, so a fresh record has to start with null
    // there rather than pool leftovers.
    std::memset(made, 0, sizeof *made);
    if (!Fill(made, layout, other)) {
        LiFreeListDeallocate(g_planPool, made);
        return nullptr;
    }
    return made;
}

// Only for plans that are not on the shared list: nothing is unlinked here, so freeing a listed
// plan would leave the list pointing at a released record.
void RlVertexInterpolationPlanFree(RlInterpolationPlan *plan)
{
    if (!plan)
        return;
    LiDeallocate(plan->entries);
    plan->entries = nullptr;
    if (g_planPool)
        LiFreeListDeallocate(g_planPool, plan);
}

RlInterpolationPlan *RlVertexInterpolationPlanGet(RlLayout *layout, RlLayout *other)
{
    // A plan between two layouts is new on each call and belongs to the caller, who gives it back
    // with RlVertexInterpolationPlanFree. A plan for one layout is shared and stays on the list
    // until termination.
    if (other)
        return RlVertexInterpolationPlanBuild(nullptr, layout, other);
    // The search and the insertion happen under one hold of the lock, so two threads asking for
    // the same layout cannot both add a plan.
    std::lock_guard<std::mutex> hold(g_planLock);
    for (RlInterpolationPlan *p = g_plans; p; p = p->next)
        if (p->layout == layout)
            return p;
    RlInterpolationPlan *made = RlVertexInterpolationPlanBuild(nullptr, layout, nullptr);
    if (made) {
        made->next = g_plans;
        g_plans = made;
    }
    return made;
}

// Recomputes the listed plans whose layout stores the property, so that they follow its current
// rule. Plans are refilled in place and pointers to them stay good. If memory fails for one, it
// keeps its old entries, the others are still done, and the answer is 2.
LtStatus RlVertexInterpolationReplan(LtNat32 index)
{
    std::lock_guard<std::mutex> hold(g_planLock);
    LtStatus status = 0;
    for (RlInterpolationPlan *p = g_plans; p; p = p->next)
        if (Stores(p->layout, index) && !Fill(p, p->layout, nullptr))
            status = 2;
    return status;
}

// ---- Interpolators --------------------------------------------------------------------

LtStatus RlVertexInterpolateWorld(LtPrimitive primitive, LtContents contents, LtNat32 count,
                                  void *const *sources, const double *weights, void *dest)
{
    return Fast(primitive, contents, count, sources, weights, dest, false, false);
}

LtStatus RlVertexInterpolateWorldNormal(LtPrimitive primitive, LtContents contents, LtNat32 count,
                                        void *const *sources, const double *weights, void *dest)
{
    return Fast(primitive, contents, count, sources, weights, dest, true, false);
}

LtStatus RlVertexInterpolateWorldTexture(LtPrimitive primitive, LtContents contents, LtNat32 count,
                                         void *const *sources, const double *weights, void *dest)
{
    return Fast(primitive, contents, count, sources, weights, dest, false, true);
}

LtStatus RlVertexInterpolateWorldNormalTexture(LtPrimitive primitive, LtContents contents, LtNat32 count,
                                               void *const *sources, const double *weights, void *dest)
{
    return Fast(primitive, contents, count, sources, weights, dest, true, true);
}

// Each direction (u, then v) is rebuilt from the sources' directions scaled
// by their changes; its length goes into the change pair.
LtStatus RlVertexDerivatives(LtPrimitive primitive, LtNat32 count, void *const *sources,
                             const double *weights, void *dest)
{
    const int32_t derivs = OffsetIn(primitive, LI_PROP_VERT_PARAMETRICDERIVS),
                  change = OffsetIn(primitive, LI_PROP_VERT_PARAMETRICCHANGE);
    // The function needs both properties, since a direction's size is kept in the change pair.
    // Without either it writes nothing and reports success.
    if (derivs < 0 || change < 0)
        return 0;
    for (int k = 0; k < 2; ++k) {
        double sum[3] = {};
        for (LtNat32 i = 0; i < count; ++i) {
            const double *d = At(sources[i], static_cast<int16_t>(derivs)) + 3 * k;
            const double c = At(sources[i], static_cast<int16_t>(change))[k];
            // Two sources of weight 0.5 with direction (1, 0, 0) and changes 2 and 4 sum to (3, 0,
            // 0): the new change is 3 and the direction (1, 0, 0) again.
            for (int j = 0; j < 3; ++j)
                sum[j] += weights[i] * c * d[j];
        }
        const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
        At(dest, static_cast<int16_t>(change))[k] = length;
        double *out = At(dest, static_cast<int16_t>(derivs)) + 3 * k;
        // Dividing by a length near zero would give NaN or noise, so a sum that short is stored as
        // it is.
        for (int j = 0; j < 3; ++j)
            out[j] = length >= kShortestDirection ? sum[j] / length : sum[j];
    }
    return 0;
}

LtStatus LiVertexInterpolate(LtPrimitive primitive, LtContents sourceContents, LtNat32 count,
                             void *const *sources, const double *weights, void *dest)
{
    if (!sources || !weights || !dest || count < 1)
        return kRlGeomRefused;
    RlPrimitiveChanged(primitive);
    // One source is copied, whatever its weight.
    const double one = 1;
    if (count == 1)
        weights = &one;
    // The contents' own plan serves when the sources share the primitive's
    // vertex layout; it is read without the plan list's lock.
    LtContents own = primitive && LiPrimitiveGetContents ? LiPrimitiveGetContents(primitive) : sourceContents;
    RlLayout *layout = RlContentsLayout(own, 3);
    RlLayout *from = RlContentsLayout(sourceContents, 3);
    if (!layout)
        return kRlGeomRefused;
    RlInterpolationPlan *plan = nullptr;
    // Without source contents, or with contents that share the layout, the offsets agree and no
    // cross plan is needed.
    if (from && from != layout) {
        // One cross plan per thread is kept, for the last pair of layouts.
        RlGeomContext *c = RlGeomContextGet();
        if (!c)
            return kRlGeomRefused;
        // The plan records only its destination layout, so the source layout is remembered beside
        // it and both must match. After a failed build both fields are null, and the next call
        // tries again.
        if (!c->crossPlan || c->crossPlan->layout != layout || c->crossFrom != from) {
            RlVertexInterpolationPlanFree(c->crossPlan);
            c->crossPlan = RlVertexInterpolationPlanGet(layout, from);
            c->crossFrom = c->crossPlan ? from : nullptr;
        }
        plan = c->crossPlan;
    } else {
        plan = own->plan;
    }
    // A layout whose records have no bytes has nothing to interpolate, so a missing plan is no
    // error there.
    if (!plan)
        return layout->recordSize ? kRlGeomNoMemory : 0;
    for (LtNat32 i = 0; i < plan->custom; ++i)
        RlPlanCustoms(plan)[i](primitive, count, sources, weights, dest);
    for (LtNat32 e = 0; e < plan->linear; ++e) {
        const RlPlanEntry &entry = RlPlanLinear(plan)[e];
        double *d = At(dest, entry.offset);
        for (LtNat32 j = 0; j < entry.count; ++j) {
            // Weights are used as given and not scaled to sum to one, so weights summing to 2
            // double a linear value.
            double v = weights[0] * At(sources[0], entry.sourceOffset)[j];
            for (LtNat32 i = 1; i < count; ++i)
                v += weights[i] * At(sources[i], entry.sourceOffset)[j];
            d[j] = v;
        }
    }
    if (plan->nearest) {
        // The greatest weight, the earliest of equal ones.
        LtNat32 best = 0;
        for (LtNat32 i = 1; i < count; ++i)
            if (weights[i] > weights[best])
                best = i;
        // All nearest properties come from the same source, so they stay consistent with each
        // other. Weights 0.2, 0.4, 0.4 pick source 1.
        for (LtNat32 e = 0; e < plan->nearest; ++e) {
            const RlPlanEntry &entry = RlPlanNearest(plan)[e];
            std::memcpy(static_cast<unsigned char *>(dest) + entry.offset,
                        static_cast<const unsigned char *>(sources[best]) + entry.sourceOffset, entry.count);
        }
    }
    // This has to follow the linear pass, which left the weighted sums in dest; they are scaled to
    // unit length where they lie. Run earlier, it would scale old values that the sums then
    // overwrite.
    for (LtNat32 e = 0; e < plan->normalise; ++e) {
        const RlPlanEntry &entry = RlPlanNormalise(plan)[e];
        for (LtNat32 v = 0; v < entry.count; ++v)
            Normalise(At(dest, entry.offset) + 3 * v);
    }
    return 0;
}
