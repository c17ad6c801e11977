// The session view's set-primitives action over a real view record and
// the real primitive model: the kinds that empty the main list or only
// mark the view, merges into the main and overlay lists with new list
// ids, a main-list change emptying the overlay, special contents (marker
// primitives and preview scenes) and their undoing, the view's entity
// action, refused flags and kinds; and the rebuilding of the view's
// primitive table from its lists and a scene's. The preview scenes'
// materials are the real shading module's.
#include "ShadingSessionTest.h"
#include "FakeGeometry.h"
#include "ShaderCount.h"
#include "FakeSessionViews.h"
#include "TestMeshes.h"
#include "sn_api.h"
#include "sn_plist.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_sview.h"
#include "sn_thumb.h"
#include "sn_view.h"

#include <vector>

namespace
{

class ViewPrimitives : public ShadingSessionTest
{
protected:
    void SetUp() override
    {
        ShadingSessionTest::SetUp();
        const double bounds[6] = {-1, -1, -1, 1, 1, 1};
        view = FakeSessionViewCreate("v", bounds);
        ASSERT_NE(view, nullptr);
        r = RlSessionViewRecordOf(view);
        ASSERT_NE(r, nullptr);
        for (int i = 0; i < 3; ++i)
            prims.push_back(TestMeshCreate({{0, 0, 0}, {1, 0, 0}, {1, 1, double(i)}}, {{0, 1, 2}}));
    }
    void TearDown() override
    {
        LiEntityDestroy(view);
        for (LtPrimitive p : prims)
            LiPrimitiveDestroy(p);
        ShadingSessionTest::TearDown();
    }
    LtReference *List(std::initializer_list<int> which)
    {
        LtReference *ring = nullptr;
        for (int i : which)
            ring =
                LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(prims[static_cast<size_t>(i)]));
        return ring;
    }
    // The primitives of a list in order.
    static std::vector<LtPrimitive> Members(void *list)
    {
        std::vector<LtPrimitive> out;
        auto *ring = static_cast<LtReference *>(list);
        if (!ring)
            return out;
        LtReference *p = ring->next;
        do {
            out.push_back(static_cast<LtPrimitive>(p->object));
            p = p->next;
        } while (p != ring->next);
        return out;
    }
    static size_t Count(void *list)
    {
        auto *ring = static_cast<LtReference *>(list);
        if (!ring)
            return 0;
        size_t n = 0;
        LtReference *p = ring;
        do {
            ++n;
            p = p->next;
        } while (p != ring);
        return n;
    }
    LtEntity view = nullptr;
    RlSessionViewRecord *r = nullptr;
    std::vector<LtPrimitive> prims;
};

TEST_F(ViewPrimitives, KindsThatEmptyTheMainListOrOnlyMarkTheView)
{
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({0, 1})), 0u);
    EXPECT_EQ(Count(r->primitives), 2u);
    const LtNat32 first = r->primitivesId;
    EXPECT_EQ(first & 0x80000000u, 0x80000000u) << "an ordinary list's id";
    // Kind 254 marks the view and leaves the list.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 254, nullptr), 0u);
    EXPECT_EQ(r->listState & kRlViewListKeepFit, kRlViewListKeepFit);
    EXPECT_EQ(Count(r->primitives), 2u);
    EXPECT_EQ(r->primitivesId, first);
    // Adding one more: a new id, the mark cleared.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04 | 1, 0, List({2})), 0u);
    EXPECT_EQ(Count(r->primitives), 3u);
    EXPECT_NE(r->primitivesId, first);
    EXPECT_EQ(r->listState & kRlViewListKeepFit, 0u);
    // Kind 253 empties the main list.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 253, nullptr), 0u);
    EXPECT_EQ(r->primitives, nullptr);
    EXPECT_EQ(r->primitivesId, 253u);
}

TEST_F(ViewPrimitives, AMainListChangeEmptiesTheOverlay)
{
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({0})), 0u);
    // The overlay takes a copy when asked: the caller keeps its list.
    LtReference *mine = List({1, 2});
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x08 | 0x10, 0, mine), 0u);
    EXPECT_EQ(Count(r->overlayPrimitives), 2u);
    EXPECT_NE(r->overlayPrimitives, mine);
    LiPrimitiveReferenceDestroy(mine, 0);
    // Toggling the main list's one primitive off changes it.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04 | 3, 0, List({0})), 0u);
    EXPECT_EQ(r->primitives, nullptr);
    EXPECT_EQ(r->overlayPrimitives, nullptr);
}

