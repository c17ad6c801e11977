/*
 * Ties a context to one stream at a time by registering it in the stream's slot and fetching the
 * path-link map that belongs to that stream. The constructor attaches, the destructor detaches and
 * SetStream does both in turn.
 */
#include "element/LcOpElementStreamContextT.h"

#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

template <class Stream>
LcOpElementStreamContextT<Stream>::LcOpElementStreamContextT(Stream *stream, Action action, LcOpState *state,
                                                             LcOaPartition *partition,
                                                             const LcOpSceneProps *props)
    : LcOpElementRWContext(action, state, partition, props)
{
    Attach(stream);
}

template <class Stream>
LcOpElementStreamContextT<Stream>::~LcOpElementStreamContextT()
{
    Detach();
}

template <class Stream>
void LcOpElementStreamContextT<Stream>::Attach(Stream *stream)
{
    m_stream = stream;
    m_path_link_map = nullptr;
    if (!stream)
        return;
    SetStreamRWContext(stream, this);
    if (LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream))
        m_path_link_map = base->GetPathLinkMap();
}

template <class Stream>
void LcOpElementStreamContextT<Stream>::Detach()
{
    // Only the registered context may clear the slot. If a second context has attached to the same
    // stream since, or this one is a mere copy, the registration stays.
    if (m_stream && GetStreamRWContext(m_stream) == this)
        SetStreamRWContext(m_stream, nullptr);
    m_stream = nullptr;
    m_path_link_map = nullptr;
}

template <class Stream>
void LcOpElementStreamContextT<Stream>::SetStream(Stream *stream)
{
    // Detaching must come first: in the other order Detach would drop the stream that was just
    // attached.
    Detach();
    Attach(stream);
}

// The member definitions are in this source file, so each stream type in use needs an explicit
// instantiation here to link.
template class LcOpElementStreamContextT<LcUReadStream>;
template class LcOpElementStreamContextT<LcUWriteStream>;
