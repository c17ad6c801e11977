#pragma once
// LcUSysRegistry: the options store of every library.
//
// Typed reads that fall back to a default (and may write it back), typed
// writes that skip unchanged values, a per-user and a per-machine copy of each
// section, and inheritance of values from the sections of earlier versions.
// A section is a key path ("OpenGL", "Vistrel\\Speed") below the product's
// root key; a value name is the option's name. Key paths use "\\" between
// their parts; key and value names are compared without regard to case.
//
// The store is a settings file of our own per copy: the user copy lives in
// $XDG_CONFIG_HOME/tarnwick (default ~/.config/tarnwick), the machine copy in
// the folder named by TK_MACHINE_CONFIG (default /etc/tarnwick). The machine
// copy may be written when that folder is writable. Every operation reads the
// file anew and every write replaces it atomically, so other processes see
// each change at once; only defaults written back by reads may be held in
// the process for a while (DeferDefaults). Values are never written to the
// log, only their keys.

#include <string>
#include <vector>

#include "error/LcUComponent.h"
#include "registry/LcUSysRegistryStore.h"

class LcUStringBuffer;
class LcUWideStringBuffer;
class LcUSysRegistrySectionHandle;

class LcUSysRegistry
{
public:
    // Bits of the mode argument of every typed operation.
    enum ModeBits
    {
        eUser = 1,        // reads look at the user copy first; writes go there
        eInherit = 2,     // values missing everywhere are looked up in the older roots
        eInstall = 4,     // writes also go to the machine copy, given install rights
        eWriteDefault = 8 // a read that finds nothing writes the default back
    };
    // A set of ModeBits; callers pass 9, 11, 14, 4 or -1 (all bits).
    typedef int Mode;

    // Longest key path (root, "\\" and section), in characters.
    static constexpr int kMaxKeyPath = 511;

    // Component "LcUSysRegistry": starts the error, string, dictionary and vector
    // components, decides the install rights and sets up the roots.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    // The store started for the life of the scope when the caller has not
    // started it (and stopped again then); a started store is left alone.
    // For a service that reads or writes the store on a host's behalf before
    // the host has started it.
    class Scope
    {
    public:
        Scope() : m_started(!IsInitialised() && Initialise()) {}
        ~Scope()
        {
            if (m_started)
                Terminate();
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        bool m_started;
    };

    // Typed reads: the stored value, else the default. With eWriteDefault the
    // default is written back, but only to copies that hold no value of that
    // name at all: a value the read cannot take (another type, too long) stays.
    static int GetInt32(const char *section, const char *name, int defaultValue, Mode mode);
    static int GetBoolean(const char *section, const char *name, int defaultValue, Mode mode);
    static double GetFloat(const char *section, const char *name, double defaultValue, Mode mode);
    // out receives the stored text (at most 1999 characters), else the default;
    // a null default leaves out null and is never written back.
    static void GetString(const char *section, const char *name, const char *defaultValue,
                          LcUStringBuffer *out, Mode mode);
    static void GetWideString(const char *section, const char *name, const unsigned short *defaultValue,
                              LcUWideStringBuffer *out, Mode mode);

    // Typed writes: 1 when the value is stored (or already was), 0 when no copy
    // could be written; a null text, or one longer than the read of its kind
    // takes (1999 bytes for texts, 63 for floats), gives 0 and writes nothing.
    static int SetInt32(const char *section, const char *name, int value, Mode mode);
    static int SetBoolean(const char *section, const char *name, int value, Mode mode);
    static int SetFloat(const char *section, const char *name, double value, Mode mode);
    static int SetString(const char *section, const char *name, const char *value, Mode mode);
    static int SetWideString(const char *section, const char *name, const unsigned short *value, Mode mode);

    // A set of writes stored together: Commit changes each copy in one locked
    // edit, so a reader (or a program started after this one died mid-save)
    // sees either none of the batch or all of it. For layouts saved as many
    // values (bars, placements, toolbar buttons) whose parts must agree.
    class WriteBatch
    {
    public:
        // Exit status of a process ended by the fault seam.
        static constexpr int kFaultExitStatus = 86;

        // Queued writes; 0 (nothing queued) for a null or empty name or a
        // text longer than the typed writes accept.
        int SetInt32(const char *section, const char *name, int value);
        int SetString(const char *section, const char *name, const char *value);
        // Queues the removal of section with its sub-sections, in order with
        // the writes; 0 for a null or empty section.
        int RemoveSection(const char *section);
        size_t GetCount() const { return m_writes.size(); }
        void Clear() { m_writes.clear(); }
        // Writes every queued value to the copies mode names (eUser, and
        // eInstall given install rights), one locked edit per copy, and empties
        // the batch. 1 when every copy named was written (an empty batch
        // writes nothing and gives 1), 0 otherwise.
        int Commit(Mode mode);

        // Test seam: with n > 0 the process ends with kFaultExitStatus right
        // after the n-th value (or removal) a commit puts into a copy, as a program killed
        // in the middle of a save would. 0 turns it off.
        static void SetFaultAfterWrites(int n);

    private:
        struct Write
        {
            std::string m_section;
            LcUSysRegistryStore::Value m_value;
            bool m_remove = false;
        };
        std::vector<Write> m_writes;
    };

    // Holds back the defaults that reads write back (eWriteDefault) while one
    // lives: they stay in this process, where every read, section listing and
    // key copy sees them as if written, and go to the files in one locked edit
    // per copy when the outermost one ends, before any other write of that
    // copy, or when the store terminates. A start-up that reads the many
    // options of a fresh settings file so replaces the file once rather than
    // once (two syncs) per option. A value another process stores meanwhile
    // wins over a held default, as it would over a written one.
    class DeferDefaults
    {
    public:
        DeferDefaults();
        ~DeferDefaults();
        DeferDefaults(const DeferDefaults &) = delete;
        DeferDefaults &operator=(const DeferDefaults &) = delete;
    };
    // Writes the held defaults now; 1 when every copy they go to was written
    // (nothing held gives 1).
    static int FlushDefaults();

    // out = section, "\\", sub.
    static void MakeSubSection(LcUStringBuffer *out, const char *section, const char *sub);

    // A new handle listing the value names of the section (keys non-zero: the
    // names of its sub-sections), each once; CloseSection frees it (null allowed).
    static LcUSysRegistrySectionHandle *OpenSection(const char *section, Mode mode, int keys);
    static void CloseSection(LcUSysRegistrySectionHandle *handle);

    // "Tarnwick\\Tarnwick\\4.0" and its three parts.
    static void GetBaseKey(LcUStringBuffer *out);
    static void GetCompanyKey(LcUStringBuffer *out);
    static void GetProductKey(LcUStringBuffer *out);
    static void GetVersionKey(LcUStringBuffer *out);

    // "Software\\<base key>" in the user copy, "SOFTWARE\\<base key>" in the machine copy.
    static const char *GetUserRoot();
    static const char *GetInstallRoot();
    static void SetRoot(const char *user, const char *install);
    // Appends an older (user path, machine path) pair to the roots searched with eInherit.
    static void AddInheritRoot(const char *user, const char *machine);

    // 1 when the machine copy may be written.
    static int HasInstallRights();

    // mode 9: the user copy, mode 4: the machine copy; key is a full key path.
    // Deletes key with all its sub-keys; 1 when everything was deleted.
    static int RegZapKey(Mode mode, const char *key);
    // Copies a key tree (modes 9 or 4 as above); 1 on full success.
    static int RegCopyKey(Mode fromMode, const char *fromKey, Mode toMode, const char *toKey, int zapFirst);

private:
    LcUSysRegistry() = delete;
};
