// LcOpElementReadContext: the context of an element read, the mirror of
// LcOpElementWriteContext.
#pragma once

#include "element/LcOpElementStreamContextT.h"

class LcOaBase;
class LcOaFragment;
class LcOaNode;
class LcOaPathLink;
class LcUReadStream;
class ZuglNode;

class LcOpElementReadContext : public LcOpElementStreamContextT<LcUReadStream>
{
public:
    LcOpElementReadContext(LcUReadStream *stream, Action action, LcOpState *state, LcOaPartition *partition,
                           const LcOpSceneProps *props);
    LcOpElementReadContext(const LcOpElementReadContext &other) = default;
    LcOpElementReadContext &operator=(const LcOpElementReadContext &other) = default;
    ~LcOpElementReadContext() override;

    // Reads an object the element refers to by number; none.
    virtual LcOaBase *ReadBase(unsigned number);
    virtual ZuglNode *ReadOgl(unsigned number);

    static LcOpElementReadContext *GetStreamContext(LcUReadStream *stream);

    // The link read through the path-link map; none when unreadable.
    const LcOaPathLink *ReadPath();
    // The last node of an implicit path relative to the root partition,
    // none when the path does not resolve.
    LcOaNode *ReadNodeImplicit();
    // The fragment at the read position of the read path's fragment link,
    // none when the path does not resolve or the position is out of range.
    LcOaFragment *ReadFragImplicit();
};
