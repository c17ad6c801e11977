// File search through the session manager's search-path lists, lock files,
// the per-thread file-name hooks, the path scanner and the stdio helpers.
#include "sn_utils.h"
#include "sn_msgs.h"

#include "LcTagIntShader.h"
#include "limemman.h"
#include "sn_confg.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_strng.h"
#include "sn_vars.h"
#include "ss_state.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

// The current session, when the sessions component is linked in: the file
// request of kind 6 goes to its message handler.
LtEntity RlSessionCurrentEntity() __attribute__((weak));
// The driver module's services, when it is installed.
struct _LtDriver;
LI_EXPORT _LtDriver *LiDriverGet(void);
LI_EXPORT _LtDriver *LiDriverFindFromName(const char *name);
LI_EXPORT LtStatus LiDriverGetControl(_LtDriver *driver, LtNat32 code, LtData *value);

namespace
{

// The flags a new UtilityState starts with. RlSessionGetFlags also answers them while there is no
// state, so a caller sees the same value before RlSessionUtilsInitialise as right after it.
constexpr LtNat32 kStartFlags = 3;
constexpr LtNat32 kListGrowth = 10;
constexpr LtNat32 kNotFound = 2;
constexpr const char *kAllFilesFilter = "All Files (*.*)|*.*||";
constexpr const char *kLockSuffix = ".LCK";

// One search-path list. paths and flags are parallel: entry i of one belongs to entry i of the
// other, so code that adds or removes an entry must change both under g_listLock. last is the
// index of the entry most recently added or matched by AddNative.
struct SearchList
{
    std::vector<std::string> paths;
    std::vector<LtNat32> flags;
    LtNat32 last = 0;
    bool hasFilter = false;
    std::string filter;
    LtNat32 prompt = 0;
};

// One row of the built-in image driver table; the handle and capability
// bits are looked up on first use.
struct DriverRow
{
    // The name LiDriverFindFromName is asked for, and the id of the message that describes the
    // format in a file filter; a message of 0 gives the row no descriptive text.
    const char *name;
    LtNat32 message;
    bool looked;
    _LtDriver *handle;
    LtNat32 capabilities;
};

constexpr int kDriverRows = 12;
constexpr size_t kImageFilterSize = 1024;
// RowDriver keeps these bits per driver, and ImageFilter compares them with the direction of a
// request: reading needs 0x100, writing 0x200, and a request for both 0x300.
constexpr LtNat32 kCapabilityRead = 0x100, kCapabilityWrite = 0x200;

// All state of the search utilities that threads share: created by RlSessionUtilsInitialise,
// deleted by RlSessionUtilsTerminate. g_listLock guards its contents. That mutex is not recursive,
// so a function that holds it must not call one that takes it, such as RlSessionGetFlags or
// ListEntries.
struct UtilityState
{
    SearchList lists[kRlSearchLists];
    LtNat32 flags = kStartFlags;
    bool filtersSet = false;
    // The window display driver comes from libzurtkitqt.so and is looked up
    // like the others; the printer driver does not exist on this platform:
    // its row counts as looked up and answers none.
    DriverRow drivers[kDriverRows] = {
        {"lidrvwin", 0, false, nullptr, 0},   {"lidrvtif", 404, false, nullptr, 0},
        {"lidrvtga", 403, false, nullptr, 0}, {"lidrvbmp", 401, false, nullptr, 0},
        {"lidrvjpg", 402, false, nullptr, 0}, {"lidrvepx", 412, false, nullptr, 0},
        {"lidrvwpp", 0, true, nullptr, 0},    {"lidrvps", 406, false, nullptr, 0},
        {"lidrvimg", 0, false, nullptr, 0},   {"lidrvrli", 405, false, nullptr, 0},
        {"lidrvhdr", 416, false, nullptr, 0}, {"lidrvexr", 417, false, nullptr, 0}};
    // The last image filter built and the direction mask it was built for.
    std::string imageFilter;
    LtNat32 imageFilterMask = 0;
    // Needed beside the mask because 0 is a mask a request can really have. Without it the first
    // such request would match the initial mask and get the empty text that was never built.
    bool imageFilterBuilt = false;
};

const LtNat32 kPrompts[kRlSearchLists] = {110, 109, 202, 304, 305};
// Message ids of the lists' filter texts, by list index. List 2 has 0 because its filter is put
// together from the installed drivers by ImageFilter.
const LtNat32 kFilterMessages[kRlSearchLists] = {407, 411, 0, 414, 415};

UtilityState *g_utils = nullptr;
// The lists are read by any thread that has the hooks pushed (the render
// queue opens textures) while the application thread adds to them.
std::mutex g_listLock;

// Locks this process made: lock path to the device and inode the lock file
// had when it was made.
struct LockIdentity
{
    // Device and inode together identify a file whatever its name. DropLock compares them to tell
    // the lock made here from a later file of the same name.
    dev_t device;
    ino_t inode;
};
std::mutex g_lockFilesLock;
std::map<std::string, LockIdentity> g_lockFiles;

// Per-thread hook state: the depth of unmatched pushes and the file
// functions the thread used before its first push.
struct ThreadHooks
{
    // Above 0 the three functions below are in force. The first push fills open and close with a
    // default where no callback was set, so those two are not null while depth is above 0; search
    // may be.
    LtNat32 depth = 0;
    LtFunc open = nullptr, close = nullptr, search = nullptr;
};
thread_local ThreadHooks t_hooks;
// Per-thread result buffers: the found path and the two split parts.
thread_local std::string t_found, t_directory, t_file;

bool WideOrUtf8()
{
    int e = RlSessionGetTextEncoding();
    return e == RlEncodingWide || e == RlEncodingUtf8;
}

// A session string as the C library takes it.
std::string ToNative(const char *s)
{
    // A null string and a failed conversion both come back empty, so callers test the result for
    // emptiness and need no separate error path.
    if (!s)
        return {};
    if (WideOrUtf8()) {
        const char *m = RlSessionStringConvert(s, RlEncodingCurrent, RlEncodingMultiByte);
        return m ? std::string(m) : std::string();
    }
    return s;
}

// A native path handed back in the session's encoding.
const char *FromNative(const std::string &s)
{
    if (WideOrUtf8())
        return RlSessionStringFromMultiByte(s.c_str());
    // In the other encodings the pointer leads into s itself, so s must outlive the result. That
    // is why Found passes the thread's own t_found and not a local string.
    return s.c_str();
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// With hooks pushed, the functions saved at the first push are used and the callback is not asked
// for again. OpenHook itself arrives here through RlSessionFindFile, so the saved function is what
// keeps an open from leading back into OpenHook.
LtFileOpenFunc OpenFunction()
{
    LtFunc f = t_hooks.depth ? t_hooks.open : LiCallBackGet(0x10012);
    return f ? reinterpret_cast<LtFileOpenFunc>(f) : RlFileOpenDefault;
}

LtFileCloseFunc CloseFunction()
{
    LtFunc f = t_hooks.depth ? t_hooks.close : LiCallBackGet(0x10013);
    return f ? reinterpret_cast<LtFileCloseFunc>(f) : RlFileCloseDefault;
}

void *KindWord(LtNat32 flags)
{
    // Turns the list bits of a request into the context word of the open function. Example:
    // 0x51A01 leaves 0x50000, which contains 0x40000, so the word is 1; list bits without 0x40000
    // give 5. OpenHook reads the same word back: 1 to 4 select 0x40000 again, 5 does not.
    LtNat32 lists = flags & 0x1F0000;
    LtNat32 kind = !lists ? 0 : (lists & 0x40000) ? 1 : 5;
    return reinterpret_cast<void *>(static_cast<uintptr_t>(kind));
}

// Takes the lock of a path: 0 made (and remembered as this process's), 1
// another lock exists, 2 the lock could not be made for another reason.
int TakeLock(const std::string &path)
{
    std::string lock = path + kLockSuffix;
    // O_EXCL makes creation fail when the file exists, so test and creation are one step. The
    // existence of the file is the lock; the descriptor is closed soon after and holds nothing.
    int fd = ::open(lock.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 1 : 2;
    struct stat info
    {};
    // The identity is taken from the open descriptor and not by name, so it is certainly that of
    // the file just created. Without an identity DropLock could not recognise the lock later, so a
    // failure here takes the file away again.
    int statResult = fstat(fd, &info);
    ::close(fd);
    if (statResult != 0) {
        ::unlink(lock.c_str());
        return 2;
    }
    std::lock_guard<std::mutex> guard(g_lockFilesLock);
    g_lockFiles[lock] = LockIdentity{info.st_dev, info.st_ino};
    return 0;
}

// Removes a lock file only when this process made it and the file at its
// name is still that one; a lock another process made is never touched.
void DropLock(const std::string &lock)
{
    std::lock_guard<std::mutex> guard(g_lockFilesLock);
    auto it = g_lockFiles.find(lock);
    if (it == g_lockFiles.end())
        return;
    struct stat info
    {};
    // lstat looks at the name itself, so a symbolic link put there since does not pass for the
    // file it leads to. The entry is forgotten below whether or not the file was removed, because
    // this process no longer holds that lock.
    if (::lstat(lock.c_str(), &info) == 0 && info.st_dev == it->second.device &&
        info.st_ino == it->second.inode)
        ::unlink(lock.c_str());
    g_lockFiles.erase(it);
}

// Tries one exact path, without any search. The order is lock, existence conditions, open; each
// failure after the lock goes through fail, which drops the lock again. Without out the file is
// opened and closed at once, so the call only shows that it can be opened.
int TryOpenNative(const std::string &path, LtNat32 flags, FILE **out)
{
    if (out)
        *out = nullptr;
    LtNat32 mode;
    // Chooses the mode for the open function. Example: read and write without kRlFileMustExist
    // gives 2, then 0x22 with the bit below, and the file is opened with 0x32. With
    // kRlFileMustExist the same request gives 1, then 0x21, and is opened with 0x31.
    if ((flags & kRlFileWrite) && (flags & kRlFileReadWrite)) {
        mode = 3;
    } else if (flags & kRlFileRead) {
        if ((flags & kRlFileWrite) && !(flags & kRlFileMustExist)) {
            mode = 2;
        } else {
            // Opening for reading shows by itself whether the file is there, so the separate probe
            // further down is not needed.
            mode = 1;
            flags &= ~(kRlFileMustExist | kRlFileMustNotExist);
        }
    } else if (flags & kRlFileWrite) {
        mode = 2;
    } else {
        // Neither read nor write: the request only asks about existence. When it carries a
        // condition it takes no lock, and the answer is RlTryPassed or RlTryConditionFailed.
        mode = 0;
        if (flags & (kRlFileMustExist | kRlFileMustNotExist))
            flags &= ~kRlFileLock;
    }
    if ((flags & kRlFileRead) && (flags & kRlFileWrite))
        mode |= 0x20;
    void *kind = KindWord(flags);
    LtFileOpenFunc open = OpenFunction();
    // The lock is taken first and in one step, so two processes can never
    // both see no lock and both make one.
    bool locked = false;
    if (flags & kRlFileLock) {
        int taken = TakeLock(path);
        if (taken == 1)
            return RlTryLockExists;
        // A lock that cannot be made for a reason other than an existing one, such as a folder
        // without write permission, does not stop the open. The outcome is then RlTryOpened and
        // not RlTryLocked, which tells the caller that it holds no lock.
        locked = taken == 0;
    }
    auto fail = [&](int outcome) {
        if (locked)
            DropLock(path + kLockSuffix);
        return outcome;
    };
    if (flags & (kRlFileMustExist | kRlFileMustNotExist)) {
        // Existence is tested through the same open function that opens the file later, so an
        // application that replaces file access also decides what exists.
        FILE *probe = open(path.c_str(), 0x11, kind);
        if (probe) {
            CloseFunction()(probe);
            if (flags & kRlFileMustNotExist)
                return fail(RlTryConditionFailed);
        } else if (flags & kRlFileMustExist) {
            return fail(RlTryConditionFailed);
        }
        if (mode == 0 && !(flags & kRlFileLock))
            return RlTryPassed;
    }
    if (mode) {
        FILE *file = open(path.c_str(), mode | 0x10, kind);
        if (!file)
            return fail(RlTryOpenFailed);
        if (out)
            *out = file;
        else
            CloseFunction()(file);
    }
    if (!(flags & kRlFileLock))
        return RlTryOpened;
    return locked ? RlTryLocked : RlTryOpened;
}

// Splits a native path: 0, 2 (all directory) or 0x20000012 (empty).
LtStatus SplitNative(const std::string &path, std::string *directory, std::string *file, bool *hasDirectory)
{
    *hasDirectory = false;
    directory->clear();
    file->clear();
    if (path.empty())
        return 0x20000012;
    if (IsSeparator(path.back())) {
        *directory = path;
        *hasDirectory = true;
        return 2;
    }
    // Cuts at the last separator, which goes into neither part. Examples: "a/b/c.tif" gives "a/b"
    // and "c.tif"; "c.tif" gives no directory; "/c.tif" gives an empty directory with hasDirectory
    // set, so callers must tell an empty directory from none.
    for (size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i])) {
            *directory = path.substr(0, i);
            *file = path.substr(i + 1);
            *hasDirectory = true;
            return 0;
        }
    }
    *file = path;
    return 0;
}

