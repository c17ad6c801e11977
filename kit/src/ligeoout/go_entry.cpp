// The geometry output module's entry (module 59, "ligeoout"): its answers
// to the module queries, its two controls, the callback lookup that hands
// out its two writers, the list action, and the initialise, start and
// terminate steps that make and free the writer's state.
#include "go_state.h"
#include "ss_entry.h"

#include <new>

namespace
{

constexpr LtStatus kRefusedCallback = 0x20000012;
constexpr LtStatus kNoMemory = 6;
constexpr LtStatus kUnknownAction = 0x40000000;
constexpr LtNat32 kControlStream = 0x3B0001;
constexpr LtNat32 kControlExpand = 0x3B0003;
constexpr LtNat32 kActionWriteList = 0x3B0001;
constexpr const char kBuildText[] = "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60";

// Owned here and null outside the span from Initialise to Terminate. The writers fetch it through
// RlGeoOutStateGet and refuse to work when it is null.
RlGeoOutState *g_state = nullptr;

// The code alone decides which member of the value is read. The stream is kept as a bare pointer
// that this module never closes, so the caller must keep it open until it sets another or null.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value)
        return 2;
    RlGeoOutControls &c = RlGeoOutControlsGet();
    switch (code) {
    case kControlStream:
        c.stream = static_cast<FILE *>(value->value.ptr);
        return 0;
    case kControlExpand:
        c.expand = value->value.n32;
        return 0;
    default:
        return 2;
    }
}

// The value is cleared before it is filled, so no bytes of an earlier answer remain beside the new
// one. An unknown code leaves it untouched.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return 2;
    const RlGeoOutControls &c = RlGeoOutControlsGet();
    switch (code) {
    case kControlStream:
        *value = {};
        value->type = LtTypeGenericPtr;
        value->value.ptr = c.stream;
        return 0;
    case kControlExpand:
        *value = {};
        value->type = LtTypeBoolean;
        value->value.n32 = c.expand;
        return 0;
    default:
        return 2;
    }
}

// Lookup only: a request to set is refused. An unknown code also stores null, so the caller is not
// left with an old pointer.
LtStatus CallBacks(int set, LtNat32 code, LtFunc *value)
{
    if (set || !value)
        return kRefusedCallback;
    switch (code) {
    case 0x3B0400:
        *value = reinterpret_cast<LtFunc>(LiPolygonOutput);
        return 0;
    case 0x3B0401:
        *value = reinterpret_cast<LtFunc>(LiPrimitiveOutput);
        return 0;
    default:
        *value = nullptr;
        return kRefusedCallback;
    }
}

LtStatus Execute(LtNat32 code)
{
    if (code != kActionWriteList)
        return kUnknownAction;
    return RlGeoOutWriteList();
}

// The line buffer is a plain array the state does not release itself, so it goes first. Clearing
// the pointer makes a second call harmless.
void FreeState()
{
    if (!g_state)
        return;
    delete[] g_state->line;
    delete g_state;
    g_state = nullptr;
}

// Any earlier state is freed first, so initialising twice does not leak. The new state is
// published only when complete; if either allocation fails the module is left with none and
// answers 6.
LtStatus Initialise()
{
    FreeState();
    auto *state = new (std::nothrow) RlGeoOutState;
    if (!state)
        return kNoMemory;
    state->line = new (std::nothrow) char[kRlGeoOutLineSize];
    if (!state->line) {
        delete state;
        return kNoMemory;
    }
    state->line[0] = '\0';
    // Empty offsets name no contents, so the writer looks them up at the first primitive it
    // writes.
    state->offsets = RlGeoOutOffsets{};
    RlGeoOutFetchInterrupt(*state);
    g_state = state;
    return 0;
}

// Asks for the interrupt test and word once more, in case the answers have changed since
// Initialise.
LtStatus Start()
{
    if (g_state)
        RlGeoOutFetchInterrupt(*g_state);
    return 0;
}

LtStatus Terminate()
{
    if (g_state)
        g_state->offsets = RlGeoOutOffsets{};
    FreeState();
    return 0;
}

} // namespace

// Kept in a static of its own, apart from the state, so Terminate and a new Initialise leave the
// stream and the expand setting as they were.
RlGeoOutControls &RlGeoOutControlsGet()
{
    static RlGeoOutControls controls;
    return controls;
}

RlGeoOutState *RlGeoOutStateGet()
{
    return g_state;
}

void RlGeoOutFetchInterrupt(RlGeoOutState &state)
{
    state.interruptTest = reinterpret_cast<LtStatus (*)(void)>(LiCallBackGet(0x1A001A));
    LtData word{};
    // Cleared before the query is judged: if the system gives no usable pointer, the writer falls
    // back to the state's own word instead of one fetched earlier.
    state.interruptWord = nullptr;
    if (LiControlGet(0x10007, &word) == 0 && word.type == LtTypeGenericPtr && word.value.ptr)
        state.interruptWord = static_cast<std::atomic<LtStatus> *>(word.value.ptr);
}

// A query without a place for the answer is accepted with 0. The rest are answered from one
// constant table, so a change to what the module reports belongs in that table.
LtStatus LiEntryGeometryOutput(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, kLiGeometryOutputModule},
        .initialise = Initialise,
        .name = "ligeoout",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x7041319},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017d7a5},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}
