// The API journal: the lines of statements, pointer variables and results,
// typed data and property values, line continuation, the header, the
// remote-call lock, strings and reals read back by Python, and threads
// that never interleave their statements.
#include "KitTestFixture.h"
#include "ss_entry.h"
#include "TkTestCommaLocale.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{

// Static for the same reason that Capture is a plain function: the kit's output slot takes a bare
// function pointer. The fixture empties the list before each test.
std::vector<std::string> &Lines()
{
    static std::vector<std::string> lines;
    return lines;
}

// Adds one entry per call, even when the text holds several line breaks, so the counts below are
// counts of output calls. It takes no lock of its own; the thread test relies on the journal
// calling it for one statement at a time.
LtStatus Capture(const char *line)
{
    Lines().emplace_back(line);
    return 0;
}

// The pointer variable of p with no prefix: P and its 16 hexadecimal
// digits, least significant first.
std::string Var(const void *p)
{
    // Sixteen digits and the terminator fit in 24. The leading zeros matter because the digits are
    // then reversed: an address of 0x1234 gives P4321000000000000 and a blank.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    std::string s(digits);
    return "P" + std::string(s.rbegin(), s.rend()) + " ";
}

// The property enquiry of a stand-in geometry module (module 2), callback
// 0x20001: property 900 is three doubles, 901 two 32-bit integers, 902 a
// generic pointer.
LtStatus Enquire(LtNat32 id, const char **name, LtNat32 *type, LtNat32 *count, uint16_t *flags)
{
    *name = "";
    *flags = 0;
    // The journal asks this to learn how to read the memory behind a property's pointer. An
    // unknown property answers 2 with type and count 0, which PropertyData uses for its second
    // half.
    switch (id) {
    case 900:
        *type = 4, *count = 3;
        return 0;
    case 901:
        *type = 1, *count = 2;
        return 0;
    case 902:
        *type = 11, *count = 1;
        return 0;
    default:
        *type = 0, *count = 0;
        return 2;
    }
}

LtStatus GeometryCallBacks(int set, LtNat32 slot, LtFunc *value)
{
    // Only reading slot 0x20001 succeeds. A set or any other slot is answered with a status and
    // leaves value unwritten.
    if (set || slot != 0x20001)
        return 0x20000012;
    *value = reinterpret_cast<LtFunc>(Enquire);
    return 0;
}

LtStatus GeometryEntry(LtNat32 query, LtData *answer)
{
    // The number 2 is what ties slot 0x20001 to this module. The lambda captures nothing, so it
    // converts to the plain function pointer the record needs.
    static constexpr RlModuleEntry kEntry{
        .interfaceVersion = {LtTypeNat32, 8},
        .number = {LtTypeNat32, 2},
        .initialise = [] { return LtStatus{0}; },
        .name = "ligeom",
        .callBacks = GeometryCallBacks,
    };
    return RlModuleEntryAnswer(kEntry, query, answer);
}

class Journal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Lines().clear();
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(GeometryEntry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override
    {
        // The kit may still hold the file pointer set through control 0x10005, so it is shut down
        // before the file is closed.
        LiSystemTerminate();
        std::fclose(file);
    }

    // Journal on, lines captured, header dropped.
    void On()
    {
        // The output slot and the file come before the flag, because setting the flag writes the
        // header at once. The header therefore lands in Capture and the final clear removes it,
        // which leaves the statements of the test at index 0.
        ASSERT_EQ(LiCallBackSet(0x10001, reinterpret_cast<LtFunc>(Capture)), 0u);
        LtData f = RlDataPointer(file);
        ASSERT_EQ(LiControlSet(0x10005, &f), 0u);
        LtData on = RlDataNat32(1, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x10006, &on), 0u);
        Lines().clear();
    }

    std::string All() const
    {
        std::string all;
        for (auto &line : Lines())
            all += line;
        return all;
    }

    // Owned by the fixture. The kit is lent the pointer and does not close the stream.
    FILE *file = nullptr;
};

