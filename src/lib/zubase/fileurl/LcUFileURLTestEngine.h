#pragma once
// LcUFileURLTestEngine: a diagnostic that records the file operations of
// LcUFileURL into a text log and replays such a log through five ways of
// doing file I/O (stdio, asynchronous and blocking descriptor I/O, buffered
// or not, and LcUFileURL itself), timing each replay, so that the block
// cache can be compared with plain file access.
//
// Recording is governed by a process-wide test switch, off by default; while
// it is off no engine exists and nothing is logged. With the switch on,
// CreateEngine (called when file URLs start) installs the engine as the
// recorder of every LcUFileURLManager, so OpenURL and CloseURL are logged;
// DestroyEngine removes it.
//
// Log lines ("%s,%d,%s,%d%s%s\n"): action word, handle number, position
// (unsigned 64-bit decimal), length, and "," plus the file name when one is
// known. Handle numbers index tables of kMaxHandles entries; a line with a
// handle number outside them is read but never replayed.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fileurl/LcUFileURLRecorder.h"
#include "string/LcUString.h"

class LcUBitArray;
class LcUFileURL;
class LcUFileURLHandle;

class LcUFileURLTestEngine : public LcUFileURLRecorder
{
public:
    enum EAction
    {
        eOPEN_R = 0,  // opened for reading
        eOPEN_W = 1,  // opened for writing
        eOPEN_RW = 2, // a new temporary file of the given size, read and written
        eCLOSE = 3,
        eREAD = 4,   // "R"
        eWRITE = 5,  // "W"
        eREAD2 = 6,  // "RR"
        eWRITE2 = 7, // "RW"
        eNUM_ACTIONS = 8,
        eUNKNOWN = -1
    };

    // One line of a log.
    struct Entry
    {
        int m_handle = 0;
        int m_action = eUNKNOWN;
        uint64_t m_pos = 0;
        uint32_t m_len = 0;
    };

    static constexpr int kLineSize = 500;
    static constexpr int kMaxHandles = 20;
    static constexpr uint32_t kDataSize = 512000;
    static constexpr uint32_t kPageSize = 10240;

    LcUFileURLTestEngine();
    ~LcUFileURLTestEngine() override;
    LcUFileURLTestEngine(const LcUFileURLTestEngine &) = delete;
    LcUFileURLTestEngine &operator=(const LcUFileURLTestEngine &) = delete;

    // The process-wide test switch (off by default).
    static void SetTestSwitch(int on);
    static int GetTestSwitch();
    // Creates the process's engine when the switch is on and none exists and
    // installs it as the file URLs' recorder; the engine, or null.
    static LcUFileURLTestEngine *CreateEngine();
    // Destroys the process's engine (closing a log still being written).
    static void DestroyEngine();
    // The process's engine, null while the switch is off.
    static LcUFileURLTestEngine *Get();

    // The action word of a code ("OPEN_R", ..., "RW"); null outside the table.
    static const char *GetActionName(int action);

    // Recording. RecordOpen writes an OPEN line (OPEN_RW when the local file
    // was opened for writing, else OPEN_R) and answers the handle number the
    // caller keeps for RecordClose; the first OPEN creates the log at the
    // file's path plus ".log". -1 once the session's log was closed or could
    // not be created. The log is closed when every opened handle was closed.
    int RecordOpen(int forWrite, uint64_t size, const unsigned short *localPath);
    void RecordClose(int handleNumber);
    // Any other operation, for callers that log reads and writes too.
    void Record(int action, int handleNumber, uint64_t pos, uint32_t len);
    // As the file URLs' recorder: logs the handle and keeps its number in it.
    void RecordOpen(LcUFileURLHandle *handle, int writable) override;
    void RecordClose(LcUFileURLHandle *handle) override;
    int GetOpenCount() const { return m_open_count; }
    int GetCloseCount() const { return m_close_count; }

    // Reading a log: parses one line into an entry (the name, if any, is
    // stored under the entry's handle number). 0 at the end of the file.
    int ReadLine(FILE *log, Entry *entry);
    // Reads every line of the log at path into the entries; 0 when the log
    // cannot be opened.
    int ReadLog(const unsigned short *path);
    const std::vector<Entry> &GetEntries() const { return m_entries; }
    // The file name recorded for a handle number; null when none.
    const char *GetName(int handleNumber) const;

    // Reads the log at path and runs every replay twice, printing the timings
    // to the output (stdout unless set). 0 when the log cannot be read.
    int Playback(const unsigned short *path);
    void SetOutput(FILE *out) { m_out = out; }

    // The single replays over the entries read; 1 when the run succeeded.
    int ProcessFreadFwrite();
    // mode 0: exact ranges; 1: whole pages, unbuffered; 2: as 1 without writes.
    int ProcessReadFileWriteFile(int overlapped, int mode, const char *waitTime);
    int ProcessBlockingFileURL();

private:
    struct Replay;

    int OpenLog(const unsigned short *localPath);
    void CloseLog();
    void WriteLine(int action, int handleNumber, uint64_t pos, uint32_t len, const char *name);
    // Drops the cached pages of every file the entries open, so that the
    // first run of a test starts cold.
    void DropCaches();
    int MakeTempFile(uint64_t size, LcUString *path);
    void PrintResult(int run, int ok, double seconds);
    void CloseReplayHandles();

    FILE *m_log = nullptr;
    int m_log_closed = 0;
    char m_line[kLineSize + 1] = {};
    int m_open_count = 0;
    int m_close_count = 0;
    LcUString m_names[kMaxHandles];
    std::vector<Entry> m_entries;
    unsigned char *m_data = nullptr;
    int m_run = 0;
    FILE *m_out = nullptr;
    Replay *m_replay = nullptr;
};
