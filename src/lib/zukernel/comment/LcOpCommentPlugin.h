// LcOpCommentPlugin: what the review needs of a comment plug-in: an
// iterator over the items it keeps comments for. The loaded comment
// plug-ins enter themselves into a process-wide list while they live, which
// is what the review walks when it looks for every known comment.
#pragma once

#include "container/LcUPtrVector.h"

class LcOpCommentIt;
class LcOpState;

class LcOpCommentPlugin
{
public:
    LcOpCommentPlugin();
    virtual ~LcOpCommentPlugin();
    LcOpCommentPlugin(const LcOpCommentPlugin &) = delete;
    LcOpCommentPlugin &operator=(const LcOpCommentPlugin &) = delete;

    // An iterator over the plug-in's commented items, or none.
    virtual LcOpCommentIt *Begin(LcOpState *state) = 0;

    // The comment plug-ins alive, in the order they were made.
    static const LcUPtrVector<LcOpCommentPlugin> &GetPlugins();
};
