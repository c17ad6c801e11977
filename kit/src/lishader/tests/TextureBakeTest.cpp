// Shader evaluation and texture-map baking: where the bakes evaluate, the
// "scale" argument neutralised and put back, the images transparency
// output kinds make, the mirror and corner forms, the combined material
// flags, refusals, and a texture-lookup shader baked back into a bitmap
// that ImageMagick checks against its source.
#include "ShadingFixture.h"
#include "TextureFiles.h"
#include "si_aautl.h"
#include "si_contx.h"
#include "si_texbd.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

// What the test shaders saw and answer.
struct BakeScript
{
    // One entry per evaluation, in the order the bake made them: (s, t), or the screen position
    // for backgrounds. Tests rely on that order and clear the list between bakes, since nothing
    // else empties it within a test.
    std::vector<std::pair<double, double>> points;
    std::vector<double> scales;
    // The shader whose "scale" RecordingColour reads while it runs. Null turns that recording off,
    // which suits shaders without such an argument.
    LtShader scaled = nullptr;
    // What RecordingColour returns. The colour is written before it returns, so a failing status
    // still comes with a filled Co.
    LtStatus answer = 0;
    // Read by TextureLookup and destroyed by the fixture's TearDown, so a test that sets it hands
    // over the image.
    LtImage source = nullptr;
};
// The shader callbacks are plain functions with no way to reach the running test, so script and
// records live in one static object. SetUp and TearDown both replace it, which keeps one test's
// settings out of the next.
BakeScript &Bake()
{
    static BakeScript script;
    return script;
}

// Colour (s, t / 2, 0.25), recording the point and the "scale" in force.
LtStatus RecordingColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Bake().points.emplace_back(g->s, g->t);
    if (Bake().scaled) {
        LtData value{};
        // Reads the argument during the evaluation. Looking after the bake would show only the
        // restored value and not the one in force while the colour was computed.
        LiShaderGetArg(Bake().scaled, "scale", &value);
        Bake().scales.push_back(value.value.d);
    }
    g->Co[0] = g->s, g->Co[1] = g->t / 2, g->Co[2] = 0.25;
    return Bake().answer;
}

// Colour (s, t, 0), recording the box the active anti-aliasing context
// answers around the point.
struct FootprintSeen
{
    // The active kind at the latest evaluation; -1 means there was no shading context or it had no
    // anti-aliasing state.
    LtInt32 kind = -1;
    // Offsets from the evaluated point, as s low, s high, t low, t high. Being relative, they are
    // the same for each pixel and can be compared with one expected box.
    std::vector<std::array<double, 4>> boxes;
};
FootprintSeen &Seen()
{
    static FootprintSeen seen;
    return seen;
}
LtStatus FootprintColour(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    RlShadingContext *c = RlShadingContextGet();
    Seen().kind = c && c->aaState ? static_cast<RlAAState *>(c->aaState)->activeKind : -1;
    LtInt32 count = 1;
    double *boxes = nullptr;
    // Boxes are recorded only when the call succeeds with exactly one. Any other answer leaves the
    // list short, and the test asserts that it is not empty.
    if (LiAAContextGetDecomposedSTArea(LiAAContextGet(), 1, 0.5, 0, &count, &boxes) == 0 && boxes &&
        count == 1)
        Seen().boxes.push_back({boxes[0] - g->s, boxes[1] - g->s, boxes[2] - g->t, boxes[3] - g->t});
    g->Co[0] = g->s, g->Co[1] = g->t, g->Co[2] = 0;
    return 0;
}

// Transparency (t, s, 0.5) with opacity s.
LtStatus RecordingTransparency(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Bake().points.emplace_back(g->s, g->t);
    // s and t are swapped compared with RecordingColour, so an image baked from the wrong shader
    // or with exchanged channels does not match.
    g->To[0] = g->t, g->To[1] = g->s, g->To[2] = 0.5;
    g->alpha = g->s;
    return 0;
}

// The nearest texel of the source image at (s, t) over the unit square.
LtStatus TextureLookup(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    const LtImage image = Bake().source;
    const auto clampIndex = [](double v, LtNat32 n) {
        // Texel i covers [i / n, (i + 1) / n), so flooring v * n finds it. v = 1 gives n, one past
        // the end, and is pulled back to n - 1; negative values go to 0.
        const double i = std::floor(v * n);
        return static_cast<LtNat32>(i < 0 ? 0 : i >= n ? n - 1 : i);
    };
    const LtNat32 x = clampIndex(g->s, image->width), y = clampIndex(g->t, image->height);
    const unsigned char *p = &TestImageByte(image, x, y);
    for (int i = 0; i < 3; ++i)
        g->Co[i] = p[i] / 255.0;
    return 0;
}

const unsigned char *Pixel(LtImage image, LtNat32 x, LtNat32 y)
{
    return &TestImageByte(image, x, y);
}

unsigned char Byte(double v)
{
    return v > 1 ? 255 : static_cast<unsigned char>(static_cast<unsigned>(v * 255) & 0xFF);
}

