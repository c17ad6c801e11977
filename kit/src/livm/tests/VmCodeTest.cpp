// The assembler's round trip, the decoder's refusals and the loader's
// checks of damaged and cut images.
#include "VmTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

// A module using every operand form, note kind, global kind and an entry
// without a body.
const char *kEveryForm = R"(
import twice
constant 01020304
constant -
global count 1 7
global half 34 65535
global byte 45 200
global ratio 4 0.25
global colour 7 0.5 0.25 1
global corners 44 1 2 3 4 5 6
global title 10 "a \"quoted\" title"
global none 10 ""
global ints 23 3 1 2 3
global reals 26 2 1.5 -2.5
global shorts 37 2 1 65535
global bytes 47 3 9 8 7
global slots 32 3
global records 30 2
global pointer 12
global data 28
function empty 1 absent
function main 4 8
top:
  Note.1 0 cafe
  Note.1 1 5 583 2 00
  Note.1 1 0 584 1 4 -
  NoteData.2 9 beef
  PushInt.121
  Switch.496 @done 7 @top 9 @done
  JumpIfTrueF.9 @done
  JumpIfFalse.18 @top
  JumpTo.6 @done
  CounterSet.87 10
  CounterSet.93 70000
  CounterFromTop.91
  CounterDown.100 @done
  CounterDown.104 @top
  CounterStepDown.105 3 @done
  CounterUp.110 1000 @top
  PushInt.137 5
  PushReal.138 0.10000000000000001
  PushReal.144 -3
  PushReal.145 4
  ArgConst.454 -5
  ArgConst.457 250
  ArgConst.455 -30000
  ArgConst.458 60000
  CallBegin.453 16 0
  FillConst2.382 7 100
  GlobalStorage.584 3 8
  StoreConst.227 -1e+300
  NativeArgConst.484 2.5
  CallNative.475 0
done:
  Stop.112
end
)";

TEST(VmAssembler, DisassembledTextAssemblesToTheSameBytes)
{
    std::vector<uint8_t> first = Assembled(kEveryForm);
    std::string text, error;
    ASSERT_TRUE(VmDisassemble(first, text, error)) << error;
    std::vector<uint8_t> second;
    ASSERT_TRUE(VmAssemble(text, second, error)) << error << "\n" << text;
    // Bytes are compared, not texts, so the disassembler may spell labels and numbers in its own
    // way as long as the image is the same.
    EXPECT_EQ(first, second) << text;
    // The image's first word is its length.
    uint32_t length;
    std::memcpy(&length, first.data(), 4);
    EXPECT_EQ(length, first.size());
}

TEST(VmAssembler, ProgramRoundTripsThroughFiles)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("vmasm-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the assembler program opens it.
        std::ofstream(dir / "a.vms") << kEveryForm;
    }
    auto run = [&](const std::string &args) {
        return std::system((std::string(ZURTKIT_VMASM) + " " + args).c_str());
    };
    ASSERT_EQ(run((dir / "a.vms").string() + " " + (dir / "a.vmi").string()), 0);
    ASSERT_EQ(run("-d " + (dir / "a.vmi").string() + " " + (dir / "b.vms").string()), 0);
    ASSERT_EQ(run((dir / "b.vms").string() + " " + (dir / "b.vmi").string()), 0);
    auto bytes = [](const fs::path &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(bytes(dir / "a.vmi"), bytes(dir / "b.vmi"));
    // The program's image must also equal the one assembled inside the test; otherwise two runs of
    // the program could agree with each other and still both differ from the library.
    EXPECT_EQ(bytes(dir / "a.vmi"), std::string(reinterpret_cast<const char *>(Assembled(kEveryForm).data()),
                                                Assembled(kEveryForm).size()));
    // Text that does not assemble writes nothing.
    {
        std::ofstream(dir / "bad.vms") << "function f 1 4\n  Bogus.999\nend\n";
    }
    EXPECT_NE(run((dir / "bad.vms").string() + " " + (dir / "bad.vmi").string() + " 2>/dev/null"), 0);
    EXPECT_FALSE(fs::exists(dir / "bad.vmi"));
    fs::remove_all(dir);
}

