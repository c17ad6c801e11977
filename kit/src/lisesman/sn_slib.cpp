// A session's library and pre-defined archives, its library containers,
// default containers written by the application, and the session layer's
// follow-up of the tree's notifications.
#include "sn_slib.h"

#include "sn_bind.h"
#include "sn_class.h"
#include "sn_dir.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_msgs.h"
#include "sn_notfy.h"
#include "sn_ref.h"
#include "sn_sess.h"
#include "sn_vars.h"

#include <map>
#include <new>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kBadArgument = 0x20000012, kNoMemory = 0x20000006, kAccessRefused = 0x20000402;
// What a 132 follow-up answers once a session's library followed.
constexpr LtNat32 kLibraryFollowed = 0x8000000;
constexpr LtNat32 kPrivileged = 0x80000000u;
// Session flag: the library is the session's own merge with its archives.
constexpr LtNat32 kOwnMerge = 0x8;
constexpr LtNat32 kDirectoryClass = 1, kReferenceClass = 2, kArchiveClass = 5;
// Mode bits: protected (0x200) and hidden (0x800).
constexpr LtNat32 kAddProtected = 0x40000200, kAddHidden = 0x40000800;
// "Current"'s write bits, added for the session's own bindings into it.
constexpr LtNat32 kAddWriteBits = 0x40000092, kClearWriteBits = 0x80000092;
// Tree notifications the sessions follow.
constexpr LtNat32 kDestroyed = 102, kTakenOut = 105, kPutIn = 106, kReferenceEvent = 115, kRelayedEvent = 122,
                  kTreeChanged = 132;
constexpr LtNat32 kTakeOut = 0x10000, kPutInto = 0x20000;

struct LibraryState
{
    // The template of pre-defined archives, owned.
    LtEntity libraryTemplate = nullptr;
    // The archive a session is refusing: its destruction is no removal
    // the library follows.
    LtEntity refusing = nullptr;
    // What the library's follow-up of the last archive bound in answered,
    // for the action that bound it.
    LtStatus lastFollow = 0;
};

LibraryState g_library;

int Notify(LtEntity session, LtNat32 level, LtNat32 number, std::initializer_list<LtData> arguments)
{
    return RlSessionNotifyDispatch(session, level, number, nullptr, arguments.begin(),
                                   static_cast<LtNat32>(arguments.size()));
}

void NotifyChanged(RlSessionRecord *r, LtNat32 code, LtEntity before, LtEntity after)
{
    Notify(r->entity, 1, 205,
           {RlDataNat32(code), RlDataPointer(r->entity), RlDataPointer(before), RlDataPointer(after)});
}

LtEntity Lookup(const std::map<LtNat32, LtEntity> &table, LtNat32 n)
{
    auto it = table.find(n);
    return it == table.end() ? nullptr : it->second;
}

bool Live(LtEntity e)
{
    return e && !RlEntityIsDestroyed(e);
}

// The library's steps run as user 0, who holds every owner right; the
// caller's user word comes back on every path.
class AsUserZero
{
public:
    AsUserZero() : m_saved(RlSessionCurrentUser()) { RlSessionSetCurrentUser(0); }
    ~AsUserZero() { RlSessionSetCurrentUser(m_saved); }
    AsUserZero(const AsUserZero &) = delete;
    AsUserZero &operator=(const AsUserZero &) = delete;

private:
    LtNat32 m_saved;
};

// Destroys a part the session held (its library or pre-defined archives),
// whatever its permission bits say, as the session's own destruction does.
void DestroyOwn(LtEntity entity)
{
    if (!Live(entity))
        return;
    LtNat32 *word = g_snState ? &RlSessionAccessOverride() : nullptr;
    const LtNat32 before = word ? *word : 0;
    if (word)
        *word = 0x3FF;
    RlEntityDestroy(entity, kPrivileged | 1);
    if (word)
        *word = before;
}

// Makes an entity one of the session's parts, as while building.
void HoldPart(RlSessionRecord *r, LtEntity part)
{
    const LtNat32 building = r->flags & kRlSessionBuilding;
    r->flags |= kRlSessionBuilding;
    RlEntitySetParent(part, r->entity);
    r->flags = (r->flags & ~kRlSessionBuilding) | building;
}

