#pragma once
// LcOmCoherenceProps: the rendering coherence settings - a tolerance range
// and up to five priority factors, which end at their first zero as the
// prioritisation record's priorities do. The record names its options
// section "Coherence" but keeps nothing in the settings store.

#include "options/LcOmPriorityProps.h"

class LcOmCoherenceProps
{
public:
    static constexpr int kMaxPriorities = LcOmPriorityProps::kMaxPriorities;
    static constexpr const char *kGroup = "Coherence";

    LcOmCoherenceProps() = default;
    LcOmCoherenceProps(const LcOmCoherenceProps &) = default;
    LcOmCoherenceProps &operator=(const LcOmCoherenceProps &) = default;

    // The two switches, the two tolerances and the five factors; not the count.
    bool operator==(const LcOmCoherenceProps &other) const;
    bool operator!=(const LcOmCoherenceProps &other) const { return !(*this == other); }

    void SetNumPriorities();
    void RegisterValues() const;
    void RestoreValues();

    int m_tolerance_enable = 0;
    double m_tolerance_min = 0.0;
    double m_tolerance_max = 0.0;
    int m_priority_enable = 0;
    double m_priority_factors[kMaxPriorities] = {};
    int m_num_priorities = 0;
};
