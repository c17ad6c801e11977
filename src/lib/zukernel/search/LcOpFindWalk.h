// LcOpFindWalk: the paths a search visits, stepped one at a time.
//
// Over the selected paths only ("selected" mode), in stored order; or over
// every path link at or below the selected paths, each once: the roots are
// the stored paths that no other stored path contains, in stored order,
// each walked depth first in pre-order without leaving its subtree. Next
// descends into the current path's children; NextNotContained skips
// everything below the current path.
//
// Path links know their first child, next sibling and parent, so a step
// needs no stack and allocates nothing; only Begin allocates (the roots).
// The walk refers to the selection, which must outlive it unchanged.
#pragma once

#include <vector>

class LcOaPathLink;
class LcOpSelection;

class LcOpFindWalk
{
public:
    LcOpFindWalk() = default;

    // Starts at the first path of the sequence (at the end at once for an
    // empty selection).
    void BeginSelected(const LcOpSelection *selection);
    void BeginContained(const LcOpSelection *selection);

    // Points a copied walk at its own copy of the selection.
    void Rebind(const LcOpSelection *selection) { m_selection = selection; }

    const LcOaPathLink *GetCurrent() const { return m_current; }
    int IsEnd() const { return m_current == nullptr; }
    void Next();
    void NextNotContained();

    // Whether ancestor is path or lies above it.
    static int Contains(const LcOaPathLink *ancestor, const LcOaPathLink *path);

private:
    void StartRoot();

    const LcOpSelection *m_selection = nullptr;
    int m_contained = 0;
    std::vector<const LcOaPathLink *> m_roots;
    int m_index = 0;
    const LcOaPathLink *m_current = nullptr;
};
