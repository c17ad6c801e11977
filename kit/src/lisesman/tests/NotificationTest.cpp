// Session notifications: texts from the catalogue only when their
// conversions match the shipped English text, message 2 shown as plain
// text, the console handler's answers (through a piped program), and
// progress levels with weights, silence and nested ends.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "TestCatalogue.h"
#include "sn_notfy.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

// One recorded message. The text is copied, but an LtData holding a string keeps only the sender's
// pointer, so after the send the tests read numbers from the arguments and never strings.
struct Sent
{
    LtNat32 kind, number;
    std::string text;
    std::vector<LtData> arguments;
};

// Shared by Recorder and the tests. The list outlives a test, so SetUp clears it, and a test
// clears it again before a step whose messages it indexes from 0.
std::vector<Sent> &Log()
{
    static std::vector<Sent> log;
    return log;
}

// Returned by Recorder for every message until changed, so a value set halfway through a test also
// answers the later begin, step and end messages.
int g_answer = 0;
// Handed out as a bare pointer, not copied, so it must outlive the response; the tests use string
// literals.
const char *g_response = nullptr;

// Stands in for an application's handler. A null text is logged as an empty one, and the response
// is filled only if the sender passed one and g_response is set; otherwise it stays untouched.
int Recorder(void *, LtNat32 kind, LtNat32 number, const char *text, LtData *response,
             const LtData *arguments, LtNat32 count)
{
    Log().push_back({kind, number, text ? text : "", std::vector<LtData>(arguments, arguments + count)});
    if (response && g_response) {
        response->type = LtTypeString;
        response->value.str = g_response;
    }
    return g_answer;
}

class Notifications : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        // Cleared after the base set-up, so that messages sent during it do not count.
        Log().clear();
        g_answer = 0;
        g_response = nullptr;
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
    }
    TestCatalogue catalogue;
};

std::vector<LtNat32> Numbers()
{
    std::vector<LtNat32> out;
    for (const Sent &s : Log())
        out.push_back(s.number);
    return out;
}

// Message 102 ships with a single text conversion. A translation with a number conversion, with
// two conversions or with none falls back to the English text, because its conversions would not
// fit the one argument sent.
TEST_F(Notifications, CatalogueTextsAreUsedOnlyWithTheShippedConversions)
{
    const LtData name = RlDataText("lamp");
    const struct
    {
        // Null stands for a catalogue without an entry for 102. UTF-8 bytes go in and Latin-1
        // comes out: C3 A9 becomes E9.
        const char *catalogue;
        const char *shown;
    } cases[] = {{nullptr, "\"lamp\" destroyed"},
                 // Shown in the session's narrow (Latin-1) text.
                 {"\xC2\xAB%s\xC2\xBB d\xC3\xA9truit", "\xAB"
                                                       "lamp\xBB d\xE9truit"},
                 {"%d gone", "\"lamp\" destroyed"},
                 {"%s %s gone", "\"lamp\" destroyed"},
                 {"gone", "\"lamp\" destroyed"}};
    for (const auto &c : cases) {
        catalogue.Set(c.catalogue ? std::map<LtNat32, std::string>{{102, c.catalogue}}
                                  : std::map<LtNat32, std::string>{});
        Log().clear();
        LiSessionNotify(nullptr, 1, 102, nullptr, 1, &name);
        // Asserted rather than expected, since the next line reads element 0.
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0].text, c.shown) << (c.catalogue ? c.catalogue : "none");
    }
}

TEST_F(Notifications, MessageTwoShowsItsTextAsItIs)
{
    // The first argument must not be used as a format: its %s, %n and %d would then take arguments
    // of their own. The second argument must not appear in the shown text.
    const LtData arguments[] = {RlDataText("100%s done %n %d"), RlDataText("extra")};
    LiSessionNotify(nullptr, 0, 2, nullptr, 2, arguments);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, "100%s done %n %d");
    // A text given for a number conversion prints as "?", never as a
    // number read from elsewhere.
    catalogue.Set({{102, "%s"}});
    // The catalogue's "%s" has the shipped conversion and is therefore accepted, but the argument
    // is the number 7. It must not be followed as a string pointer, so "?" is printed.
    const LtData number = Nat(7);
    Log().clear();
    LiSessionNotify(nullptr, 0, 102, nullptr, 1, &number);
    EXPECT_EQ(Log()[0].text, "?");
}

