// The settings store: typed reads with default write-back, user and machine
// copies, inheritance from older roots, case-blind keys, atomic files seen by
// other processes, locale-independent numbers, and damaged files.

#include <gtest/gtest.h>

#include <clocale>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <locale.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include "error/LcUError.h"
#include "file/FileTestUtil.h"
#include "platform/LcUSysFilePosix.h"
#include "registry/LcUSysRegistry.h"
#include "registry/LcUSysRegistrySectionHandle.h"
#include "registry/LcUSysRegistryStore.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "TkTestCommaLocale.h"

namespace
{

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Log()
{
    std::string log;
    LcUError::OutputLogBuffer([](const char *text, void *user) { *static_cast<std::string *>(user) += text; },
                              &log);
    return log;
}

// Points the user and machine copies at scratch folders for one test.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        Save("XDG_CONFIG_HOME", 0);
        Save("TK_MACHINE_CONFIG", 1);
        m_user = m_folder / "config/tarnwick";
        m_machine = m_folder / "machine";
        ASSERT_EQ(mkdir(m_machine.c_str(), 0755), 0);
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("TK_MACHINE_CONFIG", m_machine.c_str(), 1);
        LcUSysRegistry::Initialise();
    }

    void TearDown() override
    {
        LcUSysRegistry::Terminate();
        for (int i = 0; i < 2; ++i) {
            const char *name = i == 0 ? "XDG_CONFIG_HOME" : "TK_MACHINE_CONFIG";
            if (m_had[i])
                setenv(name, m_saved[i].c_str(), 1);
            else
                unsetenv(name);
        }
    }

    void Save(const char *name, int i)
    {
        const char *value = getenv(name);
        m_had[i] = value != nullptr;
        m_saved[i] = value ? value : "";
    }

    std::string UserFile() const { return m_user + "/settings.ini"; }
    std::string MachineFile() const { return m_machine + "/settings.ini"; }

    // Stores a value below an older root of the user copy.
    void SetOld(const char *root, const char *section, const char *name, int value)
    {
        std::string user = LcUSysRegistry::GetUserRoot(), install = LcUSysRegistry::GetInstallRoot();
        LcUSysRegistry::SetRoot(root, install.c_str());
        ASSERT_EQ(LcUSysRegistry::SetInt32(section, name, value, 1), 1);
        LcUSysRegistry::SetRoot(user.c_str(), install.c_str());
    }

    ScratchFolder m_folder;
    std::string m_user, m_machine;
    bool m_had[2] = {};
    std::string m_saved[2];
};

} // namespace

TEST_F(RegistryTest, RootsAndKeys)
{
    LcUStringBuffer out;
    LcUSysRegistry::GetBaseKey(&out);
    EXPECT_STREQ(out.GetString(), "Tarnwick\\Tarnwick\\4.0");
    EXPECT_STREQ(LcUSysRegistry::GetUserRoot(), "Software\\Tarnwick\\Tarnwick\\4.0");
    EXPECT_STREQ(LcUSysRegistry::GetInstallRoot(), "SOFTWARE\\Tarnwick\\Tarnwick\\4.0");
    LcUSysRegistry::MakeSubSection(&out, "Vistrel", "Speed");
    EXPECT_STREQ(out.GetString(), "Vistrel\\Speed");
    EXPECT_EQ(LcUSysRegistry::HasInstallRights(), 1);
}

TEST_F(RegistryTest, AbsentValueWritesDefaultBackAndLogsNoValue)
{
    LcUError::ClearLogBuffer();
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", 271828, 9), 271828);
    EXPECT_NE(ReadText(UserFile()).find("\"Acceleration\"=int:271828"), std::string::npos);
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", 5, 9), 271828);

    LcUStringBuffer text;
    LcUSysRegistry::GetString("Publish", "Password", "s3cret-token", &text, 9);
    EXPECT_STREQ(text.GetString(), "s3cret-token");
    LcUSysRegistry::GetString("Publish", "Password", "other", &text, 9);
    EXPECT_STREQ(text.GetString(), "s3cret-token");
    EXPECT_DOUBLE_EQ(LcUSysRegistry::GetFloat("Performance", "Ratio", 0.125, 9), 0.125);
    EXPECT_DOUBLE_EQ(LcUSysRegistry::GetFloat("Performance", "Ratio", 7, 9), 0.125);

    std::string log = Log();
    EXPECT_NE(log.find("RegGetI \"OpenGL\" \"Acceleration\" ="), std::string::npos) << log;
    EXPECT_NE(log.find("RegGetI \"OpenGL\" \"Acceleration\" ->"), std::string::npos) << log;
    EXPECT_NE(log.find("RegGetA \"Publish\" \"Password\" ->"), std::string::npos) << log;
    EXPECT_NE(log.find("RegGetF \"Performance\" \"Ratio\" ="), std::string::npos) << log;
    // Values never reach the log.
    EXPECT_EQ(log.find("271828"), std::string::npos) << log;
    EXPECT_EQ(log.find("s3cret-token"), std::string::npos) << log;
    EXPECT_EQ(log.find("0.125"), std::string::npos) << log;

    // A null default gives a null text and is never written.
    LcUSysRegistry::GetString("Publish", "Author", nullptr, &text, 9);
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(ReadText(UserFile()).find("Author"), std::string::npos);
    // Without the write-back bit nothing is written.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Other", 3, 1), 3);
    EXPECT_EQ(ReadText(UserFile()).find("Other"), std::string::npos);
}

TEST_F(RegistryTest, UserAndMachineCopies)
{
    // Only in the machine copy: found by a user-mode read.
    ASSERT_EQ(LcUSysRegistry::SetInt32("Acceleration", "Level", 3, 4), 1);
    EXPECT_NE(ReadText(MachineFile()).find("\"Level\"=int:3"), std::string::npos);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Acceleration", "Level", 0, 9), 3);
    // The user copy comes first.
    ASSERT_EQ(LcUSysRegistry::SetInt32("Acceleration", "Level", 7, 1), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Acceleration", "Level", 0, 9), 7);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Acceleration", "Level", 0, 4), 3);
    // Mode -1 writes both copies.
    ASSERT_EQ(LcUSysRegistry::SetInt32("Acceleration", "Both", 11, -1), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Acceleration", "Both", 0, 4), 11);
    EXPECT_NE(ReadText(UserFile()).find("\"Both\"=int:11"), std::string::npos);
}

