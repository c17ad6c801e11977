// The geometry store's mesh output: cleaning, re-centring, splitting by
// connectivity and by planes, strip-set building and the merging of small
// results at End.
#include <algorithm>
#include <cmath>
#include <vector>

#include "error/LcUError.h"
#include "geometry/LcOaGeometryImpl.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglSimpleVertex.h"
#include "linemesh/ZugLineMesh.h"
#include "linemesh/ZugLineMeshAlg.h"
#include "linemesh/ZugLineMeshOut.h"
#include "paged/ZuglGeomRef.h"
#include "paging/LcUPageExhausted.h"
#include "pointmesh/LcOgPointMesh.h"
#include "pointmesh/LcOgPointMeshAlg.h"
#include "strip/LcOgTriMeshOut.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"
#include "strip/ZuglTriStripSet.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"
#include "vertex/ZuglColorSet4f.h"
#include "vertex/ZuglCoordSet3f.h"
#include "vertex/ZuglNormalSet3f.h"
#include "vertex/ZuglTexCoordSet2f.h"

namespace
{

// Results merged directly; larger groups are first divided in space.
const int kMergeGroup = 50;

// The float vertex arrays of an output node, filled vertex by vertex.
struct VertexArrays
{
    // These pointers are taken from the mesh once, at construction, so the mesh must outlive this
    // struct and keep its arrays in place meanwhile. A null normal, colour or texture pointer
    // means that the output has no such attribute.
    const LcOgEntityMesh *m_mesh = nullptr;
    const int *m_vindex = nullptr;
    const LcLPos3f *m_points = nullptr;
    const LcLUnitVec3f *m_normals = nullptr;
    const unsigned *m_colors = nullptr;
    const LcLVec2f *m_tex_coords = nullptr;
    // The value lists grow in step, so output vertex i starts at 3i in m_coord and m_normal, 4i in
    // m_color and 2i in m_tex_coord. The list of an absent attribute stays empty.
    std::vector<float> m_coord;
    std::vector<float> m_normal;
    std::vector<float> m_color;
    std::vector<float> m_tex_coord;

    explicit VertexArrays(const LcOgEntityMesh *mesh)
        : m_mesh(mesh), m_vindex(mesh->GetVIndex()), m_points(mesh->GetPoint3f()),
          m_normals(mesh->GetNormal3f()), m_colors(mesh->GetColor4b()), m_tex_coords(mesh->GetTexCoord2f())
    {}

    // Appends mesh vertex v: its point's coordinates and its attributes.
    void Append(int v)
    {
        // Points are shared between vertices and reached through m_vindex, while normals, colours
        // and texture coordinates are indexed by the vertex itself.
        const LcLPos3f &p = m_points[m_vindex[v]];
        m_coord.insert(m_coord.end(), {(float)p[0], (float)p[1], (float)p[2]});
        if (m_normals) {
            const LcLUnitVec3f &n = m_normals[v];
            m_normal.insert(m_normal.end(), {(float)n[0], (float)n[1], (float)n[2]});
        }
        if (m_colors) {
            // Each byte times 1/255 as a float.
            const unsigned c = m_colors[v];
            const float k = 0.003921569f;
            // The top byte becomes the first component: 0xFF800000 gives about 1.0, 0.502, 0, 0.
            m_color.insert(m_color.end(), {(float)(c >> 24 & 0xFF) * k, (float)(c >> 16 & 0xFF) * k,
                                           (float)(c >> 8 & 0xFF) * k, (float)(c & 0xFF) * k});
        }
        if (m_tex_coords) {
            const LcLVec2f &t = m_tex_coords[v];
            m_tex_coord.insert(m_tex_coord.end(), {(float)t[0], (float)t[1]});
        }
    }

