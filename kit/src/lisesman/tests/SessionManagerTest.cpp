// The session manager module: its answers to the registry, its component
// steps in order, the rules of its controls and callbacks, and the session
// function lock's records, nesting and refusals. Its render actions run
// over the kit's own renderers (tests/sesman/SessionRenderActionTest).
#include "FakeGeometry.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "lishaddb.h"
#include "SessionManagerFixture.h"
#include "sn_strng.h"
#include "sn_utils.h"
#include "ss_state.h"
#include "liobject.h"
#include "lipoly.h"

#include <string>
#include <thread>
#include <vector>

// Drives the session manager through the kit's public calls and checks the returned statuses, the
// answered values and two kinds of recorded text: the component step log and the trace sink. The
// SessionManager fixture attaches the log before the system starts and detaches it after the
// system terminates, so each test sees its own run's steps. Set, SetText and Get wrap the control
// calls, which pass a typed LtData. Log and sink are process-wide pointers to test-owned vectors,
// so a test that installs a sink must remove it before its vector goes out of scope. The last test
// builds its own kit without the fixture.
void RlSessionManagerStepLog(std::vector<std::string> *log);

namespace
{

std::vector<std::string> &Steps()
{
    // A function-local static outlives every test, so the pointer given to the step log stays
    // valid through termination; the price is that entries carry over until someone clears them.
    static std::vector<std::string> steps;
    return steps;
}

class SessionManager : public SessionManagerTest
{
protected:
    // SetUp calls this after the modules are installed and before LiSystemStart. Attaching the log
    // later would lose the initialise steps that the start runs.
    void BeforeStart() override
    {
        Steps().clear();
        RlSessionManagerStepLog(&Steps());
    }
    // The base teardown comes first because terminating runs steps that still write to the log;
    // the pointer is dropped once they are done.
    void TearDown() override
    {
        SessionManagerTest::TearDown();
        RlSessionManagerStepLog(nullptr);
    }
};

// Returns the status instead of asserting on it, so that tests can expect refusals as well as
// successes.
LtStatus Set(LtNat32 code, LtNat32 type, LtNat32 value)
{
    LtData d{};
    d.type = type;
    d.value.n32 = value;
    return LiControlSet(code, &d);
}

LtStatus SetText(LtNat32 code, const char *text)
{
    LtData d{};
    d.type = LtTypeString;
    d.value.str = text;
    return LiControlSet(code, &d);
}

// A failed read is recorded without stopping the test, and the caller then gets whatever the call
// left in the zeroed LtData. For some text controls the returned string belongs to the caller; see
// the frees for 0x170010 below.
LtData Get(LtNat32 code)
{
    LtData d{};
    EXPECT_EQ(LiControlGet(code, &d), 0u) << std::hex << code;
    return d;
}

TEST_F(SessionManager, AnswersTheRegistryAsModule23)
{
    const struct
    {
        LtNat32 query, type, value;
    } numbers[] = {{3, LtTypeInt32, 8},
                   {4, LtTypeNat32, 23},
                   {13, LtTypeNat32, 0x07048328},
                   {15, LtTypeNat32, 0x418110A5},
                   {16, LtTypeBoolean, 0}};
    for (const auto &n : numbers) {
        LtData answer{};
        EXPECT_EQ(LiEntrySessionManager(n.query, &answer), 0u);
        EXPECT_EQ(answer.type, n.type) << n.query;
        EXPECT_EQ(answer.value.n32, n.value) << n.query;
    }
    LtData answer{};
    LiEntrySessionManager(6, &answer);
    EXPECT_STREQ(answer.value.str, "lisesman");
    LiEntrySessionManager(11, &answer);
    EXPECT_STREQ(answer.value.str, "KIVO 7.48.40 (release)   Built for intel\\nt4\\msoft60");
    LiEntrySessionManager(14, &answer);
    EXPECT_STREQ(answer.value.str, "dud_");
    // These queries must hand back a function. The answer is zeroed on each pass so that a type
    // left by the previous query cannot satisfy the check.
    for (LtNat32 q : {1u, 2u, 5u, 7u, 8u, 9u, 10u, 12u}) {
        answer = LtData{};
        LiEntrySessionManager(q, &answer);
        EXPECT_EQ(answer.type, unsigned(LtTypeFunc)) << q;
    }
    // An arbitrary stale type is planted first: an unknown query still returns status 0, and the
    // caller recognises it by the type being reset to 0.
    answer.type = 5;
    EXPECT_EQ(LiEntrySessionManager(99, &answer), 0u);
    EXPECT_EQ(answer.type, 0u);
}

TEST_F(SessionManager, RunsComponentStepsInOrderAndOnlyWhileOpen)
{
    // A copy is taken because the shared log is cleared further down. The first four entries are
    // compared exactly; later ones are left open.
    const std::vector<std::string> initialised(Steps().begin(), Steps().end());
    ASSERT_GE(initialised.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(initialised.begin(), initialised.begin() + 4),
              (std::vector<std::string>{"initialise sn_thred", "initialise sn_notfy", "initialise sn_strng",
                                        "initialise sn_journ"}));
    EXPECT_EQ(g_snState->initialised, 1u);
    EXPECT_EQ(RlSessionGetTextEncoding(), 0);
    Steps().clear();
    EXPECT_EQ(LiSystemPurge(), 0u);
    EXPECT_TRUE(Steps().empty()) << "the purge step waits for the manager to open";
    UseShippedShaderIndex();
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    EXPECT_EQ(g_snState->managerOpen, 1u);
    ASSERT_FALSE(Steps().empty());
    EXPECT_EQ(Steps()[0], "start sn_msgs") << "opening runs the start step";
    EXPECT_EQ(g_rlRegistry->starting, 0) << "the kit is no longer starting";
    Steps().clear();
    // Opening twice is harmless: the second call returns 0 and runs no step.
    EXPECT_EQ(LiSessionManagerInitialise(0), 0u);
    EXPECT_TRUE(Steps().empty()) << "an open manager is not opened again";
    EXPECT_EQ(LiSystemPurge(), 0u);
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{
                  "purge sn_notfy", "purge sn_strng", "purge sn_journ", "purge sn_geom",  "purge sn_udata",
                  "purge sn_msgs",  "purge sn_plist", "purge sn_shade", "purge sn_appl",  "purge sn_utils",
                  "purge sn_orien", "purge sn_emask", "purge sn_tree",  "purge sn_shdes", "purge sn_lprim",
                  "purge sn_dir",   "purge sn_prim",  "purge sn_sess",  "purge sn_schem", "purge sn_view",
                  "purge sn_sview", "purge sn_mouse", "purge sn_arciv", "purge sn_ref",   "purge sn_mat",
                  "purge sn_light", "purge sn_fgbg",  "purge sn_scene", "purge sn_texsp", "purge sn_envmp",
                  "purge sn_style", "purge sn_radio", "purge sn_decal", "purge sn_thumb", "purge sn_rpcnt",
                  "purge sn_vwcfg", "purge sn_plug"}));
    // Terminating inside the test lets its steps be compared. The fixture's teardown terminates
    // again only if g_rlRegistry is still set.
    Steps().clear();
    EXPECT_EQ(LiSystemTerminate(), 0u);
    // This is the purge order reversed, with two exceptions: sn_orien comes before sn_emask in
    // both lists, and sn_thred, which has no purge step, goes last, having been initialised first.
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{
                  "terminate sn_plug",  "terminate sn_vwcfg", "terminate sn_rpcnt", "terminate sn_thumb",
                  "terminate sn_decal", "terminate sn_radio", "terminate sn_style", "terminate sn_envmp",
                  "terminate sn_texsp", "terminate sn_scene", "terminate sn_fgbg",  "terminate sn_light",
                  "terminate sn_mat",   "terminate sn_ref",   "terminate sn_arciv", "terminate sn_mouse",
                  "terminate sn_sview", "terminate sn_view",  "terminate sn_schem", "terminate sn_sess",
                  "terminate sn_prim",  "terminate sn_dir",   "terminate sn_lprim", "terminate sn_shdes",
                  "terminate sn_tree",  "terminate sn_orien", "terminate sn_emask", "terminate sn_utils",
                  "terminate sn_appl",  "terminate sn_shade", "terminate sn_plist", "terminate sn_msgs",
                  "terminate sn_udata", "terminate sn_geom",  "terminate sn_journ", "terminate sn_strng",
                  "terminate sn_notfy", "terminate sn_thred"}));
    EXPECT_EQ(g_snState, nullptr);
}

