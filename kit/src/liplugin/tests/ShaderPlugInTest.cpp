// The kit's shader plug-in handler (class 3): shader prototypes carried by
// plug-ins are registered, merged into a registered one while the kit
// starts, or kept as plug-in archives afterwards; plug-in archives are
// written once, never over a file, and read back at load.
#include "../../lisesman/tests/SessionManagerFixture.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "PlugInFixture.h"
#include "pl_shdb.h"
#include "pl_vars.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "liobject.h"
#include "lipoly.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace
{

using Entries = std::map<std::pair<LtNat32, LtNat32>, LtNat32>;

// A prototype's name, class and version and its entry codes of kinds 1 to
// 3 (entry numbers 2 to 15), as the database tells them.
LtData Enquired(LtShaderPrototype prototype, LtNat32 what)
{
    LtData value{};
    // A refused enquiry gives the zeroed value, so VersionOf() then reads 0 and a string asked for
    // reads as a null pointer.
    return LiShaderPrototypeEnquire(prototype, what, nullptr, &value) == 0 ? value : LtData{};
}
LtNat32 VersionOf(LtShaderPrototype prototype)
{
    return Enquired(prototype, 0x9B0003).value.n32;
}
Entries CodesOf(LtShaderPrototype prototype)
{
    return TestShaderEntryCodes(prototype);
}
// Each key is the entry number, then the kind: {{3, 2}, 0x23} sets entry 3 of kind 2 to 0x23. The
// codes are plain numbers dressed as pointers, so a test can tell by value which side an entry
// came from.
void SetCodes(LtShaderPrototype prototype, const Entries &codes)
{
    for (const auto &[key, number] : codes) {
        const LtData code = RlDataPointer(reinterpret_cast<void *>(static_cast<uintptr_t>(number)));
        // ASSERT_EQ returns from this helper only: a failed set marks the test as failed, but the
        // calling test goes on.
        ASSERT_EQ(LiShaderPrototypeSetEntryCode(prototype, key.first, key.second, &code), 0u);
    }
}

// One call of Listener(): text is the second argument where that is a string, and empty otherwise.
struct Heard
{
    LtNat32 kind, number;
    std::string text;
};
// Filled by Listener() and read by Notified() and Offered(). It is a global, so SetUp() empties
// it, and a test that loads a second time must empty it again before counting.
std::vector<Heard> g_heard;
// Listener()'s answer to question 4/130, whether to keep an archive: with 2 the archive is
// written, with 1 it is not.
int g_answer = 2;

int Listener(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *arguments,
             LtNat32 count)
{
    g_heard.push_back(
        {kind, number, count > 1 && arguments[1].type == LtTypeString ? arguments[1].value.str : ""});
    return kind == 4 && number == 130 ? g_answer : 0;
}

// A file that can't be opened reads as empty text, so a test that compares against a kept archive
// first asserts that its contents are not empty.
std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> TextsOf(const RecordedDiagnostic &d)
{
    std::vector<std::string> texts;
    // Other arguments are read through n32 and written in decimal, so a required version of
    // 0x7040301 is expected as "117703425".
    for (const LtData &a : d.arguments)
        texts.emplace_back(a.type == LtTypeString ? a.value.str : std::to_string(a.value.n32));
    return texts;
}

// Message numbers of module 148 in the order posted.
std::vector<LtNat32> Messages()
{
    // Message 1381 is left out, so a test can compare the whole list exactly without allowing for
    // it.
    std::vector<LtNat32> numbers;
    for (const RecordedDiagnostic &d : Recorded())
        if (d.module == 148 && d.message != 1381)
            numbers.push_back(d.message);
    return numbers;
}

int Notified(LtNat32 kind, LtNat32 number)
{
    int n = 0;
    for (const Heard &h : g_heard)
        n += h.kind == kind && h.number == number;
    return n;
}

// The text the application was asked about, for the offers of archives.
std::string Offered()
{
    // Only the first offer counts; with no offer the text is empty.
    for (const Heard &h : g_heard)
        if (h.kind == 4 && h.number == 130)
            return h.text;
    return "";
}

} // namespace

