/*
 * Runs a review view's widget around a viewer that lives from OnCreate to OnDestroy; outside that
 * span m_viewer is null. A placement mode is turned into m_render_rect, which places the render
 * window's container, sizes the navigation window and guides the outline painted round it. The
 * render window's messages come back through the Render methods: a paint goes on to OnDraw, which
 * refreshes the document's partition before the viewer draws it, and a left press may start box
 * tracking. Commands go to the print handlers first, then to the viewer's own switches, and the
 * rest to m_nav_target.
 */
#include "view/LcOmView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>

#include "cull/LcOcRenderTravCullData.h"
#include "doc/LcOmDoc.h"
#include "driver/LcNvMouseDriver.h"
#include "driver/LcNvNavDriver.h"
#include "error/LcUComponent.h"
#include "export/LcOmImageSizeTool.h"
#include "options/LcOpGlobalProps.h"
#include "partition/LcOaPartition.h"
#include "tool/LcOmWin32RectTracker.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmViewFrame.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmVirtualKey.h"
#include "window/LcOmWindow.h"
#include "window/LcOmWindowHandler.h"

namespace
{

LcUComponent s_component;

// The bounds of the middle of the screen the focus callback favours, in
// normalised device coordinates.
constexpr double kFocusHalfWidth = 0.5;

} // namespace

// One value shared by the views. Each view keeps in m_idle_id the value it last drew under, and
// OnDraw compares the two.
unsigned LcOmView::s_idle_id = 0;

// The two dependents are started only when the component's own Initialise returns nonzero;
// Terminate ends them in the reverse order under the same kind of test.
int LcOmView::Initialise()
{
    if (s_component.Initialise("LcOmView", "src/lib/zugui/LcOmView")) {
        LcOmViewer::Initialise();
        LcOmCmdTarget::Initialise();
    }
    return s_component.IsInitialised();
}

int LcOmView::Terminate()
{
    if (s_component.Terminate()) {
        LcOmCmdTarget::Terminate();
        LcOmViewer::Terminate();
    }
    return s_component.IsInitialised();
}

int LcOmView::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOmView::GetComponent()
{
    return &s_component;
}

