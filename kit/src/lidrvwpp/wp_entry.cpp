// The printer driver's module entry: its answers, the driver controls, the
// callback table and the state that lives from initialise to terminate.
#include "wp_state.h"

#include "dr_drivr.h"
#include "wn_utils.h"

#include <new>

namespace
{

// Owned by this module: set by Initialise, deleted by Terminate and null outside the two, so each
// user has to test it.
RlWppState *g_state = nullptr;

constexpr LtNat32 kVersion = 0x07048326;
constexpr LtNat32 kBuildTime = 0x4164DE07;
constexpr char kBuildText[] = "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60";
constexpr LtStatus kUnknownControl = 0x102;
constexpr LtNat32 kCapability = 0x3A40;

// Brings callbacks of different signatures to one pointer type. The receiver must cast back to the
// exact signature before calling.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    // A missing state or value gets the same answer as an unknown code.
    RlWppState *s = g_state;
    if (!s || !value)
        return kUnknownControl;
    switch (code) {
    case kLiControlDriverWidth:
        s->width = value->value.n32;
        return 0;
    case kLiControlDriverHeight:
        s->height = value->value.n32;
        return 0;
    case RL_WPP_CONTROL_XOFFSET:
        s->xOffset = value->value.n32;
        return 0;
    case RL_WPP_CONTROL_YOFFSET:
        s->yOffset = value->value.n32;
        return 0;
    case RL_WPP_CONTROL_LOGICAL_UNITS: {
        // The new scale comes from the current one and the device height as last read; both height
        // figures are 0 until a device has been read.
        const RlWnUnitScale u =
            RlWnScaleOfUnits(value->value.i32, s->scale, s->verticalPixels, s->verticalMillimetres);
        if (u.diagnostic)
            RlWppPost(0x20000000, u.diagnostic);
        s->units = u.units;
        s->scale = u.scale;
        return 0;
    }
    case RL_WPP_CONTROL_SCALE:
        // Under any units but 4 the scale stays as it was; the caller sees only the posted
        // message, as the status is still 0.
        if (s->units != 4) {
            RlWppPost(0x20000000, 592);
            return 0;
        }
        s->scale = value->value.d;
        return 0;
    // Sets the same scale without the check on units.
    case RL_WPP_CONTROL_ANY_SCALE:
        s->scale = value->value.d;
        return 0;
    case RL_WPP_CONTROL_CONTEXT:
        // The painter is only borrowed: it is never ended or deleted here, and drawing uses it
        // only when the mode is not 0.
        s->context = static_cast<QPainter *>(value->value.ptr);
        return 0;
    case RL_WPP_CONTROL_PAGE_XOFFSET:
        // Page offsets are signed, so an image can start left of or above the printable corner.
        s->pageX = value->value.i32;
        return 0;
    case RL_WPP_CONTROL_PAGE_YOFFSET:
        s->pageY = value->value.i32;
        return 0;
    default:
        return kUnknownControl;
    }
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlWppState *s = g_state;
    if (!s || !value)
        return kUnknownControl;
    switch (code) {
    case kLiControlDriverName:
        *value = RlDataText("lidrvwpp");
        return 0;
    case kLiControlDriverWidth:
        *value = RlDataNat32(s->width);
        return 0;
    case kLiControlDriverHeight:
        *value = RlDataNat32(s->height);
        return 0;
    case RL_WPP_CONTROL_XOFFSET:
        *value = RlDataNat32(s->xOffset);
        return 0;
    case RL_WPP_CONTROL_YOFFSET:
        *value = RlDataNat32(s->yOffset);
        return 0;
    case RL_WPP_CONTROL_LOGICAL_UNITS:
        *value = RlDataNat32(LtNat32(s->units), LtTypeEnum);
        return 0;
    // Both codes read the one stored scale, whichever of them set it.
    case RL_WPP_CONTROL_SCALE:
    case RL_WPP_CONTROL_ANY_SCALE:
        *value = RlDataReal(s->scale);
        return 0;
    case kLiControlDriverCapability:
        *value = RlDataNat32(kCapability, LtTypeBitfield);
        return 0;
    case RL_WPP_CONTROL_CONTEXT:
        *value = RlDataPointer(s->context);
        return 0;
    // The signed offset travels in the unsigned field under a signed type tag: -5 goes out as
    // 0xFFFFFFFB and reads back as -5.
    case RL_WPP_CONTROL_PAGE_XOFFSET:
        *value = RlDataNat32(LtNat32(s->pageX), LtTypeInt32);
        return 0;
    case RL_WPP_CONTROL_PAGE_YOFFSET:
        *value = RlDataNat32(LtNat32(s->pageY), LtTypeInt32);
        return 0;
    // The printable size dates from the last device reading: display begin in mode 0, each image
    // begin in embedded mode.
    case RL_WPP_CONTROL_PRINTABLE_HEIGHT:
        *value = RlDataNat32(LtNat32(s->printable.height()));
        return 0;
    case RL_WPP_CONTROL_PRINTABLE_WIDTH:
        *value = RlDataNat32(LtNat32(s->printable.width()));
        return 0;
    default:
        return kUnknownControl;
    }
}

