// Private files for remote data, named from a hash of the URL.
#include "fileurl/LcUFileURLCacheFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Each byte is XORed in and then multiplied, with the product wrapping modulo 2^64 as unsigned
// arithmetic does. The seed only changes the start value, which lets HashName take two different
// 64-bit results from one text. Cache names on disk come from these constants: change one and a
// URL no longer finds its earlier entry.
uint64_t Fnv(const std::string &text, uint64_t seed)
{
    uint64_t h = 1469598103934665603ull ^ seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Final mix so that near texts differ in every digit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

// mkdir creates only the last level, so the parent must exist already. A folder that was there
// before is tested, not repaired: mode 0755 leaves 0755 & 077 = 055 and the answer is 0. Because
// lstat does not follow links, a symbolic link to a directory is refused too.
int EnsurePrivateDir(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return 0;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// The settings are read from the user's copy and the older versions'; a
// missing value is not written back.
constexpr LcUSysRegistry::Mode kSettingsMode = LcUSysRegistry::eUser | LcUSysRegistry::eInherit;
// Two 64-bit values at 16 hex digits each; this must stay equal to the length HashName produces.
constexpr int kHashDigits = 32;

// Length of an entry's name, "TarnwickSR<hash>.tkremote", when name starts
// with one; 0 otherwise.
std::size_t EntryNameLength(const char *name)
{
    const std::size_t prefix = std::strlen(LcUFileURLCacheFile::kPrefix);
    if (std::strncmp(name, LcUFileURLCacheFile::kPrefix, prefix) != 0)
        return 0;
    // A name that ends early stops the loop at its terminating zero, which is no hex digit, so
    // nothing past the end is read.
    for (std::size_t i = prefix; i < prefix + kHashDigits; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return 0;
    // The extension is compared as a prefix, so text may follow it. IsEntryName insists on the end
    // of the name here, while PartPid expects a further ".".
    const char *rest = name + prefix + kHashDigits;
    if (rest[0] != '.' || std::strncmp(rest + 1, LcUFileURLCacheFile::kExtension,
                                       std::strlen(LcUFileURLCacheFile::kExtension)) != 0)
        return 0;
    return prefix + kHashDigits + 1 + std::strlen(LcUFileURLCacheFile::kExtension);
}

bool IsEntryName(const char *name)
{
    std::size_t n = EntryNameLength(name);
    return n != 0 && name[n] == 0;
}

// Skips the digits at *p; false when there is none.
bool SkipDigits(const char **p)
{
    const char *start = *p;
    while (**p >= '0' && **p <= '9')
        ++*p;
    return *p != start;
}

// The writer's pid in a part's name "<entry>.<pid>x<digits>.part", 0 when
// name is no part.
pid_t PartPid(const char *name)
{
    // For example, an entry name followed by ".1234x567.part" gives 1234. The layout must match
    // what CreatePartFile builds, or dead parts would no longer be recognised.
    std::size_t n = EntryNameLength(name);
    if (n == 0 || name[n] != '.')
        return 0;
    const char *p = name + n + 1;
    const char *digits = p;
    // Ten digits are enough for 2147483647, the largest pid accepted below, and keep atoll within
    // its range.
    if (!SkipDigits(&p) || p - digits > 10)
        return 0;
    const long long pid = std::atoll(std::string(digits, p).c_str());
    if (pid <= 0 || pid > 0x7fffffff || *p++ != 'x' || !SkipDigits(&p))
        return 0;
    return std::strcmp(p, ".part") == 0 ? pid_t(pid) : 0;
}

// Device and inode together identify a file, whatever its name. The callers use this to notice
// that a name has come to mean another file between two steps.
bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folders whose dead parts this process removed already.
std::mutex s_swept_lock;
std::vector<std::string> s_swept;

// The folder is recorded before the sweep and the lock is dropped before the disk work. A second
// thread therefore returns at once without waiting for a sweep in progress, and a sweep that
// failed is not repeated by this process.
void RemoveDeadPartsOnce(const std::string &dir)
{
    {
        std::lock_guard<std::mutex> guard(s_swept_lock);
        if (std::find(s_swept.begin(), s_swept.end(), dir) != s_swept.end())
            return;
        s_swept.push_back(dir);
    }
    LcUFileURLCacheFile::RemoveDeadParts(dir);
}

} // namespace

// Digits are written from the highest four bits down, leading zeros included, so the length is
// fixed. They must stay lower case, because EntryNameLength accepts no others.
std::string LcUFileURLCacheFile::HashName(const std::string &text)
{
    static const char kHex[] = "0123456789abcdef";
    uint64_t a = Fnv(text, 0), b = Fnv(text, 0x9e3779b97f4a7c15ull);
    std::string r;
    for (uint64_t v : {a, b})
        for (int i = 60; i >= 0; i -= 4)
            r += kHex[(v >> i) & 15];
    return r;
}

// Returns an open descriptor that the caller must close, or -1. The path is stored only on
// success.
int LcUFileURLCacheFile::CreateTemp(const std::string &url, uint64_t size, std::string *path)
{
    // This process's auto-delete folder: what a killed process leaves there
    // goes at the next start.
    LcUWideStringBuffer dir;
    if (!LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &dir) || dir.IsEmpty())
        return -1;
    std::string folder = LcUSysFilePosix::ToNative(dir.GetString());
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    std::string base = folder + "/" + kPrefix + HashName(url) + "_";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The pid separates processes, the atomic counter separates calls within one process, and
        // the random part avoids leftovers of an earlier process with the same pid.
        std::string name = base + std::to_string(getpid()) + "x" + std::to_string(counter++) + "x" +
                           std::to_string(seed() & 0xFFFFFF) + "." + kExtension;
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // The size is checked first because a value above INT64_MAX would turn negative as off_t.
        // ftruncate gives the file its full length, with unwritten ranges reading as zeros.
        if (size > uint64_t(INT64_MAX) || ftruncate(fd, off_t(size)) != 0) {
            close(fd);
            unlink(name.c_str());
            return -1;
        }
        if (path)
            *path = name;
        return fd;
    }
    return -1;
}

