// LcOgEntityMesh: the common storage of triangle, line and point meshes.
//
// Positions (points), corner records (vertices, each referring to a point
// and carrying per-corner attributes) and entities whose `dimension` corners
// are vertices, plus up to twenty optional property arrays addressed by
// index. Every array is a copy-on-write LcOgEntityMeshArray, so meshes,
// their fragments and copies share storage until one side writes.
//
// Entities sit on one of two doubly linked lists (active and deleted)
// threaded through the EAList array. The mesh kinds derive from this class,
// describe their own arrays in their construction and build their lists in
// their own Init. Indices are signed 32-bit with -1 for none; element
// accessors taking an index give null for an index out of range.
#pragma once

#include "box/LcLBox3f.h"
#include "mesh/LcOgEntityMeshArray.h"
#include "vector/LcLPos3f.h"
#include "vector/LcLUnitVec3f.h"
#include "vector/LcLVec2f.h"

class LcUComponent;
class LcOgEntIt;
struct LcOgEntityMeshSubData;

class LcOgEntityMesh
{
public:
    // Indices of the property arrays.
    enum
    {
        eTNORMAL = 1,     // LcLUnitVec3f per entity (triangle mesh)
        eEFRAGID = 2,     // fragment id per entity
        eTEDGEID = 3,     // three ids per entity (triangle mesh)
        eTPARTNER = 4,    // three ids per entity (triangle mesh)
        eVEQUALID = 5,    // equality id per vertex
        eVINORMAL = 6,    // normal index per vertex
        eVITEXCOORD = 7,  // texture coordinate index per vertex
        eVICOLOR = 8,     // colour index per vertex
        ePOINTTYPE = 9,   // type per point
        eNORMAL3F = 10,   // LcLUnitVec3f per vertex
        eTEXCOORD2F = 11, // LcLVec2f per vertex
        eCOLOR4B = 12,    // packed colour per vertex
        eNUM_ARRAYS = 20
    };

    // Links of one entity on the active or the deleted list.
    struct EAList
    {
        int next;
        int prev;
    };

    typedef void (*SplitMeshCB)(LcOgEntityMesh *mesh, int fragment, void *user);

    LcOgEntityMesh(const LcOgEntityMesh &other);
    LcOgEntityMesh &operator=(const LcOgEntityMesh &other)
    {
        Copy(other);
        return *this;
    }
    virtual ~LcOgEntityMesh() = default;

    // Component "LcOgEntityMesh"; also starts the vector component.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Lists. Entity indices outside the EAList array are ignored. The links
    // are made private to this mesh before they change (copies that shared
    // them keep their lists); when they cannot be written (read-only array,
    // no memory) nothing changes.
    void AddList(int i, int *head);
    void RemoveList(int i, int *head);
    void RemoveFromActiveList(int i) { RemoveList(i, &m_active_head); }
    void ReturnToActiveList(int i) { AddList(i, &m_active_head); }
    // Links j after i (j may be -1).
    void ConcatActiveList(int i, int j);
    void SetActiveList(int head) { m_active_head = head; }
    int GetFirstEntityIndex() const { return m_active_head; }
    int GetFirstDeletedIndex() const { return m_deleted_head; }

    int GetNumEntities() const { return m_num_entities; }
    int GetDimension() const { return m_dimension; }
    int GetNumVEqualId() const { return m_num_v_equal_id; }
    void SetNumVEqualId(int n) { m_num_v_equal_id = n; }
    int GetNumEFragId() const { return m_num_e_frag_id; }
    void SetNumEFragId(int n) { m_num_e_frag_id = n; }
    int GetEntityCapacity() const { return m_ecorners.GetSize(); }
    int GetVertexCapacity() const { return m_vindex.GetSize(); }
    int GetPointCapacity() const { return m_point3f.GetSize(); }

    // Arrays.
    LcOgEntityMeshArray *GetECornersArray() { return &m_ecorners; }
    LcOgEntityMeshArray *GetVIndexArray() { return &m_vindex; }
    LcOgEntityMeshArray *GetPoint3fArray() { return &m_point3f; }
    LcOgEntityMeshArray *GetEAListArray() { return &m_ealist; }
    const LcOgEntityMeshArray *GetECornersArray() const { return &m_ecorners; }
    const LcOgEntityMeshArray *GetVIndexArray() const { return &m_vindex; }
    const LcOgEntityMeshArray *GetPoint3fArray() const { return &m_point3f; }
    const LcOgEntityMeshArray *GetEAListArray() const { return &m_ealist; }
    // Property array i (0 .. 19), null outside.
    LcOgEntityMeshArray *GetArray(int i) { return (i >= 0 && i < eNUM_ARRAYS) ? &m_arrays[i] : nullptr; }
    const LcOgEntityMeshArray *GetArray(int i) const
    {
        return (i >= 0 && i < eNUM_ARRAYS) ? &m_arrays[i] : nullptr;
    }

