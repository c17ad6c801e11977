// Entry of the task farm module (module 82): its answers to the system's
// queries, its controls, its functions handed out by code, and the farm
// record's life from initialise to terminate.
#include "limemman.h"
#include "mt_vars.h"
#include "ss_entry.h"

#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>

namespace
{

int NoThreads()
{
    return 0;
}

bool NobodyElse()
{
    return false;
}

// The fallback table, used at start and whenever nobody has installed workers. It is a real table
// rather than a null pointer, so readers can call through it without a check.
constexpr RlMultiThreadWorkers kNoWorkers{NoThreads, NobodyElse};
// Writers change this under g_installLock, while RlMultiThreadGetWorkers reads it without the
// lock; hence the atomic. RlMultiThreadGetWorkers dereferences it unchecked, so "no workers" must
// be stored as &kNoWorkers and not as null.
std::atomic<const RlMultiThreadWorkers *> g_workers{&kNoWorkers};

// The standard workers the module's initialise installed: the records
// holding that install and its number. A host's own install starts a new
// number, so a record never takes back workers a host chose.
std::mutex g_installLock;
// Goes up before it is first handed out, so the first install is number 1 and a record's
// workersHeld of 0 can mean that it holds nothing.
LtNat32 g_install = 0;
bool g_installOwned = false;
int g_installHolders = 0;

// Joins a record to the standard install, making that install first if the fallback is still in
// place. When a host's workers are in place neither branch runs, and the record's workersHeld
// stays 0.
void HoldWorkers(RlMultiThreadState *st)
{
    std::lock_guard<std::mutex> guard(g_installLock);
    if (g_workers.load() == &kNoWorkers) {
        g_workers.store(RlMultiThreadStandardWorkers());
        ++g_install;
        g_installOwned = true;
        g_installHolders = 0;
    }
    if (g_installOwned) {
        ++g_installHolders;
        st->workersHeld = g_install;
    }
}

// Gives back a record's hold; the last holder puts the fallback back. The number matters as well
// as the owned flag: record A holds install 1, a host sets workers (2) and later clears them (3),
// then record B installs number 4. When A ends, 1 differs from 4, so B's holder count is left
// alone.
void ReleaseWorkers(RlMultiThreadState *st)
{
    std::lock_guard<std::mutex> guard(g_installLock);
    if (!st->workersHeld || !g_installOwned || st->workersHeld != g_install)
        return;
    st->workersHeld = 0;
    if (--g_installHolders == 0) {
        g_workers.store(&kNoWorkers);
        g_installOwned = false;
    }
}

// The starting values of controls 0x520001 to 0x520006, in that order; a get of 0x520003 on a new
// record answers 4. This must come after Initialise has zeroed the record.
void SetDefaults(RlMultiThreadState *st)
{
    st->control1 = -1;
    st->control2 = 16;
    st->minimumTaskHeight = 4;
    st->imageTaskKind = 0;
    st->checkInterval = 16;
    st->imageOutput = 1;
}

// A new thread's context: a copy of the whole record with its own worker
// once record; the copy keeps the shared chain head.
LtStatus CopyRecord(void *record, void **copy)
{
    if (!copy)
        return 0x20000012;
    *copy = nullptr;
    auto *from = static_cast<RlMultiThreadState *>(record);
    auto *st = static_cast<RlMultiThreadState *>(LiAllocate(sizeof(RlMultiThreadState)));
    if (!st)
        return 0x20000006;
    // The copy is shallow: the locks, the message list, the current task and onceChain still point
    // at what the source record uses. FreeRecord therefore frees just the once record and the
    // memory, and leaves the shared parts to Terminate.
    std::memcpy(st, from, sizeof(RlMultiThreadState));
    // The workers stay with the record whose initialise installed them.
    st->workersHeld = 0;
    // Replaces the pointer the memcpy brought over. Without this both records would name one once
    // record, and FreeRecord would destroy the source's.
    st->workerOnce = RlMultiThreadOnceMake(st);
    if (!st->workerOnce) {
        LiDeallocate(st);
        return 0x20000006;
    }
    *copy = st;
    return 0;
}

LtStatus FreeRecord(void *record)
{
    auto *st = static_cast<RlMultiThreadState *>(record);
    if (!st)
        return 0;
    LtStatus status = LiMultiThreadOnceDestroy(st->workerOnce);
    LiDeallocate(st);
    return status;
}

LtStatus Initialise()
{
    // One record per context: a second initialise is refused before anything is allocated.
    if (RlMultiThreadCurrent())
        return 0x20000012;
    auto *st = static_cast<RlMultiThreadState *>(LiAllocate(sizeof(RlMultiThreadState)));
    if (!st)
        return 0x20000006;
    // Later code relies on these zeros: Terminate skips a null message list, ReleaseWorkers takes
    // a zero workersHeld as no hold, and pendingStatus stays 0 if the control below can't be read.
    std::memset(st, 0, sizeof(RlMultiThreadState));
    LtStatus status = LiContextRegister(kRlMultiThreadModule, st, CopyRecord, FreeRecord, nullptr);
    // Bit 2 marks a failure here, as in 0x20000006 (6 & 2 = 2). Other bits are kept and returned
    // at the end. Failures after this point are only gathered into status: the record stays
    // registered and the remaining steps still run.
    if (status & 2) {
        LiDeallocate(st);
        return status;
    }
    LtData pending{};
    if (LiControlGet(0x10007, &pending) == 0)
        st->pendingStatus = pending.value.n32;
    // Points into this record itself. CopyRecord copies the pointer and not its target, so thread
    // copies keep using this head, and this record has to outlive them.
    st->onceChain = &st->onceHead;
    for (void *&lock : st->locks) {
        lock = LiThreadLockCreate();
        if (!lock)
            status |= 0x20000006;
    }
    SetDefaults(st);
    st->messages = LiFreeListCreate(kRlMultiThreadMessageList, 32);
    if (!st->messages)
        status |= 0x20000006;
    st->workerOnce = RlMultiThreadOnceMake(st);
    if (!st->workerOnce)
        status |= 0x20000006;
    HoldWorkers(st);
    return status;
}

LtStatus Terminate()
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st)
        return 0;
    LtStatus status = 0;
    // A task or once records the callers left behind go with the record.
    LiMultiThreadTaskDestroy(st->currentTask);
    RlMultiThreadOnceDestroyAll(st);
    if (st->messages)
        status |= LiFreeListDestroy(st->messages);
    for (void *lock : st->locks)
        if (lock)
            status |= LiThreadLockDestroy(lock);
    // Unregistering comes before the free, and ReleaseWorkers too, since it still reads
    // workersHeld from the record.
    status |= LiContextUnregister(kRlMultiThreadModule);
    ReleaseWorkers(st);
    LiDeallocate(st);
    // The farm's threads end with the module.
    RlMultiThreadPoolStop();
    return status;
}

