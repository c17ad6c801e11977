// View correction against real partitions of boxes, picked through their
// runtime hierarchy: the eye's height over a floor, crouching under a beam,
// sliding along walls without ever passing through them, falling under
// gravity, climbing steps, the third-person camera pulled in by a wall, and
// the resets of the navigator's special cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "avatar/LcOaCollisionVolume.h"
#include "correct/LcOaViewCorrect.h"
#include "navigation/LcNvNavBase.h"
#include "node/LcOcContext.h"
#include "partition/PartitionTestSupport.h"
#include "viewpoint/LcNvViewPoint.h"

using parttest::Box;
using parttest::BoxGeometry;

namespace
{

// The body of the examples: radius 0.25, height 1.7, eye 0.15 below the top.
constexpr double kR = 0.25;
constexpr double kH = 1.7;
constexpr double kE = 0.15;
constexpr double kEye = kH - kE;
constexpr double kGravity = 9.81;
// The sweep backs a contact off by a thousandth of the radius, so a body
// resting on something stands that much above it.
constexpr double kTol = 2e-3;

class ViewCorrectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUTime::Initialise();
        LcOaViewCorrect::Initialise();
        LcNvNavBase::Initialise();
        m_partition = new LcOaPartition;
        m_partition->Ref();
        m_correct = std::make_unique<LcOaViewCorrect>(&m_context);
        m_correct->SetNavigator(&m_nav);
        m_correct->SetPartition(m_partition);
    }

    void TearDown() override
    {
        m_correct.reset();
        m_partition->Unref();
        LcNvNavBase::Terminate();
        LcOaViewCorrect::Terminate();
        LcUTime::Terminate();
    }

    void Add(const LcLBox3f &box) { m_partition->AddChild(new BoxGeometry(box)); }
    // A floor whose top is at height y.
    void AddFloor(double y = 0.0, double x0 = -20.0, double x1 = 20.0)
    {
        Add(Box(x0, y - 1.0, -20, x1, y, 20));
    }

    // A walking viewer standing with its eye at (x, eyeHeight, z), looking
    // down -z, y up.
    static LcNvViewPoint Walker(double x, double eyeHeight, double z, int autoCrouch = 0, int gravity = 1)
    {
        LcNvViewPoint vp;
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(x, eyeHeight, z));
        vp.SetCamera(camera);
        LcNvViewer viewer;
        viewer.SetRadius(kR);
        viewer.SetHeight(kH);
        viewer.SetActualHeight(kH);
        viewer.SetEyeHeightOffset(kE);
        viewer.SetCollisionDetection(1);
        viewer.SetAutoCrouch(autoCrouch);
        viewer.SetGravity(gravity);
        viewer.SetGravityValue(kGravity);
        vp.SetViewer(viewer);
        vp.SetParadigm(LcNvViewPoint::eWALK);
        vp.SetWorldUpVector(LcLUnitVec3f(0.0, 1.0, 0.0));
        return vp;
    }

    // One navigation step: the navigator moves the eye by delta and the
    // correction adjusts the result.
    void Step(LcNvViewPoint *vp, const LcLVec3f &delta, int jump = 0)
    {
        const LcNvViewPoint from = *vp;
        vp->EditCamera()->SetPosition(vp->GetPosition() + delta);
        const unsigned long before = m_correct->GetSweepCount();
        m_correct->CorrectView(from, vp, jump);
        // Six for the move, one for the drop, one for the room above and
        // one for the third-person camera.
        ASSERT_LE(m_correct->GetSweepCount() - before, 9u);
    }

    LcOcContext m_context;
    LcNvNavBase m_nav;
    LcOaPartition *m_partition = nullptr;
    std::unique_ptr<LcOaViewCorrect> m_correct;
};

double Eye(const LcNvViewPoint &vp, int axis)
{
    return vp.GetPosition()[axis];
}

} // namespace

