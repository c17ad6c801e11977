// The road's box, sphere and floor in the matte reflectance of the road's
// colours under one of the pro lights casting ray-traced shadows and the
// ambient light, shared by the host test and benchmark of the shipped
// library, and the same scene as POV-Ray 3.7 text:
// - an isotropic goniometric luminaire read from an IES file, its light
//   falling off as the inverse square of the distance ("fall off" 5),
//   against POV-Ray's point light faded with distance 0.001 and power 2,
//   its colour the luminaire's intensity times 1 / (2 x 0.001^2), so that
//   its 2 / (1 + (d / 0.001)^2) is the inverse square within 1e-6 wherever
//   the scene lies;
// - an area light on a square facing down above the box and the sphere
//   against POV-Ray's area_light over the same square, 64 x 64 lights on
//   its grid, without jitter or adaptive sampling.
// Both lights are bright, so that a floor point that sees any of the
// light is lit well above its ambient share: the floor's umbra is where it
// shows the ambient light alone.
#pragma once

#include "KitHost.h"
#include "RoadLitPicture.h"
#include "RoadPovMask.h"
#include "lishaddb.h"
#include "liphoto.h"
#include "lishader.h"
#include "lishpro.h"
#include "rc_api.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

enum class ProLight
{
    Goniometric,
    Area
};

// The luminaire's place and its flux (lumens) spread evenly over the
// sphere.
inline constexpr double kProGonioAt[3] = {-4, 2.2, 1.5}, kProGonioLumens = 100000;
inline constexpr double kProFade = 0.001;
// The emitting square: centre, half side, height; its exitance, and the
// colour POV-Ray's area light spreads over its 64 x 64 lights.
inline constexpr double kProAreaCentre[3] = {-3, 3, 2}, kProAreaHalf = 0.3;
inline constexpr double kProAreaExitance = 3000, kProAreaPovColour = 40;
inline constexpr int kProAreaGrid = 64;

// The square facing down (-y), as a mesh.
inline RoadMesh ProAreaSquare()
{
    const double x = kProAreaCentre[0], y = kProAreaCentre[1], z = kProAreaCentre[2], h = kProAreaHalf;
    RoadMesh m{"area emitter", {}, {}, {4}, {0, 1, 2, 3}};
    // Counter-clockwise seen from below.
    m.positions = {x - h, y, z - h, x + h, y, z - h, x + h, y, z + h, x - h, y, z + h};
    m.normals = {0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0};
    return m;
}

// POV-Ray's scene: the road's meshes casting shadows, in the road's
// colours with finish ambient 0.1 diffuse 1, the light and ambient 0.1.
inline std::string ProLightPov(ProLight light, const RoadCamera &camera)
{
    std::ostringstream out;
    out.precision(17);
    out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 ambient_light rgb " << kRoadAmbient
        << " }\nbackground { rgb 0 }\n"
        << RoadCameraToPov(camera);
    if (light == ProLight::Goniometric) {
        // The luminaire's white light in the kit's radiometric colour: the
        // photometry module's lumens a unit of white carries.
        const double white[3] = {1, 1, 1};
        const double intensity = kProGonioLumens / (4 * M_PI * LiPhotoConvertToPhoto(white)),
                     colour = intensity / (2 * kProFade * kProFade);
        out << "light_source { " << RoadPovVector(kProGonioAt) << " color rgb " << colour << " fade_distance "
            << kProFade << " fade_power 2 }\n";
    } else {
        const double a[3] = {2 * kProAreaHalf, 0, 0}, b[3] = {0, 0, 2 * kProAreaHalf};
        out << "light_source { " << RoadPovVector(kProAreaCentre) << " color rgb " << kProAreaPovColour
            << " area_light " << RoadPovVector(a) << ", " << RoadPovVector(b) << ", " << kProAreaGrid << ", "
            << kProAreaGrid << " }\n";
    }
    const RoadLitMeshes meshes;
    const RoadMesh *list[] = {&meshes.box, &meshes.sphere, &meshes.floor};
    for (int i = 0; i < 3; ++i)
        out << RoadMeshToPov(*list[i], "texture { pigment { rgb " + RoadPovVector(kRoadLitColours[i].data()) +
                                           " } finish { ambient 0.1 diffuse 1 } }");
    return out.str();
}

