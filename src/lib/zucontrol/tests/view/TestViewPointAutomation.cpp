// Viewpoints and walker settings by automation: absent parts answer 511
// until set, every part reads back what was put, the paradigm questions,
// the cached camera and up vector, a new walker object per call, views that
// outlive a standalone viewpoint, flags set only by VARIANT_TRUE, and the
// lock cases of every member, from C++ and from Lua.
#include <thread>

#include "ViewTestKit.h"
#include "view/tkNvViewPoint.h"
#include "view/tkNvViewer.h"

using namespace viewtest;

namespace
{
constexpr DISPID kLighting = 0x60030000, kParadigm = 0x60030002, kRenderStyle = 0x60030004,
                 kCamera = 0x60030006, kLinearSpeed = 0x60030008, kAngularSpeed = 0x6003000A,
                 kWorldUp = 0x6003000C, kFocalDistance = 0x6003000E, kViewer = 0x60040000,
                 kCollisionAllowed = 0x60040002, kGravityAllowed = 0x60040003;
constexpr DISPID kGravity = 0x60030000, kCollision = 0x60030002, kAutoCrouch = 0x60030004,
                 kCameraMode = 0x60030006;

struct ViewPointTest : ::testing::Test
{
    ValueState s;

    LcAuPtr<IDispatch> Standalone(tkNvViewPoint **raw = nullptr)
    {
        tkNvViewPoint *v = nullptr;
        EXPECT_EQ(tkNvViewPoint::CreateStandalone(s.Permanent(), &v), S_OK);
        if (raw)
            *raw = v;
        return LcAuPtr<IDispatch>::Adopt(static_cast<ItkNvViewPoint2 *>(v));
    }
    CallResult Get(IDispatch *o, const char *name, DISPID id, bool byName)
    {
        return byName ? InvokeName(o, name, DISPATCH_PROPERTYGET) : InvokeId(o, id, DISPATCH_PROPERTYGET);
    }
    CallResult Put(IDispatch *o, const char *name, DISPID id, bool byName, LcAuVariant v)
    {
        return byName ? InvokeName(o, name, DISPATCH_PROPERTYPUT, {v})
                      : InvokeId(o, id, DISPATCH_PROPERTYPUT, {v});
    }
    LcAuVariant RawBool(short value)
    {
        LcAuVariant v;
        v.vt = VT_BOOL;
        v.boolVal = value;
        return v;
    }
};
} // namespace

