/*
 * Turns framework message records into virtual calls on a window's message map and supplies the
 * default behaviour of those calls. An event enters through DeliverFrameworkMessage, is decoded by
 * family and id, and ends in one LFM_ operation whose answer is stored back in the event. A
 * default that relays does so through Down and DownEntity to the children or Up and UpEntity to
 * the parent, so a message travels one window level per decode. The active flag, font, entity mode
 * and style flags are kept between messages, and entities are relayed downward only while the map
 * is active.
 */
#include "CWidgets/LcMsgMap.h"

#include "Api/LcApplication.h"
#include "Api/LcFwMessageEvent.h"
#include "Api/LfRouting.h"
#include "Utils/LcResourceScope.h"
#include "lisesman.h"

#include <QFont>
#include <QPainter>
#include <QWidget>

namespace
{
void *W(uintptr_t value)
{
    return reinterpret_cast<void *>(value);
}
uintptr_t U(void *value)
{
    return reinterpret_cast<uintptr_t>(value);
}
int I(void *value)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(value));
}
_LtEntity *E(void *value)
{
    return static_cast<_LtEntity *>(value);
}
} // namespace

LcMsgMap::~LcMsgMap() = default;

// ---------------------------------------------------------------------------
// Translation

unsigned LcMsgMap::LFM_MsgMapTranslate(void *record, unsigned id)
{
    // A record is needed even for messages without parameters, such as LFM_ProcessIdle: a null one
    // fails before the id is looked at.
    if (!record)
        return LcFw::kFailed;
    // The record's type is known only from this bit of the id, and the cast is unchecked. An id
    // with the wrong family bit would have its record read with the wrong layout.
    return (id & LcFw::kEntityFamily) ? TranslateEntityMsg(id, static_cast<LtMessageEntity *>(record))
                                      : TranslateGenMsg(id, static_cast<LtMessageGeneral *>(record));
}

unsigned LcMsgMap::TranslateEntityMsg(unsigned id, LtMessageEntity *r)
{
    // Posted and sent forms of a message share one case. The default branch passes on this
    // stripped key as well, so user-message handlers compare against ids without the posted bit.
    const unsigned key = id & ~LcFw::kPosted;
    switch (key) {
    case LcFwId::LFM_UpdateSelectEntity:
        return LFM_UpdateSelectEntity(r->ref, r->param1);
    case LcFwId::LFM_UpdateSetEntity:
        return LFM_UpdateSetEntity(r->ref, r->param1);
    case LcFwId::LFM_UpdateRenameEntity:
        return LFM_UpdateRenameEntity(r->ref, r->param1);
    case LcFwId::LFM_UpdateDeleteEntity:
        return LFM_UpdateDeleteEntity(r->ref);
    case LcFwId::LFM_UpdateCutEntity:
        return LFM_UpdateCutEntity(r->ref);
    case LcFwId::LFM_SelectEntity:
    case LcFwId::LFM_SetEntity: {
        // A chain of one, or none, takes the entity form; a longer chain
        // goes by the entity mode.
        const bool select = key == LcFwId::LFM_SelectEntity;
        _LtEntity *entity = nullptr;
        if (r->ref && r->ref->next) {
            // For a chain A, B, C, mode 0 delivers A, mode 1 walks to the end and delivers C, and
            // any other mode hands the whole chain to the chain overload.
            if (m_entityMode == 0) {
                entity = r->ref->entity;
            } else if (m_entityMode == 1) {
                const _LtEntityRef *last = r->ref;
                while (last->next)
                    last = last->next;
                entity = last->entity;
            } else {
                return select ? LFM_SelectEntity(r->ref, r->param1) : LFM_SetEntity(r->ref, I(r->param1));
            }
        } else if (r->ref) {
            entity = r->ref->entity;
        }
        // An empty chain still arrives here, with a null entity. The operation is called all the
        // same, which lets a control clear what it shows.
        return select ? LFM_SelectEntity(entity, r->param1) : LFM_SetEntity(entity, I(r->param1));
    }
    default:
        // User messages get the chain as it came; the entity mode is not applied to them.
        return LFM_EntityUserMsg(key, r->ref, r->param1, r->param2);
    }
}

