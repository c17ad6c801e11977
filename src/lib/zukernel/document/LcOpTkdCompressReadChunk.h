// LcOpTkdCompressReadChunk: reads the geometry compression record of a
// published document into a target record and the read stream's geometry
// context (see LcOpTkdCompressWriteChunk); both are changed only when the
// whole record was read. Its summary names the flags and precisions.
#pragma once

#include "chunk/LcUReadChunk.h"
#include "compress/ZuglCompress.h"

class LcOpTkdReadStream;

class LcOpTkdCompressReadChunk : public LcUReadChunk
{
public:
    // target may be null; key: the document key.
    LcOpTkdCompressReadChunk(LcOpTkdReadStream *container, ZuglCompress *target, const char *key);
    ~LcOpTkdCompressReadChunk() override;

    void SummaryContents(LcUWideStringBuffer *out) override;
    const ZuglCompress &GetCompress() const { return m_read; }

protected:
    int ReadContents(LcUReadStream *stream) override;

private:
    LcOpTkdReadStream *m_tkd;
    ZuglCompress *m_target;
    ZuglCompress m_read;
};