TEST_F(ViewCorrectTest, WalkingKeepsTheEyeAtItsHeightAboveTheFloor)
{
    AddFloor(0.0);
    for (int autoCrouch : {0, 1}) {
        SCOPED_TRACE(autoCrouch ? "crouching sphere" : "standing ellipsoid");
        LcNvViewPoint vp = Walker(0.0, kEye, 0.0, autoCrouch);
        for (int i = 0; i < 20; ++i) {
            Step(&vp, LcLVec3f(0.1, 0.0, -0.05));
            ASSERT_NEAR(Eye(vp, 1), kEye, kTol) << "step " << i;
            EXPECT_DOUBLE_EQ(vp.GetViewer().GetActualHeight(), kH);
        }
        EXPECT_NEAR(Eye(vp, 0), 2.0, 1e-9);
        EXPECT_NEAR(Eye(vp, 2), -1.0, 1e-9);
        EXPECT_EQ(m_correct->IsEmbedded(), 0);
    }
}

// A model whose up is z, the navigator's default: the viewpoint carries no
// up of its own and gets the default from the first correction.
TEST_F(ViewCorrectTest, AModelWithZUpIsWalkedTheSameWay)
{
    Add(Box(-20, -20, -1.0, 20, 20, 0.0)); // floor
    Add(Box(1.0, -20, 1.2, 1.5, 20, 1.5)); // beam
    Add(Box(3.0, -20, 0.0, 3.2, 20, 3.0)); // wall
    m_nav.SetDefaultWorldUpVector(LcLUnitVec3f(0.0, 0.0, 1.0));
    for (int autoCrouch : {0, 1}) {
        SCOPED_TRACE(autoCrouch ? "crouching sphere" : "standing ellipsoid");
        LcNvViewPoint vp = Walker(-2.0, 0.0, kEye, autoCrouch);
        vp.RemovePart(LcNvViewPoint::eWORLD_UP_VECTOR);
        double lowest = kEye;
        for (int i = 0; i < 60; ++i) {
            Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
            lowest = std::min(lowest, Eye(vp, 2));
            ASSERT_LE(Eye(vp, 0), 3.0 - kR + 1e-6);
        }
        EXPECT_TRUE(vp.HasPart(LcNvViewPoint::eWORLD_UP_VECTOR));
        EXPECT_EQ(vp.GetWorldUpVector()[2], 1.0);
        EXPECT_NEAR(Eye(vp, 2), kEye, kTol);
        EXPECT_NEAR(Eye(vp, 1), 0.0, 1e-9);
        if (autoCrouch) {
            // Ducked under the beam and reached the wall.
            EXPECT_NEAR(lowest, 1.05, kTol);
            EXPECT_NEAR(Eye(vp, 0), 3.0 - kR, 0.01);
        } else {
            // Stopped by the beam.
            EXPECT_NEAR(Eye(vp, 0), 1.0 - kR, 0.05);
        }
    }
}

TEST_F(ViewCorrectTest, AutoCrouchDucksUnderALowBeamAndStandsUpAgain)
{
    AddFloor(0.0);
    // A beam whose underside is 1.2 above the floor, across the path.
    Add(Box(2.0, 1.2, -20, 3.0, 1.5, 20));
    LcNvViewPoint vp = Walker(0.0, kEye, 0.0, 1);
    bool crouched = false;
    for (int i = 0; i < 60; ++i) {
        Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
        const double x = Eye(vp, 0);
        ASSERT_NEAR(x, 0.1 * (i + 1), 1e-9) << "the beam never blocks a crouching body";
        if (x > 2.0 - 1e-6 && x < 3.0 + 1e-6) {
            // Fully beneath the beam: 1.2 tall, the eye 1.05 above the floor.
            ASSERT_NEAR(vp.GetViewer().GetActualHeight(), 1.2, kTol) << "x " << x;
            ASSERT_NEAR(Eye(vp, 1), 1.05, kTol) << "x " << x;
            crouched = true;
        }
        if (x > 3.0 + kR + 0.05 || x < 2.0 - kR - 0.05) {
            ASSERT_NEAR(vp.GetViewer().GetActualHeight(), kH, kTol) << "x " << x;
            ASSERT_NEAR(Eye(vp, 1), kEye, kTol) << "x " << x;
        }
    }
    EXPECT_TRUE(crouched);

    // Without auto crouch the standing body stops at the beam.
    vp = Walker(0.0, kEye, 0.0, 0);
    for (int i = 0; i < 60; ++i)
        Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
    EXPECT_LT(Eye(vp, 0), 2.0);
    EXPECT_GT(Eye(vp, 0), 2.0 - kR - 0.05);
    EXPECT_NEAR(Eye(vp, 1), kEye, kTol);
}

