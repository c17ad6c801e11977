// Session views over the real shading and interfaces modules, small named
// drivers and the stand-ins of view configurations and the render queue: naming and following the current
// session, the choice of driver, render requests handed to the queue with
// their defaulted bits, the variables and their type checks, the entity
// slots, copies and destruction; and sessions with views written in both
// stored forms and read back, cut and damaged.
#include "ShadingSessionTest.h"
#include "FakeEntityClasses.h"
#include "FakeEntityCreators.h"
#include "SessionDrivers.h"
#include "FakeSessionViews.h"
#include "RenderStyleRecorder.h"
#include "ViewCount.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_rqueu.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_style.h"
#include "sn_utils.h"
#include "sn_vars.h"
#include "sn_view.h"
#include "ss_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace
{

constexpr LtNat32 kImageKind = 0x4000000, kKindB = 0x8000000, kKindC = 0x10000000;

class SessionViews : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        FakeRenderQueueReset();
        ShadingSessionTest::SetUp();
        // Beside the kit's null, JPEG and image drivers, a driver of an
        // image device (capability bit 0x1, which none of the kit's own
        // has), two drivers of the other kinds and one named as a Windows
        // display driver.
        for (_LtDriver *made : MakeSessionDrivers({{"imagedev", 0x301, "img"},
                                                   {"window", 0, "", {0x1A000D}},
                                                   {"printer", 0, "", {0x1A0027}},
                                                   {"lidrvwin", 0, ""}}))
            ASSERT_NE(made, nullptr);
        // The null driver is current.
        ASSERT_EQ(LiDriverSet(Driver("lidrvnul")), 0u);
        m_views = KitViewsLive();
    }
    void TearDown() override
    {
        ShadingSessionTest::TearDown();
        EXPECT_EQ(KitViewsLive(), m_views) << "kit views left";
        FakeRenderQueueReset();
    }
    static _LtDriver *Driver(const char *name) { return LiDriverFindFromName(name); }
    static LtStatus Set(LtEntity e, LtNat32 code, LtNat32 type, LtNat32 word)
    {
        LtData d{};
        d.type = type;
        d.value.n32 = word;
        return LiEntitySetVariable(e, code, &d);
    }
    static LtStatus SetPointer(LtEntity e, LtNat32 code, void *p)
    {
        LtData d{};
        d.type = LtTypeGenericPtr;
        d.value.ptr = p;
        return LiEntitySetVariable(e, code, &d);
    }
    static LtStatus Render(LtEntity view, LtNat32 request)
    {
        LtData arguments[1] = {};
        arguments[0].value.n32 = request;
        return LiEntityAction(view, 0xB08001, arguments);
    }
    // A view of a session with a kit view, a driver and settings worth
    // storing.
    static LtEntity MakeView(const char *name, LtEntity session, const char *driver)
    {
        LtView camera = LiViewCreate();
        EXPECT_EQ(ViewSetFrom(camera, {4, 0, 0}), 0u);
        EXPECT_EQ(ViewSetWidth(camera, 320), 0u);
        LtEntity view = LiEntityCreateSessionView(name, session, Driver(driver), nullptr, camera);
        LiViewDestroy(camera);
        EXPECT_NE(view, nullptr) << name;
        RlSessionViewRecord *r = RlSessionViewRecordOf(view);
        if (!r)
            return view;
        r->width = 640, r->height = 480, r->deviceWidth = 800, r->deviceHeight = 600;
        r->xOffset = -3, r->yOffset = 7;
        r->fill[0] = 0.25, r->highlight[2] = 0.5;
        const double bounds[6] = {-1, 4, -2, 5, -3, 6};
        std::memcpy(r->bounds, bounds, sizeof bounds);
        r->defaultUpdate = 0x30102;
        r->radiosityFlags = 0x5;
        r->lfrtFlags = 0x9;
        r->viewFlags = 0x10;
        return view;
    }
    // Everything of a view that is stored, as text.
    static std::string Dump(LtEntity view)
    {
        RlSessionViewRecord *r = RlSessionViewRecordOf(view);
        if (!r)
            return "(no record)";
        std::ostringstream out;
        out << RlEntityGetName(view) << " flags " << std::hex << r->viewFlags << " record "
            << (r->recordFlags & 0x1E000000) << std::dec << " driver "
            << (r->driver ? static_cast<_LtDriver *>(r->driver)->name : "(none)") << " size " << r->width
            << "x" << r->height << " device " << r->deviceWidth << "x" << r->deviceHeight << " offset "
            << r->xOffset << "," << r->yOffset << " fill " << r->fill[0] << " highlight " << r->highlight[2]
            << " update " << std::hex << r->defaultUpdate << " radiosity " << r->radiosityFlags << " lfrt "
            << r->lfrtFlags << std::dec << " mouse " << r->mouse.slots[0].number << " standard " << std::hex
            << r->standard.id << std::dec << " style "
            << (r->standard.entity ? RlEntityGetName(r->standard.entity) : "(none)") << "\nbounds";
        for (double b : r->bounds)
            out << " " << b;
        for (const auto &[n, e] : r->table)
            out << "\ntable " << n << " " << (e ? RlEntityGetName(e) : "(none)") << " parent "
                << (e && RlEntityGetParent(e) == view);
        return out.str();
    }
    // A render style without shader: a record of the class's own list.
    static LtEntity BareStyle(const char *name)
    {
        _LtEntityClass *c = RlEntityClassFind(kRlRenderStyleClass);
        auto *r = static_cast<RlRenderStyleRecord *>(LiFreeListAllocate(c->privateList));
        std::memset(r, 0, sizeof *r);
        return RlEntityCreate(name, c, r);
    }
    int m_views = 0;
};