LcOmView::LcOmView(LcOmDoc *document, QWidget *parent) : QWidget(parent), m_document(document)
{
    setObjectName(QStringLiteral("LcOmView"));
    // The view paints all of its area itself (the grey round a fixed
    // render window); the render window paints over the rest.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

LcOmView::~LcOmView()
{
    OnDestroy();
}

// Null when the top-level window holding the view is not an LcOmViewFrame, so callers must test
// the result.
LcOmViewFrame *LcOmView::GetFrame() const
{
    return dynamic_cast<LcOmViewFrame *>(window());
}

LcOmRenderWnd *LcOmView::GetRenderWnd() const
{
    return m_viewer ? m_viewer->GetRenderWnd() : nullptr;
}

// The view owns the result: OnCreate stores it in m_viewer and OnDestroy deletes it.
LcOmViewViewer *LcOmView::CreateViewer()
{
    return new LcOmViewViewer(this);
}

// Returns 0 on success or when a viewer already exists, and -1 on failure. A failure leaves the
// viewer in place, and OnDestroy, which the destructor also calls, then removes it.
int LcOmView::OnCreate()
{
    if (m_viewer)
        return 0;
    m_viewer = CreateViewer();
    if (!m_viewer)
        return -1;
    LcOpState *state = m_document ? m_document->GetState() : nullptr;
    m_nav_target.SetNavWnd(&m_viewer->EditNavWnd());
    m_nav_target.SetState(state);
    m_nav_target.SetOwner(this);

    // The render window must exist before the viewer binds OpenGL to it.
    LcOmWindow *window = m_viewer->GetRenderWnd()->GetWindow();
    window->create();
    // Gives the container its rectangle before the viewer's own OnCreate runs; until m_viewer was
    // set, ResizeRenderWnd could store the rectangle but had no window to place.
    ResizeRenderWnd();
    if (!m_viewer->OnCreate())
        return -1;
    // Set before the document test, so that a view without a document still has the viewer's
    // OnDestroy run at teardown. If the viewer's OnCreate failed, the flag stays 0 and that call
    // is left out.
    m_created = 1;
    if (!m_document)
        return -1;

    LcNvNavDriver *nav = m_viewer->EditNavWnd().EditNavigator();
    if (const LcOpGlobalProps *props = state->GetGlobalProps()) {
        if (nav) {
            nav->SetDefaultViewer(props->m_default_viewer);
            nav->CalcDefaultLinearSpeed();
        }
    }
    SizeNavWnd();
    // The first view to get here becomes the document's viewer; a later view leaves that one
    // registered but still attaches its own viewer to the document.
    if (!m_document->GetViewer())
        m_document->SetViewer(m_viewer);
    m_viewer->Attach(m_document);
    // The selection shows in the highlight the options give (on, blue,
    // unless the user chose otherwise); without it the viewer would draw
    // selected items like any other until the options were next applied.
    if (const LcOpGlobalProps *props = state->GetGlobalProps())
        m_viewer->ApplyGlobalProps(props);
    return 0;
}

void LcOmView::OnInitialUpdate()
{
    SizeNavWnd();
    m_nav_target.InitialUpdate(m_document ? m_document->GetState() : nullptr);
}

// May run more than once, as the destructor calls it again: after the first pass m_viewer is null
// and only DeletePrintViewer is repeated.
void LcOmView::OnDestroy()
{
    DeletePrintViewer();
    if (!m_viewer)
        return;
    m_nav_target.GetAnimationHelper()->EndWatch();
    m_nav_target.SetState(nullptr);
    // Messages are cut off before the viewer is taken down, so the render window hands on no paint
    // or input to a viewer that is half destroyed.
    m_viewer->GetRenderWnd()->Detach();
    if (m_created)
        m_viewer->OnDestroy();
    // Another view's viewer may be the registered one, and that registration must survive this
    // view.
    if (m_document && m_document->GetViewer() == m_viewer)
        m_document->SetViewer(nullptr);
    LcOmViewViewer *viewer = m_viewer;
    // Cleared before the delete, so a call that comes back into the view meanwhile finds no
    // viewer. The navigation target's window pointer is cleared too, because that window is
    // reached through the viewer and must not be used after it.
    m_viewer = nullptr;
    m_nav_target.SetNavWnd(nullptr);
    m_created = 0;
    delete viewer;
}

// Uses the render rectangle, not the view's full area, so navigation works in the size that is
// drawn. ResizeRenderWnd must have run first.
void LcOmView::SizeNavWnd()
{
    if (!m_viewer)
        return;
    m_viewer->EditNavWnd().OnSize(LcOmWindowHandler::eSIZE_RESTORED, m_render_rect.width(),
                                  m_render_rect.height(), 1);
}

// ---------------------------------------------------------------------------
// Placement and drawing

void LcOmView::SetRenderWndMode(int mode, int width, int height)
{
    m_render_wnd_mode = mode;
    m_render_wnd_width = width;
    m_render_wnd_height = height;
    ResizeRenderWnd();
    update();
}

// Without a positive width and height, or in another mode, the rectangle is the whole view. A
// fixed 400 by 300 in an 800 by 600 view has its centre at 400, 300 and gives left 201, right 599,
// top 151, bottom 449: a window of 398 by 298. The pixel left on each side is where paintEvent
// draws the outline, and the two together fill 400 by 300.
void LcOmView::ResizeRenderWnd()
{
    // Edges as the window system counts them: right and bottom exclusive.
    int left = 0, top = 0, right = width(), bottom = height();
    const int cx = right / 2, cy = bottom / 2;
    const int w = m_render_wnd_width, h = m_render_wnd_height;
    if (w > 0 && h > 0 &&
        (m_render_wnd_mode == eRENDER_FIXED_SIZE || m_render_wnd_mode == eRENDER_FIXED_ASPECT)) {
        int halfWidth = w / 2, halfHeight = h / 2;
        if (m_render_wnd_mode == eRENDER_FIXED_ASPECT) {
            // Here the stored width and height serve as a ratio. The view's size is the limit and
            // its full width is requested; the size is then read back from the tool rather than
            // taken from the request.
            LcOmImageSizeTool tool;
            tool.SetAspectRatio(w, h);
            tool.SetMaxImageSize(right, bottom);
            int requested = right;
            tool.SetWidth(&requested);
            halfWidth = tool.GetWidth() / 2;
            halfHeight = tool.GetHeight() / 2;
        }
        left = cx - halfWidth + 1;
        right = cx + halfWidth - 1;
        top = cy - halfHeight + 1;
        bottom = cy + halfHeight - 1;
    }
    // The clamp matters for tiny sizes: a width of 1 halves to 0, which puts left at cx + 1 and
    // right at cx - 1, a difference of -2 that becomes 0.
    m_render_rect = QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
    if (LcOmRenderWnd *render = GetRenderWnd()) {
        render->GetContainer()->setGeometry(m_render_rect);
        render->GetWindow()->InvalidateRect();
    }
}

void LcOmView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Must come before the viewer's OnSize, which is given the rectangle computed here.
    ResizeRenderWnd();
    if (m_viewer)
        m_viewer->OnSize(LcOmWindowHandler::eSIZE_RESTORED, m_render_rect.width(), m_render_rect.height());
}