// Puts one separator between the parts unless one is there already: "tex" with "a.tif", and "tex"
// with "/a.tif", both give "tex/a.tif". An empty directory stands for the root and gives "/a.tif".
std::string Join(const std::string &directory, const std::string &name)
{
    if (!name.empty() && IsSeparator(name[0]))
        return directory + name;
    if (!directory.empty() && IsSeparator(directory.back()))
        return directory + name;
    return directory + "/" + name;
}

// Adds a native directory to a list, or finds it there. Entries are compared as exact text, so
// "tex" and "tex/" are two entries. An index of 0 can mean the first entry or a failure; only the
// status tells them apart.
LtStatus AddNative(int list, const std::string &directory, LtNat32 flags, LtNat32 *index)
{
    if (index)
        *index = 0;
    if (!g_utils || list < 0 || list >= kRlSearchLists || directory.empty())
        return 0x20000012;
    std::lock_guard<std::mutex> guard(g_listLock);
    SearchList &l = g_utils->lists[list];
    for (size_t i = 0; i < l.paths.size(); ++i) {
        if (l.paths[i] == directory) {
            l.last = static_cast<LtNat32>(i);
            if (index)
                *index = l.last;
            return 0;
        }
    }
    // Bit 2 asks for a lookup only: a directory that is not in the list is refused and not added.
    if (flags & 2)
        return 0x20000012;
    try {
        if (l.paths.size() == l.paths.capacity()) {
            l.paths.reserve(l.paths.size() + kListGrowth);
            l.flags.reserve(l.paths.size() + kListGrowth);
        }
        // Room for the flags is made before the path goes in, so the second push_back cannot run
        // out of memory and leave a path without flags. Should the sizes differ all the same, the
        // handler below takes the extra path out.
        l.flags.reserve(l.paths.size() + 1);
        l.paths.push_back(directory);
        // Only the high half is kept with the entry; the low bits steer this call alone.
        // RlSessionFindFile later tests 0x10000 of the kept word to choose what it reports in how.
        l.flags.push_back(flags & 0xFFFF0000u);
    } catch (const std::bad_alloc &) {
        if (l.paths.size() > l.flags.size())
            l.paths.pop_back();
        return 0x20000006;
    }
    l.last = static_cast<LtNat32>(l.paths.size() - 1);
    if (index)
        *index = l.last;
    return 0;
}

