// The road's scene (box, sphere, floor) in the kit's own matte reflectance
// under its point, distant and ambient lights, rendered by "Full",
// "Preview" and "Simple" and by the standard renderer's "Phong", "Gouraud"
// and "Flat" at 640 x 480 through the real shading pipeline, against
// POV-Ray 3.7's picture of the same meshes, camera, lights and colours
// (linear colours, meshes casting no shadows). Each object's region is
// the pixels POV-Ray gives it in a picture of flat object colours, eroded
// by 2 pixels so that edges, where the two renderers' sampling differs,
// stay out; inside each region the mean colour of the two lit pictures
// agrees within 2 % per channel, and at most 0.5 % of its pixels away
// from the edges between the box's faces are off by more than 0.02 in a
// channel. The ray tracers render the same scene through the same
// shading pipeline, their lights' shadows from shadow rays: the preview's
// whole picture meets POV-Ray's of one ray a pixel, and "Raytrace Full"'s
// meets POV-Ray's picture of 16 x 16 samples a pixel as nearly as
// POV-Ray's own adaptive anti-aliasing does, both measured by
// ImageMagick's RMSE. The pictures are written as PPM when
// TK_KEEP_ROAD_PICTURES names a path prefix.
#include "AdvancedRendererFixture.h"
#include "FakeShaderConstructors.h"
#include "si_entry.h"
#include "PovHarness.h"
#include "RoadScene.h"
#include "RoadLitPicture.h"
#include "VmArguments.h"
#include "VmTestShader.h"
#include "cl_sunlt.h"
#include "limultit.h"
#include "liplgdb.h"
#include "liplugin.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "rc_api.h"
#include "si_shadw.h"
#include "si_vmstb.h"
#include "ss_entry.h"
#include "st_cnstr.h"
#include "st_light.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const int kWidth = 640, kHeight = 480;
// The scene's view at the picture's size.
RoadCamera Camera()
{
    RoadCamera camera;
    camera.width = kWidth;
    camera.height = kHeight;
    return camera;
}
// The erosion of each object's region, in pixels, and the agreement of the
// mean colours inside it, relative per channel.
const int kErosion = 2;
// The floor's cells a side in the scene the standard renderer draws: it
// interpolates along edges and spans in screen space, so a floor of one
// quad under perspective would be lit at points away from the ones seen.
const int kFloorCells = 40;
const double kMeanTolerance = 0.02;
// Inside a region at most this share of pixels is off by more than this.
const double kPixelTolerance = 0.02, kPixelShare = 0.005;

LtData ColourData(const std::array<double, 3> &colour)
{
    LtData d{};
    d.type = LtTypeColour;
    for (size_t i = 0; i < 3; ++i)
        d.value.v[i] = colour[i];
    return d;
}

// The constructors of the matte reflectance, the three lights, the
// default material's colour and transparency, the shadow catcher and the
// image background, run at the kit's
// initialisation as the core runtime runs a shader set's.
LtStatus RunConstructors()
{
    LtStatus status = 0;
    for (LtStatus (*constructor)() :
         {rls_shader_arguments_dictionary, rls_matte_reflectance, rls_point_light, rls_distant_light,
          rls_ambient_light, rls_plain_colour, rls_none_transparency, rls_shadow_catcher_reflectance,
          rls_image_background, rls_sun_light})
        status |= constructor();
    return status;
}

LtStatus ConstructorsEntry(LtNat32 query, LtData *answer)
{
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 241},
        .initialise = RunConstructors,
        .name = "lit road constructors",
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// POV-Ray's picture of the scene at the tests' size.
std::vector<double> PovRoadPicture(RoadPicture kind, const std::vector<std::string> &antialiasing,
                                   std::string *why)
{
    return RoadPovLitPicture(kind, Camera(), antialiasing, why);
}

std::vector<int> Regions(const std::vector<double> &flat, bool faces)
{
    return RoadRegions(flat, kWidth, kHeight, faces, kErosion);
}