    // Hands the arrays to a vertex array node, one set per attribute present.
    // False when node memory runs out for a set or its values; the caller
    // then drops the node and reports the shortage.
    bool Attach(ZuglVertexArray *node) const
    {
        // One count serves all the sets, because Append adds to each present attribute once per
        // vertex.
        const int n = (int)(m_coord.size() / 3);
        auto *coords = FilledSet<ZuglCoordSet3f>(
            [](ZuglCoordSet3f * set) -> auto & { return set->Coord(); }, m_coord, 3, n);
        // A failure here or further down can leave the node with some sets attached and others
        // not, which is why the caller has to drop the whole node rather than use it.
        if (!coords)
            return false;
        node->SetCoordSet(coords);
        if (m_normals) {
            auto *normals = FilledSet<ZuglNormalSet3f>(
                [](ZuglNormalSet3f * set) -> auto & { return set->Normal(); }, m_normal, 3, n);
            if (!normals)
                return false;
            node->SetNormalSet(normals);
        }
        if (m_colors) {
            auto *colors = FilledSet<ZuglColorSet4f>(
                [](ZuglColorSet4f * set) -> auto & { return set->Color(); }, m_color, 4, n);
            if (!colors)
                return false;
            node->SetColorSet(colors);
        }
        if (m_tex_coords) {
            auto *tex = FilledSet<ZuglTexCoordSet2f>(
                [](ZuglTexCoordSet2f * set) -> auto & { return set->Coord(); }, m_tex_coord, 2, n);
            if (!tex)
                return false;
            node->SetTexCoordSet(tex);
        }
        return true;
    }

private:
    // A new set holding n values of stride floats each; null (and nothing
    // kept) when node memory has no room for the set or its values.
    template <class Set, class ArrayOf>
    static Set *FilledSet(ArrayOf arrayOf, const std::vector<float> &values, int stride, int n)
    {
        Set *set = new Set;
        if (!set)
            return nullptr;
        auto &array = arrayOf(set);
        if (!array.SetNum(n)) {
            // The set has no owner yet, so a Ref and Unref pair is what frees it through its
            // reference count.
            set->Ref();
            set->Unref();
            return nullptr;
        }
        // Value i begins at stride * i, so with a stride of 4 value 2 starts at float 8. With n
        // zero the loop does not run and the empty list is never indexed.
        for (int i = 0; i < n; ++i)
            array.Set(i, &values[size_t(stride) * size_t(i)]);
        return set;
    }
};

// False when node memory has no room for the values.
bool SetInts(ZuglArrayi &array, const std::vector<int> &values)
{
    if (!array.SetNum((int)values.size()))
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        array.Set((int)i, values[i]);
    return true;
}

// Drops a strip or point set that could not be filled and tells the pager
// that node memory ran out, so the load ends with the out-of-memory status.
void DropUnfilled(ZuglNode *set)
{
    // The set may be null when its own allocation failed; the shortage is still reported in that
    // case.
    if (set) {
        set->Ref();
        set->Unref();
    }
    LcUPageExhausted::Report();
}

// Strip output callbacks: one vertex per strip position, or, with an index
// list, one vertex per class of equal vertices.
struct StripBuild
{
    VertexArrays m_arrays;
    // Null selects one output vertex per strip position and leaves m_indices empty. Otherwise it
    // maps a mesh vertex to its class, and m_group_out must already have one entry of -1 per class
    // before the first callback.
    const int *m_vequal = nullptr;
    // Output vertex already made for each class, or -1 while the class has not been met.
    std::vector<int> m_group_out;
    std::vector<int> m_indices;
    std::vector<int> m_lengths;
    int m_strip = 0;

    explicit StripBuild(const LcOgEntityMesh *mesh) : m_arrays(mesh) {}

    static void Vertex(int v, void *data)
    {
        StripBuild *b = static_cast<StripBuild *>(data);
        // Positions are counted, not output vertices, so a strip's length is right even when it
        // reuses earlier vertices.
        ++b->m_strip;
        if (!b->m_vequal) {
            b->m_arrays.Append(v);
            return;
        }
        // With classes 5, 7, 5 in an empty build, the first two calls append output vertices 0 and
        // 1, the third appends nothing, and the index list becomes 0, 1, 0.
        const int g = b->m_vequal[v];
        if (b->m_group_out[g] < 0) {
            // The index must be read before Append, while the vertex count still equals the
            // position that the new vertex will take.
            b->m_group_out[g] = (int)(b->m_arrays.m_coord.size() / 3);
            b->m_arrays.Append(v);
        }
        b->m_indices.push_back(b->m_group_out[g]);
    }
    static void EndStrip(void *data)
    {
        StripBuild *b = static_cast<StripBuild *>(data);
        // The lengths partition the positions in order, so the counter has to restart at zero for
        // the next strip.
        b->m_lengths.push_back(b->m_strip);
        b->m_strip = 0;
    }
};

// Total area of the six faces: a box of 1 by 2 by 3 gives 2 * (2 + 6 + 3) = 22.
double BoxArea(const LcLBox3f &box)
{
    const LcLVec3f s = box.GetSize();
    return 2.0 * (s[0] * s[1] + s[1] * s[2] + s[2] * s[0]);
}

// Squared diagonal of a box, 0 when empty.
double Diagonal2(const LcLBox3f &box)
{
    return box.IsEmpty() ? 0.0 : box.GetSize().Length2();
}

// The three axes by decreasing extent, the lower axis first on a tie.
void AxesByExtent(const LcLBox3f &box, int axes[3])
{
    const LcLVec3f s = box.GetSize();
    axes[0] = 0;
    axes[1] = 1;
    axes[2] = 2;
    // The stable sort is what keeps the tie rule: extents 4, 9, 4 give the order 1, 0, 2.
    std::stable_sort(axes, axes + 3, [&](int a, int b) { return s[a] > s[b]; });
}

// The plane is perpendicular to the axis, so only that coordinate of the given point affects where
// it lies.
LcLPlane3f AxisPlane(int axis, const LcLPos3f &through)
{
    LcLUnitVec3f n(axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0);
    return LcLPlane3f(n, through);
}

// Hands each fragment of a split to a member of the store.
template <class MeshT, class Fn>
struct SplitSink
{
    Fn m_fn;
    static void CB(LcOgEntityMesh *mesh, int fragment, void *user)
    {
        // The cast relies on a mesh producing fragments of its own type; MeshT must therefore be
        // the type of the mesh being split.
        static_cast<SplitSink *>(user)->m_fn(static_cast<MeshT *>(mesh), fragment);
    }
};

template <class MeshT, class Fn>
void SplitEach(MeshT *mesh, Fn fn)
{
    // The sink lives on the stack and is passed by address, so the callbacks must all happen
    // before SplitMesh returns.
    SplitSink<MeshT, Fn> sink{fn};
    mesh->SplitMesh(&SplitSink<MeshT, Fn>::CB, &sink);
}

// SplitEach for a mesh that is not read again: it is emptied once its
// fragments are made, so it is not held while they are output.
template <class MeshT, class Fn>
void SplitEachReleasing(MeshT *mesh, Fn fn)
{
    SplitSink<MeshT, Fn> sink{fn};
    mesh->SplitMeshReleasing(&SplitSink<MeshT, Fn>::CB, &sink);
}

} // namespace

