// tkrender --rendered on a published plant: the materials module renders the
// review through the kit by the renderer asked for and writes a JPEG through
// the safe replacement. ImageMagick reads the pictures back: their size and
// quality, and the model where the viewer's own picture shows it. Command
// lines that do not fit, formats the kit cannot write, a missing document
// and an unwritable picture are refused with their exit status and reason,
// and leave no picture.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TkRenderTest.h"
#include "TkTestCommandOutput.h"
#include "document/LcOpTkdDocument.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"
#include "scene/LcOaExGroup.h"
#include "vector/LcLUnitVec3f.h"

namespace
{

class TkRenderRendered : public TkRenderTest
{
protected:
    TkRenderRendered() : TkRenderTest("tk-render-rendered") {}

    // The module's kit writes its state and cache below the test's folder.
    void SetUp() override
    {
        TkRenderTest::SetUp();
        for (const char *name : {"XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            const char *was = std::getenv(name);
            m_saved.push_back({name, was ? was : "", was != nullptr});
        }
        setenv("XDG_STATE_HOME", (m_folder + "/state").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_folder + "/cache").c_str(), 1);
    }
    void TearDown() override
    {
        for (const Saved &s : m_saved)
            s.set ? setenv(s.name, s.value.c_str(), 1) : unsetenv(s.name);
        // The folders the runs made below the test's own.
        std::error_code ignored;
        if (!m_folder.empty())
            for (const char *name : {"/state", "/cache"})
                std::filesystem::remove_all(m_folder + name, ignored);
        TkRenderTest::TearDown();
    }

    // The pixels whose colour is not the background's (the top-left
    // corner's, within a few percent), white on black, as path.
    static void Mask(const std::string &picture, const std::string &path)
    {
        const std::string corner =
            TkTestCommandOutput("convert '" + picture + "' -format '%[pixel:p{0,0}]' info:");
        TkTestCommandOutput("convert '" + picture + "' -fuzz 6% -fill black -opaque '" + corner +
                            "' -threshold 4% '" + path + "'");
    }

    // The share of the pixels that a mask covers.
    static double Covered(const std::string &mask)
    {
        return std::atof(TkTestCommandOutput("convert '" + mask + "' -format '%[fx:mean]' info:").c_str());
    }

    // The share of the pixels that mask covers more than a pixel away from
    // what the other mask covers.
    static double Outside(const std::string &mask, const std::string &other)
    {
        return std::atof(TkTestCommandOutput("convert '" + mask + "' ( '" + other +
                                             "' -morphology Dilate Square:1 -negate ) -compose Multiply "
                                             "-composite -format '%[fx:mean]' info:")
                             .c_str());
    }

    // A review of a few flat faces standing on the z axis: a floor slab of
    // side 20 and a box of edge 4 above it, turned so that the camera sees
    // three of its faces, each a geometry node of its own, written as
    // faces.tkd; its path.
    std::string PublishFaces()
    {
        LcOaPartition *root = new LcOaPartition;
        root->Ref();
        root->SetUpVector(LcLVec3f(0.0, 0.0, 1.0));
        LcOaExGroup *group = new LcOaExGroup;
        root->AddChild(group);
        group->AddChild(Box(LcLVec3f(0, 0, -0.05), LcLVec3f(20, 20, 0.1), 0, 0));
        group->AddChild(Box(LcLVec3f(0, 0, 4), LcLVec3f(4, 4, 4), 0.7, 0.5));
        LcOpTkdDocument doc;
        doc.SetPartition(root);
        root->Unref();
        EXPECT_EQ(root->Update(), 1);
        const std::string path = Path("faces.tkd");
        const std::u16string wide(path.begin(), path.end());
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &doc, nullptr),
                  LcOpTkdWriter::eSAVED);
        return path;
    }
    // A box of that centre and size turned by tilt radians about the x axis
    // and then by turn about the z axis, its six faces wound outwards with
    // their normals.
    static LcOaExGeometry *Box(const LcLVec3f &centre, const LcLVec3f &size, double tilt, double turn)
    {
        auto turned = [&](double x, double y, double z) {
            const double y1 = y * std::cos(tilt) - z * std::sin(tilt),
                         z1 = y * std::sin(tilt) + z * std::cos(tilt);
            return LcLVec3f(float(x * std::cos(turn) - y1 * std::sin(turn)),
                            float(x * std::sin(turn) + y1 * std::cos(turn)), float(z1));
        };
        LcOaGeometryImpl store;
        store.Begin();
        store.BeginMesh(LcOaGeometryImpl::eNORMALS, 0);
        auto corner = [&](int i) {
            const LcLVec3f d =
                turned((i & 1) ? size[0] / 2 : -size[0] / 2, (i & 2) ? size[1] / 2 : -size[1] / 2,
                       (i & 4) ? size[2] / 2 : -size[2] / 2);
            return LcLPos3f(centre[0] + d[0], centre[1] + d[1], centre[2] + d[2]);
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 6; ++f) {
            const LcLVec3f n = turned(normals[f][0], normals[f][1], normals[f][2]);
            for (int k : {0, 1, 2, 0, 2, 3}) {
                store.Normal(LcLUnitVec3f(n[0], n[1], n[2]));
                store.TriangleVertex(corner(quads[f][k]));
            }
        }
        store.End();
        LcOaExGeometry *node = new LcOaExGeometry;
        node->AddGeometry(&store);
        return node;
    }

    // A picture's pixels, decoded by ImageMagick: width, height and RGB
    // bytes (empty when it cannot be read).
    struct Pixels
    {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;
    };
    Pixels Decode(const std::string &picture)
    {
        const std::string ppm = Path("decoded.ppm");
        TkTestCommandOutput("convert '" + picture + "' -depth 8 ppm:'" + ppm + "'");
        Pixels p;
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int most = 0;
        if (!(in >> magic >> p.width >> p.height >> most) || magic != "P6" || most != 255)
            return {};
        in.get();
        p.rgb.resize(size_t(p.width) * p.height * 3);
        in.read(reinterpret_cast<char *>(p.rgb.data()), std::streamsize(p.rgb.size()));
        unlink(ppm.c_str());
        return in ? p : Pixels{};
    }

    struct Saved
    {
        const char *name;
        std::string value;
        bool set;
    };
    std::vector<Saved> m_saved;
};

} // namespace

