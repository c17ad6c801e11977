// 10^4 random rays at a two-sided height field of 10^4 triangles: each ray
// hits the triangle the system python's numpy Moller-Trumbore test finds
// nearest (its normal), at its t within 1e-9, or misses where it misses.
// Rays a triangle's edge makes ambiguous (within the module's edge
// tolerance) are left out.
#include "SelectionFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace
{

using RandomRays = SelectionTest;

template <typename T>
void WriteAll(const std::filesystem::path &path, const std::vector<T> &values)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(values.data()), std::streamsize(values.size() * sizeof(T)));
}

TEST_F(RandomRays, HitsAgreeWithNumpyMollerTrumbore)
{
    // 51 x 101 heights over [0, 1] x [0, 2]: 50 x 100 cells of two
    // triangles.
    constexpr int kColumns = 51, kRows = 101, kRays = 10000;
    std::mt19937_64 random(96);
    auto uniform = [&](double lo, double hi) { return lo + (hi - lo) * double(random() >> 11) * 0x1p-53; };
    std::vector<Point> at;
    std::vector<double> vertices;
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kColumns; ++i) {
            const Point p{i * 0.02, j * 0.02, uniform(0, 0.05)};
            at.push_back(p);
            vertices.insert(vertices.end(), p.begin(), p.end());
        }
    std::vector<std::vector<int>> faces;
    std::vector<int32_t> flat;
    for (int j = 0; j + 1 < kRows; ++j)
        for (int i = 0; i + 1 < kColumns; ++i) {
            const int v = j * kColumns + i;
            for (const std::vector<int> &f : {std::vector<int>{v, v + 1, v + kColumns + 1},
                                              std::vector<int>{v, v + kColumns + 1, v + kColumns}}) {
                faces.push_back(f);
                flat.insert(flat.end(), f.begin(), f.end());
            }
        }
    ASSERT_EQ(faces.size(), 10000u);
    LtPrimitive mesh = Mesh(at, faces);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(LiPrimitiveSetSidedness(mesh, 1), 0u);
    SetList({mesh});
    // Triangle normals in face order, to name the triangle a hit is on.
    std::vector<std::array<double, 4>> planes;
    for (void *polygon : PrimitiveModelTest::PolygonsOf(mesh)) {
        std::array<double, 4> plane{};
        ASSERT_TRUE(RlPolygonPlaneRead(mesh, polygon, plane.data()));
        planes.push_back(plane);
    }
    ASSERT_EQ(planes.size(), faces.size());

    // Origins above and below the field; one ray in four has a direction
    // uniform on the sphere, the others aim at a point over the field's
    // extent (some beyond it), with lengths of 0.5 to 2.
    std::vector<double> rays;
    for (int r = 0; r < kRays; ++r) {
        const Point o{uniform(-0.5, 1.5), uniform(-0.5, 2.5), r % 2 ? uniform(0.1, 1) : uniform(-1, -0.05)};
        Point d{};
        if (r % 4 == 3) {
            const double z = uniform(-1, 1), phi = uniform(0, 2 * M_PI), s = std::sqrt(1 - z * z);
            d = {s * std::cos(phi), s * std::sin(phi), z};
        } else {
            d = {uniform(-0.1, 1.1) - o[0], uniform(-0.1, 2.1) - o[1], uniform(0, 0.05) - o[2]};
        }
        const double length = uniform(0.5, 2) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double &c : d)
            c *= length;
        rays.insert(rays.end(), o.begin(), o.end());
        rays.insert(rays.end(), d.begin(), d.end());
    }
    char folder[] = "/tmp/select-rays-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path dir(folder);
    WriteAll(dir / "vertices.f64", vertices);
    WriteAll(dir / "faces.i32", flat);
    WriteAll(dir / "rays.f64", rays);
    const std::string command = "/usr/bin/python3 '" + std::string(ZURTKIT_SOURCE_DIR) +
                                "/src/liselect/tests/ray_reference.py' '" + folder + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<double> expected(size_t(kRays) * 3);
    {
        std::ifstream in(dir / "hits.f64", std::ios::binary);
        in.read(reinterpret_cast<char *>(expected.data()), std::streamsize(expected.size() * sizeof(double)));
        ASSERT_TRUE(in.good());
    }
    std::filesystem::remove_all(dir);

    int compared = 0, hits = 0, leftOut = 0, wrong = 0;
    for (int r = 0; r < kRays; ++r) {
        const double *e = &expected[size_t(r) * 3];
        if (e[2] != 0) {
            ++leftOut;
            continue;
        }
        ++compared;
        LtReference *ring = nullptr;
        ASSERT_EQ(LiIntersectionPickRay(&rays[size_t(r) * 6], &rays[size_t(r) * 6 + 3], 0, &ring), 0u);
        std::vector<LtIntersection> found = Hits(ring);
        const int triangle = int(e[0]);
        bool right = found.size() == (triangle >= 0 ? 1u : 0u);
        if (right && triangle >= 0) {
            ++hits;
            const Point n = Triple(found[0], 3);
            const std::array<double, 4> &plane = planes[size_t(triangle)];
            right = std::fabs(T(found[0]) - e[1]) <= 1e-9 && std::fabs(n[0] - plane[0]) < 1e-12 &&
                    std::fabs(n[1] - plane[1]) < 1e-12 && std::fabs(n[2] - plane[2]) < 1e-12;
        }
        if (!right && ++wrong <= 5)
            ADD_FAILURE() << "ray " << r << ": numpy triangle " << triangle << " t " << e[1]
                          << ", cast gives " << found.size() << " hits" << (found.empty() ? "" : ", t ")
                          << (found.empty() ? 0 : T(found[0]));
        LiIntersectionReferenceDestroy(ring, 1);
    }
    EXPECT_EQ(wrong, 0);
    // Most rays are compared, and a good share of them hit.
    EXPECT_GT(compared, kRays * 9 / 10) << leftOut << " left out";
    EXPECT_GT(hits, kRays / 2);
    std::printf("compared %d rays (%d hits), %d left out\n", compared, hits, leftOut);
}

} // namespace
