// The plan and section overview bars: the stored overview view, its
// capture after the resize delay, and the context menu's commands.
#include "thumbnail/LcOmThumbnailCtrlBar.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <chrono>

#include "driver/LcNvNavigator.h"
#include "frame/LcOmFrame.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpPlanViewElement.h"
#include "standard/LcOpSectionViewElement.h"
#include "state/LcOpState.h"
#include "text/LcOmDesktopResourceModule.h"
#include "thumbnail/LcOmThumbnail.h"
#include "vector/LcLVec3f.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewpoints/LcOmVPEditDialog.h"

namespace
{

// One fixed look: the menu command that asks for it and the two vectors LcOmThumbnail::LookFrom
// takes. OnCmdMsg finds an entry by its id, CaptureImage by its place in the table.
struct LookCommand
{
    unsigned id;
    double direction[3];
    double up[3];
};
// The order counts: CaptureImage takes entry 0 (top) for a new plan and entry 2 (front) for a new
// section, so an entry put in before those changes the first view of a review. Top and bottom look
// along the y axis, so their up has to be another axis, here -z.
const LookCommand kLooks[] = {
    {LcOmThumbnailCtrlBar::kCmdLookTop, {0, -1, 0}, {0, 0, -1}},
    {LcOmThumbnailCtrlBar::kCmdLookBottom, {0, 1, 0}, {0, 0, -1}},
    {LcOmThumbnailCtrlBar::kCmdLookFront, {0, 0, -1}, {0, 1, 0}},
    {LcOmThumbnailCtrlBar::kCmdLookBack, {0, 0, 1}, {0, 1, 0}},
    {LcOmThumbnailCtrlBar::kCmdLookLeft, {1, 0, 0}, {0, 1, 0}},
    {LcOmThumbnailCtrlBar::kCmdLookRight, {-1, 0, 0}, {0, 1, 0}},
};

LcLVec3f Vec(const double (&v)[3])
{
    return LcLVec3f(v[0], v[1], v[2]);
}

} // namespace

LcOmThumbnailCtrlBar::LcOmThumbnailCtrlBar(Type type) : m_type(type)
{
    setObjectName(type == ePLAN ? QStringLiteral("LcOmThumbnailCtrlBarPlan")
                                : QStringLiteral("LcOmThumbnailCtrlBarSection"));
}

LcOmThumbnailCtrlBar::~LcOmThumbnailCtrlBar()
{
    EndWatch();
}

QString LcOmThumbnailCtrlBar::Title() const
{
    return m_type == ePLAN ? ModuleText(kPlanTitle, "Plan View") : ModuleText(kSectionTitle, "Section View");
}

int LcOmThumbnailCtrlBar::Create(LcOmFrame *frame, unsigned id)
{
    if (!frame)
        return 0;
    // Set before Title() is called, because the title's text is looked up through ModuleText.
    SetResourceModule(frame->GetModule());
    const QString title = Title();
    if (!LcOmResizableControlBar::Create(title.toUtf8().constData(), frame, QSize(kDefaultSize, kDefaultSize),
                                         1, 1, id, 0))
        return 0;
    setWindowTitle(title);
    m_owner = frame;
    m_thumbnail = new LcOmThumbnail(GetClient());
    m_thumbnail->SetFrame(frame);
    m_thumbnail->setGeometry(GetClient()->rect());
    m_thumbnail->show();
    m_delay_timer = new QTimer(this);
    m_delay_timer->setSingleShot(true);
    m_delay_timer->setTimerType(Qt::PreciseTimer);
    m_delay_timer->setInterval(int(kResizeDelayMs));
    // The timer only prompts. The idle update may have drawn the picture already, in which case
    // the pending flag is 0 and nothing happens.
    QObject::connect(m_delay_timer, &QTimer::timeout, this, [this] {
        if (m_capture_pending)
            CaptureImage();
    });
    // aboutToBlock comes each time the event loop runs out of work, which makes it the idle
    // update. The owner is passed as target because a pending capture is tried only for that
    // target.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                         [this] { OnUpdateCmdUI(m_owner, 0); });
    return 1;
}

void LcOmThumbnailCtrlBar::SetState(LcOpState *state)
{
    BeginWatch(state, kWatchMask);
    if (m_thumbnail)
        m_thumbnail->SetState(state);
}

// --- The resize delay

