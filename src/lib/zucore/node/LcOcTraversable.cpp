// Inner traversable nodes: bounding box and hysteresis id.

#include "node/LcOcTraversable.h"

#include "container/LcUVector.h"
#include "error/LcUError.h"
#include "memory/LcUMemory.h"
#include "node/LcOcVisitor.h"
#include "priority/LcOcPrioritizedVisitor.h"

namespace
{
LcUComponent s_component;
}

int LcOcTraversable::Initialise()
{
    int first = s_component.Initialise("LcOcTraversable", "zucore node/LcOcTraversable.cpp");
    if (first) {
        LcUError::Initialise();
        LcUVector::Initialise();
    }
    return first;
}

int LcOcTraversable::Terminate()
{
    int last = s_component.Terminate();
    if (last) {
        LcUVector::Terminate();
        LcUError::Terminate();
    }
    return last;
}

int LcOcTraversable::IsInitialised()
{
    return s_component.IsInitialised();
}

LcUComponent *LcOcTraversable::GetComponent()
{
    return &s_component;
}

LcOcTraversable::LcOcTraversable() : m_hysteresis_id(0)
{
    m_box.MakeEmpty();
}

LcOcTraversable::LcOcTraversable(const LcLBox3f &box, double scale, unsigned tris, unsigned primitives)
    : LcOcBaseTraversable(scale, tris, primitives), m_box(box), m_hysteresis_id(0)
{}

LcOcTraversable::LcOcTraversable(const LcOcTraversable &other)
    : LcOcBaseTraversable(other), m_box(other.m_box), m_hysteresis_id(other.m_hysteresis_id)
{}

LcOcTraversable &LcOcTraversable::operator=(const LcOcTraversable &other)
{
    LcOcBaseTraversable::operator=(other);
    m_box = other.m_box;
    m_hysteresis_id = other.m_hysteresis_id;
    return *this;
}

LcOcTraversable::~LcOcTraversable() {}

void LcOcTraversable::Visit(LcOcVisitor *visitor)
{
    visitor->BeginVisit(this);
    visitor->EndVisit(this);
}

LcOcBaseTraversable::TraversalStatus LcOcTraversable::PrioritizedVisit(LcOcPrioritizedVisitor *visitor,
                                                                       LcOcTravState *)
{
    visitor->BeginVisit(this);
    visitor->EndVisit(this);
    return eFINISHED;
}

void LcOcTraversable::SetBoundingBox(const LcLBox3f &box)
{
    m_box = box;
    Notify(eMOD_BOX);
}

void *LcOcTraversable::operator new(std::size_t size) noexcept
{
    return LcUMemory::Alloc(static_cast<unsigned>(size), 8);
}

void LcOcTraversable::operator delete(void *block, std::size_t size)
{
    if (block)
        LcUMemory::Dealloc(block, static_cast<unsigned>(size), 8);
}
