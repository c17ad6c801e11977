// The module's entry over a running kit: its answers, the native table,
// loading with diagnostics, calls by name and nested runs.
#include "KitTestFixture.h"
#include "VmTestSupport.h"
#include "sh_pipe.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace
{

// Looks a kit function up by its code and casts it to the signature the caller names. Nothing
// checks that signature, so the aliases below must match the functions behind their codes. The
// check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value;
// after a failure the null pointer is still returned.
template <typename F>
F Op(LtNat32 code)
{
    LtFunc f = LiCallBackGet(code);
    EXPECT_NE(f, nullptr) << std::hex << code;
    return reinterpret_cast<F>(f);
}

using Load = LtStatus (*)(const void *, RlVmModule **);
using Free = LtStatus (*)(RlVmModule *);
using CallName = LtStatus (*)(RlVmModule *, const char *, const LtData *, LtNat32, LtData *);
using Register = LtStatus (*)(const char *, RlVmStub);
using Unregister = LtStatus (*)(const char *);
using Lookup = RlVmStub (*)(const char *);

// Starts the kit afresh for each test. A failed ASSERT in SetUp keeps gtest from running the test
// body, so the bodies can rely on a started kit.
class VmEntryTest : public KitTest
{
protected:
    void SetUp() override
    {
        // The order matters: initialise, install the memory and virtual machine modules, then
        // start. Diagnostics are recorded last, once the start has succeeded.
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
    }
};

// Two different functions, so their addresses can serve as identities. The tests register them and
// compare pointers, but never call them.
constexpr RlVmStub One = AnswerNumber<1>;
constexpr RlVmStub Two = AnswerNumber<2>;

TEST_F(VmEntryTest, AnswersItsQueries)
{
    LtData answer{};
    const struct
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 value;
    } cases[] = {{3, LtTypeInt32, 8},
                 {4, LtTypeNat32, 154},
                 {13, LtTypeNat32, 0x07048328},
                 {15, LtTypeNat32, 0x418110FA},
                 {16, LtTypeBoolean, 0}};
    for (const auto &c : cases) {
        // Cleared for each query, so that an answer left by the previous one cannot satisfy the
        // checks.
        answer = LtData{};
        ASSERT_EQ(LiEntryVirtualMachine(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type) << c.query;
        EXPECT_EQ(answer.value.n32, c.value) << c.query;
    }
    // A type that is not LtTypeNull, so the check passes only if query 7 writes the null type
    // itself.
    answer.type = 99;
    ASSERT_EQ(LiEntryVirtualMachine(7, &answer), 0u);
    EXPECT_EQ(answer.type, LtTypeNull);
    ASSERT_EQ(LiEntryVirtualMachine(6, &answer), 0u);
    EXPECT_STREQ(answer.value.str, "livm");
    // Query 1 answers with a function, not a plain value. Called with 1 and no data, that function
    // must return 2.
    ASSERT_EQ(LiEntryVirtualMachine(1, &answer), 0u);
    EXPECT_EQ(reinterpret_cast<LtControlSetFunc>(answer.value.func)(1, nullptr), 2u);
}

TEST_F(VmEntryTest, CallbacksRefuseReplacementAndUnknownCodes)
{
    LtData answer{};
    ASSERT_EQ(LiEntryVirtualMachine(12, &answer), 0u);
    auto callBacks = reinterpret_cast<LtCallBackFunc>(answer.value.func);
    LtFunc f = nullptr;
    // With 1 as its first argument the function refuses even a code it knows, giving 0x20000012.
    // With 0 it looks the code up: an unknown one gives 2, a known one gives 0 and fills in f.
    EXPECT_EQ(callBacks(1, 0x9A0003, &f), 0x20000012u);
    EXPECT_EQ(callBacks(0, 0x9A0017, &f), 2u);
    EXPECT_EQ(callBacks(0, 0x9A0003, &f), 0u);
    // Both ways to a function, through query 12 and through LiCallBackGet, must lead to the same
    // pointer.
    EXPECT_EQ(f, LiCallBackGet(0x9A0003));
}

TEST_F(VmEntryTest, NativeTableFindsTheFirstOfAName)
{
    auto reg = Op<Register>(0x9A0014);
    auto unreg = Op<Unregister>(0x9A0015);
    auto lookup = Op<Lookup>(0x9A0016);
    // The C-library built-ins are there from the start.
    EXPECT_NE(lookup("strlen"), nullptr);
    // A repeated name is accepted and the earlier entry keeps answering. The table now holds
    // twin/One, twin/Two, last/Two, so the first unregistration uncovers Two and the second leaves
    // no twin at all.
    ASSERT_EQ(reg("twin", One), 0u);
    ASSERT_EQ(reg("twin", Two), 0u);
    ASSERT_EQ(reg("last", Two), 0u);
    EXPECT_EQ(lookup("twin"), One);
    ASSERT_EQ(unreg("twin"), 0u);
    EXPECT_EQ(lookup("twin"), Two);
    ASSERT_EQ(unreg("twin"), 0u);
    EXPECT_EQ(lookup("twin"), nullptr);
    // The entry behind the two removed ones must still be found, so a removal may not lose what
    // follows it.
    EXPECT_EQ(lookup("last"), Two);
    // Unregistering a name with no entry left is reported as a failure, not passed over.
    EXPECT_EQ(unreg("twin"), kRlVmFailed);
}

TEST(VmNatives, TableGrowsAndShrinksByAThousand)
{
    RlVmNatives natives;
    std::vector<std::string> names;
    for (int i = 0; i < 3001; ++i)
        names.push_back("n" + std::to_string(i));
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(natives.Register(names[i].c_str(), One), 0u);
    // 3000 entries exactly fill a capacity of 3000; the table grows only when entry 3001 arrives,
    // and then by 1000 to 4000.
    EXPECT_EQ(natives.Capacity(), 3000u);
    ASSERT_EQ(natives.Register(names[3000].c_str(), Two), 0u);
    EXPECT_EQ(natives.Capacity(), 4000u);
    EXPECT_EQ(natives.Lookup("n3000"), Two);
    // Two removals take the count from 3001 to 2999, which fits in 3000 again, so the capacity
    // must have come back down by one step.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(natives.Unregister(names[i].c_str()), 0u);
    EXPECT_EQ(natives.Capacity(), 3000u);
    EXPECT_EQ(natives.Count(), 2999u);
}

// Registrations and unregistrations in a shuffled order, with names that
// repeat, against a plain list searched from the front: every look-up
// answers the first live entry of its name.
TEST(VmNatives, LookUpsFollowAPlainListThroughRegistrationsAndUnregistrations)
{
    RlVmStub stubs[] = {One, Two};
    struct Plain
    {
        std::string name;
        RlVmStub function;
        RlVmResultKind kind;
    };
    std::vector<Plain> plain;
    RlVmNatives natives;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run of the test takes the same steps. The
    // unsigned multiplication wraps by definition, and the result is bits 16 to 30 of the seed, a
    // number from 0 to 32767.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int step = 0; step < 4000; ++step) {
        // With 97 names over 4000 steps, repeats are certain. The string dies at the end of the
        // step while its entry is looked up later, so the table cannot rely on the caller's
        // pointer.
        const std::string name = "f" + std::to_string(next() % 97);
        // About two steps in three register and one in three unregisters, so the table tends to
        // grow while entries also leave from its middle.
        if (next() % 3 != 0) {
            const RlVmStub function = stubs[next() % 2];
            const RlVmResultKind kind = next() % 2 ? RlVmResultKind::Value : RlVmResultKind::None;
            ASSERT_EQ(natives.Register(name.c_str(), function, kind), 0u);
            plain.push_back({name, function, kind});
        } else {
            auto it =
                std::find_if(plain.begin(), plain.end(), [&](const Plain &p) { return p.name == name; });
            // Compared before the erase below, which invalidates the iterator. A name the list
            // does not hold must be refused by the table as well.
            ASSERT_EQ(natives.Unregister(name.c_str()), it == plain.end() ? kRlVmFailed : 0u);
            if (it != plain.end())
                plain.erase(it);
        }
        // Probes go up to f99 but registrations only up to f96, so f97 to f99 are sure misses. For
        // a miss Lookup gives null, while Kind still answers Value.
        const std::string probe = "f" + std::to_string(next() % 100);
        auto it = std::find_if(plain.begin(), plain.end(), [&](const Plain &p) { return p.name == probe; });
        ASSERT_EQ(natives.Lookup(probe.c_str()), it == plain.end() ? nullptr : it->function) << step;
        ASSERT_EQ(natives.Kind(probe.c_str()), it == plain.end() ? RlVmResultKind::Value : it->kind) << step;
    }
    ASSERT_EQ(natives.Count(), plain.size());
    // The order must agree too, not just the count: a removal that filled its gap with the last
    // entry would fail here.
    for (size_t i = 0; i < plain.size(); ++i)
        EXPECT_EQ(natives.Name(i), plain[i].name);
}

