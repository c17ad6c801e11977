// The material edit dialog's preview container.
#include "panels/ZurenderPreviewManager.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcRendererInterface.h"
#include "app/LcOmWaitCursor.h"
#include "registry/LcUSysRegistry.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

namespace
{
const LcUSysRegistry::Mode kMode = LcUSysRegistry::Mode(11);
bool Failed(unsigned result)
{
    return (result & 2) != 0;
}
} // namespace

ZurenderPreviewManager::ZurenderPreviewManager() = default;

ZurenderPreviewManager::~ZurenderPreviewManager()
{
    DestroyWidgets();
}

unsigned ZurenderPreviewManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags | 0x10000);
    if (Failed(made))
        return made;
    if (!HasWindow())
        return made | 2;
    SetUp(GetWindow());
    const unsigned preview = m_preview.Create(GetWindow(), "", 609);
    if (Failed(preview) || !m_preview.HasWindow()) {
        DestroyWidgets();
        LcBaseWindow::Reset();
        return preview | 2;
    }
    m_preview.SetPreviewToolBarStyle(kToolBarStyle);
    m_preview.SetSessionViewStyle(kSessionViewStyle);
    m_preview.EnableMenu(0);
    m_preview.SetMouseAction(0);
    m_preview.SetPreviewObject(kPreviewObject);
    m_preview.SetUpdateMethod(unsigned(LcUSysRegistry::GetInt32(kSection, kUpdateMethodKey, 2, kMode)));
    auto *layout = new QVBoxLayout(GetWindow());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_preview.GetWindow());
    SetActive(1, 1);
    return 0;
}

void ZurenderPreviewManager::DestroyWidgets()
{
    if (m_preview.HasWindow()) {
        LcApplication *app = LfApp();
        StopRenderer();
        if (app && app->IsWidgetValid(&m_preview))
            app->DestroyWidget(&m_preview);
        m_preview.Reset();
    }
    m_shown = nullptr;
}

void ZurenderPreviewManager::StopRenderer()
{
    LcApplication *app = LfApp();
    LcRendererInterface *renderer = app ? app->GetRenderer() : nullptr;
    if (!renderer || !renderer->IsBusy())
        return;
    renderer->Cancel();
    while (renderer->IsBusy())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void ZurenderPreviewManager::UpdatePreview()
{
    if (m_preview.HasWindow())
        m_preview.Refresh(0);
}

void ZurenderPreviewManager::ShowMaterial(_LtEntity *entity)
{
    LcOmWaitCursor wait;
    if (LcApplication *app = LfApp(); app && entity)
        app->EntityChanged(entity, kShownChange);
    UpdatePreview();
    m_shown = entity;
}

unsigned ZurenderPreviewManager::SetPreviewMethod(unsigned method)
{
    const unsigned result = m_preview.SetUpdateMethod(method);
    if (result == 0)
        UpdatePreview();
    return result;
}

unsigned ZurenderPreviewManager::GetPreviewMethod()
{
    return m_preview.HasWindow() ? m_preview.GetUpdateMethod() : 0;
}

unsigned ZurenderPreviewManager::SetActive(int active, int b)
{
    unsigned result = 0;
    if (m_preview.HasWindow())
        result |= m_preview.SetActive(active, b);
    return result | LcBaseWindow::SetActive(active, b);
}

unsigned ZurenderPreviewManager::OnUpdatePreview(unsigned flags)
{
    UpdatePreview();
    return LcHandler::OnUpdatePreview(flags);
}
