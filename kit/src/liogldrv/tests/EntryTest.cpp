// The module entry's answers, the five controls, the callbacks with their
// replaceable hooks, and the loading of the Cg libraries from the kit's
// plug-in folder only.
#include "OGLDrvFixture.h"

#include "liplugin.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

// The test starts nothing before it calls the entry, so these answers must not depend on an
// initialised module.
TEST(OGLDrvEntry, AnswersItsQueries)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 number;
        const char *text;
    };
    // The number column counts only for rows with no text and a type other than LtTypeNull. For
    // the two LtTypeNull rows just the type is compared.
    const Case cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 116, nullptr},
        {6, LtTypeString, 0, "liogldrv"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x7048326, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {8, LtTypeNull, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        LtData answer{};
        EXPECT_EQ(LiEntryOGLDrv(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type);
        // The text pointer picks which member of the value is read: the string where a text is
        // given, otherwise the 32-bit number.
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.number);
        }
    }
    // These queries answer with functions, so only the type and a non-null pointer are checked.
    // Later tests cast some of them: 1 sets a control, 2 gets one and 5 initialises the module.
    for (LtNat32 query : {1u, 2u, 5u, 9u, 10u, 12u}) {
        LtData answer{};
        EXPECT_EQ(LiEntryOGLDrv(query, &answer), 0u);
        EXPECT_EQ(answer.type, LtTypeFunc) << query;
        EXPECT_NE(answer.value.func, nullptr) << query;
    }
}

// Adds nothing to the base fixture but a suite name of its own. Googletest does not let TEST and
// TEST_F share one suite, so the test above cannot be in it.
class OGLDrvEntryTest : public OGLDrvTest
{};

TEST_F(OGLDrvEntryTest, ControlsStartAtTheirDefaultsAndKeepWhatIsSet)
{
    struct Case
    {
        LtNat32 code;
        LtNat32 type;
        LtNat32 initial;
        LtNat32 set;
    };
    // In each row the value set differs from the initial one, so a set that was accepted but
    // dropped would show. For example 0x740002 starts at 1 and must read 0 afterwards.
    const Case cases[] = {
        {0x740001, LtTypeEnum, 0, 2},    {0x740002, LtTypeBoolean, 1, 0}, {0x740003, LtTypeBoolean, 0, 1},
        {0x740004, LtTypeBoolean, 1, 0}, {0x740005, LtTypeBoolean, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Starts at 1 so that the check for 0 cannot pass on the initial value.
        LtStatus status = 1;
        LtData value = Get(c.code, &status);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.value.n32, c.initial);
        EXPECT_EQ(Set(c.code, RlDataNat32(c.set, c.type)), 0u);
        value = Get(c.code, &status);
        EXPECT_EQ(value.value.n32, c.set);
    }
    // The module's own set and get functions are fetched and called directly. The same variable
    // receives both answers, so the first must be cast before the second query overwrites it.
    LtData function{};
    LiEntryOGLDrv(1, &function);
    auto set = reinterpret_cast<LtControlSetFunc>(function.value.func);
    LiEntryOGLDrv(2, &function);
    auto get = reinterpret_cast<LtControlGetFunc>(function.value.func);
    const LtData any = RlDataNat32(1, LtTypeBoolean);
    LtData out{};
    // 0x740000 lies just below the five controls and 0x740006 just above. Although 0x740006 is a
    // valid callback code, it is no control, and both functions answer 258.
    for (LtNat32 code : {0x740000u, 0x740006u, 0x740100u}) {
        EXPECT_EQ(set(code, &any), 258u) << code;
        EXPECT_EQ(get(code, &out), 258u) << code;
    }
}

// Relies on the fixture having initialised the module already, which makes the call below the
// second one.
TEST_F(OGLDrvEntryTest, ASecondInitialiseIsRefused)
{
    LtData f{};
    LiEntryOGLDrv(5, &f);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(f.value.func)(), 2u);
}

