/*
 * Keeps a tree specification and passes changes of it to the live trees built from it, and turns
 * the specification files of two folders into plug-ins. ICreateInterface lists each tree it hands
 * out in m_interfaces; SetSpec walks that list, RemoveInterface takes a tree out, and the
 * destructor detaches the trees that are left. Loading runs from LoadSpecDirPlugins through
 * CreatePluginsFromSpecDirs, which makes unregistered plug-ins, to the plug-in database, which
 * must be initialised first. A plug-in's name doubles as its file name, so writing and loading
 * apply the same IsSafeFileName test.
 */
#include "tree/LcOpUserSelectionTreePlugin.h"

#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>

#include "error/LcUComponent.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFile.h"
#include "file/LcUSysFileHandle.h"
#include "string/LcUStringBuffer.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpUserSelectionTreeInterface.h"

namespace
{

LcUComponent s_component;

constexpr LcUWideLiteral kSpecFolder(u"TreeSpec");
constexpr LcUWideLiteral kSpecExt(u".spc");
// The application's folder in the user's data folder when the program has
// not named one.
constexpr LcUWideLiteral kAppFolder(u"tarnwick");

} // namespace

LcOpUserSelectionTreePlugin::LcOpUserSelectionTreePlugin(const char *name)
    : LcOpSelectionTreePlugin(0, name, 1)
{}

LcOpUserSelectionTreePlugin::LcOpUserSelectionTreePlugin(unsigned caps, const char *name, int version)
    : LcOpSelectionTreePlugin(caps, name, version)
{}

LcOpUserSelectionTreePlugin::LcOpUserSelectionTreePlugin(const LcOpUserSelectionTreePlugin &other)
    : LcOpSelectionTreePlugin(other), m_spec(other.m_spec)
{}

LcOpUserSelectionTreePlugin &LcOpUserSelectionTreePlugin::operator=(const LcOpUserSelectionTreePlugin &other)
{
    if (this != &other) {
        LcOpSelectionTreePlugin::operator=(other);
        m_spec = other.m_spec;
    }
    return *this;
}

LcOpUserSelectionTreePlugin::~LcOpUserSelectionTreePlugin()
{
    LcUPtrVector<LcOpUserSelectionTreeInterface> trees;
    // The list is emptied before any tree is touched, so a RemoveInterface call arriving during
    // the loop finds nothing to erase and cannot shift the entries being walked.
    trees.Swap(m_interfaces);
    for (int i = 0; i < trees.Size(); ++i)
        if (trees[i]->GetCreator() == this)
            trees[i]->SetCreatorInternal(nullptr);
}

LcOpSelectionTreePlugin::SubType LcOpUserSelectionTreePlugin::GetSubType() const
{
    return eSUBTYPE_USER_DEFINED;
}

int LcOpUserSelectionTreePlugin::IsA(const LcOpPlugin *plugin)
{
    // The base test has to come first: the cast to LcOpSelectionTreePlugin is only valid once it
    // has passed, and GetSubType is called through that cast.
    return LcOpSelectionTreePlugin::IsA(plugin) &&
                   static_cast<const LcOpSelectionTreePlugin *>(plugin)->GetSubType() == eSUBTYPE_USER_DEFINED
               ? 1
               : 0;
}

void LcOpUserSelectionTreePlugin::SetSpec(const LcOpUserSelectionTreeSpec &spec)
{
    m_spec = spec;
    for (int i = 0; i < m_interfaces.Size(); ++i)
        m_interfaces[i]->SetSpec(m_spec);
}

void LcOpUserSelectionTreePlugin::RemoveInterface(LcOpUserSelectionTreeInterface *tree)
{
    // A tree that is not listed gives a negative index and the call does nothing, as for a tree
    // that ICreateInterface could not list.
    const int index = m_interfaces.Find(tree);
    if (index >= 0)
        m_interfaces.Erase(m_interfaces.Begin() + index);
}

void LcOpUserSelectionTreePlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(m_spec.GetUserString().GetString());
}

