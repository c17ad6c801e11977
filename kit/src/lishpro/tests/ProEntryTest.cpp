// The module entry: its answers, its functions by code, the start step's
// registration with the virtual machine and the context record's copy.
#include "../pr_sky.h"
#include "../pr_aniso.h"
#include "../pr_area.h"
#include "../pr_line.h"
#include "../pr_skyhm.h"
#include "../pr_linelt.h"
#include "../pr_pools.h"
#include "../pr_skylt.h"
#include "ProTestKit.h"
#include "VmTestProgram.h"

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace
{

// A plain TEST without the kit's fixture: the entry is called directly, so its answers must not
// depend on the module having been installed. A query it does not know is no error either: 7 and
// 99 come back with status 0 and the null type, so a caller has to look at the type and not at the
// status.
TEST(ProEntry, AnswersEachQueryAndNullForOthers)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
        // When set, this takes the place of value: the row is compared as a string, and its value
        // of 0 is never looked at.
        const char *text;
    };
    const Case cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 76, nullptr},
        {6, LtTypeString, 0, "lishpro"},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x07048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4166A35F, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {7, LtTypeNull, 0, nullptr},
        {99, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        LtData answer{};
        EXPECT_EQ(LiEntryProShaders(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type);
        // The type picks what else is compared. String rows compare their text, rows of the null
        // type stop at the type since they carry no value, and the Int32, Nat32 and Boolean rows
        // are all read through the same n32 member.
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.value);
        }
    }
    // These four answer with functions. The loop checks the type alone; query 12 is asked again
    // below to compare the function itself.
    for (LtNat32 query : {5u, 9u, 10u, 12u}) {
        LtData answer{};
        EXPECT_EQ(LiEntryProShaders(query, &answer), 0u);
        EXPECT_EQ(answer.type, LtTypeFunc) << query;
    }
    LtData answer{};
    LiEntryProShaders(12, &answer);
    // Both sides are cast to void * because the stored LtFunc and the function's own type differ
    // and could not be compared directly.
    EXPECT_EQ(reinterpret_cast<void *>(answer.value.func), reinterpret_cast<void *>(RlProCallbackQuery));
}

TEST(ProEntry, CallbackQueryRefusesReplaceAndUnknownCodesAndLeavesTheSlot)
{
    // A real function that no row expects as a successful answer. A refusal that wrote null or
    // another function into the slot would therefore show, which a slot starting at null could not
    // tell apart.
    const LtFunc marker = reinterpret_cast<LtFunc>(LiInitialiseProShaders);
    struct Case
    {
        int replace;
        LtNat32 code;
        LtStatus status;
        LtFunc expected;
    };
    // The first row asks for a valid code with replace set; the same code with replace 0 succeeds
    // further down, so replace alone causes that refusal. The other refused codes sit just outside
    // the blocks of valid ones: 0x4C0000 is one before 0x4C0001, and 0x4C0015, 0x4C040D and
    // 0x4C0448 are each one past a block's last code.
    const Case cases[] = {
        {1, 0x4C000B, 0x20000012, marker},
        {0, 0x4C0000, 0x20000012, marker},
        {0, 0x4C0015, 0x20000012, marker},
        {0, 0x4C040D, 0x20000012, marker},
        {0, 0x4C0448, 0x20000012, marker},
        {0, 0x4C000B, 0, reinterpret_cast<LtFunc>(LiEmissionSetCreate)},
        {0, 0x4C000C, 0, reinterpret_cast<LtFunc>(LiEmissionSetDestroy)},
        {0, 0x4C0011, 0, reinterpret_cast<LtFunc>(LiEmissionSetCopy)},
        {0, 0x4C0012, 0, reinterpret_cast<LtFunc>(LiEmissionSetEnquire)},
        {0, 0x4C040A, 0, reinterpret_cast<LtFunc>(LiDefaultGonioFreeFunc)},
        {0, 0x4C040C, 0, reinterpret_cast<LtFunc>(LiDefaultGonioNormaliseFunc)},
        {0, 0x4C0415, 0, reinterpret_cast<LtFunc>(LiGonioLightFree)},
        {0, 0x4C041A, 0, reinterpret_cast<LtFunc>(LiGonioLightLoad)},
        {0, 0x4C0428, 0, reinterpret_cast<LtFunc>(LiLightSkyRenderDataCreate)},
        {0, 0x4C042A, 0, reinterpret_cast<LtFunc>(LiLightSkyRenderDataSetArg)},
    };
    for (const Case &c : cases) {
        // Set anew for each row, so that a function handed out for one row cannot pass for the
        // answer to the next.
        LtFunc slot = marker;
        EXPECT_EQ(RlProCallbackQuery(c.replace, c.code, &slot), c.status) << std::hex << c.code;
        EXPECT_EQ(reinterpret_cast<void *>(slot), reinterpret_cast<void *>(c.expected)) << std::hex << c.code;
    }
}