TEST_F(ViewCorrectTest, SwitchingAutoCrouchOnFitsTheBodyUnderTheCeiling)
{
    AddFloor(0.0);
    Add(Box(-5.0, 1.2, -5.0, 5.0, 1.5, 5.0));
    // The standing body's head is inside the ceiling; turning on the spot
    // with auto crouch switched on fits it between floor and ceiling.
    LcNvViewPoint from = Walker(0.0, kEye, 0.0, 0);
    LcNvViewPoint to = from;
    to.EditViewer()->SetAutoCrouch(1);
    m_correct->CorrectView(from, &to, 0);
    EXPECT_NEAR(to.GetViewer().GetActualHeight(), 1.2, kTol);
    EXPECT_NEAR(Eye(to, 1), 1.05, kTol);

    // Auto crouch already on before: nothing to fit.
    LcNvViewPoint again = to;
    again.EditCamera()->SetPosition(LcLPos3f(0.0, kEye, 0.0));
    LcNvViewPoint before = again;
    m_correct->CorrectView(before, &again, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Eye(again, k), Eye(before, k));
}

namespace
{

struct WallMove
{
    const char *name;
    LcLVec3f start; // eye x, z (y ignored)
    LcLVec3f move;  // per step
    int steps;
    double wantX; // the eye's final x
    double wantZ; // the eye's final z
};

} // namespace

TEST_F(ViewCorrectTest, WallsStopTheBodyAndItSlidesAlongThem)
{
    AddFloor(0.0);
    // A wall whose near face is at x = 3, and a thin one at x = -3 whose
    // near face is at x = -3.
    Add(Box(3.0, 0.0, -20, 3.2, 3.0, 20));
    Add(Box(-3.02, 0.0, -20, -3.0, 3.0, 20));
    const double stop = 3.0 - kR;
    const WallMove moves[] = {
        {"straight at the wall", {0, 0, 0}, {0.5, 0, 0}, 12, stop, 0.0},
        {"one move longer than the body", {0, 0, 0}, {8.0, 0, 0}, 1, stop, 0.0},
        {"through the thin wall in one move", {0, 0, 0}, {-10.0, 0, 0}, 1, -stop, 0.0},
        {"at 45 degrees: the rest slides along", {0, 0, 0}, {4.0, 0, 4.0}, 1, stop, 4.0},
        {"grazing, many small steps", {2.5, 0, 0}, {0.1, 0, 0.02}, 50, stop, 1.0},
        {"grazing, one long move", {2.5, 0, 0}, {5.0, 0, 1.0}, 1, stop, 1.0},
        {"along the wall, touching it", {stop, 0, 0}, {0.0, 0, 0.5}, 10, stop, 5.0},
        {"away from the wall", {stop, 0, 0}, {-0.5, 0, 0}, 2, stop - 1.0, 0.0},
    };
    for (int autoCrouch : {0, 1}) {
        for (const WallMove &m : moves) {
            SCOPED_TRACE(std::string(m.name) + (autoCrouch ? " (sphere)" : " (ellipsoid)"));
            LcNvViewPoint vp = Walker(m.start[0], kEye, m.start[2], autoCrouch);
            for (int i = 0; i < m.steps; ++i) {
                Step(&vp, m.move);
                // Never into or beyond either wall.
                ASSERT_LE(Eye(vp, 0), stop + 1e-6) << "step " << i;
                ASSERT_GE(Eye(vp, 0), -stop - 1e-6) << "step " << i;
                ASSERT_NEAR(Eye(vp, 1), kEye, kTol) << "step " << i;
            }
            EXPECT_NEAR(Eye(vp, 0), m.wantX, 0.01);
            EXPECT_NEAR(Eye(vp, 2), m.wantZ, 0.01);
            EXPECT_EQ(m_correct->IsEmbedded(), 0);
        }
    }
}

