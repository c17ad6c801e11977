// Mesh improvement over a real mesh copy: a unit square split along one
// diagonal, ringed by four neighbouring triangles, with grey vertex
// colours. Which cases swap the diagonal was worked out with an
// independent numpy version of the three edge tests (coplanar, convex,
// brightness): a brightness ridge along the other diagonal swaps, one
// along the present diagonal does not.
#include "RadiosityFixture.h"
#include "RadiosityMesh.h"
#include "rp_impro.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <numbers>
#include <vector>

namespace
{

// Luminances of q, r, a, b and the apexes across (q, a), (a, r), (q, b),
// (b, r).
struct Greys
{
    double q, r, a, b, qa, ar, qb, br;
};

constexpr Greys kRidgeAcross{0.2, 0.2, 1, 1, 0, 0, 0, 0};
constexpr Greys kRidgeAlong{1, 1, 0.2, 0.2, 0, 0, 0, 0};

class RadiosityMeshImprovement : public RadiosityModule
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(LiExecute(0x60006), 0u);
        if (mesh_)
            LiPrimitiveDestroy(mesh_);
        if (scene_)
            LiPrimitiveDestroy(scene_);
        RadiosityModule::TearDown();
    }

    void AcceptImprove(bool on)
    {
        const LtData v = Bool(on);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_ACCEPT_IMPROVE, &v), 0u);
    }

    // The square q (0,0), r (1,1), a (0,1), b (1,0) in z = 0 split along
    // q-r into p = (q, r, a) and s = (r, q, b), b raised by bZ, with the
    // neighbours the mask keeps (bits: across q-a, a-r, q-b, b-r).
    void Build(const Greys &g, double bZ = 0, unsigned neighbours = 0xF, double bX = 1, double bY = 0)
    {
        BuildAt(g,
                {{{0, 0, 0}},
                 {{1, 1, 0}},
                 {{0, 1, 0}},
                 {{bX, bY, bZ}},
                 {{-1, 0.5, 0}},
                 {{0.5, 2, 0}},
                 {{0.5, -1, 0}},
                 {{2, 0.5, 0}}},
                neighbours);
    }
    // The same over the eight given points q, r, a, b and the apexes.
    void BuildAt(const Greys &g, const std::vector<RadiosityPoint> &at, unsigned neighbours = 0xF)
    {
        const LtNat32 plainIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS};
        scene_ = LiPrimitiveCreate(LiContentsMatch(2, plainIds), LI_PRIM_TYPE_MESH);
        ASSERT_NE(scene_, nullptr);
        mesh_ = RadiosityMeshCopy();
        entity_ = RlRadiosityEntityCreate(scene_, mesh_);
        ASSERT_NE(entity_, nullptr);
        RlRadiosityEntityLink(entity_);
        v_ = RadiosityVertices(mesh_, at);
        const double greys[] = {g.q, g.r, g.a, g.b, g.qa, g.ar, g.qb, g.br};
        for (size_t i = 0; i < v_.size(); ++i) {
            double *c = RlModelDoubles(mesh_, v_[i], LI_PROP_VERT_COLOUR);
            ASSERT_NE(c, nullptr);
            c[0] = c[1] = c[2] = greys[i];
        }
        p_ = Triangle(v_[0], v_[1], v_[2]);
        s_ = Triangle(v_[1], v_[0], v_[3]);
        const int corners[4][3] = {{0, 2, 4}, {2, 1, 5}, {3, 0, 6}, {1, 3, 7}};
        for (int i = 0; i < 4; ++i)
            if (neighbours & (1u << i))
                Triangle(v_[corners[i][0]], v_[corners[i][1]], v_[corners[i][2]]);
        for (void *t : triangles_)
            ASSERT_NO_FATAL_FAILURE(RadiosityAddElement(entity_, t));
        for (void *t : triangles_)
            before_.push_back(RlRadiosityElementCorners(mesh_, t));
    }

    void *Triangle(void *a, void *b, void *c)
    {
        void *t = RadiosityTriangle(mesh_, a, b, c);
        triangles_.push_back(t);
        return t;
    }

    // Whether p and s now hold the other diagonal, (a, b, r) and (b, a, q);
    // every other triangle keeps its corners either way.
    bool Swapped()
    {
        for (size_t i = 2; i < triangles_.size(); ++i)
            EXPECT_EQ(RlRadiosityElementCorners(mesh_, triangles_[i]), before_[i]) << i;
        const auto p = RlRadiosityElementCorners(mesh_, p_), s = RlRadiosityElementCorners(mesh_, s_);
        if (p == before_[0] && s == before_[1])
            return false;
        EXPECT_EQ(p, (std::vector<void *>{v_[2], v_[3], v_[1]}));
        EXPECT_EQ(s, (std::vector<void *>{v_[3], v_[2], v_[0]}));
        return true;
    }

    LtPrimitive scene_ = nullptr, mesh_ = nullptr;
    RlRadiosityEntity *entity_ = nullptr;
    std::vector<void *> v_, triangles_;
    std::vector<std::vector<void *>> before_;
    void *p_ = nullptr, *s_ = nullptr;
};