TEST_F(Journal, OneStatementOneLine)
{
    On();
    // The first lock answers 1 and opens the statement. A second one by the same thread answers 0
    // and does not wait, and the single unlock at the end is enough for both.
    ASSERT_EQ(LiJournalLock(), 1);
    EXPECT_EQ(LiJournalLock(), 0);
    LiJournalInt32(99); // before the name: nothing
    LiJournalFunction("N", nullptr);
    // The statement already has its name, so M is dropped and the values that follow still belong
    // to N.
    LiJournalFunction("M", nullptr);
    LiJournalInt32(-3);
    LiJournalNat32(7);
    LiJournalDouble(0.5);
    LiJournalEnd();
    LiJournalUnlock();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "N -3 7 0.5 \n");
}

TEST_F(Journal, ValueFormats)
{
    On();
    int32_t ints[] = {1, -2};
    double reals[] = {0.1, 1e300};
    double three[] = {1, 2, 3};
    double six[] = {0, 0, 0, 1, 1, 1};
    // The writers are lambdas without captures, so they fit a plain function pointer, and data
    // reaches them through arg. The rows pin how null is written, which differs by function:
    // quoted for strings and double vectors, bare for vectors, and empty brackets for bounds and
    // arrays. Reals carry 17 significant digits, so 0.1 appears as 0.10000000000000001.
    struct Case
    {
        const char *name;
        void (*write)(void *);
        void *arg;
        std::string text;
    } cases[] = {
        {"bool2", [](void *) { LiJournalBoolean(2); }, nullptr, ""},
        {"bool1", [](void *) { LiJournalBoolean(1); }, nullptr, "TRUE "},
        {"bool0", [](void *) { LiJournalBoolean(0); }, nullptr, "FALSE "},
        {"int16", [](void *) { LiJournalInt16(-5); }, nullptr, "-5 "},
        {"nat8", [](void *) { LiJournalNat8(255); }, nullptr, "255 "},
        {"tab", [](void *) { LiJournalString("a\tb\"c\\"); }, nullptr, "\"a\\tb\\\"c\\\\\" "},
        {"nullstr", [](void *) { LiJournalString(nullptr); }, nullptr, "\"NULL\" "},
        {"dvnull", [](void *) { LiJournalDoubleVector(nullptr); }, nullptr, "\"NULL\" "},
        {"vnull", [](void *) { LiJournalVector(nullptr); }, nullptr, "NULL "},
        {"bnull", [](void *) { LiJournalBounds(nullptr); }, nullptr, "[] "},
        {"empty", [](void *a) { LiJournalInt32Array(0, static_cast<int32_t *>(a)); }, ints, "[ ] "},
        {"ints", [](void *a) { LiJournalInt32Array(2, static_cast<int32_t *>(a)); }, ints, "[ 1 -2 ] "},
        {"anull", [](void *) { LiJournalInt32Array(2, nullptr); }, nullptr, "[] "},
        {"reals", [](void *a) { LiJournalDoubleArray(2, static_cast<double *>(a)); }, reals,
         "[ 0.10000000000000001 1.0000000000000001e+300 ] "},
        {"point", [](void *a) { LiJournalPoint(static_cast<double *>(a)); }, three, "[ 1 2 3 ] "},
        {"bounds", [](void *a) { LiJournalBounds(static_cast<double *>(a)); }, six, "[ 0 0 0 1 1 1 ] "},
        {"ptrs", [](void *) { LiJournalNat32Ptr(&Lines()); }, nullptr, ""},
    };
    for (const Case &c : cases) {
        Lines().clear();
        LiJournalLock();
        LiJournalFunction("F", nullptr);
        c.write(c.arg);
        LiJournalEnd();
        LiJournalUnlock();
        ASSERT_EQ(Lines().size(), 1u) << c.name;
        // The name with its blank, the value's text and the line end make up the whole line. A
        // writer that puts out nothing, as for boolean 2, leaves just the name.
        EXPECT_EQ(Lines()[0], "F " + c.text + "\n") << c.name;
    }
}

