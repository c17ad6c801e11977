// Published documents written and read whole: the chunks in the layout's
// order, a document read and saved again byte for byte, the target replaced
// only by a complete document (a read-only target kept as it was), the
// author's publish settings (password, expiry, publish information) and
// every truncation and damaged byte answered with a file status.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestElements.h"
#include "TkdTestFiles.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFileBuffer.h"
#include "chunk/LcUChunkStream.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdDocumentReadStream.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "fileurl/LcUFileURL.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOaGroup.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using Bytes = std::vector<unsigned char>;

// The pointer borrows the text, so the string behind it must outlive the call that uses it; the
// tests keep their names in variables for that reason. The cast changes the type alone: both are
// 16-bit code units on this platform.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Widens char by char without decoding UTF-8, which is enough for the ASCII paths built here. A
// character outside ASCII would come out as several wrong units.
std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

// The names come in the order readdir gives them, unsorted, and a folder that cannot be opened
// gives an empty list. Comparing the result with a list is therefore dependable for at most one
// name.
std::vector<std::string> FolderNames(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        // A leading dot drops a name only if nothing or another dot follows it. "." and ".." go,
        // while a hidden file such as ".x" is listed, so a leftover of that kind shows in the
        // folder checks.
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.' && e->d_name[1] != 0))
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// Answers password prompts from a list; records what it was shown.
class PasswordProgress : public LcOpDummyProgress
{
public:
    // Serves two kinds of call, told apart by the buffer: with one, a password is wanted; without
    // one, the publish information is shown for acceptance. Returning 0 refuses in both cases.
    int ProgressPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password) override
    {
        // Recorded before any return, so that refused calls count as well. Only whether each
        // pointer was null is kept, since the objects may be gone when the test looks.
        m_calls.push_back({attribute != nullptr, password != nullptr});
        if (!password)
            return m_accept_information;
        // With the answers used up, the prompt is refused unless the last one repeats. An empty
        // list is refused even then, which keeps size() - 1 below from wrapping around.
        if (m_next >= m_answers.size() && !(m_repeat_last && !m_answers.empty()))
            return 0;
        // With the single answer "wrong" and m_repeat_last set, the first prompt takes index 0 and
        // moves m_next to 1; each later prompt finds m_next at the size and takes index 0 again.
        size_t i = m_next < m_answers.size() ? m_next++ : m_answers.size() - 1;
        password->SetString(W(m_answers[i].c_str()));
        return 1;
    }
    int ProgressError(int code, const unsigned short *, int) override
    {
        m_errors.push_back(code);
        return 1;
    }

    // Which of the two arguments were non-null in one call of ProgressPublished.
    struct Call
    {
        bool attribute;
        bool buffer;
    };
    std::vector<std::u16string> m_answers;
    size_t m_next = 0;
    int m_repeat_last = 0;
    // The reply to a call without a buffer; 0 declines the publish information.
    int m_accept_information = 1;
    std::vector<Call> m_calls;
    std::vector<int> m_errors;
};

class TkdDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The model classes the documents of these tests hold.
        LcOaPublishAttribute::Initialise();
        LcOaGroup::Initialise();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/tkd-document-XXXXXX";
        // If this fails, SetUp ends and googletest skips the test body but still runs TearDown,
        // which then works on an empty m_folder and finds nothing to remove.
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_path = m_folder + "/plant.tkd";
        m_name = Wide(m_path);
    }
    void TearDown() override
    {
        // The list is complete before the first unlink, so deleting does not disturb the directory
        // being read. The tests create plain files only; a subfolder would survive this loop and
        // make rmdir fail.
        for (const std::string &name : FolderNames(m_folder)) {
            std::string path = m_folder + "/" + name;
            chmod(path.c_str(), 0644);
            unlink(path.c_str());
        }
        rmdir(m_folder.c_str());
        // The classes end in the reverse order of SetUp. The documents are locals of the test
        // bodies and so are already destroyed when this runs.
        LcOaGroup::Terminate();
        LcOaPublishAttribute::Terminate();
    }

    // A model with a publish attribute, two review elements and statistics.
    static void Fill(LcOpTkdDocument *doc, unsigned publishFlags = LcOpTkdFormat::eMAY_RESAVE,
                     const char16_t *password = nullptr)
    {
        LcOaPartition *root = new LcOaPartition;
        root->SetLinearUnits(2);
        LcOaGroup *pumps = new LcOaGroup;
        root->AddChild(pumps);
        LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
        publish->SetTitle(W(u"Pump house"));
        // The date is stored whatever the flags are. Tests that leave out eEXPIRES expect the
        // document to open by the reader's own clock; the expiry test fixes the clock at 1000 and
        // 1001.
        publish->SetExpiryDate(1000);
        publish->SetFlags(publishFlags);
        // Flag and password are set independently, so a caller that wants a protected document
        // passes both.
        if (password)
            publish->SetPassword(W(password));
        root->AddAttribute(publish);
        doc->SetPartition(root);
        doc->SetStats(W(u"Triangles: 0"));
        LcOpSceneProps &props = doc->EditSceneProps();
        props.EditSavedFilename() = W(u"/plant/plant.tkd");
        // The cast relies on the class index naming this very type. The view element is required
        // before the counter element, and the layout test expects their chunks in that order.
        auto *view = static_cast<TestViewElement *>(
            props.EditElements().RequireElement(TestViewElement::GetClassIndex()));
        view->m_value = 4.5;
        view->m_text = "south";
        static_cast<TestCounterElement *>(
            props.EditElements().RequireElement(TestCounterElement::GetClassIndex()))
            ->m_count = 77;
    }

    // Each save uses a new writer and the same path, so a second save in a test replaces the first
    // file.
    LcOpTkdWriter::Status Save(LcOpTkdDocument *doc, int version = LcOpTkdFormat::kCurrentVersion)
    {
        LcOpTkdWriter writer;
        return writer.Save(W(m_name.c_str()), doc, nullptr, version);
    }
    // Gives the file status, 0 for success. The reader has no file access set, and without a
    // progress there is nobody to answer a password prompt.
    int Load(LcOpTkdDocument *doc, LcOpProgress *progress = nullptr)
    {
        LcOpTkdReader reader;
        return reader.Read(W(m_name.c_str()), doc, progress);
    }

    std::string m_folder;
    std::string m_path;
    std::u16string m_name;
};

TEST_F(TkdDocument, ChunksComeInTheLayoutsOrderAndTheDocumentReadsBack)
{
    LcOpTkdDocument doc;
    Fill(&doc);
    ASSERT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);

    Bytes bytes = TkTestFileBytes(m_path);
    LcUChunkFileBuffer file;
    ASSERT_TRUE(file.Assign(bytes.data(), (std::uint32_t)bytes.size()));
    LcOpTkdDocument probe;
    LcOpTkdDocumentReadStream stream(&file, &probe, LcOpTkdFormatSettings::GetDefaultKey());
    // Fills the list of chunks that the loop below walks, so it has to come first.
    ASSERT_TRUE(stream.ReadContents());
    std::vector<std::string> names;
    for (int i = 0; i < stream.GetNumChunks(); ++i)
        names.push_back(stream.GetChunk(i)->GetName().GetString());
    // Describes what Fill put into the document: a publish attribute and statistics. PlanChunks
    // gives the expected names for these, and the chunks of the two review elements follow at the
    // end.
    LcOpTkdFormat::Contents contents;
    contents.m_has_publish = 1;
    contents.m_has_stats = 1;
    std::vector<std::string> expected = LcOpTkdFormat::PlanChunks(contents);
    expected.push_back("TestViewElement");
    expected.push_back("TestCounterElement");
    EXPECT_EQ(names, expected);
    EXPECT_EQ((int)stream.GetVersion(), 6);

    LcOpTkdDocument read;
    EXPECT_EQ(Load(&read), 0);
    ASSERT_NE(read.GetPartition(), nullptr);
    EXPECT_EQ(read.GetPartition()->GetNumChildren(), 1);
    ASSERT_NE(read.FindPublishAttribute(), nullptr);
    EXPECT_TRUE(read.FindPublishAttribute()->GetTitle().Equal(W(u"Pump house")));
    // 63 is 0x3F, the six lowest flag bits all set; Fill does not touch these settings.
    EXPECT_EQ(read.GetCompress().GetFlags(), 63u);
    EXPECT_TRUE(read.HasStats());
    EXPECT_TRUE(read.GetStats().Equal(W(u"Triangles: 0")));
    EXPECT_TRUE(read.GetSceneProps().GetSavedFilename().Equal(W(u"/plant/plant.tkd")));
    auto *view = static_cast<TestViewElement *>(
        read.GetSceneProps().GetElements().GetElement(TestViewElement::GetClassIndex()));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_text, "south");
}

