// The semantic priority family, registered by one component.
#include "attribute/LcOaSemanticPriority.h"

#include "attribute/LcOaExSemanticPriority.h"
#include "attribute/LcOaGraphPriorityData.h"
#include "error/LcUComponent.h"
#include "instance/LcOaGraphAccumAttribData.h"
#include "object/LcOaExplicitDict.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

// Scales the weight gathered during traversal by the reciprocal of a priority, so a higher
// priority gives a smaller weight. MakeInstanceData computes the reciprocal once and
// ApplyInstanceData multiplies it in. The priority itself is stored in LcOaExSemanticPriority,
// whose stream record is the base part, the names for old versions, then the priority.
int LcOaSemanticPriority::m_class_type = 0;
int LcOaExSemanticPriority::m_class_type = 0;

namespace
{

LcUComponent s_component;

} // namespace

LcOaSemanticPriority::LcOaSemanticPriority() : LcOaRenderAttribute(eMODIFY_SEMANTIC_PRIORITY) {}

LcOaSemanticPriority::~LcOaSemanticPriority() = default;

int LcOaSemanticPriority::GetType() const
{
    return m_class_type;
}

unsigned LcOaSemanticPriority::InternalSizeOf() const
{
    return sizeof(LcOaSemanticPriority);
}

void LcOaSemanticPriority::WriteContents(LcUWriteStream *stream) const
{
    LcOaRenderAttribute::WriteContents(stream);
}

void LcOaSemanticPriority::ReadContents(LcUReadStream *stream)
{
    LcOaRenderAttribute::ReadContents(stream);
    // Version 0 has an extra float here. It must be consumed although its value is dropped, or the
    // explicit part read next would start at the wrong place.
    if (!stream->IsError() && stream->GetCurrentReadVersion() == 0)
        stream->ReadFloat(); // unused by the first layout's readers too
}

LcOaSceneBase *LcOaSemanticPriority::MakeExplicit(LcOaExplicitDict *dict)
{
    if (LcOaSceneBase *known = dict->Find(this))
        return known;
    // The copy gets the current result of Execute as a fixed priority.
    LcOaExSemanticPriority *copy = new LcOaExSemanticPriority(Execute());
    MakeContentsExplicit(dict, copy);
    dict->Enter(this, copy);
    return copy;
}

LcOaGraphAttribData *LcOaSemanticPriority::MakeInstanceData() const
{
    // A priority of 4 gives the factor 0.25. The factor is fixed when the data is made, so a later
    // priority change does not alter existing data.
    return new LcOaGraphPriorityData(const_cast<LcOaSemanticPriority *>(this), 1.0 / Execute());
}

void LcOaSemanticPriority::ApplyInstanceData(const LcOaGraphAttribData *data,
                                             LcOaGraphAccumAttribData *accum) const
{
    // The data pointer is replaced while the weight is multiplied: after priorities 4 and 2 a
    // weight of 1 is 0.125, and the accumulator points at the data applied last.
    accum->m_semantic_priority_data = const_cast<LcOaGraphAttribData *>(data);
    // The cast is unchecked, so data must be of the kind that MakeInstanceData makes.
    accum->m_weight *= static_cast<const LcOaGraphPriorityData *>(data)->m_inverse;
}

int LcOaSemanticPriority::Initialise()
{
    if (s_component.Initialise("LcOaSemanticPriority", "LcOaSemanticPriority.cpp")) {
        LcOaRenderAttribute::Initialise();
        RegisterSubClass(&m_class_type, "LcOaSemanticPriority", LcOaRenderAttribute::GetClassType(), nullptr);
        RegisterSubClass(&LcOaExSemanticPriority::m_class_type, "LcOaExSemanticPriority", m_class_type,
                         &LcOaExSemanticPriority::Create);
    }
    return 1;
}

int LcOaSemanticPriority::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&LcOaExSemanticPriority::m_class_type);
        UnregisterSubClass(&m_class_type);
        LcOaExSemanticPriority::m_class_type = m_class_type = 0;
        LcOaRenderAttribute::Terminate();
    }
    return 1;
}

int LcOaSemanticPriority::IsInitialised()
{
    return s_component.IsInitialised();
}

// ---------------------------------------------------------------------------

LcOaExSemanticPriority::~LcOaExSemanticPriority() = default;

int LcOaExSemanticPriority::GetType() const
{
    return m_class_type;
}

unsigned LcOaExSemanticPriority::InternalSizeOf() const
{
    return sizeof(LcOaExSemanticPriority);
}

void *LcOaExSemanticPriority::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaExSemanticPriority);
}

LcOaSceneBase *LcOaExSemanticPriority::MakeExplicit(LcOaExplicitDict *dict)
{
    // Exactly this class is returned as it is; an object of a derived type is converted to a copy
    // holding its Execute result.
    if (GetType() == m_class_type)
        return this;
    return LcOaSemanticPriority::MakeExplicit(dict);
}

void LcOaExSemanticPriority::SetPriority(double priority)
{
    // Stored before SetModified, so that owners notified by it find the new value.
    m_priority = priority;
    SetModified();
}

void LcOaExSemanticPriority::WriteContents(LcUWriteStream *stream) const
{
    LcOaSemanticPriority::WriteContents(stream);
    WriteExplicitNamesIfOldVersion(stream);
    stream->WriteFloat(m_priority);
}

void LcOaExSemanticPriority::ReadContents(LcUReadStream *stream)
{
    LcOaSemanticPriority::ReadContents(stream);
    if (stream->IsError())
        return;
    // Same order as in WriteContents; the names must be taken before the priority can be read.
    ReadExplicitNamesIfOldVersion(stream);
    if (stream->IsError())
        return;
    // Held in a local until the error check, so a failed read keeps the former priority.
    double priority = stream->ReadFloat();
    if (stream->IsError())
        return;
    // Written as "not above the smallest" so that not-a-number clamps too.
    m_priority = priority > kSmallestPriority ? priority : kSmallestPriority;
}
