/*
 * Ties a window's layout, tool bars and entities to the handler that owns it. Incoming messages
 * change the window's own state or go up to that handler, with LcMsgMap as the fallback when there
 * is none or the style keeps messages here. InitBase has to succeed before there is a layout;
 * until then m_wndMgr is null, and the methods that use it test for that. The command methods at
 * the end find the preview through the layout, change its session view through kit variables and
 * then refresh the bars concerned.
 */
#include "CWidgets/LcBaseWnd.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcHandler.h"
#include "Api/LcToolBar.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcBar.h"
#include "Misc/LcSplitWnd.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfStrings.h"
#include "Utils/LfTexts.h"
#include "Widgets/LcWidgetPreview.h"
#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"
#include "sn_shdes.h"

#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QWidget>

#include <cstdint>

namespace
{
// Packs a number into one of ProcessMessage's pointer arguments; it is not an address and must not
// be dereferenced.
void *Word(std::uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}

// The framework object that owns window, as a handler.
LcHandler *OwnerHandler(QWidget *window)
{
    LcApplication *app = LfApp();
    if (!app || !window)
        return nullptr;
    // The first lookup that finds an object ends the search, even if the cast then gives null
    // because that object is no handler.
    if (LcDialogWindow *dialog = app->DialogFromWinObject(window))
        return dynamic_cast<LcHandler *>(dialog);
    if (LcFrameWindow *frame = app->FrameFromWinObject(window))
        return dynamic_cast<LcHandler *>(frame);
    if (LcWidget *widget = app->WidgetFromWinObject(window))
        return dynamic_cast<LcHandler *>(widget);
    return nullptr;
}
} // namespace

LcBaseWnd::LcBaseWnd(unsigned long long style, unsigned kind) : LcBaseMgr(style, kind)
{
    SetEntityMode(2);
}

LcBaseWnd::~LcBaseWnd()
{
    LiEntityRefDestroy(m_entity);
    LiEntityRefDestroy(m_selected);
}

// Answers 0, or 2 when the tool bars or the layout cannot be set up. Callers test bit 2.
unsigned LcBaseWnd::InitBase()
{
    // The tool bars' manager (with style bit 0x40000) and the layout; a
    // failure leaves neither.
    if (InitToolBarMgr() & 2) {
        DropToolBarMgr();
        return 2;
    }
    auto manager = std::make_unique<LcWndMgr>();
    if (manager->Initialise(Window(), Style()) != 0) {
        DropToolBarMgr();
        return 2;
    }
    // Stored only after Initialise succeeded, so a non-null m_wndMgr means a layout that is ready
    // for use.
    m_wndMgr = std::move(manager);
    return 0;
}

// A group handler takes precedence over the window's owner, and is set up for this window again on
// each call. The owner's SetUp, by contrast, runs just when the cached owner changes.
LcHandler *LcBaseWnd::GetHandler()
{
    if (m_groupHandler) {
        m_groupHandler->SetUp(Window());
        return m_groupHandler;
    }
    return GetSubGroupHandler();
}

LcHandler *LcBaseWnd::GetSubGroupHandler()
{
    // The owner is looked up on each call and compared with the cache, so a stale pointer is
    // replaced before it is used. The old pointer is compared but not dereferenced.
    LcHandler *owner = OwnerHandler(Window());
    if (!m_subGroupHandler && owner) {
        m_subGroupHandler = owner;
        owner->SetUp(Window());
    } else if (m_subGroupHandler && owner != m_subGroupHandler) {
        // The owner went (or another took the window): the cache goes too.
        m_subGroupHandler = owner;
        if (owner)
            owner->SetUp(Window());
    }
    return m_subGroupHandler;
}

_LtEntityRef *LcBaseWnd::SetSelectedEntity(_LtEntityRef *chain)
{
    // Copied before the old chain is destroyed, so that handing in m_selected itself works. The
    // returned chain belongs to the window and lasts until the next selection.
    _LtEntityRef *copy = LfEntityRefCopy(chain, 0);
    LiEntityRefDestroy(m_selected);
    m_selected = copy;
    return m_selected;
}

_LtEntityRef *LcBaseWnd::SetSelectedEntity(_LtEntity *entity)
{
    // A node on the stack is enough, because the chain overload takes a copy. A null entity clears
    // the selection.
    _LtEntityRef one{entity, nullptr};
    return SetSelectedEntity(entity ? &one : nullptr);
}

_LtEntityRef *LcBaseWnd::SetEntity(_LtEntityRef *chain)
{
    // A new entity is also the new selection. The two members get separate copies, so each can be
    // replaced or destroyed without touching the other.
    SetSelectedEntity(chain);
    _LtEntityRef *copy = LfEntityRefCopy(chain, 0);
    LiEntityRefDestroy(m_entity);
    m_entity = copy;
    return m_entity;
}

_LtEntityRef *LcBaseWnd::SetEntity(_LtEntity *entity)
{
    _LtEntityRef one{entity, nullptr};
    return SetEntity(entity ? &one : nullptr);
}

void LcBaseWnd::ReDraw(int erase)
{
    // An inactive window is not laid out; a caller that changes the layout meanwhile relies on a
    // later redraw.
    if (IsActive() && m_wndMgr)
        m_wndMgr->ReDraw(nullptr, erase);
}

