// The system module's interpreter table: registration once per interpreter
// record, the stubs' reading of words, reals and narrow values, the checks
// of arena addresses and handle keys, and the names interpreted code may
// not call.
#include "VmTestProgram.h"
#include "KitTestFixture.h"
#include "ss_entry.h"
#include "ss_vmstb.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

namespace
{

// The list is a function-local static because the kit calls Capture through a plain function
// pointer, which can carry no state of its own. It lives as long as the process and is shared by
// the tests here, so a test that reads it clears it first.
std::vector<std::string> &Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Stands in for the journal's line output once it is set in call-back slot 0x10001. The line's
// characters are copied into the list, so nothing kept here depends on the caller's buffer after
// the return.
LtStatus Capture(const char *line)
{
    Lines().emplace_back(line);
    return 0;
}

// A kit with the memory module and the interpreter, its tables registered.
class InterpreterTable : public KitTest
{
protected:
    // The interpreter is installed on top of the kit the base class brought up. The start that
    // follows is what fills it: the first registration test finds all 305 names directly after
    // LiSystemStart, with no update in between.
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
    }
    // The reverse of SetUp: the interpreted program ends while the kit is still running, and then
    // the base class takes the kit down.
    void TearDown() override
    {
        program.End();
        KitTest::TearDown();
    }

    // A result record whose value field holds a marker.
    static LtData Marked()
    {
        // The stubs in these tests write 0 or 1 as the first word, so a type still at 9 shows that
        // the stub never wrote the record. The marker in the value field shows in the same way
        // that a function without a result left the field alone.
        LtData r{};
        r.type = 9;
        r.value.n32 = 0xDEADBEEF;
        return r;
    }

    // Places a matrix of 16 doubles, 128 bytes, in the program's arena and answers its arena
    // address, the 32-bit word that interpreted code would pass. The elements are preset to
    // kUntouched, so a refused call can be told from one that wrote the matrix.
    LtNat32 Matrix()
    {
        LtNat32 at = program.Place(16 * sizeof(double));
        for (int i = 0; i < 16; ++i)
            std::memcpy(program.Host(at + i * sizeof(double)), &kUntouched, sizeof(double));
        return at;
    }

    // Element i lies i * 8 bytes after the matrix address, so At(m, 5) reads the double at m + 40.
    double At(LtNat32 at, int i) { return program.Get<double>(at + i * sizeof(double)); }

    static constexpr double kUntouched = -777.0;
    VmTestProgram program;
};

TEST(InterpreterRegistration, EachUpdateOffersTheTableUntilTheInterpreterHasIt)
{
    // This test does not use the fixture, because it has to see the system module running before
    // an interpreter is there: first no names, then the whole table, then no growth.
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    EXPECT_EQ(RlSystemInterpreterRegister(), 0u) << "no interpreter: nothing to do";
    ASSERT_EQ(LiSystemUpdate(), 0u);
    EXPECT_TRUE(VmTestNames().empty());

    ASSERT_EQ(LiInstallModule(LiEntryVirtualMachine), 0u);
    // Starting a second time brings in the module installed since the first start. The names are
    // counted straight away, which shows that this start already offers the tables.
    ASSERT_EQ(LiSystemStart(), 0u);
    // The system module comes first in install order, then the memory module.
    ASSERT_EQ(VmTestNames().size(), 300u + 5u);
    // Fixed positions catch a row added, lost or moved. Index 0 is the probe by which a later
    // offer sees that the table is in place, and index 300 is the first of the memory module's
    // five rows, directly after the 300 of the system module.
    const std::pair<size_t, const char *> pinned[] = {
        {0, "LiAlignmentGet"},   {1, "LiAssert"},
        {13, "LiCallBackSet"},   {107, "LiInstallModule"},
        {139, "LiJournalInt16"}, {176, "LiMatrixCreateScale"},
        {223, "LiRandomFloat"},  {299, "LiVersionToString"},
        {300, "LiAllocate"},
    };
    for (auto [index, name] : pinned) {
        EXPECT_EQ(VmTestNames()[index].first, name) << index;
    }
    // The comparison is strict, so a duplicate name fails as well as a misplaced one. It stops at
    // 300 because the memory module's rows begin a new sequence there: LiAllocate follows
    // LiVersionToString.
    for (size_t i = 1; i < 300; ++i) {
        EXPECT_LT(VmTestNames()[i - 1].first, VmTestNames()[i].first) << "byte order at " << i;
    }
    ASSERT_EQ(LiSystemUpdate(), 0u);
    EXPECT_EQ(VmTestNames().size(), 305u) << "a further update finds the probe";
    // Calling the registration directly must come to the same end as the update: answer 0 and add
    // no name.
    EXPECT_EQ(RlSystemInterpreterRegister(), 0u);
    EXPECT_EQ(VmTestNames().size(), 305u);
    LiSystemTerminate();
}

