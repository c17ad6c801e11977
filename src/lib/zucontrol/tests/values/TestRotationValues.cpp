// Rotations as automation values: axis and angle in, the quaternion checked
// against Eigen, axis and angle out, copies, locks, refused axes, and
// rotations handed to transforms.
#include <cmath>
#include <random>

#include "ValueTestKit.h"
#include "variant/LcAuSafeArray.h"
#include "values/tkLRotation3f.h"
#include "values/tkLTransform3f.h"

#ifdef TK_HAVE_EIGEN
#include <Eigen/Geometry>
#endif

namespace
{
// These numbers are the same as those of other value classes, so they work just on a rotation. The
// remaining members are called by name.
constexpr DISPID kSetValue = 0x60030000, kAngle = 0x60030001, kGetAxis = 0x60030002;

// Gives each test its own ValueState, and helpers that build a rotation and an axis as a script
// would receive them.
struct RotationTest : ::testing::Test
{
    ValueState s;
    // The transform tests put a stand-in of their own and take it away.
    void SetUp() override { tkLRotation3f::RegisterUnwrap(); }

    // Makes a rotation that owns its value. The optional raw pointer reaches the C++ object, which
    // is how tests read the stored quaternion; it is borrowed and valid as long as the returned
    // holder keeps the object alive.
    LcAuPtr<IDispatch> Standalone(tkLRotation3f **raw = nullptr)
    {
        tkLRotation3f *r = nullptr;
        // EXPECT and not ASSERT, because gtest's fatal checks can be used just in functions that
        // return void.
        EXPECT_EQ(tkLRotation3f::CreateStandalone(s.Permanent(), &r), S_OK);
        if (raw)
            *raw = r;
        // Adopt takes over the reference that came with the new object; taking a further one would
        // leak it.
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkLRotation3f *>(r));
    }
    LcAuPtr<IDispatch> Axis(double x, double y, double z)
    {
        LcLUnitVec3f v;
        // SetValue normalises, so callers may pass an axis of another length: (0,3,4) arrives at
        // the rotation as (0,0.6,0.8).
        v.SetValue(x, y, z);
        return s.Own<tkLUnitVec3f>(v);
    }
};

// Does not check the calls, so a detached vector must be tested through its error code instead.
std::vector<double> Triple(IDispatch *v)
{
    std::vector<double> r;
    for (const char *n : {"data1", "data2", "data3"})
        r.push_back(InvokeName(v, n, DISPATCH_PROPERTYGET).value.dblVal);
    return r;
}

// Fetches the axis through the name or through the fixed id, so the callers can cover both routes
// with one flag. The holder returned is a new vector, not part of the rotation.
LcAuPtr<IDispatch> AxisOf(IDispatch *rot, bool byName)
{
    CallResult r =
        byName ? InvokeName(rot, "GetAxis", DISPATCH_METHOD) : InvokeId(rot, kGetAxis, DISPATCH_METHOD);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.vt, VT_DISPATCH);
    // Guards against reading a pointer from a variant of another type after a failed call.
    return LcAuPtr<IDispatch>(r.value.vt == VT_DISPATCH ? r.value.pdispVal : nullptr);
}

// The angle is a property while the axis is a method, hence the different flags. The result is in
// radians, as the named cases show.
double AngleOf(IDispatch *rot, bool byName)
{
    CallResult r =
        byName ? InvokeName(rot, "angle", DISPATCH_PROPERTYGET) : InvokeId(rot, kAngle, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    return r.value.dblVal;
}
} // namespace

