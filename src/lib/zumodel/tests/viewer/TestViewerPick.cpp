// Picking through the viewer: the point PickPixel finds under a pixel is
// the point that OpenGL drew there, as GLU unprojects it from the depth
// read back; rectangles find every fragment they cross; the navigator's
// clip planes enclose the geometry in view, not the whole model.

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "ViewerTestSupport.h"
#include "fragment/LcOaFragment.h"

using namespace viewertest;

namespace
{

class ViewerPickTest : public ViewerTest
{
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;
    static constexpr double kEye = 5.0;

    // A cube round the origin in front of a wide tile at z = -2.
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_partition->AddChild(new CubeGeometry(LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1)));
        m_partition->AddChild(new TileGeometry(0.0, 0.0, -2.0, 12.0, 4, LcLVec3f(0.3, 0.5, 0.7)));
    }

    // The world point OpenGL drew at the pixel (origin bottom left), from
    // the depth of the picture on show and the viewer's world-to-clip matrix.
    LcLPos3f UnprojectDrawn(int x, int y, float *depth)
    {
        ZuglOffscreenContext *gl = m_viewer->GetOffscreenContext();
        gl->MakeCurrent();
        gl->BindBuffer(ZuglOffscreenContext::eFRONT);
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
        gl->BindBuffer(ZuglOffscreenContext::eBACK);
        const LcLMatrix4f &m = m_viewer->GetWorldToClipMatrix();
        GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const GLint viewport[4] = {0, 0, kWidth, kHeight};
        GLdouble p[3] = {0, 0, 0};
        EXPECT_EQ(gluUnProject(x + 0.5, y + 0.5, *depth, identity, &m[0][0], viewport, &p[0], &p[1], &p[2]),
                  GL_TRUE);
        return LcLPos3f(p[0], p[1], p[2]);
    }
};

