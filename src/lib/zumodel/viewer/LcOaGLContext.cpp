// The viewer's rendering context: fragments drawn at once, behind occlusion
// queries or through the fragment queue; the transparent and hidden-line
// end phases; paging at the start of a frame.
#include "viewer/LcOaGLContext.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "appearance/ZuglAppearance.h"
#include "geometry/ZuglDrawRun.h"
#include "geometry/ZuglVertexArray.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "box/LcLBox3f.h"
#include "clock/LcOcClock.h"
#include "cull/LcOcRenderTravCull.h"
#include "cull/LcOcTravState.h"
#include "driver/LcNvNavigator.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPage.h"
#include "queue/LcOaFragmentQueue.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "shape/LcOaCoreShape.h"
#include "state/ZuglContext.h"
#include "time/LcUTime.h"
#include "viewer/LcOaCustomRender.h"
#include "viewer/LcOaTimedPageOutProgress.h"
#include "viewer/LcOaUserPageOutProgress.h"
#include "viewer/LcOaViewer.h"

// A query record: one OpenGL query object and the fragment waiting for its
// result (null for the traversal's own node queries). Records live in the
// context's arena; a record on the free list keeps its query object.
class LcOcOcclusionQuery
{
public:
    LcOcOcclusionQuery *m_next;
    unsigned m_id;
    LcOcOcclusionQuery *m_prev;
    LcOaFragment *m_fragment;
    unsigned m_batch; // the batch it was last begun in
    // Nonzero while the query waits for the open runs to be drawn: the
    // serial of its entry in the context's list of deferred queries.
    unsigned m_deferred;
};

LcUComponent LcOaGLContext::m_component;
LcOaGLContext::SoftwareQueries LcOaGLContext::s_software_queries = LcOaGLContext::eSOFTWARE_QUERIES_OFF;
int LcOaGLContext::s_draw_runs = 1;

namespace
{

// Page action of the fragment queue and of the waits for geometry: read
// the page when it is missing.
constexpr LcUPage::Action kPageAction = 1;
// Longest sleep of a frame waiting for paged geometry before it checks its
// budget again; a read that ends wakes it at once.
constexpr unsigned kGeometryWaitSliceMs = 10;
// Page-out context of the frame start, and its actions with and without a
// custom render drawing the frame.
constexpr LcUPage::Context kPageOutContext = 1;
constexpr LcUPage::Action kPageOutAction = 1;
constexpr LcUPage::Action kPageOutCustomAction = 2;
// The overlay follows a developing frame every 0.1 s.
constexpr unsigned kOverlayRefreshMicroseconds = 100000;
constexpr unsigned kOverlayRefreshAccuracy = 10000;
// Average triangles a query must save to keep the threshold, and the
// factor by which the threshold falls.
constexpr double kLowBenefit = 25.0;
constexpr double kHighBenefit = 100.0;
constexpr double kThresholdDecay = 0.875;
constexpr double kInitialBenefit = 62.5;

// Renderer names of Mesa's software rasterisers.
int IsSoftwareRendererName(const char *name)
{
    if (!name)
        return 0;
    return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast");
}

// How the fragment queue pages geometry in: waiting for it, or skipping
// what is still on its way.
LcOaFragmentQueue::ProcessType PageInType(int wait)
{
    return wait ? LcOaFragmentQueue::ePROCESS_WAIT : LcOaFragmentQueue::ePROCESS_SKIP;
}

int QueueProcess(LcOaFragmentQueue::ProcessType type, LcOaFragment *fragment, void *data)
{
    return LcOaGLContext::ProcessFragment(type, fragment, data);
}

// A frame is wanted interactive, or the navigator is driving the view.
int IsDrivePending(int forceInteractive, LcOaViewer *viewer)
{
    if (forceInteractive != 0)
        return 1;
    return viewer && viewer->GetNavigator() &&
           viewer->GetNavigator()->GetDriverState() != LcNvNavDriver::eIDLE;
}

} // namespace

int LcOaGLContext::Initialise()
{
    if (!m_component.Initialise("LcOaGLContext", "zumodel viewer/LcOaGLContext.cpp"))
        return 0;
    LcOcContext::Initialise();
    LcOaFragmentQueue::Initialise();
    return 1;
}

int LcOaGLContext::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcOaFragmentQueue::Terminate();
    LcOcContext::Terminate();
    return 1;
}

int LcOaGLContext::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOaGLContext::GetComponent()
{
    return &m_component;
}

LcOaGLContext::LcOaGLContext(LcOaViewer *viewer)
    : m_viewer(viewer), m_query_arena(sizeof(LcOcOcclusionQuery), alignof(LcOcOcclusionQuery))
{
    Construct();
}

LcOaGLContext::LcOaGLContext(ZuglContext *zugl)
    : m_zugl(zugl), m_query_arena(sizeof(LcOcOcclusionQuery), alignof(LcOcOcclusionQuery))
{
    Construct();
}

void LcOaGLContext::Construct()
{
    m_override_appearance = new ZuglAppearance;
    if (m_override_appearance)
        m_override_appearance->Ref();
    if (m_viewer) {
        m_queue = new LcOaFragmentQueue(kPageAction, QueueProcess, this, kMaxQueueSize);
        m_timed_progress = new LcOaTimedPageOutProgress;
        m_user_progress = new LcOaUserPageOutProgress(m_viewer);
        // Runs never grow past their limit, so drawing allocates nothing;
        // without the room shapes are drawn one by one.
        try {
            for (Run &run : m_runs)
                run.m_shapes.reserve(kMaxRunShapes);
            m_run_counts.reserve(kMaxRunShapes);
            m_run_indices.reserve(kMaxRunShapes);
            m_run_bases.reserve(kMaxRunShapes);
            m_deferred_queries.reserve(kMaxDeferredQueries);
            m_runs_ready = 1;
        } catch (const std::bad_alloc &) {
            m_runs_ready = 0;
        }
    }
    ResetQueryBenefit();
}

