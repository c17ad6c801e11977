// The review state's own hot paths, below the kernel.
//
// Lock table: one writer's write lock, Update and Unlock on a part that
// 1,000 watchers watch, so each round tells all of them; beside it the
// plain observer list a developer would write instead (a vector of
// std::function callbacks called in order), with the ratio.
//
// Undo: the prior state of the standard elements an edit touches (a saved
// views element of 400 views with comments and clip planes, the current
// view, the background and the culling settings) recorded into an undo
// context list, then compressed into one record on an undo stack, in MB/s
// of context bytes; beside it zlib's compress2 of the very same bytes at
// the same level, with the ratio.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRatioReporter.h"
#include "clip/LcOaClipPlane.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpLock.h"
#include "state/LcOpLockTable.h"
#include "state/LcOpNotify.h"
#include "undo/LcOpUndoBlockList.h"
#include "vector/LcLUnitVec3f.h"
#include "views/LcOpView.h"

namespace
{

// Times two hot paths against plain peers that do comparable work. The lock table benchmarks fill
// a table with notify locks before their loops, so only the writer's rounds are timed, and the
// watchers' counts then show whether the notifications arrived. The undo benchmarks share one set
// of elements, built on first use, and record it afresh in every iteration. The zlib peer takes
// its input by inflating a record that the undo list itself compressed. The entry point pairs each
// measured path with its peer by benchmark name.
constexpr int kWatchers = 1000;
constexpr int kSavedViews = 400;
constexpr unsigned kPart = LcOpPluginEnum::ePART_BACKGROUND;

// Does one increment per notification, the same work as a callback in BM_ObserverList, so the two
// timings differ by the cost of delivery. The count also lets the benchmark check that delivery
// happened.
class CountingWatcher : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override { ++m_count; }
    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *) override {}

    std::uint64_t m_count = 0;
};

class Writer : public LcOpNotify
{
public:
    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 0; }
    void Revoke(LcOpLock *) override {}
};

void BM_LockTableUpdate(benchmark::State &state)
{
    LcOpLockTable table;
    // Sized once and never grown, because the table is handed the address of each element and a
    // reallocation would leave those pointers dangling.
    std::vector<CountingWatcher> watchers(kWatchers);
    for (CountingWatcher &w : watchers)
        table.Lock(kPart, LcOpPluginEnum::eACCESS_NOTIFY, &w);
    Writer writer;
    for (auto _ : state) {
        // The update needs the lock that this call returns, so it has to sit between Lock and
        // Unlock. The watchers keep their notify locks on the same part throughout.
        LcOpLock *lock = table.Lock(kPart, LcOpPluginEnum::eACCESS_WRITE, &writer);
        table.Update(lock, kPart);
        table.Unlock(lock);
    }
    // One update per iteration means the last watcher registered must have counted at least as
    // many notifications as there were iterations.
    if (watchers.back().m_count < (std::uint64_t)state.iterations())
        state.SkipWithError("watchers were not told");
    // The library multiplies this value by the iterations and divides by the measured time: 1,000
    // watchers at 10 microseconds a round give 100 million notifications per second.
    state.counters["notifications/s"] =
        benchmark::Counter((double)kWatchers, benchmark::Counter::kIsIterationInvariantRate);
}