// A relative or empty XDG_CACHE_HOME is ignored in favour of HOME. The root itself need only
// exist; the two folders below it must pass EnsurePrivateDir, parent first.
int LcUFileURLCacheFile::CacheDir(std::string *dir)
{
    std::string root;
    const char *xdg = getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/')
        root = xdg;
    else {
        const char *home = getenv("HOME");
        if (!home || home[0] != '/')
            return 0;
        root = std::string(home) + "/.cache";
    }
    if (mkdir(root.c_str(), 0700) != 0 && errno != EEXIST)
        return 0;
    std::string app = root + "/tarnwick";
    std::string cache = app + "/urlcache";
    if (!EnsurePrivateDir(app) || !EnsurePrivateDir(cache))
        return 0;
    *dir = cache;
    return 1;
}

// Only computes a name: the entry need not exist, and the trimming done here may just have removed
// it. Dead parts are swept once per folder, but the limits are read and applied on every call.
int LcUFileURLCacheFile::CachePath(const std::string &url, std::string *path)
{
    std::string dir;
    if (!CacheDir(&dir))
        return 0;
    RemoveDeadPartsOnce(dir);
    uint64_t maxBytes = 0;
    int64_t maxAge = 0;
    GetLimits(&maxBytes, &maxAge);
    Trim(dir, maxBytes, maxAge, time(nullptr));
    *path = dir + "/" + kPrefix + HashName(url) + "." + kExtension;
    return 1;
}

// The part lies beside its target, so a later rename stays within one folder. The returned
// descriptor carries the lock that marks the writer as active; closing it gives the lock up.
int LcUFileURLCacheFile::CreatePartFile(const std::string &target, std::string *path)
{
    std::random_device seed;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name =
            target + "." + std::to_string(getpid()) + "x" + std::to_string(seed() & 0xFFFFFF) + ".part";
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Locked before anything else; a clean-up that took the new file
        // for a dead writer's in between means another name.
        struct stat made, named;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &made) != 0 || lstat(name.c_str(), &named) != 0 ||
            !SameFile(made, named)) {
            close(fd);
            continue;
        }
        *path = name;
        return fd;
    }
    return -1;
}

