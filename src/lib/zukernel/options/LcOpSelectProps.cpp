/*
 * Moves seven selection settings between the members and the options store, one named value each.
 * The constructor fills the members through SetDefaults, and RestoreValues uses whatever they hold
 * as the fallback, so a fresh object restored from an empty section keeps the defaults.
 */
#include "options/LcOpSelectProps.h"

#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

namespace
{
constexpr LcUSysRegistry::Mode kWriteMode = 9;
}

// The members have no initialisers of their own, so a new field must be set here or it starts
// undefined.
void LcOpSelectProps::SetDefaults()
{
    m_highlight = 0;
    m_behaviour = 7;
    m_compact = 1;
    m_red = 0.0;
    m_green = 0.0;
    m_blue = 1.0;
    m_radius = 1;
}

bool LcOpSelectProps::operator==(const LcOpSelectProps &other) const
{
    // Colours are compared exactly, so the smallest difference in one component counts as a
    // change.
    return m_highlight == other.m_highlight && m_behaviour == other.m_behaviour &&
           m_compact == other.m_compact && m_red == other.m_red && m_green == other.m_green &&
           m_blue == other.m_blue && m_radius == other.m_radius;
}

void LcOpSelectProps::RegisterValues() const
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Selection");
    LcUSysRegistry::SetInt32(s, "Highlight", m_highlight, kWriteMode);
    LcUSysRegistry::SetInt32(s, "Behaviour", m_behaviour, kWriteMode);
    LcUSysRegistry::SetFloat(s, "red", m_red, kWriteMode);
    LcUSysRegistry::SetFloat(s, "green", m_green, kWriteMode);
    LcUSysRegistry::SetFloat(s, "blue", m_blue, kWriteMode);
    LcUSysRegistry::SetInt32(s, "Radius", m_radius, kWriteMode);
    LcUSysRegistry::SetInt32(s, "Compact", m_compact, kWriteMode);
}

void LcOpSelectProps::RestoreValues()
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Selection");
    const int mode = LcOpOptionsSection::kReadMode;
    // Restoring over a record with highlight 1 when no value is stored leaves 1, not 0.
    m_highlight = LcUSysRegistry::GetInt32(s, "Highlight", m_highlight, mode);
    m_behaviour = LcUSysRegistry::GetInt32(s, "Behaviour", m_behaviour, mode);
    m_red = LcUSysRegistry::GetFloat(s, "red", m_red, mode);
    m_green = LcUSysRegistry::GetFloat(s, "green", m_green, mode);
    m_blue = LcUSysRegistry::GetFloat(s, "blue", m_blue, mode);
    m_radius = LcUSysRegistry::GetInt32(s, "Radius", m_radius, mode);
    m_compact = LcUSysRegistry::GetInt32(s, "Compact", m_compact, mode);
}
