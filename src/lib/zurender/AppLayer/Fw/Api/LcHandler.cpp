/*
 * Gives a framework window its default behaviour: messages, menu commands and tool-bar presses are
 * decoded and turned into calls of handler methods that a window's own class can override. SetUp
 * has to store the window first, because the methods work on m_handledWindow and most of them need
 * its LcBaseWnd part, which holds the entity, the selection and the view settings. A typical
 * handler changes entities through the kit's Li calls, tells child windows and the owner or parent
 * by message, and then updates the tool bars. m_destroying is up while a window is being taken
 * down, so that handlers reached meanwhile leave the bars alone. In the kit's statuses bit 2 means
 * failure, and results of several steps are joined with OR so that this bit survives.
 */
#include "Api/LcHandler.h"
#include "Widgets/LcWidgetPreview.h"
#include "Managers/LcPreviewManager.h"
#include "Managers/LcWndMgr.h"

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
#include "CWidgets/LcListCtrl.h"
#include "CWidgets/LcTreeCtrl.h"
#include "Api/LcMenu.h"
#include "Api/LcToolBar.h"
#include "Dialogs/LcMultipleEntityRenameDlg.h"
#include "Misc/LcBar.h"
#include "OLE/LcObject.h"
#include "OLE/LcOleEntityKeys.h"
#include "OLE/LcOleMimeData.h"
#include "OLE/LcOleMoveServer.h"
#include "OLE/LfOleDataSource.h"
#include "limemman.h"
#include "lisesman.h"
#include "sn_api.h"
#include "sn_shdes.h"
#include "sn_store.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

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
    // The end of the scope writes 0 on every way out, including an early return or an exception.
    // It does not restore an earlier value.
    ~FlagScope() { m_flag = 0; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    // Held by reference, so the flag must outlive the scope; the methods below pass the handler's
    // own m_forwarding.
    int &m_flag;
};

// Does nothing while there is no application object, so callers need no test of their own.
void CancelRender()
{
    if (LcApplication *app = LfApp())
        app->RenderCancel();
}

// Message words travel as pointers. The cast keeps the low 32 bits, which is enough for the ids,
// flags and small numbers sent this way; an int of -1 arrives as 0xFFFFFFFF and becomes -1 again
// when the caller casts it to int.
unsigned Word(void *value)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(value));
}
} // namespace

// Handlers live on the kit's heap, so a block made here must go back through LiDeallocate, which
// the matching delete does. A failed allocation becomes std::bad_alloc, so a new expression does
// not yield null. Derived classes inherit the pair unless they declare their own.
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

// The array forms go through the single forms, so that both kinds of block come from and return to
// the same heap.
void *LcHandler::operator new[](std::size_t size)
{
    return operator new(size);
}

void LcHandler::operator delete[](void *block)
{
    operator delete(block);
}

LcHandler::~LcHandler() = default;

// Binds the handler to a window object, or unbinds it when window is null. The window must be
// known to the application as a dialog, a frame or a widget, asked in that order; an unknown one
// is refused and the earlier binding stays as it was. Unbinding clears just m_handledWindow, which
// is what the other methods test; the kind and the flags keep their values.
unsigned LcHandler::SetUp(void *window)
{
    LcResourceScope scope;
    if (window) {
        LcApplication *app = LfApp();
        LcBaseWindow *handle = nullptr;
        int kind = 0;
        // Refused before a member is written, so a failed call changes nothing.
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
        // A handle with a live window starts afresh: a flag left up by an earlier destruction
        // would keep OnEntityChanged, OnApply and OnCancel from updating the tool bars of the new
        // window.
        if (handle->HasWindow())
            m_destroying = 0;
    }
    m_handledWindow = window;
    return 0;
}

// Decodes one message into a call of the matching handler method. What a, b and c mean depends on
// id, so each case makes its own casts. The result is kHandlerNoWindow while no window is bound,
// kNotHandled for an id without a case, kRefused for a permission query that cannot be read, and
// otherwise the answer of the method called.
unsigned LcHandler::ProcessMessage(unsigned id, void *a, void *b, void *c)
{
    LcResourceScope scope;
    if (!m_handledWindow)
        return LcFw::kHandlerNoWindow;
    // For the chain messages, a is a chain; one of at most one node goes
    // to the entity overload. Other messages carry other words in a, so
    // the chain is looked into only by the cases that have one.
    auto *chain = static_cast<_LtEntityRef *>(a);
    // An empty chain counts as single too: the entity overload then gets null, which deleting and
    // cutting take as "use the selection". A chain of A and B has a next node and goes to the
    // chain overload.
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
    // A permission query: a is the chain, b points to the int that takes the answer and c holds
    // the operation. With an empty chain or an unknown operation the call is refused and the
    // answer stays unwritten, so the sender has to look at the result before the answer.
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
            // Pasting has one target, so just the first entity of the chain is asked about.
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
    // Tells the sender that no case knew the message, as opposed to a handler method that answered
    // 0.
    default:
        return LcFw::kNotHandled;
    }
}

// The default set-up fills in the states of the standard items. An override for a menu with
// further items can call InitStandardMenu itself and then add its own.
unsigned LcHandler::OnInitMenu(LcMenu &menu)
{
    return InitStandardMenu(menu);
}

unsigned LcHandler::OnMenuSelect(unsigned, unsigned, LcMenu &)
{
    return 0;
}

// Windows that accept copy-drops override this.
unsigned LcHandler::OnCopyEntity(_LtEntity *)
{
    return 0;
}

unsigned LcHandler::OnEntityDeleted(_LtEntity *, const char *)
{
    return 0;
}

unsigned LcHandler::OnUpdateToolBars()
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

// The redraw belongs to activation alone, while the tool bars are updated on activation and
// deactivation alike. A window without the LcBaseWnd part is left as it is.
unsigned LcHandler::OnSetActive(int active, int flags)
{
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    if (active) {
        // A frame, or a modeless dialog, made hidden shows at its first
        // activation; the message map has made the window and its children
        // active already.
        QWidget *window = mixin->Window();
        const unsigned kind = mixin->GetType();
        // Widgets, and dialogs without the modeless style, are never shown from here.
        const bool shows = kind == unsigned{kFrameKind} ||
                           (kind == unsigned{kDialogKind} && (mixin->Style() & kModelessStyle));
        if (shows && !m_shown && window) {
            // Set even when the window is visible already. The first activation thus uses up the
            // showing, and a window hidden later on purpose is not brought back by its next
            // activation.
            m_shown = 1;
            if (!window->isVisible())
                window->show();
        }
        mixin->ReDraw(flags);
    }
    mixin->UpdateToolBars(nullptr);
    return 0;
}

// The destroying flag goes up before the edits are settled, so a change message that arrives
// meanwhile finds it set and leaves the tool bars and the status bar alone. It is not lowered
// here; SetUp does that when the handler gets a live window again. Without an application object
// there is nothing to destroy through and the answer is 0.
unsigned LcHandler::OnDestroyFrame()
{
    if (!m_handledWindow)
        return LcFw::kFailed;
    // Pending edits are settled and the renderer stops reading the
    // window's entities before the window goes: its handle is reset and
    // leaves the application's list (and the shared preview, when it was
    // its frame).
    m_destroying = 1;
    if (LcBaseWnd *mixin = BaseWnd())
        mixin->CheckEntityChanged();
    CancelRender();
    LcApplication *app = LfApp();
    return app ? LcApplicationFriend::DestroyFrame(app, static_cast<QWidget *>(m_handledWindow)) : 0;
}

unsigned LcHandler::OnDestroyWidget(void *window)
{
    // A child window that goes settles the window's pending edits and
    // leaves its layout; its place closes (no placeholder is kept) and the
    // next layout shows the result. The destroying flag stays set when the
    // window that goes is the handled window itself.
    LcApplication *app = LfApp();
    // Looked up first, while the application still knows the window; the layout and the
    // application are both told about this handle further down. A window that is not a registered
    // widget gives null, and then just the pending edits are settled.
    LcWidget *widget = app && window ? app->WidgetFromWinObject(window) : nullptr;
    if (LcBaseWnd *mixin = BaseWnd()) {
        m_destroying = 1;
        mixin->CheckEntityChanged();
        if (widget && mixin->GetWndMgr())
            mixin->GetWndMgr()->RemoveWidget(widget, 0);
        if (window != m_handledWindow)
            m_destroying = 0;
    }
    // The application forgets the widget of the window. The handle stays
    // with whoever made it: the containers own the handles of the widgets
    // they make and delete them themselves, so it is not deleted here.
    if (widget)
        app->WidgetWindowDestroyed(widget);
    return 0;
}

