#pragma once
// LcOmCullingOpts: the scene page of the culling element (template 13028):
// the area below which items are left out (0 to 10000, off: 0), the near
// and far distances (automatic: 0, shown then as the camera's own) and the
// back-face mode.

#include "options/LcOmScenePropertyPage.h"
#include "state/LcOpPluginEnum.h"

class LcNvCamera;

class LcOmCullingOpts : public LcOmScenePropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13028,
        eIDC_AREA_ENABLE = 13038,
        eIDC_AREA = 13040,
        eIDC_NEAR = 13041,
        eIDC_FAR = 13042,
        eIDC_DEFAULTS = 13066,
        eIDC_AREA_LABEL = 13068,
        eIDC_NEAR_LABEL = 13069,
        eIDC_FAR_LABEL = 13071,
        eIDC_NEAR_AUTO = 13104,
        eIDC_FAR_AUTO = 13105,
        eIDC_BACKFACE = 13457
    };
    static constexpr unsigned kParts = LcOpPluginEnum::ePART_CULLING;
    static constexpr double kMaxAreaThreshold = 10000.0;

    // camera (borrowed, may be null) gives the automatic distances.
    explicit LcOmCullingOpts(const LcNvCamera *camera);

    void SetValues() override;
    int OnKillActive() override;
    void OnDefaults();
    void OnCheck(int id);
    void UpdateEnabling();

    int m_area_enabled = 0;
    double m_area_threshold = 0.0;
    double m_far = 0.0;
    double m_near = 0.0;
    int m_far_auto = 0;
    int m_near_auto = 0;
    int m_backface = 1;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    // The working values from a culling element (none: nothing changes).
    void Load(const LcOpSceneProps *props);
    void Store();

    const LcNvCamera *m_camera;
};
