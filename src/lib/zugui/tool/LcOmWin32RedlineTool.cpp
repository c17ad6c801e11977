/*
 * Turns mouse clicks and drags in the redline modes into redline shapes, stores them in the
 * kernel's redline element and draws them over the model. Input handlers first call CheckMode,
 * which finishes or drops pending work when the tool changes, then gather camera-space points in
 * m_points until a shape is complete. AddRedline gives it the current style, draws it at once and
 * hands it to the element under a write lock. m_cloud holds a shape still in progress, owned by
 * the tool and not by the element. The redlines belong to one camera: they are drawn only while
 * the viewer matches it, and Notify removes them once the current view has moved away. An undo or
 * redo sets m_reselect, and the saved view holding the redlines is looked up when the edit ends.
 */
#include "tool/LcOmWin32RedlineTool.h"

#include <GL/gl.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QGuiApplication>

#include "comment/LcOpCommentElement.h"
#include "dialog/LcOmWin32LocaleDlgCreator.h"
#include "dialog/LcOmWin32LocaleText.h"
#include "error/LcUComponent.h"
#include "kernel/LcOmWin32Kernel.h"
#include "kernel/LcOmWin32KernelViewer.h"
#include "viewer/LcOpKernelViewer.h"
#include "driver/LcNvNavigator.h"
#include "state/LcOpAutoLock.h"
#include "options/LcOpHyperlinkProps.h"
#include "fragment/LcOaFragment.h"
#include <cmath>
#include "plugindb/LcOpDB.h"
#include "redline/LcOpRedlineCloud.h"
#include "resource/LcUResource.h"
#include "redline/LcOpRedlineEllipse.h"
#include "redline/LcOpRedlineLine.h"
#include "redline/LcOpRedlineTag.h"
#include "redline/LcOpRedlineText.h"
#include "standard/LcOpRedlineElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOm2dGLWndContext.h"
#include "text/LcOmWin32GLText.h"
#include "tool/LcOmWin32RectTracker.h"
#include "vector/LcLVec.h"
#include "views/LcOpGroupView.h"
#include "views/LcOpView.h"
#include "kernel/LcOpEndEditEvent.h"
#include "window/LcOmWindow.h"

namespace
{

LcUComponent s_component;

constexpr const char *kFontTable = "zugui_redlinetags";
constexpr const char *kTagViewKey = "IDS_WIN32_REDLINE_TAG_VIEW_FMT";

// The owner text the view watcher leaves in a redline element it filled
// from the current saved view: such redlines are recorded by that view.
const char16_t kViewOwner[] = u"LcOpViewWatcher";

int IsRedlineMode(int mode)
{
    // The test relies on the redline modes lying next to one another in the enum: a value placed
    // between pen and erase would pass as a redline mode.
    return mode >= LcOpKernelTool::eREDLINE_PEN && mode <= LcOpKernelTool::eREDLINE_ERASE;
}

LcNvCamera RenderCameraOf(const LcOaViewer *viewer)
{
    // Without a viewer or navigator this answers a default camera, so callers can compare it
    // without a null check.
    return viewer && viewer->GetNavigator() ? viewer->GetNavigator()->GetViewPoint().GetRenderCamera()
                                            : LcNvCamera();
}

// The same projection and camera values exactly, the rotation within the
// maths library's resolution.
// Near, far and the field follow the window and the model's extent, so
// they do not tell views apart.
bool SameCamera(const LcNvCamera &a, const LcNvCamera &b)
{
    const LcLPos3f &p = a.GetPosition(), &q = b.GetPosition();
    // Position is compared with no tolerance, so the smallest move counts as another view; only
    // the rotation is allowed a small numerical difference.
    return a.GetProjection() == b.GetProjection() && p[0] == q[0] && p[1] == q[1] && p[2] == q[2] &&
           a.GetRotation().EqualsNor(b.GetRotation(), LcLVec::GetResop());
}

LcOmWindow *WindowOf(LcOpKernelViewer *viewer)
{
    auto *window = dynamic_cast<LcOmWin32KernelViewer *>(viewer);
    // Without a GUI application there is no window to grab or track, whatever the viewer's type.
    // Callers take null as a reason to leave out the window work.
    if (!window || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return nullptr;
    return window->GetHWnd();
}

} // namespace

const unsigned short *LcOmWin32RedlineTool::TagViewFormat()
{
    // The array is static because the pointer to it outlives the call. %llu matches the cast to
    // unsigned long long in AddTagView.
    static const char16_t kFormat[] = u"Comment view %llu";
    return reinterpret_cast<const unsigned short *>(kFormat);
}

LcOmWin32RedlineTool::LcOmWin32RedlineTool(LcOmWin32Kernel *kernel)
    : LcOpRedlineTool(kernel), m_win32_kernel(kernel)
{
    m_tag_box.MakeEmpty();
    // The kernel holds this pointer from here on, so the destructor has to take the handler off
    // again.
    kernel->EditWin32Handlers().AddHandler(this);
    InitialiseState();
}

LcOmWin32RedlineTool::~LcOmWin32RedlineTool()
{
    // The open edit is closed first, while the tool is still registered. m_cloud is deleted here
    // because it has not been handed to the element.
    EndOwnEdit();
    m_win32_kernel->EditWin32Handlers().RemoveHandler(this);
    m_font.ReleaseWindow();
    delete m_cloud;
}

int LcOmWin32RedlineTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOmWin32RedlineTool", __FILE__);
    // Only the first start runs the base class's Initialise; a repeated call answers 0 and does
    // nothing more.
    if (!start.IsFirst())
        return 0;
    LcOpRedlineTool::Initialise();
    return 1;
}

int LcOmWin32RedlineTool::Terminate()
{
    // The counterpart of Initialise: the base class is shut down only when the component reports
    // that it has really ended.
    if (!s_component.Terminate())
        return 0;
    LcOpRedlineTool::Terminate();
    return 1;
}

int LcOmWin32RedlineTool::IsInitialised()
{
    return s_component.IsInitialised();
}

void LcOmWin32RedlineTool::InitialiseState()
{
    BeginWatch(m_win32_kernel, 0x24100);
    // The element watch leads to NotifyElement, which notes an undo or redo; the event watch leads
    // to NotifyEvent, which acts on that note.
    AddWatch(LcOpRedlineElement::GetClass());
    AddWatch(m_win32_kernel->GetEndEditEvent());
}