// Lets go of the session's library: no longer its part, destroyed by the
// caller.
LtEntity TakeLibrary(RlSessionRecord *r)
{
    LtEntity library = r->library;
    if (library)
        RlEntitySetParent(library, nullptr);
    r->library = nullptr;
    return library;
}

void AddFlags(LtEntity entity, LtNat32 value)
{
    if (RlEntityNode *n = RlEntityNodeOf(entity); n && n->body)
        RlFlagsUpdate(&n->body->flags, value);
}

std::vector<LtEntity> Listed(LtEntity container, _LtEntityMask *filter, LtNat32 flags, int *count = nullptr)
{
    std::vector<LtEntity> out;
    LtEntityRef list = nullptr;
    const int n = container ? RlEntityGetChildren(container, filter, flags, &list) : 0;
    if (count)
        *count = n;
    for (LtEntityRef c = list; c; c = c->next)
        out.push_back(c->entity);
    RlEntityRefListFree(list);
    return out;
}

LtEntity FindNamed(LtEntity start, const char *name, LtNat32 depth, LtNat32 flags)
{
    LtEntityRef list = nullptr;
    const int count = RlEntityFind(start, name, nullptr, nullptr, nullptr, depth, flags, 1, &list);
    LtEntity found = count > 0 && list ? list->entity : nullptr;
    RlEntityRefListFree(list);
    return found;
}

bool Under(LtEntity entity, LtEntity root)
{
    for (RlEntityNode *n = RlEntityNodeOf(entity); n; n = n->parent)
        if (n->handle == root)
            return true;
    return false;
}

LtNat32 OwnClass(LtEntity entity)
{
    RlEntityNode *n = RlEntityNodeOf(entity);
    return n && n->body && n->body->entityClass ? n->body->entityClass->number : 0;
}

// An archive bound into the pre-defined archives: its tree must be made of
// class directories; its entities enter the library as references, and the
// library is the session's own merge from then on. The merge goes into the
// session's library itself, its private copy of the template: a merge-copy
// of it would hold references to the entities of the copy it replaces,
// which go with that copy.
LtStatus ArchiveAdded(RlSessionRecord *r, LtEntity archive)
{
    LtEntity root = RlEntityResolveLink(archive, archive, 1, nullptr);
    if (!Live(root) || !RlEntityHasClassDirectories(root)) {
        Notify(r->entity, 2, 214, {RlDataText(RlEntityNameText(archive, 0))});
        g_library.refusing = archive;
        RlEntityDestroy(archive, 1);
        g_library.refusing = nullptr;
        return kBadArgument;
    }
    if (!RlEntityMerge(r->library, archive, RlEntityMaskForFlag(kDirectoryClass), 0x12))
        return kBadArgument;
    r->flags |= kOwnMerge;
    return 0;
}

// A session gives up its library and takes a new copy of the template.
void RestartLibrary(RlSessionRecord *r, LtEntity *replaced)
{
    *replaced = TakeLibrary(r);
    r->flags &= ~kOwnMerge;
    RlSessionGiveLibrary(r);
}

// An archive taken out of the pre-defined archives. With none left the
// directory goes and the library starts again from the template;
// otherwise what the library took from the archive (references into its
// tree) goes, and with it every directory left empty.
LtStatus ArchiveTakenOut(RlSessionRecord *r, LtEntity archive, LtEntity *replaced)
{
    if (!(r->flags & kOwnMerge))
        return kBadArgument;
    int left = 0;
    Listed(r->predefined, nullptr, 0x1000001, &left);
    if (left < 0)
        return kBadArgument;
    if (left == 0) {
        LtEntity directory = r->predefined;
        NotifyChanged(r, 0xC00002, directory, nullptr);
        RlEntitySetParent(directory, nullptr);
        r->predefined = nullptr;
        DestroyOwn(directory);
        RestartLibrary(r, replaced);
        return 0;
    }
    LtData root{};
    if (LtStatus status = RlEntityGetVariable(archive, 0x4, &root); status & 2)
        return status;
    if (!root.value.ptr)
        return kBadArgument;
    auto top = static_cast<LtEntity>(root.value.ptr);
    for (LtEntity e : Listed(r->library, nullptr, 0x1000003)) {
        if (!Live(e) || OwnClass(e) != kReferenceClass)
            continue;
        auto *reference = static_cast<RlReferenceRecord *>(RlEntityNodeOf(e)->body->privateData);
        if (reference && reference->target && Under(reference->target, top))
            RlEntityDestroy(e, 1);
    }
    // Deeper directories come first in the listing, so a directory that
    // held only empty ones is empty by the time it is reached.
    for (LtEntity e : Listed(r->library, nullptr, 0x1000003)) {
        if (!Live(e) || OwnClass(e) != kDirectoryClass)
            continue;
        int children = 0;
        Listed(e, nullptr, 0x1000001, &children);
        if (children == 0)
            RlEntityDestroy(e, 1);
    }
    return 0;
}

