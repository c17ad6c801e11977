/*
 * Writes the two element record settings to the registry and reads them back under the same
 * section and keys.
 */
#include "options/LcOpElementRecordProps.h"

#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"

void LcOpElementRecordProps::RegisterValues() const
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "ElementRecord");
    LcUSysRegistry::SetInt32(s, "hide_required", m_hide_required, 9);
    LcUSysRegistry::SetInt32(s, "override_material", m_override_material, 9);
}

void LcOpElementRecordProps::RestoreValues()
{
    LcUStringBuffer s;
    LcOpOptionsSection::Make(&s, "ElementRecord");
    // The member is both fallback and target, so a setting that is not stored keeps its present
    // value rather than returning to 0.
    m_hide_required =
        LcUSysRegistry::GetInt32(s, "hide_required", m_hide_required, LcOpOptionsSection::kReadMode);
    m_override_material =
        LcUSysRegistry::GetInt32(s, "override_material", m_override_material, LcOpOptionsSection::kReadMode);
}
