#include "render/LcOcRenderTraversal.h"

#include <cfloat>
#include <cmath>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "node/LcOcBaseTraversable.h"
#include "node/LcOcContext.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"

LcUComponent LcOcRenderTraversal::m_component;
unsigned LcOcRenderTraversal::m_frame_id = 0;

namespace
{

const unsigned kNoLimit = 4294967295u;
// The smallest traversal factor a full-quality frame's tail seeds.
const double kMinSeedFactor = 0.25;

// A triangle count from a computed value: truncated toward zero and kept in
// the range of an unsigned 32-bit count, so that an extrapolation that runs
// negative or past the largest count cannot wrap.
unsigned ToCount(double v)
{
    if (!(v > 0.0))
        return 0;
    if (v >= 4294967295.0)
        return kNoLimit;
    return static_cast<unsigned>(v);
}

// Scale tables hold at most eMAX_SCALES entries whatever the caller passes.
int ClampScaleCount(int count, const void *a, const void *b, const char *what)
{
    int n = count;
    if (n < 0)
        n = 0;
    if (n > LcOcRenderTraversal::eMAX_SCALES)
        n = LcOcRenderTraversal::eMAX_SCALES;
    if (n > 0 && (!a || !b))
        n = 0;
    if (n != count)
        LcUError::Post(LcUError::eWARNING, LcOcRenderTraversal::GetComponent(), "%s count %d taken as %d",
                       what, count, n);
    return n;
}

} // namespace

int LcOcRenderTraversal::Initialise()
{
    if (!m_component.Initialise("LcOcRenderTraversal", "zucore render/LcOcRenderTraversal.cpp"))
        return 0;
    LcOcTraversal::Initialise();
    LcUTime::Initialise();
    m_frame_id = 0;
    return 1;
}

int LcOcRenderTraversal::Terminate()
{
    if (!m_component.Terminate())
        return 0;
    LcUTime::Terminate();
    LcOcTraversal::Terminate();
    return 1;
}

int LcOcRenderTraversal::IsInitialised()
{
    return m_component.IsInitialised();
}

LcUComponent *LcOcRenderTraversal::GetComponent()
{
    return &m_component;
}

LcOcRenderTraversal::LcOcRenderTraversal(LcOcContext *context)
    : LcOcTraversal(context), m_tris_frustum_culled(0), m_tris_area_culled(0), m_tris_visibility_culled(0),
      m_tris_traversed_culled(0), m_tris_occlusion_culled(0), m_leaves_rendered(0), m_shapes_rendered(0),
      m_tris_rendered(0), m_view_frustum(1.0, 1.0, 1.0, 1000.0), m_cull_area(1.0), m_cull_extent(1.0),
      m_cull_distance(DBL_MAX), m_primitive_bits(15), m_use_layers(0), m_current_layers(0), m_last_layers(0),
      m_highlight_color(0), m_policy(ePOLICY_NEVER), m_target_frame_time(0.1), m_last_frame_time(0.0),
      m_traversal_budget(0.0), m_traversal_factor(1.0), m_frame_type(eFRAME_ORDINARY), m_seed_tail(-1.0),
      m_marking(0), m_queued_time(0.0), m_overhead_time(0.0),
      m_last_frame_to_frame_time(0.0), m_factor_history{1.0, 1.0, 1.0, 1.0}, m_factor_index(0),
      m_interactive_count(0), m_interactive(0), m_load(0.0), m_develop_frame(0), m_frame_dropped(0),
      m_triangle_target(kNoLimit), m_triangle_limit(kNoLimit), m_expected_tris(0), m_low_band(1.0),
      m_low_band_time(0.0), m_low_sample{0.0, 0}, m_mid_time(0.0), m_mid_sample{0.0, 0}, m_high_band(1.0),
      m_high_band_time(0.0), m_high_sample{0.0, 0}, m_stress(1.0), m_low_load(0.8), m_high_load(1.0),
      m_min_stress(1.0), m_max_stress(16.0), m_hold_stress(0), m_stress_state(0), m_stress_weight(1.0),
      m_low_mark_load(0.0), m_low_mark_stress(0.0), m_high_mark_load(0.0), m_high_mark_weight(0.0),
      m_high_mark_stress(0.0), m_occlusion_culling(0), m_primary(ePRIORITY_DISTANCE),
      m_secondary(eSECONDARY_NODE_SCALE), m_sort_slack(0.0), m_slack_start(0.0),
      m_num_area_scales(0), m_area_thresholds{}, m_area_scales{},
      m_num_distance_scales(0), m_distance_thresholds{}, m_distance_scales{},
      m_num_hysteresis_scales(0), m_hysteresis_scales{1.0, 0.0, 0.0, 0.0, 0.0}, m_visibility_scale(1.0),
      m_priority_cb(nullptr), m_priority_data(nullptr), m_shape_cull_cb(nullptr), m_shape_cull_data(nullptr)
{
    ResetStats();
    ResetHysteresis();
    m_start_time = LcOcClock::GetTimeOfDay();
}

