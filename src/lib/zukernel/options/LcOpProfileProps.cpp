/*
 * Saves the profile number as the single value "type" and, on reading, lets only the three known
 * numbers through, so a restore cannot leave m_type with another.
 */
#include "options/LcOpProfileProps.h"

#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

void LcOpProfileProps::RegisterValues() const
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Profile");
    LcUSysRegistry::SetInt32(s, "type", m_type, 9);
}

void LcOpProfileProps::RestoreValues()
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "Profile");
    int type = LcUSysRegistry::GetInt32(s, "type", kDefaultType, LcOpOptionsSection::kReadMode);
    m_type = type == 8 || type == 12 || type == 14 ? type : kDefaultType;
}