TEST_F(ViewPointTest, EveryPartIsAbsentUntilSetAndThenReadsBack)
{
    for (bool byName : {false, true}) {
        tkNvViewPoint *raw = nullptr;
        LcAuPtr<IDispatch> vp = Standalone(&raw);
        struct Part
        {
            const char *name;
            DISPID id;
            unsigned bit;
            LcAuVariant value;
        };
        LcNvCamera camera;
        camera.SetAspectRatio(2.5);
        LcNvViewer walker;
        walker.SetGravity(1);
        LcLUnitVec3f up(0.0, 0.0, 1.0);
        LcAuPtr<IDispatch> cam = s.Own<tkNvCamera>(camera), view = s.Own<tkNvViewer>(walker),
                           upv = s.Own<tkLUnitVec3f>(up);
        const Part parts[] = {
            {"Lighting", kLighting, LcNvViewPoint::eLIGHTING, LcAuVariant::I4(99)},
            {"Paradigm", kParadigm, LcNvViewPoint::ePARADIGM, LcAuVariant::I4(-7)},
            {"RenderStyle", kRenderStyle, LcNvViewPoint::eRENDER_STYLE, LcAuVariant::I4(3)},
            {"Camera", kCamera, LcNvViewPoint::eCAMERA, Dispatch(cam.Get())},
            {"LinearSpeed", kLinearSpeed, LcNvViewPoint::eLINEAR_SPEED, LcAuVariant::R8(-0.125)},
            {"AngularSpeed", kAngularSpeed, LcNvViewPoint::eANGULAR_SPEED, LcAuVariant::R8(1e9)},
            {"WorldUpVector", kWorldUp, LcNvViewPoint::eWORLD_UP_VECTOR, Dispatch(upv.Get())},
            {"FocalDistance", kFocalDistance, LcNvViewPoint::eFOCAL_DISTANCE, LcAuVariant::R8(42.5)},
            {"Viewer", kViewer, LcNvViewPoint::eVIEWER, Dispatch(view.Get())},
        };
        for (const Part &p : parts) {
            CallResult absent = Get(vp.Get(), p.name, p.id, byName);
            EXPECT_EQ(absent.code, 511) << p.name;
            EXPECT_EQ(absent.hr, kErrorResult) << p.name;
        }
        unsigned present = 0;
        for (const Part &p : parts) {
            ASSERT_EQ(Put(vp.Get(), p.name, p.id, byName, p.value).hr, S_OK) << p.name;
            present |= p.bit;
            EXPECT_EQ(raw->GetKernel()->GetParts(), present) << p.name;
            CallResult r = Get(vp.Get(), p.name, p.id, byName);
            ASSERT_EQ(r.hr, S_OK) << p.name << " " << r.description;
            if (p.value.vt == VT_DISPATCH) {
                EXPECT_EQ(r.value.vt, VT_DISPATCH) << p.name;
            } else if (p.value.vt == VT_I4) {
                EXPECT_EQ(r.value.lVal, p.value.lVal) << p.name;
            } else {
                EXPECT_EQ(r.value.dblVal, p.value.dblVal) << p.name;
            }
        }
        const LcNvViewPoint *k = raw->GetKernel();
        EXPECT_EQ(k->GetLighting(), 99);
        EXPECT_EQ(k->GetParadigm(), -7);
        EXPECT_EQ(k->GetCamera().GetAspectRatio(), 2.5);
        EXPECT_EQ(k->GetViewer().IsGravity(), 1);
        EXPECT_EQ(V3(k->GetWorldUpVector()), (std::vector<double>{0, 0, 1}));
        // The objects put were copied: changing them later changes nothing.
        ASSERT_EQ(InvokeName(cam.Get(), "AspectRatio", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(9)}).hr, S_OK);
        EXPECT_EQ(k->GetCamera().GetAspectRatio(), 2.5);
        LcAuPtr<IDispatch> c = ObjectOf(Get(vp.Get(), "Camera", kCamera, byName));
        EXPECT_EQ(R8(c.Get(), "AspectRatio"), 2.5);
        LcAuPtr<IDispatch> u = ObjectOf(Get(vp.Get(), "WorldUpVector", kWorldUp, byName));
        EXPECT_EQ(Triple(u.Get()), (std::vector<double>{0, 0, 1}));
    }
}

TEST_F(ViewPointTest, ParadigmDecidesGravityAndCollision)
{
    struct Case
    {
        int paradigm; // -1: none set
        bool collision, gravity;
    };
    const Case cases[] = {{-1, false, false},
                          {LcNvViewPoint::eWALK, true, true},
                          {LcNvViewPoint::eFLY, true, false},
                          {LcNvViewPoint::eEXAMINE, false, false},
                          {LcNvViewPoint::eFIXED, false, false},
                          {99, false, false}};
    for (bool byName : {false, true}) {
        for (const Case &c : cases) {
            LcAuPtr<IDispatch> vp = Standalone();
            if (c.paradigm >= 0) {
                ASSERT_EQ(Put(vp.Get(), "Paradigm", kParadigm, byName, LcAuVariant::I4(c.paradigm)).hr, S_OK);
            }
            CallResult col =
                byName ? InvokeName(vp.Get(), "IsParadigmCollisionDetectionAllowed", DISPATCH_METHOD)
                       : InvokeId(vp.Get(), kCollisionAllowed, DISPATCH_METHOD);
            CallResult grav = byName ? InvokeName(vp.Get(), "IsParadigmGravityAllowed", DISPATCH_METHOD)
                                     : InvokeId(vp.Get(), kGravityAllowed, DISPATCH_METHOD);
            ASSERT_EQ(col.hr, S_OK);
            ASSERT_EQ(grav.hr, S_OK);
            EXPECT_EQ(col.value.boolVal, c.collision ? VARIANT_TRUE : VARIANT_FALSE) << c.paradigm;
            EXPECT_EQ(grav.value.boolVal, c.gravity ? VARIANT_TRUE : VARIANT_FALSE) << c.paradigm;
        }
    }
}

