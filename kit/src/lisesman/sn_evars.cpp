// Entity variables: the generic variables every entity answers, the checks
// made before a class sees a request, and what a change sets off (change
// marking and notification 114).
#include "sn_evars.h"

#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_strng.h"
#include "sn_updat.h"
#include "sn_udata.h"
#include "sn_vars.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

LI_EXPORT LtNat32 RlArchiveRootGetFlags(LtEntity entity);
LI_EXPORT int RlArchiveAnyProtected();

namespace
{

// Both values have bit 2 set, the bit that every `s & 2` test below takes as failure. A bare 2 is
// kept apart from them: it is the status for a class that gives no answer, so some callers fall
// back to another source on exactly 2 and pass other failures on.
constexpr LtStatus kRefused = 0x20000012, kAccessRefused = 0x20000402;
constexpr LtNat32 kTypeBitfield = 39;
// Of the entity's flags a request can change just the bits in this mask; the mark is one of them
// and gets its own treatment in the flags case.
constexpr LtNat32 kSettableFlags = 0x0F021BFF, kMark = 0x1000;
// These modify a request and lie within bits 16 to 19, between the variable number below them and
// the class number from bit 20 up. In 0x00588048, for example, the class is 5, the variable
// 0x8048, and kSelf is set.
constexpr LtNat32 kInternal = 0x10000, kSelf = 0x80000, kNoWrite = 0x20000;
constexpr LtNat32 kTypeDoublePoint = 42;
// Class variables the tree asks for: the entity's icon and the two
// corners of its bounds.
constexpr LtNat32 kIconVariable = 0x8040, kLowCorner = 0x8048, kHighCorner = 0x8049;
// The message table entity names refer to.
constexpr LtNat32 kNameTable = 1;

typedef LtEntity (*DefaultEntityFunc)();

// Gives the node only while the entity can be used: it has a body and does not carry the destroyed
// word. Callers dereference `body` without a further test, so a handle has to pass through here
// first, also one that came from resolving a link.
RlEntityNode *Live(LtEntity entity)
{
    RlEntityNode *n = entity ? RlEntityNodeOf(entity) : nullptr;
    return n && n->body && n->applicationWord != kRlDestroyedWord ? n : nullptr;
}

// Sends notification 100 with the entity's name and the missing right, then hands back the access
// status, so that a caller can refuse in a single return statement.
LtStatus RefuseRight(LtEntity entity, LtNat32 right)
{
    RlSessionNotify(0, 100, {RlDataText(RlEntityNameText(entity, 0)), RlDataNat32(right)});
    return kAccessRefused;
}

LtStatus RefuseHeaderOnly(LtEntity entity, const char *call)
{
    RlEntityTellHeaderOnly(entity, call);
    return kRefused;
}

// Reads through the body, so the node must have come from Live.
bool HeaderOnly(const RlEntityNode *n)
{
    return n->body->flags & kRlFlagHeaderOnly;
}

// The entity a class-less call stands for: the default entity of the class
// the code names.
LtEntity DefaultEntity(LtNat32 code)
{
    // A class that is not found, or that has no default entity callback, gives none, and both
    // variable calls then refuse the request.
    _LtEntityClass *c = RlEntityClassFind(code >> 20);
    auto make =
        c ? reinterpret_cast<DefaultEntityFunc>(RlEntityClassCallback(c, RlClassDefaultEntity)) : nullptr;
    return make ? make() : nullptr;
}

// The entity whose class answers the code, and its callback of the slot;
// none when no class does.
RlEntityNode *AnsweringClass(LtEntity entity, LtNat32 code, LtNat32 slot, LtFunc *callback)
{
    *callback = nullptr;
    RlEntityNode *n = Live(entity);
    if (!n)
        return nullptr;
    const LtNat32 number = code >> 20;
    // The entity's own class has first claim when its number matches. If it lacks the callback the
    // search ends here and the link is not followed.
    if (n->body->entityClass && n->body->entityClass->number == number) {
        *callback = RlEntityClassCallback(n->body->entityClass, slot);
        return *callback ? n : nullptr;
    }
    RlEntityNode *t = n;
    // No match on the entity itself: the entity its link stands for is tried, unless kSelf forbids
    // following it. Class number 0 accepts whatever class is found there, while any other number
    // must be equal.
    if (!(code & kSelf))
        t = Live(RlEntityResolveLink(entity, entity, 1, nullptr));
    if (!t || !t->body->entityClass || (number && t->body->entityClass->number != number))
        return nullptr;
    *callback = RlEntityClassCallback(t->body->entityClass, slot);
    return *callback ? t : nullptr;
}

// Change marking and notification 114 after a change.
void Changed(LtEntity entity, LtNat32 code)
{
    // The entity is looked up again because a class callback may have run since the caller's own
    // check. State flag 0x200 suppresses both the marking and the notification.
    if ((RlEntityTreeStateFlags() & 0x200) || !Live(entity))
        return;
    RlEntityMarkChanged(entity);
    // The modifier bits are taken out of the reported code, so listeners see the same code however
    // the request was made: 0x28020 is reported as 0x8020.
    RlSessionNotify(1, 114,
                    {RlDataNat32(code & ~LtNat32(0xF0000)), RlDataText(RlEntityNameText(entity, 0)),
                     RlDataPointer(entity)});
}

bool ReadOnlyArchiveAbove(const RlEntityNode *n)
{
    // Spares the walk up the tree when no archive is protected at all.
    if ((!RlArchiveAnyProtected()))
        return false;
    // The walk starts at the node itself, so an entity that is its own root is tested too.
    for (; n; n = n->parent)
        if (RlArchiveRootGetFlags(n->handle) & 1)
            return true;
    return false;
}

// A 32-bit integer is taken for an unsigned one: action 0x8003 sets
// variables from a signed integer.
LtStatus BadType(const LtData *value, LtNat32 expected)
{
    // A non-zero result means the value cannot be used. A missing value counts as a bad type,
    // which lets the callers read `value` freely after this check.
    if (!value)
        return kRefused;
    if (value->type == expected || (expected == LtTypeNat32 && value->type == LtTypeInt32))
        return 0;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value->type, expected, 0u);
    return kRefused;
}