TEST_F(Notifications, UnknownNumbersAndAnswers)
{
    LiSessionNotify(nullptr, 1, 777, nullptr, 0, nullptr);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].text, "Warning: Unknown message id: 777\n");
    // Entry 0 serves as the text for numbers without one of their own, and receives the unknown
    // number as its argument: 777 gives "Message 777".
    catalogue.Set({{0, "Message %d"}});
    Log().clear();
    LiSessionNotify(nullptr, 1, 777, nullptr, 0, nullptr);
    EXPECT_EQ(Log()[0].text, "Message 777");
    // A file name request answered 1 counts only with a text.
    g_answer = 1;
    // Kind 6 asks for a file name. Answer 1 with an empty text is turned into 5; with "model.lwo"
    // the 1 stands and the response carries the name.
    g_response = "";
    LtData response{};
    EXPECT_EQ(LiSessionNotify(nullptr, 6, 777, &response, 0, nullptr), 5u);
    g_response = "model.lwo";
    EXPECT_EQ(LiSessionNotify(nullptr, 6, 777, &response, 0, nullptr), 1u);
    EXPECT_STREQ(response.value.str, "model.lwo");
    Log().clear();
    // g_answer is still 1 here, so the 0 returned also shows that Recorder was not asked.
    EXPECT_EQ(LiSessionNotify(nullptr, 0x2000001, 777, nullptr, 0, nullptr), 0u);
    EXPECT_TRUE(Log().empty()) << "internal notifications reach no handler";
    // Setting a null handler does not leave the session without one: the console handler takes
    // over.
    EXPECT_EQ(RlSessionSetMessageHandler(nullptr, nullptr), 0u);
    EXPECT_EQ(RlSessionGetMessageHandler(nullptr), reinterpret_cast<LtFunc>(RlConsoleMessageHandler));
}

// Four questions are answered by the lines y, n, c and x, which must give 2, 3, 4 and 5 in that
// order.
TEST_F(Notifications, TheConsoleHandlerAnswersFromItsInput)
{
    // The doubled backslashes leave \n for the shell's printf to turn into line ends. The macro
    // must be a string literal, since it is joined to the command at compile time.
    FILE *pipe = popen("printf 'y\\nn\\nc\\nx\\n' | " ZURTKIT_NOTIFY_DEMO, "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    size_t n;
    // Reading until end of file collects all output even when it arrives in pieces; pclose then
    // waits and gives the status of the pipeline's last command, the demo.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, "Keep the first?\nanswer 2\nKeep the second?\nanswer 3\nKeep the third?\nanswer 4\n"
                   "Keep the fourth?\nanswer 5\n");
}

// Searches from the newest message back to the last 602, whose second argument is the fraction.
// The result -1 means none was sent and cannot be confused with the 20 or 40 expected here.
double LastFraction()
{
    for (auto it = Log().rbegin(); it != Log().rend(); ++it)
        if (it->number == 602)
            return it->arguments[1].value.d;
    return -1;
}

TEST_F(Notifications, WeightedLevelsReportTheOverallFraction)
{
    ASSERT_EQ(RlProgressBegin(nullptr, 0x170501, 0, 0, nullptr, 0), 0u);
    // Id 0 addresses the innermost open level, so the same call reaches the outer level here and
    // the inner one further down.
    ASSERT_EQ(RlProgressSetFraction(nullptr, 0, 20, 0, nullptr, 0), 0u);
    EXPECT_EQ(LastFraction(), 20);
    ASSERT_EQ(RlProgressBegin(nullptr, 0x170502, 0, 0, nullptr, 0), 0u);
    ASSERT_EQ(RlProgressSetWeight(0.5), 0u);
    ASSERT_EQ(RlProgressSetFraction(nullptr, 0, 40, 0, nullptr, 0), 0u);
    EXPECT_EQ(LastFraction(), 40) << "0.5 times 40, plus 20";
    ASSERT_EQ(RlProgressEnd(nullptr, 0x170502), 0u);
    ASSERT_EQ(RlProgressSetFraction(nullptr, 0x170501, 20, 0, nullptr, 0), 0u);
    EXPECT_EQ(LastFraction(), 20) << "a plain set replaces the grown fraction";
    ASSERT_EQ(RlProgressEnd(nullptr, 0x170501), 0u);
    // Two begins (600), three fractions (602) and two ends (601). Setting the weight sends
    // nothing.
    EXPECT_EQ(Numbers(), (std::vector<LtNat32>{600, 602, 600, 602, 601, 602, 601}));
    EXPECT_EQ(RlProgressEnd(nullptr, 0), 0x20000012u);
}

