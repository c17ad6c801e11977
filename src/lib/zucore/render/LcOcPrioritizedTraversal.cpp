#include "render/LcOcPrioritizedTraversal.h"

#include <cmath>
#include <new>

#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcTravFrustum.h"
#include "cull/LcOcTravState.h"
#include "cull/LcOcTravTransform.h"
#include "error/LcUComponent.h"
#include "node/LcOcContext.h"
#include "node/LcOcTraversable.h"
#include "render/LcOcPrioritizedWalk.h"
#include "thread/LcULock.h"

LcUComponent LcOcPrioritizedTraversal::m_component;

namespace
{

// Microseconds of a duration in seconds, kept within an unsigned count.
unsigned ToMicroseconds(double seconds)
{
    const double us = seconds * 1e6;
    if (!(us > 0.0))
        return 0;
    if (us >= 4294967295.0)
        return 4294967295u;
    return static_cast<unsigned>(us);
}

// Marks of the renderer's progress a budgeted frame places in its high band
// time, when its context can tell the progress.
constexpr double kMarksPerBudget = 20.0;
// Seconds between a frame's questions whether input waits: short beside a
// frame's budget, so that a frame giving way to input ends soon after it
// arrives, and long beside the question (a read of the window system's
// connection without waiting).
constexpr double kInputCheckSeconds = 0.005;

// The rendering side of the best-first walk.
class RenderWalker
{
public:
    explicit RenderWalker(LcOcPrioritizedTraversal *t, LcOcContext *context, unsigned frame)
        : m_t(t), m_context(context), m_frame(frame)
    {}
    int Stopped() const { return m_t->IsFrameClipped(); }
    int Diving() const { return m_t->IsDiving(); }
    double SortSlack() const { return m_t->GetSortSlack(); }
    double SlackStart() const { return m_t->GetSlackStart(); }

    // The query of the next candidate is issued while the current one is drawn.
    void Candidate(LcOcTravState *s)
    {
        if (!m_t->IsOcclusionCulling() || s->m_children || s->m_query)
            return;
        if (!(s->m_cull->GetNearCullDistance() < s->m_cull_data.m_distance))
            return;
        const LcLBox3f &box = s->m_traversable->GetBoundingBox();
        if (s->m_cull->GetNumClipPlanes() && s->m_cull->ClipPlaneIntersect(box))
            return;
        s->m_query = m_context->BeginOcclusionQuery(box, s->m_traversable->GetTris());
    }

    int Occluded(LcOcTravState *c)
    {
        LcOcOcclusionQuery *q = c->m_query;
        if (!q)
            return 0;
        c->m_query = nullptr;
        if (!m_context->CheckOcclusionQueryReady(q)) {
            // Not worth waiting for: the node is drawn as if it had no query.
            m_context->AbortOcclusionQuery(q);
            return 0;
        }
        const unsigned long long n = m_context->EndOcclusionQuery(q);
        if (n == 0 || double(n * n) <= m_t->GetCullArea()) {
            m_t->IncTrisOcclusionCulled(c->m_traversable->GetTris());
            return 1;
        }
        return 0;
    }

    int Expand(LcOcTravState *s) { return m_expand(m_t, s); }
    // Once the frame has dropped a leaf for the triangle limit, a group that
    // runs out of candidates may have lost that leaf: it stays unfinished so
    // that the frame's continuation walks it again.
    void Finished(LcOcTravState *s)
    {
        if (!m_t->IsFrameDropped() || s->m_traversable->IsLeaf())
            s->m_traversable->SetFrameId(m_frame);
    }
    void Free(LcOcTravState *s) { m_t->GetStateArena()->Dealloc(s); }

    int (*m_expand)(LcOcPrioritizedTraversal *, LcOcTravState *) = nullptr;

private:
    LcOcPrioritizedTraversal *m_t;
    LcOcContext *m_context;
    unsigned m_frame;
};

} // namespace

int LcOcPrioritizedTraversal::Initialise()
{
    if (!m_component.Initialise("LcOcPrioritizedTraversal", "zucore render/LcOcPrioritizedTraversal.cpp"))
        return 0;
    LcULock::Initialise();
    LcOcRenderTraversal::Initialise();
    LcOcRenderTravCull::Initialise();
    return 1;
}

int LcOcPrioritizedTraversal::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOcRenderTravCull::Terminate();
    LcOcRenderTraversal::Terminate();
    LcULock::Terminate();
    return 1;
}

int LcOcPrioritizedTraversal::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOcPrioritizedTraversal::GetComponent()
{
    return &m_component;
}

LcOcPrioritizedTraversal::LcOcPrioritizedTraversal(LcOcContext *context)
    : LcOcRenderTraversal(context), m_frame_shown(0), m_transform_arena(sizeof(LcOcTravTransform), 8),
      m_frustum_arena(sizeof(LcOcTravFrustum), 8), m_cull_arena(sizeof(LcOcRenderTravCull), 8),
      m_state_arena(sizeof(LcOcTravState), 8), m_frame_clipped(0), m_diving(0), m_end_render_clipped(0),
      m_mark_interval(0.0), m_next_mark(0.0), m_current_state(nullptr)
{}

