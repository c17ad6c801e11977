// The database's interpreter stubs: their registration, and the checks of
// the words interpreted code hands over.
#include "VmTestProgram.h"
#include "ShaderDbFixture.h"
#include "ss_vmstb.h"

#include <algorithm>
#include <cstring>

// Declared by hand at global scope, because inside the unnamed namespace it would name a different
// function. The signature has to be kept in step with the definition.
const RlVmTableRow *RlShaderDbInterpreterTable(size_t *count);

namespace
{

class ShaderStubTest : public ShaderDbTest
{
protected:
    void InstallMore() override { ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u); }
    void TearDown() override
    {
        // The program ends while the database is still up, since its handles refer to shaders that
        // live there.
        program.End();
        ShaderDbTest::TearDown();
    }
    LtNat32 Key(LtShader shader)
    {
        return program.Handles().Add(shader, RlVmHandles::Kind<_LtShader>(), nullptr);
    }
    VmTestProgram program;
};

TEST_F(ShaderStubTest, EveryNameIsRegisteredOnce)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderDbInterpreterTable(&count);
    ASSERT_EQ(count, 66u);
    size_t found = 0;
    // Counts the registered names by prefix, plus the one entry name that has neither prefix.
    // Finding 66, the size of the table, means that no row was left out and that no name with
    // these prefixes came from elsewhere.
    for (const auto &[name, stub] : VmTestNames())
        if (std::strncmp(name.c_str(), "LiShader", 8) == 0 || name == "LiEntryShaderDatabase" ||
            std::strncmp(name.c_str(), "LiMaterial", 10) == 0)
            ++found;
    EXPECT_EQ(found, 66u);
    // A strict less-than between neighbours proves two things at once: the rows are sorted by
    // name, and no name occurs twice, since equal names would compare as 0. A new row has to go in
    // at its sorted place.
    for (size_t i = 1; i < count; ++i)
        EXPECT_LT(std::strcmp(rows[i - 1].name, rows[i].name), 0) << rows[i].name;
    // Starting the database again registers nothing.
    size_t before = VmTestNames().size();
    LtData start{};
    // Code 10 asks the module's entry for its start function, which comes back in the value and is
    // called on the next line as a second start would call it.
    LiEntryShaderDatabase(10, &start);
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(start.value.func)(), 0u);
    EXPECT_EQ(VmTestNames().size(), before);
}

TEST_F(ShaderStubTest, RefusedNamesCallNothing)
{
    LtNat32 name = program.PutText("glass");
    struct Case
    {
        const char *function;
        std::vector<LtData> arguments;
    } cases[] = {
        {"LiShaderClassCreate", {VmWord(0x700001), VmWord(name)}},
        {"LiEntryShaderDatabase", {VmWord(4), VmWord(program.Place(56))}},
        {"LiShaderPrototypeRegister", {VmWord(4000)}},
        {"LiShaderPrototypeUnregister", {VmWord(4000)}},
        {"LiShaderSetEntry", {VmWord(2), VmWord(program.Place(56))}},
        {"LiShaderIncrementReferenceCount", {VmWord(4000)}},
        {"LiShaderExport", {VmWord(4000)}},
    };
    // A refusal shows twice, as the status of the call and as the word left in the result. The
    // result starts at zero, so a stub that wrote nothing would fail the second check.
    for (const Case &c : cases) {
        LtData result{};
        EXPECT_EQ(program.Call(c.function, c.arguments, &result), 0x20000012u) << c.function;
        EXPECT_EQ(result.value.n32, 0x20000012u) << c.function;
    }
    // The first case tried to create this class; that it still has no name shows the refusal came
    // before any effect.
    EXPECT_EQ(RlShaderClassName(0x700001), nullptr);
}

