// Session archives. A saved session is a sequence of IO-manager objects:
// the layout level (3), a word that says whether primitives follow, the
// session's entity tree, then the session's model primitives one object
// each and a null one after the last. The older layout holds the tree and
// then a scene entity whose primitive expands to primitives that name
// their material and texture space by entity path; reading it attaches
// (or makes) those entities.
//
// The folder of the file read is added to the sessions' search list after
// the folders already there, and it leaves the list again with the session
// read from it. The entity paths a file holds are only looked up in the
// entity tree (archive roots among them through the archive class, which
// takes their files only from inside the search folders).
#include "lilga.h"

#include "ligeom.h"
#include "liiomgr.h"
#include "lirlaio.h"
#include "limeshio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_utils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define AR_WEAK __attribute__((weak))
LI_EXPORT LtContents LiContentsGetDefault(void) AR_WEAK;
LI_EXPORT LtStatus LiContentsSetDefault(LtContents contents) AR_WEAK;
LI_EXPORT LtReference *LiPrimitiveExpand(LtPrimitive primitive, LtContents contents, LtNat32 flags) AR_WEAK;
#undef AR_WEAK

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kSessionClass = 12, kMaterialClass = 3, kTextureSpaceClass = 13;
constexpr LtNat32 kModeControl = 0x950001, kVersionControl = 0x950002, kCallerPointer = 0x950003;
constexpr LtNat32 kContentsControl = 0x2000C;
constexpr LtNat32 kLayoutLevel = 3;
constexpr LtNat32 kWordKind = 2, kPrimitiveKind = 0x3020001, kRingKind = 0x20002, kNothingLeft = 9;
constexpr LtNat32 kModelPrimitives = 0xC0000A, kSetPrimitives = 0xC08007;
constexpr LtNat32 kScenePrimitive = 0xA00002, kMaterialOf = 66, kTextureSpaceOf = 67;
constexpr LtNat32 kChildren = 292, kBindings = 330, kBounds = 267;
constexpr LtNat32 kPathWords = 128, kPathsBytes = kPathWords * 4;
// Versions above this write a tagged archive; up to it an object stream,
// and nothing at all up to the second.
constexpr LtNat32 kLastStreamVersion = 0x070302FF, kLastRefusedVersion = 0x060502FF;

// The properties a stored primitive keeps, in this order.
constexpr LtNat32 kKeptProperties[] = {266,  262,  267,  291,  330,  320,  292,  273,  274, 275,
                                       276,  277,  278,  279,  280,  281,  282,  283,  284, 285,
                                       288,  289,  290,  301,  302,  295,  296,  335,  516, 514,
                                       1026, 1025, 1030, 1034, 1028, 1031, 1033, 1032, 1029};

struct ArchiveState
{
    bool declared = false;
    // Primitives already resolved during one resolution.
    std::vector<LtPrimitive> visited;
    unsigned char zeros[kPathsBytes] = {};
};

ArchiveState &State()
{
    static ArchiveState state;
    return state;
}

LtData Word(LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return d;
}

LtData Pointer(void *value)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = value;
    return d;
}

void Notify(LtNat32 kind, LtNat32 number, const std::string &text)
{
    RlSessionNotify(kind, number, {RlDataText(text.c_str())});
}

// ---- The entity-paths property -----------------------------------------------

unsigned char *PathsOf(LtPrimitive p)
{
    LtData d{};
    if (!p || !LiPrimitiveGetProperty || LiPrimitiveGetProperty(p, kRlEntityPathsProperty, &d) != 0)
        return nullptr;
    return static_cast<unsigned char *>(d.value.ptr);
}

// Both paths end inside their halves.
bool PathsEnded(const unsigned char *paths)
{
    return std::memchr(paths, 0, kRlEntityPathBytes) &&
           std::memchr(paths + kRlEntityPathBytes, 0, kRlEntityPathBytes);
}

