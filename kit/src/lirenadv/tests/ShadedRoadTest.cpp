// The road's scene (box, sphere, floor) in three flat colours on a
// coloured background, shaded through the shading services at 320 x 240,
// against POV-Ray 3.7's picture of the same meshes, camera and colours
// ("ambient 1 diffuse 0", no gamma): "Full" against 64 samples a pixel
// within an RMSE of 0.02, "Preview" against one sample at each pixel
// centre with at most 0.3 % of pixels off by more than 1 %. Both
// pictures are written as PPM when TK_KEEP_ROAD_PICTURES names a path
// prefix; two renders in two processes give the same bytes.
#include "RoadScene.h"
#include "ShadedRendererFixture.h"
#include "RoadPovMask.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace
{

// These must equal the width and height in RoadCamera: the view takes its resolution from the
// camera, while the caught lines, the expected row count and POV-Ray's picture are sized by these
// two.
const int kWidth = 320, kHeight = 240;
const std::array<double, 3> kBackground{0.15, 0.2, 0.35};
// Box, sphere, floor.
const std::array<double, 3> kColours[3] = {{0.85, 0.3, 0.15}, {0.2, 0.7, 0.35}, {0.75, 0.75, 0.6}};

// Seventeen significant digits carry a double through text unchanged, so POV-Ray starts from the
// same colours as the kit.
std::string Rgb(const std::array<double, 3> &c)
{
    std::ostringstream out;
    out.precision(17);
    out << "rgb <" << c[0] << ", " << c[1] << ", " << c[2] << ">";
    return out.str();
}

// POV-Ray's picture of the scene, three doubles a pixel, top row first;
// empty when povray cannot run.
std::vector<double> PovPicture(const std::vector<std::string> &antialiasing, std::string *why)
{
    std::ostringstream out;
    {
        out << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 }\nbackground { " << Rgb(kBackground)
            << " }\n"
            << RoadCameraToPov(RoadCamera{});
        const RoadMesh meshes[] = {RoadBox(), RoadSphere(), RoadFloor()};
        // The index pairs each mesh with its colour, so this order must match kColours and the
        // mesh list in SetUp.
        for (int i = 0; i < 3; ++i)
            out << RoadMeshToPov(meshes[i], "texture { pigment { " + Rgb(kColours[i]) +
                                                " } finish { ambient 1 diffuse 0 } }");
    }
    // With File_Gamma and assumed_gamma both 1.0 the bytes stay proportional to the colours;
    // another file gamma would bend them and the comparison would fail.
    const std::vector<std::string> options = [&] {
        std::vector<std::string> o = {"File_Gamma=1.0"};
        o.insert(o.end(), antialiasing.begin(), antialiasing.end());
        return o;
    }();
    const std::vector<unsigned char> rgb = RoadPovRender(out.str(), kWidth, kHeight, options, why);
    // No bytes give an empty picture, which the test takes as a failed run. One byte step is
    // 1/255, about 0.004, so rounding to bytes stays below the 0.01 at which a pixel counts as
    // off.
    std::vector<double> picture(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        picture[i] = rgb[i] / 255.0;
    return picture;
}

class ShadedRoadTest : public ShadedRendererTest
{
protected:
    void SetUp() override
    {
        // The base goes first because it starts the system and creates material_, which the meshes
        // below need.
        ShadedRendererTest::SetUp();
        const RoadCamera camera;
        ASSERT_EQ(LiViewSetPinhole(nullptr, camera.from, camera.to, camera.up, 2, camera.angle), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, camera.width, camera.height, 1.0), 0u);
        ASSERT_EQ(LiViewSetClipping(nullptr, 0.1, 100), 0u);
        ASSERT_EQ(Format(kRlFormatDoubles), 0u);
        ASSERT_NO_FATAL_FAILURE(SetBackground(kBackground));
        const RoadMesh meshes[] = {RoadBox(), RoadSphere(), RoadFloor()};
        std::vector<LtPrimitive> list;
        for (int i = 0; i < 3; ++i) {
            const RoadMesh &mesh = meshes[i];
            std::vector<double> colours;
            // Positions hold three doubles a vertex, so the same colour is repeated once for each
            // vertex; equal corners leave nothing to interpolate and each mesh comes out flat.
            for (size_t v = 0; v < mesh.positions.size() / 3; ++v)
                colours.insert(colours.end(), kColours[i].begin(), kColours[i].end());
            const LtNat32 ids[3] = {LI_PROP_VERT_WORLD, LI_PROP_VERT_NORMAL, LI_PROP_VERT_COLOUR};
            const double *data[3] = {mesh.positions.data(), mesh.normals.data(), colours.data()};
            LtPrimitive p = LiPrimitiveCreateMesh(static_cast<LtNat32>(mesh.counts.size()), nullptr,
                                                  mesh.counts.data(), mesh.indices.data(), 3, ids, data);
            ASSERT_NE(p, nullptr) << mesh.name;
            ASSERT_EQ(LiPrimitiveSetMaterial(p, material_), 0u);
            // Entries in made_ and input_ are released by the base's TearDown, so nothing is
            // destroyed here.
            made_.push_back(p);
            list.push_back(p);
        }
        input_ = LiPrimitiveListCreate(static_cast<LtNat32>(list.size()), list.data());
        ASSERT_EQ(LiPrimitiveListSet(input_), 0u);
    }

    // The pass's picture, three doubles a pixel, top row first.
    std::vector<double> Render(LtNat32 pass)
    {
        CatchLines(3 * kWidth);
        EXPECT_EQ(LiExecute(pass), 0u);
        std::vector<double> out;
        // A wrong row count is reported but does not stop the test here; the callers' own size
        // checks do that before they compare values.
        EXPECT_EQ(Lines().size(), size_t(kHeight));
        for (const auto &line : Lines())
            out.insert(out.end(), line.begin(), line.end());
        return out;
    }

    // Does nothing unless the variable is set. Values are clamped before scaling so that none
    // wraps round in a byte: 0.85 gives 216.75, written as 217, and 1.2 gives 255.
    static void Keep(const std::vector<double> &picture, const std::string &name)
    {
        const char *keep = std::getenv("TK_KEEP_ROAD_PICTURES");
        if (!keep)
            return;
        std::ofstream out(std::string(keep) + "-" + name + ".ppm", std::ios::binary);
        out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
        for (double v : picture)
            out.put(static_cast<char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    }
};

} // namespace

TEST_F(ShadedRoadTest, FullAgreesWithPovRayAntiAliasingAndPreviewWithItsCentreSamples)
{
    struct Case
    {
        LtNat32 pass;
        std::vector<std::string> antialiasing;
        // Method 1 with +R8 takes a grid of 8 x 8 = 64 samples, and a threshold of zero applies it
        // at the slightest difference between neighbours; -A leaves one sample a pixel.
        const char *name;
    } cases[] = {{kRlAdvancedFull, {"+A0.0", "+AM1", "+R8"}, "full"},
                 {kRlAdvancedPreview, {"-A"}, "preview"}};
    for (const Case &c : cases) {
        std::string why;
        const std::vector<double> pov = PovPicture(c.antialiasing, &why);
        if (pov.empty())
            FAIL() << "povray did not run: " << why;
        const std::vector<double> kit = Render(c.pass);
        ASSERT_EQ(kit.size(), pov.size());
        Keep(kit, c.name);
        Keep(pov, std::string(c.name) + "-povray");
        double squares = 0;
        size_t off = 0;
        // Squares add up by channel, but a pixel counts as off once however many channels differ:
        // 0.2 off in all three adds 0.12 to squares and 1 to off.
        for (size_t i = 0; i < kit.size(); i += 3) {
            bool far = false;
            for (size_t k = 0; k < 3; ++k) {
                const double d = kit[i + k] - pov[i + k];
                squares += d * d;
                far = far || std::fabs(d) > 0.01;
            }
            off += far;
        }
        const double rmse = std::sqrt(squares / double(kit.size()));
        const size_t pixels = kit.size() / 3;
        if (c.pass == kRlAdvancedFull) {
            EXPECT_LE(rmse, 0.02) << c.name;
        } else {
            // Of 76800 pixels the limit is 230.4, so 230 may be off and 231 fail.
            EXPECT_LE(double(off), 0.003 * double(pixels)) << c.name << ": " << off << " pixels";
        }
        std::printf("%s: RMSE %.4f against POV-Ray, %zu of %zu pixels off by more than 1 %%\n", c.name, rmse,
                    off, pixels);
    }
}

namespace
{

// Writes the picture of "Full" as raw doubles to the file the environment
// names, when run as the child of the test below.
const char *kChildFile = "TK_ADV107B_FULL_BYTES";

} // namespace

// The test runs itself twice as a child process and compares the two files with each other and
// with its own picture.
TEST_F(ShadedRoadTest, FullGivesTheSameBytesInTwoProcesses)
{
    const std::vector<double> picture = Render(kRlAdvancedFull);
    // A child must return here, before the code that starts processes, or each child would start
    // two more without end.
    if (const char *file = std::getenv(kChildFile)) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(picture.data()),
                  std::streamsize(picture.size() * sizeof(double)));
        return;
    }
    char self[4096] = {};
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/adv107bbytes.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::vector<std::string> files;
    for (int run = 0; run < 2; ++run) {
        const std::string file = std::string(folder) + "/full" + std::to_string(run);
        std::string why;
        // Going through env sets the variable for the child alone, and the filter keeps the child
        // to this one test.
        const int status =
            TkTestRunProgram({"/usr/bin/env", std::string(kChildFile) + "=" + file, self,
                              "--gtest_filter=ShadedRoadTest.FullGivesTheSameBytesInTwoProcesses"},
                             &why);
        EXPECT_EQ(status, 0) << why;
        files.push_back(file);
    }
    std::string bytes[2];
    for (int run = 0; run < 2; ++run) {
        std::ifstream in(files[size_t(run)], std::ios::binary);
        bytes[run].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        unlink(files[size_t(run)].c_str());
    }
    // rmdir removes only an empty folder, so both files are unlinked first; the checks come
    // afterwards so that a failing one leaves nothing behind.
    rmdir(folder);
    // Must come before the memcmp, which reads this many bytes from picture: 230400 doubles,
    // 1843200 bytes. A file that could not be read is empty and stops here.
    ASSERT_EQ(bytes[0].size(), picture.size() * sizeof(double));
    EXPECT_TRUE(bytes[0] == bytes[1]);
    // Compares bit patterns, so even 0.0 against -0.0 would count as a difference.
    EXPECT_EQ(std::memcmp(bytes[0].data(), picture.data(), bytes[0].size()), 0);
}