TEST_F(RadiosityMeshImprovement, TriangleHelpersMeasureShapeAndNormal)
{
    const double a[] = {0, 0, 0}, b[] = {1, 0, 0}, c[] = {0.5, std::sqrt(3.0) / 2, 0}, d[] = {2, 0, 0};
    EXPECT_NEAR(RlRadiosityTriangleShape(a, b, c), std::sqrt(3.0) / 2, 1e-15);
    EXPECT_EQ(RlRadiosityTriangleShape(a, b, d), 0.0);
    // The right isosceles triangle: 2 x 0.5 / 2.
    const double e[] = {0, 1, 0};
    EXPECT_NEAR(RlRadiosityTriangleShape(a, b, e), 0.5, 1e-15);
    double n[3] = {7, 7, 7};
    // (a - b) x (c - b) with a = e, b = a, c = b: (0,1,0) x (1,0,0) = -z.
    RlRadiosityTriangleNormal(n, e, a, b);
    EXPECT_EQ(n[0], 0.0);
    EXPECT_EQ(n[1], 0.0);
    EXPECT_EQ(n[2], -1.0);
    // Too short to normalise: left as the cross product.
    const double t[] = {1e-3, 0, 0}, u[] = {0, 1e-3, 0};
    RlRadiosityTriangleNormal(n, u, a, t);
    EXPECT_DOUBLE_EQ(n[2], -1e-6);
}

TEST_F(RadiosityMeshImprovement, ARidgeAcrossTheDiagonalSwapsItAndMarksTheMesh)
{
    ASSERT_NO_FATAL_FAILURE(Build(kRidgeAcross));
    ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
    const size_t edges = entity_->edges.count;
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_TRUE(Swapped());
    EXPECT_EQ(State().meshImproved, 1u);
    EXPECT_EQ(entity_->edges.count, edges);
    // The swapped pair covers the square still, half each.
    EXPECT_NEAR(RlRadiosityElementArea(mesh_, p_), 0.5, 1e-15);
    EXPECT_NEAR(RlRadiosityElementArea(mesh_, s_), 0.5, 1e-15);
    // A further pass finds the new diagonal right: it stays.
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_TRUE(Swapped());
    // A reset forgets the mark.
    EXPECT_EQ(LiExecute(0x60006), 0u);
    EXPECT_EQ(State().meshImproved, 0u);
    entity_ = nullptr;
}

struct NeverCase
{
    const char *name;
    Greys greys;
    double bZ;
    unsigned neighbours;
    double bX, bY;
    bool swaps;
};