LcOpSelectionTreeInterface *LcOpUserSelectionTreePlugin::ICreateInterface(LcOpState *state,
                                                                          int selectionParts)
{
    if (!state)
        return nullptr;
    LcOpUserSelectionTreeInterface *tree = new (std::nothrow)
        LcOpUserSelectionTreeInterface(m_spec, state, selectionParts ? LcOpPluginEnum::ePART_SELECTION : 0u);
    // A tree that cannot be listed is not handed out: SetSpec would not reach it, and the
    // destructor could not clear its creator.
    if (tree && !m_interfaces.PushBack(tree)) {
        delete tree;
        return nullptr;
    }
    return tree;
}

void LcOpUserSelectionTreePlugin::GetAppSpecDir(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    // Cleared first so that a failed lookup leaves an empty string, which WriteSpecToAppSpecDir
    // and CreatePluginsFromSpecDirs both test for.
    out->SetString(nullptr);
    LcUWideStringBuffer base;
    const unsigned short *user = LcUResource::GetDataSearchDir(LcUResource::eSearchUser);
    if (!LcUWideString::IsEmpty(user))
        base.SetString(user);
    else if (!LcUResource::FindCSIDLDir(LcUResource::eCSIDLAppData, kAppFolder, &base))
        return;
    LcUSysFile::PushPathW(base.GetString(), kSpecFolder, out);
}

void LcOpUserSelectionTreePlugin::GetInstalledSpecDir(LcUWideStringBuffer *out)
{
    if (!out)
        return;
    const LcUWideString dir = LcOpDB::GetPluginDir();
    if (LcUWideString::IsEmpty(dir.GetString())) {
        out->SetString(nullptr);
        return;
    }
    LcUSysFile::PushPathW(dir.GetString(), kSpecFolder, out);
}

void LcOpUserSelectionTreePlugin::GetAppSpecFileExt(LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(kSpecExt);
}

int LcOpUserSelectionTreePlugin::IsSafeFileName(const char *name)
{
    // Refusing a leading dot also rules out "." and "..", which name folders.
    if (!name || !name[0] || name[0] == '.')
        return 0;
    int bytes = 0;
    for (const char *c = name; *c; ++c, ++bytes) {
        // Taken as unsigned because the bytes of a non-ASCII UTF-8 character are 0x80 or more; as
        // signed char they would be negative and fail the test against 0x20.
        const unsigned char u = (unsigned char)*c;
        if (u < 0x20 || u == 0x7F || u == '/' || u == '\\')
            return 0;
    }
    // The 4 is the length of ".spc" in bytes. A name of 251 bytes gives 255 and passes; one of 252
    // gives 256 and is refused. The count is of UTF-8 bytes, not characters.
    return bytes + 4 <= kMaxFileNameBytes ? 1 : 0;
}

int LcOpUserSelectionTreePlugin::WriteSpecToAppSpecDir() const
{
    const char *name = GetName();
    if (!IsSafeFileName(name))
        return 0;
    LcUWideStringBuffer dir, file, path;
    GetAppSpecDir(&dir);
    if (dir.IsEmpty() || !LcUSysFile::ExistsW(dir.GetString()))
        return 0;
    // A name that is not valid UTF-8 has no file name.
    if (!file.SetFromUTF8String(name) || file.IsEmpty())
        return 0;
    file.Append(kSpecExt);
    LcUSysFile::PushPathW(dir.GetString(), file.GetString(), &path);
    return m_spec.WriteContents(path.GetString());
}

int LcOpUserSelectionTreePlugin::LoadSpecDirPlugins()
{
    if (!LcOpDB::IsInitialised())
        return 0;
    LcUWideStringBuffer userDir, installedDir;
    GetAppSpecDir(&userDir);
    GetInstalledSpecDir(&installedDir);
    std::vector<LcOpUserSelectionTreePlugin *> trees;
    CreatePluginsFromSpecDirs(userDir.GetString(), installedDir.GetString(), &trees);
    int registered = 0;
    for (LcOpUserSelectionTreePlugin *tree : trees) {
        // Each plug-in ends with one owner: the database when LoadPlugin succeeds, otherwise it is
        // deleted here. The name is looked up first, so a plug-in already registered wins over a
        // file of the same name.
        if (!LcOpDB::GetPluginByName(tree->GetName()) && LcOpDB::LoadPlugin(tree, LcOpDB::eLOAD_DEFAULT))
            ++registered;
        else
            delete tree;
    }
    return registered;
}

