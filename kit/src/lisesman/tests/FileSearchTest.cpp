// File search through the search-path lists, lock files, the per-thread
// file-name hooks and the path scanner, over real files in a folder each
// test makes.
#include <gtest/gtest.h>

#include "LcDataSourceFile.h"
#include "SessionManagerFixture.h"
#include "liobject.h"
#include "sn_notfy.h"
#include "sn_store.h"
#include "sn_strng.h"
#include "sn_utils.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{

// Each test gets its own new folder under /tmp, made after the base fixture is set up and removed
// before the base is torn down. Write and Folder take names relative to that folder and return the
// full path, while Exists and Inode take full paths.
class FileSearch : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array, and
        // m_folder is copied from it only after the call has filled in the real name.
        char pattern[] = "/tmp/kit-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // A test that stops at a failed ASSERT between a push and its pop would leave hooks on
        // this thread for the next test, so whatever depth remains is popped here.
        while (RlSessionFileHooksDepth())
            RlSessionFileHooksPop();
        std::system(("rm -rf '" + m_folder + "'").c_str());
        SessionManagerTest::TearDown();
    }
    // Creates the file or replaces its content. The stream is a temporary, so it is flushed and
    // closed before the path is returned and the code under test sees the whole text. The parent
    // folder must exist already.
    std::string Write(const std::string &relative, const std::string &text = "data")
    {
        std::string path = m_folder + "/" + relative;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Makes a single level, so a nested folder needs its parent made first.
    std::string Folder(const std::string &relative)
    {
        std::string path = m_folder + "/" + relative;
        mkdir(path.c_str(), 0700);
        return path;
    }
    static bool Exists(const std::string &path)
    {
        struct stat info
        {};
        return stat(path.c_str(), &info) == 0;
    }
    // Identifies a file independently of its name, so a test can tell a replaced file from the one
    // that was there before. The result is 0 when the path cannot be read.
    static ino_t Inode(const std::string &path)
    {
        struct stat info
        {};
        return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
    }
    std::string m_folder;
};

TEST_F(FileSearch, TryOpenOutcomes)
{
    const struct
    {
        // What exists before the call: the file itself, and a lock file beside it named after it
        // with .LCK added.
        bool file, lock;
        LtNat32 flags;
        int outcome;
        // What must hold after the call. With 0x8 | 0x20 and nothing there beforehand, the call
        // creates the file, returns a stream and leaves a lock, so all three are true. With 0x4 |
        // 0x20 and no file, the open fails and all three are false.
        bool opened, lockAfter, fileAfter;
    } cases[] = {
        {true, true, 0x20 | 0x4, RlTryLockExists, false, true, true},
        {true, false, 0x1 | 0x2, RlTryConditionFailed, false, false, true},
        {false, false, 0x1, RlTryConditionFailed, false, false, false},
        {true, false, 0x1, RlTryPassed, false, false, true},
        {false, false, 0x2, RlTryPassed, false, false, false},
        {true, false, 0x2, RlTryConditionFailed, false, false, true},
        {false, false, 0x0, RlTryOpened, false, false, false},
        {false, false, 0x20, RlTryLocked, false, true, false},
        {true, false, 0x4, RlTryOpened, true, false, true},
        {false, false, 0x4, RlTryOpenFailed, false, false, false},
        {false, false, 0x8 | 0x20, RlTryLocked, true, true, true},
        // A locked open that fails leaves no lock behind.
        {false, false, 0x4 | 0x20, RlTryOpenFailed, false, false, false},
        // Must exist with a lock: the existence test drops the lock.
        {true, false, 0x1 | 0x20, RlTryPassed, false, false, true},
    };
    // Each row works on a name of its own, because some rows leave a lock that would change the
    // outcome of a later one. The counter moves on while the path is built, so n - 1 below names
    // the same file: the first row uses case0 and case0.LCK.
    int n = 0;
    for (const auto &c : cases) {
        std::string path = m_folder + "/case" + std::to_string(n++);
        if (c.file)
            Write("case" + std::to_string(n - 1));
        if (c.lock)
            Write("case" + std::to_string(n - 1) + ".LCK");
        // The value 1 is a marker and not a stream. Rows that open nothing pass only if the call
        // overwrites it with null.
        FILE *file = reinterpret_cast<FILE *>(1);
        EXPECT_EQ(RlSessionTryOpen(path.c_str(), c.flags, &file), c.outcome)
            << "flags 0x" << std::hex << c.flags;
        EXPECT_EQ(file != nullptr, c.opened) << "flags 0x" << std::hex << c.flags;
        // The stream is closed before the lock is looked at, so the rows that expect a lock also
        // show that closing the stream does not take it away.
        if (file)
            std::fclose(file);
        EXPECT_EQ(Exists(path + ".LCK"), c.lockAfter) << "flags 0x" << std::hex << c.flags;
        EXPECT_EQ(Exists(path), c.fileAfter) << "flags 0x" << std::hex << c.flags;
    }
}

