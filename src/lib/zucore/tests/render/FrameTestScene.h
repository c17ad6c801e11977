#pragma once
// A simulated viewer for the frame-budget tests: a clock that only moves
// when the test context draws, a context that charges a fixed time per shape
// and records what it drew, and a builder of static hierarchies of such
// shapes in front of the default camera (eye at the origin looking down −z).

#include <algorithm>
#include <vector>

#include "clock/LcOcClock.h"
#include "hierarchy/LcOcStaticGroup.h"
#include "hierarchy/LcOcStaticLeaf.h"
#include "node/LcOcContext.h"
#include "node/LcOcShape.h"
#include "pick/LcOcPickFrustumTraversal.h"
#include "pick/LcOcPickSweepTraversal.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "time/LcUTime.h"

// Simulated seconds; installed as the traversal clock while a test runs.
struct FakeClock
{
    static double &Now()
    {
        static double s_now = 1000.0;
        return s_now;
    }
    static double Source(void *) { return Now(); }
    static void Install() { LcOcClock::SetSource(&FakeClock::Source, nullptr); }
    static void Remove() { LcOcClock::SetSource(nullptr, nullptr); }
    static void Advance(double seconds) { Now() += seconds; }
};

class CostShape;

// Draws every shape at once, charging shape cost seconds per shape, and asks
// the traversal after each shape whether the frame has expired, as a viewer
// context does while it works through its queue.
class CostContext : public LcOcContext
{
public:
    void Draw(CostShape *shape)
    {
        m_drawn.push_back(shape);
        FakeClock::Advance(m_shape_cost);
        if (m_traversal)
            m_traversal->CheckFrameExpired();
    }
    void StartRender() override
    {
        m_drawn_this_frame_start = m_drawn.size();
        ++m_frames;
    }
    double EndRender() override
    {
        FakeClock::Advance(m_end_cost);
        return m_end_result;
    }
    void ShowRender() override { ++m_shows; }
    int IsInteractionPending() override { return m_pending; }
    int IsAutoInteractive() override { return m_auto; }
    void PostRedrawRequest(RedrawType type) override { m_redraws.push_back(type); }

    LcOcPrioritizedTraversal *m_traversal = nullptr;
    double m_shape_cost = 0.001;
    double m_end_cost = 0.0;
    double m_end_result = 1.0;
    int m_pending = 0;
    int m_auto = 0;
    int m_shows = 0;
    int m_frames = 0;
    size_t m_drawn_this_frame_start = 0;
    std::vector<CostShape *> m_drawn;
    std::vector<int> m_redraws;
};

class CostShape : public LcOcShape
{
public:
    CostShape(const LcLBox3f &box, CostContext *context, int id, unsigned tris = 100, unsigned primitives = 1)
        : LcOcShape(1.0, tris, primitives), m_box(box), m_context(context), m_id(id)
    {}
    LcLBox3f CalcShapeBox() const override { return m_box; }
    void RenderShape(LcOcRenderTraversal *) override { m_context->Draw(this); }
    void PickFrustumShape(LcOcPickFrustumTraversal *traversal) override;
    void PickSweep(LcOcPickSweepTraversal *traversal) override;

    // The twelve triangles of the box, facing outwards.
    void Triangles(LcLPos3f tri[12][3]) const;

    LcLBox3f m_box;
    CostContext *m_context;
    int m_id;
};

inline void CostShape::Triangles(LcLPos3f tri[12][3]) const
{
    const LcLPos3f &a = m_box.GetMin();
    const LcLPos3f &b = m_box.GetMax();
    auto p = [&](int i) {
        return LcLPos3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]);
    };
    // Faces as quads of corner indices, counter-clockwise seen from outside.
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                    {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int f = 0; f < 6; ++f) {
        tri[2 * f][0] = p(quads[f][0]);
        tri[2 * f][1] = p(quads[f][1]);
        tri[2 * f][2] = p(quads[f][2]);
        tri[2 * f + 1][0] = p(quads[f][0]);
        tri[2 * f + 1][1] = p(quads[f][2]);
        tri[2 * f + 1][2] = p(quads[f][3]);
    }
}

