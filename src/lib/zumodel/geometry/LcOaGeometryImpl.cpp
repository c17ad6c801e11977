// The geometry store's life cycle, options, attribute and transform state,
// builders and primitive input rules.
#include "geometry/LcOaGeometryImpl.h"

#include <cmath>

#include "checksum/LcUChecksum.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "geometry/LcOaGeometryImplPrivate.h"
#include "geometry/ZuglGeometry.h"
#include "linemesh/ZugLineMesh.h"
#include "linemesh/ZugLineMeshAlg.h"
#include "linemesh/ZugLineMeshBuilder.h"
#include "linemesh/ZugLineMeshOut.h"
#include "object/LcOaBase.h"
#include "paged/ZuglGeomRef.h"
#include "pointmesh/LcOgPointMesh.h"
#include "pointmesh/LcOgPointMeshAlg.h"
#include "pointmesh/LcOgPointMeshBuilder.h"
#include "registry/LcUSysRegistry.h"
#include "strip/LcOgTriMeshOut.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"
#include "strip/ZuglTriStripSet.h"
#include "trimesh/LcOgTriMesh.h"
#include "trimesh/LcOgTriMeshAlg.h"
#include "trimesh/LcOgTriMeshBuilder.h"

namespace
{

// Gates Initialise and Terminate: the modules below are set up or shut down just in the calls for
// which this component returns non-zero, and the other calls return 1 at once.
LcUComponent s_component;

// Process-wide threshold defaults, replaced from the registry by the first
// Initialise.
int s_split_threshold = 500;
int s_spatial_split_threshold = 1500;
int s_merge_threshold = 250;

// Registry lookup: user key, then machine key, then the inherited roots; a
// missing value is written back with its default.
const LcUSysRegistry::Mode kRegistryMode = 11;
// A normal shorter than this (squared) is taken as none: unit normals
// rounded to floats stay far above it, a zero one is below.
constexpr double kMinNormalLength2 = 1e-12;

// One colour component as a byte: clamped to 0..1 first (NaN counts as 0),
// because converting an out-of-range double to an integer is undefined.
unsigned ColorByte(double c)
{
    // Written as a negated test because every comparison with NaN is false: c <= 0.0 would let NaN
    // through to the conversion below.
    if (!(c > 0.0))
        return 0;
    if (c >= 1.0)
        return 255;
    // The product is cut, not rounded: 0.5 gives 127.5 and so 127, and 0.999 gives 254. 255 comes
    // from the test above.
    return (unsigned)(c * 255.0) & 0xFFu;
}

// The store's meshes are always of exactly the class they are held as, so
// deleting them through that class is sound although the mesh classes have
// virtual members and no virtual destructor.
template <class T>
void DeleteMesh(T *&mesh)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
    // Deleting null does nothing, so callers need not test whether the mesh was ever made.
    delete mesh;
#pragma GCC diagnostic pop
    mesh = nullptr;
}

} // namespace

// The order matters: the registry must be up before the thresholds are read from it, and Terminate
// takes the modules down in exactly the reverse order. A module added here needs its counterpart
// at the mirrored place there.
int LcOaGeometryImpl::Initialise()
{
    if (!s_component.Initialise("LcOaGeometryImpl", "zumodel geometry/LcOaGeometryImpl.cpp"))
        return 1;
    LcUChecksum::Initialise();
    LcOaBase::Initialise();
    LcOgTriMesh::Initialise();
    LcOgTriMeshAlg::Initialise();
    LcOgTriMeshBuilder::Initialise();
    ZugLineMesh::Initialise();
    ZugLineMeshAlg::Initialise();
    ZugLineMeshBuilder::Initialise();
    LcOgPointMesh::Initialise();
    LcOgPointMeshAlg::Initialise();
    LcOgPointMeshBuilder::Initialise();
    LcOgTriMeshOut::Initialise();
    ZugLineMeshOut::Initialise();
    ZuglTriStripSet::Initialise();
    ZuglLineStripSet::Initialise();
    ZuglPointSet::Initialise();
    ZuglGeomRef::Initialise();
    LcUSysRegistry::Initialise();
    // The variable's present value is passed as the default, so the built-in 500 stands when the
    // registry holds nothing. After a Terminate and a second Initialise the default is whatever
    // was read before.
    s_split_threshold = LcUSysRegistry::GetInt32("Performance", "Mesh manifold split threshold",
                                                 s_split_threshold, kRegistryMode);
    s_spatial_split_threshold = LcUSysRegistry::GetInt32("Performance", "Mesh spatial split threshold",
                                                         s_spatial_split_threshold, kRegistryMode);
    s_merge_threshold =
        LcUSysRegistry::GetInt32("Performance", "Mesh merge threshold", s_merge_threshold, kRegistryMode);
    return 1;
}

