/*
 * Passes the placement operations of a container widget on to the layout of its window. Each one
 * asks Refusal first, which answers an error for an unsuitable base type or a missing window, and
 * then HoldsLayout, without which the operation answers 0 and does nothing. AddWidget then calls
 * the layout manager itself, while the others go through the inherited Part helpers. The redraw
 * methods skip the base type check and test only window and layout.
 */
#include "Api/LcWidgetContainer.h"

#include "Api/LcApplication.h"
#include "Api/LcFwTypes.h"
#include "Api/LcToolBar.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcBaseWnd.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"

#include <cstdint>

namespace
{
constexpr unsigned kNoWindowNotice = 8026;
constexpr unsigned short kCWndContainer = 12, kPageContainer = 13;
// The base types a container widget may have.
constexpr unsigned kContainerBits = 0x0D;
} // namespace

// The most derived class initialises a virtual base, so for a class derived from this one the
// LcBaseWindow(type) here is skipped. The type still arrives, because the LcWidget constructor
// also writes it in its body.
LcWidgetContainer::LcWidgetContainer(unsigned short type) : LcBaseWindow(type), LcWidget(type, true) {}

unsigned LcWidgetContainer::Refusal(const char *operation) const
{
    // This is a test of shared bits, not a comparison with 12 and 13: 12 & 0x0D gives 12 and
    // passes, 8 gives 8 and passes too, 2 gives 0 and is refused. HoldsLayout does the exact
    // comparison.
    if (!(GetBaseType() & kContainerBits))
        return LcFw::kFailed;
    if (!HasWindow())
        return Report(kNoWindowNotice, operation);
    return 0;
}

bool LcWidgetContainer::HoldsLayout() const
{
    const unsigned short base = GetBaseType();
    // The window part is tested before it is asked for its manager. AddWidget relies on this
    // answer and uses both pointers without testing them again.
    return (base == kCWndContainer || base == kPageContainer) && WindowPart() && WindowPart()->GetWndMgr();
}

unsigned LcWidgetContainer::AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, int redraw,
                                      double fraction)
{
    LcResourceScope scope;
    if (const unsigned refused = Refusal("LcWidgetContainer::AddWidget"))
        return refused;
    if (!GetCanAddWidgets())
        return LcFw::kNotReady;
    if (!HoldsLayout())
        return 0;
    // The widget's tool bar opens in the container; only a plain container
    // gives it the flat look. A widget container merges no menus.
    if ((LcContainerWindow::GetStyle() & kWidgetToolBars) && widget) {
        const int flat = GetBaseType() == kCWndContainer && (LcContainerWindow::GetStyle() & kFlatToolBars);
        // Only the returned handle is deleted; its destructor clears the bar's back pointer and
        // leaves the bar itself open. Deleting a null handle does nothing.
        delete ToolBar(widget->GetToolBarResource(), 1, flat ? 1 : 0);
    }
    LcBaseWnd *part = WindowPart();
    const unsigned result = part->GetWndMgr()->AddWidget(widget, relative, placement, fraction);
    // The redraw is asked for only after the layout took the widget; a refusal is returned with
    // the window left as it was drawn.
    if (result == 0 && redraw)
        part->ReDraw(1);
    return result;
}

unsigned LcWidgetContainer::RemoveWidget(LcWidget *widget, int redraw, int keepPlace)
{
    LcResourceScope scope;
    if (const unsigned refused = Refusal("LcWidgetContainer::RemoveWidget"))
        return refused;
    if (!HoldsLayout())
        return 0;
    return PartRemoveWidget(kNoWindowNotice, "LcWidgetContainer::RemoveWidget", widget, redraw, keepPlace);
}

unsigned LcWidgetContainer::ReplaceWidget(LcWidget *replacement, LcWidget *old, int redraw)
{
    LcResourceScope scope;
    if (const unsigned refused = Refusal("LcWidgetContainer::ReplaceWidget"))
        return refused;
    LcApplication *app = LfApp();
    // The null tests come first, so IsWidgetValid is asked about real pointers only. Both widgets
    // must be known to the application, and this is checked before the layout: a bad pair answers
    // kNotReady even where there is no layout to change.
    if (!replacement || !old || !app || !app->IsWidgetValid(replacement) || !app->IsWidgetValid(old))
        return LcFw::kNotReady;
    if (!HoldsLayout())
        return 0;
    return PartReplaceWidget(kNoWindowNotice, "LcWidgetContainer::ReplaceWidget", replacement, old, redraw);
}

unsigned LcWidgetContainer::RemoveAllWidgets(int destroy, int redraw)
{
    LcResourceScope scope;
    if (const unsigned refused = Refusal("LcWidgetContainer::RemoveAllWidgets"))
        return refused;
    if (!HoldsLayout())
        return 0;
    return PartRemoveAllWidgets(kNoWindowNotice, "LcWidgetContainer::RemoveAllWidgets", destroy, redraw);
}

unsigned LcWidgetContainer::SetDropZone(LcWidget *widget, LcWidget *dropZone)
{
    LcResourceScope scope;
    if (const unsigned refused = Refusal("LcWidgetContainer::SetDropZone"))
        return refused;
    if (!HoldsLayout())
        return 0;
    return PartSetDropZone(kNoWindowNotice, "LcWidgetContainer::SetDropZone", widget, dropZone);
}

unsigned LcWidgetContainer::ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set)
{
    LcResourceScope scope;
    if (const unsigned refused = Refusal("LcWidgetContainer::ModifyWidgetPlacementStyle"))
        return refused;
    if (!HoldsLayout())
        return 0;
    return PartModifyPlacement(kNoWindowNotice, "LcWidgetContainer::ModifyWidgetPlacementStyle", widget,
                               clear, set);
}

unsigned LcWidgetContainer::ReDraw(int erase)
{
    LcResourceScope scope;
    // Refusal is not used here, so a container without a window gets the notice whatever its base
    // type.
    if (!HasWindow())
        return Report(kNoWindowNotice, "LcWidgetContainer::Redraw");
    if (!HoldsLayout())
        return 0;
    return PartReDraw(kNoWindowNotice, "LcWidgetContainer::Redraw", erase);
}

unsigned LcWidgetContainer::ReDrawWidget(LcWidget *widget, int erase)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(kNoWindowNotice, "LcWidgetContainer::RedrawWidget");
    if (!HoldsLayout())
        return 0;
    return PartReDrawWidget(kNoWindowNotice, "LcWidgetContainer::RedrawWidget", widget, erase);
}

unsigned LcWidgetContainer::MoveWindow(int x, int y, int width, int height, int repaint) const
{
    if (!HasWindow())
        return LcFw::kNotReady;
    if (GetBaseType() == kPageContainer)
        return 0;
    return LcBaseWindow::MoveWindow(x, y, width, height, repaint);
}

void LcWidgetContainer::Reset()
{
    // The widget's version is named explicitly. It ends in LcBaseWindow::Reset, which clears the
    // one base window that both parent classes share.
    LcWidget::Reset();
}
