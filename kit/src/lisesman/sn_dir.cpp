// Directory entities and the "Directory" element of child lists; see
// sn_dir.h.
#include "sn_dir.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "liobject.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_updat.h"
#include "sn_vars.h"

#include <new>
#include <vector>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// A directory entity's private data is an RlEntityList. The functions below are the callbacks that
// the class registry and the archive reach it through.
constexpr LtNat32 kDirectoryClass = 1;
constexpr LtNat32 kDirectoryTag = 0x17000F, kListTag = 0x17006D;
constexpr LtNat32 kFilterVariable = 0x108001, kFilterGeneric = 0x19;
constexpr LtNat32 kGetDefault = 0x800E, kSetDefault = 0x800D;
// The two flag bits lie inside kCallBits, so masking with ~kCallBits leaves the plain code:
// 0x1800E becomes 0x800E. Bit 0x100000 of kFilterVariable is outside the mask and survives, so
// 0x118001 still compares equal to 0x108001.
constexpr LtNat32 kAskOnly = 0x10000, kReadOnly = 0x20000, kCallBits = 0xF0000;
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006;
// Destroy mode passed when something built or read here has to be undone.
constexpr LtNat32 kPartlyMade = 0x40000001;
// The defaults sub-directory's name message and its entity flags (hidden,
// kept by the session), set through the flags variable.
constexpr LtNat32 kDefaultsName = 920;
constexpr LtNat32 kDefaultsFlags = 0x40000A00;
constexpr LtNat32 kAllEntities = 5;
constexpr LtNat32 kBitfieldArray = 41;

struct DirectoryClass
{
    _LtEntityClass *entityClass = nullptr;
};

// Null until RlDirectoryClassInitialise has run and again after RlDirectoryClassTerminate. The
// public create, purge and terminate functions test it to tell whether the class exists.
DirectoryClass *g_directory = nullptr;

_LtEntityMask *Mask(uintptr_t handle)
{
    // The number is carried in the pointer itself and is never dereferenced here.
    return reinterpret_cast<_LtEntityMask *>(handle);
}

RlEntityList *ListOf(void *data)
{
    return static_cast<RlEntityList *>(data);
}

bool Typed(const RlEntityList *list)
{
    // Bit 0 of the options splits directories into two kinds. A typed list holds the default
    // entities among its own children, while an untyped one keeps them in a separate typed
    // sub-directory.
    return list->options & 1;
}

// The side entity of an untyped list: the defaults sub-directory.
LtEntity SideOf(const RlEntityList *list)
{
    // The side member counts as an entity only in an untyped list, so for a typed one it is not
    // even read.
    return Typed(list) ? nullptr : list->side;
}

bool BadType(const LtData *value, LtNat32 expected, LtNat32 code)
{
    // A missing value is refused like a wrong type and is traced as type 0.
    if (value && value->type == expected)
        return false;
    RlSessionTrace(nullptr, "LiEntitySetVariable(): Bad type (%u) expected %u for variable 0x%x\n",
                   value ? static_cast<unsigned>(value->type) : 0u, static_cast<unsigned>(expected),
                   static_cast<unsigned>(code));
    return true;
}

// Destroys the chained entities and the defaults sub-directory, then frees
// the list; 2 and the list kept while an entity survives.
LtStatus Free(LtEntity, void *data, LtNat32 mode)
{
    RlEntityList *list = ListOf(data);
    if (LtEntity side = SideOf(list)) {
        // The link is cleared before the destroy call so that the list does not name an entity
        // that is going away. If the sub-directory survives, the link is put back and the chained
        // entities are left untouched.
        list->side = nullptr;
        if (LtStatus status = RlEntityDestroy(side, mode); status & 2) {
            list->side = side;
            return status;
        }
    }
    return RlEntityListDestroy(list, mode) & 2 ? 2 : 0;
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32 flags, void **out)
{
    RlEntityList *copy = nullptr;
    // The caller's pointer is written only after the copy succeeded.
    if (LtStatus status = RlEntityListCopy(ListOf(data), flags, &copy); status & 2)
        return status;
    *out = copy;
    return 0;
}

int ChildOperation(LtEntity, void *data, LtEntity entity, LtEntity position, LtNat32 mode)
{
    return RlEntityListSetEntitySlot(ListOf(data), entity, position, mode);
}

int Children(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    *out = nullptr;
    return RlEntityListChildrenSlot(ListOf(data), static_cast<_LtEntityMask *>(filter), flags, out);
}

