// The shooting loop over real entities and the kit's point light: direct
// light at the vertices against I h / r^3, a closed box whose walls gather
// the light's power over 1 - rho with absorbed plus unshot power kept after
// every step, interrupts that resume where they stopped and change
// nothing in the result, the stop rules of the executes, and a failing
// receiver that leaves the solution idle with its batch kept.
#include "../../lisystem/tests/KitTestFixture.h"
#include "RadiosityLights.h"
#include "RadiosityMesh.h"
#include "lishaddb.h"
#include "liview.h"
#include "rp_prog.h"
#include "rp_recv.h"
#include "rp_mesh.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_state.h"
#include "sh_light.h"
#include "si_light.h"
#include "si_slist.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

LI_EXPORT LtStatus LiEntryVirtualMachine(LtNat32 query, LtData *answer);
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

namespace
{

using Vec = RadiosityPoint;

// The interrupt callback of the tests: asks to stop at every period-th
// poll (never with period 0), counting its calls.
struct Interrupts
{
    static inline int calls = 0;
    static inline int period = 0;
    static LtStatus Poll()
    {
        ++calls;
        return period && calls % period == 0 ? 1 : 0;
    }
};

class RadiosityShootingLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartKitWith(
            {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine, LiEntryGeometry, LiEntryView,
             LiEntryShader, LiEntrySuperLiteShaders, LiEntryRadiosity, RadiosityLightsEntry}));
        RecordDiagnostics();
        ASSERT_NO_FATAL_FAILURE(Prepare());
    }
    // The solver's settings of the tests (a reset puts them back): the
    // interrupt callback, no shadows, meshes as built and exact factors.
    static void Prepare()
    {
        Interrupts::calls = Interrupts::period = 0;
        RlRadiosityState &s = State();
        s.interrupt = reinterpret_cast<LtFunc>(Interrupts::Poll);
        s.shadows = 0;
        // Meshes stay as built: no adaptive subdivision, exact factors.
        const LtData off = RlDataNat32(0, LtTypeBoolean), exact = RlDataNat32(2, LtTypeEnum);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(s.global, LI_RP_CRIT_ADAP_MESHING, &off), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(s.global, LI_RP_CRIT_FF_ACCURACY, &exact), 0u);
    }
    void TearDown() override
    {
        EXPECT_EQ(LiExecute(0x60006), 0u);
        LiLightListSet(nullptr);
        if (list_)
            LiShaderReferenceDestroy(list_, 0);
        for (LtShader l : lights_)
            LiShaderDestroy(l);
        for (LtPrimitive p : meshes_)
            LiPrimitiveDestroy(p);
        EndKit();
    }
    static RlRadiosityState &State() { return *RlRadiosityStateGet(); }

    // A point light of the standard set at the position, made the scene's
    // only light, its source made and waiting.
    void PointLight(Vec at, double intensity)
    {
        LtShader l = LiShaderCreate(0x50008, "point");
        ASSERT_NE(l, nullptr);
        lights_.push_back(l);
        LtData d = RlDataReal(intensity, LtTypeFloat);
        ASSERT_EQ(LiShaderSetArg(l, "intensity", &d), 0u);
        LtData place{};
        place.type = LtTypePoint;
        for (int i = 0; i < 3; ++i)
            place.value.v[i] = at[i];
        ASSERT_EQ(LiShaderSetArg(l, "location", &place), 0u);
        // Inverse-square fall-off, as physical light has it.
        LtData fall = RlDataNat32(5, LtTypeEnum);
        ASSERT_EQ(LiShaderSetArg(l, "fall off", &fall), 0u);
        list_ = LiShaderReferenceAppend(list_, LiShaderReferenceCreate(l));
        ASSERT_EQ(LiLightListSet(list_), 0u);
        ASSERT_EQ(RlRadiositySourcesForAllLights(), 0u);
        RlRadiositySourcesRewind();
        State().lightsWaiting = RlRadiositySourcesListCount();
    }

    // A mesh copy carrying what shooting reads and writes at the vertices.
    LtPrimitive MeshCopy(bool deltas = true, bool normals = false, bool elements = false)
    {
        std::vector<LtNat32> ids = {
            LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS,  LI_PROP_PRIM_MATERIAL, LI_PROP_POLY_VREFS,
            LI_PROP_POLY_NEXT,  LI_PROP_POLY_PLANE,  LI_PROP_POLY_AREA,     LI_PROP_POLY_CENTRE,
            LI_PROP_POLY_FLAGS, kRlPropElementEdges, kRlPropMaxEdgeLength,  kRlPropPatch,
            LI_PROP_VERT_WORLD, LI_PROP_VERT_NEXT,   LI_PROP_VERT_COLOUR,   kRlPropInverseFaceCount};
        if (deltas)
            ids.push_back(kRlPropDeltaRad);
        if (normals)
            ids.push_back(LI_PROP_VERT_NORMAL);
        if (elements) {
            ids.push_back(kRlPropDeltaVradIndex);
            ids.push_back(kRlPropDeltaPradIndex);
        }
        LtContents contents = LiContentsMatch(static_cast<LtNat32>(ids.size()), ids.data());
        EXPECT_NE(contents, nullptr);
        LtPrimitive p = LiPrimitiveCreate(contents, LtNat32{LI_PRIM_TYPE_MESH} | kRlRadiosityMeshCopy);
        EXPECT_NE(p, nullptr);
        meshes_.push_back(p);
        return p;
    }

    // A wall o + s a + t b (0 <= s, t <= 1) of k x k squares, two triangles
    // each facing a x b, every triangle an element with its own patch of
    // reflectance rho; the entity is linked last.
    RlRadiosityEntity *Wall(Vec o, Vec a, Vec b, int k, double rho, bool deltas = true, bool elements = false)
    {
        LtPrimitive mesh = MeshCopy(deltas, false, elements);
        std::vector<Vec> at;
        for (int j = 0; j <= k; ++j)
            for (int i = 0; i <= k; ++i) {
                const double s = double(i) / k, t = double(j) / k;
                at.push_back(
                    {o[0] + s * a[0] + t * b[0], o[1] + s * a[1] + t * b[1], o[2] + s * a[2] + t * b[2]});
            }
        const std::vector<void *> v = RadiosityVertices(mesh, at);
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
        EXPECT_NE(e, nullptr);
        RlRadiosityEntityLink(e);
        auto V = [&](int i, int j) { return v[size_t(j * (k + 1) + i)]; };
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < k; ++i)
                for (auto *q : {RadiosityTriangle(mesh, V(i, j), V(i + 1, j), V(i + 1, j + 1)),
                                RadiosityTriangle(mesh, V(i, j), V(i + 1, j + 1), V(i, j + 1))}) {
                    RlRadiosityPatch *patch = RadiosityAddElement(e, q);
                    for (double &r : patch->reflectance)
                        r = rho;
                    patch->reflectanceCached = 1;
                }
        return e;
    }

    // The unit cube's six walls facing inwards, k x k squares each.
    void Box(int k, double rho)
    {
        struct Side
        {
            Vec o, a, b;
        };
        const Side sides[] = {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                              {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                              {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
        for (const Side &side : sides)
            Wall(side.o, side.a, side.b, k, rho);
    }

    // A sphere of radius r about the origin facing inwards: an icosahedron
    // split level times into four, its vertices pushed onto the sphere
    // with inward normals; every triangle an element with its own patch.
    RlRadiosityEntity *Sphere(double r, int level, double rho)
    {
        std::vector<Vec> at;
        std::vector<std::array<int, 3>> faces;
        const double t = (1 + std::sqrt(5.0)) / 2;
        for (Vec p : std::vector<Vec>{{-1, t, 0},
                                      {1, t, 0},
                                      {-1, -t, 0},
                                      {1, -t, 0},
                                      {0, -1, t},
                                      {0, 1, t},
                                      {0, -1, -t},
                                      {0, 1, -t},
                                      {t, 0, -1},
                                      {t, 0, 1},
                                      {-t, 0, -1},
                                      {-t, 0, 1}})
            at.push_back(p);
        faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                 {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                 {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
        auto unit = [&](Vec p) {
            const double l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            return Vec{p[0] / l, p[1] / l, p[2] / l};
        };
        for (Vec &p : at)
            p = unit(p);
        for (int l = 0; l < level; ++l) {
            std::map<std::pair<int, int>, int> middle;
            auto mid = [&](int a, int b) {
                const auto key = std::minmax(a, b);
                if (auto it = middle.find(key); it != middle.end())
                    return it->second;
                at.push_back(
                    unit({(at[a][0] + at[b][0]) / 2, (at[a][1] + at[b][1]) / 2, (at[a][2] + at[b][2]) / 2}));
                return middle[key] = int(at.size() - 1);
            };
            std::vector<std::array<int, 3>> next;
            for (const auto &f : faces) {
                const int ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
                next.push_back({f[0], ab, ca});
                next.push_back({f[1], bc, ab});
                next.push_back({f[2], ca, bc});
                next.push_back({ab, bc, ca});
            }
            faces = next;
        }
        LtPrimitive mesh = MeshCopy(true, true);
        std::vector<Vec> scaled;
        for (const Vec &p : at)
            scaled.push_back({r * p[0], r * p[1], r * p[2]});
        const std::vector<void *> v = RadiosityVertices(mesh, scaled);
        for (size_t i = 0; i < v.size(); ++i) {
            double *n = RlModelDoubles(mesh, v[i], LI_PROP_VERT_NORMAL);
            for (int c = 0; c < 3; ++c)
                n[c] = -at[i][c];
        }
        RlRadiosityEntity *e = RlRadiosityEntityCreate(nullptr, mesh);
        EXPECT_NE(e, nullptr);
        EXPECT_TRUE(e->flags & kRlEntitySmooth);
        RlRadiosityEntityLink(e);
        // The outward faces wound the other way round face inwards.
        for (const auto &f : faces) {
            RlRadiosityPatch *patch =
                RadiosityAddElement(e, RadiosityTriangle(mesh, v[f[0]], v[f[2]], v[f[1]]));
            for (double &c : patch->reflectance)
                c = rho;
            patch->reflectanceCached = 1;
        }
        return e;
    }

    static std::vector<void *> Vertices(LtPrimitive mesh)
    {
        std::vector<void *> out;
        for (void *v = RlModelFirst(mesh, LI_PROP_PRIM_VERTS), *first = v; v;) {
            out.push_back(v);
            v = RlModelNext(mesh, v, LI_PROP_VERT_NEXT);
            if (v == first)
                break;
        }
        return out;
    }
    static const double *Colour(LtPrimitive mesh, void *v)
    {
        return RlModelDoubles(mesh, v, LI_PROP_VERT_COLOUR);
    }
    static std::vector<double> AllColours()
    {
        std::vector<double> out;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            for (void *v : Vertices(e->mesh))
                for (int i = 0; i < 3; ++i)
                    out.push_back(Colour(e->mesh, v)[i]);
        return out;
    }
    // The power the walls received in all: each element's area times its
    // vertices' mean colour (the first channel; the light is white).
    static double Received()
    {
        double total = 0;
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            for (void *q = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS), *first = q; q;) {
                double mean = 0;
                for (void *v : RlRadiosityElementCorners(e->mesh, q))
                    mean += Colour(e->mesh, v)[0] / 3;
                total += RlRadiosityElementArea(e->mesh, q) * mean;
                q = RlModelNext(e->mesh, q, LI_PROP_POLY_NEXT);
                if (q == first)
                    break;
            }
        return total;
    }
    // One channel of the unshot power.
    static double Unshot() { return RlRadiosityUnshotPower(RlRadiosityEntitiesFirst()) / 3; }

    // Calls the step routine again after every interrupt until it stops.
    static LtStatus ShootThrough(LtNat32 code, int *interrupts = nullptr)
    {
        LtStatus status = 64;
        for (int n = 0; status == 64 && n < 100000; ++n) {
            status = RlRadiosityShoot(code, nullptr);
            if (status == 64 && interrupts)
                ++*interrupts;
        }
        return status;
    }

    std::vector<LtShader> lights_;
    std::vector<LtPrimitive> meshes_;
    LtShaderReference *list_ = nullptr;
};

TEST_F(RadiosityShootingLoop, ALightShotOnceGivesEveryVertexIHOverRCubed)
{
    RlRadiosityEntity *floor = Wall({-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, 4, 0.5);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.25, 0.5, 2}, 3.0));
    State().shootersToShoot = 1;
    ASSERT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
    EXPECT_EQ(State().shootersShot, 1u);
    EXPECT_EQ(State().solutionState, 2u);
    size_t n = 0;
    for (void *v : Vertices(floor->mesh)) {
        const double *p = RlModelDoubles(floor->mesh, v, LI_PROP_VERT_WORLD);
        const double dx = p[0] - 0.25, dy = p[1] - 0.5, r = std::sqrt(dx * dx + dy * dy + 4);
        const double expected = 3.0 * 2 / (r * r * r);
        const double *delta = RlModelDoubles(floor->mesh, v, kRlPropDeltaRad);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Colour(floor->mesh, v)[i], expected, 1e-12 * expected) << p[0] << "," << p[1];
            EXPECT_EQ(delta[i], Colour(floor->mesh, v)[i]);
        }
        ++n;
    }
    EXPECT_EQ(n, 25u);
    // Every patch was handed a third of its corners' deltas.
    for (RlRadiosityPatch *p = floor->patches; p; p = p->next) {
        double mean = 0;
        for (void *v : p->vertices)
            mean += Colour(floor->mesh, v)[0] / 3;
        EXPECT_NEAR(p->unshot[0], mean, 1e-9 * mean);
    }
}

