#pragma once
// LcOmPriorityProps: the rendering prioritisation settings - semantic
// priorities, a second priority, and up to five area and five distance
// thresholds with their priorities. A list of priorities ends at its first
// zero (SetNumPriorities counts the entries before it and clears the rest).
// The record names its options section "Prioritisation" but keeps nothing
// in the settings store; a host that needs it kept keeps it.

class LcOmPriorityProps
{
public:
    static constexpr int kMaxPriorities = 5;
    static constexpr const char *kGroup = "Prioritisation";

    LcOmPriorityProps() = default;
    LcOmPriorityProps(const LcOmPriorityProps &) = default;
    LcOmPriorityProps &operator=(const LcOmPriorityProps &) = default;

    // The four switches and the four arrays; not the counts.
    bool operator==(const LcOmPriorityProps &other) const;
    bool operator!=(const LcOmPriorityProps &other) const { return !(*this == other); }

    void SetNumPriorities();
    void RegisterValues() const {}
    void RestoreValues() {}

    // The number of leading non-zero entries of priorities; the entries
    // after the first zero become zero.
    static int CountPriorities(double priorities[kMaxPriorities]);

    int m_semantic_enable = 0;
    int m_second_priority = 0;
    int m_distance_enable = 0;
    int m_area_enable = 0;
    double m_area_values[kMaxPriorities] = {};
    double m_area_priorities[kMaxPriorities] = {};
    double m_distance_values[kMaxPriorities] = {};
    double m_distance_priorities[kMaxPriorities] = {};
    int m_num_area_priorities = 0;
    int m_num_distance_priorities = 0;
};
