// Saving and reading entity trees through the IO manager. A tree is saved
// by writing its top entity: each class writes its private data, and with
// it the entities that data holds, so the whole tree follows. Entities are
// shared objects of the stream: an entity or a body met again is stored as
// a number, so links come back sharing one body.
#include "sn_store.h"

#include "liiomgr.h"
#include "liobject.h"
#include "limemman.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_udata.h"
#include "sn_vars.h"
#include "ss_state.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "lirlaio.h"

#include <algorithm>
#include <new>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kEntityType = 0x170001, kBodyType = 0x170002, kHeaderType = 0x170004,
                  kPrivateType = 0x170006;
constexpr LtNat32 kShared = 0x1000000;
constexpr LtNat32 kFlagModified = 0x400, kFlagMark = 0x1000, kFlagNoParent = 0x4000,
                  kFlagChildChanged = 0x10000, kFlagKeep = 0x20000;
constexpr LtNat32 kFailed = 0x20000002, kRefused = 0x20000012;
constexpr LtNat32 kHeadersOnly = 0x20000000;
constexpr LtNat32 kQuietDestroy = 0x40000000, kPrivileged = 0x80000000;
// Tree state flags of a read: 0x1 keep stored owners, 0x2 reading, 0x8 and
// 0x10 quiet child events, 0x20 headers only.
constexpr LtNat32 kKeepOwners = 0x1, kReading = 0x2, kQuietBits = 0x18, kHeadersOnlyFlag = 0x20;
constexpr LtNat32 kOwnerOfEveryone = 0x800002;
constexpr LtNat32 kCurrentKitVersion = 0x7040300;
constexpr LtNat32 kMaxNameLength = 0x100000;

// One row of the write-version table: the highest kit version it covers
// and the versions of the entity, body and private-data types.
struct VersionRow
{
    LtNat32 upTo, entity, body, data;
    LtNat32 others[5];
};

constexpr VersionRow kVersionRows[] = {
    {0x050003FF, 2, 2, 0, {1, 0, 1, 1, 0}},  {0x050503FF, 2, 5, 0, {1, 0, 1, 1, 0}},
    {0x050603FF, 2, 6, 0, {1, 2, 1, 1, 0}},  {0x050613FF, 2, 9, 0, {3, 2, 1, 1, 1}},
    {0x060003FF, 2, 10, 0, {3, 2, 2, 2, 1}}, {0x060503FF, 2, 12, 0, {3, 2, 2, 2, 1}},
    {0x060603FF, 2, 12, 0, {3, 2, 2, 2, 1}}, {0x060623FF, 2, 14, 1, {3, 2, 2, 2, 1}},
    {0x070003FF, 2, 19, 1, {3, 2, 2, 2, 2}}, {0x070103FF, 2, 21, 1, {3, 2, 2, 2, 2}},
    {0x070113FF, 2, 22, 1, {3, 2, 2, 2, 2}}, {0x070213FF, 2, 22, 1, {3, 2, 2, 2, 2}},
    {0x0703F3FF, 2, 23, 1, {3, 2, 2, 2, 2}},
};
// Types of other modules whose versions the table also sets.
constexpr LtNat32 kOtherTypes[5] = {0x20, 0xF0001, 0x1E, 0x1F, 0x60001};

// The first archive version number at which entities of a built-in class
// can be stored (0: never).
constexpr LtNat32 kClassFirstVersion[25] = {0, 1, 1, 1, 1,  1,  1,  1,  1,  1,  1,  2, 2,
                                            2, 3, 3, 9, 10, 16, 16, 18, 19, 19, 23, 0};

// One read in progress: nested reads (a class reading a stored tree while
// one is read) keep their own.
struct ReadContext
{
    LtEntitySourceFunc source = nullptr;
    void *handle = nullptr;
    LtNat32 bytes = 0;
    // Every node made by this read, in the order made; descendants always
    // come after their ancestors.
    std::vector<LtEntity> made;
};

struct StoreState
{
    LtNat32 archiveVersion = 0;
    LtNat32 askedVersion = kCurrentKitVersion;
    LtNat32 writeFlags = 0;
    // The node whose record is being written or read.
    RlEntityNode *current = nullptr;
    int writeDepth = 0;
    std::vector<ReadContext *> reads;
    // The node whose class read callback failed last.
    RlEntityNode *classFailed = nullptr;
    // Whether the last read converted something on the way.
    bool lastReadConverted = false;
    // The text the last query of a stored entity answered.
    std::string queryText;
};

StoreState &State()
{
    static StoreState state;
    return state;
}

ReadContext *CurrentRead()
{
    auto &reads = State().reads;
    return reads.empty() ? nullptr : reads.back();
}

RlObjectStream *StreamOf(void *stream)
{
    return static_cast<RlObjectStream *>(stream);
}

LtStatus WriteWord(LtNat32 value, RlObjectStream *s)
{
    return LiDataObjectWrite(2, &value, s);
}

LtStatus ReadWord(LtNat32 *value, RlObjectStream *s)
{
    *value = 0;
    return LiDataObjectRead(2, value, s);
}

LtStatus WriteText(const char *text, RlObjectStream *s)
{
    return LiDataObjectWrite(6, &text, s);
}

// A string read from the stream as a session string (none for no string).
LtStatus ReadText(char **out, RlObjectStream *s)
{
    *out = nullptr;
    char *raw = nullptr;
    LtStatus status = LiDataObjectRead(6, &raw, s);
    if (status & 2) {
        LiDeallocate(raw);
        return status;
    }
    if (raw) {
        if (std::strlen(raw) > kMaxNameLength) {
            LiDeallocate(raw);
            return kFailed;
        }
        *out = RlSessionStringOps()->duplicate(raw);
        LiDeallocate(raw);
        if (!*out)
            return 0x20000006;
    }
    return status & ~kObjectSkipped;
}

typedef LtStatus (*ClassWriteFunc)(LtEntity entity, void *data, void *stream);
typedef LtStatus (*ClassReadFunc)(LtEntity entity, void *stream, void **data);

// Writes the private data of the node being written.
LtStatus PrivateWrite(void *object, RlObjectStream *s)
{
    auto *n = static_cast<RlEntityNode *>(object);
    auto write = reinterpret_cast<ClassWriteFunc>(RlEntityClassCallback(n->body->entityClass, RlClassWrite));
    return write ? write(n->handle, n->body->privateData, s) : 0;
}

