// LcOaGeometryImpl: the geometry store. It turns an immediate-mode stream of
// drawing commands — vertices, strips, fans, lines, points, indexed meshes,
// polygons with holes, analytic shapes, parametric surfaces and B-rep
// shells — into a list of ready-to-draw geometry results.
//
// Input is gathered in up to four geometry-library mesh builders (triangles,
// lines, points, snap points). A mesh is handed on when the vertex-attribute
// mask changes, when a ready-made mesh of its kind arrives and at End: it is
// cleaned (duplicates removed, normals generated), re-centred on its box,
// split by connectivity and by planes while it is large, and written as
// strip sets of the drawing layer. At End the small results are merged into
// fewer, larger ones.
//
// Corners pass through three fixed accumulator slots, so feeding vertices
// allocates nothing per vertex; strips and fans reuse the slots cyclically.
// Positions and normals are transformed when they are given, not later.
#pragma once

#include "box/LcLBox3f.h"
#include "brep/LcOgTriangularPrimitives.h"
#include "container/LcUOwnPtrVector.h"
#include "container/LcUPtrVector.h"
#include "geometry/LcOaGeometryResult.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"
#include "vector/LcLVec3f.h"

class LcOgEntityMesh;
class LcOgPointMesh;
class LcOgPointMeshBuilder;
class LcOgShell;
class LcOgTriMesh;
class LcOgTriMeshBuilder;
class LcUComponent;
class ZugLineMesh;
class ZugLineMeshBuilder;
class ZuglGeometry;
struct LcOaGeometryImplPrivate;

class LcOaGeometryImpl final : public LcOgTriangularPrimitives
{
public:
    // Vertex-attribute mask bits.
    enum : unsigned
    {
        eNORMALS = 0x1,
        eCOLORS = 0x2,
        eTEXCOORDS = 0x4
    };
    // Shape flags the store interprets.
    enum : unsigned
    {
        eSOLID_FLAG = 0x2,
        eCLEARED_FLAG = 0x4,
        eREVERSE_NORMALS_FLAG = 0x10
    };

    // Counted start of the store and of the mesh, strip and registry
    // components it uses; the first start reads the three thresholds from
    // the registry section "Performance".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    LcOaGeometryImpl();
    // Copies options, attributes, transform, circle table and results (the
    // copies share their geometry references); no open builders and an
    // empty transform stack.
    LcOaGeometryImpl(const LcOaGeometryImpl &other);
    LcOaGeometryImpl &operator=(const LcOaGeometryImpl &other);
    ~LcOaGeometryImpl();

    // Sets every option to its default and forgets all input state.
    void Begin();
    // Outputs the open meshes, frees the tessellator, merges small results
    // and hands unpaged results to the scratch page file. When a position
    // given since Begin had a coordinate that is not finite, nothing is
    // output: the item is left out and a warning says so.
    void End();
    unsigned GetNonFiniteCount() const { return m_non_finite; }
    LcUOwnPtrVector<LcOaGeometryResult> &GetResult() { return m_results; }
    const LcUOwnPtrVector<LcOaGeometryResult> &GetResult() const { return m_results; }
    int WasSplit() const { return m_was_split; }

    // Options (defaults set by Begin).
    void BoundingBox(const LcLBox3f &box) { m_bounding_box = box; }
    void CreaseAngle(double a) { m_crease_angle = a; }
    void AutoSolidDetection(int on) { m_auto_solid = on; }
    void CorrectGenNormalOrientation(int on) { m_correct_orientation = on; }
    void IndexedVertexAliases(int on) { m_indexed_aliases = on; }
    void PriorityScale(double s) { m_priority_scale = s; }
    void ShapeFlags(unsigned f) { m_shape_flags = f; }
    void SplitThreshold(int n) { m_split_threshold = n; }
    void SpatialSplitThreshold(int n) { m_spatial_split_threshold = n; }
    void MergeThreshold(int n) { m_merge_threshold = n; }
    void Recenter(int on) { m_recenter = on; }
    void RecenterThreshold(double t) { m_recenter_threshold = t; }
    void FacetingFactor(double f) { m_faceting_factor = f; }
    void MaxFacetDeviation(double d) { m_max_facet_deviation = d; }
    void CoordTolerance(double t) { m_coord_tolerance = t; }
    void ExteriorFaceting(int on) { m_exterior_faceting = on; }
    void MakeTK3CompatibleOutput(int on) { m_tk3_output = on; }