// A class's variable callback for the entity, none when the class has none.
template <typename Func>
Func ClassCallback(const RlEntityNode *n, LtNat32 slot)
{
    // The cast is unchecked, so `Func` must be the signature that belongs to the slot.
    _LtEntityClass *c = n->body->entityClass;
    return c ? reinterpret_cast<Func>(RlEntityClassCallback(c, slot)) : nullptr;
}

// A class that is absent or has no get callback yields the same 2 as a callback that does not know
// the variable. The output is emptied first, so it holds no older value in those cases.
LtStatus ClassGet(const RlEntityNode *n, LtNat32 code, LtData *out)
{
    *out = LtData{};
    auto get = ClassCallback<RlClassGetVariableFunc>(n, RlClassGetVariable);
    return get ? get(n->handle, n->body->privateData, code, out) : 2;
}

// The bounds' corners as the class gives them: the high corner is read
// first, then the low one.
LtStatus ClassBounds(const RlEntityNode *n, double low[3], double high[3])
{
    LtData d{};
    // A class that does not answer has no bounds to give.
    if (LtStatus s = ClassGet(n, kHighCorner, &d); s & 2)
        return s == 2 ? kRefused : s;
    std::memcpy(high, d.value.v, 3 * sizeof(double));
    if (LtStatus s = ClassGet(n, kLowCorner, &d); s & 2)
        return s == 2 ? kRefused : s;
    std::memcpy(low, d.value.v, 3 * sizeof(double));
    return 0;
}

