// The post-process module's entry (module 68, "lishpost"): its answers to
// the module queries, its twelve controls, the callbacks that hand out the
// list functions, the execute codes of its passes, the names of its
// progress tasks, and the context record with its per-thread copies.
#include "limemman.h"
#include "pp_flare.h"
#include "pp_aa.h"
#include "pp_state.h"
#include "ss_entry.h"
#include "ss_vmstb.h"

#include <new>

namespace
{

// Keeps one root record of post-process state and routes the kit's queries, controls, callbacks
// and execute codes to it. Initialise makes and registers the root, and the context registry calls
// on CopyContext and FreeContext for the threads' own records. The control handlers and status
// functions reach their record through RlPostprocessStateGet, so a value set on a thread's copy
// stays in that copy. Start fetches the outside hooks again and retries the presets; PreTerminate
// drops the module's shaders before Terminate frees the root.
constexpr LtStatus kRefused = 0x20000012, kNoState = 0x20000002, kNoMemory = 0x20000006;
constexpr LtNat32 kInterruptTest = 0x1A001A, kStatusWordControl = 0x10007;
constexpr LtNat32 kVmRegister = 0x9A0014, kVmLookup = 0x9A0016;
constexpr const char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";

// Owned here from Initialise to Terminate; null means the module is not up.
RlPostprocessState *g_root = nullptr;
bool g_presetsBuilt = false;
// Set once the kit begins to end: starts that come while it ends (other
// modules' ends update the kit) make no presets again.
bool g_ending = false;

// The lens-flare presets, once the "lens flares" prototype is registered,
// and the Field pass's shaders.
void BuildPresets()
{
    // Tested ahead of both kinds of shader, so neither is made after PreTerminate until a fresh
    // Initialise lowers the flag.
    if (g_ending)
        return;
    RlPostprocessFieldShadersCreate();
    // While the prototype is still unregistered g_presetsBuilt stays false, so the next Start
    // tries again.
    if (g_presetsBuilt || !RlShaderPrototypeExists(kLiPostprocessClass, "lens flares"))
        return;
    // Raised before the build, so a nested call arriving during it stops at the test above.
    g_presetsBuilt = true;
    RlLensFlarePresetsBuild();
}

// Runs at Initialise and at every Start, so a handler or status word that turns up later is still
// picked up.
void Refresh(RlPostprocessState &s)
{
    s.interruptTest = LiCallBackGet(kInterruptTest);
    LtData word{};
    // Cleared first: a failed read or a value of another type then leaves null, not the pointer of
    // an earlier refresh.
    s.statusWord = nullptr;
    if (LiControlGet(kStatusWordControl, &word) == 0 && word.type == LtTypeGenericPtr)
        s.statusWord = static_cast<LtNat32 *>(word.value.ptr);
}

// The copy a thread works on: the whole record with a generator of its own
// and no output buffer of the root's (its runs make their own).
LtStatus CopyContext(void *record, void **out)
{
    auto *from = static_cast<RlPostprocessState *>(record);
    if (!from || !out)
        return kRefused;
    void *memory = LiAllocate(sizeof(RlPostprocessState));
    if (!memory)
        return kNoMemory;
    // Built in place in kit memory, so it has to go by an explicit destructor call and
    // LiDeallocate, as FreeContext does, and not by delete.
    auto *copy = new (memory) RlPostprocessState(*from);
    copy->copy = 1;
    copy->output = nullptr;
    copy->running = 0;
    // FreeContext destroys the generator of whichever record it gets; a shared pointer would be
    // destroyed twice.
    copy->random = from->random ? LiRandomGeneratorCopy(from->random) : nullptr;
    *out = copy;
    return 0;
}

// Serves the threads' copies and, called by hand from Terminate, the root. It does not release
// flareSources itself; Terminate does that for the root beforehand.
LtStatus FreeContext(void *record)
{
    auto *s = static_cast<RlPostprocessState *>(record);
    if (!s)
        return 0;
    if (s->random)
        LiRandomGeneratorDestroy(s->random);
    s->~RlPostprocessState();
    LiDeallocate(s);
    return 0;
}

LtStatus ResetContext(void *)
{
    return 0;
}

// The code alone picks which member of the value is read; its type is not looked at, so the caller
// must have filled the right one, such as a double for 0x440001. Pointers are stored as they come,
// without copying what they point to.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!value)
        return kRefused;
    // Without a record the first control answers kNoState and the others kRefused; ControlGet
    // keeps to the same split.
    if (!s)
        return code == 0x440001 ? kNoState : kRefused;
    switch (code) {
    case 0x440001:
        s->lightFlareScale = value->value.d;
        return 0;
    case 0x440002:
        s->renderPass = value->value.n32;
        return 0;
    case 0x440003:
        s->postprocessPass = value->value.n32;
        return 0;
    case 0x440004:
        s->firstView = value->value.ptr;
        return 0;
    case 0x440005:
        s->secondView = value->value.ptr;
        return 0;
    case 0x440006:
        s->firstBuffer = value->value.ptr;
        return 0;
    case 0x440007:
        s->secondBuffer = value->value.ptr;
        return 0;
    case 0x440008:
        s->fieldOrder = value->value.n32;
        return 0;
    case 0x440009:
        s->fieldFilter = value->value.ptr;
        return 0;
    case 0x44000A:
        s->displayHeld = value->value.n32;
        return 0;
    case 0x44000B:
        s->lightFlareKinds = value->value.n32;
        return 0;
    case 0x44000C:
        s->fieldMode = value->value.n32;
        return 0;
    default:
        return kRefused;
    }
}

