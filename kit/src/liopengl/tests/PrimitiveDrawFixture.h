// A kit with the memory, transforms and geometry modules, the geometry
// operators, the OpenGL renderer's state and a test context
// with a framebuffer object; helpers that build meshes of triangles and
// quadrilaterals, instances over them with transforms, and read pixels.
// Primitives made here are destroyed before the kit terminates.
#pragma once

#include "OpenGLFixture.h"
#include "ge_model.h"
#include "ligeom.h"
#include "ligeops.h"
#include "limemman.h"
#include "liopengl.h"
#include "lixform.h"
#include "xf_procl.h"
#include "og_prim.h"
#include "og_state.h"
#include "og_texco.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using Point = std::array<double, 3>;
using Matrix = std::array<double, 16>;

class PrimitiveDrawTest : public OpenGLDrawTest
{
protected:
    void InstallMore() override { ASSERT_EQ(LiInstallModule(LiEntryGeometryOperators), 0u); }
    void SetUp() override
    {
        OpenGLDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(RlOpenGLPrimitiveWorkCreate(), 0u);
        state_ = RlOpenGLStateGet();
        ASSERT_NE(state_, nullptr);
        // A plain view: the unit cube seen straight on, no lighting.
        glViewport(0, 0, m_gl.Width(), m_gl.Height());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Drawn without lights or material passes: opaque white.
        state_->lightingMode = 0;
        state_->materialDetail = 0;
        glColor4f(1, 1, 1, 1);
    }
    void TearDown() override
    {
        if (state_) {
            RlOpenGLInterruptSet(nullptr);
            for (auto p = made_.rbegin(); p != made_.rend(); ++p)
                EXPECT_EQ(LiPrimitiveDestroy(*p), 0u);
            made_.clear();
            for (LtTransform t : transforms_)
                LiTransformDestroy(t);
            transforms_.clear();
            EXPECT_EQ(RlOpenGLPrimitiveWorkDestroy(), 0u);
        }
        OpenGLDrawTest::TearDown();
    }

    LtPrimitive Keep(LtPrimitive p)
    {
        EXPECT_NE(p, nullptr);
        if (p)
            made_.push_back(p);
        return p;
    }

    // A mesh (kind 3) over the positions with the faces given as corner
    // indices.
    LtPrimitive Mesh(const std::vector<Point> &positions, const std::vector<std::vector<int>> &faces,
                     LtContents contents = nullptr)
    {
        LtPrimitive p = Keep(LiPrimitiveCreate(contents ? contents : LiPrimTypeGetDefaultContents(3), 3));
        if (!p)
            return nullptr;
        std::vector<void *> v;
        for (const Point &at : positions) {
            void *vertex = LiVertexCreate(p);
            EXPECT_NE(vertex, nullptr);
            if (double *w = RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD))
                std::memcpy(w, at.data(), sizeof at);
            v.push_back(vertex);
        }
        if (!v.empty()) {
            EXPECT_EQ(RlVertexRingInsert(p, v[0]), 0u);
            for (size_t i = v.size(); i-- > 1;)
                EXPECT_EQ(RlVertexRingInsert(p, v[i]), 0u);
        }
        void *last = nullptr;
        for (const auto &face : faces) {
            void *polygon = LiPolygonCreate(p);
            EXPECT_NE(polygon, nullptr);
            LtReference *ring = nullptr;
            for (int i : face)
                ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v[size_t(i)]));
            EXPECT_TRUE(RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring));
            EXPECT_EQ(RlPolygonRingInsert(p, polygon, last), 0u);
            LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
            last = polygon;
        }
        return p;
    }

    // A mesh of n triangles side by side across x0..x1, y0..y1 (a strip of
    // n thin triangles pairs, counter-clockwise seen from +z).
    LtPrimitive TriangleRow(int n, double x0, double x1, double y0, double y1)
    {
        std::vector<Point> positions;
        std::vector<std::vector<int>> faces;
        const int columns = (n + 1) / 2;
        for (int i = 0; i <= columns; ++i) {
            const double x = x0 + (x1 - x0) * i / columns;
            positions.push_back({x, y0, 0});
            positions.push_back({x, y1, 0});
        }
        for (int t = 0; t < n; ++t) {
            const int c = t / 2;
            if (t % 2 == 0)
                faces.push_back({2 * c, 2 * c + 2, 2 * c + 3});
            else
                faces.push_back({2 * c, 2 * c + 3, 2 * c + 1});
        }
        return Mesh(positions, faces);
    }

    // A quadrilateral over x0..x1, y0..y1 at z, counter-clockwise from +z.
    LtPrimitive Quad(double x0, double x1, double y0, double y1, double z = 0, LtContents contents = nullptr)
    {
        return Mesh({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {{0, 1, 2, 3}}, contents);
    }

    // The mesh defaults with vertex colours.
    static LtContents ColouredContents()
    {
        const LtNat32 colour = LI_PROP_VERT_COLOUR;
        return LiContentsUnion(LiPrimTypeGetDefaultContents(3), 1, &colour);
    }
    // Every vertex of the primitive gets the colour.
    static void Colour(LtPrimitive p, const Point &rgb)
    {
        for (void *v = RlModelFirst(p, LI_PROP_PRIM_VERTS), *entry = v; v;) {
            if (double *c = RlModelDoubles(p, v, LI_PROP_VERT_COLOUR))
                std::memcpy(c, rgb.data(), sizeof rgb);
            v = RlModelNext(p, v, LI_PROP_VERT_NEXT);
            if (v == entry)
                break;
        }
    }

    LtTransform Transform(const Matrix &m)
    {
        LtTransform t = LiTransformDefine(m.data());
        EXPECT_NE(t, nullptr);
        if (t)
            transforms_.push_back(t);
        return t;
    }

    // An instance (kind 10) over the members with the transform.
    LtPrimitive Instance(std::vector<LtPrimitive> members, const Matrix *m = nullptr)
    {
        LtReference *ring = LiPrimitiveListCreate(LtNat32(members.size()), members.data());
        LtPrimitive p = Keep(LiPrimitiveCreateInstance(ring));
        if (p && m) {
            EXPECT_EQ(LiPrimitiveSetTransform(p, Transform(*m)), 0u);
        }
        return p;
    }

    static Matrix Scale(double sx, double sy, double sz)
    {
        return {sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1};
    }
    static Matrix Translate(double x, double y, double z)
    {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }

    // Pixels lit (red above half) in the framebuffer.
    int LitPixels() const
    {
        const std::vector<uint8_t> rgba = m_gl.ReadPixels();
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4)
            n += rgba[i] > 127;
        return n;
    }
    bool Lit(int x, int y) const
    {
        uint8_t rgba[4] = {};
        m_gl.Pixel(x, y, rgba);
        return rgba[0] > 127;
    }

    RlOpenGLState *state_ = nullptr;
    std::vector<LtPrimitive> made_;
    std::vector<LtTransform> transforms_;
};
