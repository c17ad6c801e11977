// Kit lifecycle: initialise, install, start, purge, update and terminate
// the kit modules in install order.
#include "limemman.h"
#include "ss_entry.h"
#include "ss_state.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{

// Keeps each installed module's record both in a table indexed by module number and in a linked
// list in install order. LiSystemInitialise creates the shared state and registry, installs the
// system module and makes the first LiSystemStart call; modules installed later wait for another
// LiSystemStart. Installing fills a record by querying the module's entry function with numeric
// codes, and the later steps walk the list calling the functions it returned. LiSystemTerminate
// walks the list backwards and frees everything, after which the kit can be initialised again.
constexpr LtNat32 kInterfaceVersion = 8;
constexpr LtNat32 kInitialTableSize = 10;
constexpr LtNat32 kRefusedModule = 7;
constexpr LtNat32 kMemoryModule = 17;

// One flag for each entry of steps in RlSystemDeferredStart, in the same order; a step added there
// needs a larger array here.
bool g_deferredStarted[7] = {};

LtFunc AskFunction(LtEntryFunc entry, LtNat32 query)
{
    LtData answer{};
    entry(query, &answer);
    // An answer of another type counts as "not provided", which callers see as a null step and
    // skip.
    return answer.type == LtTypeFunc ? answer.value.func : nullptr;
}

LtStatus GrowTable(LtNat32 number)
{
    RlModuleRegistry *reg = g_rlRegistry;
    LtNat32 size = RlRegistryGrownSize(reg->tableSize, number);
    auto **table = static_cast<RlModuleRecord **>(std::realloc(reg->table, size * sizeof(RlModuleRecord *)));
    // A failed realloc leaves the old block valid, so the registry still points at a usable table.
    if (!table)
        return 0x20000006;
    // New slots must be null, because a null slot is how look-ups and LiInstallModule recognise a
    // number without a record.
    for (LtNat32 i = reg->tableSize; i < size; ++i)
        table[i] = nullptr;
    reg->table = table;
    reg->tableSize = size;
    return 0;
}

LtStatus RlSystemDeferredStart()
{
    LtStatus (*steps[])() = {RlFreeListStart, RlDataStart,      RlGenericReferenceStart, RlRandomStart,
                             RlMarshalStart,  RlHashTableStart, RlBinaryTreeStart};
    LtStatus status = 0;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        if (g_deferredStarted[i])
            continue;
        LtStatus s = steps[i]();
        // A step that fails keeps its flag clear and is tried again on the next call, while the
        // remaining steps still run.
        if (s == 0)
            g_deferredStarted[i] = true;
        status |= s;
    }
    return status;
}

void ReportModule(LtNat32 message, const RlModuleRecord *m)
{
    LiDiagnosticBegin(kStDebug, message, 1);
    LiDiagnosticString(m->name ? m->name : "?");
    LiDiagnosticInt32(static_cast<int32_t>(m->number));
    LiDiagnosticEnd();
}

} // namespace

LtNat32 RlRegistryGrownSize(LtNat32 size, LtNat32 number)
{
    // Number 0 never counts as fitting, so it grows the table by 10 like a number just past the
    // end.
    if (number < size && number != 0)
        return size;
    if (number < size + 10)
        return size + 10;
    // Growth goes in tens until the number fits: size 10 and number 25 give 10 + 10 + 10 * (15 /
    // 10) = 30.
    return size + 10 + 10 * ((number - size) / 10);
}

RlModuleRecord *RlModuleFind(LtNat32 number)
{
    RlModuleRegistry *reg = g_rlRegistry;
    if (!reg || number == 0 || number >= reg->tableSize)
        return nullptr;
    return reg->table[number];
}

// Installed is not enough here: a module becomes active only once its initialise step has returned
// 0 in LiSystemStart.
RlModuleRecord *RlModuleFindActive(LtNat32 number)
{
    RlModuleRecord *m = RlModuleFind(number);
    return m && m->installed && m->initialised ? m : nullptr;
}

