// Surface properties of face edges and face loops: declarations with their
// ids and refusals, surface contents interned and laid out, and on a
// primitive the class handlers' notifications, blocks made and converted
// by the handler, and values written and read through them.
#include "PrimitiveModelFixture.h"
#include "ge_surf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{

class SurfaceDeclarations : public GeometryTest
{
protected:
    void SetUp() override
    {
        GeometryTest::SetUp();
        ASSERT_EQ(RlSurfPropertyTablesInitialise(), 0u);
        ASSERT_EQ(RlSurfContentsInitialise(), 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(RlSurfContentsTerminate(), 0u);
        EXPECT_EQ(RlSurfPropertyTablesTerminate(), 0u);
        GeometryTest::TearDown();
    }
};

} // namespace

TEST_F(SurfaceDeclarations, AutomaticIdsStartAtTwentyInEachClass)
{
    EXPECT_EQ(LiFaceEdgeDeclareSurfProperty("app:edge weight", 3, 1), 276u);
    EXPECT_EQ(LiFaceLoopDeclareSurfProperty("app:loop tag", 10, 1), 532u);
    EXPECT_EQ(LiFaceEdgeDeclareSurfProperty("app:edge colour", 7, 1), 277u);
    EXPECT_EQ(LiFaceLoopDeclareSurfProperty("app:loop index:40", 2, 3), 512u + 40);
    const char *name = nullptr;
    LtNat32 type = 0;
    LtInt32 count = 0, size = 0;
    ASSERT_EQ(LiSurfPropertyEnquire(512 + 40, &name, &type, &count, &size), 0u);
    EXPECT_STREQ(name, "app:loop index");
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(size, 12);
    ASSERT_EQ(LiSurfPropertyEnquire(277, &name, &type, &count, &size), 0u);
    EXPECT_EQ(size, 24);
    // Not declared: an empty name and zeros.
    EXPECT_EQ(LiSurfPropertyEnquire(512 + 41, &name, &type, &count, &size), 2u);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(SurfaceDeclarations, RefusedDeclarationsPostTheirMessages)
{
    ASSERT_EQ(LiFaceEdgeDeclareSurfProperty("app:taken:30", 1, 1), 256u + 30);
    struct Case
    {
        const char *what;
        LtNat32 type;
        LtInt32 count;
        const char *name;
        LtNat32 message;
        std::vector<int32_t> values;
    } const cases[] = {
        {"LtData", 28, 1, "app:d", 358, {28}},
        {"type 9", 9, 1, "app:d", 358, {9}},
        {"type 41", 41, 1, "app:d", 358, {41}},
        {"count 0", 1, 0, "app:d", 359, {0}},
        {"a negative count", 1, -2, "app:d", 359, {-2}},
        {"beyond sixteen bits", 7, 3000, "app:d", 359, {3000}},
        {"index 128", 1, 1, "app:d:128", 519, {}},
        {"not digits", 1, 1, "app:d:1x", 519, {}},
        {"an index in use", 1, 1, "app:again:30", 520, {30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Recorded().clear();
        EXPECT_EQ(LiFaceEdgeDeclareSurfProperty(c.name, c.type, c.count), 0u);
        auto refused = RecordedWith(c.message);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].status, 0x20000012u);
        EXPECT_EQ(refused[0].module, 2u);
        ASSERT_GE(refused[0].arguments.size(), c.values.size());
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(refused[0].arguments[i].value.i32, c.values[i]);
    }
    // Every accepted type.
    LtNat32 index = 40;
    for (LtNat32 type : {1u,  2u,  3u,  4u,  5u,  6u,  7u,  8u,  10u, 11u, 12u,
                         13u, 14u, 15u, 16u, 17u, 33u, 34u, 35u, 36u, 39u, 40u}) {
        const std::string name = "app:t:" + std::to_string(index);
        EXPECT_EQ(LiFaceLoopDeclareSurfProperty(name.c_str(), type, 1), 512 + index) << type;
        ++index;
    }
}

TEST_F(SurfaceDeclarations, CallbackCodesAndTheDefaultGet)
{
    const LtNat32 id = LiFaceEdgeDeclareSurfProperty("app:w", 3, 1);
    ASSERT_NE(id, 0u);
    const RlSurfPropertyDecl *d = RlSurfPropertyDeclared(id);
    ASSERT_NE(d, nullptr);
    const LtFunc defaultInit = d->init, defaultGet = d->get;
    auto mine = reinterpret_cast<LtFunc>(+[](LtPrimitive, void *, LtNat32) { return LtStatus(5); });
    struct Case
    {
        LtNat32 code;
        LtFunc RlSurfPropertyDecl::*slot;
    } const cases[] = {{22, &RlSurfPropertyDecl::copy},    {23, &RlSurfPropertyDecl::init},
                       {24, &RlSurfPropertyDecl::spare},   {25, &RlSurfPropertyDecl::get},
                       {26, &RlSurfPropertyDecl::destroy}, {27, &RlSurfPropertyDecl::change}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(LiSurfPropertySetCallBack(id, c.code, mine), 0u);
        EXPECT_EQ(d->*c.slot, mine);
    }
    // Null puts back the defaults of init, get and destroy.
    for (LtNat32 code : {22u, 23u, 24u, 25u, 26u, 27u})
        ASSERT_EQ(LiSurfPropertySetCallBack(id, code, nullptr), 0u);
    EXPECT_EQ(d->init, defaultInit);
    EXPECT_EQ(d->get, defaultGet);
    EXPECT_NE(d->destroy, nullptr);
    EXPECT_EQ(d->copy, nullptr);
    EXPECT_EQ(d->change, nullptr);
    // Another code changes nothing; ids of other classes or not declared
    // are refused.
    EXPECT_EQ(LiSurfPropertySetCallBack(id, 28, mine), 0u);
    EXPECT_EQ(d->init, defaultInit);
    for (LtNat32 other : {3u * 256 + 20, 256u + 21, 256u + 200})
        EXPECT_EQ(LiSurfPropertySetCallBack(other, 23, mine), 2u) << other;
    LtData out{};
    ASSERT_EQ(reinterpret_cast<RlSurfGetFunc>(d->get)(nullptr, nullptr, &out, id & 0xFF), 0u);
    EXPECT_EQ(out.type, 13u);
    ASSERT_NE(out.value.ptr, nullptr);
    EXPECT_EQ(*static_cast<LtNat32 *>(out.value.ptr), 0u);
}

TEST_F(SurfaceDeclarations, ContentsAreInternedAndLaidOutBySize)
{
    const LtNat32 pair = LiFaceEdgeDeclareSurfProperty("app:pair", 4, 2);
    const LtNat32 small = LiFaceEdgeDeclareSurfProperty("app:small", 2, 1);
    const LtNat32 loop = LiFaceLoopDeclareSurfProperty("app:loop:40", 1, 1);
    const LtNat32 colour = LiFaceEdgeDeclareSurfProperty("app:colour", 7, 1);
    const LtNat32 flag = LiFaceEdgeDeclareSurfProperty("app:flag", 33, 1);
    LtSurfContents empty = LiSurfContentsMatch(0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0u);
    EXPECT_EQ(LiSurfContentsSubtract(nullptr, 1, &pair), empty);
    // The double pair first, then the integer: 0 and 16, a block of 24.
    const LtNat32 ab[] = {pair, small}, ba[] = {small, pair};
    LtSurfContents c = LiSurfContentsMatch(2, ab);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LiSurfContentsMatch(2, ba), c);
    EXPECT_EQ(LiSurfContentsFindOffset(c, pair), 0);
    EXPECT_EQ(LiSurfContentsFindOffset(c, small), 16);
    ASSERT_NE(RlSurfContentsLayout(c, 1), nullptr);
    EXPECT_EQ(RlSurfContentsLayout(c, 1)->blockSize, 24u);
    EXPECT_EQ(LiSurfContentsFindOffset(c, loop), -1);
    EXPECT_EQ(LiSurfContentsFindOffset(nullptr, pair), -1);
    // A loop property alone: one layout, of class 2.
    LtSurfContents loops = LiSurfContentsMatch(1, &loop);
    ASSERT_NE(loops, nullptr);
    EXPECT_EQ(loops->count, 1u);
    EXPECT_EQ(loops->classSet, 2u);
    EXPECT_EQ(RlSurfContentsLayout(loops, 1), nullptr);
    // Union and subtract walk between the interned records.
    LtSurfContents both = LiSurfContentsUnion(c, 1, &loop);
    EXPECT_EQ(both->count, 2u);
    EXPECT_EQ(both->classSet, 3u);
    EXPECT_EQ(LiSurfContentsSubtract(both, 1, &loop), c);
    const LtNat32 all[] = {pair, small, loop};
    EXPECT_EQ(LiSurfContentsSubtract(both, 3, all), empty);
    // Three-double and two-byte values: the colour with the doubles, the
    // flag last, the block a multiple of 8.
    const LtNat32 mixed[] = {flag, colour, small, pair};
    LtSurfContents m = LiSurfContentsMatch(4, mixed);
    EXPECT_EQ(LiSurfContentsFindOffset(m, pair), 0);
    EXPECT_EQ(LiSurfContentsFindOffset(m, colour), 16);
    EXPECT_EQ(LiSurfContentsFindOffset(m, small), 40);
    EXPECT_EQ(LiSurfContentsFindOffset(m, flag), 44);
    EXPECT_EQ(RlSurfContentsLayout(m, 1)->blockSize, 48u);
    // The stored ids, class by class and by index.
    LtInt32 count = -1;
    LtNat32 *ids = nullptr;
    ASSERT_EQ(LiSurfPropertiesMatch(LiSurfContentsUnion(m, 1, &loop), &count, &ids), 0u);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(std::vector<LtNat32>(ids, ids + count),
              (std::vector<LtNat32>{pair, small, colour, flag, loop}));
    ASSERT_EQ(LiSurfPropertiesMatch(nullptr, &count, &ids), 0u);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ids, nullptr);
}

