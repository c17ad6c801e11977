/*
 * Turns the text that Linux publishes under /proc and in the control group files into byte counts.
 * The Read functions load a file whole and pass it to a Parse function, which works on any buffer
 * and touches no system state. They return 1 with the result stored, or 0 when the file or the
 * field cannot be had. Nothing is kept between calls, so each call reads the system afresh.
 */
#include "paging/LcUPageSysMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

// A cgroup v1 "unlimited" memory limit is the largest page-aligned signed
// 64-bit value; anything at or above 2^62 cannot be a real limit.
constexpr uint64_t kNoLimit = 1ull << 62;
// /proc/self/maps of a large process stays well below this.
constexpr size_t kMaxFileSize = 64u << 20;

// Reads a whole (pseudo-)file; /proc files report size 0, so read to the end.
int ReadWholeFile(const char *path, std::string *text)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    text->clear();
    char buffer[8192];
    int ok = 1;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt the read before any data arrives; that is no failure, so the read
        // is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = 0;
            break;
        }
        if (n == 0)
            break;
        // An oversized file fails as a whole instead of being cut, since totals summed over part
        // of it would look valid but be too small.
        if (text->size() + static_cast<size_t>(n) > kMaxFileSize) {
            ok = 0;
            break;
        }
        text->append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

int IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Reads decimal digits from [*p, end); 0 when there are none or the value overflows.
int ReadDecimal(const char **p, const char *end, uint64_t *value)
{
    const char *q = *p;
    uint64_t v = 0;
    if (q == end || *q < '0' || *q > '9')
        return 0;
    while (q != end && *q >= '0' && *q <= '9') {
        unsigned digit = static_cast<unsigned>(*q - '0');
        // Tests before multiplying, as the product would wrap unnoticed. With v at
        // 1844674407370955161, a digit of 5 gives exactly UINT64_MAX and passes, while 6 is
        // refused.
        if (v > (UINT64_MAX - digit) / 10)
            return 0;
        v = v * 10 + digit;
        ++q;
    }
    *p = q;
    *value = v;
    return 1;
}

int ReadHex(const char **p, const char *end, uint64_t *value)
{
    const char *q = *p;
    uint64_t v = 0;
    int digits = 0;
    while (q != end) {
        unsigned digit;
        if (*q >= '0' && *q <= '9')
            digit = static_cast<unsigned>(*q - '0');
        else if (*q >= 'a' && *q <= 'f')
            digit = static_cast<unsigned>(*q - 'a' + 10);
        else if (*q >= 'A' && *q <= 'F')
            digit = static_cast<unsigned>(*q - 'A' + 10);
        else
            break;
        // A set bit in the top four would be shifted out. Sixteen significant digits therefore
        // fit, and leading zeros cost nothing.
        if (v >> 60)
            return 0;
        v = (v << 4) | digit;
        ++digits;
        ++q;
    }
    if (digits == 0)
        return 0;
    *p = q;
    *value = v;
    return 1;
}

void SkipSpaces(const char **p, const char *end)
{
    while (*p != end && IsSpace(**p))
        ++*p;
}

// One region of /proc/self/maps.
struct Region
{
    uint64_t m_start;
    uint64_t m_end;
    char m_perms[4];
    uint64_t m_device; // major:minor folded into one number
    uint64_t m_inode;
};

// Parses "start-end perms offset major:minor inode [path]"; 0 for a malformed line.
int ParseRegion(const char *p, const char *end, Region *region)
{
    if (!ReadHex(&p, end, &region->m_start) || p == end || *p != '-')
        return 0;
    ++p;
    if (!ReadHex(&p, end, &region->m_end) || region->m_end < region->m_start)
        return 0;
    SkipSpaces(&p, end);
    if (end - p < 4)
        return 0;
    std::memcpy(region->m_perms, p, 4);
    p += 4;
    if (p == end || !IsSpace(*p))
        return 0;
    SkipSpaces(&p, end);
    uint64_t offset;
    if (!ReadHex(&p, end, &offset))
        return 0;
    SkipSpaces(&p, end);
    uint64_t major;
    uint64_t minor;
    if (!ReadHex(&p, end, &major) || p == end || *p != ':')
        return 0;
    ++p;
    if (!ReadHex(&p, end, &minor))
        return 0;
    // Device 08:01 becomes 0x800000001; the halves stay apart as long as minor fits in 32 bits.
    region->m_device = (major << 32) ^ minor;
    SkipSpaces(&p, end);
    // The inode is the last field needed; whatever follows it, path included, is not looked at.
    return ReadDecimal(&p, end, &region->m_inode);
}

// Calls f(region) for every well-formed line below top.
template <class F>
int ForEachRegion(const char *text, size_t length, uint64_t top, F f)
{
    const char *p = text;
    const char *end = text + length;
    int any = 0;
    while (p < end) {
        const char *line_end = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!line_end)
            line_end = end;
        Region region;
        // Regions starting at or above top are left out, such as the vsyscall page that x86-64
        // kernels may list far above user space. One that straddles top is clipped, so sizes and
        // gaps stay within user space.
        if (ParseRegion(p, line_end, &region) && region.m_start < top) {
            if (region.m_end > top)
                region.m_end = top;
            f(region);
            any = 1;
        }
        // Steps over the newline only if there is one; a last line without it ends the loop
        // exactly at end.
        p = line_end + (line_end != end ? 1 : 0);
    }
    return any;
}

