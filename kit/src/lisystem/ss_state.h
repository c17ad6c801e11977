// The system module's process-wide state: the module registry and the
// fields each service of the core runtime keeps. Internal to the kit.
#pragma once

#include "lisystem.h"
#include "ss_jnl.h"

#include <atomic>
#include <locale.h>
#include <mutex>
#include <thread>

// Status words used throughout the core runtime.
constexpr LtStatus kStFailed = 0x2;
constexpr LtStatus kStNotInit = 0x82;
constexpr LtStatus kStBadArg = 0x12;
constexpr LtStatus kStInfo = 0x08000000;
constexpr LtStatus kStDebug = 0x10000000;
constexpr LtStatus kStWarning = 0x20000000;
constexpr LtStatus kStError = 0x40000000;

struct RlModuleRecord
{
    RlModuleRecord *previous = nullptr;
    RlModuleRecord *next = nullptr;
    bool installed = false;
    bool initialised = false;
    bool multithreaded = false;
    LtNat32 number = 0;
    const char *name = nullptr;
    LtEntryFunc entry = nullptr;
    LtStepFunc initialise = nullptr;
    LtStepFunc preTerminate = nullptr;
    LtStepFunc terminate = nullptr;
    LtStepFunc start = nullptr;
    LtStepFunc purge = nullptr;
    LtControlSetFunc controlSet = nullptr;
    LtControlGetFunc controlGet = nullptr;
    LtExecuteFunc execute = nullptr;
    LtCallBackFunc callBacks = nullptr;
    LtControlSetFunc progressSet = nullptr;
    LtControlGetFunc progressGet = nullptr;
    LtProcessStringFunc processString = nullptr;
    LtBoolean progressEnable = 1;
    LtNat32 progressMask = 0xFFFFFFFFu;
};

// A one-entry (code, function) cache that any thread may read while others
// refill it: a sequence word guards the pair, and a reader that sees the
// pair change under it treats the read as a miss.
class RlDispatchCache
{
public:
    LtFunc Lookup(LtNat32 code) const;
    void Store(LtNat32 code, LtFunc function);
    void Clear();

private:
    std::atomic<uint32_t> m_sequence{0};
    std::atomic<uint32_t> m_code{0};
    std::atomic<LtFunc> m_function{nullptr};
};

struct RlModuleRegistry
{
    bool initialised = false;
    bool started = false;
    bool startReported = false;
    int starting = 1;
    RlModuleRecord *first = nullptr;
    RlModuleRecord *last = nullptr;
    LtNat32 tableSize = 0;
    RlModuleRecord **table = nullptr;
    RlDispatchCache controlSetCache;
    RlDispatchCache controlGetCache;
    RlDispatchCache executeCache;
};

struct RlFreeListState;
struct RlContextState;
struct RlHashTable;
struct RlClockSet;

struct RlSystemState
{
    // Callback slots of module 1, indexed by the slot's low half.
    LtFunc slots[0x18] = {};
    // Diagnostics.
    char *lineBuffer = nullptr;
    char *textBuffer = nullptr;
    LtNat32 bufferSize = 512;
    LtData arguments[20] = {};
    LtNat32 argumentCount = 0;
    LtStatus status = 0;
    LtNat32 message = 0;
    LtNat32 module = 0;
    FILE *messageFile = nullptr;
    FILE *outputFile = nullptr;
    LtNat32 severityMask = 0xFFFFFFFFu;
    bool outputLost = false;
    bool reloadTemplates = false;
    bool templatesAvailable = false;
    char *templates[4] = {};
    std::recursive_mutex diagnosticLock;
    LtTextOutputFunc outputFunction = nullptr;
    // System controls.
    LtNat32 debugLevel = 0;
    std::atomic<LtStatus> pendingStatus{0};
    LtNat32 executeRepeat = 1;
    LtBoolean timing = 0;
    LtBoolean progressPassThrough = 0;
    double timeValue = 0;
    // Free lists, contexts, threads, files.
    RlFreeListState *freeLists = nullptr;
    RlContextState *contexts = nullptr;
    struct RlThreadTable *threadTable = nullptr;
    LtNat32 liveThreads = 0;
    // Threads of the application's own that call the kit, announced by
    // LiThreadBegin on the application thread (the one that initialised the
    // kit) before they start and ended by LiThreadEnd after they are joined.
    LtNat32 threadsBegun = 0;
    std::thread::id applicationThread = std::this_thread::get_id();
    // This initialisation's number, above every earlier one's: what a thread
    // remembers of being known holds for one initialisation only.
    LtNat32 initialisation = 0;
    std::atomic<bool> multithreaded{false};
    bool fileActive = false;
    // The context the next file open passes on. Worker threads open files
    // through the same record, so it is read and cleared atomically.
    std::atomic<void *> fileContext{nullptr};
    char *searchResult = nullptr;
    // Clock sets and clocks.
    RlClockSet *clockSets = nullptr;
    struct RlClock *clocks[6] = {};
    // Archive functions fetched from other modules (empty until those modules exist).
    LtFunc archiveFunctions[19] = {};
    // Parameter constraint types: the registry and the record being built.
    RlCollection *constraintTypes = nullptr;
    RlParamConstraintType *pendingConstraintType = nullptr;
    // The API journal.
    RlJournal journal;
};

