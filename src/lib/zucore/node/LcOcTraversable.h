#pragma once
// An inner node of the traversable graph: a base node with a bounding box in
// the coordinates in which it is traversed, and the number of the last render
// frame whose traversal reached it (its hysteresis id).
//
// Beside the exact (double) box the node keeps a cull box: the same box in
// single precision, each minimum rounded down and each maximum rounded up, so
// that it always holds the exact box. The cull priority test reads only the
// cull box, and the cull box, the hysteresis id and the base's summary lie in
// the node's first 64 bytes, which start a cache line (LcOcNodeMemory): a
// test costs one memory fetch per node. A box that is only larger can cull no
// node that the exact box keeps; everything else reads the exact box.

#include "box/LcLBox3f.h"
#include "node/LcOcBaseTraversable.h"

class LcOcVisitor;
class LcOcPrioritizedVisitor;

class LcOcTraversable : public LcOcBaseTraversable
{
public:
    // An empty box (min (1, 1, 1), max (0, 0, 0)).
    LcOcTraversable();
    LcOcTraversable(const LcLBox3f &box, double scale, unsigned tris, unsigned primitives);
    // Copies the summary, the box and the hysteresis id, not the parents.
    LcOcTraversable(const LcOcTraversable &other);
    LcOcTraversable &operator=(const LcOcTraversable &other);
    ~LcOcTraversable() override;

    // BeginVisit(this), then EndVisit(this); results ignored.
    virtual void Visit(LcOcVisitor *visitor);
    // BeginVisit(this) and EndVisit(this); returns eFINISHED.
    virtual TraversalStatus PrioritizedVisit(LcOcPrioritizedVisitor *visitor, LcOcTravState *state);

    // Single-precision bounds that always hold the bounding box.
    struct CullBox
    {
        float m_min[3];
        float m_max[3];
    };

    const LcLBox3f &GetBoundingBox() const { return m_box; }
    const CullBox &GetCullBox() const { return m_cull_box; }
    // Stores the box, then Notify(eMOD_BOX).
    void SetBoundingBox(const LcLBox3f &box);
    unsigned GetHysteresisId() const { return m_hysteresis_id; }
    void SetHysteresisId(unsigned id) { m_hysteresis_id = id; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    // Blocks that start a cache line (LcOcNodeMemory); a failed allocation
    // yields a null node.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

protected:
    void UpdateBoundingBox(const LcLBox3f &box)
    {
        m_box = box;
        UpdateCullBox();
    }
    void ExtendBoundingBox(const LcLBox3f &box)
    {
        m_box.ExtendBy(box);
        UpdateCullBox();
    }
    void ClearBoundingBox()
    {
        m_box.MakeEmpty();
        UpdateCullBox();
    }

private:
    void UpdateCullBox();

    // Declared first: placed in the tail of the base's summary.
    unsigned m_hysteresis_id;
    CullBox m_cull_box;
    LcLBox3f m_box;
};