void LcOmWin32RedlineTool::NotifyEvent(const LcOpStateEvent *event, Access access)
{
    if (access != eACCESS_NOTIFY || event != m_win32_kernel->GetEndEditEvent() || !m_reselect)
        return;
    // The flag is cleared before the call, so that an end-edit event raised by the reselection
    // finds nothing left to do.
    m_reselect = 0;
    ReselectRedlinesView();
}

void LcOmWin32RedlineTool::SetEnabled(int enabled)
{
    // Setting the same value again returns early and costs no repaint.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Switched off, nothing stays hovered; a stroke in progress ends
    // with its release.
    if (!enabled)
        m_hovered = nullptr;
    if (QWidget *window = GetWin32MainWnd())
        window->update();
}

const LcOpRedlineElement *LcOmWin32RedlineTool::GetElement() const
{
    // The element is looked up on every call and not cached, since edits and Notify can change or
    // delete it. The answer is null when there is none.
    return dynamic_cast<const LcOpRedlineElement *>(
        m_win32_kernel->GetElement(LcOpRedlineElement::GetClassIndex()));
}

void LcOmWin32RedlineTool::DropCloud()
{
    // Hover must go before the delete, or m_hovered would point at freed memory. With no cloud,
    // both steps are harmless.
    if (m_hovered == m_cloud)
        m_hovered = nullptr;
    delete m_cloud;
    m_cloud = nullptr;
}

void LcOmWin32RedlineTool::EndOwnEdit()
{
    if (!m_edit_open)
        return;
    // The flag is cleared before EndEdit, so a handler that gets back here while the edit closes
    // does not close it twice.
    m_edit_open = 0;
    m_win32_kernel->EndEdit();
}

void LcOmWin32RedlineTool::Redraw(int skip)
{
    m_win32_kernel->RedrawViewers(skip, 2);
}

int LcOmWin32RedlineTool::CheckMode(LcOpKernelViewer *viewer)
{
    if (!viewer)
        return 0;
    int tool = m_win32_kernel->GetTool();
    if (tool != m_mode) {
        // The new mode is stored before the cleanup, so a nested call made during the cleanup sees
        // no change and does not repeat it.
        m_mode = tool;
        m_dragging = 0;
        EndOwnEdit();
        // A cloud in preview is committed, not lost, when the tool changes. This has to come
        // before the points are cleared, because the cloud is built from them.
        if (m_cloud)
            AddPartialRedline(viewer);
        DropCloud();
        m_points.clear();
    }
    return 1;
}

int LcOmWin32RedlineTool::AddRedlinePoint(LcOpKernelViewer *viewer, int x, int y)
{
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    if (w <= 0 || h <= 0)
        return 0;
    // Here y counts down from the top and window space counts up from the bottom. In an 800 by 600
    // window, pixel (200, 150) becomes (0.25, 0.75), which is then stored in camera space.
    LcLPos2f window(double(x) / double(w), 1.0 - double(y) / double(h));
    m_points.push_back(LcOpRedline::WindowToCameraSpace(viewer->GetAspectMappedCamera(), window));
    return 1;
}

int LcOmWin32RedlineTool::TrackRect(LcOpKernelViewer *viewer, int x, int y)
{
    // The rubber band needs the viewer's window; without one the drag
    // cannot be followed and makes nothing.
    LcOmWindow *window = WindowOf(viewer);
    if (!window)
        return 0;
    LcOmWin32RectTracker tracker;
    QPoint end = tracker.DoTrack(window, QPoint(x, y));
    // A rectangle without width or height makes nothing. This also covers a cancelled drag and a
    // foreign grab, for which the tracker answers the start point.
    if (end.x() == x || end.y() == y)
        return 0;
    // The press has already stored the first corner, so on success m_points holds both corners and
    // on failure just the first. The caller clears them either way.
    return AddRedlinePoint(viewer, end.x(), end.y());
}

// Handles a press, and also a pen drag, which MouseDrag passes on as a press of button 1. That is
// why a stroke already in progress is let through after the tool has been switched off.
int LcOmWin32RedlineTool::MouseDown(LcOpKernelViewer *viewer, unsigned int, unsigned short button, int x,
                                    int y, double)
{
    // Switched off, the tool takes no new redlines.
    if ((!m_enabled && !m_dragging) || !CheckMode(viewer) || button != 1 || !IsRedlineMode(m_mode))
        return 0;
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    // The incoming y counts from the bottom and the rest of this method counts from the top: with
    // a height of 600, y = 449 becomes 150.
    y = h - y - 1;
    if (!AddRedlinePoint(viewer, x, y))
        return 0;
    switch (m_mode) {
    case LcOpKernelTool::eREDLINE_PEN:
        // One edit spans the whole pen stroke, so its segments belong together. Later segments
        // find m_dragging set and do not open another; MouseUp or a change of mode closes it.
        if (!m_dragging && !m_edit_open) {
            m_win32_kernel->BeginEdit("Redline");
            m_edit_open = 1;
        }
        m_dragging = 1;
        // The grab keeps the pointer's events coming when a stroke leaves the window; MouseUp
        // gives it back.
        if (LcOmWindow *window = WindowOf(viewer))
            window->setMouseGrabEnabled(true);
        [[fallthrough]];
    case LcOpKernelTool::eREDLINE_LINE:
        // One point only starts a segment; the second completes it. The pen then keeps the end as
        // the next start, so a stroke through A, B and C gives A-B and B-C, while a line's next
        // press starts afresh.
        if (m_points.size() == 2) {
            AddRedline(viewer, new LcOpRedlineLine(m_points[0], m_points[1]));
            LcLPos2f last = m_points[1];
            m_points.clear();
            if (m_mode == LcOpKernelTool::eREDLINE_PEN)
                m_points.push_back(last);
        }
        return 1;
    case LcOpKernelTool::eREDLINE_ELLIPSE:
        // TrackRect blocks until the drag ends, so the ellipse is made within the press and needs
        // nothing from MouseUp.
        if (TrackRect(viewer, x, y))
            AddRedline(viewer, new LcOpRedlineEllipse(m_points[0], m_points[1]));
        m_points.clear();
        return 1;
    case LcOpKernelTool::eREDLINE_CLOUD:
        // The preview is rebuilt from all points at each click from the second on. It stays in
        // m_cloud until a context menu request or a change of mode commits it.
        if (m_points.size() >= 2) {
            DropCloud();
            m_cloud = new LcOpRedlineCloud(m_points);
            ApplyStyle(m_cloud);
            DrawRedline(viewer, m_cloud);
        }
        return 1;
    case LcOpKernelTool::eREDLINE_LINESTRING:
        if (m_points.size() == 2) {
            AddRedline(viewer, new LcOpRedlineLine(m_points[0], m_points[1]));
            LcLPos2f last = m_points[1];
            m_points.clear();
            // The end point starts the next segment, so the chain goes on click by click until
            // OnContextMenu clears the points.
            m_points.push_back(last);
        }
        return 1;
    case LcOpKernelTool::eREDLINE_TAG:
        return TagClick(viewer, x, y);
    case LcOpKernelTool::eREDLINE_TEXT:
        TextClick(viewer);
        return 0;
    case LcOpKernelTool::eREDLINE_ERASE:
        // The corners are read only after TrackRect has succeeded, since without it there is no
        // second point. The redraw is needed only if something was erased.
        if (TrackRect(viewer, x, y) && EraseRedlinesInRect(viewer, m_points[0], m_points[1]))
            Redraw(0);
        m_points.clear();
        return 1;
    default:
        return 0;
    }
}

