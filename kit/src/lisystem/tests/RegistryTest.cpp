// Module registry and lifecycle: install, start, dispatch, terminate.
#include "FakeDriver.h"
#include "KitTestFixture.h"
#include "mm_vars.h"

#include <cstring>
#include <set>

namespace
{

// A module of a chosen number and interface version that records which
// queries it was asked and counts its actions.
struct TestModule
{
    // The kit reaches the module through plain function pointers, which carry no object, so all
    // state is static. It outlives a test, which is why Reset must run before each installation.
    static inline LtNat32 number = 50;
    static inline LtNat32 interfaceVersion = 8;
    static inline LtNat32 versionNumber = 0x07041319;
    static inline bool withInitialise = true;
    static inline std::vector<LtNat32> queries;
    static inline int executions = 0;
    static inline LtNat32 value = 0;

    static LtStatus Initialise() { return 0; }
    // The comma expression counts the call and still returns 0, the success status.
    static LtStatus Execute(LtNat32) { return ++executions, 0; }
    static LtStatus Get(LtNat32, LtData *v)
    {
        *v = Nat(value);
        return 0;
    }
    static LtStatus Set(LtNat32, const LtData *v)
    {
        value = v->value.n32;
        return 0;
    }
    // Records every query before answering it, so a test can check both which questions came and
    // their order. A query without a case leaves the answer as the caller prepared it, and the
    // status is still 0.
    static LtStatus Entry(LtNat32 query, LtData *answer)
    {
        queries.push_back(query);
        // Functions of different signatures travel as one LtFunc, so whoever receives the pointer
        // must cast it back to the signature that belongs to the query before calling it.
        auto fn = [answer](auto f) {
            answer->type = LtTypeFunc;
            answer->value.func = reinterpret_cast<LtFunc>(f);
        };
        switch (query) {
        case 1:
            fn(Set);
            break;
        case 2:
            fn(Get);
            break;
        case 3:
            *answer = Nat(interfaceVersion);
            break;
        case 4:
            *answer = Nat(number);
            break;
        // With withInitialise off the answer stays untouched, which is how the module says it has
        // no such step.
        case 5:
            if (withInitialise)
                fn(Initialise);
            break;
        case 6:
            answer->type = LtTypeString;
            answer->value.str = "litest";
            break;
        case 8:
            fn(Execute);
            break;
        case 13:
            *answer = Nat(versionNumber);
            break;
        default:
            break;
        }
        return 0;
    }
    static void Reset(LtNat32 n)
    {
        number = n;
        interfaceVersion = 8;
        versionNumber = 0x07041319;
        withInitialise = true;
        queries.clear();
        executions = 0;
        value = 0;
    }
};

} // namespace

// In these rows the grown size always exceeds the number: 150 gives 160 and 35 gives 40, the next
// multiple of ten. A number equal to the size does not fit, so 10 grows to 20, while 9 leaves 10
// alone. Number 0 is the exception and adds ten.
TEST(RegistryGrowth, TableGrowsByTheRule)
{
    struct Case
    {
        LtNat32 size, number, grown;
    } cases[] = {{10, 150, 160}, {10, 20, 30}, {10, 10, 20}, {10, 9, 10}, {10, 0, 20}, {20, 35, 40}};
    for (const Case &c : cases)
        EXPECT_EQ(RlRegistryGrownSize(c.size, c.number), c.grown) << c.number;
}

TEST(RegistryLifecycle, InstallingIntoANewRegistryGrowsItsTable)
{
    struct Case
    {
        LtNat32 number, size;
    } cases[] = {{150, 160}, {20, 30}, {9, 10}};
    // Each pass is a whole lifecycle, so the 160 entries made for number 150 must not carry over:
    // number 20 then expects 30.
    for (const Case &c : cases) {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        TestModule::Reset(c.number);
        EXPECT_EQ(LiInstallModule(TestModule::Entry), 0u);
        EXPECT_EQ(g_rlRegistry->tableSize, c.size) << c.number;
        // Terminating without this start would not return 0, as the next test shows.
        EXPECT_EQ(LiSystemStart(), 0u);
        EXPECT_EQ(LiSystemTerminate(), 0u);
    }
}