unsigned LcMsgMap::TranslateGenMsg(unsigned id, LtMessageGeneral *r)
{
    const unsigned key = id & ~LcFw::kPosted;
    // The three words have no type of their own. Each case below fixes how they are read, so it
    // must match the order and packing used by the sender, including the Up and Down calls in the
    // defaults.
    void *a = r->param0, *b = r->param1, *c = r->param2;
    switch (key) {
    case LcFwId::LFM_AddEntity:
        return LFM_AddEntity(E(a), E(b));
    case LcFwId::LFM_MoveEntity:
        return LFM_MoveEntity(E(a), E(b));
    case LcFwId::LFM_LinkEntity:
        return LFM_LinkEntity(E(a), E(b));
    case LcFwId::LFM_RemoveEntity:
        return LFM_RemoveEntity(E(a), E(b));
    case LcFwId::LFM_UpdateAddEntity:
        return LFM_UpdateAddEntity(E(a), E(b));
    case LcFwId::LFM_UpdateMoveEntity:
        return LFM_UpdateMoveEntity(E(a), E(b));
    case LcFwId::LFM_UpdateLinkEntity:
        return LFM_UpdateLinkEntity(E(a), E(b));
    case LcFwId::LFM_CutEntity:
        return LFM_CutEntity(E(a));
    case LcFwId::LFM_DestroyWidget:
        return LFM_DestroyWidget(a);
    case LcFwId::LFM_UpdateSelectParent:
        return LFM_UpdateSelectParent(E(a));
    case LcFwId::LFM_UpdatePreview:
        return LFM_UpdatePreview(static_cast<unsigned>(U(a)));
    case LcFwId::LFM_Apply:
        return LFM_Apply(I(a));
    case LcFwId::LFM_Cancel:
        return LFM_Cancel(I(a));
    case LcFwId::LFM_SetFont:
        return LFM_SetFont(a);
    case LcFwId::LFM_ParentNotify:
        return LFM_ParentNotify(static_cast<unsigned>(U(a)));
    case LcFwId::LFM_MenuPress:
        return LFM_MenuPress(static_cast<unsigned>(U(a)));
    case LcFwId::LFM_OnlineHelp:
        return LFM_OnlineHelp(a);
    case LcFwId::LFM_DeleteEntity:
        return LFM_DeleteEntity(E(a), static_cast<const char *>(b));
    case LcFwId::LFM_EntityChanged:
        return LFM_EntityChanged(E(a), static_cast<unsigned>(U(b)));
    case LcFwId::LFM_SetActive:
        return LFM_SetActive(I(a), I(b));
    case LcFwId::LFM_Refresh:
        return LFM_Refresh(static_cast<unsigned>(U(a)), static_cast<unsigned>(U(b)));
    case LcFwId::LFM_GetControl:
        return LFM_GetControl(static_cast<unsigned>(U(a)), static_cast<void **>(b));
    case LcFwId::LFM_GetValue:
        return LFM_GetValue(static_cast<unsigned>(U(a)), static_cast<LtData *>(b));
    case LcFwId::LFM_SetSession:
        return LFM_SetSession(E(a), I(b));
    case LcFwId::LFM_SetSessionView:
        return LFM_SetSessionView(E(a), I(b));
    case LcFwId::LFM_StatusBar:
        // The second word is the address of the sender's variable, which the operation fills in.
        // The same holds for the other cases that cast to a pointer to a pointer.
        return LFM_StatusBar(I(a), static_cast<LcStatusBar **>(b));
    case LcFwId::LFM_Menu:
        return LFM_Menu(I(a), I(b));
    case LcFwId::LFM_ButtonPress:
        return LFM_ButtonPress(static_cast<LcBar *>(a), static_cast<unsigned>(U(b)));
    case LcFwId::LFM_GetToolBar:
        return LFM_GetToolBar(I(a), static_cast<LcBar **>(b));
    case LcFwId::LFM_UpdateEntityChanged:
        return LFM_UpdateEntityChanged(E(a), static_cast<unsigned>(U(b)));
    case LcFwId::LFM_UpdateSaveEntity:
        return LFM_UpdateSaveEntity(E(a), b);
    case LcFwId::LFM_UpdateMessage:
        return LFM_UpdateMessage(static_cast<unsigned>(U(a)), static_cast<long>(U(b)));
    case LcFwId::LFM_ExchangeEntity:
        return LFM_ExchangeEntity(E(a), E(b), static_cast<unsigned>(U(c)));
    case LcFwId::LFM_ModifyControl:
        return LFM_ModifyControl(static_cast<unsigned>(U(a)), b, I(c));
    case LcFwId::LFM_UpdateCanDoEntityOp:
        // This message carries an entity chain but belongs to the general family, so the chain
        // sits in the first word instead of the ref field of an entity record.
        return LFM_UpdateCanDoEntityOp(static_cast<_LtEntityRef *>(a), static_cast<int *>(b), I(c));
    case LcFwId::LFM_ToolBar:
        return LFM_ToolBar(I(a), I(b), static_cast<LcBar **>(c));
    case LcFwId::LFM_UpdateNewEntity:
        return LFM_UpdateNewEntity(E(a), static_cast<_LtEntityMask *>(b), c);
    case LcFwId::LFM_ProcessIdle:
        return LFM_ProcessIdle();
    case LcFwId::LFM_UpdateOK:
        return LFM_UpdateOK();
    case LcFwId::LFM_UpdateCancel:
        return LFM_UpdateCancel();
    case LcFwId::LFM_ModifyStyle: {
        // The two masks travel by address, not packed into the words themselves. A null address
        // counts as an empty mask.
        const auto *remove = static_cast<const unsigned long long *>(a);
        const auto *add = static_cast<const unsigned long long *>(b);
        return LFM_ModifyStyle(remove ? *remove : 0, add ? *add : 0);
    }
    case LcFwId::LFM_Notify: {
        // The operation has four arguments and the record three words, so the first word points to
        // an array of four: entity, id, text and args. Without the array there is nothing to
        // report and the answer is 0.
        void **words = static_cast<void **>(a);
        if (!words)
            return 0;
        return LFM_Notify(E(words[0]), static_cast<unsigned>(U(words[1])), words[2],
                          static_cast<char *>(words[3]));
    }
    default:
        return LFM_GenUserMsg(key, a, b, c);
    }
}

