// The oldest document layouts, written here as their layouts say (the
// kernel never writes them): single-stream file sets of layout versions 1 to
// 3 with both forms of model references, single-archive published documents
// with their partition and tagged records, the common records with both
// forms of saved views, the tags that end or fail the reading, and every
// truncation of the fuzz target's seeds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../fuzz/TkLegacyFuzz.h"
#include "TkTestFuzzSeeds.h"
#include "TkdTestBoxes.h"
#include "kernel/LcOpKernel.h"
#include "plugindb/LcOpDB.h"
#include "shadow/LcOpShadowElements.h"

#include <cstdio>
#include <unistd.h>
#include "archive/LcOaArchive.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOpSceneRef.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSavedViewsElement.h"
#include "standard/LcOpStandardElements.h"
#include "stream/LcUStreamBlock.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "views/LcOpAnimView.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpView.h"

namespace
{

// Joins the buffer's linked blocks into one run of bytes. A buffer without blocks gives an empty
// vector.
std::vector<unsigned char> Bytes(const LcUStreamBlockBuffer &buffer)
{
    std::vector<unsigned char> bytes;
    for (const LcUStreamBlock *b = buffer.GetBuffer(); b; b = b->GetNext()) {
        // Blocks before the tail are full, while the tail is filled only as far as GetTailUsed
        // says. Taking the full size for it too would append bytes that were never written.
        int length = b == buffer.GetTail() ? buffer.GetTailUsed() : (int)LcUStreamBlock::eDATA_SIZE;
        bytes.insert(bytes.end(), b->GetData(), b->GetData() + length);
    }
    return bytes;
}

// A plain stream's bytes, prefixed by the fuzz target's layout byte 0.
std::vector<unsigned char> FileSet(const std::function<void(LcUWriteStream *)> &write)
{
    LcUStreamBlockBuffer buffer;
    {
        // The stream lives in its own scope and is ended there, so everything it wrote has reached
        // the buffer before the bytes are collected.
        LcUWriteStream stream(&buffer);
        stream.SetFormat(LcOaBase::GetStreamFormat());
        EXPECT_TRUE(stream.Begin(0, 0));
        write(&stream);
        stream.End();
    }
    // The leading byte is no part of the document. TkLegacyFuzzRead takes it to choose the reader,
    // while Read strips it before it opens the stream.
    std::vector<unsigned char> bytes{0};
    const std::vector<unsigned char> body = Bytes(buffer);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// An archive of a partition and the records, prefixed by layout byte 1.
std::vector<unsigned char> SingleArchive(const std::function<void(LcUWriteStream *)> &write)
{
    // The reference taken here keeps the partition alive while it is written, and the Unref after
    // the archive has closed releases it.
    LcOaPartition *root = new LcOaPartition;
    root->Ref();
    root->AddChild(new LcOaExGroup);
    LcUStreamBlockBuffer buffer;
    {
        LcOaArchive archive(&buffer);
        archive.SetCompressed(0);
        EXPECT_TRUE(archive.BeginWrite(0));
        // The partition comes before the records because the reader expects it in that order.
        EXPECT_EQ(archive.Write(root), 1);
        write(&archive);
        EXPECT_TRUE(archive.EndWrite());
    }
    root->Unref();
    std::vector<unsigned char> bytes{1};
    const std::vector<unsigned char> body = Bytes(buffer);
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The height is the one thing that differs between the viewpoints, so a test can tell which one it
// got back from the third coordinate of the position.
LcNvViewPoint Viewpoint(double z)
{
    LcNvViewPoint vp;
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(0, 0, z));
    vp.SetCamera(camera);
    return vp;
}

// File, name and plug-in, in the order in which the older form of a reference stores them.
void WriteRef(LcUWriteStream *s, const char *file)
{
    s->WriteString(file);
    s->WriteString("Display");
    s->WriteString("lcop_loader");
}

// An identity of nine numbers followed by a translation along the first axis, so a shift of 5 is
// read back as component 0 of the translation.
void WriteMatrix(LcUWriteStream *s, double shift)
{
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    s->WriteFloatArray(m, 9);
    const double t[3] = {shift, 0, 0};
    s->WriteFloatArray(t, 3);
}

// Reads bytes (with their layout byte) into refs and elements.
int Read(const std::vector<unsigned char> &bytes, LcOpSceneRefList *refs, LcOpElementList *elements)
{
    // Needs at least the layout byte, since the copy starts one past the beginning.
    std::vector<unsigned char> body(bytes.begin() + 1, bytes.end());
    LcUStreamBuffer buffer;
    buffer.SetBuffer(body.data(), (int)body.size(), LcUStreamBuffer::eHINT_COPY);
    LcUReadStream stream(&buffer);
    stream.SetFormat(LcOaBase::GetStreamFormat());
    // A stream that cannot even begin gives -1, which keeps it apart from the reader's own
    // answers: 0, 128 and 512 in these tests.
    if (!stream.Begin(0, 0))
        return -1;
    return LcOpQelLegacy::ReadSingleStreamFileSet(&stream, refs, elements);
}

// Keeps the low byte of each 16-bit unit, which is enough for the plain ASCII texts used here. A
// null pointer gives an empty string.
std::string Narrow(const unsigned short *text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back((char)*text);
    return out;
}

class QelLegacyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOpStandardElements::Initialise();
    }
    void TearDown() override
    {
        LcOpStandardElements::Terminate();
        LcOaArchive::Terminate();
    }
};

} // namespace

