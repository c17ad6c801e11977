// LcOaPathSetIt: walks the paths of a path set in pre-order, children in
// their stored order, keeping the route to the current step.
#pragma once

#include <vector>

#include "path/LcOaTempPath.h"

class LcOaPathSetNode;

class LcOaPathSetIt
{
public:
    // The end.
    LcOaPathSetIt() = default;
    // At the step, with its route, without moving.
    explicit LcOaPathSetIt(const LcOaPathSetNode *start);

    // To the next step in pre-order; past the root ends the walk (the route
    // keeps the root node, so the end compares unequal to End()).
    void Step();
    // Steps until a leaf or the end.
    void Next();
    LcOaPathSetIt &operator++()
    {
        Next();
        return *this;
    }
    LcOaPathSetIt operator++(int)
    {
        LcOaPathSetIt old(*this);
        Next();
        return old;
    }
    const LcOaTempPath &Current() const { return m_path; }
    const LcOaTempPath &operator*() const { return m_path; }
    const LcOaTempPath *operator->() const { return &m_path; }
    const LcOaPathSetNode *CurrentNode() const { return m_current; }
    int IsValid() const { return m_current != nullptr; }
    int Equal(const LcOaPathSetIt &other) const { return m_path == other.m_path; }
    bool operator==(const LcOaPathSetIt &other) const { return Equal(other) != 0; }
    bool operator!=(const LcOaPathSetIt &other) const { return !Equal(other); }

private:
    const LcOaPathSetNode *m_current = nullptr;
    LcOaTempPath m_path;
    std::vector<int> m_indices;
};
