// Published documents written at older archive versions: a plant saved at
// each version the built-in plug-ins offer reads back with the same boxes,
// triangles, names, properties and element data and saves again byte for
// byte; the versions at which the layout gains a chunk give the chunks and
// container version the layout has, and each such document reads back; a
// password enciphers the partition with the key form of the version; cut or
// damaged older documents are refused with their status and leave no node
// allocated.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "TestElements.h"
#include "TkdTestBoxes.h"
#include "TkdTestFiles.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaExTextAttribute.h"
#include "attribute/LcOaTextAttribute.h"
#include "chunk/LcUChunk.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdPartitionReadChunk.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "fragment/LcOaFragment.h"
#include "node/LcOcNodeMemory.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOaGroup.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Bytes = std::vector<unsigned char>;
using Names = std::vector<std::string>;

const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

std::string Narrow(const unsigned short *text)
{
    std::string s;
    for (; text && *text; ++text)
        s.push_back(*text < 128 ? (char)*text : '?');
    return s;
}

// Answers every password prompt with one password.
class OnePassword : public LcOpDummyProgress
{
public:
    int ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        if (password)
            password->SetString(W(u"valve"));
        return 1;
    }
};

// What a reader sees of a plant: per node in graph order its attributes
// (class, user name, text), per fragment its box and triangles, and the
// whole model's box and triangles.
struct Plant
{
    std::vector<std::string> attributes;
    std::vector<std::string> fragments;
    std::string box;
    unsigned tris = 0;

    bool operator==(const Plant &o) const
    {
        return attributes == o.attributes && fragments == o.fragments && box == o.box && tris == o.tris;
    }
};

std::string BoxText(const LcLBox3f &box)
{
    std::string s;
    for (int k = 0; k < 3; ++k)
        s += std::to_string(box.GetMin()[k]) + "," + std::to_string(box.GetMax()[k]) + ";";
    return s;
}

void Describe(const LcOaNode *node, Plant *out, std::vector<const LcOaNode *> *seen)
{
    if (std::find(seen->begin(), seen->end(), node) != seen->end())
        return;
    seen->push_back(node);
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        const LcOaAttribute *attribute = node->GetAttribute(i);
        if (!attribute)
            continue;
        LcUWideStringBuffer user;
        attribute->GetUserNameA(&user);
        std::string text = std::string(attribute->GetClassNameA()) + ":" + Narrow(user.GetString());
        if (const auto *t = dynamic_cast<const LcOaTextAttribute *>(attribute))
            text += "=" + Narrow(t->GetTextString());
        out->attributes.push_back(text);
    }
    if (node->IsGroup())
        for (const LcOaNode *child : static_cast<const LcOaGroup *>(node)->GetChildren())
            Describe(child, out, seen);
}

Plant Describe(const LcOaPartition *partition)
{
    Plant plant;
    std::vector<const LcOaNode *> seen;
    Describe(partition, &plant, &seen);
    std::vector<LcOaFragment *> fragments;
    partition->GetFragments(&fragments);
    for (const LcOaFragment *fragment : fragments)
        plant.fragments.push_back(BoxText(fragment->CalcShapeBox()) + std::to_string(fragment->GetTris()));
    // Early documents list the shapes of a path in another order.
    std::sort(plant.fragments.begin(), plant.fragments.end());
    plant.box = BoxText(partition->GetBoundingBox());
    plant.tris = partition->GetNumTris();
    return plant;
}

class TkdOlderVersions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TkdStartBoxClasses();
        LcOaPublishAttribute::Initialise();
        LcOaGroup::Initialise();
        char folder[] = "/tmp/tkd-older-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        for (const std::string &path : m_files)
            unlink(path.c_str());
        rmdir(m_folder.c_str());
        LcOaGroup::Terminate();
        LcOaPublishAttribute::Terminate();
        TkdEndBoxClasses();
    }

    std::u16string Name(const std::string &file)
    {
        std::string path = m_folder + "/" + file;
        m_files.push_back(path);
        return std::u16string(path.begin(), path.end());
    }

    // Boxes instanced in named, moved groups, a height field, a property on
    // each child of the root, the review elements and statistics.
    static void Fill(LcOpTkdDocument *doc)
    {
        ASSERT_TRUE(TkdFillBoxes(doc, 3, 2));
        LcOaPartition *root = doc->GetPartition();
        // A height field, whose strips share vertices through strip
        // indices: documents before version 20 hold it as a substitute.
        root->AddChild(TkdStoredMesh(7, 6));
        for (int g = 0; g < root->GetNumChildren(); ++g)
            root->GetChild(g)->AddAttribute(
                new LcOaExTextAttribute(W(u"Material"), g ? W(u"Cast iron") : W(u"Steel")));
        ASSERT_EQ(root->Update(), 1);
        doc->SetStats(W(u"Triangles: 72"));
        LcOpSceneProps &props = doc->EditSceneProps();
        auto *view = static_cast<TestViewElement *>(
            props.EditElements().RequireElement(TestViewElement::GetClassIndex()));
        view->m_value = 2.5;
        view->m_text = "north";
        static_cast<TestCounterElement *>(
            props.EditElements().RequireElement(TestCounterElement::GetClassIndex()))
            ->m_count = 41;
    }

    static LcOpTkdWriter::Status Save(const std::u16string &name, LcOpTkdDocument *doc, int version,
                                      int pageable = 1)
    {
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_pageable = pageable;
        return writer.Save(W(name.c_str()), doc, nullptr, version);
    }

    std::string m_folder;
    std::vector<std::string> m_files;
};