TEST_F(TkdDocument, DocumentReadAndSavedAgainIsByteIdentical)
{
    for (int version : {72, 48}) {
        LcOpTkdDocument doc;
        Fill(&doc);
        ASSERT_EQ(Save(&doc, version), LcOpTkdWriter::eSAVED) << version;
        // Kept in memory because the second save goes to the same path and replaces the file.
        // Anything lost, added or reordered by the read would show as a difference.
        Bytes first = TkTestFileBytes(m_path);
        LcOpTkdDocument read;
        ASSERT_EQ(Load(&read), 0) << version;
        ASSERT_EQ(Save(&read, version), LcOpTkdWriter::eSAVED) << version;
        EXPECT_EQ(TkTestFileBytes(m_path), first) << version;
    }
}

TEST_F(TkdDocument, DocumentReadsThroughTheFileAccessByPathOrUrl)
{
    LcOpTkdDocument doc;
    Fill(&doc);
    ASSERT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);
    // Shared by the readers below and declared before them, so it is destroyed after them.
    LcUFileURL access;
    for (const std::u16string &name : {m_name, u"file://" + m_name}) {
        LcOpTkdReader reader;
        reader.SetFileURL(&access);
        LcOpTkdDocument read;
        EXPECT_EQ(reader.Read(W(name.c_str()), &read, nullptr), 0);
        ASSERT_NE(read.GetPartition(), nullptr);
        EXPECT_TRUE(read.GetStats().Equal(W(u"Triangles: 0")));
    }
    LcOpTkdReader reader;
    reader.SetFileURL(&access);
    LcOpTkdDocument missing;
    std::u16string absent = Wide(m_folder + "/absent.tkd");
    EXPECT_EQ(reader.Read(W(absent.c_str()), &missing, nullptr), LcOpFileStatus::eCANNOT_OPEN);
    // Without file access a URL cannot be opened.
    LcOpTkdReader local;
    std::u16string url = u"http://127.0.0.1:9/plant.tkd";
    EXPECT_EQ(local.Read(W(url.c_str()), &missing, nullptr), LcOpFileStatus::eCANNOT_OPEN);
}

TEST_F(TkdDocument, TargetIsReplacedOnlyByACompleteDocument)
{
    const Bytes old = {'o', 'l', 'd'};
    PutFile(m_path, old);

    // Nothing to write: the save fails and the old file stays.
    LcOpTkdDocument empty;
    // The document has no partition. The status differs from the eCANNOT_CREATE that a read-only
    // target gives.
    EXPECT_EQ(Save(&empty), LcOpTkdWriter::eWRITE_FAILED);
    EXPECT_EQ(TkTestFileBytes(m_path), old);
    // The target being the sole name shows that the failed save left no other file beside it.
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"plant.tkd"});

    // A read-only target is refused before anything is written.
    ASSERT_EQ(chmod(m_path.c_str(), 0444), 0);
    LcOpTkdDocument doc;
    Fill(&doc);
    EXPECT_EQ(Save(&doc), LcOpTkdWriter::eCANNOT_CREATE);
    EXPECT_EQ(TkTestFileBytes(m_path), old);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"plant.tkd"});

    ASSERT_EQ(chmod(m_path.c_str(), 0644), 0);
    // The same document that was refused above is saved here, so a refused save must leave it
    // usable.
    EXPECT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);
    EXPECT_NE(TkTestFileBytes(m_path), old);
    EXPECT_EQ(FolderNames(m_folder), std::vector<std::string>{"plant.tkd"});
}