LtStatus SetVariable(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    // The filter is the only variable that can be set here; GetVariable also answers the generic
    // code 0x19 with the same pointer.
    if ((code & ~kCallBits) != kFilterVariable)
        return 2;
    if (BadType(value, LtTypeGenericPtr, code))
        return kBadArgument;
    return RlEntityListSetFilter(ListOf(data), static_cast<_LtEntityMask *>(value->value.ptr));
}

LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    const LtNat32 plain = code & ~kCallBits;
    if (plain != kFilterVariable && plain != kFilterGeneric)
        return 2;
    _LtEntityMask *filter = nullptr;
    if (LtStatus status = RlEntityListGetFilter(ListOf(data), &filter); status & 2)
        return status;
    *out = RlDataPointer(filter);
    return 0;
}

// The chained entity of a class in a typed list, none when it holds none.
LtEntity ChainedOfClass(RlEntityList *list, LtNat32 number)
{
    // The list's class mask answers first, so the chain is walked only when the mask has the
    // class.
    if (!RlEntityMaskHasFlags(list->classes, number))
        return nullptr;
    for (LtEntity e = RlEntityListFirst(list); e; e = RlEntityListNext(e)) {
        LtNat32 link = 0;
        const LtNat32 type = RlEntityGetType(e, &link);
        // A reported link number takes precedence over the entity's own type: type 7 with link 15
        // matches 15 and not 7, and with link 0 it matches 7.
        if ((link ? link : type) == number)
            return e;
    }
    return nullptr;
}

// Makes the hidden typed sub-directory that holds an untyped directory's
// defaults and binds it beside the directory's children.
LtStatus MakeDefaults(LtEntity directory, RlEntityList *list, LtEntity *out)
{
    char name[32] = {};
    // Without the message the sub-directory is still made, just without a name.
    const bool named = RlMessageIdToName(1, kDefaultsName, name) == 0;
    // Option 1 makes this list typed. That ends the forwarding in GetDefault and SetDefault after
    // one step, because a typed directory looks in its own chain and never makes a sub-directory
    // of its own.
    RlEntityList *own = RlEntityListCreate(1, Mask(kAllEntities));
    if (!own)
        return kNoMemory;
    LtEntity sub = RlEntityCreate(named ? name : nullptr, g_directory->entityClass, own);
    if (!sub) {
        // No entity has taken the list over yet, so it must be destroyed here. Once the entity
        // exists, destroying the entity is what disposes of the list.
        RlEntityListDestroy(own, kPartlyMade);
        return kNoMemory;
    }
    const LtData hidden = RlDataNat32(kDefaultsFlags, LtTypeBitfield);
    RlEntitySetVariable(sub, 0x8009, &hidden);
    // As the side entity the list does not chain it; the binding gives it
    // its parent.
    list->side = sub;
    if (LtStatus status = RlEntitySetEntity(sub, directory, nullptr, 0x30000); status & 2) {
        // Unlinked before it is destroyed, so the parent list is back to having no defaults and a
        // later call can try again.
        list->side = nullptr;
        RlEntityDestroy(sub, kPartlyMade);
        return status;
    }
    *out = sub;
    return 0;
}

LtStatus GetDefault(RlEntityList *list, LtNat32 code, LtData *arguments)
{
    // Argument 0 carries a nonzero class number, and argument 1 the address of an LtEntity that
    // receives the answer.
    if (!arguments || !arguments[0].value.n32 || !arguments[1].value.ptr)
        return kBadArgument;
    const LtNat32 number = arguments[0].value.n32;
    auto *place = static_cast<LtEntity *>(arguments[1].value.ptr);
    if (!Typed(list)) {
        LtEntity sub = SideOf(list);
        // No sub-directory means no default was ever set; that is a successful answer of none, and
        // asking does not create one.
        if (!sub) {
            *place = nullptr;
            return 0;
        }
        // The sub-directory's list is typed, so the same action ends there in ChainedOfClass, with
        // the remaining call bits passed along.
        return RlEntityAction(sub, kGetDefault | (code & kCallBits), arguments);
    }
    *place = ChainedOfClass(list, number);
    return 0;
}

