// The importer database: class 5 library plug-ins are recorded as
// importers, list their file types and read files into a session.
#include "PlugInFixture.h"

namespace
{

// Drops test libraries into a folder, loads them through LiPlugInsLoad and checks what the
// importer database then answers. The database is filled as a side effect of loading, so a test
// that loads must place its libraries before UseFolder and the load. Results are read back through
// the tables of extensions and descriptions, the recorded messages, and counters inside the test
// libraries. The last test needs no libraries: it asks the module entry, the controls and the
// class 5 handler directly.
class ImporterDbTest : public PlugInTest
{};

} // namespace

TEST_F(ImporterDbTest, ImportersFillTheTablesTheyAnswerFor)
{
    // Loaded in version order: ext only, description only, both, neither.
    Place("imp_both", "a.so");
    // The file names run against the load order on purpose: "c.so" fills slot 0 and "a.so" slot 2,
    // so the slots cannot come from sorting by name.
    Place("imp_none", "b.so");
    Place("imp_ext", "c.so");
    Place("imp_desc", "d.so");
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    const char **extensions = nullptr;
    const char **descriptions = nullptr;
    // Four importers load but the answer is 3: the one that gives neither an extension nor a
    // description is not counted.
    ASSERT_EQ(LiPlugInDBGetAvailImportDescs(&extensions, &descriptions), 3u);
    // Entries an importer does not answer for stay as they were.
    static const char kMark[] = "mark";
    // Marks all four slots through the returned pointers. The checks against kMark compare
    // addresses, so they hold only if the second call reuses the same tables and skips those
    // entries.
    for (int i = 0; i < 4; ++i)
        extensions[i] = descriptions[i] = kMark;
    ASSERT_EQ(LiPlugInDBGetAvailImportDescs(&extensions, &descriptions), 3u);
    EXPECT_STREQ(extensions[0], "ext1");
    EXPECT_EQ(descriptions[0], kMark);
    EXPECT_EQ(extensions[1], kMark);
    EXPECT_STREQ(descriptions[1], "Desc two");
    EXPECT_STREQ(extensions[2], "ext3");
    EXPECT_STREQ(descriptions[2], "Desc three");
    EXPECT_EQ(extensions[3], kMark);
    EXPECT_EQ(descriptions[3], kMark);
    // One table alone.
    const char **only = nullptr;
    EXPECT_EQ(LiPlugInDBGetAvailImportDescs(nullptr, &only), 3u);
    // Asking for one table still answers 3, though just two importers have a description, and
    // hands out the same array as before.
    EXPECT_EQ(only, descriptions);
    EXPECT_EQ(LiPlugInDBGetAvailImportDescs(nullptr, nullptr), 0u);
    ASSERT_EQ(RecordedWith(1377).size(), 4u);
    EXPECT_EQ(RecordedWith(1377)[0].module, 148u);
}

TEST_F(ImporterDbTest, NoImporterLeavesThePointers)
{
    Place("imp_type0", "t.so");
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    // The type 0 plug-in is loaded but is no importer.
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"t.so"});
    EXPECT_EQ(Counter("t.so", "TestPlugInInitialised"), 0);
    // A non-null start value shows that the pointers were left alone, which a null one could not
    // tell from being cleared.
    const char *before[1] = {};
    const char **extensions = before, **descriptions = before;
    EXPECT_EQ(LiPlugInDBGetAvailImportDescs(&extensions, &descriptions), 0u);
    EXPECT_EQ(extensions, before);
    EXPECT_EQ(descriptions, before);
    int session = 0;
    EXPECT_EQ(LiPlugInDBGetSessionFromFile(&session, "model.ext1"), 2u);
}

TEST_F(ImporterDbTest, FirstImporterThatReadsTheFileEndsTheSearch)
{
    std::string failing = Place("imp_ext", "a.so");  // answers 2
    std::string reading = Place("imp_desc", "b.so"); // answers 0
    std::string later = Place("imp_both", "c.so");   // answers 0, never asked
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    int session = 0;
    // The 2 from the first importer is not carried into the answer once the second one succeeds.
    EXPECT_EQ(LiPlugInDBGetSessionFromFile(&session, "model.x"), 0u);
    EXPECT_EQ(LibraryCounter(failing, "TestPlugInSessions"), 1);
    EXPECT_EQ(LibraryCounter(reading, "TestPlugInSessions"), 1);
    EXPECT_EQ(LibraryCounter(later, "TestPlugInSessions"), 0);
    EXPECT_EQ(LiPlugInDBGetSessionFromFile(nullptr, "model.x"), 2u);
    EXPECT_EQ(LiPlugInDBGetSessionFromFile(&session, nullptr), 2u);
}

TEST_F(ImporterDbTest, FailedImporterIsDropped)
{
    std::string path = Place("imp_fail", "f.so");
    Place("imp_ext", "e.so");
    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"e.so"});
    // The failure is posted as message 1378 with the file name as its first argument, and the
    // library is left out of the loaded list.
    auto failed = RecordedWith(1378);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].status, 0x20000000u);
    EXPECT_STREQ(failed[0].arguments.at(0).value.str, "f.so");
    const char **extensions = nullptr;
    ASSERT_EQ(LiPlugInDBGetAvailImportDescs(&extensions, nullptr), 1u);
    EXPECT_STREQ(extensions[0], "ext1");
    EXPECT_EQ(LibraryCounter(path, "TestPlugInDestroyed"), 1);

    // A destroyed importer leaves the database with it.
    auto *p = static_cast<RlPlugIn *>(RlPlugInLoadedList()->next->data);
    ASSERT_EQ(LiPlugInDestroy(p), 0u);
    EXPECT_EQ(LiPlugInDBGetAvailImportDescs(&extensions, nullptr), 0u);
}

TEST_F(ImporterDbTest, EntryAndControls)
{
    LtData answer{};
    ASSERT_EQ(LiEntryPlugInDataBase(4, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 158u);
    ASSERT_EQ(LiEntryPlugInDataBase(6, &answer), 0u);
    EXPECT_STREQ(answer.value.str, "lidbplg");
    ASSERT_EQ(LiEntryPlugInDataBase(21, &answer), 0u);
    EXPECT_EQ(reinterpret_cast<LtStatus (*)()>(answer.value.func)(), 0u);
    const LtNat32 defaults[] = {1, 5, 1, 20};
    for (LtNat32 i = 0; i < 4; ++i) {
        LtData value{};
        // The control numbers carry the module number in their upper half: 0x9E is 158. The four
        // run from 0x9E0001 to 0x9E0004, and the next number is refused below.
        ASSERT_EQ(LiControlGet(0x9E0001 + i, &value), 0u);
        EXPECT_EQ(value.type, LtTypeNat32);
        EXPECT_EQ(value.value.n32, defaults[i]);
    }
    LtData value{};
    EXPECT_EQ(LiControlGet(0x9E0005, &value), 0x20000012u);
    LtData handler{};
    ASSERT_EQ(LiPlugInHandlerGetArg(LiPlugInHandlerGet(5), "RLD:RLA enabled level", &handler), 0u);
    EXPECT_EQ(handler.value.n32, 0x1000000u);
}
