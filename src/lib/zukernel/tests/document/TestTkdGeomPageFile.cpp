// Paged geometry of a published document: the geometry multi-chunk written
// one sub-stream per geometry (or all in one), paged in by id through the
// document's page file exactly as written, id 0 and ids beyond the chunk
// refused, a page file without a document empty, and damaged geometry
// refused without harm.

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <vector>

#include "StoredGeometryBytes.h"
#include "../../../zugl/tests/strip/ZuglTestStrips.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "compress/ZuglStreamContext.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdGeometryReadChunk.h"
#include "document/LcOpTkdGeometryWriteChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdWriteStream.h"
#include "node/ZuglDB.h"
#include "object/LcOaBase.h"
#include "scene/LcOpSceneProps.h"
#include "stream/LcUStreamBuffer.h"
#include "strip/ZuglTriStripSet.h"

namespace
{

using Bytes = std::vector<unsigned char>;

class GeometryReader : public LcOpTkdReadStream
{
public:
    GeometryReader(LcUChunkFile *file, LcOpSceneProps *props)
        : LcOpTkdReadStream(file, props, LcOpElementRWContext::eACTION_TKD)
    {}
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (std::strcmp(name, LcOpTkdFormat::kGeometry) == 0)
            return new LcOpTkdGeometryReadChunk(this);
        return CreateElementChunk(name);
    }
};

class TkdGeomPageFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZuglTriStripSet::Initialise();
        for (float half : {0.5f, 1.0f, 2.0f}) {
            ZuglTriStripSet *cube = MakeCube(half);
            cube->Ref();
            m_geometry.push_back(cube);
        }
    }
    void TearDown() override
    {
        for (ZuglGeometry *g : m_geometry)
            g->Unref();
        ZuglTriStripSet::Terminate();
    }

    Bytes Write(int compressed, int single)
    {
        LcUChunkFileBuffer file;
        LcOpSceneProps props;
        {
            LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKD, nullptr);
            EXPECT_TRUE(writer.SetWriteVersion(72));
            writer.SetCompressed(compressed);
            new LcOpTkdGeometryWriteChunk(&writer, m_geometry, single);
            writer.AddElementChunks(&props, nullptr);
            EXPECT_TRUE(writer.Write(nullptr)) << writer.GetError();
        }
        return Bytes(file.GetSink(), file.GetSink() + file.GetFilePtr());
    }

    // The page file over an open copy of bytes; null when the document or
    // its geometry directory does not read. The caller releases it.
    static LcOpTkdGeomPageFile *Open(const Bytes &bytes)
    {
        LcUChunkFileBuffer *file = new LcUChunkFileBuffer;
        if (!bytes.empty() && !file->Assign(bytes.data(), (std::uint32_t)bytes.size())) {
            delete file;
            return nullptr;
        }
        GeometryReader *stream = new GeometryReader(file, nullptr);
        LcOpTkdFileRef *document = new LcOpTkdFileRef(stream, file);
        document->Ref();
        LcOpTkdGeomPageFile *pages = nullptr;
        int g = stream->ReadContents() ? stream->FindChunk(LcOpTkdFormat::kGeometry) : -1;
        if (g >= 0 &&
            static_cast<LcOpTkdGeometryReadChunk *>(stream->GetChunk(g))->ReadMultiChunkContents()) {
            pages = new LcOpTkdGeomPageFile(document, g);
            pages->Ref();
            pages->SetCacheSize(pages->GetNumEntries());
        }
        document->Unref();
        return pages;
    }

    std::vector<ZuglGeometry *> m_geometry;
};

// A geometry read fresh is the caller's reference; one from the page
// file's cache is the cache's.
void LetGo(LcOpTkdGeomPageFile *pages, unsigned id, ZuglGeometry *read)
{
    if (read && pages->GetCache(id) != read)
        read->Unref();
}

