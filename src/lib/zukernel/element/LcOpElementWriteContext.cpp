/*
 * Writes object references in the forms that the read context takes back: direct objects, links
 * through the path-link map, and implicit paths. WriteNodeImplicit and WriteFragImplicit build a
 * temporary path and store it with the same feature bits. Where there is no map or no path to
 * write, the stream gets a parse error and no data for that reference.
 */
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
    : LcOpElementStreamContextT(stream, action, state, partition, props)
{}

LcOpElementWriteContext::~LcOpElementWriteContext() = default;

LcOpElementWriteContext *LcOpElementWriteContext::GetStreamContext(LcUWriteStream *stream)
{
    return static_cast<LcOpElementWriteContext *>(GetStreamRWContext(stream));
}

unsigned LcOpElementWriteContext::WriteBase(LcOaBase *object)
{
    LcOaBase::Write(GetStream(), object);
    // The result is 0 whatever was written, so failures have to be looked for on the stream.
    return 0;
}

unsigned LcOpElementWriteContext::WriteOgl(ZuglNode *node)
{
    ZuglNode::Write(GetStream(), node);
    return 0;
}

void LcOpElementWriteContext::WritePath(const LcOaPathLink *link)
{
    if (!GetStream())
        return;
    if (!GetPathLinkMap()) {
        GetStream()->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    GetPathLinkMap()->WritePathLink(GetStream(), link);
}

void LcOpElementWriteContext::WriteNodeImplicit(LcOaNode *node)
{
    if (!GetStream())
        return;
    // The node is stored by the path of its first instance, whichever instance the caller had in
    // mind. A null node is passed on as a null path and is meant to end in the error below.
    LcOaTempPath path(node ? node->GetFirstInstance() : nullptr);
    if (path.Size() == 0) {
        GetStream()->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    path.WriteContentsImplicit(GetStream(), kImplicitRedundantBits);
}

void LcOpElementWriteContext::WriteFragImplicit(LcOaFragment *fragment)
{
    if (!GetStream())
        return;
    LcOaFragPath *link = fragment ? fragment->GetFragPath() : nullptr;
    LcOaTempPath path(link);
    // This test also covers a null link: the loop below uses link without another check and relies
    // on a null one giving an empty path.
    if (path.Size() == 0) {
        GetStream()->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    path.WriteContentsImplicit(GetStream(), kImplicitRedundantBits);
    // The position is the fragment's index within its link, so the third fragment is stored as 2.
    // It stays -1 when the link does not list the fragment, which the reader turns into none.
    int position = -1;
    for (int i = 0; i < link->GetNumFragments(); ++i)
        if (link->GetFragment(i) == fragment) {
            position = i;
            break;
        }
    // The position follows the path, the order in which ReadFragImplicit takes them.
    GetStream()->WriteInt32(position);
}