// Sends LFM_Refresh to the handle's window, or to the application's preview when the window has
// the shared-preview style. The words what and flags are carried along unread. It fails for a null
// handle, for a shared preview without frame or preview widget, and for a target without a window.
unsigned LcHandler::Refresh(LcBaseWindow *window, unsigned what, unsigned flags)
{
    if (!window)
        return LcFw::kFailed;
    QWidget *target = window->GetWindow();
    LcApplication *app = LfApp();
    // Without an application or a preview manager the style has no effect and the window itself
    // stays the target.
    if ((window->GetStyle() & LcPreviewManager::kSharedPreview) && app && app->GetPreviewManager()) {
        LcWidgetPreview *preview = nullptr;
        LcFrameWindow *frame = app->GetPreviewManager()->GetAppPreview(&preview, nullptr);
        if (!frame || !preview)
            return LcFw::kFailed;
        // The host sets the preview up before its window is read and the message is sent. Without
        // a host the preview is used as it is.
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
    // The permission goes into the answer, while the returned 0 says that the question was
    // understood. Callers have to test both, as OnUpdateMessage does. A null pointer is accepted
    // and simply gets no answer.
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

// The window is kept as void*, so it is cast back to QWidget first and then across to LcBaseWnd by
// dynamic_cast, since the two parts of one object can lie at different addresses. The stored
// pointer must therefore come from a QWidget*. Null means no window or a window without that part,
// and each caller tests for it.
LcBaseWnd *LcHandler::BaseWnd() const
{
    auto *window = static_cast<QWidget *>(m_handledWindow);
    return window ? dynamic_cast<LcBaseWnd *>(window) : nullptr;
}

// Passes a message one level up. A dialog sends to its owner, or to its parent widget when it has
// no owner, and sends nothing at all without a parent widget. Another window sends to its parent
// just when its GetParentNotify setting says so. With entityMessage set, chain tells how value is
// read: as a chain when non-zero, as one entity when 0. For a general message chain has no effect.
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
    // The entity message has one argument for a chain and one for an entity. The value goes into
    // the one that chain names and the other is null, so the receiver can tell them apart.
    if (entityMessage)
        LfSendEntityMsgToWindow(target, id, chain ? static_cast<_LtEntityRef *>(value) : nullptr,
                                chain ? nullptr : static_cast<_LtEntity *>(value), param, nullptr, 0);
    else
        LfSendGenMsgToWindow(target, id, value, param, nullptr, 0);
}

// Records the selection and the control it came from, shows it to the child windows and then
// reports it upwards. The control, given as context, is kept because OnCutEntity later sends it
// the marks for cut entities and a rename is edited in it. An inactive window ignores the message
// and still answers 0.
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
    {
        // The flag is up just while the message travels upwards; the inner braces lower it before
        // the tool bars are updated.
        FlagScope forwarding(m_forwarding);
        SendMessageToOwnerParent(LcFwId::LFM_UpdateSelectEntity, 1, entity, context, 0);
    }
    mixin->UpdateToolBars(nullptr);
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
    {
        FlagScope forwarding(m_forwarding);
        // The last argument marks the value as a chain. With 0 the same pointer would be sent on
        // as an entity.
        SendMessageToOwnerParent(LcFwId::LFM_UpdateSelectEntity, 1, chain, context, 1);
    }
    mixin->UpdateToolBars(nullptr);
    return 0;
}

// Makes the entity the one the window shows. Setting the entity that is shown already still sends
// it to the window and upwards, but skips the settling of edits and the redraw.
unsigned LcHandler::OnSetEntity(_LtEntity *entity, void *context)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return kRefused;
    const _LtEntityRef *current = mixin->GetEntity();
    // Worked out before LFM_SetEntity goes out, because that message can change what the window
    // shows. Just the first node is compared: with A and B shown, setting A counts as the same. A
    // window that shows no chain does not count as the same, even for a null entity.
    const bool same = current && current->entity == entity;
    // Edits of the entity the window leaves are settled first.
    if (!same)
        mixin->CheckEntityChanged();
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
    // Compares the chain pointers, not the entities in them. Handing the window its own chain back
    // ends here, without a message to the owner; another chain of the same entities is set anew.
    if (chain == mixin->GetEntity())
        return 0;
    // The edits belong to the entities shown so far, so they are settled before the window takes
    // the new chain.
    mixin->CheckEntityChanged();
    LfSendEntityMsgToWindow(m_handledWindow, LcFwId::LFM_SetEntity, chain, nullptr,
                            reinterpret_cast<void *>(std::uintptr_t(1)), nullptr, 0);
    mixin->ReDraw(1);
    FlagScope forwarding(m_forwarding);
    SendMessageToOwnerParent(LcFwId::LFM_UpdateSetEntity, 1, chain, context, 1);
    return 0;
}

// The mask is passed to the child windows as a message word; the handler itself keeps no record of
// it.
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
    // Stored before the children are told, because the menu states and the next mode command read
    // it back. Bits 1 and 2 are alternatives and bit 4 is an independent option, as the commands
    // in OnMenuPress combine them.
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
// A small number standing where a mask pointer is expected. It may be compared and handed to the
// kit, but never followed.
_LtEntityMask *const kAllKindsMask = reinterpret_cast<_LtEntityMask *>(5);
constexpr LtNat32 kRegenerateImage = 0x8001;
constexpr LtNat32 kAttach = 0x30000;

// A kind counts as held when the mask operation gives back the very same mask.
bool MaskHolds(_LtEntityMask *mask, LtNat32 kind)
{
    return LiEntityMaskFlagOperation(mask, 4, kind) == mask;
}
} // namespace

// Makes one entity, of the first kind in kNewOrder that the mask holds, and attaches it to parent.
// A mask with kinds 3 and 1 asks for kind 1, since 1 comes first in the order. A null mask, the
// all-kinds mask and a mask without a listed kind make nothing and give 0.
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
    // Done once a kind is found, so that a request which makes nothing for want of a kind does not
    // stop a running render.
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
    // These kinds share one maker, and the mask goes along so that the host can tell which of them
    // is wanted.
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
    // A listed kind without a maker ends the search all the same. A mask with kinds 13 and 7 stops
    // at 13, since it comes first in the order, and nothing is made.
    default:
        break;
    }
    // Nothing made is a cancelled request, not a failure: nothing to do.
    if (!made)
        return LcFw::kNothingToDo;
    LiEntityAction(made, kRegenerateImage, nullptr);
    // A successful attachment puts the new entity under parent. When the kit refuses it, no one
    // else holds it, so it is destroyed here, and the status still reports the failure.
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
    // A null name counts as empty, so titles and other texts without a "%s" can use the same
    // function. Inserted text is not searched again: "Delete %s?" with the name "a%s" becomes
    // "Delete a%s?".
    out.replace(QStringLiteral("%s"), QString::fromUtf8(name ? name : ""));
    return out;
}

// No copy is made here, so the text has to be used before the entity is changed or destroyed; the
// delete methods build their questions from it first. A failed read gives an empty text.
const char *NameOf(_LtEntity *entity)
{
    LtData name{};
    return (LiEntityGetVariable(entity, 0x8001, &name) & 2) ? "" : name.value.str;
}

bool ShiftFromKeyboard()
{
    // Asks for the present state of the keyboard instead of the state at the last event Qt
    // delivered.
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}
// One query for every handler, replaceable through SetShiftQuery.
LcHandler::ShiftQuery g_shiftQuery = ShiftFromKeyboard;

// Whether the entity is used elsewhere (its referrer count is not 0).
bool UsedElsewhere(_LtEntity *entity)
{
    LtData referrers{};
    // A count that cannot be read is taken as 0, and then the second question is not asked.
    return !(LiEntityGetVariable(entity, kReferrersVariable, &referrers) & 2) && referrers.value.n32;
}

// A Yes/No question of the framework's message box: true for Yes.
bool AskYesNo(QWidget *owner, const QString &text, const QString &title)
{
    // The named arrays own the UTF-8 bytes for as long as the message box reads the pointers.
    const QByteArray t = text.toUtf8(), c = title.toUtf8();
    // Any answer other than Yes counts as No, so nothing is deleted by default.
    return LfMessageBox(owner, t.constData(), c.constData(), QMessageBox::Yes | QMessageBox::No, 0) ==
           QMessageBox::Yes;
}
} // namespace

