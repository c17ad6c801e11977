// The numbers of a shooting step against closed forms: the sample rows,
// the exact point-to-polygon form factor (point over a rectangle's corner,
// a perpendicular element, a many-sided disc), area-to-area factors of
// rectangles made of two triangles averaged over the receiver, sampled
// factors against scipy's dblquad, culling, clipping, the convergence
// measure and the clamped reflectance.
#include "RadiosityFixture.h"
#include "rp_energy.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Vec = std::array<double, 3>;

RlRadiosityPatchShape Patch(Vec a, Vec b, Vec c)
{
    RlRadiosityPatchShape p{};
    const Vec v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            p.v[k][i] = v[k][i];
    const Vec e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    Vec n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int i = 0; i < 3; ++i)
        p.plane.n[i] = n[i] / length;
    p.plane.d = -(p.plane.n[0] * a[0] + p.plane.n[1] * a[1] + p.plane.n[2] * a[2]);
    p.area = length / 2;
    return p;
}

RlRadiosityPlane Receiver(Vec point, Vec normal)
{
    RlRadiosityPlane r{};
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    for (int i = 0; i < 3; ++i)
        r.n[i] = normal[i] / length;
    r.d = -(r.n[0] * point[0] + r.n[1] * point[1] + r.n[2] * point[2]);
    return r;
}

double Exact(const RlRadiosityPatchShape &patch, Vec p, Vec normal)
{
    double f = 0;
    int lit = 0;
    EXPECT_EQ(RlRadiosityExactFormFactor(patch, p.data(), Receiver(p, normal), &f, &lit), 0u);
    return f;
}

// A rectangle as two triangles whose normals face +normal: corner o, edges
// a and b.
std::array<RlRadiosityPatchShape, 2> Rectangle(Vec o, Vec a, Vec b)
{
    const Vec oa{o[0] + a[0], o[1] + a[1], o[2] + a[2]}, ob{o[0] + b[0], o[1] + b[1], o[2] + b[2]};
    const Vec oab{oa[0] + b[0], oa[1] + b[1], oa[2] + b[2]};
    return {Patch(o, oa, oab), Patch(o, oab, ob)};
}

double ExactRectangle(const std::array<RlRadiosityPatchShape, 2> &r, Vec p, Vec normal)
{
    return Exact(r[0], p, normal) + Exact(r[1], p, normal);
}

// Gauss-Legendre nodes and weights on [0, 1] (Newton on the Legendre
// polynomial).
void GaussLegendre(int n, std::vector<double> &x, std::vector<double> &w)
{
    x.resize(n);
    w.resize(n);
    for (int i = 0; i < n; ++i) {
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1);
            const double step = p1 / dp;
            z -= step;
            if (std::fabs(step) < 1e-16)
                break;
        }
        x[i] = (1 - z) / 2;
        w[i] = 1 / ((1 - z * z) * dp * dp);
    }
}

// The area-to-area factor from the receiving rectangle (corner o, edges a,
// b, normal n) to the source: the mean of the point factor over the
// receiver. graded squeezes the nodes towards the receiver's edge at
// a = 0 (a factor whose kernel is singular along a shared edge).
double AreaFactor(const std::array<RlRadiosityPatchShape, 2> &source, Vec o, Vec a, Vec b, Vec n, int nodes,
                  bool graded)
{
    std::vector<double> x, w;
    GaussLegendre(nodes, x, w);
    double sum = 0;
    for (int i = 0; i < nodes; ++i)
        for (int j = 0; j < nodes; ++j) {
            const double s = graded ? x[i] * x[i] : x[i], weight = graded ? 2 * x[i] * w[i] : w[i];
            const Vec p{o[0] + s * a[0] + x[j] * b[0], o[1] + s * a[1] + x[j] * b[1],
                        o[2] + s * a[2] + x[j] * b[2]};
            sum += weight * w[j] * ExactRectangle(source, p, n);
        }
    return sum;
}

using RadiosityEnergy = RadiosityModule;

