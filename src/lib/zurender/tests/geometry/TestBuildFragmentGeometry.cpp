// One fragment's geometry as kit primitives, over the real kit: shared
// vertices without planes, nothing for a fragment behind a plane, a cut
// polygon for one across it, the triangle reversal flags, texture
// coordinates left to a texture space, and the procedural callbacks.

#include <gtest/gtest.h>

#include "FragmentTestModel.h"
#include "KitTestRun.h"
#include "geometry/BuildFragmentGeometry.h"
#include "geometry/ZurenderProceduralClass.h"
#include "lipoly.h"
#include "lishaddb.h"
#include "strip/ZuglLineStripSet.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace
{

// Two triangles side by side in z = 0, with colours and texture
// coordinates.
std::vector<TestVertex> TwoTriangles()
{
    return {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0, 1}, {0, 0}}, {{4, 0, 0}, {0, 0, 1}, {0, 1, 0, 1}, {1, 0}},
        {{0, 4, 0}, {0, 0, 1}, {0, 0, 1, 1}, {0, 1}}, {{4, 0, 0}, {0, 0, 1}, {1, 1, 0, 1}, {1, 0}},
        {{4, 4, 0}, {0, 0, 1}, {0, 1, 1, 1}, {1, 1}}, {{0, 4, 0}, {0, 0, 1}, {1, 0, 1, 1}, {0, 1}},
    };
}

std::string Format(const std::vector<double> &v)
{
    std::ostringstream out;
    for (size_t i = 0; i < v.size(); ++i)
        // Rounded to 1e-9, so that a sum's last bits do not show.
        out << (i ? "," : "") << std::round(v[i] * 1e9) / 1e9 + 0.0;
    return out.str();
}

// A polygon's corners, turned to start at its least position (the winding
// kept), each as "position" or "position/values of id".
std::vector<std::string> CornerTexts(LtPrimitive p, void *polygon, LtNat32 id = 0, int count = 0)
{
    std::vector<std::vector<double>> positions;
    std::vector<std::string> texts;
    for (void *v : kitread::Corners(p, polygon)) {
        positions.push_back(kitread::Values(p, v, LI_PROP_VERT_WORLD, 3));
        texts.push_back(Format(positions.back()) +
                        (id ? "/" + Format(kitread::Values(p, v, id, count)) : ""));
    }
    if (texts.empty())
        return texts;
    const size_t first = size_t(std::min_element(positions.begin(), positions.end()) - positions.begin());
    std::rotate(texts.begin(), texts.begin() + long(first), texts.end());
    return texts;
}

// Polygons and corner positions of every primitive built (polygons in
// order of their corner texts), "|" before each polygon; with id, each
// corner's values of that property too.
std::string Describe(LtReference *built, LtNat32 id = 0, int count = 0)
{
    if (!built)
        return "none";
    std::string text;
    for (LtPrimitive p : kitread::Primitives(built)) {
        const std::vector<void *> polygons = kitread::Polygons(p);
        text += std::to_string(polygons.size()) + ":";
        std::vector<std::string> each;
        for (void *poly : polygons) {
            std::string one = " |";
            for (const std::string &corner : CornerTexts(p, poly, id, count))
                one += " " + corner;
            each.push_back(one);
        }
        std::sort(each.begin(), each.end());
        for (const std::string &one : each)
            text += one;
    }
    return text;
}

ZurenderFragmentView ViewWith(const LcLPickFrustum3f &frustum, int planes)
{
    ZurenderFragmentView view;
    view.m_frustum = &frustum;
    view.m_num_planes = planes;
    return view;
}

} // namespace