TEST_F(TkdDocument, CancellingTheDuplicateMergeWritesNothing)
{
    class Cancelled : public LcOpDummyProgress
    {
    public:
        // Answers yes from the first time it is asked, so the save ends at the first check.
        int WasCanceled() override { return 1; }
    };
    LcOpTkdDocument doc;
    Fill(&doc);
    Cancelled cancelled;
    LcOpTkdWriter writer;
    EXPECT_EQ(writer.Save(W(m_name.c_str()), &doc, &cancelled), LcOpTkdWriter::eCANCELLED);
    // No target existed before, so an empty folder means that neither a document nor a partial
    // file was left.
    EXPECT_TRUE(FolderNames(m_folder).empty());

    EXPECT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);
}

TEST_F(TkdDocument, PasswordProtectedPartitionReadsOnlyWithThePassword)
{
    // These flags replace Fill's default, so eMAY_RESAVE is named again. Protection brings the
    // prompts, and eDISPLAY_ON_OPEN brings the call that shows the information.
    unsigned flags =
        LcOpTkdFormat::ePASSWORD_PROTECTED | LcOpTkdFormat::eDISPLAY_ON_OPEN | LcOpTkdFormat::eMAY_RESAVE;
    LcOpTkdDocument doc;
    Fill(&doc, flags, u"s3cr\u00e9t");
    ASSERT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);
    const std::string secret = "s3cr\xc3\xa9t";
    Bytes bytes = TkTestFileBytes(m_path);
    EXPECT_EQ(std::search(bytes.begin(), bytes.end(), secret.begin(), secret.end()), bytes.end());

    // A wrong answer, then the right one: the information is shown after
    // the password was accepted, and the password stays with the model.
    PasswordProgress right;
    right.m_answers = {u"guess", u"s3cr\u00e9t"};
    LcOpTkdDocument read;
    EXPECT_EQ(Load(&read, &right), 0);
    // Three calls are expected: the prompt answered "guess", the prompt answered rightly, then the
    // information. The assertion stops the test before the indexing below could run past a shorter
    // list.
    ASSERT_EQ(right.m_calls.size(), 3u);
    EXPECT_TRUE(right.m_calls[0].buffer);
    EXPECT_FALSE(right.m_calls[0].attribute);
    EXPECT_TRUE(right.m_calls[2].attribute);
    EXPECT_FALSE(right.m_calls[2].buffer);
    ASSERT_NE(read.FindPublishAttribute(), nullptr);
    EXPECT_TRUE(read.FindPublishAttribute()->GetPassword().Equal(W(u"s3cr\u00e9t")));

    // The user gives up: cancelled.
    PasswordProgress giveUp;
    // One answer and no repeat: the second prompt finds the list used up and returns 0.
    giveUp.m_answers = {u"guess"};
    LcOpTkdDocument cancelled;
    EXPECT_EQ(Load(&cancelled, &giveUp), LcOpFileStatus::eCANCELLED);
    EXPECT_EQ(cancelled.GetPartition(), nullptr);

    // Nobody to ask: the key is missing.
    LcOpTkdDocument nobody;
    EXPECT_EQ(Load(&nobody), LcOpFileStatus::eCANCELLED);
    EXPECT_EQ(nobody.GetPartition(), nullptr);

    // A prompt that keeps answering wrong is not asked for ever.
    PasswordProgress stubborn;
    stubborn.m_answers = {u"wrong"};
    // The prompt never gives up by itself, so it is the reader's own limit that ends this load.
    stubborn.m_repeat_last = 1;
    LcOpTkdDocument stubbornDoc;
    EXPECT_EQ(Load(&stubbornDoc, &stubborn), LcOpFileStatus::eCANCELLED);
    EXPECT_EQ(stubborn.m_calls.size(), (size_t)LcOpTkdReader::kMaxPasswordPrompts);
    // Not cancelled: the password was not accepted, and the progress says so.
    EXPECT_EQ(stubborn.GetErrorCode(), LcOpProgress::kPasswordErrorCode);
    // Both loads return eCANCELLED; the error code tells them apart, staying 0 where the user gave
    // up.
    EXPECT_EQ(giveUp.GetErrorCode(), 0);
}