// ---------------------------------------------------------------------------
// Entry points

void LcOaGeometryImpl::OutputMesh()
{
    OutputTriMesh();
    OutputLineMesh();
    // The last argument tells ordinary points (0) from snap points (1) and is handed down
    // unchanged until it is set on the point set.
    if (m_point_mesh)
        OutputPointMesh(m_point_mesh, 0);
    if (m_snap_mesh)
        OutputPointMesh(m_snap_mesh, 1);
}

// Moves the mesh so that its box is centred on the origin, updates the box to match and returns
// the amount taken off. A zero return means that nothing moved. The offset has to accompany each
// output piece, since the coordinates no longer hold it.
LcLVec3f LcOaGeometryImpl::RecenterMesh(LcOgEntityMesh *mesh, LcLBox3f *box) const
{
    LcLVec3f offset(0.0, 0.0, 0.0);
    if (!m_recenter)
        return offset;
    const double t = m_recenter_threshold;
    const LcLPos3f origin(0.0, 0.0, 0.0);
    // With a threshold of 1000, a box from (5000, 0, 0) to (5010, 10, 10) lies away from the
    // origin and beyond the limit, so the offset is (5005, 5, 5) and the box becomes -5 to 5 on
    // each axis. A box that contains the origin stays put however large it is, unless the
    // threshold is 0.
    if ((t == 0.0 || !box->Contains(origin)) &&
        (box->GetMax().Distance2() > t * t || box->GetMin().Distance2() > t * t)) {
        offset = box->GetCenter().Vec();
        LcOgEntityMeshAlg(mesh).Translate(-offset);
        *box = LcLBox3f(box->GetMin() - offset, box->GetMax() - offset);
    }
    return offset;
}

void LcOaGeometryImpl::OutputTriMesh()
{
    LcOgTriMesh *mesh = m_tri_mesh;
    if (!mesh || mesh->GetNumTris() == 0)
        return;
    LcOgTriMeshAlg alg(mesh);
    // Duplicates go first, so that the normals, the manifold ids and the counts compared with the
    // split thresholds are all worked out on what remains.
    alg.EliminateDuplicates(0);
    // A negative value means that no manifold ids have been made yet; OutputMeshManifoldSplit
    // tests the sign to decide whether to make them.
    int manifolds = -1;
    // Normals given but unusable count as none given.
    const int unusable = m_unusable_normals != 0;
    // The flag is cleared once read, so that it does not carry over to the next triangle mesh.
    m_unusable_normals = 0;
    if (!(m_vertex_props & eNORMALS) || unusable) {
        manifolds = alg.GenerateManifoldEFragId(m_correct_orientation);
        // Shared vertices: a smooth surface keeps one vertex (and normal) a
        // point instead of one a corner, through every split below.
        alg.GenerateSharedNormal3f(m_crease_angle);
        // Reversal applies only to normals generated here; usable normals that came with the mesh
        // are left as given.
        if (m_shape_flags & eREVERSE_NORMALS_FLAG)
            alg.ReverseNormals();
    }
    LcLBox3f box = mesh->CalcBox();
    if (box.IsEmpty())
        return;
    const LcLVec3f offset = RecenterMesh(mesh, &box);
    // Fragments are first split in space where they are large, which does
    // not walk the point lists: each fragment makes its lists only where it
    // is walked (below the thresholds, or when no plane divides it).
    mesh->SetFragmentPointLists(false);
    // Between a fragment's making and its own split, the splits below only
    // box it, make its fragment ids and point lists and test it for
    // closure: its fragments need not test its triangles again.
    mesh->SetFragmentsKeptAsMade(true);
    OutputMeshManifoldSplit(mesh, manifolds, box, offset);
}

