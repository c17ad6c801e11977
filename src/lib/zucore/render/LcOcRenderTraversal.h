#pragma once
// LcOcRenderTraversal: configuration, statistics and frame-time control of
// drawing.
//
// It holds the view frustum and every culling and prioritising setting that
// the cull priority test (LcOcRenderTravCull::CalcPriority) reads, counts
// what each frame drew and culled, and adapts three quantities between
// frames so that interactive frames keep to a target frame time: the
// traversal factor (the share of the frame the walk itself may use), the
// triangle target and limit (how many triangles fit in the time) and the
// stress (a factor that makes everything look smaller to the culling while
// frames run long). It does not walk the scene: the walk is the subclass's
// StartRender and EndRender (LcOcPrioritizedTraversal).
#include "clock/LcOcClock.h"
#include "frustum/LcLFrustum3f.h"
#include "time/LcUTime.h"
#include "traversal/LcOcTraversal.h"

class LcOcBaseTraversable;
class LcOcContext;
class LcOcShape;
class LcOcTraversable;
class LcOcRenderTravCullData;
class LcUComponent;

class LcOcRenderTraversal : public LcOcTraversal
{
public:
    enum Policy
    {
        ePOLICY_NEVER = 0,    // never interactive, never cut short
        ePOLICY_ALWAYS = 1,   // always interactive
        ePOLICY_COUNT = 2,    // interactive while the interactive count is above 0
        ePOLICY_ADAPTIVE = 3, // ... or while the context reports interaction
        ePOLICY_INTERRUPT = 4 // never interactive; cut short by pending interaction
    };
    enum FrameType
    {
        eFRAME_ORDINARY = 0,
        eFRAME_OVERHEAD = 1, // ordinary, with overhead measurement
        eFRAME_SAME_ID = 2   // keeps the previous frame number
    };
    enum Prioritization
    {
        ePRIORITY_DISTANCE = 1, // by distance from the near plane
        ePRIORITY_AREA = 2      // any other value: by projected area
    };
    enum Secondary
    {
        eSECONDARY_DISTANCE_SCALES = 1,
        eSECONDARY_AREA_SCALES = 2,
        eSECONDARY_NODE_SCALE = 4,
        eSECONDARY_HYSTERESIS_SCALES = 8
    };
    enum
    {
        eMAX_SCALES = 5
    };
    typedef int (*DynamicPriorityCallback)(const LcOcTraversable *node, LcOcRenderTravCullData *data,
                                           void *user);
    typedef int (*DynamicShapeCullCallback)(const LcOcShape *shape, void *user);

    explicit LcOcRenderTraversal(LcOcContext *context);
    ~LcOcRenderTraversal() override;
    // Every field is a value, so a copy is whole and holds its own history.
    LcOcRenderTraversal(const LcOcRenderTraversal &other) = default;
    LcOcRenderTraversal &operator=(const LcOcRenderTraversal &other) = default;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Settings.
    const LcLFrustum3f &GetViewFrustum() const { return m_view_frustum; }
    void SetViewFrustum(const LcLFrustum3f &f) { m_view_frustum = f; }
    double GetCullArea() const { return m_cull_area; }
    void SetCullArea(double v) { m_cull_area = v; }
    double GetCullExtent() const { return m_cull_extent; }
    void SetCullExtent(double v) { m_cull_extent = v; }
    double GetCullDistance() const { return m_cull_distance; }
    void SetCullDistance(double v) { m_cull_distance = v; }
    unsigned GetPrimitiveBits() const { return m_primitive_bits; }
    void SetPrimitiveBits(unsigned v) { m_primitive_bits = v; }
    int GetUseLayers() const { return m_use_layers; }
    void SetUseLayers(int v) { m_use_layers = v; }
    unsigned GetCurrentLayers() const { return m_current_layers; }
    void SetCurrentLayers(unsigned v) { m_current_layers = v; }
    unsigned GetLastLayers() const { return m_last_layers; }
    void SetLastLayers(unsigned v) { m_last_layers = v; }
    unsigned GetHighlightColor() const { return m_highlight_color; }
    void SetHighlightColor(unsigned v) { m_highlight_color = v; }
    Policy GetPolicy() const { return m_policy; }
    void SetPolicy(Policy v) { m_policy = v; }
    int IsInteractivePolicy() const { return m_policy != ePOLICY_NEVER; }
    double GetTargetFrameTime() const { return m_target_frame_time; }
    // Seconds, finite and above 0. Anything else (a zero target would let a
    // frame draw one shape, NaN would never cut one) posts a precondition
    // warning, keeps the old value and returns 0.
    int SetTargetFrameTime(double seconds);