const char *RlModuleName(LtNat32 number)
{
    RlModuleRecord *m = RlModuleFind(number);
    return m && m->name ? m->name : "?";
}

LtStatus LiSystemInitialise(void)
{
    if (g_rlRegistry && g_rlRegistry->initialised)
        return 0;
    // The counter outlives LiSystemTerminate, so each new state gets a higher number than the one
    // before.
    static LtNat32 initialisations = 0;
    g_rlState = new (std::nothrow) RlSystemState;
    if (!g_rlState)
        return 0x40000006;
    g_rlState->initialisation = ++initialisations;
    LtStatus status = RlFreeListStateCreate();
    if (status)
        return status;
    RlCallBackDefaults();
    g_rlRegistry = new (std::nothrow) RlModuleRegistry;
    if (!g_rlRegistry)
        return 0x40000006;
    g_rlRegistry->table =
        static_cast<RlModuleRecord **>(std::calloc(kInitialTableSize, sizeof(RlModuleRecord *)));
    if (!g_rlRegistry->table)
        return 0x20000006;
    g_rlRegistry->tableSize = kInitialTableSize;
    if ((status = RlDiagnosticCreate()) != 0)
        return status;
    // These flags are static and survive a terminate; left set, they would make a second
    // initialisation skip its deferred steps.
    for (bool &started : g_deferredStarted)
        started = false;
    // The system module goes in first, which puts it at the head of the list: initialised before
    // the others and terminated after them, apart from the memory module.
    if ((status = LiInstallModule(RlEntrySystem)) != 0)
        return status;
    g_rlRegistry->initialised = true;
    // With started false, the LiSystemStart call below skips the deferred steps and the module
    // reports; the next call makes up for both.
    g_rlRegistry->started = false;
    g_rlRegistry->startReported = false;
    return LiSystemStart();
}

LtStatus LiInstallModule(LtEntryFunc entry)
{
    if (LtStatus refused = RlApplicationThreadOnly(0x104D1, true))
        return refused;
    RlModuleRegistry *reg = g_rlRegistry;
    if (!reg)
        return 0x20000082;
    if (!entry)
        return 0;
    LtData answer{};
    entry(4, &answer);
    LtNat32 n = answer.value.n32;
    if (n == kRefusedModule) {
        RlDiagnoseText(0x20000012, 1312, "lirenray");
        return 0x20000012;
    }
    if (n == 0 || n >= reg->tableSize) {
        if (GrowTable(n))
            return 0x20000006;
    }
    RlModuleRecord *m = reg->table[n];
    if (!m) {
        m = new (std::nothrow) RlModuleRecord;
        if (!m)
            return 0x20000006;
        // The record stays in its slot even if the interface check below refuses the module;
        // installed is still false, so a later attempt reuses it.
        reg->table[n] = m;
    }
    // A second install under the same number is refused and leaves the first module's record
    // untouched.
    if (m->installed) {
        RlDiagnose(0x20000012, 201, {static_cast<int32_t>(n)});
        return 0x20000012;
    }
    // The answer is cleared before each query, so a module that ignores a query cannot appear to
    // repeat its previous answer.
    answer = LtData{};
    entry(3, &answer);
    if (answer.value.n32 != kInterfaceVersion) {
        RlDiagnose(
            0x20000012, 202,
            {static_cast<int32_t>(n), static_cast<int32_t>(answer.value.n32), int32_t(kInterfaceVersion)});
        return 0x20000012;
    }
    answer = LtData{};
    entry(16, &answer);
    m->multithreaded = answer.type == LtTypeBoolean && answer.value.n32 != 0;
    if (m->multithreaded)
        RlDiagnose(0x20000000, 891, {static_cast<int32_t>(n)});
    m->installed = true;
    // Installing runs none of the module's steps; LiSystemStart picks the record up because this
    // flag is false.
    m->initialised = false;
    m->number = n;
    m->entry = entry;
    answer = LtData{};
    entry(6, &answer);
    m->name = answer.type == LtTypeString ? answer.value.str : nullptr;
    m->controlGet = reinterpret_cast<LtControlGetFunc>(AskFunction(entry, 2));
    m->controlSet = reinterpret_cast<LtControlSetFunc>(AskFunction(entry, 1));
    m->initialise = reinterpret_cast<LtStepFunc>(AskFunction(entry, 5));
    m->terminate = reinterpret_cast<LtStepFunc>(AskFunction(entry, 9));
    m->preTerminate = reinterpret_cast<LtStepFunc>(AskFunction(entry, 21));
    m->start = reinterpret_cast<LtStepFunc>(AskFunction(entry, 10));
    m->purge = reinterpret_cast<LtStepFunc>(AskFunction(entry, 7));
    m->execute = reinterpret_cast<LtExecuteFunc>(AskFunction(entry, 8));
    m->callBacks = reinterpret_cast<LtCallBackFunc>(AskFunction(entry, 12));
    m->progressGet = reinterpret_cast<LtControlGetFunc>(AskFunction(entry, 19));
    m->progressSet = reinterpret_cast<LtControlSetFunc>(AskFunction(entry, 18));
    m->processString = reinterpret_cast<LtProcessStringFunc>(AskFunction(entry, 20));
    m->progressEnable = 1;
    m->progressMask = 0xFFFFFFFFu;
    // Appending at the tail keeps install order for start and purge, and the previous links give
    // LiSystemTerminate the reverse.
    m->previous = reg->last;
    m->next = nullptr;
    if (reg->last)
        reg->last->next = m;
    else
        reg->first = m;
    reg->last = m;
    return 0;
}

