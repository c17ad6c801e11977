#pragma once
// LcWidgetSceneEditor (widget type 72): a property sheet for editing the
// session's current scene, with four pages: the scenery editor, the
// foreground shader, the background shader and the scenery options. The
// two shader editors and the options are bound to the scene current when
// the sheet is made and keep it.
//
// The widget keeps the handles of its pages and of what they hold; the
// windows belong to the sheet and go with it.
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LfEditorPageParts.h"

class LcWidgetPropertyPage;
class LcWidgetSceneryEditor;
class LcWidgetSceneryOptions;
class LcWidgetShaderEditor;

class LcWidgetSceneEditor : public LcWidgetPropertySheet
{
public:
    static constexpr unsigned short kType = 72;
    enum Page
    {
        eSCENERY,
        eFOREGROUND,
        eBACKGROUND,
        eOPTIONS,
        ePAGES
    };

    LcWidgetSceneEditor();
    ~LcWidgetSceneEditor() override;

    LcWidgetPropertyPage *GetPage(Page page) const { return m_pages[page]; }
    LcWidgetSceneryEditor *GetSceneryEditor() const { return m_scenery; }
    LcWidgetShaderEditor *GetForegroundEditor() const { return m_foreground; }
    LcWidgetShaderEditor *GetBackgroundEditor() const { return m_background; }
    LcWidgetSceneryOptions *GetSceneryOptions() const { return m_options; }
    int GetLastActivePage() const { return m_lastActive; }
    void LastPageSetActiveAfterDestroy(int page) override { m_lastActive = page; }

    // The create routine of widget type 72: 0x40000002 when the session
    // has no current scene, after every page is made.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    unsigned Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id);
    unsigned MakeShaderPage(int title, unsigned shaderClass, Page page, LcWidgetShaderEditor **editor);

    LcWidgetPropertyPage *m_pages[ePAGES] = {};
    LcWidgetSceneryEditor *m_scenery = nullptr;
    LcWidgetShaderEditor *m_foreground = nullptr;
    LcWidgetShaderEditor *m_background = nullptr;
    LcWidgetSceneryOptions *m_options = nullptr;
    int m_lastActive = 0;
    LtOwnedHandles m_owned;
};
