/*
 * Carries out calls on a container handle against its window by two routes. Status bar, menu, tool
 * bar, value and control requests travel through the routing and base window calls, while layout
 * work goes to the window manager of the LcBaseWnd that WindowPart finds behind the QWidget. The
 * Part methods take the notice number and operation name from the derived handle, so one body can
 * serve several kinds of handle. OnPreDestroyWindow and ApplySavedAppData form a pair joined by
 * the container id: the first stores layout and placement while the window still exists, the
 * second puts them back on a later window.
 */
#include "Api/LcContainerWindow.h"

#include "Api/LcApplication.h"
#include "Api/LcContainerHistory.h"
#include "Api/LcWidget.h"
#include "Api/LcToolBar.h"
#include "Api/LfRouting.h"
#include "Misc/LcBar.h"
#include "Utils/LcApplicationData.h"
#include "CWidgets/LcBaseWnd.h"
#include "Managers/LcWndMgr.h"
#include "Utils/LcResourceScope.h"
#include "Utils/LfTexts.h"
#include "lisystem.h"

#include <cstdint>
#include <new>

namespace
{
// Used by the methods here that name their own operation; the Part methods get their number from
// the caller, as dialogs pass 8028.
constexpr unsigned kNoWindowNotice = 8029;

// Message arguments travel as pointers, so plain numbers are packed into one. Callers widen an int
// first: -1 becomes a pattern of all one bits, which narrows back to -1 on the receiving side.
void *W(std::uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}
} // namespace

// The cast goes across from QWidget to the mixin, so it needs the run-time type. Null means either
// no window or a window without the mixin, which is why callers that already passed HasWindow
// still test the result.
LcBaseWnd *LcContainerWindow::WindowPart() const
{
    QWidget *window = GetWindow();
    return window ? dynamic_cast<LcBaseWnd *>(window) : nullptr;
}

// The not-ready word comes back even when there is no application to notify, so callers can return
// it directly; those that answer with a value or pointer drop it and return 0 or null.
unsigned LcContainerWindow::Report(unsigned notice, const char *operation) const
{
    if (LcApplication *app = LfApp())
        app->Notify(notice, const_cast<char *>(operation), const_cast<LcContainerWindow *>(this), nullptr);
    return LcFw::kNotReady;
}

// The window writes its answer into the local through the address in the message, so bar stays
// null when nobody answers. A missing window gives null without a notice, unlike Menu.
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

// Carries both pointers and integers in one signed 64-bit result. A 0 is ambiguous: no window, a
// refused read or a true zero. Only the missing window is also reported.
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
    // The id decides which member is read. Ids 5 and 6 hold entity pointers, which the 32-bit
    // member could cut short; an id such as 10 holds a plain integer. A new pointer-valued id must
    // be added to this test.
    return id == kEntityValue || id == kSelectionValue ? reinterpret_cast<std::intptr_t>(value.value.ptr)
                                                       : value.value.i32;
}

_LtEntityRef *LcContainerWindow::GetEntity()
{
    // Reverses the pointer-to-integer cast made in Value, so its 0 becomes a null entity.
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
    // A negative 32-bit value is sign-extended by Value and cut back here, so the low 32 bits
    // arrive unchanged: -1 gives 0xFFFFFFFF.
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

// Returns 0 for a missing window, layout or output array as well as for no match, so 0 alone does
// not tell these apart.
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

// A null history leaves the layout alone and returns 0, as does a window without a layout manager,
// so 0 is no proof that a layout was applied.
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
    // The number rides in the pointer argument itself, so no memory has to be kept for the call,
    // unlike the array in SetStatusBarSpacing.
    return ModifyControl(kSeparationControl, W(static_cast<std::uintptr_t>(pixels)), 0);
}

unsigned LcContainerWindow::SetStatusBarConfig(unsigned config)
{
    return ModifyControl(kStatusConfigControl, W(config), 0);
}

