#pragma once
// A comment renumberer for tests: answers the new id its table gives and
// none for other ids, and notes every id it was asked about.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "comment/LcOpCommentRenumberer.h"

class TableRenumberer : public LcOpCommentRenumberer
{
public:
    explicit TableRenumberer(std::map<std::uint64_t, std::uint64_t> table) : m_table(std::move(table)) {}
    int GetNewId(std::uint64_t id, std::uint64_t *newId) override
    {
        asked.push_back(id);
        auto found = m_table.find(id);
        if (found == m_table.end())
            return 0;
        *newId = found->second;
        return 1;
    }

    std::vector<std::uint64_t> asked;

private:
    std::map<std::uint64_t, std::uint64_t> m_table;
};
