// The area polygons of the given footprints over a real polygon
// primitive: the world box's corners P - U, P - W, P + U, P + W with its
// normal, and the explicit polygon's first four world points with their
// normals, as rings of shade contexts; a thread copy's ring of its own.
#include "ShadingFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "si_aanrc.h"
#include "si_aautl.h"
#include "si_contx.h"

#include <cmath>
#include <vector>

namespace
{

constexpr double kExact = 1e-12;

LtData Address(LtNat32 type, const void *p)
{
    LtData d{};
    d.type = type;
    d.value.ptr = const_cast<void *>(p);
    return d;
}

class GivenAreaPolygonTest : public GeometryShadingTest
{
protected:
    void TearDown() override
    {
        for (LiAAContext *c : made)
            LiAAContextDestroy(c);
        globals->prim = globals->poly = nullptr;
        for (LtPrimitive p : primitives)
            EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
        ShadingTest::TearDown();
    }
    // A polygon primitive whose vertices carry normals, current in the
    // globals at P = (1, 2, 3).
    void Current()
    {
        LtNat32 normal = LI_PROP_VERT_NORMAL;
        LtContents contents = LiContentsUnion(LiPrimTypeGetDefaultContents(LI_PRIM_TYPE_POLYGON), 1, &normal);
        LtPrimitive p = contents ? LiPrimitiveCreate(contents, LI_PRIM_TYPE_POLYGON) : nullptr;
        ASSERT_NE(p, nullptr);
        primitives.push_back(p);
        globals->prim = p;
        globals->poly = nullptr;
        globals->Pw = globals->storagePw;
        globals->Pw[0] = 1, globals->Pw[1] = 2, globals->Pw[2] = 3;
        globals->transform = nullptr;
        globals->reverse = 0;
    }
    LiAAContext *Make(bool explicitPolygon)
    {
        LiAAContext *c = LiAAContextCreate();
        made.push_back(c);
        EXPECT_EQ(LiAAContextSTConfigure(c, explicitPolygon ? 4 : 3, explicitPolygon ? 7 : 6), 0u);
        EXPECT_EQ(LiAAContextPPConfigure(c, explicitPolygon ? 4 : 3, explicitPolygon ? 7 : 6), 0u);
        return c;
    }
    static void Expect(LtShadeContextReference *ring, const double (*pw)[3], const double (*n)[3])
    {
        ASSERT_NE(ring, nullptr);
        LtShadeContextReference *r = ring;
        for (int k = 0; k < 4; ++k, r = r->next) {
            double p[3], normal[3];
            ASSERT_EQ(LiShadeContextGetPw(r->context, p), 0u);
            ASSERT_EQ(LiShadeContextGetN(r->context, normal), 0u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(p[i], pw[k][i], kExact) << k << " " << i;
                EXPECT_NEAR(normal[i], n[k][i], kExact) << k << " " << i;
            }
        }
        EXPECT_EQ(r, ring);
    }
    std::vector<LiAAContext *> made;
    std::vector<LtPrimitive> primitives;
};

TEST_F(GivenAreaPolygonTest, TheWorldBoxIsARingOnItsCorners)
{
    Current();
    LiAAContext *box = Make(false);
    const double axes[6] = {0.5, 0, 0, 0, 0.25, 0};
    LtData value = Address(11, axes);
    ASSERT_EQ(LiAAContextPPSetArg(box, 8, &value), 0u);
    LtData normal{};
    normal.type = 8;
    normal.value.v[0] = 0, normal.value.v[1] = 0.6, normal.value.v[2] = 0.8;
    ASSERT_EQ(LiAAContextPPSetArg(box, 9, &normal), 0u);
    const double want[4][3] = {{0.5, 2, 3}, {1, 1.75, 3}, {1.5, 2, 3}, {1, 2.25, 3}};
    const double n[4][3] = {{0, 0.6, 0.8}, {0, 0.6, 0.8}, {0, 0.6, 0.8}, {0, 0.6, 0.8}};
    Expect(LiAAContextGetPPAreaPoly(box, 3), want, n);

    // A thread's copy makes its own ring on the same corners.
    LiAAContext *copy = LiAAContextCopy(box);
    ASSERT_NE(copy, nullptr);
    made.push_back(copy);
    LtShadeContextReference *mine = LiAAContextGetPPAreaPoly(copy, 3);
    EXPECT_NE(mine, LiAAContextGetPPAreaPoly(box, 3));
    Expect(mine, want, n);

    globals->prim = nullptr;
    EXPECT_EQ(LiAAContextGetPPAreaPoly(box, 3), nullptr);
}

// Six explicit vertices: the ring holds the first four.
TEST_F(GivenAreaPolygonTest, TheExplicitPolygonKeepsItsFirstFour)
{
    Current();
    LiAAContext *polygon = Make(true);
    LtData value{};
    value.type = 2;
    value.value.i32 = 6;
    ASSERT_EQ(LiAAContextSTSetArg(polygon, 3, &value), 0u);
    const double pw[18] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 2, 0, -1, 0.5, 0};
    const double r = 1 / std::sqrt(2.0);
    const double normals[18] = {0, 0, 1, r, 0, r, 0, r, r, -r, 0, r, 0, 0, 1, 0, 0, 1};
    value = Address(11, pw);
    ASSERT_EQ(LiAAContextSTSetArg(polygon, 6, &value), 0u);
    value = Address(11, normals);
    ASSERT_EQ(LiAAContextSTSetArg(polygon, 7, &value), 0u);
    Expect(LiAAContextGetPPAreaPoly(polygon, 3), reinterpret_cast<const double(*)[3]>(pw),
           reinterpret_cast<const double(*)[3]>(normals));
}

} // namespace
