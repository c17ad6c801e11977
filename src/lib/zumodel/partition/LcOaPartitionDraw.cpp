// Drawing and picking a partition through the traversal core, and the
// boxes and triangle counts its runtime hierarchy gives.
#include <GL/gl.h>
#include <GL/glu.h>

#include <vector>

#include "attribute/LcOaTransform.h"
#include "error/LcUError.h"
#include "hierarchy/LcOcStaticBase.h"
#include "node/LcOcShape.h"
#include "partition/LcOaPartition.h"
#include "pick/LcOcPickTraversal.h"
#include "render/LcOcRenderTraversal.h"
#include "viewer/LcOaGLContext.h"

namespace
{

LcLBox3f EmptyBox()
{
    LcLBox3f box;
    box.MakeEmpty();
    return box;
}

// Render bit of a viewer whose headlight lights the scene.
constexpr unsigned kRenderViewerLights = 0x20;

} // namespace

void LcOaPartition::GLRender(LcOcRenderTraversal *traversal)
{
    // While the lock is set the call returns before Update, so it neither draws nor rebuilds the
    // hierarchy.
    if (m_traversal_lock)
        return;
    Update(eUPDATE_IF_NEEDED);
    if (!m_trav_root)
        return;
    // A viewer that lights the scene itself (its headlight) keeps its lights.
    const LcOaGLContext *context = dynamic_cast<const LcOaGLContext *>(traversal->GetContextOrDefault());
    // A context that is not an LcOaGLContext casts to null and gets the partition's lights too.
    // Render bits 0x21 skip SetupLights, while 0x01 runs it.
    if (!context || !(context->GetRenderBits() & kRenderViewerLights))
        SetupLights();
    traversal->AsyncApply(m_trav_root);
    // The error check below has to come after the traversal has finished drawing. OpenGL keeps an
    // error flag until it is read, so the one logged may stem from an earlier call.
    traversal->WaitForCompletion();
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        LcUError::Log("OpenGL error %d occurred during rendering, \"%s\"\n", (int)error,
                      (const char *)gluErrorString(error));
}

void LcOaPartition::Pick(LcOcPickTraversal *traversal)
{
    if (m_traversal_lock)
        return;
    Update(eUPDATE_IF_NEEDED);
    if (!m_trav_root)
        return;
    traversal->AsyncApply(m_trav_root);
    traversal->WaitForCompletion();
}

// Does not call Update: the box is that of the hierarchy as last built, even when a rebuild is
// due.
LcLBox3f LcOaPartition::GetBoundingBox() const
{
    if (!m_trav_root)
        return EmptyBox();
    return m_trav_root->GetBoundingBox();
}

unsigned LcOaPartition::GetNumTris() const
{
    return m_trav_root ? m_trav_root->GetTris() : 0;
}

LcLBox3f LcOaPartition::CalcBoundingBox(int skipHidden) const
{
    // With an update pending or a transform attribute on the partition itself, the box comes from
    // the group's own calculation instead of the runtime hierarchy.
    if (IsUpdateNeeded() || FindAttribute(LcOaTransform::GetClassType()))
        return LcOaGroup::CalcBoundingBox(skipHidden);
    if (!skipHidden)
        return GetBoundingBox();
    LcLBox3f box;
    box.MakeEmpty();
    // The root's single box cannot leave hidden parts out, so the box is gathered shape by shape,
    // with an explicit stack instead of recursion.
    std::vector<const LcOcBaseTraversable *> work;
    work.push_back(m_trav_root);
    while (!work.empty()) {
        const LcOcBaseTraversable *node = work.back();
        work.pop_back();
        // Skipping a hidden group drops its whole subtree, as its children are never pushed.
        if (node->IsHideRender())
            continue;
        if (node->IsShape()) {
            box.ExtendBy(static_cast<const LcOcShape *>(node)->CalcShapeBox());
            continue;
        }
        const LcOcStaticBase *base = static_cast<const LcOcStaticBase *>(node);
        for (int i = 0; i < base->GetNumChildren(); ++i)
            work.push_back(base->GetChild(i));
    }
    return box;
}