using ProModule = ProTestKit;

// Here the fixture has the module running and the functions are asked for through LiCallBackGet,
// which returns the pointer itself. A code without a function, such as 0x4C0015, therefore shows
// as null where RlProCallbackQuery gives a status.
TEST_F(ProModule, InstalledModuleHandsOutItsFunctionsByCode)
{
    EXPECT_EQ(reinterpret_cast<void *>(LiCallBackGet(0x4C000B)),
              reinterpret_cast<void *>(LiEmissionSetCreate));
    EXPECT_EQ(reinterpret_cast<void *>(LiCallBackGet(0x4C000C)),
              reinterpret_cast<void *>(LiEmissionSetDestroy));
    EXPECT_EQ(LiCallBackGet(0x4C0015), nullptr);
    // The sky's samples, the anisotropic terms and the area light, by their
    // codes.
    const struct
    {
        LtNat32 code;
        void *function;
    } handed[] = {{0x4C0424, reinterpret_cast<void *>(LiLightSkySamplesInitialise)},
                  {0x4C0445, reinterpret_cast<void *>(LiAnisotropicSpecularTerm)},
                  {0x4C0446, reinterpret_cast<void *>(LiAnisotropicDiffuseTerm)},
                  {0x4C043A, reinterpret_cast<void *>(LiLightAreaSamplesInitialise)},
                  {0x4C043C, reinterpret_cast<void *>(LiLightAreaRefineSolution)},
                  {0x4C043F, reinterpret_cast<void *>(LiLightAreaRenderDataPrerender)},
                  {0x4C0443, reinterpret_cast<void *>(LiLightAreaTypeDataCreate)},
                  {0x4C0430, reinterpret_cast<void *>(LiLightAreaSkyTypeDataCreate)},
                  {0x4C0439, reinterpret_cast<void *>(LiLightAreaGonioRenderDataPrerender)},
                  {0x4C041C, reinterpret_cast<void *>(LiLightLineGonioSamplesInitialise)},
                  {0x4C0422, reinterpret_cast<void *>(LiLightLineGonioRenderDataCreate)}};
    for (const auto &h : handed)
        EXPECT_EQ(reinterpret_cast<void *>(LiCallBackGet(h.code)), h.function) << std::hex << h.code;
}

TEST_F(ProModule, EveryCodeOfTheFourBlocksHandsOutItsOwnFunctionAndNoneBetween)
{
    // The sky's refine, radiance and prerender and the line light's shadow
    // map among them, by code.
    const struct
    {
        LtNat32 code;
        void *function;
    } named[] = {{0x4C0423, reinterpret_cast<void *>(LiLightSkyRefineSolution)},
                 {0x4C0425, reinterpret_cast<void *>(LiSkyRadiance)},
                 {0x4C0429, reinterpret_cast<void *>(LiLightSkyRenderDataPrerender)},
                 {0x4C041E, reinterpret_cast<void *>(LiLightLineGonioShadowMapCreate)}};
    for (const auto &n : named)
        EXPECT_EQ(reinterpret_cast<void *>(LiCallBackGet(n.code)), n.function) << std::hex << n.code;
    // 74 codes in all, each its own function; the codes around and between
    // the blocks hand out none.
    const struct
    {
        // Both ends are included, so the blocks hold 10, 10, 3 and 51 codes, 74 together. The last
        // one runs from 0x15 to 0x47, which is 50 apart and so 51 codes.
        LtNat32 first, last;
    } blocks[] = {{0x4C0001, 0x4C000A}, {0x4C000B, 0x4C0014}, {0x4C040A, 0x4C040C}, {0x4C0415, 0x4C0447}};
    // A set keeps equal pointers once, so 74 entries for 74 codes mean that no two codes share a
    // function.
    std::set<void *> functions;
    size_t codes = 0;
    for (const auto &b : blocks)
        for (LtNat32 code = b.first; code <= b.last; ++code, ++codes) {
            void *f = reinterpret_cast<void *>(LiCallBackGet(code));
            EXPECT_NE(f, nullptr) << std::hex << code;
            functions.insert(f);
        }
    EXPECT_EQ(codes, 74u);
    EXPECT_EQ(functions.size(), 74u);
    // The codes on either side of each block. The first two blocks touch, 0x4C000A being followed
    // by 0x4C000B, so there is no gap to try between them.
    for (LtNat32 code : {0x4C0000u, 0x4C0015u, 0x4C0409u, 0x4C040Du, 0x4C0414u, 0x4C0448u})
        EXPECT_EQ(LiCallBackGet(code), nullptr) << std::hex << code;
}