TEST_F(OGLDrvEntryTest, CallBacksHandOutTheDriverFunctions)
{
    struct Case
    {
        LtNat32 code;
        LtFunc function;
    };
    // The codes jump from 0x74000B to 0x740010 because the four between them are hooks, which
    // start out empty and are tested further down.
    const Case cases[] = {
        {0x740006, reinterpret_cast<LtFunc>(LiOGLDrvWindowInitialise)},
        {0x740007, reinterpret_cast<LtFunc>(LiOGLDrvWindowSetCurrent)},
        {0x740008, reinterpret_cast<LtFunc>(LiOGLDrvWindowTerminate)},
        {0x740009, reinterpret_cast<LtFunc>(LiOGLDrvImageInitialise)},
        {0x74000A, reinterpret_cast<LtFunc>(LiOGLDrvImageSetCurrent)},
        {0x74000B, reinterpret_cast<LtFunc>(LiOGLDrvImageTerminate)},
        {0x740010, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceCreate)},
        {0x740011, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceDestroy)},
        {0x740012, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceSetArg)},
        {0x740013, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceGetArg)},
        {0x740014, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceInitialise)},
        {0x740015, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceTerminate)},
        {0x740016, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceGetCurrent)},
        {0x740017, reinterpret_cast<LtFunc>(LiOGLDrvGLDeviceSetCurrent)},
    };
    // The first argument of this function gives the direction: 0 reads the function of a code into
    // the pointer, 1 installs the one the pointer holds.
    LtCallBackFunc callBacks = CallBacks();
    for (const Case &c : cases) {
        LtFunc f = nullptr;
        EXPECT_EQ(callBacks(0, c.code, &f), 0u) << std::hex << c.code;
        EXPECT_EQ(f, c.function) << std::hex << c.code;
        // Only hooks may be replaced.
        EXPECT_EQ(callBacks(1, c.code, &f), 0x20000012u) << std::hex << c.code;
    }
    // These five have defaults from the start. Their functions are not named here, so it is enough
    // that the pointer is not null.
    for (LtNat32 code : {0x740001u, 0x740002u, 0x740003u, 0x740004u, 0x740005u}) {
        LtFunc f = nullptr;
        EXPECT_EQ(callBacks(0, code, &f), 0u) << std::hex << code;
        EXPECT_NE(f, nullptr) << std::hex << code;
    }
    // One code below the first, one just past the last and one far beyond: reading and replacing
    // are refused with the same status.
    for (LtNat32 code : {0x740000u, 0x740018u, 0x7400FFu}) {
        LtFunc f = nullptr;
        EXPECT_EQ(callBacks(0, code, &f), 0x20000012u) << std::hex << code;
        EXPECT_EQ(callBacks(1, code, &f), 0x20000012u) << std::hex << code;
    }
}

// Stands in for a hook. Its answer of 7 cannot be mistaken for the -1 that means no current
// context.
LtInt32 AnswerSeven()
{
    return 7;
}
// A hook is a plain function with no user data, so what it records has to be global. Clear it
// before each use, since it outlives a test.
std::vector<LtInt32> g_destroyed;
LtStatus RecordDestroy(LtInt32 identifier)
{
    g_destroyed.push_back(identifier);
    return 0;
}

TEST_F(OGLDrvEntryTest, HooksAreReplacedAndHandedBack)
{
    LtCallBackFunc callBacks = CallBacks();
    // Unset hooks answer null; the three defaults are there from the start.
    for (LtNat32 code : {0x74000Cu, 0x74000Du, 0x74000Eu, 0x74000Fu}) {
        // Starts as a valid pointer, so the null expected below must have been written by the
        // call.
        LtFunc f = reinterpret_cast<LtFunc>(AnswerSeven);
        EXPECT_EQ(callBacks(0, code, &f), 0u);
        EXPECT_EQ(f, nullptr) << std::hex << code;
    }
    // The seven replaceable codes are the three that start with a default and the four that start
    // empty. One function serves for all of them because this loop only compares addresses.
    for (LtNat32 code : {0x740003u, 0x740004u, 0x740005u, 0x74000Cu, 0x74000Du, 0x74000Eu, 0x74000Fu}) {
        LtFunc mine = reinterpret_cast<LtFunc>(AnswerSeven);
        EXPECT_EQ(callBacks(1, code, &mine), 0u) << std::hex << code;
        LtFunc back = nullptr;
        EXPECT_EQ(callBacks(0, code, &back), 0u);
        EXPECT_EQ(back, mine) << std::hex << code;
    }
    // The identifier hook answers the current identifier in mode 2 only.
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), -1);
    ASSERT_EQ(Mode(2), 0u);
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), 7);
    // The destroy hook hears of the application's contexts in mode 2.
    g_destroyed.clear();
    // Takes the place of AnswerSeven under 0x74000F. Both notifications answer 0, but only 12,
    // sent in mode 2, reaches the hook; 13 is sent in mode 0 and must leave no entry.
    LtFunc destroy = reinterpret_cast<LtFunc>(RecordDestroy);
    ASSERT_EQ(callBacks(1, 0x74000F, &destroy), 0u);
    EXPECT_EQ(LiOGLDrvNotifyContextDestroy(12), 0u);
    ASSERT_EQ(Mode(0), 0u);
    EXPECT_EQ(LiOGLDrvNotifyContextDestroy(13), 0u);
    EXPECT_EQ(g_destroyed, std::vector<LtInt32>{12});
}