TEST_F(FileSearch, LockFilesAreRemovedOnlyByTheirMaker)
{
    std::string mine = Write("mine");
    FILE *file = nullptr;
    ASSERT_EQ(RlSessionTryOpen(mine.c_str(), 0x4 | 0x20, &file), RlTryLocked);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Exists(mine + ".LCK"));
    // The stream argument may be null, as here, where only the outcome matters.
    EXPECT_EQ(RlSessionTryOpen(mine.c_str(), 0x4 | 0x20, nullptr), RlTryLockExists)
        << "a second open is refused";
    EXPECT_EQ(RlSessionRemoveLockFile(mine.c_str(), file), 0u);
    EXPECT_FALSE(Exists(mine + ".LCK"));

    // A lock another process made stays.
    std::string theirs = Write("theirs");
    Write("theirs.LCK");
    // The status is 0 here too, although the lock stays. It does not tell whether a lock was
    // removed, so each removal in this test is followed by a look at the file.
    EXPECT_EQ(RlSessionRemoveLockFile(theirs.c_str(), nullptr), 0u);
    EXPECT_TRUE(Exists(theirs + ".LCK"));

    // A lock of ours that someone replaced is no longer ours.
    std::string replaced = Write("replaced");
    ASSERT_EQ(RlSessionTryOpen(replaced.c_str(), 0x20, nullptr), RlTryLocked);
    const ino_t before = Inode(replaced + ".LCK");
    // Keep the old inode alive so the new file cannot take its number.
    ASSERT_EQ(rename((replaced + ".LCK").c_str(), (replaced + ".old").c_str()), 0);
    Write("replaced.LCK");
    // This has to hold before the removal is tried: if the new lock had the old number, the test
    // could not tell a replaced lock from the one this process made.
    ASSERT_NE(Inode(replaced + ".LCK"), before);
    EXPECT_EQ(RlSessionRemoveLockFile(replaced.c_str(), nullptr), 0u);
    EXPECT_TRUE(Exists(replaced + ".LCK"));
}

TEST_F(FileSearch, SixteenProcessesTakeOneLock)
{
    std::string shared = Write("shared");
    // xargs runs the demo program once for each of the 16 input lines, up to 16 at a time. The
    // line itself is not passed on, since the command has no {} in it, so every process competes
    // for the same path. The macro must be a string literal to join with its neighbours.
    std::string command = "seq 16 | xargs -P16 -I{} " ZURTKIT_LOCK_DEMO " '" + shared + "'";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int counts[8] = {};
    int outcome = 0, total = 0;
    // Each process is expected to print its outcome as one number. The range checks come before
    // the count because the number is used as an index into counts. Reading stops at the first
    // text that is not a number, which would leave total below 16.
    while (std::fscanf(pipe, "%d", &outcome) == 1) {
        ASSERT_GE(outcome, 0);
        ASSERT_LT(outcome, 8);
        ++counts[outcome];
        ++total;
    }
    // The shell returns the status of xargs, the last command in the pipe, and that is not 0 if
    // any of the runs failed.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(total, 16);
    EXPECT_EQ(counts[RlTryLocked], 1);
    EXPECT_EQ(counts[RlTryLockExists], 15);
    EXPECT_TRUE(Exists(shared + ".LCK")) << "the losers' removals left the winner's lock";
}

TEST_F(FileSearch, SplitPath)
{
    const struct
    {
        // The split is at the last separator of either kind, which belongs to neither half:
        // "a/b/c.txt" gives "a/b" and "c.txt". A path that ends in a separator has no file,
        // returns 2 and keeps the separator in its directory. "/top" has an empty directory,
        // whereas "name.rla" has none at all and gives null.
        const char *path;
        LtStatus status;
        const char *directory, *file;
    } cases[] = {
        {"", 0x20000012, nullptr, nullptr},
        {"dir\\", 2, "dir\\", nullptr},
        {"a/b/", 2, "a/b/", nullptr},
        {"name.rla", 0, nullptr, "name.rla"},
        {"a/b/c.txt", 0, "a/b", "c.txt"},
        {"a\\b\\c.txt", 0, "a\\b", "c.txt"},
        {"/top", 0, "", "top"},
    };
    for (const auto &c : cases) {
        // Both start as non-null, so a null result proves that the call wrote it, even when it
        // returned an error.
        const char *directory = "x", *file = "x";
        EXPECT_EQ(RlSessionSplitPath(c.path, &directory, &file), c.status) << c.path;
        if (c.directory) {
            EXPECT_STREQ(directory, c.directory) << c.path;
        } else {
            EXPECT_EQ(directory, nullptr) << c.path;
        }
        if (c.file) {
            EXPECT_STREQ(file, c.file) << c.path;
        } else {
            EXPECT_EQ(file, nullptr) << c.path;
        }
    }
}

