#include "find/LcOpFindSpec.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Below this format version the old layout stores the mode as one Boolean.
constexpr int kModeEnumVersion = 6;

} // namespace

void LcOpFindSpec::Clear()
{
    m_conditions.Clear();
    m_selection.Clear();
}

int LcOpFindSpec::IsCompatibleForAdd(const LcOpFindSpec &other) const
{
    return m_selection == other.m_selection && m_search_mode == other.m_search_mode &&
           m_result_disjoint == other.m_result_disjoint;
}

void LcOpFindSpec::AddGroups(const LcOpFindConditionVector &conditions)
{
    if (m_conditions.Empty()) {
        m_conditions = conditions;
        return;
    }
    if (&conditions == &m_conditions) {
        LcOpFindConditionVector copy(conditions);
        AddGroups(copy);
        return;
    }
    for (int i = 0; i < conditions.Size(); ++i) {
        LcOpFindCondition added(*conditions[i]);
        if (i == 0)
            added.SetFlags(added.GetFlags() | LcOpFindCondition::eNEW_GROUP);
        m_conditions.PushBackCopy(added);
    }
}

bool LcOpFindSpec::operator==(const LcOpFindSpec &other) const
{
    return m_selection == other.m_selection && m_conditions == other.m_conditions &&
           m_search_mode == other.m_search_mode && m_result_disjoint == other.m_result_disjoint;
}

void LcOpFindSpec::WriteContents(LcUWriteStream *stream) const
{
    m_conditions.WriteContents(stream);
    m_selection.WriteContents(stream);
    stream->WriteEnum(m_search_mode);
    stream->WriteBoolean(m_result_disjoint);
}

void LcOpFindSpec::ReadContents(LcUReadStream *stream, unsigned flags)
{
    m_conditions.ReadContents(stream);
    m_selection.ReadContents(stream, flags);
    m_search_mode = stream->ReadEnum();
    m_result_disjoint = stream->ReadBoolean();
}

void LcOpFindSpec::WriteImplicitTK3(LcUWriteStream *stream, int flag, const LcOaPathMap *map) const
{
    m_conditions.WriteContents(stream);
    m_selection.WriteImplicitTK3(stream, flag, map);
    if (stream->GetFormatVersion() < kModeEnumVersion)
        stream->WriteBoolean(m_search_mode == eBELOW);
    else
        stream->WriteEnum(m_search_mode);
    stream->WriteBoolean(m_result_disjoint);
}

void LcOpFindSpec::ReadImplicitTK3(LcUReadStream *stream, LcOaPartition *partition, unsigned flags,
                                   const LcOaPathMap *map)
{
    m_conditions.ReadContents(stream);
    m_selection.ReadImplicitTK3(stream, partition, flags, map);
    if (stream->GetCurrentReadVersion() < kModeEnumVersion)
        m_search_mode = stream->ReadBoolean() ? eBELOW : eALL;
    else
        m_search_mode = stream->ReadEnum();
    m_result_disjoint = stream->ReadBoolean();
}
