// The line styles' ink against edge detectors that know nothing of the
// kit's edges: the cube on its floor rendered by the kit as a depth picture
// ("z colour") and a normal picture (channel k by "technical" with only
// its white warm colour under a distant light far along axis k, which
// gives (1 + N . axis)/2); numpy's Sobel on both (depth steps, creases
// above 30 degrees) and ImageMagick's Canny on the depth picture give edge
// maps. Each style's lines must lie along them, and they must be drawn.
#include "SketchFixture.h"

#include "PythonOracle.h"

#include <cstdio>
#include <sstream>

namespace
{

constexpr LtNat32 kColour = 0x50001, kReflectance = 0x50002, kLight = 0x50008, kAdvancedRender = 0x200002;

} // namespace

class SketchEdgesTest : public SketchTest
{
protected:
    void TearDown() override
    {
        LiLightListSet(nullptr);
        SketchTest::TearDown();
    }
    // A material of the two shaders by name.
    LtMaterial Shaded(const char *colour, const char *reflectance)
    {
        LtMaterial m = LiMaterialCreate();
        EXPECT_NE(m, nullptr);
        if (!m)
            return nullptr;
        materials_.push_back(m);
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kColour, colour), 0u) << colour;
        EXPECT_EQ(LiMaterialSetShaderByPrototype(m, kReflectance, reflectance), 0u) << reflectance;
        return m;
    }
    void GiveAll(LtMaterial m)
    {
        for (LtPrimitive p : made_)
            ASSERT_EQ(LiPrimitiveSetMaterial(p, m), 0u);
    }
    // The scene by the advanced renderer into the driver's picture, over
    // black.
    std::vector<unsigned char> RenderPicture()
    {
        std::memset(image_->data, 0, size_t{image_->stride} * H);
        EXPECT_EQ(LiExecute(kAdvancedRender), 0u);
        return {image_->data, image_->data + size_t{image_->stride} * H};
    }
    void WritePpm(const std::string &path, const std::vector<unsigned char> &rgb) const
    {
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fprintf(f, "P6 %u %u 255\n", W, H);
        for (LtNat32 y = 0; y < H; ++y)
            std::fwrite(rgb.data() + size_t{y} * image_->stride, 1, size_t{W} * 3, f);
        std::fclose(f);
    }
    // A mask as a picture of the driver's layout: white where it holds.
    std::vector<unsigned char> MaskPicture(const std::vector<bool> &mask) const
    {
        std::vector<unsigned char> rgb(size_t{image_->stride} * H, 0);
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                if (mask[size_t{y} * W + x])
                    std::memset(&rgb[size_t{y} * image_->stride + 3 * x], 255, 3);
        return rgb;
    }
    // Writes the depth and normal pictures of the scene; answers the
    // pixels the model covers there.
    std::vector<bool> EdgePictures(const std::string &base)
    {
        LtMaterial depth = Shaded("z colour", "constant");
        LtShader z = LiMaterialGetShader(depth, kColour);
        EXPECT_EQ(SetArg(z, "near colour", Colour(1, 1, 1)), 0u);
        EXPECT_EQ(SetArg(z, "far colour", Colour(0, 0, 0)), 0u);
        // Nearer than any point of the scene to farther than twice the
        // farthest: every outline is a step to the black background.
        EXPECT_EQ(SetArg(z, "near z", Real(3)), 0u);
        EXPECT_EQ(SetArg(z, "far z", Real(30)), 0u);
        GiveAll(depth);
        const std::vector<unsigned char> d = RenderPicture();
        WritePpm(base + "-depth.ppm", d);
        std::vector<bool> model(size_t{W} * H);
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                model[size_t{y} * W + x] = d[size_t{y} * image_->stride + 3 * x] > 0;
        std::vector<unsigned char> normal(size_t{image_->stride} * H);
        for (int k = 0; k < 3; ++k) {
            LtMaterial m = Shaded("plain", "technical");
            LtShader technical = LiMaterialGetShader(m, kReflectance);
            EXPECT_EQ(SetArg(technical, "warm colour", Colour(1, 1, 1)), 0u);
            EXPECT_EQ(SetArg(technical, "cool colour", Colour(0, 0, 0)), 0u);
            for (const char *zero : {"diffuse factor", "specular factor", "warm factor", "cool factor"})
                EXPECT_EQ(SetArg(technical, zero, Real(0)), 0u);
            GiveAll(m);
            LtShader distant = LiShaderCreate(kLight, "distant");
            EXPECT_NE(distant, nullptr);
            shaders_.push_back(distant);
            LtData far{}, origin{};
            far.type = origin.type = LtTypePoint;
            far.value.v[k] = 1e5;
            EXPECT_EQ(SetArg(distant, "location", far), 0u);
            EXPECT_EQ(SetArg(distant, "to", origin), 0u);
            RlGenericReference *lights = LiGenericReferenceCreate(distant);
            EXPECT_EQ(LiLightListSet(reinterpret_cast<LtShaderReference *>(lights)), 0u);
            const std::vector<unsigned char> channel = RenderPicture();
            LiLightListSet(nullptr);
            LiGenericReferenceDestroy(lights, nullptr);
            for (LtNat32 y = 0; y < H; ++y)
                for (LtNat32 x = 0; x < W; ++x)
                    normal[size_t{y} * image_->stride + 3 * x + size_t(k)] =
                        channel[size_t{y} * image_->stride + 3 * x];
        }
        WritePpm(base + "-normal.ppm", normal);
        return model;
    }
    std::vector<double> Render(LtShader style, LtScreenBuffer buffer)
    {
        const LtData black = Colour(0, 0, 0), clear = RlDataReal(0, LtTypeFloat);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_COLOUR, &black), 0u);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_ALPHA, &clear), 0u);
        EXPECT_EQ(LiRenderStyleExecute(style), 0u);
        return Pixels(buffer);
    }
};