    // Frame timing.
    double GetLastFrameTime() const { return m_last_frame_time; }
    double GetLastFrameToFrameTime() const { return m_last_frame_to_frame_time; }
    double GetOverheadTime() const { return m_overhead_time; }
    const LcUTime &GetStartTime() const { return m_start_time; }
    double GetTraversalBudget() const { return m_traversal_budget; }
    double GetTraversalFactor() const { return m_traversal_factor; }
    // Stores f when 0 < f <= 1; otherwise posts an error and keeps the old value.
    void SetTraversalFactor(double f);
    FrameType GetFrameType() const { return m_frame_type; }
    void SetFrameType(FrameType v) { m_frame_type = v; }
    // The time the last full-quality frame spent finishing its drawing after
    // its walk (the context's EndRender), negative before there was one. The
    // first budgeted frame after a full-quality frame has learned nothing
    // of its own yet: it takes its traversal factor from this time.
    double GetSeedTail() const { return m_seed_tail; }
    // Whether this frame marks the renderer's progress through the context
    // (a budgeted frame whose context can tell how much drawing is still
    // queued), and the queued seconds last estimated. Such a frame counts
    // the queued drawing against its budget: its checks compare the
    // projected time, elapsed plus queued, with the bands.
    int IsMarkingProgress() const { return m_marking; }
    double GetQueuedTime() const { return m_queued_time; }

    // Interaction.
    int IsDevelopFrame() const { return m_develop_frame; }
    void SetDevelopFrame(int v) { m_develop_frame = v; }
    int GetInteractiveCount() const { return m_interactive_count; }
    int IsInteractive() const { return m_interactive; }
    void StartInteractive() { ++m_interactive_count; }
    void EndInteractive();
    double GetLoad() const { return m_load; }
    int IsFrameDropped() const { return m_frame_dropped; }
    void SetFrameDropped(int v) { m_frame_dropped = v; }
    // 1 when the last frame ended because input was waiting (the context's
    // IsInputWaiting): its picture is unfinished and out of date, and its
    // figures are kept out of the budget of the frames after it.
    int WasEndedForInput() const { return m_ended_for_input; }

    // Triangle targets and time bands.
    unsigned GetTriangleTarget() const { return m_triangle_target; }
    unsigned GetTriangleLimit() const { return m_triangle_limit; }
    unsigned GetExpectedTris() const { return m_expected_tris; }
    double GetLowBand() const { return m_low_band; }
    // The bands are fractions of the budget, finite and above 0, with the
    // low band not above the high band. A value that breaks this posts a
    // precondition warning, keeps the old value and returns 0; so to move
    // both bands past each other set the one that leads first.
    int SetLowBand(double band);
    double GetLowBandTime() const { return m_low_band_time; }
    double GetMidTime() const { return m_mid_time; }
    double GetHighBand() const { return m_high_band; }
    int SetHighBand(double band);
    double GetHighBandTime() const { return m_high_band_time; }

    // Stress.
    double GetStress() const { return m_stress; }
    double GetLowLoad() const { return m_low_load; }
    void SetLowLoad(double v) { m_low_load = v; }
    double GetHighLoad() const { return m_high_load; }
    void SetHighLoad(double v) { m_high_load = v; }
    double GetMinStress() const { return m_min_stress; }
    void SetMinStress(double v) { m_min_stress = v; }
    double GetMaxStress() const { return m_max_stress; }
    void SetMaxStress(double v) { m_max_stress = v; }
    int GetHoldStress() const { return m_hold_stress; }
    void SetHoldStress(int v) { m_hold_stress = v; }
    int GetStressState() const { return m_stress_state; }
    double GetStressWeight() const { return m_stress_weight; }
    void SetStressWeight(double v) { m_stress_weight = v; }

