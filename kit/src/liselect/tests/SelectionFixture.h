// A kit with the view, memory, transforms, geometry and selection modules
// installed and started (the selection reads the view's parameters), and
// helpers that build polygon and mesh primitives of given corners and set
// the primitive list picks run over.
#pragma once

#include "../../ligeom/tests/PrimitiveModelFixture.h"
#include "liselect.h"
#include "liview.h"
#include "lixform.h"
#include "xf_procl.h"

#include <array>
#include <vector>

using Point = std::array<double, 3>;

class SelectionTest : public ::testing::Test
{
protected:
    // Modules a test installs before the kit's.
    virtual void InstallModules() {}
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        InstallModules();
        ASSERT_EQ(LiInstallModule(LiEntryView), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryMemory), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometry), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryTransforms), 0u);
        ASSERT_EQ(LiInstallModule(LiEntryGeometrySelection), 0u);
        RecordDiagnostics();
        ASSERT_EQ(LiSystemStart(), 0u);
        Recorded().clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            EXPECT_EQ(LiPrimitiveDestroy(*it), 0u);
        if (g_rlRegistry)
            LiSystemTerminate();
    }

    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        if (p)
            made_.push_back(p);
        return p;
    }

    // A primitive of the type (1 polygon, 3 mesh) with the given contents
    // (none: the type's default) over positions and faces.
    LtPrimitive Mesh(const std::vector<Point> &at, const std::vector<std::vector<int>> &faces,
                     LtNat32 type = 3, LtContents contents = nullptr)
    {
        LtPrimitive p =
            Keep(LiPrimitiveCreate(contents ? contents : LiPrimTypeGetDefaultContents(type), type));
        if (!p)
            return nullptr;
        std::vector<void *> v = PrimitiveModelTest::AddVertices(p, at);
        for (const auto &face : faces) {
            std::vector<void *> corners;
            for (int i : face)
                corners.push_back(v[size_t(i)]);
            PrimitiveModelTest::AddPolygon(p, corners, false);
        }
        // Planes and bounds from the finished rings.
        for (void *polygon : PrimitiveModelTest::PolygonsOf(p))
            EXPECT_EQ(LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE), 0u);
        EXPECT_EQ(LiPrimitiveResetProperty(p, LI_PROP_PRIM_BOUNDS), 0u);
        return p;
    }
    // A unit square in the plane z = height, facing +z.
    LtPrimitive Square(double height, LtNat32 type = 1)
    {
        return Mesh({{0, 0, height}, {1, 0, height}, {1, 1, height}, {0, 1, height}}, {{0, 1, 2, 3}}, type);
    }

    void SetList(const std::vector<LtPrimitive> &primitives)
    {
        EXPECT_EQ(LiPrimitiveListSet(nullptr), 0u);
        if (list_)
            LiPrimitiveReferenceDestroy(list_, 0);
        std::vector<LtPrimitive> copy = primitives;
        list_ = LiPrimitiveListCreate(LtNat32(copy.size()), copy.data());
        ASSERT_EQ(LiPrimitiveListSet(list_), 0u);
    }

    // The hits of a ring handed out by its nearest node, in ring order.
    static std::vector<LtIntersection> Hits(LtReference *ring)
    {
        std::vector<LtIntersection> out;
        auto *start = reinterpret_cast<RlGenericReference *>(ring);
        if (!start)
            return out;
        RlGenericReference *n = start;
        do {
            out.push_back(static_cast<LtIntersection>(n->data));
            n = n->next;
        } while (n != start && out.size() < 1000000);
        return out;
    }
    static double T(LtIntersection x)
    {
        LtData d{};
        EXPECT_EQ(LiIntersectionGetData(x, 5, &d), 0u);
        return d.value.d;
    }
    static LtPrimitive Prim(LtIntersection x)
    {
        LtData d{};
        EXPECT_EQ(LiIntersectionGetData(x, 0, &d), 0u);
        return static_cast<LtPrimitive>(d.value.ptr);
    }
    static Point Triple(LtIntersection x, LtNat32 item)
    {
        LtData d{};
        EXPECT_EQ(LiIntersectionGetData(x, item, &d), 0u);
        return {d.value.v[0], d.value.v[1], d.value.v[2]};
    }

    std::vector<LtPrimitive> made_;
    LtReference *list_ = nullptr;
};

// The kit above with helpers for the picks through the view module's
// current view.
class ViewSelectionTest : public SelectionTest
{
protected:
    // The primitives of a primitive reference ring, first node first.
    static std::vector<LtPrimitive> Primitives(LtReference *ring)
    {
        std::vector<LtPrimitive> out;
        auto *last = reinterpret_cast<RlGenericReference *>(ring);
        if (!last)
            return out;
        RlGenericReference *n = last->next;
        do {
            out.push_back(static_cast<LtPrimitive>(n->data));
            n = n->next;
        } while (n != last->next);
        return out;
    }
    // The current view looking down -z from eye, y up the image, the field
    // of view (perspective, degrees) or height (parallel) across the rows.
    static void LookDown(const Point &eye, LtNat32 projection, double dimension, LtNat32 width,
                         LtNat32 height)
    {
        const double at[3] = {eye[0], eye[1], eye[2] - 1}, up[3] = {0, 1, 0};
        ASSERT_EQ(LiViewSetPinhole(nullptr, eye.data(), at, up, projection, dimension), 0u);
        ASSERT_EQ(LiViewSetResolution(nullptr, width, height, 1), 0u);
    }
    // A quad over the corners (x, y at z = 0) as a mesh of two triangles.
    LtPrimitive Quad(const std::array<double, 8> &c)
    {
        return Mesh({{c[0], c[1], 0}, {c[2], c[3], 0}, {c[4], c[5], 0}, {c[6], c[7], 0}},
                    {{0, 1, 2}, {0, 2, 3}});
    }
    // Makes the current view one whose evaluation fails: an OpenGL
    // projection that is singular.
    static void Unevaluable()
    {
        const double zero[16] = {};
        ASSERT_EQ(LiViewSetOpenGLMatrices(nullptr, nullptr, zero), 0u);
        ASSERT_EQ(LiViewEvaluate(nullptr), 0x20000012u);
    }
};
