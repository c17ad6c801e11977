// Cameras by automation: default values, a camera moved and turned by a
// script reading back exactly, rotations and view directions checked
// against Eigen, the live position and rotation views, pointing and
// aligning, refused arguments and the lock cases.
#include <cmath>
#include <random>
#include <thread>

#include "ViewTestKit.h"
#include "convert/LcOcomValueConvert.h"
#include "values/tkLTransform3f.h"
#include "view/tkNvCamera.h"
#include "view/tkNvViewPoint.h"

#ifdef TK_HAVE_EIGEN
#include <Eigen/Geometry>
#endif

using namespace viewtest;

namespace
{
// Ids for calling members by number as well as by name. A property uses a single id for both get
// and put, told apart by the DISPATCH flags. The property ids lie two apart and the method ids one
// apart. A wrong id here breaks the by-id calls while the by-name ones still pass.
constexpr DISPID kProjection = 0x60030000, kPosition = 0x60030002, kRotation = 0x60030004,
                 kAspectRatio = 0x60030006, kHeightField = 0x60030008, kGetViewDir = 0x6003000A,
                 kGetUpVector = 0x6003000B, kPointAt = 0x6003000C, kAlignUp = 0x6003000D;

// Google Test builds a new fixture for each test, so no camera or document state passes from one
// test to the next. Wrappers held in locals of a test body are released before the fixture and its
// ValueState go.
struct CameraTest : ::testing::Test
{
    ValueState s;
    // Runs before every test, so the registration is repeated when several tests share a process.
    void SetUp() override { tkLRotation3f::RegisterUnwrap(); }

    // The returned pointer takes over the reference that CreateStandalone hands out. What goes
    // into raw is borrowed: it counts no reference and may be used only while the returned
    // pointer, or another reference, keeps the camera alive.
    LcAuPtr<IDispatch> Standalone(tkNvCamera **raw = nullptr)
    {
        tkNvCamera *c = nullptr;
        EXPECT_EQ(tkNvCamera::CreateStandalone(s.Permanent(), &c), S_OK);
        if (raw)
            *raw = c;
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkNvCamera *>(c));
    }
    // Each helper makes a new wrapper around a new value. Used inline as Pos(1, 2, 3).Get(), the
    // wrapper lives to the end of the full expression, which covers the call it is passed to.
    LcAuPtr<IDispatch> Pos(double x, double y, double z) { return s.Own<tkLPos3f>(LcLPos3f(x, y, z)); }
    LcAuPtr<IDispatch> Vec(double x, double y, double z) { return s.Own<tkLVec3f>(LcLVec3f(x, y, z)); }
    LcAuPtr<IDispatch> Rotation(const LcLRotation3f &r) { return s.Own<tkLRotation3f>(r); }
};

// Fetches an object from a property or method by either route. The check on the result does not
// stop the test: after a failure the caller still goes on with whatever ObjectOf makes of the
// result.
LcAuPtr<IDispatch> Call(IDispatch *obj, const char *name, DISPID id, bool byName, std::uint16_t flags,
                        std::vector<LcAuVariant> args = {})
{
    // Only one branch of the conditional is evaluated, so args is moved from once although the
    // move is written twice.
    CallResult r =
        byName ? InvokeName(obj, name, flags, std::move(args)) : InvokeId(obj, id, flags, std::move(args));
    EXPECT_EQ(r.hr, S_OK) << name << " " << r.description;
    return ObjectOf(r);
}
} // namespace

