// Settings files on disk: folders, locked read-modify-write, atomic replace.

#include "platform/LcUSysRegistryPosix.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "error/LcUError.h"
#include "platform/LcUSysFilePosix.h"
#include "registry/LcUSysRegistryStore.h"

namespace
{

const char kFileName[] = "settings.ini";
const char kLockName[] = "settings.lock";
// A damaged settings file is kept as "<file>.damaged-<UTC time>", with "-N"
// added when that name is taken; this many names are tried.
constexpr int kDamagedNameAttempts = 100;

std::string HomeDir()
{
    const char *home = getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd pw;
    struct passwd *result = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &result) == 0 && result && pw.pw_dir)
        return pw.pw_dir;
    return std::string();
}

// Makes every missing folder of path with mode 0700; 1 when path is a folder at the end.
int MakeDirs(const std::string &path)
{
    if (path.empty() || path[0] != '/')
        return 0;
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return 0;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads a whole file with a size limit: 1 when read, 0 when there is no
// file, -1 when it exists but cannot be read or is no regular file (out is
// then empty). The file is opened without blocking, since opening a FIFO
// would otherwise wait for a writer that may never come.
int ReadFile(const std::string &path, std::string *out)
{
    out->clear();
    long long size = 0;
    int fd = LcUSysFilePosix::OpenRegularFile(path.c_str(), &size);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    bool ok = size >= 0 && (unsigned long long)size <= LcUSysRegistryStore::kMaxFileSize;
    char buffer[65536];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else {
            out->append(buffer, size_t(n));
            if (out->size() > LcUSysRegistryStore::kMaxFileSize)
                ok = false;
        }
    }
    close(fd);
    if (!ok)
        out->clear();
    return ok ? 1 : -1;
}

bool WriteAll(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Replaces path by a new file holding data: written to a temporary file in
// the same folder, synced, renamed over path, and the folder synced.
bool ReplaceFile(const std::string &dir, const std::string &path, const std::string &data)
{
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, data) && fsync(fd) == 0;
    if (close(fd) != 0)
        ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0)
        ok = false;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