// Reads the private data of the node being read; a failure leaves none.
LtStatus PrivateRead(void *target, RlObjectStream *s)
{
    auto *n = static_cast<RlEntityNode *>(target);
    // Only the body being read holds private data; an object met anywhere
    // else (a damaged stream, objects skipped at its end) is refused.
    StoreState &st = State();
    if (!n || n != st.current || !n->body || !n->body->entityClass || n->body->privateData)
        return kFailed;
    auto read = reinterpret_cast<ClassReadFunc>(RlEntityClassCallback(n->body->entityClass, RlClassRead));
    if (!read)
        return 0;
    void *data = nullptr;
    LtStatus status = read(n->handle, s, &data);
    if (status & 2) {
        // What the class made before it failed is its own to free.
        if (data)
            if (auto free = reinterpret_cast<RlClassFreeFunc>(
                    RlEntityClassCallback(n->body->entityClass, RlClassFree)))
                free(n->handle, data, 1);
        st.classFailed = n;
        return status;
    }
    n->body->privateData = data;
    return status;
}

LtStatus BodyWrite(void *place, RlObjectStream *s)
{
    StoreState &st = State();
    RlEntityBody *b = *static_cast<RlEntityBody **>(place);
    RlEntityNode *n = st.current;
    if (!b || !n)
        return kRefused;
    const LtNat32 v = st.archiveVersion;
    const char *className = b->entityClass ? b->entityClass->name : nullptr;
    LtStatus status = WriteText(className, s);
    status |= WriteWord(b->id, s);
    LtNat32 flags = b->flags & ~(kFlagModified | kFlagMark | kFlagChildChanged);
    if (v >= 1 && v <= 19)
        flags ^= kFlagKeep;
    status |= WriteWord(flags, s);
    status |= WriteWord((st.writeFlags & 1) ? kOwnerOfEveryone : b->owner, s);
    if (v > 11)
        status |= WriteText(nullptr, s);
    if (status & 2)
        return status;
    const bool hasData =
        RlEntityClassCallback(b->entityClass, RlClassWrite) && !(b->flags & kRlFlagHeaderOnly);
    if (hasData)
        status |= v > 12 ? LiDataObjectWrite(kPrivateType, n, s) : PrivateWrite(n, s);
    if (v > 14 && !(status & 2)) {
        status |= RlUserDataListWrite(b->userData, s);
    }
    return status;
}

// A body met again: the node being read shares it.
void *BodyAttach(void *object)
{
    auto *b = static_cast<RlEntityBody *>(object);
    RlEntityNode *n = State().current;
    if (b && n && !n->body)
        RlEntityNodeJoinBody(n->handle, b);
    return object;
}

// Gives the node being read a fresh body of its own, in both stored forms.
// The node holds the body from then on, so a failure later in the read
// frees it with the node.
LtStatus NewBodyOfCurrent(RlEntityBody **out)
{
    *out = nullptr;
    RlEntityNode *n = State().current;
    if (!n || n->body)
        return kFailed;
    RlEntityBody *b = RlEntityBodyCreate(nullptr, nullptr, 0);
    if (!b)
        return 0x20000006;
    if (RlEntityNodeJoinBody(n->handle, b) != 0) {
        RlEntityBodyFree(b);
        return 0x20000006;
    }
    *out = b;
    return 0;
}

// The owner an entity read back gets: the stored one when no user is
// logged in or the tree keeps its owners, else the current user.
LtNat32 OwnerOfRead(LtNat32 stored)
{
    const LtNat32 user = RlSessionCurrentUser();
    return (user & 0x3FFFFF) == 0 || (RlEntityTreeStateFlags() & kKeepOwners) ? stored : user;
}

LtStatus BodyRead(void *place, RlObjectStream *s)
{
    RlEntityNode *n = State().current;
    *static_cast<RlEntityBody **>(place) = nullptr;
    RlEntityBody *b = nullptr;
    if (LtStatus status = NewBodyOfCurrent(&b))
        return status;
    *static_cast<RlEntityBody **>(place) = b;
    const LtNat32 v = LiDataObjectGetVersion(s, kBodyType);
    char *className = nullptr;
    LtStatus status = ReadText(&className, s);
    if (status & 2)
        return status;
    std::string name = className ? className : "";
    RlSessionStringOps()->free(className);
    b->entityClass = RlEntityClassFindByName(name.c_str());
    if (!b->entityClass)
        return kFailed;
    LtNat32 id = 0, flags = 0, owner = 0;
    if ((status = ReadWord(&id, s) | ReadWord(&flags, s) | ReadWord(&owner, s)) & 2)
        return status;
    b->id = static_cast<uint16_t>(id);
    if (v < 20)
        flags ^= kFlagKeep;
    b->flags = flags;
    b->owner = OwnerOfRead(owner);
    if (RlEntityTreeStateFlags() & kHeadersOnlyFlag)
        return kHeadersOnly;
    if (v > 11) {
        char *ignored = nullptr;
        if ((status = ReadText(&ignored, s)) & 2)
            return status;
        RlSessionStringOps()->free(ignored);
    }
    if (RlEntityClassCallback(b->entityClass, RlClassRead) && !(flags & kRlFlagHeaderOnly)) {
        status = v < 13 ? PrivateRead(n, s) : LiDataObjectRead(kPrivateType, n, s);
        if (status & 2)
            return status;
    }
    if (v >= 15) {
        return RlUserDataListRead(&b->userData, s) & ~kObjectSkipped;
    }
    return 0;
}

// Writes name and body of a node; a parentless node inside a tree is
// marked so that its reader leaves it without parent.
LtStatus NodeWrite(RlEntityNode *n, RlObjectStream *s, bool headerOnly)
{
    StoreState &st = State();
    RlEntityBody *b = n->body;
    if (!b)
        return kRefused;
    RlEntityNode *previous = st.current;
    RlEntityNode *parent = n->parent;
    const LtNat32 savedFlags = b->flags;
    if (st.writeDepth == 0)
        n->parent = nullptr;
    else if (!n->parent)
        b->flags |= kFlagNoParent;
    if (headerOnly && !(b->flags & kRlFlagBorrowed))
        b->flags |= kRlFlagHeaderOnly;
    st.current = n;
    ++st.writeDepth;
    LtStatus status = WriteText(n->name, s);
    if (!(status & 2))
        status |= LiDataObjectWrite(kBodyType | kShared, &b, s);
    --st.writeDepth;
    st.current = previous;
    b->flags = savedFlags;
    n->parent = parent;
    return status;
}

