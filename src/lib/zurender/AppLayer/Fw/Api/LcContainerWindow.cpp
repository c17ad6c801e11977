#include "Api/LcContainerWindow.h"

#include "Api/LcApplication.h"
#include "Api/LcContainerHistory.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcBaseWnd.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "lisystem.h"

#include <cstdint>

namespace
{
constexpr unsigned kNoWindowNotice = 8029;

void *W(std::uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}
} // namespace

LcBaseWnd *LcContainerWindow::WindowPart() const
{
    QWidget *window = GetWindow();
    return window ? dynamic_cast<LcBaseWnd *>(window) : nullptr;
}

unsigned LcContainerWindow::Report(unsigned notice, const char *operation) const
{
    if (LcApplication *app = LfApp())
        app->Notify(notice, const_cast<char *>(operation), const_cast<LcContainerWindow *>(this), nullptr);
    return LcFw::kNotReady;
}

LcStatusBar *LcContainerWindow::StatusBar(int show)
{
    LcResourceScope scope;
    if (!HasWindow())
        return nullptr;
    LcStatusBar *bar = nullptr;
    LfSendGenMsgToWindow(GetWindow(), LcFwId::LFM_StatusBar, W(static_cast<std::uintptr_t>(show)), &bar,
                         nullptr, 0);
    return bar;
}

unsigned LcContainerWindow::Menu(int id, int b)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(kNoWindowNotice, "LcContainerWindow::Menu");
    return LfSendGenMsgToWindow(GetWindow(), LcFwId::LFM_Menu, W(static_cast<std::uintptr_t>(id)),
                                W(static_cast<std::uintptr_t>(b)), nullptr, 0);
}

long long LcContainerWindow::Value(unsigned id, const char *operation) const
{
    LcResourceScope scope;
    if (!HasWindow()) {
        Report(kNoWindowNotice, operation);
        return 0;
    }
    LtData value{};
    if (GetValue(id, &value) != 0)
        return 0;
    return id == kEntityValue || id == kSelectionValue ? reinterpret_cast<std::intptr_t>(value.value.ptr)
                                                       : value.value.i32;
}

_LtEntityRef *LcContainerWindow::GetEntity()
{
    return reinterpret_cast<_LtEntityRef *>(Value(kEntityValue, "LcContainer::GetEntity"));
}

_LtEntityRef *LcContainerWindow::GetSelectedEntity()
{
    return reinterpret_cast<_LtEntityRef *>(Value(kSelectionValue, "LcContainerWindow::GetSelectedEntity"));
}

int LcContainerWindow::IsEntityModified() const
{
    return static_cast<int>(Value(kModifiedValue, "LcContainerWindow::IsEntityModified"));
}

int LcContainerWindow::IsAutoRendering() const
{
    return static_cast<int>(Value(kAutoRenderValue, "LcContainerWindow::IsAutoRendering"));
}

int LcContainerWindow::IsOpenGLPreviewing() const
{
    return static_cast<int>(Value(kOpenGLValue, "LcContainerWindow::IsOpenGLPreviewing"));
}

unsigned LcContainerWindow::GetEntityViewMode() const
{
    return static_cast<unsigned>(Value(kViewModeValue, "LcContainerWindow::GetEntityViewMode"));
}

int LcContainerWindow::IsUpdateRendering() const
{
    LcResourceScope scope;
    if (!HasWindow()) {
        Report(kNoWindowNotice, "LcContainerWindow::IsUpdateRendering");
        return 0;
    }
    // Only windows that hold widgets can switch update rendering off, and
    // none of them does so yet.
    return 1;
}

unsigned LcContainerWindow::FindManagedWidget(unsigned short type, LcWidget **out, unsigned capacity) const
{
    LcResourceScope scope;
    if (!HasWindow()) {
        Report(kNoWindowNotice, "LcContainer::FindManagedWidget");
        return 0;
    }
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr() || !out || capacity == 0)
        return 0;
    return part->GetWndMgr()->FindManagedWidget(type, out, capacity);
}

LcContainerHistory *LcContainerWindow::GetContainerHistory() const
{
    LcResourceScope scope;
    if (!HasWindow()) {
        Report(kNoWindowNotice, "LcContainer::GetContainerHistory");
        return nullptr;
    }
    LcBaseWnd *part = WindowPart();
    return part && part->GetWndMgr() ? part->GetWndMgr()->GetContainerHistory() : nullptr;
}