// Without planes the triangles share numbered vertices: four distinct
// vertices for six corners; every position is the stored one plus the
// offset. A plane the fragment lies wholly behind builds nothing.
TEST(BuildFragmentGeometryTest, WithoutPlanesVerticesAreSharedAndBehindAPlaneNothingIsBuilt)
{
    const std::string answer = RunWithModule([] {
        FragmentComponents components;
        // One strip a, b, c, d: triangles (a, b, c) and (c, b, d).
        const std::vector<TestVertex> strip = {{{0, 0, 0}, {0, 0, 1}, {1, 0, 0, 1}, {0, 0}},
                                               {{4, 0, 0}, {0, 0, 1}, {0, 1, 0, 1}, {1, 0}},
                                               {{0, 4, 0}, {0, 0, 1}, {0, 0, 1, 1}, {0, 1}},
                                               {{4, 4, 0}, {0, 0, 1}, {0, 1, 1, 1}, {1, 1}}};
        LcOaCoreShape *fragment = MakeFragment(strip, LcLVec3f(100, 0, 0), true, true, 0, true);
        LtReference *whole =
            BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0, ZurenderFragmentView());
        std::string text = Describe(whole);
        LtData count{};
        LtNat32 vertices = 0;
        if (whole &&
            !(LiPrimitiveGetProperty(kitread::Primitives(whole)[0], LI_PROP_PRIM_NVERTS, &count) & 2) &&
            count.value.ptr)
            vertices = *static_cast<const LtNat32 *>(count.value.ptr);
        text += "; vertices " + std::to_string(vertices);
        LiPrimitiveReferenceDestroy(whole, 1);
        // Keep x <= 50 in world coordinates: the fragment lies at x 100 to 104.
        LcLPlane3f plane(LcLUnitVec3f(-1, 0, 0), LcLPos3f(50, 0, 0));
        LcLPickFrustum3f frustum(&plane, 1);
        LtReference *behind =
            BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0, ViewWith(frustum, 1));
        text += "; behind " + Describe(behind);
        delete fragment;
        return text;
    });
    EXPECT_EQ(answer, "2: | 100,0,0 104,0,0 100,4,0 | 100,4,0 104,0,0 104,4,0; vertices 4; behind none");
}

// A plane across the fragment cuts every triangle it crosses: x <= 102 in
// world coordinates keeps the first triangle's part with the two new
// vertices at x = 102, and the second's small triangle; the new vertices'
// colours are mixed (halfway along the edge from red to green).
TEST(BuildFragmentGeometryTest, APlaneAcrossTheFragmentCutsItsTrianglesWithMixedColours)
{
    const std::string answer = RunWithModule([] {
        FragmentComponents components;
        LcOaCoreShape *fragment = MakeFragment(TwoTriangles(), LcLVec3f(100, 0, 0), true, false);
        LcLPlane3f plane(LcLUnitVec3f(-1, 0, 0), LcLPos3f(102, 0, 0));
        LcLPickFrustum3f frustum(&plane, 1);
        LtReference *built =
            BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0, ViewWith(frustum, 1));
        const std::string text = Describe(built, LI_PROP_VERT_COLOUR, 3);
        LiPrimitiveReferenceDestroy(built, 1);
        delete fragment;
        return text;
    });
    EXPECT_EQ(answer, "2: | 100,0,0/1,0,0 102,0,0/0.5,0.5,0 102,2,0/0,0.5,0.5 100,4,0/0,0,1"
                      " | 100,4,0/1,0,1 102,2,0/1,0.5,0.5 102,4,0/0.5,0.5,1");
}

// Exactly one of the reversal flags swaps each triangle's first and third
// corner, with and without clipping.
TEST(BuildFragmentGeometryTest, ExactlyOneReversalFlagSwapsFirstAndThirdCorners)
{
    struct Case
    {
        unsigned flags;
        bool swapped;
    };
    const Case cases[] = {{0, false}, {0x10, true}, {0x20, true}, {0x30, false}};
    for (const Case &c : cases) {
        for (int clip : {0, 1}) {
            const std::string answer = RunWithModule([&] {
                FragmentComponents components;
                const std::vector<TestVertex> both = TwoTriangles();
                const std::vector<TestVertex> one(both.begin(), both.begin() + 3);
                LcOaCoreShape *fragment = MakeFragment(one, LcLVec3f(0, 0, 0), false, false, c.flags);
                // A plane across the triangle's far corner, or none.
                LcLPlane3f plane(LcLUnitVec3f(-1, 0, 0), LcLPos3f(3, 0, 0));
                LcLPickFrustum3f frustum(&plane, 1);
                LtReference *built =
                    BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0,
                                          clip ? ViewWith(frustum, 1) : ZurenderFragmentView());
                const std::string text = Describe(built);
                LiPrimitiveReferenceDestroy(built, 1);
                delete fragment;
                return text;
            });
            const char *expected =
                clip ? (c.swapped ? "1: | 0,0,0 0,4,0 3,1,0 3,0,0" : "1: | 0,0,0 3,0,0 3,1,0 0,4,0")
                     : (c.swapped ? "1: | 0,0,0 0,4,0 4,0,0" : "1: | 0,0,0 4,0,0 0,4,0");
            EXPECT_EQ(answer, expected) << "flags " << c.flags << " clip " << clip;
        }
    }
}