class LitRoadTest : public AdvancedRendererTest
{
protected:
    void SetUp() override
    {
        AdvancedRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryShaderDatabase), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryShader), 0u);
        ASSERT_EQ(LiInstallModule(LiEntrySuperLiteShaders), 0u);
        ASSERT_EQ(LiInstallModule(ConstructorsEntry), 0u);
        ASSERT_NO_FATAL_FAILURE(InstallMore());
        ASSERT_EQ(LiSystemStart(), 0u);
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        // The colour shader that gives each point its vertices' colour.
        const LtFunc colour = reinterpret_cast<LtFunc>(VertexColour);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "vertex colour",
                                       .entries = {{2, colour}, {3, colour}, {4, reset}}}),
                  0u);
        material_ = LiMaterialCreate();
        ASSERT_NE(material_, nullptr);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "vertex colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlReflectanceClass, "matte"), 0u);
        // Each object's own material of the same matte reflectance, its
        // colour shader giving the object's colour at every point. The
        // colour argument gives the instance the data block that a
        // material's preparation resets before it takes the average colour.
        const LtFunc objectColours[3] = {reinterpret_cast<LtFunc>(ObjectColour<0>),
                                         reinterpret_cast<LtFunc>(ObjectColour<1>),
                                         reinterpret_cast<LtFunc>(ObjectColour<2>)};
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(kRoadLitObjects[i]) + " colour";
            ASSERT_EQ(
                FakeShaderConstruct({.shaderClass = kRlColourClass,
                                     .name = name.c_str(),
                                     .arguments = {{"colour", ColourData(kRoadLitColours[i])}},
                                     .entries = {{2, objectColours[i]}, {3, objectColours[i]}, {4, reset}}}),
                0u);
            objectMaterials_[i] = LiMaterialCreate();
            ASSERT_NE(objectMaterials_[i], nullptr);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(objectMaterials_[i], kRlColourClass, name.c_str()), 0u);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(objectMaterials_[i], kRlReflectanceClass, "matte"), 0u);
            double average[3];
            ASSERT_EQ(LiMaterialGetAverageColour(objectMaterials_[i], average), 0u);
            for (size_t k = 0; k < 3; ++k)
                ASSERT_EQ(average[k], kRoadLitColours[i][k]) << kRoadLitObjects[i];
        }

        const RoadCamera camera = Camera();
        ASSERT_EQ(LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, camera.width, camera.height, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        ASSERT_EQ(Format(kRlFormatDoubles), 0u);
        // The scene twice: in the shared vertex-colour material, and in
        // each object's own material with the floor cut into a grid.
        const RoadMesh meshes[2][3] = {{RoadBox(), RoadSphere(), RoadFloor()},
                                       {RoadBox(), RoadSphere(), RoadFloorGrid(kFloorCells)}};
        for (int own = 0; own < 2; ++own) {
            std::vector<LtPrimitive> list;
            for (int i = 0; i < 3; ++i) {
                const RoadMesh &mesh = meshes[own][i];
                std::vector<double> colours;
                for (size_t v = 0; v < mesh.positions.size() / 3; ++v)
                    colours.insert(colours.end(), kRoadLitColours[i].begin(), kRoadLitColours[i].end());
                const LtNat32 ids[3] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL, LI_PROP_VERT_COLOUR};
                const double *data[3] = {mesh.positions.data(), mesh.normals.data(), colours.data()};
                LtPrimitive p = LiPrimitiveCreateMesh(static_cast<LtNat32>(mesh.counts.size()), nullptr,
                                                      mesh.counts.data(), mesh.indices.data(), 3, ids, data);
                ASSERT_NE(p, nullptr) << mesh.name;
                ASSERT_EQ(LiPrimitiveSetMaterial(p, own ? objectMaterials_[i] : material_), 0u);
                made_.push_back(p);
                list.push_back(p);
            }
            (own ? objectInput_ : input_) =
                LiPrimitiveListCreate(static_cast<LtNat32>(list.size()), list.data());
        }
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    // Further modules a test's scene needs, installed before the kit starts.
    virtual void InstallMore() {}

    // The light list: the point, distant and ambient lights, or with
    // `shadows` the distant light casting shadows and the ambient light;
    // the distant light's shadows come from a shadow map of `resolution`
    // texels a side, or with none from shadow rays.
    void SetLights(bool shadows, LtInt32 resolution = 0)
    {
        LtShader distant = Light("distant"), ambient = Light("ambient");
        ASSERT_TRUE(distant && ambient);
        ASSERT_EQ(SetTriple(distant, "location", shadows ? kRoadShadowFrom : kRoadDistantFrom), 0u);
        ASSERT_EQ(SetTriple(distant, "to", kRoadDistantTo), 0u);
        ASSERT_EQ(SetReal(distant, "intensity", kRoadDistantIntensity), 0u);
        if (shadows) {
            const LtData on = RlDataNat32(1, LtTypeBoolean),
                         texels = RlDataNat32(LtNat32(resolution), LtTypeInt32);
            ASSERT_EQ(LiShaderSetArg(distant, "shadows", &on), 0u);
            ASSERT_EQ(LiShaderSetArg(distant, "shadow resolution", &texels), 0u);
        } else {
            LtShader point = Light("point");
            ASSERT_NE(point, nullptr);
            ASSERT_EQ(SetTriple(point, "location", kRoadPointAt), 0u);
            ASSERT_EQ(SetReal(point, "intensity", kRoadPointIntensity), 0u);
        }
        // The records are attached once the arguments are set, so that a
        // light casting shadows takes its shadow methods.
        for (LtShader l : lights_)
            ASSERT_NE(RlStLightAttach(l), nullptr);
        for (LtShader l : lights_)
            lightList_ = lightList_ ? LiGenericReferenceAppend(lightList_, LiGenericReferenceCreate(l))
                                    : LiGenericReferenceCreate(l);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList_)), 0u);
        // The shadow maps are made before the picture, as a session does.
        if (shadows && resolution) {
            ASSERT_EQ(LiLightListCreateShadows(reinterpret_cast<LtShaderReference *>(lightList_)), 0u);
        }
    }

    // Takes the lights away, so that the next SetLights starts afresh.
    void ClearLights()
    {
        LiLightListSet(nullptr);
        if (lightList_)
            LiGenericReferenceDestroy(lightList_, nullptr);
        lightList_ = nullptr;
        for (LtShader l : lights_) {
            RlStLightDetach(l);
            LiShaderDestroy(l);
        }
        lights_.clear();
    }

    void TearDown() override
    {
        ClearLights();
        LiPrimitiveListSet(nullptr);
        for (LtReference **list : {&input_, &objectInput_}) {
            if (*list)
                LiPrimitiveReferenceDestroy(*list, 0);
            *list = nullptr;
        }
        for (LtPrimitive p : made_)
            LiPrimitiveDestroy(p);
        made_.clear();
        if (material_)
            LiMaterialDestroy(material_);
        for (LtMaterial m : objectMaterials_)
            if (m)
                LiMaterialDestroy(m);
        AdvancedRendererTest::TearDown();
    }

    LtShader Light(const char *name)
    {
        LtShader s = LiShaderCreate(kRlStLightClass, name);
        EXPECT_NE(s, nullptr) << name;
        if (!s)
            return nullptr;
        lights_.push_back(s);
        return s;
    }
    static LtStatus SetReal(LtShader s, const char *name, double v)
    {
        const LtData d = RlDataReal(v, LtTypeFloat);
        return LiShaderSetArg(s, name, &d);
    }
    static LtStatus SetTriple(LtShader s, const char *name, const double *v)
    {
        LtData d{};
        d.type = LtTypePoint;
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = v[i];
        return LiShaderSetArg(s, name, &d);
    }

    // The pass's picture, three doubles a pixel, top row first.
    std::vector<double> Render(LtNat32 pass)
    {
        CatchLines(3 * kWidth);
        EXPECT_EQ(LiExecute(pass), 0u);
        std::vector<double> out;
        EXPECT_EQ(Lines().size(), size_t(kHeight));
        for (const auto &line : Lines())
            out.insert(out.end(), line.begin(), line.end());
        return out;
    }

    static void Keep(const std::vector<double> &picture, const std::string &name)
    {
        RoadKeepPicture(picture, kWidth, kHeight, name);
    }

    LtMaterial material_ = nullptr;
    LtMaterial objectMaterials_[3] = {};
    LtReference *objectInput_ = nullptr;
    std::vector<LtShader> lights_;
    RlGenericReference *lightList_ = nullptr;

private:
    static LtStatus ResetNothing(void *) { return 0; }
    template <int Object>
    static LtStatus ObjectColour(LtShaderPrototype, RlShaderGlobals *g, void *)
    {
        for (int i = 0; i < 3; ++i)
            g->Co[i] = kRoadLitColours[Object][size_t(i)];
        return 0;
    }
    static LtStatus VertexColour(LtShaderPrototype, RlShaderGlobals *g, void *)
    {
        for (int i = 0; i < 3; ++i)
            g->Co[i] = g->Ci ? g->Ci[i] : 1.0;
        return 0;
    }
};

} // namespace