void LcOmView::paintEvent(QPaintEvent *)
{
    if (m_render_msg)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Disabled, QPalette::WindowText));
    if (m_render_wnd_mode == eRENDER_FIXED_SIZE || m_render_wnd_mode == eRENDER_FIXED_ASPECT) {
        // A one-pixel black outline just outside the render window.
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        const QRect outline = m_render_rect.adjusted(-1, -1, 1, 1);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so both are reduced by one to keep the line on the outline's own edge.
        painter.drawRect(outline.adjusted(0, 0, -1, -1));
    }
}

void LcOmView::RenderMsg(RenderMessage, unsigned, int, int) {}

void LcOmView::RenderPaint(const LcOmUpdateRegion &region)
{
    if (!m_viewer)
        return;
    // A nonzero result means the callback has dealt with the paint: the window is marked valid,
    // and neither the paint check nor OnDraw runs.
    if (m_paint_cb && m_paint_cb(m_viewer, m_paint_cb_data)) {
        m_viewer->GetRenderWnd()->GetWindow()->ValidateRect();
        return;
    }
    m_viewer->PrePaintCheck(region);
    OnDraw();
}

void LcOmView::OnDraw()
{
    if (!m_viewer || !m_viewer->PrePaint())
        return;
    if (m_document) {
        auto *root = const_cast<LcOaPartition *>(m_document->GetPartition());
        // The update comes before the viewer is given the partition and paints, so the frame is
        // drawn from current data; the wait cursor shows only when there is work to do.
        if (root && root->IsUpdateNeeded()) {
            m_document->BeginWaitCursor();
            root->Update(LcOaPartition::eUPDATE_IF_NEEDED, nullptr, nullptr);
            m_document->EndWaitCursor();
        }
        if (m_viewer->GetPartition() != root)
            m_viewer->SetPartition(root);
    } else if (m_viewer->GetPartition()) {
        m_viewer->SetPartition(nullptr);
    }
    // Passes 1 when this view has already drawn under the current s_idle_id, otherwise 0. If the
    // shared value goes from 7 to 8, the next draw passes 0 and stores 8, and a further draw
    // passes 1.
    m_viewer->OnPaint(m_idle_id == s_idle_id ? 1 : 0);
    m_idle_id = s_idle_id;
}

void LcOmView::RequestRedraw(unsigned bits)
{
    if (m_viewer)
        m_viewer->RequestRedraw(bits);
}

void LcOmView::RequestDelayedRedraw(unsigned bits)
{
    if (m_viewer)
        m_viewer->RequestDelayedRedraw(bits);
}

// ---------------------------------------------------------------------------
// Input

