// LcUFileURLTestEngine: records file-URL operations into a text log and
// replays such a log through several ways of doing file I/O.
#include "fileurl/LcUFileURLTestEngine.h"

#include <aio.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "container/LcUBitArray.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUFileURLHandle.h"
#include "fileurl/LcUFileURLManager.h"
#include "memory/LcUMemory.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "time/LcUTime.h"

namespace
{

// The position in this table is the action's value. WriteLine prints these names and ReadLine
// compares against them, so the order must follow the action enum, and a changed spelling makes
// logs written earlier unrecognisable.
const char *const kActionNames[LcUFileURLTestEngine::eNUM_ACTIONS] = {"OPEN_R", "OPEN_W", "OPEN_RW", "CLOSE",
                                                                      "R",      "W",      "RR",      "RW"};

// The switch is atomic, but s_engine is read and written without a lock, so callers have to order
// CreateEngine, Get and DestroyEngine among themselves.
std::atomic<int> s_switch{0};
LcUFileURLTestEngine *s_engine = nullptr;

constexpr LcUWideLiteral kTempPrefix(u"TarnwickSR");
constexpr LcUWideLiteral kTempExtension(u"tk_test");

// A null result from the conversion becomes an empty string, because building a std::string from a
// null pointer is undefined.
std::string Narrow(const unsigned short *wide)
{
    LcUStringBuffer out;
    LcUWideString::ExtractUTF8String(wide, &out);
    return out.GetString() ? std::string(out.GetString()) : std::string();
}

// Read from the monotonic clock, so a change of the wall time during a run does not distort its
// duration. The value has meaning only as a difference between two calls.
double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The two read actions are replayed alike; the same holds for the two write actions in IsWrite.
int IsRead(int action)
{
    return action == LcUFileURLTestEngine::eREAD || action == LcUFileURLTestEngine::eREAD2;
}
int IsWrite(int action)
{
    return action == LcUFileURLTestEngine::eWRITE || action == LcUFileURLTestEngine::eWRITE2;
}

} // namespace

// Per-handle replay state, and the count of asynchronous transfers.
struct LcUFileURLTestEngine::Replay
{
    FILE *m_files[kMaxHandles] = {};
    // -1 marks a closed slot, since 0 is a valid descriptor; the constructor fills it in.
    int m_fds[kMaxHandles];
    // One bit per page already transferred since the slot was opened; used by modes 1 and 2 of
    // ProcessReadFileWriteFile.
    LcUBitArray m_pages[kMaxHandles];
    LcUFileURLHandle *m_url_handles[kMaxHandles] = {};
    // Path of the temporary file to unlink when the slot closes. Set by ProcessFreadFwrite alone.
    LcUString m_temp[kMaxHandles];
    // Guards the three counters below, which the replay thread shares with the threads that report
    // finished transfers.
    std::mutex m_lock;
    std::condition_variable m_done;
    int m_started = 0;
    int m_finished = 0;
    int m_failed = 0;

    Replay()
    {
        for (int &fd : m_fds)
            fd = -1;
    }
};

namespace
{

struct AsyncTransfer
{
    // The system uses this block until the transfer ends, so the object must neither move nor be
    // freed before then.
    aiocb m_cb;
    LcUFileURLTestEngine *m_engine;
    void *m_replay;
};

} // namespace

LcUFileURLTestEngine::LcUFileURLTestEngine()
{
    // One buffer serves as source for writes and target for reads in all tests, so after a read a
    // write sends whatever that read left there. If the allocation fails, the replay methods
    // return 0.
    m_data = static_cast<unsigned char *>(LcUMemory::AllocRegion(kDataSize));
    if (m_data)
        std::memset(m_data, 0x5a, kDataSize);
    m_out = stdout;
}

LcUFileURLTestEngine::~LcUFileURLTestEngine()
{
    // Must come before the delete: the slots hold open files and the names of temporary files
    // still to be unlinked.
    CloseReplayHandles();
    delete m_replay;
    CloseLog();
    if (m_data)
        LcUMemory::DeallocRegion(m_data, kDataSize);
}

