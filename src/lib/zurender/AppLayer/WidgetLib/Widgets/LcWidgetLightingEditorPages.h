#pragma once
// LcWidgetLightingEditorPages (widget type 98): a property sheet with one
// page holding a light shader editor that applies every change at once.
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LfEditorPageParts.h"

class LcWidget;
class LcWidgetShaderEditor;

class LcWidgetLightingEditorPages : public LcWidgetPropertySheet
{
public:
    static constexpr unsigned short kType = 98;

    LcWidgetLightingEditorPages();
    ~LcWidgetLightingEditorPages() override;

    LcWidgetShaderEditor *GetShaderEditor() const { return m_editor; }
    // The interactive placement editor: nothing in the library fills it.
    LcWidget *GetInteractiveEditor() const { return m_interactive; }
    // Sets the light editor's level to 2, whatever the argument.
    unsigned SetShaderArgLevel(unsigned level);
    int GetLastActivePage() const { return m_lastActive; }
    void LastPageSetActiveAfterDestroy(int page) override { m_lastActive = page; }
    void Reset() override;

    // The create routine of widget type 98.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    LcWidgetShaderEditor *m_editor = nullptr;
    LcWidget *m_interactive = nullptr;
    int m_lastActive = 0;
    LtOwnedHandles m_owned;
};
