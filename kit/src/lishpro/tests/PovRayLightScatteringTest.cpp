// The light scattering foreground's beam of a spot against POV-Ray's spot
// light in isotropic scattering media: the spot at (0, 6, 0) aimed down,
// cone 40 degrees with a hard edge (no delta angle, beam distribution 0,
// no fall off), seen from aside against a black wall; POV-Ray's spotlight
// has radius and falloff 20 and tightness 0 in a box of media { scattering
// { 1 ... } } without extinction. Each picture divided by its peak: the
// beam's masks (pixels above half the peak) agree on all but 1 % of the
// pixels, and the profile across the beam, row by row through its middle,
// within 2 % of the peak.
#include "../pr_lsfg.h"
#include "LightFixture.h"
#include "PovHarness.h"
#include "lishpro.h"

#include <cmath>
#include <cstdio>

namespace
{

// Renders a spot's beam twice, once by calling the foreground's evaluate function for each eye ray
// and once with POV-Ray's media, and compares the shapes after bringing both to the same peak. The
// spot reaches the foreground through the global light list, which must be set before entry 11
// runs. Entry 11 comes before the first pixel and entry 13 after the last, and the list is cleared
// before it is destroyed. Each pixel passes its ray in the shared shader globals and takes its
// colour from Co.
class PovRayLightScattering : public LightTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = LightTest::Runs();
        runs.push_back({"light scattering", rls_light_scattering_foreground});
        return runs;
    }
    void InstallMore() override
    {
        LightTest::InstallMore();
        ASSERT_EQ(LiInstallModule(LiEntryProShaders), 0u);
    }
    // Looks up one of the shader's numbered entries and calls it with the shader's data. An ASSERT
    // that fails here leaves only this helper, so the test itself carries on after the failure is
    // recorded.
    static void CallEntry(LtShader s, LtNat32 entry)
    {
        LtData e{};
        ASSERT_EQ(LiShaderGetEntry(s, entry, &e), 0u) << entry;
        ASSERT_NE(e.value.func, nullptr) << entry;
        ASSERT_EQ(reinterpret_cast<RlStDataFunc>(e.value.func)(RlShaderGetDataFast(s)), 0u) << entry;
    }
};