// For values 4 and 7 with count 2 the block holds three words: 3, 4, 7. A null values pointer
// still gives a full block, with zeros after the count. The caller releases it with LiDeallocate.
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
    // The array lives only for this call and is freed on the next step whatever the result, so the
    // receiver must copy what it wants to keep.
    const unsigned result = ModifyControl(kStatusSpacingControl, array, 0);
    LiDeallocate(array);
    return result;
}

// Two objects are involved: the bar, which the window answers with, and a new handle around it for
// the caller. The look is set on the bar before wrapping, and a failed handle allocation becomes
// null instead of an exception.
LcToolBar *LcContainerWindow::ToolBar(int id, int b, int flat)
{
    LcResourceScope scope;
    if (!HasWindow())
        return nullptr;
    LcBar *bar = nullptr;
    LfSendGenMsgToWindow(GetWindow(), LcFwId::LFM_ToolBar, W(static_cast<std::uintptr_t>(id)),
                         W(static_cast<std::uintptr_t>(b)), &bar, 0);
    if (!bar)
        return nullptr;
    bar->SetFlatLook(flat);
    try {
        return new LcToolBar(static_cast<void *>(bar));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// Here the reply address is the second message argument, since the id is the only input; in
// ToolBar it is the third. The bar is wrapped without a null test, so a non-null handle does not
// prove that a bar is open.
LcToolBar *LcContainerWindow::FindToolBar(int id)
{
    LcResourceScope scope;
    if (!HasWindow())
        return nullptr;
    LcBar *bar = nullptr;
    LfSendGenMsgToWindow(GetWindow(), LcFwId::LFM_GetToolBar, W(static_cast<std::uintptr_t>(id)), &bar,
                         nullptr, 0);
    try {
        return new LcToolBar(static_cast<void *>(bar));
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

LcWindowPlacement LcContainerWindow::GetWindowPlacement() const
{
    LcWindowPlacement placement;
    QWidget *window = GetWindow();
    if (!window)
        return placement;
    // A top-level window keeps its normal rectangle while minimised or
    // maximised; a child's is its geometry in the parent.
    const QRect normal = window->isWindow() ? window->normalGeometry() : window->geometry();
    // An empty rectangle is not valid to Qt, so a window without a recorded normal rectangle falls
    // back to its current geometry.
    const QRect rect = normal.isValid() ? normal : window->geometry();
    placement.left = rect.left();
    placement.top = rect.top();
    // The edges are exclusive, whereas QRect::right() is one pixel less. Left 10 and width 200
    // give 210, and SetWindowPlacement subtracts back to 200; with rect.right() each save and
    // restore would shrink the window by a pixel.
    placement.right = rect.left() + rect.width();
    placement.bottom = rect.top() + rect.height();
    // Minimised is tested first, so a window that is both minimised and maximised is recorded as
    // 2.
    placement.showCmd = window->isMinimized() ? 2 : window->isMaximized() ? 3 : 1;
    return placement;
}

unsigned LcContainerWindow::SetWindowPlacement(const LcWindowPlacement &placement)
{
    QWidget *window = GetWindow();
    if (!window)
        return LcFw::kNotReady;
    const int width = placement.right - placement.left, height = placement.bottom - placement.top;
    // An inverted rectangle is refused before the window is touched; equal edges pass.
    if (width < 0 || height < 0)
        return LcFw::kFailed;
    // The rectangle is set before the state, so that it serves as the normal size to return to. A
    // showCmd other than 2 or 3 changes the geometry only.
    window->setGeometry(placement.left, placement.top, width, height);
    if (placement.showCmd == 2)
        window->showMinimized();
    else if (placement.showCmd == 3)
        window->showMaximized();
    return 0;
}

// Must run while the window is alive, because both the layout and the placement are read from it.
// The default id of -1 means nothing is saved. The answer is 0 even when the store refuses the
// history.
unsigned LcContainerWindow::OnPreDestroyWindow()
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    LcApplicationData *data = app ? app->GetApplicationDataHandler() : nullptr;
    if (m_containerId < 0 || !data || !HasWindow())
        return 0;
    const auto key = static_cast<unsigned>(m_containerId);
    // The application data owns the history from here; a full store
    // answers 18 and frees nothing, so the copy is freed here then.
    if (LcContainerHistory *history = GetContainerHistory())
        if (data->AddContainerHistory(history, key) != 0)
            delete history;
    LcWindowPlacement placement = GetWindowPlacement();
    data->AddContainerWindowPlacement(placement, key);
    return 0;
}

// The layout goes in before the placement is read, so an error from the placement read can follow
// a layout that was already restored. The result of setting the layout is not passed on.
unsigned LcContainerWindow::ApplySavedAppData()
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    LcApplicationData *data = app ? app->GetApplicationDataHandler() : nullptr;
    if (m_containerId < 0 || !data)
        return LcFw::kFailed;
    const auto key = static_cast<unsigned>(m_containerId);
    if (LcContainerHistory *history = data->GetContainerHistory(key))
        SetContainerHistory(history);
    LcWindowPlacement placement;
    if (const unsigned read = data->GetContainerWindowPlacement(placement, key))
        return read;
    return SetWindowPlacement(placement);
}

unsigned LcContainerWindow::PartAddWidget(unsigned notice, const char *operation, LcWidget *widget,
                                          LcWidget *relative, unsigned placement, int redraw, double fraction)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    // Tested after the window, so a handle without one still raises its notice.
    if (!m_canAddWidgets)
        return LcFw::kFailed;
    // The widget's own tool bar opens beside the window's (flat when the
    // window's bars are), and its menu joins the window's.
    if ((GetStyle() & kWidgetToolBars) && widget)
        delete ToolBar(widget->GetToolBarResource(), 1, (GetStyle() & kFlatToolBars) ? 1 : 0);
    // A negative resource means the widget has no menu; 0 counts as a real one.
    if ((GetStyle() & kWidgetMenus) && widget && widget->GetMenuResource() >= 0)
        Menu(widget->GetMenuResource(), 1);
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr())
        return LcFw::kFailed;
    const unsigned result = part->GetWndMgr()->AddWidget(widget, relative, placement, fraction);
    // Repainting is tied to success: a refused widget leaves the window as drawn.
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

// Does not repaint, in contrast to adding, removing or replacing; a caller that wants the change
// drawn asks for it separately.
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
    // A window without the mixin is not an error here: nothing is drawn and the answer is still 0.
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
    // The container's window is only a precondition; the message goes to the widget's own window.
    // The flag is reduced to 0 or 1 on the way.
    return LfSendGenMsgToWindow(widget->GetWindow(), LcFwId::LFM_Refresh,
                                W(static_cast<std::uintptr_t>(erase != 0)), nullptr, nullptr, 0);
}

