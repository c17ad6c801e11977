// The interactive image renderer over the road and the real shading
// services: a capturing regeneration keeps every pixel's shading inputs,
// and after a change a cache rendering shades only the stale surfaces
// again from those inputs. Its picture must be the one a fresh
// regeneration of the changed scene gives.
#include "RoadRenderFixture.h"
#include "IIRTestColours.h"
#include "ii_object.h"
#include "liiir.h"
#include "liscrbuf.h"

#include <algorithm>
#include <cmath>
#include <functional>

LI_EXPORT LtStatus LiRayTraceReflected(double *out, const double *origin, const double *direction,
                                       double weight);

namespace road_render
{
namespace
{

// A reflectance that asks for a reflected ray and keeps the colour as it
// is: its surface's reflections are secondary rays of kind 1.
LtStatus Reflecting(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    double seen[3] = {0, 0, 0};
    const double up[3] = {0, 0, 1};
    return LiRayTraceReflected(seen, g->P, up, 0.5) & 2;
}

LtStatus Dusk(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Cb[0] = 0.7;
    g->Cb[1] = 0.3;
    g->Cb[2] = 0.1;
    return 0;
}

class IIRReplay : public RoadRender
{
protected:
    void SetUp() override
    {
        extraModules_ = {LiEntryScreenBuffer, LiEntryIIR};
        RoadRender::SetUp();
        if (HasFatalFailure())
            return;
        const LtFunc reset = reinterpret_cast<LtFunc>(ResetNothing);
        auto entries = [reset](LtFunc f) { return std::vector<FakeShaderEntry>{{2, f}, {3, f}, {4, reset}}; };
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "normal colour",
                                       .entries = entries(reinterpret_cast<LtFunc>(NormalColour))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlColourClass,
                                       .name = "point colour",
                                       .entries = entries(reinterpret_cast<LtFunc>(PointColour))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlBackgroundClass,
                                       .name = "dusk",
                                       .entries = entries(reinterpret_cast<LtFunc>(Dusk))}),
                  0u);
        ASSERT_EQ(FakeShaderConstruct({.shaderClass = kRlReflectanceClass,
                                       .name = "reflecting",
                                       .entries = entries(reinterpret_cast<LtFunc>(Reflecting))}),
                  0u);
        for (const char *colour : {"normal colour", "point colour"}) {
            LtMaterial m = LiMaterialCreate();
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, colour), 0u);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "emitting"), 0u);
            looks_.push_back(m);
        }
        // Box and floor by their normals, the sphere by its points.
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[0]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[1]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[2], looks_[0]), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        buffer_ = LiScreenBufferCreate();
        ASSERT_NE(buffer_, nullptr);
        const LtData width = RlDataNat32(kWidth), height = RlDataNat32(kHeight);
        ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width), 0u);
        ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height), 0u);
        ASSERT_EQ(LiScreenBufferAllocateData(buffer_, LI_SCREEN_BUFFER_COLOUR), 0u);
        object_ = LiIIRObjectCreate();
        ASSERT_NE(object_, nullptr);
        ASSERT_EQ(LiIIRObjectSet(object_), 0u);
    }
    void TearDown() override
    {
        if (g_rlRegistry) {
            LiIIRObjectSet(nullptr);
            if (object_)
                LiIIRObjectDestroy(object_);
            LiScreenBufferSet(nullptr);
            if (buffer_)
                LiScreenBufferDestroy(buffer_);
            for (LtPrimitive p : road_)
                LiPrimitiveSetMaterial(p, material_);
            for (LtMaterial m : looks_)
                LiMaterialDestroy(m);
            if (dusk_) {
                LiBackgroundSet(background_);
                LiShaderDestroy(dusk_);
            }
        }
        RoadRender::TearDown();
    }
    // Runs a pass with the application's buffer current and answers the
    // colours it holds afterwards.
    std::vector<double> Run(LtNat32 pass)
    {
        EXPECT_EQ(LiScreenBufferSet(buffer_), 0u);
        RenderWith([&] { EXPECT_EQ(LiExecute(pass), 0u) << std::hex << pass; });
        std::vector<double> colours(3 * size_t{kWidth} * kHeight);
        for (LtNat32 y = 0; y < kHeight; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBFloat(buffer_, y, &colours[3 * size_t{kWidth} * y]), 0u);
        LiScreenBufferSet(nullptr);
        return colours;
    }

    std::vector<LtMaterial> looks_;
    LtScreenBuffer buffer_ = nullptr;
    LtIIRObject object_ = nullptr;
    LtShader dusk_ = nullptr;
};