LtStatus PathsCopy(LtPrimitive from, LtPrimitive to)
{
    unsigned char *a = PathsOf(from), *b = PathsOf(to);
    if (!a || !b)
        return kRefused;
    std::memcpy(b, a, kPathsBytes);
    return 0;
}

LtStatus PathsClear(LtPrimitive p)
{
    unsigned char *paths = PathsOf(p);
    if (!paths)
        return kRefused;
    std::memset(paths, 0, kPathsBytes);
    return 0;
}

LtStatus PathsPrint(LtPrimitive p)
{
    unsigned char *paths = PathsOf(p);
    if (!paths)
        return kRefused;
    // A damaged value prints only up to the end of its half.
    const std::string material(reinterpret_cast<const char *>(paths),
                               strnlen(reinterpret_cast<const char *>(paths), kRlEntityPathBytes));
    const std::string space(
        reinterpret_cast<const char *>(paths + kRlEntityPathBytes),
        strnlen(reinterpret_cast<const char *>(paths + kRlEntityPathBytes), kRlEntityPathBytes));
    Notify(0, 2, "   Material:  \"" + material + "\"\n   Tex-Space: \"" + space + "\"\n");
    return 0;
}

LtStatus PathsDefault(LtPrimitive, LtData *value)
{
    if (!value)
        return kRefused;
    value->type = 13;
    value->value.ptr = State().zeros;
    return 0;
}

// ---- Saving -------------------------------------------------------------------

struct Saving
{
    LtEntity session;
    LtReference *primitives;
    LtContents kept;
};

LtStatus WriteWord(FILE *file, LtNat32 value)
{
    LtObject record{};
    record.kind = kWordKind;
    record.value.n32 = value;
    return LiObjectWrite(file, &record);
}

LtStatus WritePrimitive(FILE *file, LtPrimitive p)
{
    LtObject record{};
    record.kind = kPrimitiveKind;
    record.byPointer = 1;
    record.value.ptr = p;
    return LiObjectWrite(file, &record);
}

LtStatus WritePrimitives(FILE *file, Saving *w)
{
    const LtContents defaultBefore = LiContentsGetDefault ? LiContentsGetDefault() : nullptr;
    if (LiContentsSetDefault)
        LiContentsSetDefault(nullptr);
    LtData contentsBefore{};
    const bool control = LiControlGet(kContentsControl, &contentsBefore) == 0;
    if (control) {
        LtData kept{};
        kept.type = LtTypeGenericPtr;
        kept.value.ptr = w->kept;
        LiControlSet(kContentsControl, &kept);
    }
    // In ring order: from the node after the ring's handle round to it.
    LtStatus status = 0;
    LtReference *n = w->primitives->next;
    do {
        status = WritePrimitive(file, static_cast<LtPrimitive>(n->object));
        n = n->next;
    } while (!(status & 2) && n && n != w->primitives->next);
    if (!(status & 2))
        status = WritePrimitive(file, nullptr);
    if (LiContentsSetDefault)
        LiContentsSetDefault(defaultBefore);
    if (control)
        LiControlSet(kContentsControl, &contentsBefore);
    return status;
}

LtStatus WriteArchive(FILE *file, void *context)
{
    auto *w = static_cast<Saving *>(context);
    // The stored types take the versions of the write version before the
    // stream opens, as the tree's own write would have them.
    LtStatus status = RlEntityWriteVersionApply(0);
    if (status & 2)
        return status;
    status = LiObjectOpen(file, 2);
    if (status & 2)
        return status;
    status = WriteWord(file, kLayoutLevel);
    if (!(status & 2))
        status = WriteWord(file, w->primitives ? 1 : 0);
    if (!(status & 2))
        status = RlEntityWriteArchive(w->session, file, RlEntityFileSink, 6);
    if (!(status & 2) && w->primitives)
        status = WritePrimitives(file, w);
    const LtStatus closed = LiObjectClose(file);
    return (status & 2) ? status : closed;
}

