// LcOpFindCacheNames: how the find caches compare their names with the
// names of a change of user-defined properties, and how a walk tells the
// first visit of a node from a visit of another instance of it.
#pragma once

#include <unordered_set>

#include "name/LcOaName.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"
#include "string/LcUWideStringBuffer.h"

class LcOpFindCacheNames
{
public:
    // Whether name agrees with a change's internal and user names: each
    // side is compared when the change gives it. A change without a user
    // name takes the display text of its internal name.
    static int Matches(const LcOaName *name, const char *internal, const unsigned short *user)
    {
        if (!name)
            return 0;
        if (internal && !LcUString::Equal(name->GetInternalName(), internal))
            return 0;
        if (!user && internal)
            user = LcOaName::GetOverride(internal, (const unsigned short *)nullptr);
        if (user && !LcUWideString::Equal(name->GetUserNameA(), user))
            return 0;
        return 1;
    }

    // Whether the walk meets node for the first time. Only nodes with more
    // than one instance are kept in visited: a model of a million items,
    // few of them shared, then keeps a small set instead of one that grows
    // (and rehashes) with every item.
    static int IsFirstVisit(const LcOaNode *node, std::unordered_set<const LcOaNode *> *visited)
    {
        const LcOaPathLink *first = node ? node->GetFirstInstance() : nullptr;
        if (!first || !first->GetNextInstance())
            return 1;
        return visited->insert(node).second;
    }
};
