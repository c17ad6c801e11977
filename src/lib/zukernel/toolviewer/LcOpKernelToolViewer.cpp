/*
 * Sends window events through Route to the override handlers, then to either the current tool's
 * handlers or m_nav_input, and runs the one-click focus pick. The pick forces the hit fragment to
 * draw and turns the camera; the fields kept about that fragment carry the state through
 * UserRender, GLRender and Notify until ReleaseFocusFragment restores it. ViewChanged works the
 * other way, from navigation to tool, so that the routing follows the paradigm.
 */
#include "toolviewer/LcOpKernelToolViewer.h"

#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLink.h"
#include "tool/LcOpKernelTool.h"

namespace
{

// The focus pick: a one-pixel pick among the fragments of the last frame,
// asking for the picked point (property bit 16).
constexpr double kFocusPickSize = 1.0;
constexpr unsigned kFocusPickProperties = 16;

// Whether fragment is one of partition's; compares addresses only, so a
// fragment that was freed with an older model is never read.
int HoldsFragment(const LcOaPartition *partition, const LcOaFragment *fragment)
{
    const LcOaPathLink *root = partition->GetRootLink();
    if (!root)
        return 0;
    // Every fragment along each path is compared, not just the last, so one further up the tree is
    // found too.
    for (auto it = root->GetImplicitFragPathBegin(); it.IsValid(); ++it)
        for (int i = 0; i < it->GetNumFragments(); ++i)
            if (static_cast<const void *>(it->GetFragment(i)) == static_cast<const void *>(fragment))
                return 1;
    return 0;
}

} // namespace

// The navigation input of a viewer: the window's size is the viewer's.
class LcOpKernelToolViewer::ViewerNavInput : public LcOpNavDirectInput
{
public:
    ViewerNavInput(LcOpKernelToolViewer *viewer, LcNvNavDriver *driver)
        : LcOpNavDirectInput(driver), m_viewer(viewer)
    {}
    void GetWindowSize(int *width, int *height) override { m_viewer->GetWindowSize(width, height); }

private:
    LcOpKernelToolViewer *m_viewer;
};

LcOpKernelToolViewer::LcOpKernelToolViewer()
    : m_nav_input(std::make_unique<ViewerNavInput>(this, GetNavigator()))
{}

LcOpKernelToolViewer::~LcOpKernelToolViewer()
{
    // Done while the viewer is still whole, because the release asks for the partition; without it
    // the model would keep a fragment forced to draw.
    ReleaseFocusFragment();
}

LcOpKernelTool *LcOpKernelToolViewer::GetKernel() const
{
    // The cast yields null both for a detached viewer and for a kernel without tools, so callers
    // need a single test.
    return dynamic_cast<LcOpKernelTool *>(LcOpKernelViewer::GetKernel());
}

// Takes one event as two callables, one for a handler list and one for navigation. They capture
// the event's arguments by reference, so they must run before this returns. The first may run
// twice, on the override list and then on the tool list.
template <class H, class N>
int LcOpKernelToolViewer::Route(H handlers, N navigation)
{
    LcOpKernelTool *kernel = GetKernel();
    if (!kernel)
        return 1;
    if (handlers(kernel->EditOverrideInputHandlers()))
        return 1;
    // The tool's answer is final: a 0 from its handlers goes back to the caller and navigation
    // does not see the event.
    if (kernel->GetTool() != LcOpKernelTool::eNORMAL)
        return handlers(kernel->EditToolInputHandlers());
    return navigation(*m_nav_input);
}

int LcOpKernelToolViewer::MouseMove(unsigned int modifiers, int x, int y, double time)
{
    if (m_focus_mode)
        return 1;
    return Route([&](LcOpInputHandlerVector &h) { return h.MouseMove(this, modifiers, x, y, time); },
                 [&](LcOpNavInput &n) { return n.MouseMove(modifiers, x, y, time); });
}

int LcOpKernelToolViewer::MouseDown(unsigned int modifiers, unsigned short button, int x, int y, double time)
{
    if (m_focus_mode)
        return 1;
    return Route([&](LcOpInputHandlerVector &h) { return h.MouseDown(this, modifiers, button, x, y, time); },
                 [&](LcOpNavInput &n) { return n.MouseDown(modifiers, button, x, y, time); });
}

int LcOpKernelToolViewer::MouseDrag(unsigned int modifiers, int x, int y, double time)
{
    if (m_focus_mode)
        return 1;
    return Route([&](LcOpInputHandlerVector &h) { return h.MouseDrag(this, modifiers, x, y, time); },
                 [&](LcOpNavInput &n) { return n.MouseDrag(modifiers, x, y, time); });
}

