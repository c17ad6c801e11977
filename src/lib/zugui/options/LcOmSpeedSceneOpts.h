#pragma once
// LcOmSpeedSceneOpts: the scene page of the speed element (template 13145):
// its target frame time, shown and typed as a rate of 1 to 60 frames per
// second.

#include "options/LcOmScenePropertyPage.h"
#include "state/LcOpPluginEnum.h"

#include <QString>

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
    // The frame time the shown rate stands for (0: the rate's own).
    double m_frame_time = 0.0;

protected:
    void CreateControls() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void Load(const LcOpSceneProps *props);
};
