// The texture-space editor container.
#include "panels/ZurenderTextureEditManager.h"

#include "Api/LcApplication.h"
#include "panels/ZurenderMaterialEditDialog.h"
#include "panels/ZurenderPreviewManager.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace
{
// Builds a container window with one shader editor filling it, takes both down again, and passes
// the editor's change reports on. Create makes the window before the editor, because the editor
// needs it as parent, and undoes both if the editor fails. An entity reaches the editor through
// SetEditedEntity once its window exists. Results are bit sets in which 2 means failure, which is
// what this test reads.
bool Failed(unsigned result)
{
    return (result & 2) != 0;
}
} // namespace

ZurenderTextureEditManager::ZurenderTextureEditManager() = default;

ZurenderTextureEditManager::~ZurenderTextureEditManager()
{
    // Within a destructor the virtual call runs this class's own version, so an override in a
    // derived class is not reached from here.
    DestroyWidgets();
}

unsigned ZurenderTextureEditManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags | 0x10000);
    if (Failed(made))
        return made;
    // A creation that reports no failure can still leave no window; setting bit 2 makes the
    // caller's failure test catch that too.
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

unsigned ZurenderTextureEditManager::CreateWidgets()
{
    const unsigned result = m_editor.Create(GetWindow(), "", kWidgetStyle);
    if (Failed(result))
        return result;
    m_editor.SetShaderEditorType(kTextureSpaceClass);
    m_editor.SetLevel(eSHADER_EDITOR_LEVEL_INTERMEDIATE);
    m_editor.EnableAlwaysApplyChanges(1);
    m_editor.ShowShaderCombo(0);
    return result;
}

unsigned ZurenderTextureEditManager::DestroyWidgets()
{
    if (m_editor.HasWindow()) {
        // The editor goes now, while the container around it is whole.
        QPointer<QWidget> window = m_editor.GetWindow();
        // DestroyWidget may delete the Qt window itself. The QPointer then turns null and the
        // delete below does nothing, so the window is not deleted twice.
        LcApplication *app = LfApp();
        if (app && app->IsWidgetValid(&m_editor))
            app->DestroyWidget(&m_editor);
        delete window.data();
        m_editor.Reset();
    }
    return 0;
}

void ZurenderTextureEditManager::SetEditedEntity(_LtEntity *entity)
{
    m_entity = entity;
    if (m_editor.HasWindow())
        m_editor.SetEntity(entity, 1);
}

unsigned ZurenderTextureEditManager::OnUpdatePreview(unsigned flags)
{
    // Either receiver may be null: the texture-space edit dialog sets neither.
    if (m_preview)
        m_preview->OnUpdatePreview(flags);
    if (m_dialog)
        m_dialog->OnMaterialChanged(flags);
    return LcHandler::OnUpdatePreview(flags);
}
