// Nested, weighted progress: the overall fraction, re-basing after a
// sub-operation, cancelling, errors and the password request; and the
// review state's stack of progress levels.

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "progress/LcOpDummyProgress.h"
#include "progress/LcOpSimpleProgress.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Records what it is shown and answers as told.
class ShownProgress : public LcOpSimpleProgress
{
public:
    // The return value is the display's verdict: 0 makes the progress cancel itself, as
    // ADisplayThatRefusesCancels shows through m_go_on.
    int UpdateProgress(double overall, double fraction) override
    {
        m_shown.emplace_back(overall, fraction);
        return m_go_on;
    }
    // Keeps the code and drops the text, so tests can compare m_errors with a plain list.
    // Answering 0 cancels the progress that reported the error.
    int ReportError(int code, const unsigned short *, int) override
    {
        m_errors.push_back(code);
        return m_error_answer;
    }

    std::vector<std::pair<double, double>> m_shown;
    std::vector<int> m_errors;
    int m_go_on = 1;
    int m_error_answer = 1;
};

const unsigned short kLoad[] = {'L', 'o', 'a', 'd', 0};
const unsigned short kPart[] = {'P', 'a', 'r', 't', 0};

TEST(SimpleProgress, FractionsAreClampedWithinTheInnermostOperation)
{
    ShownProgress p;
    p.StartProgress(kLoad);
    // The cases run on one progress in this order. After 1.5 has been clamped to 1.0, -1.0 brings
    // the overall fraction back to 0.0, so it may go backwards. NaN follows 0.25, so its 0.0 shows
    // that NaN counts as zero and does not leave the previous value standing.
    const struct
    {
        double given, overall;
    } cases[] = {{1.5, 1.0}, {-1.0, 0.0}, {0.25, 0.25}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const auto &c : cases) {
        EXPECT_EQ(p.Progress(c.given), 1);
        EXPECT_DOUBLE_EQ(p.GetOverallFraction(), c.overall) << c.given;
    }
    EXPECT_EQ(p.EndProgress() >= 0.0, true);
    EXPECT_FALSE(p.IsStarted());
}

TEST(SimpleProgress, NestedSubOperationsShareTheRestOfTheirParent)
{
    ShownProgress p;
    p.StartProgress(kLoad);
    p.BeginSubOp(0.5, kPart);
    // Half of the whole range of 1.0; the next level takes half of that again, 0.5 * 0.5 = 0.25.
    EXPECT_DOUBLE_EQ(p.GetCurrentSpan(), 0.5);
    p.BeginSubOp(0.5, nullptr);
    EXPECT_DOUBLE_EQ(p.GetCurrentSpan(), 0.25);
    LcUWideStringBuffer message;
    p.GetCurrentProgressMessage(&message);
    EXPECT_TRUE(LcUWideString::Equal(message.GetString(), kPart)) << "a null message takes the parent's";
    // A full inner operation fills its own span and no more: start 0 plus 1.0 * 0.25 gives 0.25
    // overall.
    p.Progress(1.0);
    EXPECT_DOUBLE_EQ(p.GetOverallFraction(), 0.25);
}

