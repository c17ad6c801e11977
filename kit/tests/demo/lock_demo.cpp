// Opens one file with a lock request (0x20) and prints the outcome; a test
// starts many of these at once. A process that finds the lock taken tries
// to remove it, which must leave another process's lock in place.
#include "sn_utils.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    int outcome = RlSessionTryOpen(argv[1], kRlFileLock, nullptr);
    if (outcome == RlTryLockExists)
        RlSessionRemoveLockFile(argv[1], nullptr);
    std::printf("%d\n", outcome);
    return 0;
}
