// Running assembled programs: each instruction's effect, calls, natives,
// loops, and the checks that stop a faulty run.
#include "VmTestSupport.h"

#include <bit>
#include <climits>
#include <functional>
#include <cmath>
#include <random>
#include <thread>

namespace
{

// What is left of a run once its machine is gone: RunText copies the status, the fault and the
// result out before the machine goes out of scope.
struct Outcome
{
    LtStatus status;
    RlVmFault fault;
    LtData result;
};

// Assembles the text, loads it and runs its first function on a fresh machine, so no state passes
// from one call to the next. A budget of 0 sets no tight limit: the loop of a million calls below
// runs to its end under it. With verify false a program reaches the machine without the verifier's
// checks.
Outcome RunText(const std::string &text, const std::vector<LtData> &args = {},
                const RlVmNatives &natives = {}, uint64_t budget = 0, bool verify = true)
{
    RlVmModule module = Loaded(text, natives, verify);
    RlVmMachine machine;
    Outcome out{};
    // 0xEE is a marker in the type byte. If it is still there after the run, the run wrote no
    // result, which is how a caller tells "no result" from a result of 0.
    out.result.type = 0xEE;
    // Index 0 is the entry, so a text with several functions must put the one to run first.
    out.status = machine.Run(module, 0, args.data(), static_cast<uint32_t>(args.size()), &out.result, budget);
    out.fault = machine.Fault();
    return out;
}

// Runs a body that leaves a double on top of the stack and gives that double. It uses EXPECT,
// since the fatal ASSERT forms do not compile in a function that returns a value; a run that wrote
// no result therefore still returns, with 0 from the zeroed Outcome.
double RealResult(const std::string &body)
{
    Outcome out = RunText(Program(body + "\n  Stop.112", 4));
    EXPECT_EQ(out.status, 0u) << RlVmFaultName(out.fault) << "\n" << body;
    EXPECT_EQ(out.result.type, 4u) << body;
    return out.result.value.d;
}

TEST(VmInstructions, WordResults)
{
    // A local area of 16 bytes holds the bytes 1, 2, 3, 4 where the loads
    // and stores need memory.
    const std::string bytes = "  LocalReserve.451 16\n  LocalAddress.450 0\n  StoreConst.226 0x04030201\n";
    // Each body leaves its answer on top of the stack, and the loop below appends the final Stop;
    // a body with branches carries further Stops of its own. Indexed loads scale the index: with A
    // = 2 and T = 1, LoadIndexed reads byte 2 x 1 = 2, which holds 3, and LoadIndexed2 with S = T
    // = 1 reads byte 2 x 1 + 1 = 3, which holds 4. The counting loop pushes 0 to 999 and
    // increments each before adding, which gives 500500.
    const struct
    {
        const char *name;
        std::string body;
        // Compared with the low 32 bits of the result. Conversions from a double go through a
        // 64-bit integer first: 1e300 saturates to the largest one, whose low half is 0xFFFFFFFF,
        // and -1e300 to the smallest, whose low half is 0.
        uint32_t expected;
    } cases[] = {
        {"121 pushes 0", "  PushInt.533 9\n  PushInt.121", 0},
        {"120 pushes -1", "  PushInt.120", 0xFFFFFFFF},
        {"JumpIfTrue f at 0.000009 is not taken",
         "  PushReal.138 0.000009\n  JumpIfTrueF.9 @t\n  PushInt.117 0\n  Stop.112\nt:\n  PushInt.117 1", 0},
        {"JumpIfTrue f at 0.00002 is taken",
         "  PushReal.138 0.00002\n  JumpIfTrueF.9 @t\n  PushInt.117 0\n  Stop.112\nt:\n  PushInt.117 1", 1},
        {"JumpIfTrue d at 0.000002 is taken",
         "  PushReal.142 0.000002\n  JumpIfTrueD.11 @t\n  PushInt.117 0\n  Stop.112\nt:\n  PushInt.117 1", 1},
        {"Equal f of 1.0 and 1.00001", "  PushReal.138 1.0\n  PushReal.138 1.00001\n  EqualF.318", 1},
        {"Equal d of 1.0 and 1.00001", "  PushReal.142 1.0\n  PushReal.142 1.00001\n  EqualD.320", 0},
        {"JumpIfEqual keeps S and T when taken",
         "  PushInt.117 4\n  PushInt.117 4\n  JumpIfEqual.27 @t\n  Stop.112\nt:\n  Add.247", 8},
        {"JumpIfEqual keeps S and T when not taken",
         "  PushInt.117 4\n  PushInt.117 5\n  JumpIfEqual.27 @t\n  Add.247\n  Stop.112\nt:\n  PushInt.121",
         9},
        {"LoadIndexed reads element A x T of S", bytes + "  PushInt.117 1\n  LoadIndexed.177 2", 3},
        {"LoadIndexed keeps S", bytes + "  PushInt.117 1\n  LoadIndexed.177 2\n  Pop.115\n  Load.147", 1},
        {"LoadIndexed2 reads element A x S + T of R",
         bytes + "  PushInt.117 1\n  PushInt.117 1\n  LoadIndexed2.187 2", 4},
        {"Load S8 extends by sign",
         "  LocalReserve.451 8\n  LocalAddress.450 0\n  StoreConst.224 -2\n  Load.146", 0xFFFFFFFE},
        {"Load U16 extends with zeros",
         "  LocalReserve.451 8\n  LocalAddress.450 0\n  StoreConst.225 -2\n  Load.149", 0xFFFE},
        {"Store leaves the stored value as T",
         "  LocalReserve.451 8\n  LocalAddress.450 0\n  PushInt.117 77\n  Store.198", 77},
        {"Store 8-bit leaves the value extended by sign",
         "  LocalReserve.451 8\n  LocalAddress.450 0\n  PushInt.117 255\n  Store.196", 0xFFFFFFFF},
        {"StorePop leaves neither",
         "  PushInt.117 5\n  LocalReserve.451 8\n  LocalAddress.450 0\n  PushInt.117 77\n  StorePop.219", 5},
        {"StoreReverse keeps the value",
         "  LocalReserve.451 8\n  PushInt.117 66\n  LocalAddress.450 0\n  StoreReverse.205", 66},
        {"StoreAdvance moves the address",
         "  LocalReserve.451 8\n  LocalAddress.450 0\n  Dup.113\n  PushInt.117 1\n  StoreAdvance.212\n"
         "  Swap.114\n  Sub.259",
         4},
        {"ShiftLeft by 33 shifts by 1", "  PushInt.117 3\n  PushInt.117 33\n  ShiftLeft.311", 6},
        {"ShiftRight i keeps the sign", "  PushInt.120\n  PushInt.117 4\n  ShiftRight.312", 0xFFFFFFFF},
        {"ShiftRight u fills with 0", "  PushInt.120\n  PushInt.117 28\n  ShiftRight.313", 15},
        {"Switch picks the pair of T",
         "  PushInt.117 9\n  Switch.496 @d 7 @a 9 @b\nd:\n  Stop.112\na:\n  PushInt.117 100\n  Stop.112\nb:\n"
         "  PushInt.117 200",
         200},
        {"Switch keeps T", "  PushInt.117 8\n  Switch.496 @d 7 @d\nd:\n  Stop.112", 8},
        {"TripleScale d 564 pops two",
         "  PushInt.117 5\n  LocalReserve.451 24\n  LocalAddress.450 0\n  PushReal.142 2\n"
         "  TripleScale.564",
         5},
        {"TripleScale 563 pops one",
         "  PushInt.117 5\n  LocalReserve.451 24\n  LocalAddress.450 0\n  PushReal.142 2\n  TripleScale.563\n"
         "  LocalAddress.450 0\n  Sub.259",
         0},
        {"TripleScaleConst 567 pops one",
         "  PushInt.117 5\n  LocalReserve.451 24\n  LocalAddress.450 0\n"
         "  TripleScaleConst.567 2",
         5},
        {"CopyConst pops the source",
         bytes + "  PushInt.117 9\n  LocalAddress.450 8\n  LocalAddress.450 0\n  CopyConst.384 4\n  Load.150",
         0x04030201},
        {"MoveConst pops nothing",
         bytes + "  LocalAddress.450 8\n  LocalAddress.450 0\n  MoveConst.386 4\n  Pop.115\n  Load.150",
         0x04030201},
        {"RoundToInt of -2.5", "  PushReal.142 -2.5\n  RoundToInt.434", static_cast<uint32_t>(-3)},
        {"RoundToNat of -2.7", "  PushReal.142 -2.7\n  RoundToNat.442", static_cast<uint32_t>(-2)},
        {"NaN converts to 0", "  PushReal.142 nan\n  TruncToInt.437", 0},
        {"a value past the 64-bit range saturates", "  PushReal.142 1e300\n  TruncToInt.437", 0xFFFFFFFF},
        {"a value below the 64-bit range saturates", "  PushReal.142 -1e300\n  TruncToInt.437", 0},
        {"the smallest 64-bit integer's low half", "  PushReal.142 -4294967297\n  TruncToInt.437",
         0xFFFFFFFF},
        {"CounterUp loop sums 1 to 1000",
         "  PushInt.121\n  CounterSet.87 0\nloop:\n  CounterPush.96\n  Inc.239\n  Add.247\n"
         "  CounterUp.108 1000 @out\n  Jump.4 @loop\nout:\n  Stop.112",
         500500},
        {"CounterDown runs its body while above 0",
         "  PushInt.121\n  CounterSet.88 4\nloop:\n  Inc.239\n  CounterDown.100 @out\n  Jump.4 @loop\nout:\n"
         "  Stop.112",
         4},
        {"Random of T is below T", "  PushInt.117 7\n  Random.392\n  PushInt.117 7\n  LessU.334", 1},
        {"a note with a global address pushes its record", "  Note.1 1 0 583 0 -\n  Load.150", 1},
        {"the record's value follows its type", "  Note.1 1 0 583 0 -\n  AddSize.524\n  Load.150", 42},
        {"GlobalStorage of an array gives its elements", "  GlobalStorage.584 1 4\n  Load.150", 20},
    };
    for (const auto &c : cases) {
        // Both globals stand in front of each program, used or not, so that index 0 is always the
        // word 42 and index 1 the array. GlobalStorage 1 4 then means byte 4 of the array, its
        // second word, 20.
        std::string text =
            "global answer 1 42\nglobal list 23 3 10 20 30\n" + Program(c.body + "\n  Stop.112");
        Outcome out = RunText(text);
        // EXPECT keeps the loop going, so one wrong row does not hide the rows after it.
        EXPECT_EQ(out.status, 0u) << c.name << ": " << RlVmFaultName(out.fault);
        EXPECT_EQ(out.result.value.n32, c.expected) << c.name;
    }
}

TEST(VmInstructions, RealResults)
{
    // The results are compared exactly, without a tolerance, so a row needs an expected value that
    // the opcode reproduces to the last bit. PushReal.145 3 gives 2 x 2 x 2 - 1 = 7. For Atan2 the
    // first push is S, the y of the C function, and the second is T, its x, so (1, -1) lies in the
    // second quadrant.
    const struct
    {
        const char *name;
        const char *body;
        double expected;
    } cases[] = {
        {"Round of 0.7", "  PushReal.142 0.7\n  Round.413", 1.0},
        {"Round of -0.7", "  PushReal.142 -0.7\n  Round.413", -1.0},
        {"Round of 0.5", "  PushReal.142 0.5\n  Round.395", 1.0},
        {"Round of -0.5", "  PushReal.142 -0.5\n  Round.395", -1.0},
        {"Round of 2.4", "  PushReal.142 2.4\n  Round.395", 2.0},
        {"PushReal 2 to the 3 less 1", "  PushReal.145 3", 7.0},
        {"Pow", "  PushReal.142 2\n  PushReal.142 10\n  Pow.409", 1024.0},
        {"Atan2 in the quadrant of (T, S)", "  PushReal.142 1\n  PushReal.142 -1\n  Atan2.418",
         std::atan2(1.0, -1.0)},
        {"Log10 of the double forms skips Random", "  PushReal.142 1000\n  Log10.423", 3.0},
        {"Floor of the double forms", "  PushReal.142 -1.5\n  Floor.411", -2.0},
        {"IntToReal", "  PushInt.120\n  IntToReal.427", -1.0},
        {"NatToReal", "  PushInt.120\n  NatToReal.428", 4294967295.0},
        {"Rem f keeps the sign of S", "  PushReal.142 -7\n  PushReal.142 3\n  Rem.293", -1.0},
        {"CopyTriple",
         "  LocalReserve.451 48\n  LocalAddress.450 0\n  PushReal.142 2.5\n  StorePop.220\n"
         "  LocalAddress.450 24\n  LocalAddress.450 0\n  CopyTriple.537\n  Load.152",
         2.5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RealResult(c.body), c.expected) << c.name;
}

// Every integer, comparison, conversion and double opcode over random
// operands gives what the same C expression gives.
TEST(VmInstructions, RandomOperandsMatchTheCExpressions)
{
    using W = uint32_t;
    // The opcodes are given by number because several share one mnemonic: 274, 275 and 276 are the
    // signed, double and unsigned divisions.
    const struct
    {
        uint32_t opcode;
        bool real;    // operands are doubles
        bool realOut; // the result is a double
        int arity;
        // Takes and returns raw bits, so one signature serves both kinds: a word sits in the low
        // half, a double is its bit pattern. Functions for one-operand opcodes ignore the first
        // argument. The casts to W make sums, differences and products wrap modulo 2 to the 32.
        std::function<uint64_t(uint64_t, uint64_t)> expect;
    } cases[] = {
        {247, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) + W(t); }},
        {259, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) - W(t); }},
        {266, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) * W(t); }},
        {274, false, false, 2, [](uint64_t s, uint64_t t) { return W(int32_t(s) / int32_t(t)); }},
        {276, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) / W(t); }},
        {291, false, false, 2, [](uint64_t s, uint64_t t) { return W(int32_t(s) % int32_t(t)); }},
        {292, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) % W(t); }},
        {295, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) & W(t); }},
        {298, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) | W(t); }},
        {301, false, false, 2, [](uint64_t s, uint64_t t) { return W(s) ^ W(t); }},
        {304, false, false, 1, [](uint64_t, uint64_t t) { return W(~W(t)); }},
        {279, false, false, 1, [](uint64_t, uint64_t t) { return W(0u - W(t)); }},
        {305, false, false, 1, [](uint64_t, uint64_t t) { return W(!W(t)); }},
        {311, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) << (W(t) & 31)); }},
        {312, false, false, 2, [](uint64_t s, uint64_t t) { return W(int32_t(s) >> (W(t) & 31)); }},
        {313, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) >> (W(t) & 31)); }},
        {317, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) == W(t)); }},
        {322, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) != W(t)); }},
        {327, false, false, 2, [](uint64_t s, uint64_t t) { return W(int32_t(s) > int32_t(t)); }},
        {329, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) > W(t)); }},
        {332, false, false, 2, [](uint64_t s, uint64_t t) { return W(int32_t(s) < int32_t(t)); }},
        {334, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) < W(t)); }},
        {337, false, false, 2, [](uint64_t s, uint64_t t) { return W(int32_t(s) >= int32_t(t)); }},
        {339, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) >= W(t)); }},
        {342, false, false, 2, [](uint64_t s, uint64_t t) { return W(int32_t(s) <= int32_t(t)); }},
        {344, false, false, 2, [](uint64_t s, uint64_t t) { return W(W(s) <= W(t)); }},
        {328, true, false, 2,
         [](uint64_t s, uint64_t t) { return W(std::bit_cast<double>(s) > std::bit_cast<double>(t)); }},
        {333, true, false, 2,
         [](uint64_t s, uint64_t t) { return W(std::bit_cast<double>(s) < std::bit_cast<double>(t)); }},
        {338, true, false, 2,
         [](uint64_t s, uint64_t t) { return W(std::bit_cast<double>(s) >= std::bit_cast<double>(t)); }},
        {343, true, false, 2,
         [](uint64_t s, uint64_t t) { return W(std::bit_cast<double>(s) <= std::bit_cast<double>(t)); }},
        {248, true, true, 2,
         [](uint64_t s, uint64_t t) {
             // The sum goes back as bits, so the comparison in the loop also tells -0.0 from 0.0,
             // which == on doubles would not.
             return std::bit_cast<uint64_t>(std::bit_cast<double>(s) + std::bit_cast<double>(t));
         }},
        {260, true, true, 2,
         [](uint64_t s, uint64_t t) {
             return std::bit_cast<uint64_t>(std::bit_cast<double>(s) - std::bit_cast<double>(t));
         }},
        {267, true, true, 2,
         [](uint64_t s, uint64_t t) {
             return std::bit_cast<uint64_t>(std::bit_cast<double>(s) * std::bit_cast<double>(t));
         }},
        {275, true, true, 2,
         [](uint64_t s, uint64_t t) {
             return std::bit_cast<uint64_t>(std::bit_cast<double>(s) / std::bit_cast<double>(t));
         }},
        {281, true, true, 1,
         [](uint64_t, uint64_t t) { return std::bit_cast<uint64_t>(-std::bit_cast<double>(t)); }},
        {424, false, true, 1,
         [](uint64_t, uint64_t t) { return std::bit_cast<uint64_t>(double(int32_t(t))); }},
        {425, false, true, 1, [](uint64_t, uint64_t t) { return std::bit_cast<uint64_t>(double(W(t))); }},
        {437, true, false, 1, [](uint64_t, uint64_t t) { return W(int64_t(std::bit_cast<double>(t))); }},
        {435, true, false, 1,
         [](uint64_t, uint64_t t) { return W(int64_t(std::floor(std::bit_cast<double>(t)))); }},
        {436, true, false, 1,
         [](uint64_t, uint64_t t) { return W(int64_t(std::ceil(std::bit_cast<double>(t)))); }},
    };
    // Operand pairs per opcode: enough that every sign, overflow and
    // shift-count class turns up many times over.
    constexpr int kPairs = 1000000;
    // The fixed seed makes a failing pair come up again on the next run. One generator serves the
    // whole table, so adding or moving a row changes the operands of the rows after it.
    std::mt19937_64 random(20261231);
    // The range goes past what a signed 32-bit integer holds but stays far inside 64 bits, so the
    // casts to int64_t in the table are defined and the low half is put to the test: -3000000000
    // becomes 1294967296 as a word.
    std::uniform_real_distribution<double> reals(-3e9, 3e9);
    for (const auto &c : cases) {
        // The first argument is loaded first and so becomes S, the second T. Arguments lie next to
        // each other, so the second is at byte 8 after a double and at byte 4 after a word.
        std::string load = c.real ? "  ArgAddress.504 0\n  Load.152\n  ArgAddress.504 8\n  Load.152\n"
                                  : "  ArgAddress.504 0\n  Load.150\n  ArgAddress.504 4\n  Load.150\n";
        // The assembler's form is the mnemonic, a dot and the opcode number. The name comes from
        // the opcode table, so the row needs just the number, which picks among opcodes of the
        // same name.
        std::string op = std::string(RlVmOpcode(c.opcode)->mnemonic) + "." + std::to_string(c.opcode);
        // The module is loaded once per opcode and its operands come in as arguments; building
        // them into the text would mean assembling a program for each pair.
        RlVmModule module = Loaded(Program(load + "  " + op + "\n  Stop.112", c.realOut ? 4 : 1));
        // One machine runs all pairs of an opcode, so a run that left something behind on the
        // stack would disturb the next ones.
        RlVmMachine machine;
        for (int i = 0; i < kPairs; ++i) {
            uint64_t s, t;
            if (c.real) {
                s = std::bit_cast<uint64_t>(reals(random));
                // Two random doubles are practically never equal, so every seventh pair is made
                // equal; without this, >= and <= would go untested where they differ from > and <.
                t = std::bit_cast<uint64_t>(i % 7 == 0 ? std::bit_cast<double>(s) : reals(random));
            } else {
                s = static_cast<uint32_t>(random());
                // Every fifth T is below 40. That brings shift counts on both sides of 32, such as
                // 35, which must act as 35 & 31 = 3, and small divisors, 0 among them.
                t = static_cast<uint32_t>(i % 5 == 0 ? random() % 40 : random());
                if (i % 11 == 0)
                    t = s;
            }
            // Integer division by 0, and INT_MIN by -1 whose quotient 2147483648 does not fit, are
            // undefined in C++, so the expected value cannot be computed. The machine stops on
            // both with DivideByZero, which the fault table below covers. Opcode 275 is not in the
            // list, as it divides doubles.
            bool dividing = c.opcode == 274 || c.opcode == 276 || c.opcode == 291 || c.opcode == 292;
            if (dividing && (W(t) == 0 || (int32_t(s) == INT_MIN && int32_t(t) == -1)))
                continue;
            LtData args[2];
            if (c.real) {
                args[0] = RlDataReal(std::bit_cast<double>(s));
                args[1] = RlDataReal(std::bit_cast<double>(t));
            } else {
                args[0] = RlDataNat32(W(s));
                args[1] = RlDataNat32(W(t));
            }
            // One-operand opcodes see the second argument as T over the first.
            LtData result{};
            // ASSERT ends the test at the first bad pair, where EXPECT could print up to a million
            // failures for one broken opcode.
            ASSERT_EQ(machine.Run(module, 0, args, 2, &result), 0u) << c.opcode;
            // A double is read as bits to match what expect returns; a word is widened with zeros,
            // so the upper half is 0 on both sides.
            uint64_t got = c.realOut ? std::bit_cast<uint64_t>(result.value.d) : result.value.n32;
            uint64_t want = c.expect(s, t);
            if (c.realOut)
                ASSERT_EQ(got, want) << c.opcode << " s=" << std::bit_cast<double>(s)
                                     << " t=" << std::bit_cast<double>(t);
            else
                ASSERT_EQ(got, want & 0xFFFFFFFF) << c.opcode << " s=" << s << " t=" << t;
        }
    }
}

