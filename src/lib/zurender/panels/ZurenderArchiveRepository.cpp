// The repository of kit archives, the user archive and imports.
#include "panels/ZurenderArchiveRepository.h"

#include "lisesman.h"
#include "sn_api.h"
#include "sn_arciv.h"

#include "app/LcOmMessageBox.h"
#include "chunk/LcUChunkFileReplace.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "filedialog/LcOmFileDialog.h"
#include "filedialog/LcOmFileDialogFilter.h"
#include "panels/ZurenderArchiveFilter.h"
#include "resource/LcOwResource.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceSectionHandle.h"
#include "runtime/ZurenderRuntime.h"
#include "scope/ZurenderResourceScope.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "util/LcOwUtil.h"

#include "registry/LcUSysRegistry.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <strings.h>

namespace
{

// Destroys a folder with what it holds: the references it keeps do not go
// with it.
void DestroyFolder(_LtEntity *folder)
{
    _LtEntityRef *list = nullptr;
    if (!folder)
        return;
    // The children are copied out and the kit's list released before anything is destroyed, so the
    // destroying loop walks only this vector. The folder goes last, once its children are gone.
    std::vector<_LtEntity *> children;
    if (!(LiEntityGetChildren(folder, nullptr, 0, &list) & 2))
        for (_LtEntityRef *n = list; n; n = n->next)
            children.push_back(n->entity);
    LiEntityRefDestroy(list);
    for (_LtEntity *child : children)
        LiEntityDestroy(child);
    LiEntityDestroy(folder);
}

using F = ZurenderArchiveFilter;

// LiEntitySetEntity: take out of any container and put into this one.
constexpr LtNat32 kMoveIn = 0x30000;
// Copies read and write in pieces of this size.
constexpr size_t kCopyPiece = 65536;

std::string Narrow(const unsigned short *wide)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(wide, &out);
    // A buffer left null gives an empty string, so callers test for empty and never for null.
    return out.IsNull() ? std::string() : std::string(out.GetString());
}

std::string Narrow(const LcUWideStringBuffer &wide)
{
    return Narrow(wide.GetString());
}

// The text of a string key, the key itself when the tables have none.
std::string Text(const char *key)
{
    LcUWideStringBuffer text;
    LcUResource::FindString(key, &text);
    return Narrow(text);
}

// A text with its "%s" replaced by argument.
std::string Formatted(const std::string &text, const std::string &argument)
{
    // Only the first "%s" is replaced, and the argument is inserted as plain text, so a "%" in an
    // archive name or path has no effect. "Save %s?" with "Steel" finds the mark at 5 and gives
    // "Save Steel?". A text without the mark comes back unchanged.
    std::string out = text;
    const size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, argument);
    return out;
}

// A numbered text of the module's resource library.
std::string ResourceText(unsigned id)
{
    ZurenderResourceScope scope(ZurenderResourceScope::eRESOURCE_LIBRARY);
    LcUWideStringBuffer text;
    LcOmWin32BasicString::LoadResString(id, &text);
    return Narrow(text);
}

int Ask(const std::string &text, unsigned buttons)
{
    // The answer is the button's identifier. Yes/no callers compare it with eID_YES, so closing
    // the box any other way counts as a refusal.
    return LcOmMessageBox::Show(QString::fromStdString(text), buttons);
}

void SetFlags(_LtEntity *entity, LtNat32 variable, LtNat32 value)
{
    if (!entity)
        return;
    // The value goes to the kit as given, without merging it with what the entity holds. A caller
    // that must keep bits already set reads them first, as FollowingReference does.
    const LtData data = RlDataNat32(value, LtTypeBitfield);
    LiEntitySetVariable(entity, variable, &data);
}

// A reference that keeps its target when the kit reports the target moved
// (it does so for every child added or removed): a panel's entry stands
// for a folder of an archive outside the session's tree, which the kit
// could not find again by its path, so the entry would lose its folder at
// the user's first change to it.
constexpr LtNat32 kReferenceFlagsVariable = 0x20C002, kReferenceFollows = 0x1;

_LtEntity *FollowingReference(const char *name, _LtEntity *target)
{
    _LtEntity *reference = LiEntityCreateReference(name, target);
    if (!reference)
        return nullptr;
    // The flag is added to the bits the reference already has. When they cannot be read, the
    // reference is still returned, but without the flag. As elsewhere here, bit 2 of a kit status
    // is taken as failure.
    LtData flags{};
    if (!(LiEntityGetVariable(reference, kReferenceFlagsVariable, &flags) & 2))
        SetFlags(reference, kReferenceFlagsVariable, flags.value.n32 | kReferenceFollows);
    return reference;
}