LtStatus SetDefault(LtEntity directory, RlEntityList *list, LtNat32 code, LtData *arguments)
{
    // Here argument 1 is the entity itself, not an address. Null is allowed together with a class
    // number and removes that class's default; only a call with neither is refused.
    if (!arguments || (!arguments[0].value.n32 && !arguments[1].value.ptr))
        return kBadArgument;
    const LtNat32 number = arguments[0].value.n32;
    auto entity = static_cast<LtEntity>(arguments[1].value.ptr);
    if (!entity) {
        if (!Typed(list)) {
            LtEntity sub = SideOf(list);
            // Removing a default never creates the sub-directory. With none present there is
            // nothing to remove and the call succeeds.
            return sub ? RlEntityAction(sub, kSetDefault | (code & kCallBits), arguments) : 0;
        }
        LtEntity old = ChainedOfClass(list, number);
        // The old default is destroyed, not merely taken out of the directory.
        return old ? RlEntityDestroy(old, 1) : 0;
    }
    LtNat32 link = 0;
    const LtNat32 type = RlEntityGetType(entity, &link);
    // For number 15, an entity of type 15, or one whose link is 15, is used as it is. Any other
    // entity must name a replacement through variable 6.
    if ((link ? link : type) != number) {
        // An entity that stands for one of the class: the one it stands for.
        LtData self{};
        if (RlEntityGetVariable(entity, 6, &self) & 2)
            return kBadArgument;
        entity = static_cast<LtEntity>(self.value.ptr);
        // The replacement is checked by its own type alone, without asking for a link, so one that
        // merely links to the class is refused.
        if (!entity || RlEntityGetType(entity, nullptr) != number)
            return kBadArgument;
    }
    LtEntity holder = directory;
    if (!Typed(list)) {
        holder = SideOf(list);
        // The sub-directory is made when the first default is set. If the binding below then
        // fails, it stays in place, empty, and the next call uses it.
        if (!holder)
            if (LtStatus status = MakeDefaults(directory, list, &holder); status & 2)
                return status;
    }
    return RlEntitySetEntity(entity, holder, nullptr, 0x30000);
}

LtStatus Action(LtEntity entity, void *data, LtNat32 code, LtData *arguments)
{
    const LtNat32 plain = code & ~kCallBits;
    if (plain != kGetDefault && plain != kSetDefault)
        return 2;
    // Tested before kAskOnly, so a code with both bits gives 2. By example, 0x2800E is refused
    // with 2, while 0x1800D answers 0, meaning the action is supported, without looking at the
    // arguments.
    if (code & kReadOnly)
        return 2;
    if (code & kAskOnly)
        return 0;
    RlEntityList *list = ListOf(data);
    return plain == kGetDefault ? GetDefault(list, code, arguments)
                                : SetDefault(entity, list, code, arguments);
}

// Every entity-stream version stores directories.
LtStatus Write(LtEntity, void *data, void *stream)
{
    return RlEntityListWrite(ListOf(data), stream);
}

LtStatus Read(LtEntity, void *stream, void **data)
{
    RlEntityList *list = nullptr;
    // The list pointer is handed on along with the status, even when reading failed.
    LtStatus status = RlEntityListRead(stream, &list);
    *data = list;
    return status;
}

// Unlike the other callbacks this one takes no entity; the data comes first.
LtStatus Debug(void *data, LtNat32 flags)
{
    return RlEntityListDebugPrint(ListOf(data), flags);
}

// ---- Archive forms -----------------------------------------------------

// Destroys the entities of a list read from an archive and frees it unless
// some survive.
LtStatus FreeReadList(RlEntityList *list)
{
    // Null is accepted, so callers need not check whether a list was ever read.
    if (!list)
        return 0;
    return RlEntityListDestroy(list, kPartlyMade) & 2 ? 2 : 0;
}

LtStatus ListTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    RlEntityList *list = ListOf(value);
    if (!list)
        return kBadArgument;
    _LtEntityMask *filter = nullptr;
    RlEntityListGetFilter(list, &filter);
    LtData mask{};
    if (LtStatus status = RlEntityMaskToValue(filter, &mask); status & 2)
        return status;
    const LtData options = RlDataNat32(list->options, LtTypeBitfield);
    // Statuses are combined with OR throughout the archive functions, so bit 2 from one step stays
    // visible in the result. Attribute 1 holds the filter and attribute 2 the options, as
    // ListTagEnd expects.
    LtStatus status =
        RlArchiveAttributeSet(attributes, 1, &mask, 1) | RlArchiveAttributeSet(attributes, 2, &options, 0);
    status |= RlArchiveWriterBeginElement(writer, kListTag, attributes);
    // Last child first: the reader puts each in front, which restores the
    // order. The side entity is not stored.
    std::vector<LtEntity> chain;
    // The chain is walked forward only, so the entities are collected first and then written from
    // the back.
    try {
        for (LtEntity e = RlEntityListFirst(list); e; e = RlEntityListNext(e))
            chain.push_back(e);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    // Children A, B, C are written as C, B, A; reading puts C in, then B before it, then A before
    // both. The loop stops at the first failure, but the element is still closed below.
    for (auto it = chain.rbegin(); it != chain.rend() && !(status & 2); ++it)
        status |= RlEntityElementWrite(*it, writer);
    return status | RlArchiveWriterEndElement(writer, kListTag);
}

