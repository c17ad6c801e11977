// Writing a document over an existing one: a failed or cancelled write
// leaves the old document and no temporary file behind; the rename is made
// durable by syncing the folder; temporaries of killed writers are removed
// on the next write in their folder (or when a document there is opened),
// and nothing else is; only a
// writable regular file is replaced, links are written through, and names
// of any allowed length can be written.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

TEST(ChunkFileReplace, LeftoversOfKilledWritersGoOnTheNextWriteInTheirFolder)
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
        // Another document's in the same folder, a shortened name's, and
        // names of no temporary.
        {std::string(".doc.tkx") + LcUChunkFileReplace::kTempInfix + "abc123", Planted::eFILE, true},
        {std::string(".other.tk") + LcUChunkFileReplace::kTempInfix + "abc123", Planted::eFILE, true},
        {LcUChunkFileReplace::TempPrefix(std::string(300, 'n')) + "abc123", Planted::eFILE, true},
        {std::string(".") + LcUChunkFileReplace::kTempInfix + "abc123", Planted::eFILE, false},
        {std::string(".other.tk") + LcUChunkFileReplace::kTempInfix + "abc123.tk", Planted::eFILE, false},
        {std::string(".other.tk.partial_abc123"), Planted::eFILE, false},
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

namespace
{

// What a replacement's target is made of before a write.
enum class TargetKind
{
    eDEVICE,
    eFIFO,
    eFOLDER,
    eREAD_ONLY,
    eLINK_TO_DEVICE,
    eLINK_LOOP,
    eDANGLING_INTO_MISSING_FOLDER
};

struct RefusedCase
{
    const char *m_label;
    TargetKind m_kind;
    int m_error;
};

// Makes the target "doc" in folder as kind says.
void MakeTarget(const ScratchFolder &folder, TargetKind kind)
{
    std::string at = folder / "doc";
    switch (kind) {
    case TargetKind::eDEVICE:
        ASSERT_EQ(mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
        break;
    case TargetKind::eFIFO:
        ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
        break;
    case TargetKind::eFOLDER:
        ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
        break;
    case TargetKind::eREAD_ONLY:
        WriteText(at, "kept");
        ASSERT_EQ(chmod(at.c_str(), 0444), 0);
        break;
    case TargetKind::eLINK_TO_DEVICE:
        ASSERT_EQ(mknod((folder / "node").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        ASSERT_EQ(symlink("node", at.c_str()), 0);
        break;
    case TargetKind::eLINK_LOOP:
        ASSERT_EQ(symlink("other", at.c_str()), 0);
        ASSERT_EQ(symlink("doc", (folder / "other").c_str()), 0);
        break;
    case TargetKind::eDANGLING_INTO_MISSING_FOLDER:
        ASSERT_EQ(symlink("missing/doc.tk", at.c_str()), 0);
        break;
    }
}

std::string Describe(const std::string &path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    std::string kind = S_ISREG(st.st_mode)    ? "file"
                       : S_ISLNK(st.st_mode)  ? "link"
                       : S_ISDIR(st.st_mode)  ? "folder"
                       : S_ISFIFO(st.st_mode) ? "fifo"
                       : S_ISCHR(st.st_mode)  ? "device"
                                              : "other";
    return kind + " " + std::to_string(st.st_mode & 07777) + " " + std::to_string(st.st_ino);
}

} // namespace

// A target that exists and is not a writable regular file is refused before
// anything is written, and stays exactly what it was.
TEST(ChunkFileReplace, RefusesTargetsThatAreNoWritableRegularFile)
{
    ASSERT_EQ(geteuid(), 0u) << "device nodes and read-only files need the tests' root user";
    const std::vector<RefusedCase> cases = {
        {"device", TargetKind::eDEVICE, EINVAL},
        {"fifo", TargetKind::eFIFO, EINVAL},
        {"folder", TargetKind::eFOLDER, EISDIR},
        {"read-only", TargetKind::eREAD_ONLY, EACCES},
        {"link to a device", TargetKind::eLINK_TO_DEVICE, EINVAL},
        {"link loop", TargetKind::eLINK_LOOP, ELOOP},
        {"dangling link into a missing folder", TargetKind::eDANGLING_INTO_MISSING_FOLDER, ENOENT},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.m_label);
        ScratchFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        MakeTarget(folder, c.m_kind);
        std::string before = Describe(folder / "doc");
        std::string nodeBefore = Describe(folder / "node");
        LcUChunkFileReplace target;
        EXPECT_EQ(target.Open((folder / "doc").c_str()), 0);
        EXPECT_EQ(target.GetError(), c.m_error);
        EXPECT_EQ(target.GetFile(), nullptr);
        EXPECT_EQ(target.Commit(), 0);
        EXPECT_EQ(Describe(folder / "doc"), before);
        EXPECT_EQ(Describe(folder / "node"), nodeBefore);
        if (c.m_kind == TargetKind::eREAD_ONLY) {
            EXPECT_EQ(ReadFile(folder / "doc"), "kept");
        }
        // Nothing but what the case made.
        int made = c.m_kind == TargetKind::eLINK_TO_DEVICE || c.m_kind == TargetKind::eLINK_LOOP ? 2 : 1;
        EXPECT_EQ(CountEntries(folder.Path()), made);
    }
}

// A symbolic link is written through: the link stays, the file it names
// gets the new document, and the temporary lives beside that file. A
// dangling link makes the file it names when that file's folder exists.
TEST(ChunkFileReplace, WritesThroughSymbolicLinks)
{
    struct LinkCase
    {
        const char *m_label;
        bool m_target_exists;
        bool m_absolute;
    };
    const std::vector<LinkCase> cases = {
        {"relative link to a document", true, false},
        {"absolute link to a document", true, true},
        {"dangling link", false, false},
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.m_label);
        ScratchFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        ASSERT_EQ(mkdir((folder / "store").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((folder / "view").c_str(), 0755), 0);
        std::string real = folder / "store/doc.tk";
        if (c.m_target_exists)
            WriteText(real, "old");
        std::string link = folder / "view/doc.tk";
        ASSERT_EQ(symlink(c.m_absolute ? real.c_str() : "../store/doc.tk", link.c_str()), 0);

        LcUChunkFileReplace target;
        ASSERT_EQ(target.Open(link.c_str()), 1);
        EXPECT_EQ(target.GetError(), 0);
        std::string tempFolder = target.GetTempPath().substr(0, target.GetTempPath().find_last_of('/'));
        struct stat tempDir, storeDir;
        ASSERT_EQ(stat(tempFolder.c_str(), &tempDir), 0);
        ASSERT_EQ(stat((folder / "store").c_str(), &storeDir), 0);
        EXPECT_EQ(tempDir.st_ino, storeDir.st_ino);
        const std::uint8_t data[] = {'n', 'e', 'w'};
        ASSERT_EQ(target.GetFile()->Write(data, sizeof data), 1);
        ASSERT_EQ(target.Commit(), 1);

        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(ReadFile(real), "new");
        EXPECT_EQ(CountEntries(folder / "store"), 1);
        EXPECT_EQ(CountEntries(folder / "view"), 1);
    }
}

// A link that another user planted in a sticky, world-writable folder is
// not followed (the system's own rule for such folders); the user's own
// link there is.
TEST(ChunkFileReplace, FollowsNoForeignLinkInAStickyWorldWritableFolder)
{
    ASSERT_EQ(geteuid(), 0u) << "handing a link to another user needs the tests' root user";
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string shared = folder / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    std::string victim = folder / "victim.tk";
    WriteText(victim, "victim");
    std::string planted = shared + "/doc.tk";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), 12345, 12345), 0);

    LcUChunkFileReplace target;
    EXPECT_EQ(target.Open(planted.c_str()), 0);
    EXPECT_EQ(target.GetError(), ELOOP);
    EXPECT_EQ(ReadFile(victim), "victim");

    ASSERT_EQ(lchown(planted.c_str(), 0, 0), 0);
    ASSERT_EQ(target.Open(planted.c_str()), 1);
    ASSERT_EQ(target.Commit(), 1);
    EXPECT_EQ(ReadFile(victim), "");
}

