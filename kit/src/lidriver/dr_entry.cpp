// The driver module's entry (module 26, "lidriver"): its per-context state,
// the built-in drivers made at initialise, the module's controls and
// callbacks that pass most codes to the current driver, the null driver
// "lidrvnul", and the interrupt flag it reports.
#include "dr_drivr.h"

#include "limemman.h"
#include "ss_entry.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

LtStatus RlDriverInterpreterBind();

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtStatus kOutOfMemory = 0x20000006;

// Set by the signal handler, read and cleared by the null driver's
// CheckInterrupt; a lock-free atomic is all a handler may touch.
std::atomic<bool> g_interrupt{false};
// Read in Initialise alone, so it decides whether a handler goes in and has no effect on one
// already installed.
std::atomic<bool> g_interruptAllowed{false};
// True only after sigaction has succeeded, which is also when g_previousHandler holds something
// worth restoring. Terminate relies on that pairing.
bool g_handlerInstalled = false;
struct sigaction g_previousHandler;
static_assert(std::atomic<bool>::is_always_lock_free);

// The handler only raises the flag; the diagnostic is posted later by RlDriverTakeInterrupt, in
// ordinary code, because posting is not something a signal handler may do. Relaxed order is enough
// since no other data travels with the flag.
void OnInterrupt(int)
{
    g_interrupt.store(true, std::memory_order_relaxed);
}

// --- The null driver ----------------------------------------------------

template <LtStatus Answer, typename F>
struct Fixed;
// Matching on the pointer type recovers the parameter list, so Call has exactly the slot's
// signature and ignores its arguments. A slot type that does not return LtStatus matches only the
// undefined primary template and fails to compile.
template <LtStatus Answer, typename... A>
struct Fixed<Answer, LtStatus (*)(A...)>
{
    static LtStatus Call(A...) { return Answer; }
};

// The result is type-erased but points to a function with the slot's real signature, so a caller
// must cast it back to RlDrvSlot<Code>::type before the call.
template <LtNat32 Code, LtStatus Answer = 258>
LtFunc NullOf()
{
    return reinterpret_cast<LtFunc>(&Fixed<Answer, typename RlDrvSlot<Code>::type>::Call);
}

// Asking consumes the interrupt: after one signal the first call answers 64 and the next answers
// 0.
LtStatus NullCheckInterrupt()
{
    return RlDriverTakeInterrupt() ? 64 : 0;
}

LtStatus NullControlSet(LtNat32, const LtData *)
{
    return 256;
}

// Codes other than the name get a defined Int32 zero along with the non-zero status.
// LiDriverCreate's capability query therefore fails here and leaves the null driver's capability
// at 0, so it is not picked as the display driver.
LtStatus NullControlGet(LtNat32 code, LtData *value)
{
    if (code == kLiControlDriverName) {
        *value = RlDataText("lidrvnul");
        return 0;
    }
    *value = RlDataNat32(0, LtTypeInt32);
    return 256;
}

LtStatus NullStep()
{
    return 0;
}

// A set is accepted and discarded, so the null driver's answers cannot be replaced through this
// routine. A get answers 0 even when the code has no null function; the caller then finds a null
// pointer.
LtStatus NullCallBacks(int set, LtNat32 code, LtFunc *function)
{
    if (set)
        return 0;
    if (function)
        *function = RlDriverNullCallBack(code);
    return 0;
}

LtStatus NullEntry(LtNat32 query, LtData *answer)
{
    static const RlDriverEntryRoutines routines{"lidrvnul", NullControlSet, NullControlGet,
                                                NullStep,   NullStep,       NullCallBacks};
    return RlDriverEntryAnswer(routines, query, answer);
}

// --- Image ports ----------------------------------------------------------

