// The review documents' chunk streams: which elements a published document
// and a file set store, the scene props record by format version (against
// hand-written bytes), elements read back into scene props, the container
// version that follows the archive version, and the report of chunks that
// no reader claims.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestElements.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUUnknownChunk.h"
#include "chunk/LcUWriteChunk.h"
#include "action/LcOpModelAction.h"
#include "document/LcOpTkdElementWriteChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "path/LcOaPathLinkMap.h"
#include "document/LcOpTkdWriteStream.h"
#include "element/LcOpElement.h"
#include "scene/LcOpSceneProps.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The pointer is only reinterpreted, never copied or converted, so the text has to outlive
// whatever uses the result. The string literals passed here last for the whole run.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// The cast is unchecked: it relies on the class index of E leading to an element of type E.
// Callers write through the result at once, so this is the accessor for filling props.
template <class E>
E *Require(LcOpSceneProps *props)
{
    return static_cast<E *>(props->EditElements().RequireElement(E::GetClassIndex()));
}

// Unlike Require, this can give null, which is how the tests show that an element was not stored.
// Check the result before reading through it.
template <class E>
E *Find(LcOpSceneProps *props)
{
    return static_cast<E *>(props->EditElements().GetElement(E::GetClassIndex()));
}

// Scene props holding a view setting, a counter and a shadow element.
void FillProps(LcOpSceneProps *props)
{
    props->EditSavedFilename() = W(u"/plant/a.tkd");
    TestViewElement *view = Require<TestViewElement>(props);
    view->m_value = 2.5;
    view->m_text = "north";
    Require<TestCounterElement>(props)->m_count = 41;
    Require<TestShadowElement>(props)->m_bytes = {1, 2, 3};
}

// Result of WriteDocument: the stored bytes, the chunk names in the order the writer holds them,
// and the length of the document. The writer works on the address of file, so the struct must
// outlive it.
struct Written
{
    LcUChunkFileBuffer file;
    std::vector<std::string> names;
    std::uint64_t used = 0;
};

// Writes the shared chunks of props at version, plain (not compressed) or
// compressed, with the given action.
void WriteDocument(Written *out, LcOpSceneProps *props, int version, int compressed,
                   LcOpElementRWContext::Action action = LcOpElementRWContext::eACTION_TKD)
{
    LcOpTkdWriteStream writer(&out->file, action, nullptr);
    // A failed ASSERT returns from this helper only, and the calling test carries on. The macro
    // also needs a void function, which is why results leave through out.
    ASSERT_TRUE(writer.SetWriteVersion(version));
    writer.SetCompressed(compressed);
    writer.AddElementChunks(props, nullptr);
    for (int i = 0; i < writer.GetNumChunks(); ++i)
        out->names.push_back(writer.GetChunk(i)->GetName().GetString());
    ASSERT_TRUE(writer.Write(nullptr)) << writer.GetError();
    // The file position after the write serves as the document's length, and it bounds the damage
    // loops of the last test.
    out->used = out->file.GetFilePtr();
}

TEST(TkdStreams, PublishedDocumentStoresItsElementsButNeverAShadow)
{
    LcOpSceneProps props;
    FillProps(&props);
    Written doc;
    WriteDocument(&doc, &props, 72, 1);
    EXPECT_EQ(doc.names,
              (std::vector<std::string>{"LcOpQelScenePropsChunk", "TestViewElement", "TestCounterElement"}));

    // A file set stores the classes marked for file sets, shadows included.
    Written set;
    WriteDocument(&set, &props, 72, 1, LcOpElementRWContext::eACTION_TKF);
    EXPECT_EQ(set.names, (std::vector<std::string>{"LcOpQelScenePropsChunk", "TestViewElement",
                                                   "TestCounterElement", "TestShadowElement"}));
}

