// Walk in a world that stands on z: a viewpoint that carries no up of its
// own takes the navigator's default world up, entering walk removes the
// camera's roll about that up, the forward key moves level with it by the
// linear speed, and the left key turns about it by the angular speed.
#include <cmath>

#include "NavigatorFixture.h"

namespace
{

using NavTest::NavigatorFixture;

class WalkOnZ : public NavigatorFixture
{
protected:
    // The camera at eye looking at target, rolled by roll radians about its
    // view direction, with no world up part; default world up z.
    void PlaceRolled(LcLPos3f eye, LcLPos3f target, double roll)
    {
        m_nav.SetAndCalcDefault(LcLBox3f(LcLPos3f(-15, -10, -10), LcLPos3f(15, 10, 10)));
        m_nav.SetDefaultLinearSpeed(2.0);
        m_nav.SetDefaultWorldUpVector(LcLUnitVec3f(0, 0, 1));
        LcNvViewPoint vp;
        LcNvCamera camera;
        camera.SetPosition(eye);
        camera.PointAt(target);
        camera.AlignUp(LcLVec3f(0, 0, 1));
        const LcLVec3f dir = camera.ViewDir();
        LcLUnitVec3f axis;
        axis.SetUnitValue(dir[0], dir[1], dir[2]);
        const LcLRotation3f turn(axis, roll);
        camera.SetRotation(camera.GetRotation() * turn);
        vp.SetCamera(camera);
        vp.SetParadigm(LcNvViewPoint::eEXAMINE);
        m_nav.SetViewPoint(vp);
    }
    void Hold(unsigned short key, double seconds)
    {
        m_nav.KeyDown(0, key, 0.0);
        Advance(seconds);
        m_nav.KeyUp(0, key, 0.0);
    }
};

TEST_F(WalkOnZ, EnteringWalkKeepsZUpAndTheKeysMoveLevelAndTurnAboutZ)
{
    PlaceRolled(LcLPos3f(-20, -20, 8), LcLPos3f(0, 0, 0), 0.3);
    ASSERT_FALSE(m_nav.GetViewPoint().HasPart(LcNvViewPoint::eWORLD_UP_VECTOR));
    m_nav.SetParadigm(LcNvViewPoint::eWALK);
    // The roll about z is gone: the camera's right vector is level.
    LcLVec3f right = Camera().RightVector();
    right.Normalize();
    EXPECT_NEAR(right[2], 0.0, 1e-5);
    LcLVec3f up = Camera().UpVector();
    up.Normalize();
    EXPECT_GT(up[2], 0.9);
    const LcLUnitVec3f worldUp = m_nav.GetViewPoint().GetWorldUpVector();
    EXPECT_NEAR(worldUp[2], 1.0, 1e-6);

    const LcLVec3f view0 = Camera().ViewDir();
    LcLVec3f level(view0[0], view0[1], 0.0);
    level.Normalize();
    struct Case
    {
        unsigned short key;
        double forward; // distance along the level view direction
        double turn;    // radians about z, positive to the left
    };
    // Two seconds at 2 per second; a quarter of pi per second.
    const Case cases[] = {
        {NavTest::kForward, 4.0, 0.0},
        {NavTest::kBackward, -4.0, 0.0},
        {NavTest::kLeft, 0.0, M_PI / 2},
        {NavTest::kRight, 0.0, -M_PI / 2},
    };
    for (const Case &c : cases) {
        const LcLPos3f p0 = Camera().GetPosition();
        const LcLVec3f v0 = Camera().ViewDir();
        Hold(c.key, 2.0);
        const LcLVec3f moved = Camera().GetPosition() - p0;
        const LcLVec3f v1 = Camera().ViewDir();
        const LcLVec3f a(v0[0], v0[1], 0.0), b(v1[0], v1[1], 0.0);
        EXPECT_NEAR(moved[2], 0.0, 1e-5) << "key " << c.key;
        const LcLVec3f along = LcLVec3f(a[0], a[1], 0.0) * (1.0 / a.Length());
        EXPECT_NEAR(moved.Dot(along), c.forward, 1e-4) << "key " << c.key;
        EXPECT_NEAR(std::atan2(a.Cross(b)[2], a.Dot(b)), c.turn, 1e-4) << "key " << c.key;
        EXPECT_NEAR(v1[2] / v1.Length(), v0[2] / v0.Length(), 1e-5) << "key " << c.key;
    }
}

} // namespace
