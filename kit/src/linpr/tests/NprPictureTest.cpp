// The NPR module's shaders inside a real render: the kit's road scene (a
// box, a sphere and a floor) by the advanced renderer under a distant and
// an ambient light, one material or foreground at a time, each picture
// checked for what its shader must show. With TK_KEEP_NPR_PICTURES naming
// a path prefix, each picture is also written as PPM to be looked at (a
// montage of them is the picture).
#include "NprShaderFixture.h"
#include "RoadScene.h"
#include "sh_tone.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace
{

constexpr LtNat32 kColour = 0x50001, kReflectance = 0x50002, kForeground = 0x50006, kLight = 0x50008;
constexpr LtNat32 kAdvancedRender = 0x200002;

} // namespace

class NprPictureTest : public NprShaderTest
{
protected:
    void SetUp() override
    {
        NprShaderTest::SetUp();
        const RoadCamera camera;
        ASSERT_EQ(LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, 60), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()}) {
            LtPrimitive p = RoadPrimitive(mesh);
            ASSERT_NE(p, nullptr) << mesh.name;
            made_.push_back(p);
        }
        box_ = made_[0], sphere_ = made_[1], floor_ = made_[2];
        Scene({box_, sphere_, floor_});
        LtShader distant = Make(kLight, "distant"), ambient = Make(kLight, "ambient");
        ASSERT_TRUE(distant && ambient);
        Triple(distant, "location", {6, 6, 6}, LtTypePoint);
        Triple(distant, "to", {0, 0, 0}, LtTypePoint);
        Real(distant, "intensity", 0.8);
        Real(ambient, "intensity", 0.2);
        for (LtShader s : {distant, ambient})
            lights_ = lights_ ? LiGenericReferenceAppend(lights_, LiGenericReferenceCreate(s))
                              : LiGenericReferenceCreate(s);
        ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lights_)), 0u);
    }
    void TearDown() override
    {
        LiForegroundSet(nullptr);
        for (LtPrimitive p : {box_, sphere_, floor_})
            if (p)
                LiPrimitiveSetMaterial(p, nullptr);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        LiLightListSet(nullptr);
        if (lights_)
            LiGenericReferenceDestroy(lights_, nullptr);
        NprShaderTest::TearDown();
    }
    // A material of the colour shader (or "plain" grey) and reflectance
    // shader (or "constant"), both by name, given to the primitives.
    std::pair<LtShader, LtShader> Material(std::vector<LtPrimitive> on, const char *colour,
                                           const char *reflectance)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kColour, colour ? colour : "plain"), 0u) << colour;
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kReflectance, reflectance ? reflectance : "constant"), 0u)
            << reflectance;
        LtShader c = LiMaterialGetShader(m, kColour);
        if (!colour) {
            LtData grey{};
            grey.type = LtTypeColour;
            grey.value.v[0] = grey.value.v[1] = grey.value.v[2] = 0.7;
            LiShaderSetArg(c, "colour", &grey);
        }
        for (LtPrimitive p : on)
            EXPECT_EQ(LiPrimitiveSetMaterial(p, m), 0u);
        return {c, LiMaterialGetShader(m, kReflectance)};
    }
    // Renders the scene and keeps the picture under the name.
    void Render(const std::string &name)
    {
        std::memset(image_->data, 0, size_t{image_->stride} * H);
        ASSERT_EQ(LiExecute(kAdvancedRender), 0u) << name;
        if (const char *keep = std::getenv("TK_KEEP_NPR_PICTURES"))
            WritePpm(std::string(keep) + "-" + name + ".ppm");
    }
    // The pixel of a world point.
    std::array<int, 2> At(const std::array<double, 3> &world) const
    {
        int32_t pixel[2] = {};
        LiViewProjectWorldToImage(world.data(), pixel);
        return {pixel[0], pixel[1]};
    }
    std::array<double, 3> Colour(const std::array<double, 3> &world) const
    {
        const auto p = At(world);
        EXPECT_TRUE(p[0] >= 0 && p[0] < int(W) && p[1] >= 0 && p[1] < int(H)) << p[0] << " " << p[1];
        const unsigned char *c =
            Pixel(LtNat32(std::clamp(p[0], 0, int(W) - 1)), LtNat32(std::clamp(p[1], 0, int(H) - 1)));
        return {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0};
    }
    // The sphere's point along the unit direction from its centre.
    static std::array<double, 3> OnSphere(double x, double y, double z)
    {
        const double l = std::sqrt(x * x + y * y + z * z);
        return {1.2 + x / l, 1 + y / l, z / l};
    }

    LtPrimitive box_ = nullptr, sphere_ = nullptr, floor_ = nullptr;
    RlGenericReference *lights_ = nullptr;
    std::vector<LtMaterial> materials_;
};

TEST_F(NprPictureTest, TechnicalShadesTheLitSideWarmAndTheFarSideCool)
{
    Material({box_, sphere_, floor_}, nullptr, "technical");
    ASSERT_NO_FATAL_FAILURE(Render("technical"));
    // Facing the light (1, 1, 1): warm, red and green over blue; facing
    // away (and still seen): cool, blue over red.
    const auto lit = Colour(OnSphere(1, 1, 1)), away = Colour(OnSphere(-1, -0.3, 0.4));
    EXPECT_GT(lit[0], lit[2] + 0.2) << lit[0] << " " << lit[2];
    EXPECT_GT(away[2], away[0] + 0.1) << away[0] << " " << away[2];
}