namespace
{

// What the class handlers heard, and the one entity of each class they
// keep a block for.
struct Entity
{
    void *block = nullptr;
};
std::vector<std::string> &Heard()
{
    static std::vector<std::string> heard;
    return heard;
}
Entity &EdgeEntity()
{
    static Entity entity;
    return entity;
}
void *&OldBlock()
{
    static void *block = nullptr;
    return block;
}

// The face-edge class handler (on property index 1): on a change it
// converts its entity's block, on removal frees it.
LtStatus EdgeHandler(LtPrimitive prim, void *entity, void *, LtNat32 id, LtSurfContents old, LtNat32 removed)
{
    Heard().push_back("edge class " + std::to_string(id) + (old ? " old" : "") + (removed ? " removed" : ""));
    if (entity)
        return 0;
    Entity &e = EdgeEntity();
    if (removed) {
        e.block = nullptr;
        return 0;
    }
    return LiSurfObjCreate(prim, &e, &e.block, id, old);
}

LtStatus CountInit(LtPrimitive, void *, LtNat32 index)
{
    Heard().push_back("init " + std::to_string(index));
    return 0;
}

// The weight's id, for the destroy callback to look for.
LtNat32 &WeightId()
{
    static LtNat32 id = 0;
    return id;
}

// A destroy run by a conversion sees the primitive as it was: the old
// contents (still storing the weight) and the entity's old block.
LtStatus CountDestroy(LtPrimitive prim, void *entity)
{
    const bool old = LiSurfContentsFindOffset(LiPrimitiveGetSurfContents(prim), WeightId()) >= 0;
    const bool oldBlock = entity && static_cast<Entity *>(entity)->block == OldBlock();
    Heard().push_back(std::string("destroy") + (old ? " in old" : "") + (oldBlock ? " block" : ""));
    return 0;
}

LtStatus TagChanged(LtPrimitive, void *, void *, LtNat32 id, LtSurfContents, LtNat32)
{
    Heard().push_back("tag handler " + std::to_string(id));
    return 3;
}

class SurfaceObjects : public PrimitiveModelTest
{
protected:
    void SetUp() override
    {
        PrimitiveModelTest::SetUp();
        ASSERT_EQ(RlSurfPropertyTablesInitialise(), 0u);
        ASSERT_EQ(RlSurfContentsInitialise(), 0u);
        Heard().clear();
        EdgeEntity() = {};
        ASSERT_EQ(LiPrimitiveDeclareProperty("app:surface contents:303", LtTypeGenericPtr, 1), 303u);
        classProperty = LiFaceEdgeDeclareSurfProperty("app:edge class:1", 1, 1);
        ASSERT_EQ(classProperty, 257u);
        ASSERT_EQ(LiSurfPropertySetCallBack(classProperty, 27, reinterpret_cast<LtFunc>(EdgeHandler)), 0u);
        weight = LiFaceEdgeDeclareSurfProperty("app:weight", 3, 1);
        WeightId() = weight;
        tag = LiFaceEdgeDeclareSurfProperty("app:tag", 10, 1);
        for (LtNat32 id : {weight, tag}) {
            ASSERT_EQ(LiSurfPropertySetCallBack(id, 23, reinterpret_cast<LtFunc>(CountInit)), 0u);
            ASSERT_EQ(LiSurfPropertySetCallBack(id, 26, reinterpret_cast<LtFunc>(CountDestroy)), 0u);
        }
        prim = Make(nullptr, 1);
        ASSERT_NE(prim, nullptr);
    }
    void TearDown() override
    {
        if (EdgeEntity().block)
            LiSurfObjDestroy(prim, &EdgeEntity().block, classProperty);
        EXPECT_EQ(RlSurfContentsTerminate(), 0u);
        EXPECT_EQ(RlSurfPropertyTablesTerminate(), 0u);
        PrimitiveModelTest::TearDown();
    }
    double Weight()
    {
        LtData out{};
        EXPECT_EQ(LiSurfObjGetEntityProperty(prim, EdgeEntity().block, weight, &out), 0u);
        EXPECT_EQ(out.type, 11u);
        return out.value.ptr ? *static_cast<double *>(out.value.ptr) : -1;
    }
    LtNat32 classProperty = 0, weight = 0, tag = 0;
    LtPrimitive prim = nullptr;
};

} // namespace