int LcUFileURLCacheFile::RemoveDeadParts(const std::string &dir)
{
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // On success the listing owns dirFd and closedir closes it, so only the failure branch closes
    // it directly. The descriptor stays usable for the *at calls until then.
    DIR *listing = fdopendir(dirFd);
    if (!listing) {
        close(dirFd);
        return 0;
    }
    // Names are gathered first, so that the folder is not changed while readdir walks it.
    std::vector<std::pair<std::string, pid_t>> parts;
    while (dirent *entry = readdir(listing))
        if (pid_t pid = PartPid(entry->d_name))
            parts.emplace_back(entry->d_name, pid);
    int removed = 0;
    for (const auto &[name, pid] : parts) {
        struct stat before;
        if (fstatat(dirFd, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode) ||
            before.st_uid != geteuid())
            continue;
        // A writer at work holds the lock; one between its close and its
        // rename still runs.
        if (kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        // O_NONBLOCK keeps the open from hanging should the name have become a FIFO since the
        // check above.
        int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened, now;
        // The order matters: the opened file must be the one examined, then be locked, and the
        // name must still lead to it before unlinkat removes it.
        if (fstat(fd, &opened) == 0 && SameFile(before, opened) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dirFd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(now, opened) &&
            unlinkat(dirFd, name.c_str(), 0) == 0)
            ++removed;
        close(fd);
    }
    closedir(listing);
    return removed;
}

// A limit of 0 means no limit of that kind. Only complete entries count; parts fail IsEntryName
// and are neither measured nor removed. Returns the number of files removed.
int LcUFileURLCacheFile::Trim(const std::string &dir, uint64_t maxBytes, int64_t maxAgeSeconds, time_t now)
{
    if (maxBytes == 0 && maxAgeSeconds <= 0)
        return 0;
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    DIR *listing = fdopendir(dirFd);
    if (!listing) {
        close(dirFd);
        return 0;
    }
    struct Entry
    {
        std::string m_name;
        struct stat m_stat;
    };
    std::vector<Entry> entries;
    while (dirent *entry = readdir(listing)) {
        Entry e{entry->d_name, {}};
        if (IsEntryName(entry->d_name) &&
            fstatat(dirFd, entry->d_name, &e.m_stat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(e.m_stat.st_mode) &&
            e.m_stat.st_uid == geteuid())
            entries.push_back(std::move(e));
    }
    // Oldest first; the name settles equal times, so the order is the same
    // on every run.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.m_stat.st_mtim.tv_sec != b.m_stat.st_mtim.tv_sec)
            return a.m_stat.st_mtim.tv_sec < b.m_stat.st_mtim.tv_sec;
        if (a.m_stat.st_mtim.tv_nsec != b.m_stat.st_mtim.tv_nsec)
            return a.m_stat.st_mtim.tv_nsec < b.m_stat.st_mtim.tv_nsec;
        return a.m_name < b.m_name;
    });
    uint64_t total = 0;
    for (const Entry &e : entries)
        total += uint64_t(e.m_stat.st_size);
    int removed = 0;
    // With sizes 50, 40 and 30 and a limit of 80, the total of 120 removes the first, and the
    // remaining 70 ends the trimming by size. Age is still tested for every entry, the newest
    // included.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        const bool tooOld = maxAgeSeconds > 0 && int64_t(now) - int64_t(e.m_stat.st_mtime) > maxAgeSeconds;
        // The entry fetched last stays however large it is: its reader may
        // be about to open it.
        const bool tooMuch = maxBytes > 0 && total > maxBytes && i + 1 < entries.size();
        if (!tooOld && !tooMuch)
            continue;
        struct stat current;
        // An entry replaced since the listing has another inode and stays. The total falls only
        // after a successful removal, so a file that cannot be removed makes later ones go
        // instead.
        if (fstatat(dirFd, e.m_name.c_str(), &current, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(current, e.m_stat) && unlinkat(dirFd, e.m_name.c_str(), 0) == 0) {
            total -= uint64_t(e.m_stat.st_size);
            ++removed;
        }
    }
    closedir(listing);
    return removed;
}

// Zero or negative settings become 0, which Trim takes as no limit. Megabytes are widened before
// the shift, since 4096 << 20 would not fit 32 bits.
void LcUFileURLCacheFile::GetLimits(uint64_t *maxBytes, int64_t *maxAgeSeconds)
{
    const int megabytes =
        LcUSysRegistry::GetInt32(kSettingsSection, kMaxSizeSetting, kDefaultMaxSizeMB, kSettingsMode);
    const int days =
        LcUSysRegistry::GetInt32(kSettingsSection, kMaxAgeSetting, kDefaultMaxAgeDays, kSettingsMode);
    *maxBytes = megabytes > 0 ? uint64_t(megabytes) << 20 : 0;
    *maxAgeSeconds = days > 0 ? int64_t(days) * 86400 : 0;
}
