// LcOgEntityMeshBuilder: fills an entity mesh incrementally from positions
// or point indices, merging positions within a tolerance through a point
// dictionary that lives from Begin to End.
//
// With index aliases on, AddVertex hands out alias indices (each merged
// through the dictionary) and corners given by index are looked up through
// the alias list; an alias out of range becomes point -1, which the mesh
// kind's Init then drops. The entity and vertex arrays grow by doubling from
// 1024 elements. The mesh kinds' builders add their entities through the
// protected members.
#pragma once

#include "box/LcLBox3f.h"
#include "container/LcUInt32Vector.h"
#include "mesh/LcOgEntityMesh.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"

class LcUComponent;
class LcOgPointDict;

class LcOgEntityMeshBuilder
{
public:
    explicit LcOgEntityMeshBuilder(double tolerance = 0.0) : m_tolerance(tolerance) {}
    // A copy takes the settings (tolerance, alias switch), not a build in
    // progress: the point dictionary belongs to one builder only.
    LcOgEntityMeshBuilder(const LcOgEntityMeshBuilder &other)
        : m_index_aliases(other.m_index_aliases), m_tolerance(other.m_tolerance)
    {}
    LcOgEntityMeshBuilder &operator=(const LcOgEntityMeshBuilder &other)
    {
        m_index_aliases = other.m_index_aliases;
        m_tolerance = other.m_tolerance;
        return *this;
    }
    ~LcOgEntityMeshBuilder();

    // Component "LcOgEntityMeshBuilder"; starts "LcOgEntityMesh".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Starts filling `mesh`. Returns 1, or 0 when an array could not be made.
    int Begin(LcOgEntityMesh *mesh, int pointCapacity);
    int Begin(LcOgEntityMesh *mesh, const LcLBox3f &box, int pointCapacity);

    int IsIndexAliases() const { return m_index_aliases; }
    void SetIndexAliases(int on) { m_index_aliases = on; }
    double GetTolerance() const { return m_tolerance; }

    // Aliases: their number; else the number of points so far.
    int GetNextIndex() const;
    // Aliases: the point of alias i (-1 out of range); else i.
    int GetPointIndex(int i) const;
    // Aliases: merges p and returns its alias; else appends p unmerged and
    // returns its point index. -1 when the point cannot be stored.
    int AddVertex(const LcLPos3f &p);

protected:
    // Adds a corner at p (merged) or at point / alias i.
    void AddEntityCorner(const LcLPos3f &p);
    void AddEntityCorner(int i);
    // Attribute of vertex (vertex counter + offset); the array is created on
    // first use. Offsets that name no vertex are ignored.
    void SetNormal(const LcLUnitVec3f &n, int offset);
    void SetTexCoord(const LcLVec2f &t, int offset);
    void SetColor(unsigned c, int offset);
    // Makes an entity of the last `dimension` corners.
    void AddEntity();
    // Takes the point count from the dictionary and deletes it; with
    // `exact`, arrays are reallocated to their counts, else only sized.
    void End(int exact);
    int GetNextVertexIndex() const { return m_next_vertex; }
    LcOgEntityMesh *GetBuildMesh() const { return m_mesh; }
    void SetBuildMesh(LcOgEntityMesh *mesh) { m_mesh = mesh; }
    int GetNumEntitiesWritten() const { return m_num_entities; }

private:
    void AddRemappedEntityCorner(int point);
    // Doubles a per-vertex attribute array with the vertex array.
    int GrowVertexArrays(int n);

    LcOgEntityMesh *m_mesh = nullptr;
    int m_index_aliases = 0;
    LcUInt32Vector m_aliases;
    int m_num_entities = 0;
    int *m_ecorners = nullptr;
    int m_next_vertex = 0;
    int *m_vindex = nullptr;
    LcOgPointDict *m_dict = nullptr;
    double m_tolerance = 0.0;
};