// Identifies a file by both numbers, because an inode number is unique only within its device.
struct FileId
{
    uint64_t m_device;
    uint64_t m_inode;
};

} // namespace

int LcUPageSysMemory::ParseSizeField(const char *text, size_t length, const char *key, uint64_t *bytes)
{
    if (!text || !key || !bytes)
        return 0;
    size_t key_length = std::strlen(key);
    const char *p = text;
    const char *end = text + length;
    while (p < end) {
        const char *line_end = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!line_end)
            line_end = end;
        // The key must start the line and be followed by at least one character. Callers include
        // the colon in the key, so a longer field name with the same beginning does not match.
        if (static_cast<size_t>(line_end - p) > key_length && std::memcmp(p, key, key_length) == 0) {
            const char *q = p + key_length;
            SkipSpaces(&q, line_end);
            uint64_t value;
            // The first line with the key decides: a bad value there ends the search with 0, and
            // later lines are not tried.
            if (!ReadDecimal(&q, line_end, &value))
                return 0;
            SkipSpaces(&q, line_end);
            // The unit is optional: "16384 kB" gives 16777216, while a bare number is taken as
            // bytes.
            if (line_end - q >= 2 && (q[0] == 'k' || q[0] == 'K') && (q[1] == 'B' || q[1] == 'b')) {
                if (value > UINT64_MAX / 1024)
                    return 0;
                value *= 1024;
                q += 2;
            }
            SkipSpaces(&q, line_end);
            if (q != line_end && *q != '\r')
                return 0;
            *bytes = value;
            return 1;
        }
        p = line_end + (line_end != end ? 1 : 0);
    }
    return 0;
}

int LcUPageSysMemory::ParseMemoryLimit(const char *text, size_t length, uint64_t *bytes)
{
    if (!text || !bytes)
        return 0;
    const char *p = text;
    const char *end = text + length;
    SkipSpaces(&p, end);
    uint64_t value;
    // Version 2 control groups write the word "max" for no limit. It has no digits, so it ends
    // here and the caller sees no limit.
    if (!ReadDecimal(&p, end, &value))
        return 0;
    while (p != end && (IsSpace(*p) || *p == '\n' || *p == '\r'))
        ++p;
    if (p != end || value == 0 || value >= kNoLimit)
        return 0;
    *bytes = value;
    return 1;
}

int LcUPageSysMemory::ParseAddressSpace(const char *text, size_t length, uint64_t limit, uint64_t top,
                                        AddressSpace *usage)
{
    if (!text || !usage)
        return 0;
    *usage = AddressSpace();
    // The regions are parsed once; files that have an executable mapping
    // are images, others are data, looked up in the sorted list of images.
    std::vector<Region> regions;
    std::vector<FileId> images;
    // Classifying has to wait until all lines are read: a library's read-only header is often
    // mapped before its executable part, and only the latter shows that the file is an image.
    int any = ForEachRegion(text, length, top, [&](const Region &r) {
        regions.push_back(r);
        if (r.m_inode != 0 && r.m_perms[2] == 'x')
            images.push_back(FileId{r.m_device, r.m_inode});
    });
    auto less = [](const FileId &a, const FileId &b) {
        return a.m_device != b.m_device ? a.m_device < b.m_device : a.m_inode < b.m_inode;
    };
    // A file with several executable mappings appears more than once; the binary search only asks
    // whether it is present, so duplicates do no harm.
    std::sort(images.begin(), images.end(), less);
    uint64_t used = 0;
    uint64_t previous_end = 0;
    uint64_t max_gap = 0;
    for (const Region &r : regions) {
        uint64_t size = r.m_end - r.m_start;
        used += size;
        // Starting from previous_end 0, the space below the first region counts as a gap too. The
        // first comparison keeps the unsigned subtraction from wrapping if regions overlap.
        if (r.m_start > previous_end && r.m_start - previous_end > max_gap)
            max_gap = r.m_start - previous_end;
        if (r.m_end > previous_end)
            previous_end = r.m_end;
        // Tested before the inode, so an inaccessible stretch of a mapped library counts as
        // reserved and not as image. Write-only or execute-only regions do not match.
        if (r.m_perms[0] == '-' && r.m_perms[1] == '-' && r.m_perms[2] == '-')
            usage->m_reserved += size;
        else if (r.m_inode != 0) {
            // Private and shared mappings of a file are treated alike here; the sharing flag
            // matters only for regions without an inode, where shared ones count as mapped and the
            // rest as private.
            const int image =
                std::binary_search(images.begin(), images.end(), FileId{r.m_device, r.m_inode}, less);
            (image ? usage->m_image : usage->m_mapped) += size;
        } else if (r.m_perms[3] == 's')
            usage->m_mapped += size;
        else
            usage->m_private += size;
    }
    // The stretch from the last region up to top is a gap as well, which the loop cannot see.
    if (top > previous_end && top - previous_end > max_gap)
        max_gap = top - previous_end;
    // Reserved regions are part of used, because they occupy addresses even without memory behind
    // them. Being over the limit gives 0, not a wrapped value.
    usage->m_free = limit > used ? limit - used : 0;
    // A hole may be far larger than what the limit still allows: with a limit of 4 GB, 3 GB used
    // and a hole of many terabytes, the largest usable block is 1 GB.
    usage->m_max_free = max_gap < usage->m_free ? max_gap : usage->m_free;
    return any;
}

