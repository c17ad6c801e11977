// LcOpTkdPublishWriteChunk: the publish attribute of a published document
// ("LcOpTkdPublish"), in the attribute's own stored form: flags, texts and
// dates, never the password. The chunk holds a counted reference to the
// attribute while it lives.
#pragma once

#include "chunk/LcUWriteChunk.h"

class LcOaExPublishAttribute;
class LcUWriteChunkStream;

class LcOpTkdPublishWriteChunk : public LcUWriteChunk
{
public:
    LcOpTkdPublishWriteChunk(LcUWriteChunkStream *container, LcOaExPublishAttribute *attribute);
    ~LcOpTkdPublishWriteChunk() override;

    int WriteContents(LcUWriteStream *stream) override;
    const LcOaExPublishAttribute *GetAttribute() const { return m_attribute; }

private:
    LcOaExPublishAttribute *m_attribute;
};
