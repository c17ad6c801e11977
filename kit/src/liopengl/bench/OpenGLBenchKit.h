// The kit the OpenGL renderer's benchmarks draw with: memory, the shader
// database and machine, the shading stand-in, geometry, transforms, views,
// the light shaders, the tests' shaders, the geometry operators, the OpenGL
// driver and the renderer, started (0 when it started); and the strips of
// triangles they draw.
#pragma once

#include "../tests/OpenGLFixture.h"
#include "ge_model.h"
#include "ligeops.h"
#include "ligeom.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace opengltest
{

inline LtStatus StartBenchKit()
{
    FakeOGLDrvReset();
    LtStatus status = LiSystemInitialise();
    for (LtEntryFunc entry : {LiEntryMemory, LiEntryShaderDatabase, LiEntryVirtualMachine})
        status |= LiInstallModule(entry);
    status |= InstallShading();
    for (LtEntryFunc entry : {LiEntryGeometry, LiEntryTransforms, LiEntryView, LiEntrySuperLiteShaders,
                              TestShadersEntry, LiEntryGeometryOperators, LiEntryOGLDrv, LiEntryOpenGL})
        status |= LiInstallModule(entry);
    return status | LiSystemStart();
}

// A strip of `triangles` thin triangles over 90 % of the cell at (x0, y0)
// of size w by h in the plane at height z, as a kit primitive; the
// triangles' corners, three doubles each in drawing order, are appended to
// positions.
inline LtPrimitive BenchStripPrimitive(int triangles, double x0, double y0, double w, double h, double z,
                                       std::vector<double> &positions)
{
    const int columns = triangles / 2 + 1;
    LtPrimitive p = LiPrimitiveCreate(LiPrimTypeGetDefaultContents(3), 3);
    if (!p)
        std::abort();
    std::vector<void *> v;
    std::vector<std::array<double, 3>> at;
    for (int c = 0; c < columns; ++c)
        for (int row = 0; row < 2; ++row) {
            const std::array<double, 3> point = {x0 + w * 0.9 * c / (columns - 1), y0 + h * 0.9 * row, z};
            void *vertex = LiVertexCreate(p);
            std::memcpy(RlModelDoubles(p, vertex, LI_PROP_VERT_WORLD), point.data(), sizeof point);
            v.push_back(vertex);
            at.push_back(point);
        }
    RlVertexRingInsert(p, v[0]);
    for (size_t i = v.size(); i-- > 1;)
        RlVertexRingInsert(p, v[i]);
    void *last = nullptr;
    for (int t = 0; t < triangles; ++t) {
        const int a = 2 * (t / 2);
        const std::array<int, 3> corners =
            t % 2 == 0 ? std::array<int, 3>{a, a + 2, a + 1} : std::array<int, 3>{a + 1, a + 2, a + 3};
        void *polygon = LiPolygonCreate(p);
        LtReference *ring = nullptr;
        for (int i : corners) {
            ring = LiVertexReferenceAppend(ring, LiVertexReferenceCreate(v[size_t(i)]));
            positions.insert(positions.end(), at[size_t(i)].begin(), at[size_t(i)].end());
        }
        RlModelSetLink(p, polygon, LI_PROP_POLY_VREFS, ring);
        RlPolygonRingInsert(p, polygon, last);
        LiPolygonResetProperty(p, polygon, LI_PROP_POLY_PLANE);
        last = polygon;
    }
    return p;
}

} // namespace opengltest