TEST_F(PovRayLightScattering, ASpotsBeamIsPovRaysSpotInIsotropicMedia)
{
    LtShader spot = Light("spot");
    ASSERT_NE(spot, nullptr);
    ASSERT_EQ(Set(spot, "location", Triple(LtTypePoint, 0, 6, 0)), 0u);
    ASSERT_EQ(Set(spot, "to", Triple(LtTypePoint, 0, 0, 0)), 0u);
    ASSERT_EQ(SetReal(spot, "cone angle", 40), 0u);
    ASSERT_EQ(SetReal(spot, "cone delta angle", 0), 0u);
    ASSERT_EQ(SetReal(spot, "beam distribution", 0), 0u);
    ASSERT_EQ(SetWord(spot, "fall off", LtTypeEnum, 1), 0u);
    ASSERT_EQ(SetWord(spot, "scattering", LtTypeBoolean, 1), 0u);
    ASSERT_EQ(LiShaderReset(spot), 0u);
    LiLightGenericLightInitialise(Record(spot));
    RlGenericReference *list = LiGenericReferenceCreate(spot);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
    LtShader s = Made(0x50006, "light scattering");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SetReal(s, "fog density", 0.05), 0u);
    ASSERT_EQ(SetWord(s, "samples", LtTypeInt32, 100), 0u);
    ASSERT_EQ(SetWord(s, "AA level", LtTypeInt32, 3), 0u);
    ASSERT_EQ(LiShaderReset(s), 0u);
    // This call has to follow the light list and the reset. The count after it shows that the one
    // spot in the list was taken up as a beam before any pixel relies on it.
    CallEntry(s, 11);
    ASSERT_EQ(RlLightScatteringBeamCount(RlShaderGetDataFast(s)), 1u);
    auto entry = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
    RlShaderGlobals *g = LiShaderGetGlobals();

    PovScene scene;
    scene.camera = {{0, 3, 12}, {0, 3, 0}, {0, 1, 0}, 50, 160, 120};
    scene.ambient = {0, 0, 0};
    // The floor's x and z become the wall's x and y at z = -30, and its normals are replaced to
    // face the camera. Being black without ambient light, the wall adds nothing to either picture
    // and only gives the eye rays an end.
    PovMesh wall = PovFloor(0, 50);
    for (PovVector &v : wall.vertices)
        v = {v[0], v[2], -30};
    wall.normals.assign(wall.vertices.size(), {0, 0, 1});
    wall.faces = {{0, 1, 2}, {0, 2, 3}};
    wall.colour = {0, 0, 0};
    wall.finish = "ambient 0 diffuse 0";
    scene.meshes = {wall};
    // The box encloses both the camera and the spot. The wall stands ten units behind it, but that
    // gap adds no beam in view: a cone of 20 degrees about the axis is 20 units wide only near y =
    // -49.
    scene.extra =
        "light_source { <0, 6, 0> color rgb 1 spotlight point_at <0, 0, 0> radius 20 falloff 20 "
        "tightness 0 }\n"
        "box { <-20, -20, -20>, <20, 20, 20> hollow pigment { rgbf 1 } finish { ambient 0 diffuse 0 }"
        " interior { media { method 3 intervals 40 samples 20 scattering { 1, rgb 0.05 extinction 0 } } "
        "} }\n";
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        double length = 0;
        for (int i = 0; i < 3; ++i) {
            // Co is both input and result, so it is set to the wall's black for each pixel;
            // otherwise the previous pixel's beam would be carried into this one.
            g->Co[i] = 0;
            g->E[i] = scene.camera.location[i];
            g->unitI[i] = hit.incident[i];
            length += (hit.point[i] - scene.camera.location[i]) * (hit.point[i] - scene.camera.location[i]);
        }
        // The ray's length to the wall, about 42 in the middle of the picture, from z = 12 to z =
        // -30.
        g->modI = std::sqrt(length);
        entry(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    CallEntry(s, 13);
    // The global list is detached first, so that it never points at a destroyed reference.
    ASSERT_EQ(LiLightListSet(nullptr), 0u);
    LiGenericReferenceDestroy(list, nullptr);
    double peakOurs = 0, peakTheirs = 0;
    for (size_t i = 0; i < ours.rgb.size(); i += 3) {
        peakOurs = std::fmax(peakOurs, ours.rgb[i]);
        peakTheirs = std::fmax(peakTheirs, theirs.rgb[i]);
    }
    // Both peaks are divisors further down, so an all-black picture has to end the test here.
    ASSERT_GT(peakOurs, 0);
    ASSERT_GT(peakTheirs, 0);
    EXPECT_LT(peakTheirs, 1.0) << "POV-Ray's beam is not clipped";
    PovPicture scaled = ours;
    // With both peaks equal, one threshold serves both masks. If ours peaked at 0.02 and POV-Ray's
    // at 0.8, our 0.01 would become 0.4, exactly half the peak.
    for (float &v : scaled.rgb)
        v = float(v / peakOurs * peakTheirs);
    ASSERT_TRUE(PovWritePpm(scaled, folder + "/ours.ppm"));
    long masks = 0, beam = 0;
    double worstProfile = 0;
    const int w = scene.camera.width, h = scene.camera.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
            const bool a = scaled.rgb[i] > 0.5 * peakTheirs, b = theirs.rgb[i] > 0.5 * peakTheirs;
            beam += b;
            masks += a != b;
            // Only row 60 of the 120 enters the profile; it crosses the beam about halfway between
            // the spot and its target.
            if (y == h / 2)
                worstProfile = std::fmax(worstProfile, std::fabs(scaled.rgb[i] - theirs.rgb[i]) / peakTheirs);
        }
    const long pixels = long(w) * h;
    std::printf(
        "[ figures  ] light scattering: masks differ on %ld of %ld pixels (beam %ld), profile %.4f of "
        "the peak, peaks %.5g and %.4f\n",
        masks, pixels, beam, worstProfile, peakOurs, peakTheirs);
    // Two empty masks would agree everywhere, so the beam must cover more than 960 of the 19200
    // pixels for the next check to mean anything.
    EXPECT_GT(beam, pixels / 20);
    EXPECT_LE(masks, pixels / 100);
    EXPECT_LE(worstProfile, 0.02);
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}

} // namespace