TEST_F(Journal, PointersAndResults)
{
    On();
    int object = 0;
    void *p = &object;
    // A pointer written before the name starts the line with the result.
    LiJournalLock();
    // In the old style the order of calls decides the meaning: a pointer given before the name is
    // the result and goes left of the equals sign, while one given after it is an argument.
    LiJournalGenericPtr(p);
    LiJournalFunction("Get", nullptr);
    LiJournalEnd();
    LiJournalUnlock();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], Var(p) + "= Get \n");

    // New style: Z1 = N, then the pointer variable = Z1.
    Lines().clear();
    // In the new style the result comes after LiJournalEnd. The statement is written first with a
    // numbered name for its result, and a second line then binds the pointer variable to that
    // name.
    LiJournalLockNewStyle();
    LiJournalFunction("N", nullptr);
    LiJournalEnd();
    LiJournalGenericPtr(p);
    LiJournalUnlock();
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], "Z1 = N \n");
    EXPECT_EQ(Lines()[1], Var(p) + "= Z1 \n");

    // The twelfth result since the header is Z21.
    for (int i = 2; i <= 12; ++i) {
        // The Z1 statement above was the first and this loop adds eleven more. The number 12 is
        // written with its lowest digit first, as in the pointer variables, which gives Z21. The
        // old-style statement before them did not count.
        Lines().clear();
        LiJournalLockNewStyle();
        LiJournalFunction("N", nullptr);
        LiJournalEnd();
        LiJournalGenericPtr(p);
        LiJournalUnlock();
    }
    EXPECT_EQ(Lines()[0], "Z21 = N \n");

    // A null result is a comment left open.
    Lines().clear();
    LiJournalLockNewStyle();
    LiJournalFunction("N", nullptr);
    LiJournalEnd();
    LiJournalGenericPtr(nullptr);
    LiJournalUnlock();
    ASSERT_EQ(Lines().size(), 1u);
    // Until this call only the statement itself has been put out. The extra end completes the open
    // comment and sends it as a second line.
    LiJournalEnd();
    EXPECT_EQ(Lines()[1], "# NULL \n");

    // A prefix goes before every pointer variable and raw address.
    LtData prefix{};
    prefix.type = LtTypeString;
    std::string given = "app.";
    prefix.value.str = given.c_str();
    ASSERT_EQ(LiControlSet(0x1000A, &prefix), 0u);
    // The string behind the prefix record is changed after the set. The statement below still
    // shows app., so the kit must have taken a copy and not kept the pointer.
    given = "gone";
    Lines().clear();
    LiJournalLock();
    LiJournalFunction("F", nullptr);
    LiJournalGenericPtr(p);
    LiJournalAddressOfGenericPtr(p);
    LiJournalEnd();
    LiJournalUnlock();
    // For the address form the ampersand stands before the prefix, not between the prefix and the
    // variable.
    EXPECT_EQ(Lines()[0], "F app." + Var(p) + "&app." + Var(p) + "\n");
}

TEST_F(Journal, CommentNames)
{
    On();
    // A name that starts with # makes the statement a comment. Both spellings, with and without a
    // blank after the sign, come out as the same line with two blanks.
    for (const char *name : {"#Note", "# Note"}) {
        Lines().clear();
        LiJournalLock();
        LiJournalFunction(name, nullptr);
        LiJournalEnd();
        LiJournalUnlock();
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_EQ(Lines()[0], "#  Note \n") << name;
    }
}

TEST_F(Journal, HeaderOncePerFile)
{
    // The controls are set by hand here because On throws the header away.
    ASSERT_EQ(LiCallBackSet(0x10001, reinterpret_cast<LtFunc>(Capture)), 0u);
    LtData f = RlDataPointer(file);
    ASSERT_EQ(LiControlSet(0x10005, &f), 0u);
    // A file alone starts nothing. The header waits until the flag is set as well.
    EXPECT_TRUE(Lines().empty());
    LtData on = RlDataNat32(1, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x10006, &on), 0u);
    ASSERT_EQ(Lines().size(), 1u);
    const std::string &header = Lines()[0];
    // A search that may match at position 0 only is a test of how the text starts. The start and
    // the tail are checked separately because the text between them is the time of generation.
    EXPECT_EQ(header.rfind("# Journal file generated: ", 0), 0u);
    EXPECT_NE(
        header.find("\n# Rayloom version: KIVO 7.41.25 (release)\n# LI_CODE = dud_\nADV = LiDataCreate\n \n"),
        std::string::npos)
        << header;
    // Setting the flag again with the same file adds no second header, whereas changing the file
    // while the journal is on writes one at once.
    ASSERT_EQ(LiControlSet(0x10006, &on), 0u);
    EXPECT_EQ(Lines().size(), 1u);
    FILE *second = std::tmpfile();
    LtData g = RlDataPointer(second);
    ASSERT_EQ(LiControlSet(0x10005, &g), 0u);
    EXPECT_EQ(Lines().size(), 2u);
    // The kit is given the first file again before the second is closed, so it is not left with a
    // closed stream.
    ASSERT_EQ(LiControlSet(0x10005, &f), 0u);
    std::fclose(second);
}

