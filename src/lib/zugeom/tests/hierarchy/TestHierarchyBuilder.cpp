// Shape and completeness of the flat and static hierarchies.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "GeomTestSupport.h"
#include "HierarchyTestSupport.h"

using geomtest::Node;
using geomtest::RecordingBuilder;

namespace
{

// Feeds boxes with counts into the hierarchy builders and walks the recorded nodes that come out.
// A test calls Begin, then Append for each item, then End, which returns the root and can report
// the overall box and count. Each item travels as its index plus one, cast to a pointer, so that
// Check can turn a leaf entry back into an item and tally how often it was met. The fixture wraps
// each test in the builder's static Initialise and Terminate.
struct Item
{
    LcLBox3f box;
    unsigned count;
};

class HierarchyTest : public ::testing::Test
{
protected:
    void SetUp() override { LcOgHierarchyBuilder::Initialise(); }
    void TearDown() override { LcOgHierarchyBuilder::Terminate(); }

    // The offset keeps item 0 distinct from null, which is what a child slot holds until it is
    // filled.
    static void *Data(size_t i) { return reinterpret_cast<void *>(static_cast<uintptr_t>(i + 1)); }
    // A null entry wraps round to the largest size_t and so fails the range check in Check.
    static size_t Index(void *data) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(data)) - 1; }

    // Checks the subtree of `node`; returns its box and marks its items.
    LcLBox3f Check(const Node *node, const std::vector<Item> &items, std::vector<int> *seen, int *leaves)
    {
        EXPECT_TRUE(node->ended);
        // The box is rebuilt from the items themselves, bottom up, and owes nothing to what the
        // builder reported.
        LcLBox3f box;
        box.MakeEmpty();
        if (node->leaf) {
            ++*leaves;
            EXPECT_GE(node->children.size(), 1u);
            for (void *d : node->children) {
                size_t i = Index(d);
                EXPECT_LT(i, items.size());
                // EXPECT does not stop the test, so the index must be guarded again before it is
                // used.
                if (i < items.size()) {
                    ++(*seen)[i];
                    box.ExtendBy(items[i].box);
                }
            }
            return box;
        }
        // An inner node with a single child would add depth without dividing anything.
        EXPECT_GE(node->children.size(), 2u);
        EXPECT_LE(node->children.size(), static_cast<size_t>(LcOgStaticHierarchyBuilder::kMaxChildren));
        std::vector<LcLBox3f> childBoxes;
        for (void *c : node->children) {
            childBoxes.push_back(Check(static_cast<const Node *>(c), items, seen, leaves));
            box.ExtendBy(childBoxes.back());
        }
        // Every child lies inside its parent, and is not empty.
        for (const LcLBox3f &child : childBoxes) {
            EXPECT_FALSE(child.IsEmpty());
            EXPECT_TRUE(box.Contains(child));
        }
        return box;
    }

    static std::vector<Item> RandomItems(size_t n, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> pos(0.0, 1000.0);
        // Edges of at most 5 in a space of 1000 keep the items small, so most cuts through the
        // space miss most of them.
        std::uniform_real_distribution<double> size(0.0, 5.0);
        std::uniform_int_distribution<unsigned> count(1, 200);
        std::vector<Item> items(n);
        for (Item &it : items) {
            LcLPos3f lo(pos(rng), pos(rng), pos(rng));
            it.box = LcLBox3f(lo, lo + LcLVec3f(size(rng), size(rng), size(rng)));
            it.count = count(rng);
        }
        return items;
    }
};

TEST_F(HierarchyTest, RandomBoxesEachItemOnceAtMostSixChildrenChildrenInsideParents)
{
    const size_t n = 100000;
    std::vector<Item> items = RandomItems(n, 7);
    RecordingBuilder<LcOgStaticHierarchyBuilder> b;
    b.Begin();
    LcLBox3f all;
    all.MakeEmpty();
    unsigned total = 0;
    for (size_t i = 0; i < n; ++i) {
        b.Append(items[i].box, items[i].count, Data(i));
        all.ExtendBy(items[i].box);
        total += items[i].count;
    }
    LcLBox3f box;
    unsigned count = 0;
    Node *root = static_cast<Node *>(b.End(&box, &count));
    ASSERT_NE(root, nullptr);
    // Exact comparison is fine because a union of boxes only picks existing minima and maxima and
    // never rounds.
    EXPECT_EQ(box, all);
    EXPECT_EQ(count, total);
    std::vector<int> seen(n, 0);
    int leaves = 0;
    LcLBox3f rootBox = Check(root, items, &seen, &leaves);
    EXPECT_TRUE(all.Contains(rootBox));
    // ASSERT ends the test at the first wrong item instead of reporting up to 100000 of them.
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(seen[i], 1) << "item " << i;
    EXPECT_GT(leaves, 100);
}

