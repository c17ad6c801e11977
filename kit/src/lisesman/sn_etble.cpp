// Entity tables: entity type -> entity (or the path of one), their copies,
// collection and both stored forms.
#include "sn_etble.h"

#include "LcArchiveValue.h"
#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcValueRing.h"
#include "liobject.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_vars.h"

#include <cstring>
#include <new>
#include <vector>

// Hands `value` on to the writer registered for the tag code; the table writer below reaches the
// entry writer this way, passing an EntryWriting whose layout both must agree on.
LtStatus RlArchiveWriteByTagCode(LtNat32 codeWord, LcWriter *writer, LtNat32 group, LtNat32 key, void *value);

namespace
{

// Both codes contain bit 2 (0x12 is 0x10 + 2, 0x06 is 4 + 2), the bit that `status & 2` tests for
// failure. Statuses joined with | therefore still read as failed when one part failed.
constexpr LtStatus kRefused = 0x20000012, kNoMemory = 0x20000006;
constexpr LtNat32 kBuckets = 5;
// Entity variables: the full path with its message-numbered names kept as
// references (the names shown in the user's language would not be found
// again by a lookup, nor in another language), and the tree root (links
// not followed).
constexpr LtNat32 kPathVariable = 0x22, kTreeRootVariable = 0x8001B;
// Destroy flags for entities a failed archive table releases.
constexpr LtNat32 kReleaseFlags = 1;

// The mask decides how a stored record may be read: with the type's bit set it is a string owned
// by the table, otherwise an entity. Ask this before casting a record, and keep bit and record in
// step.
bool HasPath(const RlEntityTableRecord *t, LtNat32 type)
{
    // The empty mask short-cuts the membership test.
    return t->paths != kRlMaskNone && RlEntityMaskHasFlags(t->paths, type);
}

// Path strings come from the session's string operations and must go back to them, not to
// LiDeallocate. An entry without a string is accepted.
void FreePath(void *s)
{
    if (s)
        RlSessionStringOps()->free(static_cast<char *>(s));
}

// Adds or drops a type of the path mask; false when no mask node can be
// made (the mask is then unchanged). The mask operations answer 0 both for
// "every flag" and for a failure; neither result is a valid path mask.
bool MarkPath(RlEntityTableRecord *t, LtNat32 type, bool on)
{
    // With the bit already as wanted, no mask operation is run, so this case cannot fail for lack
    // of memory.
    if (on == HasPath(t, type))
        return true;
    _LtEntityMask *m = RlEntityMaskOfFlags(t->paths, on ? kRlMaskUnion : kRlMaskDifference, type);
    if (m == kRlMaskAll)
        return false;
    t->paths = m;
    return true;
}

// Stores a path-valued entry (the table takes the string) or an entity
// entry, releasing a path the entry held; the record's old entity is the
// caller's. 0x20000006 when the store or the mask cannot grow (the string
// is then released).
LtStatus StoreEntry(RlEntityTableRecord *t, LtNat32 type, void *value, bool path)
{
    // An old path goes first, whatever the new value is: the record is emptied and the bit
    // dropped, so the freed string is not reachable from the table. If a later step fails, the old
    // path is gone all the same.
    if (HasPath(t, type)) {
        FreePath(LiHashTableExtractRecord(t->store, type));
        LiHashTableStoreRecord(t->store, type, nullptr);
        MarkPath(t, type, false);
    }
    // The bit is set before the string is stored, so a string does not sit in the store looking
    // like an entity. If the store then fails, the bit is taken back.
    if (path && !MarkPath(t, type, true)) {
        FreePath(value);
        return kNoMemory;
    }
    // On failure a string is released here, but an entity is not: the caller still owns it and has
    // to destroy it if nobody else holds it.
    if (LiHashTableStoreRecord(t->store, type, value) != 0) {
        if (path) {
            MarkPath(t, type, false);
            FreePath(value);
        }
        return kNoMemory;
    }
    return 0;
}

// The entity a path names: an archive's, one below the current session
// (a path from the top begins with the session's name), or one below the
// session's current directory.
LtEntity FindPath(const char *path)
{
    // The places are tried in a fixed order and the first hit wins, so a path that fits several of
    // them resolves to the earliest.
    if (LtEntity e = RlEntityFindByPath(nullptr, path))
        return e;
    LtEntity session = RlSessionCurrentEntity();
    if (!session)
        return nullptr;
    // With a session named "main", "main/a/b" has its slash at offset 4, equal to the name's
    // length, and "a/b" is looked up below the session. The length test keeps "mainly/a" (slash at
    // 6) from matching on its first four letters.
    const char *slash = std::strchr(path, '/');
    const char *name = RlEntityGetName(session);
    if (slash && name && std::strlen(name) == static_cast<size_t>(slash - path) &&
        std::strncmp(path, name, std::strlen(name)) == 0)
        if (LtEntity e = RlEntityFindByPath(session, slash + 1))
            return e;
    // Also reached when the path began with the session's name but nothing was found below it; the
    // whole path is then tried from the current directory.
    RlSessionRecord *r = RlSessionRecordOf(session);
    return r && r->current ? RlEntityFindByPath(r->current, path) : nullptr;
}

// The entity of a path-valued entry; found, it replaces the path.
LtEntity Resolve(RlEntityTableRecord *t, LtNat32 type)
{
    // The string still belongs to the table here. StoreEntry frees it when it puts the entity in,
    // so `path` must not be used after that call. When nothing is found the path stays, and a
    // later lookup can try again.
    auto *path = static_cast<const char *>(LiHashTableExtractRecord(t->store, type));
    LtEntity found = path ? FindPath(path) : nullptr;
    if (!found)
        return nullptr;
    if (StoreEntry(t, type, found, false) != 0)
        return nullptr;
    return found;
}

// Reading can change the table: a path that resolves is freed and replaced by its entity. A record
// pointer fetched earlier for the same type may be stale after this call.
LtEntity Lookup(RlEntityTableRecord *t, LtNat32 type)
{
    if (!t || !t->store)
        return nullptr;
    if (HasPath(t, type))
        return Resolve(t, type);
    return static_cast<LtEntity>(LiHashTableExtractRecord(t->store, type));
}

// A walk of the non-empty entries; the store is read by key, so entries
// stored while walking (a resolved path) do not disturb it.
template <typename F>
void Walk(RlEntityTableRecord *t, F &&visit)
{
    if (!t || !t->store)
        return;
    // Two passes: the keys are gathered first, then each record is fetched afresh, so an entry
    // emptied by an earlier visit is skipped. A visitor returns false to end the walk.
    std::vector<LtNat32> keys;
    LtNat32 key = 0;
    void *record = nullptr;
    // Removing an entry stores a null record under its key, so a key with a null record counts as
    // empty.
    for (int more = LiHashTableGetFirst(t->store, &key, &record); more;
         more = LiHashTableGetNext(t->store, &key, &record))
        if (record)
            keys.push_back(key);
    for (LtNat32 k : keys)
        if (void *r = LiHashTableExtractRecord(t->store, k))
            if (!visit(k, r))
                return;
}

LtStatus WriteWord(LtNat32 word, void *stream)
{
    return LiDataObjectWrite(2, &word, static_cast<RlObjectStream *>(stream));
}

// A path as a string object, UTF-8 in the stream.
LtStatus WritePath(const char *path, void *stream)
{
    const char *utf8 = RlSessionStringConvert(path, RlEncodingCurrent, RlEncodingUtf8);
    if (!utf8)
        return kNoMemory;
    // A string object is passed as the address of the pointer, not as the pointer itself; reading
    // works the same way.
    return LiDataObjectWrite(6, &utf8, static_cast<RlObjectStream *>(stream));
}

// A path read back as a session string of the current encoding (none for
// a none string).
LtStatus ReadPath(char **out, void *stream)
{
    *out = nullptr;
    char *raw = nullptr;
    // The skipped flag is masked out, so callers see just the remaining status bits.
    LtStatus status = LiDataObjectRead(6, &raw, static_cast<RlObjectStream *>(stream)) & ~kObjectSkipped;
    // A none string leaves `*out` null with a status that is not a failure; callers that need a
    // path have to test for that themselves.
    if (!(status & 2) && raw) {
        const char *mine = RlSessionStringConvert(raw, RlEncodingUtf8, RlEncodingCurrent);
        if (!mine)
            status = 2;
        else if (!(*out = RlSessionStringOps()->duplicate(mine)))
            status = kNoMemory;
    }
    // The raw text is released on each way out, a failed read included; what the caller gets is a
    // separate duplicate.
    LiDeallocate(raw);
    return status;
}

// Whether the scope keeps the entity itself: 0 when it does (and sets
// `itself`), else a failing status of the tree-root fetch.
LtStatus SavedItself(LtEntity entity, LtEntity scope, bool *itself)
{
    *itself = scope == kRlEntityTableScopeEntities;
    // The two special scopes are settled without asking the entity. Status 0 with `itself` false
    // is an ordinary answer too: it means that a path is to be written instead.
    if (*itself || scope == kRlEntityTableScopePaths)
        return 0;
    LtData root{};
    // Any other scope is taken as a tree root. An entity whose root is R is kept itself when the
    // scope is R, and by its path when the scope is another root.
    LtStatus status = RlEntityGetVariable(entity, kTreeRootVariable, &root);
    if (status & 2)
        return status;
    *itself = root.value.ptr == scope;
    return 0;
}

// The entity's full path in the text buffer of the entity tree, or none.
LtStatus PathOf(LtEntity entity, const char **path)
{
    LtData out{};
    *path = nullptr;
    LtStatus status = RlEntityGetVariable(entity, kPathVariable, &out);
    if (status & 2)
        return status;
    *path = static_cast<const char *>(out.value.ptr);
    // A fetch that succeeds but yields no path is turned into failure 2, so after a status without
    // bit 2 the caller can use `*path` unchecked.
    return *path ? status : 2;
}

// ---- Archive elements ---------------------------------------------------------

struct EntryWriting
{
    // The entity type, with kRlEntityTablePathBit added when the entry is a path; the reader
    // chooses between path and entity by this bit.
    LtNat32 typeWord;
    LtEntity entity;
    // Borrowed for the duration of the write. The table writer fills either this or `entity` and
    // leaves the other null.
    const char *path;
};

RlEntityTableRecord *NewTable()
{
    auto *t = static_cast<RlEntityTableRecord *>(LiAllocate(sizeof(RlEntityTableRecord)));
    if (!t)
        return nullptr;
    // The allocated record is not relied on to be cleared: initialising sets both fields. If it
    // fails there is no store yet, so freeing the record is enough.
    if (RlEntityTableInitialise(t) != 0) {
        LiDeallocate(t);
        return nullptr;
    }
    return t;
}

// Destroys the entities along with the table, so it suits just those tables whose entities have
// not been handed to another owner.
void ReleaseTable(RlEntityTableRecord *t)
{
    if (!t)
        return;
    RlEntityTableDestroy(t, kReleaseFlags, 1);
    LiDeallocate(t);
}

} // namespace

