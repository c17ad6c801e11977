// Faults inside a protected body come back to Try; unprotected faults write a
// crash dump and end the process.

#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <stdexcept>

#include "error/LcUError.h"
#include "error/LcUException.h"
#include "error/LcUExceptionHandler.h"
#include "ErrorTestUtil.h"

using namespace tkerrortest;

namespace
{

// Runs real processor faults and thrown exceptions through LcUExceptionHandler and checks which
// code, return value and dump come out. Body turns a lambda into a protected body: Try reaches it
// through IRun, and IRecover counts the recoveries. Faults that Try must catch mostly run in the
// test process itself. Those that must end the process run in a gtest death-test child, and the
// parent then reads the dump from a path chosen before the child started. LastException is shared
// by all bodies, so a test reads it straight after the Try it belongs to.
class Body : public LcUExceptionHandler
{
public:
    explicit Body(std::function<void()> run) : m_run(std::move(run)) {}
    // Never reset, so a Body that is used again adds up its recoveries: two faulting Try calls
    // leave 2 here.
    int m_recovered = 0;

protected:
    void IRun() override { m_run(); }
    void IRecover() override { ++m_recovered; }

private:
    std::function<void()> m_run;
};

// The faults are real processor faults: the sanitizers must not see them first.
volatile uintptr_t g_low_address = 16;

// Reading the address from a volatile keeps the compiler from seeing a constant bad pointer and
// dropping or replacing the store. Address 16 lies in the first page, which Linux normally leaves
// unmapped, so the write raises SIGSEGV with SEGV_MAPERR.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteToLowAddress()
{
    *reinterpret_cast<volatile int *>(g_low_address) = 1;
}

// Volatile, so the divisor is loaded at run time and the division cannot be folded away.
volatile int g_zero = 0;
volatile int g_quotient = 0;

// Relies on a processor that traps integer division by zero, as x86 does with SIGFPE. ARM64 gives
// 0 instead, and Try would then return 0.
__attribute__((noinline, no_sanitize("undefined"))) int DivideByZero()
{
    volatile int a = 7;
    g_quotient = a / g_zero;
    return g_quotient;
}

// Stays 0. Being volatile, it leaves the compiler a way out of the recursion that it cannot rule
// out.
volatile int g_stop_recursion = 0;

// Uses up the stack by at least 512 bytes a call. The index stays within pad because depth starts
// at 0 and the stack ends long before an int overflows.
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char pad[512];
    pad[depth % 512] = static_cast<char>(depth);
    if (g_stop_recursion)
        return 0;
    // Reading pad after the call keeps the frame alive; as a plain tail call this could become a
    // loop that uses no stack.
    return Recurse(depth + 1) + pad[depth % 512];
}

struct FaultCase
{
    const char *name;
    std::function<void()> body;
    // The code LastException must hold after the fault; 0 for a C++ exception that is not an
    // LcUException.
    unsigned code;
};

TEST(LcUExceptionHandlerTest, FaultsAndExceptionsComeBackToTry)
{
    const FaultCase cases[] = {
        {"access violation", WriteToLowAddress, LcUException::eACCESS_VIOLATION},
        {"integer division by zero", [] { (void)DivideByZero(); }, LcUException::eINT_DIVIDE_BY_ZERO},
        {"illegal instruction", [] { __builtin_trap(); }, LcUException::eILLEGAL_INSTRUCTION},
        {"thrown fault", [] { throw LcUException(LcUException::eFLT_OVERFLOW, nullptr); },
         LcUException::eFLT_OVERFLOW},
        {"C++ exception", [] { throw std::runtime_error("no"); }, 0},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        Body body(c.body);
        EXPECT_EQ(1, body.Try());
        EXPECT_EQ(1, body.m_recovered);
        // The last case expects 0 right after a case that left eFLT_OVERFLOW, so a code kept from
        // an earlier fault would show up here.
        EXPECT_EQ(c.code, LcUExceptionHandler::LastException().code());
    }
    // A second fault after the first is caught again.
    Body again(WriteToLowAddress);
    // The same signal must be deliverable again after a recovery. If it were still blocked, the
    // second SIGSEGV would kill the process instead of reaching Try.
    EXPECT_EQ(1, again.Try());
    EXPECT_EQ(1, again.Try());
    EXPECT_EQ(2, again.m_recovered);
}

TEST(LcUExceptionHandlerTest, NormalBodyReturnsZeroWithoutRecovery)
{
    int ran = 0;
    Body body([&] { ++ran; });
    EXPECT_EQ(0, body.Try());
    EXPECT_EQ(1, ran);
    EXPECT_EQ(0, body.m_recovered);
}

