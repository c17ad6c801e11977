// LcOaGLContext: the viewer's rendering context, through which the render
// traversal and the core shapes draw a frame within its budget.
//
// Shapes reached by the prioritised traversal hand their fragments to
// AddFragment. Opaque fragments are drawn at once through the fragment
// queue (which waits, within the budget, for geometry still being paged
// in), or behind an occlusion query once the frame has drawn enough for a
// query to be likely to pay; transparent fragments are kept for an end
// phase that draws them sorted back to front; in the hidden-line style the
// first pass writes depth only and the line passes run in the end phase. A
// frame cut off by its budget keeps its pending queries, queue and lists
// for the continuation that finishes it. At the start of a frame geometry
// is paged out when memory is short.
//
// Occlusion queries need a result read back before the fragment can be
// drawn, and every such read makes a software rasteriser finish all the
// drawing queued before it. On llvmpipe that costs far more than the
// queries save, so no queries are issued when the OpenGL renderer is a
// software rasteriser (unless a test forces them on).
//
// In a budgeted frame the context marks the renderer's progress with fences
// (GL_ARB_sync) when the traversal asks at its budget checks: the drawing
// still queued in the renderer then counts against the budget, and each
// fence makes the renderer start on what was submitted before it. The
// fences are deleted by the end of the frame. Without the extension, or
// under a clock a test installed, the frame counts its own time alone.
//
// A viewer that must not wait for geometry (SetGeometryWait 0: a picture a
// window's program draws while the user works) never waits for it: a
// fragment whose geometry is still on its way, from a server, is left out
// of the frame and counted (GetFragmentsSkipped), while its read goes on
// for a later frame; what is here is drawn.
//
// Opaque shapes that the drawing layer draws from its buffer objects at a
// shared placement, with the same appearance and state (LcOaCoreShape::
// GetRunDraw), are gathered into a run as they come, and the run goes out
// in one multi-draw call. Up to kOpenRuns runs gather at once, so that the
// shapes of a cell still group when their placements or buffers alternate;
// runs are drawn in the order they were begun. Whatever differs (a
// highlighted or overridden appearance, a transform of its own, a custom
// render, geometry drawn from client memory) is drawn alone, after the
// runs; a hidden shape never reaches the context, so a run goes on round
// it. The runs are drawn before anything else reads the picture: a poll of
// or a wait for an occlusion query's result, a progress mark, a wait for
// geometry, the picture shown, the end of the traversal, or an end
// placement. An occlusion query asked for while runs gather does not end
// them: it is sent once they are drawn, so a frame with queries still
// draws its shapes in runs, and the query is tested against at least the
// shapes it would have been tested against had it been sent at once.
//
// A context made without a viewer (from a drawing layer context alone)
// draws every fragment the moment it arrives: tools and tests that set up
// the view themselves use it that way.
//
// Component "LcOaGLContext" (starts LcOcContext).
#pragma once

#include <cstdint>
#include <vector>

#include "container/LcUPtrVector.h"
#include "box/LcLBox3f.h"
#include "geometry/ZuglBufferedDraw.h"
#include "memory/LcUFastArena.h"
#include "node/LcOcContext.h"
#include "render/LcOcDrawProgress.h"
#include "time/LcUTimeOut.h"
#include "vector/LcLVec3f.h"

class LcOaCoreShape;
class LcOaCustomRender;
class LcOaFragment;
class LcOaFragmentQueue;
class LcOaTimedPageOutProgress;
class LcOaUserPageOutProgress;
class LcOaViewer;
class LcOcPrioritizedTraversal;
class LcUComponent;
class ZuglAppearance;
class ZuglContext;
class ZuglGeomRef;
class ZuglGeometry;
struct ZuglVertexBuffer;