// The directory part of a found path, remembered in a list.
void Remember(int list, const std::string &found)
{
    if (list < 0)
        return;
    std::string directory, file;
    bool hasDirectory = false;
    SplitNative(found, &directory, &file, &hasDirectory);
    // An empty directory, as "/c.tif" gives, is not remembered. The status of the addition is
    // dropped because the file has been found either way.
    if (hasDirectory && !directory.empty())
        AddNative(list, directory, 1, nullptr);
}

// A snapshot of the lists the request selects, taken under the list lock.
std::vector<std::pair<std::string, LtNat32>> ListEntries(int list)
{
    // Copies are handed out so that files can be tried without the lock. The open functions may
    // belong to the application, and one that searched or added a path while this thread held the
    // lock would block for ever. The caller checks the range of list.
    std::lock_guard<std::mutex> guard(g_listLock);
    std::vector<std::pair<std::string, LtNat32>> entries;
    if (!g_utils)
        return entries;
    const SearchList &l = g_utils->lists[list];
    for (size_t i = 0; i < l.paths.size(); ++i)
        entries.emplace_back(l.paths[i], l.flags[i]);
    return entries;
}

const char *MessageText(LtNat32 id)
{
    return RlSessionMessageLookup(1, id);
}

// The driver of a table row (1 to 12), looked up and asked for its
// capability bits once; called with the list lock held.
_LtDriver *RowDriver(int row)
{
    DriverRow &d = g_utils->drivers[row - 1];
    if (!d.looked) {
        // Set before the lookup, so a driver that is not installed is looked for once and not on
        // every filter. The calls below run under the list lock, so what they reach must not come
        // back into a function here that takes it.
        d.looked = true;
        d.handle = LiDriverFindFromName(d.name);
        LtData caps{};
        if (d.handle && LiDriverGetControl(d.handle, 0x1A001F, &caps) == 0)
            d.capabilities = caps.value.n32;
    }
    return d.handle;
}

