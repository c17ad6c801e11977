// LcOaGeometry: a procedural geometry node. A file reader derives from it
// and emits its geometry in Generate through the protected commands below,
// each applied to the geometry store the node is executing into; they are
// valid only while Generate runs. The node is never read back: its
// explicit form, a plain geometry node, is stored instead.
#pragma once

#include "geometry/LcOaGeometryImpl.h"
#include "geomnode/LcOaExGeometry.h"

// Lets a subclass describe its geometry as a run of commands without handling the store itself.
// Execute sets the current store, calls the subclass's Generate and clears the store again, and in
// between the protected commands pass their work to that store. The class keeps no generated
// geometry, so each Execute produces it anew. When an explicit form is asked for, a plain geometry
// node takes the place of the procedural one.
class LcOaExplicitDict;

class LcOaGeometry : public LcOaExGeometry
{
public:
    LcOaGeometry();
    ~LcOaGeometry() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Goes through the static helper that compound nodes use too, so a node met twice with one
    // dictionary yields the same explicit node.
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override { return SubClassMakeExplicit(this, dict); }
    // Runs Generate with store as the current store.
    void Execute(LcOaGeometryImpl *store) override;

    // The explicit form of a procedural node: a plain geometry node with its
    // contents, made once per node and entered in the dictionary.
    static LcOaSceneBase *SubClassMakeExplicit(LcOaExGeometry *node, LcOaExplicitDict *dict);

    static int GetClassType() { return m_class_type; }
    static int m_class_type;

protected:
    // Called by Execute once the store is set. It has to emit the complete geometry on each run
    // and cannot count on commands from an earlier one.
    virtual void Generate() = 0;