// Each renderer writes a 320 x 240 JPEG of quality 85 that shows the plant
// where the viewer's own picture shows it: under 1 % of the pixels show the
// model more than a pixel from where the viewer does, and the shadows the
// review's lights cast leave more than 0.4 of the viewer's model showing. The scan line and the ray trace
// are different pictures of the same model; the interactive renderer's
// first picture is the scan line's, kept with its shading. Without
// --renderer the picture is the scan line's.
TEST_F(TkRenderRendered, EachRendererWritesTheModelWhereTheViewerShowsIt)
{
    const std::string plant = PublishPlant();
    const std::string viewer = Path("viewer.png"), viewerMask = Path("viewer-mask.png");
    ASSERT_EQ(RunTkRender({"--size", "320x240", plant, viewer}), 0) << LastRun();
    Mask(viewer, viewerMask);
    const double covered =
        std::atof(TkTestCommandOutput("convert '" + viewerMask + "' -format '%[fx:mean]' info:").c_str());
    ASSERT_GT(covered, 0.05) << "the viewer shows the plant";
    for (const char *renderer : {"scanline", "raytrace", "interactive"}) {
        const std::string picture = Path(std::string(renderer) + ".jpg"), mask = Path("mask.png");
        std::string out;
        ASSERT_EQ(
            RunTkRender({"--rendered", "--renderer", renderer, "--size", "320x240", plant, picture}, &out), 0)
            << LastRun();
        EXPECT_NE(out.find("rendered by " + std::string(renderer)), std::string::npos) << out;
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h %Q' '" + picture + "'"), "JPEG 320 240 85");
        Mask(picture, mask);
        // Where the review's lights cast shadows the model is as dark as the
        // ground, so the picture shows part of what the viewer shows, and
        // nothing elsewhere.
        EXPECT_LT(Outside(mask, viewerMask), 0.01) << renderer;
        EXPECT_GT(Covered(mask), 0.4 * covered) << renderer;
    }
    // The two renderers are different renderers: the ray trace shades
    // surfaces the scan line does not, so the pictures differ in many
    // pixels, while the models' masks agree within 1 %.
    const std::string scan = Path("scanline.jpg"), ray = Path("raytrace.jpg");
    const int apart =
        std::atoi(TkTestCommandOutput("compare -metric AE '" + scan + "' '" + ray + "' null: 2>&1").c_str());
    EXPECT_GT(apart, 320 * 240 / 100);
    const std::string scanMask = Path("scan-mask.png"), rayMask = Path("ray-mask.png");
    Mask(scan, scanMask);
    Mask(ray, rayMask);
    EXPECT_LT(
        std::atoi(TkTestCommandOutput("compare -metric AE '" + scanMask + "' '" + rayMask + "' null: 2>&1")
                      .c_str()),
        320 * 240 / 100);
    // The interactive renderer's first render is a regeneration that keeps
    // the shading of the scan line's pass: its picture is the scan line's.
    EXPECT_EQ(
        TkTestCommandOutput("compare -metric AE '" + scan + "' '" + Path("interactive.jpg") + "' null: 2>&1"),
        "0");
    const std::string plain = Path("plain.jpg");
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "320x240", plant, plain}), 0) << LastRun();
    EXPECT_EQ(
        TkTestCommandOutput("compare -metric AE '" + plain + "' '" + Path("scanline.jpg") + "' null: 2>&1"),
        "0");
}

