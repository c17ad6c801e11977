// The "show intersections" control draws the lines where solids pass
// through each other: a box standing through a slab, seen from above,
// gains the one visible line where its wall facing the eye meets the
// slab's top, and a second render draws the same lines again. A box whose
// edges the kit has built is drawn with its creases, as one whose edges
// the renderer builds.
#include "LineRendererFixture.h"
#include "ligeops.h"
#include "lirenhid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{

class HiddenLineIntersectionsTest : public LineRendererTest
{
protected:
    std::vector<LtEntryFunc> MoreModules() const override { return {LiEntryGeometryOperators}; }

    // A box of half sizes h centred on c, as the fixture's cube.
    LtPrimitive Box(const double c[3], const double h[3])
    {
        std::vector<double> p;
        for (int i = 0; i < 8; ++i) {
            p.push_back(c[0] + ((i & 1) ? h[0] : -h[0]));
            p.push_back(c[1] + ((i & 2) ? h[1] : -h[1]));
            p.push_back(c[2] + ((i & 4) ? h[2] : -h[2]));
        }
        return Mesh(p, CubeFaces());
    }
    void Scene()
    {
        const double slab[3] = {0, 0, 0}, slabHalf[3] = {4, 4, 0.5};
        const double post[3] = {2, 0, 0}, postHalf[3] = {1, 1, 1.5};
        SetList({Box(slab, slabHalf), Box(post, postHalf)});
    }
    static double Total()
    {
        double sum = 0;
        for (const auto &l : Lines())
            sum += std::hypot(l[2] - l[0], l[3] - l[1]);
        return sum;
    }
    static std::array<double, 2> Pixel(const double *world)
    {
        double s[4];
        LiViewProjectWorldToScreen(world, s);
        return {s[0] / s[3] * W, s[1] / s[3] * H};
    }
};

TEST_F(HiddenLineIntersectionsTest, TheLineWhereABoxEntersASlabIsDrawn)
{
    ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(8, LtTypeBitfield)), 0u);
    Scene();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const double without = Total();
    ASSERT_GT(without, 0);
    // The same scene made again, drawn with its intersections.
    Scene();
    ASSERT_EQ(SetControl(LI_CONTROL_HL_INTERSECTIONS, RlDataNat32(1, LtTypeBoolean)), 0u);
    LineEvents().clear();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const double with = Total();
    // The wall at x = 1 faces the eye; where it meets the slab's top runs
    // from (1, -1, 0.5) to (1, 1, 0.5).
    const double a[3] = {1, -1, 0.5}, b[3] = {1, 1, 0.5};
    const auto pa = Pixel(a), pb = Pixel(b);
    const double edge = std::hypot(pb[0] - pa[0], pb[1] - pa[1]);
    ASSERT_GT(edge, 10);
    // The box's two upright edges beside that wall now end where they
    // enter the slab: their parts above it are drawn too (before, the one
    // span through the slab was taken as hidden).
    const double top[3] = {1, 1, 1.5}, foot[3] = {1, 1, 0.5};
    const auto pt = Pixel(top), pf = Pixel(foot);
    const double upright = std::hypot(pt[0] - pf[0], pt[1] - pf[1]);
    EXPECT_NEAR(with - without, edge + 2 * upright, 0.01 * edge);
    // A line of the drawing lies along that edge.
    bool found = false;
    for (const auto &l : Lines()) {
        const double d0 =
            std::fabs((pb[0] - pa[0]) * (l[1] - pa[1]) - (pb[1] - pa[1]) * (l[0] - pa[0])) / edge;
        const double d1 =
            std::fabs((pb[0] - pa[0]) * (l[3] - pa[1]) - (pb[1] - pa[1]) * (l[2] - pa[0])) / edge;
        found |= d0 < 0.5 && d1 < 0.5 && std::hypot(l[2] - l[0], l[3] - l[1]) > 0.5 * edge;
    }
    EXPECT_TRUE(found);
    // Drawn again, the cut solids give the same lines.
    const auto first = Lines();
    LineEvents().clear();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    EXPECT_EQ(Lines(), first);
}

TEST_F(HiddenLineIntersectionsTest, ABoxCarryingItsEdgesIsDrawnWithItsCreases)
{
    // Off the axis, two walls and the top face the eye: the edges between
    // them are creases, not outlines.
    const double c[3] = {3, 2.5, 0}, h[3] = {1, 1, 1};
    SetList({Box(c, h)});
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    auto own = Lines();
    ASSERT_FALSE(own.empty());
    LtPrimitive carried = Box(c, h);
    // Edges that know the polygons on their sides, as the geometry
    // operators build them.
    const LtNat32 ids[] = {LI_PROP_PRIM_EDGES, LI_PROP_EDGE_POLYS, LI_PROP_EDGE_FLAGS, LI_PROP_EDGE_VREFS,
                           LI_PROP_EDGE_NEXT,  LI_PROP_POLY_EDGES, LI_PROP_VERT_SCREEN};
    ASSERT_EQ(LiPrimitiveSetContents(carried, LiContentsUnion(LiPrimitiveGetContents(carried), 7, ids)), 0u);
    ASSERT_EQ(LiPrimitiveResetProperty(carried, LI_PROP_PRIM_EDGES), 0u);
    ASSERT_NE(LiPrimitiveGetFlags(carried) & 0x100, 0u);
    SetList({carried});
    LineEvents().clear();
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    auto built = Lines();
    // The same segments, whichever way round each was drawn.
    auto canonical = [](std::vector<std::array<double, 4>> lines) {
        for (auto &l : lines)
            if (std::make_pair(l[0], l[1]) > std::make_pair(l[2], l[3]))
                l = {l[2], l[3], l[0], l[1]};
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(canonical(built), canonical(own));
}

} // namespace
