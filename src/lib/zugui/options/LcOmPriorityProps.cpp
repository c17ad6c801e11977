// The prioritisation and coherence records.

#include "options/LcOmPriorityProps.h"

#include <algorithm>

#include "options/LcOmCoherenceProps.h"
#include "options/LcOpOptionsSection.h"
#include "string/LcUStringBuffer.h"

namespace
{

bool SameArray(const double *a, const double *b)
{
    return std::equal(a, a + LcOmPriorityProps::kMaxPriorities, b);
}

} // namespace

bool LcOmPriorityProps::operator==(const LcOmPriorityProps &other) const
{
    return m_semantic_enable == other.m_semantic_enable && m_second_priority == other.m_second_priority &&
           m_distance_enable == other.m_distance_enable && m_area_enable == other.m_area_enable &&
           SameArray(m_area_values, other.m_area_values) &&
           SameArray(m_area_priorities, other.m_area_priorities) &&
           SameArray(m_distance_values, other.m_distance_values) &&
           SameArray(m_distance_priorities, other.m_distance_priorities);
}

int LcOmPriorityProps::CountPriorities(double priorities[kMaxPriorities])
{
    int count = 0;
    while (count < kMaxPriorities && priorities[count] != 0.0)
        ++count;
    for (int i = count; i < kMaxPriorities; ++i)
        priorities[i] = 0.0;
    return count;
}

void LcOmPriorityProps::SetNumPriorities()
{
    m_num_area_priorities = CountPriorities(m_area_priorities);
    m_num_distance_priorities = CountPriorities(m_distance_priorities);
}

bool LcOmCoherenceProps::operator==(const LcOmCoherenceProps &other) const
{
    return m_tolerance_enable == other.m_tolerance_enable && m_priority_enable == other.m_priority_enable &&
           m_tolerance_min == other.m_tolerance_min && m_tolerance_max == other.m_tolerance_max &&
           SameArray(m_priority_factors, other.m_priority_factors);
}

void LcOmCoherenceProps::SetNumPriorities()
{
    m_num_priorities = LcOmPriorityProps::CountPriorities(m_priority_factors);
}

void LcOmCoherenceProps::RegisterValues() const
{
    // The section is named; the values are not kept.
    LcUStringBuffer section;
    LcOpOptionsSection::Make(&section, kGroup);
}

void LcOmCoherenceProps::RestoreValues()
{
    LcUStringBuffer section;
    LcOpOptionsSection::Make(&section, kGroup);
}