// Flag 0x10000 silences a level and those opened inside it, even one that does not carry the flag
// itself.
TEST_F(Notifications, SilentLevelsAndNestedEnds)
{
    ASSERT_EQ(RlProgressBegin(nullptr, 0x170510, 0x10000, 0, nullptr, 0), 0u);
    ASSERT_EQ(RlProgressBegin(nullptr, 0x170511, 0, 0, nullptr, 0), 0u);
    RlProgressSetFraction(nullptr, 0, 50, 0, nullptr, 0);
    RlProgressTick(nullptr, 0, 0, nullptr, 0);
    // Ends the outer level while the inner one is still open, which closes both.
    ASSERT_EQ(RlProgressEnd(nullptr, 0x170510), 0u);
    EXPECT_TRUE(Log().empty()) << "nothing below a silent level is sent";
    ASSERT_EQ(RlProgressBegin(nullptr, 1, 0, 0, nullptr, 0), 0u);
    ASSERT_EQ(RlProgressBegin(nullptr, 2, 0, 0, nullptr, 0), 0u);
    ASSERT_EQ(RlProgressBegin(nullptr, 3, 0, 0, nullptr, 0), 0u);
    Log().clear();
    // An id that is not open is refused and closes nothing: the next call still finds levels 3, 2
    // and 1 and ends them innermost first.
    EXPECT_EQ(RlProgressEnd(nullptr, 9), 0x20000012u);
    ASSERT_EQ(RlProgressEnd(nullptr, 1), 0u);
    ASSERT_EQ(Log().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Log()[i].number, 601u);
        EXPECT_EQ(Log()[i].arguments[0].value.n32, 3 - i);
    }
    // A counted read of unknown size steps as counts; an answer 6
    // interrupts.
    Log().clear();
    ASSERT_EQ(RlProgressBeginRead("archive", nullptr, 0, -1), 0u);
    // With the size given as -1 there is no fraction to compute, so a step sends message 603 in
    // place of 602.
    ASSERT_EQ(RlProgressStepRead(nullptr, 12), 0u);
    ASSERT_EQ(Log().back().number, 603u);
    g_answer = 6;
    EXPECT_EQ(RlProgressStepRead(nullptr, 13), 0u) << "the count message itself cannot interrupt";
    EXPECT_EQ(RlProgressEndRead(), 0u);
    EXPECT_EQ(RlProgressEndRead(), 0x20000012u);
    // The begin's message is answered 6, so 64 comes back. The level is open all the same, since
    // its end returns 64 and not the status for a missing level; a caller must still end it.
    EXPECT_EQ(RlProgressBegin(nullptr, 4, 0, 0, nullptr, 0), 64u);
    EXPECT_EQ(RlProgressEnd(nullptr, 4), 64u);
    g_answer = 0;
}

// A renderer's workers open and close their levels at the same time: each
// thread keeps its own, so one worker's end never takes another's level,
// and a worker's outermost level leaves the interrupt of the application's
// render alone.
TEST_F(Notifications, EachThreadKeepsItsOwnLevels)
{
    // The mutex guards step, which forces an overlap that is not nested: first begins, second
    // begins, first ends, second ends. On one shared stack the first end would close the second's
    // level too.
    std::mutex m;
    std::condition_variable changed;
    int step = 0;
    auto waitFor = [&](int s) {
        // The predicate makes a wait return at once if its step has already been reached, so no
        // notification can be missed.
        std::unique_lock<std::mutex> lock(m);
        changed.wait(lock, [&] { return step >= s; });
    };
    auto advance = [&](int s) {
        {
            std::lock_guard<std::mutex> lock(m);
            step = s;
        }
        changed.notify_all();
    };
    // Preset to 1, so a call that never ran fails the checks. Each thread writes its own elements,
    // and they are read only after the joins.
    LtStatus status[4] = {1, 1, 1, 1};
    std::thread first([&] {
        // The levels are silent, which keeps both threads from writing to the unguarded log.
        status[0] = RlProgressBegin(nullptr, 0x170601, 0x10000, 0, nullptr, 0);
        advance(1);
        waitFor(2);
        status[1] = RlProgressEnd(nullptr, 0x170601);
        advance(3);
    });
    std::thread second([&] {
        waitFor(1);
        status[2] = RlProgressBegin(nullptr, 0x170602, 0x10000, 0, nullptr, 0);
        advance(2);
        waitFor(3);
        status[3] = RlProgressEnd(nullptr, 0x170602);
    });
    first.join();
    second.join();
    EXPECT_EQ(status[0], 0u);
    EXPECT_EQ(status[1], 0u);
    EXPECT_EQ(status[2], 0u);
    EXPECT_EQ(status[3], 0u) << "the second thread's level was ended by the first";

    // While the application's render has a level open, an interrupt stays
    // set through a worker's outermost level.
    ASSERT_EQ(RlProgressBegin(nullptr, 0x170603, 0x10000, 0, nullptr, 0), 0u);
    RlSessionInterruptSet(1);
    LtStatus worker[2] = {1, 1};
    std::thread([&] {
        worker[0] = RlProgressBegin(nullptr, 0x170604, 0x10000, 0, nullptr, 0);
        worker[1] = RlProgressEnd(nullptr, 0x170604);
    }).join();
    EXPECT_EQ(worker[0], 0u);
    // The worker's end reports the pending interrupt as 64 but leaves it set. Only the end of the
    // application's own outermost level, below, reports and clears it.
    EXPECT_EQ(worker[1], 64u);
    EXPECT_NE(RlSessionInterruptGet(), 0u);
    EXPECT_EQ(RlProgressEnd(nullptr, 0x170603), 64u);
    EXPECT_EQ(RlSessionInterruptGet(), 0u);
}

