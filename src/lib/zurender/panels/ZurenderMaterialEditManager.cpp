// The material edit dialog's material container.
#include "panels/ZurenderMaterialEditManager.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderPreviewManager.h"
#include "registry/LcUSysRegistry.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace
{
// Builds the container's widgets and passes on what they report. Create makes the container's
// window and has CreateWidgets make the editor of the mode, plus the scale in pages mode;
// SetEditedEntity then shows a material in both. Changes come back through OnUpdatePreview, which
// tells the preview manager before the dialog. The mode has to be set before Create, because
// GetEditor reads it at each call while only the editor chosen at creation gets a window.
const LcUSysRegistry::Mode kMode = LcUSysRegistry::Mode(11);
// Framework error bits: bit 2 is a failure.
bool Failed(unsigned result)
{
    return (result & 2) != 0;
}
} // namespace

ZurenderMaterialEditManager::ZurenderMaterialEditManager() = default;

LcWidget &ZurenderMaterialEditManager::GetEditor()
{
    return m_pages_mode ? static_cast<LcWidget &>(m_material) : static_cast<LcWidget &>(m_shader);
}

ZurenderMaterialEditManager::~ZurenderMaterialEditManager()
{
    // The member widgets still exist here, since members are destroyed after this body. A virtual
    // call from a destructor runs this class's version, not an override's.
    DestroyWidgets();
}

int ZurenderMaterialEditManager::ClampLevel(int stored)
{
    // A stored 0 or -4 gives 1, 2 stays 2, and 7 gives 3.
    return std::clamp(stored, 1, 3);
}

unsigned ZurenderMaterialEditManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags | 0x30000);
    if (Failed(made))
        return made;
    // No failure bit but no window either: bit 2 is added so that a caller testing that bit alone
    // sees the failure.
    if (!HasWindow())
        return made | 2;
    SetUp(GetWindow());
    const unsigned widgets = CreateWidgets();
    // The widgets' windows are children of the container's, so they go before Reset. Bit 2 is
    // forced in because CreateWidgets may report success while the editor has no window.
    if (Failed(widgets) || !GetEditor().HasWindow()) {
        DestroyWidgets();
        LcBaseWindow::Reset();
        return widgets | 2;
    }
    auto *layout = new QVBoxLayout(GetWindow());
    layout->setContentsMargins(0, 0, 0, 0);
    // The scale takes a tenth of the height above the editor.
    if (m_scale.HasWindow())
        layout->addWidget(m_scale.GetWindow(), 1);
    layout->addWidget(GetEditor().GetWindow(), m_scale.HasWindow() ? 9 : 0);
    SetActive(1, 1);
    return 0;
}

unsigned ZurenderMaterialEditManager::CreateWidgets()
{
    const unsigned result = GetEditor().Create(GetWindow(), "", kWidgetStyle);
    if (Failed(result))
        return result;
    if (m_pages_mode) {
        m_level = 0;
        const unsigned scale = m_scale.Create(GetWindow(), "", kWidgetStyle);
        // The editor exists already at this point; Create removes it when it sees the failure.
        if (Failed(scale))
            return scale;
        LcWidgetMaterialEditorPages *pages = m_material.GetMaterialEditorPages();
        for (LcWidgetShaderEditor *editor :
             {pages->GetColourEditor(), pages->GetReflectanceEditor(), pages->GetTransparencyEditor(),
              pages->GetDisplacementEditor(), pages->GetTextureSpaceEditor()})
            if (editor)
                editor->EnableAlwaysApplyChanges(1);
        pages->SetActivePage(0);
        return result;
    }
    m_level = ClampLevel(LcUSysRegistry::GetInt32(kSection, kLevelKey, 1, kMode));
    m_shader.SetShaderArgLevel(static_cast<unsigned>(m_level));
    m_shader.ShowAllMaterialShaders(1);
    m_shader.EnableAlwaysApplyChanges(1);
    return result;
}

unsigned ZurenderMaterialEditManager::DestroyWidgets()
{
    LcApplication *app = LfApp();
    for (LcWidget *widget : {static_cast<LcWidget *>(&m_shader), static_cast<LcWidget *>(&m_material),
                             static_cast<LcWidget *>(&m_scale)}) {
        // Visiting all three and skipping those without a window lets one loop serve both modes.
        if (!widget->HasWindow())
            continue;
        // The editor goes now, while the container around it is whole.
        QPointer<QWidget> window = widget->GetWindow();
        if (app && app->IsWidgetValid(widget))
            app->DestroyWidget(widget);
        // If the framework deleted the window, the QPointer is null by now and this delete does
        // nothing; otherwise the window is deleted here.
        delete window.data();
        widget->Reset();
    }
    return 0;
}

void ZurenderMaterialEditManager::SetEditedEntity(_LtEntity *entity)
{
    if (m_scale.HasWindow())
        m_scale.SetEntity(entity, 1);
    if (GetEditor().HasWindow())
        GetEditor().SetEntity(entity, 1);
}

unsigned ZurenderMaterialEditManager::OnUpdatePreview(unsigned flags)
{
    if (m_preview)
        m_preview->OnUpdatePreview(flags);
    if (m_dialog)
        m_dialog->OnMaterialChanged(flags);
    return LcHandler::OnUpdatePreview(flags);
}

// The null test matters: without it, a null window would equal the GetWindow of a container that
// has none and reach the base handler.
unsigned ZurenderMaterialEditManager::OnDestroyWidget(void *window)
{
    // Only the container's own window goes the framework's way; the
    // editor's destruction is this container's business.
    if (window && window == GetWindow())
        return LcHandler::OnDestroyWidget(window);
    return 0;
}