LtStatus LiSystemStart(void)
{
    if (LtStatus refused = RlApplicationThreadOnly(0x104D6, true))
        return refused;
    RlModuleRegistry *reg = g_rlRegistry;
    if (!reg)
        return 0x20000082;
    LtStatus carried = 0;
    // True from the second successful pass onwards: the system module, initialised silently in the
    // first pass, is now reported once, and deferred steps that have not succeeded are run.
    if (reg->started) {
        if (!reg->startReported) {
            RlModuleRecord *sys = reg->table[1];
            ReportModule(sys->multithreaded ? 822 : 234, sys);
            reg->startReported = true;
        }
        carried = RlSystemDeferredStart();
    }
    for (RlModuleRecord *m = reg->first; m; m = m->next) {
        // A module without an initialise function is passed over and never marked initialised, so
        // its start, purge and terminate steps do not run either.
        if (!m->installed || m->initialised || !m->initialise)
            continue;
        carried = m->initialise();
        // The first failure ends the pass before any start step. Modules initialised so far stay
        // so, and the next call resumes with the one that failed.
        if (carried) {
            if (reg->started)
                ReportModule(235, m);
            return carried;
        }
        m->initialised = true;
        if (reg->started)
            ReportModule(m->multithreaded ? 822 : 234, m);
    }
    if (reg->started)
        RlDiagnose(kStDebug, 203);
    reg->started = true;
    LtStatus result = carried;
    // Start steps run again for every initialised module on each call, not just for new ones, so
    // they must tolerate repetition.
    for (RlModuleRecord *m = reg->first; m; m = m->next)
        if (m->installed && m->initialised && m->start)
            result |= m->start();
    return result;
}

LtStatus LiSystemUpdate(void)
{
    if (LtStatus refused = RlApplicationThreadOnly(0x104D2, true))
        return refused;
    LtStatus status = 0;
    if (!g_rlRegistry)
        return 0;
    for (RlModuleRecord *m = g_rlRegistry->first; m; m = m->next)
        if (m->installed && m->initialised && m->start)
            status |= m->start();
    return status;
}

// Quietly does nothing in the cases where LiSystemUpdate would refuse with a diagnostic: off the
// application thread or while application threads are begun.
LtStatus RlSystemUpdateAfterChange()
{
    RlSystemState *st = g_rlState;
    if (!st || !RlOnApplicationThread() || st->threadsBegun)
        return 0;
    return LiSystemUpdate();
}