// The road's whole scene is snapshot twice and compares unchanged: its
// meshes are copied into contents without their entity lists, whose
// records are freed once (freed twice, the sphere's copy took a vertex
// record the box's copy had handed back twice and the store crashed).
TEST_F(RoadRender, TheRoadsModelStateIsStoredTwiceAndComparesUnchanged)
{
    LtModelState first = LiModelStateCreate(), second = LiModelStateCreate();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(LiModelStateStore(first, 0x50000, nullptr), 0u);
    EXPECT_EQ(LiModelStateStore(second, 0x50000, nullptr), 0u);
    const LtData aspect = RlDataNat32(0x50004, LtTypeEnum);
    LtData answer{};
    EXPECT_EQ(LiModelStateCompare(first, second, 0x50002, 0, &aspect, &answer), 0u);
    EXPECT_EQ(answer.value.n32, 0x50000u);
    LiModelStateDestroy(first);
    LiModelStateDestroy(second);
}

TEST_F(IIRReplay, ACacheRenderingAfterAChangeIsAFreshRegenerationOfTheChangedScene)
{
    struct Case
    {
        const char *change;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"the sphere takes the normal colour",
         [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[0]), 0u); }},
        {"the box takes the point colour",
         [this] { ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[1]), 0u); }},
        {"the sky turns to dusk",
         [this] {
             dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
             ASSERT_NE(dusk_, nullptr);
             ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], looks_[0]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[1]), 0u);
        ASSERT_EQ(LiBackgroundSet(background_), 0u);
        const std::vector<double> before = Run(0x720005);
        ASSERT_NO_FATAL_FAILURE(c.apply());
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        const std::vector<double> cached = Run(0x720004);
        const std::vector<double> fresh = Run(0x720005);
        size_t changed = 0, wrong = 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            wrong += Byte(cached[i]) != Byte(fresh[i]);
            changed += Byte(fresh[i]) != Byte(before[i]);
        }
        EXPECT_GT(changed, 300u) << "the change shows";
        EXPECT_EQ(wrong, 0u);
        if (dusk_) {
            LiBackgroundSet(background_);
            LiShaderDestroy(dusk_);
            dusk_ = nullptr;
        }
    }
}

// The passes make the module's vertex shader current only while they run:
// the application's is current again after a regeneration and after a
// cache rendering, and the standard renderer's ray depth is as it was.
TEST_F(IIRReplay, ThePassesPutTheVertexShaderAndRayDepthBack)
{
    LtData shader{}, depth{};
    ASSERT_EQ(LiControlGet(0x50024, &shader), 0u);
    ASSERT_NE(shader.value.ptr, nullptr);
    ASSERT_EQ(LiControlGet(0xC0013, &depth), 0u);
    for (LtNat32 pass : {0x720005u, 0x720004u}) {
        if (pass == 0x720004u) {
            ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[0]), 0u);
        }
        Run(pass);
        LtData after{};
        ASSERT_EQ(LiControlGet(0x50024, &after), 0u);
        EXPECT_EQ(after.value.ptr, shader.value.ptr) << std::hex << pass;
        ASSERT_EQ(LiControlGet(0xC0013, &after), 0u);
        EXPECT_EQ(after.value.n32, depth.value.n32) << std::hex << pass;
    }
}

