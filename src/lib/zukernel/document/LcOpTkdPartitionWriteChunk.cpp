/*
 * Archives one partition as a chunk, holding a counted reference from construction to destruction
 * so that the partition outlives a caller that lets go first. A null partition is accepted, but
 * then the write fails and the estimate is 0.
 */
#include "document/LcOpTkdPartitionWriteChunk.h"

#include "document/LcOpTkdFormat.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "partition/LcOaPartition.h"

LcOpTkdPartitionWriteChunk::LcOpTkdPartitionWriteChunk(LcUWriteChunkStream *container,
                                                       LcOaPartition *partition)
    : LcUWriteChunk(container, LcOpTkdFormat::kPartition), m_partition(partition)
{
    if (m_partition)
        m_partition->Ref();
}

LcOpTkdPartitionWriteChunk::~LcOpTkdPartitionWriteChunk()
{
    if (m_partition)
        m_partition->Unref();
}

int LcOpTkdPartitionWriteChunk::WriteContents(LcUWriteStream *stream)
{
    if (!m_partition)
        return 0;
    // The root goes into the context before the archive call, so it is in place while the
    // partition is written.
    if (LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream))
        context->SetRootPartition(m_partition);
    return LcOaBase::Write(stream, m_partition) && !stream->IsError();
}

std::uint64_t LcOpTkdPartitionWriteChunk::EstimateSize()
{
    return m_partition ? m_partition->SizeOf(0, LcOaBase::eLOCATION_ANY) : 0;
}