TEST_F(FileSearch, AddSearchPath)
{
    LtNat32 index = 99;
    EXPECT_EQ(RlSessionAddSearchPath(3, "/a", 1, &index), 0u);
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(RlSessionAddSearchPath(3, "/b", 0, &index), 0u);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(RlSessionAddSearchPath(3, "/a", 1, &index), 0u) << "already there";
    EXPECT_EQ(index, 0u);
    // The refused path takes no place in the list: the next one added gets index 2, right after
    // "/a" and "/b".
    EXPECT_EQ(RlSessionAddSearchPath(3, "/c", 2, &index), 0x20000012u) << "must be there";
    // With 4 the path names a file and its folder is what gets stored, so the list read back at
    // the end holds "/d".
    EXPECT_EQ(RlSessionAddSearchPath(3, "/d/file.txt", 4, &index), 0u);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(RlSessionAddSearchPath(3, nullptr, 1, &index), 0x20000012u);
    // The tests here use lists 0 to 4; 5 is refused with the same status as a null path.
    EXPECT_EQ(RlSessionAddSearchPath(5, "/e", 1, &index), 0x20000012u);
    // The 25 different paths get indexes 0 to 24. They go into list 4, and list 3 is read
    // afterwards to show that it did not change.
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(RlSessionAddSearchPath(4, ("/many/" + std::to_string(i)).c_str(), 1, &index), 0u);
    EXPECT_EQ(index, 24u) << "the list grows past its first ten entries";
    EXPECT_EQ(RlSessionSearchPaths(3), (std::vector<std::string>{"/a", "/b", "/d"}));
}

TEST_F(FileSearch, FindThroughTheLists)
{
    std::string archives = Folder("archives");
    std::string textures = Folder("textures");
    Write("archives/lib.rla");
    Write("textures/wood.jpg");
    // Bit 0x20000 of a request searches list 1 and bit 0x40000 searches list 2. That is why
    // wood.jpg is found with the second bit and not with the first, and why 0x60000 finds lib.rla
    // through list 1.
    ASSERT_EQ(RlSessionAddSearchPath(1, archives.c_str(), 1, nullptr), 0u);
    ASSERT_EQ(RlSessionAddSearchPath(2, textures.c_str(), 0x10001, nullptr), 0u);

    const struct
    {
        // A folder in the requested name does not prevent a match: "elsewhere/lib.rla" is found as
        // lib.rla in the archives folder.
        const char *name;
        LtNat32 flags;
        LtStatus status;
        LtNat32 how;
        std::string path;
    } cases[] = {
        {"lib.rla", 0x20000 | 0x1, 0, 0x1, archives + "/lib.rla"},
        {"elsewhere/lib.rla", 0x20000 | 0x1, 0, 0x1, archives + "/lib.rla"},
        {"wood.jpg", 0x40000 | 0x1, 0, 0x5, textures + "/wood.jpg"},
        {"wood.jpg", 0x20000 | 0x1, 2, 0, ""},
        {"lib.rla", 0x60000 | 0x1, 0, 0x1, archives + "/lib.rla"},
        {"missing.rla", 0x20000 | 0x1, 2, 0, ""},
        {"", 0x20000 | 0x1, 2, 0, ""},
    };
    for (const auto &c : cases) {
        // The three results start with values no row expects, so a failed search passes only if it
        // resets them to 0 and null.
        LtNat32 how = 77;
        FILE *file = reinterpret_cast<FILE *>(1);
        const char *path = "x";
        // Bit 0x4 is added to each request so that a found file also comes back open. The caller
        // then has to close it.
        EXPECT_EQ(RlSessionFindFile(c.name, c.flags | 0x4, &how, &file, &path), c.status) << c.name;
        EXPECT_EQ(how, c.how) << c.name;
        if (c.status == 0) {
            ASSERT_NE(file, nullptr);
            std::fclose(file);
            EXPECT_EQ(std::string(path), c.path) << c.name;
        } else {
            EXPECT_EQ(file, nullptr) << c.name;
            EXPECT_EQ(path, nullptr) << c.name;
        }
    }
}

