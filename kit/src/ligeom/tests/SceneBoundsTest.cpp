// Scene bounds through the geometry module's entry: the box of the current
// input list with each primitive placed by its transform, the render list in
// the shadow context, the kept box and what forgets it, a box set by the
// application, and the refusals when there is no geometry to measure.
#include "../../lisystem/tests/KitTestFixture.h"
#include "ge_model.h"
#include "lixform.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

const double kC = std::sqrt(0.5);

class SceneBounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        // The transform property is the transforms module's declaration.
        const char *name = nullptr;
        LtNat32 type = 0, count = 0, size = 0;
        if (LiPropertyEnquire(LI_PROP_PRIM_TRANSFORM, &name, &type, &count, &size) != 0) {
            ASSERT_EQ(LiPrimitiveDeclareProperty("lixform:transform:291", LtTypeGenericPtr, 1),
                      LI_PROP_PRIM_TRANSFORM);
        }
        // A triangle whose box is (-1, 4, -2, 5, 0, 3), its contents
        // storing no bounds.
        triangle_ = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(1), 1));
        triangleVertices_ = AddVertices(triangle_, {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}});
        // The unit cube's corners turned 45 degrees about z and moved by
        // (10, 0, 0): x spans 10 -+ sqrt(1/2), y 0 to sqrt 2, z 0 to 1.
        cube_ = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3));
        std::vector<std::array<double, 3>> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
        AddVertices(cube_, corners);
        ASSERT_EQ(LiPrimitiveResetProperty(cube_, LI_PROP_PRIM_BOUNDS), 0u);
        turn_ = LiTransformCreate();
        const double z[3] = {0, 0, 1}, move[3] = {10, 0, 0};
        ASSERT_EQ(LiTransformRotateAxis(turn_, nullptr, z, 45), 0u);
        ASSERT_EQ(LiTransformTranslate(turn_, move), 0u);
        ASSERT_EQ(RlPrimitiveTransformSet(cube_, turn_), 0u);
        ASSERT_TRUE(LiPrimitiveGetFlags(cube_) & 0x200);
        LtPrimitive both[2] = {triangle_, cube_};
        list_ = LiPrimitiveListCreate(2, both);
        ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
        Recorded().clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
        LiPrimitiveReferenceDestroy(list_, 0);
        RlPrimitiveTransformSet(cube_, nullptr);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            EXPECT_EQ(LiPrimitiveDestroy(*it), 0u);
        LiTransformDestroy(turn_);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        made_.push_back(p);
        return p;
    }
    static std::vector<void *> AddVertices(LtPrimitive p, const std::vector<std::array<double, 3>> &at)
    {
        std::vector<void *> made;
        for (const auto &point : at) {
            void *v = LiVertexCreate(p);
            EXPECT_NE(v, nullptr);
            if (!v)
                break;
            std::memcpy(RlModelDoubles(p, v, LI_PROP_VERT_WORLD), point.data(), sizeof point);
            made.push_back(v);
        }
        for (void *v : made)
            EXPECT_EQ(RlVertexRingInsert(p, v), 0u);
        return made;
    }
    static void ExpectBox(const double *box, const std::array<double, 6> &expected, const std::string &what)
    {
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(box[i], expected[size_t(i)], 1e-12) << what << " bound " << i;
    }

    LtPrimitive triangle_ = nullptr, cube_ = nullptr;
    std::vector<void *> triangleVertices_;
    LtTransform turn_ = nullptr;
    LtReference *list_ = nullptr;
    std::vector<LtPrimitive> made_;
};

const std::array<double, 6> kCubeWorld = {10 - kC, 10 + kC, 0, 2 * kC, 0, 1};
const std::array<double, 6> kBoth = {-1, 10 + kC, -2, 5, 0, 3};

TEST_F(SceneBounds, TheInputListsBoxPlacesEachPrimitiveByItsTransform)
{
    double box[6] = {};
    ASSERT_EQ(RlPrimitiveGetWorldBounds(cube_, box), 0u);
    ExpectBox(box, kCubeWorld, "the cube in the world");
    ASSERT_EQ(LiPrimitiveGetBounds(cube_, box), 0u);
    ExpectBox(box, {0, 1, 0, 1, 0, 1}, "the cube's own box");
    ASSERT_EQ(RlPrimitiveGetWorldBounds(triangle_, box), 0u);
    ExpectBox(box, {-1, 4, -2, 5, 0, 3}, "the triangle, which has no transform");

    ASSERT_EQ(LiBoundsGet(box), 0u);
    ExpectBox(box, kBoth, "scene");

    EXPECT_EQ(RlPrimitiveGetWorldBounds(nullptr, box), 16u);
    EXPECT_EQ(RlPrimitiveGetWorldBounds(cube_, nullptr), 16u);
    EXPECT_EQ(LiBoundsGet(nullptr), 16u);
}

