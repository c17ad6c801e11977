// The shader globals: the record shaders read and write while one point is
// shaded, the table that maps each global's name to its place in the
// record, the stack of saved copies (push and pop copy the whole record,
// which therefore owns no memory), the neutral reset, and the scan-line
// test that places a point inside a ring of shade contexts.
#include "lishader.h"
#include "limemman.h"

#include <cmath>
#include <cstring>

namespace
{

struct BuiltInGlobal
{
    const char *name;
    size_t place;
};

#define RL_GLOBAL(field)                                                                                     \
    {                                                                                                        \
#field, offsetof(RlShaderGlobals, field)                                                             \
    }
// The built-in globals in table order; the index of each is its position.
const BuiltInGlobal kBuiltInGlobals[] = {
    RL_GLOBAL(prim),
    RL_GLOBAL(poly),
    RL_GLOBAL(alpha),
    RL_GLOBAL(Cb),
    RL_GLOBAL(Ci),
    RL_GLOBAL(Co),
    RL_GLOBAL(dPds),
    RL_GLOBAL(dPdt),
    RL_GLOBAL(dPdu),
    RL_GLOBAL(dPdv),
    RL_GLOBAL(ds),
    RL_GLOBAL(dt),
    RL_GLOBAL(du),
    RL_GLOBAL(dv),
    RL_GLOBAL(E),
    RL_GLOBAL(I),
    RL_GLOBAL(modI),
    RL_GLOBAL(N),
    RL_GLOBAL(Ng),
    RL_GLOBAL(P),
    RL_GLOBAL(Pw),
    RL_GLOBAL(s),
    RL_GLOBAL(t),
    RL_GLOBAL(Ti),
    RL_GLOBAL(To),
    RL_GLOBAL(u),
    RL_GLOBAL(unitI),
    RL_GLOBAL(v),
    RL_GLOBAL(xi),
    RL_GLOBAL(yi),
    RL_GLOBAL(xs),
    RL_GLOBAL(ys),
    RL_GLOBAL(kgauss),
    RL_GLOBAL(kmean),
    RL_GLOBAL(kabs),
    RL_GLOBAL(kmin),
    RL_GLOBAL(kmax),
    RL_GLOBAL(phong_power),
    RL_GLOBAL(specular_power),
    RL_GLOBAL(xp),
    RL_GLOBAL(yp),
    RL_GLOBAL(Bi),
    RL_GLOBAL(Bo),
    RL_GLOBAL(xf),
    RL_GLOBAL(yf),
    RL_GLOBAL(Fwidth),
    RL_GLOBAL(Fheight),
    RL_GLOBAL(sample_type),
    RL_GLOBAL(reverse),
    RL_GLOBAL(inside_solid),
    RL_GLOBAL(inside_shadow),
    RL_GLOBAL(glob_kt),
    RL_GLOBAL(Pm),
};
#undef RL_GLOBAL
static_assert(sizeof(kBuiltInGlobals) / sizeof(kBuiltInGlobals[0]) == 53);

// Saved copies of the globals per free-list block: the record is larger
// than the default block holds.
constexpr LtNat32 kSavedGlobalsPerBlock = 8;

// Globals whose use marks a prototype as needing texture-space data.
const char *const kTextureGlobals[] = {"s", "t", "dPds", "dPdt", "ds", "dt"};

LtStatus GlobalAdd(RlShadingContext *c, size_t place, const char *name)
{
    if (c->shaderGlobalCount >= kRlGlobalsTableSize)
        return 2;
    size_t length = std::strlen(name) + 1;
    if (c->shaderGlobalNameUsed + length > kRlGlobalsNameArea)
        return 0x20000006;
    if (place + sizeof(double) > sizeof(RlShaderGlobals))
        return 2;
    char *stored = c->shaderGlobalNameArea + c->shaderGlobalNameUsed;
    std::memcpy(stored, name, length);
    c->shaderGlobalNameUsed += length;
    c->shaderGlobalNames[c->shaderGlobalCount] = {place, c->shaderGlobalCount, stored, 0};
    ++c->shaderGlobalCount;
    return 0;
}

// Points the pointer-valued globals at the record's own storage and links
// the record to its shading context, as a fresh or copied record needs.
void PointAtOwnStorage(RlShadingContext *c, RlShaderGlobals *g)
{
    g->N = g->storageN;
    g->P = g->storageP;
    g->Pw = g->storageP;
    g->Ci = g->storageCi;
    g->dPds = g->storageDPds;
    g->dPdt = g->storageDPdt;
    // Until a primitive's vertices give one, the transparency colour is the
    // shading context's zero colour (each thread's copy has its own).
    g->Ti = c->zeroColour;
    g->context = c;
}

LtStatus GlobalsRegister(RlShadingContext *c, RlShaderGlobals *g)
{
    g->saved = nullptr;
    c->shaderGlobalCount = 0;
    c->shaderGlobalNameUsed = 0;
    c->shaderGlobals = g;
    PointAtOwnStorage(c, g);
    LtStatus status = 0;
    for (const BuiltInGlobal &b : kBuiltInGlobals)
        status |= GlobalAdd(c, b.place, b.name);
    return status;
}

const RlShaderGlobalEntry *FindLast(RlShadingContext *c, const char *name)
{
    if (!c || !name || !c->shaderGlobalNames)
        return nullptr;
    for (LtNat32 i = c->shaderGlobalCount; i-- > 0;)
        if (std::strcmp(c->shaderGlobalNames[i].name, name) == 0)
            return &c->shaderGlobalNames[i];
    return nullptr;
}

void FreeTable(RlShadingContext *c)
{
    LiDeallocate(c->shaderGlobalNames);
    LiDeallocate(c->shaderGlobalNameArea);
    c->shaderGlobalNames = nullptr;
    c->shaderGlobalNameArea = nullptr;
    c->shaderGlobalCount = 0;
    c->shaderGlobalNameUsed = 0;
}

} // namespace