// The angle and axis are not stored but worked out from the quaternion, so what is read back can
// differ from what was set while meaning the same turn.
TEST_F(RotationTest, NamedCasesReadBackAsAxisAndAngle)
{
    struct Case
    {
        std::vector<double> axis;
        double angle;
        std::vector<double> q; // x, y, z, w stored
        // Kept apart from the input because a negative angle comes back positive about the
        // reversed axis.
        double angleOut;
        std::vector<double> axisOut;
    };
    const double pi = M_PI;
    // The quaternion is axis·sin(angle/2) with w = cos(angle/2), and the angle is read back as
    // 2·acos(w). For 3π/2, w is about -0.707 and acos gives 3π/4, so the full 3π/2 returns and not
    // a shorter turn the other way. For -π/2, w is the same as for π/2, so the sign moves into the
    // axis. For angle 0 the vector part is zero and holds no direction; the axis then reads
    // (0,0,1), whatever was set.
    const Case cases[] = {
        {{1, 0, 0}, 0, {0, 0, 0, 1}, 0, {0, 0, 1}},
        {{0, 1, 0}, pi, {0, 1, 0, std::cos(pi / 2)}, pi, {0, 1, 0}},
        {{0, 0, 1}, pi / 2, {0, 0, std::sqrt(0.5), std::sqrt(0.5)}, pi / 2, {0, 0, 1}},
        {{0, 0, 1}, 3 * pi / 2, {0, 0, std::sin(3 * pi / 4), std::cos(3 * pi / 4)}, 3 * pi / 2, {0, 0, 1}},
        {{0, 0, 1}, -pi / 2, {0, 0, -std::sqrt(0.5), std::sqrt(0.5)}, pi / 2, {0, 0, -1}},
        // The axis is normalised by the unit vector, not again by the rotation.
        {{0, 3, 4}, pi / 3, {0, 0.6 * 0.5, 0.8 * 0.5, std::cos(pi / 6)}, pi / 3, {0, 0.6, 0.8}},
    };
    // Runs the table twice, once through the ids and once through the names, to show that both
    // lead to the same members.
    for (bool byName : {false, true}) {
        for (const Case &c : cases) {
            tkLRotation3f *raw = nullptr;
            LcAuPtr<IDispatch> rot = Standalone(&raw);
            LcAuPtr<IDispatch> axis = Axis(c.axis[0], c.axis[1], c.axis[2]);
            // The axis comes first, the angle second.
            std::vector<LcAuVariant> args = {Dispatch(axis.Get()), LcAuVariant::R8(c.angle)};
            CallResult r = byName ? InvokeName(rot.Get(), "SetValue", DISPATCH_METHOD, args)
                                  : InvokeId(rot.Get(), kSetValue, DISPATCH_METHOD, args);
            ASSERT_EQ(r.hr, S_OK) << r.description;
            // The stored components are held to 1e-15, the values read back to 1e-12, because acos
            // and the normalising add rounding of their own.
            for (int i = 0; i < 4; ++i) {
                EXPECT_NEAR((*raw->GetKernel())[i], c.q[i], 1e-15) << c.angle << " component " << i;
            }
            EXPECT_NEAR(AngleOf(rot.Get(), byName), c.angleOut, 1e-12) << c.angle;
            // The temporary holder lasts to the end of this statement, so the axis is still alive
            // while its parts are read.
            std::vector<double> a = Triple(AxisOf(rot.Get(), byName).Get());
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(a[i], c.axisOut[i], 1e-12) << c.angle << " axis " << i;
            }
        }
    }
    // Half a turn about y leaves w at cos(π/2), not an exact 0.
    tkLRotation3f *raw = nullptr;
    LcAuPtr<IDispatch> rot = Standalone(&raw);
    // The axis is a temporary as well; it lives until the call has returned.
    ASSERT_EQ(
        InvokeId(rot.Get(), kSetValue, DISPATCH_METHOD, {Dispatch(Axis(0, 1, 0).Get()), LcAuVariant::R8(pi)})
            .hr,
        S_OK);
    // Compared exactly on purpose. In doubles cos(π/2) is about 6e-17, and the rotation must keep
    // that value and not tidy it to 0.
    EXPECT_EQ((*raw->GetKernel())[3], std::cos(pi / 2));
    EXPECT_NE((*raw->GetKernel())[3], 0.0);
}