TEST(VmRun, RunChecksStopTheRunWithTheirFault)
{
    // Each text breaks one rule. Three pushes exceed the declared depth of 2; CallBegin announces
    // 2 bytes but ArgConst.456 needs 4; the copy's length of -1 reads as 4294967295 bytes; "call
    // depth 256" is main calling itself as function 0 without end. INT_MIN by -1 and Random of 0
    // share the fault of a division by 0.
    const struct
    {
        const char *name;
        // A whole program rather than a body, since some rows need a second function or a stack
        // depth of their own.
        std::string text;
        RlVmFault fault;
    } cases[] = {
        {"load of the null pointer", Program("  PushInt.121\n  Load.150\n  Stop.112"), RlVmFault::BadAddress},
        {"store past the arena", Program("  PushInt.120\n  PushInt.117 1\n  Store.198\n  Stop.112"),
         RlVmFault::BadAddress},
        {"copy running off the arena's end",
         Program(
             "  LocalReserve.451 8\n  LocalAddress.450 0\n  LocalAddress.450 0\n  PushInt.120\n  Copy.383\n"
             "  Stop.112"),
         RlVmFault::BadAddress},
        {"pop of an empty stack", Program("  Pop.115\n  Stop.112"), RlVmFault::StackUnderflow},
        {"add of one value", Program("  PushInt.117 1\n  Add.247\n  Stop.112"), RlVmFault::StackUnderflow},
        {"push past the declared depth",
         Program("  PushInt.121\n  PushInt.121\n  PushInt.121\n  Stop.112", 1, 2), RlVmFault::StackOverflow},
        {"falling off the function's end", Program("  PushInt.121"), RlVmFault::BadJump},
        {"division by 0", Program("  PushInt.117 1\n  PushInt.121\n  Div.274\n  Stop.112"),
         RlVmFault::DivideByZero},
        {"unsigned remainder by 0", Program("  PushInt.117 1\n  PushInt.121\n  Rem.292\n  Stop.112"),
         RlVmFault::DivideByZero},
        {"constant division by 0", Program("  PushInt.117 1\n  DivConstU.283 0\n  Stop.112"),
         RlVmFault::DivideByZero},
        {"smallest integer by -1", Program("  PushInt.117 0x80000000\n  PushInt.120\n  Div.274\n  Stop.112"),
         RlVmFault::DivideByZero},
        {"smallest integer by constant -1",
         Program("  PushInt.117 0x80000000\n  DivConstI.272 -1\n  Stop.112"), RlVmFault::DivideByZero},
        {"Random of 0", Program("  PushInt.121\n  Random.392\n  Stop.112"), RlVmFault::DivideByZero},
        {"argument without a pending frame", Program("  ArgConst.456 1\n  Stop.112"), RlVmFault::BadOperand},
        {"arguments past the CallBegin's bytes", Program("  CallBegin.453 2 0\n  ArgConst.456 1\n  Stop.112"),
         RlVmFault::BadOperand},
        {"Call without CallBegin", Program("  Call.474\n  Stop.112"), RlVmFault::BadOperand},
        {"call of an absent function",
         "function main 1 4\n  CallBegin.453 0 1\n  Call.474\n  Stop.112\nend\n"
         "function gone 1 absent\n",
         RlVmFault::BadFunction},
        {"call depth 256", Program("  CallBegin.453 0 0\n  Call.474\n  Stop.112"), RlVmFault::StackOverflow},
        {"local stack past its end", Program("  LocalReserve.451 2000000\n  Stop.112"),
         RlVmFault::StackOverflow},
        {"local stack below its frame", Program("  LocalReserve.451 -8\n  Stop.112"),
         RlVmFault::StackOverflow},
    };
    // The verifier refuses several of these at load; the machine checks
    // them again as it runs, for code that reaches it unverified.
    for (const auto &c : cases) {
        // The last argument turns the verifier off; with it on, a refused program would never
        // reach the check under test.
        Outcome out = RunText(c.text, {}, {}, 0, false);
        EXPECT_EQ(out.status, kRlVmFailed) << c.name;
        // The fault is compared as well as the status, so a run that fails for some other reason
        // does not count as a pass.
        EXPECT_EQ(out.fault, c.fault) << c.name << ": " << RlVmFaultName(out.fault);
    }
}

