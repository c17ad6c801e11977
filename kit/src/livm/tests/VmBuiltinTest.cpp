// The C-library built-ins, called as byte code calls them: arguments in
// typed values, texts and buffers at arena addresses.
#include "VmTestSupport.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <random>

namespace
{

// Calls C-library natives through the native table the way the machine does, with typed argument
// values and a call record naming a small arena. Put lays texts into that arena one after another,
// and Call looks up a native by name, hands it the arena and returns what it stored as its result.
// The test framework builds a new fixture for each test, so no text or result carries over from
// one to the next. The last test runs assembled byte code on a real machine instead, whose arena
// is its own.
class Builtins : public ::testing::Test
{
protected:
    void SetUp() override { RlVmBuiltinsRegister(natives); }

    // A text placed in the arena; its address.
    uint32_t Put(const std::string &text)
    {
        uint32_t at = used;
        std::memcpy(arena.data() + at, text.c_str(), text.size() + 1);
        // Room for the terminator is included and the next address stays a multiple of 8: 3
        // characters take (3 + 8) & ~7 = 8 bytes, 7 take 8, and 8 take 16.
        used += static_cast<uint32_t>((text.size() + 8) & ~size_t(7));
        return at;
    }

    LtData Call(const char *name, std::vector<LtData> args)
    {
        RlVmStub stub = natives.Lookup(name);
        EXPECT_NE(stub, nullptr) << name;
        RlVmCall call;
        call.arena = arena.data();
        call.arenaSize = static_cast<LtNat32>(arena.size());
        call.count = static_cast<LtNat32>(args.size());
        LtData result{};
        // A type no test expects, so a native that leaves its result's type unset fails the type
        // checks.
        result.type = 0xEE;
        if (stub)
            stub(args.data(), &call, &result);
        return result;
    }

    RlVmNatives natives;
    alignas(16) std::array<uint8_t, 4096> arena{};
    // Texts start above 0, so address 0 can stand for the null pointer in the refusal cases.
    uint32_t used = 64;
};

LtData W(uint32_t v)
{
    return RlDataNat32(v);
}

TEST_F(Builtins, AllFortyThreeAreRegistered)
{
    EXPECT_EQ(natives.Count(), 43u);
    EXPECT_EQ(natives.Lookup("fopen"), nullptr);
}

TEST_F(Builtins, ComparisonsGiveMinusOneZeroOrOne)
{
    // The results are compared exactly, although C promises just a sign. The 0x80 cases need bytes
    // compared as unsigned: as signed characters 0x80 would be -128 and sort below 1. A memcmp of
    // 2 bytes must not see the difference in the third.
    const struct
    {
        const char *name;
        std::string x, y;
        uint32_t n;
        int32_t expected;
    } cases[] = {
        {"strcmp", "abc", "abd", 0, -1},  {"strcmp", "b", "a", 0, 1},       {"strcmp", "", "", 0, 0},
        {"strcmp", "\x80", "\x01", 0, 1}, {"memcmp", "\x80", "\x01", 1, 1}, {"memcmp", "abc", "abd", 2, 0},
        {"memcmp", "abc", "abd", 3, -1},  {"memcmp", "x", "y", 0, 0},
    };
    for (const auto &c : cases) {
        std::vector<LtData> args = {W(Put(c.x)), W(Put(c.y))};
        if (std::string(c.name) == "memcmp")
            args.push_back(W(c.n));
        LtData r = Call(c.name, args);
        EXPECT_EQ(r.type, 0u);
        EXPECT_EQ(r.value.i32, c.expected) << c.name << " " << c.x << " " << c.y;
    }
}

TEST_F(Builtins, StrcatReturnsItsFirstArgumentHoldingBoth)
{
    uint32_t dst = Put("abc");
    // Spare bytes behind the first text, so appending to it cannot run into the source.
    used += 16;
    uint32_t src = Put("def");
    LtData r = Call("strcat", {W(dst), W(src)});
    EXPECT_EQ(r.value.n32, dst);
    EXPECT_STREQ(reinterpret_cast<const char *>(arena.data() + dst), "abcdef");
    EXPECT_EQ(Call("strlen", {W(dst)}).value.n32, 6u);
}

TEST_F(Builtins, BadAddressesAndTooFewArgumentsAreRefused)
{
    uint32_t text = Put("abc");
    // The ranges end past byte 4096: memset reaches 4200, frexp's 4-byte exponent 4098, and strcpy
    // has 6 bytes for 21. The memcpy source wraps to 16 when its end is summed in 32 bits, so a
    // check on that sum alone would accept it.
    const struct
    {
        const char *name;
        std::vector<LtData> args;
    } cases[] = {
        {"strlen", {W(0)}},
        {"strlen", {}},
        {"strcmp", {W(text)}},
        {"strcpy", {W(4090), W(Put("too long for the end"))}},
        {"memset", {W(4000), W(0), W(200)}},
        {"memcpy", {W(64), W(0xFFFFFFF0), W(32)}},
        {"frexp", {RlDataReal(1.0), W(4094)}},
    };
    for (const auto &c : cases) {
        LtData r = Call(c.name, c.args);
        EXPECT_EQ(r.value.n32, kRlVmRefused) << c.name;
    }
    // Text running to the arena's end without its terminator.
    std::memset(arena.data() + 4000, 'x', 96);
    EXPECT_EQ(Call("strlen", {W(4000)}).value.n32, kRlVmRefused);
}

TEST_F(Builtins, MathsEqualTheCLibrary)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> values(-1e6, 1e6);
    // One address serves both frexp's 4-byte exponent and modf's 8-byte whole part, so each is
    // copied out before the next call overwrites it.
    uint32_t place = 128;
    for (int i = 0; i < 10000; ++i) {
        // Every tenth value is scaled by 2 to the power -1000, which adds magnitudes near the
        // bottom of the double range, beside both signs.
        double x = i % 10 == 0 ? std::ldexp(values(random), -1000) : values(random);
        EXPECT_EQ(Call("floor", {RlDataReal(x)}).value.d, std::floor(x));
        EXPECT_EQ(Call("ceil", {RlDataReal(x)}).value.d, std::ceil(x));
        int e = 0;
        double fraction = std::frexp(x, &e);
        EXPECT_EQ(Call("frexp", {RlDataReal(x), W(place)}).value.d, fraction);
        int32_t got;
        std::memcpy(&got, arena.data() + place, 4);
        EXPECT_EQ(got, e);
        double whole;
        double f = std::modf(x, &whole);
        EXPECT_EQ(Call("modf", {RlDataReal(x), W(place)}).value.d, f);
        double gotWhole;
        std::memcpy(&gotWhole, arena.data() + place, 8);
        EXPECT_EQ(gotWhole, whole);
        int32_t n = static_cast<int32_t>(random() % 64) - 32;
        EXPECT_EQ(Call("ldexp", {RlDataReal(x), RlDataNat32(static_cast<uint32_t>(n), LtTypeInt32)}).value.d,
                  std::ldexp(x, n));
    }
}

