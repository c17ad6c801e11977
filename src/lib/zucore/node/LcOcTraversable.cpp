// Inner traversable nodes: bounding box and hysteresis id.

#include "node/LcOcTraversable.h"

#include <cfloat>
#include <cmath>

#include "container/LcUVector.h"
#include "error/LcUError.h"
#include "node/LcOcNodeMemory.h"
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
    ClearBoundingBox();
}

LcOcTraversable::LcOcTraversable(const LcLBox3f &box, double scale, unsigned tris, unsigned primitives)
    : LcOcBaseTraversable(scale, tris, primitives), m_hysteresis_id(0)
{
    UpdateBoundingBox(box);
}

LcOcTraversable::LcOcTraversable(const LcOcTraversable &other)
    : LcOcBaseTraversable(other), m_hysteresis_id(other.m_hysteresis_id), m_cull_box(other.m_cull_box),
      m_box(other.m_box)
{}

LcOcTraversable &LcOcTraversable::operator=(const LcOcTraversable &other)
{
    LcOcBaseTraversable::operator=(other);
    m_box = other.m_box;
    m_cull_box = other.m_cull_box;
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
    UpdateBoundingBox(box);
    Notify(eMOD_BOX);
}

namespace
{

// The nearest float not above v (RoundDown) or not below v (RoundUp); beyond
// the float range the largest float or an infinity, never an undefined
// conversion. NaN stays NaN.
float RoundDown(double v)
{
    if (v > double(FLT_MAX))
        return FLT_MAX;
    if (v < -double(FLT_MAX))
        return -HUGE_VALF;
    const float f = static_cast<float>(v);
    return double(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
}

float RoundUp(double v)
{
    if (v > double(FLT_MAX))
        return HUGE_VALF;
    if (v < -double(FLT_MAX))
        return -FLT_MAX;
    const float f = static_cast<float>(v);
    return double(f) < v ? std::nextafter(f, HUGE_VALF) : f;
}

} // namespace

void LcOcTraversable::UpdateCullBox()
{
    if (m_box.IsEmpty()) {
        // Rounding outwards could join the ends of a box empty by less than
        // a float step; an empty box stays the empty box.
        m_cull_box = {{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
        return;
    }
    for (int i = 0; i < 3; ++i) {
        m_cull_box.m_min[i] = RoundDown(m_box.GetMin()[i]);
        m_cull_box.m_max[i] = RoundUp(m_box.GetMax()[i]);
    }
}

void *LcOcTraversable::operator new(std::size_t size) noexcept
{
    return LcOcNodeMemory::Alloc(size);
}

void LcOcTraversable::operator delete(void *block, std::size_t size)
{
    LcOcNodeMemory::Dealloc(block, size);
}

// The walk's fields: the base's summary (ending with its frame id), the
// hysteresis id in the base's tail and the cull box, all in the first line.
static_assert(sizeof(LcOcBaseTraversable) == 40, "the base's summary is 40 bytes with its tail free");
static_assert(sizeof(LcOcTraversable) == 112, "the hysteresis id takes the base's tail");