void Put(LtData *value, LtTypeCode type, LtNat32 word)
{
    value->type = type;
    value->value.n32 = word;
}

void PutPointer(LtData *value, void *pointer)
{
    value->type = LtTypeGenericPtr;
    value->value.ptr = pointer;
}

// Mirrors ControlSet code for code, but also tags the type so the reader knows which member holds
// the answer. An unknown code leaves the value untouched.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!value)
        return kRefused;
    if (!s)
        return code == 0x440001 ? kNoState : kRefused;
    switch (code) {
    case 0x440001:
        value->type = LtTypeFloat;
        value->value.d = s->lightFlareScale;
        return 0;
    case 0x440002:
        Put(value, LtTypeEnum, s->renderPass);
        return 0;
    case 0x440003:
        Put(value, LtTypeEnum, s->postprocessPass);
        return 0;
    case 0x440004:
        PutPointer(value, s->firstView);
        return 0;
    case 0x440005:
        PutPointer(value, s->secondView);
        return 0;
    case 0x440006:
        PutPointer(value, s->firstBuffer);
        return 0;
    case 0x440007:
        PutPointer(value, s->secondBuffer);
        return 0;
    case 0x440008:
        Put(value, LtTypeEnum, s->fieldOrder);
        return 0;
    case 0x440009:
        PutPointer(value, s->fieldFilter);
        return 0;
    case 0x44000A:
        Put(value, LtTypeBoolean, s->displayHeld);
        return 0;
    case 0x44000B:
        Put(value, LtTypeBitfield, s->lightFlareKinds);
        return 0;
    case 0x44000C:
        Put(value, LtTypeEnum, s->fieldMode);
        return 0;
    default:
        return kRefused;
    }
}

// Read-only: a non-zero set is refused. The functions go out cast to the general LtFunc, so a
// caller must cast back to the real signature before calling.
LtStatus CallBacks(int set, LtNat32 code, LtFunc *slot)
{
    if (set || !slot)
        return kRefused;
    if (code == 0x440001)
        *slot = reinterpret_cast<LtFunc>(LiPostprocessListSet);
    else if (code == 0x440002)
        *slot = reinterpret_cast<LtFunc>(LiPostprocessListGet);
    else
        return kRefused;
    return 0;
}

// These codes are numbered apart from the controls and callbacks: 0x440001 is a list run here, the
// flare scale in ControlSet and the list setter in CallBacks.
LtStatus Execute(LtNat32 code)
{
    switch (code) {
    case 0x440000:
        return 0;
    case 0x440001:
    case 0x440002:
        // Both codes share one runner, which gets the code to tell them apart.
        return RlPostprocessRunList(code);
    case 0x440003:
        return RlPostprocessFindLights();
    case 0x440004:
        return RlPostprocessRenderAndPostprocess();
    case 0x440005:
        return RlPostprocessRenderFields();
    case 0x440006:
        return RlPostprocessFeatureFollowing();
    default:
        return kRefused;
    }
}

const char *TaskName(void *argument)
{
    static const char *const kNames[] = {
        "None",  "Preview",           "Full",          "Lights", "Render & Postprocess",
        "Field", "Feature Following", "Shader Execute"};
    // The task number travels in the pointer itself and counts from 1: 1 gives "None", 4 gives
    // "Lights", 8 gives "Shader Execute", while 0 and 9 give null.
    const auto task = reinterpret_cast<uintptr_t>(argument);
    return task >= 1 && task <= 8 ? kNames[task - 1] : nullptr;
}