TEST_F(RadiosityMeshImprovement, EachEdgeTestRefusesItsCase)
{
    // The plane of s turns about q-r by the angle of b's height over its
    // distance 1/sqrt(2) from the diagonal; b's grey is lowered by that
    // height so that the brightness test alone would swap (numpy: both
    // tilts pass it), leaving the decision to the coplanarity test.
    const double deg = std::numbers::pi / 180;
    const double z05 = std::tan(0.05 * deg) / std::sqrt(2.0), z2 = std::tan(0.2 * deg) / std::sqrt(2.0);
    Greys tilted05 = kRidgeAcross, tilted2 = kRidgeAcross;
    tilted05.b -= z05;
    tilted2.b -= z2;
    const NeverCase cases[] = {
        {"ridge along the diagonal", kRidgeAlong, 0, 0xF, 1, 0, false},
        {"normals 0.05 degree apart", tilted05, z05, 0xF, 1, 0, true},
        {"normals 0.2 degree apart", tilted2, z2, 0xF, 1, 0, false},
        {"non-convex quadrilateral", kRidgeAcross, 0, 0xF, 2, 1.5, false},
        {"three neighbours", kRidgeAcross, 0, 0x7, 1, 0, false},
        {"no neighbour", kRidgeAcross, 0, 0x0, 1, 0, false},
        {"all black", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0xF, 1, 0, false},
    };
    for (const NeverCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Build(c.greys, c.bZ, c.neighbours, c.bX, c.bY));
        ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
        ASSERT_EQ(LiExecute(0x60008), 0u);
        EXPECT_EQ(Swapped(), c.swaps);
        EXPECT_EQ(State().meshImproved, 1u);
        ASSERT_EQ(LiExecute(0x60006), 0u);
        LiPrimitiveDestroy(mesh_);
        LiPrimitiveDestroy(scene_);
        mesh_ = scene_ = nullptr;
        triangles_.clear();
        before_.clear();
    }
}

TEST_F(RadiosityMeshImprovement, ASmallestShapeAboveTheNewTrianglesRefuses)
{
    // The new triangles (a, b, r) and (q, b, a) are right isosceles: 0.5.
    ASSERT_NO_FATAL_FAILURE(Build(kRidgeAcross));
    ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
    const LtData shape = Real(0.51);
    ASSERT_EQ(LiControlSet(0x60028, &shape), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_FALSE(Swapped());
    const LtData lower = Real(0.49);
    ASSERT_EQ(LiControlSet(0x60028, &lower), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_TRUE(Swapped());
}

TEST_F(RadiosityMeshImprovement, KeepEdgesOrNoAcceptImproveLeavesTheEntity)
{
    ASSERT_NO_FATAL_FAILURE(Build(kRidgeAcross));
    // The default record does not accept improvement.
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_FALSE(Swapped());
    ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
    const LtData keep = Bool(true);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_KEEP_EDGES, &keep), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_FALSE(Swapped());
    // The primitive's own record overrides the global one.
    const LtData free = Bool(false);
    RlRadiosityRefinement *own = LiRadiosityRefinementCreate();
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(own, LI_RP_CRIT_KEEP_EDGES, &free), 0u);
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(scene_, own), 0u);
    EXPECT_EQ(LiRadiosityRefinementDestroy(own), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_TRUE(Swapped());
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(scene_, nullptr), 0u);
}

TEST_F(RadiosityMeshImprovement, OnePrimitiveImprovesOnlyItsEntities)
{
    ASSERT_NO_FATAL_FAILURE(Build(kRidgeAcross));
    ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
    Recorded().clear();
    EXPECT_EQ(LiPrimitiveImproveRadiosityMesh(nullptr), 0x40000012u);
    ASSERT_EQ(RecordedWith(871).size(), 1u);
    EXPECT_EQ(RecordedWith(871)[0].status, 0x40000012u);

    const LtNat32 ids[] = {LI_PROP_PRIM_POLYS};
    LtPrimitive stranger = LiPrimitiveCreate(LiContentsMatch(1, ids), LI_PRIM_TYPE_MESH);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(LiPrimitiveImproveRadiosityMesh(stranger), 0x40000012u);
    ASSERT_EQ(RecordedWith(872).size(), 1u);
    EXPECT_EQ(RecordedWith(872)[0].status, 0x40000012u);
    EXPECT_EQ(RecordedWith(872)[0].module, kRlRadiosityModule);
    EXPECT_FALSE(Swapped());
    EXPECT_EQ(State().meshImproved, 0u);
    LiPrimitiveDestroy(stranger);

    EXPECT_EQ(LiPrimitiveImproveRadiosityMesh(scene_), 0u);
    EXPECT_TRUE(Swapped());
    EXPECT_EQ(State().meshImproved, 1u);
}