TEST_F(RegistryTest, KeysAndNamesCompareWithoutCase)
{
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL\\Driver", "Max Texture", 2048, 9), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("opengl\\DRIVER", "max texture", 0, 9), 2048);
    EXPECT_EQ(LcUSysRegistry::GetInt32("\\OpenGL\\\\Driver\\", "MAX TEXTURE", 0, 9), 2048);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OPENGL\\driver", "MAX TEXTURE", 1024, 9), 1);
    std::string file = ReadText(UserFile());
    // One value, under the case first written.
    EXPECT_EQ(file.find("2048"), std::string::npos) << file;
    EXPECT_NE(file.find("[Software\\Tarnwick\\Tarnwick\\4.0\\OpenGL\\Driver]"), std::string::npos) << file;
    EXPECT_NE(file.find("\"Max Texture\"=int:1024"), std::string::npos) << file;
}

TEST_F(RegistryTest, InheritanceFromOlderRoots)
{
    SetOld("Software\\Tarnwick\\Tarnwick\\3.0", "OpenGL", "Stereo", 42);
    // Mode 9 ignores older roots.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Stereo", 1, 1), 1);
    // Mode 11 copies the old value into the current section and returns it.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Stereo", 1, 11), 42);
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Stereo", 1, 1), 42);

    // The roots are searched in order: the company key comes before version 3.0.
    SetOld("Software\\Tarnwick\\Tarnwick\\3.0", "OpenGL", "Order", 30);
    SetOld("Software\\Tarnwick", "OpenGL", "Order", 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Order", 0, 11), 1);

    // A machine copy of an old root is inherited into the machine copy without bit 1.
    std::string user = LcUSysRegistry::GetUserRoot(), install = LcUSysRegistry::GetInstallRoot();
    LcUSysRegistry::SetRoot(user.c_str(), "SOFTWARE\\Rayloom\\Tarnwick\\2.0");
    ASSERT_EQ(LcUSysRegistry::SetInt32("Publish", "Expires", 9, 4), 1);
    LcUSysRegistry::SetRoot(user.c_str(), install.c_str());
    EXPECT_EQ(LcUSysRegistry::GetInt32("Publish", "Expires", 0, 6), 9);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Publish", "Expires", 0, 4), 9);
}

TEST_F(RegistryTest, TypesMustMatch)
{
    ASSERT_EQ(LcUSysRegistry::SetString("OpenGL", "Number", "12", 1), 1);
    // An integer stored as a text counts as absent.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Number", 7, 1), 7);
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Flag", 5, 1), 1);
    EXPECT_EQ(LcUSysRegistry::GetBoolean("OpenGL", "Flag", 0, 1), 5);
    EXPECT_EQ(LcUSysRegistry::GetBoolean("OpenGL", "Missing", 17, 9), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Missing", 0, 1), 1);
    // A text of 2000 characters is too long to read, so it is not stored; 1999 fits.
    std::string fits(1999, 'a'), tooLong(2000, 'b');
    ASSERT_EQ(LcUSysRegistry::SetString("Texts", "Fits", fits.c_str(), 1), 1);
    EXPECT_EQ(LcUSysRegistry::SetString("Texts", "Long", tooLong.c_str(), 1), 0);
    LcUStringBuffer out;
    LcUSysRegistry::GetString("Texts", "Fits", "d", &out, 1);
    EXPECT_EQ(out.GetLength(), 1999);
    LcUSysRegistry::GetString("Texts", "Long", "d", &out, 1);
    EXPECT_STREQ(out.GetString(), "d");
    EXPECT_EQ(LcUSysRegistry::SetString("Texts", "Null", nullptr, 1), 0);
    // Wide texts travel as UTF-8.
    const unsigned short *wide = U(u"Gr\u00fc\u00dfe \u20ac");
    ASSERT_EQ(LcUSysRegistry::SetWideString("Texts", "Wide", wide, 1), 1);
    EXPECT_NE(ReadText(UserFile())
                  .find("Gr\xc3\xbc\xc3\x9f"
                        "e \xe2\x82\xac"),
              std::string::npos);
    LcUWideStringBuffer w;
    LcUSysRegistry::GetWideString("Texts", "Wide", U(u"x"), &w, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(w.GetString())), u"Gr\u00fc\u00dfe \u20ac");
}

TEST_F(RegistryTest, UnchangedValuesAreNotWritten)
{
    ASSERT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Same", 4, 9), 1);
    struct stat before, after;
    ASSERT_EQ(stat(UserFile().c_str(), &before), 0);
    EXPECT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Same", 4, 9), 1);
    EXPECT_EQ(LcUSysRegistry::SetFloat("OpenGL", "SameF", 2.5, 9), 1);
    ASSERT_EQ(stat(UserFile().c_str(), &before), 0);
    EXPECT_EQ(LcUSysRegistry::SetFloat("OpenGL", "SameF", 2.5, 9), 1);
    ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
    // Each write replaces the file, so an untouched file keeps its inode.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(LcUSysRegistry::SetInt32("OpenGL", "Same", 5, 9), 1);
    ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

// Reads reuse the parse of a file that has not changed; whatever another
// writer does to the file is still seen by the next read: a rewrite in
// place of the same size, a replacement by rename with the same size and
// modification time, a removal.
TEST_F(RegistryTest, ChangesByOtherWritersAreSeenByTheNextRead)
{
    ASSERT_EQ(mkdir((m_folder / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_user.c_str(), 0700), 0);
    const std::string header = "[Software\\Tarnwick\\Tarnwick\\4.0\\S]\n";
    // Modified an hour ago, so its parse may be kept.
    const struct timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    WriteText(UserFile(), header + "\"V\"=int:5\n");
    ASSERT_EQ(utimensat(AT_FDCWD, UserFile().c_str(), old, 0), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "V", 0, 1), 5);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "V", 0, 1), 5);

    // Rewritten in place by an editor: same file, same size, new time.
    WriteText(UserFile(), header + "\"V\"=int:6\n");
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "V", 0, 1), 6);
    ASSERT_EQ(utimensat(AT_FDCWD, UserFile().c_str(), old, 0), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "V", 0, 1), 6);

    // Replaced by another file of the same size and time.
    const std::string other = m_user + "/other.ini";
    WriteText(other, header + "\"V\"=int:7\n");
    ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), old, 0), 0);
    ASSERT_EQ(rename(other.c_str(), UserFile().c_str()), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "V", 0, 1), 7);

    // Written through the settings of another process.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
        _exit(LcUSysRegistry::SetInt32("S", "V", 8, 1) == 1 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "V", 0, 1), 8);

    ASSERT_EQ(unlink(UserFile().c_str()), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "V", 0, 1), 0);
}

