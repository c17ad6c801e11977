/*
 * Brings the session's geometry up to date for a render of the review's view that the application
 * started itself, and gives it back afterwards. OnRenderView decides whether the render qualifies
 * and sets m_synced; the duration report, the next render or the destructor ends it through
 * Release.
 */
#include "panels/ZurenderReviewRenderSync.h"

#include "Api/LcApplication.h"
#include "Utils/LcGuiWaitScope.h"
#include "panel/ZurenderDialog.h"
#include "panels/ZurenderDialogBar.h"
#include "session/ZurenderSession.h"
#include "view/ZurenderSessionView.h"

#include "lisesman.h"

#include <QCoreApplication>
#include <QThread>

#include <cstring>

namespace
{
constexpr LtNat32 kViewKitView = 0xB0800D, kNameVariable = 0x8001;
constexpr LtNat32 kSessionViewType = 11;

// Only a status of 0 counts here, whereas Name below tests bit 2 alone.
void *KitView(_LtEntity *view)
{
    LtData value{};
    return view && LiEntityGetVariable(view, kViewKitView, &value) == 0 ? value.value.ptr : nullptr;
}

const char *Name(_LtEntity *entity)
{
    LtData value{};
    return entity && !(LiEntityGetVariable(entity, kNameVariable, &value) & 2) ? value.value.str : nullptr;
}
} // namespace

ZurenderReviewRenderSync::~ZurenderReviewRenderSync()
{
    Release();
}

bool ZurenderReviewRenderSync::IsReviewView(_LtEntity *view) const
{
    ZurenderSessionView *own = m_bar ? m_bar->GetSessionView() : nullptr;
    _LtEntity *entity = own ? own->GetEntity() : nullptr;
    if (!view || !entity)
        return false;
    if (view == entity)
        return true;
    // Another entity still counts as the review's view when it is a session view of the same name.
    // A view without a name never matches this way.
    const char *name = Name(view), *ownName = Name(entity);
    return LiEntityGetType(view, nullptr) == kSessionViewType && name && ownName &&
           std::strcmp(name, ownName) == 0;
}

void ZurenderReviewRenderSync::OnRenderView(_view_config *config)
{
    LcRenderInfoHandler::OnRenderView(config);
    // A render left without its duration report gives its geometry back
    // before the next.
    Release();
    LcApplication *app = LfApp();
    // Beyond null checks, this lets through only renders on the application's main thread, inside
    // a wait scope and not run by the dock bar itself.
    if (!m_bar || !app || !config || ZurenderDialogBar::IsRendering() || !LcGuiWaitScope::Waiting() ||
        !QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    // The view the application's render calls were given, when it is the
    // one this render draws (a preview gives the renderer its own).
    _LtEntity *view = app->GetRenderSessionView();
    // config is not null here, so a view without a kit view fails the comparison.
    if (KitView(view) != static_cast<void *>(config) || !IsReviewView(view))
        return;
    ZurenderSession *session = m_bar->GetSession();
    // Geometry that is already built was not made here, so m_synced stays false and Release leaves
    // it alone.
    if (!session || session->IsGeometryBuilt())
        return;
    m_bar->SyncSessionForRender(0);
    m_synced = true;
    ++m_syncs;
}

unsigned ZurenderReviewRenderSync::SetRenderingInfo(unsigned type, double value)
{
    const unsigned result = LcRenderInfoHandler::SetRenderingInfo(type, value);
    if (type == kDuration)
        Release();
    return result;
}

void ZurenderReviewRenderSync::Release()
{
    if (!m_synced)
        return;
    // Cleared before the call, so each sync is released once even if Release is entered again.
    m_synced = false;
    if (m_bar)
        m_bar->ReleaseSessionGeometry();
}
