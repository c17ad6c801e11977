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
// channel. The pictures are written as PPM when
// TK_KEEP_ROAD_PICTURES names a path prefix.
#include "AdvancedRendererFixture.h"
#include "FakeShaderConstructors.h"
#include "FakeShadingModule.h"
#include "RoadScene.h"
#include "RoadLitPicture.h"
#include "lishaddb.h"
#include "lishader.h"
#include "lishslte.h"
#include "si_shadw.h"
#include "ss_entry.h"
#include "st_light.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The constructors of the matte reflectance and of the three lights, run
// at the kit's initialisation as the core runtime runs a shader set's.
LtStatus RunConstructors()
{
    LtStatus status = 0;
    for (LtStatus (*constructor)() : {rls_shader_arguments_dictionary, rls_matte_reflectance, rls_point_light,
                                      rls_distant_light, rls_ambient_light})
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
std::vector<double> PovPicture(RoadPicture kind, const std::vector<std::string> &antialiasing,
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
        ASSERT_EQ(FakeShadingInstall(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntrySuperLiteShaders), 0u);
        ASSERT_EQ(LiInstallModule(ConstructorsEntry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        // The default material's colour and transparency, and the colour
        // shader that gives each point its vertices' colour.
        ASSERT_EQ(FakeShaderPlain(), 0u);
        ASSERT_EQ(FakeShaderNone(), 0u);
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
            // The stand-in transparency "none" has no reset entry, so its
            // first reset answers 18 and would end the material's first
            // preparation before the average colour is taken; after it the
            // material prepares cleanly.
            EXPECT_EQ(LiShaderReset(LiMaterialGetShader(objectMaterials_[i], kRlTransparencyClass)), 18u);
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

    // The light list: the point, distant and ambient lights, or with
    // `shadows` the distant light casting shadows through a shadow map of
    // this resolution and the ambient light.
    void SetLights(LtInt32 shadows)
    {
        LtShader distant = Light("distant"), ambient = Light("ambient");
        ASSERT_TRUE(distant && ambient);
        ASSERT_EQ(SetTriple(distant, "location", shadows ? kRoadShadowFrom : kRoadDistantFrom), 0u);
        ASSERT_EQ(SetTriple(distant, "to", kRoadDistantTo), 0u);
        ASSERT_EQ(SetReal(distant, "intensity", kRoadDistantIntensity), 0u);
        if (shadows) {
            const LtData on = RlDataNat32(1, LtTypeBoolean),
                         resolution = RlDataNat32(LtNat32(shadows), LtTypeInt32);
            ASSERT_EQ(LiShaderSetArg(distant, "shadows", &on), 0u);
            ASSERT_EQ(LiShaderSetArg(distant, "shadow resolution", &resolution), 0u);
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
        if (shadows) {
            ASSERT_EQ(LiLightListCreateShadows(reinterpret_cast<LtShaderReference *>(lightList_)), 0u);
        }
    }

    void TearDown() override
    {
        LiLightListSet(nullptr);
        if (lightList_)
            LiGenericReferenceDestroy(lightList_, nullptr);
        for (LtShader l : lights_) {
            RlStLightDetach(l);
            LiShaderDestroy(l);
        }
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
    const std::vector<double> flat = PovPicture(RoadPicture::Regions, {"-A"}, &why);
    if (flat.empty())
        GTEST_SKIP() << "povray did not run: " << why;
    ASSERT_NO_FATAL_FAILURE(SetLights(0));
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
        const std::vector<double> pov = PovPicture(RoadPicture::Lit, c.antialiasing, &why);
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
    const std::vector<double> flat = PovPicture(RoadPicture::Regions, {"-A"}, &why);
    if (flat.empty())
        GTEST_SKIP() << "povray did not run: " << why;
    const std::vector<int> region = Regions(flat, false);
    ASSERT_NO_FATAL_FAILURE(SetLights(2048));
    const LtGenericLight distant = LiLightAliasGetLight(lights_[0]);
    ASSERT_NE(distant, nullptr);
    ASSERT_NE(distant->shadowMap, nullptr)
        << "the light list's shadow creation makes the distant light's map";
    // The floor's lit value under the distant light and the ambient light;
    // a floor pixel is in shadow where its red is below half of it.
    double travel[3], length = 0;
    for (int i = 0; i < 3; ++i) {
        travel[i] = kRoadDistantTo[i] - kRoadShadowFrom[i];
        length += travel[i] * travel[i];
    }
    const double lit = kRoadLitColours[2][0] *
                       (kRoadAmbient * kRoadAmbient + kRoadDistantIntensity * -travel[1] / std::sqrt(length));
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
        const std::vector<double> pov = PovPicture(RoadPicture::Shadowed, c.antialiasing, &why);
        ASSERT_FALSE(pov.empty()) << why;
        ASSERT_EQ(LiPrimitiveListSet(c.objectMaterials ? objectInput_ : input_), 0u);
        const std::vector<double> kit = Render(c.pass);
        ASSERT_EQ(kit.size(), pov.size());
        Keep(kit, c.name);
        Keep(pov, std::string(c.name) + "-povray");
        size_t floor = 0, shadowed[2] = {}, differ = 0;
        for (size_t p = 0; p < region.size(); ++p) {
            if (region[p] != 2)
                continue;
            ++floor;
            const bool ours = kit[3 * p] < 0.5 * lit, theirs = pov[3 * p] < 0.5 * lit;
            shadowed[0] += ours;
            shadowed[1] += theirs;
            differ += ours != theirs;
        }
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