// Gives the text of one status-bar pane: pane 2 tells the name and the access of the shown entity,
// pane 4 whether it has changed. Another pane, or pane 4 without an entity, gives an empty text.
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
        // Filled by the second test of the chain below; the last branch reads it just when that
        // test found the variable. Without an entity the read-only text is shown with no name in
        // it.
        LtData name{};
        if (!entity)
            text = Filled(kReadOnly, "").toStdString();
        else if (LiEntityGetVariable(entity, 0x8001, &name) & 2)
            text = Filled(kNoName, nullptr).toStdString();
        else
            text =
                Filled(LfEntityHaveWriteAccess(entity) ? kWritable : kReadOnly, name.value.str).toStdString();
    } else if (pane == kChangePane && entity) {
        // Two different bits of value 2 meet here: in the status it means that the read failed, in
        // the state it means that the entity has changed. After a failed read the pane stays
        // empty.
        LtData state{};
        if (!(LiEntityGetVariable(entity, kStateVariable, &state) & 2))
            text = Filled((state.value.n32 & 2) ? kChanged : kUnchanged, nullptr).toStdString();
    }
    return text.c_str();
}

void LcHandler::SetShiftQuery(ShiftQuery query)
{
    // Null puts the keyboard test back. The variable is thus never null, and the delete methods
    // call it without a test.
    g_shiftQuery = query ? query : ShiftFromKeyboard;
}

// Deletes one entity, or the window's selection when entity is null, after asking the user. It
// answers 2 when the user says No, 0 when there was nothing that could be deleted, and otherwise
// the kit's status.
unsigned LcHandler::OnDeleteEntity(_LtEntity *entity)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    // The question boxes take the focus away. The guarded pointer becomes null if the focused
    // widget is destroyed in the meantime, so the focus goes back just to a widget that still
    // exists.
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
            // The copy belongs to this method and is destroyed after the call, whatever the
            // answer. The selection itself could change while its entities are being deleted.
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
        // Shift skips both questions here. The chain form skips just the first one and still asks
        // about entities that are used elsewhere.
        if (!g_shiftQuery()) {
            auto *owner = static_cast<QWidget *>(m_handledWindow);
            const char *name = NameOf(entity);
            const QString title = Filled(kDeleteTitle, nullptr);
            // The second question comes after a Yes to the first, and just for an entity with
            // referrers. A No to either leaves before the window or the entity has been touched.
            if (!AskYesNo(owner, Filled(kDeleteQuestion, name), title) ||
                (UsedElsewhere(entity) && !AskYesNo(owner, Filled(kUsedElsewhereQuestion, name), title))) {
                restoreFocus();
                return 2;
            }
        }
        bool redraw = false;
        const _LtEntityRef *current = mixin->GetEntity();
        // The window lets go of the entity before it is destroyed, or it would go on showing one
        // that no longer exists.
        if (current && current->entity == entity) {
            mixin->SetEntity(static_cast<_LtEntity *>(nullptr));
            redraw = true;
        }
        // Cleared without looking whether the entity was selected, so that the selection cannot
        // keep a pointer to it.
        mixin->SetSelectedEntity(static_cast<_LtEntity *>(nullptr));
        result |= LiEntityDestroy(entity);
        // The window has to be drawn again just when it showed the entity and the entity is really
        // gone.
        if (!(result & 2) && redraw)
            mixin->ReDraw(1);
    }
    restoreFocus();
    return result;
}

// Deletes the entities of a chain one by one. A No skips that entity and goes on with the next, so
// some may go while others stay. The statuses are joined, and bit 2 in the result says that at
// least one deletion failed.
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
        // Read once before the first question, so that pressing or releasing the key during the
        // dialogs does not change the rules halfway.
        const bool shift = g_shiftQuery();
        bool allFirst = false, allSecond = false, redraw = false;
        auto *owner = static_cast<QWidget *>(m_handledWindow);
        const auto ask = [owner](const QString &text, const QString &title) {
            // Starts as No, so a dialog that closes without writing an answer leaves the entity
            // alone.
            int answer = LcYesToAllDialog::kNo;
            LcYesToAllDialog dialog(owner, text, title, &answer);
            dialog.exec();
            return answer;
        };
        const QString title = Filled(kDeleteTitle, nullptr);
        // The loop follows the copy, so an entity that goes, or a selection that changes with it,
        // does not take the next node away.
        for (_LtEntityRef *node = copy; node; node = node->next) {
            _LtEntity *entity = node->entity;
            if (!LfEntityCanDelete(entity))
                continue;
            const char *name = NameOf(entity);
            // "Yes to all" is remembered separately for each of the two questions. With three
            // deletable entities and "Yes to all" at the first, this question appears once; the
            // first entity used elsewhere still brings up the other one.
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
            // Asked anew for each entity, since an earlier round may have emptied the window.
            const _LtEntityRef *current = mixin->GetEntity();
            if (current && current->entity == entity) {
                mixin->SetEntity(static_cast<_LtEntity *>(nullptr));
                redraw = true;
            }
            result |= LiEntityDestroy(entity);
        }
        LiEntityRefDestroy(copy);
        // One redraw serves the whole chain instead of one for each entity.
        if (!(result & 2) && redraw)
            mixin->ReDraw(1);
    }
    if (focus)
        focus->setFocus();
    return result;
}

