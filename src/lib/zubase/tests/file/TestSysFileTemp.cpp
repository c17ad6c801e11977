// Temporary folders, names and files: private to the user, made exclusively,
// and an auto-delete clean-up that never follows a link out of its folder.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sys/stat.h>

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
    EXPECT_EQ(T(autoDelete), shared + "/Tarnwick_AutoDelete");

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
    std::string autoDelete = m_folder / "Tarnwick_AutoDelete";
    EXPECT_EQ(T(dir), autoDelete);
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
    ASSERT_EQ(mkdir((other / "Tarnwick_AutoDelete").c_str(), 0700), 0);
    WriteText(other / "Tarnwick_AutoDelete/new.txt", "x");
    std::u16string otherDir = W(other.Path());
    LcUSysFile::SetOverrideTempDir(U(otherDir.c_str()), 1);
    EXPECT_FALSE(Exists(m_folder / "Tarnwick_AutoDelete"));
    EXPECT_FALSE(Exists(other / "Tarnwick_AutoDelete"));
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
    EXPECT_EQ(T(name).rfind(m_folder / "Tarnwick_AutoDelete/lcuseg_", 0), 0u) << T(name);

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
