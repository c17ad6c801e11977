// The radiosity final gather class through the kit's final gather calls:
// a gather over an emitting square answers the irradiance of the area
// light the module builds over a copy of it, falling off as the exact
// point-to-square factor does; its level-of-detail arguments reach the
// light, other numbers are refused, and a gather without a primitive
// gathers nothing.
#include "RadiosityBoxScene.h"
#include "limultit.h"
#include "rc_api.h"
#include "rp_energy.h"
#include "rp_gathr.h"
#include "../../lishpro/lishpro.h"
#include "../../lishpro/pr_arealt.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{

using Vec = std::array<double, 3>;

// The pro utilities' area light, constructed as the core runtime
// constructs the kit's shaders.
LtStatus AreaLightEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 242},
        .initialise = rls_area_light,
        .name = "radiosity test area light",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class RadiosityGather : public RadiosityBoxScene
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override
    {
        return {LiEntryProShaders, AreaLightEntry, LiEntryMultiThread, LiEntryRayTraceCore,
                LiEntryRayTraceShadows};
    }
};

RlRadiosityPatchShape Triangle(Vec a, Vec b, Vec c)
{
    RlRadiosityPatchShape p{};
    const Vec v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            p.v[k][i] = v[k][i];
    const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const Vec n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        p.plane.n[i] = n[i] / length;
    p.plane.d = -(p.plane.n[0] * a[0] + p.plane.n[1] * a[1] + p.plane.n[2] * a[2]);
    p.area = length / 2;
    return p;
}

// The exact factor of the square (0.4..0.6)^2 at z = 1 at a point below
// it facing up.
double SquareFactor(Vec p)
{
    const Vec a{0.4, 0.4, 1}, b{0.6, 0.4, 1}, c{0.6, 0.6, 1}, d{0.4, 0.6, 1};
    double sum = 0;
    for (const RlRadiosityPatchShape &t : {Triangle(a, c, b), Triangle(a, d, c)}) {
        RlRadiosityPlane receiver{{0, 0, 1}, -p[2]};
        double f = 0;
        int lit = 0;
        EXPECT_EQ(RlRadiosityExactFormFactor(t, p.data(), receiver, &f, &lit), 0u);
        sum += f;
    }
    return sum;
}

TEST_F(RadiosityGather, AGatherOverAnEmitterFallsOffAsItsFormFactorAndTakesItsArguments)
{
    LtFunc irradiance = nullptr;
    ASSERT_EQ(LiFinalGatherClassGetCallBack(1, 5, &irradiance), 0u);
    EXPECT_EQ(irradiance, reinterpret_cast<LtFunc>(RlRadiosityGatherIrradiance));

    // The square facing down from z = 1.
    LtPrimitive emitter = Quad({0.4, 0.4, 1}, {0, 0.2, 0}, {0.2, 0, 0});
    LtReference *ring = LiPrimitiveReferenceCreate(emitter);
    ASSERT_NE(ring, nullptr);
    // As a renderer gathers: with light shading begun.
    LtNat32 flags = 0;
    ASSERT_EQ(LiLightShadingInitialise(7, &flags), 0u);
    RlFinalGather *gather = nullptr;
    ASSERT_EQ(LiFinalGatherBegin(ring, 1, &gather), 0u);
    ASSERT_NE(gather, nullptr);
    ASSERT_NE(gather->argument1, nullptr);
    EXPECT_TRUE(RecordedWith(910).empty()) << "the light was built over the copies";

    const Vec up{0, 0, 1};
    double near[3] = {0, 0, 0}, far[3] = {0, 0, 0};
    LtNat32 lit = 0;
    ASSERT_EQ(LiFinalGatherIrradiance(gather, Vec{0.5, 0.5, 0}.data(), up.data(), near, &lit), 0u);
    EXPECT_EQ(lit, 1u);
    ASSERT_EQ(LiFinalGatherIrradiance(gather, Vec{0.5, 0.5, -1}.data(), up.data(), far, &lit), 0u);
    EXPECT_EQ(lit, 1u);
    ASSERT_GT(far[0], 0.0);
    const double expected = SquareFactor({0.5, 0.5, 0}) / SquareFactor({0.5, 0.5, -1});
    EXPECT_NEAR(near[0] / far[0], expected, 0.03 * expected) << near[0] << " " << far[0];
    // Behind the emitter nothing arrives; the ambient term is added with
    // its switch.
    double behind[3] = {1, 1, 1};
    const Vec down{0, 0, -1};
    ASSERT_EQ(LiFinalGatherIrradiance(gather, Vec{0.5, 0.5, 2}.data(), down.data(), behind, &lit), 0u);
    EXPECT_EQ(lit, 0u);
    EXPECT_EQ(behind[0], 0.0);
    State().ambientTerm = 1;
    State().ambient[0] = State().ambient[1] = State().ambient[2] = 0.25;
    ASSERT_EQ(LiFinalGatherIrradiance(gather, Vec{0.5, 0.5, 2}.data(), down.data(), behind, &lit), 0u);
    EXPECT_EQ(lit, 1u);
    EXPECT_EQ(behind[1], 0.25);
    State().ambientTerm = 0;

    // The level-of-detail arguments are the light's; another number is
    // refused.
    LtData v{};
    ASSERT_EQ(LiFinalGatherDataGetArg(gather, 3, &v), 0u);
    const double maxLod = v.value.d;
    const LtData lower = RlDataReal(0.75, LtTypeFloat);
    ASSERT_EQ(LiFinalGatherDataSetArg(gather, 3, &lower), 0u);
    ASSERT_EQ(LiFinalGatherDataGetArg(gather, 3, &v), 0u);
    EXPECT_EQ(v.value.d, 0.75);
    EXPECT_NE(maxLod, 0.75);
    EXPECT_EQ(RlRadiosityGatherSetArg(gather, 5, &lower), 0x40000012u);
    EXPECT_EQ(RlRadiosityGatherGetArg(gather, 5, &v), 0x40000012u);
    // The light prepared again still gathers.
    double again[3] = {0, 0, 0};
    ASSERT_EQ(LiFinalGatherIrradiance(gather, Vec{0.5, 0.5, 0}.data(), up.data(), again, &lit), 0u);
    EXPECT_GT(again[0], 0.0);
    EXPECT_EQ(LiFinalGatherEnd(gather), 0u);

    // Without a primitive the gather has no record and gathers nothing.
    ASSERT_EQ(LiFinalGatherBegin(nullptr, 1, &gather), 0u);
    EXPECT_EQ(gather->argument1, nullptr);
    void *samples = &v;
    EXPECT_EQ(LiFinalGatherSamples(gather, Vec{0.5, 0.5, 0}.data(), up.data(), &samples), 0u);
    EXPECT_EQ(samples, nullptr);
    double none[3] = {1, 1, 1};
    ASSERT_EQ(LiFinalGatherIrradiance(gather, Vec{0.5, 0.5, 0}.data(), up.data(), none, &lit), 0u);
    EXPECT_EQ(lit, 0u);
    EXPECT_EQ(none[0], 0.0);
    EXPECT_EQ(RlRadiosityGatherSetArg(gather, 2, &lower), 0u);
    EXPECT_EQ(LiFinalGatherEnd(gather), 0u);
    LiPrimitiveReferenceDestroy(ring, 0);
    EXPECT_EQ(LiLightShadingTerminate(), 0u);
    EXPECT_EQ(LiRayTraceTerminate(), 0u);
}

} // namespace
