#include "view/LcOmRenderWnd.h"

#include <QWidget>

#include "doc/LcOmDoc.h"
#include "options/LcOpGlobalProps.h"
#include "tool/LcOpKernelTool.h"
#include "tool/LcOpSelectTool.h"
#include "view/LcOmView.h"
#include "view/LcOmViewFrame.h"
#include "view/LcOmViewViewer.h"
#include "viewer/LcOmViewer.h"
#include "window/LcOmWindow.h"

namespace
{

// While the document loads, the program runs its events and lets the
// view's mouse and wheel through (ControlLoadPump), so that the review
// shown before the load may be turned: navigation only. Nothing that works
// on the review itself starts on one being replaced: not the view's own
// message hooks, a tool, the focus pick, a zoom or select box, the right
// button's handlers or the context menu. With a tool or the focus pick
// armed, or once the load has emptied the review, no input goes through.
bool IsNavigationOnly(const LcOmView *view)
{
    const LcOmDoc *document = view->GetDocument();
    return document && document->IsLoading();
}

bool IsInputHeld(const LcOmView *view)
{
    if (!IsNavigationOnly(view))
        return false;
    const LcOmDoc *document = view->GetDocument();
    const LcOmViewViewer *viewer = view->GetViewer();
    return document->IsEmpty() || document->GetTool() != LcOpKernelTool::eNORMAL || !viewer ||
           viewer->IsFocusMode();
}

} // namespace

LcOmRenderWnd::LcOmRenderWnd(LcOmView *view) : m_view(view), m_window(new LcOmWindow())
{
    m_window->resize(1, 1);
    m_window->SetHandler(this);
    LcOmViewer::PreCreateWindow(m_window);
    m_container = QWidget::createWindowContainer(m_window, view);
    m_container->setObjectName(QStringLiteral("LcOmRenderWnd"));
    m_container->setGeometry(0, 0, 1, 1);
    // The container takes no focus of its own: the window inside it does.
    m_container->setFocusPolicy(Qt::NoFocus);
    m_container->show();
}

LcOmRenderWnd::~LcOmRenderWnd()
{
    Detach();
    delete m_container;
}

void LcOmRenderWnd::Detach()
{
    m_attached = 0;
    if (m_window)
        m_window->SetHandler(nullptr);
}

void LcOmRenderWnd::OnPaint(const LcOmUpdateRegion &region)
{
    if (!m_attached)
        return;
    m_view->RenderMsg(LcOmView::eRM_PAINT, 0, 0, 0);
    m_view->RenderPaint(region);
}

void LcOmRenderWnd::OnSetFocus()
{
    if (m_attached)
        m_view->RenderMsg(LcOmView::eRM_SET_FOCUS, 0, 0, 0);
}

void LcOmRenderWnd::OnKeyDown(unsigned vk, unsigned repeat, unsigned flags)
{
    if (!m_attached || IsNavigationOnly(m_view))
        return;
    m_view->RenderMsg(LcOmView::eRM_KEY_DOWN, flags, int(vk), int(repeat));
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnKeyDown(vk, repeat, flags);
}

void LcOmRenderWnd::OnKeyUp(unsigned vk, unsigned repeat, unsigned flags)
{
    if (!m_attached || IsNavigationOnly(m_view))
        return;
    m_view->RenderMsg(LcOmView::eRM_KEY_UP, flags, int(vk), int(repeat));
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnKeyUp(vk, repeat, flags);
}

void LcOmRenderWnd::OnTimer(unsigned id)
{
    if (!m_attached)
        return;
    m_view->RenderMsg(LcOmView::eRM_TIMER, id, 0, 0);
    m_view->RenderTimer(id);
}

void LcOmRenderWnd::OnMouseMove(unsigned flags, int x, int y)
{
    if (!m_attached || IsInputHeld(m_view))
        return;
    if (!IsNavigationOnly(m_view))
        m_view->RenderMsg(LcOmView::eRM_MOUSE_MOVE, flags, x, y);
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnMouseMove(flags, x, y);
}

