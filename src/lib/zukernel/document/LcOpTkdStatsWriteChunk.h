// LcOpTkdStatsWriteChunk: the statistics text of a published document's
// scene ("LcOpTkdStats"), one WideString.
#pragma once

#include "chunk/LcUWriteChunk.h"
#include "string/LcUWideString.h"

class LcUWriteChunkStream;

class LcOpTkdStatsWriteChunk : public LcUWriteChunk
{
public:
    LcOpTkdStatsWriteChunk(LcUWriteChunkStream *container, const unsigned short *text);
    ~LcOpTkdStatsWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;

private:
    LcUWideString m_text;
};
