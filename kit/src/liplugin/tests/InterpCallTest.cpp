// The interpreted-shader gate on the kit's machine and shader data:
// binding parameters and uniforms to globals of assembled modules, which
// function each kind runs, flag words, argument and uniform exchange, and
// refused input.
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "PlugInFixture.h"
#include "VmTestShader.h"
#include "pl_interp.h"
// The shading module declares the globals count with C linkage: first.
#include "sh_pipe.h"
#include "sd_vars.h"

namespace
{

// Drives LiRunTimeInterpCallFunction with assembled test modules and hand-laid shader data. A test
// usually adjusts m_code, calls Create, which runs kind 1 and stores the interpreter instance and
// binding table in the data block, then runs other kinds on that block and finishes with End,
// which runs kind 4. What ran is read from VmTestLog, and what was bound from the module's globals
// and the block itself. The log also holds entries made by Create, so tests clear it before the
// call they measure. InterpAbsentTest repeats some calls without loading the interpreter.
constexpr LtStatus kBad = 0x20000012;

// A run of values of a data block: its storage and the block's count word.
struct Values
{
    LtData *at;
    LtNat32 *count;
    LtNat32 room;
    // Clamps the count to the storage: asking for 3 uniforms, where room is 2, sets two values and
    // a count of 2. Slots past the new count keep their old contents.
    void assign(LtNat32 n, const LtData &value)
    {
        *count = n < room ? n : room;
        for (LtNat32 i = 0; i < *count; ++i)
            at[i] = value;
    }
    size_t size() const { return *count; }
    // The index is not checked against the count or the room, so callers must stay inside the
    // storage.
    LtData &operator[](size_t i) { return at[i]; }
};

// A shader instance's data block in the database's layout (the record
// first, so the block's address is the record's), over storage of its own:
// eight flag words, the mode word, and room for three arguments, two
// uniforms and the three instance values of an interpreted shader.
struct ShaderDataBlock
{
    RlShaderData record{};
    LtData argumentValues[3] = {};
    LtData uniformValues[2] = {};
    LtData instance[3] = {};
    // These members refer into record and the arrays above, so they have to be declared after
    // them.
    LtNat32 *const flags = record.flags;
    int32_t &mode = record.defaultMode;
    Values arguments{argumentValues, &record.argumentCount, 3};
    Values uniforms{uniformValues, &record.uniformCount, 2};
    ShaderDataBlock()
    {
        // The record gets the addresses of this object's own arrays. The argument and uniform
        // counts are set later, through assign.
        record.arguments = argumentValues;
        record.uniforms = uniformValues;
        record.instance = instance;
        record.instanceCount = 3;
    }
    // A copy would keep pointers into the source's arrays, so copying is ruled out and tests pass
    // the block by reference.
    ShaderDataBlock(const ShaderDataBlock &) = delete;
};

class InterpCallTest : public PlugInTest
{
protected:
    std::vector<LtEntryFunc> Modules() override
    {
        // The log outlives a single test, so it is emptied before the modules start.
        VmTestLog().clear();
        return {LiEntryMemory, LiEntryVirtualMachine, LiEntryShaderDatabase, LiEntryPlugIn,
                LiEntryPlugInDataBase};
    }
    void SetUp() override
    {
        // The base set-up comes first; the log function is registered on top of it, and a failure
        // there ends the set-up.
        PlugInTest::SetUp();
        ASSERT_EQ(VmTestLogRegister(), 0u);
    }
    void TearDown() override
    {
        // The prototype goes before the base tear-down. It is null in tests that never called
        // Prototype().
        LiShaderPrototypeDestroyInstance(m_prototype);
        PlugInTest::TearDown();
        // Catches a test that created an instance and did not end it, since the module would still
        // be counted as loaded.
        EXPECT_EQ(RlVmModulesLoaded(), 0u);
    }