int LcOmWin32RedlineTool::MouseDrag(LcOpKernelViewer *viewer, unsigned int modifiers, int x, int y,
                                    double time)
{
    if ((!m_enabled && !m_dragging) || !CheckMode(viewer) || m_mode != LcOpKernelTool::eREDLINE_PEN)
        return 0;
    // Movement without a pressed pen adds nothing. The y value is passed on unflipped, because
    // MouseDown does the flip itself.
    if (m_dragging)
        MouseDown(viewer, modifiers, 1, x, y, time);
    return 1;
}

int LcOmWin32RedlineTool::MouseUp(LcOpKernelViewer *viewer, unsigned int, unsigned short button, int, int,
                                  double)
{
    if (!CheckMode(viewer) || button != 1)
        return 0;
    // Outside pen mode the points are kept, because a line is made by two separate clicks and its
    // first point must survive this release.
    if (m_mode != LcOpKernelTool::eREDLINE_PEN) {
        m_dragging = 0;
        return 0;
    }
    // The stroke's last point goes too, or the next stroke would be joined to this one.
    m_points.clear();
    EndOwnEdit();
    if (LcOmWindow *window = WindowOf(viewer))
        window->setMouseGrabEnabled(false);
    m_dragging = 0;
    return 1;
}

int LcOmWin32RedlineTool::KeyDown(LcOpKernelViewer *viewer, unsigned int, unsigned short, double)
{
    // No key is handled here, but a tool change made since the last input is picked up.
    CheckMode(viewer);
    return 0;
}

int LcOmWin32RedlineTool::MouseMove(LcOpKernelViewer *viewer, unsigned int, int x, int y, double)
{
    if (!m_enabled || !CheckMode(viewer))
        return 0;
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    LcOpRedline *hit = FindRedlineAt(viewer, x, h - y - 1);
    // The comment is made current only when the hovered redline changes, so moving about on the
    // same tag does not repeat the work.
    if (hit != m_hovered) {
        m_hovered = hit;
        if (hit && hit->GetType() == LcOpRedline::eRL_TAG)
            FindCommentMakeCurrent(static_cast<const LcOpRedlineTag *>(hit));
    }
    return 0;
}

LcOpInputEnum::Cursor LcOmWin32RedlineTool::GetCursor(LcOpKernelViewer *viewer, unsigned int)
{
    CheckMode(viewer);
    if (!m_enabled)
        return static_cast<Cursor>(0);
    // A pending shape keeps the drawing cursor whatever the mode. The range test depends on the
    // enum order, with erase outside it so that the next test can be reached.
    if (m_cloud || (m_mode >= LcOpKernelTool::eREDLINE_PEN && m_mode <= LcOpKernelTool::eREDLINE_TEXT))
        return static_cast<Cursor>(19);
    if (m_mode == LcOpKernelTool::eREDLINE_ERASE)
        return static_cast<Cursor>(20);
    return static_cast<Cursor>(0);
}

LcLBox2f LcOmWin32RedlineTool::DrawTextA(const unsigned short *text, LcOpRedline::Type, LcLPos3f colour,
                                         LcLPos2f position)
{
    LcLBox2f box;
    box.MakeEmpty();
    LcOpKernelViewer *viewer = m_current_viewer;
    ZuglText *font = m_font.GetText();
    // The viewer is set only while OpenGLDrawText runs; a call at another time draws nothing and
    // answers an empty box.
    if (!viewer || !text)
        return box;
    // The colour has to be set before glRasterPos, because OpenGL fixes the colour of the text at
    // the moment the raster position is set.
    glColor3f(colour[0], colour[1], colour[2]);
    int minX = 0, maxX = 0, minY = 0, maxY = 0, firstX = 0, firstY = 0;
    if (font)
        font->GetRect2D(text, &minX, &maxX, &minY, &maxY, &firstX, &firstY);
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    const LcNvCamera camera = viewer->GetAspectMappedCamera();
    LcLPos2f window = LcOpRedline::CameraToWindowSpace(camera, position);
    const double px = window[0] * w, py = window[1] * h;
    // Without a font the extents stay 0, so the box shrinks to the text's position but is still
    // returned.
    if (font) {
        glRasterPos3d(px, py, m_current_depth);
        font->Draw2D(text);
    }
    if (w <= 0 || h <= 0)
        return box;
    // The pixel extents are turned back into camera space. With a width of 800, a start at 200 and
    // text reaching 80 pixels to the right, the box runs from 0.25 to 0.35 in window space before
    // conversion.
    LcLPos2f a = LcOpRedline::WindowToCameraSpace(camera, LcLPos2f((px + minX) / w, (py + minY) / h));
    LcLPos2f b = LcOpRedline::WindowToCameraSpace(camera, LcLPos2f((px + maxX) / w, (py + maxY) / h));
    box.ExtendBy(a);
    box.ExtendBy(b);
    return box;
}

