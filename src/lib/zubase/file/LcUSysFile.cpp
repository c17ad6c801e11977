// The file-system layer: path arithmetic on UTF-16 texts, files, folders,
// listings, temporary names and files, and the auto-delete folder.

#include "file/LcUSysFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <wctype.h>

#include "error/LcUError.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFileHandle.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

typedef std::u16string Text;

const char16_t kAutoDeleteKey[] = u"*AUTODELETE*";
const char kAutoDeleteFolder[] = "Tarnwick_AutoDelete";

// The override temporary folder; empty when not set.
unsigned short s_temp_dir[LcUSysFile::kMaxOverrideTempDir + 1];

bool IsSep(char16_t c)
{
    return c == u'/' || c == u'\\';
}

const unsigned short *Raw(const Text &t)
{
    return reinterpret_cast<const unsigned short *>(t.c_str());
}

Text Str(const unsigned short *p)
{
    return p ? Text(reinterpret_cast<const char16_t *>(p)) : Text();
}

bool IsEmpty(const unsigned short *p)
{
    return !p || !*p;
}

void Out(LcUWideStringBuffer *out, const Text &t)
{
    if (out)
        out->SetString(Raw(t), int(t.size()));
}

void OutNull(LcUWideStringBuffer *out)
{
    if (out)
        out->SetString(nullptr);
}

// Copies a text that may be null.
void OutCopy(LcUWideStringBuffer *out, const unsigned short *p)
{
    if (!p)
        OutNull(out);
    else
        Out(out, Str(p));
}

char16_t Fold(char16_t c)
{
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    if (c >= 0xD800 && c <= 0xDFFF)
        return c;
    return char16_t(towlower(wint_t(c)));
}

