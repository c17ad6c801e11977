// Clip planes and the clipping-plane collection as automation objects over a
// real review: every member through Invoke by id and by name and through
// Lua, the live plane value, copies that outlive the scene, the locks (503,
// 504, 513), the collection's removal rules, the current plane and range,
// planes beyond the six a set holds refused without creating any, wrappers
// of removed planes detached, and an enabled plane cutting the off-screen
// picture.
#include <thread>

#include "LightTestKit.h"
#include "light/tkClippingPlaneColl.h"
#include "standard/LcOpCurrentViewElement.h"
#include "values/tkLBox3f.h"

namespace
{

using lighttest::Bool;
using lighttest::GetBool;
using lighttest::GetI4;
using lighttest::GetObj;
using lighttest::GetR8;
using lighttest::Item;
using lighttest::Triple;
using Vec = std::vector<double>;

// A property's get and put share one id, and the flags passed with it choose the accessor. The
// tests mix these ids with member names so that both ways into Invoke are exercised.
constexpr DISPID kAlignment = 0x60030000, kEnabled = 0x60030002, kPlane = 0x60030004,
                 kBaseDistance = 0x60030006;
// These ids belong to the collection and overlap those of a plane: 0x60030000 is CreatePlane here
// but Alignment there. An id is meaningful only together with the object it is sent to, so keep
// the two groups apart when adding calls.
constexpr DISPID kCreatePlane = 0x60030000, kCurrentPlane = 0x60030001, kLinked = 0x60030003,
                 kSetRange = 0x60030005, kGetRange = 0x60030006;
// Remove sits in another id block than the members above, and so does Clear, which the table of
// writes below gives as 0x60020005.
constexpr DISPID kRemove = 0x60020006;

// The fixture looks at one set of planes from two sides: Planes() wraps it in automation objects
// and Set() reaches the kernel records directly. A test can so write through one side and check
// through the other.
class ClipPlanes : public lighttest::Review
{
protected:
    // A collection over the test view's planes under `lock` (the writable
    // lock unless told).
    LcAuPtr<IDispatch> Planes(const LcOcomLockRef *lock = nullptr)
    {
        // Starts as a failure, so a Make that returned without reporting on its fill would fail
        // the check below.
        HRESULT fill = E_FAIL;
        LcAuPtr<IDispatch> c =
            tkClippingPlaneColl::Make(m_view.EditClipPlanes(), lock ? *lock : Locks().GetWritable(), &fill);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can stand only in functions
        // returning void.
        EXPECT_EQ(fill, S_OK);
        return c;
    }
    // Direct access to the kernel set, past the wrappers and their locks. It lets a test prepare
    // planes and read results even while the automation members are refused.
    LcOaClipPlaneSet &Set() { return *m_view.EditClipPlanes(); }
    // Gives the planes base distances 1, 2, 3 … to tell them apart.
    void MakePlanes(int n)
    {
        // A new set holds one plane, so Edit(i) is relied on to create the planes beyond it:
        // MakePlanes(3) ends with distances 1, 2, 3. The loop takes no plane away, so a test that
        // needs exactly n must start from a set with no more than n.
        for (int i = 0; i < n; ++i)
            Set().Edit(i)->m_distance = i + 1;
    }
    std::vector<double> Distances()
    {
        // Read from the kernel set instead of the collection, so a stale collection cannot hide a
        // wrong order. After removing the second of three planes this gives {1, 3}.
        std::vector<double> d;
        for (int i = 0; i < Set().Size(); ++i)
            d.push_back(Set().Get(i)->m_distance);
        return d;
    }
    // Wraps a heap copy of the value in an automation object of class T, which must offer
    // KernelType, CreateInstance and Attach. The test keeps no pointer to the copy; the wrapper
    // holds it.
    template <class T>
    LcAuPtr<IDispatch> Own(const typename T::KernelType &value)
    {
        T *w = nullptr;
        EXPECT_EQ(T::CreateInstance(&w), S_OK);
        // The permanent lock keeps such values usable after Open() replaces the scene, which the
        // test of the outliving copy needs for its arguments.
        w->Attach(new typename T::KernelType(value), Locks().GetPermanent(), true);
        return LcAuPtr<IDispatch>::Adopt(static_cast<IDispatch *>(w));
    }
    LcAuPtr<IDispatch> Plane(double x, double y, double z, double d)
    {
        // Normal and distance travel in one record: Plane(1, 0, 0, -4) put into a member reads
        // back as normal[0] 1 and distance -4.
        return Own<tkLPlane3f>(LcLPlane3f(LcLUnitVec3f(x, y, z), d));
    }
    // Another holder keeps the current view's element, so a lock on it is
    // refused; answers the holder's kernel lock.
    LcOpLock *HoldCurrentView(lighttest::Holder *holder)
    {
        // A null answer means the element is already taken, which one test uses to prove that no
        // lock was left behind. A lock obtained here has to be handed to m_kernel->Unlock, or
        // later writes in the test keep answering 504.
        return m_kernel->Lock(ElementClass(LcOpCurrentViewElement::kClassName), LcOpPluginEnum::eACCESS_WRITE,
                              holder, 0);
    }
    LcOcomLockRef ViewLock()
    {
        // Names the same element as HoldCurrentView, so a collection made under this reference
        // competes with the holder for it.
        return LcOcomLockRef(ElementClass(LcOpCurrentViewElement::kClassName), m_kernel.get(), 0);
    }