// The library containers the session had handed out are looked up again;
// the application hears of each that changed.
void RebuildLibraryDefaults(RlSessionRecord *r, const std::map<LtNat32, LtEntity> &before)
{
    r->libraryDefaults.clear();
    for (const auto &[n, old] : before) {
        LtEntity now = (r->flags & kRlSessionNoLibrary) ? nullptr : RlSessionFindLibraryEntity(r->library, n);
        if (now) {
            try {
                r->libraryDefaults[n] = now;
            } catch (const std::bad_alloc &) {
                now = nullptr;
            }
        }
        if (now != old)
            NotifyChanged(r, 0xC00C00 + n, old, now);
    }
}

// 132: an archive put into or taken out of a session's pre-defined
// archives.
LtStatus FollowTreeChange(LtEntity into, LtEntity entity, LtEntity from, LtNat32 done)
{
    if (!entity || entity == g_library.refusing)
        return 0;
    std::lock_guard<std::recursive_mutex> lock(RlSessionsLock());
    for (LtEntity s : RlSessionsList()) {
        RlSessionRecord *r = RlSessionRecordOf(s);
        if (!r || !r->predefined)
            continue;
        const bool added = (done & kPutInto) && into == r->predefined;
        const bool removed = (done & kTakeOut) && from == r->predefined && into != r->predefined;
        if (!added && !removed)
            continue;
        AsUserZero user;
        // The classes handed out so far, kept aside: containers destroyed
        // on the way leave the table itself.
        std::map<LtNat32, LtEntity> before;
        try {
            before = r->libraryDefaults;
        } catch (const std::bad_alloc &) {
            return kNoMemory;
        }
        LtEntity replaced = nullptr;
        const LtStatus status = added ? ArchiveAdded(r, entity) : ArchiveTakenOut(r, entity, &replaced);
        if (added)
            g_library.lastFollow = status;
        if (status & 2) {
            DestroyOwn(replaced);
            return status;
        }
        RebuildLibraryDefaults(r, before);
        DestroyOwn(replaced);
        return kLibraryFollowed;
    }
    return 0;
}

// 105 and 106: the session whose current scene is the container follows;
// a session whose current scene stands for the container (a reference to
// it) hears it as the reference's event (115).
void FollowChildEvent(LtNat32 event, LtEntity child, LtEntity container)
{
    RlSessionsFollowChildEvent(event, child, container);
    std::lock_guard<std::recursive_mutex> lock(RlSessionsLock());
    for (LtEntity s : RlSessionsList()) {
        RlSessionRecord *r = RlSessionRecordOf(s);
        if (!r || !r->scene || r->scene == container ||
            RlEntityResolveLink(r->scene, r->scene, 1, nullptr) != container)
            continue;
        const LtData relayed[3] = {RlDataPointer(r->scene), RlDataPointer(child), RlDataNat32(event)};
        RlSessionFollowNotification(kReferenceEvent, relayed, 3);
    }
}

bool Pointer(const LtData *arguments, LtNat32 count, LtNat32 i)
{
    return i < count && arguments[i].type == LtTypeGenericPtr;
}

LtEntity EntityAt(const LtData *arguments, LtNat32 i)
{
    return static_cast<LtEntity>(arguments[i].value.ptr);
}

} // namespace

LtEntity RlSessionFindLibraryEntity(LtEntity start, LtNat32 n)
{
    if (!Live(start))
        return nullptr;
    char name[64] = {};
    if (RlMessageIdToName(1, 3100 + n, name) == 0)
        if (LtEntity found = FindNamed(start, name, 0, 0x1000002))
            return found;
    if (_LtEntityClass *c = RlEntityClassFind(n); c && c->name)
        if (LtEntity found = FindNamed(start, c->name, 0, 0x1000002))
            return found;
    const char *fixed = n == 3 ? "Materials" : n == 6 ? "Light Studios" : n == 17 ? "render style" : nullptr;
    return fixed ? FindNamed(start, fixed, 0, 0x1000002) : nullptr;
}