LtStatus RlEntityTableInitialise(RlEntityTableRecord *table)
{
    if (!table)
        return kRefused;
    // Set before the store is made, so that even after a failure the record is consistent: a null
    // store is treated as an empty or refused table by the functions here.
    table->paths = kRlMaskNone;
    table->store = LiHashTableCreate(kBuckets);
    return table->store ? 0 : kNoMemory;
}

// Does not try to resolve the path, so asking leaves the entry as it is; RlEntityTableGet may turn
// the same entry into an entity.
int RlEntityTableHasPath(RlEntityTableRecord *table, LtNat32 type)
{
    return table && table->store && HasPath(table, type) ? 1 : 0;
}

LtEntity RlEntityTableGet(RlEntityTableRecord *table, LtNat32 type)
{
    return Lookup(table, type);
}

LtEntity RlEntityTableSet(RlEntityTableRecord *table, LtNat32 type, LtEntity entity)
{
    if (!table || !table->store)
        return nullptr;
    // Looking up first resolves a path entry, so the caller receives the entity it named. The
    // previous entity is not destroyed; it is handed back to the caller. A null `entity` empties
    // the entry.
    LtEntity previous = Lookup(table, type);
    if (!previous && HasPath(table, type)) {
        // The path did not resolve: it goes.
        FreePath(LiHashTableExtractRecord(table->store, type));
        LiHashTableStoreRecord(table->store, type, nullptr);
        MarkPath(table, type, false);
    }
    LiHashTableStoreRecord(table->store, type, entity);
    return previous;
}

