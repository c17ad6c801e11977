// The archive class: the process-wide list of archive records, finding an
// archive's file, loading, saving and moving archives, the entity's
// callbacks and variables, and both stored forms.
//
// The list is read by whatever thread checks access to an entity (the
// render queue among them), so every walk and change of it holds the list
// lock; loading, saving and the application's answers run without it.
#include "sn_arciv.h"

#include "LcElementFrame.h"
#include "LcTagManager.h"
#include "LcUnknownElement.h"
#include "liobject.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_kept.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "sn_vars.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace
{

constexpr LtNat32 kClassNumber = 5;
constexpr LtNat32 kFreeListCode = 0x170022;
constexpr LtNat32 kTag = 0x170010;
constexpr LtNat32 kBodyType = 0x170002;
constexpr LtStatus kBadArgument = 0x20000012, kNoMemory = 0x20000006, kNoName = 0x20000402;
constexpr LtStatus kUnknown = 2;
constexpr LtNat32 kAskOnly = 0x10000, kReadOnly = 0x20000, kCallFlags = 0xF0000;
constexpr LtNat32 kDiscard = 0x40000001;
// The stream version that stores the name before the path.
constexpr LtNat32 kNameVersion = 8;
// Generic variables read through the root: its name, its owner, its
// variable 31 and its description text.
constexpr LtNat32 kEntityName = 0x8001, kEntityOwner = 0x800D, kRootVariable = 31, kRootText = 0x801E;
// The tree's state flag while a stored tree is read.
constexpr LtNat32 kTreeReading = 0x2;
// The session's access override while a root is destroyed with its record.
constexpr LtNat32 kTeardownAccess = 0x403FF;
// Work buffers of the class: names and paths handed out.
constexpr int kNameBuffer = 1, kPathBuffer = 2;
constexpr size_t kNameBufferSize = 512, kPathBufferSize = 2048;
// Search requests: must exist, no split of the name, and the lists of
// sessions and archives. A file is looked for, never opened for writing:
// an open for writing would empty it before the tree is written.
constexpr LtNat32 kMustExist = kRlFileMustExist;
constexpr LtNat32 kArchiveLists = 0x30000, kAskApplication = kRlFileAsk;

struct ClassState
{
    bool initialised = false;
    _LtEntityClass *entityClass = nullptr;
    RlFreeList *records = nullptr;
    RlArchiveRecord *first = nullptr;
    LtNat32 count = 0;
    // The records in the list, for the test of a record's entity that may
    // outlive it.
    std::unordered_set<const RlArchiveRecord *> listed;
    // Lookups by name and by root, so a document naming many archives
    // finds each in constant time: every string a name may match (path,
    // name, name before the first rename) by its bytes, and every loaded
    // root. A record's serial orders it as the list does (newest first).
    // A name's entries carry their record's serial, so that a lookup picks
    // the newest without reading the records it passes over.
    struct Named
    {
        RlArchiveRecord *record;
        uint64_t serial;
    };
    std::unordered_multimap<std::string, Named> byName;
    std::unordered_multimap<LtEntity, RlArchiveRecord *> byRoot;
    uint64_t serial = 0;
    // An index that could not take an entry: lookups walk the list.
    bool indexIncomplete = false;
    // Listed records whose archive is protected. Every write access check
    // looks for such an archive above the entity; while there is none it
    // need not walk up to the top of the tree, which would make an update
    // of a deep chain cost the square of its depth.
    std::atomic<LtNat32> protectedCount{0};
};

// Never destroyed: archive entities may be freed by exit handlers that run
// after static destructors.
ClassState &State()
{
    static ClassState *state = new ClassState;
    return *state;
}

// Recursive: a walk under the lock may meet a callback that asks again.
std::recursive_mutex &ListLock()
{
    static std::recursive_mutex *lock = new std::recursive_mutex;
    return *lock;
}

const RlStringOps *Ops()
{
    return RlSessionStringOps();
}

bool Empty(const char *s)
{
    return Ops()->is_empty(s) != 0;
}

// Whether the record is still in the list: after termination a record's
// entities may outlive it.
bool Listed(const RlArchiveRecord *r)
{
    return State().listed.count(r) != 0;
}

// ---- The indexes (under the list lock) ----------------------------------

// The bytes of a session string, its encoding's terminator left off.
std::string Key(const char *s)
{
    if (Ops()->char_bytes == 2) {
        size_t n = 0;
        while (s[n] || s[n + 1])
            n += 2;
        return std::string(s, n);
    }
    return std::string(s);
}

const RlArchiveRecord *RecordOfEntry(const RlArchiveRecord *r)
{
    return r;
}

const RlArchiveRecord *RecordOfEntry(const ClassState::Named &named)
{
    return named.record;
}

template <typename Map, typename K>
void EraseEntry(Map &map, const K &key, const RlArchiveRecord *r)
{
    auto [from, to] = map.equal_range(key);
    for (auto it = from; it != to; ++it)
        if (RecordOfEntry(it->second) == r) {
            map.erase(it);
            return;
        }
}

// The distinct strings of a record a name lookup may match.
template <typename F>
void ForEachName(const RlArchiveRecord *r, F f)
{
    const char *names[] = {r->path, r->name, r->originalName};
    for (int i = 0; i < 3; ++i) {
        const char *n = names[i];
        if (!n || Empty(n) || (i > 0 && n == names[0]) || (i > 1 && n == names[1]))
            continue;
        const std::string key = Key(n);
        if ((i > 0 && names[0] && !Empty(names[0]) && Key(names[0]) == key) ||
            (i > 1 && names[1] && !Empty(names[1]) && Key(names[1]) == key))
            continue;
        f(key);
    }
}

void Index(RlArchiveRecord *r)
{
    ClassState &st = State();
    try {
        ForEachName(r, [&](const std::string &key) {
            st.byName.emplace(key, ClassState::Named{r, r->serial});
        });
        if (r->root)
            st.byRoot.emplace(r->root, r);
    } catch (const std::bad_alloc &) {
        st.indexIncomplete = true;
    }
}

void Unindex(RlArchiveRecord *r)
{
    ClassState &st = State();
    ForEachName(r, [&](const std::string &key) { EraseEntry(st.byName, key, r); });
    if (r->root)
        EraseEntry(st.byRoot, r->root, r);
}

// Holds the list lock while a listed record's strings change, taking the
// record out of the indexes first and putting it back with what it holds
// afterwards.
class Rekeying
{
public:
    explicit Rekeying(RlArchiveRecord *r) : m_guard(ListLock()), m_record(Listed(r) ? r : nullptr)
    {
        if (m_record)
            Unindex(m_record);
    }
    ~Rekeying()
    {
        if (m_record)
            Index(m_record);
    }
    Rekeying(const Rekeying &) = delete;
    Rekeying &operator=(const Rekeying &) = delete;

private:
    std::lock_guard<std::recursive_mutex> m_guard;
    RlArchiveRecord *m_record;
};

bool Link(RlArchiveRecord *r)
{
    ClassState &st = State();
    try {
        st.listed.insert(r);
    } catch (const std::bad_alloc &) {
        return false;
    }
    r->previous = nullptr;
    r->next = st.first;
    if (st.first)
        st.first->previous = r;
    st.first = r;
    ++st.count;
    if (r->flags & kRlArchiveProtected)
        ++st.protectedCount;
    r->serial = ++st.serial;
    Index(r);
    return true;
}

void Unlink(RlArchiveRecord *r)
{
    ClassState &st = State();
    if (r->previous)
        r->previous->next = r->next;
    else if (st.first == r)
        st.first = r->next;
    else
        return;
    if (r->next)
        r->next->previous = r->previous;
    r->previous = r->next = nullptr;
    Unindex(r);
    st.listed.erase(r);
    --st.count;
    if (r->flags & kRlArchiveProtected)
        --st.protectedCount;
}

// The root and the flags are read by other threads' access checks: they
// change under the list lock.
void SetRoot(RlArchiveRecord *r, LtEntity root)
{
    Rekeying rekeying(r);
    r->root = root;
}

// Every change of a record's flags comes here, so that the count of
// protected listed records follows it.
void AssignFlags(RlArchiveRecord *r, LtNat32 flags)
{
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    const bool was = r->flags & kRlArchiveProtected, is = flags & kRlArchiveProtected;
    r->flags = flags;
    if (was != is && Listed(r)) {
        if (is)
            ++State().protectedCount;
        else
            --State().protectedCount;
    }
}

void SetFlags(RlArchiveRecord *r, LtNat32 bits)
{
    AssignFlags(r, r->flags | bits);
}

void ClearFlags(RlArchiveRecord *r, LtNat32 bits)
{
    AssignFlags(r, r->flags & ~bits);
}

// A root destroyed elsewhere is no longer loaded.
void ForgetDeadRoot(RlArchiveRecord *r)
{
    if (r->root && RlEntityIsDestroyed(r->root))
        SetRoot(r, nullptr);
}

bool Matches(const RlArchiveRecord *r, const char *name)
{
    if (r->path && r->path != r->name && Ops()->equal(r->path, name))
        return true;
    if (r->name && RlEntityNameCompare(name, r->name, 2) == 0)
        return true;
    return r->originalName && RlEntityNameCompare(name, r->originalName, 2) == 0;
}

// The newest record the name matches. A name that is one of the kit's
// predefined names may match its translation, which has other bytes: those
// few names, and an index that missed an entry, take the walk.
RlArchiveRecord *FindByName(const char *name)
{
    if (Empty(name))
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    ClassState &st = State();
    if (st.indexIncomplete || RlPredefinedNameKnown(name)) {
        for (RlArchiveRecord *r = st.first; r; r = r->next)
            if (Matches(r, name))
                return r;
        return nullptr;
    }
    // An entry's key holds the very bytes of one of its record's strings,
    // kept in step by Rekeying, so the name matches every entry of its key.
    const ClassState::Named *found = nullptr;
    auto [from, to] = st.byName.equal_range(Key(name));
    for (auto it = from; it != to; ++it)
        if (!found || it->second.serial > found->serial)
            found = &it->second;
    return found ? found->record : nullptr;
}

RlArchiveRecord *FindByRoot(LtEntity root)
{
    if (!root)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    ClassState &st = State();
    if (st.indexIncomplete) {
        for (RlArchiveRecord *r = st.first; r; r = r->next)
            if (r->root == root)
                return r;
        return nullptr;
    }
    RlArchiveRecord *found = nullptr;
    auto [from, to] = st.byRoot.equal_range(root);
    for (auto it = from; it != to; ++it)
        if (!found || it->second->serial > found->serial)
            found = it->second;
    return found;
}

// Each entity on a record holds exactly one count: the record goes, and
// the delete action takes its file, only with the last of them.
void Hold(RlArchiveRecord *r)
{
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    ++r->references;
}

// A new record owning the strings given (the path may be the name's own
// string); none, with the strings freed, when the class is not there or
// memory runs out.
RlArchiveRecord *NewRecord(char *name, char *path, LtEntity root, LtNat32 flags)
{
    ClassState &st = State();
    RlArchiveRecord *r = nullptr;
    if (st.initialised && RlEntityClassFind(kClassNumber) == st.entityClass)
        r = static_cast<RlArchiveRecord *>(LiFreeListAllocate(st.records));
    if (!r) {
        if (path != name)
            Ops()->free(path);
        Ops()->free(name);
        return nullptr;
    }
    std::memset(r, 0, sizeof *r);
    r->name = name;
    r->path = path;
    r->root = root;
    r->references = 1;
    r->flags = flags;
    bool linked = false;
    {
        std::lock_guard<std::recursive_mutex> guard(ListLock());
        linked = Link(r);
    }
    if (!linked) {
        if (path != name)
            Ops()->free(path);
        Ops()->free(name);
        LiFreeListDeallocate(st.records, r);
        return nullptr;
    }
    RlSessionTrace(nullptr, "Created archive: \"%s\" in file \"%s\"\n", name ? name : "",
                   path ? path : "Unknown");
    return r;
}

void FreePath(RlArchiveRecord *r)
{
    if (r->path != r->name)
        Ops()->free(r->path);
    r->path = nullptr;
}

void DropOriginalName(RlArchiveRecord *r)
{
    Ops()->free(r->originalName);
    r->originalName = nullptr;
}

// ---- Paths from stored trees -------------------------------------------

std::string Native(const char *s)
{
    return RlSessionPathToNative(s);
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A stored path names a file inside a search folder: relative, with "/"
// or "\" between its parts, none of which is "..". An absolute stored path
// keeps only its last part, which is then looked for in the folders.
bool StoredName(const std::string &path, std::string *name)
{
    std::string rest = path;
    if (!rest.empty() && IsSeparator(rest[0])) {
        while (!rest.empty() && IsSeparator(rest.back()))
            rest.pop_back();
        const size_t cut = rest.find_last_of("/\\");
        rest = cut == std::string::npos ? rest : rest.substr(cut + 1);
    }
    std::string out;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end]))
            ++end;
        const std::string part = rest.substr(start, end - start);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".") {
            if (!out.empty())
                out += '/';
            out += part;
        }
        start = end + 1;
    }
    if (out.empty())
        return false;
    *name = out;
    return true;
}