LtStatus EntityWrite(void *place, RlObjectStream *s)
{
    auto *n = *static_cast<RlEntityNode **>(place);
    return n ? NodeWrite(n, s, false) : kRefused;
}

LtStatus HeaderWrite(void *place, RlObjectStream *s)
{
    auto *n = *static_cast<RlEntityNode **>(place);
    if (!n)
        return kRefused;
    StoreState &st = State();
    const LtNat32 saved = st.archiveVersion;
    st.archiveVersion = 23;
    LtStatus status = NodeWrite(n, s, true);
    st.archiveVersion = saved;
    return status;
}

// Takes apart a node that failed, and every node made after it (its
// descendants): none of them is left parentless or half made.
void DiscardFrom(ReadContext *r, size_t from)
{
    for (size_t i = r->made.size(); i-- > from;) {
        LtEntity e = r->made[i];
        RlEntityNode *n = RlEntityNodeOf(e);
        if (!n)
            continue;
        n->parent = nullptr;
        if (n->body)
            RlEntityDestroy(e, kQuietDestroy | kPrivileged | 1);
        else
            RlEntityNodeDiscard(e);
    }
    r->made.resize(from);
}

LtStatus EntityRead(void *place, RlObjectStream *s)
{
    StoreState &st = State();
    *static_cast<RlEntityNode **>(place) = nullptr;
    ReadContext *r = CurrentRead();
    if (!r)
        return kRefused;
    LtEntity e = RlEntityNodeCreateBare();
    RlEntityNode *n = RlEntityNodeOf(e);
    if (!n)
        return 0x20000006;
    const size_t index = r->made.size();
    r->made.push_back(e);
    *static_cast<RlEntityNode **>(place) = n;
    char *name = nullptr;
    LtStatus status = ReadText(&name, s);
    n->name = name;
    RlEntityNode *enclosing = st.current;
    if (!(status & 2)) {
        st.current = n;
        RlEntityBody *b = nullptr;
        status = LiDataObjectRead(kBodyType | kShared, &b, s);
        st.current = enclosing;
        if (!(status & 2) && !n->body)
            status = kFailed;
    }
    if (status & 2) {
        const bool classFailed = st.classFailed == n;
        st.classFailed = nullptr;
        if (classFailed)
            RlSessionTrace(nullptr, "Restore of \"%s\" failed\n", RlEntityNameText(e, 0));
        else
            RlSessionNotify(2, 107, {RlDataText(RlEntityNameText(e, 0))});
        *static_cast<RlEntityNode **>(place) = nullptr;
        DiscardFrom(r, index);
        return kFailed;
    }
    if (n->body->flags & kFlagNoParent)
        n->body->flags &= ~kFlagNoParent;
    else if (!n->parent && enclosing)
        RlEntitySetParent(e, enclosing->handle);
    return (status & kHeadersOnly) ? kHeadersOnly : 0;
}

void *StringAllocate(LtNat32 size)
{
    return LiAllocate(size);
}

void StringFree(void *memory)
{
    LiDeallocate(memory);
}


// ---- Tagged archive ---------------------------------------------------------

constexpr LtNat32 kEntityTag = 0x17000A, kHeaderTag = 0x17000B, kItemTag = 0x17000C;
constexpr LtNat32 kTagShared = 0x1000000;

LtData TextValue(const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return d;
}

LtData WordValue(LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

// Writes an "Entity" element: the name, then the body as a shared
// "EntityItem" (a link's body met again is written as a reference).
LtStatus EntityElementWrite(RlEntityNode *n, LcWriter *writer, LcTagAttributes *attributes, bool headerOnly)
{
    StoreState &st = State();
    RlEntityBody *b = n ? n->body : nullptr;
    if (!b)
        return kRefused;
    if (!b->entityClass || b->entityClass->archiveTag == -1)
        return 0x20000100;
    RlEntityNode *previous = st.current;
    RlEntityNode *parent = n->parent;
    const LtNat32 savedFlags = b->flags;
    if (st.writeDepth == 0)
        n->parent = nullptr;
    else if (!n->parent)
        b->flags |= kFlagNoParent;
    if (headerOnly && !(b->flags & kRlFlagBorrowed))
        b->flags |= kRlFlagHeaderOnly;
    st.current = n;
    ++st.writeDepth;
    LtData name = TextValue(n->name);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &name, 0);
    status |= RlArchiveWriterBeginElement(writer, kEntityTag, attributes);
    if (!(status & 2))
        status |= RlArchiveWriteByTagCode(kItemTag | kTagShared, writer, 0, 0, b);
    status |= RlArchiveWriterEndElement(writer, kEntityTag);
    --st.writeDepth;
    st.current = previous;
    b->flags = savedFlags;
    n->parent = parent;
    return status;
}

LtStatus EntityTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    return EntityElementWrite(static_cast<RlEntityNode *>(value), writer, attributes, false);
}

LtStatus HeaderTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    return EntityElementWrite(static_cast<RlEntityNode *>(value), writer, attributes, true);
}

LtStatus ItemTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    StoreState &st = State();
    auto *b = static_cast<RlEntityBody *>(value);
    RlEntityNode *n = st.current;
    if (!b || !n || !b->entityClass)
        return kRefused;
    LtData className = TextValue(b->entityClass->name);
    LtData id = WordValue(LtTypeNat32, b->id);
    LtData flags = WordValue(LtTypeBitfield, b->flags & ~(kFlagModified | kFlagMark | kFlagChildChanged));
    LtData owner = WordValue(LtTypeNat32, (st.writeFlags & 1) ? kOwnerOfEveryone : b->owner);
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &className, 0);
    status |= RlArchiveAttributeSet(attributes, 3, &id, 0);
    status |= RlArchiveAttributeSet(attributes, 2, &flags, 0);
    status |= RlArchiveAttributeSet(attributes, 4, &owner, 0);
    status |= RlArchiveWriterBeginElement(writer, kItemTag, attributes);
    if (status == 0 && b->userData)
        status |= RlUserDataListArchiveWrite(writer, b->userData, 1);
    if (status == 0 && b->entityClass->archiveTag != -1 && !(b->flags & kRlFlagHeaderOnly))
        status |= RlArchiveWriteByTagCode(static_cast<LtNat32>(b->entityClass->archiveTag), writer, 0, 0, n);
    return status | RlArchiveWriterEndElement(writer, kItemTag);
}

