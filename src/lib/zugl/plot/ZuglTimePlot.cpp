// Frame-time plot: the sample ring, its running average, automatic limits and
// drawing as a line graph in a viewport of its own.
#include "plot/ZuglTimePlot.h"

#include <GL/gl.h>

#include "error/LcUComponent.h"
#include "error/LcUError.h"

namespace
{

// Keeps timed samples in two parallel ring arrays and draws them as a line graph with
// fixed-function OpenGL. Sample fills the ring, and the readers go through GetValue and GetTime,
// which turn an age index into a slot. Draw saves the GL state, draws the frame edges in unit
// coordinates, fits the limits, switches to sample coordinates for the value lines and the graph,
// then restores the state. This component brackets the error and time services that the class
// depends on.
LcUComponent s_component;

} // namespace

int ZuglTimePlot::Initialise()
{
    if (s_component.Initialise("ZuglTimePlot", nullptr)) {
        LcUError::Initialise();
        LcUTime::Initialise();
    }
    return s_component.IsInitialised();
}

int ZuglTimePlot::Terminate()
{
    // The services are released in the reverse order of Initialise, and only when the component
    // reports that its own shutdown is due.
    if (s_component.Terminate()) {
        LcUTime::Terminate();
        LcUError::Terminate();
    }
    return s_component.IsInitialised();
}

int ZuglTimePlot::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *ZuglTimePlot::GetComponent()
{
    return &s_component;
}

ZuglTimePlot::ZuglTimePlot(int capacity)
{
    Reset(capacity);
    ResetLimits();
}

ZuglTimePlot::~ZuglTimePlot() = default;

void ZuglTimePlot::Reset()
{
    m_count = 0;
    m_next = 0;
    m_start_time.MakeTimeOfDay();
}

void ZuglTimePlot::Reset(int capacity)
{
    m_capacity = capacity > 0 ? capacity : 0;
    m_times.assign(size_t(m_capacity), 0.0);
    m_values.assign(size_t(m_capacity), 0.0);
    Reset();
}

void ZuglTimePlot::Sample(double value, double time)
{
    // A plot of no capacity holds nothing (there is no slot to write).
    if (m_capacity == 0)
        return;
    m_times[size_t(m_next)] = time;
    m_values[size_t(m_next)] = value;
    if (m_count < m_capacity)
        ++m_count;
    // Until the ring fills, m_next equals m_count and slots are already in age order. With
    // capacity 3, the third sample wraps m_next to 0 while the count stays 3; the fourth
    // overwrites slot 0 and leaves m_next at 1, the oldest slot, where Position starts counting.
    if (++m_next == m_capacity)
        m_next = 0;
}

void ZuglTimePlot::Sample(double value)
{
    Sample(value, LcUTime::GetTimeOfDay() - m_start_time);
}

// Walks back from the newest sample and stops at the first one older than the window, so it relies
// on times being added in ascending order. With times 0, 0.5, 1.2 and 1.9 and a window of 1.0 the
// limit is 0.9, and the last two values are averaged.
double ZuglTimePlot::RunningAverage() const
{
    if (m_count == 0)
        return 0.0;
    int newest = m_count - 1;
    double limit = GetTime(newest) - m_time_for_average;
    double sum = GetValue(newest);
    int taken = 1;
    for (int i = newest - 1; i >= 0; --i) {
        if (GetTime(i) < limit)
            break;
        sum += GetValue(i);
        ++taken;
    }
    return sum / taken;
}

void ZuglTimePlot::ExtendLimitsBy(double v)
{
    if (v < m_limits[0])
        m_limits[0] = v;
    else if (v > m_limits[1])
        m_limits[1] = v;
}

void ZuglTimePlot::CalcAutoLimits()
{
    if (m_count == 0) {
        ResetLimits();
        return;
    }
    double smallest = GetValue(0);
    double largest = smallest;
    for (int i = 1; i < m_count; ++i) {
        double v = GetValue(i);
        if (v < smallest)
            smallest = v;
        if (v > largest)
            largest = v;
    }
    // Empty limits hold no range to widen, so they are taken straight from the samples.
    if (m_limits[0] > m_limits[1]) {
        m_limits = LcLVec2f(smallest, largest);
    } else {
        if (smallest < m_limits[0])
            m_limits[0] = smallest;
        if (largest > m_limits[1])
            m_limits[1] = largest;
        double span = largest - smallest;
        double width = m_limits[1] - m_limits[0];
        // Limits 0 to 100 with samples from 40 to 50 give a middle of 45 and new limits 20 to 70.
        // Each call halves the width at most once, so the axis closes in over several draws.
        if (4.0 * span < width) {
            // The values fill less than a quarter: zoom in by half around them.
            double mid = smallest + span / 2.0;
            m_limits = LcLVec2f(mid - width / 4.0, mid + width / 4.0);
        }
    }
    // Done after the zoom, which could otherwise leave these lines outside the limits.
    if (m_decoration & eTARGET)
        ExtendLimitsBy(m_target);
    if (m_decoration & eBAND_LOW)
        ExtendLimitsBy(m_band[0]);
    if (m_decoration & eBAND_HIGH)
        ExtendLimitsBy(m_band[1]);
}