TEST_F(ViewPrimitives, RefusedFlagsAndKinds)
{
    const struct
    {
        const char *what;
        LtNat32 flags, kind;
    } cases[] = {
        {"neither list", 0x10, 0},
        {"an overlay of a special kind", 0x08, 7},
        {"an overlay that marks the view", 0x08, 254},
        {"a primitive entity of none", 0x04, 255},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RlSessionViewSetPrimitives(view, c.flags, c.kind, nullptr), 0x20000012u) << c.what;
    EXPECT_EQ(RlSessionViewSetPrimitives(nullptr, 0x04, 0, nullptr), 0x20000012u);
    // An add that adds nothing leaves the list.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({0})), 0u);
    EXPECT_EQ(RlSessionViewSetPrimitives(view, 0x04 | 1, 0, List({0})), 0x20000012u);
    EXPECT_EQ(Count(r->primitives), 1u);
}

TEST_F(ViewPrimitives, SpecialKindsShowTheirMarkerUntilAnotherMainListIsSet)
{
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({0})), 0u);
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x08, 0, List({1})), 0u);
    // Marker 3 (the unit cube's sides) as the view's one primitive: a
    // procedural primitive the view owns; the overlay goes.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 3, nullptr), 0u);
    EXPECT_EQ(r->primitivesId, 3u);
    const std::vector<LtPrimitive> shown = Members(r->primitives);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], r->temporaryPrimitive);
    EXPECT_EQ(LiPrimitiveGetFlags(shown[0]) & 0xF, 15u) << "a procedural primitive";
    EXPECT_EQ(r->overrideFlags & kRlSpecialPrimitive, kRlSpecialPrimitive);
    EXPECT_EQ(r->overlayPrimitives, nullptr);
    // An add after a special content replaces: only the new list is shown
    // and the special primitive is gone; the change empties the overlay.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x08, 0, List({1})), 0u);
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04 | 1, 0, List({2})), 0u);
    EXPECT_EQ(r->overlayPrimitives, nullptr);
    EXPECT_EQ(Members(r->primitives), std::vector<LtPrimitive>{prims[2]});
    EXPECT_EQ(r->temporaryPrimitive, nullptr);
    EXPECT_EQ(r->overrideFlags & kRlSpecialPrimitive, 0u);
    EXPECT_EQ(r->primitivesId & 0x80000000u, 0x80000000u);
    // Numbers without marker geometry are kept as the kind with nothing
    // shown; a special content replaced by another leaves nothing behind
    // (the view is destroyed holding one).
    for (LtNat32 kind : {1u, 9u, 252u}) {
        ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, kind, nullptr), 0u) << kind;
        EXPECT_EQ(r->primitivesId, kind);
        EXPECT_EQ(r->primitives, nullptr) << kind;
        EXPECT_EQ(r->temporaryPrimitive, nullptr) << kind;
    }
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 12, nullptr), 0u);
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 13, nullptr), 0u);
    EXPECT_EQ(r->primitivesId, 13u);
    EXPECT_EQ(Count(r->primitives), 1u);
}

TEST_F(ViewPrimitives, ACopiedViewLeavesTheSpecialContentToItsSource)
{
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 3, nullptr), 0u);
    LtEntity copy = LiEntityCopy(view, "copy");
    ASSERT_NE(copy, nullptr);
    RlSessionViewRecord *c = RlSessionViewRecordOf(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->primitives, nullptr) << "the marker primitive is not shared";
    EXPECT_EQ(c->temporaryPrimitive, nullptr);
    // The source lets its marker go; the copy goes on by itself.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({0})), 0u);
    ASSERT_EQ(RlSessionViewSetPrimitives(copy, 0x04, 0, List({1})), 0u);
    EXPECT_EQ(Members(c->primitives), std::vector<LtPrimitive>{prims[1]});
    LiEntityDestroy(copy);
}

