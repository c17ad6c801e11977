// Collections, reference rings, balanced trees and hash tables.
#include "KitTestFixture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

// Tests the kit's containers through their public calls: indexed collections, circular reference
// lists, balanced trees and hash tables. Expected results come from small hand-made cases or from
// an independent oracle, std::map for the tree and the factor tool for bucket counts. The
// containers hold bare pointers to the caller's data, so the tests keep elements alive and in
// place while a container uses them. The function declared here walks a tree, returns its height
// and reports the worst imbalance it met.
int RlBinaryTreeCheck(RlBinaryTree *tree, int *worstImbalance);

namespace
{

// The collection receives elements as untyped pointers and reads these fields itself, so their
// order and sizes must stay as they are. Kind 0x1000 is used for elements without a name and
// 0x1120 for those with a name and version.
struct Element
{
    uint32_t kind;
    uint32_t id;
    const char *name;
    uint32_t version;
};

} // namespace

TEST_F(KitTest, CollectionIndexesAndSearchModes)
{
    // Recording has to be on before the first refused call, since the checks below count the
    // diagnostics by number.
    RecordDiagnostics();
    RlCollection *c = LiCollectionCreate("test");
    ASSERT_NE(c, nullptr);
    LtNat32 count = 9;
    EXPECT_EQ(LiCollectionGetCount(c, 0, &count), 0u);
    EXPECT_EQ(count, 0u);
    // Index 2 orders by name and does not exist while the collection has no named element.
    EXPECT_EQ(LiCollectionGetCount(c, 2, &count), 0x20000012u);
    EXPECT_EQ(RecordedWith(1252).size(), 1u);
    Element e10{0x1000, 10, nullptr, 0}, e30{0x1000, 30, nullptr, 0}, e20{0x1000, 20, nullptr, 0};
    ASSERT_EQ(LiCollectionAddElement(c, &e30), 0u);
    ASSERT_EQ(LiCollectionAddElement(c, &e10), 0u);
    ASSERT_EQ(LiCollectionAddElement(c, &e20), 0u);
    struct Case
    {
        LtNat32 key;
        // Mode 0 wants the exact key, -1 accepts the nearest key below and 1 the nearest above.
        // With ids 10, 20 and 30, key 25 gives nothing, 20 and 30 in turn; key 5 has nothing below
        // it and key 35 nothing above.
        int mode;
        LtStatus status;
        Element *found;
    } cases[] = {
        {20, 0, 0, &e20}, {25, 0, 0x20000012, nullptr}, {25, -1, 0, &e20},
        {25, 1, 0, &e30}, {5, -1, 0x20000012, nullptr}, {35, 1, 0x20000012, nullptr},
        {5, 1, 0, &e10},
    };
    for (const Case &k : cases) {
        LtData key = Nat(k.key);
        LtNat32 position = 99;
        // Starts as a real element so that a failed search is seen to set it to null.
        void *element = &e10;
        EXPECT_EQ(LiCollectionSearchBy(c, 1, &key, k.mode, &position, &element), k.status) << k.key << k.mode;
        EXPECT_EQ(element, k.found) << k.key << k.mode;
    }
    void *first = nullptr;
    EXPECT_EQ(LiCollectionGetElement(c, 0, 0, &first), 0u);
    // Index 0 keeps the order of adding, so e30 comes first although its id is the largest.
    EXPECT_EQ(first, &e30);
    EXPECT_EQ(LiCollectionGetElement(c, 0, 3, &first), 0x20000012u);
    EXPECT_EQ(RecordedWith(1253).size(), 1u);
    // Index numbers 4 to 255 are refused; 256 works once.
    auto search = [](const LtData *, const void *) { return 0; };
    auto sort = [](const void *, const void *) { return 0; };
    EXPECT_EQ(LiCollectionCreateIndex(c, 4, search, sort, 0, nullptr, 0), 0x20000012u);
    EXPECT_EQ(RecordedWith(1259).size(), 1u);
    EXPECT_EQ(LiCollectionCreateIndex(c, 256, search, sort, 0, nullptr, 0), 0u);
    EXPECT_EQ(LiCollectionCreateIndex(c, 256, search, sort, 0, nullptr, 0), 0x20000012u);
    EXPECT_EQ(RecordedWith(1260).size(), 1u);
    // A new index starts empty: the three elements added earlier are not put into it.
    EXPECT_EQ(LiCollectionGetCount(c, 256, &count), 0u);
    EXPECT_EQ(count, 0u);
    // Named elements into a collection holding unnamed ones: no index 2.
    Element named{0x1120, 40, "b", 1};
    EXPECT_EQ(LiCollectionAddElement(c, &named), 0x20000012u);
    EXPECT_EQ(LiCollectionGetCount(c, 0, &count), 0u);
    // The add reported an error because of index 2, yet the element did go in: three unnamed ones
    // and this one make four. An error here does not mean that nothing changed.
    EXPECT_EQ(count, 4u);
    Element absent{0x1000, 50, nullptr, 0};
    EXPECT_EQ(LiCollectionRemoveElement(c, &absent), 0x20000012u);
    EXPECT_EQ(LiCollectionRemoveElement(c, &e10), 0u);
    EXPECT_EQ(LiCollectionGetCount(c, 1, &count), 0u);
    // Index 1 follows removals too: four elements less e10 leave three.
    EXPECT_EQ(count, 3u);
    Element junk{0x2000, 1, nullptr, 0};
    EXPECT_EQ(LiCollectionAddElement(c, &junk), 0x20000012u);
    EXPECT_EQ(RecordedWith(1262).size(), 1u);
    EXPECT_EQ(LiCollectionDestroy(c, nullptr), 0u);
}

