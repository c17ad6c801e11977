#pragma once
// LcUFileURLCacheFile: the local files that hold remote data: the private
// cache file of a remote file opened block-wise, a private download, and the
// URL cache. Files are made exclusively (never through an existing name or a
// symbolic link) in a folder private to the user, and their names come from
// a hash of the canonical URL, so no text of the URL reaches a path.
//
// The URL cache keeps itself small: a download in progress is a file
// "<entry>.<pid>x<n>.part" that its writer holds locked (flock) until it is
// renamed into place, so the first use of the folder in a process removes
// the parts of writers that were killed; and every look-up of an entry
// first removes the entries older than the age limit, then the oldest
// entries until the rest fit the size limit (section "URL Cache" of the
// settings store: "Maximum Size MB", default 2048, and "Maximum Age Days",
// default 30; 0 or less switches that bound off). The look-up comes before
// the download, so the cache holds at most the limit and the one document
// being fetched.
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

class LcUFileURLCacheFile
{
public:
    static constexpr const char *kPrefix = "TarnwickSR";
    static constexpr const char *kExtension = "tkremote";

    // 32 hexadecimal digits of a 128-bit hash of text.
    static std::string HashName(const std::string &text);
    // Creates a new file "TarnwickSR<hash>_<n>.tkremote" in this process's
    // auto-delete folder (LcUSysFile::GetTempDir), of size bytes (sparse),
    // open for reading and writing.
    // The descriptor, or -1; *path receives the file's path.
    static int CreateTemp(const std::string &url, uint64_t size, std::string *path);
    // The URL cache folder ($XDG_CACHE_HOME/tarnwick/urlcache, made private
    // when missing); 0 when it cannot be made or is not the user's own.
    static int CacheDir(std::string *dir);
    // The path of url's entry in the URL cache. The cache is trimmed to its
    // limits first, and the first call for a folder in a process removes the
    // parts that killed downloads left there.
    static int CachePath(const std::string &url, std::string *path);

    // Settings of the URL cache's bounds.
    static constexpr const char *kSettingsSection = "URL Cache";
    static constexpr const char *kMaxSizeSetting = "Maximum Size MB";
    static constexpr const char *kMaxAgeSetting = "Maximum Age Days";
    // A few downloaded plants; a month since an entry was last fetched.
    static constexpr int kDefaultMaxSizeMB = 2048;
    static constexpr int kDefaultMaxAgeDays = 30;

    // Creates a new empty part file for a download into the cache entry
    // target, locked for as long as the descriptor stays open. The
    // descriptor, or -1; *path receives the part's name.
    static int CreatePartFile(const std::string &target, std::string *path);
    // Removes the part files in dir whose writers are gone: regular files of
    // ours named as CreatePartFile names them, that nobody holds locked and
    // whose process no longer runs (the lock is released between the close
    // and the rename into place). The number removed.
    static int RemoveDeadParts(const std::string &dir);
    // Removes the cache entries in dir modified before now - maxAgeSeconds,
    // then the oldest ones until those left take at most maxBytes (a bound
    // of 0 is no bound). Parts are neither removed nor counted. The number
    // removed.
    static int Trim(const std::string &dir, uint64_t maxBytes, int64_t maxAgeSeconds, time_t now);
    // The bounds the settings give, in bytes and seconds (0: no bound).
    static void GetLimits(uint64_t *maxBytes, int64_t *maxAgeSeconds);
};