inline void CostShape::PickFrustumShape(LcOcPickFrustumTraversal *traversal)
{
    LcLPos3f tri[12][3];
    Triangles(tri);
    for (auto &t : tri) {
        LcLPickFrustumContext3f pc(0, traversal->GetCullBits(), 0x300);
        if (!traversal->GetFrustum().FindNearest(&pc, t[0], t[1], t[2]))
            continue;
        if (traversal->GetRequiredPropertyBits() & LcOcPickTraversal::ePROP_ALL_SHAPES)
            traversal->PickShape(this);
        if (!traversal->CanPickPoint(pc.m_point, pc.m_distance))
            continue;
        traversal->SetPicked(this, pc.m_point, pc.m_distance, LcOcPickTraversal::ePICK_SURFACE);
    }
}

inline void CostShape::PickSweep(LcOcPickSweepTraversal *traversal)
{
    LcLPos3f tri[12][3];
    Triangles(tri);
    LcLPickSweep &sweep = traversal->EditSweep();
    sweep.BeginPick(0, 63);
    for (auto &t : tri)
        sweep.PickTriangle(t[0], t[1], t[2]);
    if (sweep.EndPick())
        traversal->SetPicked(this, sweep.GetPickPoint(), sweep.GetPickParameter(),
                             LcOcPickTraversal::ePICK_SURFACE);
}

// A static hierarchy: the root holds groups of leaves, each leaf one shape.
struct CostScene
{
    ~CostScene() { delete m_root; }

    // n shapes in a grid of cubes of the given size, rows of `row` shapes,
    // at depths from z0 downwards; groups of `per_group` leaves.
    void Build(CostContext *context, int n, int row = 10, double size = 1.0, double z0 = -20.0,
               int per_group = 8)
    {
        std::vector<LcOcTraversable *> groups;
        std::vector<LcOcTraversable *> leaves;
        for (int i = 0; i < n; ++i) {
            const double x = (i % row - row / 2) * 2.0 * size;
            const double y = ((i / row) % row - row / 2) * 2.0 * size;
            const double z = z0 - (i / (row * row)) * 3.0 * size;
            auto *shape = new CostShape(LcLBox3f(LcLPos3f(x, y, z - size), LcLPos3f(x + size, y + size, z)),
                                        context, i);
            m_shapes.push_back(shape);
            LcOcShape *one[1] = {shape};
            leaves.push_back(new LcOcStaticLeaf(one, 1));
            if (int(leaves.size()) == per_group || i == n - 1) {
                groups.push_back(new LcOcStaticGroup(leaves.data(), int(leaves.size())));
                leaves.clear();
            }
        }
        m_root = new LcOcStaticGroup(groups.data(), int(groups.size()));
        m_root->Update();
    }
    void Add(LcOcTraversable *node)
    {
        m_root->AddChild(node);
        m_root->Update();
    }

    LcOcStaticGroup *m_root = nullptr;
    std::vector<CostShape *> m_shapes;
};

// Starts the classes the frame tests use and installs the simulated clock.
struct FrameTestEnvironment
{
    FrameTestEnvironment()
    {
        LcUTime::Initialise();
        LcOcPrioritizedTraversal::Initialise();
        LcOcPickFrustumTraversal::Initialise();
        LcOcPickSweepTraversal::Initialise();
        FakeClock::Install();
    }
    ~FrameTestEnvironment()
    {
        FakeClock::Remove();
        LcOcPickSweepTraversal::Terminate();
        LcOcPickFrustumTraversal::Terminate();
        LcOcPrioritizedTraversal::Terminate();
        LcUTime::Terminate();
    }
};
