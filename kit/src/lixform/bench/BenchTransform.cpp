// The transforms module's application calls beside Eigen's Affine3d on
// the same affine mapping (a turn, unequal axis scales and a move): 10^7
// points, 10^7 normals (through the stored inverse, made unit length
// again) and 10^7 boxes. Eigen's peers are what a programmer would write
// with it: the product with the transform, the inverse transpose of the
// linear part computed once and the product normalised, and
// AlignedBox::transformed.
#include "BenchRatio.h"
#include "xf_vars.h"

#include <Eigen/Geometry>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{

constexpr int kOperations = 10000000;
// Inputs cycle through a table that stays in the cache, so the loops
// measure the arithmetic rather than memory.
constexpr int kInputs = 1024;

// Both tables are flat and packed: points holds 3 * kInputs values, x, y, z in turn, and serves as
// the table of normals too; boxes holds 6 * kInputs values, minimum and maximum interleaved by
// axis, the order LiTransformBounds takes.
struct Inputs
{
    std::vector<double> points;
    std::vector<double> boxes;
};

const Inputs &Data()
{
    // Built on the first call and shared by all the benchmarks in the process, so both sides of a
    // pair read identical values.
    static const Inputs inputs = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> u(-10, 10);
        Inputs made;
        for (int i = 0; i < 3 * kInputs; ++i)
            made.points.push_back(u(random));
        for (int i = 0; i < kInputs; ++i) {
            for (int a = 0; a < 3; ++a) {
                // The extent is made non-negative, so minimum <= maximum on each axis: a low of -3
                // and a draw of -4 give -3 to 1.
                const double lo = u(random);
                made.boxes.push_back(lo);
                made.boxes.push_back(lo + std::abs(u(random)));
            }
        }
        return made;
    }();
    return inputs;
}

LtTransform Ours()
{
    // The module is initialised before the first create, and once only. The one handle is then
    // shared by the benchmarks, which only read it, and is kept until the process ends.
    static const LtTransform t = [] {
        if (RlTransformModuleInitialise() != 0)
            std::abort();
        LtTransform made = LiTransformCreate();
        const double axis[3] = {1, 2, 3}, move[3] = {4, -5, 6};
        // Each call appends, so a point is scaled first, then turned about the origin (no centre
        // given), then moved. Another order would give another mapping.
        if (LiTransformScale(made, 1.5, 0.5, 2) != 0 || LiTransformRotateAxis(made, nullptr, axis, 35) != 0 ||
            LiTransformTranslate(made, move) != 0)
            std::abort();
        return made;
    }();
    return t;
}

// The same mapping: Eigen multiplies column vectors, so its matrix is the
// transpose of ours.
Eigen::Affine3d Theirs()
{
    // Reading the matrix through Ours() also starts the module when an Eigen benchmark runs first
    // or alone.
    double m[16];
    LiTransformGetMatrix(Ours(), m);
    Eigen::Matrix4d columns;
    // The translation sits in row 3 of m and must land in column 3: i = 3, j = 0 puts m[12], which
    // is 4, at columns(0, 3).
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            columns(j, i) = m[4 * i + j];
    return Eigen::Affine3d(columns);
}

void BM_TransformPoint(benchmark::State &state)
{
    LtTransform t = Ours();
    const double *p = Data().points.data();
    double out[3], sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i) {
            // The index wraps, so i = 1025 reads entry 1 at offset 3; the last entry starts at 3 *
            // 1023 = 3069 and ends with the table.
            LiTransformPoint(out, p + 3 * (i % kInputs), t);
            sum += out[0];
        }
        // The sum is only a sink: it gives the results a use, so the optimiser cannot drop the
        // loop.
        benchmark::DoNotOptimize(sum);
    }
    // The iteration count is 64 bits wide, which carries the product past the int range reached at
    // 215 iterations.
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_EigenAffinePoint(benchmark::State &state)
{
    const Eigen::Affine3d a = Theirs();
    const double *p = Data().points.data();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i) {
            const Eigen::Vector3d q = a * Eigen::Map<const Eigen::Vector3d>(p + 3 * (i % kInputs));
            sum += q.x();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_TransformNormal(benchmark::State &state)
{
    LtTransform t = Ours();
    const double *n = Data().points.data();
    double out[3], sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i) {
            const double *at = n + 3 * (i % kInputs);
            // One entry is both point and normal, which is harmless here: under an affine mapping
            // the normal does not depend on the point.
            LiTransformNormal(out, at, at, t);
            sum += out[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_EigenAffineNormal(benchmark::State &state)
{
    const Eigen::Affine3d a = Theirs();
    // Naming the type Matrix3d evaluates the inverse here, outside the timed loop; with auto,
    // Eigen could keep an expression and repeat work for each normal.
    const Eigen::Matrix3d normals = a.linear().inverse().transpose();
    const double *n = Data().points.data();
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i) {
            const Eigen::Vector3d q =
                (normals * Eigen::Map<const Eigen::Vector3d>(n + 3 * (i % kInputs))).normalized();
            sum += q.x();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_TransformBounds(benchmark::State &state)
{
    LtTransform t = Ours();
    const double *b = Data().boxes.data();
    double out[6], sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i) {
            LiTransformBounds(out, b + 6 * (i % kInputs), t);
            // Element 1 is the x maximum, the same value the Eigen loop adds through max().x().
            sum += out[1];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

void BM_EigenAlignedBoxTransformed(benchmark::State &state)
{
    const Eigen::Affine3d a = Theirs();
    std::vector<Eigen::AlignedBox3d> boxes;
    const double *b = Data().boxes.data();
    // Gathers the interleaved values into a minimum corner (0, 2, 4) and a maximum corner (1, 3,
    // 5) before timing starts, so the conversion is not measured.
    for (int i = 0; i < kInputs; ++i)
        boxes.emplace_back(Eigen::Vector3d(b[6 * i], b[6 * i + 2], b[6 * i + 4]),
                           Eigen::Vector3d(b[6 * i + 1], b[6 * i + 3], b[6 * i + 5]));
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOperations; ++i)
            sum += boxes[i % kInputs].transformed(a).max().x();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kOperations);
}

} // namespace

BENCHMARK(BM_TransformPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenAffinePoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenAffineNormal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformBounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenAlignedBoxTransformed)->Unit(benchmark::kMillisecond);

// Each pair names our benchmark first and its Eigen peer second. The strings repeat the function
// names registered above, and the compiler does not check them, so a rename has to be made in both
// places.
std::vector<std::pair<std::string, std::string>> BenchPairs()
{
    return {{"BM_TransformPoint", "BM_EigenAffinePoint"},
            {"BM_TransformNormal", "BM_EigenAffineNormal"},
            {"BM_TransformBounds", "BM_EigenAlignedBoxTransformed"}};
}