TEST_F(SurfaceObjects, WithoutContentsNothingIsFoundOrStored)
{
    LtData out{};
    out.type = 77;
    EXPECT_EQ(LiSurfObjGetEntityProperty(prim, nullptr, weight, &out), 0u);
    EXPECT_EQ(out.type, 77u);
    double w = 2;
    LtData value{};
    value.value.ptr = &w;
    void *block = nullptr;
    EXPECT_EQ(LiSurfObjSetEntityProperty(prim, &block, &block, weight, &value), 0u);
    EXPECT_EQ(LiPrimitiveGetSurfContents(prim), nullptr);
    EXPECT_EQ(LiSurfObjCreate(prim, &block, &block, weight, nullptr), 2u);
    EXPECT_EQ(LiSurfObjCreate(nullptr, &block, &block, weight, nullptr), 2u);
    EXPECT_TRUE(Heard().empty());
    // Property 303 naming something that is no surface contents is taken
    // for none, not read as a layout.
    double foreign[8] = {};
    LtData pointer{};
    pointer.type = LtTypeGenericPtr;
    pointer.value.ptr = foreign;
    ASSERT_EQ(LiPrimitiveSetProperty(prim, 303, &pointer), 0u);
    EXPECT_EQ(LiPrimitiveGetSurfContents(prim), nullptr);
    EXPECT_EQ(LiSurfObjGetEntityProperty(prim, foreign, weight, &out), 0u);
    EXPECT_EQ(out.type, 77u);
    EXPECT_EQ(LiSurfObjCreate(prim, &block, &block, weight, nullptr), 2u);
}

