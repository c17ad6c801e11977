// "Close File ASAP": a paged local document read through the file access
// is closed right after reading; its properties and geometry are copied
// ahead into private segment stores and page in from there, so that the
// document on disk may change or go. Without the setting, or read without
// the file access, the document stays open and pages from the file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../../../zubase/tests/LoopbackHttpServer.h"
#include "TkdTestBoxes.h"
#include "TkdTestFiles.h"
#include "document/LcOpTkdFileRef.h"
#include "document/LcOpTkdGeomPageFile.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "fragment/LcOaFragment.h"
#include "paged/ZuglGeomRef.h"
#include "progress/LcOpProgress.h"

namespace
{

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// Descriptors of this process open on path.
int OpenCount(const std::string &path)
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (dirent *e = readdir(d)) {
            char target[PATH_MAX];
            std::string link = std::string("/proc/self/fd/") + e->d_name;
            ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
            if (len > 0 && std::string(target, (size_t)len) == path)
                ++n;
        }
        closedir(d);
    }
    return n;
}

// Records how far the read got.
class FractionProgress : public LcOpProgress
{
public:
    std::vector<double> m_fractions;

    int Progress(double fraction) override
    {
        m_fractions.push_back(fraction);
        return 1;
    }
    int BeginSubOp(double, const unsigned short *) override { return 1; }
    int EndSubOp(int) override { return 1; }
    int WasCanceled() override { return 0; }
    int ProgressError(int, const unsigned short *, int) override { return 1; }
};

class TkdCloseFileAsap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The descriptors counted are the document's own: the decoding
        // threads', which a local document's first pages open while it is
        // read, stay out of them.
        LcOpTkdGeomPageFile::SetDecodeLeadingPages(0);
        TkdStartBoxClasses();
        char folder[] = "/tmp/tkd-asap-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        // The segment stores go to a private folder of this test.
        m_saved_temp = reinterpret_cast<const char16_t *>(LcUSysFile::GetOverrideTempDir());
        std::string temp = m_folder + "/temp";
        ASSERT_EQ(mkdir(temp.c_str(), 0700), 0);
        m_temp = std::u16string(temp.begin(), temp.end());
        LcUSysFile::SetOverrideTempDir(W(m_temp), 0);
    }
    void TearDown() override
    {
        LcUSysFile::SetOverrideTempDir(W(m_saved_temp), 0);
        RemoveAll(m_folder);
        TkdEndBoxClasses();
        LcOpTkdGeomPageFile::SetDecodeLeadingPages(1);
    }
    static void RemoveAll(const std::string &folder)
    {
        if (DIR *d = opendir(folder.c_str())) {
            while (dirent *e = readdir(d)) {
                std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                std::string path = folder + "/" + name;
                struct stat st;
                if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    RemoveAll(path);
                else
                    unlink(path.c_str());
            }
            closedir(d);
        }
        rmdir(folder.c_str());
    }
    std::u16string Name(const std::string &file) const
    {
        std::string path = m_folder + "/" + file;
        return std::u16string(path.begin(), path.end());
    }
    std::string Path(const std::string &file) const { return m_folder + "/" + file; }

    std::string m_folder;
    std::u16string m_temp;
    std::u16string m_saved_temp;
};

