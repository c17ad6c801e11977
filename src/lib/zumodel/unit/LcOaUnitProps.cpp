// Unit preferences: defaults and comparison.
#include "unit/LcOaUnitProps.h"

#include "platform/LcUSysString.h"

namespace
{

// Decimal places when the user's locale gives none (the C locale).
constexpr int kFallbackDecimalPlaces = 2;

} // namespace

void LcOaUnitProps::SetDefaults()
{
    m_linear_unit = LcOaUnit::eMETRES;
    m_angular_unit = LcOaUnit::eDEGREES;
    m_linear_display_format = LcOaUnit::eDECIMAL;
    m_angular_display_format = LcOaUnit::eANGULAR_DECIMAL;
    // This is the largest denominator LcOaUnit allows, so fractions start at their finest step.
    m_fractional_precision = LcOaUnit::GetFractionalPrecisionPref();
    // A negative answer means the locale gives no number of places. Zero is a real answer and is
    // kept, so lengths then print without decimals.
    int places = LcUSysString::GetLocalizedDecimalPlaces();
    m_decimal_places = places >= 0 ? places : kFallbackDecimalPlaces;
}

bool LcOaUnitProps::operator==(const LcOaUnitProps &other) const
{
    // Settings not in use count too: two sets that both show decimals still differ when only their
    // fraction denominators differ.
    return m_linear_unit == other.m_linear_unit && m_angular_unit == other.m_angular_unit &&
           m_linear_display_format == other.m_linear_display_format &&
           m_angular_display_format == other.m_angular_display_format &&
           m_fractional_precision == other.m_fractional_precision &&
           m_decimal_places == other.m_decimal_places;
}
