/*
 * Keeps the button and source of the current panel drag in two file-local integers. Begin and end
 * change both together with the view's drop zones, while the plain setters change one value and
 * leave the zones alone.
 */
#include "panels/ZurenderDragState.h"

#include "view/ZurenderSessionView.h"

namespace
{
int g_button = kZurenderDragNone;
int g_source = kZurenderDragNone;
} // namespace

int ZurenderGetDragButton()
{
    return g_button;
}

int ZurenderGetDragSource()
{
    return g_source;
}

void ZurenderSetDragButton(int button)
{
    g_button = button;
}

void ZurenderSetDragSource(int source)
{
    g_source = source;
}

void ZurenderBeginPanelDrag(ZurenderSessionView *view, int button, int source)
{
    if (view) {
        view->ResetDropZones();
        view->EnableDropZones();
    }
    g_button = button;
    g_source = source;
}

void ZurenderEndPanelDrag(ZurenderSessionView *view)
{
    g_button = kZurenderDragNone;
    g_source = kZurenderDragNone;
    if (view)
        view->DisableDropZones();
}
