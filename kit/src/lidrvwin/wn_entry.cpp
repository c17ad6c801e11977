// The display driver's module entry: its answers, the driver controls, the
// callback table and the state that lives from initialise to terminate.
#include "wn_state.h"
#include "wn_text.h"

#include "limemman.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstring>

namespace
{

// The module's single state record, shared by the driver controls, by the drawing files through
// RlWnStateGet and by the exported functions at the end. Initialise sets it, and Terminate or a
// failed Initialise puts it back to null, so code reached outside that span must test for null
// before using it.
RlWnState *g_state = nullptr;

constexpr LtNat32 kVersion = 0x07041319;
constexpr LtNat32 kBuildTime = 0x4017D79F;
constexpr char kBuildText[] = "KIVO 7.41.25 (release)   Built for intel\\nt4\\msoft60";
constexpr LtStatus kUnknownControl = 0x102;
constexpr LtStatus kNoDriver = 2;
// The capability bits the driver reports.
constexpr LtNat32 kCapability = 0x3A0F;

// The callbacks have different signatures but travel through one slot type. A receiver has to cast
// the pointer back to the function's true signature before calling it, since a call through
// another function type is undefined in C++.
template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// Returns 0 for a control it takes, and kUnknownControl for a missing state, a null value or a
// code it does not handle. The type tag of the value is not looked at, so the caller must have
// filled the member that the case reads, such as d for gamma or i32 for conversion.
LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlWnState *s = g_state;
    if (!s || !value)
        return kUnknownControl;
    switch (code) {
    case kLiControlDriverGamma:
        s->gamma = value->value.d;
        // Gamma, conversion and dither amplitude raise this flag; a change of size or offset does
        // not.
        s->rebuild = true;
        return 0;
    case kLiControlDriverConversion:
        s->conversion = value->value.i32;
        s->rebuild = true;
        return 0;
    case kLiControlDriverWidth:
        // Width and height are only recorded here; neither the store nor a window is resized by
        // this call.
        s->width = value->value.n32;
        return 0;
    case kLiControlDriverHeight:
        s->height = value->value.n32;
        return 0;
    case RL_WN_CONTROL_XOFFSET:
        s->xOffset = value->value.n32;
        return 0;
    case RL_WN_CONTROL_YOFFSET:
        s->yOffset = value->value.n32;
        return 0;
    case RL_WN_CONTROL_WINDOW:
        // An OpenGL window handed back or replaced is never drawn into
        // again: its record may go with it.
        if (s->glHost &&
            (!value->value.ptr || &static_cast<LtWinDrvWindow *>(value->value.ptr)->gl != s->glHost))
            RlWnReleaseWindow(s);
        // Assigned after the release above, which still sees the old record. Handing in the same
        // record again matches glHost by the address of its gl member and so keeps the window,
        // while null or another record lets it go.
        s->appWindow = static_cast<LtWinDrvWindow *>(value->value.ptr);
        return 0;
    case RL_WN_CONTROL_COLOUR_MAP:
        s->colourMap = value->value.ptr;
        return 0;
    case kLiControlDriverRgbSize:
    case kLiControlDriverRgbRMult:
    case kLiControlDriverRgbGMult:
    case kLiControlDriverRgbBMult:
        // The display is never a palette one: the true-colour multipliers stay.
        return 0;
    case kLiControlDriverDitherAmp:
        s->ditherAmp = value->value.d;
        s->rebuild = true;
        return 0;
    case RL_WN_CONTROL_MAKE_CHILD:
        s->makeChild = value->value.n32;
        return 0;
    case RL_WN_CONTROL_LOGICAL_UNITS: {
        // The new scale is worked out from the present one and from the screen measures that
        // Initialise took.
        const RlWnUnitScale u =
            RlWnScaleOfUnits(value->value.i32, s->scale, s->verticalPixels, s->verticalMillimetres);
        if (u.diagnostic)
            RlWnPost(0x20000000, u.diagnostic, {"lidrvwin"});
        // Units and scale are stored together even when a diagnostic was posted, so the pair
        // always comes from one result.
        s->units = u.units;
        s->scale = u.scale;
        return 0;
    }
    case RL_WN_CONTROL_SCALE:
        // A scale can be set only while the units are 4. Otherwise message 592 is posted and the
        // old scale stays, yet the status is 0, so a caller learns of the refusal from the
        // diagnostic or by reading the scale back.
        if (s->units != 4) {
            RlWnPost(0x20000000, 592, {"lidrvwin"});
            return 0;
        }
        s->scale = value->value.d;
        return 0;
    case RL_WN_CONTROL_SPARE_1:
    case RL_WN_CONTROL_SPARE_2:
    case RL_WN_CONTROL_SPARE_3:
        // Indexing by difference needs the three codes to stay consecutive: the first lands in
        // spare[0], the third in spare[2].
        s->spare[code - RL_WN_CONTROL_SPARE_1] = value->value.n32;
        return 0;
    case RL_WN_CONTROL_RT_TARGET:
        // No real-time mode runs here (see RlWnBitBlt).
        return kUnknownControl;
    case RL_WN_CONTROL_ROW_ORDER:
        // LiImageToMSDIB reads this flag. When set, bitmaps get a positive height and the bottom
        // row first, so row 0 of a 100-row image is written as row 99; when clear, the height is
        // negative and row 0 stays first.
        s->rowOrder = value->value.n32 != 0;
        return 0;
    default:
        return kUnknownControl;
    }
}

