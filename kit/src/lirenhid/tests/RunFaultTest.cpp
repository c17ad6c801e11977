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
