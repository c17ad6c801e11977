#include "Api/LcHandler.h"
#include "Widgets/LcWidgetPreview.h"
#include "Managers/LcPreviewManager.h"

#include "Api/LcApplication.h"
#include "Api/LcCallBackHandler.h"
#include "Api/LcBaseWindow.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFrameWindow.h"
#include "Api/LcFwTypes.h"
#include "Api/LcWidget.h"
#include "Api/LfRouting.h"
#include "CWidgets/LcBaseWnd.h"
#include "Dialogs/LcYesToAllDialog.h"
#include "Utils/LcApplicationFriend.h"
#include "Utils/LfEntityHelpers.h"
#include "Utils/LfStrings.h"
#include "Utils/LfTexts.h"
#include "Utils/LcResourceScope.h"
#include "limemman.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>

#include <cstdint>
#include <string>
#include <new>

namespace
{
// The answer of a command the handler does not know, or of a missing
// window state.
constexpr unsigned kRefused = 2;
// A copy-drop on a window: the dropped entity's target.
constexpr unsigned kCopyDropMessage = 0xC000C;
// Control ids of the entity filter and the view mode of the controls.
constexpr std::uintptr_t kFilterControl = 0x10002, kViewModeControl = 0x10006;

// Sets a flag for the life of the scope.
class FlagScope
{
public:
    explicit FlagScope(int &flag) : m_flag(flag) { m_flag = 1; }
    ~FlagScope() { m_flag = 0; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    int &m_flag;
};

unsigned Word(void *value)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(value));
}
} // namespace

void *LcHandler::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcHandler::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

void *LcHandler::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcHandler::operator delete[](void *block)
{
    operator delete(block);
}

LcHandler::~LcHandler() = default;

unsigned LcHandler::SetUp(void *window)
{
    LcResourceScope scope;
    if (window) {
        LcApplication *app = LfApp();
        LcBaseWindow *handle = nullptr;
        int kind = 0;
        if (!app)
            return kRefused;
        if (LcDialogWindow *dialog = app->DialogFromWinObject(window)) {
            kind = kDialogKind;
            handle = dialog;
        } else if (LcFrameWindow *frame = app->FrameFromWinObject(window)) {
            kind = kFrameKind;
            handle = frame;
        } else if (LcWidget *widget = app->WidgetFromWinObject(window)) {
            kind = kWidgetKind;
            handle = widget;
        } else {
            return kRefused;
        }
        m_windowKind = kind;
        if (handle->HasWindow())
            m_destroying = 0;
    }
    m_handledWindow = window;
    return 0;
}

