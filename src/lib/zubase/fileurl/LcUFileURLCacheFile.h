#pragma once
// LcUFileURLCacheFile: the local files that hold remote data: the private
// cache file of a remote file opened block-wise, a private download, and the
// URL cache. Files are made exclusively (never through an existing name or a
// symbolic link) in a folder private to the user, and their names come from
// a hash of the canonical URL, so no text of the URL reaches a path.
#include <cstdint>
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
    // The path of url's entry in the URL cache.
    static int CachePath(const std::string &url, std::string *path);
};