// An interpreter whose register operation refuses one name, as one without
// room for another name record would; the kit's machine takes every name.
std::vector<std::pair<std::string, LtFunc>> &Refusing()
{
    // Keeps the accepted names in the order they were offered, which the tests below rely on when
    // they index the list. It is static so that the register and look-up functions, which are
    // plain call-backs, can share it.
    static std::vector<std::pair<std::string, LtFunc>> names;
    return names;
}

LtStatus RefusingRegister(const char *name, RlVmStub stub)
{
    // The refused name is not recorded, so RefusingLookup does not know it afterwards. Any other
    // name is stored with its stub, cast to the general function type for the list and cast back
    // by the look-up.
    if (std::strcmp(name, "LiB") == 0)
        return 0x40000022;
    Refusing().emplace_back(name, reinterpret_cast<LtFunc>(stub));
    return 0;
}

RlVmStub RefusingLookup(const char *name)
{
    // A name not in the list answers null. That is how the registration learns that its probe is
    // not there yet.
    for (const auto &[known, stub] : Refusing())
        if (known == name)
            return reinterpret_cast<RlVmStub>(stub);
    return nullptr;
}

LtStatus RefusingCallBacks(int set, LtNat32 slot, LtFunc *value)
{
    // This table can only be read. For a slot it knows it hands out the function through value and
    // answers 0; for other slots it answers 2 and leaves value as it was. The slots begin with
    // 0x9A, which is 154, the module number given in the entries below.
    if (set)
        return 0x20000012;
    if (slot == 0x9A0014)
        *value = reinterpret_cast<LtFunc>(RefusingRegister);
    else if (slot == 0x9A0016)
        *value = reinterpret_cast<LtFunc>(RefusingLookup);
    else
        return 2;
    return 0;
}

// A machine that offers its register call but not its look-up.
LtStatus RegisterOnlyCallBacks(int set, LtNat32 slot, LtFunc *value)
{
    // The look-up slot 0x9A0016 leaves here like an unknown slot, with 2 and value unwritten. That
    // answer is the one difference from RefusingCallBacks that matters to the registration.
    if (set || slot != 0x9A0014)
        return 2;
    *value = reinterpret_cast<LtFunc>(RefusingRegister);
    return 0;
}

LtStatus RefusingInitialise()
{
    return 0;
}

LtStatus RefusingEntry(LtNat32 query, LtData *answer)
{
    // The record takes the interpreter's place under module number 154, the number its call-back
    // slots are built on. It is static, so it outlives the query that reads it.
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 154},
        .initialise = RefusingInitialise,
        .name = "livm",
        .callBacks = RefusingCallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

LtStatus RegisterOnlyEntry(LtNat32 query, LtData *answer)
{
    // The same record as in RefusingEntry except for its call-backs, so a difference in behaviour
    // between the two machines comes from the look-up alone.
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 154},
        .initialise = RefusingInitialise,
        .name = "livm",
        .callBacks = RegisterOnlyCallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

// Without the look-up no probe can tell an earlier registration: nothing
// is registered, and every update answers 0.
TEST(InterpreterRegistration, AMachineWithoutItsLookUpGetsNoTable)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(RegisterOnlyEntry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    // Emptied after the start, so that neither names from an earlier test nor any offered during
    // the start can be mistaken for the rows offered next.
    Refusing().clear();
    const RlVmTableRow rows[] = {{"LiA", nullptr}, {"LiB", nullptr}};
    EXPECT_EQ(RlVmRegisterTable(rows), 0u);
    // Offered twice, because the missing look-up must give the same quiet answer each time and not
    // turn into an error or a late registration.
    EXPECT_EQ(RlVmRegisterTable(rows), 0u);
    EXPECT_TRUE(Refusing().empty());
    LiSystemTerminate();
}

