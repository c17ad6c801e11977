#pragma once
// LcOmSpeedOpts: the options page of the view's rendering speed (template
// 13144), over LcOmSpeedProps: acceleration, the render policy (frame rate
// kept, with fill-in detail), interactive transparency, overhead
// adjustment, stress scaling, copy detail, the point, line and snap point
// sizes (1 to 9), the heads-up mode and occlusion culling.
//
// Fill-in detail and copy detail depend on the check boxes above them:
// while disabled they show clear, and the state they had comes back when
// they are enabled again. Those remembered states are shared by every
// speed page of the process.

#include "options/LcOmPropertyPage.h"
#include "kernel/LcOmSpeedProps.h"

class LcOmSpeedOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13144,
        eIDC_DEFAULTS = 13086,
        eIDC_POINT_SIZE = 13165,
        eIDC_SNAP_POINT_SIZE = 13166,
        eIDC_LINE_SIZE_SPIN = 13228,
        eIDC_LINE_SIZE = 13229,
        eIDC_FRAME_RATE = 13343,
        eIDC_FILL_IN = 13344,
        eIDC_TRANSPARENCY = 13345,
        eIDC_ACCELERATION = 13346,
        eIDC_OCCLUSION = 13347,
        eIDC_OVERHEAD = 13349,
        eIDC_STRESS = 13350,
        eIDC_COPY_DETAIL = 13351,
        eIDC_POINT_SIZE_SPIN = 13383,
        eIDC_SNAP_SIZE_SPIN = 13384,
        eIDC_HEADS_UP = 13425
    };
    // Stress scaling at or above this loads checked; checked stores the
    // high value, clear the low one.
    static constexpr double kStressThreshold = 8.0;
    static constexpr double kStressHigh = 16.0;
    static constexpr double kStressLow = 1.0;

    LcOmSpeedOpts(int showFillInDetail, int showStressScaling, int allowAcceleration,
                  int allowOcclusionCulling);
    // For creation by class: every control shown and allowed.
    LcOmSpeedOpts();
    // The last states of fill-in and copy detail, shared by the process's pages.
    static int GetRememberedFillIn();
    static int GetRememberedCopyDetail();

    void SetValues(const LcOmSpeedProps &current, const LcOmSpeedProps &defaults);
    void GetValues(LcOmSpeedProps *out) const;

    void OnAcceleration();
    void OnFrameRate();
    void OnFillInDetail();
    void OnDefaults();

    LcOmSpeedProps m_values;
    LcOmSpeedProps m_defaults;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    // The check states the working record stands for.
    void LoadChecks();
    // The remembered states from the record, and the enabling.
    void AfterLoad();

    int m_show_fill_in;
    int m_show_stress;
    int m_allow_acceleration;
    int m_allow_occlusion;
    // The check states of the page's controls, as exchanged.
    int m_acceleration_on = 1;
    int m_frame_rate_on = 1;
    int m_fill_in_on = 1;
    int m_stress_on = 0;
};
