// The tree module's answers, controls, callback hand-out and type table.
#include "TreeFixture.h"
#include "VmTestProgram.h"
#include "ss_vmstb.h"

#include <cstring>

namespace
{

// Copies the names out, because the module's array is valid only until the next call or change of
// the table, and the tests compare lists taken before and after changes.
std::vector<std::string> Types()
{
    LtNat32 count = 0;
    char **names = nullptr;
    EXPECT_EQ(LiSimpleTreeGetTypes(&count, &names), 0u);
    std::vector<std::string> out;
    for (LtNat32 i = 0; names && i < count; ++i)
        out.emplace_back(names[i]);
    return out;
}

} // namespace

// A plain TEST without the fixture: the entry point is asked directly, and this test starts no
// system first.
TEST(TreeEntry, AnswersItsIdentityAndNullForOtherQueries)
{
    struct Row
    {
        // The type decides which column counts: text for strings, number for integers and
        // booleans. For functions only a pointer that is not null is asked, and for null answers
        // the type alone.
        LtNat32 query, type, number;
        const char *text;
    };
    const Row rows[] = {
        {1, LtTypeFunc, 0, nullptr},
        {2, LtTypeFunc, 0, nullptr},
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 47, nullptr},
        {5, LtTypeFunc, 0, nullptr},
        {6, LtTypeString, 0, "litree"},
        {9, LtTypeFunc, 0, nullptr},
        {10, LtTypeFunc, 0, nullptr},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {12, LtTypeFunc, 0, nullptr},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4164E1E0, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {8, LtTypeNull, 0, nullptr},
        {17, LtTypeNull, 0, nullptr},
    };
    for (const Row &row : rows) {
        // A fresh answer for each row keeps a value left by the row before from passing. Queries
        // without an answer still return 0 and are told apart by their null type.
        LtData answer{};
        EXPECT_EQ(LiEntryTree(row.query, &answer), 0u) << row.query;
        EXPECT_EQ(answer.type, row.type) << row.query;
        if (row.text) {
            EXPECT_STREQ(answer.value.str, row.text) << row.query;
        } else if (row.type != LtTypeFunc && row.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, row.number) << row.query;
        } else if (row.type == LtTypeFunc) {
            EXPECT_NE(answer.value.func, nullptr) << row.query;
        }
    }
}

TEST_F(TreeTest, TheImagePathControlKeepsACopyAndOtherCodesAnswerTwo)
{
    std::string path = "/tmp/a;/tmp/b";
    LtData d = RlDataText(path.c_str());
    ASSERT_EQ(LiControlSet(kRlTreeImagePath, &d), 0u);
    // Changes the buffer that d points to, in place. Had the module kept the pointer, the path
    // read back would begin with "/Xmp".
    path[1] = 'X';
    LtData got{};
    ASSERT_EQ(LiControlGet(kRlTreeImagePath, &got), 0u);
    EXPECT_EQ(got.type, LtTypeString);
    EXPECT_STREQ(got.value.str, "/tmp/a;/tmp/b");
    LtData entry{};
    // Queries 1 and 2 give the module's own set and get functions. Calling them directly shows the
    // status the module itself returns. The set function is taken out before entry is reused for
    // the second query.
    LiEntryTree(1, &entry);
    auto set = reinterpret_cast<LtControlSetFunc>(entry.value.func);
    LiEntryTree(2, &entry);
    auto get = reinterpret_cast<LtControlGetFunc>(entry.value.func);
    EXPECT_EQ(set(0x2F0002, &d), 2u);
    EXPECT_EQ(get(0x2F0002, &got), 2u);
    // A path of none reads back as none.
    LtData none = RlDataText(nullptr);
    EXPECT_EQ(set(kRlTreeImagePath, &none), 0u);
    EXPECT_EQ(get(kRlTreeImagePath, &got), 0u);
    EXPECT_EQ(got.value.str, nullptr);
}

TEST_F(TreeTest, TheCallbackQueryHandsOutTheThreeTreeFunctions)
{
    LtData entry{};
    LiEntryTree(12, &entry);
    auto callBacks = reinterpret_cast<LtCallBackFunc>(entry.value.func);
    ASSERT_NE(callBacks, nullptr);
    // The upper half of a code is the module number, 0x2F for 47. The last two rows are one code
    // past the final function and a code with another module's number, and both must be refused.
    const std::pair<LtNat32, LtFunc> rows[] = {
        {0x2F0400, reinterpret_cast<LtFunc>(LiSimpleTreeGetTypes)},
        {0x2F0401, reinterpret_cast<LtFunc>(LiSimpleTreeAdd)},
        {0x2F0402, reinterpret_cast<LtFunc>(LiPrimitiveCreateSimpleTree)},
        {0x2F0403, nullptr},
        {0x4B0400, nullptr},
    };
    for (const auto &[code, function] : rows) {
        // The slot starts with a pointer that is not null, so finding null after a refused code
        // proves that the call cleared it.
        LtFunc slot = reinterpret_cast<LtFunc>(&entry);
        EXPECT_EQ(callBacks(0, code, &slot), function ? 0u : 0x20000012u) << std::hex << code;
        EXPECT_EQ(slot, function) << std::hex << code;
    }
    LtFunc slot = nullptr;
    // Any known code is refused too when the first argument is 1 and not 0.
    EXPECT_EQ(callBacks(1, 0x2F0400, &slot), 0x20000012u);
}

