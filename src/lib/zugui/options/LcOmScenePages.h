#pragma once
// The pages of the scene property sheet: culling (LcOmCullingOpts), the
// headlight (LcOmHeadlightOpts), the scene light (LcOmScenelightOpts) and
// the target frame rate (LcOmSpeedSceneOpts).

#include "options/LcOmScenePropertyPage.h"
#include "state/LcOpPluginEnum.h"

class LcNvCamera;

// The culling element: the area below which items are left out (0 to 10000,
// off: 0), the near and far distances (automatic: 0, shown then as the
// camera's own) and the back-face mode.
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

// The headlight element's ambient part and intensity, applied as the
// sliders move.
class LcOmHeadlightOpts : public LcOmScenePropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13052,
        eIDC_AMBIENT = 13106,
        eIDC_INTENSITY = 13107
    };
    static constexpr unsigned kParts = LcOpPluginEnum::ePART_HEADLIGHT;

    LcOmHeadlightOpts();

    void SetValues() override;
    // A slider's notification: its value, the drag state, the element, and
    // the change applied at once.
    void OnHScroll(int id, int code, int position);

    double m_ambient = 0.5;
    double m_intensity = 0.5;

protected:
    void CreateControls() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void Store();
};

// The root partition's scene light: one intensity that scales its colour
// (a black light becomes a grey of that intensity).
class LcOmScenelightOpts : public LcOmScenePropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13053,
        eIDC_INTENSITY = 13108
    };
    static constexpr unsigned kParts = LcOpPluginEnum::ePART_SCENE_LIGHTS;

    LcOmScenelightOpts();

    void SetValues() override;
    void OnHScroll(int id, int code, int position);

    double m_colour[3] = {};
    double m_start_intensity = 0.0;
    double m_intensity = 0.0;

protected:
    void CreateControls() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void Store();
};

// The speed element's target frame time, shown and typed as a rate of 1 to
// 60 frames per second.
class LcOmSpeedSceneOpts : public LcOmScenePropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13145,
        eIDC_RATE = 13165,
        eIDC_SPIN = 13353,
        eIDC_DEFAULTS = 13357
    };
    // The page locks and updates the parts the sheet's culling page does.
    static constexpr unsigned kParts = LcOpPluginEnum::ePART_CULLING;
    static constexpr int kMinRate = 1;
    static constexpr int kMaxRate = 60;

    LcOmSpeedSceneOpts();

    void SetValues() override;
    int OnKillActive() override;
    void OnDefaults();

    // The rate shown for a target frame time: its inverse, clamped to 1 to
    // 60 (0, negative or not a number: 1 frame per second).
    static int RateOfFrameTime(double seconds);
    // The rate a typed text stands for: a whole number clamped to 1 to 60;
    // anything else reads as 0 and becomes 1.
    static int RateOfText(const QString &text);

    QString m_rate = QStringLiteral("10");

protected:
    void CreateControls() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void Load(const LcOpSceneProps *props);
};
