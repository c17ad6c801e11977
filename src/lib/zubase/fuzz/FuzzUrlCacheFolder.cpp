// The URL cache's reading of its folder: each input names the files of a
// fresh private cache folder (names separated by NUL bytes; "@PID@" stands
// for this process's id), each given a size and an age from its name. The
// removal of dead download parts and the trim to a size and age then run
// over it; neither may crash, and what they leave must keep the cache's
// rules, checked against the documented name forms:
//   - a file whose name does not start with the entries' prefix stays;
//   - a part of this process (alive) stays, and the trim removes no part;
//   - after the trim the entries ("<prefix><32 hex digits>.<extension>")
//     are none older than the age bound and take at most the size bound.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "fileurl/LcUFileURLCacheFile.h"

namespace
{

constexpr std::uint64_t kMaxBytes = 64;
constexpr std::int64_t kMaxAgeSeconds = 1000;
constexpr std::size_t kMaxNames = 64;
constexpr std::size_t kMaxNameLength = 200;

bool StartsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsEntry(const std::string &name)
{
    const std::string prefix = LcUFileURLCacheFile::kPrefix;
    const std::string tail = std::string(".") + LcUFileURLCacheFile::kExtension;
    if (name.size() != prefix.size() + 32 + tail.size() || !StartsWith(name, prefix) || !EndsWith(name, tail))
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + 32; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) ||
            std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// The files of the folder with their sizes and modification times.
struct File
{
    std::uint64_t size;
    time_t modified;
};

std::map<std::string, File> List(const std::string &dir)
{
    std::map<std::string, File> files;
    DIR *listing = opendir(dir.c_str());
    if (!listing)
        std::abort();
    while (dirent *entry = readdir(listing)) {
        struct stat st;
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && lstat((dir + "/" + name).c_str(), &st) == 0)
            files[name] = {std::uint64_t(st.st_size), st.st_mtime};
    }
    closedir(listing);
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-urlcache-XXXXXX";
    if (!mkdtemp(pattern.data()))
        std::abort();
    const std::string dir = pattern;
    const time_t now = 2000000000;

    // The files the input names, each of a size and an age of its own.
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::string pid = std::to_string(getpid());
    std::size_t start = 0, count = 0;
    while (start <= text.size() && count < kMaxNames) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(start, std::min(end - start, kMaxNameLength));
        start = end + 1;
        for (std::size_t at; (at = name.find("@PID@")) != std::string::npos;)
            name.replace(at, 5, pid);
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            continue;
        const int fd = open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            continue;
        ++count;
        unsigned hash = 0;
        for (unsigned char c : name)
            hash = hash * 31 + c;
        if (ftruncate(fd, off_t(hash % 48)) != 0)
            std::abort();
        const timespec times[2] = {{now, 0}, {now - time_t(hash % 2000), 0}};
        futimens(fd, times);
        close(fd);
    }
    const std::map<std::string, File> made = List(dir);

    LcUFileURLCacheFile::RemoveDeadParts(dir);
    const std::map<std::string, File> swept = List(dir);
    for (const auto &[name, file] : made) {
        if (swept.count(name))
            continue;
        if (!StartsWith(name, LcUFileURLCacheFile::kPrefix) ||
            name.find("." + pid + "x") != std::string::npos)
            std::abort();
    }

    LcUFileURLCacheFile::Trim(dir, kMaxBytes, kMaxAgeSeconds, now);
    const std::map<std::string, File> trimmed = List(dir);
    std::uint64_t entryBytes = 0;
    for (const auto &[name, file] : swept) {
        const bool kept = trimmed.count(name) != 0;
        if (!kept && (!StartsWith(name, LcUFileURLCacheFile::kPrefix) || EndsWith(name, ".part")))
            std::abort();
        if (kept && IsEntry(name)) {
            if (file.modified < now - kMaxAgeSeconds)
                std::abort();
            entryBytes += file.size;
        }
    }
    if (entryBytes > kMaxBytes)
        std::abort();

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return 0;
}