void LcOmRenderWnd::OnLButtonDown(unsigned flags, int x, int y)
{
    if (!m_attached || IsInputHeld(m_view))
        return;
    if (IsNavigationOnly(m_view)) {
        if (LcOmViewViewer *viewer = m_view->GetViewer())
            viewer->OnLButtonDown(flags, x, y);
        return;
    }
    m_view->RenderMsg(LcOmView::eRM_LBUTTON_DOWN, flags, x, y);
    m_view->RenderLButtonDown(flags, x, y);
}

void LcOmRenderWnd::OnLButtonUp(unsigned flags, int x, int y)
{
    if (!m_attached || IsInputHeld(m_view))
        return;
    if (!IsNavigationOnly(m_view))
        m_view->RenderMsg(LcOmView::eRM_LBUTTON_UP, flags, x, y);
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnLButtonUp(flags, x, y);
}

void LcOmRenderWnd::OnMButtonDown(unsigned flags, int x, int y)
{
    if (!m_attached || IsInputHeld(m_view))
        return;
    if (!IsNavigationOnly(m_view))
        m_view->RenderMsg(LcOmView::eRM_MBUTTON_DOWN, flags, x, y);
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnMButtonDown(flags, x, y);
}

void LcOmRenderWnd::OnMButtonUp(unsigned flags, int x, int y)
{
    if (!m_attached || IsInputHeld(m_view))
        return;
    if (!IsNavigationOnly(m_view))
        m_view->RenderMsg(LcOmView::eRM_MBUTTON_UP, flags, x, y);
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnMButtonUp(flags, x, y);
}

void LcOmRenderWnd::OnRButtonDown(unsigned flags, int x, int y)
{
    if (!m_attached || IsNavigationOnly(m_view))
        return;
    m_view->RenderMsg(LcOmView::eRM_RBUTTON_DOWN, flags, x, y);
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnRButtonDown(flags, x, y);
}

void LcOmRenderWnd::OnRButtonUp(unsigned flags, int x, int y)
{
    if (m_attached && !IsNavigationOnly(m_view))
        m_view->RenderMsg(LcOmView::eRM_RBUTTON_UP, flags, x, y);
}

void LcOmRenderWnd::OnMouseWheel(unsigned flags, short delta, int x, int y)
{
    if (!m_attached || IsInputHeld(m_view))
        return;
    if (!IsNavigationOnly(m_view))
        m_view->RenderMsg(LcOmView::eRM_MOUSE_WHEEL, flags, x, y);
    if (LcOmViewViewer *viewer = m_view->GetViewer())
        viewer->OnMouseWheel(flags, delta, x, y);
}

void LcOmRenderWnd::SelectForContextMenu(int x, int y)
{
    LcOmDoc *document = m_view->GetDocument();
    if (!document || document->GetTool() != LcOpKernelTool::eSELECT)
        return;
    // The menu's commands act on the selection: an item under the pointer
    // that is not selected becomes the selection, as a click would make
    // it; one already selected keeps the selection it belongs to, and a
    // miss leaves the selection alone.
    const QPoint at = m_window->mapFromGlobal(QPoint(x, y));
    const LcOpGlobalProps *global = document->GetGlobalProps();
    const LcOpSelectProps props = global ? global->m_select : LcOpSelectProps();
    LcOpSelectTool::DoSelect(document->GetState(), at.x(), m_window->FlipY(at.y()), props.m_radius, 1, 0,
                             LcOpSelectTool::BehaviourType(props.m_behaviour));
}

void LcOmRenderWnd::OnContextMenu(int x, int y)
{
    if (!m_attached || IsNavigationOnly(m_view))
        return;
    // The tools' own menus (a hovered redline, a link) go first; otherwise
    // the frame's menu of view commands.
    LcOmViewViewer *viewer = m_view->GetViewer();
    if (viewer && viewer->OnContextMenu(m_window, x, y))
        return;
    SelectForContextMenu(x, y);
    if (LcOmViewFrame *frame = m_view->GetFrame())
        frame->ShowContextMenu(QPoint(x, y));
}
