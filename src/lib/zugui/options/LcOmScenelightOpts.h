#pragma once
// LcOmScenelightOpts: the scene page of the root partition's scene light
// (template 13053): one intensity that scales its colour (a black light
// becomes a grey of that intensity), applied as the slider moves.

#include "options/LcOmScenePropertyPage.h"
#include "state/LcOpPluginEnum.h"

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
