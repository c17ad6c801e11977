// The review kernel's hot paths.
//
// Notify: 1,000 watchers of a part hear 10,000 updates of one writer, each
// update a write lock, Update and Unlock as a tool makes them; beside it the
// plain observer list a developer would write instead (a vector of
// std::function callbacks called in order), with the ratio.
//
// Undo: 10,000 edits of a 1 KB element, each one undo step: the element's
// state recorded into the context list, compressed onto the undo list and
// the list kept within a 1 MB buffer (and, for the cost of trimming, within
// a buffer the steps never fill); beside it zlib's compress2 of the same
// context bytes, with the ratio.
//
// Path validation: a model change makes every selection, override and
// fragment shadow drop the paths it no longer finds; a validating model
// action refusing every other path of 50,000, 100,000 and 200,000, so the
// doublings show the growth; beside it std::erase_if over a std::vector of
// the same pointers, with the ratio at each size.
//
// Start-up: a process that starts and ends the review kernel as a viewing
// program does (the components, the built-in elements and plug-ins, the
// texts beside the libraries), beside a process of the same program that
// returns at once, so the ratio is what the kernel adds to starting a
// program; each is a fresh process, so nothing measured once per process is
// kept from an earlier run.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "TkViewingStart.h"
#include "action/LcOpModelAction.h"
#include "error/LcUError.h"
#include "bench/BenchRatioReporter.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementT.h"
#include "element/LcOpElementWriteContext.h"
#include "kernel/LcOpKernel.h"
#include "state/LcOpLock.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "undo/LcOpUndoBlockSink.h"

namespace
{

constexpr int kWatchers = 1000;
constexpr int kUpdates = 10000;
constexpr int kEdits = 10000;
constexpr int kRecordBytes = 1024;
constexpr unsigned kUndoBuffer = 1u << 20;

// A review element of 1 KB: a block of numbers like a saved view list's.
class BenchBlobElement : public LcOpElementT<BenchBlobElement>
{
public:
    static constexpr const char *kClassName = "BenchBlobElement";
    static const unsigned short *ClassUserName() { return nullptr; }
    static constexpr unsigned kClassFlags = 0x1;
    static constexpr LcOpPluginEnum::Part kClassPart = LcOpPluginEnum::ePART_NONE;
    static constexpr LcOpPluginEnum::LockType kClassLockType = LcOpPluginEnum::eLOCK_ELEMENT;

    void WriteContents(LcOpElementWriteContext *context, void *) const override
    {
        context->GetStream()->WriteNat8Array(m_bytes.data(), (long)m_bytes.size());
    }
    void ReadContents(LcOpElementReadContext *context, void *) override
    {
        context->GetStream()->ReadNat8Array(m_bytes.data(), (long)m_bytes.size());
    }

    std::vector<unsigned char> m_bytes = std::vector<unsigned char>(kRecordBytes);
};

class Counter : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override { ++m_count; }
    int RevokeOk(LcOpLock *) override { return 0; }
    void Revoke(LcOpLock *) override {}
    std::uint64_t m_count = 0;
};

void BM_KernelNotify(benchmark::State &state)
{
    LcOpKernel::Initialise();
    {
        // The watchers outlive the kernel, which tells them of its clearing.
        std::vector<Counter> watchers(kWatchers);
        Counter writer;
        LcOpKernel kernel;
        for (Counter &w : watchers)
            kernel.Lock(LcOpPluginEnum::ePART_BACKGROUND, LcOpState::eACCESS_NOTIFY, &w);
        for (auto _ : state) {
            for (int i = 0; i < kUpdates; ++i) {
                LcOpLock *lock =
                    kernel.Lock(LcOpPluginEnum::ePART_BACKGROUND, LcOpState::eACCESS_WRITE, &writer);
                kernel.Update(lock, LcOpPluginEnum::ePART_BACKGROUND);
                kernel.Unlock(lock);
            }
        }
        if (watchers[0].m_count < (std::uint64_t)state.iterations() * kUpdates)
            state.SkipWithError("a watcher missed an update");
        state.counters["notifications/s"] =
            benchmark::Counter((double)kWatchers * kUpdates, benchmark::Counter::kIsIterationInvariantRate);
    }
    LcOpKernel::Terminate();
}