TEST(SimpleProgress, AClosedSubOperationRebasesItsParentWithoutAJump)
{
    ShownProgress p;
    p.StartProgress(kLoad);
    p.Progress(0.5);
    // The weight applies to what the parent has left, not to its whole range: at 0.5 there is 0.5
    // left, and half of that is 0.25.
    p.BeginSubOp(0.5, kPart);
    EXPECT_DOUBLE_EQ(p.GetCurrentSpan(), 0.25);
    // Ending with 1 counts the whole span as done, though the sub-operation never reported
    // progress: 0.5 + 0.25 = 0.75.
    p.EndSubOp(1);
    EXPECT_DOUBLE_EQ(p.GetOverallFraction(), 0.75);
    // The parent now runs from 0.5 to 1.0. Its own fraction of 0.5 therefore lands on 0.5 + 0.5 *
    // 0.5 = 0.75, exactly where the sub-operation stopped, and 1.0 still reaches the end.
    EXPECT_DOUBLE_EQ(p.GetCurrentStart(), 0.5);
    EXPECT_DOUBLE_EQ(p.GetCurrentSpan(), 0.5);
    p.Progress(0.5);
    EXPECT_DOUBLE_EQ(p.GetOverallFraction(), 0.75);
    p.Progress(1.0);
    EXPECT_DOUBLE_EQ(p.GetOverallFraction(), 1.0);
    // An abandoned sub-operation gives its range back.
    ShownProgress q;
    q.StartProgress(kLoad);
    q.BeginSubOp(0.5, kPart);
    q.Progress(0.8);
    // Before this call the overall fraction was 0.8 * 0.5 = 0.4. Ending with 0 discards that and
    // returns to the parent's position from before BeginSubOp.
    q.EndSubOp(0);
    EXPECT_DOUBLE_EQ(q.GetOverallFraction(), 0.0);
}

TEST(SimpleProgress, EndingTheOutermostEntry)
{
    ShownProgress p;
    p.StartProgress(kLoad);
    p.Progress(0.3);
    p.EndSubOp(1);
    EXPECT_DOUBLE_EQ(p.GetOverallFraction(), 0.3) << "EndSubOp on the outermost entry changes nothing";
    EXPECT_TRUE(p.IsStarted());
    // Starting while already started nests a second operation, so two EndProgress calls are needed
    // before IsStarted turns false. The inner one returns exactly 0.0.
    p.StartProgress(kPart);
    EXPECT_EQ(p.EndProgress(), 0.0) << "closes the nested operation";
    EXPECT_TRUE(p.IsStarted());
    EXPECT_GE(p.EndProgress(), 0.0);
    EXPECT_FALSE(p.IsStarted());
}

TEST(SimpleProgress, ADisplayThatRefusesCancels)
{
    ShownProgress p;
    p.StartProgress(kLoad);
    p.m_go_on = 0;
    EXPECT_EQ(p.Progress(0.1), 0);
    EXPECT_TRUE(p.WasCanceled());
    // The display agrees again, so the 0 from the next Progress call can come only from the
    // remembered cancellation.
    p.m_go_on = 1;
    // Taken after the refused update, which was itself shown; sub-operations begun and ended from
    // here on must not add to it.
    size_t shown = p.m_shown.size();
    EXPECT_EQ(p.Progress(0.2), 0) << "a cancelled progress answers 0 at once";
    p.BeginSubOp(0.5, kPart);
    p.EndSubOp(1);
    EXPECT_EQ(p.m_shown.size(), shown) << "no display calls once cancelled";
    // The cancelled operation has to be closed first: a start while one is still open would nest
    // inside it and would not be a fresh start.
    p.EndProgress();
    p.StartProgress(kLoad);
    EXPECT_FALSE(p.WasCanceled()) << "a fresh start clears the flag";
}

TEST(SimpleProgress, ErrorsAndPasswordRequests)
{
    ShownProgress p;
    p.StartProgress(kLoad);
    // The display's answer is passed back to the caller. 1 lets the operation go on, so the second
    // error is still reported; its answer of 0 cancels.
    EXPECT_EQ(p.ProgressError(7, kPart, 1), 1);
    p.m_error_answer = 0;
    EXPECT_EQ(p.ProgressError(8, kPart, 1), 0);
    EXPECT_TRUE(p.IsCanceled());
    EXPECT_EQ(p.m_errors, (std::vector<int>{7, 8}));

    ShownProgress q;
    q.StartProgress(kLoad);
    // Without a buffer for a password nothing is being requested, so the call succeeds. With a
    // buffer it answers 0, reports an error of code 0 and cancels.
    EXPECT_EQ(q.ProgressPublished(nullptr, nullptr), 1);
    LcUWideStringBuffer password;
    EXPECT_EQ(q.ProgressPublished(nullptr, &password), 0);
    EXPECT_TRUE(q.IsCanceled());
    // One entry for two calls: the one without a buffer reported nothing.
    EXPECT_EQ(q.m_errors, (std::vector<int>{0}));

    LcOpDummyProgress dummy;
    EXPECT_EQ(dummy.Progress(0.5), 1);
    EXPECT_EQ(dummy.WasCanceled(), 0);
    // The dummy refuses the password too, but it accepts ordinary progress and never showed itself
    // as cancelled above.
    EXPECT_EQ(dummy.ProgressPublished(nullptr, &password), 0) << "nobody can supply the password";
}