void LcOmView::RenderLButtonDown(unsigned flags, int x, int y)
{
    if (!m_viewer)
        return;
    // The viewer sees the press first, whatever follows. The tool and the driver are read
    // afterwards, so a change made by the press counts in choosing whether to track a box.
    m_viewer->OnLButtonDown(flags, x, y);
    LcNvNavDriver *nav = m_viewer->EditNavWnd().EditNavigator();
    const int tool = m_document ? int(m_document->GetTool()) : -1;
    const bool selectBox = tool == LcOpKernelTool::eADV_SELECT_BOX;
    const bool zoomBox = tool == LcOpKernelTool::eNORMAL && nav && nav->GetCurrentDriver() &&
                         nav->GetCurrentDriver() == LcNvMouseDriver::GetZoomBoxDriver();
    if (!selectBox && !zoomBox)
        return;
    LcOmWindow *window = m_viewer->GetRenderWnd()->GetWindow();
    // The capture is given up for the tracker, which follows the drag itself and returns its end
    // point, and is taken back before the viewer gets its button-up.
    window->ReleaseCapture();
    LcOmWin32RectTracker tracker;
    const QPoint end = tracker.DoTrack(window, QPoint(x, y));
    // Tested again because the view may have lost its viewer while the tracking ran.
    if (!m_viewer)
        return;
    window->SetCapture();
    if (selectBox)
        m_document->BeginWaitCursor();
    // Completes the press passed on above, at the point where tracking ended. The flags date from
    // the press and still hold the left button, so that bit is removed.
    m_viewer->OnLButtonUp(flags & ~LcOmWindowHandler::eMK_LBUTTON, end.x(), end.y());
    if (selectBox)
        m_document->EndWaitCursor();
}

void LcOmView::RenderTimer(unsigned id)
{
    m_nav_target.OnTimer(id);
    if (m_viewer)
        m_viewer->OnTimer(id);
}

void LcOmView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The render window is a QWindow of its own, so focus given to the view has to be passed on
    // for keys to arrive there.
    if (LcOmRenderWnd *render = GetRenderWnd())
        render->GetWindow()->requestActivate();
}

void LcOmView::keyPressEvent(QKeyEvent *event)
{
    // While m_render_msg is set, keys that reach the view go straight to the viewer as virtual key
    // codes, with a repeat count of 1 even for an auto-repeat, which is marked in the flags
    // instead.
    if (m_render_msg && m_viewer)
        m_viewer->OnKeyDown(LcOmVirtualKey::FromQtKey(event->key()), 1,
                            event->isAutoRepeat() ? unsigned(LcOmWindowHandler::eKF_REPEAT) : 0u);
    else
        QWidget::keyPressEvent(event);
}

