// A filter shader on the advanced renderer's Full pass: a floor coloured
// by a checker of world squares that do not fall on pixel edges, drawn at
// 64 x 64 plainly, with a 4 x 4 lattice filter and with an adaptive filter
// (level 3) on the material's colour. The reference is the plain picture
// drawn at 8 times the size and averaged over each block of 8 x 8 (64
// samples a pixel): both filtered pictures' RMSE against it is below half
// the plain one's. The Preview pass draws the filtered material byte for byte
// as the plain one. Then the same with a real "wrapped image" of
// ImageMagick's checkerboard, against POV-Ray's picture of that image map
// at 64 samples a pixel.
#include "FakeShaderConstructors.h"
#include "ImagePng.h"
#include "PovHarness.h"
#include "ShadedRendererFixture.h"
#include "lifilter.h"
#include "lishslte.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

constexpr LtNat32 kEdge = 64;
constexpr double kSpan = 4;
// The checker's square in world units: 10.4 pixels of the 64-pixel view.
constexpr double kCell = 0.65;

// A colour of squares in world x and y, white and black.
LtStatus WorldChecker(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    const double *p = g->Pw ? g->Pw : g->storagePw;
    const long k = std::lround(std::floor(p[0] / kCell) + std::floor(p[1] / kCell));
    g->Co[0] = g->Co[1] = g->Co[2] = k % 2 ? 1.0 : 0.0;
    return 0;
}

LtStatus Unchanged(void *)
{
    return 0;
}

class FullPassFilterTest : public ShadedRendererTest
{
protected:
    void InstallMore() override { ASSERT_EQ(LiInstallModule(LiEntryFilter), 0u); }
    void SetUp() override { ShadedRendererTest::SetUp(); }
    void TearDown() override { ShadedRendererTest::TearDown(); }
    // The floor's picture (or that of the faces given, in pixels) at edge x
    // edge pixels in the pass, channel 0.
    std::vector<double> Picture(LtNat32 pass, LtNat32 edge, const std::vector<ShadedFace> &faces = {})
    {
        const double eye[3] = {0, 0, 10}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        const double angle = 2 * std::atan(kSpan / 2 / 10) * 180 / M_PI;
        EXPECT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, angle), 0u);
        EXPECT_EQ(LiViewSetResolution(nullptr, edge, edge, 1.0), 0u);
        viewWidth_ = viewHeight_ = edge;
        viewSpan_ = kSpan;
        EXPECT_EQ(Format(kRlFormatDoubles), 0u);
        const double e = edge;
        if (faces.empty())
            SetShadedScene({{{{-1, -1}, {-1, e + 1}, {e + 1, e + 1}, {e + 1, -1}}, {{1, 1, 1}}}});
        else
            SetShadedScene(faces);
        CatchLines(3 * edge);
        EXPECT_EQ(LiExecute(pass), 0u);
        std::vector<double> grey;
        EXPECT_EQ(Lines().size(), size_t{edge});
        for (const auto &line : Lines())
            for (LtNat32 x = 0; x < edge && 3 * x < line.size(); ++x)
                grey.push_back(line[3 * x]);
        return grey;
    }
    void Filter(LtShader filter)
    {
        ASSERT_EQ(LiShaderReset(filter), 0u);
        ASSERT_EQ(LiMaterialSetFilter(material_, kRlColourClass, filter), 0u);
    }
    static double Rmse(const std::vector<double> &a, const std::vector<double> &b)
    {
        double sum = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            sum += (a[i] - b[i]) * (a[i] - b[i]);
        return std::sqrt(sum / double(a.size()));
    }
};

} // namespace