TEST_F(NprPictureTest, MarbleAndWoodPaintTheirPalettes)
{
    Material({box_}, "npr blue marble", nullptr);
    auto [wood, unused] = Material({floor_, sphere_}, "npr simple wood", nullptr);
    (void)unused;
    Real(wood, "scale", 0.5);
    Triple(wood, "axis direction", {0, 1, 0}, LtTypeVector);
    ASSERT_NO_FATAL_FAILURE(Render("marble-wood"));
    // Every marble pixel of the box's front face: red equals green and
    // blue lies 0.2 to 0.22 above them, as in every knot, and at most
    // 0.005 beyond where the spline swings past two knots of 0.22 (its
    // tangents are the neighbours' whole differences); the veins make
    // many shades.
    std::set<int> shades;
    for (double x = -1.6; x <= -0.8; x += 0.05)
        for (double y = 0.1; y <= 0.9; y += 0.05) {
            const auto c = Colour({x, y, 0.5});
            EXPECT_NEAR(c[0], c[1], 1.5 / 255) << x << " " << y;
            EXPECT_GE(c[2] - c[0], 0.2 - 2.0 / 255) << x << " " << y;
            EXPECT_LE(c[2] - c[0], 0.225 + 2.0 / 255) << x << " " << y;
            shades.insert(int(std::lround(c[2] * 255)));
        }
    EXPECT_GT(shades.size(), 4u) << "veins";
    // The floor's wood lies between its dark and light colours and its
    // rings make both.
    double least = 1, most = 0;
    for (double x = -3; x <= 3; x += 0.1) {
        const auto c = Colour({x, 0, 2.5});
        for (int k = 0; k < 3; ++k) {
            const double dark[3] = {0.98, 0.85, 0.53}, light[3] = {1.0, 0.965, 0.8};
            EXPECT_GE(c[k], dark[k] - 1.5 / 255) << x;
            EXPECT_LE(c[k], light[k] + 1.5 / 255) << x;
        }
        least = std::min(least, c[2]), most = std::max(most, c[2]);
    }
    EXPECT_LT(least, 0.6);
    EXPECT_GT(most, 0.75);
}

TEST_F(NprPictureTest, CartoonsShadeInFewFlatBands)
{
    // "phong cartoon 3" without highlights over a grey sphere: the lit
    // sphere shows three flat greys (dark, light shade and light, 0.25,
    // 0.5 and 0.75 of its grey) and the steps between them.
    auto [colour, cartoon] = Material({box_, sphere_, floor_}, nullptr, "phong cartoon 3");
    (void)colour;
    Real(cartoon, "highlight intensity", 0);
    Real(cartoon, "dark shade area", 0.3);
    Real(cartoon, "light shade area", 0.4);
    ASSERT_NO_FATAL_FAILURE(Render("phong-cartoon-3"));
    std::map<int, int> greys;
    int counted = 0;
    for (double a = 0; a < 2 * M_PI; a += 0.05)
        for (double r = 0.05; r < 0.95; r += 0.05) {
            const auto c = Colour(OnSphere(r * std::cos(a), r * std::sin(a), std::sqrt(1 - r * r)));
            ++greys[int(std::lround(c[0] * 255))];
            ++counted;
        }
    int flat = 0;
    for (double band : {0.25, 0.5, 0.75}) {
        const int level = int(std::lround(band * 0.7 * 255));
        int n = 0;
        for (int v = level - 1; v <= level + 1; ++v)
            n += greys.count(v) ? greys[v] : 0;
        EXPECT_GT(n, counted / 40) << "the band " << band;
        flat += n;
    }
    EXPECT_GT(flat, counted * 8 / 10) << "most of the sphere in its three bands";
    // The two-band cartoon and the three-band reflectance, for the eye.
    Material({box_, sphere_, floor_}, nullptr, "phong cartoon");
    ASSERT_NO_FATAL_FAILURE(Render("phong-cartoon"));
    Material({box_, sphere_, floor_}, nullptr, "3band mphong");
    ASSERT_NO_FATAL_FAILURE(Render("3band-mphong"));
    auto [depth, constant] = Material({box_, sphere_, floor_}, "z colour", nullptr);
    (void)constant;
    Triple(depth, "near colour", {1, 0.3, 0});
    Triple(depth, "far colour", {0, 0.3, 1});
    Real(depth, "near z", 4);
    Real(depth, "far z", 12);
    ASSERT_NO_FATAL_FAILURE(Render("z-colour"));
}

TEST_F(NprPictureTest, AtmosphereSnowsOverThePicture)
{
    // Snow alone (the renderer's distances are not those of the fog,
    // which its own tests cover point by point), its cells sized by the
    // renderer's screen coordinates: dense white flakes only ever lighten
    // the picture below.
    Material({box_, sphere_, floor_}, nullptr, "technical");
    ASSERT_NO_FATAL_FAILURE(Render("technical-under-snow"));
    const std::vector<unsigned char> clear(image_->data, image_->data + size_t{image_->stride} * H);
    LtShader snow = Make(kForeground, "npr atmospheric");
    Real(snow, "fog amount", 0);
    Real(snow, "snow flake density", 1);
    ASSERT_EQ(LiForegroundSet(snow), 0u);
    ASSERT_NO_FATAL_FAILURE(Render("atmospheric-snow"));
    int lighter = 0, darker = 0;
    for (size_t i = 0; i < clear.size(); ++i) {
        lighter += image_->data[i] > clear[i] + 40;
        darker += image_->data[i] + 2 < clear[i];
    }
    EXPECT_GT(lighter, int(W * H / 100)) << "flakes";
    EXPECT_EQ(darker, 0);
}