    // The process-wide threshold defaults (from the registry after the
    // first Initialise).
    static int DefaultSplitThreshold();
    static int DefaultSpatialSplitThreshold();
    static int DefaultMergeThreshold();

    // Current attributes.
    void Color(unsigned packed) { m_color = packed; }
    // Each component is clamped to 0..1 (NaN counts as 0) and becomes the
    // byte c × 255 truncated toward zero; packed 0xRRGGBBAA.
    void Color(double r, double g, double b, double a);
    static unsigned PackColor(double r, double g, double b, double a);
    unsigned GetColor() const { return m_color; }
    // Stored unchanged under an identity or translation, else transformed
    // as a direction and normalised. A normal of no length or not finite
    // makes the triangle mesh it is given for get computed normals, as if
    // it had been given none.
    void Normal(const LcLUnitVec3f &n);
    const LcLUnitVec3f &GetNormal() const { return m_normal; }
    void TexCoord(const LcLVec2f &t) { m_tex_coord = t; }
    unsigned GetVertexProps() const { return m_vertex_props; }

    // Transform state.
    void SetTransform() { m_transform.MakeIdentity(); }
    void SetTransform(const LcLVec3f &v) { m_transform.MakeTranslation(v); }
    void SetTransform(const LcLTransform3f &t) { m_transform = t; }
    void MultTransform(const LcLVec3f &v) { m_transform.TranslateLeft(v); }
    void MultTransform(const LcLTransform3f &t) { m_transform.MultLeft(t); }
    void PushTransform();
    // Nothing on an empty stack.
    void PopTransform();
    const LcLTransform3f &GetTransform() const { return m_transform; }

    // Mesh bracket: opens (or keeps, with an unchanged mask) the triangle
    // builder; expectedPoints is the initial capacity of builders opened
    // from now on (0: the builder's own).
    void BeginMesh(unsigned vertexProps, int expectedPoints);
    void BeginIndexedMesh(unsigned vertexProps, int expectedPoints)
    {
        BeginMesh(vertexProps, expectedPoints);
    }
    void EndMesh() {}
    // Ends the current strip, fan or line strip.
    void SeqEnd() { m_seq_count = m_accum_count = 0; }

    // Vertex input. Triangle input needs the triangle builder that BeginMesh
    // opens; without it the input is ignored.
    int IndexedVertex(const LcLPos3f &p);
    int IndexedLineVertex(const LcLPos3f &p);
    void TriangleVertex(const LcLPos3f &p);
    void TriangleIndex(int i);
    void TriStripVertex(const LcLPos3f &p);
    void TriStripIndex(int i);
    void TriFanVertex(const LcLPos3f &p);
    void TriFanIndex(int i);
    void ConvexPolyVertex(const LcLPos3f &p) { TriFanVertex(p); }
    void ConvexPolyIndex(int i) { TriFanIndex(i); }
    void LineVertex(const LcLPos3f &p);
    void LineIndex(int i);
    void LineStripVertex(const LcLPos3f &p);
    void LineStripIndex(int i);
    void Point(const LcLPos3f &p);
    void SnapPoint(const LcLPos3f &p);

    // Ready-made input: the mesh is copied and output at once, and the
    // attribute mask becomes the mesh's.
    void Mesh(const LcOgTriMesh *mesh);
    void Mesh(const ZugLineMesh *mesh);
    void Mesh(const LcOgPointMesh *mesh);
    void SnapMesh(const LcOgPointMesh *mesh);
    void Geometry(const LcOaGeometryResult &result);
    void Geometry(LcOaGeometryResult *result);
    void Geometry(ZuglGeometry *g, const LcLVec3f &offset);
    void Geometry(ZuglGeometry *g, const LcLVec3f &offset, unsigned checksum);

    // Polygons, concave ones and ones with holes included, cut into
    // triangles by the GLU tessellator at EndPolygon.
    void BeginPolygon();
    void BeginPolygonContour();
    void EndPolygonContour();
    void EndPolygon();
    void PolygonVertex(const LcLPos3f &p);
    // A point already added with IndexedVertex in the current mesh; an
    // index outside the mesh's points is skipped with a warning.
    void PolygonIndex(int i);

