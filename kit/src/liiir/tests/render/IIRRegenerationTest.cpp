// The regeneration passes that render without capturing shading, over the
// advanced renderer's test kit with the real screen buffers and the IIR
// module: the picture is the plain pass's, the object keeps it in its cache
// buffer and hands it to the application's buffer, and a cache rendering
// of such an object runs the pass again.
#include "ShadedRendererFixture.h"
#include "ii_object.h"
#include "liiir.h"
#include "ligeom.h"
#include "liscrbuf.h"

#include "ss_state.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace
{

class IIRRegenerationTest : public ShadedRendererTest
{
protected:
    void SetUp() override
    {
        ShadedRendererTest::SetUp();
        ASSERT_EQ(LiInstallModule(LiEntryScreenBuffer), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryIIR), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        materials_.push_back(LiMaterialCreate());
        materials_.push_back(LiMaterialCreate());
        for (LtMaterial m : materials_) {
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlColourClass, "vertex colour"), 0u);
            ASSERT_EQ(LiMaterialSetShaderByPrototype(m, kRlReflectanceClass, "emitting"), 0u);
        }
        SetShadedScene({{{{1, 1}, {1, 11}, {7, 11}, {7, 1}}, {{0.8, 0.2, 0.1}}, 0.0},
                        {{{8.5, 3.5}, {8.5, 8.5}, {11.5, 8.5}, {11.5, 3.5}}, {{0.1, 0.5, 1.0}}, 5.0}},
                       materials_);
        SetBackground({0.25, 0.25, 0.25});
        ASSERT_EQ(LiSystemUpdate(), 0u);
    }
    void TearDown() override
    {
        LiIIRObjectSet(nullptr);
        if (object_)
            LiIIRObjectDestroy(object_);
        LiScreenBufferSet(nullptr);
        if (buffer_)
            LiScreenBufferDestroy(buffer_);
        for (LtMaterial m : materials_)
            LiMaterialDestroy(m);
        ShadedRendererTest::TearDown();
    }
    // The picture's R, G, B bytes, and a fill that shows what a render
    // left alone.
    std::vector<unsigned char> Picture()
    {
        std::vector<unsigned char> out;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                out.insert(out.end(), Pixel(x, y), Pixel(x, y) + 3);
        return out;
    }
    void Smudge() { std::memset(image_->data, 0x5A, size_t{image_->stride} * image_->height); }

    std::vector<LtMaterial> materials_;
    LtIIRObject object_ = nullptr;
    LtScreenBuffer buffer_ = nullptr;
};

TEST_F(IIRRegenerationTest, ARegenerationWithoutCaptureIsThePlainPassAndItsCacheRenderingRunsItAgain)
{
    ASSERT_EQ(LiExecute(0x200002), 0u);
    const std::vector<unsigned char> plain = Picture();
    Smudge();
    ASSERT_NE(Picture(), plain);
    // No object: nothing is drawn.
    EXPECT_EQ(LiExecute(0x720002), 18u);
    EXPECT_EQ(LiExecute(0x720004), 18u);
    EXPECT_NE(Picture(), plain);

    object_ = LiIIRObjectCreate();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(LiIIRObjectSet(object_), 0u);
    // The application's own buffer, current during the render, gets the
    // picture too.
    buffer_ = LiScreenBufferCreate();
    ASSERT_NE(buffer_, nullptr);
    const LtData width = RlDataNat32(W), height = RlDataNat32(H);
    ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width), 0u);
    ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height), 0u);
    ASSERT_EQ(LiScreenBufferAllocateData(buffer_, LI_SCREEN_BUFFER_COLOUR), 0u);
    ASSERT_EQ(LiScreenBufferSet(buffer_), 0u);
    ASSERT_EQ(LiExecute(0x720002), 0u);
    EXPECT_EQ(Picture(), plain) << "the regeneration draws the plain pass's picture";
    EXPECT_EQ(LiScreenBufferGet(), buffer_);
    std::vector<unsigned char> kept(3 * size_t{W});
    for (LtNat32 y = 0; y < H; ++y) {
        ASSERT_EQ(LiScreenBufferGetScanRGBNat8(buffer_, y, kept.data()), 0u);
        for (LtNat32 x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(kept[3 * x + c], plain[(size_t{y} * W + x) * 3 + c], 1) << x << "," << y;
    }
    LiScreenBufferSet(nullptr);

    Smudge();
    ASSERT_EQ(LiExecute(0x720004), 0u);
    EXPECT_EQ(Picture(), plain) << "the cache rendering runs the same pass";
}