TEST_F(ViewPrimitives, PreviewScenesTakeTheViewsSceneAndMethodUntilUndone)
{
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({0})), 0u);
    const LtNat32 method = r->main.id;
    // The thumbnails' start step (the manager's opening runs it) makes the
    // root the preview scenes go into.
    ASSERT_EQ(RlThumbnailsStart(), 0u);
    const LtEntity scene = r->table.count(8) ? r->table[8] : nullptr;
    const struct
    {
        LtNat32 kind, method;
    } cases[] = {{20, 0x200004}, {21, 0x200002}, {22, method}};
    for (const auto &c : cases) {
        ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, c.kind, nullptr), 0u) << c.kind;
        EXPECT_EQ(r->main.id, c.method) << c.kind;
        EXPECT_NE(r->table[8], scene) << c.kind;
        EXPECT_EQ(r->listState & kRlViewListFit, 0u);
        ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({1})), 0u);
        EXPECT_EQ(r->main.id, method) << c.kind;
        EXPECT_EQ(r->table.count(8) ? r->table[8] : nullptr, scene) << c.kind;
    }
}

// The material preview's marker made before its scene: making the scene
// shows it in the scene's own view, which asks for the same marker while
// the first request is still building it. One ring is kept, and when the
// marker and the scenes go, every material and shader of the scene's
// primitives (their copies carry them) goes with them.
TEST_F(ViewPrimitives, APreviewMarkerBuiltWhileItsSceneIsMadeIsKeptOnce)
{
    ASSERT_EQ(RlThumbnailsStart(), 0u);
    const int live = KitShadersLive();
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 20, nullptr), 0u);
    LtReference *ring = RlPrimitiveMarkerGeometry(20);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(RlPrimitiveMarkerGeometry(20), ring);
    EXPECT_GT(KitShadersLive(), live);
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({1})), 0u);
    ASSERT_EQ(RlThumbnailsTerminate(), 0u);
    EXPECT_EQ(KitShadersLive(), live) << "materials and shaders left by the preview scene";
    // The session manager's own end finds its thumbnail state again.
    EXPECT_EQ(RlThumbnailsInitialise(), 0u);
}

TEST_F(ViewPrimitives, TheViewsActionSetsItsPrimitives)
{
    LtReference *list = List({0, 1});
    LtData show[3] = {RlDataNat32(4), RlDataNat32(0), RlDataPointer(list)};
    ASSERT_EQ(LiEntityAction(view, 0xB08003, show), 0u);
    EXPECT_EQ(r->primitives, list) << "the view takes the list over";
    EXPECT_EQ(Members(r->primitives), (std::vector<LtPrimitive>{prims[0], prims[1]}));
    // A primitive entity (marker 3): its kit primitive, stored under the
    // entity's kind.
    LtEntity entity = LiEntityCreatePrimitive("marker", 1, reinterpret_cast<LtPrimitiveCell *>(uintptr_t{3}));
    ASSERT_NE(entity, nullptr);
    LtData primitive{};
    ASSERT_EQ(LiEntityGetVariable(entity, 0xA00002, &primitive), 0u);
    LtData byEntity[3] = {RlDataNat32(4), RlDataNat32(255), RlDataPointer(entity)};
    ASSERT_EQ(LiEntityAction(view, 0xB08003, byEntity), 0u);
    EXPECT_EQ(Members(r->primitives),
              std::vector<LtPrimitive>{static_cast<LtPrimitive>(primitive.value.ptr)});
    LtData kind{};
    ASSERT_EQ(LiEntityGetVariable(entity, 0xA08005, &kind), 0u);
    EXPECT_EQ(kind.value.n32, 3u);
    EXPECT_EQ(r->primitivesId, 3u);
    LtData refused[3] = {RlDataNat32(8), RlDataNat32(7), RlDataPointer(nullptr)};
    EXPECT_EQ(LiEntityAction(view, 0xB08003, refused), 0x20000012u);
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 253, nullptr), 0u);
    LiEntityDestroy(entity);
}

class ViewPrimitiveTable : public ViewPrimitives
{
protected:
    void SetUp() override
    {
        ViewPrimitives::SetUp();
        if (HasFatalFailure())
            return;
        t = RlSessionViewPrimitiveTable(r);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->capacity, 10u);
        EXPECT_EQ(t->listId, 0u);
    }
    static std::vector<double> Box(const double *b) { return std::vector<double>(b, b + 6); }
    RlPrimitiveTable *t = nullptr;
};

