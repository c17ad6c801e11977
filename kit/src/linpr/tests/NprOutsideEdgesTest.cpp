// The line render's ink against edge detectors that know nothing of the
// kit's edges: a cube, a sphere and a torus in a fixed view, each rendered
// by the kit three ways (its depth picture by "z colour", its normal
// picture by a colour shader of this test writing (N + 1)/2, and the line
// render). numpy's Sobel on both pictures (depth steps, creases above
// 30 degrees) and ImageMagick's Canny on the depth picture give edge maps;
// the ink must lie along them and they must be inked.
#include "NprShaderFixture.h"
#include "PythonOracle.h"

#include <cmath>
#include <sstream>

namespace
{

constexpr LtNat32 kColour = 0x50001, kReflectance = 0x50002, kLight = 0x50008, kAdvancedRender = 0x200002;

using Positions = std::vector<std::array<double, 3>>;
using Faces = std::vector<std::vector<LtNat32>>;

// A closed grid of u x v quadrilaterals over a parametric surface whose
// parameters both wrap (the sphere's poles are rows of one repeated point
// each, which the mesh keeps as degenerate quadrilaterals' corners; they
// are left to a triangle at each pole instead).
template <typename Surface>
void Grid(LtNat32 u, LtNat32 v, bool poles, Surface surface, Positions *positions, Faces *faces)
{
    const LtNat32 rows = poles ? v - 1 : v;
    for (LtNat32 j = 0; j < rows; ++j)
        for (LtNat32 i = 0; i < u; ++i)
            positions->push_back(surface(i / double(u), (poles ? j + 1 : j) / double(v)));
    auto at = [&](LtNat32 i, LtNat32 j) { return (j % rows) * u + i % u; };
    for (LtNat32 j = 0; j + (poles ? 1 : 0) < rows; ++j)
        for (LtNat32 i = 0; i < u; ++i)
            faces->push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    if (poles) {
        const LtNat32 south = LtNat32(positions->size()), north = south + 1;
        positions->push_back(surface(0, 0));
        positions->push_back(surface(0, 1));
        for (LtNat32 i = 0; i < u; ++i) {
            faces->push_back({south, at(i + 1, 0), at(i, 0)});
            faces->push_back({north, at(i, rows - 1), at(i + 1, rows - 1)});
        }
    }
}

// A shape with the hidden-line renderer's edge mask (control 0x190001) it
// is drawn with: the cube's edges are features; the facets of the smooth
// shapes meet at small angles, so their lines are the silhouettes and
// boundaries alone.
struct Shape
{
    const char *name;
    Positions positions;
    Faces faces;
    LtNat32 edgeMask;
};

Shape Cube()
{
    return {
        "cube",
        {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}},
        0x206};
}

Shape Sphere()
{
    Shape s{"sphere", {}, {}, 0x6};
    Grid(
        48, 24, true,
        [](double u, double v) -> std::array<double, 3> {
            const double a = 2 * M_PI * u, b = M_PI * (v - 0.5);
            return {1.3 * std::cos(b) * std::cos(a), 1.3 * std::sin(b), -1.3 * std::cos(b) * std::sin(a)};
        },
        &s.positions, &s.faces);
    return s;
}

// Its axis along y, so that the view from above one side sees the hole
// and the near ring hiding part of the far one.
Shape Torus()
{
    Shape s{"torus", {}, {}, 0x6};
    Grid(
        64, 24, false,
        [](double u, double v) -> std::array<double, 3> {
            const double a = 2 * M_PI * u, b = 2 * M_PI * v, r = 1.2 + 0.45 * std::cos(b);
            return {r * std::cos(a), 0.45 * std::sin(b), -r * std::sin(a)};
        },
        &s.positions, &s.faces);
    return s;
}

} // namespace

