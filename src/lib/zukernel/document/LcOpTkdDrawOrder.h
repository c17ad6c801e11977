// LcOpTkdDrawOrder: the fragments of a partition in the order in which a
// viewer draws them from a viewpoint, so that a published document stores
// first the geometry that its first frame needs and a reader fetching the
// document over a network can show the model while the rest arrives.
//
// The walk is the viewer's default prioritized render traversal with every
// time limit and size cull off, best first through the partition's static
// hierarchy. Fragments that it does not reach from the viewpoint (outside
// the view, hidden, or of primitives the view leaves out) follow in the
// partition's own fragment order, so that every fragment is listed once.
#pragma once

#include <vector>

#include "priority/LcOcPrioritizedVisitor.h"

class LcNvViewPoint;
class LcOaFragment;
class LcOaPartition;
class LcOpSceneProps;

class LcOpTkdDrawOrder : public LcOcPrioritizedVisitor
{
public:
    LcOpTkdDrawOrder() = default;

    // The first view of a document: the current view of its review
    // elements when that has a camera, else a default camera viewing the
    // whole model (turned onto the stored world-up vector when there is one).
    static void InitialViewPoint(const LcOaPartition *partition, const LcOpSceneProps *props,
                                 LcNvViewPoint *out);

    // Every fragment of partition once: those drawn from viewpoint in
    // drawing order, then the rest in fragment order. Fragment order alone
    // when the partition has no static hierarchy.
    static void Collect(LcOaPartition *partition, const LcNvViewPoint &viewpoint,
                        std::vector<LcOaFragment *> *out);

    void VisitShape(LcOcShape *shape) override;

private:
    std::vector<LcOcShape *> m_visited;
};