// Random steps, many longer than the body, in a closed room of thin walls
// with a column in the middle: the body never leaves the room and never
// enters the column.
TEST_F(ViewCorrectTest, ARandomWalkNeverPassesThroughThinWallsOrAColumn)
{
    AddFloor(0.0);
    Add(Box(-5.05, 0.0, -5.05, 5.05, 3.0, -5.0));
    Add(Box(-5.05, 0.0, 5.0, 5.05, 3.0, 5.05));
    Add(Box(-5.05, 0.0, -5.0, -5.0, 3.0, 5.0));
    Add(Box(5.0, 0.0, -5.0, 5.05, 3.0, 5.0));
    Add(Box(-0.3, 0.0, -0.3, 0.3, 3.0, 0.3));
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
    std::uniform_real_distribution<double> length(0.0, 3.0);
    for (int autoCrouch : {0, 1}) {
        SCOPED_TRACE(autoCrouch ? "sphere" : "ellipsoid");
        LcNvViewPoint vp = Walker(2.0, kEye, 2.0, autoCrouch);
        for (int i = 0; i < 3000; ++i) {
            const double a = angle(random);
            const double l = length(random);
            Step(&vp, LcLVec3f(l * std::cos(a), 0.0, l * std::sin(a)));
            const double x = Eye(vp, 0);
            const double z = Eye(vp, 2);
            ASSERT_LE(std::fabs(x), 5.0 - kR + 1e-6) << "step " << i;
            ASSERT_LE(std::fabs(z), 5.0 - kR + 1e-6) << "step " << i;
            const double dx = std::max(std::fabs(x) - 0.3, 0.0);
            const double dz = std::max(std::fabs(z) - 0.3, 0.0);
            ASSERT_GE(std::sqrt(dx * dx + dz * dz), kR - 1e-6) << "step " << i;
            ASSERT_NEAR(Eye(vp, 1), kEye, kTol) << "step " << i;
            ASSERT_EQ(m_correct->IsEmbedded(), 0) << "step " << i;
        }
    }
}

TEST_F(ViewCorrectTest, ACornerHoldsTheBodyInIt)
{
    AddFloor(0.0);
    Add(Box(3.0, 0.0, -20, 3.2, 3.0, 20));
    Add(Box(-20, 0.0, -3.2, 20, 3.0, -3.0));
    for (int autoCrouch : {0, 1}) {
        SCOPED_TRACE(autoCrouch ? "sphere" : "ellipsoid");
        LcNvViewPoint vp = Walker(0.0, kEye, 0.0, autoCrouch);
        for (int i = 0; i < 10; ++i) {
            Step(&vp, LcLVec3f(1.0, 0.0, -0.7));
            ASSERT_LE(Eye(vp, 0), 3.0 - kR + 1e-6);
            ASSERT_GE(Eye(vp, 2), -3.0 + kR - 1e-6);
        }
        EXPECT_NEAR(Eye(vp, 0), 3.0 - kR, 0.01);
        EXPECT_NEAR(Eye(vp, 2), -3.0 + kR, 0.01);
    }
}

