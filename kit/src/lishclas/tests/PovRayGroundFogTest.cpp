// The uniform "ground fog" against POV-Ray's constant fog of the same
// distance: a long floor with a sphere on it, seen from a little above it
// under ambient light alone, every pixel meeting the floor or the sphere
// from 6 to some 900 units away. Our picture is the flat colour at each hit
// through the fog's evaluate entry with the hit's distance; the mean
// colours of the whole picture and of its top, middle and bottom bands
// agree within 2 %.
#include "ClassicTraceFixture.h"
#include "PovHarness.h"
#include "cl_gfog.h"
#include "liview.h"

#include <cmath>
#include <cstdio>

namespace
{

class PovRayGroundFog : public ClassicTraceTest
{
protected:
    std::vector<ConstructorRun> Runs() override
    {
        std::vector<ConstructorRun> runs = StandardRuns();
        runs.push_back({"ground fog", rls_ground_fog_foreground});
        return runs;
    }
    void SetUp() override
    {
        ClassicTraceTest::SetUp();
        view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(LiViewSetClipping(view, 0.1, 1e5), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
    }
    void TearDown() override
    {
        LiViewSet(nullptr);
        LiViewDestroy(view);
        ClassicTraceTest::TearDown();
    }
    LtView view = nullptr;
};

} // namespace

TEST_F(PovRayGroundFog, UniformFogMatchesPovRaysConstantFog)
{
    LtShader fog = Made(0x50006, "ground fog");
    ASSERT_NE(fog, nullptr);
    LtData colour{};
    colour.type = LtTypeColour;
    colour.value.v[0] = 0.8, colour.value.v[1] = 0.85, colour.value.v[2] = 0.9;
    ASSERT_EQ(LiShaderSetArg(fog, "fog colour", &colour), 0u);
    const LtData distance = RlDataReal(1000, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(fog, "fog distance", &distance), 0u);
    ASSERT_EQ(LiShaderReset(fog), 0u);

    PovScene scene;
    // Looking down the floor (y up) 22.7 degrees below the horizon with a
    // vertical half field of 22.4 degrees: the top row meets it some 900
    // units away, the bottom row 6.
    scene.camera = {{0, 5, 0}, {0, -36.83, 100}, {0, 1, 0}, 79, 200, 100};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(0, 4000);
    floor.colour = {0.2, 0.4, 0.1};
    floor.finish = "ambient 1 diffuse 0";
    PovMesh sphere = PovSphere({6, 8, 150}, 9, 48, 24);
    sphere.colour = {0.6, 0.2, 0.2};
    sphere.finish = "ambient 1 diffuse 0";
    scene.meshes = {floor, sphere};
    scene.extra = "fog { fog_type 1 distance 1000 rgb <0.8, 0.85, 0.9> }\n";

    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(fog)[0]);
    long misses = 0, hits = 0;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        ++hits;
        double d2 = 0;
        for (int i = 0; i < 3; ++i) {
            const double v = hit.point[i] - scene.camera.location[i];
            d2 += v * v;
        }
        const double d = std::sqrt(d2);
        for (int i = 0; i < 3; ++i) {
            g->E[i] = scene.camera.location[i];
            g->Pw[i] = hit.point[i];
            g->unitI[i] = (hit.point[i] - scene.camera.location[i]) / d;
            g->Co[i] = hit.mesh->colour[i];
        }
        g->modI = d;
        evaluate(LiShaderGetShaderPrototype(fog), g, RlShaderGetDataFast(fog));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    misses = long(ours.width) * ours.height - hits;
    ASSERT_EQ(misses, 0) << "every pixel meets the floor or the sphere";
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    // The whole picture, then three bands of rows: far, middle and near.
    const int h = scene.camera.height, w = scene.camera.width;
    const int bands[][2] = {{0, h}, {0, h / 3}, {h / 3, 2 * h / 3}, {2 * h / 3, h}};
    for (const auto &band : bands) {
        double a[3] = {}, b[3] = {};
        for (int y = band[0]; y < band[1]; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = (size_t(y) * w + size_t(x)) * 3 + size_t(c);
                    a[c] += std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i]))) * 255) / 255.0;
                    b[c] += theirs.rgb[i];
                }
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(a[c], b[c], 0.02 * b[c])
                << "rows " << band[0] << " to " << band[1] << " channel " << c;
            std::printf("[ figures  ] rows %d-%d channel %d: ours %.4f, POV-Ray %.4f\n", band[0], band[1], c,
                        a[c] / (double(band[1] - band[0]) * w), b[c] / (double(band[1] - band[0]) * w));
        }
    }
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}
