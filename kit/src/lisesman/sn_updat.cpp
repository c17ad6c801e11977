// Entity updates: one pass uses the tree's change stamp + 1; entities that
// changed (flag m), lie above a change (flag c), are new, failed, asked for
// another update or were invalidated by their class are updated, children
// first; everything else answers "up to date" without calling its class.
#include "sn_updat.h"

#include "sn_class.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_sess.h"
#include "sn_notfy.h"
#include "sn_vars.h"

#include <initializer_list>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kModified = 0x400, kUpdating = 0x4000, kChildChanged = 0x10000;
constexpr LtNat32 kPassRunning = 0x40;
// Tree state flag of a stored tree being read.
constexpr LtNat32 kTreeReading = 0x2;

typedef LtStatus (*UpdateFunc)(LtEntity entity, void *data, LtNat32 flags, LtNat32 *status);
typedef LtStatus (*PurgeFunc)(LtEntity entity, void *data, LtNat32 flags);

LtNat32 g_moduleStatus = 0;

RlEntityNode *Live(LtEntity entity)
{
    RlEntityNode *n = entity ? RlEntityNodeOf(entity) : nullptr;
    return n && n->body && n->applicationWord != kRlDestroyedWord ? n : nullptr;
}

bool NeedsUpdate(const RlEntityNode *n, LtNat32 flags)
{
    const RlEntityBody *b = n->body;
    if (b->updateState == 1)
        return false;
    return (b->flags & (kModified | kChildChanged)) || (flags & 0x80000000) || b->updateState == 3 ||
           b->updateState == 2 || b->updateState == 0 ||
           (b->entityClass && b->updateState < b->entityClass->invalidationStamp);
}

LtStatus UpdateTree(LtEntity entity, LtNat32 stamp, LtNat32 flags, LtNat32 *status, LtNat32 *newest)
{
    *status = 1;
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    RlEntityBody *b = n->body;
    if (b->updateState > *newest)
        *newest = b->updateState;
    if (b->flags & kRlFlagHeaderOnly)
        return 0;
    if (b->flags & kUpdating)
        return kRefused;
    if (!NeedsUpdate(n, flags)) {
        *status = 8;
        return 0;
    }
    b->flags |= kUpdating;
    *status = 0;
    LtStatus result = 0;
    _LtEntityClass *c = b->entityClass;
    auto update = c ? reinterpret_cast<UpdateFunc>(RlEntityClassCallback(c, RlClassUpdate)) : nullptr;
    const bool link = c && RlEntityClassCallback(c, RlClassLinkTarget) && b->privateData;
    if (!link) {
        auto children =
            c ? reinterpret_cast<RlClassChildrenFunc>(RlEntityClassCallback(c, RlClassChildren)) : nullptr;
        if (children && b->privateData && !(c->flags & 0x2)) {
            LtEntityRef list = nullptr;
            if (children(entity, b->privateData, reinterpret_cast<void *>(5), 0x1000000, &list) > 0)
                for (LtEntityRef cell = list; cell; cell = cell->next) {
                    RlEntityNode *child = Live(cell->entity);
                    if (!child || !NeedsUpdate(child, flags))
                        continue;
                    LtNat32 childStatus = 0;
                    result |= UpdateTree(cell->entity, stamp, flags, &childStatus, newest);
                    *status |= childStatus;
                }
            RlEntityRefListFree(list);
        }
    } else if (!update) {
        LtEntity target = RlEntityResolveLink(entity, entity, 0, nullptr);
        LtNat32 targetStatus = 0;
        if (target && UpdateTree(target, stamp, flags, &targetStatus, newest) == 0)
            *status |= 4;
    }
    if (!update) {
        *status |= ((b->flags & kModified) || b->updateState == 3) ? 4 : 0x10;
    } else {
        const bool locked = RlRenderQueueLockForEdit && RlRenderQueueLockForEdit(0) == 0;
        LtNat32 word = 0;
        if (c->flags & 0x2) {
            const LtNat32 saved = g_moduleStatus;
            g_moduleStatus = 0;
            result |= update(entity, b->privateData, flags, &word);
            word |= g_moduleStatus;
            g_moduleStatus = saved;
            *status |= word;
        } else {
            const LtNat32 fromChildren = *status;
            result |= update(entity, b->privateData, flags, &word);
            *status = word | fromChildren;
        }
        if (word & 6) {
            LtData name{};
            name.type = LtTypeString;
            name.value.str = RlEntityNameText(entity, 0);
            RlSessionNotifyDispatch(nullptr, 1, 117, nullptr, &name, 1);
        }
        if (locked)
            RlRenderQueueUnlockForEdit();
    }
    // The node may have gone in the callback.
    if (!Live(entity))
        return result | kRefused;
    if (*status & 1) {
        RlSessionTrace(nullptr,
                       *status == 1 ? "Update of \"%s\" failed\n" : "Update of \"%s\" was incomplete\n",
                       RlEntityNameText(entity, 0));
        b->updateState = 0;
    } else if (*status & 2) {
        b->updateState = 2;
        *newest = stamp;
    } else if (*status & 4) {
        b->updateState = stamp;
        *newest = stamp;
    } else if (*status & 8) {
        if (b->updateState == 3) {
            b->updateState = stamp;
            *newest = stamp;
        }
    } else if (*status & 0x10) {
        b->updateState = 1;
        if (*newest < 1)
            *newest = 1;
    }
    if (*newest == stamp && c)
        c->lastUpdateStamp = stamp;
    b->flags &= ~(kModified | kUpdating | kChildChanged);
    return result;
}

} // namespace