TEST_F(TkdDocument, PublishInformationAndExpiryAreEnforced)
{
    LcOpTkdDocument doc;
    Fill(&doc, LcOpTkdFormat::eNEW | LcOpTkdFormat::eDISPLAY_ON_OPEN | LcOpTkdFormat::eEXPIRES);
    ASSERT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);

    // Replaces the reader's clock with a fixed time, so the result does not depend on the day the
    // test runs.
    class At : public LcOpTkdReader
    {
    public:
        explicit At(long now) : m_now(now) {}
        long Now() const override { return m_now; }
        long m_now;
    };
    // The expiry second itself still opens; the one after does not.
    PasswordProgress shown;
    LcOpTkdDocument onTime;
    EXPECT_EQ(At(1000).Read(W(m_name.c_str()), &onTime, &shown), 0);
    ASSERT_EQ(shown.m_calls.size(), 1u);
    EXPECT_TRUE(shown.m_calls[0].attribute);

    PasswordProgress late;
    LcOpTkdDocument expired;
    EXPECT_EQ(At(1001).Read(W(m_name.c_str()), &expired, &late), LcOpFileStatus::eCANNOT_READ);
    EXPECT_EQ(late.m_errors, std::vector<int>{LcOpTkdReader::kExpiredErrorCode});
    EXPECT_EQ(expired.GetPartition(), nullptr);
    LcOpTkdDocument silent;
    // Without a progress there is nobody to tell, but the expiry still refuses the document.
    EXPECT_EQ(At(1001).Read(W(m_name.c_str()), &silent, nullptr), LcOpFileStatus::eCANNOT_READ);

    // Declining the publish information cancels the load.
    PasswordProgress decline;
    decline.m_accept_information = 0;
    LcOpTkdDocument declined;
    // Read at 1000, when the document still opens, so the refusal can come only from the declined
    // information.
    EXPECT_EQ(At(1000).Read(W(m_name.c_str()), &declined, &decline), LcOpFileStatus::eCANCELLED);
}

TEST_F(TkdDocument, FilesThatAreNotPublishedDocumentsGiveTheirStatus)
{
    LcOpTkdDocument doc;
    // SetUp makes the folder but no file, so there is nothing to open yet.
    EXPECT_EQ(Load(&doc), LcOpFileStatus::eCANNOT_OPEN);
    PutFile(m_path, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'});
    EXPECT_EQ(Load(&doc), LcOpFileStatus::eCANNOT_READ);

    // A newer container version.
    Fill(&doc);
    ASSERT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);
    Bytes bytes = TkTestFileBytes(m_path);
    Bytes newer = bytes;
    // The three characters become "009", above the stream version 6 that the layout test reads.
    // The length stays the same, so everything after them keeps its place.
    newer[48] = '0';
    newer[49] = '0';
    newer[50] = '9';
    PutFile(m_path, newer);
    LcOpTkdDocument fromNewer;
    EXPECT_EQ(Load(&fromNewer), LcOpFileStatus::eWRONG_FORMAT);
}