// With query set, on is ignored and m_openGL is read from the preview's view. Without it, m_openGL
// takes on at once, even if no preview is found, and the view's render method is switched to
// match. A missing preview or view gives 0, not a failure.
unsigned LcBaseWnd::SetOpenGLPreviewing(int on, int query)
{
    constexpr unsigned short kPreviewWidget = 7;
    constexpr unsigned kSessionViewValue = 2;
    constexpr LtNat32 kOpenGLFlag = 0xB00038, kRenderMethod = 0xB08014;
    constexpr unsigned kOpenGLMethod = 0x6F0001, kAdvancedMethod = 0x200001, kViewChanged = 0x100000;
    // A query takes the state from the preview's view alone: a window
    // activated before its preview has a view keeps the state it had.
    if (!query)
        m_openGL = on;
    LcWidget *preview = nullptr;
    if (!m_wndMgr || m_wndMgr->FindManagedWidget(kPreviewWidget, &preview, 1) == 0 || !preview)
        return 0;
    LtData value{};
    if (preview->GetValue(kSessionViewValue, &value) != 0 || !value.value.ptr)
        return 0;
    auto *view = static_cast<_LtEntity *>(value.value.ptr);
    LcApplication *app = LfApp();
    if (query) {
        LtData flag{};
        // A flag that cannot be read leaves m_openGL as it was.
        if (!(LiEntityGetVariable(view, kOpenGLFlag, &flag) & 2))
            m_openGL = (flag.value.n32 & 1) ? 1 : 0;
        if (app)
            app->EntityChanged(view, kViewChanged);
        UpdateToolBars(nullptr);
        return 0;
    }
    // The method is saved once, before the first switch, so later switches do not overwrite it
    // with the OpenGL method. If the view already used OpenGL, kAdvancedMethod is saved instead;
    // otherwise switching off would set OpenGL again.
    if (!m_methodSaved) {
        LtData method{};
        if (!(LiEntityGetVariable(view, kRenderMethod, &method) & 2)) {
            m_savedMethod = method.value.n32 == kOpenGLMethod ? kAdvancedMethod : method.value.n32;
            m_methodSaved = true;
        }
    }
    const LtData method = RlDataNat32(on ? kOpenGLMethod : m_savedMethod, LtTypeEnum);
    LiEntitySetVariable(view, kRenderMethod, &method);
    if (app)
        app->EntityChanged(view, kViewChanged);
    return 0;
}

void LcBaseWnd::OnSplitter(unsigned id, long delta)
{
    if (!IsActive() || !m_wndMgr)
        return;
    // The split is moved before the redraw, which then lays the widgets out at the new position.
    m_wndMgr->OnSplitter(id, static_cast<int>(delta));
    ReDraw(1);
}

// The select and set messages below stop when this is true, so a handler that is passing a message
// on does not have the window take it again. It asks the owner and not the group handler.
bool LcBaseWnd::HandlerIsForwarding()
{
    LcHandler *handler = GetSubGroupHandler();
    return handler && handler->IsForwarding();
}

unsigned LcBaseWnd::LFM_SelectEntity(_LtEntityRef *chain, void *window)
{
    if (HandlerIsForwarding())
        return 0;
    // The window's state is stored before the base class sees the message, so whatever that call
    // reaches already reads the new selection through LFM_GetValue.
    SetSelectedEntity(chain);
    m_selectWindow = window;
    return LcMsgMap::LFM_SelectEntity(chain, window);
}

unsigned LcBaseWnd::LFM_SelectEntity(_LtEntity *entity, void *window)
{
    if (HandlerIsForwarding())
        return 0;
    SetSelectedEntity(entity);
    m_selectWindow = window;
    return LcMsgMap::LFM_SelectEntity(entity, window);
}

unsigned LcBaseWnd::LFM_SetEntity(_LtEntityRef *chain, int flag)
{
    if (HandlerIsForwarding())
        return 0;
    // A nonzero flag also gives the entity to the layout; with zero the change stays with the
    // window and its message map.
    if (flag && m_wndMgr)
        m_wndMgr->SetEntity(chain);
    SetEntity(chain);
    return LcMsgMap::LFM_SetEntity(chain, flag);
}

unsigned LcBaseWnd::LFM_SetEntity(_LtEntity *entity, int flag)
{
    if (HandlerIsForwarding())
        return 0;
    if (flag && m_wndMgr)
        m_wndMgr->SetEntity(entity);
    SetEntity(entity);
    return LcMsgMap::LFM_SetEntity(entity, flag);
}

// Drops references to an entity that is going away, then tells the handler. The layout is cleared
// first, then the window's own chains, so the handler is called when the window no longer holds
// the entity.
unsigned LcBaseWnd::LFM_DeleteEntity(_LtEntity *entity, const char *name)
{
    if (m_wndMgr && m_wndMgr->GetEntity() == entity)
        m_wndMgr->SetEntity(static_cast<_LtEntity *>(nullptr));
    // Searches the whole chain, since the entity may be any node of a multiple selection.
    const auto holds = [entity](const _LtEntityRef *chain) {
        for (const _LtEntityRef *node = chain; node; node = node->next)
            if (node->entity == entity)
                return true;
        return false;
    };
    // One hit clears both chains completely: if A and B are selected and B is deleted, A is
    // deselected too, and the window's entity goes as well.
    if (entity && (holds(m_entity) || holds(m_selected)))
        SetEntity(static_cast<_LtEntity *>(nullptr));
    LcHandler *handler = GetHandler();
    return handler ? handler->OnEntityDeleted(entity, name) : 0;
}

unsigned LcBaseWnd::LFM_EntityChanged(_LtEntity *, unsigned flags)
{
    constexpr unsigned kNoBarRefresh = 0x20000;
    // A caller that sends many changes in a row can set this flag to avoid a refresh of the bars
    // for each.
    if (!(flags & kNoBarRefresh))
        UpdateToolBars(nullptr);
    return 0;
}

