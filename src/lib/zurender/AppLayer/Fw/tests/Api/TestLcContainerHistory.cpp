// The split layout tree of a container window: its text form written and
// read back, bad stored texts refused, and deep trees handled without
// recursion.
#include "../../fuzz/HistoryTextFuzz.h"
#include "Api/LcContainerHistory.h"
#include "TkTestCommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using History = std::unique_ptr<LcContainerHistory>;

// The text is copied into a std::string at once, so callers never hold the pointer that came back.
// A null pointer becomes "<null>", because a std::string must not be built from null and the
// mismatch then shows in the failure message.
std::string Text(const LcContainerHistory *root)
{
    const char *out = nullptr;
    EXPECT_EQ(LcContainerHistory::GetStringRepresentation(root, &out), 0u);
    return out ? out : "<null>";
}

// The unique_ptr takes over the created tree. A refused text gives an empty one, so tests compare
// the result with nullptr.
History Read(const char *text, const char **rest = nullptr)
{
    return History(LcContainerHistory::CreateHistoryFromStringRepresentation(text, rest));
}

// A text of the given nesting: a chain of left children ending in a leaf.
std::string Nested(int levels)
{
    // Nested(3) gives "0.500000 L 0.500000 L 0.500000 l r r r ": two nodes that open a left child,
    // the leaf, then one empty right side for each opened node.
    std::string text;
    for (int i = 1; i < levels; ++i)
        text += "0.500000 L ";
    text += "0.500000 l r ";
    for (int i = 1; i < levels; ++i)
        text += "r ";
    return text;
}
} // namespace

TEST(LcContainerHistory, WritesPreOrderWithSixDecimals)
{
    LcContainerHistory root(0.5);
    EXPECT_EQ(Text(&root), "0.500000 l r ");
    // The second argument picks the side: 1 puts the new node on the left, 0 on the right. A
    // capital letter means that child's own text follows, a small one that the side is empty.
    LcContainerHistory *left = root.NewLeftRight(0.25, 1);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(Text(&root), "0.500000 L 0.250000 l r r ");
    // The occupied side takes no second child.
    EXPECT_EQ(root.NewLeftRight(0.75, 1), nullptr);
    ASSERT_NE(root.NewLeftRight(120.0, 0), nullptr);
    ASSERT_NE(left->NewLeftRight(1.0 / 3.0, 0), nullptr);
    // Reading from the left: the root, its whole left subtree with 1/3 rounded to 0.333333, then
    // its right child. The 120.0 shows that a split value is not confined to the range 0 to 1.
    EXPECT_EQ(Text(&root), "0.500000 L 0.250000 l R 0.333333 l r R 120.000000 l r ");
    EXPECT_EQ(Text(nullptr), "");
    EXPECT_EQ(LcContainerHistory::GetStringRepresentation(&root, nullptr), 18u);
}

TEST(LcContainerHistory, ReadsStoredTexts)
{
    // Each text, and what the tree read from it writes (empty: no tree).
    struct Case
    {
        const char *text;
        const char *written;
    };
    const Case cases[] = {
        {"0.500000 l r ", "0.500000 l r "},
        {"0.500000 L 0.250000 l r r ", "0.500000 L 0.250000 l r r "},
        {"0.333333 L 0.500000 l r R 120.000000 L 0.750000 l r r ",
         "0.333333 L 0.500000 l r R 120.000000 L 0.750000 l r r "},
        // The text ends, or meets a newline, after a node's number: the
        // tree so far.
        {"0.5 ", "0.500000 l r "},
        {"0.5 L 0.25 ", "0.500000 L 0.250000 l r r "},
        {"0.5 l\nr ", "0.500000 l r "},
        // Letters other than L and R leave the side empty.
        {"0.5 x R 0.1 l r ", "0.500000 l R 0.100000 l r "},
        // A newline before the number's blank, an empty or unreadable
        // number, a non-finite one, or a broken subtree: no tree.
        {"0.500000\n l r ", ""},
        {"", ""},
        {" l r ", ""},
        {"abc l r ", ""},
        {"nan l r ", ""},
        {"inf l r ", ""},
        {"1e999 l r ", ""},
        {"0.5 L 0.25", ""},
        {"0.5 L x l r r ", ""},
    };
    // A missing tree is compared as "". That cannot be mistaken for a real tree, since even a
    // single leaf writes "0.500000 l r ".
    for (const Case &c : cases) {
        const History tree = Read(c.text);
        EXPECT_EQ(tree ? Text(tree.get()) : "", c.written) << '"' << c.text << '"';
    }
    EXPECT_EQ(Read(nullptr), nullptr);
    const History leaf = Read("0.500000 l r ");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetSplitVal(), 0.5);
    EXPECT_EQ(leaf->GetLeft(), nullptr);
    EXPECT_EQ(leaf->GetRight(), nullptr);
}