// Counts the progress objects it makes and destroys.
class CountingState : public LcOpState
{
public:
    int m_made = 0;
    int m_destroyed = 0;

protected:
    // LcOpState goes through this pair of virtual methods to make and drop its progress, so the
    // counts reveal whether nested levels reuse one object. The base versions still do the work.
    LcOpProgress *CreateProgress(const unsigned short *title) override
    {
        ++m_made;
        return LcOpState::CreateProgress(title);
    }
    void DestroyProgress(LcOpProgress *progress) override
    {
        ++m_destroyed;
        LcOpState::DestroyProgress(progress);
    }
};

TEST(StateProgress, NestedBeginsShareOneProgress)
{
    CountingState state;
    LcOpProgress *first = state.BeginProgress(LcOpState::ePROGRESS_END_FINISH, nullptr);
    LcOpProgress *second = state.BeginProgress(LcOpState::ePROGRESS_END_FINISH, kPart);
    EXPECT_EQ(first, second);
    EXPECT_EQ(state.m_made, 1);
    // Each begin adds a level, even though both returned the same object.
    EXPECT_EQ(state.GetProgressDepth(), 2);
    EXPECT_EQ(state.BeginSubProgress(0.3, kPart), first);
    state.EndSubProgress();
    // Takes the depth from 2 to 1, so the progress has to survive; the next EndProgress closes the
    // last level and, with ePROGRESS_END_FINISH, destroys it.
    state.EndProgress();
    EXPECT_EQ(state.m_destroyed, 0);
    state.EndProgress();
    EXPECT_EQ(state.m_destroyed, 1);
    EXPECT_EQ(state.GetProgress(), nullptr);

    // Kept after its last level: the next begin nests inside it.
    state.BeginProgress(LcOpState::ePROGRESS_END_KEEP, kLoad);
    state.EndProgress();
    EXPECT_NE(state.GetProgress(), nullptr);
    state.BeginProgress(LcOpState::ePROGRESS_END_KEEP, kLoad);
    // The kept progress still occupies its level after EndProgress, so this begin makes the depth
    // 2 and not 1.
    EXPECT_EQ(state.GetProgressDepth(), 2);
    // One object for the first half of the test and one for the kept progress, which the second
    // begin reused.
    EXPECT_EQ(state.m_made, 2);
    // Closes both remaining levels in one call and destroys the progress, which EndProgress alone
    // left alive.
    state.FinishProgress();
    EXPECT_EQ(state.GetProgressDepth(), 0);
    EXPECT_EQ(state.m_destroyed, 2);
    // Unbalanced ends do nothing.
    state.EndProgress();
    state.EndSubProgress();
}

} // namespace

#include "action/LcOpModelAction.h"

