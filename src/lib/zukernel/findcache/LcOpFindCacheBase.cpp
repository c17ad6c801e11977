/*
 * Runs the resumable walk over the model's paths that fills a find cache. Validate picks up the
 * stored link or starts at the partition's root, calls the derived class's ValidateStep on one
 * link after another, and stops when the mode's condition is met or the links run out. The stored
 * link, its top and the validity carry the state from one slice to the next, so they must change
 * together. BeginValidate and EndValidate bracket each slice, not the whole walk.
 */
#include "findcache/LcOpFindCacheBase.h"

#include "find/LcOpFindContext.h"
#include "name/LcOaName.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "progress/LcOpProgress.h"
#include "state/LcOpState.h"
#include "time/LcUTimeOut.h"

namespace
{

constexpr const char *kSearchingKey = "lcopfind_searching";

// One pre-order step below top: the first child, else the next sibling of
// the nearest link that has one, never leaving top; null at the end.
const LcOaPathLink *NextLink(const LcOaPathLink *link, const LcOaPathLink *top)
{
    if (const LcOaPathLink *child = link->GetFirstChild())
        return child;
    // Climbing stops at top before its siblings are looked at. If top has children A and B, and A
    // has a child A1, the order is top, A, A1, B, then null.
    for (const LcOaPathLink *p = link; p && p != top; p = p->GetParent())
        if (const LcOaPathLink *sibling = p->GetNextSibling())
            return sibling;
    return nullptr;
}

} // namespace

LcOpFindCacheBase::LcOpFindCacheBase(LcOpState *state, LcOpFindCacheBase *parent, const LcOaName *name)
    : m_state(state), m_parent(parent), m_name(name)
{}

LcOpFindCacheBase::~LcOpFindCacheBase() = default;

void LcOpFindCacheBase::BeginValidate(LcOpFindContext *) {}

void LcOpFindCacheBase::EndValidate(LcOpFindContext *) {}

void LcOpFindCacheBase::Invalidate()
{
    m_valid = eINVALID;
    m_walk = nullptr;
    // A null top is what makes the next Validate start afresh; clearing the current link alone
    // would look like a finished walk.
    m_walk_top = nullptr;
}

void LcOpFindCacheBase::InvalidatePartial()
{
    Invalidate();
}

// Without a state, partition or root link both pointers end up null, and Validate then finds the
// walk complete at once.
void LcOpFindCacheBase::StartWalk()
{
    m_steps = 0.0;
    m_total = 0.0;
    const LcOaPartition *root = m_state ? m_state->GetPartition() : nullptr;
    m_walk_top = root ? root->GetRootLink() : nullptr;
    m_walk = m_walk_top;
}

void LcOpFindCacheBase::StepWalk()
{
    m_walk = NextLink(m_walk, m_walk_top);
}

const LcOpFindCacheBase *LcOpFindCacheBase::ClockOwner() const
{
    const LcOpFindCacheBase *c = this;
    while (c && !c->m_clock)
        c = c->m_parent;
    return c;
}

LcOpFindCacheBase::Valid LcOpFindCacheBase::Validate(int mode)
{
    if (m_valid == eVALID)
        return eVALID;
    const LcOpFindCacheBase *clock = ClockOwner();
    LcUTime sliceStart;
    LcUTimeOut timeout;
    if (mode == eVALIDATE_ADDED_TIMED || mode == eVALIDATE_TIMED) {
        if (clock)
            sliceStart = clock->m_clock(clock->m_clock_data);
        else
            timeout.SetTimeOut(kSliceMicroseconds, kSliceAccuracyMicroseconds);
    }
    auto sliceExpired = [&]() -> int {
        if (!clock)
            return timeout.HasExpired();
        // The difference in seconds is scaled to microseconds: 0.25 gives 250000, which reaches
        // the limit and ends the slice, while 0.2 gives 200000 and lets it go on.
        return (clock->m_clock(clock->m_clock_data) - sliceStart) * 1e6 >= double(kSliceMicroseconds);
    };
    // Without a walk under way (never begun, completed, or thrown away by
    // Invalidate) a new one starts at the top; otherwise the walk goes on,
    // also when no slice has added anything yet.
    if (!m_walk_top)
        StartWalk();

    LcOpProgress *progress = nullptr;
    if (mode == eVALIDATE_ALL && m_state) {
        progress =
            m_state->BeginProgress(LcOpState::ePROGRESS_END_FINISH,
                                   LcOaName::GetOverride(kSearchingKey, (const unsigned short *)nullptr));
        // Counts the links still ahead, starting from the current one, so a walk begun by timed
        // slices shows progress from 0 for the rest. A partial cache that already has a total, as
        // after a cancelled full walk, keeps its steps and total and resumes at the same fraction.
        if (m_valid == eINVALID || m_total <= 0.0) {
            m_steps = 0.0;
            m_total = 0.0;
            for (const LcOaPathLink *l = m_walk; l; l = NextLink(l, m_walk_top))
                m_total += 1.0;
        }
    }

    LcOpFindContext context(m_state);
    BeginValidate(&context);
    int added = 0;
    int complete = 0;
    while (true) {
        // Tested before the time and progress checks, so a walk whose last step used up the slice
        // still counts as complete.
        if (!m_walk) {
            complete = 1;
            break;
        }
        if (mode == eVALIDATE_TIMED && sliceExpired())
            break;
        // Both modes need an addition first: a slice that finds nothing goes on past its time
        // until something is added or the model ends.
        if (added && (mode == eVALIDATE_FIRST_ADDED || (mode == eVALIDATE_ADDED_TIMED && sliceExpired())))
            break;
        if (progress && !progress->Progress(m_total > 0.0 ? m_steps / m_total : 1.0))
            break;
        context.SetPath(m_walk);
        if (ValidateStep(&context))
            added = 1;
        m_steps += 1.0;
        StepWalk();
    }
    EndValidate(&context);
    if (progress)
        m_state->EndProgress();
    if (complete) {
        m_valid = eVALID;
        // Marks that no walk is under way, so a later invalidation starts again from the root.
        m_walk_top = nullptr;
    } else if (added) {
        // A slice that added nothing leaves the validity as it was: invalid stays invalid, partial
        // stays partial.
        m_valid = ePARTIAL;
    }
    return m_valid;
}