TEST(TkdStreams, FileSetStoresShadowElementsThatMakeCopiesByTheirCapturedCopy)
{
    LcOpSceneProps props;
    FillProps(&props);
    LcUChunkFileBuffer file;
    LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKF, nullptr);
    LcOaPathLinkMap map;
    LcOpModelAction action(&map, nullptr, nullptr);
    writer.AddElementChunks(&props, &action);
    std::vector<std::string> withCopy;
    for (int i = 0; i < writer.GetNumChunks(); ++i) {
        // Chunks of other kinds, such as the scene props chunk, give null here and are skipped. Of
        // the element chunks, only those that carry a captured copy are collected.
        auto *chunk = dynamic_cast<LcOpTkdElementWriteChunk *>(writer.GetChunk(i));
        if (chunk && chunk->GetCopy())
            withCopy.push_back(chunk->GetName().GetString());
    }
    EXPECT_EQ(withCopy, std::vector<std::string>{"TestShadowElement"});
    ASSERT_TRUE(writer.Write(nullptr));

    // The copy holds what the element captured, and reads back into it.
    file.SetFilePtr(0);
    LcOpSceneProps read;
    // The reader gets the same action as the writer, since the action decides which element
    // classes take part.
    LcOpTkdReadStream reader(&file, &read, LcOpElementRWContext::eACTION_TKF);
    ASSERT_TRUE(reader.ReadContents());
    ASSERT_TRUE(reader.ReadAllChunks(nullptr));
    ASSERT_NE(Find<TestShadowElement>(&read), nullptr);
    EXPECT_EQ(Find<TestShadowElement>(&read)->m_bytes, (std::vector<unsigned char>{1, 2, 3}));
}

TEST(TkdStreams, ElementsAndSavedNameReadBackIntoSceneProps)
{
    // Both storage forms must give the same props back, so each pass writes a fresh document and
    // reads it into empty props.
    for (int compressed : {0, 1}) {
        LcOpSceneProps props;
        FillProps(&props);
        Written doc;
        WriteDocument(&doc, &props, 72, compressed);

        LcOpSceneProps read;
        // Writing left the position at the end of the document, so it has to go back to 0 before
        // the directory can be read.
        ASSERT_TRUE(doc.file.SetFilePtr(0));
        LcOpTkdReadStream reader(&doc.file, &read, LcOpElementRWContext::eACTION_TKD);
        ASSERT_TRUE(reader.ReadContents()) << reader.GetError();
        ASSERT_TRUE(reader.ReadAllChunks(nullptr)) << reader.GetError();
        EXPECT_EQ(reader.ReportUnknownChunks(), 0);
        EXPECT_TRUE(read.GetSavedFilename().Equal(W(u"/plant/a.tkd")));
        ASSERT_NE(Find<TestViewElement>(&read), nullptr);
        EXPECT_EQ(Find<TestViewElement>(&read)->m_value, 2.5);
        EXPECT_EQ(Find<TestViewElement>(&read)->m_text, "north");
        ASSERT_NE(Find<TestCounterElement>(&read), nullptr);
        EXPECT_EQ(Find<TestCounterElement>(&read)->m_count, 41u);
        // The source props did hold a shadow element, but the published action left it out of the
        // file, so reading must not bring one back.
        EXPECT_EQ(Find<TestShadowElement>(&read), nullptr);
    }
}

// The scene props chunk's contents as stored in the file.
std::vector<unsigned char> ScenePropsBytes(int version)
{
    LcOpSceneProps props;
    props.EditSavedFilename() = W(u"/a.tkd");
    Written doc;
    // Plain storage is needed because the bytes are compared exactly as they lie in the file.
    WriteDocument(&doc, &props, version, 0);
    doc.file.SetFilePtr(0);
    LcOpSceneProps read;
    LcOpTkdReadStream reader(&doc.file, &read, LcOpElementRWContext::eACTION_TKD);
    // Props without elements give a single chunk. Anything else returns an empty vector, which
    // matches neither expected record.
    if (!reader.ReadContents() || reader.GetNumChunks() != 1)
        return {};
    EXPECT_TRUE(reader.ReadAllChunks(nullptr));
    EXPECT_TRUE(read.GetSavedFilename().Equal(W(u"/a.tkd"))) << version;
    const LcUReadChunk *chunk = reader.GetChunk(0);
    // The chunk's start is an offset from the beginning of the file buffer. The range is copied
    // into a new vector because the buffer ends with this function.
    const unsigned char *start = doc.file.GetSink() + chunk->GetStartFilePtr();
    return std::vector<unsigned char>(start, start + chunk->GetSize());
}