TEST_F(Journal, DefaultOutputWritesTheFile)
{
    // No output function is set here, so the kit's own one writes to the file.
    LtData f = RlDataPointer(file);
    LtData on = RlDataNat32(1, LtTypeBitfield);
    ASSERT_EQ(LiControlSet(0x10005, &f), 0u);
    ASSERT_EQ(LiControlSet(0x10006, &on), 0u);
    LiJournalLock();
    LiJournalFunction("LiSystemUpdate", nullptr);
    LiJournalEnd();
    LiJournalUnlock();
    // The test reads through the same stream the kit wrote to, so it has to go back to the start
    // first. Reading to the end leaves the position where the next statement would be added.
    std::rewind(file);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file))
        text += buffer;
    // The expected line is 16 characters long: 14 for the name, then a blank and the line end. The
    // header before it is not compared.
    EXPECT_EQ(text.substr(text.size() - 16), "LiSystemUpdate \n");
    // Setting the output slot to nothing passes nothing on.
    ASSERT_EQ(LiCallBackSet(0x10001, nullptr), 0u);
    long before = std::ftell(file);
    LiJournalLock();
    LiJournalFunction("X", nullptr);
    LiJournalEnd();
    LiJournalUnlock();
    // With no output function the file position stays where it was, so an empty slot does not fall
    // back to the default output.
    EXPECT_EQ(std::ftell(file), before);
}

TEST_F(Journal, RemoteCallLockRestoresTheFlags)
{
    // Run from both states, because an unlock that simply switched the journal on would pass with
    // 1 alone. The locks nest: after the first of two unlocks the flags are still 0, and the
    // second brings back the value from before the outer lock.
    for (LtNat32 before : {0u, 1u}) {
        LtData flags = RlDataNat32(before, LtTypeBitfield);
        ASSERT_EQ(LiControlSet(0x10006, &flags), 0u);
        LiRemoteProcedureCallLock();
        LiRemoteProcedureCallLock();
        LtData got{};
        ASSERT_EQ(LiControlGet(0x10006, &got), 0u);
        EXPECT_EQ(got.value.n32, 0u);
        LiRemoteProcedureCallUnlock();
        ASSERT_EQ(LiControlGet(0x10006, &got), 0u);
        EXPECT_EQ(got.value.n32, 0u);
        LiRemoteProcedureCallUnlock();
        // An unlock too many changes nothing.
        LiRemoteProcedureCallUnlock();
        ASSERT_EQ(LiControlGet(0x10006, &got), 0u);
        EXPECT_EQ(got.value.n32, before);
    }
}

TEST_F(Journal, TypedData)
{
    On();
    // Writes one statement around a data record and leaves its lines in the list. The integer
    // after the record is there to show that values following typed data are dropped.
    auto statement = [](const LtData *d, bool output = false) {
        Lines().clear();
        LiJournalLock();
        LiJournalFunction("N", nullptr);
        if (output)
            LiJournalDataPtrForOutput(d);
        else
            LiJournalDataPtr(d);
        LiJournalInt32(1); // after typed data: nothing
        LiJournalEnd();
        LiJournalUnlock();
    };
    LtData five{};
    five.type = LtTypeInt32;
    five.value.i32 = 5;
    statement(&five);
    // Loading the record is a statement of its own and comes first. The real statement then names
    // ADV in place of the data.
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], "LiDataSetInt32 ADV 5 \n");
    EXPECT_EQ(Lines()[1], "N ADV \n");

    double two[] = {0.25, -1};
    LtData array{};
    // Type 26 is journaled as an array of doubles: the record gives the count 2 and the address,
    // and the elements are read from there.
    array.type = 26;
    array.value.arr = {2, two};
    statement(&array);
    EXPECT_EQ(Lines()[0], "LiDataSetDoubleArray ADV [ 0.25 -1 ] \n");

    LtData func{};
    func.type = LtTypeFunc;
    func.value.func = reinterpret_cast<LtFunc>(Capture);
    statement(&func);
    // A function pointer is written as a comment line, with the address in the form of a pointer
    // variable.
    EXPECT_EQ(Lines()[0], "# LiDataSetFunc ADV " + Var(reinterpret_cast<void *>(Capture)) + "\n");

    LtData text{};
    text.type = LtTypeString;
    text.value.str = "a b";
    statement(&text);
    EXPECT_EQ(Lines()[0], "LiDataSetString ADV \"a b\" \n");

    LtData other{};
    // For this type the first line is just the value as a signed integer, with no LiDataSet call
    // around it.
    other.type = 45;
    other.value.i32 = -7;
    statement(&other);
    EXPECT_EQ(Lines()[0], "-7 \n");

    // A null record is a value in the statement, not a statement of its
    // own, so later values still follow it.
    statement(nullptr);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0], "N NULL 1 \n");

    int object;
    // For output the order turns round: the statement comes first and the line that fetches the
    // pointer from ADV follows. Only the address of object is used, so it needs no value.
    LtData out = RlDataPointer(&object);
    statement(&out, true);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], "N ADV \n");
    EXPECT_EQ(Lines()[1], Var(&object) + "= LiDataGetGenericPtr ADV \n");
    // A record that holds an integer has no pointer to fetch, so a warning comment takes the place
    // of the second line.
    statement(&five, true);
    EXPECT_EQ(Lines()[1], "# WARNING - Cannot journal LiControlGet of non-pointer variable. \n");
}