// Stores the value in the calling context's record as given, without looking at its type field.
// Records copied earlier keep their old values. An unknown code answers 18 and changes nothing.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st || !value)
        return 0x20000012;
    switch (code) {
    case 0x520001:
        st->control1 = value->value.i32;
        return 0;
    case 0x520002:
        st->control2 = value->value.n32;
        return 0;
    case 0x520003:
        st->minimumTaskHeight = value->value.n32;
        return 0;
    case 0x520004:
        st->imageTaskKind = value->value.n32;
        return 0;
    case 0x520005:
        st->checkInterval = value->value.n32;
        return 0;
    case 0x520006:
        st->imageOutput = value->value.n32;
        return 0;
    default:
        return 18;
    }
}

// Sets the type along with the value, so a caller can tell the enum (0x520004) and the boolean
// (0x520006) from plain numbers, though all three are carried in n32. An unknown code leaves the
// answer untouched.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlMultiThreadState *st = RlMultiThreadCurrent();
    if (!st || !value)
        return 0x20000012;
    switch (code) {
    case 0x520001:
        value->type = LtTypeInt32;
        value->value.i32 = st->control1;
        return 0;
    case 0x520002:
        value->type = LtTypeNat32;
        value->value.n32 = st->control2;
        return 0;
    case 0x520003:
        value->type = LtTypeNat32;
        value->value.n32 = st->minimumTaskHeight;
        return 0;
    case 0x520004:
        value->type = LtTypeEnum;
        value->value.n32 = st->imageTaskKind;
        return 0;
    case 0x520005:
        value->type = LtTypeNat32;
        value->value.n32 = st->checkInterval;
        return 0;
    case 0x520006:
        value->type = LtTypeBoolean;
        value->value.n32 = st->imageOutput;
        return 0;
    default:
        return 18;
    }
}