std::int64_t LcOmThumbnailCtrlBar::Now() const
{
    if (m_clock)
        return m_clock();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The delay is kept twice: m_delay_start on the bar's clock decides whether it has passed, and the
// Qt timer merely wakes CaptureImage to ask. A call during a running delay starts both again.
void LcOmThumbnailCtrlBar::RestartDelay()
{
    m_delay_start = Now();
    m_delay_armed = 1;
    if (m_delay_timer)
        m_delay_timer->start();
}

int LcOmThumbnailCtrlBar::HasDelayExpired() const
{
    // Before the first RestartDelay nothing is armed and the delay counts as passed. With a start
    // at 1000, a clock of 1249 gives 249 and still waits, while 1250 gives 250 and lets the
    // capture run.
    return !m_delay_armed || Now() - m_delay_start >= kResizeDelayMs;
}

void LcOmThumbnailCtrlBar::OnClientSize()
{
    LcOmResizableControlBar::OnClientSize();
    if (m_thumbnail)
        m_thumbnail->setGeometry(GetClient()->rect());
    RestartDelay();
    m_capture_pending = 1;
}

void LcOmThumbnailCtrlBar::OnUpdateCmdUI(QWidget *target, int disableIfNoHandler)
{
    LcOmResizableControlBar::OnUpdateCmdUI(target, disableIfNoHandler);
    // Without the frame (a focus change, which may come while the frame is
    // being taken down) only the caption follows.
    if (m_capture_pending && target && target == m_owner)
        CaptureImage();
}

void LcOmThumbnailCtrlBar::showEvent(QShowEvent *event)
{
    LcOmResizableControlBar::showEvent(event);
    // A bar shown again draws what it could not while hidden.
    m_capture_pending = 1;
}

// --- Capturing

double LcOmThumbnailCtrlBar::MainAspectRatio() const
{
    // 0.0, the answer without an active view or viewer, means no ratio to the overview: its
    // picture then fills the whole window.
    LcOmView *view = m_owner ? m_owner->GetActiveOmView() : nullptr;
    LcOmViewViewer *viewer = view ? view->GetViewer() : nullptr;
    return viewer ? viewer->GetAspectMappedCamera().GetAspectRatio() : 0.0;
}

// Every trigger ends here: the timer, the idle update, a notification and the menu. They may call
// at any moment, since the conditions are tested again each time and a refused call only leaves
// the request pending.
void LcOmThumbnailCtrlBar::CaptureImage()
{
    LcOpState *state = GetState();
    if (!state || !m_thumbnail)
        return;
    QWidget *main = m_owner ? static_cast<QWidget *>(m_owner) : QApplication::activeWindow();
    // Both tests are needed: a Qt modal dialog blocks input to the main window without changing
    // its isEnabled().
    const bool mainTakesInput = (!main || main->isEnabled()) && !QApplication::activeModalWidget();
    if (!HasDelayExpired() || !m_thumbnail->isVisible() || !mainTakesInput) {
        m_capture_pending = 1;
        // The delay's timer may end before the delay has passed by the
        // bar's clock: it waits for the rest, or the request would stand
        // until some event woke the idle update.
        if (!HasDelayExpired() && m_delay_timer) {
            const std::int64_t left = kResizeDelayMs - (Now() - m_delay_start);
            // With a start at 1000 and a clock of 1180, 70 ms are left. The lower bound keeps the
            // wait positive if the delay runs out between the test and the subtraction; the upper
            // one holds if the clock steps back. start(int) also changes the timer's interval, so
            // a later plain start() in RestartDelay can fire early, and this branch then waits for
            // the remainder.
            m_delay_timer->start(int(std::clamp<std::int64_t>(left, 1, kResizeDelayMs)));
        }
        return;
    }
    // Read anew at each capture, so a locked ratio follows the main view's shape as of that
    // capture.
    m_thumbnail->SetAspectRatio(m_lock_aspect ? MainAspectRatio() : 0.0);
    if (m_view_needs_setting) {
        const LcOpAnonView *kept =
            m_type == ePLAN ? state->GetCurrentPlanView() : state->GetCurrentSectionView();
        if (kept) {
            m_view = *kept;
        } else if (const LcNvViewPoint *current = state->GetCurrentView()) {
            // No overview kept yet: a look from the top (or the front) of
            // the current view, kept in the review from now on.
            *m_view.EditViewPoint() = *current;
            // LookFrom turns the view the renderer holds, so the copied viewpoint has to be there
            // first. Store then reads the turned view back into m_view.
            m_thumbnail->SetView(&m_view);
            const LookCommand &look = kLooks[m_type == ePLAN ? 0 : 2];
            m_thumbnail->LookFrom(Vec(look.direction), Vec(look.up));
            // Made for the user, not by the user: no step to undo.
            Store(LcOpPluginEnum::ePART_UNDO);
        }
    }
    m_thumbnail->SetView(&m_view);
    m_view_needs_setting = 0;
    // A frame refused, cut short or missing geometry (the review being
    // updated, a pending interaction, the user's input during the capture,
    // geometry a server has not sent yet) leaves the request
    // standing, and the delay's timer tries again even if no event comes to
    // wake the idle update.
    const int whole = m_thumbnail->CaptureImage();
    // The second test is not redundant: CaptureImage also returns 1 for a capture the user
    // cancelled, which may have left the picture incomplete.
    if (!whole || m_thumbnail->WasCaptureInterrupted()) {
        m_capture_pending = 1;
        // Restarting the delay also holds back the idle update, so a capture that keeps failing is
        // tried about every 250 ms and not each time the loop goes idle.
        RestartDelay();
        return;
    }
    m_capture_pending = 0;
    // The marker stands on the new picture.
    if (const LcNvViewPoint *current = state->GetCurrentView())
        m_thumbnail->SetCursor(current);
}

void LcOmThumbnailCtrlBar::StoreView()
{
    Store(0);
}

void LcOmThumbnailCtrlBar::Store(unsigned extraParts)
{
    LcOpState *state = GetState();
    if (!state || !m_thumbnail)
        return;
    // The renderer's view is what gets stored, not m_view as it stood, so callers hand their
    // changes to SetView first. Notify later compares the review's view with this copy.
    m_view = m_thumbnail->GetView();
    const unsigned part =
        m_type == ePLAN ? LcOpPluginEnum::ePART_PLAN_VIEW : LcOpPluginEnum::ePART_SECTION_VIEW;
    // Stays set until the write has ended, so that Notify ignores whatever arrives in between.
    m_storing = 1;
    // When the write is refused the review keeps its old view, but m_view holds the new one and is
    // still drawn. EndWrite belongs to a successful BeginWrite, even if Edit gives no element.
    if (BeginWrite(part | extraParts)) {
        if (m_type == ePLAN) {
            if (LcOpPlanViewElement *element = LcOpPlanViewElement::Edit(state, GetWriteLock()))
                element->Set(m_view);
        } else if (LcOpSectionViewElement *element = LcOpSectionViewElement::Edit(state, GetWriteLock())) {
            element->Set(m_view);
        }
        EndWrite(1);
    }
    m_storing = 0;
    // Left at 1, this would make the next capture replace m_view with the view kept in the review,
    // which after a refused write is the older one.
    m_view_needs_setting = 0;
}

void LcOmThumbnailCtrlBar::LookFrom(const LcLVec3f &direction, const LcLVec3f &up)
{
    if (!m_thumbnail || !GetState())
        return;
    m_thumbnail->SetView(&m_view);
    m_thumbnail->LookFrom(direction, up);
    StoreView();
    CaptureImage();
}

void LcOmThumbnailCtrlBar::UpdateViewpoint()
{
    LcOpState *state = GetState();
    if (!state)
        return;
    m_storing = 1;
    if (BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW)) {
        if (LcOpCurrentViewElement *element = LcOpCurrentViewElement::Edit(state, GetWriteLock()))
            element->Set(m_view);
        EndWrite(1);
    }
    m_storing = 0;
}