TEST_F(LitRoadTest, MatteUnderPointAndDistantLightsAgreesWithPovRayInsideEachObject)
{
    std::string why;
    const std::vector<double> flat = PovRoadPicture(RoadPicture::Regions, {"-A"}, &why);
    if (flat.empty())
        FAIL() << "povray did not run: " << why;
    ASSERT_NO_FATAL_FAILURE(SetLights(false));
    Keep(flat, "regions-povray");
    const std::vector<int> region = Regions(flat, false), face = Regions(flat, true);
    struct Case
    {
        LtNat32 pass;
        std::vector<std::string> antialiasing;
        const char *name;
        // The standard renderer shades with each material's average colour,
        // so it draws the scene in the objects' own materials.
        bool objectMaterials;
        // Flat shading gives a facet one colour where the light changes
        // across it: only its means are compared.
        bool perPixel;
    } cases[] = {{kRlAdvancedFull, {"+A0.0", "+AM1", "+R6"}, "lit-full", false, true},
                 {kRlAdvancedPreview, {"-A"}, "lit-preview", false, true},
                 {kRlStandardPhong, {"-A"}, "lit-phong", true, true},
                 {kRlStandardGouraud, {"-A"}, "lit-gouraud", true, true},
                 {kRlStandardFlat, {"-A"}, "lit-flat", true, false},
                 {kRlAdvancedSimple, {"-A"}, "lit-simple", true, true}};
    const char *const *objects = kRoadLitObjects;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> pov = PovRoadPicture(RoadPicture::Lit, c.antialiasing, &why);
        ASSERT_FALSE(pov.empty()) << why;
        ASSERT_EQ(LiPrimitiveListSet(c.objectMaterials ? objectInput_ : input_), 0u);
        const std::vector<double> kit = Render(c.pass);
        ASSERT_EQ(kit.size(), pov.size());
        Keep(kit, c.name);
        Keep(pov, std::string(c.name) + "-povray");
        for (int object = 0; object < 3; ++object) {
            double sums[2][3] = {};
            size_t count = 0, off = 0;
            for (size_t p = 0; p < region.size(); ++p) {
                if (region[p] != object)
                    continue;
                ++count;
                bool far = false;
                for (size_t k = 0; k < 3; ++k) {
                    sums[0][k] += kit[3 * p + k];
                    sums[1][k] += pov[3 * p + k];
                    far = far || std::fabs(kit[3 * p + k] - pov[3 * p + k]) > kPixelTolerance;
                }
                // Edges between the box's faces, where the two renderers'
                // samples differ, stay out of the pixel by pixel check.
                off += far && face[p] >= 0;
            }
            // Every object shows a good part of itself, and the shading
            // agrees pixel by pixel too, not only on average.
            ASSERT_GT(count, 1000u) << objects[object];
            if (c.perPixel) {
                EXPECT_LE(double(off), kPixelShare * double(count))
                    << objects[object] << ": " << off << " pixels";
            }
            std::printf("%s %s: %zu of %zu pixels off by more than %.2f\n", c.name, objects[object], off,
                        count, kPixelTolerance);
            for (int k = 0; k < 3; ++k) {
                const double ours = sums[0][k] / double(count), theirs = sums[1][k] / double(count);
                // The lights make a difference: the surface is lit well
                // above its ambient share.
                EXPECT_GT(theirs, 3 * kRoadAmbient * kRoadAmbient * kRoadLitColours[object][size_t(k)])
                    << objects[object];
                EXPECT_NEAR(ours, theirs, kMeanTolerance * theirs) << objects[object] << " channel " << k;
                std::printf("%s %s channel %d: mean %.4f, POV-Ray %.4f (%zu pixels)\n", c.name,
                            objects[object], k, ours, theirs, count);
            }
        }
    }
}

