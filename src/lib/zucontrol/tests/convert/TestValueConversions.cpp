// Dates, property values, index paths, numeric arrays and matrices between
// automation and the kernel, and the name look-up in a state.
#include <gtest/gtest.h>

#include "TkTestChildProcess.h"
#include "container/LcUInt32Vector.h"
#include "convert/LcOcomValueConvert.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "matrix/LcLMatrix4f.h"
#include "name/LcOaName.h"
#include "state/LcOpState.h"
#include "value/LcOaData.h"
#include "variant/LcAuBstr.h"
#include "variant/LcAuSafeArray.h"
#include "variant/LcAuVariant.h"

namespace
{
// 2000-01-01 10:00:03 UTC.
constexpr std::time_t kMillennium = 946720803;

// Wraps a raw day count, so tests can pass dates that TimeToVariantDate refuses to make. Day 0 is
// 30 December 1899, and 36526.5 is noon on 1 January 2000.
LcAuVariant Date(double d)
{
    LcAuVariant v;
    v.vt = VT_DATE;
    v.date = d;
    return v;
}

// A VT_I4 array of `values` with lower bound 1, as a script hands it.
SAFEARRAY *I4Array(std::initializer_list<std::int32_t> values)
{
    // The caller owns the array and has to destroy it or hand it to a variant. SafeArrayPutElement
    // counts from the lower bound, which is why the index starts at 1.
    SAFEARRAY *a = SafeArrayCreateVector(VT_I4, 1, std::uint32_t(values.size()));
    std::int32_t i = 1;
    for (std::int32_t v : values) {
        SafeArrayPutElement(a, &i, &v);
        ++i;
    }
    return a;
}

// Copies the vector into a standard one, which EXPECT_EQ can compare and print.
std::vector<int> Items(LcUInt32Vector &v)
{
    return std::vector<int>(v.Begin(), v.End());
}
} // namespace

// A DOS date stores seconds halved, so 10:00:03 is kept as 10:00:02 and comes back one second
// early. It also covers only the years 1980 to 2107, which sets the limits tested below.
TEST(ValueConversions, DatesGoThroughTwoSecondSteps)
{
    LcAuVariant v;
    ASSERT_TRUE(TimeToVariantDate(&kMillennium, &v));
    ASSERT_EQ(v.vt, VT_DATE);
    // Python: (datetime(2000,1,1,10,0,2) - datetime(1899,12,30)), in days.
    EXPECT_EQ(v.date, 36526.41668981482);
    std::time_t back = 0;
    ASSERT_TRUE(VariantDateToTime(v, &back));
    EXPECT_EQ(back, kMillennium - 1);

    // Before 1980, after 2107, not a date, no time.
    std::time_t t = 0;
    EXPECT_FALSE(VariantDateToTime(Date(29220.5), &t)); // 31 December 1979
    EXPECT_TRUE(VariantDateToTime(Date(29221.0), &t));  // 1 January 1980
    EXPECT_EQ(t, 315532800);
    EXPECT_FALSE(VariantDateToTime(Date(76337.0), &t)); // 1 January 2109
    // The number alone would be a valid day; it is refused because the variant is not a VT_DATE.
    EXPECT_FALSE(VariantDateToTime(LcAuVariant::R8(36526.0), &t));
    // NaN compares false with both range limits, so it needs a case of its own.
    EXPECT_FALSE(VariantDateToTime(Date(std::numeric_limits<double>::quiet_NaN()), &t));
    EXPECT_FALSE(TimeToVariantDate(nullptr, &v));
    // The variant still held the date made at the start, so this shows that a failure clears it.
    EXPECT_EQ(v.vt, VT_EMPTY);
    // The last value is midnight on 1 January 2108, the first second past the range.
    for (std::time_t outside :
         {std::time_t(0), std::time_t(-1), std::time_t(4354819200)}) { // 1970, 1969, 2108
        EXPECT_FALSE(TimeToVariantDate(&outside, &v)) << outside;
        EXPECT_EQ(v.vt, VT_EMPTY);
    }
}