// A capturing regeneration draws what its renderer pass draws and keeps a
// node per surface seen, whose pixels are the surface's, and a background
// node of every other pixel; a cache rendering of an unchanged scene
// leaves the picture as it was.
TEST_F(IIRRegenerationTest, ACapturingRegenerationIsItsPassAndKeepsEveryPixelInOneNode)
{
    ASSERT_EQ(LiExecute(0x200004), 0u);
    const std::vector<unsigned char> plain = Picture();
    object_ = LiIIRObjectCreate();
    ASSERT_NE(object_, nullptr);
    ASSERT_EQ(LiIIRObjectSet(object_), 0u);
    Smudge();
    ASSERT_EQ(LiExecute(0x720005), 0u);
    EXPECT_EQ(Picture(), plain) << "the capture changes nothing the pass draws";

    const RlIIRNodeHolder &top = object_->surfaces->Root();
    ASSERT_EQ(top.nodes.size(), 3u) << "two faces and the background";
    std::vector<LtNat32> owners(size_t{W} * H, 0);
    LtNat32 backgrounds = 0;
    for (RlIIRSurfaceNode *n : top.nodes) {
        backgrounds += (n->record->flags & 0x1) != 0;
        for (LtNat32 y = 0; y < H; ++y)
            for (LtNat32 x = 0; x < W; ++x)
                owners[size_t{y} * W + x] +=
                    LiScreenBufferRegionContainsPixel(n->primary, LtInt32(x), LtInt32(y));
    }
    EXPECT_EQ(backgrounds, 1u);
    for (LtNat32 y = 0; y < H; ++y)
        for (LtNat32 x = 0; x < W; ++x)
            ASSERT_EQ(owners[size_t{y} * W + x], 1u) << "pixel " << x << "," << y << " in exactly one node";
    // The first face's pixels (columns 1 to 6, rows 1 to 10) are its node's.
    const RlIIRSurfaceRecord *face = nullptr;
    for (RlIIRSurfaceNode *n : top.nodes)
        if (n->primitive && LiScreenBufferRegionContainsPixel(n->primary, 3, 5))
            face = n->record;
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->material, materials_[0]);

    Smudge();
    ASSERT_EQ(LiExecute(0x720004), 0u);
    EXPECT_EQ(Picture(), std::vector<unsigned char>(plain.size(), 0x5A))
        << "nothing changed: nothing is drawn again";
}

// A procedural primitive standing for one piece of a host's geometry: its
// expansion hands out the host's piece, given the material the host has
// for it at that moment, as a host building its geometry on demand does.
// Between renders the piece keeps the material of its last expansion.
LtPrimitive g_piece = nullptr;
LtMaterial g_pieceMaterial = nullptr;

LtStatus PieceBounds(LtPrimitive p, void *)
{
    double bounds[6];
    if (!g_piece || LiPrimitiveGetBounds(g_piece, bounds) != 0)
        return 2;
    return LiPrimitiveSetBounds(p, bounds);
}

LtReference *PieceExpand(LtPrimitive, void *, LtContents, LtNat32)
{
    if (!g_piece)
        return nullptr;
    LiPrimitiveSetMaterial(g_piece, g_pieceMaterial);
    return LiPrimitiveReferenceCreate(g_piece);
}

LtStatus KeepsNothing(void *)
{
    return 0;
}

LtStatus Teal(LtShaderPrototype, RlShaderGlobals *g, void *)
{
    g->Co[0] = 0.1;
    g->Co[1] = 0.6;
    g->Co[2] = 0.5;
    return 0;
}

