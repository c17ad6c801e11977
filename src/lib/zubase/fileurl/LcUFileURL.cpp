// LcUFileURL: the object forwards to its manager; the class-level services
// classify names, query sizes, resolve URLs into local files and re-base
// relative references.
#include "fileurl/LcUFileURL.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "action/LcUActionQueue.h"
#include "chunk/LcUProgress.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURLCacheFile.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLHttp.h"
#include "fileurl/LcUFileURLManager.h"
#include "fileurl/LcUFileURLTestEngine.h"
#include "fileurl/LcUResolvedURL.h"
#include "fileurl/LcUURL.h"
#include "paging/LcUPage.h"
#include "platform/LcUSysFilePosix.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Sorts names into local, remote and other, and turns them into sizes, local files or re-based
// references. CrackURL makes the choice; GetURLSize, CheckURLCanOpen and ResolveURL start from it,
// then take LocalPath for files or CanonicalURL and LcUFileURLHttp for remote names. Reading and
// writing go through an LcUFileURL object, which hands each call to the manager it owns. The state
// shared by all objects is this component record and the remote switch below.
LcUComponent s_component;
// Read by CrackURL on each call: while it is 0, http and https names are classed as eOTHER, so
// sizing, checking and resolving them fail without a request.
std::atomic<int> s_remote_enabled{1};
constexpr size_t kMaxCanonical = 256;
constexpr size_t kMaxCombined = 260;

std::string Narrow(const unsigned short *text)
{
    return LcUSysFilePosix::ToNative(text);
}

void Wide(const std::string &text, LcUWideStringBuffer *out)
{
    LcUSysFilePosix::FromNative(text.c_str(), out);
}

int HasColon(const unsigned short *name)
{
    for (const unsigned short *p = name; *p; ++p)
        if (*p == ':')
            return 1;
    return 0;
}

// "C:\..." or "C:/...": a path with a drive letter, which a canonicaliser
// takes as a file name rather than a URL of scheme "c".
int IsDrivePath(const std::string &s)
{
    // The separator is required: "c:/a.txt" is a drive path, but "c:a.txt" is not and is parsed as
    // a URL.
    return s.size() >= 3 && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z')) && s[1] == ':' &&
           (s[2] == '\\' || s[2] == '/');
}

// Turns "a%20b" into "a b" in one pass, so decoded text is not decoded again: "%2520" gives "%20".
// A "%" with fewer than two characters after it is copied as it stands, as in "50%2".
std::string PercentDecode(const std::string &s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            int v = 0;
            if (sscanf(s.substr(i + 1, 2).c_str(), "%2x", &v) == 1) {
                r += char(v);
                // Steps over the two digits; the loop's own increment steps over the "%".
                i += 2;
                continue;
            }
        }
        r += s[i];
    }
    return r;
}

// Each output may be null, so callers ask only for the parts they need.
void SetParts(LcUStringBuffer *scheme, LcUStringBuffer *host, LcUStringBuffer *path, const char *s,
              const char *h, const char *p)
{
    if (scheme)
        scheme->SetString(s);
    if (host)
        host->SetString(h);
    if (path)
        path->SetString(p);
}

void ReplaceAll(std::string *s, const std::string &what, const std::string &with)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, because an empty text is
    // found at every position.
    for (size_t at = s->find(what); at != std::string::npos; at = s->find(what, at + with.size()))
        s->replace(at, what.size(), with);
}

// Normal form of a name for re-basing: no scheme prefixes, "/" as the one
// separator, and absolute (a leading "/" stands in for a drive).
std::string Normalise(const unsigned short *name)
{
    std::string s = Narrow(name);
    ReplaceAll(&s, "https://", "");
    ReplaceAll(&s, "http://", "");
    ReplaceAll(&s, "file://", "");
    ReplaceAll(&s, "\\", "/");
    if (s.empty() || s[0] != '/')
        s = "/" + s;
    return s;
}

} // namespace

// Component.

int LcUFileURL::Initialise()
{
    LcUComponent::Start start(&s_component, "LcUFileURL", nullptr);
    // Later calls end here, so the services below are started by the first one only.
    if (!start.IsFirst())
        return 1;
    LcUError::Initialise();
    LcUString::Initialise();
    LcUSysRegistry::Initialise();
    LcUPage::Initialise();
    LcUActionQueue::Initialise();
    LcUFileURLHttp::Initialise();
    // The diagnostic recorder exists only while its test switch is on.
    LcUFileURLTestEngine::CreateEngine();
    return 1;
}

