// The lights shading in render threads: every thread works on its own
// copy of the shading context, whose light groups hold aliases of the
// lights' records; each alias makes its own sample and the eye light keeps
// its own eye in its thread's pool. Eight threads light the same points
// with a spot, a point, a distant and the eye light and sum the Lambert
// terms; each thread's sums equal those of the application thread, bit
// for bit.
#include "LightFixture.h"
#include "TestLights.h"

#include <cstring>
#include <thread>

namespace
{

using LightThreadTest = LightTest;

TEST_F(LightThreadTest, EightThreadsLightPointsAsOne)
{
    constexpr int kThreads = 8, kPoints = 4000;
    LtShader spot = Light("spot"), point = Light("point"), distant = Light("distant"), eye = Light("eye");
    ASSERT_TRUE(spot && point && distant && eye);
    ASSERT_EQ(Set(spot, "location", Triple(LtTypePoint, 0, 0, 6)), 0u);
    ASSERT_EQ(SetReal(spot, "cone angle", 90), 0u);
    ASSERT_EQ(SetReal(spot, "cone delta angle", 20), 0u);
    ASSERT_EQ(Set(point, "location", Triple(LtTypePoint, 3, -2, 4)), 0u);
    ASSERT_EQ(SetWord(point, "fall off", LtTypeEnum, 3), 0u);
    ASSERT_EQ(Set(distant, "location", Triple(LtTypePoint, -1, 2, 3)), 0u);
    ASSERT_EQ(SetReal(distant, "intensity", 0.5), 0u);
    RlGenericReference *list = nullptr;
    for (LtShader s : {spot, point, distant, eye})
        list =
            list ? LiGenericReferenceAppend(list, LiGenericReferenceCreate(s)) : LiGenericReferenceCreate(s);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    RlShaderGlobals *globals = LiShaderGetGlobals();
    ASSERT_NE(globals, nullptr);
    for (int i = 0; i < 3; ++i)
        globals->E[i] = i == 2 ? 8 : 0.5;
    LtNat32 flags = 0;
    ASSERT_EQ(LiLightShadingBegin(0, &flags), 0u);
    EXPECT_EQ(flags & 0x2, 0x2u);
    auto lightPoints = [](RlShaderGlobals *g, std::vector<double> &out) {
        out.resize(3 * kPoints);
        g->N = g->storageN;
        g->P = g->storageP;
        for (int p = 0; p < kPoints; ++p) {
            const double a = p * 1e-3;
            g->P[0] = std::cos(a) * 2;
            g->P[1] = std::sin(a) * 2;
            g->P[2] = 0.1 * std::sin(7 * a);
            g->N[0] = std::sin(a) * 0.6;
            g->N[1] = 0;
            g->N[2] = 0.8;
            RlLightGroupsClearEvaluated(g->context);
            TestLambertSum(g, &out[3 * p]);
        }
    };
    std::vector<double> reference;
    ASSERT_EQ(LiLightShadingThreadBegin(&flags), 0u);
    lightPoints(globals, reference);
    ASSERT_EQ(LiLightShadingThreadEnd(), 0u);
    double total = 0;
    for (double v : reference)
        total += v;
    ASSERT_GT(total, 0.0);

    ASSERT_EQ(LiThreadBegin(), 0u);
    std::vector<std::vector<double>> colours(kThreads);
    LtStatus copies[kThreads] = {}, begins[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            copies[t] = LiContextCopy();
            LtNat32 word = 0;
            begins[t] = LiLightShadingThreadBegin(&word);
            if (RlShaderGlobals *g = LiShaderGetGlobals(); copies[t] == 0 && g)
                lightPoints(g, colours[t]);
            LiLightShadingThreadEnd();
            LiContextDestroy();
        });
    for (std::thread &t : threads)
        t.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(LiLightShadingEnd(), 0u);
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(copies[t], 0u);
        EXPECT_EQ(begins[t], 0u);
        ASSERT_EQ(colours[t].size(), reference.size());
        EXPECT_EQ(std::memcmp(colours[t].data(), reference.data(), reference.size() * sizeof(double)), 0);
    }
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    LiGenericReferenceDestroy(list, nullptr);
}

} // namespace