// Takes the entity out without destroying it and returns the type it was stored under, or 0 when
// nothing was removed. Type 0 means "whichever type holds it".
LtNat32 RlEntityTableRemove(RlEntityTableRecord *table, LtNat32 type, LtEntity entity)
{
    if (!table || !table->store || !entity)
        return 0;
    if (type != 0) {
        // Nothing is removed unless the entry holds this very entity, so a caller with an outdated
        // idea of the table cannot drop a newer entry.
        if (HasPath(table, type) || LiHashTableExtractRecord(table->store, type) != entity)
            return 0;
        LiHashTableStoreRecord(table->store, type, nullptr);
        return type;
    }
    LtNat32 key = 0, found = 0;
    void *record = nullptr;
    // The step to the next entry still runs after a match and overwrites `key`, which is why the
    // match is kept in `found`. If several types hold the entity, the first one met is emptied and
    // the others stay.
    for (int more = LiHashTableGetFirst(table->store, &key, &record); more && !found;
         more = LiHashTableGetNext(table->store, &key, &record))
        if (record == entity && !HasPath(table, key))
            found = key;
    if (found)
        LiHashTableStoreRecord(table->store, found, nullptr);
    return found;
}

LtStatus RlEntityTableCopy(RlEntityTableRecord *to, RlEntityTableRecord *from)
{
    // A table is refused as its own target, since the walk would replace its entities by copies
    // and lose the originals.
    if (!to || !from || !to->store || !from->store || to == from)
        return kRefused;
    LtStatus status = 0;
    // Types missing from `from` keep their entries in `to`. A failed entry does not stop the walk,
    // so a failing status can come with a partly filled target.
    Walk(from, [&](LtNat32 type, void *record) {
        if (HasPath(from, type)) {
            // Each table frees its own strings, so the path is duplicated rather than shared.
            // StoreEntry releases the duplicate if it cannot store it.
            char *copy = RlSessionStringOps()->duplicate(static_cast<const char *>(record));
            status |= copy ? StoreEntry(to, type, copy, true) : kNoMemory;
        } else if (LtEntity made = RlEntityCopy(static_cast<LtEntity>(record), nullptr, 4)) {
            if (LtStatus s = StoreEntry(to, type, made, false); s != 0) {
                RlEntityDestroy(made, kReleaseFlags);
                status |= s;
            }
        } else {
            status |= kNoMemory;
        }
        return true;
    });
    // Status bits that do not include the failure bit are dropped, so a caller may compare the
    // result with 0.
    return status & 2 ? status : 0;
}

