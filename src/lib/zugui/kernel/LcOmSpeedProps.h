// LcOmSpeedProps: the graphics and speed options of the desktop viewers, as
// the options pages edit them, the settings store keeps them and the
// kernel viewers apply them (LcOmWin32KernelViewer::SetProperties).
//
// The acceleration and copy detail live in the settings section "OpenGL",
// the rest in the options section "Speed". Every value is read and written
// with mode 9: the user's copy first, a missing value written back with its
// default. The stress scaling is kept as text, in the C locale whatever the
// user's locale is.
#pragma once

class LcOmSpeedProps
{
public:
    // Defaults of every member.
    static constexpr int kDefaultAcceleration = 1;
    static constexpr int kDefaultRenderPolicy = 3;
    static constexpr double kDefaultStressScaling = 1.0;
    static constexpr int kDefaultSnapPointSize = 3;
    // Settings sections and the options topic.
    static constexpr const char *kOpenGLSection = "OpenGL";
    static constexpr const char *kSpeedTopic = "Speed";

    LcOmSpeedProps() { SetDefaults(); }
    LcOmSpeedProps(const LcOmSpeedProps &other) = default;
    LcOmSpeedProps &operator=(const LcOmSpeedProps &other) = default;

    // Every member equal, the stress scaling by its whole part only (1.2
    // and 1.8 are equal, 1.8 and 2.1 are not).
    bool operator==(const LcOmSpeedProps &other) const;
    bool operator!=(const LcOmSpeedProps &other) const { return !(*this == other); }

    void SetDefaults();
    void RegisterValues() const;
    void RestoreValues();

    int m_acceleration;
    int m_render_policy;
    int m_interactive_transparency;
    int m_overhead_adjust;
    double m_stress_scaling;
    int m_copy_detail;
    int m_point_size;
    int m_line_size;
    int m_snap_point_size;
    int m_heads_up_mode;
    int m_occlusion_culling;
};