unsigned LcHandler::ProcessMessage(unsigned id, void *a, void *b, void *c)
{
    LcResourceScope scope;
    if (!m_handledWindow)
        return LcFw::kHandlerNoWindow;
    // For the chain messages, a is a chain; one of at most one node goes
    // to the entity overload. Other messages carry other words in a, so
    // the chain is looked into only by the cases that have one.
    auto *chain = static_cast<_LtEntityRef *>(a);
    const auto single = [chain] { return !chain || !chain->next; };
    const auto first = [chain] { return chain ? chain->entity : nullptr; };
    switch (id) {
    case LcFwId::LFM_UpdateSelectEntity:
        return single() ? OnSelectEntity(first(), b) : OnSelectEntity(chain, b);
    case LcFwId::LFM_UpdateSetEntity:
        return single() ? OnSetEntity(first(), b) : OnSetEntity(chain, b);
    case LcFwId::LFM_UpdateDeleteEntity:
        return single() ? OnDeleteEntity(first()) : OnDeleteEntity(chain);
    case LcFwId::LFM_UpdateCutEntity:
        return single() ? OnCutEntity(first()) : OnCutEntity(chain);
    case LcFwId::LFM_UpdateRenameEntity:
        return single() ? OnRenameEntity(first(), b) : OnRenameEntity(chain, b);
    case LcFwId::LFM_UpdateCanDoEntityOp: {
        auto *answer = static_cast<int *>(b);
        if (!chain)
            return kRefused;
        switch (static_cast<int>(Word(c))) {
        case kCut:
            return OnCanCutEntity(chain, answer);
        case kCopy:
            return OnCanCopyEntity(chain, answer);
        case kPaste:
            return OnCanPasteEntity(first(), answer);
        case kDelete:
            return OnCanDeleteEntity(chain, answer);
        case kRename:
            return OnCanRenameEntity(chain, answer);
        default:
            return kRefused;
        }
    }
    case LcFwId::LFM_SetActive:
        return OnSetActive(static_cast<int>(Word(a)), static_cast<int>(Word(b)));
    case LcFwId::LFM_UpdateAddEntity:
        return OnAddEntity(static_cast<_LtEntity *>(a), static_cast<_LtEntity *>(b));
    case LcFwId::LFM_UpdateMoveEntity:
        return OnMoveEntity(static_cast<_LtEntity *>(a), static_cast<_LtEntity *>(b));
    case LcFwId::LFM_UpdateLinkEntity:
        return OnLinkEntity(static_cast<_LtEntity *>(a), static_cast<_LtEntity *>(b));
    case LcFwId::LFM_UpdateEntityChanged:
        return OnEntityChanged(static_cast<_LtEntity *>(a), Word(b));
    case LcFwId::LFM_UpdateNewEntity:
        return OnNew(static_cast<_LtEntity *>(a), static_cast<_LtEntityMask *>(b), c);
    case LcFwId::LFM_UpdateSaveEntity:
        return OnSave(static_cast<_LtEntity *>(a), b);
    case kCopyDropMessage:
        return OnCopyEntity(static_cast<_LtEntity *>(a));
    case LcFwId::LFM_UpdateMessage:
        return OnUpdateMessage(Word(a), static_cast<long>(reinterpret_cast<std::intptr_t>(b)));
    default:
        return LcFw::kNotHandled;
    }
}

// Without a base window mixin the handled window keeps no entity state:
// the entity commands have nothing to act on.
unsigned LcHandler::OnButtonPress(LcToolBar &, unsigned)
{
    return m_handledWindow ? 0 : LcFw::kFailed;
}

unsigned LcHandler::OnInitMenu(LcMenu &menu)
{
    return InitStandardMenu(menu);
}

unsigned LcHandler::OnMenuPress(unsigned)
{
    return 0;
}

unsigned LcHandler::OnMenuSelect(unsigned, unsigned, LcMenu &)
{
    return 0;
}

unsigned LcHandler::InitStandardMenu(LcMenu &)
{
    return 0;
}

unsigned LcHandler::UpdateStandardToolBar(LcToolBar &)
{
    return 0;
}

unsigned LcHandler::OnSetActive(int, int)
{
    return 0;
}


unsigned LcHandler::OnRenameEntity(_LtEntityRef *, void *)
{
    return 0;
}

unsigned LcHandler::OnRenameEntity(_LtEntity *, void *)
{
    return 0;
}

unsigned LcHandler::OnCutEntity(_LtEntityRef *)
{
    return 0;
}

unsigned LcHandler::OnCutEntity(_LtEntity *)
{
    return 0;
}

unsigned LcHandler::OnAddEntity(_LtEntity *, _LtEntity *)
{
    return 0;
}

unsigned LcHandler::OnMoveEntity(_LtEntity *, _LtEntity *)
{
    return 0;
}

// Windows that accept copy-drops override this.
unsigned LcHandler::OnCopyEntity(_LtEntity *)
{
    return 0;
}

unsigned LcHandler::OnLinkEntity(_LtEntity *, _LtEntity *)
{
    return 0;
}

unsigned LcHandler::OnEntityChanged(_LtEntity *, unsigned)
{
    return 0;
}

unsigned LcHandler::OnEntityDeleted(_LtEntity *, const char *)
{
    return 0;
}

unsigned LcHandler::OnUpdateMessage(unsigned, long)
{
    return 0;
}

unsigned LcHandler::OnUpdateToolBars()
{
    return 0;
}


unsigned LcHandler::OnSave(_LtEntity *, void *)
{
    return 0;
}


unsigned LcHandler::OnApply()
{
    return 0;
}

unsigned LcHandler::OnOK()
{
    return 0;
}

unsigned LcHandler::OnCancel()
{
    return 0;
}

unsigned LcHandler::OnHelp()
{
    return 0;
}