int LcUFileURL::Terminate()
{
    // 0 means there was nothing to stop. When the component reports that this call does not end
    // it, the services keep running and the result is still 1.
    if (!s_component.IsInitialised())
        return 0;
    if (!s_component.Terminate())
        return 1;
    // Services are stopped in the reverse of the order in which Initialise started them.
    LcUFileURLTestEngine::DestroyEngine();
    LcUFileURLHttp::Terminate();
    LcUActionQueue::Terminate();
    LcUPage::Terminate();
    LcUSysRegistry::Terminate();
    LcUString::Terminate();
    return 1;
}

int LcUFileURL::IsInitialised()
{
    return s_component.IsInitialised();
}
LcUComponent *LcUFileURL::GetComponent()
{
    return &s_component;
}

// The object.

LcUFileURL::LcUFileURL() : m_manager(new LcUFileURLManager) {}
// The manager belongs to this object alone, so handles opened through it must not be used after
// this.
LcUFileURL::~LcUFileURL()
{
    delete m_manager;
}

LcUFileURLHandle *LcUFileURL::OpenURL(const unsigned short *name, int flags)
{
    return m_manager->OpenURL(name, flags);
}
void LcUFileURL::CloseURL(LcUFileURLHandle *handle)
{
    m_manager->CloseURL(handle);
}
uint64_t LcUFileURL::GetFileSize(LcUFileURLHandle *handle)
{
    // A null handle is allowed here and in the two queries below, and gives the neutral answer:
    // size 0, not remote, no failure.
    return handle ? handle->GetSize() : 0;
}
int LcUFileURL::IsRemote(LcUFileURLHandle *handle)
{
    return handle ? handle->IsRemote() : 0;
}

int LcUFileURL::GetRemoteFailure(LcUFileURLHandle *handle)
{
    return handle ? handle->GetRemoteFailure() : eREMOTE_OK;
}
void LcUFileURL::PrepareRead(LcUFileURLHandle *h, uint64_t pos, uint32_t len)
{
    m_manager->PrepareRead(h, pos, len);
}
void LcUFileURL::PrepareWrite(LcUFileURLHandle *h, uint64_t pos, uint32_t len)
{
    m_manager->PrepareWrite(h, pos, len);
}
LcUFileURL::EStatus LcUFileURL::TestRead(LcUFileURLHandle *h, uint64_t pos, uint32_t len)
{
    return m_manager->TestRead(h, pos, len);
}
LcUFileURL::EStatus LcUFileURL::TestReadNoWait(LcUFileURLHandle *h, uint64_t pos, uint32_t len)
{
    return m_manager->TestReadNoWait(h, pos, len);
}
LcUFileURL::EStatus LcUFileURL::TestWrite(LcUFileURLHandle *h, uint64_t pos, uint32_t len)
{
    return m_manager->TestWrite(h, pos, len);
}
// The progress argument is ignored here and in Write; the manager receives the other arguments
// unchanged.
LcUFileURL::EStatus LcUFileURL::Read(LcUFileURLHandle *h, EType type, uint64_t pos, void *data, uint32_t len,
                                     LcUProgress *)
{
    return m_manager->Read(h, type, pos, data, len);
}
int LcUFileURL::ReadLocal(LcUFileURLHandle *h, uint64_t pos, void *data, uint32_t len)
{
    return m_manager->ReadLocal(h, pos, data, len);
}
int LcUFileURL::OpenLocalReader(LcUFileURLHandle *h, uint64_t pos, uint64_t len)
{
    return m_manager->OpenLocalReader(h, pos, len);
}
LcUFileURL::EStatus LcUFileURL::Write(LcUFileURLHandle *h, EType type, uint64_t pos, const void *data,
                                      uint32_t len, LcUProgress *)
{
    return m_manager->Write(h, type, pos, data, len);
}
void LcUFileURL::EndAppend(LcUFileURLHandle *h)
{
    m_manager->EndAppend(h);
}
void LcUFileURL::CancelPreparedRequests(LcUFileURLHandle *h)
{
    m_manager->CancelPreparedRequests(h);
}
void LcUFileURL::CancelAllPreparedRequests()
{
    m_manager->CancelAllPreparedRequests();
}
int LcUFileURL::Pump()
{
    return m_manager->Pump();
}
int LcUFileURL::OnIdle()
{
    return m_manager->OnIdle();
}
void LcUFileURL::ReadStatusHint(LcUFileURLHandle *h, int64_t n)
{
    m_manager->ReadStatusHint(h, n);
}
void LcUFileURL::FinishedWaiting()
{
    m_manager->FinishedWaiting();
}
int LcUFileURL::WaitForTransfer(unsigned maxMs)
{
    return m_manager->WaitForTransfer(maxMs);
}
void LcUFileURL::GetStatus(LcUFileURLStatusData *data)
{
    m_manager->GetStatus(data);
}
void LcUFileURL::SetStatusCB(LcUFileURLStatusCB *cb)
{
    m_manager->SetStatusCB(cb);
}
void LcUFileURL::ThrottledUpdateStatus(EUpdateType type, int force)
{
    m_manager->ThrottledUpdateStatus(type, force);
}

