#pragma once
// LcContainerWindow: the handle common to every window that holds widgets
// (frames, dialogs, widget containers). It is the window's handler, so an
// application reacts to its widgets' entity messages by overriding the
// handler's operations, and a base window with a window, type and style.
// On top it keeps the key of the container's saved layout and the switch
// that lets widgets be added, reads the window's entity state, and leaves
// the placement of widgets to the derived handles.
#include "Api/LcBaseWindow.h"
#include "Api/LcHandler.h"
#include "Utils/LcWindowPlacement.h"

class LcStatusBar;
class LcToolBar;
class LcContainerHistory;

class LcContainerWindow : public LcHandler, public virtual LcBaseWindow
{
public:
    static void *operator new(std::size_t size) { return LcBaseWindow::operator new(size); }
    static void operator delete(void *block) { LcBaseWindow::operator delete(block); }

    // Style bits the container switches.
    static constexpr unsigned long long kWidgetOutline = 0x100000, kAutoScaling = 0x10000,
                                        kWidgetTitles = 0x10000000, kWidgetToolBars = 0x40000,
                                        kWidgetMenus = 0x400000, kFlatToolBars = 0x4000000;
    // Control ids of the container's layout and status bar.
    static constexpr unsigned kSeparationControl = 0x20000, kStatusConfigControl = 0x20001,
                              kStatusSpacingControl = 0x20002;
    // Value ids of the window's entity state.
    static constexpr unsigned kEntityValue = 5, kSelectionValue = 6, kAutoRenderValue = 7, kModifiedValue = 8,
                              kOpenGLValue = 9, kViewModeValue = 10;

    LcContainerWindow(const LcContainerWindow &) = delete;
    LcContainerWindow &operator=(const LcContainerWindow &) = delete;
    ~LcContainerWindow() override = default;

    int GetContainerID() const { return m_containerId; }
    void SetContainerID(int id) { m_containerId = id; }
    int GetCanAddWidgets() const { return m_canAddWidgets; }
    void SetCanAddWidgets(int on) { m_canAddWidgets = on; }

    // The status bar the window shows (show nonzero) or null; null without
    // a window.
    LcStatusBar *StatusBar(int show);
    unsigned Menu(int id, int b);
    // A new handle (the caller deletes it) on the bar of resource id that
    // the window's tool-bar manager opened, given the flat look or not;
    // null without a window, a bar or memory.
    LcToolBar *ToolBar(int id, int b, int flat);
    // A new handle on the bar the window has open for id, also when it has
    // none; null without a window or memory.
    LcToolBar *FindToolBar(int id);

    _LtEntityRef *GetEntity() override;
    _LtEntityRef *GetSelectedEntity() override;
    int IsEntityModified() const;
    int IsAutoRendering() const;
    int IsOpenGLPreviewing() const;
    unsigned GetEntityViewMode() const;
    int IsUpdateRendering() const;
    unsigned FindManagedWidget(unsigned short type, LcWidget **out, unsigned capacity) const;
    // A new copy of the layout's split positions, which the caller owns;
    // null when the window holds no layout.
    LcContainerHistory *GetContainerHistory() const;
    unsigned SetContainerHistory(LcContainerHistory *history);

    unsigned ShowWidgetOutline(int on) { return Switch(kWidgetOutline, on); }
    unsigned EnableAutoScaling(int on) { return Switch(kAutoScaling, on); }
    unsigned ShowWidgetTitle(int on) { return Switch(kWidgetTitles, on); }
    unsigned SetWidgetSeparation(int pixels);
    unsigned SetStatusBarConfig(unsigned config);
    // Passes count + 1 words: the word count, then the values.
    unsigned SetStatusBarSpacing(const int *values, unsigned count);

    // A container with an id of 0 or more leaves its split positions and
    // window placement in the application data under that id.
    unsigned OnPreDestroyWindow() override;
    // Restores the layout and placement saved under the container id:
    // 0x40000002 while the id is negative or there is no application data;
    // the placement read's own answer when nothing is saved.
    unsigned ApplySavedAppData();
    // The window's placement: its normal rectangle and whether it is shown
    // normally (1), minimised (2) or maximised (3); all zeros without a
    // window. Setting one moves the window and shows it so.
    LcWindowPlacement GetWindowPlacement() const;
    unsigned SetWindowPlacement(const LcWindowPlacement &placement);

    virtual unsigned ReplaceWidget(LcWidget *replacement, LcWidget *old, int redraw) = 0;
    virtual unsigned RemoveWidget(LcWidget *widget, int redraw, int keepPlace) = 0;
    virtual unsigned RemoveAllWidgets(int destroy, int redraw) = 0;
    virtual unsigned SetDropZone(LcWidget *widget, LcWidget *dropZone) = 0;
    virtual unsigned ModifyWidgetPlacementStyle(LcWidget *widget, unsigned clear, unsigned set) = 0;
    virtual unsigned AddWidget(LcWidget *widget, LcWidget *relative, unsigned placement, int redraw,
                               double fraction) = 0;
    // Hooks for derived containers; the framework calls neither.
    virtual unsigned CustomiseWidgets(LcWidget *) { return 0; }
    virtual unsigned UpdateWidgets(LcWidget *) { return 0; }

    // Builds an int array of count + 1 words (the word count first) in kit
    // memory, for the spacing controls; null when out of memory.
    static int *CountedArray(const int *values, unsigned count);

protected:
    LcContainerWindow() = default;
    // The base window mixin of the handle's window, or null.
    class LcBaseWnd *WindowPart() const;
    // Notice number with the operation's name; the not-ready word.
    unsigned Report(unsigned notice, const char *operation) const;
    // The placement operations of frames and dialogs, carried out by the
    // window's mixin and its layout; without a window the notice and the
    // not-ready word.
    unsigned PartAddWidget(unsigned notice, const char *operation, LcWidget *widget, LcWidget *relative,
                           unsigned placement, int redraw, double fraction);
    unsigned PartRemoveWidget(unsigned notice, const char *operation, LcWidget *widget, int redraw,
                              int keepPlace);
    unsigned PartReplaceWidget(unsigned notice, const char *operation, LcWidget *replacement, LcWidget *old,
                               int redraw);
    unsigned PartModifyPlacement(unsigned notice, const char *operation, LcWidget *widget, unsigned clear,
                                 unsigned set);
    unsigned PartReDraw(unsigned notice, const char *operation, int erase);
    unsigned PartReDrawWidget(unsigned notice, const char *operation, LcWidget *widget, int erase);
    unsigned PartRemoveAllWidgets(unsigned notice, const char *operation, int destroy, int redraw);
    unsigned PartSetDropZone(unsigned notice, const char *operation, LcWidget *widget, LcWidget *dropZone);
    // The window's text for a handle made without a title.
    void DefaultTitle(int textKey);

private:
    unsigned Switch(unsigned long long bit, int on) { return on ? ModifyStyle(0, bit) : ModifyStyle(bit, 0); }
    // The value from LFM_GetValue, 0 when the window has none or does not
    // know the id.
    long long Value(unsigned id, const char *operation) const;

    int m_containerId = -1;
    int m_canAddWidgets = 1;
};
