// Chunk file replacement: temporary file beside the target, renamed over it
// once the whole document is on disk; leftovers of killed writers are
// removed the next time the same target is written.
#include "chunk/LcUChunkFileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// mkstemp replaces this many letters or digits.
constexpr std::size_t kRandomLength = 6;
// A fresh temporary that a concurrent clean-up removed before it could be
// locked is made again, a few times at most.
constexpr int kCreateAttempts = 4;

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

// Removes the temporaries that killed writers left for the target named
// base in folder: regular files of ours, named exactly as Open names them,
// that no live writer holds locked. Every test is made on the entry itself
// (never through a link) and repeated on the open file before it goes.
void RemoveLeftovers(const std::string &folder, const std::string &base)
{
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return;
    int dirFd = dirfd(dir);
    std::string prefix = "." + base + LcUChunkFileReplace::kTempInfix;
    uid_t user = geteuid();
    while (dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0 || !IsRandomPart(name + prefix.size()))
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

int LcUChunkFileReplace::Open(const char *path)
{
    Abandon();
    if (!path || !*path)
        return 0;
    m_target = path;
    std::string::size_type slash = m_target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_folder = dir.empty() ? std::string(".") : dir;
    RemoveLeftovers(m_folder, base);
    // mkostemp creates the file exclusively, so it never opens or replaces
    // an existing file or follows a planted link.
    std::string pattern = dir + "." + base + kTempInfix + std::string(kRandomLength, 'X');
    std::vector<char> name;
    int fd = -1;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        name.assign(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return 0;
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
    if (fd < 0)
        return 0;
    // The replacement keeps the permissions of the document it replaces.
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode))
        fchmod(fd, st.st_mode & 07777);
    else
        fchmod(fd, 0644);
    m_lock_fd = dup(fd);
    m_stdio = m_lock_fd >= 0 ? fdopen(fd, "w+b") : nullptr;
    if (!m_stdio) {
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
