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
#include "sn_utils.h"
#include "sn_vars.h"

#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <vector>

// The image module's reader: from an open file, or by name without one.
LI_EXPORT LtImage LiImageReadFromFile(FILE *file, const char *fileName);

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kModified = 0x400, kUpdating = 0x4000, kChildChanged = 0x10000;
constexpr LtNat32 kPassRunning = 0x40;
// Tree state flag of a stored tree being read.
constexpr LtNat32 kTreeReading = 0x2;

typedef LtStatus (*UpdateFunc)(LtEntity entity, void *data, LtNat32 flags, LtNat32 *status);
typedef LtStatus (*PurgeFunc)(LtEntity entity, void *data, LtNat32 flags);

// The status words gathered by the update pass this thread runs: threads
// each run passes of their own at once.
thread_local LtNat32 g_moduleStatus = 0;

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
    // Threads updating entities of one class at once each stamp it.
    if (*newest == stamp && c)
        std::atomic_ref<LtNat32>(c->lastUpdateStamp).store(stamp, std::memory_order_relaxed);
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
    // The outermost pass takes a stamp of its own, which a pass another
    // thread runs at once is not given too; passes nested in it stamp
    // with the same one. A pass that updated nothing gives it back.
    static thread_local LtNat32 passStamp = 0;
    if (outermost)
        passStamp = RlEntityTreeChangeStampTake();
    const LtNat32 stamp = passStamp;
    LtNat32 newest = 0, word = 0;
    UpdateTree(entity, stamp, flags, &word, &newest);
    g_moduleStatus |= word;
    if (outermost) {
        if (newest != stamp)
            RlEntityTreeChangeStampGiveBack(stamp);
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

// Call bits of action codes.
constexpr LtNat32 kInternal = 0x10000, kJournalled = 0x40000;
constexpr LtNat32 kIcon = 0x8040;
// Search for an image file: the image list and list 0, any image kind,
// remembered, the application asked when nothing is found; it must exist.
constexpr LtNat32 kImageSearch = 0x51A01;

// Ends the journal statement the caller opened for a journalled call, on
// every way out of the call, so that the caller's next statement starts on
// a line of its own.
class JournalRecord
{
public:
    explicit JournalRecord(bool journalled) : m_journalled(journalled) {}
    ~JournalRecord()
    {
        if (m_journalled)
            LiJournalEnd();
    }
    JournalRecord(const JournalRecord &) = delete;
    JournalRecord &operator=(const JournalRecord &) = delete;

private:
    bool m_journalled;
};

// Writes the arguments of a generic action the dispatcher carries out
// itself into the journal statement the call opened (nothing is written
// when none is open): variable codes as bit fields, integers, doubles and
// pointers by their own writers; a 32-bit or double out pointer has no
// text of its own.
void JournalArguments(LtNat32 number, const LtData *arguments)
{
    if (!arguments)
        return;
    const LtNat32 code = arguments[0].value.n32;
    switch (number) {
    case 6:
        LiJournalBitfield(code);
        LiJournalInt32Ptr(arguments[1].value.ptr);
        break;
    case 7:
        LiJournalBitfield(code);
        LiJournalDoublePtr(arguments[1].value.ptr);
        break;
    case 8:
        LiJournalBitfield(code);
        LiJournalGenericPtr(arguments[1].value.ptr);
        break;
    case 0x8002:
        LiJournalGenericPtr(arguments[1].value.ptr);
        break;
    case 0x8003:
        LiJournalBitfield(code);
        LiJournalInt32(arguments[1].value.i32);
        break;
    case 0x8004:
        LiJournalBitfield(code);
        LiJournalDouble(arguments[1].value.d);
        break;
    case 0x8005:
        LiJournalBitfield(code);
        LiJournalGenericPtr(arguments[1].value.ptr);
        break;
    default:
        break;
    }
}

// Gives an entity that shares its content (flag i) content of its own:
// its parent makes it (action 0x800C with the entity), or, without a
// parent, the entity takes over what it leads to.
LtStatus GiveOwnContent(RlEntityNode *n)
{
    if (n->parent) {
        LtData arguments[2] = {RlDataPointer(n->handle), RlDataNat32(0)};
        return RlEntityAction(n->parent->handle, 0x800C, arguments);
    }
    return RlEntityAssign(n->handle, nullptr, 0);
}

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

// Sets an entity's icon from an image file (action 0x8002: file name or
// none, open file or none). A class that takes the action itself does so; otherwise
// the icon is cleared, the image is read from the open file or from the
// file the session's search finds, and it becomes the icon.
LtStatus IconFromImage(RlEntityNode *answering, RlClassActionFunc action, LtEntity entity, LtNat32 code,
                       LtData *arguments)
{
    code &= ~kJournalled;
    const LtStatus asked =
        action(answering->handle, answering->body->privateData, code | kInternal, arguments);
    if (asked != 2)
        return (asked & 2) ? asked : action(answering->handle, answering->body->privateData, code, arguments);
    const LtData none = RlDataPointer(nullptr);
    RlEntitySetVariable(entity, kIcon, &none);
    // No arguments: neither a name nor an open file.
    auto *open = arguments ? static_cast<FILE *>(arguments[1].value.ptr) : nullptr;
    const char *path = arguments ? arguments[0].value.str : nullptr;
    if (!open) {
        if (LtStatus found = RlSessionFindFile(path, kImageSearch, nullptr, nullptr, &path); found & 2)
            return found;
    }
    LtImage image = LiImageReadFromFile(open, path);
    if (!image)
        return kRefused;
    const LtData icon = RlDataPointer(image);
    const LtStatus status = RlEntitySetVariable(entity, kIcon, &icon);
    if ((status & 2))
        LiImageDestroy(image);
    return status;
}

} // namespace

LtStatus RlEntityAction(LtEntity entity, LtNat32 code, LtData *arguments)
{
    JournalRecord record(code & kJournalled);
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
    const bool internal = code & kInternal;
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
    // A change to content the entity shares with another is made to
    // content of its own.
    if ((code & 0x8000) && !internal && (n->body->flags & kRlFlagBorrowed)) {
        if (GiveOwnContent(n) & 2)
            return kRefused;
        if (!(n = Live(entity)))
            return kRefused;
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
    if (n->body->flags & kRlFlagHeaderOnly) {
        RlEntityTellHeaderOnly(entity, "LiEntityAction");
        return kRefused;
    }
    RlEntityUpdate(entity, 0, nullptr);
    auto action = reinterpret_cast<RlClassActionFunc>(
        RlEntityClassCallback(answering->body->entityClass, RlClassAction));
    // What a class carries out reaches it with the journal bit, so that it
    // records its own arguments; the generic actions carried out here
    // record theirs themselves and pass no journal bit on.
    const bool generic = !classNumber && !internal;
    const LtNat32 plain = (code & 0x8000) | number;
    LtStatus status = 0;
    if (!generic) {
        status = action(answering->handle, answering->body->privateData, code, arguments);
    } else if ((number >= 6 && number <= 8 && !(code & 0x8000)) ||
               ((code & 0x8000) && number >= 3 && number <= 5)) {
        if (!arguments)
            return kRefused;
        if (code & kJournalled)
            JournalArguments(plain, arguments);
        status = VariableAction(entity, plain, arguments);
    } else if (plain == 0x8002) {
        if (code & kJournalled)
            JournalArguments(plain, arguments);
        status = IconFromImage(answering, action, entity, code, arguments);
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