unsigned LcBaseWnd::LFM_GetValue(unsigned id, LtData *value)
{
    // A null value is left to the base class, as the cases below write through the pointer.
    if (!value)
        return LcMsgMap::LFM_GetValue(id, value);
    switch (id) {
    case 5:
        *value = RlDataPointer(m_entity);
        return 0;
    case 6:
        *value = RlDataPointer(m_selected);
        return 0;
    case 7:
        *value = RlDataNat32(m_autoRender ? 1 : 0, LtTypeBoolean);
        return 0;
    case 8:
        *value = RlDataNat32(HasEntityChanged(), LtTypeBoolean);
        return 0;
    case 9:
        *value = RlDataNat32(m_openGL ? 1 : 0, LtTypeBoolean);
        return 0;
    case 10:
        *value = RlDataNat32(m_viewMode, LtTypeBitfield);
        return 0;
    default:
        return LcMsgMap::LFM_GetValue(id, value);
    }
}

unsigned LcBaseWnd::LFM_SetSession(_LtEntity *session, int b)
{
    m_session = session;
    // The base class's status is dropped; the session is stored and 0 returned in any case.
    LcMsgMap::LFM_SetSession(session, b);
    return 0;
}

unsigned LcBaseWnd::LFM_SetSessionView(_LtEntity *view, int b)
{
    m_sessionView = view;
    LcMsgMap::LFM_SetSessionView(view, b);
    return 0;
}

unsigned LcBaseWnd::LFM_ModifyStyle(unsigned long long mask, unsigned long long value)
{
    // The base call comes first because it updates m_style; the layout is then given the new bits
    // through Style().
    unsigned result = LcBaseMgr::LFM_ModifyStyle(mask, value);
    if (m_wndMgr)
        m_wndMgr->SetStyle(Style());
    if (GetType() == 2)
        result |= LcMsgMap::LFM_ModifyStyle(mask, value);
    return result;
}

unsigned LcBaseWnd::LFM_ModifyControl(unsigned id, void *value, int c)
{
    unsigned result = LcBaseMgr::LFM_ModifyControl(id, value, c);
    // The layout takes the new gap, then lays out with it.
    if (id == kSplitterWidthControl && m_wndMgr) {
        // The base call has halved the width already, so a splitter width of 6 arrives here as a
        // gap of 3. Its own redraw ran with the layout's old gap, which is why a second one
        // follows.
        m_wndMgr->SetGap(GetSplitterGap());
        ReDraw(1);
    }
    // A new pane configuration makes the status bar anew with its panes.
    if (id == kStatusConfigControl) {
        LFM_StatusBar(0, nullptr);
        LFM_StatusBar(1, nullptr);
    }
    return result | LcMsgMap::LFM_ModifyControl(id, value, c);
}

// Decides where the update messages below go. A handler means that its ProcessMessage gets the
// message id and the arguments, and its status is returned; null means that LcMsgMap handles the
// call.
LcHandler *LcBaseWnd::UpwardHandler()
{
    if (Style() & kKeepUpwardMessages)
        return nullptr;
    return GetHandler();
}

unsigned LcBaseWnd::LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateSelectEntity, chain, context, nullptr);
    return LcMsgMap::LFM_UpdateSelectEntity(chain, context);
}

unsigned LcBaseWnd::LFM_UpdateSetEntity(_LtEntityRef *chain, void *context)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateSetEntity, chain, context, nullptr);
    return LcMsgMap::LFM_UpdateSetEntity(chain, context);
}

unsigned LcBaseWnd::LFM_UpdateDeleteEntity(_LtEntityRef *chain)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateDeleteEntity, chain, nullptr, nullptr);
    return LcMsgMap::LFM_UpdateDeleteEntity(chain);
}

unsigned LcBaseWnd::LFM_UpdateRenameEntity(_LtEntityRef *chain, void *window)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateRenameEntity, chain, window, nullptr);
    return LcMsgMap::LFM_UpdateRenameEntity(chain, window);
}

unsigned LcBaseWnd::LFM_UpdateCutEntity(_LtEntityRef *chain)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateCutEntity, chain, nullptr, nullptr);
    return LcMsgMap::LFM_UpdateCutEntity(chain);
}

unsigned LcBaseWnd::LFM_UpdateCanDoEntityOp(_LtEntityRef *chain, int *answer, int command)
{
    // The answer pointer goes up unchanged, for the handler to write through; command travels as a
    // number in the third pointer.
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateCanDoEntityOp, chain, answer,
                                 reinterpret_cast<void *>(static_cast<std::intptr_t>(command)));
    return LcMsgMap::LFM_UpdateCanDoEntityOp(chain, answer, command);
}

unsigned LcBaseWnd::LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateAddEntity, parent, entity, nullptr);
    return LcMsgMap::LFM_UpdateAddEntity(parent, entity);
}

unsigned LcBaseWnd::LFM_UpdateMoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateMoveEntity, parent, entity, nullptr);
    return LcMsgMap::LFM_UpdateMoveEntity(parent, entity);
}

unsigned LcBaseWnd::LFM_UpdateLinkEntity(_LtEntity *parent, _LtEntity *entity)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateLinkEntity, parent, entity, nullptr);
    return LcMsgMap::LFM_UpdateLinkEntity(parent, entity);
}

unsigned LcBaseWnd::LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags)
{
    // The switches of the unsaved-change check stay with the window.
    if (flags & kCheckOff) {
        // Neither switch reaches the handler or marks a change. If both bits are given, off wins
        // because it is tested first.
        m_checkOff = 1;
        return 0;
    }
    if (flags & kCheckOn) {
        m_checkOff = 0;
        return 0;
    }
    // Noted before the message goes up, whatever the handler makes of it. CheckEntityChanged asks
    // nothing until this is set.
    m_couldChange = 1;
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateEntityChanged, entity, Word(flags), nullptr);
    return LcMsgMap::LFM_UpdateEntityChanged(entity, flags);
}

unsigned LcBaseWnd::LFM_UpdateNewEntity(_LtEntity *parent, _LtEntityMask *mask, void *context)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateNewEntity, parent, mask, context);
    return LcMsgMap::LFM_UpdateNewEntity(parent, mask, context);
}

