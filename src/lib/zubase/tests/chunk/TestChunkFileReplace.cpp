// Writing a document over an existing one: a failed or cancelled write
// leaves the old document and no temporary file behind; the rename is made
// durable by syncing the folder; temporaries of killed writers are removed
// on the next write of the same target, and nothing else is.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "ChunkTestUtil.h"
#include "chunk/LcUChunkFileReplace.h"
#include "chunk/LcUProgress.h"
#include "file/FileTestUtil.h"

namespace
{

// What fsync was called on while a test watches: the inode synced, whether
// it is a folder, and (for a folder) the inode the watched path named then.
struct SyncCall
{
    ino_t m_synced;
    bool m_folder;
    ino_t m_watched;
};

std::mutex s_sync_lock;
std::string s_watched_path;
std::vector<SyncCall> s_sync_calls;

} // namespace

// Passes every fsync of the process on to the C library and notes the ones
// made while a test watches a path.
extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    {
        std::lock_guard<std::mutex> guard(s_sync_lock);
        struct stat st;
        if (!s_watched_path.empty() && ::fstat(fd, &st) == 0) {
            struct stat watched;
            ino_t now = ::lstat(s_watched_path.c_str(), &watched) == 0 ? watched.st_ino : 0;
            s_sync_calls.push_back({st.st_ino, S_ISDIR(st.st_mode), now});
        }
    }
    return real(fd);
}

namespace
{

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

namespace
{

ino_t InodeOf(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ChunkFileReplace, CommitSyncsTheFileThenTheFolderAfterTheRename)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string path = folder / "doc.tk";
    WriteText(path, "old");
    {
        std::lock_guard<std::mutex> guard(s_sync_lock);
        s_watched_path = path;
        s_sync_calls.clear();
    }
    LcUChunkFileReplace target;
    ASSERT_EQ(target.Open(path.c_str()), 1);
    ino_t temp = InodeOf(target.GetTempPath());
    const std::uint8_t data[] = {'n', 'e', 'w'};
    ASSERT_EQ(target.GetFile()->Write(data, sizeof data), 1);
    ASSERT_EQ(target.Commit(), 1);
    std::vector<SyncCall> calls;
    {
        std::lock_guard<std::mutex> guard(s_sync_lock);
        s_watched_path.clear();
        calls.swap(s_sync_calls);
    }
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(InodeOf(path), temp);
    // The temporary's contents reach the disk before the rename; the folder
    // is synced once the target names the new file.
    auto file =
        std::find_if(calls.begin(), calls.end(), [&](const SyncCall &c) { return c.m_synced == temp; });
    ASSERT_NE(file, calls.end());
    EXPECT_NE(file->m_watched, temp);
    auto dir = std::find_if(file, calls.end(), [&](const SyncCall &c) {
        return c.m_folder && c.m_synced == InodeOf(folder.Path());
    });
    ASSERT_NE(dir, calls.end());
    EXPECT_EQ(dir->m_watched, temp);
}

TEST(ChunkFileReplace, LeftoversOfKilledWritersGoOnTheNextWriteOfTheirTarget)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string path = folder / "doc.tk";
    WriteText(path, "old");
    std::string prefix = std::string(".doc.tk") + LcUChunkFileReplace::kTempInfix;
    std::string outside = folder / "keep.txt";
    WriteText(outside, "keep");

    // A writer killed in the middle of its document: no destructor runs, so
    // its temporary stays, unlocked once the process is gone.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        LcUChunkFileReplace dying;
        if (!dying.Open(path.c_str()))
            _exit(2);
        const std::uint8_t half[] = {1, 2, 3};
        dying.GetFile()->Write(half, sizeof half);
        fflush(nullptr);
        std::ofstream(folder / "killed-temp") << dying.GetTempPath();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string killed = ReadFile(folder / "killed-temp");
    ASSERT_TRUE(Exists(killed));

    // A writer of the same target that is still at work.
    LcUChunkFileReplace live;
    ASSERT_EQ(live.Open(path.c_str()), 1);

    struct Planted
    {
        std::string m_name;
        enum Kind
        {
            eFILE,
            eLINK,
            eFOLDER,
            eFIFO,
            eOTHER_USER
        } m_kind;
        bool m_removed;
    };
    const std::vector<Planted> planted = {
        {prefix + "abc123", Planted::eFILE, true},
        {prefix + "ZZ09zz", Planted::eFILE, true},
        {prefix + "lnk001", Planted::eLINK, false},
        {prefix + "dir001", Planted::eFOLDER, false},
        {prefix + "fifo01", Planted::eFIFO, false},
        {prefix + "oth001", Planted::eOTHER_USER, false},
        {prefix + "abc12", Planted::eFILE, false},
        {prefix + "abc1234", Planted::eFILE, false},
        {prefix + "ab_123", Planted::eFILE, false},
        {std::string("doc.tk") + LcUChunkFileReplace::kTempInfix + "abc123", Planted::eFILE, false},
        {std::string(".doc.tkx") + LcUChunkFileReplace::kTempInfix + "abc123", Planted::eFILE, false},
        {std::string(".other.tk") + LcUChunkFileReplace::kTempInfix + "abc123", Planted::eFILE, false},
    };
    for (const Planted &p : planted) {
        std::string at = folder / p.m_name;
        switch (p.m_kind) {
        case Planted::eFILE:
            WriteText(at, "x");
            break;
        case Planted::eLINK:
            ASSERT_EQ(symlink(outside.c_str(), at.c_str()), 0);
            break;
        case Planted::eFOLDER:
            ASSERT_EQ(mkdir(at.c_str(), 0700), 0);
            break;
        case Planted::eFIFO:
            ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
            break;
        case Planted::eOTHER_USER:
            WriteText(at, "x");
            if (geteuid() == 0) {
                ASSERT_EQ(chown(at.c_str(), geteuid() + 4242, (gid_t)-1), 0);
            }
            break;
        }
    }

    LcUChunkFileReplace next;
    ASSERT_EQ(next.Open(path.c_str()), 1);
    EXPECT_FALSE(Exists(killed));
    EXPECT_TRUE(Exists(live.GetTempPath()));
    for (const Planted &p : planted) {
        if (p.m_kind == Planted::eOTHER_USER && geteuid() != 0)
            continue;
        EXPECT_EQ(Exists(folder / p.m_name), !p.m_removed) << p.m_name;
    }
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_EQ(ReadFile(path), "old");

    // Both writers still finish; the last rename wins.
    const std::uint8_t one[] = {'1'};
    const std::uint8_t two[] = {'2'};
    ASSERT_EQ(live.GetFile()->Write(one, 1), 1);
    ASSERT_EQ(next.GetFile()->Write(two, 1), 1);
    EXPECT_EQ(live.Commit(), 1);
    EXPECT_EQ(next.Commit(), 1);
    EXPECT_EQ(ReadFile(path), "2");
}
