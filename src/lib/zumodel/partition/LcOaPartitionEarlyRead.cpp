// The parts of partition documents before version 29 that later versions
// no longer store: run paths named by their node paths, and the compact
// fragments stored ahead of the others.
#include <algorithm>
#include <vector>

#include "fragment/LcOaFragment.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "scene/LcOaNode.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaFragPath.h"
#include "shape/LcOaCoreShape.h"
#include "stream/LcUReadStream.h"

void LcOaPartition::ReadStoredRunPaths(LcUReadStream *stream, std::vector<LcOaBase *> *table)
{
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    // One by one: a count beyond the stream's end stops at the end.
    std::vector<LcOaNode *> nodes;
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        if (!ReadStoredPath(stream, &nodes))
            break;
        // Review data names instances by their position here: a path that
        // no longer names a run path keeps its place as null.
        table->push_back(reinterpret_cast<LcOaBase *>(GetFragPath(nodes)));
    }
}

int LcOaPartition::ReadStoredPath(LcUReadStream *stream, std::vector<LcOaNode *> *nodes)
{
    nodes->clear();
    const int length = stream->ReadInt32();
    if (stream->IsError() || length < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return 0;
    }
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    for (int k = 0; k < length && !stream->IsError(); ++k) {
        // The path starts at this partition, whose record is still being
        // read: its nodes are taken as the references they are.
        int entry = -1;
        void *object = stream->ReadObjectExt(&entry, nullptr);
        if (!object) {
            if (!stream->IsError())
                stream->SetError(LcUStream::ePARSE_ERROR);
            break;
        }
        const int type = LcOaBase::GetTypeForEntry(entry);
        if (type == 0 || !LcOaBase::IsTypeOfType(type, LcOaNode::GetClassType()) || !context) {
            stream->SetError(LcUStream::eWRONG_ENTRY);
            LcOaBase::ReleaseReadObject(entry, object);
            break;
        }
        LcOaNode *node = static_cast<LcOaNode *>(static_cast<LcOaBase *>(object));
        if (node != this) {
            // Held until the stream's context is cleared: a node met here
            // first (no graph holds it) is freed then, a graph node stays.
            node->Ref();
            context->KeepReadObject(node, [](void *kept) { static_cast<LcOaNode *>(kept)->Unref(); });
        }
        nodes->push_back(node);
    }
    return !stream->IsError();
}

void LcOaPartition::ReadEarlyCompactFrags(LcUReadStream *stream)
{
    const int count = stream->ReadInt32();
    if (stream->IsError() || count < 0) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        LcOaCoreShape *shape = LcOaCoreShape::ReadObject(stream);
        if (shape) {
            shape->SetUserOwned(1);
            m_compact_frags.push_back(shape);
        } else if (!stream->IsError()) {
            // The spatial hierarchy numbers these fragments first and the
            // others after them: a null record keeps its place.
            m_compact_frags.push_back(nullptr);
        }
    }
    if (!stream->IsError())
        m_compact_frags_once = stream->ReadBoolean();
}