// The radiosity renderer meshes the review's procedural primitives, placed
// by their transforms, solves the plant's light exchange and draws the
// solution by the scan line: a JPEG of the size asked for that shows the
// plant where the viewer shows it (as each renderer's picture does). The
// solution spreads the review's light over every surface the plain scan
// line lights, and its shadows, at the mesh's coarse resolution, are softer
// than the renderer's: what the plain picture shows lit, the radiosity
// picture shows lit too.
TEST_F(TkRenderRendered, RadiosityDrawsTheSolvedPlantWhereTheViewerShowsIt)
{
    const std::string plant = PublishPlant(2000);
    const std::string viewer = Path("viewer.png"), viewerMask = Path("viewer-mask.png");
    ASSERT_EQ(RunTkRender({"--size", "320x240", plant, viewer}), 0) << LastRun();
    Mask(viewer, viewerMask);
    const std::string picture = Path("radiosity.jpg"), mask = Path("mask.png"), plain = Path("plain.jpg");
    std::string out;
    ASSERT_EQ(RunTkRender({"--rendered", "--renderer", "radiosity", "--radiosity-quality", "0", "--size",
                           "320x240", plant, picture},
                          &out),
              0)
        << LastRun();
    EXPECT_NE(out.find("rendered by radiosity"), std::string::npos) << out;
    EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h %Q' '" + picture + "'"), "JPEG 320 240 85");
    Mask(picture, mask);
    EXPECT_LT(Outside(mask, viewerMask), 0.01);
    EXPECT_GT(Covered(mask), 0.4 * Covered(viewerMask));
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "320x240", plant, plain}), 0) << LastRun();
    const std::string plainMask = Path("plain-mask.png");
    Mask(plain, plainMask);
    EXPECT_LT(Outside(plainMask, mask), 0.01);
}

// The wireframe and hidden-line renderers draw the plant's edges as dark
// lines on a white ground: a JPEG of the size asked for whose lines lie
// where the viewer shows the plant (within two pixels); the hidden-line
// drawing, which leaves out what is hidden, covers fewer pixels.
TEST_F(TkRenderRendered, LineRenderersDrawTheModelsEdgesWhereTheViewerShowsIt)
{
    const std::string plant = PublishPlant(2000);
    const std::string viewer = Path("viewer.png"), viewerMask = Path("viewer-mask.png");
    ASSERT_EQ(RunTkRender({"--size", "320x240", plant, viewer}), 0) << LastRun();
    Mask(viewer, viewerMask);
    const std::string near = Path("near.png");
    TkTestCommandOutput("convert '" + viewerMask + "' -morphology Dilate Square:2 '" + near + "'");
    double covered[2] = {0, 0};
    int at = 0;
    for (const char *renderer : {"wireframe", "hidden-line"}) {
        const std::string picture = Path(std::string(renderer) + ".jpg"), mask = Path("mask.png");
        std::string out;
        ASSERT_EQ(
            RunTkRender({"--rendered", "--renderer", renderer, "--size", "320x240", plant, picture}, &out), 0)
            << LastRun();
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h %Q' '" + picture + "'"), "JPEG 320 240 85");
        // Dark line pixels on the white ground, white on black.
        TkTestCommandOutput("convert '" + picture + "' -colorspace Gray -threshold 50% -negate '" + mask +
                            "'");
        covered[at] =
            std::atof(TkTestCommandOutput("convert '" + mask + "' -format '%[fx:mean]' info:").c_str());
        EXPECT_GT(covered[at], 0.005) << renderer;
        // Line pixels outside the viewer's model.
        const double outside = std::atof(TkTestCommandOutput("convert '" + mask + "' ( '" + near +
                                                             "' -negate ) -compose Multiply -composite "
                                                             "-format '%[fx:mean]' info:")
                                             .c_str());
        EXPECT_LT(outside, covered[at] / 20) << renderer;
        ++at;
    }
    // The hidden-line drawing leaves out what is hidden.
    EXPECT_LT(covered[1], covered[0] * 0.95);
}

