#pragma once
// LcHandler: the base of every framework container window and of the group
// handler. A handler is bound to one window object, its handled window.
// The framework messages that reach that window are handed to
// ProcessMessage, which turns each into one virtual handler; derived
// windows override the handlers they need and call the defaults.
//
// An update message carrying an entity chain reaches the entity overload
// of its handler when the chain has at most one node (a null chain gives a
// null entity), and the chain overload otherwise, so that a window handles
// a single entity in one place whatever way it arrived.
//
// The defaults act through the handled window's base window mixin, which
// keeps the window's entity and selection: selecting and setting record
// the entity there, tell the window's children and pass the notification
// on to the owner. A window without a mixin has no state to act on: the
// commands answer 0 (OnSetEntity 2). The permission queries allow
// everything.
#include <cstddef>

struct _LtEntity;
struct _LtEntityRef;
struct _LtEntityMask;
class LcToolBar;
class LcMenu;
class LcBar;
class LcBaseWnd;

class LcHandler
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);
    static void *operator new[](std::size_t size);
    static void operator delete[](void *block);

    // Kinds of the handled window.
    static constexpr int kFrameKind = 1, kWidgetKind = 2, kDialogKind = 4;
    // Commands of LFM_UpdateCanDoEntityOp.
    static constexpr int kCut = 1006, kCopy = 1007, kPaste = 1008, kDelete = 1012, kRename = 1046;

    LcHandler(const LcHandler &) = default;
    LcHandler &operator=(const LcHandler &) = default;

    virtual unsigned OnButtonPress(LcToolBar &bar, unsigned id);
    virtual unsigned OnInitMenu(LcMenu &menu);
    virtual unsigned OnMenuPress(unsigned id);
    virtual unsigned OnMenuSelect(unsigned id, unsigned flags, LcMenu &menu);
    virtual ~LcHandler();
    virtual unsigned InitStandardMenu(LcMenu &menu);
    virtual unsigned UpdateStandardToolBar(LcToolBar &bar);
    virtual unsigned ProcessMessage(unsigned id, void *a, void *b, void *c);
    // Activation: a frame or modeless dialog shows at its first, the
    // window lays its widgets out again (flags: erase); in every case the
    // tool bars are brought up to date. 0.
    virtual unsigned OnSetActive(int active, int flags);
    virtual unsigned OnSetEntity(_LtEntity *entity, void *context);
    virtual unsigned OnSetEntity(_LtEntityRef *chain, void *context);
    virtual unsigned OnSelectEntity(_LtEntity *entity, void *context);
    virtual unsigned OnSelectEntity(_LtEntityRef *chain, void *context);
    virtual unsigned OnDeleteEntity(_LtEntityRef *chain);
    virtual unsigned OnDeleteEntity(_LtEntity *entity);
    virtual unsigned OnRenameEntity(_LtEntityRef *chain, void *window);
    virtual unsigned OnRenameEntity(_LtEntity *entity, void *control);
    virtual unsigned OnCutEntity(_LtEntityRef *chain);
    virtual unsigned OnCutEntity(_LtEntity *entity);
    virtual unsigned OnAddEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned OnMoveEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned OnCopyEntity(_LtEntity *target);
    virtual unsigned OnLinkEntity(_LtEntity *parent, _LtEntity *entity);
    virtual unsigned OnEntityChanged(_LtEntity *entity, unsigned flags);
    virtual unsigned OnEntityDeleted(_LtEntity *entity, const char *name);
    virtual unsigned OnUpdateMessage(unsigned message, long key);
    virtual unsigned OnUpdateToolBars();
    virtual unsigned OnNew(_LtEntity *parent, _LtEntityMask *mask, void *context);
    virtual unsigned OnSave(_LtEntity *entity, void *context);
    virtual unsigned OnEntityFilter(_LtEntityMask *mask);
    virtual unsigned OnApply();
    virtual unsigned OnOK();
    virtual unsigned OnCancel();
    virtual unsigned OnHelp();
    virtual unsigned OnWindowMove(void *window, int x, int y);
    virtual unsigned OnWindowSize(void *window, int width, int height);
    virtual unsigned OnRenderNow();
    virtual unsigned OnUpdateRenderNow();
    virtual unsigned OnInterrupt();
    virtual unsigned OnDestroyFrame();
    virtual unsigned OnDestroyDialog();
    virtual unsigned OnDestroyWidget(void *window);
    virtual unsigned OnUpdatePreview(unsigned flags);
    virtual unsigned OnRefresh(unsigned what, unsigned flags);
    // Refreshes the window (LFM_Refresh with the two values); a window with
    // the shared-preview style bit refreshes the application's shared
    // preview instead, which the host sets up first. The refresh's answer;
    // 0x40000002 without a window or when no shared preview can be made.
    static unsigned Refresh(class LcBaseWindow *window, unsigned what, unsigned flags);
    virtual unsigned OnCanCutEntity(_LtEntityRef *chain, int *answer);
    virtual unsigned OnCanDeleteEntity(_LtEntityRef *chain, int *answer);
    virtual unsigned OnCanCopyEntity(_LtEntityRef *chain, int *answer);
    virtual unsigned OnCanPasteEntity(_LtEntity *target, int *answer);
    virtual unsigned OnCanRenameEntity(_LtEntityRef *chain, int *answer);
    virtual const char *OnUpdateStatusBarPaneText(unsigned pane);
    // The window's current chain and its selected chain.
    virtual _LtEntityRef *GetEntity() = 0;
    virtual _LtEntityRef *GetSelectedEntity() = 0;
    virtual unsigned OnPreDestroyWindow();

    // Binds the handler to a window object: 0, or 2 (nothing changed) when
    // the object is no registered dialog's, frame's or widget's window.
    unsigned SetUp(void *window);
    void *GetHandledWindow() const { return m_handledWindow; }
    int GetWindowKind() const { return m_windowKind; }
    int IsDestroying() const { return m_destroying; }
    int IsForwarding() const { return m_forwarding; }
    unsigned OnEntityViewMode(unsigned mode);
    // Copies the entity (null: the window's selection) or the chain to the
    // clipboard; with a text selected in the focused edit, that text is
    // copied instead. 0, or 0x40000002 when the clipboard was not set.
    unsigned CopyEntity(_LtEntity *entity);
    unsigned CopyEntity(_LtEntityRef *chain);
    // Pastes the clipboard's entities under the window's selected entity
    // (moved for a cut of this process, added as copies otherwise); with
    // nothing to paste there and noEdit 0, the focused edit pastes text.
    // The kit's results or-ed; 2 without a base window mixin.
    unsigned PasteEntity(int noEdit);
    // The radiosity buttons of a bar: 1101 the radiosity switch, 1114 and
    // 1102 usable while it is on. A failed look-up's kit status.
    static unsigned HandleRadiosityButtons(LcBar *bar);
    // Sends a message past the handled window to its owner: a frame's or
    // dialog's owner window, or a widget's parent while the widget's
    // mixin notifies its parent. value is a chain when chain is nonzero.
    void SendMessageToOwnerParent(unsigned id, int entityMessage, void *value, void *param, int chain);
    // How the delete commands learn whether Shift is held (deleting without
    // asking); null restores the keyboard's state.
    using ShiftQuery = bool (*)();
    static void SetShiftQuery(ShiftQuery query);

protected:
    LcHandler() = default;
    // The handled window's base window mixin, or null.
    LcBaseWnd *BaseWnd() const;

private:
    // The refresh of the handled window (or the shared preview it uses).
    unsigned RefreshWindow(unsigned what, unsigned flags);
    // The bars that show the update methods take the current one.
    void UpdateMethodBars();
    // Switches automatic re-rendering of the preview off or on; back on,
    // the preview renders again.
    unsigned ToggleUpdateRender();

    int m_destroying = 0;
    int m_forwarding = 0;
    void *m_handledWindow = nullptr;
    int m_windowKind = 0;
    // Set once the handled frame or modeless dialog was shown by its first
    // activation.
    int m_shown = 0;
    static constexpr unsigned long long kModelessStyle = 0x10;
};