TEST_F(RadiosityShootingLoop, AnInwardSphereLitFromItsCentreConvergesToTheDirectLightOverOneMinusRho)
{
    const double rho = 0.5, R = 2.0, I = 1.5;
    RlRadiosityEntity *sphere = Sphere(R, 3, rho);
    ASSERT_EQ(sphere->patches ? State().patches : 0u, 1280u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0, 0, 0}, I));
    State().shootersToShoot = 1;
    ASSERT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
    // Every vertex faces the light at distance R.
    for (void *v : Vertices(sphere->mesh))
        ASSERT_NEAR(Colour(sphere->mesh, v)[0], I / (R * R), 1e-12);
    const double direct = Received();
    EXPECT_NEAR(Unshot(), rho * direct, 1e-9 * direct);
    State().shootersPerStep = 64;
    State().targetConvergence = 99.9;
    double worst = 0;
    for (int step = 0; step < 2000 && State().convergence < 99.9; ++step) {
        State().shootersToShoot = 64;
        ASSERT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u) << step;
        worst = std::fmax(worst, std::fabs(((1 - rho) * Received() + Unshot()) / direct - 1));
    }
    EXPECT_GE(State().convergence, 99.9);
    EXPECT_LT(worst, 0.01) << "absorbed plus unshot power beside what the light delivered";
    double mean = 0;
    const std::vector<void *> vertices = Vertices(sphere->mesh);
    for (void *v : vertices)
        mean += Colour(sphere->mesh, v)[0] / vertices.size();
    EXPECT_NEAR(mean / (I / (R * R)), 1 / (1 - rho), 0.01 / (1 - rho));
    for (void *v : vertices)
        EXPECT_NEAR(Colour(sphere->mesh, v)[0], mean, 0.02 * mean);
}

