// LcOpElementReadContext: the context of an element read, the mirror of
// LcOpElementWriteContext.
#pragma once

#include "element/LcOpElementRWContext.h"

class LcOaBase;
class LcOaFragment;
class LcOaNode;
class LcOaPathLink;
class LcOaPathLinkMap;
class LcUReadStream;
class ZuglNode;

class LcOpElementReadContext : public LcOpElementRWContext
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

    LcUReadStream *GetStream() const { return m_stream; }
    LcOaPathLinkMap *GetPathLinkMap() const { return m_path_link_map; }

    // The link read through the path-link map; none when unreadable.
    const LcOaPathLink *ReadPath();
    // The last node of an implicit path relative to the root partition,
    // none when the path does not resolve.
    LcOaNode *ReadNodeImplicit();
    // The fragment at the read position of the read path's fragment link,
    // none when the path does not resolve or the position is out of range.
    LcOaFragment *ReadFragImplicit();

protected:
    void SetStream(LcUReadStream *stream);

private:
    void Attach(LcUReadStream *stream);
    void Detach();

    LcUReadStream *m_stream = nullptr;
    LcOaPathLinkMap *m_path_link_map = nullptr;
};