unsigned LcContainerWindow::SetContainerHistory(LcContainerHistory *history)
{
    LcResourceScope scope;
    if (!HasWindow()) {
        Report(kNoWindowNotice, "LcContainer::SetContainerHistory");
        return 0;
    }
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr() || !history)
        return 0;
    return part->GetWndMgr()->SetContainerHistory(history);
}

unsigned LcContainerWindow::SetWidgetSeparation(int pixels)
{
    return ModifyControl(kSeparationControl, W(static_cast<std::uintptr_t>(pixels)), 0);
}

unsigned LcContainerWindow::SetStatusBarConfig(unsigned config)
{
    return ModifyControl(kStatusConfigControl, W(config), 0);
}

int *LcContainerWindow::CountedArray(const int *values, unsigned count)
{
    auto *array = static_cast<int *>(LiAllocate(sizeof(int) * (static_cast<std::size_t>(count) + 1)));
    if (!array)
        return nullptr;
    array[0] = static_cast<int>(count + 1);
    for (unsigned i = 0; i < count; ++i)
        array[i + 1] = values ? values[i] : 0;
    return array;
}

unsigned LcContainerWindow::SetStatusBarSpacing(const int *values, unsigned count)
{
    LcResourceScope scope;
    int *array = CountedArray(values, count);
    if (!array)
        return LcFw::kNoMemory;
    const unsigned result = ModifyControl(kStatusSpacingControl, array, 0);
    LiDeallocate(array);
    return result;
}

unsigned LcContainerWindow::OnPreDestroyWindow()
{
    // Saved layouts have no keeper in this framework yet: a container with
    // an id leaves nothing behind.
    return 0;
}

unsigned LcContainerWindow::ApplySavedAppData()
{
    LcResourceScope scope;
    // The id must name a saved layout, and a keeper of saved layouts must
    // exist; there is none yet, so nothing can be restored.
    return LcFw::kFailed;
}

unsigned LcContainerWindow::PartAddWidget(unsigned notice, const char *operation, LcWidget *widget,
                                          LcWidget *relative, unsigned placement, int redraw, double fraction)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    if (!m_canAddWidgets)
        return LcFw::kFailed;
    // Widget tool bars open with the tool-bar managers of the frames; the
    // widget's menu joins the window's now.
    if ((GetStyle() & kWidgetMenus) && widget && widget->GetMenuResource() >= 0)
        Menu(widget->GetMenuResource(), 1);
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr())
        return LcFw::kFailed;
    const unsigned result = part->GetWndMgr()->AddWidget(widget, relative, placement, fraction);
    if (result == 0 && redraw)
        part->ReDraw(1);
    return result;
}

unsigned LcContainerWindow::PartRemoveWidget(unsigned notice, const char *operation, LcWidget *widget,
                                             int redraw, int keepPlace)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr())
        return LcFw::kFailed;
    const unsigned result = part->GetWndMgr()->RemoveWidget(widget, keepPlace);
    if (result == 0 && redraw)
        part->ReDraw(1);
    return result;
}

unsigned LcContainerWindow::PartReplaceWidget(unsigned notice, const char *operation, LcWidget *replacement,
                                              LcWidget *old, int redraw)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr())
        return LcFw::kFailed;
    const unsigned result = part->GetWndMgr()->ReplaceWidget(replacement, old);
    if (result == 0 && redraw)
        part->ReDraw(1);
    return result;
}

unsigned LcContainerWindow::PartModifyPlacement(unsigned notice, const char *operation, LcWidget *widget,
                                                unsigned clear, unsigned set)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr())
        return LcFw::kFailed;
    return part->GetWndMgr()->ModifyWidgetPlacementStyle(widget, clear, set);
}

unsigned LcContainerWindow::PartReDraw(unsigned notice, const char *operation, int erase)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    if (LcBaseWnd *part = WindowPart())
        part->ReDraw(erase);
    return 0;
}

unsigned LcContainerWindow::PartReDrawWidget(unsigned notice, const char *operation, LcWidget *widget,
                                             int erase)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    if (!widget || !widget->HasWindow())
        return LcFw::kFailed;
    return LfSendGenMsgToWindow(widget->GetWindow(), LcFwId::LFM_Refresh,
                                W(static_cast<std::uintptr_t>(erase != 0)), nullptr, nullptr, 0);
}

unsigned LcContainerWindow::PartRefused(unsigned notice, const char *operation)
{
    if (!HasWindow())
        return Report(notice, operation);
    return LcFw::kFailed;
}

void LcContainerWindow::DefaultTitle(int textKey)
{
    if (!Title().isEmpty())
        return;
    std::string text;
    LfGetNotifyResourceString(textKey, text);
    Title() = QString::fromStdString(text);
}