// The first look-ups after additions, made by several threads at once (as
// render workers find prototypes), each find every element: one of them
// sorts the index while the others wait.
TEST_F(KitTest, FirstLookUpsOnSeveralThreadsFindEveryElement)
{
    RlCollection *c = LiCollectionCreate("shared");
    ASSERT_NE(c, nullptr);
    constexpr LtNat32 kElements = 3000, kThreads = 8;
    // Sized once and never grown, because the collection keeps the address of each element.
    std::vector<Element> elements(kElements);
    std::mt19937 random(5);
    std::vector<LtNat32> ids(kElements);
    // Ids are the odd numbers 1 to 5999, each used once; shuffling makes the adding order differ
    // from the key order, so the index really needs its sort.
    for (LtNat32 i = 0; i < kElements; ++i)
        ids[i] = 2 * i + 1;
    std::shuffle(ids.begin(), ids.end(), random);
    for (LtNat32 i = 0; i < kElements; ++i) {
        elements[i] = {0x1000, ids[i], nullptr, 0};
        ASSERT_EQ(LiCollectionAddElement(c, &elements[i]), 0u);
    }
    std::atomic<LtNat32> ready{0};
    std::vector<LtNat32> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (LtNat32 t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Spins until every thread has arrived, so that the first searches fall as close
            // together as possible.
            while (ready.load() < kThreads) {
            }
            for (LtNat32 i = 0; i < kElements; ++i) {
                // Each thread starts elsewhere: thread 0 at element 0, thread 1 at 397, thread 7
                // at 2779, and the remainder wraps it round to cover all 3000.
                const LtNat32 at = (i + t * 397) % kElements;
                LtData key = Nat(elements[at].id);
                LtNat32 position = 0;
                void *found = nullptr;
                // Mismatches are counted in the thread's own slot, so the threads share no counter
                // and the result is checked after the joins.
                if (LiCollectionSearchBy(c, 1, &key, 0, &position, &found) != 0 || found != &elements[at])
                    ++wrong[t];
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<LtNat32>(kThreads, 0));
    // The index is in key order.
    for (LtNat32 i = 0; i < kElements; ++i) {
        void *element = nullptr;
        ASSERT_EQ(LiCollectionGetElement(c, 1, i, &element), 0u);
        EXPECT_EQ(static_cast<Element *>(element)->id, 2 * i + 1) << i;
    }
    EXPECT_EQ(LiCollectionDestroy(c, nullptr), 0u);
}

TEST_F(KitTest, NamedElementsMakeIndexTwo)
{
    RlCollection *c = LiCollectionCreate(nullptr);
    Element b{0x1120, 1, "b", 3}, a{0x1120, 2, "a", 4};
    ASSERT_EQ(LiCollectionAddElement(c, &b), 0u);
    ASSERT_EQ(LiCollectionAddElement(c, &a), 0u);
    LtData key{};
    key.type = LtTypeString;
    key.value.str = "a";
    LtNat32 position = 9;
    void *found = nullptr;
    EXPECT_EQ(LiCollectionSearchBy(c, 2, &key, 0, &position, &found), 0u);
    EXPECT_EQ(found, &a);
    // Position 0 although "a" was added second: index 2 sorts by name.
    EXPECT_EQ(position, 0u);
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    EXPECT_EQ(LiCollectionDump(out, c, nullptr), 0u);
    // The stream must be closed before text is read, since that is when the buffer and its size
    // are final; the buffer then belongs to the caller, who frees it.
    std::fclose(out);
    // The dump prints kind, id, name and version in decimal, and 4384 is 0x1120.
    EXPECT_NE(std::string(text).find(", 4384, 2, a, 4\n"), std::string::npos) << text;
    std::free(text);
    // A callback failing on the second-last element leaves the first ones.
    static int calls = 0;
    calls = 0;
    // With two elements the first call succeeds and drops one, and the second call fails, so
    // destroy stops with one element left and the collection still usable.
    auto failSecond = [](void *, int) -> LtStatus { return ++calls == 2 ? 0x20000012 : 0; };
    EXPECT_EQ(LiCollectionDestroy(c, failSecond), 0x20000012u);
    LtNat32 count = 0;
    EXPECT_EQ(LiCollectionGetCount(c, 0, &count), 0u);
    EXPECT_EQ(count, 1u);
    // Without a callback nothing can interrupt the destroy, so this call finishes the job.
    EXPECT_EQ(LiCollectionDestroy(c, nullptr), 0u);
}

TEST_F(KitTest, ReferenceRings)
{
    int a, b, c;
    RlGenericReference *list = nullptr;
    RlGenericReference *na = LiGenericReferenceCreate(&a), *nb = LiGenericReferenceCreate(&b),
                       *nc = LiGenericReferenceCreate(&c);
    list = LiGenericReferenceAppend(list, na);
    list = LiGenericReferenceAppend(list, nb);
    list = LiGenericReferenceAppend(list, nc);
    // A list is held by its last node, whose next is the first one; that makes appending cheap at
    // the tail while removal takes from the head.
    EXPECT_EQ(list, nc);
    // The copy has nodes of its own, so emptying the original below leaves it with all three.
    RlGenericReference *copy = LiGenericReferenceCopy(list, nullptr);
    std::vector<void *> order;
    RlGenericReference *removed = nullptr;
    while (list) {
        list = LiGenericReferenceRemove(list, &removed);
        // The data must be read before the node is destroyed on the next line.
        order.push_back(removed->data);
        LiGenericReferenceDestroy(removed, nullptr);
    }
    EXPECT_EQ(order, (std::vector<void *>{&a, &b, &c}));
    static int released = 0;
    LiGenericReferenceDestroy(copy, [](void *) { ++released; });
    EXPECT_EQ(released, 3);
    void *data[3] = {&a, nullptr, &b};
    RlGenericReference *two = LiGenericListCreate(3, data);
    // The null entry is skipped, so three inputs give a ring of two: b is the tail, a the head,
    // and two steps lead back to the start.
    EXPECT_EQ(two->data, &b);
    EXPECT_EQ(two->next->data, &a);
    EXPECT_EQ(two->next->next, two);
    LiGenericReferenceDestroy(two, nullptr);
    RlFreeList *generator = LiGenericReferenceGeneratorCreate();
    RlGenericReference *g = LiGenericGeneratorListCreate(3, data, generator);
    EXPECT_EQ(LiGenericReferenceGeneratorDestroy(generator), 0u);
    // The generator's nodes went back to the reference list and stay usable.
    LiGenericReferenceDestroy(g, nullptr);
}

TEST_F(KitTest, TreeMatchesStdMapAndStaysBalanced)
{
    RlBinaryTree *tree = LiBinaryTreeCreate(nullptr);
    ASSERT_NE(tree, nullptr);
    for (LtNat32 k : {10u, 20u, 30u})
        LiBinaryTreeInsert(tree, k, nullptr);
    LtNat32 key = 0;
    EXPECT_EQ(LiBinaryTreeGetNextNode(30, tree, &key), 0u);
    // The next node after the largest key wraps round to the smallest.
    EXPECT_EQ(key, 10u);
    EXPECT_EQ(LiBinaryTreeGetNextNode(15, tree, &key), 0u);
    // The starting key need not be in the tree: 15 gives the next larger one, 20.
    EXPECT_EQ(key, 20u);
    EXPECT_EQ(LiBinaryTreeRemove(tree, 25), 2u);
    EXPECT_EQ(LiBinaryTreeRemove(nullptr, 25), 0x40000012u);
    // Starts with the same three keys, whose data is null and so compares as 0.
    std::map<LtNat32, uintptr_t> oracle = {{10, 0}, {20, 0}, {30, 0}};
    std::mt19937 random(7);
    for (int i = 0; i < 1000000; ++i) {
        LtNat32 k = random() % 50000 + 1;
        // Two draws in three insert and one removes, so the tree grows and shrinks with many
        // repeated keys. Inserting a present key replaces its data: key 10 goes from 0 to 30.
        if (random() % 3) {
            LiBinaryTreeInsert(tree, k, reinterpret_cast<void *>(uintptr_t{k} * 3));
            oracle[k] = uintptr_t{k} * 3;
        } else {
            // Removes from both sides at once: 0 is expected when the map held the key and 2 when
            // it did not.
            EXPECT_EQ(LiBinaryTreeRemove(tree, k), oracle.erase(k) ? 0u : 2u);
        }
    }
    int worst = 0;
    RlBinaryTreeCheck(tree, &worst);
    EXPECT_LE(worst, 1);
    // An in-order walk by GetNextNode visits exactly the oracle's keys.
    ASSERT_EQ(LiBinaryTreeGetFirstNode(tree, &key), 0u);
    for (auto &entry : oracle) {
        ASSERT_EQ(key, entry.first);
        void *data = nullptr;
        EXPECT_EQ(LiBinaryTreeGetData(tree, key, &data), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data), entry.second);
        LiBinaryTreeGetNextNode(key, tree, &key);
    }
    // After the last key the walk has wrapped, so key is the smallest again.
    EXPECT_EQ(key, oracle.begin()->first);
    EXPECT_EQ(LiBinaryTreeGetLastNode(tree, &key), 0u);
    EXPECT_EQ(key, oracle.rbegin()->first);
    EXPECT_EQ(LiBinaryTreeDestroy(tree), 0u);
}