LtEntity RlSessionLibraryDefault(RlSessionRecord *r, LtNat32 n)
{
    if (!r)
        return nullptr;
    if (LtEntity known = Lookup(r->libraryDefaults, n))
        return known;
    if (r->flags & kRlSessionNoLibrary)
        return nullptr;
    LtEntity found = RlSessionFindLibraryEntity(r->library, n);
    if (found) {
        try {
            r->libraryDefaults[n] = found;
        } catch (const std::bad_alloc &) {
        }
    }
    return found;
}

LtStatus RlSessionPredefinedArchive(RlSessionRecord *r, bool add, LtEntity archive)
{
    if (!r || !Live(archive))
        return kBadArgument;
    if (!add) {
        if (!r->predefined || RlEntityGetParent(archive) != r->predefined)
            return kBadArgument;
        AsUserZero user;
        return RlEntityDestroy(archive, 1);
    }
    if (!r->predefined) {
        LtEntity directory =
            RlDirectoryEntityCreate("Pre-defined archives", RlEntityMaskForFlag(kArchiveClass));
        if (!directory)
            return kNoMemory;
        AddFlags(directory, kAddProtected);
        r->predefined = directory;
        HoldPart(r, directory);
        NotifyChanged(r, 0xC00002, nullptr, directory);
    } else {
        const char *name = RlEntityGetName(archive);
        if (!name)
            return kAccessRefused;
        if (FindNamed(r->predefined, name, 1, 0x1000003)) {
            Notify(r->entity, 2, 212, {RlDataText(RlEntityNameText(archive, 0))});
            return kBadArgument;
        }
    }
    g_library.lastFollow = 0;
    const LtStatus bound = RlEntitySetEntity(archive, r->predefined, nullptr, 0x30000);
    // An archive the library refused (and destroyed) is no success.
    return bound | (g_library.lastFollow & 2 ? g_library.lastFollow : 0);
}

LtStatus RlSessionLibraryContainer(RlSessionRecord *r, LtNat32 n, LtEntity *out)
{
    if (!out)
        return kBadArgument;
    *out = nullptr;
    LtEntity archives = RlSessionGetDefaultEntity(r, kArchiveClass, true);
    if (!archives)
        return 2;
    if (LtEntity found = RlSessionFindLibraryEntity(archives, n)) {
        *out = found;
        return 0;
    }
    char name[64] = {};
    if (RlMessageIdToName(1, 3100 + n, name) != 0)
        return 2;
    LtEntity directory = RlDirectoryEntityCreate(name, RlEntityMaskForFlag(kArchiveClass));
    if (!directory)
        return 2;
    AddFlags(directory, kAddHidden);
    if (RlDirectoryBindWithFilter(archives, directory) & 2) {
        RlEntityDestroy(directory, kPrivileged | 0x40000001);
        return 2;
    }
    // A reference by path to the library's directory of the class, which
    // resolves whenever it is asked.
    LtData path{};
    char referenceName[64] = {};
    if (r->library && RlEntityGetVariable(r->library, 0x80022, &path) == 0 && path.value.str &&
        RlMessageIdToName(1, 1000, referenceName) == 0) {
        const std::string full = std::string(path.value.str) + "/" + name;
        if (LtEntity reference = RlReferenceEntityCreate(referenceName, full.c_str(), nullptr)) {
            const LtData always = RlDataNat32(0x40000000 | kRlReferenceAlwaysResolve, LtTypeBitfield);
            if (RlEntitySetVariable(reference, kRlReferenceFlags, &always) & 2 ||
                RlDirectoryBindWithFilter(directory, reference) & 2)
                RlEntityDestroy(reference, kPrivileged | 0x40000001);
        }
    }
    *out = directory;
    return 0;
}