// Builds the image filter for a request's direction, or keeps the one
// built for the same direction; called with the list lock held.
const std::string &ImageFilter(LtNat32 flags)
{
    UtilityState &u = *g_utils;
    LtNat32 mask = 0;
    if (flags & (kRlFileMustExist | kRlFileRead))
        mask |= kCapabilityRead;
    if (flags & kRlFileWrite)
        mask |= kCapabilityWrite;
    if (u.imageFilterBuilt && mask == u.imageFilterMask)
        return u.imageFilter;
    std::string entries, all;
    for (int row = 1; row <= kDriverRows; ++row) {
        _LtDriver *driver = RowDriver(row);
        const DriverRow &d = u.drivers[row - 1];
        // A driver must have every bit of the mask: for a request to read and write, mask 0x300,
        // one that only reads (0x100) is left out.
        if (!driver || (d.capabilities & mask) != mask)
            continue;
        LtData extension{};
        if (LiDriverGetControl(driver, 0x1A0003, &extension) != 0)
            continue;
        if (const char *text = d.message ? MessageText(d.message) : nullptr)
            entries += text;
        if (extension.type == LtTypeString && extension.value.str && *extension.value.str) {
            // Example: the extension ".tif" gives the pattern "*.tif", adds " (*.tif)|*.tif|"
            // after the row's message text, and joins the combined list as "*.tif;*.tga" and so
            // on.
            const std::string pattern = std::string("*") + extension.value.str;
            entries += " (" + pattern + ")|" + pattern + "|";
            all += (all.empty() ? "" : ";") + pattern;
        }
    }
    std::string filter;
    if (flags & kRlFileAllImages) {
        if (const char *text = MessageText(413))
            filter += text;
        filter += "|" + all + "|";
    }
    filter += entries;
    // The filter lives in a buffer of 1024 characters.
    if (filter.size() >= kImageFilterSize)
        filter.resize(kImageFilterSize - 1);
    u.imageFilter = filter;
    u.imageFilterMask = mask;
    u.imageFilterBuilt = true;
    return u.imageFilter;
}

// Asks the application for the file (notification kind 6); the path it
// names, or an empty text.
std::string AskApplication(const std::string &name, int chosen, LtNat32 flags)
{
    std::string filter;
    if (const char *t = MessageText(407))
        filter += t;
    for (int list = 1; list < kRlSearchLists; ++list) {
        if (!(flags & (kRlFileList0 << list)))
            continue;
        // The lock is taken for short stretches and is free again before the dispatch below. The
        // application's handler may itself add search paths or start a search, which would block
        // if this thread still held it.
        std::lock_guard<std::mutex> guard(g_listLock);
        if (list == 2)
            filter += ImageFilter(flags);
        else if (g_utils && g_utils->lists[list].hasFilter)
            filter += g_utils->lists[list].filter;
    }
    LtNat32 prompt = 0;
    {
        std::lock_guard<std::mutex> guard(g_listLock);
        const SearchList &l = g_utils->lists[chosen];
        if (chosen == 2)
            filter += g_utils->imageFilterBuilt ? g_utils->imageFilter : std::string(kAllFilesFilter);
        else
            filter += l.hasFilter ? l.filter : std::string(kAllFilesFilter);
        prompt = l.prompt;
    }
    LtData arguments[3] = {};
    arguments[0].type = LtTypeString;
    arguments[0].value.str = FromNative(name);
    // The name is copied so that the argument does not depend on the storage of the conversion
    // result. The name and filter arguments both point into locals, so the handler can use them
    // only until the dispatch returns.
    std::string argumentName = arguments[0].value.str ? arguments[0].value.str : "";
    arguments[0].value.str = argumentName.c_str();
    arguments[1].type = LtTypeString;
    arguments[1].value.str = filter.c_str();
    arguments[2].type = LtTypeNat32;
    arguments[2].value.n32 = 0;
    LtData response{};
    response.type = LtTypeString;
    // The function is a weak symbol: without the sessions component its address is null, and the
    // request goes out with no session.
    LtEntity session = RlSessionCurrentEntity ? RlSessionCurrentEntity() : nullptr;
    int answer = RlSessionNotifyDispatch(session, 6, prompt, &response, arguments, 3);
    if (answer != 1 || response.type != LtTypeString || !response.value.str || !*response.value.str)
        return {};
    return ToNative(response.value.str);
}

LtStatus Found(const std::string &name, const std::string &path, FILE *file, FILE **fileOut,
               const char **pathOut)
{
    // The path goes into the thread's buffer first, because the pointer handed out may lead
    // straight into it. Such a pointer holds until the next successful find on the same thread.
    t_found = path;
    if (fileOut)
        *fileOut = file;
    if (pathOut)
        *pathOut = FromNative(t_found);
    RlSessionTrace(nullptr, "Found: \"%s\" as \"%s\"\n", name.c_str(), t_found.c_str());
    return 0;
}

bool Hit(int outcome)
{
    // Relies on the order of the outcome values: everything from RlTryPassed to RlTryLocked is a
    // success. A new failure outcome must lie outside that range, or searches would stop at it.
    return outcome >= RlTryPassed && outcome <= RlTryLocked;
}

// The open function the thread has while hooks are pushed: it turns an open mode into a search
// request, so that code which only knows how to open a name also searches the lists. Example: mode
// 0x21 has access 1 and bit 0x20, so it asks for reading with kRlFileMustExist.
FILE *OpenHook(const char *name, LtNat32 mode, void *context)
{
    LtNat32 kind = static_cast<LtNat32>(reinterpret_cast<uintptr_t>(context));
    LtNat32 request = kRlFileList0;
    LtNat32 access = mode & 0xF;
    if (access == 2)
        request |= kRlFileWrite;
    else if (access == 3)
        request |= kRlFileWrite | kRlFileReadWrite;
    else
        request |= (mode & 0x20) ? kRlFileRead | kRlFileMustExist : kRlFileRead;
    if (mode & 0x20)
        request |= 0xC;
    LtNat32 low = kind & 0xFFFFFF;
    if (low >= 1 && low <= 4)
        request |= 0x40000;
    const char *sessionName = name;
    // Without bit 0x1000000 in the context the name is taken as UTF-8 and converted to the
    // session's encoding, which RlSessionFindFile expects. With the bit it is passed on as it is.
    if (!(kind & 0x1000000)) {
        sessionName = RlSessionStringConvert(name, RlEncodingUtf8, RlEncodingCurrent);
        if (!sessionName)
            return nullptr;
    }
    FILE *file = nullptr;
    RlSessionFindFile(sessionName, request, nullptr, &file, nullptr);
    return file;
}