// The message a name refers to when it is exactly a message reference,
// else 0.
LtNat32 NameMessage(const char *name)
{
    const char *rest = nullptr;
    const LtNat32 id = RlNameToMessageId(name, nullptr, &rest);
    // Text left over after the reference means the name is more than a reference, as when a suffix
    // follows it, and so it counts as plain text.
    return rest ? 0 : id;
}

// Position (0x8020): moves both corners of the bounds so that their centre
// is the new point. With the internal bit the class is only told, without
// value, that the corners are set.
LtStatus MovePosition(RlEntityNode *t, LtNat32 code, const LtData *value)
{
    auto set = ClassCallback<RlClassSetVariableFunc>(t, RlClassSetVariable);
    if (!set)
        return kRefused;
    // This path checks no right and reads no bounds. Both corners are announced even if the first
    // call fails, and the statuses are combined; those without the failure bit become 0.
    if (code & kInternal) {
        LtStatus status = set(t->handle, t->body->privateData, kLowCorner | kInternal, nullptr);
        status |= set(t->handle, t->body->privateData, kHighCorner | kInternal, nullptr);
        return status & 2 ? status : 0;
    }
    // The right is asked of the entity that is moved, which may be the target of a link, and the
    // refusal names that entity.
    if (RlEntityCheckAccess(t->handle, 2, (code & kNoWrite) ? 0x20000 : 0) != 2)
        return RefuseRight(t->handle, 2);
    double low[3], high[3];
    if (LtStatus s = ClassBounds(t, low, high); s & 2)
        return s;
    LtData corner[2] = {};
    for (int i = 0; i < 3; ++i) {
        // Each axis moves by the distance from the old centre to the new point, so the size stays
        // the same. With bounds 0 to 4 and a new position of 10 the shift is 10 - 2 = 8, giving 8
        // to 12.
        const double shift = value->value.v[i] - (low[i] + high[i]) / 2;
        corner[0].value.v[i] = low[i] + shift;
        corner[1].value.v[i] = high[i] + shift;
    }
    corner[0].type = corner[1].type = kTypeDoublePoint;
    // The low corner goes first, and a failure there returns before the high corner is touched.
    if (LtStatus s = set(t->handle, t->body->privateData, kLowCorner, &corner[0]); s & 2)
        return s;
    if (LtStatus s = set(t->handle, t->body->privateData, kHighCorner, &corner[1]); s & 2)
        return s;
    return 0;
}

// Name by message id (0x801D): 0 turns a message-reference name into its
// plain text; n names the entity by message n of the names' table, unique
// among its siblings.
LtStatus NameByMessage(RlEntityNode *t, LtNat32 code, LtNat32 message, bool *changed)
{
    *changed = false;
    if (RlEntityCheckAccess(t->handle, 2, (code & kNoWrite) ? 0x20000 : 0) != 2)
        return RefuseRight(t->handle, 2);
    // Copied, not pointed to, because the rename below replaces the name that is compared with it
    // afterwards.
    const std::string before = t->name ? t->name : "";
    // The marker alone turns a message-reference name into its text.
    char name[16] = "\x01";
    if (message != 0)
        if (LtStatus s = RlMessageIdToName(kNameTable, message, name); s & 2)
            return s;
    // The present parent is passed along, so the entity is renamed where it stands in the tree.
    const RlEntityNode *parent = t->parent;
    if (LtStatus s = RlEntityRename(t->handle, parent ? parent->handle : nullptr, name); s & 2)
        return s;
    *changed = !t->name || before != t->name;
    return 0;
}
} // namespace