void LcUFileURLTestEngine::SetTestSwitch(int on)
{
    s_switch = on ? 1 : 0;
}
int LcUFileURLTestEngine::GetTestSwitch()
{
    return s_switch;
}

LcUFileURLTestEngine *LcUFileURLTestEngine::CreateEngine()
{
    // With the switch off no engine is handed out, even if one exists. The engine itself stays
    // alive and installed until DestroyEngine, which ignores the switch.
    if (!s_switch)
        return nullptr;
    if (!s_engine) {
        s_engine = new LcUFileURLTestEngine;
        LcUFileURLManager::SetRecorder(s_engine);
    }
    return s_engine;
}

void LcUFileURLTestEngine::DestroyEngine()
{
    if (!s_engine)
        return;
    // A recorder that someone else installed in the meantime is left in place. Ours is taken out
    // before the delete, so the manager never keeps a pointer to a dead engine.
    if (LcUFileURLManager::GetRecorder() == s_engine)
        LcUFileURLManager::SetRecorder(nullptr);
    delete s_engine;
    s_engine = nullptr;
}

LcUFileURLTestEngine *LcUFileURLTestEngine::Get()
{
    return s_switch ? s_engine : nullptr;
}

const char *LcUFileURLTestEngine::GetActionName(int action)
{
    // Null for an action out of range; WriteLine relies on this to drop such lines.
    return action >= 0 && action < eNUM_ACTIONS ? kActionNames[action] : nullptr;
}

// ---------------------------------------------------------------------------
// Recording

int LcUFileURLTestEngine::OpenLog(const unsigned short *localPath)
{
    if (m_log)
        return 1;
    // Once the log is complete it is not opened again: O_TRUNC below would wipe it if the same
    // file were opened a second time.
    if (m_log_closed || !localPath || !localPath[0])
        return 0;
    // The log goes next to the first file. It never follows a link planted
    // under its name, and it is private to the user.
    std::string path = Narrow(localPath) + ".log";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    m_log = fdopen(fd, "w");
    if (!m_log) {
        // fdopen takes over the descriptor only when it succeeds, so here it is still ours to
        // close.
        close(fd);
        return 0;
    }
    return 1;
}

void LcUFileURLTestEngine::CloseLog()
{
    if (m_log) {
        std::fclose(m_log);
        m_log = nullptr;
    }
}

// Writes action, handle, position, length and an optional name, such as "R,0,4096,512". The name
// comes last so that it may contain commas.
void LcUFileURLTestEngine::WriteLine(int action, int handleNumber, uint64_t pos, uint32_t len,
                                     const char *name)
{
    if (!m_log || !GetActionName(action))
        return;
    // The largest 64-bit value has 20 digits, so the number and its terminating zero fit.
    char number[24];
    auto end = std::to_chars(number, number + sizeof number - 1, pos).ptr;
    *end = 0;
    std::fprintf(m_log, "%s,%d,%s,%d%s%s\n", GetActionName(action), handleNumber, number, (int)len,
                 name ? "," : "", name ? name : "");
}

// Returns the handle's number in the log, or -1 when nothing is logged; RecordClose and Record
// ignore negative numbers. The position field carries the file's size. A writable handle is logged
// as OPEN_RW, which the replay methods open on a new temporary file of that size instead of the
// recorded path.
int LcUFileURLTestEngine::RecordOpen(int forWrite, uint64_t size, const unsigned short *localPath)
{
    if (!OpenLog(localPath))
        return -1;
    int number = m_open_count++;
    std::string name = Narrow(localPath);
    // Names end at the line; a comma or line break in a path must not split it.
    for (char &c : name)
        if (c == '\n' || c == '\r')
            c = '_';
    WriteLine(forWrite ? eOPEN_RW : eOPEN_R, number, size, 0, name.c_str());
    return number;
}