// ---------------------------------------------------------------------------
// Roads

unsigned LcMsgMap::Down(unsigned id, void *p0, void *p1, void *p2)
{
    // The children's answers are dropped and the result is 0 even when there is no window. A
    // sender that needs a reply must get it through an out parameter.
    if (QWidget *w = Window())
        LfSendGenMsgToChildren(w, id, p0, p1, p2, 0);
    return 0;
}

unsigned LcMsgMap::DownEntity(unsigned id, _LtEntityRef *chain, _LtEntity *entity, void *p1)
{
    // Either chain or entity is given by the callers here and the other is null, matching the two
    // overloads of the select and set operations.
    if (QWidget *w = Window())
        LfSendEntityMsgToChildren(w, id, chain, entity, p1, nullptr, 0);
    return 0;
}

unsigned LcMsgMap::Up(unsigned id, void *p0, void *p1, void *p2)
{
    // Unlike Down, this returns what the send gives back. As the defaults for update messages call
    // it again at the parent, a request can climb level by level until an override answers it.
    return LfSendGenMsgToParent(Window(), id, p0, p1, p2, 0);
}

unsigned LcMsgMap::UpEntity(unsigned id, _LtEntityRef *chain, void *p1, void *p2)
{
    return LfSendEntityMsgToParent(Window(), id, chain, nullptr, p1, p2, 0);
}

// ---------------------------------------------------------------------------
// Defaults

unsigned LcMsgMap::LFM_SetActive(int active, int b)
{
    // The flag is stored first, and the children are told whatever its value, so that deactivation
    // reaches them too. The window itself follows last; in Qt, a child of a disabled widget cannot
    // be used until that parent is enabled.
    m_active = active;
    Down(LcFwId::LFM_SetActive, W(static_cast<uintptr_t>(active)), W(static_cast<uintptr_t>(b)));
    if (QWidget *w = Window())
        w->setEnabled(active != 0);
    return 0;
}

unsigned LcMsgMap::LFM_SelectEntity(_LtEntityRef *chain, void *context)
{
    // An inactive map swallows the entity and answers 0, just as after a delivery. Nothing is kept
    // for later, so a window must be activated before entities are sent through it.
    return m_active ? DownEntity(LcFwId::LFM_SelectEntity, chain, nullptr, context) : 0;
}

unsigned LcMsgMap::LFM_SelectEntity(_LtEntity *entity, void *context)
{
    return m_active ? DownEntity(LcFwId::LFM_SelectEntity, nullptr, entity, context) : 0;
}

unsigned LcMsgMap::LFM_SetEntity(_LtEntityRef *chain, int flag)
{
    return m_active ? DownEntity(LcFwId::LFM_SetEntity, chain, nullptr, W(static_cast<uintptr_t>(flag))) : 0;
}