class LcOaGLContext : public LcOcContext
{
public:
    // Indexed appearances 1 to kMaxAppearanceIndex; 0 means none.
    static constexpr int kMaxAppearanceIndex = 15;
    // The fragment queue's length above which its oldest entries are drawn.
    static constexpr int kMaxQueueSize = 500;
    // Shapes a run holds at most: the run is drawn when it has this many,
    // so that the renderer starts on them while the walk goes on.
    static constexpr int kMaxRunShapes = 256;
    // Runs gathering at once; a shape that fits none of them ends the one
    // that was added to least recently (a shape at a placement of its own
    // then waits less than a run that keeps growing).
    static constexpr int kOpenRuns = 16;
    // Occlusion queries that wait for the open runs at most; one more makes
    // the runs go out first.
    static constexpr int kMaxDeferredQueries = 2 * kMaxRunShapes;
    // Fragments with fewer triangles are never queried: the query's box
    // would cost about as much as the fragment.
    static constexpr unsigned kMinQueryTris = 25;
    static constexpr unsigned kMinQueryTrisSoftware = 128;
    // Fragments queued between two polls of the queried fragments' results.
    static constexpr int kQueryPollGroup = 64;
    // Fragments queued and nodes checked after the oldest pending result was
    // found still being counted before the fragments ask for it again. Each
    // ask is a call into the driver (with the driver's own thread, one that
    // waits for that thread), and a result seldom comes sooner.
    static constexpr unsigned kQueryRepollGroup = 16;
    // Shapes a new frame draws before its first query, so that the queries
    // have something in the depth buffer to be hidden by.
    static constexpr unsigned kMinQueryShapes = 10;
    // The lowest triangle count before queries; the count adapts upwards
    // while queries save little.
    static constexpr double kMinQueryThreshold = 2000.0;
    static constexpr int kQueryHistory = 5;

    // Switch for tests: whether occlusion queries are used on a software
    // renderer too.
    enum SoftwareQueries
    {
        eSOFTWARE_QUERIES_OFF = 0,
        eSOFTWARE_QUERIES_ON = 1
    };

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // The viewer's context: created by the viewer, drawing through the
    // drawing layer context that the viewer's OnCreate sets.
    explicit LcOaGLContext(LcOaViewer *viewer);
    // A context without viewer that draws every fragment at once.
    explicit LcOaGLContext(ZuglContext *zugl);
    ~LcOaGLContext() override;
    LcOaGLContext(const LcOaGLContext &) = delete;
    LcOaGLContext &operator=(const LcOaGLContext &) = delete;

    LcOaViewer *GetViewer() const { return m_viewer; }
    ZuglContext *GetZuglContext() const { return m_zugl; }
    void SetZuglContext(ZuglContext *zugl);
    LcOcPrioritizedTraversal *GetRenderTraversal() const { return m_traversal; }
    void SetRenderTraversal(LcOcPrioritizedTraversal *traversal) { m_traversal = traversal; }
    // The camera offset: minus the camera position. Every fragment, query
    // box and clip plane is drawn translated by it, so that coordinates near
    // the camera stay small.
    const LcLVec3f &GetRenderOffset() const { return m_render_offset; }
    void SetRenderOffset(const LcLVec3f &offset)
    {
        FlushRuns();
        m_render_offset = offset;
    }
    // The appearance the viewer configures for the render style and
    // lighting; installed as the drawing layer's override appearance.
    ZuglAppearance *GetOverrideAppearance() const { return m_override_appearance; }
    // Not counted: the viewer keeps the appearances alive while it draws.
    ZuglAppearance *GetHighlightAppearance() const { return m_highlight; }
    void SetHighlightAppearance(ZuglAppearance *appearance)
    {
        FlushRuns();
        m_highlight = appearance;
    }
    // The viewer's indexed appearance, or for a context without viewer its own.
    ZuglAppearance *GetIndexedAppearance(int index) const;
    void SetIndexedAppearance(int index, ZuglAppearance *appearance)
    {
        FlushRuns();
        if (index > 0 && index <= kMaxAppearanceIndex)
            m_indexed[index] = appearance;
    }
    // Whether shapes placed by a translation alone may leave the model-view
    // matrix placed for the next one (ZuglContext::PlaceAt): while the
    // viewer's traversal draws, without a custom render. Whatever else
    // draws, or uses the matrix, in between ends the placement first
    // (EndPlacement), as the context does at each of its own steps.
    int IsPlacementAllowed() const { return m_viewer && m_traversal && m_zugl && !m_active_custom_render; }
    void EndPlacement();
    LcOaCustomRender *GetActiveCustomRender() const { return m_active_custom_render; }
    void SetActiveCustomRender(LcOaCustomRender *custom)
    {
        FlushRuns();
        m_active_custom_render = custom;
    }
    unsigned GetRenderBits() const { return m_render_bits; }
    void SetRenderBits(unsigned bits)
    {
        FlushRuns();
        m_render_bits = bits;
    }
    void RaiseForceInteractive() { ++m_force_interactive; }
    // Whether the next frames give way to input the viewer reports waiting
    // (LcOaViewer::IsInputWaiting); the viewer says so frame by frame.
    void SetYieldToInput(int on) { m_yield_to_input = on; }
    int GetForceInteractive() const { return m_force_interactive; }
    // Switch for tests and benchmarks: whether like shapes are drawn in
    // runs (1, the default) or each in a call of its own (0).
    static void SetDrawRuns(int on) { s_draw_runs = on ? 1 : 0; }
    static int IsDrawRuns() { return s_draw_runs; }
    static void SetSoftwareQueries(SoftwareQueries mode) { s_software_queries = mode; }
    static SoftwareQueries GetSoftwareQueries() { return s_software_queries; }
    // Whether the renderer of the current drawing layer context was found
    // to be a software rasteriser (known once a frame has started).
    int IsSoftwareRenderer() const { return m_software_renderer == 1; }
    // Fences made to mark the renderer's progress since the context was
    // made, and how many of them are still alive (none between frames).
    int GetFencesMade() const { return m_fences.m_made; }
    int GetFencesAlive() const { return m_fences.m_made - m_fences.m_deleted; }

