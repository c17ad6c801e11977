// Properties through automation: values over every VARIANT type (dates
// checked against Python's datetime), names that stay private to the
// property renamed, property sets of a node as collections, adoption of
// new properties, sorting, and what Clear and a vector's end leave of the
// wrappers handed out before (513, never freed memory).
#include <cmath>
#include <cstdio>
#include <string>

#include "AttributeTestKit.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/tkOaProperty.h"
#include "name/LcOaName.h"

using namespace attrtest;

namespace
{
// Kernel properties are built directly, wrapped as automation objects and driven by member name,
// by dispatch id and from Lua, and the outcome is checked on the kernel object as well as through
// the wrapper. PropertyTest supplies the path: Set() hangs a property set on the node and records
// its index, Properties() wraps the set found at that index, and Item() takes one property out of
// the collection. Set() therefore has to run before Properties(). Collection items count from 1
// while the kernel vector counts from 0, so item 2 is kernel element 1.
const std::u16string kWide = u"\U0001F600\U00010348 size";

// The automation date of a UTC time by Python's datetime: days since
// 1899-12-30. NaN when Python cannot be run.
double PythonDate(int y, int mo, int d, int h, int mi, int s)
{
    // The command is assembled from integers alone, so nothing in it needs shell quoting beyond
    // the single quotes around the script. The day count is total seconds over 86400: midnight on
    // 1 January 1975 gives 27395. The repr call prints enough digits for the same double to be
    // read back.
    char command[256];
    std::snprintf(command, sizeof command,
                  "python3 -c 'import datetime as t; print(repr((t.datetime(%d,%d,%d,%d,%d,%d)"
                  "-t.datetime(1899,12,30)).total_seconds()/86400))'",
                  y, mo, d, h, mi, s);
    FILE *p = popen(command, "r");
    if (!p)
        return std::nan("");
    // popen starts a shell, so it can succeed even where python3 is missing. In that case there is
    // no number to scan, fscanf does not return 1, and the result stays NaN, which the caller
    // tests for.
    double value = std::nan("");
    if (std::fscanf(p, "%lf", &value) != 1)
        value = std::nan("");
    pclose(p);
    return value;
}

// Wraps a day count, such as one from PythonDate, with the VT_DATE tag. The tag is what separates
// it from a VT_R8 holding the same double.
LcAuVariant Date(double days)
{
    LcAuVariant v;
    v.vt = VT_DATE;
    v.date = days;
    return v;
}

// Types the automation layer names no constant for.
constexpr VARTYPE kVT_CY = 6, kVT_UI4 = 19, kVT_I8 = 20;

// Makes a VARIANT of a given type with an empty payload. Writing 0.0 to dblVal clears eight bytes
// of the union, so a pointer type such as VT_DISPATCH carries a null pointer and not leftover
// bits.
LcAuVariant Typed(VARTYPE type)
{
    LcAuVariant v;
    v.vt = type;
    v.dblVal = 0;
    return v;
}

// Fixture that keeps two things between calls: m_index, the place of the property set on the node
// (-1 until Set() has run), and m_names, the names whose references it must give back.
class PropertyTest : public NodeAttributeTest
{
protected:
    // A property set of three properties on the node: "Length" 2.5
    // (linear), "Count" 7, "Label" "abc".
    LcOaPropertyAttribute *Set()
    {
        // The raw pointer is returned so that a test can compare the kernel's state with what the
        // wrappers report. The order of the three Add calls matters, because tests address the
        // properties by position.
        auto *a = new LcOaPropertyAttribute(W(u"Dimensions"));
        LcOaPropertyVector &v = a->EditProperties();
        v.AddLinearFloat(Name(u"Length", "length"), 2.5);
        v.AddInt32(Name(u"Count", "count"), 7);
        v.AddWideString(Name(u"Label", "label"), W(u"abc"));
        m_index = Hang(a);
        return a;
    }
    // Takes a reference for the fixture on top of those the properties may hold. A test can then
    // still read the name, or compare its pointer, after a property has been given another one.
    LcOaName *Name(const char16_t *user, const char *internal)
    {
        LcOaName *n = new LcOaName(W(user), internal);
        m_names.push_back(n);
        n->Ref();
        return n;
    }
    // Gives back the one reference that Name() took for each entry, then lets the base fixture
    // finish its own teardown.
    void TearDown() override
    {
        for (LcOaName *n : m_names)
            n->Unref();
        NodeAttributeTest::TearDown();
    }
    // Wraps the set anew on each call, so a test can hold several collections over one property
    // set, or collections under different locks. Passing no lock leaves the choice to Wrap().
    LcAuPtr<IDispatch> Properties(const LcOcomLockRef *lock = nullptr)
    {
        return ObjectOf(InvokeName(Wrap(m_index, lock).Get(), "Properties", DISPATCH_METHOD));
    }
    // The index is 1-based, as automation collections count: with the set from Set(), item 1 is
    // "length" and item 3 is "label".
    LcAuPtr<IDispatch> Item(IDispatch *coll, int i)
    {
        return ObjectOf(InvokeName(coll, "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(i)}));
    }
    // A new property owned by its wrapper under the permanent lock, as the
    // object factory makes it.
    LcAuPtr<IDispatch> NewProperty()
    {
        return m_state.Make<tkOaProperty>(tkOaProperty::NewProperty(), m_state.Permanent(), true);
    }
    // The variant gets a reference of its own through AddRef, since clearing a VT_UNKNOWN variant
    // releases the pointer it holds. Without it the caller's smart pointer would lose its count.
    static LcAuVariant Unknown(IDispatch *object)
    {
        LcAuVariant v;
        v.vt = VT_UNKNOWN;
        v.punkVal = object;
        object->AddRef();
        return v;
    }
    // Reads lVal without looking at the result code, so it cannot tell a failed call from a count.
    // Where a failure code is expected, the tests call InvokeName directly.
    int Count(IDispatch *coll) { return InvokeName(coll, "Count", DISPATCH_PROPERTYGET).value.lVal; }

    int m_index = -1;
    std::vector<LcOaName *> m_names;
};

TEST_F(PropertyTest, ValuesConvertByTheirVariantTypeAndARefusedOneKeepsTheOldValue)
{
    // The table below expects 10:20:31 to read back as 10:20:30 and a 1975 date to be refused.
    // That agrees with the MS-DOS date format, which keeps seconds in steps of two and starts at
    // 1980.
    const double odd = PythonDate(2020, 5, 17, 10, 20, 31);
    const double even = PythonDate(2020, 5, 17, 10, 20, 30);
    const double early = PythonDate(1975, 1, 1, 0, 0, 0);
    // The whole test is skipped, not just the date rows, because the case table is filled from
    // these values.
    if (std::isnan(odd) || std::isnan(even) || std::isnan(early))
        GTEST_SKIP() << "python3 is not available";

    LcAuVariant array;
    array.vt = VT_ARRAY | VT_I4;
    array.parray = SafeArrayCreateVector(VT_I4, 1, 2);
    std::int32_t byRefTarget = 5;
    // This variant is kept out of the case table, because a by-reference argument behaves
    // differently through Invoke and through a direct interface call. It points at a local, which
    // has to outlive it.
    LcAuVariant byRef;
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &byRefTarget;
    // By COM convention a null BSTR means an empty string, so this is expected to be accepted and
    // to read back as empty text, unlike VT_EMPTY or VT_NULL.
    LcAuVariant nullBstr;
    nullBstr.vt = VT_BSTR;
    nullBstr.bstrVal = nullptr;
    // The value 1 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0. Its row
    // expects VARIANT_FALSE back, so a C-style truth value does not count as true here.
    LcAuVariant bool1;
    bool1.vt = VT_BOOL;
    bool1.boolVal = 1;
    LcAuVariant i2;
    i2.vt = VT_I2;
    i2.iVal = -2;
    LcAuVariant r4;
    r4.vt = VT_R4;
    r4.fltVal = 1.5f;

    // One row of the conversion table. VARIANT_TRUE and VARIANT_FALSE also go into number, as -1
    // and 0, and text matters just for the VT_BSTR rows.
    struct Case
    {
        const char *what;
        LcAuVariant in;
        VARTYPE outType; // VT_EMPTY: refused with 508, old value kept
        double number;   // the number, truth or date read back
        std::u16string text = u"";
    };
    const std::vector<Case> cases = {
        {"VT_I4 3", LcAuVariant::I4(3), VT_I4, 3},
        {"VT_I2 -2", i2, VT_I4, -2},
        {"VT_R4 1.5", r4, VT_R8, 1.5},
        {"VT_R8", LcAuVariant::R8(-0.125), VT_R8, -0.125},
        {"VT_BOOL 1", bool1, VT_BOOL, VARIANT_FALSE},
        {"VARIANT_TRUE", LcAuVariant::Bool(true), VT_BOOL, VARIANT_TRUE},
        {"VT_BSTR", Bstr(kWide), VT_BSTR, 0, kWide},
        {"null VT_BSTR", nullBstr, VT_BSTR, 0, u""},
        {"odd second", Date(odd), VT_DATE, even},
        {"before 1980", Date(early), VT_EMPTY, 0},
        {"VT_EMPTY", Typed(VT_EMPTY), VT_EMPTY, 0},
        {"VT_NULL", Typed(VT_NULL), VT_EMPTY, 0},
        {"VT_UI1", Typed(VT_UI1), VT_EMPTY, 0},
        {"VT_UI4", Typed(kVT_UI4), VT_EMPTY, 0},
        {"VT_I8", Typed(kVT_I8), VT_EMPTY, 0},
        {"VT_CY", Typed(kVT_CY), VT_EMPTY, 0},
        {"VT_ERROR", Typed(VT_ERROR), VT_EMPTY, 0},
        {"VT_DISPATCH", Typed(VT_DISPATCH), VT_EMPTY, 0},
        {"array", array, VT_EMPTY, 0},
    };
    Set();
    LcAuPtr<IDispatch> coll = Properties();
    LcAuPtr<IDispatch> p = Item(coll.Get(), 2);
    // Looks up the same property as p, since item 2 is element 1. The pointer stays usable through
    // the loops because they change the property's value and do not add or remove properties.
    const LcOaProperty *kernel =
        static_cast<LcOaPropertyAttribute *>(m_node->GetAttribute(m_index))->operator[](1);
    for (Via via : {Via::eNAME, Via::eID}) {
        for (const Case &c : cases) {
            // Puts a known VT_I4 value in place before every case. A refused put must then leave
            // exactly 77, and a value left by the previous row cannot pass for a correct result.
            ASSERT_EQ(Call(via, p.Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(77)}).hr, S_OK);
            CallResult put = Call(via, p.Get(), "value", DISPATCH_PROPERTYPUT, {c.in});
            CallResult got = Call(via, p.Get(), "value", DISPATCH_PROPERTYGET);
            ASSERT_EQ(got.hr, S_OK) << c.what;
            if (c.outType == VT_EMPTY) {
                EXPECT_EQ(put.code, 508) << c.what;
                EXPECT_EQ(got.value.vt, VT_I4) << c.what;
                EXPECT_EQ(got.value.lVal, 77) << c.what;
                // Asks the kernel property too, so that a wrapper which merely reported the old
                // value would not be enough to pass.
                EXPECT_EQ(kernel->GetValue().GetSafeInt32(), 77) << c.what;
                continue;
            }
            EXPECT_EQ(put.hr, S_OK) << c.what;
            ASSERT_EQ(got.value.vt, c.outType) << c.what;
            switch (c.outType) {
            case VT_I4:
                EXPECT_EQ(got.value.lVal, c.number) << c.what;
                break;
            case VT_R8:
                EXPECT_EQ(got.value.dblVal, c.number) << c.what;
                break;
            case VT_BOOL:
                // boolVal is compared as a number: VARIANT_TRUE is -1 on both sides, so a wrapper
                // answering 1 for true would fail.
                EXPECT_EQ(got.value.boolVal, c.number) << c.what;
                break;
            case VT_DATE:
                // The tolerance is in days: 1e-9 of a day is about 0.09 milliseconds. One second
                // is about 1.16e-5 of a day, so a result off by a second still fails.
                EXPECT_NEAR(got.value.date, c.number, 1e-9) << c.what;
                break;
            default:
                EXPECT_EQ(U16(got.value), c.text) << c.what;
            }
        }
    }
    // Invoke follows a by-reference argument before the member sees it; the
    // member itself takes the VARIANT's own tag and refuses the form.
    ItkOaProperty *itf = nullptr;
    ASSERT_EQ(p->QueryInterface(IID_ItkOaProperty, reinterpret_cast<void **>(&itf)), S_OK);
    // Restores 77 through the direct interface, which gives the refused by-reference put a known
    // value to leave behind.
    EXPECT_EQ(itf->put_value(LcAuVariant::I4(77)), S_OK);
    EXPECT_NE(itf->put_value(byRef), S_OK);
    EXPECT_EQ(kernel->GetValue().GetSafeInt32(), 77);
    // Balances the reference that QueryInterface added to the raw pointer.
    itf->Release();
    // The same through Lua.
    RunLua({{"p", p.Get()}}, R"(
        p.value = 3
        assert(p.value == 3)
        p.value = "text"
        assert(p.value == "text")
        p.value = true
        assert(p.value == true)
        assert(code_of(function() p.value = nil end) ~= "")
        assert(p.value == true)
    )");
}

TEST_F(PropertyTest, ALinearFloatReadsAsItsNumberAndWritesBackAsAPlainFloat)
{
    LcOaPropertyAttribute *a = Set();
    // The collection here is a temporary that goes away at the end of this statement, so the
    // property wrapper has to work without the caller holding its collection.
    LcAuPtr<IDispatch> p = Item(Properties().Get(), 1);
    CallResult got = InvokeName(p.Get(), "value", DISPATCH_PROPERTYGET);
    ASSERT_EQ(got.value.vt, VT_R8);
    EXPECT_EQ(got.value.dblVal, 2.5);
    // What was read is a plain VT_R8, which says nothing of the linear unit. Writing the same 2.5
    // back therefore turns the kernel value into an ordinary float.
    ASSERT_EQ(InvokeName(p.Get(), "value", DISPATCH_PROPERTYPUT, {got.value}).hr, S_OK);
    EXPECT_TRUE((*a)[0]->GetValue().IsFloat());
    // A name value reads as the name's user name.
    a->EditProperties()[0]->EditValue().SetName(Name(u"Steel", "steel"));
    EXPECT_EQ(U16(InvokeName(p.Get(), "value", DISPATCH_PROPERTYGET).value), u"Steel");
}

TEST_F(PropertyTest, RenamingGivesThePropertyANameOfItsOwn)
{
    // Two properties hold this one name object. Changing the name in place when the first property
    // is renamed would show up in the second one as well.
    LcOaName *shared = Name(u"Shared", "shared");
    LcOaPropertyVector *vector = new LcOaPropertyVector;
    vector->AddInt32(shared, 1);
    vector->AddInt32(shared, 2);
    // The last argument makes the wrapper the owner of the vector, so the test does not delete it.
    // The raw pointer is kept for checks while the wrapper lives.
    LcAuPtr<IDispatch> vec = m_state.Make<tkOaPropertyVec>(vector, m_state.Permanent(), true);
    LcAuPtr<IDispatch> coll = ObjectOf(InvokeName(vec.Get(), "Properties", DISPATCH_METHOD));
    LcAuPtr<IDispatch> first = Item(coll.Get(), 1);
    for (Via via : {Via::eNAME, Via::eID}) {
        // An internal name of four-byte characters converts whole.
        ASSERT_EQ(Call(via, first.Get(), "name", DISPATCH_PROPERTYPUT, {Bstr(kWide)}).hr, S_OK);
        // This member reads the internal name, which the kernel keeps as 8-bit text, so kWide goes
        // from UTF-16 to bytes and back. Its first two characters are surrogate pairs, and
        // converting them one unit at a time would break them.
        EXPECT_EQ(U16(Call(via, first.Get(), "name", DISPATCH_PROPERTYGET).value), kWide);
        ASSERT_EQ(Call(via, first.Get(), "UserName", DISPATCH_PROPERTYPUT, {Bstr(u"User " + kWide)}).hr,
                  S_OK);
        EXPECT_EQ(U16(Call(via, first.Get(), "UserName", DISPATCH_PROPERTYGET).value), u"User " + kWide);
        // The shared name and the other property that holds it are as
        // they were.
        EXPECT_STREQ(shared->GetInternalName(), "shared");
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(shared->GetUserNameA())), u"Shared");
        // Compares pointers, not text: the second property must still hold the very same name
        // object, and not an equal copy.
        EXPECT_EQ((*vector)[1]->GetName(), shared);
        EXPECT_EQ(U16(InvokeName(Item(coll.Get(), 2).Get(), "name", DISPATCH_PROPERTYGET).value), u"shared");
        EXPECT_NE((*vector)[0]->GetName(), shared);
    }
    // A copy shares the name until one of them is renamed.
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(Item(coll.Get(), 2).Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    ASSERT_EQ(InvokeName(copy.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("copied")}).hr, S_OK);
    EXPECT_EQ(U16(InvokeName(Item(coll.Get(), 2).Get(), "name", DISPATCH_PROPERTYGET).value), u"shared");
    // The value is checked apart from the name: the copy takes 9 while the source property in the
    // vector keeps its 2.
    ASSERT_EQ(InvokeName(copy.Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(9)}).hr, S_OK);
    EXPECT_EQ((*vector)[1]->GetValue().GetSafeInt32(), 2);

    RunLua({{"p", first.Get()}}, R"(
        p.name = "lua_name"
        assert(p.name == "lua_name")
        p.UserName = "Lua name"
        assert(p.UserName == "Lua name")
    )");
    EXPECT_STREQ(shared->GetInternalName(), "shared");
}