TEST_F(Notifications, KitProgressBecomesSessionProgress)
{
    UseShippedShaderIndex();
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    // The message catalogue is looked for first, and the test's folders
    // hold none (56); then the index's load was announced (54 loading, 51
    // loaded), the default light studio's settings were written to its
    // description (302), and the thumbnails' root directory was marked (114).
    EXPECT_EQ(Numbers(), (std::vector<LtNat32>{56, 54, 51, 302, 114}));
    Log().clear();
    EXPECT_EQ(LiCallBackGet(0x1000C), reinterpret_cast<LtFunc>(RlKitProgressCallback));
    // The kit's codes drive one session level: 0x200102 opens it, 0x200104 sets its fraction and
    // 0x200108 ends it. These three calls give the four messages checked below.
    ASSERT_EQ(RlKitProgressCallback(0x200102, nullptr), 0u);
    LtData half{};
    half.type = LtTypeDouble;
    half.value.d = 0.5;
    ASSERT_EQ(RlKitProgressCallback(0x200104, &half), 0u);
    ASSERT_EQ(RlKitProgressCallback(0x200108, nullptr), 0u);
    EXPECT_EQ(Numbers(), (std::vector<LtNat32>{600, 617, 602, 601}));
    EXPECT_EQ(Log()[0].arguments[0].value.n32, 0x170200u);
    EXPECT_EQ(RlKitProgressCallback(0x200104, &half), 0x20000012u) << "no level left";
    LtData wrong = Nat(3, LtTypeBoolean);
    EXPECT_EQ(RlKitProgressCallback(0x300102, &wrong), 0x20000012u);
}

} // namespace

namespace
{

// A failed assertion is only reported, as message 9 of kind 0, and the call returns normally.
TEST_F(Notifications, AssertionsAndDebugValuesReachTheirOutputs)
{
    EXPECT_EQ(LiSesmanAssert("file.c", 12, "x > 0"), 0u);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].number, 9u);
    EXPECT_EQ(Log()[0].kind, 0u);
    EXPECT_EQ(Log()[0].text, "Assertion: file.c (12) x > 0");

    // Static because the sink is a plain function pointer, so its lambda cannot capture a local;
    // cleared because it keeps its contents if the test is repeated.
    static std::vector<std::string> traced;
    traced.clear();
    RlSessionTraceSetSink([](const char *text) { traced.push_back(text); });
    LtData values[8] = {};
    // The type decides how the stored bits are printed: the unsigned pattern of -4 comes out
    // signed, 0x2A as a bit field in hexadecimal, and type 45 as unknown with its number.
    values[0] = Nat(static_cast<LtNat32>(-4), LtTypeInt32);
    values[1].type = LtTypeFloat;
    values[1].value.d = 0.5;
    values[2] = Nat(1, LtTypeBoolean);
    values[3].type = LtTypeColour;
    values[3].value.v[0] = 1, values[3].value.v[1] = 0.25, values[3].value.v[2] = 0;
    values[4] = RlDataText("name");
    values[5] = Nat(0x2A, LtTypeBitfield);
    values[6] = Nat(0, 45);
    values[7] = Nat(3, LtTypeEnum);
    for (const LtData &v : values)
        RlDebugPrintDataValue(nullptr, &v);
    // Removed before the comparison, so that later traces do not land in this test's list.
    RlSessionTraceSetSink(nullptr);
    EXPECT_EQ(traced,
              (std::vector<std::string>{"         -4\n", "         0.5\n", "         TRUE\n",
                                        "         [1 0.25 0]\n", "         \"name\"\n", "         0x2a\n",
                                        "         <UNKNOWN-DATA-TYPE> = 45\n", "         3\n"}));
}

} // namespace