    // The entry for shapes during the render traversal.
    void AddFragment(LcOaFragment *fragment);

    // Counts of the current or last frame.
    unsigned GetShapesRendered() const { return m_shapes_rendered; }
    unsigned GetTrisRendered() const { return m_tris_rendered; }
    unsigned GetTrisCulledByQueries() const { return m_tris_culled_by_queries; }
    int GetQueriesIssued() const { return m_queries_issued; }
    // Times the frame asked whether a query's result had come, and how many
    // of those asks made the rasteriser start on a batch of queries.
    int GetQueryPolls() const { return m_query_polls; }
    int GetQueryBatchesPolled() const { return m_query_batches_polled; }
    // Runs of the current or last frame drawn in one call, and the shapes
    // they held (shapes drawn alone are not counted).
    int GetRunsDrawn() const { return m_runs_drawn; }
    unsigned GetShapesInRuns() const { return m_shapes_in_runs; }
    int GetMaxQueueLength() const { return m_max_queue_length; }
    double GetBusyWaitSeconds() const { return m_busy_wait_seconds; }
    // Times the frame slept waiting for paged geometry to arrive.
    int GetGeometryWaits() const { return m_geometry_waits; }
    // Whether frames wait, within their budget, for geometry still being
    // paged in (1, the default), or leave it out (0).
    void SetGeometryWait(int wait) { m_geometry_wait = wait ? 1 : 0; }
    int GetGeometryWait() const { return m_geometry_wait; }
    // Fragments the current or last frame left out because their geometry
    // was still on its way (frames that do not wait only).
    unsigned GetFragmentsSkipped() const;
    int IsQueriesOn() const { return m_queries_on; }
    double GetQueryTriangleThreshold() const { return m_query_threshold; }
    int GetHiddenLinePass() const { return m_hidden_line_pass; }
    int GetHiddenLinePosition() const { return m_hidden_line_position; }
    int GetHiddenLineListSize() const { return m_hidden_line_list.Size(); }
    int GetTransparentListSize() const { return m_transparent_list.Size(); }
    int IsContinueEndPhase() const { return m_continue_end_phase; }
    // Shapes drawn since the counter was last reset (kept across frames).
    unsigned GetShapesDrawn() const { return m_shapes_drawn; }
    void CountShapeDrawn() { ++m_shapes_drawn; }
    void ResetShapesDrawn() { m_shapes_drawn = 0; }

