// The prioritisation record.

#include "options/LcOmPriorityProps.h"

#include <algorithm>


namespace
{

// Compares prioritisation records by exact value and trims their priority lists so that the stored
// counts match the leading non-zero entries. SetNumPriorities has to run again after a priority
// array changes, as nothing else here refreshes the counts.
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
    // The bound is tested first, so a list of five non-zero entries stops before a read past its
    // end. {3, 2, 0, 5, 0} gives 2, and the loop below clears the 5.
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