TEST_F(Journal, PropertyData)
{
    On();
    double values[] = {1, 2.5, 3};
    // The record points at three doubles, which is what Enquire says about property 900. The type
    // and count for the declaration come from there, since the record itself holds nothing but a
    // pointer.
    LtData record = RlDataPointer(values);
    LiJournalLock();
    LiJournalFunction("N", nullptr);
    LiJournalPropertyData(900, &record);
    LiJournalEnd();
    LiJournalUnlock();
    // The variable is named after the address of the record, not after that of the values it
    // points to.
    std::string v = Var(&record);
    // Four calls of the output function, although the third brings two lines in one piece.
    ASSERT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[0], "LtDouble[3] " + v + "\n");
    EXPECT_EQ(Lines()[1], v + "= [ 1 2.5 3 ] \n");
    EXPECT_EQ(Lines()[2], "LiDataSetGenericPtr ADV 0\nLiDataSetGenericPtr ADV " + v + "\n");
    EXPECT_EQ(Lines()[3], "N ADV \n");

    // A property the geometry module does not know: only the loads.
    Lines().clear();
    LiJournalLock();
    LiJournalFunction("N", nullptr);
    // Enquire answers 2 for this number, so the declaration and the values are left out, and two
    // of the four calls remain.
    LiJournalPropertyData(12345, &record);
    LiJournalEnd();
    LiJournalUnlock();
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0], "LiDataSetGenericPtr ADV 0\nLiDataSetGenericPtr ADV " + v + "\n");
}