LcOcRenderTraversal::~LcOcRenderTraversal() = default;

void LcOcRenderTraversal::SetTraversalFactor(double f)
{
    if (f > 0.0 && f <= 1.0) {
        m_traversal_factor = f;
        return;
    }
    LcUError::Post(LcUError::eERROR, &m_component, "TraversalFactor %g out of range 0 < f <= 1", f);
}

int LcOcRenderTraversal::SetTargetFrameTime(double seconds)
{
    if (std::isfinite(seconds) && seconds > 0.0) {
        m_target_frame_time = seconds;
        return 1;
    }
    LcUError::Post(LcUError::ePRECONDITION, &m_component, "TargetFrameTime %g out of range 0 < t", seconds);
    return 0;
}

int LcOcRenderTraversal::SetLowBand(double band)
{
    if (std::isfinite(band) && band > 0.0 && band <= m_high_band) {
        m_low_band = band;
        return 1;
    }
    LcUError::Post(LcUError::ePRECONDITION, &m_component, "LowBand %g out of range 0 < b <= high band %g",
                   band, m_high_band);
    return 0;
}

int LcOcRenderTraversal::SetHighBand(double band)
{
    if (std::isfinite(band) && band > 0.0 && band >= m_low_band) {
        m_high_band = band;
        return 1;
    }
    LcUError::Post(LcUError::ePRECONDITION, &m_component, "HighBand %g out of range low band %g <= b", band,
                   m_low_band);
    return 0;
}

void LcOcRenderTraversal::EndInteractive()
{
    if (m_interactive_count > 0)
        --m_interactive_count;
    if (m_interactive_count == 0)
        m_interactive = 0;
}

void LcOcRenderTraversal::SetAreaScales(const double *thresholds, const double *scales, int count)
{
    int n = ClampScaleCount(count, thresholds, scales, "Area scales");
    for (int i = 0; i < n; ++i) {
        m_area_thresholds[i] = thresholds[i];
        m_area_scales[i] = scales[i];
    }
    m_num_area_scales = n;
}

void LcOcRenderTraversal::SetDistanceScales(const double *thresholds, const double *scales, int count)
{
    int n = ClampScaleCount(count, thresholds, scales, "Distance scales");
    for (int i = 0; i < n; ++i) {
        m_distance_thresholds[i] = thresholds[i];
        m_distance_scales[i] = scales[i];
    }
    m_num_distance_scales = n;
}

void LcOcRenderTraversal::SetHysteresisScales(const double *scales, int count)
{
    int n = ClampScaleCount(count, scales, scales, "Hysteresis scales");
    m_hysteresis_scales[0] = 1.0;
    for (int i = 0; i < n; ++i)
        m_hysteresis_scales[i] = scales[i];
    m_num_hysteresis_scales = n;
}