// Interrupts at the first test once the cache rendering's walk over the
// stale pixels has begun (the scene's snapshot before it tests too).
LtNat32 g_interruptTests = 0;
bool g_walking = false;
LtStatus WalkBegins(LtNat32 code, const LtData *)
{
    g_walking |= code == (114u << 16 | 1u << 8 | 0x03);
    return 0;
}

LtStatus InterruptAtOnce()
{
    g_interruptTests += g_walking;
    return g_walking ? 1 : 0;
}

LtStatus NeverInterrupt()
{
    return 0;
}

// An interrupted cache rendering answers 0x40 after the first row (the
// first interrupt test comes after one row) and keeps the scene it was
// made from as its reference: the next cache rendering finds the same
// change and finishes the picture, which is then a fresh regeneration's.
TEST_F(IIRReplay, AnInterruptedCacheRenderingLeavesTheRestForTheNext)
{
    const std::vector<double> before = Run(0x720005);
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[0]), 0u);
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(InterruptAtOnce)), 0u);
    g_interruptTests = 0;
    g_walking = false;
    ASSERT_EQ(LiScreenBufferSet(buffer_), 0u);
    RenderWith([&] {
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(WalkBegins)), 0u);
        EXPECT_EQ(LiExecute(0x720004), 0x40u);
    });
    LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordPass));
    LiScreenBufferSet(nullptr);
    EXPECT_EQ(g_interruptTests, 1u);
    ASSERT_EQ(LiCallBackSet(0x1A001A, reinterpret_cast<LtFunc>(NeverInterrupt)), 0u);
    std::vector<double> partial(3 * size_t{kWidth} * kHeight);
    for (LtNat32 y = 0; y < kHeight; ++y)
        ASSERT_EQ(LiScreenBufferGetScanRGBFloat(buffer_, y, &partial[3 * size_t{kWidth} * y]), 0u);
    const std::vector<double> cached = Run(0x720004);
    const std::vector<double> fresh = Run(0x720005);
    size_t rows = 0, wrong = 0;
    for (LtNat32 y = 0; y < kHeight; ++y) {
        bool touched = false;
        for (size_t i = 3 * size_t{kWidth} * y; i < 3 * size_t{kWidth} * (y + 1); ++i)
            touched |= Byte(partial[i]) != Byte(before[i]);
        rows += touched;
    }
    for (size_t i = 0; i < fresh.size(); ++i)
        wrong += Byte(cached[i]) != Byte(fresh[i]);
    EXPECT_EQ(rows, 1u) << "one row was shaded again before the interrupt";
    EXPECT_EQ(wrong, 0u);
}

// Counts the cache renderings' walks over stale nodes: the progress's
// beginning, reported only when some node is shaded again.
LtNat32 g_walks = 0;
LtStatus CountWalks(LtNat32 code, const LtData *)
{
    g_walks += code == (114u << 16 | 1u << 8 | 0x03);
    return 0;
}

// Pixels whose colours differ in whole steps of 1/255.
size_t Differing(const std::vector<double> &a, const std::vector<double> &b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += Byte(a[i]) != Byte(b[i]);
    return n;
}

void SetModuleControl(LtNat32 code, LtData value)
{
    ASSERT_EQ(LiControlSet(code, &value), 0u) << std::hex << code;
}

