// Final gather: a registry of gather classes by class number, each six
// callbacks, and the gather records through which a caller begins a
// gather of one class, asks it for irradiance and light samples at points,
// and ends it.
#include "lishpro.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{

// Callbacks are stored untyped and cast back to these types at the call, so a function registered
// in a slot must have exactly that slot's signature: 0 begins, 1 ends, 2 sets an argument, 3 gets
// one, 4 samples and 5 gives irradiance.
typedef LtStatus (*BeginFunc)(void *data, LtNat32 classNumber, RlFinalGather **gather);
typedef LtStatus (*EndFunc)(RlFinalGather *gather);
typedef LtStatus (*SetArgFunc)(RlFinalGather *gather, LtNat32 index, const LtData *value);
typedef LtStatus (*GetArgFunc)(RlFinalGather *gather, LtNat32 index, LtData *value);
typedef LtStatus (*SamplesFunc)(RlFinalGather *gather, const double *position, const double *normal,
                                void **samples);
typedef LtStatus (*IrradianceFunc)(RlFinalGather *gather, const double *position, const double *normal,
                                   double *irradiance, LtNat32 *lit);

// The tree maps a class number to its record. The two free lists own the memory of the class and
// gather records, so a record leaves the tree before it goes back to its list.
struct Registry
{
    RlBinaryTree *tree;
    RlFreeList *classes;
    RlFreeList *gathers;
};

Registry *g_registry = nullptr;

void Post(LtNat32 message, LtNat32 value, const char *text = nullptr)
{
    LiDiagnosticBegin(0x20000000, message, kRlProModule);
    if (text)
        LiDiagnosticString(text);
    LiDiagnosticNat32(value);
    LiDiagnosticEnd();
}

// Null covers three cases alike: no registry, the number 0, which never names a class, and a
// number that was not registered.
RlFinalGatherClass *Find(LtNat32 number)
{
    void *data = nullptr;
    if (!g_registry || !number || LiBinaryTreeGetData(g_registry->tree, number, &data) != 0)
        return nullptr;
    return static_cast<RlFinalGatherClass *>(data);
}

} // namespace

LtStatus RlFinalGatherRegistryCreate()
{
    if (g_registry)
        return kRlProBadArgument;
    g_registry = new (std::nothrow)
        Registry{LiBinaryTreeCreate(nullptr), LiFreeListCreate(0x4C000D, sizeof(RlFinalGatherClass)),
                 LiFreeListCreate(0x4C000E, sizeof(RlFinalGather))};
    if (!g_registry)
        return kRlProSetNoMemory;
    // When a part could not be made the registry still stays in place, so a second create is
    // refused until RlFinalGatherRegistryDestroy, which copes with null parts, has run.
    return g_registry->tree && g_registry->classes && g_registry->gathers ? 0 : kRlProSetNoMemory;
}

// Gathers left open and classes not destroyed go with their free lists.
LtStatus RlFinalGatherRegistryDestroy()
{
    if (!g_registry)
        return kRlProBadArgument;
    // Statuses are or-ed rather than returned early, so a failure in one part does not keep the
    // others from being released.
    LtStatus status = g_registry->tree ? LiBinaryTreeDestroy(g_registry->tree) : 0;
    status |= g_registry->classes ? LiFreeListDestroy(g_registry->classes) : kRlProSetRefused;
    status |= g_registry->gathers ? LiFreeListDestroy(g_registry->gathers) : kRlProSetRefused;
    delete g_registry;
    g_registry = nullptr;
    return status;
}

LtStatus LiFinalGatherClassCreate(LtNat32 number)
{
    if (!g_registry || !g_registry->tree || !g_registry->classes || Find(number))
        return kRlProBadArgument;
    // Number 0 reports success but registers nothing; a later begin with 0 fails as an unknown
    // class.
    if (!number)
        return 0;
    auto *c = static_cast<RlFinalGatherClass *>(LiFreeListAllocate(g_registry->classes));
    if (!c)
        return kRlProSetNoMemory;
    // Slots are filled one at a time by LiFinalGatherClassSetCallBack, and the calls below read a
    // null slot as "not provided", so the record must start zeroed. This also starts liveGathers
    // at 0.
    std::memset(c, 0, sizeof(RlFinalGatherClass));
    const LtStatus status = LiBinaryTreeInsert(g_registry->tree, number, c);
    if (status)
        LiFreeListDeallocate(g_registry->classes, c);
    return status;
}

// A class whose gathers have not ended is kept: they still call it.
LtStatus LiFinalGatherClassDestroy(LtNat32 number)
{
    RlFinalGatherClass *c = Find(number);
    // An unknown number gives 2, which a caller can tell from the refusal of a class still in use.
    if (!c)
        return 2;
    if (c->liveGathers)
        return kRlProBadArgument;
    LtStatus status = LiBinaryTreeRemove(g_registry->tree, number);
    status |= LiFreeListDeallocate(g_registry->classes, c);
    return status;
}

LtStatus LiFinalGatherClassSetCallBack(LtNat32 number, LtNat32 type, LtFunc function)
{
    RlFinalGatherClass *c = Find(number);
    if (!c) {
        Post(1274, number);
        return kRlProBadArgument;
    }
    // Slots run from 0 to 5; a larger type would index past the callback array.
    if (type > 5) {
        Post(1273, type);
        return kRlProBadArgument;
    }
    c->callbacks[type] = function;
    return 0;
}

