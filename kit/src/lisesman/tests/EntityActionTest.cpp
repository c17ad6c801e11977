// Entity actions: a journalled call writes the generic actions' arguments
// into the statement its caller opened and ends it, a class records its own
// arguments because it sees the journal bit, a change to shared content is
// made to content of the entity's own first, and action 0x8002 sets an
// entity's icon from an image file.
#include "FakeEntityClasses.h"
#include "TestImage.h"
#include "lidrvjpg.h"
#include "limemman.h"
#include "SessionManagerFixture.h"
#include "sn_api.h"
#include "sn_class.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_sess.h"
#include "sn_updat.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{

constexpr LtNat32 kJournalled = 0x40000, kInternal = 0x10000;
constexpr LtNat32 kIntVariable = 0x8041, kDoubleVariable = 0x8042, kPointerVariable = 0x8043;

// The private data of the acting class: its variables by code.
struct Acting
{
    std::map<LtNat32, LtData> variables;
};

// What the acting class was asked, and how it answers.
struct ActingLog
{
    std::vector<LtNat32> codes;
    // Answer to the probe of action 0x8002 (2: leave it to the tree).
    LtStatus iconAnswer = 2;
    // Answer to action 0x800C with a child: 0 gives the child content of
    // its own, anything else refuses.
    LtStatus contentAnswer = 0;
    std::vector<LtEntity> givenContent;
};

ActingLog &Log()
{
    static ActingLog log;
    return log;
}

LtNat32 g_actingClass = 0;

void DropIcon(Acting *a)
{
    auto it = a->variables.find(0x8040);
    // The image module answers 16 for a pointer that is no image of its.
    if (it != a->variables.end() && it->second.value.ptr)
        LiImageDestroy(static_cast<LtImage>(it->second.value.ptr));
}

LtStatus ActingFree(LtEntity, void *data, LtNat32)
{
    auto *a = static_cast<Acting *>(data);
    if (a)
        DropIcon(a);
    delete a;
    return 0;
}

LtStatus ActingCopy(LtEntity, void *data, LtEntity, LtNat32, void **out)
{
    auto *copy = new Acting(*static_cast<Acting *>(data));
    copy->variables.erase(0x8040);
    *out = copy;
    return 0;
}

LtStatus ActingSet(LtEntity, void *data, LtNat32 code, const LtData *value)
{
    auto *a = static_cast<Acting *>(data);
    const LtNat32 plain = code & ~LtNat32(0xF0000);
    if (code & kInternal)
        return 0;
    if (plain == 0x8040)
        DropIcon(a);
    a->variables[plain] = *value;
    return 0;
}

LtStatus ActingGet(LtEntity, void *data, LtNat32 code, LtData *out)
{
    auto *a = static_cast<Acting *>(data);
    auto it = a->variables.find(code & ~LtNat32(0xF0000) & ~LtNat32(0x8000));
    if (it == a->variables.end())
        it = a->variables.find((code & ~LtNat32(0xF0000)) | 0x8000);
    if (it == a->variables.end())
        return 2;
    *out = it->second;
    return 0;
}

// Records every code; a class action seen with the journal bit writes its
// one argument, as a class records its own.
LtStatus ActingAction(LtEntity, void *, LtNat32 code, LtData *arguments)
{
    Log().codes.push_back(code);
    const LtNat32 plain = code & ~LtNat32(0xF0000);
    if ((code >> 20) == g_actingClass && (code & kJournalled) && arguments)
        LiJournalNat32(arguments[0].value.n32);
    if (plain == 0x8002)
        return Log().iconAnswer;
    if (plain == 0x800C && arguments && arguments[0].value.ptr) {
        if (Log().contentAnswer != 0)
            return Log().contentAnswer;
        auto child = static_cast<LtEntity>(arguments[0].value.ptr);
        Log().givenContent.push_back(child);
        LtData own[2] = {RlDataPointer(nullptr), RlDataNat32(0, LtTypeNat32)};
        return RlEntityAction(child, 0x800C, own);
    }
    return 0;
}

