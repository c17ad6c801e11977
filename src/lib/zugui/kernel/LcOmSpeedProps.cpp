/*
 * Fills, compares, saves and loads the graphics options of the desktop viewers. RegisterValues and
 * RestoreValues mirror each other over the settings store: they share sections, value names and
 * mode, so a name changed in one must change in the other. The stress scaling alone travels as
 * text, through the two helpers that format and parse it. SetDefaults and the fallbacks in
 * RestoreValues give the same defaults and have to be kept in step.
 */
#include "kernel/LcOmSpeedProps.h"

#include <cmath>
#include <cstdio>

#include "registry/LcOpRegistry.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUCLocale.h"
#include "string/LcUStringBuffer.h"

namespace
{

constexpr LcUSysRegistry::Mode kMode = 9;
// Text of the stress scaling when the store has none.
constexpr const char *kDefaultStressText = "1.0";

void SpeedSection(LcUStringBuffer *section)
{
    LcOpRegistry::MakeOptionsSection(section, LcOmSpeedProps::kSpeedTopic);
}

// The stress scaling as "%g" writes it, in the C locale.
void FormatStress(double value, char *text, size_t size)
{
    // The scope must cover the call: under a locale with a decimal comma, 1.5 would be written as
    // "1,5", which ParseStress would read as 1. "%g" keeps six significant digits, so 1.2345678 is
    // stored as 1.23457.
    LcUCLocale scope;
    std::snprintf(text, size, "%g", value);
}

// The stored text read as "%lg" reads it, in the C locale; fallback when
// the text holds no number (or no finite one).
double ParseStress(const char *text, double fallback)
{
    if (!text)
        return fallback;
    double value = 0.0;
    int read = 0;
    {
        LcUCLocale scope;
        read = std::sscanf(text, "%lg", &value);
    }
    // A count of 1 means a number was found: "2.5x" gives 2.5, while "abc" gives the fallback. The
    // finite test is needed because sscanf also accepts "inf" and "nan".
    return read == 1 && std::isfinite(value) ? value : fallback;
}

} // namespace

void LcOmSpeedProps::SetDefaults()
{
    m_acceleration = kDefaultAcceleration;
    m_render_policy = kDefaultRenderPolicy;
    m_interactive_transparency = 1;
    m_overhead_adjust = 0;
    m_stress_scaling = kDefaultStressScaling;
    m_copy_detail = 0;
    m_point_size = 1;
    m_line_size = 1;
    m_snap_point_size = kDefaultSnapPointSize;
    m_heads_up_mode = 0;
    m_occlusion_culling = 0;
}

bool LcOmSpeedProps::operator==(const LcOmSpeedProps &other) const
{
    // trunc cuts toward zero, so stress scalings of -0.5 and 0.5 compare equal too.
    return m_acceleration == other.m_acceleration && m_render_policy == other.m_render_policy &&
           m_interactive_transparency == other.m_interactive_transparency &&
           m_overhead_adjust == other.m_overhead_adjust &&
           std::trunc(m_stress_scaling) == std::trunc(other.m_stress_scaling) &&
           m_copy_detail == other.m_copy_detail && m_point_size == other.m_point_size &&
           m_line_size == other.m_line_size && m_snap_point_size == other.m_snap_point_size &&
           m_heads_up_mode == other.m_heads_up_mode && m_occlusion_culling == other.m_occlusion_culling;
}

void LcOmSpeedProps::RegisterValues() const
{
    LcUStringBuffer speed;
    SpeedSection(&speed);
    // LcOmWin32KernelViewer::SetProperties writes this same section and value when it applies the
    // options.
    LcUSysRegistry::SetInt32(kOpenGLSection, "Acceleration", m_acceleration, kMode);
    LcUSysRegistry::SetInt32(speed, "Render Policy", m_render_policy, kMode);
    LcUSysRegistry::SetBoolean(speed, "Interactive Transparency", m_interactive_transparency, kMode);
    LcUSysRegistry::SetBoolean(speed, "Overhead Adjust", m_overhead_adjust, kMode);
    char stress[64];
    FormatStress(m_stress_scaling, stress, sizeof stress);
    LcUSysRegistry::SetString(speed, "Stress Scaling", stress, kMode);
    LcUSysRegistry::SetInt32(kOpenGLSection, "Copy Detail", m_copy_detail, kMode);
    LcUSysRegistry::SetInt32(speed, "Point Size", m_point_size, kMode);
    LcUSysRegistry::SetInt32(speed, "Line Size", m_line_size, kMode);
    LcUSysRegistry::SetInt32(speed, "Snap Point Size", m_snap_point_size, kMode);
    LcUSysRegistry::SetInt32(speed, "Heads Up Mode", m_heads_up_mode, kMode);
    LcUSysRegistry::SetBoolean(speed, "Occlusion Culling", m_occlusion_culling, kMode);
}

void LcOmSpeedProps::RestoreValues()
{
    LcUStringBuffer speed;
    SpeedSection(&speed);
    m_acceleration = LcUSysRegistry::GetInt32(kOpenGLSection, "Acceleration", kDefaultAcceleration, kMode);
    m_render_policy = LcUSysRegistry::GetInt32(speed, "Render Policy", kDefaultRenderPolicy, kMode);
    m_interactive_transparency = LcUSysRegistry::GetBoolean(speed, "Interactive Transparency", 1, kMode);
    m_overhead_adjust = LcUSysRegistry::GetBoolean(speed, "Overhead Adjust", 0, kMode);
    LcUStringBuffer stress;
    LcUSysRegistry::GetString(speed, "Stress Scaling", kDefaultStressText, &stress, kMode);
    // Text that does not parse leaves the default in the member; the stored text is not rewritten
    // at this point.
    m_stress_scaling = ParseStress(stress.GetString(), kDefaultStressScaling);
    // Only the value 1 switches copy detail on.
    m_copy_detail = LcUSysRegistry::GetInt32(kOpenGLSection, "Copy Detail", 0, kMode) == 1 ? 1 : 0;
    m_point_size = LcUSysRegistry::GetInt32(speed, "Point Size", 1, kMode);
    m_line_size = LcUSysRegistry::GetInt32(speed, "Line Size", 1, kMode);
    m_snap_point_size = LcUSysRegistry::GetInt32(speed, "Snap Point Size", kDefaultSnapPointSize, kMode);
    m_heads_up_mode = LcUSysRegistry::GetInt32(speed, "Heads Up Mode", 0, kMode);
    m_occlusion_culling = LcUSysRegistry::GetBoolean(speed, "Occlusion Culling", 0, kMode);
}