TEST_F(FullPassFilterTest, FiltersBringTheCheckerCloserToItsManySampledPicture)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "world checker",
                                   .entries = {{2, reinterpret_cast<LtFunc>(WorldChecker)},
                                               {3, reinterpret_cast<LtFunc>(WorldChecker)},
                                               {4, reinterpret_cast<LtFunc>(Unchanged)}}}),
              0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "world checker"), 0u);

    // The reference: 64 plain samples a pixel.
    const std::vector<double> fine = Picture(kRlAdvancedFull, 8 * kEdge);
    ASSERT_EQ(fine.size(), size_t{64} * kEdge * kEdge);
    std::vector<double> reference(size_t{kEdge} * kEdge, 0.0);
    for (LtNat32 y = 0; y < 8 * kEdge; ++y)
        for (LtNat32 x = 0; x < 8 * kEdge; ++x)
            reference[size_t(y / 8) * kEdge + x / 8] += fine[size_t(y) * 8 * kEdge + x] / 64;
    const std::vector<double> plain = Picture(kRlAdvancedFull, kEdge),
                              plainPreview = Picture(kRlAdvancedPreview, kEdge);
    ASSERT_EQ(plain.size(), reference.size());
    const double plainError = Rmse(plain, reference);
    EXPECT_GT(plainError, 0.05) << "the plain picture's edges are hard";

    LtShader lattice = LiShaderCreate(kRlFilterClass, "generic filter");
    ASSERT_NE(lattice, nullptr);
    const LtData four = RlDataNat32(4, LtTypeInt32);
    ASSERT_EQ(LiShaderSetArg(lattice, "width", &four), 0u);
    ASSERT_EQ(LiShaderSetArg(lattice, "height", &four), 0u);
    ASSERT_NO_FATAL_FAILURE(Filter(lattice));
    const double latticeError = Rmse(Picture(kRlAdvancedFull, kEdge), reference);
    EXPECT_LT(latticeError, plainError / 2);
    // Outside the Full pass the filter shades as if it were absent.
    EXPECT_EQ(Picture(kRlAdvancedPreview, kEdge), plainPreview);

    LtShader adaptive = LiShaderCreate(kRlFilterClass, "generic filter");
    ASSERT_NE(adaptive, nullptr);
    const LtData one = RlDataNat32(1, LtTypeEnum), three = RlDataNat32(3, LtTypeInt32);
    ASSERT_EQ(LiShaderSetArg(adaptive, "pulse generator", &one), 0u);
    ASSERT_EQ(LiShaderSetArg(adaptive, "adaptive level", &three), 0u);
    ASSERT_NO_FATAL_FAILURE(Filter(adaptive));
    const double adaptiveError = Rmse(Picture(kRlAdvancedFull, kEdge), reference);
    EXPECT_LT(adaptiveError, plainError / 2);
    std::printf("RMSE against 64 samples a pixel: plain %.4f, lattice 4 x 4 %.4f, adaptive level 3 %.4f\n",
                plainError, latticeError, adaptiveError);
    ASSERT_EQ(LiMaterialSetFilter(material_, kRlColourClass, nullptr), 0u);
    LiShaderDestroy(lattice);
    LiShaderDestroy(adaptive);
}

// An image's shading set-up hands the pixel queries the advanced
// renderer's fragment callbacks, through which a filter reaches the
// fragment's pixel polygon.
TEST_F(FullPassFilterTest, TheImageSetUpHandsThePixelQueriesTheFragmentCallbacks)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "world checker",
                                   .entries = {{2, reinterpret_cast<LtFunc>(WorldChecker)},
                                               {3, reinterpret_cast<LtFunc>(WorldChecker)},
                                               {4, reinterpret_cast<LtFunc>(Unchanged)}}}),
              0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "world checker"), 0u);
    ASSERT_EQ(Picture(kRlAdvancedFull, 16).size(), 256u);
    RlShadingContext *c = RlShadingContextGet();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(LiCallBackGet(0x200001), nullptr);
    EXPECT_EQ(c->pixelPolygonState[1], reinterpret_cast<void *>(LiCallBackGet(0x200001)));
    EXPECT_EQ(c->pixelPrimitive, reinterpret_cast<void *>(LiCallBackGet(0x200002)));
    // The filter module hands out the pixel-polygon query as the service.
    EXPECT_EQ(c->pixelPolygonService, LiCallBackGet(0x620003));
}