// POV-Ray's picture of the scene, one ray a pixel, three bytes a pixel;
// empty when povray cannot run (why says what it printed).
inline std::vector<unsigned char> ProLightPovPicture(ProLight light, const RoadCamera &camera,
                                                     std::string *why)
{
    return RoadPovRender(ProLightPov(light, camera), int(camera.width), int(camera.height),
                         {"-A", "File_Gamma=1.0"}, why);
}

// The scene in the kit through the shipped library: the system started
// with the memory module, the other modules installed as a host installs
// them, the view, the image-drawing driver, the primitives in their
// materials and the light list of the pro light and the ambient light.
// `ok` says whether all of it was made; `why` what failed first.
struct ProLightKit
{
    // With startModules false the modules started by an earlier kit of
    // this system serve.
    ProLightKit(ProLight light, const RoadCamera &camera, bool startModules = true)
    {
        // The pro module, which reads the photometric files, as a host
        // installs it after the others (the host's list here lacks it).
        ok = !startModules ||
             (LiInstallModule(LiEntryDriver) == 0 && InstallHostModules(Modules::NoOpenGL) == 0 &&
              LiInstallModule(LiEntryProShaders) == 0 && LiSystemStart() == 0 && OpenSessionManager() == 0);
        if (!Check(ok, "the modules did not start"))
            return;
        view = RoadViewCreate(camera);
        if (!Check(view && LiViewSetClipping(view, 0.1, 100) == 0 && LiViewSet(view) == 0, "no view"))
            return;
        driver = LiDriverFindFromName("lidrvimg");
        image = driver ? LiImageCreate() : nullptr;
        if (!Check(image && LiDriverSet(driver) == 0, "no image driver"))
            return;
        image->width = camera.width;
        image->height = camera.height;
        const LtData target = RlDataPointer(image);
        displayed = LiImageAllocateData(image) == 0 && LiDriverDisplayBegin(driver) == 0;
        if (!Check(displayed && LiDriverSetControl(driver, kLiControlDriverImage, &target) == 0, "no image"))
            return;
        const RoadLitMeshes meshes;
        const RoadMesh *list[] = {&meshes.box, &meshes.sphere, &meshes.floor};
        for (int i = 0; i < 3; ++i)
            if (!Check(Add(*list[i], kRoadLitColours[i].data()), list[i]->name))
                return;
        primitives = LiPrimitiveListCreate(LtNat32(made.size()), made.data());
        if (!Check(primitives && LiPrimitiveListSet(primitives) == 0, "no primitive list"))
            return;
        LtShader pro = light == ProLight::Goniometric ? Goniometric() : Area();
        if (!Check(pro != nullptr, "the pro light could not be made"))
            return;
        LtShader ambient = LiShaderCreate(kLightClass, "ambient");
        if (!Check(ambient != nullptr, "no ambient light"))
            return;
        lights.push_back(ambient);
        RlGenericReference *chain = nullptr;
        for (LtShader l : lights) {
            RlGenericReference *one = LiGenericReferenceCreate(l);
            chain = chain ? LiGenericReferenceAppend(chain, one) : one;
        }
        lightList = reinterpret_cast<LtShaderReference *>(chain);
        ok = Check(LiLightListSet(lightList) == 0, "the light list was refused");
    }
    ~ProLightKit()
    {
        LiLightListSet(nullptr);
        if (lightList)
            LiGenericReferenceDestroy(reinterpret_cast<RlGenericReference *>(lightList), nullptr);
        for (LtShader l : lights)
            LiShaderDestroy(l);
        LiPrimitiveListSet(nullptr);
        if (primitives)
            LiPrimitiveReferenceDestroy(primitives, 0);
        for (LtPrimitive p : made)
            LiPrimitiveDestroy(p);
        if (emitter)
            LiPrimitiveDestroy(emitter);
        for (LtMaterial m : materials)
            LiMaterialDestroy(m);
        if (displayed)
            LiDriverDisplayEnd(driver);
        if (image)
            LiImageDestroy(image);
        if (view) {
            LiViewSet(nullptr);
            LiViewDestroy(view);
        }
        if (!iesFile.empty()) {
            unlink(iesFile.c_str());
            rmdir(folder.c_str());
        }
    }
    ProLightKit(const ProLightKit &) = delete;
    ProLightKit &operator=(const ProLightKit &) = delete;