    // Element access (null without data or for an index out of range).
    const int *GetECorners() const { return static_cast<const int *>(m_ecorners.GetValues()); }
    const int *GetECorners(int i) const { return static_cast<const int *>(m_ecorners.Get(i)); }
    const int *GetVIndex() const { return static_cast<const int *>(m_vindex.GetValues()); }
    const int *GetVIndex(int i) const { return static_cast<const int *>(m_vindex.Get(i)); }
    const LcLPos3f *GetPoint3f() const { return static_cast<const LcLPos3f *>(m_point3f.GetValues()); }
    const LcLPos3f *GetPoint3f(int i) const { return static_cast<const LcLPos3f *>(m_point3f.Get(i)); }
    const EAList *GetEAList() const { return static_cast<const EAList *>(m_ealist.GetValues()); }
    const EAList *GetEAList(int i) const { return static_cast<const EAList *>(m_ealist.Get(i)); }

    const LcLUnitVec3f *GetTNormal() const { return Values<LcLUnitVec3f>(eTNORMAL); }
    const int *GetEFragId() const { return Values<int>(eEFRAGID); }
    const int *GetVEqualId() const { return Values<int>(eVEQUALID); }
    const int *GetVINormal() const { return Values<int>(eVINORMAL); }
    const int *GetVITexCoord() const { return Values<int>(eVITEXCOORD); }
    const int *GetVIColor() const { return Values<int>(eVICOLOR); }
    const int *GetPointType() const { return Values<int>(ePOINTTYPE); }
    const LcLUnitVec3f *GetNormal3f() const { return Values<LcLUnitVec3f>(eNORMAL3F); }
    const LcLVec2f *GetTexCoord2f() const { return Values<LcLVec2f>(eTEXCOORD2F); }
    const unsigned *GetColor4b() const { return Values<unsigned>(eCOLOR4B); }

    // Writable pointers after making the buffer private; null for a
    // read-only array, an array without data or no memory.
    LcLUnitVec3f *BeginWriteTNormal() { return Write<LcLUnitVec3f>(eTNORMAL); }
    int *BeginWriteEFragId() { return Write<int>(eEFRAGID); }
    int *BeginWriteVEqualId() { return Write<int>(eVEQUALID); }
    int *BeginWriteVINormal() { return Write<int>(eVINORMAL); }
    int *BeginWriteVITexCoord() { return Write<int>(eVITEXCOORD); }
    int *BeginWriteVIColor() { return Write<int>(eVICOLOR); }
    int *BeginWritePointType() { return Write<int>(ePOINTTYPE); }
    LcLUnitVec3f *BeginWriteNormal3f() { return Write<LcLUnitVec3f>(eNORMAL3F); }
    LcLVec2f *BeginWriteTexCoord2f() { return Write<LcLVec2f>(eTEXCOORD2F); }
    unsigned *BeginWriteColor4b() { return Write<unsigned>(eCOLOR4B); }
    void EndWriteTNormal() {}
    void EndWriteEFragId() {}
    void EndWriteVEqualId() {}
    void EndWriteVINormal() {}
    void EndWriteVITexCoord() {}
    void EndWriteVIColor() {}
    void EndWritePointType() {}
    void EndWriteNormal3f() {}
    void EndWriteTexCoord2f() {}
    void EndWriteColor4b() {}

    // The first corner (0 .. dimension-1) of `entity` whose vertex refers to
    // `point`, else -1 (also for an entity out of range); a corner naming a
    // vertex outside the array matches nothing. Inline, because the point
    // lists are walked with it at every step.
    int FindWhichVertex(int entity, int point) const
    {
        const int *c = GetECorners(entity);
        if (!c)
            return -1;
        const int *vindex = GetVIndex();
        const unsigned numVertices = static_cast<unsigned>(m_vindex.GetSize());
        for (int k = 0; k < m_dimension; ++k) {
            const unsigned v = static_cast<unsigned>(c[k]);
            if (v < numVertices && vindex[v] == point)
                return k;
        }
        return -1;
    }

    // Box of the points of every corner of every active entity; the empty box
    // when there is none. Corners that refer outside the arrays are skipped.
    LcLBox3f CalcBox() const;
    // CalcBox of a fragment in the split's callback, before the callback
    // changes it. The fragment's points were boxed as it was filled; that box
    // is given where it is certain to be CalcBox's: every entity stayed
    // active, so every point is a corner's, no coordinate is not-a-number,
    // and no side of the box lies at zero on an axis with zeros of both
    // signs, so the order in which the points were met cannot choose between
    // -0 and 0. Otherwise, and for a mesh that is not such a fragment, this
    // is CalcBox.
    LcLBox3f CalcFragmentBox() const;

    LcOgEntIt GetFirstEntity();
    LcOgEntIt GetEntity(int i);

