#pragma once
// An inner node of the traversable graph: a base node with a bounding box in
// the coordinates in which it is traversed, and the number of the last render
// frame whose traversal reached it (its hysteresis id).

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

    const LcLBox3f &GetBoundingBox() const { return m_box; }
    // Stores the box, then Notify(eMOD_BOX).
    void SetBoundingBox(const LcLBox3f &box);
    unsigned GetHysteresisId() const { return m_hysteresis_id; }
    void SetHysteresisId(unsigned id) { m_hysteresis_id = id; }

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);

protected:
    void UpdateBoundingBox(const LcLBox3f &box) { m_box = box; }
    void ExtendBoundingBox(const LcLBox3f &box) { m_box.ExtendBy(box); }
    void ClearBoundingBox() { m_box.MakeEmpty(); }

private:
    LcLBox3f m_box;
    unsigned m_hysteresis_id;
};