    // A prototype record with parameters "base colour" (0.25), "hidden one"
    // (flag 0x8), "absent" (no global), and uniforms "base colour" and
    // "gloss". It is laid out here rather than defined: a definition
    // withdraws the flagged parameter, which the gate must skip in any
    // prototype it is handed.
    LtShaderPrototype Prototype()
    {
        // Made once per test; later calls return the same record, which TearDown destroys.
        if (m_prototype)
            return m_prototype;
        m_prototype = LiShaderPrototypeCreateInstance();
        EXPECT_NE(m_prototype, nullptr);
        const struct
        {
            const char *name;
            LtNat32 flags;
            double fallback;
        } parameters[] = {{"base colour", 0x1, 0.25}, {"hidden one", 0x9, 0.5}, {"absent", 0x1, 0.75}},
          uniforms[] = {{"base colour", 0x101, 0}, {"gloss", 0x101, 0}};
        RlCollection *made[2] = {LiCollectionCreate("_params"), LiCollectionCreate("_uniforms")};
        // List 0 is the parameters and list 1 the uniforms, in step with made[]. The range is a
        // temporary vector, which the loop keeps alive until it ends.
        for (int list = 0; list < 2; ++list)
            for (const auto &d : list == 0 ? std::vector(std::begin(parameters), std::end(parameters))
                                           : std::vector(std::begin(uniforms), std::end(uniforms))) {
                // The flags 0x9 of "hidden one" are the 0x1 of the other parameters plus the 0x8
                // that makes the gate skip it.
                const LtData fallback = RlDataReal(d.fallback);
                RlParameter *definition = nullptr;
                EXPECT_EQ(LiParameterCreate(d.flags, LtTypeDouble, 0, d.name, &fallback, 1, 0, &definition),
                          0u);
                EXPECT_EQ(LiCollectionAddElement(made[list], definition), 0u);
            }
        const LtData parameterList = RlDataPointer(made[0]), uniformList = RlDataPointer(made[1]);
        EXPECT_EQ(LiShaderPrototypeSetArg(m_prototype, "RLD:parameters", nullptr, &parameterList), 0u);
        EXPECT_EQ(LiShaderPrototypeSetArg(m_prototype, "RLD:uniforms", nullptr, &uniformList), 0u);
        return m_prototype;
    }

    // Creates the instance for data through kind 1 and stores it there.
    void Create(ShaderDataBlock &data, LtShaderPrototype prototype)
    {
        // Kind 1 takes the prototype as its first argument, where most other kinds take the data
        // block.
        LtData args[4] = {RlDataPointer(prototype)};
        LtData out[2] = {};
        // A failed assertion returns from this helper but does not stop the test that called it;
        // the block then keeps its null instance values.
        ASSERT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 1, args, out), 0u);
        // The call does not see the data block, so its outputs are stored here: the interpreter
        // instance in value 0 and the binding table in value 2, where the later kinds look for
        // them.
        data.instance[0] = out[0];
        data.instance[2] = out[1];
        // Three arguments and two uniforms match the lists made by Prototype().
        data.arguments.assign(3, RlDataReal(0));
        data.uniforms.assign(2, RlDataReal(0));
    }
    // Counterpart of Create: kind 4 runs the module's terminate function, frees the table and
    // clears both stored values. Tests that create an instance must reach it, or the count in
    // TearDown is not zero.
    void End(ShaderDataBlock &data)
    {
        LtData args[4] = {RlDataPointer(&data)};
        EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 4, args, nullptr), 0u);
    }
    // For the kinds that need nothing but the data block. Kinds 0, 5, 7 and 8 take more arguments,
    // so tests that expect them to work build their own lists.
    LtStatus Call(LtNat32 kind, ShaderDataBlock &data)
    {
        LtData args[4] = {RlDataPointer(&data)};
        return LiRunTimeInterpCallFunction(m_code.Code(), kind, args, nullptr);
    }

    LtShaderPrototype m_prototype = nullptr;
    // The order gives the global numbers: "base_colour" is 0 and "base~colour" is 1. "absent" and
    // "gloss" have no entry, so they must stay unbound. Changes to this shader count only for
    // instances created afterwards.
    VmTestShader m_code{.globals = {"base_colour", "base~colour", "hidden_one", "$flags"},
                        .functions = {0, 1, 2, 3, 4, 5, 6, 7, 8}};
};

