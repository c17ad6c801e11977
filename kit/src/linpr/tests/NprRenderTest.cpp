// The NPR line render end to end: the edges stage 1 collects from a cube
// against the hull of its projected corners (shapely), the ink the strokes
// leave against the projected visible edges, and the stroke widths, caps
// and tapers of single edges.
#include "NprFixture.h"
#include "PythonOracle.h"

#include <cmath>
#include <sstream>

namespace
{

struct P2
{
    double x, y;
};

double SegmentDistance(P2 p, P2 a, P2 b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0;
    t = std::min(1.0, std::max(0.0, t));
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

const std::vector<std::array<double, 3>> kCorners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const std::vector<std::vector<LtNat32>> kFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};

} // namespace

class NprRenderTest : public NprTest
{
protected:
    // The pixel position of a world point in the current view.
    P2 Project(const double *world) const
    {
        double h[4] = {};
        EXPECT_EQ(LiViewProjectWorldToScreen(world, h), 0u);
        const P2 p{h[0] / h[3] * W, h[1] / h[3] * H};
        // The image's rows may run against the screen's y.
        int32_t pixel[2] = {};
        LiViewProjectWorldToImage(world, pixel);
        const bool flipped = std::fabs(pixel[1] - (H - p.y)) < std::fabs(pixel[1] - p.y);
        return {p.x, flipped ? H - p.y : p.y};
    }
    // A view of the cube from a corner: three faces and nine edges visible.
    void CornerView()
    {
        const double eye[3] = {4, 3, 6}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 60), 0u);
        LtPrimitive cube = Mesh(kCorners, kFaces);
        ASSERT_NE(cube, nullptr);
        Scene({cube});
    }
    // The bounding box of the ink: x0, y0, x1, y1 (pixels), or none.
    std::array<int, 4> InkBox(int columnFrom = 0, int columnTo = int(W)) const
    {
        std::array<int, 4> box = {int(W), int(H), -1, -1};
        for (LtNat32 y = 0; y < H; ++y)
            for (int x = columnFrom; x < columnTo; ++x)
                if (Inked(LtNat32(x), y)) {
                    box[0] = std::min(box[0], x);
                    box[1] = std::min(box[1], int(y));
                    box[2] = std::max(box[2], x);
                    box[3] = std::max(box[3], int(y));
                }
        return box;
    }
    // Draws the one edge alone, stage 3 only, over a cleared picture.
    void DrawOne(RlNPREdge *edge)
    {
        std::memset(image_->data, 0, size_t{image_->stride} * H);
        SetEdges(Append(nullptr, edge));
        ASSERT_EQ(LiExecute(0x600003), 0u);
        SetEdges(nullptr);
    }
};

TEST_F(NprRenderTest, CollectedSilhouetteOfACubeIsTheHullOfItsProjectedCorners)
{
    CornerView();
    ASSERT_EQ(LiExecute(0x600001), 0u);
    // The collect pass draws nothing: the picture is as it was.
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            ASSERT_EQ(Pixel(x, y)[0], 0xFF);
    double silhouette = 0;
    size_t segments = 0;
    for (RlNPREdge *e : Visit(Edges())) {
        for (LtNat32 i = 0; i < e->count; ++i)
            EXPECT_FALSE(e->points[i][0] < -0.5 && e->points[i][1] < -0.5 && e->points[i][2] < -0.5)
                << "the hidden corner lies on no visible edge";
        for (LtNat32 i = 0; i + 1 < e->count; ++i) {
            ++segments;
            if (e->kind & 0x4) {
                const P2 a = Project(e->points[i]), b = Project(e->points[i + 1]);
                silhouette += std::hypot(b.x - a.x, b.y - a.y);
            }
        }
    }
    EXPECT_EQ(segments, 9u) << "three faces show nine edges";
    std::ostringstream request;
    request << "hull";
    for (const auto &c : kCorners) {
        const P2 p = Project(c.data());
        request << " " << p.x << " " << p.y;
    }
    request << "\n";
    const auto lines = RunPythonOracle("../../linpr/tests/np_reference.py", request.str());
    ASSERT_EQ(lines.size(), 1u) << "python3 with shapely is needed";
    const double hull = std::stod(lines[0]);
    EXPECT_NEAR(silhouette, hull, 0.01 * hull);
    SetEdges(nullptr);
}