// Strips that start and end on different lines, each its own primitive:
// the filtered Full pass shades every strip (grey values within 0..1,
// changed from the plain pass's somewhere) and leaves the ground between
// two strips as the plain pass draws it.
TEST_F(FullPassFilterTest, StripsEndingOnEveryFewLinesShadeFiltered)
{
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                   .name = "world checker",
                                   .entries = {{2, reinterpret_cast<LtFunc>(WorldChecker)},
                                               {3, reinterpret_cast<LtFunc>(WorldChecker)},
                                               {4, reinterpret_cast<LtFunc>(Unchanged)}}}),
              0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "world checker"), 0u);
    std::vector<ShadedFace> strips;
    for (int k = 0; k < 8; ++k) {
        const double top = 8 * k + 1.3, bottom = 8 * k + 6.7, left = 2.5 + k, right = 60.5 - k;
        strips.push_back({{{left, top}, {left, bottom}, {right, bottom}, {right, top}}, {{1, 1, 1}}});
    }
    const std::vector<double> plain = Picture(kRlAdvancedFull, kEdge, strips);
    ASSERT_EQ(plain.size(), size_t{kEdge} * kEdge);

    LtShader lattice = LiShaderCreate(kRlFilterClass, "generic filter");
    ASSERT_NE(lattice, nullptr);
    const LtData four = RlDataNat32(4, LtTypeInt32);
    ASSERT_EQ(LiShaderSetArg(lattice, "width", &four), 0u);
    ASSERT_EQ(LiShaderSetArg(lattice, "height", &four), 0u);
    ASSERT_NO_FATAL_FAILURE(Filter(lattice));
    const std::vector<double> filtered = Picture(kRlAdvancedFull, kEdge, strips);
    ASSERT_EQ(filtered.size(), plain.size());
    int changed = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_TRUE(std::isfinite(filtered[i])) << i;
        EXPECT_GE(filtered[i], -1e-9) << i;
        EXPECT_LE(filtered[i], 1 + 1e-9) << i;
        changed += std::fabs(filtered[i] - plain[i]) > 1e-6;
    }
    EXPECT_GT(changed, 0) << "the filter shaded the strips";
    // The ground between two strips is the plain picture's.
    for (int k = 0; k < 7; ++k)
        for (LtNat32 x = 0; x < kEdge; ++x) {
            const size_t i = size_t(8 * k + 7) * kEdge + x;
            EXPECT_EQ(filtered[i], plain[i]) << "line " << 8 * k + 7 << " column " << x;
        }
    ASSERT_EQ(LiMaterialSetFilter(material_, kRlColourClass, nullptr), 0u);
    LiShaderDestroy(lattice);
}

