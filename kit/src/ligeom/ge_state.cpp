// The geometry module's state: its settings and locks, and its kit context
// (slot 2), which every further thread receives a copy of. A worker of the
// threaded execution gets a contents registry of its own, merged into the
// main one when its context is freed; any other thread shares the main
// registry. Every copy has its own scratch answers and property list, so
// render threads reading properties at once share no writable word.
#include "ge_vars.h"
#include "limemman.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr LtNat32 kContextSlot = 2;
constexpr LtNat32 kThreadedExecution = 0xE0001;
constexpr int kLockCount = 5;

struct RlGeomState
{
    // The controls' settings; a polygon whose summed cross products are no
    // longer than the plane tolerance (control 0x20002) has no plane.
    RlGeomSettings settings;
    void *locks[kLockCount];
    RlGeomContext *main;
};

RlGeomState *g_state = nullptr;

void ContextClear(RlGeomContext *c)
{
    std::memset(c, 0, sizeof *c);
    c->wordsOne[0] = c->wordsOne[1] = 1;
    c->doubleOne = 1.0;
    c->normalDefault[2] = 1;
}

bool InThreadedExecution()
{
    LtNat32 code = 0;
    return LiExecuteGet(&code) == 0 && code == kThreadedExecution;
}

LtStatus CopyContext(void *record, void **copy)
{
    if (!copy || !record)
        return kRlGeomRefused;
    *copy = nullptr;
    auto *from = static_cast<RlGeomContext *>(record);
    auto *c = static_cast<RlGeomContext *>(LiAllocate(sizeof(RlGeomContext)));
    if (!c)
        return kRlGeomNoMemory;
    ContextClear(c);
    if (InThreadedExecution()) {
        // A worker interns into lists of its own, which start empty, and
        // keeps the main registry for the merge at its end.
        RlContentsRegistry *main = from->registry;
        RlContentsRegistry &own = c->own;
        own.nextId = 1;
        own.main = main;
        own.defaultContents = main ? main->defaultContents : nullptr;
        own.contentsPool = LiFreeListCreate(0x20002, sizeof(_LtContents));
        own.layoutPool = LiFreeListCreate(0x20003, sizeof(RlLayout));
        if (!own.contentsPool || !own.layoutPool) {
            LiFreeListDestroy(own.contentsPool);
            LiFreeListDestroy(own.layoutPool);
            LiDeallocate(c);
            return kRlGeomNoMemory;
        }
        c->registry = &own;
    } else {
        c->registry = from->registry;
    }
    *copy = c;
    return 0;
}

LtStatus FreeContext(void *record)
{
    auto *c = static_cast<RlGeomContext *>(record);
    if (!c)
        return 0;
    LtStatus status = 0;
    if (c->registry == &c->own && c->own.main)
        status |= RlContentsThreadRelease(&c->own);
    RlVertexInterpolationPlanFree(c->crossPlan);
    LiDeallocate(c->matchBuffer);
    LiDeallocate(c);
    return status;
}

LtStatus FurtherContext()
{
    return 0;
}

} // namespace

RlGeomContext *RlGeomContextGet()
{
    return g_state ? static_cast<RlGeomContext *>(LiContext(kContextSlot)) : nullptr;
}

RlGeomSettings *RlGeomSettingsGet()
{
    return g_state ? &g_state->settings : nullptr;
}

double RlGeomPlaneTolerance()
{
    return g_state ? g_state->settings.planeTolerance : 1e-15;
}