LtNat32 RlEntityUpdate(LtEntity entity, LtNat32 flags, LtNat32 *status)
{
    if (status)
        *status = 0;
    if (!Live(entity))
        return 0;
    // A tree half read holds entities without their content yet: nothing
    // is updated until the read is over.
    if (RlEntityTreeStateFlags() & kTreeReading)
        return 3;
    const bool outermost = !(RlEntityTreeStateFlags() & kPassRunning);
    if (outermost) {
        RlEntityTreeUpdateStateFlags(0x40000000 | kPassRunning);
        g_moduleStatus = 0;
    }
    const LtNat32 stamp = RlEntityTreeChangeStamp() + 1;
    LtNat32 newest = 0, word = 0;
    UpdateTree(entity, stamp, flags, &word, &newest);
    g_moduleStatus |= word;
    if (outermost) {
        if (newest == stamp)
            RlEntityTreeSetChangeStamp(stamp);
        RlEntityTreeUpdateStateFlags(0x80000000 | kPassRunning);
    }
    if (status)
        *status = word;
    return newest;
}

LtStatus RlEntityPurge(LtEntity entity, LtNat32 flags)
{
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    if (n->body->flags & kRlFlagHeaderOnly) {
        RlEntityTellHeaderOnly(entity, "LiEntityPurge()");
        return kRefused;
    }
    auto purge = reinterpret_cast<PurgeFunc>(RlEntityClassCallback(n->body->entityClass, RlClassPurge));
    if (!purge) {
        RlEntityNode *t = Live(RlEntityResolveLink(entity, entity, 1, nullptr));
        if (t && t != n) {
            n = t;
            purge = reinterpret_cast<PurgeFunc>(RlEntityClassCallback(n->body->entityClass, RlClassPurge));
        }
    }
    return purge ? purge(n->handle, n->body->privateData, flags) : 0;
}

namespace
{

LtStatus NotifyRight(LtEntity entity, LtNat32 right, bool internal)
{
    if (!internal) {
        LtData args[2] = {};
        args[0].type = LtTypeString;
        args[0].value.str = RlEntityNameText(entity, 0);
        args[1].type = LtTypeNat32;
        args[1].value.n32 = right;
        RlSessionNotifyDispatch(nullptr, 0, 100, nullptr, args, 2);
    }
    return 0x20000402;
}

// The generic actions that read or set a variable.
LtStatus VariableAction(LtEntity entity, LtNat32 number, LtData *arguments)
{
    const LtNat32 variable = arguments[0].value.n32;
    if (number <= 8) {
        void *target = arguments[1].value.ptr;
        if (!target)
            return (variable & 0x10000) ? 0 : kRefused;
        LtData value{};
        const LtStatus status = RlEntityGetVariable(entity, variable, &value);
        if (status & 2)
            return status;
        if (number == 6)
            *static_cast<LtNat32 *>(target) = value.value.n32;
        else if (number == 7)
            *static_cast<double *>(target) = value.value.d;
        else
            *static_cast<void **>(target) = value.value.ptr;
        return 0;
    }
    LtData value = arguments[1];
    value.type = number == 0x8003 ? LtTypeInt32 : number == 0x8004 ? LtTypeDouble : LtTypeGenericPtr;
    return RlEntitySetVariable(entity, variable, &value);
}

} // namespace