TEST_F(ViewCorrectTest, WalkingOffAnEdgeFallsUnderGravityUntilItLands)
{
    // A platform ending at x = 1, and a floor 10 below it.
    Add(Box(-5.0, -1.0, -5.0, 1.0, 0.0, 5.0));
    Add(Box(-20.0, -11.0, -20.0, 20.0, -10.0, 20.0));
    m_correct->SetFrameTime(0.1);
    LcNvViewPoint vp = Walker(0.0, kEye, 0.0, 1);
    int fallingFrames = 0;
    for (int i = 0; i < 40; ++i) {
        const double before = Eye(vp, 1);
        const double t0 = m_correct->GetFallTime();
        Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
        const double t1 = m_correct->GetFallTime();
        if (t1 > 0.0) {
            // Still falling freely: the eye went down by the distance fallen
            // during this frame, without a speed limit.
            ++fallingFrames;
            EXPECT_NEAR(t1, t0 + 0.1, 1e-12);
            EXPECT_NEAR(before - Eye(vp, 1), 0.5 * kGravity * (t1 * t1 - t0 * t0), 1e-9) << "frame " << i;
            EXPECT_NEAR(m_correct->GetFallDistance(), 0.5 * kGravity * t1 * t1, 1e-9);
        }
    }
    // Ten metres take about 1.4 s: several frames of falling, then landed.
    EXPECT_GE(fallingFrames, 10);
    EXPECT_EQ(m_correct->GetFallTime(), 0.0);
    EXPECT_NEAR(Eye(vp, 1), -10.0 + kEye, kTol);

    // Without gravity the body does not fall off the edge.
    vp = Walker(0.0, kEye, 0.0, 1, 0);
    for (int i = 0; i < 40; ++i)
        Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
    EXPECT_NEAR(Eye(vp, 1), kEye, kTol);
}

// The sphere of a walking body is one radius above its feet: a step lower
// than that passes beneath it and the body ends standing on the step without
// being slowed. A step between one and two radii meets the sphere below its
// centre, so the sphere slides up over the edge and the body climbs
// it (as it walks up a ramp); a step at the sphere's centre or higher stops
// the body.
TEST_F(ViewCorrectTest, StepsBelowTheSphereAreClimbedStepsAtItsCentreBlock)
{
    enum Outcome
    {
        ePASSES_BENEATH,
        eCLIMBED_OVER_THE_EDGE,
        eBLOCKED
    };
    const struct
    {
        double height;
        Outcome outcome;
    } cases[] = {{0.1, ePASSES_BENEATH},         {0.2, ePASSES_BENEATH}, {0.3, eCLIMBED_OVER_THE_EDGE},
                 {0.45, eCLIMBED_OVER_THE_EDGE}, {0.6, eBLOCKED},        {1.0, eBLOCKED}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        LcOaPartition *steps = new LcOaPartition;
        steps->Ref();
        m_correct->SetPartition(steps);
        steps->AddChild(new BoxGeometry(Box(-20, -1.0, -20, 20, 0.0, 20)));
        steps->AddChild(new BoxGeometry(Box(2.0, 0.0, -5.0, 8.0, c.height, 5.0)));
        LcNvViewPoint vp = Walker(0.0, kEye, 0.0, 1);
        for (int i = 0; i < 40; ++i)
            Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
        switch (c.outcome) {
        case ePASSES_BENEATH:
            EXPECT_NEAR(Eye(vp, 0), 4.0, 1e-9);
            EXPECT_NEAR(Eye(vp, 1), c.height + kEye, kTol);
            break;
        case eCLIMBED_OVER_THE_EDGE:
            EXPECT_LE(Eye(vp, 0), 4.0 + 1e-9);
            EXPECT_GT(Eye(vp, 0), 3.5);
            EXPECT_NEAR(Eye(vp, 1), c.height + kEye, kTol);
            break;
        case eBLOCKED:
            EXPECT_LE(Eye(vp, 0), 2.0 - kR + 1e-6);
            EXPECT_NEAR(Eye(vp, 1), kEye, kTol);
            break;
        }
        m_correct->SetPartition(m_partition);
        steps->Unref();
    }
}