TEST_F(TkdGeomPageFile, EveryGeometryPagesInByItsIdAsWritten)
{
    for (int compressed : {0, 1}) {
        Bytes bytes = Write(compressed, 0);
        LcOpTkdGeomPageFile *pages = Open(bytes);
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->GetNumEntries(), 3u);
        // Out of order, and again from the cache.
        for (unsigned id : {3u, 1u, 2u, 3u}) {
            LcUPageFile::Status status = -1;
            ZuglGeometry *read = pages->ReadGeom(id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
            ASSERT_NE(read, nullptr) << id;
            EXPECT_EQ(status, 0);
            EXPECT_EQ(StoredGeometryBytes(read), StoredGeometryBytes(m_geometry[id - 1])) << id;
            LetGo(pages, id, read);
        }
        for (unsigned id : {0u, 4u}) {
            LcUPageFile::Status status = -1;
            EXPECT_EQ(pages->ReadGeom(id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr), nullptr);
            EXPECT_NE(status, 0);
        }
        pages->Unref();
    }
}

TEST_F(TkdGeomPageFile, SingleStreamHoldsAllGeometryOneAfterTheOther)
{
    LcOpTkdGeomPageFile *pages = Open(Write(1, 1));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetNumEntries(), 1u);
    // Out of order: each id is the id-th geometry of the one stream.
    for (unsigned id : {2u, 1u, 3u}) {
        LcUPageFile::Status status = -1;
        ZuglGeometry *read = pages->ReadGeom(id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
        ASSERT_NE(read, nullptr) << id;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(StoredGeometryBytes(read), StoredGeometryBytes(m_geometry[id - 1])) << id;
        LetGo(pages, id, read);
    }
    // Beyond the stream's geometry, and far beyond, nothing.
    for (unsigned id : {4u, 1000000u}) {
        LcUPageFile::Status status = -1;
        EXPECT_EQ(pages->ReadGeom(id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr), nullptr) << id;
        EXPECT_EQ(status, 2);
    }
    pages->Unref();
}

TEST_F(TkdGeomPageFile, PageFileWithoutDocumentHasNothing)
{
    LcOpTkdGeomPageFile *pages = new LcOpTkdGeomPageFile(nullptr, 0);
    pages->Ref();
    EXPECT_EQ(pages->GetNumEntries(), 0u);
    LcUPageFile::Status status = -1;
    EXPECT_EQ(pages->ReadGeom(1, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr), nullptr);
    EXPECT_EQ(status, 2);
    pages->PrepareRead(1);
    pages->ReadStatusHint(1, 1);
    pages->CancelPrepared();
    pages->Unref();
}

// Every geometry of a damaged document, in either layout, either reads back
// as it was written or fails with status 2; an id past the written geometry
// always fails.
TEST_F(TkdGeomPageFile, DamagedGeometryIsRefusedWithoutHarm)
{
    for (int single : {0, 1}) {
        SCOPED_TRACE(single ? "one stream" : "a stream per geometry");
        const Bytes bytes = Write(1, single);
        const unsigned written = (unsigned)m_geometry.size();
        int opened = 0, refused = 0;
        for (size_t at = 0; at < bytes.size(); ++at) {
            Bytes damaged = bytes;
            damaged[at] ^= 0x21;
            LcOpTkdGeomPageFile *pages = Open(damaged);
            if (!pages)
                continue;
            ++opened;
            for (unsigned id = 1; id <= std::max(written, pages->GetNumEntries()) + 1; ++id) {
                LcUPageFile::Status status = -1;
                ZuglGeometry *read = pages->ReadGeom(id, 0, &status, LcUPage::eACTION_NO_PAGE_OUT, nullptr);
                if (read && id <= written) {
                    EXPECT_EQ(status, 0) << "byte " << at << " id " << id;
                    EXPECT_EQ(StoredGeometryBytes(read), StoredGeometryBytes(m_geometry[id - 1]))
                        << "byte " << at << " id " << id;
                } else {
                    EXPECT_EQ(read, nullptr) << "byte " << at << " id " << id;
                    EXPECT_EQ(status, 2) << "byte " << at << " id " << id;
                    refused += id <= written;
                }
                LetGo(pages, id, read);
            }
            pages->Unref();
        }
        // The damage reaches the geometry for many bytes, not for none.
        EXPECT_GT(opened, 0);
        EXPECT_GT(refused, 0);
    }
}

} // namespace
