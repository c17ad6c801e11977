// The kit's driver header comes before Qt's, whose "slots" it would
// read as a macro.
#include "dr_drivr.h"

#include "CWidgets/LcPreviewWindow.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcRendererInterface.h"
#include "Api/LfRouting.h"

#include "lidrvwin.h"
#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace
{
// The application's current session view, a kit session variable.
constexpr unsigned kCurrentSessionView = 0xC0880B;
// Values written at creation: the session view's update methods.
constexpr unsigned kUpdateMethod = 0xB08014, kQuickMethod = 0xB08021, kMoveMethod = 0xB08022;
constexpr unsigned kUpdateMethodValue = 0x200001, kQuickMethodValue = 0x6F0001, kMoveMethodValue = 0x720005;
// Render flags: the standard render, the two other kinds, and showing.
constexpr unsigned kStandard = 0x1, kShowDone = 0x2, kShowAll = 0x4, kKindTwo = 0x8, kKindOne = 0x10;
// kAnyRender is all five flags together (1 + 2 + 4 + 8 + 16 = 0x1F). kStartsRender leaves out the
// two showing flags, so 0x2 and 0x4 alone never start a render.
constexpr unsigned kAnyRender = 0x1F, kStartsRender = 0x19;
// The application's metric of renders on the calling thread.
constexpr unsigned kSyncMetric = 6;
// View handles up to this value are the kit's predefined views.
constexpr uintptr_t kLastPredefinedView = 24;
// The session view changed (for LcApplication::EntityChanged and the
// parent's LFM_UpdateEntityChanged).
constexpr unsigned kViewChanged = 0x100000;
// The paint-retry period, and every how many ticks it paints.
constexpr int kRetryMs = 100, kRetryEvery = 3;

// A predefined view is a small number in a pointer's clothes and must not be followed or freed.
// Null counts as one too, so CopyOf hands null back and DestroyView ignores it.
bool Predefined(_LtView *view)
{
    return reinterpret_cast<uintptr_t>(view) <= kLastPredefinedView;
}

// The caller owns the result and gives it back through DestroyView, which knows the predefined
// handles that were not really copied.
_LtView *CopyOf(_LtView *view)
{
    return Predefined(view) ? view : LiViewCopy(view);
}

void DestroyView(_LtView *view)
{
    if (!Predefined(view))
        LiViewDestroy(view);
}

// The kit's mouse mode of a framework mouse mode.
unsigned KitMode(int mode)
{
    // The two numberings agree for many modes but not for all: 6 and 7 change places, and 16, 17
    // and 18 become 14, 16 and 15. Framework numbers must therefore go through here before they
    // reach the kit.
    switch (mode) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 10:
    case 12:
    case 13:
        return static_cast<unsigned>(mode);
    case 6:
        return 7;
    case 7:
        return 6;
    case 14:
        return 22;
    case 15:
        return 21;
    case 16:
        return 14;
    case 17:
        return 16;
    case 18:
        return 15;
    // Mode 1 ends here, and so does any mode without a case, such as kMenu (11). Mode 0 would
    // become 1 as well, which is why SetKitMouseMode handles it before calling.
    default:
        return 1;
    }
}

// The pointer shape of a mode's drag; false for a mode that keeps the
// cursor it has.
bool DragCursor(int mode, Qt::CursorShape *shape)
{
    switch (mode) {
    case 1:
    case 17:
        *shape = Qt::ClosedHandCursor; // turning
        return true;
    case 3:
    case 16:
        *shape = Qt::SizeVerCursor; // zooming
        return true;
    case 5:
    case 18:
        *shape = Qt::SizeHorCursor; // rolling
        return true;
    case 12:
        *shape = Qt::PointingHandCursor;
        return true;
    case 2:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 13:
        *shape = Qt::SizeAllCursor;
        return true;
    default:
        return false;
    }
}
} // namespace

