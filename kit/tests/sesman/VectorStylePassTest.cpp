// The "vector" render style over the kit's own line renderers, drawing the
// road into the image driver: the pass it runs by its "show all edges"
// argument and by whether the hidden-line renderer is started (the drawing
// is that pass's own, and only the hidden-line renderer reports its run's
// beginning), the hidden-line controls it sets for one render and puts back
// after it, lines in the style's line colour, the driver's edge callbacks
// replaced for the pass and put back once, a failing pass's status, and a
// render keeping no argument.
#include "RoadRenderFixture.h"
#include "liitface.h"
#include "lirenhid.h"
#include "lirenwir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace road_render;

constexpr LtNat32 kStyle = 0x8C0001;
constexpr LtNat32 kWireframePass = 0xA0001;
// The plain hidden-line run's beginning, as its progress reports it.
constexpr LtNat32 kHiddenLineBegin = 0x190103;
constexpr LtNat32 kBool = LtTypeBoolean, kBits = LtTypeBitfield;

LtData Word(LtNat32 type, LtNat32 value)
{
    return RlDataNat32(value, type);
}

// The hidden-line runs begun, and what a test does when one begins (while
// the style's controls and callbacks hold).
struct Reports
{
    int hiddenLineRuns = 0;
    std::function<void()> during;
};

Reports &Seen()
{
    static Reports reports;
    return reports;
}

LtStatus RecordReport(LtNat32 code, const LtData *)
{
    if (code == kHiddenLineBegin) {
        ++Seen().hiddenLineRuns;
        if (Seen().during)
            Seen().during();
    }
    return 0;
}

LtStatus OtherEdgeGeometry(LtNat32, LtNat32)
{
    return 0;
}

LtStatus Interrupted()
{
    return 1;
}

class VectorStylePass : public RoadRender
{
protected:
    void SetUp() override {}
    void TearDown() override { Stop(); }

    // The road over the real renderers with the interfaces module and the
    // wireframe renderer, and the hidden-line renderer when asked.
    void Start(bool hiddenLine = true)
    {
        ASSERT_NO_FATAL_FAILURE(RoadRender::SetUp());
        std::vector<LtEntryFunc> entries = {LiEntryInterfaces, LiEntryWireframe};
        if (hiddenLine)
            entries.push_back(LiEntryHiddenLine);
        for (LtEntryFunc entry : entries)
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart() & 2, 0u);
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordReport)), 0u);
        Seen() = Reports{};
    }
    void Stop()
    {
        Seen() = Reports{};
        for (LtShader s : made_)
            LiShaderDestroy(s);
        made_.clear();
        RoadRender::TearDown();
    }
    void Restart(bool hiddenLine)
    {
        Stop();
        Start(hiddenLine);
    }

    LtShader Style(const char *name)
    {
        LtShader s = LiInterfaceCreate(kStyle, name);
        if (s)
            made_.push_back(s);
        return s;
    }
    static LtStatus Set(LtShader s, const char *name, LtData value)
    {
        return LiShaderSetArg(s, name, &value);
    }
    static LtData Arg(LtShader s, const char *name)
    {
        LtData v{};
        EXPECT_EQ(LiShaderGetArg(s, name, &v), 0u) << name;
        return v;
    }
    static LtNat32 Control(LtNat32 code)
    {
        LtData v{};
        EXPECT_EQ(LiControlGet(code, &v), 0u) << std::hex << code;
        return v.value.n32;
    }
    static void Hold(LtNat32 code, LtNat32 type, LtNat32 value)
    {
        const LtData v = Word(type, value);
        ASSERT_EQ(LiControlSet(code, &v), 0u) << std::hex << code;
    }
    // The hidden-line controls the style sets, held at the values a host
    // leaves them at.
    static void HoldLineControls()
    {
        Hold(0x190001, kBits, 0x206);
        Hold(0x190002, kBits, 8);
        Hold(0x190006, kBool, 0);
        Hold(0x19001A, kBits, 0);
    }

    // The background a line drawing's image begin paints: its commonest
    // colour.
    static std::array<unsigned char, 3> Background(LtImage image)
    {
        std::map<std::array<unsigned char, 3>, size_t> counts;
        for (LtNat32 y = 0; y < kHeight; ++y)
            for (LtNat32 x = 0; x < kWidth; ++x) {
                const unsigned char *p = image->data + size_t{y} * image->stride + 3 * size_t{x};
                ++counts[{p[0], p[1], p[2]}];
            }
        std::array<unsigned char, 3> most{};
        size_t n = 0;
        for (const auto &[colour, count] : counts)
            if (count > n) {
                most = colour;
                n = count;
            }
        return most;
    }
    static const unsigned char *At(LtImage image, LtNat32 i)
    {
        return image->data + size_t{i / kWidth} * image->stride + 3 * size_t{i % kWidth};
    }
    // Which pixels hold a line.
    static std::vector<bool> Mask(LtImage image)
    {
        const auto background = Background(image);
        std::vector<bool> mask;
        for (LtNat32 i = 0; i < kWidth * kHeight; ++i)
            mask.push_back(std::memcmp(At(image, i), background.data(), 3) != 0);
        return mask;
    }
    static size_t Lines(const std::vector<bool> &mask)
    {
        return size_t(std::count(mask.begin(), mask.end(), true));
    }
    // Whether every line pixel holds the colour.
    static bool AllIn(LtImage image, const unsigned char *colour)
    {
        const std::vector<bool> mask = Mask(image);
        for (LtNat32 i = 0; i < kWidth * kHeight; ++i)
            if (mask[i] && std::memcmp(At(image, i), colour, 3) != 0)
                return false;
        return true;
    }

    std::vector<LtShader> made_;
};

} // namespace