std::vector<_LtEntity *> Children(_LtEntity *entity)
{
    // The result is a snapshot that holds pointers but owns nothing. Callers can save archives or
    // make references while looping over it, because the kit's list is already released.
    std::vector<_LtEntity *> out;
    LtEntityRef list = nullptr;
    LiEntityGetChildren(entity, nullptr, 0, &list);
    for (LtEntityRef node = list; node; node = node->next)
        out.push_back(node->entity);
    if (list)
        LiEntityRefDestroy(list);
    return out;
}

bool IsRegularFile(const std::string &path)
{
    struct stat st;
    // lstat looks at the path itself, so a symbolic link is not a regular file here even when it
    // points to one. Import and deletion both rely on this to act only on real files.
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Exists(const std::string &path)
{
    struct stat st;
    // With lstat a symbolic link counts as existing even when its target is gone, so FreeName does
    // not settle on a name that a dangling link occupies.
    return lstat(path.c_str(), &st) == 0;
}

std::string FileNameOf(const std::string &path)
{
    // Both separators count, whichever comes last: "a/b\c.rla" gives "c.rla". A path that ends in
    // a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

ZurenderArchiveRepository::ZurenderArchiveRepository() = default;

ZurenderArchiveRepository::~ZurenderArchiveRepository()
{
    // These folders hold references to folders inside the archives, so they go before the
    // repository that holds those archives. Nothing is saved here; changes worth keeping need
    // SaveModifiedArchives beforehand.
    for (_LtEntity *folder : m_made_folders)
        DestroyFolder(folder);
    m_made_folders.clear();
    if (!m_repository)
        return;
    // The runtime's pointer is cleared before the entity is destroyed, and only while it still
    // names this repository, so one that was set later by another owner stays in place.
    if (ZurenderRuntime *runtime = ZurenderRuntime::GetInstance())
        if (runtime->GetRepository() == m_repository)
            runtime->SetRepository(nullptr);
    LiEntityDestroy(m_repository);
}

std::string ZurenderArchiveRepository::UserArchiveFileName()
{
    LcUWideStringBuffer name;
    // The resource text is only the stem of the name. The extension is added below in both cases,
    // so a translated text must not carry one.
    const std::string stem = LcUResource::FindString("lcow_default_user_archive_name", &name)
                                 ? Narrow(name)
                                 : std::string(kDefaultUserArchive);
    return stem + kArchiveExtension;
}

int ZurenderArchiveRepository::CopyFileSafely(const std::string &from, const std::string &to)
{
    // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps the open
    // from waiting on a FIFO that has no writer. The type is then checked on the open descriptor,
    // so the file examined is the very one that is read.
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return 0;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return 0;
    }
    LcUChunkFileReplace replace;
    if (!replace.Open(to.c_str())) {
        close(in);
        return 0;
    }
    std::vector<char> piece(kCopyPiece);
    bool ok = true;
    // A read may return fewer bytes than asked, so the loop runs until it returns 0. A file of
    // 150000 bytes typically comes as 65536, 65536 and 18928 bytes. An interrupted read is
    // repeated, while any other read error or a short write ends in Abandon.
    for (;;) {
        const ssize_t got = read(in, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
        if (fwrite(piece.data(), 1, size_t(got), replace.GetStream()) != size_t(got)) {
            ok = false;
            break;
        }
    }
    close(in);
    if (!ok) {
        replace.Abandon();
        return 0;
    }
    // The result is Commit's own answer, so a failure in this last step is reported as a failed
    // copy too.
    return replace.Commit();
}

std::string ZurenderArchiveRepository::FreeName(const std::string &folder, const std::string &name)
{
    // The name is split at its last dot, so that a number can go before the extension: when
    // "steel.rla" is taken, "steel(2).rla" is tried, then "steel(3).rla". A name with no dot, or
    // with its only dot in front, is kept whole as the stem and gets the archive extension.
    std::string stem = name;
    std::string extension = kArchiveExtension;
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        extension = stem.substr(dot);
        stem = stem.substr(0, dot);
    }
    std::string candidate = folder + "/" + stem + extension;
    for (int n = 2; Exists(candidate); ++n)
        candidate = folder + "/" + stem + "(" + std::to_string(n) + ")" + extension;
    return candidate;
}

void ZurenderArchiveRepository::Add(_LtEntity *archive)
{
    // An archive passed before BuildRepository has made the directory is ignored, and stays with
    // the caller.
    if (archive && m_repository)
        LiEntitySetEntity(m_repository, archive, nullptr, kMoveIn);
}

_LtEntity *ZurenderArchiveRepository::BuildRepository()
{
    // Later calls return the directory already built and load nothing again. From here on, each
    // problem with the user archive still returns the repository, since the other archives are
    // usable without it.
    if (m_repository)
        return m_repository;
    m_repository = LiEntityCreateDirectory(kRepositoryName, nullptr);
    if (!m_repository)
        return nullptr;
    if (ZurenderRuntime *runtime = ZurenderRuntime::GetInstance())
        runtime->SetRepository(m_repository);
    LoadArchivesFromSection(m_repository, LcOwResource::GetTessalySubDir(), kKitSectionFlags);
    LoadArchivesFromSection(m_repository, LcOwResource::GetVistrelSubDir(), kModuleSectionFlags);

    LcUWideStringBuffer userDir;
    if (!LcOwResource::GetUserDataDir(&userDir))
        return m_repository;
    const std::string name = UserArchiveFileName();
    // The path is set before the search below, so GetUserArchiveName can recognise the user
    // archive whether the file was there already or is created now.
    m_user_archive = Narrow(userDir) + "/" + name;
    LcUWideStringBuffer found;
    if (LcUResource::FindDataFile(LcOwResource::GetVistrelSubDir(), name.c_str(), &found, kUserArchiveSearch))
        return m_repository;
    LcUWideStringBuffer moduleDir;
    LcOwResource::GetVistrelDir(&moduleDir);
    const std::string from = Narrow(moduleDir) + "/" + kTemplateFile;
    // The template may be read-only where it is installed; the user's copy
    // is his to change.
    if (!CopyFileSafely(from, m_user_archive))
        return m_repository;
    // This has to come before the open: ZurenderOpenArchive reads the permission bits and marks a
    // file that may not be written as protected, which would leave the user's fresh copy closed to
    // changes.
    chmod(m_user_archive.c_str(), 0644);
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(m_user_archive.c_str());
    if (_LtEntity *archive = ZurenderOpenArchive(wide.GetString())) {
        Add(archive);
        m_archive_files[archive] = m_user_archive;
    }
    return m_repository;
}

void ZurenderArchiveRepository::LoadArchivesFromSection(_LtEntity *repository, const unsigned short *sub,
                                                        unsigned flags)
{
    if (!repository)
        return;
    LcUResourceSectionHandle *section = LcUResource::OpenSection(sub, flags);
    if (!section)
        return;
    // The resource strings use 16-bit units, which wchar_t does not match on every platform, so
    // the extension is spelled out as an array.
    static constexpr unsigned short kRla[] = {'r', 'l', 'a', 0};
    for (; section->IsValid(); section->Next()) {
        LcUWideStringBuffer full;
        section->GetFullNameW(&full);
        if (!LcUSysFile::HasFileExtensionW(full.GetString(), kRla))
            continue;
        // A file that does not open as an archive is skipped, so one bad file does not keep the
        // rest of the section from loading.
        _LtEntity *archive = ZurenderOpenArchive(full.GetString());
        if (!archive)
            continue;
        LiEntitySetEntity(repository, archive, nullptr, kMoveIn);
        // Only sections opened with this flag have their file paths recorded. For an archive from
        // any other section DeleteArchive answers eNO_FILE and GetUserArchiveName answers 0,
        // because both start from this map.
        if (flags & kRememberedSections)
            m_archive_files[archive] = Narrow(full);
    }
    LcUResource::CloseSection(section);
}

int ZurenderArchiveRepository::AnyArchiveModified() const
{
    // This is the same test that SaveModifiedArchives applies, and the two must stay in step: a 1
    // here means that call has at least one archive to offer or save.
    for (_LtEntity *archive : Children(m_repository))
        if (ZurenderIsWritableArchive(archive) && F::IsModifiedArchive(archive))
            return 1;
    return 0;
}

int ZurenderArchiveRepository::SaveModifiedArchives(int ask)
{
    int saved = 0;
    for (_LtEntity *archive : Children(m_repository)) {
        if (!ZurenderIsWritableArchive(archive) || !F::IsModifiedArchive(archive))
            continue;
        // With ask set there is one question per archive. A refusal skips just that archive and
        // leaves it modified, so AnyArchiveModified goes on reporting it.
        if (ask && Ask(Formatted(Text("lcow_save_archives_prompt"), F::Name(archive)), LcUError::eMB_YESNO) !=
                       LcUError::eID_YES)
            continue;
        // Only successful saves are counted, so the result can be lower than the number of
        // archives the user agreed to save.
        if (!(RlArchiveSave(archive, nullptr) & 2))
            ++saved;
    }
    return saved;
}

void ZurenderArchiveRepository::FillArchiveDirectory(const int *types, int count, _LtEntity *target)
{
    for (_LtEntity *archive : Children(m_repository))
        AddArchiveReferences(archive, types, count, target);
}

int ZurenderArchiveRepository::GetUserArchiveName(_LtEntity *archive, int type,
                                                  LcUWideStringBuffer *name) const
{
    // The map holds the archives as well as the panel entries made for them, so either can be
    // passed. The buffer is written only on a match; after a 0 it is as the caller left it.
    const std::string *path = FindArchiveFile(archive);
    const char *key = F::UserNameKey(type);
    // The paths are compared without regard to case, so a path found in a section still matches
    // the one BuildRepository composed when they differ only in case.
    if (!path || !key || m_user_archive.empty() || strcasecmp(path->c_str(), m_user_archive.c_str()) != 0)
        return 0;
    LcUResource::FindString(key, name);
    return 1;
}

_LtEntity *ZurenderArchiveRepository::AddArchiveReferences(_LtEntity *archive, const int *types, int count,
                                                           _LtEntity *target)
{
    if (!archive || !target || !types || count <= 0)
        return nullptr;
    // The flags are raised on the target while entries go in and lowered at the end. There is no
    // return between the two calls, and a new early exit would have to lower them first.
    SetFlags(target, F::kUpdateFlagsVariable, F::kRaiseUpdateFlags);
    const std::string name = F::Name(archive);
    const bool readOnly = !ZurenderIsWritableArchive(archive);
    const std::string *path = FindArchiveFile(archive);
    // The path is copied because the map it points into gains new entries further down.
    const std::string file = path ? *path : std::string();
    const bool several = count > 1;
    _LtEntity *entry = nullptr;
    // A several-type panel's entry stands for a directory of references,
    // one per type found; the entry is made once the directory is complete,
    // since the kit lists a reference's children as they were when it was
    // made.
    _LtEntity *directory = nullptr;
    std::string entryName;
    for (int i = 0; i < count; ++i) {
        const int type = types[i];
        // A type the archive has no folder for is left out. When none of the types is found, no
        // entry is made and the result is null.
        _LtEntity *folder = ZurenderFindFilterRoot(archive, type);
        if (!folder)
            continue;
        ZurenderSetArchiveContentMask(folder, type);
        LcUWideStringBuffer user;
        const std::string display = GetUserArchiveName(archive, type, &user) ? Narrow(user) : name;
        // The counter rises for each folder found, even where the numbered name goes unused, so
        // archives shown under the same name still get distinct inner names: "Steel(7)" for one
        // and "Steel(8)" for the next.
        const std::string numbered = display + "(" + std::to_string(m_counter) + ")";
        ++m_counter;
        if (several) {
            // The key ends in the number of the filter type, so backgrounds, type 4, take the text
            // of "lcow_archive_filter_type_4".
            const std::string label = Text(("lcow_archive_filter_type_" + std::to_string(type)).c_str());
            _LtEntity *reference = FollowingReference(label.c_str(), folder);
            if (!reference)
                continue;
            SetFlags(reference, F::kOwnUpdateFlagsVariable, F::kLowerUpdateFlags);
            // The directory is made at the first type found and takes its display name from that
            // type. With types 4, 5 and 6 and an archive that has only backgrounds and render
            // styles, it is named for type 4 and ends up with two references.
            if (!directory) {
                directory = LiEntityCreateDirectory(numbered.c_str(), nullptr);
                entryName = display;
            }
            // A reference that found no place in the directory has no holder, so it is destroyed
            // here. If the directory could not be made, the next type tries again.
            if (!directory || (LiEntitySetEntity(directory, reference, nullptr, kMoveIn) & 2))
                LiEntityDestroy(reference);
            continue;
        }
        _LtEntity *made = nullptr;
        // For a read-only archive the entry is itself an archive entity that wraps the reference,
        // so the display name goes on the wrapper and the numbered one on the reference inside. A
        // writable archive's folder is shown through the reference directly.
        if (readOnly) {
            _LtEntity *reference = FollowingReference(numbered.c_str(), folder);
            made = reference ? LiEntityCreateArchive(display.c_str(), nullptr, reference) : nullptr;
            if (reference && !made)
                LiEntityDestroy(reference);
        } else {
            made = FollowingReference(display.c_str(), folder);
        }
        if (!made)
            continue;
        entry = made;
        LiEntitySetEntity(target, entry, nullptr, kMoveIn);
        // Recording the entry under the same file lets DeleteArchive start from what the user
        // picked in a panel, and find every other entry of that file.
        if (!file.empty())
            m_archive_files[entry] = file;
    }
    if (directory) {
        entry = readOnly ? LiEntityCreateArchive(entryName.c_str(), nullptr, directory)
                         : FollowingReference(entryName.c_str(), directory);
        if (!entry) {
            // Without an entry nothing would lead to the directory, so it is destroyed together
            // with the references already put in it.
            DestroyFolder(directory);
        } else {
            // The entry only refers to the directory and the target does not hold it, so this
            // object keeps it and frees it in the destructor.
            m_made_folders.push_back(directory);
            LiEntitySetEntity(target, entry, nullptr, kMoveIn);
            if (!file.empty())
                m_archive_files[entry] = file;
        }
    }
    if (entry) {
        SetFlags(entry, F::kOwnUpdateFlagsVariable, F::kLowerUpdateFlags);
        if (several)
            SetFlags(entry, F::kUpdateFlagsVariable, F::kLowerUpdateFlags);
    }
    SetFlags(target, F::kUpdateFlagsVariable, F::kLowerUpdateFlags);
    return entry;
}

int ZurenderArchiveRepository::KitWebPageAddress(std::string *address)
{
    static constexpr LcUSysRegistry::Mode kInherit = 11;
    LcUStringBuffer stored;
    LcUSysRegistry::GetString("Vistrel", "Kit Web Page", nullptr, &stored, kInherit);
    if (stored.IsNull())
        return 0;
    const std::string text = stored.GetString();
    const bool web = text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0;
    if (!web || text.find("://") + 3 >= text.size())
        return 0;
    // The characters are read as unsigned so that UTF-8 bytes above 0x7F do not turn negative and
    // fail the test. Spaces, control characters and DEL refuse the whole address, and the caller's
    // string is then left untouched.
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7F)
            return 0;
    *address = text;
    return 1;
}