TEST_F(ViewPointTest, CameraIsCachedAndFollowsACameraPut)
{
    tkNvViewPoint *raw = nullptr;
    LcAuPtr<IDispatch> vp = Standalone(&raw);
    LcAuPtr<IDispatch> other = Standalone();
    LcNvCamera first;
    first.SetHeightField(0.25);
    raw->GetKernel()->SetCamera(first);
    LcNvCamera second;
    second.SetHeightField(0.5);
    second.SetPosition(LcLPos3f(1, 2, 3));
    ASSERT_EQ(Put(other.Get(), "Camera", kCamera, true, Dispatch(s.Own<tkNvCamera>(second).Get())).hr, S_OK);

    LcAuPtr<IDispatch> a = ObjectOf(Get(vp.Get(), "Camera", kCamera, false));
    LcAuPtr<IDispatch> b = ObjectOf(Get(vp.Get(), "Camera", kCamera, true));
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ(R8(a.Get(), "HeightField"), 0.25);
    // Another viewpoint's camera is copied in; the cached object shows it.
    LcAuPtr<IDispatch> theirs = ObjectOf(Get(other.Get(), "Camera", kCamera, false));
    ASSERT_EQ(Put(vp.Get(), "Camera", kCamera, false, Dispatch(theirs.Get())).hr, S_OK);
    EXPECT_EQ(R8(a.Get(), "HeightField"), 0.5);
    EXPECT_EQ(Triple(ObjectOf(InvokeName(a.Get(), "Position", DISPATCH_PROPERTYGET)).Get()),
              (std::vector<double>{1, 2, 3}));
    // Writing through the cached camera edits this viewpoint only.
    ASSERT_EQ(InvokeName(a.Get(), "HeightField", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(0.75)}).hr, S_OK);
    EXPECT_EQ(raw->GetKernel()->GetCamera().GetHeightField(), 0.75);
    EXPECT_EQ(R8(theirs.Get(), "HeightField"), 0.5);
    // Its own camera put back onto itself keeps it.
    ASSERT_EQ(Put(vp.Get(), "Camera", kCamera, true, Dispatch(a.Get())).hr, S_OK);
    EXPECT_EQ(raw->GetKernel()->GetCamera().GetHeightField(), 0.75);
}