// The printer takes 8-bit RGB rows.
LtStatus ImageType(LtNat32 type)
{
    return type == 2 ? 0 : 0x102;
}

// A code not listed yields null, which marks the callback as one this driver does not have.
LtFunc CallBackOf(LtNat32 code)
{
    switch (code) {
    case kRlDrvImageType:
        return Fn(ImageType);
    case kRlDrvDisplayBegin:
        return Fn(RlWppDisplayBegin);
    case kRlDrvDisplayEnd:
        return Fn(RlWppDisplayEnd);
    case kRlDrvImageBegin:
        return Fn(RlWppImageBegin);
    case kRlDrvImageEnd:
        return Fn(RlWppImageEnd);
    case kRlDrvColourRGBNat8:
        return Fn(RlWppColour);
    case kRlDrvScanRGBNat8:
        return Fn(RlWppScanRGBNat8);
    case kRlDrvLine2:
        return Fn(RlWppLine2);
    case kRlDrvImagePrimitive:
        return Fn(RlWppImagePrimitive);
    case kRlDrvLineThickness:
        return Fn(RlWppLineThickness);
    case kRlDrvLinePattern:
        return Fn(RlWppLinePattern);
    default:
        return nullptr;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
{
    // The shared helper handles the set and get protocol; this driver supplies only the lookup.
    return RlDriverAnswerCallBack(set, code, function, CallBackOf);
}

LtStatus Initialise()
{
    // Running out of memory comes back as status 6 instead of an exception crossing the module
    // interface.
    auto *s = new (std::nothrow) RlWppState;
    if (!s)
        return 6;
    LtData mode{};
    // The mode is read once, here. If the control fails, the record keeps its default 0 and the
    // driver opens its own printer.
    if (LiControlGet(kLiControlDriverMode, &mode) == 0)
        s->mode = mode.value.n32;
    // Published before the driver is created, because creation receives this module's entry and a
    // control call made during it would need the state.
    g_state = s;
    s->driver = LiDriverCreate(LiEntryDriverWinPrint);
    if (!s->driver) {
        // Withdrawn before the delete so that the getter cannot hand out a dangling pointer.
        g_state = nullptr;
        delete s;
        return 2;
    }
    return 0;
}

LtStatus Terminate()
{
    RlWppState *s = g_state;
    // Makes a second terminate, or one without initialise, harmless.
    if (!s)
        return 0;
    // The driver goes while the state still exists, so a callback run during its destruction still
    // finds the record. If the name is not found, the step is skipped.
    if (_LtDriver *driver = LiDriverFindFromName("lidrvwpp"))
        LiDriverDestroy(driver);
    // Closes a job left open without a display end. The record then frees its painter before its
    // printer, as members are destroyed in reverse order of declaration.
    if (s->ownPainter && s->ownPainter->isActive())
        s->ownPainter->end();
    g_state = nullptr;
    delete s;
    return 0;
}

} // namespace

RlWppState *RlWppStateGet()
{
    return g_state;
}

void RlWppPost(LtStatus status, LtNat32 message)
{
    // The module name has to be added between begin and end to belong to this message.
    LiDiagnosticBegin(status, message, RL_WPP_MODULE);
    LiDiagnosticString("lidrvwpp");
    LiDiagnosticEnd();
}

// Answered here, not through the kit's entry helper, which the shipped
// library keeps to itself.
LtStatus LiEntryDriverWinPrint(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    // The three helpers set the type tag and the matching union member together, so the two cannot
    // disagree.
    const auto function = [answer](LtFunc f) {
        answer->type = LtTypeFunc;
        answer->value.func = f;
    };
    const auto number = [answer](LtNat32 type, LtNat32 value) {
        answer->type = type;
        answer->value.n32 = value;
    };
    const auto text = [answer](const char *t) {
        answer->type = LtTypeString;
        answer->value.str = t;
    };
    switch (query) {
    case 1:
        function(Fn(ControlSet));
        break;
    case 2:
        function(Fn(ControlGet));
        break;
    case 3:
        number(LtTypeNat32, 8);
        break;
    case 4:
        number(LtTypeNat32, RL_WPP_MODULE);
        break;
    case 5:
        function(Fn(Initialise));
        break;
    case 6:
        text("lidrvwpp");
        break;
    case 9:
        function(Fn(Terminate));
        break;
    case 11:
        text(kBuildText);
        break;
    case 12:
        function(Fn(CallBacks));
        break;
    case 13:
        number(LtTypeNat32, kVersion);
        break;
    case 14:
        text("dud_");
        break;
    case 15:
        number(LtTypeNat32, kBuildTime);
        break;
    case 16:
        number(LtTypeBoolean, 0);
        break;
    default:
        // An unlisted query, such as 7, 8 or 10, is answered with the null type and still returns
        // 0, so the caller has to look at the type.
        answer->type = LtTypeNull;
        break;
    }
    return 0;
}
