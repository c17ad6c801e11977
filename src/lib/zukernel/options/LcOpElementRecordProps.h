// LcOpElementRecordProps: whether element records require hidden items and
// override materials. Stored in options section "ElementRecord".
#pragma once

class LcOpElementRecordProps
{
public:
    LcOpElementRecordProps() = default;
    LcOpElementRecordProps(const LcOpElementRecordProps &other) = default;
    LcOpElementRecordProps &operator=(const LcOpElementRecordProps &other) = default;

    bool operator==(const LcOpElementRecordProps &other) const
    {
        return m_hide_required == other.m_hide_required && m_override_material == other.m_override_material;
    }
    bool operator!=(const LcOpElementRecordProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    void RestoreValues();

    int m_hide_required = 0;
    int m_override_material = 0;
};
