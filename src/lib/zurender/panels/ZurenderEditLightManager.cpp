// The edit-light dialog's container of the argument editor.
#include "panels/ZurenderEditLightManager.h"

#include "lisesman.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderEditLightDialog.h"
#include "tool/LcOpKernelTool.h"
#include "util/LcOwUtil.h"

#include <QVBoxLayout>
#include <QWidget>

namespace
{
// Framework error bits: bit 2 is a failure.
bool Failed(unsigned result)
{
    // The mask is the value 2, so a result of 3 counts as failed while 1 and 4 pass.
    return (result & 2) != 0;
}
constexpr unsigned kRefused = 2;
} // namespace

ZurenderEditLightManager::ZurenderEditLightManager(ZurenderEditLightDialog *dialog, LcOpState *state)
    : m_dialog(dialog), m_state(state)
{}

ZurenderEditLightManager::~ZurenderEditLightManager()
{
    Destroy();
    if (m_entity)
        LiEntityDestroy(m_entity);
}

unsigned ZurenderEditLightManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags | kContainerStyle);
    if (Failed(made))
        return made;
    // Success without a window is turned into a failure by adding the bit: 0 becomes 2.
    if (!HasWindow())
        return made | kRefused;
    const unsigned editor = CreateEditor();
    if (Failed(editor) || !m_editor.HasWindow()) {
        DestroyEditor();
        LcBaseWindow::Reset();
        return editor | kRefused;
    }
    auto *layout = new QVBoxLayout(GetWindow());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor.GetWindow());
    SetActive(1, 1);
    return 0;
}

unsigned ZurenderEditLightManager::CreateEditor()
{
    const unsigned result = m_editor.Create(GetWindow(), "", kWidgetStyle);
    if (Failed(result))
        return result;
    m_editor.SetShaderArgMode(kArgumentMode);
    auto *kernel = dynamic_cast<LcOpKernelTool *>(m_state);
    // A state that is no kernel tool gives tool 0. Any tool other than the first-level and
    // third-level ones gets argument level 2.
    const int tool = kernel ? static_cast<int>(kernel->GetTool()) : 0;
    m_editor.ShowShaderCombo(tool == kThirdLevelTool ? 1 : 0);
    m_editor.SetShaderArgLevel(static_cast<unsigned>(tool == kFirstLevelTool   ? 1
                                                     : tool == kThirdLevelTool ? 3
                                                                               : 2));
    // SetEditedEntity stores its copy even while the editor has no window; such a copy reaches the
    // editor here.
    if (m_entity)
        m_editor.SetEntity(m_entity, 1);
    return result;
}

namespace
{
// The widget's window goes through the framework, or at least goes: a
// window left behind would be deleted by its parent later, when the
// container it reports to is half destroyed.
void DestroyWindowOf(LcWidget &widget)
{
    if (!widget.HasWindow())
        return;
    LcApplication *app = LfApp();
    if (app && app->IsWidgetValid(&widget))
        app->DestroyWidget(&widget);
    // The window is asked for again because the framework call may already have removed it; only
    // one that is still there is deleted.
    if (QWidget *window = widget.GetWindow())
        delete window;
    widget.Reset();
}
} // namespace

void ZurenderEditLightManager::DestroyEditor()
{
    DestroyWindowOf(m_editor);
}

void ZurenderEditLightManager::Destroy()
{
    // The editor's window is a child of the container's, so it goes first; otherwise Qt would
    // delete it along with its parent. A second call does nothing once both windows are gone,
    // which the destructor relies on after the dialog's own call.
    DestroyEditor();
    DestroyWindowOf(*this);
}

void ZurenderEditLightManager::SetEditedEntity(_LtEntity *entity)
{
    // The new copy is made before the old one is destroyed, so entity may be the very one held
    // now. Null leaves the editor without an entity.
    _LtEntity *previous = m_entity;
    m_entity = entity ? LcOwUtil::CopyEntity(entity, nullptr) : nullptr;
    // The editor lets go of the old copy before it is destroyed.
    if (m_editor.HasWindow())
        m_editor.SetEntity(m_entity, 1);
    if (previous)
        LiEntityDestroy(previous);
}

unsigned ZurenderEditLightManager::OnDestroyWidget(void *window)
{
    return LcHandler::OnDestroyWidget(window);
}

unsigned ZurenderEditLightManager::OnUpdatePreview(unsigned flags)
{
    // The dialog hears of the change before the base handler runs. For a light, foreground or
    // background it may write m_entity into the review during this call.
    if (m_dialog)
        m_dialog->OnEditorChanged(flags);
    return LcHandler::OnUpdatePreview(flags);
}
