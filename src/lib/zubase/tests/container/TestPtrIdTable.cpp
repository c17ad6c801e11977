// The write stream's table of object numbers: after any run of entries,
// removals and clears it answers every address as a plain map would, for
// addresses close together and far apart, with removals breaking the probe
// runs, and after clearing a large table.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "container/LcUPtrIdTable.h"

namespace
{

struct Case
{
    const char *name;
    std::size_t addresses;
    // Apart by this many bytes.
    std::uintptr_t stride;
    int removeEvery;
    int clearEvery;
};

TEST(PtrIdTable, AnswersEveryAddressAsAPlainMapDoes)
{
    const Case cases[] = {
        {"neighbouring addresses", 3000, 8, 0, 0},
        {"neighbours, some removed", 3000, 8, 3, 0},
        {"addresses a page apart, some removed", 2000, 4096, 2, 0},
        {"addresses 1 MB apart, many removed", 600, 1u << 20, 1, 0},
        {"cleared now and then", 20000, 16, 4, 7001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::vector<const void *> addresses;
        for (std::size_t i = 0; i < c.addresses; ++i)
            addresses.push_back(reinterpret_cast<const void *>((std::uintptr_t)0x10000 + i * c.stride));
        LcUPtrIdTable table;
        std::unordered_map<const void *, unsigned> expected;
        unsigned next = 100;
        for (int step = 0; step < (int)c.addresses * 3; ++step) {
            const void *key = addresses[random() % addresses.size()];
            if (c.clearEvery && step % c.clearEvery == c.clearEvery - 1) {
                table.Clear();
                expected.clear();
            } else if (c.removeEvery && step % (c.removeEvery + 1) == 0) {
                ASSERT_EQ(table.Remove(key), expected.erase(key) ? 1 : 0);
            } else if (!expected.count(key)) {
                table.Enter(key, next);
                expected[key] = next++;
            }
            ASSERT_EQ(table.Size(), expected.size());
        }
        for (const void *key : addresses) {
            auto known = expected.find(key);
            ASSERT_EQ(table.Find(key), known == expected.end() ? 0u : known->second);
        }
        EXPECT_EQ(table.Remove(nullptr), 0);
        table.Clear();
        EXPECT_TRUE(table.IsEmpty());
        for (const void *key : addresses)
            ASSERT_EQ(table.Find(key), 0u);
        // Usable again after the clear.
        table.Enter(addresses[0], 5);
        EXPECT_EQ(table.Find(addresses[0]), 5u);
    }
}

} // namespace
