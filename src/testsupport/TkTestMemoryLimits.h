// TkTestMemoryLimits: a window program run under a table of address-space
// limits, as `prlimit --as` runs it. Each run must end one of two ways:
// the program exits with status 1 saying, in its own words, that memory is
// short ("<program>: not enough memory ..."), or its window comes up and
// draws its model and stays until the test ends it. Never a signal, and never the raw lines of
// the layers below (Qt's failed picture segment or thread, the base
// library's failed thread).
//
// The program classes of the window programs' test kits fit: Start(args,
// addressSpace), Running(), Wait(), Kill(), Pid() and Errors().
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TkTestRunProgram.h"

// The limits, in tenths of a gigabyte: 0.5 GB to 1.3 GB.
inline const std::vector<int> &TkTestMemoryLimitTenths()
{
    static const std::vector<int> tenths{5, 6, 7, 8, 9, 10, 11, 12, 13};
    return tenths;
}

enum class TkTestLimitEnd
{
    eREFUSED,
    eWINDOW
};

// The id of a visible window of the process with a title matching title;
// "" when there is none.
inline std::string TkTestVisibleWindow(pid_t pid, const std::string &title)
{
    std::string out;
    TkTestRunProgram(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", title}, &out);
    return out.substr(0, out.find('\n'));
}

// The limit of tenths / 10 GB in bytes, and its name in a run's failures.
inline std::uint64_t TkTestLimitBytes(int tenths)
{
    return std::uint64_t(tenths) * (1ull << 30) / 10;
}
inline std::string TkTestLimitName(const std::string &row, int tenths)
{
    return row + ", " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " GB: ";
}

// No line of the layers below the program in its standard error errors:
// Qt's failed picture segment or thread, the base library's failed thread.
inline void TkTestExpectOwnLines(const std::string &errors, const std::string &run)
{
    for (const char *raw : {"failed to mmap segment", "Can't create thread", "Thread creation error"})
        EXPECT_EQ(errors.find(raw), std::string::npos) << run << "a line not of the program's own\n"
                                                       << errors;
}

// Runs the program with args under tenths / 10 GB of address space until it
// has ended or shows its window titled title and drawn(window id) holds
// (then ends it), checking how it ended; the failures name row.
template <class Program>
TkTestLimitEnd TkTestRunUnderLimit(Program &program, const std::vector<std::string> &args, int tenths,
                                   const std::string &name, const std::string &title,
                                   const std::function<bool(const std::string &)> &drawn,
                                   const std::string &row)
{
    const std::uint64_t limit = TkTestLimitBytes(tenths);
    const std::string run = TkTestLimitName(row, tenths);
    EXPECT_TRUE(program.Start(args, limit)) << run << "not started";
    // The guard only ends a run that hangs; the wait is on the condition.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string window;
    while (program.Running() && (window = TkTestVisibleWindow(program.Pid(), title)).empty() &&
           std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    bool shown = false;
    while (!window.empty() && program.Running() && !(shown = drawn(window)) &&
           std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool hung = program.Running() && !shown;
    program.Kill();
    const int status = program.Wait();
    const std::string errors = program.Errors();
    TkTestExpectOwnLines(errors, run);
    EXPECT_FALSE(hung) << run << "neither the drawn window nor the end came\n" << errors;
    if (shown) {
        // Ended by the test, not by a fault after the window showed.
        EXPECT_EQ(status, 128 + SIGTERM) << run << "status " << status << " once the window showed\n"
                                         << errors;
        return TkTestLimitEnd::eWINDOW;
    }
    EXPECT_EQ(status, 1) << run << "status " << status << (status > 128 ? " (a signal)" : "") << "\n"
                         << errors;
    EXPECT_NE(errors.find(name + ": not enough memory"), std::string::npos)
        << run << "no message of the program's own that memory is short\n"
        << errors;
    return TkTestLimitEnd::eREFUSED;
}

// Runs the whole table of limits, a new program from make() for each run,
// with threads renderer threads (LP_NUM_THREADS, which make() sets), and
// prints how each run ended. The smallest limit leaves no room for the
// OpenGL context; the largest has room for the window and its model.
template <class MakeProgram>
void TkTestRunLimitTable(const MakeProgram &make, const std::vector<std::string> &args,
                         const std::string &name, const std::string &title,
                         const std::function<bool(const std::string &)> &drawn, int threads)
{
    const std::string row = std::to_string(threads) + " threads";
    std::vector<TkTestLimitEnd> ends;
    for (int tenths : TkTestMemoryLimitTenths()) {
        auto program = make();
        ends.push_back(TkTestRunUnderLimit(*program, args, tenths, name, title, drawn, row));
    }
    std::printf("%s, %s:", name.c_str(), row.c_str());
    for (std::size_t i = 0; i < ends.size(); ++i)
        std::printf(" %.1f GB %s", TkTestMemoryLimitTenths()[i] / 10.0,
                    ends[i] == TkTestLimitEnd::eWINDOW ? "drawn" : "refused");
    std::printf("\n");
    EXPECT_EQ(ends.front(), TkTestLimitEnd::eREFUSED) << row;
    EXPECT_EQ(ends.back(), TkTestLimitEnd::eWINDOW) << row;
}

// Runs a new program from make() with args under each limit of the table
// in turn, from the smallest, until one shows its window titled title, and
// answers that program, still running, with the window's id and the limit
// in tenths of a gigabyte: the smallest limit the window needs, which
// leaves the least room for a model. Every run before ended with status 1
// and the program's own message that memory is short. Null when no run
// showed the window.
template <class MakeProgram>
auto TkTestFirstWindowUnderLimits(const MakeProgram &make, const std::vector<std::string> &args,
                                  const std::string &name, const std::string &title, std::string *window,
                                  int *tenths) -> decltype(make())
{
    for (int t : TkTestMemoryLimitTenths()) {
        auto program = make();
        const std::string run = TkTestLimitName("the first window", t);
        EXPECT_TRUE(program->Start(args, TkTestLimitBytes(t))) << run << "not started";
        // The guard only ends a run that hangs; the wait is on the condition.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        std::string shown;
        while (program->Running() && (shown = TkTestVisibleWindow(program->Pid(), title)).empty() &&
               std::chrono::steady_clock::now() < guard)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!shown.empty() && program->Running()) {
            *window = shown;
            *tenths = t;
            return program;
        }
        const bool hung = program->Running();
        program->Kill();
        const int status = program->Wait();
        const std::string errors = program->Errors();
        TkTestExpectOwnLines(errors, run);
        EXPECT_FALSE(hung) << run << "neither the window nor the end came\n" << errors;
        EXPECT_EQ(status, 1) << run << "status " << status << (status > 128 ? " (a signal)" : "") << "\n"
                             << errors;
        EXPECT_NE(errors.find(name + ": not enough memory"), std::string::npos)
            << run << "no message of the program's own that memory is short\n"
            << errors;
    }
    return nullptr;
}

// Waits, with the guard of the runs, until program (whose window shows)
// says on standard error "<name>: N items of "<document>" are not drawn:
// not enough memory for their geometry." and answers N; 0, with a failure
// naming run, when it ended or the guard ran out first, or N is none.
template <class Program>
int TkTestWaitForGeometryWithoutMemory(Program &program, const std::string &name, const std::string &document,
                                       const std::string &run)
{
    const std::string told =
        "items of \"" + document + "\" are not drawn: not enough memory for their geometry.";
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    std::string errors;
    while ((errors = program.Errors()).find(told) == std::string::npos && program.Running() &&
           std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::size_t at = errors.find(told);
    const std::size_t line = at == std::string::npos ? at : errors.rfind(name + ": ", at);
    const int count = line == std::string::npos ? 0 : std::atoi(errors.c_str() + line + name.size() + 2);
    EXPECT_GT(count, 0) << run << "no report of geometry without memory\n" << errors;
    EXPECT_TRUE(program.Running()) << run << "ended after the window showed\n" << errors;
    return count;
}

// Ends program, whose window showed and stayed, checking that it was still
// running (the test's SIGTERM ended it, no signal of its own) and said
// nothing of the layers below.
template <class Program>
void TkTestEndShownRun(Program &program, const std::string &run)
{
    EXPECT_TRUE(program.Running()) << run << program.Errors();
    program.Kill();
    EXPECT_EQ(program.Wait(), 128 + SIGTERM) << run << program.Errors();
    TkTestExpectOwnLines(program.Errors(), run);
}