TEST_F(RadiosityMeshImprovement, WithinPatchesSkipsEdgesBetweenPatches)
{
    // Every element added here makes a patch of its own.
    ASSERT_NO_FATAL_FAILURE(Build(kRidgeAcross));
    ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
    ASSERT_NE(RlRadiosityElementPatch(mesh_, p_), RlRadiosityElementPatch(mesh_, s_));
    const LtData on = Bool(true);
    ASSERT_EQ(LiControlSet(0x6002A, &on), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_FALSE(Swapped());
    const LtData off = Bool(false);
    ASSERT_EQ(LiControlSet(0x6002A, &off), 0u);
    ASSERT_EQ(LiExecute(0x60008), 0u);
    EXPECT_TRUE(Swapped());
}

// Two unit squares side by side, the right one turned 1 degree about
// their shared edge (so that edge is never swapped), each split along a
// diagonal and ringed by neighbours. The right square's diagonal, met
// first, swaps only once the left one's has: the left swap gives the
// right square's quadrilateral another apex across the shared edge
// (numpy: the right diagonal refuses with the old apex and swaps with the
// new one, and neither swapped diagonal swaps back).
TEST_F(RadiosityMeshImprovement, ASingleSweepLeavesWhatASecondWouldSwap)
{
    for (bool single : {true, false}) {
        SCOPED_TRACE(single ? "single sweep" : "until none swaps");
        const LtNat32 plainIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS};
        scene_ = LiPrimitiveCreate(LiContentsMatch(2, plainIds), LI_PRIM_TYPE_MESH);
        mesh_ = RadiosityMeshCopy();
        entity_ = RlRadiosityEntityCreate(scene_, mesh_);
        ASSERT_NE(entity_, nullptr);
        RlRadiosityEntityLink(entity_);
        const double c = std::cos(std::numbers::pi / 180), s = std::sin(std::numbers::pi / 180);
        auto turned = [&](double x, double y) { return RadiosityPoint{1 + (x - 1) * c, y, (x - 1) * s}; };
        enum
        {
            O,
            R,
            A,
            B,
            E,
            F,
            L,
            T,
            D,
            TT,
            DD,
            X
        };
        const std::vector<void *> v = RadiosityVertices(mesh_, {{{0, 0, 0}},
                                                                {{1, 1, 0}},
                                                                {{0, 1, 0}},
                                                                {{1, 0, 0}},
                                                                turned(2, 0),
                                                                turned(2, 1),
                                                                {{-1, 0.5, 0}},
                                                                {{0.5, 2, 0}},
                                                                {{0.5, -1, 0}},
                                                                turned(1.5, 2),
                                                                turned(1.5, -1),
                                                                turned(3, 0.5)});
        const double greys[] = {0.2, 0.8, 0.2, 0, 0.8, 1.0, 0, 1.0, 0, 0.6, 0.4, 0.2};
        for (size_t i = 0; i < v.size(); ++i) {
            double *colour = RlModelDoubles(mesh_, v[i], LI_PROP_VERT_COLOUR);
            colour[0] = colour[1] = colour[2] = greys[i];
        }
        const int corners[][3] = {{B, F, R}, {F, B, E}, {O, R, A},  {R, O, B},  {O, A, L},
                                  {A, R, T}, {B, O, D}, {R, F, TT}, {E, B, DD}, {F, E, X}};
        std::vector<void *> t;
        for (const auto &k : corners)
            t.push_back(Triangle(v[k[0]], v[k[1]], v[k[2]]));
        for (void *element : t)
            ASSERT_NO_FATAL_FAILURE(RadiosityAddElement(entity_, element));
        ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
        const LtData on = Bool(single);
        ASSERT_EQ(LiControlSet(0x60029, &on), 0u);
        ASSERT_EQ(LiExecute(0x60008), 0u);
        // The left square always turns to (A, B, R) over (B, A, O).
        EXPECT_EQ(RlRadiosityElementCorners(mesh_, t[2]), (std::vector<void *>{v[A], v[B], v[R]}));
        EXPECT_EQ(RlRadiosityElementCorners(mesh_, t[3]), (std::vector<void *>{v[B], v[A], v[O]}));
        if (single) {
            EXPECT_EQ(RlRadiosityElementCorners(mesh_, t[0]), (std::vector<void *>{v[B], v[F], v[R]}));
            EXPECT_EQ(RlRadiosityElementCorners(mesh_, t[1]), (std::vector<void *>{v[F], v[B], v[E]}));
        } else {
            EXPECT_EQ(RlRadiosityElementCorners(mesh_, t[0]), (std::vector<void *>{v[R], v[E], v[F]}));
            EXPECT_EQ(RlRadiosityElementCorners(mesh_, t[1]), (std::vector<void *>{v[E], v[R], v[B]}));
        }
        ASSERT_EQ(LiExecute(0x60006), 0u);
        LiPrimitiveDestroy(mesh_);
        LiPrimitiveDestroy(scene_);
        mesh_ = scene_ = nullptr;
        triangles_.clear();
    }
}