TEST_F(ViewPrimitiveTable, SlotZeroFollowsTheMainListItsKindAndTheKeepFitMark)
{
    const std::vector<double> unit = {-0.5, 0.5, -0.5, 0.5, -0.5, 0.5};
    // Without a main list or a session: nothing, id 0, the unit box.
    ASSERT_EQ(RlPrimitiveTableSet(t, 0, List({2}), nullptr), 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, nullptr, kRlBuildMain), 0u);
    EXPECT_EQ(t->slots[0], nullptr);
    EXPECT_EQ(t->listId, 0u);
    EXPECT_EQ(Box(r->bounds), unit);
    // An ordinary list: a copy of its references under its id, its bounds,
    // the class slots emptied.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({0, 1})), 0u);
    ASSERT_EQ(RlPrimitiveTableSet(t, 5, List({2}), nullptr), 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, nullptr, kRlBuildMain), 0u);
    EXPECT_NE(t->slots[0], r->primitives) << "the table holds its own references";
    EXPECT_EQ(Members(t->slots[0]), (std::vector<LtPrimitive>{prims[0], prims[1]}));
    EXPECT_EQ(t->listId, r->primitivesId);
    EXPECT_EQ(Box(r->bounds), (std::vector<double>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(t->slots[5], nullptr);
    // The same id again leaves slot 0 alone.
    LtReference *kept = t->slots[0];
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, nullptr, kRlBuildMain), 0u);
    EXPECT_EQ(t->slots[0], kept);
    // Kept fitted: a copy under the list's kind.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 254, nullptr), 0u);
    t->listId = 0;
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, nullptr, kRlBuildMain), 0u);
    EXPECT_EQ(Members(t->slots[0]), (std::vector<LtPrimitive>{prims[0], prims[1]}));
    EXPECT_EQ(t->listId, r->primitivesId);
    // A marker: its primitive under the marker's number and its bounds.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 3, nullptr), 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, nullptr, kRlBuildMain), 0u);
    EXPECT_EQ(Members(t->slots[0]),
              std::vector<LtPrimitive>{static_cast<LtPrimitive>(r->temporaryPrimitive)});
    EXPECT_EQ(t->listId, 3u);
    EXPECT_EQ(Box(r->bounds), unit);
    // The marker going takes the table's copy with it at once: the table
    // never names a destroyed primitive.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({1})), 0u);
    EXPECT_EQ(t->slots[0], nullptr);
    EXPECT_EQ(t->listId, 0u);
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 3, nullptr), 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, nullptr, kRlBuildMain), 0u);
    // Kind 1: slot 0 empty under id 1 and the unit box.
    r->bounds[0] = -7;
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 1, nullptr), 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, nullptr, kRlBuildMain), 0u);
    EXPECT_EQ(t->slots[0], nullptr);
    EXPECT_EQ(t->listId, 1u);
    EXPECT_EQ(Box(r->bounds), unit);
    EXPECT_EQ(RlSessionViewBuildPrimitiveTable(nullptr, nullptr, nullptr, kRlBuildMain), 0x20000012u);
}

TEST_F(ViewPrimitiveTable, WithoutAMainListSlotZeroShowsTheSessionsModel)
{
    LtEntity session = LiEntityCreateSession("model", nullptr);
    ASSERT_NE(session, nullptr);
    LtReference *model = List({0, 1});
    LtData set[3] = {RlDataNat32(0x04 | 0x10), RlDataNat32(0), RlDataPointer(model)};
    ASSERT_EQ(LiEntityAction(session, 0xC08007, set), 0u);
    LiPrimitiveReferenceDestroy(model, 0);
    LtData id{};
    ASSERT_EQ(LiEntityGetVariable(session, 0xC0000E, &id), 0u);
    ASSERT_NE(id.value.n32, 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, session, nullptr, kRlBuildMain), 0u);
    EXPECT_EQ(Members(t->slots[0]), (std::vector<LtPrimitive>{prims[0], prims[1]}));
    EXPECT_EQ(t->listId, id.value.n32) << "the model's id";
    EXPECT_EQ(Box(r->bounds), (std::vector<double>{0, 1, 0, 1, 0, 1})) << "the model bounds";
    // The view's own list takes over from the session's model.
    ASSERT_EQ(RlSessionViewSetPrimitives(view, 0x04, 0, List({2})), 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, session, nullptr, kRlBuildMain), 0u);
    EXPECT_EQ(Members(t->slots[0]), std::vector<LtPrimitive>{prims[2]});
    EXPECT_EQ(Box(r->bounds), (std::vector<double>{0, 1, 0, 1, 0, 2}));
    LiEntityDestroy(session);
}