TEST_F(CameraTest, DefaultCameraAndItsValuesByIdAndByName)
{
    // Each route gets a camera of its own. With a shared one, the defaults checked first would
    // already be overwritten when the by-name round starts.
    for (bool byName : {false, true}) {
        tkNvCamera *raw = nullptr;
        LcAuPtr<IDispatch> cam = Standalone(&raw);
        // Hands back the whole result without checking hr. The callers read one member of the
        // variant union directly, lVal for the projection and dblVal for the ratios, so a result
        // of another type shows up as a wrong number.
        auto get = [&](const char *name, DISPID id) {
            return byName ? InvokeName(cam.Get(), name, DISPATCH_PROPERTYGET)
                          : InvokeId(cam.Get(), id, DISPATCH_PROPERTYGET);
        };
        auto put = [&](const char *name, DISPID id, LcAuVariant v) {
            CallResult r = byName ? InvokeName(cam.Get(), name, DISPATCH_PROPERTYPUT, {v})
                                  : InvokeId(cam.Get(), id, DISPATCH_PROPERTYPUT, {v});
            EXPECT_EQ(r.hr, S_OK) << name << " " << r.description;
        };
        EXPECT_EQ(get("Projection", kProjection).value.lVal, 0);
        EXPECT_EQ(get("AspectRatio", kAspectRatio).value.dblVal, 1.0);
        // 0.785398 is π/4 cut to six decimals; the rest, about 1.6e-7, is within the tolerance.
        EXPECT_NEAR(get("HeightField", kHeightField).value.dblVal, 0.785398, 1e-6);
        // An unturned camera looks along −z with +y up. The other tests build their expected
        // directions on this.
        EXPECT_EQ(Triple(Call(cam.Get(), "GetViewDir", kGetViewDir, byName, DISPATCH_METHOD).Get()),
                  (std::vector<double>{0, 0, -1}));
        EXPECT_EQ(Triple(Call(cam.Get(), "GetUpVector", kGetUpVector, byName, DISPATCH_METHOD).Get()),
                  (std::vector<double>{0, 1, 0}));
        EXPECT_EQ(LcAuNarrowBstr(InvokeName(cam.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
                  "tkNvCamera");

        // Values are stored unchecked and read back exactly.
        for (double v : {-2.5, 0.0, 1e-300, 16.0 / 9.0}) {
            // The two properties get opposite signs, so a mix-up between them shows. 1e-300 would
            // become 0 and 16/9 would be rounded if a value passed through single precision.
            // Storing unchecked holds for finite numbers only: NaN and the infinities are refused
            // with 508, as NonFiniteValuesAreRefusedAndChangeNothing checks.
            put("AspectRatio", kAspectRatio, LcAuVariant::R8(v));
            put("HeightField", kHeightField, LcAuVariant::R8(-v));
            EXPECT_EQ(get("AspectRatio", kAspectRatio).value.dblVal, v);
            EXPECT_EQ(get("HeightField", kHeightField).value.dblVal, -v);
            EXPECT_EQ(raw->GetKernel()->GetAspectRatio(), v);
        }
        // Position and rotation in, the kernel camera holds them exactly.
        LcAuPtr<IDispatch> p = Pos(1.25, -3.5, 1e6);
        put("Position", kPosition, Dispatch(p.Get()));
        // 1.25, −3.5 and 1e6 have exact binary forms, so plain equality is right here.
        EXPECT_EQ(raw->GetKernel()->GetPosition()[0], 1.25);
        EXPECT_EQ(raw->GetKernel()->GetPosition()[1], -3.5);
        EXPECT_EQ(raw->GetKernel()->GetPosition()[2], 1e6);
        // Components are copied without normalising.
        put("Rotation", kRotation, Dispatch(Rotation(LcLRotation3f(0, 0, 2, 0)).Get()));
        // (0, 0, 2, 0) is a quaternion of length 2, a half turn about z. Normalising it on the way
        // in would give (0, 0, 1, 0) and fail this comparison.
        EXPECT_EQ(raw->GetKernel()->GetRotation(), LcLRotation3f(0, 0, 2, 0));
        LcAuPtr<IDispatch> pos = Call(cam.Get(), "Position", kPosition, byName, DISPATCH_PROPERTYGET);
        EXPECT_EQ(Triple(pos.Get()), (std::vector<double>{1.25, -3.5, 1e6}));
    }
}

#ifdef TK_HAVE_EIGEN
// Sets rotations through the scripting interface from an axis and an angle, then compares the
// quaternion, the view direction and the up vector with those Eigen computes independently from
// the same input.
TEST_F(CameraTest, RotationsAndViewDirectionsMatchEigen)
{
    // The fixed seed makes a failure repeatable with the same standard library. The distribution's
    // algorithm is left to the library, so another one may draw other cases.
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    struct Case
    {
        Eigen::Vector3d axis;
        double angle;
    };
    // Three fixed turns come first: none, a half and three quarters. The checks at the end of the
    // loop find them again by comparing the angle exactly, so both places must write the same
    // expression.
    std::vector<Case> cases = {{{1, 0, 0}, 0.0}, {{0, 1, 0}, M_PI}, {{0, 0, 1}, 3 * M_PI / 2}};
    for (int i = 0; i < 40; ++i) {
        Eigen::Vector3d a(unit(random), unit(random), unit(random));
        // Normalising a nearly zero vector would magnify rounding errors or divide by zero. Such
        // draws are dropped and not replaced, so there may be fewer than 40 random cases.
        if (a.norm() < 1e-3)
            continue;
        // Angles run from −2π to 2π, which takes in negative turns and turns beyond π. The axis is
        // kept at its drawn length.
        cases.push_back({a, unit(random) * 2 * M_PI});
    }
    tkNvCamera *raw = nullptr;
    LcAuPtr<IDispatch> cam = Standalone(&raw);
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> rot = s.Own<tkLRotation3f>(LcLRotation3f());
        // The axis goes in unnormalised, while the Eigen side normalises it explicitly. The match
        // below therefore also needs the unit vector class to bring it to length 1.
        LcLUnitVec3f axis;
        axis.SetValue(c.axis[0], c.axis[1], c.axis[2]);
        ASSERT_EQ(InvokeName(rot.Get(), "SetValue", DISPATCH_METHOD,
                             {Dispatch(s.Own<tkLUnitVec3f>(axis).Get()), LcAuVariant::R8(c.angle)})
                      .hr,
                  S_OK);
        ASSERT_EQ(InvokeId(cam.Get(), kRotation, DISPATCH_PROPERTYPUT, {Dispatch(rot.Get())}).hr, S_OK);

        Eigen::Quaterniond q(Eigen::AngleAxisd(c.angle, c.axis.normalized()));
        const LcLRotation3f &held = raw->GetKernel()->GetRotation();
        // Compared component by component with sign, although q and −q are the same turn. For 3π/2
        // about z, w is cos(3π/4), about −0.707, and must keep its minus.
        EXPECT_NEAR(held[0], q.x(), 1e-12);
        EXPECT_NEAR(held[1], q.y(), 1e-12);
        EXPECT_NEAR(held[2], q.z(), 1e-12);
        EXPECT_NEAR(held[3], q.w(), 1e-12);

        // Turning the default directions gives the expected ones. A half turn about y, for
        // example, takes the view from (0, 0, −1) to (0, 0, 1) and leaves up at (0, 1, 0).
        Eigen::Vector3d view = q * Eigen::Vector3d(0, 0, -1), up = q * Eigen::Vector3d(0, 1, 0);
        std::vector<double> v =
            Triple(Call(cam.Get(), "GetViewDir", kGetViewDir, false, DISPATCH_METHOD).Get());
        std::vector<double> u =
            Triple(Call(cam.Get(), "GetUpVector", kGetUpVector, true, DISPATCH_METHOD).Get());
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[k], view[k], 1e-12) << c.angle;
            EXPECT_NEAR(u[k], up[k], 1e-12) << c.angle;
        }
        // The rotation handed out is the camera's own, as axis and angle.
        LcAuPtr<IDispatch> live = Call(cam.Get(), "Rotation", kRotation, true, DISPATCH_PROPERTYGET);
        LcLUnitVec3f kernelAxis;
        // The expected pair is what the kernel itself answers, not c.angle, because axis and angle
        // are not unique: −1 about an axis and 1 about its opposite are the same turn.
        double kernelAngle = held.GetValue(&kernelAxis);
        EXPECT_EQ(R8(live.Get(), "angle"), kernelAngle);
        CallResult got = InvokeName(live.Get(), "GetAxis", DISPATCH_METHOD);
        std::vector<double> ga = Triple(ObjectOf(got).Get());
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ga[k], kernelAxis[k]);
        }
        // Angle 0 gives the axis (0, 0, 1); half a turn about y keeps w at
        // cos(π/2); 3π/2 about z reads back as 3π/2.
        if (c.angle == 0.0) {
            // The case was set with the axis (1, 0, 0), so (0, 0, 1) is not the input coming back:
            // a quaternion without a turn keeps no axis.
            EXPECT_EQ(ga, (std::vector<double>{0, 0, 1}));
        }
        if (c.angle == M_PI) {
            // In double precision cos(π/2) is about 6e-17, not 0. Exact equality makes sure that
            // this remainder is not rounded away.
            EXPECT_EQ(held[3], std::cos(M_PI / 2));
        }
        if (c.angle == 3 * M_PI / 2) {
            EXPECT_NEAR(R8(live.Get(), "angle"), 3 * M_PI / 2, 1e-12);
        }
    }
}
#endif