// Null comes back only when the record itself cannot be allocated. Without a driver, a window or
// an idle renderer the record still exists with m_sessionView null, so the methods test that field
// before they use the kit.
LcPreviewWindow *LcPreviewWindow::Create(LcRendererInterface *renderer, QWidget *window, _LtDriver *driver)
{
    auto *record = new (std::nothrow) LcPreviewWindow;
    if (!record)
        return nullptr;
    record->m_window = window;
    record->m_driver = driver;
    record->m_renderer = renderer;
    record->m_paintRetry.setInterval(kRetryMs);
    // The timer is a member of the record, so the connection ends with it and the captured pointer
    // cannot outlive the record.
    QObject::connect(&record->m_paintRetry, &QTimer::timeout, [record] {
        // With a tick every 100 ms and a paint on every third, a retry comes about every 300 ms.
        if (++record->m_retryTicks % kRetryEvery == 0)
            record->Paint(0);
    });

    // The view: the application's current session view's, else a new one.
    _LtView *view = nullptr;
    // Bit 2 in the answer of LiEntityGetVariable is taken as a failed read, here and in the rest
    // of the file. The view found is copied, since the record later destroys what it holds.
    if (_LtEntity *session = LiSessionGet()) {
        LtData current{};
        if (!(LiEntityGetVariable(session, kCurrentSessionView, &current) & 2) && current.value.ptr) {
            LtData shown{};
            if (!(LiEntityGetVariable(static_cast<_LtEntity *>(current.value.ptr), kViewVariable, &shown) &
                  2) &&
                shown.value.ptr)
                view = CopyOf(static_cast<_LtView *>(shown.value.ptr));
        }
    }
    if (!view)
        view = LiViewCreate();
    // Both fields start with the same handle. Code that destroys one must first compare it with
    // the other, or the view would be freed twice.
    record->m_firstView = record->m_secondView = view;

    // The cancel may leave the renderer busy, so the next line asks again, and a busy renderer
    // means no session view is made.
    record->CancelRender();
    if (driver && window && record->RendererIdle()) {
        // The session view is given a bare pointer to this host, so the host has to live longer
        // than the session view.
        record->m_host = std::make_unique<LtWinDrvWindow>();
        record->m_host->widget = window;
        _LtView *copy = view ? CopyOf(view) : nullptr;
        record->m_ownView = LiEntityCreateSessionView(nullptr, nullptr, driver, record->m_host.get(), copy);
        if (copy)
            DestroyView(copy);
        record->m_sessionView = record->m_ownView;
    }
    if (record->m_sessionView) {
        // The view is cleared first and set again by SetViewKind below: with kind 13 and m_useView
        // on, that call writes m_secondView.
        const LtData none = RlDataPointer(nullptr);
        LiEntitySetVariable(record->m_sessionView, kViewVariable, &none);
        record->SetKitMouseMode(record->m_modes[kLeft]);
        // m_sessionView must be set by now, because UpdateSize writes the sizes to the kit only
        // when there is one.
        record->UpdateSize();
        const LtData quick = RlDataNat32(kQuickMethodValue, LtTypeEnum);
        const LtData move = RlDataNat32(kMoveMethodValue, LtTypeEnum);
        const LtData update = RlDataNat32(kUpdateMethodValue, LtTypeEnum);
        LiEntitySetVariable(record->m_sessionView, kQuickMethod, &quick);
        LiEntitySetVariable(record->m_sessionView, kMoveMethod, &move);
        LiEntitySetVariable(record->m_sessionView, kUpdateMethod, &update);
        record->SetFlagBits(kViewSet, true);
        record->SetViewKind(record->m_viewKind, 0);
    }
    return record;
}

// The session view goes first, while m_host still exists; the members are released only after this
// body. A session view given through SetSessionView is not destroyed here, nor is an own one
// dropped with ForgetOwnSessionView.
LcPreviewWindow::~LcPreviewWindow()
{
    m_paintRetry.stop();
    if (m_ownView)
        LiEntityDestroy(m_ownView);
    if (m_firstView && m_firstView != m_secondView)
        DestroyView(m_firstView);
    if (m_secondView)
        DestroyView(m_secondView);
}