TEST_F(FileSearch, FindAsGivenRememberAndLastResort)
{
    std::string data = Folder("data");
    std::string other = Folder("other");
    std::string given = Write("other/given.txt");
    Write("data/fallback.txt");
    ASSERT_EQ(RlSessionAddSearchPath(0, data.c_str(), 1, nullptr), 0u);

    const char *path = nullptr;
    LtNat32 how = 9;
    // The name works as given, so no list is needed to find it. Bit 0x200 then adds its folder to
    // the list the request names, list 1 for 0x20000, which was empty until now.
    EXPECT_EQ(RlSessionFindFile(given.c_str(), 0x1 | 0x200 | 0x20000, &how, nullptr, &path), 0u);
    EXPECT_EQ(how, 0u) << "found as given";
    EXPECT_EQ(std::string(path), given);
    EXPECT_EQ(RlSessionSearchPaths(1), std::vector<std::string>{other}) << "its folder is remembered";
    // With the name itself skipped and no list requested, there is nothing left to try, although
    // the file exists.
    EXPECT_EQ(RlSessionFindFile(given.c_str(), 0x1 | 0x80, &how, nullptr, &path), 2u)
        << "0x80 skips the name";

    EXPECT_EQ(RlSessionFindFile("fallback.txt", 0x1 | 0x40000, &how, nullptr, &path), 2u);
    // The file is in list 0 while the request names list 2, which is empty. Bit 0x80000000 lets
    // the search go on to list 0 after that, and the same request without it fails just above.
    EXPECT_EQ(RlSessionFindFile("fallback.txt", 0x1 | 0x40000 | 0x80000000u, &how, nullptr, &path), 0u);
    EXPECT_EQ(how, 0x5u) << "the last resort counts as a data path";
    EXPECT_EQ(std::string(path), data + "/fallback.txt");

    // Without utility flag 0x2 only the name as given is tried.
    ASSERT_EQ(RlSessionSetFlags(0x80000002u), 0u);
    EXPECT_EQ(RlSessionFindFile("fallback.txt", 0x1 | 0x10000, &how, nullptr, &path), 2u);
    EXPECT_EQ(RlSessionFindFile(given.c_str(), 0x1 | 0x10000, &how, nullptr, &path), 0u);
}

// The handler is a plain function, so it exchanges data with the test through these globals. The
// test sets the answer and clears the count before it installs the handler.
int g_askCount = 0;
std::string g_answerPath;
LtNat32 g_askNumber = 0;

int AnsweringHandler(void *, LtNat32 kind, LtNat32 number, const char *, LtData *response, const LtData *,
                     LtNat32)
{
    // Only kind 6 is counted and answered. Returning 0 for other kinds keeps unrelated messages
    // out of the count.
    if (kind != 6)
        return 0;
    ++g_askCount;
    g_askNumber = number;
    response->type = LtTypeString;
    // The response borrows the string's buffer, so g_answerPath must not change until the asker
    // has read the answer.
    response->value.str = g_answerPath.c_str();
    return 1;
}

TEST_F(FileSearch, AsksTheApplicationOnlyWithTheAskBit)
{
    g_answerPath = Write("chosen.rla");
    g_askCount = 0;
    ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(AnsweringHandler)), 0u);
    LtNat32 how = 0;
    const char *path = nullptr;
    EXPECT_EQ(RlSessionFindFile("nowhere.rla", 0x1 | 0x20000, &how, nullptr, &path), 2u);
    EXPECT_EQ(g_askCount, 0);
    // Bit 0x800 allows the question. Bit 0x200 treats the answer like a file found by name: its
    // folder, here the test folder, is added to list 1.
    EXPECT_EQ(RlSessionFindFile("nowhere.rla", 0x1 | 0x20000 | 0x800 | 0x200, &how, nullptr, &path), 0u);
    EXPECT_EQ(g_askCount, 1);
    EXPECT_EQ(g_askNumber, 109u) << "the archive list's prompt";
    EXPECT_EQ(how, 0x3u);
    EXPECT_EQ(std::string(path), g_answerPath);
    EXPECT_EQ(RlSessionSearchPaths(1), std::vector<std::string>{m_folder});
    // A request with only high bits names no list: nobody is asked.
    EXPECT_EQ(RlSessionFindFile("nowhere.rla", 0x1 | 0x800 | 0x40000000, &how, nullptr, &path), 2u);
    EXPECT_EQ(g_askCount, 1);
    RlSessionSetMessageHandler(nullptr, nullptr);
}