void LcOcRenderTraversal::CopyConfig(const LcOcRenderTraversal *o)
{
    if (!o || o == this)
        return;
    LcOcTraversal::CopyConfig(o);
    m_view_frustum = o->m_view_frustum;
    m_cull_area = o->m_cull_area;
    m_cull_extent = o->m_cull_extent;
    m_cull_distance = o->m_cull_distance;
    m_primitive_bits = o->m_primitive_bits;
    m_use_layers = o->m_use_layers;
    m_current_layers = o->m_current_layers;
    m_last_layers = o->m_last_layers;
    m_highlight_color = o->m_highlight_color;
    m_policy = o->m_policy;
    m_target_frame_time = o->m_target_frame_time;
    m_frame_type = o->m_frame_type;
    m_develop_frame = o->m_develop_frame;
    SetTraversalFactor(o->m_traversal_factor);
    m_low_band = o->m_low_band;
    m_high_band = o->m_high_band;
    m_low_load = o->m_low_load;
    m_high_load = o->m_high_load;
    m_min_stress = o->m_min_stress;
    m_max_stress = o->m_max_stress;
    m_hold_stress = o->m_hold_stress;
    m_primary = o->m_primary;
    m_secondary = o->m_secondary;
    m_sort_slack = o->m_sort_slack;
    m_slack_start = o->m_slack_start;
    SetAreaScales(o->m_area_thresholds, o->m_area_scales, o->m_num_area_scales);
    SetDistanceScales(o->m_distance_thresholds, o->m_distance_scales, o->m_num_distance_scales);
    SetHysteresisScales(o->m_hysteresis_scales, o->m_num_hysteresis_scales);
    m_visibility_scale = o->m_visibility_scale;
    m_priority_cb = o->m_priority_cb;
    m_priority_data = o->m_priority_data;
    m_shape_cull_cb = o->m_shape_cull_cb;
    m_shape_cull_data = o->m_shape_cull_data;
}

LcOcContext *LcOcRenderTraversal::GetContextOrDefault() const
{
    static LcOcContext s_default;
    LcOcContext *context = GetContext();
    return context ? context : &s_default;
}

double LcOcRenderTraversal::GetElapsedTime() const
{
    return LcOcClock::GetTimeOfDay() - m_start_time;
}

double LcOcRenderTraversal::MarkProgress()
{
    const double t = GetElapsedTime();
    if (!m_marking)
        return t;
    const double queued = GetContextOrDefault()->MarkDrawProgress(t);
    if (queued >= 0.0)
        m_queued_time = queued;
    return t + m_queued_time;
}

double LcOcRenderTraversal::GetRenderCost() const
{
    return m_expected_tris ? m_last_frame_time / m_expected_tris : 0.0;
}

void LcOcRenderTraversal::ChangeRenderCost(double factor)
{
    if (!m_expected_tris)
        return;
    m_expected_tris = ToCount(m_expected_tris * factor);
    m_low_sample.m_tris = ToCount(m_low_sample.m_tris * factor);
    m_mid_sample.m_tris = ToCount(m_mid_sample.m_tris * factor);
    m_high_sample.m_tris = ToCount(m_high_sample.m_tris * factor);
}

int LcOcRenderTraversal::IsVisible(const LcOcBaseTraversable *node) const
{
    return !node->IsHideRender() && (node->GetPrimitives() & m_primitive_bits) != 0;
}

int LcOcRenderTraversal::IsVisible(const LcOcShape *shape) const
{
    if (!IsVisible(static_cast<const LcOcBaseTraversable *>(shape)))
        return 0;
    if (m_shape_cull_cb)
        return m_shape_cull_cb(shape, m_shape_cull_data) == 0;
    return 1;
}

void LcOcRenderTraversal::ResetStats()
{
    m_tris_frustum_culled = 0;
    m_tris_area_culled = 0;
    m_tris_visibility_culled = 0;
    m_tris_traversed_culled = 0;
    m_tris_occlusion_culled = 0;
    m_leaves_rendered = 0;
    m_shapes_rendered = 0;
    m_tris_rendered = 0;
    LcOcTraversal::ResetStats();
}