// The session's model primitives that no primitive entity stands for.
LtReference *CollectPrimitives(LtEntity session)
{
    LtData d{};
    if (RlSessionGetVariable(session, kModelPrimitives, &d) != 0 || !d.value.ptr ||
        !LiPrimitiveReferenceCreate || !LiPrimitiveReferenceAppend)
        return nullptr;
    auto *ring = static_cast<LtReference *>(d.value.ptr);
    LtReference *list = nullptr;
    if (!ring)
        return nullptr;
    LtReference *n = ring->next;
    do {
        auto p = static_cast<LtPrimitive>(n->object);
        if (p && !LiPrimitiveGetEntity(p, 10))
            list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(p));
        n = n->next;
    } while (n && n != ring->next);
    return list;
}

// ---- Restoring ---------------------------------------------------------------

// The folder of the file read joins the sessions' search list behind the
// folders there already; it is the session's own when it was not there
// before, and leaves with the session.
struct SearchFolder
{
    std::string folder;
    bool added = false;

    void Add(const char *fileName, LtNat32 flags)
    {
        const std::vector<std::string> before = RlSessionSearchPaths(0);
        LtNat32 index = 0;
        if (RlSessionAddSearchPath(0, fileName, flags, &index) != 0)
            return;
        const std::vector<std::string> after = RlSessionSearchPaths(0);
        if (after.size() > before.size() && !added) {
            folder = after[index];
            added = true;
        }
    }
    void GiveTo(LtEntity session)
    {
        RlSessionRecord *r = RlSessionRecordOf(session);
        if (added && r) {
            r->ownSearchPaths.push_back(folder);
            added = false;
        }
    }
    ~SearchFolder()
    {
        if (added)
            RlSessionRemoveSearchPath(0, folder);
    }
};

bool IsSession(LtEntity e)
{
    return e && RlEntityIsOfType(e, kSessionClass);
}

// An entity of a kind (0: any) by path: from the tree's root when the kit
// has one, else (or when the root holds none) inside the session, whose
// own name may lead the path.
LtEntity FindOfKind(LtEntity start, const std::string &path, LtNat32 kind)
{
    LtEntityRef list = nullptr;
    const int count = RlEntityFind(start, path.c_str(), kind ? RlEntityMaskForFlag(kind) : nullptr, nullptr,
                                   nullptr, 0, 0x1000003, 1, &list);
    LtEntity found = count > 0 && list ? list->entity : nullptr;
    RlEntityRefListFree(list);
    return found && (!kind || RlEntityIsOfType(found, kind)) ? found : nullptr;
}

LtEntity FindPath(LtEntity session, const std::string &path, LtNat32 kind)
{
    if (LtEntity root = RlEntityTreeRoot())
        if (LtEntity found = FindOfKind(root, path, kind))
            return found;
    const char *name = RlEntityGetName(session);
    const std::string lead = name ? std::string(name) + "/" : std::string();
    if (!lead.empty() && path.compare(0, lead.size(), lead) == 0)
        return FindOfKind(session, path.substr(lead.size()), kind);
    return FindOfKind(session, path, kind);
}

// Makes the entity a path names when the session has none of its name and
// kind: from the primitive's own material or texture space, linked under
// the entity at the path's parent part (the session when there is none).
LtStatus CreateForPath(LtEntity session, LtPrimitive p, const std::string &path, LtNat32 kind)
{
    const char *word = kind == kMaterialClass ? "material" : "texture-space";
    const size_t cut = path.rfind('/');
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    const std::string parentPath = cut == std::string::npos ? std::string() : path.substr(0, cut);
    if (name.empty() || FindOfKind(session, name, kind))
        return 0;
    char text[600];
    std::snprintf(text, sizeof text, "Could not find %s for \"%s\"\n", word, path.c_str());
    LtEntity made = nullptr;
    if (kind == kMaterialClass) {
        LtMaterial m = LiPrimitiveGetMaterial ? LiPrimitiveGetMaterial(p) : nullptr;
        made = m ? LiEntityCreateMaterial(name.c_str(), m) : nullptr;
    } else {
        LtShader t = LiPrimitiveGetTextureSpace ? LiPrimitiveGetTextureSpace(p) : nullptr;
        made = t ? LiEntityCreateTextureSpace(name.c_str(), t) : nullptr;
    }
    if (!made) {
        Notify(2, 4, text);
        return 2;
    }
    LiEntityAction(made, 0x8001, nullptr);
    LtEntity parent = parentPath.empty() ? nullptr : FindPath(session, parentPath, 0);
    if (!parent)
        parent = session;
    if (LiEntitySetEntity(parent, made, nullptr, 0x30000) & 2) {
        LiEntityDestroy(made);
        Notify(2, 4, text);
        return 2;
    }
    return 0;
}