namespace
{

constexpr LtNat32 kImageReadCallBack = 0x1A0035;

// The floor coloured by the standard set's "wrapped image" in the "z plane"
// texture space, its image read from a PNG file.
class WrappedCheckerFilterTest : public FullPassFilterTest
{
protected:
    void SetUp() override
    {
        FullPassFilterTest::SetUp();
        ASSERT_NE(mkdtemp(folder_), nullptr);
        ASSERT_EQ(rls_shader_arguments_dictionary(), 0u);
        ASSERT_EQ(rls_wrapped_image_colour(), 0u);
        ASSERT_EQ(rls_z_plane_texture_space(), 0u);
        ASSERT_EQ(LiCallBackSet(kImageReadCallBack, reinterpret_cast<LtFunc>(ImagePngRead)), 0u);
    }
    void TearDown() override
    {
        LiCallBackSet(kImageReadCallBack, nullptr);
        EXPECT_EQ(std::system(("rm -rf '" + std::string(folder_) + "'").c_str()), 0);
        FullPassFilterTest::TearDown();
    }
    char folder_[32] = "/tmp/checkerfilterXXXXXX";
};

bool Shell(const std::string &command)
{
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// ImageMagick's 512 x 512 checkerboard (squares of 15 texels, greys 0.6 and
// 0.4) laid once over the 64-pixel view and sampled at its nearest texel,
// so that a square covers under two pixels and the plain picture aliases. POV-Ray draws the same image map on
// the same plane through the same camera with 8 x 8 samples a pixel (+AM1
// +R8): the lattice 4 x 4 and the adaptive level 3 filters both come closer
// to it than the plain picture does, and one sample a pixel from POV-Ray
// is as far from it as our plain picture (the two planes meet). The
// Preview pass draws the filtered floor byte for byte as the plain one.
TEST_F(WrappedCheckerFilterTest, FiltersComeCloserToPovRaysManySampledImageMap)
{
    const std::string image = std::string(folder_) + "/checkerboard.png";
    ASSERT_TRUE(Shell("convert -size 512x512 pattern:checkerboard -depth 8 -strip PNG24:" + image))
        << "ImageMagick";

    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlColourClass, "wrapped image"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(material_, kRlTextureSpaceClass, "z plane"), 0u);
    LtShader colour = LiMaterialGetShader(material_, kRlColourClass);
    ASSERT_NE(colour, nullptr);
    const LtData name = RlDataText(image.c_str()), scale = RlDataReal(kSpan, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(colour, "file name", &name), 0u);
    ASSERT_EQ(LiShaderSetArg(colour, "scale", &scale), 0u);
    // Softness 0: each sample reads its nearest texel, as POV-Ray's image
    // map without interpolation does (the default softness already
    // averages the texels under the pixel's footprint).
    const LtData pointSampled = RlDataReal(0, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(colour, "softness", &pointSampled), 0u);

    // POV-Ray's pictures: the plane z = 0 seen from (0, 0, 10), the image
    // map repeating every kSpan units with its top row at the top.
    PovScene scene;
    scene.camera = {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 2 * std::atan(kSpan / 2 / 10) * 180 / M_PI,
                    int(kEdge), int(kEdge)};
    scene.ambient = {1, 1, 1};
    PovMesh plane;
    plane.vertices = {{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {-4, 4, 0}};
    plane.normals.assign(4, {0, 0, 1});
    plane.faces = {{0, 1, 2}, {0, 2, 3}};
    plane.finish = "ambient 1 diffuse 0";
    plane.pigment = "image_map { png \"" + image + "\" gamma 1.0 } scale <" + std::to_string(kSpan) + ", " +
                    std::to_string(kSpan) + ", 1>";
    scene.meshes = {plane};
    auto grey = [](const PovPicture &p) {
        std::vector<double> out;
        for (size_t i = 0; i < p.rgb.size(); i += 3)
            out.push_back(p.rgb[i]);
        return out;
    };
    std::string folder, log;
    const std::vector<double> onePov = grey(PovRender(scene, &folder, &log));
    PovRemoveFolder(folder);
    ASSERT_EQ(onePov.size(), size_t{kEdge} * kEdge) << log;
    scene.antialias = true;
    scene.antialiasDepth = 8;
    const std::vector<double> reference = grey(PovRender(scene, &folder, &log));
    PovRemoveFolder(folder);
    ASSERT_EQ(reference.size(), size_t{kEdge} * kEdge) << log;

    const std::vector<double> plain = Picture(kRlAdvancedFull, kEdge),
                              plainPreview = Picture(kRlAdvancedPreview, kEdge);
    ASSERT_EQ(plain.size(), reference.size());
    const double plainError = Rmse(plain, reference), povPlainError = Rmse(onePov, reference);
    EXPECT_GT(plainError, 0.03) << "the plain picture aliases";
    // Our plain picture lies on POV-Ray's plane: it is as far from the
    // many-sampled picture as POV-Ray's own single sample.
    EXPECT_NEAR(plainError, povPlainError, 0.2 * povPlainError);

    LtShader lattice = LiShaderCreate(kRlFilterClass, "generic filter");
    ASSERT_NE(lattice, nullptr);
    const LtData four = RlDataNat32(4, LtTypeInt32);
    ASSERT_EQ(LiShaderSetArg(lattice, "width", &four), 0u);
    ASSERT_EQ(LiShaderSetArg(lattice, "height", &four), 0u);
    ASSERT_NO_FATAL_FAILURE(Filter(lattice));
    const double latticeError = Rmse(Picture(kRlAdvancedFull, kEdge), reference);
    EXPECT_EQ(Picture(kRlAdvancedPreview, kEdge), plainPreview);

    LtShader adaptive = LiShaderCreate(kRlFilterClass, "generic filter");
    ASSERT_NE(adaptive, nullptr);
    const LtData one = RlDataNat32(1, LtTypeEnum), three = RlDataNat32(3, LtTypeInt32);
    ASSERT_EQ(LiShaderSetArg(adaptive, "pulse generator", &one), 0u);
    ASSERT_EQ(LiShaderSetArg(adaptive, "adaptive level", &three), 0u);
    ASSERT_NO_FATAL_FAILURE(Filter(adaptive));
    const double adaptiveError = Rmse(Picture(kRlAdvancedFull, kEdge), reference);
    EXPECT_EQ(Picture(kRlAdvancedPreview, kEdge), plainPreview);
    std::printf("[ figures  ] RMSE against POV-Ray's 64 samples a pixel: plain %.4f (POV-Ray's one sample "
                "%.4f), lattice 4 x 4 %.4f, adaptive level 3 %.4f\n",
                plainError, povPlainError, latticeError, adaptiveError);
    EXPECT_LT(latticeError, plainError);
    EXPECT_LT(adaptiveError, plainError);
    ASSERT_EQ(LiMaterialSetFilter(material_, kRlColourClass, nullptr), 0u);
    LiShaderDestroy(lattice);
    LiShaderDestroy(adaptive);
}