TEST(LcUExceptionHandlerTest, NestedTryCatchesInTheInnermost)
{
    Body inner(WriteToLowAddress);
    // Starts at -1, which neither outcome of Try gives, so an inner body that never ran is
    // noticed.
    int inner_result = -1;
    Body outer([&] { inner_result = inner.Try(); });
    // The inner Try uses up the fault and returns normally, so to the outer one its body simply
    // finished.
    EXPECT_EQ(0, outer.Try());
    EXPECT_EQ(1, inner_result);
    EXPECT_EQ(1, inner.m_recovered);
    EXPECT_EQ(0, outer.m_recovered);
}

TEST(LcUExceptionHandlerTest, FloatingPointEnvironmentIsRestored)
{
    int before = fegetround();
    Body body([] {
        // Changed before the fault, so leaving the body early would keep this rounding mode for
        // the rest of the thread unless Try puts the old one back.
        fesetround(FE_TOWARDZERO);
        WriteToLowAddress();
    });
    EXPECT_EQ(1, body.Try());
    EXPECT_EQ(before, fegetround());
}

TEST(LcUExceptionHandlerTest, ExceptionKeepsCodeAndAddress)
{
    int where = 0;
    LcUException e(LcUException::eSTACK_OVERFLOW, &where);
    LcUException copy = e;
    EXPECT_EQ(0xC00000FDu, copy.code());
    EXPECT_EQ(&where, copy.where());
    EXPECT_STREQ("unspecified Structured Exception", copy.what());
    struct Case
    {
        int signal, code;
        // Tells a stack overflow from another bad access, as both arrive as SIGSEGV with
        // SEGV_MAPERR: false gives 0xC0000005, true gives 0xC00000FD.
        bool overflow;
        unsigned result;
    } cases[] = {{SIGSEGV, SEGV_MAPERR, false, 0xC0000005u},
                 {SIGSEGV, SEGV_MAPERR, true, 0xC00000FDu},
                 {SIGFPE, FPE_INTDIV, false, 0xC0000094u},
                 {SIGFPE, FPE_FLTDIV, false, 0xC000008Eu},
                 {SIGBUS, BUS_ADRALN, false, 0x80000002u},
                 {SIGILL, ILL_PRVOPC, false, 0xC0000096u},
                 {SIGTERM, 0, false, 0u}};
    for (const Case &c : cases)
        EXPECT_EQ(c.result, LcUException::CodeFromSignal(c.signal, c.code, c.overflow)) << c.signal;
}

// Counts the rounds in which the overflow was caught, and passes the count through the thread's
// void pointer result; 2 means both.
void *OverflowTwice(void *)
{
    int results = 0;
    // A handler for an exhausted stack needs another stack to run on, and that must be usable
    // again after the first recovery. One round alone would not show it.
    for (int round = 0; round < 2; ++round) {
        Body body([] { (void)Recurse(0); });
        if (body.Try() == 1 && body.m_recovered == 1 &&
            LcUExceptionHandler::LastException().code() == LcUException::eSTACK_OVERFLOW)
            ++results;
    }
    return reinterpret_cast<void *>(static_cast<intptr_t>(results));
}

