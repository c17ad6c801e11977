// Readers of the system's memory files: well-formed, truncated and corrupted
// texts of /proc/self/status, /proc/meminfo, cgroup limits and /proc/self/maps.

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <string>

#include "paging/LcUPageSysMemory.h"

namespace
{

int Field(const std::string &text, const char *key, uint64_t *value)
{
    return LcUPageSysMemory::ParseSizeField(text.data(), text.size(), key, value);
}

TEST(PageSysMemory, SizeFieldsOfProcTexts)
{
    const std::string status = "Name:\tzubase_tests\nVmPeak:\t  123456 kB\nVmRSS:\t    2048 kB\n"
                               "RssAnon:\t    1024 kB\nVmSwap:\t       8 kB\nThreads:\t4\n";
    struct Case
    {
        const char *key;
        int found;
        uint64_t bytes;
    };
    const Case cases[] = {
        {"VmRSS:", 1, 2048ull * 1024},
        {"VmPeak:", 1, 123456ull * 1024},
        {"Threads:", 1, 4},
        {"VmHWM:", 0, 0},
        {"RssAnon:", 1, 1024ull * 1024},
        {"Name:", 0, 0},
    };
    for (const Case &c : cases) {
        uint64_t value = 0;
        EXPECT_EQ(Field(status, c.key, &value), c.found) << c.key;
        if (c.found) {
            EXPECT_EQ(value, c.bytes) << c.key;
        }
    }
    uint64_t value = 0;
    EXPECT_TRUE(LcUPageSysMemory::ParseProcessPrivate(status.data(), status.size(), &value));
    EXPECT_EQ(value, (1024ull + 8) * 1024);
    // An older kernel without the split: the resident set.
    const std::string old = "VmRSS:\t 300 kB\n";
    EXPECT_TRUE(LcUPageSysMemory::ParseProcessPrivate(old.data(), old.size(), &value));
    EXPECT_EQ(value, 300ull * 1024);
}

TEST(PageSysMemory, BrokenSizeFieldsAreNotFound)
{
    const char *broken[] = {
        "VmRSS:",                            // truncated after the key
        "VmRSS:\t",                          // no number
        "VmRSS:\t12x4 kB\n",                 // garbage in the number
        "VmRSS:\t-5 kB\n",                   // negative
        "VmRSS:\t99999999999999999999 kB\n", // overflows 64 bits
        "VmRSS:\t18014398509481984 kB\n",    // overflows when scaled to bytes
        "VmRSS:\t12 kB trailing\n",
        "XVmRSS:\t12 kB\n", // key must start the line
        "",
    };
    for (const char *text : broken) {
        uint64_t value = 77;
        EXPECT_FALSE(LcUPageSysMemory::ParseSizeField(text, std::strlen(text), "VmRSS:", &value)) << text;
        EXPECT_EQ(value, 77u);
    }
    // The length given is the end, whatever follows in memory.
    const char text[] = "VmRSS:\t2048 kB\n";
    uint64_t value = 0;
    EXPECT_TRUE(LcUPageSysMemory::ParseSizeField(text, 11, "VmRSS:", &value));
    EXPECT_EQ(value, 2048u); // "kB" cut off: a count of bytes
    EXPECT_FALSE(LcUPageSysMemory::ParseSizeField(text, 6, "VmRSS:", &value));
    EXPECT_FALSE(LcUPageSysMemory::ParseSizeField(nullptr, 0, "VmRSS:", &value));
}

TEST(PageSysMemory, ControlGroupLimits)
{
    struct Case
    {
        const char *text;
        int set;
        uint64_t bytes;
    };
    const Case cases[] = {
        {"536870912\n", 1, 536870912ull},
        {"max\n", 0, 0},
        {"9223372036854771712\n", 0, 0}, // the v1 way of saying "none"
        {"0\n", 0, 0},
        {"", 0, 0},
        {"12ab\n", 0, 0},
        {"99999999999999999999999\n", 0, 0},
        {"  1048576", 1, 1048576ull},
    };
    for (const Case &c : cases) {
        uint64_t value = 0;
        EXPECT_EQ(LcUPageSysMemory::ParseMemoryLimit(c.text, std::strlen(c.text), &value), c.set) << c.text;
        if (c.set) {
            EXPECT_EQ(value, c.bytes);
        }
    }
}

TEST(PageSysMemory, AddressSpaceByKindOfRegion)
{
    const std::string maps =
        "00400000-00500000 r-xp 00000000 08:01 100 /usr/bin/prog\n"     // image (1 MB)
        "00500000-00600000 rw-p 00100000 08:01 100 /usr/bin/prog\n"     // image: same file (1 MB)
        "01000000-01400000 rw-p 00000000 00:00 0 [heap]\n"              // private (4 MB)
        "10000000-10800000 r--p 00000000 08:01 200 /data/model.bin\n"   // mapped (8 MB)
        "20000000-30000000 ---p 00000000 00:00 0\n"                     // reserved (256 MB)
        "30000000-30100000 rw-s 00000000 00:01 0 /dev/zero (deleted)\n" // shared anonymous: mapped (1 MB)
        "not a line at all\n"
        "40000000-3fffffff rw-p 00000000 00:00 0\n"                    // end before start: skipped
        "50000000-50100000 r--p 00000000 08:01 300 /usr/lib/libx.so\n" // image: its code comes after (1 MB)
        "50100000-50200000 r-xp 00100000 08:01 300 /usr/lib/libx.so\n" // image (1 MB)
        "60000000-60100000 r--p 00000000 08:02 100 /other/prog\n" // mapped: the image's inode, another device (1 MB)
        "7fff00000000-7fff00100000 rw-p 00000000 00:00 0 [stack]\n"; // private (1 MB)
    LcUPageSysMemory::AddressSpace usage;
    const uint64_t limit = 4ull << 30;
    ASSERT_TRUE(LcUPageSysMemory::ParseAddressSpace(maps.data(), maps.size(), limit, 1ull << 47, &usage));
    const uint64_t mb = 1 << 20;
    EXPECT_EQ(usage.m_image, 4 * mb);
    EXPECT_EQ(usage.m_private, 5 * mb);
    EXPECT_EQ(usage.m_mapped, 10 * mb);
    EXPECT_EQ(usage.m_reserved, 256 * mb);
    EXPECT_EQ(usage.Total(), limit);
    EXPECT_EQ(usage.m_free, limit - 275 * mb);
    EXPECT_LE(usage.m_max_free, usage.m_free);

    // Regions above the top of the user address space do not count.
    const std::string high = "ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0 [vsyscall]\n";
    EXPECT_FALSE(LcUPageSysMemory::ParseAddressSpace(high.data(), high.size(), limit, 1ull << 47, &usage));
    EXPECT_EQ(usage.m_free, limit);
}

TEST(PageSysMemory, TruncatedMapsLinesAreSkipped)
{
    const std::string whole = "00400000-00500000 r-xp 00000000 08:01 100 /usr/bin/prog\n";
    // Every cut before the inode's first digit leaves a line without an inode.
    const size_t inode_at = whole.find(" 100 ") + 1;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        LcUPageSysMemory::AddressSpace usage;
        int read = LcUPageSysMemory::ParseAddressSpace(whole.data(), cut, 1ull << 32, 1ull << 47, &usage);
        EXPECT_EQ(read, cut > inode_at ? 1 : 0) << cut;
        EXPECT_EQ(usage.Total(), 1ull << 32);
    }
    const char *corrupt[] = {
        "zz-00500000 r-xp 00000000 08:01 100\n",
        "00400000+00500000 r-xp 00000000 08:01 100\n",
        "00400000-00500000 r-x 00000000 08:01 100\n",
        "00400000-00500000 r-xp 00000000 0801 100\n",
        "00400000-00500000 r-xp 00000000 08:01 x100\n",
        "11112222333344445-11112222333344446 rw-p 00000000 00:00 0\n", // 17 hex digits
    };
    for (const char *text : corrupt) {
        LcUPageSysMemory::AddressSpace usage;
        EXPECT_FALSE(
            LcUPageSysMemory::ParseAddressSpace(text, std::strlen(text), 1ull << 32, 1ull << 47, &usage))
            << text;
    }
}

