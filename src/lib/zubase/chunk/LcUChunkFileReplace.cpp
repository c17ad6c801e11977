// Chunk file replacement: temporary file beside the target, renamed over it
// once the whole document is on disk; leftovers of killed writers are
// removed the next time a document in their folder is written or opened.
#include "chunk/LcUChunkFileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fileurl/LcUFileURLCacheFile.h"

namespace
{

// mkstemp replaces this many letters or digits.
constexpr std::size_t kRandomLength = 6;
// A fresh temporary that a concurrent clean-up removed before it could be
// locked is made again, a few times at most.
constexpr int kCreateAttempts = 4;
// Symbolic links followed from the target before giving up, as the system
// itself gives up on a path.
constexpr int kMaxLinks = 40;
// Bytes of the target's name kept in a shortened temporary's name: with the
// leading dot, "~", the 32-digit hash, the infix and the random part it
// stays within NAME_MAX.
constexpr std::size_t kShortNameKeep = NAME_MAX - 1 - 1 - 32 - 9 - kRandomLength;
static_assert(kShortNameKeep > 100, "the infix or the hash grew");

bool IsRandomPart(const char *text)
{
    std::size_t n = 0;
    for (; text[n]; ++n) {
        char c = text[n];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return n == kRandomLength;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string FolderOf(const std::string &path)
{
    std::string::size_type slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// 1 when the symbolic link link (already lstat'ed as info) may be followed:
// it is ours or root's, or the folder holding it is not a sticky,
// world-writable one where anybody may plant links for others.
bool MayFollow(const std::string &link, const struct stat &info)
{
    if (info.st_uid == geteuid() || info.st_uid == 0)
        return true;
    std::string folder = FolderOf(link);
    struct stat dir;
    if (stat(folder.empty() ? "." : folder.c_str(), &dir) != 0)
        return false;
    if ((dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH))
        return info.st_uid == dir.st_uid;
    return true;
}

// Follows the symbolic links of path to the name that is finally written.
// *exists tells whether that name exists (as a regular file) or is free.
// 0, or the errno value that refuses the target.
int ResolveTarget(const std::string &path, std::string *out, bool *exists)
{
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info;
        if (lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return errno;
            *out = current;
            *exists = false;
            return 0;
        }
        if (S_ISREG(info.st_mode)) {
            *out = current;
            *exists = true;
            return 0;
        }
        if (!S_ISLNK(info.st_mode))
            return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        if (!MayFollow(current, info))
            return ELOOP;
        std::vector<char> text(PATH_MAX + 1);
        ssize_t n = readlink(current.c_str(), text.data(), text.size());
        if (n <= 0 || std::size_t(n) >= text.size())
            return n < 0 ? errno : ENAMETOOLONG;
        std::string next(text.data(), std::size_t(n));
        current = next[0] == '/' ? next : FolderOf(current) + next;
    }
    return ELOOP;
}

// 1 when name is a temporary's: ".<target name>.partial-" and the random
// letters (a shortened name has the same shape).
bool IsTempName(const char *name)
{
    const std::size_t infix = std::strlen(LcUChunkFileReplace::kTempInfix);
    const std::size_t length = std::strlen(name);
    if (name[0] != '.' || length < 1 + 1 + infix + kRandomLength)
        return false;
    const char *random = name + length - kRandomLength;
    return std::strncmp(random - infix, LcUChunkFileReplace::kTempInfix, infix) == 0 && IsRandomPart(random);
}

// Removes the temporaries that killed writers left in folder: regular files
// of ours, named exactly as Open names them, that no live writer holds
// locked. Every test is made on the entry itself (never through a link) and
// repeated on the open file before it goes.
void RemoveLeftovers(const std::string &folder)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    int dirFd = dirfd(dir);
    uid_t user = geteuid();
    while (dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (!IsTempName(name))
            continue;
        struct stat before;
        if (fstatat(dirFd, name, &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode) ||
            before.st_uid != user)
            continue;
        int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened;
        // A writer that still lives holds the lock: its file stays.
        if (fstat(fd, &opened) == 0 && SameFile(before, opened) && flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now;
            if (fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened))
                unlinkat(dirFd, name, 0);
        }
        close(fd);
    }
    closedir(dir);
}

// Makes the folder's entries durable (the rename just done). A file system
// that cannot sync a folder answers EINVAL; there is nothing more to do then.
bool SyncFolder(const std::string &folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

} // namespace

LcUChunkFileReplace::~LcUChunkFileReplace()
{
    Abandon();
}

int LcUChunkFileReplace::IsReadOnly(const char *path)
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return 0;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path, W_OK) != 0;
}