LtStatus RlShaderGlobalsInitialise(RlShadingContext *c)
{
    if (!c)
        return 0x20000012;
    if (c->shaderGlobals)
        return 0;
    c->shaderEnvironmentStack =
        LiFreeListCreateVariable(0x50006, sizeof(RlShaderGlobals), kSavedGlobalsPerBlock);
    auto *g = static_cast<RlShaderGlobals *>(LiAllocate(sizeof(RlShaderGlobals)));
    c->shaderGlobalNames =
        static_cast<RlShaderGlobalEntry *>(LiAllocate(kRlGlobalsTableSize * sizeof(RlShaderGlobalEntry)));
    c->shaderGlobalNameArea = static_cast<char *>(LiAllocate(kRlGlobalsNameArea));
    if (!c->shaderEnvironmentStack || !g || !c->shaderGlobalNames || !c->shaderGlobalNameArea) {
        if (c->shaderEnvironmentStack)
            LiFreeListDestroy(c->shaderEnvironmentStack);
        c->shaderEnvironmentStack = nullptr;
        LiDeallocate(g);
        FreeTable(c);
        return 0x20000006;
    }
    LiFreeListThreadSafetySet(c->shaderEnvironmentStack, 1);
    std::memset(g, 0, sizeof(*g));
    LtStatus status = GlobalsRegister(c, g);
    g->transform = nullptr;
    g->inside_shadow = 0;
    g->scale = 1.0;
    const RlShaderGlobalEntry *s = FindLast(c, "s");
    const RlShaderGlobalEntry *t = FindLast(c, "t");
    c->shaderGlobalsLayout[0] = static_cast<LtInt32>(sizeof(RlShaderGlobals));
    c->shaderGlobalsLayout[1] = s ? static_cast<LtInt32>(s->index) : -1;
    c->shaderGlobalsLayout[2] = t ? static_cast<LtInt32>(t->index) : -1;
    for (const char *name : kTextureGlobals)
        for (LtNat32 i = 0; i < c->shaderGlobalCount; ++i)
            if (std::strcmp(c->shaderGlobalNames[i].name, name) == 0)
                c->shaderGlobalNames[i].textureMark = 1;
    RlShaderGlobalsDefaults(c, g);
    return status;
}

LtStatus RlShaderGlobalsTerminate(RlShadingContext *c)
{
    if (!c || !c->shaderGlobals)
        return 0;
    LiDeallocate(c->shaderGlobals);
    c->shaderGlobals = nullptr;
    // Saved copies left unpopped go with their free list.
    if (c->shaderEnvironmentStack)
        LiFreeListDestroy(c->shaderEnvironmentStack);
    c->shaderEnvironmentStack = nullptr;
    FreeTable(c);
    return 0;
}