// The same round at doubling numbers of watchers: the time per watcher
// should stay flat.
void BM_LockTableUpdateScaling(benchmark::State &state)
{
    const int n = (int)state.range(0);
    LcOpLockTable table;
    std::vector<CountingWatcher> watchers((size_t)n);
    for (CountingWatcher &w : watchers)
        table.Lock(kPart, LcOpPluginEnum::eACCESS_NOTIFY, &w);
    Writer writer;
    for (auto _ : state) {
        LcOpLock *lock = table.Lock(kPart, LcOpPluginEnum::eACCESS_WRITE, &writer);
        table.Update(lock, kPart);
        table.Unlock(lock);
    }
    if (watchers.back().m_count < (std::uint64_t)state.iterations())
        state.SkipWithError("watchers were not told");
    // kInvert turns the rate into seconds per notification: 2,000 watchers at 20 microseconds a
    // round give 10 nanoseconds each.
    state.counters["s_per_watcher"] = benchmark::Counter(
        (double)n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ObserverList(benchmark::State &state)
{
    std::vector<std::uint64_t> counts(kWatchers);
    std::vector<std::function<void(unsigned)>> observers;
    // Each callback holds a reference into counts, which therefore gets its full size before the
    // first capture.
    for (std::uint64_t &c : counts)
        observers.push_back([&c](unsigned) { ++c; });
    for (auto _ : state) {
        for (const std::function<void(unsigned)> &o : observers)
            o(kPart);
        // Makes the compiler treat the counters as observed after every round, so it cannot merge
        // the increments of several rounds into one.
        benchmark::ClobberMemory();
    }
    state.counters["notifications/s"] =
        benchmark::Counter((double)kWatchers, benchmark::Counter::kIsIterationInvariantRate);
}

// The standard elements an edit of the review data touches, with realistic
// contents.
struct Elements
{
    Elements()
    {
        LcOpStandardElements::Initialise();
        static const unsigned short kComment[] = {'C', 'h', 'e', 'c', 'k', ' ', 't', 'h', 'e',
                                                  ' ', 'v', 'a', 'l', 'v', 'e', ' ', 'c', 'l',
                                                  'e', 'a', 'r', 'a', 'n', 'c', 'e', 0};
        for (int i = 0; i < kSavedViews; ++i) {
            LcOpView *view = new LcOpView();
            // Three digits keep the names distinct up to 1,000 views: i = 237 gives "View 237",
            // while i = 1000 would give "View 000" again.
            unsigned short name[] = {'V',
                                     'i',
                                     'e',
                                     'w',
                                     ' ',
                                     (unsigned short)('0' + i / 100 % 10),
                                     (unsigned short)('0' + i / 10 % 10),
                                     (unsigned short)('0' + i % 10),
                                     0};
            view->SetName(name);
            // The camera is changed in a local copy, so the new position reaches the view only
            // through SetCamera below.
            LcNvCamera camera = view->GetViewPoint().GetCamera();
            camera.SetPosition(LcLPos3f(i * 1.5, 20.0 - i, 3.0 + i % 7));
            view->EditViewPoint()->SetCamera(camera);
            // Views cycle through one, two and three planes, 799 over the 400 views. View 5 gets
            // three, with the distances 5, 6 and 7.
            for (int p = 0; p < 1 + i % 3; ++p)
                view->EditClipPlanes()->Edit(p)->m_plane =
                    LcLPlane3f(LcLUnitVec3f(0.0, 0.0, 1.0), (double)(i + p));
            view->AddComment(kComment, (std::uint64_t)i + 1);
            saved.Add(view);
        }
        background.SetColor(LcLVec3f(0.2, 0.3, 0.4));
        culling.SetAreaCullThreshold(0.001);
    }

    // Records the four elements into an empty context list.
    int Record(LcOpUndoBlockList *context) const
    {
        LcOpUndoWriteToken *token = context->BeginWrite(nullptr, LcOpElementRWContext::eACTION_DO);
        // The chain stops at the first element that fails to push, leaving the later ones out.
        int ok = context->PushElement(token, LcOpSavedViewsElement::GetClass(), &saved,
                                      LcOpPluginEnum::eLOCK_PARTS, nullptr) &&
                 context->PushElement(token, LcOpCurrentViewElement::GetClass(), &current,
                                      LcOpPluginEnum::eLOCK_PARTS, nullptr) &&
                 context->PushElement(token, LcOpBackgroundElement::GetClass(), &background,
                                      LcOpPluginEnum::eLOCK_PARTS, nullptr) &&
                 context->PushElement(token, LcOpCullingElement::GetClass(), &culling,
                                      LcOpPluginEnum::eLOCK_PARTS, nullptr);
        // EndWrite stands first so that it runs even after a failed push. With the operands
        // swapped, a failure would skip it and leave the write open.
        return context->EndWrite(token) && ok;
    }

    LcOpSavedViewsElement saved;
    LcOpCurrentViewElement current;
    LcOpBackgroundElement background;
    LcOpCullingElement culling;
};

const Elements &TheElements()
{
    // Built on the first call and kept until exit. Callers fetch it before their timed loops, so
    // filling the views is not measured.
    static const Elements elements;
    return elements;
}

void BM_UndoPush(benchmark::State &state)
{
    const Elements &e = TheElements();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Record expects an empty list, so each iteration makes a new one, and its construction
        // and destruction are part of the time.
        LcOpUndoBlockList context;
        if (!e.Record(&context))
            state.SkipWithError("record failed");
        bytes = context.GetSize();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["context_bytes"] = (double)bytes;
}

void BM_UndoPushAndCompress(benchmark::State &state)
{
    const Elements &e = TheElements();
    std::int64_t bytes = 0, compressed = 0;
    for (auto _ : state) {
        LcOpUndoBlockList context, stack;
        // Recording is timed together with compression here; BM_UndoPush gives the recording share
        // alone. The sizes are read after the push, which relies on the context still holding its
        // bytes.
        if (!e.Record(&context) || !stack.PushCompressed(nullptr, &context, "Edit"))
            state.SkipWithError("push failed");
        bytes = context.GetSize();
        compressed = stack.GetSize();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["ratio"] = compressed ? (double)bytes / (double)compressed : 0.0;
}

// The bytes the undo list compresses: its compressed record inflated.
std::vector<unsigned char> ContextBytes()
{
    LcOpUndoBlockList context, stack;
    TheElements().Record(&context);
    stack.PushCompressed(nullptr, &context, "Edit");
    std::vector<unsigned char> data;
    stack.CopyLastRecordData(&data);
    // uncompress takes the capacity in n and writes back the real length, to which the buffer is
    // then cut. Output more than 64 bytes beyond GetSize would not fit, and the result would be
    // empty.
    std::vector<unsigned char> plain((size_t)context.GetSize() + 64);
    uLongf n = (uLongf)plain.size();
    if (uncompress(plain.data(), &n, data.data(), (uLong)data.size()) != Z_OK)
        return {};
    plain.resize(n);
    return plain;
}

void BM_ZlibCompress2SameBytes(benchmark::State &state)
{
    std::vector<unsigned char> plain = ContextBytes();
    if (plain.empty()) {
        state.SkipWithError("no context bytes");
        return;
    }
    // compressBound gives the worst-case output size, so compress2 cannot run out of room, and the
    // buffer is allocated outside the timing.
    std::vector<unsigned char> out(compressBound((uLong)plain.size()));
    uLongf n = 0;
    for (auto _ : state) {
        // compress2 overwrites n with the compressed length, so the full capacity has to be
        // restored before each call.
        n = (uLongf)out.size();
        compress2(out.data(), &n, plain.data(), (uLong)plain.size(), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * (std::int64_t)plain.size());
    state.counters["ratio"] = n ? (double)plain.size() / (double)n : 0.0;
}

BENCHMARK(BM_LockTableUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ObserverList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LockTableUpdateScaling)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoPush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoPushAndCompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibCompress2SameBytes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // These strings must match the registered function names, so renaming a benchmark means
    // changing its pair too. The measured path comes first, its peer second.
    return BenchRatioReporter::RunAndPrint(
        argc, argv,
        {{"BM_LockTableUpdate", "BM_ObserverList"}, {"BM_UndoPushAndCompress", "BM_ZlibCompress2SameBytes"}});
}
