// The lit road whose looks a host changes between renders: box, sphere and
// floor in the matte reflectance of their colours under the road's point,
// distant and ambient lights, against a plain background, toned or not; and
// POV-Ray 3.7's picture of the same looks (linear colours, one sample a
// pixel).
#pragma once

#include "KitHost.h"
#include "RoadLitPicture.h"
#include "lishader.h"

#include <array>
#include <sstream>
#include <string>
#include <vector>

struct IIRLitRoadLooks
{
    // Box, sphere, floor.
    std::array<std::array<double, 3>, 3> colours = {kRoadLitColours[0], kRoadLitColours[1],
                                                    kRoadLitColours[2]};
    std::array<double, 3> pointAt = {kRoadPointAt[0], kRoadPointAt[1], kRoadPointAt[2]};
    std::array<double, 3> background = {0, 0, 0};
    // Where the distant light comes from, and the point light's intensity.
    std::array<double, 3> distantFrom = {kRoadDistantFrom[0], kRoadDistantFrom[1], kRoadDistantFrom[2]};
    double pointIntensity = kRoadPointIntensity;
    // Above 0, the kit's "scale" tone multiplies the picture's luminance
    // by it (POV-Ray's lights and ambient light are multiplied instead).
    double toneScale = 0;
};

inline LtData IIRLitRoadTriple(LtNat32 type, const double *v)
{
    LtData d{};
    d.type = type;
    for (int k = 0; k < 3; ++k)
        d.value.v[k] = v[k];
    return d;
}

// The scene in the kit: made once, its looks applied any number of times.
struct IIRLitRoad
{
    static constexpr LtNat32 kLightClass = 0x50008, kToneClass = 0x5000C;
    static constexpr int kFloorCells = 40;

    bool Make()
    {
        // The floor cut into a grid, so that the scan line's interpolation
        // in screen space lights it at the points seen.
        const RoadMesh meshes[3] = {RoadBox(), RoadSphere(), RoadFloorGrid(kFloorCells)};
        for (int i = 0; i < 3; ++i) {
            road[i] = RoadPrimitive(meshes[i]);
            materials[i] = road[i] ? LiMaterialCreate() : nullptr;
            if (!materials[i] || LiMaterialSetShaderByPrototype(materials[i], kRlColourClass, "plain") != 0 ||
                LiMaterialSetShaderByPrototype(materials[i], kRlReflectanceClass, "matte") != 0 ||
                LiPrimitiveSetMaterial(road[i], materials[i]) != 0)
                return false;
        }
        list = LiPrimitiveListCreate(3, road);
        if (!list || LiPrimitiveListSet(list) != 0)
            return false;
        const char *kinds[3] = {"point", "distant", "ambient"};
        for (int i = 0; i < 3; ++i) {
            lights[i] = LiShaderCreate(kLightClass, kinds[i]);
            if (!lights[i])
                return false;
            RlGenericReference *one = LiGenericReferenceCreate(lights[i]);
            lightList = lightList ? LiGenericReferenceAppend(lightList, one) : one;
        }
        const LtData from = IIRLitRoadTriple(LtTypePoint, kRoadDistantFrom),
                     to = IIRLitRoadTriple(LtTypePoint, kRoadDistantTo),
                     point = RlDataReal(kRoadPointIntensity, LtTypeFloat),
                     distant = RlDataReal(kRoadDistantIntensity, LtTypeFloat);
        if (LiShaderSetArg(lights[0], "intensity", &point) != 0 ||
            LiShaderSetArg(lights[1], "location", &from) != 0 || LiShaderSetArg(lights[1], "to", &to) != 0 ||
            LiShaderSetArg(lights[1], "intensity", &distant) != 0 ||
            LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList)) != 0)
            return false;
        background = LiShaderCreate(kRlBackgroundClass, "plain");
        return background && LiBackgroundSet(background) == 0 && Apply(IIRLitRoadLooks{});
    }
    bool Apply(const IIRLitRoadLooks &wanted)
    {
        for (int i = 0; i < 3; ++i) {
            const LtData colour = IIRLitRoadTriple(LtTypeColour, wanted.colours[size_t(i)].data());
            if (LiShaderSetArg(LiMaterialGetShader(materials[i], kRlColourClass), "colour", &colour) != 0)
                return false;
        }
        const LtData at = IIRLitRoadTriple(LtTypePoint, wanted.pointAt.data()),
                     sky = IIRLitRoadTriple(LtTypeColour, wanted.background.data()),
                     from = IIRLitRoadTriple(LtTypePoint, wanted.distantFrom.data()),
                     point = RlDataReal(wanted.pointIntensity, LtTypeFloat);
        if (LiShaderSetArg(lights[0], "location", &at) != 0 ||
            LiShaderSetArg(lights[0], "intensity", &point) != 0 ||
            LiShaderSetArg(lights[1], "location", &from) != 0 ||
            LiShaderSetArg(background, "colour", &sky) != 0)
            return false;
        if (wanted.toneScale > 0) {
            // The tone's factor is on the luminance times the luminous
            // efficacy.
            constexpr double kEfficacy = 56.97746962689853;
            if (!tone) {
                tone = LiShaderCreate(kToneClass, "scale");
                if (!tone)
                    return false;
                toneList = LiGenericReferenceCreate(tone);
            }
            const LtData factor = RlDataReal(wanted.toneScale / kEfficacy, LtTypeFloat);
            if (LiShaderSetArg(tone, "scale factor", &factor) != 0 || LiToneListSet(toneList) != 0)
                return false;
        } else if (LiToneListSet(nullptr) != 0) {
            return false;
        }
        looks = wanted;
        return true;
    }
    void Release()
    {
        LiToneListSet(nullptr);
        if (toneList)
            LiGenericReferenceDestroy(toneList, nullptr);
        toneList = nullptr;
        if (tone)
            LiShaderDestroy(tone);
        tone = nullptr;
        LiLightListSet(nullptr);
        if (lightList)
            LiGenericReferenceDestroy(lightList, nullptr);
        lightList = nullptr;
        for (LtShader &l : lights) {
            if (l)
                LiShaderDestroy(l);
            l = nullptr;
        }
        LiBackgroundSet(nullptr);
        if (background)
            LiShaderDestroy(background);
        background = nullptr;
        LiPrimitiveListSet(nullptr);
        if (list)
            LiPrimitiveReferenceDestroy(list, 0);
        list = nullptr;
        for (int i = 0; i < 3; ++i) {
            if (road[i])
                LiPrimitiveDestroy(road[i]);
            if (materials[i])
                LiMaterialDestroy(materials[i]);
            road[i] = nullptr;
            materials[i] = nullptr;
        }
    }

    IIRLitRoadLooks looks;
    LtPrimitive road[3] = {};
    LtMaterial materials[3] = {};
    LtReference *list = nullptr;
    LtShader lights[3] = {};
    RlGenericReference *lightList = nullptr;
    LtShader background = nullptr;
    LtShader tone = nullptr;
    RlGenericReference *toneList = nullptr;
};

