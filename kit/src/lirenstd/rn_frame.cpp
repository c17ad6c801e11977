// The renderer module frame: query answers of a renderer entry, progress
// reports, the interrupt test and the memory-exhausted decision.
#include "rn_frame.h"

namespace
{

// The core control whose value is the address of the render status word.
constexpr LtNat32 kStatusWordControl = 0x10007;
// The driver's interrupt-check slot.
constexpr LtNat32 kInterruptSlot = 0x1A001A;
// The warnings of the memory policy and their severity.
constexpr LtStatus kWarning = 0x20000000;
// RlRenderMemoryExhaustedDecide posts the first for both continuing decisions, and the second for
// a stop asked at the end of a primitive.
constexpr LtNat32 kMessageContinue = 1415, kMessageStop = 1416;

LtData Value(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

// A null function yields a zeroed LtData, so a query whose function the module left out looks just
// like an unanswered one.
LtData Function(LtFunc function)
{
    LtData d{};
    if (function) {
        d.type = LtTypeFunc;
        d.value.func = function;
    }
    return d;
}

// The cast drops the signature. The receiver must cast back to the exact type of the entry's field
// before calling, since nothing checks it.
template <typename F>
LtFunc Fn(F function)
{
    return reinterpret_cast<LtFunc>(function);
}

void Warn(LtNat32 message, LtNat32 module)
{
    LiDiagnosticBegin(kWarning, message, module);
    LiDiagnosticEnd();
}

} // namespace

// The answer is cleared before the entry is looked at, so an early exit or an unset field leaves
// tag 0 and never an old value of the caller's.
LtStatus RlRenderEntryAnswer(const RlRenderModuleEntry *entry, LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    *answer = LtData{};
    // The range test has to come first: shifting a 32-bit one by 32 or more is undefined. The
    // shift binds tighter than the mask, so query 6 tests bit 0x40 of the set.
    if (!entry || query >= 32 || !(entry->queries & 1u << query))
        return 0;
    switch (query) {
    case 1:
        *answer = Function(Fn(entry->controlSet));
        break;
    case 2:
        *answer = Function(Fn(entry->controlGet));
        break;
    case 3:
        *answer = Value(LtTypeInt32, static_cast<LtNat32>(kRlRenderInterfaceVersion));
        break;
    case 4:
        *answer = Value(LtTypeNat32, entry->module);
        break;
    case 5:
        *answer = Function(Fn(entry->initialise));
        break;
    case 6:
        if (entry->name)
            *answer = RlDataText(entry->name);
        break;
    case 8:
        *answer = Function(Fn(entry->execute));
        break;
    case 9:
        *answer = Function(Fn(entry->terminate));
        break;
    case 10:
        *answer = Function(Fn(entry->update));
        break;
    case 11:
        if (entry->banner)
            *answer = RlDataText(entry->banner);
        break;
    case 12:
        *answer = Function(Fn(entry->callBack));
        break;
    case 13:
        *answer = Value(LtTypeNat32, entry->version);
        break;
    case 14:
        *answer = RlDataText(kRlRenderBuildTag);
        break;
    case 15:
        *answer = Value(LtTypeNat32, entry->buildTime);
        break;
    case 16:
        // No renderer module may run on several threads at once.
        *answer = Value(LtTypeBoolean, 0);
        break;
    case 20:
        *answer = Function(Fn(entry->processName));
        break;
    default:
        break;
    }
    return 0;
}

int LiRenderMemoryExhaustedStop(void)
{
    return kRlRenderMemoryStop;
}

int LiRenderMemoryExhaustedContinue(void)
{
    return kRlRenderMemoryContinue;
}

int LiRenderMemoryExhaustedReleaseAndContinue(void)
{
    return kRlRenderMemoryReleaseAndContinue;
}

// Clearing the whole frame first means that no pointer fetched by an earlier update survives when
// its source is gone.
LtStatus RlRenderFrameUpdate(RlRenderFrame *frame, LtNat32 module)
{
    if (!frame)
        return 0;
    *frame = RlRenderFrame{};
    frame->module = module;
    LtData word{};
    // The address is taken only from a successful read that carries a pointer tag. Otherwise
    // statusWord stays null, and the interrupt test works from the driver's check alone.
    if (LiControlGet(kStatusWordControl, &word) == 0 && word.type == LtTypeGenericPtr)
        frame->statusWord = static_cast<LtNat32 *>(word.value.ptr);
    frame->interruptCheck = reinterpret_cast<LtRenderInterruptFunc>(LiCallBackGet(kInterruptSlot));
    frame->memoryPressure =
        reinterpret_cast<LtRenderMemoryPressureFunc>(LiCallBackGet(kRlRenderMemoryPressureSlot));
    frame->memoryDecision =
        reinterpret_cast<LtRenderMemoryDecisionFunc>(LiCallBackGet(kRlRenderMemoryDecisionSlot));
    return 0;
}

// Looks at the status word before asking the driver, so a stop once recorded is answered without
// another driver call. The const frame protects the pointer, not the word it points to.
LtStatus RlRenderInterruptTest(const RlRenderFrame *frame)
{
    if (!frame)
        return 0;
    if (frame->statusWord && (*frame->statusWord & kRlRenderInterruptBit))
        return kRlRenderInterrupted;
    if (frame->interruptCheck && frame->interruptCheck() != 0) {
        // Recording the stop makes later tests agree even if the driver's check answers zero
        // again. Without a status word nothing is remembered.
        if (frame->statusWord)
            *frame->statusWord |= kRlRenderInterruptBit;
        return kRlRenderInterrupted;
    }
    return 0;
}

// The code packs module, process and event: module 12, process 1 and a fraction give 0xC0105. For
// events other than a fraction `percent` is ignored and a zeroed value is sent.
LtStatus RlRenderProgress(const RlRenderFrame *frame, LtNat32 process, LtNat32 event, double percent)
{
    if (!frame)
        return 0;
    LtData value{};
    if (event == kRlRenderProgressFraction)
        value = RlDataReal(percent, LtTypeDouble);
    return LiProgress(RlRenderProgressCode(frame->module, process, event), &value);
}

int RlRenderMemoryExhaustedDecide(const RlRenderFrame *frame, LtNat32 *flags, int endOfPrimitive)
{
    LtNat32 module = frame ? frame->module : 0;
    LtNat32 unused = 0;
    LtNat32 &word = flags ? *flags : unused;
    // Returning here skips the warning as well, so a plain continue posts its message once for as
    // long as the flags word is kept.
    if (word & kRlRenderMemoryContinueAlways)
        return kRlRenderMemoryContinue;
    int answer = frame && frame->memoryDecision ? frame->memoryDecision() : kRlRenderMemoryStop;
    switch (answer) {
    case kRlRenderMemoryContinue:
        Warn(kMessageContinue, module);
        word |= kRlRenderMemoryContinueAlways;
        return kRlRenderMemoryContinue;
    case kRlRenderMemoryReleaseAndContinue:
        Warn(kMessageContinue, module);
        return kRlRenderMemoryReleaseAndContinue;
    case kRlRenderMemoryStop:
        // An unset decision also arrives here as a stop. Testing the slot again keeps bit 0 for a
        // stop that was really chosen.
        if (frame && frame->memoryDecision)
            word |= kRlRenderMemoryStopped;
        [[fallthrough]];
    default:
        if (endOfPrimitive)
            Warn(kMessageStop, module);
        return kRlRenderMemoryStop;
    }
}