TEST_F(InterpCallTest, InitialiseBindsParametersWithUnderscoresAndUniformsByTheirOwnName)
{
    ShaderDataBlock data;
    Create(data, Prototype());
    ASSERT_NE(data.instance[0].value.ptr, nullptr);
    auto *table = static_cast<const LtNat32 *>(data.instance[2].value.ptr);
    ASSERT_NE(table, nullptr);
    // N = 3, M = 2; "base colour" -> global 0; the flagged and the absent
    // parameter stay unbound; uniform "base colour" -> global 1; "gloss" none.
    const std::vector<LtNat32> expected{3, 2, 0, kRlUnbound, kRlUnbound, 1, kRlUnbound};
    // The table is the two counts, then one global number for each parameter, then one for each
    // uniform: 2 + 3 + 2 = 7 words.
    EXPECT_EQ(std::vector<LtNat32>(table, table + 7), expected);
    void *vm = data.instance[0].value.ptr;
    // Binding a parameter also writes its default of 0.25 into the global. "hidden_one" exists in
    // the module but stays null because its parameter is flagged, and a bound uniform gets no
    // start value.
    EXPECT_EQ(VmTestGlobal(vm, "base_colour").value.d, 0.25);
    EXPECT_EQ(VmTestGlobal(vm, "hidden_one").type, LtTypeNull);
    EXPECT_EQ(VmTestGlobal(vm, "base colour").type, LtTypeNull);
    EXPECT_EQ(VmTestLog(), std::vector<std::string>{"$initialise"});
    End(data);
}

TEST_F(InterpCallTest, PrototypeWithoutParametersOrUniformsGetsNoTable)
{
    ShaderDataBlock data;
    Create(data, TestShaderDefine(0x50001, "bare", 1, {}));
    EXPECT_NE(data.instance[0].value.ptr, nullptr);
    EXPECT_EQ(data.instance[2].value.ptr, nullptr);
    End(data);
}

TEST_F(InterpCallTest, FailedInitialiseGivesNullOutputsAndLeavesNoInstance)
{
    struct Case
    {
        bool broken;
        std::vector<LtNat32> faulting;
        LtStatus expected;
    } cases[] = {{true, {}, 0x40000022}, {false, {kVmTestInitialise}, 0x40000022}};
    LtShaderPrototype prototype = Prototype();
    for (const Case &c : cases) {
        // Both settings are assigned in every round so that the first case's broken module does
        // not carry over into the second, where the module loads but its initialise function
        // faults.
        m_code.broken = c.broken;
        m_code.faulting = c.faulting;
        LtData args[4] = {RlDataPointer(prototype)};
        // Filled with a number first, so the null pointers checked below must have been written by
        // the failing call.
        LtData out[2] = {RlDataNat32(7), RlDataNat32(7)};
        EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 1, args, out), c.expected);
        EXPECT_EQ(out[0].type, LtTypeGenericPtr);
        EXPECT_EQ(out[0].value.ptr, nullptr);
        EXPECT_EQ(out[1].value.ptr, nullptr);
        // Checked inside the loop, so a module left behind is tied to the case that left it.
        EXPECT_EQ(RlVmModulesLoaded(), 0u);
    }
}