TEST(VmRun, SwitchJumpsByThePairOfTOrItsDefault)
{
    // Words (5, 7, 2, 9, 3) from the switch at slot 1: 7 lands on slot 3,
    // 9 on slot 4, anything else on slot 6; T stays for the sums.
    const struct
    {
        // The first word is the default's offset, then come pairs of value and offset, counted
        // from the switch's own slot: 1 + 2 = 3, 1 + 3 = 4, 1 + 5 = 6. So 7 runs both additions, 7
        // + 100 + 10 = 117; 9 enters at the second, 9 + 10 = 19; 4 matches no pair and gives 4 + 1
        // = 5.
        uint32_t t, expected;
    } cases[] = {{7, 117}, {9, 19}, {4, 5}};
    for (const auto &c : cases) {
        // The offsets are written as plain numbers and not as @labels, so the test fixes the
        // encoding that the machine reads, apart from how the assembler resolves labels.
        Outcome out = RunText(Program("  PushInt.117 " + std::to_string(c.t) +
                                      "\n  Switch.496 5 7 2 9 3\n  Stop.112\n  AddConst.244 100\n"
                                      "  AddConst.244 10\n  Stop.112\n  AddConst.244 1\n  Stop.112"));
        ASSERT_EQ(out.status, 0u) << RlVmFaultName(out.fault);
        EXPECT_EQ(out.result.value.n32, c.expected) << c.t;
    }
}