// Handles the numbers that do not need a class's own set callback, except that the position is
// passed on to the class as two corners. The table settles which numbers can be set and with what
// type, before any right is checked. Cases that break out of the switch end in Changed; those that
// return have nothing to report or leave it to the rename.
LtStatus RlEntitySetVariableGeneric(LtEntity entity, LtNat32 code, const LtData *value)
{
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    // The low twelve bits drop the writable bit 0x8000 and the modifiers, so 0x8020 and 0x18020
    // both become number 0x20.
    const LtNat32 number = code & 0xFFF;
    struct Expect
    {
        LtNat32 number, type;
    };
    static const Expect kTypes[] = {
        {0x1, LtTypeString}, {0x3, LtTypeGenericPtr}, {0x9, kTypeBitfield}, {0xC, LtTypeNat32},
        {0xD, LtTypeNat32},  {0xE, LtTypeNat32},      {0x1D, LtTypeNat32},  {0x20, kTypeDoublePoint},
    };
    // Zero stands for a number that is not in the table, so a new settable variable needs an entry
    // here as well as a case below.
    LtNat32 expected = 0;
    for (const Expect &e : kTypes)
        if (e.number == number)
            expected = e.type;
    if (!expected)
        return kRefused;
    // This comes before the internal bit is looked at, so even an internal request must bring a
    // value of the right type.
    if (BadType(value, expected))
        return kRefused;
    // From 7 on the entity a link stands for is set, unless the code asks
    // for the entity itself.
    RlEntityNode *t = n;
    if (number >= 7 && !(code & kSelf) && !(t = Live(RlEntityResolveLink(entity, entity, 1, nullptr))))
        return kRefused;
    // The position is handled ahead of the internal exit below, because the class has to hear of
    // it even then.
    if (number == 0x20) {
        if (LtStatus s = MovePosition(t, code, value); s & 2)
            return s;
        if (!(code & kInternal))
            Changed(entity, code);
        return 0;
    }
    if (code & kInternal)
        return 0;
    const LtNat32 access = (code & kNoWrite) ? 0x20000 : 0;
    switch (number) {
    case 0x1: {
        if (RlEntityCheckAccess(entity, 2, access) != 2)
            return RefuseRight(entity, 2);
        const char *name = value->value.str;
        if (!name || !*name)
            return kRefused;
        const RlEntityNode *parent = n->parent;
        // The rename's status is returned as it is, and Changed is not called from here for a
        // plain rename.
        return RlEntityRename(entity, parent ? parent->handle : nullptr, name);
    }
    case 0x3:
        n->applicationWord = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(value->value.ptr));
        break;
    case 0x9: {
        const LtNat32 v = value->value.n32, settable = v & kSettableFlags;
        // Setting the mark by itself asks for no right. As soon as another settable bit is
        // involved, right 0x10 is needed and no root above may be read-only.
        if (settable != kMark) {
            if (RlEntityCheckAccess(entity, 0x10, 0) != 0x10)
                return RefuseRight(entity, 16);
            if (ReadOnlyArchiveAbove(n))
                return RefuseRight(entity, 2);
        }
        LtNat32 &flags = n->body->flags;
        // The two top bits choose the operation: 0x40000000 adds, 0x80000000 removes, neither
        // replaces all settable bits. From flags 3, the value 0x40000004 gives 7, 0x80000001 gives
        // 2 and a plain 4 gives 4. Adding wins if both are set, and bits outside the settable mask
        // keep their state.
        if (v & 0x40000000)
            flags |= settable;
        else if (v & 0x80000000)
            flags &= ~settable;
        else
            flags = (flags & ~kSettableFlags) | settable;
        // The mark alone is a note, no change.
        if (settable == kMark)
            return 0;
        break;
    }
    case 0xC:
        if (RlEntityCheckAccess(entity, 2, access) != 2)
            return RefuseRight(entity, 2);
        // The id has sixteen bits, so higher bits of the value are dropped: 0x12345 is stored as
        // 0x2345.
        n->body->id = static_cast<uint16_t>(value->value.n32);
        break;
    case 0xD:
        // The low 22 bits of the owner word can be changed only when those bits of the current
        // user are 0; the access rights of the entity are not consulted.
        if ((RlSessionCurrentUser() & 0x3FFFFF) != 0)
            return RefuseRight(entity, 0x20);
        n->body->owner = (n->body->owner & ~LtNat32(0x3FFFFF)) | (value->value.n32 & 0x3FFFFF);
        break;
    case 0xE:
        if (RlEntityCheckAccess(entity, 0x10, 0) != 0x10)
            return RefuseRight(entity, 16);
        // The other part of the owner word occupies the ten bits from 22 up. A value of 3 beside a
        // low part of 5 gives 0xC00005; the shift drops anything above ten bits.
        n->body->owner = (n->body->owner & 0x3FFFFF) | (value->value.n32 << 22);
        break;
    case 0x1D: {
        bool changed = false;
        if (LtStatus s = NameByMessage(t, code, value->value.n32, &changed); s & 2)
            return s;
        // A name that came out the same is a success without change marking or notification.
        if (!changed)
            return 0;
        break;
    }
    default:
        return kRefused;
    }
    Changed(entity, code);
    return 0;
}