// Indexes of the archive functions above, in the order they are fetched.
enum RlArchiveFunction
{
    RlArchiveFnJournalSlot,
    RlArchiveFnAttributeSet,
    RlArchiveFnAttributeGet,
    RlArchiveFnWriterBeginElement,
    RlArchiveFnWriterEndElement,
    RlArchiveFnElementGetUserData,
    RlArchiveFnElementSetUserData,
    RlArchiveFnElementGetParent,
    RlArchiveFnElementGetAttribute,
    RlArchiveFnElementReturnValue,
    RlArchiveFnElementGetValues,
    RlArchiveFnElementGetTagCode,
    RlArchiveFnUserTagRegister,
    RlArchiveFnUserTagRegisterEx,
    RlArchiveFnUserTagAddArg,
    RlArchiveFnTagFind,
    RlArchiveFnWriteByTagCode,
    RlArchiveFnTypeToTagCode,
    RlArchiveFnObjectRelease
};

extern RlSystemState *g_rlState;
extern RlModuleRegistry *g_rlRegistry;

inline bool RlKitMultithreaded()
{
    return g_rlState && g_rlState->multithreaded.load(std::memory_order_relaxed);
}

// Nonzero on the thread that initialised the kit.
inline bool RlOnApplicationThread()
{
    return g_rlState && std::this_thread::get_id() == g_rlState->applicationThread;
}

// The status of a call that only the application thread may make, or that
// only it may make while no other thread uses the kit: 0 when it may go on.
// A refusal reports diagnostic 893 with the function's code.
constexpr LtNat32 kApplicationThreadMessage = 893;
LtStatus RlApplicationThreadOnly(LtNat32 code, bool alone);

// Registry helpers.
RlModuleRecord *RlModuleFind(LtNat32 number);
RlModuleRecord *RlModuleFindActive(LtNat32 number);
const char *RlModuleName(LtNat32 number);
LtStatus RlEntrySystem(LtNat32 query, LtData *answer);
LtStatus RlExecuteSetCurrent(LtNat32 code);
LtStatus RlSystemControlSet(LtNat32 code, const LtData *value);
LtStatus RlSystemControlGet(LtNat32 code, LtData *value);
LtStatus RlModuleDescribeAll();
bool RlModuleIsMultithreaded(LtNat32 module);
// Registry table growth rule: the new size for a number at or beyond the size.
LtNat32 RlRegistryGrownSize(LtNat32 size, LtNat32 number);

// Diagnostics.
LtStatus RlDiagnosticCreate();
void RlDiagnosticFree();
LtStatus RlDiagnosticDefaultHandler(LtStatus status, LtNat32 message, LtNat32 module, LtNat32 count,
                                    const LtData *arguments);
LtStatus RlDiagnosticFormatMessage(char *text, size_t size, LtStatus status, LtNat32 message, LtNat32 module,
                                   LtNat32 count, const LtData *arguments);
const char *RlDiagnosticFindTemplate(LtNat32 message);
LtStatus RlDiagnosticChooseOutput();
LtStatus RlDiagnosticWriteText(const char *text);
LtStatus RlDiagnosticControlSet(LtNat32 code, const LtData *value);
LtStatus RlDiagnosticControlGet(LtNat32 code, LtData *value);
// Reports a diagnostic with 32-bit integer arguments in one call.
void RlDiagnose(LtStatus status, LtNat32 message, std::initializer_list<int32_t> ints = {});
void RlDiagnoseText(LtStatus status, LtNat32 message, const char *text);

// Callback slots.
void RlCallBackDefaults();
LtFunc RlKitFunctionBySlot(LtNat32 slot);
inline LtFunc RlSlot(LtNat32 low)
{
    return g_rlState ? g_rlState->slots[low] : nullptr;
}

// Contexts and threads.
LtStatus RlContextInitialise();
LtStatus RlContextTerminate();
LtStatus RlThreadTableInitialise();
LtStatus RlThreadTableTerminate();

// Free lists.
LtStatus RlFreeListStateCreate();
void RlFreeListStateFree();
LtStatus RlFreeListStart();
LtStatus RlFreeListShutdown();
LtStatus RlFreeListControlSet(LtNat32 code, const LtData *value);
LtStatus RlFreeListControlGet(LtNat32 code, LtData *value);
LtStatus RlFreeListPurgeAll();
LtStatus RlFreeListCollectAll();
void RlFreeListStatistics(LtNat32 filter);
RlFreeList *RlFreeListMake(LtNat32 classCode, LtNat32 recordSize, LtNat32 recordsPerBlock);
// Moves the source list's blocks and records into the target's, holding
// both lists' locks; collect says whether the source's wholly free blocks
// are given back first (as the kit's collection setting allows).
LtStatus RlFreeListMerge(RlFreeList *target, RlFreeList *source, bool collect);
LtNat32 RlFreeListRecordsPerBlock(const RlFreeList *list);
LtNat32 RlFreeListBlocksHeld(const RlFreeList *list);
LtNat32 RlFreeListRecordsInUse(const RlFreeList *list);
LtNat32 RlFreeListBlockBytes(const RlFreeList *list);
LtNat32 RlFreeListRecordSize(const RlFreeList *list);

