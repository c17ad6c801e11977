// LcOpProfileProps: the profile the user chose (8, 12 or 14). Stored in
// options section "Profile"; any other stored value restores as 12.
#pragma once

class LcOpProfileProps
{
public:
    static constexpr int kDefaultType = 12;

    LcOpProfileProps() = default;
    LcOpProfileProps(const LcOpProfileProps &other) = default;
    LcOpProfileProps &operator=(const LcOpProfileProps &other) = default;

    bool operator==(const LcOpProfileProps &other) const { return m_type == other.m_type; }
    bool operator!=(const LcOpProfileProps &other) const { return !(*this == other); }

    void RegisterValues() const;
    void RestoreValues();

    // Which properties the property views list (the property node's
    // which-properties bits): 8, 12, or 14 with the internal ones.
    int m_type = kDefaultType;
};
