// The coherence record.

#include "options/LcOmCoherenceProps.h"

#include <algorithm>

#include "options/LcOpOptionsSection.h"
#include "string/LcUStringBuffer.h"

// Compares coherence records and derives the priority count from the factors. The count does not
// follow the factors by itself, so SetNumPriorities has to run after they change.
bool LcOmCoherenceProps::operator==(const LcOmCoherenceProps &other) const
{
    // The tolerances and factors are compared exactly, and a NaN makes a record unequal even to
    // itself.
    return m_tolerance_enable == other.m_tolerance_enable && m_priority_enable == other.m_priority_enable &&
           m_tolerance_min == other.m_tolerance_min && m_tolerance_max == other.m_tolerance_max &&
           std::equal(m_priority_factors, m_priority_factors + kMaxPriorities, other.m_priority_factors);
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
    // Nothing is read, so the members keep their values.
    LcUStringBuffer section;
    LcOpOptionsSection::Make(&section, kGroup);
}
