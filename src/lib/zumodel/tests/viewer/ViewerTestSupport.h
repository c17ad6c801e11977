// Pieces for the viewer tests: geometry nodes that emit lit flat tiles,
// spheres and boxes with their normals, a simulated clock that charges
// drawn triangles to the frame time, and a fixture with an off-screen
// viewer over a partition, looking down -z from (0, 0, eye).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CubeGeometry.h"
#include "ViewerPictureFile.h"
#include "attribute/LcOaTransform.h"
#include "clock/LcOcClock.h"
#include "context/ZuglImage.h"
#include "driver/LcNvNavigator.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaGeometry.h"
#include "node/LcOcVisitor.h"
#include "partition/LcOaPartition.h"
#include "time/LcUTime.h"
#include "viewer/LcOaGLContext.h"
#include "viewer/LcOaOffscreenViewer.h"

namespace viewertest
{

// The fragments of the partition's runtime hierarchy, in its order.
inline std::vector<LcOaFragment *> Fragments(LcOaPartition *partition)
{
    struct Collect : LcOcVisitor
    {
        void VisitShape(LcOcShape *shape) override { m_out.push_back(dynamic_cast<LcOaFragment *>(shape)); }
        std::vector<LcOaFragment *> m_out;
    } collect;
    collect.Apply(partition->GetTravRoot());
    return collect.m_out;
}

// A flat square tile facing +z, centred at (x, y, z) with side size, cut
// into cells × cells squares of two triangles each, in one vertex colour.
class TileGeometry : public LcOaGeometry
{
public:
    TileGeometry(double x, double y, double z, double size, int cells, const LcLVec3f &colour)
        : m_x(x), m_y(y), m_z(z), m_size(size), m_cells(cells), m_colour(colour)
    {}

    void Generate() override
    {
        const double step = m_size / m_cells;
        const double x0 = m_x - 0.5 * m_size;
        const double y0 = m_y - 0.5 * m_size;
        Begin(3, 6 * m_cells * m_cells);
        const LcLUnitVec3f up(0.0, 0.0, 1.0);
        for (int j = 0; j < m_cells; ++j)
            for (int i = 0; i < m_cells; ++i) {
                const LcLPos3f a(x0 + i * step, y0 + j * step, m_z);
                const LcLPos3f b(x0 + (i + 1) * step, y0 + j * step, m_z);
                const LcLPos3f c(x0 + (i + 1) * step, y0 + (j + 1) * step, m_z);
                const LcLPos3f d(x0 + i * step, y0 + (j + 1) * step, m_z);
                for (const LcLPos3f *p : {&a, &b, &c, &a, &c, &d}) {
                    Color(m_colour[0], m_colour[1], m_colour[2], 1.0);
                    Normal(up);
                    TriangleVertex(*p);
                }
            }
        End();
    }

    double m_x, m_y, m_z, m_size;
    int m_cells;
    LcLVec3f m_colour;
};

// A sphere of triangles wound outwards with their smooth normals, every
// vertex in one colour with one alpha.
class SphereGeometry : public LcOaGeometry
{
public:
    SphereGeometry(const LcLPos3f &centre, double radius, const LcLVec3f &colour, double alpha)
        : m_centre(centre), m_radius(radius), m_colour(colour), m_alpha(alpha)
    {}

    void Generate() override
    {
        constexpr int kRings = 16;
        constexpr int kSegments = 24;
        auto point = [](int ring, int segment) {
            const double theta = M_PI * ring / kRings;
            const double phi = 2.0 * M_PI * segment / kSegments;
            return LcLVec3f(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                            std::cos(theta));
        };
        Begin(3, 6 * kRings * kSegments);
        for (int r = 0; r < kRings; ++r)
            for (int k = 0; k < kSegments; ++k) {
                const LcLVec3f a = point(r, k), b = point(r + 1, k), c = point(r + 1, k + 1),
                               d = point(r, k + 1);
                for (const LcLVec3f *n : {&a, &b, &c, &a, &c, &d}) {
                    Color(m_colour[0], m_colour[1], m_colour[2], m_alpha);
                    Normal(LcLUnitVec3f((*n)[0], (*n)[1], (*n)[2]));
                    TriangleVertex(m_centre + *n * m_radius);
                }
            }
        End();
    }