void LcOmWin32RedlineTool::ApplyStyle(LcOpRedline *redline) const
{
    double r = 0.0, g = 0.0, b = 0.0;
    // The current settings are copied into the redline, so a later change of colour or thickness
    // leaves it as it was drawn.
    GetCurLineColor(r, g, b);
    redline->SetLineColor(r, g, b);
    redline->SetLineThickness(GetCurLineThickness());
}

void LcOmWin32RedlineTool::OpenGLDrawText(const LcOpRedline *redline, LcOpKernelViewer *viewer)
{
    LcOm2dGLWndContext context(viewer, LcOpHyperlinkProps());
    m_font.Prepare(kFontTable, viewer);
    context.BeginOverlayState();
    context.PushOrtho();
    // These two members pass the viewer and depth to DrawTextA, which the redlines call back
    // through this object. They are valid only up to the reset below.
    m_current_viewer = viewer;
    m_current_depth = context.GetOverlayDepth();
    // A given redline is drawn alone, for the immediate picture in DrawRedline. Null draws the
    // whole element and the shape in progress, for OpenGLDraw.
    if (redline)
        redline->OnOpenGLDrawText(this);
    else {
        if (const LcOpRedlineElement *element = GetElement())
            for (int i = 0; i < element->m_redlines.Size(); ++i)
                element->m_redlines[i]->OnOpenGLDrawText(this);
        if (m_cloud)
            m_cloud->OnOpenGLDrawText(this);
    }
    // Resetting both makes a later stray call to DrawTextA return early instead of using a viewer
    // that may be gone.
    m_current_depth = -1.0;
    m_current_viewer = nullptr;
    context.PopOrtho();
    glPopAttrib();
    m_font.ReleaseOffscreen();
}

