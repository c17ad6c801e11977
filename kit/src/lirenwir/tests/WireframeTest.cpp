// The wireframe pass through a recording driver: outlines of a cube mesh
// against numpy's projection of its corners, open outlines, edges that are
// drawn only on request, the scene's box at depth 0, a scene outside the
// view, a crossing scene sent to the view's paths, and the module's
// controls, interpreter name and refusals.
#include "LineRendererFixture.h"
#include "PythonOracle.h"
#include "ge_model.h"
#include "lirenwir.h"

#include <cmath>
#include <sstream>

namespace
{

class WireframeTest : public LineRendererTest
{
protected:
    // numpy's projection of the points through the view's world-to-screen
    // matrix (row vectors), as pixels x, y per point.
    static std::vector<double> NumpyPixels(const std::vector<double> &world)
    {
        LtData m{};
        EXPECT_EQ(LiViewEvaluate(nullptr), 0u);
        EXPECT_EQ(LiViewParamGet(6, &m), 0u);
        const double *matrix = static_cast<const double *>(m.value.ptr);
        std::ostringstream in;
        in.precision(17);
        in << "P\n" << W << " " << H << "\n";
        for (int i = 0; i < 16; ++i)
            in << matrix[i] << " ";
        in << "\n";
        for (double v : world)
            in << v << " ";
        in << "\n";
        std::vector<double> pixels;
        for (const std::string &line : RunPythonOracle("../../lirenhid/tests/line_reference.py", in.str())) {
            std::istringstream words(line);
            for (double v; words >> v;)
                pixels.push_back(v);
        }
        return pixels;
    }

    static bool Near(double x, double y, const double *p)
    {
        return std::fabs(x - p[0]) < 1e-9 && std::fabs(y - p[1]) < 1e-9;
    }
};

TEST_F(WireframeTest, ModuleAnswersItsIdentityAndControls)
{
    LtData a{};
    ASSERT_EQ(LiEntryWireframe(6, &a), 0u);
    EXPECT_STREQ(a.value.str, "lirenwir");
    LtData v{};
    ASSERT_EQ(LiControlGet(kRlWireframeDepth, &v), 0u);
    EXPECT_EQ(v.type, LtNat32(LtTypeInt32));
    EXPECT_EQ(LtInt32(v.value.n32), -1);
    ASSERT_EQ(LiControlGet(kRlWireframeBoxes, &v), 0u);
    EXPECT_EQ(v.type, LtNat32(LtTypeBoolean));
    EXPECT_EQ(v.value.n32, 0u);
    EXPECT_EQ(LiControlGet(0xA0004, &v), 0x20000012u);
    EXPECT_EQ(LiExecute(0xA0002), 0x20000012u);
}

TEST_F(WireframeTest, CubeMeshGivesSixOutlinesAtNumpysProjection)
{
    const double c[3] = {0.5, -0.25, 1};
    const std::vector<double> corners = CubePositions(c, 1);
    LtPrimitive cube = Mesh(corners, CubeFaces());
    ASSERT_NE(cube, nullptr);
    SetList({cube});
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    EXPECT_EQ(Count('B'), 1u);
    EXPECT_EQ(Count('E'), 1u);
    EXPECT_EQ(Count('('), 6u);
    EXPECT_EQ(Count(')'), 6u);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 24u);
    const std::vector<double> pixels = NumpyPixels(corners);
    ASSERT_EQ(pixels.size(), 16u);
    // Every segment runs between two corners of the same face.
    const auto faces = CubeFaces();
    size_t matched = 0;
    for (const auto &f : faces)
        for (size_t i = 0; i < 4; ++i) {
            const double *a = &pixels[2 * f[i]], *b = &pixels[2 * f[(i + 1) % 4]];
            for (const auto &l : lines)
                if (Near(l[0], l[1], a) && Near(l[2], l[3], b)) {
                    ++matched;
                    break;
                }
        }
    EXPECT_EQ(matched, 24u);
}

