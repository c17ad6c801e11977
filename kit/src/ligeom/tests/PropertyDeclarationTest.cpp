// Units and property declarations: the unit factors against GNU units, the
// built-in declarations, automatic indices, refused types, counts, names
// and indices with their exact diagnostics, and callback slots.
#include "GeometryTestFixture.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using Units = GeometryTest;
using Declarations = GeometryTest;

// The toolkit's factors are held against a data file in the source tree, one row per unit with its
// code, name and length in metres. A which of 0 asks for metres per unit.
TEST_F(Units, LengthFactorsEqualGnuUnits)
{
    std::ifstream in(std::string(ZURTKIT_SOURCE_DIR) + "/src/ligeom/tests/data/unit-lengths.txt");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        // Blank lines and # lines are skipped before the row count, so notes in the data file can
        // change freely.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        LtNat32 code = 0;
        std::string name;
        double metres = 0;
        // A row that does not parse ends the test here; otherwise the factor would be compared
        // with a metres value that was never read.
        ASSERT_TRUE(fields >> code >> name >> metres) << line;
        LtData out{};
        ASSERT_EQ(LiUnitsGetArg(code, 0, 0, &out), 0u) << name;
        EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeFloat));
        // The doubles must be equal bit for bit, with no tolerance, so the data file has to carry
        // enough digits to read back as the exact stored factor.
        EXPECT_EQ(out.value.d, metres) << name;
        ++rows;
    }
    // An empty or shortened data file would pass the loop without comparing anything. Adding a
    // unit to the file means raising this number too.
    EXPECT_EQ(rows, 8);
}

// A which of 1 asks for the inverse factor. The values are constants cut to a few decimals, such
// as 39.37007874, so an inverse worked out by division would carry more digits and fail the exact
// comparison.
TEST_F(Units, InverseFactorsAreTheStoredValuesAndTheCurrentUnitIsMetres)
{
    // Unit 33 is accepted and answers a factor of 0, and unit 9 answers 1 both ways. Callers that
    // divide by a factor must allow for the 0.
    struct Case
    {
        LtNat32 unit, which;
        double factor;
    } cases[] = {
        {3, 1, 0.00062137}, {0, 1, 39.37007874}, {1, 1, 3.2808399}, {2, 1, 1.0936133}, {4, 1, 1000},
        {7, 1, 0.001},      {9, 0, 1},           {9, 1, 1},         {33, 0, 0},
    };
    for (const Case &c : cases) {
        LtData out{};
        ASSERT_EQ(LiUnitsGetArg(c.unit, c.which, 77, &out), 0u) << c.unit;
        EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeFloat)) << c.unit;
        EXPECT_EQ(out.value.d, c.factor) << c.unit << " " << c.which;
    }
    // Any other which leaves the value as it was.
    LtData out = RlDataNat32(5, LtTypeEnum);
    EXPECT_EQ(LiUnitsGetArg(6, 2, 0, &out), 0u);
    EXPECT_EQ(out.type, static_cast<LtNat32>(LtTypeEnum));
    EXPECT_EQ(out.value.n32, 5u);
    // A null output and the unit code 8 get the same refusal status. Code 8 is a gap: 7 and 9 on
    // either side of it are accepted above.
    EXPECT_EQ(LiUnitsGetArg(6, 0, 0, nullptr), 0x20000012u);
    EXPECT_EQ(LiUnitsGetArg(8, 0, 0, &out), 0x20000012u);

    double v = 2.5;
    // The scale functions work in place and hand back the pointer they were given. With metres
    // current the scale is 1, so 2.5 stays 2.5.
    EXPECT_EQ(LiUnitsLinearScale(&v), &v);
    EXPECT_EQ(v, 2.5);
    v = 1.0;
    EXPECT_EQ(LiUnitsSquareScale(&v), &v);
    EXPECT_EQ(v, 1.0);
    // Null comes straight back, so the function has to test the pointer before it scales.
    EXPECT_EQ(LiUnitsInverseSquareScale(nullptr), nullptr);
}