void LcOmWin32RedlineTool::DrawRedline(LcOpKernelViewer *viewer, const LcOpRedline *redline)
{
    // StartFrame is tested last, so a frame is begun only when there is something to draw, and the
    // early return leaves no begun frame without its EndFrame.
    if (!viewer || !redline || !viewer->StartFrame())
        return;
    // The three groups cover what is changed below: the colour, the depth test and, within the
    // colour buffer group, the choice of draw buffer.
    glPushAttrib(GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
    // Drawing into the front buffer shows the new shape at once, without waiting for the scene to
    // be rendered again.
    glDrawBuffer(GL_FRONT);
    // Any depth passes, so the redline is not hidden behind model geometry.
    glDepthFunc(GL_ALWAYS);
    OpenGLDrawText(redline, viewer);
    LcOpRedline::BeginGL(viewer);
    redline->OnOpenGLDraw(this);
    LcOpRedline::EndGL();
    glPopAttrib();
    viewer->EndFrame();
    Redraw(1);
}

// Takes ownership of redline: it ends up in the element or is deleted, so callers must not use the
// pointer afterwards. Null is ignored.
void LcOmWin32RedlineTool::AddRedline(LcOpKernelViewer *viewer, LcOpRedline *redline)
{
    if (!redline)
        return;
    ApplyStyle(redline);
    // Drawing comes before storing because the redline may be deleted below when no write is
    // granted.
    DrawRedline(viewer, redline);
    const LcOpRedlineElement *before = GetElement();
    if (!before || before->m_redlines.Empty()) {
        // The view the redlines belong to: kept for the saved view that
        // keeps them should the camera leave it unrecorded.
        if (const LcNvViewPoint *now = m_win32_kernel->GetCurrentView()) {
            m_drawn_view = *now;
            m_has_drawn_view = 1;
        }
    }
    if (!BeginWrite(LcOpRedlineElement::GetClass(), 0)) {
        delete redline;
        return;
    }
    auto *element = dynamic_cast<LcOpRedlineElement *>(
        m_win32_kernel->EditElement(LcOpRedlineElement::GetClassIndex(), GetWriteLock()));
    if (element) {
        // The camera is recorded with the first redline only, and later ones share it. An element
        // that carries an owner text keeps the camera it came with, even when its list is empty.
        if (element->m_redlines.Empty() && element->m_text.IsEmpty()) {
            const LcNvViewPoint *now = m_win32_kernel->GetCurrentView();
            element->m_camera = now ? now->GetRenderCamera() : RenderCameraOf(viewer);
        }
        element->m_redlines.PushBackOwn(redline);
    } else
        delete redline;
    // This closes the BeginWrite above and must also run when the element could not be edited.
    EndWrite(1);
}

void LcOmWin32RedlineTool::AddPartialRedline(LcOpKernelViewer *viewer)
{
    if (m_points.empty())
        return;
    // Repeating the first point closes the outline: A, B, C becomes A, B, C, A. The caller clears
    // the points afterwards.
    m_points.push_back(m_points[0]);
    // The preview is dropped first because the final cloud takes its place; otherwise both would
    // exist.
    DropCloud();
    auto *cloud = new LcOpRedlineCloud(m_points);
    AddRedline(viewer, cloud);
}

void LcOmWin32RedlineTool::OpenGLDraw(LcOpKernelViewer *viewer)
{
    const LcOpRedlineElement *element = GetElement();
    if (!viewer || !m_enabled)
        return;
    if (!(element && !element->m_redlines.Empty()) && !m_cloud)
        return;
    // The redlines are flat marks placed for one camera and would sit wrongly over the model from
    // another. Without an element there is no camera to match, and a pending shape is drawn alone.
    if (element && !SameCamera(RenderCameraOf(viewer), element->m_camera))
        return;
    glPushAttrib(GL_DEPTH_BUFFER_BIT);
    // As in DrawRedline, the depth test is set to pass everything, and the attribute push above
    // restores it for the rest of the scene.
    glDepthFunc(GL_ALWAYS);
    OpenGLDrawText(nullptr, viewer);
    LcOpRedline::BeginGL(viewer);
    if (element)
        for (int i = 0; i < element->m_redlines.Size(); ++i)
            element->m_redlines[i]->OnOpenGLDraw(this);
    if (m_cloud)
        m_cloud->OnOpenGLDraw(this);
    LcOpRedline::EndGL();
    glPopAttrib();
}

double LcOmWin32RedlineTool::PixelTolerance(LcOpKernelViewer *viewer, int x, int y)
{
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    if (w <= 0 || h <= 0)
        return 0.0;
    const LcNvCamera camera = viewer->GetAspectMappedCamera();
    LcLPos2f a = LcOpRedline::WindowToCameraSpace(camera, LcLPos2f(double(x) / w, 1.0 - double(y) / h));
    LcLPos2f b =
        LcOpRedline::WindowToCameraSpace(camera, LcLPos2f(double(x + 1) / w, 1.0 - double(y + 1) / h));
    // The mean of one pixel's width and height in camera space. If a step of one pixel spans 0.002
    // across and 0.004 down, the tolerance is 0.003.
    return (std::abs(b[0] - a[0]) + std::abs(b[1] - a[1])) / 2.0;
}

LcOpRedline *LcOmWin32RedlineTool::FindRedlineAt(LcOpKernelViewer *viewer, int x, int y)
{
    const LcOpRedlineElement *element = GetElement();
    // Redlines can be hit only while a saved view is current, so without one there is no hover and
    // no context menu for them.
    if (!viewer || !element || !m_win32_kernel->GetCurrentSavedView())
        return nullptr;
    int w = 0, h = 0;
    viewer->GetWindowSize(&w, &h);
    if (w <= 0 || h <= 0)
        return nullptr;
    const double tolerance = PixelTolerance(viewer, x, y);
    LcLPos2f point = LcOpRedline::WindowToCameraSpace(viewer->GetAspectMappedCamera(),
                                                      LcLPos2f(double(x) / w, 1.0 - double(y) / h));
    // The first hit in list order wins. New redlines are appended, so where two overlap the older
    // one is found. The element keeps ownership of the answer.
    for (int i = 0; i < element->m_redlines.Size(); ++i)
        if (element->m_redlines[i]->HitTest(tolerance, &point, nullptr))
            return element->m_redlines[i];
    return nullptr;
}

int LcOmWin32RedlineTool::EraseRedlinesInRect(LcOpKernelViewer *viewer, const LcLPos2f &a, const LcLPos2f &b)
{
    const LcOpRedlineElement *element = GetElement();
    if (!viewer || !element)
        return 0;
    // A single tolerance, measured at the top left pixel, serves the whole rectangle.
    const double tolerance = PixelTolerance(viewer, 0, 0);
    std::vector<LcOpRedline *> hit;
    // The hits are collected before anything is deleted, since erasing while walking the list
    // would shift the indexes.
    for (int i = 0; i < element->m_redlines.Size(); ++i)
        if (element->m_redlines[i]->HitTest(tolerance, &a, &b))
            hit.push_back(element->m_redlines[i]);
    // No redraw is asked for here, as MouseDown does it when the answer is 1.
    DeleteRedlines(viewer, hit, 0);
    return hit.empty() ? 0 : 1;
}

void LcOmWin32RedlineTool::DeleteRedlines(LcOpKernelViewer *viewer, const std::vector<LcOpRedline *> &list,
                                          int redraw)
{
    if (list.empty())
        return;
    QGuiApplication *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (gui)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Non-zero means the tool already has an edit open, and the deletions join it. Otherwise an
    // edit is opened here, so that comments and redlines are removed together.
    const int own = m_edit_open;
    if (!own)
        m_win32_kernel->BeginEdit("Delete redlines");
    // Read the tag ids first: the redlines are deleted below.
    std::vector<std::uint64_t> tags;
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->GetType() == LcOpRedline::eRL_TAG)
            tags.push_back(static_cast<const LcOpRedlineTag *>(*it)->GetId());
    if (!tags.empty() && BeginWrite(LcOpCommentElement::GetClass(), 0)) {
        auto *comments = dynamic_cast<LcOpCommentElement *>(
            m_win32_kernel->EditElement(LcOpCommentElement::GetClassIndex(), GetWriteLock()));
        if (comments)
            for (std::uint64_t id : tags) {
                LcOpCommentList &list2 = comments->EditComments();
                // At most one comment is erased for a tag. The loop must stop after the erase,
                // because the indexes behind it have moved.
                for (int i = 0; i < list2.Size(); ++i)
                    if (list2[i]->GetId() == id) {
                        list2.Erase(list2.Begin() + i);
                        break;
                    }
            }
        EndWrite(1);
    }
    if (BeginWrite(LcOpRedlineElement::GetClass(), 0)) {
        auto *element = dynamic_cast<LcOpRedlineElement *>(
            m_win32_kernel->EditElement(LcOpRedlineElement::GetClassIndex(), GetWriteLock()));
        if (element)
            for (auto it = list.rbegin(); it != list.rend(); ++it) {
                // Each redline is looked up again in the element being edited, and one that is no
                // longer there is skipped.
                int index = element->m_redlines.Find(*it);
                if (index < 0)
                    continue;
                // Hover is cleared before the erase, while the comparison still refers to a live
                // redline.
                if (m_hovered == *it)
                    m_hovered = nullptr;
                element->m_redlines.Erase(element->m_redlines.Begin() + index);
            }
        EndWrite(1);
    }
    if (!own)
        m_win32_kernel->EndEdit();
    // The cursor override is a stack in Qt, so this must match the one push above and depends on
    // the same condition.
    if (gui)
        QGuiApplication::restoreOverrideCursor();
    if (redraw && viewer)
        Redraw(0);
}

int LcOmWin32RedlineTool::GetCommentIndex(const LcOpCommentList &comments, const LcOpRedlineTag *tag)
{
    // A missing tag and a tag without a comment both give -1, which MakeCurrentComment takes as
    // nothing to do.
    if (!tag)
        return -1;
    for (int i = 0; i < comments.Size(); ++i)
        if (comments[i]->GetId() == tag->GetId())
            return i;
    return -1;
}

int LcOmWin32RedlineTool::GetCommentIndex(const LcOpRedlineTag *tag) const
{
    auto *comments = dynamic_cast<const LcOpCommentElement *>(
        m_win32_kernel->GetElement(LcOpCommentElement::GetClassIndex()));
    return comments ? GetCommentIndex(comments->GetComments(), tag) : -1;
}