LtStatus CloseHook(FILE *file)
{
    LtFunc f = t_hooks.close ? t_hooks.close : reinterpret_cast<LtFunc>(RlFileCloseDefault);
    return reinterpret_cast<LtFileCloseFunc>(f)(file) ? 2 : 0;
}

// Reports each name as found without looking, since the search happens when OpenHook opens it. The
// result is the caller's own pointer and not a new string, so it lives as long as name and must
// not be released separately.
LtStatus SearchHook(const char *name, const char *, char **found, int)
{
    if (found)
        *found = const_cast<char *>(name);
    return 0;
}

} // namespace

LtStatus RlSessionUtilsInitialise()
{
    if (g_utils)
        return 0x20000012;
    auto *u = new (std::nothrow) UtilityState;
    if (!u)
        return 0x20000006;
    // The configuration comes first because it can fail; the new state is then deleted before
    // anything else has seen it. g_utils is set last, under the lock, so other threads meet only a
    // complete state.
    if (LtStatus status = RlConfigInitialise()) {
        delete u;
        return status;
    }
    for (int i = 0; i < kRlSearchLists; ++i) {
        u->lists[i].prompt = kPrompts[i];
        u->lists[i].paths.reserve(kListGrowth);
        u->lists[i].flags.reserve(kListGrowth);
    }
    std::lock_guard<std::mutex> guard(g_listLock);
    g_utils = u;
    return 0;
}

LtStatus RlSessionUtilsStart()
{
    if (!g_utils)
        return 0x20000012;
    std::lock_guard<std::mutex> guard(g_listLock);
    if (g_utils->filtersSet)
        return 0;
    // A second call changes nothing. A list whose message has no text keeps hasFilter false, and
    // AskApplication then offers the filter for all files if that list is the chosen one.
    g_utils->filtersSet = true;
    for (int i = 0; i < kRlSearchLists; ++i) {
        if (!kFilterMessages[i])
            continue;
        if (const char *text = MessageText(kFilterMessages[i])) {
            g_utils->lists[i].filter = text;
            g_utils->lists[i].hasFilter = true;
        }
    }
    return 0;
}

LtStatus RlSessionUtilsPurge()
{
    return g_utils ? 0 : 0x20000012;
}

LtStatus RlSessionUtilsTerminate()
{
    if (!g_utils)
        return 0x20000012;
    RlConfigTerminate();
    std::lock_guard<std::mutex> guard(g_listLock);
    delete g_utils;
    g_utils = nullptr;
    return 0;
}

LtStatus RlSessionAddSearchPath(int list, const char *directory, LtNat32 flags, LtNat32 *index)
{
    if (index)
        *index = 0;
    if (!directory || !*directory)
        return 0x20000012;
    std::string native = ToNative(directory);
    // Bit 4 says the argument is the path of a file whose directory is meant: "tex/a.tif" adds
    // "tex". "a.tif" and "/a.tif" are refused, as they leave no directory text to store.
    if (flags & 4) {
        std::string dir, file;
        bool hasDirectory = false;
        SplitNative(native, &dir, &file, &hasDirectory);
        if (!hasDirectory || dir.empty())
            return 0x20000012;
        native = dir;
    }
    return AddNative(list, native, flags, index);
}

// Takes the directory as native text, unlike RlSessionAddSearchPath, which converts a session
// string. It must match the stored entry exactly; 2 means the list does not hold it.
LtStatus RlSessionRemoveSearchPath(int list, const std::string &directory)
{
    std::lock_guard<std::mutex> guard(g_listLock);
    if (!g_utils || list < 0 || list >= kRlSearchLists)
        return 0x20000012;
    SearchList &l = g_utils->lists[list];
    for (size_t i = 0; i < l.paths.size(); ++i)
        if (l.paths[i] == directory) {
            l.paths.erase(l.paths.begin() + static_cast<std::ptrdiff_t>(i));
            l.flags.erase(l.flags.begin() + static_cast<std::ptrdiff_t>(i));
            if (l.last >= l.paths.size())
                l.last = 0;
            return 0;
        }
    return 2;
}

std::vector<std::string> RlSessionSearchPaths(int list)
{
    std::vector<std::string> paths;
    if (list < 0 || list >= kRlSearchLists)
        return paths;
    for (auto &entry : ListEntries(list))
        paths.push_back(entry.first);
    return paths;
}

const char *RlSessionSearchFilter(int list)
{
    std::lock_guard<std::mutex> guard(g_listLock);
    if (!g_utils || list < 0 || list >= kRlSearchLists || !g_utils->lists[list].hasFilter)
        return nullptr;
    return g_utils->lists[list].filter.c_str();
}

LtStatus RlSessionSplitPath(const char *path, const char **directory, const char **file)
{
    if (directory)
        *directory = nullptr;
    if (file)
        *file = nullptr;
    bool hasDirectory = false;
    // The parts lie in thread buffers that the next split on this thread overwrites, and they stay
    // in the native encoding. A missing part is null: "c.tif" gives no directory, while "/c.tif"
    // gives an empty one.
    LtStatus status = SplitNative(ToNative(path), &t_directory, &t_file, &hasDirectory);
    if (status & 0x20000000)
        return status;
    if (directory && hasDirectory)
        *directory = t_directory.c_str();
    if (file && !t_file.empty())
        *file = t_file.c_str();
    return status;
}

int RlSessionTryOpen(const char *path, LtNat32 flags, FILE **file)
{
    if (file)
        *file = nullptr;
    if (!path || !*path)
        return RlTryOpenFailed;
    return TryOpenNative(ToNative(path), flags, file);
}

