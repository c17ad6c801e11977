#pragma once
// LcWidgetTextureSpaceEdit (widget type 87): a property sheet for editing
// a texture space, with two pages of texture-space shader editors: the
// shader and its arguments, and the layout, which edits in two dimensions
// without a shader choice. Both apply every change at once.
//
// The widget keeps the handles of its pages and editors; the windows
// belong to the sheet and go with it.
#include "Widgets/LcWidgetPropertySheet.h"
#include "Widgets/LfEditorPageParts.h"

class LcWidgetPropertyPage;
class LcWidgetShaderEditor;

class LcWidgetTextureSpaceEdit : public LcWidgetPropertySheet
{
public:
    static constexpr unsigned short kType = 87;

    LcWidgetTextureSpaceEdit();
    ~LcWidgetTextureSpaceEdit() override;

    LcWidgetShaderEditor *GetTextureSpaceEditor() const { return m_editor; }
    LcWidgetShaderEditor *GetLayoutEditor() const { return m_layout; }
    LcWidgetPropertyPage *GetEditorPage() const { return m_editorPage; }
    LcWidgetPropertyPage *GetLayoutPage() const { return m_layoutPage; }
    int GetLastActivePage() const { return m_lastActive; }
    void LastPageSetActiveAfterDestroy(int page) override { m_lastActive = page; }
    // Forgets the editor references, then resets the widget.
    void Reset() override;

    // The create routine of widget type 87.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    unsigned Build(void *parent, unsigned styleLow, unsigned styleHigh, unsigned id);

    LcWidgetPropertyPage *m_editorPage = nullptr;
    LcWidgetPropertyPage *m_layoutPage = nullptr;
    LcWidgetShaderEditor *m_editor = nullptr;
    LcWidgetShaderEditor *m_layout = nullptr;
    int m_lastActive = 0;
    LtOwnedHandles m_owned;
};