LcOaGLContext::~LcOaGLContext()
{
    // The OpenGL query objects belong to the drawing layer's context, which
    // may be gone already: only the records are freed here.
    if (m_override_appearance)
        m_override_appearance->Unref();
    delete m_timed_progress;
    delete m_user_progress;
    delete m_queue;
    m_query_arena.Release();
    for (ZuglGeomRef *ref : m_drawn_from_blocks)
        ref->Unref();
}

void LcOaGLContext::SetZuglContext(ZuglContext *zugl)
{
    // Marks are cleared at the end of every frame, so none is left for the
    // old drawing layer context.
    FlushRuns();
    m_zugl = zugl;
    m_software_renderer = -1;
    m_renderer_of = nullptr;
}

ZuglAppearance *LcOaGLContext::GetIndexedAppearance(int index) const
{
    if (index <= 0 || index > kMaxAppearanceIndex)
        return nullptr;
    return m_viewer ? m_viewer->GetIndexedAppearance((unsigned)index) : m_indexed[index];
}

void LcOaGLContext::DetectRenderer()
{
    if (m_renderer_of == m_zugl && m_software_renderer >= 0)
        return;
    m_renderer_of = m_zugl;
    m_software_renderer = IsSoftwareRendererName(reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
}

// ---------------------------------------------------------------------------
// Budget

int LcOaGLContext::IsClipped() const
{
    if (!m_traversal)
        return 0;
    return m_end_render_phase ? m_traversal->IsEndRenderClipped() : m_traversal->IsFrameClipped();
}

void LcOaGLContext::CheckBudget()
{
    if (!m_traversal)
        return;
    if (m_end_render_phase)
        m_traversal->CheckEndRenderExpired();
    else
        m_traversal->CheckFrameExpired();
}

int LcOaGLContext::HasShownFrame() const
{
    return m_traversal && m_traversal->IsFrameShown();
}

// ---------------------------------------------------------------------------
// The traversal core's calls

void LcOaGLContext::GetWindowSize(int *w, int *h)
{
    if (m_viewer)
        m_viewer->GetWindowSize(w, h);
    else
        LcOcContext::GetWindowSize(w, h);
}

void LcOaGLContext::StartRender()
{
    if (m_force_interactive > 0)
        --m_force_interactive;
    m_skipped_before = m_queue ? m_queue->GetSkippedCount() : 0;
    if (!m_viewer || !m_traversal || !m_zugl)
        return;

    DetectRenderer();
    m_queries_supported = m_zugl->GetQueryCounterBitsARB() != 0;
    if (m_software_renderer == 1 && s_software_queries == eSOFTWARE_QUERIES_OFF)
        m_queries_supported = 0;
    m_queries_on = m_queries_supported && !(m_render_bits & LcOaViewer::eRENDER_NO_QUERIES);
    // A query costs a software rasteriser as much as drawing about a hundred
    // triangles (it passes through every tile of the picture), so there only
    // larger fragments and nodes are worth one.
    m_min_tris_a_query = m_software_renderer == 1 ? kMinQueryTrisSoftware : kMinQueryTris;
    m_traversal->SetOcclusionCulling(m_queries_on);

    // A frame cut short elsewhere may have left marks behind; they go
    // through the drawing layer context that made them.
    m_progress.Clear();
    m_busy_wait_seconds = 0.0;
    m_geometry_waits = 0;
    m_tris_culled_by_queries = 0;
    m_queries_issued = 0;
    m_query_polls = 0;
    m_query_batches_polled = 0;
    m_query_events = 0;
    m_repoll_at = 0;
    m_poll_not_ready = 0;
    // The last frame ended with all its work done.
    StartQueryBatch();
    m_overlay_refresh_pending = 0;
    m_shapes_rendered = 0;
    m_tris_rendered = 0;
    m_runs_drawn = 0;
    m_shapes_in_runs = 0;
    // Every frame draws its runs by its end; nothing of another is left.
    for (Run &run : m_runs)
        run.m_shapes.clear();
    m_deferred_queries.clear();

    if (m_traversal->GetFrameType() != LcOcRenderTraversal::eFRAME_SAME_ID) {
        m_transparent_list.Clear();
        m_hidden_line_list.Clear();
        ClearQueues();
        m_continue_end_phase = 0;
        m_hidden_line_pass = 0;
        m_hidden_line_position = 0;
        m_hidden_line_shown_count = 0;
        m_min_query_shapes = kMinQueryShapes;
        m_min_query_tris = (unsigned)m_query_threshold;
    } else {
        ReissueQueries();
        m_min_query_shapes = 0;
        m_min_query_tris = 0;
    }

    if (LcUPage::ShouldConserveMemory() &&
        LcUMemory::GetMemoryAllocated64() > LcUPage::GetAllocMemoryZone64()) {
        LcUPageOutProgress *progress;
        if (m_traversal->IsInteractive()) {
            // A tenth of the frame budget.
            const double t = m_traversal->GetTargetFrameTime();
            m_timed_progress->SetTimeOut((unsigned)(t * 100000.0), (unsigned)(t * 10000.0));
            progress = m_timed_progress;
        } else
            progress = m_user_progress;
        progress->Reset();
        LcUPage::PageOut(kPageOutContext, m_active_custom_render ? kPageOutCustomAction : kPageOutAction,
                         progress);
    }
    m_zugl->SetFrameId(LcOcRenderTraversal::GetFrameId());
}

void LcOaGLContext::AddFragment(LcOaFragment *fragment)
{
    if (!m_viewer || !m_traversal) {
        DrawFragment(fragment);
        return;
    }
    const int wait = !HasShownFrame();
    if (m_render_bits & LcOaViewer::eRENDER_ANOTHER_PASS) {
        QueueFragment(fragment, wait);
        m_hidden_line_list.PushBack(fragment);
        return;
    }
    LcOaCoreShape *shape = dynamic_cast<LcOaCoreShape *>(fragment);
    const int transparent = shape ? shape->IsTransparent(this) : fragment->IsTransparent();
    if (transparent)
        DeferTransparent(fragment);
    else
        QueueFragment(fragment, wait);
}

void LcOaGLContext::DeferTransparent(LcOaFragment *fragment)
{
    if (m_viewer->GetTransparencyMode() != LcOaViewer::eTRANSP_NONE)
        m_transparent_list.PushBack(fragment);
}

void LcOaGLContext::DrawFragment(LcOaFragment *fragment)
{
    LcOaCoreShape *shape = dynamic_cast<LcOaCoreShape *>(fragment);
    // Whether a geometry's colours are translucent is known once it is
    // loaded: one that was paged out when it was queued with the opaque
    // fragments may turn out to belong with the transparent ones.
    if (shape && m_viewer && m_traversal && !m_end_render_phase &&
        !(m_render_bits & LcOaViewer::eRENDER_ANOTHER_PASS) && !m_active_custom_render &&
        shape->HasTranslucentColors(this)) {
        DeferTransparent(fragment);
        return;
    }
    if (shape && !AddToRun(shape)) {
        shape->GLDraw(this);
        NoteDrawnFromBlock(shape);
    }
    ++m_shapes_rendered;
    m_tris_rendered += fragment->GetTris();
}

int LcOaGLContext::AddToRun(LcOaCoreShape *shape)
{
    ZuglBufferedDraw draw;
    ZuglAppearance *look = nullptr;
    unsigned state = 0;
    // Runs are for the opaque shapes of the viewer's walk. Short of memory,
    // the queue pages geometry out as soon as it is drawn, which would take
    // the blocks of a run away before the run is drawn.
    if (!s_draw_runs || !m_runs_ready || !m_viewer || !m_traversal || m_end_render_phase ||
        (m_render_bits & LcOaViewer::eRENDER_ANOTHER_PASS) ||
        LcUMemory::GetMemoryAllocated64() > LcUPage::GetAllocMemoryZone64() ||
        !shape->GetRunDraw(this, &draw, &look, &state)) {
        FlushRuns();
        return 0;
    }
    Run *into = nullptr;
    Run *empty = nullptr;
    Run *idle = nullptr;
    for (Run &run : m_runs) {
        if (run.m_shapes.empty()) {
            if (!empty)
                empty = &run;
        } else if (run.m_look == look && run.m_state == state && draw.CanRunWith(run.m_draw)) {
            into = &run;
            break;
        } else if (!idle || run.m_used < idle->m_used) {
            idle = &run;
        }
    }
    if (!into) {
        if (!empty) {
            DrawRun(idle);
            empty = idle;
        }
        into = empty;
        into->m_draw = draw;
        into->m_look = look;
        into->m_state = state;
        into->m_begun = ++m_run_clock;
    }
    into->m_used = ++m_run_clock;
    into->m_shapes.push_back(RunShape{shape, shape->GetGeomRef()->LoadedGeometry(), draw.m_block,
                                      draw.m_index_count, draw.m_index_offset});
    if (into->m_shapes.size() >= std::size_t(kMaxRunShapes))
        DrawRun(into);
    return 1;
}

namespace
{

// Whether the block a run shape was found in still holds its geometry's
// joined strip where it was: a geometry paged out or edited since has let it
// go (and another geometry may have taken its place).
int IsBlockKept(const LcOaCoreShape *shape, const ZuglGeometry *geometry, const ZuglVertexBuffer *block,
                int index_count, std::int64_t index_offset)
{
    const ZuglGeomRef *ref = shape->GetGeomRef();
    const ZuglGeometry *loaded = ref ? ref->LoadedGeometry() : nullptr;
    if (!loaded && !geometry) {
        // Drawn from the block its reference keeps without the geometry.
        const ZuglVertexBuffer *kept = ref ? ref->GetKeptBlock() : nullptr;
        return kept && kept == block && kept->m_index_count == index_count &&
               kept->m_offset[ZuglVertexBuffer::eINDICES] == index_offset;
    }
    if (!loaded || loaded != geometry)
        return 0;
    const ZuglVertexArray *array = dynamic_cast<const ZuglVertexArray *>(loaded);
    const ZuglVertexBuffer *held = array ? array->GetGLBuffers() : nullptr;
    return held && held == block && held->m_index_count == index_count &&
           held->m_offset[ZuglVertexBuffer::eINDICES] == index_offset;
}

} // namespace

void LcOaGLContext::FlushRuns()
{
    if (m_drawing_run)
        return;
    for (;;) {
        Run *oldest = nullptr;
        for (Run &run : m_runs)
            if (!run.m_shapes.empty() && (!oldest || run.m_begun < oldest->m_begun))
                oldest = &run;
        if (!oldest)
            break;
        DrawRun(oldest);
    }
    // The queries asked for while the runs gathered go out behind them, so
    // that the depth they are tested against holds every shape drawn before
    // they were asked for.
    for (const DeferredQuery &d : m_deferred_queries) {
        LcOcOcclusionQuery *q = d.m_query;
        if (q->m_deferred != d.m_serial)
            continue; // let go before it was issued, or deferred again since
        q->m_deferred = 0;
        q->m_batch = m_query_batch;
        SendOcclusionQuery(q->m_id, d.m_box);
    }
    m_deferred_queries.clear();
}

int LcOaGLContext::HasOpenRuns() const
{
    for (const Run &run : m_runs)
        if (!run.m_shapes.empty())
            return 1;
    return 0;
}

// The first shape still in its block draws the run: the drawing layer sends
// its appearance, state, placement and array pointers, which every shape of
// the run shares, then draws all the run's strips in one call. A shape whose
// block went is drawn alone afterwards, as is every shape when the strip set
// could not use the run.
void LcOaGLContext::DrawRun(Run *run)
{
    if (run->m_shapes.empty() || m_drawing_run)
        return;
    m_drawing_run = 1;
    std::vector<RunShape> &shapes = run->m_shapes;
    m_run_counts.clear();
    m_run_indices.clear();
    m_run_bases.clear();
    int leader = -1;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        RunShape &r = shapes[i];
        if (!IsBlockKept(r.m_shape, r.m_geometry, r.m_block, r.m_index_count, r.m_index_offset)) {
            r.m_block = nullptr;
            continue;
        }
        if (leader < 0)
            leader = int(i);
        m_run_counts.push_back(r.m_index_count);
        m_run_indices.push_back(reinterpret_cast<const void *>(std::intptr_t(r.m_index_offset)));
        m_run_bases.push_back(int(r.m_block->m_first));
    }
    int drawn = 0;
    if (leader >= 0 && m_run_counts.size() > 1 && m_zugl) {
        ZuglDrawRun strips;
        strips.m_buffer = run->m_draw.m_buffer;
        strips.m_counts = m_run_counts.data();
        strips.m_indices = m_run_indices.data();
        strips.m_num = int(m_run_counts.size());
        strips.m_index_bytes = run->m_draw.m_index_bytes;
        strips.m_base_vertices = m_run_bases.data();
        m_zugl->SetDrawRun(&strips);
        shapes[std::size_t(leader)].m_shape->GLDraw(this);
        m_zugl->SetDrawRun(nullptr);
        drawn = strips.m_drawn;
        if (drawn) {
            ++m_runs_drawn;
            m_shapes_in_runs += unsigned(strips.m_num);
            for (int i = 1; i < strips.m_num; ++i)
                CountShapeDrawn();
        }
    } else {
        leader = -1;
    }
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const RunShape &r = shapes[i];
        if (int(i) == leader || (drawn && r.m_block))
            continue;
        r.m_shape->GLDraw(this);
    }
    for (const RunShape &r : shapes)
        NoteDrawnFromBlock(r.m_shape);
    shapes.clear();
    m_drawing_run = 0;
}