// Runs the command through the shell and returns what it wrote to standard output. A pipe that
// cannot be opened gives an empty string, and the exit status is not looked at, so callers must
// judge by the text.
std::string Output(const std::string &command)
{
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Registers one prototype per behaviour and keeps an initially empty material. Tests pick a shader
// with Use, hand images to Keep, and leave the clean-up to TearDown.
class TextureBakeTest : public ShadingTest
{
protected:
    void InstallMore() override
    {
        ShadingTest::InstallMore();
        InstallTextureFileModules();
    }
    void SetUp() override
    {
        ShadingTest::SetUp();
        Bake() = BakeScript{};
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        // Puts the same callback under 2 and 3 and ResetNothing under 4, so a shader behaves alike
        // through either of the first two entries.
        auto entries = [reset](auto f) {
            const LtFunc e = reinterpret_cast<LtFunc>(f);
            return std::vector<FakeShaderEntry>{{2, e}, {3, e}, {4, reset}};
        };
        FakeShaderDefinition colour{
            .shaderClass = kRlColourClass, .name = "baked colour", .entries = entries(RecordingColour)};
        // Flag 0 is what separates this prototype from "unbakeable colour": the two share the same
        // callback, with 1 here and 2 there, and only the one with 2 is refused.
        colour.defaultFlags[0] = 1;
        ASSERT_EQ(FakeShaderConstruct(colour), 0u);
        FakeShaderDefinition scaled{.shaderClass = kRlColourClass,
                                    .name = "scaled colour",
                                    .arguments = {{"scale", RlDataReal(4, LtTypeFloat)}},
                                    .entries = entries(RecordingColour)};
        scaled.defaultFlags[0] = 1;
        ASSERT_EQ(FakeShaderConstruct(scaled), 0u);
        FakeShaderDefinition unbakeable{
            .shaderClass = kRlColourClass, .name = "unbakeable colour", .entries = entries(RecordingColour)};
        unbakeable.defaultFlags[0] = 2;
        ASSERT_EQ(FakeShaderConstruct(unbakeable), 0u);
        for (LtNat32 kind : {0u, 1u, 2u, 3u}) {
            // The prototype takes the name as a bare pointer, so the string has to outlive this
            // loop. It is kept in the deque for that reason.
            names.push_back("transparency kind " + std::to_string(kind));
            FakeShaderDefinition t{.shaderClass = kRlTransparencyClass,
                                   .name = names.back().c_str(),
                                   .entries = entries(RecordingTransparency)};
            t.defaultFlags[0] = 1;
            // Flag 1 holds the output kind, which decides whether the transparency bake makes a
            // colour image, a mask, both or neither.
            t.defaultFlags[1] = kind;
            ASSERT_EQ(FakeShaderConstruct(t), 0u);
        }
        FakeShaderDefinition footprint{
            .shaderClass = kRlColourClass, .name = "footprint colour", .entries = entries(FootprintColour)};
        footprint.defaultFlags[0] = 1;
        ASSERT_EQ(FakeShaderConstruct(footprint), 0u);
        Seen() = FootprintSeen{};
        FakeShaderDefinition lookup{
            .shaderClass = kRlColourClass, .name = "texture lookup", .entries = entries(TextureLookup)};
        lookup.defaultFlags[0] = 1;
        ASSERT_EQ(FakeShaderConstruct(lookup), 0u);
        material = LiMaterialCreate();
        ASSERT_NE(material, nullptr);
    }
    void TearDown() override
    {
        for (LtImage i : images)
            if (TestImageIsLive(i))
                LiImageDestroy(i);
        if (Bake().source)
            LiImageDestroy(Bake().source);
        // Done after the source is destroyed, so the static script does not keep a pointer to a
        // dead image.
        Bake() = BakeScript{};
        LiMaterialDestroy(material);
        // The files go before the folder because rmdir removes only empty directories.
        for (const std::string &f : files)
            std::remove(f.c_str());
        // A leading X means that no test put a path here, so there is no folder to remove.
        if (folder[0] != 'X')
            rmdir(folder);
        ShadingTest::TearDown();
    }
    // Makes an instance and sets it in the material, taking the place of an earlier shader of that
    // class; tests call this repeatedly for that effect. It uses EXPECT because the fatal ASSERT
    // macros work only in functions returning void.
    LtShader Use(LtNat32 shaderClass, const std::string &name)
    {
        LtShader s = Made(shaderClass, name.c_str());
        EXPECT_NE(s, nullptr);
        EXPECT_EQ(LiMaterialSetShader(material, s), 0u);
        return s;
    }
    // Registers an image for TearDown and returns it, so a call can be wrapped in place. Null
    // passes through unregistered.
    LtImage Keep(LtImage image)
    {
        if (image)
            images.push_back(image);
        return image;
    }

    // Shared by all steps of a test, so a shader set by one Use stays until another of its class
    // replaces it.
    LtMaterial material = nullptr;
    // Prototype names stay where they are while more are added.
    std::deque<std::string> names;
    std::vector<LtImage> images;
    std::vector<std::string> files;
    // Receives the mkdtemp template "/tmp/texbakeXXXXXX", which needs 19 bytes with its
    // terminator.
    char folder[32] = "XXXXXX";
};

TEST_F(TextureBakeTest, SamplesPerPixelChooseCentresOrAGrid)
{
    Use(kRlColourClass, "baked colour");
    // In a 2 x 2 bake pixel (1, 0) covers s from 0.5 to 1 and t from 0 to 0.5. The grid side is
    // the whole part of the square root of the sample count, so 2 and 3 samples still evaluate
    // just the centre.
    const struct
    {
        LtNat32 samples;
        std::vector<std::pair<double, double>> pixelOne; // the points of pixel (1, 0)
    } cases[] = {
        {1, {{0.75, 0.25}}},
        {2, {{0.75, 0.25}}},
        {3, {{0.75, 0.25}}},
        // 2 x 2 at the centres of the pixel's quarters, in s and in t alike.
        {4, {{0.625, 0.125}, {0.625, 0.375}, {0.875, 0.125}, {0.875, 0.375}}},
        // 3 x 3: 9 points whose mean is the pixel centre.
        {9, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.samples);
        Bake().points.clear();
        LtImage image = nullptr;
        ASSERT_EQ(LiShaderCreateColourTextureMap(material, 2, 2, c.samples, &image), 0u);
        Keep(image);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->depth, 24u);
        // Evaluations expected per pixel. A row without listed points uses the sample count
        // itself, which holds for 9 as it is a square.
        const size_t n = c.pixelOne.empty() ? c.samples : c.pixelOne.size();
        ASSERT_EQ(Bake().points.size(), 4 * n);
        // Pixel (1, 0) is evaluated third (columns outside, rows inside).
        const std::vector<std::pair<double, double>> seen(Bake().points.begin() + 2 * n,
                                                          Bake().points.begin() + 3 * n);
        if (!c.pixelOne.empty()) {
            // Sets make the order within a pixel irrelevant. Exact comparison works because these
            // coordinates are multiples of 1/8, which doubles hold exactly.
            const std::set<std::pair<double, double>> got(seen.begin(), seen.end());
            const std::set<std::pair<double, double>> want(c.pixelOne.begin(), c.pixelOne.end());
            EXPECT_EQ(got, want);
        }
        // Whatever the grid, its points average to the pixel centre.
        double centre[2] = {0, 0};
        for (const auto &p : seen)
            centre[0] += p.first / n, centre[1] += p.second / n;
        EXPECT_NEAR(centre[0], 0.75, 1e-12);
        EXPECT_NEAR(centre[1], 0.25, 1e-12);
        if (c.pixelOne.empty())
            continue;
        // The pixel holds the mean colour, converted.
        double mean[3] = {0, 0, 0.25};
        // For four samples the means are s = 0.75 and t / 2 = 0.125, so the pixel holds the bytes
        // 191, 31 and 63.
        for (const auto &p : c.pixelOne)
            mean[0] += p.first / n, mean[1] += p.second / 2 / n;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Pixel(image, 1, 0)[i], Byte(mean[i])) << i;
    }
}