// In material-edit mode a cache rendering compares only the surfaces of
// the material under edit, against the cache's own scene: the sphere's
// edited colour shows, while a change of the box's and floor's material
// and of the sky waits. The edit is then the scene the cache knows (a
// second rendering finds nothing to do), and once the mode is off the
// waiting changes are found and the picture is a fresh regeneration's. The
// material under edit is the sphere's own, edited in place, or a copy of
// it (with its id) that an editor holds while the sphere keeps its own.
TEST_F(IIRReplay, MaterialEditModeShadesOnlyTheEditedMaterialAndKeepsTheEdit)
{
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "a copy under edit" : "edited in place");
        ASSERT_EQ(LiMaterialSetShaderByPrototype(looks_[0], kRlColourClass, "normal colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(looks_[1], kRlColourClass, "point colour"), 0u);
        ASSERT_EQ(LiBackgroundSet(background_), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        LtIIRObject expected = LiIIRObjectCreate();
        ASSERT_NE(expected, nullptr);
        const std::vector<double> before = Run(0x720005);
        // The edit, and a fresh regeneration of the scene with only that
        // edit, through an object of its own: what the edit-mode rendering
        // must give.
        LtMaterial edited = looks_[1];
        if (copy) {
            edited = LiMaterialCopy(looks_[1]);
            ASSERT_NE(edited, nullptr);
            ASSERT_EQ(LiMaterialSetId(edited, LiMaterialGetId(looks_[1])), 0u);
        }
        ASSERT_EQ(LiMaterialSetShaderByPrototype(edited, kRlColourClass, "normal colour"), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], edited), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);
        ASSERT_EQ(LiIIRObjectSet(expected), 0u);
        const std::vector<double> onlyTheEdit = Run(0x720005);
        ASSERT_EQ(LiIIRObjectSet(object_), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[1]), 0u);
        // Changes the edit mode does not look at.
        ASSERT_EQ(LiMaterialSetShaderByPrototype(looks_[0], kRlColourClass, "point colour"), 0u);
        dusk_ = LiShaderCreate(kRlBackgroundClass, "dusk");
        ASSERT_NE(dusk_, nullptr);
        ASSERT_EQ(LiBackgroundSet(dusk_), 0u);
        ASSERT_EQ(LiSystemUpdate() & 2, 0u);

        ASSERT_NO_FATAL_FAILURE(SetModuleControl(0x720064, RlDataNat32(2, LtTypeBitfield)));
        LtData underEdit = RlDataPointer(edited);
        underEdit.type = LtTypeGenericPtr;
        ASSERT_NO_FATAL_FAILURE(SetModuleControl(0x720007, underEdit));
        ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(CountWalks)), 0u);
        g_walks = 0;
        const std::vector<double> editing = Run(0x720004);
        EXPECT_EQ(g_walks, 1u);
        EXPECT_GT(Differing(onlyTheEdit, before), 300u) << "the edit shows";
        EXPECT_EQ(Differing(editing, onlyTheEdit), 0u);
        g_walks = 0;
        const std::vector<double> again = Run(0x720004);
        EXPECT_EQ(g_walks, 0u) << "the cache's scene holds the edited material";
        EXPECT_EQ(again, editing);

        ASSERT_NO_FATAL_FAILURE(SetModuleControl(0x720064, RlDataNat32(0, LtTypeBitfield)));
        const std::vector<double> cached = Run(0x720004);
        EXPECT_EQ(g_walks, 1u);
        LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordPass));
        ASSERT_EQ(LiIIRObjectSet(expected), 0u);
        const std::vector<double> fresh = Run(0x720005);
        ASSERT_EQ(LiIIRObjectSet(object_), 0u);
        EXPECT_GT(Differing(fresh, editing), 300u) << "the waiting changes show";
        EXPECT_EQ(Differing(cached, fresh), 0u);
        ASSERT_NO_FATAL_FAILURE(SetModuleControl(0x720007, RlDataPointer(nullptr)));
        LiIIRObjectDestroy(expected);
        if (copy)
            LiMaterialDestroy(edited);
        LiBackgroundSet(background_);
        LiShaderDestroy(dusk_);
        dusk_ = nullptr;
    }
}