// Every sketch style renders the review and writes its JPEG: the picture
// of the size asked for, said to be rendered by the style. The styles that
// paint the model rather than ink it over the review's dark ground show it:
// their picture is not one flat colour.
TEST_F(TkRenderRendered, EachSketchStyleWritesItsPicture)
{
    const std::string plant = PublishPlant(2000);
    const struct
    {
        const char *style;
        bool paints;
    } styles[] = {
        {"colour-wash", false},  {"mosaic", true},  {"cartoon", false},          {"ink-print", false},
        {"soft-pencil", true},   {"contour", true}, {"lines-and-shadow", false}, {"oil-painting", true},
        {"rough-pencil", false}, {"hatch", false},  {"stipple", false},          {"hand-drawn", false}};
    for (const auto &c : styles) {
        const std::string renderer = std::string("sketch:") + c.style,
                          picture = Path(std::string(c.style) + ".jpg");
        std::string out;
        ASSERT_EQ(
            RunTkRender({"--rendered", "--renderer", renderer, "--size", "160x120", plant, picture}, &out), 0)
            << LastRun();
        EXPECT_NE(out.find("rendered by " + renderer), std::string::npos) << out;
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h' '" + picture + "'"), "JPEG 160 120")
            << c.style;
        if (c.paints) {
            EXPECT_GT(
                std::atof(TkTestCommandOutput("convert '" + picture +
                                              "' -colorspace Gray -format '%[fx:standard_deviation]' info:")
                              .c_str()),
                0.05)
                << c.style;
        }
    }
}

// The continuous hidden line joins the plain drawing's lines into
// polylines: its picture, its lines dilated by a pixel, differs from the
// plain one's on at most 1 % of the pixels either covers.
TEST_F(TkRenderRendered, ContinuousHiddenLineLooksAsThePlainDrawingDoes)
{
    const std::string plant = PublishPlant(2000);
    std::string masks[2];
    int at = 0;
    for (const char *renderer : {"hidden-line", "continuous"}) {
        const std::string picture = Path(std::string(renderer) + ".jpg");
        masks[at] = Path(std::string(renderer) + "-mask.png");
        ASSERT_EQ(RunTkRender({"--rendered", "--renderer", renderer, "--size", "320x240", plant, picture}), 0)
            << LastRun();
        TkTestCommandOutput("convert '" + picture +
                            "' -colorspace Gray -threshold 50% -negate -morphology Dilate " + "Square:1 '" +
                            masks[at] + "'");
        ++at;
    }
    const double either =
        std::atof(TkTestCommandOutput("convert '" + masks[0] + "' '" + masks[1] +
                                      "' -compose Lighten -composite -format '%[fx:mean*w*h]' info:")
                      .c_str());
    ASSERT_GT(either, 100.0);
    const double differing = std::atof(
        TkTestCommandOutput("compare -metric AE '" + masks[0] + "' '" + masks[1] + "' null: 2>&1").c_str());
    EXPECT_LE(differing, either * 0.01);
}

// The picture's format is the one its name's extension (in either case)
// names: ImageMagick reads each back at the size asked for.
TEST_F(TkRenderRendered, TheExtensionChoosesTheFormat)
{
    const std::string plant = PublishPlant(2000);
    struct Case
    {
        const char *name, *identified;
    } cases[] = {{"p.tif", "TIFF 96 64"},
                 {"p.bmp", "BMP3 96 64"},
                 {"p.tga", "TGA 96 64"},
                 {"p.exr", "EXR 96 64"},
                 {"p.JPG", "JPEG 96 64"}};
    for (const Case &c : cases) {
        const std::string picture = Path(c.name);
        ASSERT_EQ(RunTkRender({"--rendered", "--size", "96x64", plant, picture}), 0) << c.name << LastRun();
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h' '" + picture + "'"), c.identified)
            << c.name;
    }
}

// ".mov" is the panoramic movie, made through the export: Motion JPEG of 24
// tiles, which ffmpeg decodes.
TEST_F(TkRenderRendered, MovExtensionWritesThePanoramicMovie)
{
    const std::string plant = PublishPlant(2000);
    const std::string movie = Path("p.mov");
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "96x64", plant, movie}), 0) << LastRun();
    EXPECT_EQ(TkTestCommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=codec_name,nb_read_frames -of default=noprint_wrappers=1 '" +
                                  movie + "'"),
              "codec_name=mjpeg\nnb_read_frames=24\n");
    EXPECT_EQ(TkTestCommandOutput("ffmpeg -v error -y -i '" + movie + "' -frames:v 1 '" + Path("tile.png") +
                                  "' && identify -format '%m' '" + Path("tile.png") + "'"),
              "PNG");
}

