// Private files for remote data, named from a hash of the URL.
#include "fileurl/LcUFileURLCacheFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <random>

#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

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

int EnsurePrivateDir(const std::string &path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return 0;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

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
        std::string name = base + std::to_string(getpid()) + "x" + std::to_string(counter++) + "x" +
                           std::to_string(seed() & 0xFFFFFF) + "." + kExtension;
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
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

int LcUFileURLCacheFile::CachePath(const std::string &url, std::string *path)
{
    std::string dir;
    if (!CacheDir(&dir))
        return 0;
    *path = dir + "/" + kPrefix + HashName(url) + "." + kExtension;
    return 1;
}