void LcOaGeometryImpl::OutputLineMesh()
{
    ZugLineMesh *mesh = m_line_mesh;
    if (!mesh || mesh->GetNumLines() == 0)
        return;
    ZugLineMeshAlg(mesh).EliminateDuplicates();
    LcLBox3f box = mesh->CalcBox();
    if (box.IsEmpty())
        return;
    const LcLVec3f offset = RecenterMesh(mesh, &box);
    // Lines have no closed surfaces to find, so they are split by connectivity instead of by
    // manifold.
    OutputMeshConnectedSplit(mesh, box, offset);
}

void LcOaGeometryImpl::OutputPointMesh(LcOgPointMesh *mesh, int snap)
{
    if (!mesh || mesh->GetNumEntities() == 0)
        return;
    LcOgPointMeshAlg(mesh).EliminateDuplicates();
    LcLBox3f box = mesh->CalcBox();
    if (box.IsEmpty())
        return;
    const LcLVec3f offset = RecenterMesh(mesh, &box);
    // Points have no connectivity either, so dividing in space is the only split they get.
    OutputMeshSpatialSplit(mesh, box, offset, snap);
}

// ---------------------------------------------------------------------------
// Splitting

void LcOaGeometryImpl::OutputMeshManifoldSplit(LcOgTriMesh *mesh, int manifolds, const LcLBox3f &box,
                                               const LcLVec3f &offset)
{
    // A threshold of 0 turns off splitting by manifold, but the mesh still goes through the
    // spatial split, which has a threshold of its own.
    const int threshold = m_split_threshold;
    if (threshold == 0 || mesh->GetNumTris() < threshold) {
        // The lists are built before the mesh is tested for closure, as fragments can arrive here
        // without them.
        mesh->BuildPointLists();
        OutputMeshSpatialSplit(mesh, mesh->IsSolid(), box, offset);
        return;
    }
    if (manifolds < 0)
        mesh->BuildPointLists();
    // A count of zero or more is taken as it stands, with the fragment ids already on the mesh;
    // only a negative one has them generated here.
    const int closed = manifolds >= 0 ? manifolds : LcOgTriMeshAlg(mesh).GenerateManifoldEFragId(0);
    if (mesh->GetNumEFragId() > 1) {
        // The mesh is not walked again once it is split: its point lists
        // need not stay beside its fragments, nor the rest of it once they
        // are made.
        mesh->ReleasePointLists();
        // Closed fragments have the lowest ids: with closed at 2 and five fragments, 0 and 1 are
        // passed on as solid and 2 to 4 as open. Each part gets its own box, but the offset is
        // that of the whole mesh, which was re-centred once before any split.
        SplitEachReleasing(mesh, [&](LcOgTriMesh *part, int id) {
            OutputMeshSpatialSplit(part, id < closed, part->CalcFragmentBox(), offset);
        });
        m_was_split = 1;
        return;
    }
    OutputMeshSpatialSplit(mesh, closed > 0, box, offset);
}

void LcOaGeometryImpl::OutputMeshSpatialSplit(LcOgTriMesh *mesh, int solid, const LcLBox3f &box,
                                              const LcLVec3f &offset)
{
    if (box.IsEmpty())
        return;
    const int threshold = m_spatial_split_threshold;
    const int c = mesh->GetNumTris();
    // Small meshes, a threshold of 0 and meshes that no axis divides well enough all end in
    // OutputMeshNoSplit below.
    if (threshold != 0 && c >= threshold) {
        int axes[3];
        AxesByExtent(box, axes);
        // The longest axis is tried first, and each try replaces the fragment ids of the one
        // before, so the ids in place at the split belong to the accepted plane.
        for (int axis : axes) {
            const int k = LcOgTriMeshAlg(mesh).GenerateSpatialEFragId(AxisPlane(axis, box.GetCenter()));
            // Both sides must hold more than about a tenth of the triangles: with 1000 of them, k
            // must be from 101 to 899. This also keeps each part smaller than the whole, so the
            // recursion between the two splits comes to an end.
            if (c / 10 < k && k < c - c / 10) {
                // The lists are released only once a plane has been accepted; a mesh that stays
                // whole is still to be walked for its strips.
                mesh->ReleasePointLists();
                SplitEachReleasing(mesh, [&](LcOgTriMesh *part, int) {
                    OutputMeshManifoldSplit(part, 0, part->CalcFragmentBox(), offset);
                });
                m_was_split = 1;
                return;
            }
        }
    }
    OutputMeshNoSplit(mesh, solid, box, offset);
}

void LcOaGeometryImpl::OutputMeshConnectedSplit(ZugLineMesh *mesh, const LcLBox3f &box,
                                                const LcLVec3f &offset)
{
    // As with triangles, a threshold of 0 disables this step alone, and a mesh in one connected
    // piece goes on to the spatial split.
    if (m_split_threshold != 0 && mesh->GetNumLines() >= m_split_threshold) {
        ZugLineMeshAlg(mesh).GenerateConnectedEFragId();
        if (mesh->GetNumEFragId() >= 2) {
            SplitEach(mesh,
                      [&](ZugLineMesh *part, int) { OutputMeshSpatialSplit(part, part->CalcBox(), offset); });
            m_was_split = 1;
            return;
        }
    }
    OutputMeshSpatialSplit(mesh, box, offset);
}

