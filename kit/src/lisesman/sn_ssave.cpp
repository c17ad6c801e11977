// Storing sessions: what the session class puts into the two stored forms
// as its private data (its record in the object stream, written by older
// archive versions, and the "SessionEntity" element with its children in
// the tagged archive), and how a session comes back from either.
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"

#include <cstring>
#include <map>
#include <new>
#include <utility>

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kSessionTag = 0x17001D, kControlTag = 0x17006B, kTableTag = 0x170068,
                  kTableEntryTag = 0x170069, kEntityTag = 0x17000A;
constexpr LtNat32 kShared = 0x1000000;
constexpr LtNat32 kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kBodyType = 0x170002;
// Record flags: 0x8 the session keeps its library and pre-defined archives
// references; 0x40000000 a radiosity solution follows.
constexpr LtNat32 kWithLibrary = 0x8, kSolution = 0x40000000, kStoredFlags = 0xFFFFFF;
// The value types a control value can never be stored with: an address
// means nothing in another process, so it is neither written nor taken.
constexpr LtNat32 kPointerArray = 32;

using Table = std::map<LtNat32, LtEntity>;

bool PointerType(LtNat32 type)
{
    return type == LtTypeGenericPtr || type == kPointerArray;
}

RlObjectStream *StreamOf(void *stream)
{
    return static_cast<RlObjectStream *>(stream);
}

LtStatus WriteWord(LtNat32 kind, LtNat32 value, RlObjectStream *s)
{
    return LiDataObjectWrite(kind, &value, s);
}

LtStatus ReadWord(LtNat32 kind, LtNat32 *value, RlObjectStream *s)
{
    *value = 0;
    return LiDataObjectRead(kind, value, s);
}

LtEntity TopOf(LtEntity e)
{
    for (LtEntity p = RlEntityGetParent(e); p; p = RlEntityGetParent(p))
        e = p;
    return e;
}

// Whether a table entry is stored: a class the version being written
// knows, and, for a table kept by session (mode not none), an entity of
// the session's own tree; entities elsewhere are found again by the
// session when it needs them.
bool EntryStored(LtNat32 key, LtEntity e, LtEntity mode)
{
    if (!e || !RlEntityClassWritableAtVersion(key, RlEntityArchiveVersion()))
        return false;
    return !mode || TopOf(e) == mode;
}

// A table: key and entity per entry, ended by key 0.
LtStatus TableWrite(const Table &table, LtEntity mode, RlObjectStream *s)
{
    LtStatus status = 0;
    for (const auto &[key, e] : table)
        if (key != 0 && EntryStored(key, e, mode)) {
            status |= WriteWord(2, key, s);
            status |= RlEntityRefWrite(e, s);
        }
    return status | WriteWord(2, 0, s);
}

// Reads a table back; a failing entry ends the reading when `stop`, else
// it is skipped.
LtStatus TableRead(Table &table, bool stop, RlObjectStream *s)
{
    for (;;) {
        LtNat32 key = 0;
        if (LtStatus status = ReadWord(2, &key, s); status & 2)
            return status;
        if (key == 0)
            return 0;
        LtEntity e = nullptr;
        LtStatus status = RlEntityRefRead(&e, s);
        if (status & 2) {
            if (stop)
                return status;
            continue;
        }
        if (e)
            table[key] = e;
    }
}

LtStatus SessionStreamWrite(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlSessionRecord *>(data);
    RlObjectStream *s = StreamOf(stream);
    const LtNat32 v = RlEntityArchiveVersion();
    if (!r || v < 2)
        return kRefused;
    if (v == 2) {
        const char *name = r->fileName;
        return LiDataObjectWrite(6, &name, s) | RlEntityRefWrite(r->current, s);
    }
    LtNat32 flags = r->flags & kStoredFlags;
    if (v <= 6)
        flags &= ~kWithLibrary;
    LtStatus status = WriteWord(2, flags, s);
    const char *name = r->fileName;
    status |= LiDataObjectWrite(6, &name, s);
    status |= LiDataObjectWrite(13, r->bounds, s);
    status |= RlEntityRefWrite(r->current, s);
    status |= RlEntityRefWrite(r->scene, s);
    if (flags & kWithLibrary) {
        status |= RlEntityRefWrite(r->library, s);
        status |= RlEntityRefWrite(r->predefined, s);
    }
    if (v >= 4) {
        status |= TableWrite(r->madeDefaults, nullptr, s);
        status |= TableWrite(r->storedDefaults, r->entity, s);
        status |= TableWrite(r->currentEntities, r->entity, s);
    }
    if (v >= 5) {
        for (const auto &[code, value] : r->controls) {
            if (PointerType(value.type))
                continue;
            LtData copy = value;
            const LtStatus pair = WriteWord(3, code, s) | LiDataObjectWrite(25, &copy, s);
            status |= pair;
            if (pair & 2)
                break;
        }
        status |= WriteWord(3, 0, s);
    }
    if (v >= 10)
        status |= WriteWord(3, r->radiosityMode, s);
    if (v >= 17) {
        status |= LiDataObjectWrite(10, r->up, s);
        status |= LiDataObjectWrite(10, r->front, s);
    }
    return status;
}