unsigned LcHandler::OnWindowMove(void *, int, int)
{
    return 0;
}

unsigned LcHandler::OnWindowSize(void *, int, int)
{
    return 0;
}

unsigned LcHandler::OnRenderNow()
{
    return 0;
}

unsigned LcHandler::OnUpdateRenderNow()
{
    return 0;
}

unsigned LcHandler::OnInterrupt()
{
    return 0;
}

unsigned LcHandler::OnDestroyFrame()
{
    if (!m_handledWindow)
        return LcFw::kFailed;
    // The frame's window goes: its handle is reset and leaves the
    // application's list (and the shared preview, when it was its frame).
    LcApplication *app = LfApp();
    return app ? LcApplicationFriend::DestroyFrame(app, static_cast<QWidget *>(m_handledWindow)) : 0;
}

unsigned LcHandler::OnDestroyDialog()
{
    return m_handledWindow ? 0 : LcFw::kFailed;
}

unsigned LcHandler::OnDestroyWidget(void *)
{
    return 0;
}

unsigned LcHandler::OnUpdatePreview(unsigned)
{
    return 0;
}

unsigned LcHandler::OnRefresh(unsigned, unsigned)
{
    return 0;
}

unsigned LcHandler::Refresh(LcBaseWindow *window, unsigned what, unsigned flags)
{
    if (!window)
        return LcFw::kFailed;
    QWidget *target = window->GetWindow();
    LcApplication *app = LfApp();
    if ((window->GetStyle() & LcPreviewManager::kSharedPreview) && app && app->GetPreviewManager()) {
        LcWidgetPreview *preview = nullptr;
        LcFrameWindow *frame = app->GetPreviewManager()->GetAppPreview(&preview, nullptr);
        if (!frame || !preview)
            return LcFw::kFailed;
        if (LcCallBackHandler *host = app->GetCallBackHandler())
            host->ConfigureAppPreview(frame, preview, 0);
        target = preview->GetWindow();
    }
    if (!target)
        return LcFw::kFailed;
    return LfSendGenMsgToWindow(target, LcFwId::LFM_Refresh, reinterpret_cast<void *>(uintptr_t{what}),
                                reinterpret_cast<void *>(uintptr_t{flags}), nullptr, 0);
}

// The permission queries allow everything unless a window says otherwise.
unsigned LcHandler::OnCanCutEntity(_LtEntityRef *, int *answer)
{
    if (answer)
        *answer = 1;
    return 0;
}

unsigned LcHandler::OnCanDeleteEntity(_LtEntityRef *, int *answer)
{
    if (answer)
        *answer = 1;
    return 0;
}

unsigned LcHandler::OnCanCopyEntity(_LtEntityRef *, int *answer)
{
    if (answer)
        *answer = 1;
    return 0;
}

unsigned LcHandler::OnCanPasteEntity(_LtEntity *, int *answer)
{
    if (answer)
        *answer = 1;
    return 0;
}

unsigned LcHandler::OnCanRenameEntity(_LtEntityRef *, int *answer)
{
    if (answer)
        *answer = 1;
    return 0;
}


unsigned LcHandler::OnPreDestroyWindow()
{
    return 0;
}

LcBaseWnd *LcHandler::BaseWnd() const
{
    auto *window = static_cast<QWidget *>(m_handledWindow);
    return window ? dynamic_cast<LcBaseWnd *>(window) : nullptr;
}

void LcHandler::SendMessageToOwnerParent(unsigned id, int entityMessage, void *value, void *param, int chain)
{
    auto *window = static_cast<QWidget *>(m_handledWindow);
    if (!window)
        return;
    LcBaseWnd *mixin = BaseWnd();
    QWidget *target = nullptr;
    LcApplication *app = LfApp();
    if (m_windowKind == kDialogKind) {
        LcDialogWindow *dialog = app ? app->DialogFromWinObject(window) : nullptr;
        if (dialog && window->parentWidget())
            target = dialog->GetOwner() ? dialog->GetOwner() : window->parentWidget();
    } else if (mixin && mixin->GetParentNotify()) {
        target = window->parentWidget();
    }
    if (!target)
        return;
    if (entityMessage)
        LfSendEntityMsgToWindow(target, id, chain ? static_cast<_LtEntityRef *>(value) : nullptr,
                                chain ? nullptr : static_cast<_LtEntity *>(value), param, nullptr, 0);
    else
        LfSendGenMsgToWindow(target, id, value, param, nullptr, 0);
}

