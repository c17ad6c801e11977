// The published document's layout: which chunks a document has in which
// order by archive version and contents, the compression, statistics and
// publish chunks against hand-written bytes and read back (the compression
// chunk enciphered with the document key, the password never stored), the
// compression summary and the format settings with their defaults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "document/LcOpTkdCompressReadChunk.h"
#include "document/LcOpTkdCompressWriteChunk.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdFormatSettings.h"
#include "document/LcOpTkdPublishReadChunk.h"
#include "document/LcOpTkdPublishWriteChunk.h"
#include "document/LcOpTkdReadStream.h"
#include "document/LcOpTkdStatsReadChunk.h"
#include "document/LcOpTkdStatsWriteChunk.h"
#include "document/LcOpTkdWriteStream.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOpSceneProps.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Names = std::vector<std::string>;

// char16_t and unsigned short are both 16 bits wide here, so the cast only changes the type the
// library wants and copies nothing. The pointer lives as long as text does, which for the literals
// passed in this file is the whole run.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Checks the plan twice: first PlanChunks alone, on bare Contents values, then the chunk names
// found in documents that were really saved. A change to the layout has to keep both tables in
// step.
TEST(TkdFormat, ChunksFollowTheTableByVersionAndContents)
{
    using F = LcOpTkdFormat;
    const std::string pub = F::kPublish, cmp = F::kGeometryCompress, geo = F::kGeometry, par = F::kPartition,
                      pro = F::kPartitionProps, log = F::kLogicalHierarchy, fra = F::kFragments,
                      spa = F::kSpatialHierarchy, sta = F::kStats, scn = F::kSceneProps;
    // Neighbouring rows pin the versions at which the layout changes: 12 drops the publish chunk
    // although publish is set and 13 has it, 24 has no geometry chunk and 25 does, 27 lacks the
    // four chunks after the partition and 28 has them. The compression chunk is seen at 21 and not
    // at 13, so its exact first version is not fixed here.
    const struct
    {
        int version, publish, paged, stats;
        Names expected;
    } cases[] = {
        {12, 1, 1, 0, {par, scn}},
        {13, 1, 1, 0, {pub, par, scn}},
        {13, 0, 1, 0, {par, scn}},
        {21, 0, 1, 0, {cmp, par, scn}},
        {24, 0, 1, 0, {cmp, par, scn}},
        {25, 0, 1, 0, {cmp, geo, par, scn}},
        {27, 0, 1, 0, {cmp, geo, par, scn}},
        {28, 0, 1, 0, {cmp, geo, par, pro, log, fra, spa, scn}},
        {72, 1, 1, 1, {pub, cmp, geo, par, pro, log, fra, spa, sta, scn}},
        // Not paged: geometry stays inside the partition chunk.
        {72, 1, 0, 1, {pub, cmp, par, sta, scn}},
    };
    for (const auto &c : cases) {
        // The root partition flag is left at its default in this loop; the noRoot case further
        // down is the one that clears it.
        F::Contents contents;
        contents.m_version = c.version;
        contents.m_has_publish = c.publish;
        contents.m_paged = c.paged;
        contents.m_has_stats = c.stats;
        EXPECT_EQ(F::PlanChunks(contents), c.expected) << c.version;
    }
    // The writer makes exactly the chunks of the table, in its order.
    const struct
    {
        // In the unpaged rows the separate geometry chunk goes, and so do the partition's
        // property, hierarchy and fragment chunks: 29 unpaged has four chunks with its publish
        // chunk, while 29 paged has eight without one.
        int version, publish, paged, stats;
        Names expected;
    } written[] = {
        {29, 0, 1, 0, {cmp, geo, par, pro, log, fra, spa, scn}},
        {29, 1, 0, 0, {pub, cmp, par, scn}},
        {48, 0, 1, 1, {cmp, geo, par, pro, log, fra, spa, sta, scn}},
        {72, 1, 1, 1, {pub, cmp, geo, par, pro, log, fra, spa, sta, scn}},
        {72, 1, 0, 1, {pub, cmp, par, sta, scn}},
    };
    // The attribute class is set up before the first attribute is made and ended only after the
    // loop, when the documents of each pass, which are local to the loop body, have been
    // destroyed.
    LcOaPublishAttribute::Initialise();
    for (const auto &c : written) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " paged " << c.paged);
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        // The publish chunk is driven by an attribute on the root partition, not by a setting of
        // the writer. The root has no children, so the paged rows also show that the geometry and
        // fragment chunks are written when there is no geometry.
        if (c.publish)
            root->AddAttribute(new LcOaExPublishAttribute);
        doc.SetPartition(root);
        if (c.stats)
            doc.SetStats(W(u"Triangles: 0"));
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_pageable = c.paged;
        LcUChunkFileBuffer file;
        // With no file name and a buffer as the last argument, the document is saved to memory at
        // the version of the row.
        ASSERT_EQ(writer.Save(nullptr, &doc, nullptr, c.version, &file), LcOpTkdWriter::eSAVED);
        // Saving leaves the pointer behind the written bytes, and the stream starts reading where
        // the pointer stands, so it has to go back to 0 first.
        file.SetFilePtr(0);
        LcOpTkdDocument probe;
        LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
        // Only the list of chunks is read; their bodies are not, so probe stays unfilled and the
        // comparison rests on names and order alone.
        ASSERT_TRUE(stream.ReadContents());
        Names names;
        for (int i = 0; i < stream.GetNumChunks(); ++i)
            names.push_back(stream.GetChunk(i)->GetName().GetString());
        EXPECT_EQ(names, c.expected);
    }
    LcOaPublishAttribute::Terminate();
    F::Contents noRoot;
    // Without a root partition the four chunks that follow the partition chunk drop out, while the
    // geometry and partition chunks themselves stay in the plan.
    noRoot.m_has_root_partition = 0;
    EXPECT_EQ(F::PlanChunks(noRoot), (Names{cmp, geo, par, scn}));

    // Paging needs both leading arguments set and a version of at least 25, the same step at which
    // the geometry chunk appears in the first table.
    EXPECT_FALSE(F::IsPagedWrite(1, 1, 24));
    EXPECT_TRUE(F::IsPagedWrite(1, 1, 25));
    EXPECT_FALSE(F::IsPagedWrite(0, 1, 72));
    EXPECT_FALSE(F::IsPagedWrite(1, 0, 72));
    EXPECT_EQ(F::PasswordEncryptVersion(70), 0);
    EXPECT_EQ(F::PasswordEncryptVersion(71), 1);
    LcUStringBuffer key;
    // The key is the password as UTF-8: the single character U+00E4 becomes the two bytes C3 A4,
    // so a key can be longer than its password has characters.
    F::PasswordKey(W(u"p\u00e4ss"), &key);
    EXPECT_STREQ(key.GetString(), "p\xc3\xa4ss");
}

