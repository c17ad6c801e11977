// Typed data: printing, comparing, coercing and the type table.
#include "KitTestFixture.h"
#include "TkTestCommaLocale.h"

#include <cstring>

// Runs each record through LiDataToString and compares the text with the entry at the same index
// of expected, then checks what refused input leaves behind. As in the tests below, a zeroed
// LtData is given a type, the value member that goes with it is filled, and the status is checked
// together with the output.
TEST_F(KitTest, DataToStringTable)
{
    std::string text2("ab");
    LtData values[10] = {};
    values[0] = Nat(7, LtTypeEnum);
    values[1] = Nat(0, LtTypeBoolean);
    values[2].type = LtTypeString;
    values[3].type = LtTypeString;
    // The record holds only a pointer into text2, so text2 has to stay alive and unchanged until
    // the loop has printed it. values[2] keeps its null pointer and prints as NULL without quotes.
    values[3].value.str = text2.c_str();
    values[4].type = 23;
    values[5].type = LtTypeNull;
    values[6] = Nat(5, LtTypeStatus);
    values[7].type = LtTypeColour;
    values[7].value.v[0] = 1, values[7].value.v[1] = 0.5, values[7].value.v[2] = -2;
    values[8].type = 12; // LtInt32 * prints through LtGenericPtr
    values[9].type = LtTypeInt32;
    values[9].value.i32 = -3;
    const char *expected[10] = {
        "7",    "FALSE", "NULL", "'ab'", "Not supported", "Null type", "5", "[1.000000, 0.500000, -2.000000]",
        "NULL", "-3"};
    for (int i = 0; i < 10; ++i) {
        const char *text = nullptr;
        EXPECT_EQ(LiDataToString(&values[i], &text), 0u) << i;
        EXPECT_STREQ(text, expected[i]) << i;
    }
    LtData nested{};
    nested.type = LtTypeData;
    // Starts non-null so that the null check below proves the failing call cleared it.
    const char *text = "x";
    EXPECT_EQ(LiDataToString(&nested, &text), 0x20000012u);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(LiDataToString(nullptr, &text), 0x20000012u);
}

TEST_F(KitTest, StringsPrintUpTo1021Characters)
{
    // The quotes count too: 1021 + 2 = 1023 characters, 1024 bytes with the terminator. One more
    // character is refused outright instead of being cut.
    std::string fits(1021, 's'), tooLong(1022, 's');
    LtData d{};
    d.type = LtTypeString;
    d.value.str = fits.c_str();
    const char *text = nullptr;
    ASSERT_EQ(LiDataToString(&d, &text), 0u);
    EXPECT_EQ(std::strlen(text), 1023u);
    d.value.str = tooLong.c_str();
    EXPECT_EQ(LiDataToString(&d, &text), 0x20000012u);
    EXPECT_EQ(text, nullptr);
    // Six huge doubles do not fit and fail cleanly.
    LtData bounds{};
    bounds.type = 44;
    // In fixed notation with six decimals 1e300 takes 301 + 1 + 6 = 308 characters, so six of them
    // need 1848 before any separators.
    for (double &v : bounds.value.v)
        v = 1e300;
    EXPECT_EQ(LiDataToString(&bounds, &text), 0x20000012u);
}

