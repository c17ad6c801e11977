// Components, handler slots and their walk, log lines, the two log buffers,
// the log file, message boxes, the fatal path and posting from several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "error/LcUError.h"
#include "error/LcUErrorOverride.h"
#include "ErrorTestUtil.h"
#include "platform/LcUSysProcess.h"

using namespace tkerrortest;

namespace
{

std::vector<int> g_calls;
// The recorders used here are numbered from 1, so -1 makes all of them refuse and lets the walk
// run to its end.
int g_accept = -1; // number of the recorder that accepts

template <int N>
int Recorder(int, const LcUComponent *, int, const void *, const char *)
{
    // The number is a template argument because a handler gets no context pointer: each N yields a
    // separate function that can be told apart by address and by what it records. A non-zero
    // return accepts the post.
    g_calls.push_back(N);
    return N == g_accept;
}

LcUComponent s_test_component;
LcUComponent s_first_component;
LcUComponent s_second_component;

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    // Searching on from at + 1 also counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string NewMark()
{
    static int counter = 0;
    // The counter makes each mark unique within the process, so LogSince can cut the log at
    // exactly this point even if earlier tests logged the same lines.
    std::string mark = "test-mark-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    LcUError::Log("%s\n", mark.c_str());
    return mark;
}

// Checks in a death-test child: a failed check ends the child with code 3.
#define CHILD_CHECK(cond)                                                                                    \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            fprintf(stderr, "child check failed: %s\n", #cond);                                              \
            _exit(3);                                                                                        \
        }                                                                                                    \
    } while (0)

class LcUErrorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts with this component registered, no recorded calls and no recorder
        // accepting.
        s_test_component.Initialise("TestErrorComponent", nullptr);
        g_calls.clear();
        g_accept = -1;
    }
    void TearDown() override
    {
        // Terminating the component also drops the handlers set for it, so only those without a
        // component are left to remove. The loop covers severities 0 to 5 but not the -1 slot;
        // tests that remove that one do so in a death-test child.
        s_test_component.Terminate();
        for (int s = 0; s < 6; ++s)
            LcUError::RemoveHandler(s, nullptr);
    }
};

// ---------------------------------------------------------------- components

TEST_F(LcUErrorTest, ComponentIsCountedAndListedInOrder)
{
    std::string mark = NewMark();
    EXPECT_EQ(1, s_first_component.Initialise("FirstComponent", "first 1.0"));
    // Initialise returns 1 only for the call that registers the component. A repeat returns 0 but
    // still raises the count, hence the 2 below.
    EXPECT_EQ(0, s_first_component.Initialise("FirstComponent", "first 1.0"));
    EXPECT_EQ(1, s_second_component.Initialise("SecondComponent", nullptr));
    EXPECT_EQ(2, s_first_component.IsInitialised());

    EXPECT_EQ(&s_first_component, LcUError::FindComponent("FirstComponent"));
    EXPECT_EQ(nullptr, LcUError::FindComponent("firstcomponent"));
    EXPECT_EQ(&s_second_component, LcUError::GetLastComponent());
    EXPECT_EQ(&s_second_component, s_first_component.GetNext());
    EXPECT_EQ(&s_first_component, s_second_component.GetPrev());
    EXPECT_STREQ("first 1.0", s_first_component.GetInfo());

    // Terminate mirrors this: the count goes from 2 to 1 and the answer is 0. Only the call that
    // reaches zero returns 1, and one call too many returns 0 again.
    EXPECT_EQ(0, s_first_component.Terminate());
    EXPECT_EQ(1, s_second_component.Terminate());
    EXPECT_EQ(1, s_first_component.Terminate());
    EXPECT_EQ(0, s_first_component.Terminate());
    EXPECT_EQ(nullptr, LcUError::FindComponent("FirstComponent"));

    std::string log = LogSince(mark);
    // One line each despite two Initialise calls: only the first start and the last stop are
    // logged.
    EXPECT_EQ(1u, Count(log, "Init: FirstComponent (first 1.0)\n"));
    EXPECT_EQ(1u, Count(log, "Init: SecondComponent\n"));
    EXPECT_EQ(1u, Count(log, "Term: FirstComponent (first 1.0)\n"));
    // Stopped in reverse order of starting.
    EXPECT_LT(log.find("Init: FirstComponent"), log.find("Init: SecondComponent"));
    EXPECT_LT(log.find("Term: SecondComponent"), log.find("Term: FirstComponent"));
}