int ZurenderArchiveRepository::OpenKitWebPage()
{
    std::string address;
    if (!KitWebPageAddress(&address))
        return 0;
    // In strict mode a malformed address gives an invalid QUrl instead of a corrected one. The
    // answer tells whether the desktop accepted the request, not whether the page loaded.
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(address), QUrl::StrictMode)) ? 1 : 0;
}

const std::string *ZurenderArchiveRepository::FindArchiveFile(_LtEntity *entity) const
{
    // The pointer leads into the map and lasts only as long as that entry, so a caller that erases
    // or inserts entries copies the string first.
    const auto it = m_archive_files.find(entity);
    return it == m_archive_files.end() ? nullptr : &it->second;
}

int ZurenderArchiveRepository::ChooseArchiveToImport(std::string *chosen)
{
    LcUWideStringBuffer description;
    LcUResource::FindString("lcow_rla_description", &description);
    const QString name = QString("%1 (*.%2)").arg(QString::fromStdString(Narrow(description)), "rla");
    LcOmFileDialogFilter filter;
    filter.AddFileType(name, QString("*.%1").arg("rla"));
    QString text;
    filter.GetFilter(&text, 0);
    // When the resource has no text for it, the all-files choice is left out, so the dialog shows
    // no nameless filter.
    const QString all = QString::fromStdString(ResourceText(LcOmFileDialogFilter::kAllFilesString));
    if (!all.isEmpty())
        text += all + "|*.*|";
    // The file must exist; the read-only box is hidden.
    LcOmFileDialog dialog(1, "rla", QString(), 0x1004, text);
    if (dialog.DoModal() != 1)
        return 0;
    *chosen = dialog.GetPathName().toStdString();
    return chosen->empty() ? 0 : 1;
}