    // Faceting: the circle-point table shared by the shapes.
    int FacetRadius(double r);
    void FacetEnd();
    int GetNumCirclePts() const { return m_num_circle_pts; }
    const double *GetCirclePt(int k) const { return m_circle_pts[k]; }

    // Analytic shapes (angles in radians).
    void Circle(const LcLPos3f &p1, const LcLPos3f &p2, const LcLPos3f &p3);
    void Circle(const LcLPos3f &centre, const LcLUnitVec3f &normal, double radius);
    void Ellipse(const LcLPos3f &centre, const LcLVec3f &axis1, const LcLVec3f &axis2, double start,
                 double end);
    void PolygonEllipse(const LcLPos3f &centre, const LcLVec3f &axis1, const LcLVec3f &axis2, double start,
                        double end);
    void Cylinder(const LcLPos3f &p1, const LcLPos3f &p2, double radius);
    void Conic(const LcLPos3f &c1, const LcLVec3f &a1, const LcLVec3f &b1, const LcLPos3f &c2,
               const LcLVec3f &a2, const LcLVec3f &b2, double start, double end);
    void Cuboid(const LcLPos3f &p, const LcLPos3f &q);
    void Sphere(const LcLPos3f &centre, double radius);

    // Receiver of faceted surfaces.
    void BeginSurface(LcOgSurface *surface, LtOgSense sense) override;
    void EndSurface() override;
    int SurfaceIndexedTriangle(const LcOgPatchVertex &a, const LcOgPatchVertex &b,
                               const LcOgPatchVertex &c) override;
    int SurfaceIndexedVertex(const LcOgPatchVertex &pv);
    // Facets a boundary-representation shell into the triangle mesh; the
    // faceting tool's negative result is returned unchanged.
    int BRepShell(LcOgShell *shell);

    // Fills a triangle mesh with the triangles of drawing-layer geometry.
    static void MakeMesh(const ZuglGeometry *geometry, LcOgTriMesh *mesh);

    // The facet deviation for a size, and for a box size.
    double GetFacetDeviation(double size) const;
    double GetFacetDeviation(const LcLVec3f &boxSize) const;

private:
    // One corner of the accumulator.
    struct Slot
    {
        LcLPos3f m_pos;
        int m_index = 0;
        LcLUnitVec3f m_normal;
        unsigned m_color = 0;
        LcLVec2f m_tex_coord;
    };

    void CopyFrom(const LcOaGeometryImpl &other);
    void ClearBuilders();
    // The transformed position, or the origin when a coordinate of it is
    // not finite: the store then counts it, and End leaves the whole item
    // out, since a box around it would be NaN or leave it out silently.
    LcLPos3f Placed(const LcLPos3f &p);

    // Accumulator and emission.
    void AccumAttributes(Slot *slot);
    void AccumVertex(const LcLPos3f &p);
    void AccumIndex(int i);
    void AddLastTriangle(int a, int b, int c);
    void AddLastIndexedTriangle(int a, int b, int c);
    void AddLastLine(int a, int b);
    void AddLastIndexedLine(int a, int b);
    void SetLastTriangleAttributes(int a, int b, int c);
    void SetLastLineAttributes(int a, int b);
    void StripStep(int indexed);
    void FanStep(int indexed);
    void TriangleStep(int indexed);
    void LineStep(int indexed);
    void LineStripStep(int indexed);
    void AddPoint(const LcLPos3f &p, int snap);
    void SetupForMesh(const LcOgEntityMesh *mesh);

    // Builders.
    void BeginTriBuilder();
    void EndTriBuilder();
    void BeginLineBuilder();
    void EndLineBuilder();
    void BeginPointBuilder();
    void EndPointBuilder();
    void BeginSnapPointBuilder();
    void EndSnapPointBuilder();