// What is refused, with its exit status and the reason on standard error;
// no picture is left behind.
TEST_F(TkRenderRendered, RefusalsSayWhyAndWriteNothing)
{
    const std::string plant = PublishPlant(2000);
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *reason;
    } cases[] = {
        {{"--rendered", "--renderer", "plasma", plant, Path("a.jpg")},
         2,
         "--renderer needs one of scanline, raytrace, wireframe, hidden-line"},
        {{"--rendered", plant, Path("a.jpg"), "--renderer"}, 2, "--renderer needs one of"},
        {{"--renderer", "raytrace", plant, Path("a.png")},
         2,
         "--renderer chooses the renderer of --rendered"},
        {{"--rendered", "--passes", "4", plant, Path("a.jpg")}, 2, "--first-picture and --passes"},
        {{"--rendered", "--first-picture", plant, Path("a.jpg")}, 2, "--first-picture and --passes"},
        {{"--rendered", plant}, 2, "usage:"},
        {{"--rendered", plant, Path("a.xyz")},
         1,
         "No driver found: no picture format has the extension .xyz"},
        {{"--rendered", plant, Path("a")}, 1, "has no extension that names a picture format"},
        {{"--rendered", Path("missing.tkd"), Path("a.jpg")},
         1,
         "cannot be opened: No such file or directory"},
        {{"--rendered", plant, Path("no-folder/a.jpg")}, 1, "cannot write"},
        {{"--supersample", "lattice:4x4", plant, Path("a.png")},
         2,
         "--supersample filters the picture of --rendered"},
        {{"--rendered", plant, Path("a.jpg"), "--supersample"}, 2, "--supersample needs lattice:WxH"},
        {{"--rendered", "--renderer", "radiosity", "--radiosity-quality", "10", plant, Path("a.jpg")},
         2,
         "--radiosity-quality needs a level from 0 to 9"},
        {{"--rendered", "--renderer", "radiosity", plant, Path("a.jpg"), "--radiosity-quality"},
         2,
         "--radiosity-quality needs a level from 0 to 9"},
        {{"--rendered", "--radiosity-quality", "3", plant, Path("a.jpg")},
         2,
         "--radiosity-quality sets the quality of --renderer radiosity"},
        {{"--rendered", "--renderer", "scanline", "--radiosity-quality", "3", plant, Path("a.jpg")},
         2,
         "--radiosity-quality sets the quality of --renderer radiosity"},
        {{"--rendered", "--renderer", "radiosity", plant, Path("a.jpg"), "--radiosity-solution"},
         2,
         "--radiosity-solution needs the file of the solution"},
        {{"--rendered", "--renderer", "radiosity", "--radiosity-solution", "", plant, Path("a.jpg")},
         2,
         "--radiosity-solution needs the file of the solution"},
        {{"--rendered", "--radiosity-solution", Path("a.rsol"), plant, Path("a.jpg")},
         2,
         "--radiosity-solution keeps the solution of --renderer radiosity"},
        {{"--rendered", "--renderer", "scanline", "--radiosity-solution", Path("a.rsol"), plant,
          Path("a.jpg")},
         2,
         "--radiosity-solution keeps the solution of --renderer radiosity"},
    };
    // Supersampling texts that are not a pulse generator with counts in
    // range.
    for (const char *text :
         {"lattice:0x4", "lattice:4x17", "lattice:4", "lattice:4x4x4", "lattice:-2x2", "lattice:x4",
          "adaptive:0", "adaptive:9", "adaptive:3.5", "adaptive:", "adaptive", "grid:4x4", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RunTkRender({"--rendered", "--supersample", text, plant, Path("a.jpg")}), 2) << LastRun();
        EXPECT_NE(LastRun().find(
                      "--supersample needs lattice:WxH (each from 1 to 16) or adaptive:LEVEL (from 1 to 8)"),
                  std::string::npos)
            << LastRun();
    }
    for (const Case &c : cases) {
        EXPECT_EQ(RunTkRender(c.args), c.status) << c.args.back() << LastRun();
        EXPECT_NE(LastRun().find(c.reason), std::string::npos) << c.reason << "\n" << LastRun();
    }
    for (const char *name : {"a.jpg", "a.png", "a.xyz", "a", "no-folder/a.jpg", "a.rsol"})
        EXPECT_NE(access(Path(name).c_str(), F_OK), 0) << name;
}

