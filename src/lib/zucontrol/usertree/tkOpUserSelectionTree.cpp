/*
 * Backs the script objects for a user selection tree specification and for the plug-in that holds
 * one. Members run their work inside Guard, take a scoped lock before WriteKernel when they go
 * through it, and raise LcOcomErr when an allocation, a path or a save fails. Specifications cross
 * between the two objects as copies: GetTreeSpec hands out a wrapper that owns its copy, and
 * changes to it reach the plug-in only through SetTreeSpec. Saving to a path the script names goes
 * through IsWritablePath, which confines it to the user's data folder unless a process-wide switch
 * lifts that limit.
 */
#include "usertree/tkOpUserSelectionTree.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <new>
#include <string>

#include "find/tkOpUserFindSpec.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
const OLECHAR kNoText[] = {0};

// Shared by all wrappers in the process, hence atomic. It starts false, so saving is confined to
// the user's data folder until SetAnyPathAllowed(true).
std::atomic<bool> s_any_path_allowed{false};

// Turns a null BSTR, which is what SysAllocString returns when memory runs out, into an exception.
// Callers wrap the right-hand side of an assignment in it, so on failure their result is left
// unassigned.
BSTR Checked(BSTR text)
{
    if (!text)
        throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
    return text;
}

// The folder `path` names with every link and "." or ".." resolved; empty
// when it does not exist or is no folder.
std::string RealFolder(const std::string &path)
{
    char resolved[PATH_MAX];
    struct stat info;
    // realpath also fails on an empty string, so an unknown folder passed as "" comes back as ""
    // and IsWritablePath refuses it.
    if (!realpath(path.c_str(), resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        return std::string();
    return resolved;
}

// Whether the resolved folder `folder` is `base` or lies inside it.
bool IsInside(const std::string &folder, const std::string &base)
{
    if (folder == base)
        return true;
    // The slash keeps a sibling with the same prefix out: with base "/data/user", the folder
    // "/data/user2" is compared with "/data/user/" and fails at its last character. The root
    // already ends in a slash; adding another would match nothing.
    const std::string inside = base == "/" ? base : base + "/";
    return folder.compare(0, inside.size(), inside) == 0;
}

// Null and empty text both give an empty string, so callers need no null check of their own.
std::string Utf8(const unsigned short *text)
{
    if (LcUWideString::IsEmpty(text))
        return std::string();
    LcUStringBuffer utf8;
    LcUWideString::ExtractUTF8String(text, &utf8);
    return utf8.GetString() ? utf8.GetString() : "";
}
} // namespace

// ---------------------------------------------------------------------------
// The specification

void tkOpUserSelectionTreeSpec::DeleteOwned(LcOpUserSelectionTreeSpec *spec)
{
    if (!spec)
        return;
    // This is a reference into spec, and the detach calls use its elements, so the loop has to
    // finish before the delete below. The parts of a find specification are detached before the
    // specification itself.
    const LcUOwnPtrVector<LcOpUserFindSpec> &specs = spec->GetSpecs();
    for (int i = 0; i < specs.Size(); ++i) {
        tkOpUserFindSpec::DetachParts(specs[i]);
        tkWrapperCore::DetachAll(specs[i], nullptr);
    }
    delete spec;
}

// Affects later IsWritablePath calls in the whole process. Even when allowed, the path still needs
// a proper file name and an existing folder.
void tkOpUserSelectionTreeSpec::SetAnyPathAllowed(bool allowed)
{
    s_any_path_allowed = allowed;
}

bool tkOpUserSelectionTreeSpec::IsAnyPathAllowed()
{
    return s_any_path_allowed;
}

void tkOpUserSelectionTreeSpec::UserDataFolder(LcUWideStringBuffer *out)
{
    // The user's tree folder is "TreeSpec" inside the user's data folder.
    LcUWideStringBuffer trees;
    LcOpUserSelectionTreePlugin::GetAppSpecDir(&trees);
    std::u16string folder;
    for (const unsigned short *c = trees.GetString(); c && *c; ++c)
        folder.push_back(static_cast<char16_t>(*c));
    const std::size_t slash = folder.find_last_of(u'/');
    // "/home/u/app/TreeSpec" gives "/home/u/app". Without a slash, or with the only one in front
    // as in "/TreeSpec", there is no usable parent and the output is set to null, which makes
    // IsWritablePath refuse.
    folder = slash == std::u16string::npos || slash == 0 ? std::u16string() : folder.substr(0, slash);
    out->SetString(folder.empty() ? nullptr : reinterpret_cast<const unsigned short *>(folder.c_str()));
}

// Decides whether SaveToFile may write to path. The file itself need not exist, but its folder
// must, because only an existing folder can be resolved and compared.
bool tkOpUserSelectionTreeSpec::IsWritablePath(const char *path)
{
    if (!path || !*path)
        return false;
    const std::string p(path);
    const std::size_t slash = p.rfind('/');
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // "/a/b/" leaves an empty name, and "." and ".." name folders, so none of them can be a file
    // to write.
    if (name.empty() || name == "." || name == "..")
        return false;
    // "tree" resolves the current folder, "/tree" the root, and "/a/b/tree" the folder "/a/b". The
    // root needs its own case because the text before its slash is empty.
    const std::string folder = RealFolder(slash == std::string::npos ? std::string(".")
                                          : slash == 0               ? std::string("/")
                                                                     : p.substr(0, slash));
    if (folder.empty())
        return false;
    // This comes before the base folder and link checks, so with the switch on neither is applied.
    if (IsAnyPathAllowed())
        return true;
    LcUWideStringBuffer data;
    UserDataFolder(&data);
    const std::string base = RealFolder(Utf8(data.GetString()));
    if (base.empty() || !IsInside(folder, base))
        return false;
    // The file is replaced through a symbolic link of that name (the link
    // stays and names the new file): the file the link finally names must
    // be inside too, and a link that names nothing is refused.
    struct stat info;
    // lstat looks at the link itself, where stat would follow it. A failure here, as for a file
    // not yet created, counts as allowed because the folder has already passed.
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode))
        return true;
    char target[PATH_MAX];
    if (!realpath(path, target))
        return false;
    const std::string t(target);
    const std::size_t cut = t.rfind('/');
    // Both sides are fully resolved, so the comparison is between real folders. A target directly
    // under the root, such as "/t", has its slash at 0 and would otherwise yield an empty folder.
    return IsInside(cut == 0 ? std::string("/") : t.substr(0, cut), base);
}

