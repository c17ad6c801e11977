// The polygon construction module through its entry: the answers to the
// module queries, the three controls with their types and initial values,
// and the callback lookup of the interface functions.
#include "PolygonTestFixture.h"

#include <cstring>
#include <string>

namespace
{

using PolygonEntry = PolygonTest;

// Each row goes through the entry with its query number, and the type tag of the answer decides
// which member of the value is compared. Every query answers status 0, even 99, for which the null
// type is the whole answer.
TEST_F(PolygonEntry, QueriesAnswerTheModule)
{
    struct Case
    {
        LtNat32 query;
        LtNat32 type;
        LtNat32 number;
        const char *text;
    };
    // In each row `number` counts only when `text` is null, and rows of null type have neither
    // compared.
    const Case cases[] = {
        {3, LtTypeInt32, 8, nullptr},
        {4, LtTypeNat32, 3, nullptr},
        {6, LtTypeString, 0, "lipoly"},
        {7, LtTypeNull, 0, nullptr},
        {11, LtTypeString, 0, "KIVO 7.48.38 (release)   Built for intel\\nt4\\msoft60"},
        {13, LtTypeNat32, 0x7048326, nullptr},
        {14, LtTypeString, 0, "dud_"},
        {15, LtTypeNat32, 0x4164DE7B, nullptr},
        {16, LtTypeBoolean, 0, nullptr},
        {99, LtTypeNull, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // A fresh, zeroed answer for each query keeps a value left by the previous row from
        // passing for this one.
        LtData answer{};
        EXPECT_EQ(LiEntryPolygons(c.query, &answer), 0u);
        EXPECT_EQ(answer.type, c.type);
        if (c.text) {
            EXPECT_STREQ(answer.value.str, c.text);
        } else if (c.type != LtTypeNull) {
            EXPECT_EQ(answer.value.n32, c.number);
        }
    }
    // These answers are functions of differing signatures, so only the tag and a non-null pointer
    // are checked here; 1, 2 and 12 are cast and called in the tests below.
    for (LtNat32 query : {1u, 2u, 5u, 9u, 10u, 12u}) {
        LtData answer{};
        EXPECT_EQ(LiEntryPolygons(query, &answer), 0u);
        EXPECT_EQ(answer.type, LtNat32(LtTypeFunc)) << query;
        EXPECT_NE(answer.value.func, nullptr) << query;
    }
}

TEST_F(PolygonEntry, ControlsKeepTheirTypesAndValues)
{
    LtData d{};
    ASSERT_EQ(LiControlGet(0x30001, &d), 0u);
    EXPECT_EQ(d.type, LtNat32(LtTypeFloat));
    EXPECT_EQ(d.value.d, 1e-15);
    // The zero check has to precede the write. Since 0x30002 already holds 0x15 when 0x30003 is
    // first read, the second pass also shows that the two controls do not share a value.
    for (LtNat32 code : {0x30002u, 0x30003u}) {
        LtData w{};
        ASSERT_EQ(LiControlGet(code, &w), 0u);
        EXPECT_EQ(w.type, LtNat32(LtTypeBitfield));
        EXPECT_EQ(w.value.n32, 0u);
        EXPECT_EQ(SetControl(code, 0x15), 0u);
        ASSERT_EQ(LiControlGet(code, &w), 0u);
        EXPECT_EQ(w.value.n32, 0x15u) << std::hex << code;
    }
    LtData t{};
    t.type = LtTypeFloat;
    t.value.d = 1e-6;
    EXPECT_EQ(LiControlSet(0x30001, &t), 0u);
    ASSERT_EQ(LiControlGet(0x30001, &d), 0u);
    EXPECT_EQ(d.value.d, 1e-6);
    // No fourth control: the module's set and get answer 2.
    LtData entry{};
    ASSERT_EQ(LiEntryPolygons(1, &entry), 0u);
    // The generic pointer must be cast back to the exact signature before the call, as calling
    // through any other type is undefined.
    auto set = reinterpret_cast<LtStatus (*)(LtNat32, const LtData *)>(entry.value.func);
    EXPECT_EQ(set(0x30004, &t), 2u);
    ASSERT_EQ(LiEntryPolygons(2, &entry), 0u);
    auto get = reinterpret_cast<LtStatus (*)(LtNat32, LtData *)>(entry.value.func);
    LtData untouched{};
    // The tag 77 is a marker: finding it unchanged shows that a refused get writes nothing to the
    // type.
    untouched.type = 77;
    EXPECT_EQ(get(0x30004, &untouched), 2u);
    EXPECT_EQ(untouched.type, 77u);
}

TEST_F(PolygonEntry, CallbacksHandOutTheInterfaceFunctions)
{
    LtData entry{};
    ASSERT_EQ(LiEntryPolygons(12, &entry), 0u);
    auto callbacks = reinterpret_cast<LtCallBackFunc>(entry.value.func);
    const struct
    {
        LtNat32 code;
        LtFunc function;
    } cases[] = {
        {0x30400, reinterpret_cast<LtFunc>(LiPolygonalAddVertexData)},
        {0x30402, reinterpret_cast<LtFunc>(LiPolygonalAddNewVertex)},
        {0x30407, reinterpret_cast<LtFunc>(LiPolygonalEndPolygon)},
        {0x3040A, reinterpret_cast<LtFunc>(LiPrimitiveEndPolygonal)},
        {0x3040B, reinterpret_cast<LtFunc>(LiPrimitiveBeginPolygonal)},
        {0x3040C, reinterpret_cast<LtFunc>(LiPrimitiveCreatePolyLineSet)},
        {0x3040E, reinterpret_cast<LtFunc>(LiPrimitiveCreateMesh)},
        {0x3040F, reinterpret_cast<LtFunc>(LiPrimitiveCreatePolygon)},
    };
    for (const auto &c : cases) {
        LtFunc f = nullptr;
        EXPECT_EQ(callbacks(0, c.code, &f), 0u) << std::hex << c.code;
        EXPECT_EQ(f, c.function) << std::hex << c.code;
    }
    // Starting from a non-null pointer proves that a failed lookup clears the result. 0x30410 and
    // 0x303FF lie one past either end of the codes looked up above.
    LtFunc f = reinterpret_cast<LtFunc>(LiPolygonalEndLoop);
    EXPECT_EQ(callbacks(0, 0x30410, &f), 0x20000012u);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(callbacks(0, 0x303FF, &f), 0x20000012u);
    f = reinterpret_cast<LtFunc>(LiPolygonalEndLoop);
    // Code 0x30400 was found above with a first argument of 0, so the refusal here comes from the
    // 1 alone.
    EXPECT_EQ(callbacks(1, 0x30400, &f), 0x20000012u);
}

} // namespace