void LcOaGLContext::NoteDrawnFromBlock(LcOaCoreShape *shape)
{
    ZuglGeomRef *ref = shape->GetGeomRef();
    // Geometry not on its page yet (made in memory) goes to its page file
    // when it is let go.
    if (!ref || !ref->LoadedGeometry() || !ref->GetPageFile() || !ZuglGeomRef::IsReleasingClientCopies())
        return;
    const ZuglVertexArray *array = dynamic_cast<const ZuglVertexArray *>(ref->LoadedGeometry());
    if (!array || !array->GetGLBuffers())
        return;
    ref->Ref();
    m_drawn_from_blocks.push_back(ref);
    // A frame that draws much lets the arrays go as it goes, not only at
    // its end, so that they do not all peak together. The latest noted may
    // still be held by the queue's entries, so they wait.
    constexpr std::size_t kMayBeHeld = std::size_t(kMaxQueueSize) + kMaxRunShapes;
    if (m_drawn_from_blocks.size() >= 2 * kMayBeHeld)
        ReleaseClientCopies(m_drawn_from_blocks.size() - kMayBeHeld);
}

void LcOaGLContext::ReleaseClientCopies(std::size_t count)
{
    count = std::min(count, m_drawn_from_blocks.size());
    for (std::size_t i = 0; i < count; ++i) {
        ZuglGeomRef *ref = m_drawn_from_blocks[i];
        if (m_zugl)
            ref->ReleaseClientCopy(m_zugl);
        ref->Unref();
    }
    m_drawn_from_blocks.erase(m_drawn_from_blocks.begin(),
                              m_drawn_from_blocks.begin() + std::ptrdiff_t(count));
}