void LcOaGeometryImpl::OutputMeshSpatialSplit(ZugLineMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset)
{
    if (box.IsEmpty())
        return;
    const int threshold = m_spatial_split_threshold;
    const int c = mesh->GetNumLines();
    if (threshold != 0 && c >= threshold) {
        int axes[3];
        AxesByExtent(box, axes);
        for (int axis : axes) {
            const int k = ZugLineMeshAlg(mesh).GenerateSpatialEFragId(AxisPlane(axis, box.GetCenter()));
            if (c / 10 < k && k < c - c / 10) {
                // A cut can leave a half in several unconnected pieces, so each half goes back
                // through the connectivity split before it is divided in space again.
                SplitEach(mesh, [&](ZugLineMesh *part, int) {
                    OutputMeshConnectedSplit(part, part->CalcBox(), offset);
                });
                m_was_split = 1;
                return;
            }
        }
    }
    OutputMeshNoSplit(mesh, box, offset);
}

void LcOaGeometryImpl::OutputMeshSpatialSplit(LcOgPointMesh *mesh, const LcLBox3f &box,
                                              const LcLVec3f &offset, int snap)
{
    if (box.IsEmpty())
        return;
    const int threshold = m_spatial_split_threshold;
    const int c = mesh->GetNumEntities();
    if (threshold != 0 && c >= threshold) {
        int axes[3];
        AxesByExtent(box, axes);
        // The second pass puts the plane through the points' mean on the
        // axis, for clustered points that the centre plane leaves on one side.
        for (int pass = 0; pass < 2; ++pass) {
            // Take 50 points at 0, 45 at 100 and 5 at 1000 on one axis. The centre plane at 500
            // leaves 5 against 95 and is refused, as k must be from 11 to 89. The mean is 95,
            // which divides them 50 to 50.
            for (int axis : axes) {
                LcLPos3f through = box.GetCenter();
                if (pass == 1) {
                    double sum = 0.0;
                    int n = 0;
                    const LcOgEntityMesh::EAList *list = mesh->GetEAList();
                    const int *corners = mesh->GetECorners();
                    const int *vindex = mesh->GetVIndex();
                    const LcLPos3f *points = mesh->GetPoint3f();
                    // A point entity has a single corner, so e indexes the corner array directly.
                    // The walk stops at a negative link or after c points, whichever comes first.
                    for (int e = mesh->GetFirstEntityIndex(); e >= 0 && n < c; e = list[e].next, ++n)
                        sum += points[vindex[corners[e]]][axis];
                    // Without this test an empty walk would divide by zero; the plane then stays
                    // at the box centre. Only the coordinate on the tried axis is replaced, since
                    // the plane ignores the others.
                    if (n > 0)
                        through[axis] = sum / n;
                }
                const int k = LcOgPointMeshAlg(mesh).GenerateSpatialEFragId(AxisPlane(axis, through));
                if (c / 10 < k && k < c - c / 10) {
                    SplitEach(mesh, [&](LcOgPointMesh *part, int) {
                        OutputMeshSpatialSplit(part, part->CalcBox(), offset, snap);
                    });
                    m_was_split = 1;
                    return;
                }
            }
        }
    }
    OutputMeshNoSplit(mesh, box, offset, snap);
}

// ---------------------------------------------------------------------------
// Strip sets

void LcOaGeometryImpl::OutputMeshNoSplit(LcOgTriMesh *mesh, int solid, const LcLBox3f &box,
                                         const LcLVec3f &offset)
{
    if (box.IsEmpty() || mesh->GetNumTris() == 0)
        return;
    // Fragments are made without point lists, so they have to be built before equal vertices are
    // classed and strips are generated.
    mesh->BuildPointLists();
    StripBuild build(mesh);
    // When m_tk3_output is set, m_vequal stays null, so each strip position gets a vertex of its
    // own and no index list is made. Otherwise equal vertices are shared through the index list.
    if (!m_tk3_output) {
        LcOgTriMeshAlg(mesh).GenerateVEqualId();
        build.m_vequal = mesh->GetVEqualId();
        // Clamping to 0 matters because a negative count converted to size_t would ask for an
        // enormous vector.
        build.m_group_out.assign((size_t)std::max(mesh->GetNumVEqualId(), 0), -1);
        if (!build.m_vequal)
            return;
    }
    const int count = mesh->GetNumTris();
    const double area = mesh->CalcSurfaceArea();
    LcOgTriMeshOut::GenerateTriStrips(mesh, &StripBuild::Vertex, &StripBuild::EndStrip, &build);

    ZuglTriStripSet *set = new ZuglTriStripSet;
    // The tests run left to right, so the set is known to exist before it is filled. Any failure
    // gives up this piece entirely instead of outputting part of it.
    if (!set || !build.m_arrays.Attach(set) || !SetInts(set->StripLength(), build.m_lengths)) {
        DropUnfilled(set);
        return;
    }
    // An index list that is 0, 1, 2, ... adds nothing: the strips then
    // address the vertices directly.
    bool identity = true;
    // Indices 0, 1, 2, 3 are dropped, while 0, 1, 2, 1 are kept because the last position reuses a
    // vertex. An empty list also counts as identity, which covers the case without vertex classes.
    for (size_t i = 0; i < build.m_indices.size() && identity; ++i)
        identity = build.m_indices[i] == (int)i;
    if (!identity && !SetInts(set->StripIndices(), build.m_indices)) {
        DropUnfilled(set);
        return;
    }

    double scale = m_priority_scale;
    const double boxArea = BoxArea(box);
    // Surfaces that are sparse for their box get a higher priority: a 10 by 10 by 10 box has an
    // area of 600, so 150 of surface multiplies the scale by 4. The test for a positive area
    // avoids a division by zero, and a surface at least as large as the box keeps the plain scale.
    if (area > 0.0 && area < boxArea)
        scale *= boxArea / area;
    unsigned flags = m_shape_flags & ~eCLEARED_FLAG;
    // Closure alone is not enough; m_auto_solid must be on as well. A solid flag already among the
    // shape flags is kept either way.
    if (solid && m_auto_solid)
        flags |= eSOLID_FLAG;
    Geometry(new LcOaGeometryResult(set, offset, count, box, scale, flags));
}

