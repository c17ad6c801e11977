// The session view update and its render paths over the real shading
// module, with small named drivers and render styles of the test's own
// whose entries record the calls a render makes: which slot serves a selector (with
// redirects, fallbacks and cycles), the method remembered after a render,
// the image size an aspect gives, the clipping planes kept, the region to
// redraw, the preview's tiles and row expander, and whole updates: a view
// without a session, a software render, an interrupted update keeping its
// resume row, and the image-renderer, QuickTime VR and OpenGL paths
// refusing what they cannot render, each putting the kit's state back.
// The frame statistics go to the real GL utilities module.
#include "RenderStyleRecorder.h"
#include "SessionDrivers.h"
#include "ShaderCount.h"
#include "ShadingSessionTest.h"
#include "ViewCount.h"
#include "liglutil.h"
#include "liitface.h"
#include "TestShaders.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_rmeth.h"
#include "sn_sess.h"
#include "sn_svupd.h"
#include "sn_plist.h"
#include "sn_sview.h"
#include "sn_vars.h"
#include "sn_view.h"
#include "ss_entry.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The status expected of an update that cannot render. GlBind and GlEndOfFrame answer the same
// number when told to fail, so the OpenGL cases can compare the update's result with it directly.
constexpr LtStatus kRefused = 0x20000012;

// Holds the text given to the trace sink since the last clear, in order. The sink appends here,
// and a test that checks several updates must clear it between them, or an earlier failure would
// still satisfy Traces.
std::vector<std::string> &Traced()
{
    static std::vector<std::string> lines;
    return lines;
}

// Compares whole entries, not parts of them, so the text must match a trace line to its last
// character.
bool Traces(const std::string &text)
{
    return std::find(Traced().begin(), Traced().end(), text) != Traced().end();
}

// Builds the complete trace line, with the quotes around the message and the closing newline,
// because Traces finds only exact matches.
std::string Failure(const char *message)
{
    return std::string("Session view update failed: \"") + message + "\"\n";
}

// A running total since the recorded calls were last cleared, not a count for one update. A test
// with several updates either clears the calls or remembers the total it started from, as
// GlRecorder::executes does.
int Executes()
{
    return int(std::count(RecordedStyleCalls().begin(), RecordedStyleCalls().end(), "execute"));
}

LtStatus Ready()
{
    return 0;
}

// The application: records the numbers it is told and answers 6 (stop)
// to the interrupt question when asked to.
std::vector<LtNat32> g_told;
// While true, Application answers 6 to number 501. SetUp puts it back to false, since it outlives
// a test.
bool g_stop = false;
// Declared ahead because Application writes into the OpenGL call log, whose recorder is defined
// further down.
void GlNote(const std::string &call);
int Application(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    // Numbers are kept whatever their meaning; a test that cares about a few of them filters the
    // list.
    g_told.push_back(number);
    if (number == 506 || number == 507)
        GlNote("told " + std::to_string(number));
    // Only number 501 can be answered with a stop. The others get 0 even while g_stop is set, so
    // an interruption comes from the question alone.
    return number == 501 && g_stop ? 6 : 0;
}

int g_frames = 0;
LtStatus Frame()
{
    ++g_frames;
    return 0;
}

// The OpenGL module's frame calls (begin, end, set view), all one stand-in.
LtStatus FrameCallBacks(int set, LtNat32 slot, LtFunc *value)
{
    // Only reading is offered, and only for the three frame slots 0x6F0004 to 0x6F0006; anything
    // else gets status 2 and leaves the value untouched.
    if (set || slot < 0x6F0004 || slot > 0x6F0006)
        return 2;
    *value = reinterpret_cast<LtFunc>(Frame);
    return 0;
}

// The answer of an initialised stand-in module: its number, name,
// callbacks and, when given, controls.
LtStatus StandInAnswer(LtNat32 number, const char *name, LtCallBackFunc callBacks, LtNat32 query,
                       LtData *answer, LtControlSetFunc controlSet = nullptr,
                       LtControlGetFunc controlGet = nullptr)
{
    // Value-initialised, so the entries not filled below stay null or zero. The record is rebuilt
    // for each query, which lets one function answer for modules of different numbers.
    RlModuleEntry entry{};
    entry.interfaceVersion = {LtTypeNat32, 8};
    entry.number = {LtTypeNat32, number};
    entry.initialise = Ready;
    entry.name = name;
    // May be null: module 116 made by PresentModule offers no callbacks at all.
    entry.callBacks = callBacks;
    entry.controlSet = controlSet;
    entry.controlGet = controlGet;
    return RlModuleEntryAnswer(entry, query, answer);
}

// An initialised module of a given number; the OpenGL module's number
// hands out the frame calls.
template <LtNat32 Number>
LtStatus PresentModule(LtNat32 query, LtData *answer)
{
    // The number is a template argument because the installer takes a plain function with no data
    // pointer, so each module number needs its own function.
    return StandInAnswer(Number, "present", Number == 111 ? FrameCallBacks : nullptr, query, answer);
}

// A recording OpenGL module (111) and OpenGL driver module (116): the
// calls the OpenGL path makes, in order, with the module's controls held
// here. Executes of the method's interface (its recording entries)
// show as "interface" where they happen.
struct GlRecorder
{
    std::vector<std::string> calls;
    // Doubles as the list of controls the module knows: a code without an entry here is refused by
    // both set and get, so a test must seed each control it expects the path to use.
    std::map<LtNat32, LtData> controls;
    // Each accepted write of 0x6F0400 or 0x6F0401 in order, so a test sees the intermediate values
    // and not only the last one left in controls.
    std::vector<std::pair<LtNat32, int32_t>> offsets;
    // Switches for the failures a case wants: no binding callbacks offered, a bind that fails, and
    // a refused end-of-frame registration when endOfFrame is false.
    bool binds = true, bindFails = false, endOfFrame = true;
    // The first end-of-frame call with its data, run by GlEnd when a frame is shown. Null means
    // that nothing is registered.
    void (*annotation)(void *) = nullptr;
    void *annotationData = nullptr;
    // The second end-of-frame call (mode 1) and its data.
    void (*statistics)(void *) = nullptr;
    void *statisticsData = nullptr;
    // The last second call given, kept after the calls are removed.
    void (*statisticsGiven)(void *) = nullptr;
    // The lists a case expects to be drawn, used only for their addresses: GlDraw and GlAttribute
    // name a list by comparing it with these.
    LtReference *overlay = nullptr, *entry = nullptr;
    // How many of the total Executes() already stand in calls as "interface". Resetting the
    // recorder makes it 0, so a case must set it to the current total before updating, or executes
    // of earlier cases would be logged again.
    int executes = 0;
};
GlRecorder g_gl;

// Executes are recorded elsewhere, so they are merged in late: with Executes() at 3 and two
// already logged, one "interface" is pushed before the new call. An execute therefore shows up
// only when another call follows it, which the path's removal of the end-of-frame call provides.
void GlNote(const std::string &call)
{
    for (; g_gl.executes < Executes(); ++g_gl.executes)
        g_gl.calls.emplace_back("interface");
    g_gl.calls.push_back(call);
}

LtNat32 GlControl(LtNat32 code)
{
    // The count comes first because operator[] on a map inserts a missing code, and from then on
    // the set and get entries would accept a control the test never seeded.
    return g_gl.controls.count(code) ? g_gl.controls[code].value.n32 : 0;
}