// What an "Entity" element being read keeps: its node and the node that
// was being read around it.
struct ElementContext
{
    RlEntityNode *node;
    RlEntityNode *enclosing;
};

LtStatus EntityTagBegin(LcElementFrame *element)
{
    StoreState &st = State();
    ReadContext *r = CurrentRead();
    if (!r)
        return kRefused;
    LtEntity e = RlEntityNodeCreateBare();
    RlEntityNode *n = RlEntityNodeOf(e);
    if (!n)
        return 0x20000006;
    r->made.push_back(e);
    auto *context = new (std::nothrow) ElementContext{n, st.current};
    if (!context)
        return 0x20000006;
    if (RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(context)) != 0) {
        delete context;
        return 2;
    }
    LtData *name = RlArchiveElementGetAttribute(element, 1, 1);
    if (name && name->type == LtTypeString && name->value.str) {
        if (std::strlen(name->value.str) > kMaxNameLength)
            return kFailed;
        n->name = RlSessionStringOps()->duplicate(name->value.str);
    }
    st.current = n;
    return 0;
}

LtStatus EntityTagEnd(LcElementFrame *element, LtStatus status)
{
    StoreState &st = State();
    auto *context = reinterpret_cast<ElementContext *>(RlArchiveElementGetUserData(element));
    RlArchiveElementSetUserData(element, 0);
    if (!context)
        return status | kFailed;
    RlEntityNode *n = context->node;
    st.current = context->enclosing;
    delete context;
    // The body the "EntityItem" child handed up is the node's already.
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
            if (v->record.code == static_cast<int32_t>(kItemTag)) {
                v->record = RlArchiveValue{};
            }
    if ((status & 2) || !n->body) {
        const bool classFailed = st.classFailed == n;
        st.classFailed = nullptr;
        if (classFailed)
            RlSessionTrace(nullptr, "Restore of \"%s\" failed\n", RlEntityNameText(n->handle, 0));
        else
            RlSessionNotify(2, 107, {RlDataText(RlEntityNameText(n->handle, 0))});
        return kFailed;
    }
    if (n->body->flags & kFlagNoParent)
        n->body->flags &= ~kFlagNoParent;
    else if (!n->parent && st.current)
        RlEntitySetParent(n->handle, st.current->handle);
    LtStatus given = RlArchiveElementReturnValue(element, n);
    return given ? given : (status & kHeadersOnly);
}

LtStatus ItemTagBegin(LcElementFrame *element)
{
    RlEntityBody *b = nullptr;
    if (LtStatus status = NewBodyOfCurrent(&b))
        return status;
    LtData *className = RlArchiveElementGetAttribute(element, 1, 1);
    if (!className || className->type != LtTypeString || !className->value.str ||
        !(b->entityClass = RlEntityClassFindByName(className->value.str)))
        return kFailed;
    LtData *id = RlArchiveElementGetAttribute(element, 3, 1);
    LtData *flags = RlArchiveElementGetAttribute(element, 2, 1);
    LtData *owner = RlArchiveElementGetAttribute(element, 4, 1);
    if (!id || !flags || !owner)
        return kFailed;
    b->id = static_cast<uint16_t>(id->value.n32);
    b->flags = flags->value.n32;
    b->owner = OwnerOfRead(owner->value.n32);
    if ((RlEntityTreeStateFlags() & kHeadersOnlyFlag) || (b->flags & kRlFlagHeaderOnly)) {
        RlArchiveElementSetFlags(element, 2);
        return (RlEntityTreeStateFlags() & kHeadersOnlyFlag) ? kHeadersOnly : 0;
    }
    return 0;
}

LtStatus ItemTagEnd(LcElementFrame *element, LtStatus status)
{
    StoreState &st = State();
    RlEntityNode *n = st.current;
    if (!n || !n->body)
        return status | kFailed;
    RlEntityBody *b = n->body;
    if (status & 2) {
        // The class's own element failed: a failed restore of a known class.
        if (b->entityClass)
            st.classFailed = n;
        return status;
    }
    // A body whose class was not known failed at its beginning.
    if (!b->entityClass)
        return kFailed;
    if (!(b->flags & kRlFlagHeaderOnly) && !(RlEntityTreeStateFlags() & kHeadersOnlyFlag) &&
        b->entityClass->archiveTag != -1) {
        bool found = false;
        if (LcValueRing *ring = RlArchiveElementGetValues(element))
            for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
                if (!found && v->record.code == b->entityClass->archiveTag) {
                    b->privateData = v->record.value;
                    v->record = RlArchiveValue{};
                    found = true;
                } else if (v->record.value && RlUserDataListTakeElementValue(&b->userData, v->record.code,
                                                                             v->record.value) == 0) {
                    v->record = RlArchiveValue{};
                }
            }
        if (!found) {
            st.classFailed = n;
            return kFailed;
        }
    }
    return RlArchiveElementReturnValue(element, b);
}

// A body met again through a reference: the node being read shares it.
void *ItemTagShare(RlArchiveValue *record)
{
    return record ? BodyAttach(record->value) : nullptr;
}

void *EntityTagShare(RlArchiveValue *record)
{
    return record ? record->value : nullptr;
}

// Values left in the archive's rings: nodes and bodies belong to the read,
// which takes apart whatever the finished tree does not hold.
void TagValueLeft(RlArchiveValue *record)
{
    if (record)
        record->value = nullptr;
}

