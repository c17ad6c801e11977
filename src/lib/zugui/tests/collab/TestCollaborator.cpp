// The collaborator: its four messages byte for byte, damaged messages, the
// participant table over a facade of the test's own, and starter packs that
// load a published plant written by the project's own writer.
#include <gtest/gtest.h>

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utime.h>

#include <climits>
#include <fstream>

#include "CollabTestSupport.h"
#include "TestQtApplication.h"
#include "TkTestFuzzSeeds.h"
#include "app/LcOmMessageBox.h"
#include "archive/LcOaArchive.h"
#include "error/LcUError.h"
#include "kernel/LcOmWin32KernelEx.h"
#include "scene/LcOpSceneSet.h"
#include "standard/LcOpCurrentViewElement.h"
#include "stream/LcUStreamBuffer.h"
#include "viewer/ViewerTestSupport.h"
#include "views/LcOpAnonView.h"

using namespace collabtest;

namespace
{

// Widens byte by byte, one UTF-16 unit for each char, without decoding UTF-8. That is right for
// ASCII text only, so the scratch paths passed through here have to be plain ASCII.
std::u16string U16(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// The pointer is borrowed from the string and dies with it. Callers keep a named string alive
// across the call, or use a temporary such as W(u"ann") within one full expression.
const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// A view that differs from the default one in every part the stream keeps.
LcOpAnonView SomeView(double x)
{
    // The argument feeds both the position and the focal distance, so two different values give
    // views that compare unequal. SomeView(1.5) sits at (1.5, 2.5, -3.25) with a focal distance of
    // 11.5.
    LcOpAnonView view;
    LcNvViewPoint *vp = view.EditViewPoint();
    LcNvCamera camera = vp->GetCamera();
    camera.SetPosition(LcLPos3f(x, 2.5, -3.25));
    // The camera above is a local copy, so the new position reaches the viewpoint only through
    // this call.
    vp->SetCamera(camera);
    vp->SetFocalDistance(x + 10.0);
    return view;
}

// The archive block of a change as the archive itself writes it.
std::vector<std::uint8_t> ViewArchive(const LcOpAnonView &view)
{
    // The stream is declared outside the inner scope so that the archive over it is finished and
    // destroyed before the bytes are copied out. Compression is left at the archive's own default,
    // unlike in ImageArchive. The tests compare this block byte for byte with what FillChange
    // writes, so the settings here and the writer's must stay the same.
    LcUStreamBuffer bytes;
    {
        LcOaArchive archive(&bytes);
        archive.SetAscii(0);
        archive.SetDebug(0);
        archive.SetWriteVersion(72);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        archive << view;
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    return std::vector<std::uint8_t>(bytes.GetAlignedBuffer(),
                                     bytes.GetAlignedBuffer() + bytes.GetAlignedSize());
}

// The image block of a pack: an uncompressed archive of M, S and the bytes.
std::vector<std::uint8_t> ImageArchive(std::int32_t m, std::uint32_t s,
                                       const std::vector<std::uint8_t> &image)
{
    // The length and checksum written are the caller's, not worked out from the image, which lets
    // a test state a false M or S over sound bytes. The array itself is written with its real
    // size, so ImageArchive(-5, ...) is still a well-formed archive that only lies about its
    // content.
    LcUStreamBuffer bytes;
    {
        LcOaArchive archive(&bytes);
        archive.SetAscii(0);
        archive.SetDebug(0);
        archive.SetCompressed(0);
        archive.SetWriteVersion(72);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        archive.WriteInt32(m);
        archive.WriteNat32(s);
        archive.WriteNat8Array(image.data(), long(image.size()));
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    return std::vector<std::uint8_t>(bytes.GetAlignedBuffer(),
                                     bytes.GetAlignedBuffer() + bytes.GetAlignedSize());
}

// Message boxes answered by the test: every text is kept, and the answer
// to a Yes/No box is m_answer.
struct Boxes
{
    Boxes()
    {
        // The script captures this object by address, so it must stay where it is until the
        // destructor takes the script away. There is one script for the whole process, hence one
        // Boxes at a time.
        LcOmMessageBox::SetScript([this](const QString &text, unsigned style) {
            m_texts.push_back(text);
            // The answer is read when the box appears, not when the script is installed, so a test
            // can change m_answer between two deliveries. A box that isn't Yes/No gets OK whatever
            // m_answer says.
            return (style & LcUError::eMB_BUTTONMASK) == LcUError::eMB_YESNO ? m_answer
                                                                             : int(LcUError::eID_OK);
        });
    }
    ~Boxes() { LcOmMessageBox::SetScript(nullptr); }
    std::vector<QString> m_texts;
    int m_answer = LcUError::eID_YES;
};

// An application resolver that refuses, and counts how often it is asked.
int g_resolver_calls = 0;
LcOpPlugin::XrefStatus RefuseAll(const unsigned short *, const LcUWideString &, LcUWideString *, int, void *)
{
    // The count is global because the callback is a plain function. SetUp puts it back to zero, so
    // a test sees only its own calls.
    ++g_resolver_calls;
    return LcOpPlugin::eXREF_FAILED;
}
// One that offers the same wrong file every time.
std::u16string g_offered;
LcOpPlugin::XrefStatus OfferAgain(const unsigned short *, const LcUWideString &, LcUWideString *result, int,
                                  void *)
{
    ++g_resolver_calls;
    *result = W(g_offered);
    // Claims success whatever was asked for, so it is left to the collaborator to find that the
    // offered file doesn't match. g_offered must be set before this is installed.
    return LcOpPlugin::eXREF_RESOLVED;
}

// Two participants in one process. A has the plant loaded and serves as the driver, B starts with
// an empty kernel and serves as the follower. Each has a recording facade in place of the
// conferencing module, so messages are carried across by the tests themselves. Peer numbers are
// the same throughout: 1 is A as B sees it ("ann"), 2 is B as A sees it ("bea"), and 3 is a third
// peer known to both ("cy").
class Collaborator : public viewertest::ViewerFixture
{
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        TestQtApplication();
        ASSERT_FALSE(m_folder.Path().empty());
        m_plant = m_folder.Path() + "/plant.tkd";
        ASSERT_EQ(viewertest::WritePlant(m_plant, 2000), "");
        // The resolver is shared by the process, so the one in force is kept here and put back in
        // TearDown. A test that installs another, as the resolver loop test does, needs no
        // clean-up of its own.
        m_saved = LcOpPlugin::GetResolveXRefCB(&m_saved_action, &m_saved_data);
        LcOpPlugin::SetResolveXRefCB(RefuseAll, LcOpPlugin::eRESOLVE_CALLBACK_ONLY, nullptr);
        g_resolver_calls = 0;
        m_a = std::make_unique<LcOmWin32KernelEx>();
        m_b = std::make_unique<LcOmWin32KernelEx>();
        const std::u16string name = U16(m_plant);
        const int status = m_a->LoadFile(W(name), nullptr);
        // Only the bits in 0xffc0 count as a failed load here. A status of 1 passes, a status of
        // 64 stops the test.
        ASSERT_EQ(status & 0xffc0, 0) << "load status " << status;
        m_fa.m_names = {{2, u"bea"}, {3, u"cy"}};
        m_fb.m_names = {{1, u"ann"}, {3, u"cy"}};
        m_ca = std::make_unique<OpenCollaborator>(m_a.get(), &m_fa);
        m_cb = std::make_unique<OpenCollaborator>(m_b.get(), &m_fb);
    }
    void TearDown() override
    {
        // The collaborators go first because they were built on raw pointers to the kernels. The
        // facades are plain members and outlive both, which matters because a collaborator
        // withdraws from its facade as it is destroyed.
        m_ca.reset();
        m_cb.reset();
        m_a.reset();
        m_b.reset();
        LcOpPlugin::SetResolveXRefCB(m_saved, m_saved_action, m_saved_data);
        ViewerFixture::TearDown();
    }

    // A's starter pack as A's facade filled it.
    std::vector<std::uint8_t> PackFromA()
    {
        // The sink is the collaborator the facade turns to when a pack is to be filled. Setting it
        // by hand lets A write a pack without joining or driving first.
        m_fa.m_sink = m_ca.get();
        EXPECT_EQ(m_fa.SendStarterPack(0), 1);
        EXPECT_EQ(m_fa.m_packs.back().ok, 1)
            << QString::fromStdU16String(m_fa.m_packs.back().failure).toStdString();
        return m_fa.m_packs.back().bytes;
    }
    // Calls the pack reader directly and so bypasses the participant table: the receiver need not
    // have joined, and no driver is recorded. The peer number serves to name the sender in the
    // boxes. Tests that care about who is followed go through OnStarterPack instead.
    int Deliver(OpenCollaborator *to, LcCfPeer from, const std::vector<std::uint8_t> &pack)
    {
        LcUChunkFileBuffer buffer;
        Fill(&buffer, pack);
        return to->EffectStarterPack(&buffer, unsigned(pack.size()), from);
    }
    LcOpAnonView CurrentView(LcOpState *state)
    {
        const LcOpCurrentViewElement *element = LcOpCurrentViewElement::Get(state);
        // A state without the element counts as having the default view, so views can be compared
        // before and after a message even when nothing has been loaded.
        return element ? element->Get() : LcOpAnonView();
    }

    viewertest::ScratchFolder m_folder;
    std::string m_plant;
    LcOpPlugin::ResolveXRefCB m_saved = nullptr;
    LcOpPlugin::ResolveAction m_saved_action = LcOpPlugin::eRESOLVE_CALLBACK;
    void *m_saved_data = nullptr;
    // Declaration order matters: members are destroyed in reverse, so the collaborators go before
    // the facades and the kernels they point to.
    std::unique_ptr<LcOmWin32KernelEx> m_a, m_b;
    RecordingFacade m_fa, m_fb;
    std::unique_ptr<OpenCollaborator> m_ca, m_cb;
};

TEST_F(Collaborator, ChangeWriterGivesTagKindLengthAndTheArchiveOfTheView)
{
    const LcOpAnonView view = SomeView(1.5);
    LcUChunkFileBuffer buffer;
    // Works on a collaborator that has neither joined nor driven, as the writer depends only on
    // its arguments here. The version 72 has to match the one ViewArchive sets, or the two blocks
    // could not be compared.
    ASSERT_EQ(
        m_ca->FillChange(&buffer, LcOmCollaboration::eCHANGE_VIEW, const_cast<LcOpAnonView *>(&view), 72), 1);
    const std::vector<std::uint8_t> block = ViewArchive(view);
    const std::vector<std::uint8_t> expected =
        Bytes().I32(1).I32(0).I32(std::uint32_t(block.size())).Raw(block).v;
    // The size is checked first and stops the test on a mismatch, because the next line reads
    // expected.size() bytes from the sink. The message is three 32-bit words, 12 bytes, followed
    // by the archive block.
    ASSERT_EQ(buffer.GetFilePtr(), expected.size());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.GetSink(), buffer.GetSink() + expected.size()), expected);

    // Read back by the follower, the view is the driver's.
    LcUChunkFileBuffer in;
    Fill(&in, expected);
    // EffectChange is the reader alone, so B applies the view without following anyone. OnChange
    // adds the check of the sender.
    ASSERT_EQ(m_cb->EffectChange(&in), 1);
    EXPECT_TRUE(CurrentView(m_b.get()) == view);
}

TEST_F(Collaborator, ChangeOfAnotherKindWritesTagAndKindAndGivesZero)
{
    LcOpAnonView view;
    LcUChunkFileBuffer buffer;
    // The kind is refused only after the tag and the kind itself have been written, so the buffer
    // is left with 4 + 4 = 8 bytes. A caller has to go by the result, not by whether the buffer is
    // empty.
    EXPECT_EQ(m_ca->FillChange(&buffer, 1, &view, 72), 0);
    EXPECT_EQ(m_ca->GetLastError(), LcOmCollaborator::eERR_KIND);
    ASSERT_EQ(buffer.GetFilePtr(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.GetSink(), buffer.GetSink() + 8), Bytes().I32(1).I32(1).v);
}

TEST_F(Collaborator, DamagedChangesAreRefusedWithTheirReasonAndLeaveTheView)
{
    const std::vector<std::uint8_t> block = ViewArchive(SomeView(7.0));
    const std::vector<std::uint8_t> garbage(40, 0xA5);
    // The cases follow the order in which the reader gives up: tag, kind, length, archive. The two
    // huge lengths catch a bounds check that overflows or takes n as signed, where 2^32-1 would
    // read as -1. An n of 0 fits the message and so passes the length check, then fails as an
    // archive. The block cut in half carries its true halved length for the same reason: only the
    // archive reader can notice it.
    struct Case
    {
        const char *what;
        std::vector<std::uint8_t> bytes;
        LcOmCollaborator::Error error;
    } cases[] = {
        {"empty", {}, LcOmCollaborator::eERR_TAG},
        {"three bytes", {1, 0, 0}, LcOmCollaborator::eERR_TAG},
        {"tag 2", Bytes().I32(2).I32(0).I32(std::uint32_t(block.size())).Raw(block).v,
         LcOmCollaborator::eERR_TAG},
        {"kind 1", Bytes().I32(1).I32(1).I32(std::uint32_t(block.size())).Raw(block).v,
         LcOmCollaborator::eERR_KIND},
        {"no length", Bytes().I32(1).I32(0).v, LcOmCollaborator::eERR_CHANGE_LENGTH},
        {"n one past the end", Bytes().I32(1).I32(0).I32(std::uint32_t(block.size() + 1)).Raw(block).v,
         LcOmCollaborator::eERR_CHANGE_LENGTH},
        {"n 2^31-1", Bytes().I32(1).I32(0).I32(0x7fffffffu).Raw(block).v,
         LcOmCollaborator::eERR_CHANGE_LENGTH},
        {"n 2^32-1", Bytes().I32(1).I32(0).I32(0xffffffffu).Raw(block).v,
         LcOmCollaborator::eERR_CHANGE_LENGTH},
        {"n 0", Bytes().I32(1).I32(0).I32(0).Raw(block).v, LcOmCollaborator::eERR_ARCHIVE},
        {"random archive", Bytes().I32(1).I32(0).I32(std::uint32_t(garbage.size())).Raw(garbage).v,
         LcOmCollaborator::eERR_ARCHIVE},
        {"archive cut short",
         Bytes()
             .I32(1)
             .I32(0)
             .I32(std::uint32_t(block.size() / 2))
             .Raw(std::vector<std::uint8_t>(block.begin(), block.begin() + block.size() / 2))
             .v,
         LcOmCollaborator::eERR_ARCHIVE},
    };
    // Taken once before the loop, since no case may move the view. A change applied by mistake
    // would show up in its own case and in those after it.
    const LcOpAnonView before = CurrentView(m_b.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LcUChunkFileBuffer buffer;
        Fill(&buffer, c.bytes);
        EXPECT_EQ(m_cb->EffectChange(&buffer), 0);
        EXPECT_EQ(m_cb->GetLastError(), c.error);
        EXPECT_TRUE(CurrentView(m_b.get()) == before);
    }
    EXPECT_EQ(m_cb->EffectChange(nullptr), 0);
    EXPECT_EQ(m_cb->GetLastError(), LcOmCollaborator::eERR_NO_BUFFER);
}

TEST_F(Collaborator, PackBuiltByHandLoadsThePlantAndRemembersTheFile)
{
    // The collaborator was built after the plant had been loaded, yet its table must already list
    // the file.
    ASSERT_EQ(m_ca->GetNumModelFiles(), 1);
    const std::u16string name = U16(m_plant);
    const std::vector<std::uint8_t> file = TkTestFileBytes(m_plant);
    // The image: the driver's review as a file-set document.
    LcUChunkFileBuffer imageBuffer;
    ASSERT_EQ(m_a->SaveTKF(&imageBuffer, nullptr, nullptr), 1);
    const std::vector<std::uint8_t> image(imageBuffer.GetSink(),
                                          imageBuffer.GetSink() + imageBuffer.GetFilePtr());
    // The layout spelled out: tag 1, one entry, the name's length in UTF-16 units (not bytes), the
    // name, the Adler-32 of the file's bytes, then the image archive with its own length and
    // checksum. Building it without the pack writer means that a mistake shared by writer and
    // reader can't hide.
    const std::vector<std::uint8_t> pack =
        Bytes()
            .I32(1)
            .I32(1)
            .I32(std::uint32_t(name.size()))
            .Utf16(name)
            .I32(Adler(file))
            .Raw(ImageArchive(std::int32_t(image.size()), Adler(image), image))
            .v;
    Boxes boxes;
    ASSERT_EQ(Deliver(m_cb.get(), 1, pack), 1) << m_cb->GetLastError();
    // One box means that the question was asked and no refusal followed.
    ASSERT_EQ(boxes.m_texts.size(), 1u);
    EXPECT_TRUE(boxes.m_texts[0].contains(QStringLiteral("ann"))) << boxes.m_texts[0].toStdString();
    EXPECT_NE(m_b->GetPartition(), nullptr);
    // The file was found under the name that was sent, so the name stands for itself. A resolver's
    // choice would give another path here.
    EXPECT_EQ(LcOmCollaborator::FindSubstitution(name), name);
    // The follower's own table lists the file it loaded.
    EXPECT_EQ(m_cb->GetNumModelFiles(), 1);
    EXPECT_EQ(m_cb->FindChecksum(W(name), nullptr), 1);
}

TEST_F(Collaborator, PackWriterGivesTheEntriesAndAnImageThatChecks)
{
    const std::vector<std::uint8_t> pack = PackFromA();
    const std::u16string name = U16(m_plant);
    const std::vector<std::uint8_t> head = Bytes()
                                               .I32(1)
                                               .I32(1)
                                               .I32(std::uint32_t(name.size()))
                                               .Utf16(name)
                                               .I32(Adler(TkTestFileBytes(m_plant)))
                                               .v;
    // Stops the test before the slice below could run past the end of the pack. It also proves
    // that something follows the entries.
    ASSERT_GT(pack.size(), head.size());
    EXPECT_EQ(std::vector<std::uint8_t>(pack.begin(), pack.begin() + head.size()), head);
    // The rest is the image archive; reading it gives M bytes whose
    // Adler-32 is S.
    LcUStreamBuffer rest;
    // The image part is decoded instead of being compared with ImageArchive, which writes
    // uncompressed. The test thereby fixes the content of the archive and not the way it is
    // stored.
    rest.SetBuffer(const_cast<unsigned char *>(pack.data() + head.size()), int(pack.size() - head.size()),
                   LcUStreamBuffer::eHINT_DEFAULT);
    LcOaArchive archive(&rest);
    ASSERT_EQ(archive.BeginRead(0), 1);
    const int m = archive.GetReadStream()->ReadInt32();
    const unsigned s = archive.GetReadStream()->ReadNat32();
    // M is signed on the wire. Without this check a negative value would turn into an enormous
    // size in the cast below.
    ASSERT_GT(m, 0);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(m));
    ASSERT_EQ(archive.GetReadStream()->ReadNat8Array(image.data(), m), 1);
    archive.EndRead(1);
    EXPECT_EQ(Adler(image), s);
}