void LcPreviewWindow::Note(const char *what, int a, int b, int c) const
{
    if (m_observer)
        m_observer(what, a, b, c);
}

bool LcPreviewWindow::RendererIdle() const
{
    // No renderer counts as idle, so a record without one can still have a session view and paint.
    return !m_renderer || !m_renderer->IsBusy();
}

// Callers that need the renderer free ask RendererIdle again afterwards instead of relying on the
// cancel.
void LcPreviewWindow::CancelRender()
{
    if (m_renderer && m_renderer->IsBusy())
        m_renderer->Cancel();
}

void LcPreviewWindow::SetFlagBits(unsigned bits, bool set)
{
    if (!m_sessionView)
        return;
    // The write mode travels in the same word as the bits: kViewSet is switched on with 0x40000004
    // and off with 0x80000004.
    const LtData value = RlDataNat32(bits | (set ? kSetBits : kClearBits), LtTypeBitfield);
    LiEntitySetVariable(m_sessionView, kFlagsVariable, &value);
}

// A result of 0 can mean that no flag is set, that there is no session view or that the read
// failed.
unsigned LcPreviewWindow::GetSessionViewFlags() const
{
    LtData value{};
    if (!m_sessionView || (LiEntityGetVariable(m_sessionView, kFlagsVariable, &value) & 2))
        return 0;
    return value.value.n32;
}

// The value goes out as given. Unlike SetFlagBits, this adds neither kSetBits nor kClearBits, so
// the caller has to include the write mode.
void LcPreviewWindow::SetSessionViewFlags(unsigned value)
{
    if (!m_sessionView)
        return;
    const LtData data = RlDataNat32(value, LtTypeBitfield);
    LiEntitySetVariable(m_sessionView, kFlagsVariable, &data);
}

void LcPreviewWindow::SetKitMouseMode(int mode)
{
    // The observer hears of the request even when there is no session view to carry it out.
    Note("mode", mode);
    if (!m_sessionView)
        return;
    // A mode number, not a mouse function: the kit calls a value of the
    // function type.
    const LtData value = RlDataNat32(mode == 0 ? 0 : KitMode(mode), LtTypeEnum);
    LiEntitySetVariable(m_sessionView, kMouseModeVariable, &value);
}

void LcPreviewWindow::MouseEvent(int x, int y, unsigned phase)
{
    Note("mouse", x, y, static_cast<int>(phase));
    if (!m_sessionView)
        return;
    // The window grabs the mouse during a drag, so coordinates can be negative. The cast keeps
    // their bits and the LtTypeInt32 tag marks them as signed.
    LtData event[3] = {RlDataNat32(static_cast<LtNat32>(x), LtTypeInt32),
                       RlDataNat32(static_cast<LtNat32>(y), LtTypeInt32), RlDataNat32(phase)};
    LiEntityAction(m_sessionView, kMouseAction, event);
}

unsigned LcPreviewWindow::KindFlag() const
{
    return m_renderKind == 1 ? kKindOne : m_renderKind == 2 ? kKindTwo : kStandard;
}

// ---------------------------------------------------------------------------
// Size

void LcPreviewWindow::SetOutputSize(int width, int height, int fit)
{
    // This only records the choice, which takes effect at the next UpdateSize. The fixed size and
    // the percentage exclude each other, so each setter switches the other off.
    m_fixed = QSize(width, height);
    m_fit = fit;
    m_useFixed = 1;
    m_usePercent = 0;
}

void LcPreviewWindow::SetOutputPercent(int percent, int fit)
{
    m_percent = percent;
    m_fit = fit;
    m_usePercent = 1;
    m_useFixed = 0;
}