int LcOpKernelToolViewer::MouseUp(unsigned int modifiers, unsigned short button, int x, int y, double time)
{
    if (m_focus_mode) {
        // Presses are swallowed in focus mode, so it is the release, of whichever button, that
        // makes the pick.
        FocusPick(x, y);
        return 1;
    }
    return Route([&](LcOpInputHandlerVector &h) { return h.MouseUp(this, modifiers, button, x, y, time); },
                 [&](LcOpNavInput &n) { return n.MouseUp(modifiers, button, x, y, time); });
}

int LcOpKernelToolViewer::KeyDown(unsigned int modifiers, unsigned short key, double time)
{
    return Route([&](LcOpInputHandlerVector &h) { return h.KeyDown(this, modifiers, key, time); },
                 [&](LcOpNavInput &n) { return n.KeyDown(modifiers, key, time); });
}

int LcOpKernelToolViewer::KeyDrag(unsigned int modifiers, double time)
{
    return Route([&](LcOpInputHandlerVector &h) { return h.KeyDrag(this, modifiers, time); },
                 [&](LcOpNavInput &n) { return n.KeyDrag(modifiers, time); });
}

int LcOpKernelToolViewer::KeyUp(unsigned int modifiers, unsigned short key, double time)
{
    return Route([&](LcOpInputHandlerVector &h) { return h.KeyUp(this, modifiers, key, time); },
                 [&](LcOpNavInput &n) { return n.KeyUp(modifiers, key, time); });
}

int LcOpKernelToolViewer::WheelDrag(unsigned int modifiers, unsigned short button, double delta, double time)
{
    return Route([&](LcOpInputHandlerVector &h) { return h.WheelDrag(this, modifiers, button, delta, time); },
                 [&](LcOpNavInput &n) { return n.WheelDrag(modifiers, button, delta, time); });
}

LcOpInputEnum::Cursor LcOpKernelToolViewer::GetCursor(unsigned int modifiers)
{
    if (m_focus_mode)
        return eCURSOR_FOCUS;
    LcOpKernelTool *kernel = GetKernel();
    if (!kernel)
        return eCURSOR_ARROW;
    Cursor cursor = kernel->EditOverrideInputHandlers().GetCursor(this, modifiers);
    if (cursor != eCURSOR_NONE)
        return cursor;
    if (kernel->GetTool() != LcOpKernelTool::eNORMAL) {
        cursor = kernel->EditToolInputHandlers().GetCursor(this, modifiers);
        return cursor != eCURSOR_NONE ? cursor : eCURSOR_ARROW;
    }
    return m_nav_input->GetCursor(modifiers);
}

void LcOpKernelToolViewer::FocusPick(int x, int y)
{
    // An earlier pick's fragment goes back to what the overrides say first.
    ReleaseFocusFragment();
    LcLPos3f point;
    LcOaFragment *fragment = PickPixel(x, y, kFocusPickSize, 1, &point, 0, kFocusPickProperties);
    if (fragment) {
        // The overrides are synced before the fragment is read and forced. ReleaseFocusFragment
        // uses the same call to bring a drawing state back, so a sync after SetForceRender could
        // undo the pick.
        LcOaPartition *partition = GetPartition();
        if (partition)
            partition->SyncOverrides(2);
        // A fragment whose drawing state is its own is not restored by the
        // overrides: note whether the pick changed it.
        m_focus_own_force =
            (fragment->GetShapeFlags() & LcOaFragment::eOWN_FORCE) && !fragment->IsForceRender() ? 1 : 0;
        // With eOWN_FORCE set and no force yet, m_focus_own_force is 1 and the release clears the
        // force. If the fragment was already forced it is 0, and the release does not clear it.
        fragment->SetForceRender(1);
        m_focus_fragment = fragment;
        m_focus_drawn = 0;
        FocusOnPoint(point);
    }
    // A miss ends focus mode too: one click uses it up.
    m_focus_mode = 0;
}

void LcOpKernelToolViewer::ReleaseFocusFragment()
{
    // The fields are copied and cleared first, so a call that came back here during SyncOverrides
    // would find nothing to release.
    LcOaFragment *fragment = m_focus_fragment;
    int own = m_focus_own_force;
    m_focus_fragment = nullptr;
    m_focus_own_force = 0;
    m_focus_drawn = 0;
    if (!fragment)
        return;
    // Only the partition on show now is touched: the picked one may have
    // gone with a model that was replaced.
    LcOaPartition *partition = GetPartition();
    if (!partition)
        return;
    // HoldsFragment must pass before the pointer is dereferenced. Testing own first skips the walk
    // for fragments that the overrides restore.
    if (own && HoldsFragment(partition, fragment))
        fragment->SetForceRender(0);
    partition->SyncOverrides(2);
}