// The loader refuses indices past a module's tables; a module made or
// changed without it is still checked as it runs.
TEST(VmRun, IndicesPastTheTablesOfAModuleMadeWithoutTheLoaderStopTheRun)
{
    // Each text is valid when loaded; strip then breaks it. Three rows empty the table that index
    // 0 points into, and the last overwrites the operand of the first instruction with 512, past
    // the native argument area.
    const struct
    {
        const char *name;
        std::string text;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*strip)(RlVmModule &);
    } cases[] = {
        {"global", "global g 1 0\n" + Program("  GlobalAddress.583 0\n  Stop.112"),
         [](RlVmModule &m) { m.globals.clear(); }},
        {"constant", "constant 00\n" + Program("  ConstantAddress.452 0\n  Stop.112"),
         [](RlVmModule &m) { m.constants.clear(); }},
        {"native", "import strlen\n" + Program("  CallNative.475 0\n  Stop.112"),
         [](RlVmModule &m) { m.natives.clear(); }},
        {"native argument", Program("  NativeArgAddress.495 0\n  Stop.112"),
         [](RlVmModule &m) { m.functions[0].code[0].a = 512; }},
    };
    RlVmNatives natives;
    // The import of strlen needs a registered native to resolve to, so that the row gets through
    // the load before its table is emptied.
    RlVmBuiltinsRegister(natives);
    for (const auto &c : cases) {
        RlVmModule module = Loaded(c.text, natives);
        // The order matters: breaking the module before the load would test the loader's refusal,
        // not the machine's check.
        c.strip(module);
        module.serial = 0;
        RlVmMachine machine;
        // Null is passed for both the arguments and the result; the run has none of the first and
        // the test does not look at the second.
        EXPECT_EQ(machine.Run(module, 0, nullptr, 0, nullptr), kRlVmFailed) << c.name;
        EXPECT_EQ(machine.Fault(), RlVmFault::BadOperand) << c.name;
    }
}