TEST_F(LcUErrorTest, TerminatingAComponentDropsItsHandlers)
{
    LcUComponent component;
    component.Initialise("ShortLived", nullptr);
    LcUError::SetHandler(Recorder<1>, LcUError::eWARNING, &component, 12);
    LcUError::SetHandler(Recorder<2>, -1, &component);
    component.Terminate();
    // Both kinds of slot must be emptied, the one bound to an id and the one for any severity.
    // Otherwise they would keep referring to a component that goes out of scope here.
    EXPECT_EQ(nullptr, LcUError::GetHandler(LcUError::eWARNING, &component, 12));
    EXPECT_EQ(nullptr, LcUError::GetHandler(-1, &component));
}

TEST_F(LcUErrorTest, StillInitialisedComponentsAreNamedWhenLcUErrorStops)
{
    // Stopping LcUError affects the whole process, so it happens in a child. Initialisation is
    // counted, so the loop repeats Terminate until the count is used up, and the log is read after
    // that.
    EXPECT_EXIT(
        {
            s_first_component.Initialise("Forgotten", nullptr);
            while (LcUError::IsInitialised())
                LcUError::Terminate();
            std::string log = LogText();
            CHILD_CHECK(log.find("*** Component Forgotten still initialised\n") != std::string::npos);
            CHILD_CHECK(LcUError::GetFirstComponent() == nullptr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

void StartUpLinesChild()
{
    // A fresh process: nothing has cleared its log yet.
    std::string log = LogText();
    CHILD_CHECK(log.find("Init: LcUError (") == 0);
    CHILD_CHECK(log.find("Executable: /") != std::string::npos);
    CHILD_CHECK(log.find("Process Id: " + std::to_string(getpid()) + "\n\n") != std::string::npos);
    CHILD_CHECK(log.find("UTC Date: ") != std::string::npos);
    CHILD_CHECK(log.find("Windows Tick Count: ") != std::string::npos);
    // _exit skips static destructors and exit handlers, so nothing can change the code the parent
    // is waiting for.
    _exit(0);
}

TEST_F(LcUErrorTest, StartUpLinesAreWritten)
{
    EXPECT_EXIT(StartUpLinesChild(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- handler slots

struct WalkCase
{
    const char *name;
    int severity;
    bool with_component;
    int id;
    const void *data;
    // Number of the recorder that ends the walk, or -1 if none does.
    int accept;
    // Recorder numbers in calling order. With accept 2, Recorder<1> returns 0, Recorder<2> returns
    // 1 and the walk ends, giving {1, 2}. Without an id the first two steps reach the same slot,
    // so 2 appears twice.
    std::vector<int> expected;
};

TEST_F(LcUErrorTest, HandlersAreWalkedFromMostToLeastSpecific)
{
    const WalkCase cases[] = {
        {"error with id", LcUError::eERROR, true, 7, nullptr, 5, {1, 2, 3, 4, 5}},
        {"error stops at first acceptor", LcUError::eERROR, true, 7, nullptr, 2, {1, 2}},
        {"error without id asks its slot twice", LcUError::eERROR, true, -1, nullptr, 5, {2, 2, 3, 4, 5}},
        {"warning with id", LcUError::eWARNING, true, 7, nullptr, -1, {1, 2, 3, 4, 5}},
        {"info stops after step 2", LcUError::eINFO, true, 7, nullptr, -1, {1, 2}},
        {"debug with id: exact slot only", LcUError::eDEBUG, true, 7, nullptr, -1, {1}},
        {"debug with data: first step only", LcUError::eDEBUG, true, -1, &g_calls, -1, {2}},
        {"debug plain: steps 1 and 2", LcUError::eDEBUG, true, -1, nullptr, -1, {2, 2}},
        {"no component", LcUError::eERROR, false, 7, nullptr, 5, {4, 4, 5}},
    };
    for (const WalkCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The handlers below are set for the test component even when the post names none. Such a
        // post must pass by recorders 1 to 3 and reach only 4 and 5.
        LcUComponent *component = c.with_component ? &s_test_component : nullptr;
        LcUError::SetHandler(Recorder<1>, c.severity, &s_test_component, 7);
        LcUError::SetHandler(Recorder<2>, c.severity, &s_test_component, -1);
        LcUError::SetHandler(Recorder<3>, -1, &s_test_component);
        LcUError::SetHandler(Recorder<4>, c.severity, nullptr);
        {
            // The override puts Recorder<5> in the slot for any severity and no component just for
            // this post. Leaving the scope gives the slot back its earlier handler before the
            // checks run.
            LcUErrorOverride global(Recorder<5>, -1, nullptr);
            g_calls.clear();
            g_accept = c.accept;
            LcUError::Post(c.severity, component, c.id, c.data, "walk");
        }
        EXPECT_EQ(c.expected, g_calls);
        // Empties the slots so that the next case, often with another severity, starts with its
        // own handlers only.
        LcUError::RemoveHandler(c.severity, &s_test_component, 7);
        LcUError::RemoveHandler(c.severity, &s_test_component, -1);
        LcUError::RemoveHandler(-1, &s_test_component);
        LcUError::RemoveHandler(c.severity, nullptr);
    }
}

struct Received
{
    // A start value that is not a posted severity, so the test's first check fails if Capture was
    // never called.
    int severity = -2;
    const LcUComponent *component = nullptr;
    int id = 0;
    const void *data = nullptr;
    std::string text;
} g_received;

int Capture(int severity, const LcUComponent *component, int id, const void *data, const char *text)
{
    // The text is copied into a std::string, so it can still be compared after the handler has
    // returned. The component and data are kept as plain pointers, and only their addresses are
    // checked.
    g_received = {severity, component, id, data, text};
    return 1;
}

TEST_F(LcUErrorTest, HandlerReceivesThePostAsLogged)
{
    int datum = 0;
    LcUError::SetHandler(Capture, LcUError::eASSERT, &s_test_component, 42);
    LcUError::Post(LcUError::eASSERT, &s_test_component, 42, &datum, "value %d of %s", 3, "x");
    EXPECT_EQ(LcUError::eASSERT, g_received.severity);
    EXPECT_EQ(&s_test_component, g_received.component);
    EXPECT_EQ(42, g_received.id);
    EXPECT_EQ(&datum, g_received.data);
    EXPECT_EQ("value 3 of x", g_received.text);
}

TEST_F(LcUErrorTest, IdHandlersMatchOnTheIdAlone)
{
    LcUError::SetHandler(Recorder<1>, LcUError::eERROR, &s_test_component, 9);
    // Set under eERROR yet found under eWARNING: once an id is given, the severity plays no part
    // in the lookup or the removal. The id handler does not show up in the slot without an id,
    // though.
    EXPECT_EQ(&Recorder<1>, LcUError::GetHandler(LcUError::eWARNING, &s_test_component, 9));
    EXPECT_EQ(nullptr, LcUError::GetHandler(LcUError::eERROR, &s_test_component, -1));
    EXPECT_EQ(&Recorder<1>, LcUError::RemoveHandler(LcUError::eWARNING, &s_test_component, 9));
    EXPECT_EQ(nullptr, LcUError::GetHandler(LcUError::eERROR, &s_test_component, 9));
    // Removing returns the function that was set, so a second removal finds nothing and returns
    // null.
    EXPECT_EQ(nullptr, LcUError::RemoveHandler(LcUError::eERROR, &s_test_component, 9));
}

TEST_F(LcUErrorTest, HandlerByNameFindsTheComponentOrRegistersForNone)
{
    LcUError::SetHandler(Recorder<1>, LcUError::eWARNING, "TestErrorComponent");
    EXPECT_EQ(&Recorder<1>, LcUError::GetHandler(LcUError::eWARNING, &s_test_component));
    // An unknown name is not refused: the handler lands in the slot for this severity without a
    // component. RemoveHandler falls back in the same way, so the same name takes it out again.
    LcUError::SetHandler(Recorder<2>, LcUError::eWARNING, "NoSuchComponent");
    EXPECT_EQ(&Recorder<2>, LcUError::GetHandler(LcUError::eWARNING, nullptr));
    EXPECT_EQ(&Recorder<2>, LcUError::RemoveHandler(LcUError::eWARNING, "NoSuchComponent"));
    EXPECT_EQ(&Recorder<1>, LcUError::RemoveHandler(LcUError::eWARNING, "TestErrorComponent"));
}

TEST_F(LcUErrorTest, OverrideRestoresThePreviousHandler)
{
    LcUError::SetHandler(Recorder<1>, LcUError::eWARNING, &s_test_component);
    {
        LcUErrorOverride override(Recorder<2>, LcUError::eWARNING, &s_test_component);
        EXPECT_EQ(&Recorder<2>, LcUError::GetHandler(LcUError::eWARNING, &s_test_component));
    }
    EXPECT_EQ(&Recorder<1>, LcUError::GetHandler(LcUError::eWARNING, &s_test_component));
    {
        // Passing null does not leave the slot empty. The override installs a handler of its own
        // for its lifetime and afterwards restores the null that was there before.
        LcUErrorOverride override(nullptr, LcUError::eDEBUG, &s_test_component, 5);
        EXPECT_NE(nullptr, LcUError::GetHandler(LcUError::eDEBUG, &s_test_component, 5));
    }
    EXPECT_EQ(nullptr, LcUError::GetHandler(LcUError::eDEBUG, &s_test_component, 5));
}

// ---------------------------------------------------------------- log lines

TEST_F(LcUErrorTest, PostLinesTakeTheirFourForms)
{
    struct Case
    {
        int severity;
        bool with_component;
        int id;
        const void *data;
        // With id -1 and null data the line has the short form. If either is given, both are
        // printed, the data in hexadecimal without a prefix. eINFO lines carry no severity name,
        // and an unknown severity such as 9 prints the exact spelling expected here.
        const char *line;
    } cases[] = {
        {LcUError::eERROR, true, -1, nullptr, "eERROR: TestErrorComponent, \"hello\"\n"},
        {LcUError::eWARNING, true, 5, nullptr, "eWARNING: TestErrorComponent id(5), data(0), \"hello\"\n"},
        {LcUError::ePRECONDITION, true, -1, reinterpret_cast<const void *>(0xbeef),
         "ePRECONDITION: TestErrorComponent id(-1), data(beef), \"hello\"\n"},
        {LcUError::eASSERT, false, -1, nullptr, "eASSERT: , \"hello\"\n"},
        {LcUError::eDEBUG, true, -1, nullptr, "eDEBUG: TestErrorComponent, \"hello\"\n"},
        {LcUError::eINFO, true, -1, nullptr, "TestErrorComponent, \"hello\"\n"},
        {LcUError::eINFO, true, 3, reinterpret_cast<const void *>(0x1234),
         "TestErrorComponent id(3), data(1234), \"hello\"\n"},
        {9, true, -1, nullptr, "UKNOWN: TestErrorComponent, \"hello\"\n"},
    };
    for (const Case &c : cases) {
        std::string mark = NewMark();
        LcUError::Post(c.severity, c.with_component ? &s_test_component : nullptr, c.id, c.data, "%s",
                       "hello");
        // Compares everything logged since the mark, so an extra line after the post would fail
        // the case too.
        EXPECT_EQ(mark + "\n" + c.line, LogSince(mark));
    }
}

TEST_F(LcUErrorTest, LongPostTextIsCut)
{
    std::string mark = NewMark();
    std::string text(10000, 'x');
    LcUError::Post(LcUError::eWARNING, &s_test_component, "%s", text.c_str());
    // Of the 10000 characters 8191 are kept. The closing quote and the newline must still follow,
    // so a cut text cannot run into the next log line.
    EXPECT_EQ(mark + "\neWARNING: TestErrorComponent, \"" + std::string(8191, 'x') + "\"\n", LogSince(mark));
}

// ---------------------------------------------------------------- the two buffers

TEST_F(LcUErrorTest, BufferAKeepsTheStartAndBRestarts)
{
    auto line = [](int i) {
        // Each line is 100 characters: a number padded to 98, the bar and the newline. The 101st
        // byte holds the terminator.
        char text[101];
        snprintf(text, sizeof text, "%-98d|\n", i);
        return std::string(text);
    };
    // Covers from up to but not including to, so neighbouring ranges join without repeating a
    // line.
    auto lines = [&](int from, int to) {
        std::string text;
        for (int i = from; i < to; ++i)
            text += line(i);
        return text;
    };
    LcUError::ClearLogBuffer();
    EXPECT_TRUE(LogParts().empty());
    for (int i = 0; i < 3100; ++i)
        LcUError::Log("%s", line(i).c_str());
    std::vector<std::string> parts = LogParts();
    // Cleared before the assertions, since a failing ASSERT leaves the test at once and would
    // otherwise leave a full log to the next one.
    LcUError::ClearLogBuffer();

    // A holds 1310 whole lines, B was filled with 1310 and restarted; B now
    // holds the last 480 lines, and the rest of its older filling follows the
    // terminator of the new text.
    ASSERT_EQ(4u, parts.size());
    EXPECT_EQ(lines(0, 1310), parts[0]);
    EXPECT_EQ(".\n.\n.\n.\n.\n", parts[1]);
    EXPECT_EQ(lines(1790, 2620).substr(1), parts[2]);
    EXPECT_EQ(lines(2620, 3100), parts[3]);
}

TEST_F(LcUErrorTest, EmptyTextNeverMovesTheLog)
{
    LcUError::ClearLogBuffer();
    std::string almost(LcUError::kLogBufferSize - 1, 'a'); // leaves one byte: the terminator's
    LcUError::Log("%s", almost.c_str());
    // An empty text needs only the terminator, for which one byte is left, so the log must stay in
    // the first buffer. The single "b" that follows needs one byte more and opens a second part.
    LcUError::Log("%s", "");
    std::vector<std::string> parts = LogParts();
    LcUError::Log("b");
    std::vector<std::string> after = LogParts();
    LcUError::ClearLogBuffer();
    ASSERT_EQ(1u, parts.size());
    EXPECT_EQ(almost, parts[0]);
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ("b", after[1]);
}

// ---------------------------------------------------------------- log file

std::string ReadWhole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // If the file could not be opened nothing is inserted and the result is an empty string, so
    // the searches in the tests fail instead of throwing.
    text << in.rdbuf();
    return text.str();
}

TEST_F(LcUErrorTest, LogFileStartsWithTheWholeLog)
{
    ScratchDir dir;
    std::string path = dir.File("named.txt");
    LcUError::SetLogFile(Wide(path).data());
    for (int i = 0; i < 1000; ++i)
        LcUError::Log("early line %d\n", i);
    // Taken while the file is still disabled. The later comparison thus proves that enabling
    // writes the whole earlier log once and that the next text follows without a gap or repeat.
    std::string before = LogText();
    LcUError::SetLogFileEnable(1);
    EXPECT_EQ(1, LcUError::IsLogFileEnable());
    LcUError::Log("late line\n");
    LcUError::SetLogFileEnable(0);
    LcUError::SetLogFile(nullptr);
    EXPECT_EQ(nullptr, LcUError::GetLogFile());

    std::string file = ReadWhole(path);
    EXPECT_EQ(before + "late line\n", file);
    EXPECT_NE(std::string::npos, file.find("early line 0\n"));
}

TEST_F(LcUErrorTest, LogFileInTheLogDirIsNamedAfterTheProcess)
{
    ScratchDir dir;
    LcUError::SetLogFileEnable(1); // fails: no folder yet; retried by SetLogDir
    LcUError::SetLogDir(Wide(dir.Path()).data());
    LcUError::Log("into the default file\n");
    LcUError::SetLogDir(nullptr);
    LcUError::SetLogFileEnable(0);

    char tag[300];
    ASSERT_GT(LcUSysProcess::ProcessTag(tag, sizeof tag), 0u);
    std::string pid = std::to_string(getpid());
    // Ensures that a name precedes the process id, and keeps the subtraction below from wrapping.
    ASSERT_GT(strlen(tag), pid.size());
    EXPECT_EQ(pid, std::string(tag).substr(strlen(tag) - pid.size()));
    std::string file = ReadWhole(dir.File(std::string(tag) + ".txt"));
    EXPECT_NE(std::string::npos, file.find("into the default file\n"));
}

TEST(LcUSysProcessTest, TagStopsAtTheFirstDotOfTheFileName)
{
    struct Case
    {
        const char *path;
        // Only dots after the last slash count: in /opt/a.b/viewer.bin.x the folder's dot is
        // ignored and the name is cut to viewer. A name starting with a dot, or a null path,
        // leaves just the number.
        const char *tag;
    } cases[] = {{"/usr/bin/viewer", "viewer17"},
                 {"/opt/a.b/viewer.bin.x", "viewer17"},
                 {"/opt/.hidden", "17"},
                 {"plain", "plain17"},
                 {nullptr, "17"}};
    for (const Case &c : cases) {
        char tag[64];
        LcUSysProcess::MakeTag(c.path, 17, tag, sizeof tag);
        EXPECT_STREQ(c.tag, tag) << (c.path ? c.path : "null");
    }
    // "viewer17" needs 9 bytes with its terminator. A buffer that is too small gives 0, not a
    // shortened tag.
    char small[4];
    EXPECT_EQ(0u, LcUSysProcess::MakeTag("/usr/bin/viewer", 17, small, sizeof small));
}

// A log folder that cannot be used is ordinary input: with no handler at all
// the process reports it and goes on, and a later SetLogDir retries.
void UnusableLogFolderChild(const std::string &usable)
{
    LcUError::RemoveHandler(-1, nullptr);
    LcUError::SetLogFileEnable(1);
    CHILD_CHECK(LogText().find("eWARNING: LcUError, \"Can't convert log dir name to mbs\"") !=
                std::string::npos);
    LcUError::SetLogDir(Wide("/nonexistent-tk-folder/sub").data());
    CHILD_CHECK(LogText().find("eWARNING: LcUError, \"Can't open log file "
                               "\"/nonexistent-tk-folder/sub/") != std::string::npos);
    // 0xD800 is the first half of a surrogate pair and must be followed by the second half. Here
    // 'b' follows, so the name has no valid conversion.
    const unsigned short bad[] = {'a', 0xD800, 'b', 0};
    LcUError::SetLogFile(bad);
    CHILD_CHECK(LogText().find("Can't convert log file name to mbs") != std::string::npos);
    // The failures leave the log file enabled, and this is what allows the later SetLogDir to try
    // again.
    CHILD_CHECK(LcUError::IsLogFileEnable() == 1);
    // The bad name has to go first, so that the retry uses the default name made from the process
    // tag.
    LcUError::SetLogFile(nullptr);
    LcUError::SetLogDir(Wide(usable).data());
    LcUError::Log("written after the retry\n");
    char tag[300];
    LcUSysProcess::ProcessTag(tag, sizeof tag);
    CHILD_CHECK(ReadWhole(usable + "/" + tag + ".txt").find("written after the retry") != std::string::npos);
    _exit(0);
}

TEST_F(LcUErrorTest, UnusableLogFolderDoesNotEndAnUnhandledProcess)
{
    ScratchDir dir;
    EXPECT_EXIT(UnusableLogFolderChild(dir.Path()), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- console

// The console is made once per process: run in a fresh one.
void ConsoleChild()
{
    ::testing::internal::CaptureStdout();
    LcUError::Log("console-before\n");
    LcUError::SetConsoleEnable(1);
    LcUError::Log("console-after\n");
    LcUError::SetConsoleEnable(0);
    LcUError::Log("console-off\n");
    std::string out = ::testing::internal::GetCapturedStdout();
    CHILD_CHECK(out.find("Init: LcUError") == 0);
    // Both texts must be adjacent: the first comes from the log replayed on enabling, the second
    // from the normal path, with nothing lost or repeated between them.
    CHILD_CHECK(out.find("console-before\nconsole-after\n") != std::string::npos);
    CHILD_CHECK(out.find("console-off\n") == std::string::npos);
    CHILD_CHECK(LcUError::IsConsoleEnable() == 0);
    _exit(0);
}

TEST_F(LcUErrorTest, ConsoleGetsTheWholeLogThenEachNewText)
{
    EXPECT_EXIT(ConsoleChild(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- message boxes

TEST(LcUErrorMessageBoxTest, FlagsAndAnswersConvert)
{
    struct Flags
    {
        // Button set 77 falls back to a plain OK box, and icons 0, 9 and -1 add no icon. A help
        // value of 0 or more adds the help flag; -1 and -5 do not.
        int buttons, icon, help;
        unsigned style;
    } flags[] = {
        {0, 0, -1, LcUError::eMB_ABORTRETRYIGNORE},
        {1, 1, -1, LcUError::eMB_ABORTRETRYIGNORE | LcUError::eMB_ICONINFORMATION},
        {2, 2, -1, LcUError::eMB_OK | LcUError::eMB_ICONQUESTION},
        {3, 3, 0, LcUError::eMB_OKCANCEL | LcUError::eMB_ICONWARNING | LcUError::eMB_HELP},
        {4, 4, 12, LcUError::eMB_RETRYCANCEL | LcUError::eMB_ICONERROR | LcUError::eMB_HELP},
        {5, 9, -5, LcUError::eMB_YESNO},
        {6, -1, -1, LcUError::eMB_YESNOCANCEL},
        {77, 0, -1, LcUError::eMB_OK},
    };
    for (const Flags &f : flags)
        EXPECT_EQ(f.style, LcUError::ConvertMBFlagsToWin32(f.buttons, f.icon, f.help))
            << f.buttons << "/" << f.icon << "/" << f.help;

    struct Answer
    {
        // The system's answer and the program's own number for it. Answers outside the table, such
        // as 0 and 99, become 1.
        int system, result;
    } answers[] = {{LcUError::eID_OK, 7},
                   {LcUError::eID_CANCEL, 3},
                   {LcUError::eID_ABORT, 2},
                   {LcUError::eID_RETRY, 8},
                   {LcUError::eID_IGNORE, 5},
                   {LcUError::eID_YES, 10},
                   {LcUError::eID_NO, 6},
                   {0, 1},
                   {99, 1}};
    for (const Answer &a : answers)
        EXPECT_EQ(a.result, LcUError::ConvertWin32MBResult(a.system)) << a.system;
}

int g_box_calls = 0;
int CountingBox(const char *, int, int, int)
{
    ++g_box_calls;
    // No converted answer has this value, so a test that sees 42 knows it came straight from this
    // function.
    return 42;
}

TEST(LcUErrorMessageBoxTest, BuiltInBoxesAnswerTheDefaultAndTheHookStays)
{
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(7, LcUError::MessageBoxA("question?", 2, 0, -1));  // OK
    EXPECT_EQ(10, LcUError::MessageBoxA("question?", 5, 2, -1)); // yes
    EXPECT_EQ(2, LcUError::MessageBoxA("question?", 0, 4, -1));  // abort
    const unsigned short empty[] = {0};
    // 0xDC00 is the second half of a surrogate pair without its first, so the text cannot be
    // converted. It gives 1, as the empty text does, and not a button's answer.
    const unsigned short broken[] = {'x', 0xDC00, 0};
    EXPECT_EQ(1, LcUError::MessageBoxA(empty, 2, 0, -1));
    EXPECT_EQ(1, LcUError::MessageBoxA(broken, 2, 0, -1));
    EXPECT_EQ(8, LcUError::MessageBoxA(Wide("wide").data(), 4, 0, -1)); // retry
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Tarnwick Skyrail: question?"));
    EXPECT_NE(std::string::npos, err.find("Tarnwick Skyrail: wide"));
}

// Installing message-box functions changes the process for good: in a child.
void MessageBoxHookChild()
{
    LcUError::SetMessageBoxFuncMbcs(CountingBox);
    CHILD_CHECK(LcUError::MessageBoxA("hooked", 0, 0, -1) == 42);
    CHILD_CHECK(g_box_calls == 1);
    // Installing null does not bring the built-in box back: from here on a call returns 0. The
    // narrow and the wide function are separate and must be cleared one by one.
    LcUError::SetMessageBoxFuncMbcs(nullptr);
    CHILD_CHECK(LcUError::MessageBoxA("none installed", 0, 0, -1) == 0);
    LcUError::SetMessageBoxFuncWcs(nullptr);
    CHILD_CHECK(LcUError::MessageBoxA(Wide("none").data(), 0, 0, -1) == 0);
    _exit(0);
}

TEST(LcUErrorMessageBoxTest, InstalledFunctionsReplaceTheBuiltInOnes)
{
    EXPECT_EXIT(MessageBoxHookChild(), ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- fatal path

void PostWithoutHandler(int severity)
{
    // Without this a handler in the slot for any severity could accept the post, and the fatal
    // path would not be reached.
    LcUError::RemoveHandler(-1, nullptr);
    LcUError::Post(severity, &s_test_component, "unhandled");
}

TEST_F(LcUErrorTest, UnhandledFatalPostEndsTheProcess)
{
    // The casts give the list a single element type, which the range loop needs. The unknown
    // severity 9 counts as fatal.
    for (int severity : {int(LcUError::eERROR), int(LcUError::ePRECONDITION), int(LcUError::eASSERT), 9}) {
        SCOPED_TRACE(severity);
        EXPECT_EXIT(PostWithoutHandler(severity), ::testing::KilledBySignal(SIGABRT), "");
    }
    // These severities may go unhandled: the process goes on and the log gets no "No handler for
    // error" line.
    for (int severity : {int(LcUError::eWARNING), int(LcUError::eDEBUG), int(LcUError::eINFO)}) {
        SCOPED_TRACE(severity);
        EXPECT_EXIT(
            {
                PostWithoutHandler(severity);
                CHILD_CHECK(LogText().find("No handler for error") == std::string::npos);
                _exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(LcUErrorTest, DefaultOverrideSwallowsFatalPosts)
{
    // An override built without arguments accepts fatal posts with and without a component. When
    // its scope ends, the empty slot must be empty again.
    EXPECT_EXIT(
        {
            LcUError::RemoveHandler(-1, nullptr);
            {
                LcUErrorOverride swallow;
                LcUError::Post(LcUError::eERROR, &s_test_component, "swallowed");
                LcUError::Post(LcUError::eASSERT, nullptr, "swallowed too");
            }
            CHILD_CHECK(LcUError::GetHandler(-1, nullptr) == nullptr);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

void LoudForceExit()
{
    // Written to stderr because EXPECT_EXIT matches its pattern against the child's stderr. That
    // is how the parent learns that the callback ran.
    fprintf(stderr, "force-exit callback ran\n");
}

TEST_F(LcUErrorTest, ForceExitRunsTheCallbackAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            LcUError::SetForceExitCB(LoudForceExit);
            LcUError::ForceExit();
        },
        ::testing::ExitedWithCode(1), "force-exit callback ran");
}

TEST_F(LcUErrorTest, UnhandledFatalPostWritesADump)
{
    ScratchDir dir;
    for (int severity : {int(LcUError::eERROR), int(LcUError::ePRECONDITION), int(LcUError::eASSERT)}) {
        SCOPED_TRACE(severity);
        // One file per severity, so a dump left by an earlier round cannot pass for this one.
        std::string path = dir.File("post" + std::to_string(severity) + ".dmp");
        // With a dump path set the child ends with exit code 1, not with SIGABRT as in the test
        // without one. The parent reads the file only after the child has ended.
        EXPECT_EXIT(
            {
                LcUError::SetDumpOnUnhandledException(path.c_str(), 1, 0, nullptr, nullptr);
                LcUError::RemoveHandler(-1, nullptr);
                LcUError::Post(severity, &s_test_component, "fatal number %d", severity);
            },
            ::testing::ExitedWithCode(1), "");
        DumpReading reading = ReadDumpFile(path);
        EXPECT_EQ(1, reading.result);
        EXPECT_NE(std::string::npos, reading.text.find("Dump written on request"));
        EXPECT_NE(std::string::npos, reading.text.find("\n\nLog Part 1\n"));
        // The post and the "No handler" line must both be in the stored log, so the dump has to be
        // written after they are logged.
        EXPECT_NE(std::string::npos,
                  reading.text.find("TestErrorComponent, \"fatal number " + std::to_string(severity) +
                                    "\"\nLcUError: No handler for error\n"));
    }
}

int Veto(const char *)
{
    // Returning 0 from this callback refuses the dump.
    return 0;
}

TEST_F(LcUErrorTest, VetoedDumpStillEndsTheProcessThroughForceExit)
{
    ScratchDir dir;
    std::string path = dir.File("vetoed.dmp");
    EXPECT_EXIT(
        {
            LcUError::SetDumpOnUnhandledException(path.c_str(), 1, 0, Veto, nullptr);
            LcUError::Abort();
        },
        ::testing::ExitedWithCode(1), "");
    // The exit code alone would be the same with a dump written, so the missing file is what shows
    // that the veto worked.
    EXPECT_FALSE(FileExists(path));
}

// ---------------------------------------------------------------- threads

int RepostAsInfo(int severity, const LcUComponent *component, int id, const void *, const char *text)
{
    // The handler is set for any severity, so its own eINFO post comes back to it. Without this
    // test each echo would trigger another one without end.
    if (severity == LcUError::eWARNING)
        LcUError::Post(LcUError::eINFO, component, id, nullptr, "echo %s", text);
    return 1;
}

TEST_F(LcUErrorTest, SeveralThreadsPostWholeLinesAndHandlersMayPostAgain)
{
    LcUError::SetHandler(RepostAsInfo, -1, &s_test_component);
    LcUError::ClearLogBuffer();
    // Gives 800 warnings and 800 echoes. At no more than 50 and 45 bytes a line that is at most
    // 76000 bytes, which fits into the first buffer; much larger numbers would break the check for
    // a single part.
    const int kThreads = 4, kPosts = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kPosts; ++i)
                LcUError::Post(LcUError::eWARNING, &s_test_component, "thread %d post %d", t, i);
        });
    }
    // All threads must be finished before the log is read, or the counts would be short.
    for (std::thread &thread : threads)
        thread.join();
    std::vector<std::string> parts = LogParts();
    LcUError::ClearLogBuffer();
    ASSERT_EQ(1u, parts.size()); // everything fitted into buffer A

    std::istringstream in(parts[0]);
    std::string line;
    int warnings = 0, echoes = 0;
    while (std::getline(in, line)) {
        int t, i;
        // sscanf already returns 2 once both numbers are read and does not notice a missing end.
        // The closing quote is therefore checked separately, and the test for an empty line must
        // come first because back() needs a character.
        bool closed = !line.empty() && line.back() == '"';
        if (closed && sscanf(line.c_str(), "eWARNING: TestErrorComponent, \"thread %d post %d", &t, &i) == 2)
            ++warnings;
        else if (closed && sscanf(line.c_str(), "TestErrorComponent, \"echo thread %d post %d", &t, &i) == 2)
            ++echoes;
        else
            ADD_FAILURE() << "torn line: " << line;
    }
    // Together with the check for torn lines, this shows that no post was lost, doubled or mixed
    // with another.
    EXPECT_EQ(kThreads * kPosts, warnings);
    EXPECT_EQ(kThreads * kPosts, echoes);
}

} // namespace