// A stored control value: taken as the session's own when the kit takes
// it; one the kit no longer takes is dropped, never the session.
void ApplyControl(RlSessionRecord *r, LtNat32 code, LtData &value)
{
    if (!PointerType(value.type))
        RlSessionRecordApplyControl(r, code, &value);
    if (value.type == LtTypeString)
        LiDeallocate(const_cast<char *>(value.value.str));
    value = LtData{};
}

LtStatus ReadText(char **out, RlObjectStream *s)
{
    *out = nullptr;
    char *raw = nullptr;
    LtStatus status = LiDataObjectRead(6, &raw, s);
    if (!(status & 2) && raw && !(*out = RlSessionStringOps()->duplicate(raw)))
        status = kNoMemory;
    LiDeallocate(raw);
    return status;
}

LtStatus StreamReadItems(RlSessionRecord *r, RlObjectStream *s, LtNat32 v)
{
    LtStatus status = 0;
    if (v <= 2)
        return ReadText(&r->fileName, s) | RlEntityRefRead(&r->current, s);
    if ((status = ReadWord(2, &r->flags, s)) & 2)
        return status;
    if (v < 7)
        r->flags &= ~kWithLibrary;
    if ((status = ReadText(&r->fileName, s)) & 2)
        return status;
    if ((status = LiDataObjectRead(13, r->bounds, s)) & 2)
        return status;
    if ((status = RlEntityRefRead(&r->current, s)) & 2)
        return status;
    if (!r->current)
        return 2;
    if ((status = RlEntityRefRead(&r->scene, s)) & 2)
        return status;
    if (v >= 7 && (r->flags & kWithLibrary)) {
        if ((status = RlEntityRefRead(&r->library, s) | RlEntityRefRead(&r->predefined, s)) & 2)
            return status;
    }
    if (v >= 4) {
        if ((status = TableRead(r->madeDefaults, true, s)) & 2)
            return status;
        if ((status = TableRead(r->storedDefaults, true, s)) & 2)
            return status;
        if ((status = TableRead(r->currentEntities, false, s)) & 2)
            return status;
    }
    if (v > 4) {
        for (;;) {
            LtNat32 code = 0;
            if ((status = ReadWord(3, &code, s)) & 2)
                return status;
            if (code == 0)
                break;
            LtData value{};
            if ((status = LiDataObjectRead(25, &value, s)) & 2)
                return status;
            ApplyControl(r, code, value);
        }
    }
    if (v > 9 && ((status = ReadWord(3, &r->radiosityMode, s)) & 2))
        return status;
    if (v > 16 && ((status = LiDataObjectRead(10, r->up, s) | LiDataObjectRead(10, r->front, s)) & 2))
        return status;
    return 0;
}

LtStatus SessionStreamRead(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    RlObjectStream *s = StreamOf(stream);
    const LtNat32 v = LiDataObjectGetVersion(s, kBodyType);
    RlSessionRecord *r = RlSessionRecordNew(nullptr);
    if (!r)
        return kNoMemory;
    r->entity = entity;
    LtStatus status = StreamReadItems(r, s, v);
    if ((status & 2) || !r->current) {
        // The entities read so far belong to the read, which takes them
        // apart; the record goes here.
        RlSessionRecordRelease(r);
        return (status & 2) ? status : 2;
    }
    r->flags &= ~kSolution;
    if ((status = RlSessionsEnter(entity)) & 2) {
        RlSessionRecordRelease(r);
        return status;
    }
    *data = r;
    return 0;
}

// ---- Tagged archive ---------------------------------------------------------

RlSessionRecord *RecordOfWritten(void *value)
{
    auto *n = static_cast<RlEntityNode *>(value);
    return n && n->body ? static_cast<RlSessionRecord *>(n->body->privateData) : nullptr;
}

// An entity as a shared "Entity" child with its index; a borrowed entity
// or none is left out (absent reads as none).
LtStatus WriteEntityChild(LtEntity e, LtNat32 index, LcWriter *writer)
{
    RlEntityNode *n = RlEntityNodeOf(e);
    if (!n || !n->body || (n->body->flags & kRlFlagBorrowed))
        return 0;
    return RlArchiveWriteByTagCode(kEntityTag | kShared, writer, index, 0, n);
}