// The chunk names of a written document and its container version.
Names ChunkNames(const Bytes &bytes, int *container)
{
    LcUChunkFileBuffer file;
    if (!file.Assign(bytes.data(), (std::uint32_t)bytes.size()))
        return {};
    LcOpTkdDocument probe;
    LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
    if (!stream.ReadContents())
        return {};
    Names names;
    for (int i = 0; i < stream.GetNumChunks(); ++i)
        names.push_back(stream.GetChunk(i)->GetName().GetString());
    *container = (int)stream.GetVersion();
    return names;
}

} // namespace

TEST_F(TkdOlderVersions, EachOfferedVersionReadsBackTheSameAndSavesAgainByteForByte)
{
    // The write versions of the built-in document plug-ins: the current
    // one and the two older formats.
    for (int version : {LcOpTkdFormat::kCurrentVersion, 19, 3}) {
        SCOPED_TRACE(version);
        const std::string tag = std::to_string(version);
        LcOpTkdDocument doc;
        Fill(&doc);
        const Plant written = Describe(doc.GetPartition());
        ASSERT_EQ(written.fragments.size(), 7u);
        ASSERT_EQ(Save(Name("first-" + tag + ".tkd"), &doc, version), LcOpTkdWriter::eSAVED);
        const Bytes first = TkTestFileBytes(m_files.back());
        ASSERT_FALSE(first.empty());

        LcOpTkdDocument back;
        LcOpTkdReader reader;
        ASSERT_EQ(reader.Read(W(Name("first-" + tag + ".tkd").c_str()), &back, nullptr), 0);
        ASSERT_NE(back.GetPartition(), nullptr);
        EXPECT_TRUE(Describe(back.GetPartition()) == written);
        EXPECT_EQ(Describe(back.GetPartition()).attributes, written.attributes);
        EXPECT_EQ(Describe(back.GetPartition()).fragments, written.fragments);
        EXPECT_TRUE(back.GetStats().Equal(W(u"Triangles: 72")));
        auto *view = static_cast<TestViewElement *>(
            back.EditSceneProps().EditElements().GetElement(TestViewElement::GetClassIndex()));
        auto *counter = static_cast<TestCounterElement *>(
            back.EditSceneProps().EditElements().GetElement(TestCounterElement::GetClassIndex()));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(view->m_value, 2.5);
        EXPECT_EQ(view->m_text, "north");
        EXPECT_EQ(counter->m_count, 41);

        // Saved again at its own version, the document is the same file.
        ASSERT_EQ(Save(Name("again-" + tag + ".tkd"), &back, version), LcOpTkdWriter::eSAVED);
        EXPECT_EQ(TkTestFileBytes(m_files.back()), first);
    }
}

