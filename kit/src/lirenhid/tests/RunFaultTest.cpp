// Faults inside a hidden-line run, in either style, at every place they can
// come: a failed allocation (the run's working arrays come from operator
// new, which this program replaces with one that can be told to fail its
// n-th call on the test's thread) and an interrupt at each of the driver's
// checks. Every fault, at whatever stage it comes, must end the run with
// one image begin and one end and its status, and leave nothing behind: the
// next run draws what a run without faults draws (LeakSanitizer checks the
// rest in the sanitized build).
#include "LineRendererFixture.h"
#include "LineScenes.h"
#include "hl_state.h"
#include "lirenhid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <new>
#include <set>

// Clang's sanitizer runtimes are linked statically and bring their own
// operators, which cannot be replaced beside them: there the allocation
// faults are left to the other builds.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define RUN_FAULT_OWN_NEW 0
#endif
#endif
#ifndef RUN_FAULT_OWN_NEW
#define RUN_FAULT_OWN_NEW 1
#endif

namespace
{

// The call to fail (counted from 0) and the calls so far; -1 for none.
thread_local long t_failAt = -1;
thread_local long t_calls = 0;
// The stage the run reported last when the failure came.
thread_local LtNat32 t_failedStage = 0;

} // namespace

#if RUN_FAULT_OWN_NEW
// Every form of the plain operators is replaced, so that each allocation
// and its release go through the same pair (the sanitizers' own forms are
// not mixed with these).
[[gnu::noinline]] void *operator new(std::size_t size)
{
    if (t_failAt >= 0 && t_calls++ == t_failAt) {
        if (const RlHiddenLineState *s = RlHiddenLineStateGet())
            t_failedStage = s->lastStage;
        throw std::bad_alloc();
    }
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

[[gnu::noinline]] void *operator new[](std::size_t size)
{
    return ::operator new(size);
}

[[gnu::noinline]] void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

[[gnu::noinline]] void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return ::operator new(size, std::nothrow);
}

