// Transform and material attributes through automation, and index vectors:
// a transform read as an independent value, the reverses flag, live colour
// vectors of a material seen through every wrapper of it, copies of
// factory-made vectors, and the one-based index arrays of an index vector.
#include "AttributeTestKit.h"
#include "matrix/LcLAffine3f.h"
#include "attribute/LcOaExMaterial.h"
#include "attribute/LcOaExTrans.h"
#include "attribute/LcOaExTransform.h"
#include "attribute/tkUInt32Vector.h"
#include "convert/LcOcomValueConvert.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "transform/LcLTransform3f.h"
#include "values/tkLTransform3f.h"
#include "values/tkLVec3f.h"

using namespace attrtest;

namespace
{
using TransformAttributeTest = NodeAttributeTest;
using MaterialAttributeTest = NodeAttributeTest;

// Reaches the C++ transform behind an automation value, so a test can read or overwrite it
// directly. The pointer is used here only while a smart pointer still holds the wrapper.
LcLTransform3f *TransformOf(IDispatch *value)
{
    return tkLTransform3f::Unwrap(value, false);
}

TEST_F(TransformAttributeTest, ATranslationReadsAsAnIndependentValueThatDoesNotReverse)
{
    // The raw pointer is kept next to the wrapper because the test later runs Execute on the
    // attribute itself, to see whether a change to a returned value has reached it.
    auto *trans = new LcOaExTrans(LcLVec3f(10, 0, 0));
    LcAuPtr<IDispatch> w = Wrap(Hang(trans));
    // The loop repeats the calls through both Via settings, so calling by name and calling by
    // identifier have to give the same transform and the same reverses answer.
    for (Via via : {Via::eNAME, Via::eID}) {
        LcAuPtr<IDispatch> t = ObjectOf(Call(via, w.Get(), "GetTransform", DISPATCH_METHOD));
        // The assertion ends the test on a missing object, so the unwrapping and the dereferences
        // below never work on null.
        ASSERT_TRUE(t);
        LcLTransform3f *k = TransformOf(t.Get());
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->IsTranslation());
        EXPECT_EQ(k->GetTranslation()[0], 10);
        EXPECT_EQ(k->GetTranslation()[1], 0);
        EXPECT_EQ(k->GetTranslation()[2], 0);
        EXPECT_EQ(Call(via, w.Get(), "IsReverses", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    }
    // Two values, two objects; changing one changes nothing else.
    LcAuPtr<IDispatch> a = ObjectOf(InvokeName(w.Get(), "GetTransform", DISPATCH_METHOD));
    LcAuPtr<IDispatch> b = ObjectOf(InvokeName(w.Get(), "GetTransform", DISPATCH_METHOD));
    // Both results are still held at this point, so different numbers mean that each call to
    // GetTransform made its own object.
    EXPECT_NE(IdNumber(a.Get()), IdNumber(b.Get()));
    EXPECT_EQ(InvokeName(a.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    *TransformOf(a.Get()) = LcLTransform3f();
    // If a and b shared one transform, the overwrite of a would show here in place of the 10.
    EXPECT_EQ(TransformOf(b.Get())->GetTranslation()[0], 10);
    LcLTransform3f now;
    // Execute fills now from the attribute itself. Still finding 10 shows that the overwrite of a
    // stopped at the value and did not reach the attribute behind w.
    trans->Execute(&now);
    EXPECT_EQ(now.GetTranslation()[0], 10);
    // Neither renamed nor copied.
    EXPECT_EQ(InvokeName(w.Get(), "UserName", DISPATCH_PROPERTYPUT, {LcAuVariant::Str("x")}).code, 506);
    EXPECT_EQ(
        InvokeName(w.Get(), "Rename", DISPATCH_METHOD, {LcAuVariant::Str("x"), LcAuVariant::Str("y")}).code,
        506);
    EXPECT_EQ(InvokeName(w.Get(), "Copy", DISPATCH_METHOD).code, 506);
    // Index 0 is the translation, the one attribute this test hangs. The same UserName write gave
    // 506 on the writable wrapper and gives 503 here, so the lock is examined before the question
    // whether the kind can be named.
    EXPECT_EQ(InvokeName(Wrap(0, &m_state.ReadOnly()).Get(), "UserName", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::Str("x")})
                  .code,
              503);
    // After a new document the wrapper answers 513; the values live on.
    m_state.state.NewDocument();
    EXPECT_EQ(InvokeName(w.Get(), "GetTransform", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(w.Get(), "IsReverses", DISPATCH_PROPERTYGET).code, 513);
    // b was fetched before the new document and owes nothing to the wrapper that now answers 513.
    // Only the success of the call matters here.
    EXPECT_EQ(InvokeName(b.Get(), "IsTranslation", DISPATCH_PROPERTYGET).hr, S_OK);
}

TEST_F(TransformAttributeTest, AGeneralTransformReversesByItsFlagOnly)
{
    // The matrix is default constructed and goes unchanged into both attributes. The second
    // argument, 1 or 0, is their one difference, so differing answers below can come only from the
    // flag.
    LcLAffine3f mirror;
    auto *flagged = new LcOaExTransform(mirror, 1);
    auto *plain = new LcOaExTransform(mirror, 0);
    LcAuPtr<IDispatch> f = Wrap(Hang(flagged));
    LcAuPtr<IDispatch> p = Wrap(Hang(plain));
    EXPECT_EQ(InvokeName(f.Get(), "IsReverses", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(InvokeName(p.Get(), "IsReverses", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // The script reaches the same two wrappers under the names f and p. IsReverses has to arrive
    // as a real Lua boolean, since comparing a number with true or false would fail the assertion.
    RunLua({{"f", f.Get()}, {"p", p.Get()}}, R"(
        assert(f.IsReverses == true and p.IsReverses == false)
        assert(f:GetTransform().ObjectName == "tkLTransform3f")
    )");
}

TEST_F(MaterialAttributeTest, ColourVectorsAreLiveAndOneObjectPerColour)
{
    auto *m = new LcOaExMaterial;
    // The index is kept so that one material can be wrapped twice. w and other are then two ways
    // to the same colours.
    const int index = Hang(m);
    LcAuPtr<IDispatch> w = Wrap(index);
    LcAuPtr<IDispatch> other = Wrap(index);
    for (const char *colour : {"AmbientColor", "DiffuseColor", "SpecularColor", "EmissiveColor"}) {
        LcAuPtr<IDispatch> first = ObjectOf(InvokeName(w.Get(), colour, DISPATCH_PROPERTYGET));
        LcAuPtr<IDispatch> again = ObjectOf(InvokeName(w.Get(), colour, DISPATCH_PROPERTYGET));
        ASSERT_TRUE(first) << colour;
        // first is still held while again is fetched, so equal pointers mean one shared object and
        // not an address that was freed and used again.
        EXPECT_EQ(first.Get(), again.Get()) << colour;
        EXPECT_EQ(IdNumber(first.Get()), IdNumber(again.Get())) << colour;
    }
    // data1 through one wrapper's vector is the material's colour, and so
    // what another wrapper of the material shows.
    LcAuPtr<IDispatch> ambient = ObjectOf(InvokeName(w.Get(), "AmbientColor", DISPATCH_PROPERTYGET));
    // The members data1 to data3 count from one and the C++ vector counts from zero, so data1 is
    // component 0 and data3 is component 2.
    ASSERT_EQ(InvokeName(ambient.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.75)}).hr, S_OK);
    EXPECT_EQ(m->GetAmbientColor()[0], 0.75);
    LcAuPtr<IDispatch> seen = ObjectOf(InvokeName(other.Get(), "AmbientColor", DISPATCH_PROPERTYGET));
    // This vector was fetched through the other wrapper after the write, so 0.75 here shows that
    // the value lives in the material and not in either wrapper.
    EXPECT_EQ(InvokeName(seen.Get(), "data1", DISPATCH_PROPERTYGET).value.dblVal, 0.75);

    // A factory-made vector is copied and stays independent.
    LcAuPtr<IDispatch> loose = m_state.Own<tkLVec3f>(LcLVec3f(0.1, 0.2, 0.3));
    ASSERT_EQ(InvokeName(w.Get(), "DiffuseColor", DISPATCH_PROPERTYPUT, {Dispatch(loose.Get())}).hr, S_OK);
    // 0.3 has no exact binary form, so this exact comparison holds only if the component keeps
    // double precision all the way into the material.
    EXPECT_EQ(m->GetDiffuseColor()[2], 0.3);
    ASSERT_EQ(InvokeName(loose.Get(), "data3", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.9)}).hr, S_OK);
    // The source vector's third component is now 0.9. The material still holding 0.3 shows that
    // the assignment copied the numbers and did not keep the vector.
    EXPECT_EQ(m->GetDiffuseColor()[2], 0.3);
    // A colour that is no vector.
    EXPECT_EQ(InvokeName(w.Get(), "SpecularColor", DISPATCH_PROPERTYPUT, {Dispatch(other.Get())}).code, 505);
    // A null VT_DISPATCH has the right type tag but no object behind it, so a check of vt alone
    // would let it through. It has to get the same 505 as an object of the wrong class.
    LcAuVariant null;
    null.vt = VT_DISPATCH;
    null.pdispVal = nullptr;
    EXPECT_EQ(InvokeName(w.Get(), "SpecularColor", DISPATCH_PROPERTYPUT, {null}).code, 505);

    // 250 and -1 come back exactly as written, so these two properties neither clamp a number nor
    // refuse it. A limit added later would break this loop.
    for (Via via : {Via::eNAME, Via::eID}) {
        ASSERT_EQ(Call(via, w.Get(), "Shininess", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(250)}).hr, S_OK);
        EXPECT_EQ(Call(via, w.Get(), "Shininess", DISPATCH_PROPERTYGET).value.dblVal, 250);
        ASSERT_EQ(Call(via, w.Get(), "transparency", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(-1)}).hr, S_OK);
        EXPECT_EQ(Call(via, w.Get(), "transparency", DISPATCH_PROPERTYGET).value.dblVal, -1);
    }
    EXPECT_EQ(m->GetShininess(), 250);
    // The vector passed as v holds 0.1, 0.2, 0.9 after the write to data3 above. The script copies
    // it into the emissive colour and then sets data1 through a freshly read vector, which leaves
    // 0.5, 0.2, 0.9.
    RunLua({{"m", w.Get()}, {"v", loose.Get()}}, R"(
        m.EmissiveColor = v
        assert(m.EmissiveColor.data3 == 0.9)
        m.EmissiveColor.data1 = 0.5
        m.Shininess = 12
        assert(m.Shininess == 12)
    )");
    // The 0.5 got here only because the vector the script read from EmissiveColor was live.
    // Writing into a detached copy would have left 0.1.
    EXPECT_EQ(m->GetEmissiveColor()[0], 0.5);
    EXPECT_EQ(m->GetEmissiveColor()[2], 0.9);
}

TEST_F(MaterialAttributeTest, WritesAnswerTheLockCodesAndColoursFailAfterANewDocument)
{
    auto *m = new LcOaExMaterial;
    const int index = Hang(m);
    // The ones here and the threes in the table differ from the material's starting zeros, so a
    // write that slipped past a lock would show in the checks on m further down.
    LcAuPtr<IDispatch> loose = m_state.Own<tkLVec3f>(LcLVec3f(1, 1, 1));
    struct Write
    {
        const char *member;
        LcAuVariant arg;
    };
    // UserName stands beside the colours and numbers so that all of them run through the same
    // three refusals: read-only, write lock refused, and document replaced.
    const Write writes[] = {
        {"AmbientColor", Dispatch(loose.Get())},  {"DiffuseColor", Dispatch(loose.Get())},
        {"SpecularColor", Dispatch(loose.Get())}, {"EmissiveColor", Dispatch(loose.Get())},
        {"Shininess", LcAuVariant::R8(3)},        {"transparency", LcAuVariant::R8(3)},
        {"UserName", LcAuVariant::Str("x")}};
    LcAuPtr<IDispatch> ro = Wrap(index, &m_state.ReadOnly());
    // Wrap is given the address of this lock. Locals are destroyed in reverse order, so declaring
    // it before locked makes it outlive the wrapper that uses it.
    LcOcomLockRef parts(&m_state.state, 0x1);
    LcAuPtr<IDispatch> locked = Wrap(index, &parts);
    LcAuPtr<IDispatch> w = Wrap(index);
    // Both vectors are fetched while the document is still current, because the getter itself
    // fails after NewDocument and could not supply one then.
    LcAuPtr<IDispatch> colour = ObjectOf(InvokeName(w.Get(), "AmbientColor", DISPATCH_PROPERTYGET));
    LcAuPtr<IDispatch> roColour = ObjectOf(InvokeName(ro.Get(), "AmbientColor", DISPATCH_PROPERTYGET));
    for (const Write &x : writes)
        EXPECT_EQ(InvokeName(ro.Get(), x.member, DISPATCH_PROPERTYPUT, {x.arg}).code, 503) << x.member;
    // A colour vector keeps the lock of the wrapper it came from: the one read through ro refuses
    // a write with 503, just as ro does.
    EXPECT_EQ(InvokeName(roColour.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 503);
    // The refusal is switched on for this loop alone, so 504 is tied to the refused write lock and
    // the 513 answers further down owe nothing to it.
    m_state.state.m_refuse_writes = true;
    for (const Write &x : writes)
        EXPECT_EQ(InvokeName(locked.Get(), x.member, DISPATCH_PROPERTYPUT, {x.arg}).code, 504) << x.member;
    m_state.state.m_refuse_writes = false;
    // The material is read directly in C++, past all wrappers, so these zeros show that the
    // refusals came before anything was stored.
    EXPECT_EQ(m->GetAmbientColor()[0], 0);
    EXPECT_EQ(m->GetShininess(), 0);
    EXPECT_EQ(m->GetTransparency(), 0);
    m_state.state.NewDocument();
    for (const Write &x : writes)
        EXPECT_EQ(InvokeName(w.Get(), x.member, DISPATCH_PROPERTYPUT, {x.arg}).code, 513) << x.member;
    EXPECT_EQ(InvokeName(w.Get(), "Shininess", DISPATCH_PROPERTYGET).code, 513);
    // The vector fetched earlier reports 513 by itself, whereas asking the wrapper for a colour
    // gives the bare E_FAIL checked below.
    EXPECT_EQ(InvokeName(colour.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // The colour getters answer a plain failure.
    EXPECT_EQ(InvokeName(w.Get(), "AmbientColor", DISPATCH_PROPERTYGET).hr, E_FAIL);
}

// Builds a one-based automation array from plain numbers. Anything but VT_I2 takes the 32-bit
// branch, so the type passed should be VT_I2 or VT_I4.
LcAuVariant IntArray(VARTYPE type, const std::vector<int> &values)
{
    LcAuVariant v;
    v.vt = VT_ARRAY | type;
    v.parray = SafeArrayCreateVector(type, 1, static_cast<std::uint32_t>(values.size()));
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(values.size()); ++i) {
        std::int32_t at = i + 1;
        // SafeArrayPutElement copies as many bytes as the array's element type has, so the
        // variable it reads from must be exactly that wide: 16 bits for VT_I2, 32 for VT_I4.
        if (type == VT_I2) {
            std::int16_t x = static_cast<std::int16_t>(values[i]);
            SafeArrayPutElement(v.parray, &at, &x);
        } else {
            std::int32_t x = values[i];
            SafeArrayPutElement(v.parray, &at, &x);
        }
    }
    return v;
}

// Copies the stored indices out unchanged, still counted from zero, so that a whole vector can be
// compared with an expected list in one check.
std::vector<int> Values(const LcUInt32Vector &v)
{
    std::vector<int> out;
    for (int i = 0; i < v.Size(); ++i)
        out.push_back(v[i]);
    return out;
}

TEST(IndexVector, ArrayDataAppendsOneBasedIndicesAndKeepsWhatWentBeforeARefusal)
{
    ValueState s;
    LcAuVariant strings;
    strings.vt = VT_ARRAY | VT_VARIANT;
    strings.parray = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    for (std::int32_t i = 1; i <= 2; ++i) {
        // The elements are texts inside variants, so each must first be converted to a number. "2"
        // and "4" are then stored as 1 and 3.
        LcAuVariant text = LcAuVariant::Str(i == 1 ? "2" : "4");
        SafeArrayPutElement(strings.parray, &i, &text);
    }
    LcAuVariant twoD;
    twoD.vt = VT_ARRAY | VT_I4;
    // Each bound is an element count followed by a lower bound, which makes a two by two array
    // starting at 1. Its element type is acceptable, so the number of dimensions is the one ground
    // for refusal.
    SAFEARRAYBOUND bounds[2] = {{2, 1}, {2, 1}};
    twoD.parray = SafeArrayCreate(VT_I4, 2, bounds);
    // This array has one dimension and one element, so only its element type can cause the 508.
    LcAuVariant doubles;
    doubles.vt = VT_ARRAY | VT_R8;
    doubles.parray = SafeArrayCreateVector(VT_R8, 1, 1);

    struct Case
    {
        const char *what;
        LcAuVariant in;
        std::vector<int> before;
        std::vector<int> after;
        // Zero stands for an accepted write. Any other number is the error code expected from the
        // put.
        int code;
    };
    // In the case 3, 0, 4 the 3 is stored as 2, then 0 is refused because it would become -1, and
    // 4 is never reached. The result is {2} with 508. Wrong shapes and types leave the earlier
    // contents as they were.
    const Case cases[] = {
        {"VT_I4 1,2,3", IntArray(VT_I4, {1, 2, 3}), {}, {0, 1, 2}, 0},
        {"appends", IntArray(VT_I4, {1, 2, 3}), {0, 1, 2}, {0, 1, 2, 0, 1, 2}, 0},
        {"VT_I2", IntArray(VT_I2, {7}), {}, {6}, 0},
        {"strings 2 and 4", strings, {}, {1, 3}, 0},
        {"3, 0, 4", IntArray(VT_I4, {3, 0, 4}), {}, {2}, 508},
        {"negative", IntArray(VT_I4, {-1}), {5}, {5}, 508},
        {"two dimensions", twoD, {5}, {5}, 508},
        {"VT_R8 array", doubles, {}, {}, 508},
        {"scalar", LcAuVariant::I4(3), {}, {}, 508},
        {"empty", LcAuVariant(), {1}, {1}, 508},
    };
    for (Via via : {Via::eNAME, Via::eID}) {
        for (const Case &c : cases) {
            // Since a put appends, each case needs a fresh vector filled with its own starting
            // contents. A shared one would carry indices from case to case.
            LcUInt32Vector *v = new LcUInt32Vector;
            for (int x : c.before)
                v->PushBack(x);
            LcAuPtr<IDispatch> w = s.Make<tkUInt32Vector>(v, s.Permanent(), true);
            CallResult r = Call(via, w.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {c.in});
            EXPECT_EQ(r.code, c.code) << c.what;
            EXPECT_EQ(Values(*v), c.after) << c.what;
        }
    }
    // 0, 2, 5 read as 1, 3, 6 from lower bound 1.
    const int held[] = {0, 2, 5};
    LcUInt32Vector *v = new LcUInt32Vector(held, held + 3);
    LcAuPtr<IDispatch> w = s.Make<tkUInt32Vector>(v, s.Permanent(), true);
    CallResult got = InvokeName(w.Get(), "ArrayData", DISPATCH_PROPERTYGET);
    ASSERT_EQ(got.value.vt, VT_ARRAY | VT_I4);
    // Starting at -1 makes a bound that was never filled in fail the comparisons below.
    std::int32_t lo = -1, hi = -1;
    SafeArrayGetLBound(got.value.parray, 1, &lo);
    SafeArrayGetUBound(got.value.parray, 1, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    for (std::int32_t i = 1; i <= 3; ++i) {
        std::int32_t x = 0;
        SafeArrayGetElement(got.value.parray, &i, &x);
        // Reading adds back the 1 that writing takes off, so a script sees the same numbers it
        // would have to write.
        EXPECT_EQ(x, held[i - 1] + 1);
    }
    // An empty vector gives an empty VT_I4 array.
    LcAuPtr<IDispatch> empty = s.Make<tkUInt32Vector>(new LcUInt32Vector, s.Permanent(), true);
    CallResult none = InvokeName(empty.Get(), "ArrayData", DISPATCH_PROPERTYGET);
    ASSERT_EQ(none.value.vt, VT_ARRAY | VT_I4);
    SafeArrayGetLBound(none.value.parray, 1, &lo);
    SafeArrayGetUBound(none.value.parray, 1, &hi);
    // lo and hi still hold 1 and 3 from the array before, so an unanswered query would give 3 here
    // and not pass as empty. With a lower bound of 1, an empty array has the upper bound 0.
    EXPECT_EQ(hi - lo + 1, 0);
    // A copy is independent; a read-only view refuses writes.
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(w.Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    ASSERT_EQ(InvokeName(copy.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IntArray(VT_I4, {9})}).hr, S_OK);
    // The put appended to the copy, which now holds 0, 2, 5, 8. The original still has its three
    // elements.
    EXPECT_EQ(v->Size(), 3);
    // This wrapper is a second view of the vector that w already wraps. It is made with false as
    // the last argument, where the wrappers given a new vector of their own get true.
    LcAuPtr<IDispatch> ro = s.Make<tkUInt32Vector>(v, s.ReadOnly(), false);
    EXPECT_EQ(InvokeName(ro.Get(), "ArrayData", DISPATCH_PROPERTYPUT, {IntArray(VT_I4, {1})}).code, 503);
    EXPECT_EQ(v->Size(), 3);
    s.state.NewDocument();
    // Only the wrapper made under the read-only lock is expected to fail after the new document. w
    // and copy are still used further down and have to keep working.
    EXPECT_EQ(InvokeName(ro.Get(), "ArrayData", DISPATCH_PROPERTYGET).code, 513);
    RunLua({{"v", copy.Get()}}, R"(
        assert(v.ObjectName == "tkUInt32Vector")
        assert(code_of(function() v.ArrayData = 3 end) ~= "")
    )");
    // Zero-based arrays for the rest of the process, so in a child.
    auto zeroBased = [&] {
        ApplyArrayBaseCommand(LcAuWiden("Dev_DotNet_ArrayBase0").c_str());
        CallResult a = InvokeName(w.Get(), "ArrayData", DISPATCH_PROPERTYGET);
        std::int32_t l = -1, first = -1, at = 0;
        SafeArrayGetLBound(a.value.parray, 1, &l);
        // Index 0 exists only in a zero-based array. With the usual base the call would fail and
        // leave first at -1.
        SafeArrayGetElement(a.value.parray, &at, &first);
        // The base moves the bounds and not the contents: the stored index 0 still reads as 1. The
        // verdict travels as the exit code, and _Exit skips destructors and exit handlers in the
        // child.
        std::_Exit(l == 0 && first == 1 ? 0 : 1);
    };
    EXPECT_EXIT(zeroBased(), ::testing::ExitedWithCode(0), "");
}
} // namespace

namespace
{
TEST_F(MaterialAttributeTest, ColourVectorsOfARemovedMaterialAnswer513)
{
    auto *m = new LcOaExMaterial;
    m->Ref(); // kept alive here so that a stale view would read it unnoticed
    const int index = Hang(m);
    // The wrapper is a temporary that is gone after this statement, so the colour vector has to
    // find out about the removal without it.
    LcAuPtr<IDispatch> colour = ObjectOf(InvokeName(Wrap(index).Get(), "DiffuseColor", DISPATCH_PROPERTYGET));
    IDispatch *node = nullptr;
    ASSERT_EQ(CreateNodeObject(m_node, &node, false, m_state.Writable()), S_OK);
    // CreateNodeObject hands back a reference through the out parameter. Adopt takes that one
    // over, so it is released once when nodeW goes.
    LcAuPtr<IDispatch> nodeW = LcAuPtr<IDispatch>::Adopt(node);
    LcAuPtr<IDispatch> attributes = ObjectOf(InvokeName(nodeW.Get(), "Attributes", DISPATCH_METHOD));
    // Remove counts attributes from one and Hang answers an index from zero, hence the added 1.
    ASSERT_EQ(InvokeName(attributes.Get(), "Remove", DISPATCH_METHOD, {LcAuVariant::I4(index + 1)}).hr, S_OK);
    EXPECT_EQ(InvokeName(colour.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(colour.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 513);
    // The extra reference keeps m readable after its removal, so this can confirm that the refused
    // write left the colour at zero.
    EXPECT_EQ(m->GetDiffuseColor()[0], 0);
    m->Unref();
    // Clearing the list does the same.
    const int again = Hang(new LcOaExMaterial);
    LcAuPtr<IDispatch> ambient =
        ObjectOf(InvokeName(Wrap(again).Get(), "AmbientColor", DISPATCH_PROPERTYGET));
    ASSERT_EQ(InvokeName(ObjectOf(InvokeName(nodeW.Get(), "Attributes", DISPATCH_METHOD)).Get(), "Clear",
                         DISPATCH_METHOD)
                  .hr,
              S_OK);
    EXPECT_EQ(InvokeName(ambient.Get(), "data2", DISPATCH_PROPERTYGET).code, 513);
}
} // namespace