TEST_F(NprRenderTest, InkLiesAlongTheVisibleEdgesOnly)
{
    CornerView();
    SetReal(0x600006, 0.006);
    SetReal(0x600008, 0.006);
    const double half = 0.006 * W;
    // The nine visible edges, from the corners: every edge of the three
    // faces that do not hold the hidden corner 0.
    std::vector<std::pair<P2, P2>> visible;
    for (const auto &f : kFaces) {
        if (std::find(f.begin(), f.end(), 0u) != f.end())
            continue;
        for (size_t i = 0; i < f.size(); ++i)
            visible.push_back(
                {Project(kCorners[f[i]].data()), Project(kCorners[f[(i + 1) % f.size()]].data())});
    }
    ASSERT_EQ(visible.size(), 12u) << "nine edges, three of them shared";
    ASSERT_EQ(LiExecute(0x600004), 0u);
    EXPECT_EQ(Edges(), nullptr);
    WritePpm(::testing::TempDir() + "npr_cube.ppm");
    size_t ink = 0, near = 0;
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x) {
            if (!Inked(x, y))
                continue;
            ++ink;
            const P2 p{x + 0.5, y + 0.5};
            double best = 1e9;
            for (const auto &[a, b] : visible)
                best = std::min(best, SegmentDistance(p, a, b));
            near += best <= half + 1.5;
        }
    ASSERT_GT(ink, 100u);
    EXPECT_GE(double(near), 0.95 * ink);
    // And every visible edge is inked along its length.
    size_t samples = 0, inked = 0;
    for (const auto &[a, b] : visible)
        for (double t = 0.05; t < 1; t += 0.05) {
            const P2 p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            ++samples;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) {
                    const int x = int(p.x) + dx, y = int(p.y) + dy;
                    found = x >= 0 && y >= 0 && x < int(W) && y < int(H) && Inked(LtNat32(x), LtNat32(y));
                }
            inked += found;
        }
    EXPECT_GE(double(inked), 0.9 * samples);
}

TEST_F(NprRenderTest, EdgesOfADisabledPrimitiveAreNotCollected)
{
    CornerView();
    ASSERT_EQ(LiPrimitiveSetNPREdgeEnabled(made_.back(), 0), 0u);
    ASSERT_EQ(LiExecute(0x600001), 0u);
    EXPECT_EQ(Edges(), nullptr);
}

TEST_F(NprRenderTest, AStrokeExtendsByItsHalfWidthPastBothEnds)
{
    struct Row
    {
        const char *what;
        LtInt32 kind;
        double silhouetteMul;
        double halfWidth; // pixels
    };
    const Row rows[] = {
        {"plain", 0, 2.0, 4.0},
        {"silhouette, doubled", 4, 2.0, 8.0},
        {"silhouette, unchanged", 4, 1.0, 4.0},
    };
    SetReal(0x600006, 0.02);
    SetReal(0x600008, 0.02);
    const double a[3] = {-2, 0, 0}, b[3] = {2, 0, 0};
    const P2 pa = Project(a), pb = Project(b);
    for (const Row &r : rows) {
        SetReal(0x600009, r.silhouetteMul);
        DrawOne(Edge({{-2, 0, 0}, {2, 0, 0}}, nullptr, r.kind));
        const auto box = InkBox();
        EXPECT_NEAR(box[0], pa.x - r.halfWidth, 1.5) << r.what;
        EXPECT_NEAR(box[2] + 1, pb.x + r.halfWidth, 1.5) << r.what;
        EXPECT_NEAR(box[1], pa.y - r.halfWidth, 1.5) << r.what;
        EXPECT_NEAR(box[3] + 1, pa.y + r.halfWidth, 1.5) << r.what;
    }
}