bool SameFolded(const Text &a, const Text &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

size_t LastSep(const Text &t)
{
    for (size_t i = t.size(); i > 0; --i)
        if (IsSep(t[i - 1]))
            return i - 1;
    return Text::npos;
}

// Index of the "." that starts the extension of the last part, or npos.
size_t ExtensionDot(const Text &t)
{
    size_t dot = t.rfind(u'.');
    if (dot == Text::npos)
        return dot;
    size_t sep = LastSep(t);
    return (sep != Text::npos && sep > dot) ? Text::npos : dot;
}

// The parent of a path, or false when it has none.
bool Parent(const Text &p, Text *parent)
{
    size_t n = p.size();
    if (n < 2)
        return false;
    size_t i = n - 1;
    while (i > 0 && IsSep(p[i]))
        --i;
    if (i == 0 && IsSep(p[0]))
        return false; // only separators: the root
    while (i > 0 && !IsSep(p[i]))
        --i;
    if (i == 0) {
        if (!IsSep(p[0]))
            return false;
        *parent = u"/";
        return true;
    }
    size_t j = i;
    while (j > 0 && IsSep(p[j - 1]))
        --j;
    *parent = j == 0 ? Text(u"/") : p.substr(0, j);
    return true;
}

void SplitParts(const Text &p, std::vector<Text> *parts)
{
    size_t i = 0;
    while (i < p.size()) {
        while (i < p.size() && IsSep(p[i]))
            ++i;
        size_t start = i;
        while (i < p.size() && !IsSep(p[i]))
            ++i;
        if (i > start)
            parts->push_back(p.substr(start, i - start));
    }
}

// Applies the parts of a path to a stack of folders below the root: "." is
// skipped and ".." goes up, but never above the root.
void ApplyParts(const Text &p, std::vector<Text> *stack)
{
    std::vector<Text> parts;
    SplitParts(p, &parts);
    for (const Text &part : parts) {
        if (part == u".")
            continue;
        if (part == u"..") {
            if (!stack->empty())
                stack->pop_back();
            continue;
        }
        stack->push_back(part);
    }
}

Text JoinAbsolute(const std::vector<Text> &stack)
{
    if (stack.empty())
        return u"/";
    Text out;
    for (const Text &part : stack) {
        out.push_back(u'/');
        out += part;
    }
    return out;
}

std::string Native(const unsigned short *p)
{
    return LcUSysFilePosix::ToNative(p);
}
std::string Native(const Text &t)
{
    return LcUSysFilePosix::ToNative(Raw(t));
}

Text Wide(const std::string &s)
{
    Text t;
    LcUSysFilePosix::FromNative(s.c_str(), &t);
    return t;
}

// The first time this process uses the temporary folder base, the scratch
// files that earlier versions left in it and in its auto-delete folder (they
// had no per-process folder) go, when their process has ended.
void RemoveStaleScratchFilesOnce(const std::string &base)
{
    static std::mutex lock;
    static std::vector<std::string> done;
    std::lock_guard<std::mutex> guard(lock);
    for (const std::string &folder : done)
        if (folder == base)
            return;
    done.push_back(base);
    LcUSysFilePosix::RemoveStaleScratchFiles(base, LcUSysFilePosix::kStaleScratchAgeSeconds);
    LcUSysFilePosix::RemoveStaleScratchFiles(base + "/" + kAutoDeleteFolder,
                                             LcUSysFilePosix::kStaleScratchAgeSeconds);
}

// The folder that the temporary-file operations use for dir (see
// LcUSysFile::GetTempDir); false when it does not exist or cannot be made.
// The folder of the temporary-file operations (see GetTempDir). The
// auto-delete folder is this process's own folder inside the shared
// "Tarnwick_AutoDelete" (LcUSysFilePosix::ProcessTempDir), so that one
// process's clean-up never takes another's files and a killed process's
// files go at the next start; with shared, the shared folder itself.
bool ResolveTempDir(const unsigned short *dir, std::string *folder, bool shared = false)
{
    Text requested = Str(dir);
    bool autoDelete = requested == kAutoDeleteKey;
    struct stat st;
    if (!requested.empty() && !autoDelete) {
        *folder = Native(requested);
    } else if (s_temp_dir[0] && stat(Native(s_temp_dir).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *folder = Native(s_temp_dir);
        while (folder->size() > 1 && folder->back() == '/')
            folder->pop_back();
    } else if (!LcUSysFilePosix::UserTempDir(folder))
        return false;
    if (stat(folder->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (autoDelete) {
        RemoveStaleScratchFilesOnce(*folder);
        *folder += std::string("/") + kAutoDeleteFolder;
        if (!LcUSysFilePosix::EnsurePrivateDir(*folder))
            return false;
        if (!shared && !LcUSysFilePosix::ProcessTempDir(*folder, folder))
            return false;
    }
    return true;
}

std::mt19937 &Random()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    return generator;
}

} // namespace

// ---------------------------------------------------------------------------
// Path arithmetic

void LcUSysFile::PushPathW(const unsigned short *dir, const unsigned short *name, LcUWideStringBuffer *out)
{
    if (IsEmpty(dir)) {
        OutCopy(out, name);
        return;
    }
    if (IsEmpty(name)) {
        OutCopy(out, dir);
        return;
    }
    Text d = Str(dir), n = Str(name);
    if (!IsSep(d.back()))
        d.push_back(u'/');
    if (IsSep(n.front()))
        n.erase(0, 1);
    Out(out, d + n);
}

void LcUSysFile::PopPathW(const unsigned short *path, LcUWideStringBuffer *out)
{
    Text parent;
    if (Parent(Str(path), &parent))
        Out(out, parent);
    else
        OutNull(out);
}

void LcUSysFile::PushSearchPathW(const unsigned short *list, const unsigned short *dir,
                                 LcUWideStringBuffer *out)
{
    if (IsEmpty(list))
        OutCopy(out, dir);
    else if (IsEmpty(dir))
        OutCopy(out, list);
    else
        Out(out, Str(list) + u";" + Str(dir));
}

int LcUSysFile::SearchPathW(const unsigned short *list, const unsigned short *name, LcUWideStringBuffer *out)
{
    Text l = Str(list);
    size_t start = 0;
    while (start <= l.size() && !l.empty()) {
        size_t end = l.find(u';', start);
        if (end == Text::npos)
            end = l.size();
        Text entry = l.substr(start, end - start);
        if (IsAbsoluteW(Raw(entry))) {
            LcUWideStringBuffer candidate;
            MakeAbsoluteW(Raw(entry), name, &candidate);
            if (candidate.GetString() && ExistsW(candidate.GetString())) {
                Out(out, Str(candidate.GetString()));
                return 1;
            }
        }
        start = end + 1;
    }
    return 0;
}

void LcUSysFile::RemoveFileExtensionW(const unsigned short *path, LcUWideStringBuffer *out)
{
    if (!path) {
        OutNull(out);
        return;
    }
    Text p = Str(path);
    size_t dot = ExtensionDot(p);
    Out(out, dot == Text::npos ? p : p.substr(0, dot));
}

void LcUSysFile::RemovePathnameW(const unsigned short *path, LcUWideStringBuffer *out)
{
    if (!path) {
        OutNull(out);
        return;
    }
    Text p = Str(path);
    size_t sep = LastSep(p);
    Out(out, sep == Text::npos ? p : p.substr(sep + 1));
}

void LcUSysFile::SplitFilenameW(const unsigned short *path, LcUWideStringBuffer *name,
                                LcUWideStringBuffer *dir)
{
    Text p = Str(path);
    size_t sep = LastSep(p);
    if (sep == Text::npos) {
        OutCopy(name, path);
        Out(dir, Text());
        return;
    }
    Out(name, p.substr(sep + 1));
    Out(dir, p.substr(0, sep));
}

void LcUSysFile::GetFileExtensionW(const unsigned short *path, LcUWideStringBuffer *out)
{
    Text p = Str(path);
    size_t dot = ExtensionDot(p);
    if (dot == Text::npos) {
        OutNull(out);
        return;
    }
    Text ext = p.substr(dot + 1);
    for (char16_t &c : ext)
        c = Fold(c);
    Out(out, ext);
}

int LcUSysFile::HasFileExtensionW(const unsigned short *path, const unsigned short *ext)
{
    Text p = Str(path);
    size_t dot = ExtensionDot(p);
    Text have = dot == Text::npos ? Text() : p.substr(dot + 1);
    Text want = Str(ext);
    if (!want.empty() && want[0] == u'.')
        want.erase(0, 1);
    return SameFolded(have, want) ? 1 : 0;
}

int LcUSysFile::IsAbsoluteW(const unsigned short *path)
{
    return path && IsSep(char16_t(path[0])) ? 1 : 0;
}

void LcUSysFile::MakeAbsoluteW(const unsigned short *base, const unsigned short *rel,
                               LcUWideStringBuffer *out)
{
    // Both texts are read before out changes: rel or base may be out's own text.
    Text b = Str(base), r = Str(rel);
    if (!IsAbsoluteW(base)) {
        OutNull(out);
        return;
    }
    std::vector<Text> stack;
    if (r.empty() || !IsSep(r[0]))
        ApplyParts(b, &stack);
    ApplyParts(r, &stack);
    Out(out, JoinAbsolute(stack));
}

void LcUSysFile::MakeRelativeW(const unsigned short *base, const unsigned short *path,
                               LcUWideStringBuffer *out)
{
    if (!IsAbsoluteW(base) || !IsAbsoluteW(path)) {
        OutNull(out);
        return;
    }
    std::vector<Text> from, to;
    ApplyParts(Str(base), &from);
    ApplyParts(Str(path), &to);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    Text result;
    for (size_t i = common; i < from.size(); ++i)
        result += result.empty() ? u".." : u"/..";
    for (size_t i = common; i < to.size(); ++i) {
        if (!result.empty())
            result.push_back(u'/');
        result += to[i];
    }
    // The same folder twice has no relative form.
    if (result.empty())
        OutNull(out);
    else
        Out(out, result);
}

int LcUSysFile::MakeValidFilenameW(const unsigned short *name, LcUWideStringBuffer *out)
{
    if (!name) {
        OutNull(out);
        return 0;
    }
    Text n = Str(name);
    int replaced = 0;
    for (char16_t &c : n)
        if (c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|') {
            c = u'_';
            replaced = 1;
        }
    Out(out, n);
    return replaced;
}

// ---------------------------------------------------------------------------
// Files and folders

int LcUSysFile::ExistsW(const unsigned short *path)
{
    return !IsEmpty(path) && access(Native(path).c_str(), F_OK) == 0 ? 1 : 0;
}

int LcUSysFile::CanReadW(const unsigned short *path)
{
    return !IsEmpty(path) && access(Native(path).c_str(), R_OK) == 0 ? 1 : 0;
}

int LcUSysFile::CanWriteW(const unsigned short *path)
{
    return !IsEmpty(path) && access(Native(path).c_str(), W_OK) == 0 ? 1 : 0;
}

int LcUSysFile::CreateDirW(const unsigned short *path)
{
    return !IsEmpty(path) && mkdir(Native(path).c_str(), 0777) == 0 ? 1 : 0;
}

int LcUSysFile::CopyFileW(const unsigned short *from, const unsigned short *to, int failIfExists)
{
    if (IsEmpty(from) || IsEmpty(to))
        return 0;
    std::string source = Native(from), target = Native(to);
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return 0;
    struct stat st, tst;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) ||
        // Copying a file onto itself would truncate it before reading it.
        (stat(target.c_str(), &tst) == 0 && tst.st_dev == st.st_dev && tst.st_ino == st.st_ino)) {
        close(in);
        return 0;
    }
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    int outFd = open(target.c_str(), flags, st.st_mode & 0777);
    if (outFd < 0) {
        close(in);
        return 0;
    }
    bool ok = true;
    char buffer[65536];
    while (ok) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = write(outFd, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                ok = false;
            else
                done += w;
        }
    }
    // The copy keeps the modification time of its source.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (ok)
        futimens(outFd, times);
    if (close(outFd) != 0)
        ok = false;
    close(in);
    return ok ? 1 : 0;
}