LtStatus RlEntityGetVariableGeneric(LtEntity entity, LtNat32 code, LtData *out)
{
    *out = LtData{};
    RlEntityNode *self = Live(entity);
    if (!self)
        return kRefused;
    // An internal read succeeds with the output left empty.
    if (code & kInternal)
        return 0;
    const LtNat32 number = code & 0xFFF;
    // From 7 on the entity a link stands for answers, unless asked for
    // the entity itself.
    LtEntity e = entity;
    if (number >= 7 && !(code & kSelf)) {
        e = RlEntityResolveLink(entity, entity, 1, nullptr);
        if (!Live(e))
            return kRefused;
    }
    // Cannot be none here: either the link's target has just been checked, or `e` is still the
    // entity checked at the top.
    RlEntityNode *n = Live(e);
    _LtEntityClass *c = n->body->entityClass;
    switch (number) {
    case 0x2:
        *out = RlDataPointer(self->parent ? self->parent->handle : nullptr);
        return 0;
    case 0x4:
    case 0x6:
        *out = RlDataPointer(RlEntityResolveLink(entity, entity, number == 0x6, nullptr));
        return 0;
    case 0x5:
        if (HeaderOnly(self))
            return RefuseHeaderOnly(entity, "LiEntityGetVariable()");
        // The update runs before the private data is read, so that the pointer handed out is the
        // one in place after it.
        RlEntityUpdate(entity, 0, nullptr);
        *out = RlDataPointer(self->body->privateData);
        return 0;
    case 0x7: {
        RlEntityNode *top = n;
        // The root is given only if it has an archive name; number 0x1B below gives the root in
        // either case.
        while (top->parent)
            top = top->parent;
        *out = RlDataPointer(RlArchiveRootGetName(top->handle) ? top->handle : nullptr);
        return 0;
    }
    case 0x8:
    case 0x22:
        *out = RlDataText(RlEntityGetPath(e, number == 0x22));
        return 0;
    case 0xA:
        *out = RlDataNat32(RlEntityCheckAccess(e, 0x1F, 0), kTypeBitfield);
        return 0;
    case 0xB: {
        LtNat32 count = 0;
        // The count is not stored, so each request walks the whole list of cells.
        for (RlEntityNodeCell *cell = n->body->nodes; cell; cell = cell->next)
            ++count;
        *out = RlDataNat32(count);
        return 0;
    }
    case 0xF:
        *out = RlDataNat32(n->body->referrers);
        return 0;
    // Classes numbered below kRlBuiltInClasses are not handed out and read as none; their number
    // and name can still be had through 0x11 and 0x12.
    case 0x10:
        *out = RlDataPointer(c && c->number >= kRlBuiltInClasses ? c : nullptr);
        return 0;
    case 0x11:
        *out = RlDataNat32(c ? c->number : 0);
        return 0;
    case 0x12:
        *out = RlDataText(c ? c->name : nullptr);
        return 0;
    case 0x13:
        *out = RlDataPointer(c ? c->icon : nullptr);
        return 0;
    case 0x18: {
        // The entity's own icon when its class gives one.
        LtData icon{};
        // A failure of the class is not passed on here: it leads to the class's general icon, just
        // as an empty pointer does.
        if (!(ClassGet(n, kIconVariable, &icon) & 2) && icon.value.ptr) {
            *out = RlDataPointer(icon.value.ptr);
            return 0;
        }
        *out = RlDataPointer(c ? c->icon : nullptr);
        return 0;
    }
    case 0x19: {
        // The class's own answer (a directory's filter), else the classes
        // it takes as children.
        LtData mask{};
        const LtStatus status = ClassGet(n, 0x19, &mask);
        // Only a bare 2 means that the class has no answer of its own. Other failures are
        // returned, and an answer is taken even when its pointer is empty.
        if (status & 2 && status != 2)
            return status;
        if (status != 2) {
            *out = RlDataPointer(mask.value.ptr);
            return 0;
        }
        *out = RlDataPointer(c ? c->childClasses : nullptr);
        return 0;
    }
    case 0x1D:
        *out = RlDataNat32(NameMessage(n->name));
        return 0;
    case 0x20: {
        double low[3], high[3];
        // On failure the output is still empty, since its type is set only once both corners are
        // known.
        if (LtStatus s = ClassBounds(n, low, high); s & 2)
            return s;
        out->type = kTypeDoublePoint;
        for (int i = 0; i < 3; ++i)
            out->value.v[i] = (low[i] + high[i]) / 2;
        return 0;
    }
    case 0x1A:
        *out = RlDataNat32(n->body->updateState);
        return 0;
    case 0x1B:
    case 0x1C: {
        RlEntityNode *top = n;
        while (top->parent)
            top = top->parent;
        // Both numbers need the same walk to the root: one gives its handle, the other the low 24
        // bits of its archive flags.
        if (number == 0x1B)
            *out = RlDataPointer(top->handle);
        else
            *out = RlDataNat32(RlArchiveRootGetFlags(top->handle) & 0xFFFFFF, kTypeBitfield);
        return 0;
    }
    case 0x1:
        *out = RlDataText(RlEntityNameText(e, 0));
        return 0;
    case 0x3:
        *out = RlDataPointer(reinterpret_cast<void *>(static_cast<uintptr_t>(n->applicationWord)));
        return 0;
    case 0x9:
        *out = RlDataNat32(n->body->flags, kTypeBitfield);
        return 0;
    case 0xC:
        *out = RlDataNat32(n->body->id);
        return 0;
    case 0xD:
        *out = RlDataNat32(n->body->owner & 0x3FFFFF);
        return 0;
    case 0xE:
        *out = RlDataNat32(n->body->owner >> 22);
        return 0;
    default:
        return kRefused;
    }
}