TEST(VmAssembler, RefusesMismatchedMnemonicsAndOperands)
{
    const struct
    {
        const char *line;
        const char *error;
    } cases[] = {
        {"PushInt.4 1", "line 2: opcode 4 is Jump"},  {"PushInt.117", "line 2: operand"},
        {"PushInt.117 1 2", "line 2: operand count"}, {"Jump.4 @nowhere", "line 2: operand"},
        {"Stop", "line 2: no opcode in \"Stop\""},    {"Nop.585", "line 2: no opcode in \"Nop.585\""},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_FALSE(VmAssemble(std::string("function f 1 4\n") + c.line + "\nend\n", image, error))
            << c.line;
        EXPECT_EQ(error, c.error) << c.line;
    }
}

TEST(VmDecoder, NoteWithAnEmbeddedGlobalAddressFillsTwoSlots)
{
    RlVmModule module = Loaded("global g 1 5\nglobal h 1 6\n" +
                               Program("  Jump.4 @after\n  Note.1 1 0 583 1 -\nafter:\n  Stop.112"));
    const RlVmFunction &fn = module.functions[0];
    // Slot 0 is the jump, 1 the note, 2 its embedded instruction and 3 the Stop, so four slots
    // come from three instructions.
    ASSERT_EQ(fn.code.size(), 4u);
    EXPECT_EQ(fn.code[1].opcode, 1u);
    EXPECT_EQ(fn.code[2].opcode, 583u);
    // Operand 1 names the second global, h; an index of 0 could not be told from a field left at
    // its zero value.
    EXPECT_EQ(fn.code[2].a, 1);
    EXPECT_TRUE(fn.embedded[2]);
    // The branch over the note counts both slots.
    EXPECT_EQ(fn.code[0].a, 3);
}

TEST(VmDecoder, ImplicitAndComputedOperands)
{
    RlVmModule module = Loaded(Program("  PushInt.120\n  PushInt.121\n  PushInt.136\n  PushInt.137 10\n"
                                       "  PushReal.139\n  PushReal.140 -1\n  PushReal.141 3\n  AddConst.242\n"
                                       "  ArgConst.454 -1\n  ArgConst.457 255\n  Stop.112"),
                               RlVmNatives(), false);
    const auto &code = module.functions[0].code;
    auto real = [&](size_t i) {
        // Both halves go through uint32_t before they are joined: a negative low half widened
        // directly would fill the upper 32 bits with ones and spoil the high half.
        uint64_t bits = static_cast<uint32_t>(code[i].a) | (uint64_t(static_cast<uint32_t>(code[i].b)) << 32);
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    };
    EXPECT_EQ(code[0].a, -1);
    EXPECT_EQ(code[1].a, 0);
    EXPECT_EQ(code[2].a, 15);
    // The operand is an exponent: 10 gives 1024. The real forms below do the same, -1 giving 0.5,
    // and 3 giving 8 less 1, which is 7.
    EXPECT_EQ(code[3].a, 1024);
    EXPECT_EQ(real(4), 1.0);
    EXPECT_EQ(real(5), 0.5);
    EXPECT_EQ(real(6), 7.0);
    EXPECT_EQ(code[7].a, 4);
    // The low bytes of -1 and 255 are the same, so this pair shows a signed operand keeping its
    // sign and an unsigned one staying positive.
    EXPECT_EQ(code[8].a, -1);
    EXPECT_EQ(code[9].a, 255);
}

