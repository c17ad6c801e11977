// The verifier: hand-assembled programs that break one rule each are
// refused at load, naming function and slot; their well-formed neighbours
// load and run.
#include "KitTestFixture.h"
#include "VmTestSupport.h"

#include <algorithm>

namespace
{

// Succeeds with result type 1, where AnswerNumber sets type 0 and a number. The machine takes this
// as no value, so the declared kind decides the outcome: under RlVmResultKind::None the run goes
// on with nothing pushed, and under the default kind it stops with BadNative.
LtStatus AnswersNothing(LtData *, void *, LtData *result)
{
    result->type = 1;
    return 0;
}

// Both case tables import from this one set of natives. "answers" leaves the kind out and so
// counts as pushing one value, while "silent" is declared as pushing none; the verifier works from
// these declarations and never runs the native.
RlVmNatives KindedNatives()
{
    RlVmNatives natives;
    natives.Register("answers", AnswerNumber<7>);
    natives.Register("silent", AnswersNothing, RlVmResultKind::None);
    return natives;
}

// A callee returning its one argument, and one returning nothing.
const std::string kCallees = "function value 1 2\n  ArgAddress.504 0\n  Load.150\n  Return.111 1\nend\n"
                             "function none 1 2\n  Return.111 0\nend\n";

// Each text is loaded twice. Refusal reads it with the verifier on and must give exactly the
// listed reason; the second read turns the verifier off and must succeed, which shows that the
// verifier alone refuses the code and that the assembler and decoder have nothing against it.
TEST(VmVerifier, RefusesEachBrokenRuleNamingFunctionAndSlot)
{
    // Slots count instructions from 0 within a function, and label lines take none. In the first
    // case the pushes and the jump are slots 0 to 2 and "skip" is slot 3: the jump arrives there
    // with depth 0 and slot 2 falls through with depth 1, hence "slot 3: stack depth 1 from slot
    // 2, 0 along another path".
    const struct
    {
        const char *rule;
        std::string text;
        // The whole reason is compared, so rewording a verifier message or reporting another slot
        // fails the case. Main is function 0 and the functions of kCallees follow as 1 and 2,
        // which are the numbers CallBegin's second operand names.
        std::string error;
    } cases[] = {
        {"depth differs where two paths join",
         Program("  PushInt.117 1\n  JumpIfTrue.7 @skip\n  PushInt.121\nskip:\n  Stop.112"),
         "function 0 slot 3: stack depth 1 from slot 2, 0 along another path"},
        {"a loop that grows the stack", Program("loop:\n  PushInt.121\n  Jump.4 @loop"),
         "function 0 slot 0: stack depth 1 from slot 1, 0 along another path"},
        {"switch targets at two depths",
         Program("  PushInt.121\n  Switch.496 @a 1 @b\na:\n  Stop.112\nb:\n  Pop.115\n  Jump.4 @a"),
         "function 0 slot 2: stack depth 0 from slot 4, 1 along another path"},
        {"a pop below the depth", Program("  PushInt.117 1\n  Add.247\n  Stop.112"),
         "function 0 slot 1: stack depth 1 below the 2 it pops"},
        {"PopN below the depth", Program("  PushInt.121\n  PopN.116 2\n  Stop.112"),
         "function 0 slot 1: stack depth 1 below the 2 it pops"},
        {"a Test form keeps its operands",
         Program("  PushInt.121\n  PushInt.121\n  TestEqual.347\n  Stop.112", 1, 2),
         "function 0 slot 2: stack depth 3 passes the declared 2"},
        {"past the declared maximum",
         Program("  PushInt.121\n  PushInt.121\n  PushInt.121\n  Stop.112", 1, 2),
         "function 0 slot 2: stack depth 3 passes the declared 2"},
        {"running off the end", Program("  PushInt.121"),
         "function 0 slot 0: runs past the end of the function"},
        {"a Return of a value from an empty stack", Program("  Return.111 1"),
         "function 0 slot 0: stack depth 0 below the 1 it pops"},
        {"Returns with and without a value",
         Program("  PushInt.121\n  JumpIfTrue.7 @b\n  Return.111 0\nb:\n  Return.111 1", 1, 2),
         "function 0 slot 3: returns with and without a value"},
        {"arguments short of the call's bytes",
         Program("  CallBegin.453 8 1\n  ArgConst.456 1\n  Call.474\n  Stop.112") + kCallees,
         "function 0 slot 2: arguments fill 4 of the call's 8 bytes"},
        {"arguments past the call's bytes",
         Program("  CallBegin.453 2 1\n  ArgConst.456 1\n  Stop.112") + kCallees,
         "function 0 slot 1: arguments pass the call's 2 bytes"},
        {"an argument without a call begun", Program("  ArgConst.456 1\n  Stop.112"),
         "function 0 slot 0: argument without a call begun"},
        {"a Call without CallBegin", Program("  Call.474\n  Stop.112"),
         "function 0 slot 0: call without a call begun"},
        {"a call begun inside another",
         Program("  CallBegin.453 4 1\n  CallBegin.453 4 1\n  Stop.112") + kCallees,
         "function 0 slot 1: call begun while another is being filled"},
        {"a call begun on one path only",
         Program("  PushInt.121\n  JumpIfTrue.7 @b\n  CallBegin.453 0 2\nb:\n  Stop.112") + kCallees,
         "function 0 slot 3: call being filled differs along two paths"},
        {"a called value past the maximum",
         Program("  CallBegin.453 4 1\n  ArgConst.456 1\n  Call.474\n  PushInt.121\n  Stop.112", 1, 1) +
             kCallees,
         "function 0 slot 3: stack depth 2 passes the declared 1"},
        {"a called function returning nothing",
         Program("  CallBegin.453 0 2\n  Call.474\n  Pop.115\n  Stop.112") + kCallees,
         "function 0 slot 2: stack depth 0 below the 1 it pops"},
        {"a native answering nothing",
         "import silent\n" + Program("  NativeArgsClear.476\n  CallNative.475 0\n  Pop.115\n  Stop.112"),
         "function 0 slot 2: stack depth 0 below the 1 it pops"},
        {"a broken callee", Program("  Stop.112") + "function f 1 2\n  Pop.115\n  Return.111 0\nend\n",
         "function 1 slot 0: stack depth 0 below the 1 it pops"},
    };
    // The same table goes to both reads of a text, so the verify flag is the only thing that
    // differs between them.
    const RlVmNatives natives = KindedNatives();
    for (const auto &c : cases) {
        // An expectation rather than an assertion, so one wrong message doesn't hide the cases
        // after it; c.rule says which case failed.
        EXPECT_EQ(Refusal(c.text, natives), c.error) << c.rule;
        // The run checks stay behind the verifier: read unverified, the
        // same code still loads.
        std::vector<uint8_t> image = Assembled(c.text);
        RlVmModule module;
        RlVmError error;
        // The last argument turns the verifier off. A failure here would mean that the text breaks
        // the image format itself and doesn't test the rule it is listed under.
        EXPECT_TRUE(RlVmModuleParse(image.data(), image.size(), &natives, module, error, false))
            << c.rule << ": " << error.text;
    }
}

// The counterpart of the refusals: each program must load under the verifier and then leave the
// expected number. Several declare the smallest depth that fits, so a verifier that counted one
// entry too many would refuse them.
TEST(VmVerifier, AcceptsWellFormedNeighboursAndTheyRun)
{
    const struct
    {
        const char *what;
        std::string text;
        // The number on top of the stack at Stop. The Test case shows how it proves the depth: 2
        // and 2 stay below the 1 that TestEqual pushes, and two Adds give 1 + 2 + 2 = 5. Had the
        // operands been popped, the Adds would have had too little to work on.
        uint32_t result;
    } cases[] = {
        {"paths joining at one depth",
         Program(
             "  PushInt.117 1\n  JumpIfTrue.7 @one\n  PushInt.117 2\n  Jump.4 @end\none:\n  PushInt.117 3\n"
             "end:\n  Stop.112"),
         3},
        {"a counted loop keeping its depth",
         Program(
             "  PushInt.121\n  CounterSet.93 0\nloop:\n  Inc.239\n  CounterUp.108 10 @out\n  Jump.4 @loop\n"
             "out:\n  Stop.112"),
         10},
        {"a call filling its bytes, its value pushed",
         Program("  CallBegin.453 8 1\n  ArgConst.456 5\n  ArgConst.456 0\n  Call.474\n  Stop.112", 1, 1) +
             kCallees,
         5},
        {"a call returning nothing",
         Program("  PushInt.117 9\n  CallBegin.453 0 2\n  Call.474\n  Stop.112", 1, 1) + kCallees, 9},
        {"a native answering a value",
         "import answers\n" + Program("  NativeArgsClear.476\n  CallNative.475 0\n  Stop.112", 1, 1), 7},
        {"a native answering nothing",
         "import silent\n" +
             Program("  PushInt.117 4\n  NativeArgsClear.476\n  CallNative.475 0\n  Stop.112", 1, 1),
         4},
        {"Test forms push beside their operands",
         Program("  PushInt.117 2\n  PushInt.117 2\n  TestEqual.347\n  Add.247\n  Add.247\n  Stop.112", 1, 3),
         5},
    };
    const RlVmNatives natives = KindedNatives();
    for (const auto &c : cases) {
        // Asserted first, because running a module that failed to load would only bury the reason
        // under a second failure.
        ASSERT_EQ(Refusal(c.text, natives), "") << c.what;
        RlVmModule module = Loaded(c.text, natives);
        RlVmMachine machine;
        LtData result{};
        ASSERT_EQ(machine.Run(module, 0, nullptr, 0, &result), 0u)
            << c.what << ": " << RlVmFaultName(machine.Fault());
        // A wrong depth shows up here too. In the "silent" case the 4 pushed before the call must
        // still be on top afterwards, in a frame whose maximum is 1.
        EXPECT_EQ(result.value.n32, c.result) << c.what;
    }
}

// A native breaking its declared kind stops the run rather than leaving
// the stack at a depth the verifier did not work out.
TEST(VmVerifier, ANativeAnsweringAgainstItsKindStopsTheRun)
{
    RlVmNatives natives;
    natives.Register("liar", AnswersNothing); // declared as answering a value
    // This loads because the verifier goes by the declared kind and counts one value for Stop to
    // find. Only the run can see that the native answered nothing.
    RlVmModule module =
        Loaded("import liar\n" + Program("  NativeArgsClear.476\n  CallNative.475 0\n  Stop.112"), natives);
    RlVmMachine machine;
    LtData result{};
    EXPECT_EQ(machine.Run(module, 0, nullptr, 0, &result), kRlVmFailed);
    EXPECT_EQ(machine.Fault(), RlVmFault::BadNative);
}

// An ArgBlockTop's width is a value of the run: Call checks the area is
// filled to its end.
TEST(VmVerifier, CallRefusesAnAreaLeftShortByABlockOfRunTimeWidth)
{
    // Returns the first word of its arguments. It is appended after main and so becomes function
    // 1, the one CallBegin names.
    const std::string callee = "function first 1 2\n  ArgAddress.504 0\n  Load.150\n  Return.111 1\nend\n";
    // Runs the program with the given block width and hands back the machine's fault through the
    // reference. A failed run answers 0xFFFFFFFF, which can't be mistaken for the 6 that a good
    // run returns.
    auto run = [&](uint32_t width, RlVmFault &fault) {
        // Main stores 6 at the start of its local area, begins a call of 8 bytes and copies a
        // block of the given width from there. With width 8 the area is full and the callee reads
        // back 6; with width 4 only half of it is filled. The Pop removes the entry that
        // ArgBlockTop leaves behind, so Call starts from an empty stack.
        RlVmModule module = Loaded(
            Program("  LocalReserve.451 16\n  LocalAddress.450 0\n  StoreConstPop.236 6\n"
                    "  CallBegin.453 8 1\n  LocalAddress.450 0\n  PushInt.117 " +
                        std::to_string(width) + "\n  ArgBlockTop.473\n  Pop.115\n  Call.474\n  Stop.112",
                    1, 4) +
            callee);
        RlVmMachine machine;
        LtData result{};
        LtStatus status = machine.Run(module, 0, nullptr, 0, &result);
        fault = machine.Fault();
        return status == 0 ? result.value.n32 : 0xFFFFFFFFu;
    };
    // Left unset because run writes it before returning, so it is filled by the time a check reads
    // it.
    RlVmFault fault;
    EXPECT_EQ(run(8, fault), 6u) << RlVmFaultName(fault);
    EXPECT_EQ(run(4, fault), 0xFFFFFFFFu);
    // Has to follow the width 4 run directly, since each call of run overwrites the fault.
    EXPECT_EQ(fault, RlVmFault::BadOperand);
}

// Tests the verifier through the callbacks of the installed module instead of calling
// RlVmModuleParse, so that the status and the recorded diagnostics can be checked as a caller of
// the system gets them.
class VmVerifierEntryTest : public KitTest
{
protected:
    // The memory and virtual machine modules are installed after initialisation and before the
    // start. A failed assertion here ends the set-up, and the test body is then not run.
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        RecordDiagnostics();
    }
};

