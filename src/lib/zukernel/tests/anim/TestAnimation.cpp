// Viewpoint animation: frame times from distances, turns, speeds, clip
// planes and cuts; the view at a time moves in a straight line, turns on the
// shortest arc (checked against the rotation's own slerp), slides clip
// planes, holds still over cuts with the redlines shown, and hands out a
// segment's element records once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "AnimTestSupport.h"
#include "anim/LcOpAnimation.h"

using namespace animtest;

namespace
{

// Checks the times and in-between views that LcOpAnimation computes against values worked out by
// hand or taken from the rotation class's own slerp. A test builds a small tree of views and cuts,
// calls SetAnimation with a linear and an angular speed, then asks for times, indices and views.
// The animation works on its own copies of the frames, so edits of the tree show only after a
// reset. It also remembers the segment it last served, so the order of GetView calls matters where
// records are counted.
struct Fixture
{
    explicit Fixture(LcOpAnimView *view) : anim(view) {}
    // Declared before the animation and so destroyed after it: the tree outlives the object that
    // was given a plain pointer to it.
    std::unique_ptr<LcOpAnimView> anim;
    LcOpAnimation animation;
};

double X(const LcOpView &view)
{
    return view.GetViewPoint().GetPosition()[0];
}

} // namespace

TEST(Animation, TravelTimesFollowDistancesTurnsAndSpeeds)
{
    // Speed 0 means no travel time at all, while a segment where nothing moves lasts one second.
    // For a negative speed the size counts: 3 units at -2 per second take 1.5 s.
    struct Case
    {
        const char *what;
        // Anim takes this pointer over in the loop, so each case can be run only once.
        LcOpView *b; // from A at the origin, not turned
        double linear, angular;
        unsigned smoothing;
        // Whole milliseconds with the rest cut off, while the duration keeps the fraction: a
        // quarter turn at 0.5 rad/s takes 3.14159 s, which gives 3141 here.
        long long position_ms, rotation_ms;
        double duration;
    } cases[] = {
        {"10 units at 5 per second", View("b", 10, 0, 0), 5.0, 1.0, 0, 2000, 0, 2.0},
        {"nothing moves: one second", View("b", 0, 0, 0), 5.0, 1.0, 0, 1000, 0, 1.0},
        {"a quarter turn at 0.5 rad/s", View("b", 0, 0, 0, kPi / 2), 5.0, 0.5, 0, 0, 3141, kPi},
        {"both: the longer decides", View("b", 4, 0, 0, kPi / 2), 2.0, kPi / 8, 1, 2000, 4000, 4.0},
        {"speed 0: no travel time", View("b", 3, 0, 0), 0.0, 0.0, 0, 0, 0, 0.0},
        {"0.4 ms: times cut towards zero", View("b", 0.002, 0, 0), 5.0, 1.0, 0, 0, 0, 0.0004},
        {"3 units at -2 per second", View("b", 3, 0, 0), -2.0, 1.0, 0, 1500, 0, 1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(Anim({View("a", 0, 0, 0), c.b}, c.smoothing));
        f.animation.SetAnimation(f.anim.get(), c.linear, c.angular);
        ASSERT_TRUE(f.animation.IsValid());
        EXPECT_EQ(f.animation.GetNumViews(), 2);
        EXPECT_EQ(f.animation.GetPositionTime(0), 0);
        EXPECT_EQ(f.animation.GetPositionTime(1), c.position_ms);
        EXPECT_EQ(f.animation.GetRotationTime(1), c.rotation_ms);
        EXPECT_NEAR(f.animation.GetDuration(), c.duration, 1e-12);
        // The speeds used are written into the frame they govern.
        const LcNvViewPoint &a = static_cast<const LcOpView *>(f.animation.GetFrames()[0])->GetViewPoint();
        // View sets only a camera, so the flag and the speed come from SetAnimation. The speed is
        // kept as given, even 0 or -2.
        EXPECT_TRUE(a.HasPart(LcNvViewPoint::eLINEAR_SPEED));
        EXPECT_EQ(a.GetLinearSpeed(), c.linear);
    }
}

TEST(Animation, HalfwayInTimeIsHalfwayInSpace)
{
    Fixture f(Anim({View("a", 0, 0, 0), View("b", 10, 0, 0)}));
    f.animation.SetAnimation(f.anim.get(), 5.0, 1.0);
    struct
    {
        // The trip takes 10 / 5 = 2 s, so x is 5 t on the way. A time past the end gives the last
        // frame, a negative one the first.
        double t, x;
    } cases[] = {{0.0, 0.0}, {0.5, 2.5}, {1.0, 5.0}, {1.5, 7.5}, {2.0, 10.0}, {9.0, 10.0}, {-1.0, 0.0}};
    for (auto c : cases) {
        LcOpView view = f.animation.GetView(c.t);
        EXPECT_NEAR(X(view), c.x, 1e-9) << "t=" << c.t;
        // The animation's speeds come with every view.
        EXPECT_EQ(view.GetViewPoint().GetLinearSpeed(), 5.0);
        EXPECT_EQ(view.GetViewPoint().GetAngularSpeed(), 1.0);
    }
}

TEST(Animation, TurnsGoTheShortWayAsASlerp)
{
    // 270 degrees one way is played as 90 degrees the other.
    Fixture f(Anim({View("a", 0, 0, 0), View("b", 0, 0, 0, 3 * kPi / 2)}));
    f.animation.SetAnimation(f.anim.get(), 1.0, kPi / 2);
    // The short way is a quarter turn, 1 s at this speed; the long way would take 3 s.
    EXPECT_EQ(f.animation.GetRotationTime(1), 1000);

    LcLRotation3f a(LcLUnitVec3f(0, 0, 1), 0.0), b(LcLUnitVec3f(0, 0, 1), 3 * kPi / 2);
    for (double t : {0.25, 0.5, 0.75}) {
        LcLRotation3f got = f.animation.GetView(t).GetViewPoint().GetRotation();
        LcLRotation3f want = a.Slerp(b, t);
        // A quaternion and its negative are the same rotation, so either sign passes.
        EXPECT_TRUE(got.EqualsNor(want, 1e-12) ||
                    got.EqualsNor(LcLRotation3f(-want[0], -want[1], -want[2], -want[3]), 1e-12))
            << "t=" << t;
    }
    LcLUnitVec3f axis;
    double angle = LcOpAnimation::GetTurn(a, b, &axis);
    EXPECT_NEAR(angle, kPi / 2, 1e-12);
    EXPECT_NEAR(axis[2], -1.0, 1e-12);

    // A turn about a tilted axis agrees with the slerp as well.
    LcLRotation3f c(LcLUnitVec3f(1, 2, 3), 0.4), d(LcLUnitVec3f(-2, 1, 0.5), 2.2);
    LcOpView *from = View("c", 0, 0, 0), *to = View("d", 0, 0, 0);
    from->EditViewPoint()->EditCamera()->SetRotation(c);
    to->EditViewPoint()->EditCamera()->SetRotation(d);
    Fixture g(Anim({from, to}));
    g.animation.SetAnimation(g.anim.get(), 1.0, 1.0);
    double share = 0.3;
    // Stored times are cut to whole milliseconds. Taking the share of the stored time, not of
    // angle over speed, makes the played share 0.3.
    double ms = (double)g.animation.GetRotationTime(1);
    LcLRotation3f got = g.animation.GetView(share * ms / 1000.0).GetViewPoint().GetRotation();
    LcLRotation3f want = c.Slerp(d, share);
    EXPECT_TRUE(got.EqualsNor(want, 1e-9) ||
                got.EqualsNor(LcLRotation3f(-want[0], -want[1], -want[2], -want[3]), 1e-9));
}

TEST(Animation, SynchronisedSegmentsMovePositionOverTheTurn)
{
    for (unsigned smoothing : {0u, 1u}) {
        SCOPED_TRACE(smoothing);
        // 2 s of travel, 4 s of turning.
        Fixture f(Anim({View("a", 0, 0, 0), View("b", 4, 0, 0, kPi / 2)}, smoothing));
        f.animation.SetAnimation(f.anim.get(), 2.0, kPi / 8);
        EXPECT_EQ(f.animation.IsSynchronised(), (int)smoothing);
        // Without synchronising, the camera moves at 2 units per second and waits at x = 4 from
        // second 2 on. With it, the 4 units are spread over the 4 s of the turn, so x equals the
        // time.
        EXPECT_NEAR(X(f.animation.GetView(1.0)), smoothing ? 1.0 : 2.0, 1e-9);
        EXPECT_NEAR(X(f.animation.GetView(3.0)), smoothing ? 3.0 : 4.0, 1e-9);
    }
}

TEST(Animation, CutsHoldThePictureWithItsRedlines)
{
    Fixture f(Anim({WithRedlineAndRecord(View("a", 0, 0, 0)), Cut("hold", 2.5), View("c", 7, 0, 0)}));
    f.animation.SetAnimation(f.anim.get(), 1.0, 1.0);
    EXPECT_NEAR(f.animation.GetDuration(), 2.5, 1e-12);
    // A cut's time is the end of its hold, and the view after it has the same time: the 7 units to
    // c are jumped, not travelled at 1 per second.
    EXPECT_EQ(f.animation.GetPositionTime(1), 2500);
    EXPECT_EQ(f.animation.GetPositionTime(2), 2500);
    for (double t : {0.0, 1.0, 2.499}) {
        LcOpView view = f.animation.GetView(t);
        EXPECT_EQ(Name(view.GetName()), "a") << t;
        EXPECT_EQ(X(view), 0.0) << t;
        EXPECT_EQ(view.GetRedlines().Size(), 1) << t;
    }
    LcOpView end = f.animation.GetView(2.5);
    EXPECT_EQ(Name(end.GetName()), "c");
    EXPECT_EQ(X(end), 7.0);

    // While the camera travels between plain views, no redlines.
    Fixture g(Anim({WithRedlineAndRecord(View("a", 0, 0, 0)), WithRedlineAndRecord(View("b", 2, 0, 0))}));
    g.animation.SetAnimation(g.anim.get(), 1.0, 1.0);
    EXPECT_EQ(g.animation.GetView(1.0).GetRedlines().Size(), 0);
    EXPECT_EQ(g.animation.GetView(2.0).GetRedlines().Size(), 1) << "the last view whole";

    // Cut after cut: the last view before them holds. A first frame's
    // delay holds nothing, as nothing comes before it.
    Fixture h(Anim({Cut("c0", 1.0), WithRedlineAndRecord(View("a", 1, 0, 0)), Cut("c1", 1.0), Cut("c2", 1.0),
                    View("b", 5, 0, 0)}));
    h.animation.SetAnimation(h.anim.get(), 1.0, 1.0);
    // Only the two holds after a count, 1 + 1 = 2 s; with the delay of c0 it would be 3.
    EXPECT_NEAR(h.animation.GetDuration(), 2.0, 1e-12);
    // One time lies in each cut. In the second, the search for the held picture must go back past
    // c1 to a.
    for (double t : {0.5, 1.5}) {
        LcOpView view = h.animation.GetView(t);
        EXPECT_EQ(Name(view.GetName()), "a") << t;
        EXPECT_EQ(X(view), 1.0) << t;
        EXPECT_EQ(view.GetRedlines().Size(), 1) << t;
    }
    // Cuts before any view: the picture waits on the first view.
    Fixture k(Anim({Cut("c0", 1.0), Cut("c1", 1.0), View("a", 3, 0, 0)}));
    k.animation.SetAnimation(k.anim.get(), 1.0, 1.0);
    // Again only the first frame's delay is dropped; c1 still holds for its second.
    EXPECT_NEAR(k.animation.GetDuration(), 1.0, 1e-12);
    EXPECT_EQ(Name(k.animation.GetView(0.5).GetName()), "a");
}

TEST(Animation, ElementRecordsComeOncePerSegment)
{
    Fixture f(Anim({WithRedlineAndRecord(View("a", 0, 0, 0)), WithRedlineAndRecord(View("b", 4, 0, 0)),
                    View("c", 8, 0, 0)}));
    // The segments run from 0 to 4 s and from 4 to 8 s. The record of a belongs to the first, that
    // of b to the second.
    f.animation.SetAnimation(f.anim.get(), 1.0, 1.0);
    EXPECT_EQ(f.animation.GetView(0.5).GetRecords().Size(), 1);
    EXPECT_EQ(f.animation.GetView(1.0).GetRecords().Size(), 0);
    // Ends the run of calls, so the segment already entered gives its record out once more at 1.5
    // s.
    f.animation.EndGetViewSequence();
    EXPECT_EQ(f.animation.GetView(1.5).GetRecords().Size(), 1);
    EXPECT_EQ(f.animation.GetView(4.5).GetRecords().Size(), 1) << "the next segment";
    EXPECT_EQ(f.animation.GetView(5.0).GetRecords().Size(), 0);

    // A copy goes on from the same frame of its own copies.
    LcOpAnimation copy(f.animation);
    // The copied state says the second segment's record is already out, so 6.0 yields none. Time
    // 1.0 lies in the first segment, and going back to it counts as entering it.
    EXPECT_EQ(copy.GetView(6.0).GetRecords().Size(), 0);
    EXPECT_EQ(copy.GetView(1.0).GetRecords().Size(), 1);
}

TEST(Animation, ClipPlanesSlideAndSetTheTimeWhenTheCameraStays)
{
    // Puts plane 0 at distance d along x, switched on or off, and returns the view so that the
    // call can stand inside a list of nodes.
    auto planes = [](LcOpView *view, double d, int enabled) {
        LcOaClipPlane *plane = view->EditClipPlanes()->Edit(0);
        plane->m_enabled = enabled;
        plane->m_plane.SetValue(LcLUnitVec3f(1, 0, 0), d);
        return view;
    };
    Fixture f(Anim({planes(View("a", 0, 0, 0), 1.0, 1), planes(View("b", 0, 0, 0), 7.0, 1)}));
    f.animation.SetAnimation(f.anim.get(), 2.0, 1.0);
    // The camera stands still, so the plane's 6 units at the linear speed of 2 decide the time;
    // halfway, at 1.5 s, it lies at 1 + 3 = 4.
    EXPECT_EQ(f.animation.GetPositionTime(1), 3000);
    EXPECT_NEAR(f.animation.GetView(1.5).GetClipPlanes().Get(0)->m_plane.GetDistance(), 4.0, 1e-9);

    // Disabled planes do not travel: nothing moves, one second.
    Fixture g(Anim({planes(View("a", 0, 0, 0), 1.0, 0), planes(View("b", 0, 0, 0), 7.0, 0)}));
    g.animation.SetAnimation(g.anim.get(), 2.0, 1.0);
    EXPECT_EQ(g.animation.GetPositionTime(1), 1000);

    // Sets of a different shape do not slide; the end shows the target's.
    LcOpView *c = planes(View("c", 0, 0, 0), 1.0, 1);
    LcOpView *d = planes(View("d", 2, 0, 0), 7.0, 1);
    // A second plane in d only is what makes the two sets differ in shape.
    d->EditClipPlanes()->Edit(1)->m_enabled = 1;
    Fixture h(Anim({c, d}));
    h.animation.SetAnimation(h.anim.get(), 1.0, 1.0);
    EXPECT_EQ(LcOpAnimation::AreClipPlanesCompatible(c->GetClipPlanes(), d->GetClipPlanes()), 0);
    // Halfway through the 2 s trip the plane still lies at c's distance 1; sliding would have put
    // it at 4.
    EXPECT_EQ(h.animation.GetView(1.0).GetClipPlanes().Get(0)->m_plane.GetDistance(), 1.0);
    EXPECT_EQ(h.animation.GetView(2.0).GetClipPlanes().Size(), 2);
}

TEST(Animation, FramesAreTheLeavesOfNestedGroups)
{
    auto *folder = new LcOpFolderView;
    folder->AddChild(View("b", 1, 0, 0));
    auto *inner = Anim({Cut("c", 0.5), View("d", 1, 0, 0)});
    folder->AddChild(inner);
    Fixture f(Anim({View("a", 0, 0, 0), folder, View("e", 3, 0, 0)}));
    f.animation.SetAnimation(f.anim.get(), 1.0, 1.0);
    ASSERT_EQ(f.animation.GetFrames().Size(), 5);
    const char *names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Name(f.animation.GetFrames()[i]->GetName()), names[i]);
    EXPECT_EQ(f.animation.GetNumViews(), 4);
    // a→b 1 s, cut 0.5 s, d at once, d→e 2 s.
    const long long times[] = {0, 1000, 1500, 1500, 3500};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.animation.GetPositionTime(i), times[i]) << i;
    EXPECT_NEAR(f.animation.GetDuration(), 3.5, 1e-12);

    // The index is the last frame whose time has been reached. At 1.2 the cut is still running, so
    // it is b's 1; at 1.5 the cut and d share a time and the later, 3, wins.
    struct
    {
        double t;
        int index;
    } indices[] = {{0.0, 0}, {0.5, 0}, {1.0, 1}, {1.2, 1}, {1.5, 3}, {2.0, 3}, {3.5, 4}, {100.0, 4}};
    for (auto c : indices)
        EXPECT_EQ(f.animation.GetViewIndex(c.t), c.index) << c.t;
    // Indices outside the frames are clamped: -1 gives the start, 99 the last frame's time.
    struct
    {
        int index;
        double t;
    } seconds[] = {{-1, 0.0}, {0, 0.0}, {2, 1.5}, {4, 3.5}, {99, 3.5}};
    for (auto c : seconds)
        EXPECT_EQ(f.animation.GetTimeForIndex(c.index), c.t) << c.index;

    // The copies do not follow later edits of the source, until a reset.
    static_cast<LcOpView *>(f.anim->GetChild(2))
        ->EditViewPoint()
        ->EditCamera()
        ->SetPosition(LcLPos3f(13, 0, 0));
    EXPECT_NEAR(f.animation.GetDuration(), 3.5, 1e-12);
    f.animation.ResetAnimation();
    // Child 2 of the root is e, as the folder counts as one child. With e at 13 the last leg is 12
    // units, so 1.5 + 12 = 13.5 s.
    EXPECT_NEAR(f.animation.GetDuration(), 13.5, 1e-12);
}