LtStatus LiSystemPurge(void)
{
    if (LtStatus refused = RlApplicationThreadOnly(0x104D4, true))
        return refused;
    if (!g_rlRegistry)
        return 0;
    // The kit's own free lists are purged before the modules' purge steps run in install order.
    LtStatus status = RlFreeListPurgeAll();
    for (RlModuleRecord *m = g_rlRegistry->first; m; m = m->next)
        if (m->installed && m->initialised && m->purge)
            status |= m->purge();
    return status;
}

LtStatus LiSystemGarbageCollect(void)
{
    if (LtStatus refused = RlApplicationThreadOnly(0x104D3, true))
        return refused;
    return g_rlRegistry ? RlFreeListCollectAll() : 0;
}

int LiSystemGetStarting(void)
{
    return g_rlRegistry ? g_rlRegistry->starting : 0;
}

// Without a registry the value is returned but not kept, and LiSystemGetStarting goes on answering
// 0.
int LiSystemSetStarting(int value)
{
    if (g_rlRegistry)
        g_rlRegistry->starting = value;
    return value;
}

LtStatus LiSystemTerminate(void)
{
    if (LtStatus refused = RlApplicationThreadOnly(0x104D5, true))
        return refused;
    RlModuleRegistry *reg = g_rlRegistry;
    if (!reg)
        return 0x20000082;
    LtStatus result = 0;
    // All pre-terminate steps finish before the first terminate step, so each of them still finds
    // every module initialised.
    for (RlModuleRecord *m = reg->last; m; m = m->previous)
        if (m->installed && m->initialised && m->preTerminate)
            result = m->preTerminate();
    RlModuleRecord *memory = nullptr;
    for (RlModuleRecord *m = reg->last; m; m = m->previous) {
        if (!m->installed || !m->initialised)
            continue;
        // The memory module is set aside here and terminated last, once the diagnostics, free
        // lists and system state have been released.
        if (m->number == kMemoryModule) {
            memory = m;
            continue;
        }
        if (m->terminate)
            result = m->terminate();
        m->initialised = false;
        ReportModule(result ? 260 : 259, m);
    }
    // The slot lives in g_rlState, so this hook has to be fetched and called before the state is
    // deleted below.
    if (auto shutdown = reinterpret_cast<LtHookFunc>(RlSlot(0x17))) {
        uint32_t scratch = 0;
        result = shutdown(&scratch);
    }
    RlDiagnosticFree();
    RlFreeListStateFree();
    delete g_rlState;
    g_rlState = nullptr;
    if (memory) {
        if (memory->terminate)
            result |= memory->terminate();
        memory->initialised = false;
    }
    // Every listed record also sits in the table, so this frees them all; the list links must not
    // be followed afterwards.
    for (LtNat32 i = 0; i < reg->tableSize; ++i)
        delete reg->table[i];
    std::free(reg->table);
    delete reg;
    g_rlRegistry = nullptr;
    return result;
}

LtStatus LiModuleIsInitialised(LtNat32 module, int report)
{
    if (RlModuleFindActive(module))
        return 0;
    // Reporting needs the system state, so before initialisation only the status tells the caller.
    if (report && g_rlState) {
        LiDiagnosticBegin(0x10000082, 481, 1);
        LiDiagnosticString(RlModuleName(module));
        LiDiagnosticInt32(static_cast<int32_t>(module));
        LiDiagnosticEnd();
    }
    return 0x10000082;
}

// Unlike RlModuleName, this gives "?" for a module that is installed but not yet initialised.
const char *LiModuleString(LtNat32 module)
{
    RlModuleRecord *m = RlModuleFindActive(module);
    return m && m->name ? m->name : "?";
}

bool RlModuleIsMultithreaded(LtNat32 module)
{
    RlModuleRecord *m = RlModuleFindActive(module);
    return m && m->multithreaded;
}