namespace
{
// The counterpart of Word: puts a number into a pointer argument of a message.
void *Param(std::uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}

// The focused window when it is a text edit: what the cut, copy, paste
// and delete commands do to its text when no entity is meant.
struct FocusedEdit
{
    // Looks at the focus once, when the object is made, and keeps plain pointers. It should
    // therefore be made where it is used and not kept. Without a focused widget the casts give
    // null and Exists is false; otherwise at most one pointer is set, since the three classes are
    // not derived from each other.
    FocusedEdit()
    {
        QWidget *focus = QApplication::focusWidget();
        line = qobject_cast<QLineEdit *>(focus);
        text = qobject_cast<QTextEdit *>(focus);
        plain = qobject_cast<QPlainTextEdit *>(focus);
    }
    bool Exists() const { return line || text || plain; }
    bool HasSelection() const
    {
        return (line && line->hasSelectedText()) || (text && text->textCursor().hasSelection()) ||
               (plain && plain->textCursor().hasSelection());
    }
    // Also false when no edit has the focus, so callers pair it with Exists or HasSelection.
    bool ReadOnly() const
    {
        return (line && line->isReadOnly()) || (text && text->isReadOnly()) || (plain && plain->isReadOnly());
    }
    void Cut() const
    {
        if (line)
            line->cut();
        else if (text)
            text->cut();
        else if (plain)
            plain->cut();
    }
    void Copy() const
    {
        if (line)
            line->copy();
        else if (text)
            text->copy();
        else if (plain)
            plain->copy();
    }
    void Paste() const
    {
        if (line)
            line->paste();
        else if (text)
            text->paste();
        else if (plain)
            plain->paste();
    }
    QLineEdit *line = nullptr;
    QTextEdit *text = nullptr;
    QPlainTextEdit *plain = nullptr;
};

// Null before the application object exists. The data belongs to the clipboard and can be replaced
// at its next change, so callers fetch it again instead of keeping the pointer.
const QMimeData *ClipboardData()
{
    return qGuiApp ? QGuiApplication::clipboard()->mimeData() : nullptr;
}

bool ClipboardHasEntities()
{
    const QMimeData *data = ClipboardData();
    // Both formats have to be offered; one alone does not count as entities.
    return LfIsDataFormatAvailable(data, LcOleMimeData::kObjectFormat) &&
           LfIsDataFormatAvailable(data, LcOleMimeData::kHeaderFormat);
}

// Whether some entity of the chain passes the test.
template <typename Test>
bool Some(_LtEntityRef *chain, Test test)
{
    // Nodes without an entity are passed over and an empty chain gives false. The walk stops at
    // the first entity that passes.
    for (_LtEntityRef *node = chain; node; node = node->next)
        if (node->entity && test(node->entity))
            return true;
    return false;
}

// kMoveTest is kMove with the lowest bit set. The test forms are used to ask whether a placement
// would be accepted, before the real call makes it.
constexpr LtNat32 kAttachTest = 0x20001, kMoveTest = 0x30001, kMove = 0x30000;

// Counts the clipboard's changes, so that what was worked out from its
// contents is kept until they change.
unsigned long long ClipboardGeneration()
{
    static unsigned long long generation = 0;
    static QPointer<QClipboard> watched;
    QClipboard *clipboard = qGuiApp ? QGuiApplication::clipboard() : nullptr;
    // Connects once for each clipboard object. Without the comparison each call would add a
    // connection, and one change would then be counted several times. The count also rises for a
    // new clipboard object, because answers kept so far were about another one.
    if (clipboard && watched != clipboard) {
        watched = clipboard;
        ++generation;
        QObject::connect(clipboard, &QClipboard::dataChanged, [] { ++generation; });
    }
    // The set of our own data changes too when one of its entities goes.
    static const int listener = LfAddClipboardListener([] { ++generation; });
    (void)listener;
    return generation;
}

// Whether the clipboard's entities could be pasted into the target: some
// entity of its header format is one the kit would take under it. Another
// program's headers are rebuilt as entities to ask the kit, which costs in
// the number of entities, so that answer is kept until the clipboard or
// the target changes: the bars ask at every idle time.
bool ClipboardFitsUnder(_LtEntity *target)
{
    // The last answer, together with the clipboard state and the target it was given for. There is
    // one slot for all windows, so a question about another target replaces it. The target is just
    // compared here, not followed.
    struct Kept
    {
        unsigned long long generation = 0;
        _LtEntity *target = nullptr;
        bool valid = false, fits = false;
    };
    static Kept kept;
    if (!target || !ClipboardHasEntities())
        return false;
    const unsigned long long generation = ClipboardGeneration();
    if (kept.valid && kept.generation == generation && kept.target == target)
        return kept.fits;
    bool fits = false;
    if (dynamic_cast<const LcOleMimeData *>(ClipboardData())) {
        // Our own data is rendered only when read: the entities it stands
        // for are asked directly (whether each could be placed there).
        _LtEntityRef *set = LfClipboardSetTargets();
        // One entity that fits is enough, so the walk stops there.
        for (_LtEntityRef *node = set; node && !fits; node = node->next)
            fits = !(LiEntitySetEntity(target, node->entity, nullptr, kMoveTest) & 2);
        // The set was made for this question and is freed here; the entities in it are not
        // touched.
        LiEntityRefDestroy(set);
    } else if (LcObject::Read headers; LfGetClipboardEntityHeaders(&headers)) {
        // A cut within this process will be pasted as a move, so the move is tested. A copy, or
        // data from another process, is tested as an attachment.
        const LtNat32 test = headers.SameProcess() && LfIsClipboardCut() ? kMoveTest : kAttachTest;
        // Once one entity fits, the short-circuit leaves the kit unasked about the rest.
        for (_LtEntity *entity : headers.entities)
            fits = fits || !(LiEntitySetEntity(target, entity, nullptr, test) & 2);
        // The entities rebuilt from the headers served the test alone and have to go whether or
        // not one of them fitted.
        headers.DestroyEntities();
    }
    // A "no" is kept as well as a "yes", and headers that cannot be read count as "no".
    kept = {generation, target, true, fits};
    return fits;
}

// Covers Qt's own tree and list widgets and the framework's controls. With the focus elsewhere,
// entity paste is not offered.
bool IsEntityControl(QWidget *window)
{
    return qobject_cast<QTreeWidget *>(window) || qobject_cast<QListWidget *>(window) ||
           dynamic_cast<LcTreeCtrl *>(window) || dynamic_cast<LcListCtrl *>(window);
}

// The kinds of entity a menu item or tool-bar button stands for; the
// filter buttons show or hide one kind each.
constexpr LtNat32 kMaterialKind = 3, kLightStudioKind = 6, kShaderKind = 4, kTextureSpaceKind = 13,
                  kLightKind = 7;
constexpr LtNat32 kHoldsVariable = 25;
// Variables of the preview's session view that say whether a quicker
// update method can run.
constexpr LtNat32 kMenuMethodOne = 0xB08022, kMenuMethodTwo = 0xB08021, kBarMethodOne = 0xB0003A,
                  kBarMethodTwo = 0xB00039;
// The standard bars that show the update methods.
constexpr int kUpdateMethodBars[] = {551, 552, 553, 554, 558};

bool ViewAllows(_LtEntity *view, LtNat32 variable)
{
    LtData allowed{};
    // A variable that cannot be read counts as "not allowed".
    return !(LiEntityGetVariable(view, variable, &allowed) & 2) && allowed.value.n32;
}

// What the standard menu's and bar's edit commands are worth now.
struct EditStates
{
    bool cut, copy, paste, del;
};

// The paste state reads the clipboard's entity headers, so it is worked
// out only for a menu or bar that shows paste.
EditStates EditStatesOf(LcBaseWnd *mixin, bool withPaste)
{
    // With a selection, cut and delete depend on the selected entities; without one they depend on
    // the focused edit. Copy accepts either. With nothing selected and marked text in a read-only
    // edit, cut is off and copy is on.
    const FocusedEdit edit;
    _LtEntityRef *selected = mixin->GetSelectedEntity();
    EditStates s{};
    if (selected) {
        // One entity that can be cut enables the command for a mixed selection; the same holds for
        // delete and copy.
        s.cut = Some(selected, [](_LtEntity *e) { return LfEntityCanCut(e) != 0; });
        s.del = Some(selected, [](_LtEntity *e) { return LfEntityCanDelete(e) != 0; });
    } else {
        s.cut = edit.HasSelection() && !edit.ReadOnly();
        s.del = edit.HasSelection();
    }
    s.copy = edit.HasSelection() ||
             (selected && Some(selected, [](_LtEntity *e) { return LfEntityCanCopy(e) != 0; }));
    // A focused edit decides first and asks for text on the clipboard. Without one, a tree or list
    // must have the focus and a selected entity must be able to take what the clipboard holds.
    if (!withPaste)
        s.paste = false;
    else if (edit.Exists())
        s.paste = !edit.ReadOnly() && ClipboardData() && ClipboardData()->hasText();
    else
        s.paste =
            IsEntityControl(QApplication::focusWidget()) && selected && ClipboardFitsUnder(selected->entity);
    return s;
}

void ForEachMenuItem(QMenu *menu, const std::function<void(QAction *)> &visit)
{
    // An action that opens a submenu is not visited itself; its items are, at any depth.
    // Separators are left out.
    for (QAction *action : menu->actions()) {
        if (action->menu())
            ForEachMenuItem(action->menu(), visit);
        else if (!action->isSeparator())
            visit(action);
    }
}

void SetChecked(QAction *action, bool on)
{
    // Made checkable first, because an action that is not checkable shows no check mark.
    action->setCheckable(true);
    action->setChecked(on);
}
} // namespace

// Sets the enabled and checked states of the standard items, which are recognised by the command
// id in the action's data; other items stay as they are. It goes over the menu twice: first to see
// whether paste occurs, because that state is the costly one, then to apply the states. A missing
// Qt menu is a failure, a window without the LcBaseWnd part is not.
unsigned LcHandler::InitStandardMenu(LcMenu &menu)
{
    LcResourceScope scope;
    QMenu *items = menu.Menu();
    if (!items)
        return LcFw::kFailed;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    bool showsPaste = false;
    ForEachMenuItem(items,
                    [&showsPaste](QAction *action) { showsPaste |= action->data().toUInt() == kPaste; });
    const EditStates edit = EditStatesOf(mixin, showsPaste);
    _LtEntity *view = nullptr;
    // view stays null when the call supplies none; the items for methods 1 and 2 then keep the
    // enabled state they have.
    const unsigned method = mixin->GetUpdateMethod(&view);
    const unsigned mode = mixin->GetEntityViewMode();
    ForEachMenuItem(items, [&](QAction *action) {
        switch (action->data().toUInt()) {
        case kCut:
            action->setEnabled(edit.cut);
            break;
        case kCopy:
            action->setEnabled(edit.copy);
            break;
        case kPaste:
            action->setEnabled(edit.paste);
            break;
        case kDelete:
            action->setEnabled(edit.del);
            break;
        case 1024:
            SetChecked(action, mixin->GetAutoRender());
            break;
        case 1033:
            SetChecked(action, mixin->IsOpenGLPreviewing());
            break;
        // The mode is a set of bits. Mode 5, which is 1 and 4, checks 1073 and 1075 and leaves
        // 1074 unchecked.
        case 1073:
            SetChecked(action, mode & 1);
            break;
        case 1074:
            SetChecked(action, mode & 2);
            break;
        case 1075:
            SetChecked(action, mode & 4);
            break;
        // The ids 1092 to 1094 stand for the update methods 0 to 2, so at most one of the three is
        // checked.
        case 1092:
            SetChecked(action, method == 0);
            break;
        case 1093:
            SetChecked(action, method == 1);
            if (view)
                action->setEnabled(ViewAllows(view, kMenuMethodOne));
            break;
        case 1094:
            SetChecked(action, method == 2);
            if (view)
                action->setEnabled(ViewAllows(view, kMenuMethodTwo));
            break;
        // Checked while updating is disabled. The tool-bar button with the same id shows the
        // opposite: it is pressed while updating is enabled.
        case 1095:
            SetChecked(action, mixin->IsUpdateRenderDisabled());
            break;
        default:
            break;
        }
    });
    return 0;
}