    // Reports every fragment (entities grouped by EFragId) as a mesh of this
    // kind through `cb`, in increasing fragment number. Returns 1, or 0 (with
    // a warning and no callback) when an active entity has no fragment id in
    // 0 .. NumEFragId-1 or refers to a vertex or point outside the arrays, or
    // when memory runs out.
    int SplitMesh(SplitMeshCB cb, void *user);
    // SplitMesh for a mesh not needed afterwards: every fragment is made
    // first, then this mesh's arrays are released (it is left empty, with no
    // entities), and the fragments are reported as SplitMesh reports them,
    // each finished just before its callback and freed after it, so the
    // mesh is not held beside its fragments while they are processed. The
    // fragments have the same contents as SplitMesh's. When it fails, the
    // mesh is left as SplitMesh leaves it and nothing is reported. A mesh kind
    // without fragments of its own (NewFragment), and a mesh of fewer than
    // 256 active entities a fragment, whose many small fragment meshes
    // would outweigh it, are split by SplitMesh and kept.
    int SplitMeshReleasing(SplitMeshCB cb, void *user);

    // Fills this mesh with the current fragment of the work area (called by
    // the mesh kinds inside DoSplitMeshCB on a new mesh of their kind).
    void Init(LcOgEntityMeshSubData *sub);

protected:
    LcOgEntityMesh() { Construct(0); }
    explicit LcOgEntityMesh(int dimension) { Construct(dimension); }

    void Construct(int dimension);
    // Copies the heads and counts and shares all arrays; not the dimension.
    void Copy(const LcOgEntityMesh &other);
    // Entity count := ECorners size; a fresh EAList; with `activate`, every
    // entity is pushed onto the active list (which then runs last to first).
    // Returns 0 when memory runs out.
    int Init(int activate);
    // Moves i from the active to the deleted list; nothing when the links
    // cannot be written.
    void DeleteEntity(int i);

    virtual void DoSplitMeshCB(LcOgEntityMeshSubData *sub);
    // For SplitMeshReleasing: a new, empty mesh of this kind to fill with a
    // fragment (null: the kind has none), and the work that DoSplitMeshCB
    // does on a filled fragment before its callback.
    virtual LcOgEntityMesh *NewFragment() const { return nullptr; }
    virtual void FinishFragment() {}
    // Whether every active entity's corners are certain to name vertices and
    // points of the arrays, as a split made them, so that splitting need not
    // test them. The mesh kinds say so under their callers' promise to leave
    // such fragments as they were made.
    virtual bool CornersMadeInRange() const { return false; }
    // Releases every array and empties the lists and counts; the mesh kinds
    // release their own arrays too.
    virtual void ReleaseArrays();

    int *BeginWriteECorners() { return static_cast<int *>(m_ecorners.BeginWrite()); }
    int *BeginWriteVIndex() { return static_cast<int *>(m_vindex.BeginWrite()); }
    LcLPos3f *BeginWritePoint3f() { return static_cast<LcLPos3f *>(m_point3f.BeginWrite()); }
    EAList *BeginWriteEAList() { return static_cast<EAList *>(m_ealist.BeginWrite()); }
    void EndWriteECorners() {}
    void EndWriteVIndex() {}
    void EndWritePoint3f() {}
    void EndWriteEAList() {}

    // Writable list links for the mesh kinds' own list code, made private to
    // this mesh first so that a copy sharing them is never changed; null for
    // a read-only array, no links or no memory. Indices are not checked.
    EAList *EditEAList() { return static_cast<EAList *>(m_ealist.BeginWrite()); }
    int *EditActiveHead() { return &m_active_head; }
    int *EditDeletedHead() { return &m_deleted_head; }
    void SetNumEntities(int n) { m_num_entities = n; }

private:
    int Split(SplitMeshCB cb, void *user, bool release);
    // Split and Init(sub) for a corner count given as a number or, for
    // triangles, as a constant.
    template <class Dim>
    int SplitAs(Dim dim, SplitMeshCB cb, void *user, bool release);
    template <class Dim>
    void InitAs(Dim dim, LcOgEntityMeshSubData *sub);

    template <class T>
    const T *Values(int i) const
    {
        return static_cast<const T *>(m_arrays[i].GetValues());
    }
    template <class T>
    T *Write(int i)
    {
        return m_arrays[i].IsValid() ? static_cast<T *>(m_arrays[i].BeginWrite()) : nullptr;
    }

    int m_dimension = 0;
    LcOgEntityMeshArray m_ecorners;
    LcOgEntityMeshArray m_vindex;
    LcOgEntityMeshArray m_point3f;
    LcOgEntityMeshArray m_ealist;
    int m_active_head = -1;
    int m_deleted_head = -1;
    int m_num_entities = 0;
    int m_num_v_equal_id = 0;
    int m_num_e_frag_id = 0;
    LcOgEntityMeshArray m_arrays[eNUM_ARRAYS];
    // The box of the points as Init(sub) copied them, and the entity and
    // point counts it made; set only where CalcFragmentBox may give it.
    bool m_fill_box_known = false;
    int m_fill_entities = 0;
    int m_fill_points = 0;
    LcLPos3f m_fill_lo, m_fill_hi;
};

#include "mesh/LcOgEntIt.h"