LtStatus RlSessionSetDefaultContainer(RlSessionRecord *r, LtNat32 n, LtEntity e)
{
    if (!r)
        return kBadArgument;
    LtEntity previous = Lookup(r->madeDefaults, n);
    LtEntity earlier = previous ? nullptr : Lookup(r->storedDefaults, n);
    if (e && Live(earlier) && earlier != e) {
        std::vector<LtEntity> children = Listed(earlier, nullptr, 0x1000001);
        int answer = 0;
        if (!children.empty()) {
            _LtEntityClass *c = RlEntityClassFind(n);
            answer = Notify(r->entity, 4, 208, {RlDataText(c && c->name ? c->name : "unknown")});
        }
        if (answer != 3) {
            RlEntityNode *current = RlEntityNodeOf(r->current);
            if (current && current->body)
                RlFlagsUpdate(&current->body->flags, kAddWriteBits);
            // The entity written survives: when it lies inside the earlier
            // container it first moves out beside it.
            if (Under(e, earlier) && RlEntityGetParent(earlier))
                RlEntitySetEntity(e, RlEntityGetParent(earlier), nullptr, kPrivileged | 0x30000);
            for (LtEntity child : children)
                if (child != e && Live(child) && RlEntityGetParent(child) == earlier)
                    RlEntitySetEntity(child, e, nullptr, 0x30000);
            if (!Under(e, earlier))
                RlEntityDestroy(earlier, 1);
            if (current && current->body)
                RlFlagsUpdate(&current->body->flags, kClearWriteBits);
            r->storedDefaults.erase(n);
        }
    }
    try {
        if (e)
            r->madeDefaults[n] = e;
        else
            r->madeDefaults.erase(n);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    if (previous != e)
        NotifyChanged(r, 0xC08400 + n, previous, e);
    return 0;
}

void RlSessionGiveLibrary(RlSessionRecord *r)
{
    if (!r || !r->entity || r->library || (r->flags & (kRlSessionBuilding | kRlSessionNoLibrary | kOwnMerge)))
        return;
    LtEntity source = g_library.libraryTemplate;
    if (!Live(source))
        return;
    LtEntity copy = RlEntityCopy(source, RlEntityGetName(source), 0);
    if (!copy)
        return;
    r->library = copy;
    HoldPart(r, copy);
}

void RlSessionSetLibraryTemplate(LtEntity entity)
{
    LtEntity before = g_library.libraryTemplate;
    g_library.libraryTemplate = entity;
    if (before != entity)
        DestroyOwn(before);
}

LtEntity RlSessionLibraryTemplate()
{
    return g_library.libraryTemplate;
}

void RlSessionLibraryTerminate()
{
    RlSessionSetLibraryTemplate(nullptr);
    g_library = LibraryState{};
}

LtStatus RlSessionFollowNotification(LtNat32 number, const LtData *arguments, LtNat32 count)
{
    if (!arguments)
        return 0;
    switch (number) {
    case kDestroyed:
        if (count != 1 || !Pointer(arguments, count, 0))
            return 0;
        if (EntityAt(arguments, 0) == g_library.libraryTemplate)
            g_library.libraryTemplate = nullptr;
        RlSessionsForgetEntity(EntityAt(arguments, 0));
        return 0;
    case kTakenOut:
    case kPutIn:
        if (count == 2 && Pointer(arguments, count, 0) && Pointer(arguments, count, 1))
            FollowChildEvent(number, EntityAt(arguments, 0), EntityAt(arguments, 1));
        return 0;
    case kReferenceEvent:
    case kRelayedEvent: {
        // The scene as a session holds it, the child and the inner event.
        if (count != 3 || !Pointer(arguments, count, 0) || !Pointer(arguments, count, 1) ||
            arguments[2].type != LtTypeNat32)
            return 0;
        const LtNat32 inner = arguments[2].value.n32;
        if (inner == kTakenOut || inner == kPutIn)
            RlSessionsFollowChildEvent(inner, EntityAt(arguments, 1), EntityAt(arguments, 0));
        return 0;
    }
    case kTreeChanged:
        if (count != 4 || !Pointer(arguments, count, 0) || !Pointer(arguments, count, 1) ||
            !Pointer(arguments, count, 2) || arguments[3].type != LtTypeNat32)
            return 0;
        return FollowTreeChange(EntityAt(arguments, 0), EntityAt(arguments, 1), EntityAt(arguments, 2),
                                arguments[3].value.n32);
    default:
        return 0;
    }
}