    // Output (cleaning, splitting, strips, merging).
    void OutputMesh();
    void OutputTriMesh();
    void OutputLineMesh();
    void OutputPointMesh(LcOgPointMesh *mesh, int snap);
    LcLVec3f RecenterMesh(LcOgEntityMesh *mesh, LcLBox3f *box) const;
    void OutputMeshManifoldSplit(LcOgTriMesh *mesh, int manifolds, const LcLBox3f &box,
                                 const LcLVec3f &offset);
    void OutputMeshConnectedSplit(ZugLineMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset);
    void OutputMeshSpatialSplit(LcOgTriMesh *mesh, int solid, const LcLBox3f &box, const LcLVec3f &offset);
    void OutputMeshSpatialSplit(ZugLineMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset);
    void OutputMeshSpatialSplit(LcOgPointMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset, int snap);
    void OutputMeshNoSplit(LcOgTriMesh *mesh, int solid, const LcLBox3f &box, const LcLVec3f &offset);
    void OutputMeshNoSplit(ZugLineMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset);
    void OutputMeshNoSplit(LcOgPointMesh *mesh, const LcLBox3f &box, const LcLVec3f &offset, int snap);
    void MergeResults();
    void PartitionMerge(LcOaGeometryResult **first, LcOaGeometryResult **last,
                        LcUPtrVector<LcOaGeometryResult> *out);
    void Merge(LcOaGeometryResult **first, LcOaGeometryResult **last, LcUPtrVector<LcOaGeometryResult> *out);

    // Tessellation.
    void FreeTessellator();
    static void TessBeginCB(unsigned type, void *data);
    static void TessVertexCB(void *vertex, void *data);
    static void TessCombineCB(const double coords[3], void *vertices[4], const float weights[4], void **out,
                              void *data);
    static void TessEndCB(void *data);
    static void TessErrorCB(unsigned error, void *data);

    // Faceting.
    int SetNumCirclePtsForRadius(double r);
    void SetNumCirclePts(int n);
    int IsInitFacet();
    int PrepareCircleTable(double r);
    template <class Emit>
    void ArcPositions(double start, double end, Emit &&emit);
    void SurfaceTriStripVertex(const LcOgSurface &surface, double u, double v, int normals, int texCoords);
    void SurfaceTriFanVertex(const LcOgSurface &surface, double u, double v, int normals, int texCoords);
    void SurfaceVertexAttributes(const LcOgSurface &surface, double u, double v, int normals, int texCoords);

    // Options.
    LcLBox3f m_bounding_box;
    double m_crease_angle = 0.5;
    int m_auto_solid = 1;
    int m_correct_orientation = 1;
    int m_indexed_aliases = 0;
    double m_priority_scale = 1.0;
    unsigned m_shape_flags = 0;
    int m_split_threshold = 500;
    int m_spatial_split_threshold = 1500;
    int m_merge_threshold = 250;
    int m_recenter = 1;
    double m_recenter_threshold = 0.0;
    double m_faceting_factor = 1.0;
    double m_max_facet_deviation = 0.0;
    double m_coord_tolerance = 0.0;
    int m_exterior_faceting = 0;
    int m_tk3_output = 0;

    // Attributes and transform.
    unsigned m_vertex_props = 0;
    unsigned m_color = 0;
    LcLUnitVec3f m_normal{0.0, 1.0, 0.0};
    LcLVec2f m_tex_coord{0.0, 0.0};
    LcLTransform3f m_transform;

    // Accumulator.
    Slot m_slots[3];
    int m_accum_count = 0;
    int m_seq_count = 0;

    // Builders and their meshes.
    int m_expected_points = 0;
    LcOgTriMeshBuilder *m_tri_builder = nullptr;
    LcOgTriMesh *m_tri_mesh = nullptr;
    int m_tri_index_base = 0;
    ZugLineMeshBuilder *m_line_builder = nullptr;
    ZugLineMesh *m_line_mesh = nullptr;
    int m_line_index_base = 0;
    LcOgPointMeshBuilder *m_point_builder = nullptr;
    LcOgPointMesh *m_point_mesh = nullptr;
    LcOgPointMeshBuilder *m_snap_builder = nullptr;
    LcOgPointMesh *m_snap_mesh = nullptr;

    // Results.
    LcUOwnPtrVector<LcOaGeometryResult> m_results;
    int m_was_split = 0;
    // Positions with a coordinate that is not finite since Begin.
    unsigned m_non_finite = 0;
    // Normals given for the triangle mesh being gathered that have no
    // length or are not finite: the mesh then gets computed normals.
    unsigned m_unusable_normals = 0;

    // Circle table and surface state.
    int m_num_circle_pts = 0;
    int m_circle_valid = 0;
    int m_circle_exterior = 0;
    double m_circle_pts[256][2] = {};
    LcOgSurface *m_surface = nullptr;
    LtOgSense m_surface_sense = 1;

    // Transform stack and tessellation state.
    LcOaGeometryImplPrivate *m_private;
};
