// The "fog" foreground against POV-Ray's constant fog of the same distance
// and colour: a long floor under ambient light alone, seen from a little
// above it, every pixel meeting the floor from some 6 to 900 units away.
// Our picture is the floor's flat colour at each hit through the fog's
// evaluate entry with the hit's distance; each pixel of it is within two
// levels of POV-Ray's.
#include "liview.h"
#include "LiteFixture.h"
#include "PovHarness.h"

#include <cmath>
#include <cstdio>

TEST_F(LiteTest, TheFogMatchesPovRaysConstantFogPixelForPixel)
{
    LtShader fog = Made(0x50006, "fog");
    ASSERT_NE(fog, nullptr);
    SetReal(fog, "distance", 300);
    SetColour(fog, "fog colour", {0.8, 0.85, 0.9});
    ASSERT_EQ(LiShaderReset(fog), 0u);

    PovScene scene;
    // Looking down the floor 22.7 degrees below the horizon with a vertical
    // half field of 22.4 degrees: the top row meets it some 900 units away
    // (e^-3 of the floor left), the bottom row 6.
    scene.camera = {{0, 5, 0}, {0, -36.83, 100}, {0, 1, 0}, 79, 200, 100};
    scene.ambient = {1, 1, 1};
    PovMesh floor = PovFloor(0, 4000);
    floor.colour = {0.2, 0.4, 0.1};
    floor.finish = "ambient 1 diffuse 0";
    scene.meshes = {floor};
    scene.extra = "fog { fog_type 1 distance 300 rgb <0.8, 0.85, 0.9> }\n";

    auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(fog)[0]);
    long hits = 0;
    const PovPicture ours = PovTrace(scene, [&](const PovHit &hit) {
        ++hits;
        RlShaderGlobals *g = LiShaderGetGlobals();
        double d2 = 0;
        for (int i = 0; i < 3; ++i) {
            const double v = hit.point[i] - scene.camera.location[i];
            d2 += v * v;
            g->Co[i] = hit.mesh->colour[i];
        }
        g->modI = std::sqrt(d2);
        evaluate(LiShaderGetShaderPrototype(fog), g, RlShaderGetDataFast(fog));
        return PovVector{g->Co[0], g->Co[1], g->Co[2]};
    });
    ASSERT_EQ(hits, long(scene.camera.width) * scene.camera.height) << "every pixel meets the floor";
    std::string folder, log;
    const PovPicture theirs = PovRender(scene, &folder, &log);
    ASSERT_EQ(theirs.width, scene.camera.width) << log;
    ASSERT_EQ(theirs.rgb.size(), ours.rgb.size());
    // Both rounded to 8 bits, as POV-Ray's picture is.
    double worst = 0, nearest = 1, farthest = 0;
    for (size_t i = 0; i < ours.rgb.size(); ++i) {
        const double a = std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i]))) * 255) / 255.0;
        worst = std::fmax(worst, std::fabs(a - theirs.rgb[i]));
    }
    // The fog does fade the floor across the picture: the far rows hold
    // little of its green, the near ones most of it.
    nearest = theirs.rgb[(size_t(scene.camera.height - 1) * scene.camera.width) * 3 + 1];
    farthest = theirs.rgb[1];
    EXPECT_GT(farthest, 0.75);
    EXPECT_LT(nearest, 0.5);
    std::printf("[ figures  ] fog: largest difference %.1f levels; green near %.3f, far %.3f\n", worst * 255,
                nearest, farthest);
    EXPECT_LE(worst, 2.0 / 255 + 1e-6);
    if (HasFailure())
        std::printf("[ pictures ] kept in %s\n", folder.c_str());
    else
        PovRemoveFolder(folder);
}