LtStatus AttachPath(LtEntity session, LtPrimitive p, const char *path, LtNat32 kind)
{
    if (!*path)
        return 0;
    char *text = LiGStringCreate(path);
    const std::string wanted = text ? text : path;
    LiGStringDestroy(text);
    if (LtEntity found = FindPath(session, wanted, kind))
        return LiPrimitiveSetEntity(p, kind, found);
    return CreateForPath(session, p, wanted, kind);
}

LtStatus ResolveRing(LtEntity session, LtReference *ring);

LtStatus ResolveOne(LtEntity session, LtPrimitive p)
{
    ArchiveState &st = State();
    if (std::find(st.visited.begin(), st.visited.end(), p) != st.visited.end())
        return 0;
    st.visited.push_back(p);
    const LtNat32 kind = LiPrimitiveGetFlags ? LiPrimitiveGetFlags(p) & 0xF : 0;
    if (kind == 9 || kind == 10) {
        LtData d{};
        if (LiPrimitiveGetProperty && LiPrimitiveGetProperty(p, kChildren, &d) == 0 && d.value.ptr) {
            auto *children = static_cast<LtReference *>(RlGeomKeyObjectAt(d.value.ptr, kRlKeyReferenceRing));
            return ResolveRing(session, children);
        }
        return 0;
    }
    LtStatus status = 0;
    if (unsigned char *stored = PathsOf(p)) {
        unsigned char paths[kPathsBytes];
        std::memcpy(paths, stored, kPathsBytes);
        if (!PathsEnded(paths)) {
            // A path that runs past its half names nothing: the primitive
            // is left as it was read.
            Notify(2, 4, "An entity path of a stored primitive is not terminated\n");
            return 2;
        }
        status |= AttachPath(session, p, reinterpret_cast<const char *>(paths), kMaterialClass);
        status |= AttachPath(session, p, reinterpret_cast<const char *>(paths + kRlEntityPathBytes),
                             kTextureSpaceClass);
        if (LiContentsSubtract && LiPrimitiveSetContents && LiPrimitiveGetContents) {
            const LtNat32 id = kRlEntityPathsProperty;
            if (LtContents less = LiContentsSubtract(LiPrimitiveGetContents(p), 1, &id))
                LiPrimitiveSetContents(p, less);
        }
    } else if (LiPrimitiveGetProperty) {
        LtData d{};
        if (LiPrimitiveGetProperty(p, kBindings, &d) == 0) {
            LtData v{};
            if (LtEntity m = LiPrimitiveGetEntity(p, kMaterialClass);
                m && LiEntityGetVariable(m, kMaterialOf, &v) == 0 && LiPrimitiveSetMaterial)
                LiPrimitiveSetMaterial(p, static_cast<LtMaterial>(v.value.ptr));
            v = LtData{};
            if (LtEntity t = LiPrimitiveGetEntity(p, kTextureSpaceClass);
                t && LiEntityGetVariable(t, kTextureSpaceOf, &v) == 0 && LiPrimitiveSetTextureSpace)
                LiPrimitiveSetTextureSpace(p, static_cast<LtShader>(v.value.ptr));
        }
    }
    LtData bounds{};
    if (kind == 3 && LiPrimitiveGetProperty && LiPrimitiveGetProperty(p, kBounds, &bounds) == 0 &&
        bounds.value.ptr && LiPrimitiveResetProperty) {
        double six[6];
        std::memcpy(six, bounds.value.ptr, sizeof six);
        if (std::all_of(six, six + 6, [](double x) { return x == 0; }))
            LiPrimitiveResetProperty(p, kBounds);
    }
    return status;
}