TEST_F(ShaderStubTest, WordsAreCheckedBeforeTheCall)
{
    ASSERT_EQ(FakeShaderMatte(), 0u);
    // Its default is a text at a host address, used near the end to see what the getter hands to
    // the program.
    ASSERT_EQ(FakeShaderConstruct(
                  {.shaderClass = 0x50001, .name = "texts", .arguments = {{"file", RlDataText("a")}}}),
              0u);
    LtData created{};
    // This call answers with the new key itself, so status and result must be equal. The check
    // against kRlVmFirstKey then tells a key from a failure.
    ASSERT_EQ(program.Call("LiShaderCreate", {VmWord(0x50002), VmWord(program.PutText("matte"))}, &created),
              created.value.n32);
    LtNat32 shader = created.value.n32;
    ASSERT_GE(shader, kRlVmFirstKey);
    LtNat32 diffuse = program.PutText("diffuse");
    // One value of each sort: the real carries no address and is accepted, while the text, the
    // pointer and the shader would carry a host address out of program memory and are refused.
    LtData real = Real(0.25), text = RlDataText("host"), pointer = RlDataPointer(&real), shaderValue{};
    shaderValue.type = LtTypeShader;
    LtNat32 realAt = program.Put(real), textAt = program.Put(text), pointerAt = program.Put(pointer),
            shaderAt = program.Put(shaderValue), out = program.Place(sizeof(LtData));
    LtData setupMade{};
    ASSERT_EQ(program.Call("LiShaderAutoSetupCreate", {}, &setupMade), setupMade.value.n32);
    LtNat32 setup = setupMade.value.n32;
    ASSERT_GE(setup, kRlVmFirstKey);
    // A plain value whose bits a stray program chose: read as the buffer
    // or the style shader it would be a host address.
    LtData forged{};
    forged.type = LtTypeNat32;
    forged.value.n32 = 0x3f0000;
    LtNat32 forgedAt = program.Put(forged);
    // The last four bytes of the arena are filled with letters, so a text starting here meets no
    // terminating zero before the memory ends.
    LtNat32 unterminated = program.ArenaSize() - 4;
    std::memset(program.Host(unterminated), 'x', 4);
    // The rows vary one word at a time: a missing argument, a value that starts 8 bytes before the
    // arena's end and so does not fit, a key that was not handed out (shader + 1), a plain small
    // number as a key, and an output place off its alignment (out + 1). The forged number passes
    // as argument 2 of the set-up record but is refused as arguments 1 and 5.
    struct Case
    {
        const char *function;
        std::vector<LtData> arguments;
        LtStatus status;
    } cases[] = {
        {"LiShaderSetArg", {VmWord(shader), VmWord(diffuse), VmWord(realAt)}, 0},
        {"LiShaderSetArg", {VmWord(shader), VmWord(diffuse)}, 0x20000012},
        {"LiShaderSetArg", {VmWord(shader), VmWord(diffuse), VmWord(textAt)}, 0x20000012},
        {"LiShaderSetArg", {VmWord(shader), VmWord(diffuse), VmWord(pointerAt)}, 0x20000012},
        {"LiShaderSetArg", {VmWord(shader), VmWord(diffuse), VmWord(shaderAt)}, 0x20000012},
        {"LiShaderSetArg", {VmWord(shader), VmWord(unterminated), VmWord(realAt)}, 0x20000012},
        {"LiShaderSetArg", {VmWord(shader), VmWord(diffuse), VmWord(program.ArenaSize() - 8)}, 0x20000012},
        {"LiShaderSetArg", {VmWord(shader + 1), VmWord(diffuse), VmWord(realAt)}, 0x20000012},
        {"LiShaderSetArg", {VmWord(3), VmWord(diffuse), VmWord(realAt)}, 0x20000012},
        {"LiShaderGetArg", {VmWord(shader), VmWord(diffuse), VmWord(out)}, 0},
        {"LiShaderGetArg", {VmWord(shader), VmWord(diffuse), VmWord(out + 1)}, 0x20000012},
        {"LiShaderCompare", {VmWord(shader), VmWord(shader), VmWord(out), VmWord(out)}, 0x20000012},
        {"LiShaderEnquire", {VmWord(shader), VmWord(out), VmWord(out), VmWord(0), VmWord(0)}, 0x20000012},
        {"LiShaderCreate", {VmWord(0x50002), VmWord(program.ArenaSize())}, 0x20000012},
        {"LiShaderAutoSetupSetArg", {VmWord(setup), VmWord(2), VmWord(forgedAt)}, 0},
        {"LiShaderAutoSetupSetArg", {VmWord(setup), VmWord(1), VmWord(forgedAt)}, 0x20000012},
        {"LiShaderAutoSetupSetArg", {VmWord(setup), VmWord(5), VmWord(forgedAt)}, 0x20000012},
    };
    // The order of the rows matters. The first sets diffuse to 0.25, the refused ones after it
    // must not change it, and the later LiShaderGetArg row copies it to out, where it is read
    // after the loop.
    for (const Case &c : cases) {
        LtData result{};
        EXPECT_EQ(program.Call(c.function, c.arguments, &result), c.status) << c.function;
    }
    EXPECT_DOUBLE_EQ(program.Get<LtData>(out).value.d, 0.25);
    // A key of another kind of object is refused too.
    LtNat32 other = program.Handles().Add(&real, RlVmHandles::Kind<RlShaderAutoSetup>(), nullptr);
    LtData result{};
    EXPECT_EQ(program.Call("LiShaderReset", {VmWord(other)}, &result), 0x20000012u);
    // A text handed back has its host address cleared.
    LtData made{};
    program.Call("LiShaderCreate", {VmWord(0x50001), VmWord(program.PutText("texts"))}, &made);
    ASSERT_EQ(program.Call("LiShaderGetArg",
                           {VmWord(made.value.n32), VmWord(program.PutText("file")), VmWord(out)}, &result),
              0u);
    EXPECT_EQ(program.Get<LtData>(out).type, static_cast<LtNat32>(LtTypeString));
    EXPECT_EQ(program.Get<LtData>(out).value.ptr, nullptr);
    // Destroying drops the key.
    EXPECT_EQ(program.Call("LiShaderDestroy", {VmWord(shader)}, &result), 0u);
    // The same key again must be refused, not lead to a second destruction of the shader.
    EXPECT_EQ(program.Call("LiShaderDestroy", {VmWord(shader)}, &result), 0x20000012u);
    EXPECT_EQ(program.Call("LiShaderGetId", {VmWord(shader)}, &result), 0x20000012u);
}