// Leaves the three thresholds as they are, so the Default... getters go on giving the values last
// read.
int LcOaGeometryImpl::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    LcUSysRegistry::Terminate();
    ZuglGeomRef::Terminate();
    ZuglPointSet::Terminate();
    ZuglLineStripSet::Terminate();
    ZuglTriStripSet::Terminate();
    ZugLineMeshOut::Terminate();
    LcOgTriMeshOut::Terminate();
    LcOgPointMeshBuilder::Terminate();
    LcOgPointMeshAlg::Terminate();
    LcOgPointMesh::Terminate();
    ZugLineMeshBuilder::Terminate();
    ZugLineMeshAlg::Terminate();
    ZugLineMesh::Terminate();
    LcOgTriMeshBuilder::Terminate();
    LcOgTriMeshAlg::Terminate();
    LcOgTriMesh::Terminate();
    LcOaBase::Terminate();
    LcUChecksum::Terminate();
    return 1;
}

int LcOaGeometryImpl::IsInitialised()
{
    return s_component.IsInitialised();
}
LcUComponent *LcOaGeometryImpl::GetComponent()
{
    return &s_component;
}
// Gives the built-in number until Initialise has read the registry. Begin copies it into each
// store, so a store in use does not see a later change.
int LcOaGeometryImpl::DefaultSplitThreshold()
{
    return s_split_threshold;
}
int LcOaGeometryImpl::DefaultSpatialSplitThreshold()
{
    return s_spatial_split_threshold;
}
int LcOaGeometryImpl::DefaultMergeThreshold()
{
    return s_merge_threshold;
}

// ---------------------------------------------------------------------------
// Life cycle

LcOaGeometryImpl::LcOaGeometryImpl() : m_private(new LcOaGeometryImplPrivate) {}

// Members not named here or in CopyFrom get their own initial values. Open builders, accumulated
// corners and the transform stack are not taken over: the copy starts with a private part of its
// own.
LcOaGeometryImpl::LcOaGeometryImpl(const LcOaGeometryImpl &other)
    : LcOgTriangularPrimitives(other), m_private(new LcOaGeometryImplPrivate)
{
    CopyFrom(other);
}

LcOaGeometryImpl &LcOaGeometryImpl::operator=(const LcOaGeometryImpl &other)
{
    // Without this test a store assigned to itself would clear the very results that CopyFrom is
    // about to read.
    if (this != &other) {
        // CopyFrom appends results, so the old ones must go first or the store would hold both
        // sets.
        m_results.Clear();
        CopyFrom(other);
    }
    return *this;
}

LcOaGeometryImpl::~LcOaGeometryImpl()
{
    FreeTessellator();
    ClearBuilders();
    delete m_private;
}

// Copies the options, the current attributes and transform, the circle cache and the finished
// results. Nothing of a mesh in progress is copied: builders, slots, counters and index bases stay
// as they are in the target. A new option must be added here by hand, or copies will silently lack
// it.
void LcOaGeometryImpl::CopyFrom(const LcOaGeometryImpl &other)
{
    m_bounding_box = other.m_bounding_box;
    m_crease_angle = other.m_crease_angle;
    m_auto_solid = other.m_auto_solid;
    m_correct_orientation = other.m_correct_orientation;
    m_indexed_aliases = other.m_indexed_aliases;
    m_priority_scale = other.m_priority_scale;
    m_shape_flags = other.m_shape_flags;
    m_split_threshold = other.m_split_threshold;
    m_spatial_split_threshold = other.m_spatial_split_threshold;
    m_merge_threshold = other.m_merge_threshold;
    m_recenter = other.m_recenter;
    m_recenter_threshold = other.m_recenter_threshold;
    m_faceting_factor = other.m_faceting_factor;
    m_max_facet_deviation = other.m_max_facet_deviation;
    m_coord_tolerance = other.m_coord_tolerance;
    m_exterior_faceting = other.m_exterior_faceting;
    m_tk3_output = other.m_tk3_output;
    m_vertex_props = other.m_vertex_props;
    m_color = other.m_color;
    m_normal = other.m_normal;
    m_tex_coord = other.m_tex_coord;
    m_transform = other.m_transform;
    m_num_circle_pts = other.m_num_circle_pts;
    m_circle_valid = other.m_circle_valid;
    m_circle_exterior = other.m_circle_exterior;
    for (int i = 0; i < 256; ++i) {
        m_circle_pts[i][0] = other.m_circle_pts[i][0];
        m_circle_pts[i][1] = other.m_circle_pts[i][1];
    }
    m_was_split = other.m_was_split;
    // Each result is added as a copy, so the two stores' lists can change independently.
    for (LcOaGeometryResult *const *r = other.m_results.Begin(); r != other.m_results.End(); ++r)
        m_results.PushBackCopy(**r);
}

