// The registers of window types.
#include "FwTestSupport.h"

#include "limemman.h"

#include <cstring>

namespace
{
// Window types are registered under a kind bit (1 frame, 2 widget, 4 dialog) and an id, then asked
// for again by name, creator or list. Creator does nothing, as the registers only have to store
// its address. The tests cover the built-in types, the reasons for refusal, the choice of a
// register when several bits are given, and who owns the name text.
void Creator() {}
auto *const kCreate = reinterpret_cast<void (*)()>(&Creator);
} // namespace

TEST_F(FwTest, BuiltInTypesCarryTheirCatalogueNames)
{
    LcApplication *app = LfApp();
    struct Row
    {
        unsigned kind;
        unsigned id;
        const char *name;
    };
    const Row rows[] = {{2, 6, "Tree"},         {2, 5, "List"},    {2, 11, "Window"},
                        {2, 21, "Control Bar"}, {1, 800, "Frame"}, {4, 600, "Dialog"}};
    for (const Row &row : rows) {
        ASSERT_NE(app->GetObjectClassName(row.kind, row.id), nullptr) << row.id;
        EXPECT_STREQ(app->GetObjectClassName(row.kind, row.id), row.name);
        EXPECT_NE(app->GetCreateObjectFunc(row.kind, static_cast<unsigned short>(row.id)), nullptr);
    }
    // Type 17 wraps an existing window and is never registered.
    EXPECT_EQ(app->GetCreateObjectFunc(2, 17), nullptr);
    // Id 6 is a widget type, so the frame register does not know it.
    EXPECT_EQ(app->GetObjectClassName(1, 6), nullptr);

    LtWinfo *list = nullptr;
    ASSERT_EQ(app->GetAvailableObjects(2, &list), 16);
    EXPECT_EQ(list[0].id, 6u);
    EXPECT_EQ(list[1].id, 5u);
    EXPECT_EQ(list[15].id, 21u);
    // The list is allocated for the caller, who has to give it back to the kit.
    LiDeallocate(list);
    // A marker address, never read: it shows that an empty answer leaves the caller's pointer
    // alone.
    LtWinfo *untouched = reinterpret_cast<LtWinfo *>(0x1);
    EXPECT_EQ(app->GetAvailableObjects(0, &untouched), 0);
    EXPECT_EQ(untouched, reinterpret_cast<LtWinfo *>(0x1));
}

TEST_F(FwTest, RefusedRegistrationsReportWhy)
{
    LcApplication *app = LfApp();
    // These two ids set up the clashes that the cases below run into.
    ASSERT_EQ(app->RegisterObject(4, 700, kCreate, "Editor dialog"), 0u);
    ASSERT_EQ(app->RegisterObject(1, 900, kCreate, "Editor frame"), 0u);
    struct Case
    {
        unsigned kind;
        unsigned short id;
        unsigned notice;
        int argument;
    };
    // With notice 8021 the argument is the position of the bad parameter, 2 for the id. The other
    // notices carry the clashing id itself.
    const Case cases[] = {
        {2, 4, 8021, 2},     // reserved ids 0-4
        {2, 0, 8021, 2},     //
        {1, 5, 8022, 5},     // a widget id (the list control)
        {2, 700, 8024, 700}, // a dialog id as widget
        {4, 900, 8023, 900}, // a frame id as dialog
        {4, 700, 8024, 700}, // twice in one register
    };
    for (const Case &c : cases) {
        m_callBack.notices.clear();
        EXPECT_EQ(app->RegisterObject(c.kind, c.id, kCreate, "again"), 0x40000002u) << c.id;
        ASSERT_EQ(m_callBack.notices.size(), 1u) << c.id;
        EXPECT_EQ(m_callBack.notices[0].id, c.notice) << c.id;
        EXPECT_EQ(m_callBack.notices[0].argument, c.argument) << c.id;
    }
    // Refusals without a report: no register, no creator.
    m_callBack.notices.clear();
    EXPECT_EQ(app->RegisterObject(0, 701, kCreate, "none"), 0x40000002u);
    EXPECT_EQ(app->RegisterObject(2, 701, nullptr, "none"), 0x40000002u);
    EXPECT_TRUE(m_callBack.notices.empty());
    // Several bits: the widget register wins, then the frame register.
    EXPECT_EQ(app->RegisterObject(7, 702, kCreate, "both"), 0u);
    EXPECT_STREQ(app->GetObjectClassName(2, 702), "both");
    EXPECT_EQ(app->GetObjectClassName(4, 702), nullptr);
    EXPECT_EQ(app->RegisterObject(5, 703, kCreate, "frame"), 0u);
    EXPECT_STREQ(app->GetObjectClassName(1, 703), "frame");
}

TEST_F(FwTest, RegisteredNameIsACopy)
{
    char name[] = "Mine";
    ASSERT_EQ(LfApp()->RegisterObject(2, 760, kCreate, name), 0u);
    std::strcpy(name, "Gone");
    EXPECT_STREQ(LfApp()->GetObjectClassName(2, 760), "Mine");
}

TEST_F(FwTest, MenuFunctionsRegisterOnce)
{
    // The plus sign turns the lambda into a function pointer, so both calls pass the same address
    // and the second is seen as a repeat.
    auto menu = +[](int) -> void * { return nullptr; };
    EXPECT_EQ(LfApp()->RegisterMenuFunc(menu), 0u);
    EXPECT_EQ(LfApp()->RegisterMenuFunc(menu), 0x40000002u);
    EXPECT_EQ(LfApp()->RegisterMenuFunc(nullptr), 0x40000002u);
}
