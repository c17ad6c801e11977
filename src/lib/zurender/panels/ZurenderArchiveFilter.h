#pragma once
// ZurenderArchiveFilter: which parts of a kit archive (".rla") suit a panel.
// An archive keeps its ready-made entities in folders tagged "#lcow_..."; a
// filter type names the tag a panel looks for and the kit entity kinds it
// accepts. The functions here find the folder of a type in an archive,
// restrict a writable folder to what its panel accepts, tell writable
// archives from read-only ones, and open an archive file under the name the
// panels show.
#include <string>

struct _LtEntity;

class ZurenderArchiveFilter
{
public:
    // The filter types, in the order of their tags below.
    enum Type
    {
        eMATERIAL = 0,
        eMATERIAL_TEMPLATE = 1,
        eANY_MATERIAL = 2,
        eLIGHTING = 3,
        eBACKGROUND = 4,
        eFOREGROUND = 5,
        eRENDER_STYLE = 6,
        eNUM_TYPES = 7
    };

    // Kit entity types the filters accept.
    static constexpr unsigned kDirectoryType = 1, kMaterialType = 3, kArchiveType = 5, kLightStudioType = 6,
                              kLightType = 7, kRenderStyleType = 17, kForegroundType = 18,
                              kBackgroundType = 19;

    // Kit variables of archives and directories.
    static constexpr unsigned kAccessVariable = 10;             // bit 2: may be written
    static constexpr unsigned kArchiveStateVariable = 0x50C003; // 4 locked, 2 modified
    static constexpr unsigned kArchivePathVariable = 0x508002;
    static constexpr unsigned kContentMaskVariable = 0x108001;
    static constexpr unsigned kUpdateFlagsVariable = 0x8009;
    static constexpr unsigned kOwnUpdateFlagsVariable = 0x88009;
    static constexpr unsigned kRaiseUpdateFlags = 0x40000092, kLowerUpdateFlags = 0x80000092;
    static constexpr unsigned kWritableAccess = 2, kLockedState = 4, kModifiedState = 2;
    // The archive state's protected bit: the kit refuses to write below an
    // archive that has it.
    static constexpr unsigned kProtectedState = 1;
    // The stored name of the user-archive template: such an archive is
    // named after its file.
    static constexpr const char *kTemplateName = "#lcow_user_template";

    // The string key of the type's user-archive entry name; null out of range.
    static const char *UserNameKey(int type);
    // 1 when the entity is of a kind the type accepts (for lighting a light
    // first, then a light studio).
    static int Accepts(_LtEntity *entity, int type);
    // 1 when the archive has been changed since it was read or saved.
    static int IsModifiedArchive(_LtEntity *archive);
    // An entity's name (UTF-8, empty when it has none).
    static std::string Name(_LtEntity *entity);
    // The archive's own file (UTF-8), empty when it has none.
    static std::string ArchivePath(_LtEntity *archive);

private:
    ZurenderArchiveFilter() = delete;
};

// "#lcow_material" … "#lcow_render_style"; null for a type out of range.
const char *ZurenderArchiveFilterTag(int type);
// The folder of the type in entity: entity itself when its name is the
// type's tag; else entity when two of its child directories hold one or
// when one of its other children is of an accepted kind; else the one
// folder found below; null when none.
_LtEntity *ZurenderFindFilterRoot(_LtEntity *entity, int type);
// For a writable folder: its content mask becomes directories plus the
// type's accepted kinds (stored only when it differs).
void ZurenderSetArchiveContentMask(_LtEntity *folder, int type);
// 0 when the archive is locked, else whether it may be written.
int ZurenderIsWritableArchive(_LtEntity *archive);
// Whether the entity's root (the parent chain's end) is a directory that
// may be written.
int ZurenderIsWritableRoot(_LtEntity *entity);
// The kit archive of the file, named for display: the stored name, or for
// the template the file's path, cut to its file name without extension
// ("\" taken as "/"). A file whose permission bits forbid writing is
// opened protected, so that no session rewrites it, even one whose process
// may write anything. Null when the file does not open as an archive.
_LtEntity *ZurenderOpenArchive(const unsigned short *path);