    // The traversal core's calls.
    void GetWindowSize(int *w, int *h) override;
    void StartRender() override;
    LcOcOcclusionQuery *BeginOcclusionQuery(const LcLBox3f &box, unsigned tris) override;
    int CheckOcclusionQueryReady(LcOcOcclusionQuery *query) override;
    unsigned EndOcclusionQuery(LcOcOcclusionQuery *query) override;
    void AbortOcclusionQuery(LcOcOcclusionQuery *query) override;
    void ShowRender() override;
    void CompletedRenderTraversal() override;
    double EndRender() override;
    int IsInteractionPending() override;
    int IsInputWaiting() override;
    int IsAutoInteractive() override;
    double MarkDrawProgress(double elapsed) override;
    void PostRedrawRequest(RedrawType type) override;

    // The fragment queue's process method (data is the context).
    static int ProcessFragment(int type, LcOaFragment *fragment, void *data);

private:
    void Construct();
    int IsClipped() const;
    void CheckBudget();
    int HasShownFrame() const;
    void DrawFragment(LcOaFragment *fragment);
    // Adds shape to the run it fits, or begins one; 0 when shape must be
    // drawn alone (every run is drawn first then).
    int AddToRun(LcOaCoreShape *shape);
    // Draws every run, the oldest first, and empties them.
    void FlushRuns();
    void QueueFragment(LcOaFragment *fragment, int wait);
    void DeferTransparent(LcOaFragment *fragment);
    int HasOpenRuns() const;
    // Sends the query now, or once the open runs are drawn.
    void IssueOcclusionQuery(LcOcOcclusionQuery *query, const LcLBox3f &box);
    void UnlinkOpenQuery(LcOcOcclusionQuery *query);
    void SendOcclusionQuery(unsigned id, const LcLBox3f &box);
    void ProcessQueryResults(int wait);
    int IsQueryResultAvailable(LcOcOcclusionQuery *query);
    void StartQueryBatch();
    void FlushQueues(int wait);
    LcOcOcclusionQuery *AllocQuery();
    void FreeQuery(LcOcOcclusionQuery *query);
    void DeleteQueries();
    void ClearQueues();
    void ReissueQueries();
    void CancelQueries();
    double FinishRender();
    double RenderTransparent();
    void SortTransparent();
    double RenderHiddenLinePasses();
    void ResetQueryBenefit();
    void SampleQueryBenefit(double x);
    int QueueAdd(LcOaFragment *fragment, int wait);
    int QueueSize() const;
    void DetectRenderer();

    // The OpenGL sync objects of the progress marks.
    class Fences : public LcOcDrawProgress::Fences
    {
    public:
        void *Insert() override;
        int IsSignaled(void *fence) override;
        void Delete(void *fence) override;

        ZuglContext *m_zugl = nullptr;
        int m_made = 0;
        int m_deleted = 0;
    };

    static LcUComponent m_component;
    static SoftwareQueries s_software_queries;
    static int s_draw_runs;

    // A shape of the run with what its draw was found to be, checked again
    // when the run is drawn: a block released meanwhile (the geometry paged
    // out or edited) is not drawn from.
    struct RunShape
    {
        LcOaCoreShape *m_shape;
        const ZuglGeometry *m_geometry;
        const ZuglVertexBuffer *m_block;
        int m_index_count;
        std::int64_t m_index_offset;
    };

