// LcOpMeasureProps: how measurements are drawn and snapped: line thickness
// (1 to 9), render and snap styles, snap tolerance in pixels and the colour.
// Stored in options section "Measure"; the snap tolerance is kept there as
// an integer of 0 to 255 in a float value, as settings stored by earlier
// releases hold it.
#pragma once

class LcOpMeasureProps
{
public:
    static constexpr int kMinLineThickness = 1;
    static constexpr int kMaxLineThickness = 9;

    LcOpMeasureProps() { SetDefaults(); }
    LcOpMeasureProps(const LcOpMeasureProps &other) = default;
    LcOpMeasureProps &operator=(const LcOpMeasureProps &other) = default;

    void SetDefaults();
    bool operator==(const LcOpMeasureProps &other) const;
    bool operator!=(const LcOpMeasureProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    void RestoreValues();

    // The stored tolerance as restored: truncated toward zero and reduced to
    // its low 8 bits; a value that is no finite number reads as 0.
    static double TruncateSnapTolerance(double value);

    int m_line_thickness;
    int m_render_style;
    int m_snap_style;
    double m_snap_tolerance;
    double m_red;
    double m_green;
    double m_blue;
};