unsigned LcHandler::OnSelectEntity(_LtEntity *entity, void *context)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin || !mixin->IsActive())
        return 0;
    mixin->SetSelectedEntity(entity);
    mixin->SetSelectWindow(context);
    LfSendEntityMsgToChildren(m_handledWindow, LcFwId::LFM_SelectEntity, nullptr, entity, context, nullptr,
                              0);
    FlagScope forwarding(m_forwarding);
    SendMessageToOwnerParent(LcFwId::LFM_UpdateSelectEntity, 1, entity, context, 0);
    return 0;
}

unsigned LcHandler::OnSelectEntity(_LtEntityRef *chain, void *context)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin || !mixin->IsActive())
        return 0;
    mixin->SetSelectedEntity(chain);
    mixin->SetSelectWindow(context);
    LfSendEntityMsgToChildren(m_handledWindow, LcFwId::LFM_SelectEntity, chain, nullptr, context, nullptr, 0);
    FlagScope forwarding(m_forwarding);
    SendMessageToOwnerParent(LcFwId::LFM_UpdateSelectEntity, 1, chain, context, 1);
    return 0;
}

unsigned LcHandler::OnSetEntity(_LtEntity *entity, void *context)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return kRefused;
    const _LtEntityRef *current = mixin->GetEntity();
    const bool same = current && current->entity == entity;
    LfSendEntityMsgToWindow(m_handledWindow, LcFwId::LFM_SetEntity, nullptr, entity,
                            reinterpret_cast<void *>(std::uintptr_t(1)), nullptr, 0);
    if (!same)
        mixin->ReDraw(0);
    FlagScope forwarding(m_forwarding);
    SendMessageToOwnerParent(LcFwId::LFM_UpdateSetEntity, 1, entity, context, 0);
    return 0;
}

unsigned LcHandler::OnSetEntity(_LtEntityRef *chain, void *context)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return kRefused;
    if (chain == mixin->GetEntity())
        return 0;
    LfSendEntityMsgToWindow(m_handledWindow, LcFwId::LFM_SetEntity, chain, nullptr,
                            reinterpret_cast<void *>(std::uintptr_t(1)), nullptr, 0);
    mixin->ReDraw(1);
    FlagScope forwarding(m_forwarding);
    SendMessageToOwnerParent(LcFwId::LFM_UpdateSetEntity, 1, chain, context, 1);
    return 0;
}

unsigned LcHandler::OnEntityFilter(_LtEntityMask *mask)
{
    LcResourceScope scope;
    if (!BaseWnd())
        return 0;
    LfSendGenMsgToChildren(m_handledWindow, LcFwId::LFM_ModifyControl,
                           reinterpret_cast<void *>(kFilterControl), mask, nullptr, 1);
    return 0;
}

unsigned LcHandler::OnEntityViewMode(unsigned mode)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    mixin->SetEntityViewMode(mode);
    LfSendGenMsgToChildren(m_handledWindow, LcFwId::LFM_ModifyControl,
                           reinterpret_cast<void *>(kViewModeControl),
                           reinterpret_cast<void *>(std::uintptr_t(mode)), nullptr, 1);
    return 0;
}

namespace
{
// The kinds OnNew makes, in the order it tries them; the kinds without a
// maker here make nothing.
constexpr LtNat32 kNewOrder[] = {1, 21, 3,  15, 13, 14, 18, 19, 192, 193, 194, 195,
                                 4, 7,  11, 17, 16, 20, 6,  5,  9,   22,  23};
_LtEntityMask *const kAllKindsMask = reinterpret_cast<_LtEntityMask *>(5);
constexpr LtNat32 kRegenerateImage = 0x8001;
constexpr LtNat32 kAttach = 0x30000;

bool MaskHolds(_LtEntityMask *mask, LtNat32 kind)
{
    return LiEntityMaskFlagOperation(mask, 4, kind) == mask;
}
} // namespace