    // The view belongs to the fixture and not to the scene, so its planes can still be read
    // through Set() after Open(), when the collection over them answers 513. gtest builds a new
    // fixture for each test, so a test begins with an untouched set.
    LcOpAnonView m_view;
};

TEST_F(ClipPlanes, PlaneMembersByIdNameAndLua)
{
    MakePlanes(2);
    LcAuPtr<IDispatch> coll = Planes();
    LcAuPtr<IDispatch> p = Item(coll.Get(), 2);
    // Items count from 1 and the set from 0, so item 2 is record 1. The reference stays good
    // because nothing in this test adds or removes a plane.
    LcOaClipPlane &k = *Set().Edit(1);

    // Alignment: any value is stored and read back as it stands.
    for (std::int32_t a : {42, -1, 0, 99, 7}) {
        // Written by id, checked in the record, then read by name, so a fault in one route cannot
        // cancel itself out in the other.
        ASSERT_EQ(InvokeId(p.Get(), kAlignment, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(a)}).hr, S_OK);
        EXPECT_EQ(static_cast<std::int32_t>(k.m_alignment), a);
        EXPECT_EQ(GetI4(p.Get(), "Alignment"), a);
    }
    // Enabled takes VARIANT_TRUE only; 1 disables.
    struct Case
    {
        // VARIANT_BOOL is a 16-bit integer whose true value is -1, so 1 is a different value from
        // VARIANT_TRUE.
        VARIANT_BOOL put;
        int enabled;
    };
    // Each disabling value follows an enabling one: the record goes 1, 0, 1, 0. A put that did
    // nothing would leave the 1 in place and be noticed.
    for (Case c : {Case{VARIANT_TRUE, 1}, Case{1, 0}, Case{VARIANT_TRUE, 1}, Case{VARIANT_FALSE, 0}}) {
        ASSERT_EQ(InvokeName(p.Get(), "Enabled", DISPATCH_PROPERTYPUT, {Bool(c.put)}).hr, S_OK);
        EXPECT_EQ(k.m_enabled, c.enabled) << c.put;
        // The getter must turn the record's 1 into VARIANT_TRUE, which is -1; passing the stored
        // number straight on would fail here.
        EXPECT_EQ(InvokeId(p.Get(), kEnabled, DISPATCH_PROPERTYGET).value.boolVal,
                  c.enabled ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // BaseDistance.
    for (double d : {0.0, -2.5, 1e300}) {
        // Zero, a negative and a huge distance pass unchanged. 1e300 does not fit a float, so it
        // also shows that the value stays a double all the way.
        ASSERT_EQ(InvokeId(p.Get(), kBaseDistance, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(d)}).hr, S_OK);
        EXPECT_EQ(k.m_distance, d);
        EXPECT_EQ(GetR8(p.Get(), "BaseDistance"), d);
    }

    // Plane get: one live view, handed out again, writing the record; the
    // collection's next fill shows the change.
    LcAuPtr<IDispatch> view = GetObj(p.Get(), kPlane);
    // Fatal, because the lines below call through this pointer.
    ASSERT_TRUE(view);
    // Pointer equality: fetching by name hands out the very object fetched by id, not a second
    // wrapper over the same plane.
    EXPECT_EQ(GetObj(p.Get(), "Plane").Get(), view.Get());
    LcAuPtr<IDispatch> normal = Own<tkLUnitVec3f>(LcLUnitVec3f(0, 0, 1));
    // SetValue on the view reaches the record with no put of Plane, which is what makes the view
    // live.
    ASSERT_EQ(
        InvokeName(view.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(normal.Get()), LcAuVariant::R8(2.75)})
            .hr,
        S_OK);
    EXPECT_EQ(k.m_plane.GetDistance(), 2.75);
    EXPECT_EQ(k.m_plane.GetNormal()[2], 1);
    // A second collection with its own fill over the same set. The temporary collection goes at
    // the end of the statement, while the item is kept by its own reference.
    LcAuPtr<IDispatch> again = Item(Planes().Get(), 2);
    // The answer is read as a long, so 2.75 comes back as 2. The fraction is dropped; rounding
    // would have given 3.
    EXPECT_EQ(InvokeName(GetObj(again.Get(), "Plane").Get(), "distance", DISPATCH_METHOD).value.lVal, 2);