void LcOaGeometryImpl::OutputMeshNoSplit(ZugLineMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset)
{
    if (box.IsEmpty() || mesh->GetNumLines() == 0)
        return;
    // m_vequal is left null, so line strips get one vertex per position and need no index list.
    StripBuild build(mesh);
    const int count = mesh->GetNumLines();
    ZugLineMeshOut::GenerateLineStrips(mesh, &StripBuild::Vertex, &StripBuild::EndStrip, &build);
    ZuglLineStripSet *set = new ZuglLineStripSet;
    if (!set || !build.m_arrays.Attach(set) || !SetInts(set->StripLength(), build.m_lengths)) {
        DropUnfilled(set);
        return;
    }
    Geometry(
        new LcOaGeometryResult(set, offset, count, box, m_priority_scale, m_shape_flags & ~eCLEARED_FLAG));
}

void LcOaGeometryImpl::OutputMeshNoSplit(LcOgPointMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset,
                                         int snap)
{
    const int count = mesh->GetNumEntities();
    if (box.IsEmpty() || count == 0)
        return;
    // Points form no strips, so the arrays are filled directly in list order, without StripBuild.
    VertexArrays arrays(mesh);
    const LcOgEntityMesh::EAList *list = mesh->GetEAList();
    const int *corners = mesh->GetECorners();
    int n = 0;
    // n ends as the number of points actually visited, and it is this number, not count, that goes
    // into the result.
    for (int e = mesh->GetFirstEntityIndex(); e >= 0 && n < count; e = list[e].next, ++n)
        arrays.Append(corners[e]);
    ZuglPointSet *set = new ZuglPointSet;
    if (!set || !arrays.Attach(set)) {
        DropUnfilled(set);
        return;
    }
    set->SetSnap(snap);
    Geometry(new LcOaGeometryResult(set, offset, n, box, m_priority_scale, m_shape_flags & ~eCLEARED_FLAG));
}

// ---------------------------------------------------------------------------
// Merging

void LcOaGeometryImpl::MergeResults()
{
    if (m_results.Size() >= 2) {
        LcUPtrVector<LcOaGeometryResult> small;
        LcUPtrVector<LcOaGeometryResult> large;
        // Results at or above the merge threshold are set aside untouched and put back after the
        // merged ones, so the order of m_results can change.
        for (LcOaGeometryResult **r = m_results.Begin(); r != m_results.End(); ++r) {
            if ((int)(*r)->GetCount() < m_merge_threshold)
                small.PushBack(*r);
            else
                large.PushBack(*r);
        }
        // With fewer than two small results there is nothing to join, and m_results keeps its
        // contents and order.
        if (small.Size() >= 2) {
            // The vector has to let go of its results without deleting them: small and large still
            // hold the same pointers, and the survivors are handed back through PushBackOwn below.
            m_results.ClearAndTakeOwn();
            for (LcOaGeometryResult **r = small.Begin(); r != small.End(); ++r) {
                // The geometry is prepared and locked up front because Merge looks only at locked
                // geometry and passes over a result that has none.
                if ((*r)->GetGeomRef())
                    (*r)->GetGeomRef()->PrepareGeometry();
                (*r)->LockGeometry();
            }
            LcUPtrVector<LcOaGeometryResult> merged;
            // This reorders small and may delete results that it points to, so only merged may be
            // read afterwards. Each lock is undone once: for survivors in the loop below, for
            // absorbed results inside Merge.
            PartitionMerge(small.Begin(), small.End(), &merged);
            for (LcOaGeometryResult **r = merged.Begin(); r != merged.End(); ++r) {
                (*r)->UnlockGeometry();
                m_results.PushBackOwn(*r);
            }
            for (LcOaGeometryResult **r = large.Begin(); r != large.End(); ++r)
                m_results.PushBackOwn(*r);
        }
    }
    // This runs whether or not anything was merged, so that a reference without a page file ends
    // up in the scratch one.
    for (LcOaGeometryResult **r = m_results.Begin(); r != m_results.End(); ++r) {
        ZuglGeomRef *ref = (*r)->GetGeomRef();
        if (ref && !ref->GetPageFile())
            ref->AddToScratchPageFile();
    }
}