// The session's own texture-layout shaders come with the opening, before
// the shader index that names them.
TEST_F(SessionManager, OpeningRegistersTheSessionsLayoutShaders)
{
    const char *const names[] = {"uv layout", "st layout", "concatenate"};
    for (const char *name : names)
        EXPECT_EQ(LiShaderPrototypeFindFromName(0x50005, name), nullptr) << name << " before the opening";
    // The index name must be set before the manager opens, because opening is what loads it.
    UseShippedShaderIndex();
    ASSERT_EQ(LiSessionManagerInitialise(0), 0u);
    for (const char *name : names)
        EXPECT_NE(LiShaderPrototypeFindFromName(0x50005, name), nullptr) << name;
}

// The top bits of the written value choose the operation. With neither set the value replaces the
// options, 0x40000000 adds bits and 0x80000000 removes them. From 0x4, writing 0x40000010 gives
// 0x14, and 0x80000010 brings back 0x4. The thumbnail flags follow: 0x9 as a base, 0x39 while
// option 0x10 is set and 0x29 while 0x40 is. Each row builds on the one before, so their order
// matters.
TEST_F(SessionManager, OptionFlagsDeriveThumbnailFlags)
{
    const struct
    {
        LtNat32 value, options, thumbnails;
    } steps[] = {{0x4, 0x4, 0x9},
                 {0x40000010, 0x14, 0x39},
                 {0x80000010, 0x4, 0x9},
                 {0x1, 0x1, 0x9},
                 {0x40000040, 0x41, 0x29}};
    for (const auto &s : steps) {
        ASSERT_EQ(Set(0x170008, LtTypeBitfield, s.value), 0u);
        EXPECT_EQ(Get(0x170008).value.n32, s.options) << std::hex << s.value;
        EXPECT_EQ(Get(0x170032).value.n32, s.thumbnails) << std::hex << s.value;
    }
    EXPECT_EQ(Get(0x170001).value.n32, 0x2017Fu);
    EXPECT_EQ(Get(0x170004).value.n32, 0u);
}

