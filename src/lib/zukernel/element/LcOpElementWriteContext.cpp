#include "element/LcOpElementWriteContext.h"

#include "fragment/LcOaFragment.h"
#include "node/ZuglNode.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaNode.h"
#include "stream/LcUWriteStream.h"

namespace
{

// Paths that the undo records and contexts write carry every feature that
// helps finding them again.
constexpr unsigned kImplicitRedundantBits = 64;

} // namespace

LcOpElementWriteContext::LcOpElementWriteContext(LcUWriteStream *stream, Action action, LcOpState *state,
                                                 LcOaPartition *partition, const LcOpSceneProps *props)
    : LcOpElementRWContext(action, state, partition, props)
{
    Attach(stream);
}

LcOpElementWriteContext::~LcOpElementWriteContext()
{
    Detach();
}

void LcOpElementWriteContext::Attach(LcUWriteStream *stream)
{
    m_stream = stream;
    m_path_link_map = nullptr;
    if (!stream)
        return;
    SetStreamRWContext(stream, this);
    if (LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream))
        m_path_link_map = base->GetPathLinkMap();
}

void LcOpElementWriteContext::Detach()
{
    if (m_stream && GetStreamRWContext(m_stream) == this)
        SetStreamRWContext(m_stream, nullptr);
    m_stream = nullptr;
    m_path_link_map = nullptr;
}

void LcOpElementWriteContext::SetStream(LcUWriteStream *stream)
{
    Detach();
    Attach(stream);
}

LcOpElementWriteContext *LcOpElementWriteContext::GetStreamContext(LcUWriteStream *stream)
{
    return static_cast<LcOpElementWriteContext *>(GetStreamRWContext(stream));
}

unsigned LcOpElementWriteContext::WriteBase(LcOaBase *object)
{
    LcOaBase::Write(m_stream, object);
    return 0;
}

unsigned LcOpElementWriteContext::WriteOgl(ZuglNode *node)
{
    ZuglNode::Write(m_stream, node);
    return 0;
}

void LcOpElementWriteContext::WritePath(const LcOaPathLink *link)
{
    if (!m_stream)
        return;
    if (!m_path_link_map) {
        m_stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    m_path_link_map->WritePathLink(m_stream, link);
}

void LcOpElementWriteContext::WriteNodeImplicit(LcOaNode *node)
{
    if (!m_stream)
        return;
    LcOaTempPath path(node ? node->GetFirstInstance() : nullptr);
    if (path.Size() == 0) {
        m_stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    path.WriteContentsImplicit(m_stream, kImplicitRedundantBits);
}

void LcOpElementWriteContext::WriteFragImplicit(LcOaFragment *fragment)
{
    if (!m_stream)
        return;
    LcOaFragPath *link = fragment ? fragment->GetFragPath() : nullptr;
    LcOaTempPath path(link);
    if (path.Size() == 0) {
        m_stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    path.WriteContentsImplicit(m_stream, kImplicitRedundantBits);
    int position = -1;
    for (int i = 0; i < link->GetNumFragments(); ++i)
        if (link->GetFragment(i) == fragment) {
            position = i;
            break;
        }
    m_stream->WriteInt32(position);
}
