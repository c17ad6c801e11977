// LcOpPropertyTreeHandle: one item of the property tree (the root
// included): the find caches it groups, its cached search result, and its
// children once its level has been built. A value item keeps, in place of
// the built flag, the index of its value in its value cache.
#pragma once

#include <memory>
#include <vector>

#include "selection/LcOpSelection.h"

class LcOpFindCacheBase;

class LcOpPropertyTreeHandle
{
public:
    LcOpPropertyTreeHandle() = default;
    explicit LcOpPropertyTreeHandle(LcOpFindCacheBase *cache) { m_caches.push_back(cache); }
    LcOpPropertyTreeHandle(const LcOpPropertyTreeHandle &) = delete;
    LcOpPropertyTreeHandle &operator=(const LcOpPropertyTreeHandle &) = delete;
    ~LcOpPropertyTreeHandle();

    // The caches of categories or properties of one user name, or the one
    // value cache of a value item; not owned.
    std::vector<LcOpFindCacheBase *> m_caches;
    int m_selection_valid = 0;
    LcOpSelection m_selection;
    // Children built, or a value item's value index.
    int m_children_built = 0;
    std::vector<LcOpPropertyTreeHandle *> m_children;
    int m_ref_count = 0;

    // Deletes the children and marks the level unbuilt.
    void DropChildren();
    // The interface's reference on the root: the last release deletes it.
    void Ref() { ++m_ref_count; }
    void Release();
};
