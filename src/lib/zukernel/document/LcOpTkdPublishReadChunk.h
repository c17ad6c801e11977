// LcOpTkdPublishReadChunk: reads the publish attribute of a published
// document ("LcOpTkdPublish") into a new attribute, which it holds by a
// counted reference once read whole; none before, or after a failed read.
#pragma once

#include "chunk/LcUReadChunk.h"

class LcOaExPublishAttribute;
class LcUReadChunkStream;

class LcOpTkdPublishReadChunk : public LcUReadChunk
{
public:
    explicit LcOpTkdPublishReadChunk(LcUReadChunkStream *container);
    ~LcOpTkdPublishReadChunk() override;

    LcOaExPublishAttribute *GetAttribute() const { return m_attribute; }

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcOaExPublishAttribute *m_attribute = nullptr;
};