unsigned LcHandler::OnNew(_LtEntity *parent, _LtEntityMask *mask, void *)
{
    LcResourceScope scope;
    LcApplication *app = LfApp();
    if (!app || !mask || mask == kAllKindsMask)
        return 0;
    LtNat32 kind = 0;
    for (LtNat32 k : kNewOrder) {
        if (MaskHolds(mask, k)) {
            kind = k;
            break;
        }
    }
    if (!kind)
        return 0;
    app->RenderCancel();
    LcCallBackHandler *host = app->GetCallBackHandler();
    void *window = m_handledWindow;
    _LtEntity *made = nullptr;
    switch (kind) {
    case 1:
        made = host->NewDirectory(window, parent);
        break;
    case 21:
        made = host->NewScheme(window);
        break;
    case 3:
        made = host->NewMaterial(window);
        break;
    case 192:
    case 193:
    case 194:
    case 195:
    case 4:
        made = host->NewShader(window, mask);
        break;
    case 7:
        made = host->NewLight(window);
        break;
    case 6:
        made = host->NewLightStudio(window);
        break;
    default:
        break;
    }
    // Nothing made is a cancelled request, not a failure: nothing to do.
    if (!made)
        return LcFw::kNothingToDo;
    LiEntityAction(made, kRegenerateImage, nullptr);
    const LtStatus status = LiEntitySetEntity(parent, made, nullptr, kAttach);
    if (status & 2)
        LiEntityDestroy(made);
    return status;
}

namespace
{
constexpr int kDeleteQuestion = 8106, kDeleteTitle = 8158, kUsedElsewhereQuestion = 8163;
// The kit variable that counts an entity's referrers.
constexpr LtNat32 kReferrersVariable = 15;

// A text of the catalogue with every "%s" replaced by name; the name is
// never read as a format.
QString Filled(int key, const char *name)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    QString out = QString::fromStdString(text);
    out.replace(QStringLiteral("%s"), QString::fromUtf8(name ? name : ""));
    return out;
}

const char *NameOf(_LtEntity *entity)
{
    LtData name{};
    return (LiEntityGetVariable(entity, 0x8001, &name) & 2) ? "" : name.value.str;
}

bool ShiftFromKeyboard()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}
LcHandler::ShiftQuery g_shiftQuery = ShiftFromKeyboard;

// Whether the entity is used elsewhere (its referrer count is not 0).
bool UsedElsewhere(_LtEntity *entity)
{
    LtData referrers{};
    return !(LiEntityGetVariable(entity, kReferrersVariable, &referrers) & 2) && referrers.value.n32;
}

// A Yes/No question of the framework's message box: true for Yes.
bool AskYesNo(QWidget *owner, const QString &text, const QString &title)
{
    const QByteArray t = text.toUtf8(), c = title.toUtf8();
    return LfMessageBox(owner, t.constData(), c.constData(), QMessageBox::Yes | QMessageBox::No, 0) ==
           QMessageBox::Yes;
}
} // namespace

const char *LcHandler::OnUpdateStatusBarPaneText(unsigned pane)
{
    // One text for every caller: the next call overwrites it.
    static std::string text;
    text.clear();
    constexpr unsigned kEntityPane = 0x2, kChangePane = 0x4;
    constexpr int kWritable = 8100, kNoName = 8101, kChanged = 8102, kUnchanged = 8103, kReadOnly = 8124;
    constexpr LtNat32 kStateVariable = 10;
    const _LtEntityRef *current = pane == kEntityPane || pane == kChangePane ? GetEntity() : nullptr;
    _LtEntity *entity = current ? current->entity : nullptr;
    if (pane == kEntityPane) {
        LtData name{};
        if (!entity)
            text = Filled(kReadOnly, "").toStdString();
        else if (LiEntityGetVariable(entity, 0x8001, &name) & 2)
            text = Filled(kNoName, nullptr).toStdString();
        else
            text =
                Filled(LfEntityHaveWriteAccess(entity) ? kWritable : kReadOnly, name.value.str).toStdString();
    } else if (pane == kChangePane && entity) {
        LtData state{};
        if (!(LiEntityGetVariable(entity, kStateVariable, &state) & 2))
            text = Filled((state.value.n32 & 2) ? kChanged : kUnchanged, nullptr).toStdString();
    }
    return text.c_str();
}

