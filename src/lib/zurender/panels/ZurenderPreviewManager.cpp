// The material edit dialog's preview container.
// The kit's headers come before Qt's, whose "slots" they would read as a
// macro.
#include "lisesman.h"
#include "sn_api.h"

#include "panels/ZurenderPreviewManager.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcRendererInterface.h"
#include "app/LcOmWaitCursor.h"
#include "registry/LcUSysRegistry.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QWidget>

namespace
{
const LcUSysRegistry::Mode kMode = LcUSysRegistry::Mode(11);
// The drop zone's window style: a visible child taking drags.
constexpr unsigned long long kDropZoneStyle = 0x261;
constexpr LtNat32 kMaterialType = 3;
// The kit's predefined mask of no kind of entity.
_LtEntityMask *const kNoKinds = reinterpret_cast<_LtEntityMask *>(1);
// Only bit 2 means failure; other bits may be set in a result that still counts as made: 1 passes,
// 3 fails. Create returns its own failures with the same bit or'ed in, so its callers can use the
// same test.
bool Failed(unsigned result)
{
    return (result & 2) != 0;
}
} // namespace

ZurenderPreviewManager::ZurenderPreviewManager() = default;

// The zone and the preview are members and outlive this body, so their windows are taken down here
// while both objects still exist.
ZurenderPreviewManager::~ZurenderPreviewManager()
{
    DestroyWidgets();
}

unsigned ZurenderPreviewManager::Create(void *parent, const char *name, unsigned long long flags)
{
    const unsigned made = LcWidget::Create(parent, name, flags | 0x10000);
    if (Failed(made))
        return made;
    // A result without the failure bit is not enough: everything below needs the window as parent,
    // so a missing one is turned into a failure.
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
    // The registry is read once, here. SetPreviewMethod changes only the living preview and does
    // not write the value back.
    m_preview.SetUpdateMethod(unsigned(LcUSysRegistry::GetInt32(kSection, kUpdateMethodKey, 2, kMode)));
    auto *layout = new QGridLayout(GetWindow());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(static_cast<QWidget *>(m_preview.GetWindow()), 0, 0);
    // The drop zone covers the preview (the same cell), above it; it passes
    // the preview's input on.
    const unsigned zone = m_zone.Create(GetWindow(), "", kDropZoneStyle);
    if (Failed(zone) || !m_zone.HasWindow()) {
        DestroyWidgets();
        LcBaseWindow::Reset();
        return zone | 2;
    }
    m_zone.SetManager(this);
    m_zone.SetDZWindow(m_preview.GetWindow());
    const LtNat32 material = kMaterialType;
    m_zone.SetDZEntityFilter(LiEntityMaskOperation(kNoKinds, 0, 1, &material));
    auto *zoneWindow = static_cast<QWidget *>(m_zone.GetWindow());
    layout->addWidget(zoneWindow, 0, 0);
    zoneWindow->raise();
    SetActive(1, 1);
    return 0;
}

// Each half is guarded by HasWindow, so a second call does nothing; Create's failure paths and the
// destructor rely on that. The zone goes first because it lies over the preview and refers to its
// window. Reset runs even when the application no longer knows the widget.
void ZurenderPreviewManager::DestroyWidgets()
{
    if (m_zone.HasWindow()) {
        LcApplication *app = LfApp();
        if (app && app->IsWidgetValid(&m_zone))
            app->DestroyWidget(&m_zone);
        m_zone.Reset();
    }
    if (m_preview.HasWindow()) {
        LcApplication *app = LfApp();
        // A running render must end while the preview still has its window. The wait processes
        // events, so other handlers can run in the middle of this teardown.
        StopRenderer();
        if (app && app->IsWidgetValid(&m_preview))
            app->DestroyWidget(&m_preview);
        m_preview.Reset();
    }
    m_shown = nullptr;
}

// Returns at once when nothing renders. Cancel only asks for the stop, so the loop tests the busy
// state again after each slice of event handling, which lasts at most 10 ms.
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

// The entity is remembered by pointer and not destroyed here. Null skips the change notice but
// still refreshes, and GetShown then returns null.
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

// The results are or'ed together, so a failure bit from the preview, the zone or the base
// survives: 0, 2 and 0 give 2.
unsigned ZurenderPreviewManager::SetActive(int active, int b)
{
    unsigned result = 0;
    if (m_preview.HasWindow())
        result |= m_preview.SetActive(active, b);
    if (m_zone.HasWindow())
        result |= m_zone.SetActive(active, b);
    return result | LcBaseWindow::SetActive(active, b);
}

unsigned ZurenderPreviewManager::OnUpdatePreview(unsigned flags)
{
    UpdatePreview();
    return LcHandler::OnUpdatePreview(flags);
}