TEST_F(SceneBounds, TheBoxIsKeptUntilTheListTheContextOrABoxChanges)
{
    double box[6] = {};
    ASSERT_EQ(LiBoundsGet(box), 0u);
    // The triangle's corner moves to z = -7; each step below makes the
    // kept box go or stay, and the next read shows which.
    struct Step
    {
        const char *what;
        std::function<void()> run;
        double zMin;
    };
    const double unit[6] = {0, 1, 0, 1, 0, 1};
    const Step steps[] = {
        {"a moved vertex alone",
         [&] { RlModelDoubles(triangle_, triangleVertices_[1], LI_PROP_VERT_WORLD)[2] = -7; }, 0},
        {"LiBoundsReset", [] { EXPECT_EQ(LiBoundsReset(), 0u); }, -7},
        {"a vertex moved back",
         [&] { RlModelDoubles(triangle_, triangleVertices_[1], LI_PROP_VERT_WORLD)[2] = 0; }, -7},
        {"LiPrimitiveSetBounds", [&] { LiPrimitiveSetBounds(triangle_, unit); }, 0},
        {"moved again", [&] { RlModelDoubles(triangle_, triangleVertices_[1], LI_PROP_VERT_WORLD)[2] = -7; },
         0},
        {"LiPrimitiveListSet", [&] { EXPECT_EQ(LiPrimitiveListSet(list_), 0u); }, -7},
        {"moved back", [&] { RlModelDoubles(triangle_, triangleVertices_[1], LI_PROP_VERT_WORLD)[2] = 0; },
         -7},
        {"LiGeometryStateSetContext", [] { EXPECT_EQ(LiGeometryStateSetContext(nullptr, 0), 0u); }, 0},
    };
    for (const Step &s : steps) {
        s.run();
        ASSERT_EQ(LiBoundsGet(box), 0u) << s.what;
        EXPECT_EQ(box[4], s.zMin) << s.what;
        EXPECT_NEAR(box[1], 10 + kC, 1e-12) << s.what;
    }

    // A box the application sets is answered whatever the geometry.
    const double set[6] = {-100, 100, -50, 50, -1, 1};
    ASSERT_EQ(LiBoundsSet(set), 0u);
    ASSERT_EQ(LiBoundsGet(box), 0u);
    ExpectBox(box, {-100, 100, -50, 50, -1, 1}, "set");
    EXPECT_EQ(LiBoundsSet(nullptr), 16u);
    ASSERT_EQ(LiBoundsReset(), 0u);
    ASSERT_EQ(LiBoundsGet(box), 0u);
    ExpectBox(box, kBoth, "measured again");
}

TEST_F(SceneBounds, TheShadowContextMeasuresTheRenderList)
{
    ASSERT_EQ(LiPrimitiveSetShadowCast(triangle_, 0), 0u);
    double box[6] = {};
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, 1), 0u);
    ASSERT_EQ(LiBoundsGet(box), 0u);
    ExpectBox(box, kCubeWorld, "shadow casters only");
    // Other contexts take the input list as it is.
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, 4), 0u);
    ASSERT_EQ(LiBoundsGet(box), 0u);
    ExpectBox(box, kBoth, "context 4");
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, 0), 0u);
}

TEST_F(SceneBounds, NoGeometryIsRefusedWithTheOutputAndTheKeptBoxUntouched)
{
    double box[6] = {};
    ASSERT_EQ(LiBoundsGet(box), 0u);
    // A group without members gives no box: a list of it alone is no
    // geometry, and the earlier scene's box is not answered for it.
    LtPrimitive emptyGroup = Keep(LiPrimitiveCreate(LiPrimTypeGetDefaultContents(9), 9));
    LtReference *groupOnly = LiPrimitiveListCreate(1, &emptyGroup);
    struct Case
    {
        const char *what;
        LtReference *list;
        LtNat32 context;
    } cases[] = {
        {"no list", nullptr, 0}, {"an empty group only", groupOnly, 0}, {"an empty render list", list_, 6}};
    for (const Case &c : cases) {
        ASSERT_EQ(LiPrimitiveListSet(c.list), 0u) << c.what;
        ASSERT_EQ(LiGeometryStateSetContext(nullptr, c.context), 0u) << c.what;
        double untouched[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(LiBoundsGet(untouched), 0x20000012u) << c.what;
        ExpectBox(untouched, {9, 9, 9, 9, 9, 9}, c.what);
    }
    ASSERT_EQ(LiGeometryStateSetContext(nullptr, 0), 0u);
    ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    ASSERT_EQ(LiBoundsGet(box), 0u);
    ExpectBox(box, kBoth, "the scene again");
    LiPrimitiveReferenceDestroy(groupOnly, 0);
}

} // namespace
