// The navigation base: the nested edit bracket with its callbacks and
// listeners, the filling of missing parts, paradigm rules and projection changes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "navigation/LcNvNavBase.h"

namespace
{

// The roll is measured through acos of a cosine, and levelling stops once
// that cosine is within 1e-12 of 1: a levelled camera measures up to ~1.5e-6.
constexpr double kLevelTolerance = 2e-6;

// Records what the callbacks and listeners of a navigation base were told.
struct Journal
{
    std::vector<std::string> calls;
    std::vector<int> jumps;
    std::vector<LcNvViewPoint> lastViews;
};

void Listen(LcNvNavBase *, const LcNvViewPoint &last, void *data)
{
    Journal *j = static_cast<Journal *>(data);
    j->calls.push_back("listener");
    j->lastViews.push_back(last);
}

void ListenA(LcNvNavBase *, const LcNvViewPoint &, void *data)
{
    static_cast<Journal *>(data)->calls.push_back("A");
}

void ListenB(LcNvNavBase *, const LcNvViewPoint &, void *data)
{
    static_cast<Journal *>(data)->calls.push_back("B");
}

void ListenC(LcNvNavBase *, const LcNvViewPoint &, void *data)
{
    static_cast<Journal *>(data)->calls.push_back("C");
}

void Correct(const LcNvViewPoint &, LcNvViewPoint *, int jump, void *data)
{
    Journal *j = static_cast<Journal *>(data);
    j->calls.push_back("correct");
    j->jumps.push_back(jump);
}

// A listener that edits the view itself: its edit is nested and tells no one.
void EditingListener(LcNvNavBase *nav, const LcNvViewPoint &, void *data)
{
    static_cast<Journal *>(data)->calls.push_back("editing");
    nav->DollyLocalDist(0.5);
}

LcNvCamera Looking(LcLPos3f eye, LcLPos3f target, double roll)
{
    LcNvCamera c;
    c.SetPosition(eye);
    c.PointAt(target);
    c.AlignUp(LcLVec3f(0, 1, 0));
    c.SetRotation(c.GetRotation() * LcLRotation3f(LcLUnitVec3f(c.ViewDir()), roll));
    return c;
}

} // namespace

TEST(NavBase, NewBaseHasTheResetView)
{
    LcNvNavBase nav;
    EXPECT_EQ(nav.GetViewPoint().GetParts(), 0x341u);
    EXPECT_EQ(nav.GetParadigm(), LcNvViewPoint::eEXAMINE);
    EXPECT_EQ(nav.GetLighting(), LcNvViewPoint::eLIGHTING_HEADLIGHT);
    EXPECT_EQ(nav.GetRenderStyle(), LcNvViewPoint::ePREVIEW);
    EXPECT_EQ(nav.GetLastView().GetParts(), 0u);
    EXPECT_EQ(nav.GetDefaultLinearSpeed(), 1.0);
    EXPECT_EQ(nav.GetDefaultViewer().GetRadius(), 0.0);
    EXPECT_EQ(nav.IsEditing(), 0);
}

TEST(NavBase, NestedEditNotifiesOnceWithTheFirstView)
{
    LcNvNavBase nav;
    Journal journal;
    nav.SetViewCorrectCB(Correct, &journal);
    nav.AddViewChangedCB(Listen, &journal);
    LcNvViewPoint before = nav.GetViewPoint();

    nav.PreEdit();
    nav.PreEdit();
    nav.DollyLocalDist(2.0);
    nav.PanUpLocalDist(1.0);
    nav.PostEdit(0);
    EXPECT_TRUE(journal.calls.empty());
    nav.PostEdit(0);
    ASSERT_EQ(journal.calls, (std::vector<std::string>{"correct", "listener"}));
    EXPECT_EQ(journal.jumps[0], 0);
    EXPECT_TRUE(journal.lastViews[0].GetCamera() == before.GetCamera());

    // A bracket that changes nothing tells no one.
    nav.BeginEditing()->SetWorldUpVector(LcLUnitVec3f(0, 1, 0));
    nav.EndEditing(0);
    journal.calls.clear();
    journal.jumps.clear();
    nav.PreEdit();
    nav.PostEdit(0);
    nav.RemoveRoll(); // already level
    EXPECT_TRUE(journal.calls.empty());

    // Jumps: a new viewpoint and view all.
    LcNvViewPoint vp;
    vp.SetCamera(Looking(LcLPos3f(3, 4, 5), LcLPos3f(0, 0, 0), 0.0));
    nav.SetViewPoint(vp);
    nav.SetBoundingBox(LcLBox3f(LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1)));
    nav.ViewAll();
    EXPECT_EQ(journal.jumps, (std::vector<int>{1, 0, 1}));
}