// The stored texture coordinates reach the kit unless a texture space
// computes them.
TEST(BuildFragmentGeometryTest, ATextureSpaceKeepsTheStoredTextureCoordinatesBack)
{
    const std::string answer = RunWithModule([] {
        FragmentComponents components;
        LcOaCoreShape *fragment = MakeFragment(TwoTriangles(), LcLVec3f(0, 0, 0), false, true);
        std::string text;
        LtShader space = LiShaderCreate(0x50005, "local auto axis");
        for (LtShader given : {LtShader(nullptr), space}) {
            LtReference *built =
                BuildFragmentGeometry(fragment, nullptr, nullptr, given, 0, ZurenderFragmentView());
            LtPrimitive p = built ? kitread::Primitives(built)[0] : nullptr;
            const std::vector<void *> polygons = p ? kitread::Polygons(p) : std::vector<void *>();
            const std::vector<void *> corners =
                polygons.empty() ? std::vector<void *>() : kitread::Corners(p, polygons[0]);
            text += (given ? " with space: " : "without: ") +
                    (corners.size() > 1 ? Format(kitread::Values(p, corners[1], LI_PROP_VERT_TEXCOORDS, 2))
                                        : "?");
            LiPrimitiveReferenceDestroy(built, 1);
        }
        LiShaderDestroy(space);
        delete fragment;
        return text;
    });
    EXPECT_EQ(answer, "without: 1,0 with space: ");
}

// The procedural callbacks: bounds of the box moved by the offset, in x, y,
// z order of minimum and maximum; the geometry on demand; the query.
TEST(BuildFragmentGeometryTest, ProceduralBoundsAndGeometryComeFromTheFragment)
{
    const std::string answer = RunWithModule([] {
        FragmentComponents components;
        LcOaCoreShape *fragment = MakeFragment(TwoTriangles(), LcLVec3f(100, 10, 1), false, false);
        LtProceduralClass procedural = LiProceduralClassCreate();
        ZurenderProceduralClass::RegisterProceduralCallbacks(procedural);
        LtPrimitive primitive = LiPrimitiveCreateProcedural(procedural, fragment);
        double bounds[6] = {};
        LiPrimitiveGetBounds(primitive, bounds);
        std::string text = Format(std::vector<double>(bounds, bounds + 6));
        text += "; nulls " + std::to_string(ZurenderProceduralClass::ProceduralBounds(nullptr, fragment)) +
                std::to_string(ZurenderProceduralClass::ProceduralBounds(primitive, nullptr));
        text += "; query " + std::to_string(ZurenderProceduralClass::ProceduralQuery(fragment, nullptr)) +
                std::to_string(ZurenderProceduralClass::ProceduralQuery(nullptr, nullptr));
        LtReference *built = ZurenderProceduralClass::ProceduralGeometry(primitive, fragment, nullptr, 0);
        text += "; " + Describe(built);
        if (built)
            text += "; flags " +
                    std::to_string((LiPrimitiveGetFlags(kitread::Primitives(built)[0]) & 1024) ? 1024 : 0);
        LiPrimitiveReferenceDestroy(built, 1);
        fragment->SetHideRender(1);
        text += "; clipped " +
                Describe(ZurenderProceduralClass::ProceduralGeometry(primitive, fragment, nullptr, 0));
        LiPrimitiveDestroy(primitive);
        LiProceduralClassDestroy(procedural);
        delete fragment;
        return text;
    });
    EXPECT_EQ(answer,
              "100,104,10,14,1,1; nulls 22; query 02; 2: | 100,10,1 104,10,1 100,14,1 | 100,14,1 104,10,1 "
              "104,14,1; flags 1024; clipped none");
}