TEST_F(VectorStylePass, RunsTheWireframePassUnlessItDrawsHiddenLines)
{
    struct Case
    {
        LtNat32 showAllEdges;
        bool hiddenLine;
        bool drawsHiddenLines;
    };
    for (const Case &c : {Case{1, true, false}, {1, false, false}, {0, false, false}, {0, true, true}}) {
        SCOPED_TRACE(std::to_string(c.showAllEdges) + (c.hiddenLine ? " with" : " without") +
                     " the hidden-line renderer");
        ASSERT_NO_FATAL_FAILURE(Restart(c.hiddenLine));
        if (c.hiddenLine)
            HoldLineControls();
        // The two passes' own drawings of the road.
        const std::vector<bool> wireframe = Mask(Render(kWireframePass));
        std::vector<bool> hidden;
        if (c.hiddenLine)
            hidden = Mask(Render(kRlHiddenLinePass));
        Seen().hiddenLineRuns = 0;
        LtShader s = Style("vector");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "show all edges", Word(kBool, c.showAllEdges)), 0u);
        LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(s), 0u); });
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Seen().hiddenLineRuns, c.drawsHiddenLines ? 1 : 0);
        const std::vector<bool> drawn = Mask(image);
        EXPECT_GT(Lines(drawn), size_t{100});
        EXPECT_EQ(drawn, c.drawsHiddenLines ? hidden : wireframe);
        if (c.hiddenLine) {
            EXPECT_NE(hidden, wireframe) << "the road hides some of its edges";
        }
    }
}