unsigned LcBaseWnd::LFM_UpdateSaveEntity(_LtEntity *entity, void *context)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateSaveEntity, entity, context, nullptr);
    return LcMsgMap::LFM_UpdateSaveEntity(entity, context);
}

unsigned LcBaseWnd::LFM_UpdateMessage(unsigned message, long wParam)
{
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(LcFwId::LFM_UpdateMessage, Word(message),
                                 reinterpret_cast<void *>(static_cast<std::intptr_t>(wParam)), nullptr);
    return LcMsgMap::LFM_UpdateMessage(message, wParam);
}

unsigned LcBaseWnd::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    // A moved splitter moves its split and redraws.
    if (id == LcSplitWnd::kSplitterMessage) {
        // param0 holds the splitter's id and param1 its movement. The movement goes through
        // intptr_t, so a move to the left or up keeps its negative sign.
        OnSplitter(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(param0)),
                   static_cast<long>(reinterpret_cast<std::intptr_t>(param1)));
        return 0;
    }
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(id, param0, param1, param2);
    return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
}

unsigned LcBaseWnd::LFM_UpdatePreview(unsigned flags)
{
    // The handler's method is called directly here and in the next two methods, without
    // ProcessMessage, and the result is then 0 whatever the handler did.
    LcHandler *h = UpwardHandler();
    if (!h)
        return LcMsgMap::LFM_UpdatePreview(flags);
    h->OnUpdatePreview(flags);
    return 0;
}

unsigned LcBaseWnd::LFM_Refresh(unsigned what, unsigned flags)
{
    LcHandler *h = UpwardHandler();
    if (!h)
        return LcMsgMap::LFM_Refresh(what, flags);
    h->OnRefresh(what, flags);
    return 0;
}

unsigned LcBaseWnd::LFM_DestroyWidget(void *window)
{
    LcHandler *h = UpwardHandler();
    if (!h)
        return LcMsgMap::LFM_DestroyWidget(window);
    h->OnDestroyWidget(window);
    return 0;
}

unsigned LcBaseWnd::LFM_SetActive(int active, int b)
{
    // The preview's OpenGL state is read back from its view first: the
    // view's method may have changed while the window was inactive.
    SetOpenGLPreviewing(1, 1);
    // The base class's status is dropped. The handler's answer becomes the result, or 0 when the
    // window has no handler.
    LcMsgMap::LFM_SetActive(active, b);
    LcHandler *handler = GetHandler();
    return handler
               ? handler->ProcessMessage(LcFwId::LFM_SetActive, reinterpret_cast<void *>(intptr_t{active}),
                                         reinterpret_cast<void *>(intptr_t{b}), nullptr)
               : 0;
}

// With a bar, that bar alone is refreshed; with null, the standard bars listed here are. An
// inactive window or one without a handler changes nothing, and both cases still answer 0.
unsigned LcBaseWnd::UpdateToolBars(LcToolBar *bar)
{
    static constexpr int kStandardBars[] = {512, 511, 513, 551, 558, 562, 570, 552, 553, 554, 559};
    if (!IsActive())
        return 0;
    LcHandler *handler = GetHandler();
    if (!handler)
        return 0;
    if (bar) {
        handler->UpdateStandardToolBar(*bar);
    } else {
        for (const int id : kStandardBars) {
            // A bar this window does not have gives a wrapper around null, and the handler is
            // called with it all the same.
            LcToolBar wrapped(FindToolBar(id));
            handler->UpdateStandardToolBar(wrapped);
        }
    }
    // Called once per refresh, after the standard bars, so the handler can add its own bars or
    // override states set above.
    handler->OnUpdateToolBars();
    return 0;
}

unsigned LcBaseWnd::LFM_ProcessIdle()
{
    // Refreshing at idle time lets button states catch up with changes that sent no message.
    return UpdateToolBars(nullptr);
}

unsigned LcBaseWnd::LFM_ToolBar(int id, int b, LcBar **out)
{
    // The status is 0 even when no bar could be made; a caller has to test the bar it gets through
    // out.
    LcBar *bar = ShowToolBar(id, b);
    if (out)
        *out = bar;
    return 0;
}

unsigned LcBaseWnd::LFM_GetToolBar(int id, LcBar **out)
{
    if (out)
        *out = FindToolBar(id);
    return 0;
}

void LcBaseWnd::ContainerResized(QWidget *window, bool live)
{
    // The layout is redone first, so the handler sees the widgets at their new sizes. Without live
    // it is not told at all.
    ReDraw(1);
    if (live)
        if (LcHandler *handler = GetHandler())
            handler->OnWindowSize(window, window->width(), window->height());
}

unsigned LcBaseWnd::BaseWndOnParentNotify(unsigned message, void *child)
{
    // The event is in the low 16 bits of message; anything above them is ignored.
    if ((message & 0xFFFF) != kChildDestroyed || !child)
        return 0;
    LcApplication *app = LfApp();
    LcWidget *widget = app ? app->WidgetFromWinObject(child) : nullptr;
    if (widget && widget->GetBaseType() == LcBaseWindow::kAnyWindowType)
        LFM_DestroyWidget(child);
    return 0;
}

void LcBaseWnd::ContainerChildRemoved(QObject *child)
{
    LcApplication *app = LfApp();
    LcWidget *widget = app && child ? app->WidgetFromWinObject(child) : nullptr;
    // Qt also reports a child as removed when it merely moves to another parent. A widget that
    // still has its window is therefore left alone.
    if (!widget || widget->GetBaseType() != LcBaseWindow::kAnyWindowType || widget->HasWindow())
        return;
    // Has to come before the application forgets the window, because BaseWndOnParentNotify looks
    // the widget up by that same window.
    BaseWndOnParentNotify(kChildDestroyed, child);
    // Whoever heard it, the application forgets the window that went.
    app->WidgetWindowDestroyed(widget);
}

