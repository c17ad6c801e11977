// The multiple driver "lidrvmul": current while an enable list exists, it
// has no output of its own and passes every operation on to each driver of
// the list in order, that driver pushed on the driver stack while it runs,
// and combines their statuses by the operation's rule.
#include "dr_drivr.h"

#include <cstring>

namespace
{

constexpr LtStatus kBadArgument = 0x20000012;
constexpr LtNat32 kControlFileSuffix = 0x1A0003;
constexpr LtNat32 kControlBuffers = 0x1A0005;
constexpr LtNat32 kControlBuffer = 0x1A0006;

// All ORs every answer. FirstSuccess stops at the first 0 and otherwise returns the failures ORed.
// FirstPositive stops at the first answer above zero and otherwise returns the last one.
// FirstError stops at the first answer that is not 0. ByFormat combines like All but skips listed
// drivers that refuse the call's format.
enum class Rule
{
    All,
    FirstSuccess,
    FirstPositive,
    FirstError,
    ByFormat,
};

// The enable list of the calling context; empty before initialise.
const std::vector<_LtDriver *> *List()
{
    static const std::vector<_LtDriver *> kEmpty;
    // The caller gets the live list, not a copy, so changes made to it during a call show at once.
    // Without a state it gets the shared empty list and can dereference the result untested.
    RlDriverState *s = RlDriverStateGet();
    return s ? &s->enabled : &kEmpty;
}

// Whether the driver takes part in a call carrying a channel of `format`:
// its own ChannelSupported, asked with the driver pushed.
bool Supports(_LtDriver *d, LtNat32 format)
{
    auto f = RlDriverSlotOf<kRlDrvChannelSupported>(d);
    return f && f(format) != 0;
}

// The format a by-format call carries, or false when it carries no channel.
template <LtNat32 Code, typename... A>
bool FormatOf(LtNat32 *format, A... a)
{
    if constexpr (Code == kRlDrvImageBeginExt) {
        auto args = std::make_tuple(a...);
        const LtDriverExtDescriptor *descriptor = std::get<0>(args);
        // Without a channel there is no format to filter by, and the call goes to the listed
        // drivers unfiltered.
        if (!std::get<1>(args) || !descriptor)
            return false;
        *format = descriptor->format;
        return true;
    } else {
        auto args = std::make_tuple(a...);
        const void *channel = std::get<0>(args);
        if (!channel)
            return false;
        // The channel arrives as an untyped pointer whose first word is the format; memcpy reads
        // it without assuming alignment or type.
        std::memcpy(format, channel, sizeof *format);
        return true;
    }
}

template <LtNat32 Code, Rule R, typename F>
struct Fan;
// Taking the slot's function type apart gives Call exactly that slot's parameters, so each code
// and rule pair gets a plain static function that fits in a callback table.
template <LtNat32 Code, Rule R, typename... A>
struct Fan<Code, R, LtStatus (*)(A...)>
{
    static LtStatus Call(A... a)
    {
        const std::vector<_LtDriver *> &list = *List();
        LtNat32 format = 0;
        bool byFormat = false;
        if constexpr (R == Rule::ByFormat)
            byFormat = FormatOf<Code>(&format, a...);
        LtStatus status = 0;
        // The list is read by index: a driver's call may end the list.
        for (size_t i = 0; i < list.size(); ++i) {
            _LtDriver *d = list[i];
            // A failed push ends the whole walk with 34; statuses gathered so far are dropped and
            // later drivers are not called.
            if (!RlDriverPush(d))
                return 34;
            // Asked only after the push, because a driver's callback may look itself up as the top
            // of the stack. The skip must pop too, or the stack would stay one deeper.
            if (byFormat && !Supports(d, format)) {
                RlDriverPop();
                continue;
            }
            auto f = RlDriverSlotOf<Code>(d);
            // An empty slot counts as 0, which under FirstSuccess ends the walk as a success.
            const LtStatus answer = f ? f(a...) : 0;
            RlDriverPop();
            switch (R) {
            case Rule::FirstSuccess:
                if (answer == 0)
                    return 0;
                status |= answer;
                break;
            case Rule::FirstPositive:
                // The comparison is signed: answers 0, 0, 65 return 65, while an answer with the
                // top bit set counts as negative and the walk goes on.
                if (static_cast<LtInt32>(answer) > 0)
                    return answer;
                status = answer;
                break;
            case Rule::FirstError:
                if (answer != 0)
                    return answer;
                break;
            default:
                status |= answer;
                break;
            }
        }
        return status;
    }
};

template <LtNat32 Code, Rule R = Rule::All>
LtFunc FanOf()
{
    return reinterpret_cast<LtFunc>(&Fan<Code, R, typename RlDrvSlot<Code>::type>::Call);
}

template <typename F>
struct Unsupported;
template <typename... A>
struct Unsupported<LtStatus (*)(A...)>
{
    static LtStatus Call(A...) { return 258; }
};

template <LtNat32 Code>
LtFunc UnsupportedOf()
{
    return reinterpret_cast<LtFunc>(&Unsupported<typename RlDrvSlot<Code>::type>::Call);
}

LtStatus ChannelSupported(LtNat32 format)
{
    // One driver that takes the format is enough, since the answers are ORed. This slot returns a
    // yes-or-no word, not a status, so a failed push gives 0 for no.
    LtStatus any = 0;
    for (_LtDriver *d : *List()) {
        if (!RlDriverPush(d))
            return 0;
        auto f = RlDriverSlotOf<kRlDrvChannelSupported>(d);
        any |= f ? f(format) : 0;
        RlDriverPop();
    }
    return any;
}

// A listed driver's control get or set, the driver pushed and locked.
LtStatus ControlOf(_LtDriver *d, bool set, LtNat32 code, LtData *value)
{
    if (!RlDriverPush(d))
        return 34;
    LtStatus status;
    {
        // The inner block ends the guard before the pop, so the lock is held only for the control
        // call; a driver without the routine answers 2.
        std::lock_guard<std::recursive_mutex> guard(*d->lock);
        if (set)
            status = d->control_set ? d->control_set(code, value) : 2;
        else
            status = d->control_get ? d->control_get(code, value) : 2;
    }
    RlDriverPop();
    return status;
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    if (!value)
        return kBadArgument;
    switch (code) {
    case kLiControlDriverName:
        *value = RlDataText("lidrvmul");
        return 0;
    case kControlBuffers:
        *value = RlDataNat32(0);
        return 0;
    case kControlBuffer:
        *value = RlDataPointer(nullptr);
        return 0;
    default:
        break;
    }
    const std::vector<_LtDriver *> &list = *List();
    if (list.empty())
        return 258;
    LtStatus status = 0;
    // The first driver that answers 0 decides, and its value is what stays in *value; if none
    // does, the failures are returned ORed.
    for (size_t i = 0; i < list.size(); ++i) {
        const LtStatus answer = ControlOf(list[i], false, code, value);
        if (answer == 0)
            return 0;
        status |= answer;
    }
    return status;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    if (!value)
        return kBadArgument;
    const std::vector<_LtDriver *> &list = *List();
    switch (code) {
    case kLiControlDriverName:
    case kControlBuffers:
        return 18;
    case kControlBuffer:
        return 258;
    // With no driver to pass it to, the suffix is refused with 18 where other codes get 258.
    case kControlFileSuffix:
        if (list.empty())
            return 18;
        break;
    default:
        if (list.empty())
            return 258;
        break;
    }
    LtStatus status = 0;
    bool taken = false;
    for (size_t i = 0; i < list.size(); ++i) {
        // Each driver gets a fresh copy, so one that alters the value changes neither the next
        // driver's input nor the caller's const data.
        LtData copy = *value;
        const LtStatus answer = ControlOf(list[i], true, code, &copy);
        taken |= answer == 0;
        status |= answer;
    }
    // One acceptance makes the set a success: answers 2, 0, 2 give 0, while 2 and 258 give 2 | 258
    // = 258.
    return taken ? 0 : status;
}

LtFunc FanOutOf(LtNat32 code)
{
    switch (code) {
// The code must be a template argument for FanOf, so a run-time code has to be matched case by
// case.
#define RL_ALL(c)                                                                                            \
    case c:                                                                                                  \
        return FanOf<c>();
        RL_ALL(kRlDrvDisplayBegin)
        RL_ALL(kRlDrvDisplayEnd)
        RL_ALL(kRlDrvImageBegin)
        RL_ALL(kRlDrvImageEnd)
        RL_ALL(kRlDrvPolylineBegin)
        RL_ALL(kRlDrvPolylineEnd)
        RL_ALL(kRlDrvClear)
        RL_ALL(kRlDrvColourIndex)
        RL_ALL(kRlDrvBGColourIndex)
        RL_ALL(kRlDrvColourRGBNat8)
        RL_ALL(kRlDrvBGColourRGBNat8)
        RL_ALL(kRlDrvColourRGBFloat)
        RL_ALL(kRlDrvBGColourRGBFloat)
        RL_ALL(kRlDrvScanIndex)
        RL_ALL(kRlDrvScanRGBNat8)
        RL_ALL(kRlDrvScanRGBFloat)
        RL_ALL(kRlDrvPoint2)
        RL_ALL(kRlDrvPoint3)
        RL_ALL(kRlDrvPoint4)
        RL_ALL(kRlDrvGetColourCell)
        RL_ALL(kRlDrvInputData)
        RL_ALL(kRlDrvInputTest)
        RL_ALL(kRlDrvCheckInterrupt)
        RL_ALL(kRlDrvGeometry)
        RL_ALL(kRlDrvLine2)
        RL_ALL(kRlDrvLine3)
        RL_ALL(kRlDrvLine4)
        RL_ALL(kRlDrvImageType)
        RL_ALL(kRlDrvPolygon3)
        RL_ALL(kRlDrvImagePrimitive)
        RL_ALL(kRlDrvRefresh)
        RL_ALL(kRlDrvReset)
        RL_ALL(kRlDrvPrimGeometry)
        RL_ALL(kRlDrvEdgeGeometry)
        RL_ALL(kRlDrvScanRGBAFloat)
        RL_ALL(kRlDrvLineThickness)
        RL_ALL(kRlDrvLinePattern)
        RL_ALL(kRlDrvScanRGBANat8)
#undef RL_ALL
    case kRlDrvTextInput:
        return FanOf<kRlDrvTextInput, Rule::FirstPositive>();
    case kRlDrvTextOutput:
        return FanOf<kRlDrvTextOutput, Rule::FirstSuccess>();
    case kRlDrvGetPointingDevice:
        return FanOf<kRlDrvGetPointingDevice, Rule::FirstSuccess>();
    case kRlDrvNextPointingDevice:
        return FanOf<kRlDrvNextPointingDevice, Rule::FirstSuccess>();
    case kRlDrvBitBlt:
        return FanOf<kRlDrvBitBlt, Rule::FirstError>();
    case kRlDrvImageBeginExt:
        return FanOf<kRlDrvImageBeginExt, Rule::ByFormat>();
    case kRlDrvImageEndExt:
        return FanOf<kRlDrvImageEndExt, Rule::ByFormat>();
    case kRlDrvImageExt:
        return FanOf<kRlDrvImageExt, Rule::ByFormat>();
    case kRlDrvRtInitialise:
        return UnsupportedOf<kRlDrvRtInitialise>();
    case kRlDrvRtTerminate:
        return UnsupportedOf<kRlDrvRtTerminate>();
    case kRlDrvSetColourCells:
        return UnsupportedOf<kRlDrvSetColourCells>();
    case kRlDrvUpdate:
        return UnsupportedOf<kRlDrvUpdate>();
    case kRlDrvChannelSupported:
        return reinterpret_cast<LtFunc>(ChannelSupported);
    // A code with no case, such as kRlDrvEdgeFlag, gets null, which leaves the slot to the
    // framework's defaults.
    default:
        return nullptr;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
{
    if (set)
        return kBadArgument;
    // An unknown code is still a successful query; the caller sees it only as a null function.
    if (function)
        *function = FanOutOf(code);
    return 0;
}

LtStatus Initialise()
{
    RlDriverState *s = RlDriverStateGet();
    if (!s)
        return 2;
    if (s->mul)
        return 0;
    s->mul = LiDriverCreate(LiEntryDriverMultiple);
    return s->mul ? 0 : 2;
}

LtStatus Terminate()
{
    RlDriverState *s = RlDriverStateGet();
    // Makes s->nul the current driver where there is one; s->mul is left as it is.
    return s && s->nul ? LiDriverSet(s->nul) : 0;
}

} // namespace

LtStatus LiEntryDriverMultiple(LtNat32 query, LtData *answer)
{
    static const RlDriverEntryRoutines routines{"lidrvmul", ControlSet, ControlGet,
                                                Initialise, Terminate,  CallBacks};
    return RlDriverEntryAnswer(routines, query, answer);
}