void LcUFileURLTestEngine::RecordClose(int handleNumber)
{
    if (!m_log || handleNumber < 0)
        return;
    WriteLine(eCLOSE, handleNumber, 0, 0, nullptr);
    // The log ends as soon as no recorded handle is open. Open 0, open 1, close 0 gives 1 of 2 and
    // goes on; close 1 gives 2 of 2 and closes the file. A handle opened after that gets -1.
    if (++m_close_count >= m_open_count) {
        CloseLog();
        m_log_closed = 1;
    }
}

void LcUFileURLTestEngine::Record(int action, int handleNumber, uint64_t pos, uint32_t len)
{
    if (handleNumber >= 0)
        WriteLine(action, handleNumber, pos, len, nullptr);
}

void LcUFileURLTestEngine::RecordOpen(LcUFileURLHandle *handle, int writable)
{
    if (!handle)
        return;
    // The number is kept in the handle itself, where RecordClose finds it again.
    handle->SetTestLogIndex(RecordOpen(writable, handle->GetSize(), handle->GetLocalPath()));
}

void LcUFileURLTestEngine::RecordClose(LcUFileURLHandle *handle)
{
    if (handle)
        RecordClose(handle->GetTestLogIndex());
}

// ---------------------------------------------------------------------------
// Reading a log

int LcUFileURLTestEngine::ReadLine(FILE *log, Entry *entry)
{
    // fgets stores at most kLineSize characters plus the terminating zero, so m_line must hold
    // kLineSize + 1. The result is 0 at the end of the log and 1 for a line of any content, even
    // an unknown action.
    if (!log || !entry || !std::fgets(m_line, kLineSize + 1, log))
        return 0;
    size_t length = std::strlen(m_line);
    // A longer line is read as several: drop its rest.
    if (length == (size_t)kLineSize && m_line[length - 1] != '\n') {
        int c;
        while ((c = std::fgetc(log)) != EOF && c != '\n') {
        }
    }
    while (length > 0 && (m_line[length - 1] == '\n' || m_line[length - 1] == '\r'))
        m_line[--length] = 0;
    *entry = Entry();
    char *fields[5] = {};
    int count = 0;
    char *p = m_line;
    fields[count++] = p;
    // Stops at five fields, so commas in a name survive: "OPEN_R,0,4096,0,/a,b" yields "/a,b" as
    // the fifth.
    while (count < 5 && (p = std::strchr(p, ',')) != nullptr) {
        *p++ = 0;
        fields[count++] = p;
    }
    for (int a = 0; a < eNUM_ACTIONS; ++a)
        if (std::strcmp(fields[0], kActionNames[a]) == 0)
            entry->m_action = a;
    // A missing, malformed or overflowing number leaves the value as Entry's default.
    auto number = [](const char *text, auto *value) {
        if (text)
            std::from_chars(text, text + std::strlen(text), *value);
    };
    number(fields[1], &entry->m_handle);
    number(fields[2], &entry->m_pos);
    number(fields[3], &entry->m_len);
    // Names are kept per handle number, not per entry: if a log opens the same number twice, the
    // later name applies to both opens.
    if (fields[4] && entry->m_handle >= 0 && entry->m_handle < kMaxHandles)
        m_names[entry->m_handle] = fields[4];
    return 1;
}

int LcUFileURLTestEngine::ReadLog(const unsigned short *path)
{
    std::string p = Narrow(path);
    FILE *log = std::fopen(p.c_str(), "r");
    if (!log)
        return 0;
    // Cleared only after the file has opened, so a failed call leaves the previously loaded log
    // intact.
    m_entries.clear();
    for (int i = 0; i < kMaxHandles; ++i)
        m_names[i] = nullptr;
    Entry entry;
    while (ReadLine(log, &entry))
        m_entries.push_back(entry);
    std::fclose(log);
    return 1;
}

const char *LcUFileURLTestEngine::GetName(int handleNumber) const
{
    if (handleNumber < 0 || handleNumber >= kMaxHandles || m_names[handleNumber].IsEmpty())
        return nullptr;
    return m_names[handleNumber].GetString();
}

// ---------------------------------------------------------------------------
// Playback