// The distant light alone (with the ambient light) casts shadows through a
// shadow map of 2048 texels a side, made from the light list before the
// picture; POV-Ray's meshes cast shadows. The floor's shadow mask is the
// floor pixels darker than half of its lit value.
TEST_F(LitRoadTest, FloorShadowOfADistantLightAgreesWithPovRay)
{
    std::string why;
    const std::vector<double> flat = PovRoadPicture(RoadPicture::Regions, {"-A"}, &why);
    if (flat.empty())
        FAIL() << "povray did not run: " << why;
    const std::vector<int> region = Regions(flat, false);
    ASSERT_NO_FATAL_FAILURE(SetLights(true, 2048));
    const LtGenericLight distant = LiLightAliasGetLight(lights_[0]);
    ASSERT_NE(distant, nullptr);
    ASSERT_NE(distant->shadowMap, nullptr)
        << "the light list's shadow creation makes the distant light's map";
    // The passes that read shadow maps: "Full" anti-aliased, "Simple" one
    // sample a pixel at shading mode 1, where each material's average
    // colour is the surface's, so it draws the objects' own materials.
    struct Case
    {
        LtNat32 pass;
        std::vector<std::string> antialiasing;
        const char *name;
        bool objectMaterials;
    } cases[] = {{kRlAdvancedFull, {"+A0.0", "+AM1", "+R6"}, "shadow-full", false},
                 {kRlAdvancedSimple, {"-A"}, "shadow-simple", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> pov = PovRoadPicture(RoadPicture::Shadowed, c.antialiasing, &why);
        ASSERT_FALSE(pov.empty()) << why;
        ASSERT_EQ(LiPrimitiveListSet(c.objectMaterials ? objectInput_ : input_), 0u);
        const std::vector<double> kit = Render(c.pass);
        ASSERT_EQ(kit.size(), pov.size());
        Keep(kit, c.name);
        Keep(pov, std::string(c.name) + "-povray");
        const RoadFloorShadows f = RoadCompareFloorShadows(kit, pov, region);
        const size_t floor = f.floor, differ = f.differ, *shadowed = f.shadowed;
        std::printf("%s: %zu of %zu floor pixels shadowed, POV-Ray %zu; %zu differ\n", c.name, shadowed[0],
                    floor, shadowed[1], differ);
        // The box and the sphere cast shadows of some size onto the floor; the
        // two shadow masks differ on at most 2 % of the floor, and, as the
        // shadows cover little of it, on at most 15 % of POV-Ray's shadow: the
        // map is read at the floor point pushed off the surface by a hundredth
        // of the map's width, which under this low light moves the far edge of
        // the sphere's long shadow by two or three rows (the map's resolution
        // and softness change the figure by a few pixels only).
        EXPECT_GT(shadowed[1], 2000u);
        EXPECT_LE(double(differ), 0.02 * double(floor));
        EXPECT_LE(double(differ), 0.15 * double(shadowed[1]));
        // Both shadows have nearly the same area: the edge moves, the shadow
        // does not grow or shrink.
        EXPECT_NEAR(double(shadowed[0]), double(shadowed[1]), 0.02 * double(shadowed[1]));
    }
}

// The "sun" placed by date and place (51.5 degrees north on the prime
// meridian, noon UTC on 21 June 2000), with the scene's y as up and north
// along (1, 0, -1), casting shadows through a map of 2048 texels a side,
// with the ambient light, beside POV-Ray's parallel light from where
// PyEphem puts the sun in the same frame. The pictures cover the same
// pixels within 1 % of the picture, each object's mean colour agrees
// within 2 % per channel and the floor's shadow masks differ on at most
// 2 % of the floor and a fifth of POV-Ray's shadow.
TEST_F(LitRoadTest, SunByDateAndPlaceAgreesWithPovRaysParallelLightFromPyEphem)
{
    std::string why;
    const std::vector<double> flat = PovRoadPicture(RoadPicture::Regions, {"-A"}, &why);
    if (flat.empty())
        FAIL() << "povray did not run: " << why;
    const std::vector<int> region = Regions(flat, false);

    // PyEphem's sun for the same moment and place.
    std::string answer;
    {
        const char *command = "echo 'e 51.5 0 2000 6 21 12 0 0 0' | /usr/bin/python3 " ZURTKIT_SOURCE_DIR
                              "/src/lishclas/tests/sun_values.py";
        FILE *pipe = popen(command, "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            answer += buffer;
        pclose(pipe);
    }
    double altitude = 0, azimuth = 0, distance = 0;
    ASSERT_EQ(std::sscanf(answer.c_str(), "%lf %lf %lf", &altitude, &azimuth, &distance), 3) << answer;
    EXPECT_NEAR(altitude, 61.94, 0.02);
    EXPECT_NEAR(azimuth, 179.2, 0.2);
    const double half = std::sqrt(0.5), north[3] = {half, 0, -half}, up[3] = {0, 1, 0};
    // East is north across up, as the light's frame makes it.
    const double east[3] = {north[1] * up[2] - north[2] * up[1], north[2] * up[0] - north[0] * up[2],
                            north[0] * up[1] - north[1] * up[0]};
    const double ca = std::cos(altitude * M_PI / 180), sa = std::sin(altitude * M_PI / 180);
    const double cz = std::cos(azimuth * M_PI / 180), sz = std::sin(azimuth * M_PI / 180);
    // Of intensity 1, so that the faces turned half away stay well above
    // POV-Ray's 8-bit steps.
    constexpr double kSun = 1;
    RoadDistantLight theirs{{}, {kSun, kSun, kSun}};
    for (int i = 0; i < 3; ++i)
        theirs.from[i] = 20 * (ca * (sz * east[i] + cz * north[i]) + sa * up[i]);

    LtTimeDate *noon = LiTimeDateCreate();
    ASSERT_NE(noon, nullptr);
    ASSERT_EQ(LiTimeDateSetDate(noon, 2000, 6, 21), 0u);
    ASSERT_EQ(LiTimeDateSetTime(noon, 12, 0, 0, 0), 0u);
    LtShader sun = Light("sun"), ambient = Light("ambient");
    ASSERT_TRUE(sun && ambient);
    auto vector = [](const double *v) {
        LtData d{};
        d.type = LtTypeVector;
        for (int i = 0; i < 3; ++i)
            d.value.v[i] = v[i];
        return d;
    };
    const struct
    {
        const char *name;
        LtData value;
    } settings[] = {
        {"mode", RlDataNat32(1, LtTypeBitfield)},
        {"latitude", RlDataReal(51.5, LtTypeFloat)},
        {"longitude", RlDataReal(0, LtTypeFloat)},
        {"time", RlDataPointer(noon)},
        {"north", vector(north)},
        {"up", vector(up)},
        {"intensity", RlDataReal(kSun, LtTypeFloat)},
        {"shadows", RlDataNat32(1, LtTypeBoolean)},
        {"shadow resolution", RlDataNat32(2048, LtTypeInt32)},
    };
    for (const auto &setting : settings)
        ASSERT_EQ(LiShaderSetArg(sun, setting.name, &setting.value), 0u) << setting.name;
    for (LtShader l : lights_)
        ASSERT_NE(RlStLightAttach(l), nullptr);
    for (LtShader l : lights_)
        lightList_ = lightList_ ? LiGenericReferenceAppend(lightList_, LiGenericReferenceCreate(l))
                                : LiGenericReferenceCreate(l);
    ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList_)), 0u);
    ASSERT_EQ(LiLightListCreateShadows(reinterpret_cast<LtShaderReference *>(lightList_)), 0u);
    // The light took its place from the date: the altitude it wrote back
    // is the sun's.
    LtData written{};
    ASSERT_EQ(LiShaderGetArg(sun, "altitude", &written), 0u);
    EXPECT_NEAR(written.value.d, altitude, 0.02);

    const std::vector<double> pov = RoadPovLitPicture(
        RoadPicture::Shadowed, Camera(), {"+A0.0", "+AM1", "+R6"}, &why, RoadLitMeshes{}, &theirs);
    ASSERT_FALSE(pov.empty()) << why;
    const std::vector<double> kit = Render(kRlAdvancedFull);
    ASSERT_EQ(kit.size(), pov.size());
    Keep(kit, "sun");
    Keep(pov, "sun-povray");
    size_t coverDiffers = 0;
    for (size_t p = 0; 3 * p + 2 < kit.size(); ++p) {
        const bool a = kit[3 * p] + kit[3 * p + 1] + kit[3 * p + 2] > 1.5 / 255;
        const bool b = pov[3 * p] + pov[3 * p + 1] + pov[3 * p + 2] > 1.5 / 255;
        coverDiffers += a != b;
    }
    EXPECT_LE(double(coverDiffers), 0.01 * double(kit.size() / 3));
    for (int object = 0; object < 3; ++object) {
        SCOPED_TRACE(kRoadLitObjects[object]);
        const RoadRegionMean ours = RoadMeanInRegion(kit, region, object),
                             want = RoadMeanInRegion(pov, region, object);
        ASSERT_GT(ours.count, 1000u);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(ours.colour[k], want.colour[k], kMeanTolerance * want.colour[k]) << k;
    }
    const RoadFloorShadows f = RoadCompareFloorShadows(kit, pov, region, RoadLitFloorRed(theirs.from, kSun));
    std::printf("sun: %zu of %zu floor pixels shadowed, POV-Ray %zu; %zu differ\n", f.shadowed[0], f.floor,
                f.shadowed[1], f.differ);
    EXPECT_GT(f.shadowed[1], 500u);
    EXPECT_LE(double(f.differ), 0.02 * double(f.floor));
    // The floor is large beside the shadows: a sun on the wrong side would
    // still pass the 2 %, not this.
    EXPECT_LE(double(f.differ), 0.2 * double(f.shadowed[1]));
    ClearLights();
    LiTimeDateDestroy(noon);
}

