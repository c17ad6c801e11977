// The material edit dialog's material container.
#include "panels/ZurenderMaterialEditManager.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderPreviewManager.h"
#include "registry/LcUSysRegistry.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace
{
const LcUSysRegistry::Mode kMode = LcUSysRegistry::Mode(11);
// The editor's level: the shader argument level control.
constexpr unsigned kLevelControl = 0x330005;
// Framework error bits: bit 2 is a failure.
bool Failed(unsigned result)
{
    return (result & 2) != 0;
}
} // namespace

ZurenderMaterialEditManager::ZurenderMaterialEditManager()
{
    m_editor.SetType(kEditorType);
    m_editor.SetBaseType(kEditorType);
}

ZurenderMaterialEditManager::~ZurenderMaterialEditManager()
{
    DestroyWidgets();
}

int ZurenderMaterialEditManager::ClampLevel(int stored)
{
    return std::clamp(stored, 1, 3);
}

unsigned ZurenderMaterialEditManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags | 0x30000);
    if (Failed(made))
        return made;
    if (!HasWindow())
        return made | 2;
    SetUp(GetWindow());
    const unsigned widgets = CreateWidgets();
    if (Failed(widgets) || !m_editor.HasWindow()) {
        DestroyWidgets();
        LcBaseWindow::Reset();
        return widgets | 2;
    }
    auto *layout = new QVBoxLayout(GetWindow());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor.GetWindow());
    SetActive(1, 1);
    return 0;
}

unsigned ZurenderMaterialEditManager::CreateWidgets()
{
    const unsigned result = m_editor.Create(GetWindow(), "", kWidgetStyle);
    if (Failed(result))
        return result;
    if (m_pages_mode) {
        m_level = 0;
        return result;
    }
    m_level = ClampLevel(LcUSysRegistry::GetInt32(kSection, kLevelKey, 1, kMode));
    m_editor.ModifyControl(kLevelControl, reinterpret_cast<void *>(uintptr_t(m_level)), 0);
    return result;
}

unsigned ZurenderMaterialEditManager::DestroyWidgets()
{
    if (m_editor.HasWindow()) {
        LcApplication *app = LfApp();
        if (app && app->IsWidgetValid(&m_editor))
            app->DestroyWidget(&m_editor);
        m_editor.Reset();
    }
    return 0;
}

void ZurenderMaterialEditManager::SetEditedEntity(_LtEntity *entity)
{
    if (m_editor.HasWindow())
        m_editor.SetEntity(entity, 1);
}

unsigned ZurenderMaterialEditManager::OnUpdatePreview(unsigned flags)
{
    if (m_preview)
        m_preview->OnUpdatePreview(flags);
    if (m_dialog)
        m_dialog->OnMaterialChanged(flags);
    return LcHandler::OnUpdatePreview(flags);
}

unsigned ZurenderMaterialEditManager::OnDestroyWidget(void *window)
{
    // Only the container's own window goes the framework's way; the
    // editor's destruction is this container's business.
    if (window && window == GetWindow())
        return LcHandler::OnDestroyWidget(window);
    return 0;
}