int LcUFileURLTestEngine::MakeTempFile(uint64_t size, LcUString *path)
{
    LcUWideStringBuffer name;
    // The size is checked before the cast, which would otherwise turn a value above INT64_MAX
    // negative.
    if (size > (uint64_t)INT64_MAX ||
        !LcUSysFile::MakeTempFileW(nullptr, kTempPrefix, kTempExtension, (int64_t)size, &name))
        return 0;
    *path = Narrow(name.GetString()).c_str();
    return 1;
}

// Runs before the first of two timed runs, so that run starts with the files' cached pages dropped
// where the system follows the advice. OPEN_RW entries are passed over because they are replayed
// on new temporary files.
void LcUFileURLTestEngine::DropCaches()
{
    for (const Entry &e : m_entries) {
        if ((e.m_action != eOPEN_R && e.m_action != eOPEN_W) || !GetName(e.m_handle))
            continue;
        int fd = open(GetName(e.m_handle), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            // Dirty pages are not dropped by the advice, so they are written out first. A length
            // of 0 in the next call means up to the end of the file.
            fdatasync(fd);
            posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            close(fd);
        }
    }
}

void LcUFileURLTestEngine::PrintResult(int run, int ok, double seconds)
{
    std::fprintf(m_out, "\ttest%d %s, %f secs\n", run, ok ? "OK" : "FAILED", seconds);
}

// Resets each slot after releasing it, so it may be called repeatedly. URL handles are not touched
// here; ProcessBlockingFileURL closes them through the LcUFileURL that opened them.
void LcUFileURLTestEngine::CloseReplayHandles()
{
    if (!m_replay)
        return;
    for (int i = 0; i < kMaxHandles; ++i) {
        if (m_replay->m_files[i])
            std::fclose(m_replay->m_files[i]);
        m_replay->m_files[i] = nullptr;
        if (m_replay->m_fds[i] >= 0)
            close(m_replay->m_fds[i]);
        m_replay->m_fds[i] = -1;
        if (!m_replay->m_temp[i].IsEmpty())
            unlink(m_replay->m_temp[i].GetString());
        m_replay->m_temp[i] = nullptr;
    }
}

// Replays the log through buffered stdio, stopping at the first failure.
int LcUFileURLTestEngine::ProcessFreadFwrite()
{
    if (!m_data)
        return 0;
    if (!m_replay)
        m_replay = new Replay;
    int ok = 1;
    for (const Entry &e : m_entries) {
        // The handle number comes from the log and indexes fixed arrays, so entries outside the
        // range are skipped.
        if (e.m_handle < 0 || e.m_handle >= kMaxHandles) {
            continue;
        }
        FILE *&file = m_replay->m_files[e.m_handle];
        switch (e.m_action) {
        case eOPEN_R:
        case eOPEN_W: {
            const char *name = GetName(e.m_handle);
            file = name ? std::fopen(name, e.m_action == eOPEN_R ? "rb" : "wb") : nullptr;
            if (file && e.m_action == eOPEN_W && fseeko(file, (off_t)e.m_pos, SEEK_SET) != 0)
                ok = 0;
            if (!file)
                ok = 0;
            break;
        }
        case eOPEN_RW: {
            LcUString path;
            // "r+b" keeps the length MakeTempFile gave the file, whereas "wb" would cut it to zero
            // and leave nothing for the logged reads.
            if (!MakeTempFile(e.m_pos, &path) || !(file = std::fopen(path.GetString(), "r+b"))) {
                ok = 0;
                break;
            }
            m_replay->m_temp[e.m_handle] = path;
            break;
        }
        case eCLOSE:
            if (file)
                std::fclose(file);
            file = nullptr;
            if (!m_replay->m_temp[e.m_handle].IsEmpty())
                unlink(m_replay->m_temp[e.m_handle].GetString());
            m_replay->m_temp[e.m_handle] = nullptr;
            break;
        default:
            if (!IsRead(e.m_action) && !IsWrite(e.m_action))
                break;
            // The length must stay below the buffer's size; a length equal to kDataSize is refused
            // too.
            if (!file || e.m_len >= kDataSize) {
                ok = 0;
                break;
            }
            // Besides positioning, the seek is what C requires when an update stream switches
            // between reading and writing. A short read, as at the end of the file, does not fail
            // the run, but a short write does.
            if (fseeko(file, (off_t)e.m_pos, SEEK_SET) != 0)
                ok = 0;
            else if (IsRead(e.m_action))
                std::fread(m_data, 1, e.m_len, file);
            else if (std::fwrite(m_data, 1, e.m_len, file) != e.m_len)
                ok = 0;
            break;
        }
        if (!ok)
            break;
    }
    // Closes what the log left open or what an early stop skipped.
    CloseReplayHandles();
    return ok;
}