// Leaves InstallMore as the base has it, so the virtual machine module is not installed in this
// test.
class ShaderNoInterpreterTest : public ShaderDbTest
{};

TEST_F(ShaderNoInterpreterTest, StartWithoutAnInterpreterRegistersNothing)
{
    LtData start{};
    LiEntryShaderDatabase(10, &start);
    // A missing interpreter is no error: the start still answers 0 and simply leaves the list of
    // names empty.
    EXPECT_EQ(reinterpret_cast<LtStepFunc>(start.value.func)(), 0u);
    EXPECT_TRUE(VmTestNames().empty());
}

} // namespace

// Stands between the two namespace blocks for the sake of its linkage: inside either it would
// declare a new function local to this test.
bool RlSystemInterpreterAllows(const char *name);

namespace
{

TEST_F(ShaderStubTest, AllowListAndTableAgree)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlShaderDbInterpreterTable(&count);
    size_t allowed = 0;
    // One copy is kept for the whole loop, so that begin() and end() belong to the same container
    // and the iterators stay valid.
    const auto names = VmTestNames();
    for (size_t i = 0; i < count; ++i) {
        bool allows = RlSystemInterpreterAllows(rows[i].name);
        // The allow list and the table must say the same of each name: an allowed one has a stub,
        // any other has a null stub.
        EXPECT_EQ(allows, rows[i].stub != nullptr) << rows[i].name;
        allowed += allows;
        auto registered = std::find_if(names.begin(), names.end(),
                                       [&](const auto &entry) { return entry.first == rows[i].name; });
        ASSERT_NE(registered, names.end()) << rows[i].name;
        // A name that is not allowed is still registered, but under RlVmRefuse, so a program
        // calling it gets a refusal. Of the 66 rows 40 are allowed, which leaves 26 refused.
        // Allowing one more means changing the list, the stub and the count together.
        EXPECT_EQ(registered->second, reinterpret_cast<LtFunc>(allows ? rows[i].stub : RlVmRefuse))
            << rows[i].name;
    }
    EXPECT_EQ(allowed, 40u);
}

} // namespace
