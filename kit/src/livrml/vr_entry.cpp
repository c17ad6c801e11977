// The VRML output module's entry: its answers, its eight controls, the
// vertex colour hook, the write action, and the initialise, start and
// terminate steps that make and free its state.
#include "vr_state.h"

#include "ss_entry.h"
#include "ss_vmstb.h"

#include <new>

namespace
{

constexpr LtNat32 kVersion = 0x07041319;
// Seconds since 1970 the entry reports as its build time (query 15).
constexpr LtNat32 kBuildTime = 0x4017D791;
constexpr LtStatus kBadCode = 2;
constexpr LtStatus kNoMemory = 6;
constexpr LtStatus kRefusedCallback = 0x20000012;
constexpr LtStatus kUnknownAction = 0x40000000;
constexpr LtNat32 kStatusWordControl = 0x10007;

// Owned by this file: Initialise allocates it and Terminate frees it. While it is null, control
// calls answer 2 and callback calls answer 0x20000012.
RlVrmlState *g_state = nullptr;

// The module writes through host streams: its name resolves for
// interpreted code, and a call answers 0x20000012.
constexpr RlVmTableRow kInterpreterNames[] = {{"LiEntryVRMLOutput", nullptr}};

// The pointer is cleared before the lookup, so a failed or wrongly typed answer leaves it null.
// Execute and the writer then fall back to the record's own word.
void FetchStatusWord(RlVrmlState &s)
{
    LtData word{};
    s.statusWord = nullptr;
    if (LiControlGet(kStatusWordControl, &word) == 0 && word.type == LtTypeGenericPtr && word.value.ptr)
        s.statusWord = static_cast<std::atomic<LtStatus> *>(word.value.ptr);
}

// Returns the address of the field, so setting and getting share one mapping from code to flag.
// Null means the code is not one of the flags, and the callers go on to their own switch.
LtBoolean *FlagOf(RlVrmlState &s, LtNat32 code)
{
    switch (code) {
    case RL_VRML_CONTROL_NORMALS:
        return &s.normals;
    case RL_VRML_CONTROL_CAMERA:
        return &s.camera;
    case RL_VRML_CONTROL_DECIMAL_POINT:
        return &s.decimalPoint;
    case RL_VRML_CONTROL_TEXTURES:
        return &s.textures;
    case RL_VRML_CONTROL_UNKNOWN_ORDERING:
        return &s.unknownOrdering;
    default:
        return nullptr;
    }
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlVrmlState *s = g_state;
    if (!s || !value)
        return kBadCode;
    if (LtBoolean *flag = FlagOf(*s, code)) {
        *flag = value->value.n32;
        return 0;
    }
    switch (code) {
    case RL_VRML_CONTROL_STREAM:
        s->stream = static_cast<FILE *>(value->value.ptr);
        return 0;
    case RL_VRML_CONTROL_PREFIX:
        try {
            s->prefix = value->value.str ? value->value.str : "";
        } catch (const std::bad_alloc &) {
            s->prefix.clear();
        }
        return 0;
    case RL_VRML_CONTROL_LINE_SIZE:
        try {
            // The new buffer is reserved before anything in the state changes, so when the reserve
            // throws, the old buffer and the old size both stay in force.
            std::string fresh;
            fresh.reserve(value->value.n32);
            s->line.swap(fresh);
            s->lineSize = value->value.n32;
        } catch (const std::exception &) {
            return kNoMemory;
        }
        return 0;
    default:
        return kBadCode;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlVrmlState *s = g_state;
    if (!s || !value)
        return kBadCode;
    if (LtBoolean *flag = FlagOf(*s, code)) {
        *value = RlDataNat32(*flag, LtTypeBoolean);
        return 0;
    }
    switch (code) {
    case RL_VRML_CONTROL_STREAM:
        *value = RlDataPointer(s->stream);
        return 0;
    // An empty prefix reads back as null text, so setting null and setting "" give the same answer
    // here.
    case RL_VRML_CONTROL_PREFIX:
        *value = RlDataText(s->prefix.empty() ? nullptr : s->prefix.c_str());
        return 0;
    case RL_VRML_CONTROL_LINE_SIZE:
        *value = RlDataNat32(s->lineSize);
        return 0;
    default:
        return kBadCode;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
{
    RlVrmlState *s = g_state;
    // A refused get also nulls the caller's pointer, so no stale function is left in it; a refused
    // set leaves it untouched.
    if (code != RL_VRML_CB_VERTEX_COLOUR || !s || !function) {
        if (function && !set)
            *function = nullptr;
        return kRefusedCallback;
    }
    // Setting a null function removes the hook, because the writer tests it before each call.
    if (set)
        s->colourHook = reinterpret_cast<LtVrmlVertexColourFunc>(*function);
    else
        *function = reinterpret_cast<LtFunc>(s->colourHook);
    return 0;
}

LtStatus Execute(LtNat32 code)
{
    RlVrmlState *s = g_state;
    // The word is cleared before the code is checked, so an unknown action resets it too. The
    // writer tests bit 0x40 of this same word before each primitive: a leftover 0x40 would make it
    // skip them all and write only the header and trailer.
    if (s)
        (s->statusWord ? *s->statusWord : s->ownWord).store(0);
    if (code != RL_VRML_ACTION_WRITE)
        return kUnknownAction;
    return s ? RlVrmlWriteScene(*s) : kBadCode;
}

LtStatus Initialise()
{
    // A repeated initialise drops the old record, putting every control back to its default.
    // Nulling the pointer at once keeps the failure returns below from leaving it dangling.
    delete g_state;
    g_state = nullptr;
    auto *s = new (std::nothrow) RlVrmlState;
    if (!s)
        return kNoMemory;
    try {
        s->line.reserve(s->lineSize);
    } catch (const std::exception &) {
        delete s;
        return kNoMemory;
    }
    FetchStatusWord(*s);
    // Published only after the buffer is reserved, so other calls never see a half-built record.
    g_state = s;
    return 0;
}

LtStatus Start()
{
    // Looks the status word up again, replacing what Initialise found. Without a state this is
    // skipped, but the names are still registered.
    if (g_state)
        FetchStatusWord(*g_state);
    return RlVmRegisterTable(kInterpreterNames);
}

LtStatus Terminate()
{
    delete g_state;
    g_state = nullptr;
    return 0;
}

} // namespace

// The pointer is good only until the next Initialise or Terminate, as both delete the record.
RlVrmlState *RlVrmlStateGet()
{
    return g_state;
}

LtStatus LiEntryVRMLOutput(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, RL_VRML_MODULE},
        .initialise = Initialise,
        .name = "livrml",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = kRlKitBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, kVersion},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, kBuildTime},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}