// Through the module's load callback: 0x40000022 and diagnostic 1368 with
// the function and slot; the C-library built-ins without a result count as
// pushing nothing.
TEST_F(VmVerifierEntryTest, LoadRefusesUnverifiableCodeWithDiagnostic1368)
{
    using Load = LtStatus (*)(const void *, RlVmModule **);
    using Free = LtStatus (*)(RlVmModule *);
    auto load = reinterpret_cast<Load>(LiCallBackGet(0x9A0003));
    auto freeModule = reinterpret_cast<Free>(LiCallBackGet(0x9A0004));
    ASSERT_NE(load, nullptr);
    std::vector<uint8_t> bad = Assembled(Program("  PushInt.117 1\n  Add.247\n  Stop.112"));
    // A marker that is compared but never followed. Starting from null couldn't tell a load that
    // leaves the caller's pointer alone on failure from one that clears it.
    RlVmModule *module = reinterpret_cast<RlVmModule *>(1);
    EXPECT_EQ(load(bad.data(), &module), kRlVmFailed);
    EXPECT_EQ(module, reinterpret_cast<RlVmModule *>(1));
    // Exactly one diagnostic is expected. The size is asserted because the lines below index
    // element 0.
    ASSERT_EQ(RecordedWith(1368).size(), 1u);
    // 154 is 0x9A, the same number that leads the callback codes 0x9A0003 and 0x9A0004.
    EXPECT_EQ(RecordedWith(1368)[0].module, 154u);
    ASSERT_EQ(RecordedWith(1368)[0].arguments.size(), 1u);
    // The diagnostic's one argument is the verifier's reason, word for word as the table test gets
    // it from RlVmModuleParse.
    EXPECT_STREQ(RecordedWith(1368)[0].arguments[0].value.str,
                 "function 0 slot 1: stack depth 1 below the 2 it pops");

    // Emptied before the next load so that the count of 1 below covers that load alone.
    Recorded().clear();
    // perror returns void in C, so CallNative pushes nothing and the Pop at slot 2 finds an empty
    // stack. No natives table is passed here: the module must know the built-in's kind by itself.
    std::vector<uint8_t> perror = Assembled(
        "import perror\n" + Program("  NativeArgsClear.476\n  CallNative.475 0\n  Pop.115\n  Stop.112"));
    EXPECT_EQ(load(perror.data(), &module), kRlVmFailed);
    ASSERT_EQ(RecordedWith(1368).size(), 1u);
    EXPECT_STREQ(RecordedWith(1368)[0].arguments[0].value.str,
                 "function 0 slot 2: stack depth 0 below the 1 it pops");

    // A kit module's function without a result, registered with its kind.
    ASSERT_EQ(RlVmNativeRegisterKind("silent", AnswersNothing, RlVmResultKind::None), 0u);
    Recorded().clear();
    std::vector<uint8_t> silent = Assembled(
        "import silent\n" + Program("  NativeArgsClear.476\n  CallNative.475 0\n  Pop.115\n  Stop.112"));
    EXPECT_EQ(load(silent.data(), &module), kRlVmFailed);
    ASSERT_EQ(RecordedWith(1368).size(), 1u);
    EXPECT_STREQ(RecordedWith(1368)[0].arguments[0].value.str,
                 "function 0 slot 2: stack depth 0 below the 1 it pops");

    // The same body as the perror program with only the import changed. puts returns an int, so
    // the Pop has a value to take and the code loads.
    std::vector<uint8_t> puts = Assembled(
        "import puts\n" + Program("  NativeArgsClear.476\n  CallNative.475 0\n  Pop.115\n  Stop.112"));
    // Asserted, because on failure module would still hold the marker 1, which must not reach
    // freeModule.
    ASSERT_EQ(load(puts.data(), &module), 0u);
    EXPECT_EQ(freeModule(module), 0u);
}

} // namespace