TEST_F(ViewPointTest, ViewerIsANewObjectPerCallOverTheSameSettings)
{
    tkNvViewPoint *raw = nullptr;
    LcAuPtr<IDispatch> vp = Standalone(&raw);
    raw->GetKernel()->SetViewer(LcNvViewer());
    LcAuPtr<IDispatch> a = ObjectOf(Get(vp.Get(), "Viewer", kViewer, false));
    LcAuPtr<IDispatch> b = ObjectOf(Get(vp.Get(), "Viewer", kViewer, true));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    ASSERT_EQ(InvokeName(a.Get(), "AutoCrouch", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).hr, S_OK);
    EXPECT_EQ(InvokeName(b.Get(), "AutoCrouch", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(raw->GetKernel()->GetViewer().IsAutoCrouch(), 1);
    EXPECT_EQ(InvokeName(a.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(b.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
}

TEST_F(ViewPointTest, WalkerFlagsAreSetOnlyByVariantTrue)
{
    for (bool byName : {false, true}) {
        LcNvViewer held;
        LcAuPtr<IDispatch> w = s.Make<tkNvViewer>(&held, s.Writable(), false);
        struct Flag
        {
            const char *name;
            DISPID id;
            int (LcNvViewer::*is)() const;
        };
        const Flag flags[] = {{"Gravity", kGravity, &LcNvViewer::IsGravity},
                              {"CollisionDetection", kCollision, &LcNvViewer::IsCollisionDetection},
                              {"AutoCrouch", kAutoCrouch, &LcNvViewer::IsAutoCrouch}};
        for (const Flag &f : flags) {
            EXPECT_EQ(Get(w.Get(), f.name, f.id, byName).value.boolVal, VARIANT_FALSE) << f.name;
            ASSERT_EQ(Put(w.Get(), f.name, f.id, byName, RawBool(VARIANT_TRUE)).hr, S_OK);
            EXPECT_EQ((held.*f.is)(), 1) << f.name;
            EXPECT_EQ(Get(w.Get(), f.name, f.id, byName).value.boolVal, VARIANT_TRUE) << f.name;
            // 1 is not VARIANT_TRUE: the flag goes off.
            ASSERT_EQ(Put(w.Get(), f.name, f.id, byName, RawBool(1)).hr, S_OK);
            EXPECT_EQ((held.*f.is)(), 0) << f.name;
            EXPECT_EQ(Get(w.Get(), f.name, f.id, byName).value.boolVal, VARIANT_FALSE) << f.name;
        }
        // A stored non-zero flag other than 1 still reads as true.
        held.SetGravity(7);
        EXPECT_EQ(Get(w.Get(), "Gravity", kGravity, byName).value.boolVal, VARIANT_TRUE);
        // The camera mode takes any integer.
        EXPECT_EQ(Get(w.Get(), "CameraMode", kCameraMode, byName).value.lVal, 0);
        for (int mode : {1, 5, -3}) {
            ASSERT_EQ(Put(w.Get(), "CameraMode", kCameraMode, byName, LcAuVariant::I4(mode)).hr, S_OK);
            EXPECT_EQ(Get(w.Get(), "CameraMode", kCameraMode, byName).value.lVal, mode);
            EXPECT_EQ(static_cast<int>(held.GetCameraMode()), mode);
        }
    }
    // The C++ interface itself: 1 clears.
    LcNvViewer held;
    held.SetGravity(1);
    tkNvViewer *w = nullptr;
    ASSERT_EQ(tkNvViewer::CreateInstance(&w), S_OK);
    w->Attach(&held, s.Writable(), false);
    EXPECT_EQ(w->put_Gravity(1), S_OK);
    EXPECT_EQ(held.IsGravity(), 0);
    static_cast<IDispatch *>(static_cast<ItkNvViewer *>(w))->Release();
}

TEST_F(ViewPointTest, ViewsOfAStandaloneViewPointOutliveIt)
{
    LcAuPtr<IDispatch> camera, position, walker, up;
    {
        tkNvViewPoint *raw = nullptr;
        LcAuPtr<IDispatch> vp = Standalone(&raw);
        raw->GetKernel()->SetCamera(LcNvCamera());
        raw->GetKernel()->SetViewer(LcNvViewer());
        raw->GetKernel()->SetWorldUpVector(LcLUnitVec3f(0.0, 1.0, 0.0));
        camera = ObjectOf(Get(vp.Get(), "Camera", kCamera, false));
        position = ObjectOf(InvokeName(camera.Get(), "Position", DISPATCH_PROPERTYGET));
        walker = ObjectOf(Get(vp.Get(), "Viewer", kViewer, false));
        up = ObjectOf(Get(vp.Get(), "WorldUpVector", kWorldUp, false));
        ASSERT_TRUE(camera && position && walker && up);
    }
    EXPECT_EQ(InvokeName(camera.Get(), "HeightField", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 513);
    EXPECT_EQ(InvokeName(position.Get(), "data2", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(walker.Get(), "Gravity", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).code, 513);
    EXPECT_EQ(InvokeName(up.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeName(camera.Get(), "Position", DISPATCH_PROPERTYGET).hr, E_FAIL);
}

TEST_F(ViewPointTest, CopiesCarryExactlyThePresentParts)
{
    tkNvViewPoint *raw = nullptr;
    LcAuPtr<IDispatch> vp = Standalone(&raw);
    raw->GetKernel()->SetFocalDistance(3.5);
    raw->GetKernel()->SetParadigm(LcNvViewPoint::eWALK);
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(vp.Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    EXPECT_EQ(R8(copy.Get(), "FocalDistance"), 3.5);
    EXPECT_EQ(InvokeName(copy.Get(), "Lighting", DISPATCH_PROPERTYGET).code, 511);
    ASSERT_EQ(InvokeName(copy.Get(), "FocalDistance", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).hr, S_OK);
    EXPECT_EQ(raw->GetKernel()->GetFocalDistance(), 3.5);
    // The first interface is answered too; its identifier is not the primary.
    IDispatch *base = nullptr;
    ASSERT_EQ(vp->QueryInterface(IID_ItkNvViewPoint, reinterpret_cast<void **>(&base)), S_OK);
    base->Release();
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(vp.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkNvViewPoint");
}

TEST_F(ViewPointTest, ObjectArgumentsOfAnotherClassOrThreadAnswer505)
{
    tkNvViewPoint *raw = nullptr;
    LcAuPtr<IDispatch> vp = Standalone(&raw);
    LcAuPtr<IDispatch> foreignCamera;
    std::thread([&] { foreignCamera = s.Own<tkNvCamera>(LcNvCamera()); }).join();
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(0, 0, 1));
    struct Case
    {
        const char *name;
        LcAuVariant arg;
    };
    const Case cases[] = {{"Camera", Dispatch(foreignCamera.Get())},
                          {"Camera", Dispatch(vp.Get())},
                          {"Camera", Dispatch(nullptr)},
                          {"WorldUpVector", Dispatch(vec.Get())},
                          {"Viewer", Dispatch(vec.Get())},
                          {"Viewer", Dispatch(nullptr)}};
    for (const Case &c : cases) {
        EXPECT_EQ(InvokeName(vp.Get(), c.name, DISPATCH_PROPERTYPUT, {c.arg}).code, 505) << c.name;
    }
    EXPECT_EQ(raw->GetKernel()->GetParts(), 0u);
}

TEST_F(ViewPointTest, LockCasesOfEveryMember)
{
    LcNvViewPoint held;
    held.SetCamera(LcNvCamera());
    held.SetViewer(LcNvViewer());
    held.SetWorldUpVector(LcLUnitVec3f(0.0, 1.0, 0.0));
    held.SetFocalDistance(1);
    held.SetLinearSpeed(1);
    held.SetAngularSpeed(1);
    held.SetParadigm(LcNvViewPoint::eEXAMINE);
    held.SetLighting(LcNvViewPoint::eLIGHTING_FULL);
    held.SetRenderStyle(LcNvViewPoint::eSHADED);
    const LcNvViewPoint before = held;
    LcAuPtr<IDispatch> cam = s.Own<tkNvCamera>(LcNvCamera()), walker = s.Own<tkNvViewer>(LcNvViewer()),
                       up = s.Own<tkLUnitVec3f>(LcLUnitVec3f(1.0, 0.0, 0.0));
    auto make = [&](const LcOcomLockRef &lock) { return s.Make<tkNvViewPoint>(&held, lock, false); };
    const std::vector<MemberCall> calls = {
        {"Lighting", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}, true},
        {"Lighting", DISPATCH_PROPERTYGET, {}, false},
        {"Paradigm", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(3)}, true},
        {"Paradigm", DISPATCH_PROPERTYGET, {}, false},
        {"RenderStyle", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}, true},
        {"RenderStyle", DISPATCH_PROPERTYGET, {}, false},
        {"Camera", DISPATCH_PROPERTYPUT, {Dispatch(cam.Get())}, true},
        {"Camera", DISPATCH_PROPERTYGET, {}, false},
        {"LinearSpeed", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}, true},
        {"LinearSpeed", DISPATCH_PROPERTYGET, {}, false},
        {"AngularSpeed", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}, true},
        {"AngularSpeed", DISPATCH_PROPERTYGET, {}, false},
        {"WorldUpVector", DISPATCH_PROPERTYPUT, {Dispatch(up.Get())}, true},
        {"WorldUpVector", DISPATCH_PROPERTYGET, {}, false},
        {"FocalDistance", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}, true},
        {"FocalDistance", DISPATCH_PROPERTYGET, {}, false},
        {"Viewer", DISPATCH_PROPERTYPUT, {Dispatch(walker.Get())}, true},
        {"Viewer", DISPATCH_PROPERTYGET, {}, false},
        {"IsParadigmCollisionDetectionAllowed", DISPATCH_METHOD, {}, false},
        {"IsParadigmGravityAllowed", DISPATCH_METHOD, {}, false},
        {"Copy", DISPATCH_METHOD, {}, false},
    };
    ExpectLockCases(s, make, calls);
    EXPECT_EQ(held, before);

    // Parts handed out under the read-only lock refuse writes too.
    LcAuPtr<IDispatch> ro = make(s.ReadOnly());
    LcAuPtr<IDispatch> roCamera = ObjectOf(InvokeName(ro.Get(), "Camera", DISPATCH_PROPERTYGET));
    EXPECT_EQ(InvokeName(roCamera.Get(), "AspectRatio", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(3)}).code,
              503);
    LcAuPtr<IDispatch> roWalker = ObjectOf(InvokeName(ro.Get(), "Viewer", DISPATCH_PROPERTYGET));
    EXPECT_EQ(InvokeName(roWalker.Get(), "Gravity", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}).code,
              503);
    EXPECT_EQ(held, before);

    LcNvViewer walkerHeld;
    ExpectLockCases(s,
                    [&](const LcOcomLockRef &lock) { return s.Make<tkNvViewer>(&walkerHeld, lock, false); },
                    {
                        {"Gravity", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}, true},
                        {"Gravity", DISPATCH_PROPERTYGET, {}, false},
                        {"CollisionDetection", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}, true},
                        {"CollisionDetection", DISPATCH_PROPERTYGET, {}, false},
                        {"AutoCrouch", DISPATCH_PROPERTYPUT, {LcAuVariant::Bool(true)}, true},
                        {"AutoCrouch", DISPATCH_PROPERTYGET, {}, false},
                        {"CameraMode", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1)}, true},
                        {"CameraMode", DISPATCH_PROPERTYGET, {}, false},
                        {"Copy", DISPATCH_METHOD, {}, false},
                    });
    EXPECT_EQ(walkerHeld, LcNvViewer());
}

