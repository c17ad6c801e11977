// Every style rendered on a cube over a floor: its status, the same picture
// on a second render, and the kit as it was afterwards (materials and
// their reference counts, screen buffer, geometry context, output mode,
// display suppression, NPR controls and edge material, the host's
// post-process list).
#include "SketchFixture.h"

#include "ligeom.h"
#include "si_slist.h"

#include <cstdio>
#include <map>

namespace
{

const LtNat32 kNprControls[] = {0x600004, 0x600006, 0x600008, 0x60000A, 0x60000B, 0x60000C, 0x60000D,
                                0x60000E, 0x60000F, 0x600010, 0x600011, 0x600012, 0x600015, 0x600019};

LtNat32 References(LtMaterial m)
{
    const LtNat32 n = LiMaterialIncrementReferenceCount(m);
    LiMaterialDecrementReferenceCount(m);
    return n - 1;
}

// What a render must leave as it found it.
struct KitState
{
    std::vector<std::pair<LtMaterial, LtNat32>> materials;
    LtScreenBuffer buffer = nullptr;
    LtNat32 context = 0;
    LtNat32 outputMode = 0, suppression = 0;
    std::vector<std::array<double, 3>> npr;
    std::vector<LtShader> edgeShaders;
    LtShaderReference *post = nullptr;
    LtShader background = nullptr;

    bool operator==(const KitState &) const = default;
};

KitState Snapshot(const std::vector<LtPrimitive> &primitives)
{
    KitState s;
    for (LtPrimitive p : primitives) {
        LtMaterial m = LiPrimitiveGetMaterial(p);
        s.materials.push_back({m, References(m)});
    }
    s.buffer = LiScreenBufferGet();
    LiGeometryStateGetContext(nullptr, &s.context);
    LtData d{};
    LiControlGet(0xc000f, &d);
    s.outputMode = d.value.n32;
    LiControlGet(0x450064, &d);
    s.suppression = d.value.n32;
    for (LtNat32 code : kNprControls) {
        d = LtData{};
        LiControlGet(code, &d);
        s.npr.push_back({d.value.v[0], double(d.type), 0});
    }
    LiControlGet(0x600004, &d);
    for (LtNat32 shaderClass : {0x50001u, 0x50002u, 0x50003u})
        s.edgeShaders.push_back(LiMaterialGetShader(static_cast<LtMaterial>(d.value.ptr), shaderClass));
    s.post = LiPostprocessListGet();
    s.background = LiBackgroundGet();
    return s;
}

// The shaders a style makes by name; without them it answers a failure.
struct StyleCase
{
    const char *name;
    std::vector<std::pair<LtNat32, const char *>> needs;
};

const StyleCase kCases[] = {
    {"colour wash", {}},
    {"mosaic", {{0x440001, "random grid"}}},
    {"cartoon", {}},
    {"ink print", {}},
    {"soft pencil", {{0x50003, "eroded"}}},
    {"contour",
     {{0x50001, "pencil seed"}, {0x440001, "random stipple"}, {0x440001, "line integral convolution"}}},
    {"lines and shadow", {}},
    {"oil painting", {{0x440001, "pen"}}},
    {"rough pencil", {}},
    {"hatch", {{0x440001, "pen"}}},
    {"stipple", {{0x440001, "pen"}}},
    {"hand drawn", {}},
};

} // namespace

class SketchRenderTest : public SketchTest, public ::testing::WithParamInterface<StyleCase>
{
protected:
    // Renders the style into the buffer cleared to transparent black.
    std::vector<double> Render(LtShader style, LtScreenBuffer buffer, LtStatus *status)
    {
        LtData black{};
        black.type = LtTypeColour;
        const LtData clear = RlDataReal(0, LtTypeFloat);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_COLOUR, &black), 0u);
        EXPECT_EQ(LiScreenBufferClear(buffer, LI_SCREEN_BUFFER_ALPHA, &clear), 0u);
        *status = LiRenderStyleExecute(style);
        return Pixels(buffer);
    }
    // Writes the buffer's picture as a binary PPM for a person to look at.
    static void WritePpm(const std::vector<double> &rgba, const std::string &path)
    {
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f)
            return;
        std::fprintf(f, "P6 %u %u 255\n", W, H);
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) {
                const double v = rgba[i + c];
                std::fputc(v >= 1 ? 255 : v <= 0 ? 0 : int(v * 255 + 0.5), f);
            }
        std::fclose(f);
    }
};

