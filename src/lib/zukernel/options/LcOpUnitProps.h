// LcOpUnitProps: stores the unit preferences (LcOaUnitProps) in the options
// section "Units" and reads them back. Reading takes fixed defaults, not
// the current values, and keeps every unit and notation within its table.
#pragma once

class LcOaUnitProps;

class LcOpUnitProps
{
public:
    LcOpUnitProps() = default;
    LcOpUnitProps(const LcOpUnitProps &other) = default;
    LcOpUnitProps &operator=(const LcOpUnitProps &other) = default;

    unsigned GetValue() const { return m_value; }
    void SetValue(unsigned value) { m_value = value; }

    static void RegisterValues(const LcOaUnitProps *props);
    static void RestoreValues(LcOaUnitProps *props);

private:
    unsigned m_value = 0;
};