// Drops open builders and meshes without output (a store destroyed before
// End, or begun again without End).
void LcOaGeometryImpl::ClearBuilders()
{
    // Each builder is ended while the mesh it was begun on still exists, and is deleted before
    // that mesh. End is called here directly, not through EndTriBuilder and its siblings, because
    // those would output the mesh.
    if (m_tri_builder)
        m_tri_builder->End(0);
    if (m_line_builder)
        m_line_builder->End(0);
    if (m_point_builder)
        m_point_builder->End(0);
    if (m_snap_builder)
        m_snap_builder->End(0);
    delete m_tri_builder;
    DeleteMesh(m_tri_mesh);
    delete m_line_builder;
    DeleteMesh(m_line_mesh);
    delete m_point_builder;
    DeleteMesh(m_point_mesh);
    delete m_snap_builder;
    DeleteMesh(m_snap_mesh);
    // The builder pointers must be nulled, since their deletes leave them dangling and the rest of
    // the class takes a non-null pointer to mean an open builder.
    m_tri_builder = nullptr;
    m_tri_mesh = nullptr;
    m_line_builder = nullptr;
    m_line_mesh = nullptr;
    m_point_builder = nullptr;
    m_point_mesh = nullptr;
    m_snap_builder = nullptr;
    m_snap_mesh = nullptr;
}

// Puts every option back to its default, so options have to be set after this call. It does not
// touch m_results, the current transform or the transform stack: results already held remain, and
// a transform set earlier still applies.
void LcOaGeometryImpl::Begin()
{
    // A box with its minimum above its maximum on each axis counts as empty. While it stays so,
    // the builders are begun without a box; a caller who knows the extent sets a real one before
    // the first builder opens.
    m_bounding_box = LcLBox3f(LcLPos3f(1.0, 1.0, 1.0), LcLPos3f(0.0, 0.0, 0.0));
    m_crease_angle = 0.5;
    m_auto_solid = 1;
    m_correct_orientation = 1;
    m_indexed_aliases = 0;
    m_priority_scale = 1.0;
    m_shape_flags = 0;
    m_split_threshold = s_split_threshold;
    m_spatial_split_threshold = s_spatial_split_threshold;
    m_merge_threshold = s_merge_threshold;
    m_recenter = 1;
    m_recenter_threshold = 0.0;
    m_faceting_factor = 1.0;
    m_max_facet_deviation = 0.0;
    m_coord_tolerance = 0.0;
    m_exterior_faceting = 0;
    m_tk3_output = 0;
    ClearBuilders();
    FreeTessellator();
    m_expected_points = 0;
    m_tri_index_base = 0;
    m_line_index_base = 0;
    m_seq_count = 0;
    m_accum_count = 0;
    m_was_split = 0;
    // Counts for one item, from this Begin to its End. A count left over from the item before
    // would make End throw away good geometry.
    m_non_finite = 0;
    m_unusable_normals = 0;
    m_circle_valid = 0;
    m_surface = nullptr;
    m_surface_sense = 1;
}

// Closes the item in one of two ways: with a bad position seen, everything is dropped; otherwise
// each open builder puts out its mesh and the results are merged.
void LcOaGeometryImpl::End()
{
    // A single bad position is enough. Placed has put the origin in its stead, so output would
    // show triangles or lines stretched to a point that was not in the input.
    if (m_non_finite) {
        LcUError::Post(LcUError::eWARNING, GetComponent(),
                       "%u positions with a coordinate that is not finite: the item is left out",
                       m_non_finite);
        ClearBuilders();
        FreeTessellator();
        m_private->m_stack.clear();
        // This empties the whole list, including results added through Geometry and meshes already
        // put out when the vertex properties changed midway.
        m_results.Clear();
        return;
    }
    EndTriBuilder();
    EndLineBuilder();
    EndPointBuilder();
    EndSnapPointBuilder();
    FreeTessellator();
    // Drops pushes that had no matching pop, so they cannot be popped in the next item. The
    // transform in force is not restored by this.
    m_private->m_stack.clear();
    // Has to come last, after the four builders have put out their meshes.
    MergeResults();
}

