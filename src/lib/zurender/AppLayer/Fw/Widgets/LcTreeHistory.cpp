/*
 * Keeps two parallel arrays per level, the names and their child levels, that share one index,
 * count and capacity. AddName fills the next slot; NewLevel may then hang one child level on that
 * slot, and must be called before another name is added. A level owns its name copies and its
 * children, so deleting the top level frees the whole tree.
 */
#include "Widgets/LcTreeHistory.h"

#include "Utils/LfStrings.h"
#include "limemman.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr int kGrowth = 5;
}

// Throws because a plain operator new must not return null; NewLevel turns the throw back into a
// null result.
void *LcTreeHistory::operator new(std::size_t size)
{
    if (void *block = LiAllocate(size))
        return block;
    throw std::bad_alloc();
}

void LcTreeHistory::operator delete(void *block)
{
    if (block)
        LiDeallocate(block);
}

LcTreeHistory::~LcTreeHistory()
{
    for (int i = 0; i < m_count; ++i) {
        LiDeallocate(m_names[i]);
        // Recurses through the child's own destructor; a name without a level holds null here,
        // which delete accepts.
        delete m_children[i];
    }
    if (m_names)
        LiDeallocate(m_names);
    if (m_children)
        LiDeallocate(m_children);
}

unsigned LcTreeHistory::AddName(const char *name)
{
    if (!name)
        return 2;
    char *copy = LfNewString(name);
    if (!copy)
        return 2;
    // Capacities run 0, 5, 10, 20, 40.
    if (m_count == m_capacity) {
        // At least five more, and twice as many once the level is large, so
        // a level of many names is not copied over and over.
        const int capacity = m_capacity + std::max(kGrowth, m_capacity);
        auto **names = static_cast<char **>(LiReallocate(m_names, sizeof(char *) * capacity));
        // Stored at once, because the old block may already be gone when the second reallocation
        // fails.
        if (names)
            m_names = names;
        auto **children =
            names
                ? static_cast<LcTreeHistory **>(LiReallocate(m_children, sizeof(LcTreeHistory *) * capacity))
                : nullptr;
        if (!names || !children) {
            // The level is dropped whole, so no name is left half kept.
            for (int i = 0; i < m_count; ++i) {
                LiDeallocate(m_names[i]);
                delete m_children[i];
            }
            LiDeallocate(m_names);
            if (children || m_children)
                LiDeallocate(children ? children : m_children);
            m_names = nullptr;
            m_children = nullptr;
            m_capacity = m_count = 0;
            LiDeallocate(copy);
            return 2;
        }
        m_children = children;
        for (int i = m_capacity; i < capacity; ++i) {
            m_names[i] = nullptr;
            m_children[i] = nullptr;
        }
        m_capacity = capacity;
    }
    m_names[m_count] = copy;
    m_children[m_count] = nullptr;
    ++m_count;
    // Opens NewLevel for this name. NewLevel closes it again only on success, so a failed
    // allocation may be retried.
    m_newLevelAllowed = 1;
    return 0;
}

LcTreeHistory *LcTreeHistory::NewLevel()
{
    if (!m_newLevelAllowed || m_count == 0)
        return nullptr;
    LcTreeHistory *child = nullptr;
    try {
        child = new LcTreeHistory;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    m_children[m_count - 1] = child;
    m_newLevelAllowed = 0;
    return child;
}

unsigned LcTreeHistory::SetFirstVisible(int index)
{
    m_firstVisible = index;
    return 0;
}
