// The vertex object on its own: its four float arrays and their lower
// bound, the refused members, and what it answers once its record was
// dropped or its lock renewed.
#include "FragmentTestKit.h"
#include "convert/LcOcomValueConvert.h"
#include "fragment/tkSimpleVertex.h"
#include "values/ValueTestKit.h"

using fragtest::Floats;

namespace
{
constexpr DISPID kCoord = 0x60030000, kTexCoord = 0x60030001, kNormal = 0x60030002, kColor = 0x60030003;

ZuglSimpleVertex Vertex()
{
    ZuglSimpleVertex v;
    v.m_coord.SetValue(1, 2, 3);
    v.m_tex_coord.SetValue(0.25f, 0.75f);
    v.m_normal.SetValue(0, 0, 1);
    v.m_color.SetValue(0.1f, 0.2f, 0.3f, 0.4f);
    return v;
}
} // namespace

TEST(SimpleVertex, AnswersItsFloatsByIdByNameAndThroughLua)
{
    ValueState s;
    ZuglSimpleVertex record = Vertex();
    LcAuPtr<IDispatch> v = s.Make<tkSimpleVertex>(&record, s.ReadOnly(), false);
    struct Case
    {
        DISPID id;
        const char *name;
        std::vector<float> expected;
    };
    const Case cases[] = {{kCoord, "coord", {1, 2, 3}},
                          {kTexCoord, "tex_coord", {0.25f, 0.75f}},
                          {kNormal, "normal", {0, 0, 1}},
                          {kColor, "color", {0.1f, 0.2f, 0.3f, 0.4f}}};
    for (const Case &c : cases) {
        EXPECT_EQ(IdOf(v.Get(), c.name), c.id) << c.name;
        for (CallResult r : {InvokeId(v.Get(), c.id, DISPATCH_PROPERTYGET),
                             InvokeName(v.Get(), c.name, DISPATCH_PROPERTYGET)}) {
            std::int32_t lower = -1;
            EXPECT_EQ(r.value.vt, VT_ARRAY | VT_R4) << c.name;
            EXPECT_EQ(Floats(r.value, &lower), c.expected) << c.name;
            EXPECT_EQ(lower, 1) << c.name;
        }
    }
    EXPECT_EQ(scenetest::Str(InvokeName(v.Get(), "ObjectName", DISPATCH_PROPERTYGET)), "tkSimpleVertex");
    CallResult copy = InvokeName(v.Get(), "Copy", DISPATCH_METHOD);
    EXPECT_EQ(copy.code, 506);
    EXPECT_EQ(copy.value.vt, VT_EMPTY);
    EXPECT_EQ(InvokeName(v.Get(), "Xtension", DISPATCH_METHOD, {LcAuVariant::I4(0)}).code, 506);
    RunLua({{"v", v.Get()}}, R"(
        local c = v.coord
        assert(#c == 3 and c[1] == 1 and c[2] == 2 and c[3] == 3)
        assert(#v.tex_coord == 2 and #v.color == 4 and #v.normal == 3)
        assert(v.tkReadOnly == true)
        assert(code_of(function() return v:Copy() end) == "<<Tarnwick Error - Not implemented>>")
    )");
    // The lower bound follows the array base, which changes for the whole
    // process: in a child.
    EXPECT_EXIT(
        {
            ApplyArrayBaseCommand(LcAuWiden("Dev_DotNet_ArrayBase0").c_str());
            std::int32_t lo = -1;
            std::vector<float> got = Floats(InvokeName(v.Get(), "coord", DISPATCH_PROPERTYGET).value, &lo);
            std::_Exit(lo == 0 && got == std::vector<float>{1, 2, 3} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SimpleVertex, OwningAndInvalidatingLeaveTheRecordAlone)
{
    ValueState s;
    ZuglSimpleVertex record = Vertex();
    LcAuPtr<IDispatch> v = s.Make<tkSimpleVertex>(&record, s.ReadOnly(), false);
    EXPECT_EQ(InvokeName(v.Get(), "tkOwn", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    EXPECT_EQ(InvokeName(v.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    // Nothing bound: the arrays are null, and the record is untouched.
    CallResult r = InvokeName(v.Get(), "coord", DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK);
    EXPECT_EQ(r.value.vt, VT_NULL);
    v = {};
    EXPECT_EQ(record.m_coord[1], 2.0f);
    EXPECT_EQ(record.m_color[3], 0.4f);
}

TEST(SimpleVertex, ARenewedLockOrAForgottenRecordAnswers513)
{
    ValueState s;
    ZuglSimpleVertex record = Vertex();
    LcAuPtr<IDispatch> renewed = s.Make<tkSimpleVertex>(&record, s.ReadOnly(), false);
    tkSimpleVertex *forgotten = tkSimpleVertex::Make(&record, s.Writable());
    ASSERT_NE(forgotten, nullptr);
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(forgotten));
    // The generation that made the record lets go of it.
    forgotten->Forget();
    for (const char *member : {"coord", "tex_coord", "normal", "color"})
        EXPECT_EQ(InvokeName(held.Get(), member, DISPATCH_PROPERTYGET).code, 513) << member;
    // Forgetting unbinds every wrapper of the record, and a state reset
    // renews the read-only lock: either way 513, never the record.
    EXPECT_EQ(InvokeName(renewed.Get(), "coord", DISPATCH_PROPERTYGET).value.vt, VT_NULL);
    s.state.NewDocument();
    EXPECT_EQ(InvokeName(renewed.Get(), "coord", DISPATCH_PROPERTYGET).code, 513);
    // A vertex pointer of null makes no object.
    EXPECT_EQ(tkSimpleVertex::Make(nullptr, s.ReadOnly()), nullptr);
}