namespace
{

// A fragment of one polyline through the points, at offset.
LcOaCoreShape *LineFragment(const std::vector<std::array<float, 3>> &points, const LcLVec3f &offset)
{
    auto *set = new ZuglLineStripSet;
    auto *coords = new ZuglCoordSet3f;
    coords->Coord().SetNum(int(points.size()));
    LcLBox3f box;
    for (size_t i = 0; i < points.size(); ++i) {
        coords->Coord().Set(int(i), points[i].data());
        box.ExtendBy(LcLPos3f(points[i][0], points[i][1], points[i][2]));
    }
    set->SetCoordSet(coords);
    set->StripLength().SetNum(1);
    set->StripLength().Set(0, int(points.size()));
    auto *ref = new ZuglGeomRef;
    ref->Ref();
    ref->SetGeometry(set);
    ZuglBox3f userBox;
    userBox.SetValue(box);
    ref->SetUserBox(userBox);
    ref->SetUserOffset(offset);
    auto *shape = new LcOaCoreShape;
    shape->SetGeometryRef(ref);
    ref->Unref();
    shape->SetRunTransform(new LcOaRunTranslation(offset));
    shape->SetPrimitives(2);
    return shape;
}

// Each polyline's two ends and its line width.
std::string DescribeLines(LtReference *built)
{
    if (!built)
        return "none";
    std::string text;
    for (LtPrimitive p : kitread::Primitives(built)) {
        LtData ends{}, width{};
        LiPrimitiveGetProperty(p, LI_PROP_PRIM_VERTS, &ends);
        std::vector<std::string> corners;
        LtData first{};
        if (!(LiPrimitiveGetProperty(p, LI_PROP_PRIM_VERTS, &first) & 2)) {
            void *v = kitread::Link(first, kRlKeyVertex);
            for (int i = 0; v && i < 2; ++i) {
                corners.push_back(Format(kitread::Values(p, v, LI_PROP_VERT_WORLD, 3)));
                LtData next{};
                LiVertexGetProperty(p, v, LI_PROP_VERT_NEXT, &next);
                v = kitread::Link(next, kRlKeyVertex);
            }
        }
        std::sort(corners.begin(), corners.end());
        LiPrimitiveGetProperty(p, LI_PROP_PRIM_LINE_WIDTH, &width);
        text += std::string(text.empty() ? "" : " | ") +
                (corners.size() == 2 ? corners[0] + " " + corners[1] : "?") + " w" +
                std::to_string(width.value.ptr ? *static_cast<const LtNat32 *>(width.value.ptr) : 0);
    }
    return text;
}

} // namespace

// Line segments become polylines of two vertices with the view's line
// width; a plane across one cuts it, a segment behind it yields none.
TEST(BuildFragmentGeometryTest, SegmentsBecomePolylinesCutByThePlanes)
{
    const std::string answer = RunWithModule([] {
        FragmentComponents components;
        ZuglLineStripSet::Initialise();
        // Two segments: (0,0,0)-(4,0,0) and (4,0,0)-(4,4,0), at offset x 10.
        LcOaCoreShape *fragment = LineFragment({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}, LcLVec3f(10, 0, 0));
        ZurenderFragmentView view;
        view.m_line_width = 3;
        LtReference *whole = BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0, view);
        std::string text = DescribeLines(whole);
        LiPrimitiveReferenceDestroy(whole, 1);
        // Keeps x <= 12 in world coordinates: the first segment is cut at
        // x 12, the second lies behind.
        LcLPlane3f plane(LcLUnitVec3f(-1, 0, 0), LcLPos3f(12, 0, 0));
        LcLPickFrustum3f frustum(&plane, 1);
        view.m_frustum = &frustum;
        view.m_num_planes = 1;
        LtReference *cut = BuildFragmentGeometry(fragment, nullptr, nullptr, nullptr, 0, view);
        text += "; cut " + DescribeLines(cut);
        LiPrimitiveReferenceDestroy(cut, 1);
        delete fragment;
        ZuglLineStripSet::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "10,0,0 14,0,0 w3 | 14,0,0 14,4,0 w3; cut 10,0,0 12,0,0 w3");
}