// Gives each test a new archive folder, Listener() as the session's message handler and a kit that
// is past its start. Tests of the starting phase call LiSystemSetStarting(1) themselves, just
// before the step they check.
class ShaderPlugIns : public PlugInTest
{
protected:
    std::vector<LtEntryFunc> Modules() override
    {
        return {LiEntryMemory,         LiEntryShaderDatabase,
                TestShaderModuleEntry, LiEntryCrypto,
                LiEntryRLAIO,          LiEntryObject,
                LiEntryIOManager,      LiEntryView,
                LiEntryDriver,         LiEntryDriverJPG,
                LiEntryGeometry,       LiEntryTransforms,
                LiEntryPolygons,       FakeNeighbourModulesEntry,
                LiEntrySessionManager, LiEntryPlugIn,
                LiEntryPlugInDataBase};
    }
    void SetUp() override
    {
        PlugInTest::SetUp();
        m_archives = m_folder + "/kept";
        // mkdir fails on a folder that exists, so this also proves that the archive folder starts
        // out new and empty.
        ASSERT_EQ(mkdir(m_archives.c_str(), 0700), 0);
        LtData folder{};
        folder.type = LtTypeString;
        folder.value.str = m_archives.c_str();
        // Control 0x940003 names the folder new archives are written to;
        // WithoutAnArchiveFolderNothingIsWritten takes it away again with a null string.
        ASSERT_EQ(LiControlSet(0x940003, &folder), 0u);
        FakeShaderIndexInstall();
        // Started: the tests that load as the kit starts say so.
        LiSystemSetStarting(0);
        g_heard.clear();
        g_answer = 2;
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Listener)), 0u);
        // Emptied as the last step, so that nothing the set-up itself posts shows up in
        // Messages().
        Recorded().clear();
    }
    void TearDown() override
    {
        // Several tests end with the starting mark still at 1, so it is put back here before
        // anything is released.
        LiSystemSetStarting(0);
        TestShaderPrototypesRelease();
        PlugInTest::TearDown();
        FakeShaderIndexClear();
    }
    // A shader plug-in as an archive carries it.
    static RlPlugIn *ShaderPlugIn(LtShaderPrototype prototype, LtNat32 level = 0x1000000,
                                  LtNat32 required = 0x7040300)
    {
        // The defaults pass the handler's checks; a test changes one word to provoke one refusal.
        // Class 3 leads to the handler under test, which refuses type 4 where it takes type 3.
        RlPlugIn *p = LiPlugInCreate();
        p->words[plugin::kClass] = 3;
        p->words[plugin::kType] = 3;
        // A null prototype can't be asked for its version; 0 stands in, so that the plug-in
        // without data can be built at all.
        p->words[plugin::kVersion] = prototype ? VersionOf(prototype) : 0;
        p->words[plugin::kRequired] = required;
        p->words[plugin::kLevel] = level;
        p->words[plugin::kData] = reinterpret_cast<uintptr_t>(prototype);
        return p;
    }
    // Destroys the plug-in whatever the status, so p must not be used after this call. Tests look
    // at the outcome through the database, the index, the messages and the archive folder instead.
    static LtStatus Initialise(RlPlugIn *p)
    {
        LtStatus status = LiPlugInInitialise(p, LiCallBackGet(0x104C1), LiCallBackGet(0x104C2));
        LiPlugInDestroy(p);
        return status;
    }
    // A plug-in's GPU shader of the colour class: a program text of kind 2,
    // which the prototype's archive record carries.
    static constexpr const char *kGpuText = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
    static LtShaderPrototype GpuShader(const char *name, LtNat32 version)
    {
        LtShaderPrototype p = TestShaderPrototypeMake(0x50001, name, version);
        // EXPECT_EQ and not ASSERT_EQ, because the fatal form returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(TestShaderGpuTextSet(p, 2, kGpuText), 0u);
        return p;
    }
    std::string ArchivePath(const char *name) const { return m_archives + "/" + name + ".rla"; }

    std::string m_archives;
};