[[gnu::noinline]] void operator delete(void *p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete[](void *p) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

[[gnu::noinline]] void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
#endif

namespace
{

// The failing runs' lines are only counted: the recorder's own records
// would take allocations the test means for the run.
long g_lines = 0;
LtStatus CountLine(LtNat32, LtNat32, const LtDriverPointList *)
{
    ++g_lines;
    return 0;
}

// The driver's interrupt check: answers 1 at its n-th call (from 0), and
// notes the stage the run reported last then.
long g_interruptAt = -1, g_checks = 0;
LtNat32 g_interruptedStage = 0;
LtStatus CountedInterrupt()
{
    if (g_checks++ != g_interruptAt)
        return 0;
    if (const RlHiddenLineState *s = RlHiddenLineStateGet())
        g_interruptedStage = s->lastStage;
    return 1;
}

class RunFaultTest : public LineRendererTest
{
protected:
    void Scene()
    {
        const LineScene scene = LineScenes()[0];
        ASSERT_EQ(scene.name, "box stack");
        ASSERT_EQ(LiViewSetPinhole(nullptr, scene.eye, scene.at, scene.up, 2, scene.angle), 0u);
        std::vector<LtPrimitive> list;
        for (const LineMesh &m : scene.meshes)
            list.push_back(Mesh(m.positions, m.faces));
        SetList(list);
        ASSERT_EQ(SetControl(LI_CONTROL_HL_OUTPUT_MASK, RlDataNat32(9, LtTypeBitfield)), 0u);
        // The stage reports keep the stage each fault came in.
        ASSERT_EQ(SetControl(LI_CONTROL_HL_PROGRESS_DETAIL, RlDataNat32(1, LtTypeBoolean)), 0u);
    }

    // The lines drawn with their edge flags, in order.
    static std::vector<std::array<double, 5>> Drawing()
    {
        std::vector<std::array<double, 5>> out;
        LtNat32 flags = 0;
        for (const LineEvent &e : LineEvents()) {
            if (e.kind == 'F')
                flags = LtNat32(e.values[0]);
            if (e.kind == 'L' || e.kind == 'Y')
                out.push_back({e.points[0], e.points[1], e.points[e.points.size() - 3],
                               e.points[e.points.size() - 2], double(flags)});
        }
        return out;
    }
};

TEST_F(RunFaultTest, AFailedAllocationAtAnyStageClosesTheImageAndAnswersOutOfMemory)
{
    if (!RUN_FAULT_OWN_NEW)
        GTEST_SKIP() << "this sanitizer's runtime keeps operator new to itself";
    ASSERT_NO_FATAL_FAILURE(Scene());
    const struct
    {
        const char *style;
        LtNat32 pass;
        std::set<LtNat32> stages;
    } styles[] = {{"plain", kRlHiddenLinePass, {1, 2, 3, 4}},
                  {"continuous", kRlHiddenLineContinuousPass, {1, 2, 3, 4, 5, 6}}};
    for (const auto &style : styles) {
        LineEvents().clear();
        t_calls = 0;
        t_failAt = 1L << 40;
        ASSERT_EQ(LiExecute(style.pass), 0u) << style.style;
        t_failAt = -1;
        const auto clean = Drawing();
        ASSERT_FALSE(clean.empty()) << style.style;
        // The failing runs record only the image's begin and end, into room
        // made before, and count their lines, so that no allocation of the
        // recorder's fails.
        Record(false);
        ASSERT_EQ(LiCallBackSet(kRlDrvImagePrimitive, reinterpret_cast<LtFunc>(CountLine)), 0u);
        LineEvents().clear();
        t_calls = 0;
        t_failAt = 1L << 40;
        ASSERT_EQ(LiExecute(style.pass), 0u) << style.style;
        const long counted = t_calls;
        t_failAt = -1;
        ASSERT_GT(counted, 10) << style.style;
        std::map<LtNat32, int> failures;
        const long step = counted / 600 + 1;
        for (long n = 0; n < counted; n += step) {
            LineEvents().clear();
            LineEvents().reserve(64);
            t_calls = 0;
            t_failedStage = 99;
            t_failAt = n;
            const LtStatus status = LiExecute(style.pass);
            t_failAt = -1;
            ++failures[t_failedStage];
            EXPECT_EQ(status, 0x20000006u)
                << style.style << ": allocation " << n << " in stage " << t_failedStage;
            EXPECT_EQ(Count('B'), 1u) << style.style << ": allocation " << n;
            EXPECT_EQ(Count('E'), 1u) << style.style << ": allocation " << n;
            if (HasFailure())
                break;
        }
        Record(true);
        for (LtNat32 stage : style.stages)
            EXPECT_GT(failures[stage], 0) << style.style << ": no failure came in stage " << stage;
        LineEvents().clear();
        ASSERT_EQ(LiExecute(style.pass), 0u) << style.style;
        EXPECT_EQ(Drawing(), clean) << style.style;
    }
}

TEST_F(RunFaultTest, AnInterruptAtAnyCheckClosesTheImageAndAnswersInterrupted)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    ASSERT_EQ(LiCallBackSet(kRlDrvCheckInterrupt, reinterpret_cast<LtFunc>(CountedInterrupt)), 0u);
    const struct
    {
        const char *style;
        LtNat32 pass;
        std::set<LtNat32> stages;
    } styles[] = {{"plain", kRlHiddenLinePass, {1, 2, 3, 4}},
                  {"continuous", kRlHiddenLineContinuousPass, {1, 2, 3, 4, 5, 6}}};
    for (const auto &style : styles) {
        LineEvents().clear();
        g_checks = 0;
        g_interruptAt = -1;
        ASSERT_EQ(LiExecute(style.pass), 0u) << style.style;
        const auto clean = Drawing();
        const long checks = g_checks;
        ASSERT_GT(checks, 4) << style.style;
        std::map<LtNat32, int> interrupts;
        for (long n = 0; n < checks; ++n) {
            LineEvents().clear();
            g_checks = 0;
            g_interruptedStage = 99;
            g_interruptAt = n;
            const LtStatus status = LiExecute(style.pass);
            g_interruptAt = -1;
            ++interrupts[g_interruptedStage];
            EXPECT_EQ(status, 0x40u) << style.style << ": check " << n << " in stage " << g_interruptedStage;
            EXPECT_EQ(Count('B'), 1u) << style.style << ": check " << n;
            EXPECT_EQ(Count('E'), 1u) << style.style << ": check " << n;
            if (HasFailure())
                break;
        }
        for (LtNat32 stage : style.stages)
            EXPECT_GT(interrupts[stage], 0) << style.style << ": no interrupt came in stage " << stage;
        LineEvents().clear();
        ASSERT_EQ(LiExecute(style.pass), 0u) << style.style;
        EXPECT_EQ(Drawing(), clean) << style.style;
    }
}

} // namespace

