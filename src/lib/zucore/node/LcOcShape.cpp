// Drawable leaves: counting on the render traversals and the hooks that the
// concrete shapes implement.

#include "node/LcOcShape.h"

#include "cull/LcOcTravState.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "node/LcOcTraversable.h"
#include "node/LcOcTraversalComponents.h"
#include "node/LcOcVisitor.h"
#include "render/LcOcPrioritizedTraversal.h"

namespace
{
LcUComponent s_component;
}

int LcOcShape::Initialise()
{
    return LcOcTraversalComponents::Initialise(&s_component, "LcOcShape", "zucore node/LcOcShape.cpp");
}

int LcOcShape::Terminate()
{
    return LcOcTraversalComponents::Terminate(&s_component);
}

int LcOcShape::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcShape::GetComponent()
{
    return &s_component;
}

LcOcShape::LcOcShape()
{
    // This has to follow the base constructor, whose InitCommon clears the leaf and shape bits.
    MakeShape();
}

LcOcShape::LcOcShape(double scale, unsigned tris, unsigned primitives)
    : LcOcBaseTraversable(scale, tris, primitives)
{
    MakeShape();
}

// MakeShape is not needed here, since the base copies the flag word with the leaf and shape bits
// in it.
LcOcShape::LcOcShape(const LcOcShape &other) : LcOcBaseTraversable(other) {}

LcOcShape &LcOcShape::operator=(const LcOcShape &other)
{
    LcOcBaseTraversable::operator=(other);
    return *this;
}

LcOcShape::~LcOcShape() {}

// A shape has no children to gather a summary from, so clearing the bits is enough. Were they left
// set, Notify would stop at this shape when the same kind of change came again, and its parents
// would not hear of it.
void LcOcShape::Update()
{
    SetModified(0);
}

void LcOcShape::Render(LcOcRenderTraversal *traversal)
{
    traversal->IncShapesRendered(1);
    traversal->IncTrisRendered(GetTris());
    RenderShape(traversal);
}

LcOcBaseTraversable::TraversalStatus LcOcShape::Prioritized(LcOcPrioritizedTraversal *traversal,
                                                            LcOcTravState *state)
{
    // The weight is set before PrioritizedShape so that it is in place on the traversal while the
    // shape draws or queues itself.
    traversal->SetStressWeight(state->GetCullData().m_priority);
    PrioritizedShape(traversal, state->GetCullData());
    traversal->IncShapesRendered(1);
    traversal->IncTrisRendered(GetTris());
    return eFINISHED;
}

void LcOcShape::PickFrustum(LcOcPickFrustumTraversal *traversal)
{
    PickFrustumShape(traversal);
}

void LcOcShape::Visit(LcOcVisitor *visitor)
{
    visitor->VisitShape(this);
}

// The cull data is dropped here; a shape that needs its priority or other culling results when
// drawing must override this method.
void LcOcShape::PrioritizedShape(LcOcPrioritizedTraversal *traversal, const LcOcRenderTravCullData &)
{
    RenderShape(traversal);
}

void *LcOcShape::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc(static_cast<unsigned>(size), 8);
}

// The virtual destructor makes size that of the concrete shape, matching what operator new was
// given.
void LcOcShape::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, static_cast<unsigned>(size), 8);
}