// A new rotation is the identity, w = 1 with a zero vector part, which reads as angle 0 about the
// fallback axis z.
TEST_F(RotationTest, FactoryValueIsTheIdentityAndCopiesAreIndependent)
{
    LcAuPtr<IDispatch> rot = Standalone();
    EXPECT_EQ(AngleOf(rot.Get(), true), 0);
    EXPECT_EQ(Triple(AxisOf(rot.Get(), true).Get()), (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(rot.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkLRotation3f");
    // Moves the rotation away from the identity first; otherwise a Copy that returned a fresh
    // rotation would pass.
    ASSERT_EQ(InvokeName(rot.Get(), "SetValue", DISPATCH_METHOD,
                         {Dispatch(Axis(1, 0, 0).Get()), LcAuVariant::R8(0.5)})
                  .hr,
              S_OK);

    CallResult c = InvokeName(rot.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(c.hr, S_OK);
    // As with the other value classes, Copy answers with VT_UNKNOWN and must be queried for
    // IDispatch.
    ASSERT_EQ(c.value.vt, VT_UNKNOWN);
    IDispatch *copy = nullptr;
    ASSERT_EQ(c.value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&copy)), S_OK);
    // The query added a reference and Adopt takes it over. The raw pointer copy is used from here
    // on and is valid because held is.
    LcAuPtr<IDispatch> held = LcAuPtr<IDispatch>::Adopt(copy);
    // Separate identities, so tkID can be used to tell a copy from its source.
    EXPECT_NE(InvokeName(copy, "tkID", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(rot.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
    EXPECT_EQ(InvokeName(copy, "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Exact equality is right here: the same stored quaternion goes through the same arithmetic.
    EXPECT_EQ(AngleOf(copy, true), AngleOf(rot.Get(), true));
    EXPECT_EQ(Triple(AxisOf(copy, true).Get()), Triple(AxisOf(rot.Get(), true).Get()));
    // The copy becomes 2 radians about y; the source must still read 0.5 about x.
    ASSERT_EQ(
        InvokeName(copy, "SetValue", DISPATCH_METHOD, {Dispatch(Axis(0, 1, 0).Get()), LcAuVariant::R8(2)}).hr,
        S_OK);
    EXPECT_NEAR(AngleOf(rot.Get(), true), 0.5, 1e-15);
    EXPECT_EQ(Triple(AxisOf(rot.Get(), true).Get()), (std::vector<double>{1, 0, 0}));

    // Each axis is a new standalone vector: changing it leaves the rotation.
    LcAuPtr<IDispatch> a1 = AxisOf(rot.Get(), false);
    LcAuPtr<IDispatch> a2 = AxisOf(rot.Get(), false);
    // Both vectors are held at once, so different addresses prove that no vector is shared or
    // cached.
    EXPECT_NE(a1.Get(), a2.Get());
    EXPECT_EQ(InvokeName(a1.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Points the first vector along z. A rotation that shared it would no longer answer (1,0,0).
    ASSERT_EQ(InvokeName(a1.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(0), LcAuVariant::R8(0), LcAuVariant::R8(1)})
                  .hr,
              S_OK);
    EXPECT_EQ(Triple(AxisOf(rot.Get(), true).Get()), (std::vector<double>{1, 0, 0}));
}

// Covers the reasons for refusal in turn: a read-only lock, an argument of the wrong class, and a
// reset.
TEST_F(RotationTest, RefusedAxesLocksAndResets)
{
    // The identity, given as x, y, z, w. Two views with different locks look at this one value, so
    // a write through the writable view is what changes it below.
    LcLRotation3f held(0, 0, 0, 1);
    LcAuPtr<IDispatch> ro = s.Make<tkLRotation3f>(&held, s.ReadOnly(), false);
    LcAuPtr<IDispatch> view = s.Make<tkLRotation3f>(&held, s.Writable(), false);
    LcAuPtr<IDispatch> rot = Standalone();
    LcAuPtr<IDispatch> unit = Axis(0, 0, 1);
    // Vector, position and unit vector all hold (0,0,1), so the class is the one thing that tells
    // them apart.
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(0, 0, 1));
    LcAuPtr<IDispatch> pos = s.Own<tkLPos3f>(LcLPos3f(0, 0, 1));
    struct Case
    {
        // Plain borrowed pointers; the holders above keep the objects alive for the whole loop.
        IDispatch *rotation;
        IDispatch *axis;
        int code;
    };
    // The first row pairs the locked rotation with a valid axis, the others a writable rotation
    // with a bad one, so each row has a single reason to fail. The last row passes the rotation as
    // its own axis.
    const Case cases[] = {
        {ro.Get(), unit.Get(), 503}, {rot.Get(), vec.Get(), 505}, {rot.Get(), pos.Get(), 505},
        {rot.Get(), nullptr, 505},   {rot.Get(), rot.Get(), 505},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            InvokeName(c.rotation, "SetValue", DISPATCH_METHOD, {Dispatch(c.axis), LcAuVariant::R8(1)}).code,
            c.code);
    }
    EXPECT_EQ(held, LcLRotation3f(0, 0, 0, 1));
    // The refused calls all passed an angle of 1, so 0 shows that the angle was not stored either.
    EXPECT_EQ(AngleOf(rot.Get(), true), 0);

    // A view writes in place until a new document invalidates it; the
    // standalone rotation lives on.
    ASSERT_EQ(
        InvokeName(view.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(unit.Get()), LcAuVariant::R8(1)}).hr,
        S_OK);
    // The z part of a turn by 1 about z is sin(1/2), read here straight from the C++ value.
    EXPECT_NEAR(held[2], std::sin(0.5), 1e-15);
    s.state.NewDocument();
    EXPECT_EQ(InvokeName(view.Get(), "angle", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(view.Get(), "GetAxis", DISPATCH_METHOD).code, 513);
    // The axis is a standalone object and still valid, so 513 is about the rotation. Had the write
    // gone through, held would hold sin(1).
    EXPECT_EQ(
        InvokeName(view.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(unit.Get()), LcAuVariant::R8(2)}).code,
        513);
    EXPECT_NEAR(held[2], std::sin(0.5), 1e-15);
    // The standalone rotation and the axis both work after the reset, since neither depends on the
    // document.
    EXPECT_EQ(
        InvokeName(rot.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(unit.Get()), LcAuVariant::R8(2)}).hr,
        S_OK);
    EXPECT_NEAR(AngleOf(rot.Get(), true), 2, 1e-15);
}

#ifdef TK_HAVE_EIGEN
TEST_F(RotationTest, RandomAxesAndAnglesAgreeWithEigen)
{
    // A fixed seed repeats the sequence from run to run, so a failure can be reproduced.
    std::mt19937 gen(20261218);
    // Angles run over two full turns, from -2π to 2π, so negative ones and ones above π are both
    // covered.
    std::uniform_real_distribution<double> coord(-1, 1), turn(-2 * M_PI, 2 * M_PI);
    for (int n = 0; n < 200; ++n) {
        Eigen::Vector3d axis(coord(gen), coord(gen), coord(gen));
        // Normalising a very short vector magnifies its rounding errors, so such draws are skipped
        // and fewer than 200 cases may run.
        if (axis.norm() < 1e-3)
            continue;
        double angle = turn(gen);
        tkLRotation3f *raw = nullptr;
        LcAuPtr<IDispatch> rot = Standalone(&raw);
        ASSERT_EQ(InvokeId(rot.Get(), kSetValue, DISPATCH_METHOD,
                           {Dispatch(Axis(axis.x(), axis.y(), axis.z()).Get()), LcAuVariant::R8(angle)})
                      .hr,
                  S_OK);
        // Eigen expects a unit axis here, whereas the other side has it normalised by Axis.
        Eigen::Quaterniond q(Eigen::AngleAxisd(angle, axis.normalized()));
        const LcLRotation3f &k = *raw->GetKernel();
        // Compared sign by sign. Although q and -q describe the same turn, the stored form must
        // follow the half-angle formula, because the angle read back depends on the sign of w.
        EXPECT_NEAR(k[0], q.x(), 1e-12);
        EXPECT_NEAR(k[1], q.y(), 1e-12);
        EXPECT_NEAR(k[2], q.z(), 1e-12);
        EXPECT_NEAR(k[3], q.w(), 1e-12);
        // Read back as 2·acos(w) in [0, 2π] about the normalised vector part.
        EXPECT_NEAR(AngleOf(rot.Get(), n % 2 == 0), 2 * std::acos(q.w()), 1e-9);
        // Taken from Eigen's quaternion and not from the input axis, as the axis is reversed for
        // negative angles.
        Eigen::Vector3d back = q.vec().normalized();
        // The name flag is the opposite of the one used for the angle, so every round covers one
        // member by name and the other by id.
        std::vector<double> a = Triple(AxisOf(rot.Get(), n % 2 == 1).Get());
        // Looser than the component checks: for angles near 0 or 2π the vector part is small, and
        // normalising it enlarges the error.
        EXPECT_NEAR(a[0], back.x(), 1e-9);
        EXPECT_NEAR(a[1], back.y(), 1e-9);
        EXPECT_NEAR(a[2], back.z(), 1e-9);
    }
}

// Uses real rotation objects, where the tests in TestTransformValues put a map in their place. The
// fixture's registration is what lets the transform recognise them.
TEST_F(RotationTest, TransformsTakeRotationsFromScripts)
{
    LcAuPtr<IDispatch> t = s.Own<tkLTransform3f>(LcLTransform3f());
    LcAuPtr<IDispatch> rot = Standalone();
    LcAuPtr<IDispatch> move = s.Own<tkLVec3f>(LcLVec3f(5, 6, 7));
    // Normalised here because Axis(1, 2, 3) does the same for the rotation.
    Eigen::Vector3d axis = Eigen::Vector3d(1, 2, 3).normalized();
    double angle = 0.7;
    ASSERT_EQ(InvokeName(rot.Get(), "SetValue", DISPATCH_METHOD,
                         {Dispatch(Axis(1, 2, 3).Get()), LcAuVariant::R8(angle)})
                  .hr,
              S_OK);
    struct Case
    {
        const char *member;
        std::vector<LcAuVariant> args;
        Eigen::Affine3d expect;
    };
    // MakeTransRot takes the rotation first and the translation second, and the point is turned
    // before it is moved. In Eigen's column form the step done first stands on the right.
    const Case cases[] = {
        {"MakeRotation", {Dispatch(rot.Get())}, Eigen::Affine3d(Eigen::AngleAxisd(angle, axis))},
        {"MakeTransRot",
         {Dispatch(rot.Get()), Dispatch(move.Get())},
         Eigen::Translation3d(5, 6, 7) * Eigen::AngleAxisd(angle, axis)},
    };
    for (const Case &c : cases) {
        for (bool byName : {true, false}) {
            // Clears the result of the previous pass; without it a call that did nothing could
            // pass on the old matrix.
            ASSERT_EQ(InvokeName(t.Get(), "MakeIdentity", DISPATCH_METHOD).hr, S_OK);
            CallResult r = byName ? InvokeName(t.Get(), c.member, DISPATCH_METHOD, c.args)
                                  : InvokeId(t.Get(), IdOf(t.Get(), c.member), DISPATCH_METHOD, c.args);
            ASSERT_EQ(r.hr, S_OK) << c.member << ": " << r.description;
            CallResult m = InvokeName(t.Get(), "Matrix", DISPATCH_PROPERTYGET);
            ASSERT_EQ(m.hr, S_OK);
            double *data = nullptr;
            // Locks the array and lends a pointer to its data. The checks in the loops below are
            // non-fatal, so the unlock after them is reached even when a value is wrong.
            ASSERT_EQ(SafeArrayAccessData(m.value.parray, reinterpret_cast<void **>(&data)), S_OK);
            // Row vectors on the left: the matrix is Eigen's transposed.
            Eigen::Matrix4d e = c.expect.matrix();
            for (int row = 0; row < 4; ++row) {
                for (int col = 0; col < 4; ++col) {
                    // The array is stored row by row, so the translation 5, 6, 7 sits at positions
                    // 12 to 14, compared with Eigen's last column.
                    EXPECT_NEAR(data[row * 4 + col], e(col, row), 1e-12)
                        << c.member << " " << row << "," << col;
                }
            }
            // An array that is still locked cannot be destroyed, so this must come before the
            // result goes out of scope.
            SafeArrayUnaccessData(m.value.parray);
        }
    }
    // Anything but a rotation is refused.
    EXPECT_EQ(InvokeName(t.Get(), "MakeRotation", DISPATCH_METHOD, {Dispatch(move.Get())}).code, 505);
    // The second argument is a valid vector, which leaves the first as the reason for 505.
    EXPECT_EQ(
        InvokeName(t.Get(), "MakeTransRot", DISPATCH_METHOD, {Dispatch(move.Get()), Dispatch(move.Get())})
            .code,
        505);
}
#endif

// Stands outside the Eigen block, so rotations are handed to transforms in builds without Eigen
// too.
TEST_F(RotationTest, LuaScript)
{
    LcAuPtr<IDispatch> rot = Standalone();
    LcAuPtr<IDispatch> z = Axis(0, 0, 1);
    LcAuPtr<IDispatch> v = s.Own<tkLVec3f>(LcLVec3f(0, 0, 1));
    LcAuPtr<IDispatch> t = s.Own<tkLTransform3f>(LcLTransform3f());
    // 3π/2 must come back as such, and the change to the copy c must not reach r. The vector v is
    // refused as an axis despite its unit length, but serves as the translation (0,0,1) for
    // MakeTransRot, which is why that result is affine and no longer a pure rotation.
    RunLua({{"r", rot.Get()}, {"z", z.Get()}, {"v", v.Get()}, {"t", t.Get()}}, R"(
        assert(r.angle == 0 and r:GetAxis().data3 == 1)
        r:SetValue(z, 3 * math.pi / 2)
        assert(math.abs(r.angle - 3 * math.pi / 2) < 1e-12)
        local a = r:GetAxis()
        assert(a.data1 == 0 and a.data2 == 0 and a.data3 == 1)
        local c = r:Copy()
        c:SetValue(z, 1)
        assert(math.abs(r.angle - 3 * math.pi / 2) < 1e-12)
        assert(code_of(function() r:SetValue(v, 1) end) == "<<Tarnwick Error - Invalid object>>")
        r:SetValue(z, math.pi / 2)
        t:MakeRotation(r)
        assert(t.IsRotation == true)
        t:MakeTransRot(r, v)
        assert(t.IsAffine == true and t.IsRotation == false)
    )");
}
