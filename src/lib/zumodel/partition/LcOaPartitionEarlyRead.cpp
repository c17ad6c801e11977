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
#include "shape/LcOaEarlyShapeClasses.h"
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
        if (!LcOaEarlyShapeClasses::ReadNodePath(stream, &nodes))
            break;
        // Review data names instances by their position here: a path that
        // no longer names a run path keeps its place as null.
        table->push_back(reinterpret_cast<LcOaBase *>(GetFragPath(nodes)));
    }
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
