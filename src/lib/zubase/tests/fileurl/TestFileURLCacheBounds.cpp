// The URL cache keeps within its bounds: the parts that killed downloads
// left go at the first use of the cache folder in a process, never one that
// a live writer holds; entries older than the age limit go, then the oldest
// until the rest fit the size limit; the limits come from the settings.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AsciiWide.h"
#include "LoopbackHttpServer.h"
#include "ScopedEnv.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLCacheFile.h"
#include "platform/LcUSysFilePosix.h"
#include "registry/LcUSysRegistry.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

using basetest::Widen;

// A fixed "now" for the age tests: 2024-03-01 00:00:00 UTC.
constexpr time_t kNow = 1709251200;
constexpr int64_t kDay = 86400;

// The pid of a process that ran and has ended.
pid_t DeadPid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

void WriteBytes(const std::string &path, std::size_t size)
{
    std::ofstream(path, std::ios::binary) << std::string(size, 'c');
}

void SetModified(const std::string &path, time_t when)
{
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

bool Exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The name of the cache entry of url.
std::string Entry(const std::string &url)
{
    return std::string(LcUFileURLCacheFile::kPrefix) + LcUFileURLCacheFile::HashName(url) + "." +
           LcUFileURLCacheFile::kExtension;
}

class FileURLCacheBounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/fileurlboundsXXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        for (const auto &[name, sub] :
             {std::pair{"XDG_CACHE_HOME", "/cache"}, std::pair{"XDG_CONFIG_HOME", "/config"},
              std::pair{"TK_MACHINE_CONFIG", "/machine"}})
            m_env.push_back(std::make_unique<ScopedEnv>(name, (m_dir + sub).c_str()));
        LcUFileURL::Initialise();
        ASSERT_EQ(LcUFileURLCacheFile::CacheDir(&m_cache), 1);
    }
    void TearDown() override
    {
        LcUSysFilePosix::RemoveTree(m_dir);
        LcUFileURL::Terminate();
    }
    std::string At(const std::string &name) const { return m_cache + "/" + name; }

    std::string m_dir;
    std::string m_cache;
    // The test's own cache and settings folders, for the test's time.
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

} // namespace

TEST_F(FileURLCacheBounds, PartsOfDeadWritersGoAtTheFirstUseOfTheCacheAndLiveOnesStay)
{
    const std::string entry = Entry("http://127.0.0.1/doc.tkd");
    const std::string dead = std::to_string(DeadPid());
    const std::string self = std::to_string(getpid());

    // A part that a live writer holds: made as a download makes it, then
    // named after a dead process, so that only its lock tells it is in use.
    std::string held;
    const int heldFd = LcUFileURLCacheFile::CreatePartFile(At(entry), &held);
    ASSERT_GE(heldFd, 0);
    const std::string heldName = entry + "." + dead + "x7.part";
    ASSERT_EQ(rename(held.c_str(), At(heldName).c_str()), 0);

    struct Planted
    {
        std::string m_name;
        enum Kind
        {
            eFILE,
            eLINK,
            eFOLDER
        } m_kind;
        bool m_removed;
    };
    const std::vector<Planted> planted = {
        {entry + "." + dead + "x12345.part", Planted::eFILE, true},
        // Its writer runs: it is between its close and its rename.
        {entry + "." + self + "x12345.part", Planted::eFILE, false},
        {entry + "." + dead + "x1.part", Planted::eLINK, false},
        {entry + "." + dead + "x2.part", Planted::eFOLDER, false},
        // Names that are no part of ours.
        {entry + "." + dead + ".part", Planted::eFILE, false},
        {entry + "." + dead + "x.part", Planted::eFILE, false},
        {entry + "." + dead + "x3.part~", Planted::eFILE, false},
        {"Other" + entry + "." + dead + "x4.part", Planted::eFILE, false},
        {entry, Planted::eFILE, false},
    };
    const std::string outside = m_dir + "/outside";
    WriteBytes(outside, 3);
    for (const Planted &p : planted) {
        switch (p.m_kind) {
        case Planted::eFILE:
            WriteBytes(At(p.m_name), 10);
            break;
        case Planted::eLINK:
            ASSERT_EQ(symlink(outside.c_str(), At(p.m_name).c_str()), 0);
            break;
        case Planted::eFOLDER:
            ASSERT_EQ(mkdir(At(p.m_name).c_str(), 0700), 0);
            break;
        }
    }

    std::string path;
    ASSERT_EQ(LcUFileURLCacheFile::CachePath("http://127.0.0.1/other.tkd", &path), 1);
    EXPECT_EQ(path, At(Entry("http://127.0.0.1/other.tkd")));
    for (const Planted &p : planted)
        EXPECT_EQ(Exists(At(p.m_name)), !p.m_removed) << p.m_name;
    EXPECT_TRUE(Exists(At(heldName)));
    EXPECT_TRUE(Exists(outside));

    // Once its writer lets go, the part is a dead writer's.
    ASSERT_EQ(close(heldFd), 0);
    EXPECT_EQ(LcUFileURLCacheFile::RemoveDeadParts(m_cache), 1);
    EXPECT_FALSE(Exists(At(heldName)));
}