// Each style in a kit of its own, so that what one style leaves in the
// renderers cannot hide another's differences.
TEST_P(SketchRenderTest, RendersTheSameTwiceAndPutsTheKitBack)
{
    const StyleCase &c = GetParam();
    CubeOnFloor();
    const std::vector<LtPrimitive> primitives = made_;
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    ASSERT_NE(buffer, nullptr);
    // The host's own post-process list, which the styles must leave.
    LtShader none = LiShaderCreate(0x440001, "none");
    ASSERT_NE(none, nullptr);
    LtShaderReference *hostList = LiShaderReferenceCreate(none);
    ASSERT_NE(hostList, nullptr);
    ASSERT_EQ(LiPostprocessListSet(hostList), 0u);
    bool complete = true;
    for (const auto &[shaderClass, name] : c.needs)
        complete = complete && RlShaderPrototypeExists(shaderClass, name);
    LtShader style = Style(c.name);
    ASSERT_NE(style, nullptr);
    const KitState before = Snapshot(primitives);
    LtStatus first = 99, second = 99;
    const std::vector<double> a = Render(style, buffer, &first);
    const KitState after = Snapshot(primitives);
    const std::vector<double> b = Render(style, buffer, &second);
    if (complete) {
        EXPECT_EQ(first, 0u);
    } else {
        EXPECT_NE(first, 0u) << "a style without its shaders reports it";
    }
    EXPECT_EQ(second, first);
    size_t differ = 0, drawn = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        differ += a[i] != b[i];
        drawn += i % 4 == 3 && a[i] > 0;
    }
    EXPECT_EQ(differ, 0u) << "the same picture on a second render";
    if (complete) {
        EXPECT_GT(drawn, 100u) << "something is drawn";
    }
    EXPECT_TRUE(before.materials == after.materials) << "materials and their references";
    EXPECT_EQ(before.buffer, after.buffer);
    EXPECT_EQ(before.context, after.context);
    EXPECT_EQ(before.outputMode, after.outputMode);
    EXPECT_EQ(before.suppression, after.suppression);
    EXPECT_TRUE(before.npr == after.npr) << "NPR controls";
    EXPECT_TRUE(before.edgeShaders == after.edgeShaders) << "the edge material's shaders";
    EXPECT_EQ(before.post, after.post) << "the host's post-process list";
    EXPECT_EQ(before.background, after.background);
    if (const char *folder = std::getenv("SKETCH_PICTURES"))
        WritePpm(a, std::string(folder) + "/" + c.name + ".ppm");
    LiPostprocessListSet(nullptr);
    LiShaderReferenceDestroy(hostList, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryStyle, SketchRenderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StyleCase> &info) {
                             std::string name = info.param.name;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// Whatever one style leaves in the renderers must not reach the next: in one
// kit, style Y rendered right after style X gives the picture Y gives right
// after itself, for every pair.
TEST_F(SketchRenderTest, NoStyleChangesTheNextStylesPicture)
{
    CubeOnFloor();
    LtScreenBuffer buffer = Buffer(LI_SCREEN_BUFFER_COLOUR | LI_SCREEN_BUFFER_ALPHA);
    ASSERT_NE(buffer, nullptr);
    std::vector<LtShader> styles;
    for (const StyleCase &c : kCases) {
        styles.push_back(Style(c.name));
        ASSERT_NE(styles.back(), nullptr);
    }
    // Each style's picture after itself.
    std::vector<std::vector<double>> own;
    std::vector<LtStatus> ownStatus;
    for (LtShader style : styles) {
        LtStatus status = 99;
        Render(style, buffer, &status);
        own.push_back(Render(style, buffer, &status));
        ownStatus.push_back(status);
    }
    for (size_t x = 0; x < styles.size(); ++x)
        for (size_t y = 0; y < styles.size(); ++y) {
            SCOPED_TRACE(std::string(kCases[x].name) + " then " + kCases[y].name);
            LtStatus status = 99;
            Render(styles[x], buffer, &status);
            const std::vector<double> picture = Render(styles[y], buffer, &status);
            EXPECT_EQ(status, ownStatus[y]);
            size_t differ = 0;
            for (size_t i = 0; i < picture.size(); ++i)
                differ += picture[i] != own[y][i];
            EXPECT_EQ(differ, 0u);
        }
}
