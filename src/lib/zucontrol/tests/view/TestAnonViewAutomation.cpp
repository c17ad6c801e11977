// Views without a name by automation: the cached viewpoint that follows a
// viewpoint put, the section planes as a new collection per call over the
// same planes, copies, everything a standalone view handed out letting go
// of it when it goes, refused arguments and the lock cases, from C++ and
// from Lua.
#include <thread>

#include "ViewTestKit.h"
#include "light/tkClippingPlaneColl.h"
#include "view/tkOpAnonView.h"

using namespace viewtest;

namespace
{
// Exercises an unnamed view's wrapper and the objects it hands out, checking each result against
// the kernel view that the wrapper holds. The fixture creates standalone views and fetches their
// viewpoint and section planes by id or by name. The viewpoint is one cached object per view,
// while each request for the planes gives a new collection over the same data. Both reach into the
// view's own storage, so they have to let go when the view is released, invalidated or bound to
// another kernel view.
constexpr DISPID kViewPoint = 0x60030000, kClippingPlanes = 0x60030002;

// The lock state is a fixture member and so outlives the wrappers declared in a test body, which
// are released while their locks still exist.
struct AnonViewTest : ::testing::Test
{
    ValueState s;

    // The wrapper takes ownership of the new kernel view. The optional raw pointer adds no
    // reference, so it is valid only as long as the caller keeps the returned smart pointer.
    LcAuPtr<IDispatch> Standalone(tkOpAnonView **raw = nullptr)
    {
        LcAuPtr<IDispatch> v = s.Make<tkOpAnonView>(tkOpAnonView::NewView(), s.Permanent(), true);
        // The downcast goes through the wrapper's own interface because the smart pointer holds
        // only an IDispatch.
        if (raw)
            *raw = static_cast<tkOpAnonView *>(static_cast<ItkOpAnonView *>(v.Get()));
        return v;
    }
    // A failed get is recorded but doesn't stop the test here, so callers assert on the returned
    // pointer where they depend on it.
    LcAuPtr<IDispatch> ViewPointOf(IDispatch *view, bool byName)
    {
        CallResult r = byName ? InvokeName(view, "ViewPoint", DISPATCH_PROPERTYGET)
                              : InvokeId(view, kViewPoint, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return ObjectOf(r);
    }
    // ClippingPlanes is called as a method although it reads like a property; ViewPoint above is a
    // real property get.
    LcAuPtr<IDispatch> PlanesOf(IDispatch *view, bool byName)
    {
        CallResult r = byName ? InvokeName(view, "ClippingPlanes", DISPATCH_METHOD)
                              : InvokeId(view, kClippingPlanes, DISPATCH_METHOD);
        EXPECT_EQ(r.hr, S_OK) << r.description;
        return ObjectOf(r);
    }
};
} // namespace

TEST_F(AnonViewTest, ViewPointIsCachedAndFollowsAViewPointPut)
{
    // Each round starts with a fresh view and swaps the routes, so both the get and the put are
    // covered by id and by name.
    for (bool byName : {false, true}) {
        tkOpAnonView *raw = nullptr;
        LcAuPtr<IDispatch> view = Standalone(&raw);
        // The two gets take opposite routes, so the pointer comparison below shows that both reach
        // one cached object.
        LcAuPtr<IDispatch> a = ViewPointOf(view.Get(), byName), b = ViewPointOf(view.Get(), !byName);
        ASSERT_TRUE(a);
        EXPECT_EQ(a.Get(), b.Get());
        // A new view's viewpoint has no part present.
        EXPECT_EQ(raw->GetKernel()->GetViewPoint().GetParts(), 0u);
        // 511 means that the viewpoint is alive but has no camera part. A viewpoint that had lost
        // its view would answer 513.
        EXPECT_EQ(InvokeName(a.Get(), "Camera", DISPATCH_PROPERTYGET).code, 511);

        // Put copies exactly the argument's parts; the cached object shows them.
        LcNvViewPoint given;
        given.SetFocalDistance(12.5);
        given.SetParadigm(LcNvViewPoint::eWALK);
        LcAuPtr<IDispatch> vp = s.Own<tkNvViewPoint>(given);
        CallResult put = byName
                             ? InvokeName(view.Get(), "ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(vp.Get())})
                             : InvokeId(view.Get(), kViewPoint, DISPATCH_PROPERTYPUT, {Dispatch(vp.Get())});
        ASSERT_EQ(put.hr, S_OK) << put.description;
        EXPECT_EQ(raw->GetKernel()->GetViewPoint(), given);
        // a was fetched before the put, so reading 12.5 through it shows that the cached object
        // follows the view's storage and doesn't keep a snapshot.
        EXPECT_EQ(R8(a.Get(), "FocalDistance"), 12.5);
        // The put must not replace the cached object, or a client still holding the earlier
        // pointer would be cut off from the view.
        EXPECT_EQ(ViewPointOf(view.Get(), byName).Get(), a.Get());
        // The argument stays independent.
        ASSERT_EQ(InvokeName(vp.Get(), "FocalDistance", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).hr, S_OK);
        EXPECT_EQ(R8(a.Get(), "FocalDistance"), 12.5);
        // Writes through the cached viewpoint change the view.
        ASSERT_EQ(InvokeName(a.Get(), "LinearSpeed", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(3)}).hr, S_OK);
        EXPECT_EQ(raw->GetKernel()->GetViewPoint().GetLinearSpeed(), 3);

        // A viewpoint with no part leaves none.
        LcAuPtr<IDispatch> empty = s.Own<tkNvViewPoint>(LcNvViewPoint());
        // By now the view has a focal distance, a paradigm and a linear speed. Putting an empty
        // viewpoint must bring the part mask to 0, so a put replaces the contents and doesn't
        // merge into them.
        ASSERT_EQ(InvokeName(view.Get(), "ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(empty.Get())}).hr,
                  S_OK);
        EXPECT_EQ(raw->GetKernel()->GetViewPoint().GetParts(), 0u);
        EXPECT_EQ(InvokeName(a.Get(), "FocalDistance", DISPATCH_PROPERTYGET).code, 511);
        // Its own viewpoint put back onto itself keeps it.
        raw->GetKernel()->EditViewPoint()->SetAngularSpeed(0.5);
        // Source and target are the same storage here. A put that cleared the target before
        // reading the argument would lose the 0.5.
        ASSERT_EQ(InvokeName(view.Get(), "ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(a.Get())}).hr, S_OK);
        EXPECT_EQ(raw->GetKernel()->GetViewPoint().GetAngularSpeed(), 0.5);
    }
}

TEST_F(AnonViewTest, ClippingPlanesIsANewCollectionOverTheSamePlanes)
{
    tkOpAnonView *raw = nullptr;
    LcAuPtr<IDispatch> view = Standalone(&raw);
    LcAuPtr<IDispatch> first = PlanesOf(view.Get(), false), second = PlanesOf(view.Get(), true);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.Get(), second.Get());
    // The expected count is read from the kernel, so the comparison doesn't depend on how many
    // planes a new view starts with.
    const int planes = raw->GetKernel()->GetClipPlanes().Size();
    EXPECT_EQ(InvokeName(first.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, planes);
    EXPECT_EQ(InvokeName(second.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, planes);
    LcAuPtr<IDispatch> p1 =
        ObjectOf(InvokeName(first.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    LcAuPtr<IDispatch> p2 =
        ObjectOf(InvokeName(second.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
    ASSERT_TRUE(p1 && p2);
    // Equal ids show that the two collections, though separate objects, lead to the same kernel
    // plane and not to copies of it.
    EXPECT_EQ(InvokeName(p1.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal,
              InvokeName(p2.Get(), "tkID", DISPATCH_PROPERTYGET).value.lVal);
    // A plane created through one is the view's own.
    ASSERT_EQ(InvokeName(first.Get(), "CreatePlane", DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    EXPECT_EQ(raw->GetKernel()->GetClipPlanes().Size(), 2);
    // A collection fetched after the change must agree with the kernel too, so the new plane isn't
    // private to the collection that created it.
    EXPECT_EQ(InvokeName(PlanesOf(view.Get(), false).Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 2);
}

TEST_F(AnonViewTest, CopiesAreStandaloneAndIndependent)
{
    tkOpAnonView *raw = nullptr;
    LcAuPtr<IDispatch> view = Standalone(&raw);
    // The view gets some content first. Otherwise the equality check below could pass with a copy
    // that is merely a new, empty view.
    raw->GetKernel()->EditViewPoint()->SetFocalDistance(4);
    raw->GetKernel()->EditClipPlanes()->Edit(1);
    LcAuPtr<IDispatch> copy = ObjectOf(InvokeName(view.Get(), "Copy", DISPATCH_METHOD));
    ASSERT_TRUE(copy);
    EXPECT_EQ(LcAuNarrowBstr(InvokeName(copy.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOpAnonView");
    EXPECT_EQ(InvokeName(copy.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // The pointers must differ before the values are compared, or the equality check would compare
    // the view with itself.
    const LcOpAnonView *theirs = tkOpAnonView::Unwrap(copy.Get(), true);
    ASSERT_NE(theirs, raw->GetKernel());
    EXPECT_EQ(*theirs, *raw->GetKernel());
    // Writing 9 through the copy's viewpoint must leave the original at 4, so the nested viewpoint
    // is copied as well and not shared.
    ASSERT_EQ(InvokeName(ViewPointOf(copy.Get(), true).Get(), "FocalDistance", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::R8(9)})
                  .hr,
              S_OK);
    EXPECT_EQ(raw->GetKernel()->GetViewPoint().GetFocalDistance(), 4);
}

TEST_F(AnonViewTest, WhatAStandaloneViewHandedOutLetsGoOfItWhenItGoes)
{
    // Keeps a reference to each object taken from a view, at several depths: the position lies in
    // the camera, the camera in the viewpoint, and the plane in the collection.
    struct Handed
    {
        LcAuPtr<IDispatch> viewpoint, camera, position, planes, plane;
    };
    auto handOut = [&](IDispatch *view) {
        tkOpAnonView *raw = static_cast<tkOpAnonView *>(static_cast<ItkOpAnonView *>(view));
        // A new view has no camera part, so one is set before the gets; otherwise Camera would
        // answer 511 and there would be no position to hand out.
        raw->GetKernel()->EditViewPoint()->SetCamera(LcNvCamera());
        Handed h;
        h.viewpoint = ViewPointOf(view, false);
        h.camera = ObjectOf(InvokeName(h.viewpoint.Get(), "Camera", DISPATCH_PROPERTYGET));
        h.position = ObjectOf(InvokeName(h.camera.Get(), "Position", DISPATCH_PROPERTYGET));
        h.planes = PlanesOf(view, false);
        h.plane = ObjectOf(InvokeName(h.planes.Get(), "Item", DISPATCH_PROPERTYGET, {LcAuVariant::I4(1)}));
        EXPECT_TRUE(h.viewpoint && h.camera && h.position && h.planes && h.plane);
        return h;
    };
    // Letting go doesn't look the same everywhere. Most members answer 513, but Count still
    // succeeds with 0 and tkInvalidated answers true, so those two are checked by value and not by
    // error code.
    auto expectLetGo = [&](const Handed &h) {
        EXPECT_EQ(InvokeName(h.viewpoint.Get(), "Paradigm", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(3)}).code,
                  513);
        EXPECT_EQ(InvokeName(h.camera.Get(), "AspectRatio", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(h.position.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(h.planes.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
        EXPECT_EQ(InvokeName(h.planes.Get(), "CreatePlane", DISPATCH_METHOD, {LcAuVariant::I4(2)}).code, 513);
        EXPECT_EQ(InvokeName(h.planes.Get(), "CurrentPlane", DISPATCH_PROPERTYGET).code, 513);
        EXPECT_EQ(InvokeName(h.plane.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal,
                  VARIANT_TRUE);
    };
    // Released.
    Handed released;
    {
        // The end of this scope drops the test's reference to the view. The five objects in
        // released stay alive, but they must neither keep the view going nor touch its kernel data
        // afterwards.
        LcAuPtr<IDispatch> view = Standalone();
        released = handOut(view.Get());
    }
    expectLetGo(released);
    // Invalidated.
    LcAuPtr<IDispatch> view = Standalone();
    Handed invalidated = handOut(view.Get());
    ASSERT_EQ(InvokeName(view.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    expectLetGo(invalidated);
    // On a detached view ViewPoint fails with plain E_FAIL, while ClippingPlanes reports 513. A
    // view that is stale only through its lock behaves differently, as the lock test shows.
    EXPECT_EQ(InvokeName(view.Get(), "ViewPoint", DISPATCH_PROPERTYGET).hr, E_FAIL);
    EXPECT_EQ(InvokeName(view.Get(), "ClippingPlanes", DISPATCH_METHOD).code, 513);
    // Bound to another view.
    LcAuPtr<IDispatch> rebound = Standalone();
    // Here the wrapper itself survives and only its kernel view is exchanged. Objects handed out
    // earlier belong to the old view and must let go, even though the same wrapper goes on serving
    // the new one.
    Handed before = handOut(rebound.Get());
    static_cast<tkOpAnonView *>(static_cast<ItkOpAnonView *>(rebound.Get()))
        ->Attach(tkOpAnonView::NewView(), s.Permanent(), true);
    expectLetGo(before);
    EXPECT_EQ(InvokeName(PlanesOf(rebound.Get(), true).Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 1);

    // Asking again and again keeps only the collections someone holds.
    LcAuPtr<IDispatch> many = Standalone();
    // This collection stays referenced while the hundred fetched in the loop die at once as
    // temporaries. Their passing must not make the view lose track of the one still held.
    LcAuPtr<IDispatch> kept = PlanesOf(many.Get(), false);
    for (int i = 0; i < 100; ++i)
        PlanesOf(many.Get(), true);
    // Assigning an empty pointer releases the view. The held collection must then report 0 planes,
    // which shows that it was still being notified.
    many = LcAuPtr<IDispatch>();
    EXPECT_EQ(InvokeName(kept.Get(), "Count", DISPATCH_PROPERTYGET).value.lVal, 0);
}

TEST_F(AnonViewTest, ArgumentsOfAnotherClassOrThreadAnswer505)
{
    tkOpAnonView *raw = nullptr;
    LcAuPtr<IDispatch> view = Standalone(&raw);
    LcAuPtr<IDispatch> foreign;
    // The wrapper has the right class but is created on another thread, which alone must get it
    // refused. join makes sure that foreign is set before it is used.
    std::thread([&] { foreign = s.Own<tkNvViewPoint>(LcNvViewPoint()); }).join();
    LcAuPtr<IDispatch> camera = s.Own<tkNvCamera>(LcNvCamera());
    // Gives the view one recognisable part, so that a refused put which still changed something
    // would show in the final part mask.
    raw->GetKernel()->EditViewPoint()->SetFocalDistance(2);
    for (IDispatch *arg : {foreign.Get(), camera.Get(), view.Get()}) {
        EXPECT_EQ(InvokeName(view.Get(), "ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(arg)}).code, 505);
    }
    ItkOpAnonView *direct = static_cast<ItkOpAnonView *>(view.Get());
    // Calling the interface directly bypasses Invoke, so the error arrives as the method's own
    // HRESULT and not wrapped in DISP_E_EXCEPTION.
    EXPECT_EQ(direct->put_ViewPoint(nullptr), kErrorResult);
    // After four refused puts the mask must hold the focal distance flag and nothing else.
    EXPECT_EQ(raw->GetKernel()->GetViewPoint().GetParts(), unsigned(LcNvViewPoint::eFOCAL_DISTANCE));
}

TEST_F(AnonViewTest, LockCasesOfEveryMember)
{
    LcOpAnonView held;
    held.EditViewPoint()->SetFocalDistance(1);
    const LcOpAnonView before = held;
    LcAuPtr<IDispatch> vp = s.Own<tkNvViewPoint>(LcNvViewPoint());
    // The lambda builds a new view over held for whichever lock it is given. In the table the last
    // field is true for the put alone, the one entry that writes. Its argument is an empty
    // viewpoint, so a put that got through would remove held's focal distance and break the
    // comparison below.
    ExpectLockCases(s, [&](const LcOcomLockRef &lock) { return s.Make<tkOpAnonView>(&held, lock, false); },
                    {
                        {"ViewPoint", DISPATCH_PROPERTYPUT, {Dispatch(vp.Get())}, true},
                        {"ClippingPlanes", DISPATCH_METHOD, {}, false},
                        {"Copy", DISPATCH_METHOD, {}, false},
                    });
    EXPECT_EQ(held, before);
    // The viewpoint and the planes handed out under the read-only lock
    // refuse writes too.
    LcAuPtr<IDispatch> ro = s.Make<tkOpAnonView>(&held, s.ReadOnly(), false);
    // The viewpoint object is never given a lock by the test; its 503 shows that it works under
    // the lock of the view that handed it out.
    EXPECT_EQ(InvokeName(ViewPointOf(ro.Get(), false).Get(), "FocalDistance", DISPATCH_PROPERTYPUT,
                         {LcAuVariant::R8(5)})
                  .code,
              503);
    EXPECT_EQ(
        InvokeName(PlanesOf(ro.Get(), true).Get(), "CreatePlane", DISPATCH_METHOD, {LcAuVariant::I4(2)}).code,
        503);
    EXPECT_EQ(held, before);
    // A stale view still hands out its viewpoint; that answers 513.
    LcAuPtr<IDispatch> stale = s.Make<tkOpAnonView>(&held, s.Writable(), false);
    s.state.NewDocument();
    // The get itself succeeds because the view is still attached and only its lock is stale. The
    // failure appears one step later, when a member of the viewpoint is used.
    CallResult got = InvokeName(stale.Get(), "ViewPoint", DISPATCH_PROPERTYGET);
    ASSERT_EQ(got.hr, S_OK);
    EXPECT_EQ(InvokeName(ObjectOf(got).Get(), "FocalDistance", DISPATCH_PROPERTYGET).code, 513);
}

TEST_F(AnonViewTest, AScriptSetsTheViewpointAndThePlanes)
{
    tkOpAnonView *raw = nullptr;
    LcAuPtr<IDispatch> view = Standalone(&raw);
    LcAuPtr<IDispatch> vp = s.Own<tkNvViewPoint>(LcNvViewPoint()), cam = s.Own<tkNvCamera>(LcNvCamera());
    // HeightField is set on cam before cam goes into vp, and vp is complete before it goes into
    // the view, since each put copies what is there at that moment. The later AspectRatio write
    // goes through the view's own viewpoint and so must reach the kernel.
    RunLua({{"view", view.Get()}, {"vp", vp.Get()}, {"cam", cam.Get()}}, R"(
        assert(view.ObjectName == "tkOpAnonView")
        local absent = "<<Tarnwick Error - Element not present>>"
        assert(code_of(function() return view.ViewPoint.Camera end) == absent)
        cam.HeightField = 0.25
        vp.Camera = cam
        vp.Paradigm = 2
        view.ViewPoint = vp
        assert(view.ViewPoint.Camera.HeightField == 0.25)
        view.ViewPoint.Camera.AspectRatio = 2
        local planes = view:ClippingPlanes()
        planes:CreatePlane(2)
        assert(view:ClippingPlanes().Count == 2)
        assert(code_of(function() view.ViewPoint = cam end) == "<<Tarnwick Error - Invalid object>>")
    )");
    // Reads the kernel directly once the script has ended, so the values don't rest on the
    // wrappers alone. It also shows that the refused put of cam, the script's last step, left the
    // viewpoint intact.
    const LcOpAnonView *k = raw->GetKernel();
    EXPECT_EQ(k->GetViewPoint().GetParadigm(), LcNvViewPoint::eEXAMINE);
    EXPECT_EQ(k->GetViewPoint().GetCamera().GetHeightField(), 0.25);
    EXPECT_EQ(k->GetViewPoint().GetCamera().GetAspectRatio(), 2);
    EXPECT_EQ(k->GetClipPlanes().Size(), 2);
}