void LcBaseWnd::ContainerFocused()
{
    if (LcApplication *app = LfApp())
        app->UpdateControls();
}

void LcBaseWnd::ContainerClosing(QWidget *window)
{
    // Rendering is cancelled before the entity is taken away, so no render goes on with an entity
    // that the window is letting go.
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    // Null for both chain and entity tells the window to hold nothing. It is sent, not posted, so
    // the entity has been released when this returns.
    LfSendEntityMsgToWindow(window, LcFwId::LFM_SetEntity, nullptr, nullptr, nullptr, nullptr, 0);
}

void LcBaseWnd::ContainerPaint(QWidget *window, bool background)
{
    QPainter painter(window);
    // OnEraseBkgnd is asked even when background is false, as it may draw something of its own;
    // the plain fill is used if it declines.
    if (!OnEraseBkgnd(painter) && background)
        painter.fillRect(window->rect(), window->palette().color(QPalette::Button));
}

namespace
{
// A kit entity of one of these types keeps its edit marks on its
// children (a material's shaders, a texture space's parts).
constexpr LtNat32 kMaterialType = 3, kTextureSpaceType = 8;
constexpr LtNat32 kEditState = 0x8046, kEditStateQuery = 0x18045, kEditedBit = 0x4;
constexpr LtNat32 kReadableChildren = 5;
constexpr int kChangedQuestion = 8117, kApplyQuestion = 8118, kChangedCaption = 8104;

bool MarkedEdited(_LtEntity *entity)
{
    LtData state{};
    // Bit 2 of the status marks a failed read, so an entity whose state cannot be read counts as
    // unedited.
    return !(LiEntityGetVariable(entity, kEditState, &state) & 2) && (state.value.n32 & kEditedBit);
}

QString Catalogue(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return QString::fromStdString(text);
}
} // namespace

// Answers 1 when the window's single entity, or a child of a material or texture space, carries
// the edited mark. No entity, several entities, no read access or a switched-off check all give 0.
int LcBaseWnd::HasEntityChanged()
{
    if (m_checkOff || !m_entity || m_entity->next)
        return 0;
    _LtEntity *entity = m_entity->entity;
    if (!entity || !LfEntityHaveReadAccess(entity))
        return 0;
    if (LiEntityIsType(entity, kMaterialType) || LiEntityIsType(entity, kTextureSpaceType)) {
        _LtEntityRef *children = nullptr;
        LiEntityGetChildren(entity, nullptr, kReadableChildren, &children);
        int changed = 0;
        // Stops at the first edited child, as one is enough.
        for (_LtEntityRef *node = children; node && !changed; node = node->next)
            changed = node->entity && MarkedEdited(node->entity) ? 1 : 0;
        // The chain was made for this query, so it is destroyed here before returning.
        LiEntityRefDestroy(children);
        return changed;
    }
    // Entities without an edit state do not answer the query.
    LtData asked{};
    if (LiEntityGetVariable(entity, kEditStateQuery, &asked) & 2)
        return 0;
    return MarkedEdited(entity) ? 1 : 0;
}

void LcBaseWnd::CheckEntityChanged()
{
    // The cheap flags are tested first, so the kit is queried just when a change was reported and
    // the check is on.
    if (m_checkOff || !m_couldChange || !HasEntityChanged())
        return;
    LcHandler *handler = GetHandler();
    if (!handler)
        return;
    QString question = Catalogue(kChangedQuestion);
    // m_entity can be used without a test: HasEntityChanged has answered 1, which needs exactly
    // one node with an entity in it.
    question.replace(QStringLiteral("%s"), QString::fromStdString(LfEntityName(m_entity->entity)));
    question += QLatin1Char(' ') + Catalogue(kApplyQuestion);
    const QByteArray text = question.toUtf8(), caption = Catalogue(kChangedCaption).toUtf8();
    // Anything but Yes counts as No, so the handler gets one of the two calls, OnApply or
    // OnCancel.
    if (LfMessageBox(Window(), text.constData(), caption.constData(), QMessageBox::Yes | QMessageBox::No,
                     1) == QMessageBox::Yes)
        handler->OnApply();
    else
        handler->OnCancel();
}

LcWidgetPreview *LcBaseWnd::FindPreview() const
{
    if (!m_wndMgr)
        return nullptr;
    // The first preview widget that is a preview handle.
    LcWidget *found[16] = {};
    const unsigned count = m_wndMgr->FindManagedWidget(LcWidgetPreview::kPreviewType, found, 16);
    // The layout's count may exceed the array, so the loop is bounded by both. Widgets of the
    // preview type that are not LcWidgetPreview objects are passed over.
    for (unsigned i = 0; i < count && i < 16; ++i)
        if (auto *preview = dynamic_cast<LcWidgetPreview *>(found[i]))
            return preview;
    return nullptr;
}

unsigned LcBaseWnd::GetUpdateMethod(_LtEntity **sessionView) const
{
    LcWidgetPreview *preview = FindPreview();
    // Written even without a preview, so the caller's variable does not keep an old view.
    if (sessionView)
        *sessionView = preview ? preview->GetSessionView() : nullptr;
    return preview ? preview->GetUpdateMethod() : 0;
}

unsigned LcBaseWnd::SetUpdateMethod(unsigned method)
{
    LcWidgetPreview *preview = FindPreview();
    // Without a preview the answer is 2, the bit that callers in this framework test for failure.
    return preview ? preview->SetUpdateMethod(method) : 2;
}

unsigned LcBaseWnd::DisableUpdateRender(int on)
{
    LcWidgetPreview *preview = FindPreview();
    return preview ? preview->DisableUpdateRender(on) : 2;
}