// Five floors side by side under the light: 25 vertices each.
class RadiosityShootingFloors : public RadiosityShootingLoop
{
protected:
    void Floors()
    {
        for (int i = 0; i < 5; ++i)
            floors_.push_back(Wall({double(i), 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 0.5));
        ASSERT_NO_FATAL_FAILURE(PointLight({2.5, 0.5, 1.5}, 1.0));
    }
    static bool Lit(RlRadiosityEntity *e)
    {
        for (void *v : Vertices(e->mesh))
            if (!(Colour(e->mesh, v)[0] > 0))
                return false;
        return true;
    }
    std::vector<RlRadiosityEntity *> floors_;
};

TEST_F(RadiosityShootingFloors, AnInterruptInTheThirdEntityFinishesItAndResumesAtTheFourthWithTheSameBatch)
{
    ASSERT_NO_FATAL_FAILURE(Floors());
    // One shooter: the poll comes every ten receivers, the sixth (the
    // sixtieth vertex) in the third floor, which goes on to its end (the
    // seventh poll).
    State().updateBudget = 1;
    Interrupts::period = 6;
    State().shootersToShoot = 1;
    ASSERT_EQ(RlRadiosityShoot(0x60001, nullptr), 64u);
    EXPECT_EQ(Interrupts::calls, 7);
    EXPECT_TRUE(Lit(floors_[0]) && Lit(floors_[1]) && Lit(floors_[2])) << "the third floor finishes";
    EXPECT_FALSE(Lit(floors_[3]));
    EXPECT_FALSE(Lit(floors_[4]));
    EXPECT_EQ(RlRadiosityShootResumeEntity(), floors_[3]);
    const RlRadiositySource *pending = RlRadiosityShootPendingBatch();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->light, lights_[0]);
    EXPECT_EQ(State().shootersShot, 0u);
    EXPECT_EQ(State().solutionState, 2u);
    EXPECT_EQ(State().interruptedCode, 0x60001u);
    // The third floor's patches already hold what it reflects.
    double held = 0;
    for (RlRadiosityPatch *p = floors_[2]->patches; p; p = p->next)
        held += p->unshot[0];
    EXPECT_GT(held, 0);
    const std::vector<double> before = AllColours();

