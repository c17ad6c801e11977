/*
 * Builds the combined option record and passes saving and loading on to each group in turn; the
 * groups choose their own sections and keys.
 */
#include "options/LcOpGlobalProps.h"

#include "options/LcOpUnitProps.h"

LcOpGlobalProps::LcOpGlobalProps()
{
    // The angular unit is set here, on top of what the base class's own construction gives the
    // unit record.
    m_unit_props.m_angular_unit = LcOaUnit::eDEGREES;
    m_smart_tags.SetDefaults();
}

void LcOpGlobalProps::RegisterValues() const
{
    LcOpUnitProps::RegisterValues(&m_unit_props);
    m_select.RegisterValues();
    m_element_record.RegisterValues();
    m_measure.RegisterValues();
    m_hyperlinks.RegisterValues();
    m_profile.RegisterValues();
    m_smart_tags.RegisterValues();
    m_default_viewer.RegisterValues();
}

void LcOpGlobalProps::RestoreValues()
{
    LcOpUnitProps::RestoreValues(&m_unit_props);
    m_select.RestoreValues();
    m_element_record.RestoreValues();
    m_measure.RestoreValues();
    m_hyperlinks.RestoreValues();
    m_profile.RestoreValues();
    m_smart_tags.RestoreValues();
    m_default_viewer.RestoreValues();
}
