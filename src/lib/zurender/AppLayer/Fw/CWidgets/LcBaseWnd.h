#pragma once
// LcBaseWnd: the mixin of every window that holds widgets. Beside its
// managers (LcBaseMgr) it keeps the window's entity state: the entity or
// chain the window shows, the selection and the window that made it, the
// session and session view. It finds the window's handler (the framework
// object that owns the window, or a group handler) and hands it the upward
// messages that reach the window, so the handler acts on what the window's
// controls report. Style bit 0x2000000 keeps upward messages in the
// message map: they then climb on to the parent as in any control.
#include "CWidgets/LcBaseMgr.h"
#include "CWidgets/LcMsgMap.h"

#include <initializer_list>
#include <memory>

class LcHandler;
class QObject;
class QWidget;
class LcWndMgr;
class LcWidgetPreview;

class LcBaseWnd : public LcBaseMgr, public LcMsgMap
{
public:
    static void *operator new(std::size_t size) { return LcBaseMgr::operator new(size); }
    static void operator delete(void *block) { LcBaseMgr::operator delete(block); }

    static constexpr unsigned long long kKeepUpwardMessages = 0x2000000;
    // Flags of LFM_UpdateEntityChanged that switch the unsaved-change check
    // off and on; neither reaches the handler.
    static constexpr unsigned kCheckOff = 0x20000000, kCheckOn = 0x40000000;

    LcBaseWnd(unsigned long long style, unsigned kind);
    ~LcBaseWnd() override;

    QWidget *Window() override = 0;
    // Creates the layout manager over Window(): 0, or a status with 0x2.
    unsigned InitBase();
    LcWndMgr *GetWndMgr() const { return m_wndMgr.get(); }

    LcHandler *GetHandler();
    LcHandler *GetSubGroupHandler();
    void SetGroupHandler(LcHandler *handler) { m_groupHandler = handler; }
    LcHandler *GetGroupHandler() const { return m_groupHandler; }

    // The entity list and the selection are copies the window owns; setting
    // the entity sets the selection to it too. Null clears.
    _LtEntityRef *SetEntity(_LtEntity *entity);
    _LtEntityRef *SetEntity(_LtEntityRef *chain);
    _LtEntityRef *SetSelectedEntity(_LtEntity *entity);
    _LtEntityRef *SetSelectedEntity(_LtEntityRef *chain);
    _LtEntityRef *GetEntity() const { return m_entity; }
    _LtEntityRef *GetSelectedEntity() const { return m_selected; }
    void *GetSelectWindow() const { return m_selectWindow; }
    void SetSelectWindow(void *window) { m_selectWindow = window; }
    _LtEntity *GetSession() const { return m_session; }
    _LtEntity *GetSessionView() const { return m_sessionView; }
    int GetAutoRender() const { return m_autoRender; }
    void SetAutoRender(int on) { m_autoRender = on; }
    unsigned GetEntityViewMode() const { return m_viewMode; }
    void SetEntityViewMode(unsigned mode) { m_viewMode = mode; }
    int IsEntityCheckOn() const { return !m_checkOff; }
    int CouldEntityBeChanged() const { return m_couldChange; }

    // OpenGL previewing of the window's preview widget (type 7): with query
    // the state is read back from its session view (on while the view's
    // render method draws interactively, its capability bit 0x1) and the
    // bars are refreshed; else the view's render method becomes the OpenGL
    // renderer (on) or the method it had before (off), an OpenGL method
    // kept as the advanced renderer's. 0.
    unsigned SetOpenGLPreviewing(int on, int query);
    int IsOpenGLPreviewing() const { return m_openGL; }

    // Whether the one entity the window shows has edits not yet applied:
    // a material or texture space when one of its children is marked
    // edited, any other entity when it keeps an edit state and that state
    // is marked. 0 while the check is off, for no entity, a chain, or an
    // entity the user may not read.
    int HasEntityChanged();
    // Settles the shown entity's pending edits before the window moves on:
    // when it has some, asks whether to keep them and lets the handler
    // apply (Yes) or cancel (No) them.
    void CheckEntityChanged();
    // Puts the handler's text of each configured pane into the window's
    // status bar; windows without a status bar have nothing to do.
    virtual void UpdateStatusBar() {}

    // The window's preview widget: the first managed widget of type 7 that
    // is a preview handle; null without one.
    LcWidgetPreview *FindPreview() const;
    // The preview's update method (0 whole render, 1 and 2 the quicker
    // kinds) and its session view; 0 and null without a preview.
    unsigned GetUpdateMethod(_LtEntity **sessionView) const;
    // Passed on to the preview: 2 without one.
    unsigned SetUpdateMethod(unsigned method);
    unsigned DisableUpdateRender(int on);
    // Whether the preview's automatic re-rendering is switched off.
    int IsUpdateRenderDisabled() const;
    unsigned GetPreviewPercentSize() const { return m_previewPercent; }

    // The commands of the standard preview bars. IsViewMethodEnabled
    // answers whether the view or mouse mode of command is the current one
    // (2 without a preview); the Process functions carry a command out and
    // refresh the bars that show it (2 without a preview, or for the
    // radiosity commands without a session view).
    unsigned IsViewMethodEnabled(unsigned command) const;
    unsigned ProcessViewCommand(LcToolBar &bar, unsigned command);
    unsigned ProcessRadiosityCommand(unsigned command, LcToolBar &bar);
    unsigned ProcessPreviewPercentSizeCommand(unsigned command);