TEST_F(VectorStylePass, HiddenLinesSetTheControlsForOneRender)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case
    {
        const char *what;
        LtNat32 ignoreHeld, markedHeld;
        LtNat32 exclude, intersections, visible;
        // The controls as the pass sees them.
        LtNat32 ignoreDuring, markedDuring, intersectionsDuring, visibleDuring;
    };
    const Case cases[] = {
        // The control already holds the complement of "ignore edges".
        {"as held", ~0xF010u, 0x400000, 1, 0, 8, ~0xF010u, 0x400000, 0, 8},
        {"other edges held", 0x3, 0x400000, 1, 0, 8, ~0xF010u, 0x400000, 0, 8},
        {"marked edges kept", ~0xF010u, 0x400000, 0, 1, 0x5, ~0xF010u, 0, 1, 0x5},
        {"marked edges left out", ~0xF010u, 0x2, 1, 0, 8, ~0xF010u, 0x400000, 0, 8},
        // Only exactly 0x400000 counts as leaving marked edges out.
        {"other marked bits", ~0xF010u, 0x400001, 0, 0, 8, ~0xF010u, 0x400001, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HoldLineControls();
        Hold(0x190001, kBits, c.ignoreHeld);
        Hold(0x19001A, kBits, c.markedHeld);
        LtShader s = Style("vector");
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(Set(s, "show all edges", Word(kBool, 0)), 0u);
        ASSERT_EQ(Set(s, "exclude marked edges", Word(kBool, c.exclude)), 0u);
        ASSERT_EQ(Set(s, "show intersections", Word(kBool, c.intersections)), 0u);
        ASSERT_EQ(Set(s, "visible edges", Word(kBits, c.visible)), 0u);
        LtNat32 during[4] = {0, 0, 0, 0};
        Seen().hiddenLineRuns = 0;
        Seen().during = [&] {
            during[0] = Control(0x190001);
            during[1] = Control(0x19001A);
            during[2] = Control(0x190006);
            during[3] = Control(0x190002);
        };
        LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(s), 0u); });
        Seen().during = nullptr;
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(Seen().hiddenLineRuns, 1);
        EXPECT_EQ(during[0], c.ignoreDuring);
        EXPECT_EQ(during[1], c.markedDuring);
        EXPECT_EQ(during[2], c.intersectionsDuring);
        EXPECT_EQ(during[3], c.visibleDuring);
        EXPECT_EQ(Control(0x190001), c.ignoreHeld);
        EXPECT_EQ(Control(0x19001A), c.markedHeld);
        EXPECT_EQ(Control(0x190006), 0u);
        EXPECT_EQ(Control(0x190002), 8u);
    }
}

TEST_F(VectorStylePass, HiddenLineEdgesAreDrawnInTheLineColourAndTheCallbacksPutBackOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    HoldLineControls();
    LtFunc flagBefore = nullptr, geometryBefore = nullptr;
    ASSERT_EQ(LiDriverGetCallBack(nullptr, kRlDrvEdgeFlag, &flagBefore), 0u);
    ASSERT_EQ(LiDriverGetCallBack(nullptr, kRlDrvEdgeGeometry, &geometryBefore), 0u);
    LtShader s = Style("vector");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "show all edges", Word(kBool, 0)), 0u);
    LtData red{};
    red.type = LtTypeColour;
    red.value.v[0] = 1;
    ASSERT_EQ(Set(s, "line colour", red), 0u);
    LtFunc during = nullptr;
    Seen().during = [&] { LiDriverGetCallBack(nullptr, kRlDrvEdgeGeometry, &during); };
    const std::vector<bool> hidden = Mask(Render(kRlHiddenLinePass));
    LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(s), 0u); });
    Seen().during = nullptr;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(during, reinterpret_cast<LtFunc>(RlVectorEdgeColour));
    // The hidden-line drawing, every line red.
    EXPECT_EQ(Mask(image), hidden);
    const unsigned char redBytes[3] = {255, 0, 0};
    EXPECT_TRUE(AllIn(image, redBytes));
    // After the render: the driver's own callbacks.
    LtFunc flag = nullptr, geometry = nullptr;
    ASSERT_EQ(LiDriverGetCallBack(nullptr, kRlDrvEdgeFlag, &flag), 0u);
    ASSERT_EQ(LiDriverGetCallBack(nullptr, kRlDrvEdgeGeometry, &geometry), 0u);
    EXPECT_EQ(flag, flagBefore);
    EXPECT_EQ(geometry, geometryBefore);
    // The host installs another edge callback; a render that does not
    // colour edges must leave it, not put back the one saved before.
    ASSERT_EQ(LiDriverSetCallBack(nullptr, kRlDrvEdgeGeometry, reinterpret_cast<LtFunc>(OtherEdgeGeometry)),
              0u);
    ASSERT_EQ(Set(s, "edge rendering flags", Word(kBits, 0)), 0u);
    image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(s), 0u); });
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(LiDriverGetCallBack(nullptr, kRlDrvEdgeGeometry, &geometry), 0u);
    EXPECT_EQ(geometry, reinterpret_cast<LtFunc>(OtherEdgeGeometry));
}

TEST_F(VectorStylePass, WireframeTakesTheLineColour)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const std::vector<bool> wireframe = Mask(Render(kWireframePass));
    LtShader s = Style("vector");
    ASSERT_NE(s, nullptr);
    LtData blue{};
    blue.type = LtTypeColour;
    blue.value.v[2] = 0.5;
    ASSERT_EQ(Set(s, "line colour", blue), 0u);
    LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(s), 0u); });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Seen().hiddenLineRuns, 0);
    EXPECT_EQ(Mask(image), wireframe);
    const unsigned char darkBlue[3] = {0, 0, 128};
    EXPECT_TRUE(AllIn(image, darkBlue));
}

