// "local auto axis" on primitives with transforms: a primitive whose "P"
// is the world point is projected in its own coordinates stretched by its
// scale factors, and ds, dt undo the factors; a primitive without that
// flag, or one whose transform cannot be taken apart, sees factors of 1,
// whatever was evaluated before. Sixteen threads evaluate one instance on
// two primitives at once and get the application thread's answers.
#include "TextureSpaceFixture.h"

#include <cmath>
#include <limits>
#include <thread>

namespace
{

using LocalAutoAxisTest = TextureSpaceTest;

constexpr double kAny = std::numeric_limits<double>::quiet_NaN();

struct Result
{
    double s, t, ds, dt, dPds[3], dPdt[3];
    bool operator==(const Result &) const = default;
};

Result EvaluateOn(LtShader space, LtPrimitive primitive, const double *P, const double *N)
{
    SpaceGlobals globals;
    RlShaderGlobals *g = globals.Point();
    g->prim = primitive;
    for (int i = 0; i < 3; ++i) {
        g->P[i] = P[i];
        g->N[i] = N[i];
    }
    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(space)[0]);
    evaluate(LiShaderGetShaderPrototype(space), g, RlShaderGetDataFast(space));
    Result r{g->s, g->t, g->ds, g->dt, {}, {}};
    for (int i = 0; i < 3; ++i) {
        r.dPds[i] = g->dPds[i];
        r.dPdt[i] = g->dPdt[i];
    }
    return r;
}

TEST_F(LocalAutoAxisTest, ScaleFactorsOfTheShadedPrimitiveOnly)
{
    LtShader space = Space("local auto axis");
    ASSERT_NE(space, nullptr);
    ASSERT_EQ(SetReal(space, "scale", 3), 0u);
    ASSERT_EQ(LiShaderReset(space), 0u);
    LtTransform twice = Scaling(2, 1, 1), stretched = Scaling(2, 4, 5);
    // Scale factors beyond the doubles: a transform that cannot be taken
    // apart.
    LtTransform overflowing = Scaling(1e200, 1, 1);
    ASSERT_NE(overflowing, nullptr);
    ASSERT_EQ(LiTransformScale(overflowing, 1e200, 1, 1), 0u);
    ASSERT_TRUE(twice && stretched);
    double components[16];
    ASSERT_NE(LiTransformGetComponents(overflowing, components) & 2, 0u);
    LtPrimitive world = Placed(twice, true), worldStretched = Placed(stretched, true);
    LtPrimitive local = Placed(twice, false), worldOverflowing = Placed(overflowing, true);
    LtPrimitive bare = Placed(nullptr, false);
    for (LtTransform t : {twice, stretched, overflowing})
        LiTransformDestroy(t);
    const double alongX[3] = {1, 0, 0}, alongZ[3] = {0, 0, 1};
    const double P[3] = {4, 6, 9};
    const struct
    {
        const char *what;
        LtPrimitive primitive;
        const double *N;
        double s, t, ds, dt;
    } kCases[] = {
        // q = M^-1 P stretched back by the factors: the world point here.
        {"x, scaled by 2 along x", world, alongX, 6 / 3.0, -9 / 3.0, 3 / 1.0, 3 / 1.0},
        {"z, scaled by 2 along x", world, alongZ, 4 / 3.0, -6 / 3.0, 3 / 2.0, 3 / 1.0},
        // Evaluated right after a flagged primitive: its factors are not
        // this primitive's.
        {"without the flag", local, alongZ, 4 / 3.0, -6 / 3.0, 3, 3},
        {"z, scaled by 2, 4, 5", worldStretched, alongZ, 4 / 3.0, -6 / 3.0, 3 / 2.0, 3 / 4.0},
        {"x, scaled by 2, 4, 5", worldStretched, alongX, 6 / 3.0, -9 / 3.0, 3 / 4.0, 3 / 5.0},
        // No decomposition: factors of 1, never what a failed one left.
        {"no scale factors", worldOverflowing, alongZ, kAny, kAny, 3, 3},
        {"no transform", bare, alongZ, 4 / 3.0, -6 / 3.0, 3, 3},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        const Result r = EvaluateOn(space, c.primitive, P, c.N);
        if (!std::isnan(c.s)) {
            EXPECT_DOUBLE_EQ(r.s, c.s);
            EXPECT_DOUBLE_EQ(r.t, c.t);
        }
        EXPECT_DOUBLE_EQ(r.ds, c.ds);
        EXPECT_DOUBLE_EQ(r.dt, c.dt);
    }
    // Evaluation leaves the instance as its prepare did.
    const LtNat32 kPrimitiveSlot = 2;
    LtData cached{};
    RlShaderDataGetItem(RlShaderGetDataFast(space), kRlStUniform, kPrimitiveSlot, &cached);
    EXPECT_EQ(cached.value.ptr, nullptr);
    for (LtNat32 slot = 3; slot < 6; ++slot) {
        LtData factor{};
        RlShaderDataGetItem(RlShaderGetDataFast(space), kRlStUniform, slot, &factor);
        EXPECT_EQ(factor.value.d, 1.0) << slot;
    }
}

// One instance, sixteen threads, two primitives with different scales
// taken in turn: every thread's answers are the application thread's, bit
// for bit (and the run is clean under ThreadSanitizer).
TEST_F(LocalAutoAxisTest, SixteenThreadsShareOneInstance)
{
    constexpr int kThreads = 16, kPoints = 2000;
    LtShader space = Space("local auto axis");
    ASSERT_NE(space, nullptr);
    ASSERT_EQ(LiShaderReset(space), 0u);
    LtTransform a = Scaling(2, 3, 0.5), b = Scaling(0.25, 1, 7);
    ASSERT_TRUE(a && b);
    const LtPrimitive primitives[2] = {Placed(a, true), Placed(b, true)};
    LiTransformDestroy(a);
    LiTransformDestroy(b);
    auto run = [&](int offset, std::vector<Result> &out) {
        out.resize(kPoints);
        for (int p = 0; p < kPoints; ++p) {
            const double angle = p * 0.37;
            const double P[3] = {std::cos(angle) * 3, std::sin(angle) * 2, 0.01 * p};
            const double N[3] = {std::sin(angle * 1.3), std::cos(angle * 0.7), 0.5};
            out[p] = EvaluateOn(space, primitives[(p + offset) % 2], P, N);
        }
    };
    std::vector<Result> even, odd;
    run(0, even);
    run(1, odd);
    std::vector<std::vector<Result>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { run(t % 2, results[t]); });
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t) {
        const std::vector<Result> &reference = t % 2 ? odd : even;
        for (int p = 0; p < kPoints; ++p)
            ASSERT_TRUE(results[t][p] == reference[p]) << "thread " << t << " point " << p;
    }
    // The two primitives' factors differ, so a shared cache would show.
    EXPECT_NE(even[0].ds, odd[0].ds);
}

} // namespace