TEST_F(SketchEdgesTest, LineStylesDrawTheEdgesSobelAndCannyFindInTheKitsOwnPictures)
{
    CubeOnFloor();
    const std::string base = ::testing::TempDir() + "sketch-edges";
    const std::vector<bool> model = EdgePictures(base);
    LtMaterial cube = Material(0.8, 0.3, 0.2), floor = Material(0.5, 0.5, 0.5);
    ASSERT_EQ(LiPrimitiveSetMaterial(made_[0], cube), 0u);
    ASSERT_EQ(LiPrimitiveSetMaterial(made_[1], floor), 0u);

    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    // The buffer's rows against the driver picture's: the model's cover in
    // a "cartoon" render (opaque) matches the depth picture's one way.
    const std::vector<double> cover = Render(Style("cartoon"), buffer);
    size_t same[2] = {};
    for (int flip = 0; flip < 2; ++flip)
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                same[flip] += (cover[(size_t{flip ? H - 1 - y : y} * W + x) * 4 + 3] > 0.999) ==
                              model[size_t{y} * W + x];
    const bool flipped = same[1] > same[0];
    ASSERT_GT(std::max(same[0], same[1]), size_t{W} * H * 99 / 100)
        << "the two renders cover the same pixels";
    auto at = [&](const std::vector<double> &px, LtNat32 x, LtNat32 y) {
        return &px[(size_t{flipped ? H - 1 - y : y} * W + x) * 4];
    };

    struct Case
    {
        const char *style;
        const char *widthArgument;
        double width;
        // Ink print inks the model and leaves its edges as gaps of paper:
        // the gaps are its lines, and only the edges inside the model can
        // show as gaps.
        bool gaps;
    };
    const Case cases[] = {
        {"ink print", "gap width", 2.0, true},     {"lines and shadow", "line width", 1.0, false},
        {"soft pencil", "line width", 3.0, false}, {"rough pencil", "line width", 1.0, false},
        {"hand drawn", "line width", 1.0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        LtShader style = Style(c.style);
        ASSERT_EQ(SetArg(style, c.widthArgument, Real(c.width)), 0u);
        const std::vector<double> px = Render(style, buffer);
        std::vector<bool> ink(size_t{W} * H), region(size_t{W} * H, true);
        size_t inked = 0;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x) {
                const size_t i = size_t{y} * W + x;
                const double alpha = at(px, x, y)[3];
                ink[i] = c.gaps ? model[i] && alpha < 0.5 : alpha > 0.25;
                inked += ink[i];
                if (c.gaps) {
                    // Inside the model by more than the tolerance.
                    for (int dy = -4; dy <= 4; ++dy)
                        for (int dx = -4; dx <= 4; ++dx) {
                            const int u = int(x) + dx, v = int(y) + dy;
                            region[i] = region[i] && u >= 0 && v >= 0 && u < int(W) && v < int(H) &&
                                        model[size_t(v) * W + size_t(u)];
                        }
                }
            }
        ASSERT_GT(inked, 100u);
        std::string name = base + "-" + c.style;
        std::replace(name.begin(), name.end(), ' ', '-');
        WritePpm(name + "-ink.ppm", MaskPicture(ink));
        WritePpm(name + "-region.ppm", MaskPicture(region));
        std::ostringstream request;
        request << "edges " << c.width / 2 + 2 << " " << base << "-depth.ppm " << base << "-normal.ppm "
                << name << "-ink.ppm " << name << "-region.ppm\n";
        const auto lines = RunPythonOracle("../../linpr/tests/np_reference.py", request.str());
        ASSERT_EQ(lines.size(), 1u) << "python3 with numpy, scipy and ImageMagick's convert are needed";
        std::istringstream answer(lines[0]);
        double inkNearSobel = 0, sobelInked = 0, inkNearCanny = 0, cannyInked = 0;
        answer >> inkNearSobel >> sobelInked >> inkNearCanny >> cannyInked;
        ASSERT_TRUE(answer) << lines[0];
        EXPECT_GE(inkNearSobel, 0.90) << "ink off the Sobel edges";
        EXPECT_GE(sobelInked, 0.85) << "Sobel edges without ink";
        EXPECT_GE(inkNearCanny, 0.90) << "ink off the Canny edges and creases";
        EXPECT_GE(cannyInked, 0.85) << "Canny edges without ink";
    }
}
