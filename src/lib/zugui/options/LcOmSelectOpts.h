#pragma once
// LcOmSelectOpts: the options page of selection (template 13021): the
// highlight switch and colour, the level a pick resolves to (radios), the
// pick radius and the compact selection tree's level.

#include "options/LcOmPropertyPage.h"
#include "options/LcOpSelectProps.h"

class LcOmSelectOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13021,
        eIDC_DEFAULTS = 13066,
        eIDC_BY_FIRST_OBJECT = 13078,
        eIDC_BY_LAST_UNIQUE = 13079,
        eIDC_BY_GEOMETRY = 13080,
        eIDC_BY_UNIQUE_EQ_GEOMETRY = 13081,
        eIDC_HIGHLIGHT = 13082,
        eIDC_BY_LAST_OBJECT = 13083,
        eIDC_BY_LAYER = 13084,
        eIDC_BY_MODEL = 13085,
        eIDC_COLOUR = 13125,
        eIDC_RADIUS = 13165,
        eIDC_COMPACT_MODELS = 13378,
        eIDC_COMPACT_LAYERS = 13379,
        eIDC_COMPACT_OBJECTS = 13380,
        eIDC_RADIUS_SPIN = 13382
    };

    LcOmSelectOpts();

    void SetValues(const LcOpSelectProps &current, const LcOpSelectProps &defaults);
    void GetValues(LcOpSelectProps *out) const;

    void OnResolution(int resolution);
    void OnCompact(int level);
    void OnSelShadeColor();
    void OnDefaults();

    // The radios and the value each stands for.
    struct Radio
    {
        int m_id;
        int m_value;
    };
    static const Radio kResolutionRadios[7];
    static const Radio kCompactRadios[3];

    LcOpSelectProps m_values;
    LcOpSelectProps m_defaults;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;
};