namespace
{

LtStatus WhiteColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = g->Co[1] = g->Co[2] = 1;
    return 0;
}

LtStatus PrepareNothing(void *)
{
    return 0;
}

// ImageMagick's count of differing pixels of two pictures (three doubles a
// pixel, top row first) at 8 bits, over the pixels the mask keeps (the
// others black in both); -1 when it gave no figure.
long MaskedAbsoluteError(const std::vector<double> &a, const std::vector<double> &b,
                         const std::vector<char> &mask, int width, int height)
{
    char made[] = "/tmp/litroadae.XXXXXX";
    if (!mkdtemp(made))
        return -1;
    const std::string folder = made, paths[2] = {folder + "/a.ppm", folder + "/b.ppm"};
    const std::vector<double> *pictures[2] = {&a, &b};
    bool written = true;
    for (int i = 0; i < 2; ++i) {
        PovPicture p;
        p.width = width;
        p.height = height;
        p.rgb.assign(pictures[i]->begin(), pictures[i]->end());
        for (size_t q = 0; q < mask.size(); ++q)
            if (!mask[q])
                p.rgb[3 * q] = p.rgb[3 * q + 1] = p.rgb[3 * q + 2] = 0;
        written = written && PovWritePpm(p, paths[i]);
    }
    const long differ = written ? PovCompareAbsoluteError(paths[0], paths[1]) : -1;
    for (const std::string &path : paths)
        unlink(path.c_str());
    rmdir(folder.c_str());
    return differ;
}

} // namespace

// The floor in the "shadow catcher" reflectance over a white colour, in
// front of an "image" background of a small picture repeated over the
// view, under the low distant light casting shadows through its map: the
// empty pixels show the picture pixel for pixel, the floor away from its
// shadows shows exactly the background behind it, and its shadows lie
// where POV-Ray's meshes cast theirs.
TEST_F(LitRoadTest, ShadowCatcherFloorShowsTheBackgroundAndPovRaysShadows)
{
    std::string why;
    const std::vector<double> flat = PovRoadPicture(RoadPicture::Regions, {"-A"}, &why);
    if (flat.empty())
        FAIL() << "povray did not run: " << why;
    const std::vector<int> region = Regions(flat, false);
    const std::vector<double> pov = PovRoadPicture(RoadPicture::Shadowed, {"+A0.0", "+AM1", "+R6"}, &why);
    ASSERT_FALSE(pov.empty()) << why;
    // A 7 x 5 picture of distinct colours, which no view size divides.
    const int w = 7, h = 5;
    LtImage picture = LiImageCreate();
    ASSERT_NE(picture, nullptr);
    picture->width = w, picture->height = h, picture->depth = 24;
    ASSERT_EQ(LiImageAllocateData(picture), 0u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char *p = picture->data + y * picture->stride + x * 3;
            p[0] = static_cast<unsigned char>(40 + 30 * x), p[1] = static_cast<unsigned char>(60 + 35 * y),
            p[2] = static_cast<unsigned char>(255 - 20 * (x + y));
        }
    LtShader background = LiShaderCreate(0x50007, "image");
    ASSERT_NE(background, nullptr);
    const LtData image = RlDataPointer(picture);
    ASSERT_EQ(LiShaderSetArg(background, "image", &image), 0u);
    ASSERT_EQ(LiBackgroundSet(background), 0u);
    const LtFunc white = reinterpret_cast<LtFunc>(WhiteColour),
                 reset = reinterpret_cast<LtFunc>(PrepareNothing);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "white",
                                   .arguments = {{"colour", ColourData({1, 1, 1})}},
                                   .entries = {{2, white}, {3, white}, {4, reset}}}),
              0u);
    LtMaterial floor = objectMaterials_[2];
    ASSERT_EQ(LiMaterialSetShaderByPrototype(floor, kRlColourClass, "white"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(floor, kRlReflectanceClass, "shadow catcher"), 0u);
    // A shadow colour of half tints the shadows only: a fully lit point
    // takes the light as it is, without the ambient term or the colour.
    LtData half{};
    half.type = LtTypeColour;
    half.value.v[0] = half.value.v[1] = half.value.v[2] = 0.5;
    ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(floor, kRlReflectanceClass), "shadow colour", &half), 0u);
    ASSERT_NO_FATAL_FAILURE(SetLights(true, 2048));
    ASSERT_EQ(LiPrimitiveListSet(objectInput_), 0u);
    const std::vector<double> kit = Render(kRlAdvancedFull);
    LiBackgroundSet(nullptr);
    LiShaderDestroy(background);
    LiImageDestroy(picture);
    ASSERT_EQ(kit.size(), pov.size());
    Keep(kit, "catcher-full");
    // The background behind each pixel: the picture's pixel at the pixel's
    // position modulo its size, each byte times the kit's 1/255.
    std::vector<double> behind(kit.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t at = 3 * (size_t(y) * kWidth + size_t(x));
            behind[at] = (40 + 30 * (x % w)) * 0.00392156863;
            behind[at + 1] = (60 + 35 * (y % h)) * 0.00392156863;
            behind[at + 2] = (255 - 20 * (x % w + y % h)) * 0.00392156863;
        }
    // A floor pixel is in shadow where it is darker than half of what is
    // behind it; POV-Ray's where its red is below half of the lit floor's.
    const double lit = RoadLitFloorRed();
    std::vector<char> ours(region.size()), theirs(region.size());
    for (size_t p = 0; p < region.size(); ++p) {
        ours[p] = region[p] == 2 && kit[3 * p] < 0.5 * behind[3 * p];
        theirs[p] = region[p] == 2 && pov[3 * p] < 0.5 * lit;
    }
    // The empty pixels well away from every object, and the floor's pixels
    // with no shadow, ours or POV-Ray's, within 3 pixels.
    std::vector<char> empty(region.size()), floorLit(region.size());
    size_t emptyCount = 0, floorLitCount = 0, floorCount = 0, shadowed[2] = {}, differ = 0, deepCount = 0,
           deepOff = 0;
    // The ambient light's share in the shadow, tinted by the shadow colour.
    const double kShadowed = kRoadAmbient * 0.5;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const size_t p = size_t(y) * kWidth + size_t(x);
            if (region[p] == -1 && flat[3 * p] == 0 && flat[3 * p + 1] == 0 && flat[3 * p + 2] == 0) {
                // Well away from every object, the empty pixels show the
                // picture.
                bool clear = x > 2 && y > 2 && x < kWidth - 3 && y < kHeight - 3;
                for (int dy = -2; clear && dy <= 2; ++dy)
                    for (int dx = -2; clear && dx <= 2; ++dx) {
                        const size_t q = size_t(y + dy) * kWidth + size_t(x + dx);
                        clear = flat[3 * q] == 0 && flat[3 * q + 1] == 0 && flat[3 * q + 2] == 0;
                    }
                empty[p] = clear;
                emptyCount += clear;
            }
            if (region[p] != 2)
                continue;
            ++floorCount;
            shadowed[0] += ours[p];
            shadowed[1] += theirs[p];
            differ += ours[p] != theirs[p];
            // Out of shadow: no shadow, ours or POV-Ray's, within 3 pixels.
            bool out = x > 3 && y > 3 && x < kWidth - 4 && y < kHeight - 4;
            for (int dy = -3; out && dy <= 3; ++dy)
                for (int dx = -3; out && dx <= 3; ++dx) {
                    const size_t q = size_t(y + dy) * kWidth + size_t(x + dx);
                    out = !ours[q] && !theirs[q];
                }
            floorLit[p] = out;
            floorLitCount += out;
            // Deep in both shadows the floor shows the background times
            // the ambient term and the shadow colour.
            bool deep = x > 3 && y > 3 && x < kWidth - 4 && y < kHeight - 4;
            for (int dy = -3; deep && dy <= 3; ++dy)
                for (int dx = -3; deep && dx <= 3; ++dx) {
                    const size_t q = size_t(y + dy) * kWidth + size_t(x + dx);
                    deep = ours[q] && theirs[q];
                }
            if (deep) {
                ++deepCount;
                for (int k = 0; k < 3; ++k)
                    deepOff +=
                        std::fabs(kit[3 * p + size_t(k)] - kShadowed * behind[3 * p + size_t(k)]) > 1e-12;
            }
        }
    const long emptyOff = MaskedAbsoluteError(kit, behind, empty, kWidth, kHeight),
               floorOff = MaskedAbsoluteError(kit, behind, floorLit, kWidth, kHeight);
    std::printf("catcher: %zu empty pixels, %ld differ from the picture; %zu floor pixels out of shadow, %ld "
                "differ from the background; %zu of %zu floor pixels shadowed, POV-Ray %zu; %zu differ\n",
                emptyCount, emptyOff, floorLitCount, floorOff, shadowed[0], floorCount, shadowed[1], differ);
    EXPECT_GT(emptyCount, 10000u);
    EXPECT_EQ(emptyOff, 0);
    EXPECT_GT(floorLitCount, 20000u);
    EXPECT_EQ(floorOff, 0);
    std::printf("catcher: %zu floor pixels deep in shadow, %zu components off\n", deepCount, deepOff);
    EXPECT_GT(deepCount, 500u);
    EXPECT_EQ(deepOff, 0u);
    EXPECT_GT(shadowed[1], 2000u);
    EXPECT_LE(double(differ), 0.02 * double(floorCount));
}