TEST_F(ViewCorrectTest, AWallBehindPullsTheThirdPersonCameraInAndItEasesBackOut)
{
    AddFloor(0.0);
    // The viewer looks down -z; the third-person camera is 3 behind it, on
    // +z, with a wall at z = 1.5 in the way.
    Add(Box(-20, 0.0, 1.5, 20, 4.0, 1.7));
    LcNvViewPoint vp = Walker(0.0, kEye, 0.0, 1);
    LcNvViewer *viewer = vp.EditViewer();
    viewer->SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    viewer->SetFirstToThirdDistance(3.0);
    viewer->SetFirstToThirdAngle(0.0);
    const double want = (1.5 - 0.5 * kR) / 3.0;
    double param = 1.0;
    for (int i = 0; i < 20; ++i) {
        Step(&vp, LcLVec3f(0.01, 0.0, 0.0));
        const double now = vp.GetViewer().GetFirstToThirdParam();
        // Falls by at most a tenth per correction.
        ASSERT_GE(now, param * 0.9 - 1e-12);
        ASSERT_LE(now, param + 1e-12);
        param = now;
    }
    EXPECT_NEAR(param, want, 0.01);
    // The render camera stands in front of the wall.
    EXPECT_LT(vp.GetRenderCamera().GetPosition()[2], 1.5);

    // Walking away from the wall, the camera climbs back to its full
    // distance by at most a ninth per correction.
    for (int i = 0; i < 30; ++i) {
        Step(&vp, LcLVec3f(0.0, 0.0, -0.5));
        const double now = vp.GetViewer().GetFirstToThirdParam();
        ASSERT_LE(now, param * (10.0 / 9.0) + 1e-12);
        ASSERT_GE(now, param - 1e-12);
        param = now;
    }
    EXPECT_DOUBLE_EQ(param, 1.0);
}

TEST_F(ViewCorrectTest, SpecialCasesOfTheNavigator)
{
    AddFloor(0.0);
    Add(Box(3.0, 0.0, -20, 3.2, 3.0, 20));
    Add(Box(-20, 1.2, -20, -2.0, 1.5, 20)); // a low ceiling for x < -2

    // Turning on the spot runs no correction: the eye may even float.
    LcNvViewPoint vp = Walker(0.0, 5.0, 0.0, 1);
    LcNvViewPoint from = vp;
    vp.EditCamera()->SetRotation(LcLRotation3f(LcLUnitVec3f(0.0, 1.0, 0.0), 0.5));
    m_correct->CorrectView(from, &vp, 0);
    EXPECT_EQ(Eye(vp, 1), 5.0);

    // A jump is not corrected, even through a wall.
    vp = Walker(0.0, kEye, 0.0, 0);
    Step(&vp, LcLVec3f(10.0, 0.0, 0.0), 1);
    EXPECT_EQ(Eye(vp, 0), 10.0);

    // A jump ends a fall.
    vp = Walker(10.0, 20.0, 0.0, 0);
    Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
    EXPECT_GT(m_correct->GetFallTime(), 0.0);
    Step(&vp, LcLVec3f(0.1, 0.0, 0.0), 1);
    EXPECT_EQ(m_correct->GetFallTime(), 0.0);
    EXPECT_EQ(m_correct->GetFallDistance(), 0.0);

    // A radius of 0 leaves the move uncorrected, but the body stands and the
    // third-person camera is reset.
    vp = Walker(0.0, kEye, 0.0, 1);
    vp.EditViewer()->SetRadius(0.0);
    vp.EditViewer()->SetActualHeight(1.0);
    vp.EditViewer()->SetFirstToThirdParam(0.3);
    Step(&vp, LcLVec3f(10.0, 0.0, 0.0));
    EXPECT_EQ(Eye(vp, 0), 10.0);
    EXPECT_EQ(vp.GetViewer().GetActualHeight(), kH);
    EXPECT_EQ(vp.GetViewer().GetFirstToThirdParam(), 1.0);

    // Switching collision off while crouched stands the body up at once,
    // feet in place, whatever is above.
    vp = Walker(-1.0, kEye, 0.0, 1);
    for (int i = 0; i < 20; ++i)
        Step(&vp, LcLVec3f(-0.1, 0.0, 0.0));
    ASSERT_NEAR(vp.GetViewer().GetActualHeight(), 1.2, kTol);
    const double feet = Eye(vp, 1) + kE - vp.GetViewer().GetActualHeight();
    from = vp;
    vp.EditViewer()->SetCollisionDetection(0);
    m_correct->CorrectView(from, &vp, 0);
    EXPECT_EQ(vp.GetViewer().GetActualHeight(), kH);
    EXPECT_NEAR(Eye(vp, 1) + kE - kH, feet, 1e-12);

    // A body no taller than two radii moves one head sphere and is 2r tall.
    vp = Walker(0.0, 0.4, 0.0, 1);
    vp.EditViewer()->SetHeight(0.5);
    vp.EditViewer()->SetActualHeight(0.5);
    vp.EditViewer()->SetEyeHeightOffset(0.1);
    for (int i = 0; i < 20; ++i)
        Step(&vp, LcLVec3f(0.2, 0.0, 0.0));
    EXPECT_EQ(vp.GetViewer().GetActualHeight(), 2.0 * kR);
    EXPECT_LE(Eye(vp, 0), 3.0 - kR + 1e-6);

    // Without a partition nothing is corrected.
    m_correct->SetPartition(nullptr);
    vp = Walker(0.0, kEye, 0.0, 0);
    Step(&vp, LcLVec3f(10.0, 0.0, 0.0));
    EXPECT_EQ(Eye(vp, 0), 10.0);
}

