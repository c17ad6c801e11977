// What the file layer needs from the system: UTF-8 paths, private temporary
// folders, removal that never follows a link, and processes started from an
// argument vector.

#include "platform/LcUSysFilePosix.h"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <utility>
#include <vector>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "string/LcUWideStringBuffer.h"

// Converts path text between UTF-16 and UTF-8, keeps temporary folders that belong to one user or
// one process, and opens files and starts programs without a shell. ProcessTempDir makes a folder
// and holds an flock on it through an open descriptor; RemoveDeadProcessDirs tells live folders
// from abandoned ones by trying to take that same lock. Deletions of folders go through RemoveAt,
// which works relative to open descriptors. Two lists are shared by the process, each under its
// own mutex: children that nobody waited for, and the process folders currently held. Failures are
// answered with 0, -1 or null.
extern char **environ;

namespace
{

// Writes one code point as one to four bytes: the lead byte holds the top bits, each following
// byte six more. For example 0x20AC takes the three-byte branch and gives E2 82 AC. The callers
// must replace surrogates first, since they are not tested here.
void AppendUtf8(unsigned code, std::string *out)
{
    if (code < 0x80)
        out->push_back(char(code));
    else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

void AppendUtf16(unsigned code, std::u16string *out)
{
    if (code < 0x10000)
        out->push_back(char16_t(code));
    else {
        // What remains after the subtraction fits in 20 bits, ten for each half. 0x1F600 becomes
        // 0xF600, which gives D83D and DE00.
        code -= 0x10000;
        out->push_back(char16_t(0xD800 | (code >> 10)));
        out->push_back(char16_t(0xDC00 | (code & 0x3FF)));
    }
}

// Processes started without waiting; reaped on later calls so that they do
// not stay behind as zombies.
std::mutex s_children_lock;
std::vector<pid_t> s_children;

// Polls the listed processes one by one instead of waiting for any child, so the exit status of a
// child started by other code is not taken away. Only Spawn calls this, so a finished child
// remains a zombie until the next Spawn.
void ReapChildren()
{
    std::lock_guard<std::mutex> guard(s_children_lock);
    std::erase_if(s_children, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child still runs, and the entry stays. ECHILD means the child
        // was already reaped elsewhere, so there is nothing left to wait for.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// Removes the entry name of the folder dirFd; folders are emptied first
// through descriptors opened with O_NOFOLLOW, so no link is ever followed.
int RemoveAt(int dirFd, const char *name, int depth)
{
    struct stat st;
    // An entry that is already gone counts as removed, here and below, so two clean-ups working on
    // the same tree do not make each other fail.
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 1 : 0;
    if (!S_ISDIR(st.st_mode))
        return unlinkat(dirFd, name, 0) == 0 || errno == ENOENT ? 1 : 0;
    // Each level of recursion keeps one descriptor and one directory stream open, so the depth is
    // bounded; a deeper tree makes the removal answer 0.
    if (depth > 256)
        return 0;
    int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // On success the stream owns fd and closedir closes it; only when fdopendir fails must fd be
    // closed here.
    DIR *dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return 0;
    }
    int ok = 1;
    // The names are collected before anything is deleted, because what readdir returns is
    // unspecified for entries removed during the scan.
    std::vector<std::string> names;
    while (struct dirent *entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    // A failure does not stop the loop: as much as possible is removed, and ok remembers that
    // something stayed. fd must still be open here, which is why closedir comes after the loop.
    for (const std::string &entry : names)
        ok &= RemoveAt(fd, entry.c_str(), depth + 1);
    closedir(dir);
    if (unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
        ok = 0;
    return ok;
}

// The name of a process folder: this prefix, the process id, "-" and six
// letters or digits from mkdtemp.
const char kProcessDirPrefix[] = "proc-";

bool IsProcessDirName(const char *name)
{
    if (std::strncmp(name, kProcessDirPrefix, sizeof kProcessDirPrefix - 1) != 0)
        return false;
    // sizeof counts the terminating zero, hence the - 1. "proc-123-abcdef" passes; "proc--abcdef"
    // fails for want of digits. Of the last part only the length is tested.
    const char *p = name + sizeof kProcessDirPrefix - 1;
    const char *digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p == digits || *p != '-')
        return false;
    return std::strlen(p + 1) == 6;
}

// The process folders this process made and holds locked, by parent.
struct ProcessDir
{
    std::string m_parent;
    std::string m_path;
    // Carries the flock on the folder: closing it gives up this process's hold on the lock.
    int m_fd = -1;
    // The process that made the folder. A forked child inherits a copy of the list, and this field
    // tells it that the entry is its parent's.
    pid_t m_pid = 0;
};
std::mutex s_process_dirs_lock;
std::vector<ProcessDir> s_process_dirs;

// Reads the digits at *p as a process id, moving past them; 0 when there are
// none or the number is no process id.
pid_t ReadPid(const char **p)
{
    long long value = 0;
    const char *start = *p;
    // Ten digits at most are read, so value cannot overflow; an eleventh digit makes the test
    // below refuse the number. Zero is refused as well, because kill with process id 0 addresses
    // the caller's whole process group.
    while (**p >= '0' && **p <= '9' && *p - start < 10)
        value = value * 10 + (*(*p)++ - '0');
    if (*p == start || (**p >= '0' && **p <= '9') || value <= 0 || value > 0x7fffffff)
        return 0;
    return pid_t(value);
}

// Skips at least one digit; false when there is none.
bool SkipDigits(const char **p)
{
    const char *start = *p;
    while (**p >= '0' && **p <= '9')
        ++*p;
    return *p != start;
}

// The process id in the name of an earlier version's scratch file, 0 when
// the name is none of theirs.
pid_t StaleScratchPid(const char *name)
{
    const char *p = name;
    pid_t pid = 0;
    if (std::strncmp(p, "TarnwickSR", 10) == 0) {
        p += 10;
        // A name that ends early stops the loop at its terminating zero, which is no hex digit, so
        // nothing past the end is read.
        for (int i = 0; i < 32; ++i, ++p)
            if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')))
                return 0;
        if (*p++ != '_' || !(pid = ReadPid(&p)) || *p++ != 'x' || !SkipDigits(&p) || *p++ != 'x' ||
            !SkipDigits(&p))
            return 0;
        return std::strcmp(p, ".tkremote") == 0 ? pid : 0;
    }
    if (std::strncmp(p, "lcuseg_", 7) == 0)
        p += 7;
    else if (std::strncmp(p, "lcupage_", 8) == 0)
        p += 8;
    else
        return 0;
    // The tests run left to right and each moves p on, so their order is the grammar.
    // "lcuseg_123_4.tktemp" gives 123; the comparison below then refuses a name with anything else
    // after the digits.
    if (!(pid = ReadPid(&p)) || *p++ != '_' || !SkipDigits(&p))
        return 0;
    return std::strcmp(p, ".tktemp") == 0 ? pid : 0;
}

// Both numbers are needed: an inode number is unique only within its device.
bool SameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void LcUSysFilePosix::ToNative(const unsigned short *text, std::string *out)
{
    out->clear();
    if (!text)
        return;
    for (const unsigned short *p = text; *p; ++p) {
        unsigned c = *p;
        // Looking at p[1] stays within the text: p[0] is not zero, so p[1] is at worst the
        // terminator, which fails the range test. D83D DE00 joins to 0x10000 + 0xF400 + 0x200 =
        // 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        AppendUtf8(c, out);
    }
}

std::string LcUSysFilePosix::ToNative(const unsigned short *text)
{
    std::string out;
    ToNative(text, &out);
    return out;
}

void LcUSysFilePosix::FromNative(const char *text, std::u16string *out)
{
    out->clear();
    if (!text)
        return;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    while (*p) {
        unsigned c = *p;
        int extra = 0;
        // The smallest code point that needs this many bytes. It exposes overlong forms such as E0
        // 80 80, which decodes to 0. C0 and C1 could only begin overlong forms, so they are no
        // lead bytes here.
        unsigned min = 0;
        if (c < 0x80)
            extra = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            extra = 1, c &= 0x1F, min = 0x80;
        else if (c >= 0xE0 && c <= 0xEF)
            extra = 2, c &= 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4)
            extra = 3, c &= 0x07, min = 0x10000;
        else {
            AppendUtf16(0xFFFD, out);
            ++p;
            continue;
        }
        int i = 1;
        for (; i <= extra; ++i) {
            // The terminating zero is no continuation byte either, so a sequence cut off by the
            // end of the text stops here.
            if ((p[i] & 0xC0) != 0x80)
                break;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (i <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A malformed sequence: one replacement for its lead byte, then go on
            // with the byte that broke it.
            AppendUtf16(0xFFFD, out);
            // E2 82 41 breaks at i = 2, so p moves to 41 and the result is U+FFFD, "A". A complete
            // sequence with a forbidden value, such as ED A0 80 for a surrogate, is skipped whole.
            p += (i <= extra) ? i : extra + 1;
            continue;
        }
        AppendUtf16(c, out);
        p += extra + 1;
    }
}

void LcUSysFilePosix::FromNative(const char *text, LcUWideStringBuffer *out)
{
    if (!out)
        return;
    if (!text) {
        out->SetString(nullptr);
        return;
    }
    std::u16string wide;
    FromNative(text, &wide);
    out->SetString(reinterpret_cast<const unsigned short *>(wide.c_str()), int(wide.size()));
}

std::string LcUSysFilePosix::SystemTempDir()
{
    const char *dir = getenv("TMPDIR");
    if (dir && dir[0] == '/') {
        std::string path = dir;
        // "/tmp//" becomes "/tmp", while "/" alone keeps its one slash.
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    return "/tmp";
}

int LcUSysFilePosix::EnsurePrivateDir(const std::string &path)
{
    // Creating first and looking only after EEXIST leaves no gap between a test and the creation.
    // The permissions of an existing folder are not tested here; UserTempDir does that itself.
    if (mkdir(path.c_str(), 0700) == 0)
        return 1;
    if (errno != EEXIST)
        return 0;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return 0;
    return 1;
}

int LcUSysFilePosix::UserTempDir(std::string *out)
{
    static std::mutex lock;
    static std::string fallback;
    std::lock_guard<std::mutex> guard(lock);
    std::string base = SystemTempDir();
    std::string path = base + "/tarnwick-" + std::to_string(geteuid());
    struct stat st;
    // Any permission bit for group or others rules the folder out: 0700 & 077 is 0, but 0750 & 077
    // is 050.
    if (EnsurePrivateDir(path) && lstat(path.c_str(), &st) == 0 && (st.st_mode & 077) == 0) {
        *out = path;
        return 1;
    }
    // The shared name is taken by someone else or open to others: use a folder
    // of this process's own.
    if (fallback.empty() || lstat(fallback.c_str(), &st) != 0) {
        std::string pattern = path + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return 0;
        // Kept for later calls, so the process stays with one folder until that folder disappears.
        // mkdtemp has replaced the X's in pattern with the real name.
        fallback = pattern;
    }
    *out = fallback;
    return 1;
}

int LcUSysFilePosix::RemoveDeadProcessDirs(const std::string &parent)
{
    int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parentFd < 0)
        return 0;
    DIR *dir = fdopendir(parentFd);
    if (!dir) {
        close(parentFd);
        return 0;
    }
    std::vector<std::string> names;
    while (struct dirent *entry = readdir(dir))
        if (IsProcessDirName(entry->d_name))
            names.emplace_back(entry->d_name);
    int removed = 0;
    for (const std::string &name : names) {
        struct stat before;
        if (fstatat(parentFd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(before.st_mode) ||
            before.st_uid != geteuid())
            continue;
        int fd = openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The owner holds the lock while it lives; a folder that can be
        // locked here has nobody left, and stays locked while it goes.
        struct stat opened;
        // The inode comparison makes sure that the folder opened is the one whose owner was
        // checked. An flock belongs to the open file, not to the process, so even this process's
        // own held folders refuse the lock here and survive.
        if (fstat(fd, &opened) == 0 && SameInode(before, opened) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            RemoveAt(parentFd, name.c_str(), 0))
            ++removed;
        close(fd);
    }
    closedir(dir);
    return removed;
}

int LcUSysFilePosix::RemoveStaleScratchFiles(const std::string &folder, long long minAgeSeconds)
{
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return 0;
    DIR *dir = fdopendir(folderFd);
    if (!dir) {
        close(folderFd);
        return 0;
    }
    std::vector<std::pair<std::string, pid_t>> found;
    while (struct dirent *entry = readdir(dir))
        if (pid_t pid = StaleScratchPid(entry->d_name))
            found.emplace_back(entry->d_name, pid);
    const time_t now = time(nullptr);
    int removed = 0;
    for (const auto &[name, pid] : found) {
        struct stat st;
        // A modification time in the future gives a negative age, so with a positive minimum such
        // a file stays.
        if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != geteuid() || st.st_nlink != 1 || now - st.st_mtime < minAgeSeconds)
            continue;
        // A process that runs (or that we may not signal) might still use it.
        if (kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        if (unlinkat(folderFd, name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

int LcUSysFilePosix::ProcessTempDir(const std::string &parent, std::string *out)
{
    // Held for the whole call, so two threads asking for the same parent get one folder, not two.
    std::lock_guard<std::mutex> guard(s_process_dirs_lock);
    const pid_t self = getpid();
    for (auto it = s_process_dirs.begin(); it != s_process_dirs.end(); ++it) {
        if (it->m_parent != parent)
            continue;
        struct stat held, named;
        // A forked child makes its own; one removed behind our back is made
        // again.
        if (it->m_pid == self && fstat(it->m_fd, &held) == 0 && lstat(it->m_path.c_str(), &named) == 0 &&
            SameInode(held, named)) {
            *out = it->m_path;
            return 1;
        }
        if (it->m_pid == self)
            close(it->m_fd);
        // erase invalidates the iterator, so the loop must end here.
        s_process_dirs.erase(it);
        break;
    }
    RemoveDeadProcessDirs(parent);
    std::string pattern = parent + "/" + kProcessDirPrefix + std::to_string(self) + "-XXXXXX";
    // Another process's clean-up may take a fresh folder for a dead one in
    // the moment before it is locked: then another is made.
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string path = pattern;
        if (!mkdtemp(path.data()))
            return 0;
        // Close-on-exec keeps the descriptor, and with it the lock, out of programs started later;
        // otherwise the folder would look alive for as long as they run.
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        // The order matters: once the lock is held, the path must still name the folder that was
        // opened. If a clean-up removed it before the lock was taken, lstat fails or finds another
        // inode, and the next attempt starts.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
            SameInode(held, named)) {
            s_process_dirs.push_back({parent, path, fd, self});
            *out = path;
            return 1;
        }
        close(fd);
    }
    return 0;
}

int LcUSysFilePosix::RemoveProcessTempDir(const std::string &parent)
{
    std::lock_guard<std::mutex> guard(s_process_dirs_lock);
    const pid_t self = getpid();
    for (auto it = s_process_dirs.begin(); it != s_process_dirs.end(); ++it) {
        if (it->m_parent != parent)
            continue;
        int ok = 1;
        if (it->m_pid == self) {
            // The folder is emptied while still locked, and the lock is given up afterwards. A
            // forked child skips this and only forgets the entry, since the folder is its
            // parent's.
            ok = RemoveAt(AT_FDCWD, it->m_path.c_str(), 0);
            close(it->m_fd);
        }
        s_process_dirs.erase(it);
        return ok;
    }
    return 1;
}

int LcUSysFilePosix::RemoveTree(const std::string &path)
{
    if (path.empty())
        return 0;
    return RemoveAt(AT_FDCWD, path.c_str(), 0);
}

int LcUSysFilePosix::OpenRegularFile(const char *path, long long *size)
{
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return -1;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    // The type is read from the descriptor, so it describes the file really opened even if the
    // path changes meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        // close may change errno, so the reason for the failure is kept across it.
        int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    if (size)
        *size = (long long)st.st_size;
    return fd;
}

FILE *LcUSysFilePosix::OpenRegularFileForReading(const char *path, long long *size)
{
    int fd = OpenRegularFile(path, size);
    if (fd < 0)
        return nullptr;
    FILE *file = fdopen(fd, "rb");
    if (!file)
        close(fd);
    return file;
}

FILE *LcUSysFilePosix::OpenRegularFileStream(const char *path, const char *mode)
{
    if (path == nullptr || *path == '\0' || mode == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    bool truncate = false;
    switch (mode[0]) {
    case 'r':
        flags |= update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT;
        // O_TRUNC is left out of the flags: the file is emptied with ftruncate only after fstat
        // has shown that it is a regular file.
        truncate = true;
        break;
    case 'a':
        flags |= (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    int fd = open(path, flags, 0666);
    if (fd < 0) {
        // A FIFO opened for writing without a reader.
        if (errno == ENXIO)
            errno = EINVAL;
        return nullptr;
    }
    struct stat st;
    int failure = 0;
    if (fstat(fd, &st) != 0)
        failure = errno;
    else if (!S_ISREG(st.st_mode))
        failure = EINVAL;
    else if (truncate && st.st_size != 0 && ftruncate(fd, 0) != 0)
        failure = errno;
    else {
        int now = fcntl(fd, F_GETFL);
        if (now < 0 || fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0)
            failure = errno;
    }
    FILE *file = failure ? nullptr : fdopen(fd, mode);
    if (!file) {
        if (!failure)
            failure = errno;
        close(fd);
        errno = failure;
    }
    return file;
}

int LcUSysFilePosix::Spawn(const std::vector<std::string> &argv, int wait)
{
    ReapChildren();
    if (argv.empty() || argv[0].empty())
        return 0;
    std::vector<char *> args;
    // The pointers refer to the strings in argv, which therefore must not change until the process
    // has been started.
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = argv[0].find('/') == std::string::npos
                 ? posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ)
                 : posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0)
        return 0;
    if (wait) {
        int status = 0;
        // Only an interruption by a signal repeats the wait. The exit status is not passed on: 1
        // says that the program started, not that it succeeded.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        std::lock_guard<std::mutex> guard(s_children_lock);
        s_children.push_back(pid);
    }
    return 1;
}

void LcUSysFilePosix::SplitArguments(const std::string &line, std::vector<std::string> *out)
{
    out->clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n' || line[i] == '\r'))
            ++i;
        if (i >= n)
            break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            char c = line[i];
            if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
                break;
            // Tested before the plain quote, inside and outside quotes alike. A backslash before
            // any other character is kept as it is, so a\b stays a\b.
            if (c == '\\' && i + 1 < n && line[i + 1] == '"') {
                arg.push_back('"');
                i += 2;
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                ++i;
                continue;
            }
            arg.push_back(c);
            ++i;
        }
        // An empty pair of quotes arrives here as an empty argument and is kept. The line x "b c"
        // "" gives three arguments: x, b c and an empty one. A quote that is never closed runs to
        // the end of the line.
        out->push_back(arg);
    }
}
