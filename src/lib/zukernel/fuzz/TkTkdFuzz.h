// The reading road of the document chunks fuzz target, shared with the test
// that checks its seeds. Input: a whole chunk file. The reader knows the
// shared chunks (scene props record, element chunks) and the published
// document's compression (with the built-in document key), statistics and
// publish chunks; every chunk is read, the unclaimed ones reported and each
// chunk summarised, and what was read is written again, so that damaged
// values must be safe wherever they travel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "document/LcOpTkdCompressReadChunk.h"
#include "document/LcOpTkdCompressWriteChunk.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdFormatSettings.h"
#include "document/LcOpTkdPublishReadChunk.h"
#include "document/LcOpTkdPublishWriteChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdStatsReadChunk.h"
#include "document/LcOpTkdStatsWriteChunk.h"
#include "document/LcOpTkdWriteStream.h"
#include "scene/LcOpSceneProps.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

// What a fuzzed document holds besides its elements.
struct TkTkdFuzzDocument
{
    ZuglCompress m_compress;
    LcUWideString m_stats;
    LcOaExPublishAttribute *m_publish = nullptr;
};

class TkTkdFuzzReader : public LcOpTkdReadStream
{
public:
    TkTkdFuzzReader(LcUChunkFile *file, LcOpSceneProps *props, TkTkdFuzzDocument *document)
        : LcOpTkdReadStream(file, props, LcOpElementRWContext::eACTION_TKD), m_document(document)
    {}
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (std::strcmp(name, LcOpTkdFormat::kGeometryCompress) == 0)
            return new LcOpTkdCompressReadChunk(this, &m_document->m_compress,
                                                LcOpTkdFormatSettings::GetDefaultKey());
        if (std::strcmp(name, LcOpTkdFormat::kStats) == 0)
            return new LcOpTkdStatsReadChunk(this, &m_document->m_stats);
        if (std::strcmp(name, LcOpTkdFormat::kPublish) == 0)
            return new LcOpTkdPublishReadChunk(this);
        return CreateElementChunk(name);
    }

private:
    TkTkdFuzzDocument *m_document;
};

// A document of the publish, compression and statistics chunks (each when
// present) and the shared chunks of props, written at version.
inline std::vector<unsigned char> TkTkdFuzzWrite(LcOpSceneProps *props, const TkTkdFuzzDocument &document,
                                                 int version, int compressed)
{
    LcUChunkFileBuffer file;
    {
        LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKD, nullptr);
        if (!writer.SetWriteVersion(version))
            return {};
        writer.SetCompressed(compressed);
        if (document.m_publish && version >= LcOpTkdFormat::kPublishVersion)
            new LcOpTkdPublishWriteChunk(&writer, document.m_publish);
        if (version >= LcOpTkdFormat::kGeometryCompressVersion)
            new LcOpTkdCompressWriteChunk(&writer, document.m_compress,
                                          LcOpTkdFormatSettings::GetDefaultKey());
        if (!document.m_stats.IsEmpty())
            new LcOpTkdStatsWriteChunk(&writer, document.m_stats.GetString());
        writer.AddElementChunks(props, nullptr);
        if (!writer.Write(nullptr))
            return {};
    }
    std::uint64_t used = file.GetFilePtr();
    return std::vector<unsigned char>(file.GetSink(), file.GetSink() + used);
}

// Reads the input; 1 when every chunk read without error.
inline int TkTkdFuzzRead(const uint8_t *data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    LcUChunkFileBuffer file;
    if (size && !file.Assign(data, (std::uint32_t)size))
        return 0;
    LcOpSceneProps props;
    TkTkdFuzzDocument document;
    int ok = 0;
    int version = 0;
    {
        TkTkdFuzzReader reader(&file, &props, &document);
        ok = reader.ReadContents() && reader.ReadAllChunks(nullptr);
        version = reader.GetStream()->GetCurrentReadVersion();
        LcUStringBuffer report;
        reader.ReportUnknownChunks(&report);
        for (int i = 0; i < reader.GetNumChunks(); ++i) {
            LcUWideStringBuffer summary;
            reader.GetChunk(i)->SummaryHeader(&summary);
            reader.GetChunk(i)->SummaryContents(&summary);
        }
        int publish = reader.FindChunk(LcOpTkdFormat::kPublish);
        if (publish >= 0) {
            document.m_publish =
                static_cast<LcOpTkdPublishReadChunk *>(reader.GetChunk(publish))->GetAttribute();
            if (document.m_publish)
                document.m_publish->Ref();
        }
    }
    // Use what was read.
    TkTkdFuzzWrite(&props, document,
                   version >= 3 && version <= LcOpTkdFormat::kCurrentVersion ? version
                                                                             : LcOpTkdFormat::kCurrentVersion,
                   1);
    if (document.m_publish)
        document.m_publish->Unref();
    return ok;
}