void LcOmThumbnailCtrlBar::OnUseCurrentImage()
{
    LcOpState *state = GetState();
    if (!state || !m_thumbnail)
        return;
    // Viewpoint and clip planes are taken separately; whichever the review lacks keeps its earlier
    // value in m_view.
    if (const LcNvViewPoint *current = state->GetCurrentView())
        *m_view.EditViewPoint() = *current;
    if (const LcOaClipPlaneSet *planes = state->GetCurrentClipPlane())
        *m_view.EditClipPlanes() = *planes;
    m_thumbnail->SetView(&m_view);
    StoreView();
    CaptureImage();
}

void LcOmThumbnailCtrlBar::OnLockAspectRatio()
{
    m_lock_aspect = !m_lock_aspect;
    // The ratio decides the size of the picture, so a change shows only after a new capture.
    CaptureImage();
}

void LcOmThumbnailCtrlBar::EditViewpoint()
{
    LcOmView *view = m_owner ? m_owner->GetActiveOmView() : nullptr;
    LcOmViewViewer *viewer = view ? view->GetViewer() : nullptr;
    LcNvNavigator *nav = viewer ? viewer->GetNavigator() : nullptr;
    if (!nav || !GetState())
        return;
    const QString title = Title();
    // The dialog works on the main view's navigator, which is lent to the overview's viewpoint for
    // the time it is open.
    nav->PreEdit();
    // A copy, not a reference, since the next call replaces the navigator's viewpoint.
    const LcNvViewPoint remembered = nav->GetViewPoint();
    nav->SetViewPoint(m_view.GetViewPoint());
    LcNvViewPoint edited = nav->GetViewPoint();
    const int accepted = LcOmVPEditDialog::RunModal(&edited, GetState(), nav, title, nullptr);
    // Put back whether the dialog was accepted or cancelled, and before PostEdit, so the edit
    // closes with the main camera where it was. The result lives only in edited, and cancelling
    // leaves m_view unchanged.
    nav->SetViewPoint(remembered);
    nav->PostEdit(0);
    if (!accepted)
        return;
    *m_view.EditViewPoint() = edited;
    m_thumbnail->SetView(&m_view);
    StoreView();
    CaptureImage();
}