TEST(InterpreterRegistration, AFailingPairDoesNotStopTheOthers)
{
    ASSERT_EQ(LiSystemInitialise(), 0u);
    ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
    ASSERT_EQ(LiInstallModule(RefusingEntry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    // The start has offered the kit's own tables to this machine, which takes nearly all names.
    // Without the clear they would come before LiA and upset the indices below.
    Refusing().clear();
    // The refused row stands in the middle: LiA shows that rows before it are kept, LiC that the
    // loop goes on after it.
    const RlVmTableRow rows[] = {{"LiA", nullptr}, {"LiB", nullptr}, {"LiC", nullptr}};
    // The answer is LiB's status although LiC succeeded after it, so a later success must not
    // overwrite an earlier failure.
    EXPECT_EQ(RlVmRegisterTable(rows), 0x40000022u);
    ASSERT_EQ(Refusing().size(), 2u);
    EXPECT_EQ(Refusing()[0].first, "LiA");
    EXPECT_EQ(Refusing()[1].first, "LiC");
    EXPECT_EQ(Refusing()[1].second, reinterpret_cast<LtFunc>(RlVmRefuse)) << "a row without a stub";
    // LiA, the first row, is found by the look-up, so the table counts as registered and nothing
    // is offered again. Had LiB been tried once more, the answer would be 0x40000022 again.
    EXPECT_EQ(RlVmRegisterTable(rows), 0u) << "the probe is known now";
    EXPECT_EQ(Refusing().size(), 2u);
    LiSystemTerminate();
    Refusing().clear();
}

TEST_F(InterpreterTable, AllowListAndTableAgree)
{
    size_t count = 0;
    const RlVmTableRow *rows = RlSystemInterpreterTable(&count);
    ASSERT_EQ(count, 300u);
    size_t allowed = 0;
    // The allow list is asked by name and the table by whether the row has a stub. A name must be
    // in both or in neither; otherwise it would be allowed with nothing to call, or callable
    // without being allowed.
    for (size_t i = 0; i < count; ++i) {
        bool allows = RlSystemInterpreterAllows(rows[i].name);
        EXPECT_EQ(allows, rows[i].stub != nullptr) << rows[i].name;
        allowed += allows;
        // What the interpreter holds: the row's stub when allowed, else the refusal.
        EXPECT_EQ(VmTestNames()[i].second, reinterpret_cast<LtFunc>(allows ? rows[i].stub : RlVmRefuse))
            << rows[i].name;
    }
    // 109 of the 300 rows can be called, which leaves 191 that are known by name but refuse.
    // Allowing or withdrawing a function changes this number.
    EXPECT_EQ(allowed, 109u);
    EXPECT_FALSE(RlSystemInterpreterAllows("LiNoSuchFunction"));
}

TEST_F(InterpreterTable, TheProbeCallsItsFunctionAndStoresAWord)
{
    LtData r = Marked();
    // A word result comes back twice, as the answer of the call and in the record's value field.
    // The first word of the record becomes 0 to say that there is a result.
    EXPECT_EQ(program.Call("LiAlignmentGet", {}, &r), LiAlignmentGet());
    EXPECT_EQ(r.type, 0u);
    EXPECT_EQ(r.value.n32, LiAlignmentGet());
}

TEST_F(InterpreterTable, ScaleTakesThreeWordsAndThreeReals)
{
    const LtNat32 m = Matrix(), inverse = Matrix();
    const double centre[3] = {1, 2, 3};
    // The stub takes arena addresses, so the centre has to be copied into the arena first. The
    // direct call further down uses the host array itself.
    const LtNat32 c = program.Put(centre);
    LtData r = Marked();
    ASSERT_EQ(program.Call("LiMatrixCreateScale",
                           {VmWord(m), VmWord(inverse), VmWord(c), VmReal(2), VmReal(4), VmReal(0.5)}, &r),
              0u);
    EXPECT_EQ(r.type, 0u);
    EXPECT_EQ(r.value.n32, 0u);
    double expected[16], expectedInverse[16];
    // The direct call with the same numbers supplies the expected matrices, and exact equality is
    // right because the same function computes both.
    ASSERT_EQ(LiMatrixCreateScale(expected, expectedInverse, centre, 2, 4, 0.5), 0u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(At(m, i), expected[i]) << i;
        EXPECT_EQ(At(inverse, i), expectedInverse[i]) << i;
    }
    // The comparison with the direct call does not show which factor went where. These lines do:
    // the factors 2, 4 and 0.5 must stand in that order on the diagonal, at elements 0, 5 and 10.
    EXPECT_EQ(At(m, 0), 2.0);
    EXPECT_EQ(At(m, 5), 4.0);
    EXPECT_EQ(At(m, 10), 0.5);
}

TEST_F(InterpreterTable, RealsNarrowValuesAndNoResult)
{
    LtData r = Marked();
    // A real parameter and a real result.
    EXPECT_EQ(program.Call("LiIntPower", {VmReal(1.5), VmWord(3)}, &r), 0u);
    EXPECT_EQ(r.type, 0u);
    // 1.5 to the power 3 is 3.375, which binary represents exactly, so no tolerance is needed. The
    // answer of the call itself is 0; a real result is found in the record only.
    EXPECT_EQ(r.value.d, 3.375);
    // A function answering a 32-bit real stores it as a 64-bit one.
    LiRandomInitialise(11);
    r = Marked();
    program.Call("LiRandomFloat", {}, &r);
    // Seeding with 11 again restarts the sequence, so the direct call draws the same number as the
    // interpreted one. Without it the two would be successive draws.
    LiRandomInitialise(11);
    const float direct = LiRandomFloat();
    EXPECT_EQ(r.type, 0u);
    EXPECT_EQ(r.value.d, static_cast<double>(direct));
    EXPECT_NE(r.value.d, 0.0);
    // No result: first word 1, value field untouched.
    const LtNat32 text = program.PutText("scripted assertion");
    r = Marked();
    EXPECT_EQ(program.Call("LiAssert", {VmWord(text), VmWord(1)}, &r), 0u);
    EXPECT_EQ(r.type, 1u);
    EXPECT_EQ(r.value.n32, 0xDEADBEEFu);
}

TEST_F(InterpreterTable, RealRowsReadAndAnswerRealsWhereListed)
{
    const LtNat32 m = Matrix(), inverse = Matrix(), rotation = Matrix();
    const LtNat32 origin = program.Put(std::array<double, 3>{0, 0, 0});
    const LtNat32 zAxis = program.Put(std::array<double, 3>{0, 0, 1});
    const LtNat32 date = program.PutText("Fri Dec 18 13:33:01 2026");
    LtData r = Marked();
    // The scales 2, 3 and 4 give the matrix a determinant of 2 * 3 * 4 = 24, which the determinant
    // and inverse rows below use. The second word is 0 because the inverse is optional.
    ASSERT_EQ(program.Call("LiMatrixCreateScale",
                           {VmWord(m), VmWord(0), VmWord(origin), VmReal(2), VmReal(3), VmReal(4)}, &r),
              0u);
    double direct[16];
    const double axis[3] = {0, 0, 1}, centre[3] = {0, 0, 0};
    ASSERT_EQ(LiMatrixCreateAxisRotation(direct, nullptr, centre, axis, 0.25), 0u);

    struct Case
    {
        const char *name;
        std::vector<LtData> arguments;
        LtNat32 type; // first word of the result
        double real;  // the value field as a real, when type is 0 and word is false
        bool word;    // the value field as a 32-bit word instead
        LtNat32 value;
    };
    // The rows run in order and some depend on an earlier one: LiTimeGet reads back the 12345.5
    // that LiTimeSet stored. The three journal and diagnostic rows have no result, so they expect
    // first word 1 and the marker still in place.
    const Case cases[] = {
        {"LiSqrtFast", {VmReal(2.0)}, 0, static_cast<double>(LiSqrtFast(2.0)), false, 0},
        {"LiMatrixDeterminant", {VmWord(m)}, 0, 24.0, false, 0},
        {"LiMatrixInverse", {VmWord(m), VmReal(24.0), VmWord(inverse)}, 0, 0, true, 0},
        {"LiMatrixCreateAxisRotation",
         {VmWord(rotation), VmWord(0), VmWord(origin), VmWord(zAxis), VmReal(0.25)},
         0,
         0,
         true,
         0},
        {"LiTimeSet", {VmReal(12345.5)}, 0, 0, true, 0},
        {"LiTimeGet", {}, 0, 12345.5, false, 0},
        {"LiTimeConvertDate", {VmWord(date)}, 0, LiTimeConvertDate("Fri Dec 18 13:33:01 2026"), false, 0},
        {"LiIntPower", {VmReal(-2.0), VmWord(5)}, 0, -32.0, false, 0},
        {"LiJournalDouble", {VmReal(0.5)}, 1, 0, true, 0xDEADBEEF},
        {"LiJournalFloat", {VmReal(0.5)}, 1, 0, true, 0xDEADBEEF},
        {"LiDiagnosticDouble", {VmReal(0.5)}, 1, 0, true, 0xDEADBEEF},
    };
    for (const Case &c : cases) {
        r = Marked();
        program.Call(c.name, c.arguments, &r);
        EXPECT_EQ(r.type, c.type) << c.name;
        if (c.word) {
            EXPECT_EQ(r.value.n32, c.value) << c.name;
        } else {
            EXPECT_EQ(r.value.d, c.real) << c.name;
        }
    }
    // LiMatrixInverse answers only a status, so its work is read from the arena: the scales 2 and
    // 4 become 1/2 at element 0 and 1/4 at element 10.
    EXPECT_EQ(At(inverse, 0), 0.5);
    EXPECT_EQ(At(inverse, 10), 0.25);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(At(rotation, i), direct[i]) << i;
    }
    EXPECT_NE(direct[1], 0.0) << "the angle reached the function";
}

TEST_F(InterpreterTable, JournalInt16TakesTheLowBitsSignExtended)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LiCallBackSet(0x10001, reinterpret_cast<LtFunc>(Capture)), 0u);
    LtData f{};
    f.type = LtTypeGenericPtr;
    f.value.ptr = file;
    ASSERT_EQ(LiControlSet(0x10005, &f), 0u);
    LtData on{};
    on.type = LtTypeBitfield;
    on.value.n32 = 1;
    ASSERT_EQ(LiControlSet(0x10006, &on), 0u);
    // Switching the journal on sends its header through Capture, so the list is emptied before
    // statements are counted.
    Lines().clear();

    struct Case
    {
        const char *name;
        LtNat32 word;
        const char *line;
    };
    // The upper bits are filled with noise that must be dropped. 0x1234FFFE keeps 0xFFFE, which is
    // -2 as a signed 16-bit value and 65534 as an unsigned one; 0x000001FF keeps 0xFF, which is
    // 255.
    const Case cases[] = {
        {"LiJournalInt16", 0x1234FFFE, "N -2 \n"},
        {"LiJournalInt16", 0xFFFF7FFF, "N 32767 \n"},
        {"LiJournalNat16", 0xABCDFFFE, "N 65534 \n"},
        {"LiJournalNat8", 0x000001FF, "N 255 \n"},
    };
    for (const Case &c : cases) {
        Lines().clear();
        LtData r = Marked();
        // Lock, value, end and unlock go through the interpreter, while the statement's name is
        // given by a direct call. Both work on the same journal, so together they make one
        // statement.
        ASSERT_EQ(program.Call("LiJournalLock", {}, &r), 1u);
        LiJournalFunction("N", nullptr);
        r = Marked();
        EXPECT_EQ(program.Call(c.name, {VmWord(c.word)}, &r), 0u);
        EXPECT_EQ(r.type, 1u) << c.name;
        EXPECT_EQ(r.value.n32, 0xDEADBEEFu) << c.name;
        program.Call("LiJournalEnd", {}, &r);
        program.Call("LiJournalUnlock", {}, &r);
        ASSERT_EQ(Lines().size(), 1u) << c.name;
        EXPECT_EQ(Lines()[0], c.line) << c.name << " " << std::hex << c.word;
    }
    // The journal is switched off before its file is closed, so that no later statement goes to a
    // closed stream.
    LtData off = on;
    off.value.n32 = 0;
    ASSERT_EQ(LiControlSet(0x10006, &off), 0u);
    std::fclose(file);
}

