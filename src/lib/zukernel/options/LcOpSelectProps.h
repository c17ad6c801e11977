// LcOpSelectProps: how selected items are highlighted and picked: the
// highlight switch and colour, the selection behaviour and compact modes the
// option page offers, and the pick radius. Stored in options section
// "Selection".
#pragma once

class LcOpSelectProps
{
public:
    LcOpSelectProps() { SetDefaults(); }
    LcOpSelectProps(const LcOpSelectProps &other) = default;
    LcOpSelectProps &operator=(const LcOpSelectProps &other) = default;

    // Highlight off, behaviour 7, compact 1, blue, radius 1.
    void SetDefaults();
    bool operator==(const LcOpSelectProps &other) const;
    bool operator!=(const LcOpSelectProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    // Each value defaults to the current one.
    void RestoreValues();

    int m_highlight;
    int m_behaviour;
    int m_compact;
    double m_red;
    double m_green;
    double m_blue;
    int m_radius;
};
