// The viewer's statistics: frame time, frame rate, triangle rate and memory
// sampled once a frame into four plots, the smoothed values the user
// interface reads, the graphs drawn over the view, and the progress of the
// current picture.
#include "driver/LcNvNavigator.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "viewer/LcOaGLContext.h"
#include "viewer/LcOaViewer.h"

namespace
{

// The triangle-rate plot's target and band, in triangles per second.
constexpr double kTriRateTarget = 100000.0;
constexpr double kTriRateLow = 50000.0;
constexpr double kTriRateHigh = 150000.0;
// Gap between and around the graphs, as a share of the window height, and
// their left edge and width as shares of its width.
constexpr double kGraphGap = 0.1;
constexpr double kGraphLeft = 0.1;
constexpr double kGraphWidth = 0.8;

} // namespace

// Only the target line is set up here. The target value and the band come later from UpdateStats,
// which follows the render traversal's settings.
void LcOaViewer::ConfigureTimePlot(ZuglTimePlot *plot)
{
    plot->AddDecoration(ZuglTimePlot::eTARGET);
}

// The triangle rate has a fixed target and band, so UpdateStats, which refreshes the other three
// plots, leaves this one alone.
void LcOaViewer::ConfigureRatePlot(ZuglTimePlot *plot)
{
    plot->SetTarget(kTriRateTarget);
    plot->SetBand(kTriRateLow, kTriRateHigh);
    plot->AddDecoration(ZuglTimePlot::eTARGET | ZuglTimePlot::eBAND_HIGH | ZuglTimePlot::eBAND_LOW);
}

void LcOaViewer::SetMemAllocPlotEnabled(int on)
{
    // A memory plot gets samples only while its bit is set in m_calc_stats, so switching the plot
    // on also asks for the statistic. Switching it off does not withdraw that request.
    m_mem_alloc_plot.SetEnabled(on);
    if (on)
        StatOn(eSTAT_MEM_ALLOC);
}

void LcOaViewer::SetMemUsagePlotEnabled(int on)
{
    m_mem_usage_plot.SetEnabled(on);
    if (on)
        StatOn(eSTAT_MEM_USAGE);
}

// Adds memory samples without a frame: no timing plot, valid bit or published value changes. The
// conditions are those of DrawStatsGraphs, so calling both adds two samples.
void LcOaViewer::MemoryStatsSample()
{
    if (m_calc_stats & eSTAT_MEM_ALLOC)
        m_mem_alloc_plot.Sample((double)LcUMemory::GetMemoryAllocated64());
    if (m_calc_stats & eSTAT_MEM_USAGE)
        m_mem_usage_plot.Sample((double)LcUPage::GetProcessPrivateMemoryUsage64());
}

void LcOaViewer::DrawStatsGraphs(int measure)
{
    int sampled = 0;
    const unsigned timing = eSTAT_FRAME_RATE | eSTAT_FRAME_TIME | eSTAT_TRI_RATE;
    // Without measuring, the timing history is dropped and the averaging period starts again from
    // now.
    if (!measure) {
        m_frame_time_plot.Reset();
        m_tri_rate_plot.Reset();
        m_stats_timer = LcUTime::GetTimeOfDay();
        // Only the valid bits are cleared. m_frame_rate, m_frame_time and m_tri_rate keep their
        // last numbers, so a reader has to look at m_valid_stats first.
        m_valid_stats &= ~timing;
    } else if (m_render_traversal.GetPolicy() == LcOcRenderTraversal::ePOLICY_ADAPTIVE &&
               !m_render_traversal.IsInteractive()) {
        // Full-quality frames take as long as they take: they are not the
        // frame rate the user moves at.
        m_stats_timer = LcUTime::GetTimeOfDay();
        // Unlike the case above, the plots keep their samples here. The restarted timer delays the
        // next published values by a whole averaging period.
        m_valid_stats &= ~timing;
    } else {
        sampled = 1;
        const LcUTime now = LcUTime::GetTimeOfDay();
        const double t = m_render_traversal.GetLastFrameToFrameTime();
        // A frame time of zero or less gives no sample, which also keeps the triangle rate's
        // division by t valid.
        if (m_partition && t > 0.0) {
            m_frame_time_plot.Sample(t);
            // The triangle count is the one UpdateStats stored before this call, since it runs
            // again only at the end. For example, 20000 triangles in 0.04 s add a sample of 500000
            // per second.
            m_tri_rate_plot.Sample(m_frame_tri_count / t);
            // Plots are sampled on each measured frame, but the published values change only once
            // per averaging period, so the numbers stay readable.
            if (now - m_stats_timer > m_frame_time_plot.GetTimeForAverage()) {
                // When neither frame rate nor frame time is asked for, t merely fills v, and
                // neither branch that uses v is taken.
                const double v = (m_calc_stats & (eSTAT_FRAME_RATE | eSTAT_FRAME_TIME))
                                     ? m_frame_time_plot.RunningAverage()
                                     : t;
                if ((m_calc_stats & eSTAT_FRAME_RATE) && v > 0.0) {
                    // The rate is the inverse of the averaged time, not an average of rates: 0.04
                    // s gives 25 frames per second.
                    m_frame_rate = 1.0 / v;
                    m_valid_stats |= eSTAT_FRAME_RATE;
                } else
                    m_valid_stats &= ~unsigned(eSTAT_FRAME_RATE);
                if (m_calc_stats & eSTAT_FRAME_TIME) {
                    m_frame_time = v;
                    m_valid_stats |= eSTAT_FRAME_TIME;
                } else
                    m_valid_stats &= ~unsigned(eSTAT_FRAME_TIME);
                if (m_calc_stats & eSTAT_TRI_RATE) {
                    m_tri_rate = m_tri_rate_plot.RunningAverage();
                    m_valid_stats |= eSTAT_TRI_RATE;
                } else
                    m_valid_stats &= ~unsigned(eSTAT_TRI_RATE);
                m_stats_timer = now;
            }
        }
    }
    // Memory does not depend on frame timing, so it is sampled in all three cases above.
    if (m_calc_stats & eSTAT_MEM_ALLOC) {
        m_mem_alloc_plot.Sample((double)LcUMemory::GetMemoryAllocated64());
        m_valid_stats |= eSTAT_MEM_ALLOC;
    } else
        m_valid_stats &= ~unsigned(eSTAT_MEM_ALLOC);
    if (m_calc_stats & eSTAT_MEM_USAGE) {
        m_mem_usage_plot.Sample((double)LcUPage::GetProcessPrivateMemoryUsage64());
        m_valid_stats |= eSTAT_MEM_USAGE;
    } else
        m_valid_stats &= ~unsigned(eSTAT_MEM_USAGE);
    UpdateStats(sampled, m_valid_stats);
}

