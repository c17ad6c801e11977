// Storing sessions: what the session class puts into the two stored forms
// as its private data (its record in the object stream, written by older
// archive versions, and the "SessionEntity" element with its children in
// the tagged archive), and how a session comes back from either.
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_etble.h"
#include "sn_evars.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_view.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "limemman.h"
#include "lirlaio.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <utility>
#include <vector>

struct _LtDriver;
struct _LtView;
LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);

LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

constexpr LtNat32 kSessionTag = 0x17001D, kControlTag = 0x17006B, kTableTag = kRlEntityTableElementTag,
                  kEntityTag = 0x17000A;
constexpr LtNat32 kShared = 0x1000000;
// A kit view as a data object and as the archive's view tag, by pointer.
constexpr LtNat32 kKitViewObject = 0x1000020, kKitViewTag = 96, kKitViewByPointer = 0x1000060;
constexpr LtNat32 kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kBodyType = 0x170002;
// Record flags: 0x8 the session keeps its library and pre-defined archives
// references; 0x40000000 a radiosity solution follows.
constexpr LtNat32 kWithLibrary = 0x8, kSolution = 0x40000000, kStoredFlags = 0xFFFFFF;
// Session flag 0x100: the radiosity solution is stored with the session.
constexpr LtNat32 kStoreSolution = 0x100;
// Stream versions from which a solution follows the session's record.
constexpr LtNat32 kSolutionVersion = 18;

// Whether the session's solution is stored with it: it asks for that and
// its state holds a solution.
bool SolutionStored(const RlSessionRecord *r)
{
    return (r->flags & kStoreSolution) && r->radiosity.phase > 0;
}

// The value types a control value can never be stored with: an address
// means nothing in another process, so it is neither written nor taken.
constexpr LtNat32 kPointerArray = 32;

using Table = RlEntityTable;

// The sessions being read, innermost last: the views read inside a session
// take it as theirs.
std::vector<RlSessionRecord *> g_beingRead;

