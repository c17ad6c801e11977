// The conference folder: made private whatever the umask, and refused when
// what stands there could be another user's (a wider mode, another owner, a
// symbolic link, a file).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "ConferTestSupport.h"
#include "folder/LcCfFolder.h"

namespace
{

TEST(ConferFolder, BothLevelsAreMadeWithMode700WhateverTheUmask)
{
    ConferScratch scratch;
    // With a umask of 0 mkdir masks nothing, so the 0700 seen below can only be Open's own doing.
    mode_t old = umask(0);
    std::string path;
    LcCfFolder::Status status = LcCfFolder::Open(scratch.Path(), "review", &path);
    // The umask belongs to the whole process. It goes back before the first ASSERT, which leaves
    // the test on failure and would hand a umask of 0 to the tests after it.
    umask(old);
    ASSERT_EQ(status, LcCfFolder::eOk);
    EXPECT_EQ(path, scratch / "tarnwick-confer/review");
    EXPECT_EQ(ConferMode(scratch / "tarnwick-confer"), 0700);
    EXPECT_EQ(ConferMode(path), 0700);
    // A second participant takes the folders as they are.
    std::string again;
    // The added slash must not reach the result: both spellings of the runtime folder have to give
    // the same path, or two participants would compare as being in different folders.
    EXPECT_EQ(LcCfFolder::Open(scratch.Path() + "/", "review", &again), LcCfFolder::eOk);
    EXPECT_EQ(again, path);
}

TEST(ConferFolder, WhatCouldBeAnotherUsersIsRefused)
{
    enum Level
    {
        eTop,
        eConference
    };
    struct Case
    {
        const char *what;
        Level level;
        bool (*make)(const std::string &path); // makes what stands there; false when it cannot be made here
        LcCfFolder::Status status;
    };
    // Modes are set with chmod because mkdir's mode is cut by the umask: 0777 under 022 would come
    // out as 0755. The value 01700 has the right owner bits and still fails, so the comparison
    // covers more than the nine permission bits.
    const Case cases[] = {
        {"conference folder of mode 777", eConference,
         [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0777) == 0; },
         LcCfFolder::eNotPrivate},
        {"conference folder of mode 750", eConference,
         [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0750) == 0; },
         LcCfFolder::eNotPrivate},
        {"top folder of mode 755", eTop,
         [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 0755) == 0; },
         LcCfFolder::eNotPrivate},
        {"sticky bit", eConference,
         [](const std::string &p) { return mkdir(p.c_str(), 0700) == 0 && chmod(p.c_str(), 01700) == 0; },
         LcCfFolder::eNotPrivate},
        {"symbolic link to a private folder", eConference,
         [](const std::string &p) {
             // The target is a private folder of the same user, so a check that followed the link
             // would find nothing wrong. Only looking at the link itself can give eNotAFolder.
             std::string target = p + ".target";
             return mkdir(target.c_str(), 0700) == 0 && symlink(target.c_str(), p.c_str()) == 0;
         },
         LcCfFolder::eNotAFolder},
        {"symbolic link as the top folder", eTop,
         [](const std::string &p) {
             std::string target = p + ".target";
             return mkdir(target.c_str(), 0700) == 0 && symlink(target.c_str(), p.c_str()) == 0;
         },
         LcCfFolder::eNotAFolder},
        {"a plain file", eConference,
         [](const std::string &p) {
             // The file is the user's own and closed to others, which leaves its type as the one
             // reason for refusal.
             int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
             return fd >= 0 && close(fd) == 0;
         },
         LcCfFolder::eNotAFolder},
        {"another owner", eConference,
         [](const std::string &p) {
             // Only root can give a folder away.
             return geteuid() == 0 && mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), 65534, 65534) == 0;
         },
         LcCfFolder::eOtherOwner},
    };
    for (const Case &c : cases) {
        ConferScratch scratch;
        std::string top = scratch / "tarnwick-confer";
        // A conference case needs a good top folder, both as the parent for what make creates and
        // so that Open gets past the first level to the one under test.
        if (c.level == eConference) {
            ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
        }
        std::string where = c.level == eTop ? top : top + "/review";
        if (!c.make(where)) {
            // A setup that fails for another reason stops the test here instead of being skipped
            // unnoticed.
            ASSERT_STREQ(c.what, "another owner"); // the only case that may not be made
            continue;
        }
        // Filled beforehand so that the check for empty shows Open clearing it on refusal, not
        // merely leaving it alone.
        std::string path = "unchanged";
        EXPECT_EQ(LcCfFolder::Open(scratch.Path(), "review", &path), c.status) << c.what;
        EXPECT_TRUE(path.empty()) << c.what;
        // Nothing was changed to make it fit.
        if (c.status != LcCfFolder::eOtherOwner) {
            // The other owner's folder is left out because it was made with 0700 and would fail
            // this check although untouched.
            EXPECT_NE(ConferMode(where), 0700) << c.what;
        }
    }
}

TEST(ConferFolder, ConferenceNamesAreOneFolderName)
{
    // Spaces pass, but the control characters 0x09 and 0x7F do not. "." and ".." are refused only
    // as whole names, which is why "..hidden-ok" is accepted.
    const struct
    {
        const char *name;
        int ok;
    } cases[] = {{"default", 1}, {"design review 2", 1}, {"", 0},        {".", 0},           {"..", 0},
                 {"a/b", 0},     {"tab\there", 0},       {"del\x7f", 0}, {"..hidden-ok", 1}, {"x", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(LcCfFolder::IsConferenceName(c.name), c.ok) << c.name;
    // The limit is inclusive: exactly kMaxConferenceBytes passes, one more byte fails.
    EXPECT_EQ(LcCfFolder::IsConferenceName(std::string(LcCfFolder::kMaxConferenceBytes, 'c')), 1);
    EXPECT_EQ(LcCfFolder::IsConferenceName(std::string(LcCfFolder::kMaxConferenceBytes + 1, 'c')), 0);
    ConferScratch scratch;
    std::string path;
    EXPECT_EQ(LcCfFolder::Open(scratch.Path(), "a/b", &path), LcCfFolder::eBadName);
    EXPECT_EQ(LcCfFolder::Open("relative/folder", "review", &path), LcCfFolder::eNoRuntimeFolder);
    // Open makes its own two levels but not the runtime folder above them.
    EXPECT_EQ(LcCfFolder::Open(scratch / "missing", "review", &path), LcCfFolder::eNoRuntimeFolder);
    // The one call above with a usable runtime folder had the bad name, so this shows that the
    // name is judged before the top folder is made.
    EXPECT_EQ(ConferMode(scratch / "tarnwick-confer"), -1);
}

TEST(ConferFolder, OnlySocketsAreListed)
{
    ConferScratch scratch;
    std::string folder;
    ASSERT_EQ(LcCfFolder::Open(scratch.Path(), "review", &folder), LcCfFolder::eOk);
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string socketPath = folder + "/peer-one";
    // The address was zeroed and the last byte is never copied to, so the path stays terminated.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    int fd = open((folder + "/file").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0700), 0);
    // The link leads to a real socket, so a listing that followed links would return two names.
    ASSERT_EQ(symlink(socketPath.c_str(), (folder + "/link").c_str()), 0);
    std::vector<std::string> names = LcCfFolder::ListSockets(folder);
    close(s);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "peer-one");
}

} // namespace