// Runs in a child: a stack overflow that were not caught would end the test run.
TEST(LcUExceptionHandlerTest, StackOverflowIsCaughtTwice)
{
    // The 1 MiB stack bounds the recursion to fewer than 2048 calls of 512 bytes or more. Status 3
    // marks a wrong count, as distinct from a child killed by a signal.
    EXPECT_EXIT(
        {
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setstacksize(&attr, 1 << 20);
            pthread_t thread;
            pthread_create(&thread, &attr, OverflowTwice, nullptr);
            void *results = nullptr;
            pthread_join(thread, &results);
            _exit(reinterpret_cast<intptr_t>(results) == 2 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- crash dumps of faults

struct CrashCase
{
    const char *name;
    void (*fault)();
    const char *expected;
};

// Gives DivideByZero the void signature that CrashCase::fault needs.
void FaultDivide()
{
    (void)DivideByZero();
}

TEST(LcUExceptionHandlerTest, UnprotectedFaultWritesADumpAndExits)
{
    ScratchDir dir;
    const CrashCase cases[] = {
        {"segv", WriteToLowAddress, "Signal 11 (code 1), exception 0xC0000005"},
        {"fpe", FaultDivide, "Signal 8 (code 1), exception 0xC0000094"},
    };
    for (const CrashCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.File(std::string(c.name) + ".dmp");
        // The log text is written before the fault so that the dump can be searched for it. Status
        // 1 shows that the crash handler ended the child, not the signal's default action.
        EXPECT_EXIT(
            {
                LcUError::RemoveHandler(-1, nullptr);
                LcUError::SetDumpOnUnhandledException(path.c_str(), 1, 0x21, nullptr, nullptr);
                LcUError::Log("before the fault\n");
                c.fault();
            },
            ::testing::ExitedWithCode(1), "");
        DumpReading reading = ReadDumpFile(path);
        EXPECT_EQ(1, reading.result);
        // On Linux, signal 11 with code 1 is SIGSEGV with SEGV_MAPERR, and signal 8 with code 1 is
        // SIGFPE with FPE_INTDIV.
        EXPECT_NE(std::string::npos, reading.text.find(c.expected)) << reading.text.substr(0, 600);
        EXPECT_NE(std::string::npos, reading.text.find("Backtrace:\n    #0 0x"));
        EXPECT_NE(std::string::npos, reading.text.find("before the fault\n"));
    }
}

// Accepts death by a signal as well as a nonzero exit status. A child killed by SIGSEGV has
// WIFEXITED false, so the answer is true.
bool DidNotExitCleanly(int status)
{
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Answering 0 from the callback before the dump declines it.
int RefuseDump(const char *)
{
    return 0;
}

void AfterDump(const char *path)
{
    // Goes to stderr because EXPECT_EXIT matches its pattern against what the child wrote there.
    fprintf(stderr, "after dump %s\n", path);
}

TEST(LcUExceptionHandlerTest, BeforeDumpCallbackCanLeaveTheFaultToTheSystem)
{
    ScratchDir dir;
    std::string path = dir.File("refused.dmp");
    // The _exit(0) is reached only if the fault did not end the child, and DidNotExitCleanly turns
    // that into a failure.
    EXPECT_EXIT(
        {
            LcUError::SetDumpOnUnhandledException(path.c_str(), 1, 0, RefuseDump, nullptr);
            WriteToLowAddress();
            _exit(0);
        },
        DidNotExitCleanly, "");
    EXPECT_FALSE(FileExists(path));

    std::string written = dir.File("written.dmp");
    // Here the second argument is 0, which leaves the log out of the dump; the checks on the
    // reading below depend on it.
    EXPECT_EXIT(
        {
            LcUError::SetDumpOnUnhandledException(written.c_str(), 0, 0, nullptr, AfterDump);
            WriteToLowAddress();
        },
        ::testing::ExitedWithCode(1), "after dump .*written.dmp");
    // Without the log the dump still has its system description, but ReadDump fails.
    DumpReading reading = ReadDumpFile(written);
    EXPECT_EQ(0, reading.result);
    EXPECT_NE(std::string::npos, reading.text.find("Signal 11"));
    EXPECT_EQ(std::string::npos, reading.text.find("Log Part"));
}

TEST(LcUExceptionHandlerTest, ClearingTheDumpPathRemovesTheCrashHandler)
{
    ScratchDir dir;
    std::string path = dir.File("cleared.dmp");
    // The second call, with a null path, must undo the first, so the fault ends the child without
    // leaving a file.
    EXPECT_EXIT(
        {
            LcUError::SetDumpOnUnhandledException(path.c_str(), 1, 0, nullptr, nullptr);
            LcUError::SetDumpOnUnhandledException(nullptr, 1, 0, nullptr, nullptr);
            WriteToLowAddress();
            _exit(0);
        },
        DidNotExitCleanly, "");
    EXPECT_FALSE(FileExists(path));
}

TEST(LcUExceptionHandlerTest, WriteDumpOnRequestEndsTheProcess)
{
    ScratchDir dir;
    std::string path = dir.File("request.dmp");
    // A dump that succeeds exits with status 1, so this call needs a child of its own.
    EXPECT_EXIT(
        {
            LcUError::Log("asked for a dump\n");
            LcUError::WriteDump(path.c_str(), 1, 0);
        },
        ::testing::ExitedWithCode(1), "");
    DumpReading reading = ReadDumpFile(path);
    EXPECT_EQ(1, reading.result);
    EXPECT_NE(std::string::npos, reading.text.find("Dump written on request"));
    EXPECT_NE(std::string::npos, reading.text.find("asked for a dump\n"));
    // A dump that cannot be written returns to the caller.
    LcUError::WriteDump("/nonexistent-tk-folder/x.dmp", 1, 0);
    // Runs in the test process itself: if the call did not return, the whole test run would end
    // here.
    LcUError::WriteDump("", 1, 0);
}

TEST(LcUExceptionHandlerTest, ComponentStartsWithLcUError)
{
    LcUExceptionHandler::Initialise();
    EXPECT_EQ(1, LcUExceptionHandler::IsInitialised());
    EXPECT_NE(nullptr, LcUError::FindComponent("LcUExceptionHandler"));
    LcUExceptionHandler::Terminate();
    EXPECT_EQ(0, LcUExceptionHandler::IsInitialised());
    // Only a lower bound, since other users may hold LcUError as well; ending the handler must not
    // take LcUError down with it.
    EXPECT_GE(LcUError::IsInitialised(), 1);
}

} // namespace