TEST_F(TkdOlderVersions, VersionsWhereTheLayoutChangesWriteItsChunks)
{
    using F = LcOpTkdFormat;
    const std::string pub = F::kPublish, cmp = F::kGeometryCompress, geo = F::kGeometry, par = F::kPartition,
                      pro = F::kPartitionProps, log = F::kLogicalHierarchy, fra = F::kFragments,
                      spa = F::kSpatialHierarchy, sta = F::kStats, scn = F::kSceneProps;
    const std::string view = "TestViewElement", counter = "TestCounterElement";
    const struct
    {
        int version, publish, pageable, container;
        Names expected;
    } cases[] = {
        {12, 1, 1, 1, {par, sta, scn, view, counter}},
        {13, 1, 1, 1, {pub, par, sta, scn, view, counter}},
        {24, 1, 1, 2, {pub, cmp, par, sta, scn, view, counter}},
        {25, 1, 1, 2, {pub, cmp, geo, par, sta, scn, view, counter}},
        {25, 1, 0, 2, {pub, cmp, par, sta, scn, view, counter}},
        {27, 0, 1, 3, {cmp, geo, par, sta, scn, view, counter}},
        {28, 0, 1, 3, {cmp, geo, par, pro, log, fra, spa, sta, scn, view, counter}},
        {28, 0, 0, 3, {cmp, par, sta, scn, view, counter}},
        {42, 0, 1, 4, {cmp, geo, par, pro, log, fra, spa, sta, scn, view, counter}},
        {35, 0, 1, 3, {cmp, geo, par, pro, log, fra, spa, sta, scn, view, counter}},
        {41, 0, 1, 3, {cmp, geo, par, pro, log, fra, spa, sta, scn, view, counter}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " pageable " << c.pageable);
        LcOpTkdDocument doc;
        Fill(&doc);
        const Plant written = Describe(doc.GetPartition());
        if (c.publish) {
            auto *publish = new LcOaExPublishAttribute;
            publish->SetTitle(W(u"Valve room"));
            // Left to be saved again, so the document read back saves.
            publish->SetFlags(LcOpTkdFormat::eMAY_RESAVE);
            doc.GetPartition()->AddAttribute(publish);
        }
        const std::u16string name =
            Name("edge-" + std::to_string(c.version) + "-" + std::to_string(c.pageable));
        ASSERT_EQ(Save(name, &doc, c.version, c.pageable), LcOpTkdWriter::eSAVED);
        const Bytes bytes = TkTestFileBytes(m_files.back());
        int container = -1;
        EXPECT_EQ(ChunkNames(bytes, &container), c.expected);
        EXPECT_EQ(container, c.container);

        // Each reads back whole; the document saved (which a paged save binds
        // to the file it wrote) still shows the same model.
        LcOpTkdDocument back;
        LcOpTkdReader reader;
        ASSERT_EQ(reader.Read(W(name.c_str()), &back, nullptr), 0);
        ASSERT_NE(back.GetPartition(), nullptr);
        Plant plant = Describe(back.GetPartition());
        if (c.publish && !plant.attributes.empty())
            plant.attributes.erase(plant.attributes.begin());
        EXPECT_EQ(plant.fragments, written.fragments);
        EXPECT_EQ(plant.tris, written.tris);
        EXPECT_EQ(plant.attributes, written.attributes);
        // Before the publish chunk the attribute is stored as properties.
        EXPECT_EQ(back.FindPublishAttribute() != nullptr, c.publish && c.version >= F::kPublishVersion);
        // Read back, it saves again at its own version to the same bytes
        // (below version 13 the publish attribute became properties, which
        // are then saved as they are).
        if (c.version >= F::kPublishVersion || !c.publish) {
            ASSERT_EQ(Save(Name("again-" + std::to_string(c.version) + "-" + std::to_string(c.pageable)),
                           &back, c.version, c.pageable),
                      LcOpTkdWriter::eSAVED);
            EXPECT_EQ(TkTestFileBytes(m_files.back()), bytes);
        }
        EXPECT_EQ(Describe(doc.GetPartition()).fragments, written.fragments);
        // After a paged save the saved document pages its properties from
        // the property chunk it wrote, before container version 5 one
        // sub-stream holding them all.
        if (c.pageable && c.version >= 28) {
            ASSERT_EQ(doc.GetPartition()->PageOutAllProps(), 1);
            EXPECT_EQ(doc.GetPartition()->IsAllPropsLoaded(), 0);
            Plant paged = Describe(doc.GetPartition());
            if (c.publish && !paged.attributes.empty())
                paged.attributes.erase(paged.attributes.begin());
            EXPECT_EQ(paged.attributes, written.attributes);
            EXPECT_EQ(doc.GetPartition()->IsAllPropsLoaded(), 1);
        }
    }
}