TEST_F(CameraTest, PositionAndRotationAreLiveCachedViews)
{
    tkNvCamera *raw = nullptr;
    LcAuPtr<IDispatch> cam = Standalone(&raw);
    LcAuPtr<IDispatch> first = Call(cam.Get(), "Position", kPosition, false, DISPATCH_PROPERTYGET);
    LcAuPtr<IDispatch> second = Call(cam.Get(), "Position", kPosition, true, DISPATCH_PROPERTYGET);
    // Both references are held while the pointers are compared. Had the first been released, a
    // second object might reuse its address and look the same.
    EXPECT_EQ(first.Get(), second.Get());
    LcAuPtr<IDispatch> r1 = Call(cam.Get(), "Rotation", kRotation, false, DISPATCH_PROPERTYGET);
    LcAuPtr<IDispatch> r2 = Call(cam.Get(), "Rotation", kRotation, true, DISPATCH_PROPERTYGET);
    EXPECT_EQ(r1.Get(), r2.Get());
    // The view reports that it does not own its value: the numbers belong to the camera.
    EXPECT_EQ(InvokeName(first.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);

    // Put copies: the argument stays independent, the cached view shows it.
    LcAuPtr<IDispatch> p = Pos(4, 5, 6);
    ASSERT_EQ(InvokeId(cam.Get(), kPosition, DISPATCH_PROPERTYPUT, {Dispatch(p.Get())}).hr, S_OK);
    EXPECT_EQ(Triple(first.Get()), (std::vector<double>{4, 5, 6}));
    ASSERT_EQ(InvokeName(p.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(9)}).hr, S_OK);
    // p now holds 9 as its first component while the camera still has 4, so the put kept no link
    // to its argument.
    EXPECT_EQ(raw->GetKernel()->GetPosition()[0], 4);
    // Writing through the view moves the camera.
    ASSERT_EQ(InvokeName(first.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(-1), LcAuVariant::R8(-2), LcAuVariant::R8(-3)})
                  .hr,
              S_OK);
    EXPECT_EQ(V3(raw->GetKernel()->GetPosition()), (std::vector<double>{-1, -2, -3}));

    // Direction vectors are standalone values that do not follow the camera.
    LcAuPtr<IDispatch> view = Call(cam.Get(), "GetViewDir", kGetViewDir, false, DISPATCH_METHOD);
    // Unlike the position view above, the vector owns its value, which is why the turn that
    // follows cannot reach it.
    EXPECT_EQ(InvokeName(view.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // A half turn about y: the camera now looks along +z, while the vector fetched earlier must
    // still read (0, 0, −1).
    raw->GetKernel()->SetRotation(LcLRotation3f(0, 1, 0, 0));
    EXPECT_EQ(Triple(view.Get()), (std::vector<double>{0, 0, -1}));
}

TEST_F(CameraTest, PointAtAndAlignUpTurnTheCamera)
{
    tkNvCamera *raw = nullptr;
    LcAuPtr<IDispatch> cam = Standalone(&raw);
    // Borrowed from the camera wrapper and valid while cam holds it. Changes made by script calls
    // show through k at once.
    LcNvCamera *k = raw->GetKernel();
    k->SetPosition(LcLPos3f(1, 2, 3));
    // Starting from a turned camera lets the next check tell "left alone" from "reset to
    // identity".
    k->SetRotation(LcLRotation3f(LcLUnitVec3f(0.0, 1.0, 0.0), 0.3));
    // A copy, not a reference, so it keeps the old rotation for the comparison after PointAt.
    const LcLRotation3f before = k->GetRotation();

    // Its own position: nothing turns.
    ASSERT_EQ(InvokeId(cam.Get(), kPointAt, DISPATCH_METHOD, {Dispatch(Pos(1, 2, 3).Get())}).hr, S_OK);
    EXPECT_EQ(k->GetRotation(), before);

    // A point: the view direction runs from the camera to it.
    ASSERT_EQ(InvokeName(cam.Get(), "PointAt", DISPATCH_METHOD, {Dispatch(Pos(4, 6, 3).Get())}).hr, S_OK);
    std::vector<double> v = Triple(Call(cam.Get(), "GetViewDir", kGetViewDir, false, DISPATCH_METHOD).Get());
    // From (1, 2, 3) to (4, 6, 3) is (3, 4, 0), of length 5, hence the direction (0.6, 0.8, 0).
    EXPECT_NEAR(v[0], 0.6, 1e-12);
    EXPECT_NEAR(v[1], 0.8, 1e-12);
    EXPECT_NEAR(v[2], 0.0, 1e-12);
    // PointAt turns the camera but must not move it.
    EXPECT_EQ(V3(k->GetPosition()), (std::vector<double>{1, 2, 3}));

    // AlignUp: the up vector lies in the plane of the view direction and
    // the given vector, on its side; the view direction stays.
    k->SetRotation(LcLRotation3f(LcLUnitVec3f(1.0, 1.0, 0.0), 0.7));
    LcLVec3f viewBefore = k->ViewDir();
    LcLVec3f want(0.2, 0.3, 1.0);
    ASSERT_EQ(InvokeId(cam.Get(), kAlignUp, DISPATCH_METHOD, {Dispatch(Vec(0.2, 0.3, 1.0).Get())}).hr, S_OK);
    LcLVec3f up = k->UpVector(), view = k->ViewDir();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(view[i], viewBefore[i], 1e-12);
    }
    // The cross product is normal to the plane of view direction and wanted vector, so a zero dot
    // product puts up in that plane. Two opposite directions in it are at right angles to the
    // view; the sign check below picks the one on the side of want.
    EXPECT_NEAR(up.Dot(view.Cross(want)), 0.0, 1e-12);
    EXPECT_GT(up.Dot(want), 0.0);
    // A vector along the view direction leaves the camera alone.
    const LcLRotation3f aligned = k->GetRotation();
    ASSERT_EQ(
        InvokeName(cam.Get(), "AlignUp", DISPATCH_METHOD, {Dispatch(Vec(view[0], view[1], view[2]).Get())})
            .hr,
        S_OK);
    EXPECT_EQ(k->GetRotation(), aligned);
}