void LcOcRenderTraversal::ResetHysteresis()
{
    m_low_sample = {0.0, 0};
    m_mid_sample = {0.0, 0};
    m_high_sample = {0.0, 0};
    m_expected_tris = 0;
    for (int i = 0; i < 4; ++i)
        m_factor_history[i] = 1.0;
}

double LcOcRenderTraversal::CalcRunningAverageTraversalFactor(double f)
{
    m_factor_history[m_factor_index] = f;
    m_factor_index = (m_factor_index + 1) & 3;
    return (m_factor_history[0] + m_factor_history[1] + m_factor_history[2] + m_factor_history[3]) * 0.25;
}

void LcOcRenderTraversal::Sample(double t, unsigned tris)
{
    if (t < m_low_band_time)
        m_low_sample = {t, tris};
    else if (t < m_mid_time)
        m_mid_sample = {t, tris};
    else
        m_high_sample = {t, tris};
}

void LcOcRenderTraversal::LowTarget(double, unsigned tris)
{
    m_expected_tris = tris == kNoLimit ? kNoLimit : tris + 1;
    m_triangle_target = m_expected_tris;
}

void LcOcRenderTraversal::SetExpectedTris()
{
    if (m_mid_sample.m_tris) {
        m_expected_tris = m_mid_sample.m_tris;
        return;
    }
    if (!m_high_sample.m_tris) {
        m_expected_tris = 0;
        return;
    }
    if (m_low_sample.m_tris > m_high_sample.m_tris || m_low_sample.m_time > m_mid_time)
        m_low_sample = {0.0, 0};
    double dt = m_high_sample.m_time - m_low_sample.m_time;
    if (dt < 0.001) {
        m_expected_tris = m_low_sample.m_tris;
        return;
    }
    m_expected_tris = ToCount(m_low_sample.m_tris + (m_mid_time - m_low_sample.m_time) / dt *
                                                        (double(m_high_sample.m_tris) - m_low_sample.m_tris));
}