TEST_F(TkdOlderVersions, PasswordKeyTakesItsEndingFromVersionSeventyOne)
{
    // The partition chunk reads with the password's key in the form of its
    // version only.
    for (int version : {70, 71}) {
        SCOPED_TRACE(version);
        LcOpTkdDocument doc;
        Fill(&doc);
        auto *publish = new LcOaExPublishAttribute;
        publish->SetFlags(LcOpTkdFormat::ePASSWORD_PROTECTED | LcOpTkdFormat::eMAY_RESAVE);
        publish->SetPassword(W(u"valve"));
        doc.GetPartition()->AddAttribute(publish);
        LcUChunkFileBuffer file;
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        writer.EditSettings().m_pageable = 0;
        ASSERT_EQ(writer.Save(nullptr, &doc, nullptr, version, &file), LcOpTkdWriter::eSAVED);
        const Bytes bytes(file.GetSink(), file.GetSink() + file.GetFilePtr());
        LcUStringBuffer key;
        LcOpTkdFormat::PasswordKey(W(u"valve"), &key);
        for (int form : {0, 1}) {
            LcUChunkFileBuffer in;
            ASSERT_TRUE(in.Assign(bytes.data(), (std::uint32_t)bytes.size()));
            LcOpTkdDocument read;
            LcOpTkdDocumentReadStream stream(&in, &read, LcOpTkdFormatSettings::GetDefaultKey());
            ASSERT_TRUE(stream.ReadContents());
            // Unpaged: the geometry is inside the partition, read with the
            // document's compression record.
            stream.GetBaseStreamContext()->SetPaged(0);
            stream.GetGeometryContext()->SetPaged(0);
            ASSERT_TRUE(stream.ReadChunk(stream.FindChunk(LcOpTkdFormat::kGeometryCompress), nullptr));
            const int p = stream.FindChunk(LcOpTkdFormat::kPartition);
            ASSERT_GE(p, 0);
            EXPECT_NE(stream.GetChunk(p)->GetFlags() & LcUChunk::eENCRYPTED, 0u);
            stream.GetChunk(p)->SetEncryptKey(key.GetString(), (LcUChunk::EncryptVersion)form);
            const int read_ok = stream.ReadChunk(p, nullptr) &&
                                static_cast<LcOpTkdPartitionReadChunk *>(stream.GetChunk(p))->GetPartition();
            EXPECT_EQ(read_ok, form == LcOpTkdFormat::PasswordEncryptVersion(version) ? 1 : 0) << form;
        }
        // The reader asks for the password and reads it with the right form.
        const std::u16string name = Name("password-" + std::to_string(version) + ".tkd");
        PutFile(m_files.back(), bytes);
        LcOpTkdDocument back;
        OnePassword progress;
        LcOpTkdReader reader;
        EXPECT_EQ(reader.Read(W(name.c_str()), &back, &progress), 0);
        ASSERT_NE(back.GetPartition(), nullptr);
        EXPECT_EQ(back.GetPartition()->GetNumTris(), doc.GetPartition()->GetNumTris());
    }
}

TEST_F(TkdOlderVersions, CutOrDamagedOlderDocumentsAreRefusedWithoutHarm)
{
    // Written without compression, so that cuts and damaged bytes reach the
    // readers of the older layouts rather than the decompressor. Node memory
    // is slab memory that leak checkers do not see: every read, refused or
    // not, must give back the nodes it made. The document written is gone
    // before the reads, so that a node left behind cannot hide in a slab it
    // still holds.
    for (int version : {28, 19, 3}) {
        SCOPED_TRACE(version);
        Bytes bytes;
        unsigned tris = 0;
        {
            LcOpTkdDocument doc;
            Fill(&doc);
            LcUChunkFileBuffer file;
            LcOpTkdWriter writer;
            writer.SetReadSettings(0);
            writer.EditSettings().m_pageable = 0;
            writer.EditSettings().m_zlib_compression = 0;
            ASSERT_EQ(writer.Save(nullptr, &doc, nullptr, version, &file), LcOpTkdWriter::eSAVED);
            bytes.assign(file.GetSink(), file.GetSink() + file.GetFilePtr());
            tris = doc.GetPartition()->GetNumTris();
        }
        const std::size_t slabsAtStart = LcOcNodeMemory::GetSlabBytes();
        auto read = [&](const Bytes &input, unsigned *readTris) {
            LcUChunkFileBuffer in;
            if (!in.Assign(input.data(), (std::uint32_t)input.size()))
                return -1;
            LcOpTkdDocument back;
            LcOpTkdReader reader;
            reader.SetReadSettings(0);
            const int status = reader.Read(nullptr, &back, nullptr, &in);
            *readTris = back.GetPartition() ? back.GetPartition()->GetNumTris() : 0;
            return status;
        };
        unsigned readTris = 0;
        ASSERT_EQ(read(bytes, &readTris), 0);
        EXPECT_EQ(readTris, tris);
        // Every cut is a damaged file.
        for (size_t cut = 0; cut < bytes.size(); cut += 3) {
            EXPECT_EQ(read(Bytes(bytes.begin(), bytes.begin() + (long)cut), &readTris),
                      LcOpFileStatus::eCANNOT_READ)
                << "cut at " << cut;
            EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), slabsAtStart) << "cut at " << cut;
        }
        // A damaged byte either reads (a damaged chunk name left unclaimed)
        // or is refused: as damaged, or as newer when it hits the version.
        for (size_t at = 0; at < bytes.size(); at += 5) {
            Bytes damaged = bytes;
            damaged[at] ^= 0x24;
            const int status = read(damaged, &readTris) & ~LcOpFileStatus::eUNKNOWN_CHUNKS;
            EXPECT_TRUE(status == 0 || status == LcOpFileStatus::eCANNOT_READ ||
                        status == LcOpFileStatus::eWRONG_FORMAT)
                << "byte " << at << " status " << status;
            EXPECT_EQ(LcOcNodeMemory::GetSlabBytes(), slabsAtStart) << "byte " << at;
        }
    }
}