LtStatus ResolveRing(LtEntity session, LtReference *ring)
{
    LtStatus status = 0;
    LtReference *n = ring;
    while (n) {
        if (n->object)
            status |= ResolveOne(session, static_cast<LtPrimitive>(n->object));
        n = n->next;
        if (n == ring)
            break;
    }
    return status;
}

LtStatus HandOver(LtEntity session, LtNat32 flags, void *list)
{
    RlSessionArchiveDeclarePaths();
    LtData arguments[3] = {Word(LtTypeNat32, flags), Word(LtTypeNat32, 0), Pointer(list)};
    return LiEntityAction(session, kSetPrimitives, arguments);
}

// Reads primitive objects up to the null one into a new reference ring.
LtStatus ReadPrimitives(FILE *file, LtReference **out)
{
    *out = nullptr;
    for (;;) {
        // The tagged archive stores no element for the null object: the
        // primitives end where its objects end. An object stream ends them
        // with the null object, so one that runs out before it was cut.
        LtNat32 next = 0;
        if (LiObjectGetNextObjectType(file, &next) == 0 && next == kNothingLeft) {
            if (RlArchiveFindDataSource(file))
                return 0;
            LiPrimitiveReferenceDestroy(*out, 1);
            *out = nullptr;
            return 2;
        }
        LtObject record{};
        LtStatus status = LiObjectRead(file, &record);
        const bool primitive = (record.kind & 0xFFFFFF) == (kPrimitiveKind & 0xFFFFFF);
        auto p = primitive ? static_cast<LtPrimitive>(record.value.ptr) : nullptr;
        // A primitive the file holds twice comes back once.
        bool known = false;
        for (LtReference *n = *out; n && p && !known;) {
            known = n->object == p;
            n = n->next;
            if (n == *out)
                break;
        }
        if ((status & 2) || !primitive) {
            // What was read before the failure is the reader's to free.
            if (p && !known)
                LiPrimitiveDestroy(p);
            LiPrimitiveReferenceDestroy(*out, 1);
            *out = nullptr;
            return (status & 2) ? status : 2;
        }
        if (!p) {
            // After the null object an object stream holds its end, and
            // nothing else: a stream cut short of its end is damaged.
            if (RlArchiveFindDataSource(file))
                return 0;
            LtObject end{};
            if (!(LiObjectRead(file, &end) & 2) && (end.kind & 0xFFFFFF) == kNothingLeft)
                return 0;
            LiPrimitiveReferenceDestroy(*out, 1);
            *out = nullptr;
            return 2;
        }
        if (!known)
            *out = LiPrimitiveReferenceAppend(*out, LiPrimitiveReferenceCreate(p));
    }
}

// The session tree; a tree whose top is not a session is taken apart.
LtEntity ReadSession(FILE *file, LtNat32 flags, RlEntityReadScope &scope)
{
    LtEntity session = RlEntityReadArchive(file, RlEntityFileSource, flags);
    if (session && !IsSession(session)) {
        RlEntityDestroy(session, 0xC0000001);
        return nullptr;
    }
    scope.Keep(session);
    return session;
}