TEST_F(RegistryTest, FilesAreReplacedWhole)
{
    ASSERT_EQ(LcUSysRegistry::SetString("A", "x", "1", 9), 1);
    ASSERT_EQ(LcUSysRegistry::SetString("A", "y", "2", 9), 1);
    struct stat st;
    ASSERT_EQ(stat(UserFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary files stay behind.
    const std::set<std::string> names = {"settings.ini", "settings.lock"};
    DIR *d = opendir(m_user.c_str());
    ASSERT_NE(d, nullptr);
    std::set<std::string> found;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            found.insert(e->d_name);
    closedir(d);
    EXPECT_EQ(found, names);
}

TEST_F(RegistryTest, NoInstallRightsMeansNoMachineWrites)
{
    LcUSysRegistry::Terminate();
    if (LcUSysRegistry::IsInitialised()) {
        LcUSysRegistry::Initialise();
        GTEST_SKIP() << "the settings component is held by another user";
    }
    setenv("TK_MACHINE_CONFIG", (m_folder / "no-such-folder").c_str(), 1);
    LcUSysRegistry::Initialise();
    EXPECT_EQ(LcUSysRegistry::HasInstallRights(), 0);
    // Mode 14: the default is returned, and nothing is written anywhere.
    EXPECT_EQ(LcUSysRegistry::GetInt32("Acceleration", "Preferred", 6, 14), 6);
    EXPECT_EQ(LcUSysRegistry::SetInt32("Acceleration", "Preferred", 6, 4), 0);
    struct stat st;
    EXPECT_NE(stat((m_folder / "no-such-folder").c_str(), &st), 0);
    EXPECT_NE(stat(UserFile().c_str(), &st), 0);
    // With bit 1 the user copy is still written.
    EXPECT_EQ(LcUSysRegistry::SetInt32("Acceleration", "Preferred", 6, 5), 1);
}

TEST_F(RegistryTest, FloatsAreWrittenTheSameUnderAnyLocale)
{
    char probe[16];
    double read15 = 0, readDefault = 0;
    int stored = 0;
    {
        TkTestCommaLocale comma;
        if (!comma.IsActive())
            GTEST_SKIP() << "no locale with a decimal comma is available";
        snprintf(probe, sizeof probe, "%.1f", 1.5);
        if (std::string(probe) == "1,5") {
            readDefault = LcUSysRegistry::GetFloat("Performance", "Scale", 0.25, 9);
            stored = LcUSysRegistry::SetString("Performance", "Given", "1.5", 9);
            read15 = LcUSysRegistry::GetFloat("Performance", "Given", 0, 9);
            LcUSysRegistry::SetFloat("Performance", "Set", -1234.5, 9);
        }
    }
    ASSERT_EQ(std::string(probe), "1,5") << "the locale does not use a decimal comma";
    EXPECT_EQ(stored, 1);
    EXPECT_DOUBLE_EQ(readDefault, 0.25);
    EXPECT_DOUBLE_EQ(read15, 1.5);
    std::string file = ReadText(UserFile());
    EXPECT_NE(file.find("\"Scale\"=text:\"0.2500000000000000000\""), std::string::npos) << file;
    EXPECT_NE(file.find("\"Set\"=text:\"-1234.5000000000000000000\""), std::string::npos) << file;
}

TEST_F(RegistryTest, AnotherProcessSeesWhatOneWrote)
{
    ASSERT_EQ(LcUSysRegistry::SetInt32("Shared", "FromParent", 17, 9), 1);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child reads the parent's value and answers with a value of its own.
        int seen = LcUSysRegistry::GetInt32("Shared", "FromParent", 0, 1);
        int wrote = LcUSysRegistry::SetInt32("Shared", "FromChild", seen + 1, 9);
        _exit(seen == 17 && wrote == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Shared", "FromChild", 0, 1), 18);
}

TEST_F(RegistryTest, ConcurrentWritersOfTwoProcessesLoseNothing)
{
    const int kValues = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_NE(children[c], -1);
        if (children[c] == 0) {
            int ok = 1;
            for (int i = 0; i < kValues; ++i) {
                std::string name = "P" + std::to_string(c) + "_" + std::to_string(i);
                ok &= LcUSysRegistry::SetInt32("Race", name.c_str(), i, 9);
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kValues; ++i) {
            std::string name = "P" + std::to_string(c) + "_" + std::to_string(i);
            EXPECT_EQ(LcUSysRegistry::GetInt32("Race", name.c_str(), -1, 1), i) << name;
        }
}

TEST_F(RegistryTest, DamagedFilesGiveDefaults)
{
    const std::string header = "[Software\\Tarnwick\\Tarnwick\\4.0\\S]\n";
    // Each text is a whole settings file; "Good" must read 5 where it survives
    // and the default 0 where it does not, "Bad" always the default -1.
    const struct
    {
        std::string text;
        int good;
    } cases[] = {
        {"", 0},
        {header + "\"Good\"=int:5\n\"Bad\"=int:", 5},                             // cut in a number
        {header + "\"Good\"=int:5\n\"Bad\"=text:\"abc", 5},                       // cut in a text
        {header + "\"Good\"=int:5\n\"Ba", 5},                                     // cut in a name
        {header.substr(0, 20), 0},                                                // cut in a header
        {header + "\"Bad\"=int:99999999999\n\"Good\"=int:5\n", 5},                // out of range
        {header + "\"Bad\"=int:5x\n\"Good\"=int:5\r\n", 5},                       // trailing junk, CRLF
        {header + "\"Bad\"=float:5\n\"Good\"=int:5\n", 5},                        // unknown type
        {header + "\"Bad\"=text:\"a\\q\"\n\"Good\"=int:5\n", 5},                  // unknown escape
        {header + "\"Bad\"=text:\"a\\x00b\"\n\"Good\"=int:5\n", 5},               // NUL byte
        {header + std::string("\"Good\0\"=int:7\n", 14) + "\"Good\"=int:5\n", 5}, // raw NUL
        {"\"Good\"=int:5\n", 0},                                                  // value before any key
        {std::string("\0\0\0[", 4) + "\xff\xfe\n" + header + "\"Good\"=int:5\n", 5},
        {header + std::string(100000, '"') + "\n\"Good\"=int:5\n", 5},
        {"[[[]]]\n[\n]\n" + header + "  \"Good\" = int: 5 \n", 0},
    };
    for (const auto &c : cases) {
        mkdir((m_folder / "config").c_str(), 0700);
        mkdir(m_user.c_str(), 0700);
        WriteText(UserFile(), c.text);
        EXPECT_EQ(LcUSysRegistry::GetInt32("S", "Good", 0, 1), c.good) << c.text.substr(0, 80);
        EXPECT_EQ(LcUSysRegistry::GetInt32("S", "Bad", -1, 1), -1) << c.text.substr(0, 80);
        // A damaged file can still be written to.
        EXPECT_EQ(LcUSysRegistry::SetInt32("S", "New", 1, 1), 1);
        EXPECT_EQ(LcUSysRegistry::GetInt32("S", "New", 0, 1), 1);
    }
}

namespace
{

// The warnings posted while a test watches.
std::vector<std::string> s_warnings;

int TakeWarning(int, const LcUComponent *, int, const void *, const char *text)
{
    s_warnings.push_back(text ? text : "");
    return 1;
}

// The names in folder that start with prefix.
std::vector<std::string> NamesStartingWith(const std::string &folder, const std::string &prefix)
{
    std::vector<std::string> names;
    DIR *d = opendir(folder.c_str());
    if (!d)
        return names;
    while (struct dirent *e = readdir(d))
        if (std::string(e->d_name).rfind(prefix, 0) == 0)
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

} // namespace

// Before a write replaces a file that held lines it could not read, the
// file is kept beside it as "settings.ini.damaged-<time>" and a warning
// names the copy; a sound file is replaced without either.
TEST_F(RegistryTest, ADamagedFileIsKeptAndNamedBeforeItIsReplaced)
{
    const std::string header = "[Software\\Tarnwick\\Tarnwick\\4.0\\S]\n";
    const struct
    {
        const char *label;
        std::string text;
        bool damaged;
    } cases[] = {
        {"no file", "", false},
        {"sound, with comments and blank lines", "# note\n; note\n\n" + header + "\"Good\"=int:5\n", false},
        {"cut in a number", header + "\"Good\"=int:5\n\"Bad\"=int:", true},
        {"binary bytes", std::string("\0\x01\x02\xff\n", 5) + header + "\"Good\"=int:5\n", true},
        {"value before any key", "\"Good\"=int:5\n", true},
        {"cut in a header", header.substr(0, 20), true},
    };
    LcUError::SetHandler(TakeWarning, LcUError::eWARNING, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        LcUSysFilePosix::RemoveTree(m_folder / "config");
        ASSERT_EQ(mkdir((m_folder / "config").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(m_user.c_str(), 0700), 0);
        if (!c.text.empty())
            WriteText(UserFile(), c.text);
        s_warnings.clear();
        ASSERT_EQ(LcUSysRegistry::SetInt32("S", "New", 1, 1), 1);
        EXPECT_EQ(LcUSysRegistry::GetInt32("S", "New", 0, 1), 1);
        std::vector<std::string> kept = NamesStartingWith(m_user, "settings.ini.damaged-");
        if (!c.damaged) {
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(s_warnings.empty());
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ReadText(m_user + "/" + kept[0]), c.text);
        ASSERT_EQ(s_warnings.size(), 1u);
        EXPECT_NE(s_warnings[0].find("\"" + UserFile() + "\""), std::string::npos) << s_warnings[0];
        EXPECT_NE(s_warnings[0].find("\"" + m_user + "/" + kept[0] + "\""), std::string::npos)
            << s_warnings[0];
        // The rewritten file is sound: the next write keeps nothing more.
        ASSERT_EQ(LcUSysRegistry::SetInt32("S", "New", 2, 1), 1);
        EXPECT_EQ(NamesStartingWith(m_user, "settings.ini.damaged-").size(), 1u);
        EXPECT_EQ(s_warnings.size(), 1u);
    }
    LcUError::RemoveHandler(LcUError::eWARNING, nullptr);
}

TEST_F(RegistryTest, UnreadableFileIsNotReplaced)
{
    // A folder where the file should be cannot be read; nothing replaces it.
    mkdir((m_folder / "config").c_str(), 0700);
    mkdir(m_user.c_str(), 0700);
    ASSERT_EQ(mkdir(UserFile().c_str(), 0700), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "X", 3, 9), 3);
    EXPECT_EQ(LcUSysRegistry::SetInt32("S", "X", 4, 1), 0);
    struct stat st;
    ASSERT_EQ(stat(UserFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(RegistryTest, TextsSurviveEscaping)
{
    const char *texts[] = {
        "plain", "with \"quotes\"", "back\\slash", "line\nbreak\r\ttab", "\x01\x1f\x7f", "caf\xc3\xa9",
        "",      "=int:5",          "[Section]"};
    int i = 0;
    for (const char *text : texts) {
        std::string name = "T" + std::to_string(i++) + " \"odd\" = name";
        ASSERT_EQ(LcUSysRegistry::SetString("Esc", name.c_str(), text, 1), 1);
    }
    i = 0;
    for (const char *text : texts) {
        std::string name = "T" + std::to_string(i++) + " \"odd\" = name";
        LcUStringBuffer out;
        LcUSysRegistry::GetString("Esc", name.c_str(), "default", &out, 1);
        EXPECT_STREQ(out.GetString(), text) << name;
    }
}

TEST_F(RegistryTest, KeyPathsHaveALimit)
{
    std::string longSection(600, 's');
    EXPECT_EQ(LcUSysRegistry::SetInt32(longSection.c_str(), "X", 1, 9), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32(longSection.c_str(), "X", 2, 9), 2);
    EXPECT_EQ(LcUSysRegistry::SetInt32("Ctl\nKey", "X", 1, 9), 0);
    EXPECT_EQ(LcUSysRegistry::SetInt32("S", nullptr, 1, 9), 0);
}

TEST_F(RegistryTest, OpenSectionListsEachNameOnce)
{
    ASSERT_EQ(LcUSysRegistry::SetInt32("Opts", "Alpha", 1, 1), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("Opts\\Sub1", "Inner", 1, 1), 1);
    SetOld("Software\\Tarnwick\\Tarnwick\\3.0", "Opts", "ALPHA", 2);
    SetOld("Software\\Tarnwick\\Tarnwick\\3.0", "Opts", "Beta", 2);
    SetOld("Software\\Rayloom\\Tarnwick\\2.0", "Opts", "Beta", 3);
    SetOld("Software\\Rayloom\\Tarnwick\\2.0", "Opts", "Gamma", 3);
    SetOld("Software\\Rayloom\\Tarnwick\\2.0", "Opts\\Sub2\\Deep", "X", 3);

    auto names = [](const char *section, int mode, int keys) {
        std::vector<std::string> list;
        LcUSysRegistrySectionHandle *h = LcUSysRegistry::OpenSection(section, mode, keys);
        for (; h->IsValid(); h->Next())
            list.push_back(h->GetKey());
        LcUSysRegistry::CloseSection(h);
        return list;
    };
    std::vector<std::string> all = names("Opts", 11, 0);
    std::set<std::string> folded;
    for (std::string n : all) {
        for (char &c : n)
            c = char(tolower(c));
        folded.insert(n);
    }
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(folded, (std::set<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(names("Opts", 9, 0), std::vector<std::string>{"Alpha"});
    std::vector<std::string> keys = names("Opts", 11, 1);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), (std::set<std::string>{"Sub1", "Sub2"}));
    EXPECT_TRUE(names("Nothing", 11, 0).empty());
    LcUSysRegistry::CloseSection(nullptr);
}

TEST_F(RegistryTest, ZapAndCopyKeyTrees)
{
    const std::string root = LcUSysRegistry::GetUserRoot();
    ASSERT_EQ(LcUSysRegistry::SetInt32("Tree", "a", 1, 1), 1);
    ASSERT_EQ(LcUSysRegistry::SetString("Tree\\Child", "b", "two", 1), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("Tree\\Child\\Grand", "c", 3, 1), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("TreeSibling", "d", 4, 1), 1);

    // User tree to machine tree.
    EXPECT_EQ(LcUSysRegistry::RegCopyKey(9, (root + "\\Tree").c_str(), 4,
                                         "SOFTWARE\\Tarnwick\\Tarnwick\\4.0\\Copy", 0),
              1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Copy", "a", 0, 4), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Copy\\Child\\Grand", "c", 0, 4), 3);
    LcUStringBuffer out;
    LcUSysRegistry::GetString("Copy\\Child", "b", "", &out, 4);
    EXPECT_STREQ(out.GetString(), "two");
    EXPECT_EQ(LcUSysRegistry::GetInt32("CopySibling", "d", 0, 4), 0);

    // zapFirst removes what the target held before.
    ASSERT_EQ(LcUSysRegistry::SetInt32("Copy2", "old", 1, 1), 1);
    EXPECT_EQ(
        LcUSysRegistry::RegCopyKey(9, (root + "\\Tree\\Child").c_str(), 9, (root + "\\Copy2").c_str(), 1), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Copy2", "old", 0, 1), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Copy2\\Grand", "c", 0, 1), 3);

    // Values longer than the copy buffer are left out and the copy reports it.
    std::string big(600, 'x');
    ASSERT_EQ(LcUSysRegistry::SetString("Tree", "big", big.c_str(), 1), 1);
    EXPECT_EQ(LcUSysRegistry::RegCopyKey(9, (root + "\\Tree").c_str(), 9, (root + "\\Copy3").c_str(), 0), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Copy3", "a", 0, 1), 1);

    EXPECT_EQ(LcUSysRegistry::RegCopyKey(9, (root + "\\Missing").c_str(), 9, (root + "\\X").c_str(), 0), 0);
    EXPECT_EQ(LcUSysRegistry::RegCopyKey(1, (root + "\\Tree").c_str(), 9, (root + "\\X").c_str(), 0), 0);
    EXPECT_EQ(LcUSysRegistry::RegCopyKey(9, "", 9, (root + "\\X").c_str(), 0), 0);

    EXPECT_EQ(LcUSysRegistry::RegZapKey(9, (root + "\\tree").c_str()), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Tree\\Child\\Grand", "c", 0, 1), 0);
    EXPECT_EQ(LcUSysRegistry::GetInt32("TreeSibling", "d", 0, 1), 4);
    EXPECT_EQ(LcUSysRegistry::RegZapKey(9, (root + "\\Tree").c_str()), 0);
    EXPECT_EQ(LcUSysRegistry::RegZapKey(11, (root + "\\TreeSibling").c_str()), 0);
}

TEST_F(RegistryTest, ValuesThatCannotBeReadBackAreRefused)
{
    const std::u16string wideTooLong(1000, u'\u00fc'); // 2000 bytes in UTF-8
    const std::u16string wideFits = std::u16string(999, u'\u00fc') + u"a";
    const std::string textTooLong(2000, 't');
    const struct
    {
        const char *name;
        std::function<int(const char *)> set;
        int stored;
    } cases[] = {
        {"Text", [&](const char *n) { return LcUSysRegistry::SetString("Lim", n, textTooLong.c_str(), 9); },
         0},
        {"Wide",
         [&](const char *n) { return LcUSysRegistry::SetWideString("Lim", n, U(wideTooLong.c_str()), 9); },
         0},
        {"WideFits",
         [&](const char *n) { return LcUSysRegistry::SetWideString("Lim", n, U(wideFits.c_str()), 9); }, 1},
        // Written with 19 decimals, 1e300 is a text of more than 300 characters.
        {"Float", [](const char *n) { return LcUSysRegistry::SetFloat("Lim", n, 1e300, 9); }, 0},
        {"FloatFits", [](const char *n) { return LcUSysRegistry::SetFloat("Lim", n, 1e40, 9); }, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.set(c.name), c.stored) << c.name;
        const bool inFile =
            ReadText(UserFile()).find("\"" + std::string(c.name) + "\"=") != std::string::npos;
        EXPECT_EQ(inFile, c.stored == 1) << c.name;
    }
    LcUWideStringBuffer wide;
    LcUSysRegistry::GetWideString("Lim", "WideFits", U(u"d"), &wide, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(wide.GetString())), wideFits);
    EXPECT_DOUBLE_EQ(LcUSysRegistry::GetFloat("Lim", "FloatFits", 0, 1), 1e40);
}

TEST_F(RegistryTest, DefaultsNeverReplaceAValueTheReadCannotTake)
{
    // Values of the user copy that a read treats as absent: too long, or of
    // another type. A read with write-back returns the default and leaves them.
    const std::string longText(2500, 'k');
    const std::string digits(100, '9');
    const std::string file = "[Software\\Tarnwick\\Tarnwick\\4.0\\Keep]\n"
                             "\"Long\"=text:\"" +
                             longText +
                             "\"\n"
                             "\"WideLong\"=text:\"" +
                             longText +
                             "\"\n"
                             "\"Number\"=text:\"12\"\n"
                             "\"Ratio\"=int:3\n"
                             "\"Huge\"=text:\"" +
                             digits + "\"\n";
    ASSERT_EQ(mkdir((m_folder / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_user.c_str(), 0700), 0);
    WriteText(UserFile(), file);

    LcUStringBuffer text;
    LcUSysRegistry::GetString("Keep", "Long", "default", &text, 9);
    EXPECT_STREQ(text.GetString(), "default");
    LcUWideStringBuffer wide;
    LcUSysRegistry::GetWideString("Keep", "WideLong", U(u"wide"), &wide, 9);
    EXPECT_EQ(T(wide), "wide");
    EXPECT_EQ(LcUSysRegistry::GetInt32("Keep", "Number", 7, 9), 7);
    EXPECT_DOUBLE_EQ(LcUSysRegistry::GetFloat("Keep", "Ratio", 0.5, 9), 0.5);
    EXPECT_DOUBLE_EQ(LcUSysRegistry::GetFloat("Keep", "Huge", 0.5, 9), 0.5);
    EXPECT_EQ(ReadText(UserFile()), file);

    // Each copy is judged by itself: the machine copy lacks the value and
    // receives the default, the user copy keeps its own.
    LcUSysRegistry::GetString("Keep", "Long", "default", &text, 13);
    EXPECT_EQ(ReadText(UserFile()), file);
    LcUSysRegistry::GetString("Keep", "Long", "other", &text, 4);
    EXPECT_STREQ(text.GetString(), "default");

    // A default too long to read back is returned but not written.
    const std::string longDefault(2000, 'd');
    LcUSysRegistry::GetString("Keep", "Absent", longDefault.c_str(), &text, 9);
    EXPECT_EQ(text.GetLength(), 2000);
    EXPECT_EQ(ReadText(UserFile()), file);
}

TEST_F(RegistryTest, ManyKeysAndValuesReadAndWrite)
{
    // 40,000 values in one key and 40,000 keys of one value each, then lines
    // that name a key and a value again in other cases: the later line wins.
    const int kCount = 40000;
    const std::string root = "Software\\Tarnwick\\Tarnwick\\4.0";
    std::string file = "[" + root + "\\Big]\n";
    for (int i = 0; i < kCount; ++i)
        file += "\"V" + std::to_string(i) + "\"=int:" + std::to_string(i) + "\n";
    for (int i = 0; i < kCount; ++i)
        file += "[" + root + "\\Many\\K" + std::to_string(i) + "]\n\"X\"=int:" + std::to_string(i) + "\n";
    file += "[software\\TARNWICK\\tarnwick\\4.0\\bIG]\n\"v7\"=int:-7\n";
    ASSERT_EQ(mkdir((m_folder / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_user.c_str(), 0700), 0);
    WriteText(UserFile(), file);

    // Every read and write parses the whole file.
    EXPECT_EQ(LcUSysRegistry::GetInt32("BIG", "V7", 0, 1), -7);
    ASSERT_EQ(LcUSysRegistry::SetInt32("Many\\K5", "X", 55, 1), 1);
    size_t names = 0;
    LcUSysRegistrySectionHandle *h = LcUSysRegistry::OpenSection("Big", 1, 0);
    for (; h->IsValid(); h->Next())
        ++names;
    LcUSysRegistry::CloseSection(h);
    EXPECT_EQ(names, size_t(kCount));

    // What the write left in the file.
    LcUSysRegistryStore store;
    const std::string written = ReadText(UserFile());
    store.Parse(written.data(), written.size());
    EXPECT_EQ(store.Keys().size(), size_t(kCount) + 1);
    // The later line replaced the earlier one, name and all.
    EXPECT_NE(written.find("\n\"v7\"=int:-7\n"), std::string::npos);
    EXPECT_EQ(written.find("\"V7\""), std::string::npos);
    const struct
    {
        std::string key;
        const char *name;
        int value; // -1: absent
    } reads[] = {
        {root + "\\Big", "V0", 0},         {root + "\\big", "v39999", 39999},
        {root + "\\BIG", "V7", -7},        {root + "\\Big", "V40000", -1},
        {root + "\\Many\\K123", "X", 123}, {root + "\\many\\k39999", "x", 39999},
        {root + "\\Many\\K5", "X", 55},    {root + "\\Many\\K40000", "X", -1},
        {root + "\\Many", "X", -1},
    };
    for (const auto &r : reads) {
        const LcUSysRegistryStore::Value *value = store.FindValue(r.key, r.name);
        EXPECT_EQ(value ? value->m_number : -1, r.value) << r.key << " " << r.name;
    }
    std::vector<std::string> subKeys;
    store.SubKeyNames(root + "\\MANY", &subKeys);
    EXPECT_EQ(subKeys.size(), size_t(kCount));
}

TEST_F(RegistryTest, WriteThatWouldOutgrowTheFileIsRefused)
{
    // A file a little below the read limit, of values that survive rewriting.
    const std::string value(1900, 'f');
    const size_t kRoom = 1000;
    std::string file = "[Software\\Tarnwick\\Tarnwick\\4.0\\Full]\n";
    for (int i = 0;; ++i) {
        std::string line = "\"F" + std::to_string(i) + "\"=text:\"" + value + "\"\n";
        if (file.size() + line.size() > LcUSysRegistryStore::kMaxFileSize - kRoom)
            break;
        file += line;
    }
    ASSERT_EQ(mkdir((m_folder / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_user.c_str(), 0700), 0);
    WriteText(UserFile(), file);

    // A value or a default written back would take the file past the limit:
    // refused, and the file stays as it was.
    const std::string big(1999, 'b');
    EXPECT_EQ(LcUSysRegistry::SetString("Full", "Extra", big.c_str(), 1), 0);
    LcUStringBuffer text;
    LcUSysRegistry::GetString("Full", "Absent", big.c_str(), &text, 9);
    EXPECT_EQ(text.GetLength(), 1999);
    EXPECT_TRUE(ReadText(UserFile()) == file);

    // A change that fits is still written, and the settings still read.
    EXPECT_EQ(LcUSysRegistry::SetInt32("Full", "Small", 1, 1), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Full", "Small", 0, 1), 1);
}

TEST_F(RegistryTest, FifoInPlaceOfAFileIsNotRead)
{
    // Opening a FIFO for reading would wait for a writer; it reads as an
    // unreadable file instead: defaults, no writes, the FIFO left in place.
    ASSERT_EQ(mkdir((m_folder / "config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_user.c_str(), 0700), 0);
    const struct
    {
        std::string path;
        int mode;
    } trees[] = {{UserFile(), 9}, {MachineFile(), 12}};
    for (const auto &tree : trees) {
        ASSERT_EQ(mkfifo(tree.path.c_str(), 0600), 0) << tree.path;
        EXPECT_EQ(LcUSysRegistry::GetInt32("S", "X", 3, tree.mode), 3) << tree.path;
        EXPECT_EQ(LcUSysRegistry::SetInt32("S", "X", 4, tree.mode), 0) << tree.path;
        LcUStringBuffer text;
        LcUSysRegistry::GetString("S", "T", "d", &text, tree.mode);
        EXPECT_STREQ(text.GetString(), "d");
        struct stat st;
        ASSERT_EQ(stat(tree.path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << tree.path;
        ASSERT_EQ(unlink(tree.path.c_str()), 0);
    }
    // With the machine copy a FIFO, the user copy still works.
    ASSERT_EQ(mkfifo(MachineFile().c_str(), 0600), 0);
    EXPECT_EQ(LcUSysRegistry::SetInt32("S", "X", 4, 1), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "X", 3, 9), 4);
}

namespace
{

// A layout of four values that must agree: every one is old or every one new.
void QueueLayout(LcUSysRegistry::WriteBatch *batch, int base)
{
    const char *names[] = {"Top", "Left", "Bottom", "Right"};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(batch->SetInt32("Host\\Layout", names[i], base + i), 1);
}

int ReadLayoutBase()
{
    const char *names[] = {"Top", "Left", "Bottom", "Right"};
    int base = LcUSysRegistry::GetInt32("Host\\Layout", names[0], -1, 1);
    for (int i = 1; i < 4; ++i) {
        int value = LcUSysRegistry::GetInt32("Host\\Layout", names[i], -1, 1);
        if (base == -1 ? value != -1 : value != base + i)
            return -2; // a mixed layout
    }
    return base;
}

} // namespace

TEST_F(RegistryTest, WriteBatchIsStoredByOneCommitAndReadBack)
{
    LcUSysRegistry::WriteBatch batch;
    QueueLayout(&batch, 10);
    ASSERT_EQ(batch.SetString("Host\\Layout", "Name", "left pane"), 1);
    EXPECT_EQ(batch.SetInt32("Host\\Layout", "", 1), 0);
    EXPECT_EQ(batch.SetString("Host\\Layout", "Null", nullptr), 0);
    EXPECT_EQ(batch.SetString("Host\\Layout", "Long", std::string(2000, 'x').c_str()), 0);
    EXPECT_EQ(batch.GetCount(), 5u);
    // Nothing reaches the store before the commit.
    EXPECT_EQ(ReadLayoutBase(), -1);
    ASSERT_EQ(batch.Commit(9), 1);
    EXPECT_EQ(batch.GetCount(), 0u);
    EXPECT_EQ(ReadLayoutBase(), 10);
    LcUStringBuffer name;
    LcUSysRegistry::GetString("Host\\Layout", "Name", "", &name, 1);
    EXPECT_STREQ(name.GetString(), "left pane");
    // An empty batch writes nothing and succeeds.
    EXPECT_EQ(batch.Commit(9), 1);
    // A key path too long for the store refuses the whole batch.
    QueueLayout(&batch, 50);
    ASSERT_EQ(batch.SetInt32(std::string(600, 'k').c_str(), "Top", 1), 1);
    EXPECT_EQ(batch.Commit(9), 0);
    EXPECT_EQ(ReadLayoutBase(), 10);
}

// A removal is queued in order with the writes: a section removed and
// written again in one batch holds only what came after the removal, and one
// removed last is gone with its sub-sections.
TEST_F(RegistryTest, WriteBatchRemovesSectionsInOrderWithItsWrites)
{
    ASSERT_EQ(LcUSysRegistry::SetInt32("Host\\Layout", "Stale", 1, 9), 1);
    ASSERT_EQ(LcUSysRegistry::SetInt32("Host\\Old\\Sub", "Value", 2, 9), 1);
    LcUSysRegistry::WriteBatch batch;
    EXPECT_EQ(batch.RemoveSection(nullptr), 0);
    EXPECT_EQ(batch.RemoveSection(""), 0);
    ASSERT_EQ(batch.RemoveSection("Host\\Layout"), 1);
    QueueLayout(&batch, 20);
    ASSERT_EQ(batch.SetInt32("Host\\Old\\Sub", "Value", 3), 1);
    ASSERT_EQ(batch.RemoveSection("Host\\Old"), 1);
    EXPECT_EQ(batch.GetCount(), 7u);
    // Nothing is removed before the commit.
    EXPECT_EQ(LcUSysRegistry::GetInt32("Host\\Layout", "Stale", -1, 1), 1);
    ASSERT_EQ(batch.Commit(9), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Host\\Layout", "Stale", -1, 1), -1);
    EXPECT_EQ(ReadLayoutBase(), 20);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Host\\Old\\Sub", "Value", -1, 1), -1);
}

// A program killed after any write of a save starts again with the old
// layout whole; one that finishes leaves the new layout whole. Value by
// value writes, the peer, leave a mixed layout behind.
TEST_F(RegistryTest, SaveKilledAfterAnyWriteLeavesTheOldLayoutOrTheNew)
{
    LcUSysRegistry::WriteBatch old;
    QueueLayout(&old, 100);
    ASSERT_EQ(old.Commit(9), 1);
    for (int n = 1; n <= 5; ++n) {
        pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            LcUSysRegistry::WriteBatch::SetFaultAfterWrites(n);
            LcUSysRegistry::WriteBatch batch;
            QueueLayout(&batch, 200 + n);
            int ok = batch.Commit(9);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (n <= 4) {
            EXPECT_EQ(WEXITSTATUS(status), LcUSysRegistry::WriteBatch::kFaultExitStatus) << n;
            EXPECT_EQ(ReadLayoutBase(), 100) << "killed after write " << n;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(ReadLayoutBase(), 205);
        }
    }
    // The same layout written value by value and killed after the second write.
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        LcUSysRegistry::SetInt32("Host\\Layout", "Top", 300, 9);
        LcUSysRegistry::SetInt32("Host\\Layout", "Left", 301, 9);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(ReadLayoutBase(), -2);
}

// Defaults held back during a start-up: read, listed and kept first as
// written ones would be, and on disk only once the outermost deferral ends,
// where a value another writer stored meanwhile stays.
TEST_F(RegistryTest, DeferredDefaultsAreSeenAtOnceAndWrittenWhenTheLastDeferralEnds)
{
    auto names = [](const char *section, int mode, int keys) {
        std::vector<std::string> list;
        LcUSysRegistrySectionHandle *h = LcUSysRegistry::OpenSection(section, mode, keys);
        for (; h->IsValid(); h->Next())
            list.push_back(h->GetKey());
        LcUSysRegistry::CloseSection(h);
        return std::set<std::string>(list.begin(), list.end());
    };
    struct stat st;
    {
        LcUSysRegistry::DeferDefaults outer;
        EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", 2, 9), 2);
        LcUStringBuffer text;
        {
            LcUSysRegistry::DeferDefaults inner;
            LcUSysRegistry::GetString("Temp", "Dir", "/scratch", &text, 9);
            EXPECT_DOUBLE_EQ(LcUSysRegistry::GetFloat("Performance", "Ratio", 0.125, 9), 0.125);
            EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Machine", 4, 14), 4);
            EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL\\Driver", "Test", 1, 9), 1);
        }
        // The first default held for a name is what later reads get.
        EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", 5, 9), 2);
        LcUSysRegistry::GetString("Temp", "Dir", "other", &text, 9);
        EXPECT_STREQ(text.GetString(), "/scratch");
        EXPECT_DOUBLE_EQ(LcUSysRegistry::GetFloat("Performance", "Ratio", 7, 9), 0.125);
        EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Machine", 8, 4), 4);
        // A read of another type gets its own default and leaves the held one.
        EXPECT_EQ(LcUSysRegistry::GetInt32("Temp", "Dir", 9, 9), 9);
        // A listing takes in both copies.
        EXPECT_EQ(names("OpenGL", 9, 0), (std::set<std::string>{"Acceleration", "Machine"}));
        EXPECT_EQ(names("OpenGL", 9, 1), (std::set<std::string>{"Driver"}));
        // Without the write-back bit nothing is held.
        EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Other", 3, 1), 3);
        EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Other", 6, 1), 6);
        // Nothing is on disk yet, though the inner deferral has ended.
        EXPECT_NE(stat(UserFile().c_str(), &st), 0);
        EXPECT_NE(stat(MachineFile().c_str(), &st), 0);

        // Another writer stores a value this process holds a default for.
        EXPECT_EQ(LcUSysRegistry::GetInt32("Speed", "Policy", 3, 9), 3);
        ASSERT_EQ(mkdir((m_folder / "config").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(m_user.c_str(), 0700), 0);
        WriteText(UserFile(), "[Software\\Tarnwick\\Tarnwick\\4.0\\Speed]\n\"Policy\"=int:7\n");
        EXPECT_EQ(LcUSysRegistry::GetInt32("Speed", "Policy", 3, 9), 7);
    }
    const std::string user = ReadText(UserFile());
    EXPECT_NE(user.find("[Software\\Tarnwick\\Tarnwick\\4.0\\OpenGL]\n\"Acceleration\"=int:2\n"),
              std::string::npos)
        << user;
    EXPECT_NE(user.find("\"Dir\"=text:\"/scratch\""), std::string::npos) << user;
    EXPECT_NE(user.find("[Software\\Tarnwick\\Tarnwick\\4.0\\OpenGL\\Driver]\n\"Test\"=int:1"),
              std::string::npos)
        << user;
    EXPECT_NE(user.find("\"Ratio\"=text:\"0.125"), std::string::npos) << user;
    EXPECT_NE(user.find("\"Policy\"=int:7"), std::string::npos) << user;
    EXPECT_EQ(user.find("\"Policy\"=int:3"), std::string::npos) << user;
    EXPECT_EQ(user.find("Other"), std::string::npos) << user;
    EXPECT_EQ(user.find("Machine"), std::string::npos) << user;
    const std::string machine = ReadText(MachineFile());
    EXPECT_NE(machine.find("[SOFTWARE\\Tarnwick\\Tarnwick\\4.0\\OpenGL]\n\"Machine\"=int:4"),
              std::string::npos)
        << machine;
    // Read back from the files alone.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Acceleration", 0, 1), 2);
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Machine", 0, 4), 4);
}

// Any other change of a copy during a deferral finds the held defaults
// written before it, so the file ends as if they had been written when read.
TEST_F(RegistryTest, WritesDuringADeferralComeAfterItsHeldDefaults)
{
    const std::string root = LcUSysRegistry::GetUserRoot();
    auto *defer = new LcUSysRegistry::DeferDefaults;
    EXPECT_EQ(LcUSysRegistry::GetInt32("Tree", "a", 1, 9), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Tree\\Child", "b", 2, 9), 2);
    // A zap takes the held defaults below it with it.
    EXPECT_EQ(LcUSysRegistry::RegZapKey(9, (root + "\\Tree").c_str()), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Tree\\Child", "b", 0, 1), 0);
    // A copy takes a held default of its source.
    EXPECT_EQ(LcUSysRegistry::GetInt32("Copy", "c", 3, 9), 3);
    EXPECT_EQ(LcUSysRegistry::RegCopyKey(9, (root + "\\Copy").c_str(), 9, (root + "\\Copy2").c_str(), 0), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("Copy2", "c", 0, 1), 3);
    // A set and a batch.
    EXPECT_EQ(LcUSysRegistry::GetInt32("S", "held", 4, 9), 4);
    ASSERT_EQ(LcUSysRegistry::SetInt32("S", "set", 5, 1), 1);
    std::string user = ReadText(UserFile());
    EXPECT_NE(user.find("\"held\"=int:4"), std::string::npos) << user;
    EXPECT_NE(user.find("\"set\"=int:5"), std::string::npos) << user;
    EXPECT_EQ(LcUSysRegistry::GetInt32("B", "held", 6, 9), 6);
    LcUSysRegistry::WriteBatch batch;
    ASSERT_EQ(batch.RemoveSection("B"), 1);
    ASSERT_EQ(batch.Commit(9), 1);
    EXPECT_EQ(LcUSysRegistry::GetInt32("B", "held", 0, 1), 0);
    // The store's end writes what is still held.
    EXPECT_EQ(LcUSysRegistry::GetInt32("Last", "held", 7, 9), 7);
    LcUSysRegistry::Terminate();
    user = ReadText(UserFile());
    EXPECT_NE(user.find("[Software\\Tarnwick\\Tarnwick\\4.0\\Last]\n\"held\"=int:7"), std::string::npos)
        << user;
    LcUSysRegistry::Initialise();
    delete defer;
    EXPECT_EQ(LcUSysRegistry::GetInt32("Last", "held", 0, 1), 7);
}
