// Walking through a model with the viewer's own navigator: every move the
// navigator makes goes through the viewer's view correction, so the eye
// keeps its height above the floor and stops at a wall; in third person the
// viewer draws the walker's body where the eye is.

#include <cmath>

#include "ViewerTestSupport.h"
#include "avatar/LcOaAvatar.h"
#include "avatar/LcOaAvatarSet.h"
#include "correct/LcOaViewCorrect.h"

using namespace viewertest;

namespace
{

class ViewerWalkTest : public ViewerTest
{
protected:
    static constexpr double kR = 0.25;
    static constexpr double kH = 1.7;
    static constexpr double kE = 0.15;
    static constexpr double kWallZ = -3.0;

    void SetUp() override
    {
        ViewerTest::SetUp();
        LcOaAvatar::Initialise();
        // A floor with its top at y = 0 and a wall across the way ahead.
        m_partition->AddChild(
            new CubeGeometry(LcLPos3f(-10, -0.2, -10), LcLPos3f(10, 0, 10), LcLVec3f(0.6, 0.6, 0.6)));
        m_partition->AddChild(new CubeGeometry(LcLPos3f(-10, 0, kWallZ - 0.2), LcLPos3f(10, 3, kWallZ),
                                               LcLVec3f(0.8, 0.5, 0.3)));
    }
    void TearDown() override
    {
        ViewerTest::TearDown();
        LcOaAvatar::Terminate();
    }

    // The walker standing on the floor at (x, z), looking down -z, its eye
    // put there by a jump (not corrected).
    void PlaceWalker(double x, double z, LcNvViewer::CameraMode mode)
    {
        LcNvNavigator *nav = m_viewer->GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        vp.EditCamera()->SetPosition(LcLPos3f(x, kH - kE, z));
        vp.EditCamera()->SetRotation(LcLRotation3f());
        LcNvViewer body;
        body.SetRadius(kR);
        body.SetHeight(kH);
        body.SetActualHeight(kH);
        body.SetEyeHeightOffset(kE);
        body.SetCollisionDetection(1);
        body.SetGravity(1);
        body.SetCameraMode(mode);
        body.SetFirstToThirdDistance(3.0);
        body.SetFirstToThirdAngle(0.3);
        body.SetFirstToThirdParam(1.0);
        vp.SetViewer(body);
        vp.SetParadigm(LcNvViewPoint::eWALK);
        vp.SetWorldUpVector(LcLUnitVec3f(0, 1, 0));
        nav->SetViewPoint(vp);
    }

    // One step of the navigator: the live viewpoint moves by d and the
    // viewer's callback corrects it.
    void Step(const LcLVec3f &d)
    {
        LcNvNavigator *nav = m_viewer->GetNavigator();
        LcNvViewPoint *vp = nav->BeginEditing();
        vp->EditCamera()->SetPosition(vp->GetPosition() + d);
        nav->EndEditing(0);
    }
};

TEST_F(ViewerWalkTest, TheNavigatorsStepsKeepTheEyeAboveTheFloorAndStopAtTheWall)
{
    if (!StartViewer(160, 120))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    PlaceWalker(0.0, 0.0, LcNvViewer::eFIRST_PERSON);
    LcNvNavigator *nav = m_viewer->GetNavigator();
    // Without a measured frame gravity steps by the target frame time.
    Step(LcLVec3f(0.0, 0.0, -0.1));
    EXPECT_DOUBLE_EQ(m_viewer->GetViewCorrect()->GetFrameTime(), m_viewer->GetTargetFrameTime());

    // Straight at the wall, a little downhill as a mouse drag might go:
    // the eye stays 1.55 above the floor and the body stops a radius from
    // the wall, however many steps are taken.
    for (int i = 0; i < 60; ++i) {
        Step(LcLVec3f(0.0, -0.02, -0.1));
        const LcLPos3f &eye = nav->GetViewPoint().GetPosition();
        ASSERT_NEAR(eye[1], kH - kE, 1e-3) << "step " << i;
        ASSERT_GE(eye[2], kWallZ + kR - 1e-6) << "step " << i;
    }
    EXPECT_NEAR(nav->GetViewPoint().GetPosition()[2], kWallZ + kR, 0.01);

    // Along the wall at a slant, the body slides sideways and stays off it.
    const double x0 = nav->GetViewPoint().GetPosition()[0];
    for (int i = 0; i < 20; ++i)
        Step(LcLVec3f(0.1, 0.0, -0.1));
    EXPECT_GT(nav->GetViewPoint().GetPosition()[0], x0 + 1.5);
    EXPECT_GE(nav->GetViewPoint().GetPosition()[2], kWallZ + kR - 1e-6);
    EXPECT_EQ(m_viewer->GetViewCorrect()->IsEmbedded(), 0);

    // A drawn frame still shows the wall ahead, lit.
    ZuglImage image;
    DrawAll(&image);
    EXPECT_GT(image.GetPixel(80, 60)[0], 40);
}

TEST_F(ViewerWalkTest, InThirdPersonTheBodyIsDrawnWhereTheEyeIs)
{
    if (!StartViewer(160, 120))
        GTEST_SKIP() << "no off-screen OpenGL: " << m_viewer->GetErrorText();
    ASSERT_EQ(m_partition->Update(), 1);
    LcOaAvatarSet avatars;
    m_viewer->SetAvatarSet(&avatars);
    auto blue = [](const unsigned char *p) { return p[2] > 80 && p[2] > 2 * p[0] && p[2] > 2 * p[1]; };
    auto count = [&](const ZuglImage &image) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += blue(image.GetPixel(x, y));
        return n;
    };

    // No avatar of the body's name: the collision volume stands in, blue,
    // in the lower middle of the view from behind and above the eye.
    PlaceWalker(0.0, 2.0, LcNvViewer::eTHIRD_PERSON);
    ZuglImage third;
    DrawAll(&third);
    KeepPicture(third, "third-person");
    EXPECT_GT(count(third), 50);
    EXPECT_TRUE(blue(third.GetPixel(80, 75)));

    // In first person nothing of the body is drawn.
    PlaceWalker(0.0, 2.0, LcNvViewer::eFIRST_PERSON);
    ZuglImage first;
    DrawAll(&first);
    EXPECT_EQ(count(first), 0);
    m_viewer->SetAvatarSet(nullptr);
}

} // namespace