unsigned LcContainerWindow::PartRemoveAllWidgets(unsigned notice, const char *operation, int destroy,
                                                 int redraw)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr())
        return LcFw::kFailed;
    const unsigned result = part->GetWndMgr()->RemoveAllWidgets(destroy);
    if (result == 0 && redraw)
        part->ReDraw(1);
    return result;
}

unsigned LcContainerWindow::PartSetDropZone(unsigned notice, const char *operation, LcWidget *widget,
                                            LcWidget *dropZone)
{
    LcResourceScope scope;
    if (!HasWindow())
        return Report(notice, operation);
    LcBaseWnd *part = WindowPart();
    if (!part || !part->GetWndMgr())
        return LcFw::kFailed;
    const unsigned result = part->GetWndMgr()->SetDropZone(widget, dropZone);
    // There is no redraw argument, so each successful change repaints.
    if (result == 0)
        part->ReDraw(1);
    return result;
}

// Keeps a title that is already there, so it must run after the caller's title is stored.
// LcDialogWindow::Create does so, and a null or empty title ends up with the resource text.
void LcContainerWindow::DefaultTitle(int textKey)
{
    if (!Title().isEmpty())
        return;
    std::string text;
    LfGetNotifyResourceString(textKey, text);
    Title() = QString::fromStdString(text);
}