TEST(PageSysMemory, SaturatesAboveFourGigabytes)
{
    EXPECT_EQ(LcUPageSysMemory::Saturate(0), 0u);
    EXPECT_EQ(LcUPageSysMemory::Saturate(0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_EQ(LcUPageSysMemory::Saturate(0x100000000ull), 0xFFFFFFFFu);
}

} // namespace

// The live readers: the process's size follows a mapping made and let go,
// and the available memory is some of the machine's.
TEST(PageSysMemory, TheProcessSizeFollowsItsMappings)
{
    constexpr size_t kMapped = 64u << 20;
    uint64_t before = 0, during = 0, after = 0;
    ASSERT_EQ(LcUPageSysMemory::ReadAddressSpaceSize(&before), 1);
    void *block = mmap(nullptr, kMapped, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    ASSERT_EQ(LcUPageSysMemory::ReadAddressSpaceSize(&during), 1);
    munmap(block, kMapped);
    ASSERT_EQ(LcUPageSysMemory::ReadAddressSpaceSize(&after), 1);
    // Threads of earlier tests may map too: at least the block comes and goes.
    EXPECT_GE(during, before + kMapped);
    EXPECT_LE(after + kMapped, during);

    uint64_t available = 0, physical = 0;
    ASSERT_EQ(LcUPageSysMemory::ReadAvailableMemory(&available), 1);
    ASSERT_EQ(LcUPageSysMemory::ReadPhysicalMemory(&physical), 1);
    EXPECT_GT(available, 0u);
    EXPECT_LE(available, physical);
}