TEST(TkdStreams, ScenePropsRecordCarriesTheReservedWordFromVersionFortyNine)
{
    // Int32 length, the UTF-8 bytes, then (from 49) a Nat64 0; the binary
    // stream ends on a multiple of 8.
    const std::vector<unsigned char> v48 = {6, 0, 0, 0, '/', 'a', '.', 't', 'k', 'd', 0, 0, 0, 0, 0, 0};
    // The name takes 4 + 6 = 10 bytes, which version 48 pads to 16. The extra 8 bytes of version
    // 49 make 18, padded to 24.
    const std::vector<unsigned char> v49 = {6, 0, 0, 0, '/', 'a', '.', 't', 'k', 'd', 0, 0,
                                            0, 0, 0, 0, 0,   0,   0,   0,   0,   0,   0, 0};
    EXPECT_EQ(ScenePropsBytes(48), v48);
    EXPECT_EQ(ScenePropsBytes(49), v49);
}

TEST(TkdStreams, ContainerVersionFollowsTheArchiveVersion)
{
    // The pairs sit on both sides of each step, for example 11 gives 0 and 12 gives 1, so a
    // boundary moved by one fails.
    const struct
    {
        int archive;
        int container;
    } cases[] = {{3, 0},  {11, 0}, {12, 1}, {23, 1}, {24, 2}, {26, 2},
                 {27, 3}, {41, 3}, {42, 4}, {43, 5}, {44, 6}, {72, 6}};
    for (const auto &c : cases) {
        EXPECT_EQ(LcOpTkdWriteStream::ContainerVersionFor(c.archive), c.container) << c.archive;
        LcUChunkFileBuffer file;
        LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKD, nullptr);
        // The static mapping is checked for all the cases, but the stream's own versions only
        // where it accepts the archive version.
        if (writer.SetWriteVersion(c.archive)) {
            EXPECT_EQ((int)writer.GetVersion(), c.container) << c.archive;
            EXPECT_EQ(writer.GetWriteVersion(), c.archive);
        }
    }
    // A version no reader accepts leaves the stream as it was.
    LcUChunkFileBuffer file;
    LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKD, nullptr);
    // Archive 42 maps to container 4, so the 4 expected at the end is what this call left, not the
    // refused argument.
    ASSERT_TRUE(writer.SetWriteVersion(42));
    EXPECT_FALSE(writer.SetWriteVersion(4));
    EXPECT_EQ((int)writer.GetVersion(), 4);
}

// A chunk of a name that no reader knows, of a given size.
class OpaqueChunk : public LcUWriteChunk
{
public:
    OpaqueChunk(LcUWriteChunkStream *container, const char *name, int bytes)
        : LcUWriteChunk(container, name), m_bytes(bytes)
    {}
    int WriteContents(LcUWriteStream *stream) override
    {
        // The content is a plain run of equal bytes, so the chunk's size depends only on the count
        // given.
        std::vector<unsigned char> data((size_t)m_bytes, 7);
        stream->WriteNat8Array(data.data(), m_bytes);
        return !stream->IsError();
    }

private:
    int m_bytes;
};

