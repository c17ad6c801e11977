// Temporary folders, names and files: private to the user, made exclusively,
// and an auto-delete clean-up that never follows a link out of its folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <regex>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "file/FileTestUtil.h"
#include "file/LcUSysDirHandle.h"
#include "file/LcUSysFile.h"

namespace
{

void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Points the temporary folder at a scratch folder for one test; restores the
// previous override afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_saved = reinterpret_cast<const char16_t *>(LcUSysFile::GetOverrideTempDir());
        std::u16string dir = W(m_folder.Path());
        LcUSysFile::SetOverrideTempDir(U(dir.c_str()), 0);
    }
    void TearDown() override { LcUSysFile::SetOverrideTempDir(U(m_saved.c_str()), 0); }

    ScratchFolder m_folder;
    std::u16string m_saved;
};

} // namespace

TEST(SysFileTempDefault, UserTemporaryFolderIsPrivate)
{
    ScratchFolder tmp;
    const char *old = getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    std::string shared = tmp / ("tarnwick-" + std::to_string(geteuid()));
    LcUWideStringBuffer dir, autoDelete, fallback;
    int got = LcUSysFile::GetTempDir(&dir);
    int gotAuto = LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &autoDelete);
    struct stat sharedStat = {};
    int sharedFound = lstat(shared.c_str(), &sharedStat);
    // A folder of that name that others may write into is not used: this
    // process gets a private folder of its own instead.
    LcUSysFilePosix::RemoveTree(shared);
    mkdir(shared.c_str(), 0700);
    chmod(shared.c_str(), 0777);
    int gotFallback = LcUSysFile::GetTempDir(&fallback);
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");

    ASSERT_EQ(got, 1);
    EXPECT_EQ(T(dir), shared);
    ASSERT_EQ(sharedFound, 0);
    EXPECT_TRUE(S_ISDIR(sharedStat.st_mode));
    EXPECT_EQ(sharedStat.st_mode & 0777, 0700u);
    EXPECT_EQ(sharedStat.st_uid, geteuid());
    ASSERT_EQ(gotAuto, 1);
    EXPECT_EQ(T(autoDelete).rfind(shared + "/Tarnwick_AutoDelete/proc-" + std::to_string(getpid()) + "-", 0),
              0u)
        << T(autoDelete);

    ASSERT_EQ(gotFallback, 1);
    EXPECT_NE(T(fallback), shared);
    EXPECT_EQ(T(fallback).rfind(tmp.Path() + "/", 0), 0u);
    struct stat st;
    ASSERT_EQ(lstat(T(fallback).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(TempDirTest, AutoDeleteFolderIsMadeAndCleanedWithEverythingInIt)
{
    LcUWideStringBuffer dir;
    ASSERT_EQ(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &dir), 1);
    std::string autoDelete = T(dir);
    EXPECT_EQ(autoDelete.rfind(m_folder / "Tarnwick_AutoDelete/proc-", 0), 0u) << autoDelete;
    struct stat st;
    ASSERT_EQ(lstat(autoDelete.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(mkdir((autoDelete + "/a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((autoDelete + "/a/b").c_str(), 0700), 0);
    WriteText(autoDelete + "/a/b/deep.txt", "x");
    WriteText(autoDelete + "/top.txt", "x");
    chmod((autoDelete + "/a/b/deep.txt").c_str(), 0400);
    EXPECT_EQ(LcUSysFile::CleanAutoDeleteDir(), 1);
    EXPECT_FALSE(Exists(autoDelete));
}

TEST_F(TempDirTest, CleanUpRemovesLinksButNeverWhatTheyPointAt)
{
    ScratchFolder outside;
    WriteText(outside / "precious.txt", "keep me");
    ASSERT_EQ(mkdir((outside / "nested").c_str(), 0700), 0);
    WriteText(outside / "nested/also.txt", "keep me too");

    LcUWideStringBuffer dir;
    ASSERT_EQ(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &dir), 1);
    std::string autoDelete = T(dir);
    ASSERT_EQ(mkdir((autoDelete + "/inner").c_str(), 0700), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), (autoDelete + "/link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink(outside.Path().c_str(), (autoDelete + "/inner/deeper-link").c_str()), 0);
    ASSERT_EQ(symlink((outside / "precious.txt").c_str(), (autoDelete + "/link-to-file").c_str()), 0);

    EXPECT_EQ(LcUSysFile::CleanAutoDeleteDir(), 1);
    EXPECT_FALSE(Exists(autoDelete));
    EXPECT_TRUE(Exists(outside / "precious.txt"));
    EXPECT_TRUE(Exists(outside / "nested/also.txt"));
}

TEST_F(TempDirTest, AutoDeleteFolderThatIsALinkIsRefused)
{
    ScratchFolder outside;
    WriteText(outside / "precious.txt", "keep me");
    ASSERT_EQ(symlink(outside.Path().c_str(), (m_folder / "Tarnwick_AutoDelete").c_str()), 0);
    LcUWideStringBuffer dir;
    EXPECT_EQ(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &dir), 0);
    EXPECT_EQ(LcUSysFile::CleanAutoDeleteDir(), 0);
    EXPECT_TRUE(Exists(outside / "precious.txt"));
}

TEST_F(TempDirTest, OverrideWithCleanEmptiesBothAutoDeleteFolders)
{
    ScratchFolder other;
    LcUWideStringBuffer dir;
    ASSERT_EQ(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &dir), 1);
    WriteText(T(dir) + "/old.txt", "x");
    // The folder of a process that is gone: nobody holds it locked.
    ASSERT_EQ(mkdir((other / "Tarnwick_AutoDelete").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((other / "Tarnwick_AutoDelete/proc-1-abcdef").c_str(), 0700), 0);
    WriteText(other / "Tarnwick_AutoDelete/proc-1-abcdef/new.txt", "x");
    std::u16string otherDir = W(other.Path());
    LcUSysFile::SetOverrideTempDir(U(otherDir.c_str()), 1);
    EXPECT_FALSE(Exists(T(dir)));
    EXPECT_FALSE(Exists(other / "Tarnwick_AutoDelete/proc-1-abcdef"));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(LcUSysFile::GetOverrideTempDir())), otherDir);
    LcUSysFile::GetTempDir(&dir);
    EXPECT_EQ(T(dir), other.Path());
}

TEST_F(TempDirTest, TempFileNamesAreFreeAndFilesMadeExclusively)
{
    LcUWideStringBuffer name;
    ASSERT_EQ(LcUSysFile::MakeTempFileNameW(nullptr, U(u"seg"), U(u"tmp"), &name), 1);
    std::regex form(m_folder.Path() + "/seg_" + std::to_string(getpid()) + "_[0-9]+\\.tmp");
    EXPECT_TRUE(std::regex_match(T(name), form)) << T(name);
    EXPECT_FALSE(Exists(T(name)));

    ASSERT_EQ(
        LcUSysFile::MakeTempFileNameW(LcUSysFile::GetAutoDeleteDirKey(), U(u"lcuseg"), U(u"tktemp"), &name),
        1);
    LcUWideStringBuffer autoDelete;
    ASSERT_EQ(LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &autoDelete), 1);
    EXPECT_EQ(T(name).rfind(T(autoDelete) + "/lcuseg_", 0), 0u) << T(name);

    // Missing arguments or folder.
    EXPECT_EQ(LcUSysFile::MakeTempFileNameW(nullptr, nullptr, U(u"tmp"), &name), 0);
    EXPECT_EQ(LcUSysFile::MakeTempFileNameW(nullptr, U(u"seg"), nullptr, &name), 0);
    std::u16string missing = W(m_folder / "missing");
    EXPECT_EQ(LcUSysFile::MakeTempFileNameW(U(missing.c_str()), U(u"seg"), U(u"tmp"), &name), 0);
    EXPECT_EQ(T(name), "");

    ASSERT_EQ(LcUSysFile::MakeTempFileW(nullptr, U(u"TarnwickSR"), U(u"tkd"), 4096, &name), 1);
    struct stat st;
    ASSERT_EQ(lstat(T(name).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 4096);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TempDirTest, TempFilesDeletedOnCloseAndScratchFilesWithoutName)
{
    std::u16string path = W(m_folder / "work.bin");
    FILE *f =
        LcUSysFile::fopenTempFileW(U(path.c_str()), LcUSysFile::eDeleteOnClose | LcUSysFile::eSequential);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(Exists(m_folder / "work.bin"));
    ASSERT_EQ(fwrite("abc", 1, 3, f), 3u);
    rewind(f);
    char back[4] = {};
    ASSERT_EQ(fread(back, 1, 3, f), 3u);
    EXPECT_STREQ(back, "abc");
    fclose(f);

    f = LcUSysFile::fopenTempFileW(U(path.c_str()), LcUSysFile::eRandomAccess);
    ASSERT_NE(f, nullptr);
    fclose(f);
    struct stat st;
    ASSERT_EQ(lstat((m_folder / "work.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ScratchFolder tmp;
    const char *old = getenv("TMPDIR");
    std::string saved = old ? old : "";
    setenv("TMPDIR", tmp.Path().c_str(), 1);
    FILE *scratch = LcUSysFile::fopenScratchFile();
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(fwrite("xyz", 1, 3, scratch), 3u);
    fclose(scratch);
    // Nothing of it stays behind in the folder.
    std::u16string dir = W(tmp.Path());
    LcUSysDirHandle *listing = LcUSysFile::OpenDirW(U(dir.c_str()));
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->IsValid(), 0);
    LcUSysFile::CloseDir(listing);
}

namespace
{

// A process that makes its auto-delete folder and a scratch file in it,
// tells the path through a pipe and then waits until the write end of hold
// is closed. The
// pipe's read end, or -1; a child that fails closes it empty, so reading
// it never blocks for ever.
struct ScratchUser
{
    pid_t m_pid = -1;
    int m_report = -1;
};

ScratchUser StartScratchUser(const int hold[2])
{
    int report[2];
    if (pipe(report) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        close(hold[1]);
        LcUWideStringBuffer name;
        if (!LcUSysFile::MakeTempFileW(LcUSysFile::GetAutoDeleteDirKey(), U(u"lcuseg"), U(u"tktemp"), 4096,
                                       &name))
            _exit(2);
        std::string path = T(name) + "\n";
        if (write(report[1], path.data(), path.size()) != (ssize_t)path.size())
            _exit(3);
        close(report[1]);
        char byte;
        while (read(hold[0], &byte, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(report[1]);
    if (child < 0) {
        close(report[0]);
        return {};
    }
    return {child, report[0]};
}

// The first line that a child wrote to fd; fd is closed.
std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line.push_back(c);
    close(fd);
    return line;
}

} // namespace

// A process killed while it uses scratch files leaves a folder that the next
// start removes; the folder of a process that still runs is never touched.
TEST_F(TempDirTest, AKilledProcessesScratchFilesGoAtTheNextStartALiveOnesStay)
{
    int hold[2];
    ASSERT_EQ(pipe(hold), 0);
    ScratchUser killedUser = StartScratchUser(hold);
    ScratchUser liveUser = StartScratchUser(hold);
    close(hold[0]);
    ASSERT_GT(killedUser.m_pid, 0);
    ASSERT_GT(liveUser.m_pid, 0);
    pid_t killed = killedUser.m_pid, live = liveUser.m_pid;
    std::string killedFile = ReadLine(killedUser.m_report);
    std::string liveFile = ReadLine(liveUser.m_report);
    ASSERT_FALSE(killedFile.empty());
    ASSERT_FALSE(liveFile.empty());
    std::string killedFolder = killedFile.substr(0, killedFile.find_last_of('/'));
    std::string liveFolder = liveFile.substr(0, liveFile.find_last_of('/'));
    EXPECT_NE(killedFolder, liveFolder);

    ASSERT_EQ(kill(killed, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(Exists(killedFile));

    // The next start: a new process makes its own folder.
    int started = RunInChildWithAlarm([] {
        LcUWideStringBuffer dir;
        return LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &dir) ? 0 : 1;
    });
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(Exists(killedFolder));
    EXPECT_TRUE(Exists(liveFile));

    // Nor does this process's own clean-up touch the live one (it takes the
    // folder of the start above, which has ended).
    EXPECT_EQ(LcUSysFile::CleanAutoDeleteDir(), 1);
    EXPECT_TRUE(Exists(liveFile));

    close(hold[1]);
    ASSERT_EQ(waitpid(live, &status, 0), live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Once it has ended, its folder is a leftover like any other.
    EXPECT_EQ(LcUSysFilePosix::RemoveDeadProcessDirs(m_folder / "Tarnwick_AutoDelete"), 1);
    EXPECT_FALSE(Exists(liveFolder));
}

namespace
{

// The id of a process that has ended (a child already reaped).
pid_t EndedPid()
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

// Sets a file's (or, for a link, the link's own) change time days back.
void MakeOld(const std::string &path, int days)
{
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = time(nullptr) - days * 24 * 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

// Earlier versions left their scratch files straight in the temporary
// folder and its auto-delete folder, with no lock to say whether their
// process lives. The next start removes only those of exactly their names
// whose process (named in the file name) has ended, that are regular files
// of this user with no other name and unchanged for a day; a link, a
// folder, another user's file, a fresh file, a live process's file and
// every other name stay.
TEST_F(TempDirTest, AnEarlierVersionsScratchFilesOfEndedProcessesGoAtTheNextStart)
{
    const std::string dead = std::to_string(EndedPid());
    const std::string self = std::to_string(getpid());
    const std::string hash = "0123456789abcdef0123456789abcdef";
    const std::string autoDelete = m_folder / "Tarnwick_AutoDelete";
    ASSERT_EQ(mkdir(autoDelete.c_str(), 0700), 0);
    ScratchFolder elsewhere;
    const std::string target = elsewhere / "document.tkd";
    WriteText(target, "the user's document");
    MakeOld(target, 3);

    struct Planted
    {
        std::string path;
        enum Kind
        {
            eFILE,
            eFRESH_FILE,
            eLINK,
            eFOLDER,
            eOTHER_USER,
            eSECOND_NAME
        } kind;
        bool goes;
    };
    const Planted planted[] = {
        {m_folder / ("TarnwickSR" + hash + "_" + dead + "x3x77.tkremote"), Planted::eFILE, true},
        {autoDelete + "/lcuseg_" + dead + "_42.tktemp", Planted::eFILE, true},
        {autoDelete + "/lcupage_" + dead + "_43.tktemp", Planted::eFILE, true},
        {m_folder / ("lcuseg_" + dead + "_44.tktemp"), Planted::eFILE, true},
        {m_folder / ("TarnwickSR" + hash + "_" + dead + "x4x78.tkremote"), Planted::eFRESH_FILE, false},
        {m_folder / ("TarnwickSR" + hash + "_" + self + "x5x79.tkremote"), Planted::eFILE, false},
        {autoDelete + "/lcuseg_" + self + "_45.tktemp", Planted::eFILE, false},
        {m_folder / ("TarnwickSR" + hash + "_" + dead + "x6x80.tkremote"), Planted::eLINK, false},
        {autoDelete + "/lcupage_" + dead + "_46.tktemp", Planted::eLINK, false},
        {m_folder / ("TarnwickSR" + hash.substr(1) + "_" + dead + "x7x81.tkremote"), Planted::eFILE, false},
        {m_folder / ("TarnwickSR" + hash + "_" + dead + "x8.tkremote"), Planted::eFILE, false},
        {m_folder / ("lcuseg_" + dead + "_47.tktemp.keep"), Planted::eFILE, false},
        {m_folder / ("notes_" + dead + "_48.tktemp"), Planted::eFILE, false},
        {autoDelete + "/lcuseg_x" + dead + "_49.tktemp", Planted::eFILE, false},
        {autoDelete + "/lcuseg_" + dead + "_50.tktemp", Planted::eOTHER_USER, false},
        {autoDelete + "/lcupage_" + dead + "_51.tktemp", Planted::eSECOND_NAME, false},
        {autoDelete + "/lcuseg_" + dead + "_52.tktemp", Planted::eFOLDER, false},
    };
    for (const Planted &p : planted) {
        switch (p.kind) {
        case Planted::eLINK:
            ASSERT_EQ(symlink(target.c_str(), p.path.c_str()), 0);
            break;
        case Planted::eFOLDER:
            ASSERT_EQ(mkdir(p.path.c_str(), 0700), 0);
            WriteText(p.path + "/inside", "x");
            break;
        case Planted::eSECOND_NAME:
            WriteText(p.path, "scratch");
            ASSERT_EQ(link(p.path.c_str(), (p.path + ".other").c_str()), 0);
            break;
        default:
            WriteText(p.path, "scratch");
            if (p.kind == Planted::eOTHER_USER) {
                ASSERT_EQ(chown(p.path.c_str(), 12345, 12345), 0);
            }
            break;
        }
        if (p.kind != Planted::eFRESH_FILE)
            MakeOld(p.path, 2);
    }

    // The next start.
    const int started = RunInChildWithAlarm([] {
        LcUWideStringBuffer dir;
        return LcUSysFile::GetTempDir(LcUSysFile::GetAutoDeleteDirKey(), &dir) ? 0 : 1;
    });
    EXPECT_EQ(started, 0);
    for (const Planted &p : planted)
        EXPECT_EQ(Exists(p.path), !p.goes) << p.path;
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "the user's document");
    EXPECT_TRUE(Exists(autoDelete + "/lcuseg_" + dead + "_52.tktemp/inside"));
}
