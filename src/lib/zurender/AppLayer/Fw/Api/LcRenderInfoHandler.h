#pragma once
// LcRenderInfoHandler: receives the timing and statistics of each render
// the framework's renderer runs. The base keeps the start clock (type 2)
// and the duration of the last render (type 8) and answers the clock
// questions; a host derives from it to collect the other reports.
struct _pref;
struct _view_config;

class LcRenderInfoHandler
{
public:
    // The information types, one bit each.
    static constexpr unsigned kClock = 1, kStart = 2, kElapsed = 4, kDuration = 8, kFlags = 16;
    static constexpr unsigned kMethod = 32, kWidth = 64, kHeight = 128;

    LcRenderInfoHandler();
    virtual ~LcRenderInfoHandler() = default;

    // Any argument switches the flag on; nothing clears it.
    void EnableRenderingInfo(int) { m_enabled = 1; }
    int IsRenderingInfoEnabled() const { return m_enabled; }
    unsigned SetRenderingInfoTypes(unsigned mask)
    {
        m_types = mask;
        return 0;
    }
    unsigned GetRenderingInfoTypes() const { return m_types; }
    // Stores types 2 and 8; 2 for any other type.
    virtual unsigned SetRenderingInfo(unsigned type, double value);
    // Sets *out to 0 first; 2 for a type it cannot answer now (types 2 and
    // 4 are answered only while the renderer is busy).
    unsigned GetRenderingInfo(unsigned type, double *out) const;
    virtual void OnRenderView(_view_config *) {}
    virtual void OnRenderPrimitiveList(_pref *) {}
    virtual void OnRenderSelectedPrimitiveList(_pref *) {}

private:
    int m_enabled = 0;
    unsigned m_types = 15;
    // The first double is the start clock, the second the last duration.
    double m_values[32] = {};
};