TEST_F(SessionManager, DataDirectoryIsSetOnce)
{
    // A refused empty directory does not use up the single chance to set it, as the next line
    // shows.
    EXPECT_EQ(SetText(0x170007, ""), 0x20000012u);
    ASSERT_EQ(SetText(0x170007, "/data/kit"), 0u);
    EXPECT_STREQ(Get(0x170007).value.str, "/data/kit");
    // One accepted directory feeds three path lists: the directory itself, its archives folder and
    // its textures/trees folder.
    EXPECT_EQ(RlSessionSearchPaths(0), std::vector<std::string>{"/data/kit"});
    EXPECT_EQ(RlSessionSearchPaths(1), std::vector<std::string>{"/data/kit/archives"});
    EXPECT_EQ(RlSessionSearchPaths(2), std::vector<std::string>{"/data/kit/textures/trees"});
    EXPECT_EQ(SetText(0x170007, "/other"), 0x20000012u);
    EXPECT_EQ(RlSessionSearchPaths(0).size(), 1u) << "no path added by a refused second directory";
    EXPECT_STREQ(Get(0x170007).value.str, "/data/kit");
    // A text control with no value still answers with the string type and a null pointer, so
    // callers must check the pointer.
    LtData none = Get(0x170002);
    EXPECT_EQ(none.type, unsigned(LtTypeString));
    EXPECT_EQ(none.value.str, nullptr);
    EXPECT_STREQ(Get(0x170005).value.str, "unknown");
    EXPECT_EQ(Set(0x170004, LtTypeNat32, 1), 0x20000012u);
    EXPECT_EQ(SetText(0x170006, nullptr), 0x20000012u);
    ASSERT_EQ(SetText(0x170010, "index.lob"), 0u);
    LtData file = Get(0x170010);
    EXPECT_STREQ(file.value.str, "index.lob");
    // Reading 0x170010 hands out a copy that the caller frees through the session's string
    // operations; without this the leak check would report it.
    RlSessionStringOps()->free(const_cast<char *>(file.value.str));
    // Setting it again checks the new value's type against the name set
    // before, which makes no copy of that name (the leak check sees one).
    ASSERT_EQ(SetText(0x170010, "other.lob"), 0u);
    file = Get(0x170010);
    EXPECT_STREQ(file.value.str, "other.lob");
    RlSessionStringOps()->free(const_cast<char *>(file.value.str));
    EXPECT_EQ(Set(0x170010, LtTypeNat32, 1), 0x20000012u) << "the type check still sees a text";
}