LtStatus RlEntityAction(LtEntity entity, LtNat32 code, LtData *arguments)
{
    if (entity && !Live(entity))
        return kRefused;
    if (!entity) {
        _LtEntityClass *c = RlEntityClassFind(code >> 20);
        auto make =
            c ? reinterpret_cast<LtEntity (*)()>(RlEntityClassCallback(c, RlClassDefaultEntity)) : nullptr;
        entity = make ? make() : nullptr;
        if (!Live(entity))
            return kRefused;
    }
    RlEntityNode *n = Live(entity);
    const bool internal = code & 0x10000;
    const LtNat32 number = code & 0xFFF, classNumber = code >> 20;
    // Flag i without asking the class.
    if (classNumber == 0 && number == 0xC && (code & 0x8000) && arguments && !arguments[0].value.ptr &&
        arguments[1].value.n32 <= 1) {
        if (!internal) {
            if (arguments[1].value.n32)
                n->body->flags |= kRlFlagBorrowed;
            else
                n->body->flags &= ~kRlFlagBorrowed;
        }
        return 0;
    }
    // The class that answers: the entity's own, else (unless asked for the
    // entity itself) what its links lead to.
    RlEntityNode *answering = nullptr;
    if (n->body->entityClass && n->body->entityClass->number == classNumber &&
        RlEntityClassCallback(n->body->entityClass, RlClassAction))
        answering = n;
    if (!answering) {
        RlEntityNode *t = (code & 0x80000) ? n : Live(RlEntityResolveLink(entity, entity, 1, nullptr));
        if (t && t->body->entityClass && (!classNumber || t->body->entityClass->number == classNumber) &&
            RlEntityClassCallback(t->body->entityClass, RlClassAction))
            answering = t;
    }
    if (!answering)
        return kRefused;
    const LtNat32 access = (code & 0x20000) ? 0x20000 : 0;
    if (RlEntityCheckAccess(entity, 4, access) != 4)
        return NotifyRight(entity, 4, internal);
    if (RlEntityCheckAccess(entity, 2, access) == 2) {
        code &= ~LtNat32(0x20000);
    } else {
        if (code & 0x8000)
            return NotifyRight(entity, 2, internal);
        code |= 0x20000;
    }
    // The journal is not kept in this build; the bit is taken off.
    code &= ~LtNat32(0x40000);
    if (n->body->flags & kRlFlagHeaderOnly) {
        RlEntityTellHeaderOnly(entity, "LiEntityAction");
        return kRefused;
    }
    RlEntityUpdate(entity, 0, nullptr);
    auto action = reinterpret_cast<RlClassActionFunc>(
        RlEntityClassCallback(answering->body->entityClass, RlClassAction));
    LtStatus status = 0;
    if (classNumber || internal) {
        status = action(answering->handle, answering->body->privateData, code, arguments);
    } else if ((number >= 6 && number <= 8 && !(code & 0x8000)) ||
               ((code & 0x8000) && number >= 3 && number <= 5)) {
        if (!arguments)
            return kRefused;
        status = VariableAction(entity, (code & 0x8000) ? 0x8000 | number : number, arguments);
    } else if ((code & 0x8000) && number == 0x10) {
        status = action(answering->handle, answering->body->privateData, code, arguments);
        if (status == 0x8000000)
            status = 0;
        if (!(status & 2) && arguments) {
            const bool active = arguments[0].value.n32 & 1;
            if (active)
                n->body->flags &= ~LtNat32(0x100000);
            else
                n->body->flags |= 0x100000;
        }
    } else {
        status = action(answering->handle, answering->body->privateData, code, arguments);
    }
    if (status & 2)
        return status;
    if ((code & 0x8000) && !internal && status == 0)
        RlEntityMarkChanged(entity);
    return status;
}

LtNat32 LiEntityUpdate(LtEntity entity, LtNat32 flags)
{
    RlSessionFuncScope lock(0x17020E);
    return lock ? RlEntityUpdate(entity, flags, nullptr) : 0;
}

LtStatus LiEntityPurge(LtEntity entity, LtNat32 flags)
{
    RlSessionFuncScope lock(0x17021A);
    return lock ? RlEntityPurge(entity, flags) : kRefused;
}