// Uses TEST rather than the KitTest fixture because it drives initialise and terminate itself.
TEST(RegistryLifecycle, SecondInitialiseChangesNothingAndSecondTerminateFails)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    RlModuleRegistry *registry = g_rlRegistry;
    EXPECT_EQ(LiSystemInitialise(), 0u);
    EXPECT_EQ(g_rlRegistry, registry);
    // Before the deferred start the tree and hash-table lists were never made.
    EXPECT_EQ(LiSystemTerminate(), 0x40000082u);
    // From here on no registry exists, and each call has to fail in its own way: with a status, a
    // null pointer, the string "?" or, where a version is returned, 0xC00.
    EXPECT_EQ(LiSystemTerminate(), 0x20000082u);
    EXPECT_EQ(LiSystemStart(), 0x20000082u);
    EXPECT_EQ(LiInstallModule(LiEntryMemory), 0x20000082u);
    LtData v{};
    EXPECT_EQ(LiControlGet(0x10004, &v), 0x82u);
    EXPECT_EQ(LiExecute(0x10001), 2u);
    EXPECT_EQ(LiModuleIsInitialised(1, 1), 0x10000082u);
    EXPECT_STREQ(LiModuleString(1), "?");
    EXPECT_EQ(LiModuleGetVersion(0), 0xC00u);
    EXPECT_EQ(LiModuleVersionDiagnostic(0), 0x40000082u);
    EXPECT_EQ(LiCallBackGet(0x10000), nullptr);
    EXPECT_EQ(LiCallBackSet(0x10000, nullptr), 0x20000012u);
}

TEST_F(KitTest, RefusedModuleIsAskedOnlyItsNumber)
{
    RecordDiagnostics();
    TestModule::Reset(7);
    EXPECT_EQ(LiInstallModule(TestModule::Entry), 0x20000012u);
    // A single entry 4 shows that the number is asked first and that the refusal comes before the
    // interface version is queried.
    EXPECT_EQ(TestModule::queries, std::vector<LtNat32>{4});
    auto d = RecordedWith(1312);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].status, 0x20000012u);
    ASSERT_EQ(d[0].arguments.size(), 1u);
    EXPECT_STREQ(d[0].arguments[0].value.str, "lirenray");
}

TEST_F(KitTest, WrongInterfaceVersionIsRefusedAndCanBeInstalledLater)
{
    RecordDiagnostics();
    TestModule::Reset(40);
    TestModule::interfaceVersion = 7;
    EXPECT_EQ(LiInstallModule(TestModule::Entry), 0x20000012u);
    auto d = RecordedWith(202);
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].arguments.size(), 3u);
    EXPECT_EQ(d[0].arguments[0].value.i32, 40);
    EXPECT_EQ(d[0].arguments[1].value.i32, 7);
    EXPECT_EQ(d[0].arguments[2].value.i32, 8);
    // The refused attempt must leave number 40 free, so the same entry now installs. The third
    // attempt is refused as a duplicate with the same status as the wrong version; only diagnostic
    // 201 tells them apart.
    TestModule::interfaceVersion = 8;
    EXPECT_EQ(LiInstallModule(TestModule::Entry), 0u);
    EXPECT_EQ(LiInstallModule(TestModule::Entry), 0x20000012u);
    EXPECT_EQ(RecordedWith(201).size(), 1u);
    EXPECT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(LiModuleIsInitialised(40, 0), 0u);
    EXPECT_STREQ(LiModuleString(40), "litest");
}