TEST_F(NprRenderTest, ASketchyStrokeWidensFromTheMinimumAtItsStart)
{
    SetReal(0x600006, 0.02);
    SetReal(0x600008, 0.02);
    SetFlag(0x60000A, true);
    SetReal(0x60000B, 0.0);
    // Three points, so the first vertex has index 0 of 3 and the last 2 of 3.
    DrawOne(Edge({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}}));
    const double a[3] = {-2, 0, 0}, b[3] = {2, 0, 0};
    const int left = int(Project(a).x), right = int(Project(b).x);
    const auto start = InkBox(left, left + 2), end = InkBox(right - 2, right);
    // At the start the minimum half-width, half a pixel; at the last point
    // two thirds of the full 4 pixels.
    EXPECT_LE(start[3] - start[1] + 1, 2);
    EXPECT_NEAR(end[3] - end[1] + 1, 2 * 4.0 * 2 / 3, 1.5);
}

TEST_F(NprRenderTest, AStrokeThatDoublesBackStartsANewPairAndAPointEdgeDrawsNothing)
{
    SetReal(0x600006, 0.02);
    SetReal(0x600008, 0.02);
    // Out and back along the same line: the ink is the single stroke's.
    DrawOne(Edge({{-2, 0, 0}, {2, 0, 0}, {-1, 0, 0}}));
    const auto box = InkBox();
    const double a[3] = {-2, 0, 0}, b[3] = {2, 0, 0};
    EXPECT_NEAR(box[0], Project(a).x - 4, 1.5);
    EXPECT_NEAR(box[2] + 1, Project(b).x, 1.5) << "no cap at the turn, only at the ends";
    EXPECT_NEAR(box[3] - box[1] + 1, 8, 1.5);
    // An edge whose points project to one pixel, and an edge of one point.
    DrawOne(Edge({{0.5, 0.5, 0}, {0.5, 0.5, 0.0000001}}));
    EXPECT_EQ(Ink(), 0u);
    DrawOne(Edge({{0.5, 0.5, 0}}));
    EXPECT_EQ(Ink(), 0u);
}

TEST_F(NprRenderTest, TheSameWobblingRenderTwiceIsTheSamePicture)
{
    CornerView();
    SetFlag(0x60000C, true);
    SetReal(0x60000D, 0.3);
    SetReal(0x60000E, 0.05);
    SetReal(0x60000F, 0.02);
    SetReal(0x600006, 0.004);
    SetReal(0x600008, 0.004);
    ASSERT_EQ(LiExecute(0x600004), 0u);
    const std::vector<unsigned char> first(image_->data, image_->data + size_t{image_->stride} * H);
    std::memset(image_->data, 0x80, size_t{image_->stride} * H);
    ASSERT_EQ(LiExecute(0x600004), 0u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), image_->data));
    EXPECT_GT(Ink(), 100u);
}

TEST_F(NprRenderTest, ZColourStrokesShadeByTheirDistanceFromTheEye)
{
    // The eye 250 from the edge: a quarter of the way from "near colour"
    // at the eye to "far colour" at the default "far z" of 1000.
    const double eye[3] = {0, 0, 250}, at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(LiViewSetPinhole(nullptr, eye, at, up, 2, 2), 0u);
    SetReal(0x600006, 0.03);
    SetReal(0x600008, 0.03);
    struct Row
    {
        const char *what;
        double nearZ, farZ;
        std::array<double, 3> expected;
    };
    const Row rows[] = {
        {"a quarter of the way", -1, -1, {0.75, 0, 0.25}},
        {"near z equal to far z: the far colour", 0, 0, {0, 0, 1}},
        {"within near z: the near colour", 300, 400, {1, 0, 0}},
    };
    for (const Row &r : rows) {
        LtMaterial m = LiMaterialCreate();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "z colour"), 0u) << "the module made the shader";
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "constant"), 0u);
        LtShader s = LiMaterialGetShader(m, 0x50001);
        LtData red{}, blue{};
        red.type = blue.type = LtTypeColour;
        red.value.v[0] = 1;
        blue.value.v[2] = 1;
        ASSERT_EQ(LiShaderSetArg(s, "near colour", &red), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "far colour", &blue), 0u);
        if (r.nearZ >= 0) {
            const LtData n = RlDataReal(r.nearZ, LtTypeFloat), f = RlDataReal(r.farZ, LtTypeFloat);
            ASSERT_EQ(LiShaderSetArg(s, "near z", &n), 0u);
            ASSERT_EQ(LiShaderSetArg(s, "far z", &f), 0u);
        }
        const LtData d = RlDataPointer(m);
        ASSERT_EQ(LiControlSet(0x600004, &d), 0u);
        DrawOne(Edge({{-0.2, 0, 0}, {0.2, 0, 0}}));
        const unsigned char *c = Pixel(W / 2, H / 2);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c[k], r.expected[k] * 255, 2.0) << r.what << " channel " << k;
        const LtData none = RlDataPointer(nullptr);
        ASSERT_EQ(LiControlSet(0x600004, &none), 0u);
        LiMaterialDestroy(m);
    }
}