LtEntity ReadCurrent(FILE *file, SearchFolder &folder, const char *fileName, RlEntityReadScope &scope)
{
    LtObject level{}, flags{};
    if ((LiObjectReadSpecific(file, kWordKind, &level) & 2) ||
        (LiObjectReadSpecific(file, kWordKind, &flags) & 2))
        return nullptr;
    LtEntity session = ReadSession(file, 7, scope);
    if (!session)
        return nullptr;
    RlSessionSetCurrent(session);
    folder.Add(fileName, 5);
    folder.GiveTo(session);
    if (flags.value.n32 & 1) {
        LtReference *list = nullptr;
        if (level.value.n32 == 2) {
            // Level 2 stored the whole list as one ring object.
            LtObject record{};
            if (LiObjectRead(file, &record) & 2)
                return nullptr;
            if ((record.kind & 0xFFFFFF) != kRingKind) {
                if ((record.kind & 0xFFFFFF) == (kPrimitiveKind & 0xFFFFFF) && record.value.ptr)
                    LiPrimitiveDestroy(static_cast<LtPrimitive>(record.value.ptr));
                return nullptr;
            }
            list = static_cast<LtReference *>(record.value.ptr);
        } else if (ReadPrimitives(file, &list) & 2) {
            return nullptr;
        }
        if (list && (HandOver(session, 37, list) & 2))
            LiPrimitiveReferenceDestroy(list, 1);
    }
    return session;
}

LtEntity ReadOlder(FILE *file, SearchFolder &folder, const char *fileName, RlEntityReadScope &scope)
{
    LtEntity session = ReadSession(file, 3, scope);
    if (!session)
        return nullptr;
    LtEntity scene = RlEntityReadArchive(file, RlEntityFileSource, 5);
    if (!scene)
        return session;
    // The scene entity owns the primitives the session is given: the
    // session keeps it among its entities, so they live while it does.
    scope.Keep(scene);
    if (LiEntitySetEntity(session, scene, nullptr, 0x30000) & 2) {
        RlEntityDestroy(scene, 0xC0000001);
        return session;
    }
    RlSessionSetCurrent(session);
    folder.Add(fileName, 5);
    folder.GiveTo(session);
    LtData d{};
    LtPrimitive top = LiEntityGetVariable(scene, kScenePrimitive, &d) == 0
                          ? static_cast<LtPrimitive>(d.value.ptr)
                          : nullptr;
    // The scene primitive expands into a ring of one primitive, which holds
    // the scene's children.
    LtReference *expansion = top && LiPrimitiveExpand ? LiPrimitiveExpand(top, nullptr, 2) : nullptr;
    LtPrimitive expanded = expansion ? static_cast<LtPrimitive>(expansion->object) : nullptr;
    LtReference *ring = nullptr;
    if (expanded && LiPrimitiveGetProperty && LiPrimitiveGetProperty(expanded, kChildren, &d) == 0 &&
        d.value.ptr) {
        auto *children = static_cast<LtReference *>(RlGeomKeyObjectAt(d.value.ptr, kRlKeyReferenceRing));
        // The session keeps its own ring; the expansion goes.
        ring = children && LiPrimitiveReferenceCopy ? LiPrimitiveReferenceCopy(children, 0) : nullptr;
    }
    if (ring)
        RlSessionArchiveResolve(session, ring);
    if (expansion)
        LiPrimitiveReferenceDestroy(expansion, 1);
    // The scene entity the session keeps owns these primitives: the
    // session takes its own references to them (flag 0x10) and not the
    // primitives, which would otherwise be freed twice.
    if (ring) {
        HandOver(session, 0x14, ring);
        LiPrimitiveReferenceDestroy(ring, 0);
    }
    return session;
}

} // namespace

LtStatus RlSessionArchiveResolve(LtEntity session, LtReference *ring)
{
    ArchiveState &st = State();
    st.visited.clear();
    const LtStatus status = ring ? ResolveRing(session, ring) : 0;
    st.visited.clear();
    return status;
}