void LcHandler::SetShiftQuery(ShiftQuery query)
{
    g_shiftQuery = query ? query : ShiftFromKeyboard;
}

unsigned LcHandler::OnDeleteEntity(_LtEntity *entity)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    QPointer<QWidget> focus = QApplication::focusWidget();
    const auto restoreFocus = [&focus] {
        if (focus)
            focus->setFocus();
    };
    if (!entity) {
        // No entity: the window's selection, a chain of several going to
        // the chain form.
        _LtEntityRef *selected = mixin->GetSelectedEntity();
        if (selected && selected->next) {
            _LtEntityRef *copy = LfEntityRefCopy(selected, 0);
            const unsigned result = OnDeleteEntity(copy);
            LiEntityRefDestroy(copy);
            restoreFocus();
            return result;
        }
        entity = selected ? selected->entity : nullptr;
    }
    unsigned result = 0;
    if (mixin->IsActive() && entity && LfEntityCanDelete(entity)) {
        if (LcApplication *app = LfApp())
            app->RenderCancel();
        if (!g_shiftQuery()) {
            auto *owner = static_cast<QWidget *>(m_handledWindow);
            const char *name = NameOf(entity);
            const QString title = Filled(kDeleteTitle, nullptr);
            if (!AskYesNo(owner, Filled(kDeleteQuestion, name), title) ||
                (UsedElsewhere(entity) && !AskYesNo(owner, Filled(kUsedElsewhereQuestion, name), title))) {
                restoreFocus();
                return 2;
            }
        }
        bool redraw = false;
        const _LtEntityRef *current = mixin->GetEntity();
        if (current && current->entity == entity) {
            mixin->SetEntity(static_cast<_LtEntity *>(nullptr));
            redraw = true;
        }
        mixin->SetSelectedEntity(static_cast<_LtEntity *>(nullptr));
        result |= LiEntityDestroy(entity);
        if (!(result & 2) && redraw)
            mixin->ReDraw(1);
    }
    restoreFocus();
    return result;
}

unsigned LcHandler::OnDeleteEntity(_LtEntityRef *chain)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin || !chain)
        return 0;
    QPointer<QWidget> focus = QApplication::focusWidget();
    unsigned result = 0;
    if (mixin->IsActive()) {
        // The chain may be the window's own selection, which deleting changes.
        _LtEntityRef *copy = LfEntityRefCopy(chain, 0);
        if (LcApplication *app = LfApp())
            app->RenderCancel();
        const bool shift = g_shiftQuery();
        bool allFirst = false, allSecond = false, redraw = false;
        auto *owner = static_cast<QWidget *>(m_handledWindow);
        const auto ask = [owner](const QString &text, const QString &title) {
            int answer = LcYesToAllDialog::kNo;
            LcYesToAllDialog dialog(owner, text, title, &answer);
            dialog.exec();
            return answer;
        };
        const QString title = Filled(kDeleteTitle, nullptr);
        for (_LtEntityRef *node = copy; node; node = node->next) {
            _LtEntity *entity = node->entity;
            if (!LfEntityCanDelete(entity))
                continue;
            const char *name = NameOf(entity);
            if (!shift && !allFirst) {
                const int answer = ask(Filled(kDeleteQuestion, name), title);
                if (answer == LcYesToAllDialog::kNo)
                    continue;
                allFirst = answer == LcYesToAllDialog::kYesToAll;
            }
            // An entity used elsewhere is asked about again, Shift or not.
            if (UsedElsewhere(entity) && !allSecond) {
                const int answer = ask(Filled(kUsedElsewhereQuestion, name), title);
                if (answer == LcYesToAllDialog::kNo)
                    continue;
                allSecond = answer == LcYesToAllDialog::kYesToAll;
            }
            const _LtEntityRef *current = mixin->GetEntity();
            if (current && current->entity == entity) {
                mixin->SetEntity(static_cast<_LtEntity *>(nullptr));
                redraw = true;
            }
            result |= LiEntityDestroy(entity);
        }
        LiEntityRefDestroy(copy);
        if (!(result & 2) && redraw)
            mixin->ReDraw(1);
    }
    if (focus)
        focus->setFocus();
    return result;
}