// Baking runs with the baking kind active, whose context's fixed box is a
// bake pixel (a sample's share of it) wide in s and in t; the kind in
// force before comes back afterwards.
TEST_F(TextureBakeTest, ShadersSeeTheBakePixelAsTheirFootprint)
{
    Use(kRlColourClass, "footprint colour");
    RlAAState *state = static_cast<RlAAState *>(context->aaState);
    ASSERT_NE(state, nullptr);
    // Taken before the first bake and compared after each one, so a kind left switched by any of
    // the bakes is noticed.
    const LtInt32 before = state->activeKind;
    const struct
    {
        // The row with 2 samples tells the sample count from the grid side: it evaluates one point
        // per pixel, yet its box is half a pixel wide.
        LtNat32 width, height, samples;
    } cases[] = {{4, 2, 1}, {8, 8, 4}, {5, 3, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width * 100 + c.height * 10 + c.samples);
        Seen() = FootprintSeen{};
        LtImage image = nullptr;
        ASSERT_EQ(LiShaderCreateColourTextureMap(material, c.width, c.height, c.samples, &image), 0u);
        Keep(image);
        EXPECT_EQ(Seen().kind, kRlAAKindBaking);
        // Without this the loop below would pass with no box to look at.
        ASSERT_FALSE(Seen().boxes.empty());
        // Half the box's extent. For 4 x 2 with one sample that is 0.125 in s and 0.25 in t; for 8
        // x 8 with four it is 0.5 / 32 = 0.015625 in both.
        const double hs = 0.5 / (double(c.width) * c.samples), ht = 0.5 / (double(c.height) * c.samples);
        for (const auto &b : Seen().boxes) {
            EXPECT_NEAR(b[0], -hs, 1e-12);
            EXPECT_NEAR(b[1], hs, 1e-12);
            EXPECT_NEAR(b[2], -ht, 1e-12);
            EXPECT_NEAR(b[3], ht, 1e-12);
        }
        EXPECT_EQ(state->activeKind, before);
    }
}

