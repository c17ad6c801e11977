// String tables: the block a registration writes, byte for byte against one
// written by hand and read back through the checked reader; duplicates,
// empty tables and case; truncated and corrupted blocks refused; string
// copies in kit memory.
#include "ShadingFixture.h"
#include "limemman.h"
#include "si_stab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Table "ab" with the strings "x" and "yz": link 0, count 2, the name at
// 20, the strings at 23 and 25; 13 + 5 x 2 + 2 + 3 = 28 bytes.
const Bytes kTableAb = {
    0,   0,   0, 0,      // link
    2,   0,   0, 0,      // count
    20,  0,   0, 0,      // name
    23,  0,   0, 0,      // "x"
    25,  0,   0, 0,      // "yz"
    'a', 'b', 0, 'x', 0, // name, first string
    'y', 'z', 0,         // second string
};

Bytes Registered(const char *name)
{
    const void *block = nullptr;
    size_t size = 0;
    if (RlStringTableFind(name, &block, &size) != 0)
        return {};
    const auto *b = static_cast<const unsigned char *>(block);
    return Bytes(b, b + size);
}

std::vector<std::string> Strings(const Bytes &block)
{
    RlStringTableView view{};
    std::vector<std::string> out;
    if (RlStringTableBlockRead(block.data(), block.size(), &view) != 0)
        return out;
    out.push_back(view.name);
    for (LtNat32 i = 0; i < view.count; ++i)
        out.push_back(RlStringTableViewString(&view, i));
    EXPECT_EQ(RlStringTableViewString(&view, view.count), nullptr);
    return out;
}

using StringTableTest = ShadingTest;

TEST_F(StringTableTest, ARegisteredTableIsTheBlockWrittenByHand)
{
    const char *strings[] = {"x", "yz"};
    ASSERT_EQ(LiStringTableCreate("ab", 2, strings), 0u);
    EXPECT_EQ(Registered("ab"), kTableAb);
    EXPECT_EQ(Strings(kTableAb), (std::vector<std::string>{"ab", "x", "yz"}));

    // Empty strings take their zero only: 13 + 5 x 3 + 4 + 0 = 32 bytes.
    const char *empties[] = {"", "", ""};
    ASSERT_EQ(LiStringTableCreate("menu", 3, empties), 0u);
    const Bytes menu = Registered("menu");
    EXPECT_EQ(menu.size(), 32u);
    EXPECT_EQ(Strings(menu), (std::vector<std::string>{"menu", "", "", ""}));
}

TEST_F(StringTableTest, DuplicatesEmptyTablesAndCase)
{
    const char *first[] = {"one"}, *second[] = {"two", "three"};
    ASSERT_EQ(LiStringTableCreate("labels", 1, first), 0u);
    RecordDiagnostics();
    EXPECT_EQ(LiStringTableCreate("labels", 2, second), 0x20000012u);
    auto posted = RecordedWith(249);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].status, 0x20000012u);
    EXPECT_EQ(posted[0].module, 5u);
    EXPECT_EQ(Strings(Registered("labels")), (std::vector<std::string>{"labels", "one"}));

    // Names differing in case are different tables, the newest found first.
    ASSERT_EQ(LiStringTableCreate("Labels", 2, second), 0u);
    EXPECT_EQ(Strings(Registered("Labels")), (std::vector<std::string>{"Labels", "two", "three"}));
    EXPECT_EQ(Strings(Registered("labels")), (std::vector<std::string>{"labels", "one"}));

    // Nothing is registered for zero strings, a missing name or array, or a
    // null string among them.
    const char *withNull[] = {"a", nullptr};
    struct Case
    {
        const char *name;
        LtNat32 count;
        const char *const *strings;
        LtStatus status;
    };
    for (const Case &c : {Case{"empty", 0, first, 0}, Case{nullptr, 1, first, 0}, Case{"none", 1, nullptr, 0},
                          Case{"holed", 2, withNull, 0x20000012}}) {
        EXPECT_EQ(LiStringTableCreate(c.name, c.count, c.strings), c.status) << (c.name ? c.name : "(null)");
        if (c.name) {
            EXPECT_TRUE(Registered(c.name).empty()) << c.name;
        }
    }
    EXPECT_EQ(RlStringTableFind(nullptr, nullptr, nullptr), 0x20000012u);
    EXPECT_EQ(LiStringTableRead(1, 2), 0u);
    EXPECT_EQ(RecordedWith(249).size(), 1u);
}

TEST_F(StringTableTest, TruncatedAndCorruptedBlocksAreRefused)
{
    for (size_t length = 0; length < kTableAb.size(); ++length) {
        RlStringTableView view{1, "stale", kTableAb.data(), 1};
        EXPECT_EQ(RlStringTableBlockRead(kTableAb.data(), length, &view), 0x20000012u) << length;
        EXPECT_EQ(view.count, 0u);
        EXPECT_EQ(view.name, nullptr);
    }
    struct Corruption
    {
        const char *what;
        size_t at;
        unsigned char value;
    };
    const Corruption corruptions[] = {
        {"count 0", 4, 0},
        {"count 3", 4, 3},
        {"count past the block", 7, 0x80},
        {"name before the offsets", 8, 16},
        {"name inside the offsets", 8, 19},
        {"name overlapping the first string", 8, 21},
        {"name offset past the block", 11, 1},
        {"first string one byte late", 12, 24},
        {"first string on the name", 12, 20},
        {"second string before the first", 16, 23},
        {"second string past the block", 16, 28},
        {"name without its zero", 22, 'c'},
        {"first string without its zero", 24, 'q'},
        {"last string without its zero", 27, 'w'},
    };
    for (const Corruption &c : corruptions) {
        Bytes block = kTableAb;
        block[c.at] = c.value;
        RlStringTableView view{};
        EXPECT_EQ(RlStringTableBlockRead(block.data(), block.size(), &view), 0x20000012u) << c.what;
        EXPECT_EQ(view.block, nullptr) << c.what;
    }
    // A byte after the last string is not part of the table.
    Bytes longer = kTableAb;
    longer.push_back(0);
    RlStringTableView view{};
    EXPECT_EQ(RlStringTableBlockRead(longer.data(), longer.size(), &view), 0x20000012u);
    EXPECT_EQ(RlStringTableBlockRead(nullptr, 28, &view), 0x20000012u);
    EXPECT_EQ(RlStringTableBlockRead(kTableAb.data(), kTableAb.size(), nullptr), 0x20000012u);
    EXPECT_EQ(RlStringTableViewString(nullptr, 0), nullptr);
}

TEST_F(StringTableTest, TerminateFreesEveryTableAndDuplicatesAreOwnCopies)
{
    const char *strings[] = {"x"};
    ASSERT_EQ(LiStringTableCreate("a", 1, strings), 0u);
    ASSERT_EQ(LiStringTableCreate("b", 1, strings), 0u);
    EXPECT_EQ(RlStringTableTerminate(), 0u);
    EXPECT_TRUE(Registered("a").empty());
    EXPECT_TRUE(Registered("b").empty());
    ASSERT_EQ(LiStringTableCreate("a", 1, strings), 0u);
    EXPECT_EQ(Registered("a").size(), 20u); // 13 + 5 + 1 + 1

    char text[] = "granite.tif";
    char *copy = RlStringDuplicate(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    text[0] = 'G';
    EXPECT_STREQ(copy, "granite.tif");
    LiDeallocate(copy);
    EXPECT_EQ(RlStringDuplicate(nullptr), nullptr);
}

} // namespace