namespace
{

// The lit road ray traced: the ray-trace core, its shadow rays and the
// full ray tracer installed over the same kit, shading through the same
// pipeline, on the caller's thread alone (the lines are caught in order).
class RayLitRoadTest : public LitRoadTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LitRoadTest::SetUp());
        for (LtEntryFunc entry :
             {LiEntryMultiThread, LiEntryRayTraceCore, LiEntryRayTraceShadows, LiEntryRayTraceFull})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        const LtData one = RlDataNat32(1, LtTypeInt32);
        ASSERT_EQ(LiControlSet(kWorkers, &one), 0u);
    }

    void TearDown() override
    {
        LiRayTraceTerminate();
        LitRoadTest::TearDown();
    }

    // The ray-traced pass's picture, three doubles a pixel, top row
    // first: the core sends real lines straight to the driver's line slot,
    // which catches them for the pass.
    std::vector<double> RayRender(LtNat32 pass)
    {
        CatchLines(3 * kWidth);
        const LtFunc driverLine = LiCallBackGet(kDriverDoublesLine);
        EXPECT_EQ(LiCallBackSet(kDriverDoublesLine, reinterpret_cast<LtFunc>(Catch)), 0u);
        EXPECT_EQ(LiExecute(pass), 0u);
        EXPECT_EQ(LiCallBackSet(kDriverDoublesLine, driverLine), 0u);
        std::vector<double> out;
        EXPECT_EQ(Lines().size(), size_t(kHeight));
        for (const auto &line : Lines())
            out.insert(out.end(), line.begin(), line.end());
        return out;
    }

    static constexpr LtNat32 kWorkers = 0x520001, kDriverDoublesLine = 0x1A0010, kFullThreshold = 0x890002;
    static constexpr LtNat32 kRayPreview = 0x880001, kRayFull = 0x890001;
};

// ImageMagick's RMSE of two pictures (three doubles a pixel, top row
// first) as 8-bit PPMs, normalised to [0, 1]; -1 when it gave no figure.
double PictureRmse(const std::vector<double> &a, const std::vector<double> &b)
{
    char made[] = "/tmp/litroadrmse.XXXXXX";
    if (!mkdtemp(made))
        return -1;
    const std::string folder = made;
    const std::string paths[2] = {folder + "/a.ppm", folder + "/b.ppm"};
    const std::vector<double> *pictures[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        PovPicture p;
        p.width = kWidth;
        p.height = kHeight;
        p.rgb.assign(pictures[i]->begin(), pictures[i]->end());
        if (!PovWritePpm(p, paths[i]))
            return -1;
    }
    const double rmse = PovCompareRmse(paths[0], paths[1]);
    for (const std::string &path : paths)
        unlink(path.c_str());
    rmdir(folder.c_str());
    return rmse;
}

double Psnr(double rmse)
{
    return rmse > 0 ? -20 * std::log10(rmse) : 1e9;
}