TEST_F(ViewCorrectTest, ASingleShotCrouchLastsUntilTheBodyHasStoodUpAgain)
{
    AddFloor(0.0);
    Add(Box(2.0, 1.2, -20, 3.0, 1.5, 20));
    // The navigator's single-shot crouch switches auto crouch on and arms it.
    LcNvViewPoint vp = Walker(0.0, kEye, 0.0, 1);
    m_correct->SingleShotAutoCrouch();
    std::vector<int> autoCrouch;
    for (int i = 0; i < 50; ++i) {
        Step(&vp, LcLVec3f(0.1, 0.0, 0.0));
        autoCrouch.push_back(vp.GetViewer().IsAutoCrouch());
    }
    // It crouched under the beam, then stood up and the single shot ended.
    EXPECT_NEAR(Eye(vp, 0), 5.0, 1e-9);
    EXPECT_EQ(autoCrouch.front(), 1);
    EXPECT_EQ(autoCrouch.back(), 0);
    // Without the single shot the body stops at the beam.
    Step(&vp, LcLVec3f(-3.0, 0.0, 0.0));
    EXPECT_GT(Eye(vp, 0), 3.0);
}

TEST_F(ViewCorrectTest, TheCollisionVolumeFollowsTheBody)
{
    LcNvViewPoint vp = Walker(1.0, kEye, 2.0, 0);
    LcOaCollisionVolume volume;
    m_correct->CollisionVolumeForView(vp, &volume);
    EXPECT_EQ(volume.m_kind, LcOaCollisionVolume::eELLIPSOID);
    EXPECT_EQ(volume.m_radius, kR);
    EXPECT_EQ(volume.m_height, kH);
    EXPECT_NEAR(volume.m_centre[1], kH * 0.5, 1e-12);
    EXPECT_EQ(volume.m_centre[0], 1.0);
    EXPECT_EQ(volume.m_centre[2], 2.0);

    // Crouched: a capsule of the actual height with its feet on the floor.
    vp.EditViewer()->SetAutoCrouch(1);
    vp.EditViewer()->SetActualHeight(1.2);
    vp.EditCamera()->SetPosition(LcLPos3f(1.0, 1.05, 2.0));
    m_correct->CollisionVolumeForView(vp, &volume);
    EXPECT_EQ(volume.m_kind, LcOaCollisionVolume::eCAPSULE);
    EXPECT_EQ(volume.m_height, 1.2);
    EXPECT_NEAR(volume.m_centre[1], 0.6, 1e-12);

    // Never shorter than its two caps.
    vp.EditViewer()->SetActualHeight(0.3);
    m_correct->CollisionVolumeForView(vp, &volume);
    EXPECT_EQ(volume.m_height, 2.0 * kR);

    // The world up comes from the navigator when the viewpoint has none.
    vp.RemovePart(LcNvViewPoint::eWORLD_UP_VECTOR);
    m_nav.SetDefaultWorldUpVector(LcLUnitVec3f(0.0, 0.0, 1.0));
    m_correct->CollisionVolumeForView(vp, &volume);
    EXPECT_EQ(volume.m_axis[2], 1.0);
    EXPECT_NEAR(volume.m_centre[2], 2.0 - (kR - kE), 1e-12);
}
