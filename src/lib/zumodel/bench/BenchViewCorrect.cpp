// Per-step cost of view correction while a body walks through a building of
// about 1.1 million triangles: ten storeys of tessellated floor slabs, walls
// with door gaps every 12 m and a grid of columns, placed as instances in one
// partition and picked through its runtime hierarchy. The body wanders on the
// fifth floor, turning every 40 steps, so that its steps run free, slide
// along walls, pass doors and stop in corners.
//
// Peer: the bare sweep pick that a walk without correction would need, one
// sphere of the body's radius swept by the same step through the same
// hierarchy. Both run alternately in every iteration, so that they see the
// same machine load; the counters give each one's median time per step and
// the ratio (correction over bare sweep; a correction makes two to nine
// sweeps). Argument 0: the standing body (ellipsoid); 1: auto crouch on (the
// sphere with its steps and room above).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "attribute/LcOaExTransform.h"
#include "attribute/LcOaTransform.h"
#include "correct/LcOaViewCorrect.h"
#include "geomnode/LcOaGeometry.h"
#include "navigation/LcNvNavBase.h"
#include "node/LcOcContext.h"
#include "partition/LcOaPartition.h"
#include "pick/LcOcPickSweepTraversal.h"
#include "scene/LcOaExGroup.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

constexpr int kStoreys = 10;
constexpr double kStorey = 3.5;
constexpr double kSide = 60.0;
constexpr double kSlab = 0.3;
constexpr double kRoom = 12.0;
constexpr double kWall = 0.2;
constexpr double kWallHeight = kStorey - kSlab;
constexpr double kSegment = 5.0; // wall pieces between door gaps of 1 m
constexpr double kTile = 6.0;

// A box whose six faces are tessellated into grids, so that a few nodes make
// many triangles; the counts of cells along x, y and z.
class GridBox : public LcOaGeometry
{
public:
    GridBox(const LcLVec3f &size, int nx, int ny, int nz) : m_size(size), m_n{nx, ny, nz} {}

    void Generate() override
    {
        int triangles = 0;
        for (int axis = 0; axis < 3; ++axis)
            triangles += 4 * m_n[(axis + 1) % 3] * m_n[(axis + 2) % 3];
        Begin(0, 3 * triangles);
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
                Face(axis, side);
        End();
    }

    int Triangles() const
    {
        int t = 0;
        for (int axis = 0; axis < 3; ++axis)
            t += 4 * m_n[(axis + 1) % 3] * m_n[(axis + 2) % 3];
        return t;
    }

private:
    // The face normal to axis at its low (side 0) or high end, wound outwards.
    void Face(int axis, int side)
    {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        auto point = [&](int i, int j) {
            double p[3];
            p[axis] = side ? m_size[axis] : 0.0;
            p[u] = m_size[u] * i / m_n[u];
            p[v] = m_size[v] * j / m_n[v];
            return LcLPos3f(p[0], p[1], p[2]);
        };
        for (int i = 0; i < m_n[u]; ++i) {
            for (int j = 0; j < m_n[v]; ++j) {
                const LcLPos3f a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                               d = point(i, j + 1);
                if (side) {
                    TriangleVertex(a), TriangleVertex(b), TriangleVertex(c);
                    TriangleVertex(a), TriangleVertex(c), TriangleVertex(d);
                } else {
                    TriangleVertex(a), TriangleVertex(c), TriangleVertex(b);
                    TriangleVertex(a), TriangleVertex(d), TriangleVertex(c);
                }
            }
        }
    }

    LcLVec3f m_size;
    int m_n[3];
};

LcOaExTransform *Translation(double x, double y, double z)
{
    return new LcOaExTransform(LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(x, y, z)), 0);
}

struct Building
{
    LcOaPartition *m_partition = nullptr;
    long m_triangles = 0;