    // Plane put copies the plane given; another kind is refused.
    LcAuPtr<IDispatch> given = Plane(1, 0, 0, -4);
    ASSERT_EQ(InvokeId(p.Get(), kPlane, DISPATCH_PROPERTYPUT, {Dispatch(given.Get())}).hr, S_OK);
    EXPECT_EQ(k.m_plane.GetDistance(), -4);
    EXPECT_EQ(k.m_plane.GetNormal()[0], 1);
    // Changes the source after the put. The record keeps -4, so it shares nothing with the object
    // it was set from.
    ASSERT_EQ(
        InvokeName(given.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(normal.Get()), LcAuVariant::R8(9)}).hr,
        S_OK);
    EXPECT_EQ(k.m_plane.GetDistance(), -4);
    // A genuine automation object of the wrong kind, so the 505 comes from the test of the kind
    // and not from a missing argument.
    LcAuPtr<IDispatch> box = Own<tkLBox3f>(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)));
    EXPECT_EQ(InvokeName(p.Get(), "Plane", DISPATCH_PROPERTYPUT, {Dispatch(box.Get())}).code, 505);
    // Called on the interface itself, so the bare HRESULT of a null plane is seen and not one that
    // went through Invoke.
    EXPECT_EQ(static_cast<ItkOaClipPlane *>(p.Get())->put_Plane(nullptr), LcOcomErr::kResultBase);
    // A plane made on another thread is not this thread's to read.
    LcAuPtr<IDispatch> foreign;
    // Joined at once, so foreign is written and read without overlap and the creating thread is
    // the one thing that differs. Its distance of 100 would stand out if the put took it.
    std::thread([&] { foreign = Plane(0, 1, 0, 100); }).join();
    EXPECT_EQ(InvokeName(p.Get(), "Plane", DISPATCH_PROPERTYPUT, {Dispatch(foreign.Get())}).code, 505);
    // One check for the three refusals above: the box, the null and the foreign plane left -4 in
    // place.
    EXPECT_EQ(k.m_plane.GetDistance(), -4);

    EXPECT_EQ(LcAuNarrowBstr(InvokeName(p.Get(), "ObjectName", DISPATCH_PROPERTYGET).value.bstrVal),
              "tkOaClipPlane");
    // The script starts with q at distance 9, set after the earlier put had copied -4, so reading
    // 9 shows that a new copy was taken. BaseDistance is 0.5 before Copy, and raising the copy to
    // 8 must not reach p.
    RunLua({{"p", p.Get()}, {"q", given.Get()}, {"box", box.Get()}}, R"(
        p.Alignment = 3
        assert(p.Alignment == 3)
        p.Enabled = true
        assert(p.Enabled == true)
        p.BaseDistance = 0.5
        assert(p.BaseDistance == 0.5)
        p.Plane = q
        assert(p.Plane:distance() == 9)
        assert(code_of(function() p.Plane = box end) == '<<Tarnwick Error - Invalid object>>')
        local c = p:Copy()
        assert(c.ObjectName == 'tkOaClipPlane' and c.tkOwn == true and c.BaseDistance == 0.5)
        c.BaseDistance = 8
        assert(p.BaseDistance == 0.5)
    )");
    // The 3 stored by the script is the enumerator eFRONT in the kernel, so automation callers
    // pass the kernel's own numbers.
    EXPECT_EQ(k.m_alignment, LcOaClipPlane::eFRONT);
    EXPECT_EQ(k.m_enabled, 1);
    EXPECT_EQ(k.m_distance, 0.5);
    EXPECT_EQ(k.m_plane.GetDistance(), 9);
}

TEST_F(ClipPlanes, ACopyOutlivesTheSceneWhileTheCollectionPlaneAnswers513)
{
    LcAuPtr<IDispatch> coll = Planes();
    LcAuPtr<IDispatch> p = Item(coll.Get(), 1);
    // Set before Copy, so that 6 marks the copied state when it is read again after the scene is
    // gone.
    ASSERT_EQ(InvokeName(p.Get(), "BaseDistance", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(6)}).hr, S_OK);
    LcAuPtr<IDispatch> copy = GetObj(p.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_TRUE(copy);
    // Both plane views have to be fetched before Open(), since the collection's plane hands out
    // nothing once it answers 513.
    LcAuPtr<IDispatch> copyPlane = GetObj(copy.Get(), "Plane");
    LcAuPtr<IDispatch> view = GetObj(p.Get(), "Plane");

    ASSERT_EQ(Open() & 0xffc0, 0);

    // tkInvalidated still answers on a dead wrapper, so a client can ask it before touching
    // members that would give 513.
    EXPECT_EQ(GetBool(p.Get(), "tkInvalidated"), VARIANT_TRUE);
    EXPECT_EQ(InvokeId(p.Get(), kBaseDistance, DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeId(p.Get(), kEnabled, DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}).code, 513);
    EXPECT_EQ(InvokeName(p.Get(), "Copy", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(view.Get(), "distance", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeName(coll.Get(), "Count", DISPATCH_PROPERTYGET).code, 513);
    // The record itself still exists in m_view, which shows that the refused Enabled put did not
    // reach it.
    EXPECT_EQ(Set().Get(0)->m_enabled, 0);

    EXPECT_EQ(GetR8(copy.Get(), "BaseDistance"), 6);
    ASSERT_EQ(InvokeId(copy.Get(), kEnabled, DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}).hr, S_OK);
    EXPECT_EQ(GetBool(copy.Get(), "Enabled"), VARIANT_TRUE);
    LcAuPtr<IDispatch> n = Own<tkLUnitVec3f>(LcLUnitVec3f(1, 0, 0));
    // This view was also taken before the scene changed, yet it writes: its life hangs on the copy
    // and not on the scene.
    EXPECT_EQ(
        InvokeName(copyPlane.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(n.Get()), LcAuVariant::R8(3)}).hr,
        S_OK);
    EXPECT_EQ(Set().Get(0)->m_plane.GetDistance(), 0); // the copy is its own
}

