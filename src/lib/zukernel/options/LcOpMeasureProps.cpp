/*
 * Sets, compares, saves and loads the measuring options. Loaded numbers are not all taken as they
 * come: the line thickness is forced into its range and the snap tolerance is reduced to a small
 * whole number, while styles and colours are used as read.
 */
#include "options/LcOpMeasureProps.h"

#include <cmath>
#include <cstdint>

#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{
constexpr LcUSysRegistry::Mode kWriteMode = 9;
// Beyond this magnitude a double has no fractional part and a conversion
// to 64 bits would overflow; only the low 8 bits are kept anyway.
constexpr double kTruncateLimit = 9.0e18;
} // namespace

void LcOpMeasureProps::SetDefaults()
{
    m_line_thickness = 1;
    m_render_style = 0;
    m_snap_style = 0;
    m_snap_tolerance = 5.0;
    m_red = 1.0;
    m_green = 1.0;
    m_blue = 1.0;
}

// Floating-point members are compared exactly, so the smallest change of colour or tolerance makes
// two records differ.
bool LcOpMeasureProps::operator==(const LcOpMeasureProps &other) const
{
    return m_line_thickness == other.m_line_thickness && m_render_style == other.m_render_style &&
           m_snap_style == other.m_snap_style && m_snap_tolerance == other.m_snap_tolerance &&
           m_red == other.m_red && m_green == other.m_green && m_blue == other.m_blue;
}

double LcOpMeasureProps::TruncateSnapTolerance(double value)
{
    // This test must come before the conversion, because converting a NaN, an infinity or a value
    // too large for 64 bits to an integer is undefined in C++.
    if (!std::isfinite(value) || std::fabs(value) >= kTruncateLimit)
        return 0.0;
    std::int64_t whole = (std::int64_t)value;
    // 5.7 becomes 5, and 300.0 becomes 300 & 0xff = 44. A negative value wraps: -1.5 truncates to
    // -1, whose low 8 bits are 255.
    return (double)(whole & 0xff);
}

void LcOpMeasureProps::RegisterValues() const
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Measure");
    LcUSysRegistry::SetFloat(s, "blue", m_blue, kWriteMode);
    LcUSysRegistry::SetFloat(s, "green", m_green, kWriteMode);
    LcUSysRegistry::SetFloat(s, "red", m_red, kWriteMode);
    LcUSysRegistry::SetInt32(s, "line_thickness", m_line_thickness, kWriteMode);
    LcUSysRegistry::SetInt32(s, "render_style", m_render_style, kWriteMode);
    LcUSysRegistry::SetInt32(s, "snap_style", m_snap_style, kWriteMode);
    LcUSysRegistry::SetFloat(s, "snap_tolerance", m_snap_tolerance, kWriteMode);
}

void LcOpMeasureProps::RestoreValues()
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Measure");
    const int mode = LcOpOptionsSection::kReadMode;
    m_blue = LcUSysRegistry::GetFloat(s, "blue", m_blue, mode);
    m_green = LcUSysRegistry::GetFloat(s, "green", m_green, mode);
    m_red = LcUSysRegistry::GetFloat(s, "red", m_red, mode);
    m_line_thickness = LcUSysRegistry::GetInt32(s, "line_thickness", m_line_thickness, mode);
    // A stored 0 becomes 1 and a stored 12 becomes 9; values from 1 to 9 pass unchanged.
    if (m_line_thickness < kMinLineThickness)
        m_line_thickness = kMinLineThickness;
    if (m_line_thickness > kMaxLineThickness)
        m_line_thickness = kMaxLineThickness;
    m_render_style = LcUSysRegistry::GetInt32(s, "render_style", m_render_style, mode);
    m_snap_style = LcUSysRegistry::GetInt32(s, "snap_style", m_snap_style, mode);
    // The fallback passes through the truncation too; the default of 5.0 comes out unchanged.
    m_snap_tolerance =
        TruncateSnapTolerance(LcUSysRegistry::GetFloat(s, "snap_tolerance", m_snap_tolerance, mode));
}