void LcOcRenderTraversal::InitTraversal()
{
    LcOcContext *context = GetContextOrDefault();
    const TimeSample prev_low = m_low_sample;
    const TimeSample prev_high = m_high_sample;
    const unsigned prev_shapes = m_shapes_rendered;
    const unsigned prev_tris = m_tris_rendered;
    const unsigned prev_limit = m_triangle_limit;
    const int prev_dropped = m_frame_dropped;
    const int prev_interactive = m_interactive;
    ResetStats();
    m_ended_for_input = 0;
    m_prev_low_sample = prev_low;
    m_prev_high_sample = prev_high;
    m_low_sample = {0.0, 0};
    m_mid_sample = {0.0, 0};
    m_high_sample = {0.0, 0};

    LcUTime now = LcOcClock::GetTimeOfDay();
    m_last_frame_to_frame_time = now - m_start_time;
    m_start_time = now;

    // The time spent between frames outside the traversal, followed quickly
    // upwards and slowly downwards.
    if (m_frame_type == eFRAME_OVERHEAD && prev_interactive) {
        double spent = m_last_frame_to_frame_time - m_last_frame_time;
        if (spent < 0.0)
            spent = 0.0;
        double room = m_target_frame_time - m_overhead_time;
        if (room < 0.0)
            room = 0.0;
        if (spent > m_overhead_time)
            m_overhead_time = std::fmin(spent, m_overhead_time + 0.5 * room);
        else
            m_overhead_time = std::fmax(spent, m_overhead_time - 0.125 * room);
    } else {
        m_overhead_time = 0.0;
    }

    switch (m_policy) {
    case ePOLICY_NEVER:
    case ePOLICY_INTERRUPT:
        m_interactive = 0;
        break;
    case ePOLICY_ALWAYS:
        m_interactive = 1;
        break;
    case ePOLICY_COUNT:
        m_interactive = m_interactive_count > 0;
        if (!m_interactive)
            ResetHysteresis();
        break;
    case ePOLICY_ADAPTIVE:
        if (prev_interactive) {
            m_interactive = m_interactive_count > 0 || context->IsInteractionPending();
        } else {
            ResetHysteresis();
            m_interactive = m_interactive_count > 0 || context->IsAutoInteractive();
        }
        break;
    default:
        break;
    }

    m_marking = 0;
    m_queued_time = 0.0;
    if (m_interactive && !prev_interactive && m_seed_tail >= 0.0) {
        // The first budgeted frame after a full-quality one: its walk leaves
        // the high band room for the drawing that the full-quality frame
        // still had to finish after its walk, and the running average of the
        // factor starts from there instead of from a whole frame.
        const double room = (m_target_frame_time - m_overhead_time) * m_high_band;
        double f = room > 0.0 ? 1.0 - m_seed_tail / room : 1.0;
        if (!(f >= kMinSeedFactor))
            f = kMinSeedFactor;
        if (f > 1.0)
            f = 1.0;
        m_traversal_factor = f;
        for (double &h : m_factor_history)
            h = f;
    }

    m_frame_dropped = 0;
    m_traversal_budget = (m_target_frame_time - m_overhead_time) * m_traversal_factor;
    m_low_band_time = m_traversal_budget * m_low_band;
    m_high_band_time = m_traversal_budget * m_high_band;
    m_mid_time = m_low_band_time + 0.4 * (m_high_band_time - m_low_band_time);

    if ((m_low_band == 1.0 && m_high_band == 1.0) || m_expected_tris == 0) {
        m_triangle_target = kNoLimit;
        m_triangle_limit = kNoLimit;
    } else {
        m_triangle_target = m_expected_tris;
        if (!m_interactive) {
            m_triangle_limit = kNoLimit;
        } else {
            double dt = prev_high.m_time - prev_low.m_time;
            if (dt < 0.001)
                m_triangle_limit = ToCount(m_expected_tris * 1.1);
            else
                m_triangle_limit =
                    ToCount(prev_low.m_tris + (m_high_band_time - prev_low.m_time) / dt *
                                                  (double(prev_high.m_tris) - prev_low.m_tris));
            // The samples charge the whole frame's time, the walk's included,
            // to the triangles drawn, so on a scene whose walk takes much of
            // the budget the limit shrinks from frame to frame until whole
            // leaves are dropped and frames draw next to nothing. A frame
            // that dropped leaves and still ended inside the high band had
            // room for them: the limit then at least doubles.
            if (prev_dropped && m_last_frame_time < m_high_band_time) {
                const double floor = 2.0 * std::fmax(double(prev_limit), double(prev_tris));
                if (double(m_triangle_limit) < floor)
                    m_triangle_limit = ToCount(floor);
            }
            if (prev_shapes) {
                // Leave the low band at least the time of a few shapes.
                double per_shape = m_last_frame_time / prev_shapes * 5.0;
                if (m_high_band_time - m_low_band_time < per_shape) {
                    m_low_band_time = m_high_band_time - per_shape;
                    if (m_low_band_time < 0.0)
                        m_low_band_time = 0.0;
                }
            }
        }
    }

    if (m_hold_stress)
        m_load = -2.0;
    else if (!m_interactive) {
        m_load = -1.0;
        m_stress = 1.0;
        m_stress_state = 0;
    } else if (m_load > 0.0 && prev_interactive && m_frame_type != eFRAME_SAME_ID) {
        // A continuation keeps the stress of the picture it continues. Its
        // frames skip what the earlier ones finished, and a group is
        // finished when all its children were too small at that stress;
        // raising the stress between them would cull the small nodes not
        // reached yet, and the picture would end with far fewer shapes than
        // it started to draw.
        //
        // Only a measured load steps the machine. The load is 0 before the
        // first frame and negative after a full-quality or held frame; none
        // of these says how heavy the scene is, and stepping on one would
        // lower the stress and pin the low mark there, so that a scene too
        // heavy for every frame could never raise it again. Nor does the
        // load of a full-quality frame: it had no budget, and a long one
        // (seconds, on a large model) would send the stress of the first
        // budgeted frame after it to the maximum.
        StepStress();
    }
    if (m_stress < m_min_stress)
        m_stress = m_min_stress;
    if (m_stress > m_max_stress)
        m_stress = m_max_stress;
}