void LcOmWin32RedlineTool::MakeCurrentComment(int index)
{
    auto *comments = dynamic_cast<const LcOpCommentElement *>(
        m_win32_kernel->GetElement(LcOpCommentElement::GetClassIndex()));
    // A comment that is already current causes no write, and so no change for others to react to.
    if (index < 0 || !comments || comments->GetCurrentComment() == index)
        return;
    if (!BeginWrite(LcOpCommentElement::GetClass(), 0))
        return;
    if (auto *edit = dynamic_cast<LcOpCommentElement *>(
            m_win32_kernel->EditElement(LcOpCommentElement::GetClassIndex(), GetWriteLock())))
        edit->SetCurrentComment(index);
    EndWrite(1);
}

void LcOmWin32RedlineTool::SendMainWndCommand(int) {}

const LcOpSavedView *LcOmWin32RedlineTool::AddTagView(const LcNvViewPoint &view, const LcOaClipPlaneSet *clip,
                                                      std::uint64_t id)
{
    LcUWideStringBuffer name;
    // The name comes from the locale text or, failing that, from the built-in format, which turns
    // id 7 into "Comment view 7". If formatting fails, no view is made.
    if (LcOmWin32LocaleText::Format(&name, kTagViewKey, TagViewFormat(), (unsigned long long)id) < 0)
        return nullptr;
    auto *saved = new LcOpView;
    saved->SetName(name.GetString());
    *saved->EditViewPoint() = view;
    if (clip)
        *saved->EditClipPlanes() = *clip;
    auto *views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_win32_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    const LcOpGroupView *root = views ? &views->Get() : nullptr;
    // The count before the insertion is also the index of the new view, because it is added at the
    // end.
    int count = views ? views->GetChildren().Size() : 0;
    if (!root) {
        // No saved views yet: the element is made empty first.
        {
            // The lock lives only within this block, so it is released before InsertView changes
            // the same element.
            LcOpAutoLock lock(LcOpSavedViewsElement::GetClass(), m_win32_kernel, 0);
            LcOpSavedViewsElement::Edit(m_win32_kernel, lock);
        }
        views = dynamic_cast<const LcOpSavedViewsElement *>(
            m_win32_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
        root = views ? &views->Get() : nullptr;
        count = views ? views->GetChildren().Size() : 0;
    }
    if (!root || !LcOpSavedViewsElement::InsertView(m_win32_kernel, root, count, saved))
        return nullptr;
    // The element is read again after the insertion. With three views before, the new one is at
    // index 3; if it is not there, the answer is null.
    views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_win32_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    return views && views->GetChildren().Size() > count ? views->GetChildren()[count] : nullptr;
}

int LcOmWin32RedlineTool::TagClick(LcOpKernelViewer *viewer, int x, int y)
{
    // The first click places the anchor. What it hit is kept in the m_tag members until the second
    // click places the tag and uses it.
    if (m_points.size() == 1) {
        int w = 0, h = 0;
        viewer->GetWindowSize(&w, &h);
        m_tag_box.MakeEmpty();
        // PickPixel is given y counted from the bottom, so the flip made in MouseDown is undone
        // here.
        LcOaFragment *hit = viewer->PickPixel(x, h - y - 1, 1.0, 1, &m_tag_point, 0, 16);
        m_tag_pick = hit ? 1 : 0;
        if (hit)
            m_tag_box = hit->GetLocalBox();
        return 1;
    }
    if (m_points.size() != 2)
        return 1;
    // Here own means that this call opens the edit and must close it, the reverse of its sense in
    // DeleteRedlines. The view, the comment and the tag then fall within one edit.
    const int own = !m_edit_open;
    if (own) {
        m_win32_kernel->BeginEdit("Redline tag");
        m_edit_open = 1;
    }
    const std::uint64_t id = m_win32_kernel->GetNextCommentId(0);
    auto *tag =
        new LcOpRedlineTag(id, m_points[0], m_points[1], m_tag_pick, m_tag_point, m_tag_pick, m_tag_box);
    ApplyStyle(tag);
    DrawRedline(viewer, tag);
    const LcOpSavedView *made = nullptr;
    // The first redline needs a saved view to belong to, so one is made of the present view. With
    // an element already there, the tag joins it.
    if (!GetElement()) {
        LcNvViewPoint view;
        if (const LcNvViewPoint *now = m_win32_kernel->GetCurrentView())
            view = *now;
        made = AddTagView(view, m_win32_kernel->GetCurrentClipPlane(), id);
        if (made)
            m_win32_kernel->SetCurrentSavedView(made);
    }
    DropCloud();
    // The tag is lent to m_cloud while the command runs, so repaints show it. A notification in
    // that time may delete it through DropCloud, so afterwards the pointer is read back from
    // m_cloud and the old one is not trusted.
    m_cloud = tag;
    SendMainWndCommand(kCommandAddComment);
    tag = static_cast<LcOpRedlineTag *>(m_cloud);
    m_cloud = nullptr;
    if (!tag) {
        // The comment's host cleared the work in progress.
    } else if (m_win32_kernel->GetNextCommentId(0) == id) {
        delete tag;
        Redraw(0);
        if (made) {
            auto *views = dynamic_cast<const LcOpSavedViewsElement *>(
                m_win32_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
            const int count = views ? views->GetChildren().Size() : 0;
            // The view made above is taken back only if it is still the last one; after any other
            // insertion it is left alone.
            if (count > 0 && views->GetChildren()[count - 1] == made) {
                // The view must stop being current before it is deleted, or the kernel would be
                // left with a current view that no longer exists.
                if (m_win32_kernel->GetCurrentSavedView() == made)
                    m_win32_kernel->SetCurrentSavedView(nullptr);
                LcOpSavedViewsElement::DeleteView(m_win32_kernel, &views->Get(), count - 1);
            }
        }
    } else
        AddRedline(viewer, tag);
    m_points.clear();
    if (own)
        EndOwnEdit();
    return 1;
}

void LcOmWin32RedlineTool::TextClick(LcOpKernelViewer *viewer)
{
    m_points.push_back(m_points[0]);
    // The position is copied out because the points are cleared before the dialog opens, so that
    // no half-finished input is left while it is up.
    const LcLPos2f at = m_points[0];
    m_points.clear();
    const unsigned short *prompt = LcOmWin32LocaleText::Find("IDS_WIN32_REDLINE_TEXT_ENTER");
    static const char16_t kPrompt[] = u"Enter the text:";
    LcUWideString text = LcOmWin32LocaleDlgCreator::DoInputBox(
        nullptr, prompt ? prompt : reinterpret_cast<const unsigned short *>(kPrompt), nullptr, nullptr);
    // An empty answer, whether typed or given by cancelling, adds no redline.
    if (!text.IsEmpty())
        AddRedline(viewer, new LcOpRedlineText(text.GetString(), at));
}

// The plain saved view under group, depth first, whose redlines equal the
// list; none when no view holds them.
static const LcOpSavedView *FindViewHolding(const LcOpSavedView *group, const LcOpRedlineList &redlines)
{
    std::vector<const LcOpSavedView *> stack{group};
    while (!stack.empty()) {
        const LcOpSavedView *at = stack.back();
        stack.pop_back();
        if (auto *view = dynamic_cast<const LcOpView *>(at)) {
            const LcOpRedlineList &own = view->GetRedlines();
            // The sizes are compared first, which keeps redlines[i] within range in the loop
            // below.
            int same = own.Size() == redlines.Size();
            for (int i = 0; same && i < own.Size(); ++i)
                same = own[i]->Equals(redlines[i]);
            if (same)
                return view;
        } else if (auto *folder = dynamic_cast<const LcOpGroupView *>(at)) {
            // Children are pushed from last to first, so the first child is popped first and the
            // views are visited in the order of the tree.
            for (int i = folder->GetNumChildren() - 1; i >= 0; --i)
                stack.push_back(folder->GetChild(i));
        }
    }
    return nullptr;
}

void LcOmWin32RedlineTool::ReselectRedlinesView()
{
    // An undo or redo can bring back redlines that a saved view showed
    // while that view is no longer current: the view is made current again,
    // so that later edits go back into it and its comments show. Without
    // such a view the redlines are no saved view's any more.
    const LcOpRedlineElement *element = GetElement();
    if (!element || element->m_redlines.Empty() || m_win32_kernel->GetCurrentSavedView() ||
        element->m_text != LcUWideString(reinterpret_cast<const unsigned short *>(kViewOwner)))
        return;
    auto *views = dynamic_cast<const LcOpSavedViewsElement *>(
        m_win32_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
    if (!views)
        return;
    const LcOpSavedView *view = FindViewHolding(&views->Get(), element->m_redlines);
    if (!view)
        return;
    // Choosing the view rewrites what the replay just put back (the same
    // viewpoint and redlines, and the comments on show): no step of its
    // own, so the step replayed stays the one to undo or redo next.
    const int undoOff = m_win32_kernel->isOverrideUndoNone();
    // The earlier setting is put back afterwards, not simply 0, so an override already set by a
    // caller stays in force.
    m_win32_kernel->SetOverrideUndoNone(1);
    m_win32_kernel->SetCurrentSavedView(view);
    m_win32_kernel->SetOverrideUndoNone(undoOff);
}

void LcOmWin32RedlineTool::NotifyElement(const LcOpElementClass *elementClass, unsigned parts, Access access)
{
    if (access != eACCESS_NOTIFY)
        return;
    // This comes before the class test because an undo or redo may touch other elements first. The
    // reselection itself waits for the end of the edit, when the whole step has been replayed.
    if (parts & LcOpPluginEnum::ePART_UNDO_REDO)
        m_reselect = 1;
    if (elementClass != LcOpRedlineElement::GetClass())
        return;
    // A changed redline element cancels the work in progress, as its points and preview were made
    // against the earlier state.
    DropCloud();
    m_points.clear();
    const LcOpRedlineElement *element = GetElement();
    if (m_hovered && (!element || element->m_redlines.Find(m_hovered) < 0))
        m_hovered = nullptr;
    // With no redlines left, the remembered view is out of date; AddRedline records a new one with
    // the next first redline.
    if (!element || element->m_redlines.Empty())
        m_has_drawn_view = 0;
    Redraw(0);
}

void LcOmWin32RedlineTool::Notify(unsigned, Access access)
{
    if (access != eACCESS_NOTIFY)
        return;
    const LcOpRedlineElement *element = GetElement();
    const LcNvViewPoint *now = m_win32_kernel->GetCurrentView();
    // As long as the camera matches, the redlines stay. A change of near, far or field alone does
    // not count as leaving the view.
    if (!element || !now || SameCamera(now->GetRenderCamera(), element->m_camera))
        return;
    // Redlines no saved view records are kept in a saved view of the view
    // they were drawn in before the element goes.
    const bool recorded =
        element->m_text == LcUWideString(reinterpret_cast<const unsigned short *>(kViewOwner));
    if (!recorded && !element->m_redlines.Empty() && m_has_drawn_view) {
        // The list is copied before the saved views are changed, so what goes into the new view
        // does not depend on the element still holding it.
        auto *keep = new LcOpRedlineList(element->m_redlines);
        // The view remembered at the first redline is used, because the current one has already
        // moved on. The current clip planes are saved with it.
        LcNvViewPoint view = m_drawn_view;
        const LcOpSavedView *made =
            AddTagView(view, m_win32_kernel->GetCurrentClipPlane(), m_win32_kernel->GetNextCommentId(0));
        if (made) {
            // The stored view is const, so the redlines are put into a copy, which then replaces
            // it at the last index, where AddTagView placed it.
            auto *copy = dynamic_cast<LcOpView *>(made->Copy());
            if (copy) {
                *copy->EditRedlines() = *keep;
                auto *views = dynamic_cast<const LcOpSavedViewsElement *>(
                    m_win32_kernel->GetElement(LcOpSavedViewsElement::GetClassIndex()));
                const int count = views ? views->GetChildren().Size() : 0;
                if (count > 0 &&
                    !LcOpSavedViewsElement::ReplaceView(m_win32_kernel, &views->Get(), count - 1, copy))
                    delete copy;
            }
        }
        delete keep;
    }
    if (BeginWrite(LcOpRedlineElement::GetClass(), 0)) {
        m_win32_kernel->DeleteElement(LcOpRedlineElement::GetClassIndex(), GetWriteLock());
        EndWrite(1);
    }
    // The tool's own state is cleared even when no write was granted, since hover and points refer
    // to the view that has been left.
    m_hovered = nullptr;
    m_has_drawn_view = 0;
    DropCloud();
    m_points.clear();
}

int LcOmWin32RedlineTool::OnRButtonDown(LcOpKernelViewer *viewer, unsigned, int, int)
{
    CheckMode(viewer);
    // A right press on a redline drops the shape in progress, so that the menu which follows is
    // about that redline.
    if (m_hovered) {
        m_points.clear();
        if (m_cloud) {
            DropCloud();
            Redraw(0);
        }
        return 1;
    }
    // The points are kept in these modes because OnContextMenu needs them to close the cloud or
    // end the chain. In the others, a right press cancels a half-made shape.
    if ((m_mode == LcOpKernelTool::eREDLINE_CLOUD && m_cloud) ||
        m_mode == LcOpKernelTool::eREDLINE_LINESTRING)
        return 1;
    m_points.clear();
    return 0;
}

int LcOmWin32RedlineTool::OnContextMenu(LcOpKernelViewer *viewer, LcOmWindow *window, int x, int y)
{
    if (!CheckMode(viewer))
        return 0;
    if (window) {
        // ScreenToClient already gives y counted from the top, which FindRedlineAt expects, so
        // there is no flip as in MouseMove.
        QPoint client = window->ScreenToClient(QPoint(x, y));
        LcOpRedline *hit = FindRedlineAt(viewer, client.x(), client.y());
        if (hit != m_hovered) {
            m_hovered = hit;
            if (hit && hit->GetType() == LcOpRedline::eRL_TAG)
                FindCommentMakeCurrent(static_cast<const LcOpRedlineTag *>(hit));
        }
    }
    if (m_mode == LcOpKernelTool::eREDLINE_CLOUD && m_cloud) {
        AddPartialRedline(viewer);
        m_points.clear();
        return 1;
    }
    // The chain's segments are already stored, so ending it only drops the waiting start point.
    if (m_mode == LcOpKernelTool::eREDLINE_LINESTRING && !m_points.empty()) {
        m_points.clear();
        return 1;
    }
    // The menu is made only for a tag or text under the pointer; otherwise the answer is null. The
    // unique_ptr frees it on every way out.
    std::unique_ptr<QMenu> menu(MakeContextMenu(m_hovered));
    if (!menu)
        return 0;
    if (!QCoreApplication::instance() || !QCoreApplication::instance()->inherits("QApplication"))
        return 1;
    // exec blocks until a choice is made and answers null if the menu is dismissed. The redline
    // may be gone by then, which OnCommand checks.
    if (QAction *chosen = menu->exec(QPoint(x, y)))
        OnCommand(viewer, chosen->data().toInt());
    return 1;
}

QMenu *LcOmWin32RedlineTool::MakeContextMenu(const LcOpRedline *redline) const
{
    if (!redline ||
        (redline->GetType() != LcOpRedline::eRL_TAG && redline->GetType() != LcOpRedline::eRL_TEXT))
        return nullptr;
    auto *menu = new QMenu;
    const bool grayed = LcOpDB::GetActiveXMode() != 0;
    auto add = [menu, grayed](int command, const char *key, const char *fallback) {
        LcUWideStringBuffer text;
        QString label = QString::fromUtf8(fallback);
        // The built-in label stays unless the resource gives a text that is not empty.
        if (LcUResource::FindString(key, &text) && !text.IsNull() && !text.IsEmpty())
            label = QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()));
        QAction *action = menu->addAction(label);
        // The command number travels in the action's data, where OnContextMenu reads it back after
        // the choice.
        action->setData(command);
        action->setCheckable(false);
        action->setEnabled(!grayed);
    };
    if (redline->GetType() == LcOpRedline::eRL_TEXT) {
        add(kCommandEditText, "ID_WIN32_REDLINE_TEXT_MENU_EDIT", "<<Edit>>");
        menu->addSeparator();
    }
    add(kCommandDelete, "ID_WIN32_REDLINE_MENU_DELETE", "<<DELETE>>");
    return menu;
}

int LcOmWin32RedlineTool::OnCommand(LcOpKernelViewer *viewer, int command)
{
    // Only an unknown command answers 0. The two known ones answer 1 even when nothing could be
    // changed.
    if (command != kCommandEditText && command != kCommandDelete)
        return 0;
    LcOpRedline *hovered = m_hovered;
    const LcOpRedlineElement *element = GetElement();
    // A redline that has left the element since the menu opened is not
    // touched.
    if (!hovered || !element || element->m_redlines.Find(hovered) < 0)
        return 1;
    if (command == kCommandDelete) {
        DeleteRedlines(viewer, {hovered}, 1);
        return 1;
    }
    auto *text = dynamic_cast<LcOpRedlineText *>(hovered);
    if (!text)
        return 1;
    const unsigned short *prompt = LcOmWin32LocaleText::Find("IDS_WIN32_REDLINE_TEXT_EDIT");
    static const char16_t kPrompt[] = u"Edit the text:";
    LcUWideString answer = LcOmWin32LocaleDlgCreator::DoInputBox(
        nullptr, prompt ? prompt : reinterpret_cast<const unsigned short *>(kPrompt), text->GetText(),
        nullptr);
    // An empty answer leaves the old text as it is. The write is begun only after this test, so
    // the early return has no lock to give back.
    if (answer.IsEmpty() || !BeginWrite(LcOpRedlineElement::GetClass(), 0))
        return 1;
    auto *edit = dynamic_cast<LcOpRedlineElement *>(
        m_win32_kernel->EditElement(LcOpRedlineElement::GetClassIndex(), GetWriteLock()));
    // The redline is looked up again because the element may have changed while the dialog was
    // open; if it has gone, only the write is closed.
    const int index = edit ? edit->m_redlines.Find(hovered) : -1;
    if (index >= 0)
        if (auto *target = dynamic_cast<LcOpRedlineText *>(edit->m_redlines[index]))
            target->SetText(answer.GetString());
    EndWrite(1);
    Redraw(0);
    return 1;
}

int LcOmWin32RedlineTool::PreTranslateMessage(LcOpKernelViewer *, QEvent *)
{
    // No window event is taken here, so 0 is answered for each of them.
    return 0;
}