TEST(Animation, WithoutAPlainViewNothingIsShown)
{
    struct Case
    {
        const char *what;
        LcOpAnimView *anim;
    } cases[] = {
        {"no children", Anim({})},
        {"only a cut", Anim({Cut("c", 2.0)})},
        {"only an empty folder", Anim({new LcOpFolderView})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.anim);
        // An earlier animation's frames do not linger.
        Fixture earlier(Anim({View("a", 0, 0, 0), View("b", 1, 0, 0)}));
        f.animation.SetAnimation(earlier.anim.get(), 1.0, 1.0);
        f.animation.SetAnimation(f.anim.get(), 1.0, 1.0);
        EXPECT_FALSE(f.animation.IsValid());
        EXPECT_EQ(f.animation.GetDuration(), 0.0);
        EXPECT_EQ(f.animation.GetFrames().Size(), 0);
        LcOpView view = f.animation.GetView(0.5);
        EXPECT_EQ(view.GetViewPoint().GetParts(), LcOpView().GetViewPoint().GetParts());
        // The index is 0 even though there is no frame 0, so check IsValid before using it as a
        // subscript.
        EXPECT_EQ(f.animation.GetViewIndex(0.0), 0);
    }
    LcOpAnimation none;
    none.SetAnimation(nullptr, 1.0, 1.0);
    EXPECT_FALSE(none.IsValid());
}

