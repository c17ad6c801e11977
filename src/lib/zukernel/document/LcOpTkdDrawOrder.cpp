// The drawing order of a partition's fragments from a document's first view.
#include "document/LcOpTkdDrawOrder.h"

#include "camera/LcNvCamera.h"
#include "container/LcUPtrIdTable.h"
#include "fragment/LcOaFragment.h"
#include "node/LcOcShape.h"
#include "node/LcOcTraversable.h"
#include "partition/LcOaPartition.h"
#include "render/LcOcPrioritizedTraversal.h"
#include "rotation/LcLRotation3f.h"
#include "scene/LcOpSceneProps.h"
#include "viewer/LcOaViewer.h"
#include "viewpoint/LcNvViewPoint.h"

void LcOpTkdDrawOrder::InitialViewPoint(const LcOaPartition *partition, const LcOpSceneProps *props,
                                        LcNvViewPoint *out)
{
    if (!out)
        return;
    *out = LcNvViewPoint();
    const LcNvViewPoint *current = props ? props->GetCurrentViewPoint() : nullptr;
    if (current)
        *out = *current;
    if (out->HasPart(LcNvViewPoint::eCAMERA) || !partition || !partition->GetTravRoot())
        return;
    LcNvCamera camera;
    if (out->HasPart(LcNvViewPoint::eWORLD_UP_VECTOR)) {
        LcLUnitVec3f up(camera.UpVector());
        LcLRotation3f turn(up, out->GetWorldUpVector());
        camera.SetRotation(camera.GetRotation() * turn);
    }
    out->SetCamera(camera);
    out->EditCamera()->ViewAll(partition->GetTravRoot()->GetBoundingBox(), 0.0);
    out->SetParts(out->GetParts() & ~(unsigned)LcNvViewPoint::eFOCAL_DISTANCE);
}

void LcOpTkdDrawOrder::Collect(LcOaPartition *partition, const LcNvViewPoint &viewpoint,
                               std::vector<LcOaFragment *> *out)
{
    if (!out)
        return;
    out->clear();
    if (!partition)
        return;
    std::vector<LcOaFragment *> fragments;
    partition->GetFragments(&fragments);
    // Each fragment's place in the partition's list (from 1) by the address
    // the traversal gives, and whether it was listed: one probe and one flag
    // per shape met, rather than two sets of a node per fragment. A fragment
    // the list holds twice is listed at its first place.
    LcUPtrIdTable place;
    std::vector<unsigned char> taken(fragments.size(), 0);
    int null_met = 0;
    for (size_t i = 0; i < fragments.size(); ++i) {
        const LcOcShape *shape = fragments[i];
        if (!shape) {
            taken[i] = (unsigned char)null_met;
            null_met = 1;
        } else if (place.Find(shape)) {
            taken[i] = 1;
        } else {
            place.Enter(shape, (unsigned)(i + 1));
        }
    }
    out->reserve(fragments.size());
    if (LcOcTraversable *root = partition->GetTravRoot()) {
        LcOpTkdDrawOrder visitor;
        LcOcPrioritizedTraversal *traversal = visitor.ConfigureTraversal();
        // The viewer's traversal, without the limits that make a frame cut
        // corners: nothing is skipped for being small or far.
        LcOaViewer::DefaultConfigureRenderTraversal(traversal);
        traversal->SetCullArea(0.0);
        traversal->SetCullExtent(0.0);
        traversal->SetPolicy(LcOcRenderTraversal::ePOLICY_NEVER);
        LcOaViewer::DefaultConfigureRenderTraversalView(traversal, viewpoint, nullptr);
        visitor.Apply(root);
        for (LcOcShape *shape : visitor.m_visited) {
            // Only the partition's own fragments, each once.
            const unsigned at = place.Find(shape);
            if (!at || taken[at - 1])
                continue;
            taken[at - 1] = 1;
            out->push_back(fragments[at - 1]);
        }
    }
    for (size_t i = 0; i < fragments.size(); ++i)
        if (!taken[i])
            out->push_back(fragments[i]);
}

void LcOpTkdDrawOrder::VisitShape(LcOcShape *shape)
{
    if (shape)
        m_visited.push_back(shape);
}