    LcOaViewer *m_viewer = nullptr;
    ZuglContext *m_zugl = nullptr;
    LcOcPrioritizedTraversal *m_traversal = nullptr;
    LcLVec3f m_render_offset = LcLVec3f(0, 0, 0);
    ZuglAppearance *m_override_appearance = nullptr;
    ZuglAppearance *m_highlight = nullptr;
    ZuglAppearance *m_indexed[kMaxAppearanceIndex + 1] = {};
    LcOaCustomRender *m_active_custom_render = nullptr;
    LcOaFragmentQueue *m_queue = nullptr;
    unsigned m_shapes_rendered = 0;
    unsigned m_tris_rendered = 0;
    int m_max_queue_length = 0;
    LcUPtrVector<LcOaFragment> m_transparent_list;
    LcUPtrVector<LcOaFragment> m_hidden_line_list;
    int m_end_render_phase = 0;
    int m_continue_end_phase = 0;
    int m_hidden_line_pass = 0;
    int m_hidden_line_position = 0;
    int m_queries_supported = 0;
    int m_queries_on = 0;
    unsigned m_tris_culled_by_queries = 0;
    LcUFastArena m_query_arena;
    LcOcOcclusionQuery *m_free_queries = nullptr;
    // Queries let go unread in the current batch: begun again before the
    // batch's work has started, they would make the rasteriser start it.
    LcOcOcclusionQuery *m_retired_queries = nullptr;
    // Let go unread in this frame: their query objects are not begun again.
    LcOcOcclusionQuery *m_aborted_queries = nullptr;
    // Doubly linked: handed to the traversal core and not yet ended.
    LcOcOcclusionQuery *m_open_queries = nullptr;
    // First in, first out: fragments waiting for their query's result.
    LcOcOcclusionQuery *m_pending_head = nullptr;
    LcOcOcclusionQuery *m_pending_tail = nullptr;
    int m_pending_count = 0;
    unsigned m_min_query_shapes = 0;
    unsigned m_min_query_tris = 0;
    int m_queries_issued = 0;
    int m_query_polls = 0;
    unsigned m_min_tris_a_query = kMinQueryTris;
    int m_query_batches_polled = 0;
    // Queries are issued in batches: the batch number goes up each time the
    // rasteriser is made to start on what was submitted (a poll of a query
    // of the current batch, or a wait for a result). Fragments queued and
    // nodes checked since the current batch began count towards the next.
    unsigned m_query_batch = 0;
    int m_queued_since_poll = 0;
    // Fragments queued and nodes checked in the frame, and the count at
    // which the queued fragments next ask for the oldest pending result.
    unsigned m_query_events = 0;
    unsigned m_repoll_at = 0;
    // The last poll found its result still being counted.
    int m_poll_not_ready = 0;
    double m_query_history[kQueryHistory] = {};
    int m_query_history_index = 0;
    double m_query_threshold = kMinQueryThreshold;
    int m_force_interactive = 0;
    int m_yield_to_input = 0;
    unsigned m_render_bits = 0;
    int m_hidden_line_shown_count = 0;
    LcUTimeOut m_overlay_timeout;
    int m_overlay_refresh_pending = 0;
    double m_busy_wait_seconds = 0.0;
    int m_geometry_waits = 0;
    int m_geometry_wait = 1;
    // The queue's count of skipped entries when the frame started.
    unsigned m_skipped_before = 0;
    LcOaTimedPageOutProgress *m_timed_progress = nullptr;
    LcOaUserPageOutProgress *m_user_progress = nullptr;
    unsigned m_shapes_drawn = 0;
    // -1 not known yet, 0 a hardware renderer, 1 a software rasteriser.
    int m_software_renderer = -1;
    const ZuglContext *m_renderer_of = nullptr;
    Fences m_fences;
    // A run: what its shapes share, when it was begun and last added to.
    struct Run
    {
        ZuglBufferedDraw m_draw;
        ZuglAppearance *m_look = nullptr;
        unsigned m_state = 0;
        unsigned m_begun = 0;
        unsigned m_used = 0;
        std::vector<RunShape> m_shapes;
    };
    void DrawRun(Run *run);
    // Remembers a shape's geometry reference drawn from a block while its
    // geometry is loaded, so that the geometry may go at the frame's end.
    void NoteDrawnFromBlock(LcOaCoreShape *shape);
    // Lets the geometry of the first count noted references go where the
    // block stays (ZuglGeomRef::ReleaseClientCopy; one a queue entry still
    // holds stays loaded) and forgets them.
    void ReleaseClientCopies(std::size_t count);
    std::vector<ZuglGeomRef *> m_drawn_from_blocks;

    Run m_runs[kOpenRuns];
    unsigned m_run_clock = 0;
    int m_runs_ready = 0;
    std::vector<int> m_run_counts;
    std::vector<const void *> m_run_indices;
    std::vector<int> m_run_bases;
    int m_drawing_run = 0;
    int m_runs_drawn = 0;
    unsigned m_shapes_in_runs = 0;
    // Queries waiting for the open runs, in the order they were asked for.
    struct DeferredQuery
    {
        LcOcOcclusionQuery *m_query;
        unsigned m_serial;
        LcLBox3f m_box;
    };
    std::vector<DeferredQuery> m_deferred_queries;
    unsigned m_deferred_serial = 0;
    LcOcDrawProgress m_progress{&m_fences};
};