TEST_F(ProModule, StartTwiceRegistersEachNameOnce)
{
    size_t count = 0;
    // Each matching entry adds 1, so two names registered once give 2, and a second registration
    // of either would give 3.
    for (const auto &entry : VmTestNames())
        count += entry.first == "LiEntryProShaders" || entry.first == "LiEmissionSetCreate";
    EXPECT_EQ(count, 2u);
    // The 74 functions of the codes and the two entries, each once.
    const char *const kNames[] = {
        "LiAnisotropicTermUniforms",
        "LiAnisotropicDiffuseTerm",
        "LiAnisotropicSpecularTerm",
        "LiDefaultGonioEmissionFunc",
        "LiDefaultGonioFreeFunc",
        "LiDefaultGonioNormaliseFunc",
        "LiEmissionSetCopy",
        "LiEmissionSetCreate",
        "LiEmissionSetDebug",
        "LiEmissionSetDestroy",
        "LiEmissionSetEnquire",
        "LiEmissionSetFromImage",
        "LiEmissionSetPreProcess",
        "LiEmissionSetRead",
        "LiEmissionSetToImage",
        "LiEmissionSetWrite",
        "LiFinalGatherBegin",
        "LiFinalGatherClassCreate",
        "LiFinalGatherClassDestroy",
        "LiFinalGatherClassGetCallBack",
        "LiFinalGatherClassSetCallBack",
        "LiFinalGatherDataGetArg",
        "LiFinalGatherDataSetArg",
        "LiFinalGatherEnd",
        "LiFinalGatherIrradiance",
        "LiFinalGatherSamples",
        "LiGonioLightCreate",
        "LiGonioLightFree",
        "LiGonioLightLoad",
        "LiGonioLightLoadFromImage",
        "LiGonioLightOrient",
        "LiGonioLightPower",
        "LiGonioRadiantIntensity",
        "LiLightAreaEvaluatePower",
        "LiLightAreaGonioBindParameters",
        "LiLightAreaGonioCreateShadow",
        "LiLightAreaGonioDestroyShadow",
        "LiLightAreaGonioGetPrimitive",
        "LiLightAreaGonioRenderDataPrerender",
        "LiLightAreaGonioSamplesInitialise",
        "LiLightAreaGonioTypeDataCreate",
        "LiLightAreaGonioTypeDataDestroy",
        "LiLightAreaRefineSolution",
        "LiLightAreaRenderDataCreate",
        "LiLightAreaRenderDataDestroy",
        "LiLightAreaRenderDataGetArg",
        "LiLightAreaRenderDataPrerender",
        "LiLightAreaRenderDataSetArg",
        "LiLightAreaSamplesInitialise",
        "LiLightAreaSkyCreateShadow",
        "LiLightAreaSkyDestroyShadow",
        "LiLightAreaSkyEvaluatePower",
        "LiLightAreaSkyGetPrimitive",
        "LiLightAreaSkySamplesInitialise",
        "LiLightAreaSkyTypeDataCreate",
        "LiLightAreaSkyTypeDataDestroy",
        "LiLightAreaTypeDataCreate",
        "LiLightAreaTypeDataDestroy",
        "LiLightLineGonioRefineSolution",
        "LiLightLineGonioRenderDataCreate",
        "LiLightLineGonioRenderDataDestroy",
        "LiLightLineGonioRenderDataPrerender",
        "LiLightLineGonioRenderDataSetArg",
        "LiLightLineGonioSamplesInitialise",
        "LiLightLineGonioShadowMapCreate",
        "LiLightSkyEvaluatePower",
        "LiLightSkyRefineSolution",
        "LiLightSkyRenderDataCreate",
        "LiLightSkyRenderDataDestroy",
        "LiLightSkyRenderDataPrerender",
        "LiLightSkyRenderDataSetArg",
        "LiLightSkySamplesInitialise",
        "LiLineGonioValidatePrimitive",
        "LiSkyRadiance",
        "LiEntryProShaders",
        "LiInitialiseProShaders",
    };
    // Counted by name so that both errors show: a name registered twice counts 2, and one never
    // registered counts 0, since looking up an absent key in the map makes it with 0.
    std::map<std::string, size_t> registered;
    for (const auto &entry : VmTestNames())
        ++registered[entry.first];
    for (const char *name : kNames)
        EXPECT_EQ(registered[name], 1u) << name;
    // The fixture has already started the module, so the call below is the second start. It must
    // succeed and still leave the list of names at its old length.
    const size_t before = VmTestNames().size();
    EXPECT_EQ(RlProModuleStart(), 0u);
    EXPECT_EQ(VmTestNames().size(), before);
    // The readers and writers are left out of what a program may call: the
    // names resolve and refuse, without the entry being called.
    VmTestProgram program;
    LtData answer{};
    // A mark for telling whether the entry ran: query 4 is one it answers, by writing LtTypeNat32
    // into the type. Finding 77 at the record's place in the program afterwards means the call was
    // refused before reaching the entry.
    answer.type = 77;
    const LtNat32 answerAt = program.Put(answer);
    LtData result{};
    EXPECT_EQ(program.Call("LiEntryProShaders", {VmWord(4), VmWord(answerAt)}, &result), kRlVmRefused);
    EXPECT_EQ(program.Get<LtData>(answerAt).type, 77u);
}