// ---------------------------------------------------------------------------
// Attributes and transforms

unsigned LcOaGeometryImpl::PackColor(double r, double g, double b, double a)
{
    // Red goes in the top byte and alpha in the lowest: (1, 0.5, 0, 1) gives 0xFF7F00FF. ColorByte
    // returns unsigned, so shifting 255 by 24 bits does not overflow a signed int.
    return ColorByte(r) << 24 | ColorByte(g) << 16 | ColorByte(b) << 8 | ColorByte(a);
}

void LcOaGeometryImpl::Color(double r, double g, double b, double a)
{
    m_color = PackColor(r, g, b, a);
}

void LcOaGeometryImpl::Normal(const LcLUnitVec3f &n)
{
    // A normal of no length or with a coordinate that is not finite says
    // nothing of the surface (mesh files carry them for faces they could
    // not orient): the triangles it comes with get computed normals.
    const double length2 = n.Vec().Dot(n.Vec());
    // The finite test is needed beside the length test, as NaN compares false with the limit. The
    // limit is on the square, so it stands for a length of one millionth. An unusable normal is
    // only counted here and still becomes the current one.
    if (!std::isfinite(length2) || length2 < kMinNormalLength2)
        ++m_unusable_normals;
    if (!m_transform.IsVecTransformed()) {
        m_normal = n;
        return;
    }
    // The normal is transformed now, but a position when its vertex arrives. A transform changed
    // between the two calls therefore affects the position alone; set the transform before the
    // normal.
    m_normal = LcLUnitVec3f(n.Vec() * m_transform);
}

void LcOaGeometryImpl::PushTransform()
{
    // The current transform stays in force after the push; what follows changes it, and
    // PopTransform brings this copy back.
    m_private->m_stack.push_back(m_transform);
}

void LcOaGeometryImpl::PopTransform()
{
    // A pop without a push leaves the transform as it is; back() on an empty vector would be
    // undefined.
    if (m_private->m_stack.empty())
        return;
    m_transform = m_private->m_stack.back();
    m_private->m_stack.pop_back();
}

// ---------------------------------------------------------------------------
// Builders

void LcOaGeometryImpl::BeginMesh(unsigned vertexProps, int expectedPoints)
{
    // Set first, because BeginTriBuilder passes it on, as do the line and point builders that open
    // later on demand.
    m_expected_points = expectedPoints;
    // With the same vertex properties the open mesh is continued. The caller still counts its
    // indices from 0, so the base moves to the next free one: with 10 vertices in the builder, the
    // caller's index 2 becomes 12.
    if (m_tri_builder && vertexProps == m_vertex_props) {
        m_tri_builder->SetIndexAliases(m_indexed_aliases);
        m_tri_index_base = m_tri_builder->GetNextIndex();
    } else {
        // Also closes and puts out a mesh with other properties, as one mesh holds one set of
        // them.
        BeginTriBuilder();
        m_tri_builder->SetIndexAliases(m_indexed_aliases);
    }
    // A line builder is continued or closed here but not opened; the first line or line vertex
    // does that, so a mesh without lines costs nothing.
    if (m_line_builder) {
        if (vertexProps == m_vertex_props) {
            m_line_builder->SetIndexAliases(m_indexed_aliases);
            m_line_index_base = m_line_builder->GetNextIndex();
        } else {
            EndLineBuilder();
        }
    }
    // Points are added without indices and need no base, so their builders are touched just when
    // the properties change.
    if (vertexProps != m_vertex_props) {
        EndPointBuilder();
        EndSnapPointBuilder();
    }
    // Must not move up: the tests above compare with the old set, and the builders closed above
    // hold vertices of that set.
    m_vertex_props = vertexProps;
    // Starts a new strip, fan or line strip, and forgets corners of an unfinished triangle or
    // line.
    m_seq_count = 0;
    m_accum_count = 0;
    // Vertices that arrive before the first Color or Normal call get these: a colour with all four
    // bytes zero and a normal along +y.
    m_color = 0;
    m_normal = LcLUnitVec3f(0.0, 1.0, 0.0);
    m_tex_coord = LcLVec2f(0.0, 0.0);
    m_circle_valid = 0;
}

void LcOaGeometryImpl::BeginTriBuilder()
{
    EndTriBuilder();
    m_tri_mesh = new LcOgTriMesh;
    m_tri_builder = new LcOgTriMeshBuilder(m_coord_tolerance);
    if (!m_bounding_box.IsEmpty())
        m_tri_builder->Begin(m_tri_mesh, m_bounding_box, m_expected_points);
    else
        m_tri_builder->Begin(m_tri_mesh, m_expected_points);
    m_tri_index_base = 0;
}