TEST_F(ShaderPlugIns, NewerPlugInMergesIntoTheRegisteredShaderWhileStarting)
{
    // Kind 1 entries go to the plug-in's evaluation entry; kinds 2 and 3
    // come from the plug-in where it has them.
    LtShaderPrototype registered = TestShaderDefine(0x50001, "wood", 3, {});
    // Entry 2 of kind 3 is set on this side only, and so shows what the merge does with an entry
    // the plug-in lacks.
    SetCodes(registered, {{{2, 1}, 0x12}, {{3, 1}, 0x13}, {{3, 2}, 0x23}, {{2, 3}, 0x32}});
    LtShaderPrototype plugged =
        TestShaderPrototypeMake(0x50001, "wood", 5, {{{3, 1}, 0x501}, {{3, 2}, 0x502}, {{4, 3}, 0x503}});
    // The starting mark chooses the path: with it the newer version 5 is merged into version 3,
    // without it the same plug-in would be offered to the application as an archive.
    LiSystemSetStarting(1);
    ASSERT_EQ(Initialise(ShaderPlugIn(plugged)), 0u);
    EXPECT_EQ(VersionOf(registered), 5u);
    Entries codes = CodesOf(registered);
    // 0x501 is the plug-in's single kind 1 entry, given as number 3. After the merge all fourteen
    // numbers, 2 to 15, hold it, replacing 0x12 and 0x13 and also filling numbers such as 4 that
    // the test set on neither side.
    for (LtNat32 n = 2; n <= 15; ++n)
        EXPECT_EQ(codes[std::make_pair(n, 1u)], 0x501u) << n;
    EXPECT_EQ(codes[std::make_pair(3u, 2u)], 0x502u);
    EXPECT_EQ(codes[std::make_pair(4u, 3u)], 0x503u);
    // The plug-in has no entry 2 of kind 3, so the registered code stays even though the version
    // moves from 3 to 5.
    EXPECT_EQ(codes[std::make_pair(2u, 3u)], 0x32u);
    EXPECT_EQ(Messages(), std::vector<LtNat32>{1342});
    EXPECT_EQ(TextsOf(RecordedWith(1342)[0]), std::vector<std::string>{"wood"});
    EXPECT_EQ(Notified(4, 130), 0);
}

TEST_F(ShaderPlugIns, OlderPlugInLeavesTheRegisteredEntries)
{
    LtShaderPrototype registered = TestShaderDefine(0x50001, "wood", 5, {});
    const Entries before = {{{2, 1}, 0x12}, {{3, 1}, 0x13}, {{3, 2}, 0x23}};
    SetCodes(registered, before);
    // Here the plug-in is the older side, 3 against 5, and offers codes of all three kinds, so
    // that each kind can be seen to be taken or left.
    LtShaderPrototype plugged = TestShaderPrototypeMake(
        0x50001, "wood", 3, {{{3, 1}, 0x301}, {{3, 2}, 0x302}, {{2, 3}, 0x303}, {{4, 3}, 0x304}});
    LiSystemSetStarting(1);
    ASSERT_EQ(Initialise(ShaderPlugIn(plugged)), 0u);
    EXPECT_EQ(VersionOf(registered), 5u);
    // Kind 3, which the registered shader lacks, comes from the plug-in.
    Entries expected = before;
    expected[{2, 3}] = 0x303;
    expected[{4, 3}] = 0x304;
    // The whole map is compared, which also proves what did not happen: entry 3 keeps 0x13 for
    // kind 1 and 0x23 for kind 2, and kind 1 is not spread over the numbers 2 to 15 as it is with
    // a newer plug-in.
    EXPECT_EQ(CodesOf(registered), expected);
    ASSERT_EQ(RecordedWith(1364).size(), 1u);
    // The plug-in's version comes first, the registered one second.
    EXPECT_EQ(TextsOf(RecordedWith(1364)[0]), (std::vector<std::string>{"3", "5"}));
    // The masked bits hold 0x10000000, where the refusals in these tests return 0x20000000 in the
    // same place: an older plug-in is remarked on, yet Initialise() still returns 0.
    EXPECT_EQ(RecordedWith(1364)[0].status & 0x70000000, 0x10000000u);
}