// The value is written only when the status is 0. Pointers answered here are borrowed: the
// receiver must not free them.
LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlWnState *s = g_state;
    if (!s || !value)
        return kUnknownControl;
    switch (code) {
    case kLiControlDriverName:
        *value = RlDataText("lidrvwin");
        return 0;
    case kLiControlDriverGamma:
        // Typed as the driver framework types the control.
        *value = RlDataReal(s->gamma, LtTypeFloat);
        return 0;
    case kLiControlDriverConversion:
        *value = RlDataNat32(static_cast<LtNat32>(s->conversion), LtTypeEnum);
        return 0;
    case kLiControlDriverWidth:
        *value = RlDataNat32(s->width);
        return 0;
    case kLiControlDriverHeight:
        *value = RlDataNat32(s->height);
        return 0;
    case RL_WN_CONTROL_XOFFSET:
        *value = RlDataNat32(s->xOffset);
        return 0;
    case RL_WN_CONTROL_YOFFSET:
        *value = RlDataNat32(s->yOffset);
        return 0;
    case RL_WN_CONTROL_WINDOW:
        *value = RlDataPointer(s->appWindow);
        return 0;
    case RL_WN_CONTROL_COLOUR_MAP:
        *value = RlDataPointer(s->colourMap);
        return 0;
    case kLiControlDriverRgbBase:
        *value = RlDataNat32(0, LtTypeInt32);
        return 0;
    case kLiControlDriverRgbSize:
        *value = RlDataNat32(256, LtTypeInt32);
        return 0;
    // The code's distance from the red one picks the multiplier, so red, green and blue must keep
    // consecutive codes.
    case kLiControlDriverRgbRMult:
    case kLiControlDriverRgbGMult:
    case kLiControlDriverRgbBMult:
        *value = RlDataNat32(static_cast<LtNat32>(s->mult[code - kLiControlDriverRgbRMult]), LtTypeInt32);
        return 0;
    case kLiControlDriverDitherAmp:
        *value = RlDataReal(s->ditherAmp);
        return 0;
    case RL_WN_CONTROL_MAKE_CHILD:
        *value = RlDataNat32(s->makeChild, LtTypeBoolean);
        return 0;
    case RL_WN_CONTROL_PALETTE_CELLS:
        // No palette display and no real-time mode: no free cells.
        *value = RlDataNat32(0);
        return 0;
    case kLiControlDriverCapability:
        *value = RlDataNat32(kCapability, LtTypeBitfield);
        return 0;
    case RL_WN_CONTROL_LOGICAL_UNITS:
        *value = RlDataNat32(static_cast<LtNat32>(s->units), LtTypeEnum);
        return 0;
    case RL_WN_CONTROL_SCALE:
        *value = RlDataReal(s->scale);
        return 0;
    // The address of the image inside the state is handed out, or null while there is no image
    // yet. It dies with the state, so it must not be kept past Terminate.
    case RL_WN_CONTROL_STORE_BITMAP:
        *value = RlDataPointer(s->display.isNull() ? nullptr : &s->display);
        return 0;
    case RL_WN_CONTROL_SPARE_1:
    case RL_WN_CONTROL_SPARE_2:
    case RL_WN_CONTROL_SPARE_3:
        *value = RlDataNat32(s->spare[code - RL_WN_CONTROL_SPARE_1]);
        return 0;
    case RL_WN_CONTROL_RT_TARGET:
        *value = RlDataNat32(1, LtTypeBoolean);
        return 0;
    case RL_WN_CONTROL_ROW_ORDER:
        *value = RlDataNat32(s->rowOrder, LtTypeBoolean);
        return 0;
    default:
        return kUnknownControl;
    }
}