void LcOmView::keyReleaseEvent(QKeyEvent *event)
{
    if (m_render_msg && m_viewer)
        m_viewer->OnKeyUp(LcOmVirtualKey::FromQtKey(event->key()), 1, LcOmWindowHandler::eKF_UP);
    else
        QWidget::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// Commands

int LcOmView::FocusCB(const LcOcTraversable *, LcOcRenderTravCullData *data, void *)
{
    // The extent is read as low x, low y, high x, high y, and passes if it touches or overlaps the
    // central square from -0.5 to 0.5. An item spanning x from -0.9 to -0.6 keeps its priority;
    // one from -0.9 to -0.4 has it scaled if y overlaps as well. Priorities of zero or below are
    // left alone.
    if (data && data->m_priority > 0.0 && data->m_extent[2] >= -kFocusHalfWidth &&
        data->m_extent[0] <= kFocusHalfWidth && data->m_extent[3] >= -kFocusHalfWidth &&
        data->m_extent[1] <= kFocusHalfWidth)
        data->m_priority *= kFocusPriorityScale;
    return 1;
}

// Needs a viewer, which OnCmdMsg has checked before calling. Focus is switched off even when there
// is no partition or navigator to go on with.
void LcOmView::OnViewAll()
{
    m_viewer->SetFocus(0);
    const LcOaPartition *root = m_document ? m_document->GetPartition() : nullptr;
    LcNvNavDriver *nav = m_viewer->EditNavWnd().EditNavigator();
    if (!root || !nav)
        return;
    nav->PreEdit();
    // This box is set just for the ViewAll call; the partition's GetBoundingBox result replaces it
    // before the edit is closed.
    nav->SetBoundingBox(root->BoundingBox(1, 1));
    nav->ViewAll();
    nav->SetBoundingBox(root->GetBoundingBox());
    nav->PostEdit(1);
}

int LcOmView::OnCmdMsg(unsigned id)
{
    if (OnPrintCmdMsg(id))
        return 1;
    LcOmViewViewer *viewer = m_viewer;
    auto redraw = [viewer] { viewer->RequestDelayedRedraw(kStatsRedrawBits); };
    // Exclusive-or flips the one bit and leaves the other statistics as they are. The commands
    // that use this request no redraw.
    auto toggleCalc = [viewer](unsigned bit) { viewer->SetCalcStats(viewer->GetCalcStats() ^ bit); };
    // This switch picks out the commands handled here. An id added to the second switch must be
    // listed here too, or it goes to m_nav_target and its case is not reached.
    switch (id) {
    case eID_STATS_MEM_ALLOC_GRAPH:
    case eID_STATS_MEM_USAGE_GRAPH:
    case eID_STATS_RATE_GRAPH:
    case eID_STATS_TIME_GRAPH:
    case eID_STATS_MEM_ALLOC_CALC:
    case eID_STATS_MEM_USAGE_CALC:
    case eID_STATS_TIME_AVG:
    case eID_STATS_FRAME_AVG:
    case eID_STATS_RATE_AVG:
    case eID_SPEED_RATE_AUTO:
    case eID_SPEED_RATE_OFF:
    case eID_SPEED_RATE_ON:
    case eID_SPEED_AREA_CULL:
    case eID_OM_VIEW_FOCUS:
    case eID_OM_FOCUS:
    case eID_OM_VIEW_ALL:
        break;
    default:
        return m_nav_target.OnCmdMsg(id);
    }
    // The commands listed above count as handled even without a viewer. The lambdas hold the same
    // pointer, so they may be called only after this test.
    if (!viewer)
        return 1;
    switch (id) {
    case eID_STATS_MEM_ALLOC_GRAPH:
        viewer->SetMemAllocPlotEnabled(!viewer->IsMemAllocPlotEnabled());
        // The bit is set, not toggled: turning the graph off again leaves the calculation running
        // until its own command clears it.
        viewer->SetCalcStats(viewer->GetCalcStats() | eCALC_MEM_ALLOC);
        redraw();
        break;
    case eID_STATS_MEM_USAGE_GRAPH:
        viewer->SetMemUsagePlotEnabled(!viewer->IsMemUsagePlotEnabled());
        viewer->SetCalcStats(viewer->GetCalcStats() | eCALC_MEM_USAGE);
        redraw();
        break;
    case eID_STATS_RATE_GRAPH:
        viewer->SetTriRatePlotEnabled(!viewer->GetTriRatePlot().IsEnabled());
        redraw();
        break;
    case eID_STATS_TIME_GRAPH:
        viewer->SetFrameTimePlotEnabled(!viewer->IsFrameTimePlotEnabled());
        redraw();
        break;
    case eID_STATS_MEM_ALLOC_CALC:
        toggleCalc(eCALC_MEM_ALLOC);
        break;
    case eID_STATS_MEM_USAGE_CALC:
        toggleCalc(eCALC_MEM_USAGE);
        break;
    case eID_STATS_TIME_AVG:
        toggleCalc(eCALC_FRAME_TIME);
        break;
    case eID_STATS_FRAME_AVG:
        toggleCalc(eCALC_FRAME_RATE);
        break;
    case eID_STATS_RATE_AVG:
        toggleCalc(eCALC_TRI_RATE);
        break;
    case eID_SPEED_RATE_AUTO:
        viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_ADAPTIVE);
        redraw();
        break;
    case eID_SPEED_RATE_OFF:
        viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_NEVER);
        redraw();
        break;
    case eID_SPEED_RATE_ON:
        viewer->SetPolicy(LcOcRenderTraversal::ePOLICY_ALWAYS);
        redraw();
        break;
    case eID_SPEED_AREA_CULL: {
        // Any nonzero area counts as on. An area of 4.0 becomes 0.0, and the next use gives 1.0,
        // not the earlier 4.0; the extent is set to the same value.
        const double value = viewer->GetCullArea() != 0.0 ? 0.0 : 1.0;
        viewer->SetCullArea(value);
        viewer->SetCullExtent(value);
        redraw();
        break;
    }
    case eID_OM_VIEW_FOCUS:
        // Whatever callback is installed is removed, not just FocusCB, and the command's check
        // mark follows the same test.
        if (viewer->GetDynamicPriorityCallback())
            viewer->SetDynamicPriorityCallback(nullptr, nullptr);
        else
            viewer->SetDynamicPriorityCallback(&LcOmView::FocusCB, nullptr);
        redraw();
        break;
    case eID_OM_FOCUS:
        viewer->SetFocus(!viewer->IsFocus());
        break;
    case eID_OM_VIEW_ALL:
        OnViewAll();
        break;
    default:
        break;
    }
    return 1;
}