// An edit or a viewpoint that leaves a non-finite number in the camera pose,
// the view height or the focal distance is refused as a whole: the view stays
// as it was and no listener hears of a change.
TEST(NavBase, NonFiniteViewsAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        void (*spoil)(LcNvViewPoint *, double);
        double value;
    } cases[] = {
        {"position", [](LcNvViewPoint *vp, double v) { vp->EditCamera()->SetPosition(LcLPos3f(v, 0, 1)); },
         nan},
        {"position", [](LcNvViewPoint *vp, double v) { vp->EditCamera()->SetPosition(LcLPos3f(0, 0, v)); },
         inf},
        {"rotation",
         [](LcNvViewPoint *vp, double v) { vp->EditCamera()->SetRotation(LcLRotation3f(0, v, 0, 1)); }, nan},
        {"height", [](LcNvViewPoint *vp, double v) { vp->EditCamera()->SetHeightField(v); }, inf},
        {"focal distance", [](LcNvViewPoint *vp, double v) { vp->SetFocalDistance(v); }, -inf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LcNvNavBase nav;
        LcNvViewPoint vp;
        vp.SetCamera(Looking(LcLPos3f(3, 4, 5), LcLPos3f(0, 0, 0), 0.0));
        vp.SetFocalDistance(2.0);
        nav.SetViewPoint(vp);
        const LcNvViewPoint before = nav.GetViewPoint();
        Journal journal;
        nav.AddViewChangedCB(Listen, &journal);

        c.spoil(nav.BeginEditing(), c.value);
        nav.EndEditing(0);
        EXPECT_TRUE(nav.GetViewPoint() == before);

        LcNvViewPoint spoiled = before;
        c.spoil(&spoiled, c.value);
        nav.SetViewPoint(spoiled);
        EXPECT_TRUE(nav.GetViewPoint() == before);
        EXPECT_TRUE(journal.calls.empty());

        // The same base still takes a sound edit.
        nav.DollyLocalDist(1.0);
        EXPECT_EQ(journal.calls.size(), 1u);
    }
}

TEST(NavBase, ListenersRunLastAddedFirstAndNestedEditsStayQuiet)
{
    LcNvNavBase nav;
    Journal journal;
    nav.AddViewChangedCB(ListenA, &journal);
    nav.AddViewChangedCB(ListenB, &journal);
    nav.AddViewChangedCB(ListenC, &journal);
    nav.AddViewChangedCB(ListenB, &journal);
    EXPECT_EQ(nav.RemoveViewChangedCB(ListenB, &journal), 1); // the later B
    nav.DollyLocalDist(1.0);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(nav.RemoveViewChangedCB(ListenB, &journal), 1);
    EXPECT_EQ(nav.RemoveViewChangedCB(ListenB, &journal), 0);
    EXPECT_EQ(nav.RemoveViewChangedCB(ListenA, nullptr), 0);

    LcNvNavBase editing;
    Journal edits;
    editing.AddViewChangedCB(EditingListener, &edits);
    editing.DollyLocalDist(1.0);
    EXPECT_EQ(edits.calls, (std::vector<std::string>{"editing"}));
    EXPECT_NEAR(editing.GetViewPoint().GetPosition()[2], 1.0 - 1.5, 1e-12);
    EXPECT_EQ(editing.IsEditing(), 0);
}

TEST(NavBase, ParadigmRules)
{
    // Walk is perspective only.
    LcNvNavBase nav;
    nav.SetAutoClipping(0);
    LcNvCamera *camera = nav.BeginEditing()->EditCamera();
    camera->SetProjection(LcNvCamera::eORTHOGRAPHIC);
    camera->SetHeightField(4.0);
    nav.EndEditing(0);
    nav.SetParadigm(LcNvViewPoint::eWALK);
    EXPECT_EQ(nav.GetViewPoint().GetCamera().GetProjection(), LcNvCamera::ePERSPECTIVE);

    // Entering a world-up paradigm removes the roll, also from another world-up one.
    for (auto [from, to] : {std::pair{2, 5}, std::pair{5, 9}}) {
        LcNvNavBase n;
        n.SetParadigm(static_cast<LcNvViewPoint::Paradigm>(from));
        LcNvViewPoint *vp = n.BeginEditing();
        vp->SetCamera(Looking(LcLPos3f(2, 1, 6), LcLPos3f(0, 0, 0), 0.3));
        n.EndEditing(0);
        // Within the same paradigm the roll stays.
        EXPECT_NEAR(std::fabs(n.CalcRollWorld()), 0.3, 1e-9) << from;
        n.SetParadigm(static_cast<LcNvViewPoint::Paradigm>(to));
        EXPECT_NEAR(n.CalcRollWorld(), 0.0, kLevelTolerance) << to;
    }
}