TEST_F(KitTest, TreeInsertedInOrderStaysWithinOne)
{
    RlBinaryTree *tree = LiBinaryTreeCreate(nullptr);
    for (LtNat32 k = 1; k <= 1000; ++k)
        LiBinaryTreeInsert(tree, k, nullptr);
    int worst = 0;
    // Rising keys would make a chain 1000 deep without rebalancing. Ten levels is the least
    // possible, since nine hold at most 511 nodes and ten hold 1023.
    EXPECT_EQ(RlBinaryTreeCheck(tree, &worst), 10);
    EXPECT_LE(worst, 1);
    LiBinaryTreeDestroy(tree);
}

TEST_F(KitTest, BucketCountsAreTheSmallestPrimeAtLeastTheSize)
{
    // The oracle: coreutils factor names the numbers that are prime.
    FILE *pipe = popen("seq 2 10100 | factor", "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<bool> prime(10101, false);
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        unsigned n = 0, f = 0;
        char rest[8];
        // A prime is printed with itself as its one factor, as in "7: 7". For "12: 2 2 3" the scan
        // also fills rest and returns 3, so the number is not marked.
        if (std::sscanf(line, "%u: %u%7s", &n, &f, rest) == 2 && n == f && n < prime.size())
            prime[n] = true;
    }
    ASSERT_EQ(pclose(pipe), 0);
    for (LtNat32 size = 0; size <= 10000; ++size) {
        // Sizes below 5 get 5 buckets. The table of primes runs past 10000 so that this search
        // ends inside it, at 10007 for the largest size.
        LtNat32 want = std::max<LtNat32>(size, 5);
        while (!prime[want])
            ++want;
        ASSERT_EQ(RlHashTableBucketCount(size), want) << size;
    }
    RlHashTable *t = LiHashTableCreate(9);
    EXPECT_EQ(RlHashTableBuckets(t), 11u);
    int x, y;
    EXPECT_EQ(LiHashTableStoreRecord(t, 4, &x), 0u);
    // Storing under a key already present replaces its record, which is why the look-up below
    // finds y.
    EXPECT_EQ(LiHashTableStoreRecord(t, 4, &y), 0u);
    // 15 leaves remainder 4 when divided by 11, so it shares a bucket with key 4.
    EXPECT_EQ(LiHashTableStoreRecord(t, 15, &x), 0u);
    EXPECT_EQ(LiHashTableExtractRecord(t, 4), &y);
    EXPECT_EQ(LiHashTableExtractRecord(t, 5), nullptr);
    std::vector<LtNat32> keys;
    LtNat32 key;
    void *data;
    for (int more = LiHashTableGetFirst(t, &key, &data); more; more = LiHashTableGetNext(t, &key, &data))
        keys.push_back(key);
    // Key 4 appears once despite two stores, and is still present after being extracted. In the
    // shared bucket the key stored later comes first.
    EXPECT_EQ(keys, (std::vector<LtNat32>{15, 4}));
    EXPECT_EQ(LiHashTableReset(&t, 3), 0u);
    // Reset empties the table but does not shrink it: size 3 keeps the 11 buckets, while size 100
    // grows it to 101.
    EXPECT_EQ(RlHashTableBuckets(t), 11u);
    EXPECT_EQ(LiHashTableGetFirst(t, &key, &data), 0);
    EXPECT_EQ(LiHashTableReset(&t, 100), 0u);
    EXPECT_EQ(RlHashTableBuckets(t), 101u);
    LiHashTableDestroy(t);
}