// Mode 0 transfers exactly the logged ranges. Modes 1 and 2 transfer whole pages, each once per
// open, and mode 2 leaves out the writes. When overlapped is set, transfers run through POSIX
// asynchronous I/O and are awaited at the end.
int LcUFileURLTestEngine::ProcessReadFileWriteFile(int overlapped, int mode, const char *waitTime)
{
    std::fprintf(m_out, "beginning blocking readfile / writefile test %s %s %s\n",
                 overlapped ? "OVERLAPPED" : "", mode == 1 || mode == 2 ? "UNBUFFERED" : "",
                 mode == 2 ? "No Writes" : "");
    (void)waitTime;
    if (!m_data)
        return 0;
    if (!m_replay)
        m_replay = new Replay;
    Replay &r = *m_replay;
    // Replay outlives a run, so the counters of the previous one must be cleared.
    r.m_started = r.m_finished = r.m_failed = 0;
    std::vector<AsyncTransfer *> transfers;
    int ok = 1;
    int unbuffered = mode == 1 || mode == 2;
    // One transfer: synchronous, or started and counted when overlapped.
    auto transfer = [&](int fd, int write, uint64_t pos, uint32_t len) -> int {
        if (!overlapped) {
            ssize_t n = write ? pwrite(fd, m_data, len, (off_t)pos) : pread(fd, m_data, len, (off_t)pos);
            if (n < 0)
                return 0;
            // Drops the range just used from the page cache, so a later access tends to reach the
            // disk. Overlapped transfers do not pass here.
            if (unbuffered)
                posix_fadvise(fd, (off_t)pos, (off_t)len, POSIX_FADV_DONTNEED);
            return 1;
        }
        auto *t = new AsyncTransfer();
        t->m_engine = this;
        t->m_replay = &r;
        t->m_cb.aio_fildes = fd;
        // Transfers in flight share this buffer, so its contents mean nothing while they run.
        t->m_cb.aio_buf = m_data;
        t->m_cb.aio_nbytes = len;
        t->m_cb.aio_offset = (off_t)pos;
        t->m_cb.aio_sigevent.sigev_notify = SIGEV_THREAD;
        t->m_cb.aio_sigevent.sigev_value.sival_ptr = t;
        // Runs on a thread of the library. It has no captures, as a plain function pointer is
        // needed, and gets its state through sival_ptr. Once the lock is released after the last
        // count, the waiting thread may free the transfer, so nothing may use it beyond that
        // point.
        t->m_cb.aio_sigevent.sigev_notify_function = [](sigval value) {
            auto *done = static_cast<AsyncTransfer *>(value.sival_ptr);
            auto *replay = static_cast<Replay *>(done->m_replay);
            std::lock_guard<std::mutex> guard(replay->m_lock);
            if (aio_error(&done->m_cb) != 0 || aio_return(&done->m_cb) < 0)
                ++replay->m_failed;
            ++replay->m_finished;
            replay->m_done.notify_all();
        };
        // A transfer that cannot be started fails the run; it is not retried.
        if ((write ? aio_write(&t->m_cb) : aio_read(&t->m_cb)) != 0) {
            delete t;
            return 0;
        }
        transfers.push_back(t);
        // A transfer may finish before it is counted here, so m_finished can briefly exceed
        // m_started. That does no harm, because the wait begins only after the last start.
        std::lock_guard<std::mutex> guard(r.m_lock);
        ++r.m_started;
        return 1;
    };
    // Descriptors the log closes while transfers may still be using them; they are closed after
    // the wait.
    std::vector<int> closeLater;
    for (const Entry &e : m_entries) {
        if (e.m_handle < 0 || e.m_handle >= kMaxHandles)
            continue;
        int &fd = r.m_fds[e.m_handle];
        switch (e.m_action) {
        case eOPEN_R:
        case eOPEN_W: {
            const char *name = GetName(e.m_handle);
            fd = name ? open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600) : -1;
            // The file is tried for reading and writing first; one that does not permit this is
            // opened read-only.
            if (fd < 0 && name)
                fd = open(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                ok = 0;
            r.m_pages[e.m_handle] = LcUBitArray();
            break;
        }
        case eOPEN_RW: {
            LcUString path;
            if (!MakeTempFile(e.m_pos, &path) ||
                (fd = open(path.GetString(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)) < 0) {
                ok = 0;
                break;
            }
            // Deleted on close: the name goes now.
            unlink(path.GetString());
            r.m_pages[e.m_handle] = LcUBitArray();
            break;
        }
        case eCLOSE:
            if (fd >= 0) {
                if (overlapped)
                    closeLater.push_back(fd);
                else
                    close(fd);
            }
            // Marks the slot as closed, so CloseReplayHandles does not close a descriptor that was
            // closed above or is waiting in closeLater.
            fd = -1;
            break;
        default: {
            int write = IsWrite(e.m_action);
            if (!IsRead(e.m_action) && !write)
                break;
            if (fd < 0 || e.m_len >= kDataSize) {
                ok = 0;
                break;
            }
            // Comes after the check above, so a write to an unopened handle still fails the run in
            // mode 2.
            if (write && mode == 2)
                break;
            if (mode == 0) {
                ok = transfer(fd, write, e.m_pos, e.m_len);
                break;
            }
            // With no bytes, the last page computed below would lie before the position, and at
            // position 0 the subtraction would wrap around.
            if (e.m_len == 0)
                break;
            // The range is widened to whole pages. Two bytes at kPageSize - 1 give first 0 and
            // last 1, so both pages are transferred in full.
            uint64_t first = e.m_pos / kPageSize;
            uint64_t last = (e.m_pos + e.m_len - 1) / kPageSize;
            LcUBitArray &pages = r.m_pages[e.m_handle];
            for (uint64_t page = first; ok && page <= last; ++page) {
                // Bit indexes are int; the limit also keeps page + 1 from overflowing below.
                if (page >= (uint64_t)INT32_MAX) {
                    ok = 0;
                    break;
                }
                if ((int)page >= pages.GetSize()) {
                    // The set is rebuilt to reach the new page. Clearing it first makes the pages
                    // between the old end and this one count as not yet transferred.
                    LcUBitArray grown((int)page + 1);
                    grown.ClearAll();
                    for (int i = 0; i < pages.GetSize(); ++i)
                        grown.SetBit(i, pages.GetBit(i) != 0);
                    pages = grown;
                }
                // Reads and writes share the set, so a write to a page that was already read is
                // skipped as well.
                if (pages.GetBit((int)page))
                    continue;
                pages.SetBit((int)page);
                ok = transfer(fd, write, page * kPageSize, kPageSize);
            }
            break;
        }
        }
        if (!ok)
            break;
    }
    if (overlapped) {
        // Waits even after a failure, since started transfers still use their control blocks, the
        // descriptors and m_data. The loop rechecks the counts because a wait can wake without
        // cause.
        std::unique_lock<std::mutex> guard(r.m_lock);
        while (r.m_finished < r.m_started) {
            std::fprintf(m_out, "waiting...\n");
            r.m_done.wait(guard);
        }
        // A transfer that fails after starting is noticed only here, so it does not cut the replay
        // short.
        if (r.m_failed)
            ok = 0;
    }
    for (AsyncTransfer *t : transfers)
        delete t;
    for (int fd : closeLater)
        close(fd);
    CloseReplayHandles();
    return ok;
}

int LcUFileURLTestEngine::ProcessBlockingFileURL()
{
    if (!m_data)
        return 0;
    if (!m_replay)
        m_replay = new Replay;
    // The slots in Replay outlive this call but url does not, so each handle must be closed and
    // its slot set to null before returning.
    Replay &r = *m_replay;
    LcUFileURL url;
    int ok = 1;
    for (const Entry &e : m_entries) {
        if (e.m_handle < 0 || e.m_handle >= kMaxHandles)
            continue;
        LcUFileURLHandle *&handle = r.m_url_handles[e.m_handle];
        switch (e.m_action) {
        case eOPEN_R:
        case eOPEN_W:
        case eOPEN_RW: {
            LcUWideStringBuffer wide;
            if (e.m_action == eOPEN_RW) {
                LcUString path;
                if (!MakeTempFile(e.m_pos, &path)) {
                    ok = 0;
                    break;
                }
                LcUString::UTF8ToWideString(path.GetString(), &wide);
            } else if (GetName(e.m_handle)) {
                LcUString::UTF8ToWideString(GetName(e.m_handle), &wide);
            }
            int flags = e.m_action == eOPEN_R    ? LcUFileURL::eOPEN_READ_ONLY
                        : e.m_action == eOPEN_RW ? LcUFileURL::eOPEN_TEMPORARY
                                                 : 0;
            handle = wide.GetString() ? url.OpenURL(wide.GetString(), flags) : nullptr;
            if (!handle)
                ok = 0;
            break;
        }
        case eCLOSE:
            if (handle)
                url.CloseURL(handle);
            handle = nullptr;
            break;
        default:
            if (!IsRead(e.m_action) && !IsWrite(e.m_action))
                break;
            if (!handle || e.m_len >= kDataSize) {
                ok = 0;
                break;
            }
            // As in ProcessFreadFwrite, the outcome of a read is not judged, while a write has to
            // report eDONE.
            if (IsRead(e.m_action))
                url.Read(handle, LcUFileURL::eWAIT, e.m_pos, m_data, e.m_len);
            else if (url.Write(handle, LcUFileURL::eWAIT, e.m_pos, m_data, e.m_len) != LcUFileURL::eDONE)
                ok = 0;
            break;
        }
        if (!ok)
            break;
    }
    // Closes handles left open by the log or by an early stop, while url still exists.
    for (LcUFileURLHandle *&handle : r.m_url_handles) {
        if (handle)
            url.CloseURL(handle);
        handle = nullptr;
    }
    return ok;
}

// Returns 1 once the log has been read, whatever the tests give; their outcomes appear only in the
// printed lines. Eight tests run twice each, giving 16 results.
int LcUFileURLTestEngine::Playback(const unsigned short *path)
{
    if (!ReadLog(path))
        return 0;
    FILE *out = m_out ? m_out : stdout;
    // The tests print to m_out without checking it, so a null stream is replaced first.
    m_out = out;
    auto runTwice = [&](auto test) {
        // Done once per pair and outside the timing: the second run finds whatever the first left
        // in the cache.
        DropCaches();
        for (m_run = 0; m_run < 2; ++m_run) {
            double start = Now();
            int ok = test();
            PrintResult(m_run + 1, ok, Now() - start);
        }
        std::fprintf(m_out, "---------------------------------------------------------\n");
    };
    std::fprintf(m_out, "beginning fread/fwrite test\n");
    runTwice([&] { return ProcessFreadFwrite(); });
    std::fprintf(m_out, "\n### WAIT TIME=%s ###\n\n", "INFINITE");
    for (int mode = 0; mode < 3; ++mode)
        runTwice([&] { return ProcessReadFileWriteFile(1, mode, "INFINITE"); });
    for (int mode = 0; mode < 3; ++mode)
        runTwice([&] { return ProcessReadFileWriteFile(0, mode, "INFINITE"); });
    runTwice([&] { return ProcessBlockingFileURL(); });
    return 1;
}