void LcOaGeometryImpl::EndTriBuilder()
{
    // Makes the call harmless when nothing is open, so BeginTriBuilder, Mesh and End can make it
    // without a test.
    if (!m_tri_builder)
        return;
    // The arrays are cut to their size: the mesh is held through every
    // stage of its output, so the room left from growing would be too.
    m_tri_builder->End(1);
    delete m_tri_builder;
    m_tri_builder = nullptr;
    if (m_tri_mesh) {
        // Works on the mesh held in m_tri_mesh, so the delete has to follow it.
        OutputTriMesh();
        DeleteMesh(m_tri_mesh);
        m_tri_mesh = nullptr;
    }
}

void LcOaGeometryImpl::BeginLineBuilder()
{
    EndLineBuilder();
    m_line_mesh = new ZugLineMesh;
    m_line_builder = new ZugLineMeshBuilder(m_coord_tolerance);
    if (!m_bounding_box.IsEmpty())
        m_line_builder->Begin(m_line_mesh, m_bounding_box, m_expected_points);
    else
        m_line_builder->Begin(m_line_mesh, m_expected_points);
    m_line_index_base = 0;
    // Set here as well as in BeginMesh, because this builder can open long after BeginMesh has
    // run.
    m_line_builder->SetIndexAliases(m_indexed_aliases);
}

void LcOaGeometryImpl::EndLineBuilder()
{
    if (!m_line_builder)
        return;
    m_line_builder->End(0);
    delete m_line_builder;
    m_line_builder = nullptr;
    if (m_line_mesh) {
        OutputLineMesh();
        DeleteMesh(m_line_mesh);
        m_line_mesh = nullptr;
    }
}

void LcOaGeometryImpl::BeginPointBuilder()
{
    EndPointBuilder();
    m_point_mesh = new LcOgPointMesh;
    m_point_builder = new LcOgPointMeshBuilder(m_coord_tolerance);
    if (!m_bounding_box.IsEmpty())
        m_point_builder->Begin(m_point_mesh, m_bounding_box, m_expected_points);
    else
        m_point_builder->Begin(m_point_mesh, m_expected_points);
}

void LcOaGeometryImpl::EndPointBuilder()
{
    if (!m_point_builder)
        return;
    m_point_builder->End(0);
    delete m_point_builder;
    m_point_builder = nullptr;
    if (m_point_mesh) {
        // The second argument tells the two kinds of point mesh apart: 0 for points, 1 for snap
        // points.
        OutputPointMesh(m_point_mesh, 0);
        DeleteMesh(m_point_mesh);
        m_point_mesh = nullptr;
    }
}

// Snap points get a builder and mesh of their own, so an item can hold both kinds without mixing
// them.
void LcOaGeometryImpl::BeginSnapPointBuilder()
{
    EndSnapPointBuilder();
    m_snap_mesh = new LcOgPointMesh;
    m_snap_builder = new LcOgPointMeshBuilder(m_coord_tolerance);
    if (!m_bounding_box.IsEmpty())
        m_snap_builder->Begin(m_snap_mesh, m_bounding_box, m_expected_points);
    else
        m_snap_builder->Begin(m_snap_mesh, m_expected_points);
}

void LcOaGeometryImpl::EndSnapPointBuilder()
{
    if (!m_snap_builder)
        return;
    m_snap_builder->End(0);
    delete m_snap_builder;
    m_snap_builder = nullptr;
    if (m_snap_mesh) {
        OutputPointMesh(m_snap_mesh, 1);
        DeleteMesh(m_snap_mesh);
        m_snap_mesh = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Accumulator

void LcOaGeometryImpl::AccumAttributes(Slot *slot)
{
    // Members for properties not in use keep old values in the slot. That does no harm, as the
    // SetLast... methods test the same bits before reading them.
    if (m_vertex_props & eNORMALS)
        slot->m_normal = m_normal;
    if (m_vertex_props & eCOLORS)
        slot->m_color = m_color;
    if (m_vertex_props & eTEXCOORDS)
        slot->m_tex_coord = m_tex_coord;
}

LcLPos3f LcOaGeometryImpl::Placed(const LcLPos3f &p)
{
    const LcLPos3f q = p * m_transform;
    // Checked after the transform, since finite input can still overflow in the product or meet a
    // transform that is not finite itself.
    if (std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2]))
        return q;
    // The origin keeps NaN and infinity out of the builders; this count is what makes End drop the
    // item.
    ++m_non_finite;
    return LcLPos3f(0.0, 0.0, 0.0);
}

