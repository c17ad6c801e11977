// Procedural classes and procedural transforms: the class table each
// class fills from the application's callbacks, the shared procedural
// data with its cached placement, and the update that rebuilds it.
#include "limemman.h"
#include "xf_procl.h"

#include <cstring>
#include <initializer_list>

// Lets an application define transform classes through callbacks, and runs the transforms made
// from them. RlTransformClassesInitialise builds the state behind this pointer, from which
// classes, procedural data and list nodes are allocated, so it comes before everything else here
// and RlTransformClassesTerminate comes last. LiTransformClassSetCallBack stores a callback and
// picks the slots that go with it: refusing, cached or user. ProcUpdate asks the class whether a
// transform has changed and, if so, rebuilds the cached placement that the cache slots apply.
RlXformClassState *g_rlXformClasses = nullptr;

namespace
{

constexpr LtNat32 kClassList = 0xF0003;
constexpr LtNat32 kProceduralDataList = 0xF0004;

RlProceduralClass *ClassOf(LtTransform t)
{
    // The cast relies on base being the first member of RlProceduralClass, so that a pointer to
    // one is also a pointer to the other.
    return reinterpret_cast<RlProceduralClass *>(t->transformClass);
}

RlProceduralData *DataOf(LtTransform t)
{
    return static_cast<RlProceduralData *>(t->data);
}

// A class without callbacks, for data read from a store: its callbacks
// expect user data of their own, which such a transform does not carry.
RlProceduralClass *Callable(LtTransform t)
{
    static RlProceduralClass none{};
    // The empty class has null for every callback, so callers take their no-callback path:
    // ProcCopy shares the data, ProcGetMatrix refuses and ProcUpdate reports no change.
    return DataOf(t) && DataOf(t)->stored ? &none : reinterpret_cast<RlProceduralClass *>(t->transformClass);
}

// ---- Class slots -----------------------------------------------------------

LtStatus ProcFree(LtTransform t)
{
    RlProceduralData *d = DataOf(t);
    // With two holders the first call only lowers the count to 1; the second reaches 0 and goes on
    // to free cache, user data and block.
    if (!d || --d->references > 0)
        return 0;
    LtStatus status = RlTransformRelease(d->cache);
    // Callable reads the stored flag from the data, so it has to be asked before the block is
    // returned below.
    RlProceduralClass *c = Callable(t);
    if (c->destroy)
        status |= c->destroy(d->user);
    if (g_rlXformClasses)
        status |= LiFreeListDeallocate(g_rlXformClasses->proceduralData, d);
    return status;
}

// Without a copy callback both transforms share one data block, including cache and count, so an
// update through either moves both. With a callback the copy gets its own user data and cache, and
// its count starts again at 1.
void *ProcCopy(LtTransform t)
{
    RlProceduralData *d = DataOf(t);
    if (!d)
        return nullptr;
    RlProceduralClass *c = Callable(t);
    if (!c->copy) {
        // One more reference would wrap the 16-bit range to 0 and let the data be freed while
        // still held, so the copy fails instead.
        if (d->references == UINT16_MAX)
            return nullptr;
        ++d->references;
        return d;
    }
    auto *n = static_cast<RlProceduralData *>(LiFreeListAllocate(g_rlXformClasses->proceduralData));
    if (!n)
        return nullptr;
    void *user = c->copy(d->user);
    LtTransform cache = user ? LiTransformCopy(d->cache) : nullptr;
    // A null from the copy callback counts as failure. If only the cache copy failed, the new user
    // data is destroyed again, since no transform will own it.
    if (!user || !cache) {
        if (user && c->destroy)
            c->destroy(user);
        LiFreeListDeallocate(g_rlXformClasses->proceduralData, n);
        return nullptr;
    }
    *n = RlProceduralData{user, cache, 1, 1, false};
    return n;
}

LtStatus ProcGetMatrix(LtTransform t, const double **matrix, const double **inverse)
{
    RlProceduralClass *c = Callable(t);
    if (!c->matrix || !DataOf(t))
        return kRlXformRefused;
    // The matrices come straight from the callback, not from the cache, so they can be newer than
    // the placement applied to points until the next update.
    return c->matrix(DataOf(t)->user, matrix, inverse);
}

LtStatus Answer2(LtTransform)
{
    return 2;
}

LtStatus Answer0(LtTransform)
{
    return 0;
}

// The class's update answers 0 for unchanged and 1 for changed; any other answer is passed on
// without touching the placement. A caller compares count with the value it saw last to notice a
// change.
LtStatus ProcUpdate(LtTransform t, LtInt32 *count)
{
    RlProceduralData *d = DataOf(t);
    RlProceduralClass *c = Callable(t);
    if (!d)
        return 2;
    if (!c->update) {
        *count = d->count;
        return 0;
    }
    const LtStatus r = c->update(d->user);
    if (r == 0) {
        *count = d->count;
        return 0;
    }
    if (r != 1)
        return r;
    // A class without a matrix callback has no placement to rebuild, but its count still rises so
    // that the change is seen.
    if (c->matrix) {
        const double *m = nullptr;
        if (c->matrix(d->user, &m, nullptr) != 0 || !m)
            return 2;
        // A matrix without an inverse cannot place anything: the update
        // fails and the old placement stays.
        LtTransform placed = LiTransformDefine(m);
        if (!placed)
            return 2;
        // The reset empties the cache so that the new placement replaces the old one;
        // concatenating alone would add to it.
        LiTransformReset(d->cache);
        const LtStatus status = RlTransformConcatenate(d->cache, placed);
        RlTransformRelease(placed);
        if (status & 2)
            return 2;
    }
    // The count stops at 65535 rather than wrapping. From then on only the answer 1 tells of a
    // change.
    if (d->count < UINT16_MAX)
        ++d->count;
    *count = d->count;
    return 1;
}

LtStatus ProcDebug(LtTransform t)
{
    RlProceduralData *d = DataOf(t);
    // The letters describe the class itself, so a transform read from a store still shows its
    // class's callbacks although none of them is called for it.
    RlProceduralClass *c = ClassOf(t);
    const void *present[9] = {
        reinterpret_cast<void *>(c->destroy),      reinterpret_cast<void *>(c->copy),
        reinterpret_cast<void *>(c->matrix),       reinterpret_cast<void *>(c->update),
        reinterpret_cast<void *>(c->debug),        reinterpret_cast<void *>(c->point),
        reinterpret_cast<void *>(c->normal),       reinterpret_cast<void *>(c->inversePoint),
        reinterpret_cast<void *>(c->inverseNormal)};
    // One letter for each entry of present, in the same order, with a dash for a missing callback.
    // The linear-motion class, which sets destroy, matrix, update and debug, prints as d-gud----.
    static const char kLetters[] = "dcgudpnPN";
    char code[10];
    for (int i = 0; i < 9; ++i)
        code[i] = present[i] ? kLetters[i] : '-';
    code[9] = '\0';
    LiDiagnosticBegin(0x10000000, 896, kLiTransformsModule);
    LiDiagnosticString(code);
    LiDiagnosticGenericPtr(d ? d->user : nullptr);
    LiDiagnosticNat32(d ? d->count : 0);
    LiDiagnosticNat32(d ? d->references : 0);
    LiDiagnosticEnd();
    return Callable(t)->debug && d ? c->debug(d->user) : 0;
}

// ---- Application slots -------------------------------------------------------
// A refusing slot answers 0x40000012; a cache slot applies the cached
// placement; a user slot calls the class's callback.

LtTransform Cache(LtTransform t)
{
    return DataOf(t) ? DataOf(t)->cache : nullptr;
}

void *User(LtTransform t)
{
    return DataOf(t) ? DataOf(t)->user : nullptr;
}

// This and the following cache slots work from the placement of the last successful rebuild. They
// do not run the update, so a changed transform must be updated before it is applied.
LtStatus CachePoint(LtFloat *o, const LtFloat *p, LtTransform t)
{
    return LiTransformPoint(o, p, Cache(t));
}
LtStatus CacheVector(LtFloat *o, const LtFloat *v, LtTransform t)
{
    return LiTransformVector(o, v, Cache(t));
}
LtStatus CacheNormal(LtFloat *o, const LtFloat *p, const LtFloat *n, LtTransform t)
{
    return LiTransformNormal(o, p, n, Cache(t));
}
LtStatus CachePlaneEquation(LtFloat *o, const LtFloat *p, LtTransform t)
{
    return LiTransformPlaneEquation(o, p, Cache(t));
}
LtStatus CacheHPoint(LtFloat *o, const LtFloat *p, LtTransform t)
{
    return LiTransformHPoint(o, p, Cache(t));
}
LtStatus CacheBounds(LtFloat *o, const LtFloat *b, LtTransform t)
{
    return LiTransformBounds(o, b, Cache(t));
}
LtStatus CacheInversePoint(LtFloat *o, const LtFloat *p, LtTransform t)
{
    return LiTransformInversePoint(o, p, Cache(t));
}
LtStatus CacheInverseNormal(LtFloat *o, const LtFloat *p, const LtFloat *n, LtTransform t)
{
    return LiTransformInverseNormal(o, p, n, Cache(t));
}
LtStatus CacheDoublePoint(LtDouble *o, const LtDouble *p, LtTransform t)
{
    return LiTransformDoublePoint(o, p, Cache(t));
}
LtStatus CacheDoubleVector(LtDouble *o, const LtDouble *v, LtTransform t)
{
    return LiTransformDoubleVector(o, v, Cache(t));
}
LtStatus CacheDoubleNormal(LtDouble *o, const LtDouble *p, const LtDouble *n, LtTransform t)
{
    return LiTransformDoubleNormal(o, p, n, Cache(t));
}
LtStatus CacheDoublePlaneEquation(LtDouble *o, const LtDouble *p, LtTransform t)
{
    return LiTransformDoublePlaneEquation(o, p, Cache(t));
}
LtStatus CacheDoubleHPoint(LtDouble *o, const LtDouble *p, LtTransform t)
{
    return LiTransformDoubleHPoint(o, p, Cache(t));
}
LtStatus CacheInverseDoublePoint(LtDouble *o, const LtDouble *p, LtTransform t)
{
    return LiTransformInverseDoublePoint(o, p, Cache(t));
}
LtStatus CacheInverseDoubleNormal(LtDouble *o, const LtDouble *p, const LtDouble *n, LtTransform t)
{
    return LiTransformInverseDoubleNormal(o, p, n, Cache(t));
}

// Besides refusing, this function and RefuseNormal mark a slot as unset:
// LiTransformClassSetCallBack compares slots with them to see which ones the cache may take over.
LtStatus RefusePoint(LtFloat *, const LtFloat *, LtTransform)
{
    return kRlXformRefused;
}
LtStatus RefuseNormal(LtFloat *, const LtFloat *, const LtFloat *, LtTransform)
{
    return kRlXformRefused;
}

// Single-precision slots work on local copies, so the callback may not
// write the caller's output unless it succeeds.
LtStatus UserPointWith(RlXformUserPoint f, LtFloat *o, const LtFloat *p, LtTransform t)
{
    // f is null when a stored transform reaches a user slot, because Callable then gives the empty
    // class; the call is refused.
    if (!o || !p || !f)
        return kRlXformRefused;
    // The input is copied too, so o and p may be the same array without the callback seeing its
    // input change as it writes.
    LtFloat in[3] = {p[0], p[1], p[2]}, out[3] = {0, 0, 0};
    const LtStatus status = f(out, in, User(t));
    if (status == 0)
        std::memcpy(o, out, sizeof out);
    return status;
}

LtStatus UserNormalWith(RlXformUserNormal f, LtFloat *o, const LtFloat *p, const LtFloat *n, LtTransform t)
{
    if (!o || !p || !n || !f)
        return kRlXformRefused;
    LtFloat point[3] = {p[0], p[1], p[2]}, normal[3] = {n[0], n[1], n[2]}, out[3] = {0, 0, 0};
    const LtStatus status = f(out, point, normal, User(t));
    if (status == 0)
        std::memcpy(o, out, sizeof out);
    return status;
}

LtStatus UserPoint(LtFloat *o, const LtFloat *p, LtTransform t)
{
    return UserPointWith(Callable(t)->point, o, p, t);
}
LtStatus UserNormal(LtFloat *o, const LtFloat *p, const LtFloat *n, LtTransform t)
{
    return UserNormalWith(Callable(t)->normal, o, p, n, t);
}
LtStatus UserInversePoint(LtFloat *o, const LtFloat *p, LtTransform t)
{
    return UserPointWith(Callable(t)->inversePoint, o, p, t);
}
LtStatus UserInverseNormal(LtFloat *o, const LtFloat *p, const LtFloat *n, LtTransform t)
{
    return UserNormalWith(Callable(t)->inverseNormal, o, p, n, t);
}
// The double slots hand the caller's objects straight to the callback.
LtStatus UserDoublePoint(LtDouble *o, const LtDouble *p, LtTransform t)
{
    return Callable(t)->point ? Callable(t)->point(o, p, User(t)) : kRlXformRefused;
}
LtStatus UserDoubleNormal(LtDouble *o, const LtDouble *p, const LtDouble *n, LtTransform t)
{
    return Callable(t)->normal ? Callable(t)->normal(o, p, n, User(t)) : kRlXformRefused;
}
LtStatus UserInverseDoublePoint(LtDouble *o, const LtDouble *p, LtTransform t)
{
    return Callable(t)->inversePoint ? Callable(t)->inversePoint(o, p, User(t)) : kRlXformRefused;
}
LtStatus UserInverseDoubleNormal(LtDouble *o, const LtDouble *p, const LtDouble *n, LtTransform t)
{
    return Callable(t)->inverseNormal ? Callable(t)->inverseNormal(o, p, n, User(t)) : kRlXformRefused;
}

void SetName(RlTransformClass *c, const char *name)
{
    std::strncpy(c->name, name, sizeof c->name - 1);
    // strncpy adds no terminator when the name fills the buffer, so the last byte is set here;
    // longer names are cut.
    c->name[sizeof c->name - 1] = '\0';
}

// The procedural operations of slots 2 to 11; no application operation.
void MakeProcedural(RlProceduralClass *c, const char *name)
{
    // Clears the callbacks and the list link as well as the slots, so this must run before
    // anything else is stored in the class.
    std::memset(c, 0, sizeof *c);
    SetName(&c->base, name);
    c->base.freeData = ProcFree;
    c->base.copyData = ProcCopy;
    c->base.getMatrix = ProcGetMatrix;
    c->base.invert = Answer2;
    c->base.firstSpare = Answer0;
    c->base.update = ProcUpdate;
    c->base.secondSpare = Answer0;
    c->base.debug = ProcDebug;
    c->base.kind = kRlXformKindProcedural;
    c->base.archiveClass = -1;
}

void RefuseAll(RlTransformClass *c)
{
    c->point = c->inversePoint = RefusePoint;
    c->normal = c->inverseNormal = RefuseNormal;
    c->doublePoint = c->inverseDoublePoint = RefusePoint;
    c->doubleNormal = c->inverseDoubleNormal = RefuseNormal;
    c->vector = RefusePoint;
    c->planeEquation = c->hpoint = c->bounds = RefusePoint;
    c->doubleVector = c->doublePlaneEquation = c->doubleHPoint = RefusePoint;
}

void Unlink(RlProceduralClass *c)
{
    // at points at the link that leads to the current class, so removing the first one updates
    // classList itself without a special case. A class not in the list changes nothing.
    for (RlProceduralClass **at = &g_rlXformClasses->classList; *at; at = &(*at)->next)
        if (*at == c) {
            *at = c->next;
            return;
        }
}

} // namespace