int LcUSysFile::RenameW(const unsigned short *from, const unsigned short *to)
{
    if (IsEmpty(from) || IsEmpty(to))
        return 0;
    return rename(Native(from).c_str(), Native(to).c_str()) == 0 ? 1 : 0;
}

int LcUSysFile::RemoveW(const unsigned short *path, int force)
{
    if (IsEmpty(path))
        return 0;
    std::string p = Native(path);
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    if (force && S_ISREG(st.st_mode))
        chmod(p.c_str(), (st.st_mode & 07777) | S_IWUSR);
    return unlink(p.c_str()) == 0 ? 1 : 0;
}

int LcUSysFile::IsNewerW(const unsigned short *file, const unsigned short *other)
{
    if (!file || IsEmpty(other))
        return 0;
    struct stat so, sf;
    if (stat(Native(other).c_str(), &so) != 0)
        return 0;
    if (IsEmpty(file) || stat(Native(file).c_str(), &sf) != 0)
        return 1;
    return sf.st_mtime < so.st_mtime ? 1 : 0;
}

int LcUSysFile::Stat(const unsigned short *path, long *time, uint64_t *size)
{
    struct stat st;
    if (IsEmpty(path) || stat(Native(path).c_str(), &st) != 0)
        return 0;
    if (time)
        *time = long(st.st_mtime);
    if (size)
        *size = uint64_t(st.st_size);
    return 1;
}