TEST(VmRun, EndlessLoopStopsAtItsBudget)
{
    // The jump's target is itself, so nothing in the program ends the run; the budget of 100000
    // has to.
    Outcome out = RunText(Program("loop:\n  Jump.4 @loop"), {}, {}, 100000);
    EXPECT_EQ(out.status, kRlVmFailed);
    EXPECT_EQ(out.fault, RlVmFault::Budget);
}

// The interrupt function takes no parameters, so its count has to live outside it. A test must
// reset it before a run, and it is not synchronised, so one thread at a time may use it.
int g_polls = 0;

// A nonzero answer stops the run, 0 lets it go on. The count is raised before the comparison, so
// the third call is the one that stops.
LtStatus StopOnThirdPoll()
{
    return ++g_polls == 3 ? 1 : 0;
}

TEST(VmRun, LoopsPollTheInterruptTest)
{
    RlVmModule module = Loaded(Program("loop:\n  Jump.4 @loop"));
    RlVmMachine machine;
    machine.SetInterrupt(StopOnThirdPoll);
    g_polls = 0;
    EXPECT_EQ(machine.Run(module, 0, nullptr, 0, nullptr), kRlVmFailed);
    EXPECT_EQ(machine.Fault(), RlVmFault::Interrupted);
    EXPECT_EQ(g_polls, 3);
    // Fixes when the polls happen: one after each full kInterruptSlots slots. If the first came
    // before any slot had run, the third would fall at twice that number.
    EXPECT_EQ(machine.SlotsRun(), 3 * RlVmMachine::kInterruptSlots);
}