std::string RealPath(const std::string &path)
{
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = real;
    std::free(real);
    return out;
}

bool Inside(const std::string &path, const std::string &folder)
{
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The file a stored name stands for: the first search folder (sessions'
// list, then archives') holding it as a regular file once symbolic links
// are followed, inside that folder. Writing a file that does not exist yet
// takes the first folder whose real subfolder holds the name's parent.
std::string FindStored(const char *stored, bool forWriting, bool create, bool *readOnly)
{
    std::string name;
    if (!StoredName(Native(stored), &name))
        return {};
    for (int list : {0, 1}) {
        for (const std::string &folder : RlSessionSearchPaths(list)) {
            const std::string real = RealPath(folder);
            if (real.empty())
                continue;
            const std::string candidate = real + "/" + name;
            struct stat info
            {};
            if (::lstat(candidate.c_str(), &info) == 0) {
                const std::string target = RealPath(candidate);
                struct stat what
                {};
                if (target.empty() || !Inside(target, real) || ::stat(target.c_str(), &what) != 0 ||
                    !S_ISREG(what.st_mode))
                    continue;
                if (readOnly)
                    *readOnly = ::access(target.c_str(), W_OK) != 0;
                return target;
            }
            if (errno != ENOENT || !forWriting || !create)
                continue;
            const size_t cut = candidate.find_last_of('/');
            const std::string parent = RealPath(candidate.substr(0, cut));
            if (!parent.empty() && (parent == real || Inside(parent, real)))
                return parent + candidate.substr(cut);
        }
    }
    return {};
}

// ---- Finding, loading, saving, moving ------------------------------------

// The stored tree's top entity's name, from the file the record names.
const char *StoredEntityName(RlArchiveRecord *r)
{
    if (!r->path)
        return nullptr;
    LtData out{};
    if (r->storedPath) {
        const std::string file = FindStored(r->path, false, false, nullptr);
        FILE *f = file.empty() ? nullptr : RlStdioOpen(file.c_str(), 1);
        if (!f)
            return nullptr;
        const LtStatus status = RlArchiveQueryStoredEntity(nullptr, f, kEntityName, &out);
        RlStdioClose(f);
        if (status & 2)
            return nullptr;
    } else if (RlArchiveQueryStoredEntity(r->path, nullptr, kEntityName, &out) & 2) {
        return nullptr;
    }
    return out.type == LtTypeString && !Empty(out.value.str) ? out.value.str : nullptr;
}

const char *RootName(LtEntity root)
{
    LtData out{};
    if (!root || RlEntityGetVariable(root, kEntityName, &out) != 0 || out.type != LtTypeString ||
        Empty(out.value.str))
        return nullptr;
    return out.value.str;
}

LtStatus WriteTree(FILE *file, void *root)
{
    return RlEntityWriteToFile(static_cast<LtEntity>(root), file);
}

// Saves a loaded, modified archive to its own file.
LtStatus SaveOwn(RlArchiveRecord *r)
{
    ForgetDeadRoot(r);
    if (!(r->flags & kRlArchiveModified) || !r->root)
        return 0;
    if ((r->flags & kRlArchiveProtected) &&
        RlSessionNotify(4, 120, {RlDataText(r->name), RlDataText(r->path)}) != 2)
        return kBadArgument;
    const std::string file = RlArchiveResolvePath(r, true);
    if (file.empty())
        return kBadArgument;
    const LtStatus status = RlSessionReplaceFile(file.c_str(), WriteTree, r->root);
    RlSessionRemoveLockFile(file.c_str(), nullptr);
    if (status & 2) {
        RlSessionNotify(3, 119, {RlDataText(r->name), RlDataText(r->path)});
        return status;
    }
    RlSessionNotify(1, 118, {RlDataText(r->name), RlDataText(r->path)});
    {
        Rekeying rekeying(r);
        DropOriginalName(r);
    }
    ClearFlags(r, kRlArchiveModified | kRlArchiveNoFile);
    return status;
}

void DestroyRoot(RlArchiveRecord *r)
{
    LtEntity root = r->root;
    SetRoot(r, nullptr);
    ClearFlags(r, kRlArchiveModified);
    if (root)
        RlEntityDestroy(root, 1);
}

// The record a stored archive entity stands for: the one matching the name
// (moved to the path read when that differs), else a new one. The strings
// are the caller's; the path may be the name's own string.
LtStatus RecordForStored(char *name, char *path, RlArchiveRecord **out)
{
    *out = nullptr;
    if (RlArchiveRecord *r = FindByName(name)) {
        LtStatus status = 0;
        if (path && r->path && !Ops()->equal(r->path, path)) {
            // Moved to the path the document names, that path is confined
            // from now on.
            status = RlArchiveRename(r, path);
            if (!(status & 2) && Ops()->equal(r->path, path))
                r->storedPath = true;
        }
        if (path != name)
            Ops()->free(path);
        Ops()->free(name);
        if (status & 2)
            return status;
        Hold(r);
        *out = r;
        return 0;
    }
    RlArchiveRecord *r = NewRecord(name, path ? path : name, nullptr, 0);
    if (!r)
        return kNoMemory;
    r->storedPath = true;
    *out = r;
    return 0;
}

// The record for the strings a stored form read, which are the callee's:
// freed when the read failed; an empty path is none.
LtStatus RecordOfStrings(LtStatus status, char *name, char *path, RlArchiveRecord **out)
{
    *out = nullptr;
    if (status & 2) {
        Ops()->free(name);
        Ops()->free(path);
        return status;
    }
    if (Empty(path)) {
        Ops()->free(path);
        path = nullptr;
    }
    return RecordForStored(name, path, out);
}

// A stored path is refused when it cannot name a file inside a folder; a
// name without a path is the path too.
bool StoredPathAcceptable(const char *name, const char *path)
{
    const char *file = Empty(path) ? name : path;
    std::string inside;
    return Empty(file) || StoredName(Native(file), &inside);
}

// ---- Slot callbacks -------------------------------------------------------

LtStatus Free(LtEntity, void *data, LtNat32 flags)
{
    return RlArchiveRecordRelease(static_cast<RlArchiveRecord *>(data), flags);
}

LtStatus Copy(LtEntity, void *data, LtEntity, LtNat32, void **out)
{
    auto *r = static_cast<RlArchiveRecord *>(data);
    if (out)
        *out = nullptr;
    if (!r || !out)
        return kBadArgument;
    Hold(r);
    *out = r;
    return 0;
}

LtEntity Dereference(LtEntity, void *data)
{
    auto *r = static_cast<RlArchiveRecord *>(data);
    if (!r)
        return nullptr;
    ForgetDeadRoot(r);
    if (!r->root)
        RlArchiveLoad(r, false);
    return r->root;
}

// Copies a text into a work buffer of the class, for handing out.
const char *Handed(int slot, size_t minimum, const char *text)
{
    if (!text)
        return nullptr;
    size_t bytes = 0;
    const int characters = Ops()->length(text, &bytes);
    const size_t wanted = std::max(minimum, static_cast<size_t>(characters) + 1);
    char **buffer = RlSessionWorkBuffer(slot, wanted);
    if (!buffer || !*buffer)
        return nullptr;
    Ops()->copy(*buffer, text);
    return *buffer;
}

LtStatus SetName(RlArchiveRecord *r, const char *value)
{
    if (Empty(value)) {
        ForgetDeadRoot(r);
        value = r->root ? RootName(r->root) : StoredEntityName(r);
        if (!value)
            return kNoName;
    }
    char *copy = Ops()->duplicate(value);
    if (!copy)
        return kNoMemory;
    Rekeying rekeying(r);
    if (r->path && !r->originalName) {
        r->originalName = r->name == r->path ? Ops()->duplicate(r->name) : r->name;
    } else if (r->name != r->path) {
        Ops()->free(r->name);
    }
    r->name = copy;
    return 0;
}

LtStatus SetPath(RlArchiveRecord *r, const char *value)
{
    if (Empty(value))
        return kBadArgument;
    char *copy = Ops()->duplicate(value);
    if (!copy)
        return kNoMemory;
    Rekeying rekeying(r);
    FreePath(r);
    r->path = copy;
    r->storedPath = false;
    DropOriginalName(r);
    return 0;
}

LtNat32 TypeOf(LtNat32 plain)
{
    switch (plain) {
    case kRlArchiveName:
    case kRlArchivePath:
    case kRlArchiveRootText:
        return LtTypeString;
    case kRlArchiveFlags:
        return LtTypeBitfield;
    default:
        return 0;
    }
}

// The root, loaded when needed.
LtEntity LoadedRoot(RlArchiveRecord *r)
{
    ForgetDeadRoot(r);
    if (!r->root)
        RlArchiveLoad(r, false);
    return r->root;
}

LtStatus SetVariable(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    auto *r = static_cast<RlArchiveRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    const LtNat32 type = TypeOf(plain);
    if (!type)
        return kUnknown;
    if (code & kAskOnly)
        return 0;
    if (!r || RlEntityVariableBadType(value, type, plain))
        return kBadArgument;
    switch (plain) {
    case kRlArchiveName:
        return SetName(r, value->value.str);
    case kRlArchivePath:
        return SetPath(r, value->value.str);
    case kRlArchiveRootText: {
        LtEntity root = LoadedRoot(r);
        return root ? RlEntitySetVariable(root, kRootText, value) : kBadArgument;
    }
    default: {
        AssignFlags(r, (r->flags & 0xFF000000u) | value->value.n32);
        return 0;
    }
    }
}

LtStatus GetVariable(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *r = static_cast<RlArchiveRecord *>(data);
    const LtNat32 plain = code & ~kCallFlags;
    if (plain != kRlArchiveRootVariable && !TypeOf(plain))
        return kUnknown;
    if (code & kAskOnly)
        return 0;
    if (!r || !out)
        return kBadArgument;
    switch (plain) {
    case kRlArchiveRootVariable: {
        LtEntity root = LoadedRoot(r);
        return root ? RlEntityGetVariable(root, kRootVariable, out) : kBadArgument;
    }
    case kRlArchiveName:
        *out = RlDataText(Handed(kNameBuffer, kNameBufferSize, r->name));
        return r->name && !out->value.str ? kNoMemory : 0;
    case kRlArchivePath:
        *out = RlDataText(Handed(kPathBuffer, kPathBufferSize, r->path));
        return r->path && !out->value.str ? kNoMemory : 0;
    case kRlArchiveRootText: {
        LtEntity root = LoadedRoot(r);
        return root ? RlEntityGetVariable(root, kRootText, out) : kBadArgument;
    }
    default:
        *out = RlDataNat32(r->flags & kRlArchiveVisibleFlags, LtTypeBitfield);
        return 0;
    }
}

// Deletes the file of a record that is about to go: only a regular file,
// and for a stored path only one inside a search folder.
LtStatus DeleteFile(const std::string &file)
{
    struct stat info
    {};
    if (file.empty() || ::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return kBadArgument;
    return ::unlink(file.c_str()) == 0 ? 0 : kBadArgument;
}

LtStatus Action(LtEntity entity, void *data, LtNat32 action, LtData *)
{
    auto *r = static_cast<RlArchiveRecord *>(data);
    if ((action & ~kCallFlags) != kRlArchiveDelete)
        return kUnknown;
    if (action & kReadOnly)
        return kUnknown;
    if (action & kAskOnly)
        return 0;
    if (!r)
        return kBadArgument;
    // The file goes with the last entity on the record; it is found before
    // the record goes with the entity.
    bool last = false;
    {
        std::lock_guard<std::recursive_mutex> guard(ListLock());
        last = Listed(r) && r->references == 1;
    }
    const bool hasFile = last && r->path && !(r->flags & kRlArchiveNoFile);
    std::string file;
    if (hasFile)
        file = r->storedPath ? FindStored(r->path, false, false, nullptr)
                             : Native(RlArchiveResolvePath(r, false).c_str());
    if (LtStatus status = RlEntityDestroy(entity, 1); status & 2)
        return status;
    return hasFile ? DeleteFile(file) : 0;
}

LtStatus Write(LtEntity, void *data, void *stream)
{
    auto *r = static_cast<RlArchiveRecord *>(data);
    if (!r || !RlArchiveWriteVersionInRange(1, 0))
        return kBadArgument;
    LtStatus status = 0;
    if (RlArchiveWriteVersionInRange(kNameVersion, 0)) {
        status |= RlEntityStreamTextWrite(r->name, stream);
        status |= RlEntityStreamTextWrite(r->path == r->name ? nullptr : r->path, stream);
    } else {
        status |= RlEntityStreamTextWrite(r->path ? r->path : r->name, stream);
    }
    return status;
}

LtStatus Read(LtEntity, void *stream, void **data)
{
    *data = nullptr;
    const LtNat32 version = LiDataObjectGetVersion(static_cast<RlObjectStream *>(stream), kBodyType);
    char *name = nullptr, *path = nullptr;
    LtStatus status = 0;
    if (version >= kNameVersion) {
        status = RlEntityStreamTextRead(&name, stream);
        if (!(status & 2))
            status |= RlEntityStreamTextRead(&path, stream);
    } else {
        status = RlEntityStreamTextRead(&path, stream);
    }
    if (!(status & 2) && !StoredPathAcceptable(name, path))
        status = kBadArgument;
    if (!(status & 2) && Empty(name)) {
        Ops()->free(name);
        name = nullptr;
        if (Empty(path)) {
            Ops()->free(path);
            return kUnknown;
        }
        // Before names were stored the archive was named after the entity
        // its file holds; a file that cannot be read leaves the path as the
        // name.
        RlArchiveRecord probe{};
        probe.path = path;
        probe.storedPath = true;
        const char *stored = StoredEntityName(&probe);
        if (!(name = Ops()->duplicate(stored ? stored : path)))
            status = kNoMemory;
    }
    RlArchiveRecord *r = nullptr;
    if (LtStatus given = RecordOfStrings(status, name, path, &r); given & 2)
        return given;
    *data = r;
    return 0;
}

LtStatus Debug(void *data, LtNat32 flags)
{
    auto *r = static_cast<RlArchiveRecord *>(data);
    if (!r)
        return 0;
    if (flags & 0x1000000)
        RlSessionTrace(nullptr, "-> %s\n", r->path ? r->path : "");
    if (flags & 0x2000000) {
        RlSessionTrace(nullptr, "Name:      %s\n", r->name ? r->name : "");
        RlSessionTrace(nullptr, "Orig-Name: %s\n", r->originalName ? r->originalName : "");
        RlSessionTrace(nullptr, "Filename:  %s\n", r->path ? r->path : "");
        RlSessionTrace(nullptr, "Entity:    0x%p\n", static_cast<void *>(r->root));
        RlSessionTrace(nullptr, "Ref-Count: %u\n", static_cast<unsigned>(r->references));
        RlSessionTrace(nullptr, "Flags:     0x%x\n", r->flags);
    }
    return 0;
}

// ---- Archive form ---------------------------------------------------------

LtStatus TagWrite(LcWriter *writer, void *value, LcTagAttributes *attributes)
{
    auto *n = static_cast<RlEntityNode *>(value);
    auto *r = n && n->body ? static_cast<RlArchiveRecord *>(n->body->privateData) : nullptr;
    if (!r)
        return kBadArgument;
    LtStatus status = RlArchiveAttributeSetString(attributes, 1, r->name);
    if (r->path && r->path != r->name)
        status |= RlArchiveAttributeSetString(attributes, 2, r->path);
    status |= RlArchiveWriterBeginElement(writer, kTag, attributes);
    return status | RlArchiveWriterEndElement(writer, kTag);
}

LtStatus TagEnd(LcElementFrame *element, LtStatus status)
{
    if (status & 2)
        return status;
    char *name = nullptr, *path = nullptr;
    LtStatus answer = RlArchiveElementGetString(&name, element, 1);
    if (!(answer & 2))
        answer |= RlArchiveElementGetString(&path, element, 2);
    if (!(answer & 2) && (Empty(name) || !StoredPathAcceptable(name, path)))
        answer = Empty(name) ? kUnknown : kBadArgument;
    RlArchiveRecord *r = nullptr;
    if (LtStatus given = RecordOfStrings(answer, name, path, &r); given & 2)
        return given;
    if (LtStatus given = RlArchiveElementReturnValue(element, r)) {
        RlArchiveRecordRelease(r, kDiscard);
        return given;
    }
    return answer;
}

void TagFree(RlArchiveValue *record)
{
    if (!record)
        return;
    RlArchiveRecordRelease(static_cast<RlArchiveRecord *>(record->value), kDiscard);
    record->value = nullptr;
}

LtStatus RegisterTag()
{
    if (RlArchiveTagFind(kTag))
        return 0;
    LcTagIntBase *tag = RlArchiveUserTagRegister(kTag, "ArchiveEntity", nullptr, TagEnd, TagWrite, TagFree,
                                                 nullptr, RlKeptElementExchange<RlArchiveRecord>, nullptr);
    if (!tag)
        return kUnknown;
    LtStatus status = RlArchiveUserTagAddArg(tag, 1, "archive_name", LtTypeString);
    return status | RlArchiveUserTagAddArg(tag, 2, "filename", LtTypeString);
}

template <typename F>
LtFunc Fn(F f)
{
    return reinterpret_cast<LtFunc>(f);
}

// The record an archive entity or an archive root names.
RlArchiveRecord *RecordOfEither(LtEntity entity)
{
    if (RlArchiveRecord *r = RlArchiveRecordOf(entity))
        return r;
    return FindByRoot(entity);
}

} // namespace

RlArchiveRecord *RlArchiveRecordOf(LtEntity entity)
{
    RlEntityNode *n = RlEntityIsDestroyed(entity) ? nullptr : RlEntityNodeOf(entity);
    if (!n || !n->body || !n->body->entityClass || n->body->entityClass != State().entityClass ||
        n->body->entityClass->number != kClassNumber)
        return nullptr;
    return static_cast<RlArchiveRecord *>(n->body->privateData);
}

std::string RlArchiveResolvePath(RlArchiveRecord *r, bool forWriting)
{
    if (!r || Empty(r->path))
        return {};
    ForgetDeadRoot(r);
    if (r->storedPath) {
        bool readOnly = false;
        const std::string file =
            FindStored(r->path, forWriting, (r->flags & kRlArchiveNoFile) != 0, &readOnly);
        if (readOnly)
            SetFlags(r, kRlArchiveProtected);
        return file.empty() ? file : RlSessionPathFromNative(file);
    }
    // An archive without a file yet is written where its path says; any
    // other is looked for as given and in the search folders, and the
    // application is asked for one that is to be written.
    const bool fresh = (r->flags & kRlArchiveNoFile) != 0;
    const LtNat32 request =
        fresh ? 0 : kArchiveLists | kMustExist | (forWriting && !r->root ? kAskApplication : 0);
    LtNat32 how = 0;
    const char *found = nullptr;
    if ((RlSessionFindFile(r->path, request, &how, nullptr, &found) & 2) || !found)
        return {};
    const std::string file = found;
    // A file this process cannot write makes the archive protected.
    if (!fresh && ::access(Native(file.c_str()).c_str(), W_OK) != 0)
        SetFlags(r, kRlArchiveProtected);
    if ((how & 0x1) && !(how & 0x4)) {
        if (char *copy = Ops()->duplicate(file.c_str())) {
            Rekeying rekeying(r);
            FreePath(r);
            r->path = copy;
        }
    }
    return file;
}

LtStatus RlArchiveLoad(RlArchiveRecord *r, bool forWriting)
{
    if (!r || (r->flags & kRlArchiveLoadFailed))
        return kUnknown;
    // Reading a document reaches into none of its archives: a stored tree
    // that binds entities into an archive entity would otherwise load the
    // file and hand its tree entities the document does not own.
    if (RlEntityTreeStateFlags() & kTreeReading)
        return kUnknown;
    ForgetDeadRoot(r);
    if (r->root)
        DestroyRoot(r);
    const std::string file = RlArchiveResolvePath(r, forWriting);
    LtEntity root = nullptr;
    if (!file.empty()) {
        root = RlEntityRestoreFromFile(r->path, file.c_str(), 0, r->flags & kRlArchiveRestoreFlag);
        RlSessionRemoveLockFile(file.c_str(), nullptr);
    }
    if (!root) {
        SetFlags(r, kRlArchiveLoadFailed);
        return kUnknown;
    }
    SetRoot(r, root);
    ClearFlags(r, kRlArchiveNoFile);
    LtData owner{};
    if (RlEntityGetVariable(root, kEntityOwner, &owner) == 0 && owner.value.n32 == 2)
        SetFlags(r, kRlArchiveOwnerTwo);
    return 0;
}

LtStatus RlArchiveRename(RlArchiveRecord *r, const char *path)
{
    if (!r || Empty(r->path) || Empty(path))
        return kUnknown;
    if (Ops()->equal(r->path, path))
        return 0;
    if (RlSessionNotify(4, 112, {RlDataText(r->path), RlDataText(path)}) != 2)
        return 0;
    ForgetDeadRoot(r);
    if (r->root) {
        if (LtStatus status = SaveOwn(r); status & 2)
            return status;
        DestroyRoot(r);
    }
    char *copy = Ops()->duplicate(path);
    if (!copy)
        return kNoMemory;
    Rekeying rekeying(r);
    if (r->path == r->name) {
        Ops()->free(r->name);
        r->name = copy;
    } else {
        Ops()->free(r->path);
    }
    r->path = copy;
    return 0;
}

LtStatus RlArchiveRecordRelease(RlArchiveRecord *r, LtNat32 flags)
{
    if (!r)
        return 0;
    ClassState &st = State();
    {
        std::lock_guard<std::recursive_mutex> guard(ListLock());
        if (!st.initialised || !Listed(r))
            return 0;
        if (r->references != -1) {
            if (r->references > 0)
                --r->references;
            if (r->references > 0)
                return 0;
        }
        Unlink(r);
    }
    ForgetDeadRoot(r);
    if (r->root && !RlEntityGetParent(r->root)) {
        const LtNat32 saved = g_snState ? RlSessionAccessOverride() : 0;
        if (g_snState)
            RlSessionAccessOverride() = kTeardownAccess;
        ClearFlags(r, kRlArchiveProtected);
        RlEntityDestroy(r->root, flags);
        if (g_snState)
            RlSessionAccessOverride() = saved;
    }
    if (r->originalName)
        Ops()->free(r->originalName);
    FreePath(r);
    Ops()->free(r->name);
    if (r->element)
        RlArchiveUnknownElementRelease(r->element);
    std::memset(r, 0, sizeof *r);
    LiFreeListDeallocate(st.records, r);
    return 0;
}

LtEntity RlArchiveEntityCreate(const char *name, const char *fileName, void *third)
{
    ClassState &st = State();
    auto root = static_cast<LtEntity>(third);
    if (!st.initialised || (root && RlEntityIsDestroyed(root)))
        return nullptr;
    if (Empty(fileName))
        fileName = nullptr;
    if (Empty(name))
        name = nullptr;
    std::string entityName = name ? name : "";
    if (!name || (fileName && !root)) {
        const char *found = nullptr;
        if (root) {
            found = RootName(root);
        } else if (fileName) {
            RlArchiveRecord probe{};
            probe.path = const_cast<char *>(fileName);
            found = StoredEntityName(&probe);
        }
        if (!found)
            return nullptr;
        if (!name)
            entityName = found;
    }
    RlArchiveRecord *r = nullptr;
    if (fileName) {
        if ((r = FindByName(fileName))) {
            ForgetDeadRoot(r);
            if (root && root != r->root && (RlArchiveRename(r, fileName) & 2))
                return nullptr;
            Hold(r);
        } else {
            char *path = Ops()->duplicate(fileName);
            if (!path)
                return nullptr;
            r = NewRecord(path, path, root, root ? kRlArchiveNoFile | kRlArchiveModified : 0);
        }
    } else {
        if (!root)
            return nullptr;
        if ((r = FindByRoot(root))) {
            Hold(r);
        } else {
            const char *rootName = RootName(root);
            if (!rootName || FindByName(rootName))
                return nullptr;
            char *copy = Ops()->duplicate(rootName);
            if (!copy)
                return nullptr;
            r = NewRecord(copy, nullptr, root, kRlArchiveNoFile | kRlArchiveModified);
        }
    }
    if (!r)
        return nullptr;
    LtEntity entity = RlEntityCreate(entityName.c_str(), st.entityClass, r);
    if (!entity)
        RlArchiveRecordRelease(r, kDiscard);
    return entity;
}

LtStatus RlArchiveSave(LtEntity entity, const char *fileName)
{
    RlArchiveRecord *r = RecordOfEither(entity);
    if (!r)
        return kBadArgument;
    ForgetDeadRoot(r);
    if (Empty(fileName))
        return r->root ? SaveOwn(r) : 0;
    LtEntity root = LoadedRoot(r);
    if (!root)
        return kBadArgument;
    // The caller's file, looked for but never opened for writing, is
    // replaced through a synced temporary file.
    const char *found = nullptr;
    if (RlSessionFindFile(fileName, kMustExist, nullptr, nullptr, &found) & 2)
        found = nullptr;
    const std::string path = found ? found : fileName;
    const LtStatus status = RlSessionReplaceFile(path.c_str(), WriteTree, root);
    RlSessionRemoveLockFile(path.c_str(), nullptr);
    return status;
}

LtEntity RlArchiveLookup(const char *name)
{
    RlArchiveRecord *r = FindByName(name);
    if (!r) {
        RlSessionTrace(nullptr, "Archive lookup failed for \"%s\"\n", name ? name : "");
        return nullptr;
    }
    ForgetDeadRoot(r);
    if (!r->root)
        RlArchiveLoad(r, true);
    return r->root;
}

int RlArchiveIsRoot(LtEntity entity)
{
    return FindByRoot(entity) ? 1 : 0;
}

const char *RlArchiveRootGetName(LtEntity entity)
{
    RlArchiveRecord *r = FindByRoot(entity);
    return r ? r->name : nullptr;
}

LtNat32 RlArchiveRootGetFlags(LtEntity entity)
{
    if (!entity)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    for (RlArchiveRecord *r = State().first; r; r = r->next)
        if (r->root == entity)
            return r->flags & kRlArchiveVisibleFlags;
    return 0;
}

int RlArchiveAnyProtected()
{
    return State().protectedCount.load(std::memory_order_acquire) != 0;
}

LtStatus RlArchiveRootMarkModified(LtEntity entity)
{
    if (!entity)
        return kBadArgument;
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    for (RlArchiveRecord *r = State().first; r; r = r->next)
        if (r->root == entity) {
            SetFlags(r, kRlArchiveModified);
            return 0;
        }
    return kBadArgument;
}

LtStatus RlArchiveClassInitialise()
{
    ClassState &st = State();
    if (st.initialised)
        return kBadArgument;
    static const RlClassSlot slots[] = {
        {RlClassFree, Fn(Free)},
        {RlClassCopy, Fn(Copy)},
        {RlClassLinkTarget, Fn(Dereference)},
        {RlClassSetVariable, Fn(SetVariable)},
        {RlClassGetVariable, Fn(GetVariable)},
        {RlClassAction, Fn(Action)},
        {RlClassWrite, Fn(Write)},
        {RlClassRead, Fn(Read)},
        {RlClassDebug, Fn(Debug)},
    };
    RlFreeList *list = nullptr;
    _LtEntityClass *c = RlEntityClassMake("archive", kClassNumber, slots, std::size(slots), kTag,
                                          kFreeListCode, sizeof(RlArchiveRecord), &list);
    if (!c)
        return kNoMemory;
    {
        std::lock_guard<std::recursive_mutex> guard(ListLock());
        st.entityClass = c;
        st.records = list;
        st.first = nullptr;
        st.count = 0;
        st.listed.clear();
        st.initialised = true;
    }
    RlSessionWorkBuffer(kNameBuffer, kNameBufferSize);
    RlSessionWorkBuffer(kPathBuffer, kPathBufferSize);
    return RegisterTag();
}

LtStatus RlArchiveClassPurge()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    if (RlEntityClassFind(kClassNumber) != st.entityClass)
        return 0;
    return LiFreeListPurge(st.records);
}

LtStatus RlArchiveClassTerminate()
{
    ClassState &st = State();
    if (!st.initialised)
        return kBadArgument;
    if (RlSessionRecordOf(nullptr)) {
        RlSessionRecord *session = RlSessionRecordOf(nullptr);
        // The session lets go of its part as it is taken out; cleared
        // first, the session would not know it and keep it.
        if (LtEntity predefined = session->predefined) {
            RlEntityDestroy(predefined, 1);
            session->predefined = nullptr;
        }
    }
    // The list is taken off first; each record then goes whatever its
    // count, and entities that outlive this find their record gone.
    std::vector<RlArchiveRecord *> records;
    {
        std::lock_guard<std::recursive_mutex> guard(ListLock());
        for (RlArchiveRecord *r = st.first; r; r = r->next)
            records.push_back(r);
    }
    for (RlArchiveRecord *r : records) {
        r->references = -1;
        RlArchiveRecordRelease(r, kDiscard);
    }
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    st.first = nullptr;
    st.count = 0;
    st.listed.clear();
    st.byName.clear();
    st.byRoot.clear();
    st.indexIncomplete = false;
    st.initialised = false;
    return 0;
}

LtNat32 RlArchiveRecordCount()
{
    std::lock_guard<std::recursive_mutex> guard(ListLock());
    return State().count;
}
