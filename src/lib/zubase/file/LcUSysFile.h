#pragma once
// LcUSysFile: the system's file-system layer.
//
// Path arithmetic on UTF-16 texts, file and folder operations, folder
// listings through handles, temporary file names and files, and the
// auto-delete folder whose contents are deleted as a whole.
//
// Paths are written with "/" between their parts; wherever a path is taken
// apart, "\\" counts as a separator too, so paths stored by older documents
// still resolve. A path is absolute when it begins with a separator. Paths are
// converted to UTF-8 for the system calls; a unit that cannot be converted (a
// lone surrogate) reaches the file system as U+FFFD.
//
// The only state is the override temporary folder. Temporary folders made
// here are private to the user (mode 0700) and the clean-up of the
// auto-delete folder never follows a symbolic link out of it.

#include <cstdint>
#include <cstdio>

class LcUStringBuffer;
class LcUWideStringBuffer;
class LcUSysFileHandle;
class LcUSysDirHandle;

class LcUSysFile
{
public:
    // Bits of fopenTempFileW's flags.
    enum TempFileFlags
    {
        eDeleteOnClose = 1,
        eShortLived = 2,
        eSequential = 4,
        eRandomAccess = 8
    };

    // Longest override temporary folder, in units; a longer one is refused.
    static constexpr int kMaxOverrideTempDir = 4095;

    // Path arithmetic. A null output means out->SetString(nullptr).
    // dir and name joined by one "/"; an empty dir gives name, an empty name dir.
    static void PushPathW(const unsigned short *dir, const unsigned short *name, LcUWideStringBuffer *out);
    // The parent folder of path; null when it has none ("a", "/").
    static void PopPathW(const unsigned short *path, LcUWideStringBuffer *out);
    // list, ";", dir (either may be empty).
    static void PushSearchPathW(const unsigned short *list, const unsigned short *dir,
                                LcUWideStringBuffer *out);
    // 1 and the first existing absolute entry of list joined with name, else 0.
    static int SearchPathW(const unsigned short *list, const unsigned short *name, LcUWideStringBuffer *out);
    static void RemoveFileExtensionW(const unsigned short *path, LcUWideStringBuffer *out);
    static void RemovePathnameW(const unsigned short *path, LcUWideStringBuffer *out);
    static void SplitFilenameW(const unsigned short *path, LcUWideStringBuffer *name,
                               LcUWideStringBuffer *dir);
    // The extension of the last part of the path, lower-cased; null when it has none.
    static void GetFileExtensionW(const unsigned short *path, LcUWideStringBuffer *out);
    static int HasFileExtensionW(const unsigned short *path, const unsigned short *ext);
    static int IsAbsoluteW(const unsigned short *path);
    // rel resolved against the absolute folder base, "." and ".." removed;
    // null when base is not absolute.
    static void MakeAbsoluteW(const unsigned short *base, const unsigned short *rel,
                              LcUWideStringBuffer *out);
    // path relative to the folder base; null when both are not absolute or
    // name the same folder.
    static void MakeRelativeW(const unsigned short *base, const unsigned short *path,
                              LcUWideStringBuffer *out);
    // name with each of \ / : * ? " < > | replaced by "_"; 1 when anything was replaced.
    static int MakeValidFilenameW(const unsigned short *name, LcUWideStringBuffer *out);

    // Files and folders: 1 for success, 0 for failure.
    static int ExistsW(const unsigned short *path);
    static int CanReadW(const unsigned short *path);
    static int CanWriteW(const unsigned short *path);
    static int CreateDirW(const unsigned short *path);
    static int CopyFileW(const unsigned short *from, const unsigned short *to, int failIfExists);
    static int RenameW(const unsigned short *from, const unsigned short *to);
    static int RemoveW(const unsigned short *path, int force);
    static int IsNewerW(const unsigned short *file, const unsigned short *other);
    static int Stat(const unsigned short *path, long *time, uint64_t *size);
    // fopen of a UTF-16 path, for regular files only (a FIFO or a device is
    // refused without blocking): LcUSysFilePosix::OpenRegularFileStream.
    static FILE *fopenW(const unsigned short *path, const char *mode);
    // Writes in pieces of at most 4096 bytes; the bytes written.
    static size_t fwrite(const void *data, size_t size, FILE *file);
    // The Adler-32 checksum (LcUChecksum) of every byte of the file, read in
    // 4096-byte pieces. 1 with *sum only when the whole file was read; an empty
    // file, one of 4 GiB or more, or one that cannot be read gives 0.
    static int GetChecksum(const unsigned short *path, unsigned *sum);

    // Folder listings.
    static LcUSysFileHandle *OpenFileW(const unsigned short *path);
    static int CloseFile(LcUSysFileHandle *handle);
    static LcUSysDirHandle *OpenDirW(const unsigned short *dir);
    static int CloseDir(LcUSysDirHandle *handle);

    static int SetCurrentDirectoryW(const unsigned short *path);
    static int GetCurrentDirectoryW(LcUWideStringBuffer *out);
    static void GetExecutablePathW(LcUWideStringBuffer *out);
    // Opens file with parameters: a program is started with the parameters
    // split into arguments (double quotes group); anything else is handed to
    // xdg-open. No shell is involved. With wait the call returns when the
    // started process ends. 1 when the process was started.
    static int RunExecutable(const unsigned short *file, const unsigned short *parameters, int wait);

    // Temporary files and folders.
    static int GetTempDir(LcUWideStringBuffer *out);
    // The folder for the temporary-file operations: dir itself, or for a null or
    // empty dir the temporary folder, or for GetAutoDeleteDirKey() the
    // auto-delete folder: this process's own locked folder inside
    // "Tarnwick_AutoDelete" in the temporary folder, where the folders of
    // processes that no longer run are removed when it is made. 0 when the
    // folder does not exist.
    static int GetTempDir(const unsigned short *dir, LcUWideStringBuffer *out);
    static const unsigned short *GetOverrideTempDir();
    static void SetOverrideTempDir(const unsigned short *dir, int clean);
    static const unsigned short *GetAutoDeleteDirKey();
    // Removes this process's auto-delete folder with everything in it, and
    // those of processes that no longer run; never a live process's.
    static int CleanAutoDeleteDir();
    static int MakeTempFileNameW(const unsigned short *dir, const unsigned short *prefix,
                                 const unsigned short *ext, LcUWideStringBuffer *out);
    static int MakeTempFileW(const unsigned short *dir, const unsigned short *prefix,
                             const unsigned short *ext, int64_t size, LcUWideStringBuffer *out);
    static FILE *fopenTempFileW(const unsigned short *path, int flags);
    // A nameless scratch file for reading and writing, made with mkostemp in
    // $TMPDIR (default /tmp) and unlinked at once; null on failure.
    static FILE *fopenScratchFile();

    // The machine, for logs and diagnostics (defined in system/LcUSysFileSystem.cpp).
    // The operating system: kernel name, release, machine and build (8-bit).
    static void GetOSDescription(LcUStringBuffer *out);
    // The processor: maker, model and signature (8-bit).
    static void GetCPUDescription(LcUStringBuffer *out);
    // The processor's clock in MHz (the rate of its time-stamp counter, else
    // /proc/cpuinfo's figure); 0 when it cannot be measured.
    static unsigned GetCPUSpeed();
    // The login name of the user (at most 127 characters); "" on failure.
    static void GetUserNameW(LcUWideStringBuffer *out);
    // The computer's name; "" on failure.
    static void GetHostNameW(LcUWideStringBuffer *out);

private:
    LcUSysFile() = delete;
};