TEST_F(ViewPointTest, AScriptSetsEveryPart)
{
    tkNvViewPoint *raw = nullptr;
    LcAuPtr<IDispatch> vp = Standalone(&raw);
    LcAuPtr<IDispatch> cam = s.Own<tkNvCamera>(LcNvCamera()), walker = s.Own<tkNvViewer>(LcNvViewer()),
                       up = s.Own<tkLUnitVec3f>(LcLUnitVec3f(0.0, 0.0, 1.0));
    RunLua({{"vp", vp.Get()}, {"cam", cam.Get()}, {"walker", walker.Get()}, {"up", up.Get()}}, R"(
        local absent = "<<Tarnwick Error - Element not present>>"
        assert(code_of(function() return vp.Camera end) == absent)
        assert(code_of(function() return vp.Lighting end) == absent)
        assert(code_of(function() return vp.Viewer end) == absent)
        assert(vp:IsParadigmGravityAllowed() == false)
        vp.Paradigm = 3
        assert(vp:IsParadigmGravityAllowed() == true and vp:IsParadigmCollisionDetectionAllowed() == true)
        vp.Paradigm = 4
        assert(vp:IsParadigmGravityAllowed() == false and vp:IsParadigmCollisionDetectionAllowed() == true)
        vp.Lighting = 2
        vp.RenderStyle = 4
        vp.LinearSpeed = 0.5
        vp.AngularSpeed = 0.25
        vp.FocalDistance = 12
        cam.HeightField = 0.5
        vp.Camera = cam
        vp.WorldUpVector = up
        walker.CameraMode = 1
        vp.Viewer = walker
        local c = vp.Camera
        assert(c.tkID == vp.Camera.tkID)
        assert(c.HeightField == 0.5)
        c.AspectRatio = 1.5
        local w = vp.Viewer
        assert(w.CameraMode == 1 and w.Gravity == false)
        w.Gravity = true
        assert(vp.Viewer.Gravity == true)
        assert(vp.WorldUpVector.data3 == 1)
        assert(vp.Lighting == 2 and vp.RenderStyle == 4 and vp.FocalDistance == 12)
    )");
    const LcNvViewPoint *k = raw->GetKernel();
    EXPECT_EQ(k->GetParts(),
              unsigned(LcNvViewPoint::eCAMERA | LcNvViewPoint::eVIEWER | LcNvViewPoint::eWORLD_UP_VECTOR |
                       LcNvViewPoint::eFOCAL_DISTANCE | LcNvViewPoint::eLINEAR_SPEED |
                       LcNvViewPoint::eANGULAR_SPEED | LcNvViewPoint::ePARADIGM | LcNvViewPoint::eLIGHTING |
                       LcNvViewPoint::eRENDER_STYLE));
    EXPECT_EQ(k->GetParadigm(), LcNvViewPoint::eFLY);
    EXPECT_EQ(k->GetCamera().GetAspectRatio(), 1.5);
    EXPECT_EQ(k->GetCamera().GetHeightField(), 0.5);
    EXPECT_EQ(k->GetViewer().GetCameraMode(), LcNvViewer::eTHIRD_PERSON);
    EXPECT_EQ(k->GetViewer().IsGravity(), 1);
    EXPECT_EQ(k->GetLinearSpeed(), 0.5);
    EXPECT_EQ(k->GetAngularSpeed(), 0.25);
}