LtStatus RlGeometryModuleInitialise()
{
    if (g_state)
        return kRlGeomRefused;
    auto *s = static_cast<RlGeomState *>(LiAllocate(sizeof(RlGeomState)));
    auto *c = static_cast<RlGeomContext *>(LiAllocate(sizeof(RlGeomContext)));
    if (!s || !c) {
        LiDeallocate(s);
        LiDeallocate(c);
        return kRlGeomNoMemory;
    }
    std::memset(s, 0, sizeof *s);
    s->settings.planeTolerance = 1e-15;
    s->settings.normalTolerance = 0.0001;
    s->settings.furtherTolerance = 0.001;
    s->settings.creaseAngle = 80;
    s->settings.normalFlags = 1;
    s->settings.expansionFlags = 0x1400;
    s->settings.contractGeometry = 1;
    s->settings.archiveFlags = 2;
    ContextClear(c);
    c->registry = &c->own;
    s->main = c;
    for (void *&lock : s->locks) {
        if (!(lock = LiThreadLockCreate())) {
            for (void *made : s->locks)
                LiThreadLockDestroy(made);
            LiDeallocate(s);
            LiDeallocate(c);
            return kRlGeomNoMemory;
        }
    }
    LtStatus status = RlGeomKeysInitialise();
    status |= LiContextRegister(kContextSlot, c, CopyContext, FreeContext,
                                reinterpret_cast<LtFunc>(FurtherContext));
    if (status & 2) {
        RlGeomKeysTerminate();
        for (void *made : s->locks)
            LiThreadLockDestroy(made);
        LiDeallocate(s);
        LiDeallocate(c);
        return status;
    }
    g_state = s;
    return RlGeometryModuleStart();
}

LtStatus RlGeometryModuleStart()
{
    return g_state ? 0 : kRlGeomRefused;
}

LtStatus RlGeometryModuleTerminate()
{
    RlGeomState *s = g_state;
    if (!s)
        return 0;
    LiContextUnregister(kContextSlot);
    for (void *lock : s->locks)
        LiThreadLockDestroy(lock);
    RlVertexInterpolationPlanFree(s->main->crossPlan);
    LiDeallocate(s->main->matchBuffer);
    LiDeallocate(s->main);
    RlGeomKeysTerminate();
    g_state = nullptr;
    LiDeallocate(s);
    return 0;
}

LtStatus RlPlaneOfRing(const double (*points)[3], size_t count, double tolerance, double plane[4])
{
    if (!points || !plane || count == 0)
        return kRlGeomRefused;
    double c[3] = {};
    for (size_t i = 0; i < count; ++i)
        for (int j = 0; j < 3; ++j)
            c[j] += points[i][j];
    for (double &v : c)
        v /= static_cast<double>(count);
    double n[3] = {};
    for (size_t i = 0; i < count; ++i) {
        const double *p = points[i], *q = points[(i + 1) % count];
        const double a[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        const double b[3] = {q[0] - c[0], q[1] - c[1], q[2] - c[2]};
        n[0] += a[1] * b[2] - a[2] * b[1];
        n[1] += a[2] * b[0] - a[0] * b[2];
        n[2] += a[0] * b[1] - a[1] * b[0];
    }
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > tolerance))
        return 2;
    for (int j = 0; j < 3; ++j)
        plane[j] = n[j] / length;
    plane[3] = -(plane[0] * c[0] + plane[1] * c[1] + plane[2] * c[2]);
    return 0;
}

// ---- Normal-generation settings of the primitive model ----------------------
// Normal generation and edge building read the crease angle (degrees), the
// normal-generation flags and the normal tolerance.
void RlGeomNormalSettings(double *creaseAngle, LtNat32 *flags, double *tolerance)
{
    if (creaseAngle)
        *creaseAngle = g_state ? g_state->settings.creaseAngle : 80;
    if (flags)
        *flags = g_state ? g_state->settings.normalFlags : 1;
    if (tolerance)
        *tolerance = g_state ? g_state->settings.normalTolerance : 0.0001;
}

// The angle is held between 0 and 180 degrees.
void RlGeomNormalSettingsSet(double creaseAngle, LtNat32 flags)
{
    if (!g_state)
        return;
    if (creaseAngle == creaseAngle)
        g_state->settings.creaseAngle = creaseAngle < 0 ? 0 : creaseAngle > 180 ? 180 : creaseAngle;
    g_state->settings.normalFlags = flags;
}