// Functions are numbered in the order of the text: main 0, add 1, nothing 2. The arguments 20 and
// 22 fill the eight bytes announced by CallBegin and are read back at bytes 0 and 4. The call of
// nothing comes second, with 42 already on main's stack.
const char *kCalls = R"(
function main 1 8
  CallBegin.453 8 1
  ArgConst.456 20
  ArgConst.456 22
  Call.474
  CallBegin.453 0 2
  Call.474
  Stop.112
end
function add 1 4
  ArgAddress.504 0
  Load.150
  ArgAddress.504 4
  Load.150
  Add.247
  Return.111 1
end
function nothing 1 4
  PushInt.117 99
  Return.111 0
end
)";

TEST(VmRun, ReturnPassesTheTopWhenAsked)
{
    // add's Return 1 grows main's stack by one, nothing's Return 0 leaves it.
    Outcome out = RunText(kCalls);
    ASSERT_EQ(out.status, 0u) << RlVmFaultName(out.fault);
    // Had the 99 of nothing been passed on despite its Return 0, it would lie on top and the
    // result would be 99.
    EXPECT_EQ(out.result.value.n32, 42u);
}

// The operand 1 asks for the top to be passed, but the outermost frame has no caller's stack to
// take it. The run still ends normally; a program hands its result out through Stop.
TEST(VmRun, ReturnFromTheOutermostFrameLeavesTheResultUntouched)
{
    Outcome out = RunText(Program("  PushInt.117 5\n  Return.111 1"));
    EXPECT_EQ(out.status, 0u);
    // The marker set by RunText is still in place, so the 5 was not written.
    EXPECT_EQ(out.result.type, 0xEEu);
}

// Running an absent function directly succeeds and does nothing, while a Call to one from code
// stops with BadFunction, as the fault table above shows. Index 1 is past the module's single
// function and fails even from outside.
TEST(VmRun, EmptyFunctionRunsNothing)
{
    RlVmModule module = Loaded("function gone 1 absent\n");
    RlVmMachine machine;
    LtData result{};
    result.type = 0xEE;
    EXPECT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u);
    EXPECT_EQ(result.type, 0xEEu);
    EXPECT_EQ(machine.Run(module, 1, nullptr, 0, &result), kRlVmFailed);
    EXPECT_EQ(machine.Fault(), RlVmFault::BadFunction);
}