LtStatus RlShaderGlobalsThreadCreate(RlShadingContext *copy)
{
    if (!copy || !copy->shaderGlobals)
        return 0x20000012;
    const RlShaderGlobals *main = copy->shaderGlobals;
    RlFreeList *list = LiFreeListCreateVariable(0x50006, sizeof(RlShaderGlobals), kSavedGlobalsPerBlock);
    auto *g = static_cast<RlShaderGlobals *>(LiAllocate(sizeof(RlShaderGlobals)));
    auto *names =
        static_cast<RlShaderGlobalEntry *>(LiAllocate(kRlGlobalsTableSize * sizeof(RlShaderGlobalEntry)));
    auto *area = static_cast<char *>(LiAllocate(kRlGlobalsNameArea));
    if (!list || !g || !names || !area) {
        if (list)
            LiFreeListDestroy(list);
        LiDeallocate(g);
        LiDeallocate(names);
        LiDeallocate(area);
        copy->shaderGlobals = nullptr;
        copy->shaderEnvironmentStack = nullptr;
        copy->shaderGlobalNames = nullptr;
        copy->shaderGlobalNameArea = nullptr;
        return 0x20000006;
    }
    LiFreeListThreadSafetySet(list, 1);
    *g = *main;
    // The copy's table is its own: the main record's marks are copied with
    // the names re-pointed into the copy's area.
    const RlShaderGlobalEntry *mainNames = copy->shaderGlobalNames;
    LtNat32 mainCount = copy->shaderGlobalCount;
    std::memcpy(area, copy->shaderGlobalNameArea, kRlGlobalsNameArea);
    for (LtNat32 i = 0; i < mainCount; ++i) {
        names[i] = mainNames[i];
        names[i].name = area + (mainNames[i].name - copy->shaderGlobalNameArea);
    }
    copy->shaderEnvironmentStack = list;
    copy->shaderGlobalNames = names;
    copy->shaderGlobalNameArea = area;
    copy->shaderGlobals = g;
    g->saved = nullptr;
    // No primitive is loaded on the new thread: the stages the main record
    // holds are the main thread's (its foreground of an earlier image, its
    // shaders), so the first primitive shaded here loads its own.
    g->prim = nullptr;
    g->poly = nullptr;
    PointAtOwnStorage(copy, g);
    g->Co[0] = 1;
    g->Co[1] = 0;
    g->Co[2] = 0;
    return 0;
}

LtStatus RlShaderGlobalsThreadDestroy(RlShadingContext *copy)
{
    return RlShaderGlobalsTerminate(copy);
}

RlShaderGlobals *LiShaderGetGlobals(void)
{
    RlShadingContext *c = RlShadingContextGet();
    return c ? c->shaderGlobals : nullptr;
}

LtStatus LiShaderAddGlobal(const char *)
{
    LiDiagnosticBegin(1, 101, 5);
    LiDiagnosticEnd();
    return 1;
}

size_t LiShaderFindGlobalOffset(const char *name)
{
    const RlShaderGlobalEntry *e = FindLast(RlShadingContextGet(), name);
    return e ? e->place : 0;
}

void *LiShaderFindGlobalAddress(const char *name)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals)
        return nullptr;
    const RlShaderGlobalEntry *e = FindLast(c, name);
    return reinterpret_cast<char *>(c->shaderGlobals) + (e ? e->place : 0);
}

LtStatus RlShaderGlobalsPush(RlShadingContext *c)
{
    if (!c || !c->shaderGlobals || !c->shaderEnvironmentStack)
        return 0x20000012;
    auto *copy = static_cast<RlShaderGlobals *>(LiFreeListAllocate(c->shaderEnvironmentStack));
    if (!copy)
        return 0x20000006;
    *copy = *c->shaderGlobals;
    c->shaderGlobals->saved = copy;
    return 0;
}