TEST_F(FileSearch, HooksNestAndStayOnTheirThread)
{
    // Taken before the first push, as the reference for what another thread must still see and
    // what the last pop must bring back.
    const LtFunc processOpen = LiCallBackGet(0x10012);
    ASSERT_NE(processOpen, RlSessionFileHook(0x10012));
    RlSessionFileHooksPush(0);
    RlSessionFileHooksPush(0);
    RlSessionFileHooksPop();
    EXPECT_EQ(LiCallBackGet(0x10012), RlSessionFileHook(0x10012)) << "two pushes and one pop leave them";
    EXPECT_EQ(LiCallBackGet(0x10013), RlSessionFileHook(0x10013));
    EXPECT_EQ(LiCallBackGet(0x10014), RlSessionFileHook(0x10014));
    LtFunc seenElsewhere = nullptr;
    // The join comes before the value is read, so the two threads never use the variable at the
    // same time.
    std::thread([&] { seenElsewhere = LiCallBackGet(0x10012); }).join();
    EXPECT_EQ(seenElsewhere, processOpen) << "another thread keeps the process's functions";

    // A kit open on this thread goes through the search lists.
    std::string textures = Folder("textures");
    Write("textures/bark.jpg", "bark");
    ASSERT_EQ(RlSessionAddSearchPath(0, textures.c_str(), 1, nullptr), 0u);
    // The bare name is opened through list 0. Once the hooks are popped, the same name no longer
    // opens.
    FILE *file = LiFileOpen("bark.jpg", 1);
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    // The read asks for 8 bytes and gets the 4 of "bark". The array starts as zeros, so the text
    // is terminated for the comparison.
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u);
    EXPECT_STREQ(text, "bark");
    EXPECT_EQ(LiFileClose(file), 0u);
    char *found = nullptr;
    EXPECT_EQ(LiFileSearch("as-is.txt", "/nowhere", &found, 0), 0u);
    EXPECT_STREQ(found, "as-is.txt") << "the search hook hands the name back";

    RlSessionFileHooksPop();
    EXPECT_EQ(LiCallBackGet(0x10012), processOpen) << "the second pop restores them";
    EXPECT_EQ(LiFileOpen("bark.jpg", 0x11), nullptr);

    // Utility flag 0x8 holds one push while it is set.
    ASSERT_EQ(RlSessionSetFlags(0x40000008), 0u);
    EXPECT_EQ(RlSessionFileHooksDepth(), 1u);
    ASSERT_EQ(RlSessionSetFlags(0x40000008), 0u);
    EXPECT_EQ(RlSessionFileHooksDepth(), 1u);
    ASSERT_EQ(RlSessionSetFlags(0x80000008u), 0u);
    EXPECT_EQ(RlSessionFileHooksDepth(), 0u);
    EXPECT_EQ(RlSessionGetFlags(), 3u);
}

TEST_F(FileSearch, PathScanner)
{
    const struct
    {
        const char *text;
        // Only a text that starts with two separators has a leading part: "//server/share/x" gives
        // "server" and then "share" and "x". Elsewhere a doubled separator yields no empty part,
        // so "a//b" is just "a" and "b". A quote counts only where a part begins, which leaves
        // "it's" whole.
        const char *leading;
        std::vector<std::string> parts;
    } cases[] = {
        {"a/b/c", nullptr, {"a", "b", "c"}},
        {"/a/b", nullptr, {"a", "b"}},
        {"//server/share/x", "server", {"share", "x"}},
        {"'a/b'/c", nullptr, {"a/b", "c"}},
        {"\"x/y\"", nullptr, {"x/y"}},
        {"it's/ok", nullptr, {"it's", "ok"}},
        {"a//b", nullptr, {"a", "b"}},
    };
    for (const auto &c : cases) {
        RlPathScanner scanner;
        ASSERT_EQ(RlPathScanBegin(&scanner, c.text, "/", "\"'"), 0u) << c.text;
        const char *leading = RlPathScanLeading(&scanner);
        if (c.leading) {
            EXPECT_STREQ(leading, c.leading) << c.text;
        } else {
            EXPECT_EQ(leading, nullptr) << c.text;
        }
        std::vector<std::string> parts;
        // Each part is copied before the next is asked for, so the test does not depend on how
        // long the returned pointer stays valid.
        while (const char *part = RlPathScanNext(&scanner))
            parts.push_back(part);
        EXPECT_EQ(parts, c.parts) << c.text;
        EXPECT_EQ(RlPathScanMore(&scanner), 0) << c.text;
    }
    RlPathScanner scanner;
    // Three inputs are refused with 2: an empty text, a text of 2048 characters and a set of ten
    // separators.
    EXPECT_EQ(RlPathScanBegin(&scanner, "", "/", nullptr), 2u);
    EXPECT_EQ(RlPathScanBegin(&scanner, std::string(2048, 'a').c_str(), "/", nullptr), 2u);
    EXPECT_EQ(RlPathScanBegin(&scanner, "a", "0123456789", nullptr), 2u);
    ASSERT_EQ(RlPathScanBegin(&scanner, "a/b", "/", nullptr), 0u);
    EXPECT_STREQ(RlPathScanNext(&scanner), "a");
    EXPECT_EQ(RlPathScanMore(&scanner), 1);
    RlPathScanReset(&scanner);
    EXPECT_STREQ(RlPathScanNext(&scanner), "a");
}