FILE *LcUSysFile::fopenW(const unsigned short *path, const char *mode)
{
    if (IsEmpty(path) || !mode)
        return nullptr;
    // Only regular files: a FIFO or a device in place of a settings,
    // configuration or log file would block the open or be read for ever.
    return LcUSysFilePosix::OpenRegularFileStream(Native(path).c_str(), mode);
}

size_t LcUSysFile::fwrite(const void *data, size_t size, FILE *file)
{
    if (!file || (!data && size))
        return 0;
    const char *p = static_cast<const char *>(data);
    size_t written = 0;
    while (written < size) {
        size_t piece = size - written < 4096 ? size - written : 4096;
        size_t n = ::fwrite(p + written, 1, piece, file);
        written += n;
        if (n != piece) {
            LcUError::Log("LcUSysFile::fwrite(%d) returned %d after writing %d of %d bytes\n", int(piece),
                          int(n), int(written), int(size));
            break;
        }
    }
    return written;
}

LcUSysFileHandle *LcUSysFile::OpenFileW(const unsigned short *path)
{
    if (IsEmpty(path))
        return nullptr;
    Text p = Str(path), folder;
    bool hasFolder = Parent(p, &folder);
    size_t sep = LastSep(p);
    Text pattern = sep == Text::npos ? p : p.substr(sep + 1);
    if (pattern.empty())
        return nullptr;
    std::string nativeFolder = hasFolder ? Native(folder) : std::string();
    std::string nativePattern = Native(pattern);
    std::string name;
    if (nativePattern.find_first_of("*?") == std::string::npos) {
        name = nativePattern;
    } else {
        // A name with wildcards: the first entry of the folder that matches it.
        DIR *dir = opendir(hasFolder ? nativeFolder.c_str() : ".");
        if (!dir)
            return nullptr;
        while (struct dirent *entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            if (fnmatch(nativePattern.c_str(), entry->d_name, 0) == 0) {
                name = entry->d_name;
                break;
            }
        }
        closedir(dir);
        if (name.empty())
            return nullptr;
    }
    std::string full = hasFolder ? nativeFolder + "/" + name : name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0)
        return nullptr;
    LcUSysFileHandle *handle = new LcUSysFileHandle;
    handle->m_name = name;
    handle->m_is_dir = S_ISDIR(st.st_mode) ? 1 : 0;
    handle->m_time = long(st.st_mtime);
    handle->m_size = uint64_t(st.st_size);
    handle->m_dir = hasFolder ? Raw(folder) : nullptr;
    return handle;
}

