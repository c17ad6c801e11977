// Handle keys: a key finds its object only while it is live and only for
// the kind it was made for; a removed key stays stale when its slot is
// reused; a slot is retired before its generation could come round; and
// readers resolving keys while others are removed and reused never get
// another object (clean under ThreadSanitizer).
#include "GeometryTestFixture.h"

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

namespace
{

using HandleKeys = GeometryTest;

TEST_F(HandleKeys, KeysAreLiveKindedAndStaleAfterRemoval)
{
    int a = 1, b = 2;
    const LtNat32 ka = RlGeomKeyAdd(&a, kRlKeyVertex), kb = RlGeomKeyAdd(&b, kRlKeyPolygon);
    ASSERT_NE(ka, 0u);
    ASSERT_NE(kb, 0u);
    EXPECT_NE(ka, kb);
    struct Case
    {
        LtNat32 key, kind;
        void *found;
    } cases[] = {
        {ka, kRlKeyVertex, &a},
        {ka, kRlKeyPolygon, nullptr},
        {kb, kRlKeyPolygon, &b},
        {0, kRlKeyVertex, nullptr},
        {ka + 1000, kRlKeyVertex, nullptr},
        {ka | 0xFF000000u, kRlKeyVertex, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RlGeomKeyFind(c.key, c.kind), c.found) << std::hex << c.key;
    EXPECT_EQ(RlGeomKeyAdd(nullptr, kRlKeyVertex), 0u);

    EXPECT_TRUE(RlGeomKeyRemove(ka));
    EXPECT_FALSE(RlGeomKeyRemove(ka));
    EXPECT_EQ(RlGeomKeyFind(ka, kRlKeyVertex), nullptr);
    // The slot comes back with a new generation: the old key stays stale.
    const LtNat32 again = RlGeomKeyAdd(&a, kRlKeyVertex);
    EXPECT_EQ(again & 0xFFFFFFu, ka & 0xFFFFFFu);
    EXPECT_NE(again, ka);
    EXPECT_EQ(RlGeomKeyFind(ka, kRlKeyVertex), nullptr);
    EXPECT_EQ(RlGeomKeyFind(again, kRlKeyVertex), &a);
}

TEST_F(HandleKeys, ASlotIsRetiredBeforeItsGenerationComesRound)
{
    int x = 0;
    LtNat32 first = RlGeomKeyAdd(&x, kRlKeyGeneric), key = first;
    std::vector<LtNat32> old;
    for (int i = 0; i < 255; ++i) {
        old.push_back(key);
        ASSERT_TRUE(RlGeomKeyRemove(key));
        key = RlGeomKeyAdd(&x, kRlKeyGeneric);
        ASSERT_EQ(key & 0xFFFFFFu, first & 0xFFFFFFu) << i;
    }
    EXPECT_EQ(key >> 24, 255u);
    ASSERT_TRUE(RlGeomKeyRemove(key));
    const LtNat32 next = RlGeomKeyAdd(&x, kRlKeyGeneric);
    EXPECT_NE(next & 0xFFFFFFu, first & 0xFFFFFFu) << "the slot is not used again";
    for (LtNat32 stale : old)
        EXPECT_EQ(RlGeomKeyFind(stale, kRlKeyGeneric), nullptr);
}

// One object removed and added again a thousand times runs through several
// slots, each retired after at most 256 keys: no key value ever comes
// back, every add succeeds, and only the last key finds the object.
TEST_F(HandleKeys, NoKeyComesBackAcrossRetiredSlots)
{
    int x = 0;
    std::vector<LtNat32> keys{RlGeomKeyAdd(&x, kRlKeyGeneric)};
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(RlGeomKeyRemove(keys.back()));
        keys.push_back(RlGeomKeyAdd(&x, kRlKeyGeneric));
        ASSERT_NE(keys.back(), 0u) << "add " << i;
    }
    std::map<LtNat32, int> perSlot;
    std::set<LtNat32> distinct(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), keys.size());
    for (LtNat32 key : keys)
        ++perSlot[key & 0xFFFFFFu];
    EXPECT_GE(perSlot.size(), 4u);
    for (const auto &[slot, count] : perSlot)
        EXPECT_LE(count, 256) << "slot " << slot;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        ASSERT_EQ(RlGeomKeyFind(keys[i], kRlKeyGeneric), nullptr) << std::hex << keys[i];
    EXPECT_EQ(RlGeomKeyFind(keys.back(), kRlKeyGeneric), &x);
}

// A token knows the key it was added under.
struct Token
{
    std::atomic<LtNat32> key{0};
};

TEST_F(HandleKeys, ReadersNeverGetAnotherObject)
{
    constexpr int kSlots = 64, kReaders = 8, kRounds = 20000;
    // Every token lives to the end, so a reader may look at any it finds.
    std::vector<Token> tokens(kSlots + kRounds);
    std::vector<std::atomic<LtNat32>> keys(kSlots);
    for (int i = 0; i < kSlots; ++i) {
        tokens[i].key = RlGeomKeyAdd(&tokens[i], kRlKeyGeneric);
        keys[i] = tokens[i].key.load();
    }
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, found{0}, started{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&, r] {
            ++started;
            for (unsigned n = r; !stop.load(); ++n) {
                const LtNat32 key = keys[n % kSlots].load();
                auto *token = static_cast<Token *>(RlGeomKeyFind(key, kRlKeyGeneric));
                if (!token)
                    continue;
                ++found;
                if (token->key.load() != key)
                    ++wrong;
            }
        });
    }
    // The rounds run while every reader reads, however loaded the machine.
    while (started.load() < kReaders)
        std::this_thread::yield();
    for (int round = 0; round < kRounds; ++round) {
        const int i = round % kSlots;
        RlGeomKeyRemove(keys[i].load());
        Token &next = tokens[kSlots + round];
        next.key = RlGeomKeyAdd(&next, kRlKeyGeneric);
        keys[i] = next.key.load();
    }
    // The keys are all live now, so the readers find them.
    while (found.load() == 0)
        std::this_thread::yield();
    stop = true;
    for (std::thread &t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(found.load(), 0);
}

} // namespace