LtStatus GlControlSet(LtNat32 code, const LtData *value)
{
    // An unseeded code is refused instead of added, so a write to an unexpected control cannot
    // pass unnoticed into the map.
    if (!g_gl.controls.count(code))
        return 2;
    g_gl.controls[code] = *value;
    // Logged after the code was accepted, so offsets lists only writes that took effect. The two
    // codes share one list to keep their relative order.
    if (code == 0x6F0400 || code == 0x6F0401)
        g_gl.offsets.emplace_back(code, value->value.i32);
    return 0;
}

LtStatus GlControlGet(LtNat32 code, LtData *value)
{
    if (!g_gl.controls.count(code))
        return 2;
    *value = g_gl.controls[code];
    return 0;
}

LtStatus GlBegin()
{
    GlNote("begin");
    return 0;
}
// A shown frame ends with the end-of-frame call.
LtStatus GlEnd()
{
    // Noted before the registered calls run, so that "told 507", which the first of them can
    // cause, lands after "end" in the log.
    GlNote("end");
    // Control 0x6F000D nonzero marks a frame that is not shown; the registered calls then stay
    // silent. This is how a case with several passes hears of the render's end once, from its last
    // pass.
    if (!GlControl(0x6F000D) && g_gl.annotation)
        g_gl.annotation(g_gl.annotationData);
    // Runs after the first call, matching the order in which the two were registered.
    if (!GlControl(0x6F000D) && g_gl.statistics)
        g_gl.statistics(g_gl.statisticsData);
    return 0;
}
LtStatus GlView(void *)
{
    GlNote("view");
    return 0;
}
LtStatus GlClear(void *object)
{
    // The same callback serves both uses, told apart by the argument: null logs "clear", an object
    // logs "background".
    GlNote(object ? "background" : "clear");
    return 0;
}
LtStatus GlLights(void *)
{
    GlNote("lights");
    return 0;
}
LtStatus GlTone(void *)
{
    GlNote("tone");
    return 0;
}
LtStatus GlDraw(LtReference *list)
{
    // Puts the module's state at the moment of the draw into the text: with control 0x6F0002 at 2,
    // the overlay list and 0x6F000D at 0 it gives "draw kind 2 overlay shown". A wrong control
    // value or a wrong list thus fails the comparison of calls.
    GlNote("draw kind " + std::to_string(GlControl(0x6F0002)) +
           (list == g_gl.overlay ? " overlay"
            : list == g_gl.entry ? " entry"
                                 : " other") +
           (GlControl(0x6F000D) ? "" : " shown"));
    return 0;
}
LtStatus GlAttribute(LtReference *list, LtNat32 flags)
{
    // The flags are written in decimal, so the expected "attribute 14 entry" stands for bits 2, 4
    // and 8.
    GlNote("attribute " + std::to_string(flags) + (list == g_gl.entry ? " entry" : " other"));
    return 0;
}
LtStatus GlPassBegin(LtNat32 pass, LtNat32 sense)
{
    // Writes both numbers, pass first and sense second, as in "pass 2 0".
    GlNote("pass " + std::to_string(pass) + " " + std::to_string(sense));
    return 0;
}
LtStatus GlPassEnd(LtNat32 pass)
{
    GlNote("pass end " + std::to_string(pass));
    return 0;
}
// Mode 1 adds a second call after the first; none removes both.
LtStatus GlEndOfFrame(void (*function)(void *), void *data, int mode)
{
    // The null test comes first, so a removal is logged as such whatever its mode.
    GlNote(!function ? "no end-of-frame call" : mode == 1 ? "statistics call" : "end-of-frame call");
    // Refused after the note, so the attempt still shows in the log, and before anything is
    // stored, so a refused call can never run at the end of a frame.
    if (!g_gl.endOfFrame)
        return 0x20000012;
    // Stored beside the first call, not in its place. statisticsGiven gets the same pointer
    // because the path removes its calls before the update returns, when the test wants to look.
    if (mode == 1) {
        g_gl.statistics = g_gl.statisticsGiven = function;
        g_gl.statisticsData = data;
        return 0;
    }
    g_gl.annotation = function;
    g_gl.annotationData = data;
    // Removing the first call takes the second with it, while statisticsGiven and statisticsData
    // stay for the test to compare.
    if (!function)
        g_gl.statistics = nullptr;
    return 0;
}
LtStatus GlBind(void *)
{
    GlNote("bind");
    // The attempt is logged even when it fails; a failed bind is then expected to be followed by
    // "release".
    return g_gl.bindFails ? 0x20000012 : 0;
}
LtStatus GlRelease(void *)
{
    GlNote("release");
    return 0;
}

// Stores a function of any signature in the kit's general function type. The caller has to cast it
// back to the exact signature before calling it, so each code in the switches below must be paired
// with the function of the shape its users expect.
template <typename F>
LtStatus Hand(LtFunc *value, F function)
{
    *value = reinterpret_cast<LtFunc>(function);
    return 0;
}

LtStatus GlCallBacks(int set, LtNat32 code, LtFunc *value)
{
    // The entries can be read but not replaced, so the path cannot put its own function in a slot.
    if (set)
        return 2;
    switch (code) {
    case 0x6F0004:
        return Hand(value, GlBegin);
    case 0x6F0005:
        return Hand(value, GlEnd);
    case 0x6F0006:
        return Hand(value, GlView);
    case 0x6F0007:
        return Hand(value, GlClear);
    case 0x6F0008:
        return Hand(value, GlLights);
    case 0x6F0009:
        return Hand(value, GlDraw);
    case 0x6F000A:
        return Hand(value, GlAttribute);
    case 0x6F0011:
        return Hand(value, GlTone);
    case 0x6F0013:
        return Hand(value, GlPassBegin);
    case 0x6F0014:
        return Hand(value, GlPassEnd);
    case 0x6F0028:
        return Hand(value, GlEndOfFrame);
    default:
        return 2;
    }
}

LtStatus GlDriverCallBacks(int set, LtNat32 code, LtFunc *value)
{
    // With binds false neither binding function is found, which is a different case from a bind
    // that is found and fails: the update goes on and opens an empty frame instead.
    if (set || !g_gl.binds)
        return 2;
    if (code == 0x740007)
        return Hand(value, GlBind);
    if (code == 0x740008)
        return Hand(value, GlRelease);
    return 2;
}

LtStatus RecordingOpenGL(LtNat32 query, LtData *answer)
{
    // Unlike PresentModule's answer this one also offers the control entries, which the path needs
    // to keep and put back the module's settings.
    return StandInAnswer(111, "recording OpenGL", GlCallBacks, query, answer, GlControlSet, GlControlGet);
}

LtStatus RecordingOpenGLDriver(LtNat32 query, LtData *answer)
{
    return StandInAnswer(116, "recording OpenGL driver", GlDriverCallBacks, query, answer);
}

// The driver's gamma as the window's driver is given it, among the OpenGL
// calls.
void GammaSet(const char *, double gamma)
{
    // %g drops trailing zeros, so 1.5 squared prints as "gamma 2.25" and the value put back as
    // "gamma 1.5", the exact texts the test expects.
    char text[32];
    std::snprintf(text, sizeof text, "gamma %g", gamma);
    GlNote(text);
}

// The session manager fills the GL utilities' light-symbol record as its
// frame statistics record: the two must agree field by field.
static_assert(sizeof(RlGlUtilityRecord) == sizeof(RlGLUtilLightSymbol));
// The two types name the same places differently, for instance value and coneAngle. Moving or
// resizing a field in one type alone stops the build here, before a record filled by one side is
// misread by the other.
static_assert(offsetof(RlGlUtilityRecord, low) == offsetof(RlGLUtilLightSymbol, light));
static_assert(offsetof(RlGlUtilityRecord, hasLow) == offsetof(RlGLUtilLightSymbol, marker));
static_assert(offsetof(RlGlUtilityRecord, high) == offsetof(RlGLUtilLightSymbol, target));
static_assert(offsetof(RlGlUtilityRecord, hasHigh) == offsetof(RlGLUtilLightSymbol, hasTarget));
static_assert(offsetof(RlGlUtilityRecord, value) == offsetof(RlGLUtilLightSymbol, coneAngle));
static_assert(offsetof(RlGlUtilityRecord, option) == offsetof(RlGLUtilLightSymbol, ranges));

