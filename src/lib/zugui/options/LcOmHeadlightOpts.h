#pragma once
// LcOmHeadlightOpts: the scene page of the headlight element (template
// 13052): its ambient part and intensity, applied as the sliders move.

#include "options/LcOmScenePropertyPage.h"
#include "state/LcOpPluginEnum.h"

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