    // The ray-trace core's pass, one ray a pixel; its answer.
    LtStatus Render()
    {
        const LtStatus status = LiExecute(kCorePass);
        LiRayTraceTerminate();
        return status;
    }
    // The kit's picture, three bytes a pixel, top row first.
    std::vector<unsigned char> Picture() const
    {
        std::vector<unsigned char> out;
        for (LtNat32 y = 0; y < image->height; ++y)
            out.insert(out.end(), image->data + size_t(y) * image->stride,
                       image->data + size_t(y) * image->stride + size_t(image->width) * 3);
        return out;
    }

    static constexpr LtNat32 kLightClass = 0x50008, kCorePass = 0x880001;

    bool ok = false;
    std::string why;
    LtView view = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    bool displayed = false;
    std::vector<LtPrimitive> made;
    LtPrimitive emitter = nullptr;
    std::vector<LtMaterial> materials;
    std::vector<LtShader> lights;
    LtReference *primitives = nullptr;
    LtShaderReference *lightList = nullptr;
    std::string folder, iesFile;

private:
    bool Check(bool done, const char *what)
    {
        if (!done && why.empty())
            why = what;
        ok = done;
        return done;
    }
    bool Add(const RoadMesh &mesh, const double *colour)
    {
        LtPrimitive p = RoadPrimitive(mesh);
        if (!p)
            return false;
        made.push_back(p);
        LtMaterial m = LiMaterialCreate();
        if (!m)
            return false;
        materials.push_back(m);
        if (LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "matte") != 0 ||
            LiMaterialSetShaderByPrototype(m, kRlColourClass, "plain") != 0)
            return false;
        LtData value{};
        value.type = LtTypeColour;
        for (int k = 0; k < 3; ++k)
            value.value.v[k] = colour[k];
        return LiShaderSetArg(LiMaterialGetShader(m, kRlColourClass), "colour", &value) == 0 &&
               LiPrimitiveSetMaterial(p, m) == 0;
    }
    static LtData Point(const double *v)
    {
        LtData d{};
        d.type = LtTypePoint;
        for (int k = 0; k < 3; ++k)
            d.value.v[k] = v[k];
        return d;
    }
    // Shadows on, traced by the ray tracer.
    static bool TracedShadows(LtShader s)
    {
        const LtData on = RlDataNat32(1, LtTypeBoolean), traced = RlDataNat32(2, LtTypeEnum);
        return LiShaderSetArg(s, "shadows", &on) == 0 && LiShaderSetArg(s, "shadow type", &traced) == 0;
    }
    LtShader Made(const char *name)
    {
        LtShader s = LiShaderCreate(kLightClass, name);
        if (s)
            lights.push_back(s);
        return s;
    }
    LtShader Goniometric()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tk-prolight-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return nullptr;
        folder = pattern;
        iesFile = folder + "/iso.ies";
        // 1000 cd in every direction, scaled to the flux by the light.
        std::ofstream(iesFile) << "IESNA:LM-63-1995\nTILT=NONE\n1 1000 1 5 1 1 2 0.1 0.1 0.1\n1 1 40\n"
                                  "0 45 90 135 180\n0\n1000 1000 1000 1000 1000\n";
        LtShader s = Made("goniometric");
        if (!s)
            return nullptr;
        LtData name{};
        name.type = LtTypeString;
        name.value.str = const_cast<char *>(iesFile.c_str());
        const LtData units = RlDataNat32(3, LtTypeEnum), lumens = RlDataReal(kProGonioLumens, LtTypeFloat),
                     fall = RlDataNat32(5, LtTypeEnum), at = Point(kProGonioAt);
        const double origin[3] = {0, 0, 0};
        const LtData to = Point(origin);
        const bool set =
            LiShaderSetArg(s, "file name", &name) == 0 && LiShaderSetArg(s, "intensity units", &units) == 0 &&
            LiShaderSetArg(s, "intensity", &lumens) == 0 && LiShaderSetArg(s, "fall off", &fall) == 0 &&
            LiShaderSetArg(s, "location", &at) == 0 && LiShaderSetArg(s, "to", &to) == 0 && TracedShadows(s);
        return set ? s : nullptr;
    }
    LtShader Area()
    {
        emitter = RoadPrimitive(ProAreaSquare());
        LtShader s = emitter ? Made("area") : nullptr;
        if (!s)
            return nullptr;
        const LtData primitive = RlDataPointer(emitter), exitance = RlDataReal(kProAreaExitance, LtTypeFloat);
        const bool set = LiShaderSetArg(s, "primitive", &primitive) == 0 &&
                         LiShaderSetArg(s, "intensity", &exitance) == 0 && TracedShadows(s);
        return set ? s : nullptr;
    }
};