// Names.

int LcUFileURL::IsRemoteEnabled()
{
    return s_remote_enabled.load();
}
void LcUFileURL::SetRemoteEnabled(int enabled)
{
    s_remote_enabled.store(enabled ? 1 : 0);
}

// Tests run from cheap to costly: no colon, then a leading "/" or drive letter, then parsing as a
// URL. The outputs are filled before the first test, so a name that is null, plain or cannot be
// parsed reports scheme "file" with empty host and path. For a plain file name the path must
// therefore be taken from LocalPath.
LcUFileURL::ECrackURLType LcUFileURL::CrackURL(const unsigned short *name, LcUStringBuffer *scheme,
                                               LcUStringBuffer *host, LcUStringBuffer *path)
{
    SetParts(scheme, host, path, "file", "", "");
    if (!name)
        return eOTHER;
    if (!HasColon(name))
        return eLOCAL;
    std::string text = Narrow(name);
    // An absolute path or a drive path is a file name, whatever colons it holds.
    if (text[0] == '/' || IsDrivePath(text))
        return eLOCAL;
    std::string canonical;
    LcUURL::Parts parts;
    if (!LcUURL::Canonicalize(text, &canonical, kMaxCanonical) || !LcUURL::Split(canonical, &parts) ||
        parts.m_scheme.size() > kMaxCanonical || parts.m_host.size() > kMaxCanonical ||
        parts.m_path.size() > kMaxCanonical)
        return eOTHER;
    // The parts are stored before the remote switch is looked at, so an http name still reports
    // "http" when the result is eOTHER. CalculateURLName compares schemes and relies on this.
    SetParts(scheme, host, path, parts.m_scheme.c_str(), parts.m_host.c_str(), parts.m_path.c_str());
    if (parts.m_scheme == "file")
        return eLOCAL;
    if (IsRemoteEnabled() && (parts.m_scheme == "http" || parts.m_scheme == "https"))
        return eREMOTE;
    return eOTHER;
}

// Gives the UTF-8 file path of a name, which must not be null. CrackURL also calls a file URL with
// a foreign host eLOCAL, but here only an empty host or "localhost" is accepted, so callers must
// check the result even after eLOCAL.
int LcUFileURL::LocalPath(const unsigned short *name, std::string *out)
{
    std::string text = Narrow(name);
    // Plain paths are taken literally: "a%20b.txt" keeps its "%20", while a file URL with the path
    // "/a%20b.txt" gives "/a b.txt".
    if (!HasColon(name) || text[0] == '/' || IsDrivePath(text)) {
        *out = text;
        return 1;
    }
    LcUURL::Parts parts;
    std::string canonical;
    if (!LcUURL::Canonicalize(text, &canonical, kMaxCanonical) || !LcUURL::Split(canonical, &parts) ||
        parts.m_scheme != "file" || (!parts.m_host.empty() && parts.m_host != "localhost"))
        return 0;
    *out = PercentDecode(parts.m_path);
    return !out->empty();
}

int LcUFileURL::CanonicalURL(const unsigned short *name, std::string *out)
{
    return LcUURL::Canonicalize(Narrow(name), out, kMaxCanonical);
}