TEST_F(NprRenderTest, WithoutEdgeDepthStrokesLieOnThePlaneAtDepthOneHundred)
{
    // "z colour" from white at the eye to black at 200 shows how far from
    // the eye each stroke was drawn. The edges lie 10 below the eye; with
    // 0x600002 off their strokes lie on the plane 100 along the view
    // direction, in the same place on the picture: at the centre 100 away,
    // off it 100 / cos of the angle to the view direction.
    SetReal(0x600006, 0.03);
    SetReal(0x600008, 0.03);
    LtMaterial m = LiMaterialCreate();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "z colour"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "constant"), 0u);
    LtShader s = LiMaterialGetShader(m, 0x50001);
    LtData white{}, black{};
    white.type = black.type = LtTypeColour;
    white.value.v[0] = white.value.v[1] = white.value.v[2] = 1;
    const LtData nearZ = RlDataReal(0, LtTypeFloat), farZ = RlDataReal(200, LtTypeFloat);
    ASSERT_EQ(LiShaderSetArg(s, "near colour", &white), 0u);
    ASSERT_EQ(LiShaderSetArg(s, "far colour", &black), 0u);
    ASSERT_EQ(LiShaderSetArg(s, "near z", &nearZ), 0u);
    ASSERT_EQ(LiShaderSetArg(s, "far z", &farZ), 0u);
    const LtData d = RlDataPointer(m);
    ASSERT_EQ(LiControlSet(0x600004, &d), 0u);
    struct Row
    {
        bool atEdgeDepth;
        double x, y;
        double distance;
    };
    const double offCentre = std::sqrt(3.0 * 3.0 + 1.5 * 1.5 + 10.0 * 10.0);
    const Row rows[] = {
        {true, 0, 0, 10},
        {false, 0, 0, 100},
        {true, 3, 1.5, offCentre},
        {false, 3, 1.5, 100 * offCentre / 10},
    };
    for (const Row &r : rows) {
        SetFlag(0x600002, r.atEdgeDepth);
        DrawOne(Edge({{r.x - 0.2, r.y, 0}, {r.x + 0.2, r.y, 0}}));
        const double at[3] = {r.x, r.y, 0};
        const P2 p = Project(at);
        const unsigned char *c = Pixel(LtNat32(p.x), LtNat32(p.y));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c[k], (1 - r.distance / 200) * 255, 2.0)
                << "at edge depth " << r.atEdgeDepth << " point " << r.x << " " << r.y << " channel " << k;
    }
    SetFlag(0x600002, true);
    const LtData none = RlDataPointer(nullptr);
    ASSERT_EQ(LiControlSet(0x600004, &none), 0u);
    LiMaterialDestroy(m);
}