    // While the window is active and has a handler: the handler's
    // UpdateStandardToolBar for bar, or, without one, for each standard bar
    // the window may have (512, 511, 513, 551, 558, 562, 570, 552, 553, 554,
    // 559, each wrapped as it is found, or as no bar), then its
    // OnUpdateToolBars. 0.
    unsigned UpdateToolBars(LcToolBar *bar) override;
    // The idle refresh of the window's tool bars.
    unsigned LFM_ProcessIdle() override;
    // Lays the widgets out in Window()'s client area, while active.
    void ReDraw(int erase) override;
    void OnSplitter(unsigned id, long delta);
    // A child window's notification to its parent: when message's low word
    // is the destruction (kChildDestroyed) and child is the window of a
    // wrapping handle (type 17), the window's own LFM_DestroyWidget hears
    // it. child is compared only: it may be half destroyed. 0.
    static constexpr unsigned kChildDestroyed = 0x0002;
    unsigned BaseWndOnParentNotify(unsigned message, void *child);

    // The preview's OpenGL state read back, the message map's activation
    // (the flag, the children), then the handler's OnSetActive.
    unsigned LFM_SetActive(int active, int b) override;
    unsigned LFM_SelectEntity(_LtEntityRef *chain, void *window) override;
    unsigned LFM_SelectEntity(_LtEntity *entity, void *window) override;
    unsigned LFM_SetEntity(_LtEntityRef *chain, int flag) override;
    unsigned LFM_SetEntity(_LtEntity *entity, int flag) override;
    // An entity that goes is forgotten by the layout and, when the window
    // shows or selects it, by the window; then the handler hears of it.
    unsigned LFM_DeleteEntity(_LtEntity *entity, const char *name) override;
    // A change refreshes the tool bars, unless flags has bit 0x20000.
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override;
    // The window's state by value id: 5 the entity list, 6 the selection,
    // 7 automatic render, 8 unsaved changes, 9 OpenGL previewing, 10 the
    // entity view mode; other ids are the message map's.
    unsigned LFM_GetValue(unsigned id, LtData *value) override;
    unsigned LFM_SetSession(_LtEntity *session, int b) override;
    unsigned LFM_SetSessionView(_LtEntity *view, int b) override;
    unsigned LFM_ModifyStyle(unsigned long long mask, unsigned long long value) override;
    unsigned LFM_ModifyControl(unsigned id, void *value, int c) override;
    // The bar of a resource, opened (and named) by the window's tool-bar
    // manager, or the one already open; null without a manager.
    unsigned LFM_ToolBar(int id, int b, LcBar **out) override;
    unsigned LFM_GetToolBar(int id, LcBar **out) override;
    unsigned LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_UpdateSetEntity(_LtEntityRef *chain, void *context) override;
    unsigned LFM_UpdateDeleteEntity(_LtEntityRef *chain) override;
    unsigned LFM_UpdateRenameEntity(_LtEntityRef *chain, void *window) override;
    unsigned LFM_UpdateCutEntity(_LtEntityRef *chain) override;
    unsigned LFM_UpdateCanDoEntityOp(_LtEntityRef *chain, int *answer, int command) override;
    unsigned LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_UpdateMoveEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_UpdateLinkEntity(_LtEntity *parent, _LtEntity *entity) override;
    unsigned LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags) override;
    unsigned LFM_UpdateNewEntity(_LtEntity *parent, _LtEntityMask *mask, void *context) override;
    unsigned LFM_UpdateSaveEntity(_LtEntity *entity, void *context) override;
    unsigned LFM_UpdateMessage(unsigned message, long wParam) override;
    unsigned LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2) override;
    // Unless the window keeps upward messages (style bit 0x2000000), the
    // handler takes these: OnUpdatePreview, OnRefresh and OnDestroyWidget;
    // a window without a handler hands them to the message map. 0.
    unsigned LFM_UpdatePreview(unsigned flags) override;
    unsigned LFM_Refresh(unsigned what, unsigned flags) override;
    unsigned LFM_DestroyWidget(void *window) override;

protected:
    // The window events both container kinds handle alike: a resize lays
    // the widgets out again and, while the window lives, tells its handler;
    // focus asks the host to update its controls; a close cancels the
    // background render and shows the children nothing; a paint erases
    // through the message map or, when asked, with the button face.
    void ContainerResized(QWidget *window, bool live);
    static void ContainerFocused();
    // A child that left the window: a wrapped window whose handle lost it
    // is being destroyed (Qt tells the parent after clearing the weak
    // pointers to it), and the window is notified; a child moved to
    // another parent keeps its handle's window and changes nothing.
    void ContainerChildRemoved(QObject *child);
    static void ContainerClosing(QWidget *window);
    void ContainerPaint(QWidget *window, bool background);

private:
    // The handler that takes an upward message, or null when the message
    // map keeps it.
    LcHandler *UpwardHandler();
    // While the window's own handler passes a notification on to its
    // owner, the entity that comes back down is the one it sent.
    bool HandlerIsForwarding();
    // The handler's refresh of the standard bars of the given ids.
    void UpdateStandardBars(std::initializer_list<int> ids);

    std::unique_ptr<LcWndMgr> m_wndMgr;
    int m_autoRender = 1;
    unsigned m_viewMode = 5;
    int m_checkOff = 0;
    LcHandler *m_groupHandler = nullptr;
    LcHandler *m_subGroupHandler = nullptr;
    int m_couldChange = 0;
    _LtEntityRef *m_entity = nullptr;
    _LtEntityRef *m_selected = nullptr;
    void *m_selectWindow = nullptr;
    _LtEntity *m_session = nullptr;
    _LtEntity *m_sessionView = nullptr;
    int m_openGL = 0;
    bool m_methodSaved = false;
    unsigned m_savedMethod = 0;
    unsigned m_previewPercent = 100;
};
