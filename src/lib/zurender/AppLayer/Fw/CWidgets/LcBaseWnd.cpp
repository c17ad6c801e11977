#include "CWidgets/LcBaseWnd.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcHandler.h"
#include "Api/LcToolBar.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "Managers/LcWndMgr.h"
#include "Misc/LcSplitWnd.h"
#include "Utils/LfEntityHelpers.h"
#include "lisesman.h"

#include <QPainter>
#include <QWidget>

#include <cstdint>

namespace
{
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
    m_wndMgr = std::move(manager);
    return 0;
}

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
    _LtEntityRef *copy = LfEntityRefCopy(chain, 0);
    LiEntityRefDestroy(m_selected);
    m_selected = copy;
    return m_selected;
}

_LtEntityRef *LcBaseWnd::SetSelectedEntity(_LtEntity *entity)
{
    _LtEntityRef one{entity, nullptr};
    return SetSelectedEntity(entity ? &one : nullptr);
}

_LtEntityRef *LcBaseWnd::SetEntity(_LtEntityRef *chain)
{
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
    if (IsActive() && m_wndMgr)
        m_wndMgr->ReDraw(nullptr, erase);
}

unsigned LcBaseWnd::SetOpenGLPreviewing(int on, int query)
{
    constexpr unsigned short kPreviewWidget = 7;
    constexpr unsigned kSessionViewValue = 2;
    constexpr LtNat32 kOpenGLFlag = 0xB00038, kRenderMethod = 0xB08014;
    constexpr unsigned kOpenGLMethod = 0x6F0001, kAdvancedMethod = 0x200001, kViewChanged = 0x100000;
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
        if (!(LiEntityGetVariable(view, kOpenGLFlag, &flag) & 2))
            m_openGL = (flag.value.n32 & 1) ? 1 : 0;
        if (app)
            app->EntityChanged(view, kViewChanged);
        return 0;
    }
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
    m_wndMgr->OnSplitter(id, static_cast<int>(delta));
    ReDraw(1);
}

bool LcBaseWnd::HandlerIsForwarding()
{
    LcHandler *handler = GetSubGroupHandler();
    return handler && handler->IsForwarding();
}

unsigned LcBaseWnd::LFM_SelectEntity(_LtEntityRef *chain, void *window)
{
    if (HandlerIsForwarding())
        return 0;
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

unsigned LcBaseWnd::LFM_SetSession(_LtEntity *session, int b)
{
    m_session = session;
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
        m_wndMgr->SetGap(GetSplitterGap());
        ReDraw(1);
    }
    return result | LcMsgMap::LFM_ModifyControl(id, value, c);
}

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
        m_checkOff = 1;
        return 0;
    }
    if (flags & kCheckOn) {
        m_checkOff = 0;
        return 0;
    }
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
        OnSplitter(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(param0)),
                   static_cast<long>(reinterpret_cast<std::intptr_t>(param1)));
        return 0;
    }
    if (LcHandler *h = UpwardHandler())
        return h->ProcessMessage(id, param0, param1, param2);
    return LcMsgMap::LFM_GenUserMsg(id, param0, param1, param2);
}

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
            LcToolBar wrapped(FindToolBar(id));
            handler->UpdateStandardToolBar(wrapped);
        }
    }
    handler->OnUpdateToolBars();
    return 0;
}

unsigned LcBaseWnd::LFM_ProcessIdle()
{
    return UpdateToolBars(nullptr);
}

unsigned LcBaseWnd::LFM_ToolBar(int id, int b, LcBar **out)
{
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
    ReDraw(1);
    if (live)
        if (LcHandler *handler = GetHandler())
            handler->OnWindowSize(window, window->width(), window->height());
}

void LcBaseWnd::ContainerFocused()
{
    if (LcApplication *app = LfApp())
        app->UpdateControls();
}

void LcBaseWnd::ContainerClosing(QWidget *window)
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
    LfSendEntityMsgToWindow(window, LcFwId::LFM_SetEntity, nullptr, nullptr, nullptr, nullptr, 0);
}

void LcBaseWnd::ContainerPaint(QWidget *window, bool background)
{
    QPainter painter(window);
    if (!OnEraseBkgnd(painter) && background)
        painter.fillRect(window->rect(), window->palette().color(QPalette::Button));
}