// A statistics entity: its corners (the high one only when it answers)
// and the real its action 10 answers to the arguments 0x80 and 0x170002.
struct Statistics
{
    // Owned by the test and handed to the entity as its data; the class entries below cast it
    // back, so it must outlive the entity.
    double low[3], high[3];
    // Let a case make the high corner or the action fail, to see what the update writes for a
    // value it could not read.
    bool answersHigh, answersAction;
    double value;
};

LtStatus StatisticsGet(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *t = static_cast<Statistics *>(data);
    // Clears bits 16 to 19, so a variable asked for with a type request in those bits is still
    // recognised: 0x18048 becomes 0x8048.
    const LtNat32 variable = code & ~LtNat32(0xF0000);
    // Only the two corners are known. The low one is answered in each case, the high one only when
    // the case allows it; status 2 reports the rest as unread.
    if (variable != 0x8048 && (variable != 0x8049 || !t->answersHigh))
        return 2;
    out->type = 42;
    // Three doubles either way: the sizeof is that of the low array, and both arrays have the same
    // length.
    std::memcpy(out->value.v, variable == 0x8048 ? t->low : t->high, sizeof t->low);
    return 0;
}

LtStatus StatisticsAction(LtEntity, void *data, LtNat32 action, LtData *arguments)
{
    auto *t = static_cast<Statistics *>(data);
    // The arguments are read from left to right: the null check stands before the first element is
    // touched, and the result pointer in the third is checked before it is written. Only the low
    // 12 bits of the action are compared, so flag bits above them do not matter.
    if ((action & 0xFFF) != 10 || !t->answersAction || !arguments || arguments[0].value.n32 != 0x80 ||
        arguments[1].value.n32 != 0x170002 || !arguments[2].value.ptr)
        return 2;
    *static_cast<LtData *>(arguments[2].value.ptr) = RlDataReal(t->value);
    return 0;
}

// Empty because the data is a local variable of the test, not memory the entity owns.
void StatisticsFree(LtEntity, void *) {}

// Starts each test with the real modules, two made drivers beside the null one, five named
// interfaces and an empty session. The globals above outlive a test, so SetUp clears those a test
// reads, and views are collected here so that TearDown can destroy them while the kit still runs.
class SessionViewUpdates : public ShadingSessionTest
{
protected:
    // The real GL utilities module before the session manager, as the
    // library installs them: the manager's terminate gives the module's
    // record back while the module still runs.
    std::vector<LtEntryFunc> Modules() const override
    {
        std::vector<LtEntryFunc> modules = ShadingSessionTest::Modules();
        // Puts the module just before the last entry of the base list, which must therefore not be
        // empty and must end with the session manager.
        modules.insert(modules.end() - 1, LiEntryGLUtil);
        return modules;
    }
    void SetUp() override
    {
        RecordedStylesReset();
        ShadingSessionTest::SetUp();
        // Beside the kit's null driver, a driver of an image device and one
        // of a window (the second of the made drivers); the null driver is
        // current.
        for (_LtDriver *made :
             MakeSessionDrivers({{"imagedev", 0, "", {0x1A000D}}, {"windowdev", 0, "", {0x1A0012}}}))
            ASSERT_NE(made, nullptr);
        // The OpenGL and software tests expect the current driver to be put back after an update,
        // so the starting driver has to be a known one.
        ASSERT_EQ(LiDriverSet(LiDriverFindFromName("lidrvnul")), 0u);
        // Interfaces by capability: software (0x08 is not read), vector
        // output, the interactive image renderer and an interactive one.
        for (auto [name, caps] :
             {std::pair{"soft", 0x8u}, std::pair{"vector out", 0x10u}, std::pair{"iir", 0x40u},
              std::pair{"interactive", 0x1u}, std::pair{"other soft", 0x8u}})
            TestShaderDefine(0x8C0001, name, 1,
                             {{"interface class", LtTypeNat32, RlDataNat32(0x8C0001)},
                              {"capabilities", LtTypeNat32, RlDataNat32(caps)},
                              {"tag", LtTypeNat32, RlDataNat32(caps)}},
                             {}, {}, RecordingStyleEntries());
        g_told.clear();
        g_stop = false;
        // Installed before the session is made; from here on whatever the manager tells the
        // application is added to g_told.
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Application)), 0u);
        Traced().clear();
        // The lambda captures nothing and writes through Traced(), copying the text into a string
        // of its own.
        RlSessionTraceSetSink([](const char *text) { Traced().emplace_back(text); });
        session = LiEntityCreateSession("s", nullptr);
        ASSERT_NE(session, nullptr);
    }
    void TearDown() override
    {
        // Removed first, so that nothing the destruction below reports is added to the trace.
        RlSessionTraceSetSink(nullptr);
        // Views go before the base class shuts the kit down, since destroying an entity needs the
        // running modules.
        for (LtEntity view : views)
            RlEntityDestroy(view, 0);
        ShadingSessionTest::TearDown();
        // Counted after the shutdown, when views and their slots are gone. An interface that a
        // test detached from its slot without destroying would show here.
        EXPECT_EQ(KitShadersLive(), 0) << "shaders left";
        RecordedStylesReset();
    }
    // A view of the session on a driver, 64 x 48 pixels.
    RlSessionViewRecord *MakeView(const char *driver, LtEntity owner = nullptr)
    {
        LtView camera = LiViewCreate();
        // Without an owner the fixture's session is used, so passing null cannot make a view
        // without a session; the test that needs one creates it directly.
        LtEntity view = LiEntityCreateSessionView("v", owner ? owner : session, LiDriverFindFromName(driver),
                                                  nullptr, camera);
        // The camera is destroyed straight after the view is made; tests read the view's own one
        // through r->view.
        LiViewDestroy(camera);
        EXPECT_NE(view, nullptr);
        views.push_back(view);
        // May leave r null; the EXPECT above does not stop the test, so callers assert the
        // returned record before using it.
        RlSessionViewRecord *r = RlSessionViewRecordOf(view);
        if (r) {
            // Set on the record directly. A fitting image size is a condition of rendering: with a
            // width of 0 and no device size the update fails.
            r->width = 64;
            r->height = 48;
        }
        return r;
    }
    // Puts an interface of the test's into a slot (the slot owns it).
    static void Hold(RlRenderMethodSlot *slot, const char *style, LtNat32 id = 0x880001)
    {
        // The slot owns its interface, so the old one must be given back before the pointer is
        // overwritten below.
        RlRenderMethodClear(slot);
        slot->id = id;
        // A null style leaves the slot without an interface: it then does not resolve, or acts as
        // a redirect when the id names another slot.
        slot->shader = style ? LiShaderCreate(0x8C0001, style) : nullptr;
        // A fatal assertion in a helper leaves only the helper, so the calling test goes on with
        // the failure recorded.
        ASSERT_TRUE(!style || slot->shader) << style;
    }
    LtEntity session = nullptr;
    std::vector<LtEntity> views;
};

// ---- Resolution ------------------------------------------------------------------

