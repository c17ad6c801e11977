#pragma once
// ZurenderEditLightManager: the widget container inside the edit-light
// dialog. It holds the shader editor and an owned copy of the entity the
// editor shows, so that the editor always works on a private entity and the
// document changes only when the dialog writes that copy. The editor's
// change notices reach the container as its handler and go to the dialog
// before the framework's handling.
#include "Api/LcHandler.h"
#include "Widgets/LcWidgetCWndContainer.h"
#include "AppLayer/WidgetLib/Widgets/LcWidgetShaderEditor.h"

class LcOpState;
class ZurenderEditLightDialog;
struct _LtEntity;

class ZurenderEditLightManager : public LcWidgetCWndContainer
{
public:
    // The container's style; creation adds the framework's container bit.
    static constexpr unsigned long long kWidgetStyle = 609, kContainerStyle = 0x10000;
    // The editor's argument mode; the kernel tools whose edits want the
    // editor's first and third argument levels (every other tool gets the
    // second, without the shader choice).
    static constexpr unsigned kArgumentMode = 2;
    static constexpr int kFirstLevelTool = 8, kThirdLevelTool = 14;

    // Both bases bring the framework's allocation; the window's is used.
    static void *operator new(std::size_t size) { return LcBaseWindow::operator new(size); }
    static void operator delete(void *block) { LcBaseWindow::operator delete(block); }

    ZurenderEditLightManager(ZurenderEditLightDialog *dialog, LcOpState *state);
    ~ZurenderEditLightManager() override;
    ZurenderEditLightManager(const ZurenderEditLightManager &) = delete;
    ZurenderEditLightManager &operator=(const ZurenderEditLightManager &) = delete;

    // The container in parent (a QWidget) with its editor filling it: 0, or
    // the framework's error bits (the container is then reset).
    unsigned Create(void *parent, const char *name, unsigned long long flags) override;
    // The editor in the container.
    unsigned CreateEditor();
    // Destroys the editor and the container's window (before the window's
    // parent goes); nothing when there is none.
    void Destroy();
    // Replaces the owned copy by a copy of entity (none for null) and shows
    // it in the editor.
    void SetEditedEntity(_LtEntity *entity);
    _LtEntity *GetEditedEntity() const { return m_entity; }
    LcWidgetShaderEditor &GetEditor() { return m_editor; }

    // Handler operations.
    _LtEntityRef *GetEntity() override { return nullptr; }
    _LtEntityRef *GetSelectedEntity() override { return nullptr; }
    unsigned OnDestroyWidget(void *window) override;
    unsigned OnUpdatePreview(unsigned flags) override;

private:
    void DestroyEditor();

    ZurenderEditLightDialog *m_dialog;
    LcOpState *m_state;
    LcWidgetShaderEditor m_editor;
    _LtEntity *m_entity = nullptr;
};