RlProceduralData *RlProceduralDataCreate(void *user)
{
    if (!g_rlXformClasses)
        return nullptr;
    auto *d = static_cast<RlProceduralData *>(LiFreeListAllocate(g_rlXformClasses->proceduralData));
    if (!d)
        return nullptr;
    // The cache starts as a fresh transform, and count and references start at 1. The user pointer
    // is only stored: if creation fails here, it still belongs to the caller.
    LtTransform cache = LiTransformCreate();
    if (!cache) {
        LiFreeListDeallocate(g_rlXformClasses->proceduralData, d);
        return nullptr;
    }
    *d = RlProceduralData{user, cache, 1, 1, false};
    return d;
}

RlTransformClass *RlTransformGeneralClass()
{
    return g_rlXformClasses ? &g_rlXformClasses->general.base : nullptr;
}

RlProceduralClass *RlTransformClassFind(const char *name)
{
    if (!g_rlXformClasses || !name)
        return nullptr;
    // New classes are put at the head, so among classes with the same name the one created last is
    // found.
    for (RlProceduralClass *c = g_rlXformClasses->classList; c; c = c->next)
        if (std::strcmp(c->base.name, name) == 0)
            return c;
    return nullptr;
}

LtTransformClass LiTransformClassCreate(void)
{
    if (!g_rlXformClasses)
        return nullptr;
    auto *c = static_cast<RlProceduralClass *>(LiFreeListAllocate(g_rlXformClasses->classes));
    if (!c)
        return nullptr;
    // The order matters: MakeProcedural zeroes the whole class, so the refusing slots and the list
    // link have to be set after it.
    MakeProcedural(c, "rl:unnamed-transform");
    RefuseAll(&c->base);
    c->next = g_rlXformClasses->classList;
    g_rlXformClasses->classList = c;
    return c;
}

