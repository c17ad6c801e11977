// The drop zone over the 3D view: picking the item under the pointer.
#include "panels/ZurenderViewDropZone.h"

#include "kernel/LcOmWin32KernelViewer.h"
#include "window/LcOmWindow.h"

#include "fragment/LcOaFragment.h"
#include "path/LcOaFragPath.h"
#include "options/LcOpGlobalProps.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpState.h"
#include "tool/LcOpSelectTool.h"
#include "viewer/LcOaViewer.h"

ZurenderViewDropZone::ZurenderViewDropZone(ZurenderStateFacade *facade) : ZurenderModelDropZone(facade)
{
    // Place is virtual, but during construction the call reaches this class's version, not one of
    // a derived class.
    Place();
}

LcOaViewer *ZurenderViewDropZone::GetViewer() const
{
    LcOpState *state = GetState();
    return state ? const_cast<LcOaViewer *>(state->GetViewer()) : nullptr;
}

void ZurenderViewDropZone::Place()
{
    // A missing viewer or one of another type gives a null window, which replaces a window watched
    // before. When the window is unchanged nothing is watched anew.
    auto *viewer = dynamic_cast<LcOmWin32KernelViewer *>(GetViewer());
    QObject *window = viewer ? viewer->GetHWnd() : nullptr;
    if (window != GetWatched())
        Watch(window);
}

const LcOaPathLink *ZurenderViewDropZone::PickTarget(int x, int y) const
{
    LcOaViewer *viewer = GetViewer();
    LcOpState *state = GetState();
    if (!viewer || !state)
        return nullptr;
    int width = 0, height = 0;
    viewer->GetWindowSize(&width, &height);
    // The viewer counts rows from the bottom.
    LcLPos3f point;
    // The subtraction of 1 keeps the row in range: with a height of 600, y = 0 becomes 599 and y =
    // 599 becomes 0.
    LcOaFragment *fragment =
        viewer->PickPixel(x, height - y - 1, kPickRadius, 1, &point, kPickBits, kPickProperties);
    if (!fragment)
        return nullptr;
    // Without the user's selection options the whole path is the item.
    const LcOpGlobalProps *props = state->GetGlobalProps();
    const auto behaviour = props ? static_cast<LcOpSelectTool::BehaviourType>(props->m_select.m_behaviour)
                                 : static_cast<LcOpSelectTool::BehaviourType>(-1);
    // A fragment of no loaded file is its own item.
    const LcOaPathLink *path = LcOpSelectTool::GetSelPath(state, fragment, behaviour);
    return path ? path : fragment->GetFragPath();
}

// Answers 1 whenever an item is under the pointer, whether or not the selection had to be written,
// and 0 leaves the selection alone.
int ZurenderViewDropZone::TrackTarget(int x, int y)
{
    const LcOaPathLink *target = PickTarget(x, y);
    if (!target)
        return 0;
    LcOpState *state = GetState();
    const LcOpSelection *current = state ? state->GetSelection() : nullptr;
    // Tested first, so that further moves over an item already selected write nothing.
    if (current && current->IsPathSelected(target))
        return 1;
    const LcOpSelection *saved = GetSavedSelection();
    // If the saved selection is {B, C} and the pointer moves from A to B, both B and C are
    // selected again, not B alone. The comparison avoids writing a selection that is already
    // current.
    if (saved && saved->IsPathSelected(target)) {
        if (!current || !(*current == *saved))
            WriteSelection(*saved);
    } else {
        LcOpSelection only;
        only.AddPath(target);
        WriteSelection(only);
    }
    return 1;
}
