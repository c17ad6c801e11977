// Render threads shade on their own copies of the shading context: every
// colour of sixteen threads equals the one-thread result bit for bit.
#include "ShadingFixture.h"

#include <cmath>
#include <cstring>
#include <thread>

namespace
{

// Colour and reflectance that depend on the point, without logging (the
// threads share nothing they write).
LtStatus QuietColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = std::sin(g->s);
    g->Co[1] = std::cos(g->t);
    g->Co[2] = g->s * g->t;
    return 0;
}

// Scales the colour already in Co, so it must run after the colour stage. The factor lies between
// 0.1 and 0.9 and so never wipes a colour out.
LtStatus QuietReflectance(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    double lambert = std::fabs(std::cos(g->s + g->t)) * 0.8 + 0.1;
    for (double &c : g->Co)
        c *= lambert;
    return 0;
}

LtStatus Quiet(void *)
{
    return 0;
}

constexpr int kThreads = 16;
constexpr int kPoints = 100000;

// Walks s up from 0 to 99.999 while t falls from 70 to 0.0007, storing three doubles per point:
// point 10 fills out[30] to out[32].
void ShadePoints(RlShaderGlobals *g, std::vector<double> &out)
{
    out.resize(3 * kPoints);
    for (int p = 0; p < kPoints; ++p) {
        g->s = p * 1e-3;
        g->t = (kPoints - p) * 7e-4;
        RlShadePoint(g);
        for (int i = 0; i < 3; ++i)
            out[3 * p + i] = g->Co[i];
    }
}

} // namespace

TEST_F(ShadingTest, SixteenThreadsShadeAsOne)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(Quiet);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "quiet colour",
                                   .entries = {{2, reinterpret_cast<LtFunc>(QuietColour)}, {4, reset}}}),
              0u);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                   .name = "quiet reflectance",
                                   .entries = {{2, reinterpret_cast<LtFunc>(QuietReflectance)}, {4, reset}}}),
              0u);
    LtMaterial m = LiMaterialCreate();
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "quiet colour"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "quiet reflectance"), 0u);
    // Prepared and loaded before the threads start: they only read it.
    ASSERT_EQ(LiMaterialReset(m), 0u);
    context->imageShadingFlags = 2;
    ASSERT_EQ(RlMaterialStagesLoad(m, nullptr), 0u);
    std::vector<double> reference;
    ShadePoints(globals, reference);
    // Guards against every run agreeing on black. Point 10 has s = 0.01, so its first component is
    // about 0.01 times at least 0.1.
    ASSERT_NE(reference[3 * 10 + 0], 0.0);

    ASSERT_EQ(LiThreadBegin(), 0u);
    // Sized before the threads start, so each one fills its own element and the outer vector never
    // reallocates under them.
    std::vector<std::vector<double>> colours(kThreads);
    LtStatus copies[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Must run on the worker itself and before LiShaderGetGlobals, which then answers this
            // thread's globals rather than the main thread's.
            copies[t] = LiContextCopy();
            if (RlShaderGlobals *g = LiShaderGetGlobals(); copies[t] == 0 && g)
                ShadePoints(g, colours[t]);
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    // Called only after every worker has been joined and has destroyed its context.
    ASSERT_EQ(LiThreadEnd(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(copies[t], 0u);
        // A thread whose copy failed leaves its vector empty. Stopping here keeps memcmp from
        // reading past it.
        ASSERT_EQ(colours[t].size(), reference.size());
        // Compares bytes, so even a difference in the last bit of one component fails.
        EXPECT_EQ(std::memcmp(colours[t].data(), reference.data(), reference.size() * sizeof(double)), 0);
    }
    LiMaterialDestroy(m);
}