// A skip moves on only over bytes the file holds: one that would end past
// its end fails and leaves the position where it was, whatever its size.
TEST_F(FileSearch, StdioSkipPastTheEndFails)
{
    const std::string path = m_folder + "/skip.bin";
    FILE *out = RlStdioOpen(path.c_str(), 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RlStdioWrite("abcdef", 6, out), 0u);
    EXPECT_EQ(RlStdioClose(out), 0u);
    const struct
    {
        // The file has 6 bytes. From 2 a skip of 4 ends exactly at 6 and succeeds, while a skip of
        // 5 would reach 7, so it fails and the position stays at 2. The last row guards against
        // wrapping: 3 + 0xFFFFFFFF in 32 bits is 2, which would look like a place inside the file.
        long from;
        size_t skip;
        LtStatus status;
        long after;
    } cases[] = {{0, 0, 0, 0}, {0, 6, 0, 6},       {2, 4, 0, 6},          {2, 5, 2, 2},
                 {6, 1, 2, 6}, {0, 0x10000, 2, 0}, {3, 0xFFFFFFFFu, 2, 3}};
    // The stdio helper and the session's byte source called without
    // buffer, the object stream's default source and its file streams, and
    // the archive's file source.
    auto stdio = [](size_t n, FILE *f) { return RlStdioRead(nullptr, n, f); };
    auto source = [](size_t n, FILE *f) { return RlEntityFileSource(nullptr, static_cast<LtNat32>(n), f); };
    auto objects = [](size_t n, FILE *f) {
        return reinterpret_cast<RlObjectSourceFunc>(RlObjectCallBackGet(0x700002))(
            nullptr, static_cast<LtNat32>(n), f);
    };
    // The object stream is destroyed before this returns, yet the loop below still asks f for its
    // position and closes it. The test therefore relies on the stream leaving f open, and the same
    // goes for the archive source.
    auto objectFile = [](size_t n, FILE *f) {
        RlObjectStream *stream = RlObjectStreamCreate(kObjectStreamRead);
        LtStatus status = RlObjectStreamSetFile(stream, f, false);
        if (status == 0)
            status = RlObjectStreamSkip(stream, static_cast<LtNat32>(n));
        RlObjectStreamDestroy(stream);
        return status;
    };
    auto archive = [](size_t n, FILE *f) {
        LcDataSourceFile file(f, 1);
        return file.Read(nullptr, static_cast<LtNat32>(n));
    };
    // The unary plus turns each lambda into a plain function pointer, which works because none of
    // them captures anything. Without it the five would have five different types and could not
    // share one list. Each pairing opens the file anew, so no position carries over.
    for (const auto &c : cases)
        for (LtStatus (*skip)(size_t, FILE *) : {+stdio, +source, +objects, +objectFile, +archive}) {
            FILE *in = RlStdioOpen(path.c_str(), 1);
            ASSERT_NE(in, nullptr);
            ASSERT_EQ(RlStdioSeek(in, c.from), 0u);
            EXPECT_EQ(skip(c.skip, in), c.status) << c.from << " + " << c.skip;
            EXPECT_EQ(std::ftell(in), c.after) << c.from << " + " << c.skip;
            EXPECT_EQ(RlStdioClose(in), 0u);
        }
}

TEST_F(FileSearch, StdioHelpers)
{
    std::string path = m_folder + "/stdio.bin";
    FILE *out = RlStdioOpen(path.c_str(), 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RlStdioWrite("abcdef", 6, out), 0u);
    EXPECT_EQ(RlStdioClose(out), 0u);
    FILE *in = RlStdioOpen(path.c_str(), 1);
    ASSERT_NE(in, nullptr);
    EXPECT_NE(fcntl(fileno(in), F_GETFD) & FD_CLOEXEC, 0) << "kit files close on exec";
    char two[3] = {};
    // A null buffer skips the bytes instead of storing them, so the next read starts at "c".
    EXPECT_EQ(RlStdioRead(nullptr, 2, in), 0u);
    EXPECT_EQ(RlStdioRead(two, 2, in), 0u);
    EXPECT_STREQ(two, "cd");
    // The position is 4 of 6, so only two bytes are left for a request of three. At most those two
    // can land in the buffer, so its third byte stays 0 and still ends the text compared below.
    EXPECT_EQ(RlStdioRead(two, 3, in), 2u) << "too few bytes left";
    EXPECT_EQ(RlStdioSeek(in, 1), 0u);
    EXPECT_EQ(RlStdioRead(two, 2, in), 0u);
    EXPECT_STREQ(two, "bc");
    EXPECT_EQ(RlStdioClose(in), 0u);
    void *block = RlMemoryResize(nullptr, 16);
    ASSERT_NE(block, nullptr);
    block = RlMemoryResize(block, 64);
    ASSERT_NE(block, nullptr);
    // Resizing null allocated the block, and resizing it to 0 gives it up and returns null, so
    // there is nothing left to free.
    EXPECT_EQ(RlMemoryResize(block, 0), nullptr);
}

} // namespace

#include "LcTagIntShader.h"
#include "TestShaders.h"