TEST_F(SessionViewUpdates, SelectorsFollowRedirectsAndFallbacksAndEndAtTheDefaultOnACycle)
{
    RlSessionViewRecord *r = MakeView("lidrvnul");
    ASSERT_NE(r, nullptr);
    enum Want
    {
        Main,
        Alt8,
        Alt16,
        Default
    };
    // Each slot: a redirect id, or a method that resolves (1) or not (0).
    struct Case
    {
        const char *what;
        // 1 gives the slot an interface, 0 leaves it without one, and any other number becomes the
        // slot's id and so a redirect.
        LtNat32 main, alt8, alt16;
        LtNat32 selector;
        Want want;
    };
    // R8, R16 and R1 lead to the slots that selectors 0x8, 0x10 and 0x1 name.
    constexpr LtNat32 R8 = 0x170014, R16 = 0x170015, R1 = 0x170016;
    // An unresolved 8 falls back to 16, and an unresolved 16 to main. In the fourth case main
    // redirects to 8, 8 falls to 16 and 16 to main, which was already visited, so the default
    // serves. The last case shows that a slot pointing at itself ends the same way even though
    // nothing else was tried.
    const Case cases[] = {
        {"main resolves", 1, 0, 0, 0x1, Main},
        {"main redirects to 8", R8, 1, 0, 0x1, Alt8},
        {"8 does not resolve, falls back to 16", R8, 0, 1, 0x1, Alt16},
        {"16 falls back to the visited main", R8, 0, 0, 0x1, Default},
        {"three redirects make a cycle", R8, R16, R1, 0x1, Default},
        {"16 falls back to main", 1, 0, 0, 0x10, Main},
        {"8 redirects to main", 1, R1, 0, 0x8, Main},
        {"selector 0 is the default", 1, 1, 1, 0, Default},
        {"16 redirects to 16 itself", 0, 0, R16, 0x10, Default},
    };
    for (const Case &c : cases) {
        // Refills a slot completely, so nothing of the previous case's interface or id is left. An
        // empty slot gets the ordinary id 0x880001, which redirects nowhere.
        auto fill = [&](RlRenderMethodSlot *slot, LtNat32 v) {
            if (v == 1)
                Hold(slot, "soft");
            else
                Hold(slot, nullptr, v ? v : 0x880001);
        };
        // The record's names differ from the table's: main is standard, alternate 8 is active and
        // alternate 16 is automatic.
        fill(&r->standard, c.main);
        fill(&r->active, c.alt8);
        fill(&r->automatic, c.alt16);
        // Returns one of the record's own slots or the shared default one, so the result can be
        // checked by address.
        RlRenderMethodSlot *got = RlSessionViewResolveRenderMethod(r, c.selector, 0);
        RlRenderMethodSlot *want = c.want == Main    ? &r->standard
                                   : c.want == Alt8  ? &r->active
                                   : c.want == Alt16 ? &r->automatic
                                                     : RlSessionViewDefaultMethod();
        EXPECT_EQ(got, want) << c.what;
    }
    // The shared default slot must come out of the cases above unchanged.
    EXPECT_EQ(RlSessionViewDefaultMethod()->id, 0xA0001u);
}

TEST_F(SessionViewUpdates, TheCurrentMethodIsTheLastUsedSlotUntilItsInterfaceChanges)
{
    RlSessionViewRecord *r = MakeView("lidrvnul");
    ASSERT_NE(r, nullptr);
    Hold(&r->standard, "soft");
    Hold(&r->automatic, "vector out");
    // Nothing used yet: the default request flags (main) choose.
    EXPECT_EQ(RlSessionViewCurrentRenderMethod(r), &r->standard);
    // Before a first render, the selector bits in defaultUpdate decide: 0x10 picks the automatic
    // slot, and 0x40005 below, which has bit 0x1, picks the standard one again.
    r->defaultUpdate = 0x10;
    EXPECT_EQ(RlSessionViewCurrentRenderMethod(r), &r->automatic);
    r->defaultUpdate = 0x40005;
    ASSERT_EQ(RlSessionViewUpdate(r, 0x1 | 0x80000000), 0u);
    // main is filled by the render: it holds what was last used, while standard stays the slot the
    // application sets up.
    ASSERT_NE(r->main.shader, nullptr);
    EXPECT_NE(r->main.shader, r->standard.shader) << "the copy holds its own interface";
    EXPECT_EQ(RlSessionViewCurrentRenderMethod(r), &r->standard);
    // The slot changes its interface: the copy of what was used serves.
    Hold(&r->standard, "other soft");
    // The slot still exists but no longer holds what was rendered with, so returning it would
    // describe a method not yet used.
    EXPECT_EQ(RlSessionViewCurrentRenderMethod(r), &r->main);
    // A render with it makes the copy follow.
    ASSERT_EQ(RlSessionViewUpdate(r, 0x1), 0u);
    EXPECT_EQ(RlSessionViewCurrentRenderMethod(r), &r->standard);
    LtNat32 caps = 0;
    // Read through the copy, to show that its interface can still be asked for its capabilities
    // after the slot it came from was refilled.
    ASSERT_EQ(RlRenderMethodGetAllCapabilities(&r->main, &caps), 0u);
    EXPECT_EQ(caps, 0x8u);
}

// ---- Image size, clipping, damage and preview tiles ---------------------------------

TEST_F(SessionViewUpdates, AnAspectFitsIntoTheAreaAndNearAspectsKeepTheAskedSize)
{
    // The inputs come first and the expected results last. f is the wanted width divided by
    // height, and changed is 1 when the resulting size differs from the asked one.
    struct Case
    {
        const char *what;
        LtNat32 asked[2], device[2];
        int32_t explicitOffsets[2];
        double f;
        bool centre;
        LtNat32 size[2];
        int32_t offsets[2];
        int changed;
    };
    // For 4:3 on 1920 x 1080 the height stays and the width becomes 1080 * 4 / 3 = 1440; centring
    // gives (1920 - 1440) / 2 = 240. At 1.34 the width stays and 640 / 1.34 rounds to 478, while
    // 1.3340 is only 0.05 percent from 4:3 and changes nothing. With explicit offsets the asked
    // size is the area: 400 / 2.0 = 200 rows, and the vertical offset is 7 + (300 - 200) / 2 = 57.
    const Case cases[] = {
        {"4:3 on 16:9, centred",
         {1920, 1080},
         {1920, 1080},
         {0, 0},
         4.0 / 3.0,
         true,
         {1440, 1080},
         {240, 0},
         1},
        {"4:3 on 16:9, not centred",
         {1920, 1080},
         {1920, 1080},
         {0, 0},
         4.0 / 3.0,
         false,
         {1440, 1080},
         {0, 0},
         1},
        {"within 0.1 percent", {640, 480}, {640, 480}, {0, 0}, 1.3340, true, {640, 480}, {0, 0}, 0},
        {"0.5 percent wider", {640, 480}, {640, 480}, {0, 0}, 1.34, false, {640, 478}, {0, 0}, 1},
        {"narrower", {640, 480}, {640, 480}, {0, 0}, 1.32, true, {634, 480}, {3, 0}, 1},
        {"wider than the device", {640, 480}, {640, 480}, {0, 0}, 2.0, true, {640, 320}, {0, 80}, 1},
        {"explicit offsets fit the asked size",
         {400, 300},
         {800, 600},
         {5, 7},
         2.0,
         true,
         {400, 200},
         {5, 57},
         1},
        {"same aspect centred in a larger device",
         {320, 240},
         {640, 480},
         {0, 0},
         4.0 / 3.0,
         true,
         {320, 240},
         {160, 120},
         0},
        {"explicit offsets kept as given",
         {320, 240},
         {640, 480},
         {3, 4},
         4.0 / 3.0,
         true,
         {320, 240},
         {3, 4},
         0},
    };
    for (const Case &c : cases) {
        LtNat32 size[2] = {};
        // Starts from -1, which no case expects, so an offset the function failed to write would
        // be noticed.
        int32_t offsets[2] = {-1, -1};
        EXPECT_EQ(RlSessionViewFitAspect(c.asked, c.device, c.explicitOffsets, c.f, c.centre, size, offsets),
                  c.changed)
            << c.what;
        EXPECT_EQ(size[0], c.size[0]) << c.what;
        EXPECT_EQ(size[1], c.size[1]) << c.what;
        EXPECT_EQ(offsets[0], c.offsets[0]) << c.what;
        EXPECT_EQ(offsets[1], c.offsets[1]) << c.what;
    }
}

