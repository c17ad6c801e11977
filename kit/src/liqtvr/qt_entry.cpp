// The QuickTime VR module's entry: its answers, its numbered controls with
// the ranges each takes, the render hook and the exported functions as
// callbacks, the two movie actions and the state's lifecycle.
#include "qt_state.h"

#include "ss_entry.h"
#include "ss_vmstb.h"

#include <cmath>
#include <new>

namespace
{

constexpr LtNat32 kVersion = 0x07041319;
// Seconds since 1970 the entry reports as its build time (query 15).
constexpr LtNat32 kBuildTime = 0x4017D7BF;
constexpr LtStatus kRefused = 18;
constexpr LtStatus kNoState = 0x20000006;
constexpr LtStatus kRefusedCallback = 0x20000012;
// The counts must stay in ascending order for the search in ControlSet. Each divides 1248, and
// panorama widths are multiples of 1248, so a panorama splits into strips of whole pixels.
constexpr LtNat32 kStripCounts[] = {12, 16, 24, 32, 48, 78, 96, 104, 156, 208, 312, 416, 624, 1248};
// The least width is 2 units and the greatest 22.
constexpr LtNat32 kPanoramaUnit = 1248, kPanoramaLeast = 2496, kPanoramaMost = 27456;
constexpr LtNat32 kLeastWindow = 4;

// Null before Initialise and after Terminate, or when the allocation fails; the functions that use
// it must allow for that.
RlQtvrState *g_state = nullptr;

// The movies write through host streams: their names resolve for
// interpreted code, and a call answers 0x20000012.
constexpr RlVmTableRow kInterpreterNames[] = {{"LiEntryQuickTimeVR", nullptr},
                                              {"LiQuickTimeVRCalcPanoramicMovieStripSize", nullptr},
                                              {"LiQuickTimeVRObjectMovie", nullptr},
                                              {"LiQuickTimeVRPanoramicMovie", nullptr}};

// An angle brought into 0 to 360; false for one that is not a number.
bool Angle(double v, double *out)
{
    if (!std::isfinite(v))
        return false;
    // fmod keeps the sign of its input, so negative results are lifted by a turn: -90 gives 270,
    // 725 gives 5, and 360 itself gives 0.
    v = std::fmod(v, 360.0);
    if (v < 0)
        v += 360;
    *out = v;
    return true;
}

bool Tilt(double v)
{
    // Values outside the range are refused, not wrapped as Angle does.
    return std::isfinite(v) && v >= -90 && v <= 90;
}

LtStatus SetText(const LtData *value, std::string &text, bool &has)
{
    // A null string unsets the text, which is not the same as setting an empty one. The characters
    // are copied into the state, so the caller's string need not outlive the call.
    has = value->value.str != nullptr;
    text = has ? value->value.str : "";
    return 0;
}

LtStatus ControlSet(LtNat32 code, const LtData *value)
{
    RlQtvrState *s = g_state;
    if (!s || !value)
        return kRefused;
    // The value is read both as a real and as an integer before the code is known; each case uses
    // the reading that fits its control.
    const double d = value->value.d;
    const LtNat32 n = value->value.n32;
    double a = 0;
    switch (code) {
    case RL_QTVR_CONTROL_PAN_START:
        // The pan controls keep panStart <= panInitial <= panEnd at every step, so the order of
        // calls matters. To move from 0, 45, 90 to 120, 150, 200, set the end first, then the
        // initial angle, then the start; starting with 120 is refused because it exceeds 45.
        if (!Angle(d, &a) || a > s->panInitial || a > s->panEnd)
            return kRefused;
        s->panStart = a;
        return 0;
    case RL_QTVR_CONTROL_PAN_END:
        if (!Angle(d, &a) || a < s->panInitial || a < s->panStart)
            return kRefused;
        // A full turn is kept as 360, not 0.
        s->panEnd = (a == 0 && d != 0) ? 360 : a;
        return 0;
    case RL_QTVR_CONTROL_PAN_INITIAL:
        if (!Angle(d, &a) || a < s->panStart || a > s->panEnd)
            return kRefused;
        s->panInitial = a;
        return 0;
    case RL_QTVR_CONTROL_COLUMNS:
        if (n == 0)
            return kRefused;
        s->columns = n;
        return 0;
    case RL_QTVR_CONTROL_TILT_MIN:
        // The two limits may meet but not cross, so raising both means setting the maximum first.
        if (!Tilt(d) || d > s->tiltMax)
            return kRefused;
        s->tiltMin = d;
        return 0;
    case RL_QTVR_CONTROL_TILT_MAX:
        if (!Tilt(d) || d < s->tiltMin)
            return kRefused;
        s->tiltMax = d;
        return 0;
    case RL_QTVR_CONTROL_TILT_INITIAL:
        if (!Tilt(d) || d < s->tiltMin || d > s->tiltMax)
            return kRefused;
        s->tiltInitial = d;
        return 0;
    case RL_QTVR_CONTROL_ROWS:
        if (n == 0)
            return kRefused;
        s->rows = n;
        return 0;
    case RL_QTVR_CONTROL_INFORMATION:
        return SetText(value, s->information, s->hasInformation);
    case RL_QTVR_CONTROL_RIGHTS:
        return SetText(value, s->rights, s->hasRights);
    case RL_QTVR_CONTROL_SOURCE:
        return SetText(value, s->source, s->hasSource);
    case RL_QTVR_CONTROL_ACTION:
        s->action = n;
        return 0;
    case RL_QTVR_CONTROL_WINDOW_WIDTH:
        // Too small a window is raised to the least size, not refused; the same holds for the
        // height.
        s->windowWidth = n < kLeastWindow ? kLeastWindow : n;
        return 0;
    case RL_QTVR_CONTROL_WINDOW_HEIGHT:
        s->windowHeight = n < kLeastWindow ? kLeastWindow : n;
        return 0;
    case RL_QTVR_CONTROL_STRIPS: {
        // Takes the largest listed count not above n: 40 gives 32. Below 12 the first entry stays,
        // and above 1248 the last one wins.
        LtNat32 strips = kStripCounts[0];
        for (LtNat32 c : kStripCounts)
            if (c <= n)
                strips = c;
        s->strips = strips;
        return 0;
    }
    case RL_QTVR_CONTROL_RESET_BOUNDS:
        s->resetBounds = n != 0;
        return 0;
    case RL_QTVR_CONTROL_FILE:
        // The stream is not owned by the state. Finish closes the file a movie was given and
        // clears this field if it holds the same one, so the control has to be set again before
        // the next movie.
        s->file = static_cast<FILE *>(value->value.ptr);
        return 0;
    // Rounds down to a whole unit: 5000 gives 4992. Widths below 2496 are raised to it; those
    // above 27456 leave the setting alone, and the answer is 0 all the same.
    case RL_QTVR_CONTROL_PANORAMA_WIDTH:
        if (n <= kPanoramaMost)
            s->panoramaWidth = (n < kPanoramaLeast ? kPanoramaLeast : n) / kPanoramaUnit * kPanoramaUnit;
        return 0;
    // Steps 0 to 10 stand for widths from 2496 to 14976. A larger step is ignored and still
    // answered with 0, as are a zoom or panorama tilt out of range below.
    case RL_QTVR_CONTROL_PANORAMA_STEP:
        if (n <= 10)
            s->panoramaWidth = kPanoramaLeast + kPanoramaUnit * n;
        return 0;
    case RL_QTVR_CONTROL_LIGHTS_FOLLOW:
        s->lightsFollow = n != 0;
        return 0;
    case RL_QTVR_CONTROL_ZOOM:
        if (n >= 1 && n <= 100)
            s->zoom = n;
        return 0;
    case RL_QTVR_CONTROL_PANORAMA_TILT:
        if (Tilt(d))
            s->panoramaTilt = d;
        return 0;
    case RL_QTVR_CONTROL_RENDER_STYLE:
        s->renderStyle = static_cast<_LtShader *>(value->value.ptr);
        return 0;
    default:
        return kRefused;
    }
}

LtData Text(bool has, const std::string &text)
{
    // An unset text is passed on as null, so the caller can tell it from one that was set empty.
    return RlDataText(has ? text.c_str() : nullptr);
}

LtStatus ControlGet(LtNat32 code, LtData *value)
{
    RlQtvrState *s = g_state;
    if (!s || !value)
        return kRefused;
    switch (code) {
    case RL_QTVR_CONTROL_PAN_START:
        *value = RlDataReal(s->panStart, LtTypeFloat);
        return 0;
    case RL_QTVR_CONTROL_PAN_END:
        *value = RlDataReal(s->panEnd, LtTypeFloat);
        return 0;
    case RL_QTVR_CONTROL_PAN_INITIAL:
        *value = RlDataReal(s->panInitial, LtTypeFloat);
        return 0;
    case RL_QTVR_CONTROL_COLUMNS:
        *value = RlDataNat32(s->columns);
        return 0;
    case RL_QTVR_CONTROL_TILT_MIN:
        *value = RlDataReal(s->tiltMin, LtTypeFloat);
        return 0;
    case RL_QTVR_CONTROL_TILT_MAX:
        *value = RlDataReal(s->tiltMax, LtTypeFloat);
        return 0;
    case RL_QTVR_CONTROL_TILT_INITIAL:
        *value = RlDataReal(s->tiltInitial, LtTypeFloat);
        return 0;
    case RL_QTVR_CONTROL_ROWS:
        *value = RlDataNat32(s->rows);
        return 0;
    case RL_QTVR_CONTROL_INFORMATION:
        *value = Text(s->hasInformation, s->information);
        return 0;
    case RL_QTVR_CONTROL_RIGHTS:
        *value = Text(s->hasRights, s->rights);
        return 0;
    case RL_QTVR_CONTROL_SOURCE:
        *value = Text(s->hasSource, s->source);
        return 0;
    case RL_QTVR_CONTROL_ACTION:
        *value = RlDataNat32(s->action, LtTypeEnum);
        return 0;
    case RL_QTVR_CONTROL_WINDOW_WIDTH:
        *value = RlDataNat32(s->windowWidth);
        return 0;
    case RL_QTVR_CONTROL_WINDOW_HEIGHT:
        *value = RlDataNat32(s->windowHeight);
        return 0;
    case RL_QTVR_CONTROL_STRIPS:
        *value = RlDataNat32(s->strips);
        return 0;
    case RL_QTVR_CONTROL_RESET_BOUNDS:
        *value = RlDataNat32(s->resetBounds, LtTypeBoolean);
        return 0;
    case RL_QTVR_CONTROL_FILE:
        *value = RlDataPointer(s->file);
        return 0;
    case RL_QTVR_CONTROL_PANORAMA_WIDTH:
        *value = RlDataNat32(s->panoramaWidth);
        return 0;
    // The inverse of the step control: 2496 gives 0 and 14976 gives 10. A width set directly can
    // give more, up to 20 for 27456.
    case RL_QTVR_CONTROL_PANORAMA_STEP:
        *value = RlDataNat32(s->panoramaWidth / kPanoramaUnit - 2);
        return 0;
    case RL_QTVR_CONTROL_LIGHTS_FOLLOW:
        *value = RlDataNat32(s->lightsFollow, LtTypeBoolean);
        return 0;
    case RL_QTVR_CONTROL_ZOOM:
        *value = RlDataNat32(s->zoom);
        return 0;
    case RL_QTVR_CONTROL_PANORAMA_TILT:
        *value = RlDataReal(s->panoramaTilt, LtTypeFloat);
        return 0;
    case RL_QTVR_CONTROL_RENDER_STYLE:
        *value = RlDataPointer(s->renderStyle);
        // Replaces the type RlDataPointer chose, so the caller sees a shader.
        value->type = LtTypeShader;
        return 0;
    default:
        return kRefused;
    }
}

LtStatus CallBacks(int set, LtNat32 code, LtFunc *function)
{
    RlQtvrState *s = g_state;
    if (!function)
        return kRefusedCallback;
    if (set) {
        // The render hook is the one callback that can be set, and it needs a state to live in.
        // Setting a null function removes it, and the movies then render through the render style
        // or, without one, the render action.
        if (code != RL_QTVR_CB_RENDER_HOOK || !s)
            return kRefusedCallback;
        s->hook = reinterpret_cast<LtQtvrRenderHook>(*function);
        return 0;
    }
    switch (code) {
    // Without a state the hook is reported as null with success. The three functions below can be
    // fetched at any time, as they don't depend on the state to be named.
    case RL_QTVR_CB_RENDER_HOOK:
        *function = s ? reinterpret_cast<LtFunc>(s->hook) : nullptr;
        return 0;
    case RL_QTVR_CB_STRIP_SIZE:
        *function = reinterpret_cast<LtFunc>(LiQuickTimeVRCalcPanoramicMovieStripSize);
        return 0;
    case RL_QTVR_CB_PANORAMIC:
        *function = reinterpret_cast<LtFunc>(LiQuickTimeVRPanoramicMovie);
        return 0;
    case RL_QTVR_CB_OBJECT:
        *function = reinterpret_cast<LtFunc>(LiQuickTimeVRObjectMovie);
        return 0;
    default:
        *function = nullptr;
        return kRefusedCallback;
    }
}

LtStatus Execute(LtNat32 code)
{
    RlQtvrState *s = g_state;
    switch (code) {
    case RL_QTVR_ACTION_PANORAMIC:
        // A missing state or file needs no test here: the movie functions refuse a null stream
        // with their own status before touching the view.
        return LiQuickTimeVRPanoramicMovie(s ? s->file : nullptr);
    case RL_QTVR_ACTION_OBJECT:
        return LiQuickTimeVRObjectMovie(s ? s->file : nullptr);
    default:
        return kRefusedCallback;
    }
}

LtStatus Initialise()
{
    // A repeated call starts again from the default settings and releases the previous state.
    // Pointers obtained earlier from RlQtvrStateGet are invalid afterwards.
    delete g_state;
    g_state = new (std::nothrow) RlQtvrState;
    return g_state ? 0 : kNoState;
}

LtStatus Start()
{
    return RlVmRegisterTable(kInterpreterNames);
}

LtStatus Terminate()
{
    delete g_state;
    // Clearing the pointer makes a second Terminate harmless and lets later control calls be
    // refused.
    g_state = nullptr;
    return 0;
}

} // namespace

RlQtvrState *RlQtvrStateGet()
{
    // The caller borrows the state: it may change the fields but must not delete it, and the
    // pointer holds until the next Initialise or Terminate.
    return g_state;
}

LtStatus LiEntryQuickTimeVR(LtNat32 query, LtData *answer)
{
    // Built at compile time and shared by all queries. The designated initialisers must follow the
    // order in which RlModuleEntry declares its members.
    static constexpr RlModuleEntry kEntry{
        .controlSet = ControlSet,
        .controlGet = ControlGet,
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, RL_QTVR_MODULE},
        .initialise = Initialise,
        .name = "liqtvr",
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
    // With nowhere to put an answer, the query is not looked at and counts as a success.
    if (!answer)
        return 0;
    return RlModuleEntryAnswer(kEntry, query, answer);
}
