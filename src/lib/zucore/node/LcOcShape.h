#pragma once
// A drawable leaf of the traversable graph. A shape stores no bounding box:
// it computes one on demand (CalcShapeBox). The scene model's fragments are
// the concrete shapes; they draw or queue themselves in the rendering context
// and test their own primitives when picked.

#include "box/LcLBox3f.h"
#include "node/LcOcBaseTraversable.h"

class LcOcVisitor;
class LcOcRenderTravCullData;

class LcOcShape : public LcOcBaseTraversable
{
public:
    // Set the leaf and shape bits.
    LcOcShape();
    LcOcShape(double scale, unsigned tris, unsigned primitives);
    LcOcShape(const LcOcShape &other);
    LcOcShape &operator=(const LcOcShape &other);
    ~LcOcShape() override;

    // Clears the modified bits.
    void Update() override;
    // Counts the shape and its triangles on the traversal, then RenderShape.
    void Render(LcOcRenderTraversal *traversal) override;
    // Stores the state's priority as the traversal's stress weight, calls
    // PrioritizedShape with the state's cull data, then counts the shape and
    // its triangles. Returns eFINISHED.
    TraversalStatus Prioritized(LcOcPrioritizedTraversal *traversal, LcOcTravState *state) override;
    // PickFrustumShape with the traversal.
    void PickFrustum(LcOcPickFrustumTraversal *traversal) override;

    // The shape's bounding box in the coordinates of its leaf.
    virtual LcLBox3f CalcShapeBox() const = 0;
    // Calls the visitor's VisitShape(this).
    virtual void Visit(LcOcVisitor *visitor);
    // Draws or queues the shape.
    virtual void RenderShape(LcOcRenderTraversal *traversal) = 0;
    // By default RenderShape; fragments queue themselves with the cull data.
    virtual void PrioritizedShape(LcOcPrioritizedTraversal *traversal, const LcOcRenderTravCullData &data);
    // Tests the shape's primitives against the pick frustum and reports hits.
    virtual void PickFrustumShape(LcOcPickFrustumTraversal *traversal) = 0;

    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *block, std::size_t size);
};