LtStatus ListTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    // Stays null when the element has no contents attribute, and the list is then created without
    // a filter.
    _LtEntityMask *filter = nullptr;
    if (LtData *mask = RlArchiveElementGetAttribute(element, 1, 1)) {
        if (mask->type != kBitfieldArray)
            return 2;
        if (status = RlEntityMaskFromValue(&filter, mask); status & 2)
            return status;
    }
    LtData *options = RlArchiveElementGetAttribute(element, 2, 1);
    // Only the low 16 option bits are taken over, so 0x10001 becomes 1. Bit 0 among them restores
    // whether the list is typed; a missing attribute gives an untyped list.
    RlEntityList *list = RlEntityListCreate(options ? options->value.n32 & 0xFFFF : 0, filter);
    if (!list)
        return kNoMemory;
    bool failed = false;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            if (v->record.code == -1)
                continue;
            LtEntity entity = RlEntityOfElementValue(static_cast<LtNat32>(v->record.code), v->record.value);
            if (!entity)
                continue;
            // Emptying the record takes the entity out of the ring. From here on this function
            // must either chain it or destroy it.
            v->record = RlArchiveValue{};
            if (RlEntityListAdd(list, entity, nullptr, 0) & 2) {
                RlEntityDestroy(entity, kPartlyMade);
                // The loop goes on after a failure, so the remaining entities also leave the ring
                // and are disposed of together with the list.
                failed = true;
            }
        }
    if (failed)
        return FreeReadList(list);
    // The element owns the list only if it accepts the value; otherwise it is still this
    // function's to free.
    if (RlArchiveElementReturnValue(element, list) != 0) {
        FreeReadList(list);
        return 2;
    }
    return 0;
}

// Serves both tags, since DirectoryTagEnd also returns a bare list and not an entity. Clearing the
// pointer makes a second call do nothing.
void ListTagFree(RlArchiveValue *record)
{
    FreeReadList(ListOf(record->value));
    record->value = nullptr;
}

// Writes from the entity node, but what travels inside the element is its list, as a nested
// "Directory" element.
LtStatus DirectoryTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    if (!n || !n->body || !n->body->privateData)
        return kBadArgument;
    LtStatus status = RlArchiveWriterBeginElement(writer, kDirectoryTag, attributes);
    status |= RlDirectoryListWriteElement(ListOf(n->body->privateData), writer);
    return status | RlArchiveWriterEndElement(writer, kDirectoryTag);
}

LtStatus DirectoryTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    RlEntityList *list = nullptr;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (v->record.code == static_cast<int32_t>(kListTag) && v->record.value) {
                // If several lists are nested the last one wins: the second one found frees the
                // first. On the first pass list is still null and nothing is freed.
                FreeReadList(list);
                list = ListOf(v->record.value);
                v->record = RlArchiveValue{};
            }
    // A directory element without a list inside is an error, even if the list was merely empty
    // when written, because an empty list still writes its own element.
    if (!list)
        return 2;
    if (RlArchiveElementReturnValue(element, list) != 0) {
        FreeReadList(list);
        return 2;
    }
    return 0;
}

LtStatus RegisterTags()
{
    // Terminating the class does not unregister the tags, so they are looked up first and a later
    // initialisation does not register them twice.
    if (!RlArchiveTagFind(kListTag)) {
        LcTagIntBase *tag = RlArchiveUserTagRegister(kListTag, "Directory", nullptr, ListTagEnd, ListTagWrite,
                                                     ListTagFree, nullptr, nullptr, nullptr);
        // The single | makes both attributes get registered before bit 2 is tested. Their numbers
        // must match those used in ListTagWrite and ListTagEnd.
        if (!tag || (RlArchiveUserTagAddArg(tag, 1, "contents", kBitfieldArray) |
                     RlArchiveUserTagAddArg(tag, 2, "flags", LtTypeBitfield)) &
                        2)
            return kNoMemory;
    }
    if (!RlArchiveTagFind(kDirectoryTag) &&
        !RlArchiveUserTagRegister(kDirectoryTag, "DirectoryEntity", nullptr, DirectoryTagEnd,
                                  DirectoryTagWrite, ListTagFree, nullptr, nullptr, nullptr))
        return kNoMemory;
    return 0;
}

} // namespace

