// The reflectances under the kit's lights against POV-Ray: the same
// meshes, camera and lights, every hit of our own pixel loop shaded
// through the reflectance's evaluate entry with the light samples the
// kit's light shaders give; the two pictures' RMSE (ours and ImageMagick's
// compare) stays within 1 %. A failing case keeps its folder of pictures
// and names it.
#pragma once

#include "LightFixture.h"
#include "PovHarness.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The bound both issues set for the whole picture.
inline constexpr double kRmseBound = 0.01;

struct PovMaterial
{
    const char *reflectance;
    const char *finish;
    // Arguments set on the reflectance before it is reset.
    std::vector<std::pair<const char *, double>> reals{};
};

// Our defaults and POV-Ray's finish for the same surface: ambient factor
// 0.1 everywhere (times the ambient light's 0.1), plastic's diffuse 0.75,
// specular 0.5 and roughness 0.1, phong's exponent 10, metal's highlight
// of factor 1 and roughness 0.25 tinted by the surface colour.
inline const PovMaterial kPlastic{"plastic", "ambient 0.1 diffuse 0.75 specular 0.5 roughness 0.1"};
inline const PovMaterial kPhong{"phong", "ambient 0.1 diffuse 0.75 phong 0.5 phong_size 10"};
inline const PovMaterial kMetal{"metal", "ambient 0.1 diffuse 0 specular 1 roughness 0.25 metallic"};
inline const PovMaterial kMatte{"matte", "ambient 0.1 diffuse 1"};

// A sphere of radius 1 at the origin (material 0) on a floor at -1
// (material 1), seen from above and aside; no lights.
inline PovScene PovSphereOnAFloor()
{
    PovScene scene;
    scene.camera = {{2.5, 2, 5}, {0, -0.3, 0}, {0, 1, 0}, 50, 200, 150};
    PovMesh sphere = PovSphere({0, 0, 0}, 1, 64, 32);
    sphere.colour = {0.8, 0.5, 0.3};
    PovMesh floor = PovFloor(-1, 4);
    floor.colour = {0.6, 0.6, 0.6};
    floor.material = 1;
    scene.meshes = {sphere, floor};
    return scene;
}

class PovRayLight : public LightTest
{
protected:
    // Renders the scene both ways with the given kit lights in the light
    // list (the ambient light always among them) and the reflectances by
    // mesh material; the two RMSE figures, ours and ImageMagick's.
    void Compare(PovScene scene, const std::vector<LtShader> &lights,
                 const std::vector<PovMaterial> &materials, const std::string &what)
    {
        SCOPED_TRACE(what);
        std::vector<LtShader> reflectances;
        for (const PovMaterial &m : materials) {
            reflectances.push_back(Made(0x50002, m.reflectance));
            ASSERT_NE(reflectances.back(), nullptr);
            for (const auto &[name, value] : m.reals)
                ASSERT_EQ(SetReal(reflectances.back(), name, value), 0u) << name;
            ASSERT_EQ(LiShaderReset(reflectances.back()), 0u);
        }
        for (PovMesh &m : scene.meshes)
            m.finish = materials[m.material].finish;
        PovPicture ours;
        ASSERT_NO_FATAL_FAILURE(Trace(scene, lights, reflectances, &ours));
        std::string folder, log;
        const PovPicture theirs = PovRender(scene, &folder, &log);
        ASSERT_EQ(theirs.width, scene.camera.width) << log;
        ASSERT_EQ(theirs.height, scene.camera.height) << log;
        ASSERT_TRUE(PovWritePpm(ours, folder + "/ours.ppm"));
        // Our own figure over the same 8-bit values, beside ImageMagick's.
        double sum = 0;
        long lit = 0;
        for (size_t i = 0; i < ours.rgb.size(); ++i) {
            const double a = std::lround(std::fmin(1.0, std::fmax(0.0, double(ours.rgb[i]))) * 255) / 255.0;
            sum += (a - theirs.rgb[i]) * (a - theirs.rgb[i]);
            lit += theirs.rgb[i] > 0;
        }
        const double rmse = std::sqrt(sum / ours.rgb.size());
        const double figure = PovCompareRmse(folder + "/ours.ppm", folder + "/scene.png");
        // Most of the picture is the lit scene, not background.
        EXPECT_GT(lit, static_cast<long>(ours.rgb.size() / 6));
        EXPECT_LT(rmse, kRmseBound);
        EXPECT_GE(figure, 0);
        EXPECT_LT(figure, kRmseBound);
        std::printf("[ figures  ] %s: RMSE %.5f, compare %.5f\n", what.c_str(), rmse, figure);
        if (HasFailure())
            std::printf("[ pictures ] kept in %s\n", folder.c_str());
        else
            PovRemoveFolder(folder);
    }