int RlEntityTableCollect(RlEntityTableRecord *table, _LtEntityMask *mask, LtEntityRef *list)
{
    if (!list)
        return 0;
    int count = 0;
    Walk(table, [&](LtNat32 type, void *) {
        if (!RlEntityMaskHasFlags(mask, type))
            return true;
        // The walk's record may be a path string, so the entity is fetched by Lookup, which
        // resolves it. A path that does not resolve is neither listed nor counted.
        if (LtEntity e = Lookup(table, type))
            if (LtEntityRef ref = RlEntityRefAllocate(e, *list)) {
                *list = ref;
                ++count;
            }
        return true;
    });
    return count;
}

LtStatus RlEntityTableWriteEntry(LtEntity entity, LtNat32 type, LtEntity scope, void *stream)
{
    bool itself = false;
    if (LtStatus status = SavedItself(entity, scope, &itself); status & 2)
        return status;
    if (itself)
        return WriteWord(type, stream) | RlEntityRefWrite(entity, stream);
    const char *path = nullptr;
    if (LtStatus status = PathOf(entity, &path); status & 2)
        return status;
    // The path lives in the tree's text buffer: a copy survives the writes.
    char *copy = RlSessionStringOps()->duplicate(path);
    if (!copy)
        return kNoMemory;
    LtStatus status = WriteWord(type | kRlEntityTablePathBit, stream);
    status |= WritePath(copy, stream);
    FreePath(copy);
    return status;
}