// Both outputs are optional and are cleared first, so a failure leaves them 0. Local names must be
// regular files; a folder or a device gives 0.
int LcUFileURL::GetURLSize(const unsigned short *name, uint64_t *size, int *readOnly)
{
    if (size)
        *size = 0;
    if (readOnly)
        *readOnly = 0;
    ECrackURLType kind = CrackURL(name);
    if (kind == eLOCAL) {
        std::string local;
        struct stat st;
        if (!LocalPath(name, &local) || stat(local.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return 0;
        if (size)
            *size = uint64_t(st.st_size);
        // Looks at the owner's write bit only: mode 0444 gives 1 and 0644 gives 0, whoever runs
        // the process. Remote names leave the flag at 0.
        if (readOnly)
            *readOnly = (st.st_mode & S_IWUSR) == 0;
        return 1;
    }
    if (kind == eREMOTE) {
        std::string url;
        uint64_t s = 0;
        if (!CanonicalURL(name, &url) || !LcUFileURLHttp::QuerySize(url.c_str(), &s))
            return 0;
        if (size)
            *size = s;
        return 1;
    }
    return 0;
}

int LcUFileURL::CheckURLCanOpen(const unsigned short *name, LcUProgress *)
{
    ECrackURLType kind = CrackURL(name);
    if (kind == eLOCAL) {
        std::string local;
        if (!LocalPath(name, &local))
            return 0;
        LcUWideStringBuffer wide;
        Wide(local, &wide);
        return LcUSysFile::CanReadW(wide.GetString());
    }
    if (kind == eREMOTE) {
        uint64_t size = 0;
        // A remote name counts as openable when its size can be queried, so this branch sends a
        // request and can take time.
        return GetURLSize(name, &size);
    }
    return 0;
}

// Reports the last remote error as "url: description". No error and a cancelled transfer both give
// 0 with an empty, not null, text. With a null out only the result is given.
int LcUFileURL::GetLastRemoteFailure(LcUWideStringBuffer *out)
{
    std::string url;
    uint64_t elapsedMs = 0;
    const int error = LcUFileURLHttp::GetLastError(&url, &elapsedMs);
    if (out)
        out->SetString(reinterpret_cast<const unsigned short *>(u""));
    if (error == 0 || LcUFileURLHttp::IsCancelError(error))
        return 0;
    if (out)
        Wide(url + ": " + LcUFileURLHttp::DescribeError(error, elapsedMs), out);
    return 1;
}

// Finds a local file that holds the contents of name, downloading it when remote. The caller owns
// the result and hands it to CloseResolvedURL; null means failure.
LcUResolvedURL *LcUFileURL::ResolveURL(const unsigned short *name, int useCache, LcUProgress *progress)
{
    uint64_t size = 0;
    ECrackURLType kind = CrackURL(name);
    // The size itself is not used further: the query serves as an existence test that stops
    // missing files and failing URLs before any file is created.
    if (kind == eOTHER || !GetURLSize(name, &size))
        return nullptr;
    LcUWideStringBuffer path;
    if (kind == eLOCAL) {
        std::string local;
        if (!LocalPath(name, &local))
            return nullptr;
        Wide(local, &path);
    } else {
        std::string url, target, part;
        if (!CanonicalURL(name, &url))
            return nullptr;
        int fd = -1;
        // useCache decides where the download lands, not whether DownloadFile is called. The
        // cached form writes to a part file first and moves it to the target when complete.
        if (useCache) {
            if (!LcUFileURLCacheFile::CachePath(url, &target))
                return nullptr;
            fd = LcUFileURLCacheFile::CreatePartFile(target, &part);
        } else
            fd = LcUFileURLCacheFile::CreateTemp(url, 0, &part);
        if (fd < 0)
            return nullptr;
        int ok = LcUFileURLHttp::DownloadFile(url.c_str(), fd, progress);
        // close stands first so that it runs even after a failed download; with the operands
        // swapped the descriptor would leak. An error from close also fails the download.
        ok = close(fd) == 0 && ok;
        // Renaming only after a complete download means that a failed one leaves an existing
        // target untouched.
        if (ok && useCache)
            ok = rename(part.c_str(), target.c_str()) == 0;
        else if (ok)
            target = part;
        if (!ok) {
            // Also reached when the rename failed, so no part file stays behind on these paths.
            unlink(part.c_str());
            return nullptr;
        }
        Wide(target, &path);
    }
    if (!LcUSysFile::ExistsW(path.GetString()))
        return nullptr;
    // Only an uncached download is marked private, which is what lets CloseResolvedURL delete it.
    return new LcUResolvedURL(path.GetString(), kind == eREMOTE && !useCache);
}

// Resolves through the cache because the file has to outlive the resolved object: only its path is
// handed out.
int LcUFileURL::ResolveURLName(const unsigned short *name, LcUWideStringBuffer *out, LcUProgress *progress)
{
    LcUResolvedURL *resolved = ResolveURL(name, 1, progress);
    if (!resolved)
        return 0;
    if (out)
        out->SetString(resolved->GetPath());
    // Deletes the object, so the path has to be taken from it first; the 0 leaves the file in
    // place.
    CloseResolvedURL(resolved, 0);
    return 1;
}

void LcUFileURL::CloseResolvedURL(LcUResolvedURL *resolved, int removeFile)
{
    if (!resolved)
        return;
    // The user's own files and cached files stay even when removeFile is set.
    if (removeFile && resolved->IsPrivateDownload())
        unlink(Narrow(resolved->GetPath()).c_str());
    delete resolved;
}

// Moves a reference along with its document. With oldBase "/docs/main.x", name "/docs/img/p.png"
// and newBase "/new/main.x", the relative part is "img/p.png" and the result "/new/img/p.png". The
// result is 1 on every path, so it does not tell whether the name was changed.
int LcUFileURL::CalculateURLName(const unsigned short *oldBase, const unsigned short *name,
                                 const unsigned short *newBase, LcUWideStringBuffer *out)
{
    if (!out)
        return 1;
    // Sets the fallback first: the early returns below leave the unchanged name in out.
    out->SetString(name);
    if (!name || !oldBase || !oldBase[0])
        return 1;
    LcUStringBuffer nameScheme, oldScheme, newScheme;
    CrackURL(name, &nameScheme);
    CrackURL(oldBase, &oldScheme);
    // oldBase stands in for a null newBase so that there is a scheme to read; the name is then
    // left unchanged further down.
    CrackURL(newBase ? newBase : oldBase, &newScheme);
    // A reference of another scheme does not move with the document. "http" and "https" count as
    // different here.
    if (!nameScheme.Equal(oldScheme.GetString()))
        return 1;
    LcUWideStringBuffer normName, normOld, oldFolder, relative;
    Wide(Normalise(name), &normName);
    Wide(Normalise(oldBase), &normOld);
    LcUSysFile::PopPathW(normOld.GetString(), &oldFolder);
    if (oldFolder.IsNull())
        return 1;
    LcUSysFile::MakeRelativeW(oldFolder.GetString(), normName.GetString(), &relative);
    if (relative.IsNull() || relative.IsEmpty() || !newBase)
        return 1;
    std::string rel = Narrow(relative.GetString());
    if (!oldScheme.Equal("file"))
        ReplaceAll(&rel, "\\", "/");
    if (newScheme.Equal("file")) {
        std::string local;
        if (!LocalPath(newBase, &local))
            return 1;
        LcUWideStringBuffer wideBase, folder, absolute;
        Wide(local, &wideBase);
        LcUSysFile::PopPathW(wideBase.GetString(), &folder);
        // A new base without an absolute folder gives null here, and the name stays as it was.
        LcUSysFile::MakeAbsoluteW(folder.GetString(), relative.GetString(), &absolute);
        if (!absolute.IsNull())
            out->SetString(absolute.GetString());
        return 1;
    }
    std::string combined;
    ReplaceAll(&rel, "\\", "/");
    // A combination that fails is treated as empty, which leads to the fallback at the end.
    if (!LcUURL::Combine(Narrow(newBase), rel, &combined, kMaxCombined))
        combined.clear();
    ReplaceAll(&combined, "file://", "");
    LcUWideStringBuffer result;
    Wide(combined, &result);
    // The combined name is used only if it can be opened. For a remote base this sends a request,
    // and while remote access is off it fails, so the fallback is taken.
    if (!combined.empty() && CheckURLCanOpen(result.GetString())) {
        out->SetString(result.GetString());
        return 1;
    }
    std::string base = Narrow(newBase);
    size_t slash = base.rfind('/');
    LcUWideStringBuffer fileName;
    LcUSysFile::RemovePathnameW(name, &fileName);
    Wide(base.substr(0, slash == std::string::npos ? 0 : slash + 1) + Narrow(fileName.GetString()), out);
    return 1;
}

int LcUFileURL::CalculateURLDisplayName(const unsigned short *name, LcUWideStringBuffer *out)
{
    if (!out)
        return 0;
    out->SetString(name);
    if (!name)
        return 0;
    LcUWideStringBuffer norm, folder, relative;
    Wide(Normalise(name), &norm);
    LcUSysFile::PopPathW(norm.GetString(), &folder);
    if (folder.IsNull() || folder.IsEmpty())
        return 1;
    LcUSysFile::MakeRelativeW(folder.GetString(), norm.GetString(), &relative);
    if (!relative.IsNull() && !relative.IsEmpty())
        out->SetString(relative.GetString());
    return 1;
}