// The size is the count times the element size: ligeom:bounds has 6 elements of 8 bytes, giving
// 48. Two of the primitive entries are declared with count 0 and so report size 0.
TEST_F(Declarations, BuiltInsAreDeclaredWithTheirNamesTypesAndSizes)
{
    struct Case
    {
        LtNat32 id;
        const char *name;
        LtNat32 type, count, size;
    } cases[] = {
        {516, "ligeom:next", 11, 1, 4},       {513, "ligeom:prim", 3, 1, 8},
        {518, "ligeom:plane", 3, 4, 32},      {519, "ligeom:planeptr", 14, 1, 4},
        {257, "ligeom:contents", 11, 0, 0},   {258, "ligeom:flags", 39, 0, 0},
        {267, "ligeom:bounds", 3, 6, 48},     {325, "ligeom:tag", 2, 1, 4},
        {772, "ligeom:polys", 11, 2, 8},      {776, "ligeom:vrefsclip", 11, 1, 4},
        {1025, "ligeom:world", 3, 3, 24},     {1027, "ligeom:screen", 3, 4, 32},
        {1036, "ligeom:flags", 39, 1, 4},     {1043, "ligeom:parametricderivs2", 3, 9, 72},
        {1034, "ligeom:texcoords", 3, 2, 16},
    };
    for (const Case &c : cases) {
        const char *name = nullptr;
        // The 99s make an output that was left unwritten visible, which matters most where the
        // expected count and size are 0.
        LtNat32 type = 99, count = 99, size = 99;
        ASSERT_EQ(LiPropertyEnquire(c.id, &name, &type, &count, &size), 0u) << c.id;
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(count, c.count) << c.id;
        EXPECT_EQ(size, c.size) << c.id;
    }
    // Undeclared ids of every kind, and ids of no kind.
    for (LtNat32 id : {259u, 600u, 800u, 1100u, 5u, 0u, 1300u, 2049u, 516u + 128u}) {
        // Outputs start out filled because a failed enquiry must still overwrite them, with an
        // empty name and zeros. The last id, 516 + 128 = 644, lies past the polygon ids, which end
        // at 639, and must not fold back onto 516.
        const char *name = "x";
        LtNat32 type = 9, count = 9, size = 9;
        EXPECT_EQ(LiPropertyEnquire(id, &name, &type, &count, &size), 2u) << id;
        EXPECT_STREQ(name, "") << id;
        EXPECT_EQ(type + count + size, 0u) << id;
    }
}

TEST_F(Declarations, AnIndexInUseIsRefusedAndTheFirstDeclarationStays)
{
    EXPECT_EQ(LiPolygonDeclareProperty("ligeom:next:516", LtTypeFloat, 3), 0u);
    // The refusal carries the index and the kind. 516 has the low eight bits 4, and polygons are
    // kind 2.
    auto refused = RecordedWith(520);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].status, 0x20000012u);
    EXPECT_EQ(refused[0].module, 2u);
    ASSERT_EQ(refused[0].arguments.size(), 2u);
    EXPECT_EQ(refused[0].arguments[0].value.i32, 4);
    EXPECT_EQ(refused[0].arguments[1].value.n32, 2u);
    const char *name = nullptr;
    LtNat32 type = 0, count = 0, size = 0;
    // Had the refused declaration replaced the first one, the size would now be 3 * 8 = 24 instead
    // of 4.
    ASSERT_EQ(LiPropertyEnquire(516, &name, &type, &count, &size), 0u);
    EXPECT_STREQ(name, "ligeom:next");
    EXPECT_EQ(type, 11u);
    EXPECT_EQ(size, 4u);
    // The same index through another number with the same low eight bits.
    EXPECT_EQ(LiPolygonDeclareProperty("app:other:772", LtTypeInt32, 1), 0u);
    // The records are not cleared between the two calls, so the second refusal brings the total to
    // 2. 772 is 3 * 256 + 4 and meets the same index 4.
    EXPECT_EQ(RecordedWith(520).size(), 2u);
}