// A cache rendering covers what the stored view's sub-image and the
// current view's share: a sub-image off the stored picture renders nothing
// and answers 0, leaving the application's buffer and the drivers' clear
// control as they were; the top half re-shades the changed sphere there
// and leaves the bottom half as it was. The scene the cache knows stays as
// it was, so a rendering of the whole picture then finishes it (had the
// top half's rendering advanced it, the bottom half would stay stale).
TEST_F(IIRReplay, ACacheRenderingCoversOnlyTheSubImageBothViewsShare)
{
    const std::vector<double> before = Run(0x720005);
    ASSERT_EQ(LiPrimitiveSetMaterial(road_[1], looks_[0]), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    const LtData clear = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(0x1A000C, &clear), 0u);

    const LtNat32 off[4] = {kWidth, kWidth + 9, 0, 9};
    ASSERT_EQ(LiViewSetSubImage(camera_, off), 0u);
    EXPECT_EQ(Run(0x720004), before);
    LtData after{};
    ASSERT_EQ(LiControlGet(0x1A000C, &after), 0u);
    EXPECT_EQ(after.value.n32, 1u);

    const LtNat32 top[4] = {0, kWidth - 1, 0, kHeight / 2 - 1};
    ASSERT_EQ(LiViewSetSubImage(camera_, top), 0u);
    const std::vector<double> cached = Run(0x720004);
    const LtNat32 whole[4] = {0, kWidth - 1, 0, kHeight - 1};
    ASSERT_EQ(LiViewSetSubImage(camera_, whole), 0u);
    const std::vector<double> finished = Run(0x720004);
    LtIIRObject other = LiIIRObjectCreate();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(LiIIRObjectSet(other), 0u);
    const std::vector<double> fresh = Run(0x720005);
    ASSERT_EQ(LiIIRObjectSet(object_), 0u);
    LiIIRObjectDestroy(other);
    const size_t half = 3 * size_t{kWidth} * (kHeight / 2);
    auto part = [](const std::vector<double> &v, size_t from, size_t to) {
        return std::vector<double>(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(to));
    };
    const size_t all = fresh.size();
    ASSERT_GT(Differing(part(fresh, 0, half), part(before, 0, half)), 100u);
    ASSERT_GT(Differing(part(fresh, half, all), part(before, half, all)), 100u);
    EXPECT_EQ(Differing(part(cached, 0, half), part(fresh, 0, half)), 0u);
    EXPECT_EQ(part(cached, half, all), part(before, half, all));
    EXPECT_EQ(Differing(finished, fresh), 0u);
}

// The top-level node of a primitive.
RlIIRSurfaceNode *TopNode(LtIIRObject o, LtPrimitive p)
{
    for (RlIIRSurfaceNode *n : o->surfaces->Root().nodes)
        if (n->primitive == p)
            return n;
    return nullptr;
}