// Drivers that may read image files: every listed driver but the built-ins.
_LtDriver *ReaderAt(LtNat32 at)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return nullptr;
    for (_LtDriver *d = s->list; d; d = d->next) {
        if (d == s->nul || d == s->img || d == s->mul)
            continue;
        // Counts down over the readers only. With the list nul, a, b and at = 1, nul is skipped, a
        // lowers the count to 0 and b is returned. LiDriverCreate puts new drivers at the head, so
        // a position is good only while the list stays unchanged.
        if (at-- == 0)
            return d;
    }
    return nullptr;
}

// Must skip the same three drivers as ReaderAt, so that each position below this count finds a
// reader.
LtNat32 ReaderCount()
{
    RlDriverState *s = RlDriverStateGet();
    LtNat32 n = 0;
    if (s)
        for (_LtDriver *d = s->list; d; d = d->next)
            n += d != s->nul && d != s->img && d != s->mul;
    return n;
}

const char *ReaderSuffix(LtNat32 at)
{
    _LtDriver *d = ReaderAt(at);
    LtData value{};
    // The type is checked as well as the status, so value.str is read only when the driver really
    // answered a string. Code 0x1A0003 is the file suffix control, entry 3 in RlDriverControlName.
    if (!d || d->control_get(0x1A0003, &value) != 0 || value.type != LtTypeString)
        return nullptr;
    return value.value.str;
}

// A position past the last reader answers 2, the same status that drivers without a control
// routine give.
LtStatus ReaderInputTest(LtNat32 at, LtImage image)
{
    _LtDriver *d = ReaderAt(at);
    return d ? LiDriverInputTest(d, image) : 2;
}

LtStatus ReaderInputData(LtNat32 at, LtImage image)
{
    _LtDriver *d = ReaderAt(at);
    return d ? LiDriverInputData(d, image) : 2;
}

const RlImageReadPort kReadPort = {ReaderCount, ReaderSuffix, ReaderInputTest, ReaderInputData};

// Answers 0 with *kind filled, 638 when there is no display driver, or 639 with *driverName filled
// when that driver has published nothing. Only the output that belongs to the answer is written.
LtStatus DisplayProbe(LtInt32 *kind, const char **driverName)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s || !s->display)
        return 638;
    // A display driver that is neither running nor current is begun and ended once to give it a
    // chance to publish, which is why the valid flag is tested again below. A running driver is
    // left alone, as ending it would close a display in use.
    if (!s->published.valid && !s->display->active && s->display != s->current) {
        LiDriverDisplayBegin(s->display);
        LiDriverDisplayEnd(s->display);
    }
    if (!s->published.valid) {
        *driverName = s->display->name;
        return 639;
    }
    *kind = s->published.kind;
    return 0;
}

const RlImageDisplayPort kDisplayPort = {DisplayProbe, nullptr};

// --- Module state ---------------------------------------------------------

LtStatus FreeState(void *record)
{
    // Both releases read the state, so they come before the delete. The driver records are left
    // alone here because other contexts share them; Terminate destroys them.
    RlImageDrawRelease(static_cast<RlDriverState *>(record));
    // The images a thread made and left go with its context.
    RlImageStateRelease(static_cast<RlDriverState *>(record)->images);
    delete static_cast<RlDriverState *>(record);
    return 0;
}

// A new context shares the driver records and the list; it has no current
// driver until one is set in it, and a stack of its own.
LtStatus CopyState(void *record, void **copy)
{
    auto *parent = static_cast<RlDriverState *>(record);
    auto *s = new (std::nothrow) RlDriverState;
    if (!s)
        return kOutOfMemory;
    // Only pointers are copied, so both contexts use the same records, but each has its own list
    // head. A driver created later is put at the head of the creating context's list alone.
    s->list = parent->list;
    s->count = parent->count;
    s->nul = parent->nul;
    s->img = parent->img;
    s->mul = parent->mul;
    s->display = parent->display;
    s->madeCurrent = parent->madeCurrent;
    s->buffering = parent->buffering;
    s->clear = parent->clear;
    s->setAtOrigin = parent->setAtOrigin;
    s->title = parent->title;
    s->mode = parent->mode;
    s->imageRead = parent->imageRead;
    s->published = parent->published;
    // A new context starts without images and allows the depths its parent
    // allows.
    s->images.allow32 = parent->images.allow32;
    // RlDriverStore tests this to keep callbacks set through a child's working copy out of the
    // shared driver record.
    s->child = true;
    try {
        // The working copy sits at the bottom of the stack, so RlDriverTop answers it whenever no
        // other driver has been pushed. Reserving first leaves room for four more pushes without
        // an allocation.
        s->stack.reserve(5);
        s->stack.push_back(&s->working);
    } catch (const std::bad_alloc &) {
        // *copy has not been written yet, so a failed copy leaves the caller's pointer as it was.
        delete s;
        return kOutOfMemory;
    }
    *copy = s;
    return 0;
}

