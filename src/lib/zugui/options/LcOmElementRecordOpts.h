#pragma once
// LcOmElementRecordOpts: the options page of element records (template
// 13133): whether records require hidden items and override materials, and,
// through the collision settings dialog, the default viewer that new
// viewpoints start with. The dialog edits the page's copy of the viewer;
// the page hands it out with GetValues.

#include "options/LcOmPropertyPage.h"
#include "options/LcOpDefaultViewerProps.h"
#include "options/LcOpElementRecordProps.h"
#include "viewpoint/LcNvViewer.h"

class LcOaAvatarSet;
class LcOaGlobalProps;
class LcOpState;

class LcOmElementRecordOpts : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13133,
        eIDC_HIDE_REQUIRED = 13285,
        eIDC_OVERRIDE_MATERIAL = 13286,
        eIDC_DEFAULTS = 13287,
        eIDC_COLLISION = 13424
    };

    LcOmElementRecordOpts();

    void SetValues(const LcOpElementRecordProps &current, const LcOpElementRecordProps &defaults,
                   const LcOpDefaultViewerProps &viewer, const LcOpDefaultViewerProps &viewerDefaults,
                   const LcOaGlobalProps *globals);
    void GetValues(LcOpElementRecordProps *out, LcOpDefaultViewerProps *viewerOut,
                   const LcOaGlobalProps *globals) const;
    // Keeps the state and its avatar set (none without a state).
    void SetDocState(LcOpState *state);

    // The two switches from their defaults.
    void OnDefaults();
    // The collision settings of the default viewer; only with global
    // properties and a state.
    void OnCollision();

    int m_hide_required = 0;
    int m_override_material = 0;
    int m_hide_required_default = 0;
    int m_override_material_default = 0;
    LcOpState *m_state = nullptr;
    const LcOaAvatarSet *m_avatars = nullptr;
    LcNvViewer m_viewer;
    LcNvViewer m_viewer_default;
    const LcOaGlobalProps *m_globals = nullptr;

protected:
    void CreateControls() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;
};