LtStatus RegisterTags()
{
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0x102;
    if (RlArchiveTagFind(kEntityTag))
        return RlSessionTagsRegister();
    RlUserDataTagsRegister();
    LcTagIntBase *entity =
        RlArchiveUserTagRegister(kEntityTag, "Entity", EntityTagBegin, EntityTagEnd, EntityTagWrite,
                                 TagValueLeft, EntityTagShare, nullptr, nullptr);
    LcTagIntBase *header =
        RlArchiveUserTagRegister(kHeaderTag, "EntityHeader", EntityTagBegin, EntityTagEnd, HeaderTagWrite,
                                 TagValueLeft, EntityTagShare, nullptr, nullptr);
    LcTagIntBase *item = RlArchiveUserTagRegister(kItemTag, "EntityItem", ItemTagBegin, ItemTagEnd,
                                                  ItemTagWrite, TagValueLeft, ItemTagShare, nullptr, nullptr);
    if (!entity || !header || !item)
        return 0x20000006;
    LtStatus status = RlArchiveUserTagAddArg(entity, 1, "name", LtTypeString);
    status |= RlArchiveUserTagAddArg(header, 1, "name", LtTypeString);
    status |= RlArchiveUserTagAddArg(item, 1, "class_name", LtTypeString);
    status |= RlArchiveUserTagAddArg(item, 2, "flags", LtTypeBitfield);
    status |= RlArchiveUserTagAddArg(item, 3, "id", LtTypeNat32);
    status |= RlArchiveUserTagAddArg(item, 4, "user_spec", LtTypeNat32);
    status |= RlArchiveUserTagAddArg(item, 5, "version", LtTypeNat32);
    status |= rlaio::RlArchiveTagMapAdd(kEntityTag, kEntityType);
    status |= rlaio::RlArchiveTagMapAdd(kHeaderTag, kHeaderType);
    return status | RlSessionTagsRegister();
}

// Declares the stored types with the object stream once it is there.
LtStatus Declare()
{
    if (RlObjectTypeFind(kEntityType) && RlObjectTypeFind(kBodyType) && RlObjectTypeFind(kPrivateType) &&
        RlObjectTypeFind(kHeaderType))
        return 0;
    auto fn = [](auto f) { return reinterpret_cast<LtObjectFunc>(f); };
    LtStatus status = LiObjectDeclare(kEntityType, 2, fn(EntityWrite), fn(EntityRead), nullptr, nullptr);
    status |= LiObjectDeclare(kHeaderType, 2, fn(HeaderWrite), fn(EntityRead), nullptr, nullptr);
    status |= LiObjectDeclare(kBodyType, 23, fn(BodyWrite), fn(BodyRead), nullptr, nullptr);
    status |= LiObjectSetFunc(kBodyType, 5, fn(BodyAttach));
    status |= LiObjectDeclare(kPrivateType, 1, fn(PrivateWrite), fn(PrivateRead), nullptr, nullptr);
    return status;
}

// Both forms' declarations; a back end that is not installed has none.
LtStatus DeclareAll()
{
    const LtStatus stream = Declare(), archive = RegisterTags();
    return (stream & 2) && (archive & 2) ? stream : 0;
}

// Saved values of kit controls and callbacks, put back when it goes.
class Saved
{
public:
    ~Saved() { Restore(); }
    void Control(LtNat32 code, LtNat32 type, LtNat32 value)
    {
        LtData before{};
        if (LiControlGet(code, &before) != 0)
            return;
        LtData now{};
        now.type = type;
        now.value.n32 = value;
        if (LiControlSet(code, &now) == 0)
            m_controls.push_back({code, before});
    }
    LtStatus ControlChecked(LtNat32 code, LtNat32 type, LtNat32 value)
    {
        LtData before{};
        if (LtStatus status = LiControlGet(code, &before); status != 0)
            return status;
        LtData now{};
        now.type = type;
        now.value.n32 = value;
        LtStatus status = LiControlSet(code, &now);
        if (status == 0)
            m_controls.push_back({code, before});
        return status;
    }
    void CallBack(LtNat32 code, LtFunc function)
    {
        m_callbacks.push_back({code, LiCallBackGet(code)});
        LiCallBackSet(code, function);
    }
    void ObjectFunc(LtNat32 type, LtNat32 which, LtObjectFunc function)
    {
        m_funcs.push_back({type, which, LiObjectGetFunc(type, which)});
        LiObjectSetFunc(type, which, function);
    }
    void Restore()
    {
        for (auto it = m_funcs.rbegin(); it != m_funcs.rend(); ++it)
            LiObjectSetFunc(it->type, it->which, it->function);
        for (auto it = m_callbacks.rbegin(); it != m_callbacks.rend(); ++it)
            LiCallBackSet(it->code, it->function);
        for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
            LiControlSet(it->code, &it->value);
        m_funcs.clear();
        m_callbacks.clear();
        m_controls.clear();
    }

private:
    struct ControlValue
    {
        LtNat32 code;
        LtData value;
    };
    struct CallBackValue
    {
        LtNat32 code;
        LtFunc function;
    };
    struct FuncValue
    {
        LtNat32 type, which;
        LtObjectFunc function;
    };
    std::vector<ControlValue> m_controls;
    std::vector<CallBackValue> m_callbacks;
    std::vector<FuncValue> m_funcs;
};

// The byte functions and controls of one write or read.
void SetStreamState(Saved &saved)
{
    saved.ObjectFunc(6, 3, reinterpret_cast<LtObjectFunc>(StringAllocate));
    saved.ObjectFunc(6, 4, reinterpret_cast<LtObjectFunc>(StringFree));
    saved.Control(0x700004, LtTypeEnum, 2);
    saved.Control(0x960001, LtTypeEnum, 2);
}

// Adds the bytes asked to the read's counter and asks the caller's source.
LtStatus ReadSourceCall(void *buffer, LtNat32 length, void *handle)
{
    ReadContext *r = CurrentRead();
    if (!r || !r->source)
        return 2;
    r->bytes += length;
    return r->source(buffer, length, handle);
}

} // namespace

LtStatus RlEntityFileSink(const void *data, LtNat32 length, void *handle)
{
    return RlStdioWrite(data, length, static_cast<FILE *>(handle));
}

LtStatus RlEntityFileSource(void *buffer, LtNat32 length, void *handle)
{
    return RlStdioRead(buffer, length, static_cast<FILE *>(handle));
}

LtStatus RlEntityStreamTextWrite(const char *text, void *stream)
{
    return WriteText(text, StreamOf(stream));
}

LtStatus RlEntityStreamTextRead(char **out, void *stream)
{
    if (!out)
        return kRefused;
    return ReadText(out, StreamOf(stream));
}

LtEntity RlEntityBeingRead()
{
    RlEntityNode *n = State().current;
    return n ? n->handle : nullptr;
}

LtNat32 RlEntityArchiveVersion()
{
    return State().archiveVersion;
}