// The pointer variable the journal writes for p with no prefix: P and its
// hexadecimal digits, least significant first, and a space.
std::string Var(const void *p)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    std::string s(digits);
    return "P" + std::string(s.rbegin(), s.rend()) + " ";
}

class EntityActions : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        Log() = ActingLog{};
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Silent)), 0u);
        acting = LiEntityClassCreate("acting");
        ASSERT_NE(acting, nullptr);
        g_actingClass = LiEntityClassGetType(acting);
        LiEntityClassSetCallBack(acting, RlClassFree, reinterpret_cast<LtFunc>(ActingFree));
        LiEntityClassSetCallBack(acting, RlClassCopy, reinterpret_cast<LtFunc>(ActingCopy));
        LiEntityClassSetCallBack(acting, RlClassSetVariable, reinterpret_cast<LtFunc>(ActingSet));
        LiEntityClassSetCallBack(acting, RlClassGetVariable, reinterpret_cast<LtFunc>(ActingGet));
        LiEntityClassSetCallBack(acting, RlClassAction, reinterpret_cast<LtFunc>(ActingAction));
        char pattern[] = "/tmp/entity-actions-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        journalPath = folder + "/journal.txt";
        journal = std::fopen(journalPath.c_str(), "w+");
        ASSERT_NE(journal, nullptr);
        LtData file = RlDataPointer(journal);
        ASSERT_EQ(LiControlSet(0x10005, &file), 0u);
        LtData on = RlDataNat32(1, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x10006, &on), 0u);
        // The header is on its way; statements are read from here on.
        seen = JournalText().size();
        ASSERT_GT(seen, 0u);
    }
    void TearDown() override
    {
        LtData off = RlDataNat32(0, LtTypeBitfield);
        LiControlSet(0x10006, &off);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            RlEntityDestroy(*it, 0x80000000);
        SessionManagerTest::TearDown();
        if (journal)
            std::fclose(journal);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    static int Silent(void *, LtNat32, LtNat32, const char *, LtData *, const LtData *, LtNat32) { return 0; }
    LtEntity Make(const char *name, LtEntity parent = nullptr)
    {
        LtEntity e = RlEntityCreate(name, acting, new Acting);
        made.push_back(e);
        if (parent)
            RlEntitySetParent(e, parent);
        return e;
    }
    std::string JournalText() const
    {
        std::ifstream in(journalPath, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The lines written since the last look.
    std::vector<std::string> NewLines()
    {
        const std::string all = JournalText();
        std::vector<std::string> lines;
        std::string fresh = all.substr(seen);
        seen = all.size();
        for (size_t start = 0; start < fresh.size();) {
            const size_t end = fresh.find('\n', start);
            const size_t next = end == std::string::npos ? fresh.size() : end + 1;
            lines.push_back(fresh.substr(start, next - start));
            start = next;
        }
        return lines;
    }
    // Opens the statement of an action call as an application's wrapper
    // would, then makes the call.
    LtStatus Journalled(LtEntity e, LtNat32 code, LtData *arguments)
    {
        EXPECT_EQ(LiJournalLock(), 1);
        LiJournalFunction("LiEntityAction", nullptr);
        LiJournalGenericPtr(e);
        LiJournalBitfield(code);
        return LiEntityAction(e, code, arguments);
    }
    void EndStatement()
    {
        LiJournalEnd();
        LiJournalUnlock();
    }
    std::string Head(LtEntity e, LtNat32 code) const
    {
        return "LiEntityAction " + Var(e) + std::to_string(code) + " ";
    }
    // A JPEG file of that size, which the kit's JPEG driver reads back.
    std::string WriteJpeg(const char *name, LtNat32 width, LtNat32 height)
    {
        LtImage image = TestImageCreate(width, height, 24);
        const std::string path = folder + "/" + name;
        void *bytes = nullptr;
        LtNat32 length = 0;
        EXPECT_EQ(LiDriverJPGCompress(image, &bytes, &length), 0u);
        LiImageDestroy(image);
        std::ofstream(path, std::ios::binary).write(static_cast<const char *>(bytes), length);
        LiDeallocate(bytes);
        return path;
    }
    LtImage Icon(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        auto &variables = static_cast<Acting *>(data)->variables;
        auto it = variables.find(0x8040);
        return it == variables.end() ? nullptr : static_cast<LtImage>(it->second.value.ptr);
    }
    _LtEntityClass *acting = nullptr;
    std::vector<LtEntity> made;
    std::string folder, journalPath;
    FILE *journal = nullptr;
    size_t seen = 0;
};

// Each generic action the tree carries out writes its arguments as its
// table gives them and ends the statement before the call returns; without
// the bit the statement holds only what the caller wrote.
TEST_F(EntityActions, GenericActionsJournalTheirArgumentsAndEndTheStatement)
{
    LtEntity e = Make("e");
    int marker = 0;
    int32_t integer = 0;
    double real = 0;
    void *pointer = nullptr;
    const std::string png = WriteJpeg("icon.jpg", 2, 2);
    FILE *open = std::fopen(png.c_str(), "rb");
    ASSERT_NE(open, nullptr);
    const struct
    {
        LtNat32 action;
        std::vector<LtData> arguments;
        std::string entries;
    } cases[] = {
        {0x8003,
         {RlDataNat32(kIntVariable, LtTypeNat32), RlDataNat32(LtNat32(-7), LtTypeInt32)},
         "32833 -7 "},
        {0x8004, {RlDataNat32(kDoubleVariable, LtTypeNat32), RlDataReal(0.25)}, "32834 0.25 "},
        {0x8005,
         {RlDataNat32(kPointerVariable, LtTypeNat32), RlDataPointer(&marker)},
         "32835 " + Var(&marker)},
        {6, {RlDataNat32(kIntVariable, LtTypeNat32), RlDataPointer(&integer)}, "32833 "},
        {7, {RlDataNat32(kDoubleVariable, LtTypeNat32), RlDataPointer(&real)}, "32834 "},
        {8, {RlDataNat32(kPointerVariable, LtTypeNat32), RlDataPointer(&pointer)}, "32835 " + Var(&pointer)},
        {0x8002, {RlDataText("icon.jpg"), RlDataPointer(open)}, Var(open)},
    };
    for (bool journalled : {true, false})
        for (const auto &c : cases) {
            std::vector<LtData> arguments = c.arguments;
            const LtNat32 code = c.action | (journalled ? kJournalled : 0);
            if (c.action == 0x8002)
                std::rewind(open);
            ASSERT_EQ(Journalled(e, code, arguments.data()), 0u) << std::hex << code;
            std::vector<std::string> lines = NewLines();
            EndStatement();
            if (journalled) {
                EXPECT_EQ(lines, std::vector<std::string>{Head(e, code) + c.entries + "\n"})
                    << std::hex << code;
            } else {
                EXPECT_TRUE(lines.empty()) << std::hex << code;
                EXPECT_EQ(NewLines(), std::vector<std::string>{Head(e, code) + "\n"}) << std::hex << code;
            }
            EXPECT_TRUE(NewLines().empty());
        }
    EXPECT_EQ(integer, -7);
    EXPECT_EQ(real, 0.25);
    EXPECT_EQ(pointer, &marker);
    ASSERT_NE(Icon(e), nullptr);
    EXPECT_EQ(Icon(e)->width, 2u);
    std::fclose(open);
    // A refused call still ends its statement, so that the next one starts
    // on a line of its own.
    LtData noPointer[2] = {RlDataNat32(kIntVariable, LtTypeNat32), RlDataPointer(nullptr)};
    EXPECT_EQ(Journalled(e, 6 | kJournalled, noPointer), 0x20000012u);
    EXPECT_EQ(NewLines(), std::vector<std::string>{Head(e, 6 | kJournalled) + "32833 \n"});
    EndStatement();
}

// A class sees the journal bit of what it carries out and records its own
// arguments into the statement, which the tree ends after the class ran;
// the probe of 0x8002 reaches it without the bit.
TEST_F(EntityActions, AClassSeesTheJournalBitOfWhatItCarriesOut)
{
    LtEntity e = Make("e");
    const LtNat32 own = (g_actingClass << 20) | 0x8001;
    LtData word[1] = {RlDataNat32(77, LtTypeNat32)};
    ASSERT_EQ(Journalled(e, own | kJournalled, word), 0u);
    EXPECT_EQ(NewLines(), std::vector<std::string>{Head(e, own | kJournalled) + "77 \n"});
    EndStatement();
    ASSERT_EQ(Journalled(e, own, word), 0u);
    EndStatement();
    EXPECT_EQ(NewLines(), std::vector<std::string>{Head(e, own) + "\n"});
    LtData activity[1] = {RlDataNat32(1, LtTypeBitfield)};
    ASSERT_EQ(Journalled(e, 0x8010 | kJournalled, activity), 0u);
    EndStatement();
    Log().iconAnswer = 0x20000012;
    LtData icon[2] = {RlDataText("none.png"), RlDataPointer(nullptr)};
    EXPECT_EQ(Journalled(e, 0x8002 | kJournalled, icon), 0x20000012u);
    EndStatement();
    EXPECT_EQ(Log().codes,
              (std::vector<LtNat32>{own | kJournalled, own, 0x8010 | kJournalled, 0x8002 | kInternal}));
}

// A changing action on an entity marked as sharing its content is made to
// content of its own first: its parent makes it, or a parentless link
// takes over a copy of what it leads to; a failure refuses the action.
TEST_F(EntityActions, AChangeToSharedContentIsMadeToOwnContentFirst)
{
    LtEntity parent = Make("parent");
    LtEntity child = Make("child", parent);
    LtData borrow[2] = {RlDataPointer(nullptr), RlDataNat32(1, LtTypeNat32)};
    ASSERT_EQ(RlEntityAction(child, 0x800C, borrow), 0u);
    LtData set[2] = {RlDataNat32(kIntVariable, LtTypeNat32), RlDataNat32(4, LtTypeInt32)};
    // Reading does not ask for content of its own.
    int32_t read = 0;
    LtData get[2] = {RlDataNat32(kIntVariable, LtTypeNat32), RlDataPointer(&read)};
    EXPECT_EQ(RlEntityAction(child, 6, get), 2u) << "nothing set yet";
    EXPECT_TRUE(Log().givenContent.empty());
    ASSERT_EQ(RlEntityAction(child, 0x8003, set), 0u);
    EXPECT_EQ(Log().givenContent, std::vector<LtEntity>{child});
    EXPECT_EQ(RlEntityTestFlags(child, kRlFlagBorrowed), 0u);
    EXPECT_EQ(Log().codes.front(), 0x800Cu);
    // An internal change does not ask.
    ASSERT_EQ(RlEntityAction(child, 0x800C, borrow), 0u);
    Log().givenContent.clear();
    EXPECT_EQ(RlEntityAction(child, (g_actingClass << 20) | 0x8001 | kInternal, set), 0u);
    EXPECT_TRUE(Log().givenContent.empty());
    // A parent that refuses makes the change fail.
    Log().contentAnswer = 2;
    EXPECT_EQ(RlEntityAction(child, 0x8003, set), 0x20000012u);
    EXPECT_EQ(RlEntityTestFlags(child, kRlFlagBorrowed), kRlFlagBorrowed);

    // A parentless link: the change goes to a copy, not to its target.
    _LtEntityClass *link = FakeLinkClassRegister();
    LtEntity target = Make("target");
    LtData three[2] = {RlDataNat32(kIntVariable, LtTypeNat32), RlDataNat32(3, LtTypeInt32)};
    ASSERT_EQ(RlEntityAction(target, 0x8003, three), 0u);
    FakeEntityData *leads = FakeData(0);
    leads->target = target;
    LtEntity follower = RlEntityCreate("follower", link, leads);
    made.push_back(follower);
    ASSERT_EQ(RlEntityAction(follower, 0x800C, borrow), 0u);
    LtData nine[2] = {RlDataNat32(kIntVariable, LtTypeNat32), RlDataNat32(9, LtTypeInt32)};
    ASSERT_EQ(RlEntityAction(follower, 0x8003, nine), 0u);
    LtData value{};
    ASSERT_EQ(RlEntityGetVariable(follower, kIntVariable, &value), 0u);
    EXPECT_EQ(value.value.i32, 9);
    ASSERT_EQ(RlEntityGetVariable(target, kIntVariable, &value), 0u);
    EXPECT_EQ(value.value.i32, 3);
    EXPECT_EQ(RlEntityTestFlags(follower, kRlFlagBorrowed), 0u);
    // A parentless entity that leads nowhere cannot have content of its own.
    LtEntity alone = Make("alone");
    ASSERT_EQ(RlEntityAction(alone, 0x800C, borrow), 0u);
    EXPECT_EQ(RlEntityAction(alone, 0x8003, nine), 0x20000012u);
    EXPECT_EQ(RlEntityGetVariable(alone, kIntVariable, &value), 2u);
}

// Action 0x8002 clears the icon, reads the image from the open file or the
// file the search finds, and makes it the icon; a missing file leaves the
// icon cleared with the search's status, a file that is no image with a
// refusal; a class that takes the action does it itself.
TEST_F(EntityActions, AnIconIsSetFromAnImageFile)
{
    LtEntity e = Make("e");
    const std::string png = WriteJpeg("icon.jpg", 3, 2);
    LtData byName[2] = {RlDataText(png.c_str()), RlDataPointer(nullptr)};
    ASSERT_EQ(LiEntityAction(e, 0x8002, byName), 0u);
    LtImage first = Icon(e);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 3u);
    EXPECT_EQ(first->height, 2u);
    EXPECT_EQ(RlEntityTestFlags(e, 0x400), 0x400u);

    const std::string other = WriteJpeg("other.jpg", 1, 4);
    FILE *open = std::fopen(other.c_str(), "rb");
    ASSERT_NE(open, nullptr);
    LtData fromFile[2] = {RlDataText("ignored.jpg"), RlDataPointer(open)};
    ASSERT_EQ(LiEntityAction(e, 0x8002, fromFile), 0u);
    std::fclose(open);
    ASSERT_NE(Icon(e), nullptr);
    EXPECT_EQ(Icon(e)->width, 1u);
    EXPECT_EQ(Icon(e)->height, 4u);

    const std::string missing = folder + "/missing.jpg";
    LtData absent[2] = {RlDataText(missing.c_str()), RlDataPointer(nullptr)};
    EXPECT_EQ(LiEntityAction(e, 0x8002, absent), 2u);
    EXPECT_EQ(Icon(e), nullptr);

    const std::string text = folder + "/not-an-image.jpg";
    std::ofstream(text) << "not an image\n";
    LtData broken[2] = {RlDataText(text.c_str()), RlDataPointer(nullptr)};
    ASSERT_EQ(LiEntityAction(e, 0x8002, byName), 0u);
    EXPECT_EQ(LiEntityAction(e, 0x8002, broken), 0x20000012u);
    EXPECT_EQ(Icon(e), nullptr);

    // A class that answers the probe carries the action out itself.
    Log().codes.clear();
    Log().iconAnswer = 0;
    EXPECT_EQ(LiEntityAction(e, 0x8002, byName), 0u);
    EXPECT_EQ(Icon(e), nullptr);
    EXPECT_EQ(Log().codes, (std::vector<LtNat32>{0x8002 | kInternal, 0x8002}));
    // Without arguments there is nothing to find; the icon is cleared.
    Log().iconAnswer = 2;
    ASSERT_EQ(LiEntityAction(e, 0x8002, byName), 0u);
    ASSERT_NE(Icon(e), nullptr);
    EXPECT_EQ(LiEntityAction(e, 0x8002, nullptr), 2u);
    EXPECT_EQ(Icon(e), nullptr);
}

} // namespace
