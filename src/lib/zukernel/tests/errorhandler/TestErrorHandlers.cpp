// The ready-made error handlers: the logged text and its cut, which reports
// show a message box, and how the answers end or continue a child process
// (abort ends it with code 1 and never runs its exit handlers; retry traps
// only into a debugger that is attached).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "errorhandler/LcOpSecurity.h"

namespace
{

const std::string kChild = std::string(TK_BINARY_DIR) + "/testplugins/zukernel_errorhandler_child";

// The in-memory log as one text.
std::string LogText()
{
    std::string all;
    LcUError::OutputLogBuffer(
        [](const char *text, void *out) { static_cast<std::string *>(out)->append(text); }, &all);
    return all;
}

// Message boxes answered with a fixed answer and counted, put back after.
class Boxes
{
public:
    explicit Boxes(int answer)
    {
        s_answer = answer;
        s_texts.clear();
        LcUError::SetMessageBoxFuncWcs(&Show);
    }
    ~Boxes() { LcUError::SetMessageBoxFuncWcs(nullptr); }
    static inline std::vector<std::u16string> s_texts;

private:
    static int Show(const unsigned short *text, int buttons, int icon, int help)
    {
        EXPECT_EQ(buttons, 0);
        EXPECT_EQ(icon, 4);
        EXPECT_EQ(help, -1);
        s_texts.emplace_back(reinterpret_cast<const char16_t *>(text));
        return s_answer;
    }
    static inline int s_answer = 0;
};

class ErrorHandlers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUError::Initialise();
        m_component.Initialise("LcOpSecurityTest", __FILE__);
        LcUError::ClearLogBuffer();
    }
    void TearDown() override
    {
        m_component.Terminate();
        LcUError::Terminate();
    }
    LcUComponent m_component{};
};

struct ChildEnd
{
    int m_status = 0;
    std::string m_output;
};

