// A scene whose look depends on traced reflected and refracted rays, shared
// by the host test and benchmark of the shipped library: the road's glass
// sphere (the "dielectric" reflectance, index 1.5, no ambient, diffuse or
// highlight) and an upright mirror panel behind it (the "wrapped mirror
// map" reflectance over a white mask, no other term) standing on a checker
// floor of squares 0.5 wide in the "constant" reflectance, no lights, a
// black background. The same scene as POV-Ray 3.7 text: the glass as
// `pigment { rgbf 1 } interior { ior 1.5 }` with Fresnel reflection and
// conserved energy, the panel as `reflection 1`, the floor's squares in
// `ambient 1 diffuse 0`.
#pragma once

#include "KitHost.h"
#include "lishader.h"
#include "rc_api.h"

#include <string>
#include <vector>

// The full ray tracer's pass and the ray-trace core's own.
inline constexpr LtNat32 kTracedPass = 0x890001, kCorePass = 0x880001;
inline constexpr double kCheckerLight[3] = {0.9, 0.9, 0.8}, kCheckerDark[3] = {0.1, 0.3, 0.6};
// The panel: x in [-3, 3], y in [0, 2.5] at z = -2, facing the camera.
inline constexpr double kPanelHalf = 3, kPanelTop = 2.5, kPanelZ = -2;

// The floor's squares of one colour: those whose indices floor(2x) +
// floor(2z) are even (light) or odd (dark), over [-5, 5] squared at y = 0,
// facing up.
inline RoadMesh CheckerSquares(bool light)
{
    RoadMesh m{light ? "light squares" : "dark squares", {}, {}, {}, {}};
    for (int i = -10; i < 10; ++i)
        for (int k = -10; k < 10; ++k) {
            if (((i + k) % 2 == 0) != light)
                continue;
            const double x0 = 0.5 * i, x1 = x0 + 0.5, z0 = 0.5 * k, z1 = z0 + 0.5;
            const LtNat32 first = LtNat32(m.positions.size() / 3);
            // Counter-clockwise seen from above (+y).
            for (const auto &[x, z] : {std::pair{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}}) {
                m.positions.insert(m.positions.end(), {x, 0.0, z});
                m.normals.insert(m.normals.end(), {0.0, 1.0, 0.0});
            }
            m.counts.push_back(4);
            for (LtNat32 c = 0; c < 4; ++c)
                m.indices.push_back(first + c);
        }
    return m;
}

// The mirror panel, one quad facing +z.
inline RoadMesh MirrorPanel()
{
    RoadMesh m{"mirror panel", {}, {}, {4}, {0, 1, 2, 3}};
    m.positions = {-kPanelHalf, 0,         kPanelZ, kPanelHalf,  0,         kPanelZ,
                   kPanelHalf,  kPanelTop, kPanelZ, -kPanelHalf, kPanelTop, kPanelZ};
    m.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    return m;
}

// POV-Ray's scene at the camera's size, with the glass, the mirror or
// both. The checker's pattern is lifted by 0.1 so that the floor at y = 0
// lies inside one layer of cells, which shifts its parity by one: the
// first colour is the dark one. Its picture is to be written without
// gamma (File_Gamma=1.0).
inline std::string TracedGlassPov(const RoadCamera &camera, bool glass = true, bool mirror = true)
{
    auto rgb = [](const double *c) {
        return "rgb <" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) +
               ">";
    };
    std::string scene = "#version 3.7;\nglobal_settings { assumed_gamma 1.0 max_trace_level 16 }\n"
                        "background { rgb 0 }\n" +
                        RoadCameraToPov(camera);
    const RoadMesh floor = RoadFloor();
    scene +=
        RoadMeshToPov(floor, "texture { pigment { checker " + rgb(kCheckerDark) + ", " + rgb(kCheckerLight) +
                                 " scale 0.5 translate <0, 0.1, 0> } finish { ambient 1 diffuse 0 } }");
    if (glass)
        scene += "sphere { <1.2, 1, 0>, 1 pigment { rgbf 1 } interior { ior 1.5 }\n"
                 "  finish { ambient 0 diffuse 0 reflection { 0, 1 fresnel on } conserve_energy } }\n";
    if (mirror)
        scene += RoadMeshToPov(MirrorPanel(),
                               "texture { pigment { rgb 1 } finish { ambient 0 diffuse 0 reflection 1 } }");
    return scene;
}

