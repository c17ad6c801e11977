#pragma once
// LcOmThumbnailCtrlBar: the dock bar that holds one overview (LcOmThumbnail)
// of the model, a plan or a section, keeps the overview's view and offers
// its context menu.
//
// The overview's view is kept in the review as its plan view or its section
// view, so it travels with the document; a review without one gets a look
// from the top (plan) or the front (section) of its current view, stored at
// once. The view can be set from six fixed directions, from the current
// view or through the viewpoint edit dialog, and copied back to the current
// view.
//
// Capturing (drawing the overview) waits: a resize restarts a delay of
// kResizeDelayMs, and nothing is drawn until it has passed, while the bar is
// hidden, or while the main window does not take input (a modal dialog);
// a capture that could not run, or whose frame was refused, cut short or
// drawn without geometry still on its way from a server (the picture shows
// what has come), stays pending and the next idle update, or the delay's
// timer, tries again. The delay is measured on a clock tests can
// replace. GUI thread only.

#include <QPointer>

#include <cstdint>
#include <functional>

#include "bars/LcOmBar.h"
#include "bars/LcOmResizableControlBar.h"
#include "cmd/LcOmCmdRouter.h"
#include "views/LcOpAnonView.h"
#include "watcher/LcOpStateWatcher.h"

class LcLVec3f;
class LcOmFrame;
class LcOmThumbnail;
class QTimer;

class LcOmThumbnailCtrlBar : public LcOmResizableControlBar,
                             public LcOmBar<LcOmThumbnailCtrlBar>,
                             public LcOpStateWatcher,
                             public LcOmCmdHandler
{
public:
    static constexpr const char *kComponentName = "LcOmThumbnailCtrlBar";
    static constexpr const char *kComponentSource = "src/lib/zugui/LcOmThumbnailCtrlBar";
    // The bar's component, not the state watcher's.
    using LcOmBar::Initialise;
    using LcOmBar::IsInitialised;
    using LcOmBar::Terminate;
    enum Type
    {
        ePLAN = 0,
        eSECTION = 1
    };

    // Titles, the context menu and the commands of its entries.
    static constexpr unsigned kPlanTitle = 13097;
    static constexpr unsigned kSectionTitle = 13098;
    static constexpr unsigned kContextMenu = 13068;
    static constexpr unsigned kCmdCapture = 43169;
    static constexpr unsigned kCmdUseCurrent = 43170;
    static constexpr unsigned kCmdLookTop = 43171;
    static constexpr unsigned kCmdLookBottom = 43172;
    static constexpr unsigned kCmdLookFront = 43173;
    static constexpr unsigned kCmdLookBack = 43174;
    static constexpr unsigned kCmdLookLeft = 43175;
    static constexpr unsigned kCmdLookRight = 43176;
    static constexpr unsigned kCmdLockAspect = 43177;
    static constexpr unsigned kCmdEditViewpoint = 43178;
    static constexpr unsigned kCmdUpdateViewpoint = 43182;
    // The watch: the current view, the plan and section views, the loaded
    // models.
    static constexpr unsigned kWatchMask = 0x20700;
    static constexpr unsigned kPartModels = 0x20000;
    // No capture until this long after the last resize: a drag of the bar's
    // edge must not draw the model at every step.
    static constexpr std::int64_t kResizeDelayMs = 250;
    // The bar's first size.
    static constexpr int kDefaultSize = 80;

    explicit LcOmThumbnailCtrlBar(Type type = ePLAN);
    ~LcOmThumbnailCtrlBar() override;

    using LcOmResizableControlBar::Create;
    // Makes the bar on frame with its title and the overview window; 0
    // without a frame.
    int Create(LcOmFrame *frame, unsigned id);
    // Starts watching the state and hands it to the overview.
    void SetState(LcOpState *state);

    Type GetType() const { return m_type; }
    void SetType(Type type) { m_type = type; }
    LcOmThumbnail *GetThumbnail() const { return m_thumbnail; }
    const LcOpAnonView &GetStoredView() const { return m_view; }

    // Draws the overview when the delay has passed, the overview shows and
    // the main window takes input; else, or when the picture could not be
    // drawn whole, the capture stays pending.
    void CaptureImage();
    // The overview looks from direction with up (given about the world up),
    // is stored and captured.
    void LookFrom(const LcLVec3f &direction, const LcLVec3f &up);
    // The overview's view into the review's plan or section view.
    void StoreView();
    // The current view of the review takes the overview's view.
    void UpdateViewpoint();
    // The overview takes the review's current view.
    void OnUseCurrentImage();
    void OnLockAspectRatio();
    // The overview's viewpoint through the viewpoint edit dialog.
    void EditViewpoint();

    int IsCapturePending() const { return m_capture_pending; }
    int IsAspectLocked() const { return m_lock_aspect; }
    int IsViewNeedsSetting() const { return m_view_needs_setting; }
    int IsMenuUp() const { return m_menu_up; }
    // 1 once kResizeDelayMs have passed since the last resize.
    int HasDelayExpired() const;

    // Milliseconds of a monotonic clock; the steady clock unless set.
    void SetClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

    // LcOpNotify
    void Notify(unsigned parts, Access access) override;
    // LcOmCmdHandler: the menu's commands, only while the menu is up.
    int OnCmdMsg(unsigned id) override;
    int OnUpdateCmdUI(LcOmCmdUI *cmdUI) override;
    // The idle update with the frame as target: a pending capture is tried.
    void OnUpdateCmdUI(QWidget *target, int disableIfNoHandler) override;
    void OnClientSize() override;
    // Shows the context menu at global and runs its choice.
    void OnContextMenu(const QPoint &global);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The bar's title: the plan or the section view's.
    QString Title() const;
    // The overview's view into the review, with the parts of the request
    // added (ePART_UNDO: no undo record).
    void Store(unsigned extraParts);
    std::int64_t Now() const;
    void RestartDelay();
    double MainAspectRatio() const;

    Type m_type;
    int m_capture_pending = 1;
    std::int64_t m_delay_start = 0;
    int m_delay_armed = 0;
    int m_menu_up = 0;
    int m_lock_aspect = 0;
    int m_view_needs_setting = 1;
    // The bar's own writes are not news to it.
    int m_storing = 0;
    LcOmThumbnail *m_thumbnail = nullptr;
    LcOpAnonView m_view;
    LcOmFrame *m_owner = nullptr;
    QTimer *m_delay_timer = nullptr;
    std::function<std::int64_t()> m_clock;
};