// Runs the checks in a fixed order: live entity, writable code, default entity, header-only state,
// then the generic variables or the answering class. The generic branch makes its own access
// checks; for class variables the right is checked here, before the class sees anything.
LtStatus RlEntitySetVariable(LtEntity entity, LtNat32 code, const LtData *value)
{
    if (entity && !Live(entity))
        return kRefused;
    if (!(code & 0x8000)) {
        RlSessionTrace(nullptr, "Entity variable %u for 0x%p is not writeable\n", code,
                       static_cast<void *>(entity));
        return kRefused;
    }
    if (!entity && !(entity = DefaultEntity(code)))
        return kRefused;
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    if (HeaderOnly(n))
        return RefuseHeaderOnly(entity, "LiEntitySetVariable()");
    // Numbers from 0x40 up go to a class even when the code names none, which is how 0x8040
    // reaches the entity's class.
    if ((code >> 20) == 0 && (code & 0xFFF) < 0x40)
        return RlEntitySetVariableGeneric(entity, code, value);
    LtFunc callback = nullptr;
    RlEntityNode *answering = AnsweringClass(entity, code, RlClassSetVariable, &callback);
    if (!answering)
        return kRefused;
    const LtNat32 access = (code & kNoWrite) ? 0x20000 : 0;
    if (RlEntityCheckAccess(entity, 2, access) != 2)
        return RefuseRight(entity, 2);
    // Declared outside the block because `value` may point to it until the class callback has
    // returned.
    LtData bits{};
    // For a bit field the class is given a complete value, so the present one is read and combined
    // first. With 5 in place, 0x40000002 gives 7 and 0x80000001 gives 4. If the present value
    // cannot be read, the request is refused and nothing is set.
    if ((code & 0x4000) && value && (value->value.n32 & 0xC0000000)) {
        LtFunc get = RlEntityClassCallback(answering->body->entityClass, RlClassGetVariable);
        LtData current{};
        if (!get || (reinterpret_cast<RlClassGetVariableFunc>(get)(
                         answering->handle, answering->body->privateData, code & ~kNoWrite, &current) &
                     2))
            return kRefused;
        const LtNat32 v = value->value.n32;
        const LtNat32 result =
            (v & 0x40000000) ? current.value.n32 | (v & 0x3FFFFFFF) : current.value.n32 & ~(v & 0x7FFFFFFF);
        bits = RlDataNat32(result, kTypeBitfield);
        value = &bits;
    }
    // kNoWrite has served its purpose in the access check and is removed, so the class does not
    // see it on a set.
    const LtStatus status = reinterpret_cast<RlClassSetVariableFunc>(callback)(
        answering->handle, answering->body->privateData, code & ~kNoWrite, value);
    if (status & 2)
        return status;
    // Status 1 from a class means success with nothing to report, so marking and notification are
    // left out.
    if (status == 1)
        return 0;
    Changed(entity, code);
    return 0;
}