TEST_F(KitTest, ModuleWithoutInitialiseStepAnswersNoControl)
{
    RecordDiagnostics();
    TestModule::Reset(41);
    TestModule::withInitialise = false;
    ASSERT_EQ(LiInstallModule(TestModule::Entry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    LtData v{};
    // The upper 16 bits of a code are the module number and the lower 16 the control: 0x290001 is
    // control 1 of module 0x29, which is 41.
    EXPECT_EQ(LiControlGet(0x290001, &v), 2u);
    EXPECT_EQ(LiModuleIsInitialised(41, 0), 0x10000082u);
    // A code of a number that is not installed at all fails the same way.
    EXPECT_EQ(LiControlGet(0x2A0001, &v), 2u);
    auto d = RecordedWith(204);
    // One diagnostic for each failed read; the second names module 0x2A, or 42.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].arguments[1].value.i32, 0x2A);
}

TEST_F(KitTest, ControlOfTheWrongTypeIsRefusedWith444)
{
    RecordDiagnostics();
    LtData v{};
    v.type = LtTypeInt32;
    v.value.i32 = 2000;
    EXPECT_EQ(LiControlSet(0x10009, &v), 0x20000012u);
    auto d = RecordedWith(444);
    ASSERT_EQ(d.size(), 1u);
    ASSERT_EQ(d[0].arguments.size(), 3u);
    EXPECT_EQ(d[0].arguments[0].value.i32, 1);
    EXPECT_EQ(d[0].arguments[1].value.i32, 0x10009);
    EXPECT_EQ(d[0].arguments[2].value.i32, 2);
    LtData debug = Nat(5);
    EXPECT_EQ(LiControlSet(0x10004, &debug), 0u);
    EXPECT_EQ(LiControlGet(0x10004, &v), 0u);
    EXPECT_EQ(v.value.n32, 5u);
    // An unknown control of an installed module gives 0x12, unlike the 2 for a module that cannot
    // answer.
    EXPECT_EQ(LiControlGet(0x10099, &v), 0x12u);
}

TEST_F(KitTest, ExecuteRepeatsAndHandsOutThePendingStatusOnce)
{
    TestModule::Reset(42);
    ASSERT_EQ(LiInstallModule(TestModule::Entry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    // Control 0x1000B sets how often one LiExecute runs its action, so the single call below
    // counts three executions.
    LtData repeat = Nat(3);
    ASSERT_EQ(LiControlSet(0x1000B, &repeat), 0u);
    EXPECT_EQ(LiExecute(0x2A0001), 0u);
    EXPECT_EQ(TestModule::executions, 3);
    repeat = Nat(0);
    ASSERT_EQ(LiControlSet(0x1000B, &repeat), 0u);
    LtData pending{};
    // The control hands out a pointer to the kit's own atomic status, not a copy, so the OR below
    // changes what the next LiExecute returns.
    ASSERT_EQ(LiControlGet(0x10007, &pending), 0u);
    *static_cast<std::atomic<LtStatus> *>(pending.value.ptr) |= 0x20000002u;
    EXPECT_EQ(LiExecute(0x2A0001), 0x20000002u);
    EXPECT_EQ(TestModule::executions, 3);
    // The failure was handed out; the next action does not inherit it.
    EXPECT_EQ(LiExecute(0x2A0001), 0u);
    EXPECT_EQ(LiExecute(0x630001), 0u); // repeat 0 runs nothing, not even a missing module
    repeat = Nat(1);
    ASSERT_EQ(LiControlSet(0x1000B, &repeat), 0u);
    EXPECT_EQ(LiExecute(0x630001), 2u);
    // The value 77 is a marker: a failing LiExecuteGet must leave the caller's variable as it was.
    LtNat32 code = 77;
    EXPECT_EQ(LiExecuteGet(&code), 2u);
    EXPECT_EQ(code, 77u);
}

TEST_F(KitTest, KitVersionIsModuleOnesUntilAModuleDisagrees)
{
    RecordDiagnostics();
    // Module number 0 asks for the version of the kit as a whole.
    EXPECT_EQ(LiModuleGetVersion(0), 0x07041319u);
    EXPECT_EQ(LiModuleVersionDiagnostic(0), 0u);
    TestModule::Reset(43);
    TestModule::versionNumber = 0x08000300;
    ASSERT_EQ(LiInstallModule(TestModule::Entry), 0u);
    // Module 43 reports 0x08000300 against 0x07041319, so the common answer becomes 0x800 and
    // diagnostic 549 is given once, while module 43 still returns its own version.
    EXPECT_EQ(LiModuleGetVersion(0), 0x800u);
    EXPECT_EQ(RecordedWith(549).size(), 1u);
    EXPECT_EQ(LiModuleGetVersion(43), 0x08000300u);
    EXPECT_EQ(LiModuleGetVersion(44), 0xC00u);
    EXPECT_EQ(LiModuleVersionDiagnostic(44), 0x20000012u);
}

namespace
{
// The probe is a plain function and cannot capture, so it reports through these globals. Both
// start false, so a probe that never ran fails the test too.
bool g_memoryAliveAtShutdown = false;
bool g_systemTerminatedBeforeShutdown = false;
// Looks at the diagnostics recorded so far, so finding message 259 for module 1 proves that report
// came before this callback.
LtStatus ShutdownProbe(uint32_t *)
{
    g_memoryAliveAtShutdown = g_rlMemoryState != nullptr;
    for (auto &d : Recorded())
        if (d.message == 259 && d.arguments.size() == 2 && d.arguments[1].value.i32 == 1)
            g_systemTerminatedBeforeShutdown = true;
    return 0;
}
} // namespace

TEST_F(KitTest, MemoryModuleTerminatesAfterModuleOne)
{
    RecordDiagnostics();
    ASSERT_EQ(LiCallBackSet(0x10017, reinterpret_cast<LtFunc>(ShutdownProbe)), 0u);
    EXPECT_EQ(LiSystemTerminate(), 0u);
    EXPECT_TRUE(g_systemTerminatedBeforeShutdown);
    EXPECT_TRUE(g_memoryAliveAtShutdown);
    // The state is gone once terminate returns, so only the probe could have seen it alive.
    EXPECT_EQ(g_rlMemoryState, nullptr);
}

TEST_F(KitTest, LifecycleReportsNameModulesInOrder)
{
    RecordDiagnostics();
    TestModule::Reset(44);
    ASSERT_EQ(LiInstallModule(TestModule::Entry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    auto started = RecordedWith(234);
    // Recording began after the fixture's set-up, and the start reports only the newly installed
    // module.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_STREQ(started[0].arguments[0].value.str, "litest");
    EXPECT_EQ(RecordedWith(203).size(), 1u);
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    ASSERT_EQ(LiSystemDumpModuleInfo(out), 0u);
    // The stream's buffer is only guaranteed to be in text after a flush or close, and it then
    // belongs to the caller, who frees it after the last use.
    std::fclose(out);
    EXPECT_NE(std::string(text).find("limemman id 17 version 7041319 built dud_ on "), std::string::npos)
        << text;
    std::free(text);
    EXPECT_EQ(LiSystemDumpModuleInfo(nullptr), 0x20000012u);
}

TEST(RegistryLinks, LibraryNeedsNoSystemLibrary)
{
    // The single quotes keep a library path with spaces as one shell argument.
    std::string command = std::string("readelf -d '") + ZURTKIT_LIBRARY + "'";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string needed;
    char line[512];
    while (std::fgets(line, sizeof line, pipe))
        if (std::strstr(line, "(NEEDED)"))
            needed += line;
    // A readelf that failed would leave the list incomplete, so its exit status is checked before
    // the list is used.
    ASSERT_EQ(pclose(pipe), 0);
    // Finding libstdc++ proves the output was really read; otherwise an empty list would satisfy
    // the next check. The bracket there ties the match to the start of a library name, as readelf
    // prints names in brackets.
    EXPECT_NE(needed.find("libstdc++"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("[libzu"), std::string::npos) << needed;
}

TEST_F(KitTest, DescribeActionAndTimedActionsReport)
{
    RecordDiagnostics();
    EXPECT_EQ(LiExecute(0x10001), 0u);
    auto described = RecordedWith(392);
    // One action reports twice, and the second report describes the memory module.
    ASSERT_EQ(described.size(), 2u);
    EXPECT_STREQ(described[1].arguments[0].value.str, "limemman");
    EXPECT_EQ(described[1].arguments[2].value.n32, 0x7041319u);
    EXPECT_STREQ(described[1].arguments[3].value.str, "dud_");
    EXPECT_EQ(std::strlen(described[1].arguments[4].value.str), 24u);
    EXPECT_EQ(LiExecute(0x10002), 0x12u);
    EXPECT_EQ(RecordedWith(205).size(), 1u);
    LtData on = Nat(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x1000C, &on), 0u);
    // Drops the earlier records so that the three timing reports counted below stem from the next
    // action alone.
    Recorded().clear();
    EXPECT_EQ(LiExecute(0x10001), 0u);
    auto timed = RecordedWith(852);
    ASSERT_EQ(timed.size(), 3u);
    EXPECT_STREQ(timed[0].arguments[0].value.str, "LiExecute");
    EXPECT_STREQ(timed[0].arguments[1].value.str, "wall");
    EXPECT_STREQ(timed[2].arguments[1].value.str, "kernel");
}