int LcBaseWnd::IsUpdateRenderDisabled() const
{
    constexpr unsigned long long kUpdateRenderOff = 0x800000;
    LcWidgetPreview *preview = FindPreview();
    return preview && (preview->GetStyle() & kUpdateRenderOff) ? 1 : 0;
}

// Refreshes a few bars after a command. Unlike UpdateToolBars it works in an inactive window too,
// and it leaves out the closing OnUpdateToolBars call.
void LcBaseWnd::UpdateStandardBars(std::initializer_list<int> ids)
{
    LcHandler *handler = GetHandler();
    if (!handler)
        return;
    for (const int id : ids) {
        LcToolBar wrapped(FindToolBar(id));
        handler->UpdateStandardToolBar(wrapped);
    }
}

namespace
{
// The mouse options of the session manager: two bits that pick between
// the two modes a mouse action has.
constexpr LtNat32 kMouseOptions = 0x170032, kOptionOne = 0x1, kOptionTwo = 0x2;
// A bit field's update words: set or clear the bits given.
constexpr LtNat32 kSetBits = 0x40000000, kClearBits = 0x80000000;
constexpr LtNat32 kViewOf = 0xB00027, kViewSet = 0xB0800D, kViewFlags = 0xB0800B, kViewAgain = 0x4;
constexpr LtNat32 kFollowAction = 0xB08007, kCameraAction = 0xB08008;

// A view or mouse command: the mouse action it sets (0 none) and the
// option bit it clears or sets beside it.
struct ViewCommand
{
    unsigned command;
    unsigned action;
    LtNat32 clear, set;
};
// 1104 and 1109 share action 1 and differ by kOptionOne, clear for the first and set for the
// second. 1159 to 1161 set no action, but are listed so that ProcessViewCommand recognises them.
constexpr ViewCommand kViewCommands[] = {
    {1104, 1, kOptionOne, 0}, {1105, 4, 0, 0},  {1106, 3, 0, 0}, {1107, 12, 0, 0}, {1108, 2, 0, kOptionTwo},
    {1109, 1, 0, kOptionOne}, {1110, 8, 0, 0},  {1133, 6, 0, 0}, {1155, 15, 0, 0}, {1156, 16, 0, 0},
    {1157, 17, 0, 0},         {1158, 18, 0, 0}, {1159, 0, 0, 0}, {1160, 0, 0, 0},  {1161, 0, 0, 0},
};

const ViewCommand *FindViewCommand(unsigned command)
{
    for (const ViewCommand &c : kViewCommands)
        if (c.command == command)
            return &c;
    return nullptr;
}

LtNat32 MouseOptions()
{
    LtData options{};
    // A failed read counts as no options set.
    return LiControlGet(kMouseOptions, &options) & 2 ? 0 : options.value.n32;
}

void UpdateMouseOptions(LtNat32 word)
{
    // The word names the bits to change and whether to set or clear them, so other options are
    // kept: 0x40000001 sets the first option, 0x80000001 clears it.
    const LtData value = RlDataNat32(word, LtTypeBitfield);
    LiControlSet(kMouseOptions, &value);
}

void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

// Asks the session view to show its view again from scratch.
void RenderViewAgain(_LtEntity *view)
{
    // Cleared first, so that the set after it is a change even if the bit was already on.
    const LtData clear = RlDataNat32(kClearBits | kViewAgain, LtTypeBitfield);
    const LtData set = RlDataNat32(kSetBits | kViewAgain, LtTypeBitfield);
    LiEntitySetVariable(view, kViewFlags, &clear);
    LiEntitySetVariable(view, kViewFlags, &set);
}
} // namespace