    // Prioritization.
    int IsOcclusionCulling() const { return m_occlusion_culling; }
    void SetOcclusionCulling(int v) { m_occlusion_culling = v; }
    int GetPrimary() const { return m_primary; }
    void SetPrimary(int v) { m_primary = v; }
    unsigned GetSecondary() const { return m_secondary; }
    void SetSecondary(unsigned v) { m_secondary = v; }
    double GetSortSlack() const { return m_sort_slack; }
    void SetSortSlack(double v) { m_sort_slack = v; }
    double GetSlackStart() const { return m_slack_start; }
    void SetSlackStart(double v) { m_slack_start = v; }
    // Counts outside [0, 5] are clamped to that range.
    void SetAreaScales(const double *thresholds, const double *scales, int count);
    int GetNumAreaScales() const { return m_num_area_scales; }
    const double *GetAreaThresholds() const { return m_area_thresholds; }
    const double *GetAreaScales() const { return m_area_scales; }
    void SetDistanceScales(const double *thresholds, const double *scales, int count);
    int GetNumDistanceScales() const { return m_num_distance_scales; }
    const double *GetDistanceThresholds() const { return m_distance_thresholds; }
    const double *GetDistanceScales() const { return m_distance_scales; }
    void SetHysteresisScales(const double *scales, int count);
    int GetNumHysteresisScales() const { return m_num_hysteresis_scales; }
    const double *GetHysteresisScales() const { return m_hysteresis_scales; }
    double GetVisibilityScale() const { return m_visibility_scale; }
    void SetVisibilityScale(double v) { m_visibility_scale = v; }
    DynamicPriorityCallback GetDynamicPriorityCallback() const { return m_priority_cb; }
    void *GetDynamicPriorityData() const { return m_priority_data; }
    void SetDynamicPriorityCallback(DynamicPriorityCallback cb, void *data)
    {
        m_priority_cb = cb;
        m_priority_data = data;
    }
    DynamicShapeCullCallback GetDynamicShapeCullCallback() const { return m_shape_cull_cb; }
    void *GetDynamicShapeCullData() const { return m_shape_cull_data; }
    void SetDynamicShapeCullCallback(DynamicShapeCullCallback cb, void *data)
    {
        m_shape_cull_cb = cb;
        m_shape_cull_data = data;
    }

    // Statistics of the current frame.
    unsigned GetTrisFrustumCulled() const { return m_tris_frustum_culled; }
    unsigned GetTrisAreaCulled() const { return m_tris_area_culled; }
    unsigned GetTrisVisibilityCulled() const { return m_tris_visibility_culled; }
    unsigned GetTrisTraversedCulled() const { return m_tris_traversed_culled; }
    unsigned GetTrisOcclusionCulled() const { return m_tris_occlusion_culled; }
    unsigned GetLeavesRendered() const { return m_leaves_rendered; }
    unsigned GetShapesRendered() const { return m_shapes_rendered; }
    unsigned GetTrisRendered() const { return m_tris_rendered; }
    void IncTrisFrustumCulled(unsigned n) { m_tris_frustum_culled += n; }
    void IncTrisAreaCulled(unsigned n) { m_tris_area_culled += n; }
    void IncTrisVisibilityCulled(unsigned n) { m_tris_visibility_culled += n; }
    void IncTrisTraversedCulled(unsigned n) { m_tris_traversed_culled += n; }
    void IncTrisOcclusionCulled(unsigned n) { m_tris_occlusion_culled += n; }
    void IncLeavesRendered(unsigned n) { m_leaves_rendered += n; }
    void IncShapesRendered(unsigned n) { m_shapes_rendered += n; }
    void IncTrisRendered(unsigned n) { m_tris_rendered += n; }

    // The frame counter shared by every render traversal of the process.
    static unsigned GetFrameId() { return m_frame_id; }

    // Copies the configuration (not the statistics, timing or stress state).
    void CopyConfig(const LcOcRenderTraversal *other);

    // Seconds since the frame started; HasTimeElapsed compares it with the budget.
    double GetElapsedTime() const;
    int HasTimeElapsed() const { return GetElapsedTime() > m_traversal_budget; }
    // Seconds per triangle of the last frame (0 with no expectation).
    double GetRenderCost() const;
    void ChangeRenderCost(double factor);

    // Not hidden and of a drawn primitive kind; a shape also passes the
    // dynamic shape cull callback.
    int IsVisible(const LcOcBaseTraversable *node) const;
    int IsVisible(const LcOcShape *shape) const;

