// Points transformed per second by composite-transform kind: identity,
// translation, rotation, uniform scale, affine and general 4×4. Each run maps
// 1M points from one preallocated array into another; nothing is allocated
// inside the timed loop.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "box/LcLBox3f.h"
#include "transform/LcLTransform3f.h"

namespace
{

const int kPoints = 1 << 20;

// Built on the first call and shared by later runs, so every kind maps the same points and
// generating them stays outside the timed loop.
const std::vector<LcLPos3f> &Points()
{
    static const std::vector<LcLPos3f> points = [] {
        std::mt19937_64 gen(12345);
        std::uniform_real_distribution<double> d(-100.0, 100.0);
        std::vector<LcLPos3f> p(kPoints);
        for (LcLPos3f &q : p)
            q.SetValue(d(gen), d(gen), d(gen));
        return p;
    }();
    return points;
}

enum Kind
{
    eIdentity,
    eTranslation,
    eRotation,
    eUniformScale,
    eAffine,
    eGeneral
};

// Builds one representative transform per kind; eIdentity reaches the default branch and leaves t
// as constructed.
LcLTransform3f Make(int kind)
{
    LcLTransform3f t;
    LcLRotation3f r(LcLUnitVec3f(1, 2, 3), 0.7);
    switch (kind) {
    case eTranslation:
        t.MakeTranslation(LcLVec3f(1, 2, 3));
        break;
    case eRotation:
        t.MakeRotation(r);
        break;
    case eUniformScale:
        t.MakeUniformScale(2.5);
        break;
    case eAffine:
        // The uneven diagonal 2, 1, 3 and the off-diagonal 0.5 keep this from being a rotation or
        // a uniform scale.
        t.MakeAffine(LcLMatrix3f(r) * LcLMatrix3f(2, 0, 0, 0.5, 1, 0, 0, 0, 3), LcLVec3f(4, 5, 6));
        break;
    case eGeneral: {
        LcLMatrix4f m(r);
        // Points are row vectors, so an entry in the last column makes w depend on z: z = 50 gives
        // w = 50 * 0.01 + 1 = 1.5, which forces a divide.
        m[2][3] = 0.01;
        m[3][0] = 1.0;
        t.SetValue(m);
        break;
    }
    default:
        break;
    }
    return t;
}

void BM_TransformPoints(benchmark::State &state)
{
    const LcLTransform3f t = Make(int(state.range(0)));
    const std::vector<LcLPos3f> &in = Points();
    std::vector<LcLPos3f> out(kPoints);
    for (auto _ : state) {
        const LcLPos3f *src = in.data();
        LcLPos3f *dst = out.data();
        for (int i = 0; i < kPoints; ++i)
            dst[i] = src[i] * t;
        // Exposing the output pointer and then clobbering memory makes the compiler treat the
        // stores as observed; otherwise it could drop the loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kPoints));
}

// The box of a point set under each kind, as the pick traversals bound nodes.
void BM_TransformBoxes(benchmark::State &state)
{
    const LcLTransform3f t = Make(int(state.range(0)));
    LcLBox3f b(LcLPos3f(-1, -2, -3), LcLPos3f(4, 5, 6));
    for (auto _ : state) {
        // A single box is very little work, so each iteration does 1024 of them, and the item
        // count below must use the same number.
        for (int i = 0; i < 1024; ++i) {
            LcLBox3f r = b.TransformedBy(t);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}

void Kinds(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"kind"});
    // Relies on the enumerators being consecutive, with eIdentity first and eGeneral last; a kind
    // added between them is run without a change here.
    for (int k = eIdentity; k <= eGeneral; ++k)
        b->Arg(k);
}

} // namespace

BENCHMARK(BM_TransformPoints)->Apply(Kinds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformBoxes)->Apply(Kinds);