TEST_F(SurfaceObjects, TheClassHandlerConvertsItsBlockAsTheContentsChanges)
{
    // First contents: the class is told, the handler makes the block and
    // the weight's init runs.
    ASSERT_EQ(LiPrimitiveSetSurfContents(prim, LiSurfContentsMatch(1, &weight)), 0u);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"edge class 257", "init " + std::to_string(weight & 0xFF)}));
    ASSERT_NE(EdgeEntity().block, nullptr);
    double w = 2.5;
    LtData value{};
    value.value.ptr = &w;
    ASSERT_EQ(LiSurfObjSetEntityProperty(prim, &EdgeEntity(), &EdgeEntity().block, weight, &value), 0u);
    EXPECT_EQ(Weight(), 2.5);

    // Writing the tag widens the contents: the handler converts the block,
    // the weight is carried over and the tag lands in the new block.
    Heard().clear();
    LtNat32 t = 7;
    value.value.ptr = &t;
    ASSERT_EQ(LiSurfObjSetEntityProperty(prim, &EdgeEntity(), &EdgeEntity().block, tag, &value), 0u);
    ASSERT_EQ(Heard().size(), 4u);
    EXPECT_EQ(Heard()[0], "edge class 257 old");
    EXPECT_EQ(Weight(), 2.5);
    LtData out{};
    ASSERT_EQ(LiSurfObjGetEntityProperty(prim, EdgeEntity().block, tag, &out), 0u);
    EXPECT_EQ(*static_cast<LtNat32 *>(out.value.ptr), 7u);
    EXPECT_EQ(LiSurfContentsFindOffset(LiPrimitiveGetSurfContents(prim), tag), 8);

    // Taking the weight away destroys its value once, seen with the old
    // contents and block; the tag stays.
    Heard().clear();
    OldBlock() = EdgeEntity().block;
    ASSERT_EQ(LiSurfObjDestroyEntityProperty(prim, weight, 0), 0u);
    EXPECT_EQ(LiSurfContentsFindOffset(LiPrimitiveGetSurfContents(prim), weight), -1);
    EXPECT_EQ(std::count(Heard().begin(), Heard().end(), "destroy in old block"), 1);
    EXPECT_EQ(std::count_if(Heard().begin(), Heard().end(),
                            [](const std::string &h) { return h.starts_with("destroy"); }),
              1);
    // Notify only: the property's own handler, its status answered.
    ASSERT_EQ(LiSurfPropertySetCallBack(tag, 27, reinterpret_cast<LtFunc>(TagChanged)), 0u);
    Heard().clear();
    EXPECT_EQ(LiSurfObjDestroyEntityProperty(prim, tag, 1), 3u);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"tag handler " + std::to_string(tag)}));
    ASSERT_EQ(LiSurfPropertySetCallBack(tag, 27, nullptr), 0u);
    ASSERT_EQ(LiSurfObjGetEntityProperty(prim, EdgeEntity().block, tag, &out), 0u);
    EXPECT_EQ(*static_cast<LtNat32 *>(out.value.ptr), 7u);

    // Null contents: the class is told it went, property 303 is cleared.
    Heard().clear();
    void *block = EdgeEntity().block;
    ASSERT_EQ(LiSurfObjDestroy(prim, &block, classProperty), 0u);
    EXPECT_EQ(block, nullptr);
    EdgeEntity().block = nullptr;
    ASSERT_EQ(LiPrimitiveSetSurfContents(prim, nullptr), 0u);
    EXPECT_EQ(LiPrimitiveGetSurfContents(prim), nullptr);
    ASSERT_FALSE(Heard().empty());
    EXPECT_EQ(Heard().back(), "edge class 257 removed");
}

