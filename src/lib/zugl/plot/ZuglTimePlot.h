#pragma once
// ZuglTimePlot: a sliding window of timed samples drawn as a small line graph.
//
// The viewer keeps one per statistic (frame time, drawing rate, memory),
// samples it once a frame and draws the enabled plots over the picture at the
// end of the frame; RunningAverage gives the mean of the recent samples for
// its statistics text. The samples form a ring: once it is full each new
// sample replaces the oldest. Draw maps the ring onto a viewport rectangle,
// a full ring spanning its width, with the value axis scaled to the limits
// (found from the samples unless fixed) and optional frame edges, target and
// band lines. Not copyable.
//
// Component "ZuglTimePlot".

#include <vector>

#include "time/LcUTime.h"
#include "vector/LcLVec2f.h"

class LcUComponent;

class ZuglTimePlot
{
public:
    // What Draw adds around the graph; band and target lines also widen
    // automatic limits to include their values.
    enum Decoration : unsigned
    {
        eFRAME_BOTTOM = 1,
        eFRAME_TOP = 2,
        eBAND_LOW = 4,
        eBAND_HIGH = 8,
        eFRAME_LEFT = 16,
        eFRAME_RIGHT = 32,
        eTARGET = 256,
        eDEFAULT_DECORATION = 51
    };

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // A ring of capacity samples (a capacity below 0 is taken as 0, which
    // holds nothing), disabled, with empty limits.
    explicit ZuglTimePlot(int capacity);
    ~ZuglTimePlot();
    ZuglTimePlot(const ZuglTimePlot &) = delete;
    ZuglTimePlot &operator=(const ZuglTimePlot &) = delete;

    int IsEnabled() const { return m_enabled; }
    void SetEnabled(int enabled) { m_enabled = enabled; }

    int GetMaxSamples() const { return m_capacity; }
    int GetNumSamples() const { return m_count; }
    const LcUTime &GetStartTime() const { return m_start_time; }

    // Forgets the samples and restarts the clock.
    void Reset();
    // The same with a new capacity.
    void Reset(int capacity);

    // Adds a sample at time seconds (or now, from the start time).
    void Sample(double value, double time);
    void Sample(double value);

    // The sample at index in age order, 0 the oldest; index below the count.
    double GetValue(int index) const { return m_values[Position(index)]; }
    double GetTime(int index) const { return m_times[Position(index)]; }

    // The mean of the newest sample and the older ones within the time for
    // average before it; 0 without samples.
    double RunningAverage() const;
    double GetTimeForAverage() const { return m_time_for_average; }
    void SetTimeForAverage(double seconds) { m_time_for_average = seconds; }

    int IsAutoLimits() const { return m_auto_limits; }
    void SetAutoLimits(int autoLimits) { m_auto_limits = autoLimits; }
    // Lower and upper value of the plot's value axis; lower above upper is
    // the empty range.
    const LcLVec2f &GetLimits() const { return m_limits; }
    void SetLimits(const LcLVec2f &limits) { m_limits = limits; }
    void SetLimits(double lower, double upper) { m_limits = LcLVec2f(lower, upper); }
    // Empty limits (1, 0).
    void ResetLimits() { m_limits = LcLVec2f(1.0, 0.0); }
    // Lowers the lower limit to v when v is below it, else raises the upper
    // limit to v when v is above it.
    void ExtendLimitsBy(double v);

    const LcLVec2f &GetBand() const { return m_band; }
    void SetBand(const LcLVec2f &band) { m_band = band; }
    void SetBand(double low, double high) { m_band = LcLVec2f(low, high); }
    double GetTarget() const { return m_target; }
    void SetTarget(double target) { m_target = target; }

    unsigned GetDecoration() const { return m_decoration; }
    void SetDecoration(unsigned decoration) { m_decoration = decoration; }
    void AddDecoration(unsigned decoration) { m_decoration |= decoration; }
    void RemoveDecoration(unsigned decoration) { m_decoration &= ~decoration; }

    // Draws the plot into the viewport (x, y, width, height) of the current
    // OpenGL context, restoring the state it changes; nothing when disabled.
    void Draw(int x, int y, unsigned width, unsigned height);

    // Fits the limits to the samples as Draw does before drawing (exposed so
    // that the fitting can be checked without a context).
    void CalcAutoLimits();

private:
    int Position(int index) const { return m_count == m_next ? index : (m_next + index) % m_capacity; }
    void PushState(int x, int y, unsigned width, unsigned height);
    void DrawViewDecoration();
    void SetupMapping();
    void DrawValueDecoration();
    void DrawGraph();
    void PopState();

    int m_enabled = 0;
    int m_capacity = 0;
    int m_count = 0;
    int m_next = 0;
    LcUTime m_start_time;
    std::vector<double> m_times;
    std::vector<double> m_values;
    double m_time_for_average = 1.0;
    int m_auto_limits = 1;
    LcLVec2f m_limits;
    LcLVec2f m_band;
    double m_target = 0.0;
    unsigned m_decoration = eDEFAULT_DECORATION;
};