// The lights and what POV-Ray's picture shows for them: the point and the
// distant light casting no shadows, or the low distant light alone
// casting ray-traced shadows (its shadow resolution 0).
struct RayLighting
{
    bool shadows;
    RoadPicture picture;
    const char *name;
};
const RayLighting kRayLit{false, RoadPicture::Lit, "lit"},
    kRayShadowed{true, RoadPicture::Shadowed, "shadowed"};

} // namespace

// The preview, one eye ray through each pixel's centre, against POV-Ray's
// picture of one ray a pixel: a peak signal-to-noise ratio of at least
// 35 dB over the whole picture, edges and shadows included, and the
// floor's shadows where POV-Ray's are.
// The advanced renderer's pass sets the ray-trace core's eye-ray limit
// (nesting 1, least weight 1.0, the double in two words as the core takes
// it) while it runs and leaves nesting 0 and weight 1.0 after.
TEST_F(RayLitRoadTest, TheAdvancedPassLeavesTheCoresEyeRayLimitAtWeightOne)
{
    uint64_t bits = 0;
    const double quarter = 0.25;
    std::memcpy(&bits, &quarter, sizeof bits);
    ASSERT_EQ(RlRayTraceLimitSet(0, 5, LtNat32(bits), LtNat32(bits >> 32)), 0u);
    RlRayTraceContext *core = RlRayTraceContextGet();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(core->weight, 0.25);
    ASSERT_NO_FATAL_FAILURE(SetLights(false));
    ASSERT_EQ(LiPrimitiveListSet(objectInput_), 0u);
    Render(kRlAdvancedFull);
    EXPECT_EQ(core->nesting[0], 0u);
    EXPECT_EQ(core->weight, 1.0);
    ClearLights();
}

TEST_F(RayLitRoadTest, PreviewAgreesWithPovRayWithinThePsnr)
{
    constexpr double kLeastPsnr = 35;
    // Both renderers cast the same ray through a pixel and the same shadow
    // ray from its hit: the shadow masks differ only on pixels whose ray
    // grazes a silhouette, at most this share of POV-Ray's shadow.
    constexpr double kMostShadowDiffer = 0.01;
    std::string why;
    const std::vector<double> flat = PovRoadPicture(RoadPicture::Regions, {"-A"}, &why);
    if (flat.empty())
        FAIL() << "povray did not run: " << why;
    const std::vector<int> region = Regions(flat, false);
    for (const RayLighting &l : {kRayLit, kRayShadowed}) {
        SCOPED_TRACE(l.name);
        const std::vector<double> pov = PovRoadPicture(l.picture, {"-A"}, &why);
        ASSERT_FALSE(pov.empty()) << why;
        ASSERT_NO_FATAL_FAILURE(SetLights(l.shadows));
        const std::vector<double> kit = RayRender(kRayPreview);
        ASSERT_EQ(kit.size(), pov.size());
        Keep(kit, std::string("ray-preview-") + l.name);
        Keep(pov, std::string("ray-preview-") + l.name + "-povray");
        const double rmse = PictureRmse(kit, pov);
        ASSERT_GE(rmse, 0.0) << "compare gave no figure";
        std::printf("preview %s: RMSE %.6f, PSNR %.2f dB\n", l.name, rmse, Psnr(rmse));
        EXPECT_GE(Psnr(rmse), kLeastPsnr) << "RMSE " << rmse;
        if (l.shadows) {
            const RoadFloorShadows f = RoadCompareFloorShadows(kit, pov, region);
            std::printf("preview %s: %zu of %zu floor pixels shadowed, POV-Ray %zu; %zu differ\n", l.name,
                        f.shadowed[0], f.floor, f.shadowed[1], f.differ);
            EXPECT_GT(f.shadowed[1], 2000u);
            EXPECT_LE(double(f.differ), kMostShadowDiffer * double(f.shadowed[1]));
        }
        ClearLights();
    }
}

// "Raytrace Full" against POV-Ray's picture of 16 x 16 samples a pixel:
// its RMSE is at most 1.5 times that of POV-Ray's own adaptive picture
// (method 2, threshold 0.125, depth 4) against the same reference.
//
// The two adapt differently. The full ray tracer halves a pixel edge whose
// ends differ by more than T per unit of length (the largest channel;
// control 0x890002, 0.125 by default) but accepts both halves as soon as
// the midpoint's colour lies within T of its ends' mean, so an edge of
// less than 2T contrast is integrated from three samples however the
// colour changes along it. POV-Ray supersamples a pixel wherever its
// samples differ from their neighbours' by more than its threshold summed
// over the channels. In the lit picture the silhouettes stand out by well
// over 2T and the default threshold meets the bound (ratio 1.23 here);
// the shadowed picture is dim, its floor (red 0.19, summed 0.53) against
// the black background and against its own shadows below 2T, and at the
// default threshold its RMSE is 6.3 times POV-Ray's: the error lies on
// those edges, the horizon's as much as the shadows'. At T = 0.06, below
// a third of that contrast, its edges are refined to the full depth and
// the bound holds (ratio 1.31); the default threshold's figure is kept
// below 7 so that a worse picture there shows too.
TEST_F(RayLitRoadTest, FullRayTracingIsAsNearTheReferenceAsPovRaysAdaptivePicture)
{
    struct Case
    {
        RayLighting lighting;
        double threshold;
        double mostRatio;
    } cases[] = {{kRayLit, 0.125, 1.5}, {kRayShadowed, 0.06, 1.5}, {kRayShadowed, 0.125, 7}};
    for (const Case &c : cases) {
        const RayLighting &l = c.lighting;
        const std::string name = std::string(l.name) + "-t" + std::to_string(c.threshold).substr(0, 5);
        SCOPED_TRACE(name);
        std::string why;
        const std::vector<double> reference = PovRoadPicture(l.picture, {"+A0.0", "+AM1", "+R16"}, &why);
        if (reference.empty())
            FAIL() << "povray did not run: " << why;
        const std::vector<double> adaptive = PovRoadPicture(l.picture, {"+A0.125", "+AM2", "+R4"}, &why);
        ASSERT_FALSE(adaptive.empty()) << why;
        ASSERT_NO_FATAL_FAILURE(SetLights(l.shadows));
        const LtData threshold = RlDataReal(c.threshold, LtTypeFloat);
        ASSERT_EQ(LiControlSet(kFullThreshold, &threshold), 0u);
        const std::vector<double> kit = RayRender(kRayFull);
        ASSERT_EQ(kit.size(), reference.size());
        Keep(kit, "ray-full-" + name);
        Keep(reference, "ray-full-" + name + "-povray16");
        Keep(adaptive, "ray-full-" + name + "-povray-adaptive");
        const double ours = PictureRmse(kit, reference), theirs = PictureRmse(adaptive, reference);
        ASSERT_GE(ours, 0.0) << "compare gave no figure";
        ASSERT_GT(theirs, 0.0) << "compare gave no figure";
        std::printf("full %s: RMSE %.6f, POV-Ray adaptive %.6f, ratio %.3f\n", name.c_str(), ours, theirs,
                    ours / theirs);
        EXPECT_LE(ours, c.mostRatio * theirs);
        ClearLights();
    }
}