// Finds a file in a fixed order: the name as given, the selected lists, the first entry of list 0
// as a last resort, then the application. The first hit ends the search. how tells where it came
// from: 0 as given, 1 or 5 from a list, 3 from the application.
LtStatus RlSessionFindFile(const char *name, LtNat32 flags, LtNat32 *how, FILE **fileOut,
                           const char **pathOut)
{
    if (how)
        *how = 0;
    if (fileOut)
        *fileOut = nullptr;
    if (pathOut)
        *pathOut = nullptr;
    // The name is copied before anything is written, so a caller may pass in the path that an
    // earlier find on this thread returned.
    std::string native = name && *name ? ToNative(name) : std::string();
    const bool hasName = !native.empty();
    FILE *file = nullptr;
    // Without fileOut each try closes the file again at once, so no open file is left behind that
    // the caller does not know of.
    FILE **target = fileOut ? &file : nullptr;
    const LtNat32 utilityFlags = RlSessionGetFlags();
    if (!(utilityFlags & kRlUtilitySearchLists)) {
        if (hasName && Hit(TryOpenNative(native, flags, target)))
            return Found(native, native, file, fileOut, pathOut);
        return kNotFound;
    }
    if (!g_utils)
        return kNotFound;
    std::string directory, fileName;
    bool hasDirectory = false;
    if (hasName && !(flags & kRlFileNoSplit)) {
        LtStatus split = SplitNative(native, &directory, &fileName, &hasDirectory);
        if (split & 0x20000000)
            return split;
    }
    // The single selected list, list 0 when several are; with none
    // selected, list 0 unless the request carries only high bits, in which
    // case nothing is remembered and nobody is asked.
    int chosen = 0, selected = 0;
    for (int list = 0; list < kRlSearchLists; ++list) {
        if (flags & (kRlFileList0 << list)) {
            chosen = list;
            ++selected;
        }
    }
    // Example: 0x51A01 selects two lists, so chosen is 0; list 0 then supplies the prompt, and a
    // remembered directory goes there.
    if (selected != 1)
        chosen = 0;
    if (!selected && (flags & 0xC0000000u))
        chosen = -1;
    if (hasName && !(flags & kRlFileNotAsGiven) && Hit(TryOpenNative(native, flags, target))) {
        if (flags & kRlFileRemember)
            Remember(chosen, native);
        return Found(native, native, file, fileOut, pathOut);
    }
    if (hasName) {
        for (int list = 0; list < kRlSearchLists; ++list) {
            if (!(flags & (kRlFileList0 << list)))
                continue;
            auto entries = ListEntries(list);
            // The first pass joins the whole name to each entry, the second only its file part.
            // For "maps/a.tif" and the entry "tex" that is "tex/maps/a.tif", then "tex/a.tif". All
            // entries get the first pass before any gets the second, so a match of the fuller path
            // wins.
            for (int pass = 0; pass < (hasDirectory && !fileName.empty() ? 2 : 1); ++pass) {
                const std::string &part = pass ? fileName : native;
                for (auto &[path, entryFlags] : entries) {
                    std::string candidate = Join(path, part);
                    if (Hit(TryOpenNative(candidate, flags, target))) {
                        if (how)
                            *how = (entryFlags & 0x10000) ? 0x5 : 0x1;
                        return Found(native, candidate, file, fileOut, pathOut);
                    }
                }
            }
        }
        // Skipped when list 0 was selected, because the loop above has then tried its first entry
        // already.
        if ((flags & kRlFileLastResort) && !(flags & kRlFileList0)) {
            auto entries = ListEntries(0);
            if (!entries.empty()) {
                for (int pass = 0; pass < (hasDirectory && !fileName.empty() ? 2 : 1); ++pass) {
                    std::string candidate = Join(entries[0].first, pass ? fileName : native);
                    if (Hit(TryOpenNative(candidate, flags, target))) {
                        if (how)
                            *how = 0x5;
                        return Found(native, candidate, file, fileOut, pathOut);
                    }
                }
            }
        }
    }
    // Reached with an empty name too: nothing has been tried then, and the application alone
    // decides. Its answer must still pass the same open and conditions as any other candidate.
    if ((flags & kRlFileAsk) && chosen >= 0) {
        std::string answer = AskApplication(native, chosen, flags);
        if (!answer.empty() && Hit(TryOpenNative(answer, flags, target))) {
            if (how)
                *how = 0x3;
            if (flags & kRlFileRemember)
                Remember(chosen, answer);
            return Found(native, answer, file, fileOut, pathOut);
        }
    }
    return kNotFound;
}

LtStatus RlSessionRemoveLockFile(const char *name, FILE *file)
{
    LtStatus status = 0;
    // The file is closed before the lock goes, so that buffered data is written before another
    // process can take the lock. The lock is dropped even when closing failed. name must be the
    // path that was locked, which after a search is the path found and not the name asked for.
    if (file && CloseFunction()(file))
        status = 2;
    if (name && *name)
        DropLock(ToNative(name) + kLockSuffix);
    return status;
}

LtStatus RlSessionFileHooksPush(LtNat32)
{
    // Only the first push of a thread saves and installs; deeper ones just count, since saving
    // again could record the hooks themselves as the earlier functions. For the same reason the
    // callbacks are read before the slots are set. Each push needs a pop on the same thread.
    if (++t_hooks.depth == 1) {
        t_hooks.open = LiCallBackGet(0x10012);
        t_hooks.close = LiCallBackGet(0x10013);
        t_hooks.search = LiCallBackGet(0x10014);
        if (!t_hooks.open)
            t_hooks.open = reinterpret_cast<LtFunc>(RlFileOpenDefault);
        if (!t_hooks.close)
            t_hooks.close = reinterpret_cast<LtFunc>(RlFileCloseDefault);
        RlFileSetThreadSlots(reinterpret_cast<LtFunc>(OpenHook), reinterpret_cast<LtFunc>(CloseHook),
                             reinterpret_cast<LtFunc>(SearchHook));
    }
    return 0;
}