TEST_F(CameraTest, ArgumentsOfAnotherClassOrThreadAnswer505AndChangeNothing)
{
    tkNvCamera *raw = nullptr;
    LcAuPtr<IDispatch> cam = Standalone(&raw);
    raw->GetKernel()->SetPosition(LcLPos3f(7, 7, 7));
    // A position made on another thread.
    LcAuPtr<IDispatch> foreign;
    // The join completes the assignment to foreign before this thread reads it. The object still
    // counts as made on the other thread, which is what the cases below rely on.
    std::thread([&] { foreign = Pos(1, 1, 1); }).join();
    LcLUnitVec3f x(1.0, 0.0, 0.0);
    struct Case
    {
        const char *name;
        std::uint16_t flags;
        LcAuVariant arg;
    };
    // Several arguments are near misses: a vector carries three numbers like a position, and a
    // unit vector resembles the vector AlignUp takes. The inline wrappers end with this
    // initialiser, so the loop depends on each variant keeping its object alive.
    const Case cases[] = {
        {"Position", DISPATCH_PROPERTYPUT, Dispatch(Vec(1, 2, 3).Get())},
        {"Position", DISPATCH_PROPERTYPUT, Dispatch(foreign.Get())},
        {"Position", DISPATCH_PROPERTYPUT, Dispatch(nullptr)},
        {"Rotation", DISPATCH_PROPERTYPUT, Dispatch(Pos(1, 2, 3).Get())},
        {"PointAt", DISPATCH_METHOD, Dispatch(foreign.Get())},
        {"PointAt", DISPATCH_METHOD, Dispatch(cam.Get())},
        {"AlignUp", DISPATCH_METHOD, Dispatch(s.Own<tkLUnitVec3f>(x).Get())},
        {"AlignUp", DISPATCH_METHOD, Dispatch(nullptr)},
    };
    // All cases run against the same camera, so one look at its position and rotation afterwards
    // covers them together.
    for (const Case &c : cases) {
        CallResult r = InvokeName(cam.Get(), c.name, c.flags, {c.arg});
        EXPECT_EQ(r.code, 505) << c.name;
        EXPECT_EQ(r.hr, kErrorResult) << c.name;
    }
    EXPECT_EQ(V3(raw->GetKernel()->GetPosition()), (std::vector<double>{7, 7, 7}));
    EXPECT_TRUE(raw->GetKernel()->GetRotation().IsIdentity());
}