    Interrupts::period = 0;
    ASSERT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
    EXPECT_TRUE(Lit(floors_[3]) && Lit(floors_[4]));
    EXPECT_EQ(RlRadiosityShootPendingBatch(), nullptr);
    EXPECT_EQ(State().shootersShot, 1u);
    EXPECT_EQ(State().interruptedCode, 0u);
    // The first three floors were not shot again.
    const std::vector<double> after = AllColours();
    for (size_t i = 0; i < 3 * 25 * 3; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
}

TEST_F(RadiosityShootingLoop, AnInterruptEverySeventhPollGivesTheSameSolutionBitForBit)
{
    std::vector<double> reference;
    double convergence = 0;
    LtNat32 shot = 0;
    for (int period : {0, 7}) {
        ASSERT_EQ(LiExecute(0x60006), 0u);
        ASSERT_NO_FATAL_FAILURE(Prepare());
        for (LtPrimitive p : meshes_)
            LiPrimitiveDestroy(p);
        meshes_.clear();
        LiLightListSet(nullptr);
        LiShaderReferenceDestroy(list_, 0);
        list_ = nullptr;
        ASSERT_NO_FATAL_FAILURE(Box(3, 0.6));
        ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.6, 0.7}, 1.0));
        // Shooters three at a time to a target: the result does not
        // depend on how often the loop was entered.
        State().updateBudget = 1;
        State().shootersPerStep = 3;
        State().targetConvergence = 95;
        Interrupts::period = period;
        int interrupts = 0;
        ASSERT_EQ(ShootThrough(0x60007, &interrupts), 0u);
        EXPECT_GE(State().convergence, 95.0);
        if (!period) {
            reference = AllColours();
            convergence = State().convergence;
            shot = State().shootersShot;
            continue;
        }
        EXPECT_GT(interrupts, 20);
        EXPECT_EQ(AllColours(), reference);
        EXPECT_EQ(State().convergence, convergence);
        EXPECT_EQ(State().shootersShot, shot);
    }
}