void ThreadNothing() {}

// --- Module controls --------------------------------------------------------

LtStatus ModuleControl(bool set, LtNat32 code, LtData *value)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s || !value)
        return 0;
    // Moves the raw bytes of the field to or from the start of the value union, so the field must
    // have the same representation as the union member that `type` selects. On a get the rest of
    // the union stays zero.
    auto kept = [&](auto &field, LtNat32 type) {
        if (set)
            std::memcpy(&field, &value->value, sizeof field);
        else {
            LtData out{};
            out.type = type;
            std::memcpy(&out.value, &field, sizeof field);
            *value = out;
        }
        return LtStatus{0};
    };
    // These five are answered before any driver is asked, so they survive a change of driver, and
    // CopyState hands them on to new contexts.
    switch (code) {
    case kLiControlDriverTitle:
        return kept(s->title, LtTypeString);
    case kLiControlDriverBuffering:
        return kept(s->buffering, LtTypeBoolean);
    case kLiControlDriverClear:
        return kept(s->clear, LtTypeBoolean);
    case kLiControlDriverMode:
        return kept(s->mode, LtTypeBitfield);
    case kLiControlDriverSetAtOrigin:
        return kept(s->setAtOrigin, LtTypeBoolean);
    default:
        break;
    }
    // A get with a foreign code leaves *value untouched and posts 591; a set posts 585. Sixteen
    // characters are enough for the text: "0x", at most eight hex digits and the terminator make
    // 11.
    if (code < kLiControlDriverName || code > kLiControlDriverLast) {
        char text[16];
        std::snprintf(text, sizeof text, "%#x", code);
        RlDriverPost(0x20000000, set ? 585 : 591, {text, s->working.name});
        return 0;
    }
    // The image control goes to the image driver whichever driver is current, and falls back to
    // the working copy while that driver does not exist.
    _LtDriver *target = code == kLiControlDriverImage && s->img ? s->img : &s->working;
    LtStatus status = 2;
    // The driver is pushed while its control runs, so that a driver that
    // keeps per-driver state finds its own.
    if (target->control_get && RlDriverPush(target)) {
        if (set)
            status = target->control_set ? target->control_set(code, value) : 2;
        else
            status = target->control_get(code, value);
        RlDriverPop();
    }
    if (status != 0) {
        // A failed get still hands back a value of the control's proper type. Gamma becomes 1.0,
        // Int32 controls become -1 and the rest are zero: the RGB base (0x1A0014, Int32) reads -1,
        // while the width (0x1A0009, Nat32) reads 0.
        if (!set) {
            LtNat32 type = RlDriverControlType(code);
            LtData out{};
            out.type = type;
            if (code == kLiControlDriverGamma)
                out.value.d = 1.0;
            else if (type == LtTypeInt32)
                out.value.i32 = -1;
            *value = out;
        }
        const char *name = RlDriverControlName(code);
        // Declared outside the inner block because `name` may point into it until the message is
        // posted. It is needed for codes whose table entry is null, such as 0x1A0022.
        char text[16];
        if (!name) {
            std::snprintf(text, sizeof text, "%#x", code);
            name = text;
        }
        RlDriverPost(0x20000000, set ? 585 : 591, {name, target->name});
    }
    return 0;
}

