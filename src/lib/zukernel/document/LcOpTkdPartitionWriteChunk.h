// LcOpTkdPartitionWriteChunk: the root partition of a published document
// ("LcOpTkdPartition"), written as one archive object after the chunk
// stream's root partition was set to it. A password-protected document
// enciphers this chunk with the password (see LcOpTkdFormat), which
// scrambles it and does not make it secure.
#pragma once

#include "chunk/LcUWriteChunk.h"

class LcOaPartition;
class LcUWriteChunkStream;

class LcOpTkdPartitionWriteChunk : public LcUWriteChunk
{
public:
    // Holds a reference to the partition while it lives.
    LcOpTkdPartitionWriteChunk(LcUWriteChunkStream *container, LcOaPartition *partition);
    ~LcOpTkdPartitionWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;
    // The partition's estimated archived size.
    std::uint64_t EstimateSize() override;

private:
    LcOaPartition *m_partition;
};