// Brings the buttons of one bar in line with the window. The states are read once before the loop,
// so that all buttons show the same moment and the clipboard is not asked for each button. The
// result carries just what the radiosity buttons report. Buttons with other ids are left alone.
unsigned LcHandler::UpdateStandardToolBar(LcToolBar &toolBar)
{
    LcResourceScope scope;
    LcBar *bar = toolBar.GetWindow();
    if (!bar)
        return LcFw::kNothingToDo;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    // The paste state is worked out just for a bar that has a paste button.
    const EditStates edit = EditStatesOf(mixin, bar->CommandButton(1015) != nullptr);
    _LtEntity *view = nullptr;
    const unsigned method = mixin->GetUpdateMethod(&view);
    const unsigned percent = mixin->GetPreviewPercentSize();
    const int changed = mixin->HasEntityChanged();
    unsigned result = 0;
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        QAction *button = bar->Button(i);
        if (!button || button->isSeparator())
            continue;
        const unsigned id = button->data().toUInt();
        switch (id) {
        case 1013:
            bar->EnableButton(id, edit.cut);
            break;
        case 1014:
            bar->EnableButton(id, edit.copy);
            break;
        case 1015:
            bar->EnableButton(id, edit.paste);
            break;
        case 1016:
            bar->EnableButton(id, edit.del);
            break;
        case 1026:
            bar->CheckButton(id, mixin->GetAutoRender());
            break;
        // Apply and cancel, as OnButtonPress runs them, have an effect just while edits are
        // pending.
        case 1030:
        case 1031:
            bar->EnableButton(id, changed);
            break;
        case 1032:
            bar->CheckButton(id, mixin->IsOpenGLPreviewing());
            break;
        case 1092:
            bar->CheckButton(id, method == 0);
            break;
        case 1093:
            bar->CheckButton(id, method == 1);
            if (view)
                bar->EnableButton(id, ViewAllows(view, kBarMethodOne));
            break;
        case 1094:
            bar->CheckButton(id, method == 2);
            if (view)
                bar->EnableButton(id, ViewAllows(view, kBarMethodTwo));
            break;
        case 1095:
            bar->CheckButton(id, !mixin->IsUpdateRenderDisabled());
            break;
        // This call also sets 1102 and 1114, which is why those two have no case here. They are
        // updated just on a bar that has 1101.
        case 1101:
            result |= HandleRadiosityButtons(bar);
            break;
        case 1104:
        case 1105:
        case 1106:
        case 1107:
        case 1108:
        case 1109:
        case 1110:
        case 1133:
        case 1155:
        case 1156:
        case 1157:
        case 1158:
        case 1159:
        case 1160:
        case 1161:
            // Just the answer 1 presses the button; another non-zero answer does not.
            bar->CheckButton(id, mixin->IsViewMethodEnabled(id) == 1);
            break;
        // A size other than 100, 50 or 25 percent leaves all three unchecked.
        case 1115:
            bar->CheckButton(id, percent == 100);
            break;
        case 1116:
            bar->CheckButton(id, percent == 50);
            break;
        case 1117:
            bar->CheckButton(id, percent == 25);
            break;
        default:
            break;
        }
    }
    return result;
}

// Sets the buttons 1101, 1102 and 1114 from the radiosity control of the session's view. Without a
// view they stay as they are; without a control all three are disabled. While radiosity is off,
// just 1101 is enabled, so that it can be switched on; while it is on, all three are.
unsigned LcHandler::HandleRadiosityButtons(LcBar *bar)
{
    constexpr LtNat32 kSessionViewOfSession = 0xC0880B, kRadiosityControl = 0xB08414;
    if (!bar)
        return 0;
    LtData asked{};
    const LtStatus status = LiEntityGetVariable(nullptr, kSessionViewOfSession, &asked);
    if (status & 2)
        return status;
    auto *view = static_cast<_LtEntity *>(asked.value.ptr);
    if (!view)
        return status;
    LtData control{};
    const LtStatus found = LiEntityGetVariable(view, kRadiosityControl, &control);
    auto *radiosity = found & 2 ? nullptr : static_cast<_LtEntity *>(control.value.ptr);
    if (!radiosity) {
        bar->EnableButton(1101, 0);
        bar->EnableButton(1114, 0);
        bar->EnableButton(1102, 0);
        // A failed read is passed on as a status. A view that simply has no control is no error
        // and gives 0.
        return found & 2 ? found : 0;
    }
    // The control's switches, read through its argument block.
    const auto parameter = [radiosity](LtNat32 number) {
        constexpr LtNat32 kRead = 10, kQuery = 0x170002;
        LtData value{};
        // The block points to value, so the kit writes the answer there. value has to live until
        // it is read in the return statement, and a failed query counts as off.
        RlShaderDescArgBlock block{number, kQuery, &value};
        return !(LiEntityAction(radiosity, kRead, reinterpret_cast<LtData *>(&block)) & 2) && value.value.n32;
    };
    constexpr LtNat32 kRadiosityOn = 1432, kShowMeshes = 1433;
    const bool on = parameter(kRadiosityOn);
    bar->EnableButton(1101, 1);
    bar->CheckButton(1101, on);
    if (on) {
        bar->EnableButton(1114, 1);
        bar->EnableButton(1102, 1);
        bar->CheckButton(1114, parameter(kShowMeshes));
        return 0;
    }
    // Unchecked as well as disabled, so that the button does not look pressed while radiosity is
    // off.
    bar->CheckButton(1114, 0);
    bar->EnableButton(1114, 0);
    bar->EnableButton(1102, 0);
    return 0;
}

// The update method is shown on several bars, so after a change all of them have to follow, not
// just the one that was pressed. Bars the window does not have are skipped.
void LcHandler::UpdateMethodBars()
{
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return;
    for (const int id : kUpdateMethodBars) {
        if (LcBar *bar = mixin->FindToolBar(id)) {
            LcToolBar wrapped(bar);
            UpdateStandardToolBar(wrapped);
        }
    }
}

// Both ways end in LFM_Refresh. They differ in the target: just a handler that is itself an
// LcBaseWindow can be led to the shared preview by Refresh.
unsigned LcHandler::RefreshWindow(unsigned what, unsigned flags)
{
    // A framework handle refreshes through its window or the shared
    // preview; a handler of another kind refreshes its window.
    if (auto *handle = dynamic_cast<LcBaseWindow *>(this))
        return Refresh(handle, what, flags);
    return LfSendGenMsgToWindow(m_handledWindow, LcFwId::LFM_Refresh, Param(what), Param(flags), nullptr, 0);
}

// Runs a menu command on the window; the edit buttons of the tool bars come here as well. An id
// without a case is sent to the child windows, and their answer becomes the result. The tool bars
// are updated at the end whatever the command, because it may have changed what they show.
unsigned LcHandler::OnMenuPress(unsigned id)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    unsigned result = 0;
    switch (id) {
    case 1002:
        result = OnCancel();
        break;
    // A null entity tells cut, copy and delete to use the window's selection. Cut and copy can
    // also act on the focused text edit.
    case kCut:
        result = OnCutEntity(static_cast<_LtEntity *>(nullptr));
        break;
    case kCopy:
        result = CopyEntity(static_cast<_LtEntity *>(nullptr));
        break;
    case kPaste:
        // With 0 the text of a focused edit may be pasted when no entity paste is possible.
        result = PasteEntity(0);
        break;
    case kDelete:
        result = OnDeleteEntity(static_cast<_LtEntity *>(nullptr));
        break;
    case 1024:
        mixin->SetAutoRender(!mixin->GetAutoRender());
        break;
    case 1025:
    case 1089:
        result = OnRenderNow();
        break;
    case 1033:
        result = mixin->SetOpenGLPreviewing(!mixin->IsOpenGLPreviewing(), 0);
        break;
    case 1035:
        result = OnNew(nullptr, kAllKindsMask, nullptr);
        break;
    case 1036:
        result = OnSave(nullptr, nullptr);
        break;
    case 1047:
        result = OnApply();
        break;
    case 1048:
    case 1090:
        result = OnInterrupt();
        break;
    case 1073:
        // Sets bit 1, clears bit 2 and keeps bit 4. From mode 6, which is 2 and 4, the command
        // leads to 5; the next case leads from 5 back to 6.
        result = OnEntityViewMode((mixin->GetEntityViewMode() | 1) & ~2u);
        break;
    case 1074:
        result = OnEntityViewMode((mixin->GetEntityViewMode() | 2) & ~1u);
        break;
    case 1075:
        // Flips bit 4 alone: mode 5 becomes 1 and the next press makes it 5 again.
        result = OnEntityViewMode(mixin->GetEntityViewMode() ^ 4);
        break;
    case 1091:
        result = OnUpdateRenderNow();
        break;
    case 1092:
    case 1093:
    case 1094:
        // The method is the distance from 1092, so 1094 means method 2. Choosing the method
        // already in use starts no new render.
        if (mixin->GetUpdateMethod(nullptr) != id - 1092) {
            mixin->SetUpdateMethod(id - 1092);
            UpdateMethodBars();
            result = OnUpdateRenderNow();
        }
        break;
    case 1095:
        result = ToggleUpdateRender();
        break;
    default:
        result =
            LfSendGenMsgToChildren(m_handledWindow, LcFwId::LFM_MenuPress, Param(id), nullptr, nullptr, 0);
        break;
    }
    mixin->UpdateToolBars(nullptr);
    return result;
}