LtStatus ModuleControlSet(LtNat32 code, const LtData *value)
{
    // ModuleControl takes a writable value because it also serves gets; the copy keeps the
    // caller's const data out of its reach. A null value stays null and makes the call do nothing.
    LtData copy = value ? *value : LtData{};
    return ModuleControl(true, code, value ? &copy : nullptr);
}

LtStatus ModuleControlGet(LtNat32 code, LtData *value)
{
    return ModuleControl(false, code, value);
}

// --- Module callbacks -----------------------------------------------------

struct Operation
{
    LtNat32 code;
    LtFunc function;
};

#define RL_OP(code, f)                                                                                       \
    {                                                                                                        \
        code, reinterpret_cast<LtFunc>(f)                                                                    \
    }
// Searched by code, for gets only, so these functions cannot be replaced through ModuleCallBacks.
// The pointers have lost their types, and the caller must cast each back to its own signature. Two
// codes, 0x1A0449 and 0x1A0465, lead to the same function.
const Operation kOperations[] = {
    RL_OP(0x1A041A, LiDriverResizeNotify),
    RL_OP(0x1A0433, LiImageDup),
    RL_OP(0x1A0434, LiImageToDisplayFmt),
    RL_OP(0x1A0435, LiDriverCopyImage),
    RL_OP(0x1A043F, LiDriverGetCallBack),
    RL_OP(0x1A0440, LiDriverSetCallBack),
    RL_OP(0x1A0441, LiImageDeallocateData),
    RL_OP(0x1A0442, LiImageAllocateData),
    RL_OP(0x1A0443, LiImageDestroy),
    RL_OP(0x1A0444, LiLirtImageCreate),
    RL_OP(0x1A0445, LiDisplayImageCreate),
    RL_OP(0x1A0446, LiImageCreate),
    RL_OP(0x1A0447, LiImageReadFromFile),
    RL_OP(0x1A0449, LiDriverEnable),
    RL_OP(0x1A044A, LiDriverGet),
    RL_OP(0x1A044B, LiDriverSet),
    RL_OP(0x1A044C, LiDriverFindFromName),
    RL_OP(0x1A044D, LiDriverGetList),
    RL_OP(0x1A044E, LiDriverDestroy),
    RL_OP(0x1A044F, LiDriverCreate),
    RL_OP(0x1A0450, LiImageRead),
    RL_OP(0x1A0451, LiDriverIndexFromRGBNat8),
    RL_OP(0x1A0452, LiDriverLineClip),
    RL_OP(0x1A0453, LiDriverInitLineClip),
    RL_OP(0x1A0454, LiDriverUpdateImageUtils),
    RL_OP(0x1A0455, LiDriverTerminateImageUtils),
    RL_OP(0x1A0456, LiDriverPackedLinePattern),
    RL_OP(0x1A0457, LiDriverBitBlt),
    RL_OP(0x1A0458, LiDriverNextPointingDevice),
    RL_OP(0x1A0459, LiDriverGetPointingDevice),
    RL_OP(0x1A045A, LiDriverSetImageSize),
    RL_OP(0x1A045B, LiDriverInitialiseImageUtils),
    RL_OP(0x1A045C, LiDriverBGColourRGBFloat),
    RL_OP(0x1A045D, LiDriverBGColourIndex),
    RL_OP(0x1A045E, LiDriverBGColourRGBNat8),
    RL_OP(0x1A045F, LiImageCompare),
    RL_OP(0x1A0460, LiImageSetArchiveFmtDepth),
    RL_OP(0x1A0461, LiImageSetDepth),
    RL_OP(0x1A0462, LiImageSetAttribute),
    RL_OP(0x1A0463, LiImageGetAttribute),
    RL_OP(0x1A0464, LiHDRIImageCreate),
    RL_OP(0x1A0465, LiDriverEnable),
};
#undef RL_OP