// Writes the given chunks ahead of the scene props chunk, reads the file back and returns the
// report text. The value returned by ReportUnknownChunks goes to logged.
std::string UnknownReport(const std::vector<std::pair<const char *, int>> &chunks, int *logged)
{
    LcOpSceneProps props;
    LcUChunkFileBuffer file;
    {
        LcOpTkdWriteStream writer(&file, LcOpElementRWContext::eACTION_TKD, nullptr);
        // Without compression the stored size follows the requested count, so 200 and 600 bytes
        // fall on either side of the 500-byte limit.
        writer.SetCompressed(0);
        for (const auto &c : chunks)
            new OpaqueChunk(&writer, c.first, c.second);
        writer.AddElementChunks(&props, nullptr);
        EXPECT_TRUE(writer.Write(nullptr));
    }
    file.SetFilePtr(0);
    LcOpTkdReadStream reader(&file, &props, LcOpElementRWContext::eACTION_TKD);
    EXPECT_TRUE(reader.ReadContents());
    EXPECT_TRUE(reader.ReadAllChunks(nullptr));
    LcUStringBuffer text;
    *logged = reader.ReportUnknownChunks(&text);
    // The buffer's string may be null when nothing was reported, and a std::string must not be
    // built from null.
    return text.GetString() ? text.GetString() : "";
}

TEST(TkdStreams, UnclaimedChunksAreReportedInDirectoryOrderExceptTheToleratedOnes)
{
    int logged = 0;
    // The tolerated settings element is left out, and the control character in the last name is
    // shown as a question mark.
    EXPECT_EQ(UnknownReport({{"A", 8}, {"LcChGUISettingsElement", 8}, {"B\x01", 8}}, &logged),
              "Ignoring unknown chunks: A, B?\n");
    // Two names were reported, yet the result is 1: it tells that a message was made, not how many
    // chunks it lists.
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(UnknownReport({}, &logged), "");
    EXPECT_EQ(logged, 0);

    // The collision element is tolerated below 500 bytes of chunk.
    EXPECT_TRUE(LcOpTkdReadStream::IsToleratedUnknown("LcOpCollidorElement", 499));
    EXPECT_FALSE(LcOpTkdReadStream::IsToleratedUnknown("LcOpCollidorElement", 500));
    EXPECT_EQ(UnknownReport({{"LcOpCollidorElement", 200}}, &logged), "");
    EXPECT_EQ(UnknownReport({{"LcOpCollidorElement", 600}}, &logged),
              "Ignoring unknown chunks: LcOpCollidorElement\n");
}

TEST(TkdStreams, DamagedElementChunkFailsItsReadWithoutHarm)
{
    LcOpSceneProps props;
    FillProps(&props);
    Written doc;
    // Plain storage lets a flipped byte land directly in a record's fields instead of in
    // compressed data.
    WriteDocument(&doc, &props, 72, 0);
    // Every truncation point and a flip of every byte: the reader refuses
    // or reads, never more.
    for (std::uint64_t cut = 0; cut < doc.used; ++cut) {
        LcUChunkFileBuffer file;
        ASSERT_TRUE(file.Assign(doc.file.GetSink(), (std::uint32_t)cut));
        LcOpSceneProps read;
        LcOpTkdReadStream reader(&file, &read, LcOpElementRWContext::eACTION_TKD);
        // The chunks are read only once the directory was accepted. Results are ignored because
        // either outcome is allowed; the test is that reading returns at all.
        if (reader.ReadContents())
            reader.ReadAllChunks(nullptr);
    }
    for (std::uint64_t at = 0; at < doc.used; ++at) {
        // A fresh copy for each position keeps the damage to one byte at a time.
        std::vector<unsigned char> bytes(doc.file.GetSink(), doc.file.GetSink() + doc.used);
        // This flips a single bit, so a length byte of 12 would become 76 and claim more text than
        // was written.
        bytes[at] ^= 0x40;
        LcUChunkFileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), (std::uint32_t)bytes.size()));
        LcOpSceneProps read;
        LcOpTkdReadStream reader(&file, &read, LcOpElementRWContext::eACTION_TKD);
        if (reader.ReadContents())
            reader.ReadAllChunks(nullptr);
        // Runs even when the directory was refused, so reporting has to cope with a reader that
        // stopped early.
        reader.ReportUnknownChunks();
    }
}

} // namespace