// The class slots take the primitives of the session's children of each
// class that gives a view primitives: those of its default container of
// that class, hidden and inactive children left out.
TEST_F(ViewPrimitiveTable, AClassSlotHoldsThePrimitivesOfTheSessionsShownActiveChildren)
{
    LtEntity session = LiEntityCreateSession("children", nullptr);
    ASSERT_NE(session, nullptr);
    RlSessionRecord *record = RlSessionRecordOf(session);
    EXPECT_EQ(RlSessionViewGetPrimitives(record, 10), nullptr) << "no container yet";
    auto marker = [](const char *name) {
        return LiEntityCreatePrimitive(name, 1, reinterpret_cast<LtPrimitiveCell *>(uintptr_t{3}));
    };
    LtEntity shown = marker("shown"), hidden = marker("hidden"), idle = marker("idle");
    for (LtEntity e : {shown, hidden, idle}) {
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(LiEntitySetEntity(session, e, nullptr, 0x20000), 0u);
    }
    const LtData hide = RlDataNat32(0x40000800, 39);
    ASSERT_EQ(LiEntitySetVariable(hidden, 0x8009, &hide), 0u);
    LtData inactive[1] = {RlDataNat32(0)};
    ASSERT_EQ(LiEntityAction(idle, 0x8010, inactive), 0u);
    LtData primitive{};
    ASSERT_EQ(LiEntityGetVariable(shown, 0x4E, &primitive), 0u);
    const std::vector<LtPrimitive> expected = {static_cast<LtPrimitive>(primitive.value.ptr)};
    LtReference *list = RlSessionViewGetPrimitives(record, 10);
    EXPECT_EQ(Members(list), expected);
    LiPrimitiveReferenceDestroy(list, 0);
    // The view's class slot for primitive entities.
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, session, nullptr, kRlBuildMain), 0u);
    const LtNat32 slot = RlPrimitiveTableSlotFor(10);
    ASSERT_GE(slot, kRlPrimitiveFirstClassSlot);
    ASSERT_LT(slot, t->capacity);
    EXPECT_EQ(Members(t->slots[slot]), expected);
    LiEntityDestroy(session);
}

TEST_F(ViewPrimitiveTable, SceneListsAndTheOverlayFillTheirSlotsByTheViewsOptions)
{
    LtEntity scene = LiEntityCreateScene("scene");
    ASSERT_NE(scene, nullptr);
    LtEntity scenery = LiEntityCreateScenery("Stage", reinterpret_cast<void *>(uintptr_t(2)));
    ASSERT_EQ(LiEntitySetEntity(scene, scenery, nullptr, 0x20000), 0u);
    LtData ring{};
    ASSERT_EQ(LiEntityGetVariable(scene, 0x800004, &ring), 0u);
    const std::vector<LtPrimitive> stage = Members(ring.value.ptr);
    ASSERT_EQ(stage.size(), 3u);
    const struct
    {
        LtNat32 options;
        bool lights;
    } cases[] = {{0, true}, {0x80, false}};
    for (const auto &c : cases) {
        r->viewFlags = c.options;
        ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, scene, kRlBuildLights), 0u);
        EXPECT_EQ(Members(t->slots[1]), c.lights ? stage : std::vector<LtPrimitive>{}) << c.options;
    }
    // The optional lists without their options, and no overlay entity:
    // the slots are emptied.
    r->viewFlags = 0;
    for (LtNat32 slot : {2u, 3u, 4u})
        ASSERT_EQ(RlPrimitiveTableSet(t, slot, List({0}), nullptr), 0u);
    ASSERT_EQ(RlSessionViewBuildPrimitiveTable(view, nullptr, scene,
                                               kRlBuildSlot2 | kRlBuildSlot3 | kRlBuildOverlay),
              0u);
    for (LtNat32 slot : {2u, 3u, 4u})
        EXPECT_EQ(t->slots[slot], nullptr) << slot;
    LiEntityDestroy(scene);
}

} // namespace