LtStatus RlSessionFileHooksPop()
{
    if (t_hooks.depth == 0)
        return 0;
    if (--t_hooks.depth == 0) {
        RlFileSetThreadSlots(nullptr, nullptr, nullptr);
        t_hooks = ThreadHooks{};
    }
    return 0;
}

LtNat32 RlSessionFileHooksDepth()
{
    return t_hooks.depth;
}

LtFunc RlSessionFileHook(LtNat32 slot)
{
    switch (slot) {
    case 0x10012:
        return reinterpret_cast<LtFunc>(OpenHook);
    case 0x10013:
        return reinterpret_cast<LtFunc>(CloseHook);
    case 0x10014:
        return reinterpret_cast<LtFunc>(SearchHook);
    default:
        return nullptr;
    }
}

LtStatus RlSessionSetFlags(LtNat32 value)
{
    if (!g_utils)
        return 0x20000012;
    // The hooks follow a change of the flag, not its value, so setting it twice pushes once. They
    // are pushed or popped for the calling thread only, so the flag should be cleared on the
    // thread that set it. The lock is released first.
    LtNat32 before, after;
    {
        // Threads with the hooks pushed read the flags on every find.
        std::lock_guard<std::mutex> guard(g_listLock);
        before = g_utils->flags;
        RlFlagsUpdate(&g_utils->flags, value);
        after = g_utils->flags;
    }
    if (!(before & kRlUtilityFileHooks) && (after & kRlUtilityFileHooks))
        RlSessionFileHooksPush(0);
    else if ((before & kRlUtilityFileHooks) && !(after & kRlUtilityFileHooks))
        RlSessionFileHooksPop();
    return 0;
}

LtNat32 RlSessionGetFlags()
{
    std::lock_guard<std::mutex> guard(g_listLock);
    return g_utils ? g_utils->flags : kStartFlags;
}

namespace
{

_LtShaderPrototype *PrototypeOf(_LtShader *shader, _LtShaderPrototype *prototype)
{
    if (prototype)
        return prototype;
    return shader && LiShaderGetShaderPrototype ? LiShaderGetShaderPrototype(shader) : nullptr;
}

} // namespace

// Selector 0 is the current driver, 1 to 12 are rows of the table, and a larger value is taken as
// a driver handle and returned unchanged. Example: 3 gives the driver named "lidrvtga", or null
// when it is not installed.
void *RlSessionGetDriver(uintptr_t selector)
{
    if (selector == 0)
        return LiDriverGet();
    if (selector > kDriverRows)
        return reinterpret_cast<void *>(selector);
    std::lock_guard<std::mutex> guard(g_listLock);
    return g_utils ? RowDriver(static_cast<int>(selector)) : nullptr;
}

const char *RlSessionImageFilter(LtNat32 flags)
{
    std::lock_guard<std::mutex> guard(g_listLock);
    return g_utils ? ImageFilter(flags).c_str() : nullptr;
}

LtNat32 RlSessionShaderGetClass(_LtShader *shader, _LtShaderPrototype *prototype, LtNat32 *interfaceClass)
{
    if (interfaceClass)
        *interfaceClass = 0;
    _LtShaderPrototype *p = PrototypeOf(shader, prototype);
    LtData value{};
    // The enquiry function's address is tested before the call, so without the shader component
    // the answer is 0, as it is for a shader that has no prototype.
    if (!p || !LiShaderPrototypeEnquire || LiShaderPrototypeEnquire(p, 0x9B0002, nullptr, &value) != 0)
        return 0;
    return value.value.n32;
}

const char *RlSessionShaderGetName(_LtShader *shader, _LtShaderPrototype *prototype)
{
    _LtShaderPrototype *p = PrototypeOf(shader, prototype);
    LtData value{};
    if (!p || !LiShaderPrototypeEnquire || LiShaderPrototypeEnquire(p, 0x9B0001, nullptr, &value) != 0)
        return nullptr;
    return value.type == LtTypeString ? value.value.str : nullptr;
}

LtStatus RlPathScanBegin(RlPathScanner *scanner, const char *text, const char *separators, const char *quotes)
{
    if (!scanner || !text || !separators)
        return 2;
    size_t length = std::strlen(text);
    size_t separatorCount = std::strlen(separators);
    size_t quoteCount = quotes ? std::strlen(quotes) : 0;
    // The limit of 9 bounds the separator and quote sets, and the text must fit with its
    // terminating zero. The checks come before any copying, so a refused call leaves the scanner
    // as it was.
    if (length < 1 || length >= sizeof scanner->text || separatorCount > 9 || quoteCount > 9)
        return 2;
    std::memcpy(scanner->text, text, length + 1);
    std::memcpy(scanner->separators, separators, separatorCount + 1);
    if (quotes)
        std::memcpy(scanner->quotes, quotes, quoteCount + 1);
    else
        scanner->quotes[0] = 0;
    scanner->length = length;
    scanner->position = 0;
    scanner->output[0] = 0;
    return 0;
}

namespace
{

bool InSet(const char *set, char c)
{
    // strchr also finds the terminating zero of the set, so a zero character has to be ruled out
    // first.
    return c && std::strchr(set, c);
}

} // namespace

// Looks for a part introduced by two or more separators. With "/" as separator, "//host/dir"
// returns "host" and leaves the position at 7, on "dir". "/usr" returns null and leaves it at 1,
// so the next scan gives "usr".
const char *RlPathScanLeading(RlPathScanner *scanner)
{
    size_t p = 0;
    while (p < scanner->length && InSet(scanner->separators, scanner->text[p]))
        ++p;
    if (p >= 2) {
        scanner->position = p;
        return RlPathScanNext(scanner);
    }
    scanner->position = p;
    return nullptr;
}

int RlPathScanMore(const RlPathScanner *scanner)
{
    // Answers 0 while the position is still at the start, so it is a question to ask after a part
    // has been taken, not before the first.
    return scanner->position != 0 && scanner->position < scanner->length ? 1 : 0;
}