TEST(VmLoader, RefusesBrokenProgramsWithTheirReason)
{
    // In the JumpTo case the target 2 exists but is the slot embedded in the note at slot 1. A
    // switch lists its default target first and then pairs of value and target, so "1 4 9" fails
    // on target 9, while "1 2" leaves a value without a target. The index cases use the first
    // index past the table, such as 512 for 512 native arguments, and a fault inside a note is
    // reported at the embedded slot, not at the note.
    const struct
    {
        std::string text;
        std::string error;
    } cases[] = {
        {Program("  Jump.4 5\n  Stop.112"),
         "function 0: jump target outside the function or between slots at slot 0"},
        {Program("  Jump.4 -1\n  Stop.112"),
         "function 0: jump target outside the function or between slots at slot 0"},
        {Program("  JumpTo.6 2\n  Note.1 1 0 583 0 -"),
         "function 0: jump target outside the function or between slots at slot 0"},
        {Program("  Switch.496 1 4 9\n  Stop.112"),
         "function 0: jump target outside the function or between slots at slot 0"},
        {Program("  CounterUp.108 5 7\n  Stop.112"),
         "function 0: jump target outside the function or between slots at slot 0"},
        {Program("  Note.1 1 0 117 5 -\n  Stop.112"), "function 0: note embeds opcode 117 at slot 0"},
        {Program("  Switch.496 1 2\n  Stop.112"), "function 0: switch table of 2 words at slot 0"},
        {"import fopen\n" + Program("  Stop.112"), "import \"fopen\" is not a native function"},
        {"global g 1 0\n" + Program("  PushInt.121\n  GlobalAddress.583 1\n  Stop.112"),
         "function 0 slot 1: global index out of range"},
        {Program("  Note.1 1 0 584 0 0 -\n  Stop.112"), "function 0 slot 1: global index out of range"},
        {"constant 00\n" + Program("  ConstantAddress.452 1\n  Stop.112"),
         "function 0 slot 0: constant index out of range"},
        {Program("  CallNative.475 0\n  Stop.112"), "function 0 slot 0: import index out of range"},
        {Program("  NativeArgAddress.495 512\n  Stop.112"),
         "function 0 slot 0: native argument index out of range"},
        {Program("  CallBegin.453 0 1\n  Call.474\n  Stop.112"),
         "function 0 slot 0: function index out of range"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Refusal(c.text), c.error) << c.text;
}

// Patches a little-endian 16-bit word of an image.
void Patch16(std::vector<uint8_t> &image, size_t at, uint16_t value)
{
    // Copies the word in the host's byte order, which is the image's order on a little-endian
    // host. The caller must leave two bytes at the offset.
    std::memcpy(image.data() + at, &value, 2);
}

std::string ParseError(const std::vector<uint8_t> &image)
{
    RlVmModule module;
    RlVmError error;
    // An empty table rather than none, so imports are resolved and the code is verified too; with
    // no table the parser would skip both.
    RlVmNatives natives;
    return RlVmModuleParse(image.data(), image.size(), &natives, module, error) ? "" : error.text;
}

TEST(VmLoader, RefusesDamagedImages)
{
    std::vector<uint8_t> good = Assembled(Program("  PushInt.121\n  Stop.112"));
    // The unpatched image must load, so each refusal below comes from its patch alone.
    ASSERT_EQ(ParseError(good), "");
    // The function table follows the empty import section; the code
    // follows the body's two header words.
    uint32_t body;
    std::memcpy(&body, good.data() + 69 + 2 + 2, 4);
    size_t code = body + 8;
    // Guards the offsets worked out above: if the image layout moves, the test stops here instead
    // of patching unrelated bytes.
    ASSERT_EQ(good[code], 121);
    {
        std::vector<uint8_t> image = good;
        // 600 lies above the last opcode, 584, so the decoder has no entry for it and refuses the
        // code before any path is walked.
        Patch16(image, code, 600);
        EXPECT_EQ(ParseError(image), "function 0: No such opcode 600 at slot 0");
    }
    {
        std::vector<uint8_t> image = good;
        image[5] = 2; // the only entry's kind
        EXPECT_EQ(ParseError(image), "no module directory");
    }
    {
        std::vector<uint8_t> image = good;
        // Directory entries are nine bytes apart from byte 15 on, so the fifth starts at 15 + 36 =
        // 51 with its kind.
        image[14 + 1 + 4 * 9] = 6; // section 8 becomes an ignored kind
        EXPECT_EQ(ParseError(image), "no section 8");
    }
    {
        std::vector<uint8_t> image = good;
        uint32_t past = static_cast<uint32_t>(image.size());
        // The second entry starts at 24, and the extra 1 steps over its kind to the 4-byte start.
        // A start equal to the image's size is the smallest one that leaves no byte to read.
        std::memcpy(image.data() + 14 + 1 + 1 * 9 + 1, &past, 4); // section 3 starts at the end
        EXPECT_EQ(ParseError(image), "section 3 past the image");
    }
    // Every cut of the image is refused.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_NE(ParseError(cut), "") << n;
    }
}