unsigned LcMsgMap::LFM_SetEntity(_LtEntity *entity, int flag)
{
    return m_active ? DownEntity(LcFwId::LFM_SetEntity, nullptr, entity, W(static_cast<uintptr_t>(flag))) : 0;
}

unsigned LcMsgMap::LFM_CutEntity(_LtEntity *)
{
    return 0;
}

unsigned LcMsgMap::LFM_UpdateCanDoEntityOp(_LtEntityRef *chain, int *answer, int command)
{
    // This goes through Up and not UpEntity because TranslateGenMsg decodes it, with the chain in
    // the first word. The verdict is written through answer, separately from the returned status.
    return Up(LcFwId::LFM_UpdateCanDoEntityOp, chain, answer, W(static_cast<uintptr_t>(command)));
}

unsigned LcMsgMap::LFM_DeleteEntity(_LtEntity *, const char *)
{
    return 0;
}

unsigned LcMsgMap::LFM_UpdateSetEntity(_LtEntityRef *chain, void *context)
{
    // The chain goes up whole, because the entity mode is applied only when a select or set
    // message is decoded.
    return UpEntity(LcFwId::LFM_UpdateSetEntity, chain, context);
}

unsigned LcMsgMap::LFM_UpdateSelectEntity(_LtEntityRef *chain, void *context)
{
    return UpEntity(LcFwId::LFM_UpdateSelectEntity, chain, context);
}

unsigned LcMsgMap::LFM_UpdateDeleteEntity(_LtEntityRef *chain)
{
    return UpEntity(LcFwId::LFM_UpdateDeleteEntity, chain);
}

unsigned LcMsgMap::LFM_UpdateRenameEntity(_LtEntityRef *chain, void *window)
{
    return UpEntity(LcFwId::LFM_UpdateRenameEntity, chain, window);
}

unsigned LcMsgMap::LFM_UpdateCutEntity(_LtEntityRef *chain)
{
    return UpEntity(LcFwId::LFM_UpdateCutEntity, chain);
}

unsigned LcMsgMap::LFM_ModifyStyle(unsigned long long remove, unsigned long long add)
{
    // Only bits named in either mask are touched, and add wins when a bit is in both. Remove 0x40
    // with add 0 clears m_canSetEntity; 0x40 in both sets it; 0x40 in neither leaves it as it was.
    const unsigned long long named = remove | add;
    if (named & 0x40)
        m_canSetEntity = (add & 0x40) ? 1 : 0;
    if (named & 0x80)
        m_autoResizable = (add & 0x80) ? 1 : 0;
    if (named & 0x200)
        m_canSetEntityIndirectly = (add & 0x200) ? 1 : 0;
    return 0;
}

unsigned LcMsgMap::LFM_ModifyControl(unsigned id, void *value, int children)
{
    constexpr unsigned kBackgroundBitmap = 0x10005;
    if (id == kBackgroundBitmap) {
        // The old bitmap goes first, so a null or empty name, or a file that fails to load, leaves
        // the window without one.
        m_background.reset();
        const char *file = static_cast<const char *>(value);
        if (file && *file && Window()) {
            auto bitmap = std::make_unique<QPixmap>();
            if (bitmap->load(QString::fromUtf8(file)))
                m_background = std::move(bitmap);
        }
        if (QWidget *w = Window())
            w->update();
        // The background belongs to this window alone: it is not passed on, whatever children
        // says.
        return 0;
    }
    // The flag is sent along with the message, so each child's default repeats this step and the
    // change reaches deeper levels as well.
    if (children)
        Down(LcFwId::LFM_ModifyControl, W(id), value, W(static_cast<uintptr_t>(children)));
    return 0;
}

bool LcMsgMap::OnEraseBkgnd(QPainter &painter)
{
    QWidget *w = Window();
    // False tells the caller that nothing was painted and that the background is still its own
    // job.
    if (!m_background || !w)
        return false;
    // The pixmap is stretched to the window's rectangle, so its proportions follow the window's
    // and not the file's.
    painter.drawPixmap(w->rect(), *m_background);
    return true;
}

unsigned LcMsgMap::LFM_SetSession(_LtEntity *session, int b)
{
    return Down(LcFwId::LFM_SetSession, session, W(static_cast<uintptr_t>(b)));
}

unsigned LcMsgMap::LFM_SetSessionView(_LtEntity *view, int b)
{
    return Down(LcFwId::LFM_SetSessionView, view, W(static_cast<uintptr_t>(b)));
}