// Keeps the settings file at path under a new name beside it before it is
// replaced, as a second link to the same file so that path itself never
// goes missing; *kept receives the name. False when no name could be made:
// the damaged file must then not be replaced.
bool KeepDamaged(const std::string &path, std::string *kept)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    struct tm utc;
    if (!gmtime_r(&now, &utc) || std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc) == 0)
        return false;
    std::string base = path + ".damaged-" + stamp;
    for (int attempt = 1; attempt <= kDamagedNameAttempts; ++attempt) {
        std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (link(path.c_str(), name.c_str()) == 0) {
            *kept = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A file modified less than this before the moment it was read may be
// written again without its size or times showing it (time stamps are as
// coarse as the file system keeps them, up to two seconds): its parsed copy
// is not reused. A write after the read gives a later modification time.
constexpr long long kSettledNanoseconds = 3000000000LL;

long long Nanoseconds(const struct timespec &t)
{
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// What identifies one version of a settings file for reuse of its parse.
struct FileStamp
{
    bool m_exists = false;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    off_t m_size = 0;
    long long m_modified = 0;
    long long m_changed = 0;

    bool operator==(const FileStamp &o) const
    {
        return m_exists == o.m_exists && m_device == o.m_device && m_inode == o.m_inode &&
               m_size == o.m_size && m_modified == o.m_modified && m_changed == o.m_changed;
    }
};

// The stamp of path; false when it cannot be told (then nothing is reused).
bool StampOf(const std::string &path, FileStamp *stamp)
{
    *stamp = FileStamp();
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (!S_ISREG(st.st_mode))
        return false;
    stamp->m_exists = true;
    stamp->m_device = st.st_dev;
    stamp->m_inode = st.st_ino;
    stamp->m_size = st.st_size;
    stamp->m_modified = Nanoseconds(st.st_mtim);
    stamp->m_changed = Nanoseconds(st.st_ctim);
    return true;
}

long long RealTimeNanoseconds()
{
    struct timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0)
        return 0;
    return Nanoseconds(now);
}

// The last parse of one tree's file.
struct ParsedTree
{
    std::string m_path;
    FileStamp m_stamp;
    bool m_reusable = false;
    std::shared_ptr<const LcUSysRegistryStore> m_store;
};

std::mutex s_parsed_mutex;

// The user and the machine tree's last parse. Never destroyed, so that a
// read during the process's exit finds them.
ParsedTree &Parsed(LcUSysRegistryPosix::Tree tree)
{
    static ParsedTree *const parsed = new ParsedTree[2];
    return parsed[tree == LcUSysRegistryPosix::eMachineTree ? 1 : 0];
}

// The parse of path, read now.
std::shared_ptr<const LcUSysRegistryStore> ParseFile(const std::string &path)
{
    auto store = std::make_shared<LcUSysRegistryStore>();
    std::string data;
    if (path.empty() || ReadFile(path, &data) < 0)
        data.clear();
    store->Parse(data.data(), data.size());
    return store;
}

} // namespace

std::string LcUSysRegistryPosix::TreeDir(Tree tree)
{
    if (tree == eMachineTree) {
        const char *machine = getenv("TK_MACHINE_CONFIG");
        if (machine && machine[0] == '/')
            return machine;
        return "/etc/tarnwick";
    }
    // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
    const char *config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/tarnwick";
    std::string home = HomeDir();
    if (home.empty())
        return std::string();
    return home + "/.config/tarnwick";
}

std::string LcUSysRegistryPosix::TreeFile(Tree tree)
{
    std::string dir = TreeDir(tree);
    return dir.empty() ? dir : dir + "/" + kFileName;
}

int LcUSysRegistryPosix::MachineWritable()
{
    std::string dir = TreeDir(eMachineTree);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    return access(dir.c_str(), W_OK) == 0 ? 1 : 0;
}

void LcUSysRegistryPosix::Load(Tree tree, LcUSysRegistryStore *store)
{
    *store = *Snapshot(tree);
}

std::shared_ptr<const LcUSysRegistryStore> LcUSysRegistryPosix::Snapshot(Tree tree)
{
    std::string path = TreeFile(tree);
    ParsedTree &parsed = Parsed(tree);
    std::lock_guard<std::mutex> lock(s_parsed_mutex);
    FileStamp before;
    bool known = !path.empty() && StampOf(path, &before);
    if (known && parsed.m_reusable && parsed.m_store && parsed.m_path == path && parsed.m_stamp == before)
        return parsed.m_store;
    long long readAt = RealTimeNanoseconds();
    std::shared_ptr<const LcUSysRegistryStore> store = ParseFile(path);
    // Reused only when the file did not change while it was read and had
    // settled before.
    FileStamp after;
    bool settled = known && StampOf(path, &after) && after == before &&
                   (!before.m_exists || readAt - before.m_modified >= kSettledNanoseconds);
    parsed.m_path = path;
    parsed.m_stamp = before;
    parsed.m_reusable = settled;
    parsed.m_store = store;
    return store;
}

int LcUSysRegistryPosix::Edit(Tree tree, const std::function<int(LcUSysRegistryStore &)> &edit)
{
    std::string dir = TreeDir(tree);
    if (dir.empty())
        return 0;
    // The machine folder is made by the installer; only the user's is created here.
    if (tree == eUserTree ? !MakeDirs(dir) : !MachineWritable())
        return 0;
    std::string lockPath = dir + "/" + kLockName;
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return 0;
    while (flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lockFd);
            return 0;
        }
    }
    std::string path = dir + "/" + kFileName;
    std::string data;
    int result = 0;
    std::string kept;
    // A file that exists but cannot be read is left alone rather than replaced
    // by one that lacks everything it held.
    if (ReadFile(path, &data) >= 0) {
        LcUSysRegistryStore store;
        store.Parse(data.data(), data.size());
        result = edit(store);
        if (result && store.IsChanged()) {
            // A file beyond the read limit would read as empty from then on, and
            // every later write would fail: such a change is refused instead.
            // The lines of a damaged file that could not be read would be lost
            // with the rewrite: the file is kept beside it first.
            std::string text = store.Serialise();
            if (text.size() > LcUSysRegistryStore::kMaxFileSize ||
                (store.GetDamagedLines() && !KeepDamaged(path, &kept)))
                result = 0;
            else if (!ReplaceFile(dir, path, text)) {
                result = 0;
                // The damaged file is still in place: no second copy of it.
                if (!kept.empty())
                    unlink(kept.c_str());
                kept.clear();
            }
        }
    }
    flock(lockFd, LOCK_UN);
    close(lockFd);
    {
        // This process's own change is seen by its next read even where the
        // file's stamp could not tell it.
        std::lock_guard<std::mutex> lock(s_parsed_mutex);
        Parsed(tree).m_reusable = false;
    }
    // Posted once the lock is gone: a handler may read or write settings.
    if (!kept.empty())
        LcUError::Post(LcUError::eWARNING, LcUError::GetComponent(),
                       "Settings file \"%s\" was damaged: it is kept as \"%s\" and replaced by what "
                       "could be read of it",
                       path.c_str(), kept.c_str());
    return result;
}