void LcOaGeometryImpl::AccumVertex(const LcLPos3f &p)
{
    // The attributes are those current at this moment, so they must be set before the vertex. The
    // Step methods bring m_accum_count back once it reaches 3, or 2 for lines, so a fourth slot is
    // not written.
    Slot &slot = m_slots[m_accum_count];
    AccumAttributes(&slot);
    slot.m_pos = Placed(p);
    ++m_accum_count;
}

void LcOaGeometryImpl::AccumIndex(int i)
{
    Slot &slot = m_slots[m_accum_count];
    AccumAttributes(&slot);
    // Stored as the caller gave it; the index base is added on emission. No transform applies
    // here, as IndexedVertex has already placed the position.
    slot.m_index = i;
    ++m_accum_count;
}

// Applies to the triangle added last, so it must directly follow AddTriangle, with the slots in
// the same order. The callers have checked that the builder exists.
void LcOaGeometryImpl::SetLastTriangleAttributes(int a, int b, int c)
{
    if (m_vertex_props & eNORMALS)
        m_tri_builder->SetNormals(m_slots[a].m_normal, m_slots[b].m_normal, m_slots[c].m_normal);
    if (m_vertex_props & eCOLORS)
        m_tri_builder->SetColors(m_slots[a].m_color, m_slots[b].m_color, m_slots[c].m_color);
    if (m_vertex_props & eTEXCOORDS)
        m_tri_builder->SetTexCoords(m_slots[a].m_tex_coord, m_slots[b].m_tex_coord, m_slots[c].m_tex_coord);
}

void LcOaGeometryImpl::AddLastTriangle(int a, int b, int c)
{
    // Triangles need a BeginMesh before them and are dropped without one, whereas a line opens its
    // own builder.
    if (!m_tri_builder)
        return;
    m_tri_builder->AddTriangle(m_slots[a].m_pos, m_slots[b].m_pos, m_slots[c].m_pos);
    SetLastTriangleAttributes(a, b, c);
}

void LcOaGeometryImpl::AddLastIndexedTriangle(int a, int b, int c)
{
    if (!m_tri_builder)
        return;
    m_tri_builder->AddTriangle(m_slots[a].m_index + m_tri_index_base, m_slots[b].m_index + m_tri_index_base,
                               m_slots[c].m_index + m_tri_index_base);
    SetLastTriangleAttributes(a, b, c);
}

void LcOaGeometryImpl::SetLastLineAttributes(int a, int b)
{
    if (m_vertex_props & eNORMALS)
        m_line_builder->SetNormals(m_slots[a].m_normal, m_slots[b].m_normal);
    if (m_vertex_props & eCOLORS)
        m_line_builder->SetColors(m_slots[a].m_color, m_slots[b].m_color);
    if (m_vertex_props & eTEXCOORDS)
        m_line_builder->SetTexCoords(m_slots[a].m_tex_coord, m_slots[b].m_tex_coord);
}

void LcOaGeometryImpl::AddLastLine(int a, int b)
{
    if (!m_line_builder)
        BeginLineBuilder();
    m_line_builder->AddLine(m_slots[a].m_pos, m_slots[b].m_pos);
    SetLastLineAttributes(a, b);
}

void LcOaGeometryImpl::AddLastIndexedLine(int a, int b)
{
    if (!m_line_builder)
        BeginLineBuilder();
    // Lines have their own base, as their vertices are numbered apart from those of the triangles.
    m_line_builder->AddLine(m_slots[a].m_index + m_line_index_base, m_slots[b].m_index + m_line_index_base);
    SetLastLineAttributes(a, b);
}

// The emission rules, after a corner was accumulated.
void LcOaGeometryImpl::TriangleStep(int indexed)
{
    if (m_accum_count < 3)
        return;
    // Resets the count alone; the slots keep their contents, which the calls below still read.
    m_accum_count = 0;
    if (indexed)
        AddLastIndexedTriangle(0, 1, 2);
    else
        AddLastTriangle(0, 1, 2);
}

void LcOaGeometryImpl::StripStep(int indexed)
{
    // The next corner then overwrites slot 0, the oldest. For corners v0 to v4 the triangles are
    // (v0, v1, v2), then (v1, v3, v2) with v3 in slot 0, then (v3, v4, v2) with v4 in slot 1: all
    // wind the same way.
    if (m_accum_count == 3)
        m_accum_count = 0;
    const int s = m_seq_count;
    if (s < 3)
        return;
    // Slots are reused cyclically; the two orders keep the strip's
    // alternating winding.
    const int a = (s % 2 == 0) ? 1 : 0;
    const int b = (s % 2 == 0) ? 0 : 1;
    if (indexed)
        AddLastIndexedTriangle(a, b, 2);
    else
        AddLastTriangle(a, b, 2);
}