TEST_F(ShaderPlugIns, RefusedPlugInsSayWhy)
{
    struct Case
    {
        const char *what;
        LtNat32 level, required;
        // The first message is 1343, which carries the shader's name; the second gives the reason,
        // and its two arguments are the plug-in's value and then the kit's.
        std::vector<LtNat32> messages;
        std::vector<std::string> reason;
    } cases[] = {
        {"too new", 0x1000000, 0x7040301, {1343, 1345}, {"117703425", std::to_string(LiVersionCurrent())}},
        {"no common feature", 0, 0x7040300, {1343, 1344}, {"0", std::to_string(LiRLAEnabledLevel())}},
    };
    for (const Case &c : cases) {
        // Both cases post 1343, so the record is emptied for each; otherwise the second would be
        // compared with the first one's messages as well.
        Recorded().clear();
        LtShaderPrototype plugged = TestShaderPrototypeMake(0x50001, "refused", 1);
        EXPECT_EQ(Initialise(ShaderPlugIn(plugged, c.level, c.required)), 0x20000102u) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
        EXPECT_EQ(TextsOf(RecordedWith(1343)[0]), std::vector<std::string>{"refused"}) << c.what;
        EXPECT_EQ(TextsOf(RecordedWith(c.messages[1])[0]), c.reason) << c.what;
        // A refusal must come before registration: the name is still unknown to the database
        // afterwards.
        EXPECT_EQ(RlShaderPrototypeExists(0x50001, "refused"), 0) << c.what;
    }
}

TEST_F(ShaderPlugIns, MissingPrototypeIsRefused)
{
    EXPECT_EQ(Initialise(ShaderPlugIn(nullptr)), 0x20000012u);
    RlPlugIn *p = ShaderPlugIn(TestShaderPrototypeMake(0x50001, "typed", 1));
    // This plug-in does carry a prototype; only its type word is wrong, and it is refused with the
    // same status as a null prototype.
    p->words[plugin::kType] = 4;
    EXPECT_EQ(Initialise(p), 0x20000012u);
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "typed"), 0);
}

TEST_F(ShaderPlugIns, NewShaderIsRegisteredAndIndexedWithoutArchiveWhileStarting)
{
    LiSystemSetStarting(1);
    ASSERT_EQ(Initialise(ShaderPlugIn(TestShaderPrototypeMake(0x50001, "fresh", 2))), 0u);
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "fresh"), 1);
    // The database and the session's index are filled by separate steps, so a new shader is looked
    // for in both.
    EXPECT_NE(RlShaderIndexFindShader(0x50001, "fresh"), nullptr);
    EXPECT_EQ(Messages(), std::vector<LtNat32>{1342});
    // While the kit starts there is no question to the application and no file, in contrast to the
    // tests after the start below.
    EXPECT_EQ(Notified(4, 130), 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_archives));
}