TEST_F(PropertyTest, APropertySetListsItsPropertiesAndAdoptsNewOnes)
{
    LcOaPropertyAttribute *a = Set();
    LcAuPtr<IDispatch> coll = Properties();
    ASSERT_EQ(Count(coll.Get()), 3);
    const char *names[] = {"length", "count", "label"};
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(
            LcAuNarrowBstr(InvokeName(Item(coll.Get(), i).Get(), "name", DISPATCH_PROPERTYGET).value.bstrVal),
            names[i - 1]);
    // A property set's display name is its UserName.
    LcAuPtr<IDispatch> set = Wrap(m_index);
    ASSERT_EQ(InvokeName(set.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("Sizes")}).hr, S_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(a->GetUserNameEx())), u"Sizes");
    EXPECT_EQ(InvokeName(set.Get(), "Copy", DISPATCH_METHOD).code, 506);

    // A new property is adopted: the set owns it, the wrapper stays on it.
    LcAuPtr<IDispatch> fresh = NewProperty();
    // The name and value are set while the wrapper still owns the property. The checks after Add
    // then show that the property itself moved into the set with both intact.
    ASSERT_EQ(InvokeName(fresh.Get(), "name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("weight")}).hr, S_OK);
    ASSERT_EQ(InvokeName(fresh.Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(12.5)}).hr, S_OK);
    ASSERT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Unknown(fresh.Get())}).hr, S_OK);
    EXPECT_EQ(InvokeName(fresh.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    EXPECT_EQ(Count(coll.Get()), 4);
    ASSERT_EQ(a->Size(), 4);
    EXPECT_STREQ((*a)[3]->GetInternalName(), "weight");
    EXPECT_EQ((*a)[3]->GetValue().GetSafeFloat(), 12.5);
    // Inserted before item 1.
    LcAuPtr<IDispatch> front = NewProperty();
    ASSERT_EQ(
        InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Unknown(front.Get())}).hr,
        S_OK);
    ASSERT_EQ(a->Size(), 5);
    // Equal id numbers show that the collection hands out the inserted wrapper itself. The former
    // items have each moved up by one, so "length" is now item 2.
    EXPECT_EQ(IdNumber(Item(coll.Get(), 1).Get()), IdNumber(front.Get()));

    // The calls run while the array below is being initialised, in the order written, and the loop
    // afterwards just compares the recorded codes. With five items, the insert position Count + 1
    // is 6. Remove answers 507 for 99 but 506 for 1, so the range check takes precedence over the
    // refusal of the operation.
    struct Refusal
    {
        const char *what;
        CallResult result;
        int code;
    };
    LcAuPtr<IDispatch> listed = Item(coll.Get(), 2);
    LcAuPtr<IDispatch> another = NewProperty();
    const Refusal refusals[] = {
        {"Add of an adopted property",
         InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Unknown(listed.Get())}), 510},
        {"Add of a property set", InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Unknown(set.Get())}), 505},
        {"Insert after the end",
         InvokeName(coll.Get(), "Insert", DISPATCH_METHOD,
                    {LcAuVariant::I4(Count(coll.Get()) + 1), Unknown(another.Get())}),
         507},
        {"Item by name", InvokeName(coll.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::Str("length")}),
         506},
        {"Remove", InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(1)}), 506},
        {"Remove out of range", InvokeName(coll.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(99)}),
         507},
        {"RemoveLast", InvokeName(coll.Get(), "RemoveLast", DISPATCH_METHOD), 506},
        {"Replace",
         InvokeName(coll.Get(), "Replace", DISPATCH_METHOD, {LcAuVariant::I4(1), Unknown(another.Get())}),
         506},
    };
    for (const Refusal &r : refusals)
        EXPECT_EQ(r.result.code, r.code) << r.what;
    // Still five properties, so no refused call changed the set. The next check shows that the
    // refused Insert and Replace did not take the property away from its wrapper.
    EXPECT_EQ(a->Size(), 5);
    EXPECT_EQ(InvokeName(another.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    RunLua({{"props", coll.Get()}}, R"(
        assert(props.Count == 5)
        assert(props:Item(2).name == "length")
        assert(props:Item(3).value == 7)
        props:Sort()
        assert(props:Item(2).name == "length")
    )");
}

TEST_F(PropertyTest, SortReordersTheVectorForCollectionsMadeAfterwards)
{
    LcOaPropertyAttribute *a = Set();
    LcAuPtr<IDispatch> coll = Properties();
    // Remembers the identity of the wrapper at position 1, "length", to tell whether sorting moves
    // items inside a collection that already exists.
    const std::int32_t firstId = IdNumber(Item(coll.Get(), 1).Get());
    ASSERT_EQ(InvokeName(coll.Get(), "Sort", DISPATCH_METHOD).hr, S_OK);
    // By user name: Count, Label, Length.
    EXPECT_STREQ((*a)[0]->GetInternalName(), "count");
    EXPECT_STREQ((*a)[2]->GetInternalName(), "length");
    // The vector now starts with "count", yet this collection still gives the "length" wrapper at
    // position 1. Item positions in an older collection therefore need not match kernel positions
    // after a sort.
    EXPECT_EQ(IdNumber(Item(coll.Get(), 1).Get()), firstId);
    // A collection made now is filled from the sorted vector, so its first item is "count".
    LcAuPtr<IDispatch> after = Properties();
    EXPECT_EQ(
        LcAuNarrowBstr(InvokeName(Item(after.Get(), 1).Get(), "name", DISPATCH_PROPERTYGET).value.bstrVal),
        "count");
}

TEST_F(PropertyTest, ClearLeavesHeldPropertyWrappersInvalidNotDangling)
{
    LcOaPropertyAttribute *a = Set();
    LcAuPtr<IDispatch> coll = Properties();
    // A second collection over the same set: clearing through the first one must also reach
    // wrappers that were handed out by this one.
    LcAuPtr<IDispatch> other = Properties();
    LcAuPtr<IDispatch> held = Item(coll.Get(), 2);
    LcAuPtr<IDispatch> heldElsewhere = Item(other.Get(), 3);
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(a->Size(), 0);
    EXPECT_EQ(Count(coll.Get()), 0);
    // Reads and writes must both answer 513. The properties behind these wrappers have left the
    // set, so a wrapper that still followed its old pointer could touch freed memory.
    for (IDispatch *w : {held.Get(), heldElsewhere.Get()}) {
        EXPECT_EQ(InvokeName(w, "value", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(w, "value", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).code, 513);
        EXPECT_EQ(InvokeName(w, "name", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(w, "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    }
}

TEST_F(PropertyTest, AVectorThatGoesTakesItsCollectionsAndPropertyWrappersWithIt)
{
    LcOaPropertyVector *vector = new LcOaPropertyVector;
    vector->AddInt32(Name(u"A", "a"), 1);
    LcAuPtr<IDispatch> vec = m_state.Make<tkOaPropertyVec>(vector, m_state.Permanent(), true);
    LcAuPtr<IDispatch> coll = ObjectOf(InvokeName(vec.Get(), "Properties", DISPATCH_METHOD));
    LcAuPtr<IDispatch> second = ObjectOf(InvokeName(vec.Get(), "Properties", DISPATCH_METHOD));
    // Each call to Properties on a vector makes a separate collection object, so the vector's end
    // has to reach more than one collection.
    EXPECT_NE(coll.Get(), second.Get());
    LcAuPtr<IDispatch> p = Item(coll.Get(), 1);
    // A deep copy is independent.
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(vec.Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    LcAuPtr<IDispatch> copyColl = ObjectOf(InvokeName(copy.Get(), "Properties", DISPATCH_METHOD));
    // Writes 5 through the copy; the original property must still read 1, which shows that the
    // copy has property objects of its own.
    ASSERT_EQ(
        InvokeName(Item(copyColl.Get(), 1).Get(), "value", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(5)}).hr,
        S_OK);
    EXPECT_EQ(InvokeName(p.Get(), "value", DISPATCH_PROPERTYGET).value.lVal, 1);

    // The wrapper owns the vector, so the raw vector pointer is not used from here on. What
    // remains is checked through the wrappers: the count reads 0, and property reads, Add and Sort
    // answer 513.
    ASSERT_EQ(InvokeName(vec.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(p.Get(), "value", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(Count(coll.Get()), 0);
    EXPECT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Unknown(NewProperty().Get())}).code, 513);
    EXPECT_EQ(InvokeName(coll.Get(), "Sort", DISPATCH_METHOD).code, 513);
}

TEST_F(PropertyTest, ACollectionKeepsItsPropertySetAliveAfterTheNodeDropsIt)
{
    // The returned pointer is dropped on purpose: once the node lets go of the attribute, the
    // collection and its item are what the test relies on.
    Set();
    LcAuPtr<IDispatch> coll = Properties();
    LcAuPtr<IDispatch> p = Item(coll.Get(), 3);
    // After this call m_index no longer refers to the set, so neither Properties() nor
    // Wrap(m_index) may be used for it again.
    m_node->RemoveAttributeIndex(m_index);
    EXPECT_EQ(U16(InvokeName(p.Get(), "value", DISPATCH_PROPERTYGET).value), u"abc");
    EXPECT_EQ(Count(coll.Get()), 3);
}

TEST_F(PropertyTest, WritesAnswerTheLockCodes)
{
    LcOaPropertyAttribute *a = Set();
    // Two sets of wrappers over one property set: the first under a read-only lock, the second
    // under a lock whose state can be told to refuse writes. The items are fetched up front so
    // that property writes can be tried under both locks.
    LcAuPtr<IDispatch> ro = Properties(&m_state.ReadOnly());
    LcAuPtr<IDispatch> roItem = Item(ro.Get(), 2);
    LcOcomLockRef parts(&m_state.state, 0x1);
    LcAuPtr<IDispatch> locked = Properties(&parts);
    LcAuPtr<IDispatch> lockedItem = Item(locked.Get(), 2);
    // A write to try under both locks. onItem chooses between the property wrapper and its
    // collection as the target.
    struct Write
    {
        const char *member;
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
        bool onItem;
    };
    LcAuPtr<IDispatch> fresh = NewProperty();
    const std::vector<Write> writes = {
        {"value", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}, true},
        {"name", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
        {"UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}, true},
        {"Add", DISPATCH_METHOD, {Unknown(fresh.Get())}, false},
        {"Clear", DISPATCH_METHOD, {}, false},
        {"Sort", DISPATCH_METHOD, {}, false},
    };
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(w.onItem ? roItem.Get() : ro.Get(), w.member, w.flags, w.args).code, 503)
            << w.member;
    // The lock reference itself stays as it was and its state now turns writes down, which answers
    // 504, whereas the read-only lock answers 503.
    m_state.state.m_refuse_writes = true;
    for (const Write &w : writes)
        EXPECT_EQ(InvokeName(w.onItem ? lockedItem.Get() : locked.Get(), w.member, w.flags, w.args).code, 504)
            << w.member;
    m_state.state.m_refuse_writes = false;
    // Twelve writes were refused, Clear and Sort among them. A size of 3 with "count" still second
    // and still 7 shows that none took effect, and the property offered to Add still belongs to
    // its wrapper.
    ASSERT_EQ(a->Size(), 3);
    EXPECT_EQ((*a)[1]->GetValue().GetSafeInt32(), 7);
    EXPECT_STREQ((*a)[1]->GetInternalName(), "count");
    EXPECT_EQ(InvokeName(fresh.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // A new document invalidates collections and their items.
    LcAuPtr<IDispatch> writable = Properties();
    LcAuPtr<IDispatch> item = Item(writable.Get(), 1);
    LcAuPtr<IDispatch> set = Wrap(m_index);
    m_state.state.NewDocument();
    // Here even reading the count fails with 513, so a collection that has outlived its document
    // is not mistaken for an empty one.
    EXPECT_EQ(InvokeName(writable.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(item.Get(), "value", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(set.Get(), "Properties", DISPATCH_METHOD).code, 513);
    // Standalone properties live under the permanent lock.
    EXPECT_EQ(InvokeName(fresh.Get(), "value", DISPATCH_PROPERTYGET).hr, S_OK);
}
} // namespace