int LcUPageSysMemory::ParseProcessPrivate(const char *text, size_t length, uint64_t *bytes)
{
    uint64_t anon;
    uint64_t swap = 0;
    // Swapped-out pages are added because they are still the process's own memory; a missing
    // VmSwap line counts as 0. Without RssAnon the whole resident size stands in, which also
    // includes file-backed and shared pages.
    if (ParseSizeField(text, length, "RssAnon:", &anon)) {
        ParseSizeField(text, length, "VmSwap:", &swap);
        *bytes = anon + swap;
        return 1;
    }
    return ParseSizeField(text, length, "VmRSS:", bytes);
}

int LcUPageSysMemory::ReadPhysicalMemory(uint64_t *bytes)
{
    std::string text;
    uint64_t total;
    if (!ReadWholeFile("/proc/meminfo", &text) ||
        !ParseSizeField(text.data(), text.size(), "MemTotal:", &total))
        return 0;
    uint64_t limit;
    // The version 2 file is tried first, then the version 1 file. If neither yields a real limit,
    // the system total stands; with 16 GB installed and a limit of 2 GB the result is 2 GB.
    if ((ReadWholeFile("/sys/fs/cgroup/memory.max", &text) &&
         ParseMemoryLimit(text.data(), text.size(), &limit)) ||
        (ReadWholeFile("/sys/fs/cgroup/memory/memory.limit_in_bytes", &text) &&
         ParseMemoryLimit(text.data(), text.size(), &limit))) {
        if (limit < total)
            total = limit;
    }
    *bytes = total;
    return 1;
}

uint64_t LcUPageSysMemory::UserAddressSpaceTop()
{
#if defined(__x86_64__)
    return 1ull << 47;
#else
    return 1ull << 48;
#endif
}

int LcUPageSysMemory::ReadAddressSpaceLimit(uint64_t *bytes)
{
    uint64_t top = UserAddressSpaceTop();
    struct rlimit limit;
    // Only a limit below the architecture's top lowers the result, so this function has an answer
    // even when no limit is set or getrlimit fails.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < top)
        top = limit.rlim_cur;
    *bytes = top;
    return 1;
}

int LcUPageSysMemory::ReadProcessPrivate(uint64_t *bytes)
{
    std::string text;
    return ReadWholeFile("/proc/self/status", &text) && ParseProcessPrivate(text.data(), text.size(), bytes);
}

int LcUPageSysMemory::ReadAddressSpace(uint64_t limit, AddressSpace *usage)
{
    std::string text;
    *usage = AddressSpace();
    // The two bounds differ on purpose: limit caps how much may be used, while top marks where
    // user addresses end. Under a small resource limit regions still lie at high addresses, and
    // using limit as top would drop them.
    return ReadWholeFile("/proc/self/maps", &text) &&
           ParseAddressSpace(text.data(), text.size(), limit, UserAddressSpaceTop(), usage);
}

int LcUPageSysMemory::ReadAddressSpaceSize(uint64_t *bytes)
{
    std::string text;
    // Takes the kernel's own total from a single field, which avoids parsing each mapping.
    return ReadWholeFile("/proc/self/status", &text) &&
           ParseSizeField(text.data(), text.size(), "VmSize:", bytes);
}

int LcUPageSysMemory::ReadAvailableMemory(uint64_t *bytes)
{
    std::string text;
    uint64_t available;
    if (!ReadWholeFile("/proc/meminfo", &text) ||
        !ParseSizeField(text.data(), text.size(), "MemAvailable:", &available))
        return 0;
    uint64_t limit, current;
    // The group's limit counts only together with its current usage; if either is unavailable, the
    // system's figure stands alone.
    if (ReadWholeFile("/sys/fs/cgroup/memory.max", &text) &&
        ParseMemoryLimit(text.data(), text.size(), &limit) &&
        ReadWholeFile("/sys/fs/cgroup/memory.current", &text) &&
        ParseMemoryLimit(text.data(), text.size(), &current)) {
        // Usage can be above the limit, for instance after the limit was lowered, and then nothing
        // is left. With 8 GB available, a limit of 2 GB and 1.5 GB in use, the result is 0.5 GB.
        const uint64_t left = limit > current ? limit - current : 0;
        if (left < available)
            available = left;
    }
    *bytes = available;
    return 1;
}