    // Our picture of the scene with the given kit lights in the light list
    // and the prepared reflectances by mesh material: every hit of our own
    // pixel loop shaded through the reflectance's evaluate entry.
    void Trace(const PovScene &scene, const std::vector<LtShader> &lights,
               const std::vector<LtShader> &reflectances, PovPicture *ours)
    {
        RlGenericReference *list = nullptr;
        for (LtShader l : lights)
            list = list ? LiGenericReferenceAppend(list, LiGenericReferenceCreate(l))
                        : LiGenericReferenceCreate(l);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(list)), 0u);
        RlShadingContext *context = RlShadingContextGet();
        ASSERT_EQ(RlReflectanceTermCallbackChoose(context), 0u);
        RlShaderGlobals *g = LiShaderGetGlobals();
        g->N = g->storageN;
        g->P = g->storageP;
        // The scene's camera is the current view: the light shading's
        // start takes the eye from it.
        LtView view = LiViewCreate();
        ASSERT_NE(view, nullptr);
        double eye[3], at[3], up[3];
        for (int i = 0; i < 3; ++i)
            eye[i] = scene.camera.location[i], at[i] = scene.camera.lookAt[i], up[i] = scene.camera.up[i];
        ASSERT_EQ(LiViewSetPinhole(view, eye, at, up, 2, scene.camera.angle), 0u);
        ASSERT_EQ(LiViewSetResolution(view, scene.camera.width, scene.camera.height, 1.0), 0u);
        ASSERT_EQ(LiViewSet(view), 0u);
        LtNat32 flags = 0;
        ASSERT_EQ(LiLightShadingInitialise(0, &flags), 0u);
        for (int i = 0; i < 3; ++i)
            ASSERT_NEAR(g->E[i], eye[i], 1e-12) << i;
        for (int i = 0; i < 3; ++i)
            ASSERT_DOUBLE_EQ(g->ambient[i], scene.ambient[i]);
        *ours = PovTrace(scene, [&](const PovHit &hit) {
            for (int i = 0; i < 3; ++i) {
                g->P[i] = hit.point[i];
                g->N[i] = hit.normal[i];
                g->unitI[i] = hit.incident[i];
                g->Co[i] = hit.mesh->colour[i];
            }
            RlLightGroupsClearEvaluated(context);
            LtShader s = reflectances[hit.mesh->material];
            auto evaluate = reinterpret_cast<RlStEvaluateFunc>(RlShaderGetEvaluationPair(s)[0]);
            evaluate(LiShaderGetShaderPrototype(s), g, RlShaderGetDataFast(s));
            return PovVector{g->Co[0], g->Co[1], g->Co[2]};
        });
        EXPECT_EQ(LiLightShadingTerminate(), 0u);
        LiViewSet(nullptr);
        LiViewDestroy(view);
        ASSERT_EQ(LiLightListSet(nullptr), 0u);
        LiGenericReferenceDestroy(list, nullptr);
    }

    LtShader Ambient()
    {
        LtShader a = Light("ambient");
        EXPECT_EQ(LiShaderReset(a), 0u);
        return a;
    }
};
