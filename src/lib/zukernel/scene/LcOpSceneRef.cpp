/*
 * Sets up a model reference with neutral placement, finds its file again when the file set has
 * moved, and compares two references field by field. Resolve changes the file name first and then
 * the cache data that depends on it.
 */
#include "scene/LcOpSceneRef.h"

#include "scene/LcOpXrefResolver.h"

LcOpSceneRef::LcOpSceneRef()
    : m_translation(0.0, 0.0, 0.0), m_linear_units(LcOaUnit::eMETRES), m_angular_units(LcOaUnit::eRADIANS)
{
    m_matrix.MakeIdentity();
    // Zero length, so neither vector gives a direction until a setter supplies one.
    m_up.SetUnitValue(0.0, 0.0, 0.0);
    m_north.SetUnitValue(0.0, 0.0, 0.0);
}

void LcOpSceneRef::Resolve(const unsigned short *savedDocumentName, const unsigned short *currentDocumentName)
{
    // Copied first because the resolver rewrites m_filename in place, and the cache data needs
    // both the old and the new name.
    LcUWideString previous = m_filename;
    if (LcOpXrefResolver::Resolve(savedDocumentName, currentDocumentName, &m_filename, 0) !=
        LcOpXrefResolver::eXREF_RESOLVED) {
        m_filename.SetString(nullptr);
        return;
    }
    m_valid_data.Resolve(previous.GetString(), m_filename.GetString());
}

bool LcOpSceneRef::operator==(const LcOpSceneRef &other) const
{
    // Without tolerance: a tiny rounding difference in the translation makes two references
    // unequal.
    return LcUWideString::Equal(m_name.GetString(), other.m_name.GetString()) &&
           LcUWideString::Equal(m_filename.GetString(), other.m_filename.GetString()) &&
           LcUString::Equal(m_plugin_name.GetString(), other.m_plugin_name.GetString()) &&
           m_flags == other.m_flags && m_matrix == other.m_matrix &&
           m_translation[0] == other.m_translation[0] && m_translation[1] == other.m_translation[1] &&
           m_translation[2] == other.m_translation[2] && m_valid_data == other.m_valid_data &&
           m_linear_units == other.m_linear_units && m_angular_units == other.m_angular_units &&
           m_reverses == other.m_reverses && m_up[0] == other.m_up[0] && m_up[1] == other.m_up[1] &&
           m_up[2] == other.m_up[2] && m_north[0] == other.m_north[0] && m_north[1] == other.m_north[1] &&
           m_north[2] == other.m_north[2];
}