TEST_F(OGLDrvEntryTest, TheDefaultTimerHooksKeepOnlyTheRedrawTimer)
{
    LtCallBackFunc callBacks = CallBacks();
    LtFunc start = nullptr, fired = nullptr;
    ASSERT_EQ(callBacks(0, 0x740004, &start), 0u);
    ASSERT_EQ(callBacks(0, 0x740005, &fired), 0u);
    auto startTimer = reinterpret_cast<RlOGLDrvTimerStartFunc>(start);
    auto timerFired = reinterpret_cast<RlOGLDrvTimerFiredFunc>(fired);
    // Starting leaves timer number 150 in the state. A fired timer clears it only if it carries
    // that number: 151 leaves 150 standing, 150 sets it back to 0.
    EXPECT_EQ(startTimer(nullptr, 40), 0u);
    EXPECT_EQ(RlOGLDrvStateGet()->timer, 150u);
    EXPECT_EQ(timerFired(nullptr, 151), 0u);
    EXPECT_EQ(RlOGLDrvStateGet()->timer, 150u) << "another timer number is ignored";
    EXPECT_EQ(timerFired(nullptr, 150), 0u);
    EXPECT_EQ(RlOGLDrvStateGet()->timer, 0u);
}

// Lets the test choose what the kit's check answers on each call.
LtStatus g_kitInterrupt = 0;
LtStatus KitInterrupt()
{
    return g_kitInterrupt;
}

TEST_F(OGLDrvEntryTest, TheDefaultInterruptCheckAsksTheKitsCheck)
{
    LtFunc check = nullptr;
    ASSERT_EQ(CallBacks()(0, 0x740003, &check), 0u);
    auto interrupted = reinterpret_cast<RlOGLDrvInterruptFunc>(check);
    // The pointer is planted after the hook was fetched, so the hook has to look it up when it is
    // called.
    RlOGLDrvStateGet()->kitInterrupt = reinterpret_cast<LtFunc>(KitInterrupt);
    struct Case
    {
        LtStatus kit, answer;
    };
    // The kit's status is turned into 0 or 1 and not passed through: 0x40 and 0x41 both give 1,
    // while 0x3F gives 0 although it is not zero.
    for (const Case &c : {Case{0, 0}, Case{0x40, 1}, Case{0x3F, 0}, Case{0x41, 1}}) {
        g_kitInterrupt = c.kit;
        EXPECT_EQ(interrupted(), c.answer) << c.kit;
    }
}

TEST_F(OGLDrvEntryTest, PresentWithoutABitmapWindowIsRefusedWithItsDiagnostic)
{
    LtFunc present = nullptr;
    ASSERT_EQ(CallBacks()(0, 0x740002, &present), 0u);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(present)(), 2u);
    // Exactly one diagnostic is expected. It carries the status that was returned and 116, the
    // number the entry gives for query 4.
    const auto posted = RecordedWith(1166);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].module, 116u);
    EXPECT_EQ(posted[0].status, 2u);
    // The copy rectangle is kept for the next copy.
    LtFunc rectangle = nullptr;
    ASSERT_EQ(CallBacks()(0, 0x740001, &rectangle), 0u);
    using Rect = LtStatus (*)(LtInt32, LtInt32, LtInt32, LtInt32);
    EXPECT_EQ(reinterpret_cast<Rect>(rectangle)(1, 2, 30, 40), 0u);
    const RlOGLDrvState &s = *RlOGLDrvStateGet();
    EXPECT_TRUE(s.copyRectangleSet);
    EXPECT_EQ(s.copyRectangle[2], 30);
    EXPECT_EQ(s.copyRectangle[3], 40);
}