TEST_F(VectorStylePass, WithoutADriverHiddenLinesStillSetAndPutBackTheControls)
{
    // A kit without the driver module: the road and its view, the line
    // renderers and the styles.
    ASSERT_EQ(LiSystemInitialise(), 0u);
    for (LtEntryFunc entry :
         {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryPolygons, LiEntryGeometry,
          LiEntryTransforms, LiEntryView, LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces,
          LiEntryWireframe, LiEntryHiddenLine})
        ASSERT_EQ(LiInstallModule(entry), 0u);
    ASSERT_EQ(LiSystemStart() & 2, 0u);
    ASSERT_EQ(LiDriverGet(), nullptr);
    std::vector<LtPrimitive> road;
    for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
        road.push_back(RoadPrimitive(mesh));
    LtReference *list = LiPrimitiveListCreate(LtNat32(road.size()), road.data());
    LtView camera = RoadViewCreate();
    EXPECT_EQ(LiPrimitiveListSet(list), 0u);
    EXPECT_EQ(LiViewSet(camera), 0u);
    EXPECT_EQ(LiViewSetResolution(camera, kWidth, kHeight, 1.0), 0u);
    EXPECT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordReport)), 0u);
    HoldLineControls();
    Hold(0x190001, kBits, 0);
    LtShader s = Style("vector");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "show all edges", Word(kBool, 0)), 0u);
    LtNat32 during = 0;
    Seen() = Reports{};
    Seen().during = [&] { during = Control(0x190001); };
    const LtStatus status = LiRenderStyleExecute(s);
    Seen().during = nullptr;
    // The run has nowhere to draw: it calls no missing callback and says
    // so.
    EXPECT_EQ(status, 0x20000012u) << std::hex << status;
    EXPECT_EQ(Seen().hiddenLineRuns, 1);
    EXPECT_EQ(during, ~0xF010u);
    EXPECT_EQ(Control(0x190001), 0u);
    EXPECT_EQ(RlVectorEdgeColour(0, 0), 0u);
    LiShaderDestroy(s);
    made_.clear();
    LiCallBackSet(0x1000C, nullptr);
    LiPrimitiveListSet(nullptr);
    LiViewSet(nullptr);
    LiPrimitiveReferenceDestroy(list, 0);
    for (LtPrimitive p : road)
        LiPrimitiveDestroy(p);
    LiViewDestroy(camera);
    EXPECT_EQ(LiSystemTerminate(), 0u);
}

TEST_F(VectorStylePass, AFailingPassIsTheRenderStatusAndTheControlsAreStillPutBack)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    HoldLineControls();
    Hold(0x190001, kBits, 0);
    LtShader s = Style("vector");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Set(s, "show all edges", Word(kBool, 0)), 0u);
    // The driver answers every interrupt check: the hidden-line run stops.
    ASSERT_EQ(LiDriverSetCallBack(nullptr, kRlDrvCheckInterrupt, reinterpret_cast<LtFunc>(Interrupted)), 0u);
    LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(s), 0x40u); });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Control(0x190001), 0u);
}

TEST_F(VectorStylePass, EqualStylesStayEqualAfterOneOfThemRendered)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    LtShader a = Style("vector"), b = Style("vector");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(Set(a, "show all edges", Word(kBool, 0)), 0u);
    ASSERT_EQ(Set(b, "show all edges", Word(kBool, 0)), 0u);
    LtImage image = RenderWith([&] { EXPECT_EQ(LiRenderStyleExecute(a), 0u); });
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Seen().hiddenLineRuns, 1);
    LtNat32 result = 1;
    ASSERT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_EQ(result, 0u) << "the state a render keeps is not an argument";
    // An argument does make them differ.
    ASSERT_EQ(Set(b, "show intersections", Word(kBool, Arg(a, "show intersections").value.n32 ? 0 : 1)), 0u);
    ASSERT_EQ(LiShaderCompare(a, b, &result, nullptr), 0u);
    EXPECT_NE(result, 0u);
}
