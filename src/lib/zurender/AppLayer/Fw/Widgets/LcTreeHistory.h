#pragma once
// LcTreeHistory: the names of a tree's expanded items, level by level, so
// a tree rebuilt over the same entities opens the same items again. Each
// name may carry the history of its own children. Arrays grow from the kit
// allocator by five slots, or by their size once larger; a failed growth
// drops the level's names.
#include <cstddef>

class LcTreeHistory
{
public:
    static void *operator new(std::size_t size);
    static void operator delete(void *block);

    ~LcTreeHistory();
    LcTreeHistory(const LcTreeHistory &) = delete;
    LcTreeHistory &operator=(const LcTreeHistory &) = delete;

    int Count() const { return m_count; }
    const char *Name(int index) const { return index >= 0 && index < m_count ? m_names[index] : nullptr; }
    LcTreeHistory *Child(int index) const
    {
        return index >= 0 && index < m_count ? m_children[index] : nullptr;
    }
    int FirstVisible() const { return m_firstVisible; }

private:
    // Only the tree control keeps histories.
    friend class LcTreeCtrl;
    friend class LcTreeHistoryTestAccess;

    LcTreeHistory() = default;
    // Appends a copy of name: 0, or 2 for a null name or a failed copy or
    // growth.
    unsigned AddName(const char *name);
    // A new empty level for the last name added, once per name; else null.
    LcTreeHistory *NewLevel();
    unsigned SetFirstVisible(int index);

    int m_newLevelAllowed = 0;
    int m_firstVisible = -1;
    char **m_names = nullptr;
    LcTreeHistory **m_children = nullptr;
    int m_capacity = 0;
    int m_count = 0;
};