    // The settings from here to RecenterThreshold go to the store and are not remembered by the
    // node. The graph reader makes a new store for each execution, so Generate gives them again
    // every time it needs them.
    void CreaseAngle(double a) { m_store->CreaseAngle(a); }
    void AutoSolidDetection(int on) { m_store->AutoSolidDetection(on); }
    void IndexedVertexAliases(int on) { m_store->IndexedVertexAliases(on); }
    void CorrectGenNormalOrientation(int on) { m_store->CorrectGenNormalOrientation(on); }
    void PriorityScale(double s) { m_store->PriorityScale(s); }
    void ShapeFlags(unsigned f) { m_store->ShapeFlags(f); }
    void SplitThreshold(int n) { m_store->SplitThreshold(n); }
    void SpatialSplitThreshold(int n) { m_store->SpatialSplitThreshold(n); }
    void MergeThreshold(int n) { m_store->MergeThreshold(n); }
    void FacetingFactor(double f) { m_store->FacetingFactor(f); }
    void MaxFacetDeviation(double d) { m_store->MaxFacetDeviation(d); }
    void CoordTolerance(double t) { m_store->CoordTolerance(t); }
    void ExteriorFaceting(int on) { m_store->ExteriorFaceting(on); }
    void RecenterThreshold(double t) { m_store->RecenterThreshold(t); }
    // Transform state lives in the store. A compound node runs its children into one store and
    // does nothing between them, so each push should be popped before Generate returns.
    void PushTransform() { m_store->PushTransform(); }
    void PopTransform() { m_store->PopTransform(); }
    void SetTransform() { m_store->SetTransform(); }
    void SetTransform(const LcLVec3f &v) { m_store->SetTransform(v); }
    void SetTransform(const LcLTransform3f &t) { m_store->SetTransform(t); }
    void MultTransform(const LcLVec3f &v) { m_store->MultTransform(v); }
    void MultTransform(const LcLTransform3f &t) { m_store->MultTransform(t); }
    void Geometry(ZuglGeometry *g, const LcLVec3f &offset) { m_store->Geometry(g, offset); }
    void Geometry(ZuglGeometry *g, const LcLVec3f &offset, unsigned checksum)
    {
        m_store->Geometry(g, offset, checksum);
    }
    void Mesh(const LcOgTriMesh *mesh) { m_store->Mesh(mesh); }
    void Color(unsigned packed) { m_store->Color(packed); }
    void Color(double r, double g, double b, double a) { m_store->Color(r, g, b, a); }
    void Normal(const LcLUnitVec3f &n) { m_store->Normal(n); }
    void TexCoord(const LcLVec2f &t) { m_store->TexCoord(t); }
    // Begin and BeginIndexed make the same store call, so the choice between them changes nothing.
    void Begin(unsigned vertexProps, int expectedPoints) { m_store->BeginMesh(vertexProps, expectedPoints); }
    void BeginIndexed(unsigned vertexProps, int expectedPoints)
    {
        m_store->BeginMesh(vertexProps, expectedPoints);
    }
    // Ends a mesh; nothing to do, the store ends meshes itself.
    void End() {}
    // The index is the store's own, handed back unchanged; the node keeps no vertex list, so
    // Generate has to hold on to it for later index commands.
    int IndexedVertex(const LcLPos3f &p) { return m_store->IndexedVertex(p); }
    int IndexedLineVertex(const LcLPos3f &p) { return m_store->IndexedLineVertex(p); }
    void TriangleVertex(const LcLPos3f &p) { m_store->TriangleVertex(p); }
    void TriangleIndex(int i) { m_store->TriangleIndex(i); }
    void TriStripVertex(const LcLPos3f &p) { m_store->TriStripVertex(p); }
    void TriStripIndex(int i) { m_store->TriStripIndex(i); }
    void TriFanVertex(const LcLPos3f &p) { m_store->TriFanVertex(p); }
    void TriFanIndex(int i) { m_store->TriFanIndex(i); }
    // A convex polygon is sent as a fan around its first vertex: five vertices 0 to 4 give the
    // triangles 0-1-2, 0-2-3 and 0-3-4. A concave outline would be covered wrongly and belongs in
    // the polygon commands.
    void ConvexPolyVertex(const LcLPos3f &p) { m_store->TriFanVertex(p); }
    void ConvexPolyIndex(int i) { m_store->TriFanIndex(i); }
    void LineVertex(const LcLPos3f &p) { m_store->LineVertex(p); }
    void LineIndex(int i) { m_store->LineIndex(i); }
    void LineStripVertex(const LcLPos3f &p) { m_store->LineStripVertex(p); }
    void LineStripIndex(int i) { m_store->LineStripIndex(i); }
    void Point(const LcLPos3f &p) { m_store->Point(p); }
    void SnapPoint(const LcLPos3f &p) { m_store->SnapPoint(p); }
    // End forwards nothing, so this is the call that tells the store a strip, fan or line sequence
    // is over.
    void SeqEnd() { m_store->SeqEnd(); }
    void BeginPolygon() { m_store->BeginPolygon(); }
    void BeginPolygonContour() { m_store->BeginPolygonContour(); }
    void PolygonVertex(const LcLPos3f &p) { m_store->PolygonVertex(p); }
    void PolygonIndex(int i) { m_store->PolygonIndex(i); }
    void PolygonEllipse(const LcLPos3f &c, const LcLVec3f &a1, const LcLVec3f &a2, double s, double e)
    {
        m_store->PolygonEllipse(c, a1, a2, s, e);
    }
    void EndPolygonContour() { m_store->EndPolygonContour(); }
    void EndPolygon() { m_store->EndPolygon(); }
    void FacetRadius(double r) { m_store->FacetRadius(r); }
    void Circle(const LcLPos3f &c, const LcLUnitVec3f &n, double r) { m_store->Circle(c, n, r); }
    void Circle(const LcLPos3f &a, const LcLPos3f &b, const LcLPos3f &c) { m_store->Circle(a, b, c); }
    void Ellipse(const LcLPos3f &c, const LcLVec3f &a1, const LcLVec3f &a2, double s, double e)
    {
        m_store->Ellipse(c, a1, a2, s, e);
    }
    void Cylinder(const LcLPos3f &a, const LcLPos3f &b, double r) { m_store->Cylinder(a, b, r); }
    void Conic(const LcLPos3f &c1, const LcLVec3f &a1, const LcLVec3f &b1, const LcLPos3f &c2,
               const LcLVec3f &a2, const LcLVec3f &b2, double s, double e)
    {
        m_store->Conic(c1, a1, b1, c2, a2, b2, s, e);
    }
    void FacetEnd() { m_store->FacetEnd(); }

private:
    // Borrowed from the caller of Execute and not deleted here; null except while Generate runs.
    LcOaGeometryImpl *m_store = nullptr;
};