TEST_F(NprRenderTest, EdgeTransparencyFadesAStrokeTowardsBothSides)
{
    // A white stroke 16 pixels across the black picture, centred on row 50:
    // each row's coverage against the smooth step of its coordinate t
    // across the stroke, from 0 at one side to 1 at the other.
    SetReal(0x600006, 0.04);
    SetReal(0x600008, 0.04);
    auto smooth = [](double e0, double e1, double x) {
        const double u = std::min(1.0, std::max(0.0, (x - e0) / (e1 - e0)));
        return u * u * (3 - 2 * u);
    };
    for (double step : {0.2, 0.0}) {
        LtMaterial m = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "constant"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50003, "edge"), 0u) << "the module made the shader";
        const LtData size = RlDataReal(step, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50003), "step size", &size), 0u);
        const LtData d = RlDataPointer(m);
        ASSERT_EQ(LiControlSet(0x600004, &d), 0u);
        DrawOne(Edge({{-2, 0, 0}, {2, 0, 0}}));
        const double a[3] = {0, 0, 0};
        const double centre = Project(a).y, half = 0.04 * W;
        for (int y = int(centre - half) + 1; y < int(centre + half) - 1; ++y) {
            const double t = (y + 0.5 - (centre - half)) / (2 * half), near = std::min(t, 1 - t);
            const double expected = step > 0 && near < step ? smooth(0, step, near) : 1.0;
            EXPECT_NEAR(Pixel(W / 2, LtNat32(y))[0] / 255.0, expected, 0.05)
                << "step " << step << " row " << y;
        }
        const LtData none = RlDataPointer(nullptr);
        ASSERT_EQ(LiControlSet(0x600004, &none), 0u);
        LiMaterialDestroy(m);
    }
}

TEST_F(NprRenderTest, PhongCartoonShadesInTwoFlatBands)
{
    // A white stroke under the scene's default lighting, no highlight: the
    // light band is "light intensity" of the surface colour, the shade band
    // (the diffuse light below "shade area") "shade factor" of it, and a
    // "shade area" of 0 leaves only the light band.
    SetReal(0x600006, 0.04);
    SetReal(0x600008, 0.04);
    struct Row
    {
        const char *what;
        double area, expected;
    };
    const Row rows[] = {
        {"lit above the shade area", 0.15, 0.4},
        {"no shade band", 0.0, 0.4},
        {"all below a wide shade area", 10.0, 0.2},
    };
    for (const Row &r : rows) {
        LtMaterial m = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "plain"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "phong cartoon"), 0u)
            << "the module made the shader";
        LtShader s = LiMaterialGetShader(m, 0x50002);
        const LtData area = RlDataReal(r.area, LtTypeFloat), zero = RlDataReal(0, LtTypeFloat),
                     light = RlDataReal(0.4, LtTypeFloat), shade = RlDataReal(0.2, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, "shade area", &area), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "highlight intensity", &zero), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "light intensity", &light), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "shade factor", &shade), 0u);
        const LtData d = RlDataPointer(m);
        ASSERT_EQ(LiControlSet(0x600004, &d), 0u);
        DrawOne(Edge({{-2, 0, 0}, {2, 0, 0}}));
        for (LtNat32 y = H / 2 - 4; y < H / 2 + 4; ++y)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(Pixel(W / 2, y)[k], r.expected * 255, 1.5) << r.what << " row " << y;
        const LtData none = RlDataPointer(nullptr);
        ASSERT_EQ(LiControlSet(0x600004, &none), 0u);
        LiMaterialDestroy(m);
    }
}