int LcOaGLContext::ProcessFragment(int type, LcOaFragment *fragment, void *data)
{
    LcOaGLContext *self = static_cast<LcOaGLContext *>(data);
    if (type == LcOaFragmentQueue::ePROCESS_WAIT) {
        ZuglGeomRef *ref = fragment->GetGeomRef();
        if (ref && !ref->IsDrawable()) {
            // The renderer works on the run while the frame waits, and a
            // read may page out geometry the run draws from.
            self->FlushRuns();
            const LcUTime start = LcUTime::GetTimeOfDay();
            for (;;) {
                self->CheckBudget();
                if (self->IsClipped()) {
                    // The frame gives up on this geometry: the store may
                    // stop treating its read as one somebody waits for.
                    self->m_busy_wait_seconds += LcUTime::GetTimeOfDay() - start;
                    if (ZuglGeomPageFile *file = ref->GetPageFile())
                        file->FinishedWaiting();
                    return 0;
                }
                if (ref->RequestGeometry(kPageAction, ZuglGeomRef::eREQUEST_NO_WAIT, nullptr))
                    break;
                // Not there yet: sleep until a read of its page file ends
                // (its data came, it failed or it passed its deadline), or
                // until the budget is due to be checked again.
                if (ZuglGeomPageFile *file = ref->GetPageFile())
                    file->WaitForData(kGeometryWaitSliceMs);
                ++self->m_geometry_waits;
            }
            self->m_busy_wait_seconds += LcUTime::GetTimeOfDay() - start;
        }
    }
    self->DrawFragment(fragment);
    return 1;
}

unsigned LcOaGLContext::GetFragmentsSkipped() const
{
    return m_queue ? m_queue->GetSkippedCount() - m_skipped_before : 0;
}

int LcOaGLContext::QueueAdd(LcOaFragment *fragment, int wait)
{
    m_queue->Add(fragment, PageInType(m_geometry_wait), wait);
    m_max_queue_length = std::max(m_max_queue_length, m_queue->GetSize());
    return 1;
}

int LcOaGLContext::QueueSize() const
{
    return m_queue ? m_queue->GetSize() : 0;
}

