#pragma once
// LcWidgetLightEditor (widget type 73): a property sheet for editing a
// light, with four pages: the light archive, the light shader, the
// interactive placement (plan view left of the side view) and the options
// of the session's current light studio.
//
// The widget keeps the handles of its pages and of what they hold; the
// windows belong to the sheet and go with it.
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LfEditorPageParts.h"

class LcWidgetArchiveManager;
class LcWidgetLightInteractivePlan;
class LcWidgetLightInteractiveSide;
class LcWidgetPropertyPage;
class LcWidgetShaderEditor;
class LcWidgetStudioLightsOptions;

class LcWidgetLightEditor : public LcWidgetPropertySheet
{
public:
    static constexpr unsigned short kType = 73;
    enum Page
    {
        eARCHIVE,
        eSHADER,
        ePLACEMENT,
        eSTUDIO,
        ePAGES
    };

    LcWidgetLightEditor();
    ~LcWidgetLightEditor() override;

    // The light shader editor; null until made (or when it could not be).
    LcWidgetShaderEditor *GetLightEditor() const { return m_lightEditor; }
    LcWidgetPropertyPage *GetPage(Page page) const { return m_pages[page]; }
    LcWidgetArchiveManager *GetArchiveManager() const { return m_archive; }
    LcWidgetLightInteractivePlan *GetPlanView() const { return m_plan; }
    LcWidgetLightInteractiveSide *GetSideView() const { return m_side; }
    LcWidgetStudioLightsOptions *GetStudioOptions() const { return m_studio; }
    int GetLastActivePage() const { return m_lastActive; }
    void LastPageSetActiveAfterDestroy(int page) override { m_lastActive = page; }
    // Forgets the editor references, then resets the widget.
    void Reset() override;

    // The create routine of widget type 73.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    unsigned Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id);

    LcWidgetPropertyPage *m_pages[ePAGES] = {};
    LcWidgetArchiveManager *m_archive = nullptr;
    LcWidgetShaderEditor *m_lightEditor = nullptr;
    LcWidgetLightInteractivePlan *m_plan = nullptr;
    LcWidgetLightInteractiveSide *m_side = nullptr;
    LcWidgetStudioLightsOptions *m_studio = nullptr;
    int m_lastActive = 0;
    LtOwnedHandles m_owned;
};
