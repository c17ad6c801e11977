// The edit-light dialog's container of the argument editor.
#include "panels/ZurenderEditLightManager.h"

#include "lisesman.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderEditLightDialog.h"
#include "util/LcOwUtil.h"

#include <QVBoxLayout>
#include <QWidget>

namespace
{
// Framework error bits: bit 2 is a failure.
bool Failed(unsigned result)
{
    return (result & 2) != 0;
}
constexpr unsigned kRefused = 2;
} // namespace

ZurenderEditLightManager::ZurenderEditLightManager(ZurenderEditLightDialog *dialog) : m_dialog(dialog) {}

ZurenderEditLightManager::~ZurenderEditLightManager()
{
    DestroyEditor();
    if (m_entity)
        LiEntityDestroy(m_entity);
}

unsigned ZurenderEditLightManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags | kContainerStyle);
    if (Failed(made))
        return made;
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
    if (m_entity)
        m_editor.SetEntity(m_entity, 1);
    return result;
}

void ZurenderEditLightManager::DestroyEditor()
{
    if (!m_editor.HasWindow())
        return;
    LcApplication *app = LfApp();
    if (app && app->IsWidgetValid(&m_editor))
        app->DestroyWidget(&m_editor);
    m_editor.Reset();
}

void ZurenderEditLightManager::SetEditedEntity(_LtEntity *entity)
{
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
    if (m_dialog)
        m_dialog->OnEditorChanged(flags);
    return LcHandler::OnUpdatePreview(flags);
}