TEST_F(TreeTest, TheBuiltInTypesListNewestFirstAndATenthTypeTakesItsPlace)
{
    // The list starts with the type added last and then runs from the oldest on, so "xmastree" is
    // the newest built-in type and "birch" the oldest.
    const std::vector<std::string> builtIn = {"xmastree", "birch",   "chestnut", "horsechestnut", "lime",
                                              "conifer",  "sapling", "beech",    "sycamore"};
    EXPECT_EQ(Types(), builtIn);
    // Adding a type does not look for its picture; that happens when a tree of the type is made.
    EXPECT_EQ(LiSimpleTreeAdd("oak", "oak.rli"), 0u);
    std::vector<std::string> ten = {"oak"};
    // The new type takes the front. The former newest, skipped here by begin() + 1, becomes the
    // youngest of the others and so moves to the end.
    ten.insert(ten.end(), builtIn.begin() + 1, builtIn.end());
    ten.push_back("xmastree");
    EXPECT_EQ(Types(), ten);
    // A name taken leaves the table as it was; names compare exactly.
    EXPECT_EQ(LiSimpleTreeAdd("birch", "other.rli"), 2u);
    EXPECT_EQ(Types(), ten);
    EXPECT_EQ(LiSimpleTreeAdd("Birch", "other.rli"), 0u);
    EXPECT_EQ(Types().size(), 11u);
    EXPECT_EQ(Types().front(), "Birch");
    // The horse chestnut's picture is not named after the type.
    EXPECT_STREQ(RlTreeTypeFind("horsechestnut")->image, "hc_nut.rli");
}

TEST(TreeTypes, WithoutTheModuleTheCallsFailCleanly)
{
    // Both outputs start with values that are not zero, so the checks show that the failing call
    // wrote them. The pointer put in names is only a filler and is not followed.
    LtNat32 count = 7;
    char **names = reinterpret_cast<char **>(&count);
    EXPECT_EQ(LiSimpleTreeGetTypes(&count, &names), 0x40000006u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(names, nullptr);
    // Without the module there is no table to add to, and the call answers with the same status as
    // when memory runs out.
    EXPECT_EQ(LiSimpleTreeAdd("oak", "oak.rli"), 0x40000006u);
    const double at[3] = {0, 0, 0};
    EXPECT_EQ(LiPrimitiveCreateSimpleTree("birch", 1, 0, at), nullptr);
}

TEST_F(TreeTest, InterpretedCodeMakesTreesByKeyAndGetsTheTypeCountOnly)
{
    const std::vector<std::string> names = {"LiEntryTree", "LiPrimitiveCreateSimpleTree", "LiSimpleTreeAdd",
                                            "LiSimpleTreeGetTypes"};
    std::vector<std::string> ours;
    // Collects matches in the order of the table of names, so the comparison below fails on a
    // missing name, a name entered twice or a changed order.
    for (const auto &entry : VmTestNames())
        for (const std::string &name : names)
            if (entry.first == name)
                ours.push_back(entry.first);
    EXPECT_EQ(ours, names);
    VmTestProgram program;
    LtData result{};
    // The program works with 32-bit words that stand for places in its arena. The new type borrows
    // the birch picture, which is in the image path, so that a tree of it can be made further
    // down.
    const LtNat32 oak = program.PutText("oak"), picture = program.PutText("birch.rli");
    EXPECT_EQ(program.Call("LiSimpleTreeAdd", {VmWord(oak), VmWord(picture)}, &result), 0u);
    EXPECT_EQ(program.Call("LiSimpleTreeAdd", {VmWord(oak), VmWord(picture)}, &result), 2u);
    // The names word starts at 77, so the 0 read back shows that the call wrote it. The count of
    // 10 is the nine built-in types and "oak".
    const LtNat32 count = program.Put(LtNat32{0}), namesWord = program.Put(LtNat32{77});
    EXPECT_EQ(program.Call("LiSimpleTreeGetTypes", {VmWord(count), VmWord(namesWord)}, &result), 0u);
    EXPECT_EQ(program.Get<LtNat32>(count), 10u);
    EXPECT_EQ(program.Get<LtNat32>(namesWord), 0u);
    // Room for the three doubles of the position.
    const LtNat32 at = program.Place(3 * sizeof(double));
    program.Call("LiPrimitiveCreateSimpleTree", {VmWord(oak), VmReal(2), VmReal(0), VmWord(at)}, &result);
    // Interpreted code gets a key in place of the primitive's pointer. Keys start at
    // kRlVmFirstKey, which keeps them apart from the 0 that means no tree.
    EXPECT_GE(result.value.n32, kRlVmFirstKey);
    // A scale of 0 makes none; a text outside the arena is refused.
    program.Call("LiPrimitiveCreateSimpleTree", {VmWord(oak), VmReal(0), VmReal(0), VmWord(at)}, &result);
    EXPECT_EQ(result.value.n32, 0u);
    EXPECT_EQ(program.Call("LiSimpleTreeAdd", {VmWord(0x7FFFFFF0), VmWord(picture)}, &result), 0x20000012u);
}