// Asking whether a result has come makes a software rasteriser start on
// everything submitted so far when the query's work has not started yet,
// and each such start costs about as much as drawing a fragment. So the
// queries go in batches: a query of the current batch is asked about only
// once kQueryPollGroup fragments were queued or nodes checked since the
// batch began (that one poll starts the whole batch, and later polls find
// its results in); until then it counts as not ready. A query of an earlier
// batch may be asked about at any time.
void LcOaGLContext::QueueFragment(LcOaFragment *fragment, int wait)
{
    ++m_queued_since_poll;
    ++m_query_events;
    if (m_pending_head && m_query_events >= m_repoll_at)
        ProcessQueryResults(wait);
    if (m_queries_on && fragment->GetTris() >= m_min_tris_a_query &&
        m_shapes_rendered >= m_min_query_shapes && m_tris_rendered >= m_min_query_tris) {
        const LcLBox3f box = fragment->CalcShapeBox();
        const LcOcTravState *state = m_traversal->GetCurrTravState();
        // A fragment whose node reaches in front of the near cull distance
        // is drawn, not queried; so is one cut by a clip plane, whose box
        // would be hidden behind the cut.
        int skip = 0;
        if (state && state->m_cull) {
            skip = !(state->m_cull->GetNearCullDistance() < state->m_cull_data.m_distance) ||
                   (state->m_cull->GetNumClipPlanes() && state->m_cull->ClipPlaneIntersect(box));
        }
        if (!skip) {
            if (LcOcOcclusionQuery *q = AllocQuery()) {
                q->m_batch = m_query_batch;
                IssueOcclusionQuery(q, box);
                q->m_fragment = fragment;
                q->m_next = nullptr;
                q->m_prev = m_pending_tail;
                if (m_pending_tail)
                    m_pending_tail->m_next = q;
                else
                    m_pending_head = q;
                m_pending_tail = q;
                ++m_pending_count;
                return;
            }
        }
    }
    QueueAdd(fragment, wait);
}

void LcOaGLContext::EndPlacement()
{
    FlushRuns();
    if (m_zugl)
        m_zugl->EndPlacement();
}

// A query asked for while runs gather waits for them, so that it does not
// end them: it goes out when they are drawn (FlushRuns), before any of its
// result is read. Its box is then tested against every shape drawn before
// it was asked for, as a query sent at once after drawing the runs would
// be, and against the shapes added to the runs since: it finds hidden at
// least what such a query finds hidden, and what it finds hidden is hidden
// by shapes that are drawn.
void LcOaGLContext::IssueOcclusionQuery(LcOcOcclusionQuery *query, const LcLBox3f &box)
{
    query->m_deferred = 0;
    if (HasOpenRuns()) {
        if (m_deferred_queries.size() < m_deferred_queries.capacity()) {
            if (++m_deferred_serial == 0)
                ++m_deferred_serial;
            query->m_deferred = m_deferred_serial;
            m_deferred_queries.push_back(DeferredQuery{query, m_deferred_serial, box});
            return;
        }
        // The list is full: everything deferred goes out now.
        FlushRuns();
    }
    SendOcclusionQuery(query->m_id, box);
}

void LcOaGLContext::SendOcclusionQuery(unsigned id, const LcLBox3f &box)
{
    if (m_zugl)
        m_zugl->EndPlacement();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    m_zugl->SendFrontFace(GL_CCW);
    m_zugl->SendCullFace(GL_BACK);
    glPushAttrib(GL_ENABLE_BIT);
    static const GLenum kOff[] = {GL_ALPHA_TEST,     GL_AUTO_NORMAL,  GL_BLEND,        GL_COLOR_MATERIAL,
                                  GL_DITHER,         GL_FOG,          GL_LIGHTING,     GL_COLOR_LOGIC_OP,
                                  GL_POLYGON_SMOOTH, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_TEXTURE_1D,
                                  GL_TEXTURE_2D};
    for (GLenum cap : kOff)
        glDisable(cap);
    m_zugl->BeginSamplesPassedQueryARB(id);
    const LcLPos3f a = box.GetMax() + m_render_offset;
    const LcLPos3f b = box.GetMin() + m_render_offset;
    const float ax = (float)a[0], ay = (float)a[1], az = (float)a[2];
    const float bx = (float)b[0], by = (float)b[1], bz = (float)b[2];
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(ax, ay, az);
    glVertex3f(ax, ay, bz);
    glVertex3f(bx, ay, bz);
    glVertex3f(bx, ay, az);
    glVertex3f(bx, by, az);
    glVertex3f(ax, by, az);
    glVertex3f(ax, by, bz);
    glVertex3f(ax, ay, bz);
    glEnd();
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(bx, by, bz);
    glVertex3f(ax, by, bz);
    glVertex3f(ax, by, az);
    glVertex3f(bx, by, az);
    glVertex3f(bx, ay, az);
    glVertex3f(bx, ay, bz);
    glVertex3f(ax, ay, bz);
    glVertex3f(ax, by, bz);
    glEnd();
    m_zugl->EndSamplesPassedQueryARB();
    glPopAttrib();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    ++m_queries_issued;
}

int LcOaGLContext::IsQueryResultAvailable(LcOcOcclusionQuery *query)
{
    // A deferred query of a batch that would be polled now goes out with
    // the runs it waits for; otherwise it is not ready, as a query of the
    // current batch below its group is not.
    if (query->m_deferred && (query->m_batch != m_query_batch || m_queued_since_poll >= kQueryPollGroup))
        FlushRuns();
    if (query->m_deferred)
        return 0;
    if (query->m_batch == m_query_batch) {
        if (m_queued_since_poll < kQueryPollGroup)
            return 0;
        StartQueryBatch();
        ++m_query_batches_polled;
    }
    ++m_query_polls;
    const int available = m_zugl->IsQueryResultAvailableARB(query->m_id);
    m_poll_not_ready = !available;
    return available;
}

void LcOaGLContext::StartQueryBatch()
{
    ++m_query_batch;
    m_queued_since_poll = 0;
    // Their work is under way now: they may be begun again.
    while (LcOcOcclusionQuery *q = m_retired_queries) {
        m_retired_queries = q->m_next;
        q->m_next = m_free_queries;
        m_free_queries = q;
    }
}

