/*
 * Carries entity and general messages to a window, its parent or its children as LcFwMessageEvent
 * objects. The public functions check the window and the id's family, fill a record and hand it to
 * Deliver or, for children, to SendToDescendants. A sent message uses a record on the stack and
 * gives back the receiver's result; a queued one needs a record and event that outlive the call,
 * and answers 1 once posted.
 */
#include "Api/LfRouting.h"

#include "Api/LcApplication.h"
#include "Api/LcDialogWindow.h"
#include "Api/LcFwMessageEvent.h"
#include "Utils/LcResourceScope.h"
#include "limemman.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QCoreApplication>
#include <QWidget>

namespace
{

enum class Target
{
    Parent,
    Window
};

// Without an application the failure is still returned by the caller, but no notice goes out.
void Report(unsigned argument, const char *who)
{
    if (LcApplication *app = LfApp())
        app->Notify(LcFw::kNoticeArgument, reinterpret_cast<void *>(static_cast<uintptr_t>(argument)),
                    const_cast<char *>(who), nullptr);
}

// The parent a message from window goes to: a registered dialog's owner
// when it has one, else the window's own parent.
QWidget *ParentTarget(QWidget *window)
{
    if (LcApplication *app = LfApp(); app && app->IsInitialised()) {
        // Quietly: a window that is no dialog is the common case.
        if (LcDialogWindow *dialog = app->DialogFromWinObject(window); dialog && dialog->GetOwner())
            return dialog->GetOwner();
    }
    return window->parentWidget();
}

// Checks the window and the family; reports and answers the failure word.
bool Check(QWidget *window, Target target, unsigned id, unsigned family, const char *who)
{
    // Both tests run before the answer, so a call with a bad window and a bad id gives two
    // notices, 1 and 2. Requiring a parent widget for Target::Parent also keeps ParentTarget from
    // answering null, since that parent is its fallback.
    bool good = true;
    if (!window || (target == Target::Parent && !window->parentWidget())) {
        Report(1, who);
        good = false;
    }
    if (!(id & family)) {
        Report(2, who);
        good = false;
    }
    return good;
}

// The posted bit in the id follows the way of delivery, whatever the caller passed in: set for a
// queued event, cleared for a sent one.
unsigned Deliver(QWidget *target, void *record, unsigned id, int post, _LtEntityRef *postedChain)
{
    if (post) {
        // Qt deletes a posted event after delivery, so it must come from new. The one-node chain
        // goes with it, as the caller returns before the message is read.
        auto *event = new LcFwMessageEvent(record, id | LcFw::kPosted);
        event->AdoptChain(postedChain);
        QCoreApplication::postEvent(target, event);
        return 1;
    }
    LcFwMessageEvent event(record, id & ~LcFw::kPosted);
    QCoreApplication::sendEvent(target, &event);
    return event.Result();
}

// A chain made here for a bare entity is destroyed after a send, but handed to the event after a
// post. A chain given by the caller stays the caller's in both cases.
unsigned SendEntity(Target where, void *window, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                    void *param1, void *param2, int post, const char *who)
{
    LcResourceScope scope;
    auto *w = static_cast<QWidget *>(window);
    if (!Check(w, where, id, LcFw::kEntityFamily, who))
        return LcFw::kFailed;
    LtMessageEntity local{};
    LtMessageEntity *record = &local;
    // Allocated before the chain is made, so that running out of memory leaves nothing to release.
    if (post) {
        record = static_cast<LtMessageEntity *>(LiAllocate(sizeof(LtMessageEntity)));
        if (!record)
            return LcFw::kNoMemory;
    }
    _LtEntityRef *chain = nullptr;
    if (!ref && entity)
        chain = LiEntityRefPrepend(nullptr, entity);
    *record = LtMessageEntity{ref ? ref : chain, param1, param2};
    QWidget *target = where == Target::Parent ? ParentTarget(w) : w;
    const unsigned result = Deliver(target, record, id, post, post ? chain : nullptr);
    if (!post && chain)
        LiEntityRefDestroy(chain);
    return result;
}

unsigned SendGeneral(Target where, void *window, unsigned id, void *param0, void *param1, void *param2,
                     int post, const char *who)
{
    LcResourceScope scope;
    auto *w = static_cast<QWidget *>(window);
    if (!Check(w, where, id, LcFw::kGeneralFamily, who))
        return LcFw::kFailed;
    LtMessageGeneral local{};
    LtMessageGeneral *record = &local;
    if (post) {
        record = static_cast<LtMessageGeneral *>(LiAllocate(sizeof(LtMessageGeneral)));
        if (!record)
            return LcFw::kNoMemory;
    }
    *record = LtMessageGeneral{param0, param1, param2};
    QWidget *target = where == Target::Parent ? ParentTarget(w) : w;
    return Deliver(target, record, id, post, nullptr);
}

// Goes depth first: a child gets the message before its own children do. The results of the
// receivers are not collected.
void SendToDescendants(QWidget *window, void *record, unsigned id, bool deep)
{
    const QList<QWidget *> children = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    // A handler may delete siblings or the child itself, so the list is walked through QPointers,
    // tested before the send and again before going deeper.
    for (const QPointer<QWidget> child : children) {
        if (!child)
            continue;
        LcFwMessageEvent event(record, id);
        QCoreApplication::sendEvent(child, &event);
        if (deep && child)
            SendToDescendants(child, record, id, true);
    }
}

} // namespace