TEST_F(ClipPlanes, WritesAnswer503And504AndAFreedPlaneDetachesItsView)
{
    // Two planes, because the writes below go to item 2 and select, create and remove by number.
    MakePlanes(2);
    const LcOcomLockRef ro = Locks().GetReadOnly();
    LcAuPtr<IDispatch> roColl = Planes(&ro);
    LcOcomLockRef element = ViewLock();
    // Two collections now share one set and differ only in their lock, so a difference in the
    // answers can come from nothing else.
    LcAuPtr<IDispatch> viewColl = Planes(&element);
    LcAuPtr<IDispatch> box = Own<tkLBox3f>(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)));
    LcAuPtr<IDispatch> plane = Plane(0, 0, 1, 1);
    struct Write
    {
        // Picks the target of a row out of a collection and one of its planes, so one table can be
        // replayed against both collections. The lambdas below capture nothing, which lets them
        // convert to this plain function pointer.
        IDispatch *(*on)(IDispatch *coll, IDispatch *plane);
        DISPID id;
        std::uint16_t flags;
        std::vector<LcAuVariant> args;
    };
    auto onPlane = [](IDispatch *, IDispatch *p) { return p; };
    auto onColl = [](IDispatch *c, IDispatch *) { return c; };
    // The arguments are ones the members would accept: CreatePlane(3) would add to the two planes
    // and Remove(1) would take one away. The codes below therefore speak of the lock and not of a
    // bad argument.
    const std::vector<Write> writes = {
        {onPlane, kAlignment, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)}},
        {onPlane, kEnabled, DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}},
        {onPlane, kPlane, DISPATCH_PROPERTYPUT, {Dispatch(plane.Get())}},
        {onPlane, kBaseDistance, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}},
        {onColl, kCreatePlane, DISPATCH_METHOD, {LcAuVariant::I4(3)}},
        {onColl, kCurrentPlane, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(2)}},
        {onColl, kLinked, DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}},
        {onColl, kSetRange, DISPATCH_METHOD, {Dispatch(box.Get())}},
        {onColl, kRemove, DISPATCH_METHOD, {LcAuVariant::I4(1)}},
        {onColl, 0x60020005 /* Clear */, DISPATCH_METHOD, {}},
    };
    // A copy of the whole set by value, so a single comparison covers the planes together with
    // what else the set's equality looks at.
    const LcOaClipPlaneSet before = Set();
    LcAuPtr<IDispatch> roPlane = Item(roColl.Get(), 2);
    // Remove and Clear can share a loop with the plane members because they are refused. Had one
    // gone through, the wrapper used by the other rows might be detached.
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(w.on(roColl.Get(), roPlane.Get()), w.id, w.flags, w.args).code, 503) << w.id;
    // The plane's view is bound by the same read-only lock, so it offers no way round the refused
    // put of Plane.
    EXPECT_EQ(InvokeName(GetObj(roPlane.Get(), "Plane").Get(), "SetValue", DISPATCH_METHOD,
                         {Dispatch(Own<tkLUnitVec3f>(LcLUnitVec3f(1, 0, 0)).Get()), LcAuVariant::R8(1)})
                  .code,
              503);
    EXPECT_EQ(GetBool(roColl.Get(), "ReadOnly"), VARIANT_TRUE);
    EXPECT_TRUE(Set() == before);

    lighttest::Holder holder;
    LcOpLock *held = HoldCurrentView(&holder);
    // Fatal, since without the competing lock the writes would succeed and change the set.
    ASSERT_NE(held, nullptr);
    // Fetched while the element is held elsewhere: reading the collection does not need the
    // element.
    LcAuPtr<IDispatch> lockedPlane = Item(viewColl.Get(), 2);
    // 504 and not 503: this collection may write, but cannot get the element at the moment.
    for (const Write &w : writes)
        EXPECT_EQ(InvokeId(w.on(viewColl.Get(), lockedPlane.Get()), w.id, w.flags, w.args).code, 504) << w.id;
    EXPECT_TRUE(Set() == before);
    m_kernel->Unlock(held);
    // With the element free the same writes go through.
    EXPECT_EQ(InvokeId(lockedPlane.Get(), kBaseDistance, DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).hr,
              S_OK);
    EXPECT_EQ(Set().Get(1)->m_distance, 5);
    EXPECT_EQ(InvokeId(viewColl.Get(), kLinked, DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}).hr, S_OK);
    EXPECT_EQ(Set().IsLinked(), 1);

    // A standalone plane frees its record with its last reference, and the
    // view of its plane is detached (ASan would see a use of the record).
    LcAuPtr<IDispatch> orphan;
    {
        // The inner block ends the last reference to the plane while orphan still holds the view,
        // which does not keep the record alive.
        LcAuPtr<IDispatch> standalone = tkOaClipPlane::NewStandalone(Locks().GetPermanent());
        EXPECT_EQ(GetBool(standalone.Get(), "Enabled"), VARIANT_FALSE);
        orphan = GetObj(standalone.Get(), "Plane");
        LcAuPtr<IDispatch> n = GetObj(orphan.Get(), "GetNormal", DISPATCH_METHOD);
        EXPECT_EQ(Triple(n.Get()), (Vec{0, 1, 0}));
    }
    EXPECT_EQ(InvokeName(orphan.Get(), "distance", DISPATCH_METHOD).code, 513);
    EXPECT_EQ(GetBool(orphan.Get(), "tkInvalidated"), VARIANT_TRUE);
}

