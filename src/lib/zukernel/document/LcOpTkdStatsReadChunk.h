// LcOpTkdStatsReadChunk: reads a published document's statistics text
// ("LcOpTkdStats") into a target text, which changes only when the text
// was read whole. Its summary is the text.
#pragma once

#include "chunk/LcUReadChunk.h"
#include "string/LcUWideString.h"

class LcUReadChunkStream;

class LcOpTkdStatsReadChunk : public LcUReadChunk
{
public:
    // target may be null.
    LcOpTkdStatsReadChunk(LcUReadChunkStream *container, LcUWideString *target);
    ~LcOpTkdStatsReadChunk() override;

    void SummaryContents(LcUWideStringBuffer *out) override;
    const LcUWideString &GetText() const { return m_text; }

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcUWideString *m_target;
    LcUWideString m_text;
};