TEST_F(ShaderPlugIns, AfterStartANewVersionIsKeptAsAnArchiveOnce)
{
    // Version 3 is registered so that the plug-in's 5 counts as a new version of a known shader.
    TestShaderDefine(0x50001, "wood", 3, {});
    ASSERT_EQ(Initialise(ShaderPlugIn(GpuShader("wood", 5))), 0u);
    ASSERT_EQ(Notified(4, 130), 1);
    EXPECT_EQ(Offered(), "wood");
    EXPECT_EQ(Messages(), std::vector<LtNat32>{1346});
    const std::string kept = Contents(ArchivePath("wood"));
    ASSERT_FALSE(kept.empty());
    // stat names both a type and a function, so the type has to be written with struct.
    struct stat st
    {};
    ASSERT_EQ(stat(ArchivePath("wood").c_str(), &st), 0);
    // Octal 022 is the write permission of group and others. The archive must be created without
    // it, because the load passes over a file that has it, as OnlyTrustedArchivesAreRead shows.
    EXPECT_EQ(st.st_mode & 022, 0u);
    // Nothing else is left in the folder (no temporary file).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_archives), {}), 1);

    // A second newer version finds the archive there and leaves it.
    Recorded().clear();
    // Finding the file already there is no failure: the status is 0 and message 1366 tells of it.
    // The archive keeps version 5 byte for byte, though 6 is newer.
    ASSERT_EQ(Initialise(ShaderPlugIn(GpuShader("wood", 6))), 0u);
    EXPECT_EQ(Messages(), std::vector<LtNat32>{1366});
    EXPECT_EQ(TextsOf(RecordedWith(1366)[0]), std::vector<std::string>{"wood"});
    EXPECT_EQ(Contents(ArchivePath("wood")), kept);
}

TEST_F(ShaderPlugIns, ExistingFileIsNeverReplaced)
{
    TestShaderDefine(0x50001, "wood", 3, {});
    {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the plug-in is initialised.
        std::ofstream(ArchivePath("wood")) << "the user's own";
    }
    // A link there is not followed either.
    TestShaderDefine(0x50001, "linked", 3, {});
    // The link's target does not exist. A plain open for writing would follow the link and create
    // the file there, which the last check of this test would find.
    ASSERT_EQ(symlink((m_folder + "/elsewhere").c_str(), ArchivePath("linked").c_str()), 0);
    for (const char *name : {"wood", "linked"}) {
        Recorded().clear();
        ASSERT_EQ(Initialise(ShaderPlugIn(TestShaderPrototypeMake(0x50001, name, 5))), 0u) << name;
        EXPECT_EQ(Messages(), std::vector<LtNat32>{1366}) << name;
    }
    EXPECT_EQ(Contents(ArchivePath("wood")), "the user's own");
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/elsewhere"));
}