ZurenderArchiveRepository::Result ZurenderArchiveRepository::ImportUserArchive(const std::string &chosen,
                                                                               _LtEntity *materials,
                                                                               _LtEntity *scenery,
                                                                               _LtEntity *lights)
{
    if (!m_repository)
        return eNO_REPOSITORY;
    LcUWideStringBuffer folder;
    if (!LcOwResource::GetLocalDataDir(&folder))
        LcOwResource::GetTessalyDir(&folder);
    // A name not yet in use is picked, so an import never replaces an earlier one: importing
    // "steel.rla" twice leaves "steel.rla" and "steel(2).rla".
    const std::string target = FreeName(Narrow(folder), FileNameOf(chosen));
    if (!IsRegularFile(chosen) || !CopyFileSafely(chosen, target)) {
        Ask(ResourceText(kCopyFailedString), LcUError::eMB_OK);
        return eCOPY_FAILED;
    }
    LcUWideStringBuffer wide;
    wide.SetFromUTF8String(target.c_str());
    _LtEntity *archive = ZurenderOpenArchive(wide.GetString());
    if (!archive) {
        Ask(ResourceText(kNotAnArchiveString), LcUError::eMB_OK);
        // The file removed is the copy made above, not the one the user chose. Left behind, it
        // would stay in the data folder as a file that cannot be opened.
        LcUSysFile::RemoveW(wide.GetString(), 1);
        return eNOT_AN_ARCHIVE;
    }
    Add(archive);
    // The path must be recorded before the panels are filled: AddArchiveReferences looks it up to
    // tie its entries to the file, and entries without it could not be deleted by DeleteArchive.
    m_archive_files[archive] = target;
    static constexpr int kMaterialTypes[] = {F::eMATERIAL};
    static constexpr int kSceneryTypes[] = {F::eBACKGROUND, F::eFOREGROUND, F::eRENDER_STYLE};
    static constexpr int kLightTypes[] = {F::eLIGHTING};
    if (materials)
        AddArchiveReferences(archive, kMaterialTypes, 1, materials);
    if (scenery)
        AddArchiveReferences(archive, kSceneryTypes, 3, scenery);
    if (lights)
        AddArchiveReferences(archive, kLightTypes, 1, lights);
    // Filling the panels may store content masks in the archive's folders. Saving at once keeps
    // such a change from coming back later as a question about an archive the user has not edited.
    if (ZurenderIsWritableArchive(archive) && F::IsModifiedArchive(archive))
        RlArchiveSave(archive, nullptr);
    return eDONE;
}