// --- Watching

void LcOmThumbnailCtrlBar::Notify(unsigned parts, Access)
{
    if (m_storing)
        return;
    const unsigned own =
        m_type == ePLAN ? LcOpPluginEnum::ePART_PLAN_VIEW : LcOpPluginEnum::ePART_SECTION_VIEW;
    // The other overview's part is not looked at: a plan bar does not redraw for a new section
    // view. Changed models always call for a new picture, even when the stored view is the same.
    if (parts & (kPartModels | own)) {
        LcOpState *state = GetState();
        const LcOpAnonView *kept = !state            ? nullptr
                                   : m_type == ePLAN ? state->GetCurrentPlanView()
                                                     : state->GetCurrentSectionView();
        // The view the bar stored itself is no news.
        if (!(parts & kPartModels) && kept && *kept == m_view)
            return;
        m_view_needs_setting = 1;
        // The writer still holds the state, and nothing can be drawn from
        // it until the notification is over: the capture runs right after.
        m_capture_pending = 1;
        // Several notifications in a row queue several calls; once one has drawn the picture the
        // rest find nothing pending. During a resize delay the call leaves the work to the timer.
        QTimer::singleShot(0, this, [this] {
            if (m_capture_pending)
                CaptureImage();
        });
    } else if (parts & LcOpPluginEnum::ePART_CURRENT_VIEW) {
        LcOpState *state = GetState();
        const LcNvViewPoint *current = state ? state->GetCurrentView() : nullptr;
        // While a capture is pending the marker is left alone, because the matrices still belong
        // to the old picture. CaptureImage places it once the new one is whole.
        if (current && !m_capture_pending && m_thumbnail)
            m_thumbnail->SetCursor(current);
    }
}

// --- The context menu

int LcOmThumbnailCtrlBar::OnCmdMsg(unsigned id)
{
    if (!m_menu_up)
        return 0;
    for (const LookCommand &look : kLooks)
        if (look.id == id) {
            LookFrom(Vec(look.direction), Vec(look.up));
            return 1;
        }
    switch (id) {
    case kCmdCapture:
        CaptureImage();
        return 1;
    case kCmdUseCurrent:
        OnUseCurrentImage();
        return 1;
    case kCmdLockAspect:
        OnLockAspectRatio();
        return 1;
    case kCmdEditViewpoint:
        EditViewpoint();
        return 1;
    case kCmdUpdateViewpoint:
        UpdateViewpoint();
        return 1;
    default:
        return 0;
    }
}

int LcOmThumbnailCtrlBar::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    if (!m_menu_up || !cmdUI || cmdUI->GetID() != kCmdLockAspect)
        return 0;
    cmdUI->Enable(true);
    cmdUI->SetCheck(m_lock_aspect ? 1 : 0);
    return 1;
}

void LcOmThumbnailCtrlBar::OnContextMenu(const QPoint &global)
{
    const LcOmDesktopResourceModule *module = GetResourceModule();
    LcOmDesktopResourceModule::Menu resource;
    QMenu menu(this);
    const QString title = Title();
    QAction *heading = menu.addAction(title);
    // Id 0 marks the heading as no command: choosing it closes the menu and runs nothing.
    heading->setData(0u);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    menu.setDefaultAction(heading);
    menu.addSeparator();
    // If the resource cannot be loaded or is empty, the menu still opens with its heading alone.
    if (module && module->LoadMenu(kContextMenu, &resource) && !resource.items.empty() &&
        resource.items.front().popup)
        LcOmDesktopResourceModule::BuildMenu(resource.items.front().items, &menu);
    m_menu_up = 1;
    for (QAction *action : menu.actions()) {
        bool ok = false;
        const unsigned id = action->data().toUInt(&ok);
        if (ok && id == kCmdLockAspect) {
            action->setCheckable(true);
            action->setChecked(m_lock_aspect != 0);
        }
    }
    QAction *chosen = menu.exec(global);
    if (chosen) {
        bool ok = false;
        const unsigned id = chosen->data().toUInt(&ok);
        if (ok && id != 0)
            OnCmdMsg(id);
    }
    // Cleared only after the chosen command has run, because OnCmdMsg turns every command away
    // while this is 0.
    m_menu_up = 0;
}

void LcOmThumbnailCtrlBar::contextMenuEvent(QContextMenuEvent *event)
{
    OnContextMenu(event->globalPos());
    event->accept();
}