TEST_F(InterpCallTest, EvaluateRunsFunctionOneOnlyForStateWordZero)
{
    struct Case
    {
        LtNat32 state;
        bool hasOne;
        // State 0 picks function 1 and falls back to function 0 when the module has no function 1.
        // State 4 picks function 0 even though function 1 is there.
        const char *called;
    } cases[] = {{0, true, "1"}, {0, false, "0"}, {4, true, "0"}};
    for (const Case &c : cases) {
        m_code.functions = c.hasOne ? std::vector<LtNat32>{0, 1} : std::vector<LtNat32>{0};
        ShaderDataBlock data;
        Create(data, Prototype());
        data.mode = static_cast<int32_t>(c.state);
        // Drops the "$initialise" entry logged by Create, leaving just the evaluated function.
        VmTestLog().clear();
        RlShaderGlobals globals{};
        int vertex = 0;
        // Kind 0 has its own order: a number, the shader globals, the data block in third place,
        // and the vertex.
        LtData args[4] = {RlDataNat32(0), RlDataPointer(&globals), RlDataPointer(&data),
                          RlDataPointer(&vertex)};
        EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 0, args, nullptr), 0u);
        EXPECT_EQ(VmTestLog(), std::vector<std::string>{c.called}) << c.state << c.hasOne;
        void *vm = data.instance[0].value.ptr;
        EXPECT_EQ(VmTestGlobal(vm, "$shader_globals").value.ptr, &globals);
        EXPECT_EQ(VmTestGlobal(vm, "$vertex").value.ptr, &vertex);
        End(data);
    }
}

TEST_F(InterpCallTest, EvaluateWithoutVertexLeavesItUnset)
{
    ShaderDataBlock data;
    Create(data, Prototype());
    RlShaderGlobals globals{};
    // The last argument is an empty record, not a pointer record, and "$vertex" must then keep its
    // null type.
    LtData args[4] = {RlDataNat32(0), RlDataPointer(&globals), RlDataPointer(&data), LtData{}};
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 0, args, nullptr), 0u);
    EXPECT_EQ(VmTestGlobal(data.instance[0].value.ptr, "$vertex").type, LtTypeNull);
    End(data);
}

TEST_F(InterpCallTest, EntryKindsCallTheirFunctionNumbers)
{
    // Kinds and function numbers do not run in step: kind 3 runs function 6, while 9 and 10 run 4
    // and 5. Every pair is therefore spelled out, and one instance serves them all.
    const std::pair<LtNat32, const char *> cases[] = {{3, "6"}, {9, "4"}, {10, "5"}, {11, "7"}, {12, "8"}};
    ShaderDataBlock data;
    Create(data, Prototype());
    for (auto [kind, number] : cases) {
        VmTestLog().clear();
        EXPECT_EQ(Call(kind, data), 0u);
        EXPECT_EQ(VmTestLog(), std::vector<std::string>{number}) << kind;
    }
    End(data);
    // An entry the module has without a body runs nothing.
    m_code.functions = {0};
    ShaderDataBlock lacking;
    Create(lacking, Prototype());
    VmTestLog().clear();
    // A missing function is no error: the call answers 0 and logs nothing.
    EXPECT_EQ(Call(3, lacking), 0u);
    EXPECT_TRUE(VmTestLog().empty());
    End(lacking);
}

TEST_F(InterpCallTest, FlagWordsSetAndReadAndWordEightIsRefused)
{
    ShaderDataBlock data;
    LtNat32 value = 0x77;
    // Kind 5 takes the data block, 1 to set or 0 to read, the word number, and the address of the
    // value. It works on the block alone, so no instance is created here.
    LtData set[4] = {RlDataPointer(&data), RlDataNat32(1), RlDataNat32(3), RlDataPointer(&value)};
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 5, set, nullptr), 0u);
    EXPECT_EQ(data.flags[3], 0x77u);
    data.flags[7] = 0x1234;
    LtData get[4] = {RlDataPointer(&data), RlDataNat32(0), RlDataNat32(7), RlDataPointer(&value)};
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 5, get, nullptr), 0u);
    EXPECT_EQ(value, 0x1234u);

    for (LtNat32 flag : {0u, 1u}) {
        LtData bad[4] = {RlDataPointer(&data), RlDataNat32(flag), RlDataNat32(8), RlDataPointer(&value)};
        EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 5, bad, nullptr), kBad);
        // The largest word number would be -1 if taken as signed and would slip past a plain "less
        // than 8" test, so it is tried as well as 8.
        LtData huge[4] = {RlDataPointer(&data), RlDataNat32(flag), RlDataNat32(0xFFFFFFFF),
                          RlDataPointer(&value)};
        EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 5, huge, nullptr), kBad);
    }
    EXPECT_EQ(value, 0x1234u);
    // Compares all eight words, so a refused call that wrote to a neighbouring word would show.
    const LtNat32 expected[8] = {0, 0, 0, 0x77, 0, 0, 0, 0x1234};
    EXPECT_EQ(std::vector<LtNat32>(data.flags, data.flags + 8), std::vector<LtNat32>(expected, expected + 8));
}