ZurenderArchiveRepository::Result ZurenderArchiveRepository::DeleteArchive(_LtEntity *entity)
{
    const std::string *remembered = FindArchiveFile(entity);
    if (!remembered)
        return eNO_FILE;
    // The loop below erases the map entry that holds this string, so the path is copied while it
    // is still there.
    const std::string path = *remembered;
    if (Ask(Formatted(Text("zurender_delete_archive_are_you_sure"), path), LcUError::eMB_YESNO) !=
        LcUError::eID_YES)
        return eCANCELLED;
    // If the path is no longer a regular file or cannot be removed, the function leaves before
    // touching the map or any entity, and the archive stays usable in the panels.
    if (!IsRegularFile(path) || unlink(path.c_str()) != 0)
        return eDELETE_FAILED;
    // The panels' entries first, then the archive itself: nothing is left
    // that could save the archive's tree back into its file.
    std::vector<_LtEntity *> archives;
    // One file can have several keys: an import shown in all three panels has four, the archive
    // and one entry per panel. Because the loop erases as it goes, it continues from the iterator
    // that erase returns.
    for (auto it = m_archive_files.begin(); it != m_archive_files.end();) {
        if (it->second != path) {
            ++it;
            continue;
        }
        _LtEntity *held = it->first;
        it = m_archive_files.erase(it);
        // Variable 0x2 is the parent. A parent equal to the repository marks the archive itself,
        // which is set aside until the loop ends; anything else is a panel entry and is destroyed
        // at once.
        LtData parent{};
        if (!(LiEntityGetVariable(held, 0x2, &parent) & 2) && parent.value.ptr == m_repository)
            archives.push_back(held);
        else
            LiEntityDestroy(held);
    }
    for (_LtEntity *archive : archives)
        LiEntityDestroy(archive);
    Ask(Formatted(Text("zurender_delete_archive_need_to_restart"), path), LcUError::eMB_OK);
    return eDONE;
}