TEST(ValueConversions, PropertyValuesFromAndToVariants)
{
    // One object takes all the conversions in turn, so each result also has to replace the kind of
    // value left by the one before.
    LcOaData d;
    EXPECT_TRUE(VariantToData(LcAuVariant::Bool(true), &d));
    EXPECT_TRUE(d.IsBoolean());
    EXPECT_EQ(d.GetBoolean(), 1);
    // Only VARIANT_TRUE is true.
    LcAuVariant one;
    // VARIANT_TRUE is -1. A boolVal of 1 is no error, then, but it converts to 0.
    one.vt = VT_BOOL;
    one.boolVal = 1;
    EXPECT_TRUE(VariantToData(one, &d));
    EXPECT_EQ(d.GetBoolean(), 0);
    LcAuVariant i2;
    i2.vt = VT_I2;
    i2.iVal = -5;
    EXPECT_TRUE(VariantToData(i2, &d));
    EXPECT_EQ(d.GetInt32(), -5);
    LcAuVariant r4;
    r4.vt = VT_R4;
    r4.fltVal = 0.1f;
    EXPECT_TRUE(VariantToData(r4, &d));
    EXPECT_TRUE(d.IsFloat());
    // Widening 0.1f gives about 0.100000001, not 0.1, so the expected value goes through float as
    // well.
    EXPECT_EQ(d.GetFloat(), double(0.1f));
    // The accented letter is two bytes in UTF-8 but one wide character: five bytes go in, four
    // characters are held, and five bytes come back.
    EXPECT_TRUE(VariantToData(LcAuVariant::Str("t\xC3\xA9xt"), &d));
    EXPECT_EQ(LcAuNarrow(d.GetWideString(), std::size_t(LcUWideString::GetLength(d.GetWideString()))),
              "t\xC3\xA9xt");
    // A date that does not convert leaves the value as it was.
    EXPECT_FALSE(VariantToData(Date(100.0), &d));
    EXPECT_TRUE(d.IsWideString());
    LcAuVariant date;
    ASSERT_TRUE(TimeToVariantDate(&kMillennium, &date));
    EXPECT_TRUE(VariantToData(date, &d));
    EXPECT_EQ(d.GetTime(), kMillennium - 1);
    LcAuVariant unknown;
    unknown.vt = VT_UNKNOWN;
    EXPECT_FALSE(VariantToData(unknown, &d));
    // Unlike the refused date above, a type with no counterpart clears the value: the time held
    // until now is gone. Callers cannot count on the old value surviving every failure.
    EXPECT_TRUE(d.IsNone());

    // The value, the variant type it must become, and the text that variant gives when changed to
    // a string. Going through text lets one loop check every type.
    struct Case
    {
        LcOaData data;
        VARTYPE vt;
        const char *text;
    };
    // `none` is never set and must become VT_EMPTY, while `empty` is set from a null string and
    // must stay a string. Their texts are equal, so only the type tells them apart.
    LcOaData i, b, f, lin, s, none, empty;
    i.SetInt32(-3);
    b.SetBoolean(1);
    f.SetFloat(2.5);
    lin.SetLinearFloat(7.25);
    s.SetWideString(LcAuWiden("abc").c_str());
    empty.SetWideString(nullptr);
    const Case cases[] = {{i, VT_I4, "-3"},     {b, VT_BOOL, "-1"},  {f, VT_R8, "2.5"},
                          {lin, VT_R8, "7.25"}, {s, VT_BSTR, "abc"}, {none, VT_EMPTY, ""},
                          {empty, VT_BSTR, ""}};
    for (const Case &c : cases) {
        LcAuVariant v, text;
        ASSERT_TRUE(DataToVariant(c.data, &v)) << c.text;
        EXPECT_EQ(v.vt, c.vt) << c.text;
        ASSERT_EQ(VariantChangeType(&text, &v, 0, VT_BSTR), S_OK) << c.text;
        EXPECT_EQ(LcAuNarrowBstr(text.bstrVal), c.text);
    }
    // Converting a time loses the odd second here too, so the expected number is that of 10:00:02.
    LcOaData time;
    time.SetTime(kMillennium);
    LcAuVariant v;
    ASSERT_TRUE(DataToVariant(time, &v));
    EXPECT_EQ(v.date, 36526.41668981482);
    time.SetTime(0); // 1970: no DOS date
    EXPECT_FALSE(DataToVariant(time, &v));
}

