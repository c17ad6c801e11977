#include "element/LcOpElementReadContext.h"

#include "fragment/LcOaFragment.h"
#include "node/ZuglNode.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"

LcOpElementReadContext::LcOpElementReadContext(LcUReadStream *stream, Action action, LcOpState *state,
                                               LcOaPartition *partition, const LcOpSceneProps *props)
    : LcOpElementRWContext(action, state, partition, props)
{
    Attach(stream);
}

LcOpElementReadContext::~LcOpElementReadContext()
{
    Detach();
}

void LcOpElementReadContext::Attach(LcUReadStream *stream)
{
    m_stream = stream;
    m_path_link_map = nullptr;
    if (!stream)
        return;
    SetStreamRWContext(stream, this);
    if (LcOaBaseStreamContext *base = LcOaBase::GetBaseStreamContext(stream))
        m_path_link_map = base->GetPathLinkMap();
}

void LcOpElementReadContext::Detach()
{
    if (m_stream && GetStreamRWContext(m_stream) == this)
        SetStreamRWContext(m_stream, nullptr);
    m_stream = nullptr;
    m_path_link_map = nullptr;
}

void LcOpElementReadContext::SetStream(LcUReadStream *stream)
{
    Detach();
    Attach(stream);
}

LcOpElementReadContext *LcOpElementReadContext::GetStreamContext(LcUReadStream *stream)
{
    return static_cast<LcOpElementReadContext *>(GetStreamRWContext(stream));
}

LcOaBase *LcOpElementReadContext::ReadBase(unsigned)
{
    return nullptr;
}

ZuglNode *LcOpElementReadContext::ReadOgl(unsigned)
{
    return nullptr;
}

const LcOaPathLink *LcOpElementReadContext::ReadPath()
{
    if (!m_stream)
        return nullptr;
    if (!m_path_link_map) {
        m_stream->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    return m_path_link_map->ReadPathLink(m_stream, nullptr);
}

namespace
{

// The root that implicit paths are relative to: the state's root partition,
// else the context's.
LcOaNode *ImplicitRoot(const LcOpElementReadContext *context)
{
    const LcOaPartition *root = context->GetState() ? context->GetState()->GetPartition() : nullptr;
    if (!root)
        root = context->GetPartition();
    return const_cast<LcOaPartition *>(root);
}

} // namespace

LcOaNode *LcOpElementReadContext::ReadNodeImplicit()
{
    if (!m_stream)
        return nullptr;
    LcOaTempPath path;
    LcOaBasePath::ImplicitMatch match = path.ReadContentsImplicit(ImplicitRoot(this), m_stream, 0);
    if (match == LcOaBasePath::ImplicitNone || match == LcOaBasePath::ImplicitNull || path.Size() == 0)
        return nullptr;
    return path.GetNode(path.Size() - 1);
}

LcOaFragment *LcOpElementReadContext::ReadFragImplicit()
{
    if (!m_stream)
        return nullptr;
    LcOaTempPath path;
    LcOaBasePath::ImplicitMatch match = path.ReadContentsImplicit(ImplicitRoot(this), m_stream, 0);
    int position = m_stream->ReadInt32();
    if (match == LcOaBasePath::ImplicitNone || match == LcOaBasePath::ImplicitNull || path.Size() == 0 ||
        m_stream->IsError())
        return nullptr;
    const LcOaFragPath *link = path.FindFragPath();
    if (!link || position < 0 || position >= link->GetNumFragments())
        return nullptr;
    return static_cast<LcOaFragment *>(link->GetFragment(position));
}