TEST_F(OGLDrvEntryTest, ReleaseStateIsRefusedWithoutAStateAndDoesNothingInModeTwo)
{
    EXPECT_EQ(LiOGLDrvInitialiseState(), 0u);
    ASSERT_EQ(Mode(2), 0u);
    EXPECT_EQ(LiOGLDrvReleaseState(), 0u);
    // Ending the kit takes the state away. The same release that answered 0 now answers 2, and the
    // identifier query, which has no status to return, falls back to -1.
    EndKit();
    EXPECT_EQ(LiOGLDrvReleaseState(), 2u);
    EXPECT_EQ(LiOGLDrvImageBegin(), 2u);
    EXPECT_EQ(LiOGLDrvContextGetCurrentID(), -1);
}

// The Cg libraries: a folder of the test's own holds a library of the Cg
// run time's entry points under the names the driver loads.
class CgLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/drv106cg.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_library = std::string(ZURTKIT_FAKE_CG_DIR) + "/complete.so";
        ASSERT_TRUE(std::filesystem::exists(m_library)) << m_library;
    }
    void TearDown() override
    {
        // The kit ends first, while the library files it may have loaded still exist.
        EndKit();
        std::filesystem::remove_all(m_folder);
    }
    void Place(const char *name, std::filesystem::perms extra = std::filesystem::perms::none)
    {
        const std::string to = m_folder + "/" + name;
        // copy_file throws if the target exists, so a test that places the same name again has to
        // remove the old file first.
        std::filesystem::copy_file(m_library, to);
        // Replaces the permissions instead of adding to them. Whatever the source file had, extra
        // alone decides what the group and others may do.
        std::filesystem::permissions(to, std::filesystem::perms::owner_all | extra);
    }
    // Starts the kit with the plug-in module naming folder (none: no folder).
    void Start(const char *folder)
    {
        // The fatal checks only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop their own test as well.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryPlugIn), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryOGLDrv), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        if (folder) {
            const LtData text = RlDataText(folder);
            ASSERT_EQ(LiControlSet(0x940002, &text), 0u);
        }
    }
    static bool Found(const char *name)
    {
        LtFunc f = nullptr;
        const LtStatus status = RlOGLDrvCgGetFunction(name, &f);
        // Status and pointer must agree: a function with success, null with a failure.
        EXPECT_EQ(status == 0, f != nullptr);
        return status == 0;
    }
    std::string m_folder, m_library;
};

TEST_F(CgLoadTest, TheLibrariesComeFromThePlugInFolderByAbsolutePath)
{
    Place("libcg.so");
    ASSERT_NO_FATAL_FAILURE(Start(m_folder.c_str()));
    // The folder was named after the module started: the first lookup
    // loads from it.
    EXPECT_TRUE(Found("cgCreateContext"));
    // The lookup succeeds with one of the two libraries missing, so neither depends on the other
    // being there.
    EXPECT_NE(RlOGLDrvStateGet()->cg, nullptr);
    EXPECT_EQ(RlOGLDrvStateGet()->cgGL, nullptr) << "only one library is there";
    EXPECT_FALSE(Found("cgNoSuchEntryPoint"));
    LtFunc f = nullptr;
    EXPECT_EQ(RlOGLDrvCgGetFunction("cgCreateContext", nullptr), 16u);
    EXPECT_EQ(RlOGLDrvCgGetFunction(nullptr, &f), 256u);
}

TEST_F(CgLoadTest, NoLibraryIsLoadedWithoutAFolderOrFromAFileOthersMayWrite)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char *why;
        bool folder;
        fs::perms extra;
    };
    const Case cases[] = {
        {"no plug-in folder", false, fs::perms::none},
        {"a library the group may write", true, fs::perms::group_write},
        {"a library anyone may write", true, fs::perms::others_write},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Removing a file that does not exist is no error, so the first round passes here too.
        fs::remove(m_folder + "/libcg.so");
        fs::remove(m_folder + "/libcgGL.so");
        // The libraries are placed even in the round without a folder, so that round fails because
        // no folder was named and not because the files are absent.
        Place("libcg.so", c.extra);
        Place("libcgGL.so", c.extra);
        ASSERT_NO_FATAL_FAILURE(Start(c.folder ? m_folder.c_str() : nullptr));
        EXPECT_FALSE(Found("cgCreateContext"));
        EXPECT_EQ(RlOGLDrvStateGet()->cg, nullptr);
        EXPECT_EQ(RlOGLDrvStateGet()->cgGL, nullptr);
        // Each round needs a freshly started kit. TearDown ends the kit once more after the last
        // round, so EndKit has to accept a kit that has already ended.
        EndKit();
    }
}

} // namespace