// The scene in the kit (the floor with the glass, the mirror or both), the view and the image-drawing driver current: the
// system started with the memory module, the other modules installed as a
// host installs them. `ok` says whether all of it was made.
struct TracedGlassKit
{
    explicit TracedGlassKit(const RoadCamera &camera, bool glass = true, bool mirror = true)
    {
        ok = LiInstallModule(LiEntryDriver) == 0 && InstallHostModules(Modules::NoOpenGL) == 0 &&
             OpenSessionManager() == 0;
        view = ok ? RoadViewCreate(camera) : nullptr;
        ok = view && LiViewSetClipping(view, 0.1, 100) == 0 && LiViewSet(view) == 0;
        driver = ok ? LiDriverFindFromName("lidrvimg") : nullptr;
        image = driver ? LiImageCreate() : nullptr;
        ok = image && LiDriverSet(driver) == 0;
        if (!ok)
            return;
        image->width = camera.width;
        image->height = camera.height;
        const LtData target = RlDataPointer(image);
        ok = LiImageAllocateData(image) == 0 && LiDriverDisplayBegin(driver) == 0;
        displayed = ok;
        ok = ok && LiDriverSetControl(driver, kLiControlDriverImage, &target) == 0;
        ok = ok && Floor(true) && Floor(false) && Glass() && Panel() && Show(glass, mirror);
    }
    // Everything the scene made, before the system ends.
    ~TracedGlassKit()
    {
        LiPrimitiveListSet(nullptr);
        if (list)
            LiPrimitiveReferenceDestroy(list, 0);
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        if (mask)
            LiImageDestroy(mask);
        if (displayed)
            LiDriverDisplayEnd(driver);
        if (image)
            LiImageDestroy(image);
        if (view) {
            LiViewSet(nullptr);
            LiViewDestroy(view);
        }
    }
    TracedGlassKit(const TracedGlassKit &) = delete;
    TracedGlassKit &operator=(const TracedGlassKit &) = delete;
    // Makes the floor with the glass, the mirror or both the scene.
    bool Show(bool glass, bool mirror)
    {
        std::vector<LtPrimitive> shown = {made[0], made[1]};
        if (glass)
            shown.push_back(made[2]);
        if (mirror)
            shown.push_back(made[3]);
        LiPrimitiveListSet(nullptr);
        if (list)
            LiPrimitiveReferenceDestroy(list, 0);
        list = LiPrimitiveListCreate(LtNat32(shown.size()), shown.data());
        return list && LiPrimitiveListSet(list) == 0;
    }
    // A primitive of the mesh in a new material of the reflectance and a
    // plain colour; null when any of it fails.
    LtMaterial Add(const RoadMesh &mesh, const char *reflectance, const double *colour)
    {
        LtPrimitive p = RoadPrimitive(mesh);
        if (!p)
            return nullptr;
        made.push_back(p);
        LtMaterial m = LiMaterialCreate();
        if (!m)
            return nullptr;
        materials.push_back(m);
        if (LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, reflectance) != 0 ||
            LiMaterialSetShaderByPrototype(m, kRlColourClass, "plain") != 0)
            return nullptr;
        LtData value{};
        value.type = LtTypeColour;
        for (int k = 0; k < 3; ++k)
            value.value.v[k] = colour[k];
        if (LiShaderSetArg(LiMaterialGetShader(m, kRlColourClass), "colour", &value) != 0 ||
            LiPrimitiveSetMaterial(p, m) != 0)
            return nullptr;
        return m;
    }
    static bool Set(LtShader s, const std::vector<std::pair<const char *, double>> &values)
    {
        for (const auto &[name, value] : values) {
            const LtData v = RlDataReal(value, LtTypeFloat);
            if (!s || LiShaderSetArg(s, name, &v) != 0)
                return false;
        }
        return true;
    }
    bool Floor(bool light)
    {
        return Add(CheckerSquares(light), "constant", light ? kCheckerLight : kCheckerDark) != nullptr;
    }
    bool Glass()
    {
        constexpr double white[3] = {1, 1, 1};
        LtMaterial m = Add(RoadSphere(), "dielectric", white);
        // A solid the rays pass through: its far side, seen from inside,
        // faces away from them, so it is two-sided or they never leave it.
        return m && LiPrimitiveSetSidedness(made.back(), 1) == 0 &&
               Set(LiMaterialGetShader(m, kRlReflectanceClass), {{"ambient factor", 0},
                                                                 {"diffuse factor", 0},
                                                                 {"specular factor", 0},
                                                                 {"transmission factor", 1},
                                                                 {"mirror factor", 1},
                                                                 {"refraction", 1.5}});
    }
    // The mask: 2 x 2 white texels, mirrored everywhere.
    bool Panel()
    {
        constexpr double white[3] = {1, 1, 1};
        LtMaterial m = Add(MirrorPanel(), "wrapped mirror map", white);
        mask = m ? LiImageCreate() : nullptr;
        if (!mask)
            return false;
        mask->width = mask->height = 2;
        mask->depth = 24;
        if (LiImageAllocateData(mask) != 0)
            return false;
        for (LtNat32 y = 0; y < 2; ++y)
            for (LtNat32 b = 0; b < 6; ++b)
                mask->data[y * mask->stride + b] = 255;
        LtShader s = LiMaterialGetShader(m, kRlReflectanceClass);
        LtData pointer{};
        pointer.type = LtTypeGenericPtr;
        pointer.value.ptr = mask;
        return Set(s, {{"ambient factor", 0},
                       {"diffuse factor", 0},
                       {"specular factor", 0},
                       {"mirror factor", 1},
                       {"softness", 0}}) &&
               LiShaderSetArg(s, "image", &pointer) == 0;
    }
    // The pass (the full ray tracer's unless told) over the scene; its
    // answer.
    LtStatus Render(LtNat32 pass = kTracedPass)
    {
        const LtStatus status = LiExecute(pass);
        LiRayTraceTerminate();
        return status;
    }
    bool ok = false;
    LtView view = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr, mask = nullptr;
    // The light and dark squares, the sphere and the panel.
    std::vector<LtPrimitive> made;
    std::vector<LtMaterial> materials;
    bool displayed = false;
    LtReference *list = nullptr;
};