TEST_F(TextureBakeTest, ScaleIsBakedAtOneAndPutBackAlsoWhenAStepFails)
{
    LtShader shader = Use(kRlColourClass, "scaled colour");
    Bake().scaled = shader;
    // The second round makes each evaluation fail. The bake is still expected to report success,
    // visit all 16 points and restore the argument.
    for (LtStatus answer : {0u, 0x20000012u}) {
        SCOPED_TRACE(answer);
        Bake().answer = answer;
        Bake().points.clear();
        Bake().scales.clear();
        LtImage image = nullptr;
        ASSERT_EQ(LiShaderCreateColourTextureMap(material, 4, 4, 1, &image), 0u);
        Keep(image);
        ASSERT_EQ(Bake().points.size(), 16u);
        // With scale 4 held at 1, the bake covers the enlarged range itself. Seeing points up to
        // 3.5 proves that the factor moved into the coordinates and was not lost.
        double highest = 0;
        for (const auto &p : Bake().points) {
            EXPECT_GT(p.first, 0);
            EXPECT_GT(p.second, 0);
            highest = std::max({highest, p.first, p.second});
        }
        // Pixel centres of [0, 4]: 0.5 to 3.5.
        EXPECT_DOUBLE_EQ(highest, 3.5);
        for (double s : Bake().scales)
            EXPECT_EQ(s, 1.0);
        LtData value{};
        ASSERT_EQ(LiShaderGetArg(shader, "scale", &value) & 0x2, 0u);
        // The prototype's default of 4 must be back on the same instance, whatever the shader
        // answered.
        EXPECT_EQ(value.value.d, 4.0);
    }
    // The raw bake neutralises it too: [0, 1] x scale 4 at scale 1.
    Bake().answer = 0;
    Bake().points.clear();
    Bake().scales.clear();
    LtImage image = nullptr;
    ASSERT_EQ(RlShaderBakeColourImage(shader, 0, 1, 0, 1, 0, 2, 2, &image), 0u);
    Keep(image);
    // This form evaluates pixel corners, so 2 x 2 pixels need 3 x 3 points, and the last lies at
    // the far end, 1 * 4 = 4.
    EXPECT_EQ(Bake().points.size(), 9u);
    EXPECT_DOUBLE_EQ(Bake().points.back().first, 4.0);
    for (double s : Bake().scales)
        EXPECT_EQ(s, 1.0);
    LtData value{};
    LiShaderGetArg(shader, "scale", &value);
    EXPECT_EQ(value.value.d, 4.0);
}

TEST_F(TextureBakeTest, TransparencyKindsChooseTheImages)
{
    // An address that is no image, used only for comparison and never followed. It tells an output
    // that was left alone from one that was set to null.
    LtImage untouched = reinterpret_cast<LtImage>(&names);
    const struct
    {
        // Kinds 1 to 3 leave the output they do not make untouched, while kind 0 makes nothing and
        // sets both outputs to null.
        LtNat32 kind;
        bool colour, mask;
    } cases[] = {{1, false, true}, {2, true, false}, {3, true, true}, {0, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        Use(kRlTransparencyClass, "transparency kind " + std::to_string(c.kind));
        LtImage colour = untouched, mask = untouched;
        ASSERT_EQ(LiShaderCreateTransparencyTextureMap(material, 4, 2, 1, &colour, &mask), 0u);
        if (c.kind == 0) {
            EXPECT_EQ(colour, nullptr);
            EXPECT_EQ(mask, nullptr);
            continue;
        }
        if (c.colour) {
            ASSERT_TRUE(TestImageIsLive(Keep(colour)));
            EXPECT_EQ(colour->depth, 24u);
            // Pixel (3, 1): To = (t, s, 0.5) at (0.875, 0.75).
            EXPECT_EQ(Pixel(colour, 3, 1)[0], Byte(0.75));
            EXPECT_EQ(Pixel(colour, 3, 1)[1], Byte(0.875));
            EXPECT_EQ(Pixel(colour, 3, 1)[2], Byte(0.5));
        } else {
            EXPECT_EQ(colour, untouched);
        }
        if (c.mask) {
            ASSERT_TRUE(TestImageIsLive(Keep(mask)));
            EXPECT_EQ(mask->depth, 8u);
            // 4 x 2 pixels at one byte each, so the mask's rows carry no padding.
            ASSERT_EQ(TestImageBytes(mask), 8u);
            // The opacity s at the pixel centres.
            for (LtNat32 x = 0; x < 4; ++x)
                EXPECT_EQ(Pixel(mask, x, 0)[0], Byte((x + 0.5) / 4)) << x;
        } else {
            EXPECT_EQ(mask, untouched);
        }
    }
}

TEST_F(TextureBakeTest, MirrorAndCornerForms)
{
    LtShader shader = Use(kRlColourClass, "baked colour");
    LtImage image = nullptr;
    ASSERT_EQ(RlShaderBakeColourImage(shader, 0, 1, 0, 1, 1, 5, 5, &image), 0u);
    Keep(image);
    ASSERT_NE(image, nullptr);
    // A 2 x 2 quarter, written to the four corners: ds = dt = 1 / 2.
    EXPECT_EQ(Bake().points.size(), 4u);
    for (LtNat32 i = 0; i < 2; ++i)
        for (LtNat32 j = 0; j < 2; ++j) {
            const double s = (i + 0.5) / 2, t = (j + 0.5) / 2;
            // Column i pairs with 4 - i and row j with 4 - j, so point (0, 0) fills (0, 0), (4,
            // 0), (0, 4) and (4, 4). Index 2 is its own mirror and is never reached.
            for (auto [x, y] : {std::pair{i, j}, {4 - i, j}, {i, 4 - j}, {4 - i, 4 - j}}) {
                EXPECT_EQ(Pixel(image, x, y)[0], Byte(s)) << x << ' ' << y;
                EXPECT_EQ(Pixel(image, x, y)[1], Byte(t / 2)) << x << ' ' << y;
                EXPECT_EQ(Pixel(image, x, y)[2], Byte(0.25)) << x << ' ' << y;
            }
        }
    // The middle row and column stay unwritten.
    for (LtNat32 k = 0; k < 5; ++k)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(Pixel(image, 2, k)[c], 0) << k;
            EXPECT_EQ(Pixel(image, k, 2)[c], 0) << k;
        }
    // Below 2 pixels a side the mirror form writes nothing.
    Bake().points.clear();
    LtImage thin = nullptr;
    // Half of a width of 1 is 0, so there is no quarter to evaluate. The call still succeeds and
    // sets the image.
    ASSERT_EQ(RlShaderBakeColourImage(shader, 0, 1, 0, 1, 1, 1, 4, &thin), 0u);
    Keep(thin);
    EXPECT_TRUE(Bake().points.empty());

    // The corner form: (3 + 1) x (2 + 1) corners, each pixel their mean.
    Bake().points.clear();
    LtImage corners = nullptr;
    ASSERT_EQ(RlShaderBakeColourImage(shader, 0, 0.6, 0, 0.8, 0, 3, 2, &corners), 0u);
    Keep(corners);
    EXPECT_EQ(Bake().points.size(), 12u);
    // The sets compare doubles exactly, so the expected grid is computed as a step times an index.
    // Writing the corners as rounded literals such as 0.6 could differ in the last bit.
    std::set<std::pair<double, double>> got(Bake().points.begin(), Bake().points.end()), want;
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 2; ++j)
            want.emplace(0 + i * (0.6 * 1.0 / 3), 0 + j * (0.8 * 1.0 / 2));
    EXPECT_EQ(got, want);
    // Pixel (2, 1): s from 0.4 to 0.6, t from 0.4 to 0.8.
    EXPECT_EQ(Pixel(corners, 2, 1)[0], Byte(0.5));
    EXPECT_EQ(Pixel(corners, 2, 1)[1], Byte(0.3));
    EXPECT_EQ(Pixel(corners, 0, 0)[0], Byte(0.1));
}

