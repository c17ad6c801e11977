/*
 * Reads the root partition from its chunk and holds one reference to it until it is released,
 * replaced or the chunk is destroyed. A failed read keeps any partition held before.
 */
#include "document/LcOpTkdPartitionReadChunk.h"

#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdReadStream.h"
#include "object/LcOaBase.h"
#include "partition/LcOaPartition.h"

LcOpTkdPartitionReadChunk::LcOpTkdPartitionReadChunk(LcOpTkdReadStream *container)
    : LcUReadChunk(container, LcOpTkdFormat::kPartition), m_tkd(container)
{}

LcOpTkdPartitionReadChunk::~LcOpTkdPartitionReadChunk()
{
    if (m_partition)
        m_partition->Unref();
}

void LcOpTkdPartitionReadChunk::ReleasePartition()
{
    if (m_partition)
        m_partition->Unref();
    // Keeps the destructor from dropping the same reference again.
    m_partition = nullptr;
}

int LcOpTkdPartitionReadChunk::ReadContents(LcUReadStream *stream)
{
    m_tkd->GetBaseStreamContext()->SetRootPartition(nullptr);
    LcOaBase *object = LcOaBase::ReadChecked(stream, LcOaPartition::GetClassType());
    // Taken before the error check, so the Unref on failure has a reference to drop.
    if (object)
        object->Ref();
    if (!object || stream->IsError()) {
        if (object)
            object->Unref();
        // What the failed read entered into the context (object numbers,
        // names) would clash with a second reading under another key.
        m_tkd->GetBaseStreamContext()->Clear();
        return 0;
    }
    if (m_partition)
        m_partition->Unref();
    // The cast relies on ReadChecked having been given the partition class type.
    m_partition = static_cast<LcOaPartition *>(object);
    return 1;
}