TEST(NavBase, InitViewPointChoosesTheParadigmByRoll)
{
    LcNvNavBase nav;
    struct Case
    {
        double roll;
        int hasUp;
        int ortho;
        LcNvViewPoint::Paradigm want;
    } cases[] = {
        {0.01, 1, 0, LcNvViewPoint::eWALK},   {0.1, 1, 0, LcNvViewPoint::eEXAMINE},
        {-0.04, 1, 0, LcNvViewPoint::eWALK},  {0.0, 0, 0, LcNvViewPoint::eEXAMINE},
        {0.0, 1, 1, LcNvViewPoint::eEXAMINE},
    };
    for (const Case &c : cases) {
        LcNvViewPoint vp;
        LcNvCamera camera = Looking(LcLPos3f(1, 2, 8), LcLPos3f(0, 0, 0), c.roll);
        if (c.ortho)
            camera.SetProjection(LcNvCamera::eORTHOGRAPHIC);
        vp.SetCamera(camera);
        if (c.hasUp)
            vp.SetWorldUpVector(LcLUnitVec3f(0, 1, 0));
        nav.InitViewPoint(&vp);
        EXPECT_EQ(vp.GetParadigm(), c.want) << c.roll << " " << c.hasUp << " " << c.ortho;
        EXPECT_EQ(vp.GetParts() & 0x343u, 0x343u);
        EXPECT_EQ(vp.HasPart(LcNvViewPoint::eFOCAL_DISTANCE | LcNvViewPoint::eLINEAR_SPEED), 0);
    }
}

TEST(NavBase, ChangeProjectionKeepsThePictureSize)
{
    LcNvNavBase nav;
    nav.SetAutoClipping(0);
    LcNvViewPoint *vp = nav.BeginEditing();
    vp->SetFocalDistance(10.0);
    LcLPos3f eye = vp->GetPosition();
    nav.EndEditing(0);
    nav.ChangeProjection(LcNvCamera::eORTHOGRAPHIC);
    const LcNvCamera &ortho = nav.GetViewPoint().GetCamera();
    EXPECT_NEAR(ortho.GetHeightField(), 2.0 * 10.0 * std::tan(0.392699), 1e-12);
    EXPECT_EQ(nav.GetViewPoint().GetPreferredFov(), 0.785398);

    nav.ChangeProjection(LcNvCamera::ePERSPECTIVE);
    const LcNvCamera &persp = nav.GetViewPoint().GetCamera();
    EXPECT_EQ(persp.GetHeightField(), 0.785398);
    EXPECT_EQ(nav.GetViewPoint().HasPart(LcNvViewPoint::eFOCAL_DISTANCE), 0);
    // The eye lies where the perspective view shows the orthographic height:
    // at the focal distance, which it was before.
    double d = 2.0 * 10.0 * std::tan(0.392699) / (2.0 * std::tan(0.785398 / 2.0));
    EXPECT_NEAR(d, 10.0, 1e-12);
    EXPECT_TRUE(persp.GetPosition().Equals(eye, 1e-9));
}

TEST(NavBase, DistancesAndDefaults)
{
    LcNvNavBase nav;
    EXPECT_EQ(nav.GetDistance(LcLPos2f(0.5, 0.5), 1, LcNvNavBase::eDISTANCE_DEFAULT), 1.0); // empty box: near
    nav.SetAutoClipping(0);
    nav.SetAndCalcDefault(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(3, 4, 12)));
    EXPECT_NEAR(nav.GetDefaultLinearSpeed(), 13.0 / 30.0, 1e-15);
    EXPECT_EQ(nav.GetDistance(LcLPos2f(0.5, 0.5), 0, LcNvNavBase::eDISTANCE_DEFAULT), 5.5);
    EXPECT_EQ(nav.RequireFocalDistance(), 5.5);
    EXPECT_EQ(nav.GetViewPoint().HasPart(LcNvViewPoint::eFOCAL_DISTANCE), 1);

    // A distance callback answers, raised to the near distance when asked.
    nav.SetDistanceCB([](const LcNvNavBase *, LcNvNavBase::DistanceType, const LcLBox2f &box,
                         void *) { return box.GetCenter()[0] - 0.5; },
                      nullptr);
    EXPECT_EQ(
        nav.GetDistance(LcLBox2f(LcLPos2f(0.5, 0), LcLPos2f(0.7, 1)), 0, LcNvNavBase::eDISTANCE_DEFAULT),
        0.6 - 0.5);
    EXPECT_EQ(
        nav.GetDistance(LcLBox2f(LcLPos2f(0.5, 0), LcLPos2f(0.7, 1)), 1, LcNvNavBase::eDISTANCE_DEFAULT),
        1.0);
}