// Serves as a distinguishable address for the callback test, which compares the pointer and does
// not call it.
LtStatus OwnMaterialName(void *, char **name)
{
    *name = nullptr;
    return 0;
}

TEST_F(SessionManager, CallbacksHandOutFunctionsByCode)
{
    LtFunc builtIn = LiCallBackGet(0x170001);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(LiCallBackSet(0x170001, reinterpret_cast<LtFunc>(OwnMaterialName)), 0u);
    EXPECT_EQ(LiCallBackGet(0x170001), reinterpret_cast<LtFunc>(OwnMaterialName));
    // Setting null brings back the built-in function and does not leave the callback empty.
    EXPECT_EQ(LiCallBackSet(0x170001, nullptr), 0u);
    EXPECT_EQ(LiCallBackGet(0x170001), builtIn);
    // This code refuses a replacement; the test looks at bit 2 of the status and not at the whole
    // value.
    EXPECT_NE(LiCallBackSet(0x170400, reinterpret_cast<LtFunc>(OwnMaterialName)) & 2, 0u);
    EXPECT_EQ(LiCallBackGet(0x17045C), reinterpret_cast<LtFunc>(LiSessionManagerInitialise));
    EXPECT_EQ(LiCallBackGet(0x1704B1), reinterpret_cast<LtFunc>(RlSessionStringFromMultiByte));
    EXPECT_EQ(LiCallBackGet(0x1704FF), nullptr);
}

// Records stay in the table after their call ends and are reused, so beginning the same code and
// sub-code again returns the same pointer. Here sub-codes 5 and then 7 leave the chain 0, 7, 5.
TEST_F(SessionManager, LockRecordsChainPerSubCodeAndCountNesting)
{
    RlSessionFuncLock *five = rl_sn_func_begin(0x17020F, 5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(rl_sn_func_end(five), 0u);
    RlSessionFuncLock *seven = rl_sn_func_begin(0x17020F, 7);
    ASSERT_NE(seven, nullptr);
    EXPECT_NE(seven, five);
    EXPECT_EQ(rl_sn_func_end(seven), 0u);
    // The table is keyed by code alone and holds the sub-code 0 record, which exists although
    // nothing here began sub-code 0. Other sub-codes hang off its next pointer.
    auto *head = static_cast<RlSessionFuncLock *>(LiHashTableExtractRecord(g_snState->lockTable, 0x17020F));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->subCode, 0u);
    ASSERT_EQ(head->next, seven) << "the newest sub-code directly after the code's record";
    EXPECT_EQ(seven->next, five);
    EXPECT_EQ(five->next, nullptr);
    RlSessionFuncLock *again = rl_sn_func_begin(0x17020F, 5);
    EXPECT_EQ(again, five);
    RlSessionFuncLock *inner = rl_sn_func_begin(0x17020F, 5);
    EXPECT_EQ(inner, five);
    // Each begin needs its own end: depth goes 1, 2, 1, 0, and flag 0x1 stays set until the
    // outermost end.
    EXPECT_EQ(five->depth, 2u);
    EXPECT_EQ(five->flags & 0x1, 0x1u);
    rl_sn_func_end(inner);
    EXPECT_EQ(five->depth, 1u);
    rl_sn_func_end(again);
    EXPECT_EQ(five->depth, 0u);
    EXPECT_EQ(five->flags & 0x1, 0u);
    EXPECT_EQ(rl_sn_func_end(nullptr), 2u);
    // A record that may not recurse refuses a nested entry, reporting once.
    five->flags &= ~0x8u;
    std::vector<std::string> traced;
    // The sink takes a plain function pointer, so the lambda cannot capture; a static pointer
    // leads it to this test's vector.
    static std::vector<std::string> *sink;
    sink = &traced;
    RlSessionTraceSetSink([](const char *text) { sink->push_back(text); });
    RlSessionFuncLock *outer = rl_sn_func_begin(0x17020F, 5);
    ASSERT_EQ(outer, five);
    EXPECT_EQ(rl_sn_func_begin(0x17020F, 5), nullptr);
    EXPECT_EQ(rl_sn_func_begin(0x17020F, 5), nullptr);
    // One end is enough, since the two refused calls returned null and took no depth. The single
    // traced message shows 0x17020F in decimal, 1507855.
    rl_sn_func_end(outer);
    EXPECT_EQ(traced, std::vector<std::string>{"rl_sn_func_begin(1507855:5): Recursive call\n"});
    RlSessionTraceSetSink(nullptr);
}

