// The parts of kit archives that suit each panel, and opening archive files.
#include "panels/ZurenderArchiveFilter.h"

#include "lisesman.h"
#include "sn_api.h"

#include "chunk/LcUChunkFileReplace.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "file/LcUSysFile.h"
#include "util/LcOwUtil.h"

#include <sys/stat.h>

#include <vector>

namespace
{

constexpr const char *kTags[ZurenderArchiveFilter::eNUM_TYPES] = {
    "#lcow_material",   "#lcow_material_template", "#lcow_any_material", "#lcow_lighting",
    "#lcow_background", "#lcow_foreground",        "#lcow_render_style"};
constexpr const char *kUserNameKeys[ZurenderArchiveFilter::eNUM_TYPES] = {
    "lcow_user_material_name",    "lcow_user_material_name",   "lcow_user_material_name",
    "lcow_user_lighting_name",    "lcow_user_background_name", "lcow_user_foreground_name",
    "lcow_user_render_style_name"};
// Generic entity variables: the name and the parent.
constexpr LtNat32 kNameVariable = 0x1, kParentVariable = 0x2;
// The kit's mask operation that adds flags, and its empty mask.
constexpr LtNat32 kMaskUnion = 0;
_LtEntityMask *const kEmptyMask = reinterpret_cast<_LtEntityMask *>(1);
// Archive folders are a few levels deep; an archive from outside that nests
// deeper is not searched further, so a hostile file cannot exhaust the stack.
constexpr int kMaxFolderDepth = 64;

std::string Narrow(const unsigned short *wide)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(wide, &out);
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

bool Valid(int type)
{
    return type >= 0 && type < ZurenderArchiveFilter::eNUM_TYPES;
}

LtNat32 Nat(_LtEntity *entity, LtNat32 variable)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, variable, &value) & 2))
        return 0;
    return value.value.n32;
}

// The kinds a type accepts, directories first.
std::vector<LtNat32> Kinds(int type)
{
    using F = ZurenderArchiveFilter;
    switch (type) {
    case F::eLIGHTING:
        return {F::kDirectoryType, F::kLightType, F::kLightStudioType};
    case F::eBACKGROUND:
        return {F::kDirectoryType, F::kBackgroundType};
    case F::eFOREGROUND:
        return {F::kDirectoryType, F::kForegroundType};
    case F::eRENDER_STYLE:
        return {F::kDirectoryType, F::kRenderStyleType};
    default:
        return {F::kDirectoryType, F::kMaterialType};
    }
}

std::vector<_LtEntity *> Children(_LtEntity *entity)
{
    std::vector<_LtEntity *> out;
    LtEntityRef list = nullptr;
    LiEntityGetChildren(entity, nullptr, 0, &list);
    for (LtEntityRef node = list; node; node = node->next)
        out.push_back(node->entity);
    if (list)
        LiEntityRefDestroy(list);
    return out;
}

_LtEntity *FindBelow(_LtEntity *entity, int type, int depth)
{
    if (!entity || depth > kMaxFolderDepth)
        return nullptr;
    const std::string name = ZurenderArchiveFilter::Name(entity);
    if (!name.empty() && name[0] == '#' && name == kTags[type])
        return entity;
    _LtEntity *found = nullptr;
    for (_LtEntity *child : Children(entity)) {
        if (LiEntityGetType(child, nullptr) == ZurenderArchiveFilter::kDirectoryType) {
            if (_LtEntity *below = FindBelow(child, type, depth + 1)) {
                if (found)
                    return entity;
                found = below;
            }
        } else if (ZurenderArchiveFilter::Accepts(child, type)) {
            return entity;
        }
    }
    return found;
}

} // namespace

const char *ZurenderArchiveFilter::UserNameKey(int type)
{
    return Valid(type) ? kUserNameKeys[type] : nullptr;
}

int ZurenderArchiveFilter::Accepts(_LtEntity *entity, int type)
{
    if (!entity || !Valid(type))
        return 0;
    const LtNat32 kind = LiEntityGetType(entity, nullptr);
    const std::vector<LtNat32> kinds = Kinds(type);
    // Directories are searched, not accepted.
    for (size_t i = 1; i < kinds.size(); ++i)
        if (kind == kinds[i])
            return 1;
    return 0;
}

int ZurenderArchiveFilter::IsModifiedArchive(_LtEntity *archive)
{
    return (Nat(archive, kArchiveStateVariable) & kModifiedState) ? 1 : 0;
}

std::string ZurenderArchiveFilter::Name(_LtEntity *entity)
{
    LtData value{};
    if (!entity || (LiEntityGetVariable(entity, kNameVariable, &value) & 2) || value.type != LtTypeString ||
        !value.value.str)
        return std::string();
    return value.value.str;
}