// Polygon ids are 512 plus an index below 128, and automatic ones begin at index 30. Each call
// repeats the same name, so names need not be unique; only indices are. Once index 127 is taken,
// the next call answers 0.
TEST_F(Declarations, AutomaticPolygonIdsRunFrom542To639)
{
    for (LtNat32 expected = 542; expected <= 639; ++expected)
        ASSERT_EQ(LiPolygonDeclareProperty("app:auto", LtTypeInt32, 1), expected);
    EXPECT_TRUE(RecordedWith(519).empty());
    EXPECT_EQ(LiPolygonDeclareProperty("app:auto", LtTypeInt32, 1), 0u);
    auto refused = RecordedWith(519);
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_EQ(refused[0].arguments.size(), 1u);
    EXPECT_EQ(refused[0].arguments[0].value.n32, 2u);
    // The other kinds start at their own first free ids.
    EXPECT_EQ(LiPrimitiveDeclareProperty("app:auto", LtTypeInt32, 1), 356u);
    // An index of 0 after the second colon asks for an automatic id, just as leaving the index out
    // does.
    EXPECT_EQ(LiEdgeDeclareProperty("app:auto:0", LtTypeInt32, 1), 788u);
    EXPECT_EQ(LiVertexDeclareProperty("noColons", LtTypeInt32, 1), 1054u);
    const char *name = nullptr;
    LtNat32 type, count, size;
    ASSERT_EQ(LiPropertyEnquire(1054, &name, &type, &count, &size), 0u);
    EXPECT_STREQ(name, "noColons");
}

TEST_F(Declarations, TypesOutsideTheTableAreRefusedWith358)
{
    for (LtNat32 type : {0u, 9u, 18u, 21u, 27u, 29u, 32u, 37u, 38u, 41u, 63u, 64u, 1000u}) {
        // Cleared in each round so that exactly one refusal can be expected for each type.
        Recorded().clear();
        EXPECT_EQ(LiVertexDeclareProperty("app:t:100", type, 1), 0u) << type;
        auto refused = RecordedWith(358);
        ASSERT_EQ(refused.size(), 1u) << type;
        EXPECT_EQ(refused[0].status, 0x20000012u);
        EXPECT_EQ(refused[0].module, 2u);
        ASSERT_EQ(refused[0].arguments.size(), 1u);
        EXPECT_EQ(refused[0].arguments[0].value.i32, static_cast<int32_t>(type));
    }
    // Every accepted type with the element size that makes its byte size.
    struct Case
    {
        LtNat32 type, elementSize;
    } cases[] = {{1, 4},   {2, 4},  {3, 8},  {4, 8},  {5, 4},  {6, 4},  {7, 24}, {8, 24},
                 {10, 4},  {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 4}, {17, 4},
                 {28, 56}, {33, 2}, {34, 2}, {35, 4}, {36, 4}, {39, 4}, {40, 4}};
    // Accepted declarations stay, so each type needs an index of its own. The run from 60 to 82
    // stays below the limit of 128.
    LtNat32 index = 60;
    for (const Case &c : cases) {
        const std::string name = "app:t:" + std::to_string(index);
        const LtNat32 id = LiEdgeDeclareProperty(name.c_str(), c.type, 3);
        ASSERT_EQ(id, 768 + index) << c.type;
        LtNat32 type, count, size;
        const char *stored = nullptr;
        ASSERT_EQ(LiPropertyEnquire(id, &stored, &type, &count, &size), 0u);
        // The index is cut off the stored name: "app:t:60" is kept as "app:t".
        EXPECT_STREQ(stored, "app:t");
        EXPECT_EQ(size, 3 * c.elementSize) << c.type;
        ++index;
    }
}