TEST_F(ProModule, EachFamilysSharedListsAreSetUpOnceAndTornDownWithTheirStatuses)
{
    // The running module's lists: four area pools, four line pools and the
    // sky's two, each family marked set up.
    RlProModuleContextRecord *record = RlProModuleContext();
    ASSERT_NE(record, nullptr);
    using Step = LtStatus (*)(RlProPools *);
    // The three families' create and destroy functions share this signature, which lets one table
    // run the same steps over all of them.
    const struct
    {
        const char *what;
        RlProPools *live;
        Step create, destroy;
        int count;
        // What create returns when a slot already holds a list, and what destroy returns when a
        // slot is empty. They are equal within a family, but the area pools use 0x40000022 where
        // the line and sky lists use 0x40000002.
        LtStatus exists, missing;
    } families[] = {
        {"area", &record->areaPools, RlAreaPoolsCreate, RlAreaPoolsDestroy, 4, 0x40000022, 0x40000022},
        {"line", &record->linePools, RlLineGonioPoolsCreate, RlLineGonioPoolsDestroy, 4, 0x40000002,
         0x40000002},
        {"sky", &record->skyLists, RlSkyListsCreate, RlSkyListsDestroy, 2, 0x40000002, 0x40000002},
    };
    for (const auto &f : families) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.live->ready, 1);
        for (int i = 0; i < f.count; ++i)
            EXPECT_NE(f.live->lists[i], nullptr) << i;
        // Set up once only; none without a record.
        EXPECT_EQ(f.create(f.live), 0x40000012u);
        EXPECT_EQ(f.create(nullptr), 0x40000012u);
        EXPECT_EQ(f.destroy(nullptr), 0x40000012u);
        // Zeroed on purpose: create needs ready at 0 and the slots empty, as the refusals above
        // and below show.
        RlProPools fresh{};
        ASSERT_EQ(f.create(&fresh), 0u);
        EXPECT_EQ(fresh.ready, 1);
        for (int i = 0; i < f.count; ++i)
            EXPECT_NE(fresh.lists[i], nullptr) << i;
        EXPECT_EQ(f.destroy(&fresh), 0u);
        EXPECT_EQ(fresh.ready, 0);
        for (int i = 0; i < f.count; ++i)
            EXPECT_EQ(fresh.lists[i], nullptr) << i;
        EXPECT_EQ(f.destroy(&fresh), 0x40000012u);
        // A list left over refuses the set-up and makes none.
        RlProPools leftOver{};
        RlFreeList *stray = LiFreeListCreate(0x4C00FF, 8);
        ASSERT_NE(stray, nullptr);
        // In the last slot, so that a create which filled the slots in order would have made the
        // earlier lists before meeting it. Slot 0 still being null afterwards shows that none is
        // left behind.
        leftOver.lists[f.count - 1] = stray;
        EXPECT_EQ(f.create(&leftOver), f.exists);
        EXPECT_EQ(leftOver.ready, 0);
        EXPECT_EQ(leftOver.lists[0], nullptr);
        // The refused create did not take the list over, so it is still this test's to destroy.
        EXPECT_EQ(LiFreeListDestroy(stray), 0u);
        // A list gone missing: the others go, the status says so, and the
        // family stays marked set up.
        RlProPools gap{};
        ASSERT_EQ(f.create(&gap), 0u);
        EXPECT_EQ(LiFreeListDestroy(gap.lists[1]), 0u);
        // Slot 1 exists in every family, the smallest having two lists. It is cleared after its
        // list is destroyed so that the family's destroy meets an empty slot and not a pointer to
        // a freed list.
        gap.lists[1] = nullptr;
        EXPECT_EQ(f.destroy(&gap), f.missing);
        EXPECT_EQ(gap.ready, 1);
        EXPECT_EQ(gap.lists[0], nullptr);
    }
}