    LcLPos3f m_centre;
    double m_radius;
    LcLVec3f m_colour;
    double m_alpha;
};

// The traversal core's clock made to run by the drawing: every call moves
// it on by a microsecond, and every triangle the viewer's context has drawn
// since the last call by m_seconds_per_tri. Frames then take the same
// simulated time whatever the machine, so the budget decisions they make
// can be checked exactly.
struct SimulatedClock
{
    static double Now(void *data)
    {
        SimulatedClock *c = static_cast<SimulatedClock *>(data);
        const unsigned tris = c->m_viewer->GetTrisRendered();
        c->m_now += 1e-6 + (tris >= c->m_last_tris ? tris - c->m_last_tris : tris) * c->m_seconds_per_tri;
        c->m_last_tris = tris;
        if (c->m_interrupt_at > 0.0 && c->m_now >= c->m_interrupt_at) {
            // The user starts to move: the frame that is drawing now stops.
            c->m_interrupt_at = 0.0;
            c->m_viewer->ForceNextFrameInteractive();
        }
        return c->m_now;
    }
    void Install(LcOaViewer *viewer, double seconds_per_tri)
    {
        m_viewer = viewer;
        m_seconds_per_tri = seconds_per_tri;
        LcOcClock::SetSource(Now, this);
    }
    static void Remove() { LcOcClock::SetSource(nullptr, nullptr); }

    LcOaViewer *m_viewer = nullptr;
    double m_seconds_per_tri = 0.0;
    double m_now = 1.0;
    unsigned m_last_tris = 0;
    // Simulated time at which interaction becomes pending (0: never).
    double m_interrupt_at = 0.0;
};

class ViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUTime::Initialise();
        LcOaViewer::Initialise();
        LcOaTransform::Initialise();
        m_partition = new LcOaPartition;
        m_partition->Ref();
    }

    void TearDown() override
    {
        SimulatedClock::Remove();
        LcOaGLContext::SetSoftwareQueries(LcOaGLContext::eSOFTWARE_QUERIES_OFF);
        m_viewer.reset();
        m_partition->Unref();
        LcOaTransform::Terminate();
        LcOaViewer::Terminate();
        LcUTime::Terminate();
    }

    // An off-screen viewer of width × height over the partition with a
    // headlight, the eye at (0, 0, eye) looking down -z with a 1-radian
    // view; false when this machine has no OpenGL. Its frames run on the
    // fixture's simulated clock, which moves only a microsecond a reading,
    // so no frame runs out of time however busy the machine; a test of the budget
    // installs a clock of its own.
    // A viewer of the test's own class may be given; the fixture owns it.
    bool StartViewer(int width, int height, double eye = 5.0, LcOaOffscreenViewer *viewer = nullptr)
    {
        if (viewer)
            m_viewer.reset(viewer);
        else
            m_viewer = std::make_unique<LcOaOffscreenViewer>();
        if (!m_viewer->Create(width, height))
            return false;
        LcNvNavigator *nav = m_viewer->GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(0.0, 0.0, eye));
        camera.SetHeightField(1.0);
        camera.SetAspectRatio(double(width) / height);
        camera.SetNear(0.1);
        camera.SetFar(100.0);
        vp.SetCamera(camera);
        vp.SetLighting(LcNvViewPoint::eLIGHTING_HEADLIGHT);
        vp.SetRenderStyle(LcNvViewPoint::eSHADED);
        nav->SetViewPoint(vp);
        m_viewer->SetPartition(m_partition);
        m_unbounded_clock.Install(m_viewer.get(), 0.0);
        return true;
    }

    // Draws every frame that is asked for and reads the picture on show.
    int DrawAll(ZuglImage *image, int max_frames = 100)
    {
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        const int frames = m_viewer->DrawPending(max_frames);
        EXPECT_EQ(m_viewer->ReadPicture(image), 1);
        return frames;
    }

    // Keeps a picture for looking at when TK_VIEWER_PNG_DIR names a folder.
    // The background is cleared with alpha 0, which a window ignores; the
    // file gets opaque pixels so that it looks as the window does.
    static void KeepPicture(const ZuglImage &image, const std::string &name)
    {
        KeepOpaquePicture(image, "TK_VIEWER_PNG_DIR", name);
    }

    LcOaPartition *m_partition = nullptr;
    std::unique_ptr<LcOaOffscreenViewer> m_viewer;
    SimulatedClock m_unbounded_clock;
};

} // namespace viewertest