TEST_F(WireframeTest, OpenPrimitiveLeavesOutTheClosingSegment)
{
    const double c[3] = {0, 0, 0};
    LtPrimitive quad = Mesh(CubePositions(c, 1), {{0, 1, 3, 2}});
    ASSERT_NE(quad, nullptr);
    SetList({quad});
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    EXPECT_EQ(Lines().size(), 4u);
    LineEvents().clear();
    ASSERT_EQ(LiPrimitiveSetFlags(quad, LiPrimitiveGetFlags(quad) | 0x800), 0u);
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(WireframeTest, DepthZeroDrawsTheSceneBoxOnlyWithBoxesOn)
{
    const double c[3] = {0, 0, 0};
    SetList({Mesh(CubePositions(c, 1), CubeFaces())});
    ASSERT_EQ(SetControl(kRlWireframeDepth, RlDataNat32(0, LtTypeInt32)), 0u);
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    EXPECT_EQ(Kinds(), "BE");
    LineEvents().clear();
    ASSERT_EQ(SetControl(kRlWireframeBoxes, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    // One path of sixteen corners: fifteen segments in one polyline.
    EXPECT_EQ(Count('('), 1u);
    EXPECT_EQ(Lines().size(), 15u);
}

TEST_F(WireframeTest, SceneOutsideTheViewDrawsNothing)
{
    const double c[3] = {0, 0, 50};
    SetList({Mesh(CubePositions(c, 1), CubeFaces())});
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    EXPECT_EQ(Kinds(), "BE");
}

TEST_F(WireframeTest, CrossingSceneGoesToTheViewsPaths)
{
    // A cube half outside on the right: its lines come through the view's
    // clipping, so no polyline brackets reach the driver from the pass and
    // every point lies inside the image.
    const double c[3] = {10, 0, 0};
    SetList({Mesh(CubePositions(c, 2), CubeFaces())});
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    const auto lines = Lines();
    ASSERT_FALSE(lines.empty());
    for (const auto &l : lines)
        for (int k = 0; k < 4; k += 2) {
            EXPECT_LE(l[k], W + 1e-9);
            EXPECT_GE(l[k], -1e-9);
        }
}

TEST_F(WireframeTest, InterruptStopsThePassAndStillEndsTheImage)
{
    const double c[3] = {0, 0, 0};
    SetList({Mesh(CubePositions(c, 1), CubeFaces())});
    LineInterruptAfter() = 0;
    EXPECT_EQ(LiExecute(kRlWireframePass), 64u);
    EXPECT_EQ(Kinds(), "BE");
}

} // namespace

namespace
{

// Gives the mesh the primitive model's edge data (built on widening) and
// flags its first edge.
void *FlagFirstEdge(LtPrimitive p, LtNat32 flag)
{
    const LtNat32 ids[] = {LI_PROP_PRIM_EDGES, LI_PROP_EDGE_NEXT,  LI_PROP_EDGE_FLAGS,
                           LI_PROP_EDGE_VREFS, LI_PROP_EDGE_POLYS, LI_PROP_VERT_SCREEN};
    if (LiPrimitiveSetContents(p, LiContentsUnion(LiPrimitiveGetContents(p), 6, ids)) != 0)
        return nullptr;
    void *first = RlModelFirst(p, LI_PROP_PRIM_EDGES);
    auto *flags = first ? reinterpret_cast<LtNat32 *>(RlModelPlace(p, first, LI_PROP_EDGE_FLAGS)) : nullptr;
    if (!flags)
        return nullptr;
    *flags |= flag;
    return first;
}

TEST_F(WireframeTest, EdgesFlaggedNotToBeDrawnAppearOnlyWithEveryEdge)
{
    const double c[3] = {0, 0, 0};
    LtPrimitive cube = Mesh(CubePositions(c, 1), CubeFaces());
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(FlagFirstEdge(cube, 0x20), nullptr);
    ASSERT_NE(LiPrimitiveGetFlags(cube) & 0x100, 0u);
    SetList({cube});
    // The cube's twelve edges, each drawn once; the flagged one left out.
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    EXPECT_EQ(Lines().size(), 11u);
    LineEvents().clear();
    ASSERT_EQ(SetControl(kRlWireframeAllEdges, RlDataNat32(1, LtTypeBoolean)), 0u);
    ASSERT_EQ(LiExecute(kRlWireframePass), 0u);
    EXPECT_EQ(Lines().size(), 12u);
}

} // namespace