LtStatus RlEntityGetVariable(LtEntity entity, LtNat32 code, LtData *out)
{
    if (!out)
        return kRefused;
    *out = LtData{};
    if (!entity && !(entity = DefaultEntity(code)))
        return kRefused;
    // The generic variables are answered before the header-only test, so most of them can be read
    // from an entity of which only the header is present; the call checks for itself that the
    // entity is live.
    if ((code >> 20) == 0 && (code & 0xFFF) < 0x40)
        return RlEntityGetVariableGeneric(entity, code, out);
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    LtFunc callback = nullptr;
    RlEntityNode *answering = AnsweringClass(entity, code, RlClassGetVariable, &callback);
    if (!answering)
        return kRefused;
    const LtNat32 plain = code & ~LtNat32(0xF0000);
    const LtNat32 access = (code & kNoWrite) ? 0x20000 : 0;
    // Two variables can be read without right 1. The class number stays in `plain`, so this holds
    // only for codes that name no class: 0x508040 is still checked.
    if (plain != 0x8040 && plain != 0x8045 && RlEntityCheckAccess(entity, 1, access) != 1)
        return RefuseRight(entity, 1);
    // From here on the bit has another meaning: it tells the class whether the caller lacks the
    // right to write. It is therefore set or cleared anew, after `access` has taken the caller's
    // own bit.
    if (RlEntityCheckAccess(entity, 2, access) == 2)
        code &= ~kNoWrite;
    else
        code |= kNoWrite;
    if (HeaderOnly(n) && !(code & kInternal))
        return RefuseHeaderOnly(entity, "LiEntityGetVariable()");
    // Brings the entity up to date before its class is asked, and after the checks, so a refused
    // request causes no update.
    RlEntityUpdate(entity, 0, nullptr);
    return reinterpret_cast<RlClassGetVariableFunc>(callback)(answering->handle, answering->body->privateData,
                                                              code, out);
}