// No code does any work here; 0x520001 merely gets a different answer from the rest.
LtStatus Execute(LtNat32 code)
{
    return code == 0x520001 ? 2 : 0x20000012;
}

// Brings functions of different signatures to one pointer type for the table. A caller must cast
// the pointer back to the function's own type before calling it.
template <typename F>
LtFunc Fn(F function)
{
    return reinterpret_cast<LtFunc>(function);
}

// The public functions by code, 0x520400 first.
const LtFunc kByCode[] = {
    Fn(LiMultiThreadWorkerOnce),
    Fn(LiMultiThreadOnceDestroy),
    Fn(LiMultiThreadOnce),
    Fn(LiMultiThreadOnceReset),
    Fn(LiMultiThreadOnceCreate),
    Fn(LiMultiThreadTaskViable),
    Fn(LiMultiThreadThreads),
    Fn(LiMultiThreadTaskGetSubimage),
    Fn(LiMultiThreadTaskFinished),
    Fn(LiMultiThreadTaskNext),
    Fn(LiMultiThreadTaskReset),
    Fn(LiMultiThreadTaskDestroy),
    Fn(LiMultiThreadTaskPrimitiveList),
    Fn(LiMultiThreadTaskImageHStripe),
    Fn(LiMultiThreadTaskImageHSplit),
    Fn(LiMultiThreadTaskCreate),
    Fn(LiMultiThreadIsFarming),
    Fn(LiMultiThreadFarmerOutput),
    Fn(LiMultiThreadFarmerInput),
    Fn(LiMultiThreadWorkerOutput),
    Fn(LiMultiThreadWorkerInput),
    Fn(LiMultiThreadIsMultiThreading),
    Fn(LiMultiThreadIsFarmer),
    Fn(LiMultiThreadChannelFlush),
    Fn(LiMultiThreadEnd),
    Fn(LiMultiThreadBegin),
    Fn(LiMultiThreadWorkerActive),
    Fn(LiMultiThreadWorkerFinished),
    Fn(LiMultiThreadWorker),
    Fn(LiMultiThreadWorkerEnd),
    Fn(LiMultiThreadWorkerBegin),
    Fn(LiMultiThreadIsWorkerTerminating),
    Fn(LiMultiThreadIsWorker),
    Fn(LiMultiThreadFarmer),
    Fn(LiMultiThreadFarmerEnd),
    Fn(LiMultiThreadFarmerBegin),
    Fn(LiMultiThreadDriverSetup),
    Fn(LiMultiThreadScanlineOutput),
    Fn(LiMultiThreadSetImageInfo),
    Fn(LiMultiThreadImageDestroy),
    Fn(LiMultiThreadImageRead),
    Fn(LiMultiThreadChannelPop),
    Fn(LiMultiThreadChannelPush),
    Fn(LiMultiThreadChannelDestroy),
    Fn(LiMultiThreadChannelCreate),
    Fn(LiMultiThreadStackLength),
    Fn(LiMultiThreadStackPop),
    Fn(LiMultiThreadStackPush),
    Fn(LiMultiThreadStackDestroy),
    Fn(LiMultiThreadStackCreate),
    Fn(LiMultiThreadQueueLength),
    Fn(LiMultiThreadQueuePop),
    Fn(LiMultiThreadQueuePush),
    Fn(LiMultiThreadQueueDestroy),
    Fn(LiMultiThreadQueueCreate),
};
// 0x37 is 55 entries, codes 0x520400 to 0x520436. This catches an added or dropped entry but not a
// swapped pair: position is the code, so 0x520402 must stay LiMultiThreadOnce.
static_assert(std::size(kByCode) == 0x37);

