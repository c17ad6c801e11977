#include "partition/LcOaPartitionPropsWriteChunk.h"

#include "attribute/LcOaAttribute.h"
#include "chunk/LcUChunkFile.h"
#include "chunk/LcUWriteChunkStream.h"
#include "error/LcUError.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaNode.h"

LcOaPartitionPropsWriteChunk::LcOaPartitionPropsWriteChunk(LcUWriteChunkStream *container,
                                                           LcOaPartition *partition)
    : LcUMultiWriteChunk(container, GetClassNameA()), m_partition(partition)
{}

LcOaPartitionPropsWriteChunk::~LcOaPartitionPropsWriteChunk() = default;

int LcOaPartitionPropsWriteChunk::CloseSubStream()
{
    LcUWriteStream *open = m_open;
    m_open = nullptr;
    if (CloseStream(open) < 0)
        return 0;
    m_counts.push_back(m_open_count);
    m_open_count = 0;
    return 1;
}

int LcOaPartitionPropsWriteChunk::HasPropAttributes() const
{
    const LcOaPathLink *root = m_partition ? m_partition->GetRootLink() : nullptr;
    for (LcOaPathLink *link = root ? LcOaPartition::NextCanonical(root, nullptr) : nullptr; link;
         link = LcOaPartition::NextCanonical(root, link)) {
        const LcOaNode *node = link->GetNode();
        for (int i = 0; i < node->GetNumAttributes(); ++i) {
            // An entry not loaded is a paged property.
            if (node->IsUnloadedAttributeInternal(i))
                return 1;
            const LcOaAttribute *attribute = node->GetAttribute(i);
            if (attribute && LcOaBaseStreamContext::IsPropAttribute(attribute))
                return 1;
        }
    }
    return 0;
}

int LcOaPartitionPropsWriteChunk::WriteContents(LcUWriteStream *)
{
    m_counts.clear();
    m_open = nullptr;
    m_open_count = 0;
    // Containers before version 5 store the number of sub-streams ahead of
    // them: there every property goes into one sub-stream. Such documents
    // keep their properties in the graph as well, so the split matters only
    // to the session that saved them, which pages from this chunk.
    const int declared = GetContainer()->GetVersion() < LcUChunkStream::eVERSION_5;
    const int single = declared && HasPropAttributes();
    if (!Begin(single))
        return 0;
    const LcOaPathLink *root = m_partition ? m_partition->GetRootLink() : nullptr;
    for (LcOaPathLink *link = root ? LcOaPartition::NextCanonical(root, nullptr) : nullptr; link;
         link = LcOaPartition::NextCanonical(root, link)) {
        LcOaNode *node = link->GetNode();
        int wrote = 0;
        for (int i = 0; i < node->GetNumAttributes(); ++i) {
            LcOaAttribute *attribute = node->GetAttribute(i);
            if (!attribute || !LcOaBaseStreamContext::IsPropAttribute(attribute))
                continue;
            if (m_partition->HasLoadFailedProps()) {
                LcUError::Post(LcUError::eWARNING, nullptr,
                               "LcOaPartitionPropsWriteChunk: properties that failed to load would be lost");
                return 0;
            }
            if (!m_open) {
                m_open_start = GetDataPosition();
                m_open = OpenStream();
                if (!m_open)
                    return 0;
            }
            if (!LcOaBase::Write(m_open, attribute) || m_open->IsError())
                return 0;
            ++m_open_count;
            wrote = 1;
        }
        // Measured in the chunk's data, so that a segmented (compressed)
        // chunk closes its sub-streams at the same logical size.
        if (wrote && !declared && GetDataPosition() - m_open_start > kSubStreamSize && !CloseSubStream())
            return 0;
    }
    if (m_open && !CloseSubStream())
        return 0;
    return End();
}
