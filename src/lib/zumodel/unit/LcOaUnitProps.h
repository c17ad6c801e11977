#pragma once
// LcOaUnitProps: a user's unit preferences: the linear and angular units
// lengths and angles are shown in, their notations, the denominator of
// printed fractions and the number of decimal places.

#include "unit/LcOaUnit.h"

class LcOaUnitProps
{
public:
    LcOaUnitProps() { SetDefaults(); }

    // Metres, degrees, decimal notations, fractions of 1/256 and the
    // locale's decimal places (2 when the locale gives none).
    void SetDefaults();

    bool operator==(const LcOaUnitProps &other) const;
    bool operator!=(const LcOaUnitProps &other) const { return !(*this == other); }

    LcOaUnit::Linear m_linear_unit;
    LcOaUnit::Angular m_angular_unit;
    LcOaUnit::LinearDisplayFormat m_linear_display_format;
    LcOaUnit::AngularDisplayFormat m_angular_display_format;
    int m_fractional_precision;
    int m_decimal_places;
};
