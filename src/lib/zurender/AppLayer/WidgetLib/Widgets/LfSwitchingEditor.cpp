/*
 * Runs an editor that shows one embedded widget at a time. LfSwitchingContainer makes the editor's
 * window, LfSwitchingCreate puts the chosen widget into it, and LfSwitchingRemove empties it
 * before a switch. The container has to come first: without its window there is no window manager,
 * and the other two return 0x40000082.
 */
#include "Widgets/LfSwitchingEditor.h"

#include "Api/LcApplication.h"
#include "Api/LfCreateWidgetBasic.h"
#include "CWidgets/LcCWndContainer.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"

#include <string>

namespace
{
constexpr unsigned long long kPartStyle = 0x261, kKeepUpward = 0x2000000;
constexpr unsigned kPlacement = 1024;
constexpr int kCaption = 8111;

LcWndMgr *Manager(LcWidgetCWndContainer &editor)
{
    auto *window = dynamic_cast<LcCWndContainer *>(editor.GetWindow());
    return window ? window->GetWndMgr() : nullptr;
}
} // namespace

unsigned LfSwitchingCreate(LcWidgetCWndContainer &editor, LcWidget &chosen)
{
    LcResourceScope scope;
    LcWndMgr *manager = Manager(editor);
    if (!manager)
        return 0x40000082;
    unsigned status = chosen.Create(editor.GetWindow(), "", kPartStyle);
    if (status & 2)
        return status;
    // These steps all run even when one fails; the failure bit survives in the union, as 0 |
    // 0x40000002 | 0 is still 0x40000002.
    status |= manager->AddWidget(&chosen, nullptr, 0, 0.0);
    status |= manager->ModifyWidgetPlacementStyle(&chosen, 0, kPlacement);
    status |= editor.SetActive(1, 1);
    return status;
}

unsigned LfSwitchingRemove(LcWidgetCWndContainer &editor, LcWidget &pages, LcWidget &shader)
{
    LcWndMgr *manager = Manager(editor);
    if (!manager)
        return 0x40000082;
    // Both candidates are tried, so the caller need not know which one is shown; one without a
    // window is only checked against the manager.
    for (LcWidget *w : {&pages, &shader}) {
        if (manager->Contains(w))
            manager->RemoveWidget(w, 0);
        if (QWidget *window = w->GetWindow()) {
            // The manager has let go of the widget and the application is told before the window
            // is deleted, so neither is handed a widget whose window is already gone.
            if (LcApplication *app = LfApp(); app && app->IsInitialised())
                app->WidgetWindowDestroyed(w);
            delete window;
            w->Reset();
        }
    }
    return 0;
}

unsigned LfSwitchingContainer(LcWidget *widget, void *parent, unsigned styleLow, unsigned styleHigh,
                              unsigned id)
{
    if (!widget)
        return 0x40000002;
    widget->SetToolBarResource(511);
    widget->SetMenuResource(3);
    std::string caption;
    LfGetNotifyResourceString(kCaption, caption);
    const unsigned long long style = styleLow | (static_cast<unsigned long long>(styleHigh) << 32);
    const unsigned status = LfCreateWidgetBasic(12, widget, parent, caption.c_str(), style, id);
    if (status & 2)
        return status;
    // The extra style is added only to a container that was created; the status returned is that
    // of the create.
    widget->ModifyStyle(0, kKeepUpward);
    return status;
}