// POV-Ray's picture of the looks through the camera, three doubles a pixel,
// top row first; empty when povray cannot run (why says what it printed).
inline std::vector<double> IIRLitRoadPovPicture(const IIRLitRoadLooks &looks, const RoadCamera &camera,
                                                std::string *why,
                                                const std::vector<std::string> &options = {})
{
    const double scale = looks.toneScale > 0 ? looks.toneScale : 1.0;
    std::ostringstream out;
    out.precision(17);
    out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 ambient_light rgb " << kRoadAmbient * scale
        << " }\nbackground { rgb " << RoadPovVector(looks.background.data()) << " }\n"
        << RoadCameraToPov(camera) << "light_source { " << RoadPovVector(looks.pointAt.data())
        << " color rgb " << looks.pointIntensity * scale << " }\n"
        << "light_source { " << RoadPovVector(looks.distantFrom.data()) << " color rgb "
        << kRoadDistantIntensity * scale << " parallel point_at " << RoadPovVector(kRoadDistantTo) << " }\n";
    const RoadMesh meshes[3] = {RoadBox(), RoadSphere(), RoadFloor()};
    for (size_t i = 0; i < 3; ++i)
        out << RoadMeshToPov(meshes[i], "texture { pigment { rgb " + RoadPovVector(looks.colours[i].data()) +
                                            " } finish { ambient 0.1 diffuse 1 } } no_shadow");
    std::vector<std::string> all = {"File_Gamma=1.0", "-A"};
    all.insert(all.end(), options.begin(), options.end());
    const std::vector<unsigned char> rgb =
        RoadPovRender(out.str(), int(camera.width), int(camera.height), all, why);
    std::vector<double> picture(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        picture[i] = rgb[i] / 255.0;
    return picture;
}