void LcPreviewWindow::SetAspectRatio(double ratio, int fromOutputSize)
{
    if (!fromOutputSize) {
        // An aspect of 0 stands for no ratio, and negative input is turned into it.
        m_aspect = ratio > 0 ? ratio : 0;
        return;
    }
    LtData w{}, h{};
    const bool read = m_sessionView && !(LiEntityGetVariable(m_sessionView, kOutputWidth, &w) & 2) &&
                      !(LiEntityGetVariable(m_sessionView, kOutputHeight, &h) & 2);
    // Both sizes must be read and be non-zero before the division. An output of 800 by 600 gives
    // about 1.33; a failed read gives 0, so no ratio applies.
    m_aspect = read && w.value.n32 && h.value.n32 ? double(w.value.n32) / double(h.value.n32) : 0;
}

// A fixed size wins over a percentage, and either wins over a bare aspect ratio; with none of them
// the output is the window's size.
void LcPreviewWindow::UpdateSize()
{
    const QSize client = m_window ? m_window->size() : QSize();
    QSize out = client;
    bool differs = false;
    const auto fitAspect = [this](QSize size) {
        if (m_aspect <= 0)
            return size;
        // Only one side is ever reduced, so the result stays inside the given size. For 800 by
        // 600, a ratio of 2 gives 800 by 400 and a ratio of 1 gives 600 by 600. The floor of 1
        // keeps a thin window from yielding a zero side.
        if (size.width() / m_aspect > size.height())
            size.setWidth(std::max(1, static_cast<int>(size.height() * m_aspect)));
        else
            size.setHeight(std::max(1, static_cast<int>(size.width() / m_aspect)));
        return size;
    };
    if (m_useFixed) {
        // A fixed size is used as it is, without the aspect ratio, and is flagged as different
        // only when m_fit is on.
        differs = m_fit != 0;
        out = m_fixed;
    } else if (m_usePercent) {
        // Fractions are cut off: 50 percent of a width of 801 is 400.
        out = QSize(std::max(1, static_cast<int>(client.width() * m_percent * 0.01)),
                    std::max(1, static_cast<int>(client.height() * m_percent * 0.01)));
        out = fitAspect(out);
        differs = true;
    } else if (m_aspect > 0) {
        out = fitAspect(out);
        differs = true;
    }
    // Stored before the session view is tested, so OutputSize answers correctly without one too.
    m_output = out;
    if (!m_sessionView)
        return;
    // If the window is gone, client is an empty QSize of -1 by -1, which would turn into a huge
    // unsigned number without the lower limit of 0.
    const LtData ww = RlDataNat32(static_cast<LtNat32>(std::max(0, client.width())));
    const LtData wh = RlDataNat32(static_cast<LtNat32>(std::max(0, client.height())));
    LiEntitySetVariable(m_sessionView, kWindowWidth, &ww);
    LiEntitySetVariable(m_sessionView, kWindowHeight, &wh);
    SetFlagBits(kOutputDiffers, differs);
    const LtData ow = RlDataNat32(static_cast<LtNat32>(out.width()));
    const LtData oh = RlDataNat32(static_cast<LtNat32>(out.height()));
    LiEntitySetVariable(m_sessionView, kOutputWidth, &ow);
    LiEntitySetVariable(m_sessionView, kOutputHeight, &oh);
    if (m_window)
        LfSendGenMsgToParent(m_window, LcFwId::LFM_UpdateEntityChanged, m_sessionView,
                             reinterpret_cast<void *>(static_cast<uintptr_t>(kViewChanged)), nullptr, 0);
}

// ---------------------------------------------------------------------------
// Rendering and painting

bool LcPreviewWindow::InteractiveKindTwo() const
{
    LtData options{}, kind{};
    return m_sessionView && !(LiEntityGetVariable(m_sessionView, 0xB00039, &options) & 2) &&
           (options.value.n32 & 1) && !(LiEntityGetVariable(m_sessionView, kRenderKindVariable, &kind) & 2) &&
           (kind.value.n32 & kKindTwo);
}