HRESULT tkOpUserSelectionTreeSpec::put_UserString(BSTR value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // A null text is the empty text; the title ends at its first NUL.
        WriteKernel(write)->SetUserString(value ? value : kNoText);
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreeSpec::get_UserString(BSTR *result)
{
    return Guard([&] {
        const unsigned short *text = ReadKernel()->GetUserString().GetString();
        *result = Checked(SysAllocString(text ? text : kNoText));
        return S_OK;
    });
}

// Top and Bottom are stored as given: what the tree makes of a number
// outside their enumerations is the tree's.
HRESULT tkOpUserSelectionTreeSpec::put_Top(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetTop(static_cast<LcOpUserSelectionTreeSpec::Top>(static_cast<unsigned>(value)));
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreeSpec::get_Top(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(ReadKernel()->GetTop());
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreeSpec::put_Bottom(std::int32_t value)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        WriteKernel(write)->SetBottom(
            static_cast<LcOpUserSelectionTreeSpec::Bottom>(static_cast<unsigned>(value)));
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreeSpec::get_Bottom(std::int32_t *result)
{
    return Guard([&] {
        *result = static_cast<std::int32_t>(ReadKernel()->GetBottom());
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreeSpec::SaveToFile(BSTR filename)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // Taken before the path is looked at, so a wrapper that may not write fails on that ground
        // first, whatever the file name.
        LcOpUserSelectionTreeSpec *spec = WriteKernel(write);
        // The path checked is the path written: a name with a NUL inside,
        // or one that is no valid text, is refused whole.
        std::string path;
        // The order matters: null is ruled out before the conversion reads the text, and a NUL is
        // ruled out before c_str() is used, since the check would otherwise see only the part in
        // front of it.
        if (!filename || !LcAuBstrToUtf8(filename, &path) || path.find('\0') != std::string::npos ||
            !IsWritablePath(path.c_str()))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // Written into a temporary beside the file, synced, then renamed over
        // it: a failed write leaves the old file as it was.
        if (!spec->WriteContents(filename))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreeSpec::UserFindSpecs(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    LcOpUserSelectionTreeSpec *spec = GetKernel();
    if (!spec)
        return E_FAIL;
    // ReadKernel is called for its checks alone and its return value is dropped; the pointer used
    // below is the one from GetKernel.
    HRESULT checked = Guard([&] {
        ReadKernel();
        return S_OK;
    });
    if (checked != S_OK)
        return checked;
    // The collection works on the list inside this specification, not on a copy, and is given this
    // wrapper and its lock as well. Any other outcome of Make is reported as E_FAIL.
    return tkOpUserFindSpecsColl::Make(this, spec, spec->EditSpecs(), GetLockRef(), result) == S_OK ? S_OK
                                                                                                    : E_FAIL;
}

// ---------------------------------------------------------------------------
// The plug-in

bool tkOpUserSelectionTreePlugin::Make(LcOpUserSelectionTreePlugin *plugin, const LcOcomLockRef &lock,
                                       IDispatch **result)
{
    tkOpUserSelectionTreePlugin *w = nullptr;
    if (!plugin || !result || CreateInstance(&w) != S_OK)
        return false;
    // Attached without ownership: the wrapper does not free the plug-in. The reference from
    // CreateInstance passes to the caller through result, which stays untouched when Make returns
    // false.
    w->Attach(plugin, lock, false);
    *result = static_cast<ItkOpUserSelectionTreePlugin *>(w);
    return true;
}

HRESULT tkOpUserSelectionTreePlugin::get_name(BSTR *result)
{
    return Guard([&] {
        // The name is read through WriteKernel, so this getter is subject to the same lock checks
        // as a setter; get_Version does likewise.
        LcOcomScopedLockRef write(GetLockRef());
        const char *name = WriteKernel(write)->GetName();
        BSTR out = nullptr;
        if (!LcAuUtf8ToBstr(name ? name : "", name ? std::char_traits<char>::length(name) : 0, &out))
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        *result = Checked(out);
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreePlugin::get_Version(std::int32_t *result)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        *result = static_cast<std::int32_t>(WriteKernel(write)->GetVersion());
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreePlugin::SetTreeSpec(IDispatch *spec)
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        LcOpUserSelectionTreePlugin *plugin = WriteKernel(write);
        LcOpUserSelectionTreeSpec *given = tkOpUserSelectionTreeSpec::Unwrap(spec, true);
        // Unwrap with true throws for an object of the wrong kind but returns null for a null
        // argument, so null needs this test before the dereference.
        if (!given)
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        // The plug-in and its trees take copies; the script keeps its own.
        plugin->SetSpec(*given);
        return S_OK;
    });
}

HRESULT tkOpUserSelectionTreePlugin::GetTreeSpec(IDispatch **result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    LcOpUserSelectionTreePlugin *plugin = nullptr;
    HRESULT checked = Guard([&] {
        plugin = ReadKernel();
        return S_OK;
    });
    if (checked != S_OK)
        return checked;
    // Copied so that the script's edits leave the plug-in's own specification alone. The nothrow
    // form gives null when the object cannot be allocated, which the test below handles along with
    // a failed CreateInstance.
    LcOpUserSelectionTreeSpec *copy = new (std::nothrow) LcOpUserSelectionTreeSpec(plugin->GetSpec());
    tkOpUserSelectionTreeSpec *w = nullptr;
    if (!copy || tkOpUserSelectionTreeSpec::CreateInstance(&w) != S_OK) {
        // No wrapper owns the copy yet, so it is freed here; deleting null is harmless when the
        // allocation was what failed.
        delete copy;
        return E_FAIL;
    }
    // With true the wrapper takes ownership of the copy, and it shares the plug-in wrapper's lock.
    w->Attach(copy, GetLockRef(), true);
    *result = static_cast<ItkOpUserSelectionTreeSpec *>(w);
    return S_OK;
}

HRESULT tkOpUserSelectionTreePlugin::SaveFileToAppSpecDir()
{
    return Guard([&] {
        LcOcomScopedLockRef write(GetLockRef());
        // The script supplies no path here, so IsWritablePath is not involved; a false result
        // becomes an error as in SaveToFile.
        if (!WriteKernel(write)->WriteSpecToAppSpecDir())
            throw LcOcomErr(LcOcomErr::eUNSPECIFIC, 0);
        return S_OK;
    });
}