    // Sets up the frame: statistics, timing, interactivity, budget,
    // triangle target and limit, stress.
    void InitTraversal();

    // The rendering context, or a context with every default when none is set.
    LcOcContext *GetContextOrDefault() const;

protected:
    // The frame gives way to input (the prioritized traversal's checks).
    void SetEndedForInput() { m_ended_for_input = 1; }
    void StartTraversal(LcOcTraversable *root) override;
    void EndTraversal() override;
    virtual void StartRender(LcOcTraversable *root) = 0;
    // Non-zero when the frame was completed, 0 when it was cut short.
    virtual int EndRender() = 0;

    // A new mark of the renderer's progress at the current time: the
    // projected time afterwards. Only while IsMarkingProgress.
    double MarkProgress();
    void DecTrisRendered(unsigned n) { m_tris_rendered -= n; }
    void DecShapesRendered(unsigned n) { m_shapes_rendered -= n; }
    void ResetStats();
    void Sample(double t, unsigned tris);
    void LowTarget(double t, unsigned tris);
    void SetExpectedTris();
    void ResetHysteresis();
    double CalcRunningAverageTraversalFactor(double f);

private:
    struct TimeSample
    {
        double m_time;
        unsigned m_tris;
    };
    void StepStress();

    static LcUComponent m_component;
    static unsigned m_frame_id;

    unsigned m_tris_frustum_culled;
    unsigned m_tris_area_culled;
    unsigned m_tris_visibility_culled;
    unsigned m_tris_traversed_culled;
    unsigned m_tris_occlusion_culled;
    unsigned m_leaves_rendered;
    unsigned m_shapes_rendered;
    unsigned m_tris_rendered;

    LcLFrustum3f m_view_frustum;
    double m_cull_area;
    double m_cull_extent;
    double m_cull_distance;
    unsigned m_primitive_bits;
    int m_use_layers;
    unsigned m_current_layers;
    unsigned m_last_layers;
    unsigned m_highlight_color;
    Policy m_policy;
    double m_target_frame_time;

    double m_last_frame_time;
    LcUTime m_start_time;
    double m_traversal_budget;
    double m_traversal_factor;
    FrameType m_frame_type;
    double m_seed_tail;
    int m_marking;
    double m_queued_time;
    double m_overhead_time;
    double m_last_frame_to_frame_time;
    double m_factor_history[4];
    int m_factor_index;

    int m_interactive_count;
    int m_interactive;
    double m_load;
    int m_develop_frame;
    int m_frame_dropped;
    int m_ended_for_input = 0;

    unsigned m_triangle_target;
    unsigned m_triangle_limit;
    unsigned m_expected_tris;
    double m_low_band;
    double m_low_band_time;
    TimeSample m_low_sample;
    double m_mid_time;
    TimeSample m_mid_sample;
    double m_high_band;
    double m_high_band_time;
    TimeSample m_high_sample;
    // The samples of the frame before this one, put back when this one
    // ends for input.
    TimeSample m_prev_low_sample = {0.0, 0};
    TimeSample m_prev_high_sample = {0.0, 0};

    double m_stress;
    double m_low_load;
    double m_high_load;
    double m_min_stress;
    double m_max_stress;
    int m_hold_stress;
    int m_stress_state;
    double m_stress_weight;
    double m_low_mark_load;
    double m_low_mark_stress;
    double m_high_mark_load;
    double m_high_mark_weight;
    double m_high_mark_stress;

    int m_occlusion_culling;
    int m_primary;
    unsigned m_secondary;
    double m_sort_slack;
    double m_slack_start;
    int m_num_area_scales;
    double m_area_thresholds[eMAX_SCALES];
    double m_area_scales[eMAX_SCALES];
    int m_num_distance_scales;
    double m_distance_thresholds[eMAX_SCALES];
    double m_distance_scales[eMAX_SCALES];
    int m_num_hysteresis_scales;
    double m_hysteresis_scales[eMAX_SCALES];
    double m_visibility_scale;
    DynamicPriorityCallback m_priority_cb;
    void *m_priority_data;
    DynamicShapeCullCallback m_shape_cull_cb;
    void *m_shape_cull_data;
};