TEST(ValueConversions, IndexArraysAreOneBasedAndReleasedOnEveryPath)
{
    // Each element is a one-based index and loses 1 on the way in: {2, 1, 3} becomes {1, 0, 2}.
    SAFEARRAY *a = I4Array({2, 1, 3});
    LcUInt32Vector v;
    EXPECT_TRUE(SafeArrayToIndexVector(VT_ARRAY | VT_I4, a, &v));
    EXPECT_EQ(Items(v), (std::vector<int>{1, 0, 2}));
    // The conversion leaves the array to its caller. SafeArrayDestroy refuses a locked array, so
    // S_OK also shows that no lock was left behind.
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);

    // {1, 0}: 0 is appended, then the 0 fails; the array is not left locked.
    SAFEARRAY *bad = I4Array({1, 0});
    LcUInt32Vector w;
    EXPECT_FALSE(SafeArrayToIndexVector(VT_ARRAY | VT_I4, bad, &w));
    // The vector keeps what was converted before the failure, so its contents mean nothing to a
    // caller that got false.
    EXPECT_EQ(Items(w), (std::vector<int>{0}));
    EXPECT_EQ(bad->cLocks, 0u);
    EXPECT_EQ(SafeArrayDestroy(bad), S_OK);

    // VARIANT elements are coerced: "2" and 2.5 (half to even) are 2.
    SAFEARRAY *mixed = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    // 3.5 rounds to 4 and ends up as 3, while 2.5 rounds to 2 and ends up as 1. This array starts
    // at 0, yet the elements are still read as one-based.
    LcAuVariant e0 = LcAuVariant::Str("2"), e1 = LcAuVariant::R8(2.5), e2 = LcAuVariant::R8(3.5);
    std::int32_t at = 0;
    SafeArrayPutElement(mixed, &at, &e0);
    at = 1;
    SafeArrayPutElement(mixed, &at, &e1);
    at = 2;
    SafeArrayPutElement(mixed, &at, &e2);
    LcUInt32Vector m;
    EXPECT_TRUE(SafeArrayToIndexVector(VT_ARRAY | VT_VARIANT, mixed, &m));
    EXPECT_EQ(Items(m), (std::vector<int>{1, 1, 3}));
    LcAuVariant word = LcAuVariant::Str("two");
    // `at` is still 2, so the word replaces the last element and the two before it remain
    // convertible.
    SafeArrayPutElement(mixed, &at, &word);
    EXPECT_FALSE(SafeArrayToIndexVector(VT_ARRAY | VT_VARIANT, mixed, &m));
    EXPECT_EQ(mixed->cLocks, 0u);
    SafeArrayDestroy(mixed);

    // Wrong types, a type that is not the array's, two dimensions, no array.
    SAFEARRAY *r8 = SafeArrayCreateVector(VT_R8, 1, 2);
    // Here the stated type matches the array but is not an accepted one; in the next call the type
    // is accepted but is not the array's.
    EXPECT_FALSE(SafeArrayToIndexVector(VT_ARRAY | VT_R8, r8, &m));
    EXPECT_FALSE(SafeArrayToIndexVector(VT_ARRAY | VT_I4, r8, &m));
    SafeArrayDestroy(r8);
    // Each bound is a count followed by a lower bound, which makes this a two by two array.
    SAFEARRAYBOUND b2[2] = {{2, 1}, {2, 1}};
    SAFEARRAY *two = SafeArrayCreate(VT_I4, 2, b2);
    EXPECT_FALSE(SafeArrayToIndexVector(VT_ARRAY | VT_I4, two, &m));
    SafeArrayDestroy(two);
    EXPECT_FALSE(SafeArrayToIndexVector(VT_ARRAY | VT_I4, nullptr, &m));
}