// Typed data, references, trees, hash tables, random, marshalling.
LtStatus RlDataStart();
LtStatus RlDataTerminate();
LtStatus RlGenericReferenceStart();
LtStatus RlGenericReferenceTerminate();
LtStatus RlBinaryTreeStart();
LtStatus RlBinaryTreeTerminate();
LtStatus RlHashTableStart();
LtStatus RlHashTableTerminate();
LtNat32 RlHashTableBucketCount(LtNat32 size);
LtNat32 RlHashTableBuckets(const RlHashTable *table);
LtStatus RlRandomStart();
LtStatus RlRandomTerminate();
LtStatus RlMarshalStart();
LtStatus RlMarshalTerminate();

// Clocks.
struct RlClock
{
    double (*read)(void *argument);
    const char *(*units)();
    const char *(*name)();
};
struct RlClockSampler
{
    const RlClock *clock;
    unsigned count;
    double start, last, interval, sum, sumSquares;
};
struct RlClockSet
{
    char *name;
    void *argument;
    bool active;
    RlClockSet *next;
    int samplerCount;
    RlClockSampler *samplers[5];
};
enum RlClockIndex
{
    RlClockProcessor,
    RlClockWall,
    RlClockThreadUser,
    RlClockThreadKernel,
    RlClockProcessUser,
    RlClockProcessKernel
};
LtStatus RlClocksInitialise();
LtStatus RlClocksTerminate();
RlClockSet *RlClockSetFind(const char *name, void *argument);
void RlClockSetAdd(RlClockSet *set, const RlClock *clock);
void RlClockSetStart(RlClockSet *set);
void RlClockSetStop(RlClockSet *set);
void RlClockSetReport(RlClockSet *set);
void RlClockSetReset(RlClockSet *set);

// Files, progress, roots, versions, strings, sorting.
LtStatus RlFileInitialise();
LtStatus RlFileTerminate();
FILE *RlFileOpenDefault(const char *path, LtNat32 mode, void *context);
LtStatus RlFileCloseDefault(FILE *file);
LtStatus RlFileSearchDefault(const char *name, const char *directories, char **found, int nameFirst);
char *RlPathToForwardSlashes(const char *path);
LtStatus RlProgressInitialise();
LtStatus RlProgressCallbackNone(LtNat32 code, const LtData *progress);
LtStatus RlSqrtTablesInitialise(int precision);
LtStatus RlSqrtTablesTerminate();
float RlInvSqrtFast(double x);
LtStatus RlStringCapitaliseWords(char *src, char *dst);
LtStatus RlHeapSort(void **array, LtNat32 count, int (*compare)(const void *a, const void *b));

// Collections of another kind than 0x1110 (histories), the kind of one,
// and a parameter history's earliest or latest version field.
RlCollection *RlCollectionCreateKind(LtNat32 kind, const char *name);
LtNat32 RlCollectionKind(const RlCollection *collection);
LtNat32 *RlHistoryBound(RlCollection *history, bool latest);

// Parameter constraint types (the system module's initialise and
// terminate steps) and argument-definition archive tags (its start step).
LtStatus RlParamConstraintTypesInitialise();
LtStatus RlParamConstraintTypesTerminate();
LtStatus RlArgDefRegisterTags();
// Offers the interpreter the system module's table of 300 call stubs (once
// per interpreter record); names outside the allow-list get the refusing
// stub. The table itself, and whether interpreted code may call a name.
LtStatus RlSystemInterpreterRegister();
struct RlVmTableRow;
const RlVmTableRow *RlSystemInterpreterTable(size_t *count);
bool RlSystemInterpreterAllows(const char *name);
// Compares two constraints: the same one, or one type's compare function.
LtStatus RlParamConstraintCompare(RlParamConstraint *a, RlParamConstraint *b, int *equal);
// Counts one more holder of a constraint (none: nothing).
void RlParamConstraintRetain(RlParamConstraint *constraint);

// A per-thread result buffer of the given kind (0 LiSprintf, 1 typed data,
// 2 versions, 3 time texts, 4 constraint texts).
char *RlThreadBuffer(int kind, size_t size);

// Numbers in the kit's texts follow the C locale whatever the caller's
// locale is: this switches the calling thread to it while it lives.
class RlCLocaleScope
{
public:
    RlCLocaleScope();
    ~RlCLocaleScope();
    RlCLocaleScope(const RlCLocaleScope &) = delete;
    RlCLocaleScope &operator=(const RlCLocaleScope &) = delete;

private:
    locale_t m_previous;
};