int LcOpUserSelectionTreePlugin::CreatePluginsFromSpecDirs(const unsigned short *userDir,
                                                           const unsigned short *installedDir,
                                                           std::vector<LcOpUserSelectionTreePlugin *> *out)
{
    if (!out)
        return 0;
    int made = 0;
    // Names that have already produced a plug-in, shared by both passes of the folder loop; this
    // is what lets the user's folder, which comes first, hide an installed file.
    std::set<std::string> taken;
    LcUWideStringBuffer ext, name, path;
    GetAppSpecFileExt(&ext);
    const int extLength = ext.GetLength();
    for (const unsigned short *dir : {userDir, installedDir}) {
        if (LcUWideString::IsEmpty(dir))
            continue;
        LcUSysDirHandle *listing = LcUSysFile::OpenDirW(dir);
        if (!listing)
            continue;
        // The names of the folder's specification files, without the
        // extension, in byte order so that the plug-ins come in a fixed order.
        std::vector<std::string> names;
        for (; listing->IsValid(); listing->Next()) {
            LcUSysFileHandle *entry = listing->OpenFile();
            if (!entry)
                continue;
            // Everything needed from the entry is read before it is closed, and it is closed
            // before the tests, so that no skipped entry leaves a handle open.
            const int isDir = entry->IsDirectory();
            name.SetString(nullptr);
            entry->GetNameW(&name);
            LcUSysFile::CloseFile(entry);
            // The length test keeps the pointer arithmetic inside the name and drops a file called
            // just ".spc". For "a.spc" the length is 5, the comparison starts at 5 - 4 = 1, and
            // the stem is "a".
            if (isDir || name.GetLength() <= extLength ||
                !LcUWideString::Equal(name.GetString() + name.GetLength() - extLength, ext.GetString()))
                continue;
            LcUWideStringBuffer stem;
            stem.SetString(name.GetString(), name.GetLength() - extLength);
            LcUStringBuffer utf8;
            LcUWideString::ExtractUTF8String(stem.GetString(), &utf8);
            if (utf8.GetString() && IsSafeFileName(utf8.GetString()))
                names.push_back(utf8.GetString());
        }
        LcUSysFile::CloseDir(listing);
        std::sort(names.begin(), names.end());
        for (const std::string &stem : names) {
            if (taken.count(stem))
                continue;
            name.SetFromUTF8String(stem.c_str());
            name.Append(ext.GetString());
            LcUSysFile::PushPathW(dir, name.GetString(), &path);
            // Only regular files: opening a pipe or a device could block.
            LcUStringBuffer native;
            LcUWideString::ExtractUTF8String(path.GetString(), &native);
            // stat follows symbolic links, so a link to a regular file is accepted and a link to a
            // pipe is not.
            struct stat info;
            if (!native.GetString() || stat(native.GetString(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            LcOpUserSelectionTreeSpec spec;
            if (!spec.ReadContents(path.GetString()))
                continue;
            LcOpUserSelectionTreePlugin *plugin =
                new (std::nothrow) LcOpUserSelectionTreePlugin(stem.c_str());
            if (!plugin)
                continue;
            plugin->SetSpec(spec);
            out->push_back(plugin);
            // Marked only after the plug-in exists: if the user's "a.spc" fails to read, the
            // installed "a.spc" still gets its turn.
            taken.insert(stem);
            ++made;
        }
    }
    return made;
}

int LcOpUserSelectionTreePlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpUserSelectionTreePlugin", __FILE__);
    // Only the first start goes on to start the base class; a later one returns 0, which here
    // means already started rather than failed.
    if (!start.IsFirst())
        return 0;
    LcOpSelectionTreePlugin::Initialise();
    return 1;
}

int LcOpUserSelectionTreePlugin::Terminate()
{
    // The base class is stopped only when the component reports that it has really ended, which
    // mirrors the first-start test in Initialise.
    if (!s_component.Terminate())
        return 0;
    LcOpSelectionTreePlugin::Terminate();
    return 1;
}

int LcOpUserSelectionTreePlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