void LcOaGeometryImpl::PartitionMerge(LcOaGeometryResult **first, LcOaGeometryResult **last,
                                      LcUPtrVector<LcOaGeometryResult> *out)
{
    const int n = (int)(last - first);
    if (n <= kMergeGroup) {
        Merge(first, last, out);
        return;
    }
    // The minimum lies above the maximum, which makes the box empty, so the first ExtendBy sets it
    // to that result's box.
    LcLBox3f all(LcLPos3f(1.0, 1.0, 1.0), LcLPos3f(0.0, 0.0, 0.0));
    for (LcOaGeometryResult **r = first; r != last; ++r)
        all.ExtendBy((*r)->GetBox());
    int bestAxis = -1;
    // Starting at n rules out an axis that leaves all results on one side, since its imbalance is
    // exactly n. With 60 results, a count of 0 gives 60 and loses, while a count of 25 gives 10
    // and wins.
    int bestImbalance = n;
    double bestSplit = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        // The sum of minimum and maximum is twice the centre, and comparing sums saves the
        // halving. If the whole spans 0 to 10, the split value is 10: a box from 2 to 4 sums to 6
        // and is below, one from 4 to 8 sums to 12 and is not.
        const double d = all.GetMin()[axis] + all.GetMax()[axis];
        int count = 0;
        for (LcOaGeometryResult **r = first; r != last; ++r)
            if ((*r)->GetBoxMin()[axis] + (*r)->GetBoxMax()[axis] < d)
                ++count;
        const int imbalance = std::abs(n - 2 * count);
        if (imbalance < bestImbalance) {
            bestImbalance = imbalance;
            bestAxis = axis;
            bestSplit = d;
        }
    }
    // This happens when no axis has centres on both sides, for instance when all the boxes share
    // one centre. The results are then passed on unmerged, still locked.
    if (bestAxis < 0) {
        LcUError::Post(LcUError::eWARNING, GetComponent(), "Merge: couldn't separate %d fragments", n);
        for (LcOaGeometryResult **r = first; r != last; ++r)
            out->PushBack(*r);
        return;
    }
    // The same test as in the count above is applied, now moving the entries of the caller's
    // array. Both sides are smaller than the range, so the recursion ends.
    LcOaGeometryResult **mid = std::partition(first, last, [&](const LcOaGeometryResult *r) {
        return r->GetBoxMin()[bestAxis] + r->GetBoxMax()[bestAxis] < bestSplit;
    });
    if (mid == first || mid == last) {
        LcUError::Post(LcUError::eWARNING, GetComponent(), "Merge: couldn't partition %d fragments", n);
        for (LcOaGeometryResult **r = first; r != last; ++r)
            out->PushBack(*r);
        return;
    }
    PartitionMerge(first, mid, out);
    PartitionMerge(mid, last, out);
    // Once few enough results remain, a further round lets neighbours on opposite sides of a
    // dividing plane join. As out is shared through the recursion, it may also hold results of
    // earlier ranges; these are still locked, so they can take part.
    if (out->Size() <= kMergeGroup) {
        // The pointers are copied first because Merge writes its survivors into the same vector
        // that is cleared here.
        std::vector<LcOaGeometryResult *> again(out->Begin(), out->End());
        out->Clear();
        Merge(again.data(), again.data() + again.size(), out);
    }
}