namespace
{

TEST_F(FileSearch, ShaderClassAndName)
{
    LtShaderPrototype p = TestShaderDefine(0x50002, "sampled plastic", 1, {});
    LtShader shader = LiShaderCreate(0x50002, "sampled plastic");
    ASSERT_NE(shader, nullptr);
    // Starts at 9 so that the 0 expected below must have been written by the call.
    LtNat32 interfaceClass = 9;
    EXPECT_EQ(RlSessionShaderGetClass(shader, nullptr, &interfaceClass), 0x50002u);
    EXPECT_EQ(interfaceClass, 0u);
    // Without a shader the class is taken from the prototype. With neither, the class is 0 and the
    // name is null.
    EXPECT_EQ(RlSessionShaderGetClass(nullptr, p, nullptr), 0x50002u);
    EXPECT_STREQ(RlSessionShaderGetName(shader, nullptr), "sampled plastic");
    EXPECT_EQ(RlSessionShaderGetClass(nullptr, nullptr, &interfaceClass), 0u);
    EXPECT_EQ(RlSessionShaderGetName(nullptr, nullptr), nullptr);
    LiShaderDestroy(shader);
}

} // namespace

namespace
{

LtStatus WriteNew(FILE *file, void *context)
{
    return std::fputs(static_cast<const char *>(context), file) >= 0 ? 0 : 2;
}

// Writes something before it reports failure, so the test covers a replacement that breaks off
// halfway and not just one that never began. The 2 it returns is also what the caller of
// RlSessionReplaceFile gets.
LtStatus WriteThenFail(FILE *file, void *)
{
    std::fputs("half", file);
    return 2;
}

TEST_F(FileSearch, ReplaceFile)
{
    const std::string path = m_folder + "/kept.rla";
    auto read = [](const std::string &p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    ASSERT_EQ(RlSessionReplaceFile(path.c_str(), WriteNew, const_cast<char *>("first")), 0u);
    EXPECT_EQ(read(path), "first");
    EXPECT_FALSE(Exists(path + ".bak")) << "nothing to keep the first time";
    // The mode is changed between the two replacements so that the check below can tell kept
    // permissions from those a new file would normally get.
    chmod(path.c_str(), 0640);
    ASSERT_EQ(RlSessionReplaceFile(path.c_str(), WriteNew, const_cast<char *>("second")), 0u);
    EXPECT_EQ(read(path), "second");
    EXPECT_EQ(read(path + ".bak"), "first");
    struct stat info
    {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(RlSessionReplaceFile(path.c_str(), WriteThenFail, nullptr), 2u);
    EXPECT_EQ(read(path), "second") << "a failed write leaves the file";
    // A failed replacement leaves the backup alone as well: it still holds "first" and has not
    // been overwritten with "second".
    EXPECT_EQ(read(path + ".bak"), "first");
    EXPECT_EQ(RlSessionReplaceFile((m_folder + "/missing/x.rla").c_str(), WriteNew, const_cast<char *>("x")),
              2u);
    // An empty path and one that ends in a separator name no file. They have to be refused before
    // the writer runs, because WriteNew would hand its null context to fputs.
    EXPECT_EQ(RlSessionReplaceFile("", WriteNew, nullptr), 0x20000012u);
    EXPECT_EQ(RlSessionReplaceFile((m_folder + "/").c_str(), WriteNew, nullptr), 0x20000012u);
    int entries = 0;
    for (const char *name : {"kept.rla", "kept.rla.bak"})
        entries += Exists(m_folder + "/" + name);
    EXPECT_EQ(entries, 2);
    // ls -A also counts names that begin with a dot. Together with the check that both expected
    // files exist, a count of exactly 2 means nothing else was left in the folder.
    EXPECT_EQ(std::system(("test $(ls -A '" + m_folder + "' | wc -l) -eq 2").c_str()), 0)
        << "no temporary left";
}

TEST_F(FileSearch, Utf8NamesReachTheFileSystemAsMultibyte)
{
    ASSERT_EQ(RlSessionSetMultiByteLocale("C.UTF-8"), 0u);
    ASSERT_EQ(RlSessionSetTextEncoding(RlEncodingUtf8), 0u);
    // C3 A9 and C3 AF are the UTF-8 bytes of an accented e and i. Each escape ends where it should
    // because the next character, "/" or "v", is not a hex digit.
    std::string folder = Folder("caf\xC3\xA9");
    Write("caf\xC3\xA9/na\xC3\xAFve.txt", "ok");
    ASSERT_EQ(RlSessionAddSearchPath(3, folder.c_str(), 1, nullptr), 0u);
    const char *path = nullptr;
    // Bit 0x80000 requests list 3, where the accented folder was added.
    EXPECT_EQ(RlSessionFindFile("na\xC3\xAFve.txt", 0x1 | 0x80000, nullptr, nullptr, &path), 0u);
    EXPECT_EQ(std::string(path ? path : ""), folder + "/na\xC3\xAFve.txt");
    // Both settings go back before the test ends. The checks above are EXPECTs, which do not
    // return on failure, so these lines run even when one of them fails.
    RlSessionSetTextEncoding(RlEncodingNarrow);
    RlSessionSetMultiByteLocale(nullptr);
}

} // namespace

#include "FakeEntityClasses.h"
#include "SessionDrivers.h"
#include "TestCatalogue.h"

namespace
{

TEST_F(FileSearch, ImageDriversAndTheirFilter)
{
    // The kit's JPEG driver between a TIFF reader and writer and a
    // PostScript writer of the test's own; the TIFF driver is current.
    ASSERT_NE(MakeSessionDriver<0>({"lidrvtif", 0x101, ".tif"}), nullptr);
    ASSERT_NE(MakeSessionDriver<1>({"lidrvps", 0x201, ".ps"}), nullptr);
    _LtDriver *tif = LiDriverFindFromName("lidrvtif"), *jpg = LiDriverFindFromName("lidrvjpg");
    ASSERT_NE(jpg, nullptr);
    ASSERT_EQ(LiDriverSet(tif), 0u);
    TestCatalogue catalogue;
    // These texts become the titles in the filters below, one for each driver and one for the
    // combined entry.
    catalogue.Set({{404, "TIFF Files"}, {402, "JPEG Files"}, {406, "PostScript Files"}, {413, "All Images"}});
    // The argument is read in three ways: 0 is the current driver, a small number is a row of the
    // driver table and may give null, and a large value such as 4000 is returned as a pointer.
    EXPECT_EQ(RlSessionGetDriver(0), tif) << "the current driver";
    EXPECT_EQ(RlSessionGetDriver(5), jpg) << "row 5 is lidrvjpg";
    EXPECT_EQ(RlSessionGetDriver(3), nullptr) << "lidrvtga is not installed";
    EXPECT_EQ(RlSessionGetDriver(4000), reinterpret_cast<void *>(4000)) << "a handle as it is";

    // Each driver adds a title with its pattern in brackets, a bar, the pattern and another bar.
    // The driver made with 0x101 appears only in the filters for reading and the one made with
    // 0x201 only in those for writing, while the JPEG driver is in both.
    EXPECT_STREQ(RlSessionImageFilter(0x1), "TIFF Files (*.tif)|*.tif|JPEG Files (*.jpg)|*.jpg|");
    EXPECT_STREQ(RlSessionImageFilter(0x8), "JPEG Files (*.jpg)|*.jpg|PostScript Files (*.ps)|*.ps|")
        << "writing lists only drivers that write";
    EXPECT_STREQ(RlSessionImageFilter(0x8 | 0x1000), "JPEG Files (*.jpg)|*.jpg|PostScript Files (*.ps)|*.ps|")
        << "same direction: the cached filter";
    // The cached filter is for writing, so this request builds a new one despite 0x1000. Bit 0x4
    // also puts an entry in front that joins the patterns of all the drivers listed.
    EXPECT_STREQ(RlSessionImageFilter(0x4 | 0x1000),
                 "All Images|*.tif;*.jpg|TIFF Files (*.tif)|*.tif|JPEG Files (*.jpg)|*.jpg|");
    EXPECT_EQ(SessionDriver<0>().capabilityQueries, 1) << "each driver is asked once";
    EXPECT_EQ(SessionDriver<1>().capabilityQueries, 1) << "each driver is asked once";
}

} // namespace

namespace
{

// One thread opens through its hooks while the application thread adds
// search paths and changes the utility flags.
TEST_F(FileSearch, FindsOnOneThreadWhileAnotherAddsPaths)
{
    std::string textures = Folder("textures");
    Write("textures/bark.jpg", "bark");
    ASSERT_EQ(RlSessionAddSearchPath(0, textures.c_str(), 1, nullptr), 0u);
    // A plain int is enough, because only the renderer thread changes it and it is read after the
    // join.
    int opened = 0;
    std::thread renderer([&] {
        // Hooks belong to the thread that pushes them, so the push and the pop both have to happen
        // inside this thread.
        RlSessionFileHooksPush(0);
        for (int i = 0; i < 200; ++i) {
            if (FILE *f = LiFileOpen("bark.jpg", 1)) {
                ++opened;
                LiFileClose(f);
            }
        }
        RlSessionFileHooksPop();
    });
    for (int i = 0; i < 50; ++i) {
        RlSessionAddSearchPath(0, (m_folder + "/more" + std::to_string(i)).c_str(), 1, nullptr);
        // Flag 0x1 is cleared for even i and set for odd i, so it ends up set after i = 49. Flag
        // 0x2, which searching the lists depends on, is left alone, so all 200 opens must still
        // succeed.
        RlSessionSetFlags(i % 2 ? 0x40000001 : 0x80000001u);
    }
    renderer.join();
    EXPECT_EQ(opened, 200);
    EXPECT_EQ(RlSessionFileHooksDepth(), 0u) << "this thread never pushed";
}

} // namespace