LtStatus ModuleCallBacks(int set, LtNat32 code, LtFunc *function)
{
    RlDriverState *s = RlDriverStateGet();
    if (!s || !function)
        return kBadArgument;
    // Image read lives in the module state and RlDriverHasSlot rejects its code, so it has to be
    // caught before the slot test. Unlike the slots below, it may be set to null, which removes
    // the reader.
    if (code == kRlDrvImageRead) {
        if (set)
            s->imageRead = *function;
        else
            *function = s->imageRead;
        return 0;
    }
    if (RlDriverHasSlot(code)) {
        if (set) {
            if (!*function)
                return kBadArgument;
            // Storing through the working copy also changes the driver's record, except in a child
            // context. The update afterwards makes modules that cached the old function fetch it
            // again.
            RlDriverStore(&s->working, code, *function);
            RlSystemUpdateAfterChange();
        } else {
            *function = RlDriverSlot(&s->working, code);
        }
        return 0;
    }
    // A set that reaches this point has neither a slot nor a replaceable function, so it drops
    // through to the bad-argument answer.
    if (!set)
        for (const Operation &op : kOperations)
            if (op.code == code) {
                *function = op.function;
                return 0;
            }
    return kBadArgument;
}

// --- Initialise, start, terminate -----------------------------------------

LtStatus Initialise()
{
    // Existing state means the module is already initialised in this context; going on would
    // replace a state that still owns images and drivers.
    if (RlDriverStateGet())
        return kBadArgument;
    auto *s = new (std::nothrow) RlDriverState;
    if (!s)
        return kOutOfMemory;
    // The images this thread made before keep living in the module's state.
    RlImageStateAdopt(s->images);
    // From here on RlDriverStateGet finds the state, which RlDriverPush and LiDriverCreate below
    // depend on.
    LtStatus status =
        LiContextRegister(kRlDriverModule, s, CopyState, FreeState, reinterpret_cast<LtFunc>(ThreadNothing));
    // Bit 2 marks failure; other bits are carried along in the returned status. On failure the
    // state was not taken over, so it is released here.
    if (status & 2) {
        RlImageStateRelease(s->images);
        delete s;
        return status;
    }
    try {
        s->stack.reserve(5);
    } catch (const std::bad_alloc &) {
        return kOutOfMemory;
    }
    // This bottom entry stays until the matching RlDriverPop in Terminate.
    if (!RlDriverPush(&s->working))
        status |= 34;
    // The null driver comes first and is made current at once, so there is a valid current driver
    // while the others are created. LiDriverDestroy also falls back on it when the current driver
    // goes.
    s->nul = LiDriverCreate(NullEntry);
    if (s->nul)
        status |= LiDriverSet(s->nul);
    else
        status |= 2;
    if (g_interruptAllowed.load()) {
        struct sigaction action
        {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        // With SA_RESTART, restartable system calls resume after the signal instead of failing
        // with EINTR; the interrupt is noticed only when the flag is polled.
        action.sa_flags = SA_RESTART;
        g_handlerInstalled = sigaction(SIGINT, &action, &g_previousHandler) == 0;
    }
    s->img = LiDriverCreate(LiEntryDriverImage);
    if (!s->img)
        status |= 2;
    s->mul = LiDriverCreate(LiEntryDriverMultiple);
    if (!s->mul)
        status |= 2;
    RlImageSetReadPort(&kReadPort);
    RlImageSetDisplayPort(&kDisplayPort);
    return status;
}

LtStatus Start()
{
    return RlDriverInterpreterBind();
}

LtStatus Terminate()
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return kBadArgument;
    LtStatus status = 0;
    // Must be set before anything is taken down: it lets LiDriverDestroy remove the built-in
    // drivers and stops the DisplayEnd calls of drivers being set aside.
    s->terminating = true;
    if (s->nul)
        status |= LiDriverSet(s->nul);
    if (g_handlerInstalled) {
        sigaction(SIGINT, &g_previousHandler, nullptr);
        g_handlerInstalled = false;
    }
    // Removes the working copy that Initialise pushed at the bottom of the stack.
    RlDriverPop();
    // The image-drawing driver lets its states and images go first.
    LtData release{};
    // Query 9 asks a driver's entry for its terminate routine. The answer is called only when it
    // is a non-null function.
    if (s->img && LiEntryDriverImage(9, &release) == 0 && release.type == LtTypeFunc && release.value.func)
        status |= reinterpret_cast<LtStatus (*)()>(release.value.func)();
    // The ports go before the images and drivers, so that image code cannot reach a driver that is
    // being destroyed.
    RlImageSetReadPort(nullptr);
    RlImageSetDisplayPort(nullptr);
    // The head is looked up afresh on each turn, because destroying an image changes the list. The
    // loop ends only when every image has been taken off.
    while (RlImageStateGet().head)
        status |= LiImageDestroy(&RlImageStateGet().head->image);
    // LiDriverDestroy unlinks the record it is given, so the head moves on each time until the
    // list is empty, built-in drivers included.
    while (s->list)
        status |= LiDriverDestroy(s->list);
    // Frees only the array made by LiDriverGetList; the names it pointed to went with their
    // drivers.
    LiDeallocate(s->names);
    s->names = nullptr;
    for (unsigned char *row : s->ext.row)
        LiDeallocate(row);
    s->ext.row.clear();
    status |= LiContextUnregister(kRlDriverModule);
    delete s;
    // Drops an interrupt nobody took, so it does not show up after a later Initialise.
    g_interrupt.store(false);
    return status;
}