TEST_F(SessionViewUpdates, NegativeClippingPlanesBecomeZeroAndAThousand)
{
    struct Case
    {
        LtNat32 projection;
        bool keep;
        double near, far, wantNear, wantFar;
    };
    // A negative near plane becomes 0 and a negative far plane 1000, each on its own: -1 and 10
    // give 0 and 10. The planes are left alone only when keep is set and the projection is 1; with
    // projection 2 keep makes no difference.
    const Case cases[] = {
        {2, false, -1, 10, 0, 10},   {2, true, -1, -5, 0, 1000},   {1, true, -1, 5, -1, 5},
        {1, false, -2, -1, 0, 1000}, {2, false, 0.5, 10, 0.5, 10}, {1, true, -3, -4, -3, -4},
    };
    for (const Case &c : cases) {
        // Copies, because the function changes the planes through the pointers and the table is
        // constant.
        double n = c.near, f = c.far;
        RlSessionViewClampClipping(c.projection, c.keep, &n, &f);
        EXPECT_EQ(n, c.wantNear) << c.projection << " " << c.keep << " " << c.near;
        EXPECT_EQ(f, c.wantFar) << c.projection << " " << c.keep << " " << c.far;
    }
}

TEST_F(SessionViewUpdates, DamagedRectanglesAreClampedToTheImageAndJoined)
{
    // Filled with 9 to show that the first call, with its flag true, replaces the region instead
    // of joining it.
    int32_t region[4] = {9, 9, 9, 9};
    // The numbers are the lowest and highest column, then the lowest and highest row. Here -20 is
    // raised to 0 and row 70 is cut to the image's 48.
    const int32_t moved[4] = {-20, 10, 5, 70};
    RlSessionViewAddDamage(region, moved, true, 64, 48);
    EXPECT_EQ((std::vector<int32_t>(region, region + 4)), (std::vector<int32_t>{0, 10, 5, 48}));
    // Clamped first and joined afterwards: column 90 becomes 64, then the lower bounds take the
    // minimum, min(0, 30) = 0 and min(5, 2) = 2, and the upper ones the maximum, max(10, 64) = 64
    // and max(48, 3) = 48.
    const int32_t second[4] = {30, 90, 2, 3};
    RlSessionViewAddDamage(region, second, false, 64, 48);
    EXPECT_EQ((std::vector<int32_t>(region, region + 4)), (std::vector<int32_t>{0, 64, 2, 48}));
}

std::vector<std::pair<int32_t, std::vector<int32_t>>> &Rows()
{
    static std::vector<std::pair<int32_t, std::vector<int32_t>>> rows;
    return rows;
}

// Copies the 20 pixels of the test's row, because the expander works in one row buffer and a kept
// pointer would show only its latest contents.
LtStatus RecordRow(int32_t row, const int32_t *pixels)
{
    Rows().emplace_back(row, std::vector<int32_t>(pixels, pixels + 20));
    return 0;
}

TEST_F(SessionViewUpdates, APreviewRowRepeatsEachPixelOverItsBlock)
{
    struct Case
    {
        int32_t scale, reducedWidth, lastColumn, reducedHeight, lastRow, firstReduced;
    };
    // Columns 0 to 19, rows 2 to 15 (14 rows).
    const Case cases[] = {{6, 4, 2, 3, 2, 0}, {3, 7, 2, 5, 2, 0}, {1, 20, 1, 14, 1, 2}};
    // At scale 6 the 20 columns need 4 blocks, the last 20 - 18 = 2 wide, and the 14 rows need 3,
    // the last 14 - 12 = 2 high. The first reduced row is the first row divided by the scale, so
    // row 2 gives 0 at scales 6 and 3, and 2 at scale 1.
    for (const Case &c : cases) {
        RlPreviewTiles t;
        RlSessionViewPreviewTiles(&t, 0, 19, 2, 15, c.scale);
        EXPECT_EQ(t.reducedWidth, c.reducedWidth) << c.scale;
        EXPECT_EQ(t.lastColumnBlock, c.lastColumn) << c.scale;
        EXPECT_EQ(t.reducedHeight, c.reducedHeight) << c.scale;
        EXPECT_EQ(t.lastRowBlock, c.lastRow) << c.scale;
        EXPECT_EQ(t.firstReducedRow, c.firstReduced) << c.scale;
    }
    RlPreviewTiles t;
    RlSessionViewPreviewTiles(&t, 0, 19, 0, 13, 6);
    // The expander writes a full-width row here, so the buffer needs one entry for each of the 20
    // columns. It belongs to the test and must live as long as t is used.
    std::vector<int32_t> buffer(20, -1);
    t.rowBuffer = buffer.data();
    // One value for each reduced column: the first three are repeated 6 times and the last only
    // twice, which makes 20.
    const int32_t reduced[4] = {10, 11, 12, 13};
    Rows().clear();
    ASSERT_EQ(RlSessionViewExpandRow(&t, 0, reduced, RecordRow), 0u);
    ASSERT_EQ(RlSessionViewExpandRow(&t, 2, reduced, RecordRow), 0u);
    const std::vector<int32_t> expanded = {10, 10, 10, 10, 10, 10, 11, 11, 11, 11,
                                           11, 11, 12, 12, 12, 12, 12, 12, 13, 13};
    // Six rows for the first reduced row, two (the last block) for the last.
    ASSERT_EQ(Rows().size(), 8u);
    // Reduced row 2 starts at full row 2 * 6 = 12 and its block is cut to two rows. Rows 6 to 11
    // are missing because reduced row 1 is not expanded here.
    const int32_t wantRows[8] = {0, 1, 2, 3, 4, 5, 12, 13};
    for (size_t i = 0; i < Rows().size(); ++i) {
        EXPECT_EQ(Rows()[i].first, wantRows[i]);
        EXPECT_EQ(Rows()[i].second, expanded) << "row " << Rows()[i].first;
    }
}

// ---- Whole updates ------------------------------------------------------------------

TEST_F(SessionViewUpdates, AViewWithoutASessionIsRefusedBeforeAnythingRenders)
{
    // Built by hand, since MakeView would replace a null owner with the fixture's session.
    LtView camera = LiViewCreate();
    LtEntity view =
        LiEntityCreateSessionView("alone", nullptr, LiDriverFindFromName("lidrvnul"), nullptr, camera);
    LiViewDestroy(camera);
    views.push_back(view);
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    ASSERT_NE(r, nullptr);
    Hold(&r->standard, "soft");
    EXPECT_EQ(RlSessionViewUpdate(r, 0x1 | 0x80000000), kRefused);
    EXPECT_EQ(Executes(), 0);
    // A refused update must not be remembered as the last used method.
    EXPECT_EQ(r->main.shader, nullptr);
}