// One step of the stress control on the previous frame's load: raise the
// stress while frames run long, lower it while they are short, and bisect
// between the last marks on either side once the load has crossed the band.
void LcOcRenderTraversal::StepStress()
{
    const double L = m_load;
    const double S = m_stress;
    const int low = L < m_low_load;
    const int high = L > m_high_load;
    auto raise = [&]() {
        m_stress = S * std::fmax(L, 2.0);
        m_stress_state = 1;
        m_high_mark_load = L;
        m_high_mark_weight = m_stress_weight;
        m_high_mark_stress = S;
    };
    auto lower = [&]() {
        m_stress = S * std::fmin(L, 0.5);
        m_stress_state = 2;
        m_low_mark_load = L;
        m_low_mark_stress = S;
    };
    if (!low && !high) {
        if (m_stress_state >= 0 && m_stress_state <= 4)
            m_stress_state = 4;
        return;
    }
    const double m = (m_low_load + m_high_load) * 0.5;
    switch (m_stress_state) {
    case 0:
        if (low)
            lower();
        else
            raise();
        break;
    case 1:
        if (low) {
            m_stress = (S + m_high_mark_stress) * 0.5;
            m_stress_state = 3;
            m_low_mark_load = L;
            m_low_mark_stress = S;
        } else
            raise();
        break;
    case 2:
        if (low)
            lower();
        else {
            m_stress = (S + m_low_mark_stress) * 0.5;
            m_stress_state = 3;
            m_high_mark_load = L;
            m_high_mark_weight = m_stress_weight;
            m_high_mark_stress = S;
        }
        break;
    case 3:
        if (low) {
            if (L < m_low_mark_load)
                lower();
            else {
                m_stress = (S + m_high_mark_stress) * 0.5;
                m_stress_state = 3;
                m_low_mark_load = L;
                m_low_mark_stress = m_stress;
            }
        } else {
            if (L > m_high_mark_load || (L == m_high_mark_load && m_stress_weight < m_high_mark_weight)) {
                m_stress = S * std::fmax(L, 2.0);
                m_stress_state = 1;
                m_high_mark_load = L;
                m_high_mark_stress = S;
            } else {
                m_stress = (S + m_low_mark_stress) * 0.5;
                m_stress_state = 3;
                m_high_mark_load = L;
                m_high_mark_weight = m_stress_weight;
                m_high_mark_stress = m_stress;
            }
        }
        break;
    case 4:
        m_stress = S * L / m;
        if (low) {
            m_stress_state = 2;
            m_low_mark_load = L;
            m_low_mark_stress = S;
        } else {
            m_stress_state = 1;
            m_high_mark_load = L;
            m_high_mark_weight = m_stress_weight;
            m_high_mark_stress = S;
        }
        break;
    default:
        break;
    }
}

void LcOcRenderTraversal::StartTraversal(LcOcTraversable *root)
{
    if (m_frame_type != eFRAME_SAME_ID)
        ++m_frame_id;
    InitTraversal();
    LcOcContext *context = GetContextOrDefault();
    context->StartRender();
    // The first mark, at the frame's start, says whether the context can
    // tell the renderer's progress at all.
    if (m_interactive && context->MarkDrawProgress(GetElapsedTime()) >= 0.0)
        m_marking = 1;
    root->SetHysteresisId(m_frame_id);
    StartRender(root);
}