LcOcPrioritizedTraversal::~LcOcPrioritizedTraversal() = default;

void LcOcPrioritizedTraversal::StartRender(LcOcTraversable *root)
{
    const double high = GetHighBandTime();
    m_mark_interval = high / kMarksPerBudget;
    m_next_mark = GetElapsedTime() + m_mark_interval;
    // A frame that marks its progress checks its budget at every mark too:
    // the drawing queued in the renderer may spend the budget long before
    // the frame's own time does.
    const double first = IsMarkingProgress() ? std::fmin(high, m_mark_interval) : high;
    m_frame_timeout.SetTimeOut(ToMicroseconds(first), ToMicroseconds(first * 0.1));
    m_input_timeout.SetTimeOut(ToMicroseconds(kInputCheckSeconds), ToMicroseconds(kInputCheckSeconds * 0.1));
    m_frame_shown = 0;
    m_frame_clipped = 0;
    m_end_render_clipped = 0;
    m_diving = 0;
    m_current_state = nullptr;

    const LcLBox3f &box = root->GetBoundingBox();
    if (box.IsEmpty())
        return;
    LcOcContext *context = GetContextOrDefault();
    void *fb = m_frustum_arena.Alloc();
    void *tb = m_transform_arena.Alloc();
    void *cb = m_cull_arena.Alloc();
    void *sb = m_state_arena.Alloc();
    if (!fb || !tb || !cb || !sb)
        return;
    LcLAffine3f identity;
    identity.MakeIdentity();
    LcOcTravFrustum *frustum = new (fb) LcOcTravFrustum(GetViewFrustum(), context, GetStress());
    LcOcTravTransform *transform = new (tb) LcOcTravTransform(identity, GetClipPlanes(), GetNumClipPlanes());
    LcOcRenderTravCull *cull = new (cb) LcOcRenderTravCull(frustum, transform);
    LcOcTravState *rs = new (sb) LcOcTravState;
    if (!cull->CalcPriority(this, 1, root, 7, &rs->m_cull_data))
        return;
    rs->m_next = nullptr;
    rs->m_children = nullptr;
    rs->m_query = nullptr;
    rs->m_traversable = root;
    rs->m_cull = cull;
    if (FirstTraverse(rs) == 1)
        return;
    RenderWalker walker(this, context, GetFrameId());
    walker.m_expand = [](LcOcPrioritizedTraversal *t, LcOcTravState *s) { return t->FirstTraverse(s); };
    LcOcPrioritizedWalk::Run(walker, rs);
}

int LcOcPrioritizedTraversal::FirstTraverse(LcOcTravState *s)
{
    const unsigned frame = GetFrameId();
    for (;;) {
        LcOcTraversable *node = s->m_traversable;
        node->SetHysteresisId(frame);
        m_current_state = s;
        const int r = node->Prioritized(this, s);
        m_current_state = nullptr;
        if (r != 1 || !s->m_children) {
            // A leaf, or a group with nothing visible: check the budget.
            CheckWalkExpired(s);
            node->SetFrameId(frame);
            return 1;
        }
        LcOcTravState *only = s->m_children;
        if (only->m_next || only->m_cull != s->m_cull)
            break;
        // A single child in the same view needs no priority of its own.
        s->m_traversable = only->m_traversable;
        s->m_children = nullptr;
        m_state_arena.Dealloc(only);
    }
    const int parent_bits = s->m_cull_data.m_bits;
    LcOcTravFrustum *parent_frustum = s->m_cull->GetTravFrustum();
    const int survivors = LcOcPrioritizedWalk::SortChildren(
        s,
        [&](LcOcTravState *x) {
            const int bits = x->m_cull->GetTravFrustum() == parent_frustum ? parent_bits : 7;
            return x->m_cull->CalcPriority(this, 1, x->m_traversable, bits, &x->m_cull_data);
        },
        [&](LcOcTravState *x) { m_state_arena.Dealloc(x); });
    if (survivors) {
        // Opening groups spends the budget too: a frame that is still opening
        // groups when its time runs out must stop there, not at the next
        // leaf it reaches. The group itself is not finished; its children
        // wait in its state until the walk unwinds.
        if (!m_diving)
            CheckWalkExpired(s);
        return 0;
    }
    if (!IsFrameDropped())
        s->m_traversable->SetFrameId(frame);
    return 1;
}

void LcOcPrioritizedTraversal::CheckInput()
{
    m_input_timeout.SetTimeOut(ToMicroseconds(kInputCheckSeconds), ToMicroseconds(kInputCheckSeconds * 0.1));
    if (!GetContextOrDefault()->IsInputWaiting())
        return;
    SetEndedForInput();
    m_frame_clipped = 1;
    m_end_render_clipped = 1;
}