    Building()
    {
        m_partition = new LcOaPartition;
        m_partition->Ref();
        GridBox *tile = new GridBox(LcLVec3f(kTile, kSlab, kTile), 12, 1, 12);
        GridBox *wallX = new GridBox(LcLVec3f(kSegment, kWallHeight, kWall), 10, 6, 1);
        GridBox *wallZ = new GridBox(LcLVec3f(kWall, kWallHeight, kSegment), 1, 6, 10);
        GridBox *column = new GridBox(LcLVec3f(0.4, kWallHeight, 0.4), 2, 8, 2);
        auto place = [&](GridBox *node, double x, double y, double z) {
            LcOaExGroup *group = new LcOaExGroup;
            group->AddAttribute(Translation(x, y, z));
            group->AddChild(node);
            m_partition->AddChild(group);
            m_triangles += node->Triangles();
        };
        for (int s = 0; s < kStoreys; ++s) {
            const double floor = s * kStorey;
            for (double x = 0.0; x < kSide; x += kTile)
                for (double z = 0.0; z < kSide; z += kTile)
                    place(tile, x, floor - kSlab, z);
            for (double line = 0.0; line <= kSide; line += kRoom) {
                for (double a = 0.0; a < kSide; a += kSegment + 1.0) {
                    place(wallX, a, floor, line);
                    place(wallZ, line, floor, a);
                }
            }
            for (double x = kTile; x < kSide; x += kTile)
                for (double z = kTile; z < kSide; z += kTile)
                    place(column, x - 0.2, floor, z - 0.2);
        }
        m_partition->Update(LcOaPartition::eUPDATE_ALL);
    }

    ~Building() { m_partition->Unref(); }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Built once for both arguments and kept, with the classes it needs, for
// the life of the program.
Building &TheBuilding()
{
    static Building *building = [] {
        LcOaViewCorrect::Initialise();
        LcNvNavBase::Initialise();
        // The instances are placed by transform attributes.
        LcOaTransform::Initialise();
        return new Building;
    }();
    return *building;
}

void BM_ViewCorrectStepVsSweep(benchmark::State &state)
{
    {
        Building &building = TheBuilding();
        LcOcContext context;
        LcNvNavBase nav;
        LcOaViewCorrect correct(&context);
        correct.SetNavigator(&nav);
        correct.SetPartition(building.m_partition);
        LcOcPickSweepTraversal bare(&context, 1);
        LcOcTraversable *root = building.m_partition->GetTravRoot();

        const double floor = 4 * kStorey;
        LcNvViewPoint vp;
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(30.5, floor + 1.55, 30.5));
        vp.SetCamera(camera);
        LcNvViewer viewer;
        viewer.SetCollisionDetection(1);
        viewer.SetGravity(1);
        viewer.SetAutoCrouch((int)state.range(0));
        vp.SetViewer(viewer);
        vp.SetParadigm(LcNvViewPoint::eWALK);
        vp.SetWorldUpVector(LcLUnitVec3f(0.0, 1.0, 0.0));

        const unsigned long sweepsBefore = correct.GetSweepCount();
        std::vector<double> correctSeconds, sweepSeconds;
        long step = 0;
        double heading = 0.3;
        using Clock = std::chrono::steady_clock;
        for (auto _ : state) {
            if (++step % 40 == 0)
                heading += 1.75;
            const LcLVec3f delta(0.15 * std::cos(heading), 0.0, 0.15 * std::sin(heading));
            const LcNvViewPoint from = vp;
            vp.EditCamera()->SetPosition(vp.GetPosition() + delta);

            const Clock::time_point t0 = Clock::now();
            correct.CorrectView(from, &vp, 0);
            const Clock::time_point t1 = Clock::now();
            bare.EditSweep().SetValue(from.GetPosition(), viewer.GetRadius(), delta);
            bare.AsyncApply(root);
            bare.WaitForCompletion();
            const Clock::time_point t2 = Clock::now();
            benchmark::DoNotOptimize(bare.GetSweep().IsPick());
            correctSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
            sweepSeconds.push_back(std::chrono::duration<double>(t2 - t1).count());
        }
        const double c = Median(correctSeconds);
        const double s = Median(sweepSeconds);
        state.counters["correct_us"] = c * 1e6;
        state.counters["sweep_us"] = s * 1e6;
        state.counters["ratio"] = s > 0.0 ? c / s : 0.0;
        state.counters["triangles"] = double(building.m_triangles);
        state.counters["sweeps_per_step"] =
            double(correct.GetSweepCount() - sweepsBefore) / double(std::max<long>(1, state.iterations()));
        state.counters["eye_y_above_floor"] = vp.GetPosition()[1] - floor;
    }
}

} // namespace

BENCHMARK(BM_ViewCorrectStepVsSweep)->ArgName("auto_crouch")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