// What a table write hands the table element: the table and its mode.
struct TableWriting
{
    const Table *table;
    LtEntity mode;
};

LtStatus TableTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *w = static_cast<TableWriting *>(value);
    if (!w)
        return kRefused;
    LtStatus status = RlArchiveWriterBeginElement(writer, kTableTag, attributes);
    for (const auto &[key, e] : *w->table) {
        if (status & 2)
            break;
        if (key != 0 && EntryStored(key, e, w->mode))
            status |= RlArchiveWriteByTagCode(
                kTableEntryTag, writer, 0, 0,
                const_cast<std::pair<const LtNat32, LtEntity> *>(&*w->table->find(key)));
    }
    return status | RlArchiveWriterEndElement(writer, kTableTag);
}

LtStatus TableEntryTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *entry = static_cast<std::pair<const LtNat32, LtEntity> *>(value);
    if (!entry)
        return kRefused;
    LtData key{};
    key.type = LtTypeNat32;
    key.value.n32 = entry->first;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &key, 0);
    status |= RlArchiveWriterBeginElement(writer, kTableEntryTag, attributes);
    if (!(status & 2))
        status |= WriteEntityChild(entry->second, 0, writer);
    return status | RlArchiveWriterEndElement(writer, kTableEntryTag);
}

// A table entry read: its key and entity, handed up to the table.
LtStatus TableEntryTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtData *key = RlArchiveElementGetAttribute(element, 1, 1);
    if (!key || key->value.n32 == 0)
        return 2;
    LtEntity e = nullptr;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v && !e; v = v->next)
            if ((e = RlEntityOfElementValue(static_cast<LtNat32>(v->record.code), v->record.value)))
                v->record = RlArchiveValue{};
    if (!e)
        return 2;
    auto *entry = new (std::nothrow) std::pair<LtNat32, LtEntity>(key->value.n32, e);
    if (!entry)
        return kNoMemory;
    if (RlArchiveElementReturnValue(element, entry) != 0) {
        delete entry;
        return 2;
    }
    return 0;
}

void TableEntryFree(RlArchiveValue *record)
{
    delete static_cast<std::pair<LtNat32, LtEntity> *>(record->value);
    record->value = nullptr;
}

LtStatus TableTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    auto *table = new (std::nothrow) Table;
    if (!table)
        return kNoMemory;
    try {
        if (LcValueRing *ring = RlArchiveElementGetValues(element))
            for (LcValueRing::Node *v = ring->Head(); v; v = v->next)
                if (v->record.code == static_cast<int32_t>(kTableEntryTag) && v->record.value) {
                    auto *entry = static_cast<std::pair<LtNat32, LtEntity> *>(v->record.value);
                    (*table)[entry->first] = entry->second;
                    delete entry;
                    v->record = RlArchiveValue{};
                }
    } catch (const std::bad_alloc &) {
        delete table;
        return kNoMemory;
    }
    if (RlArchiveElementReturnValue(element, table) != 0) {
        delete table;
        return 2;
    }
    return 0;
}

void TableFree(RlArchiveValue *record)
{
    delete static_cast<Table *>(record->value);
    record->value = nullptr;
}

LtStatus WriteTable(const Table &table, LtEntity mode, LtNat32 index, LcWriter *writer)
{
    TableWriting w{&table, mode};
    return RlArchiveWriteByTagCode(kTableTag, writer, index, 0, &w);
}

LtStatus ControlTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *entry = static_cast<std::pair<const LtNat32, LtData> *>(value);
    if (!entry)
        return kRefused;
    LtData code{};
    code.type = LtTypeEnum;
    code.value.n32 = entry->first;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &code, 0);
    status |= RlArchiveAttributeSet(attributes, 0, &entry->second, 0);
    status |= RlArchiveWriterBeginElement(writer, kControlTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kControlTag);
}

// The cell a "SessionEntity" being read keeps: its record.
struct ReadCell
{
    RlSessionRecord *record;
};

RlSessionRecord *RecordOfElement(LcElementFrame *element)
{
    auto *cell = element ? reinterpret_cast<ReadCell *>(RlArchiveElementGetUserData(element)) : nullptr;
    return cell ? cell->record : nullptr;
}