TEST(VmLoader, GlobalsHoldTheirImageValues)
{
    RlVmModule module = Loaded("global slots 32 3\nglobal p 12\nglobal after 1 42\nglobal none 10 \"\"\n"
                               "global text 10 \"ab\"\n" +
                               Program("  Stop.112"));
    ASSERT_EQ(module.globals.size(), 5u);
    const RlVmGlobal &slots = module.globals[0];
    uint32_t count;
    // The value's first word lies 8 bytes into the record, behind the type; for a counted kind it
    // holds the count.
    std::memcpy(&count, slots.storage.data() + 8, 4);
    EXPECT_EQ(count, 3u);
    // Three records of 4 zero bytes follow the value record. The image gives just the count, so
    // the loader has to make these bytes itself.
    EXPECT_EQ(slots.storage.size(), sizeof(LtData) + 12);
    EXPECT_EQ(std::vector<uint8_t>(slots.storage.begin() + sizeof(LtData), slots.storage.end()),
              std::vector<uint8_t>(12, 0));
    // A pointer global takes no bytes: the next global reads whole.
    EXPECT_EQ(module.globals[1].storage.size(), sizeof(LtData));
    uint32_t after;
    std::memcpy(&after, module.globals[2].storage.data() + 8, 4);
    // Had the loader taken bytes for the pointer before it, this value would be read from the
    // wrong place and not be 42.
    EXPECT_EQ(after, 42u);
    // An empty string adds no text bytes, not even a terminator, so its storage is the bare value
    // record.
    EXPECT_EQ(module.globals[3].storage.size(), sizeof(LtData));
    // Read as a C string, which relies on the loader keeping a terminator behind the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(module.globals[4].storage.data() + sizeof(LtData))),
              "ab");
}

} // namespace

namespace
{

// The fuzz target's seeds are our assembler's programs: each assembles to
// its seed's bytes and runs to its end.
TEST(VmAssembler, FuzzSeedsAreTheAssembledPrograms)
{
    namespace fs = std::filesystem;
    const fs::path fuzz = fs::path(ZURTKIT_SOURCE_DIR) / "src/livm/fuzz";
    // Answers 3 whatever its arguments are, which is enough here because the test checks that the
    // programs finish, not what they return. It captures nothing, so it converts to the plain
    // function pointer that Register takes.
    LtStatus (*sum)(LtData *, void *, LtData *) = [](LtData *, void *, LtData *result) -> LtStatus {
        result->type = 0;
        result->value.n32 = 3;
        return 0;
    };
    RlVmNatives natives;
    natives.Register("sum", sum);
    for (const char *name : {"loop", "calls", "memory"}) {
        std::ifstream text(fuzz / "programs" / (std::string(name) + ".vms"));
        std::ifstream seed(fuzz / "corpus/FuzzVmImage" / (std::string(name) + ".vmi"), std::ios::binary);
        ASSERT_TRUE(text && seed) << name;
        std::string source((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(seed)), std::istreambuf_iterator<char>());
        // Ties each stored seed to its source text: after a change to a program or to the
        // assembler's encoding, the two agree again once the seed is assembled anew.
        EXPECT_EQ(Assembled(source), bytes) << name;
        RlVmModule module = Loaded(source, natives);
        // A new machine for each program, so no arena contents or placed module carry over from
        // the one before.
        RlVmMachine machine;
        LtData result{};
        // No budget is passed, so the run has no bound on its slots and a seed program has to end
        // by itself.
        EXPECT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u)
            << name << ": " << RlVmFaultName(machine.Fault());
    }
}

} // namespace
