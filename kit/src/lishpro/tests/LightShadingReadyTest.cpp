// The pro lights readied by the shading module as a render readies them:
// each light of the list in turn, its pre-render and post-render entries
// run on the light record, not on the shader's instance data. Every light
// with per-render objects is readied, lights a point where it can and is
// put away again (the records read as instance data crashed or left the
// objects unmade).
#include "../pr_arealt.h"
#include "../pr_envsh.h"
#include "../pr_gonlt.h"
#include "../pr_linelt.h"
#include "../pr_skylt.h"
#include "LightFixture.h"
#include "lishpro.h"
#include "si_light.h"

namespace
{

class LightShadingReady : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"goniometric", rls_goniometric_light});
        runs.push_back({"sky", rls_sky_light});
        runs.push_back({"simple environment", rls_simple_environment_light});
        runs.push_back({"simple sky", rls_simple_sky_light});
        runs.push_back({"area", rls_area_light});
        runs.push_back({"line goniometric", rls_line_goniometric_light});
        return runs;
    }
    void InstallMore() override
    {
        LightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
};

TEST_F(LightShadingReady, EveryProLightIsReadiedAndPutAwayThroughItsRecord)
{
    const struct
    {
        const char *name;
        // Whether a point facing the light is lit once the light is ready
        // (an area light without a primitive is reported and lights none,
        // an environment without children and a line of no length none).
        bool lights;
    } cases[] = {{"goniometric", true}, {"sky", true},   {"simple environment", false},
                 {"simple sky", true},  {"area", false}, {"line goniometric", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LtShader s = Light(c.name);
        ASSERT_NE(s, nullptr);
        // Above the point, for the lights that have a place.
        Set(s, "location", Triple(LtTypePoint, 0, 0, 5));
        ASSERT_EQ(LiShaderReset(s), 0u);
        RlGenericReference *list = LiGenericReferenceCreate(s);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        LtNat32 flags = 0;
        EXPECT_EQ(LiLightShadingInitialise(0, &flags), 0u);
        const double P[3] = {0.5, 0.25, 0}, N[3] = {0, 0, 1};
        LtLightSample samples = nullptr;
        LiLightIlluminatePoint(s, 0, nullptr, nullptr, P, N, 0, 1, 0, &samples);
        double sum = 0;
        int count = 0;
        for (LtLightSample k = samples; k && count < 100000; ++count) {
            sum += k->colour[0] + k->colour[1] + k->colour[2];
            k = k->visible;
            if (k == samples)
                break;
        }
        EXPECT_EQ(sum > 0, c.lights) << sum;
        EXPECT_EQ(LiLightShadingTerminate(), 0u);
        ASSERT_EQ(LiLightListSet(nullptr), 0u);
        LiGenericReferenceDestroy(list, nullptr);
    }
}

} // namespace