unsigned LcMsgMap::LFM_SetFont(void *font)
{
    // Only the pointer is kept, so the sender's QFont must outlive its use here. A null font
    // clears the pointer, but the window keeps the font it has and the children are not told.
    m_font = font;
    if (font) {
        if (QWidget *w = Window()) {
            w->setFont(*static_cast<QFont *>(font));
            w->update();
        }
        Down(LcFwId::LFM_SetFont, font);
    }
    return 0;
}

// Notices about changes to entities end at the default. They are not relayed to children, so a
// control that shows entities has to override them.
unsigned LcMsgMap::LFM_AddEntity(_LtEntity *, _LtEntity *)
{
    return 0;
}

unsigned LcMsgMap::LFM_ExchangeEntity(_LtEntity *, _LtEntity *, unsigned)
{
    return 0;
}

unsigned LcMsgMap::LFM_MoveEntity(_LtEntity *, _LtEntity *)
{
    return 0;
}

unsigned LcMsgMap::LFM_LinkEntity(_LtEntity *, _LtEntity *)
{
    return 0;
}

unsigned LcMsgMap::LFM_RemoveEntity(_LtEntity *, _LtEntity *)
{
    return 0;
}

unsigned LcMsgMap::LFM_Cancel(int b)
{
    return Down(LcFwId::LFM_Cancel, W(static_cast<uintptr_t>(b)));
}

unsigned LcMsgMap::LFM_EntityChanged(_LtEntity *, unsigned)
{
    return 0;
}

unsigned LcMsgMap::LFM_Apply(int b)
{
    return Down(LcFwId::LFM_Apply, W(static_cast<uintptr_t>(b)));
}

unsigned LcMsgMap::LFM_UpdateMessage(unsigned message, long wParam)
{
    // The sign of wParam is kept by widening it to a full word; TranslateGenMsg casts it back to
    // long.
    return Up(LcFwId::LFM_UpdateMessage, W(message), W(static_cast<uintptr_t>(wParam)));
}

unsigned LcMsgMap::LFM_UpdateEntityChanged(_LtEntity *entity, unsigned flags)
{
    return Up(LcFwId::LFM_UpdateEntityChanged, entity, W(flags));
}

unsigned LcMsgMap::LFM_UpdateSelectParent(_LtEntity *entity)
{
    QWidget *w = Window();
    // A window without a parent answers 0 directly instead of trying to send.
    return w && w->parentWidget() ? Up(LcFwId::LFM_UpdateSelectParent, entity) : 0;
}

unsigned LcMsgMap::LFM_UpdateNewEntity(_LtEntity *parent, _LtEntityMask *mask, void *context)
{
    return Up(LcFwId::LFM_UpdateNewEntity, parent, mask, context);
}

unsigned LcMsgMap::LFM_UpdateSaveEntity(_LtEntity *entity, void *context)
{
    return Up(LcFwId::LFM_UpdateSaveEntity, entity, context);
}

unsigned LcMsgMap::LFM_UpdateAddEntity(_LtEntity *parent, _LtEntity *entity)
{
    return Up(LcFwId::LFM_UpdateAddEntity, parent, entity);
}

unsigned LcMsgMap::LFM_UpdateMoveEntity(_LtEntity *parent, _LtEntity *entity)
{
    return Up(LcFwId::LFM_UpdateMoveEntity, parent, entity);
}

unsigned LcMsgMap::LFM_UpdateLinkEntity(_LtEntity *parent, _LtEntity *entity)
{
    return Up(LcFwId::LFM_UpdateLinkEntity, parent, entity);
}

// Despite its name this update message does not climb, and neither does LFM_UpdateCancel. A window
// that wants to react must override them itself.
unsigned LcMsgMap::LFM_UpdateOK()
{
    return 0;
}

unsigned LcMsgMap::LFM_UpdateCancel()
{
    return 0;
}

unsigned LcMsgMap::LFM_DestroyWidget(void *window)
{
    // The request climbs although it is not named as an update: by default a window leaves it to
    // those above.
    return Up(LcFwId::LFM_DestroyWidget, window);
}