// The kit is started by hand with the memory entry and this module alone, so there is no virtual
// machine to register with. The start step must take that as success, with status 0 and no names.
// Having no fixture, the test also ends the kit itself.
TEST(ProEntryAlone, StartWithoutTheMachineRegistersNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartKitWith({LiEntryMemory, LiEntryProShaders}));
    EXPECT_EQ(RlProModuleStart(), 0u);
    EXPECT_TRUE(VmTestNames().empty());
    EndKit();
}

// What the two hooks below record. It is also the object the context's shared pointer is set to,
// so each hook can check that it was handed that very pointer.
struct HookLog
{
    int copies = 0;
    int frees = 0;
    void *lastCopy = nullptr;
};
HookLog g_hooks;

// Runs during LiContextCopy on the copying thread; copy is the new thread's record, kept here to
// be compared with what RlProModuleContext returns there.
LtStatus CopyHook(void *shared, void *copy)
{
    EXPECT_EQ(shared, &g_hooks);
    ++g_hooks.copies;
    g_hooks.lastCopy = copy;
    return 0;
}

LtStatus FreeHook(void *shared)
{
    EXPECT_EQ(shared, &g_hooks);
    ++g_hooks.frees;
    return 0;
}

// The worker thread copies the context and destroys its copy, which runs the copy hook once and
// the free hook once. Ending the kit then frees the original record through the same hook,
// bringing the frees to 2.
TEST_F(ProModule, ContextCopyRunsTheCopyHookAndSetsTheCopyMark)
{
    // The log is a global that outlives the test, so the counts have to start again from zero.
    g_hooks = {};
    RlProModuleContextRecord *record = RlProModuleContext();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->copyMark, 0);
    for (void *lock : record->locks)
        EXPECT_NE(lock, nullptr);
    // Must point at the log before any copy or free takes place, because both hooks expect this
    // address as their first argument.
    record->shared = &g_hooks;
    ASSERT_EQ(RlProModuleContextSetHooks(CopyHook, FreeHook), 0u);
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread worker([] {
        // A failed ASSERT in here leaves the lambda and not the test, so the main thread goes on
        // to join the worker and end the threading as usual.
        ASSERT_EQ(LiContextCopy(), 0u);
        // The context belongs to the calling thread: here this returns the copy, marked 1, while
        // the main thread's record keeps its mark of 0, as checked after the join.
        RlProModuleContextRecord *copy = RlProModuleContext();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->copyMark, 1);
        EXPECT_EQ(g_hooks.lastCopy, copy);
        EXPECT_EQ(LiContextDestroy(), 0u);
    });
    // The worker writes the log without a lock, so the counts may be read only once it has been
    // joined.
    worker.join();
    ASSERT_EQ(LiThreadEnd(), 0u);
    EXPECT_EQ(g_hooks.copies, 1);
    EXPECT_EQ(g_hooks.frees, 1);
    EXPECT_EQ(record->copyMark, 0);
    // The terminate step frees the record itself through the same hook.
    EndKit();
    EXPECT_EQ(g_hooks.frees, 2);
    EXPECT_EQ(RlProModuleContext(), nullptr);
}

} // namespace