std::string ZurenderArchiveFilter::ArchivePath(_LtEntity *archive)
{
    LtData value{};
    LtNat32 link = 0;
    if (!archive || (LiEntityGetType(archive, &link), link) != kArchiveType ||
        (LiEntityGetVariable(archive, kArchivePathVariable, &value) & 2) || value.type != LtTypeString ||
        !value.value.str)
        return std::string();
    return value.value.str;
}

const char *ZurenderArchiveFilterTag(int type)
{
    return Valid(type) ? kTags[type] : nullptr;
}

_LtEntity *ZurenderFindFilterRoot(_LtEntity *entity, int type)
{
    return Valid(type) ? FindBelow(entity, type, 0) : nullptr;
}

void ZurenderSetArchiveContentMask(_LtEntity *folder, int type)
{
    using F = ZurenderArchiveFilter;
    if (!folder || !Valid(type) || !(Nat(folder, F::kAccessVariable) & F::kWritableAccess))
        return;
    const std::vector<LtNat32> kinds = Kinds(type);
    _LtEntityMask *mask = LiEntityMaskOperation(kEmptyMask, kMaskUnion, (LtNat32)kinds.size(), kinds.data());
    if (!mask)
        return;
    LtData held{};
    if (!(LiEntityGetVariable(folder, F::kContentMaskVariable, &held) & 2) && held.value.ptr == mask)
        return;
    const LtData value = RlDataPointer(mask);
    LiEntitySetVariable(folder, F::kContentMaskVariable, &value);
}

int ZurenderIsWritableArchive(_LtEntity *archive)
{
    using F = ZurenderArchiveFilter;
    if (!archive || (Nat(archive, F::kArchiveStateVariable) & F::kLockedState))
        return 0;
    return (Nat(archive, F::kAccessVariable) & F::kWritableAccess) ? 1 : 0;
}

int ZurenderIsWritableRoot(_LtEntity *entity)
{
    using F = ZurenderArchiveFilter;
    if (!entity)
        return 0;
    _LtEntity *root = entity;
    // The chain ends at an entity without a parent or its own parent; a
    // chain longer than any tree is taken as broken.
    for (int steps = 0; steps < 1 << 20; ++steps) {
        LtData parent{};
        if ((LiEntityGetVariable(root, kParentVariable, &parent) & 2) || !parent.value.ptr ||
            parent.value.ptr == root)
            break;
        root = static_cast<_LtEntity *>(parent.value.ptr);
    }
    return LiEntityGetType(root, nullptr) == F::kDirectoryType &&
           (Nat(root, F::kAccessVariable) & F::kWritableAccess);
}

_LtEntity *ZurenderOpenArchive(const unsigned short *path)
{
    using F = ZurenderArchiveFilter;
    LcUStringBuffer narrow;
    LcUWideString::ExtractUTF8String(path, &narrow);
    if (narrow.IsNull() || !narrow.GetString()[0])
        return nullptr;
    // Only a regular file is read: a FIFO or a device would block the
    // session or never end.
    struct stat st;
    if (stat(narrow.GetString(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    _LtEntity *archive = LiEntityCreateArchive(nullptr, narrow.GetString(), nullptr);
    if (!archive)
        return nullptr;
    // The display name: the template's copies are named after their file.
    const std::string stored = F::Name(archive);
    std::string shown = stored;
    if (shown == F::kTemplateName)
        shown = narrow.GetString();
    for (char &c : shown)
        if (c == '\\')
            c = '/';
    LcUWideStringBuffer wide, file, bare;
    wide.SetFromUTF8String(shown.c_str());
    LcUSysFile::RemovePathnameW(wide.GetString(), &file);
    LcUSysFile::RemoveFileExtensionW(file.GetString(), &bare);
    // A rename marks the archive changed, so only a name that differs is
    // set: an archive the user did not touch is never saved.
    if (!LcUWideString::IsEmpty(bare.GetString()) && Narrow(bare.GetString()) != stored)
        LcOwUtil::SetEntityName(archive, bare.GetString());
    // The kit counts naming the archive on opening as a change, which would
    // have every archive saved (or the user asked about each) at the end of
    // the session; an archive just opened is unchanged. A file whose
    // permission bits forbid writing is protected.
    LtNat32 state = Nat(archive, F::kArchiveStateVariable) & ~LtNat32(F::kModifiedState);
    if (LcUChunkFileReplace::IsReadOnly(narrow.GetString()))
        state |= F::kProtectedState;
    const LtData value = RlDataNat32(state, LtTypeBitfield);
    LiEntitySetVariable(archive, F::kArchiveStateVariable, &value);
    return archive;
}