class NprOutsideEdgesTest : public NprShaderTest
{
protected:
    void TearDown() override
    {
        for (LtPrimitive p : made_)
            LiPrimitiveSetMaterial(p, nullptr);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        LiLightListSet(nullptr);
        if (lights_)
            LiGenericReferenceDestroy(lights_, nullptr);
        NprShaderTest::TearDown();
    }
    // A material of the two shaders given to the primitive.
    LtMaterial Material(LtPrimitive on, const char *colour, const char *reflectance)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kColour, colour), 0u) << colour;
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kReflectance, reflectance), 0u) << reflectance;
        EXPECT_EQ(LiPrimitiveSetMaterial(on, m), 0u);
        return m;
    }
    // The picture rendered over black.
    std::vector<unsigned char> Render()
    {
        std::memset(image_->data, 0, size_t{image_->stride} * H);
        EXPECT_EQ(LiExecute(kAdvancedRender), 0u);
        return {image_->data, image_->data + size_t{image_->stride} * H};
    }
    // The normal picture: one render under a distant light far along each
    // axis, its red channel the picture's channel.
    void NormalPicture(LtPrimitive on, const std::string &path)
    {
        std::vector<unsigned char> normal(size_t{image_->stride} * H);
        for (int k = 0; k < 3; ++k) {
            LtMaterial m = Material(on, "plain", "technical");
            LtShader technical = LiMaterialGetShader(m, kReflectance);
            Triple(technical, "warm colour", {1, 1, 1});
            Triple(technical, "cool colour", {0, 0, 0});
            for (const char *zero : {"diffuse factor", "specular factor", "warm factor", "cool factor"})
                Real(technical, zero, 0);
            LtShader distant = Make(kLight, "distant");
            ASSERT_NE(distant, nullptr);
            std::array<double, 3> far = {0, 0, 0};
            far[size_t(k)] = 1e5;
            Triple(distant, "location", {far[0], far[1], far[2]}, LtTypePoint);
            Triple(distant, "to", {0, 0, 0}, LtTypePoint);
            lights_ = LiGenericReferenceCreate(distant);
            ASSERT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lights_)), 0u);
            const std::vector<unsigned char> channel = Render();
            LiLightListSet(nullptr);
            LiGenericReferenceDestroy(lights_, nullptr);
            lights_ = nullptr;
            for (LtNat32 y = 0; y < H; ++y)
                for (LtNat32 x = 0; x < W; ++x)
                    normal[size_t(y) * image_->stride + 3 * x + size_t(k)] =
                        channel[size_t(y) * image_->stride + 3 * x];
        }
        std::copy(normal.begin(), normal.end(), image_->data);
        WritePpm(path);
    }

    std::vector<LtMaterial> materials_;
    RlGenericReference *lights_ = nullptr;
};

TEST_F(NprOutsideEdgesTest, InkFollowsTheEdgesSobelAndCannyFindInTheKitsOwnPictures)
{
    // The eye 5 from the centre, from above one corner.
    const double eye[3] = {5 * 0.5300, 5 * 0.3975, 5 * 0.7487}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 60), 0u);
    SetReal(0x600006, 0.006);
    SetReal(0x600008, 0.006);
    const double half = 0.006 * W;
    const std::string folder = ::testing::TempDir();
    for (const Shape &shape : {Cube(), Sphere(), Torus()}) {
        SCOPED_TRACE(shape.name);
        LtPrimitive p = Mesh(shape.positions, shape.faces);
        ASSERT_NE(p, nullptr);
        Scene({p});
        // Depth: white at the nearest point the shape can have, black far
        // beyond its farthest, so that its silhouette is a step to the
        // black background everywhere.
        LtShader depth = LiMaterialGetShader(Material(p, "z colour", "constant"), kColour);
        LtData white{}, black{};
        white.type = black.type = LtTypeColour;
        white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
        ASSERT_EQ(LiShaderSetArg(depth, "near colour", &white), 0u);
        ASSERT_EQ(LiShaderSetArg(depth, "far colour", &black), 0u);
        Real(depth, "near z", 5 - 2.0);
        Real(depth, "far z", 5 + 6.0);
        const std::string base = folder + "npr-edges-" + shape.name;
        Render();
        WritePpm(base + "-depth.ppm");
        NormalPicture(p, base + "-normal.ppm");
        LiPrimitiveSetMaterial(p, nullptr);
        const LtData mask = RlDataNat32(shape.edgeMask, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x190001, &mask), 0u);
        std::memset(image_->data, 0, size_t{image_->stride} * H);
        ASSERT_EQ(LiExecute(0x600004), 0u);
        WritePpm(base + "-ink.ppm");
        ASSERT_GT(Ink(), 100u);

        std::ostringstream request;
        request << "edges " << half + 1 << " " << base << "-depth.ppm " << base << "-normal.ppm " << base
                << "-ink.ppm\n";
        const auto lines = RunPythonOracle("../../linpr/tests/np_reference.py", request.str());
        ASSERT_EQ(lines.size(), 1u) << "python3 with numpy, scipy and ImageMagick's convert are needed";
        std::istringstream answer(lines[0]);
        double inkNearSobel = 0, sobelInked = 0, inkNearCanny = 0, cannyInked = 0;
        answer >> inkNearSobel >> sobelInked >> inkNearCanny >> cannyInked;
        ASSERT_TRUE(answer) << lines[0];
        EXPECT_GE(inkNearSobel, 0.95) << "ink off the Sobel edges";
        EXPECT_GE(sobelInked, 0.90) << "Sobel edges without ink";
        EXPECT_GE(inkNearCanny, 0.95) << "ink off the Canny edges and creases";
        EXPECT_GE(cannyInked, 0.90) << "Canny edges without ink";
    }
}