void LcOaGLContext::ProcessQueryResults(int wait)
{
    m_poll_not_ready = 0;
    m_repoll_at = 0;
    while (m_pending_head && IsQueryResultAvailable(m_pending_head)) {
        LcOcOcclusionQuery *q = m_pending_head;
        m_pending_head = q->m_next;
        if (m_pending_head)
            m_pending_head->m_prev = nullptr;
        else
            m_pending_tail = nullptr;
        --m_pending_count;
        const unsigned n = m_zugl->GetQueryResultARB(q->m_id);
        LcOaFragment *fragment = q->m_fragment;
        FreeQuery(q);
        // A fragment whose box shows no more than the cull area's worth of
        // samples is culled as the traversal culls its nodes by area, when
        // its primitives let area culling apply to it.
        const int area_cullable = (fragment->GetFlags() & LcOcBaseTraversable::eFLAG_PRIMITIVES_MASK) != 0;
        if (n == 0 || (area_cullable && double(n) * double(n) <= m_traversal->GetCullArea()))
            m_tris_culled_by_queries += fragment->GetTris();
        else
            QueueAdd(fragment, wait);
        CheckBudget();
        if (IsClipped())
            break;
    }
    // The oldest result was asked for and is still being counted: the
    // fragments queued next do not ask again at once.
    if (m_pending_head && m_poll_not_ready)
        m_repoll_at = m_query_events + kQueryRepollGroup;
}

void LcOaGLContext::FlushQueues(int wait)
{
    if (!m_queue)
        return;
    // Without waits every Process takes an entry out, drawn or skipped.
    const auto type = PageInType(m_geometry_wait);
    if (m_shapes_rendered == 0 && m_queue->IsEmpty()) {
        // Put a first picture up even when everything waits for paging or
        // for query results.
        if (m_pending_head) {
            if (m_pending_head->m_deferred)
                FlushRuns();
            m_zugl->GetQueryResultARB(m_pending_head->m_id);
            StartQueryBatch();
            ProcessQueryResults(1);
        }
        if (!m_queue->IsEmpty())
            m_queue->Process(type, 1);
    }
    while (m_pending_head || !m_queue->IsEmpty()) {
        if (IsClipped())
            break;
        ProcessQueryResults(wait);
        if (!m_queue->IsEmpty())
            m_queue->Process(type, wait);
        else if (m_pending_head && !IsClipped()) {
            // Nothing else to do: wait for the oldest result instead of
            // polling for it (the wait starts the batch's work).
            if (m_pending_head->m_deferred)
                FlushRuns();
            m_zugl->GetQueryResultARB(m_pending_head->m_id);
            StartQueryBatch();
        }
        CheckBudget();
    }
}

LcOcOcclusionQuery *LcOaGLContext::BeginOcclusionQuery(const LcLBox3f &box, unsigned tris)
{
    if (!m_queries_on || tris < m_min_tris_a_query || m_shapes_rendered < m_min_query_shapes ||
        m_tris_rendered < m_min_query_tris)
        return nullptr;
    LcOcOcclusionQuery *q = AllocQuery();
    if (!q)
        return nullptr;
    q->m_batch = m_query_batch;
    IssueOcclusionQuery(q, box);
    q->m_fragment = nullptr;
    q->m_prev = nullptr;
    q->m_next = m_open_queries;
    if (m_open_queries)
        m_open_queries->m_prev = q;
    m_open_queries = q;
    return q;
}

int LcOaGLContext::CheckOcclusionQueryReady(LcOcOcclusionQuery *query)
{
    // A node's query is checked once, when the node comes to be drawn.
    ++m_queued_since_poll;
    ++m_query_events;
    return IsQueryResultAvailable(query);
}

unsigned LcOaGLContext::EndOcclusionQuery(LcOcOcclusionQuery *query)
{
    if (query->m_deferred)
        FlushRuns();
    const unsigned n = m_zugl->GetQueryResultARB(query->m_id);
    UnlinkOpenQuery(query);
    FreeQuery(query);
    return n;
}

// A query let go unread may still be counted by the rasteriser, and a
// query object begun again before that count is done can add the old
// samples to the new result (llvmpipe does): a hidden fragment would then
// look visible. So such a record is not used again in the frame; its query
// object is deleted with the others at the frame's end. One never sent
// (still deferred) is free at once.
void LcOaGLContext::AbortOcclusionQuery(LcOcOcclusionQuery *query)
{
    UnlinkOpenQuery(query);
    if (query->m_deferred) {
        FreeQuery(query);
        return;
    }
    query->m_fragment = nullptr;
    query->m_prev = nullptr;
    query->m_next = m_aborted_queries;
    m_aborted_queries = query;
}

void LcOaGLContext::UnlinkOpenQuery(LcOcOcclusionQuery *query)
{
    if (query->m_prev)
        query->m_prev->m_next = query->m_next;
    else if (m_open_queries == query)
        m_open_queries = query->m_next;
    if (query->m_next)
        query->m_next->m_prev = query->m_prev;
}

LcOcOcclusionQuery *LcOaGLContext::AllocQuery()
{
    if (LcOcOcclusionQuery *q = m_free_queries) {
        m_free_queries = q->m_next;
        return q;
    }
    void *block = m_query_arena.Alloc();
    if (!block)
        return nullptr;
    LcOcOcclusionQuery *q = new (block) LcOcOcclusionQuery;
    q->m_next = q->m_prev = nullptr;
    q->m_fragment = nullptr;
    q->m_deferred = 0;
    q->m_batch = m_query_batch;
    q->m_id = m_zugl->GenQueryARB();
    return q;
}

void LcOaGLContext::FreeQuery(LcOcOcclusionQuery *query)
{
    query->m_fragment = nullptr;
    query->m_deferred = 0;
    query->m_prev = nullptr;
    LcOcOcclusionQuery *&list = query->m_batch == m_query_batch ? m_retired_queries : m_free_queries;
    query->m_next = list;
    list = query;
}

void LcOaGLContext::DeleteQueries()
{
    m_deferred_queries.clear();
    LcOcOcclusionQuery *lists[4] = {m_open_queries, m_free_queries, m_retired_queries, m_aborted_queries};
    for (LcOcOcclusionQuery *q : lists) {
        while (q) {
            LcOcOcclusionQuery *next = q->m_next;
            if (q->m_id)
                m_zugl->DeleteQueryARB(q->m_id);
            m_query_arena.Dealloc(q);
            q = next;
        }
    }
    m_open_queries = nullptr;
    m_free_queries = nullptr;
    m_retired_queries = nullptr;
    m_aborted_queries = nullptr;
}