TEST_F(SurfaceObjects, TheEmptyContentsIsNotWidenedAndResetRunsTheInit)
{
    ASSERT_EQ(LiPrimitiveSetSurfContents(prim, LiSurfContentsMatch(0, nullptr)), 0u);
    EXPECT_TRUE(Heard().empty());
    double w = 1;
    LtData value{};
    value.value.ptr = &w;
    void *block = nullptr;
    EXPECT_EQ(LiSurfObjSetEntityProperty(prim, &block, &block, weight, &value), 0u);
    EXPECT_EQ(LiPrimitiveGetSurfContents(prim)->count, 0u);
    EXPECT_EQ(LiSurfObjResetSurfProperty(prim, &block, weight), 0u);
    EXPECT_TRUE(Heard().empty());
    ASSERT_EQ(LiPrimitiveSetSurfContents(prim, nullptr), 0u);
    ASSERT_EQ(LiPrimitiveSetSurfContents(prim, LiSurfContentsMatch(1, &weight)), 0u);
    Heard().clear();
    EXPECT_EQ(LiSurfObjResetSurfProperty(prim, &EdgeEntity(), weight), 0u);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"init " + std::to_string(weight & 0xFF)}));
    // A null value is refused once the class is there.
    value.value.ptr = nullptr;
    EXPECT_EQ(LiSurfObjSetEntityProperty(prim, &EdgeEntity(), &EdgeEntity().block, weight, &value), 2u);
}