// There are three ways through. Without any render flag the record's own kind is used, unless
// manual render is on; a starting flag cancels the running render and begins another; a showing
// flag alone paints the finished image if the renderer is idle.
void LcPreviewWindow::Render(unsigned flags)
{
    Note("request", static_cast<int>(flags));
    LcApplication *app = LfApp();
    // The metric belongs to the whole application, so its value is kept here and put back on each
    // way out, the early return included.
    const int metric = app ? app->GetMetrics(kSyncMetric) : 0;
    if (app && m_synchronous)
        app->SetMetrics(kSyncMetric, 1);
    const auto restore = [&] {
        if (app)
            app->SetMetrics(kSyncMetric, metric);
    };
    if (!(flags & kAnyRender)) {
        // Manual render holds back only the unspecific Render(0). A caller that names a flag still
        // gets its render.
        if (m_manual) {
            restore();
            return;
        }
        flags |= KindFlag();
    }
    if (flags & kStartsRender) {
        CancelRender();
        // The sizes are brought up to date before Execute, so the image is rendered for the window
        // as it is now.
        UpdateSize();
        if (m_sessionView && m_viewKind >= 10 && m_viewKind <= 20) {
            LtData first[3] = {RlDataNat32(3), RlDataPointer(nullptr), RlDataNat32(4, LtTypeBitfield)};
            LtData second[3] = {RlDataNat32(13), RlDataPointer(nullptr), RlDataNat32(4, LtTypeBitfield)};
            LiEntityAction(m_sessionView, 0xB08004, first);
            LiEntityAction(m_sessionView, 0xB08004, second);
        }
        // If the renderer is still busy after the cancel, the request is dropped; it is not
        // queued.
        if (m_renderer && RendererIdle() && m_sessionView) {
            Note("render", static_cast<int>(flags));
            m_renderer->SetSessionView(m_sessionView);
            // The window is passed only for the in-window style. It is held in a QPointer, so a
            // destroyed progress window arrives as null.
            m_renderer->SetProgress(m_progressStyle, m_progressStyle == LtProgressInWindow
                                                         ? static_cast<void *>(m_progressWindow.data())
                                                         : nullptr);
            m_renderer->Execute(flags, true);
        }
    } else if ((flags & (kShowDone | kShowAll)) && RendererIdle()) {
        UpdateSize();
        Paint(0);
    }
    restore();
}

void LcPreviewWindow::Refresh()
{
    // The cancel happens even with manual render on, when the Render(0) after it does nothing.
    CancelRender();
    Render(0);
}