// The byte size must fit in 16 bits. For 4-byte integers 16383 gives 65532 and passes, while 16384
// gives 65536 and fails. The count 0x40000001 would wrap to a size of 4 in 32-bit arithmetic, so
// the check must not rely on the wrapped product.
TEST_F(Declarations, CountsOfZeroAndSizesBeyondSixteenBitsAreRefusedWith359)
{
    struct Case
    {
        LtNat32 type, count;
        bool accepted;
    } cases[] = {
        {LtTypeInt32, 0, false},          {LtTypeInt32, 16383, true}, {LtTypeInt32, 16384, false},
        {LtTypeData, 1170, true},         {LtTypeData, 1171, false},  {LtTypeFloat, 8191, true},
        {LtTypeFloat, 8192, false},       {34, 32767, true},          {34, 65536, false},
        {LtTypeInt32, 0x40000001, false},
    };
    // Moves on only after an accepted case, so a case following a refusal tries the same index
    // again. The zero count is refused at 40 and the next case must then get 1064, which shows
    // that a refusal takes no index.
    LtNat32 index = 40;
    for (const Case &c : cases) {
        Recorded().clear();
        const std::string name = "app:big:" + std::to_string(index);
        const LtNat32 id = LiVertexDeclareProperty(name.c_str(), c.type, c.count);
        if (c.accepted) {
            EXPECT_EQ(id, 1024 + index) << c.count;
            EXPECT_TRUE(Recorded().empty());
            ++index;
            continue;
        }
        EXPECT_EQ(id, 0u) << c.count;
        auto refused = RecordedWith(359);
        ASSERT_EQ(refused.size(), 1u) << c.count;
        ASSERT_EQ(refused[0].arguments.size(), 1u);
        EXPECT_EQ(refused[0].arguments[0].value.i32, static_cast<int32_t>(c.count));
    }
}

// After the second colon only digits make a number: any other text, and a
// number too long for 32 bits, is refused with 519 instead of being read
// as digits or wrapping round to a small index.
TEST_F(Declarations, OnlyDigitsAfterTheSecondColonMakeTheIndex)
{
    // The low eight bits of the number are the index, which must be below 128: 300 gives 44 and
    // 1126 gives 102, but 200 is refused. 4294967396 is 2^32 + 100 and would wrap to 100. An empty
    // or zero number gives the next automatic id, so the order of the last three cases matters. A
    // name with a single colon is stored whole.
    struct Case
    {
        const char *name;
        LtNat32 id; // 0: refused with 519
        const char *stored;
    } cases[] = {
        {"app:a:5x", 0, nullptr},
        {"app:a:12:", 0, nullptr},
        {"app:a:-3", 0, nullptr},
        {"app:a: 7", 0, nullptr},
        {"app:a:7 ", 0, nullptr},
        {"app:a:1e2", 0, nullptr},
        {"app:a:4294967396", 0, nullptr},
        {"app:a:99999999999999999999", 0, nullptr},
        {"app:a:200", 0, nullptr},
        {"app:a:4294967295", 0, nullptr},
        {"app:a:300", 1024 + 44, "app:a"},
        {"app:a:0000000000000000000000000000101", 1024 + 101, "app:a"},
        {"app:a:1126", 1024 + 102, "app:a"},
        {"app:a:", 1054, "app:a"},
        {"app:b:0", 1055, "app:b"},
        {"app-only:", 1056, "app-only:"},
    };
    for (const Case &c : cases) {
        Recorded().clear();
        const LtNat32 id = LiVertexDeclareProperty(c.name, LtTypeInt32, 1);
        EXPECT_EQ(id, c.id) << c.name;
        if (!c.id) {
            auto refused = RecordedWith(519);
            ASSERT_EQ(refused.size(), 1u) << c.name;
            // The argument is the kind, 4 for vertices where the polygon test above expects 2.
            EXPECT_EQ(refused[0].arguments[0].value.n32, 4u);
            continue;
        }
        EXPECT_TRUE(Recorded().empty()) << c.name;
        const char *stored = nullptr;
        LtNat32 type, count, size;
        ASSERT_EQ(LiPropertyEnquire(id, &stored, &type, &count, &size), 0u);
        EXPECT_STREQ(stored, c.stored);
    }
}

