// The one walk over a tree of path links that the partition's passes share
// (chaining, unchaining, deleting, relinking, clearing change flags,
// collecting): depth-first pre-order, children in sibling order, with an
// explicit stack so that a deep tree costs memory, not the call stack.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "path/LcOaPathLink.h"

// Calls visit(link) for root and every link below it, parents before their
// children. A link's children are taken before it is visited, so visit may
// unlink or delete the link it is given (but no other link of the tree).
template <typename Visit>
void LcOaForEachLinkInTree(LcOaPathLink *root, Visit &&visit)
{
    if (!root)
        return;
    std::vector<LcOaPathLink *> work;
    work.push_back(root);
    while (!work.empty()) {
        LcOaPathLink *link = work.back();
        work.pop_back();
        const std::size_t first = work.size();
        for (LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            work.push_back(child);
        std::reverse(work.begin() + (std::ptrdiff_t)first, work.end());
        visit(link);
    }
}
