// Writing a document over an existing one: a failed or cancelled write
// leaves the old document and no temporary file behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "ChunkTestUtil.h"
#include "chunk/LcUChunkFileReplace.h"
#include "chunk/LcUProgress.h"

namespace {

class CancelAt : public LcUProgress
{
public:
    int Progress(double) override { return ++m_calls < 2; }
    int m_calls = 0;
};

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountEntries(const std::string &dir)
{
    int n = 0;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return -1;
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.'))
            ++n;
    closedir(d);
    return n;
}

} // namespace

TEST(ChunkFileReplace, FailedWriteKeepsTheOldDocument)
{
    LcUChunkStream::Initialise();
    char dirTemplate[] = "/tmp/chunkreplXXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    std::string dir = dirTemplate;
    std::string path = dir + "/doc.tk";
    std::vector<ChunkSpec> first = {{"a", MakePayload("first", 5000), 0, ""}};
    std::vector<ChunkSpec> second = {{"a", MakePayload("second", 300000), 1, "k"}};

    {
        LcUChunkFileReplace target;
        ASSERT_EQ(target.Open(path.c_str()), 1);
        ASSERT_EQ(WriteChunkDoc(target.GetFile(), first, 1, 0), 1);
        ASSERT_EQ(target.Commit(), 1);
    }
    std::string old = ReadFile(path);
    ASSERT_FALSE(old.empty());

    // Cancelled, then abandoned by the destructor.
    {
        LcUChunkFileReplace target;
        ASSERT_EQ(target.Open(path.c_str()), 1);
        CancelAt cancel;
        int error = 0;
        EXPECT_EQ(WriteChunkDoc(target.GetFile(), second, 1, 0, &error, &cancel), 0);
        EXPECT_EQ(error, LcUChunkStream::eCANCELLED);
    }
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(CountEntries(dir), 1);

    // A successful write replaces it in one step.
    {
        LcUChunkFileReplace target;
        ASSERT_EQ(target.Open(path.c_str()), 1);
        ASSERT_EQ(WriteChunkDoc(target.GetFile(), second, 1, 0), 1);
        ASSERT_EQ(target.Commit(), 1);
    }
    EXPECT_NE(ReadFile(path), old);
    EXPECT_EQ(CountEntries(dir), 1);

    // A folder that does not exist: nothing opens.
    LcUChunkFileReplace nowhere;
    EXPECT_EQ(nowhere.Open((dir + "/missing/doc.tk").c_str()), 0);
    EXPECT_EQ(nowhere.GetFile(), nullptr);
    EXPECT_EQ(nowhere.Commit(), 0);

    unlink(path.c_str());
    rmdir(dir.c_str());
    LcUChunkStream::Terminate();
}