// Neither argument is used. The plot limits are refreshed before any early return, so they stay
// current even when no graph is drawn.
void LcOaViewer::UpdateStats(int, unsigned)
{
    // Occlusion-culled triangles count as handled, so the triangle rate does not drop just because
    // more of the model is hidden.
    m_frame_tri_count = m_render_traversal.GetTrisRendered() + m_render_traversal.GetTrisOcclusionCulled();

    const double T = m_render_traversal.GetTargetFrameTime();
    const double low = T * m_render_traversal.GetLowBand();
    const double high = T * m_render_traversal.GetHighBand();
    m_frame_time_plot.SetTarget(T);
    m_frame_time_plot.SetBand(low, high);
    // The band is given as factors of the target: 0.05 s with factors 0.8 and 1.25 gives 0.04 and
    // 0.0625. A factor of 1 would put the band line on the target line, so that decoration is
    // removed.
    if (low != T)
        m_frame_time_plot.AddDecoration(ZuglTimePlot::eBAND_LOW);
    else
        m_frame_time_plot.RemoveDecoration(ZuglTimePlot::eBAND_LOW);
    if (high != T)
        m_frame_time_plot.AddDecoration(ZuglTimePlot::eBAND_HIGH);
    else
        m_frame_time_plot.RemoveDecoration(ZuglTimePlot::eBAND_HIGH);

    // For the memory plots the target line is the limit, while the band runs from the memory
    // target to the zone.
    m_mem_usage_plot.SetTarget((double)LcUPage::GetProcessMemoryLimit64());
    m_mem_usage_plot.SetBand((double)LcUPage::GetProcessMemoryTarget64(),
                             (double)LcUPage::GetProcessMemoryZone64());
    m_mem_alloc_plot.SetTarget((double)LcUPage::GetAllocMemoryLimit64());
    m_mem_alloc_plot.SetBand((double)LcUPage::GetAllocMemoryTarget64(),
                             (double)LcUPage::GetAllocMemoryZone64());

    int w = 0, h = 0;
    GetWindowSize(&w, &h);
    ZuglTimePlot *plots[4] = {&m_frame_time_plot, &m_tri_rate_plot, &m_mem_alloc_plot, &m_mem_usage_plot};
    unsigned n = 0;
    for (ZuglTimePlot *p : plots)
        n += p->IsEnabled() ? 1u : 0u;
    // This also protects the division by n below.
    if (n == 0 || h <= 0)
        return;
    const int gap = (int)(h * kGraphGap);
    // There is one gap more than there are graphs. With h = 1000 and two graphs, the gap is 100,
    // the room 700 and each height 350, so they start at 100 and 550 and end at 900.
    const long long room = (long long)h - (long long)(n + 1) * gap;
    if (room <= 0)
        return;
    const unsigned height = (unsigned)room / n;
    int y = gap;
    for (ZuglTimePlot *p : plots) {
        // A disabled plot takes no slot; those after it move up to fill the space.
        if (!p->IsEnabled())
            continue;
        p->Draw((int)(w * kGraphLeft), y, (unsigned)(int)(w * kGraphWidth), height);
        y += (int)height + gap;
    }
}

double LcOaViewer::GetRenderProgress()
{
    if (!m_partition)
        return 0.0;
    const unsigned total = m_partition->GetNumTris();
    if (total == 0)
        return 0.0;
    // The first count is converted so that the whole sum runs in double. Culled triangles count as
    // done, because nothing remains to be drawn for them.
    const double culled =
        double(m_render_traversal.GetTrisFrustumCulled()) + m_render_traversal.GetTrisAreaCulled() +
        m_render_traversal.GetTrisVisibilityCulled() + m_render_traversal.GetTrisTraversedCulled() +
        m_render_traversal.GetTrisOcclusionCulled();
    double factor = 1.0;
    // A hidden-line picture takes two halves. The first pass scales its share of triangles by 0.5;
    // a later pass goes from 0.5 to 1 by list position, so position 30 of 120 gives 0.625. An
    // empty list counts as finished, which also avoids dividing by zero.
    if (m_navigator->GetRenderStyle() == LcNvViewPoint::eHIDDENLINE) {
        if (m_gl_context->GetHiddenLinePass() > 0) {
            const int size = m_gl_context->GetHiddenLineListSize();
            return size == 0 ? 1.0 : 0.5 * (1.0 + double(m_gl_context->GetHiddenLinePosition()) / size);
        }
        factor = 0.5;
    }
    // With 1000 triangles, 300 culled and 500 rendered, the result is 0.8, or 0.4 in the first
    // hidden-line pass.
    return factor * (culled + m_gl_context->GetTrisRendered()) / total;
}