namespace
{

// A validating action that refuses every path but the given one.
class KeepOnly : public LcOpModelAction
{
public:
    explicit KeepOnly(const LcOaPathLink *keep) : LcOpModelAction(eVALIDATE), m_keep(keep) {}
    int PathValid(const LcOaPathLink *link) override { return link == m_keep; }

private:
    const LcOaPathLink *m_keep;
};

TEST(ModelAction, ValidationDropsRefusedPathsAndWorldSpaceLeavesThem)
{
    // The links are only compared, never followed.
    const LcOaPathLink *links[3];
    // Each entry holds the address of its own array slot, which gives three distinct non-null
    // values without building real links.
    for (int i = 0; i < 3; ++i)
        links[i] = reinterpret_cast<const LcOaPathLink *>(&links[i]);
    LcUConstPtrVector<LcOaPathLink> paths(links, links + 3);
    KeepOnly validate(links[1]);
    // Apply edits the set in place: it asks PathValid for each path and takes out those answered
    // with 0.
    validate.Apply(&paths);
    ASSERT_EQ(paths.Size(), 1);
    EXPECT_EQ(paths[0], links[1]);

    // Larger sets: the kept paths stay in their order, each path is asked
    // once, last to first, whatever is refused around it.
    struct Case
    {
        const char *name;
        int count;
        // Decides by position in the set. For "runs", i / 7 numbers blocks of seven and every
        // third block is kept: 7 to 13, then 28 to 34, and so on.
        int (*keep)(int);
    } cases[] = {
        {"every other", 1000, [](int i) { return int(i % 2 == 0); }},
        {"none", 500, [](int) { return 0; }},
        {"all", 500, [](int) { return 1; }},
        {"first and last", 700, [](int i) { return int(i == 0 || i == 699); }},
        {"runs", 900, [](int i) { return int((i / 7) % 3 == 1); }},
        {"empty", 0, [](int) { return 1; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The address of byte i serves as link i. The extra byte keeps the buffer from being empty
        // when count is 0.
        std::vector<char> bytes(size_t(c.count) + 1);
        std::vector<const LcOaPathLink *> all, expected;
        for (int i = 0; i < c.count; ++i) {
            all.push_back(reinterpret_cast<const LcOaPathLink *>(&bytes[size_t(i)]));
            if (c.keep(i))
                expected.push_back(all.back());
        }
        struct Asking : public LcOpModelAction
        {
            Asking(const char *base, int (*keep)(int))
                : LcOpModelAction(eVALIDATE), m_base(base), m_keep(keep)
            {}
            int PathValid(const LcOaPathLink *link) override
            {
                // Turns the pretend link back into its position by subtracting the buffer's base
                // address, so the order of the questions can be recorded.
                int i = int(reinterpret_cast<const char *>(link) - m_base);
                m_asked.push_back(i);
                return m_keep(i);
            }
            const char *m_base;
            int (*m_keep)(int);
            std::vector<int> m_asked;
        } action(bytes.data(), c.keep);
        LcUConstPtrVector<LcOaPathLink> set(all.data(), all.data() + all.size());
        action.Apply(&set);
        EXPECT_EQ(std::vector<const LcOaPathLink *>(set.Begin(), set.End()), expected);
        // Fails before the loop below could index past the recorded questions. Together they
        // demand one question per path from the back: with 700 paths the first is 699 and the last
        // 0.
        ASSERT_EQ(action.m_asked.size(), size_t(c.count));
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(action.m_asked[size_t(i)], c.count - 1 - i);
    }

    LcUConstPtrVector<LcOaPathLink> untouched(links, links + 3);
    LcOpModelAction world(LcLTransform3f(), 1);
    EXPECT_EQ(world.GetType(), LcOpModelAction::eUPDATE_WORLD_SPACE);
    EXPECT_EQ(world.UpdateWorldSpaceReverses(), 1);
    // An action of this type does not filter, so the set keeps its three paths.
    world.Apply(&untouched);
    EXPECT_EQ(untouched.Size(), 3);
    LcOpModelAction copy(world);
    EXPECT_EQ(copy.GetType(), LcOpModelAction::eUPDATE_WORLD_SPACE);
    // The base PathValid accepts, so an action that filters has to override it, as KeepOnly does.
    EXPECT_EQ(copy.PathValid(links[0]), 1);
}

} // namespace