LtStatus RlShaderGlobalsPop(RlShadingContext *c)
{
    if (!c || !c->shaderGlobals || !c->shaderGlobals->saved)
        return 0x20000012;
    RlShaderGlobals *copy = c->shaderGlobals->saved;
    *c->shaderGlobals = *copy;
    LiFreeListDeallocate(c->shaderEnvironmentStack, copy);
    return 0;
}

LtStatus LiShaderPushEnvironment(void)
{
    return RlShaderGlobalsPush(RlShadingContextGet());
}

LtStatus LiShaderPopEnvironment(void)
{
    return RlShaderGlobalsPop(RlShadingContextGet());
}

void RlShaderGlobalsDefaults(RlShadingContext *c, RlShaderGlobals *g)
{
    PointAtOwnStorage(c, g);
    for (int i = 0; i < 3; ++i) {
        g->storageDPds[i] = c->defaultDerivativeU[i];
        g->storageDPdt[i] = c->defaultDerivativeV[i];
        g->storageP[i] = g->storageN[i] = g->storageCi[i] = 0;
        g->Co[i] = g->To[i] = g->Pm[i] = 0;
    }
    g->dPdu = c->defaultDerivativeU;
    g->dPdv = c->defaultDerivativeV;
    g->s = g->t = g->u = g->v = 0;
    g->kgauss = g->kmean = g->kabs = g->kmin = g->kmax = 0;
    g->transform = nullptr;
    g->prim = g->poly = nullptr;
    g->reverse = 0;
    g->primitiveTag = 0;
    g->alpha = g->du = g->dv = 1.0;
    // No vertex properties until a primitive is made current; the next one
    // reads its offsets again even when its contents are the last ones.
    for (LtInt32 &offset : g->vertexOffsets)
        offset = -1;
    g->offsetsContents = nullptr;
}

LtStatus LiShaderGlobalsReset(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !c->shaderGlobals)
        return 0x20000012;
    RlShaderGlobalsDefaults(c, c->shaderGlobals);
    return 0;
}

const RlShaderGlobalEntry *RlShaderGlobalFind(const char *name)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c || !name || !c->shaderGlobalNames)
        return nullptr;
    for (LtNat32 i = 0; i < c->shaderGlobalCount; ++i)
        if (std::strcmp(c->shaderGlobalNames[i].name, name) == 0)
            return &c->shaderGlobalNames[i];
    return nullptr;
}

LtNat32 RlShaderGlobalCount(void)
{
    RlShadingContext *c = RlShadingContextGet();
    if (!c && RlShadingContextInitialise() == 0)
        c = RlShadingContextGet();
    if (c && !c->shaderGlobals)
        RlShaderGlobalsInitialise(c);
    return c ? c->shaderGlobalCount : 0;
}

namespace
{

// Coordinates this far out count as crossings at infinity, without
// interpolation (which would lose every digit of the point's own value).
constexpr double kRingInfinity = 1e20;

} // namespace

void RlRingPointSpan(const double (*ring)[2], LtNat32 count, double pu, double pv, RlRingSpan *span)
{
    *span = RlRingSpan{};
    span->belowWeights[0] = span->belowWeights[1] = 0.5;
    span->aboveWeights[0] = span->aboveWeights[1] = 0.5;
    LtNat32 above = 0, below = 0;
    for (LtNat32 i = 0; i < count; ++i) {
        LtNat32 j = i + 1 == count ? 0 : i + 1;
        double u0 = ring[i][0], u1 = ring[j][0];
        // The edge crosses the scan line when its end points lie on
        // opposite sides of the point along the first axis (one end at the
        // point's coordinate counts as on the upper side).
        if ((u0 <= pu) == (u1 <= pu))
            continue;
        double a = 0.5, at;
        double v0 = ring[i][1], v1 = ring[j][1];
        if (std::fabs(v0) >= kRingInfinity || std::fabs(v1) >= kRingInfinity) {
            at = std::fabs(v0) >= kRingInfinity ? v0 : v1;
        } else {
            if (u1 != u0)
                a = (u1 - pu) / (u1 - u0);
            at = a * v0 + (1 - a) * v1;
        }
        if (at > pv) {
            if (!span->foundAbove || at < span->aboveAt) {
                span->foundAbove = 1;
                span->aboveAt = at;
                span->above[0] = i;
                span->above[1] = j;
                span->aboveWeights[0] = a;
                span->aboveWeights[1] = 1 - a;
            }
            ++above;
        } else {
            if (!span->foundBelow || at > span->belowAt) {
                span->foundBelow = 1;
                span->belowAt = at;
                span->below[0] = i;
                span->below[1] = j;
                span->belowWeights[0] = a;
                span->belowWeights[1] = 1 - a;
            }
            ++below;
        }
    }
    span->inside = (above & 1) || (below & 1);
}