// Knows the format chunks of these tests.
class FormatReader : public LcOpTkdReadStream
{
public:
    FormatReader(LcUChunkFile *file, const char *key)
        : LcOpTkdReadStream(file, &m_props, LcOpElementRWContext::eACTION_TKD), m_key(key)
    {}
    // The stream calls this with the name of a chunk it has found. The three format chunks get
    // readers that fill the members below; every other name goes to the stream's own element
    // chunks.
    LcUReadChunk *CreateChunk(const char *name) override
    {
        if (std::strcmp(name, LcOpTkdFormat::kGeometryCompress) == 0)
            return new LcOpTkdCompressReadChunk(this, &m_compress, m_key);
        if (std::strcmp(name, LcOpTkdFormat::kStats) == 0)
            return new LcOpTkdStatsReadChunk(this, &m_stats);
        if (std::strcmp(name, LcOpTkdFormat::kPublish) == 0)
            return new LcOpTkdPublishReadChunk(this);
        return CreateElementChunk(name);
    }

    LcOpSceneProps m_props;
    ZuglCompress m_compress;
    LcUWideString m_stats;
    // Borrowed, not copied, so the string has to outlive the reader. Null is passed by the tests
    // that have no enciphered chunk to read.
    const char *m_key;
};

// A document of one chunk made by make, plain; the chunk's stored bytes.
template <class Make>
std::vector<unsigned char> OneChunk(int version, Make make, LcUChunkFileBuffer *file)
{
    // Writes the chunk, then finds it again through a reader, because its position depends on what
    // the container puts around it. An unreadable container, or one without exactly one chunk,
    // gives an empty vector, so callers that compare for inequality or search the bytes must first
    // check that it is not empty.
    LcOpTkdWriteStream writer(file, LcOpElementRWContext::eACTION_TKD, nullptr);
    EXPECT_TRUE(writer.SetWriteVersion(version));
    // With compression on, the stored bytes could not be compared with the hand-written ones.
    writer.SetCompressed(0);
    // make creates its chunk with new and drops the pointer: the chunk attaches itself to the
    // writer through its constructor argument. This has to happen before Write.
    make(&writer);
    EXPECT_TRUE(writer.Write(nullptr)) << writer.GetError();
    // The pointer now marks the end of what was written. It is taken before the rewind and serves
    // below as the upper limit for the chunk's range.
    std::uint64_t used = file->GetFilePtr();
    file->SetFilePtr(0);
    FormatReader reader(file, nullptr);
    if (!reader.ReadContents() || reader.GetNumChunks() != 1)
        return {};
    const LcUReadChunk *chunk = reader.GetChunk(0);
    EXPECT_LE(chunk->GetStartFilePtr() + chunk->GetSize(), used);
    // Chunk positions count from the start of the buffer, so they index the sink directly. The
    // bytes are copied out and do not depend on the buffer afterwards.
    const unsigned char *start = file->GetSink() + chunk->GetStartFilePtr();
    return std::vector<unsigned char>(start, start + chunk->GetSize());
}