TEST_F(InterpCallTest, FlagsKindSetsTheFlagsGlobalThenRunsFunctionTwo)
{
    ShaderDataBlock data;
    Create(data, Prototype());
    data.flags[3] = 0x44;
    // Eight different nonzero values, so that any word copied into the data's flags would be
    // noticed.
    const LtNat32 program[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    void *vm = data.instance[0].value.ptr;
    ASSERT_EQ(VmTestGlobalSet(vm, "$flags", RlDataPointer(const_cast<LtNat32 *>(program))), 0u);
    VmTestLog().clear();
    EXPECT_EQ(Call(2, data), 0u);
    // A module's global holds no host address: the words the test pointed
    // it at are not copied, and the data's flag words stay as they were.
    const LtNat32 expected[8] = {0, 0, 0, 0x44, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<LtNat32>(data.flags, data.flags + 8), std::vector<LtNat32>(expected, expected + 8));
    // The call has replaced the pointer set above with a null pointer of the generic pointer type,
    // and function 2 has still run.
    const LtData flags = VmTestGlobal(vm, "$flags");
    EXPECT_EQ(flags.type, LtTypeGenericPtr);
    EXPECT_EQ(flags.value.ptr, nullptr);
    EXPECT_EQ(VmTestLog(), std::vector<std::string>{"2"});
    End(data);
}

TEST_F(InterpCallTest, FlagsKindWithoutFlagsGlobalAnswersAndCallsNothing)
{
    // Has to be changed before Create, which builds the module from it.
    m_code.globals = {"base_colour"};
    ShaderDataBlock data;
    Create(data, Prototype());
    VmTestLog().clear();
    // The answer is a plain 2, not kBad, and function 2 is not run although the module has it.
    EXPECT_EQ(Call(2, data), 2u);
    EXPECT_TRUE(VmTestLog().empty());
    End(data);
}

TEST_F(InterpCallTest, TerminateWithoutTableStillCallsTerminateAndDestroys)
{
    ShaderDataBlock data;
    Create(data, TestShaderDefine(0x50001, "bare", 1, {}));
    // One module before End and none after it shows that kind 4 destroys the instance even when
    // there is no table to free.
    ASSERT_EQ(RlVmModulesLoaded(), 1u);
    VmTestLog().clear();
    End(data);
    EXPECT_EQ(VmTestLog(), std::vector<std::string>{"$terminate"});
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
    EXPECT_EQ(data.instance[0].value.ptr, nullptr);
}

TEST_F(InterpCallTest, TerminateFreesTheTableAndClearsIt)
{
    ShaderDataBlock data;
    Create(data, Prototype());
    // Makes sure there was a table, since the null check after End would otherwise prove nothing.
    ASSERT_NE(data.instance[2].value.ptr, nullptr);
    End(data);
    // The table is kit memory: a leak or a double free would show here
    // under the address sanitiser.
    EXPECT_EQ(data.instance[2].value.ptr, nullptr);
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
}

TEST_F(InterpCallTest, CopyUniformsRunsFunctionThreeAndCopiesBoundUniformsOnly)
{
    ShaderDataBlock data;
    Create(data, Prototype());
    void *vm = data.instance[0].value.ptr;
    void *handle = nullptr;
    auto byNumber = reinterpret_cast<LtVmGlobalByNumberFunc>(LiCallBackGet(0x9A000C));
    auto set = reinterpret_cast<LtVmGlobalSetFunc>(LiCallBackGet(0x9A0010));
    // Global 1 is the one uniform 0 is bound to, so writing it here stands in for a result
    // computed by the module.
    ASSERT_EQ(byNumber(vm, 1, &handle), 0u);
    const LtData uniform = RlDataReal(0.875);
    ASSERT_EQ(set(handle, &uniform), 0u);
    // Uniform 1, "gloss", is unbound; the -1 must survive the copy.
    data.uniforms[1] = RlDataReal(-1);
    VmTestLog().clear();
    EXPECT_EQ(Call(6, data), 0u);
    EXPECT_EQ(VmTestLog(), std::vector<std::string>{"3"});
    EXPECT_EQ(data.uniforms[0].value.d, 0.875);
    EXPECT_EQ(data.uniforms[1].value.d, -1.0);
    End(data);
}

TEST_F(InterpCallTest, CopyUniformsStopsWhenFunctionThreeFails)
{
    // Function 3 does not run during Create, so the instance is still made and the fault waits for
    // kind 6.
    m_code.faulting = {3};
    ShaderDataBlock data;
    Create(data, Prototype());
    void *handle = nullptr;
    auto byNumber = reinterpret_cast<LtVmGlobalByNumberFunc>(LiCallBackGet(0x9A000C));
    auto set = reinterpret_cast<LtVmGlobalSetFunc>(LiCallBackGet(0x9A0010));
    ASSERT_EQ(byNumber(data.instance[0].value.ptr, 1, &handle), 0u);
    const LtData uniform = RlDataReal(0.875);
    ASSERT_EQ(set(handle, &uniform), 0u);
    VmTestLog().clear();
    EXPECT_EQ(Call(6, data), 0x40000022u);
    // Function 3 was entered and logged before it failed. The global already holds 0.875, so a
    // copy made despite the failure would replace the 0.0 that Create stored.
    EXPECT_EQ(VmTestLog(), std::vector<std::string>{"3"});
    EXPECT_EQ(data.uniforms[0].value.d, 0.0);
    End(data);
}

TEST_F(InterpCallTest, ArgumentsSetAndReadAndOnlyBoundParametersReachGlobals)
{
    ShaderDataBlock data;
    Create(data, Prototype());
    void *vm = data.instance[0].value.ptr;
    LtData value = RlDataReal(0.125);
    // Kind 8 takes the data block, the argument number and the address of the value. It stores the
    // value in the block and, for a bound parameter, in the global too.
    LtData bound[4] = {RlDataPointer(&data), RlDataNat32(0), RlDataPointer(&value)};
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 8, bound, nullptr), 0u);
    EXPECT_EQ(data.arguments[0].value.d, 0.125);
    EXPECT_EQ(VmTestGlobal(vm, "base_colour").value.d, 0.125);

    LtData other = RlDataReal(0.625);
    // Argument 1 belongs to the flagged "hidden one": the block takes the value, but the global
    // stays null.
    LtData unbound[4] = {RlDataPointer(&data), RlDataNat32(1), RlDataPointer(&other)};
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 8, unbound, nullptr), 0u);
    EXPECT_EQ(data.arguments[1].value.d, 0.625);
    EXPECT_EQ(VmTestGlobal(vm, "hidden_one").type, LtTypeNull);

    LtData out{};
    // Kind 7 reads from the block, so an unbound argument can be read back too.
    LtData read[4] = {RlDataPointer(&data), RlDataNat32(1), RlDataPointer(&out)};
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 7, read, nullptr), 0u);
    EXPECT_EQ(out.value.d, 0.625);

    // Argument numbers past the data's arguments change nothing.
    for (LtNat32 kind : {7u, 8u}) {
        // The block has arguments 0 to 2, so 3 is the first number past them. The answer is the
        // bare 18, which is 0x12, without the high bit that kBad carries.
        LtData past[4] = {RlDataPointer(&data), RlDataNat32(3), RlDataPointer(&value)};
        EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), kind, past, nullptr), 18u);
    }
    EXPECT_EQ(data.arguments.size(), 3u);
    EXPECT_EQ(data.arguments[2].value.d, 0.0);
    End(data);
}