void LcOcRenderTraversal::EndTraversal()
{
    LcOcContext *context = GetContextOrDefault();
    context->CompletedRenderTraversal();
    const int completed = EndRender();
    if (m_ended_for_input) {
        // A frame that gave way to input drew only the start of its
        // picture: its time and triangles say nothing of what a whole
        // frame holds, so the next frame is budgeted as the one before it
        // left the budget, and no load is measured.
        context->EndRender();
        m_last_frame_time = GetElapsedTime();
        m_low_sample = m_prev_low_sample;
        m_high_sample = m_prev_high_sample;
        m_load = 0.0;
        if (m_policy != ePOLICY_ALWAYS)
            context->PostRedrawRequest(LcOcContext::eCONTINUE_FRAME);
        return;
    }
    // With marks, the walk's time includes the drawing still queued when it
    // ended; the tail is then only what that estimate missed.
    const double t1 = MarkProgress();
    Sample(t1, m_tris_rendered);
    if (m_interactive) {
        if (m_tris_rendered < m_triangle_target) {
            if (t1 > m_high_band_time || m_expected_tris == 0)
                SetExpectedTris();
        } else if (t1 <= m_low_band_time)
            LowTarget(t1, m_tris_rendered);
        else if (t1 > m_high_band_time)
            SetExpectedTris();
    }
    const double e = context->EndRender();
    const double t2 = GetElapsedTime();
    m_last_frame_time = t2;
    if (!m_interactive && e >= 0.0)
        m_seed_tail = t2 > t1 ? t2 - t1 : 0.0;

    if (e >= 0.0) {
        // The share of the next frame the walk may use, from how this one
        // divided its time between the walk and the context's drawing. Only
        // a budgeted (interactive) frame says anything about that: a
        // full-quality frame runs as long as its picture takes, and a 2 s
        // frame would leave the next budgeted frame a few milliseconds.
        if (m_interactive) {
            // A projected walk time past the frame's end overestimated the
            // queued drawing: the walk had the whole frame.
            const double walk = std::fmin(t1, t2);
            double f = 1.0;
            int direct = 0;
            if (t2 > 0.0) {
                const double tail = t2 - walk;
                const double room = m_target_frame_time - m_overhead_time;
                if (t2 > room && m_shapes_rendered > 1) {
                    direct = 1;
                    if (m_mid_sample.m_tris) {
                        f = m_mid_sample.m_time / t2;
                        if (m_mid_sample.m_tris < m_expected_tris)
                            m_expected_tris = m_mid_sample.m_tris;
                    } else if (m_low_sample.m_tris) {
                        f = m_low_sample.m_time / t2;
                        if (m_low_sample.m_tris < m_expected_tris)
                            m_low_sample.m_tris = m_expected_tris;
                    } else
                        f = m_high_band * m_traversal_factor * room / t2;
                } else if (e == 1.0) {
                    if (room * m_low_band > t2) {
                        f = walk / t2;
                        if (f < m_traversal_factor)
                            f = m_traversal_factor;
                        if (f > 1.03125 * m_traversal_factor)
                            f = 1.03125 * m_traversal_factor;
                    } else
                        f = m_traversal_factor;
                } else if (tail > 0.0 && e > 0.0) {
                    f = walk / (walk + tail / e);
                    if (f < 0.5 * m_traversal_factor)
                        f = 0.5 * m_traversal_factor;
                } else if (e < 1.0)
                    f = 0.5 * m_traversal_factor;
                else
                    f = 1.0;
            }
            if (!(f > 0.0) || f > 1.0)
                f = 1.0;
            m_traversal_factor = direct ? f : CalcRunningAverageTraversalFactor(f);
        }
        if (completed && !m_frame_dropped) {
            m_load = m_last_frame_time / m_target_frame_time;
            return;
        }
    }
    m_load = 2.0;
    if (m_policy != ePOLICY_ALWAYS)
        context->PostRedrawRequest(LcOcContext::eCONTINUE_FRAME);
}
