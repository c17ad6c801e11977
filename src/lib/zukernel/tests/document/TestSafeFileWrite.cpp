// The document writers' replacement of a file: only a writable regular file
// (or a free name) is replaced; a device, a FIFO or a read-only document is
// refused and stays what it was; a symbolic link keeps pointing at the
// document, which becomes the new one.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chunk/LcUChunkFile.h"
#include "document/LcOpSafeFileWrite.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

// A file that cannot be opened reads as an empty text.
std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SafeFileWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the name in place, so the string is handed over as writable memory and
        // copied to the member afterwards.
        std::string pattern = LcUSysFilePosix::SystemTempDir() + "/tk-safewrite-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { LcUSysFilePosix::RemoveTree(m_folder); }

    // Writes text through LcOpSafeFileWrite; Begin's answer.
    int Save(const std::string &path, const std::string &text, int *error)
    {
        LcOpSafeFileWrite target;
        if (!target.Begin(path.c_str())) {
            *error = target.GetError();
            // A refused Begin ends the save before any byte is written, and Commit is not called.
            return 0;
        }
        *error = 0;
        int ok = target.GetFile()->Write(reinterpret_cast<const std::uint8_t *>(text.data()),
                                         (std::uint32_t)text.size());
        // Commit stands first so that it runs after a failed write too, and it is told of the
        // failure. Success needs both.
        return target.Commit(ok) && ok;
    }

    std::string m_folder;
};

} // namespace

TEST_F(SafeFileWrite, RefusesWhatIsNoWritableRegularFile)
{
    // Root can open a file whatever its permission bits say. The EACCES expected for the 0444
    // document must therefore come from a check of the mode, not from a failed open.
    ASSERT_EQ(geteuid(), 0u) << "device nodes need the tests' root user";
    std::string device = m_folder + "/null";
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    std::string fifo = m_folder + "/pipe.tkd";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    std::string locked = m_folder + "/locked.tkd";
    std::ofstream(locked) << "kept";
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    struct Case
    {
        std::string m_path;
        int m_error;
        mode_t m_type;
    };
    for (const Case &c :
         std::vector<Case>{{device, EINVAL, S_IFCHR}, {fifo, EINVAL, S_IFIFO}, {locked, EACCES, S_IFREG}}) {
        SCOPED_TRACE(c.m_path);
        int error = -1;
        EXPECT_EQ(Save(c.m_path, "new", &error), 0);
        EXPECT_EQ(error, c.m_error);
        struct stat st;
        // lstat shows what the name itself now is; a replaced device or FIFO would appear as a
        // regular file.
        ASSERT_EQ(lstat(c.m_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.m_type);
    }
    EXPECT_EQ(ReadAll(locked), "kept");
}

TEST_F(SafeFileWrite, WritesThroughALinkToTheDocument)
{
    std::string document = m_folder + "/plant.tkd";
    std::ofstream(document) << "old";
    std::string link = m_folder + "/current.tkd";
    // The relative target is resolved from the link's own folder, not from the working directory.
    ASSERT_EQ(symlink("plant.tkd", link.c_str()), 0);
    int error = -1;
    ASSERT_EQ(Save(link, "new", &error), 1);
    struct stat st;
    // stat would follow the link and report the document, so lstat is needed to see that the link
    // survived.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadAll(document), "new");
}