TEST_F(InterpCallTest, BadCallsAreRefusedBeforeAnythingRuns)
{
    ShaderDataBlock data;
    LtData args[4] = {RlDataPointer(&data)};
    LtData out[2] = {};
    // An empty record and a pointer record holding null are different inputs, and both are tried.
    LtData noData[4] = {};
    LtData noPrototype[4] = {RlDataPointer(nullptr)};
    EXPECT_EQ(LiRunTimeInterpCallFunction(nullptr, 3, args, nullptr), kBad);
    // Kinds end at 12, so 13 is the first one refused; the largest value covers the far end.
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 13, args, nullptr), kBad);
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 0xFFFFFFFF, args, nullptr), kBad);
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 3, nullptr, nullptr), kBad);
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 1, noPrototype, out), kBad);
    EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), 1, noPrototype, nullptr), kBad);
    // Kind 1 is left out because it takes a prototype, and its null cases are covered just above.
    for (LtNat32 kind = 0; kind <= 12; ++kind)
        if (kind != 1) {
            EXPECT_EQ(LiRunTimeInterpCallFunction(m_code.Code(), kind, noData, nullptr), kBad) << kind;
        }
    // Data without an instance: the read fails before anything is called.
    EXPECT_EQ(Call(3, data), kBad);
    EXPECT_TRUE(VmTestLog().empty());
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
}