TEST_F(ViewerPickTest, PickPixelFindsThePointUnprojectedFromTheDepthDrawnThere)
{
    if (!StartViewer(kWidth, kHeight, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ZuglImage image;
    DrawAll(&image);

    // Pixels on the cube's front face, near its edge, and on the tile behind.
    const struct
    {
        int x, y;
        double z;
    } cases[] = {{80, 60, 1.0}, {95, 70, 1.0}, {66, 48, 1.0}, {20, 100, -2.0}, {150, 10, -2.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.x << "," << c.y);
        float depth = 1.0f;
        const LcLPos3f drawn = UnprojectDrawn(c.x, c.y, &depth);
        ASSERT_LT(depth, 1.0f);
        LcLPos3f picked;
        LcOaFragment *fragment = m_viewer->PickPixel(c.x, c.y, 1.0, 0, &picked, 0, 0);
        ASSERT_NE(fragment, nullptr);
        // The pick finds a point of the surface within the pixel, the
        // unprojection the pixel's centre: they may lie half a pixel's
        // footprint apart across the view. Along it, the depth buffer's
        // 24 bits over the range from near to far decide.
        const double half_pixel = 0.5 * 2.0 * (kEye - c.z) * std::tan(0.5) / kHeight;
        EXPECT_NEAR(picked[0], drawn[0], half_pixel * 1.01) << "across";
        EXPECT_NEAR(picked[1], drawn[1], half_pixel * 1.01) << "up";
        EXPECT_NEAR(picked[2], drawn[2], 0.02) << "along";
        EXPECT_NEAR(picked[2], c.z, 1e-6);
        // The pick traversal keeps what it found until the next pick.
        EXPECT_EQ(m_viewer->GetLastPick()->GetPickedShape(), fragment);
    }
}

TEST_F(ViewerPickTest, RectanglesFindTheFragmentsTheyCross)
{
    if (!StartViewer(kWidth, kHeight, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ZuglImage image;
    DrawAll(&image);

    LcUPtrVector<LcOaFragment> found;
    // The whole window crosses both; a corner only the tile.
    EXPECT_EQ(m_viewer->PickBoxIntersecting(&found, LcLBox2f(LcLPos2f(0, 0), LcLPos2f(1, 1)), 0, 0), 1);
    EXPECT_EQ(found.Size(), 2);
    EXPECT_EQ(m_viewer->PickBoxIntersecting(&found, LcLBox2f(LcLPos2f(0, 0), LcLPos2f(0.1, 0.1)), 0, 0), 1);
    EXPECT_EQ(found.Size(), 1);
    // A box of no area picks nothing and leaves the list empty.
    EXPECT_EQ(m_viewer->PickBoxIntersecting(&found, LcLBox2f(LcLPos2f(0.5, 0.5), LcLPos2f(0.5, 0.5)), 0, 0),
              0);
    EXPECT_EQ(found.Size(), 0);

    // PickBox of no area picks its corner pixel; the centre is the cube's face.
    LcLPos3f point;
    ASSERT_NE(m_viewer->PickBox(LcLBox2f(LcLPos2f(0.5, 0.5), LcLPos2f(0.5, 0.5)), 0, &point, 0, 0), nullptr);
    EXPECT_NEAR(point[2], 1.0, 1e-3);
    ASSERT_NE(m_viewer->PickBox(LcLBox2f(LcLPos2f(0.45, 0.45), LcLPos2f(0.55, 0.55)), 0, &point, 0, 0),
              nullptr);
    EXPECT_NEAR(point[2], 1.0, 1e-3);

    // The distance callback measures from the eye to what lies under the box.
    const double d =
        LcOaViewer::DistanceCallback(m_viewer->GetNavigator(), LcNvNavBase::eDISTANCE_DEFAULT,
                                     LcLBox2f(LcLPos2f(0.5, 0.5), LcLPos2f(0.5, 0.5)), m_viewer.get());
    EXPECT_GT(d, 0.0);
    EXPECT_EQ(LcOaViewer::DistanceCallback(m_viewer->GetNavigator(), LcNvNavBase::DistanceType(1),
                                           LcLBox2f(LcLPos2f(0.5, 0.5), LcLPos2f(0.5, 0.5)), m_viewer.get()),
              -1.0);

    // Without a partition nothing is picked and the point stays.
    m_viewer->SetPartition(nullptr);
    LcLPos3f untouched(7, 8, 9);
    EXPECT_EQ(m_viewer->PickPixel(80, 60, 1.0, 0, &untouched, 0, 0), nullptr);
    EXPECT_EQ(untouched[0], 7.0);
    EXPECT_EQ(m_viewer->PickBoxIntersecting(&found, LcLBox2f(LcLPos2f(0, 0), LcLPos2f(1, 1)), 0, 0), 0);
}

// The cube and the tile in view, and a tall box far off to the side that
// stretches the model's box from just before the eye to far behind the tile.
class ViewerClipDistanceTest : public ViewerPickTest
{
protected:
    void SetUp() override
    {
        ViewerPickTest::SetUp();
        m_partition->AddChild(new CubeGeometry(LcLPos3f(50, -1, -40), LcLPos3f(52, 1, 4.9)));
    }

    // The navigator's viewpoint with its near and far set by the viewer's
    // callback.
    LcNvViewPoint Adjusted(const LcNvViewPoint &vp)
    {
        LcNvViewPoint out = vp;
        LcOaViewer::AdjustClipPlanesCallback(m_viewer->GetNavigator(), &out, m_viewer.get());
        return out;
    }
};

TEST_F(ViewerClipDistanceTest, NearAndFarEncloseTheGeometryInViewThatTheClipPlanesLeave)
{
    if (!StartViewer(kWidth, kHeight, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    const LcNvViewPoint vp = m_viewer->GetNavigator()->GetViewPoint();

    // The cube's front face is 4 from the eye, the tile 7; the navigator
    // then widens the range by a thousandth at each end. The model's box
    // would have given about 0.1 and 45.
    LcNvViewPoint out = Adjusted(vp);
    EXPECT_NEAR(out.GetCamera().GetNear(), 4.0 * 0.999, 1e-9);
    EXPECT_NEAR(out.GetCamera().GetFar(), 7.0 * 1.001, 1e-9);
    EXPECT_DOUBLE_EQ(out.GetCamera().GetAspectRatio(), double(kWidth) / kHeight);

    // A clip plane that cuts the cube away leaves the tile alone in view;
    // a disabled plane changes nothing.
    m_viewer->SetClipPlaneData(1, LcLPlane3f(LcLUnitVec3f(0.0, 0.0, -1.0), 1.5));
    out = Adjusted(vp);
    EXPECT_NEAR(out.GetCamera().GetNear(), 4.0 * 0.999, 1e-9);
    m_viewer->SetClipPlaneEnabled(1, 1);
    out = Adjusted(vp);
    EXPECT_NEAR(out.GetCamera().GetNear(), 7.0 * 0.999, 1e-9);
    EXPECT_NEAR(out.GetCamera().GetFar(), 7.0 * 1.001, 1e-9);
    m_viewer->SetClipPlaneEnabled(1, 0);

    // Moved in front of the tall box, it is all that is in view (its box
    // is held in single precision).
    LcNvViewPoint aside = vp;
    aside.EditCamera()->SetPosition(LcLPos3f(51, 0, 10));
    out = Adjusted(aside);
    EXPECT_NEAR(out.GetCamera().GetNear(), 5.1 * 0.999, 1e-5);
    EXPECT_NEAR(out.GetCamera().GetFar(), 50.0 * 1.001, 1e-5);

    // Looking away from everything, the model's box stands in.
    LcNvViewPoint away = vp;
    away.EditCamera()->SetPosition(LcLPos3f(200, 0, 5));
    out = Adjusted(away);
    EXPECT_GT(out.GetCamera().GetFar(), out.GetCamera().GetNear());
}

TEST_F(ViewerClipDistanceTest, EachFitFindsTheSamePlanesWhateverFitsCameBefore)
{
    if (!StartViewer(kWidth, kHeight, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    const LcNvViewPoint vp = m_viewer->GetNavigator()->GetViewPoint();
    // Views whose walks go different ways through the model: face on, in
    // front of the tall box, turned towards it, and looking away.
    const LcLPos3f positions[] = {LcLPos3f(0, 0, 5), LcLPos3f(51, 0, 10), LcLPos3f(20, 0, 30),
                                  LcLPos3f(200, 0, 5)};
    constexpr int kViews = 4;
    double nears[kViews], fars[kViews];
    for (int i = 0; i < kViews; ++i) {
        LcNvViewPoint v = vp;
        v.EditCamera()->SetPosition(positions[i]);
        const LcNvViewPoint out = Adjusted(v);
        nears[i] = out.GetCamera().GetNear();
        fars[i] = out.GetCamera().GetFar();
    }
    EXPECT_NEAR(nears[0], 4.0 * 0.999, 1e-9);
    EXPECT_NEAR(fars[0], 7.0 * 1.001, 1e-9);
    EXPECT_NEAR(nears[1], 5.1 * 0.999, 1e-5);
    EXPECT_NEAR(fars[1], 50.0 * 1.001, 1e-5);
    // Again in the other order and then each twice running: the viewer's
    // fits share their working memory, and what one leaves in it must not
    // move the planes of the next by a single bit.
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 2 * kViews; ++k) {
            const int i = pass == 0 ? kViews - 1 - k % kViews : k / 2;
            SCOPED_TRACE(testing::Message() << "pass " << pass << " view " << i);
            LcNvViewPoint v = vp;
            v.EditCamera()->SetPosition(positions[i]);
            const LcNvViewPoint out = Adjusted(v);
            EXPECT_EQ(out.GetCamera().GetNear(), nears[i]);
            EXPECT_EQ(out.GetCamera().GetFar(), fars[i]);
        }
}

TEST_F(ViewerClipDistanceTest, AnOrthographicViewFromOutsideMovesUpToTheGeometryInView)
{
    if (!StartViewer(kWidth, kHeight, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    LcNvNavigator *nav = m_viewer->GetNavigator();
    nav->SetBoundingBox(m_partition->GetBoundingBox());
    LcNvViewPoint vp = nav->GetViewPoint();
    vp.EditCamera()->SetProjection(LcNvCamera::eORTHOGRAPHIC);
    vp.EditCamera()->SetHeightField(10.0);
    vp.EditCamera()->SetPosition(LcLPos3f(0, 0, 100));

    // Focal distances that stay in front of the camera, and one that the
    // move would put behind it.
    for (double focal : {150.0, 50.0}) {
        SCOPED_TRACE(focal);
        vp.SetFocalDistance(focal);
        const LcNvViewPoint out = Adjusted(vp);
        // Before the move near and far enclosed the cube's front face at 99
        // and the tile at 102.
        const double near = 99.0 * 0.999;
        const double far = 102.0 * 1.001;
        const double m = near - (far - near) * 0.01;
        const LcNvCamera &c = out.GetCamera();
        EXPECT_NEAR(c.GetPosition()[2], 100.0 - m, 1e-9);
        EXPECT_NEAR(c.GetNear(), (far - near) * 0.01, 1e-9);
        EXPECT_NEAR(c.GetFar(), far - m, 1e-9);
        if (focal - m >= 0.0) {
            ASSERT_TRUE(out.HasPart(LcNvViewPoint::eFOCAL_DISTANCE));
            EXPECT_NEAR(out.GetFocalDistance(), focal - m, 1e-9);
        } else
            EXPECT_FALSE(out.HasPart(LcNvViewPoint::eFOCAL_DISTANCE));
    }

    // From inside the model's box the camera stays where it is.
    vp.EditCamera()->SetPosition(LcLPos3f(0, 0, 3));
    const LcNvViewPoint inside = Adjusted(vp);
    EXPECT_EQ(inside.GetCamera().GetPosition()[2], 3.0);
}

TEST_F(ViewerClipDistanceTest, TheCameraTakesTheWindowsAspectAsTheMappingSays)
{
    if (!StartViewer(kWidth, kHeight, kEye))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    const double a = double(kWidth) / kHeight; // 4:3
    const double r = 2.0;                      // the camera's own, wider
    const struct
    {
        LcOaViewer::AspectMapping mapping;
        LcNvCamera::Projection projection;
        double aspect, height;
    } cases[] = {
        {LcOaViewer::eASPECT_FOLLOW_WINDOW, LcNvCamera::ePERSPECTIVE, a, 0.8},
        {LcOaViewer::eASPECT_KEEP_WIDTH, LcNvCamera::ePERSPECTIVE, a, 2.0 * std::atan(std::tan(0.4) * r / a)},
        {LcOaViewer::eASPECT_KEEP_WIDTH, LcNvCamera::eORTHOGRAPHIC, a, 0.8 * r / a},
        {LcOaViewer::eASPECT_AS_VIEWPOINT, LcNvCamera::ePERSPECTIVE, r, 0.8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mapping " << c.mapping << " projection " << c.projection);
        m_viewer->SetAspectMapping(c.mapping);
        LcNvViewPoint vp = m_viewer->GetNavigator()->GetViewPoint();
        vp.EditCamera()->SetProjection(c.projection);
        vp.EditCamera()->SetAspectRatio(r);
        vp.EditCamera()->SetHeightField(0.8);
        const LcNvViewPoint out = Adjusted(vp);
        EXPECT_DOUBLE_EQ(out.GetCamera().GetAspectRatio(), c.aspect);
        EXPECT_NEAR(out.GetCamera().GetHeightField(), c.height, 1e-12);
    }
}

} // namespace