// The lookup that CallBacks hands to the framework helper. A new drawing function is reachable
// only once it has a case here; codes without one give null.
LtFunc CallBackOf(LtNat32 code)
{
    switch (code) {
    case kRlDrvDisplayBegin:
        return Fn(RlWnDisplayBegin);
    case kRlDrvDisplayEnd:
        return Fn(RlWnDisplayEnd);
    case kRlDrvImageBegin:
        return Fn(RlWnImageBegin);
    case kRlDrvImageEnd:
        return Fn(RlWnImageEnd);
    case kRlDrvClear:
        return Fn(RlWnClear);
    case kRlDrvColourRGBNat8:
        return Fn(RlWnColour);
    case kRlDrvBGColourRGBNat8:
        return Fn(RlWnBGColour);
    case kRlDrvScanIndex:
        return Fn(RlWnScanIndex);
    case kRlDrvPoint2:
        return Fn(RlWnPoint2);
    case kRlDrvGetColourCell:
        return Fn(RlWnGetColourCell);
    case kRlDrvTextOutput:
        return Fn(RlWnTextOutput);
    case kRlDrvCheckInterrupt:
        return Fn(RlWnCheckInterrupt);
    case kRlDrvLine2:
        return Fn(RlWnLine2);
    case kRlDrvImagePrimitive:
        return Fn(RlWnImagePrimitive);
    case kRlDrvRefresh:
        return Fn(RlWnRefresh);
    case kRlDrvBitBlt:
        return Fn(RlWnBitBlt);
    case kRlDrvUpdate:
        return Fn(RlWnUpdate);
    case kRlDrvLineThickness:
        return Fn(RlWnLineThickness);
    default:
        return nullptr;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
{
    return RlDriverAnswerCallBack(set, code, function, CallBackOf);
}

// Fills the state, publishes it, then opens the console and creates the driver. Each failure after
// publishing clears g_state before deleting the record, so no dangling pointer is left. Returns 6
// when memory runs out, and kNoDriver when the application object or the driver is missing.
LtStatus Initialise()
{
    auto *s = new (std::nothrow) RlWnState;
    if (!s)
        return 6;
    LtData mode{};
    // If the control does not answer, the mode that RlWnState starts with stands.
    if (LiControlGet(kLiControlDriverMode, &mode) == 0)
        s->mode = mode.value.n32;
    // Qt knows its screens only once a GUI application exists; without one the starting measures
    // stay.
    if (QGuiApplication::instance()) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            s->verticalPixels = screen->geometry().height();
            s->verticalMillimetres = screen->physicalSize().height();
        }
    }
    // Published before the driver is created, so a control asked for during LiDriverCreate finds
    // the state.
    g_state = s;
    // Stand-alone mode opens the console now: without the widget layer's
    // application object no window can be made, and the module fails.
    if (s->mode == 0 && !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        g_state = nullptr;
        delete s;
        return kNoDriver;
    }
    if (s->mode == 0) {
        LtData title{};
        const char *text = LiControlGet(kLiControlDriverTitle, &title) == 0 && title.type == LtTypeString
                               ? title.value.str
                               : nullptr;
        // The state owns the console, so deleting the state destroys a widget. That has to happen
        // on the GUI thread while the application object still lives.
        s->console = std::make_unique<RlWnConsole>(QString::fromUtf8(text ? text : ""));
        s->console->show();
    }
    s->driver = LiDriverCreate(LiEntryDriverWin);
    if (!s->driver) {
        g_state = nullptr;
        // This also takes down the console opened above.
        delete s;
        return kNoDriver;
    }
    return 0;
}