TEST_F(HierarchyTest, SmallInputsGiveOneLeafOrNothing)
{
    struct Case
    {
        const char *name;
        std::vector<Item> items;
        int leaves; // -1: no root at all
    };
    LcLBox3f unit(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1));
    // The centre is (0.5, 0.5, 0.5) for both: in x, (-0.5 + 1.5) / 2 = 0.5.
    LcLBox3f other(LcLPos3f(-0.5, 0.5, 0), LcLPos3f(1.5, 0.5, 1)); // same centre as unit
    // The last two cases carry large counts and still give one leaf: a single item cannot be
    // divided, and items with equal centres cannot be told apart by position.
    const Case cases[] = {
        {"no items", {}, -1},
        {"below threshold",
         {{unit, 10}, {LcLBox3f(LcLPos3f(5, 5, 5), LcLPos3f(6, 6, 6)), 20}, {unit, 30}},
         1},
        {"one item above threshold", {{unit, 5000}}, 1},
        {"same centres", {{unit, 800}, {other, 800}, {unit, 800}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingBuilder<LcOgStaticHierarchyBuilder> b;
        b.Begin();
        for (size_t i = 0; i < c.items.size(); ++i)
            b.Append(c.items[i].box, c.items[i].count, Data(i));
        LcLBox3f box;
        // A start value other than 0 proves that End writes the count even when there are no
        // items.
        unsigned count = 99;
        Node *root = static_cast<Node *>(b.End(&box, &count));
        if (c.leaves < 0) {
            EXPECT_EQ(root, nullptr);
            EXPECT_TRUE(box.IsEmpty());
            EXPECT_EQ(count, 0u);
            // Without items the builder must not even begin a node.
            EXPECT_EQ(b.m_calls, 0);
            continue;
        }
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->leaf);
        ASSERT_EQ(root->children.size(), c.items.size());
        for (size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(root->children[i], Data(i)); // append order
    }
}

TEST_F(HierarchyTest, SpanningItemLandsInItsOwnOverflowPart)
{
    std::vector<Item> items = RandomItems(200, 3);
    for (Item &it : items)
        it.count = 100;
    // This box covers almost the whole space, so any plane that divides the other items cuts
    // through it. It is appended last, which gives it the index size - 1.
    items.push_back({LcLBox3f(LcLPos3f(-1, -1, -1), LcLPos3f(1001, 1001, 1001)), 100});
    RecordingBuilder<LcOgStaticHierarchyBuilder> b;
    b.Begin();
    for (size_t i = 0; i < items.size(); ++i)
        b.Append(items[i].box, items[i].count, Data(i));
    // Both outputs are optional and may be null.
    Node *root = static_cast<Node *>(b.End(nullptr, nullptr));
    ASSERT_NE(root, nullptr);
    // This has to stop the test on failure: the children of a leaf are item data, and the cast
    // below would treat them as nodes.
    ASSERT_FALSE(root->leaf);
    // The first sub-part of the root is the overflow part with the spanning item alone.
    const Node *first = static_cast<const Node *>(root->children[0]);
    ASSERT_TRUE(first->leaf);
    ASSERT_EQ(first->children.size(), 1u);
    EXPECT_EQ(Index(first->children[0]), items.size() - 1);
    std::vector<int> seen(items.size(), 0);
    int leaves = 0;
    Check(root, items, &seen, &leaves);
    for (int s : seen)
        EXPECT_EQ(s, 1);
}

TEST_F(HierarchyTest, RecursionLimitMakesALeafWithAWarning)
{
    std::vector<Item> items = RandomItems(5000, 11);
    // The limit is static and shared by all builders, so the old value is put back right after
    // End, before any ASSERT can leave the test early.
    int old = LcOgHierarchyBuilder::GetRecursionLimit();
    LcOgHierarchyBuilder::SetRecursionLimit(0);
    // The recorder has to exist before End runs, since the warning is posted during the build.
    geomtest::PostRecorder posts("LcOgHierarchyBuilder");
    RecordingBuilder<LcOgStaticHierarchyBuilder> b(100);
    EXPECT_EQ(b.GetTriSplitThreshold(), 100);
    b.Begin();
    for (size_t i = 0; i < items.size(); ++i)
        b.Append(items[i].box, items[i].count, Data(i));
    Node *root = static_cast<Node *>(b.End(nullptr, nullptr));
    LcOgHierarchyBuilder::SetRecursionLimit(old);
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(root->leaf);
    // With a limit of 0 the root is still divided once, but its parts become leaves however many
    // items they hold.
    for (void *c : root->children)
        EXPECT_TRUE(static_cast<const Node *>(c)->leaf);
    ASSERT_FALSE(posts.Get().empty());
    EXPECT_EQ(posts.Get()[0].severity, LcUError::eWARNING);
    // The text is compared letter for letter, so a change to the message needs the same change
    // here.
    EXPECT_EQ(posts.Get()[0].text, "Exceeeded recursion limit");
}

TEST_F(HierarchyTest, BuilderCanBeReused)
{
    // One builder serves both rounds. Items left over from the first would reuse the same indices
    // and push a tally in `seen` above 1.
    RecordingBuilder<LcOgStaticHierarchyBuilder> b;
    for (int round = 0; round < 2; ++round) {
        std::vector<Item> items = RandomItems(3000, 20 + round);
        b.Begin();
        for (size_t i = 0; i < items.size(); ++i)
            b.Append(items[i].box, items[i].count, Data(i));
        Node *root = static_cast<Node *>(b.End(nullptr, nullptr));
        std::vector<int> seen(items.size(), 0);
        int leaves = 0;
        Check(root, items, &seen, &leaves);
        for (int s : seen)
            EXPECT_EQ(s, 1);
    }
}

TEST_F(HierarchyTest, FlatBuilderPutsEveryItemUnderOneLeaf)
{
    RecordingBuilder<LcOgFlatHierarchyBuilder> b;
    b.Begin();
    LcLBox3f box;
    // Starts away from 0 so that the reset by an empty build is visible.
    unsigned count = 5;
    EXPECT_EQ(b.End(&box, &count), nullptr);
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(count, 0u);

    // The same builder must work again after an empty build.
    b.Begin();
    b.Append(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)), 3, Data(0));
    b.Append(LcLBox3f(LcLPos3f(2, 0, 0), LcLPos3f(3, 1, 1)), 4, Data(1));
    Node *root = static_cast<Node *>(b.End(&box, &count));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->leaf);
    // The leaf keeps the items in the order they were appended.
    EXPECT_EQ(root->children, std::vector<void *>({Data(0), Data(1)}));
    EXPECT_EQ(box, LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(3, 1, 1)));
    EXPECT_EQ(count, 7u);
}

} // namespace