// A "ControlVariable" read applies its value to the session being read.
LtStatus ControlTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LcElementFrame *parent = RlArchiveElementGetParent(element);
    RlSessionRecord *r = parent && RlArchiveElementGetTagCode(parent) == static_cast<int32_t>(kSessionTag)
                             ? RecordOfElement(parent)
                             : nullptr;
    LtData *code = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *value = RlArchiveElementGetAttribute(element, 0, 1);
    if (!r || !code)
        return 2;
    if (!value)
        return 2;
    // A pointer-typed value read from a file is ignored; so is one the kit
    // no longer takes.
    if (!PointerType(value->type))
        RlSessionRecordApplyControl(r, code->value.n32, value);
    return 0;
}

LtStatus SessionTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    RlSessionRecord *r = RecordOfWritten(value);
    if (!r)
        return kRefused;
    LtData d{};
    d.type = LtTypeBitfield;
    d.value.n32 = r->flags & kStoredFlags;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &d, 0);
    if (r->fileName) {
        d = LtData{};
        d.type = LtTypeString;
        d.value.str = r->fileName;
        status |= RlArchiveAttributeSet(attributes, 2, &d, 0);
    }
    d = LtData{};
    d.type = LtTypeEnum;
    d.value.n32 = r->radiosityMode;
    status |= RlArchiveAttributeSet(attributes, 3, &d, 0);
    d = LtData{};
    d.type = LtTypeVector;
    std::memcpy(d.value.v, r->up, sizeof r->up);
    status |= RlArchiveAttributeSet(attributes, 4, &d, 0);
    std::memcpy(d.value.v, r->front, sizeof r->front);
    status |= RlArchiveAttributeSet(attributes, 5, &d, 0);
    d = LtData{};
    d.type = 44;
    std::memcpy(d.value.v, r->bounds, sizeof r->bounds);
    status |= RlArchiveAttributeSet(attributes, 6, &d, 0);
    status |= RlArchiveWriterBeginElement(writer, kSessionTag, attributes);
    if (!(status & 2))
        status |= WriteEntityChild(r->current, 0, writer);
    if (!(status & 2))
        status |= WriteEntityChild(r->scene, 1, writer);
    if (!(status & 2) && (r->flags & kWithLibrary))
        status |= WriteEntityChild(r->library, 2, writer);
    if (!(status & 2) && (r->flags & kWithLibrary))
        status |= WriteEntityChild(r->predefined, 3, writer);
    status |= WriteTable(r->madeDefaults, nullptr, 0, writer);
    status |= WriteTable(r->storedDefaults, r->entity, 1, writer);
    status |= WriteTable(r->currentEntities, r->entity, 2, writer);
    for (auto &entry : r->controls) {
        if (PointerType(entry.second.type))
            continue;
        const LtStatus one = RlArchiveWriteByTagCode(kControlTag, writer, 0, 0, &entry);
        status |= one;
        if (one & 2)
            break;
    }
    return status | RlArchiveWriterEndElement(writer, kSessionTag);
}

LtStatus SessionTagBegin(LcElementFrame *element)
{
    RlSessionRecord *r = RlSessionRecordNew(nullptr);
    if (!r)
        return kNoMemory;
    auto *cell = new (std::nothrow) ReadCell{r};
    if (!cell || RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(cell)) != 0) {
        delete cell;
        RlSessionRecordRelease(r);
        return kNoMemory;
    }
    return 0;
}

LtStatus TakeChildren(RlSessionRecord *r, LcElementFrame *element)
{
    LcValueRing *ring = RlArchiveElementGetValues(element);
    if (!ring)
        return 0;
    for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
        const LtNat32 code = static_cast<LtNat32>(v->record.code);
        const LtNat32 index = v->record.group;
        if (LtEntity e = RlEntityOfElementValue(code, v->record.value)) {
            LtEntity *slot = index == 0   ? &r->current
                             : index == 1 ? &r->scene
                             : index == 2 ? &r->library
                             : index == 3 ? &r->predefined
                                          : nullptr;
            if (slot && !*slot) {
                *slot = e;
                v->record = RlArchiveValue{};
            }
        } else if (code == kTableTag && v->record.value && index <= 2) {
            Table *table = index == 0   ? &r->madeDefaults
                           : index == 1 ? &r->storedDefaults
                                        : &r->currentEntities;
            auto *read = static_cast<Table *>(v->record.value);
            table->swap(*read);
            delete read;
            v->record = RlArchiveValue{};
        }
    }
    return 0;
}