void LcOpKernelToolViewer::FocusOnPoint(const LcLPos3f &point)
{
    LcNvNavigator *navigator = GetNavigator();
    if (!navigator)
        return;
    // BeginEditing needs its EndEditing, so a zero length skips the change but not the end of the
    // edit. From a camera at (1, 2, 3) to the point (4, 6, 3) the direction is (3, 4, 0) and the
    // focal distance becomes 5.
    LcNvViewPoint *view = navigator->BeginEditing();
    LcLVec3f direction = point - view->GetCamera().GetPosition();
    double length = direction.Length();
    if (length > 0.0) {
        // Both parts are checked before their values are read. A view lacking either, or whose
        // paradigm is not based on world up, simply points its camera.
        if (view->HasPart(LcNvViewPoint::eWORLD_UP_VECTOR) && view->HasPart(LcNvViewPoint::ePARADIGM) &&
            LcNvViewPoint::IsParadigmWorldUpBased(view->GetParadigm()))
            navigator->Align(direction, view->GetWorldUpVector().Vec(), 0);
        else
            view->EditCamera()->PointAt(point);
        view->SetFocalDistance(length);
    }
    navigator->EndEditing(0);
}

void LcOpKernelToolViewer::ViewChanged(const LcNvViewPoint &previous)
{
    m_focus_mode = 0;
    LcOpKernelTool *kernel = GetKernel();
    LcNvNavigator *navigator = GetNavigator();
    if (kernel && navigator && ActiveViewer()) {
        const LcNvViewPoint &now = navigator->GetViewPoint();
        if (now.HasPart(LcNvViewPoint::ePARADIGM) &&
            (!previous.HasPart(LcNvViewPoint::ePARADIGM) || previous.GetParadigm() != now.GetParadigm())) {
            // Entering eAPP with eNORMAL gives eSELECT, while a tool already chosen is kept. A
            // change to any other paradigm ends the tool, even when the previous one was not eAPP
            // either. A previous view without a paradigm counts as a change.
            int app = now.GetParadigm() == LcNvViewPoint::eAPP;
            LcOpKernelTool::Tool tool = kernel->GetTool();
            int change = 0;
            if (app && tool == LcOpKernelTool::eNORMAL) {
                tool = LcOpKernelTool::eSELECT;
                change = 1;
            } else if (!app && tool != LcOpKernelTool::eNORMAL) {
                tool = LcOpKernelTool::eNORMAL;
                change = 1;
            }
            if (change) {
                // The view change and the tool change share one edit. The base ViewChanged runs
                // inside it, so the return below is needed to keep it from running twice.
                kernel->BeginEdit(nullptr);
                LcOpKernelViewer::ViewChanged(previous);
                kernel->SetTool(tool, nullptr);
                kernel->EndEdit();
                return;
            }
        }
    }
    LcOpKernelViewer::ViewChanged(previous);
}

void LcOpKernelToolViewer::Notify(unsigned parts, Access access)
{
    LcOpKernelViewer::Notify(parts, access);
    // A model that was replaced takes the picked fragment with it.
    if (m_focus_fragment && (parts & (LcOpPluginEnum::ePART_16 | LcOpPluginEnum::ePART_17)))
        ReleaseFocusFragment();
}

void LcOpKernelToolViewer::GLRender(int measure)
{
    // Runs first because the test below reads what drawing leaves behind: m_focus_drawn, set in
    // UserRender, and the redraw bits. Bits still set keep the fragment forced until a later call.
    LcOpKernelViewer::GLRender(measure);
    // The new view has been drawn in full: the forced fragment is done.
    if (m_focus_fragment && m_focus_drawn && !GetRedrawBits())
        ReleaseFocusFragment();
}

void LcOpKernelToolViewer::UserRender()
{
    if (LcOpKernelTool *kernel = GetKernel())
        kernel->EditRenderHandlers().OpenGLDraw(this);
    if (m_focus_fragment)
        m_focus_drawn = 1;
}

int LcOpKernelToolViewer::HasUserOverlay()
{
    LcOpKernelTool *kernel = GetKernel();
    return kernel ? kernel->EditRenderHandlers().HasOverlayDraw(this) : 0;
}

void LcOpKernelToolViewer::UserOverlayRender()
{
    if (LcOpKernelTool *kernel = GetKernel())
        kernel->EditRenderHandlers().OpenGLOverlayDraw(this);
}