// Without the interpreter only the data exchanges (kinds 5, 7, 8) work.
class InterpAbsentTest : public PlugInTest
{};

TEST_F(InterpAbsentTest, OnlyDataKindsWorkWithoutTheInterpreter)
{
    VmTestShader code;
    ShaderDataBlock data;
    // Create needs the interpreter, so the argument count is set by hand; one value makes argument
    // 0 the only valid one.
    data.arguments.assign(1, RlDataReal(0));
    LtData args[4] = {RlDataPointer(&data)};
    for (LtNat32 kind : {0u, 2u, 3u, 4u, 6u, 9u, 10u, 11u, 12u})
        EXPECT_EQ(LiRunTimeInterpCallFunction(code.Code(), kind, args, nullptr), kBad) << kind;
    // Kind 1 is tried apart from the loop because it needs somewhere to put its outputs.
    LtData out[2] = {};
    EXPECT_EQ(LiRunTimeInterpCallFunction(code.Code(), 1, args, out), kBad);
    LtNat32 value = 5;
    LtData set[4] = {RlDataPointer(&data), RlDataNat32(1), RlDataNat32(2), RlDataPointer(&value)};
    EXPECT_EQ(LiRunTimeInterpCallFunction(code.Code(), 5, set, nullptr), 0u);
    EXPECT_EQ(data.flags[2], 5u);
    LtData arg = RlDataReal(2.5);
    LtData setArg[4] = {RlDataPointer(&data), RlDataNat32(0), RlDataPointer(&arg)};
    // The block has neither an instance nor a binding table, yet setting an argument succeeds and
    // changes the block alone.
    EXPECT_EQ(LiRunTimeInterpCallFunction(code.Code(), 8, setArg, nullptr), 0u);
    EXPECT_EQ(data.arguments[0].value.d, 2.5);
    EXPECT_EQ(RlVmModulesLoaded(), 0u);
}

} // namespace