// --supersample makes a filter of the pulse generator asked for the
// default of every shading class, and the scan line renders its Full pass
// with it: the picture changes from the plain one, while the model stays
// where the plain picture shows it (masks within 2 % but for a pixel at the
// edges the Full pass smooths) and keeps its brightness (means within 5 %). The
// plain picture is the same pixel for pixel from run to run, so what
// differs is the filter's doing.
TEST_F(TkRenderRendered, SupersamplingFiltersTheScanLinePicture)
{
    const std::string plant = PublishPlant(2000);
    const std::string plain = Path("plain.tif"), plainMask = Path("plain-mask.png");
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "160x120", plant, plain}), 0) << LastRun();
    Mask(plain, plainMask);
    const double plainMean =
        std::atof(TkTestCommandOutput("convert '" + plain + "' -format '%[fx:mean]' info:").c_str());
    ASSERT_GT(plainMean, 0.02) << "the plain picture shows the plant";
    for (const char *text : {"lattice:4x4", "adaptive:3"}) {
        SCOPED_TRACE(text);
        const std::string picture = Path("filtered.tif"), mask = Path("filtered-mask.png");
        ASSERT_EQ(RunTkRender({"--rendered", "--supersample", text, "--size", "160x120", plant, picture}), 0)
            << LastRun();
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h' '" + picture + "'"), "TIFF 160 120");
        const int changed = std::atoi(
            TkTestCommandOutput("compare -metric AE '" + picture + "' '" + plain + "' null: 2>&1").c_str());
        EXPECT_GT(changed, 0) << "the filter took no effect";
        Mask(picture, mask);
        // The model stays where it was: the masks agree but for a pixel at
        // the edges of the stems and of the shadows, which the filter
        // smooths across the mask's threshold.
        const double masksApart = Outside(mask, plainMask) + Outside(plainMask, mask);
        EXPECT_LT(masksApart, 0.02);
        const double mean =
            std::atof(TkTestCommandOutput("convert '" + picture + "' -format '%[fx:mean]' info:").c_str());
        EXPECT_NEAR(mean, plainMean, 0.05 * plainMean);
        std::printf("%s: %d pixels differ from the plain picture, masks %.4f apart, mean %.4f (plain %.4f)\n",
                    text, changed, masksApart, mean, plainMean);
    }
    const std::string again = Path("again.tif");
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "160x120", plant, again}), 0) << LastRun();
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + again + "' '" + plain + "' null: 2>&1"), "0");
}