TEST_F(FileURLCacheBounds, APartIsLockedWhileItsWriterHoldsIt)
{
    std::string part;
    const int fd = LcUFileURLCacheFile::CreatePartFile(At(Entry("http://127.0.0.1/a.tkd")), &part);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(part.rfind(At(Entry("http://127.0.0.1/a.tkd")) + "." + std::to_string(getpid()) + "x", 0), 0u);
    const int other = open(part.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    close(fd);
    EXPECT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);
}

TEST_F(FileURLCacheBounds, TrimRemovesTooOldEntriesThenTheOldestUntilTheRestFit)
{
    // Four entries of 100 bytes, 40, 20, 5 and 1 days old, and two of equal
    // age whose names settle their order.
    struct Planted
    {
        std::string m_url;
        int64_t m_age_days;
    };
    const std::vector<Planted> entries = {
        {"http://h/40", 40}, {"http://h/20", 20}, {"http://h/5", 5}, {"http://h/1", 1}};
    struct Case
    {
        const char *m_label;
        uint64_t m_max_bytes;
        int64_t m_max_age;
        std::set<std::string> m_left;
    };
    const std::vector<Case> cases = {
        {"no bounds", 0, 0, {"http://h/40", "http://h/20", "http://h/5", "http://h/1"}},
        {"ten days", 0, 10 * kDay, {"http://h/5", "http://h/1"}},
        {"exactly twenty days stays", 0, 20 * kDay, {"http://h/20", "http://h/5", "http://h/1"}},
        {"250 bytes", 250, 0, {"http://h/5", "http://h/1"}},
        {"400 bytes fit", 400, 0, {"http://h/40", "http://h/20", "http://h/5", "http://h/1"}},
        {"age first, then size", 100, 30 * kDay, {"http://h/1"}},
        {"the newest stays however large", 10, 0, {"http://h/1"}},
    };
    const std::string part = Entry("http://h/40") + "." + std::to_string(DeadPid()) + "x1.part";
    const std::string foreign = "notes.txt";
    for (const Case &c : cases) {
        for (const Planted &e : entries) {
            WriteBytes(At(Entry(e.m_url)), 100);
            SetModified(At(Entry(e.m_url)), kNow - time_t(e.m_age_days * kDay));
        }
        // Neither counted nor removed: a part, and a file that is no entry.
        WriteBytes(At(part), 5000);
        SetModified(At(part), kNow - 100 * kDay);
        WriteBytes(At(foreign), 5000);
        SetModified(At(foreign), kNow - 100 * kDay);

        const int removed = LcUFileURLCacheFile::Trim(m_cache, c.m_max_bytes, c.m_max_age, kNow);
        EXPECT_EQ(removed, int(entries.size() - c.m_left.size())) << c.m_label;
        for (const Planted &e : entries)
            EXPECT_EQ(Exists(At(Entry(e.m_url))), c.m_left.count(e.m_url) == 1)
                << c.m_label << " " << e.m_url;
        EXPECT_TRUE(Exists(At(part))) << c.m_label;
        EXPECT_TRUE(Exists(At(foreign))) << c.m_label;
    }

    // Equal times: the name decides, so the same entry goes on every run.
    const std::string a = Entry("http://h/a"), b = Entry("http://h/b");
    for (const std::string &name : {a, b}) {
        WriteBytes(At(name), 100);
        SetModified(At(name), kNow);
    }
    ASSERT_EQ(unlink(At(Entry("http://h/1")).c_str()), 0);
    EXPECT_EQ(LcUFileURLCacheFile::Trim(m_cache, 150, 0, kNow), 1);
    EXPECT_NE(Exists(At(a)), Exists(At(b)));
    EXPECT_EQ(Exists(At(a)), a > b);
}