ZuglCompress SampleCompress()
{
    // The three bit counts differ from each other, so fields written or read in the wrong order
    // show up, and 0.5 has an exact Single form, so it can be compared for equality after a round
    // trip.
    ZuglCompress c;
    c.SetFlags(0x25);
    c.SetNormalPrecision(10);
    c.SetColourPrecision(8);
    c.SetTextureCoordinatePrecision(12);
    c.SetCoordinatePrecision(0.5f);
    return c;
}

TEST(TkdFormat, CompressionRecordHasItsPrecisionsFromVersionTwentySix)
{
    // Written without a key, the record is plain: Nat32 flags, then Nat8
    // normal, colour and texture bits, Nat8 0 and Single 0.5 (0x3F000000).
    auto plain = [](int version) {
        LcUChunkFileBuffer file;
        return OneChunk(
            version,
            [](LcOpTkdWriteStream *w) {
                auto *chunk = new LcOpTkdCompressWriteChunk(w, SampleCompress(), "k");
                // The constructor is given a key, and clearing it afterwards is what makes the
                // record plain. It works because the record is only written later, in Write.
                chunk->SetEncryptKey(nullptr);
            },
            &file);
    };
    // The fields take 12 bytes at version 72 and 4 bytes at version 25; zeros fill the records up
    // to 16 and 8 bytes. Only these two versions are tried.
    EXPECT_EQ(plain(72),
              (std::vector<unsigned char>{0x25, 0, 0, 0, 10, 8, 12, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0}));
    EXPECT_EQ(plain(25), (std::vector<unsigned char>{0x25, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(TkdFormat, CompressionChunkIsEncipheredWithTheDocumentKeyAndReadsOnlyWithIt)
{
    const char *key = LcOpTkdFormatSettings::GetDefaultKey();
    LcUChunkFileBuffer file;
    std::vector<unsigned char> stored = OneChunk(
        72, [&](LcOpTkdWriteStream *w) { new LcOpTkdCompressWriteChunk(w, SampleCompress(), key); }, &file);
    const std::vector<unsigned char> plain = {0x25, 0, 0, 0, 10, 8, 12, 0, 0, 0, 0, 0x3F, 0, 0, 0, 0};
    // An empty result would also differ from plain, so the next check means something only after
    // this one.
    ASSERT_FALSE(stored.empty());
    EXPECT_NE(stored, plain);

    file.SetFilePtr(0);
    FormatReader reader(&file, key);
    ASSERT_TRUE(reader.ReadContents());
    ASSERT_TRUE(reader.ReadAllChunks(nullptr)) << reader.GetError();
    EXPECT_EQ(reader.m_compress, SampleCompress());
    // Reading the chunk also hands the settings to the stream's geometry context, not only to the
    // object given to the chunk reader.
    EXPECT_EQ(reader.GetGeometryContext()->GetCompress(), SampleCompress());
    LcUWideStringBuffer summary;
    reader.GetChunk(0)->SummaryContents(&summary);
    LcUStringBuffer text;
    LcUWideString::ExtractUTF8String(summary.GetString(), &text);
    // 0x25 has three bits set (1, 4 and 32), which the summary lists as three names.
    EXPECT_STREQ(text.GetString(), "Flags: COORDS|COLOURS|INDICES\nCoord Precision: 0.5 world space units\n"
                                   "Normal Precision: 10 bits\nColor Precision: 8 bits\n"
                                   "TexCoord Precision: 12 bits\n");

    // Another key: the record does not read, and nothing is taken from it.
    file.SetFilePtr(0);
    FormatReader wrong(&file, "another key");
    // The list of chunks can be read whatever the key is; only the body of the compression chunk
    // depends on it.
    ASSERT_TRUE(wrong.ReadContents());
    // Whether ReadAllChunks itself reports a failure is left open. What must hold, by the next
    // line too, is that the sample's values do not come out.
    EXPECT_FALSE(wrong.ReadAllChunks(nullptr) && wrong.m_compress == SampleCompress());
    EXPECT_NE(wrong.m_compress, SampleCompress());
}

TEST(TkdFormat, StatisticsTextIsOneWideString)
{
    LcUChunkFileBuffer file;
    std::vector<unsigned char> stored = OneChunk(
        72, [](LcOpTkdWriteStream *w) { new LcOpTkdStatsWriteChunk(w, W(u"3 \u00e9")); }, &file);
    // The leading count is in bytes, not characters: three characters, of which U+00E9 takes two
    // bytes in UTF-8, give 4. No terminator or padding follows.
    EXPECT_EQ(stored, (std::vector<unsigned char>{4, 0, 0, 0, '3', ' ', 0xC3, 0xA9}));
    file.SetFilePtr(0);
    FormatReader reader(&file, nullptr);
    ASSERT_TRUE(reader.ReadContents());
    ASSERT_TRUE(reader.ReadAllChunks(nullptr));
    EXPECT_TRUE(reader.m_stats.Equal(W(u"3 \u00e9")));
}

TEST(TkdFormat, PublishChunkKeepsTheAttributeButNeverThePassword)
{
    LcOaExPublishAttribute *attribute = new LcOaExPublishAttribute;
    // The test's own reference keeps the attribute alive until the chunk has been written; it is
    // given back right after OneChunk.
    attribute->Ref();
    attribute->SetTitle(W(u"Pump house"));
    attribute->SetAuthor(W(u"R. Vale"));
    attribute->SetPassword(W(u"hunter2secret"));
    attribute->SetFlags(LcOpTkdFormat::ePASSWORD_PROTECTED | LcOpTkdFormat::eDISPLAY_ON_OPEN |
                        LcOpTkdFormat::eMAY_RESAVE);
    LcUChunkFileBuffer file;
    std::vector<unsigned char> stored = OneChunk(
        72, [&](LcOpTkdWriteStream *w) { new LcOpTkdPublishWriteChunk(w, attribute); }, &file);
    attribute->Unref();
    // A search in an empty vector finds nothing either, so the password check below needs this one
    // first.
    ASSERT_FALSE(stored.empty());
    const std::string secret = "hunter2secret";
    EXPECT_EQ(std::search(stored.begin(), stored.end(), secret.begin(), secret.end()), stored.end());

    file.SetFilePtr(0);
    FormatReader reader(&file, nullptr);
    ASSERT_TRUE(reader.ReadContents());
    ASSERT_TRUE(reader.ReadAllChunks(nullptr));
    auto *chunk = static_cast<LcOpTkdPublishReadChunk *>(reader.GetChunk(0));
    ASSERT_NE(chunk->GetAttribute(), nullptr);
    EXPECT_TRUE(chunk->GetAttribute()->GetTitle().Equal(W(u"Pump house")));
    EXPECT_TRUE(chunk->GetAttribute()->GetAuthor().Equal(W(u"R. Vale")));
    // The password comes back empty although the protected flag is kept, so a reader can tell that
    // one is needed without being given it.
    EXPECT_TRUE(chunk->GetAttribute()->GetPassword().IsEmpty());
    // The mask picks out three bits, 0x01, 0x02 and 0x40, and leaves any further flag free to
    // change.
    EXPECT_EQ(chunk->GetAttribute()->GetFlags() & 0x43u, 0x43u);
}

TEST(TkdFormat, SettingsTakeTheirDefaultsAndTheSectionsValues)
{
    LcOpTkdFormatSettings defaults;
    defaults.Read("Tkd Test Defaults");
    EXPECT_EQ(defaults.m_compress.GetFlags(), 63u);
    EXPECT_EQ(defaults.m_compress.GetNormalPrecision(), 0);
    EXPECT_EQ(defaults.m_compress.GetCoordinatePrecision(), 0.0f);
    EXPECT_EQ(defaults.m_zlib_compression, 1);
    EXPECT_EQ(defaults.m_pageable, 1);
    // One sum checks five switches at once; with values of 0 or 1 it is 0 only if all five are
    // off.
    EXPECT_EQ(defaults.m_single_geom_stream + defaults.m_huffman_only + defaults.m_geom_dict +
                  defaults.m_disable_paged_read + defaults.m_close_file_asap,
              0);
    EXPECT_EQ(defaults.m_key, LcOpTkdFormatSettings::GetDefaultKey());
    EXPECT_EQ(defaults.m_key.size(), 32u);
    // One save worker per processor unless set.
    EXPECT_EQ(defaults.m_save_workers, 0);
    // The key is not written back into the user's settings.
    LcUStringBuffer stored;
    LcUSysRegistry::GetString("Tkd Test Defaults", "document_key", nullptr, &stored, 1);
    // A null string, as opposed to an empty one, shows that Read left no entry behind.
    EXPECT_EQ(stored.GetString(), nullptr);

    const char *section = "Tkd Test Values";
    LcUSysRegistry::SetInt32(section, "compress_flags", 3, 1);
    LcUSysRegistry::SetInt32(section, "normal_bits", 900, 1);
    LcUSysRegistry::SetFloat(section, "precision", 0.25, 1);
    LcUSysRegistry::SetBoolean(section, "Pageable", 0, 1);
    LcUSysRegistry::SetBoolean(section, "Geom Dict", 1, 1);
    LcUSysRegistry::SetString(section, "document_key", "site key", 1);
    LcUSysRegistry::SetInt32(section, "Save Workers", 3, 1);
    LcOpTkdFormatSettings values;
    values.Read(section);
    EXPECT_EQ(values.m_compress.GetFlags(), 3u);
    // 900 does not fit the range of a bit count and is limited to 255, not wrapped, which would
    // have given 132.
    EXPECT_EQ(values.m_compress.GetNormalPrecision(), 255);
    EXPECT_EQ(values.m_compress.GetCoordinatePrecision(), 0.25f);
    // The one precision entry sets both the coordinate and the local coordinate precision.
    EXPECT_EQ(values.m_compress.GetCoordinateLocalPrecision(), 0.25f);
    EXPECT_EQ(values.m_pageable, 0);
    EXPECT_EQ(values.m_geom_dict, 1);
    EXPECT_EQ(values.m_key, "site key");
    EXPECT_EQ(values.m_save_workers, 3);
    EXPECT_EQ(values.GetSaveWorkers(), 3);

    // A key the cipher cannot take falls back to the built-in one.
    LcUSysRegistry::SetString(section, "document_key", std::string(57, 'x').c_str(), 1);
    // The same object is read again, so the fallback has to replace the "site key" left from the
    // first read, not merely leave the key alone.
    values.Read(section);
    EXPECT_EQ(values.m_key, LcOpTkdFormatSettings::GetDefaultKey());
}

} // namespace