int LcPreviewWindow::Paint(int force)
{
    LtData ready{};
    const bool imageReady = m_sessionView &&
                            !(LiEntityGetVariable(m_sessionView, kImageReadyVariable, &ready) & 2) &&
                            ready.value.n32 != 0;
    // A forced paint goes ahead whether or not the image is ready or the renderer idle.
    if ((imageReady && RendererIdle()) || force) {
        const unsigned flags = m_sessionView ? kShowDone | kShowAll : kShowAll;
        Note("paint", static_cast<int>(flags));
        if (m_sessionView) {
            LtData request[1] = {RlDataNat32(flags, LtTypeBitfield)};
            LiEntityAction(m_sessionView, kRenderAction, request);
        }
        m_paintRetry.stop();
        m_retryTicks = 0;
        return 0;
    }
    // The retry is started only while the left button is held. Once started, the timer runs until
    // a paint goes through or the record is destroyed.
    if (QApplication::mouseButtons() & Qt::LeftButton) {
        if (!m_paintRetry.isActive())
            m_paintRetry.start();
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The mouse

int LcPreviewWindow::ModeInEffect(Qt::KeyboardModifiers keys) const
{
    // The forced mode beats buttons and keys. ButtonUp and KeyDown reset it, so it lasts for one
    // press.
    if (m_forcedMode)
        return m_forcedMode;
    const bool ctrl = keys & Qt::ControlModifier, shift = keys & Qt::ShiftModifier;
    if (m_right) {
        // The pair of keys has to be tested before the single ones, or Ctrl+Shift would be taken
        // for Ctrl. With the initial modes, the left button gives 1, with Shift 6, with Ctrl 3 and
        // with both 0, no drag.
        if (ctrl && shift)
            return m_modes[kCtrlShiftRight];
        if (ctrl)
            return m_modes[kRightCtrl];
        return shift ? m_modes[kRightShift] : m_modes[kRight];
    }
    if (ctrl && shift)
        return m_modes[kCtrlShiftLeft];
    if (ctrl)
        return m_modes[kLeftCtrl];
    return shift ? m_modes[kLeftShift] : m_modes[kLeft];
}

void LcPreviewWindow::SetMouseMode(int mode)
{
    // Going from mode 1 to the zoom box keeps 1 for the return. Choosing the zoom box again leaves
    // that 1 alone, so the release cannot return to the zoom box itself.
    if (m_modes[kLeft] != kZoomBox)
        m_previousMode = m_modes[kLeft];
    m_modes[kLeft] = mode;
    SetKitMouseMode(mode);
}

void LcPreviewWindow::ButtonDown(Qt::KeyboardModifiers keys, int x, int y)
{
    if (m_viewKind == 20)
        return;
    if (m_window) {
        // The grab brings the release here even when the pointer has left the window. The focus
        // owner must be read before setFocus replaces it; ButtonUp gives the focus back.
        m_window->grabMouse();
        m_focusBefore = QApplication::focusWidget();
        m_window->setFocus(Qt::MouseFocusReason);
    }
    m_downShift = keys & Qt::ShiftModifier;
    m_downCtrl = keys & Qt::ControlModifier;
    m_down = m_last = QPoint(x, y);
    m_notMoved = 1;
    const int mode = ModeInEffect(keys);
    // No drag begins, but the mouse stays grabbed; ButtonUp lets it go at its end.
    if (mode == kNoMode)
        return;
    m_dragging = 1;
    m_dragMode = mode;
    // A menu press counts as a drag, so the release is tracked, but the kit hears nothing of it.
    if (mode == kMenu)
        return;
    if (mode >= 1 && mode <= 18) {
        m_interaction = 2;
        // The order matters: the running render is stopped, then the kit learns the mode, then it
        // gets the begin event that is to act in that mode.
        CancelRender();
        SetKitMouseMode(mode);
        MouseEvent(x, y, kBegin);
    }
}

void LcPreviewWindow::RightButtonDown(Qt::KeyboardModifiers keys, int x, int y)
{
    // Set before the call, because ButtonDown picks the mode through ModeInEffect, which reads it.
    m_right = 1;
    ButtonDown(keys, x, y);
}

void LcPreviewWindow::MouseMove(Qt::KeyboardModifiers keys, int x, int y)
{
    if (m_viewKind == 20)
        return;
    const bool shift = keys & Qt::ShiftModifier, ctrl = keys & Qt::ControlModifier;
    if (m_dragging && (shift != m_downShift || ctrl != m_downCtrl)) {
        // The keys chose another mode: the drag ends and one in the new
        // mode begins here.
        const int right = m_right;
        // This ends the old drag as a real release would, possibly with a render. It also clears a
        // forced mode, so the new drag follows the keys.
        ButtonUp(keys, x, y, 1);
        m_right = right;
        ButtonDown(keys, x, y);
        return;
    }
    const int mode = m_dragging ? m_dragMode : ModeInEffect(keys);
    if (m_dragging && mode != kNoMode && mode != kMenu) {
        m_interaction = 1;
        CancelRender();
        if (m_notMoved) {
            // Either direction is enough. After a press at (100, 100), the point (103, 97) still
            // belongs to a click, while (104, 100) starts the drag.
            if (std::abs(x - m_down.x()) <= kMoveThreshold && std::abs(y - m_down.y()) <= kMoveThreshold)
                return;
            Qt::CursorShape shape;
            if (!DragCursor(mode, &shape))
                return;
            m_notMoved = 0;
            // Qt stacks override cursors, so the flag makes sure that each one set is matched by
            // one restore in EndDragCursor.
            if (!m_cursorSet) {
                QApplication::setOverrideCursor(QCursor(shape));
                m_cursorSet = true;
            }
            m_interaction = 2;
        }
        MouseEvent(x, y, kMove);
        if (LcApplication *app = LfApp())
            app->EntityChanged(m_sessionView, kViewChanged);
        if (mode >= 8 && mode <= 10)
            return; // the zoom box follows the pointer
        // The last position marks what a live render showed: without live
        // rendering it stays at the press, and the release renders.
        if (m_liveRender && QPoint(x, y) != m_last) {
            m_last = QPoint(x, y);
            Render(kKindTwo);
        }
    } else if (!m_dragging && mode == kClick && m_window) {
        m_window->setCursor(Qt::CrossCursor);
    }
}

void LcPreviewWindow::EndDragCursor()
{
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

int LcPreviewWindow::ButtonUp(Qt::KeyboardModifiers, int x, int y, int released)
{
    // The drag's state is copied first, since the steps below change the fields it comes from.
    const int mode = m_dragMode;
    const bool wasDragging = m_dragging != 0;
    const bool moved = !m_notMoved;
    if (wasDragging) {
        CancelRender();
        if (m_window)
            m_window->releaseMouse();
        m_dragging = 0;
        EndDragCursor();
        // The zoom box is left only if it is still the left button's mode; a mode set in the
        // meantime stays.
        if (mode == kZoomBox && m_modes[kLeft] == kZoomBox)
            SetMouseMode(m_previousMode);
        if (mode != kMenu) {
            if (!released && !moved)
                SetKitMouseMode(0);
            MouseEvent(x, y, kEnd);
            // The kit is left without a mouse mode between drags; the next ButtonDown sets one
            // again.
            SetKitMouseMode(0);
        }
    }
    m_interaction = 0;
    if (wasDragging && (released || moved)) {
        // Without live rendering m_last is still the press position, so any other release point
        // counts as movement not yet rendered.
        const bool movedSinceLast = QPoint(x, y) != m_last;
        if (!m_manual) {
            if ((movedSinceLast && mode != kClick) || mode == kZoomBox || mode == 10)
                Render(KindFlag() | kShowAll);
            else if (mode == kClick)
                Render(kShowAll);
            else if (m_liveRender && !(InteractiveKindTwo()))
                Render(KindFlag() | kShowAll);
        }
        // A real drag ends here with 0. What goes on below is treated as a click and answers 1.
        if (moved) {
            if (m_focusBefore)
                m_focusBefore->setFocus();
            m_forcedMode = 0;
            return 0;
        }
    }
    // A click.
    if (m_clickMode == kClick) {
        // The click is played to the kit at the press position, so a shift of up to 3 pixels
        // before the release does not matter. Render(kShowAll) then only paints and starts no
        // render.
        SetKitMouseMode(kClick);
        MouseEvent(m_down.x(), m_down.y(), kBegin);
        MouseEvent(m_down.x(), m_down.y(), kEnd);
        Render(kShowAll);
    }
    if (m_focusBefore)
        m_focusBefore->setFocus();
    // Needed for a press that started no drag, where the release above was skipped.
    if (m_window)
        m_window->releaseMouse();
    m_forcedMode = 0;
    return 1;
}

int LcPreviewWindow::RightButtonUp(Qt::KeyboardModifiers keys, int x, int y)
{
    const int answer = ButtonUp(keys, x, y, 1);
    // Cleared only after ButtonUp, so the right button counts as down until the drag is finished.
    m_right = 0;
    return answer;
}

// The drag is dropped without an end event to the kit and without a render, which is what sets it
// apart from ButtonUp.
void LcPreviewWindow::KeyDown()
{
    if (!m_dragging)
        return;
    m_forcedMode = 0;
    m_dragging = 0;
    EndDragCursor();
    if (m_window)
        m_window->releaseMouse();
}

// ---------------------------------------------------------------------------
// Views and session views

void LcPreviewWindow::SetViewKind(int kind, int render)
{
    // For these kinds the session view gets no view from the record: its variable is set to null
    // and kViewSet is cleared. Other kinds except 20 get m_secondView.
    const auto first = [](int k) { return k == 0 || k == 253 || k == 254; };
    m_viewKind = kind;
    if (m_sessionView) {
        LtData show[3] = {RlDataNat32(4, LtTypeBitfield), RlDataNat32(static_cast<LtNat32>(kind)),
                          RlDataPointer(nullptr)};
        LiEntityAction(m_sessionView, kViewKindAction, show);
        // With m_useView off, or for kind 20, the kit is told the kind but its view variable and
        // flag stay as they are.
        if (m_useView && kind != 20) {
            if (first(kind)) {
                SetFlagBits(kViewSet, false);
                const LtData none = RlDataPointer(nullptr);
                LiEntitySetVariable(m_sessionView, kViewVariable, &none);
            } else if (m_secondView) {
                const LtData view = RlDataPointer(m_secondView);
                LiEntitySetVariable(m_sessionView, kViewVariable, &view);
                SetFlagBits(kViewSet, true);
            }
        }
    }
    if (render)
        Render(0);
}

void LcPreviewWindow::SetUseView(int use)
{
    // Only on and off are compared, so going from 1 to 2 changes nothing and sends nothing to the
    // kit.
    if ((use != 0) == (m_useView != 0))
        return;
    m_useView = use;
    SetViewKind(m_viewKind, 0);
}

// A given session view stays the caller's, and the own one is kept aside for the return through
// null. Neither way starts a render.
void LcPreviewWindow::SetSessionView(_LtEntity *view)
{
    if (view) {
        m_sessionView = view;
        LtData shown{};
        if (!(LiEntityGetVariable(view, kViewVariable, &shown) & 2) && shown.value.ptr) {
            // m_firstView may share its handle with m_secondView, which is still needed; only a
            // separate copy is destroyed before the new one takes its place.
            if (m_firstView && m_firstView != m_secondView)
                DestroyView(m_firstView);
            m_firstView = CopyOf(static_cast<_LtView *>(shown.value.ptr));
        }
        if (m_ownView) {
            // Written directly because SetFlagBits works on m_sessionView, which is now the given
            // view and not the own one.
            const LtData bits = RlDataNat32(kNotInUse | kSetBits, LtTypeBitfield);
            LiEntitySetVariable(m_ownView, kFlagsVariable, &bits);
        }
        SetKitMouseMode(m_modes[kLeft]);
    } else {
        m_sessionView = m_ownView;
        if (m_firstView && m_firstView != m_secondView)
            DestroyView(m_firstView);
        // The two fields share one handle again, as after Create.
        m_firstView = m_secondView;
        if (m_ownView) {
            const LtData bits = RlDataNat32(kNotInUse | kClearBits, LtTypeBitfield);
            LiEntitySetVariable(m_ownView, kFlagsVariable, &bits);
        }
        SetKitMouseMode(m_modes[kLeft]);
    }
    SetViewKind(m_viewKind, 0);
    // The render kind follows the session view now shown, so later calls of Render(0) use its
    // kind.
    ReadRenderKind();
}

void LcPreviewWindow::ReadRenderKind()
{
    LtData value{};
    if (!m_sessionView || (LiEntityGetVariable(m_sessionView, kRenderKindVariable, &value) & 2))
        return;
    // Bit 0x10 is tested first, so a value of 0x18 gives kind 1. A failed read returns earlier and
    // keeps the old kind.
    m_renderKind = (value.value.n32 & 0x10) ? 1 : (value.value.n32 & 0x8) ? 2 : 0;
}

void LcPreviewWindow::SetRenderKind(int kind)
{
    if (kind == m_renderKind)
        return;
    // Recorded before the session view is tested, so KindFlag uses the new kind even without one.
    m_renderKind = kind;
    if (!m_sessionView)
        return;
    // These are the same bits that KindFlag gives and ReadRenderKind reads: 16 for kind 1, 8 for
    // kind 2 and 1 for the rest. The three have to change together.
    const LtData value = RlDataNat32(kind == 1 ? 16 : kind == 2 ? 8 : 1, LtTypeBitfield);
    LiEntitySetVariable(m_sessionView, kRenderKindVariable, &value);
}