TEST_F(VmEntryTest, RefusedImagesPostTheirDiagnostics)
{
    auto load = Op<Load>(0x9A0003);
    std::vector<uint8_t> image = Assembled(Program("  PushInt.121\n  Stop.112"));
    // One changed byte in an otherwise valid image is enough for the load to refuse it.
    image[5] = 2;
    // A marker value that is never dereferenced. It shows that a refused load leaves the caller's
    // pointer as it was.
    RlVmModule *module = reinterpret_cast<RlVmModule *>(1);
    EXPECT_EQ(load(image.data(), &module), kRlVmFailed);
    EXPECT_EQ(module, reinterpret_cast<RlVmModule *>(1));
    ASSERT_EQ(RecordedWith(1368).size(), 1u);
    // The diagnostic carries 154, the same number the entry answers to query 4.
    EXPECT_EQ(RecordedWith(1368)[0].module, 154u);
    EXPECT_EQ(RecordedWith(1368)[0].status, 0x40000000u);
    EXPECT_TRUE(RecordedWith(1369).empty());

    // Emptied so that the positions and the count below belong to the second load alone.
    Recorded().clear();
    std::vector<uint8_t> fopen = Assembled("import fopen\n" + Program("  Stop.112"));
    EXPECT_EQ(load(fopen.data(), &module), kRlVmFailed);
    ASSERT_EQ(Recorded().size(), 2u);
    // A refused import posts two diagnostics in a fixed order: 1369 with the import's name as its
    // one argument, then the 1368 that the altered image also drew.
    EXPECT_EQ(Recorded()[0].message, 1369u);
    ASSERT_EQ(Recorded()[0].arguments.size(), 1u);
    EXPECT_STREQ(Recorded()[0].arguments[0].value.str, "fopen");
    EXPECT_EQ(Recorded()[1].message, 1368u);
}