LtStatus EntryTerminate()
{
    return Terminate();
}

// The name of the module's progress process number n.
const char *ProgressName(LtNat32 n)
{
    return n == 1 ? "Read Image" : nullptr;
}

} // namespace

bool RlDriverTakeInterrupt()
{
    // Exchange reads and clears in one step: of several threads asking, one gets the interrupt,
    // and a signal arriving just after it stays set for the next call.
    if (!g_interrupt.exchange(false))
        return false;
    LiDiagnosticBegin(0, 414, kRlDriverModule);
    LiDiagnosticEnd();
    return true;
}

// Call it before Initialise, which is where the permission is looked at. Any non-zero value allows
// the handler.
void RlDriverInterruptHandlerAllow(int allow)
{
    g_interruptAllowed.store(allow != 0);
}

// The code has to be a compile-time constant for NullOf, hence a case for each slot instead of a
// table lookup. Most slots answer 258, a few need another fixed answer, and CheckInterrupt needs a
// real function because its answer depends on the flag. Codes without a case give null.
LtFunc RlDriverNullCallBack(LtNat32 code)
{
    switch (code) {
    case kRlDrvCheckInterrupt:
        return reinterpret_cast<LtFunc>(NullCheckInterrupt);
    case kRlDrvTextInput:
        return NullOf<kRlDrvTextInput, 0xFFFFFFFFu>();
    case kRlDrvLine2:
        return NullOf<kRlDrvLine2, 256>();
    case kRlDrvImageType:
        return NullOf<kRlDrvImageType, 0>();
    case kRlDrvBitBlt:
        return NullOf<kRlDrvBitBlt, 0>();
    case kRlDrvChannelSupported:
        return NullOf<kRlDrvChannelSupported, 0>();
#define RL_NULL(c)                                                                                           \
    case c:                                                                                                  \
        return NullOf<c>();
        RL_NULL(kRlDrvDisplayBegin)
        RL_NULL(kRlDrvDisplayEnd)
        RL_NULL(kRlDrvImageBegin)
        RL_NULL(kRlDrvImageEnd)
        RL_NULL(kRlDrvPolylineBegin)
        RL_NULL(kRlDrvPolylineEnd)
        RL_NULL(kRlDrvClear)
        RL_NULL(kRlDrvColourIndex)
        RL_NULL(kRlDrvBGColourIndex)
        RL_NULL(kRlDrvColourRGBNat8)
        RL_NULL(kRlDrvBGColourRGBNat8)
        RL_NULL(kRlDrvColourRGBFloat)
        RL_NULL(kRlDrvBGColourRGBFloat)
        RL_NULL(kRlDrvScanIndex)
        RL_NULL(kRlDrvScanRGBNat8)
        RL_NULL(kRlDrvScanRGBFloat)
        RL_NULL(kRlDrvPoint2)
        RL_NULL(kRlDrvPoint3)
        RL_NULL(kRlDrvPoint4)
        RL_NULL(kRlDrvGetColourCell)
        RL_NULL(kRlDrvTextOutput)
        RL_NULL(kRlDrvInputData)
        RL_NULL(kRlDrvInputTest)
        RL_NULL(kRlDrvGeometry)
        RL_NULL(kRlDrvLine3)
        RL_NULL(kRlDrvLine4)
        RL_NULL(kRlDrvEdgeFlag)
        RL_NULL(kRlDrvPolygon3)
        RL_NULL(kRlDrvImagePrimitive)
        RL_NULL(kRlDrvRefresh)
        RL_NULL(kRlDrvGetPointingDevice)
        RL_NULL(kRlDrvNextPointingDevice)
        RL_NULL(kRlDrvReset)
        RL_NULL(kRlDrvRtInitialise)
        RL_NULL(kRlDrvRtTerminate)
        RL_NULL(kRlDrvSetColourCells)
        RL_NULL(kRlDrvPrimGeometry)
        RL_NULL(kRlDrvEdgeGeometry)
        RL_NULL(kRlDrvUpdate)
        RL_NULL(kRlDrvScanRGBAFloat)
        RL_NULL(kRlDrvLineThickness)
        RL_NULL(kRlDrvLinePattern)
        RL_NULL(kRlDrvImageBeginExt)
        RL_NULL(kRlDrvImageEndExt)
        RL_NULL(kRlDrvImageExt)
        RL_NULL(kRlDrvScanRGBANat8)
#undef RL_NULL
    default:
        return nullptr;
    }
}