// Runs the child program with a message-box answer and a severity; with
// traced, under this process as its debugger, counting the traps it stops
// at (each is passed over, so the child goes on).
ChildEnd RunChild(int answer, int severity, bool traced = false, int *traps = nullptr)
{
    ChildEnd end;
    int out[2];
    if (pipe(out) != 0)
        return end;
    std::string a = std::to_string(answer), s = std::to_string(severity);
    // The leak checker cannot run in a traced process; everything else of
    // the environment is passed on.
    std::string noLeaks = "ASAN_OPTIONS=detect_leaks=0";
    std::vector<char *> env;
    for (char **e = environ; *e; ++e)
        if (!traced || std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
            env.push_back(*e);
    if (traced)
        env.push_back(noLeaks.data());
    env.push_back(nullptr);
    char *argv[] = {const_cast<char *>(kChild.c_str()), a.data(), s.data(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(99);
        execve(kChild.c_str(), argv, env.data());
        _exit(98);
    }
    close(out[1]);
    int status = 0;
    for (;;) {
        if (waitpid(pid, &status, 0) < 0)
            break;
        if (!WIFSTOPPED(status))
            break;
        // Under the tracer: the stop at exec, then any trap of the handler;
        // a trap is passed over, any other signal delivered.
        int sig = WSTOPSIG(status);
        if (sig == SIGTRAP && traps)
            ++*traps;
        ptrace(PTRACE_CONT, pid, nullptr, sig == SIGTRAP ? nullptr : (void *)(long)sig);
    }
    end.m_status = status;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        end.m_output.append(buffer, (size_t)got);
    close(out[0]);
    return end;
}

} // namespace

TEST_F(ErrorHandlers, ReportsAreLoggedInOneLineOfTheirOwnForm)
{
    struct Case
    {
        int m_severity;
        const char *m_name;
    };
    const Case cases[] = {{0, "eERROR"}, {1, "eWARNING"}, {2, "ePRECONDITION"}, {3, "eASSERT"},
                          {4, "eDEBUG"}, {7, "UKNOWN"},   {-1, "UKNOWN"},       {5, "UKNOWN"}};
    for (const Case &c : cases) {
        LcUError::ClearLogBuffer();
        EXPECT_EQ(LcOpSecurity::BasicLogErrorHandler(c.m_severity, &m_component, -7,
                                                     reinterpret_cast<const void *>(0xbeef0), "disk full"),
                  1);
        std::string expected = std::string("Tarnwick: \n ") + c.m_name +
                               ": LcOpSecurityTest id(-7), data(beef0), \"disk full\"\n";
        EXPECT_NE(LogText().find(expected), std::string::npos) << c.m_severity << LogText();
    }
    LcUError::ClearLogBuffer();
    LcOpSecurity::BasicLogErrorHandler(0, nullptr, 3, nullptr, nullptr);
    EXPECT_NE(
        LogText().find(std::string(" eERROR: ") + LcOpSecurity::kNoComponentName + " id(3), data(0), \"\"\n"),
        std::string::npos);
}

TEST_F(ErrorHandlers, ALongReportIsCutToFitWithItsLineFeed)
{
    char text[LcOpSecurity::kTextSize];
    std::string message(2000, 'x');
    size_t length = LcOpSecurity::FormatReport(0, &m_component, 1, nullptr, message.c_str(), text);
    EXPECT_EQ(length, LcOpSecurity::kTextSize - 1);
    EXPECT_EQ(text[length - 1], '\n');
    EXPECT_EQ(text[length - 2], 'x');
    EXPECT_EQ(text[length], 0);

    LcOpSecurity::BasicLogErrorHandler(0, &m_component, 1, nullptr, message.c_str());
    std::string log = LogText();
    EXPECT_NE(log.find(std::string(text)), std::string::npos);
    EXPECT_EQ(log.find(message.substr(0, 1000)), std::string::npos);

    // A cut never leaves half of a character: "é" is two bytes, and the
    // text of 999 bytes would end inside one.
    std::string prefix = "Tarnwick: \n eERROR: LcOpSecurityTest id(1), data(0), \"";
    std::string accents = std::string(LcOpSecurity::kTextSize - 3 - prefix.size(), 'a');
    for (int i = 0; i < 10; ++i)
        accents += "\xc3\xa9";
    length = LcOpSecurity::FormatReport(0, &m_component, 1, nullptr, accents.c_str(), text);
    EXPECT_EQ(length, LcOpSecurity::kTextSize - 2);
    EXPECT_EQ(text[length - 2], 'a');
    EXPECT_EQ(text[length - 1], '\n');
}

TEST_F(ErrorHandlers, WarningsAndDebugLinesShowNoBoxEverythingElseDoes)
{
    struct Case
    {
        int m_severity;
        size_t m_boxes;
    };
    const Case cases[] = {{1, 0}, {4, 0}, {0, 1}, {2, 1}, {3, 1}, {7, 1}};
    for (const Case &c : cases) {
        Boxes boxes(5); // ignore
        LcUError::ClearLogBuffer();
        EXPECT_EQ(LcOpSecurity::BasicGUIErrorHandler(c.m_severity, &m_component, 2, nullptr, "shown?"), 1);
        EXPECT_EQ(Boxes::s_texts.size(), c.m_boxes) << c.m_severity;
        EXPECT_NE(LogText().find("\"shown?\"\n"), std::string::npos) << c.m_severity;
    }
    // The box shows the report without the log's line feed.
    Boxes boxes(5);
    LcOpSecurity::BasicGUIErrorHandler(0, &m_component, 2, nullptr, "caf\xc3\xa9");
    ASSERT_EQ(Boxes::s_texts.size(), 1u);
    EXPECT_EQ(Boxes::s_texts[0], u"Tarnwick: \n eERROR: LcOpSecurityTest id(2), data(0), \"caf\u00e9\"");

    // Without a message-box function the report is only logged.
    LcUError::SetMessageBoxFuncWcs(nullptr);
    LcUError::ClearLogBuffer();
    EXPECT_EQ(LcOpSecurity::BasicGUIErrorHandler(0, &m_component, 2, nullptr, "no box"), 1);
    EXPECT_NE(LogText().find("\"no box\"\n"), std::string::npos);
}

TEST(ErrorHandlerChild, AbortEndsTheProcessWithCodeOneAndRetryGoesOn)
{
    struct Case
    {
        int m_answer;
        int m_severity;
        int m_code;
        bool m_went_on;
    };
    const Case cases[] = {
        {2, 0, 1, false}, // abort
        {7, 3, 1, false}, // OK
        {8, 0, 0, true},  // retry without a debugger
        {5, 2, 0, true},  // ignore
        {2, 1, 0, true},  // a warning shows no box
    };
    for (const Case &c : cases) {
        ChildEnd end = RunChild(c.m_answer, c.m_severity);
        ASSERT_TRUE(WIFEXITED(end.m_status)) << c.m_answer << " status " << end.m_status;
        EXPECT_EQ(WEXITSTATUS(end.m_status), c.m_code) << c.m_answer;
        EXPECT_EQ(end.m_output.find("went on") != std::string::npos, c.m_went_on) << c.m_answer;
        // Ending at once runs no exit handler.
        EXPECT_EQ(end.m_output.find("exit handler ran") != std::string::npos, c.m_went_on) << c.m_answer;
        if (c.m_went_on) {
            EXPECT_NE(end.m_output.find("ErrorHandlerChild id(42), data(0), \"the report\"\n"),
                      std::string::npos);
        }
    }
}

TEST(ErrorHandlerChild, RetryTrapsIntoAnAttachedDebuggerOnly)
{
    int traps = 0;
    ChildEnd end = RunChild(8, 0, true, &traps);
    if (WIFEXITED(end.m_status) && WEXITSTATUS(end.m_status) == 99)
        GTEST_SKIP() << "tracing is not permitted here";
    ASSERT_TRUE(WIFEXITED(end.m_status)) << end.m_status;
    EXPECT_EQ(WEXITSTATUS(end.m_status), 0);
    // One stop when the program was executed, one for the break.
    EXPECT_EQ(traps, 2);
    EXPECT_NE(end.m_output.find("went on"), std::string::npos);

    // Ignore under the same debugger: only the stop at exec.
    traps = 0;
    end = RunChild(5, 0, true, &traps);
    ASSERT_TRUE(WIFEXITED(end.m_status));
    EXPECT_EQ(traps, 1);
}