TEST(Animation, DamagedDelaysAndSpeedsKeepTheTimesFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last case still lasts 1 s: a to b takes no time, and from b to z, both at x = 1, nothing
    // moves, which counts as one second.
    struct Case
    {
        const char *what;
        LcOpSavedView *middle;
        double linear;
        double duration;
    } cases[] = {
        {"negative delay holds nothing", Cut("c", -5.0), 1.0, 0.0},
        {"delay not a number holds nothing", Cut("c", nan), 1.0, 0.0},
        {"speed not a number: no travel", View("b", 1, 0, 0), nan, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(Anim({View("a", 0, 0, 0), c.middle, View("z", 1, 0, 0)}));
        f.animation.SetAnimation(f.anim.get(), c.linear, 1.0);
        for (int i = 0; i < f.animation.GetFrames().Size(); ++i)
            EXPECT_GE(f.animation.GetPositionTime(i), 0);
        EXPECT_EQ(f.animation.GetDuration(), c.duration);
    }
    // A speed near zero: the time is bounded, not overflowed.
    Fixture g(Anim({View("a", 0, 0, 0), View("b", 1e300, 0, 0)}));
    // 1e300 / 1e-300 is beyond the range of double and gives infinity, whose conversion to an
    // integer is undefined; so the time has to be capped before it is converted.
    g.animation.SetAnimation(g.anim.get(), 1e-300, 1.0);
    EXPECT_EQ(g.animation.GetPositionTime(1), (long long)LcOpAnimation::kMaxTimeMs);
    EXPECT_TRUE(std::isfinite(g.animation.GetDuration()));
}

TEST(Animation, AnyTimeOfAnyAnimationStaysWithinItsFrames)
{
    // Animations of random views and cuts, walked at random times: every
    // view lies within the box of the frames' positions, and the frame
    // index never goes back as time goes on.
    unsigned seed = 12345;
    // A fixed seed makes each run repeat the same animations. The low byte is dropped because the
    // low bits of such a generator repeat after few steps; unsigned overflow simply wraps.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        auto anim = std::make_unique<LcOpAnimView>();
        anim->SetSmoothing(round % 2);
        // The box starts inside out, so the first view sets both bounds in each direction.
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
        int frames = 1 + (int)(next() % 8);
        for (int i = 0; i < frames; ++i) {
            // About one frame in four is a cut of 0 to 2.999 s; it has no position and leaves the
            // box alone.
            if (next() % 4 == 0) {
                anim->AddChild(Cut("c", (next() % 3000) / 1000.0));
                continue;
            }
            double p[3] = {(next() % 200) / 10.0 - 10, (next() % 200) / 10.0 - 10,
                           (next() % 200) / 10.0 - 10};
            LcOpView *view = View("v", p[0], p[1], p[2], (next() % 628) / 100.0);
            if (next() % 3 == 0)
                view->EditViewPoint()->SetLinearSpeed((next() % 50) / 10.0);
            anim->AddChild(view);
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
            }
        }
        LcOpAnimation animation;
        animation.SetAnimation(anim.get(), 2.0, 1.0);
        // A round made of cuts alone has no view to show, and its box is still inside out, so the
        // checks below would be meaningless.
        if (!animation.IsValid())
            continue;
        double duration = animation.GetDuration();
        int lastIndex = 0;
        for (int step = 0; step <= 50; ++step) {
            double t = duration * step / 50.0;
            LcOpView view = animation.GetView(t);
            const LcLPos3f &p = view.GetViewPoint().GetPosition();
            for (int k = 0; k < 3; ++k) {
                EXPECT_GE(p[k], lo[k] - 1e-9) << t;
                EXPECT_LE(p[k], hi[k] + 1e-9) << t;
            }
            const double *q = view.GetViewPoint().GetRotation().GetValue();
            EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-9) << t;
            int index = animation.GetViewIndex(t);
            EXPECT_GE(index, lastIndex) << t;
            lastIndex = index;
        }
        // At the end (unless the end is the start) the last frame.
        if (duration > 0.0) {
            EXPECT_EQ(lastIndex, animation.GetFrames().Size() - 1);
        }
    }
}
