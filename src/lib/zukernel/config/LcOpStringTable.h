// LcOpStringTable: a named, ordered list of texts that a plug-in's
// configuration file carries after its "StringTable" line, kept for the
// plug-in's own use.
#pragma once

#include <vector>

#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcOpStringTable
{
public:
    LcOpStringTable() = default;
    explicit LcOpStringTable(const LcUString &name) : m_name(name) {}
    LcOpStringTable(const LcOpStringTable &other) = default;
    LcOpStringTable &operator=(const LcOpStringTable &other) = default;
    ~LcOpStringTable() = default;

    const LcUString &GetName() const { return m_name; }
    void SetName(const LcUString &name) { m_name = name; }
    int GetSize() const { return (int)m_strings.size(); }
    // No range check: index is below GetSize().
    const LcUWideString &GetString(int index) const { return m_strings[(size_t)index]; }
    void AddString(const unsigned short *text) { m_strings.emplace_back(text); }
    void Clear() { m_strings.clear(); }
    void Swap(LcOpStringTable &other)
    {
        m_name.Swap(other.m_name);
        m_strings.swap(other.m_strings);
    }

private:
    LcUString m_name;
    std::vector<LcUWideString> m_strings;
};
