// Transforms as automation values: the 4×4 matrix in and out, the kind
// predicates, translation, the Make members, identity-based Equals, locks,
// and matrices checked against Eigen.
#include <cmath>
#include <map>

#include "ValueTestKit.h"
#include "convert/LcOcomValueConvert.h"
#include "rotation/LcLRotation3f.h"
#include "values/tkLTransform3f.h"
#include "variant/LcAuSafeArray.h"

#ifdef TK_HAVE_EIGEN
#include <Eigen/Geometry>
#endif

namespace
{
// SetMatrix and Equals lie in a second block of ids, yet are invoked on the same IDispatch pointer
// as Matrix, so that one pointer has to answer both blocks.
constexpr DISPID kMatrix = 0x60030000, kSetMatrix = 0x60040000, kEquals = 0x60040001;

// Rotation arguments: a test stand-in maps objects to rotations.
std::map<IDispatch *, LcLRotation3f> g_rotations;
// Stands in for the real rotation lookup. The result points into the map, whose entries stay where
// they are until erased, so it holds until TearDown clears them.
LcLRotation3f *TestRotationUnwrap(IDispatch *object, bool strict)
{
    // The key is the pointer itself: an object counts as a rotation if this very pointer was
    // registered, whatever its class. Null is simply not found.
    auto it = g_rotations.find(object);
    if (it != g_rotations.end())
        return &it->second;
    // The caller chooses between an exception and a null result for an unknown object; the tests
    // see such a refusal as code 505.
    if (strict)
        throw LcOcomErr(LcOcomErr::eINVALID_OBJECT, 0);
    return nullptr;
}

// Does not insist on 16 values, since the tests also need arrays of 9, 15 and 17.
LcAuVariant MatrixArg(std::vector<double> values)
{
    LcAuVariant v;
    EXPECT_TRUE(DoublesToSafeArray(values.data(), static_cast<int>(values.size()), &v));
    return v;
}

// Returns an empty vector when the call or the conversion fails. Callers that index the result
// must therefore assert its size first.
std::vector<double> ReadMatrix(IDispatch *t)
{
    CallResult r = InvokeId(t, kMatrix, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.vt, VT_ARRAY | VT_R8);
    double *values = nullptr;
    int count = 0;
    std::vector<double> out;
    if (r.value.vt == (VT_ARRAY | VT_R8) &&
        SafeArrayToDoubles(VT_ARRAY | VT_R8, r.value.parray, &values, &count)) {
        out.assign(values, values + count);
        // The conversion hands over an array that the caller has to free, so it is copied into the
        // vector and released at once.
        delete[] values;
    }
    return out;
}

// Reads a predicate and insists on exactly -1 or 0, so a member that stored a C++ true as 1 would
// be caught.
bool Flag(IDispatch *t, const char *name)
{
    CallResult r = InvokeName(t, name, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << name << " " << r.description;
    EXPECT_TRUE(r.value.boolVal == VARIANT_TRUE || r.value.boolVal == VARIANT_FALSE);
    return r.value.boolVal == VARIANT_TRUE;
}

// Row by row, with the translation in elements 12 to 14, because points are row vectors.
const std::vector<double> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct TransformTest : ::testing::Test
{
    // Must stay above t: the initialiser of t uses it, and members are destroyed in reverse order,
    // so t goes first.
    ValueState s;
    // A standalone transform that starts as the identity and is writable.
    LcAuPtr<IDispatch> t = s.Own<tkLTransform3f>(LcLTransform3f());
    void SetUp() override { tkLTransform3f::SetRotationUnwrap(TestRotationUnwrap); }
    void TearDown() override
    {
        // The lookup is shared by the whole class and not held per object, so it would otherwise
        // reach into tests that run later.
        tkLTransform3f::SetRotationUnwrap(nullptr);
        // The entries are keyed by address, and a later object could get the address of one
        // already released.
        g_rotations.clear();
    }
    // Calls a method on the fixture's transform. Code is written on each call that passes it, so
    // one variable can be reused without resetting.
    HRESULT Call(const char *name, std::vector<LcAuVariant> args = {}, int *code = nullptr)
    {
        CallResult r = InvokeName(t.Get(), name, DISPATCH_METHOD, std::move(args));
        if (code)
            *code = r.code;
        return r.hr;
    }
};
} // namespace

// SetMatrix works out the kind from the numbers, unlike the Make members, where the member called
// decides it.
TEST_F(TransformTest, SetMatrixClassifiesTheMatrix)
{
    ASSERT_EQ(InvokeId(t.Get(), kSetMatrix, DISPATCH_METHOD, {MatrixArg(kIdentity)}).hr, S_OK);
    EXPECT_TRUE(Flag(t.Get(), "IsIdentity"));
    EXPECT_EQ(ReadMatrix(t.Get()), kIdentity);

    // An identity with 5, 6, 7 in the last row moves points by that amount.
    std::vector<double> move = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    ASSERT_EQ(InvokeName(t.Get(), "SetMatrix", DISPATCH_METHOD, {MatrixArg(move)}).hr, S_OK);
    EXPECT_TRUE(Flag(t.Get(), "IsTranslation"));
    EXPECT_FALSE(Flag(t.Get(), "IsIdentity"));
    // A translation moves points but leaves directions as they are, hence false.
    EXPECT_FALSE(Flag(t.Get(), "IsVecTransformed"));
    EXPECT_EQ(ReadMatrix(t.Get()), move);
    CallResult tr = InvokeName(t.Get(), "GetTranslation", DISPATCH_METHOD);
    ASSERT_EQ(tr.value.vt, VT_DISPATCH);
    for (auto [name, expect] : {std::pair{"data1", 5.0}, {"data2", 6.0}, {"data3", 7.0}}) {
        EXPECT_EQ(InvokeName(tr.value.pdispVal, name, DISPATCH_PROPERTYGET).value.dblVal, expect);
    }
    // The translation is a new, independent vector.
    ASSERT_EQ(InvokeName(tr.value.pdispVal, "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0)}).hr, S_OK);
    std::vector<double> after = ReadMatrix(t.Get());
    // Fatal, because the next line indexes the vector and ReadMatrix returns an empty one on
    // failure.
    ASSERT_EQ(after.size(), 16u);
    EXPECT_EQ(after[12], 5);
    EXPECT_EQ(InvokeName(tr.value.pdispVal, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // Fifteen values, text or nothing: 500, the transform as it was.
    for (LcAuVariant bad : {MatrixArg(std::vector<double>(15, 1.0)), MatrixArg(std::vector<double>(17, 1.0)),
                            LcAuVariant::Str("1,2,3"), LcAuVariant()}) {
        // With 17 values refused as well as 15, the count must be exactly 16; a longer array is
        // not cut to fit.
        CallResult r = InvokeId(t.Get(), kSetMatrix, DISPATCH_METHOD, {bad});
        EXPECT_EQ(r.code, 500);
    }
    // Both the numbers and the kind are checked, as either could have been changed before the
    // refusal.
    EXPECT_EQ(ReadMatrix(t.Get()), move);
    EXPECT_TRUE(Flag(t.Get(), "IsTranslation"));
}

// Each Make member fixes a set of predicates, and the table spells out the full set, including
// those that must be false.
TEST_F(TransformTest, KindsOfTheMakeMembers)
{
    // Three equal factors on purpose: MakeScale with (2,2,2) is not reported as a uniform scale
    // although MakeUniformScale(2) gives the same matrix.
    LcAuPtr<IDispatch> two = s.Own<tkLVec3f>(LcLVec3f(2, 2, 2));
    LcAuPtr<IDispatch> move = s.Own<tkLVec3f>(LcLVec3f(5, 6, 7));
    LcAuPtr<IDispatch> rot = s.Own<tkLPos3f>(LcLPos3f()); // stands for a rotation object
    // Has to follow the creation of the object, whose address is the key.
    g_rotations[rot.Get()] = LcLRotation3f(LcLUnitVec3f(0, 0, 1), M_PI / 3);

    struct Case
    {
        const char *what;
        // The lambdas capture by reference and run in the loop below, while the objects they name
        // are still alive.
        std::function<HRESULT()> make;
        // In the order of the checks in the loop; keep the two in step when adding a predicate.
        bool identity, translation, rotation, uniform, linear, affine, vec;
    };
    // The kinds overlap. A rotation is also linear and affine, a translation is affine but not
    // linear, and the identity is linear and affine but not reported as a translation or rotation.
    // Rotation plus translation keeps just affine and the changed directions.
    const Case cases[] = {
        {"scale (2,2,2)", [&] { return Call("MakeScale", {Dispatch(two.Get())}); }, false, false, false,
         false, true, true, true},
        {"uniform scale 2", [&] { return Call("MakeUniformScale", {LcAuVariant::R8(2)}); }, false, false,
         false, true, true, true, true},
        {"translation", [&] { return Call("MakeTranslation", {Dispatch(move.Get())}); }, false, true, false,
         false, false, true, false},
        {"rotation", [&] { return Call("MakeRotation", {Dispatch(rot.Get())}); }, false, false, true, false,
         true, true, true},
        {"trans-rot",
         [&] {
             return Call("MakeTransRot", {Dispatch(rot.Get()), Dispatch(move.Get())});
         },
         false, false, false, false, false, true, true},
        {"identity", [&] { return Call("MakeIdentity"); }, true, false, false, false, true, true, false},
    };
    for (const Case &c : cases) {
        // The transform is not reset between rows, so every member must also clear the kind left
        // by the one before.
        ASSERT_EQ(c.make(), S_OK) << c.what;
        EXPECT_EQ(Flag(t.Get(), "IsIdentity"), c.identity) << c.what;
        EXPECT_EQ(Flag(t.Get(), "IsTranslation"), c.translation) << c.what;
        EXPECT_EQ(Flag(t.Get(), "IsRotation"), c.rotation) << c.what;
        EXPECT_EQ(Flag(t.Get(), "IsUniformScale"), c.uniform) << c.what;
        EXPECT_EQ(Flag(t.Get(), "IsLinear"), c.linear) << c.what;
        EXPECT_EQ(Flag(t.Get(), "IsAffine"), c.affine) << c.what;
        EXPECT_EQ(Flag(t.Get(), "IsVecTransformed"), c.vec) << c.what;
    }
    // MakeIdentity after a rotation reads the identity matrix.
    EXPECT_EQ(ReadMatrix(t.Get()), kIdentity);

    // Wrong kinds of argument: 505 and no change.
    int code = 0;
    // This object is a position by class, and a scale needs a vector. Its entry in the rotation
    // map does not help here.
    EXPECT_EQ(Call("MakeScale", {Dispatch(rot.Get())}, &code), static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(code, 505);
    // A vector that was not registered as a rotation.
    Call("MakeRotation", {Dispatch(two.Get())}, &code);
    EXPECT_EQ(code, 505);
    // The rotation is valid this time, so the refusal shows that the second argument is checked as
    // well.
    Call("MakeTransRot", {Dispatch(rot.Get()), Dispatch(nullptr)}, &code);
    EXPECT_EQ(code, 505);
    Call("MakeTranslation", {Dispatch(nullptr)}, &code);
    EXPECT_EQ(code, 505);
    // Still the identity from the last row of the table, so none of the refused calls left a
    // partial result.
    EXPECT_TRUE(Flag(t.Get(), "IsIdentity"));
    // Without a registered rotation class every rotation is refused.
    tkLTransform3f::SetRotationUnwrap(nullptr);
    Call("MakeRotation", {Dispatch(rot.Get())}, &code);
    EXPECT_EQ(code, 505);
}

#ifdef TK_HAVE_EIGEN
// Compares the numbers themselves, where the test before looked at the kinds.
TEST_F(TransformTest, MatricesAgreeWithEigen)
{
    LcAuPtr<IDispatch> rot = s.Own<tkLPos3f>(LcLPos3f());
    LcAuPtr<IDispatch> move = s.Own<tkLVec3f>(LcLVec3f(5, 6, 7));
    // Three different factors, one negative and one below 1, so swapped axes or a lost sign would
    // show.
    LcAuPtr<IDispatch> scale = s.Own<tkLVec3f>(LcLVec3f(2, -3, 0.5));
    Eigen::Vector3d axis = Eigen::Vector3d(1, 2, 3).normalized();
    double angle = 0.7;
    // The unit vector normalises (1,2,3), which matches the normalised axis on Eigen's side.
    g_rotations[rot.Get()] = LcLRotation3f(LcLUnitVec3f(1, 2, 3), angle);

    struct Case
    {
        const char *what;
        std::function<HRESULT()> make;
        Eigen::Affine3d expect;
    };
    Eigen::Affine3d identity = Eigen::Affine3d::Identity();
    // The last row multiplies translation by rotation: with column vectors the right-hand factor
    // acts first, so the point is turned and then moved.
    const Case cases[] = {
        {"identity", [&] { return Call("MakeIdentity"); }, identity},
        {"translation", [&] { return Call("MakeTranslation", {Dispatch(move.Get())}); },
         Eigen::Affine3d(Eigen::Translation3d(5, 6, 7))},
        {"uniform scale", [&] { return Call("MakeUniformScale", {LcAuVariant::R8(2.5)}); },
         Eigen::Affine3d(Eigen::Scaling(2.5))},
        {"scale", [&] { return Call("MakeScale", {Dispatch(scale.Get())}); },
         Eigen::Affine3d(Eigen::Scaling(Eigen::Vector3d(2, -3, 0.5)))},
        {"rotation", [&] { return Call("MakeRotation", {Dispatch(rot.Get())}); },
         Eigen::Affine3d(Eigen::AngleAxisd(angle, axis))},
        {"rotate then translate",
         [&] {
             return Call("MakeTransRot", {Dispatch(rot.Get()), Dispatch(move.Get())});
         },
         Eigen::Translation3d(5, 6, 7) * Eigen::AngleAxisd(angle, axis)},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(c.make(), S_OK) << c.what;
        std::vector<double> m = ReadMatrix(t.Get());
        // Must hold before the loops below index up to element 15.
        ASSERT_EQ(m.size(), 16u);
        // Points are row vectors on the left: p' = p·M, so M is the
        // transpose of Eigen's column-vector matrix.
        Eigen::Matrix4d e = c.expect.matrix();
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col) {
                // For the translation row, m[12] is compared with e(0,3), which is 5 on both
                // sides.
                EXPECT_NEAR(m[row * 4 + col], e(col, row), 1e-12)
                    << c.what << " [" << row << "," << col << "]";
            }
        }
    }
    // The transform still holds the last row's result, a turn followed by a move, which is affine
    // but has a translation part.
    EXPECT_TRUE(Flag(t.Get(), "IsAffine"));
    EXPECT_FALSE(Flag(t.Get(), "IsLinear"));
}
#endif

// Equals asks whether both objects stand for one and the same transform. Equal numbers are not
// enough, and different wrappers are no obstacle.
TEST_F(TransformTest, EqualsMeansTheSameTransformObject)
{
    CallResult copy = InvokeName(t.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(copy.value.vt, VT_UNKNOWN);
    LcAuPtr<IDispatch> c;
    ASSERT_EQ(copy.value.punkVal->QueryInterface(IID_ItkLTransform3f, reinterpret_cast<void **>(c.Out())),
              S_OK);
    // The copy holds the same identity matrix, and the answer is false all the same.
    EXPECT_EQ(InvokeId(t.Get(), kEquals, DISPATCH_METHOD, {Dispatch(c.Get())}).value.boolVal, VARIANT_FALSE);
    LcAuPtr<IDispatch> second;
    // Another interface of the same object may have a different address, so Equals must not simply
    // compare the pointers it is given.
    ASSERT_EQ(t->QueryInterface(IID_ItkLTransform3f2, reinterpret_cast<void **>(second.Out())), S_OK);
    EXPECT_EQ(InvokeId(t.Get(), kEquals, DISPATCH_METHOD, {Dispatch(second.Get())}).value.boolVal,
              VARIANT_TRUE);
    // A second wrapper of the same transform (bound by key) is the same too.
    tkLTransform3f *raw = nullptr;
    ASSERT_EQ(tkLTransform3f::CreateInstance(&raw), S_OK);
    // Adopted at once, so the object is released even if an assertion below ends the test early.
    LcAuPtr<IDispatch> alias = LcAuPtr<IDispatch>::Adopt(static_cast<ItkLTransform3f *>(raw));
    // Attached without a value and without ownership; the value arrives in the next step, when
    // tkInit looks it up by the handle of t.
    raw->Attach(nullptr, s.Writable(), false);
    ASSERT_EQ(raw->tkInit(InvokeName(t.Get(), "tkHandle", DISPATCH_PROPERTYGET).value.lVal, 0), S_OK);
    EXPECT_EQ(InvokeId(t.Get(), kEquals, DISPATCH_METHOD, {Dispatch(alias.Get())}).value.boolVal,
              VARIANT_TRUE);
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f());
    // A foreign class is an error rather than false, as with boxes.
    EXPECT_EQ(InvokeId(t.Get(), kEquals, DISPATCH_METHOD, {Dispatch(vec.Get())}).code, 505);
}

// The linear members report 506, but a read-only transform answers 503 to MakeLinear, so the lock
// is checked before the member says that it is not implemented.
TEST_F(TransformTest, LinearMembersAnswer506AndLocksComeFirst)
{
    EXPECT_EQ(InvokeName(t.Get(), "GetLinear", DISPATCH_METHOD).code, 506);
    EXPECT_EQ(
        InvokeName(t.Get(), "MakeLinear", DISPATCH_METHOD, {MatrixArg(std::vector<double>(9, 1.0))}).code,
        506);
    LcLTransform3f held;
    // A scale of 3 and not the identity, so that a MakeIdentity or SetMatrix that slipped past the
    // lock would be seen.
    held.MakeUniformScale(3);
    LcAuPtr<IDispatch> ro = s.Make<tkLTransform3f>(&held, s.ReadOnly(), false);
    EXPECT_EQ(
        InvokeName(ro.Get(), "MakeLinear", DISPATCH_METHOD, {MatrixArg(std::vector<double>(9, 1.0))}).code,
        503);
    EXPECT_EQ(InvokeName(ro.Get(), "MakeIdentity", DISPATCH_METHOD).code, 503);
    // The matrix is valid, so the refusal comes from the lock and not from the 500 for bad arrays.
    EXPECT_EQ(InvokeId(ro.Get(), kSetMatrix, DISPATCH_METHOD, {MatrixArg(kIdentity)}).code, 503);
    EXPECT_TRUE(held.IsUniformScale());
    // The predicates need no write access.
    EXPECT_TRUE(Flag(ro.Get(), "IsUniformScale"));
    // After a reset the view answers 513 and the standalone carries on.
    s.state.NewDocument();
    // Even a predicate that a read-only view could answer is refused once the view is invalid.
    CallResult stale = InvokeName(ro.Get(), "IsLinear", DISPATCH_PROPERTYGET);
    EXPECT_EQ(stale.description, "<<Tarnwick Error - Object status invalidated>>");
    EXPECT_TRUE(Flag(t.Get(), "IsIdentity"));
}

// Repeats the main path from a script, where predicates are read as Lua booleans and errors arrive
// as descriptions.
TEST_F(TransformTest, LuaScriptDrivesTransforms)
{
    LcAuPtr<IDispatch> move = s.Own<tkLVec3f>(LcLVec3f(5, 6, 7));
    // The uniform scale replaces the translation completely, so IsLinear is true afterwards.
    // GetLinear fails with the text for 506 even though the transform is linear and writable at
    // that point, and the script can carry on after the error.
    RunLua({{"t", t.Get()}, {"move", move.Get()}}, R"(
        assert(t.IsIdentity == true and t.ObjectName == "tkLTransform3f")
        t:MakeTranslation(move)
        assert(t.IsTranslation == true and t.IsVecTransformed == false)
        local v = t:GetTranslation()
        assert(v.data1 == 5 and v.data2 == 6 and v.data3 == 7)
        t:MakeUniformScale(2)
        assert(t.IsUniformScale == true and t.IsLinear == true)
        assert(code_of(function() return t:GetLinear() end) == "<<Tarnwick Error - Not implemented>>")
        local c = t:Copy()
        assert(t:Equals(t) == true)
        t:MakeIdentity()
        assert(t.IsIdentity == true)
    )");
}