// A million calls also go far beyond the nesting that the depth test above allows, so frames must
// be given back as well as argument bytes.
TEST(VmRun, AMillionCallsInALoopRunInConstantStack)
{
    // Each call takes 16 argument bytes; the callee gives them back.
    const char *text = R"(
function main 1 4
  PushInt.121
  CounterSet.93 0
loop:
  CallBegin.453 16 1
  ArgConst.456 1
  ArgConst.456 0
  ArgConst.461 0
  Call.474
  Add.247
  CounterUp.108 1000000 @out
  Jump.4 @loop
out:
  Stop.112
end
function one 1 2
  ArgAddress.504 0
  Load.150
  Return.111 1
end
)";
    Outcome out = RunText(text);
    ASSERT_EQ(out.status, 0u) << RlVmFaultName(out.fault);
    // Each call returns the 1 it was given and Add folds it into the sum, so main's stack holds at
    // most two values, within its declared 4, however often the loop turns.
    EXPECT_EQ(out.result.value.n32, 1000000u);
}

TEST(VmRun, BlockArgumentsAreCopiedIntoTheCallee)
{
    // A 24-byte record of (1.5, 2.5, 3.5) passed by value, by ArgBlock and
    // by ArgBlockTop; the callee sums it, and the caller's record stays.
    const char *text = R"(
function main 4 8
  LocalReserve.451 24
  LocalAddress.450 0
  PushReal.142 1.5
  StoreAdvance.213
  PushReal.142 2.5
  StoreAdvance.213
  PushReal.142 3.5
  StorePop.220
  CallBegin.453 48 1
  LocalAddress.450 0
  ArgBlock.462 24
  Pop.115
  LocalAddress.450 0
  PushInt.117 24
  ArgBlockTop.473
  Pop.115
  Call.474
  LocalAddress.450 0
  Load.152
  Add.250
  Stop.112
end
function sum 4 8
  ArgAddress.504 0
  Load.152
  ArgAddress.504 8
  Load.152
  Add.250
  ArgAddress.504 16
  Load.152
  Add.250
  ArgAddress.504 40
  Load.152
  Add.250
  Return.111 1
end
)";
    // StoreAdvance moves the address on by 8 after each double, and the final StorePop drops
    // address and value. Both block opcodes leave the record's address on the stack, hence the Pop
    // after each. CallBegin's 48 bytes are the two copies of 24.
    Outcome out = RunText(text);
    ASSERT_EQ(out.status, 0u) << RlVmFaultName(out.fault);
    // The first three terms are the first copy at bytes 0, 8 and 16. The next 3.5 is read at byte
    // 40 = 24 + 16, the last field of the second copy, and the final 1.5 comes from the caller's
    // own record after the call. All are exact in binary, so == is right.
    EXPECT_EQ(out.result.value.d, 1.5 + 2.5 + 3.5 + 3.5 + 1.5);
}

TEST(VmRun, ArgumentsArriveByTheirWidths)
{
    // An Int32, a Double, an Nat16, a Nat8 and a Vector by reference.
    LtData vector{};
    vector.type = 8;
    vector.value.v[0] = 1.5;
    vector.value.v[1] = 2.5;
    vector.value.v[2] = 3.5;
    // The second argument of RlDataNat32 is the type. The values of the narrow ones are set below
    // through the member of their own width.
    std::vector<LtData> args = {RlDataNat32(7, 1), RlDataReal(0.25), RlDataNat32(0, 34), RlDataNat32(0, 45),
                                vector};
    // Both narrow values have their top bit set, so a load that extended by sign would show: 65000
    // would turn into -536 and 200 into -56.
    args[2].value.n16 = 65000;
    args[3].value.n8 = 200;
    // Arguments are packed without padding: 4 bytes at 0, 8 at 4, 2 at 12, 1 at 14, so the
    // vector's address is at 15, not aligned. The code loads that address, adds the size of a
    // double to it and reads the vector's second component, 2.5.
    const char *body =
        "  ArgAddress.504 0\n  Load.150\n  IntToReal.427\n"
        "  ArgAddress.504 4\n  Load.152\n  Add.250\n"
        "  ArgAddress.504 12\n  Load.149\n  NatToReal.428\n  Add.250\n"
        "  ArgAddress.504 14\n  Load.147\n  NatToReal.428\n  Add.250\n"
        "  ArgAddress.504 15\n  Load.150\n  PushSize.519\n  Add.247\n  Load.152\n  Add.250\n  Stop.112";
    Outcome out = RunText(Program(body, 4), args);
    ASSERT_EQ(out.status, 0u) << RlVmFaultName(out.fault);
    EXPECT_EQ(out.result.value.d, 7 + 0.25 + 65000 + 200 + 2.5);
}

LtStatus Twice(LtData *args, void *callPointer, LtData *result)
{
    auto *call = static_cast<RlVmCall *>(callPointer);
    // The count is checked before args[0] is read, as a program may call with an empty argument
    // area. The refusal goes into result and does not stop the run.
    if (call->count < 1)
        return rlvm::Refuse(result);
    result->type = 0;
    result->value.n32 = args[0].value.n32 * 2;
    return 0;
}

// Sets a type although it has nothing to give; whether a value is pushed is decided by the result
// kind it is registered with, not by what it writes here.
LtStatus Nothing(LtData *, void *, LtData *result)
{
    result->type = 1;
    return 0;
}