int LcUSysFile::CloseFile(LcUSysFileHandle *handle)
{
    if (!handle)
        return 0;
    handle->Release();
    return 1;
}

LcUSysDirHandle *LcUSysFile::OpenDirW(const unsigned short *dir)
{
    if (!dir)
        return nullptr;
    std::string folder = Native(dir);
    DIR *d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d)
        return nullptr;
    LcUSysDirHandle *handle = new LcUSysDirHandle;
    handle->m_dir = d;
    handle->m_folder = folder;
    handle->m_wide_dir = Str(dir);
    handle->Advance();
    return handle;
}

int LcUSysFile::CloseDir(LcUSysDirHandle *handle)
{
    if (!handle)
        return 0;
    int ok = handle->m_dir && closedir(handle->m_dir) == 0;
    handle->m_dir = nullptr;
    if (handle->m_current)
        handle->m_current->Release();
    delete handle;
    return ok ? 1 : 0;
}

int LcUSysFile::SetCurrentDirectoryW(const unsigned short *path)
{
    return !IsEmpty(path) && chdir(Native(path).c_str()) == 0 ? 1 : 0;
}

int LcUSysFile::GetCurrentDirectoryW(LcUWideStringBuffer *out)
{
    char buffer[PATH_MAX];
    if (!out || !getcwd(buffer, sizeof buffer))
        return 0;
    Text t = Wide(buffer);
    if (t.size() > 512)
        return 0;
    Out(out, t);
    return 1;
}

void LcUSysFile::GetExecutablePathW(LcUWideStringBuffer *out)
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        OutNull(out);
        return;
    }
    buffer[n] = 0;
    Text t = Wide(buffer);
    if (t.size() > 1024)
        OutNull(out);
    else
        Out(out, t);
}

int LcUSysFile::RunExecutable(const unsigned short *file, const unsigned short *parameters, int wait)
{
    if (IsEmpty(file))
        return 0;
    std::string target = Native(file);
    std::vector<std::string> argv;
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(target.c_str(), X_OK) == 0) {
        // A program: started directly, its parameters split into arguments.
        argv.push_back(target.find('/') == std::string::npos ? "./" + target : target);
        std::vector<std::string> args;
        LcUSysFilePosix::SplitArguments(Native(parameters), &args);
        argv.insert(argv.end(), args.begin(), args.end());
    } else {
        // A document or an address: opened by the desktop's handler. A name
        // that begins with "-" is not taken for an option.
        if (target[0] == '-')
            target = "./" + target;
        argv = {"xdg-open", target};
    }
    return LcUSysFilePosix::Spawn(argv, wait);
}