// The sphere reflects the box: a child node of kind 1 below the sphere's
// node, holding the box's surface over a few of the sphere's pixels, as a
// capture of its reflected rays keeps it. A change of the box's material
// makes that child stale, and with it the sphere, whose record is marked
// 0x20000 and whose node is shaded again, while the child is kept. When
// the sphere's own reflectance stops tracing reflected rays, the kind-1
// children are stale and discarded (0x8000, 0x40 on its record).
TEST_F(IIRReplay, AStaleReflectedSurfaceMakesItsParentStaleAndChangedRaysDropTheirChildren)
{
    ASSERT_EQ(LiMaterialSetShaderByPrototype(looks_[1], kRlReflectanceClass, "reflecting"), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    Run(0x720005);
    RlIIRSurfaceNode *sphere = TopNode(object_, road_[1]), *box = TopNode(object_, road_[0]),
                     *floor = TopNode(object_, road_[2]);
    ASSERT_NE(sphere, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(floor, nullptr);
    RlIIRSurface seen;
    seen.key = box->key;
    seen.primitive = box->primitive;
    seen.primitiveTag = box->record->primitiveTag;
    seen.channelFlags = box->channelFlags;
    RlIIRSurfaceNode *child = nullptr;
    ASSERT_EQ(object_->surfaces->Child(sphere, 1, seen, &child), 0u);
    LtData bounds{};
    ASSERT_EQ(LiScreenBufferRegionEnquire(sphere->primary, LI_SCREEN_BUFFER_REGION_BOUNDS, &bounds), 0u);
    const auto *rect = static_cast<const LtNat32 *>(bounds.value.ptr);
    const LtInt32 y = LtInt32((rect[2] + rect[3]) / 2), x = LtInt32((rect[0] + rect[1]) / 2);
    ASSERT_EQ(LiScreenBufferRegionAddSpan(child->primary, y, x, x + 2, 0) & 2, 0u);

    ASSERT_EQ(LiPrimitiveSetMaterial(road_[0], material_), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    Run(0x720004);
    EXPECT_EQ(box->record->flags & 0x4, 0x4u);
    EXPECT_EQ(sphere->record->flags & 0x20000, 0x20000u);
    EXPECT_EQ(sphere->record->flags & 0x8040, 0u);
    EXPECT_EQ(sphere->nodeKind, 2u);
    EXPECT_EQ(floor->nodeKind, 1u);
    EXPECT_EQ(floor->record->flags & 0x20004, 0u);
    EXPECT_EQ(sphere->record->childStates[1], 0u);
    ASSERT_NE(sphere->children[1], nullptr) << "the sphere's rays are as they were";
    EXPECT_EQ(sphere->children[1]->nodes.size(), 1u);

    ASSERT_EQ(LiMaterialSetShaderByPrototype(looks_[1], kRlReflectanceClass, "emitting"), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    Run(0x720004);
    EXPECT_EQ(sphere->record->childStates[1], 3u);
    EXPECT_EQ(sphere->record->childStates[0], 0u) << "only the kind the comparison names";
    EXPECT_EQ(sphere->record->flags & 0x8044, 0x8044u);
    EXPECT_EQ(sphere->children[1], nullptr);
    EXPECT_EQ(sphere->nodeKind, 2u);
}

// The intensities of the light groups seen when the renderer's pass
// begins.
LtLightGroup g_groups[2] = {};
double g_seen[2] = {-1, -1};
LtStatus SeeGroups(LtNat32 code, const LtData *)
{
    if ((code & 0xFFFF00FFu) == RlRenderProgressCode(kRlAdvancedModule, 0, kRlRenderProgressBegin))
        for (int i = 0; i < 2; ++i) {
            LtData v{};
            LiLightGroupGetArg(g_groups[i], 0, &v);
            g_seen[i] = v.value.d;
        }
    return 0;
}

// A switched-off light group is raised to 1e-12 while a capturing
// regeneration renders and has its own intensity again afterwards; a lit
// group is left alone, and the picture is the one the groups give.
TEST_F(IIRReplay, ASwitchedOffLightGroupIsRaisedForTheCaptureOnly)
{
    const std::vector<double> plain = Run(0x720005);
    for (LtLightGroup &g : g_groups) {
        g = LiLightGroupCreate();
        ASSERT_NE(g, nullptr);
    }
    const LtData off = RlDataReal(0.0, LtTypeFloat);
    ASSERT_EQ(LiLightGroupSetArg(g_groups[0], 0, &off), 0u);
    LtLightGroupReference *list = LiLightGroupReferenceListCreate(2, g_groups);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(LiLightGroupListSet(list), 0u);
    ASSERT_EQ(LiSystemUpdate() & 2, 0u);
    ASSERT_EQ(LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(SeeGroups)), 0u);
    const std::vector<double> grouped = Run(0x720005);
    LiCallBackSet(0x1000C, reinterpret_cast<LtFunc>(RecordPass));
    EXPECT_EQ(g_seen[0], 1e-12);
    EXPECT_EQ(g_seen[1], 1.0);
    LtData after{};
    ASSERT_EQ(LiLightGroupGetArg(g_groups[0], 0, &after), 0u);
    EXPECT_EQ(after.value.d, 0.0);
    ASSERT_EQ(LiLightGroupGetArg(g_groups[1], 0, &after), 0u);
    EXPECT_EQ(after.value.d, 1.0);
    EXPECT_EQ(grouped, plain) << "the road's surfaces emit: no light changes them";
    LiLightGroupListSet(nullptr);
    LiLightGroupReferenceDestroy(list, 1);
}

} // namespace
} // namespace road_render