TEST(ValueConversions, IndexVectorsBecomeArraysWithTheArrayBase)
{
    const int items[] = {0, 4};
    LcUInt32Vector v(items, items + 2);
    // Returns a bool instead of using EXPECT macros because it also runs in the child process
    // below, which reports only through its exit code. The base moves the array's lower bound, not
    // the values: items 0 and 4 come out as 1 and 5 with either base.
    auto check = [&](int base) {
        LcAuVariant out;
        if (!IndexVectorToSafeArray(v, &out) || out.vt != (VT_ARRAY | VT_I4))
            return false;
        // -9 is neither base, so a failed bound query cannot pass for a match.
        std::int32_t lo = -9, first = 0, second = 0, at = base;
        SafeArrayGetLBound(out.parray, 1, &lo);
        SafeArrayGetElement(out.parray, &at, &first);
        ++at;
        SafeArrayGetElement(out.parray, &at, &second);
        return lo == base && first == 1 && second == 5;
    };
    EXPECT_EQ(GetArrayBase(), 1);
    EXPECT_TRUE(check(1));
    // Adding 1 to the largest 32-bit integer would overflow, so the whole conversion is refused.
    const int big[] = {0x7FFFFFFF};
    LcAuVariant out;
    EXPECT_FALSE(IndexVectorToSafeArray(LcUInt32Vector(big, big + 1), &out));
    // The base changes for the whole process, so in a child.
    EXPECT_EXIT(
        {
            bool ok = !ApplyArrayBaseCommand(LcAuWiden("Dev_DotNet_ArrayBase1").c_str()) &&
                      GetArrayBase() == 1 &&
                      ApplyArrayBaseCommand(LcAuWiden("Dev_DotNet_ArrayBase0").c_str()) &&
                      GetArrayBase() == 0 && check(0);
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ValueConversions, MatricesTakeExactlySixteenValues)
{
    // One too few, one too many, and an empty array.
    for (std::uint32_t n : {15u, 17u, 0u}) {
        LcAuVariant v;
        v.vt = VT_ARRAY | VT_R8;
        v.parray = SafeArrayCreateVector(VT_R8, 1, n);
        LcLMatrix4f m;
        EXPECT_FALSE(VariantToMatrix(&v, &m)) << n;
    }
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = i + 0.5;
    LcAuVariant v;
    ASSERT_TRUE(MatrixToVariant(values, &v));
    EXPECT_EQ(v.vt, VT_ARRAY | VT_R8);
    LcLMatrix4f m;
    ASSERT_TRUE(VariantToMatrix(&v, &m));
    // All sixteen values differ, so swapped rows and columns would show. Element [r][c] comes from
    // position 4r + c: [0][1] is values[1] = 1.5 and [3][2] is values[14] = 14.5.
    EXPECT_EQ(m[0][1], 1.5);
    EXPECT_EQ(m[3][2], 14.5);
    // VT_R4 and VT_VARIANT elements; a VARIANT that is no number fails.
    LcAuVariant r4;
    r4.vt = VT_ARRAY | VT_R4;
    r4.parray = SafeArrayCreateVector(VT_R4, 0, 16);
    EXPECT_TRUE(VariantToMatrix(&r4, &m));
    // A new array holds zeros, and [0][0] was 0.5 before, so this proves that the matrix was
    // rewritten.
    EXPECT_EQ(m[0][0], 0.0);
    LcAuVariant vars;
    vars.vt = VT_ARRAY | VT_VARIANT;
    vars.parray = SafeArrayCreateVector(VT_VARIANT, 0, 16);
    std::int32_t at = 5;
    LcAuVariant text = LcAuVariant::Str("x");
    SafeArrayPutElement(vars.parray, &at, &text);
    EXPECT_FALSE(VariantToMatrix(&vars, &m));
    // The failure comes in the middle of the array, and the lock has to be released on that path
    // too.
    EXPECT_EQ(vars.parray->cLocks, 0u);
    EXPECT_FALSE(VariantToMatrix(nullptr, &m));
}

TEST(ValueConversions, DoublesFromAndToArrays)
{
    const double in[] = {1.0, -2.5, 1e300};
    LcAuVariant v;
    ASSERT_TRUE(DoublesToSafeArray(in, 3, &v));
    // The conversion allocates the result with new[], and the caller frees it with delete[].
    double *out = nullptr;
    int count = 0;
    ASSERT_TRUE(SafeArrayToDoubles(v.vt, v.parray, &out, &count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(out[2], 1e300);
    delete[] out;
    LcAuVariant empty;
    // A count of 0 is valid even with a null source: it gives an empty array that converts back to
    // 0 values.
    ASSERT_TRUE(DoublesToSafeArray(nullptr, 0, &empty));
    ASSERT_TRUE(SafeArrayToDoubles(empty.vt, empty.parray, &out, &count));
    EXPECT_EQ(count, 0);
    delete[] out;
    LcAuVariant vars;
    vars.vt = VT_ARRAY | VT_VARIANT;
    vars.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    std::int32_t at = 1;
    LcAuVariant text = LcAuVariant::Str("nope");
    SafeArrayPutElement(vars.parray, &at, &text);
    // Starts from a pointer that is neither null nor valid, so the null check below proves that
    // the failing call reset it. Nothing needs freeing after a failure.
    out = reinterpret_cast<double *>(1);
    EXPECT_FALSE(SafeArrayToDoubles(vars.vt, vars.parray, &out, &count));
    EXPECT_EQ(out, nullptr);
}

TEST(ValueConversions, FindStateNameAsksTheStatesDictionary)
{
    LcOpState state;
    LcOaName *made = state.EditNameDict()->Find(LcAuWiden("Width").c_str(), "width");
    ASSERT_NE(made, nullptr);
    // Compares addresses: the look-up must return the very object the state's dictionary holds,
    // not an equal copy.
    EXPECT_EQ(FindStateName(&state, LcAuWiden("Width").c_str(), "width"), made);
    EXPECT_EQ(FindStateName(nullptr, LcAuWiden("Width").c_str(), "width"), nullptr);
}