TEST_F(NprRenderTest, PhongCartoonThreeShadesFlatGreysWithItsFiltersOff)
{
    // A red stroke, no highlight, every filter off: the bands are greys of
    // their factors whatever the surface colour, and the band follows the
    // areas: all dark below a wide dark shade area, all light shade below a
    // wide light shade area, light above both.
    SetReal(0x600006, 0.04);
    SetReal(0x600008, 0.04);
    struct Row
    {
        const char *what;
        double darkArea, lightArea, expected;
    };
    const Row rows[] = {
        {"dark band", 10.0, 0.15, 0.25},
        {"light shade band", 0.0, 10.0, 0.5},
        {"light band", 0.0, 0.0, 0.75},
    };
    for (const Row &r : rows) {
        LtMaterial m = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "plain"), 0u);
        LtData red{};
        red.type = LtTypeColour;
        red.value.v[0] = 1;
        ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &red), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "phong cartoon 3"), 0u)
            << "the module made the shader";
        LtShader s = LiMaterialGetShader(m, 0x50002);
        const LtData off = RlDataNat32(0, LtTypeBoolean), zero = RlDataReal(0, LtTypeFloat),
                     dark = RlDataReal(r.darkArea, LtTypeFloat), light = RlDataReal(r.lightArea, LtTypeFloat);
        for (const char *name : {"light filter on", "light shade filter on", "dark shade filter on"})
            ASSERT_EQ(LiShaderSetArg(s, name, &off), 0u) << name;
        ASSERT_EQ(LiShaderSetArg(s, "highlight intensity", &zero), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "dark shade area", &dark), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "light shade area", &light), 0u);
        const LtData d = RlDataPointer(m);
        ASSERT_EQ(LiControlSet(0x600004, &d), 0u);
        DrawOne(Edge({{-2, 0, 0}, {2, 0, 0}}));
        for (LtNat32 y = H / 2 - 4; y < H / 2 + 4; ++y)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(Pixel(W / 2, y)[k], r.expected * 255, 1.5)
                    << r.what << " row " << y << " channel " << k;
        const LtData none = RlDataPointer(nullptr);
        ASSERT_EQ(LiControlSet(0x600004, &none), 0u);
        LiMaterialDestroy(m);
    }
}

TEST_F(NprRenderTest, ThreeBandShadingPicksItsBandByTheDiffuseLight)
{
    // Grey bands 0.2 (band 3), 0.5 (band 2) and 0.8 (band 1) over a red
    // surface, which they replace; the band edges moved past the default
    // light on either side pick each band in turn.
    SetReal(0x600006, 0.04);
    SetReal(0x600008, 0.04);
    struct Row
    {
        const char *what;
        double band3Max, band2Max, expected;
    };
    const Row rows[] = {
        {"all below band 3's edge", 10.0, 0.15, 0.2},
        {"between the edges", 0.0, 10.0, 0.5},
        {"above both", 0.0, 0.0, 0.8},
        // b0 = 0.9 + 0.2 - 0.025 = 1.075 beyond the clamped b1 of 1: band 2
        // up to 1.075, so the default light stays in it.
        {"edges crossed at the top", 0.9, 0.2, 0.5},
    };
    auto grey = [](double v) {
        LtData d{};
        d.type = LtTypeColour;
        d.value.v[0] = d.value.v[1] = d.value.v[2] = v;
        return d;
    };
    for (const Row &r : rows) {
        LtMaterial m = LiMaterialCreate();
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50001, "plain"), 0u);
        LtData red{};
        red.type = LtTypeColour;
        red.value.v[0] = 1;
        ASSERT_EQ(LiShaderSetArg(LiMaterialGetShader(m, 0x50001), "colour", &red), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(m, 0x50002, "3band mphong"), 0u)
            << "the module made the shader";
        LtShader s = LiMaterialGetShader(m, 0x50002);
        const LtData b3 = grey(0.2), b2 = grey(0.5), b1 = grey(0.8),
                     max3 = RlDataReal(r.band3Max, LtTypeFloat), max2 = RlDataReal(r.band2Max, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(s, "band3 colour", &b3), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "band2 colour", &b2), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "band1 colour", &b1), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "band3 max", &max3), 0u);
        ASSERT_EQ(LiShaderSetArg(s, "band2 max", &max2), 0u);
        const LtData d = RlDataPointer(m);
        ASSERT_EQ(LiControlSet(0x600004, &d), 0u);
        DrawOne(Edge({{-2, 0, 0}, {2, 0, 0}}));
        for (LtNat32 y = H / 2 - 4; y < H / 2 + 4; ++y)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(Pixel(W / 2, y)[k], r.expected * 255, 1.5)
                    << r.what << " row " << y << " channel " << k;
        const LtData none = RlDataPointer(nullptr);
        ASSERT_EQ(LiControlSet(0x600004, &none), 0u);
        LiMaterialDestroy(m);
    }
}