TEST_F(InterpreterTable, KitObjectsTravelAsHandleKeys)
{
    LtData r = Marked();
    program.Call("LiTimeDateCreate", {}, &r);
    // Interpreted code holds a 32-bit key instead of the object's pointer. Keys start at
    // kRlVmFirstKey, so small words such as 0 are never keys.
    const LtNat32 key = r.value.n32;
    EXPECT_EQ(r.type, 0u);
    EXPECT_GE(key, kRlVmFirstKey);
    EXPECT_EQ(program.Call("LiTimeDateSetDate", {VmWord(key), VmWord(2026), VmWord(12), VmWord(18)}, &r), 0u);
    const LtNat32 date = program.Place(3 * sizeof(int32_t), 4);
    EXPECT_EQ(program.Call("LiTimeDateGetDate",
                           {VmWord(key), VmWord(date), VmWord(date + 4), VmWord(date + 8)}, &r),
              0u);
    EXPECT_EQ(program.Get<int32_t>(date), 2026);
    EXPECT_EQ(program.Get<int32_t>(date + 4), 12);
    EXPECT_EQ(program.Get<int32_t>(date + 8), 18);
    // A copy is a new key; destroying the first leaves the copy live.
    program.Call("LiTimeDateCopy", {VmWord(key)}, &r);
    const LtNat32 copy = r.value.n32;
    EXPECT_GT(copy, key);
    r = Marked();
    program.Call("LiTimeDateDestroy", {VmWord(key)}, &r);
    EXPECT_EQ(r.type, 1u);
    EXPECT_EQ(program.Handles().Count(), 1u);
    EXPECT_EQ(program.Call("LiTimeDateGetDate",
                           {VmWord(copy), VmWord(date), VmWord(date + 4), VmWord(date + 8)}, &r),
              0u);
    EXPECT_EQ(program.Get<int32_t>(date + 8), 18);
    program.Call("LiTimeDateDestroy", {VmWord(copy)}, &r);
    EXPECT_EQ(program.Handles().Count(), 0u);

    // Generators likewise: a real from a generator reached by its key.
    program.Call("LiRandomGeneratorCreate", {}, &r);
    const LtNat32 generator = r.value.n32;
    program.Call("LiRandomGeneratorInitialise", {VmWord(5), VmWord(generator)}, &r);
    program.Call("LiRandomGeneratorDouble", {VmWord(generator)}, &r);
    // A second generator, used directly with the same seed 5, gives the number the interpreted one
    // must have drawn. The seed comes before the generator in both calls.
    RlRandomGenerator *direct = LiRandomGeneratorCreate();
    LiRandomGeneratorInitialise(5, direct);
    EXPECT_EQ(r.value.d, LiRandomGeneratorDouble(direct));
    LiRandomGeneratorDestroy(direct);
    EXPECT_EQ(program.Call("LiRandomGeneratorDestroy", {VmWord(generator)}, &r), 0u);
}