// After a material change a cache rendering shades the changed surfaces
// with their materials of now, prepared as a render prepares them, and its
// picture is the one a fresh regeneration gives:
// - a procedural primitive given a new material: the piece its expansion
//   gave during the regeneration keeps the old material until the next
//   expansion, which a cache rendering does not make (the piece showed as
//   it was before the change);
// - a mesh given another material;
// - two surfaces sharing a tag with materials of their own, one of them
//   changed: each keeps its own material rather than the one the scene's
//   state keeps for the tag.
TEST_F(IIRRegenerationTest, ACacheRenderingShadesChangedSurfacesWithTheirMaterialsOfNow)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(KeepsNothing);
    const LtFunc teal = reinterpret_cast<LtFunc>(Teal);
    ASSERT_EQ(
        FakeShaderConstruct(
            {.shaderClass = kRlColourClass, .name = "teal", .entries = {{2, teal}, {3, teal}, {4, reset}}}),
        0u);
    LtProceduralClass pieces = LiProceduralClassCreate();
    ASSERT_NE(pieces, nullptr);
    LiProceduralClassSetCallBack(pieces, 1, reinterpret_cast<LtFunc>(PieceBounds));
    LiProceduralClassSetCallBack(pieces, 3, reinterpret_cast<LtFunc>(PieceExpand));
    // The application's buffer gets every pass's picture.
    buffer_ = LiScreenBufferCreate();
    ASSERT_NE(buffer_, nullptr);
    const LtData width = RlDataNat32(W), height = RlDataNat32(H);
    ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width), 0u);
    ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height), 0u);
    ASSERT_EQ(LiScreenBufferAllocateData(buffer_, LI_SCREEN_BUFFER_COLOUR), 0u);
    auto run = [&](LtNat32 pass) {
        EXPECT_EQ(LiScreenBufferSet(buffer_), 0u);
        EXPECT_EQ(LiExecute(pass), 0u) << std::hex << pass;
        std::vector<unsigned char> out(3 * size_t{W} * H);
        for (LtNat32 y = 0; y < H; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBNat8(buffer_, y, &out[3 * size_t{W} * y]), 0u);
        LiScreenBufferSet(nullptr);
        return out;
    };
    struct Case
    {
        const char *name;
        bool procedural, sharedTag;
    } cases[] = {
        {"a procedural primitive", true, false},
        {"a mesh given another material", false, false},
        {"two meshes of one tag, the first changed", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtMaterial tealMaterial = LiMaterialCreate();
        ASSERT_NE(tealMaterial, nullptr);
        materials_.push_back(tealMaterial);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(tealMaterial, kRlColourClass, "teal"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(tealMaterial, kRlReflectanceClass, "emitting"), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(made_[0], materials_[0]), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(made_[1], materials_[1]), 0u);
        g_piece = c.procedural ? LiPrimitiveCopy(made_[0], nullptr) : nullptr;
        g_pieceMaterial = materials_[0];
        LtPrimitive piece = c.procedural ? LiPrimitiveCreateProcedural(pieces, nullptr) : nullptr;
        if (piece) {
            ASSERT_EQ(LiPrimitiveSetMaterial(piece, materials_[0]), 0u);
        }
        const LtNat32 ownTag = LiPrimitiveGetTag(made_[1]);
        if (c.sharedTag) {
            ASSERT_EQ(LiPrimitiveSetTag(made_[1], LiPrimitiveGetTag(made_[0])), 0u);
        }
        LtPrimitive list[2] = {piece ? piece : made_[0], made_[1]};
        LtReference *input = LiPrimitiveListCreate(2, list);
        ASSERT_EQ(LiPrimitiveListSet(input), 0u);
        ASSERT_EQ(LiSystemUpdate(), 0u);
        object_ = LiIIRObjectCreate();
        ASSERT_NE(object_, nullptr);
        ASSERT_EQ(LiIIRObjectSet(object_), 0u);
        const std::vector<unsigned char> before = run(0x720005);

        g_pieceMaterial = tealMaterial;
        ASSERT_EQ(LiPrimitiveSetMaterial(piece ? piece : made_[0], tealMaterial), 0u);
        ASSERT_EQ(LiSystemUpdate(), 0u);
        const std::vector<unsigned char> cached = run(0x720004);
        const std::vector<unsigned char> fresh = run(0x720005);
        size_t changed = 0, wrong = 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            changed += fresh[i] != before[i];
            wrong += std::abs(int(cached[i]) - int(fresh[i])) > 1;
        }
        EXPECT_GT(changed, 30u) << "the surface shows its new material";
        EXPECT_EQ(wrong, 0u) << "the cache rendering is the fresh regeneration";

        LiIIRObjectSet(nullptr);
        LiIIRObjectDestroy(object_);
        object_ = nullptr;
        LiPrimitiveListSet(input_);
        LiPrimitiveReferenceDestroy(input, 0);
        if (piece)
            LiPrimitiveDestroy(piece);
        if (g_piece)
            LiPrimitiveDestroy(g_piece);
        g_piece = nullptr;
        LiPrimitiveSetTag(made_[1], ownTag);
    }
    LiProceduralClassDestroy(pieces);
}

