// Boxes and planes as automation values: live corner positions, corner
// puts that copy, emptiness, exact equality, the plane's normal as a new
// unit vector, its truncated distance, locks and ownership.
#include <cmath>

#include "ValueTestKit.h"
#include "values/tkLBox3f.h"

namespace
{
// Box and plane numbers both start at 0x60030000, so an id means something just together with the
// object it is invoked on: 0x60030000 is a corner for a box and SetValue for a plane. The two
// corner ids serve get and put alike; the dispatch flags choose between them.
constexpr DISPID kMinPos = 0x60030000, kMaxPos = 0x60030002, kBoxEquals = 0x60030004, kIsEmpty = 0x60030005,
                 kMakeEmpty = 0x60030006;
constexpr DISPID kPlaneSetValue = 0x60030000, kGetNormal = 0x60030001, kDistance = 0x60030002;

// Invokes a member that should answer with an object and returns a holder for it. Used for the box
// corners as property gets and for the plane's normal as a method call, hence the flags argument.
LcAuPtr<IDispatch> GetObject(IDispatch *obj, DISPID id, std::uint16_t flags)
{
    CallResult r = InvokeId(obj, id, flags);
    EXPECT_EQ(r.hr, S_OK) << r.description;
    EXPECT_EQ(r.value.vt, VT_DISPATCH);
    // The type is checked again because EXPECT does not stop the function. Without the check a
    // failed call would have some other part of the variant's union read as a pointer; this way
    // the caller gets an empty holder.
    return LcAuPtr<IDispatch>(r.value.vt == VT_DISPATCH ? r.value.pdispVal : nullptr);
}

// Reads three components by name, from positions and from unit vectors alike. Call results are not
// checked here, so pass a live object; for a detached one test the error code directly, as the 513
// cases do.
std::vector<double> Corner(IDispatch *pos)
{
    std::vector<double> v;
    for (const char *n : {"data1", "data2", "data3"})
        v.push_back(InvokeName(pos, n, DISPATCH_PROPERTYGET).value.dblVal);
    return v;
}

// The first three numbers are the minimum corner and the last three the maximum. They are not
// sorted: Box(1, 1, 1, 0, 0, 0) stays inverted, and the empty cases depend on that.
LcLBox3f Box(double a, double b, double c, double d, double e, double f)
{
    return LcLBox3f(LcLPos3f(a, b, c), LcLPos3f(d, e, f));
}
} // namespace

