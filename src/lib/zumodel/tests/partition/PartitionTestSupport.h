// Pieces for the partition tests: a procedural geometry node that emits an
// axis-aligned box and counts how often it ran, a transform attribute, an
// off-screen OpenGL context with a rendering context that sets up the view
// of a prioritized frame, and a fixture that starts the classes.
#pragma once

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "attribute/LcOaExTransform.h"
#include "box/LcLBox3f.h"
#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "frustum/LcLFrustum3f.h"
#include "geomnode/LcOaGeometry.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "scene/LcOaExGroup.h"
#include "shape/LcOaCoreShape.h"
#include "viewer/LcOaGLContext.h"
#include "state/ZuglContext.h"
#include "time/LcUTime.h"

namespace parttest
{

// Twelve triangles of the box's six faces, wound outwards.
class BoxGeometry : public LcOaGeometry
{
public:
    explicit BoxGeometry(const LcLBox3f &box) : m_box(box) {}

    void Generate() override
    {
        ++m_runs;
        const LcLPos3f &a = m_box.GetMin();
        const LcLPos3f &b = m_box.GetMax();
        auto corner = [&](int i) {
            return LcLPos3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]);
        };
        static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        Begin(0, 8);
        for (const auto &q : quads) {
            for (int k : {0, 1, 2, 0, 2, 3})
                TriangleVertex(corner(q[k]));
        }
        End();
    }

    LcLBox3f m_box;
    int m_runs = 0;
};

inline LcLBox3f Box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return LcLBox3f(LcLPos3f(x0, y0, z0), LcLPos3f(x1, y1, z1));
}

inline LcOaExTransform *Translation(double x, double y, double z)
{
    return new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(x, y, z)), 0);
}

// Every fragment of every fragment path of the partition, in path order.
inline std::vector<LcOaFragment *> Fragments(const LcOaPartition *partition)
{
    std::vector<LcOaFragment *> out;
    if (!partition->GetRootLink())
        return out;
    for (auto it = partition->GetRootLink()->GetImplicitFragPathBegin(); it.IsValid(); ++it)
        for (int i = 0; i < it->GetNumFragments(); ++i)
            out.push_back(dynamic_cast<LcOaFragment *>(it->GetFragment(i)));
    return out;
}

// A rendering context that clears the picture and loads the traversal's
// view at the start of every frame.
class FrameContext : public LcOaGLContext
{
public:
    explicit FrameContext(ZuglContext *zugl) : LcOaGLContext(zugl) {}

    void StartRender() override
    {
        glViewport(0, 0, m_size, m_size);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glColor3f(1.0f, 1.0f, 1.0f);
        const LcLMatrix4f m = m_traversal->GetViewFrustum().GetMatrix();
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(&m[0][0]);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    int m_size = 64;
    LcOcPrioritizedTraversal *m_traversal = nullptr;
};

class PartitionTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 64;

    void SetUp() override
    {
        LcUTime::Initialise();
        LcOcPrioritizedTraversal::Initialise();
        LcOaTransform::Initialise();
        LcOaPartition::Initialise();
        m_partition = new LcOaPartition;
        m_partition->Ref();
    }

    void TearDown() override
    {
        m_traversal.reset();
        m_context.reset();
        if (m_zugl) {
            delete m_zugl;
            m_zugl = nullptr;
        }
        m_partition->Unref();
        if (m_gl.IsCreated())
            m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
        LcOaPartition::Terminate();
        LcOaTransform::Terminate();
        LcOcPrioritizedTraversal::Terminate();
        LcUTime::Terminate();
    }

    // An off-screen context and a render traversal looking down -z from
    // the origin with a 1-radian view from 1 to 100; false when this
    // machine has no OpenGL.
    bool StartDrawing()
    {
        ZuglOffscreenContext::Initialise();
        if (!m_gl.Create(kSize, kSize))
            return false;
        m_zugl = new ZuglContext;
        m_context = std::make_unique<FrameContext>(m_zugl);
        m_traversal = std::make_unique<LcOcPrioritizedTraversal>(m_context.get());
        m_context->m_traversal = m_traversal.get();
        m_traversal->SetViewFrustum(LcLFrustum3f(1.0, 1.0, 1.0, 100.0));
        return true;
    }

    // Draws one frame of the partition and reads the picture back.
    void DrawFrame(ZuglImage *image)
    {
        m_zugl->Begin(1);
        m_context->ResetShapesDrawn();
        m_partition->GLRender(m_traversal.get());
        m_zugl->End();
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
    }

    // The picture's pixel where a point of the view's centre plane shows.
    static const unsigned char *PixelOf(const ZuglImage &image, const LcLPos3f &p)
    {
        const double k = 1.0 / (-p[2] * std::tan(0.5));
        return image.GetPixel(int((p[0] * k + 1.0) * 0.5 * kSize), int((1.0 - p[1] * k) * 0.5 * kSize));
    }

    LcOaPartition *m_partition = nullptr;
    ZuglOffscreenContext m_gl;
    ZuglContext *m_zugl = nullptr;
    std::unique_ptr<FrameContext> m_context;
    std::unique_ptr<LcOcPrioritizedTraversal> m_traversal;
};

} // namespace parttest