TEST_F(KitTest, CompareCoerceAndTypeTable)
{
    LtData a{}, b{};
    a.type = b.type = LtTypeString;
    int equal = -1;
    EXPECT_EQ(LiDataCompare(&a, &b, &equal), 0u);
    EXPECT_EQ(equal, 1);
    // Equal numbers of different types do not match: the status is 2 and equal is overwritten with
    // 0.
    LtData i = Nat(5, LtTypeInt32), n = Nat(5, LtTypeNat32);
    EXPECT_EQ(LiDataCompare(&i, &n, &equal), 2u);
    EXPECT_EQ(equal, 0);
    LtData s1 = a, s2 = a;
    s1.value.str = "abc";
    // Has its own storage, so equality here comes from the characters and not from a shared
    // pointer.
    std::string copy = "abc";
    s2.value.str = copy.c_str();
    EXPECT_EQ(LiDataCompare(&s1, &s2, &equal), 0u);
    EXPECT_EQ(equal, 1);
    int xs[3] = {1, 2, 3}, ys[3] = {1, 2, 4};
    LtData ax{}, ay{};
    ax.type = ay.type = 23;
    ax.value.arr = {3, xs};
    ay.value.arr = {3, ys};
    EXPECT_EQ(LiDataCompare(&ax, &ay, &equal), 0u);
    EXPECT_EQ(equal, 0);
    // With both counts at 2 the differing third elements, 3 and 4, are no longer compared.
    ay.value.arr.count = 2;
    ax.value.arr.count = 2;
    EXPECT_EQ(LiDataCompare(&ax, &ay, &equal), 0u);
    EXPECT_EQ(equal, 1);
    LtData p{};
    p.type = LtTypeGenericPtr;
    EXPECT_EQ(LiDataIsEquivalent(&p, LtTypeShader), 6);
    EXPECT_EQ(LiDataIsEquivalent(&p, LtTypeInterface), -1);
    // Coercion rewrites the type in place, so the refused call to LtTypeInt32 below starts from
    // LtTypeShader.
    EXPECT_EQ(LiDataCoerce(&p, LtTypeShader), 0u);
    EXPECT_EQ(p.type, static_cast<LtNat32>(LtTypeShader));
    EXPECT_EQ(LiDataCoerce(&p, LtTypeInt32), 0x20000012u);
    EXPECT_STREQ(LiTypeGetTypeName(64), "LtUndefined");
    EXPECT_EQ(LiTypeGetTypeSize(64), 0u);
    EXPECT_EQ(LiTypeGetRangeBaseType(52), 2u);
    EXPECT_STREQ(LiTypeGetTypeName(63), "LtSingle");
    EXPECT_EQ(LiTypeGetTransferType(21), 39u);
    EXPECT_EQ(LiDataArrayCreate(0), nullptr);
    LtData *array = LiDataArrayCreate(3);
    LtData out = Nat(1);
    EXPECT_EQ(LiDataArraySetElement(array, 2, &out), 0u);
    LtData back{};
    EXPECT_EQ(LiDataArrayGetElement(array, 2, &back), 0u);
    EXPECT_EQ(back.value.n32, 1u);
    EXPECT_EQ(LiDataArrayGetElement(nullptr, 0, &back), 0x20000012u);
    LiDataArrayDestroy(array);
    LtData *record = LiDataCreate();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, 0u);
    EXPECT_EQ(LiDataDestroy(record), 0u);
    EXPECT_EQ(LiDataDestroy(nullptr), 0u);
}

TEST_F(KitTest, NumbersPrintWithAPointInACommaLocale)
{
    TkTestCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    char check[16];
    // Proves that the C library really prints a comma here; otherwise the point expected below
    // would show nothing.
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    ASSERT_STREQ(check, "1,5");
    LtData d{};
    d.type = LtTypeDouble;
    d.value.d = 1.5;
    const char *text = nullptr;
    ASSERT_EQ(LiDataToString(&d, &text), 0u);
    EXPECT_STREQ(text, "1.500000");
    LtData arg{};
    arg.type = LtTypeDouble;
    arg.value.d = 2.25;
    char line[512];
    RlDiagnosticFormatMessage(line, sizeof line, 0x20000000, 5, 1, 1, &arg);
    EXPECT_STREQ(line, "WARNING:  Module 1, diagnostic code 5 [ 2.25 ]\n");
    EXPECT_STREQ(LiSprintf("%.2f", 0.5), "0.50");
    // The caller's locale is back afterwards.
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    EXPECT_STREQ(check, "1,5");
}
