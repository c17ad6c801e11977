/*
 * Copies six preferences between an LcOaUnitProps and the options store, one integer each under
 * the same names both ways. Writing stores the fields as they are; the checks sit on the reading
 * side, where the four enumerated values pass through InRange. Neither direction touches m_value.
 */
#include "options/LcOpUnitProps.h"

#include "options/LcOpOptionsSection.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUStringBuffer.h"
#include "unit/LcOaUnitProps.h"

namespace
{

constexpr LcUSysRegistry::Mode kWriteMode = 9;
constexpr int kDefaultFractionalPrecision = 256;
constexpr int kDefaultDecimalPlaces = 3;

// A stored number outside [0, count) is not a unit the tables know; it
// reads as the default, so it can never index them.
int InRange(int value, int count)
{
    // With a count of 2, 1 stays 1, while 2 and -1 both become 0.
    return value >= 0 && value < count ? value : 0;
}

} // namespace

void LcOpUnitProps::RegisterValues(const LcOaUnitProps *props)
{
    // Null stores nothing and leaves the section's earlier values in place.
    if (!props)
        return;
    LcUStringBuffer section;
    LcOpOptionsSection::Make(&section, "Units");
    LcUSysRegistry::SetInt32(section, "LinearUnit", props->m_linear_unit, kWriteMode);
    LcUSysRegistry::SetInt32(section, "AngularUnit", props->m_angular_unit, kWriteMode);
    LcUSysRegistry::SetInt32(section, "LinearFormat", props->m_linear_display_format, kWriteMode);
    LcUSysRegistry::SetInt32(section, "AngularFormat", props->m_angular_display_format, kWriteMode);
    LcUSysRegistry::SetInt32(section, "FractionalPrecision", props->m_fractional_precision, kWriteMode);
    LcUSysRegistry::SetInt32(section, "DecimalPlaces", props->m_decimal_places, kWriteMode);
}

void LcOpUnitProps::RestoreValues(LcOaUnitProps *props)
{
    if (!props)
        return;
    LcUStringBuffer section;
    LcOpOptionsSection::Make(&section, "Units");
    const int mode = LcOpOptionsSection::kReadMode;
    // The check runs on the plain integer, before the cast, so no out-of-range number is turned
    // into a unit; a missing value reads as 0.
    props->m_linear_unit = (LcOaUnit::Linear)InRange(LcUSysRegistry::GetInt32(section, "LinearUnit", 0, mode),
                                                     LcOaUnit::eNUM_LINEAR);
    props->m_angular_unit =
        (LcOaUnit::Angular)InRange(LcUSysRegistry::GetInt32(section, "AngularUnit", 0, mode), 2);
    // The limit is exclusive, hence one past the last format: that format itself is still
    // accepted.
    props->m_linear_display_format =
        (LcOaUnit::LinearDisplayFormat)InRange(LcUSysRegistry::GetInt32(section, "LinearFormat", 0, mode),
                                               LcOaUnit::eMILES_YARDS_FEET_INCHES_FRACTIONS + 1);
    props->m_angular_display_format = (LcOaUnit::AngularDisplayFormat)InRange(
        LcUSysRegistry::GetInt32(section, "AngularFormat", 0, mode), LcOaUnit::eDEGREES_MINUTES_SECONDS + 1);
    // Unlike the units, a missing value here gives 256, and 3 for the places below, not 0.
    props->m_fractional_precision =
        LcUSysRegistry::GetInt32(section, "FractionalPrecision", kDefaultFractionalPrecision, mode);
    props->m_decimal_places = LcUSysRegistry::GetInt32(section, "DecimalPlaces", kDefaultDecimalPlaces, mode);
}