TEST_F(VmEntryTest, LoadedModuleRunsByNameAndAnswersItsQuestions)
{
    auto load = Op<Load>(0x9A0003);
    auto freeModule = Op<Free>(0x9A0004);
    auto call = Op<CallName>(0x9A0005);
    auto find = Op<LtStatus (*)(RlVmModule *, const char *, LtNat32 *)>(0x9A0006);
    auto globalFind = Op<LtStatus (*)(RlVmModule *, const char *, LtNat32 *)>(0x9A000B);
    auto defined = Op<int (*)(RlVmModule *, LtNat32)>(0x9A0012);
    auto names = Op<LtStatus (*)(RlVmModule *, LtNat32 *, char ***)>(0x9A0008);
    auto release = Op<LtStatus (*)(void *)>(0x9A0002);
    auto size = Op<LtNat32 (*)(const void *)>(0x9A0013);
    // The functions are numbered in source order: "gone", which is declared but has no body here,
    // is 0 and "main" is 1. main doubles its argument, so 21 gives 42.
    std::vector<uint8_t> image =
        Assembled("global g 1 5\nfunction gone 1 absent\n" +
                  Program("  ArgAddress.504 0\n  Load.150\n  PushInt.117 2\n  Mul.266\n  Stop.112"));
    // The size is worked out from the image pointer alone and must equal the assembled byte count.
    EXPECT_EQ(size(image.data()), image.size());
    RlVmModule *module = nullptr;
    ASSERT_EQ(load(image.data(), &module), 0u);
    LtData arg = RlDataNat32(21, LtTypeInt32), result{};
    EXPECT_EQ(call(module, "main", &arg, 1, &result), 0u);
    EXPECT_EQ(result.value.n32, 42u);
    EXPECT_EQ(call(module, "absent", &arg, 1, &result), 2u);
    // Calling a declared function without a body succeeds and does nothing. The marker type proves
    // that the result is not written, unlike the unknown name above, which returns 2.
    result.type = 0xEE;
    EXPECT_EQ(call(module, "gone", nullptr, 0, &result), 0u);
    EXPECT_EQ(result.type, 0xEEu);
    LtNat32 index = 0;
    EXPECT_EQ(find(module, "main", &index), 0u);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(defined(module, 0), 0);
    EXPECT_EQ(defined(module, 1), 1);
    // Index 2 is one past the last function and answers 0, the same as a function without a body.
    EXPECT_EQ(defined(module, 2), 0);
    EXPECT_EQ(globalFind(module, "$vertex", &index), 0u);
    // The special globals have indices from a range of their own, far from the module's globals,
    // which count from 0 as "g" shows.
    EXPECT_EQ(index, 0x1000002u);
    EXPECT_EQ(globalFind(module, "g", &index), 0u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(globalFind(module, "h", &index), 2u);
    LtNat32 count = 0;
    char **list = nullptr;
    ASSERT_EQ(names(module, &count, &list), 0u);
    ASSERT_EQ(count, 2u);
    EXPECT_STREQ(list[0], "gone");
    EXPECT_STREQ(list[1], "main");
    // The names and the list that holds them are separate allocations owned by the caller. The
    // list goes last, because the loop still reads the names from it.
    for (LtNat32 i = 0; i < count; ++i)
        release(list[i]);
    release(list);
    EXPECT_EQ(freeModule(module), 0u);
}

// The module that Nested runs. The test loads it before the outer run and clears the pointer once
// the module is freed.
RlVmModule *g_inner = nullptr;

// A native that runs byte code of another module while its caller runs.
LtStatus Nested(LtData *, void *, LtData *result)
{
    auto call = reinterpret_cast<CallName>(LiCallBackGet(0x9A0005));
    LtData inner{};
    LtStatus status = call(g_inner, "main", nullptr, 0, &inner);
    result->type = 0;
    // A failed inner run shows up as 0xDEAD, which makes the outer sum 57010 instead of 1012.
    result->value.n32 = status == 0 ? inner.value.n32 : 0xDEAD;
    return 0;
}

TEST_F(VmEntryTest, NativeRunningByteCodeLeavesTheOuterRunAsItWas)
{
    auto load = Op<Load>(0x9A0003);
    auto freeModule = Op<Free>(0x9A0004);
    auto call = Op<CallName>(0x9A0005);
    // Registered before the outer image is loaded, since a load checks its imports and can refuse
    // them.
    ASSERT_EQ(Op<Register>(0x9A0014)("nested", Nested), 0u);
    std::vector<uint8_t> inner =
        Assembled(Program("  PushInt.117 1000\n  PushInt.117 7\n  Add.247\n  Stop.112"));
    // The 5 is pushed before the native call and must survive the inner run, which computes 1000 +
    // 7 = 1007. The outer Add then gives 1007 + 5 = 1012.
    std::vector<uint8_t> outer =
        Assembled("import nested\n" + Program("  PushInt.117 5\n  NativeArgsClear.476\n  CallNative.475 0\n"
                                              "  Add.247\n  Stop.112"));
    RlVmModule *outerModule = nullptr;
    ASSERT_EQ(load(inner.data(), &g_inner), 0u);
    ASSERT_EQ(load(outer.data(), &outerModule), 0u);
    LtData result{};
    ASSERT_EQ(call(outerModule, "main", nullptr, 0, &result), 0u);
    EXPECT_EQ(result.value.n32, 1012u);
    freeModule(outerModule);
    freeModule(g_inner);
    g_inner = nullptr;
}

// The global records: found by name and index, named and renamed, their
// values read and set between runs, and byte code seeing what was set.
TEST_F(VmEntryTest, GlobalRecordsAreReadAndSetBetweenRuns)
{
    using Global = RlVmGlobal *;
    auto load = Op<Load>(0x9A0003);
    auto freeModule = Op<Free>(0x9A0004);
    auto call = Op<CallName>(0x9A0005);
    auto release = Op<LtStatus (*)(void *)>(0x9A0002);
    auto byName = Op<LtStatus (*)(RlVmModule *, const char *, Global *)>(0x9A000A);
    auto byIndex = Op<LtStatus (*)(RlVmModule *, LtNat32, Global *)>(0x9A000C);
    auto getName = Op<LtStatus (*)(Global, char **, LtNat32 *)>(0x9A000D);
    auto setName = Op<LtStatus (*)(Global, const char *)>(0x9A000E);
    auto getValue = Op<LtStatus (*)(Global, LtData *)>(0x9A000F);
    auto setValue = Op<LtStatus (*)(Global, const LtData *)>(0x9A0010);
    // main adds count to the third element of ints: offset 8 is two elements of four bytes. length
    // passes the title to strlen, so a change of text shows in its result.
    std::vector<uint8_t> image = Assembled(R"(import strlen
global count 1 7
global title 10 "ab"
global ints 23 3 1 2 3
function main 1 4
  GlobalStorage.584 0 0
  Load.150
  GlobalStorage.584 2 8
  Load.150
  Add.247
  Stop.112
end
function length 1 4
  GlobalStorage.584 1 0
  Load.150
  NativeArgsClear.476
  NativeArg.493
  CallNative.475 0
  Stop.112
end
)");
    RlVmModule *module = nullptr;
    ASSERT_EQ(load(image.data(), &module), 0u);
    auto run = [&](const char *name) {
        LtData result{};
        EXPECT_EQ(call(module, name, nullptr, 0, &result), 0u) << name;
        return result.value.n32;
    };

    Global count = nullptr, title = nullptr, ints = nullptr, other = nullptr;
    ASSERT_EQ(byName(module, "count", &count), 0u);
    ASSERT_EQ(byName(module, "title", &title), 0u);
    ASSERT_EQ(byIndex(module, 2, &ints), 0u);
    EXPECT_EQ(byName(module, "absent", &other), 2u);
    // The module has three globals, so 3 is the first index out of range. Its status differs from
    // the 2 that an unknown name gets.
    EXPECT_EQ(byIndex(module, 3, &other), 0x20000012u);
    ASSERT_EQ(byIndex(module, 0, &other), 0u);
    // A global has one record, and looking it up by name or by index gives the same pointer.
    EXPECT_EQ(other, count);
    Global vertex = nullptr, shading = nullptr;
    ASSERT_EQ(byName(module, "$vertex", &vertex), 0u);
    ASSERT_EQ(byIndex(module, 0x1000002, &other), 0u);
    EXPECT_EQ(other, vertex);
    ASSERT_EQ(byIndex(module, 0x1000001, &shading), 0u);
    EXPECT_NE(shading, vertex);

    char *name = nullptr;
    LtNat32 length = 0;
    ASSERT_EQ(getName(shading, &name, &length), 0u);
    EXPECT_STREQ(name, "$shader_globals");
    // The length leaves out the terminating zero: "$shader_globals" has 15 characters. The name is
    // an allocation the caller must release.
    EXPECT_EQ(length, 15u);
    release(name);

    LtData value{};
    ASSERT_EQ(getValue(count, &value), 0u);
    EXPECT_EQ(value.type, 1u);
    EXPECT_EQ(value.value.n32, 7u);
    ASSERT_EQ(getValue(title, &value), 0u);
    EXPECT_EQ(value.type, 10u);
    EXPECT_STREQ(value.value.str, "ab");
    ASSERT_EQ(getValue(ints, &value), 0u);
    ASSERT_EQ(value.value.arr.count, 3u);
    EXPECT_EQ(static_cast<uint32_t *>(value.value.arr.elements)[2], 3u);
    ASSERT_EQ(getValue(vertex, &value), 0u);
    EXPECT_EQ(value.type, 0u);
    EXPECT_EQ(value.value.ptr, nullptr);

    // 7 + 3, then what was set: byte code sees the new values at its next run.
    EXPECT_EQ(run("main"), 10u);
    EXPECT_EQ(run("length"), 2u);
    LtData forty = RlDataNat32(40, LtTypeInt32);
    ASSERT_EQ(setValue(count, &forty), 0u);
    uint32_t elements[3] = {5, 6, 9};
    LtData array{};
    array.type = 23;
    array.value.arr.count = 3;
    array.value.arr.elements = elements;
    ASSERT_EQ(setValue(ints, &array), 0u);
    // The caller keeps its array: a second set neither frees nor shares it.
    ASSERT_EQ(setValue(ints, &array), 0u);
    // Changed after the set on purpose. The run must give 40 + 9 = 49; if the record shared the
    // caller's array it would give 1040.
    elements[2] = 1000;
    EXPECT_EQ(run("main"), 49u);
    // A longer text no longer fits where the old one was.
    LtData text = RlDataText("a longer title");
    ASSERT_EQ(setValue(title, &text), 0u);
    EXPECT_EQ(run("length"), 14u);
    // The title lies between count and ints in the source, so an unchanged 49 shows that replacing
    // it disturbed neither neighbour.
    EXPECT_EQ(run("main"), 49u);
    ASSERT_EQ(getValue(title, &value), 0u);
    EXPECT_STREQ(value.value.str, "a longer title");
    // The record holds its own copy of the text, not the caller's pointer.
    EXPECT_NE(value.value.str, text.value.str);

    ASSERT_EQ(setName(count, "total"), 0u);
    // Renaming takes effect at once: the old name is no longer found, and the new one leads to the
    // same record.
    EXPECT_EQ(byName(module, "count", &other), 2u);
    ASSERT_EQ(byName(module, "total", &other), 0u);
    EXPECT_EQ(other, count);

    // The special globals are the thread's own: another thread finds its
    // own records, empty, whatever this one set.
    int marker = 0;
    LtData pointer = RlDataPointer(&marker);
    ASSERT_EQ(setValue(shading, &pointer), 0u);
    ASSERT_EQ(getValue(shading, &value), 0u);
    EXPECT_EQ(value.value.ptr, &marker);
    Global theirs = nullptr;
    LtData seen{};
    // A marker, so that the 0 expected below must have been written by getValue on the other
    // thread.
    seen.type = 0xEE;
    // Begun before the thread exists and ended only after the join. In between, the thread makes
    // its context copies before it touches the module and destroys them before it finishes.
    ASSERT_EQ(LiThreadBegin(), 0u);
    std::thread([&] {
        ASSERT_EQ(LiContextCopy(), 0u);
        if (byName(module, "$shader_globals", &theirs) == 0)
            getValue(theirs, &seen);
        LiContextDestroy();
    }).join();
    EXPECT_EQ(LiThreadEnd(), 0u);
    // A null pointer would pass this check as well; it is the type read through the record that
    // proves the look-up worked.
    EXPECT_NE(theirs, shading);
    EXPECT_EQ(seen.type, 0u);
    EXPECT_EQ(seen.value.ptr, nullptr);
    EXPECT_EQ(freeModule(module), 0u);
}

// A run reaches the record its thread's "$shader_globals" holds.
TEST_F(VmEntryTest, ARunShadesTheRecordItsShaderGlobalsHold)
{
    auto load = Op<Load>(0x9A0003);
    auto freeModule = Op<Free>(0x9A0004);
    auto call = Op<CallName>(0x9A0005);
    auto byName = Op<LtStatus (*)(RlVmModule *, const char *, RlVmGlobal **)>(0x9A000A);
    auto setValue = Op<LtStatus (*)(RlVmGlobal *, const LtData *)>(0x9A0010);
    // Doubles one field in place: Dup keeps the address under the loaded value so that StorePop
    // can write the product back. The PushInt only leaves something for Stop to return.
    std::vector<uint8_t> image =
        Assembled(Program("  ShaderGlobalAddress.505 23\n  Dup.113\n  Load.152\n  PushReal.142 2\n  Mul.269\n"
                          "  StorePop.220\n  PushInt.121\n  Stop.112"));
    RlVmModule *module = nullptr;
    ASSERT_EQ(load(image.data(), &module), 0u);
    RlShaderGlobals record{};
    record.u = 0.375;
    RlVmGlobal *shading = nullptr;
    ASSERT_EQ(byName(module, "$shader_globals", &shading), 0u);
    LtData pointer = RlDataPointer(&record);
    ASSERT_EQ(setValue(shading, &pointer), 0u);
    LtData result{};
    ASSERT_EQ(call(module, "main", nullptr, 0, &result), 0u);
    EXPECT_EQ(record.u, 0.75);
    // The pointer is not set again, so it must last from one run to the next. 0.375, 0.75 and 1.5
    // are exact in binary, which allows a plain comparison.
    ASSERT_EQ(call(module, "main", nullptr, 0, &result), 0u);
    EXPECT_EQ(record.u, 1.5);
    EXPECT_EQ(freeModule(module), 0u);
}

// A thread runs byte code and reads the special globals only on machines
// of its own: the thread that started the kit, one that made its context
// copies while the kit runs multithreaded, or the render queue working for
// the application thread. Any other thread would share the application
// thread's machine and answer its point; it is refused with 0x20000022.
// Two threads of each kind run at once, but for the one render queue.
TEST_F(VmEntryTest, CallsFromThreadsTheKitDoesNotKnowAreRefused)
{
    auto load = Op<Load>(0x9A0003);
    auto freeModule = Op<Free>(0x9A0004);
    auto call = Op<CallName>(0x9A0005);
    auto byName = Op<LtStatus (*)(RlVmModule *, const char *, RlVmGlobal **)>(0x9A000A);
    auto byIndex = Op<LtStatus (*)(RlVmModule *, LtNat32, RlVmGlobal **)>(0x9A000C);
    auto setValue = Op<LtStatus (*)(RlVmGlobal *, const LtData *)>(0x9A0010);
    std::vector<uint8_t> image =
        Assembled(Program("  ShaderGlobalAddress.505 23\n  Load.152\n  Stop.112", 4));
    RlVmModule *module = nullptr;
    ASSERT_EQ(load(image.data(), &module), 0u);
    // The value of u tells whose record a run read: 0.375 is the application thread's, 2.5 is a
    // worker's own.
    RlShaderGlobals mine{};
    mine.u = 0.375;
    RlVmGlobal *shading = nullptr;
    ASSERT_EQ(byName(module, "$shader_globals", &shading), 0u);
    LtData pointer = RlDataPointer(&mine);
    ASSERT_EQ(setValue(shading, &pointer), 0u);

    constexpr LtStatus kRefused = 0x20000022;
    const struct
    {
        const char *thread;
        bool begin, copy, forApplication;
        LtStatus expected;
        size_t threads;
    } cases[] = {
        {"neither begun nor copied", false, false, false, kRefused, 2},
        {"copied while the kit runs single-threaded", false, true, false, kRefused, 2},
        {"begun but not copied", true, false, false, kRefused, 2},
        {"begun and copied", true, true, false, 0, 2},
        {"the render queue", false, false, true, 0, 1},
    };
    // Copies are made and freed one thread at a time, as the kit's workers
    // make them.
    std::mutex copying;
    for (const auto &c : cases) {
        struct Seen
        {
            // The statuses start at 1, which is neither success nor the refusal, so a call that
            // was never made fails its check.
            LtStatus byName = 1, byIndex = 1, run = 1;
            double u = 0;
        } seen[2];
        if (c.begin) {
            ASSERT_EQ(LiThreadBegin(), 0u) << c.thread;
        }
        std::vector<std::thread> threads;
        for (size_t k = 0; k < c.threads; ++k)
            threads.emplace_back([&, c, k] {
                // Each thread writes only its own element, and the test reads them after the join,
                // so the results need no lock.
                Seen &s = seen[k];
                if (c.copy) {
                    std::lock_guard<std::mutex> guard(copying);
                    EXPECT_EQ(LiContextCopy(), 0u);
                }
                if (c.forApplication)
                    RlThreadActForApplication();
                RlShaderGlobals own{};
                own.u = 2.5;
                RlVmGlobal *theirs = nullptr;
                s.byIndex = byIndex(module, 0x1000001, &theirs);
                s.byName = byName(module, "$shader_globals", &theirs);
                // The render queue shades the application thread's point.
                LtData ownPointer = RlDataPointer(&own);
                // A refused thread has no record to set, and the render queue must leave the
                // application thread's pointer alone.
                if (s.byName == 0 && !c.forApplication)
                    setValue(theirs, &ownPointer);
                LtData result{};
                // Run even when the look-ups were refused, because the call has to refuse such a
                // thread by itself.
                s.run = call(module, "main", nullptr, 0, &result);
                s.u = result.value.d;
                if (c.copy) {
                    std::lock_guard<std::mutex> guard(copying);
                    LiContextDestroy();
                }
            });
        for (std::thread &t : threads)
            t.join();
        if (c.begin) {
            EXPECT_EQ(LiThreadEnd(), 0u);
        }
        for (size_t k = 0; k < c.threads; ++k) {
            const Seen &s = seen[k];
            EXPECT_EQ(s.byName, c.expected) << c.thread;
            EXPECT_EQ(s.byIndex, c.expected) << c.thread;
            EXPECT_EQ(s.run, c.expected) << c.thread;
            if (c.expected == 0) {
                // The render queue must see the application thread's 0.375, while a thread with
                // its own copies must see the 2.5 it set.
                EXPECT_EQ(s.u, c.forApplication ? 0.375 : 2.5) << c.thread;
            }
        }
        LtData result{};
        // After each case the application thread runs again and must still read its own 0.375, so
        // no worker may have replaced its pointer.
        ASSERT_EQ(call(module, "main", nullptr, 0, &result), 0u) << c.thread;
        EXPECT_EQ(result.value.d, 0.375) << c.thread;
    }
    EXPECT_EQ(freeModule(module), 0u);
}

} // namespace