namespace
{

// A failed allocation while segments lying along filed ones are cut and
// merged: whatever was taken out of the grid goes back into it or is
// drawn on its own, so every stretch of the line is still there, filed
// once, and the grid holds exactly the ends of what it holds.
TEST_F(RunFaultTest, AFailedAllocationWhileOverlapsAreResolvedLosesNoStretchOfTheLine)
{
    if (!RUN_FAULT_OWN_NEW)
        GTEST_SKIP() << "this sanitizer's runtime keeps operator new to itself";
    // A run caches the driver's calls a segment drawn on its own goes to.
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    const uint32_t whole[4] = {0, 799, 0, 599};
    const double pieces[][2] = {{0.1, 0.5}, {0.2, 0.3}, {0.25, 0.45}, {0.05, 0.15}};
    auto admit = [](RlHlScene &scene, double x0, double x1) {
        RlHlSegment s{
            nullptr, 0,     0, 8 | 0x200, {{x0, 0.5, 0.5, 1}, {x1, 0.5, 0.5, 1}}, {{-1, -1}, {-1, -1}},
            {},      false, -1};
        scene.segments.push_back(s);
        return RlHiddenLineSegmentAdmit(scene, uint32_t(scene.segments.size() - 1));
    };
    long counted = 0;
    for (long n = -1; n < counted || n < 0; ++n) {
        RlHlScene scene;
        scene.grid.SetUp(800, 600, whole);
        scene.grid.SetTolerance(1e-6, 16);
        scene.segments.reserve(64);
        ASSERT_EQ(admit(scene, pieces[0][0], pieces[0][1]), 0u);
        LineEvents().clear();
        LineEvents().reserve(64);
        t_calls = 0;
        t_failAt = n < 0 ? 1L << 40 : n;
        LtStatus status = 0;
        for (size_t k = 1; k < std::size(pieces); ++k)
            status |= admit(scene, pieces[k][0], pieces[k][1]);
        t_failAt = -1;
        if (n < 0) {
            ASSERT_EQ(status, 0u);
            counted = t_calls;
            ASSERT_GT(counted, 10);
        } else {
            EXPECT_EQ(status, 0x20000006u) << "allocation " << n;
        }
        // The stretches filed and drawn on their own cover the line from
        // 0.05 to 0.5 without a gap, and none is filed twice.
        std::vector<std::pair<double, double>> stretches;
        size_t filed = 0;
        for (const RlHlSegment &s : scene.segments)
            if (s.inGrid) {
                ++filed;
                stretches.push_back(
                    {std::fmin(s.end[0][0], s.end[1][0]), std::fmax(s.end[0][0], s.end[1][0])});
            }
        for (const LineEvent &e : LineEvents())
            if (e.kind == 'L')
                stretches.push_back(
                    {std::fmin(e.points[0], e.points[3]), std::fmax(e.points[0], e.points[3])});
        std::sort(stretches.begin(), stretches.end());
        ASSERT_FALSE(stretches.empty()) << "allocation " << n;
        double reached = stretches[0].first;
        EXPECT_NEAR(reached, 0.05, 1e-12) << "allocation " << n;
        for (const auto &s : stretches) {
            EXPECT_LE(s.first, reached + 1e-12) << "a gap before " << s.first << " at allocation " << n;
            reached = std::fmax(reached, s.second);
        }
        EXPECT_NEAR(reached, 0.5, 1e-12) << "allocation " << n;
        EXPECT_EQ(scene.grid.EndCount(), int64_t(2 * filed)) << "allocation " << n;
        for (uint32_t i = 0; i < scene.segments.size(); ++i)
            if (scene.segments[i].inGrid)
                RlHiddenLineSegmentTake(scene, i);
        EXPECT_EQ(scene.grid.EndCount(), 0) << "allocation " << n;
        if (HasFailure())
            break;
    }
}

// A failed allocation while arcs are merged and lines drawn to their
// ends: the line beside the arc's end is filed at both its ends wherever
// they are, moved or not, and the status says what happened.
TEST_F(RunFaultTest, AFailedAllocationWhileLinesAreDrawnToArcEndsKeepsTheLineFiled)
{
    if (!RUN_FAULT_OWN_NEW)
        GTEST_SKIP() << "this sanitizer's runtime keeps operator new to itself";
    ASSERT_EQ(LiExecute(kRlHiddenLinePass), 0u);
    constexpr double kPi = 3.141592653589793;
    const uint32_t whole[4] = {0, 799, 0, 599};
    const double centre[4] = {0.5, 0.5, 0.5, 1}, r = 0.2;
    constexpr LtNat32 kFlags = 8 | 4 | 0x200;
    long counted = 0;
    for (long n = -1; n < counted || n < 0; ++n) {
        RlHlScene scene;
        scene.grid.SetUp(800, 600, whole);
        scene.grid.SetTolerance(1e-6, 16);
        RlHlSegment l{nullptr,
                      0,
                      0,
                      kFlags,
                      {{0.7004, 0.4996, 0.5, 1}, {0.7004, 0.3, 0.5, 1}},
                      {{-1, -1}, {-1, -1}},
                      {},
                      false,
                      -1};
        scene.segments.push_back(l);
        ASSERT_EQ(RlHiddenLineSegmentAdmit(scene, 0), 0u);
        for (int k = 0; k < 8; ++k) {
            RlHlSegment s{nullptr, 0, 0, kFlags, {}, {{-1, -1}, {-1, -1}}, {}, false, -1};
            for (int e = 0; e < 2; ++e) {
                const double a = (k + e) * kPi / 16;
                s.end[e][0] = centre[0] + r * std::cos(a);
                s.end[e][1] = centre[1] + r * std::sin(a);
                s.end[e][2] = 0.5;
                s.end[e][3] = 1;
            }
            scene.segments.push_back(s);
            bool refused = true;
            ASSERT_EQ(
                RlHiddenLineCircleAddSegment(scene, uint32_t(scene.segments.size() - 1), centre, r, &refused),
                0u);
        }
        LineEvents().clear();
        LineEvents().reserve(64);
        t_calls = 0;
        t_failAt = n < 0 ? 1L << 40 : n;
        const LtStatus status = RlHiddenLineCirclesResolve(scene);
        t_failAt = -1;
        if (n < 0) {
            ASSERT_EQ(status, 0u);
            counted = t_calls;
            ASSERT_GT(counted, 3);
            EXPECT_NEAR(scene.segments[0].end[0][0], 0.7, 1e-12);
        } else if (status == 0) {
            // A sort that does without its scratch room: nothing was lost.
            EXPECT_NEAR(scene.segments[0].end[0][0], 0.7, 1e-12) << "allocation " << n;
        } else {
            EXPECT_EQ(status, 0x20000006u) << "allocation " << n;
        }
        ASSERT_TRUE(scene.segments[0].inGrid) << "allocation " << n;
        EXPECT_EQ(scene.grid.EndCount(), 2) << "allocation " << n;
        RlHiddenLineSegmentTake(scene, 0);
        EXPECT_EQ(scene.grid.EndCount(), 0) << "allocation " << n;
        if (HasFailure())
            break;
    }
}

} // namespace