void LcOcPrioritizedTraversal::CheckWalkExpired(const LcOcTravState *s)
{
    if (!m_frame_clipped && m_input_timeout.HasExpired())
        CheckInput();
    if (s->m_cull_data.m_priority <= -2.0 || m_frame_clipped ||
        !(GetTrisRendered() > GetTriangleTarget() || m_frame_timeout.HasExpired()))
        return;
    RealCheckFrameExpired();
    // A frame that has drawn no shape yet is not stopped, so that every
    // frame, and every continuation of a cut frame, draws at least one leaf.
    // It dives instead: straight down to the best leaf below the node it is
    // at, rather than first opening every group that outranks that leaf.
    if (m_frame_clipped && GetShapesRendered() == 0) {
        m_frame_clipped = 0;
        m_diving = 1;
    }
}

void LcOcPrioritizedTraversal::ShowOnce()
{
    if (IsDevelopFrame() && !m_frame_shown) {
        GetContextOrDefault()->ShowRender();
        m_frame_shown = 1;
    }
}

int LcOcPrioritizedTraversal::IsClippedByPolicy()
{
    if (GetPolicy() == ePOLICY_COUNT)
        return GetInteractiveCount() > 0;
    if (GetPolicy() == ePOLICY_ADAPTIVE)
        return GetInteractiveCount() > 0 || GetContextOrDefault()->IsInteractionPending();
    return 0;
}

void LcOcPrioritizedTraversal::RealCheckFrameExpired()
{
    if (GetPolicy() == ePOLICY_NEVER)
        return;
    if (GetPolicy() == ePOLICY_INTERRUPT) {
        m_frame_clipped = GetContextOrDefault()->IsInteractionPending() ? 1 : 0;
        return;
    }
    const double now = GetElapsedTime();
    double t = now;
    if (IsMarkingProgress()) {
        if (now >= m_next_mark) {
            t = MarkProgress();
            m_next_mark = now + m_mark_interval;
        } else
            t = now + GetQueuedTime();
    }
    const unsigned tris = GetTrisRendered();
    Sample(t, tris);
    if (IsInteractive()) {
        if (tris < GetTriangleTarget()) {
            if (t > GetHighBandTime())
                m_frame_clipped = 1;
        } else if (t > GetLowBandTime())
            m_frame_clipped = 1;
        else
            LowTarget(t, tris);
        if (!m_frame_clipped && IsMarkingProgress()) {
            // Check again at the next mark, or when the projected time
            // reaches the high band if that comes first.
            double next = std::fmin(m_next_mark - now, GetHighBandTime() - t);
            if (next < 0.0)
                next = 0.0;
            m_frame_timeout.SetTimeOut(ToMicroseconds(next), ToMicroseconds(next * 0.1));
        }
        return;
    }
    if (t > GetHighBandTime()) {
        ShowOnce();
        if (IsClippedByPolicy())
            m_frame_clipped = 1;
    }
}

int LcOcPrioritizedTraversal::EndRender()
{
    // Nothing of the frame is kept: states, cull objects, transforms and
    // frusta are plain data without destructors of their own.
    m_current_state = nullptr;
    m_state_arena.DeallocAll();
    m_cull_arena.DeallocAll();
    m_transform_arena.DeallocAll();
    m_frustum_arena.DeallocAll();
    // Leaves dropped for the triangle limit were visible and not drawn: the
    // frame is incomplete whatever its time, so it is reported clipped.
    if (IsFrameDropped())
        m_frame_clipped = 1;
    // Nor does a frame that gave way to input draw anything after its walk.
    if (WasEndedForInput()) {
        m_end_render_clipped = 1;
        return 0;
    }
    if (GetPolicy() == ePOLICY_NEVER || GetPolicy() == ePOLICY_INTERRUPT)
        return !m_frame_clipped;
    const double limit = (GetTargetFrameTime() - GetOverheadTime()) * GetHighBand();
    const double elapsed = GetElapsedTime();
    if (elapsed < limit) {
        const double left = limit - elapsed;
        m_end_render_timeout.SetTimeOut(ToMicroseconds(left), ToMicroseconds(left * 0.1));
        m_end_render_clipped = 0;
    } else
        m_end_render_clipped = 1;
    return !m_frame_clipped;
}

void LcOcPrioritizedTraversal::CheckEndRenderExpired()
{
    if (m_end_render_clipped || GetPolicy() == ePOLICY_NEVER)
        return;
    if (m_input_timeout.HasExpired()) {
        CheckInput();
        if (m_end_render_clipped)
            return;
    }
    if (GetPolicy() == ePOLICY_INTERRUPT) {
        m_end_render_clipped = GetContextOrDefault()->IsInteractionPending() ? 1 : 0;
        return;
    }
    if (!m_end_render_timeout.HasExpired())
        return;
    if (IsInteractive()) {
        m_end_render_clipped = 1;
        return;
    }
    ShowOnce();
    if (IsClippedByPolicy())
        m_end_render_clipped = 1;
}