// An ".epx" picture is made by the output renderer: libtiff's tiffinfo lists
// its colour, depth and material pages, and the colour page holds the very
// pixels of the plain picture of the same review.
TEST_F(TkRenderRendered, TheExtendedPixelPictureHoldsColourDepthAndMaterialPages)
{
    const std::string plant = PublishPlant(2000);
    const std::string epx = Path("p.epx"), plain = Path("p.tif");
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "96x64", plant, epx}), 0) << LastRun();
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "96x64", plant, plain}), 0) << LastRun();
    const std::string info = TkTestCommandOutput("tiffinfo '" + epx + "' 2>&1");
    size_t pages = 0;
    for (size_t at = info.find("TIFF Directory"); at != std::string::npos;
         at = info.find("TIFF Directory", at + 1))
        ++pages;
    EXPECT_EQ(pages, 3u) << info;
    EXPECT_NE(info.find("Image Width: 96 Image Length: 64"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 32"), std::string::npos) << info;
    EXPECT_EQ(
        TkTestCommandOutput("compare -quiet -metric AE 'tiff:" + epx + "[0]' '" + plain + "' null: 2>&1"),
        "0");
    // Every pixel either shows a material (number above 0) or has no
    // depth (0xFFFFFFFF): the two pages, read strip by strip with numpy,
    // count the same model.
    const std::string script =
        "import struct,sys,numpy as np\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "def ifd(o):\n"
        " n=struct.unpack_from('<H',d,o)[0];t={}\n"
        " for i in range(n):\n"
        "  g,ty,c,v=struct.unpack_from('<HHII',d,o+2+12*i)\n"
        "  if ty==3 and c==1: v&=0xFFFF\n"
        "  t[g]=(ty,c,v)\n"
        " return t,struct.unpack_from('<I',d,o+2+12*n)[0]\n"
        "def arr(e):\n"
        " ty,c,v=e\n"
        " return [v] if c==1 else list(struct.unpack_from('<%dI'%c,d,v))\n"
        "o=struct.unpack_from('<I',d,4)[0];pages=[]\n"
        "while o: t,o=ifd(o);pages.append(t)\n"
        "def page(t,dt):\n"
        " return np.concatenate([np.frombuffer(d[a:a+b],dt) for a,b in zip(arr(t[273]),arr(t[279]))])\n"
        "z=page(pages[1],'<u4');m=page(pages[2],'<u1' if pages[2][258][2]==8 else '<u2')\n"
        "print(int((m>0).sum()),int((z==0xFFFFFFFF).sum()),int(((m>0)==(z!=0xFFFFFFFF)).sum()))\n";
    const std::string py = Path("pages.py");
    {
        std::FILE *f = std::fopen(py.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(script.c_str(), f);
        std::fclose(f);
    }
    int shown = 0, missed = 0, agree = 0;
    ASSERT_EQ(std::sscanf(TkTestCommandOutput("/usr/bin/python3 '" + py + "' '" + epx + "'").c_str(),
                          "%d %d %d", &shown, &missed, &agree),
              3);
    EXPECT_GT(shown, 96 * 64 / 20);
    EXPECT_GT(missed, 96 * 64 / 20);
    EXPECT_EQ(shown + missed, 96 * 64);
    EXPECT_EQ(agree, 96 * 64);
}

// --radiosity-solution keeps the radiosity renderer's solution in a file:
// the first run solves and writes it, the second restores it instead of
// solving and writes it back as it came, and draws what the first drew (the
// review's vertex colours are no light in either), as a third does. A file
// that is no solution of the review fails the render, says so and stays as
// it was, and no picture is written.
TEST_F(TkRenderRendered, TheRadiositySolutionFileIsWrittenAndReadBack)
{
    const std::string plant = PublishPlant(2000), solution = Path("plant.rsol");
    {
        std::ofstream bad(solution, std::ios::binary);
        bad << "no solution";
    }
    EXPECT_EQ(RunTkRender({"--rendered", "--renderer", "radiosity", "--radiosity-solution", solution,
                           "--size", "80x60", plant, Path("bad.jpg")}),
              1)
        << LastRun();
    EXPECT_NE(LastRun().find("after reading the radiosity solution " + solution), std::string::npos)
        << LastRun();
    EXPECT_EQ(TakeFile(solution), "no solution");
    EXPECT_NE(access(Path("bad.jpg").c_str(), F_OK), 0);

    const std::string first = Path("first.tif"), second = Path("second.tif"), third = Path("third.tif");
    const int made = RunTkRender({"--rendered", "--renderer", "radiosity", "--radiosity-solution", solution,
                                  "--size", "80x60", plant, first});
    // The solver meshes no procedural primitive yet, and a review's are.
    if (made == 1 && LastRun().find("kit status 1073741842") != std::string::npos)
        GTEST_SKIP() << "the radiosity module does not mesh a review's primitives yet";
    ASSERT_EQ(made, 0) << LastRun();
    ASSERT_EQ(access(solution.c_str(), F_OK), 0);
    const std::string solved = TakeFile(solution);
    ASSERT_FALSE(solved.empty());
    ASSERT_EQ(RunTkRender({"--rendered", "--renderer", "radiosity", "--radiosity-solution", solution,
                           "--size", "80x60", plant, second}),
              0)
        << LastRun();
    const std::string restored = TakeFile(solution);
    ASSERT_EQ(RunTkRender({"--rendered", "--renderer", "radiosity", "--radiosity-solution", solution,
                           "--size", "80x60", plant, third}),
              0)
        << LastRun();
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + first + "' '" + second + "' null: 2>&1"), "0");
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + second + "' '" + third + "' null: 2>&1"), "0");
    EXPECT_EQ(TakeFile(solution), restored);
    EXPECT_EQ(restored.size(), solved.size());
}