void ZuglTimePlot::Draw(int x, int y, unsigned width, unsigned height)
{
    if (!m_enabled)
        return;
    PushState(x, y, width, height);
    DrawViewDecoration();
    if (m_count > 0) {
        if (m_auto_limits)
            CalcAutoLimits();
        // The mapping must follow the fitting, whose limits it reads, and the frame drawing, which
        // needs the unit square still in place.
        SetupMapping();
        DrawValueDecoration();
        DrawGraph();
    }
    PopState();
}

void ZuglTimePlot::PushState(int x, int y, unsigned width, unsigned height)
{
    // The attribute stack does not hold matrices, so both are pushed separately; the transform bit
    // saves the caller's matrix mode.
    glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_VIEWPORT_BIT | GL_TRANSFORM_BIT | GL_ENABLE_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(x, y, GLsizei(width), GLsizei(height));
    static const GLenum off[] = {GL_LIGHTING,     GL_DEPTH_TEST,   GL_TEXTURE_1D,     GL_TEXTURE_2D,
                                 GL_BLEND,        GL_ALPHA_TEST,   GL_AUTO_NORMAL,    GL_COLOR_MATERIAL,
                                 GL_CULL_FACE,    GL_FOG,          GL_COLOR_LOGIC_OP, GL_POLYGON_SMOOTH,
                                 GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE};
    for (GLenum cap : off)
        glDisable(cap);
}

void ZuglTimePlot::DrawViewDecoration()
{
    if (!(m_decoration & (eFRAME_BOTTOM | eFRAME_TOP | eFRAME_LEFT | eFRAME_RIGHT)))
        return;
    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    if (m_decoration & eFRAME_BOTTOM) {
        glVertex2d(0.0, 0.0);
        glVertex2d(1.0, 0.0);
    }
    if (m_decoration & eFRAME_TOP) {
        glVertex2d(0.0, 1.0);
        glVertex2d(1.0, 1.0);
    }
    if (m_decoration & eFRAME_LEFT) {
        glVertex2d(0.0, 0.0);
        glVertex2d(0.0, 1.0);
    }
    if (m_decoration & eFRAME_RIGHT) {
        glVertex2d(1.0, 0.0);
        glVertex2d(1.0, 1.0);
    }
    glEnd();
}

// OpenGL applies the last matrix call to vertices first, so a value has the lower limit subtracted
// before it is scaled. With limits 20 to 70, the value 45 lands at 0.5, halfway up the viewport.
void ZuglTimePlot::SetupMapping()
{
    double range = m_limits[1] - m_limits[0];
    if (range > 0.0) {
        glScaled(1.0 / m_capacity, 1.0 / range, 1.0);
        glTranslated(0.0, -m_limits[0], 0.0);
    } else {
        glScaled(1.0 / m_capacity, m_limits[1], 1.0);
    }
}

void ZuglTimePlot::DrawValueDecoration()
{
    glColor3f(1.0f, 1.0f, 0.0f);
    if (m_decoration & eTARGET) {
        glBegin(GL_LINES);
        glVertex2d(0.0, m_target);
        glVertex2d(double(m_capacity), m_target);
        glEnd();
    }
    if (m_decoration & (eBAND_LOW | eBAND_HIGH)) {
        // Stippling is switched outside glBegin and glEnd, where OpenGL does not accept state
        // changes, and goes off again so that the graph is drawn solid.
        glLineStipple(1, 0x5555);
        glEnable(GL_LINE_STIPPLE);
        glBegin(GL_LINES);
        if (m_decoration & eBAND_LOW) {
            glVertex2d(0.0, m_band[0]);
            glVertex2d(double(m_capacity), m_band[0]);
        }
        if (m_decoration & eBAND_HIGH) {
            glVertex2d(0.0, m_band[1]);
            glVertex2d(double(m_capacity), m_band[1]);
        }
        glEnd();
        glDisable(GL_LINE_STIPPLE);
    }
}

void ZuglTimePlot::DrawGraph()
{
    glColor3f(1.0f, 0.0f, 0.0f);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < m_count; ++i)
        glVertex2d(double(i), GetValue(i));
    glEnd();
}

void ZuglTimePlot::PopState()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // The attributes come back last because they restore the matrix mode, which the calls above
    // change.
    glPopAttrib();
}