TEST_F(Builtins, FilesAndStreamsAnswerFailureTouchingNothing)
{
    const struct
    {
        const char *name;
        uint32_t type;
        int32_t value;
    } cases[] = {
        {"remove", 0, -1}, {"rename", 0, -1},   {"fclose", 0, EOF}, {"fflush", 0, EOF},  {"fgetc", 0, EOF},
        {"getc", 0, EOF},  {"getchar", 0, EOF}, {"ftell", 0, -1},   {"fseek", 0, -1},    {"fread", 0, 0},
        {"fwrite", 0, 0},  {"fputs", 0, EOF},   {"puts", 0, EOF},   {"putchar", 0, EOF}, {"feof", 0, 0},
        {"ferror", 0, 0},  {"setvbuf", 0, -1},  {"perror", 1, 0},   {"rewind", 1, 0},    {"clearerr", 1, 0},
    };
    // A file the program names stays.
    std::string path = testing::TempDir() + "vm-builtin-keep";
    std::FILE *f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    uint32_t name = Put(path);
    // Each call gets the kept file's name as its first two arguments, so a remove or rename that
    // really acted would find a file to act on.
    for (const auto &c : cases) {
        LtData r = Call(c.name, {W(name), W(name), W(0), W(0)});
        EXPECT_EQ(r.type, c.type) << c.name;
        if (c.type == 0) {
            EXPECT_EQ(r.value.i32, c.value) << c.name;
        }
    }
    // Opened for reading, since "w" would create the file again and hide its removal.
    f = std::fopen(path.c_str(), "r");
    EXPECT_NE(f, nullptr);
    if (f)
        std::fclose(f);
    std::remove(path.c_str());
}

TEST_F(Builtins, PerrorPushesNothingAndPutsItsAnswer)
{
    // Had perror pushed a value, Add would have summed that value and the EOF from puts, leaving
    // the 5 untouched below.
    RlVmModule module = Loaded("import perror\nimport puts\nconstant 6f6b00\n" +
                                   Program("  PushInt.117 5\n  NativeArgsClear.476\n  ConstantAddress.452 0\n"
                                           "  NativeArg.493\n  CallNative.475 0\n  ConstantAddress.452 0\n"
                                           "  NativeArg.493\n  CallNative.475 1\n  Add.247\n  Stop.112"),
                               natives);
    RlVmMachine machine;
    LtData result{};
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u) << RlVmFaultName(machine.Fault());
    // 5 + EOF: perror left nothing between them.
    EXPECT_EQ(result.value.i32, 5 + EOF);
}

} // namespace