TEST_F(ClipPlanes, RemoveAndClearHoldTheKernelLockOnceAndGiveItBack)
{
    // Three planes serve the whole sequence: Remove(2) leaves two, Clear leaves one, and the
    // second Remove(2) is then out of range.
    MakePlanes(3);
    LcOcomLockRef element = ViewLock();
    LcAuPtr<IDispatch> coll = Planes(&element);
    lighttest::Watcher watcher;
    // Notify access exists beside the collection's write lock, so the watcher can listen without
    // blocking the calls under test.
    LcOpLock *watch = m_kernel->Lock(ElementClass(LcOpCurrentViewElement::kClassName),
                                     LcOpPluginEnum::eACCESS_NOTIFY, &watcher, 0);
    ASSERT_NE(watch, nullptr);
    // One change passed on per member: the lock is taken once, held while
    // the planes change, and given back when the member ends.
    ASSERT_EQ(InvokeId(coll.Get(), kRemove, DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    EXPECT_EQ(watcher.m_count, 1);
    EXPECT_EQ(element.GetLock()->GetKernelLock(), nullptr);
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    // The count runs on from Remove, so 2 means a single further change for Clear.
    EXPECT_EQ(watcher.m_count, 2);
    EXPECT_EQ(element.GetLock()->GetKernelLock(), nullptr);
    // A refused index changes nothing and leaves no lock behind.
    EXPECT_EQ(InvokeId(coll.Get(), kRemove, DISPATCH_METHOD, {LcAuVariant::I4(2)}).code, 507);
    EXPECT_EQ(element.GetLock()->GetKernelLock(), nullptr);
    m_kernel->Unlock(watch);
    lighttest::Holder holder;
    LcOpLock *held = HoldCurrentView(&holder);
    // A non-null lock proves that the element is free again. The check is not fatal, hence the
    // test before giving the lock back.
    EXPECT_NE(held, nullptr);
    if (held)
        m_kernel->Unlock(held);
}

TEST_F(ClipPlanes, ANewSetListsOnePlaneWithTheDefaults)
{
    LcAuPtr<IDispatch> coll = Planes();
    EXPECT_EQ(GetI4(coll.Get(), "Count"), 1);
    EXPECT_EQ(InvokeId(coll.Get(), kCurrentPlane, DISPATCH_PROPERTYGET).value.lVal, 1);
    EXPECT_EQ(InvokeId(coll.Get(), kLinked, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    LcAuPtr<IDispatch> range = GetObj(coll.Get(), kGetRange, DISPATCH_METHOD);
    EXPECT_EQ(GetBool(range.Get(), "IsEmpty"), VARIANT_TRUE);
    EXPECT_EQ(GetBool(coll.Get(), "ReadOnly"), VARIANT_FALSE);
    // A successful QueryInterface adds a reference, which is released inside the loop so that the
    // collection is not kept alive.
    for (const IID *iid : {&IID_ItkClippingPlaneColl, &IID_ItkClippingPlaneColl2, &IID_ItkCollBase}) {
        IUnknown *itf = nullptr;
        EXPECT_EQ(coll->QueryInterface(*iid, reinterpret_cast<void **>(&itf)), S_OK);
        if (itf)
            itf->Release();
    }
    LcAuPtr<IDispatch> first = Item(coll.Get(), 1);
    // The item wraps the set's own record and not a copy, and tkOwn is accordingly false.
    EXPECT_EQ(tkOaClipPlane::Unwrap(first.Get(), false), Set().Get(0));
    EXPECT_EQ(GetBool(first.Get(), "tkOwn"), VARIANT_FALSE);
}

TEST_F(ClipPlanes, RemoveFollowsTheSetsRules)
{
    struct Case
    {
        // planes, current, remove and currentAfter count from 1 as automation does; code 0 stands
        // for success. In {3, 3, 3, 0, {1, 2}, 2} the third of three planes is current and
        // removed, so the current plane falls to 2.
        int planes, current, remove, code;
        std::vector<double> after;
        int currentAfter;
    };
    const Case cases[] = {
        {3, 1, 2, 0, {1, 3}, 1}, // a middle plane: the later ones move up
        {3, 1, 1, 0, {2, 3}, 1}, // the first: the second takes its place
        {3, 1, 3, 0, {1, 2}, 1}, // the last
        {3, 3, 3, 0, {1, 2}, 2}, // the current plane lowered to the last
        {3, 1, 4, 507, {1, 2, 3}, 1},  {3, 1, 0, 507, {1, 2, 3}, 1},
        {3, 1, -1, 507, {1, 2, 3}, 1}, {1, 1, 1, 0, {1}, 1}, // the only plane: the set is reset
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("planes " + std::to_string(c.planes) + " remove " + std::to_string(c.remove));
        // Cases change the set, so it starts afresh here. The collection and wrappers of the last
        // case were locals of the loop body and are gone by now.
        Set() = LcOaClipPlaneSet();
        MakePlanes(c.planes);
        Set().SetCurrentPlanePos(c.current - 1);
        // Linked and the range are set away from their defaults, so a reset can be told from an
        // ordinary removal.
        Set().SetLinked(1);
        Set().SetRange(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1)));
        LcAuPtr<IDispatch> coll = Planes();
        // Wrappers taken before the removal, to find out which of them survive it.
        std::vector<LcAuPtr<IDispatch>> held;
        for (int i = 1; i <= c.planes; ++i)
            held.push_back(Item(coll.Get(), i));
        CallResult r = InvokeId(coll.Get(), kRemove, DISPATCH_METHOD, {LcAuVariant::I4(c.remove)});
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(Distances(), c.after);
        EXPECT_EQ(GetI4(coll.Get(), "Count"), static_cast<int>(c.after.size()));
        EXPECT_EQ(GetI4(coll.Get(), "CurrentPlane"), c.currentAfter);
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(GetR8(Item(coll.Get(), int(i) + 1).Get(), "BaseDistance"), c.after[i]);
        // Taking away the only plane succeeds and resets the set: linked and the range go back to
        // their defaults, while the plane stays and still reads distance 1.
        const bool reset = c.planes == 1 && c.code == 0;
        EXPECT_EQ(Set().IsLinked(), reset ? 0 : 1);
        EXPECT_EQ(Set().GetRange().IsEmpty(), reset);
        // Wrappers of planes the set freed answer 513 (ASan would see a
        // use of the freed record); the first plane's wrapper lives on.
        for (std::size_t i = 0; i < held.size(); ++i) {
            // Removing the first plane frees the second record: the first one stays and takes over
            // its contents, giving {2, 3}, so wrapper 1 dies and wrapper 0 lives. Other removals
            // free the record asked for. A refused index, or the only plane, frees none.
            const bool freed = c.code == 0 && ((c.remove == 1 && c.planes > 1 && i == 1) ||
                                               (c.remove > 1 && int(i) == c.remove - 1));
            const bool kept = !freed;
            EXPECT_EQ(GetBool(held[i].Get(), "tkInvalidated"), kept ? VARIANT_FALSE : VARIANT_TRUE) << i;
        }
    }
}

TEST_F(ClipPlanes, CurrentPlaneCreatePlaneLinkedAndRange)
{
    LcAuPtr<IDispatch> coll = Planes();
    // CurrentPlane put creates the plane but the cache keeps its fill.
    ASSERT_EQ(InvokeId(coll.Get(), kCurrentPlane, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(4)}).hr, S_OK);
    // Selecting plane 4 in a set of one creates the planes up to it, and the kernel's position is
    // 3 because it counts from 0.
    EXPECT_EQ(Set().Size(), 4);
    EXPECT_EQ(Set().GetCurrentPlanePos(), 3);
    EXPECT_EQ(GetI4(coll.Get(), "CurrentPlane"), 4);
    EXPECT_EQ(GetI4(coll.Get(), "Count"), 1);
    EXPECT_EQ(GetI4(Planes().Get(), "Count"), 4);
    // Beyond the six planes a set holds, or below the first: 508, nothing made.
    for (std::int32_t bad : {0, 7, -1, 1000000, -2147483647 - 1}) {
        // The last value is the lowest 32-bit integer, written as a difference because its digits
        // alone do not fit an int. Turning it into a position by subtracting 1 would overflow, so
        // the range has to be tested first.
        EXPECT_EQ(InvokeId(coll.Get(), kCurrentPlane, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(bad)}).code,
                  508);
        EXPECT_EQ(InvokeId(coll.Get(), kCreatePlane, DISPATCH_METHOD, {LcAuVariant::I4(bad)}).code, 508);
    }
    // Still 4 after asking for 7 and for a million, so the refusals came before a plane was made.
    EXPECT_EQ(Set().Size(), 4);
    EXPECT_EQ(Set().GetCurrentPlanePos(), 3);
    // CreatePlane counts from 1 as the items do, and fills again.
    ASSERT_EQ(InvokeName(coll.Get(), "CreatePlane", DISPATCH_METHOD, {LcAuVariant::I4(6)}).hr, S_OK);
    EXPECT_EQ(Set().Size(), 6);
    // Unlike the CurrentPlane put, CreatePlane brings this same collection's Count up to date.
    EXPECT_EQ(GetI4(coll.Get(), "Count"), 6);
    // Asking for a plane that is already there succeeds and adds nothing.
    ASSERT_EQ(InvokeName(coll.Get(), "CreatePlane", DISPATCH_METHOD, {LcAuVariant::I4(2)}).hr, S_OK);
    EXPECT_EQ(Set().Size(), 6);

    // Linked takes VARIANT_TRUE only.
    struct Case
    {
        VARIANT_BOOL put;
        int linked;
    };
    // As with Enabled, the values alternate between setting and clearing, so each put has to
    // change the flag.
    for (Case c : {Case{VARIANT_TRUE, 1}, Case{1, 0}, Case{VARIANT_TRUE, 1}, Case{VARIANT_FALSE, 0}}) {
        ASSERT_EQ(InvokeId(coll.Get(), kLinked, DISPATCH_PROPERTYPUT, {Bool(c.put)}).hr, S_OK);
        EXPECT_EQ(Set().IsLinked(), c.linked);
        EXPECT_EQ(GetBool(coll.Get(), "Linked"), c.linked ? VARIANT_TRUE : VARIANT_FALSE);
    }

    // SetRange copies the box; GetRange hands out a new copy each time.
    LcAuPtr<IDispatch> box = Own<tkLBox3f>(LcLBox3f(LcLPos3f(-1, -2, -3), LcLPos3f(4, 5, 6)));
    ASSERT_EQ(InvokeId(coll.Get(), kSetRange, DISPATCH_METHOD, {Dispatch(box.Get())}).hr, S_OK);
    EXPECT_EQ(Set().GetRange().GetMax()[2], 6);
    // Empties the source box after the call; the set's minimum still reads -2.
    ASSERT_EQ(InvokeName(box.Get(), "MakeEmpty", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Set().GetRange().GetMin()[1], -2);
    LcAuPtr<IDispatch> range = GetObj(coll.Get(), "GetRange", DISPATCH_METHOD);
    LcAuPtr<IDispatch> range2 = GetObj(coll.Get(), kGetRange, DISPATCH_METHOD);
    // Two objects with equal contents, one of which is emptied below to show that the set does not
    // follow it.
    EXPECT_NE(range.Get(), range2.Get());
    EXPECT_EQ(InvokeName(range.Get(), "Equals", DISPATCH_METHOD, {Dispatch(range2.Get())}).value.boolVal,
              VARIANT_TRUE);
    EXPECT_EQ(GetBool(range.Get(), "tkOwn"), VARIANT_TRUE);
    ASSERT_EQ(InvokeName(range.Get(), "MakeEmpty", DISPATCH_METHOD).hr, S_OK);
    EXPECT_FALSE(Set().GetRange().IsEmpty()); // editing the copy moves nothing
    LcAuPtr<IDispatch> pos = Own<tkLPos3f>(LcLPos3f(1, 2, 3));
    EXPECT_EQ(InvokeName(coll.Get(), "SetRange", DISPATCH_METHOD, {Dispatch(pos.Get())}).code, 505);
    EXPECT_EQ(static_cast<ItkClippingPlaneColl2 *>(coll.Get())->SetRange(nullptr), LcOcomErr::kResultBase);
    // Covers both refusals above, the position and the null.
    EXPECT_EQ(Set().GetRange().GetMin()[1], -2);
    // The copy is under the writable lock: a new scene invalidates it.
    ASSERT_EQ(Open() & 0xffc0, 0);
    EXPECT_EQ(InvokeName(range2.Get(), "IsEmpty", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeId(coll.Get(), kGetRange, DISPATCH_METHOD).code, 513);
    EXPECT_EQ(InvokeId(coll.Get(), kCurrentPlane, DISPATCH_PROPERTYGET).code, 513);
}

TEST_F(ClipPlanes, TheSharedMembersThatPlanesDoNotSupport)
{
    MakePlanes(2);
    LcAuPtr<IDispatch> coll = Planes();
    // A valid standalone plane, so the 506 answers are about the member and not its argument.
    LcAuPtr<IDispatch> plane = tkOaClipPlane::NewStandalone(Locks().GetPermanent());
    EXPECT_EQ(InvokeName(coll.Get(), "Add", DISPATCH_METHOD, {Dispatch(plane.Get())}).code, 506);
    EXPECT_EQ(
        InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(plane.Get())}).code,
        506);
    // Position 3 is outside a collection of two and answers 507, while position 1 above gave 506:
    // the index is tested before the member is refused.
    EXPECT_EQ(
        InvokeName(coll.Get(), "Insert", DISPATCH_METHOD, {LcAuVariant::I4(3), Dispatch(plane.Get())}).code,
        507);
    EXPECT_EQ(
        InvokeName(coll.Get(), "Replace", DISPATCH_METHOD, {LcAuVariant::I4(1), Dispatch(plane.Get())}).code,
        506);
    EXPECT_EQ(InvokeName(coll.Get(), "RemoveLast", DISPATCH_METHOD).code, 506);
    // Id 0 is the default member, here written with an index, as a script does with c(1) = plane.
    EXPECT_EQ(InvokeId(coll.Get(), 0, DISPATCH_PROPERTYPUT, {LcAuVariant::I4(1), Dispatch(plane.Get())}).code,
              506);
    EXPECT_EQ(InvokeId(coll.Get(), 0, DISPATCH_PROPERTYGET, {LcAuVariant::I4(0)}).code, 507);
    EXPECT_EQ(InvokeId(coll.Get(), 0, DISPATCH_PROPERTYGET, {LcAuVariant::I4(3)}).code, 507);
    // An index given as the text "2" is converted and finds the second plane, whose distance is 2.
    EXPECT_EQ(GetR8(GetObj(coll.Get(), DISPID(0), DISPATCH_PROPERTYGET, {LcAuVariant::Str("2")}).Get(),
                    "BaseDistance"),
              2);
    EXPECT_EQ(GetR8(GetObj(coll.Get(), "Last", DISPATCH_METHOD).Get(), "BaseDistance"), 2);
    EXPECT_EQ(Set().Size(), 2);
    // The refused Add, Insert and Replace calls did not take the plane over.
    EXPECT_EQ(GetBool(plane.Get(), "tkOwn"), VARIANT_TRUE);

    // Clear resets the set to one plane, kept but disabled.
    Set().Edit(0)->m_enabled = 1;
    // Held across Clear, which frees its record, so that its detachment can be checked afterwards.
    LcAuPtr<IDispatch> second = Item(coll.Get(), 2);
    ASSERT_EQ(InvokeName(coll.Get(), "Clear", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Set().Size(), 1);
    EXPECT_EQ(Set().Get(0)->m_enabled, 0);
    EXPECT_EQ(Set().Get(0)->m_distance, 1);
    EXPECT_EQ(GetI4(coll.Get(), "Count"), 1);
    EXPECT_EQ(GetBool(second.Get(), "tkInvalidated"), VARIANT_TRUE);

    // After CreatePlane(3) the third plane is marked with 30 and made current. Remove(2) moves it
    // to place 2 and lowers the current plane from 3 to 2. The range is a copy, so its edits count
    // only once SetRange passes it back.
    RunLua({{"c", coll.Get()}, {"p", plane.Get()}}, R"(
        assert(c.Count == 1 and c.CurrentPlane == 1 and c.Linked == false)
        c:CreatePlane(3)
        assert(c.Count == 3)
        c:Item(3).BaseDistance = 30
        c.CurrentPlane = 3
        c.Linked = true
        assert(c.CurrentPlane == 3 and c.Linked == true)
        assert(code_of(function() c.CurrentPlane = 7 end) == '<<Tarnwick Error - Invalid argument>>')
        assert(code_of(function() c:Add(p) end) == '<<Tarnwick Error - Not implemented>>')
        c:Remove(2)
        assert(c.Count == 2 and c:Item(2).BaseDistance == 30 and c.CurrentPlane == 2)
        local r = c:GetRange()
        assert(r.IsEmpty == true)
        r.max_pos:SetValue(1, 1, 1)
        r.min_pos:SetValue(0, 0, 0)
        c:SetRange(r)
        assert(c:GetRange():Equals(r) == true)
    )");
    EXPECT_EQ(Set().Size(), 2);
    EXPECT_EQ(Set().GetCurrentPlanePos(), 1);
    EXPECT_EQ(Set().GetRange().GetMax()[0], 1);
}

TEST_F(ClipPlanes, AnEnabledPlaneCutsTheOffScreenPicture)
{
    const lighttest::Picture whole = Draw(&m_view);
    const int all = whole.Lit(0, kSize);
    // The uncut picture has to fill over a tenth of the frame, or the comparisons below would say
    // little.
    ASSERT_GT(all, kSize * kSize / 10);

    // The first plane through the middle of the plant, enabled through the
    // collection: part of the plant goes, and the opposite plane keeps the
    // other part.
    const LcLBox3f box = Partition()->GetBoundingBox();
    // Halfway along x: bounds of 2 and 10 would give 6, with part of the plant on either side.
    const double middle = (box.GetMin()[0] + box.GetMax()[0]) / 2;
    LcAuPtr<IDispatch> coll = Planes();
    LcAuPtr<IDispatch> p = Item(coll.Get(), 1);
    // Odd alignments are stored and do not disturb drawing.
    ASSERT_EQ(InvokeName(p.Get(), "Alignment", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(99)}).hr, S_OK);
    ASSERT_EQ(InvokeName(p.Get(), "Plane", DISPATCH_PROPERTYPUT, {Dispatch(Plane(1, 0, 0, middle).Get())}).hr,
              S_OK);
    EXPECT_EQ(Draw(&m_view).Lit(0, kSize), all); // not enabled yet
    ASSERT_EQ(InvokeName(p.Get(), "Enabled", DISPATCH_PROPERTYPUT, {Bool(VARIANT_TRUE)}).hr, S_OK);
    const int one = Draw(&m_view).Lit(0, kSize);
    // Negating both normal and distance describes the same plane facing the other way, so the
    // other half is cut.
    ASSERT_EQ(
        InvokeName(p.Get(), "Plane", DISPATCH_PROPERTYPUT, {Dispatch(Plane(-1, 0, 0, -middle).Get())}).hr,
        S_OK);
    ASSERT_EQ(InvokeName(p.Get(), "Alignment", DISPATCH_PROPERTYPUT, {LcAuVariant::I4(-1)}).hr, S_OK);
    const int other = Draw(&m_view).Lit(0, kSize);
    EXPECT_GT(one, 0);
    EXPECT_GT(other, 0);
    // With 1000 lit pixels in the uncut picture, each half must stay below 900 while the two
    // together exceed 900.
    EXPECT_LT(one, all * 9 / 10);
    EXPECT_LT(other, all * 9 / 10);
    // Together the halves cover about the whole.
    EXPECT_GT(one + other, all * 9 / 10);
}

} // namespace