// A target name near the longest a folder entry may have still gets a
// temporary (its name shortened with a hash), and that temporary is known
// as a leftover once its writer is killed.
TEST(ChunkFileReplace, LongTargetNamesGetAShortenedTemporary)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    for (std::size_t length : {std::size_t(239), std::size_t(240), std::size_t(250), std::size_t(NAME_MAX)}) {
        SCOPED_TRACE(length);
        // Multi-byte letters, so that the cut falls inside one.
        std::string name;
        while (name.size() + 2 <= length)
            name += "\xC3\xA9";
        name.resize(length, 'x');
        std::string path = folder / name;
        WriteText(path, "old");

        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LcUChunkFileReplace dying;
            if (!dying.Open(path.c_str()))
                _exit(2);
            std::ofstream(folder / "killed-temp") << dying.GetTempPath();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::string killed = ReadFile(folder / "killed-temp");
        unlink((folder / "killed-temp").c_str());
        ASSERT_TRUE(Exists(killed));
        std::string killedName = killed.substr(killed.find_last_of('/') + 1);
        EXPECT_LE(killedName.size(), std::size_t(NAME_MAX));

        LcUChunkFileReplace target;
        ASSERT_EQ(target.Open(path.c_str()), 1) << std::strerror(target.GetError());
        EXPECT_FALSE(Exists(killed));
        const std::uint8_t data[] = {'n', 'e', 'w'};
        ASSERT_EQ(target.GetFile()->Write(data, sizeof data), 1);
        ASSERT_EQ(target.Commit(), 1);
        EXPECT_EQ(ReadFile(path), "new");
        EXPECT_EQ(CountEntries(folder.Path()), 1);
        unlink(path.c_str());
    }
    // Two long names that differ only after the kept part get different
    // temporaries' prefixes.
    std::string a(250, 'a'), b(250, 'a');
    b.back() = 'b';
    EXPECT_NE(LcUChunkFileReplace::TempPrefix(a), LcUChunkFileReplace::TempPrefix(b));
    EXPECT_EQ(LcUChunkFileReplace::TempPrefix("doc.tk"),
              std::string(".doc.tk") + LcUChunkFileReplace::kTempInfix);
}