TEST_F(Journal, PropertyValues)
{
    On();
    double reals[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    LtData record = RlDataPointer(reals);
    // The count passed below is 2 and the property decides how much one value takes: two reals for
    // 1031, four for 1027 and three for 1028, hence 4, 8 and 6 numbers. For 1026 the text is two
    // pointer variables 4 bytes apart, and for 1036 nothing is written.
    struct Case
    {
        LtNat32 property;
        std::string text;
    } cases[] = {
        {1031, "1 2 3 4 "},
        {1036, ""},
        {1027, "1 2 3 4 5 6 7 8 "},
        {1028, "1 2 3 4 5 6 "},
        {1026, Var(reals) + Var(reinterpret_cast<char *>(reals) + 4)},
    };
    for (const Case &c : cases) {
        Lines().clear();
        LiJournalLock();
        LiJournalFunction("F", nullptr);
        LiJournalPropValues(2, c.property, &record);
        LiJournalEnd();
        LiJournalUnlock();
        ASSERT_EQ(Lines().size(), 1u) << c.property;
        EXPECT_EQ(Lines()[0], "F " + c.text + "\n") << c.property;
    }
    // Without values nothing is read: each entry is null.
    Lines().clear();
    LtData none = RlDataPointer(nullptr);
    // Two properties with one value each. The first still reads its two reals, while the second
    // has a null pointer and is written as NULL without being read.
    LtNat32 properties[] = {1031, 1028};
    LtData records[] = {record, none};
    LiJournalLock();
    LiJournalFunction("F", nullptr);
    LiJournalPropValuesArray(2, 1, properties, records);
    LiJournalEnd();
    LiJournalUnlock();
    EXPECT_EQ(Lines()[0], "F [ 1 2 ] [ NULL ] \n");
}

TEST_F(Journal, RealsKeepTheCLocale)
{
    On();
    // Active until the end of the test. Formatting that followed a locale with a decimal comma
    // would give 1,5, which would not read back as one number.
    TkTestCommaLocale comma;
    LiJournalLock();
    LiJournalFunction("F", nullptr);
    LiJournalDouble(1.5);
    LiJournalEnd();
    LiJournalUnlock();
    EXPECT_EQ(Lines()[0], "F 1.5 \n");
}

// Lines never pass 199 characters, whatever the tokens, prefix and
// strings; quoted strings and reals read back exactly through Python.
TEST_F(Journal, LongMixedJournalStaysWithinLinesAndReadsBack)
{
    On();
    char pattern[] = "/tmp/journalXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    LtData prefix{};
    prefix.type = LtTypeString;
    // With 100 characters of prefix, two pointer variables can no longer share a line of 199, so
    // the second half of the run puts far more strain on the line breaks.
    std::string longPrefix(100, 'x');
    prefix.value.str = longPrefix.c_str();
    // The fixed seed makes each run write the same journal, so a failure can be repeated.
    std::mt19937 random(120);
    // Chosen for the escapes: tab, quote, backslash, line break and other control characters,
    // characters of two to four bytes in UTF-8, and strings that are long compared with a line.
    const std::vector<std::string> corpus = {"plain",
                                             "tab\there",
                                             "quote\"d",
                                             "back\\slash",
                                             "new\nline",
                                             "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82",
                                             std::string(300, 'a'),
                                             std::string(120, '"'),
                                             "\b\f\v\r"};
    std::vector<std::string> quoted;
    std::vector<double> reals;
    for (int i = 0; i < 100000; ++i) {
        // Switched in halfway, so that one run covers lines without a prefix and lines with the
        // long one.
        if (i == 50000) {
            ASSERT_EQ(LiControlSet(0x1000A, &prefix), 0u);
        }
        LiJournalLock();
        LiJournalFunction("LiSomething", nullptr);
        switch (random() % 6) {
        case 0: {
            const std::string &s = corpus[random() % corpus.size()];
            LiJournalString(s.c_str());
            break;
        }
        case 1: {
            // The factor runs from 2 to the power -100 up to 2 to the power 99, which covers very
            // small and very large reals. Each one is kept, to be written again one to a line for
            // the check in Python.
            double r = std::ldexp(static_cast<double>(random()), static_cast<int>(random() % 200) - 100);
            reals.push_back(r);
            LiJournalDouble(r);
            break;
        }
        case 2: {
            std::vector<double> many(40, 1.0 / 3);
            LiJournalDoubleArray(40, many.data());
            break;
        }
        // Twenty pointer variables take 18 characters each even without a prefix, 360 in all, so
        // this statement has to be continued over several lines.
        case 3:
            for (int k = 0; k < 20; ++k)
                LiJournalGenericPtr(&random);
            break;
        case 4:
            LiJournalText(std::string(random() % 250, 'w').c_str());
            break;
        default:
            LiJournalMatrix(std::vector<double>(16, -0.1).data());
            break;
        }
        LiJournalEnd();
        LiJournalUnlock();
    }
    size_t longest = 0;
    for (auto &line : Lines())
        longest = std::max(longest, line.size());
    // The captured text includes the line end, so the limit of 199 counts it too.
    EXPECT_LE(longest, 199u);

    // The strings and reals of the first half, one a line, for Python.
    Lines().clear();
    LtData empty{};
    empty.type = LtTypeString;
    empty.value.str = "";
    ASSERT_EQ(LiControlSet(0x1000A, &empty), 0u);
    std::ofstream expect(dir + "/expect.txt");
    for (size_t i = 0; i < corpus.size(); ++i) {
        LiJournalLock();
        LiJournalFunction("S", nullptr);
        LiJournalString(corpus[i].c_str());
        LiJournalEnd();
        LiJournalUnlock();
    }
    for (double r : reals) {
        LiJournalLock();
        LiJournalFunction("R", nullptr);
        LiJournalDouble(r);
        LiJournalEnd();
        LiJournalUnlock();
    }
    {
        // The streams are opened in a block of their own, so they are closed and their contents
        // written out before Python opens the files.
        std::ofstream journal(dir + "/journal.txt", std::ios::binary);
        for (auto &line : Lines())
            journal << line;
        // Each string is stored as its length in bytes, a blank and then the bytes, for example 5
        // plain. A separator would not do, because the strings contain blanks and line breaks
        // themselves.
        std::ofstream strings(dir + "/strings.bin", std::ios::binary);
        for (auto &s : corpus)
            strings << s.size() << " " << s;
        std::ofstream doubles(dir + "/reals.txt");
        char text[64];
        for (double r : reals) {
            // Hexadecimal notation gives the double exactly, so Python compares against the true
            // value and not against another decimal rounding.
            std::snprintf(text, sizeof text, "%a\n", r);
            doubles << text;
        }
    }
    // The 300-character string is cut; every other decodes to itself.
    std::string script =
        "import ast,sys\n"
        "d=sys.argv[1]\n"
        "lines=open(d+'/journal.txt',encoding='utf-8').read().split('\\n')\n"
        "raw=open(d+'/strings.bin','rb').read()\n"
        "want=[];i=0\n"
        "while i<len(raw):\n"
        "  sp=raw.index(b' ',i);n=int(raw[i:sp]);want.append(raw[sp+1:sp+1+n].decode());i=sp+1+n\n"
        "s=[l[2:-1] for l in lines if l.startswith('S ')]\n"
        "r=[l[2:-1] for l in lines if l.startswith('R ')]\n"
        "bad=0\n"
        "for q,w in zip(s,want):\n"
        "  got=ast.literal_eval(q)\n"
        "  if got!=w and not (len(q)>=185 and w.startswith(got)): bad+=1;print('string',repr(q))\n"
        "for x,h in zip(r,open(d+'/reals.txt').read().split()):\n"
        "  if float(x)!=float.fromhex(h): bad+=1;print('real',x,h)\n"
        "print(len(s),len(r),bad)\n";
    {
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete on disk before it is run.
        std::ofstream(dir + "/check.py") << script;
    }
    std::string command = "python3 " + dir + "/check.py " + dir;
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = "";
    std::string out;
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    pclose(pipe);
    // The script pairs lines with expected values and stops at the shorter list, so missing lines
    // would not count as bad. The two totals in the output catch that, and the last number is the
    // count of mismatches.
    EXPECT_EQ(out, std::to_string(corpus.size()) + " " + std::to_string(reals.size()) + " 0\n");
    std::filesystem::remove_all(dir);
}

TEST_F(Journal, ThreadsNeverInterleaveStatements)
{
    On();
    auto writer = [](const char *name) {
        for (int i = 0; i < 2000; ++i) {
            // A thread that finds the journal held by the other has to wait here and not be turned
            // away: a 0 would skip the statement, and the total of 4000 below would not be
            // reached.
            if (LiJournalLock()) {
                LiJournalFunction(name, nullptr);
                LiJournalInt32(i);
                // The same number is written twice, so a value from the other thread's statement
                // would normally show as an unequal pair.
                LiJournalInt32(i);
                LiJournalEnd();
                LiJournalUnlock();
            }
        }
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    ASSERT_EQ(Lines().size(), 4000u);
    for (auto &line : Lines()) {
        std::istringstream in(line);
        std::string name;
        // The starting values differ, so a line that is cut short fails the comparison: if the
        // second number is missing, y stays at -2.
        int x = -1, y = -2;
        in >> name >> x >> y;
        EXPECT_TRUE((name == "A" || name == "B") && x == y) << line;
    }
}

TEST_F(Journal, OffWritesNothing)
{
    ASSERT_EQ(LiCallBackSet(0x10001, reinterpret_cast<LtFunc>(Capture)), 0u);
    LtData f = RlDataPointer(file);
    ASSERT_EQ(LiControlSet(0x10005, &f), 0u);
    // The file and the output function are both in place and only the flag is missing. The lock
    // answers 0, and the calls made regardless of that must put out nothing.
    EXPECT_EQ(LiJournalLock(), 0);
    LiJournalFunction("N", nullptr);
    LiJournalGenericPtr(file);
    LiJournalEnd();
    EXPECT_TRUE(Lines().empty());
}

} // namespace