TEST_F(CameraTest, LockCasesOfEveryMember)
{
    // Lives on the stack and is declared before the wrappers that point at it, so it outlasts
    // them. The false passed to Make leaves ownership here; with true the wrapper would own the
    // camera.
    LcNvCamera held;
    // Takes the lock as a parameter so that ExpectLockCases can build a camera for each lock it
    // tries, all of them over the same held.
    auto make = [&](const LcOcomLockRef &lock) { return s.Make<tkNvCamera>(&held, lock, false); };
    LcAuPtr<IDispatch> p = Pos(1, 2, 3), v = Vec(0, 0, 1), r = Rotation(LcLRotation3f());
    // The last field is true for members that change the camera and false for those that only read
    // it; Copy counts as a read. A new member belongs in this list with the matching flag.
    const std::vector<MemberCall> calls = {
        {"Projection", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}, true},
        {"Projection", DISPATCH_PROPERTYGET, {}, false},
        {"Position", DISPATCH_PROPERTYPUT, {Dispatch(p.Get())}, true},
        {"Rotation", DISPATCH_PROPERTYPUT, {Dispatch(r.Get())}, true},
        {"AspectRatio", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(2)}, true},
        {"AspectRatio", DISPATCH_PROPERTYGET, {}, false},
        {"HeightField", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(2)}, true},
        {"HeightField", DISPATCH_PROPERTYGET, {}, false},
        {"GetViewDir", DISPATCH_METHOD, {}, false},
        {"GetUpVector", DISPATCH_METHOD, {}, false},
        {"PointAt", DISPATCH_METHOD, {Dispatch(p.Get())}, true},
        {"AlignUp", DISPATCH_METHOD, {Dispatch(v.Get())}, true},
        {"Copy", DISPATCH_METHOD, {}, false},
    };
    ExpectLockCases(s, make, calls);
    // No write went through.
    EXPECT_EQ(held, LcNvCamera());

    // Position and rotation get make no check: a stale camera still hands
    // them out, and they answer 513 themselves.
    LcAuPtr<IDispatch> stale = make(s.Writable());
    // The order matters: stale took its lock before the document changed, which is what makes it
    // stale.
    s.state.NewDocument();
    CallResult pos = InvokeName(stale.Get(), "Position", DISPATCH_PROPERTYGET);
    ASSERT_EQ(pos.hr, S_OK);
    EXPECT_EQ(InvokeName(ObjectOf(pos).Get(), "data1", DISPATCH_PROPERTYGET).code, 513);

    // Without a viewer in the review the projection has nothing to switch.
    LcAuPtr<IDispatch> fresh = make(s.Writable());
    // fresh was made after NewDocument(), so an outdated lock cannot be the cause of the refusal,
    // and 511 stands for the absent viewer alone.
    EXPECT_EQ(InvokeName(fresh.Get(), "Projection", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}).code, 511);
}