TEST_F(RadiosityShootingFloors, StopRulesOfTheExecutes)
{
    ASSERT_NO_FATAL_FAILURE(Floors());
    // Nothing to shoot: 0x60001 with no shooters.
    State().shootersToShoot = 0;
    EXPECT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
    EXPECT_EQ(State().shootersShot, 0u);
    EXPECT_FALSE(Lit(floors_[0]));

    // 0x60009 shoots one and keeps shooters per step.
    State().shootersPerStep = 4;
    State().shootersToShoot = 7;
    EXPECT_EQ(RlRadiosityShoot(0x60009, nullptr), 0u);
    EXPECT_EQ(State().shootersShot, 1u);
    EXPECT_EQ(State().shootersPerStep, 4u);
    EXPECT_TRUE(Lit(floors_[4]));

    // 0x60007 with the target met after a shot: nothing more.
    State().targetConvergence = 0;
    EXPECT_EQ(RlRadiosityShoot(0x60007, nullptr), 0u);
    EXPECT_EQ(State().shootersShot, 1u);

    // 0x60001 shoots as many as asked.
    State().shootersPerStep = 1;
    State().shootersToShoot = 3;
    EXPECT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
    EXPECT_EQ(State().shootersShot, 4u);
    EXPECT_EQ(State().stepProgress, 0.0);

    // 0x60007 goes on to its target.
    State().targetConvergence = 90;
    EXPECT_EQ(RlRadiosityShoot(0x60007, nullptr), 0u);
    EXPECT_GE(State().convergence, 90.0);
}