LtStatus RlEntitySetUserData(LtEntity entity, const char *key, LtNat32 flags, const LtData *value)
{
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    if (HeaderOnly(n))
        return RefuseHeaderOnly(entity, "LiEntitySetUserData()");
    // Flag 2 picks the entity itself, otherwise the data belongs to the entity its link stands
    // for. Rights are then checked on that one.
    RlEntityNode *t = (flags & 2) ? n : Live(RlEntityResolveLink(entity, entity, 1, nullptr));
    if (!t)
        return kRefused;
    if (RlEntityCheckAccess(t->handle, 2, 0x20000) != 2)
        return RefuseRight(t->handle, 2);
    if (reinterpret_cast<uintptr_t>(key) == 2)
        return kRefused;
    // Bit 4 has the opposite sense in the list call, and flag 2 has been used up above. Flags 3
    // thus become 1, then 5.
    return RlUserDataListUpdate(&t->body->userData, key, (flags & ~LtNat32(2)) ^ 4, value);
}

LtStatus RlEntityGetUserData(LtEntity entity, const char *key, LtNat32 flags, LtData *out)
{
    if (!out)
        return kRefused;
    *out = LtData{};
    RlEntityNode *n = Live(entity);
    if (!n)
        return kRefused;
    if (HeaderOnly(n))
        return RefuseHeaderOnly(entity, "LiEntityGetUserData()");
    RlEntityNode *t = (flags & 2) ? n : Live(RlEntityResolveLink(entity, entity, 1, nullptr));
    if (!t)
        return kRefused;
    if (RlEntityCheckAccess(t->handle, 1, 0x20000) != 1)
        return RefuseRight(t->handle, 1);
    // Flag 1 is removed here, because for a read it asks for inheritance, and is put back only for
    // the ancestors. Flags 1 give request 4 for the entity and 5 for those above it.
    const LtNat32 request = (flags & ~LtNat32(3)) ^ 4;
    LtStatus status = RlUserDataListFind(t->body->userData, key, request, out);
    // An inherited value: the nearest ancestor's inheritable entry.
    if (status == 2 && (flags & 1) && reinterpret_cast<uintptr_t>(key) > 2)
        for (RlEntityNode *a = t->parent; a && status == 2; a = a->parent)
            if (a->body)
                status = RlUserDataListFind(a->body->userData, key, request | 1, out);
    return status;
}

// ---- Public calls -------------------------------------------------------

LtStatus LiEntitySetVariable(LtEntity entity, LtNat32 code, const LtData *value)
{
    RlSessionFuncScope lock(0x170205);
    if (!lock)
        return kRefused;
    // An internal request may come without a value at this point; any other needs both a code and
    // a value.
    if (!(code & kInternal) && (!code || !value))
        return kRefused;
    return RlEntitySetVariable(entity, code, value);
}

LtStatus LiEntitySetUserData(LtEntity entity, const char *key, LtNat32 flags, const LtData *value)
{
    RlSessionFuncScope lock(0x170218);
    return lock ? RlEntitySetUserData(entity, key, flags, value) : kRefused;
}

LtStatus LiEntityGetUserData(LtEntity entity, const char *key, LtNat32 flags, LtData *out)
{
    // Emptied before the lock is tried, so the caller finds no old value even when the call is
    // refused.
    if (out)
        *out = LtData{};
    RlSessionFuncScope lock(0x170219);
    return lock ? RlEntityGetUserData(entity, key, flags, out) : kRefused;
}

LtStatus LiEntityGetVariable(LtEntity entity, LtNat32 code, LtData *out)
{
    if (out)
        *out = LtData{};
    RlSessionFuncScope lock(0x170206);
    if (!lock || !out)
        return kRefused;
    const LtStatus status = RlEntityGetVariable(entity, code, out);
    // Statuses of a class without the failure bit are reported as plain success, while a failure
    // reaches the caller unchanged.
    return (status & 2) ? status : 0;
}