TEST_F(TkdCloseFileAsap, DocumentClosesAfterReadingAndPagesFromItsCopies)
{
    unsigned triangles = 0;
    {
        LcOpTkdDocument doc;
        ASSERT_TRUE(TkdFillBoxes(&doc, 3, 2));
        triangles = doc.GetPartition()->GetNumTris();
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(W(Name("a.tkd")), &doc, nullptr), LcOpTkdWriter::eSAVED);
    }
    const std::vector<unsigned char> bytes = TkTestFileBytes(Path("a.tkd"));

    struct Case
    {
        const char *what;
        int asap;
        int access;
        int closed;
    };
    const Case cases[] = {
        {"setting off: stays open", 0, 1, 0},
        {"without the file access: stays open", 1, 0, 0},
        {"setting on: closed after reading", 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LcUFileURL access;
        LcOpTkdDocument read;
        FractionProgress progress;
        {
            LcOpTkdReader reader;
            reader.SetReadSettings(0);
            reader.EditSettings().m_close_file_asap = c.asap;
            if (c.access)
                reader.SetFileURL(&access);
            ASSERT_EQ(reader.Read(W(Name("a.tkd")), &read, &progress), 0);
        }
        ASSERT_NE(read.GetFileRef(), nullptr);
        ASSERT_NE(read.GetPageFile(), nullptr);
        EXPECT_EQ(read.GetFileRef()->IsFileClosed(), c.closed);
        EXPECT_EQ(OpenCount(Path("a.tkd")), c.closed ? 0 : 1);
        // Progress only goes forward and ends at the whole.
        ASSERT_FALSE(progress.m_fractions.empty());
        for (size_t i = 1; i < progress.m_fractions.size(); ++i)
            EXPECT_GE(progress.m_fractions[i], progress.m_fractions[i - 1] - 1e-12) << i;
        EXPECT_NEAR(progress.m_fractions.back(), 1.0, 1e-9);

        if (c.closed) {
            // The file on disk may now change: nothing reads it any more.
            std::vector<unsigned char> junk(bytes.size(), 0x5A);
            PutFile(Path("a.tkd"), junk);
        }
        std::vector<LcOaFragment *> fragments;
        read.GetPartition()->GetFragments(&fragments);
        for (LcOaFragment *fragment : fragments) {
            ZuglGeomRef *ref = fragment->GetGeomRef();
            ASSERT_NE(ref, nullptr);
            EXPECT_NE(ref->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
            EXPECT_FALSE(ref->IsPageInFailed());
        }
        EXPECT_EQ(read.GetPartition()->GetNumTris(), triangles);
        read.GetPartition()->LoadAllProps();
        EXPECT_TRUE(read.GetPartition()->IsAllPropsLoaded());
        // Saved again from the copies, the document is the same file.
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(W(Name("b.tkd")), &read, nullptr), LcOpTkdWriter::eSAVED);
        EXPECT_EQ(TkTestFileBytes(Path("b.tkd")), bytes);
        read.ReleaseFile();
        PutFile(Path("a.tkd"), bytes);
    }
}

// Over HTTP the setting has no effect: the document stays open and only
// what the read needs is fetched, none of the geometry.
TEST_F(TkdCloseFileAsap, RemoteDocumentStaysOpenAndIsNotCopied)
{
    {
        LcOpTkdDocument doc;
        ASSERT_TRUE(TkdFillBoxes(&doc, 3, 2));
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(W(Name("a.tkd")), &doc, nullptr), LcOpTkdWriter::eSAVED);
    }
    const std::vector<unsigned char> bytes = TkTestFileBytes(Path("a.tkd"));
    LoopbackHttpServer server(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(server.Start());
    LcUFileURL access;
    LcOpTkdDocument read;
    LcOpTkdReader reader;
    reader.SetReadSettings(0);
    reader.EditSettings().m_close_file_asap = 1;
    reader.SetFileURL(&access);
    std::string url = server.Url();
    ASSERT_EQ(reader.Read(W(std::u16string(url.begin(), url.end())), &read, nullptr), 0);
    ASSERT_NE(read.GetFileRef(), nullptr);
    EXPECT_FALSE(read.GetFileRef()->IsFileClosed());
    EXPECT_FALSE(read.GetFileRef()->CanCloseFile());
    std::vector<LcOaFragment *> fragments;
    read.GetPartition()->GetFragments(&fragments);
    for (LcOaFragment *fragment : fragments)
        EXPECT_NE(fragment->GetGeomRef()->GetGeometry(LcUPage::eACTION_NO_PAGE_OUT), nullptr);
}

} // namespace