LtStatus SessionTagEnd(LcElementFrame *element, LtStatus status)
{
    auto *cell = reinterpret_cast<ReadCell *>(RlArchiveElementGetUserData(element));
    RlArchiveElementSetUserData(element, 0);
    if (!cell)
        return status | 2;
    RlSessionRecord *r = cell->record;
    delete cell;
    if (!(status & 2)) {
        LtData *flags = RlArchiveElementGetAttribute(element, 1, 1);
        LtData *bounds = RlArchiveElementGetAttribute(element, 6, 1);
        if (!flags || !bounds) {
            status |= 2;
        } else {
            r->flags = flags->value.n32;
            std::memcpy(r->bounds, bounds->value.v, sizeof r->bounds);
            if (LtData *name = RlArchiveElementGetAttribute(element, 2, 1);
                name && name->type == LtTypeString && name->value.str &&
                !(r->fileName = RlSessionStringOps()->duplicate(name->value.str)))
                status |= kNoMemory;
            if (LtData *mode = RlArchiveElementGetAttribute(element, 3, 1))
                r->radiosityMode = mode->value.n32;
            if (LtData *up = RlArchiveElementGetAttribute(element, 4, 1))
                std::memcpy(r->up, up->value.v, sizeof r->up);
            if (LtData *front = RlArchiveElementGetAttribute(element, 5, 1))
                std::memcpy(r->front, front->value.v, sizeof r->front);
        }
    }
    if (!(status & 2))
        status |= TakeChildren(r, element);
    if ((status & 2) || !r->current) {
        RlSessionRecordRelease(r);
        return status | 2;
    }
    r->flags &= ~kSolution;
    r->entity = RlEntityBeingRead();
    if (!r->entity || ((status |= RlSessionsEnter(r->entity)) & 2) ||
        RlArchiveElementReturnValue(element, r) != 0) {
        RlSessionRecordRelease(r);
        return status | 2;
    }
    return status;
}

// A record handed up and never taken (the read failed around it): its
// entities belong to the read, only the record goes.
void SessionValueFree(RlArchiveValue *record)
{
    RlSessionRecordRelease(static_cast<RlSessionRecord *>(record->value));
    record->value = nullptr;
}

} // namespace

LtStatus RlSessionStorageInstall(_LtEntityClass *c)
{
    if (!c)
        return kRefused;
    LtStatus status = RlEntityClassSetCallBack(c, RlClassWrite, reinterpret_cast<LtFunc>(SessionStreamWrite));
    status |= RlEntityClassSetCallBack(c, RlClassRead, reinterpret_cast<LtFunc>(SessionStreamRead));
    return status;
}

LtStatus RlSessionTagsRegister()
{
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0x102;
    if (RlArchiveTagFind(kSessionTag))
        return 0;
    LcTagIntBase *session =
        RlArchiveUserTagRegister(kSessionTag, "SessionEntity", SessionTagBegin, SessionTagEnd,
                                 SessionTagWrite, SessionValueFree, nullptr, nullptr, nullptr);
    LcTagIntBase *control = RlArchiveUserTagRegister(kControlTag, "ControlVariable", nullptr, ControlTagEnd,
                                                     ControlTagWrite, nullptr, nullptr, nullptr, nullptr);
    LcTagIntBase *table = RlArchiveTagFind(kTableTag)
                              ? nullptr
                              : RlArchiveUserTagRegister(kTableTag, "EntityTable", nullptr, TableTagEnd,
                                                         TableTagWrite, TableFree, nullptr, nullptr, nullptr);
    LcTagIntBase *entry =
        RlArchiveTagFind(kTableEntryTag)
            ? nullptr
            : RlArchiveUserTagRegister(kTableEntryTag, "EntityTableEntry", nullptr, TableEntryTagEnd,
                                       TableEntryTagWrite, TableEntryFree, nullptr, nullptr, nullptr);
    if (!session || !control)
        return 2;
    LtStatus status = 0;
    static const struct
    {
        LtNat32 number;
        const char *name;
        LtNat32 type;
    } kAttributes[] = {{1, "sess_flags", LtTypeBitfield}, {2, "sess_filename", LtTypeString},
                       {3, "tone_mode", LtTypeEnum},      {4, "model_up", LtTypeVector},
                       {5, "model_front", LtTypeVector},  {6, "model_bounds", 44}};
    for (const auto &a : kAttributes)
        status |= RlArchiveUserTagAddArg(session, a.number, a.name, a.type);
    status |= RlArchiveUserTagAddArg(control, 1, "var", LtTypeEnum);
    // The value: no name, any type (stored with its type).
    status |= RlArchiveUserTagAddArg(control, 0, "", LtTypeNull);
    if (entry) {
        status |= RlArchiveUserTagAddArg(entry, 1, "entity_type", LtTypeNat32);
        status |= RlArchiveUserTagAddArg(entry, 2, "path", LtTypeString);
    }
    (void)table;
    return status;
}