// The one mapping from the chunk stream's error to the file status that a
// document load reports.
TEST(TkdReaderStatus, EachChunkStreamErrorGivesItsFileStatus)
{
    // Two rows stand out. A missing key counts as cancelled, as the password tests expect, and
    // eNO_ERROR still maps to a failure, so this mapping cannot be used to tell whether a load
    // succeeded.
    const struct
    {
        int m_error;
        int m_status;
    } cases[] = {
        {LcUChunkStream::eNO_ERROR, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eNO_FILE, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eFILE_ERROR, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eBAD_DATA, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eDIRECTORY_ERROR, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eCHUNK_ERROR, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eNEWER_VERSION, LcOpFileStatus::eWRONG_FORMAT},
        {LcUChunkStream::eBAD_HEADER, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eCANCELLED, LcOpFileStatus::eCANCELLED},
        {LcUChunkStream::eCHECKSUM_ERROR, LcOpFileStatus::eCANNOT_READ},
        {LcUChunkStream::eNO_KEY, LcOpFileStatus::eCANCELLED},
        {LcUChunkStream::eSEGMENT_ERROR, LcOpFileStatus::eNO_SEGMENT_STORE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOpTkdReader::StatusForError(c.m_error), c.m_status) << c.m_error;
}

// A cut document is damaged, whatever the cut; a damaged byte fails the
// read as damaged, or, in the two header lines that name the container's and
// the archive's versions, as damaged or of another version; a byte that the
// reader does not depend on gives back the very document, saved again byte
// for byte as it was.
TEST_F(TkdDocument, EveryTruncationAndDamagedByteGivesItsStatusWithoutHarm)
{
    LcOpTkdDocument doc;
    Fill(&doc);
    ASSERT_EQ(Save(&doc), LcOpTkdWriter::eSAVED);
    const Bytes bytes = TkTestFileBytes(m_path);
    const std::string resaved = m_folder + "/resaved.tkd";
    // One reader serves all the reads below, so anything a failed read left behind in it would
    // disturb the next ones.
    LcOpTkdReader reader;
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        LcUChunkFileBuffer file;
        // A cut at 0 leaves the buffer unassigned, which has to give the same status as a cut
        // document.
        if (cut) {
            ASSERT_TRUE(file.Assign(bytes.data(), (std::uint32_t)cut));
        }
        LcOpTkdDocument read;
        EXPECT_EQ(reader.Read(nullptr, &read, nullptr, &file), LcOpFileStatus::eCANNOT_READ)
            << "cut at " << cut;
    }
    // The container's header line and the archive's configuration line.
    auto firstLine = std::find(bytes.begin(), bytes.end(), '\n');
    ASSERT_NE(firstLine, bytes.end());
    // The position just after the second line feed. With line feeds at 10 and 25 it is 26, and
    // bytes 0 to 25 count as header. Without a second one it would be one past the size, which the
    // next assertion catches.
    const size_t headerEnd = (size_t)(std::find(firstLine + 1, bytes.end(), '\n') - bytes.begin()) + 1;
    ASSERT_LT(headerEnd, bytes.size());
    int accepted = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        Bytes damaged = bytes;
        // Flips a single bit, so the byte always changes. A digit '0' (0x30) becomes '8' (0x38),
        // which can turn a version into a higher one; hence the second status allowed in the
        // header lines.
        damaged[at] ^= 0x08;
        LcUChunkFileBuffer file;
        ASSERT_TRUE(file.Assign(damaged.data(), (std::uint32_t)damaged.size()));
        LcOpTkdDocument read;
        const int status = reader.Read(nullptr, &read, nullptr, &file);
        if (status == 0) {
            ++accepted;
            // A success must not hide a changed document: what was read is saved to a separate
            // file and compared with the undamaged bytes.
            LcOpTkdWriter writer;
            std::u16string name = Wide(resaved);
            ASSERT_EQ(writer.Save(W(name.c_str()), &read, nullptr), LcOpTkdWriter::eSAVED) << "byte " << at;
            EXPECT_EQ(TkTestFileBytes(resaved), bytes) << "byte " << at;
        } else if (!(at < headerEnd && status == LcOpFileStatus::eWRONG_FORMAT)) {
            // An expectation, not an assertion, so that one run reports each byte with a wrong
            // status.
            EXPECT_EQ(status, LcOpFileStatus::eCANNOT_READ) << "byte " << at;
        }
    }
    // Most bytes matter.
    EXPECT_LT(accepted, (int)bytes.size() / 4);
}

} // namespace