void LcOaGeometryImpl::Merge(LcOaGeometryResult **first, LcOaGeometryResult **last,
                             LcUPtrVector<LcOaGeometryResult> *out)
{
    // The first n entries are the results still in play. Each round removes one, so the loop ends,
    // but it also compares all pairs, which makes the work grow with about the cube of n;
    // PartitionMerge therefore calls this with at most kMergeGroup results.
    int n = (int)(last - first);
    // A result may join a merge when it is small and its geometry is held
    // by its own reference and the lock alone.
    auto mergeable = [&](const LcOaGeometryResult *r) {
        const ZuglGeometry *g = r->GetLockedGeometry();
        return (int)r->GetCount() < m_merge_threshold && g && g->GetRefCount() <= 2;
    };
    for (;;) {
        int bp = -1;
        int bq = -1;
        double best = 0.0;
        for (int p = 0; p < n; ++p) {
            // Tested again each round, because a result that has absorbed others may have grown
            // past the threshold.
            if (!mergeable(first[p]))
                continue;
            const LcLBox3f bpBox = first[p]->GetBox();
            const double dp = Diagonal2(bpBox);
            const ZuglGeometry *gp = first[p]->GetLockedGeometry();
            for (int q = p + 1; q < n; ++q) {
                if (!mergeable(first[q]))
                    continue;
                const ZuglGeometry *gq = first[q]->GetLockedGeometry();
                // Types are compared first, so CanMerge is asked only about geometry of the same
                // type.
                if (gp->GetType() != gq->GetType() || !gp->CanMerge(gq))
                    continue;
                const LcLBox3f bqBox = first[q]->GetBox();
                // The cost is the squared diagonal of the joint box less the smaller of the two:
                // parts of 4 and 9 with a joint box of 25 cost 21, while two equal boxes in the
                // same place cost 0. Close, compact pairs are joined first.
                const double cost = Diagonal2(bpBox.Union(bqBox)) - std::min(dp, Diagonal2(bqBox));
                // The strict comparison keeps the earliest pair on a tie.
                if (bp < 0 || cost < best) {
                    bp = p;
                    bq = q;
                    best = cost;
                }
            }
        }
        if (bp < 0)
            break;
        LcOaGeometryResult *p = first[bp];
        LcOaGeometryResult *q = first[bq];
        if (!p->MergeFrom(*q)) {
            // The geometry refused (no memory): keep both, unmerged.
            out->PushBack(q);
            // The last entry fills the gap. Since bp is below bq, p is never the entry that moves,
            // and it stays available for other merges.
            first[bq] = first[n - 1];
            --n;
            continue;
        }
        // p now holds the geometry of q, so q is unlocked and deleted here. The caller's array can
        // hold stale pointers from then on; the valid results are those in out.
        q->UnlockGeometry();
        delete q;
        first[bq] = first[n - 1];
        --n;
    }
    for (int i = 0; i < n; ++i)
        out->PushBack(first[i]);
}

// ---------------------------------------------------------------------------
// Old geometry to a mesh

namespace
{

// Receives the primitives that a geometry generates and feeds the triangles to a mesh builder,
// copying just the attributes named in the property mask. The builder is borrowed and must outlive
// it.
class MeshFromGeometry : public ZuglSimplePrimitives
{
public:
    MeshFromGeometry(LcOgTriMeshBuilder *builder, unsigned props) : m_builder(builder), m_props(props) {}
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        const ZuglSimpleVertex *v[3] = {&a, &b, &c};
        LcLPos3f p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = LcLPos3f(v[k]->m_coord.x, v[k]->m_coord.y, v[k]->m_coord.z);
        // The triangle has to be added first: the attribute calls below name no triangle and so
        // belong to the one just added.
        m_builder->AddTriangle(p[0], p[1], p[2]);
        if (m_props & LcOaGeometryImpl::eNORMALS) {
            LcLUnitVec3f n[3];
            for (int k = 0; k < 3; ++k)
                n[k].SetUnitValue(v[k]->m_normal.x, v[k]->m_normal.y, v[k]->m_normal.z);
            m_builder->SetNormals(n[0], n[1], n[2]);
        }
        if (m_props & LcOaGeometryImpl::eTEXCOORDS)
            m_builder->SetTexCoords(LcLVec2f(a.m_tex_coord.x, a.m_tex_coord.y),
                                    LcLVec2f(b.m_tex_coord.x, b.m_tex_coord.y),
                                    LcLVec2f(c.m_tex_coord.x, c.m_tex_coord.y));
        if (m_props & LcOaGeometryImpl::eCOLORS) {
            unsigned col[3];
            for (int k = 0; k < 3; ++k)
                col[k] = LcOaGeometryImpl::PackColor(v[k]->m_color[0], v[k]->m_color[1], v[k]->m_color[2],
                                                     v[k]->m_color[3]);
            m_builder->SetColors(col[0], col[1], col[2]);
        }
    }
    // Lines and points are ignored, so geometry without triangles adds nothing to the mesh.
    void Line(const ZuglSimpleVertex &, const ZuglSimpleVertex &) override {}
    void Point(const ZuglSimpleVertex &) override {}
    void SnapPoint(const ZuglSimpleVertex &) override {}

private:
    LcOgTriMeshBuilder *m_builder;
    unsigned m_props;
};

} // namespace

// Does nothing on a null argument. The triangles arrive through callbacks during
// GenerateSimplePrimitives, which must therefore run between the builder's Begin and End.
void LcOaGeometryImpl::MakeMesh(const ZuglGeometry *geometry, LcOgTriMesh *mesh)
{
    if (!geometry || !mesh)
        return;
    LcOgTriMeshBuilder builder(0.0);
    const ZuglBox3f fbox = geometry->GetBoundingBox();
    const LcLBox3f box = fbox;
    builder.Begin(mesh, box, 0);
    MeshFromGeometry sink(&builder, geometry->GetVertexProps());
    // The mask is given twice on purpose: the constructor's copy decides what Triangle passes to
    // the builder, and this one sets the properties on the base class.
    sink.SetVertexProps(geometry->GetVertexProps());
    geometry->GenerateSimplePrimitives(&sink);
    builder.End(1);
}