LtStatus AnswerSeven(LtPrimitive, void *, LtData *out)
{
    // Static because the answer is a pointer that the caller reads after this function has
    // returned.
    static double seven = 7;
    out->type = LtTypeFloat;
    out->value.ptr = &seven;
    return 0;
}

LtStatus CountInit(LtPrimitive, void *record)
{
    // Counting in the first byte of the given record shows both that the call ran and which
    // address it was handed.
    ++*static_cast<unsigned char *>(record);
    return 0;
}

TEST_F(Declarations, CallBackSlotsAndTheRestoredDefaultGet)
{
    const LtNat32 id = LiPolygonDeclareProperty("app:extra", LtTypeFloat, 1);
    ASSERT_NE(id, 0u);
    RlLayout *polygons = RlContentsLayout(LiContentsGetDefault(), 1);
    unsigned char record[8] = {};

    LtData value{};
    ASSERT_EQ(LiPropertySetCallBack(id, 9, reinterpret_cast<LtFunc>(AnswerSeven)), 0u);
    // The polygon layout does not store this property, so the value comes from the get function in
    // slot 9 and not from the record's bytes.
    ASSERT_EQ(RlEntityGetProperty(polygons, nullptr, record, id, &value), 0u);
    EXPECT_EQ(value.type, static_cast<LtNat32>(LtTypeFloat));
    EXPECT_EQ(*static_cast<double *>(value.value.ptr), 7.0);
    // A null function puts back the default: a zero word of type 13.
    ASSERT_EQ(LiPropertySetCallBack(id, 9, nullptr), 0u);
    ASSERT_EQ(RlEntityGetProperty(polygons, nullptr, record, id, &value), 0u);
    EXPECT_EQ(value.type, 13u);
    EXPECT_EQ(*static_cast<LtNat32 *>(value.value.ptr), 0u);

    // Codes that choose no slot change nothing; undeclared ids answer 2.
    for (LtNat32 code : {22u, 27u, 44u, 1000u})
        EXPECT_EQ(LiPropertySetCallBack(id, code, reinterpret_cast<LtFunc>(AnswerSeven)), 0u) << code;
    // Still the default answer, so none of the codes above reached the get slot.
    ASSERT_EQ(RlEntityGetProperty(polygons, nullptr, record, id, &value), 0u);
    EXPECT_EQ(value.type, 13u);
    for (LtNat32 undeclared : {600u, 1200u, 0u, 5000u})
        EXPECT_EQ(LiPropertySetCallBack(undeclared, 9, nullptr), 2u) << undeclared;

    // The init slot (code 7 for polygons) runs at a reset of a stored
    // property only.
    ASSERT_EQ(LiPropertySetCallBack(LI_PROP_POLY_VREFS, 7, reinterpret_cast<LtFunc>(CountInit)), 0u);
    // Starts at zero so that its first byte counts the init calls.
    unsigned char vrefs[4] = {};
    EXPECT_EQ(RlEntityResetProperty(polygons, nullptr, vrefs, LI_PROP_POLY_VREFS), 0u);
    EXPECT_EQ(vrefs[0], 1);
    // Succeeds without calling anything, since the property is not stored in the layout.
    EXPECT_EQ(RlEntityResetProperty(polygons, nullptr, vrefs, id), 0u);
    // Property 0 resets the whole record, which runs the init function once more and takes the
    // count from 1 to 2.
    EXPECT_EQ(RlEntityResetProperty(polygons, nullptr, vrefs, 0), 0u);
    EXPECT_EQ(vrefs[0], 2);
}

} // namespace
