#pragma once
// LcWidgetSceneryEntityEditor (widget type 94): a property sheet for
// editing one scenery, with three pages: the attributes of its parts and
// its configuration, each scrolling inside a plain container, and the
// scenery editor options.
//
// The widget keeps the handles of its pages and of what they hold; the
// windows belong to the sheet and go with it.
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LfEditorPageParts.h"

class LcWidgetCWndContainer;
class LcWidgetPropertyPage;
class LcWidgetSceneryEditorAttributes;
class LcWidgetSceneryEditorConfiguration;
class LcWidgetSceneryEditorOptions;

class LcWidgetSceneryEntityEditor : public LcWidgetPropertySheet
{
public:
    static constexpr unsigned short kType = 94;
    enum Page
    {
        eATTRIBUTES,
        eCONFIGURATION,
        eOPTIONS,
        ePAGES
    };

    LcWidgetSceneryEntityEditor();
    ~LcWidgetSceneryEntityEditor() override;

    LcWidgetPropertyPage *GetPage(Page page) const { return m_pages[page]; }
    // The container of a scrolling page (attributes or configuration).
    LcWidgetCWndContainer *GetContainer(Page page) const
    {
        return page < eOPTIONS ? m_containers[page] : nullptr;
    }
    LcWidgetSceneryEditorAttributes *GetAttributes() const { return m_attributes; }
    LcWidgetSceneryEditorConfiguration *GetConfiguration() const { return m_configuration; }
    LcWidgetSceneryEditorOptions *GetOptions() const { return m_options; }
    int GetLastActivePage() const { return m_lastActive; }
    void LastPageSetActiveAfterDestroy(int page) override { m_lastActive = page; }

    // The create routine of widget type 94.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    unsigned Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id);
    // A page whose container scrolls the widget made on it.
    unsigned MakeScrollingPage(int title, Page page, LcWidget &held);

    LcWidgetPropertyPage *m_pages[ePAGES] = {};
    LcWidgetCWndContainer *m_containers[eOPTIONS] = {};
    LcWidgetSceneryEditorAttributes *m_attributes = nullptr;
    LcWidgetSceneryEditorConfiguration *m_configuration = nullptr;
    LcWidgetSceneryEditorOptions *m_options = nullptr;
    int m_lastActive = 0;
    LtOwnedHandles m_owned;
};