TEST_F(ShaderPlugIns, ApplicationDecidesWhetherAnArchiveIsWritten)
{
    TestShaderDefine(0x50001, "wood", 3, {});
    g_answer = 1;
    // Declining is a normal outcome: the status is 0, no message is posted and the folder stays
    // empty.
    ASSERT_EQ(Initialise(ShaderPlugIn(TestShaderPrototypeMake(0x50001, "wood", 5))), 0u);
    EXPECT_EQ(Notified(4, 130), 1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(std::filesystem::is_empty(m_archives));
}

TEST_F(ShaderPlugIns, NamesThatLeaveTheFolderAreNotWritten)
{
    // The names try both kinds of slash, a control character and a bare parent folder, not just a
    // path that leads out.
    for (const char *name : {"../escaped", "a/b", "a\\b", "tab\tname", "..", ""}) {
        Recorded().clear();
        // With version 3 registered under the same name, the plug-in's version 5 takes the path
        // that writes an archive, so it is the name that stops it.
        TestShaderDefine(0x50001, name, 3, {});
        // Unlike a file that is already there, a name that can't be used is an error: message 1390
        // and a status other than 0.
        EXPECT_EQ(Initialise(ShaderPlugIn(TestShaderPrototypeMake(0x50001, name, 5))), 0x20000012u) << name;
        EXPECT_EQ(Messages(), std::vector<LtNat32>{1390}) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(m_archives));
    // Joined to the archive folder, "../escaped" would become m_folder/kept/../escaped.rla, which
    // is this path.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/escaped.rla"));
}

TEST_F(ShaderPlugIns, WithoutAnArchiveFolderNothingIsWritten)
{
    // A string value whose pointer is null stands for no folder at all.
    LtData none{};
    none.type = LtTypeString;
    ASSERT_EQ(LiControlSet(0x940003, &none), 0u);
    UseFolder();
    TestShaderDefine(0x50001, "wood", 3, {});
    EXPECT_EQ(Initialise(ShaderPlugIn(TestShaderPrototypeMake(0x50001, "wood", 5))), 0x20000012u);
    EXPECT_EQ(Messages(), std::vector<LtNat32>{1390});
    // Neither the plug-in folder nor the current directory may serve in place of the missing
    // archive folder.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "/wood.rla"));
    EXPECT_FALSE(std::filesystem::exists("wood.rla"));
}

TEST_F(ShaderPlugIns, ArchiveIsReadBackAtLoad)
{
    // Registered after start: entered in the index and kept as an archive.
    ASSERT_EQ(Initialise(ShaderPlugIn(GpuShader("kept", 7))), 0u);
    LtShaderPrototype first = LiShaderPrototypeFindFromName(0x50001, "kept");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(std::filesystem::exists(ArchivePath("kept")));
    // The next session does not have the shader until the archive is read.
    ASSERT_EQ(LiShaderPrototypeUnregister(first), 0u);
    UseFolder();
    Recorded().clear();
    // The first registration asked about its archive; that question must go, or the count of 0 at
    // the end of the test would fail.
    g_heard.clear();
    // The load runs as part of the start, so the shader is registered without being offered as an
    // archive again.
    LiSystemSetStarting(1);
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    LtShaderPrototype read = LiShaderPrototypeFindFromName(0x50001, "kept");
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, first);
    EXPECT_EQ(VersionOf(read), 7u);
    // The GPU program the record carries comes back.
    LtData text{};
    // The text was set for kind 2 with no entry number; it is read back here as entry 3 of kind 2.
    ASSERT_EQ(LiShaderPrototypeGetEntryCode(read, 3, 2, &text), 0u);
    ASSERT_NE(text.value.ptr, nullptr);
    EXPECT_STREQ(static_cast<const char *>(text.value.ptr), kGpuText);
    EXPECT_EQ(Messages(), std::vector<LtNat32>{1342});
    EXPECT_EQ(Notified(4, 130), 0);
}