TEST(LcContainerHistory, RestPointsAfterTheTree)
{
    const char *text = "0.5 L 0.25 l r r 0.75 l r ";
    const char *rest = nullptr;
    const History first = Read(text, &rest);
    ASSERT_NE(first, nullptr);
    // The first tree ends with its root's "r " and the blank is consumed too, so the rest starts
    // right at the next number.
    EXPECT_STREQ(rest, "0.75 l r ");
    // The same variable can serve as input and output because the text pointer is passed by value.
    const History second = Read(rest, &rest);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSplitVal(), 0.75);
    EXPECT_STREQ(rest, "");
}

TEST(LcContainerHistory, NestingBeyondTheCapIsRefused)
{
    // The temporary string is gone after this statement, so the comparison below relies on a tree
    // that does not point into its text.
    const History deepest = Read(Nested(LcContainerHistory::kMaxDepth).c_str());
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(Text(deepest.get()), Nested(LcContainerHistory::kMaxDepth));
    EXPECT_EQ(Read(Nested(LcContainerHistory::kMaxDepth + 1).c_str()), nullptr);
    // Far deeper than any stack would take as recursion.
    EXPECT_EQ(Read(Nested(200000).c_str()), nullptr);
}

TEST(LcContainerHistory, DeepTreeBuiltInCodeWritesAndFrees)
{
    constexpr int kLevels = 200000;
    auto root = std::make_unique<LcContainerHistory>(0.5);
    LcContainerHistory *node = root.get();
    // The cap holds for reading only; building in code goes past it. Each returned node is
    // borrowed, as the root owns the whole chain.
    for (int i = 1; i < kLevels; ++i)
        node = node->NewLeftRight(0.5, 1);
    const std::string text = Text(root.get());
    EXPECT_EQ(text, Nested(kLevels));
    // Freed explicitly as part of the test: a destructor that called itself for each child would
    // need a stack frame for each of the 200000 levels.
    root.reset();
}

TEST(LcContainerHistory, SettingASideReplacesTheOldSubtree)
{
    LcContainerHistory root(0.5);
    root.NewLeftRight(0.1, 1)->NewLeftRight(0.2, 0);
    root.SetLeft(new LcContainerHistory(0.9));
    EXPECT_EQ(Text(&root), "0.500000 L 0.900000 l r r ");
    // The setters take ownership of a raw pointer, so release() is needed; otherwise the
    // unique_ptr would free the subtree as well.
    root.SetRight(Read("0.3 L 0.4 l r r ").release());
    EXPECT_EQ(Text(&root), "0.500000 L 0.900000 l r R 0.300000 L 0.400000 l r r ");
    root.SetLeft(nullptr);
    EXPECT_EQ(Text(&root), "0.500000 l R 0.300000 L 0.400000 l r r ");
}

TEST(LcContainerHistory, DecimalCommaLocaleKeepsThePoint)
{
    TkTestCommaLocale comma;
    ASSERT_TRUE(comma.IsActive()) << "localedef is needed";
    char probe[16];
    // Proves that the C locale really writes a comma. Without this check the test could pass while
    // running under a point locale.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale must write a decimal comma";
    const char *stored = "0.500000 L 0.250000 l r r ";
    const History tree = Read(stored);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->GetLeft(), nullptr);
    // A reader that followed the locale would stop at the point and take 0.250000 for 0.
    EXPECT_EQ(tree->GetLeft()->GetSplitVal(), 0.25);
    EXPECT_EQ(Text(tree.get()), stored);
}

TEST(HistoryTextFuzzSeeds, SeedsAndTheirDamagedFormsAnswer)
{
    int seeds = 0;
    for (const auto &entry : std::filesystem::directory_iterator(FW_FUZZ_CORPUS "/FuzzHistoryText")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        ++seeds;
        // The bound is inclusive, so the empty input, every prefix and the whole seed are run.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
            EXPECT_EQ(FwFuzzHistoryText(bytes.data(), cut), 0) << entry.path() << " cut " << cut;
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = 0; i < damaged.size(); ++i) {
            // The damage adds up: at step i the first i + 1 bytes are changed. The XOR never
            // leaves a byte as it was, and it turns '0' into 'L' and '.' into 'R', so numbers
            // become side letters.
            damaged[i] = static_cast<std::uint8_t>(damaged[i] ^ 0x7C);
            EXPECT_EQ(FwFuzzHistoryText(damaged.data(), damaged.size()), 0) << entry.path() << " byte " << i;
        }
    }
    // Catches an empty or incomplete corpus directory, over which the loop would pass without
    // testing enough. Adding a seed means raising this number.
    EXPECT_EQ(seeds, 4);
}