LtStatus RlEntityTableWrite(RlEntityTableRecord *table, LtEntity scope, void *stream)
{
    if (!table || !table->store)
        return kRefused;
    LtStatus failed = 0;
    const LtNat32 version = RlEntityArchiveVersion();
    Walk(table, [&](LtNat32 type, void *record) {
        // A type that the archive version cannot hold is left out silently; the table is still
        // written and reported as successful.
        if (!RlEntityClassWritableAtVersion(type, version))
            return true;
        LtStatus status = 0;
        // A path is written as it stands, without trying to resolve it, so a table can be saved
        // while the entities it names are absent.
        if (HasPath(table, type))
            status = WriteWord(type | kRlEntityTablePathBit, stream) |
                     WritePath(static_cast<const char *>(record), stream);
        else
            status = RlEntityTableWriteEntry(static_cast<LtEntity>(record), type, scope, stream);
        if (status & 2) {
            failed = status;
            return false;
        }
        return true;
    });
    if (failed)
        return failed;
    // The zero word ends the table for the reader. After a failed entry it is not written.
    return WriteWord(0, stream);
}

LtStatus RlEntityTableRead(RlEntityTableRecord *table, int stop, void *stream)
{
    if (!table || !table->store)
        return kRefused;
    auto *s = static_cast<RlObjectStream *>(stream);
    // Entities this read stored, by type: a second entry of the type in the
    // same stream replaces one, which is then destroyed rather than lost.
    std::vector<LtNat32> stored;
    for (;;) {
        LtNat32 word = 0;
        LtStatus status = LiDataObjectRead(2, &word, s);
        // Ends the loop on a failed read or on the closing zero, whose status is returned. Bad
        // entries that were passed over with `stop` at 0 do not show in that status, just in the
        // trace.
        if ((status & 2) || word == 0)
            return status;
        const LtNat32 type = word & ~kRlEntityTablePathBit;
        void *value = nullptr;
        const bool path = word & kRlEntityTablePathBit;
        if (path) {
            char *text = nullptr;
            status = ReadPath(&text, stream);
            // An empty or none path names nothing and would leave a useless entry, so it is
            // treated as a failed entry.
            if (!(status & 2) && (!text || !*text)) {
                FreePath(text);
                text = nullptr;
                status = 2;
            }
            value = text;
        } else {
            LtEntity e = nullptr;
            status = RlEntityRefRead(&e, stream);
            value = e;
        }
        // A word holding nothing but the path bit is not 0, so it does not end the table, yet its
        // type is 0. It is rejected here, after its value was read, which leaves the stream at the
        // next entry.
        if ((status & 2) || type == 0) {
            if (path)
                FreePath(value);
            else if (value)
                RlEntityDestroy(static_cast<LtEntity>(value), kReleaseFlags);
            if (!(status & 2))
                status = 2;
            RlSessionTrace(nullptr, "(rl_sn_entity_table_restore) Failed for type %u\n", word);
            if (stop)
                return status;
            continue;
        }
        bool again = false;
        for (LtNat32 t : stored)
            again = again || t == type;
        // For types 3, 7, 3 the second 3 destroys the entity stored by the first. An entity that
        // was in the table before this read is not destroyed, as it may have another owner. An
        // earlier path needs nothing here: StoreEntry frees it.
        if (again && !HasPath(table, type))
            if (auto *old = static_cast<LtEntity>(LiHashTableExtractRecord(table->store, type)))
                RlEntityDestroy(old, kReleaseFlags);
        // On failure a path has already been released by StoreEntry, so just an entity is left to
        // destroy.
        if (LtStatus s2 = StoreEntry(table, type, value, path); s2 != 0) {
            if (!path && value)
                RlEntityDestroy(static_cast<LtEntity>(value), kReleaseFlags);
            return s2;
        }
        if (!again)
            try {
                stored.push_back(type);
            } catch (const std::bad_alloc &) {
                return kNoMemory;
            }
    }
}