namespace
{
// The framework menus of the two preset buttons: view directions and
// camera positions.
constexpr int kDirectionMenu = 10, kCameraMenu = 11;

// Opens the preset menu of the pressed button under it and answers the
// command chosen, 0 for none.
unsigned TrackPresetMenu(LcToolBar &bar, unsigned command)
{
    LcApplication *app = LfApp();
    // The menu is owned here and must live until the end: presets and the chosen action belong to
    // it, and the action's data is read after exec returns.
    std::unique_ptr<QMenu> menu(
        app ? static_cast<QMenu *>(app->CreateMenu(command == 1118 ? kDirectionMenu : kCameraMenu))
            : nullptr);
    QMenu *presets = nullptr;
    if (menu)
        for (QAction *action : menu->actions())
            if (action->menu()) {
                presets = action->menu();
                break;
            }
    if (!presets)
        return 0;
    // The cursor position is the fallback for a bar without a window or without a visible button
    // for the command.
    QPoint at = QCursor::pos();
    if (LcBar *window = bar.GetWindow())
        if (QAction *button = window->CommandButton(command))
            if (QWidget *shown = window->widgetForAction(button))
                at = shown->mapToGlobal(shown->rect().bottomLeft());
    QAction *chosen = presets->exec(at);
    return chosen ? chosen->data().toUInt() : 0;
}

// Gives the session view the preset view of command: 1119-1124 turn its
// view to an axis (the session's own view and direction follow),
// 1127-1132 look at the origin from an axis. Whether it was a preset.
bool ApplyViewPreset(_LtEntity *view, unsigned command)
{
    constexpr LtNat32 kSessionView = 0xC0800D, kSessionDirection = 0xC08012;
    CancelRender();
    if (command >= 1119 && command <= 1124) {
        // +X, -X, +Y, -Y, +Z, -Z up, in command order.
        constexpr LtNat32 kUp[] = {4, 2, 16, 8, 64, 32};
        LtData shown{};
        if ((LiEntityGetVariable(view, kViewOf, &shown) & 2) || !shown.value.ptr)
            return false;
        // The turn is made on a copy, so the view the session view holds is not altered behind its
        // back; the copy is then set as its new view.
        LtView turned = LiViewCopy(static_cast<LtView>(shown.value.ptr));
        if (!turned)
            return false;
        // The range test above keeps the index within 0 to 5. Command 1122 gives index 3, so 8,
        // which is -Y.
        LiViewSetViewUp(turned, kUp[command - 1119], nullptr);
        const LtData value = RlDataPointer(turned);
        LiEntitySetVariable(view, kViewSet, &value);
        if (_LtEntity *session = LiSessionGet()) {
            LiEntitySetVariable(session, kSessionView, &value);
            double eye[3] = {}, to[3] = {}, up[3] = {}, field = 0;
            LtNat32 projection = 0;
            if (!(LiViewGetPinhole(turned, eye, to, up, &projection, &field) & 2)) {
                LtData direction{};
                direction.type = 43;
                // The direction runs from the eye to the target and is not normalised: an eye at
                // (0, 0, 5) looking at the origin gives (0, 0, -5).
                for (int i = 0; i < 3; ++i)
                    direction.value.v[i] = to[i] - eye[i];
                LiEntitySetVariable(session, kSessionDirection, &direction);
            }
        }
        // Destroyed only after both the view and the session have been given it.
        LiViewDestroy(turned);
        return true;
    }
    if (command >= 1127 && command <= 1132) {
        static constexpr double kEyes[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                               {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
        constexpr double kOrigin[3] = {0, 0, 0}, kUpZ[3] = {0, 0, 1}, kUpX[3] = {1, 0, 0};
        constexpr LtNat32 kPerspective = 2;
        constexpr double kFieldOfView = 60;
        const int i = static_cast<int>(command - 1127);
        LtView camera = LiViewCreate();
        if (!camera)
            return false;
        // Up is Z for the eyes on X and Y. For the last two, on the Z axis, Z would lie along the
        // line of sight and give no usable up direction, so X is taken: 1131 looks from (0, 0, 1)
        // with X up.
        LiViewSetPinhole(camera, kEyes[i], kOrigin, i < 4 ? kUpZ : kUpX, kPerspective, kFieldOfView);
        const LtData value = RlDataPointer(camera);
        LiEntitySetVariable(view, kViewSet, &value);
        LiViewDestroy(camera);
        RenderViewAgain(view);
        return true;
    }
    return false;
}
} // namespace

// Tells whether the button of command is to show as pressed: 1 if its mouse mode is the current
// one, 0 if not, 2 without a preview.
unsigned LcBaseWnd::IsViewMethodEnabled(unsigned command) const
{
    LcWidgetPreview *preview = FindPreview();
    if (!preview)
        return 2;
    const ViewCommand *c = FindViewCommand(command);
    // Commands without a mouse action are done once and leave no mode behind, so they do not show
    // as pressed.
    if (!c || !c->action)
        return 0;
    if (preview->GetMouseAction() != c->action)
        return 0;
    // With action 1 current, the option bit decides between the twins: clear makes 1104 answer 1,
    // set makes 1109 do so. Commands without an option skip the query.
    const LtNat32 options = c->clear || c->set ? MouseOptions() : 0;
    if (c->clear)
        return (options & c->clear) ? 0 : 1;
    if (c->set)
        return (options & c->set) ? 1 : 0;
    return 1;
}

// Commands in the table change the mouse mode and return their collected status. The others change
// the view itself and end by telling the handler to update the preview. Unknown commands do
// nothing and answer 0.
unsigned LcBaseWnd::ProcessViewCommand(LcToolBar &bar, unsigned command)
{
    LcWidgetPreview *preview = FindPreview();
    if (!preview)
        return 2;
    _LtEntity *view = preview->GetSessionView();
    LcHandler *handler = GetHandler();
    if (const ViewCommand *c = FindViewCommand(command)) {
        unsigned result = 0;
        if (c->action)
            result |= preview->SetMouseAction(c->action);
        if (c->clear)
            UpdateMouseOptions(kClearBits | c->clear);
        if (c->set)
            UpdateMouseOptions(kSetBits | c->set);
        // Following needs an action on the session view besides the mouse mode, so it is skipped
        // when the preview has no view.
        if (command == 1155 && view) {
            LtData args[3] = {RlDataNat32(1, LtTypeNat32), RlDataNat32(2, LtTypeNat32),
                              RlDataNat32(3, LtTypeNat32)};
            result |= LiEntityAction(view, kFollowAction, args);
        } else if (command >= 1159 && command <= 1161 && view) {
            // The second argument numbers the three commands: 1159 sends 1, 1160 sends 2 and 1161
            // sends 3.
            LtData args[2] = {RlDataNat32(2, LtTypeNat32), RlDataNat32(command - 1158, LtTypeNat32)};
            result |= LiEntityAction(view, kCameraAction, args);
        }
        // Both bars are refreshed because the new mode releases one button as it presses another.
        // 573 has to be named here, as it is not in UpdateToolBars's list.
        UpdateStandardBars({562, 573});
        return result;
    }
    switch (command) {
    case 1112:
        CancelRender();
        if (view)
            RenderViewAgain(view);
        break;
    case 1125: {
        CancelRender();
        LtData shown{};
        if (view && !(LiEntityGetVariable(view, kViewOf, &shown) & 2) && shown.value.ptr) {
            // The view's up direction follows its nearest axis.
            constexpr LtNat32 kNearestAxis = 127;
            LtView copy = LiViewCopy(static_cast<LtView>(shown.value.ptr));
            if (copy) {
                // Done on a copy for the same reason as in ApplyViewPreset; a failed copy leaves
                // the view as it was.
                LiViewSetViewUp(copy, kNearestAxis, nullptr);
                const LtData value = RlDataPointer(copy);
                LiEntitySetVariable(view, kViewSet, &value);
                LiViewDestroy(copy);
            }
        }
        break;
    }
    case 1118:
    case 1126: {
        CancelRender();
        const unsigned chosen = TrackPresetMenu(bar, command);
        // A dismissed menu or a command that is no preset leaves the view unchanged, so the
        // handler is not asked for a new preview.
        if (!chosen || !view || !ApplyViewPreset(view, chosen))
            return 0;
        break;
    }
    default:
        return 0;
    }
    // Runs after the view has been changed, so the update the handler starts uses the new view.
    if (handler)
        handler->OnUpdatePreview(0);
    return 0;
}

unsigned LcBaseWnd::ProcessRadiosityCommand(unsigned command, LcToolBar &bar)
{
    constexpr LtNat32 kSessionViewOfSession = 0xC0880B, kRadiosityControl = 0xB08414;
    constexpr LtNat32 kParameterRead = 10, kParameterWrite = 0x8009, kParameterControl = 0x170002;
    constexpr LtNat32 kRadiosityOn = 1432, kShowMeshes = 1433;
    constexpr LtNat32 kViewRadiosityFlags = 0xB0C032, kRecompute = 0x40;
    constexpr unsigned kControlChanged = 0x20, kViewChanged = 0x100000;
    // A view set by LFM_SetSessionView wins; otherwise the kit is asked for one. Without either,
    // no command is carried out and the bar is not refreshed.
    _LtEntity *view = m_sessionView;
    if (!view) {
        LtData asked{};
        if (!(LiEntityGetVariable(nullptr, kSessionViewOfSession, &asked) & 2))
            view = static_cast<_LtEntity *>(asked.value.ptr);
    }
    if (!view)
        return 0;
    LtData control{};
    // A view may have no radiosity control. The two helpers allow for that: read then answers 0
    // and write answers 2.
    auto *radiosity = !(LiEntityGetVariable(view, kRadiosityControl, &control) & 2)
                          ? static_cast<_LtEntity *>(control.value.ptr)
                          : nullptr;
    // A parameter of the radiosity control, read and written as a switch
    // through the control's argument block.
    const auto read = [radiosity](LtNat32 parameter) {
        LtData value{};
        // The action expects the block where its LtData arguments would be, hence the cast, and
        // returns the parameter through the pointer to value.
        RlShaderDescArgBlock block{parameter, kParameterControl, &value};
        return radiosity &&
                       !(LiEntityAction(radiosity, kParameterRead, reinterpret_cast<LtData *>(&block)) & 2) &&
                       value.value.n32
                   ? 1
                   : 0;
    };
    const auto write = [radiosity](LtNat32 parameter, int on) {
        LtData value = RlDataNat32(on ? 1 : 0, LtTypeBoolean);
        RlShaderDescArgBlock block{parameter, kParameterControl, &value};
        return radiosity ? LiEntityAction(radiosity, kParameterWrite, reinterpret_cast<LtData *>(&block))
                         : LtStatus(2);
    };
    LcBar *window = bar.GetWindow();
    unsigned result = 0;
    switch (command) {
    case 1101: {
        CancelRender();
        // The old state has to be read before the write, as the command toggles: off becomes on
        // and the other way round.
        const int was = read(kRadiosityOn);
        result = write(kRadiosityOn, !was);
        if (window) {
            window->EnableButton(1114, was);
            window->EnableButton(1102, was);
        }
        // Going through LFM_GenUserMsg reports the change up to the handler as if a child had sent
        // it.
        LFM_GenUserMsg(LcFwId::LFM_UpdateEntityChanged, radiosity, Word(kControlChanged), nullptr);
        break;
    }
    case 1102: {
        CancelRender();
        // The set word changes the recompute bit alone, 0x40000040, and keeps the view's other
        // radiosity flags.
        const LtData recompute = RlDataNat32(kSetBits | kRecompute, LtTypeBitfield);
        result = LiEntitySetVariable(view, kViewRadiosityFlags, &recompute);
        LFM_GenUserMsg(LcFwId::LFM_UpdateEntityChanged, view, Word(kViewChanged), nullptr);
        break;
    }
    case 1114: {
        const int now = !read(kShowMeshes);
        result = write(kShowMeshes, now);
        if (window)
            window->CheckButton(1114, now);
        // Here the control is what changed, so it is reported and not the view, as in 1101.
        LFM_GenUserMsg(LcFwId::LFM_UpdateEntityChanged, radiosity, Word(kControlChanged), nullptr);
        break;
    }
    default:
        break;
    }
    UpdateStandardBars({559});
    return result;
}

unsigned LcBaseWnd::ProcessPreviewPercentSizeCommand(unsigned command)
{
    LcWidgetPreview *preview = FindPreview();
    if (!preview)
        return 2;
    CancelRender();
    // A command other than these three gives 0, which skips both branches and just refreshes the
    // bar.
    const unsigned wanted = command == 1115 ? 100 : command == 1116 ? 50 : command == 1117 ? 25 : 0;
    // Asking for the size already in force does nothing, which spares the preview a needless
    // resize.
    if (wanted == 100 && m_previewPercent != 100) {
        preview->FitToWindow(1);
        m_previewPercent = 100;
    } else if (wanted && wanted != 100 && m_previewPercent != wanted) {
        // Fitted first so the percentage is of the whole window's picture.
        preview->FitToWindow(1);
        preview->SetPercentageSize(static_cast<unsigned short>(wanted));
        // Fitting was switched on just as the base for the percentage and is switched off last.
        // Going from 100 to 50 thus fits, scales to 50 and stops fitting, while going back to 100
        // leaves fitting on.
        preview->FitToWindow(0);
        m_previewPercent = wanted;
    }
    // Refreshed even when the size stayed the same, so that a click on the current size leaves its
    // button in the right state.
    UpdateStandardBars({570});
    return 0;
}