const char *RlDriverControlName(LtNat32 code)
{
    static const char *const kNames[] = {
        nullptr,
        "LI_CONTROL_DRIVER_NAME",
        "LI_CONTROL_DRIVER_DESCRIPTION",
        "LI_CONTROL_DRIVER_FILE_SUFFIX",
        "LI_CONTROL_DRIVER_TITLE",
        "LI_CONTROL_DRIVER_NBUFFERS",
        "LI_CONTROL_DRIVER_BUFFER",
        "LI_CONTROL_DRIVER_GAMMA",
        "LI_CONTROL_DRIVER_CONVERSION",
        "LI_CONTROL_DRIVER_WIDTH",
        "LI_CONTROL_DRIVER_HEIGHT",
        "LI_CONTROL_DRIVER_BUFFERING",
        "LI_CONTROL_DRIVER_CLEAR",
        "LI_CONTROL_DRIVER_FILE",
        "LI_CONTROL_DRIVER_IMAGE",
        "LI_CONTROL_DRIVER_XOFFSET",
        "LI_CONTROL_DRIVER_YOFFSET",
        "LI_CONTROL_DRIVER_MODE",
        "LI_CONTROL_DRIVER_WINDOW",
        "LI_CONTROL_DRIVER_COLOUR_MAP",
        "LI_CONTROL_DRIVER_RGB_BASE",
        "LI_CONTROL_DRIVER_RGB_SIZE",
        "LI_CONTROL_DRIVER_RGB_R_MULT",
        "LI_CONTROL_DRIVER_RGB_G_MULT",
        "LI_CONTROL_DRIVER_RGB_B_MULT",
        "LI_CONTROL_DRIVER_DITHER_AMP",
        "LI_CONTROL_DRIVER_MAKE_CHILD",
        "LI_CONTROL_DRIVER_GREYSCALE_MIN",
        "LI_CONTROL_DRIVER_COMPRESSION",
        "LI_CONTROL_DRIVER_SET_AT_ORIGIN",
        "LI_CONTROL_DRIVER_PALETTE_CELLS",
        "LI_CONTROL_DRIVER_CAPABILITY",
        "LI_CONTROL_DRIVER_LOGICAL_UNITS",
        "LI_CONTROL_DRIVER_SCALE",
        nullptr,
        "LI_CONTROL_DRIVER_RGB_R_MASK",
        "LI_CONTROL_DRIVER_RGB_G_MASK",
        "LI_CONTROL_DRIVER_RGB_B_MASK",
        nullptr,
    };
    // Guards the number of entries, not their order. Entries are found by code minus 0x1A0000, so
    // 0x1A0009 gives entry 9, the width; a name put in the wrong place would mislabel the messages
    // ModuleControl posts.
    static_assert(std::size(kNames) == 0x27);
    if (code < kLiControlDriverName || code > kLiControlDriverLast)
        return nullptr;
    return kNames[code - 0x1A0000];
}