TEST_F(RadiosityEnergy, SampleRowsHaveTheirCountsAndWeightsSummingToOne)
{
    ASSERT_TRUE(RlRadiositySamplePatternsExist());
    const size_t counts[kRlRadiositySampleRows] = {1, 3, 4, 6, 9, 10, 15, 16, 21, 25, 28, 36, 45, 49, 55, 64};
    for (int r = 0; r < kRlRadiositySampleRows; ++r) {
        const RlRadiositySampleRowData row = RlRadiositySamplePattern(r);
        ASSERT_EQ(row.count, counts[r]) << r;
        for (size_t k = 0; k < row.count; ++k) {
            EXPECT_NEAR(row.weights[k][0] + row.weights[k][1] + row.weights[k][2], 1.0, 1e-15)
                << r << " " << k;
            for (int i = 0; i < 3; ++i)
                EXPECT_GT(row.weights[k][i], 0.0) << r;
        }
    }
    const RlRadiositySampleRowData centroid = RlRadiositySamplePattern(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(centroid.weights[0][i], 1.0 / 3, 1e-15);
    // The four centroids of the 2-strip subdivision.
    const double expected[4][3] = {{1.0 / 6, 2.0 / 3, 1.0 / 6},
                                   {1.0 / 6, 1.0 / 6, 2.0 / 3},
                                   {1.0 / 3, 1.0 / 3, 1.0 / 3},
                                   {2.0 / 3, 1.0 / 6, 1.0 / 6}};
    const RlRadiositySampleRowData four = RlRadiositySamplePattern(2);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(four.weights[k][i], expected[k][i], 1e-15) << k;
}

TEST_F(RadiosityEnergy, AWantedCountChoosesTheNearestRow)
{
    const struct
    {
        double wanted;
        int row;
    } cases[] = {{2.49, 0}, {2.5, 1}, {3.99, 1}, {4, 2}, {59.9, 14}, {60, 15}, {1e9, 15}, {-3, 0}, {NAN, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(RlRadiositySampleRow(c.wanted), c.row) << c.wanted;
}

TEST_F(RadiosityEnergy, ExactPointFactorsEqualTheClosedForms)
{
    // A point under a rectangle's corner, facing it (receiver normal +z,
    // the rectangle's normal -z).
    EXPECT_NEAR(ExactRectangle(Rectangle({0, 0, 1}, {0, 1, 0}, {1, 0, 0}), {0, 0, 0}, {0, 0, 1}),
                0.1385316060, 1e-9);
    EXPECT_NEAR(ExactRectangle(Rectangle({0, 0, 0.5}, {0, 1, 0}, {2, 0, 0}), {0, 0, 0}, {0, 0, 1}),
                0.2207776223, 1e-9);
    // An element perpendicular to the rectangle at its corner.
    EXPECT_NEAR(ExactRectangle(Rectangle({0, 1, 0}, {1, 0, 0}, {0, 0, 1}), {0, 0, 0}, {0, 0, 1}),
                0.0557341970, 1e-9);
    // A 720-sided disc of radius R = h over the point: R^2 / (R^2 + h^2),
    // less the sliver the polygon leaves out of the circle.
    double disc = 0;
    const int sides = 720;
    for (int k = 0; k < sides; ++k) {
        const double a0 = 2 * M_PI * k / sides, a1 = 2 * M_PI * (k + 1) / sides;
        disc += Exact(Patch({0, 0, 1}, {std::cos(a1), std::sin(a1), 1}, {std::cos(a0), std::sin(a0), 1}),
                      {0, 0, 0}, {0, 0, 1});
    }
    const double inscribed = sides * std::sin(2 * M_PI / sides) / (2 * M_PI);
    EXPECT_NEAR(disc, 0.5, 1.5e-5);
    EXPECT_LT(disc, 0.5);
    EXPECT_GT(disc, 0.5 * inscribed - 1e-9);
}

TEST_F(RadiosityEnergy, AreaFactorsOfRectanglesEqualTheClosedForms)
{
    // Parallel opposed squares 1 x 1 one apart, the source facing down.
    const auto top = Rectangle({0, 0, 1}, {0, 1, 0}, {1, 0, 0});
    EXPECT_NEAR(AreaFactor(top, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 24, false), 0.1998248957, 1e-9);
    // 2 x 1 at 0.5.
    const auto wide = Rectangle({0, 0, 0.5}, {0, 1, 0}, {2, 0, 0});
    EXPECT_NEAR(AreaFactor(wide, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, 40, false), 0.5089886690, 1e-9);
    // Perpendicular with a common edge (the y axis): the source stands in
    // the plane x = 0 facing +x, the receiver lies in z = 0 facing +z. The
    // receiver's points next to the shared edge see the wall as nearly
    // half their sky; they must not be left dark.
    const auto wall = Rectangle({0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_GT(ExactRectangle(wall, {1e-4, 0.5, 0}, {0, 0, 1}), 0.3);
    EXPECT_NEAR(AreaFactor(wall, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 48, true), 0.2000437761, 1e-7);
    const auto tall = Rectangle({0, 0, 0}, {0, 1, 0}, {0, 0, 2});
    EXPECT_NEAR(AreaFactor(tall, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 48, true), 0.2328526028, 1e-7);
}

TEST_F(RadiosityEnergy, SampledFactorsAgreeWithNumericalIntegration)
{
    // Random triangles seen from three to six times their size; the
    // factors integrated with scipy.integrate.dblquad (tolerance 1e-12).
    struct Pose
    {
        Vec v[3];
        Vec p, n;
        double factor;
    };
    const Pose poses[] = {
        {{{-0.41797430014496684, -0.23889117482525435, -0.2784271806913541},
          {0.2384519660559309, -0.04253198310703454, -0.3015400009332778},
          {-0.010272100556627195, 0.4926191733536437, 0.1940882333772337}},
         {0.10070059614290415, -2.754786526733786, 2.987439959032112},
         {0.3714557366028242, 0.8057124032761586, -0.461354699717918},
         0.003988478250634338},
        {{{0.07628510785676801, -0.41773623569247, -0.3572992544416479},
          {-0.19933960354491365, 0.4074569954058911, -0.30218657409051086},
          {0.2650651022886674, -0.17783703509821713, 0.27157302014014983}},
         {0.3849531154529311, 2.8813362569551417, -0.981394804938452},
         {0.180870534394531, -0.9614316892194511, -0.20720752098432565},
         0.00415137961387805},
        {{{-0.07478854650999345, -0.3015847577351721, 0.40921163146563966},
          {0.019787010601661326, -0.08452045681027254, -0.4572503208650217},
          {-0.3343983469191292, 0.12111821981479332, -0.41510070512219055}},
         {4.546072978392262, 3.043387498045897, -1.1092162349605288},
         {-0.9525900693626441, 0.3039221372730387, -0.014265140274847456},
         0.0009048014952502481},
        {{{-0.39593127862485666, -0.02716393650925719, 0.2545172672197433},
          {0.4347219352985531, 0.2189693733332725, 0.33627488069295786},
          {0.3547235174724175, -0.134422118595923, -0.022911589195093507}},
         {0.3647047611838519, 1.4049347151011438, -2.9462519432931433},
         {-0.024607142947389807, -0.9672475511081, 0.25263939398152113},
         0.0030373100687093044},
        {{{-0.12166707435185864, -0.46984460293851904, -0.42325299219979884},
          {-0.3770810949633926, 0.23705353367260573, -0.07924677297892913},
          {0.0154742868039619, -0.30784413198640515, 0.2122283031555886}},
         {2.2116642726504567, -0.8548004218966255, 0.9005507249180785},
         {-0.38190261977240847, -0.38709930970345846, -0.8392285227743853},
         0.003098482760407247},
        {{{0.18559921404896096, -0.05278743591161972, -0.42078918811833854},
          {-0.4714525119973526, 0.373525568965859, 0.17862047148742144},
          {-0.44251725163801114, -0.15656319335395819, 0.1559668579181095}},
         {2.8391290480519293, -4.253697413485516, 1.5907558210042314},
         {-0.7086107088141271, 0.6638537817083535, -0.23910043886504645},
         0.0013608212095185782},
        {{{-0.326239145403144, 0.2054709974953033, 0.07149189276760759},
          {-0.32921561917731423, -0.38572555291947475, 0.08177692554955418},
          {0.1719065698451201, 0.4288182859523081, -0.23963292443748052}},
         {0.7114442410609393, -1.7564074888788619, 5.08967825713471},
         {-0.6335805316621154, 0.7541820087393594, -0.17258391464043243},
         0.0008068597494698819},
        {{{-0.2747420966373564, -0.43383787510809757, 0.26096627231714},
          {-0.38686601294653766, 0.3038942842771609, 0.17748856722614148},
          {0.16598415481266826, 0.49085726569863475, 0.28295232680193105}},
         {-0.10766565488563701, -0.7300706836475004, -3.8742266107061534},
         {-0.1957924308879167, -0.16549828950785236, 0.9665793501709912},
         0.003517414587107183},
        {{{0.20501634911676436, -0.4786682851473125, -0.1649494318577066},
          {0.3003808846469268, 0.14989148400298058, -0.20915352531130926},
          {0.3962506177565467, 0.4949146849338124, 0.32968752853098293}},
         {3.2145555153258227, 1.841120403065803, -0.7920636014192631},
         {-0.5809841684302038, 0.2887927209833676, 0.7609573971915164},
         0.001796590333393031},
        {{{0.49286433346197644, -0.11172593738791659, 0.18564653171159162},
          {0.07729987071199984, -0.3808861162420891, -0.27033543461189435},
          {-0.272422248421183, 0.3442201674062183, 0.1148888793818652}},
         {4.382118712596953, 2.119279246509674, -0.3899289105230028},
         {-0.9992439696056478, 0.032939835464419885, -0.02065082192853737},
         0.002259028292955031},
    };
    for (const Pose &pose : poses) {
        const RlRadiosityPatchShape patch = Patch(pose.v[0], pose.v[1], pose.v[2]);
        const RlRadiosityPlane receiver = Receiver(pose.p, pose.n);
        ASSERT_EQ(RlRadiosityPatchCull(patch, pose.p.data(), receiver), 0);
        EXPECT_NEAR(Exact(patch, pose.p, pose.n), pose.factor, 1e-9 * pose.factor * 100);
        // SIMPLE at 64 samples.
        const double simple = RlRadiositySampledFormFactor(patch, pose.p.data(), receiver, 15);
        EXPECT_NEAR(simple, pose.factor, 0.01 * pose.factor);
        // SOLID between 1 and 64 samples by the solid angle.
        double omega = 0;
        ASSERT_EQ(RlRadiosityPatchSolidAngle(patch, pose.p.data(), &omega), 1);
        const int row = RlRadiositySolidRow(omega, 64, 64);
        EXPECT_EQ(row, 15);
        EXPECT_NEAR(RlRadiositySampledFormFactor(patch, pose.p.data(), receiver, row), pose.factor,
                    0.01 * pose.factor);
    }
}

TEST_F(RadiosityEnergy, SolidAngleChoosesSamplesBetweenItsBounds)
{
    const RlRadiosityPatchShape patch = Patch({0, 0, 1}, {0, 1, 1}, {1, 0, 1});
    double omega = 0;
    // The centroid as the estimate takes it.
    const double centroid[3] = {1 * 0.3333333333, 1 * 0.3333333333, 3 * 0.3333333333};
    EXPECT_EQ(RlRadiosityPatchSolidAngle(patch, centroid, &omega), 0);
    EXPECT_EQ(RlRadiositySolidRow(0.003067961 * 0.999, 4, 64), RlRadiositySampleRow(4));
    EXPECT_EQ(RlRadiositySolidRow(0.392699081 * 1.001, 4, 64), 15);
    // Half way: t = 0.5 gives 34 samples.
    EXPECT_EQ(RlRadiositySolidRow(0.003067961 + 0.5 / 2.566530106, 4, 64), RlRadiositySampleRow(34));
}

TEST_F(RadiosityEnergy, PatchesBehindOrFacingTheSameWayAddNothing)
{
    // The patch faces -z from z = 1.
    const RlRadiosityPatchShape patch = Patch({0, 0, 1}, {0, 1, 1}, {1, 0, 1});
    const double below[3] = {0.2, 0.2, 0}, above[3] = {0.2, 0.2, 2};
    EXPECT_EQ(RlRadiosityPatchCull(patch, below, Receiver({0.2, 0.2, 0}, {0, 0, 1})), 0);
    // Behind the patch.
    EXPECT_EQ(RlRadiosityPatchCull(patch, above, Receiver({0.2, 0.2, 2}, {0, 0, -1})), 1);
    // Coplanar facing: the receiver turned within 1 degree of the patch.
    const double tilt = 0.9 * M_PI / 180;
    EXPECT_EQ(
        RlRadiosityPatchCull(patch, below, Receiver({0.2, 0.2, 0}, {std::sin(tilt), 0, -std::cos(tilt)})), 1);
    // Every corner behind the receiving plane.
    EXPECT_EQ(RlRadiosityPatchCull(patch, below, Receiver({0.2, 0.2, 0}, {0, 0, -1})), 1);
}

TEST_F(RadiosityEnergy, ExactFactorOfAPatchTheReceivingPlaneCuts)
{
    // A triangle standing through the receiving plane z = 0, one corner
    // below it, facing the point.
    const RlRadiosityPatchShape patch = Patch({-1, 1, 1}, {0, 1, -1}, {1, 1, 1});
    const Vec p{0, 0, 0};
    double f = 0;
    int lit = 0, corners = 0;
    ASSERT_EQ(RlRadiosityExactFormFactor(patch, p.data(), Receiver(p, {0, 0, 1}), &f, &lit, &corners), 0u);
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(lit, 1);
    // The quadrilateral above z = 0 as two triangles.
    const double g = Exact(Patch({-1, 1, 1}, {-0.5, 1, 0}, {0.5, 1, 0}), p, {0, 0, 1}) +
                     Exact(Patch({-1, 1, 1}, {0.5, 1, 0}, {1, 1, 1}), p, {0, 0, 1});
    EXPECT_GT(g, 0.01);
    EXPECT_NEAR(f, g, 1e-12);
    // Wholly behind: fewer than three corners is bad geometry.
    const RlRadiosityPatchShape behind = Patch({-1, 1, -1}, {1, 1, -1}, {0, 1, -2});
    EXPECT_EQ(RlRadiosityExactFormFactor(behind, p.data(), Receiver(p, {0, 0, 1}), &f, &lit), 0x40000002u);
    EXPECT_EQ(lit, 0);
    // A corner at the point lights nothing, without an error.
    const RlRadiosityPatchShape touching = Patch({0, 0, 0}, {1, 1, 1}, {0, 1, 1});
    EXPECT_EQ(RlRadiosityExactFormFactor(touching, p.data(), Receiver(p, {0, 0, 1}), &f, &lit), 0u);
    EXPECT_EQ(lit, 0);
}

// A point on an edge the patch shares with the receiving floor z = 0 lies
// in the patch's plane: it takes the limit from the floor beside the edge.
// A wall standing at the interior angle theta over the floor, the point
// inside its bottom edge, is seen under (1 + cos theta) / 2 whatever the
// wall's size; at the bottom corner of an upright rectangle a quarter.
TEST_F(RadiosityEnergy, APointInThePatchsPlaneTakesTheLimitFromBesideTheEdge)
{
    const RlRadiosityTransferCriteria simple{0, 3, 4, 64}, solid{1, 0, 4, 64}, exact{2, 0, 1, 1};
    const RlRadiosityPlane floor = Receiver({0, 0, 0}, {0, 0, 1});
    for (const double degrees : {30.0, 60.0, 90.0, 120.0, 150.0, 178.0}) {
        const double theta = degrees * M_PI / 180;
        // The wall rises from the x axis into y > 0 at angle theta from the
        // floor's side y > 0 and faces the floor.
        const Vec up{0, 2 * std::cos(theta), 2 * std::sin(theta)};
        const RlRadiosityPatchShape wall = Patch({1, 0, 0}, {-1, 0, 0}, {up[0] - 1, up[1], up[2]});
        ASSERT_GT(wall.plane.n[1], 0.03) << degrees;
        for (const double x : {-0.6, 0.0, 0.9}) {
            const Vec p{x, 0, 0};
            double f = -1;
            ASSERT_EQ(RlRadiosityInPlaneFormFactor(wall, p.data(), floor, &f), 1) << degrees << " " << x;
            EXPECT_NEAR(f, (1 + std::cos(theta)) / 2, 1e-12) << degrees << " " << x;
            // Every accuracy takes the same limit.
            for (const RlRadiosityTransferCriteria &c : {simple, solid, exact}) {
                const RlRadiosityPatchSource source{wall, {2, 1, 0}, false};
                double colour[3] = {0, 0, 0};
                int lit = 0;
                ASSERT_EQ(RlRadiosityPatchTransfer(source, c, p.data(), floor, colour, &lit), 0u);
                EXPECT_EQ(lit, 1);
                EXPECT_NEAR(colour[0], 2 * f, 1e-12) << degrees << " " << c.accuracy;
                EXPECT_NEAR(colour[1], f, 1e-12);
            }
        }
    }
    // The upright unit square x in [0, 1], z in [0, 1] at y = 0, facing +y.
    const std::array<RlRadiosityPatchShape, 2> square = Rectangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    ASSERT_GT(square[0].plane.n[1], 0.99);
    struct Case
    {
        Vec p;
        double expected;
    } cases[] = {{{0.5, 0, 0}, 0.5}, {{0, 0, 0}, 0.25}, {{1, 0, 0}, 0.25}, {{0.25, 0, 0}, 0.5}};
    for (const Case &c : cases) {
        double sum = 0;
        for (const RlRadiosityPatchShape &t : square) {
            double f = 0;
            RlRadiosityInPlaneFormFactor(t, c.p.data(), floor, &f);
            sum += f;
        }
        EXPECT_NEAR(sum, c.expected, 1e-12) << c.p[0];
        // The limit is the factor of points approaching it square to the
        // wall.
        const Vec q{c.p[0], 1e-4, 0};
        EXPECT_NEAR(ExactRectangle(square, q, {0, 0, 1}), c.expected, 2e-4) << c.p[0];
    }
    // Beyond the square's end on its line it subtends nothing.
    double f = -1;
    EXPECT_EQ(RlRadiosityInPlaneFormFactor(square[0], Vec{2, 0, 0}.data(), floor, &f) +
                  RlRadiosityInPlaneFormFactor(square[1], Vec{2, 0, 0}.data(), floor, &f),
              0);
    EXPECT_EQ(f, 0.0);
    // What cannot light the floor beside the edge: a wall hanging below
    // the floor, a patch lying in the floor facing the same way or facing
    // down, a point off the patch's plane. (A point does not know on which
    // side of the edge its surface goes on: it takes the patch's front.)
    const RlRadiosityPatchShape below = Patch({0, 0, 0}, {0, 0, -1}, {1, 0, 0});
    const RlRadiosityPatchShape flatUp = Patch({0, 0, 0}, {1, 0, 0}, {0, -1, 0});
    const RlRadiosityPatchShape flatDown = Patch({0, 0, 0}, {0, -1, 0}, {1, 0, 0});
    const Vec p{0.5, 0, 0};
    for (const RlRadiosityPatchShape *patch : {&below, &flatUp, &flatDown}) {
        double g = -1;
        EXPECT_EQ(RlRadiosityInPlaneFormFactor(*patch, p.data(), floor, &g), 0);
        EXPECT_EQ(g, 0.0);
        const RlRadiosityPatchSource source{*patch, {1, 1, 1}, false};
        double colour[3] = {0, 0, 0};
        int lit = 0;
        ASSERT_EQ(RlRadiosityPatchTransfer(source, exact, p.data(), floor, colour, &lit), 0u);
        EXPECT_EQ(lit, 0);
    }
    double g = -1;
    EXPECT_EQ(RlRadiosityInPlaneFormFactor(square[0], Vec{0.5, 0.001, 0}.data(), floor, &g), 0);
    // A twin takes the limit back; an unknown accuracy is reported there
    // too.
    const RlRadiosityPatchSource twin{square[1], {1, 1, 1}, true};
    double colour[3] = {0, 0, 0};
    int lit = 0;
    ASSERT_EQ(RlRadiosityPatchTransfer(twin, exact, p.data(), floor, colour, &lit), 0u);
    EXPECT_NEAR(colour[0], -0.5, 1e-12);
    const RlRadiosityTransferCriteria bad{7, 0, 1, 1};
    EXPECT_EQ(RlRadiosityPatchTransfer(twin, bad, p.data(), floor, colour, &lit), 0x100u);
}

// A point in both planes a hair beside the shared edge, on the wedge's
// side, is taken as on the edge: the edge adds what it subtends from the
// point, so the factor follows the one just outside the tolerance band and
// never exceeds the limit on the edge, (1 + cos theta) / 2, nor one.
TEST_F(RadiosityEnergy, APointBesideTheSharedEdgeKeepsAFactorWithinOne)
{
    const RlRadiosityPlane floor = Receiver({0, 0, 0}, {0, 0, 1});
    for (const double degrees : {1e-3, 1e-2, 1.0, 90.0}) {
        const double theta = degrees * M_PI / 180;
        const double onEdge = (1 + std::cos(theta)) / 2;
        const Vec up{0, 2 * std::cos(theta), 2 * std::sin(theta)};
        const RlRadiosityPatchShape wall = Patch({1, 0, 0}, {-1, 0, 0}, {up[0] - 1, up[1], up[2]});
        for (const double x : {-0.5, 0.0, 0.7})
            for (const double d : {1e-8, 1e-7, 4e-7}) {
                const Vec p{x, d, 0};
                double f = -1;
                ASSERT_EQ(RlRadiosityInPlaneFormFactor(wall, p.data(), floor, &f), 1) << degrees << " " << x;
                EXPECT_GT(f, 0) << degrees << " " << x << " " << d;
                EXPECT_LE(f, std::fmin(onEdge + 1e-12, 1.0)) << degrees << " " << x << " " << d;
                EXPECT_NEAR(f, onEdge, 2e-6) << degrees << " " << x << " " << d;
            }
    }
    // A long sliver almost facing its receiving plane, which cuts it a hair
    // from one of its corners and from the point: the factor stays a factor.
    const RlRadiosityPatchShape sliver =
        Patch({0, 0, 2.610054822887e-312}, {2.6700886302086417e-306, 1.0000000000000269, 1.0000000037249492},
              {1.0, 1.0762159349190543e+60, 2.0568338889992686});
    const Vec p{2.121995791e-314, 0.5000000633299351, 0.5};
    // The normal as it came, its squares below the normal doubles.
    const RlRadiosityPlane tilted =
        Receiver(p, {7.112827998352248e-160, 1.3075051467559279e-163, 1.3075051467559279e-163});
    double f = -1;
    ASSERT_EQ(RlRadiosityInPlaneFormFactor(sliver, p.data(), tilted, &f), 1);
    EXPECT_GT(f, 0);
    EXPECT_LE(f, 1.0);
}

TEST_F(RadiosityEnergy, ConvergenceFollowsTheConvergedPower)
{
    RlRadiosityConvergenceState s{100, 0, 0};
    // 40 shot, 10 reflected: D = 30 is converged; U fell to 70.
    EXPECT_DOUBLE_EQ(RlRadiosityConvergenceUpdate(&s, 70, 10, 40), 100.0 * 30 / 100);
    EXPECT_EQ(s.converged, 30);
    EXPECT_EQ(s.lastUnshot, 70);
    // D = 0: C scales with the unshot power, 30 x 35 / 70.
    EXPECT_DOUBLE_EQ(RlRadiosityConvergenceUpdate(&s, 35, 5, 5), 100.0 * 15 / 50);
    // Nothing unshot, nothing converged: 0 / 0 keeps the percentage.
    RlRadiosityConvergenceState empty{1, 0, 42};
    EXPECT_EQ(RlRadiosityConvergenceUpdate(&empty, 0, 0, 0), 42);
    EXPECT_EQ(empty.percentage, 42);
}

TEST_F(RadiosityEnergy, AverageReflectanceAndAmbientStayDefined)
{
    double c[3] = {0.99, 0.5, 0.5};
    RlRadiosityReflectanceClamp(c);
    EXPECT_DOUBLE_EQ(c[0], 0.95);
    EXPECT_NEAR(c[1], 0.4798, 1e-4);
    EXPECT_DOUBLE_EQ(c[1], 0.5 * 0.95 / 0.99);
    double d[3] = {0.9, 0.5, 0.1};
    RlRadiosityReflectanceClamp(d);
    EXPECT_EQ(d[0], 0.9);
    const double unshot[3] = {10, 20, 30}, rho[3] = {0.5, 0.75, 1.0};
    double ambient[3];
    RlRadiosityAmbient(unshot, 4, rho, ambient);
    EXPECT_DOUBLE_EQ(ambient[0], 10.0 / 4 / 0.5);
    EXPECT_DOUBLE_EQ(ambient[1], 20.0 / 4 / 0.25);
    EXPECT_EQ(ambient[2], 0);
    RlRadiosityAmbient(unshot, 0, rho, ambient);
    EXPECT_EQ((Vec{ambient[0], ambient[1], ambient[2]}), (Vec{0, 0, 0}));
}

} // namespace

namespace
{

LtNat32 g_polls = 0;
LtStatus StopOnThirdPoll()
{
    return ++g_polls % 3 == 0 ? 64 : 0;
}

using RadiosityEnergyState = RadiosityModule;

TEST_F(RadiosityEnergyState, TheInterruptCheckMarksTheStatusWord)
{
    LtStatus word = 0;
    State().statusWord = &word;
    State().interrupt = nullptr;
    EXPECT_EQ(RlRadiosityCheckInterrupt(), 0u);
    State().interrupt = reinterpret_cast<LtFunc>(StopOnThirdPoll);
    g_polls = 0;
    EXPECT_EQ(RlRadiosityCheckInterrupt(), 0u);
    EXPECT_EQ(RlRadiosityCheckInterrupt(), 0u);
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(RlRadiosityCheckInterrupt(), 64u);
    EXPECT_EQ(word, 0x40u);
    State().statusWord = nullptr;
    State().interrupt = nullptr;
}

TEST_F(RadiosityEnergyState, TheDeltaArrayGrowsBySteps)
{
    RlRadiosityDeltaArray a;
    ASSERT_EQ(RlRadiosityDeltaArrayReset(&a), 0u);
    EXPECT_EQ(a.capacity, 25u);
    EXPECT_EQ(a.last, -1);
    // Capacities at each growth: 25 at a time up to 500, then 50 to 2050,
    // then 100.
    std::vector<size_t> capacities;
    size_t index = 0;
    for (size_t k = 0; k < 2200; ++k) {
        const size_t before = a.capacity;
        ASSERT_EQ(RlRadiosityDeltaArrayTake(&a, &index), 0u);
        ASSERT_EQ(index, k);
        if (a.capacity != before)
            capacities.push_back(a.capacity);
        a.entries[index][0] = double(k);
    }
    EXPECT_EQ(capacities.front(), 50u);
    EXPECT_EQ(capacities[18], 500u);
    EXPECT_EQ(capacities[19], 550u);
    EXPECT_EQ(capacities.back(), 2250u);
    EXPECT_EQ(capacities[capacities.size() - 2], 2150u);
    // Growth kept every entry and zeroed the new ones.
    for (size_t k = 0; k < 2200; ++k)
        ASSERT_EQ(a.entries[k][0], double(k));
    for (size_t k = 2200; k < a.capacity; ++k)
        ASSERT_EQ(a.entries[k][1], 0.0);
    // A growth past what memory can hold is refused with the array intact.
    const size_t real = a.capacity;
    double(*const entries)[3] = a.entries;
    a.capacity = std::numeric_limits<size_t>::max() / sizeof(double[3]) - 10;
    a.last = static_cast<long long>(a.capacity - 1);
    EXPECT_EQ(RlRadiosityDeltaArrayTake(&a, &index), 0x40000006u);
    EXPECT_EQ(a.entries, entries);
    EXPECT_EQ(a.last, static_cast<long long>(a.capacity - 1));
    a.capacity = real;
    a.last = 2199;
    EXPECT_EQ(a.entries[2199][0], 2199.0);
    // A reset starts again at 25 zeroed entries.
    ASSERT_EQ(RlRadiosityDeltaArrayReset(&a), 0u);
    EXPECT_EQ(a.capacity, 25u);
    EXPECT_EQ(a.entries[3][0], 0.0);
    RlRadiosityDeltaArrayFree(&a);
    EXPECT_EQ(a.entries, nullptr);
}

} // namespace