void BM_ObserverListNotify(benchmark::State &state)
{
    std::vector<std::uint64_t> counts(kWatchers);
    std::vector<std::function<void(unsigned)>> observers;
    for (int i = 0; i < kWatchers; ++i)
        observers.push_back([&counts, i](unsigned) { ++counts[(size_t)i]; });
    for (auto _ : state)
        for (int i = 0; i < kUpdates; ++i)
            for (auto &observer : observers)
                observer(LcOpPluginEnum::ePART_BACKGROUND);
    benchmark::DoNotOptimize(counts.data());
    state.counters["notifications/s"] =
        benchmark::Counter((double)kWatchers * kUpdates, benchmark::Counter::kIsIterationInvariantRate);
}

// The element's contents of edit i: mostly small numbers and repeated
// fields, with a few random ones, as review data compresses.
void FillState(std::vector<unsigned char> *bytes, std::mt19937 *random, int edit)
{
    for (int i = 0; i < kRecordBytes; i += 4) {
        unsigned value = (unsigned)(i / 4 % 16) * 0x01000000u + (unsigned)edit % 97;
        if (i % 64 == 0)
            value = (*random)();
        std::memcpy(bytes->data() + i, &value, 4);
    }
}

// The context list's bytes of every edit, made by the kernel itself.
class RecordingKernel : public LcOpKernel
{
public:
    void EndEditEvent() override
    {
        if (m_keep) {
            const LcOpUndoBlockList &list = GetContextList();
            LcOpUndoBlockSink sink(&list, list.GetTail(), list.GetHead());
            std::vector<unsigned char> bytes;
            const unsigned char *block = nullptr;
            int size = 0;
            while (sink.ReadLock(&block, &size) && size > 0) {
                bytes.insert(bytes.end(), block, block + size);
                sink.ReadProcess(size);
            }
            m_contexts.push_back(std::move(bytes));
        }
        LcOpKernel::EndEditEvent();
    }
    int m_keep = 0;
    std::vector<std::vector<unsigned char>> m_contexts;
};

void RunEdits(RecordingKernel *kernel, const LcOpElementClass *c, Counter *tool)
{
    std::mt19937 random(7);
    for (int i = 0; i < kEdits; ++i) {
        kernel->BeginEdit("Edit");
        LcOpLock *lock = kernel->Lock(c, LcOpState::eACCESS_WRITE, tool, 0);
        BenchBlobElement *e = static_cast<BenchBlobElement *>(kernel->EditElement(c->GetIndex(), lock));
        FillState(&e->m_bytes, &random, i);
        kernel->Update(lock, LcOpPluginEnum::ePART_NONE);
        kernel->Unlock(lock);
        kernel->EndEdit();
    }
}

