// Entry point of the zumodel test executable.
//
// An unhandled error post ends the process, so LcUError is started first with
// a global handler that accepts every post. The settings store's user and
// machine copies point at a private scratch folder for the whole run, so the
// defaults that the drawing layer started by the object base writes back never reach the user's own
// settings.

#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "error/LcUError.h"

namespace {

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/zumodel-tests-XXXXXX";
    int haveFolder = mkdtemp(folder.data()) != nullptr;
    if (haveFolder) {
        std::string machine = folder + "/machine";
        mkdir(machine.c_str(), 0700);
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("TK_MACHINE_CONFIG", machine.c_str(), 1);
    }
    LcUError::Initialise();
    LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int result = RUN_ALL_TESTS();
    LcUError::Terminate();
    // Clean-up never follows a symbolic link (FTW_PHYS).
    if (haveFolder)
        nftw(folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    return result;
}