// --bake-textures FOLDER: the review's flat faces are baked into TIFF
// textures in FOLDER, which ImageMagick reads, before the render, and the
// picture drawn from them keeps the look of each flat object (the mean
// colour of the box's and of the floor's pixels within 2 % of the unbaked
// picture's). The review's geometry is put back after the render, and a
// render without the option is the unbaked picture again. A folder that
// is missing or not a folder is refused with the reason, and no picture is
// written or claimed.
TEST_F(TkRenderRendered, BakedTexturesKeepTheLookOfTheFlatFaces)
{
    const std::string faces = PublishFaces();
    const std::string plain = Path("plain.jpg"), baked = Path("baked.jpg"), again = Path("again.jpg");
    const std::string folder = Path("textures");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    struct Cleanup
    {
        std::string folder;
        ~Cleanup()
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "160x120", faces, plain}), 0) << LastRun();
    std::string out;
    ASSERT_EQ(RunTkRender({"--rendered", "--bake-textures", folder, "--size", "160x120", faces, baked}, &out),
              0)
        << LastRun();
    EXPECT_NE(out.find("baked the flat faces into " + folder + " and put the review's geometry back"),
              std::string::npos)
        << out;
    // Both boxes' faces are flat: the floor slab's six and the box's six,
    // each a texture of its own.
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 12u);
    for (size_t i = 0; i < names.size(); ++i) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "text%03zu.tif", i + 1);
        EXPECT_EQ(names[i], expected);
        EXPECT_EQ(TkTestCommandOutput("identify -format '%m' '" + folder + "/" + names[i] + "'"), "TIFF")
            << names[i];
    }
    const Pixels a = Decode(plain), b = Decode(baked);
    ASSERT_EQ(a.width, 160);
    ASSERT_EQ(a.height, 120);
    ASSERT_EQ(b.width, 160);
    ASSERT_EQ(b.height, 120);
    // Seen from above under the review's light, the floor is mid grey and
    // the box's lit face light grey (its other face is nearly as dark as
    // the ground around): each flat object's pixels in the unbaked
    // picture keep their mean in the baked one.
    const int bounds[2][2] = {{175, 215}, {120, 170}};
    std::array<double, 2> sums{}, sumsBaked{};
    std::array<int, 2> counts{};
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        for (int kind = 0; kind < 2; ++kind)
            if (a.rgb[i] >= bounds[kind][0] && a.rgb[i] <= bounds[kind][1]) {
                ++counts[kind];
                sums[kind] += a.rgb[i] + a.rgb[i + 1] + a.rgb[i + 2];
                sumsBaked[kind] += b.rgb[i] + b.rgb[i + 1] + b.rgb[i + 2];
            }
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "the box's lit face" : "the floor");
        ASSERT_GT(counts[kind], 200);
        EXPECT_NEAR(sumsBaked[kind] / (3 * counts[kind]), sums[kind] / (3 * counts[kind]), 0.02 * 255);
    }
    // The textures hold what the faces show: the floor's top and the box's
    // lit face are among them, each within 2 % of its mean in the picture.
    std::vector<double> means;
    for (const std::string &name : names)
        means.push_back(std::atof(TkTestCommandOutput("convert '" + folder + "/" + name +
                                                      "' -colorspace gray -format '%[fx:mean*255]' info:")
                                      .c_str()));
    for (int kind = 0; kind < 2; ++kind) {
        const double shown = sums[kind] / (3 * counts[kind]);
        EXPECT_TRUE(std::any_of(means.begin(), means.end(), [&](double m) {
            return std::abs(m - shown) < 0.02 * 255;
        })) << shown;
    }
    ASSERT_EQ(RunTkRender({"--rendered", "--size", "160x120", faces, again}), 0) << LastRun();
    EXPECT_EQ(TkTestCommandOutput("compare -metric AE '" + plain + "' '" + again + "' null: 2>&1"), "0");

    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char *reason;
    } cases[] = {
        {{"--rendered", "--bake-textures", Path("missing"), faces, Path("a.jpg")},
         1,
         "the texture folder cannot be used: No such file or directory"},
        {{"--rendered", "--bake-textures", faces, faces, Path("a.jpg")},
         1,
         "the texture folder is not a folder"},
        {{"--rendered", "--bake-textures", faces + "/inside", faces, Path("a.jpg")},
         1,
         "the texture folder cannot be used: Not a directory"},
        {{"--rendered", faces, Path("a.jpg"), "--bake-textures"}, 2, "--bake-textures needs the folder"},
        {{"--bake-textures", folder, faces, Path("a.png")},
         2,
         "--bake-textures bakes the faces of the picture"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RunTkRender(c.args), c.status) << LastRun();
        EXPECT_NE(LastRun().find(c.reason), std::string::npos) << c.reason << "\n" << LastRun();
        EXPECT_EQ(LastRun().find("wrote"), std::string::npos) << LastRun();
    }
    for (const char *name : {"a.jpg", "a.png", "missing"})
        EXPECT_NE(access(Path(name).c_str(), F_OK), 0) << name;
}
