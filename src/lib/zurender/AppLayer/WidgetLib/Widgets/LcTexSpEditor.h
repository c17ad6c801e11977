#pragma once
// LcTexSpEditor: the window of widget type 62. It lists the texture spaces
// of the current session and, below the list, a shader editor restricted
// to texture-space shaders: choosing a texture space in the list shows its
// shader in the editor, through the framework's entity messages.
#include "CWidgets/LcCWndContainer.h"

class LcWidget;
class LcWidgetListCtrl;
class LcWidgetShaderEditor;

class LcTexSpEditor : public LcCWndContainer
{
public:
    static constexpr unsigned kListMenu = 2044;
    static constexpr unsigned long long kContainerStyle = 0x261, kFrameworkStyle = 0x12010000;

    explicit LcTexSpEditor(QWidget *parent = nullptr);
    ~LcTexSpEditor() override;

    // Makes the list and the shader editor: 1, or 0 when either cannot be
    // made or created.
    int Create();

    LcWidgetListCtrl *List() const { return m_list; }
    LcWidgetShaderEditor *Editor() const { return m_editor; }
    // The session's texture-space directory found at creation, or null.
    _LtEntity *Directory() const { return m_directory; }

    // An activated editor lays its widgets out.
    unsigned LFM_SetActive(int active, int b) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_SetFont(void *font) override;

    // The create routine of widget type 62.
    static long CreateForWidget(LcWidget *widget, void *parent, const char *name, unsigned styleLow,
                                unsigned styleHigh, unsigned id);

private:
    LcWidgetListCtrl *m_list = nullptr;
    LcWidgetShaderEditor *m_editor = nullptr;
    _LtEntity *m_directory = nullptr;
};