namespace
{

// The matte reflectance as byte code, run by the plug-in module's gate on
// the kit's machine: Co = (ka x ambient + kd x diffuse) x Co, the light
// terms of the shading module bound for byte code written to the module's
// constant block after its two factors, and Co reached through the shading
// globals record.
std::string ByteCodeMatteBody()
{
    auto at = [](int offset) {
        return "  ConstantAddress.452 0\n  PushInt.117 " + std::to_string(offset) + "\n  Add.247\n";
    };
    std::string body = "  NativeArgsClear.476\n" + at(16) + "  NativeArg.493\n  CallNative.475 0\n" +
                       "  NativeArgsClear.476\n" + at(40) + "  NativeArg.493\n  CallNative.475 1\n";
    for (int i = 0; i < 3; ++i) {
        body += "  ShaderGlobalAddress.505 1\n  PushInt.117 " + std::to_string(8 * i) +
                "\n  Add.247\n  Dup.113\n  Load.152\n";
        body += at(0) + "  Load.152\n" + at(16 + 8 * i) + "  Load.152\n  Mul.269\n";
        body += at(8) + "  Load.152\n" + at(40 + 8 * i) + "  Load.152\n  Mul.269\n";
        body += "  Add.250\n  Mul.269\n  StorePop.220\n";
    }
    return body + "  PushInt.117 0\n  Stop.112\n";
}

// The constant block: the two factors, then room for the two terms.
std::string MatteConstant(double ka, double kd)
{
    const double block[8] = {ka, kd};
    return VmHex(block, sizeof block);
}

LtStatus Unprepared(void *)
{
    return 0;
}

class ByteCodeRoadTest : public RayLitRoadTest
{
protected:
    void InstallMore() override
    {
        for (LtEntryFunc entry : {LiEntryVirtualMachine, LiEntryPlugIn, LiEntryPlugInDataBase})
            ASSERT_EQ(LiInstallModule(entry), 0u);
    }
    // Gives every material the byte-code matte as its reflectance, with the
    // factors the compiled matte's instance shades with.
    void UseByteCodeMatte()
    {
        void *compiled = LiShaderGetData(LiMaterialGetShader(material_, kRlReflectanceClass));
        LtData ka{}, kd{};
        ASSERT_EQ(RlShaderDataGetItem(compiled, kRlStArgument, 0, &ka), 0u);
        ASSERT_EQ(RlShaderDataGetItem(compiled, kRlStArgument, 1, &kd), 0u);
        code.constant = MatteConstant(ka.value.d, kd.value.d);
        const LtFunc reset = reinterpret_cast<LtFunc>(Unprepared);
        ASSERT_EQ(
            FakeShaderConstruct(
                {.shaderClass = kRlReflectanceClass, .name = "byte code matte", .entries = {{4, reset}}}),
            0u);
        LtShaderPrototype p = RlShaderPrototypeFind(kRlReflectanceClass, "byte code matte");
        ASSERT_NE(p, nullptr);
        LtData program = RlDataPointer(code.CodeBlock());
        ASSERT_NE(program.value.ptr, nullptr);
        for (LtNat32 entry : {7u, 8u, 10u, 5u, 6u, 2u, 3u})
            ASSERT_EQ(LiShaderPrototypeSetEntryCode(p, entry, 1, &program), 0u) << entry;
        for (LtMaterial m : {material_, objectMaterials_[0], objectMaterials_[1], objectMaterials_[2]})
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "byte code matte"), 0u);
    }
    // The gate hands each instance its flag words through "$flags".
    VmTestShader code{.globals = {"$flags"},
                      .functions = {2, 3, 4, 5, 6, 7, 8},
                      .log = false,
                      .imports = {"LiAmbientTerm", "LiDiffuseTerm"},
                      .bodies = {{0, ByteCodeMatteBody()}, {1, ByteCodeMatteBody()}}};
};

} // namespace

// The road under the point, distant and ambient lights in the byte-code
// matte gives the compiled matte's picture bit for bit, by the simple scan
// line and by the ray-traced preview on four of the kit's worker threads.
TEST_F(ByteCodeRoadTest, AByteCodeMatteGivesTheCompiledMattesPicture)
{
    ASSERT_NO_FATAL_FAILURE(SetLights(false));
    const LtData four = RlDataNat32(4, LtTypeInt32);
    ASSERT_EQ(LiControlSet(kWorkers, &four), 0u);
    ASSERT_EQ(LiPrimitiveListSet(objectInput_), 0u);
    const std::vector<double> scanned = Render(kRlAdvancedSimple);
    ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    const std::vector<double> traced = RayRender(kRayPreview);
    ASSERT_NO_FATAL_FAILURE(UseByteCodeMatte());
    ASSERT_EQ(LiPrimitiveListSet(objectInput_), 0u);
    const std::vector<double> byteScanned = Render(kRlAdvancedSimple);
    ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    const std::vector<double> byteTraced = RayRender(kRayPreview);
    Keep(byteScanned, "byte-code-matte-simple");
    Keep(byteTraced, "byte-code-matte-preview");
    const struct
    {
        const char *pass;
        const std::vector<double> &compiled, &byteCode;
    } cases[] = {{"simple", scanned, byteScanned}, {"preview", traced, byteTraced}};
    for (const auto &c : cases) {
        ASSERT_EQ(c.byteCode.size(), size_t(3 * kWidth * kHeight)) << c.pass;
        ASSERT_EQ(c.compiled.size(), c.byteCode.size()) << c.pass;
        size_t differ = 0, lit = 0;
        for (size_t k = 0; k < c.compiled.size(); ++k) {
            differ += std::memcmp(&c.compiled[k], &c.byteCode[k], sizeof(double)) != 0;
            lit += c.byteCode[k] > 0.05;
        }
        EXPECT_EQ(differ, 0u) << c.pass;
        // The lights reach most of the picture.
        EXPECT_GT(lit, c.compiled.size() / 4) << c.pass;
    }
}