LtFunc FunctionFor(LtNat32 code)
{
    if (code >= 0x520400 && code < 0x520400 + std::size(kByCode))
        return kByCode[code - 0x520400];
    // A second, sparse set of codes for some of the same functions: 0x520001 and 0x520404 both
    // give LiMultiThreadOnceCreate. These numbers are separate from the controls, where 0x520001
    // is the worker count.
    switch (code) {
    case 0x520001:
        return Fn(LiMultiThreadOnceCreate);
    case 0x520002:
        return Fn(LiMultiThreadOnce);
    case 0x520003:
        return Fn(LiMultiThreadOnceDestroy);
    case 0x52000A:
        return Fn(LiMultiThreadImageRead);
    case 0x52000B:
        return Fn(LiMultiThreadIsFarming);
    case 0x52000C:
        return Fn(LiMultiThreadScanlineOutput);
    case 0x52000D:
        return Fn(LiMultiThreadIsMultiThreading);
    case 0x52000E:
        return Fn(LiMultiThreadImageDestroy);
    default:
        return nullptr;
    }
}

// Functions are handed out only; a set is refused.
LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (set)
        return 0x20000012;
    if (!value)
        return 0x20000012;
    *value = FunctionFor(code);
    // On a get the caller's pointer is overwritten even for an unknown code, with null and an
    // answer of 2.
    return *value ? 0 : 2;
}

} // namespace

const RlMultiThreadWorkers &RlMultiThreadGetWorkers()
{
    return *g_workers.load();
}

// Keeps the pointer, not a copy, so the table must live as long as it is installed. Null selects
// the fallback, and the next initialise then installs the standard workers again. The previous
// table is returned, never as null when it was the fallback, and can be passed back to restore it.
const RlMultiThreadWorkers *RlMultiThreadSetWorkers(const RlMultiThreadWorkers *workers)
{
    std::lock_guard<std::mutex> guard(g_installLock);
    // The host's choice stands until the host changes it.
    ++g_install;
    g_installOwned = false;
    g_installHolders = 0;
    return g_workers.exchange(workers ? workers : &kNoWorkers);
}

RlMultiThreadState *RlMultiThreadCurrent()
{
    return static_cast<RlMultiThreadState *>(LiContext(kRlMultiThreadModule));
}

LtStatus LiEntryMultiThread(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0x20000012;
    // The progress process string, which the shared description has no
    // member for.
    if (query == 20) {
        answer->type = LtTypeFunc;
        // The argument is a small integer carried in a pointer, not an address: 1 gives "General",
        // anything else null. The plus sign turns the lambda into a plain function pointer, which
        // the cast needs.
        answer->value.func = reinterpret_cast<LtFunc>(+[](void *argument) -> const char * {
            return reinterpret_cast<uintptr_t>(argument) == 1 ? "General" : nullptr;
        });
        return 0;
    }
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlMultiThreadModule},
        .initialise = Initialise,
        .name = "limultit",
        .execute = Execute,
        .terminate = Terminate,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x41669B46},
        .multithreaded = {LtTypeBoolean, 0},
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}