TEST_F(QelLegacyTest, FileSetLayouts)
{
    // Version 1: the references alone.
    const std::vector<unsigned char> v1 = FileSet([](LcUWriteStream *s) {
        // The layout version comes first, then the number of references. Version 1 has no tags, so
        // the references follow directly.
        s->WriteInt32(1);
        s->WriteInt32(2);
        for (int i = 0; i < 2; ++i) {
            WriteRef(s, i ? "b.ifc" : "a.ifc");
            s->WriteBoolean(i);
            WriteMatrix(s, 5.0 * i);
        }
    });
    LcOpSceneRefList refs;
    LcOpElementList elements;
    ASSERT_EQ(Read(v1, &refs, &elements), 0);
    ASSERT_EQ(refs.GetSize(), 2);
    EXPECT_EQ(Narrow(refs.Get(1)->GetFilename().GetString()), "b.ifc");
    EXPECT_EQ(Narrow(refs.Get(1)->GetName().GetString()), "Display");
    EXPECT_STREQ(refs.Get(1)->GetPluginName().GetString(), "lcop_loader");
    // The boolean written for this reference is true and appears as bit 0 in both the mask and the
    // values.
    EXPECT_EQ(refs.Get(1)->GetOverrideMask(), 1u);
    EXPECT_EQ(refs.Get(1)->GetOverrideValues(), 1u);
    EXPECT_EQ(refs.Get(1)->GetTranslation()[0], 5.0);

    // Version 3: tagged records, both reference forms, saved views.
    const std::vector<unsigned char> v3 = FileSet([](LcUWriteStream *s) {
        s->WriteInt32(3);
        s->WriteEnum(4); // first form, replaced below
        s->WriteInt32(1);
        WriteRef(s, "old.ifc");
        s->WriteEnum(2);
        s->WriteBoolean(1);
        WriteMatrix(s, 0);
        s->WriteEnum(18); // second form
        s->WriteInt32(1);
        // This form stores the file and the name as wide strings, but the plug-in name still as a
        // narrow one.
        s->WriteWideString(reinterpret_cast<const unsigned short *>(u"new.ifc"));
        s->WriteWideString(reinterpret_cast<const unsigned short *>(u"New"));
        s->WriteString("lcop_loader");
        // Mask, values and flags. Of the first two just the low two bits come back: 0x7 is read as
        // 3 and 0x6 as 2, while the flags 0x40 are kept as they are.
        s->WriteBitfield(0x7);
        s->WriteBitfield(0x6);
        s->WriteBitfield(0x40);
        WriteMatrix(s, 1);
        s->WriteEnum(5); // background
        const double rgb[3] = {0.25, 0.5, 0.75};
        s->WriteFloatArray(rgb, 3);
        s->WriteEnum(6);
        s->WriteFloat(0.8);
        s->WriteEnum(2); // first-form saved views of 101: skipped
        // No entries follow the 101. A reader that believed the count would take the records
        // behind it for views, and the second form would be lost.
        s->WriteInt32(101);
        s->WriteEnum(17); // second form: a view and an animation without frames
        s->WriteInt32(2);
        for (int i = 0; i < 2; ++i) {
            LcOpAnonView anon;
            *anon.EditViewPoint() = Viewpoint(10 + i);
            // Clearing bit 0 of the parts is what makes the second entry an animation; the first
            // keeps the bit and becomes a view.
            if (i)
                anon.EditViewPoint()->SetParts(anon.GetViewPoint().GetParts() & ~1u);
            *s << anon;
            s->WriteString(i ? "Walk" : "Front");
            // A text here becomes a comment of the view, so the first entry ends up with exactly
            // one.
            s->WriteString(i ? "" : "Check the valve");
            s->WriteInt32(0);
        }
        s->WriteEnum(1); // current viewpoint
        Viewpoint(42).Write(s, 4095);
        s->WriteEnum(500); // an unknown tag ends the records
        // There is no colour behind this tag. Reading on past the unknown tag would run into the
        // end of the data, so the status 0 shows that the reader stopped before it.
        s->WriteEnum(5);
    });
    refs.Clear();
    ASSERT_EQ(Read(v3, &refs, &elements), 0);
    // Two reference records were written with one entry each. A single entry here means that the
    // second record replaced the first instead of adding to it.
    ASSERT_EQ(refs.GetSize(), 1);
    EXPECT_EQ(Narrow(refs.Get(0)->GetFilename().GetString()), "new.ifc");
    EXPECT_EQ(refs.Get(0)->GetOverrideMask(), 3u);
    EXPECT_EQ(refs.Get(0)->GetOverrideValues(), 2u);
    EXPECT_EQ(refs.Get(0)->GetFlags(), 0x40u);
    const LcOpBackgroundElement *background = LcOpBackgroundElement::Get(elements);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetColor()[1], 0.5);
    EXPECT_EQ(LcOpHeadlightElement::Get(elements)->GetIntensity(), 0.8);
    const LcOpSavedViewsElement *views = LcOpSavedViewsElement::Get(elements);
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->GetNum(), 2);
    EXPECT_EQ(views->Get(0)->GetType(), LcOpSavedView::eVIEW);
    EXPECT_EQ(views->Get(0)->GetComments().Size(), 1);
    EXPECT_EQ(views->Get(1)->GetType(), LcOpSavedView::eANIM) << "an entry without its flag is an animation";
    EXPECT_EQ(Narrow(views->Get(1)->GetName()), "Walk");
    EXPECT_EQ(LcOpCurrentViewElement::Get(elements)->GetViewPoint().GetCamera().GetPosition()[2], 42.0);
    // The bytes returned for the fuzz target's seed must equal the document built above.
    EXPECT_EQ(TkTestSeedBytes(TkTestFuzzCorpus("FuzzLegacyDocumentRead") + "fileset-v3", v3), v3);

    // A tag of 1000 fails; a layout of version 4 is unknown.
    const std::vector<unsigned char> bad = FileSet([](LcUWriteStream *s) {
        // Version 2 uses tagged records as well. Unlike the tag 500 above, which ends the reading
        // quietly with 0, a tag of 1000 makes it fail with 128.
        s->WriteInt32(2);
        s->WriteEnum(1000);
    });
    EXPECT_EQ(Read(bad, &refs, &elements), 128);
    const std::vector<unsigned char> v4 = FileSet([](LcUWriteStream *s) { s->WriteInt32(4); });
    EXPECT_EQ(Read(v4, &refs, &elements), 512);
    // A negative count is an error and not an empty list.
    const std::vector<unsigned char> negative = FileSet([](LcUWriteStream *s) {
        s->WriteInt32(1);
        s->WriteInt32(-1);
    });
    EXPECT_EQ(Read(negative, &refs, &elements), 128);

    // Every cut of the document: an answer, never harm.
    for (size_t n = 1; n < v3.size(); ++n) {
        // The cuts start at 1 so that the layout byte is there to choose the reader. A result of 0
        // is allowed because a cut behind the tag 500 loses nothing that is read; 512 is not, as a
        // cut must not pass for another version.
        const int status = TkLegacyFuzzRead(v3.data(), n);
        EXPECT_TRUE(status == 0 || status == 128 || status == -1) << n;
    }
}