LtEntity RlDirectoryEntityCreate(const char *name, _LtEntityMask *mask)
{
    if (!g_directory)
        return nullptr;
    // Options 0 make an ordinary, untyped directory, whose defaults will go to a sub-directory.
    RlEntityList *list = RlEntityListCreate(0, mask);
    if (!list)
        return nullptr;
    LtEntity entity = RlEntityCreate(name, g_directory->entityClass, list);
    // The list belongs to the entity only once that exists, so a failed creation destroys it here.
    if (!entity)
        RlEntityListDestroy(list, kPartlyMade);
    return entity;
}

// Binds an entity whose class the directory's filter may not admit: the filter is widened by that
// class, the entity bound, and the old filter set again.
LtStatus RlDirectoryBindWithFilter(LtEntity directory, LtEntity entity)
{
    LtData filter{};
    if (LtStatus status = RlEntityGetVariable(directory, kFilterVariable, &filter); status & 2)
        return status;
    LtNat32 link = 0;
    const LtNat32 type = RlEntityGetType(entity, &link);
    // The linked class is preferred over the entity's own type, the same choice ChainedOfClass
    // makes.
    const LtData wide = RlDataPointer(
        RlEntityMaskOfFlags(static_cast<_LtEntityMask *>(filter.value.ptr), 0, link ? link : type));
    if (LtStatus status = RlEntitySetVariable(directory, kFilterVariable, &wide); status & 2)
        return status;
    const LtStatus status = RlEntitySetEntity(entity, directory, nullptr, 0x30000);
    // Runs whether or not the binding worked, so the wider filter does not outlast the call. The
    // status returned is that of the binding.
    RlEntitySetVariable(directory, kFilterVariable, &filter);
    return status;
}

LtStatus RlDirectoryListWriteElement(RlEntityList *list, LcWriter *writer)
{
    if (!list)
        return kBadArgument;
    // Goes through the tag code, so the list is written by the function registered for kListTag.
    return RlArchiveWriteByTagCode(kListTag, writer, 0, 0, list);
}

LtStatus RlDirectoryClassInitialise()
{
    // A second initialisation without a terminate in between is refused and leaves the existing
    // class alone.
    if (g_directory)
        return kBadArgument;
    auto *d = new (std::nothrow) DirectoryClass;
    if (!d)
        return kNoMemory;
    _LtEntityClass *c = RlEntityClassCreate("directory", kDirectoryClass);
    if (!c) {
        delete d;
        return kNoMemory;
    }
    // The casts hide the signatures from the compiler, so each function must keep exactly the
    // parameters its slot is called with.
    const struct
    {
        LtNat32 slot;
        LtFunc function;
    } slots[] = {
        {RlClassFree, reinterpret_cast<LtFunc>(Free)},
        {RlClassCopy, reinterpret_cast<LtFunc>(Copy)},
        {RlClassChildOperation, reinterpret_cast<LtFunc>(ChildOperation)},
        {RlClassChildren, reinterpret_cast<LtFunc>(Children)},
        {RlClassAction, reinterpret_cast<LtFunc>(Action)},
        {RlClassSetVariable, reinterpret_cast<LtFunc>(SetVariable)},
        {RlClassGetVariable, reinterpret_cast<LtFunc>(GetVariable)},
        {RlClassWrite, reinterpret_cast<LtFunc>(Write)},
        {RlClassRead, reinterpret_cast<LtFunc>(Read)},
        {RlClassDebug, reinterpret_cast<LtFunc>(Debug)},
    };
    for (const auto &s : slots)
        RlEntityClassSetCallBack(c, s.slot, s.function);
    RlEntityClassSetArchiveTag(c, static_cast<int32_t>(kDirectoryTag));
    d->entityClass = c;
    g_directory = d;
    return RegisterTags();
}

LtStatus RlDirectoryClassPurge()
{
    // The lists come from the child lists' own free list, which they purge.
    return g_directory ? 0 : kBadArgument;
}

LtStatus RlDirectoryClassTerminate()
{
    if (!g_directory)
        return kBadArgument;
    // The free list went to the class registry with attribute 32.
    delete g_directory;
    // Allows the class to be initialised again; until then RlDirectoryEntityCreate returns null.
    g_directory = nullptr;
    return 0;
}