TEST(VmRun, NativesAreCalledWithTheArgumentArea)
{
    RlVmNatives natives;
    // Registered by name; the order of the import lines, not of these calls, gives the index that
    // CallNative uses: 0 for twice, 1 for nothing.
    natives.Register("twice", Twice);
    natives.Register("nothing", Nothing, RlVmResultKind::None);
    const std::string text = "import twice\nimport nothing\n" +
                             Program("  PushInt.117 5\n  NativeArgsClear.476\n  NativeArgConst.479 21\n"
                                     "  CallNative.475 0\n  CallNative.475 1\n  Add.247\n  Stop.112");
    Outcome out = RunText(text, {}, natives);
    ASSERT_EQ(out.status, 0u) << RlVmFaultName(out.fault);
    // 5 waits on the stack, twice turns 21 into 42 and nothing must push no value, so Add sees 5
    // and 42. A stray push from the second call would take the place of one of them.
    EXPECT_EQ(out.result.value.n32, 47u);
    // With no argument the native refuses: its answer is the refusal.
    Outcome refused = RunText(
        "import twice\n" + Program("  NativeArgsClear.476\n  CallNative.475 0\n  Stop.112"), {}, natives);
    // The run itself succeeds: a refusal is an ordinary answer of the native, and the program can
    // go on with it.
    ASSERT_EQ(refused.status, 0u);
    EXPECT_EQ(refused.result.value.n32, kRlVmRefused);
}

TEST(VmRun, ShadingGlobalsAndVertexAddresses)
{
    RlVmModule module =
        Loaded(Program("  ShaderGlobalAddress.505 60\n  ShaderGlobalAddress.505 9\n  Add.247\n"
                       "  VertexAddress.507\n  Add.247\n  Stop.112"));
    RlVmMachine machine;
    // 51 entries, all 0 but entry 9. The program also asks for index 60, past the end of this
    // table, and the run must still end normally.
    std::vector<uint32_t> fields(51, 0);
    fields[9] = 1000;
    machine.SetShadingGlobals(500000, fields);
    machine.SetVertex(7);
    LtData result{};
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u);
    // 500000 + 1000 + 7: the base counts once although two ShaderGlobalAddress opcodes run, then
    // come field 9 and the vertex.
    EXPECT_EQ(result.value.n32, 501007u);
}

TEST(VmRun, GlobalsLiveOnFromRunToRunOfAMachine)
{
    // Adds 1 to the global in place. Dup keeps the address under the loaded value for the Store,
    // which leaves the stored value as T, so each run's result is the new count.
    RlVmModule module = Loaded("global n 1 0\n" + Program("  GlobalStorage.584 0 0\n  Dup.113\n  Load.150\n"
                                                          "  Inc.239\n  Store.198\n  Stop.112"));
    RlVmMachine machine;
    LtData result{};
    for (uint32_t i = 1; i <= 3; ++i) {
        ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u);
        EXPECT_EQ(result.value.n32, i);
    }
    // Another machine starts from the module's own values.
    RlVmMachine other;
    // The first machine has counted to 3 by now. A result of 1 shows that its writes stayed in its
    // own memory and did not reach the module.
    ASSERT_EQ(other.Run(module, 0, nullptr, 0, &result), 0u);
    EXPECT_EQ(result.value.n32, 1u);
}

TEST(VmRun, ModuleReadIntoTheOldOnesPlaceIsPlacedAfresh)
{
    // The second module has one global where the first had three: a
    // machine that kept the first's placement would read past it.
    RlVmModule module = Loaded("global a 1 1\nglobal b 1 2\nglobal c 1 3\n" +
                               Program("  GlobalStorage.584 2 0\n  Load.150\n  Stop.112"));
    RlVmMachine machine;
    LtData result{};
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u);
    EXPECT_EQ(result.value.n32, 3u);
    // The assignment keeps the module object at its address, so a machine that knew modules by
    // address alone would take this one for the first.
    module = Loaded("global a 1 9\n" + Program("  GlobalStorage.584 0 0\n  Load.150\n  Stop.112"));
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u);
    EXPECT_EQ(result.value.n32, 9u);
    // Going back to three globals checks growth too. The third must be 6; a 3 would be left over
    // from the first module.
    module = Loaded("global a 1 4\nglobal b 1 5\nglobal c 1 6\n" +
                    Program("  GlobalStorage.584 2 0\n  Load.150\n  Stop.112"));
    ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u);
    EXPECT_EQ(result.value.n32, 6u);
}

TEST(VmRun, SixteenThreadsRunOneModuleEachOnItsMachine)
{
    // Sums the sine of 0 to 19999. The long chain of additions carries a single wrong step through
    // to the final bits.
    RlVmModule module = Loaded(Program("  PushReal.142 0\n  CounterSet.93 0\nloop:\n  CounterPush.96\n"
                                       "  IntToReal.427\n  Sin.406\n  Add.250\n  CounterUp.108 20000 @out\n"
                                       "  Jump.4 @loop\nout:\n  Stop.112",
                                       4));
    // The run without other threads gives the value to compare with.
    RlVmMachine alone;
    LtData expected{};
    ASSERT_EQ(alone.Run(module, 0, nullptr, 0, &expected), 0u);
    // One element per thread, and the vector is not resized while they run, so the writes need no
    // lock.
    std::vector<double> results(16);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while earlier threads still run;
    // the rest is captured by reference and must outlive the threads.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            // Stack, local area and globals belong to the machine, so each thread makes its own
            // and shares just the module.
            RlVmMachine machine;
            LtData result{};
            // A failed run leaves its element at 0, which the comparison after the join then
            // reports.
            if (machine.Run(module, 0, nullptr, 0, &result) == 0)
                results[i] = result.value.d;
        });
    // The results may be read once the threads have been joined; a std::thread destroyed while
    // still joinable would end the program.
    for (auto &t : threads)
        t.join();
    // Compared bit for bit: the same additions in the same order give the same double, so a
    // tolerance would just hide interference between threads.
    for (double r : results)
        EXPECT_EQ(std::bit_cast<uint64_t>(r), std::bit_cast<uint64_t>(expected.value.d));
}

} // namespace