LtStatus LiTransformClassSetName(LtTransformClass transformClass, const char *name)
{
    if (!transformClass || !name || !*name)
        return kRlXformRefused;
    SetName(&transformClass->base, name);
    return 0;
}

LtStatus LiTransformClassSetCallBack(LtTransformClass c, LtNat32 id, LtFunc callBack)
{
    if (!c)
        return kRlXformRefused;
    RlTransformClass &s = c->base;
    // Tells the cases below what a slot falls back to when its callback is cleared: the cached
    // placement if the class has a matrix callback, else a refusal.
    const bool matrix = c->matrix != nullptr;
    switch (id) {
    case kLiTransformCallBackDestroy:
        c->destroy = reinterpret_cast<RlXformUserStatus>(callBack);
        return 0;
    case kLiTransformCallBackCopy:
        c->copy = reinterpret_cast<RlXformUserCopy>(callBack);
        return 0;
    case kLiTransformCallBackMatrix:
        c->matrix = reinterpret_cast<RlXformUserMatrix>(callBack);
        if (!callBack)
            return 0;
        // Slots still refusing take the cached placement; the callbacks
        // of points and normals the application set stay.
        if (s.point == RefusePoint) {
            s.point = CachePoint;
            s.doublePoint = CacheDoublePoint;
        }
        if (s.normal == RefuseNormal) {
            s.normal = CacheNormal;
            s.doubleNormal = CacheDoubleNormal;
        }
        if (s.inversePoint == RefusePoint) {
            s.inversePoint = CacheInversePoint;
            s.inverseDoublePoint = CacheInverseDoublePoint;
        }
        if (s.inverseNormal == RefuseNormal) {
            s.inverseNormal = CacheInverseNormal;
            s.inverseDoubleNormal = CacheInverseDoubleNormal;
        }
        // No callback exists for these operations, so there is no application choice to keep and
        // they take the cache unconditionally.
        s.vector = CacheVector;
        s.planeEquation = CachePlaneEquation;
        s.hpoint = CacheHPoint;
        s.bounds = CacheBounds;
        s.doubleVector = CacheDoubleVector;
        s.doublePlaneEquation = CacheDoublePlaneEquation;
        s.doubleHPoint = CacheDoubleHPoint;
        return 0;
    case kLiTransformCallBackUpdate:
        c->update = reinterpret_cast<RlXformUserStatus>(callBack);
        return 0;
    case kLiTransformCallBackDebug:
        c->debug = reinterpret_cast<RlXformUserStatus>(callBack);
        return 0;
    case kLiTransformCallBackPoint:
        c->point = reinterpret_cast<RlXformUserPoint>(callBack);
        // Setting a callback gives UserPoint. Clearing it gives CachePoint when a matrix callback
        // is present and RefusePoint when not.
        s.point = callBack ? UserPoint : matrix ? CachePoint : RefusePoint;
        s.doublePoint = callBack ? UserDoublePoint : matrix ? CacheDoublePoint : RefusePoint;
        return 0;
    case kLiTransformCallBackNormal:
        c->normal = reinterpret_cast<RlXformUserNormal>(callBack);
        s.normal = callBack ? UserNormal : matrix ? CacheNormal : RefuseNormal;
        s.doubleNormal = callBack ? UserDoubleNormal : matrix ? CacheDoubleNormal : RefuseNormal;
        return 0;
    case kLiTransformCallBackInversePoint:
        c->inversePoint = reinterpret_cast<RlXformUserPoint>(callBack);
        s.inversePoint = callBack ? UserInversePoint : matrix ? CacheInversePoint : RefusePoint;
        s.inverseDoublePoint = callBack ? UserInverseDoublePoint
                               : matrix ? CacheInverseDoublePoint
                                        : RefusePoint;
        return 0;
    case kLiTransformCallBackInverseNormal:
        c->inverseNormal = reinterpret_cast<RlXformUserNormal>(callBack);
        s.inverseNormal = callBack ? UserInverseNormal : matrix ? CacheInverseNormal : RefuseNormal;
        s.inverseDoubleNormal = callBack ? UserInverseDoubleNormal
                                : matrix ? CacheInverseDoubleNormal
                                         : RefuseNormal;
        return 0;
    default:
        return kRlXformRefused;
    }
}