// Freed primitives held back from the geometry module's pool. The pool
// hands a freed primitive's record out again, and until then the record
// still reads as the primitive it was, so a use after free goes unseen:
// while a quarantine lives, a freed primitive's record is overwritten and,
// under AddressSanitizer, poisoned; it goes back to the pool when the
// quarantine ends.
class PrimitiveQuarantine
{
public:
    // `like` is copied and freed to find the pool.
    explicit PrimitiveQuarantine(LtPrimitive like)
    {
        g_active = this;
        m_deallocate = reinterpret_cast<Deallocate>(LiCallBackGet(kDeallocateSlot));
        EXPECT_NE(m_deallocate, nullptr);
        EXPECT_EQ(LiCallBackSet(kDeallocateSlot, reinterpret_cast<LtFunc>(Hold)), 0u);
        // The pool is the one a primitive goes back to.
        m_probe = LiPrimitiveCopy(like, nullptr);
        EXPECT_NE(m_probe, nullptr);
        LiPrimitiveDestroy(m_probe);
        EXPECT_NE(m_pool, nullptr) << "the primitive pool was found";
    }
    ~PrimitiveQuarantine()
    {
        LiCallBackSet(kDeallocateSlot, reinterpret_cast<LtFunc>(m_deallocate));
        for (void *record : m_held) {
            ASAN_UNPOISON_MEMORY_REGION(record, m_bytes);
            m_deallocate(m_pool, record);
        }
        g_active = nullptr;
    }
    PrimitiveQuarantine(const PrimitiveQuarantine &) = delete;
    PrimitiveQuarantine &operator=(const PrimitiveQuarantine &) = delete;
    // How many primitives were freed since the quarantine began.
    size_t Held() const { return m_held.size(); }

private:
    typedef LtStatus (*Deallocate)(RlFreeList *, void *);
    static constexpr LtNat32 kDeallocateSlot = 0x10005;

    static LtStatus Hold(RlFreeList *list, void *record)
    {
        PrimitiveQuarantine *q = g_active;
        if (!q)
            return 0;
        std::lock_guard<std::mutex> hold(q->m_lock);
        if (!q->m_pool && record == q->m_probe) {
            q->m_pool = list;
            q->m_bytes = RlFreeListRecordSize(list);
            return q->m_deallocate(list, record);
        }
        if (!record || list != q->m_pool)
            return q->m_deallocate(list, record);
        std::memset(record, 0xDB, q->m_bytes);
        ASAN_POISON_MEMORY_REGION(record, q->m_bytes);
        q->m_held.push_back(record);
        return 0;
    }

    static inline PrimitiveQuarantine *g_active = nullptr;
    Deallocate m_deallocate = nullptr;
    LtPrimitive m_probe = nullptr;
    RlFreeList *m_pool = nullptr;
    LtNat32 m_bytes = 0;
    std::mutex m_lock;
    std::vector<void *> m_held;
};