TEST_F(ShaderPlugIns, ArchiveCarriesTheRecordsArguments)
{
    // A handler of the caller's, whose data travels under the prototype tag.
    static std::vector<uintptr_t> seen;
    // The vector is static so that the handler below can reach it without a capture, since only a
    // lambda without captures turns into a plain function pointer. Being static it outlives a run
    // and is emptied first.
    seen.clear();
    RlPlugInHandler *h = LiPlugInHandlerCreate();
    h->words[plugin::kHClass] = 9;
    h->words[plugin::kHLevel] = 0x1000000;
    h->words[plugin::kHTag] = 0x9B0001;
    h->words[plugin::kHInitialise] =
        reinterpret_cast<uintptr_t>(+[](RlPlugIn *p, LtFunc, LtFunc) -> LtStatus {
            // The words are copied during the call, so the checks after the load don't depend on
            // how long the plug-in lives.
            seen.assign(p->words, p->words + 10);
            return 0;
        });
    ASSERT_EQ(LiPlugInHandlerSet(h, 9), 0u);
    LtShaderPrototype data = TestShaderPrototypeMake(0x50002, "carried", 4);
    RlPlugIn *p = LiPlugInCreate();
    // These six fill the plug-in's words from the front. The leading 9 is the class that brings
    // the archive to the handler above, and the same six are compared with what the handler saw.
    const uintptr_t words[] = {9, 3, 0, 0x21, 0x7040000, 0x1000001};
    std::copy(std::begin(words), std::end(words), p->words);
    p->words[plugin::kData] = reinterpret_cast<uintptr_t>(data);
    LtEntity e = LiEntityCreatePlugIn("carried", p, nullptr);
    ASSERT_NE(e, nullptr);
    FILE *out = fopen((m_folder + "/carried.rla").c_str(), "wb");
    ASSERT_EQ(LiEntityWrite(e, out, nullptr, 0), 0u);
    // Closing flushes what is still buffered; the load below must find the whole file.
    fclose(out);
    EXPECT_EQ(LiEntityDestroy(e), 0u);

    UseFolder();
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_EQ(std::vector<uintptr_t>(seen.begin(), seen.begin() + 6),
              std::vector<uintptr_t>(words, words + 6));
    auto *got = reinterpret_cast<LtShaderPrototype>(seen[plugin::kData]);
    ASSERT_NE(got, nullptr);
    // The handler gets a prototype built from the file, not the pointer that stood in the data
    // word when the archive was written.
    EXPECT_NE(got, data);
    ASSERT_NE(Enquired(got, 0x9B0001).value.str, nullptr);
    EXPECT_STREQ(Enquired(got, 0x9B0001).value.str, "carried");
    EXPECT_EQ(Enquired(got, 0x9B0002).value.n32, 0x50002u);
    EXPECT_TRUE(RecordedWith(1403).empty());
    // The prototype read is the handler's, which lets it go.
    EXPECT_EQ(LiShaderPrototypeDestroyInstance(got), 0u);
    // The class lets go of the handler before it is destroyed, so that the kit is not left holding
    // a pointer to it.
    LiPlugInHandlerSet(nullptr, 9);
    LiPlugInHandlerDestroy(h);
}

TEST_F(ShaderPlugIns, DamagedArchivesAreReportedAndRegisterNothing)
{
    ASSERT_EQ(Initialise(ShaderPlugIn(GpuShader("kept", 7))), 0u);
    ASSERT_EQ(LiShaderPrototypeUnregister(LiShaderPrototypeFindFromName(0x50001, "kept")), 0u);
    const std::string whole = Contents(ArchivePath("kept"));
    // More than 16 bytes ensures that each cut, the fixed 8 among them, really is shorter than the
    // whole archive.
    ASSERT_GT(whole.size(), 16u);
    // The load also reads the archive folder. Left there, the good file would register "kept" and
    // hide what the cut one does.
    std::filesystem::remove(ArchivePath("kept"));
    UseFolder();
    LiSystemSetStarting(1);
    // For an archive of 400 bytes these would be 0, 1, 8, 100, 200 and 399: from an empty file to
    // one that lacks only its last byte.
    std::vector<size_t> cuts = {0, 1, 8, whole.size() / 4, whole.size() / 2, whole.size() - 1};
    for (size_t cut : cuts) {
        const std::string path = m_folder + "/cut.rla";
        {
            std::ofstream(path, std::ios::binary) << whole.substr(0, cut);
        }
        Recorded().clear();
        // One bad archive does not fail the load as a whole: it returns 0, and the file is named
        // in a single message 1403.
        EXPECT_EQ(LiPlugInsLoad(), 0u) << cut;
        ASSERT_EQ(RecordedWith(1403).size(), 1u) << cut;
        EXPECT_EQ(TextsOf(RecordedWith(1403)[0])[0], path) << cut;
        EXPECT_EQ(RlShaderPrototypeExists(0x50001, "kept"), 0) << cut;
    }
    // Far larger than any plug-in archive: not read at all.
    {
        const std::string path = m_folder + "/cut.rla";
        // 16u << 20 is 16777216, so the file grows to 16777217 bytes, one more than 16 MiB. What
        // follows the last cut's bytes reads as zeros.
        std::filesystem::resize_file(path, (16u << 20) + 1);
        Recorded().clear();
        EXPECT_EQ(LiPlugInsLoad(), 0u);
        ASSERT_EQ(RecordedWith(1403).size(), 1u);
        EXPECT_EQ(TextsOf(RecordedWith(1403)[0])[0], path);
    }
    // A whole archive of a class without a handler.
    {
        // Opening for writing empties the file first, so the size from the step before is gone.
        std::ofstream(m_folder + "/cut.rla", std::ios::binary) << whole;
    }
    // The kit's own handler is kept here and put back further down; the final load could not
    // register the shader without it.
    RlPlugInHandler *own = LiPlugInHandlerGet(3);
    ASSERT_EQ(LiPlugInHandlerSet(nullptr, 3), 0u);
    Recorded().clear();
    EXPECT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(RecordedWith(1403).size(), 1u);
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "kept"), 0);
    ASSERT_EQ(LiPlugInHandlerSet(own, 3), 0u);
    // The same archive whole is read.
    Recorded().clear();
    // The counterpart to the failures above: same path, same bytes as the original and the handler
    // back in place, so the earlier reports came from what was changed.
    EXPECT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_TRUE(RecordedWith(1403).empty());
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "kept"), 1);
}