// Random quadrilaterals around the unit square (corners and apexes moved
// by up to 0.3, random greys, random smallest shape) against an
// independent numpy version of the edge tests (improve_reference.py): the
// pass swaps the diagonal exactly when the reference says so. Only the
// diagonal can swap: every other inner edge has fewer than four
// neighbours.
TEST_F(RadiosityMeshImprovement, RandomQuadrilateralsSwapAsTheReferenceDecides)
{
    std::mt19937 random(20270103);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), grey(0, 1), shape(0.1, 0.6);
    const double base[8][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {-1, 0.5}, {0.5, 2}, {0.5, -1}, {2, 0.5}};
    std::ostringstream input;
    input.precision(17);
    struct Made
    {
        double points[8][3], greys[8], smallest;
    };
    std::vector<Made> cases(300);
    for (Made &m : cases) {
        for (int i = 0; i < 8; ++i) {
            m.points[i][0] = base[i][0] + (i ? jitter(random) : 0);
            m.points[i][1] = base[i][1] + (i ? jitter(random) : 0);
            m.points[i][2] = 0;
            m.greys[i] = grey(random);
        }
        m.smallest = shape(random);
        for (const auto &p : m.points)
            input << p[0] << ' ' << p[1] << ' ' << p[2] << ' ';
        for (double g : m.greys)
            input << g << ' ';
        input << m.smallest << '\n';
    }
    char path[] = "/tmp/improveXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = input.str();
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    const std::string command = std::string("/usr/bin/python3 ") + ZURTKIT_SOURCE_DIR +
                                "/src/liradios/tests/improve_reference.py < " + path;
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    unlink(path);
    std::istringstream decisions(out);
    std::vector<std::string> expected;
    for (std::string word; decisions >> word;)
        expected.push_back(word);
    ASSERT_EQ(expected.size(), cases.size()) << out;

    size_t swaps = 0;
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const Made &m = cases[c];
        const Greys g{m.greys[0], m.greys[1], m.greys[2], m.greys[3],
                      m.greys[4], m.greys[5], m.greys[6], m.greys[7]};
        std::vector<RadiosityPoint> at;
        for (const auto &p : m.points)
            at.push_back({p[0], p[1], p[2]});
        ASSERT_NO_FATAL_FAILURE(BuildAt(g, at));
        ASSERT_NO_FATAL_FAILURE(AcceptImprove(true));
        const LtData smallest = Real(m.smallest);
        ASSERT_EQ(LiControlSet(0x60028, &smallest), 0u);
        ASSERT_EQ(LiExecute(0x60008), 0u);
        const bool swapped = Swapped();
        EXPECT_EQ(swapped, expected[c] == "swap") << expected[c];
        swaps += swapped;
        ASSERT_EQ(LiExecute(0x60006), 0u);
        LiPrimitiveDestroy(mesh_);
        LiPrimitiveDestroy(scene_);
        mesh_ = scene_ = nullptr;
        triangles_.clear();
        before_.clear();
    }
    // Both answers come up often enough to matter.
    EXPECT_GT(swaps, 20u);
    EXPECT_LT(swaps, cases.size() - 20);
}

} // namespace