// Runs parallel to the name table in RlDriverControlName, so both must change together.
// ModuleControl uses the type to build the value for a failed get.
LtNat32 RlDriverControlType(LtNat32 code)
{
    static const LtNat32 kTypes[] = {
        LtTypeNull,       LtTypeString,     LtTypeEnum,       LtTypeString, LtTypeString,     LtTypeNat32,
        LtTypeGenericPtr, LtTypeFloat,      LtTypeEnum,       LtTypeNat32,  LtTypeNat32,      LtTypeBoolean,
        LtTypeBoolean,    LtTypeGenericPtr, LtTypeGenericPtr, LtTypeNat32,  LtTypeNat32,      LtTypeBitfield,
        LtTypeGenericPtr, LtTypeGenericPtr, LtTypeInt32,      LtTypeInt32,  LtTypeInt32,      LtTypeInt32,
        LtTypeInt32,      LtTypeFloat,      LtTypeBoolean,    LtTypeInt32,  LtTypeEnum,       LtTypeBoolean,
        LtTypeInt32,      LtTypeBitfield,   LtTypeEnum,       LtTypeFloat,  LtTypeGenericPtr, LtTypeNat32,
        LtTypeNat32,      LtTypeNat32,      LtTypeBoolean,
    };
    static_assert(std::size(kTypes) == 0x27);
    if (code < kLiControlDriverName || code > kLiControlDriverLast)
        return LtTypeNull;
    return kTypes[code - 0x1A0000];
}

// Drivers share this to answer their entry queries from a plain record of routines. Queries a
// driver has no answer of its own for are passed to the module's entry, so they get the module's
// answer. A null answer is accepted and ignored.
LtStatus RlDriverEntryAnswer(const RlDriverEntryRoutines &routines, LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    auto func = [&](auto f) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(f);
        return LtStatus{0};
    };
    switch (query) {
    case 1:
        return func(routines.controlSet);
    case 2:
        return func(routines.controlGet);
    case 5:
        return func(routines.initialise);
    case 6:
        *answer = RlDataText(routines.name);
        return 0;
    case 9:
        return func(routines.terminate);
    case 12:
        return func(routines.callBacks);
    default:
        return LiEntryDriver(query, answer);
    }
}

LtStatus LiEntryDriver(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .controlSet = ModuleControlSet,
        .controlGet = ModuleControlGet,
        .interfaceVersion = {LtTypeInt32, 8},
        .number = {LtTypeNat32, kRlDriverModule},
        .initialise = Initialise,
        .name = "lidriver",
        .terminate = EntryTerminate,
        .start = Start,
        .text = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60",
        .callBacks = ModuleCallBacks,
        .version = {LtTypeNat32, 0x07048326},
        .tag = "dud_",
        .buildTime = {LtTypeNat32, 0x4017D792},
        .multithreaded = {LtTypeBoolean, 0},
    };
    if (!answer)
        return 0;
    // Handled before the general answer because kEntry carries no progress-name function.
    if (query == 20) {
        answer->type = LtTypeFunc;
        answer->value.func = reinterpret_cast<LtFunc>(ProgressName);
        return 0;
    }
    return RlModuleEntryAnswer(kEntry, query, answer);
}