TEST_F(CameraTest, ViewsOfAStandaloneCameraOutliveIt)
{
    // Declared outside the blocks so that the views are still held when each camera is gone.
    LcAuPtr<IDispatch> pos, rot;
    {
        LcAuPtr<IDispatch> cam = Standalone();
        pos = Call(cam.Get(), "Position", kPosition, false, DISPATCH_PROPERTYGET);
        rot = Call(cam.Get(), "Rotation", kRotation, false, DISPATCH_PROPERTYGET);
        // tkInvalidate frees the owned camera: its views let go of it.
        ASSERT_EQ(InvokeName(cam.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
        // The wrapper cam is still referenced here, so it is the invalidation, not a last release,
        // that cuts the view off.
        EXPECT_EQ(InvokeName(pos.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(cam.Get(), "AspectRatio", DISPATCH_PROPERTYGET).code, 513);
        CallResult again = InvokeName(cam.Get(), "Position", DISPATCH_PROPERTYGET);
        // An invalidated camera has no position left to show and fails outright. This differs from
        // the stale camera in LockCasesOfEveryMember, which still hands out a view.
        EXPECT_EQ(again.hr, E_FAIL);
    }
    {
        // This time nothing is invalidated by hand: cam is released at the end of the block. That
        // only ends the camera if the views hold no reference keeping it alive.
        LcAuPtr<IDispatch> cam = Standalone();
        pos = Call(cam.Get(), "Position", kPosition, false, DISPATCH_PROPERTYGET);
        rot = Call(cam.Get(), "Rotation", kRotation, false, DISPATCH_PROPERTYGET);
    }
    // The camera went with its last reference; its views answer 513.
    EXPECT_EQ(InvokeName(pos.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(1), LcAuVariant::R8(1), LcAuVariant::R8(1)})
                  .code,
              513);
    EXPECT_EQ(InvokeName(rot.Get(), "angle", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(rot.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
}

TEST_F(CameraTest, AScriptMovesAndTurnsTheCamera)
{
    tkNvCamera *raw = nullptr;
    LcAuPtr<IDispatch> cam = Standalone(&raw);
    // target differs from p in x alone. The script later moves the camera in z, so the expected
    // view direction has two parts that are not zero.
    LcAuPtr<IDispatch> p = Pos(0.1, 0.2, 0.3), target = Pos(10.1, 0.2, 0.3),
                       ro = s.Make<tkLPos3f>(new LcLPos3f(0, 0, 0), s.ReadOnly(), true);
    // Writing data3 through the live position moves the camera to (0.1, 0.2, 5.5) before PointAt
    // runs. The way to the target is then (10, 0, −5.2), of length n ≈ 11.27, giving a view of
    // about (0.887, 0, −0.461). Swapping those two steps would leave the camera looking straight
    // along +x.
    RunLua({{"cam", cam.Get()}, {"p", p.Get()}, {"target", target.Get()}, {"other", ro.Get()}}, R"(
        assert(cam.ObjectName == "tkNvCamera")
        assert(cam.Projection == 0 and cam.AspectRatio == 1.0)
        cam.Position = p
        local pos = cam.Position
        assert(pos.data1 == 0.1 and pos.data2 == 0.2 and pos.data3 == 0.3)
        pos.data3 = 5.5
        cam.AspectRatio = 1.7777
        cam.HeightField = 0.5
        cam:PointAt(target)
        local v = cam:GetViewDir()
        local n = math.sqrt(100 + 5.2 * 5.2)
        assert(math.abs(v.data1 - 10 / n) < 1e-12 and math.abs(v.data2) < 1e-12)
        assert(math.abs(v.data3 + 5.2 / n) < 1e-12)
        assert(code_of(function() cam.Position = cam end) == "<<Tarnwick Error - Invalid object>>")
        assert(code_of(function() cam:AlignUp(p) end) == "<<Tarnwick Error - Invalid object>>")
        local copy = cam:Copy()
        assert(copy.AspectRatio == 1.7777 and copy.tkOwn == true)
        copy.AspectRatio = 2
        assert(cam.AspectRatio == 1.7777)
    )");
    // The kernel camera is read directly, so the result does not rest only on what the wrappers
    // told the script.
    const LcNvCamera *k = raw->GetKernel();
    EXPECT_EQ(V3(k->GetPosition()), (std::vector<double>{0.1, 0.2, 5.5}));
    EXPECT_EQ(k->GetAspectRatio(), 1.7777);
    EXPECT_EQ(k->GetHeightField(), 0.5);
    LcLVec3f want = LcLVec3f(10.0, 0.0, -5.2);
    want.Normalize();
    LcLVec3f view = k->ViewDir();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(view[i], want[i], 1e-12);
    }
}

// A NaN or an infinity set from outside into a camera, a viewpoint, a
// transform or a value object is refused with 508 and changes nothing: a
// document that stored one would draw nothing.
TEST_F(CameraTest, NonFiniteValuesAreRefusedAndChangeNothing)
{
    const std::uint16_t put = DISPATCH_PROPERTYPUT, method = DISPATCH_METHOD;
    // Every object is made anew for each of the three values, so a number that slipped in during
    // one round cannot disturb the next.
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        LcAuPtr<IDispatch> cam = Standalone();
        LcAuPtr<IDispatch> live = ObjectOf(InvokeName(cam.Get(), "Position", DISPATCH_PROPERTYGET));
        tkNvViewPoint *rawViewPoint = nullptr;
        ASSERT_EQ(tkNvViewPoint::CreateStandalone(s.Permanent(), &rawViewPoint), S_OK);
        LcAuPtr<IDispatch> vp = LcAuPtr<IDispatch>::Adopt(static_cast<ItkNvViewPoint2 *>(rawViewPoint));
        LcAuPtr<IDispatch> pos = Pos(1, 2, 3), vec = Vec(1, 2, 3);
        LcAuPtr<IDispatch> unit = s.Own<tkLUnitVec3f>(LcLUnitVec3f(0, 0, 1));
        LcAuPtr<IDispatch> rotation = Rotation(LcLRotation3f());
        LcAuPtr<IDispatch> transform = s.Own<tkLTransform3f>(LcLTransform3f());
        // Values that hold a bad number already (as a damaged document may
        // give them), handed to the members that take a whole value.
        LcAuPtr<IDispatch> badPos = s.Own<tkLPos3f>(LcLPos3f(0, v, 0));
        // The value is built in C++ and then wrapped, so the bad number does not pass through the
        // checked members under test.
        LcAuPtr<IDispatch> badVec = s.Own<tkLVec3f>(LcLVec3f(v, 0, 1));
        LcAuPtr<IDispatch> badUnit = s.Own<tkLUnitVec3f>(LcLUnitVec3f(0, v, 0));
        LcAuPtr<IDispatch> badRotation = Rotation(LcLRotation3f(0, 0, v, 1));
        LcAuPtr<IDispatch> badCamera = Standalone();
        ASSERT_EQ(InvokeName(badCamera.Get(), "AspectRatio", put, {LcAuVariant::R8(1.5)}).hr, S_OK);
        // The put of 1.5 shows that this camera takes ordinary values. The bad number would be
        // refused on that path, so it is written straight into the kernel camera, past the
        // wrapper's check.
        LcNvCamera *inside = const_cast<LcNvCamera *>(tkNvCamera::Unwrap(badCamera.Get(), true));
        inside->SetAspectRatio(v);
        std::vector<double> matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // An identity matrix with one bad entry, the second number of the last group of four, so a
        // check that looks at only the first entries would miss it.
        matrix[13] = v;
        LcAuVariant matrixArg;
        ASSERT_TRUE(DoublesToSafeArray(matrix.data(), int(matrix.size()), &matrixArg));
        // object is a borrowed pointer; the smart pointers above hold the objects through the
        // round. Where a call takes several numbers, the bad one stands among finite ones and in
        // varying places, and the rotation is tried with a bad angle and with a bad axis
        // separately.
        struct Case
        {
            const char *what;
            IDispatch *object;
            const char *member;
            std::uint16_t flags;
            std::vector<LcAuVariant> args;
        } cases[] = {
            {"camera AspectRatio", cam.Get(), "AspectRatio", put, {LcAuVariant::R8(v)}},
            {"camera HeightField", cam.Get(), "HeightField", put, {LcAuVariant::R8(v)}},
            {"camera Position", cam.Get(), "Position", put, {Dispatch(badPos.Get())}},
            {"camera Rotation", cam.Get(), "Rotation", put, {Dispatch(badRotation.Get())}},
            {"camera PointAt", cam.Get(), "PointAt", method, {Dispatch(badPos.Get())}},
            {"camera AlignUp", cam.Get(), "AlignUp", method, {Dispatch(badVec.Get())}},
            {"live position data2", live.Get(), "data2", put, {LcAuVariant::R8(v)}},
            {"live position SetValue",
             live.Get(),
             "SetValue",
             method,
             {LcAuVariant::R8(1), LcAuVariant::R8(v), LcAuVariant::R8(3)}},
            {"position data1", pos.Get(), "data1", put, {LcAuVariant::R8(v)}},
            {"vector SetValue",
             vec.Get(),
             "SetValue",
             method,
             {LcAuVariant::R8(v), LcAuVariant::R8(0), LcAuVariant::R8(0)}},
            {"unit vector SetValue",
             unit.Get(),
             "SetValue",
             method,
             {LcAuVariant::R8(0), LcAuVariant::R8(0), LcAuVariant::R8(v)}},
            {"rotation SetValue angle",
             rotation.Get(),
             "SetValue",
             method,
             {Dispatch(unit.Get()), LcAuVariant::R8(v)}},
            {"rotation SetValue axis",
             rotation.Get(),
             "SetValue",
             method,
             {Dispatch(badUnit.Get()), LcAuVariant::R8(1)}},
            {"transform SetMatrix", transform.Get(), "SetMatrix", method, {matrixArg}},
            {"transform MakeUniformScale", transform.Get(), "MakeUniformScale", method, {LcAuVariant::R8(v)}},
            {"transform MakeTranslation",
             transform.Get(),
             "MakeTranslation",
             method,
             {Dispatch(badVec.Get())}},
            {"transform MakeRotation",
             transform.Get(),
             "MakeRotation",
             method,
             {Dispatch(badRotation.Get())}},
            {"viewpoint Camera", vp.Get(), "Camera", put, {Dispatch(badCamera.Get())}},
            {"viewpoint LinearSpeed", vp.Get(), "LinearSpeed", put, {LcAuVariant::R8(v)}},
            {"viewpoint AngularSpeed", vp.Get(), "AngularSpeed", put, {LcAuVariant::R8(v)}},
            {"viewpoint FocalDistance", vp.Get(), "FocalDistance", put, {LcAuVariant::R8(v)}},
            {"viewpoint WorldUpVector", vp.Get(), "WorldUpVector", put, {Dispatch(badUnit.Get())}},
        };
        // Both snapshots are taken before the first refused call; later they would already contain
        // whatever a faulty put had changed.
        const unsigned partsBefore = tkNvViewPoint::Unwrap(vp.Get(), true)->GetParts();
        const std::vector<double> positionBefore = Triple(live.Get());
        // A failed expectation does not end the loop, so one run reports every member that lets
        // the value through, with its label and the value.
        for (Case &c : cases)
            EXPECT_EQ(InvokeName(c.object, c.member, c.flags, c.args).code, 508) << c.what << " " << v;

        // Nothing changed.
        const LcNvCamera *camera = tkNvCamera::Unwrap(cam.Get(), true);
        EXPECT_EQ(camera->GetAspectRatio(), 1.0);
        EXPECT_NEAR(camera->GetHeightField(), 0.785398, 1e-6);
        // NaN is unequal even to itself, so this comparison also fails if a NaN got into the
        // position.
        EXPECT_EQ(Triple(live.Get()), positionBefore);
        EXPECT_EQ(Triple(ObjectOf(InvokeName(cam.Get(), "GetViewDir", method)).Get()),
                  (std::vector<double>{0, 0, -1}));
        EXPECT_EQ(Triple(pos.Get()), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(Triple(vec.Get()), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(Triple(unit.Get()), (std::vector<double>{0, 0, 1}));
        EXPECT_EQ(InvokeName(rotation.Get(), "angle", DISPATCH_PROPERTYGET).value.dblVal, 0.0);
        // The matrix is compared with that of a new transform, so a refused SetMatrix or Make call
        // may not leave a half-written result.
        EXPECT_TRUE(tkLTransform3f::Unwrap(transform.Get(), true)->GetMatrix() ==
                    LcLTransform3f().GetMatrix());
        const LcNvViewPoint *viewpoint = tkNvViewPoint::Unwrap(vp.Get(), true);
        // The viewpoint is checked through its parts value alone: refused puts of the camera, the
        // speeds, the focal distance and the up vector must leave it as it was.
        EXPECT_EQ(viewpoint->GetParts(), partsBefore) << v;
        // Finite values still go in.
        EXPECT_EQ(InvokeName(cam.Get(), "AspectRatio", put, {LcAuVariant::R8(2.0)}).hr, S_OK);
        EXPECT_EQ(InvokeName(vp.Get(), "LinearSpeed", put, {LcAuVariant::R8(3.0)}).hr, S_OK);
    }
}