TEST_F(QelLegacyTest, SingleArchiveDocuments)
{
    const std::vector<unsigned char> doc = SingleArchive([](LcUWriteStream *s) {
        s->WriteEnum(1);
        Viewpoint(7).Write(s, 4095);
        s->WriteEnum(3);
        s->WriteString("12 triangles");
        // The records from here to the ambient light are not checked by their values. That 0.3
        // arrives below shows that the reader consumed them exactly and stayed in step.
        s->WriteEnum(12);
        s->WriteInt32(99);
        s->WriteEnum(19);
        s->WriteEnum(4);
        s->WriteEnum(7);
        s->WriteFloat(0.3);
        s->WriteEnum(0);
    });
    EXPECT_EQ(TkTestSeedBytes(TkTestFuzzCorpus("FuzzLegacyDocumentRead") + "single-archive", doc), doc);
    EXPECT_EQ(TkLegacyFuzzRead(doc.data(), doc.size()), 0);

    // The archive reader knows nothing of the layout byte, so it is dropped here as well.
    std::vector<unsigned char> body(doc.begin() + 1, doc.end());
    LcUStreamBuffer buffer;
    buffer.SetBuffer(body.data(), (int)body.size(), LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    ASSERT_TRUE(archive.BeginRead(0));
    LcOaPartition *partition = nullptr;
    LcOpElementList elements;
    LcUWideStringBuffer statistics;
    int hasStatistics = 0;
    EXPECT_EQ(LcOpQelLegacy::ReadSingleArchive(&archive, &partition, &elements, &statistics, &hasStatistics),
              0);
    ASSERT_NE(partition, nullptr);
    // The test holds its own reference while it looks at the partition, and gives it back after
    // the archive has ended.
    partition->Ref();
    EXPECT_EQ(partition->GetNumChildren(), 1);
    EXPECT_EQ(hasStatistics, 1);
    EXPECT_EQ(Narrow(statistics.GetString()), "12 triangles");
    EXPECT_EQ(LcOpCurrentViewElement::Get(elements)->GetViewPoint().GetCamera().GetPosition()[2], 7.0);
    EXPECT_EQ(LcOpHeadlightElement::Get(elements)->GetAmbient(), 0.3);
    EXPECT_TRUE(archive.EndRead(1));
    partition->Unref();

    for (size_t n = 1; n < doc.size(); ++n) {
        const int status = TkLegacyFuzzRead(doc.data(), n);
        EXPECT_NE(status, 0) << "a cut document never reads whole: " << n;
    }
    for (size_t i = 1; i < doc.size(); ++i) {
        // One byte at a time is changed in a fresh copy; an exclusive or with 0xA5 is bound to
        // alter it, for example 0x00 to 0xA5. The status is not checked, since a changed number
        // can still make a valid document.
        std::vector<unsigned char> damaged = doc;
        damaged[i] ^= 0xA5;
        TkLegacyFuzzRead(damaged.data(), damaged.size());
    }
}

// A published document of the oldest layout, one archive without the
// container's header, opens through the kernel's load: the published-
// document plug-in falls back to the single-archive reader.
TEST(QelLegacyLoad, AFileWithoutTheContainerHeaderOpensAsASingleArchive)
{
    // The start-up calls build on one another and are undone in the opposite order at the end of
    // the test.
    TkdStartBoxClasses();
    LcOpKernel::Initialise();
    LcOpStandardElements::Initialise();
    LcOpShadowElements::Initialise();
    LcOpDB::LoadPlugins(nullptr, 0);
    char folder[] = "/tmp/tk-legacy-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so the folder name has to be an array
    // that can be changed.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/old.tkd";
    {
        LcOaPartition *root = new LcOaPartition;
        root->Ref();
        // A real box instead of an empty group, so the loaded document has triangles to count.
        root->AddChild(TkdStoredBox(1.0));
        LcUStreamBlockBuffer buffer;
        {
            LcOaArchive archive(&buffer);
            archive.SetCompressed(0);
            ASSERT_TRUE(archive.BeginWrite(0));
            ASSERT_EQ(archive.Write(root), 1);
            // Viewpoint, statistics and the closing tag 0 are the smallest set of records that
            // this test needs.
            archive.WriteEnum(1);
            Viewpoint(25).Write(&archive, 4095);
            archive.WriteEnum(3);
            archive.WriteString("one box");
            archive.WriteEnum(0);
            ASSERT_TRUE(archive.EndWrite());
        }
        root->Unref();
        const std::vector<unsigned char> bytes = Bytes(buffer);
        FILE *out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    {
        // The kernel has a scope of its own so that it is gone before the plug-ins are released
        // and the classes are ended.
        LcOpKernel kernel;
        // Each byte of the path becomes one 16-bit unit, which is correct for an ASCII path like
        // this one.
        std::u16string wide(path.begin(), path.end());
        EXPECT_EQ(kernel.LoadFile(reinterpret_cast<const unsigned short *>(wide.c_str()), nullptr), 0);
        ASSERT_NE(kernel.GetPartition(), nullptr);
        EXPECT_GT(kernel.GetPartition()->GetNumTris(), 0u);
        EXPECT_EQ(kernel.GetCurrentView()->GetCamera().GetPosition()[2], 25.0f);
        // The file is opened just to learn its true length, which is needed to cut it back after
        // it has been stretched.
        FILE *cut = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(cut, nullptr);
        std::fseek(cut, 0, SEEK_END);
        const long size = std::ftell(cut);
        std::fclose(cut);
        // The archive is read through the file as far as it goes, never
        // copied whole: behind it a hole of 3 GiB (no disk space taken) is
        // neither read nor a size that overflows.
        ASSERT_EQ(truncate(path.c_str(), 3LL << 30), 0);
        // The file is now 3221225472 bytes long, more than the 2147483647 that a signed 32-bit
        // size can hold, and must still load like the short one.
        EXPECT_EQ(kernel.LoadFile(reinterpret_cast<const unsigned short *>(wide.c_str()), nullptr), 0);
        ASSERT_NE(kernel.GetPartition(), nullptr);
        EXPECT_GT(kernel.GetPartition()->GetNumTris(), 0u);
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        // A damaged old file is refused with a report, never read half.
        ASSERT_EQ(truncate(path.c_str(), size / 2), 0);
        EXPECT_NE(kernel.LoadFile(reinterpret_cast<const unsigned short *>(wide.c_str()), nullptr), 0);
    }
    // The file has to go first, as rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(folder);
    LcOpDB::ReleasePlugins();
    LcOpShadowElements::Terminate();
    LcOpStandardElements::Terminate();
    LcOpKernel::Terminate();
    TkdEndBoxClasses();
}