// A procedural primitive whose expansion makes its piece afresh each time,
// as a host expanding its geometry on demand does: the render list owns
// what the expansion made and, with geometry contraction on, frees it once
// the render gives the list back. Each piece takes the host's material of
// the moment.
LtPrimitive g_host = nullptr;
LtMaterial g_hostMaterial = nullptr;

LtStatus HostBounds(LtPrimitive p, void *)
{
    double bounds[6];
    if (!g_host || LiPrimitiveGetBounds(g_host, bounds) != 0)
        return 2;
    return LiPrimitiveSetBounds(p, bounds);
}

LtReference *HostExpand(LtPrimitive p, void *, LtContents, LtNat32)
{
    LtPrimitive made = g_host ? LiPrimitiveCopy(g_host, nullptr) : nullptr;
    if (!made)
        return nullptr;
    LiPrimitiveSetMaterial(made, g_hostMaterial);
    LiPrimitiveExpandUpdate(p, made, 1);
    return LiPrimitiveReferenceCreate(made);
}

// With geometry contraction on (a render style's default), the pieces a
// regeneration shaded are freed once it ends: the next cache rendering,
// in material-edit mode too, shades each surface through the scene's
// state of now (its primitive and material by tag), never through the
// piece it saw, and its picture is a fresh regeneration's.
TEST_F(IIRRegenerationTest, ACacheRenderingAfterGeometryContractionShadesThroughTheScenesStateOfNow)
{
    const LtFunc reset = reinterpret_cast<LtFunc>(KeepsNothing);
    const LtFunc teal = reinterpret_cast<LtFunc>(Teal);
    ASSERT_EQ(
        FakeShaderConstruct(
            {.shaderClass = kRlColourClass, .name = "teal", .entries = {{2, teal}, {3, teal}, {4, reset}}}),
        0u);
    LtMaterial tealMaterial = LiMaterialCreate();
    ASSERT_NE(tealMaterial, nullptr);
    materials_.push_back(tealMaterial);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(tealMaterial, kRlColourClass, "teal"), 0u);
    ASSERT_EQ(LiMaterialSetShaderByPrototype(tealMaterial, kRlReflectanceClass, "emitting"), 0u);
    LtProceduralClass hosts = LiProceduralClassCreate();
    ASSERT_NE(hosts, nullptr);
    LiProceduralClassSetCallBack(hosts, 1, reinterpret_cast<LtFunc>(HostBounds));
    LiProceduralClassSetCallBack(hosts, 3, reinterpret_cast<LtFunc>(HostExpand));
    buffer_ = LiScreenBufferCreate();
    ASSERT_NE(buffer_, nullptr);
    const LtData width = RlDataNat32(W), height = RlDataNat32(H);
    ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width), 0u);
    ASSERT_EQ(LiScreenBufferSetControl(buffer_, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height), 0u);
    ASSERT_EQ(LiScreenBufferAllocateData(buffer_, LI_SCREEN_BUFFER_COLOUR), 0u);
    auto run = [&](LtNat32 pass) {
        EXPECT_EQ(LiScreenBufferSet(buffer_), 0u);
        EXPECT_EQ(LiExecute(pass), 0u) << std::hex << pass;
        std::vector<unsigned char> out(3 * size_t{W} * H);
        for (LtNat32 y = 0; y < H; ++y)
            EXPECT_EQ(LiScreenBufferGetScanRGBNat8(buffer_, y, &out[3 * size_t{W} * y]), 0u);
        LiScreenBufferSet(nullptr);
        return out;
    };
    LtData kept{};
    ASSERT_EQ(LiControlGet(LI_CONTROL_CONTRACT_GEOMETRY, &kept), 0u);
    const LtData contract = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiControlSet(LI_CONTROL_CONTRACT_GEOMETRY, &contract), 0u);
    // What changes between the regeneration and the cache rendering.
    enum Change
    {
        // The procedural is given another material.
        kProcedural,
        // The mesh beside it is: the procedural's surface is then looked
        // at but not shaded again.
        kMesh,
        // The procedural's material is edited in material-edit mode.
        kEdited,
    };
    struct Case
    {
        const char *name;
        Change change;
    } cases[] = {
        {"the procedural given another material", kProcedural},
        {"the mesh beside it given another material", kMesh},
        {"the procedural's material edited in material-edit mode", kEdited},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LtMaterial own = LiMaterialCreate();
        ASSERT_NE(own, nullptr);
        materials_.push_back(own);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(own, kRlColourClass, "vertex colour"), 0u);
        ASSERT_EQ(LiMaterialSetShaderByPrototype(own, kRlReflectanceClass, "emitting"), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(made_[0], own), 0u);
        ASSERT_EQ(LiPrimitiveSetMaterial(made_[1], materials_[1]), 0u);
        g_host = LiPrimitiveCopy(made_[0], nullptr);
        ASSERT_NE(g_host, nullptr);
        g_hostMaterial = own;
        LtPrimitive host = LiPrimitiveCreateProcedural(hosts, nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(LiPrimitiveSetMaterial(host, own), 0u);
        LtPrimitive list[2] = {host, made_[1]};
        LtReference *input = LiPrimitiveListCreate(2, list);
        ASSERT_EQ(LiPrimitiveListSet(input), 0u);
        ASSERT_EQ(LiSystemUpdate(), 0u);
        object_ = LiIIRObjectCreate();
        ASSERT_NE(object_, nullptr);
        ASSERT_EQ(LiIIRObjectSet(object_), 0u);
        PrimitiveQuarantine quarantine(made_[1]);
        const std::vector<unsigned char> before = run(0x720005);
        EXPECT_GT(quarantine.Held(), 0u) << "the regeneration's pieces were freed";

        const LtData editMode = RlDataNat32(c.change == kEdited ? 2 : 0, LtTypeBitfield);
        const LtData underEdit = RlDataPointer(c.change == kEdited ? own : nullptr);
        switch (c.change) {
        case kProcedural:
            g_hostMaterial = tealMaterial;
            ASSERT_EQ(LiPrimitiveSetMaterial(host, tealMaterial), 0u);
            break;
        case kMesh:
            ASSERT_EQ(LiPrimitiveSetMaterial(made_[1], tealMaterial), 0u);
            break;
        case kEdited:
            ASSERT_EQ(LiMaterialSetShaderByPrototype(own, kRlColourClass, "teal"), 0u);
            break;
        }
        ASSERT_EQ(LiControlSet(0x720064, &editMode), 0u);
        ASSERT_EQ(LiControlSet(0x720007, &underEdit), 0u);
        ASSERT_EQ(LiSystemUpdate(), 0u);
        const std::vector<unsigned char> cached = run(0x720004);
        const LtData off = RlDataNat32(0, LtTypeBitfield), none = RlDataPointer(nullptr);
        ASSERT_EQ(LiControlSet(0x720064, &off), 0u);
        ASSERT_EQ(LiControlSet(0x720007, &none), 0u);
        const std::vector<unsigned char> fresh = run(0x720005);
        size_t changed = 0, wrong = 0;
        for (size_t i = 0; i < fresh.size(); ++i) {
            changed += fresh[i] != before[i];
            wrong += std::abs(int(cached[i]) - int(fresh[i])) > 1;
        }
        EXPECT_GT(changed, 30u) << "the surface shows its new material";
        EXPECT_EQ(wrong, 0u) << "the cache rendering is the fresh regeneration";

        LiIIRObjectSet(nullptr);
        LiIIRObjectDestroy(object_);
        object_ = nullptr;
        LiPrimitiveListSet(input_);
        LiPrimitiveReferenceDestroy(input, 0);
        LiPrimitiveDestroy(host);
        LiPrimitiveDestroy(g_host);
        g_host = nullptr;
    }
    ASSERT_EQ(LiControlSet(LI_CONTROL_CONTRACT_GEOMETRY, &kept), 0u);
    LiProceduralClassDestroy(hosts);
}

} // namespace