unsigned LfSendEntityMsgToParent(void *window, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                                 void *param1, void *param2, int post)
{
    return SendEntity(Target::Parent, window, id, ref, entity, param1, param2, post,
                      "LfSendEntityMsgToParent");
}

unsigned LfSendEntityMsgToWindow(void *window, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                                 void *param1, void *param2, int post)
{
    return SendEntity(Target::Window, window, id, ref, entity, param1, param2, post,
                      "LfSendEntityMsgToWindow");
}

unsigned LfSendGenMsgToParent(void *window, unsigned id, void *param0, void *param1, void *param2, int post)
{
    return SendGeneral(Target::Parent, window, id, param0, param1, param2, post, "LfSendGenMsgToParent");
}

unsigned LfSendGenMsgToWindow(void *window, unsigned id, void *param0, void *param1, void *param2, int post)
{
    return SendGeneral(Target::Window, window, id, param0, param1, param2, post, "LfSendGenMsgToWindow");
}

unsigned LfSendEntityMsgToChildren(void *window, unsigned id, _LtEntityRef *ref, _LtEntity *entity,
                                   void *param1, void *param2, int deep)
{
    LcResourceScope scope;
    auto *w = static_cast<QWidget *>(window);
    if (!Check(w, Target::Window, id, LcFw::kEntityFamily, "LfSendEntityMsgToChildren"))
        return LcFw::kFailed;
    _LtEntityRef *chain = (!ref && entity) ? LiEntityRefPrepend(nullptr, entity) : nullptr;
    LtMessageEntity record{ref ? ref : chain, param1, param2};
    // Children are reached by direct sends, so the stack record and chain stay valid throughout,
    // and the posted bit is cleared to match.
    SendToDescendants(w, &record, id & ~LcFw::kPosted, deep != 0);
    if (chain)
        LiEntityRefDestroy(chain);
    // This says that the message went round, not how the children answered it; a window without
    // children gives the same status.
    return LcFw::kOk;
}

unsigned LfSendGenMsgToChildren(void *window, unsigned id, void *param0, void *param1, void *param2, int deep)
{
    LcResourceScope scope;
    auto *w = static_cast<QWidget *>(window);
    if (!Check(w, Target::Window, id, LcFw::kGeneralFamily, "LfSendGenMsgToChildren"))
        return LcFw::kFailed;
    LtMessageGeneral record{param0, param1, param2};
    SendToDescendants(w, &record, id & ~LcFw::kPosted, deep != 0);
    return LcFw::kOk;
}