// Frees the contents but not the record, which belongs to the caller. With `destroyEntities` 0 the
// entities live on, while path strings are freed either way.
LtStatus RlEntityTableDestroy(RlEntityTableRecord *table, LtNat32 flags, int destroyEntities)
{
    if (!table)
        return kRefused;
    LtStatus status = 0;
    Walk(table, [&](LtNat32 type, void *record) {
        if (HasPath(table, type))
            FreePath(record);
        else if (destroyEntities)
            status |= RlEntityDestroy(static_cast<LtEntity>(record), flags);
        return true;
    });
    if (table->store)
        LiHashTableDestroy(table->store);
    // With the store null, a repeated call walks nothing and frees nothing.
    table->store = nullptr;
    table->paths = kRlMaskNone;
    return status;
}

// ---- Archive form ---------------------------------------------------------------

LtStatus RlEntityTableEntryArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *w = static_cast<EntryWriting *>(value);
    if (!w)
        return kRefused;
    LtData type{};
    type.type = LtTypeNat32;
    type.value.n32 = w->typeWord;
    // The attributes are filled before the element begins, because beginning it takes them along.
    // Attribute 1 is the type word, path bit included; attribute 2 is present just for a path.
    LtStatus status = RlArchiveAttributeSet(attributes, 1, &type, 0);
    if (w->path && *w->path)
        status |= RlArchiveAttributeSetString(attributes, 2, w->path);
    status |= RlArchiveWriterBeginElement(writer, kRlEntityTableEntryTag, attributes);
    // The entity goes inside the element, so it is written after a successful begin. The end is
    // written whatever the status.
    if (w->entity && !(status & 2))
        status |= RlEntityElementWrite(w->entity, writer);
    return status | RlArchiveWriterEndElement(writer, kRlEntityTableEntryTag);
}

LtStatus RlEntityTableArchiveWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *w = static_cast<RlEntityTableWriting *>(value);
    if (!w || !w->table || !w->table->store)
        return kRefused;
    RlEntityTableRecord *table = w->table;
    LtStatus status = RlArchiveWriterBeginElement(writer, kRlEntityTableElementTag, attributes);
    Walk(table, [&](LtNat32 type, void *record) {
        if (HasPath(table, type)) {
            EntryWriting entry{type | kRlEntityTablePathBit, nullptr, static_cast<const char *>(record)};
            status |= RlArchiveWriteByTagCode(kRlEntityTableEntryTag, writer, 0, 0, &entry);
            return true;
        }
        auto *e = static_cast<LtEntity>(record);
        bool itself = false;
        // An entity whose tree root cannot be fetched is left out, and the table does not fail for
        // it; the same goes for one whose path cannot be had.
        if (SavedItself(e, w->scope, &itself) & 2)
            return true;
        if (itself) {
            EntryWriting entry{type, e, nullptr};
            status |= RlArchiveWriteByTagCode(kRlEntityTableEntryTag, writer, 0, 0, &entry);
        } else {
            const char *path = nullptr;
            if (PathOf(e, &path) & 2)
                return true;
            char *copy = RlSessionStringOps()->duplicate(path);
            if (!copy) {
                status |= kNoMemory;
                return false;
            }
            EntryWriting entry{type | kRlEntityTablePathBit, nullptr, copy};
            status |= RlArchiveWriteByTagCode(kRlEntityTableEntryTag, writer, 0, 0, &entry);
            FreePath(copy);
        }
        return !(status & 2);
    });
    return status | RlArchiveWriterEndElement(writer, kRlEntityTableElementTag);
}

LtStatus RlEntityTableArchiveBegin(LcElementFrame *element)
{
    // The table is made when its element opens, because the entry elements inside close first and
    // store into it through their parent's user data.
    RlEntityTableRecord *t = NewTable();
    if (!t)
        return kNoMemory;
    if (RlArchiveElementSetUserData(element, reinterpret_cast<intptr_t>(t)) != 0) {
        ReleaseTable(t);
        return kNoMemory;
    }
    return 0;
}

LtStatus RlEntityTableEntryArchiveEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    LcElementFrame *parent = RlArchiveElementGetParent(element);
    // The tag is checked before the cast, as another kind of parent would have different user
    // data. An entry outside a table element fails.
    auto *table =
        parent && RlArchiveElementGetTagCode(parent) == static_cast<int32_t>(kRlEntityTableElementTag)
            ? reinterpret_cast<RlEntityTableRecord *>(RlArchiveElementGetUserData(parent))
            : nullptr;
    LtData *word = RlArchiveElementGetAttribute(element, 1, 1);
    if (!table || !word)
        return 2;
    const LtNat32 typeWord = word->value.n32, type = typeWord & ~kRlEntityTablePathBit;
    if (type == 0)
        return 2;
    if (typeWord & kRlEntityTablePathBit) {
        char *path = nullptr;
        if (LtStatus s = RlArchiveElementGetString(&path, element, 2); s & 2)
            return s;
        if (!path || !*path) {
            FreePath(path);
            return 2;
        }
        // The table takes over the string here, also on failure, so it must not be freed
        // afterwards.
        return StoreEntry(table, type, path, true);
    }
    LtEntity e = nullptr;
    // The first value that proves to be an entity is used. Its record in the ring is cleared
    // because the entity passes to the table and must not stay owned by the element as well.
    // Without such a value the entry is stored empty.
    if (LcValueRing *ring = RlArchiveElementGetValues(element))
        for (LcValueRing::Node *v = ring->Head(); v && !e; v = v->next)
            if ((e = RlEntityOfElementValue(static_cast<LtNat32>(v->record.code), v->record.value)))
                v->record = RlArchiveValue{};
    // A second entry of the type replaces the entity of the first, which
    // this element read: it is destroyed rather than lost.
    if (!HasPath(table, type))
        if (auto *old = static_cast<LtEntity>(LiHashTableExtractRecord(table->store, type)))
            RlEntityDestroy(old, kReleaseFlags);
    if (LtStatus s = StoreEntry(table, type, e, false); s != 0) {
        if (e)
            RlEntityDestroy(e, kReleaseFlags);
        return s;
    }
    return 0;
}

LtStatus RlEntityTableArchiveEnd(LcElementFrame *element, LtStatus status)
{
    auto *t = reinterpret_cast<RlEntityTableRecord *>(RlArchiveElementGetUserData(element));
    // Cleared before anything else, so the element does not keep a pointer to a table that is
    // about to be released or passed on.
    RlArchiveElementSetUserData(element, 0);
    if (!t)
        return status & 2 ? status : 2;
    if (status & 2) {
        ReleaseTable(t);
        return status;
    }
    // Once this succeeds the table belongs to the receiver of the value; until then it is released
    // here together with the entities read into it.
    if (RlArchiveElementReturnValue(element, t) != 0) {
        ReleaseTable(t);
        return 2;
    }
    return 0;
}

void RlEntityTableArchiveFree(RlArchiveValue *record)
{
    if (!record)
        return;
    ReleaseTable(static_cast<RlEntityTableRecord *>(record->value));
    // Cleared so that a second call on the same record finds nothing to release.
    record->value = nullptr;
}

LtStatus RlEntityTableArchiveRegister(void)
{
    LtStatus status = 0;
    // Looking for the tag first allows repeated calls: a registered tag is left alone. This
    // element has a free handler because its value is a whole table; entries have none, as they
    // store into the parent's table.
    if (!RlArchiveTagFind(kRlEntityTableElementTag) &&
        !RlArchiveUserTagRegister(kRlEntityTableElementTag, "EntityTable", RlEntityTableArchiveBegin,
                                  RlEntityTableArchiveEnd, RlEntityTableArchiveWrite,
                                  RlEntityTableArchiveFree, nullptr, nullptr, nullptr))
        status = 2;
    if (!RlArchiveTagFind(kRlEntityTableEntryTag)) {
        LcTagIntBase *entry = RlArchiveUserTagRegister(
            kRlEntityTableEntryTag, "EntityTableEntry", nullptr, RlEntityTableEntryArchiveEnd,
            RlEntityTableEntryArchiveWrite, nullptr, nullptr, nullptr, nullptr);
        if (!entry)
            return 2;
        // The numbers 1 and 2 are those the entry writer sets and the entry reader asks for, so
        // they must change together.
        status |= RlArchiveUserTagAddArg(entry, 1, "entity_type", LtTypeNat32);
        status |= RlArchiveUserTagAddArg(entry, 2, "path", LtTypeString);
    }
    return status;
}
