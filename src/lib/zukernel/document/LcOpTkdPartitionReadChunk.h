// LcOpTkdPartitionReadChunk: reads the root partition of a published
// document: one archive object that must be a partition, read with no root
// partition set on the stream. It holds a counted reference to the
// partition once read whole; a failed read (a wrong password, damaged data)
// keeps nothing and may be repeated, with another key for one.
#pragma once

#include "chunk/LcUReadChunk.h"

class LcOaPartition;
class LcOpTkdReadStream;

class LcOpTkdPartitionReadChunk : public LcUReadChunk
{
public:
    explicit LcOpTkdPartitionReadChunk(LcOpTkdReadStream *container);
    ~LcOpTkdPartitionReadChunk() override;

    LcOaPartition *GetPartition() const { return m_partition; }
    // Lets the partition read go once the document holds it: an open paged
    // document's stream outlives the read, and the partition's geometry
    // keeps that stream open through its page file.
    void ReleasePartition();

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcOpTkdReadStream *m_tkd;
    LcOaPartition *m_partition = nullptr;
};
