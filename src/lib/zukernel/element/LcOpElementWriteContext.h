// LcOpElementWriteContext: the context of an element write (see
// LcOpElementRWContext): the stream, the path-link map of the stream's
// scene-model context, and the ways to write paths, nodes, fragments and
// objects that elements refer to.
#pragma once

#include "element/LcOpElementStreamContextT.h"

class LcOaBase;
class LcOaFragment;
class LcOaNode;
class LcOaPathLink;
class LcUWriteStream;
class ZuglNode;

class LcOpElementWriteContext : public LcOpElementStreamContextT<LcUWriteStream>
{
public:
    // With a stream the context attaches itself to it and takes the path-link
    // map of the stream's scene-model context (none when it has none).
    LcOpElementWriteContext(LcUWriteStream *stream, Action action, LcOpState *state, LcOaPartition *partition,
                            const LcOpSceneProps *props);
    // Copies every field; the stream's registration is left alone.
    LcOpElementWriteContext(const LcOpElementWriteContext &other) = default;
    LcOpElementWriteContext &operator=(const LcOpElementWriteContext &other) = default;
    ~LcOpElementWriteContext() override;

    // Writes an object the element refers to; 0.
    virtual unsigned WriteBase(LcOaBase *object);
    // Writes a drawing-layer node; 0.
    virtual unsigned WriteOgl(ZuglNode *node);

    static LcOpElementWriteContext *GetStreamContext(LcUWriteStream *stream);

    // The link through the path-link map.
    void WritePath(const LcOaPathLink *link);
    // The node's path in implicit form; a node without a path sets the
    // stream's error 16 and writes nothing.
    void WriteNodeImplicit(LcOaNode *node);
    // The fragment's path in implicit form and its position among the
    // fragments of its link (-1 when not among them).
    void WriteFragImplicit(LcOaFragment *fragment);
};