void LcOaGLContext::ClearQueues()
{
    // The records go: none may be issued from the list afterwards.
    m_deferred_queries.clear();
    while (LcOcOcclusionQuery *q = m_pending_head) {
        m_pending_head = q->m_next;
        if (q->m_id && m_zugl)
            m_zugl->DeleteQueryARB(q->m_id);
        m_query_arena.Dealloc(q);
    }
    m_pending_tail = nullptr;
    m_pending_count = 0;
    if (m_queue)
        m_queue->Clear();
    m_max_queue_length = 0;
}

void LcOaGLContext::ReissueQueries()
{
    for (LcOcOcclusionQuery *q = m_pending_head; q; q = q->m_next) {
        q->m_id = m_zugl->GenQueryARB();
        q->m_batch = m_query_batch;
        IssueOcclusionQuery(q, q->m_fragment->CalcShapeBox());
    }
    if (m_queue)
        m_queue->Prepare();
}

void LcOaGLContext::CancelQueries()
{
    m_deferred_queries.clear();
    for (LcOcOcclusionQuery *q = m_pending_head; q; q = q->m_next) {
        q->m_deferred = 0;
        if (q->m_id)
            m_zugl->DeleteQueryARB(q->m_id);
        q->m_id = 0;
    }
    if (m_queue)
        m_queue->Cancel();
}

void LcOaGLContext::ShowRender()
{
    EndPlacement();
    if (!m_viewer || m_continue_end_phase)
        return;
    if (m_render_bits & LcOaViewer::eRENDER_ANOTHER_PASS) {
        // The first hidden-line pass holds depth only: the picture is shown
        // in the end phase once its lines are drawn.
        m_hidden_line_shown_count = m_hidden_line_list.Size();
        return;
    }
    m_viewer->ShowRender();
    if (m_viewer->IsOverlayMode()) {
        m_overlay_refresh_pending = 1;
        m_overlay_timeout.SetTimeOut(kOverlayRefreshMicroseconds, kOverlayRefreshAccuracy);
    }
}

void LcOaGLContext::CompletedRenderTraversal()
{
    if (!m_viewer || !m_traversal || m_continue_end_phase)
        return;
    FlushQueues(!HasShownFrame());
    EndPlacement();
}

double LcOaGLContext::EndRender()
{
    EndPlacement();
    if (!m_viewer || !m_traversal || !m_zugl)
        return 1.0;
    DeleteQueries();
    m_queries_on = 0;
    m_end_render_phase = 1;
    const double progress = FinishRender();
    m_progress.Clear();
    m_end_render_phase = 0;
    ReleaseClientCopies(m_drawn_from_blocks.size());
    CancelQueries();
    m_traversal->SetOcclusionCulling(0);
    m_overlay_refresh_pending = 0;
    if (m_busy_wait_seconds != 0.0)
        LcUError::Post(LcUError::eWARNING, &m_component,
                       "GLRender: Render %d shapes, %d max in render queue, Busy waited for %g seconds",
                       (int)m_shapes_rendered, m_max_queue_length, m_busy_wait_seconds);
    if (m_min_query_tris > 0) {
        if (m_queries_issued > 0)
            SampleQueryBenefit(double(m_traversal->GetTrisOcclusionCulled() + m_tris_culled_by_queries) /
                               m_queries_issued);
        else {
            ResetQueryBenefit();
            m_query_threshold = std::max(m_query_threshold * kThresholdDecay, kMinQueryThreshold);
        }
    }
    return progress;
}

double LcOaGLContext::FinishRender()
{
    EndPlacement();
    const int continued =
        !m_traversal->IsInteractive() && (m_traversal->IsFrameClipped() || m_traversal->IsFrameDropped());
    if (continued) {
        if (m_render_bits & LcOaViewer::eRENDER_ANOTHER_PASS) {
            // Leave the OpenGL state as the last pass needs it.
            for (int p = 1; m_viewer->SetupRender(p) & LcOaViewer::eRENDER_ANOTHER_PASS; ++p) {
            }
        }
        return -1.0;
    }
    if (!m_continue_end_phase) {
        DeleteQueries();
        CancelQueries();
        ClearQueues();
    }
    const double progress =
        (m_render_bits & LcOaViewer::eRENDER_ANOTHER_PASS) ? RenderHiddenLinePasses() : RenderTransparent();
    if (!m_traversal->IsInteractive() && progress < 1.0) {
        m_continue_end_phase = 1;
        return -1.0;
    }
    m_transparent_list.Clear();
    m_hidden_line_list.Clear();
    DeleteQueries();
    CancelQueries();
    ClearQueues();
    m_continue_end_phase = 0;
    glFinish();
    return progress;
}

double LcOaGLContext::RenderTransparent()
{
    if (m_render_bits & LcOaViewer::eRENDER_NO_TRANSPARENT)
        return 1.0;
    if (!m_viewer->IsInteractiveTransparency() && m_traversal->IsInteractive() &&
        (m_traversal->IsFrameClipped() || m_traversal->IsFrameDropped()))
        return 1.0;
    const int total = m_transparent_list.Size() + QueueSize();
    if (total == 0)
        return 1.0;
    if (m_viewer->GetTransparencyMode() == LcOaViewer::eTRANSP_SORTED && !m_continue_end_phase)
        SortTransparent();
    const unsigned start = m_shapes_rendered;
    while (!m_transparent_list.Empty() && !IsClipped()) {
        LcOaFragment *fragment = m_transparent_list.Back();
        m_transparent_list.PopBack();
        QueueFragment(fragment, 0);
        CheckBudget();
    }
    FlushQueues(0);
    return double(m_shapes_rendered - start) / total;
}