// Mirrors OnCmdMsg: print commands first, then the view's own, then m_nav_target. Returns 1 when
// the item was dealt with here. Without a viewer, calc is 0 and the viewer tests fail, so the
// view's own items show unchecked.
int LcOmView::OnUpdateCmdUI(LcOmCmdUI *ui)
{
    if (!ui)
        return 0;
    if (OnUpdatePrintCmdUI(ui))
        return 1;
    LcOmViewViewer *viewer = m_viewer;
    const unsigned calc = viewer ? viewer->GetCalcStats() : 0;
    auto check = [ui](bool on) {
        ui->SetCheck(on ? 1 : 0);
        return 1;
    };
    switch (ui->GetID()) {
    case eID_STATS_MEM_ALLOC_GRAPH:
        return check(viewer && viewer->IsMemAllocPlotEnabled());
    case eID_STATS_MEM_USAGE_GRAPH:
        return check(viewer && viewer->IsMemUsagePlotEnabled());
    case eID_STATS_RATE_GRAPH:
        return check(viewer && viewer->GetTriRatePlot().IsEnabled());
    case eID_STATS_TIME_GRAPH:
        return check(viewer && viewer->IsFrameTimePlotEnabled());
    case eID_STATS_MEM_ALLOC_CALC:
        return check(calc & eCALC_MEM_ALLOC);
    case eID_STATS_MEM_USAGE_CALC:
        return check(calc & eCALC_MEM_USAGE);
    case eID_STATS_TIME_AVG:
        return check(calc & eCALC_FRAME_TIME);
    case eID_STATS_FRAME_AVG:
        return check(calc & eCALC_FRAME_RATE);
    case eID_STATS_RATE_AVG:
        return check(calc & eCALC_TRI_RATE);
    case eID_SPEED_RATE_AUTO:
        return check(viewer && viewer->GetPolicy() == LcOcRenderTraversal::ePOLICY_ADAPTIVE);
    case eID_SPEED_RATE_OFF:
        return check(viewer && viewer->GetPolicy() == LcOcRenderTraversal::ePOLICY_NEVER);
    case eID_SPEED_RATE_ON:
        return check(viewer && viewer->GetPolicy() == LcOcRenderTraversal::ePOLICY_ALWAYS);
    case eID_SPEED_AREA_CULL:
        ui->Enable(viewer != nullptr);
        return check(viewer && viewer->GetCullArea() != 0.0);
    case eID_OM_VIEW_FOCUS:
        return check(viewer && viewer->GetDynamicPriorityCallback() != nullptr);
    case eID_OM_FOCUS:
        return check(viewer && viewer->IsFocus());
    case eID_PANE_FPS:
    case eID_PANE_RATE:
        // These two panes are kept enabled but blank.
        ui->Enable(true);
        ui->SetText(QString());
        return 1;
    case eID_PANE_TIME: {
        ui->Enable(true);
        const double seconds = viewer ? viewer->GetLastFrameTime() : 0.0;
        // The time appears only while frame time is being calculated and a nonzero value exists.
        // Four significant digits are shown, so 0.0166667 reads "0.01667 s".
        if ((calc & eCALC_FRAME_TIME) && seconds != 0.0)
            ui->SetText(QString::asprintf("%.4g s", seconds));
        else
            ui->SetText(QString());
        return 1;
    }
    default:
        return m_nav_target.OnUpdateCmdUI(ui);
    }
}
