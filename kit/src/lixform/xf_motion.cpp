// The built-in linear-motion class: a procedural transform that moves by
// a velocity times the kit's current time, rebuilt when the time changes.
#include "limemman.h"
#include "xf_procl.h"

#include <cmath>
#include <cstring>

namespace
{

// Provides a procedural class whose transforms are translations by velocity times LiTimeGet().
// RlLinearMotionInitialise needs the class state to exist and must run before any motion is
// created. Each transform carries a Motion as user data; MotionUpdate rewrites its matrices when
// the time differs and answers 1, upon which ProcUpdate fetches them through MotionMatrix.
constexpr LtNat32 kMotionList = 0xF0010;

struct Motion
{
    double velocity[3];
    double lastTime;
    // False until the first update, so a first time of 0 is not mistaken for the zeroed lastTime.
    bool timed;
    double matrix[16];
    double inverse[16];
};

LtStatus MotionDestroy(void *user)
{
    return g_rlXformClasses ? LiFreeListDeallocate(g_rlXformClasses->motions, user) : 0;
}

LtStatus MotionMatrix(void *user, const LtFloat **matrix, const LtFloat **inverse)
{
    auto *m = static_cast<Motion *>(user);
    if (matrix)
        *matrix = m->matrix;
    if (inverse)
        *inverse = m->inverse;
    return 0;
}

LtStatus MotionUpdate(void *user)
{
    auto *m = static_cast<Motion *>(user);
    const double t = LiTimeGet();
    if (m->timed && t == m->lastTime)
        return 0;
    m->timed = true;
    m->lastTime = t;
    LiMatrixSetIdentity(m->matrix);
    LiMatrixSetIdentity(m->inverse);
    for (int i = 0; i < 3; ++i) {
        // The offset is computed from the time itself, not added up, so no error accumulates:
        // velocity 2 at time 1.5 gives 3, and -3 in the inverse.
        m->matrix[12 + i] = t * m->velocity[i];
        m->inverse[12 + i] = -t * m->velocity[i];
    }
    return 1;
}

LtStatus MotionDebug(void *)
{
    return 0;
}

} // namespace

LtStatus RlLinearMotionInitialise()
{
    RlXformClassState *s = g_rlXformClasses;
    if (!s || s->motions)
        return kRlXformRefused;
    s->motions = LiFreeListCreate(kMotionList, sizeof(Motion));
    if (!s->motions)
        return kRlXformNoMemory;
    LtTransformClass c = LiTransformClassCreate();
    if (!c) {
        LiFreeListDestroy(s->motions);
        s->motions = nullptr;
        return kRlXformNoMemory;
    }
    LiTransformClassSetName(c, "rl:linear-motion");
    s->linearMotion = c;
    // No copy callback is set, so ProcCopy lets copies share one Motion by reference count.
    return LiTransformClassSetCallBack(c, kLiTransformCallBackDestroy,
                                       reinterpret_cast<LtFunc>(MotionDestroy)) |
           LiTransformClassSetCallBack(c, kLiTransformCallBackMatrix,
                                       reinterpret_cast<LtFunc>(MotionMatrix)) |
           LiTransformClassSetCallBack(c, kLiTransformCallBackUpdate,
                                       reinterpret_cast<LtFunc>(MotionUpdate)) |
           LiTransformClassSetCallBack(c, kLiTransformCallBackDebug, reinterpret_cast<LtFunc>(MotionDebug));
}

LtStatus RlLinearMotionTerminate()
{
    RlXformClassState *s = g_rlXformClasses;
    if (!s || !s->motions)
        return kRlXformRefused;
    // MotionDestroy returns blocks to this list, so motion transforms must be released first. On
    // failure nothing is cleared and the call can be repeated.
    const LtStatus status = LiFreeListDestroy(s->motions);
    if (status & 2)
        return status;
    s->motions = nullptr;
    if (s->linearMotion)
        LiTransformClassDestroy(s->linearMotion);
    s->linearMotion = nullptr;
    return 0;
}

LtTransform RlTransformCreateLinearMotion(const LtFloat velocity[3])
{
    RlXformClassState *s = g_rlXformClasses;
    if (!s || !s->motions || !s->linearMotion || !velocity)
        return nullptr;
    auto *m = static_cast<Motion *>(LiFreeListAllocate(s->motions));
    if (!m)
        return nullptr;
    std::memset(m, 0, sizeof *m);
    // Non-finite components become 0, which keeps them out of the matrices: (1, NaN, 2) moves as
    // (1, 0, 2).
    for (int i = 0; i < 3; ++i)
        m->velocity[i] = std::isfinite(velocity[i]) ? velocity[i] : 0;
    LiMatrixSetIdentity(m->matrix);
    LiMatrixSetIdentity(m->inverse);
    LtTransform t = LiTransformCreateProcedural(s->linearMotion, m);
    // LiTransformCreateProcedural does not destroy user data when it fails, so the block is freed
    // here.
    if (!t)
        LiFreeListDeallocate(s->motions, m);
    return t;
}
