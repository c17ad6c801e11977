#pragma once
// LcOmProfileOpts: the options page of the profile (template 13147): which
// properties the property views list, as one of three radios (8, 12, 14).
// Values handed to it before its window exists wait until it opens.

#include "options/LcOmPropertyPage.h"
#include "options/LcOpProfileProps.h"

class LcOmProfileOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13147,
        eIDC_TYPE_8 = 13378,
        eIDC_TYPE_12 = 13379,
        eIDC_TYPE_14 = 13380,
        eIDC_DEFAULTS = 13381
    };

    LcOmProfileOpts();

    void SetValues(const LcOpProfileProps &current, const LcOpProfileProps &defaults);
    void GetValues(LcOpProfileProps *out) const;
    int OnKillActive() override;
    void OnDefaults();

    int m_type = LcOpProfileProps::kDefaultType;
    LcOpProfileProps m_defaults;
    int m_pending = 0;

protected:
    void CreateControls() override;
    int OnInitDialog() override;

private:
    void ShowType();
};