unsigned LcHandler::ToggleUpdateRender()
{
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    // Holds the state after the switch. Switching updates off needs nothing more; switching them
    // on renders at once, so that the view catches up with what it left out.
    const int disabled = !mixin->IsUpdateRenderDisabled();
    mixin->DisableUpdateRender(disabled);
    return disabled ? 0 : OnUpdateRenderNow();
}

// Runs a tool-bar button. Buttons have ids of their own, so the edit buttons are translated into
// menu commands first. The edit, radiosity, view and preview-size commands, and ids without a
// case, return the answer of the method or message they use and do not reach the tool-bar update
// at the end.
unsigned LcHandler::OnButtonPress(LcToolBar &bar, unsigned id)
{
    LcResourceScope scope;
    if (!m_handledWindow)
        return LcFw::kFailed;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    LcBar *window = bar.GetWindow();
    // A missing bar or button reads as not checked.
    const auto checked = [window](unsigned command) {
        QAction *button = window ? window->CommandButton(command) : nullptr;
        return button && button->isChecked();
    };
    unsigned result = 0;
    switch (id) {
    case 1013:
    case 1014:
    case 1015:
    case 1016:
        // The edit buttons are the edit menu's commands.
        return OnMenuPress(id == 1013 ? kCut : id == 1014 ? kCopy : id == 1015 ? kPaste : kDelete);
    // Makes a new entity under the first selected one and offers the kinds that entity says it can
    // hold. Without a selection, or when the entity gives no such mask, the all-kinds mask is
    // passed on.
    case 1017: {
        _LtEntityRef *selected = mixin->GetSelectedEntity();
        _LtEntity *parent = selected ? selected->entity : nullptr;
        _LtEntityMask *kinds = kAllKindsMask;
        LtData holds{};
        if (parent && !(LiEntityGetVariable(parent, kHoldsVariable, &holds) & 2) && holds.value.ptr)
            kinds = static_cast<_LtEntityMask *>(holds.value.ptr);
        result = OnNew(parent, kinds, nullptr);
        break;
    }
    case 1018:
        result = OnSave(nullptr, nullptr);
        break;
    case 1019:
    case 1020:
    case 1021:
    case 1022:
    case 1023: {
        // Each filter button shows one kind while it is checked.
        struct Filter
        {
            unsigned button;
            LtNat32 kind;
        };
        constexpr Filter kFilters[] = {{1019, kMaterialKind},
                                       {1020, kLightStudioKind},
                                       {1021, kShaderKind},
                                       {1022, kTextureSpaceKind},
                                       {1023, kLightKind}};
        // The kinds of unchecked buttons are collected and then taken out of the all-kinds mask.
        // With just 1019 unchecked the list is {3} and everything but kind 3 remains. With all
        // five checked the list is empty and the all-kinds mask is used as it is. A button the bar
        // does not have counts as unchecked, so its kind is hidden.
        std::vector<LtNat32> hidden;
        for (const Filter &f : kFilters)
            if (!checked(f.button))
                hidden.push_back(f.kind);
        constexpr LtNat32 kDifference = 2;
        _LtEntityMask *mask = hidden.empty()
                                  ? kAllKindsMask
                                  : LiEntityMaskOperation(kAllKindsMask, kDifference,
                                                          static_cast<LtNat32>(hidden.size()), hidden.data());
        result = OnEntityFilter(mask);
        break;
    }
    case 1026:
        mixin->SetAutoRender(!mixin->GetAutoRender());
        break;
    case 1027:
    case 1089:
        result = OnRenderNow();
        break;
    case 1028:
    case 1090:
        result = OnInterrupt();
        break;
    case 1030:
        result = OnApply();
        break;
    case 1031:
        result = OnCancel();
        break;
    // The button renders right after the switch, and the result is that of the render. The menu
    // command for the same switch, 1033, does not start a render here.
    case 1032:
        mixin->SetOpenGLPreviewing(!mixin->IsOpenGLPreviewing(), 0);
        result = OnRenderNow();
        break;
    case 1076:
    case 1077:
        // The two buttons act as a pair: the pressed one is checked and the other released.
        if (window) {
            window->CheckButton(1076, id == 1076);
            window->CheckButton(1077, id == 1077);
        }
        // The new mode is built from the buttons alone. Pressing 1077 while 1078 is checked gives
        // 2 and 4, which is 6.
        result = OnEntityViewMode((id == 1076 ? 1u : 2u) | (checked(1078) ? 4u : 0u));
        break;
    case 1078:
        // The presentation stays; only the option follows the button.
        result = OnEntityViewMode((mixin->GetEntityViewMode() & 3u) | (checked(1078) ? 4u : 0u));
        break;
    case 1091:
        result = OnUpdateRenderNow();
        break;
    case 1092:
    case 1093:
    case 1094: {
        QAction *button = window ? window->CommandButton(id) : nullptr;
        // A method whose button is disabled is not taken up. Without such a button on the bar the
        // command goes on.
        if (button && !button->isEnabled())
            break;
        if (mixin->GetUpdateMethod(nullptr) != id - 1092) {
            mixin->SetUpdateMethod(id - 1092);
            result = OnUpdateRenderNow();
        }
        // Runs even when the method stays the same, so that the buttons show the method in force
        // after any press.
        UpdateMethodBars();
        break;
    }
    case 1095:
        result = ToggleUpdateRender();
        break;
    case 1101:
    case 1102:
    case 1114:
        return mixin->ProcessRadiosityCommand(id, bar);
    case 1104:
    case 1105:
    case 1106:
    case 1107:
    case 1108:
    case 1109:
    case 1110:
    case 1111:
    case 1112:
    case 1118:
    case 1125:
    case 1126:
    case 1133:
    case 1155:
    case 1156:
    case 1157:
    case 1158:
    case 1159:
    case 1160:
    case 1161:
        return mixin->ProcessViewCommand(bar, id);
    case 1115:
    case 1116:
    case 1117:
        return mixin->ProcessPreviewPercentSizeCommand(id);
    default:
        return LfSendGenMsgToChildren(m_handledWindow, LcFwId::LFM_ButtonPress, window, Param(id), nullptr,
                                      0);
    }
    mixin->UpdateToolBars(nullptr);
    return result;
}

// Puts one entity on the clipboard as cut; for null it takes the selection, and several selected
// entities go to the chain form. The entity stays where it is for now: PasteEntity moves it once a
// target is chosen. If no entity is meant, the focused edit's marked text is cut. The answer is 0
// in each case.
unsigned LcHandler::OnCutEntity(_LtEntity *entity)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!entity && mixin) {
        _LtEntityRef *selected = mixin->GetSelectedEntity();
        if (selected && selected->next)
            return OnCutEntity(selected);
        entity = selected ? selected->entity : nullptr;
    }
    if (mixin && mixin->IsActive() && entity && mixin->GetSelectWindow()) {
        // The clipboard function takes a chain, so the single entity is wrapped in one node that
        // lives on the stack until the end of this block.
        _LtEntityRef one{entity, nullptr};
        if (LfCutEntitiesToClipboard(&one))
            LfSendGenMsgToWindow(mixin->GetSelectWindow(), LcFwId::LFM_CutEntity, entity, nullptr, nullptr,
                                 0);
    } else if (!mixin || !mixin->IsActive() || !entity) {
        // No entity is meant: the command is the focused edit's.
        const FocusedEdit edit;
        if (edit.HasSelection() && !edit.ReadOnly())
            edit.Cut();
    }
    if (mixin)
        mixin->UpdateToolBars(nullptr);
    return 0;
}

// Cuts a whole chain, or the focused edit's marked text when the chain is null. Unlike the form
// for one entity, a chain in an inactive window does not fall back on the edit.
unsigned LcHandler::OnCutEntity(_LtEntityRef *chain)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!chain) {
        const FocusedEdit edit;
        if (edit.HasSelection() && !edit.ReadOnly())
            edit.Cut();
    } else if (mixin && mixin->IsActive() && mixin->GetSelectWindow() && LfCutEntitiesToClipboard(chain)) {
        // The control marks each entity that was cut.
        for (_LtEntityRef *node = chain; node; node = node->next)
            LfSendGenMsgToWindow(mixin->GetSelectWindow(), LcFwId::LFM_CutEntity, node->entity, nullptr,
                                 nullptr, 0);
    }
    if (mixin)
        mixin->UpdateToolBars(nullptr);
    return 0;
}