void LcOaGLContext::SortTransparent()
{
    const LcLPlane3f near = m_traversal->GetViewFrustum().GetNearPlane();
    std::vector<std::pair<double, LcOaFragment *>> keyed;
    keyed.reserve((size_t)m_transparent_list.Size());
    for (int i = 0; i < m_transparent_list.Size(); ++i) {
        LcOaFragment *f = m_transparent_list[i];
        const LcLBox3f box = f->CalcShapeBox();
        double key = near.MinDistanceFromPlane(box);
        if (key < 0.0)
            key = near.MaxDistanceFromPlane(box);
        keyed.emplace_back(key, f);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    m_transparent_list.Clear();
    for (const auto &k : keyed)
        m_transparent_list.PushBack(k.second);
}

double LcOaGLContext::RenderHiddenLinePasses()
{
    unsigned bits = m_render_bits;
    if (m_continue_end_phase) {
        for (int p = 1; p < m_hidden_line_pass; ++p)
            bits = m_viewer->SetupRender(p);
    } else {
        m_hidden_line_pass = 1;
        m_hidden_line_position = 0;
    }
    const unsigned start = m_shapes_rendered;
    int total = 0;
    while (bits & LcOaViewer::eRENDER_ANOTHER_PASS) {
        EndPlacement();
        total += m_hidden_line_list.Size();
        if (IsClipped()) {
            for (int p = m_hidden_line_pass; m_viewer->SetupRender(p) & LcOaViewer::eRENDER_ANOTHER_PASS;
                 ++p) {
            }
            break;
        }
        bits = m_viewer->SetupRender(m_hidden_line_pass);
        if (!(bits & LcOaViewer::eRENDER_ANOTHER_PASS) && m_hidden_line_shown_count != 0) {
            // The first picture of a hidden-line frame is its line picture.
            while (m_hidden_line_position < m_hidden_line_shown_count && !IsClipped()) {
                QueueFragment(m_hidden_line_list[m_hidden_line_position++], 1);
                CheckBudget();
            }
            FlushQueues(!m_viewer->IsFrameShown());
            EndPlacement();
            if (!IsClipped())
                m_viewer->ShowRender();
        }
        while (m_hidden_line_position < m_hidden_line_list.Size() && !IsClipped()) {
            QueueFragment(m_hidden_line_list[m_hidden_line_position++], 0);
            CheckBudget();
        }
        FlushQueues(0);
        EndPlacement();
        if (IsClipped())
            break;
        m_hidden_line_position = 0;
        ++m_hidden_line_pass;
    }
    if (!(bits & LcOaViewer::eRENDER_ANOTHER_PASS) && !IsClipped())
        return 1.0;
    if (total <= 0)
        return 1.0;
    // A pass that is not finished is not complete, however many shapes the
    // redrawn first part added to the count.
    return std::min(double(m_shapes_rendered - start) / total, 0.99);
}

int LcOaGLContext::IsInteractionPending()
{
    if (IsDrivePending(m_force_interactive, m_viewer))
        return 1;
    // A viewer that develops its picture over several frames also ends one
    // for the user's input waiting, so that its window answers while the
    // picture develops. Viewers that draw to completion or to a progress of
    // their own (snapshots, pictures for files) take other policies.
    return m_viewer && m_traversal && m_traversal->GetPolicy() == LcOcRenderTraversal::ePOLICY_ADAPTIVE &&
           m_viewer->IsUserEventPending();
}

int LcOaGLContext::IsInputWaiting()
{
    return m_yield_to_input && m_viewer && m_viewer->IsInputWaiting();
}

int LcOaGLContext::IsAutoInteractive()
{
    if (IsDrivePending(m_force_interactive, m_viewer))
        return 1;
    if (!m_viewer)
        return 0;
    if (m_viewer->IsUserEventPending())
        return 1;
    if (m_viewer->IsOverlayMode() && m_overlay_refresh_pending && m_overlay_timeout.HasExpired()) {
        m_viewer->DoOverlayRender(0);
        m_overlay_timeout.SetTimeOut(kOverlayRefreshMicroseconds, kOverlayRefreshAccuracy);
    }
    return 0;
}

// Fences tell how far the renderer is in real time; against a clock a test
// or a replay installed they would tell nothing, so there the frame counts
// its own time alone.
double LcOaGLContext::MarkDrawProgress(double elapsed)
{
    if (!m_viewer || !m_traversal || !m_zugl || !m_zugl->HasFencesARB() || LcOcClock::HasSource())
        return -1.0;
    // The mark counts what the run draws.
    FlushRuns();
    m_fences.m_zugl = m_zugl;
    return m_progress.Mark(elapsed);
}

void *LcOaGLContext::Fences::Insert()
{
    void *fence = m_zugl->FenceSyncARB();
    if (fence)
        ++m_made;
    return fence;
}

int LcOaGLContext::Fences::IsSignaled(void *fence)
{
    return m_zugl->IsFenceSignaledARB(fence);
}

void LcOaGLContext::Fences::Delete(void *fence)
{
    m_zugl->DeleteFenceARB(fence);
    ++m_deleted;
}

void LcOaGLContext::PostRedrawRequest(RedrawType type)
{
    if (!m_viewer)
        return;
    unsigned bits = (unsigned)type;
    if (m_viewer->GetNavigator() && m_viewer->GetNavigator()->GetDriverState() != LcNvNavDriver::eIDLE)
        bits |= LcOaViewer::eREDRAW_DRIVING;
    m_viewer->RequestDelayedRedraw(bits);
}

void LcOaGLContext::ResetQueryBenefit()
{
    for (double &h : m_query_history)
        h = kInitialBenefit;
    m_query_history_index = 0;
}

void LcOaGLContext::SampleQueryBenefit(double x)
{
    m_query_history[m_query_history_index] = x;
    m_query_history_index = (m_query_history_index + 1) % kQueryHistory;
    double sum = 0.0;
    for (double h : m_query_history)
        sum += h;
    const double avg = sum * 0.2;
    if (avg < kLowBenefit)
        m_query_threshold *= 2.0;
    else if (avg > kHighBenefit)
        m_query_threshold = std::max(m_query_threshold * kThresholdDecay, kMinQueryThreshold);
}