LtStatus LiTransformClassDestroy(LtTransformClass transformClass)
{
    if (!transformClass || !g_rlXformClasses)
        return kRlXformRefused;
    // The class leaves the list before its memory is returned, or RlTransformClassFind would walk
    // into it. Its transforms must be released earlier, since ProcFree reads the destroy callback
    // from the class.
    Unlink(transformClass);
    return LiFreeListDeallocate(g_rlXformClasses->classes, transformClass);
}

LtTransform LiTransformCreateProcedural(LtTransformClass transformClass, void *user)
{
    if (!transformClass)
        return nullptr;
    RlProceduralData *d = RlProceduralDataCreate(user);
    if (!d)
        return nullptr;
    LtTransform t = RlTransformAllocate(&transformClass->base, d, 0);
    if (!t) {
        // Undoes RlProceduralDataCreate by hand instead of through ProcFree, so the destroy
        // callback does not run and the user data stays with the caller.
        RlTransformRelease(d->cache);
        LiFreeListDeallocate(g_rlXformClasses->proceduralData, d);
    }
    return t;
}

LtStatus RlTransformClassesInitialise()
{
    if (!g_rlXform || g_rlXformClasses)
        return kRlXformRefused;
    auto *s = static_cast<RlXformClassState *>(LiAllocate(sizeof(RlXformClassState)));
    if (!s)
        return kRlXformNoMemory;
    // Zeroing makes classList an empty list and motions null; RlLinearMotionInitialise takes a
    // null motions as not yet initialised.
    std::memset(s, 0, sizeof *s);
    s->proceduralData = LiFreeListCreate(kProceduralDataList, sizeof(RlProceduralData));
    s->classes = LiFreeListCreate(kClassList, sizeof(RlProceduralClass));
    s->listNodes = LiFreeListCreate(0xF0005, sizeof(RlListNode));
    if (!s->proceduralData || !s->classes || !s->listNodes) {
        // Creation may have failed for just one of the three, so those that exist are destroyed
        // before the state block goes.
        for (RlFreeList *l : {s->proceduralData, s->classes, s->listNodes})
            if (l)
                LiFreeListDestroy(l);
        LiDeallocate(s);
        return kRlXformNoMemory;
    }
    MakeProcedural(&s->general, "rl:general-transform");
    // Published only once the free lists exist, so code that finds the pointer set can allocate
    // from them.
    g_rlXformClasses = s;
    RlTransformListClassFill(&s->listClass);
    return 0;
}

LtStatus RlTransformClassesPurge()
{
    RlXformClassState *s = g_rlXformClasses;
    if (!s)
        return kRlXformRefused;
    // motions is null unless the linear-motion class is initialised, hence the test. The first
    // failure ends the purge, and lists handled before it stay purged.
    for (RlFreeList *l : {s->proceduralData, s->classes, s->listNodes, s->motions})
        if (l)
            if (const LtStatus status = LiFreeListPurge(l); status & 2)
                return status;
    return 0;
}

LtStatus RlTransformClassesTerminate()
{
    RlXformClassState *s = g_rlXformClasses;
    if (!s)
        return kRlXformRefused;
    // motions is not destroyed here. RlLinearMotionTerminate does that and needs the state to
    // exist, so it has to run first; transforms must be gone too, as their data and nodes return
    // to these lists.
    for (RlFreeList **l : {&s->listNodes, &s->proceduralData, &s->classes}) {
        if (const LtStatus status = LiFreeListDestroy(*l); status & 2)
            return status;
        *l = nullptr;
    }
    // Cleared before the block is freed, so the pointer never refers to released memory and a
    // later RlTransformClassesInitialise is accepted.
    g_rlXformClasses = nullptr;
    LiDeallocate(s);
    return 0;
}