void LcUChunkFileReplace::RemoveLeftoversBeside(const char *path)
{
    std::string target;
    bool exists = false;
    if (!path || !*path || ResolveTarget(path, &target, &exists) != 0)
        return;
    std::string dir = FolderOf(target);
    RemoveLeftovers(dir.empty() ? std::string(".") : dir);
}

std::string LcUChunkFileReplace::TempPrefix(const std::string &base)
{
    if (1 + base.size() + std::strlen(kTempInfix) + kRandomLength <= NAME_MAX)
        return "." + base + kTempInfix;
    // Cut at the start of a UTF-8 character, so the kept part stays text.
    std::size_t keep = kShortNameKeep;
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + base.substr(0, keep) + "~" + LcUFileURLCacheFile::HashName(base) + kTempInfix;
}

int LcUChunkFileReplace::Open(const char *path)
{
    Abandon();
    m_error = 0;
    if (!path || !*path) {
        m_error = ENOENT;
        return 0;
    }
    bool exists = false;
    if (int refused = ResolveTarget(path, &m_target, &exists)) {
        m_error = refused;
        return 0;
    }
    if (exists && IsReadOnly(m_target.c_str())) {
        m_error = EACCES;
        return 0;
    }
    std::string dir = FolderOf(m_target);
    std::string base = m_target.substr(dir.size());
    if (base.empty()) {
        m_error = EISDIR;
        return 0;
    }
    m_folder = dir.empty() ? std::string(".") : dir;
    RemoveLeftovers(m_folder);
    // mkostemp creates the file exclusively, so it never opens or replaces
    // an existing file or follows a planted link.
    std::string pattern = dir + TempPrefix(base) + std::string(kRandomLength, 'X');
    std::vector<char> name;
    int fd = -1;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            m_error = errno;
            return 0;
        }
        // Locked before anything else: another writer's clean-up could have
        // taken the new file for a leftover in between; then make another.
        struct stat made;
        struct stat named;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &made) != 0 || lstat(name.data(), &named) != 0 ||
            !SameFile(made, named)) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        m_error = EAGAIN;
        return 0;
    }
    // The replacement keeps the permissions of the document it replaces.
    struct stat st;
    if (exists && stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0644);
    m_lock_fd = dup(fd);
    m_stdio = m_lock_fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!m_stdio) {
        m_error = errno ? errno : ENOMEM;
        close(fd);
        unlink(name.data());
        if (m_lock_fd >= 0)
            close(m_lock_fd);
        m_lock_fd = -1;
        return 0;
    }
    m_temp = name.data();
    m_file.SetFile(m_stdio);
    return 1;
}

int LcUChunkFileReplace::Commit()
{
    if (!m_stdio)
        return 0;
    int ok = fflush(m_stdio) == 0 && !ferror(m_stdio) && fsync(fileno(m_stdio)) == 0;
    ok = fclose(m_stdio) == 0 && ok;
    m_stdio = nullptr;
    m_file.SetFile(nullptr);
    // The target may have changed since Open: the rename still replaces
    // only a regular file or a free name.
    struct stat now;
    if (ok && lstat(m_target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        m_error = S_ISDIR(now.st_mode) ? EISDIR : EINVAL;
        ok = 0;
    }
    if (ok)
        ok = rename(m_temp.c_str(), m_target.c_str()) == 0;
    if (!ok)
        unlink(m_temp.c_str());
    m_temp.clear();
    close(m_lock_fd);
    m_lock_fd = -1;
    if (ok)
        ok = SyncFolder(m_folder);
    return ok;
}

void LcUChunkFileReplace::Abandon()
{
    if (m_stdio) {
        fclose(m_stdio);
        m_stdio = nullptr;
        m_file.SetFile(nullptr);
    }
    if (!m_temp.empty()) {
        unlink(m_temp.c_str());
        m_temp.clear();
    }
    if (m_lock_fd >= 0) {
        close(m_lock_fd);
        m_lock_fd = -1;
    }
}
