// The session manager's state (one record per process, made by the module's
// initialise step and freed by its terminate step) and the session function
// lock that brackets every public session call. Internal to the kit.
#pragma once

#include "lisystem.h"

#include <string>
#include <vector>

constexpr LtNat32 kRlSessionModule = 23;

// Bits of the step guard word: a step already running further up the call
// stack is not run again.
constexpr LtNat32 kRlGuardInitialise = 0x1000000;
constexpr LtNat32 kRlGuardStart = 0x2000000;
constexpr LtNat32 kRlGuardPurge = 0x4000000;
constexpr LtNat32 kRlGuardTerminate = 0x8000000;

typedef LtStatus (*RlMaterialNameFunc)(void *primitive, char **name);
typedef LtStatus (*RlDeviceFunc)(void *view, void **device);

// One lock record per (function code, sub-code).
struct RlSessionFuncLock
{
    LtNat32 code;
    LtNat32 subCode;
    LtNat32 owner;
    LtNat32 depth;
    LtNat32 flags;
    RlSessionFuncLock *next;
};

// The application's display callbacks: the release of a device it lent a
// view, and two sets of callbacks for the display objects a view keeps
// (each with a present word, release, set current and get current).
struct RlDisplayObjectCallbacks
{
    LtNat32 present = 0;
    void (*release)(void *object) = nullptr;
    void (*setCurrent)(void *object) = nullptr;
    void *(*getCurrent)() = nullptr;
};
struct RlDisplayCallbacks
{
    void (*releaseDevice)(void *device) = nullptr;
    RlDisplayObjectCallbacks objects[2];
};

struct RlSessionManagerState
{
    // Module fields.
    char *dataDirectory = nullptr;
    LtNat32 entityDefaultModes = 0x2017F;
    LtNat32 optionFlags = 0;
    LtFunc createDevice = nullptr;
    LtFunc destroyDevice = nullptr;
    LtFunc messageHandler = nullptr;
    RlMaterialNameFunc materialName = nullptr;
    std::string catalogueName = "zurtkit-messages";
    void *trackingMask = nullptr;
    char *shaderIndexFile = nullptr;
    // The mouse option word (controls 0x170032 and 0x170008, sn_mouse).
    LtNat32 mouseOptions = 0;
    LtNat32 shaderIndexDefault = 0;
    LtNat32 initialised = 0;
    LtNat32 managerOpen = 0;
    // The flags of the opening (LiSessionManagerInitialise) its start step
    // runs under.
    LtNat32 openFlags = 0;
    LtNat32 guard = 0;
    // The next serial id of a session's primitive list; every serial id has
    // bit 31 set.
    LtNat32 primitiveListSerial = 0x80000000u;
    // The session function lock: its record free list and table.
    RlFreeList *lockRecords = nullptr;
    RlHashTable *lockTable = nullptr;
    // Records a test allows before the free list counts as exhausted.
    LtNat32 lockRecordLimit = 0xFFFFFFFFu;
    LtNat32 lockRecordCount = 0;
    // Each built-in entity class's place for the free list of its private
    // records, by class number, given to the class's lifecycle steps.
    RlFreeList *classLists[25] = {};
    RlDisplayCallbacks display;
};

extern RlSessionManagerState *g_snState;

// The access rights every entity grants the calling thread while it runs a
// step of the session's own (destroying a session's parts, a material's
// slot update, an archive's teardown, the manager's terminate): each thread
// has its own, so one thread's step grants another thread nothing.
LtNat32 &RlSessionAccessOverride();

// Flag-word update: 0x40000000 adds the value's other bits, a value with
// the top bit set clears its bits, any other value replaces the word.
void RlFlagsUpdate(LtNat32 *word, LtNat32 value);

// Component steps of sn_vars.
LtStatus RlSessionVarsCreate();
LtStatus RlSessionVarsPurge();
LtStatus RlSessionVarsRelease();

// The session function lock: the record of an accepted entry, none when
// the entry is refused; the end of an entry (2 for none).
RlSessionFuncLock *rl_sn_func_begin(LtNat32 code, LtNat32 subCode);
LtStatus rl_sn_func_end(RlSessionFuncLock *record);
// This thread's depth in a record.
LtNat32 RlSessionFuncLockDepth(const RlSessionFuncLock *record);

// The session function lock held around one public call: entered on
// construction, ended on destruction; false when the entry was refused.
class RlSessionFuncScope
{
public:
    explicit RlSessionFuncScope(LtNat32 code) : m_record(rl_sn_func_begin(code, 0)) {}
    ~RlSessionFuncScope() { rl_sn_func_end(m_record); }
    RlSessionFuncScope(const RlSessionFuncScope &) = delete;
    RlSessionFuncScope &operator=(const RlSessionFuncScope &) = delete;
    explicit operator bool() const { return m_record != nullptr; }

private:
    RlSessionFuncLock *m_record;
};

// Threads: 0 on the thread that initialised the session manager, 1 on the
// render-queue thread, 2 on any other.
LtStatus RlSessionThreadInitialise();
LtStatus RlSessionThreadTerminate();
int RlThreadGetKind();
// Marks the calling thread as the render-queue thread.
void RlThreadMarkRenderQueue();

// The session trace: prints nothing unless a sink is given (tests).
typedef void (*RlSessionTraceSink)(const char *text);
void RlSessionTraceSetSink(RlSessionTraceSink sink);
LtStatus RlSessionTrace(void *context, const char *format, ...) __attribute__((format(printf, 2, 3)));
