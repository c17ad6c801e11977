#pragma once
// ZurenderArchiveRepository: the kit archives (".rla") whose ready-made
// materials, lights, backgrounds, foregrounds and render styles the panels
// offer, found and opened once per session in one kit directory, the
// repository, which the runtime keeps for the whole module.
//
// Stock archives come from the kit's data library; the module's folders of
// the user and the machine add theirs, and the writable user archive is
// made there from the template beside the module on first use and never
// overwritten after. Each panel's archive tree is given only the folders of
// each archive that suit it (ZurenderArchiveFilter), numbered over the whole
// sheet so that every entry has a name of its own. Archives that may be
// deleted or that belong to the user are remembered with their files.
//
// Files the user keeps are written through the safe writer: the user
// archive's first copy and an imported archive go to a temporary beside
// their target and are renamed into place complete. An import never
// replaces an archive already there (the user archive included): a clash
// takes the next free name. A deleted archive is closed and leaves the
// repository and the panels' trees at once, so that no later save brings
// its file back.
#include <map>
#include <string>
#include <vector>

class LcUWideStringBuffer;
struct _LtEntity;

class ZurenderArchiveRepository
{
public:
    // Section flags of the two resource sub-folders: the program's folders
    // for the kit's data library, the user's and the machine's (and the
    // folders they inherit from) for the module's own; the search mask of
    // the user archive.
    static constexpr unsigned kKitSectionFlags = 12, kModuleSectionFlags = 51, kUserArchiveSearch = 3;
    // Sections with any of these bits hold archives that are remembered
    // with their files.
    static constexpr unsigned kRememberedSections = 0x33;
    // The name of the repository directory and the template's file.
    static constexpr const char *kRepositoryName = "repository";
    static constexpr const char *kTemplateFile = "user_archive_template.rla";
    static constexpr const char *kDefaultUserArchive = "*USER*";
    static constexpr const char *kArchiveExtension = ".rla";
    // Numbered texts of the module's resource library.
    static constexpr unsigned kNotAnArchiveString = 40059, kCopyFailedString = 40060;

    // The outcome of an import or a delete.
    enum Result
    {
        eDONE = 0,
        eCANCELLED = 1,      // the user said no
        eCOPY_FAILED = 2,    // string 40060 shown
        eNOT_AN_ARCHIVE = 3, // string 40059 shown, the copy removed
        eNO_FILE = 4,        // the entity has no file of its own
        eDELETE_FAILED = 5,  // the file could not be removed
        eNO_REPOSITORY = 6
    };

    ZurenderArchiveRepository();
    // Destroys the repository with every archive in it.
    ~ZurenderArchiveRepository();
    ZurenderArchiveRepository(const ZurenderArchiveRepository &) = delete;
    ZurenderArchiveRepository &operator=(const ZurenderArchiveRepository &) = delete;

    // Makes the repository (once; later calls answer the same one), stores
    // it in the runtime when there is one, loads the kit's and the module's
    // sections, and adds the user archive, copied from the template when the
    // user's and the machine's module folders have none.
    _LtEntity *BuildRepository();
    _LtEntity *GetRepository() const { return m_repository; }
    // Adds every ".rla" file of the resource sub-folder that opens.
    void LoadArchivesFromSection(_LtEntity *repository, const unsigned short *sub, unsigned flags);

    // 1 when some writable archive of the repository was changed.
    int AnyArchiveModified() const;
    // Saves every writable, changed archive; with ask, only those the user
    // agrees to save. The number saved.
    int SaveModifiedArchives(int ask);

    // Fills a panel's directory with the entries of every archive for the
    // panel's filter types, in their order.
    void FillArchiveDirectory(const int *types, int count, _LtEntity *target);
    // The entry of one archive for a panel's types, put into target; null
    // when the archive has no folder for any of them.
    _LtEntity *AddArchiveReferences(_LtEntity *archive, const int *types, int count, _LtEntity *target);
    // The user archive's entry name of the type when archive is the user
    // archive (its file, ignoring case); 0 and name untouched otherwise.
    int GetUserArchiveName(_LtEntity *archive, int type, LcUWideStringBuffer *name) const;

    // Imports the archive file chosen (UTF-8): copied into the machine's
    // module folder (the kit's data library when there is none) under its
    // own name, or the next free one, opened, added to the repository and to
    // the material, scenery and light directories given (any may be null);
    // saved when it is writable and already changed.
    Result ImportUserArchive(const std::string &chosen, _LtEntity *materials, _LtEntity *scenery,
                             _LtEntity *lights);
    // Asks for an archive to import with the open-file dialog; 1 and the
    // path when the user chose one.
    static int ChooseArchiveToImport(std::string *chosen);
    // Deletes the file of an archive (or of a panel entry of one) after
    // asking; the archive is closed and it and its entries leave the
    // repository and the panels' directories.
    Result DeleteArchive(_LtEntity *entity);

    // The kit's user web page: the address kept in the module's settings
    // (section "Vistrel", key "Kit Web Page"); only an http or https address
    // of printable characters is taken, so a setting cannot start another
    // program. 1 and the address when there is one.
    static int KitWebPageAddress(std::string *address);
    // Opens that page in the user's browser; 0 when there is none.
    static int OpenKitWebPage();

    // The file remembered for an archive or a panel entry, or null.
    const std::string *FindArchiveFile(_LtEntity *entity) const;
    const std::map<_LtEntity *, std::string> &GetArchiveFiles() const { return m_archive_files; }
    int GetArchiveCounter() const { return m_counter; }
    // The user archive file's path (UTF-8); empty without a user data folder.
    const std::string &GetUserArchivePath() const { return m_user_archive; }

    // The user archive's file name: the text of "lcow_default_user_archive_name"
    // (or "*USER*") followed by ".rla".
    static std::string UserArchiveFileName();
    // Copies a file through the safe writer; 1 when the copy is complete in
    // place. The target is replaced only when complete.
    static int CopyFileSafely(const std::string &from, const std::string &to);

private:
    // Adds an opened archive to the repository.
    void Add(_LtEntity *archive);
    // A file name not yet taken in folder, from name: "name.rla", then
    // "name(2).rla", "name(3).rla", …
    static std::string FreeName(const std::string &folder, const std::string &name);

    _LtEntity *m_repository = nullptr;
    std::map<_LtEntity *, std::string> m_archive_files;
    int m_counter = 0;
    // The folders of references made for panels of several types: the
    // panels' entries only refer to them, so they go with the repository.
    std::vector<_LtEntity *> m_made_folders;
    std::string m_user_archive;
};