void RlRingPointWeights(const RlRingSpan *span, double pv, LtNat32 members[4], double weights[4])
{
    if (span->foundBelow && span->foundAbove) {
        double low = span->belowAt, high = span->aboveAt;
        double wLow = 0.5, wHigh = 0.5;
        if (high != low) {
            wLow = (high - pv) / (high - low);
            wHigh = (pv - low) / (high - low);
        }
        members[0] = span->below[0];
        members[1] = span->below[1];
        members[2] = span->above[0];
        members[3] = span->above[1];
        weights[0] = wLow * span->belowWeights[0];
        weights[1] = wLow * span->belowWeights[1];
        weights[2] = wHigh * span->aboveWeights[0];
        weights[3] = wHigh * span->aboveWeights[1];
        return;
    }
    // A missing side uses the first ring member twice with weights (1, 0);
    // the side found takes the whole span weight.
    double spanHigh = span->foundAbove ? 1 : 0;
    const LtNat32 *lowEdge = span->foundBelow ? span->below : nullptr;
    const LtNat32 *highEdge = span->foundAbove ? span->above : nullptr;
    members[0] = lowEdge ? lowEdge[0] : 0;
    members[1] = lowEdge ? lowEdge[1] : 0;
    members[2] = highEdge ? highEdge[0] : 0;
    members[3] = highEdge ? highEdge[1] : 0;
    weights[0] = (1 - spanHigh) * (lowEdge ? span->belowWeights[0] : 1);
    weights[1] = (1 - spanHigh) * (lowEdge ? span->belowWeights[1] : 0);
    weights[2] = spanHigh * (highEdge ? span->aboveWeights[0] : 1);
    weights[3] = spanHigh * (highEdge ? span->aboveWeights[1] : 0);
}

LtNat32 LiShadeContextPointInTexturePolygon(LtShadeContext context, LtShadeContextReference *ring)
{
    if (!context || !ring)
        return 0;
    // The ring's (t, s) pairs: t is the first axis of the scan line, s the
    // second. A ring longer than the buffer is refused rather than cut.
    constexpr LtNat32 kMaxRing = 4096;
    static thread_local double points[kMaxRing][2];
    static thread_local LtShadeContext members[kMaxRing];
    LtNat32 count = 0;
    double smin = 0, smax = 0, tmin = 0, tmax = 0;
    LtShadeContextReference *r = ring;
    do {
        if (count == kMaxRing)
            return 0;
        double s = 0, t = 0;
        LiShadeContextGetS(r->context, &s);
        LiShadeContextGetT(r->context, &t);
        if (count == 0 || s < smin)
            smin = s;
        if (count == 0 || s > smax)
            smax = s;
        if (count == 0 || t < tmin)
            tmin = t;
        if (count == 0 || t > tmax)
            tmax = t;
        points[count][0] = t;
        points[count][1] = s;
        members[count++] = r->context;
        r = r->next;
    } while (r && r != ring);
    double xo = 0, yo = 0;
    LiShadeContextGetXo(context, &xo);
    LiShadeContextGetYo(context, &yo);
    double ps = smin + (smax - smin) * xo, pt = tmin + (tmax - tmin) * yo;
    RlRingSpan span;
    RlRingPointSpan(points, count, pt, ps, &span);
    if (!span.inside)
        return 0;
    LtNat32 at[4];
    double weights[4];
    RlRingPointWeights(&span, ps, at, weights);
    LtShadeContext four[4] = {members[at[0]], members[at[1]], members[at[2]], members[at[3]]};
    void *vertex = nullptr;
    if (LiShadeContextGetVert(context, &vertex) == 0 && vertex)
        RlShadeContextInterpolateVertex(context, four, weights);
    double ng[3] = {};
    LiShadeContextGetNg(ring->context, ng);
    LiShadeContextSetNg(context, ng);
    return 1;
}
