// LcOpElementStreamContextT: the stream half of an element read or write
// context, the same for both directions. With a stream the context attaches
// itself to it (so that code holding only the stream finds it) and takes the
// path-link map of the stream's scene-model context (none when it has none);
// it detaches itself when it goes or moves to another stream. Copies take
// every field and leave the stream's registration alone.
//
// Made for LcUReadStream and LcUWriteStream only.
#pragma once

#include "element/LcOpElementRWContext.h"

class LcOaPathLinkMap;

template <class Stream>
class LcOpElementStreamContextT : public LcOpElementRWContext
{
public:
    LcOpElementStreamContextT(Stream *stream, Action action, LcOpState *state, LcOaPartition *partition,
                              const LcOpSceneProps *props);
    LcOpElementStreamContextT(const LcOpElementStreamContextT &other) = default;
    LcOpElementStreamContextT &operator=(const LcOpElementStreamContextT &other) = default;
    ~LcOpElementStreamContextT() override;

    Stream *GetStream() const { return m_stream; }
    LcOaPathLinkMap *GetPathLinkMap() const { return m_path_link_map; }

protected:
    void SetStream(Stream *stream);

private:
    void Attach(Stream *stream);
    void Detach();

    Stream *m_stream = nullptr;
    LcOaPathLinkMap *m_path_link_map = nullptr;
};