void LcOaGeometryImpl::FanStep(int indexed)
{
    // Goes back to 1 and not 0, so the centre in slot 0 is not overwritten. For v0 to v4 the
    // triangles are (v0, v1, v2), (v0, v2, v3) and (v0, v3, v4).
    if (m_accum_count == 3)
        m_accum_count = 1;
    const int s = m_seq_count;
    if (s < 3)
        return;
    // Slot 0 holds the centre; the last two corners alternate between
    // slots 1 and 2.
    const int b = 2 - s % 2;
    const int c = 1 + s % 2;
    if (indexed)
        AddLastIndexedTriangle(0, b, c);
    else
        AddLastTriangle(0, b, c);
}

void LcOaGeometryImpl::LineStep(int indexed)
{
    if (m_accum_count < 2)
        return;
    m_accum_count = 0;
    if (indexed)
        AddLastIndexedLine(0, 1);
    else
        AddLastLine(0, 1);
}

void LcOaGeometryImpl::LineStripStep(int indexed)
{
    if (m_accum_count == 2)
        m_accum_count = 0;
    const int s = m_seq_count;
    if (s < 2)
        return;
    // Picks the slot just written, so each segment runs from the newest corner to the one before:
    // v0, v1, v2 give (v1, v0) and then (v2, v1).
    const int a = (s % 2 == 0) ? 1 : 0;
    if (indexed)
        AddLastIndexedLine(a, 1 - a);
    else
        AddLastLine(a, 1 - a);
}

// ---------------------------------------------------------------------------
// Vertex input

int LcOaGeometryImpl::IndexedVertex(const LcLPos3f &p)
{
    if (!m_tri_builder)
        return -1;
    const int k = m_tri_builder->AddVertex(Placed(p));
    // Given relative to the current BeginMesh, ready for TriangleIndex, which adds the base again:
    // with base 10, the builder's 12 is returned as 2. Callers must check for -1, which means no
    // builder or a vertex the builder refused.
    return k < 0 ? -1 : k - m_tri_index_base;
}

int LcOaGeometryImpl::IndexedLineVertex(const LcLPos3f &p)
{
    if (!m_line_builder)
        BeginLineBuilder();
    const int k = m_line_builder->AddVertex(Placed(p));
    // Meant for LineIndex and LineStripIndex; an index from IndexedVertex belongs to another mesh
    // and must not be mixed with these.
    return k < 0 ? -1 : k - m_line_index_base;
}

void LcOaGeometryImpl::TriangleVertex(const LcLPos3f &p)
{
    AccumVertex(p);
    TriangleStep(0);
}

void LcOaGeometryImpl::TriangleIndex(int i)
{
    AccumIndex(i);
    TriangleStep(1);
}

void LcOaGeometryImpl::TriStripVertex(const LcLPos3f &p)
{
    // Counted before the step, which expects the corner just added to be included: the third one
    // makes the first triangle.
    ++m_seq_count;
    AccumVertex(p);
    StripStep(0);
}

void LcOaGeometryImpl::TriStripIndex(int i)
{
    ++m_seq_count;
    AccumIndex(i);
    StripStep(1);
}

void LcOaGeometryImpl::TriFanVertex(const LcLPos3f &p)
{
    ++m_seq_count;
    AccumVertex(p);
    FanStep(0);
}

void LcOaGeometryImpl::TriFanIndex(int i)
{
    ++m_seq_count;
    AccumIndex(i);
    FanStep(1);
}

void LcOaGeometryImpl::LineVertex(const LcLPos3f &p)
{
    AccumVertex(p);
    LineStep(0);
}

void LcOaGeometryImpl::LineIndex(int i)
{
    AccumIndex(i);
    LineStep(1);
}

void LcOaGeometryImpl::LineStripVertex(const LcLPos3f &p)
{
    ++m_seq_count;
    AccumVertex(p);
    LineStripStep(0);
}

void LcOaGeometryImpl::LineStripIndex(int i)
{
    ++m_seq_count;
    AccumIndex(i);
    LineStripStep(1);
}