TEST_F(RadiosityShootingFloors, WithNothingLeftToShootTheLoopStopsAtAHundredPercent)
{
    // Black floors reflect nothing: after the light no patch holds power.
    for (int i = 0; i < 2; ++i)
        floors_.push_back(Wall({double(i), 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 0.0));
    ASSERT_NO_FATAL_FAILURE(PointLight({1, 0.5, 1}, 1.0));
    State().shootersToShoot = 5;
    EXPECT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
    EXPECT_EQ(State().shootersShot, 1u);
    EXPECT_EQ(State().convergence, 100.0);
    EXPECT_EQ(RecordedWith(508).size(), 1u);
}

TEST_F(RadiosityShootingLoop, WithoutSourcesTheStepIsRefused)
{
    Wall({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0.5);
    State().shootersToShoot = 1;
    EXPECT_EQ(RlRadiosityShoot(0x60001, nullptr), 0x40000012u);
    EXPECT_EQ(State().solutionState, 1u);
}

// Element sampling: every element takes I h / r^3 at its centre, each
// vertex the mean of its elements' arrivals (its share by its inverse face
// count), every patch its element's arrival as unshot radiosity, and the
// step's reflected power is the elements' area times rho times theirs.
TEST_F(RadiosityShootingLoop, ElementSamplingReceivesAtElementCentresAndSharesItWithTheCorners)
{
    RlRadiosityEntity *floor = Wall({-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, 4, 0.5, false, true);
    ASSERT_EQ(RlRadiosityInverseFaceCounts(floor), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.25, 0.5, 2}, 3.0));
    State().elementSampling = 1;
    State().shootersToShoot = 1;
    ASSERT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
    EXPECT_EQ(State().shootersShot, 1u);
    auto arrival = [](const double c[3]) {
        const double dx = c[0] - 0.25, dy = c[1] - 0.5, r = std::sqrt(dx * dx + dy * dy + 4);
        return 3.0 * 2 / (r * r * r);
    };
    std::map<void *, std::vector<double>> atVertex;
    size_t elements = 0;
    for (RlRadiosityPatch *p = floor->patches; p; p = p->next, ++elements) {
        // The centre as the module takes it: the corners' sum times
        // 0.3333333333.
        double centre[3] = {0, 0, 0};
        for (void *v : p->vertices)
            for (int i = 0; i < 3; ++i)
                centre[i] += RlModelDoubles(floor->mesh, v, LI_PROP_VERT_WORLD)[i] * 0.3333333333;
        const double e = arrival(centre);
        EXPECT_NEAR(p->unshot[0], e, 1e-12 * e);
        for (void *v : p->vertices)
            atVertex[v].push_back(e);
    }
    EXPECT_EQ(elements, 32u);
    ASSERT_EQ(atVertex.size(), 25u);
    for (const auto &[v, arrivals] : atVertex) {
        double mean = 0;
        for (double e : arrivals)
            mean += e / double(arrivals.size());
        EXPECT_NEAR(Colour(floor->mesh, v)[1], mean, 1e-12 * mean);
    }
    State().elementSampling = 0;
}

// Adaptive subdivision in both storage modes under a point light close
// over a floor: the floor is split where the light varies, stays a
// conforming mesh, and every new vertex and element holds exactly this
// step's energy. At a vertex (vertex mode) that is I h / r^3 at its
// position; with element sampling it is the mean of I h / r^3 at the
// centres of the elements around it, each inverse face count is one over
// their number, and the patches hold the elements' arrivals by area.
TEST_F(RadiosityShootingLoop, AdaptiveSubdivisionGivesEveryNewVertexAndElementTheStepsEnergy)
{
    const double I = 3.0, h = 0.4;
    auto arrival = [&](const double *c) {
        const double dx = c[0] - 0.25, dy = c[1] - 0.5, r = std::sqrt(dx * dx + dy * dy + h * h);
        return I * h / (r * r * r);
    };
    for (const bool elements : {false, true}) {
        SCOPED_TRACE(elements ? "element sampling" : "vertex mode");
        ASSERT_EQ(LiExecute(0x60006), 0u);
        ASSERT_NO_FATAL_FAILURE(Prepare());
        RlRadiosityEntity *floor = Wall({-1, -1, 0}, {2, 0, 0}, {0, 2, 0}, 4, 0.5, !elements, elements);
        ASSERT_EQ(RlRadiosityInverseFaceCounts(floor), 0u);
        ASSERT_NO_FATAL_FAILURE(PointLight({0.25, 0.5, h}, I));
        RlRadiosityRefinement *g = State().global;
        g->bits |= kRlRefAdaptive;
        g->meshAccuracy = 0.7;
        g->maxElements = 0;
        State().elementSampling = elements ? 1 : 0;
        State().shootersToShoot = 1;
        ASSERT_EQ(RlRadiosityShoot(0x60001, nullptr), 0u);
        const std::vector<void *> all = RadiosityElements(floor);
        EXPECT_GT(all.size(), 64u);
        EXPECT_LT(all.size(), 4000u);
        EXPECT_EQ(floor->elementCount, all.size());
        ASSERT_NO_FATAL_FAILURE(RadiosityExpectSound(floor, 4.0));
        std::map<void *, std::vector<double>> around;
        double byElements = 0;
        for (void *q : all) {
            double centre[3] = {0, 0, 0};
            const std::vector<void *> corners = RlRadiosityElementCorners(floor->mesh, q);
            for (void *v : corners)
                for (int i = 0; i < 3; ++i)
                    centre[i] += RlModelDoubles(floor->mesh, v, LI_PROP_VERT_WORLD)[i] * 0.3333333333;
            const double e = arrival(centre);
            byElements += RlRadiosityElementArea(floor->mesh, q) * e;
            for (void *v : corners)
                around[v].push_back(e);
        }
        ASSERT_EQ(around.size(), Vertices(floor->mesh).size());
        for (const auto &[v, arrivals] : around) {
            double expected = arrival(RlModelDoubles(floor->mesh, v, LI_PROP_VERT_WORLD));
            if (elements) {
                expected = 0;
                for (double e : arrivals)
                    expected += e / double(arrivals.size());
                EXPECT_DOUBLE_EQ(*RlModelDoubles(floor->mesh, v, kRlPropInverseFaceCount),
                                 1.0 / double(arrivals.size()));
            }
            EXPECT_NEAR(Colour(floor->mesh, v)[1], expected, 1e-12 * expected);
        }
        if (elements) {
            double byPatches = 0;
            for (RlRadiosityPatch *p = floor->patches; p; p = p->next)
                byPatches += p->area * p->unshot[0];
            EXPECT_NEAR(byPatches, byElements, 1e-12 * byElements);
        }
        State().elementSampling = 0;
    }
}

TEST_F(RadiosityShootingLoop, AnEntityThatDoesNotReceiveGetsNoEnergyButCountsForProgress)
{
    RlRadiosityEntity *lit = Wall({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 0.5);
    RlRadiosityEntity *dark = Wall({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2, 0.5);
    // The dark floor's own record takes no radiosity.
    dark->scene = dark->mesh;
    RlRadiosityRefinement *own = LiRadiosityRefinementCreate();
    const LtData no = RlDataNat32(0, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(own, LI_RP_CRIT_RECEIVE, &no), 0u);
    ASSERT_EQ(LiPrimitiveSetRadiosityRefinement(dark->mesh, own), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({1, 0.5, 1}, 1.0));
    // Progress of the step: one report per entity, both counted.
    State().parentProgress = 0;
    RlRadiosityPlanEntry *plan = nullptr;
    State().shootersToShoot = 1;
    ASSERT_EQ(RlRadiosityProgressPlan(0x60001, &plan), 0u);
    RlRadiosityPlanEntry *cursor = plan;
    ASSERT_EQ(RlRadiosityShoot(0x60001, &cursor), 0u);
    EXPECT_EQ(RlRadiosityProgressPlanEnd(0x60001, plan), 0u);
    for (void *v : Vertices(dark->mesh))
        EXPECT_EQ(Colour(dark->mesh, v)[0], 0.0);
    for (void *v : Vertices(lit->mesh))
        EXPECT_GT(Colour(lit->mesh, v)[0], 0.0);
    EXPECT_EQ(State().shootersShot, 1u);
    LiPrimitiveSetRadiosityRefinement(dark->mesh, nullptr);
    LiRadiosityRefinementDestroy(own);
    dark->scene = nullptr;
}

TEST_F(RadiosityShootingLoop, AReceiverThatFailsLeavesTheSolutionIdleAndItsBatchKeptUntilAReset)
{
    Wall({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0.5);
    // A mesh copy without delta radiosity cannot receive.
    RlRadiosityEntity *broken = Wall({1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 0.5, false);
    ASSERT_NO_FATAL_FAILURE(PointLight({1, 0.5, 1}, 1.0));
    State().shootersToShoot = 1;
    EXPECT_EQ(RlRadiosityShoot(0x60001, nullptr), 0x40000012u);
    EXPECT_EQ(State().solutionState, 2u) << "not left shooting";
    EXPECT_EQ(State().shootersShot, 0u);
    ASSERT_NE(RlRadiosityShootPendingBatch(), nullptr);
    EXPECT_EQ(RlRadiosityShootResumeEntity(), broken);
    // The restart frees the kept batch.
    EXPECT_EQ(LiExecute(0x60004), 0u);
    EXPECT_EQ(RlRadiosityShootPendingBatch(), nullptr);
    EXPECT_EQ(RlRadiosityShootResumeEntity(), nullptr);
}

} // namespace