// ---------------------------------------------------------------------------
// Temporary files and folders

int LcUSysFile::GetTempDir(LcUWideStringBuffer *out)
{
    return GetTempDir(nullptr, out);
}

int LcUSysFile::GetTempDir(const unsigned short *dir, LcUWideStringBuffer *out)
{
    std::string folder;
    if (!ResolveTempDir(dir, &folder))
        return 0;
    Out(out, Wide(folder));
    return 1;
}

const unsigned short *LcUSysFile::GetOverrideTempDir()
{
    return s_temp_dir;
}

void LcUSysFile::SetOverrideTempDir(const unsigned short *dir, int clean)
{
    Text d = Str(dir);
    if (d.size() > size_t(kMaxOverrideTempDir))
        return;
    if (clean)
        CleanAutoDeleteDir();
    memcpy(s_temp_dir, d.c_str(), (d.size() + 1) * sizeof(unsigned short));
    if (clean)
        CleanAutoDeleteDir();
}

const unsigned short *LcUSysFile::GetAutoDeleteDirKey()
{
    return reinterpret_cast<const unsigned short *>(kAutoDeleteKey);
}

int LcUSysFile::CleanAutoDeleteDir()
{
    std::string folder;
    if (!ResolveTempDir(GetAutoDeleteDirKey(), &folder, true))
        return 0;
    // This process's folder, and those of processes that no longer run;
    // never a folder that a live process holds.
    int ok = LcUSysFilePosix::RemoveProcessTempDir(folder);
    LcUSysFilePosix::RemoveDeadProcessDirs(folder);
    return ok;
}

int LcUSysFile::MakeTempFileNameW(const unsigned short *dir, const unsigned short *prefix,
                                  const unsigned short *ext, LcUWideStringBuffer *out)
{
    if (!prefix || !ext || !out)
        return 0;
    std::string folder;
    if (!ResolveTempDir(dir, &folder)) {
        Out(out, Text());
        return 0;
    }
    std::string p = Native(prefix), e = Native(ext);
    std::uniform_int_distribution<int> number(0, INT_MAX);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = folder + "/" + p + "_" + std::to_string(getpid()) + "_" +
                           std::to_string(number(Random())) + "." + e;
        struct stat st;
        // lstat: a dangling link counts as taken.
        if (lstat(name.c_str(), &st) != 0 && errno == ENOENT) {
            Out(out, Wide(name));
            return 1;
        }
    }
    Out(out, Text());
    return 0;
}

int LcUSysFile::MakeTempFileW(const unsigned short *dir, const unsigned short *prefix,
                              const unsigned short *ext, int64_t size, LcUWideStringBuffer *out)
{
    if (!out)
        return 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!MakeTempFileNameW(dir, prefix, ext, out))
            return 0;
        int fd =
            open(Native(out->GetString()).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        int ok = 1;
        if (size != 0 && (size < 0 || ftruncate(fd, off_t(size)) != 0))
            ok = 0;
        if (close(fd) != 0)
            ok = 0;
        return ok;
    }
    return 0;
}

FILE *LcUSysFile::fopenTempFileW(const unsigned short *path, int flags)
{
    if (IsEmpty(path))
        return nullptr;
    std::string p = Native(path);
    int fd = open(p.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // Deleted when closed: the name goes now, the data when the last descriptor does.
    if (flags & eDeleteOnClose)
        unlink(p.c_str());
    if (flags & eSequential)
        posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (flags & eRandomAccess)
        posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    FILE *file = fdopen(fd, "rb+");
    if (!file)
        close(fd);
    return file;
}

FILE *LcUSysFile::fopenScratchFile()
{
    std::string name = LcUSysFilePosix::SystemTempDir() + "/tarnwick-scratch-XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    unlink(name.c_str());
    FILE *file = fdopen(fd, "w+b");
    if (!file)
        close(fd);
    return file;
}