TEST_F(SessionViewUpdates, ASoftwareRenderExecutesTheInterfaceOnceAndClearsTheResumeRow)
{
    RlSessionViewRecord *r = MakeView("lidrvnul");
    ASSERT_NE(r, nullptr);
    Hold(&r->standard, "soft");
    // Stands for a row left by an earlier interrupted render; a completed one has to reset it to
    // 0.
    RlSessionViewRenderStateOf(r)->resumeRow = 17;
    _LtDriver *before = LiDriverGet();
    ASSERT_EQ(RlSessionViewUpdate(r, 0x1 | 0x80000000), 0u);
    EXPECT_EQ(Executes(), 1);
    // The application hears of the render's start and end, and of the
    // view's change (a new view), in that order.
    std::vector<LtNat32> around;
    // Other numbers reach the application during an update too, the interrupt question 501 among
    // them, so only the three of interest are compared.
    for (LtNat32 n : g_told)
        if (n >= 505 && n <= 507)
            around.push_back(n);
    EXPECT_EQ(around, (std::vector<LtNat32>{506, 507, 505}));
    EXPECT_EQ(RlSessionViewRenderStateOf(r)->resumeRow, 0u);
    EXPECT_EQ(RlSessionViewRenderStateOf(r)->imageWidth, 64u);
    EXPECT_EQ(RlSessionViewRenderStateOf(r)->imageHeight, 48u);
    // The view's kit view got the image size.
    EXPECT_EQ(ViewWidth(static_cast<LtView>(r->view)), 64u);
    EXPECT_EQ(ViewHeight(static_cast<LtView>(r->view)), 48u);
    EXPECT_EQ(LiDriverGet(), before) << "the current driver is put back";
    EXPECT_EQ(RlSessionViewUnderUpdate(), nullptr);
    // If these bits stayed set, a later update would find a change that was already handled.
    EXPECT_EQ(r->recordFlags & 0xF0000, 0u) << "the change bits are spent";
}

TEST_F(SessionViewUpdates, AnImageSizeThatCannotBeFoundFailsTheViewStep)
{
    RlSessionViewRecord *r = MakeView("lidrvnul");
    ASSERT_NE(r, nullptr);
    Hold(&r->standard, "soft");
    // The view has no device size yet, so a missing width leaves nothing to derive the image size
    // from.
    r->width = 0;
    EXPECT_EQ(RlSessionViewUpdate(r, 0x1), kRefused);
    EXPECT_TRUE(Traces(Failure("Initialise view error")));
    EXPECT_EQ(Executes(), 0);
    // The device's size serves when the asked size is 0.
    r->deviceWidth = 40;
    r->deviceHeight = 30;
    // Both asked sizes are now 0, so the expected 40 x 30 can come only from the device size.
    r->height = 0;
    EXPECT_EQ(RlSessionViewUpdate(r, 0x1), 0u);
    EXPECT_EQ(ViewWidth(static_cast<LtView>(r->view)), 40u);
    EXPECT_EQ(ViewHeight(static_cast<LtView>(r->view)), 30u);
}

TEST_F(SessionViewUpdates, AnInterruptedUpdateKeepsItsResumeRowAndRendersNothing)
{
    RlSessionViewRecord *r = MakeView("lidrvnul");
    ASSERT_NE(r, nullptr);
    Hold(&r->standard, "soft");
    RlSessionViewRenderStateOf(r)->resumeRow = 17;
    g_stop = true;
    // The application's answer 6 comes back as status 0x40, distinct from a refusal, and the
    // resume row must survive so that the render can be taken up again.
    EXPECT_EQ(RlSessionViewUpdate(r, 0x1 | 0x80000000), 0x40u);
    EXPECT_TRUE(Traces(Failure("Interrupted")));
    EXPECT_EQ(Executes(), 0);
    EXPECT_EQ(RlSessionViewRenderStateOf(r)->resumeRow, 17u);
    // A view that must not be interrupted renders anyway.
    r->recordFlags |= 0x100;
    // g_stop is still true here, so bit 0x100 alone makes this update run to its end.
    EXPECT_EQ(RlSessionViewUpdate(r, 0x1), 0u);
    EXPECT_EQ(Executes(), 1);
    EXPECT_EQ(RlSessionViewRenderStateOf(r)->resumeRow, 0u);
}

TEST_F(SessionViewUpdates, PathsThatCannotRenderFailWithTheirMessagesBeforeAnyExecute)
{
    struct Case
    {
        const char *what, *driver, *style;
        LtNat32 vrPass;
        bool openGL;
        const char *message;
    };
    // The order matters: modules installed for a case stay for the rest of the test, and the
    // fourth case needs the OpenGL modules absent. The case that installs them must therefore come
    // last.
    const Case cases[] = {
        {"image renderer without its module", "lidrvnul", "iir", 0, false, "IIR not available"},
        {"QuickTime VR without a file", "lidrvnul", "soft", 0x500001, false, "Missing QTVR output file"},
        {"scene output without its driver", "lidrvnul", "soft", 0, false, "Invalid EPIX output"},
        {"interactive without the OpenGL modules", "windowdev", "interactive", 0, false, "Execute -> OpenGL"},
        {"interactive on an image device", "imagedev", "interactive", 0, true,
         "OpenGL must have display driver"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.openGL) {
            ASSERT_EQ(LiInstallModule(PresentModule<111>), 0u);
            ASSERT_EQ(LiInstallModule(PresentModule<116>), 0u);
            // The modules were installed after the fixture's start, so the kit is started again to
            // initialise them.
            ASSERT_EQ(LiSystemStart() & 2, 0u);
        }
        RlSessionViewRecord *r = MakeView(c.driver);
        ASSERT_NE(r, nullptr);
        // The scene output case is chosen by the slot's id 0x840001 and not by its interface, so
        // its style is the ordinary software one.
        Hold(&r->standard, c.style, std::string(c.message) == "Invalid EPIX output" ? 0x840001 : 0x880001);
        r->standard.vrPass = c.vrPass;
        Traced().clear();
        RecordedStyleCalls().clear();
        // The current primitive list is noted beforehand, because a path that fails halfway must
        // still put it back.
        LtReference *list = LiPrimitiveListGet();
        EXPECT_EQ(RlSessionViewUpdate(r, 0x1 | 0x80000000), kRefused);
        EXPECT_TRUE(Traces(Failure(c.message))) << (Traced().empty() ? "" : Traced().back());
        EXPECT_EQ(Executes(), 0);
        EXPECT_EQ(LiPrimitiveListGet(), list);
        EXPECT_EQ(RlSessionViewUnderUpdate(), nullptr);
    }
}

TEST_F(SessionViewUpdates, AnInteractiveMethodOnAWindowExecutesItsInterface)
{
    // Both modules are needed: with the same window and interface but without them, the update is
    // refused.
    ASSERT_EQ(LiInstallModule(PresentModule<111>), 0u);
    ASSERT_EQ(LiInstallModule(PresentModule<116>), 0u);
    ASSERT_EQ(LiSystemStart() & 2, 0u);
    RlSessionViewRecord *r = MakeView("windowdev");
    ASSERT_NE(r, nullptr);
    Hold(&r->standard, "interactive");
    EXPECT_EQ(RlSessionViewUpdate(r, 0x1 | 0x80000000), 0u);
    EXPECT_EQ(Executes(), 1);
}

TEST_F(SessionViewUpdates, TheExecuteActionUpdatesAndRendersThroughTheResolvedMethod)
{
    RlSessionViewRecord *r = MakeView("lidrvnul");
    ASSERT_NE(r, nullptr);
    Hold(&r->standard, "soft");
    Hold(&r->active, "vector out");
    // Turns the filled slot into a redirect to the alternate 8 slot, whose interface has other
    // capabilities, so the result tells which one was used.
    r->standard.id = 0x170014;
    // The slot owned this interface, so it has to be destroyed before the pointer is dropped, or
    // TearDown would count it as left over.
    LiShaderDestroy(r->standard.shader);
    r->standard.shader = nullptr;
    ASSERT_EQ(RlSessionViewExecute(r, 0x1), 0u);
    EXPECT_EQ(Executes(), 1);
    LtNat32 caps = 0;
    ASSERT_EQ(RlRenderMethodGetAllCapabilities(&r->main, &caps), 0u);
    EXPECT_EQ(caps, 0x10u) << "the alternate 8 slot rendered";
}