TEST_F(FileURLCacheBounds, TheBoundsComeFromTheSettingsAndADownloadKeepsThem)
{
    uint64_t bytes = 0;
    int64_t age = 0;
    LcUFileURLCacheFile::GetLimits(&bytes, &age);
    EXPECT_EQ(bytes, uint64_t(LcUFileURLCacheFile::kDefaultMaxSizeMB) << 20);
    EXPECT_EQ(age, LcUFileURLCacheFile::kDefaultMaxAgeDays * kDay);
    const char *section = LcUFileURLCacheFile::kSettingsSection;
    ASSERT_TRUE(
        LcUSysRegistry::SetInt32(section, LcUFileURLCacheFile::kMaxSizeSetting, 0, LcUSysRegistry::eUser));
    ASSERT_TRUE(
        LcUSysRegistry::SetInt32(section, LcUFileURLCacheFile::kMaxAgeSetting, -3, LcUSysRegistry::eUser));
    LcUFileURLCacheFile::GetLimits(&bytes, &age);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(age, 0);

    // One megabyte and a week: of three old entries of 600 kB the one too
    // old goes, then the oldest of the two left, before a document is
    // downloaded into the cache.
    ASSERT_TRUE(
        LcUSysRegistry::SetInt32(section, LcUFileURLCacheFile::kMaxSizeSetting, 1, LcUSysRegistry::eUser));
    ASSERT_TRUE(
        LcUSysRegistry::SetInt32(section, LcUFileURLCacheFile::kMaxAgeSetting, 7, LcUSysRegistry::eUser));
    const time_t now = time(nullptr);
    const std::vector<std::pair<std::string, int64_t>> old = {
        {"http://h/old", 8 * kDay}, {"http://h/older", 3 * kDay}, {"http://h/new", 2 * kDay}};
    for (const auto &[url, ageSeconds] : old) {
        WriteBytes(At(Entry(url)), 600000);
        SetModified(At(Entry(url)), now - time_t(ageSeconds));
    }
    const std::string deadPart = Entry("http://h/x") + "." + std::to_string(DeadPid()) + "x9.part";
    WriteBytes(At(deadPart), 10);

    LoopbackHttpServer server(std::string(300000, 'd'));
    ASSERT_TRUE(server.Start());
    LcUWideStringBuffer cached;
    ASSERT_TRUE(LcUFileURL::ResolveURLName(Widen(server.Url()).c_str(), &cached));
    EXPECT_EQ(LcUSysFilePosix::ToNative(cached.GetString()), At(Entry(server.Url())));
    EXPECT_FALSE(Exists(At(Entry("http://h/old"))));
    EXPECT_FALSE(Exists(At(Entry("http://h/older"))));
    EXPECT_TRUE(Exists(At(Entry("http://h/new"))));
    EXPECT_TRUE(Exists(At(Entry(server.Url()))));
    EXPECT_FALSE(Exists(At(deadPart)));
}