// Copies the next part to the scanner's output and moves past the separators after it; each call
// overwrites the last result. Null does not prove the end: an empty part, such as the one before
// the first separator of "/usr", also gives null, but the position has moved on.
const char *RlPathScanNext(RlPathScanner *scanner)
{
    size_t p = scanner->position;
    if (p >= scanner->length)
        return nullptr;
    size_t out = 0;
    const char c = scanner->text[p];
    if (InSet(scanner->quotes, c)) {
        // A quoted part runs to the first separator that follows the same
        // quote character; neither quote is copied.
        size_t q = p + 1;
        size_t end = scanner->length, close = scanner->length;
        for (size_t i = q; i < scanner->length; ++i) {
            // A quote character inside the part is kept unless a separator or the end follows it.
            // With a space as separator, 'it's here' x gives it's here. If no closing quote is
            // found, the part takes the rest of the text.
            if (scanner->text[i] == c &&
                (i + 1 == scanner->length || InSet(scanner->separators, scanner->text[i + 1]))) {
                close = i;
                end = i + 1;
                break;
            }
        }
        for (size_t i = q; i < close; ++i)
            scanner->output[out++] = scanner->text[i];
        p = end;
    } else {
        while (p < scanner->length && !InSet(scanner->separators, scanner->text[p]))
            scanner->output[out++] = scanner->text[p++];
    }
    scanner->output[out] = 0;
    while (p < scanner->length && InSet(scanner->separators, scanner->text[p]))
        ++p;
    scanner->position = p;
    return out ? scanner->output : nullptr;
}

void RlPathScanReset(RlPathScanner *scanner)
{
    scanner->position = 0;
}

// Replaces a file so that its name leads to either the old or the complete new content. The writer
// fills a temporary file, which is flushed, synced and closed before it is renamed over the
// target. The writer must not close the stream, and bit 2 in its status abandons the change.
LtStatus RlSessionReplaceFile(const char *path, RlFileWriterFunc writer, void *context)
{
    if (!path || !*path || !writer)
        return 0x20000012;
    const std::string target = ToNative(path);
    std::string directory, file;
    bool hasDirectory = false;
    if (SplitNative(target, &directory, &file, &hasDirectory) != 0 || file.empty())
        return 0x20000012;
    // SplitNative gives an empty directory for a file in the root and none for a bare name. Both
    // need a real folder name for the sync at the end.
    if (hasDirectory && directory.empty())
        directory = "/";
    if (!hasDirectory)
        directory = ".";
    // The temporary file lies beside the target because rename cannot cross file systems. mkostemp
    // writes the chosen letters over the X characters in place, so the string is the real name
    // afterwards.
    std::string temporary = target + ".XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return 2;
    struct stat original
    {};
    const bool existed = ::stat(target.c_str(), &original) == 0;
    if (existed) {
        // mkostemp creates the file for its owner alone, so the permissions are set by hand: those
        // of the old file, or what an ordinary new file would get.
        fchmod(fd, original.st_mode & 07777);
    } else {
        // The mask can only be read by setting another, so it is put back at once.
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    FILE *out = fdopen(fd, "wb");
    if (!out) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return 2;
    }
    LtStatus status = writer(out, context);
    // The data must reach the disk before the rename does; otherwise a crash could leave the name
    // on an incomplete file.
    if (!(status & 2) && (std::fflush(out) != 0 || fsync(fileno(out)) != 0))
        status = 2;
    // fclose stands first in the condition so that it runs even after a failure. It also closes
    // the descriptor, which fdopen handed to the stream.
    if (std::fclose(out) != 0 && !(status & 2))
        status = 2;
    if (status & 2) {
        ::unlink(temporary.c_str());
        return status;
    }
    if (existed) {
        // The file as it was stays under "<name>.bak": a second name for
        // the same file, so the name itself is never missing.
        const std::string backup = target + ".bak";
        ::unlink(backup.c_str());
        // link does not replace an existing name, so the previous backup was removed first. If no
        // backup can be made, as on a file system without hard links, the replacement is given up
        // and the target keeps its content.
        if (::link(target.c_str(), backup.c_str()) != 0) {
            ::unlink(temporary.c_str());
            return 2;
        }
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return 2;
    }
    // The rename is an entry in the folder, so the folder is synced as well to make it last. The
    // result is not reported, since the new file is already in place.
    RlSessionSyncFolder(directory.c_str());
    return status;
}

void RlSessionSyncFolder(const char *folder)
{
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        ::close(fd);
    }
}

std::string RlSessionPathToNative(const char *path)
{
    return ToNative(path);
}

std::string RlSessionPathFromNative(const std::string &path)
{
    const char *s = FromNative(path);
    return s ? std::string(s) : std::string();
}

LtStatus RlStdioWrite(const void *data, size_t length, FILE *file)
{
    if (!file)
        return 2;
    return std::fwrite(data, 1, length, file) == length ? 0 : 2;
}

LtStatus RlStdioRead(void *buffer, size_t length, FILE *file)
{
    if (!file)
        return 2;
    // No buffer means the bytes are passed over, so a reader can step past data it does not want
    // with the same call.
    if (!buffer)
        return RlFileSkip(file, length);
    return std::fread(buffer, 1, length, file) == length ? 0 : 2;
}

FILE *RlStdioOpen(const char *name, LtNat32 mode)
{
    return LiFileOpen(name, mode);
}

LtStatus RlStdioClose(FILE *file)
{
    return LiFileClose(file);
}

LtStatus RlStdioSeek(FILE *file, long offset)
{
    return file && std::fseek(file, offset, SEEK_SET) == 0 ? 0 : 2;
}

// Covers allocation, resizing and release in one function. Resizing to 0 frees the block and
// returns null, so null is a failure only when size was not 0.
void *RlMemoryResize(void *block, size_t size)
{
    if (!block)
        return LiAllocate(size);
    if (size == 0) {
        LiDeallocate(block);
        return nullptr;
    }
    return LiReallocate(block, size);
}