TEST_F(SessionViewUpdates, TheOpenGLPathBindsTheWindowAndDrawsItsPassesInOrderPuttingTheControlsBack)
{
    ASSERT_EQ(LiInstallModule(RecordingOpenGL), 0u);
    ASSERT_EQ(LiInstallModule(RecordingOpenGLDriver), 0u);
    ASSERT_EQ(LiSystemStart() & 2, 0u);
    // The window's gamma is squared while the interface draws.
    _LtDriver *window = LiDriverFindFromName("windowdev");
    ASSERT_NE(window, nullptr);
    // The second made driver is the window's. Its gamma of 1.5 gives 1.5 * 1.5 = 2.25 during the
    // interface's execute.
    SessionDriver<1>().gamma = 1.5;
    SessionDriver<1>().gammaHook = GammaSet;
    using Calls = std::vector<std::string>;
    // The frame of an overlay pass and of the entry's pass.
    const Calls frame = {"begin", "view", "clear", "lights", "tone"};
    // Takes the first list by value and appends to that copy, so the shared pieces below can be
    // combined repeatedly without changing.
    auto with = [](Calls calls, const Calls &more) {
        calls.insert(calls.end(), more.begin(), more.end());
        return calls;
    };
    // Not marked as shown, since the entry's pass follows it and ends the frame for the viewer.
    const Calls overlayPass = with(frame, {"pass 2 0", "draw kind 2 overlay", "pass end 2", "end"});
    // The same pass when it is the last: the shown frame runs the end-of-frame call, so 507 is
    // told inside GlEnd, before the call is removed.
    const Calls lastOverlayPass =
        with(frame, {"pass 2 0", "draw kind 2 overlay shown", "pass end 2", "end", "told 507"});
    const Calls entryPass =
        with({"attribute 14 entry"}, with(frame, {"draw kind 4 entry shown", "end", "told 507"}));
    const Calls interface = {"gamma 2.25", "interface", "gamma 1.5"};
    // The path registers its end-of-frame call before it tells the start, and both come before the
    // interface draws.
    const Calls start = with({"bind", "end-of-frame call", "told 506"}, interface);
    const Calls finish = {"no end-of-frame call"};
    struct Case
    {
        const char *what;
        bool binds, bindFails, endOfFrame, overlay, entry;
        LtNat32 options;
        int32_t offsets[2];
        LtStatus status;
        Calls calls;
    };
    // The place of "told 507" tells the cases apart: with a shown pass it comes from the end of
    // the frame, otherwise after the end-of-frame call was removed. When that call is refused,
    // neither 506 nor 507 is told.
    const Case cases[] = {
        {"bound, the interface alone",
         true,
         false,
         true,
         false,
         false,
         0,
         {},
         0,
         with(start, with(finish, {"told 507"}))},
        {"a failing bind releases the context",
         true,
         true,
         true,
         false,
         false,
         0,
         {},
         kRefused,
         {"bind", "release"}},
        {"without the binding an empty frame, not shown",
         false,
         false,
         true,
         false,
         false,
         0,
         {},
         0,
         with({"begin", "end", "end-of-frame call", "told 506"},
              with(interface, with(finish, {"told 507"})))},
        {"the end-of-frame call refused: no notifications",
         true,
         false,
         false,
         false,
         false,
         0,
         {},
         0,
         with({"bind", "end-of-frame call"}, with(interface, {"no end-of-frame call"}))},
        {"overlay primitives: a second pass shows the frame",
         true,
         false,
         true,
         true,
         false,
         0,
         {},
         0,
         with(start, with(lastOverlayPass, finish))},
        {"overlay primitives with option 0x2000: no second pass",
         true,
         false,
         true,
         true,
         false,
         0x2000,
         {},
         0,
         with(start, with(finish, {"told 507"}))},
        {"entry 4's list: three passes, the last shows it",
         true,
         false,
         true,
         true,
         true,
         0,
         {},
         0,
         with(start, with(overlayPass, with(entryPass, finish)))},
        {"entry 4's list without overlay primitives",
         true,
         false,
         true,
         false,
         true,
         0,
         {},
         0,
         with(start, with(entryPass, finish))},
        {"image offsets: the whole device cleared first, not shown",
         true,
         false,
         true,
         false,
         false,
         0,
         {5, 7},
         0,
         with({"bind", "end-of-frame call", "told 506", "begin", "view", "clear", "end"},
              with(interface, with(finish, {"told 507"})))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case drops the calls, the registered functions and the lists
        // of the previous one.
        g_gl = GlRecorder{};
        g_gl.binds = c.binds;
        g_gl.bindFails = c.bindFails;
        g_gl.endOfFrame = c.endOfFrame;
        // The module's controls the path keeps, with values of the
        // application's, and those it only sets.
        g_gl.controls = {
            {0x6F000D, RlDataNat32(0, LtTypeBoolean)},  {0x6F0019, RlDataNat32(1, LtTypeBoolean)},
            {0x6F0400, RlDataNat32(77, LtTypeInt32)},   {0x6F0401, RlDataNat32(88, LtTypeInt32)},
            {0x6F0002, RlDataNat32(1, LtTypeEnum)},     {0x6F0013, RlDataNat32(0, LtTypeEnum)},
            {0x6F000E, RlDataNat32(3, LtTypeBitfield)}, {0x6F0012, RlDataNat32(0, LtTypeBoolean)},
            {0x6F0016, RlDataNat32(1, LtTypeEnum)}};
        // The two colour controls need a whole colour value, so they are seeded apart from the
        // numeric ones.
        LtData black{};
        black.type = LtTypeColour;
        g_gl.controls[0x6F000A] = black;
        g_gl.controls[0x6F0017] = black;
        RlSessionViewRecord *r = MakeView("windowdev");
        ASSERT_NE(r, nullptr);
        Hold(&r->standard, "interactive");
        r->viewFlags |= c.options;
        r->xOffset = c.offsets[0];
        r->yOffset = c.offsets[1];
        // The device is larger than the 64 x 48 image, so an offset image leaves part of it
        // uncovered, which the extra clearing frame must reach.
        r->deviceWidth = 80;
        r->deviceHeight = 60;
        // Locals of this iteration, each pointing at itself. The view outlives them, so both must
        // be out of its record before the iteration ends.
        LtReference overlay{&overlay, nullptr}, entry{&entry, nullptr};
        if (c.overlay)
            r->overlayPrimitives = g_gl.overlay = &overlay;
        if (c.entry) {
            ASSERT_EQ(
                RlPrimitiveTableSet(RlSessionViewPrimitiveTable(r), kRlPrimitiveSlotOverlay, &entry, nullptr),
                0u);
            g_gl.entry = &entry;
        }
        // Styles executed in earlier cases are still counted, so logging starts from the present
        // total.
        g_gl.executes = Executes();
        Traced().clear();
        const LtStatus status = RlSessionViewUpdate(r, 0x1 | 0x80000000);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(g_gl.calls, c.calls);
        EXPECT_EQ(Traces(Failure("Execute -> OpenGL")), c.status != 0);
        // Bit 0x400 stays set only after a successful bind; a missing binding and a failing one
        // both leave it clear.
        EXPECT_EQ(r->recordFlags & 0x400, c.binds && !c.bindFails ? 0x400u : 0u);
        EXPECT_EQ(r->recordFlags & 0x1000, 0u);
        // The kept controls are the application's again.
        EXPECT_EQ(GlControl(0x6F000D), 0u);
        // Compared with the values seeded above, which were chosen to differ from what the passes
        // set, such as 77 and 88 for the offsets. The failing bind is held to the same rule.
        EXPECT_EQ(GlControl(0x6F0019), 1u);
        EXPECT_EQ(GlControl(0x6F0400), 77u);
        EXPECT_EQ(GlControl(0x6F0401), 88u);
        EXPECT_EQ(GlControl(0x6F0002), 1u);
        EXPECT_EQ(GlControl(0x6F0013), 0u);
        EXPECT_EQ(SessionDriver<1>().gamma, 1.5);
        if (c.offsets[0] && !c.status) {
            // The offsets given to the module after the cleared frame: the
            // vertical one from the bottom of the 60-row device.
            const RlSessionViewRenderState *s = RlSessionViewRenderStateOf(r);
            ASSERT_EQ(s->xOffset, 5);
            ASSERT_EQ(s->yOffset, 7);
            // Zero offsets for clearing the whole device, then the image's own, then the kept
            // values back in reverse order. The vertical one is counted from the bottom: an image
            // of 48 rows would give 60 - 48 - 7 = 5.
            const std::vector<std::pair<LtNat32, int32_t>> offsets = {
                {0x6F0400, 0},  {0x6F0401, 0}, {0x6F0400, 5}, {0x6F0401, 60 - int32_t(s->imageHeight) - 7},
                {0x6F0401, 88}, {0x6F0400, 77}};
            EXPECT_EQ(g_gl.offsets, offsets);
        }
        // Entry 4 holds its list again.
        if (c.entry) {
            // Taking the list out both proves that it was put back after the draw and removes the
            // pointer to a local from the view's table.
            EXPECT_EQ(RlPrimitiveTableTake(r->primitiveTable, kRlPrimitiveSlotOverlay), &entry);
        }
        // The view lives until TearDown, but the list ends with this iteration.
        r->overlayPrimitives = nullptr;
    }
}

TEST_F(SessionViewUpdates, WithOption0x800000TheOpenGLPathHandsTheStatisticsRecordToTheGLUtilities)
{
    ASSERT_EQ(LiInstallModule(RecordingOpenGL), 0u);
    ASSERT_EQ(LiInstallModule(RecordingOpenGLDriver), 0u);
    ASSERT_EQ(LiSystemStart() & 2, 0u);
    // The record the GL utilities made, which the session manager keeps.
    RlGlUtilityRecord *utility = RlSessionViewGlUtility();
    // Shared by the cases below: each one overwrites it first, and the render then fills it in
    // place.
    ASSERT_NE(utility, nullptr);
    const LtFunc draw = LiCallBackGet(RL_GLUTIL_LIGHT_SYMBOL_DRAW);
    ASSERT_EQ(draw, reinterpret_cast<LtFunc>(RlGLUtilLightSymbolDraw));
    // A class made only for this test; its three entries answer from the Statistics data given at
    // creation.
    _LtEntityClass *statisticsClass = LiEntityClassCreate("frame statistics");
    ASSERT_NE(statisticsClass, nullptr);
    LiEntityClassSetCallBack(statisticsClass, RlClassFree, reinterpret_cast<LtFunc>(StatisticsFree));
    LiEntityClassSetCallBack(statisticsClass, RlClassGetVariable, reinterpret_cast<LtFunc>(StatisticsGet));
    LiEntityClassSetCallBack(statisticsClass, RlClassAction, reinterpret_cast<LtFunc>(StatisticsAction));
    // What the record holds before a render, so that an untouched record shows.
    const RlGlUtilityRecord before = {{9, 9, 9}, true, {9, 9, 9}, true, 9, true};
    using Calls = std::vector<std::string>;
    // The second call is registered after the start is told and before the interface draws. No
    // frame ends in this log, so the drawing function is handed over but not run.
    const Calls registered = {"bind",      "end-of-frame call",    "told 506", "statistics call",
                              "interface", "no end-of-frame call", "told 507"};
    const Calls plain = {"bind",      "end-of-frame call",    "told 506",
                         "interface", "no end-of-frame call", "told 507"};
    // record is what the shared record must hold afterwards; for a case that takes no statistics
    // it equals before.
    struct Case
    {
        const char *what;
        LtNat32 options;
        bool entity;
        LtNat32 kind;
        bool answersHigh, answersAction;
        Calls calls;
        RlGlUtilityRecord record;
    };
    // In the second case the high corner cannot be read: its old 9s stay, but hasHigh turns false
    // so they do not count. The failed action leaves 0 as the value and the missing bit clears the
    // option. The last three cases each drop one condition, the kind, option 0x800000 or the
    // entity, and the record must keep its old contents.
    const Case cases[] = {
        {"kind 2: both corners, the action's real and bit 0x2000000",
         0x800000 | 0x2000000,
         true,
         2,
         true,
         true,
         registered,
         {{-1, -2, -3}, true, {4, 5, 6}, true, 2.5, true}},
        {"kind 2: the high corner unread, the action failing, no bit 0x2000000",
         0x800000,
         true,
         2,
         false,
         false,
         registered,
         {{-1, -2, -3}, true, {9, 9, 9}, false, 0, false}},
        {"kind 1 takes no statistics", 0x800000 | 0x2000000, true, 1, true, true, plain, before},
        {"without option 0x800000", 0x2000000, true, 2, true, true, plain, before},
        {"without a statistics entity", 0x800000, false, 0, true, true, plain, before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_gl = GlRecorder{};
        *utility = before;
        // Must outlive the entity made from it, which is why the entity is destroyed at the end of
        // the iteration.
        Statistics data{{-1, -2, -3}, {4, 5, 6}, c.answersHigh, c.answersAction, 2.5};
        LtEntity statistics =
            c.entity ? RlEntityCreateWithModes("statistics", statisticsClass, &data, 0x1FF) : nullptr;
        ASSERT_EQ(statistics != nullptr, c.entity);
        RlSessionViewRecord *r = MakeView("windowdev");
        ASSERT_NE(r, nullptr);
        Hold(&r->standard, "interactive");
        r->viewFlags |= c.options;
        r->statistics = statistics;
        r->statisticsKind = c.kind;
        g_gl.executes = Executes();
        EXPECT_EQ(RlSessionViewUpdate(r, 0x1 | 0x80000000), 0u);
        EXPECT_EQ(g_gl.calls, c.calls);
        // The pointers matter only where a registration is expected. statisticsGiven is compared
        // because the path's removal has already cleared statistics.
        if (c.calls == registered) {
            EXPECT_EQ(reinterpret_cast<LtFunc>(g_gl.statisticsGiven), draw)
                << "the GL utilities' light-symbol drawing";
            EXPECT_EQ(g_gl.statisticsData, utility);
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(utility->low[i], c.record.low[i]) << i;
            EXPECT_EQ(utility->high[i], c.record.high[i]) << i;
        }
        EXPECT_EQ(utility->hasLow, c.record.hasLow);
        EXPECT_EQ(utility->hasHigh, c.record.hasHigh);
        EXPECT_EQ(utility->value, c.record.value);
        EXPECT_EQ(utility->option, c.record.option);
        // The view stays alive until TearDown, so it must let go of the entity before that is
        // destroyed.
        r->statistics = nullptr;
        if (statistics)
            RlEntityDestroy(statistics, 0x40000001);
    }
}

} // namespace