TEST_F(TextureBakeTest, MaterialFlagsCombine)
{
    const struct
    {
        // The flag number asked for, then the value each shader's prototype holds at that number.
        // A 0 means that the shader is present with a zero flag, not that it is absent.
        LtNat32 index, colour, transparency;
        LtStatus status;
        LtNat32 result;
    } cases[] = {
        {0, 1, 2, 0, 3},
        {0, 1, 0, 0, 1},
        {0, 0, 1, 0, 1},
        {0, 2, 2, 0, 2},
        {0, 2, 0, 0, 3},
        {1, 1, 3, 0, 3},
        {2, 3, 3, 0, 3},
        {2, 4, 1, 0, 4},
        {2, 3, 0, 0, 3},
        {2, 0, 3, 0, 3},
        // No rule for (1, 2): the result is left as it was.
        {2, 1, 2, 0, 77},
        {5, 1, 1, 2, 77},
    };
    // Gives each row its own prototype names, since the rows need shaders with different default
    // flags.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << ": " << c.colour << ", " << c.transparency);
        const std::string suffix = std::to_string(n++);
        FakeShaderDefinition colour{.shaderClass = kRlColourClass,
                                    .name = (names.emplace_back("c" + suffix)).c_str()};
        // The guard keeps the write to flags 0 to 7 if a row with a larger index is added.
        colour.defaultFlags[c.index < 8 ? c.index : 0] = c.colour;
        ASSERT_EQ(FakeShaderConstruct(colour), 0u);
        FakeShaderDefinition transparency{.shaderClass = kRlTransparencyClass,
                                          .name = (names.emplace_back("t" + suffix)).c_str()};
        transparency.defaultFlags[c.index < 8 ? c.index : 0] = c.transparency;
        ASSERT_EQ(FakeShaderConstruct(transparency), 0u);
        Use(kRlColourClass, "c" + suffix);
        Use(kRlTransparencyClass, "t" + suffix);
        // 77 appears as no flag value in the table, so finding it afterwards proves that the call
        // did not write the result.
        LtNat32 result = 77;
        EXPECT_EQ(LiMaterialGetFlags(material, c.index, &result), c.status);
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(TextureBakeTest, UnbakeableShadersAreRefused)
{
    // No refused call may write its output, so one pointer that is no image serves them all and is
    // checked after them.
    LtImage image = reinterpret_cast<LtImage>(&names);
    // No colour shader in the material.
    LtMaterial empty = LiMaterialCreate();
    EXPECT_EQ(LiShaderCreateColourTextureMap(empty, 4, 4, 1, &image), 0x20000012u);
    LiMaterialDestroy(empty);
    LtShader shader = Use(kRlColourClass, "unbakeable colour");
    EXPECT_EQ(LiShaderCreateColourTextureMap(material, 4, 4, 1, &image), 0x20000012u);
    EXPECT_EQ(RlShaderBakeColourImage(shader, 0, 1, 0, 1, 0, 4, 4, &image), 0x20000012u);
    double colour[3] = {9, 9, 9};
    EXPECT_EQ(LiShaderGetAverageColour(material, colour), 0x20000012u);
    EXPECT_EQ(LiShaderCreateBackgroundTextureMap(nullptr, 4, 4, 1, &image), 0x20000012u);
    EXPECT_EQ(image, reinterpret_cast<LtImage>(&names));
    // The unbakeable prototype uses the recording callback, so an empty list shows that the
    // refusal came before any evaluation.
    EXPECT_TRUE(Bake().points.empty());
    // Sizes no image could hold, and non-finite rectangles.
    Use(kRlColourClass, "baked colour");
    LtShader baked = LiMaterialGetShader(material, kRlColourClass);
    // Bad sizes and rectangles get a status of their own, 0x40000012, apart from the 0x20000012
    // for a missing or unbakeable shader.
    EXPECT_EQ(LiShaderCreateColourTextureMap(material, 0, 4, 1, &image), 0x40000012u);
    // One more than the limit, the smallest side that must be refused.
    EXPECT_EQ(LiShaderCreateColourTextureMap(material, 4, kRlBakeMaxSide + 1, 1, &image), 0x40000012u);
    EXPECT_EQ(RlShaderBakeColourImage(baked, 0, NAN, 0, 1, 0, 4, 4, &image), 0x40000012u);
    EXPECT_TRUE(Bake().points.empty());
    // A huge sample count is an 8 x 8 grid.
    LtImage one = nullptr;
    // One pixel shows the cap directly: the number of recorded points is the number of samples
    // taken.
    ASSERT_EQ(LiShaderCreateColourTextureMap(material, 1, 1, 0xFFFFFFFFu, &one), 0u);
    Keep(one);
    EXPECT_EQ(Bake().points.size(), 64u);
    // The average over the 25 x 25 grid: s and t average 0.5.
    double mean[3] = {0, 0, 0};
    Bake().points.clear();
    // The colour is (s, t / 2, 0.25), so coordinates averaging 0.5 give 0.5, 0.25 and 0.25.
    ASSERT_EQ(LiShaderGetAverageColour(material, mean), 0u);
    EXPECT_EQ(Bake().points.size(), 625u);
    EXPECT_NEAR(mean[0], 0.5, 1e-12);
    EXPECT_NEAR(mean[1], 0.25, 1e-12);
    EXPECT_NEAR(mean[2], 0.25, 1e-12);
}

TEST_F(TextureBakeTest, TextureLookupBakesBackIntoItsSource)
{
    // 512 lets x / 2 and y / 2 run from 0 to 255 and fill a byte without wrapping. The wave stays
    // between 27.5 and 227.5 for the same reason.
    constexpr LtNat32 kSide = 512;
    // mkdtemp replaces the X's in place, so folder must be a writable array. Once the path is
    // copied in, TearDown sees that the first character has changed.
    ASSERT_NE(mkdtemp(std::strcpy(folder, "/tmp/texbakeXXXXXX")), nullptr);
    const std::string source = std::string(folder) + "/source.bmp",
                      baked = std::string(folder) + "/baked.bmp";
    // Listed before either file is written, so TearDown removes whatever exists even if an
    // assertion ends the test early.
    files = {source, baked};
    // A smooth picture: gradients and a slow wave.
    LtImage picture = TestImageCreate(kSide, kSide, 24);
    for (LtNat32 y = 0; y < kSide; ++y)
        for (LtNat32 x = 0; x < kSide; ++x) {
            unsigned char *p = &TestImageByte(picture, x, y);
            p[0] = static_cast<unsigned char>(x / 2);
            p[1] = static_cast<unsigned char>(y / 2);
            p[2] = static_cast<unsigned char>(127.5 + 100 * std::sin((x + y) / 80.0));
        }
    ASSERT_EQ(TestImageWriteBitmap(picture, source), 0u);
    LiImageDestroy(picture);
    Bake().source = LiImageRead(source.c_str());
    ASSERT_NE(Bake().source, nullptr);
    ASSERT_EQ(Bake().source->width, kSide);

    Use(kRlColourClass, "texture lookup");
    LtImage image = nullptr;
    // Baking at the source's own size with one sample puts each point at a texel centre, (x + 0.5)
    // / 512, so each pixel looks up exactly one texel, its own.
    ASSERT_EQ(LiShaderCreateColourTextureMap(material, kSide, kSide, 1, &image), 0u);
    Keep(image);
    ASSERT_EQ(TestImageWriteBitmap(image, baked), 0u);
    // Read back through the reader: the same size and depth.
    LtImage back = LiImageRead(baked.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, kSide);
    EXPECT_EQ(back->height, kSide);
    EXPECT_EQ(TestImagePixels(back), TestImagePixels(image));
    LiImageDestroy(back);

    // ImageMagick's own reading of the file: 8 bits per channel, in colour. This does not depend
    // on the reader used above.
    EXPECT_EQ(Output("identify -format '%z %[type]' " + baked), "8 TrueColor");
    // compare prints the metric on standard error, hence 2>&1, since the helper captures only
    // standard output. null: throws the difference image away.
    const std::string psnr = Output("compare -metric PSNR " + source + " " + baked + " null: 2>&1");
    SCOPED_TRACE(psnr);
    // Identical images give infinity. Text without a leading number, such as an error message,
    // becomes 0 and fails the bound below.
    const double db = psnr.rfind("inf", 0) == 0 ? HUGE_VAL : std::atof(psnr.c_str());
    // The bound leaves room for truncation when texels go to doubles and back: an image one level
    // off everywhere scores 20 log10(255), about 48.1 dB, while two levels off scores about 42.1
    // and fails.
    EXPECT_GE(db, 45.0);
}

} // namespace

