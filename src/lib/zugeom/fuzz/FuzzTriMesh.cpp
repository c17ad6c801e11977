// Fuzz target for triangle meshes built from caller data: positions and
// point or alias indices come from the input, including out-of-range ones,
// and every cleaning step and the strip output run over the result. Nothing
// may read out of bounds, and the strips must cover exactly the triangles
// that survived.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "error/LcUError.h"
#include "plane/LcLPlane3f.h"
#include "strip/LcOgTriMeshOut.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"

namespace
{

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

// Reads the input a byte at a time; zeros once it runs out.
struct Reader
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    int Byte() { return at < size ? data[at++] : 0; }
    bool More() const { return at < size; }
    // Small signed values, so that positions coincide often.
    int Small() { return Byte() % 9 - 4; }
};

struct StripCount
{
    int vertices = 0;
    int triangles = 0;
    int inStrip = 0;
    static void Vertex(int, void *data)
    {
        auto *s = static_cast<StripCount *>(data);
        ++s->vertices;
        if (++s->inStrip >= 3)
            ++s->triangles;
    }
    static void End(void *data) { static_cast<StripCount *>(data)->inStrip = 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        LcOgTriMeshBuilder::Initialise();
        return LcOgTriMeshOut::Initialise();
    }();
    (void)started;

    Reader in{data, size};
    int flags = in.Byte();
    LcOgTriMesh mesh;
    LcOgTriMeshBuilder builder((flags & 1) ? 0.5 : 0.0);
    builder.SetIndexAliases((flags >> 1) & 1);
    builder.Begin(&mesh, in.Byte() - 128);
    for (int n = 0; in.More() && n < 4096; ++n) {
        int op = in.Byte() % 6;
        if (op == 0) {
            builder.AddVertex(LcLPos3f(in.Small(), in.Small(), in.Small()));
        } else if (op == 1) {
            builder.AddTriangle(in.Byte() - 8, in.Byte() - 8, in.Byte() - 8);
        } else if (op == 2) {
            LcLPos3f a(in.Small(), in.Small(), in.Small());
            LcLPos3f b(in.Small(), in.Small(), in.Small());
            LcLPos3f c(in.Small(), in.Small(), in.Small());
            builder.AddTriangle(a, b, c);
        } else if (op == 3) {
            LcLUnitVec3f up(0, 0, 1), side(in.Small(), 1, 0);
            builder.SetNormals(up, side, up);
        } else if (op == 4) {
            builder.SetColors(in.Byte() & 3, in.Byte() & 3, in.Byte() & 3);
        } else {
            builder.SetTexCoords(LcLVec2f(in.Byte() & 1, 0), LcLVec2f(0, 0), LcLVec2f(0, in.Byte() & 1));
        }
    }
    builder.End(flags & 4);

    // Edits with indices from the input.
    mesh.DeleteTri(static_cast<int8_t>(flags));
    mesh.ReverseTri(static_cast<int8_t>(flags >> 1));
    Check(mesh.GetFirstTriForEdge(flags - 100, flags).GetTriIndex() >= -1);

    LcOgTriMeshAlg alg(&mesh);
    alg.EliminateDuplicates((flags >> 3) & 1);
    if ((flags >> 5) & 1) {
        // Shared vertices: every corner of every triangle still names a
        // vertex, and every vertex has a normal.
        alg.GenerateSharedNormal3f(0.7);
        const LcOgEntityMeshArray *normals = mesh.GetArray(LcOgEntityMesh::eNORMAL3F);
        for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
            for (int c = 0; c < 3; ++c) {
                const int v = mesh.GetTCorners(it.GetTriIndex())[c];
                Check(v >= 0 && v < mesh.GetVertexCapacity());
                Check(!normals->IsValid() || v < normals->GetSize());
            }
    } else {
        alg.GenerateNormal3f(0.7);
    }
    int closed = alg.GenerateManifoldEFragId((flags >> 4) & 1);
    Check(closed >= 0 && closed <= mesh.GetNumEFragId());
    int tris = 0;
    for (LcOgTriIt it = mesh.GetFirstTri(); it.IsValid(); it.Next())
        Check(++tris <= mesh.GetNumTris());
    Check(tris == mesh.GetNumTris());

    StripCount strips;
    LcOgTriMeshOut::GenerateTriStrips(static_cast<const LcOgTriMesh &>(mesh), &StripCount::Vertex,
                                      &StripCount::End, &strips);
    Check(strips.triangles == mesh.GetNumTris());

    alg.GenerateSpatialEFragId(LcLPlane3f(LcLUnitVec3f(0, 0, 1), 0.5));
    const int before = mesh.GetNumTris();
    int reported = 0;
    auto count = [](LcOgEntityMesh *m, int, void *user) {
        *static_cast<int *>(user) += static_cast<LcOgTriMesh *>(m)->GetNumTris();
    };
    if ((flags >> 6) & 1) {
        if (mesh.SplitMeshReleasing(count, &reported))
            Check(reported == before);
    } else if (mesh.SplitMesh(count, &reported)) {
        Check(reported == before && mesh.GetNumTris() == before);
    }
    return 0;
}
