#pragma once
// LcOmUnitOpts: the options page of units (template 13143): the linear unit
// with its display format, the angular unit with its format, the smallest
// fraction shown (for the fractional formats only) and the decimal places.
// Its lists are filled by code, so values handed to it before its window
// exists wait until it opens; leaving the page reads the lists back.

#include "options/LcOmPropertyPage.h"
#include "unit/LcOaUnitProps.h"

#include <utility>

class LcOmUnitOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13143,
        eIDC_DECIMAL_PLACES = 13165,
        eIDC_LINEAR = 13321,
        eIDC_ANGULAR = 13322,
        eIDC_DEFAULTS = 13323,
        eIDC_FRACTION_LABEL = 13336,
        eIDC_FRACTION = 13338,
        eIDC_DECIMAL_SPIN = 13360
    };
    static constexpr int kMaxDecimalPlaces = 9;

    LcOmUnitOpts();

    void SetValues(const LcOaUnitProps &current, const LcOaUnitProps &defaults);
    void GetValues(LcOaUnitProps *out) const;
    int OnKillActive() override;
    void OnLinearSelChange();
    void OnDefaults();

    // The (unit, format) pairs of the linear and angular lists, in order.
    static const std::pair<int, int> kLinearEntries[16];
    static const std::pair<int, int> kAngularEntries[3];
    // Fractions 1/2 to 1/256.
    static constexpr int kFractionEntries = 8;

    LcOaUnitProps m_values;
    LcOaUnitProps m_defaults;
    int m_pending = 0;

protected:
    void CreateControls() override;
    int OnInitDialog() override;

private:
    void Show(const LcOaUnitProps &values);
};