void LcOaGeometryImpl::AddPoint(const LcLPos3f &p, int snap)
{
    // The test looks at the builder of the wanted kind alone, so an open point builder does not
    // stop a snap builder from being opened.
    if (snap ? !m_snap_builder : !m_point_builder) {
        if (snap)
            BeginSnapPointBuilder();
        else
            BeginPointBuilder();
    }
    LcOgPointMeshBuilder *builder = snap ? m_snap_builder : m_point_builder;
    // A point is complete in itself, so it goes straight to the builder without the slots. The
    // attributes must follow it, as they apply to the point added last.
    builder->AddPoint(Placed(p));
    if (m_vertex_props & eNORMALS)
        builder->SetNormal(m_normal);
    if (m_vertex_props & eCOLORS)
        builder->SetColor(m_color);
    if (m_vertex_props & eTEXCOORDS)
        builder->SetTexCoord(m_tex_coord);
}

void LcOaGeometryImpl::Point(const LcLPos3f &p)
{
    AddPoint(p, 0);
}
void LcOaGeometryImpl::SnapPoint(const LcLPos3f &p)
{
    AddPoint(p, 1);
}

// ---------------------------------------------------------------------------
// Ready-made input

void LcOaGeometryImpl::SetupForMesh(const LcOgEntityMesh *mesh)
{
    // Replaces the current set with what the mesh has arrays for. The next BeginMesh compares with
    // this set, not with the one it was given before.
    m_vertex_props = 0;
    if (mesh->GetNormal3f())
        m_vertex_props |= eNORMALS;
    if (mesh->GetTexCoord2f())
        m_vertex_props |= eTEXCOORDS;
    if (mesh->GetColor4b())
        m_vertex_props |= eCOLORS;
}

void LcOaGeometryImpl::Mesh(const LcOgTriMesh *mesh)
{
    if (!mesh)
        return;
    // Closed before SetupForMesh changes the vertex properties, so triangles collected so far are
    // put out under their own set; it also frees m_tri_mesh for the copy.
    EndTriBuilder();
    SetupForMesh(mesh);
    // Output works on a copy, so the caller's mesh is left unchanged and stays the caller's.
    m_tri_mesh = new LcOgTriMesh(*mesh);
    OutputTriMesh();
    DeleteMesh(m_tri_mesh);
    m_tri_mesh = nullptr;
}

void LcOaGeometryImpl::Mesh(const ZugLineMesh *mesh)
{
    if (!mesh)
        return;
    EndLineBuilder();
    SetupForMesh(mesh);
    m_line_mesh = new ZugLineMesh(*mesh);
    OutputLineMesh();
    DeleteMesh(m_line_mesh);
    m_line_mesh = nullptr;
}

void LcOaGeometryImpl::Mesh(const LcOgPointMesh *mesh)
{
    if (!mesh)
        return;
    EndPointBuilder();
    SetupForMesh(mesh);
    // A local copy is enough, as OutputPointMesh takes the mesh as an argument and not from a
    // member.
    LcOgPointMesh copy(*mesh);
    OutputPointMesh(&copy, 0);
}

void LcOaGeometryImpl::SnapMesh(const LcOgPointMesh *mesh)
{
    if (!mesh)
        return;
    EndSnapPointBuilder();
    SetupForMesh(mesh);
    LcOgPointMesh copy(*mesh);
    OutputPointMesh(&copy, 1);
}

void LcOaGeometryImpl::Geometry(const LcOaGeometryResult &result)
{
    m_results.PushBackCopy(result);
}

void LcOaGeometryImpl::Geometry(LcOaGeometryResult *result)
{
    // Takes ownership in either case: the list keeps the result, or it is deleted here when the
    // list does not accept it. The caller must not use or delete it afterwards. Null is ignored.
    if (result && !m_results.PushBackOwn(result))
        delete result;
}

void LcOaGeometryImpl::Geometry(ZuglGeometry *g, const LcLVec3f &offset)
{
    if (!g)
        return;
    // The result takes its triangle count and box from the geometry, and the priority scale and
    // shape flags in force now, so those must be set before this call. eCLEARED_FLAG is masked out
    // and does not reach the result.
    Geometry(new LcOaGeometryResult(g, offset, (int)g->GetTris(), g->GetBoundingBox(), m_priority_scale,
                                    m_shape_flags & ~eCLEARED_FLAG));
}

void LcOaGeometryImpl::Geometry(ZuglGeometry *g, const LcLVec3f &offset, unsigned checksum)
{
    if (!g)
        return;
    // As above, but with a checksum supplied by the caller.
    Geometry(new LcOaGeometryResult(g, offset, (int)g->GetTris(), g->GetBoundingBox(), m_priority_scale,
                                    m_shape_flags & ~eCLEARED_FLAG, checksum));
}