LtStatus LiFinalGatherClassGetCallBack(LtNat32 number, LtNat32 type, LtFunc *function)
{
    RlFinalGatherClass *c = Find(number);
    if (!c) {
        Post(1274, number);
        return kRlProBadArgument;
    }
    if (type > 5) {
        Post(1273, type);
        return kRlProBadArgument;
    }
    if (function)
        *function = c->callbacks[type];
    return 0;
}

// Opens a gather of a registered class. The state is 0 while the begin callback runs and 1 once it
// has succeeded, and both LiFinalGatherEnd and LiFinalGatherIrradiance refuse a record that is not
// at 1.
LtStatus LiFinalGatherBegin(void *data, LtNat32 number, RlFinalGather **gather)
{
    if (!gather)
        return kRlProBadArgument;
    *gather = nullptr;
    RlFinalGatherClass *c = Find(number);
    if (!c) {
        Post(1274, number);
        return kRlProBadArgument;
    }
    auto *g = static_cast<RlFinalGather *>(LiFreeListAllocate(g_registry->gathers));
    if (!g)
        return kRlProSetNoMemory;
    // The record is not zeroed after allocation, so these fields are set before the callback can
    // look at them.
    g->argument0 = data;
    g->argument1 = nullptr;
    g->state = 0;
    g->gatherClass = c;
    if (auto begin = reinterpret_cast<BeginFunc>(c->callbacks[0])) {
        // The callback gets the address of a local, so storing another pointer there does not
        // change which record the caller receives.
        RlFinalGather *handed = g;
        if (LtStatus status = begin(data, number, &handed)) {
            LiFreeListDeallocate(g_registry->gathers, g);
            return status;
        }
    }
    g->state = 1;
    // Counted only after begin succeeds, so a failed begin does not block
    // LiFinalGatherClassDestroy. LiFinalGatherEnd takes the count down again.
    ++c->liveGathers;
    *gather = g;
    return 0;
}

LtStatus LiFinalGatherEnd(RlFinalGather *gather)
{
    // The end callback is required, unlike begin: without it the call is refused and the gather
    // remains counted as live.
    if (!gather || gather->state != 1 || !gather->gatherClass->callbacks[1])
        return kRlProBadArgument;
    RlFinalGatherClass *c = gather->gatherClass;
    LtStatus status = reinterpret_cast<EndFunc>(c->callbacks[1])(gather);
    --c->liveGathers;
    // The record is released even if the callback reported an error, so the caller's pointer is
    // dead once this point is reached, whatever the status.
    status |= LiFreeListDeallocate(g_registry->gathers, gather);
    return status;
}

LtStatus LiFinalGatherIrradiance(RlFinalGather *gather, const double position[3], const double normal[3],
                                 double irradiance[3], LtNat32 *lit)
{
    if (!gather || gather->state != 1 || !normal)
        return kRlProBadArgument;
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // Written as a negation so that a NaN length is refused along with one too short to divide by.
    if (!(length >= 1e-6)) {
        Post(1276, 0);
        return kRlProBadArgument;
    }
    auto irr = reinterpret_cast<IrradianceFunc>(gather->gatherClass->callbacks[5]);
    if (!irr)
        return kRlProBadArgument;
    // The callback can rely on a unit normal: (0, 0, 2) arrives as (0, 0, 1).
    const double unit[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
    return irr(gather, position, unit, irradiance, lit);
}

LtStatus LiFinalGatherSamples(RlFinalGather *gather, const double position[3], const double normal[3],
                              void **samples)
{
    if (!gather)
        return kRlProBadArgument;
    // Position and normal are passed on just as given here, so a samples callback can't assume a
    // unit normal as the irradiance one can.
    auto s = reinterpret_cast<SamplesFunc>(gather->gatherClass->callbacks[4]);
    return s ? s(gather, position, normal, samples) : kRlProBadArgument;
}

LtStatus LiFinalGatherDataSetArg(RlFinalGather *gather, LtNat32 index, const LtData *value)
{
    if (!gather)
        return kRlProBadArgument;
    // Indices 0 and 1 are the two pointers held in the record itself and work for every class.
    // Higher indices reach the class's callback unshifted, so its own arguments start at 2.
    if (index <= 1) {
        if (!value)
            return kRlProBadArgument;
        (index ? gather->argument1 : gather->argument0) = value->value.ptr;
        return 0;
    }
    auto set = reinterpret_cast<SetArgFunc>(gather->gatherClass->callbacks[2]);
    const LtStatus status = set ? set(gather, index, value) : kRlProBadArgument;
    // A class without the callback is reported the same way as one whose callback refused the
    // index.
    if (status)
        Post(1275, index, "LiFinalGatherDataSetArg");
    return status;
}

LtStatus LiFinalGatherDataGetArg(RlFinalGather *gather, LtNat32 index, LtData *value)
{
    if (!gather || !value)
        return kRlProBadArgument;
    if (index <= 1) {
        *value = LtData{};
        // The value is cleared and typed as a generic pointer here; for higher indices, filling in
        // the type is left to the callback.
        value->type = LtTypeGenericPtr;
        value->value.ptr = index ? gather->argument1 : gather->argument0;
        return 0;
    }
    auto get = reinterpret_cast<GetArgFunc>(gather->gatherClass->callbacks[3]);
    const LtStatus status = get ? get(gather, index, value) : kRlProBadArgument;
    if (status)
        Post(1275, index, "LiFinalGatherDataGetArg");
    return status;
}