TEST_F(Collaborator, DamagedPacksAreRefusedWithTheirReasonWithoutLoading)
{
    const std::u16string name = U16(m_plant);
    const std::uint32_t sum = Adler(TkTestFileBytes(m_plant));
    LcUChunkFileBuffer imageBuffer;
    ASSERT_EQ(m_a->SaveTKF(&imageBuffer, nullptr, nullptr), 1);
    const std::vector<std::uint8_t> image(imageBuffer.GetSink(),
                                          imageBuffer.GetSink() + imageBuffer.GetFilePtr());
    // One sound entry and one sound image archive, from which the cases are put together. Each
    // case then spoils one thing, so the error it gives can be traced to that thing alone.
    const std::vector<std::uint8_t> entry = Bytes().I32(std::uint32_t(name.size())).Utf16(name).I32(sum).v;
    const std::vector<std::uint8_t> good = ImageArchive(std::int32_t(image.size()), Adler(image), image);
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    // A reader that opened it like an ordinary file would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((m_folder.Path() + "/fifo").c_str(), 0600), 0);
    // A count of 1 is the question alone: a bad tag, an unreadable archive and a file that isn't
    // there are refused without a second box. A file that exists but can't serve, whether it
    // differs or is a device, FIFO or folder, brings one. In "L past the end" the name claims 40
    // units, 80 bytes, while 10 bytes follow. Flipping the lowest bit of a checksum is enough to
    // make it differ for certain.
    struct Case
    {
        const char *what;
        std::vector<std::uint8_t> bytes;
        LcOmCollaborator::Error error;
        int boxes; // the question, and the refusal when one is shown
    } cases[] = {
        {"empty", {}, LcOmCollaborator::eERR_TAG, 1},
        {"tag 2", Bytes().I32(2).I32(1).Raw(entry).Raw(good).v, LcOmCollaborator::eERR_TAG, 1},
        {"N -1", Bytes().I32(1).I32(0xffffffffu).Raw(entry).Raw(good).v, LcOmCollaborator::eERR_COUNT, 2},
        {"N 2^31-1", Bytes().I32(1).I32(0x7fffffffu).Raw(entry).Raw(good).v, LcOmCollaborator::eERR_COUNT, 2},
        {"L 2^31-1", Bytes().I32(1).I32(1).I32(0x7fffffffu).Utf16(name).I32(sum).Raw(good).v,
         LcOmCollaborator::eERR_NAME_LENGTH, 2},
        {"L past the end", Bytes().I32(1).I32(1).I32(40).Utf16(u"abc").I32(sum).v,
         LcOmCollaborator::eERR_NAME_LENGTH, 2},
        {"no archive", Bytes().I32(1).I32(1).Raw(entry).v, LcOmCollaborator::eERR_ARCHIVE, 1},
        {"M above the message",
         Bytes().I32(1).I32(1).Raw(entry).Raw(ImageArchive(0x7fffffff, Adler(image), image)).v,
         LcOmCollaborator::eERR_IMAGE_LENGTH, 2},
        {"M negative", Bytes().I32(1).I32(1).Raw(entry).Raw(ImageArchive(-5, Adler(image), image)).v,
         LcOmCollaborator::eERR_IMAGE_LENGTH, 2},
        {"image checksum",
         Bytes()
             .I32(1)
             .I32(1)
             .Raw(entry)
             .Raw(ImageArchive(std::int32_t(image.size()), Adler(image) ^ 1, image))
             .v,
         LcOmCollaborator::eERR_IMAGE_CHECKSUM, 2},
        {"a file that differs",
         Bytes().I32(1).I32(1).I32(std::uint32_t(name.size())).Utf16(name).I32(sum ^ 1).Raw(good).v,
         LcOmCollaborator::eERR_UNRESOLVED, 2},
        {"a missing file", Bytes().I32(1).I32(1).I32(5).Utf16(u"/nope").I32(sum).Raw(good).v,
         LcOmCollaborator::eERR_UNRESOLVED, 1},
        {"a device", Bytes().I32(1).I32(1).I32(9).Utf16(u"/dev/zero").I32(sum).Raw(good).v,
         LcOmCollaborator::eERR_UNRESOLVED, 2},
        {"a FIFO",
         Bytes()
             .I32(1)
             .I32(1)
             .I32(std::uint32_t(U16(m_folder.Path() + "/fifo").size()))
             .Utf16(U16(m_folder.Path() + "/fifo"))
             .I32(sum)
             .Raw(good)
             .v,
         LcOmCollaborator::eERR_UNRESOLVED, 2},
        {"a folder",
         Bytes()
             .I32(1)
             .I32(1)
             .I32(std::uint32_t(U16(m_folder.Path()).size()))
             .Utf16(U16(m_folder.Path()))
             .I32(sum)
             .Raw(good)
             .v,
         LcOmCollaborator::eERR_UNRESOLVED, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case so that the texts counted below belong to that case only.
        Boxes boxes;
        EXPECT_EQ(Deliver(m_cb.get(), 1, c.bytes), 0);
        EXPECT_EQ(m_cb->GetLastError(), c.error);
        EXPECT_EQ(int(boxes.m_texts.size()), c.boxes);
        // Refusals of the message itself name the peer that sent it. Those about a model file are
        // left out of this check.
        if (c.boxes == 2 && c.error != LcOmCollaborator::eERR_UNRESOLVED) {
            EXPECT_TRUE(boxes.m_texts[1].contains(QStringLiteral("ann")));
        }
        // B has no model to begin with, so a null partition shows that nothing was loaded. The
        // same collaborator takes all the cases in turn, so a refusal must not leave anything
        // behind that spoils the next.
        EXPECT_EQ(m_b->GetPartition(), nullptr);
    }
}

TEST_F(Collaborator, PackFromTheDriverAsksAsARefreshAndADeclinedPackLoadsNothing)
{
    const std::vector<std::uint8_t> pack = PackFromA();
    m_fb.m_sink = m_cb.get();
    // Joining comes first because an idle collaborator ignores packs, and then no question would
    // be asked at all.
    m_cb->StartCollaborating();
    Boxes boxes;
    boxes.m_answer = LcUError::eID_NO;
    LcUChunkFileBuffer buffer;
    Fill(&buffer, pack);
    // The same buffer is delivered three times without being refilled, so a pack that was declined
    // must still be readable when it is offered again.
    m_cb->OnStarterPack(1, &buffer, unsigned(pack.size()));
    EXPECT_EQ(m_cb->GetLastError(), LcOmCollaborator::eERR_DECLINED);
    // Declining leaves B in the conference without a driver. That is why the second offer from the
    // same peer is worded as a new pack again.
    EXPECT_EQ(m_cb->GetDriverPeer(), 0u);
    EXPECT_EQ(m_b->GetPartition(), nullptr);
    boxes.m_answer = LcUError::eID_YES;
    m_cb->OnStarterPack(1, &buffer, unsigned(pack.size()));
    EXPECT_EQ(m_cb->GetDriverPeer(), 1u);
    m_cb->OnStarterPack(1, &buffer, unsigned(pack.size()));
    // Three questions and no refusal box. The count is asserted because the texts are indexed
    // below.
    ASSERT_EQ(boxes.m_texts.size(), 3u);
    // The first two asked as a new pack, the third as a refresh of the
    // driver's.
    LcUWideStringBuffer first, refresh;
    first.Format(reinterpret_cast<const unsigned short *>(
                     u"%s offers a starter pack to join the review. Load its models now?"),
                 W(u"ann"));
    refresh.Format(reinterpret_cast<const unsigned short *>(u"%s offers a fresh starter pack. Load it now?"),
                   W(u"ann"));
    EXPECT_EQ(boxes.m_texts[0], QString::fromUtf16(reinterpret_cast<const char16_t *>(first.GetString())));
    EXPECT_EQ(boxes.m_texts[1], boxes.m_texts[0]);
    EXPECT_EQ(boxes.m_texts[2], QString::fromUtf16(reinterpret_cast<const char16_t *>(refresh.GetString())));
}

TEST_F(Collaborator, PeerNamesAreArgumentsNeverFormats)
{
    // The name is made up of printf conversions. Used as part of a format it would be expanded,
    // and the text would no longer begin with it; passed as an argument it comes out unchanged.
    m_fb.m_names[1] = u"%s%n%x%ls";
    Boxes boxes;
    boxes.m_answer = LcUError::eID_NO;
    // The pack is declined because only the wording of the question matters, hence the result 0.
    EXPECT_EQ(Deliver(m_cb.get(), 1, PackFromA()), 0);
    ASSERT_EQ(boxes.m_texts.size(), 1u);
    EXPECT_TRUE(boxes.m_texts[0].startsWith(QStringLiteral("%s%n%x%ls offers")))
        << boxes.m_texts[0].toStdString();
}

TEST_F(Collaborator, ResolverLoopEndsWhenTheResolverOffersTheSameWrongFile)
{
    const std::string other = m_folder.Path() + "/other.tkd";
    {
        std::ofstream out(other, std::ios::binary);
        out << "not the plant";
    }
    g_offered = U16(other);
    LcOpPlugin::SetResolveXRefCB(OfferAgain, LcOpPlugin::eRESOLVE_CALLBACK_ONLY, nullptr);
    const std::u16string name = U16(m_plant);
    // The flipped checksum makes the real plant a mismatch too, so no file on disk can satisfy the
    // entry. The image is sound though empty: the Adler-32 of no bytes is 1. Nothing but the
    // unresolved file can therefore be the reason for the refusal.
    const std::vector<std::uint8_t> pack = Bytes()
                                               .I32(1)
                                               .I32(1)
                                               .I32(std::uint32_t(name.size()))
                                               .Utf16(name)
                                               .I32(Adler(TkTestFileBytes(m_plant)) ^ 1)
                                               .Raw(ImageArchive(0, 1, {}))
                                               .v;
    Boxes boxes;
    EXPECT_EQ(Deliver(m_cb.get(), 1, pack), 0);
    EXPECT_EQ(m_cb->GetLastError(), LcOmCollaborator::eERR_UNRESOLVED);
    // The sent file and the offered one each differ once; the resolver is
    // asked again after the offered one and offers it again, which ends it.
    EXPECT_EQ(g_resolver_calls, 2);
    // The question, one box for the plant that differs and one for the offered file. The repeated
    // offer ends the loop without another box.
    EXPECT_EQ(boxes.m_texts.size(), 3u);
}

TEST_F(Collaborator, ParticipantTableThroughEveryTransition)
{
    const std::vector<std::uint8_t> packA = PackFromA();
    const std::vector<std::uint8_t> change = Bytes()
                                                 .I32(1)
                                                 .I32(0)
                                                 .I32(std::uint32_t(ViewArchive(SomeView(4.0)).size()))
                                                 .Raw(ViewArchive(SomeView(4.0)))
                                                 .v;
    Boxes boxes;
    OpenCollaborator &b = *m_cb;
    m_fb.m_sink = &b;
    // Goes through OnStarterPack with a fresh buffer, so the participant table decides whether the
    // pack is read at all. B's answer comes from boxes at that moment.
    auto pack = [&](LcCfPeer from) {
        LcUChunkFileBuffer buffer;
        Fill(&buffer, packA);
        b.OnStarterPack(from, &buffer, unsigned(packA.size()));
    };
    auto changeFrom = [&](LcCfPeer from) {
        LcUChunkFileBuffer buffer;
        Fill(&buffer, change);
        b.OnChange(from, &buffer);
    };
    // One transition: the action, then the state B must be in afterwards. The driver is 0 when B
    // follows no one, which includes the time when B drives.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        int collaborating, driving;
        LcCfPeer driver;
    };
    const LcOpAnonView changed = SomeView(4.0);
    // The steps form one sequence, each starting from the state the one before left, so they can't
    // be reordered or removed singly. "A driver ignores changes", for example, relies on "drive"
    // just above it. A pack accepted while driving turns B into a follower of the sender, here
    // peer 3, and a StopDriving whose goodbye fails leaves B driving.
    const Step steps[] = {
        {"idle ignores a pack", [&] { pack(1); }, 0, 0, 0},
        {"join", [&] { b.StartCollaborating(); }, 1, 0, 0},
        {"accepted pack: follower", [&] { pack(1); }, 1, 0, 1},
        {"another peer's change is ignored", [&] { changeFrom(3); }, 1, 0, 1},
        {"another peer's goodbye is ignored", [&] { b.OnGoodbye(3); }, 1, 0, 1},
        {"the driver's goodbye", [&] { b.OnGoodbye(1); }, 1, 0, 0},
        {"a declined pack",
         [&] {
             // The answer is set back to Yes at once, since the later packs in the table have to
             // be accepted.
             boxes.m_answer = LcUError::eID_NO;
             pack(1);
             boxes.m_answer = LcUError::eID_YES;
         },
         1, 0, 0},
        {"follow again", [&] { pack(1); }, 1, 0, 1},
        {"drive", [&] { b.StartDriving(); }, 1, 1, 0},
        {"a driver ignores changes", [&] { changeFrom(1); }, 1, 1, 0},
        {"a driver ignores goodbyes", [&] { b.OnGoodbye(1); }, 1, 1, 0},
        {"a failed goodbye keeps driving",
         [&] {
             // The failure is switched on for this one call only; the goodbyes in later steps must
             // succeed again.
             m_fb.m_goodbye_result = 0;
             b.StopDriving();
             m_fb.m_goodbye_result = 1;
         },
         1, 1, 0},
        {"a pack from another peer", [&] { pack(3); }, 1, 0, 3},
        {"drive again", [&] { b.StartDriving(); }, 1, 1, 0},
        {"stop driving", [&] { b.StopDriving(); }, 1, 0, 0},
        {"leave", [&] { b.StopCollaborating(); }, 0, 0, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(b.Collaborating(), step.collaborating);
        EXPECT_EQ(b.Driving(), step.driving);
        EXPECT_EQ(b.GetDriverPeer(), step.driver);
        // No change is applied: each comes from a peer that is not followed.
        EXPECT_FALSE(CurrentView(m_b.get()) == changed);
    }
    // Goodbyes: the failed one, the pack from another peer (one, not two),
    // stop driving.
    EXPECT_EQ(m_fb.m_goodbyes, 3);
    // One join and one hello cover the whole sequence, as B joins once and moves between following
    // and driving without joining again. The hello goes to peer 0, not to a peer of the name
    // table.
    EXPECT_EQ(m_fb.m_join_calls, 1);
    EXPECT_EQ(m_fb.m_hellos, std::vector<LcCfPeer>{0});
}

TEST_F(Collaborator, FollowerAppliesItsDriversChange)
{
    m_fb.m_sink = m_cb.get();
    m_cb->StartCollaborating();
    Boxes boxes;
    LcUChunkFileBuffer packBuffer;
    const std::vector<std::uint8_t> pack = PackFromA();
    Fill(&packBuffer, pack);
    // The pack has to come first: accepting it is what makes peer 1 the driver, and a change from
    // a peer that isn't followed is ignored.
    m_cb->OnStarterPack(1, &packBuffer, unsigned(pack.size()));
    ASSERT_EQ(m_cb->GetDriverPeer(), 1u);
    const LcOpAnonView view = SomeView(9.0);
    const std::vector<std::uint8_t> block = ViewArchive(view);
    LcUChunkFileBuffer buffer;
    Fill(&buffer, Bytes().I32(1).I32(0).I32(std::uint32_t(block.size())).Raw(block).v);
    m_cb->OnChange(1, &buffer);
    EXPECT_TRUE(CurrentView(m_b.get()) == view);
}

TEST_F(Collaborator, JoinThatFailsStillSaysHelloAndStaysIdle)
{
    // The hello is sent whether or not the join succeeds, but the collaborator is registered with
    // the facade only after a join that did. A count of 0 shows that it never was.
    m_fb.m_join_result = 0;
    m_cb->StartCollaborating();
    EXPECT_EQ(m_cb->Collaborating(), 0);
    EXPECT_EQ(m_fb.m_set_collaborator, 0);
    EXPECT_EQ(m_fb.m_hellos, std::vector<LcCfPeer>{0});
}

TEST_F(Collaborator, DriverAnswersHellosAtThePeersVersion)
{
    m_fa.m_sink = m_ca.get();
    m_ca->StartCollaborating();
    m_ca->StartDriving();
    ASSERT_EQ(m_ca->Driving(), 1);
    // A hello opens with the peer's version as a 32-bit word. With fewer than four bytes there is
    // no version to read, and 72 is used: {5, 0, 0} is not taken as version 5. A version the
    // archive can't write gets no pack, and the driver goes on driving.
    struct Case
    {
        const char *what;
        std::vector<std::uint8_t> hello;
        int answered;
        int version;
    } cases[] = {
        {"empty hello", {}, 1, 72},
        {"three bytes", {5, 0, 0}, 1, 72},
        {"version 72 and a name", Bytes().I32(72).Utf16(u"bea").v, 1, 72},
        {"a version the archive cannot write", Bytes().I32(9999).v, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Counted afresh for each case, so packs recorded earlier don't matter and only the growth
        // caused by this hello is tested.
        const std::size_t packs = m_fa.m_packs.size();
        const std::size_t versions = m_fa.m_versions.size();
        LcUChunkFileBuffer buffer;
        Fill(&buffer, c.hello);
        m_ca->OnHello(2, &buffer);
        // Asserted because the entries at the back of both lists are read next and must belong to
        // this hello.
        ASSERT_EQ(m_fa.m_packs.size(), packs + std::size_t(c.answered));
        if (c.answered) {
            EXPECT_EQ(m_fa.m_versions.size(), versions + 1);
            EXPECT_EQ(m_fa.m_versions.back(), c.version);
            EXPECT_EQ(m_fa.m_packs.back().peer, 2u);
        }
        EXPECT_EQ(m_ca->Driving(), 1);
    }
    // A hello without a buffer ends the collaboration.
    m_ca->OnHello(2, nullptr);
    EXPECT_EQ(m_ca->Collaborating(), 0);
}

TEST_F(Collaborator, DriverSendsItsViewChangesAndStopsOnNewModelsWithOneGoodbyeFirst)
{
    m_fa.m_sink = m_ca.get();
    m_ca->StartCollaborating();
    m_ca->StartDriving();
    ASSERT_EQ(m_ca->Driving(), 1);
    const LcOpAnonView view = SomeView(3.0);
    // A second plug-in on A's kernel, without a facade, stands in for whatever part of the viewer
    // moves the view. m_ca isn't told directly; it has to notice the write through the kernel.
    OpenCollaborator writer(m_a.get(), nullptr);
    ASSERT_EQ(writer.BeginWrite(LcOpPluginEnum::ePART_CURRENT_VIEW), 1);
    *LcOpCurrentViewElement::Edit(m_a.get(), writer.GetWriteLock())->Edit() = view;
    // The change is sent by the time this returns, since the facade's record is read right after
    // it. The view must be fully stored before this call.
    writer.EndWrite(1);
    ASSERT_EQ(m_fa.m_changes.size(), 1u);
    const std::vector<std::uint8_t> block = ViewArchive(view);
    EXPECT_EQ(m_fa.m_changes[0].bytes, Bytes().I32(1).I32(0).I32(std::uint32_t(block.size())).Raw(block).v);

    // New models: one goodbye, sent while the old table is still there.
    int filesAtGoodbye = -1;
    m_fa.m_on_goodbye = [&] { filesAtGoodbye = m_ca->GetNumModelFiles(); };
    const std::string second = m_folder.Path() + "/second.tkd";
    ASSERT_EQ(viewertest::WritePlant(second, 1000), "");
    const std::u16string name = U16(second);
    m_a->LoadFile(W(name), nullptr);
    // Followers hold the old models, so view changes over the new ones would mean nothing to them.
    // Loading therefore ends the driving, and the table then lists the new file.
    EXPECT_EQ(m_ca->Driving(), 0);
    EXPECT_EQ(m_fa.m_goodbyes, 1);
    EXPECT_EQ(filesAtGoodbye, 1);
    EXPECT_EQ(m_ca->FindChecksum(W(name), nullptr), 1);
}

TEST_F(Collaborator, ModelFileChangedAfterLoadingFailsThePackUntilReloaded)
{
    m_fa.m_sink = m_ca.get();
    // Move the file's time: it changed after the load.
    struct utimbuf times = {1000000000, 1000000000};
    // The contents stay the same and only the time moves, so the pack must fail on the time alone,
    // without the checksum having changed.
    ASSERT_EQ(utime(m_plant.c_str(), &times), 0);
    EXPECT_EQ(m_fa.SendStarterPack(0), 0);
    const std::u16string name = U16(m_plant);
    const std::u16string expected = u"The model file " + name + u" has changed since it was loaded. Reload " +
                                    name + u" before you drive.";
    // The text names the file twice and tells the user what to do, so it is compared whole.
    EXPECT_EQ(m_fa.m_packs.back().failure, expected);
    // A reload records the new time.
    m_a->LoadFile(W(name), nullptr);
    EXPECT_EQ(m_fa.SendStarterPack(0), 1);
    // A missing file.
    ASSERT_EQ(unlink(m_plant.c_str()), 0);
    // A file that is gone gets its own message, not the one about a change, because reloading
    // wouldn't help.
    EXPECT_EQ(m_fa.SendStarterPack(0), 0);
    EXPECT_EQ(m_fa.m_packs.back().failure, u"The model file " + name + u" cannot be found or read.");
}

TEST_F(Collaborator, DestroyedCollaboratorWithdrawsFromItsFacade)
{
    // Cleared first so that the sink found below can only have been set by StartCollaborating.
    m_fb.m_sink = nullptr;
    m_cb->StartCollaborating();
    ASSERT_EQ(m_fb.m_sink, m_cb.get());
    // The facade outlives the collaborator. If the destructor didn't withdraw, the facade would
    // keep a pointer to a destroyed object.
    m_cb.reset();
    EXPECT_EQ(m_fb.m_sink, nullptr);
    // Two calls: the registration on joining and the withdrawal on destruction.
    EXPECT_EQ(m_fb.m_set_collaborator, 2);
}

// The component over a module that is missing, and over one without the
// export.
TEST(CollaboratorComponent, StartResultsForAMissingModuleAndAModuleWithoutTheExport)
{
    // The two ways to have no facade: a library that can't be loaded, and one that loads but lacks
    // the entry point. They give different results, yet the collaborator must behave the same over
    // both.
    struct Case
    {
        const char *module;
        int result;
    } cases[] = {
        {"libzuconfer-absent.so", LcOmCollaborator::eINIT_NO_MODULE},
        {"libzubase.so", LcOmCollaborator::eINIT_NO_FACADE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.module);
        // The name is set before Initialise, which loads the module by it. Terminate at the end of
        // the pass lets the next one start from scratch.
        LcOmCollaborator::SetModuleName(c.module);
        LcOmCollaborator::Initialise();
        EXPECT_EQ(LcOmCollaborator::GetInitError(), c.result);
        LcOmCollaborator collaborator(nullptr);
        EXPECT_EQ(collaborator.CollaborationPossible(), 0);
        EXPECT_EQ(collaborator.CanCollaborate(), 0);
        // Without a facade this must do nothing rather than fail, so a caller need not ask first
        // whether collaboration is possible.
        collaborator.StartCollaborating();
        EXPECT_EQ(collaborator.Collaborating(), 0);
        LcOmCollaborator::Terminate();
        EXPECT_EQ(LcOmCollaborator::IsInitialised(), 0);
    }
    // Null brings back the default module name. This shows that a failed start isn't final, and
    // later tests don't inherit a bad name.
    LcOmCollaborator::SetModuleName(nullptr);
    LcOmCollaborator::Initialise();
    EXPECT_EQ(LcOmCollaborator::GetInitError(), LcOmCollaborator::eINIT_READY);
    {
        // The scope ends the collaborator before Terminate lets go of the module it uses.
        LcOmCollaborator collaborator(nullptr);
        EXPECT_EQ(collaborator.CollaborationPossible(), 1);
    }
    LcOmCollaborator::Terminate();
}

} // namespace

namespace
{

// The fuzz target's seeds: a change and a starter pack without entries, as
// the writers make them, behind the byte that picks the reader.
TEST_F(Collaborator, FuzzSeedsAreWhatTheWritersWrite)
{
    // Fixed input, so the bytes written are the same on each run and can be compared with the
    // stored seed.
    const LcOpAnonView view = SomeView(1.5);
    LcUChunkFileBuffer change;
    ASSERT_EQ(m_ca->FillChange(&change, 0, const_cast<LcOpAnonView *>(&view), 72), 1);
    std::vector<unsigned char> changeSeed{0};
    changeSeed.insert(changeSeed.end(), change.GetSink(), change.GetSink() + change.GetFilePtr());

    // An image of a review without models, so the seed names no file of
    // this machine.
    LcUChunkFileBuffer image;
    // B has loaded nothing, which is what keeps file paths out of the image. A's review would
    // bring in the plant's scratch path.
    ASSERT_EQ(m_b->SaveTKF(&image, nullptr, nullptr), 1);
    const std::vector<std::uint8_t> bytes(image.GetSink(), image.GetSink() + image.GetFilePtr());
    std::vector<unsigned char> packSeed{1};
    const std::vector<std::uint8_t> pack =
        Bytes().I32(1).I32(0).Raw(ImageArchive(std::int32_t(bytes.size()), Adler(bytes), bytes)).v;
    packSeed.insert(packSeed.end(), pack.begin(), pack.end());

    const std::string corpus = TkTestFuzzCorpus("FuzzCollaboratorMessages");
    // Fails when the writers' output no longer agrees with the seed, which is the sign that the
    // message format has moved.
    EXPECT_EQ(TkTestSeedBytes(corpus + "change", changeSeed), changeSeed);
    EXPECT_EQ(TkTestSeedBytes(corpus + "pack-without-files", packSeed), packSeed);

    // The pack seed is a pack the reader takes: N = 0 still carries the
    // image, and the load's progress shows an empty name.
    Boxes boxes;
    LcUChunkFileBuffer in;
    // Delivers the pack without the leading selector byte, which belongs to the fuzz target and
    // not to the message.
    Fill(&in, pack);
    EXPECT_EQ(m_cb->EffectStarterPack(&in, unsigned(pack.size()), 1), 1) << m_cb->GetLastError();
}

} // namespace