LtStatus RlEntityWriteVersionApply(LtNat32 version)
{
    StoreState &st = State();
    if (version == 0) {
        LtData d{};
        if (LtStatus status = LiControlGet(0x950002, &d); status != 0)
            return status;
        version = d.value.n32;
    }
    const VersionRow *row = nullptr;
    for (const VersionRow &r : kVersionRows)
        if (r.upTo >= version) {
            row = &r;
            break;
        }
    st.askedVersion = version;
    if (!row) {
        st.archiveVersion = 0;
        return RegisterTags();
    }
    LtStatus status = Declare();
    if (status & 2)
        return status;
    status |= LiObjectSetVersion(kEntityType, row->entity);
    status |= LiObjectSetVersion(kHeaderType, row->entity);
    status |= LiObjectSetVersion(kBodyType, row->body);
    status |= LiObjectSetVersion(kPrivateType, row->data);
    // Types of modules that are not installed have nothing to set.
    for (int i = 0; i < 5; ++i)
        if (RlObjectTypeFind(kOtherTypes[i]))
            LiObjectSetVersion(kOtherTypes[i], row->others[i]);
    st.archiveVersion = row->body;
    return status;
}

int RlEntityClassWritableAtVersion(LtNat32 number, LtNat32 archiveVersion)
{
    if (archiveVersion == 0)
        return 1;
    // Registered classes are the application's own: they decide through
    // RlArchiveWriteVersionInRange what their older forms hold.
    if (number >= 25)
        return 1;
    const LtNat32 first = kClassFirstVersion[number];
    return first != 0 && first <= archiveVersion;
}

int RlArchiveWriteVersionInRange(LtNat32 low, LtNat32 high)
{
    const StoreState &st = State();
    if (st.archiveVersion == 0)
        return 0;
    if (low == 0 && high == 0)
        return st.askedVersion > 0x070402FF;
    const LtNat32 from = low ? low : 1;
    return st.archiveVersion >= from && (high == 0 || st.archiveVersion <= high);
}

LtStatus RlEntityRefWrite(LtEntity entity, void *stream)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (n && n->body && (n->body->flags & kRlFlagBorrowed))
        n = nullptr;
    return LiDataObjectWrite(kEntityType | kShared, &n, StreamOf(stream));
}

LtStatus RlEntityRefRead(LtEntity *entity, void *stream)
{
    if (!entity)
        return kRefused;
    *entity = nullptr;
    RlEntityNode *n = nullptr;
    LtStatus status = LiDataObjectRead(kEntityType | kShared, &n, StreamOf(stream));
    if (status & 2)
        return status;
    *entity = n ? n->handle : nullptr;
    return status & ~kObjectSkipped;
}

LtStatus RlEntityElementWrite(LtEntity entity, LcWriter *writer)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (n && n->body && (n->body->flags & kRlFlagBorrowed))
        n = nullptr;
    return RlArchiveWriteByTagCode(kEntityTag | kTagShared, writer, 0, 0, n);
}

LtEntity RlEntityOfElementValue(LtNat32 code, void *value)
{
    if (code != kEntityTag && code != kHeaderTag)
        return nullptr;
    auto *n = static_cast<RlEntityNode *>(value);
    return n ? n->handle : nullptr;
}

// Storing and reading trees stay on the application thread: for their
// length they replace kit-wide callbacks, object-type functions and the
// archive version, which every other thread's calls would see.
LtStatus RlEntityWriteArchive(LtEntity entity, void *destination, LtEntitySinkFunc sink, LtNat32 flags)
{
    if (LtStatus refused = RlApplicationThreadOnly(0x170211, false))
        return refused;
    StoreState &st = State();
    RlEntityNode *n = RlEntityNodeOf(entity);
    if (!n || !n->body || n->applicationWord == kRlDestroyedWord)
        return kRefused;
    LtStatus status = RlEntityWriteVersionApply(0);
    if (status & 2)
        return status;
    LtNat32 backEnd = 3;
    if (st.archiveVersion != 0) {
        const LtNat32 number = n->body->entityClass ? n->body->entityClass->number : 0;
        if (!RlEntityClassWritableAtVersion(number, st.archiveVersion)) {
            RlEntityWriteVersionApply(0x07030300);
            st.archiveVersion = 0;
            return kRefused;
        }
        backEnd = 2;
        RlSessionTrace(nullptr, "Entity write version 0x%x -> 0x%x (%u)\n", kCurrentKitVersion,
                       st.askedVersion, st.archiveVersion);
    }
    {
        Saved saved;
        // A caller that opened the object interface itself (flag 2) chose
        // its back end; the tree goes into that one.
        if (!(flags & 2))
            status = saved.ControlChecked(0x950001, LtTypeEnum, backEnd);
        saved.Control(0x9B0001, LtTypeBitfield, 0);
        if (!(status & 2) && sink) {
            saved.CallBack(0x950002, reinterpret_cast<LtFunc>(sink));
            SetStreamState(saved);
            if (!(flags & 2))
                status = LiObjectOpen(destination, 2);
        }
        if (!(status & 2)) {
            st.writeFlags = flags;
            LtObject record{};
            record.kind =
                ((flags & 8) ? kHeaderType : kEntityType) | kShared | ((flags & 0x10) ? 0x2000000 : 0);
            record.byPointer = 1;
            record.value.ptr = n;
            status = LiObjectWrite(destination, &record);
            st.writeFlags = 0;
            if (sink && !(flags & 4))
                status |= LiObjectClose(destination);
        }
    }
    if (RlEntityWriteVersionApply(0x07030300) == 0)
        st.archiveVersion = 0;
    return status;
}

namespace
{
LtEntity ReadTree(void *handle, LtEntitySourceFunc source, LtNat32 flags, bool headersOnly);
} // namespace

LtEntity RlEntityReadArchive(void *handle, LtEntitySourceFunc source, LtNat32 flags)
{
    return ReadTree(handle, source, flags, false);
}

LtStatus RlArchiveQueryStoredEntity(const char *name, FILE *file, LtNat32 code, LtData *out)
{
    if (!out || (!name && !file))
        return kRefused;
    *out = LtData{};
    std::string path;
    long position = 0;
    if (!file) {
        const char *found = nullptr;
        if (LtStatus status = RlSessionFindFile(name, 0x30004 | kRlFileMustExist, nullptr, nullptr, &found);
            status & 2)
            return status;
        path = found ? found : name;
        if (!(file = RlStdioOpen(path.c_str(), 1))) {
            RlSessionRemoveLockFile(path.c_str(), nullptr);
            return 2;
        }
    } else {
        position = std::ftell(file);
    }
    LtEntity e = ReadTree(file, RlEntityFileSource, 0, true);
    if (path.empty()) {
        std::fseek(file, position, SEEK_SET);
    } else {
        RlStdioClose(file);
        RlSessionRemoveLockFile(path.c_str(), nullptr);
    }
    if (!e)
        return kRefused;
    const LtStatus status = RlEntityGetVariableGeneric(e, code, out);
    // A text answer may be the entity's own name: it is copied into the
    // query's buffer, which the next query overwrites, before the entity
    // goes.
    if (out->type == LtTypeString && out->value.str) {
        State().queryText = out->value.str;
        out->value.str = State().queryText.c_str();
    }
    RlEntityDestroy(e, kQuietDestroy | kPrivileged | 1);
    return status;
}

