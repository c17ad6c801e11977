// LcOaExGeometry: the scene graph's leaf that carries drawable geometry. It
// never draws: when the partition is updated the node executes once into a
// geometry store, which turns what it gives into geometry results, and one
// core shape is made per result and per instance of the node. This node's
// geometry arrives as geometry attributes (AddGeometry); procedural and
// compound nodes derive from it.
//
// Component "LcOaGeometry" registers the geometry node classes and the
// geometry attribute.
#pragma once

#include "scene/LcOaNode.h"

class LcOaGeometryImpl;
class LcOaFragPath;

class LcOaExGeometry : public LcOaNode
{
public:
    // Marked as a geometry node and modified.
    LcOaExGeometry();
    ~LcOaExGeometry() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    // Node contents; documents of version 30 and older carry the previous
    // box and triangle count after them.
    void WriteContents(LcUWriteStream *stream) const override;
    void ReadContents(LcUReadStream *stream) override;
    // Describe's box while modified, else the box of what was generated.
    LcLBox3f CalcBoundingBox(int skipHidden) const override;
    // A geometry record with the box and triangle count of the geometry:
    // Describe's while the node is modified, else its fragments'.
    LcOaGraphNodeData *MakeInstanceData() const override;
    // The node's part, then the reader hands this instance's fragment record
    // to its writer.
    void ApplyInstanceData(LcOaGraphReader *reader, LcOaGraphNodeData *data,
                           LcOaGraphAccumData *accum) override;

    // Moves every result of store into a new execute-once geometry
    // attribute, in result order; the store's list is left empty.
    void AddGeometry(LcOaGeometryImpl *store);
    // Hands the results of the geometry attributes to store, walking the
    // attributes from the last; execute-once attributes leave the node.
    virtual void Execute(LcOaGeometryImpl *store);
    // The box and triangle count without executing; by default the empty
    // box, count left alone.
    virtual void Describe(LcLBox3f *box, unsigned *triangles) const;
    // Box and triangle count of the fragments of the first instance.
    unsigned CalcPrevBoxAndTris(LcLBox3f *box) const;
    // Sets the modified flag and notifies it.
    void SetModified();
    int IsModified() const { return (GetLocalModified() & eMODIFY_GEOMETRY) != 0; }
    // 1 when the first instance has triangle fragments and all are solid.
    int AreAllSurfacesSolid() const;
    // The first fragment path of the node, or null.
    LcOaFragPath *GetFirstFragPath() const;

    // The node's fragment paths, one per instance, in instance order.
    class FragPathIt
    {
    public:
        FragPathIt() = default;
        explicit FragPathIt(const LcOaExGeometry *node) { Init(node); }
        void Init(const LcOaExGeometry *node);
        FragPathIt &operator++()
        {
            Next();
            return *this;
        }
        FragPathIt operator++(int)
        {
            FragPathIt before = *this;
            Next();
            return before;
        }
        // The next fragment path of the same node; the end after the last.
        void Next();
        bool operator==(const FragPathIt &other) const { return m_path == other.m_path; }
        bool operator!=(const FragPathIt &other) const { return m_path != other.m_path; }
        int Equal(const FragPathIt &other) const { return m_path == other.m_path; }
        void Invalidate() { m_path = nullptr; }
        int IsValid() const { return m_path != nullptr; }
        LcOaFragPath *Current() const { return m_path; }
        LcOaFragPath *operator*() const { return m_path; }
        LcOaFragPath *operator->() const { return m_path; }
        operator LcOaFragPath *() const { return m_path; }

    private:
        LcOaFragPath *m_path = nullptr;
    };
    FragPathIt GetFragPathBegin() const { return FragPathIt(this); }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static void *Create(LcUReadStream *stream, int classId);
    static int GetClassType() { return m_class_type; }
    static int m_class_type;
};