unsigned LcMsgMap::LFM_ParentNotify(unsigned kind)
{
    QWidget *w = Window();
    // Kind 0 is about fitting into the parent and concerns this window only. Kinds 1 and 2 are
    // relayed to the children, and other kinds are ignored.
    if (kind == 0) {
        QWidget *parent = w ? w->parentWidget() : nullptr;
        if (!parent)
            return LcFw::kNothingToDo;
        if (m_autoResizable) {
            LcApplication *app = LfApp();
            // The margins count as 0 when there is no application object or the metric is
            // negative.
            const int mx = app ? std::max(app->GetMetrics(0), 0) : 0;
            const int my = app ? std::max(app->GetMetrics(1), 0) : 0;
            const QSize size = parent->size();
            // The margin is taken off on both sides. With a parent of 400 by 300 and metrics 4 and
            // 6, the window is placed at 4, 6 with a size of 392 by 288.
            w->setGeometry(mx, my, size.width() - 2 * mx, size.height() - 2 * my);
            w->update();
        }
        return 0;
    }
    if (kind == 1 || kind == 2)
        Down(LcFwId::LFM_ParentNotify, W(kind));
    return 0;
}

unsigned LcMsgMap::LFM_UpdatePreview(unsigned flags)
{
    return Up(LcFwId::LFM_UpdatePreview, W(flags));
}

unsigned LcMsgMap::LFM_GetValue(unsigned, LtData *)
{
    // The answer is 2 and the value is left untouched, so a sender must look at the answer before
    // reading it. LFM_GetControl behaves the same way.
    return 2;
}

unsigned LcMsgMap::LFM_GetControl(unsigned, void **)
{
    return 2;
}

unsigned LcMsgMap::LFM_StatusBar(int, LcStatusBar **out)
{
    // The answer is 0 even though there is no bar, so the null written here is how the sender
    // finds out. The two tool bar operations below follow the same rule.
    if (out)
        *out = nullptr;
    return 0;
}

unsigned LcMsgMap::LFM_ToolBar(int, int, LcBar **out)
{
    if (out)
        *out = nullptr;
    return 0;
}

unsigned LcMsgMap::LFM_GetToolBar(int, LcBar **out)
{
    if (out)
        *out = nullptr;
    return 0;
}

unsigned LcMsgMap::LFM_Menu(int, int)
{
    return 0;
}

unsigned LcMsgMap::LFM_ButtonPress(LcBar *bar, unsigned id)
{
    return Down(LcFwId::LFM_ButtonPress, bar, W(id));
}

unsigned LcMsgMap::LFM_MenuPress(unsigned id)
{
    return Down(LcFwId::LFM_MenuPress, W(id));
}

unsigned LcMsgMap::LFM_ProcessIdle()
{
    return 0;
}

unsigned LcMsgMap::LFM_Refresh(unsigned what, unsigned flags)
{
    return Down(LcFwId::LFM_Refresh, W(what), W(flags));
}

unsigned LcMsgMap::LFM_EntityUserMsg(unsigned id, _LtEntityRef *chain, void *param1, void *param2)
{
    // The direction is part of the id: with the upward bit the message climbs, otherwise it goes
    // to the children. In both cases the answer is 0, so a reply from the parent is not returned.
    if (id & LcFw::kUpward)
        UpEntity(id, chain, param1, param2);
    else if (QWidget *w = Window())
        LfSendEntityMsgToChildren(w, id, chain, nullptr, param1, param2, 0);
    return 0;
}

unsigned LcMsgMap::LFM_GenUserMsg(unsigned id, void *param0, void *param1, void *param2)
{
    // An override that handles an id itself ends its journey by not calling this default.
    if (id & LcFw::kUpward)
        Up(id, param0, param1, param2);
    else
        Down(id, param0, param1, param2);
    return 0;
}

unsigned LcMsgMap::LFM_OnlineHelp(void *)
{
    // The help pop-up comes with the application friend; the widget that
    // owns the window is what it will be asked for.
    if (LcApplication *app = LfApp(); app && Window())
        app->WidgetFromWinObject(Window());
    return 0;
}

unsigned LcMsgMap::LFM_Notify(_LtEntity *, unsigned, void *, char *)
{
    return 0;
}

bool LcMsgMap::DeliverFrameworkMessage(QEvent *event)
{
    // This test makes the cast below valid. Other events leave before the scope is opened.
    if (event->type() != LcFwMessageEvent::MessageType())
        return false;
    // The scope stays open for the whole dispatch, so overrides run inside it, and it closes only
    // after the result is stored.
    LcResourceScope scope;
    auto *message = static_cast<LcFwMessageEvent *>(event);
    // The answer is left in the event object, where a sender that still holds the event can read
    // it.
    message->SetResult(LFM_MsgMapTranslate(message->Record(), message->Id()));
    return true;
}