namespace
{

void DiscardNode(RlEntityNode *n)
{
    n->parent = nullptr;
    if (n->body)
        RlEntityDestroy(n->handle, kQuietDestroy | kPrivileged | 1);
    else
        RlEntityNodeDiscard(n->handle);
}

// Keeps of the nodes a read made only those the trees hold: the tops, and
// each node whose parent is held and holds it. A parent with a children
// callback holds what that callback lists; the data of a class without one
// holds whatever it read (and frees it with itself). A damaged stream can
// hold entities beside the tree, or inside a body where the class read
// them but no child list took them: those go, so that destroying the tree
// leaves nothing behind.
void DiscardUnheld(ReadContext *r, const std::vector<RlEntityNode *> &tops)
{
    std::unordered_set<RlEntityNode *> held(tops.begin(), tops.end());
    // The children each parent lists, asked once per parent.
    std::unordered_map<RlEntityNode *, std::unordered_set<LtEntity>> listed;
    auto holds = [&listed](RlEntityNode *p, RlEntityNode *n) {
        auto children = reinterpret_cast<RlClassChildrenFunc>(
            p->body ? RlEntityClassCallback(p->body->entityClass, RlClassChildren) : nullptr);
        if (!children || !p->body->privateData)
            return true;
        auto it = listed.find(p);
        if (it == listed.end()) {
            it = listed.emplace(p, std::unordered_set<LtEntity>{}).first;
            LtEntityRef list = nullptr;
            if (children(p->handle, p->body->privateData, reinterpret_cast<void *>(5), 0x3000000, &list) >= 0)
                for (LtEntityRef c = list; c; c = c->next)
                    it->second.insert(c->entity);
            RlEntityRefListFree(list);
        }
        return it->second.count(n->handle) != 0;
    };
    // Ancestors were made before their descendants.
    for (LtEntity e : r->made)
        if (RlEntityNode *n = RlEntityNodeOf(e);
            n && !held.count(n) && n->parent && held.count(n->parent) && holds(n->parent, n))
            held.insert(n);
    // First the unheld nodes whose parent stays (their own data frees what
    // it holds), then whatever of theirs is left.
    for (size_t i = r->made.size(); i-- > 0;)
        if (RlEntityNode *n = RlEntityNodeOf(r->made[i]);
            n && !held.count(n) && (!n->parent || held.count(n->parent)))
            DiscardNode(n);
    for (size_t i = r->made.size(); i-- > 0;)
        if (RlEntityNode *n = RlEntityNodeOf(r->made[i]); n && !held.count(n))
            DiscardNode(n);
}

LtEntity ReadTree(void *handle, LtEntitySourceFunc source, LtNat32 flags, bool headersOnly)
{
    if (RlApplicationThreadOnly(0x170213, false))
        return nullptr;
    if (DeclareAll() & 2)
        return nullptr;
    StoreState &st = State();
    ReadContext context;
    context.source = source;
    context.handle = handle;
    st.reads.push_back(&context);
    RlEntityNode *previousCurrent = st.current;
    st.current = nullptr;
    const LtNat32 quiet = kQuietBits & ~RlEntityTreeStateFlags();
    if (quiet)
        RlEntityTreeUpdateStateFlags(0x40000000 | quiet);
    RlEntityNode *top = nullptr;
    bool ok = false;
    {
        Saved saved;
        if (source) {
            saved.CallBack(0x950001, reinterpret_cast<LtFunc>(ReadSourceCall));
            SetStreamState(saved);
        }
        saved.Control(0x950001, LtTypeEnum, 1);
        saved.Control(0x9B0004, LtTypeBoolean, 1);
        saved.Control(0x9B0001, LtTypeBitfield, 0);
        LtStatus status = (flags & 2) ? 0 : LiObjectOpen(handle, 1);
        if (!(status & 2)) {
            const LtNat32 keep = (flags & 1) ? 0 : kKeepOwners;
            RlEntityTreeUpdateStateFlags(0x40000000 | kReading | keep | (headersOnly ? kHeadersOnlyFlag : 0));
            RlSessionTrace(nullptr, "Entity read version 0x%x -> 0x%x\n",
                           LiObjectGetVersion(handle, kBodyType), kCurrentKitVersion);
            LtNat32 kind = 0;
            status = LiObjectGetNextObjectType(handle, &kind);
            kind &= 0xFFFFFF;
            if (!(status & 2) && (kind == kEntityType || kind == kHeaderType)) {
                LtObject record{};
                status = LiObjectReadSpecific(handle, kind, &record);
                top = static_cast<RlEntityNode *>(record.value.ptr);
                // A read of headers only ends the top record early; its
                // node is the first the read made.
                if (!top && headersOnly && !(status & 2) && !context.made.empty())
                    top = RlEntityNodeOf(context.made.front());
                ok = !(status & 2) && top && top->body;
            }
            // Whatever a damaged stream holds after the top entity is read
            // past on closing; nodes made on the way are not the tree's.
            const size_t tree = context.made.size();
            if (!(flags & 4))
                ok = (LiObjectClose(handle) & 2) == 0 && ok;
            DiscardFrom(&context, std::min(tree, context.made.size()));
            RlEntityTreeUpdateStateFlags(0x80000000 | kReading | kKeepOwners |
                                         (headersOnly ? kHeadersOnlyFlag : 0));
        }
    }
    if (quiet)
        RlEntityTreeUpdateStateFlags(0x80000000 | quiet);
    st.current = previousCurrent;
    st.reads.pop_back();
    if (!ok) {
        DiscardFrom(&context, 0);
        return nullptr;
    }
    DiscardUnheld(&context, {top});
    // Whether reading converted anything: a class that changed what it read
    // marked its entity modified. The tree itself comes back unmodified.
    st.lastReadConverted = false;
    for (LtEntity e : context.made)
        if (RlEntityNode *n = RlEntityNodeOf(e); n && n->body && (n->body->flags & kFlagModified)) {
            st.lastReadConverted = true;
            n->body->flags &= ~kFlagModified;
        }
    return top->handle;
}

} // namespace