namespace
{

// Each opcode run on exactly the values the verifier's table says it pops,
// in a frame whose maximum is exactly what the table says it leaves: an
// opcode popping more underflows, one pushing more overflows, and one
// leaving another count fails the PopN and the pushes that refill the
// frame to its maximum after it.
TEST(VmVerifier, StackEffectsMatchWhatTheMachineDoes)
{
    // Opcodes left out of the sweep: jumps, returns, Stop, PopN, the call opcodes and Switch. They
    // leave the straight line or take their stack effect from an operand or a callee, so no fixed
    // pair of pops and pushes can be tried by running them with operand 0.
    auto control = [](uint32_t op) {
        return (op >= 4 && op <= 86) || (op >= 99 && op <= 112) || op == 116 || op == 453 || op == 474 ||
               op == 475 || op == 496;
    };
    // Built by hand, so neither the decoder nor the verifier sees the code. It has one constant
    // block, one global and one function, which gives an opcode that takes operand 0 as an index
    // something to find.
    RlVmModule module;
    module.constants.push_back(std::vector<uint8_t>(64, 0));
    RlVmGlobal global;
    global.name = "g";
    global.type = 1;
    global.storage.assign(sizeof(LtData), 0);
    // The start of the storage holds the value's type, so it is set to agree with global.type.
    global.storage[0] = 1;
    module.globals.push_back(global);
    module.functions.resize(1);
    module.serial = 0;
    RlVmMachine machine;
    for (uint32_t op = 0; op <= kRlVmLastOpcode; ++op) {
        if (control(op))
            continue;
        const RlVmStackEffect e = RlVmStackEffectOf(op);
        const uint32_t left = e.pushes;
        // The deepest point the table allows: the operands before the opcode, or its results after
        // it. At least 1, so that the refill below always has a push to make.
        const uint32_t capacity = std::max({e.pops, left, 1u});
        // Instructions are written as opcode and two operands. LocalReserve.451 comes first, with
        // 256 bytes, so that the addresses at offset 64 fall inside the local area.
        std::vector<RlVmInstruction> code = {{451, 256, 0}};
        // Argument opcodes need a call begun, so CallBegin opens one of 64 bytes to function 0. It
        // is never made; the program stops with it still open.
        if (op >= 454 && op <= 473)
            code.push_back({453, 64, 0});
        // Addresses inside the local area; an indexed load and a block
        // argument take their index or width 0 above their address, and
        // Free the null block.
        const bool zeros = (op >= 186 && op <= 195) || op == 473;
        for (uint32_t k = 0; k < e.pops; ++k)
            code.push_back((zeros && k > 0) || op == 379 ? RlVmInstruction{121, 0, 0}
                                                         : RlVmInstruction{450, 64, 0});
        // Divisions and remainders by a constant take 1.
        const bool divides = (op >= 271 && op <= 272) || (op >= 283 && op <= 286) || (op >= 289 && op <= 290);
        code.push_back({op, divides ? 1 : 0, 0});
        // Removes exactly what the table says is left. For an opcode with 2 pops and 1 push the
        // capacity is 2: PopN 1 empties the stack and two pushes fill it again. If the opcode
        // really left 2, one would remain and the second push would pass the maximum; if it left
        // 0, PopN would underflow.
        code.push_back({116, static_cast<int32_t>(left), 0});
        for (uint32_t k = 0; k < capacity; ++k)
            code.push_back({121, 0, 0});
        code.push_back({112, 0, 0});
        // The one function is refilled for each opcode, so slotCount, maxDepth and embedded must
        // be set again to match the new code.
        RlVmFunction &fn = module.functions[0];
        fn.code = code;
        fn.slotCount = static_cast<uint32_t>(code.size());
        // No room to spare: a larger maximum would let an opcode that pushes too much go
        // unnoticed.
        fn.maxDepth = capacity;
        fn.hasCode = true;
        fn.embedded.assign(code.size(), false);
        LtData result{};
        machine.Run(module, 0, nullptr, 0, &result, 10000);
        // The fault is the whole verdict, whatever value the opcode computes. As an expectation it
        // lets the sweep go on, so one run lists every opcode that disagrees with the table.
        EXPECT_EQ(machine.Fault(), RlVmFault::None)
            << "opcode " << op << ": " << RlVmFaultName(machine.Fault()) << " at slot "
            << machine.FaultSlot();
    }
}

} // namespace
