// Generating a plant's geometry as simple primitives through automation
// (every fragment's GenerateSimplePrimitives called by dispatch id, handing
// each triangle to a C++ callback as three vertex objects) beside the plain
// loop a host would write instead: a drawing-layer sink over the same
// fragments' geometry. About one million triangles; each run prints
// triangles per second for both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "ItkSimplePrimitivesCB.h"
#include "KernelComponents.h"
#include "TkPlantBuilder.h"
#include "dispatch/LcAuDispatchImpl.h"
#include "fragment/tkOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "kernel/LcOpKernel.h"
#include "lock/LcOcomLockSet.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "resource/LcUResource.h"
#include "scene/LcOaGroup.h"
#include "standard/LcOpStandardElements.h"
#include "state/LcOpState.h"
#include "tests/lock/LockTestState.h"
#include "variant/LcAuVariant.h"

namespace
{
// Builds one plant, gathers its fragments into a flat list, then times two passes over that same
// list in each run. The first pass calls a wrapper per fragment through Invoke and counts
// triangles in a callback object; the second hands a sink straight to each fragment's geometry.
// Wrappers are made before the clock starts, so only the calls and the triangle delivery are
// measured. The lock set must be installed before the wrappers, which take their lock from it, and
// the wrappers are released before the plant they stand for.
constexpr DISPID kGenerate = 0x60030008;

// Counts what it is handed and looks at each triangle's first corner.
class CountingCallback : public LcAuDispatchImpl<ItkSimplePrimitivesCB>
{
public:
    CountingCallback() : LcAuDispatchImpl(kItkSimplePrimitivesCBTable) {}
    HRESULT Triangle(IDispatch *a, IDispatch *, IDispatch *) override
    {
        ++triangles;
        benchmark::DoNotOptimize(a);
        return S_OK;
    }
    // Lines, points and snap points are accepted but not counted, so the total can be compared
    // with the sink's triangles.
    HRESULT Line(IDispatch *, IDispatch *) override { return S_OK; }
    HRESULT Point(IDispatch *) override { return S_OK; }
    HRESULT SnapPoint(IDispatch *) override { return S_OK; }
    std::uint64_t triangles = 0;
};

// The plain loop: a sink that counts triangles and sums a coordinate.
class CountingSink : public ZuglSimplePrimitives
{
public:
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &, const ZuglSimpleVertex &) override
    {
        ++triangles;
        // The sum makes the loop read vertex data; it is handed to DoNotOptimize after timing so
        // the compiler must keep the work.
        sum += a.m_coord[0];
    }
    std::uint64_t triangles = 0;
    double sum = 0;
};

// Appends in depth-first order, a node's own fragments before its children's. The cast drops path
// entries of other kinds, and the pointers are borrowed from the scene.
void Fragments(const LcOaNode *node, std::vector<LcOaFragment *> *out)
{
    for (auto it = node->GetImplicitFragPathBegin(); it != node->GetImplicitFragPathEnd(); ++it)
        for (int i = 0; i < it->GetNumFragments(); ++i)
            if (auto *f = dynamic_cast<LcOaFragment *>(it->GetFragment(i)))
                out->push_back(f);
    if (node->IsGroup())
        for (const LcOaNode *child : static_cast<const LcOaGroup *>(node)->GetChildren())
            Fragments(child, out);
}

void GeneratePrimitives(benchmark::State &state)
{
    static benchmodel::KernelComponents components;
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(250000);
    root->Update();
    std::vector<LcOaFragment *> fragments;
    Fragments(root, &fragments);
    if (fragments.empty()) {
        state.SkipWithError("the plant has no fragments");
        root->Unref();
        return;
    }
    LockTestState review;
    InstallLockSet(&review);
    std::vector<IDispatch *> wrappers;
    for (LcOaFragment *f : fragments)
        wrappers.push_back(tkOaFragment::Make(f, LcOcomLockSet::Of(&review)->GetReadOnly()));
    auto *cb = new CountingCallback;

    using Clock = std::chrono::steady_clock;
    double automationNs = 0, plainNs = 0;
    std::uint64_t triangles = 0, plain = 0;
    for (auto _ : state) {
        // Reset for each run, so the count read after the loop is one run's, not a running total.
        cb->triangles = 0;
        const auto t0 = Clock::now();
        for (IDispatch *w : wrappers) {
            // Automation arguments go last first: the callback is the final parameter and the
            // integer 0 comes before it.
            LcAuVariant args[2];
            args[0].vt = VT_DISPATCH;
            args[0].pdispVal = cb;
            // The variant gives up a reference when it is destroyed, so it needs one besides that
            // held by cb until the end.
            cb->AddRef();
            args[1] = LcAuVariant::I4(0);
            DISPPARAMS params = {args, nullptr, 2, 0};
            LcAuVariant r;
            w->Invoke(kGenerate, DISPATCH_METHOD, &params, &r, nullptr, nullptr);
        }
        const auto t1 = Clock::now();
        CountingSink sink;
        for (LcOaFragment *f : fragments)
            if (const ZuglGeometry *g = f->Geometry())
                g->GenerateSimplePrimitives(&sink);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sink.sum);
        triangles = cb->triangles;
        plain = sink.triangles;
        automationNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["plain_triangles"] = static_cast<double>(plain);
    // The count is from one run but the time is from all: 1,000,000 triangles over 3 runs in 6e9
    // ns gives 500,000 per second.
    state.counters["automation_tris_per_s"] = static_cast<double>(triangles) * runs / (automationNs * 1e-9);
    state.counters["plain_tris_per_s"] = static_cast<double>(plain) * runs / (plainNs * 1e-9);
    state.counters["ratio"] = plainNs > 0 ? automationNs / plainNs : 0;
    for (IDispatch *w : wrappers)
        w->Release();
    cb->Release();
    root->Unref();
}

} // namespace

BENCHMARK(GeneratePrimitives)->Unit(benchmark::kMillisecond)->Iterations(3);