// Marked text in the focused edit comes before the selected entities here, while OnCutEntity looks
// at the entities first. Without marked text a null entity means the selection, and several
// selected entities go to the chain form.
unsigned LcHandler::CopyEntity(_LtEntity *entity)
{
    LcResourceScope scope;
    const FocusedEdit edit;
    if (edit.HasSelection()) {
        edit.Copy();
        return 0;
    }
    LcBaseWnd *mixin = BaseWnd();
    if (!entity && mixin) {
        _LtEntityRef *selected = mixin->GetSelectedEntity();
        if (selected && selected->next)
            return CopyEntity(selected);
        entity = selected ? selected->entity : nullptr;
    }
    unsigned result = 0;
    if (mixin && mixin->IsActive() && entity) {
        _LtEntityRef one{entity, nullptr};
        // The clipboard function answers non-zero for success, the reverse of a status, so its
        // answer is turned round.
        result = LfCopyEntitiesToClipboard(&one, 1, 0) ? 0 : LcFw::kFailed;
    }
    if (mixin)
        mixin->UpdateToolBars(nullptr);
    return result;
}

unsigned LcHandler::CopyEntity(_LtEntityRef *chain)
{
    LcResourceScope scope;
    const FocusedEdit edit;
    LcBaseWnd *mixin = BaseWnd();
    unsigned result = 0;
    // Copy looks for an edit itself and does nothing without one, so it can be called for every
    // reason that rules the entities out.
    if (edit.HasSelection() || !mixin || !mixin->IsActive() || !chain)
        edit.Copy();
    else
        result = LfCopyEntitiesToClipboard(chain, 1, 0) ? 0 : LcFw::kFailed;
    if (mixin)
        mixin->UpdateToolBars(nullptr);
    return result;
}

// Pastes into the first selected entity, in one of three ways. Without a target or without
// entities on the clipboard, text goes into the focused edit, unless noEdit forbids it. Data of
// this process is taken from the live entities, which are moved after a cut and copied after a
// copy. Data of another process is rebuilt from its archived form.
unsigned LcHandler::PasteEntity(int noEdit)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return kRefused;
    _LtEntityRef *selected = mixin->GetSelectedEntity();
    _LtEntity *target = selected ? selected->entity : nullptr;
    if (!target || !ClipboardHasEntities()) {
        if (!noEdit) {
            const FocusedEdit edit;
            if (edit.Exists() && !edit.ReadOnly())
                edit.Paste();
        }
        return 0;
    }
    LcObject::Read headers;
    if (!LfGetClipboardEntityHeaders(&headers))
        return 0;
    auto *window = static_cast<QWidget *>(m_handledWindow);
    unsigned result = 0;
    if (headers.SameProcess()) {
        const bool cut = LfIsClipboardCut() != 0;
        // Every entity must fit under the target before any is moved.
        bool fits = true;
        // A move is all or nothing, so every entity is tested before the first one goes. The test
        // stops at the first refusal. Copies need no such test, because each one is accepted or
        // refused on its own.
        if (cut)
            for (_LtEntity *entity : headers.entities)
                fits = fits && !(LiEntitySetEntity(target, entity, nullptr, kMoveTest) & 2);
        // The entities rebuilt from the headers were needed for the test alone. What is moved or
        // copied are the real ones, found by their keys below.
        headers.DestroyEntities();
        std::vector<_LtEntity *> sources;
        // An entity that has gone since it was put on the clipboard is no longer found and is left
        // out, so there can be fewer sources than keys.
        for (const uint32_t key : headers.keys)
            if (_LtEntity *entity = LcOleEntityKeys::Instance().Find(key))
                sources.push_back(entity);
        if (cut) {
            if (!fits)
                return 0;
            for (_LtEntity *entity : sources)
                result |= LiEntitySetEntity(target, entity, nullptr, kMove);
            // Emptied after a move, so that the same cut cannot be pasted twice. A copy stays on
            // the clipboard for further pastes.
            LfEmptyClipboard(window);
            return result;
        }
        // OnAddEntity destroys a copy that the target refuses, so there is nothing to free here.
        for (_LtEntity *entity : sources)
            if (_LtEntity *copy = LiEntityCopy(entity, nullptr))
                result |= OnAddEntity(target, copy);
        return result;
    }
    // From another process: the entities come from their archived form.
    headers.DestroyEntities();
    // For data of another process, a window key other than 0 marks a cut.
    const bool cut = headers.windowKey != 0;
    LcObject::Read full;
    if (!LfGetClipboardEntities(&full))
        return 0;
    // Counted by index because entity i and key i belong together.
    for (std::size_t i = 0; i < full.entities.size(); ++i) {
        _LtEntity *entity = full.entities[i];
        const unsigned added = OnAddEntity(target, entity);
        result |= added;
        // Only an entity that was taken here may go at its source; one
        // that was not stays ours to free.
        if ((added & 2) || !LfEntityParent(entity)) {
            // OnAddEntity may have destroyed a refused entity already. Asking first keeps it from
            // being destroyed a second time.
            if (LcOleEntityKeys::IsLive(entity))
                LiEntityDestroy(entity);
            continue;
        }
        // The source is told about each entity separately. If the second of three is refused,
        // completions go out for keys 0 and 2, and the source keeps the second. The test of i
        // covers a key list that is shorter than the entity list.
        if (cut && i < full.keys.size())
            LcOleMoveServer::SendCompletion(full.pid, full.serial, full.keys[i]);
    }
    if (cut)
        LfEmptyClipboard(window);
    return result;
}

// Opens the entity's name for editing in the tree or list it was selected in. Another control, a
// null control or an entity without write access leaves everything as it is. The answer is 0
// either way.
unsigned LcHandler::OnRenameEntity(_LtEntity *entity, void *control)
{
    LcResourceScope scope;
    if (!entity || !LfEntityHaveWriteAccess(entity))
        return 0;
    auto *window = static_cast<QWidget *>(control);
    if (auto *tree = dynamic_cast<LcTreeCtrl *>(window))
        tree->EditRename(entity);
    else if (auto *list = dynamic_cast<LcListCtrl *>(window))
        list->EditRename(entity);
    return 0;
}

unsigned LcHandler::OnRenameEntity(_LtEntityRef *chain, void *window)
{
    LcResourceScope scope;
    if (!chain)
        return 0;
    // Several entities are renamed in one modal dialog. How it was closed is not looked at.
    LcMultipleEntityRenameDlg dialog(chain, static_cast<QWidget *>(window));
    dialog.exec();
    return 0;
}

// Attaches an entity to parent and stops a running render first. A refused entity is destroyed
// here, so after a result with bit 2 the caller must not use it unless it has checked that it
// still exists. Without the LcBaseWnd part a refused entity stays alive and the answer is 0; its
// missing parent then shows that it was not taken.
unsigned LcHandler::OnAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    LcResourceScope scope;
    CancelRender();
    const LtStatus status = LiEntitySetEntity(parent, entity, nullptr, kMove);
    constexpr unsigned kEntityAddedMetric = 5;
    if (LcApplication *app = LfApp())
        app->SetMetrics(kEntityAddedMetric, 1);
    LcBaseWnd *mixin = BaseWnd();
    if ((status & 2) && mixin) {
        LiEntityDestroy(entity);
        return status;
    }
    // Among the kinds added here, just a light studio makes the window refresh.
    if (!(status & 2) && mixin && LiEntityIsType(entity, kLightStudioKind))
        RefreshWindow(0, 0);
    return 0;
}

// Uses the same placement as OnAddEntity, but a refused entity is not destroyed: it existed before
// the request and is not this method's to free.
unsigned LcHandler::OnMoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    LcResourceScope scope;
    return LiEntitySetEntity(parent, entity, nullptr, kMove);
}

// Puts a reference under parent instead of the entity itself and gives it the entity's name. A
// null entity, or a reference that cannot be made, ends with 0.
unsigned LcHandler::OnLinkEntity(_LtEntity *parent, _LtEntity *entity)
{
    LcResourceScope scope;
    // The temporary name string lives until the end of this full expression, so the pointer is
    // valid throughout the call.
    _LtEntity *link = entity ? LiEntityCreateReference(LfEntityName(entity).c_str(), entity) : nullptr;
    if (!link)
        return 0;
    const LtStatus status = LiEntitySetEntity(parent, link, nullptr, kMove);
    // A refused reference has no parent and no other holder, so it is destroyed here; the entity
    // it points to stays.
    if (status & 2)
        LiEntityDestroy(link);
    return status;
}