namespace
{

// Background colour (xs, ys, xp / 100) with the pixel and screen position
// the bake set.
LtStatus RecordingBackground(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    Bake().points.emplace_back(g->xs, g->ys);
    // xp / 100 puts the pixel column into the blue channel, so the test can tell the pixel
    // position from the screen position.
    g->Cb[0] = g->xs, g->Cb[1] = g->ys, g->Cb[2] = g->xp / 100.0;
    return 0;
}

TEST_F(TextureBakeTest, BackgroundsBakeOverTheScreen)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
    const LtFunc entry = reinterpret_cast<LtFunc>(RecordingBackground);
    FakeShaderDefinition background{.shaderClass = kRlBackgroundClass,
                                    .name = "baked background",
                                    .entries = {{2, entry}, {3, entry}, {4, reset}}};
    background.defaultFlags[0] = 1;
    ASSERT_EQ(FakeShaderConstruct(background), 0u);
    LtShader shader = Made(kRlBackgroundClass, "baked background");
    ASSERT_NE(shader, nullptr);
    // One sample: the pixel's corner; four: a 2 x 2 grid from it.
    const struct
    {
        LtNat32 samples;
        size_t perPixel;
        // Pixel 3 of 4 starts at 0.75 and the second sample lies half a pixel on, at 0.875, so the
        // mean is 0.8125. Colour bakes use centres instead.
        double meanX; // the mean screen x of pixel (3, 1) of 4 x 2
    } cases[] = {{1, 1, 0.75}, {4, 4, (0.75 + 0.875) / 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.samples);
        Bake().points.clear();
        LtImage image = nullptr;
        ASSERT_EQ(LiShaderCreateBackgroundTextureMap(shader, 4, 2, c.samples, &image), 0u);
        Keep(image);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Bake().points.size(), 8 * c.perPixel);
        EXPECT_EQ(Pixel(image, 3, 1)[0], Byte(c.meanX));
        // The same for one and four samples: xp stays at 3 for the whole pixel while the screen
        // position moves within it.
        EXPECT_EQ(Pixel(image, 3, 1)[2], Byte(0.03));
    }
    // The average over 25 x 25 screen positions 0.04 apart from 0.
    double mean[3] = {9, 9, 9};
    Bake().points.clear();
    ASSERT_EQ(LiShaderGetAverageBackground(shader, mean), 0u);
    EXPECT_EQ(Bake().points.size(), 625u);
    // The positions are 0, 0.04 and so on up to 0.96, whose mean is 12 * 0.04 = 0.48 and not 0.5.
    // The third value, 0.12, shows xp running from 0 to 24.
    EXPECT_NEAR(mean[0], 0.48, 1e-12);
    EXPECT_NEAR(mean[1], 0.48, 1e-12);
    EXPECT_NEAR(mean[2], 0.12, 1e-12);
}