TEST_F(InterpreterTable, BadAddressesAndKeysAreRefusedBeforeTheCall)
{
    LtData r = Marked();
    program.Call("LiTimeDateCreate", {}, &r);
    // This key was issued and then given up, which makes it different from one that was never
    // issued. The generator created next supplies a key that is live but of the wrong kind.
    const LtNat32 stale = r.value.n32;
    program.Call("LiTimeDateDestroy", {VmWord(stale)}, &r);
    program.Call("LiRandomGeneratorCreate", {}, &r);
    const LtNat32 generator = r.value.n32;
    program.Call("LiTimeDateCreate", {}, &r);
    const LtNat32 live = r.value.n32;

    // Out-arguments preset to 77: a called LiTimeDateGetDate clears them.
    const LtNat32 out = program.Place(3 * sizeof(int32_t), 4);
    auto reset = [&] {
        // 0x4D is 77, written low byte first. A date call that ran would overwrite it, so a
        // surviving 77 proves that the stub refused before calling.
        for (int i = 0; i < 3; ++i)
            std::memcpy(program.Host(out + 4 * i), "\x4D\0\0\0", 4);
    };
    const LtNat32 size = program.ArenaSize();
    struct Case
    {
        const char *what;
        LtNat32 key, year, month, day;
    };
    // The address cases spoil only the last argument, so the stub has to check all of them before
    // it calls. At size - 2 just two of the four bytes lie inside. At 0xFFFFFFFC adding 4 wraps to
    // 0 in 32 bits, so an end computed that way would look small.
    const Case cases[] = {
        {"no key", 0, out, out + 4, out + 8},
        {"key below the first", 3999, out, out + 4, out + 8},
        {"key never issued", live + 50, out, out + 4, out + 8},
        {"stale key", stale, out, out + 4, out + 8},
        {"key of another kind", generator, out, out + 4, out + 8},
        {"address at the arena's end", live, out, out + 4, size},
        {"span leaving the arena", live, out, out + 4, size - 2},
        {"address far outside", live, out, out + 4, 0xFFFFFFFC},
        {"misaligned address", live, out, out + 4, out + 9},
        {"null address", live, out, out + 4, 0},
    };
    for (const Case &c : cases) {
        reset();
        r = Marked();
        EXPECT_EQ(program.Call("LiTimeDateGetDate",
                               {VmWord(c.key), VmWord(c.year), VmWord(c.month), VmWord(c.day)}, &r),
                  kRlVmRefused)
            << c.what;
        EXPECT_EQ(r.type, 0u) << c.what;
        EXPECT_EQ(r.value.n32, kRlVmRefused) << c.what;
        EXPECT_EQ(program.Get<int32_t>(out), 77) << c.what << ": the function ran";
    }
    // The same call with good words runs and clears what it cannot fill.
    reset();
    EXPECT_EQ(
        program.Call("LiTimeDateGetDate", {VmWord(live), VmWord(out), VmWord(out + 4), VmWord(out + 8)}, &r),
        0u);
    EXPECT_NE(program.Get<int32_t>(out), 77);

    // A matrix that does not fit, an argument block too short, no memory.
    const LtNat32 m = Matrix();
    const LtNat32 centre = program.Put(std::array<double, 3>{1, 1, 1});
    // Only 64 bytes remain from this address to the end of the arena, and a matrix needs 128.
    EXPECT_EQ(program.Call("LiMatrixSetIdentity", {VmWord(size - 64)}, &r), kRlVmRefused);
    EXPECT_EQ(
        program.Call("LiMatrixCreateScale", {VmWord(m), VmWord(0), VmWord(centre), VmReal(2), VmReal(2)}, &r),
        kRlVmRefused);
    EXPECT_EQ(At(m, 0), kUntouched);
    LtData block[1] = {VmWord(m)};
    // The stub is called directly here, with a good matrix address but null where the
    // interpreter's memory belongs. It must refuse and not turn the address into a pointer.
    auto unchecked = &rlvm::Call<LiMatrixSetIdentity, rlvm::RWord, rlvm::P<double, 16>>;
    EXPECT_EQ(unchecked(block, nullptr, &r), kRlVmRefused);
    EXPECT_EQ(At(m, 0), kUntouched);
    EXPECT_EQ(program.Call("LiMatrixSetIdentity", {VmWord(0)}, &r), kRlVmRefused);
    EXPECT_EQ(program.Call("LiMatrixSetIdentity", {VmWord(m)}, &r), 0u);
    EXPECT_EQ(At(m, 0), 1.0);
    // The inverse of a transform is optional; the matrix itself is not.
    EXPECT_EQ(program.Call("LiMatrixCreateTranslation", {VmWord(m), VmWord(0), VmWord(centre)}, &r), 0u);
    EXPECT_EQ(At(m, 12), 1.0);
    EXPECT_EQ(program.Call("LiMatrixCreateTranslation", {VmWord(0), VmWord(m), VmWord(centre)}, &r),
              kRlVmRefused);

    // A text must end inside the arena.
    const LtNat32 version = program.Put(LtNat32{77});
    // The last six bytes of the arena are filled with no terminator, so a reader looking for the
    // end of the text would run out of the arena. The 77 in version shows that the function was
    // not called.
    std::memset(program.Host(size - 6), 'A', 6);
    EXPECT_EQ(program.Call("LiStringToVersion", {VmWord(size - 6), VmWord(version)}, &r), kRlVmRefused);
    EXPECT_EQ(program.Get<LtNat32>(version), 77u);
    const LtNat32 text = program.PutText("7.4.1.2b");
    EXPECT_EQ(program.Call("LiStringToVersion", {VmWord(text), VmWord(version)}, &r), 0u);
    LtNat32 expected = 0;
    ASSERT_EQ(LiStringToVersion("7.4.1.2b", &expected), 0u);
    EXPECT_EQ(program.Get<LtNat32>(version), 0x07041202u);
    EXPECT_EQ(expected, 0x07041202u);

    // Arrays follow their count word.
    const LtNat32 values = program.Place(4 * sizeof(int32_t), 4);
    // 0x40000000 elements of 4 bytes make 2 to the power 32, which is 0 in 32-bit arithmetic. The
    // size has to be worked out in a wider type, or this count would pass as an empty array.
    EXPECT_EQ(program.Call("LiJournalInt32Array", {VmWord(0x40000000), VmWord(values)}, &r), kRlVmRefused);
    EXPECT_EQ(program.Call("LiJournalInt32Array", {VmWord(4), VmWord(values)}, &r), 0u);
    EXPECT_EQ(r.type, 1u);
}