// The application hears of every change, even while the window is being destroyed. Just the
// updates of the window's own bars are held back then.
unsigned LcHandler::OnEntityChanged(_LtEntity *entity, unsigned flags)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    if (!m_destroying)
        mixin->UpdateToolBars(nullptr);
    if (LcApplication *app = LfApp())
        app->EntityChanged(entity, flags);
    constexpr unsigned kNameChanged = 2;
    const _LtEntityRef *current = mixin->GetEntity();
    // The status bar shows the name of the shown entity, so it follows a renaming. The flags are
    // compared as a whole: 2 alone matches, 2 together with another bit does not.
    if (!m_destroying && m_windowKind == kFrameKind && current && current->entity == entity &&
        flags == kNameChanged)
        mixin->UpdateStatusBar();
    return 0;
}

// Turns key presses into commands on the selection. Each command asks its permission query first,
// so a window that overrides the query also blocks the key. Without a selection the keys do
// nothing here. The result is 0 except for what a rename answers.
unsigned LcHandler::OnUpdateMessage(unsigned message, long key)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin)
        return 0;
    constexpr unsigned kKeyDown = 0x100, kKeyUp = 0x101, kLeftButtonUp = 0x202;
    constexpr long kDeleteKey = 0x2E, kF2 = 0x71;
    unsigned result = 0;
    _LtEntityRef *selected = mixin->GetSelectedEntity();
    if (message == kKeyDown && selected) {
        // The message brings just the key, so the state of Ctrl is asked from the keyboard.
        const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
        int allowed = 0;
        if (key == kDeleteKey) {
            // The focus has to be in a widget the application knows. Otherwise the Delete key,
            // used in some other control, would delete the selected entity.
            const bool inWidget = LfApp() && QApplication::focusWidget() &&
                                  LfApp()->WidgetFromWinObject(QApplication::focusWidget());
            if (OnCanDeleteEntity(selected, &allowed) == 0 && allowed && inWidget)
                OnDeleteEntity(static_cast<_LtEntity *>(nullptr));
        } else if (ctrl && key == 'C') {
            if (OnCanCopyEntity(selected, &allowed) == 0 && allowed)
                CopyEntity(static_cast<_LtEntity *>(nullptr));
        } else if (ctrl && key == 'V') {
            // The first selected entity is asked because PasteEntity takes it as the target. The
            // argument 1 keeps this key from pasting text into a focused edit.
            if (OnCanPasteEntity(selected->entity, &allowed) == 0 && allowed)
                PasteEntity(1);
        } else if (ctrl && key == 'X') {
            if (OnCanCutEntity(selected, &allowed) == 0 && allowed)
                OnCutEntity(static_cast<_LtEntity *>(nullptr));
        } else if (key == kF2) {
            void *control = mixin->GetSelectWindow();
            // One writable entity is enough to start a rename of several. A single entity is
            // edited in its control, several go to the dialog. When renaming is not possible the
            // call is made with a null entity, which the default method ignores.
            const bool writable =
                Some(selected, [](_LtEntity *e) { return LfEntityHaveWriteAccess(e) != 0; });
            if (writable && OnCanRenameEntity(selected, &allowed) == 0 && allowed)
                result = selected->next ? OnRenameEntity(selected, control)
                                        : OnRenameEntity(selected->entity, control);
            else
                result = OnRenameEntity(static_cast<_LtEntity *>(nullptr), control);
        }
    }
    // These inputs can change a selection or an edit, so the bars are updated even when no command
    // ran.
    if (message == kKeyDown || message == kKeyUp || message == kLeftButtonUp)
        mixin->UpdateToolBars(nullptr);
    return result;
}

// Saves one entity, or everything when entity is null. Pending edits are settled first, so that
// they are part of what is written.
unsigned LcHandler::OnSave(_LtEntity *entity, void *)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (mixin)
        mixin->CheckEntityChanged();
    // The children show nothing while the entity is written, then what the
    // window showed before.
    _LtEntityRef *shown = mixin ? LfEntityRefCopy(mixin->GetEntity(), 0) : nullptr;
    // Goes to the child windows with neither chain nor entity. The copy in shown was taken before,
    // so what they show can be given back afterwards.
    LfSendEntityMsgToChildren(m_handledWindow, LcFwId::LFM_SetEntity, nullptr, nullptr, nullptr, nullptr, 0);
    if (entity) {
        LiEntitySave(entity, nullptr);
    } else {
        constexpr LtNat32 kSaveAll = 0xC08001;
        LtData all = RlDataNat32(1, LtTypeNat32);
        LiEntityAction(nullptr, kSaveAll, &all);
    }
    LfSendEntityMsgToChildren(m_handledWindow, LcFwId::LFM_SetEntity, shown, nullptr, nullptr, nullptr, 0);
    // The copy belongs to this method and is freed once the children have been given it.
    LiEntityRefDestroy(shown);
    return 0;
}

// Without pending edits no message goes out. While the window is being destroyed the edits are
// still applied, but the tool bars are left alone.
unsigned LcHandler::OnApply()
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (mixin && mixin->HasEntityChanged()) {
        LfSendGenMsgToWindow(m_handledWindow, LcFwId::LFM_Apply, Param(1), nullptr, nullptr, 0);
        if (!m_destroying)
            mixin->UpdateToolBars(nullptr);
    }
    return 0;
}

unsigned LcHandler::OnCancel()
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (mixin && mixin->HasEntityChanged()) {
        // The render is stopped before the values go back, and an active window is refreshed after
        // that, so that it shows the restored values.
        CancelRender();
        LfSendGenMsgToWindow(m_handledWindow, LcFwId::LFM_Cancel, Param(1), nullptr, nullptr, 0);
        if (mixin->IsActive())
            RefreshWindow(0, 0);
        if (!m_destroying)
            mixin->UpdateToolBars(nullptr);
    }
    // Goes up even when there was nothing to undo: the owner or parent hears of each cancel.
    SendMessageToOwnerParent(LcFwId::LFM_UpdateCancel, 0, nullptr, nullptr, 0);
    return 0;
}

unsigned LcHandler::OnOK()
{
    LcResourceScope scope;
    // Applied first, so that the owner or parent finds the new values when it is told.
    OnApply();
    SendMessageToOwnerParent(LcFwId::LFM_UpdateOK, 0, nullptr, nullptr, 0);
    return 0;
}

// Nothing is shown from here; the request just goes up to the owner or parent.
unsigned LcHandler::OnHelp()
{
    LcResourceScope scope;
    constexpr unsigned kHelpMessage = 0xC002B;
    SendMessageToOwnerParent(kHelpMessage, 0, nullptr, nullptr, 0);
    return 0;
}

// Renders just for an active window; an inactive one ignores the request and still answers 0.
unsigned LcHandler::OnRenderNow()
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    constexpr unsigned kRenderAll = 5;
    if (mixin && mixin->IsActive())
        RefreshWindow(kRenderAll, 0);
    return 0;
}

unsigned LcHandler::OnUpdateRenderNow()
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (!mixin || !mixin->IsActive())
        return 0;
    // What to render again for each update method.
    constexpr unsigned kWhat[] = {1, 16, 8};
    const unsigned method = mixin->GetUpdateMethod(nullptr);
    // Method 0 asks for 1, method 1 for 16 and method 2 for 8. A number outside the table is
    // treated as method 0, which keeps the index in range.
    RefreshWindow(kWhat[method < 3 ? method : 0], 0);
    return 0;
}

unsigned LcHandler::OnInterrupt()
{
    LcResourceScope scope;
    CancelRender();
    return 0;
}

// Runs just while automatic rendering is on and the window is active; otherwise the change waits
// for an explicit render command.
unsigned LcHandler::OnUpdatePreview(unsigned flags)
{
    LcResourceScope scope;
    LcBaseWnd *mixin = BaseWnd();
    if (mixin && mixin->GetAutoRender() && mixin->IsActive())
        RefreshWindow(0, flags);
    return 0;
}

// Hands a refresh on from the window to its children with both words unchanged, whether or not the
// window is active.
unsigned LcHandler::OnRefresh(unsigned what, unsigned flags)
{
    LcResourceScope scope;
    LfSendGenMsgToChildren(m_handledWindow, LcFwId::LFM_Refresh, Param(what), Param(flags), nullptr, 0);
    return 0;
}

// Follows the same order as OnDestroyFrame: flag, pending edits, render, then the window. The
// edits need the window alive, and the render must have stopped before the window goes. Afterwards
// the window has to be taken as gone until SetUp binds the handler again.
unsigned LcHandler::OnDestroyDialog()
{
    LcResourceScope scope;
    if (!m_handledWindow)
        return LcFw::kFailed;
    m_destroying = 1;
    if (LcBaseWnd *mixin = BaseWnd())
        mixin->CheckEntityChanged();
    CancelRender();
    LcApplication *app = LfApp();
    return app ? LcApplicationFriend::DestroyDialog(app, static_cast<QWidget *>(m_handledWindow)) : 0;
}