TEST_F(TextureBakeTest, AverageTransparencyAndItsOpacity)
{
    // The shader answers (t, s, 0.5) with opacity s, so all four averages are 0.5 when the points
    // are spread evenly about the middle of the unit square.
    Use(kRlTransparencyClass, "transparency kind 3");
    double colour[3] = {9, 9, 9}, opacity = 9;
    ASSERT_EQ(LiShaderGetAverageTransparency(material, colour, &opacity), 0u);
    EXPECT_NEAR(colour[0], 0.5, 1e-12);
    EXPECT_NEAR(colour[1], 0.5, 1e-12);
    EXPECT_NEAR(colour[2], 0.5, 1e-12);
    EXPECT_NEAR(opacity, 0.5, 1e-12);
}

TEST_F(TextureBakeTest, ShaderImagesAndPreferredSizes)
{
    ASSERT_NE(mkdtemp(std::strcpy(folder, "/tmp/texbakeXXXXXX")), nullptr);
    const std::string file = std::string(folder) + "/shown.bmp";
    files = {file};
    LtImage shown = TestImageCreate(3, 2, 24);
    // Different values in neighbouring bytes, so swapped channels, rows or columns would show in
    // the comparison.
    for (size_t i = 0; i < TestImageBytes(shown); ++i)
        shown->data[i] = static_cast<unsigned char>(i * 13);
    ASSERT_EQ(TestImageWriteBitmap(shown, file), 0u);

    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
    const struct
    {
        const char *name;
        std::vector<FakeShaderArg> arguments;
        // Whether an image is expected. An empty file name and a null pointer must act like a
        // missing argument and give null.
        bool image;
    } cases[] = {
        {"empty file", {{"shader image file", RlDataText("")}}, false},
        {"file", {{"shader image file", RlDataText(file.c_str())}}, true},
        {"image", {{"shader image ptr", RlDataPointer(shown)}}, true},
        {"no image", {{"shader image ptr", RlDataPointer(nullptr)}}, false},
        {"nothing", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = (names.emplace_back(std::string("shows ") + c.name)).c_str(),
                                       .arguments = c.arguments,
                                       .entries = {{4, reset}}}),
                  0u);
        LtShader shader = Made(kRlColourClass, names.back().c_str());
        ASSERT_NE(shader, nullptr);
        LtImage got = Keep(LiShaderGetImage(shader));
        if (!c.image) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        ASSERT_NE(got, nullptr);
        // The result goes to Keep and is destroyed in TearDown, while shown is destroyed
        // separately below; were they the same image, it would be freed through both.
        EXPECT_NE(got, shown); // a copy the caller owns
        EXPECT_EQ(got->width, 3u);
        EXPECT_EQ(got->height, 2u);
        EXPECT_EQ(TestImagePixels(got), TestImagePixels(shown));
    }
    // Only now, because the "image" row's argument points at it throughout the loop.
    LiImageDestroy(shown);

    // Preferred sizes: a shader's own, and a material's larger of both.
    auto sized = [&](LtNat32 shaderClass, const char *name, std::vector<FakeShaderArg> arguments) {
        // Registers a prototype with the given size arguments and puts an instance into the
        // material, so each call also changes what the material answers.
        EXPECT_EQ(FakeShaderConstruct({.shaderClass = shaderClass,
                                       .name = (names.emplace_back(name)).c_str(),
                                       .arguments = std::move(arguments),
                                       .entries = {{4, reset}}}),
                  0u);
        return Use(shaderClass, name);
    };
    const LtData x64 = RlDataNat32(64, LtTypeInt32), y32 = RlDataNat32(32, LtTypeInt32),
                 x16 = RlDataNat32(16, LtTypeInt32), y128 = RlDataNat32(128, LtTypeInt32);
    LtShader colour =
        sized(kRlColourClass, "sized colour", {{"wrapped x resolution", x64}, {"wrapped y resolution", y32}});
    LtInt32 width = -1, height = -1, found = -1;
    ASSERT_EQ(LiShaderGetWrappedResolution(colour, &width, &height, &found), 0u);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(found, 1);
    sized(kRlTransparencyClass, "sized transparency",
          {{"wrapped x resolution", x16}, {"wrapped y resolution", y128}});
    // The larger value is chosen for each axis on its own: 64 x 32 and 16 x 128 give 64 x 128, a
    // size that neither shader asked for.
    ASSERT_EQ(LiMaterialGetWrappedResolution(material, &width, &height, &found), 0u);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 128);
    EXPECT_EQ(found, 1);
    // A transparency shader with an x size only: found 0, the colour's
    // size kept; the shader itself answers its x and found 0.
    LtShader half = sized(kRlTransparencyClass, "half sized transparency", {{"wrapped x resolution", x16}});
    // Set back to -1 so that a value the next call does not write can be seen; height is expected
    // to stay -1.
    width = height = found = -1;
    ASSERT_EQ(LiShaderGetWrappedResolution(half, &width, &height, &found), 0u);
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(found, 0);
    // The half-sized shader has replaced the 16 x 128 one, so the height falls back from 128 to
    // the colour shader's 32.
    ASSERT_EQ(LiMaterialGetWrappedResolution(material, &width, &height, &found), 0u);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(found, 0);
}

} // namespace