TEST_F(InterpreterTable, NamesOutsideTheAllowListStayKnownButCallNothing)
{
    char folder[] = "/tmp/kitvm_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/made";
    const LtNat32 pathAt = program.PutText(path.c_str());
    const LtNat32 mode = 2;
    // Serves as an out-argument and as a record address in some of the calls below. It must still
    // be 0 at the end.
    const LtNat32 code = program.Put(LtNat32{0});
    LtFunc handlerBefore = LiCallBackGet(0x10000);

    struct Case
    {
        const char *name;
        std::vector<LtData> arguments;
    };
    // Many of these calls would leave a trace if they ran: a file or folder at the path, a cleared
    // handler in slot 0x10000, or a kit that has shut down. The checks after the loop look for
    // those traces, because the refusal answer alone does not prove that nothing happened.
    const Case cases[] = {
        {"LiFileOpen", {VmWord(pathAt), VmWord(mode)}},
        {"LiDirectoryCreate", {VmWord(pathAt)}},
        {"LiCallBackSet", {VmWord(0x10000), VmWord(0)}},
        {"LiCallBackGet", {VmWord(0x10000)}},
        {"LiInstallModule", {VmWord(0)}},
        {"LiSystemTerminate", {}},
        {"LiSystemUpdate", {}},
        {"LiControlSet", {VmWord(0x10006), VmWord(code)}},
        {"LiExecute", {VmWord(0x10001)}},
        {"LiExecuteGet", {VmWord(code)}},
        {"LiThreadCreate", {VmWord(0), VmWord(0), VmWord(0)}},
        {"LiJournalText", {VmWord(pathAt)}},
        {"LiRemoteProcedureCallLock", {}},
        {"LiFreeListCreate", {VmWord(0x10099), VmWord(16)}},
        {"LiDataCreate", {}},
        {"LiParameterCreate",
         {VmWord(1), VmWord(1), VmWord(0), VmWord(pathAt), VmWord(0), VmWord(0), VmWord(0), VmWord(code)}},
        {"LiVersionString", {VmWord(0x07041319)}},
        {"LiSimpleRandomFloatInitialise", {VmWord(0x7FFFFFFF)}},
    };
    for (const Case &c : cases) {
        LtData r = Marked();
        EXPECT_EQ(program.Call(c.name, c.arguments, &r), kRlVmRefused) << c.name;
        EXPECT_EQ(r.type, 0u) << c.name;
        EXPECT_EQ(r.value.n32, kRlVmRefused) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "no file or folder made";
    EXPECT_EQ(LiCallBackGet(0x10000), handlerBefore);
    // LiSystemTerminate was among the names called. Had it run, the control and call-back queries
    // here would have no running kit to ask.
    ASSERT_NE(g_rlRegistry, nullptr) << "the kit still runs";
    LtData flags{};
    ASSERT_EQ(LiControlGet(0x10006, &flags), 0u);
    EXPECT_EQ(flags.value.n32, 0u) << "the journal stays off";
    EXPECT_EQ(program.Get<LtNat32>(code), 0u);
    std::filesystem::remove_all(folder);
}

} // namespace