struct RlEntityReadScope::Context
{
    ReadContext read;
    Saved saved;
    RlEntityNode *previousCurrent = nullptr;
    LtNat32 quiet = 0, keep = 0;
    std::vector<RlEntityNode *> kept;
};

RlEntityReadScope::RlEntityReadScope(LtNat32 flags) : m_context(new (std::nothrow) Context)
{
    if (!m_context)
        return;
    StoreState &st = State();
    DeclareAll();
    st.reads.push_back(&m_context->read);
    m_context->previousCurrent = st.current;
    st.current = nullptr;
    m_context->quiet = kQuietBits & ~RlEntityTreeStateFlags();
    if (m_context->quiet)
        RlEntityTreeUpdateStateFlags(0x40000000 | m_context->quiet);
    m_context->saved.Control(0x9B0004, LtTypeBoolean, 1);
    m_context->saved.Control(0x9B0001, LtTypeBitfield, 0);
    m_context->keep = (flags & 1) ? 0 : kKeepOwners;
    RlEntityTreeUpdateStateFlags(0x40000000 | kReading | m_context->keep);
}

RlEntityReadScope::~RlEntityReadScope()
{
    if (!m_context)
        return;
    StoreState &st = State();
    RlEntityTreeUpdateStateFlags(0x80000000 | kReading | kKeepOwners);
    if (m_context->quiet)
        RlEntityTreeUpdateStateFlags(0x80000000 | m_context->quiet);
    st.current = m_context->previousCurrent;
    st.reads.erase(std::find(st.reads.begin(), st.reads.end(), &m_context->read));
    // Nodes made here that the trees taken do not hold are not the trees'.
    ReadContext &r = m_context->read;
    DiscardUnheld(&r, m_context->kept);
    for (LtEntity e : r.made)
        if (RlEntityNode *n = RlEntityNodeOf(e); n && n->body)
            n->body->flags &= ~kFlagModified;
    delete m_context;
}

void RlEntityReadScope::Keep(LtEntity top)
{
    if (RlEntityNode *n = RlEntityNodeOf(top); n && m_context)
        m_context->kept.push_back(n);
}

LtStatus LiEntityWrite(LtEntity entity, void *destination, LtEntitySinkFunc sink, LtNat32 flags)
{
    RlSessionFuncScope lock(0x170211);
    if (!lock)
        return 0x40000082;
    if (!sink) {
        sink = RlEntityFileSink;
        if (!destination)
            destination = stdout;
    }
    return RlEntityWriteArchive(entity, destination, sink, flags);
}

LtEntity LiEntityRead(void *handle, LtEntitySourceFunc source, LtNat32 flags)
{
    RlSessionFuncScope lock(0x170213);
    if (!lock)
        return nullptr;
    if (!source) {
        source = RlEntityFileSource;
        if (!handle)
            handle = stdin;
    }
    return RlEntityReadArchive(handle, source, flags);
}

namespace
{

LtStatus WriteIntoFile(FILE *file, void *context)
{
    return RlEntityWriteArchive(static_cast<LtEntity>(context), file, RlEntityFileSink, 0);
}

// Writes the entity over the file: into a temporary file beside it, renamed
// over it once complete, so a failure leaves the file as it was.
LtStatus SaveOver(LtEntity entity, const char *path)
{
    return RlSessionReplaceFile(path, WriteIntoFile, entity);
}

} // namespace

LtStatus RlEntityWriteToFile(LtEntity entity, FILE *file)
{
    return RlEntityWriteArchive(entity, file, RlEntityFileSink, 0);
}

LtStatus LiEntitySave(LtEntity entity, const char *fileName)
{
    RlSessionFuncScope lock(0x170210);
    if (!lock)
        return 0x40000082;
    if (!entity)
        entity = RlEntityTreeRoot();
    if (!fileName || !*fileName)
        return kRefused;
    // The file is looked for, never opened for writing: an open for
    // writing would empty it before the tree is written.
    const char *found = nullptr;
    if (RlSessionFindFile(fileName, kRlFileMustExist, nullptr, nullptr, &found) & 2)
        found = nullptr;
    const std::string path = found ? found : fileName;
    LtStatus status = SaveOver(entity, path.c_str());
    RlSessionRemoveLockFile(path.c_str(), nullptr);
    return status;
}

LtEntity RlEntityRestoreFromFile(const char *name, const char *path, LtNat32 searchFlags, LtNat32 readFlags)
{
    if (!name || !*name)
        return nullptr;
    if (!(searchFlags & 0x0FFF0000))
        searchFlags |= 0x30000;
    std::string found;
    bool writeBack = false;
    // The file is opened here: the stream is never the caller's.
    readFlags &= ~LtNat32(6);
    if (path) {
        found = path;
    } else {
        const char *at = nullptr;
        if (RlSessionFindFile(name, searchFlags | kRlFileRead | kRlFileMustExist, nullptr, nullptr, &at) &
                2 ||
            !at)
            return nullptr;
        found = at;
        writeBack = true;
    }
    FILE *file = RlStdioOpen(found.c_str(), 1);
    if (!file)
        return nullptr;
    LtEntity e = RlEntityReadArchive(file, RlEntityFileSource, readFlags);
    RlStdioClose(file);
    RlEntityNode *n = RlEntityNodeOf(e);
    if (!n)
        return nullptr;
    if (writeBack)
        RlSessionRemoveLockFile(found.c_str(), nullptr);
    if (State().lastReadConverted) {
        // Reading converted something: the converted tree replaces the file,
        // which stays as "<name>.bak"; when that fails the file is untouched.
        RlSessionNotify(1, 204, {RlDataText(RlEntityNameText(e, 0)), RlDataText(found.c_str())});
        if (writeBack && !(SaveOver(e, found.c_str()) & 2))
            return e;
        RlSessionNotify(3, 207, {RlDataText(RlEntityNameText(e, 0)), RlDataText(found.c_str())});
    }
    return e;
}

LtEntity LiEntityRestore(const char *fileName)
{
    RlSessionFuncScope lock(0x170212);
    if (!lock || !fileName || !*fileName)
        return nullptr;
    return RlEntityRestoreFromFile(fileName, nullptr, 0, 0);
}