namespace
{

// A texture space: s and t from the point, derivatives doubled and their
// lengths set; what it started from is kept.
double g_startS[3], g_startT[3];
LtStatus PlanarSpace(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->s = g->P[0], g->t = g->P[1];
    for (int i = 0; i < 3; ++i) {
        // The incoming derivatives are saved before they are doubled, because the test checks what
        // the space was given.
        g_startS[i] = g->dPds[i], g_startT[i] = g->dPdt[i];
        g->dPds[i] *= 2, g->dPdt[i] *= 2;
    }
    g->ds = 2, g->dt = 3;
    return 0;
}

TEST_F(TextureBakeTest, TextureCoordinatesAndTheirDerivatives)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing),
                 entry = reinterpret_cast<LtFunc>(PlanarSpace);
    ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlTextureSpaceClass,
                                   .name = "planar space",
                                   .entries = {{2, entry}, {3, entry}, {4, reset}}}),
              0u);
    LtShader space = Made(kRlTextureSpaceClass, "planar space");
    ASSERT_NE(space, nullptr);
    LtShadeContext sc = LiShadeContextCreate();
    ASSERT_NE(sc, nullptr);
    LiShadeContextClear(sc);
    // PlanarSpace copies x and y into s and t, so this point must come back as s = 0.25 and t =
    // 0.75.
    const double P[3] = {0.25, 0.75, 0};
    ASSERT_EQ(LiShadeContextSetP(sc, P), 0u);
    // The globals' own derivatives survive both calls.
    const double own[3] = {0.5, 0.25, 0.125};
    for (int i = 0; i < 3; ++i)
        globals->storageDPds[i] = own[i];
    globals->ds = 7;
    double s = -1, t = -1;
    ASSERT_EQ(LiShaderEvaluateTextureCoordinates(sc, space, &s, &t), 0u);
    EXPECT_EQ(s, 0.25);
    EXPECT_EQ(t, 0.75);
    // The coordinates are stored in the shade context as well as in the two outputs.
    EXPECT_EQ(sc->S, 0.25);
    EXPECT_EQ(sc->T, 0.75);

    // Starting at 9 makes the zeros expected below proof that the outputs were written.
    double dPds[3] = {9, 9, 9}, dPdt[3] = {9, 9, 9}, ls = 0, lt = 0;
    ASSERT_EQ(RlShaderEvaluateTexCoordsDerivs(sc, space, &s, &t, &ls, &lt, dPds, dPdt), 0u);
    // The space started from (1, 0, 0) and (0, -1, 0).
    EXPECT_EQ(g_startS[0], 1);
    EXPECT_EQ(g_startS[1], 0);
    EXPECT_EQ(g_startT[1], -1);
    EXPECT_EQ(g_startT[0], 0);
    // What it left, after the executor finished the texture space, is
    // handed out: directions along x and -y, positive lengths.
    EXPECT_GT(dPds[0], 0);
    EXPECT_EQ(dPds[1], 0);
    EXPECT_LT(dPdt[1], 0);
    EXPECT_EQ(dPdt[0], 0);
    EXPECT_GT(ls, 0);
    EXPECT_GT(lt, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(globals->dPds[i], own[i]) << i;
    EXPECT_EQ(globals->ds, 7);
    // A null derivative output is refused as a bad argument, with the same status as bad sizes in
    // the bakes.
    EXPECT_EQ(RlShaderEvaluateTexCoordsDerivs(sc, space, &s, &t, &ls, &lt, nullptr, dPdt), 0x40000012u);
    LiShadeContextDestroy(sc);
}

} // namespace