// A box counts as empty when its minimum x is greater than its maximum x; y and z play no part.
TEST(BoxValues, EmptinessLooksAtXOnly)
{
    ValueState s;
    struct Case
    {
        // Serves twice: its value goes into the automation object, and its own IsEmpty is the
        // second reference.
        LcLBox3f box;
        // An automation boolean is -1 for true and 0 for false, so the tests compare with the
        // named constants and not with C++ true.
        VARIANT_BOOL empty;
    };
    // The last row shows that the comparison is strict and has no tolerance: a maximum of -1e-300
    // under a minimum of 0 is already empty, while -0.0 and 0.0 compare equal and give a box of
    // zero width, which is not empty.
    const Case cases[] = {
        {Box(0, 5, 0, 1, 0, 1), VARIANT_FALSE}, // negative y extent, not empty
        {Box(1, 1, 1, 0, 0, 0), VARIANT_TRUE},  // the empty box
        {Box(2, 0, 0, 2, 0, 0), VARIANT_FALSE}, // a point
        {Box(0, 0, 0, -1e-300, 0, 0), VARIANT_TRUE}, {Box(-0.0, 0, 0, 0.0, 0, 0), VARIANT_FALSE},
    };
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> b = s.Own<tkLBox3f>(c.box);
        CallResult r = InvokeId(b.Get(), kIsEmpty, DISPATCH_PROPERTYGET);
        // A fatal check, since boolVal means nothing when the call failed.
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.boolVal, c.empty);
        // Compares with the maths type as well, so the wrapper cannot drift from LcLBox3f even if
        // the table were changed to suit it.
        EXPECT_EQ(r.value.boolVal == VARIANT_TRUE, c.box.IsEmpty());
    }
    // Starts from a box that is plainly not empty, so the result below must come from MakeEmpty.
    // Calling by name here also covers name lookup; the loop above used the id.
    LcAuPtr<IDispatch> b = s.Own<tkLBox3f>(Box(-1, -2, -3, 4, 5, 6));
    ASSERT_EQ(InvokeName(b.Get(), "MakeEmpty", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(InvokeName(b.Get(), "IsEmpty", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // MakeEmpty writes fixed corners: minimum (1,1,1) and maximum (0,0,0). With x, 1 > 0 makes the
    // box empty.
    EXPECT_EQ(Corner(GetObject(b.Get(), kMinPos, DISPATCH_PROPERTYGET).Get()),
              (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(Corner(GetObject(b.Get(), kMaxPos, DISPATCH_PROPERTYGET).Get()),
              (std::vector<double>{0, 0, 0}));
}

// The box object works directly on a C++ value that the test can read, which is how writes through
// a corner object are seen to land in the box itself.
TEST(BoxValues, CornersAreLiveCachedViewsAndPutsCopy)
{
    ValueState s;
    // Declared before the objects that point at it, so it is destroyed after them.
    LcLBox3f held = Box(0, 0, 0, 1, 1, 1);
    // Make gets the address of held, and the false leaves ownership with the test. An owning
    // object would try to free a local variable.
    LcAuPtr<IDispatch> b = s.Make<tkLBox3f>(&held, s.Writable(), false);
    LcAuPtr<IDispatch> lo = GetObject(b.Get(), kMinPos, DISPATCH_PROPERTYGET);
    ASSERT_EQ(InvokeName(lo.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(7)}).hr, S_OK);
    // The write went to the corner object, with no put on the box, and still changed the box.
    EXPECT_EQ(held.GetMin()[0], 7);
    LcAuPtr<IDispatch> again = GetObject(b.Get(), kMinPos, DISPATCH_PROPERTYGET);
    // While the first corner is held, a second get returns the same object, not an equal one.
    EXPECT_EQ(again.Get(), lo.Get());
    EXPECT_EQ(Corner(again.Get())[0], 7);
    // The two corners are cached apart; sharing one slot would hand out the minimum as the
    // maximum.
    EXPECT_NE(GetObject(b.Get(), kMaxPos, DISPATCH_PROPERTYGET).Get(), lo.Get());
    // The corner view is detached by the script: the next get makes a new one.
    ASSERT_EQ(InvokeName(lo.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(held.GetMin()[0], 7); // a view frees nothing
    LcAuPtr<IDispatch> renewed = GetObject(b.Get(), kMinPos, DISPATCH_PROPERTYGET);
    // Comparing addresses is meaningful because lo is still held: its memory cannot have been
    // reused for the new object.
    EXPECT_NE(renewed.Get(), lo.Get());
    EXPECT_EQ(Corner(renewed.Get())[0], 7);

    // A put copies: changing the source afterwards leaves the box alone.
    LcAuPtr<IDispatch> p = s.Own<tkLPos3f>(LcLPos3f(-1, -2, -3));
    // Maximum becomes (-1,-2,-3). The source is then set to 100 in x, so a box that kept a link to
    // p would show 100 below where -1 is expected.
    ASSERT_EQ(InvokeId(b.Get(), kMaxPos, DISPATCH_PROPERTYPUT, {Dispatch(p.Get())}).hr, S_OK);
    ASSERT_EQ(InvokeName(p.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(100)}).hr, S_OK);
    EXPECT_EQ(held.GetMax()[0], -1);
    EXPECT_EQ(held.GetMax()[2], -3);
    EXPECT_EQ(held.GetMin()[0], 7); // the other corner untouched
    // Not a position, or nothing: 505 and no change.
    LcAuPtr<IDispatch> vec = s.Own<tkLVec3f>(LcLVec3f(9, 9, 9));
    // A vector also has three doubles, but the class of the argument decides, not its shape. These
    // puts go by name, the accepted one went by id.
    EXPECT_EQ(InvokeName(b.Get(), "max_pos", DISPATCH_PROPERTYPUT, {Dispatch(vec.Get())}).code, 505);
    EXPECT_EQ(InvokeName(b.Get(), "min_pos", DISPATCH_PROPERTYPUT, {Dispatch(nullptr)}).code, 505);
    // Still the -1 of the accepted put, so the argument was refused before anything was written.
    EXPECT_EQ(held.GetMax()[0], -1);
}

// A corner points into memory that belongs to the box. When that value goes, the corner must be
// told, because a script may keep it for longer than the box.
TEST(BoxValues, CornersOfAFreedBoxAreDetachedNotDangling)
{
    ValueState s;
    // Declared outside the inner block so that the corner's reference outlives the box's holder.
    LcAuPtr<IDispatch> corner;
    {
        LcAuPtr<IDispatch> b = s.Own<tkLBox3f>(Box(0, 0, 0, 1, 2, 3));
        corner = GetObject(b.Get(), kMaxPos, DISPATCH_PROPERTYGET);
        // Proves that the corner worked while the box lived, so that the 513 below can be put down
        // to the box's end.
        EXPECT_EQ(Corner(corner.Get()), (std::vector<double>{1, 2, 3}));
    }
    // The box and its value are gone; under ASan a read here would show.
    EXPECT_EQ(InvokeName(corner.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // tkInvalidated still answers on a detached object, which lets a script ask before it touches
    // the data.
    EXPECT_EQ(InvokeName(corner.Get(), "tkInvalidated", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);

    // The same when the owning box is invalidated by the script; the first
    // corner shares the box's address and is detached too.
    LcAuPtr<IDispatch> b = s.Own<tkLBox3f>(Box(0, 0, 0, 1, 2, 3));
    LcAuPtr<IDispatch> lo = GetObject(b.Get(), kMinPos, DISPATCH_PROPERTYGET);
    ASSERT_EQ(InvokeName(b.Get(), "tkInvalidate", DISPATCH_METHOD).hr, S_OK);
    // A put is tried this time, since a write into freed memory would do more harm than a read.
    EXPECT_EQ(InvokeName(lo.Get(), "data2", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(1)}).code, 513);
    // A box with no value answers E_FAIL from its corner getters.
    IDispatch *out = nullptr;
    // Calls the interface method directly, without Invoke, so that its own HRESULT and its out
    // pointer can be checked. Out must still be null, or a caller could go on to use a corner that
    // does not exist.
    EXPECT_EQ(static_cast<ItkLBox3f *>(b.Get())->get_min_pos(&out), E_FAIL);
    EXPECT_EQ(out, nullptr);
}

// Equality is numeric and without tolerance, over both corners.
TEST(BoxValues, EqualsComparesAllSixDoublesExactly)
{
    ValueState s;
    LcAuPtr<IDispatch> a = s.Own<tkLBox3f>(Box(0, 0, 0, 1, 1, 1));
    struct Case
    {
        LcLBox3f other;
        VARIANT_BOOL equal;
    };
    // 1.0000000000000002 is the next double above 1, the smallest difference possible there, and
    // it already makes the boxes unequal. The -0.0 row answers true, so values are compared as
    // numbers and not bit by bit.
    const Case cases[] = {
        {Box(0, 0, 0, 1, 1, 1), VARIANT_TRUE},
        {Box(0, 0, 0, 1, 1, 1.0000000000000002), VARIANT_FALSE}, // second corner's z only
        {Box(0, 0, 1e-300, 1, 1, 1), VARIANT_FALSE},
        {Box(-0.0, 0, 0, 1, 1, 1), VARIANT_TRUE},
    };
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> b = s.Own<tkLBox3f>(c.other);
        CallResult r = InvokeId(a.Get(), kBoxEquals, DISPATCH_METHOD, {Dispatch(b.Get())});
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.value.boolVal, c.equal);
    }
    LcAuPtr<IDispatch> plane = s.Own<tkLPlane3f>(LcLPlane3f(LcLUnitVec3f(0, 0, 1), 1.0));
    // An object of another class is an error, not a plain false.
    EXPECT_EQ(InvokeName(a.Get(), "Equals", DISPATCH_METHOD, {Dispatch(plane.Get())}).code, 505);
}

// First a lock that forbids writing, then a reset that ends the view, on one box, so the error
// codes 503 and 513 can be told apart.
TEST(BoxValues, ReadOnlyAndStaleBoxes)
{
    ValueState s;
    LcLBox3f held = Box(0, 0, 0, 1, 1, 1);
    LcAuPtr<IDispatch> ro = s.Make<tkLBox3f>(&held, s.ReadOnly(), false);
    EXPECT_EQ(InvokeId(ro.Get(), kMakeEmpty, DISPATCH_METHOD).code, 503);
    LcAuPtr<IDispatch> lo = GetObject(ro.Get(), kMinPos, DISPATCH_PROPERTYGET);
    // Getting a corner from a read-only box succeeds, but the corner carries the box's lock, so a
    // write through it is refused as well.
    EXPECT_EQ(InvokeName(lo.Get(), "data1", DISPATCH_PROPERTYPUT, {LcAuVariant::R8(5)}).code, 503);
    LcAuPtr<IDispatch> p = s.Own<tkLPos3f>(LcLPos3f(5, 5, 5));
    // The position is of the right class, which leaves the lock as the one reason for refusal.
    EXPECT_EQ(InvokeId(ro.Get(), kMinPos, DISPATCH_PROPERTYPUT, {Dispatch(p.Get())}).code, 503);
    // MakeEmpty would have left 1 here and the two corner writes 5, so 0 shows that none of the
    // three took effect.
    EXPECT_EQ(held.GetMin()[0], 0);
    EXPECT_EQ(InvokeId(ro.Get(), kIsEmpty, DISPATCH_PROPERTYGET).hr, S_OK);

    // Copy before the reset survives it; the view and its corner do not.
    CallResult copy = InvokeName(ro.Get(), "Copy", DISPATCH_METHOD);
    // Copy answers with VT_UNKNOWN, unlike the corner getters, so an interface must be queried
    // before members can be invoked.
    ASSERT_EQ(copy.value.vt, VT_UNKNOWN);
    LcAuPtr<IDispatch> c;
    // The query hands over a reference of its own, so c stays valid whatever happens to the call
    // result.
    ASSERT_EQ(copy.value.punkVal->QueryInterface(IID_ItkLBox3f, reinterpret_cast<void **>(c.Out())), S_OK);
    // Must come after the copy is taken, because what follows compares a view and a copy across
    // the same reset.
    s.state.NewDocument();
    CallResult stale = InvokeId(ro.Get(), kIsEmpty, DISPATCH_PROPERTYGET);
    // The 505 case in TestTransformValues carries the same HRESULT, so the code or the description
    // is needed to know the cause. The cast is there because HRESULT is signed.
    EXPECT_EQ(stale.hr, static_cast<HRESULT>(0x80040000u));
    EXPECT_EQ(stale.description, "<<Tarnwick Error - Object status invalidated>>");
    EXPECT_EQ(InvokeName(lo.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    // The corner getter checks no lock: it hands out a new view whose own
    // members then answer 513.
    LcAuPtr<IDispatch> lo2 = GetObject(ro.Get(), kMinPos, DISPATCH_PROPERTYGET);
    EXPECT_EQ(InvokeName(lo2.Get(), "data1", DISPATCH_PROPERTYGET).code, 513);
    EXPECT_EQ(InvokeId(c.Get(), kIsEmpty, DISPATCH_PROPERTYGET).value.boolVal, VARIANT_FALSE);
    // The copy takes writes although its source was read-only. If the two shared a value, held
    // would now have 1 as its minimum x.
    ASSERT_EQ(InvokeId(c.Get(), kMakeEmpty, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(held.GetMin()[0], 0);
}

// The stored double is cut to a 32-bit integer, so scripts lose the fraction: 2.75 reads as 2 and
// -1.9 as -1, where rounding down would give -2.
TEST(PlaneValues, DistanceTruncatesTowardZero)
{
    ValueState s;
    struct Case
    {
        double distance;
        std::int32_t expect;
        // 0 stands for success; expect is not looked at in the other rows.
        int code;
    };
    // The range applies to the truncated value. 2147483647.9 cuts to the largest 32-bit integer
    // and -2147483648.5 to the smallest, so both pass, while 2147483648.0 is one too many and
    // gives 508, as do 1e300 and NaN. The smallest value is written as a subtraction because
    // 2147483648 is not an int literal that could be negated.
    const Case cases[] = {{2.75, 2, 0},
                          {-0.5, 0, 0},
                          {1.9, 1, 0},
                          {-1.9, -1, 0},
                          {2147483647.9, 2147483647, 0},
                          {-2147483648.5, -2147483647 - 1, 0},
                          {2147483648.0, 0, 508},
                          {1e300, 0, 508},
                          {NAN, 0, 508}};
    for (const Case &c : cases) {
        LcAuPtr<IDispatch> p = s.Own<tkLPlane3f>(LcLPlane3f(LcLUnitVec3f(0, 0, 1), c.distance));
        CallResult r = InvokeId(p.Get(), kDistance, DISPATCH_METHOD);
        EXPECT_EQ(r.code, c.code) << c.distance;
        if (c.code == 0) {
            // The variant type is checked too, as reading lVal from a double would give
            // meaningless bits.
            EXPECT_EQ(r.value.vt, VT_I4);
            EXPECT_EQ(r.value.lVal, c.expect) << c.distance;
        }
    }
    // A plane through a point: distance n·p, from the maths type.
    LcLPlane3f through(LcLUnitVec3f(1, 2, 2), LcLPos3f(3, 4, 5));
    LcAuPtr<IDispatch> p = s.Own<tkLPlane3f>(through);
    EXPECT_EQ(InvokeName(p.Get(), "distance", DISPATCH_METHOD).value.lVal,
              static_cast<std::int32_t>(std::trunc(through.GetDistance())));
    // Truncation leaves no slack: a distance that rounded to just under 7 would be answered as 6.
    EXPECT_EQ(InvokeName(p.Get(), "distance", DISPATCH_METHOD).value.lVal, 7); // (3 + 8 + 10) / 3
}

// Two opposite rules meet here: the normal going in is stored exactly as the object holds it, and
// the normal coming out is a separate object with no link to the plane.
TEST(PlaneValues, SetValueKeepsTheNormalAsGivenAndGetNormalIsANewStandalone)
{
    ValueState s;
    LcLPlane3f held(LcLUnitVec3f(0, 0, 1), 1.0);
    LcAuPtr<IDispatch> plane = s.Make<tkLPlane3f>(&held, s.Writable(), false);
    // A unit vector whose value is not of unit length is stored unchanged.
    LcLUnitVec3f raw;
    // SetUnitValue stores the numbers without normalising them, so this vector has length 5.
    // SetValue would have made it (0.6, 0, 0.8).
    raw.SetUnitValue(3, 0, 4);
    LcAuPtr<IDispatch> u = s.Own<tkLUnitVec3f>(raw);
    ASSERT_EQ(
        InvokeId(plane.Get(), kPlaneSetValue, DISPATCH_METHOD, {Dispatch(u.Get()), LcAuVariant::R8(-2.5)}).hr,
        S_OK);
    // A 3 and not 0.6, so nothing on the way normalised it.
    EXPECT_EQ(held.GetNormal()[0], 3);
    EXPECT_EQ(held.GetNormal()[2], 4);
    EXPECT_EQ(held.GetDistance(), -2.5);
    // Only unit vectors.
    LcAuPtr<IDispatch> v = s.Own<tkLVec3f>(LcLVec3f(1, 0, 0));
    // (1,0,0) has unit length, yet it is refused: the class counts, not the length.
    EXPECT_EQ(
        InvokeName(plane.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(v.Get()), LcAuVariant::R8(0)}).code,
        505);
    EXPECT_EQ(
        InvokeName(plane.Get(), "SetValue", DISPATCH_METHOD, {Dispatch(nullptr), LcAuVariant::R8(0)}).code,
        505);
    // Both refused calls carried a distance of 0, so an unchanged -2.5 shows that the normal is
    // checked before the distance is stored.
    EXPECT_EQ(held.GetDistance(), -2.5);

    LcAuPtr<IDispatch> n1 = GetObject(plane.Get(), kGetNormal, DISPATCH_METHOD);
    LcAuPtr<IDispatch> n2 = GetObject(plane.Get(), kGetNormal, DISPATCH_METHOD);
    // Unlike a box corner, the normal is not cached; n1 is still held, so different addresses mean
    // different objects.
    EXPECT_NE(n1.Get(), n2.Get());
    EXPECT_EQ(Corner(n1.Get()), (std::vector<double>{3, 0, 4}));
    EXPECT_EQ(InvokeName(n1.Get(), "tkOwn", DISPATCH_PROPERTYGET).value.boolVal, VARIANT_TRUE);
    // Turns n1 into (0,1,0). The plane must keep (3,0,4), and n2, read after the reset, must keep
    // it too.
    ASSERT_EQ(InvokeName(n1.Get(), "SetValue", DISPATCH_METHOD,
                         {LcAuVariant::R8(0), LcAuVariant::R8(1), LcAuVariant::R8(0)})
                  .hr,
              S_OK);
    EXPECT_EQ(held.GetNormal()[0], 3);
    EXPECT_EQ(held.GetNormal()[1], 0);
    // The normal outlives a reset; the plane view does not.
    s.state.NewDocument();
    EXPECT_EQ(Corner(n2.Get()), (std::vector<double>{3, 0, 4}));
    EXPECT_EQ(InvokeId(plane.Get(), kDistance, DISPATCH_METHOD).code, 513);
}

// GetNormal needs a writable plane although it returns a copy, while distance is content with a
// read-only one. A change to either lock check would show here.
TEST(PlaneValues, ReadOnlyPlaneRefusesGetNormalButAnswersDistance)
{
    ValueState s;
    LcLPlane3f held(LcLUnitVec3f(0, 1, 0), 3.5);
    LcAuPtr<IDispatch> ro = s.Make<tkLPlane3f>(&held, s.ReadOnly(), false);
    EXPECT_EQ(InvokeId(ro.Get(), kGetNormal, DISPATCH_METHOD).code, 503);
    CallResult d = InvokeId(ro.Get(), kDistance, DISPATCH_METHOD);
    EXPECT_EQ(d.hr, S_OK);
    EXPECT_EQ(d.value.lVal, 3);
    // A proper unit vector, so the 503 comes from the lock and not from the argument.
    LcAuPtr<IDispatch> u = s.Own<tkLUnitVec3f>(LcLUnitVec3f(1, 0, 0));
    EXPECT_EQ(
        InvokeId(ro.Get(), kPlaneSetValue, DISPATCH_METHOD, {Dispatch(u.Get()), LcAuVariant::R8(0)}).code,
        503);
    EXPECT_EQ(held.GetDistance(), 3.5);
    // Copy gives a standalone plane with the same value.
    CallResult copy = InvokeName(ro.Get(), "Copy", DISPATCH_METHOD);
    ASSERT_EQ(copy.value.vt, VT_UNKNOWN);
    LcAuPtr<IDispatch> c;
    ASSERT_EQ(copy.value.punkVal->QueryInterface(IID_ItkLPlane3f, reinterpret_cast<void **>(c.Out())), S_OK);
    EXPECT_EQ(InvokeId(c.Get(), kDistance, DISPATCH_METHOD).value.lVal, 3);
    // The copy accepts a write that its read-only source refused, and the source keeps its 3.5
    // where a shared value would now read 9.
    EXPECT_EQ(InvokeId(c.Get(), kPlaneSetValue, DISPATCH_METHOD, {Dispatch(u.Get()), LcAuVariant::R8(9)}).hr,
              S_OK);
    EXPECT_EQ(held.GetDistance(), 3.5);
}

TEST(BoxPlaneValues, LuaScriptDrivesBoxesAndPlanes)
{
    ValueState s;
    LcLBox3f held = Box(0, 0, 0, 1, 1, 1);
    LcAuPtr<IDispatch> box = s.Make<tkLBox3f>(&held, s.Writable(), false);
    // Differs from the box in the maximum z alone, 2 against 1.
    LcAuPtr<IDispatch> other = s.Own<tkLBox3f>(Box(0, 0, 0, 1, 1, 2));
    LcAuPtr<IDispatch> plane = s.Own<tkLPlane3f>(LcLPlane3f(LcLUnitVec3f(0, 0, 1), 2.75));
    // The starting value does not matter: the script sets this vector before it uses it.
    LcAuPtr<IDispatch> unit = s.Own<tkLUnitVec3f>(LcLUnitVec3f(0, 0, 0));
    // Setting the minimum x to 7 above a maximum x of 1 leaves b empty, but Equals still compares
    // the numbers, so o matches after both corners are copied over. The corner lo then reads 1
    // after MakeEmpty because it is a live view. A distance of -0.5 cuts to 0. The corner check
    // accepts equal tkID values, since two gets may give different Lua values for one object.
    RunLua({{"b", box.Get()}, {"o", other.Get()}, {"pl", plane.Get()}, {"u", unit.Get()}}, R"(
        assert(b.IsEmpty == false)
        local lo = b.min_pos
        lo.data1 = 7
        assert(b.min_pos.data1 == 7)
        assert(rawequal(b.min_pos, b.min_pos) or b.min_pos.tkID == lo.tkID)
        assert(b:Equals(o) == false)
        o.max_pos = b.max_pos
        o.min_pos = b.min_pos
        assert(b:Equals(o) == true)
        b:MakeEmpty()
        assert(b.IsEmpty == true and b.max_pos.data1 == 0 and lo.data1 == 1)
        assert(b.ObjectName == "tkLBox3f" and pl.ObjectName == "tkLPlane3f")
        assert(pl:distance() == 2)
        u:SetValue(3, 0, 4)
        pl:SetValue(u, -0.5)
        assert(pl:distance() == 0)
        local n = pl:GetNormal()
        assert(n.data1 == 0.6 and n.data3 == 0.8 and n.tkOwn == true)
        assert(code_of(function() pl:SetValue(b.min_pos, 1) end) == "<<Tarnwick Error - Invalid object>>")
    )");
    // The script's last write to the box was MakeEmpty, which replaced the 7 with 1 in the C++
    // value itself.
    EXPECT_EQ(held.GetMin()[0], 1);
    EXPECT_TRUE(held.IsEmpty());
}
