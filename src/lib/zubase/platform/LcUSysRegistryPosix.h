#pragma once
// LcUSysRegistryPosix: where the settings files live and how they are read
// and replaced.
//
// The user copy is "<XDG_CONFIG_HOME or ~/.config>/tarnwick/settings.ini", the
// machine copy "<TK_MACHINE_CONFIG or /etc/tarnwick>/settings.ini". A write
// takes an exclusive lock on "settings.lock" beside the file, reads the file
// anew, changes it and replaces it with a fully written and synced temporary
// file (rename), so readers never see half a file and concurrent writers of
// other processes do not lose each other's changes.
//
// Reads share one parsed copy of each tree per process, taken again whenever
// the file's identity, size or times differ from those it was read with, so
// a change by another process is seen at the next read; a file changed less
// than a few seconds before it was read is read again every time, since a
// change within the file system's time granularity would not show.

#include <functional>
#include <memory>
#include <string>

class LcUSysRegistryStore;

class LcUSysRegistryPosix
{
public:
    enum Tree
    {
        eUserTree = 0,
        eMachineTree = 1
    };

    // The folder of a tree's settings file.
    static std::string TreeDir(Tree tree);
    // The settings file of a tree.
    static std::string TreeFile(Tree tree);
    // 1 when the machine folder exists and may be written.
    static int MachineWritable();

    // Reads a tree into store (empty when the file is missing or unreadable).
    static void Load(Tree tree, LcUSysRegistryStore *store);
    // The tree as it is now, parsed; never null. The copy is shared and never
    // changes, so a caller may keep it while others read or write. Thread-safe.
    static std::shared_ptr<const LcUSysRegistryStore> Snapshot(Tree tree);

    // Changes a tree under its lock: loads it, calls edit, and when edit gives
    // non-zero and the store changed, replaces the file. Returns edit's result,
    // or 0 when the folder or the file could not be written or the file would
    // grow beyond LcUSysRegistryStore::kMaxFileSize (it is then left as it was).
    static int Edit(Tree tree, const std::function<int(LcUSysRegistryStore &)> &edit);

private:
    LcUSysRegistryPosix() = delete;
};