// A second call finds no state and returns 0.
LtStatus Terminate()
{
    RlWnState *s = g_state;
    if (!s)
        return 0;
    // The driver is destroyed while g_state is still set, so callbacks run by its destruction can
    // reach the state. One no longer found by name is skipped.
    if (_LtDriver *driver = LiDriverFindFromName("lidrvwin"))
        LiDriverDestroy(driver);
    RlWnReleaseWindow(s);
    g_state = nullptr;
    delete s;
    return 0;
}

void AnswerFunction(LtFunc f, LtData *answer)
{
    answer->type = LtTypeFunc;
    answer->value.func = f;
}

void AnswerNumber(LtNat32 type, LtNat32 value, LtData *answer)
{
    answer->type = type;
    answer->value.n32 = value;
}

// Only the pointer is stored, so the text must outlive the answer; the texts passed here are
// static.
void AnswerText(const char *text, LtData *answer)
{
    answer->type = LtTypeString;
    answer->value.str = text;
}

} // namespace

RlWnState *RlWnStateGet()
{
    return g_state;
}

// The texts are added in the order given, between one begin and one end that must stay paired.
void RlWnPost(LtStatus status, LtNat32 message, std::initializer_list<const char *> texts)
{
    LiDiagnosticBegin(status, message, RL_WN_MODULE);
    for (const char *t : texts)
        LiDiagnosticString(t);
    LiDiagnosticEnd();
}

// Answers come from constants and function addresses, so queries work before Initialise. The
// status is 0 even for a number not handled, such as 7, which is marked by the type LtTypeNull;
// callers must check the type, not the status.
LtStatus LiEntryDriverWin(LtNat32 query, LtData *answer)
{
    if (!answer)
        return 0;
    switch (query) {
    case 1:
        AnswerFunction(Fn(ControlSet), answer);
        break;
    case 2:
        AnswerFunction(Fn(ControlGet), answer);
        break;
    case 3:
        AnswerNumber(LtTypeNat32, 8, answer);
        break;
    case 4:
        AnswerNumber(LtTypeNat32, RL_WN_MODULE, answer);
        break;
    case 5:
        // Asking only hands out the function; no state exists until the caller runs it.
        AnswerFunction(Fn(Initialise), answer);
        break;
    case 6:
        AnswerText("lidrvwin", answer);
        break;
    case 9:
        AnswerFunction(Fn(Terminate), answer);
        break;
    case 11:
        AnswerText(kBuildText, answer);
        break;
    case 12:
        AnswerFunction(Fn(CallBacks), answer);
        break;
    case 13:
        AnswerNumber(LtTypeNat32, kVersion, answer);
        break;
    case 14:
        AnswerText("dud_", answer);
        break;
    case 15:
        AnswerNumber(LtTypeNat32, kBuildTime, answer);
        break;
    case 16:
        AnswerNumber(LtTypeBoolean, 0, answer);
        break;
    default:
        answer->type = LtTypeNull;
        break;
    }
    return 0;
}

// Returns 16 unless the module is in stand-alone mode, 0, with its console open.
LtStatus RlWnTextOutput(const char *text)
{
    RlWnState *s = g_state;
    if (!s || s->mode != 0 || !s->console)
        return 16;
    return s->console->Output(text);
}

// Returns -1 without a console; otherwise the result is the console's own.
LtInt32 LiDrvWinTextInput(char *buffer, LtInt32 size)
{
    RlWnState *s = g_state;
    if (!s || s->mode != 0 || !s->console)
        return -1;
    return s->console->Input(buffer, size);
}

// With an OpenGL host this is the hidden widget that carries the posted presents, not the host's
// window.
QWidget *LiDrvWinPictureWidget(void)
{
    return g_state ? g_state->window.data() : nullptr;
}

// Null outside stand-alone mode. The state keeps ownership, so the caller must not delete the
// widget.
QWidget *LiDrvWinConsoleWidget(void)
{
    return g_state ? g_state->console.get() : nullptr;
}
