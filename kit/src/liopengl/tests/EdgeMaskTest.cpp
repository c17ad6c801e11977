// The edge style through the state's show and hide masks: edges whose flags
// meet the hide mask (or the not-drawn bit 0x20) are left out unless their
// flags meet the show mask, and a show mask with the silhouette bit has each
// edge's silhouette bit recomputed from the view's eye first.
#include "PrimitiveDrawFixture.h"

#include <GL/gl.h>

#include <vector>

namespace
{

// Pixel centres: column 32 (x), 16 and 47 (rows and columns at the sides).
constexpr double kCentre = 0.5 / 32, kSide = 15.5 / 32;

class EdgeMaskTest : public PrimitiveDrawTest
{
protected:
    // A mesh whose edges know the polygons on either side.
    static LtContents EdgeContents()
    {
        const LtNat32 ids[] = {LI_PROP_EDGE_POLYS, LI_PROP_EDGE_EDGES, LI_PROP_POLY_EDGES};
        return LiContentsUnion(LiPrimTypeGetDefaultContents(3), 3, ids);
    }
    void SetUp() override
    {
        PrimitiveDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        state_->drawStyle = 4;
        // A square facing +z on the left of x = 0 and, sharing its right
        // side, a second square folded back under it, whose face points to
        // +x and a little to -z.
        roof_ = Mesh({{-kSide, -kSide, 0},
                      {kCentre, -kSide, 0},
                      {kCentre, kSide, 0},
                      {-kSide, kSide, 0},
                      {kCentre - 0.1, -kSide, -1},
                      {kCentre - 0.1, kSide, -1}},
                     {{0, 1, 2, 3}, {1, 4, 5, 2}}, EdgeContents());
        ASSERT_NE(roof_, nullptr);
        ASSERT_EQ(LiPrimitiveSetFlags(roof_, LiPrimitiveGetFlags(roof_) | 0x100), 0u);
        ASSERT_EQ(RlEdgesBuild(roof_), 0u);
        // The first drawing settles the primitive's edge list (the record's
        // upkeep may build it again); the flags are set on that one.
        ASSERT_EQ(LiOpenGLPrimitiveRender(roof_), 0u);
        for (void *edge = RlModelFirst(roof_, LI_PROP_PRIM_EDGES); edge;) {
            edges_.push_back(edge);
            if (RlModelLink(roof_, edge, LI_PROP_EDGE_POLYS, 1))
                shared_ = edge;
            edge = RlModelNext(roof_, edge, LI_PROP_EDGE_NEXT);
            if (edge == edges_.front())
                break;
        }
        ASSERT_EQ(edges_.size(), 7u);
        ASSERT_NE(shared_, nullptr) << "the shared side knows both squares";
        view_ = LiViewCreate();
        ASSERT_NE(view_, nullptr);
    }
    void TearDown() override
    {
        LiViewSet(nullptr);
        if (view_)
            LiViewDestroy(view_);
        PrimitiveDrawTest::TearDown();
    }
    LtNat32 &Flags(void *edge)
    {
        return *reinterpret_cast<LtNat32 *>(RlModelPlace(roof_, edge, LI_PROP_EDGE_FLAGS));
    }
    void Eye(const std::array<double, 3> &eye)
    {
        const double at[3] = {0, 0, 0}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(view_, eye.data(), at, up, 2, 90), 0u);
        ASSERT_EQ(LiViewSetResolution(view_, 64, 64, 1.0), 0u);
        ASSERT_EQ(LiViewSet(view_), 0u);
    }

    LtPrimitive roof_ = nullptr;
    std::vector<void *> edges_;
    void *shared_ = nullptr;
    LtView view_ = nullptr;
};

TEST_F(EdgeMaskTest, MasksAndTheSilhouetteChooseTheEdgesDrawn)
{
    struct Case
    {
        const char *name;
        LtNat32 show, hide;
        // Flags every edge starts with.
        LtNat32 flags;
        std::array<double, 3> eye;
        // The shared side (pixel 32, 32), the left side (16, 32), and the
        // shared side's silhouette bit afterwards.
        bool shared, left, silhouette;
    } cases[] = {
        {"no masks", 0, 0, 0, {0, 0, 5}, true, true, false},
        {"not-drawn bit", 0, 0, 0x20, {0, 0, 5}, false, false, false},
        {"shown despite the not-drawn bit", 0x20, 0, 0x20, {0, 0, 5}, true, true, false},
        {"hidden", 0, 0x8, 0x8, {0, 0, 5}, false, false, false},
        {"hidden but for silhouettes, eye in front", 0x4, 0x8, 0x8, {0, 0, 5}, true, false, true},
        {"hidden but for silhouettes, eye behind", 0x4, 0x8, 0x8, {0, 0, -5}, true, false, true},
        // Both squares face the eye: no silhouette, and the bit a previous
        // frame left is cleared.
        {"hidden but for silhouettes, both faces seen", 0x4, 0x8, 0x8 | 0x4, {5, 0, 5}, false, false, false},
        // Without the silhouette bit in the show mask the flag stays.
        {"silhouette bit kept without the show bit", 0, 0, 0x4, {5, 0, 5}, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Eye(c.eye));
        state_->edgeShowMask = c.show;
        state_->edgeHideMask = c.hide;
        for (void *edge : edges_)
            Flags(edge) = c.flags;
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(LiOpenGLPrimitiveRender(roof_), 0u);
        EXPECT_EQ(Lit(32, 32), c.shared);
        EXPECT_EQ(Lit(16, 32), c.left);
        EXPECT_EQ((Flags(shared_) & 0x4) != 0, c.silhouette);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

} // namespace
