// Context records per module, with per-thread copies.
#include "limemman.h"
#include "ss_state.h"

#include <cstdlib>
#include <cstring>

void *LiContextThreadSpecificData = nullptr; // defined once here

namespace
{

constexpr LtNat32 kInitialContexts = 50;

struct RlContextRegistration
{
    LtNat32 index;
    void *record;
    LtContextCopyFunc copy;
    LtContextFreeFunc free;
    LtFunc further;
    RlContextRegistration *newer;
    RlContextRegistration *older;
};

// A thread's own copies of the registered contexts.
thread_local void **t_contexts = nullptr;
thread_local LtNat32 t_contextCount = 0;
// Set on a thread that works on the application thread's contexts.
thread_local bool t_actsForApplication = false;
// The initialisation of the kit in which the thread was found to be the
// application thread or one acting for it (0: none).
thread_local LtNat32 t_knownIn = 0;

} // namespace

struct RlContextState
{
    void **table;
    LtNat32 highest;
    RlContextRegistration *oldest;
    RlContextRegistration *newest;
    std::mutex lock;
};

LtStatus RlContextInitialise()
{
    RlSystemState *st = g_rlState;
    LiContextThreadSpecificData = LiThreadSpecificDataCreate();
    auto *c = new (std::nothrow) RlContextState{};
    void **table = static_cast<void **>(std::calloc(kInitialContexts, sizeof(void *)));
    if (!LiContextThreadSpecificData || !c || !table) {
        LiThreadSpecificDataDestroy(LiContextThreadSpecificData);
        LiContextThreadSpecificData = nullptr;
        delete c;
        std::free(table);
        return 0x20000006;
    }
    c->table = table;
    c->highest = kInitialContexts - 1;
    st->contexts = c;
    return 0;
}

LtStatus RlContextTerminate()
{
    RlSystemState *st = g_rlState;
    RlContextState *c = st->contexts;
    if (!c)
        return 0;
    for (RlContextRegistration *r = c->oldest; r;) {
        RlContextRegistration *next = r->newer;
        std::free(r);
        r = next;
    }
    std::free(c->table);
    delete c;
    st->contexts = nullptr;
    LiThreadSpecificDataDestroy(LiContextThreadSpecificData);
    LiContextThreadSpecificData = nullptr;
    return 0;
}

LtStatus LiContextRegister(LtNat32 index, void *record, LtContextCopyFunc copy, LtContextFreeFunc free,
                           LtFunc further)
{
    RlContextState *c = g_rlState ? g_rlState->contexts : nullptr;
    if (!c)
        return 0x20000012;
    auto *r = static_cast<RlContextRegistration *>(std::malloc(sizeof(RlContextRegistration)));
    if (!r)
        return 0x20000006;
    if (index >= c->highest) {
        void **table =
            static_cast<void **>(std::realloc(c->table, (static_cast<size_t>(index) + 1) * sizeof(void *)));
        if (!table) {
            std::free(r);
            return 0x20000006;
        }
        for (LtNat32 i = c->highest + 1; i <= index; ++i)
            table[i] = nullptr;
        c->table = table;
        c->highest = index;
    }
    *r = RlContextRegistration{index, record, copy, free, further, nullptr, c->newest};
    if (c->newest)
        c->newest->newer = r;
    else
        c->oldest = r;
    c->newest = r;
    c->table[index] = record;
    return 0;
}

LtStatus LiContextUnregister(LtNat32 index)
{
    RlContextState *c = g_rlState ? g_rlState->contexts : nullptr;
    if (!c)
        return 0;
    if (index <= c->highest)
        c->table[index] = nullptr;
    for (RlContextRegistration *r = c->oldest; r; r = r->newer) {
        if (r->index != index)
            continue;
        (r->older ? r->older->newer : c->oldest) = r->newer;
        (r->newer ? r->newer->older : c->newest) = r->older;
        std::free(r);
        break;
    }
    return 0;
}

void *LiContext(LtNat32 index)
{
    RlContextState *c = g_rlState ? g_rlState->contexts : nullptr;
    if (!c || index > c->highest)
        return nullptr;
    if (RlKitMultithreaded() && t_contexts)
        return index < t_contextCount ? t_contexts[index] : nullptr;
    return c->table[index];
}

LtStatus RlContextCopiesMake(RlContextCopies *copies)
{
    copies->table = nullptr;
    copies->count = 0;
    RlContextState *c = g_rlState ? g_rlState->contexts : nullptr;
    if (!c)
        return 0x20000012;
    LtNat32 count = c->highest + 1;
    void **table = static_cast<void **>(std::calloc(count, sizeof(void *)));
    if (!table)
        return 0x20000006;
    LtStatus status = 0;
    for (RlContextRegistration *r = c->oldest; r; r = r->newer)
        if (r->copy)
            status |= r->copy(c->table[r->index], &table[r->index]);
    copies->table = table;
    copies->count = count;
    return status;
}

void RlContextCopiesTake(RlContextCopies *copies)
{
    LiContextDestroy();
    t_contexts = copies->table;
    t_contextCount = copies->count;
    copies->table = nullptr;
    copies->count = 0;
}

LtStatus RlContextCopiesFree(RlContextCopies *copies)
{
    if (!copies->table)
        return 0;
    // Destroyed as the thread that took them would destroy them: their
    // free functions see them as the current copies.
    void **own = t_contexts;
    const LtNat32 ownCount = t_contextCount;
    t_contexts = copies->table;
    t_contextCount = copies->count;
    copies->table = nullptr;
    copies->count = 0;
    const LtStatus status = LiContextDestroy();
    t_contexts = own;
    t_contextCount = ownCount;
    return status;
}

LtStatus LiContextCopy(void)
{
    if (!g_rlState || !g_rlState->contexts)
        return 0x20000012;
    LiContextDestroy();
    RlContextCopies copies{};
    const LtStatus status = RlContextCopiesMake(&copies);
    if (copies.table)
        RlContextCopiesTake(&copies);
    return status;
}

// On the hot path a thread-local read answers: the application thread (or
// one acting for it) remembers the initialisation it was found known in, a
// worker holds its own copies while the kit runs multithreaded. Only a
// thread's first call compares thread identities.
bool RlThreadKnown()
{
    const RlSystemState *st = g_rlState;
    if (!st)
        return false;
    if (t_knownIn == st->initialisation || (t_contexts && RlKitMultithreaded()))
        return true;
    if (!t_actsForApplication && !RlOnApplicationThread())
        return false;
    t_knownIn = st->initialisation;
    return true;
}

void RlThreadActForApplication()
{
    t_actsForApplication = true;
}

LtStatus LiContextDestroy(void)
{
    RlContextState *c = g_rlState ? g_rlState->contexts : nullptr;
    if (!t_contexts)
        return 0;
    LtStatus status = 0;
    if (c) {
        for (RlContextRegistration *r = c->newest; r; r = r->older) {
            if (r->index >= t_contextCount)
                continue;
            if (r->free && t_contexts[r->index])
                status |= r->free(t_contexts[r->index]);
            t_contexts[r->index] = nullptr;
        }
    }
    std::free(t_contexts);
    t_contexts = nullptr;
    t_contextCount = 0;
    return status;
}