void BM_KernelUndoSteps(benchmark::State &state)
{
    LcOpKernel::Initialise();
    BenchBlobElement::Initialise();
    const LcOpElementClass *c = LcOpElement::GetClass(LcOpElement::FindElement(BenchBlobElement::kClassName));
    Counter tool;
    unsigned used = 0;
    const unsigned buffer = (unsigned)state.range(0);
    for (auto _ : state) {
        RecordingKernel kernel;
        kernel.SetUndoBufferSize(buffer);
        RunEdits(&kernel, c, &tool);
        used = kernel.GetUndoBufferUsed();
        if (used > buffer)
            state.SkipWithError("the undo buffer grew past its size");
    }
    state.counters["steps/s"] =
        benchmark::Counter((double)kEdits, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["buffer_used"] = used;
    BenchBlobElement::Terminate();
    LcOpKernel::Terminate();
}

void BM_ZlibCompressSameBytes(benchmark::State &state)
{
    LcOpKernel::Initialise();
    BenchBlobElement::Initialise();
    std::vector<std::vector<unsigned char>> contexts;
    {
        const LcOpElementClass *c =
            LcOpElement::GetClass(LcOpElement::FindElement(BenchBlobElement::kClassName));
        RecordingKernel kernel;
        kernel.m_keep = 1;
        Counter tool;
        RunEdits(&kernel, c, &tool);
        contexts.swap(kernel.m_contexts);
    }
    BenchBlobElement::Terminate();
    LcOpKernel::Terminate();
    std::vector<unsigned char> out(compressBound(64 * 1024));
    std::uint64_t compressed = 0, plain = 0;
    for (auto _ : state) {
        compressed = plain = 0;
        for (const std::vector<unsigned char> &bytes : contexts) {
            uLongf size = (uLongf)out.size();
            compress2(out.data(), &size, bytes.data(), (uLong)bytes.size(), Z_DEFAULT_COMPRESSION);
            compressed += size;
            plain += bytes.size();
        }
    }
    state.counters["steps/s"] =
        benchmark::Counter((double)kEdits, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["ratio"] = plain ? (double)plain / (double)compressed : 0.0;
}

BENCHMARK(BM_KernelNotify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObserverListNotify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KernelUndoSteps)->Arg(kUndoBuffer)->Arg(0x7FFFFFFF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompressSameBytes)->Unit(benchmark::kMillisecond);

// Paths are only compared, never followed: the address of the i-th byte of a
// buffer stands for path i, and the odd ones are refused.
class RefuseOdd : public LcOpModelAction
{
public:
    explicit RefuseOdd(const char *base) : LcOpModelAction(eVALIDATE), m_base(base) {}
    int PathValid(const LcOaPathLink *link) override
    {
        return ((reinterpret_cast<const char *>(link) - m_base) & 1) == 0;
    }

private:
    const char *m_base;
};

std::vector<const LcOaPathLink *> FakePaths(const std::vector<char> &buffer)
{
    std::vector<const LcOaPathLink *> paths;
    for (const char &c : buffer)
        paths.push_back(reinterpret_cast<const LcOaPathLink *>(&c));
    return paths;
}

void BM_ValidatePaths(benchmark::State &state)
{
    std::vector<char> buffer(size_t(state.range(0)));
    std::vector<const LcOaPathLink *> all = FakePaths(buffer);
    RefuseOdd action(buffer.data());
    for (auto _ : state) {
        LcUConstPtrVector<LcOaPathLink> paths(all.data(), all.data() + all.size());
        action.Apply(&paths);
        if (paths.Size() != int(all.size() / 2))
            state.SkipWithError("wrong number of paths kept");
        benchmark::DoNotOptimize(paths.Begin());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_EraseIfPaths(benchmark::State &state)
{
    std::vector<char> buffer(size_t(state.range(0)));
    std::vector<const LcOaPathLink *> all = FakePaths(buffer);
    const char *base = buffer.data();
    for (auto _ : state) {
        std::vector<const LcOaPathLink *> paths(all);
        std::erase_if(paths, [base](const LcOaPathLink *link) {
            return ((reinterpret_cast<const char *>(link) - base) & 1) != 0;
        });
        benchmark::DoNotOptimize(paths.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(BM_ValidatePaths)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EraseIfPaths)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The arguments that make this program a start-up child instead of running
// benchmarks.
constexpr const char *kStartKernelArg = "--start-kernel-and-exit";
constexpr const char *kBareArg = "--exit-at-once";

// What a viewing program starts before it opens a document and ends after.
int StartAndEndKernel()
{
    TkStartViewing();
    TkEndViewing();
    return 0;
}

// Runs this program again with one argument and waits for it; the exit
// status, or -1 when it could not be started.
int RunChild(const char *arg)
{
    char self[] = "/proc/self/exe";
    char *argv[] = {self, const_cast<char *>(arg), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RunChildren(benchmark::State &state, const char *arg)
{
    for (auto _ : state) {
        if (RunChild(arg) != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
    }
}

void BM_KernelStartUpProcess(benchmark::State &state)
{
    RunChildren(state, kStartKernelArg);
}

void BM_BareProcess(benchmark::State &state)
{
    RunChildren(state, kBareArg);
}

BENCHMARK(BM_KernelStartUpProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], kStartKernelArg) == 0)
        return StartAndEndKernel();
    if (argc == 2 && std::strcmp(argv[1], kBareArg) == 0)
        return 0;
    return BenchRatioReporter::RunAndPrint(argc, argv,
                                           {{"BM_KernelNotify", "BM_ObserverListNotify"},
                                            {"BM_KernelStartUpProcess/real_time", "BM_BareProcess/real_time"},
                                            {"BM_KernelUndoSteps/1048576", "BM_ZlibCompressSameBytes"},
                                            {"BM_KernelUndoSteps/2147483647", "BM_ZlibCompressSameBytes"},
                                            {"BM_ValidatePaths/50000", "BM_EraseIfPaths/50000"},
                                            {"BM_ValidatePaths/100000", "BM_EraseIfPaths/100000"},
                                            {"BM_ValidatePaths/200000", "BM_EraseIfPaths/200000"}},
                                           {30, 26, 10, 2, "ms"});
}