TEST_F(ShaderPlugIns, OnlyTrustedArchivesAreRead)
{
    ASSERT_EQ(Initialise(ShaderPlugIn(TestShaderPrototypeMake(0x50001, "kept", 7))), 0u);
    ASSERT_EQ(LiShaderPrototypeUnregister(LiShaderPrototypeFindFromName(0x50001, "kept")), 0u);
    // chmod sets the mode exactly, with no umask applied, so the file really is writable by group
    // and others here.
    ASSERT_EQ(chmod(ArchivePath("kept").c_str(), 0666), 0);
    LiSystemSetStarting(1);
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "kept"), 0);
    // Such a file is passed over in silence, whereas a damaged one is reported with 1403.
    EXPECT_TRUE(RecordedWith(1403).empty());
    // Only the mode changes between the two loads, so it alone decides whether the archive is
    // read.
    ASSERT_EQ(chmod(ArchivePath("kept").c_str(), 0600), 0);
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "kept"), 1);
}

TEST_F(ShaderPlugIns, LibraryRegistersItsCompiledShader)
{
    // The library is the test_plugin.cpp variant whose PLUGIN_SHADER is "plugged plain"; it is put
    // in the folder as shader.so.
    Place("shader_lib", "shader.so");
    UseFolder();
    LiSystemSetStarting(1);
    ASSERT_EQ(LiPlugInsLoad(), 0u);
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"shader.so"});
    EXPECT_EQ(RlShaderPrototypeExists(0x50001, "plugged plain"), 1);
    EXPECT_NE(RlShaderIndexFindShader(0x50001, "plugged plain"), nullptr);
    EXPECT_EQ(Messages(), std::vector<LtNat32>{1342});
    // For a library the message carries the file's name and not the shader's, unlike the plug-ins
    // initialised directly above.
    EXPECT_EQ(TextsOf(RecordedWith(1342)[0]), std::vector<std::string>{"shader.so"});
}

TEST_F(ShaderPlugIns, ShaderInitialiseNeedsAConstructor)
{
    EXPECT_EQ(LiPlugInShaderInitialise(nullptr, 0x50001, "x"), 0x20000012u);
    // A constructor that registers nothing enters nothing in the index.
    EXPECT_EQ(LiPlugInShaderInitialise([]() -> LtStatus { return 0; }, 0x50001, "absent"), 0u);
    // The constructor's status of 0 is not enough: the index gets an entry only if the shader can
    // be found registered afterwards.
    EXPECT_EQ(RlShaderIndexFindShader(0x50001, "absent"), nullptr);
}