TEST_F(SessionManager, AnExhaustedLockFreeListRefusesTheCall)
{
    std::vector<std::string> traced;
    static std::vector<std::string> *sink;
    sink = &traced;
    RlSessionTraceSetSink([](const char *text) { sink->push_back(text); });
    // Making the limit equal to the current count means no further record can be created, so
    // functions whose record does not exist yet are refused. Each reports this in its own return
    // form: a status of 0x40000082, or -1 for the thread ID.
    g_snState->lockRecordLimit = g_snState->lockRecordCount;
    EXPECT_EQ(LiSessionManagerTerminate(), 0x40000082u);
    EXPECT_EQ(LiApplicationGetThreadID(), -1);
    EXPECT_EQ(LiSessionManagerInitialise(0), 0x40000082u);
    ASSERT_FALSE(traced.empty());
    EXPECT_EQ(traced[0], "rl_sn_func_begin(0:0): Function lookup failed\n");
    // Lifting the limit makes the same terminate call succeed, so a refusal leaves no lasting
    // failure behind.
    g_snState->lockRecordLimit = 0xFFFFFFFFu;
    EXPECT_EQ(LiSessionManagerTerminate(), 0u);
    RlSessionTraceSetSink(nullptr);
}

TEST_F(SessionManager, ThreadKindsAndPerThreadDepths)
{
    EXPECT_EQ(LiApplicationGetThreadID(), 0);
    // The starting values differ from the expected ones, so a thread that stored nothing would
    // fail the checks. The joins make the results safe to read afterwards.
    int other = -1, renderQueue = -1;
    LtNat32 depthSeen = 99;
    // Held across the first thread's run, so that both threads are inside the same record at once;
    // each must still see depth 1.
    RlSessionFuncLock *held = rl_sn_func_begin(0x170102, 0);
    ASSERT_NE(held, nullptr);
    std::thread([&] {
        other = LiApplicationGetThreadID();
        // Another thread's entry is its own first entry, not a nesting.
        RlSessionFuncLock *mine = rl_sn_func_begin(0x170102, 0);
        depthSeen = RlSessionFuncLockDepth(mine);
        rl_sn_func_end(mine);
    }).join();
    std::thread([&] {
        // The mark must come before the query: a marked thread answers 1, an unmarked extra thread
        // 2, and the test's own thread 0.
        RlThreadMarkRenderQueue();
        renderQueue = LiApplicationGetThreadID();
    }).join();
    EXPECT_EQ(RlSessionFuncLockDepth(held), 1u);
    rl_sn_func_end(held);
    EXPECT_EQ(other, 2);
    EXPECT_EQ(renderQueue, 1);
    EXPECT_EQ(depthSeen, 1u);
}

// The module list matches that of SessionStoreTest except that LiEntryView is left out, which is
// enough to make the start fail.
TEST(SessionManagerPrerequisites, MissingModulesFailTheInitialiseStep)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryCrypto, LiEntryRLAIO, LiEntryObject, LiEntryIOManager,
                              LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry, LiEntryTransforms,
                              LiEntryPolygons, FakeNeighbourModulesEntry, LiEntrySessionManager})
        ASSERT_EQ(LiInstallModule(entry), 0u);
    RecordDiagnostics();
    EXPECT_EQ(LiSystemStart(), 0x10000082u);
    auto reported = RecordedWith(481);
    ASSERT_FALSE(reported.empty());
    // The second argument of diagnostic 481 carries the number 9, and the session state is not
    // left allocated after the failure.
    EXPECT_EQ(reported.back().arguments[1].value.i32, 9);
    EXPECT_EQ(g_snState, nullptr);
    // No fixture cleans up here, so the test terminates the partly started system itself.
    LiSystemTerminate();
}

} // namespace
