// The machine description: processor texts from made-up identification
// words, operating-system texts, /proc and os-release texts (also damaged
// ones), the clock arithmetic, and the live values of this machine.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "file/FileTestUtil.h"
#include "file/LcUSysFile.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "system/LcUSysDescription.h"

namespace
{

// A processor that answers its identification queries from a table.
struct FakeCpu
{
    // Maps a function number to its four result registers, in the order Query copies them out. A
    // number that is absent makes the query fail, which is how a test models a processor lacking
    // that function.
    std::map<unsigned, std::array<unsigned, 4>> leaves;

    // Static, so its address fits a plain callback; the FakeCpu travels through the user pointer.
    // A missing leaf returns 0 and leaves regs untouched.
    static int Query(unsigned leaf, unsigned regs[4], void *user)
    {
        auto *cpu = static_cast<FakeCpu *>(user);
        auto it = cpu->leaves.find(leaf);
        if (it == cpu->leaves.end())
            return 0;
        std::memcpy(regs, it->second.data(), 16);
        return 1;
    }
};

// Leaf 0 for a maker text and the highest basic function.
std::array<unsigned, 4> Vendor(const char *text, unsigned maxBasic)
{
    // The maker text is not stored in register order: its second four bytes go to the last
    // register, as CPUID does with EBX, EDX, ECX. "GenuineIntel" gives r[1] = "Genu", r[3] =
    // "ineI", r[2] = "ntel". The copies read 12 bytes, so shorter names must be padded by the
    // caller.
    std::array<unsigned, 4> r{maxBasic, 0, 0, 0};
    std::memcpy(&r[1], text, 4);
    std::memcpy(&r[3], text + 4, 4);
    std::memcpy(&r[2], text + 8, 4);
    return r;
}

// Packs the fields as function 1 reports them, four bits each for family, model and stepping: type
// 0, family 6, model 5, stepping 3 gives 0x653. Nothing is masked, so a value above 15 would spill
// into the next field.
unsigned Signature(int type, int family, int model, int stepping)
{
    return (type << 12) | (family << 8) | (model << 4) | stepping;
}

// Runs the description against the fake table. A null result becomes "<null>", so a failed
// expectation prints text instead of building a std::string from a null pointer.
std::string Describe(FakeCpu &cpu)
{
    LcUStringBuffer out;
    LcUSysDescription::DescribeCPU(&FakeCpu::Query, &cpu, &out);
    return out.GetString() ? out.GetString() : "<null>";
}

TEST(LcUSysDescription, IntelModelNamesFromFamilyModelAndCache)
{
    struct Case
    {
        int family, model;
        // Each byte is one cache descriptor, and the cache size they add up to separates names
        // that share a family and model. For family 6, model 5, 0x43 gives Pentium II, 0x45 gives
        // Xeon and no cache gives Celeron. A set top bit voids the register, so 0x80000045 also
        // reads as no cache.
        unsigned descriptors; // the second register of function 2
        const char *name;
    } cases[] = {
        {6, 5, 0x00000043, "Intel Pentium II"},      // 512 KB
        {6, 5, 0x00000000, "Intel Celeron"},         // no second-level cache
        {6, 5, 0x00000045, "Intel Pentium II Xeon"}, // 2048 KB
        {6, 5, 0x00004242, "Intel Pentium II"},      // 512 KB in two descriptors
        {6, 5, 0x80000045, "Intel Celeron"},         // register marked as holding no descriptors
        {6, 7, 0x00000044, "Intel Pentium III Xeon"},
        {6, 8, 0x00000043, "Intel Pentium III"},
        {6, 1, 0, "Intel Pentium Pro"},
        {6, 6, 0x00000043, "Intel Celeron"},
        {6, 9, 0, "Intel"},
        {5, 4, 0, "Intel Pentium MMX"},
        {5, 2, 0, "Intel Pentium"},
        {4, 0, 0, "Intel 486"},
        {15, 2, 0, "Intel Pentium 4"},
        {3, 0, 0, "Intel"},
    };
    for (const Case &c : cases) {
        FakeCpu cpu;
        // The highest basic function must be at least 2 here, or the descriptors in function 2
        // would be out of range.
        cpu.leaves[0] = Vendor("GenuineIntel", 2);
        cpu.leaves[1] = {Signature(0, c.family, c.model, 3), 0, 0, 0};
        cpu.leaves[2] = {0x00000001, c.descriptors, 0, 0};
        // The highest extended function stops short of the brand text at 0x80000002 to 0x80000004,
        // so the name has to come from family, model and cache.
        cpu.leaves[0x80000000u] = {0x80000001u, 0, 0, 0};
        EXPECT_EQ(Describe(cpu), std::string(c.name) + " (Type 0, Family " + std::to_string(c.family) +
                                     ", Model " + std::to_string(c.model) + ", Stepping 3)");
    }
}

TEST(LcUSysDescription, BrandTextMakersAndMissingQueries)
{
    FakeCpu brand;
    brand.leaves[0] = Vendor("GenuineIntel", 0x16);
    brand.leaves[1] = {Signature(1, 6, 14, 10), 0, 0, 0};
    brand.leaves[0x80000000u] = {0x80000008u, 0, 0, 0};
    // The 35 characters are followed by zeros up to 48 bytes, exactly the three 16-byte blocks
    // that the loop stores as functions 0x80000002 to 0x80000004.
    char text[48] = "Made-up(R) CPU Model 9000 @ 3.00GHz";
    for (unsigned i = 0; i < 3; ++i) {
        std::array<unsigned, 4> r;
        std::memcpy(r.data(), text + 16 * i, 16);
        brand.leaves[0x80000002u + i] = r;
    }
    EXPECT_EQ(Describe(brand),
              "Made-up(R) CPU Model 9000 @ 3.00GHz (Type 1, Family 6, Model 14, Stepping 10)");

    // Other makers get no model name; odd maker bytes are shown as far as they print.
    FakeCpu amd;
    amd.leaves[0] = Vendor("AuthenticAMD", 1);
    amd.leaves[1] = {Signature(0, 15, 1, 2), 0, 0, 0};
    EXPECT_EQ(Describe(amd), "AMD (Type 0, Family 15, Model 1, Stepping 2)");
    FakeCpu odd;
    // Nine characters plus padding, because Vendor reads 12 bytes. The newline is dropped from the
    // expected name and the zeros add nothing.
    odd.leaves[0] = Vendor("Odd\nMaker\0\0\0\0", 1);
    odd.leaves[1] = {Signature(0, 1, 2, 3), 0, 0, 0};
    EXPECT_EQ(Describe(odd), "OddMaker (Type 0, Family 1, Model 2, Stepping 3)");
    // No basic functions beyond 0: the maker alone.
    FakeCpu bare;
    bare.leaves[0] = Vendor("GenuineIntel", 0);
    EXPECT_EQ(Describe(bare), "Intel");
    // No identification at all.
    FakeCpu none;
    EXPECT_EQ(Describe(none), "Unknown");
}

TEST(LcUSysDescription, SystemTextsFromDamagedInputs)
{
    LcUStringBuffer out;
    LcUSysDescription::DescribeOS("Linux", "6.1.0", "#1 SMP", "x86_64", "Debian GNU/Linux 12", &out);
    EXPECT_STREQ(out.GetString(), "Linux 6.1.0 x86_64 Debian GNU/Linux 12 (Build #1 SMP)\n");
    // Missing parts vanish together with their separating space, but the build brackets stay even
    // when the version is null.
    LcUSysDescription::DescribeOS("Linux", "6.1.0", nullptr, nullptr, "", &out);
    EXPECT_STREQ(out.GetString(), "Linux 6.1.0 (Build )\n");
    // An empty system name overrides the other fields, and this text has no trailing newline.
    LcUSysDescription::DescribeOS("", "6.1.0", "v", "m", nullptr, &out);
    EXPECT_STREQ(out.GetString(), "Unknown OS");

    // Quotes are stripped only as a pair: an unterminated value keeps its opening quote, and a
    // lone quote is not taken as both ends. Control bytes are dropped. The literal holding \x01 is
    // split because the b of "bytes" would otherwise be read as another hex digit.
    struct Case
    {
        const char *osRelease, *edition;
    } editions[] = {
        {"NAME=x\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME='Single'", "Single"},
        {"PRETTY_NAME=Bare words", "Bare words"},
        {"PRETTY_NAME=\"unterminated", "\"unterminated"},
        {"PRETTY_NAME=\"", "\""},
        {"PRETTY_NAME=\"bad\x01"
         "bytes\"",
         "badbytes"},
        {"PRETTY", ""},
        {"", ""},
        {nullptr, ""},
    };
    // The same buffer serves all cases, so an empty edition also proves that the call replaces the
    // text left by the case before.
    for (const Case &c : editions) {
        LcUSysDescription::EditionFromOSRelease(c.osRelease, &out);
        EXPECT_STREQ(out.GetString(), c.edition) << (c.osRelease ? c.osRelease : "<null>");
    }

    // The description falls back from the model name to the Hardware line and then to "Unknown".
    // Speeds round to the nearest MHz, so 2394.456 gives 2394 and 1999.5 gives 2000. Text that is
    // not a number, negative or too large gives 0.
    struct CpuInfo
    {
        const char *text, *description;
        unsigned mhz;
    } infos[] = {
        {"processor\t: 0\nmodel name\t: Some CPU @ 2.40GHz\ncpu MHz\t\t: 2394.456\n", "Some CPU @ 2.40GHz",
         2394},
        {"processor : 0\nHardware : Board X\nBogoMIPS : 50\n", "Board X", 0},
        {"cpu MHz : 1999.5\n", "Unknown", 2000},
        {"cpu MHz : abc\n", "Unknown", 0},
        {"cpu MHz : -5\n", "Unknown", 0},
        {"cpu MHz : 1e300\n", "Unknown", 0},
        {"cpu MHz :", "Unknown", 0},
        {"model name", "Unknown", 0},
        {"model name\t: ", "Unknown", 0},
        {"\n\n:::\n", "Unknown", 0},
        {nullptr, "Unknown", 0},
    };
    for (const CpuInfo &c : infos) {
        LcUSysDescription::DescribeCPUInfo(c.text, &out);
        EXPECT_STREQ(out.GetString(), c.description) << (c.text ? c.text : "<null>");
        EXPECT_EQ(LcUSysDescription::SpeedFromCPUInfo(c.text), c.mhz) << (c.text ? c.text : "<null>");
    }
}

TEST(LcUSysDescription, SpeedFromCycles)
{
    // MHz is cycles / seconds / 1,000,000: 1,000,000,000 / 0.5 is 2,000,000,000 per second, or
    // 2000.
    EXPECT_EQ(LcUSysDescription::SpeedFromCycles(1000000000ull, 0.5), 2000u);
    EXPECT_EQ(LcUSysDescription::SpeedFromCycles(1000250000ull, 0.5), 2001u); // 2000.5 rounds up
    // One cycle fewer than the case above gives 2000.499998, just under the rounding point.
    EXPECT_EQ(LcUSysDescription::SpeedFromCycles(1000249999ull, 0.5), 2000u);
    EXPECT_EQ(LcUSysDescription::SpeedFromCycles(123, 0.0), 0u);
    EXPECT_EQ(LcUSysDescription::SpeedFromCycles(123, -1.0), 0u);
    EXPECT_EQ(LcUSysDescription::SpeedFromCycles(~0ull, 1e-12), 0u); // beyond 32 bits
}

TEST(LcUSysDescription, ThisMachine)
{
    LcUStringBuffer os, cpu;
    LcUSysFile::GetOSDescription(&os);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(os.GetString()).rfind("Linux ", 0), 0u) << os.GetString();
    LcUSysFile::GetCPUDescription(&cpu);
    EXPECT_FALSE(cpu.IsEmpty());
#if defined(__x86_64__)
    // The type and family part comes from the identification queries, so it is expected only on
    // x86-64.
    EXPECT_NE(std::string(cpu.GetString()).find(" (Type "), std::string::npos) << cpu.GetString();
    unsigned mhz = LcUSysFile::GetCPUSpeed();
    EXPECT_GT(mhz, 0u);
    EXPECT_LT(mhz, 100000u);
#endif

    LcUWideStringBuffer user, host;
    LcUSysFile::GetUserNameW(&user);
    // The expected name is that of the effective user, which can differ from the real or login
    // user.
    struct passwd *entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(T(user), entry->pw_name);
    LcUSysFile::GetHostNameW(&host);
    // Zero-filled with one byte held back, so the name is terminated even if gethostname cuts it
    // short.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    EXPECT_EQ(T(host), name);
}

} // namespace