LtNat32 RlSessionArchiveDeclarePaths()
{
    ArchiveState &st = State();
    // The primitive model forgets its properties when it goes; the flag
    // is only trusted while the property is still there.
    const char *name = nullptr;
    LtNat32 type = 0, count = 0, size = 0;
    if (st.declared && LiPropertyEnquire &&
        LiPropertyEnquire(kRlEntityPathsProperty, &name, &type, &count, &size) == 0)
        return kRlEntityPathsProperty;
    st.declared = false;
    if (!LiPrimitiveDeclareProperty || !LiPropertySetCallBack)
        return 0;
    char text[64];
    std::snprintf(text, sizeof text, "lisesman:%s:%d", "entity-paths", int(kRlEntityPathsProperty));
    const LtNat32 id = LiPrimitiveDeclareProperty(text, LtTypeNat32, kPathWords);
    if (id != kRlEntityPathsProperty)
        return 0;
    LiPropertySetCallBack(id, 1, reinterpret_cast<LtFunc>(PathsCopy));
    LiPropertySetCallBack(id, 2, reinterpret_cast<LtFunc>(PathsClear));
    LiPropertySetCallBack(id, 3, reinterpret_cast<LtFunc>(PathsPrint));
    LiPropertySetCallBack(id, 4, reinterpret_cast<LtFunc>(PathsDefault));
    st.declared = true;
    return id;
}

LtStatus LiSessionSaveToLGA(LtEntity session, const char *fileName)
{
    RlSessionArchiveDeclarePaths();
    if (!IsSession(session) || !fileName || !*fileName)
        return kRefused;
    LtData mode{}, version{};
    if (LtStatus status = LiControlGet(kModeControl, &mode); status != 0)
        return status;
    if (LtStatus status = LiControlGet(kVersionControl, &version); status != 0)
        return status;
    const LtNat32 v = version.value.n32;
    const LtData wanted = Word(LtTypeEnum, v > kLastStreamVersion ? 3 : 2);
    LtStatus status = LiControlSet(kModeControl, &wanted);
    if (status != 0 || v <= kLastRefusedVersion) {
        LiControlSet(kModeControl, &mode);
        return status != 0 ? status : kRefused;
    }
    Saving w{session, CollectPrimitives(session), nullptr};
    if (w.primitives && LiContentsMatch)
        w.kept = LiContentsMatch(sizeof kKeptProperties / sizeof kKeptProperties[0], kKeptProperties);
    // The file users keep is replaced only once the whole archive is in.
    status = RlSessionReplaceFile(fileName, WriteArchive, &w);
    if (w.primitives)
        LiPrimitiveReferenceDestroy(w.primitives, 0);
    LiControlSet(kModeControl, &mode);
    return status;
}

LtEntity LiSessionCreateFromLGA(const char *fileName)
{
    RlSessionArchiveDeclarePaths();
    if (!fileName || !*fileName)
        return nullptr;
    LtData mode{};
    if (LiControlGet(kModeControl, &mode) != 0)
        return nullptr;
    const LtData automatic = Word(LtTypeEnum, 1);
    if (LiControlSet(kModeControl, &automatic) != 0)
        return nullptr;
    FILE *file = RlStdioOpen(fileName, 1);
    if (!file) {
        LiControlSet(kModeControl, &mode);
        return nullptr;
    }
    LtEntity session = nullptr;
    {
        SearchFolder folder;
        folder.Add(fileName, 0x10005);
        LtData pointer{};
        const bool remembered = LiControlGet(kCallerPointer, &pointer) == 0;
        std::string name = fileName;
        const LtData copy = Pointer(name.data());
        LiControlSet(kCallerPointer, &copy);
        RlEntityReadScope scope(1);
        const LtStatus opened = LiObjectOpen(file, 1);
        if (remembered)
            LiControlSet(kCallerPointer, &pointer);
        if (!(opened & 2)) {
            // The objects around the tree are read from the back end that
            // opened the file only: a failed read is not offered to the
            // other one, which would answer for it.
            const LtData opener = Word(LtTypeEnum, RlArchiveFindDataSource(file) ? 3 : 2);
            LiControlSet(kModeControl, &opener);
            LtNat32 kind = 0;
            if (!(LiObjectGetNextObjectType(file, &kind) & 2))
                session = (kind & 0xFFFFFF) == kWordKind ? ReadCurrent(file, folder, fileName, scope)
                                                         : ReadOlder(file, folder, fileName, scope);
            LiObjectClose(file);
        }
    }
    RlStdioClose(file);
    LiControlSet(kModeControl, &mode);
    return session;
}