// Pushes a session as the one being read for the lifetime of the scope.
class ReadingSession
{
public:
    explicit ReadingSession(RlSessionRecord *r) : m_pushed(Push(r)) {}
    ~ReadingSession()
    {
        if (m_pushed)
            g_beingRead.pop_back();
    }
    ReadingSession(const ReadingSession &) = delete;
    ReadingSession &operator=(const ReadingSession &) = delete;
    explicit operator bool() const { return m_pushed; }

private:
    static bool Push(RlSessionRecord *r)
    {
        try {
            g_beingRead.push_back(r);
            return true;
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    bool m_pushed;
};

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

// Reads a kit view the stream shares by id. A view this read made is noted
// in `made`: the stream's ids lead to it, so its holder withdraws it from
// them before freeing it, and a later mention of its id (damage) fails
// instead of reaching the freed view. One met again while the stream skips
// is the object itself, which its first holder frees, so this read holds a
// copy of its own.
LtStatus ReadKitView(void **view, void **made, RlObjectStream *s)
{
    LtStatus read = LiDataObjectRead(kKitViewObject, view, s);
    if (!*view)
        return read;
    const RlObjectHolding holding = RlObjectLastHolding(kKitViewObject, s);
    if (holding.made)
        *made = *view;
    else if (!holding.own && !(*view = LiViewCopy(static_cast<_LtView *>(*view))))
        read |= kNoMemory;
    return read;
}

// Frees a view ReadKitView handed out, withdrawing it from the stream's ids
// first when the read made it.
void DropKitView(void *view, const void *made, RlObjectStream *s)
{
    if (!view)
        return;
    if (view == made)
        RlObjectStreamWithdraw(kKitViewObject, view, s);
    LiViewDestroy(static_cast<_LtView *>(view));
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

// The entries of a keyed table that are stored, as an entity-table record
// (which the caller destroys without destroying the entities).
LtStatus StoredRecord(const Table &table, LtEntity mode, RlEntityTableRecord *out)
{
    if (LtStatus status = RlEntityTableInitialise(out); status != 0)
        return status;
    for (const auto &[key, e] : table)
        if (key != 0 && EntryStored(key, e, mode))
            RlEntityTableSet(out, key, e);
    return 0;
}

// Moves what a read record holds into a keyed table: entities as they
// are, paths resolved now (a path that does not resolve is dropped: the
// keyed table holds entities only); the record is destroyed.
void TakeRecord(Table &table, RlEntityTableRecord *read)
{
    LtNat32 key = 0;
    void *record = nullptr;
    std::vector<LtNat32> keys;
    for (int more = LiHashTableGetFirst(read->store, &key, &record); more;
         more = LiHashTableGetNext(read->store, &key, &record))
        if (record)
            keys.push_back(key);
    for (LtNat32 k : keys) {
        const bool path = RlEntityTableHasPath(read, k);
        LtEntity e = RlEntityTableGet(read, k);
        // A path found an entity elsewhere in the tree: never the record's.
        if (path && e)
            LiHashTableStoreRecord(read->store, k, nullptr);
        if (e) {
            table[k] = e;
            LiHashTableStoreRecord(read->store, k, nullptr);
        }
    }
    RlEntityTableDestroy(read, 0, 1);
}

// A table in the entity-table stream form.
LtStatus TableWrite(const Table &table, LtEntity mode, RlObjectStream *s)
{
    RlEntityTableRecord stored{};
    if (LtStatus status = StoredRecord(table, mode, &stored); status != 0)
        return status;
    const LtStatus status = RlEntityTableWrite(&stored, nullptr, s);
    RlEntityTableDestroy(&stored, 0, 0);
    return status;
}

// Reads a table back; a failing entry ends the reading when `stop`, else
// it is skipped.
LtStatus TableRead(Table &table, bool stop, RlObjectStream *s)
{
    RlEntityTableRecord read{};
    if (LtStatus status = RlEntityTableInitialise(&read); status != 0)
        return status;
    const LtStatus status = RlEntityTableRead(&read, stop ? 1 : 0, s);
    try {
        TakeRecord(table, &read);
    } catch (const std::bad_alloc &) {
        RlEntityTableDestroy(&read, 1, 1);
        return kNoMemory;
    }
    return status;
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
    if (v >= kSolutionVersion && SolutionStored(r))
        flags |= kSolution;
    LtStatus status = WriteWord(2, flags, s);
    const char *name = r->fileName;
    status |= LiDataObjectWrite(6, &name, s);
    void *view = r->view;
    status |= LiDataObjectWrite(kKitViewObject, &view, s);
    if (v >= 9) {
        view = r->defaultView;
        status |= LiDataObjectWrite(kKitViewObject, &view, s);
    }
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
        status |= WriteWord(3, RlRadiosityStateGetMode(&r->radiosity), s);
    if (v >= 17) {
        status |= LiDataObjectWrite(10, r->up, s);
        status |= LiDataObjectWrite(10, r->front, s);
    }
    if (flags & kSolution)
        status |= RlRadiosityStateSave(&r->radiosity, s);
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

// The kit views a session's stream record made, which the stream's ids
// lead to until the record is given up.
struct MadeViews
{
    void *view = nullptr;
    void *defaultView = nullptr;
};

LtStatus StreamReadItems(RlSessionRecord *r, RlObjectStream *s, LtNat32 v, MadeViews &made)
{
    LtStatus status = 0;
    if (v <= 2) {
        if ((status = ReadText(&r->fileName, s)) & 2)
            return status;
        ReadingSession reading(r);
        return reading ? RlEntityRefRead(&r->current, s) : kNoMemory;
    }
    if ((status = ReadWord(2, &r->flags, s)) & 2)
        return status;
    if (v < 7)
        r->flags &= ~kWithLibrary;
    if ((status = ReadText(&r->fileName, s)) & 2)
        return status;
    // The views read belong to the record, which frees them when a later
    // item fails.
    if ((status = ReadKitView(&r->view, &made.view, s)) & 2)
        return status;
    if (v > 8 && ((status = ReadKitView(&r->defaultView, &made.defaultView, s)) & 2))
        return status;
    if ((status = LiDataObjectRead(13, r->bounds, s)) & 2)
        return status;
    {
        ReadingSession reading(r);
        if (!reading)
            return kNoMemory;
        if ((status = RlEntityRefRead(&r->current, s)) & 2)
            return status;
    }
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
    if (v > 9) {
        LtNat32 mode = 0;
        if ((status = ReadWord(3, &mode, s)) & 2)
            return status;
        // A mode this kit does not know leaves the display off.
        RlRadiosityStateSetMode(&r->radiosity, mode);
    }
    if (v > 16 && ((status = LiDataObjectRead(10, r->up, s) | LiDataObjectRead(10, r->front, s)) & 2))
        return status;
    // Without the radiosity module the stored solution is left unread and
    // the stream skips it.
    if ((r->flags & kSolution) && RlRadiosityPresent() &&
        ((status = RlRadiosityStateRestore(&r->radiosity, s)) & 2))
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
    MadeViews made;
    // The record goes with the views it holds; those it made leave the
    // stream's ids first.
    auto release = [&]() {
        for (void **view : {&r->view, &r->defaultView}) {
            DropKitView(*view, *view == made.view || *view == made.defaultView ? *view : nullptr, s);
            *view = nullptr;
        }
        RlSessionRecordRelease(r);
    };
    LtStatus status = StreamReadItems(r, s, v, made);
    if ((status & 2) || !r->current) {
        // The entities read so far belong to the read, which takes them
        // apart; the record goes here.
        release();
        return (status & 2) ? status : 2;
    }
    r->flags &= ~kSolution;
    if ((status = RlSessionsEnter(entity)) & 2) {
        release();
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

// A table as an "EntityTable" element.
LtStatus WriteTable(const Table &table, LtEntity mode, LtNat32 index, LcWriter *writer)
{
    RlEntityTableRecord stored{};
    if (LtStatus status = StoredRecord(table, mode, &stored); status != 0)
        return status;
    RlEntityTableWriting w{&stored, nullptr};
    const LtStatus status = RlArchiveWriteByTagCode(kTableTag, writer, index, 0, &w);
    RlEntityTableDestroy(&stored, 0, 0);
    return status;
}

// Takes a table element's record over into a keyed table.
void TakeTableValue(Table &table, RlArchiveValue &value)
{
    auto *read = static_cast<RlEntityTableRecord *>(value.value);
    value = RlArchiveValue{};
    Table taken;
    TakeRecord(taken, read);
    LiDeallocate(read);
    table.swap(taken);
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
    const LtNat32 flags = (r->flags & kStoredFlags) | (SolutionStored(r) ? kSolution : 0);
    d.value.n32 = flags;
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &d, 0);
    if (r->fileName) {
        d = LtData{};
        d.type = LtTypeString;
        d.value.str = r->fileName;
        status |= RlArchiveAttributeSet(attributes, 2, &d, 0);
    }
    d = LtData{};
    d.type = LtTypeEnum;
    d.value.n32 = RlRadiosityStateGetMode(&r->radiosity);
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
    if (!(status & 2) && r->view)
        status |= RlArchiveWriteByTagCode(kKitViewByPointer, writer, 0, 0, r->view);
    if (!(status & 2) && r->defaultView)
        status |= RlArchiveWriteByTagCode(kKitViewByPointer, writer, 1, 0, r->defaultView);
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
    if (flags & kSolution)
        status |= RlRadiosityStateElementWrite(&r->radiosity, writer);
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
    // The views read inside the element take the session as theirs.
    try {
        g_beingRead.push_back(r);
    } catch (const std::bad_alloc &) {
        RlArchiveElementSetUserData(element, 0);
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
        } else if (code == kKitViewTag && v->record.value && index <= 1) {
            void *&slot = index == 0 ? r->view : r->defaultView;
            if (slot)
                continue;
            // The value stays the reader's, which frees it with the element
            // or with its table of shared objects: the session keeps a copy.
            if (!(slot = LiViewCopy(static_cast<_LtView *>(v->record.value))))
                return kNoMemory;
        } else if (code == kTableTag && v->record.value && index <= 2) {
            Table *table = index == 0   ? &r->madeDefaults
                           : index == 1 ? &r->storedDefaults
                                        : &r->currentEntities;
            TakeTableValue(*table, v->record);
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
    RlSessionBeingReadForget(r);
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
                RlRadiosityStateSetMode(&r->radiosity, mode->value.n32);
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

// ---- Session views ------------------------------------------------------------

namespace
{

constexpr LtNat32 kRecordFlagsRead = kRlViewStoredRecordFlags;
constexpr LtNat32 kViewDiscard = 0x40000001;
// Data-object kinds: a kit view by pointer, a colour, four and eight bytes.
constexpr LtNat32 kViewObject = 0x1000020, kColourObject = 12, kWord = 2, kWord3 = 3, kEightBytes = 4;
constexpr LtNat32 kOldMethod = 0x200001, kEntityMethod = 0x170063;
constexpr LtNat32 kConfigurationClass = 23, kSceneClass = 8, kStyleClass = 17;

// The name a driver answers to, or "none".
const char *DriverName(void *driver)
{
    LtData name{};
    if (driver && LiDriverGetControl(static_cast<_LtDriver *>(driver), 0x1A0001, &name) == 0 &&
        name.value.str && *name.value.str)
        return name.value.str;
    return "none";
}

void *DriverNamed(const char *name)
{
    if (!name || !*name || std::strcmp(name, "none") == 0)
        return nullptr;
    return LiDriverFindFromName(name);
}

// The driver a stored view takes: with the image-driver flag the driver of
// selector 1, else the one named; the null driver when neither is there
// (selector 1 is a driver this platform does not have, so an image view
// comes back over the null driver rather than not at all).
void *StoredDriver(LtNat32 recordFlags, const char *name)
{
    void *driver = (recordFlags & kRlViewImageDriver) ? RlSessionGetDriver(1) : DriverNamed(name);
    return driver ? driver : RlSessionViewNullDriver();
}

// The table as written: the displaced scene in place of a temporary one,
// and the view configuration left out or the displaced one in its place.
Table WrittenTable(const RlSessionViewRecord *r, bool withConfiguration)
{
    Table table = r->table;
    if (r->displacedScene)
        table[kSceneClass] = r->displacedScene;
    if (!withConfiguration)
        table.erase(kConfigurationClass);
    else if (r->displacedConfiguration)
        table[kConfigurationClass] = r->displacedConfiguration;
    return table;
}

// The kit view the stored forms carry: the view configuration's, else the
// view field when it is a view.
void *StoredKitView(const RlSessionViewRecord *r)
{
    auto it = r->table.find(kConfigurationClass);
    LtEntity configuration = r->displacedConfiguration ? r->displacedConfiguration
                             : it != r->table.end()    ? it->second
                                                       : nullptr;
    LtData d{};
    if (configuration && RlEntityGetVariable(configuration, 0x1700008, &d) == 0 && d.value.ptr)
        return d.value.ptr;
    return reinterpret_cast<uintptr_t>(r->view) > 24 ? r->view : nullptr;
}

LtNat32 PrimitivesId(const RlSessionViewRecord *r)
{
    return r->primitivesId >= 1 && r->primitivesId <= 252 ? r->primitivesId : 0;
}

LtStatus ViewStreamWrite(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlSessionViewRecord *>(data);
    RlObjectStream *s = StreamOf(stream);
    const LtNat32 v = RlEntityArchiveVersion();
    if (!r || v < 2)
        return kRefused;
    LtStatus status = WriteWord(kWord, r->viewFlags, s);
    if (v >= 3)
        status |= WriteWord(kWord, r->recordFlags, s);
    if (!(r->recordFlags & kRlViewImageDriver) || v == 2) {
        const char *name = DriverName(r->driver);
        status |= LiDataObjectWrite(6, &name, s);
    }
    void *kitView = StoredKitView(r);
    if (v <= 8) {
        status |= LiDataObjectWrite(kViewObject, &kitView, s);
    } else if (v <= 23) {
        const uintptr_t field = reinterpret_cast<uintptr_t>(r->view);
        if (!kitView && field <= 24) {
            status |= WriteWord(kWord, static_cast<LtNat32>(field), s);
        } else {
            status |= WriteWord(kWord, 0xFFFFFFFFu, s);
            status |= LiDataObjectWrite(kViewObject, &kitView, s);
        }
        void *empty = nullptr;
        status |= LiDataObjectWrite(kViewObject, &empty, s);
    }
    const char *image = DriverName(r->imageDriver);
    status |= LiDataObjectWrite(6, &image, s);
    double colour[3];
    std::memcpy(colour, r->fill, sizeof colour);
    status |= LiDataObjectWrite(kColourObject, colour, s);
    if (v >= 4) {
        std::memcpy(colour, r->highlight, sizeof colour);
        status |= LiDataObjectWrite(kColourObject, colour, s);
    }
    double bounds[6];
    std::memcpy(bounds, r->bounds, sizeof bounds);
    status |= LiDataObjectWrite(13, bounds, s);
    for (int32_t word : {r->width, r->height, r->deviceWidth, r->deviceHeight, r->xOffset, r->yOffset})
        status |= WriteWord(kWord, static_cast<LtNat32>(word), s);
    if (v >= 3)
        status |= WriteWord(kWord, PrimitivesId(r), s);
    if (v <= 16) {
        status |= WriteWord(kWord3, kOldMethod, s);
        if (v >= 4)
            status |= WriteWord(kWord3, kOldMethod, s);
        if (v >= 3)
            status |= WriteWord(kWord3, kOldMethod, s);
    }
    if (v >= 6)
        status |= WriteWord(kWord, r->defaultUpdate, s);
    status |= WriteWord(kWord, r->mouse.slots[0].number, s);
    if (v >= 10)
        status |= WriteWord(kWord, r->radiosityFlags, s);
    if (v >= 10 && v <= 19) {
        uint64_t zero = 0;
        status |= LiDataObjectWrite(kEightBytes, &zero, s);
    }
    if (v >= 11)
        status |= TableWrite(WrittenTable(r, false), nullptr, s);
    if (v >= 17) {
        status |= WriteWord(kWord, r->lfrtFlags, s);
        for (RlRenderMethodSlot *slot : {&r->standard, &r->automatic, &r->active})
            status |= RlRenderMethodWrite(slot, stream);
    }
    return status;
}

void SetMethodId(RlRenderMethodSlot *slot, LtNat32 id)
{
    RlRenderMethodSetId(slot, id);
}

// The stored mouse action is slot 0's operation number: a predefined
// operation is put back, 24 (an application's function, which cannot be
// stored) leaves the slot as it is.
void SetMouseAction(RlSessionViewRecord *r, LtNat32 action)
{
    if (action < kRlMouseOperations)
        RlSessionViewSetMouseMode(&r->mouse, 0, RlMouseOperation::Number(action));
}

// A render style of an older stream kept in the table under class 17
// moves into the standard slot.
void TakeOldStyle(RlSessionViewRecord *r)
{
    auto it = r->table.find(kStyleClass);
    if (it == r->table.end())
        return;
    LtEntity style = it->second;
    r->table.erase(it);
    if (style && !(RlRenderMethodSetEntity(&r->standard, style) & 2))
        return;
    if (style)
        RlEntityDestroy(style, kViewDiscard);
}

LtStatus ViewStreamReadItems(RlSessionViewRecord *r, RlObjectStream *s, LtNat32 v)
{
    LtStatus status = 0;
    // A text read only in part is freed all the same.
    char *image = nullptr;
    status = LiDataObjectRead(6, &image, s);
    if (void *driver = (status & 2) ? nullptr : DriverNamed(image))
        r->imageDriver = driver;
    LiDeallocate(image);
    if (status & 2)
        return status;
    if ((status = LiDataObjectRead(kColourObject, r->fill, s)) & 2)
        return status;
    if (v > 3 && ((status = LiDataObjectRead(kColourObject, r->highlight, s)) & 2))
        return status;
    if ((status = LiDataObjectRead(13, r->bounds, s)) & 2)
        return status;
    for (int32_t *word : {&r->width, &r->height, &r->deviceWidth, &r->deviceHeight, &r->xOffset, &r->yOffset})
        if ((status = ReadWord(kWord, reinterpret_cast<LtNat32 *>(word), s)) & 2)
            return status;
    LtNat32 id = 0;
    if ((status = ReadWord(kWord, &id, s)) & 2)
        return status;
    r->primitivesId = 0;
    (void)id;
    if (v < 17) {
        for (RlRenderMethodSlot *slot : {&r->standard, &r->automatic, &r->active}) {
            if (slot == &r->automatic && v <= 3)
                continue;
            if (slot == &r->active && v < 3)
                continue;
            LtNat32 method = 0;
            if ((status = ReadWord(kWord3, &method, s)) & 2)
                return status;
            SetMethodId(slot, method);
        }
    }
    if (v > 5 && ((status = ReadWord(kWord, &r->defaultUpdate, s)) & 2))
        return status;
    LtNat32 action = 24;
    if ((status = ReadWord(kWord, &action, s)) & 2)
        return status;
    SetMouseAction(r, action);
    if (v > 9 && ((status = ReadWord(kWord, &r->radiosityFlags, s)) & 2))
        return status;
    if (v >= 10 && v <= 19) {
        uint64_t extra = 0;
        if ((status = LiDataObjectRead(kEightBytes, &extra, s)) & 2)
            return status;
    }
    if (v > 10 && ((status = TableRead(r->table, true, s)) & 2))
        return status;
    if (v >= 17) {
        if ((status = ReadWord(kWord, &r->lfrtFlags, s)) & 2)
            return status;
        for (RlRenderMethodSlot *slot : {&r->standard, &r->automatic, &r->active})
            if ((status = RlRenderMethodRead(slot, s)) & 2)
                return status;
    }
    return 0;
}

LtStatus ViewStreamRead(LtEntity entity, void *stream, void **data)
{
    *data = nullptr;
    RlObjectStream *s = StreamOf(stream);
    const LtNat32 v = LiDataObjectGetVersion(s, kBodyType);
    LtNat32 viewFlags = 0, recordFlags = 0;
    LtStatus status = ReadWord(kWord, &viewFlags, s);
    if (!(status & 2))
        status |= ReadWord(kWord, &recordFlags, s);
    if (status & 2)
        return status;
    char *name = nullptr;
    if (!(recordFlags & kRlViewImageDriver) && ((status = LiDataObjectRead(6, &name, s)) & 2)) {
        LiDeallocate(name);
        return status;
    }
    void *driver = StoredDriver(recordFlags, name);
    LiDeallocate(name);
    if (!driver)
        return 2;
    // The view items of the stored version (ReadKitView: a view this read
    // made leaves the stream's ids before it is freed; one met again while
    // the stream skips is copied).
    void *kitView = nullptr, *madeView = nullptr;
    LtNat32 number = 0xFFFFFFFFu;
    if (v < 9) {
        status = ReadKitView(&kitView, &madeView, s);
    } else if (v <= 23) {
        status = ReadWord(kWord, &number, s);
        if (!(status & 2) && number == 0xFFFFFFFFu)
            status |= ReadKitView(&kitView, &madeView, s);
        void *dropped = nullptr, *madeDropped = nullptr;
        if (!(status & 2))
            status |= ReadKitView(&dropped, &madeDropped, s);
        DropKitView(dropped, madeDropped, s);
    }
    if (status & 2) {
        DropKitView(kitView, madeView, s);
        return status;
    }
    RlSessionViewRecord *r = RlSessionViewRecordNew(driver, reinterpret_cast<void *>(1));
    if (!r) {
        DropKitView(kitView, madeView, s);
        return kNoMemory;
    }
    r->entity = entity;
    r->viewFlags |= viewFlags;
    r->recordFlags |= recordFlags & kRecordFlagsRead;
    if (number <= 24)
        r->view = reinterpret_cast<void *>(uintptr_t{number});
    status = ViewStreamReadItems(r, s, v);
    if (!(status & 2) && v < 17)
        TakeOldStyle(r);
    // "$View" over the view read; the record's entity is bound once the
    // reader has made the node, so the configuration waits in the table.
    if (!(status & 2)) {
        // The configuration owns the view read from here on, made or not.
        LtEntity configuration = RlViewEntityCreate("$View", kitView);
        kitView = nullptr;
        if (!configuration) {
            status |= kNoMemory;
        } else {
            r->table[kConfigurationClass] = configuration;
            RlEntitySetParent(configuration, entity);
        }
    }
    DropKitView(kitView, madeView, s);
    // The configuration frees the view with the record on failure.
    if (status & 2) {
        RlObjectStreamWithdraw(kViewObject, madeView, s);
        RlSessionViewRecordDestroy(r, kViewDiscard);
        return status;
    }
    RlSessionViewApplyClassMask(r);
    if ((status = RlSessionViewTakePlace(r)) & 2) {
        RlObjectStreamWithdraw(kViewObject, madeView, s);
        RlSessionViewRecordDestroy(r, kViewDiscard);
        return status;
    }
    *data = r;
    return 0;
}

RlSessionViewRecord *ViewOfWritten(void *value)
{
    auto *n = static_cast<RlEntityNode *>(value);
    return n && n->body ? static_cast<RlSessionViewRecord *>(n->body->privateData) : nullptr;
}

struct ViewAttribute
{
    LtNat32 number;
    const char *name;
    LtNat32 type;
};

constexpr ViewAttribute kViewAttributes[] = {{1, "view_flags", LtTypeBitfield},
                                             {2, "view_int_flags", LtTypeBitfield},
                                             {3, "driver_name", LtTypeString},
                                             {4, "img_driver_name", LtTypeString},
                                             {5, "view_type", LtTypeNat32},
                                             {6, "fill_colour", LtTypeColour},
                                             {7, "highlight_colour", LtTypeColour},
                                             {8, "bounds", 44},
                                             {9, "width", LtTypeNat32},
                                             {10, "height", LtTypeNat32},
                                             {11, "dev_width", LtTypeNat32},
                                             {12, "dev_height", LtTypeNat32},
                                             {13, "x_offset", LtTypeNat32},
                                             {14, "y_offset", LtTypeNat32},
                                             {15, "geom_id", LtTypeNat32},
                                             {16, "def_update", LtTypeNat32},
                                             {17, "mouse_action", LtTypeNat32},
                                             {18, "radio_flags", LtTypeNat32},
                                             {19, "lfrt_flags", LtTypeNat32},
                                             {20, "std_method", LtTypeEnum},
                                             {21, "auto_method", LtTypeEnum},
                                             {22, "active_method", LtTypeEnum}};

LtNat32 SlotMethod(const RlRenderMethodSlot &slot)
{
    return slot.entity ? kEntityMethod : slot.id;
}

LtStatus ViewTagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    RlSessionViewRecord *r = ViewOfWritten(value);
    if (!r)
        return kRefused;
    LtStatus status = 0;
    auto word = [&](LtNat32 number, LtNat32 type, LtNat32 w) {
        LtData d{};
        d.type = type;
        d.value.n32 = w;
        status |= RlArchiveAttributeSet(attributes, number, &d, 0);
    };
    auto text = [&](LtNat32 number, const char *t) {
        LtData d{};
        d.type = LtTypeString;
        d.value.str = t;
        status |= RlArchiveAttributeSet(attributes, number, &d, 0);
    };
    auto reals = [&](LtNat32 number, LtNat32 type, const double *v, size_t count) {
        LtData d{};
        d.type = type;
        std::memcpy(d.value.v, v, count * sizeof(double));
        status |= RlArchiveAttributeSet(attributes, number, &d, 0);
    };
    word(1, LtTypeBitfield, r->viewFlags);
    word(2, LtTypeBitfield, r->recordFlags);
    if (!(r->recordFlags & kRlViewImageDriver))
        text(3, DriverName(r->driver));
    text(4, DriverName(r->imageDriver));
    word(5, LtTypeNat32, 0);
    reals(6, LtTypeColour, r->fill, 3);
    reals(7, LtTypeColour, r->highlight, 3);
    reals(8, 44, r->bounds, 6);
    const LtNat32 words[] = {static_cast<LtNat32>(r->width),
                             static_cast<LtNat32>(r->height),
                             static_cast<LtNat32>(r->deviceWidth),
                             static_cast<LtNat32>(r->deviceHeight),
                             static_cast<LtNat32>(r->xOffset),
                             static_cast<LtNat32>(r->yOffset),
                             PrimitivesId(r),
                             r->defaultUpdate,
                             r->mouse.slots[0].number,
                             r->radiosityFlags,
                             r->lfrtFlags};
    for (LtNat32 i = 0; i < 11; ++i)
        word(9 + i, LtTypeNat32, words[i]);
    word(20, LtTypeEnum, SlotMethod(r->standard));
    word(21, LtTypeEnum, SlotMethod(r->automatic));
    word(22, LtTypeEnum, SlotMethod(r->active));
    status |= RlArchiveWriterBeginElement(writer, kRlSessionViewTag, attributes);
    for (RlRenderMethodSlot *slot : {&r->standard, &r->automatic, &r->active})
        if (!(status & 2) && slot->entity)
            status |= WriteEntityChild(slot->entity, 0, writer);
    if (!(status & 2))
        status |= WriteTable(WrittenTable(r, true), nullptr, 0, writer);
    return status | RlArchiveWriterEndElement(writer, kRlSessionViewTag);
}

LtStatus ViewTagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LtData *viewFlags = RlArchiveElementGetAttribute(element, 1, 1);
    LtData *recordFlags = RlArchiveElementGetAttribute(element, 2, 1);
    if (!viewFlags || !recordFlags)
        return 2;
    LtData *name = RlArchiveElementGetAttribute(element, 3, 1);
    void *driver =
        StoredDriver(recordFlags->value.n32, name && name->type == LtTypeString ? name->value.str : nullptr);
    if (!driver)
        return 2;
    RlSessionViewRecord *r = RlSessionViewRecordNew(driver, reinterpret_cast<void *>(1));
    if (!r)
        return kNoMemory;
    r->viewFlags |= viewFlags->value.n32;
    r->recordFlags |= recordFlags->value.n32 & kRecordFlagsRead;
    auto attribute = [&](LtNat32 number) { return RlArchiveElementGetAttribute(element, number, 1); };
    if (LtData *d = attribute(6))
        std::memcpy(r->fill, d->value.v, sizeof r->fill);
    if (LtData *d = attribute(7))
        std::memcpy(r->highlight, d->value.v, sizeof r->highlight);
    if (LtData *d = attribute(8))
        std::memcpy(r->bounds, d->value.v, sizeof r->bounds);
    int32_t *fields[] = {&r->width, &r->height, &r->deviceWidth, &r->deviceHeight, &r->xOffset, &r->yOffset};
    for (LtNat32 i = 0; i < 6; ++i)
        if (LtData *d = attribute(9 + i))
            *fields[i] = static_cast<int32_t>(d->value.n32);
    if (LtData *d = attribute(19))
        r->lfrtFlags = d->value.n32;
    if (LtData *d = attribute(16))
        r->defaultUpdate = d->value.n32;
    if (LtData *d = attribute(17))
        SetMouseAction(r, d->value.n32);
    if (LtData *d = attribute(18))
        r->radiosityFlags = d->value.n32;
    RlRenderMethodSlot *waiting[3] = {};
    int waits = 0;
    RlRenderMethodSlot *slots[] = {&r->standard, &r->automatic, &r->active};
    for (LtNat32 i = 0; i < 3; ++i)
        if (LtData *d = attribute(20 + i)) {
            if (d->value.n32 == kEntityMethod)
                waiting[waits++] = slots[i];
            else
                SetMethodId(slots[i], d->value.n32);
        }
    int filled = 0;
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v; v = v->next) {
            const LtNat32 code = static_cast<LtNat32>(v->record.code);
            if (code == kTableTag && v->record.value && v->record.group == 0) {
                TakeTableValue(r->table, v->record);
            } else if (v->record.group == 0 && filled < waits) {
                if (LtEntity e = RlEntityOfElementValue(code, v->record.value)) {
                    RlRenderMethodSetEntity(waiting[filled], e);
                    ++filled;
                    v->record = RlArchiveValue{};
                }
            }
        }
    RlSessionViewApplyClassMask(r);
    r->entity = RlEntityBeingRead();
    LtStatus result = r->entity ? RlSessionViewTakePlace(r) : LtStatus(2);
    if (!(result & 2) && RlArchiveElementReturnValue(element, r) != 0)
        result |= 2;
    if (result & 2) {
        // The entities taken from the children belong to the read, which
        // takes them apart; the record alone goes here.
        for (RlRenderMethodSlot *slot : slots)
            slot->entity = nullptr;
        r->table.clear();
        RlSessionViewRecordDestroy(r, kViewDiscard);
    }
    return result;
}

// A record handed up and never taken: its entities belong to the read.
void ViewValueFree(RlArchiveValue *record)
{
    auto *r = static_cast<RlSessionViewRecord *>(record->value);
    if (r) {
        r->standard.entity = r->automatic.entity = r->active.entity = nullptr;
        r->table.clear();
        RlSessionViewRecordDestroy(r, kViewDiscard);
    }
    record->value = nullptr;
}

} // namespace

LtStatus RlSessionViewStorageInstall(_LtEntityClass *c)
{
    if (!c)
        return kRefused;
    LtStatus status = RlEntityClassSetCallBack(c, RlClassWrite, reinterpret_cast<LtFunc>(ViewStreamWrite));
    return status | RlEntityClassSetCallBack(c, RlClassRead, reinterpret_cast<LtFunc>(ViewStreamRead));
}

LtStatus RlSessionViewTagsRegister()
{
    if (LiModuleIsInitialised(150, 0) != 0)
        return 0x102;
    if (RlArchiveTagFind(kRlSessionViewTag))
        return 0;
    LcTagIntBase *view = RlArchiveUserTagRegister(kRlSessionViewTag, "SessionViewEntity", nullptr, ViewTagEnd,
                                                  ViewTagWrite, ViewValueFree, nullptr, nullptr, nullptr);
    if (!view)
        return 2;
    LtStatus status = 0;
    for (const ViewAttribute &a : kViewAttributes)
        status |= RlArchiveUserTagAddArg(view, a.number, a.name, a.type);
    return status;
}

RlSessionRecord *RlSessionBeingRead()
{
    return g_beingRead.empty() ? nullptr : g_beingRead.back();
}

void RlSessionBeingReadForget(RlSessionRecord *record)
{
    g_beingRead.erase(std::remove(g_beingRead.begin(), g_beingRead.end(), record), g_beingRead.end());
}

LtStatus RlEntityTableStreamWrite(const RlEntityTable &table, LtEntity mode, void *stream)
{
    return TableWrite(table, mode, StreamOf(stream));
}

LtStatus RlEntityTableStreamRead(RlEntityTable &table, bool stop, void *stream)
{
    return TableRead(table, stop, StreamOf(stream));
}

LtStatus RlEntityTableArchiveWrite(const RlEntityTable &table, LtEntity mode, LtNat32 index, LcWriter *writer)
{
    return WriteTable(table, mode, index, writer);
}

RlSessionRecord *RlSessionRecordOfElement(LcElementFrame *element)
{
    return element && RlArchiveElementGetTagCode(element) == static_cast<int32_t>(kSessionTag)
               ? RecordOfElement(element)
               : nullptr;
}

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
    status |= RlEntityTableArchiveRegister();
    return status | RlSessionViewTagsRegister();
}
