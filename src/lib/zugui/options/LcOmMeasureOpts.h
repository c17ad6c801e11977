/*
 * Keeps a working copy of the measuring settings in public members while the options sheet is
 * open. The caller fills it through SetValues with a current and a defaults record before the
 * sheet runs, and reads it back through GetValues after OK, so the caller's own record does not
 * change in between. DoDataExchange is the hook between the members and the controls, which are
 * built in CreateControls. The control ids are scoped to the class, so other pages can use the
 * same numbers.
 */
#pragma once
// LcOmMeasureOpts: the options page of measuring (template 13132): the line
// thickness (1 to 9), the render style, the snap flags and tolerance, and
// the colour.

#include "options/LcOmPropertyPage.h"
#include "options/LcOpMeasureProps.h"

class LcOmMeasureOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13132,
        eIDC_THICKNESS = 13165,
        eIDC_SNAP_TOLERANCE = 13229,
        eIDC_COLOUR = 13268,
        eIDC_THICKNESS_SPIN = 13269,
        eIDC_DEFAULTS = 13272,
        eIDC_SNAP_1 = 13273,
        eIDC_SNAP_2 = 13274,
        eIDC_TOLERANCE_SPIN = 13275,
        eIDC_SNAP_4 = 13391,
        eIDC_RENDER_STYLE = 13392
    };
    static constexpr int kMinToleranceSpin = 1;
    static constexpr int kMaxToleranceSpin = 25;

    LcOmMeasureOpts();

    void SetValues(const LcOpMeasureProps &current, const LcOpMeasureProps &defaults);
    void GetValues(LcOpMeasureProps *out) const;
    void OnColor();
    void ResetValues();

    int m_line_thickness = 1;
    int m_render_style = 0;
    int m_snap_flags = 0;
    double m_snap_tolerance = 1.0;
    double m_colour[3] = {1.0, 1.0, 1.0};
    LcOpMeasureProps m_defaults;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void Load(const LcOpMeasureProps &record);
};
