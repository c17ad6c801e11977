// Files the system opens by name (settings, configuration files, the log)
// are opened only when they are regular files: a FIFO in their place is
// refused at once instead of blocking the start, and a device is refused
// before anything truncates or reads it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "error/LcUError.h"
#include "file/FileTestUtil.h"
#include "file/LcUSysFile.h"
#include "platform/LcUSysFilePosix.h"

namespace
{

std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(SysFileRegular, StreamsOpenRegularFilesAsFopenDoes)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string path = folder / "settings.txt";
    std::ofstream(path) << "old";

    FILE *append = LcUSysFilePosix::OpenRegularFileStream(path.c_str(), "a");
    ASSERT_NE(append, nullptr);
    std::fputs("+more", append);
    std::fclose(append);
    EXPECT_EQ(ReadAll(path), "old+more");

    FILE *read = LcUSysFile::fopenW(U(W(path).c_str()), "rb");
    ASSERT_NE(read, nullptr);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, read), 8u);
    std::fclose(read);
    EXPECT_STREQ(text, "old+more");

    FILE *write = LcUSysFilePosix::OpenRegularFileStream(path.c_str(), "w");
    ASSERT_NE(write, nullptr);
    std::fputs("new", write);
    std::fclose(write);
    EXPECT_EQ(ReadAll(path), "new");

    std::string fresh = folder / "fresh.txt";
    FILE *made = LcUSysFilePosix::OpenRegularFileStream(fresh.c_str(), "w+");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_EQ(ReadAll(fresh), "");

    errno = 0;
    EXPECT_EQ(LcUSysFilePosix::OpenRegularFileStream((folder / "missing").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// Every mode on a FIFO (nobody at the other end) and on a device node: each
// refused with EINVAL, in a child that an alarm would end if an open
// blocked.
TEST(SysFileRegular, FifosAndDevicesAreRefusedWithoutBlocking)
{
    ASSERT_EQ(geteuid(), 0u) << "device nodes need the tests' root user";
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string fifo = folder / "log.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string device = folder / "zero";
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    for (const std::string &path : {fifo, device}) {
        for (const char *mode : {"r", "rb", "r+", "w", "wb", "a", "a+"}) {
            SCOPED_TRACE(path + " " + mode);
            int answer = RunInChildWithAlarm([&]() {
                errno = 0;
                FILE *file = LcUSysFilePosix::OpenRegularFileStream(path.c_str(), mode);
                if (file)
                    return 1;
                return errno == EINVAL ? 0 : 2;
            });
            EXPECT_EQ(answer, 0);
            int wide = RunInChildWithAlarm(
                [&]() { return LcUSysFile::fopenW(U(W(path).c_str()), mode) == nullptr ? 0 : 1; });
            EXPECT_EQ(wide, 0);
        }
    }
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The log file named by the settings is a FIFO: enabling it posts the
// warning that it cannot be opened instead of hanging.
TEST(SysFileRegular, ALogFileThatIsAFifoIsReportedNotWaitedFor)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string fifo = folder / "tarnwick.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string posted = folder / "posted.txt";
    int answer = RunInChildWithAlarm([&]() {
        static std::string s_posted;
        s_posted = posted;
        LcUError::Initialise();
        LcUError::SetHandler(
            [](int, const LcUComponent *, int, const void *, const char *text) {
                std::ofstream(s_posted, std::ios::app) << text << "\n";
                return 1;
            },
            -1, nullptr, -1);
        LcUError::SetLogFile(U(W(fifo).c_str()));
        LcUError::SetLogFileEnable(1);
        return LcUError::IsLogFileEnable() ? 0 : 3;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_NE(ReadAll(posted).find("Can't open log file \"" + fifo + "\""), std::string::npos)
        << ReadAll(posted);
}
