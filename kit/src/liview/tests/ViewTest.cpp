// Views, the current view, the view stack, the kinds and the parameter
// query, with the cases the view core must meet.
#include "ViewFixture.h"

#include <cstring>

namespace
{

// A fresh view already has a complete camera and image map, so this test pins the numbers that
// other cases later rely on, such as the clipping pair 1 and 1000 and the 90-degree field.
TEST_F(ViewTest, NewViewEvaluatesToTheDefaultCamera)
{
    LtView view = LiViewCreate();
    ASSERT_NE(view, nullptr);
    const RlViewCamera &c = Camera(view);
    ExpectVector(c.from, 1, 0, 0);
    ExpectVector(c.to, 0, 0, 0);
    ExpectVector(c.up, 0, 0, 1);
    ExpectVector(c.direction, -1, 0, 0);
    EXPECT_NEAR(c.viewDimension, M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(c.nearDistance, 1);
    EXPECT_DOUBLE_EQ(c.farDistance, 1000);
    EXPECT_DOUBLE_EQ(c.aspect, 768.0 / 576.0);
    const RlViewImageMap &m = Map(view);
    EXPECT_EQ(m.projection, 2);
    EXPECT_EQ(m.resolution[0], 768u);
    EXPECT_EQ(m.resolution[1], 576u);
    // The target maps to the screen's centre, the near plane to depth 0.
    ASSERT_EQ(LiViewSet(view), 0u);
    // The eye stands at x = 1 looking along -X with a near distance of 1, so the near plane is x =
    // 0. Any point with x = 0 must therefore come out at depth 0, whatever its y and z.
    const double origin[3] = {0, 0, 0}, onNear[3] = {0, 0.1, 0.2};
    double s[4];
    LiViewProjectWorldToScreen(origin, s);
    EXPECT_NEAR(s[0] / s[3], 0.5, 1e-12);
    EXPECT_NEAR(s[1] / s[3], 0.5, 1e-12);
    LiViewProjectWorldToScreen(onNear, s);
    EXPECT_NEAR(s[2] / s[3], 0, 1e-12);
    // 90 degrees across the 576 rows: the top edge at the origin's depth.
    const double top[3] = {0, 0, 1};
    // The point lies 1 above the axis at distance 1 from the eye, which is the tangent of half the
    // 90-degree field. It lands on the screen edge where y is 0, so screen y grows downwards.
    LiViewProjectWorldToScreen(top, s);
    EXPECT_NEAR(s[1] / s[3], 0, 1e-12);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

// Runs the refusals while one view is pushed, because the stacked case needs a view that is on the
// stack but no longer current.
TEST_F(ViewTest, DestroyRefusesTheViewsItMustKeep)
{
    LtView first = LiViewGet();
    ASSERT_NE(first, nullptr);
    LtView pushed = LiViewPush();
    ASSERT_NE(pushed, nullptr);
    RlViewState *s = RlViewStateGet();
    struct Case
    {
        const char *what;
        LtView view;
    } cases[] = {{"none", nullptr},
                 {"default", &s->defaultView.record},
                 {"stacked", first},
                 {"slot", &s->slot.record}};
    for (const Case &c : cases) {
        // Clearing before each case makes the count of one message 209 belong to that case alone.
        Recorded().clear();
        EXPECT_EQ(LiViewDestroy(c.view), 0x20000012u) << c.what;
        ASSERT_EQ(RecordedWith(209).size(), 1u) << c.what;
        EXPECT_EQ(RecordedWith(209)[0].module, 9u);
    }
    EXPECT_EQ(LiViewPop(), 0u);
    // The first pop undid the push, so this one finds an empty stack. It must be refused and leave
    // the current view as it is.
    EXPECT_EQ(LiViewPop(), 0x20000012u);
    EXPECT_EQ(LiViewGet(), first);
}

// Two views with equal defaults are made current in turn. A null view in a call means the current
// one, so the change made while a is current must show up in a and not in b.
TEST_F(ViewTest, ChangesThroughTheCurrentViewStayWithIt)
{
    LtView a = LiViewCreate(), b = LiViewCreate();
    ASSERT_EQ(LiViewSet(a), 0u);
    ASSERT_EQ(LiViewSetClipping(nullptr, 2, 20), 0u);
    ASSERT_EQ(LiViewSet(b), 0u);
    double n = 0, f = 0;
    EXPECT_EQ(LiViewGetClipping(a, &n, &f), 0u);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(f, 20);
    // Still the defaults: the 2 and 20 given to a must not travel along when b becomes current.
    EXPECT_EQ(LiViewGetClipping(b, &n, &f), 0u);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(f, 1000);
    // Destroying the current view makes the default view current.
    EXPECT_EQ(LiViewDestroy(b), 0u);
    EXPECT_EQ(LiViewGet(), &RlViewStateGet()->defaultView.record);
    EXPECT_EQ(LiViewDestroy(a), 0u);
}

// The pushed view is a copy that becomes current, and each of the two gets its own clipping pair,
// so a mix-up after the pop would show as 4 and 40.
TEST_F(ViewTest, PopRestoresThePushedAwayView)
{
    LtView a = LiViewCreate();
    ASSERT_EQ(LiViewSet(a), 0u);
    ASSERT_EQ(LiViewSetClipping(nullptr, 3, 30), 0u);
    LtView copy = LiViewPush();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(LiViewGet(), copy);
    ASSERT_EQ(LiViewSetClipping(nullptr, 4, 40), 0u);
    EXPECT_EQ(LiViewSet(a), 0x20000012u); // stacked
    EXPECT_EQ(LiViewPop(), 0u);
    EXPECT_EQ(LiViewGet(), a);
    double n = 0, f = 0;
    EXPECT_EQ(LiViewGetClipping(nullptr, &n, &f), 0u);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(f, 30);
    EXPECT_EQ(LiViewDestroy(a), 0u);
}

// Each case is one call checked for status, message and stored dimension, so accepted, adjusted
// and refused input are told apart.
TEST_F(ViewTest, PinholeSettingsAreCheckedBeforeAnythingChanges)
{
    LtView view = LiViewCreate();
    const double from[3] = {0, -5, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    // For projection 2 the angle 200 is accepted with message 489 but stored as 179, while 179
    // itself passes silently. Projection 1 has no such limit and stores 200. Angles of 0 and -1
    // and a zero up vector are refused and leave 90 in place.
    struct Case
    {
        const double *up;
        LtNat32 projection;
        double dimension;
        LtStatus status;
        LtNat32 message;
        double stored;
    } cases[] = {
        {up, 2, 200, 0, 489, 179}, {up, 2, 179, 0, 0, 179},    {up, 1, 200, 0, 0, 200},
        {up, 2, 0, 18, 489, 90},   {zero, 2, 45, 18, 496, 90}, {up, 2, -1, 18, 489, 90},
    };
    for (const Case &c : cases) {
        static const double defaultFrom[3] = {1, 0, 0}, defaultTo[3] = {0, 0, 0}, defaultUp[3] = {0, 0, 1};
        // Puts the view back to a known camera, so a refused call can be recognised by the 90 and
        // the eye at (1, 0, 0) that remain. The messages are cleared after this call, not before
        // it.
        ASSERT_EQ(LiViewSetPinhole(view, defaultFrom, defaultTo, defaultUp, 2, 90), 0u);
        Recorded().clear();
        EXPECT_EQ(LiViewSetPinhole(view, from, to, c.up, c.projection, c.dimension), c.status) << c.dimension;
        if (c.message) {
            EXPECT_EQ(RecordedWith(c.message).size(), 1u) << c.dimension;
        } else {
            EXPECT_TRUE(Recorded().empty()) << c.dimension;
        }
        double e[3], t[3], u[3], d = 0;
        LtNat32 p = 0;
        ASSERT_EQ(LiViewGetPinhole(view, e, t, u, &p, &d), 0u);
        EXPECT_EQ(d, c.stored) << c.dimension;
        // A refusal must not be half applied: the eye passed in was (0, -5, 0), yet the old one is
        // still read back.
        if (c.status) {
            ExpectVector(e, 1, 0, 0);
        }
    }
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

// Degenerate eye, target and up combinations must still evaluate to a usable frame. With the eye
// on the target the direction falls back to -X and the target moves one unit ahead, from (2, 3, 4)
// to (1, 3, 4). An up vector along the line of sight is replaced by another axis.
TEST_F(ViewTest, PinholeFrameCases)
{
    struct Case
    {
        const char *what;
        double from[3], to[3], up[3];
        double direction[3], target[3], evaluatedUp[3];
    } cases[] = {
        {"from equals to", {2, 3, 4}, {2, 3, 4}, {0, 0, 1}, {-1, 0, 0}, {1, 3, 4}, {0, 0, 1}},
        {"down -Z with up +Z", {0, 0, 5}, {0, 0, 0}, {0, 0, 1}, {0, 0, -1}, {0, 0, 0}, {0, 1, 0}},
        {"down -X with up +X", {5, 0, 0}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const Case &c : cases) {
        LtView view = LiViewCreate();
        ASSERT_EQ(LiViewSetPinhole(view, c.from, c.to, c.up, 2, 60), 0u);
        const RlViewCamera &cam = Camera(view);
        ExpectVector(cam.direction, c.direction[0], c.direction[1], c.direction[2]);
        ExpectVector(cam.to, c.target[0], c.target[1], c.target[2]);
        ExpectVector(cam.up, c.evaluatedUp[0], c.evaluatedUp[1], c.evaluatedUp[2]);
        EXPECT_EQ(LiViewDestroy(view), 0u) << c.what;
    }
}

// The query hands out pointers into the view's own camera and image map, so the addresses are
// compared and not the values. The view is evaluated before the table takes those addresses.
TEST_F(ViewTest, ParameterQuery)
{
    LtView view = LiViewCreate();
    ASSERT_EQ(LiViewEvaluate(view), 0u);
    // Two ids may lead to the same storage: 36 and 4 both give the eye but under types 15 and 14,
    // while 31 and 6 both give the world-to-screen matrix under type 15.
    struct Case
    {
        LtNat32 id, type;
        const void *at;
    } cases[] = {{12, 13, view->imageMap->resolution},
                 {11, 16, &view->imageMap->projection},
                 {36, 15, view->camera->from},
                 {4, 14, view->camera->from},
                 {31, 15, view->imageMap->worldToScreen},
                 {6, 15, view->imageMap->worldToScreen},
                 {32, 15, view->imageMap->screenToWorld},
                 {22, 13, view},
                 {48, 15, &view->camera->focalDistance}};
    for (const Case &c : cases) {
        LtData d{};
        EXPECT_EQ(LiViewGetParameter(view, c.id, &d), 0u) << c.id;
        EXPECT_EQ(d.type, c.type) << c.id;
        EXPECT_EQ(d.value.ptr, c.at) << c.id;
    }
    for (LtNat32 id : {2u, 46u, 49u}) {
        Recorded().clear();
        LtData d{};
        // Seeded with 99 so that reading 0 afterwards proves the failing call reset the type.
        d.type = 99;
        EXPECT_EQ(LiViewGetParameter(view, id, &d), 0x20000012u) << id;
        EXPECT_EQ(d.type, 0u);
        EXPECT_EQ(RecordedWith(1098).size(), 1u) << id;
    }
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

// The third argument of the comparison is a mask of what to compare, and the answer comes back in
// the same bits.
TEST_F(ViewTest, CompareFindsClippingAndSerial)
{
    LtView view = LiViewCreate();
    ASSERT_EQ(LiViewEvaluate(view), 0u);
    LtView copy = LiViewCopy(view);
    ASSERT_NE(copy, nullptr);
    // Starts non-zero, so the 0 expected below must have been written by the call.
    LtNat32 differences = 7;
    EXPECT_EQ(LiViewCompare(view, copy, 0x80000000u, &differences), 0u);
    EXPECT_EQ(differences, 0u);
    ASSERT_EQ(LiViewSetClipping(copy, 2, 1000), 0u);
    // The changed clipping is evaluated before comparing, so that the comparison sees the new near
    // distance in the evaluated camera.
    ASSERT_EQ(LiViewEvaluate(copy), 0u);
    EXPECT_EQ(LiViewCompare(view, copy, 0x3FFFFFF, &differences), 0u);
    // Moving near from 1 to 2 must raise both 0x8000 and 0x2000. Masking with their sum leaves
    // other difference bits unchecked.
    EXPECT_EQ(differences & 0xA000u, 0xA000u);
    EXPECT_EQ(differences & 0x4000u, 0u); // far is unchanged
    EXPECT_EQ(LiViewCompare(view, copy, 0x80000000u, &differences), 0u);
    EXPECT_EQ(differences, 0x80000000u);
    EXPECT_EQ(LiViewDestroy(copy), 0u);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

// Follows a view from type 1 to type 4 and checks a stand-alone matrix interface in between.
TEST_F(ViewTest, KindsAndTheirDefaults)
{
    LtView view = LiViewCreate();
    LtNat32 type = 9;
    void *cell = nullptr;
    ASSERT_EQ(LiViewGetType(view, &type, &cell), 0u);
    EXPECT_EQ(type, 1u);
    EXPECT_NE(cell, nullptr);
    // A fresh matrix view's two matrices are each other's inverse.
    RlViewInterface **m = RlViewInterfaceCreate(kRlViewKindMatrix);
    ASSERT_NE(m, nullptr);
    double product[16];
    vc::Multiply(product, (*m)->worldToScreen, (*m)->screenToWorld);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 by 4 product, which must be 1 there and 0
    // elsewhere.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product[i], i % 5 == 0 ? 1 : 0, 1e-12) << i;
    // This interface was created without a view to own it, so the test releases it through its
    // kind's table entry.
    RlViewTypeEntry(kRlViewKindMatrix)->destroy(m);
    // A general view whose normal is not along to - from is oblique, and
    // its pinhole form says so.
    const double from[3] = {0, -5, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1}, vpn[3] = {0.2, 1, 0};
    ASSERT_EQ(LiViewSetGeneral(view, from, to, up, 2, 1, vpn, nullptr), 0u);
    ASSERT_EQ(LiViewGetType(view, &type, nullptr), 0u);
    EXPECT_EQ(type, 4u);
    ASSERT_EQ(LiViewEvaluate(view), 0u);
    EXPECT_TRUE(view->definition->flags & kRlObliqueDepth);
    double e[3], t[3], u[3], d = 0;
    LtNat32 p = 0;
    Recorded().clear();
    EXPECT_EQ(LiViewGetPinhole(view, e, t, u, &p, &d), 0x20000012u);
    EXPECT_EQ(RecordedWith(1099).size(), 1u);
    // The status is a refusal, but the output is filled in all the same: the eye is the one set
    // above.
    ExpectVector(e, 0, -5, 0);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

// The view is not reset between cases, so the values read after the loop come from the last
// accepted call, with projection 1 and size 200.
TEST_F(ViewTest, GeneralSettingsAreChecked)
{
    LtView view = LiViewCreate();
    const double from[3] = {0, -5, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1}, zero[3] = {};
    struct Case
    {
        const double *up;
        LtNat32 projection;
        double size;
        LtStatus status;
        LtNat32 message;
    } cases[] = {{zero, 2, 1, 0x20000012, 496},
                 {up, 2, 0, 0x20000012, 1113},
                 {up, 2, 200, 0, 489},
                 {up, 1, 200, 0, 0}};
    for (const Case &c : cases) {
        Recorded().clear();
        EXPECT_EQ(LiViewSetGeneral(view, from, to, c.up, c.projection, c.size, nullptr, nullptr), c.status);
        if (c.message) {
            EXPECT_EQ(RecordedWith(c.message).size(), 1u) << c.size;
        }
    }
    double f[3], t[3], u[3], size = 0, n[3], r[3];
    LtNat32 p = 0;
    ASSERT_EQ(LiViewGetGeneral(view, f, t, u, &p, &size, n, r), 0u);
    EXPECT_EQ(size, 200);
    EXPECT_EQ(p, 1u);
    // vpn defaults to to - from and vpr to vpn x up.
    ExpectVector(n, 0, 5, 0);
    // The defaults keep their length: (0, 5, 0) x (0, 0, 1) gives (5, 0, 0), not a unit vector.
    ExpectVector(r, 5, 0, 0);
    EXPECT_EQ(LiViewDestroy(view), 0u);
}

} // namespace

namespace
{

// The default view, current, changes its kind through the slot; ending the
// state then frees the new interface once and the replaced one not again.
TEST_F(ViewTest, StateEndsAfterTheCurrentViewChangedItsKind)
{
    const double from[3] = {0, -5, 0}, to[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // The null view stands for the current one, here the default view, whose kind becomes 4.
    ASSERT_EQ(LiViewSetGeneral(nullptr, from, to, up, 2, 1, nullptr, nullptr), 0u);
    ASSERT_EQ(LiViewEvaluate(nullptr), 0u);
    LtNat32 type = 0;
    ASSERT_EQ(LiViewGetType(LiViewGet(), &type, nullptr), 0u);
    EXPECT_EQ(type, 4u);
    // After this the context entry for module 9 must be gone as well.
    EXPECT_EQ(RlViewStateUnregister(), 0u);
    EXPECT_EQ(LiContext(9), nullptr);
}

} // namespace