TEST_F(SessionViews, AnUnnamedFollowingViewIsNamedAndMovesWithTheCurrentSession)
{
    LtEntity first = LiEntityCreateSession("first", nullptr);
    LtEntity second = LiEntityCreateSession("second", nullptr);
    ASSERT_EQ(LiSessionSet(first), 0u);
    LtEntity view =
        LiEntityCreateSessionView("", reinterpret_cast<LtEntity>(1), Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(RlEntityGetName(view), "ApplSessionView");
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->recordFlags & 0x2000000, 0x2000000u);
    EXPECT_EQ(r->session, RlSessionRecordOf(first));
    EXPECT_EQ(RlEntityGetParent(view), nullptr) << "a following view is in no session's tree";
    ASSERT_EQ(LiSessionSet(second), 0u);
    EXPECT_EQ(r->session, RlSessionRecordOf(second));
    // A view named by the caller keeps its name; a view of one session
    // does not move.
    LtEntity own = LiEntityCreateSessionView("own", first, Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(RlEntityGetName(own), "own");
    EXPECT_EQ(RlSessionViewRecordOf(own)->session, RlSessionRecordOf(first));
    EXPECT_EQ(RlSessionViewRecordOf(own)->recordFlags & 0x2000000, 0u);
    ASSERT_EQ(LiSessionSet(first), 0u);
    EXPECT_EQ(r->session, RlSessionRecordOf(first));
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    EXPECT_EQ(LiEntityDestroy(second), 0u);
    EXPECT_EQ(LiEntityDestroy(first), 0u);
}

TEST_F(SessionViews, AViewMadeForASessionLivesInItsViewContainer)
{
    LtEntity session = LiEntityCreateSession("home", nullptr);
    LtEntity view = LiEntityCreateSessionView("main", session, Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    RlSessionRecord *s = RlSessionRecordOf(session);
    LtEntity container = RlSessionGetDefaultEntity(s, 11, false);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(RlEntityGetParent(view), container);
    EXPECT_EQ(RlSessionViewRecordOf(view)->session, s);
    // "$View" is the view's child of class 23.
    LtEntityRef children = nullptr;
    ASSERT_EQ(LiEntityGetChildren(view, nullptr, 0, &children), 1);
    EXPECT_STREQ(RlEntityGetName(children->entity), "$View");
    EXPECT_EQ(RlEntityGetParent(children->entity), view);
    LiEntityRefDestroy(children);
    // Letting it follow takes it out of the session; putting it back files
    // it in the container again.
    EXPECT_EQ(LiSessionViewSetSession(view, reinterpret_cast<LtEntity>(1)), 0u);
    EXPECT_EQ(RlEntityGetParent(view), nullptr);
    EXPECT_EQ(RlSessionViewRecordOf(view)->recordFlags & 0x2000000, 0x2000000u);
    EXPECT_EQ(LiSessionViewSetSession(view, session), 0u);
    EXPECT_EQ(RlEntityGetParent(view), container);
    EXPECT_EQ(RlSessionViewRecordOf(view)->recordFlags & 0x2000000, 0u);
    // The refresh of a session renders each of its views.
    LtData refresh[1] = {};
    refresh[0].value.n32 = 0x4;
    EXPECT_EQ(RlSessionAction(session, 0xC08001, refresh), 0u);
    ASSERT_EQ(FakeRenderQueue().pushed.size(), 1u);
    EXPECT_EQ(FakeRenderQueue().pushed[0].first, RlSessionViewRecordOf(view));
    // Destroying the session takes its views with it.
    EXPECT_EQ(LiEntityDestroy(session), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(view));
}

TEST_F(SessionViews, RenderRequestsTakeTheDefaultUpdateWhereTheyLeaveBitsClear)
{
    LtEntity view = LiEntityCreateSessionView(nullptr, reinterpret_cast<LtEntity>(1), Driver("lidrvnul"),
                                              nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    struct Case
    {
        LtNat32 defaults, request, queued;
    } cases[] = {{0x40005, 0, 0x40005}, {0x40005, 0x100, 0x40105},        {0x40005, 0xF0000001, 0x40001},
                 {0, 0x200, 0x40205},   {0x123456, 0x7000000, 0x7003456}, {0x40005, 0x0FFFFFFF, 0x0FFFFFFF}};
    for (const Case &c : cases) {
        FakeRenderQueue().pushed.clear();
        r->defaultUpdate = c.defaults;
        EXPECT_EQ(Render(view, c.request), 0u) << std::hex << c.request;
        ASSERT_EQ(FakeRenderQueue().pushed.size(), 1u) << std::hex << c.request;
        EXPECT_EQ(FakeRenderQueue().pushed[0].first, r);
        EXPECT_EQ(FakeRenderQueue().pushed[0].second, c.queued) << std::hex << c.request;
    }
    // The queue's answer is the action's.
    FakeRenderQueue().pushed.clear();
    FakeRenderQueue().pushStatus = 0x20000022;
    EXPECT_EQ(Render(view, 0), 0x20000022u);
    FakeRenderQueue().pushStatus = 0;
    // Updates off: nothing queued, 0. No driver: refused, nothing queued.
    FakeRenderQueue().pushed.clear();
    ASSERT_EQ(Set(view, 0xB0800B, LtTypeBitfield, 0x40000001), 0u);
    EXPECT_EQ(Render(view, 0), 0u);
    ASSERT_EQ(Set(view, 0xB0800B, LtTypeBitfield, 0x80000001), 0u);
    r->driver = nullptr;
    EXPECT_EQ(Render(view, 0), 0x20000012u);
    EXPECT_TRUE(FakeRenderQueue().pushed.empty());
    // An unknown action answers 2; the internal bit does nothing.
    EXPECT_EQ(LiEntityAction(view, 0xB08009, nullptr), 2u);
    EXPECT_EQ(LiEntityAction(view, 0xB08001 | 0x10000, nullptr), 0u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
}

TEST_F(SessionViews, ADestroyedViewsQueuedRenderNeverRuns)
{
    // The running queue keeps v's second render queued while the edit lock
    // is held; destroying v takes it off, so only w's render follows.
    LtEntity v = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    LtEntity w = LiEntityCreateSessionView("w", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(w, nullptr);
    RlSessionViewRecord *rv = RlSessionViewRecordOf(v), *rw = RlSessionViewRecordOf(w);
    FakeRenderQueueStart();
    ASSERT_EQ(RlRenderQueueIsEnabled(), 1);
    const size_t before = FakeRenderQueueWaitRendered(0).size();
    ASSERT_EQ(Render(v, 1), 0u);
    FakeRenderQueueWaitRendered(before + 1);
    ASSERT_EQ(RlRenderQueueLockForEdit(0), 0u);
    ASSERT_EQ(Render(v, 1), 0u);
    EXPECT_EQ(LiEntityDestroy(v), 0u);
    ASSERT_EQ(Render(w, 1), 0u);
    ASSERT_EQ(RlRenderQueueUnlockForEdit(), 0u);
    const auto rendered = FakeRenderQueueWaitRendered(before + 2);
    FakeRenderQueueStop();
    ASSERT_EQ(rendered.size(), before + 2);
    // Request 1 reaches the queue as 0x20001, with the defaulted bits.
    EXPECT_EQ(rendered[before], (std::pair<RlSessionViewRecord *, LtNat32>{rv, 0x20001}));
    EXPECT_EQ(rendered[before + 1], (std::pair<RlSessionViewRecord *, LtNat32>{rw, 0x20001}));
    EXPECT_EQ(RlRenderQueueIsEnabled(), 0);
    EXPECT_EQ(LiEntityDestroy(w), 0u);
}

TEST_F(SessionViews, TheDriverKindComesFromItsControlsAndTheCurrentDriverIsKept)
{
    ASSERT_EQ(LiDriverSet(Driver("printer")), 0u);
    struct Case
    {
        const char *driver;
        LtNat32 kind;
        bool imageDriver;
    } cases[] = {{"imagedev", kImageKind, true},
                 {"lidrvjpg", kKindB, false},
                 {"window", kKindB, false},
                 {"printer", kKindC, false},
                 {"lidrvnul", 0, false}};
    for (const Case &c : cases) {
        LtEntity view = LiEntityCreateSessionView(c.driver, nullptr, Driver(c.driver), nullptr, nullptr);
        ASSERT_NE(view, nullptr) << c.driver;
        RlSessionViewRecord *r = RlSessionViewRecordOf(view);
        EXPECT_EQ(r->recordFlags & (kImageKind | kKindB | kKindC), c.kind) << c.driver;
        EXPECT_EQ(r->imageDriver != nullptr, c.imageDriver) << c.driver;
        EXPECT_EQ(r->driver, Driver(c.driver));
        EXPECT_EQ(LiDriverGet(), Driver("printer")) << c.driver;
        // Setting the driver by selector: row 5 is the JPEG driver, a file
        // driver (it answers the file control 0x1A000D).
        ASSERT_EQ(SetPointer(view, 0xB08017, reinterpret_cast<void *>(5)), 0u);
        EXPECT_EQ(r->driver, Driver("lidrvjpg"));
        EXPECT_EQ(r->recordFlags & (kImageKind | kKindB | kKindC), kKindB);
        EXPECT_EQ(LiEntityDestroy(view), 0u);
    }
    // A selector that names no driver makes no view.
    EXPECT_EQ(LiEntityCreateSessionView("none", nullptr, reinterpret_cast<void *>(3), nullptr, nullptr),
              nullptr);
}

TEST_F(SessionViews, TheWindowDisplayDriverIsFoundByNameAndThePrinterIsNot)
{
    // Row 1 is the window display driver, found by its name; row 7, the
    // printer driver, answers none.
    EXPECT_NE(Driver("lidrvwin"), nullptr);
    EXPECT_EQ(RlSessionGetDriver(1), Driver("lidrvwin"));
    EXPECT_EQ(RlSessionGetDriver(7), nullptr);
    EXPECT_EQ(RlSessionGetDriver(5), Driver("lidrvjpg"));
}

TEST_F(SessionViews, VariablesCheckTypesAndApplyTheirRules)
{
    LtEntity view =
        LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), reinterpret_cast<void *>(0x10), nullptr);
    ASSERT_NE(view, nullptr);
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    EXPECT_EQ(r->device, reinterpret_cast<void *>(0x10));
    // Device 1: no device, flag 0x2000.
    ASSERT_EQ(SetPointer(view, 0xB08018, reinterpret_cast<void *>(1)), 0u);
    EXPECT_EQ(r->device, nullptr);
    EXPECT_EQ(r->recordFlags & 0x2000, 0x2000u);
    ASSERT_EQ(SetPointer(view, 0xB08018, reinterpret_cast<void *>(0x20)), 0u);
    EXPECT_EQ(r->recordFlags & 0x2000, 0u);
    // A class mask without scenery sets view flag 0x80; with lights 0x40.
    r->viewFlags = 0;
    const LtNat32 withoutScenery[] = {8, 3};
    ASSERT_EQ(SetPointer(view, 0xB08030, RlEntityMaskApply(kRlMaskNone, 0, 2, withoutScenery)), 0u);
    EXPECT_EQ(r->viewFlags, 0x80u);
    const LtNat32 lights[] = {7, 9};
    r->viewFlags = 0;
    ASSERT_EQ(SetPointer(view, 0xB08030, RlEntityMaskApply(kRlMaskNone, 0, 2, lights)), 0u);
    EXPECT_EQ(r->viewFlags, 0x40u);
    // View flag 0x80 takes scenery out of the mask; 0x1000 sets mode 1, and
    // clearing it mode 2.
    r->classMask = kRlMaskAllEntities;
    r->viewFlags = 0;
    ASSERT_EQ(Set(view, 0xB0800B, LtTypeBitfield, 0x40001080), 0u);
    EXPECT_EQ(RlEntityMaskHasFlags(r->classMask, 9), 0);
    EXPECT_EQ(RlEntityMaskHasFlags(r->classMask, 8), 1);
    EXPECT_EQ(r->recordFlags & 3, 1u);
    ASSERT_EQ(Set(view, 0xB0800B, LtTypeBitfield, 0x80001000), 0u);
    EXPECT_EQ(r->recordFlags & 3, 2u);
    // The mirror bit follows view flag 0x4.
    ASSERT_EQ(Set(view, 0xB0800B, LtTypeBitfield, 0x40000004), 0u);
    EXPECT_EQ(r->recordFlags & 4, 4u);
    ASSERT_EQ(Set(view, 0xB0800B, LtTypeBitfield, 0x80000004), 0u);
    EXPECT_EQ(r->recordFlags & 4, 0u);
    // Wrong types are refused with the trace; unknown codes answer 2;
    // internal writes do nothing.
    struct Bad
    {
        LtNat32 code, type;
    } bad[] = {{0xB0800B, LtTypeNat32},
               {0xB08015, LtTypeFloat},
               {0xB08017, LtTypeNat32},
               {0xB0801F, LtTypeNat32},
               {0xB08030, LtTypeBitfield}};
    for (const Bad &b : bad)
        EXPECT_EQ(Set(view, b.code, b.type, 1), 0x20000012u) << std::hex << b.code;
    EXPECT_EQ(Set(view, 0xB0FFFF, LtTypeNat32, 1), 2u);
    EXPECT_EQ(Set(view, 0xB08015 | 0x10000, LtTypeNat32, 99), 0u);
    EXPECT_NE(r->width, 99);
    // Sizes and defaults read back.
    ASSERT_EQ(Set(view, 0xB08015, LtTypeNat32, 512), 0u);
    LtData out{};
    ASSERT_EQ(LiEntityGetVariable(view, 0xB08015, &out), 0u);
    EXPECT_EQ(out.value.n32, 512u);
    ASSERT_EQ(LiEntityGetVariable(view, 0xB08024, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x40005u);
    ASSERT_EQ(LiEntityGetVariable(view, 0xB08014, &out), 0u);
    EXPECT_EQ(out.value.n32, 0xA0001u) << "the standard method at creation";
    ASSERT_EQ(LiEntityGetVariable(view, 0xB0801F, &out), 0u);
    EXPECT_DOUBLE_EQ(out.value.v[2], 160.0 / 255.0);
    // A class outside the view's children is refused as an entity slot.
    EXPECT_EQ(LiEntityGetVariable(view, 0xB08400 + 3, &out), 0x20000012u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
}

TEST_F(SessionViews, EntitySlotsHoldOneEntityPerClassAndRefuseLinksAndStrangers)
{
    LtEntity view = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    ASSERT_NE(r, nullptr);
    LtEntity scene = LiEntityCreateScene("scene");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(RlSessionViewSetEntity(r, 8, scene), 0u);
    EXPECT_EQ(r->table[8], scene);
    EXPECT_EQ(RlEntityGetParent(scene), view);
    LtData out{};
    ASSERT_EQ(LiEntityGetVariable(view, 0xB08400 + 8, &out), 0u);
    EXPECT_EQ(out.value.ptr, scene);
    // A second scene replaces the first, which is destroyed.
    LtEntity other = LiEntityCreateScene("other");
    ASSERT_EQ(SetPointer(view, 0xB08400 + 8, other), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(scene));
    EXPECT_EQ(r->table[8], other);
    // A link, or an entity of a class the view does not hold, is refused.
    LtEntity link = LiEntityCreateReference("link", other);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(RlSessionViewSetEntity(r, 8, link), 0x20000012u);
    LtEntity stranger = LiEntityCreate("leaf", FakeTestClassRegister(), FakeData(1));
    EXPECT_EQ(RlSessionViewSetEntity(r, 3, stranger), 0x20000012u);
    EXPECT_EQ(SetPointer(view, 0xB08400 + 8, stranger), 0x20000012u);
    // None empties the class.
    ASSERT_EQ(SetPointer(view, 0xB08400 + 8, nullptr), 0u);
    EXPECT_EQ(r->table.count(8), 0u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(other));
    EXPECT_EQ(LiEntityDestroy(link), 0u);
    EXPECT_EQ(LiEntityDestroy(stranger), 0u);
}

TEST_F(SessionViews, ACopyOfAFollowingViewFollowsAndOwnsItsParts)
{
    LtEntity session = LiEntityCreateSession("s", nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    LtView camera = LiViewCreate();
    LtEntity view =
        LiEntityCreateSessionView("v", reinterpret_cast<LtEntity>(1), Driver("lidrvjpg"), nullptr, camera);
    LiViewDestroy(camera);
    ASSERT_NE(view, nullptr);
    RlSessionViewRecordOf(view)->width = 77;
    LtEntity copy = LiEntityCopy(view, "copy");
    ASSERT_NE(copy, nullptr);
    RlSessionViewRecord *c = RlSessionViewRecordOf(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, RlSessionViewRecordOf(view));
    EXPECT_EQ(c->recordFlags & 0x2000000, 0x2000000u);
    EXPECT_EQ(c->recordFlags & 0xF0000, 0xF0000u);
    EXPECT_EQ(c->session, RlSessionRecordOf(session));
    EXPECT_EQ(c->width, 77);
    EXPECT_EQ(c->entity, copy);
    EXPECT_EQ(c->driver, Driver("lidrvjpg"));
    ASSERT_EQ(c->table.count(23), 1u);
    EXPECT_NE(c->table[23], RlSessionViewRecordOf(view)->table[23]) << "the copy has its own \"$View\"";
    EXPECT_EQ(RlEntityGetParent(c->table[23]), copy);
    // The copy moves with the current session too.
    LtEntity next = LiEntityCreateSession("next", nullptr);
    ASSERT_EQ(LiSessionSet(next), 0u);
    EXPECT_EQ(c->session, RlSessionRecordOf(next));
    EXPECT_EQ(LiEntityDestroy(copy), 0u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    EXPECT_EQ(LiEntityDestroy(next), 0u);
    EXPECT_EQ(LiEntityDestroy(session), 0u);
}

// What the application's display callbacks were asked, in order.
std::vector<std::string> &DisplayCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
void *g_currentDisplay[2] = {};

template <int Set>
RlDisplayObjectCallbacks DisplayObjects()
{
    RlDisplayObjectCallbacks c;
    c.present = 1;
    c.release = [](void *object) {
        DisplayCalls().push_back("release " + std::to_string(Set) + " " +
                                 std::to_string(reinterpret_cast<uintptr_t>(object)));
    };
    c.setCurrent = [](void *object) {
        DisplayCalls().push_back("current " + std::to_string(Set) + " " +
                                 std::to_string(reinterpret_cast<uintptr_t>(object)));
        g_currentDisplay[Set] = object;
    };
    c.getCurrent = []() { return g_currentDisplay[Set]; };
    return c;
}

void *Object(uintptr_t n)
{
    return reinterpret_cast<void *>(n);
}

TEST_F(SessionViews, DisplayObjectsAndLentDevicesGoBackThroughTheDisplayCallbacks)
{
    RlDisplayCallbacks callbacks;
    callbacks.releaseDevice = [](void *device) {
        DisplayCalls().push_back("device " + std::to_string(reinterpret_cast<uintptr_t>(device)));
    };
    callbacks.objects[0] = DisplayObjects<0>();
    callbacks.objects[1] = DisplayObjects<1>();
    ASSERT_EQ(RlSessionSetDisplayCallbacks(&callbacks), 0u);
    LtEntity view = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), Object(40), nullptr);
    ASSERT_NE(view, nullptr);
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    // Purge flags name the objects released; a current object is cleared
    // before it is released, another current one is left alone.
    const struct
    {
        LtNat32 flags;
        void *current0;
        std::vector<std::string> calls;
    } cases[] = {
        {0, nullptr, {}},
        {0x10000, nullptr, {"release 0 11"}},
        {0x20000, nullptr, {"release 1 12"}},
        {0x30000, Object(11), {"current 0 0", "release 0 11", "release 1 12"}},
        {0x10000, Object(99), {"release 0 11"}},
    };
    for (const auto &c : cases) {
        r->display[0] = Object(11), r->display[1] = Object(12);
        g_currentDisplay[0] = c.current0, g_currentDisplay[1] = nullptr;
        DisplayCalls().clear();
        EXPECT_EQ(LiEntityPurge(view, c.flags), 0u);
        EXPECT_EQ(DisplayCalls(), c.calls) << std::hex << c.flags;
        EXPECT_EQ(r->display[0], c.flags & 0x10000 ? nullptr : Object(11));
        EXPECT_EQ(r->display[1], c.flags & 0x20000 ? nullptr : Object(12));
    }
    // Destruction releases both objects and gives a lent device back; a
    // copy holds neither the objects nor the lent device.
    r->display[0] = Object(21), r->display[1] = Object(22);
    r->recordFlags |= kRlViewDeviceRelease;
    LtEntity copy = LiEntityCopy(view, "copy");
    ASSERT_NE(copy, nullptr);
    DisplayCalls().clear();
    EXPECT_EQ(LiEntityDestroy(copy), 0u);
    EXPECT_TRUE(DisplayCalls().empty());
    g_currentDisplay[0] = g_currentDisplay[1] = nullptr;
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    EXPECT_EQ(DisplayCalls(), (std::vector<std::string>{"device 40", "release 0 21", "release 1 22"}));
    // Without the present word nothing is called; none clears the callbacks.
    callbacks.objects[0].present = 0;
    ASSERT_EQ(RlSessionSetDisplayCallbacks(&callbacks), 0u);
    view = LiEntityCreateSessionView("w", nullptr, Driver("lidrvnul"), Object(41), nullptr);
    ASSERT_NE(view, nullptr);
    RlSessionViewRecordOf(view)->display[0] = Object(31);
    DisplayCalls().clear();
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    EXPECT_TRUE(DisplayCalls().empty()) << "no device release without record flag 0x400";
    EXPECT_EQ(RlSessionSetDisplayCallbacks(nullptr), 0u);
}

std::vector<std::string> &JournalLines()
{
    static std::vector<std::string> lines;
    return lines;
}

// A journalled action writes its arguments, in the order it lists them,
// into the statement the call opened; without the bit nothing is added.
TEST_F(SessionViews, AJournalledActionWritesItsArgumentsInOrder)
{
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LiCallBackSet(0x10001, reinterpret_cast<LtFunc>(+[](const char *line) -> LtStatus {
                                JournalLines().emplace_back(line);
                                return 0;
                            })),
              0u);
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = file;
    ASSERT_EQ(LiControlSet(0x10005, &d), 0u);
    d = LtData{};
    d.type = LtTypeBitfield;
    d.value.n32 = 1;
    ASSERT_EQ(LiControlSet(0x10006, &d), 0u);
    LtEntity view = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    void *record = nullptr;
    ASSERT_EQ(RlEntityGetData(view, &record), 0);
    auto action = reinterpret_cast<LtStatus (*)(LtEntity, void *, LtNat32, LtData *)>(
        RlEntityClassCallback(RlEntityClassFind(kRlSessionViewClass), RlClassAction));
    ASSERT_NE(action, nullptr);
    double first[3] = {1, 2, 3}, second[3] = {4, 5, 6};
    auto words = [](std::initializer_list<LtNat32> list) {
        std::vector<LtData> out;
        for (LtNat32 w : list) {
            LtData a{};
            a.value.n32 = w;
            out.push_back(a);
        }
        out.resize(4);
        return out;
    };
    std::vector<LtData> kind2 = words({2});
    kind2[1].value.ptr = first;
    kind2[3].value.d = 0.5;
    std::vector<LtData> points(4);
    points[0].value.ptr = first;
    points[1].value.ptr = second;
    const struct
    {
        LtNat32 action;
        std::vector<LtData> arguments;
        std::string line;
    } cases[] = {
        {0xB08001 | 0x40000, words({0x105}), "F 261 \n"},
        {0xB08001, words({0x105}), "F \n"},
        {0xB08002 | 0x40000, words({LtNat32(-3), 7, 1}), "F -3 7 1 \n"},
        {0xB08004 | 0x40000, words({0x11, 0, 4}), "F 17 NULL 4 \n"},
        {0xB08007 | 0x40000, kind2, "F 2 [ 1 2 3 ] NULL 0.5 \n"},
        {0xB08007 | 0x40000, words({0}), "F 0 \n"},
        {0xB08008 | 0x40000, points, "F [ 1 2 3 ] [ 4 5 6 ] \n"},
    };
    for (const auto &c : cases) {
        JournalLines().clear();
        std::vector<LtData> arguments = c.arguments;
        ASSERT_EQ(LiJournalLock(), 1);
        LiJournalFunction("F", nullptr);
        action(view, record, c.action, arguments.data());
        LiJournalEnd();
        LiJournalUnlock();
        ASSERT_EQ(JournalLines().size(), 1u) << std::hex << c.action;
        EXPECT_EQ(JournalLines()[0], c.line) << std::hex << c.action;
    }
    // Through the tree's dispatch the view sees the bit too, and the
    // statement is ended when the call returns.
    RlSessionViewRecordOf(view)->viewFlags |= 0x1;
    JournalLines().clear();
    std::vector<LtData> request = words({0x105});
    ASSERT_EQ(LiJournalLock(), 1);
    LiJournalFunction("F", nullptr);
    EXPECT_EQ(LiEntityAction(view, 0xB08001 | 0x40000, request.data()), 0u);
    EXPECT_EQ(JournalLines(), std::vector<std::string>{"F 261 \n"});
    LiJournalUnlock();
    d.value.n32 = 0;
    ASSERT_EQ(LiControlSet(0x10006, &d), 0u);
    ASSERT_EQ(LiCallBackSet(0x10001, nullptr), 0u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    std::fclose(file);
}

TEST_F(SessionViews, APredefinedViewNumberIsNeverDestroyedAsAView)
{
    LtEntity view = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    RlSessionViewRecordOf(view)->view = reinterpret_cast<void *>(7);
    LtEntity copy = LiEntityCopy(view, "copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(RlSessionViewRecordOf(copy)->view, reinterpret_cast<void *>(7));
    const int views = KitViewsLive();
    EXPECT_EQ(LiEntityDestroy(copy), 0u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    EXPECT_EQ(KitViewsLive(), views);
}

// What the application's mouse operation of these tests saw: flags,
// x, y and the edit-lock depth.
std::vector<std::array<int, 4>> g_mouseCalls;

LtStatus RecordMouseCall(LtEntity, LtNat32 flags, int32_t x, int32_t y)
{
    g_mouseCalls.push_back({static_cast<int>(flags), x, y, FakeEditLockDepth()});
    return 0;
}

TEST_F(SessionViews, MouseActionsRunUnderTheEditLockUnlessTheMouseIsOff)
{
    LtEntity view = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    r->view = LiViewCreate();
    ASSERT_EQ(Set(view, 0xB08015, LtTypeNat32, 64), 0u);
    ASSERT_EQ(Set(view, 0xB08016, LtTypeNat32, 48), 0u);
    LtData slot{};
    slot.type = LtTypeFunc;
    slot.value.func = reinterpret_cast<LtFunc>(RecordMouseCall);
    ASSERT_EQ(LiEntitySetVariable(view, 0xB08019, &slot), 0u);
    LtData back{};
    ASSERT_EQ(LiEntityGetVariable(view, 0xB08019, &back), 0u);
    EXPECT_EQ(back.type, LtNat32{LtTypeFunc});
    EXPECT_EQ(back.value.func, slot.value.func) << "an application's slot reads back as its function";
    // The edit lock acts on a running queue only.
    FakeRenderQueueStart();
    g_mouseCalls.clear();
    LtData event[3] = {};
    event[0].value.n32 = 10;
    event[1].value.n32 = 20;
    event[2].value.n32 = 3;
    EXPECT_EQ(LiEntityAction(view, 0xB08002, event), 0u);
    event[0].value.n32 = 15;
    event[2].value.n32 = 1;
    EXPECT_EQ(LiEntityAction(view, 0xB08002, event), 0u);
    ASSERT_EQ(g_mouseCalls.size(), 2u);
    EXPECT_EQ(g_mouseCalls[0], (std::array<int, 4>{3, 10, 20, 1}))
        << "the press, delivered with the first move";
    EXPECT_EQ(g_mouseCalls[1], (std::array<int, 4>{9, 5, 0, 1})) << "the drag";
    EXPECT_EQ(FakeEditLockDepth(), 0);
    // A programmatic click sets slot 2 for its time only.
    event[2].value.n32 = 0x10000;
    EXPECT_EQ(LiEntityAction(view, 0xB08005, event), 0u);
    EXPECT_EQ(RlSessionViewGetMouseMode(&r->mouse, 2).number, 17u);
    EXPECT_EQ(r->mouse.selection, 0u);
    // Mouse off: nothing happens.
    ASSERT_EQ(Set(view, 0xB0800B, LtTypeBitfield, 0x40000002), 0u);
    event[2].value.n32 = 3;
    EXPECT_EQ(LiEntityAction(view, 0xB08002, event), 0u);
    event[0].value.n32 = 30;
    event[2].value.n32 = 1;
    EXPECT_EQ(LiEntityAction(view, 0xB08002, event), 0u);
    EXPECT_EQ(g_mouseCalls.size(), 2u);
    // A kind above 2 is refused.
    LtData kind[4] = {};
    kind[0].value.n32 = 3;
    EXPECT_EQ(LiEntityAction(view, 0xB08007, kind), 0x20000012u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    FakeRenderQueueStop();
}

TEST_F(SessionViews, ARenderStyleServesTheSlotsItNames)
{
    LtEntity view = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    RlSessionViewRecord *r = RlSessionViewRecordOf(view);
    ASSERT_NE(r, nullptr);
    LtEntity style = BareStyle("style");
    ASSERT_NE(style, nullptr);
    // The style's interface shader reports the slot's capabilities.
    TestShaderDefine(0x8C0001, "slot style", 1,
                     {{"interface class", LtTypeNat32, RlDataNat32(0x8C0001)},
                      {"capabilities", LtTypeNat32, RlDataNat32(0x5)}},
                     {}, {}, RecordingStyleEntries());
    void *data = nullptr;
    ASSERT_EQ(RlEntityGetData(style, &data), 0u);
    static_cast<RlRenderStyleRecord *>(data)->shader = LiShaderCreate(0x8C0001, "slot style");
    ASSERT_NE(static_cast<RlRenderStyleRecord *>(data)->shader, nullptr);
    ASSERT_EQ(SetPointer(view, 0xB08035, style), 0u);
    EXPECT_EQ(r->standard.entity, style);
    EXPECT_EQ(RlEntityGetParent(style), view);
    LtData out{};
    ASSERT_EQ(LiEntityGetVariable(view, 0xB08014, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x170063u);
    ASSERT_EQ(LiEntityGetVariable(view, 0xB08035, &out), 0u);
    EXPECT_EQ(out.value.ptr, style);
    ASSERT_EQ(LiEntityGetVariable(view, 0xB00038, &out), 0u);
    EXPECT_EQ(out.value.n32, 0x5u);
    EXPECT_EQ(LiEntityGetVariable(view, 0xB00039, &out), 2u) << "the active slot holds nothing";
    // The children: the style, then "$View".
    LtEntityRef children = nullptr;
    EXPECT_EQ(LiEntityGetChildren(view, nullptr, 0, &children), 2);
    LiEntityRefDestroy(children);
    // Removing it clears the slot without destroying it elsewhere.
    ASSERT_EQ(SetPointer(view, 0xB08035, nullptr), 0u);
    EXPECT_EQ(r->standard.entity, nullptr);
    EXPECT_TRUE(RlEntityIsDestroyed(style));
    EXPECT_EQ(LiEntityDestroy(view), 0u);
}

// ---- Storage ------------------------------------------------------------------

class StoredSessionViews : public SessionViews, public ::testing::WithParamInterface<LtNat32>
{
protected:
    static LtEntity MakeSession()
    {
        LtEntity session = RlSessionCreate("stored", nullptr);
        EXPECT_NE(session, nullptr);
        RlSessionRecord *s = RlSessionRecordOf(session);
        s->flags |= 0x1;
        MakeView("front", session, "lidrvnul");
        LtEntity side = MakeView("side", session, "window");
        RlSessionViewSetMouseMode(&RlSessionViewRecordOf(side)->mouse, 0, RlMouseOperation::Number(5));
        RlSessionViewRecordOf(side)->viewFlags = 0x80;
        return session;
    }
    static std::vector<LtEntity> ViewsOf(LtEntity session)
    {
        std::vector<LtEntity> views;
        LtEntity container = RlSessionGetDefaultEntity(RlSessionRecordOf(session), 11, false);
        LtEntityRef list = nullptr;
        if (container && LiEntityGetChildren(container, nullptr, 0, &list) > 0)
            for (LtEntityRef c = list; c; c = c->next)
                views.push_back(c->entity);
        LiEntityRefDestroy(list);
        std::sort(views.begin(), views.end(), [](LtEntity a, LtEntity b) {
            return std::string(RlEntityGetName(a)) < RlEntityGetName(b);
        });
        return views;
    }
};

TEST_P(StoredSessionViews, ASessionWithTwoViewsReadsBackWithTheSameViews)
{
    LtEntity session = MakeSession();
    const std::vector<LtEntity> before = ViewsOf(session);
    ASSERT_EQ(before.size(), 2u);
    LtEntity back = Read(Write(session, GetParam()));
    ASSERT_NE(back, nullptr);
    const std::vector<LtEntity> after = ViewsOf(back);
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Dump(after[i]), Dump(before[i]));
        RlSessionViewRecord *r = RlSessionViewRecordOf(after[i]);
        EXPECT_EQ(r->entity, after[i]);
        EXPECT_EQ(r->session, RlSessionRecordOf(back)) << "a read view renders the session read";
        // The kit view comes back in "$View".
        LtData view{};
        ASSERT_EQ(LiEntityGetVariable(after[i], 0xB00027, &view), 0u);
        ASSERT_NE(view.value.ptr, nullptr);
        EXPECT_EQ(ViewFrom(static_cast<LtView>(view.value.ptr))[0], 4);
        EXPECT_EQ(ViewWidth(static_cast<LtView>(view.value.ptr)), 320u);
    }
    // The class-mask rule of view flag 0x80 was applied on reading.
    EXPECT_EQ(RlEntityMaskHasFlags(RlSessionViewRecordOf(after[1])->classMask, 9), 0);
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    EXPECT_EQ(LiEntityDestroy(session), 0u);
}

// A view that follows the current session is read back following it, and
// a read view that names a driver no longer there takes the null driver.
TEST_P(StoredSessionViews, AFollowingViewReadBackFollowsTheCurrentSession)
{
    LtEntity session = LiEntityCreateSession("now", nullptr);
    ASSERT_EQ(LiSessionSet(session), 0u);
    LtEntity view = MakeView("roaming", reinterpret_cast<LtEntity>(1), "printer");
    const std::string before = Dump(view);
    const Bytes bytes = Write(view, GetParam());
    LtEntity back = Read(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Dump(back), before);
    RlSessionViewRecord *r = RlSessionViewRecordOf(back);
    EXPECT_EQ(r->recordFlags & 0x2000000, 0x2000000u);
    EXPECT_EQ(r->session, RlSessionRecordOf(session));
    LtEntity next = LiEntityCreateSession("next", nullptr);
    ASSERT_EQ(LiSessionSet(next), 0u);
    EXPECT_EQ(r->session, RlSessionRecordOf(next)) << "the read view joined the following views";
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    // The driver is gone (it goes by another name while the view is read):
    // the view comes back over the null driver.
    _LtDriver *printer = Driver("printer");
    const char *name = printer->name;
    printer->name = "gone";
    back = Read(bytes);
    printer->name = name;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RlSessionViewRecordOf(back)->driver, Driver("lidrvnul"));
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
    EXPECT_EQ(LiEntityDestroy(next), 0u);
    EXPECT_EQ(LiEntityDestroy(session), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, StoredSessionViews, ::testing::Values(0x07040300u, 0x07000300u));

// Every cut of a stored session with views, and every damaged byte, reads
// as nothing or as a whole tree: no crash, no leak, no view left behind.
TEST_P(StoredSessionViews, TruncatedAndDamagedSessionsWithViewsLeaveNothingBehind)
{
    LtEntity session = MakeSession();
    const Bytes whole = Write(session, GetParam());
    ASSERT_GT(whole.size(), 64u);
    const LtNat32 live = RlEntityLiveCount();
    const int views = KitViewsLive();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        EXPECT_EQ(Read(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))), nullptr) << cut;
        EXPECT_EQ(RlEntityLiveCount(), live) << cut;
        EXPECT_EQ(KitViewsLive(), views) << cut;
    }
    for (size_t at = 0; at < whole.size(); ++at) {
        Bytes damaged = whole;
        damaged[at] ^= 0xA5;
        if (LtEntity back = Read(damaged))
            LiEntityDestroy(back);
        EXPECT_EQ(RlEntityLiveCount(), live) << at;
        EXPECT_EQ(KitViewsLive(), views) << at;
    }
    EXPECT_EQ(LiEntityDestroy(session), 0u);
}

// The "SessionViewEntity" element needs its two flag words; a driver
// named by no driver gives the null driver.
TEST_F(StoredSessionViews, AViewElementWithoutItsFlagsFailsAndKeepsNoRecord)
{
    SetVersion(0x07040300);
    LcTagIntBase *tag = RlArchiveTagFind(0x17001E);
    ASSERT_NE(tag, nullptr);
    const RlFreeList *records = RlEntityClassFind(11)->privateList;
    ASSERT_NE(records, nullptr);
    const LtNat32 inUse = RlFreeListRecordsInUse(records);
    LtData flags{};
    flags.type = LtTypeBitfield;
    for (int present : {0, 1, 2}) {
        LcElementFrame frame;
        frame.tag = tag;
        frame.attributes = new LcTagAttributes;
        if (present & 1) {
            ASSERT_EQ(frame.attributes->Set(1, flags, false), 0u);
        }
        if (present & 2) {
            ASSERT_EQ(frame.attributes->Set(2, flags, false), 0u);
        }
        EXPECT_EQ(tag->ReadEnd(&frame, 0), 2u) << present;
        EXPECT_EQ(RlFreeListRecordsInUse(records), inUse) << present;
        EXPECT_EQ(frame.resultValue, nullptr) << present;
        delete frame.attributes;
    }
}

// Below archive version 2 a view is not written.
TEST_F(StoredSessionViews, AWriteBelowVersionTwoIsRefused)
{
    LtEntity view = LiEntityCreateSessionView("v", nullptr, Driver("lidrvnul"), nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    auto write = reinterpret_cast<LtStatus (*)(LtEntity, void *, void *)>(
        RlEntityClassCallback(RlEntityClassFind(11), RlClassWrite));
    ASSERT_NE(write, nullptr);
    ASSERT_EQ(RlEntityArchiveVersion(), 0u) << "no older version chosen";
    EXPECT_EQ(write(view, RlSessionViewRecordOf(view), nullptr), 0x20000012u);
    EXPECT_EQ(LiEntityDestroy(view), 0u);
}

} // namespace
