/*
 * Reads object references back from a stream, either through the stream's path-link map or as
 * implicit paths matched against a root. ReadNodeImplicit and ReadFragImplicit both pick the root
 * with ImplicitRoot and go through ReadPathImplicit, which hands the matcher this context's list
 * of child names. Failures come back as null or ImplicitNone, so callers must test each result.
 */
#include "element/LcOpElementReadContext.h"

#include "fragment/LcOaFragment.h"
#include "node/ZuglNode.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "path/LcOaImplicitChildNames.h"
#include "path/LcOaImplicitPathMatcher.h"
#include "path/LcOaPathLinkMap.h"
#include "path/LcOaTempPath.h"
#include "scene/LcOaNode.h"
#include "state/LcOpState.h"
#include "stream/LcUReadStream.h"

LcOpElementReadContext::LcOpElementReadContext(LcUReadStream *stream, Action action, LcOpState *state,
                                               LcOaPartition *partition, const LcOpSceneProps *props)
    : LcOpElementStreamContextT(stream, action, state, partition, props),
      m_child_names(std::make_shared<LcOaImplicitChildNames>())
{}

LcOpElementReadContext::~LcOpElementReadContext() = default;

LcOpElementReadContext *LcOpElementReadContext::GetStreamContext(LcUReadStream *stream)
{
    // The cast is unchecked, so the slot of a read stream must hold nothing but read contexts.
    return static_cast<LcOpElementReadContext *>(GetStreamRWContext(stream));
}

LcOaBase *LcOpElementReadContext::ReadBase(unsigned)
{
    // Nothing is taken from the stream here; a derived context has to override this to resolve
    // numbers.
    return nullptr;
}

ZuglNode *LcOpElementReadContext::ReadOgl(unsigned)
{
    return nullptr;
}

const LcOaPathLink *LcOpElementReadContext::ReadPath()
{
    if (!GetStream())
        return nullptr;
    if (!GetPathLinkMap()) {
        // Without a map the link cannot be decoded, so the stream is marked as failed and the
        // caller can tell this from a link that was read as none.
        GetStream()->SetError(LcUStream::ePARSE_ERROR);
        return nullptr;
    }
    return GetPathLinkMap()->ReadPathLink(GetStream(), nullptr);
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

LcOaBasePath::ImplicitMatch LcOpElementReadContext::ReadPathImplicit(LcOaNode *root, LcOaTempPath *out,
                                                                     std::int64_t *probes)
{
    LcUReadStream *stream = GetStream();
    // Both outputs are reset before the early returns, so a failed read never leaves results from
    // an earlier call in them.
    out->Clear();
    if (probes)
        *probes = 0;
    if (!stream)
        return LcOaBasePath::ImplicitNone;
    int count = stream->ReadInt32();
    if (stream->IsError())
        return LcOaBasePath::ImplicitNone;
    return LcOaImplicitPathMatcher::ReadPath(root, stream, 0, count, out, probes, m_child_names.get());
}

LcOaNode *LcOpElementReadContext::ReadNodeImplicit()
{
    if (!GetStream())
        return nullptr;
    LcOaTempPath path;
    LcOaBasePath::ImplicitMatch match = ReadPathImplicit(ImplicitRoot(this), &path);
    // The size test also keeps Size() - 1 below from becoming -1.
    if (match == LcOaBasePath::ImplicitNone || match == LcOaBasePath::ImplicitNull || path.Size() == 0)
        return nullptr;
    return path.GetNode(path.Size() - 1);
}

LcOaFragment *LcOpElementReadContext::ReadFragImplicit()
{
    if (!GetStream())
        return nullptr;
    LcOaTempPath path;
    LcOaBasePath::ImplicitMatch match = ReadPathImplicit(ImplicitRoot(this), &path);
    // The position is read before the match is judged, so the stream moves past it even when the
    // path does not resolve and the next read starts at the right place.
    int position = GetStream()->ReadInt32();
    if (match == LcOaBasePath::ImplicitNone || match == LcOaBasePath::ImplicitNull || path.Size() == 0 ||
        GetStream()->IsError())
        return nullptr;
    const LcOaFragPath *link = path.FindFragPath();
    // A link with 3 fragments accepts positions 0 to 2. The -1 that WriteFragImplicit stores for a
    // fragment it did not find is refused here and gives none.
    if (!link || position < 0 || position >= link->GetNumFragments())
        return nullptr;
    return static_cast<LcOaFragment *>(link->GetFragment(position));
}