LtStatus Initialise()
{
    // A repeated call keeps the existing record and its settings.
    if (g_root)
        return 0;
    g_ending = false;
    void *memory = LiAllocate(sizeof(RlPostprocessState));
    if (!memory)
        return kNoMemory;
    auto *s = new (memory) RlPostprocessState();
    s->root = s;
    LtStatus status = LiContextRegister(kLiPostprocessModule, s, CopyContext, FreeContext,
                                        reinterpret_cast<LtFunc>(ResetContext));
    if (status) {
        // Undone by hand, as the generator does not exist yet; g_root is still null, so the module
        // counts as not up.
        s->~RlPostprocessState();
        LiDeallocate(s);
        return status;
    }
    // Set before the presets are built, because RlPostprocessStateGet answers null until then.
    g_root = s;
    Refresh(*s);
    s->random = LiRandomGeneratorCreate();
    if (!s->random)
        return 2;
    BuildPresets();
    return 0;
}

LtStatus Start()
{
    RlPostprocessState *s = RlPostprocessStateGet();
    if (!s)
        return kRefused;
    Refresh(*s);
    BuildPresets();
    // The table is registered just when both of these callbacks are present.
    if (LiCallBackGet(kVmRegister) && LiCallBackGet(kVmLookup)) {
        static const RlVmTableRow kRows[] = {{"LiEntryPostprocess", rlvm::EntryStub<LiEntryPostprocess>}};
        RlVmRegisterTable(kRows);
    }
    return 0;
}

// The shaders the module made for its presets and its Field pass go while
// every module is still up: a kit ends its modules in the reverse order of
// installing them, and one that installed this module before the shader
// database would otherwise end the database first, and these shaders with
// it unfreed.
LtStatus PreTerminate()
{
    // Raised before the shaders go, so a start arriving meanwhile cannot make them again. This
    // function can run twice, once through query 21 and again from Terminate.
    g_ending = true;
    RlLensFlarePresetsClear();
    RlPostprocessFieldShadersDestroy();
    // Lets the presets be built anew after another Initialise.
    g_presetsBuilt = false;
    return 0;
}

LtStatus Terminate()
{
    if (!g_root)
        return 0;
    g_root->list = nullptr;
    PreTerminate();
    RlFlareSourcesDestroy(g_root->flareSources);
    g_root->flareSources = nullptr;
    // The status is kept for the return; the root is freed whatever it says.
    const LtStatus status = LiContextUnregister(kLiPostprocessModule);
    FreeContext(g_root);
    g_root = nullptr;
    return status;
}

} // namespace

// Gives the calling thread's record, or the root when the registry has none. Before Initialise and
// after Terminate it is null, which callers must check.
RlPostprocessState *RlPostprocessStateGet()
{
    if (!g_root)
        return nullptr;
    auto *s = static_cast<RlPostprocessState *>(LiContext(kLiPostprocessModule));
    return s ? s : g_root;
}

// Hands the status back so a shader can record and return it in one statement, as RlDofEvaluate
// does. Without a record it is returned but not kept, and a 0 overwrites an earlier failure.
LtStatus RlPostprocessSetStatus(LtStatus status)
{
    if (RlPostprocessState *s = RlPostprocessStateGet())
        s->shaderStatus = status;
    return status;
}

LtStatus RlPostprocessGetStatus(void)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    return s ? s->shaderStatus : 0;
}

LtBoolean RlPostprocessDisplayHeld(void)
{
    RlPostprocessState *s = RlPostprocessStateGet();
    // With no record the display counts as held.
    return s ? s->displayHeld : 1;
}

LtStatus LiEntryPostprocess(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kLiPostprocessModule},
        .initialise = Initialise,
        .name = "lishpost",
        .execute = Execute,
        .terminate = Terminate,
        .start = Start,
        .text = kBuildText,
        .callBacks = CallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4164E378},
        .multithreaded = {LtTypeBoolean, 0},
    };
    // A null answer is accepted for any query and does nothing.
    if (!answer)
        return 0;
    // Queries 20 and 21 are answered here because kEntry carries neither TaskName nor
    // PreTerminate; the rest are looked up in kEntry.
    if (query == 20) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(TaskName);
        return 0;
    }
    if (query == 21) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(PreTerminate);
        return 0;
    }
    return RlModuleEntryAnswer(kEntry, query, answer);
}
