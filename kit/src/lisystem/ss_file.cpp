// Kit files: opened, closed and searched for through replaceable slots.
#include "limemman.h"
#include "ss_state.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{

// The calling thread's own file functions (open, close, search), set while
// that thread routes its kit files through a search of its own; the
// process's slots serve every thread that has none. Kept per thread so that
// one thread's hooks never change what another thread opens.
thread_local LtFunc t_threadSlots[3] = {};

bool Active()
{
    return g_rlState && g_rlState->fileActive;
}

LtFileOpenFunc OpenFunction()
{
    if (t_threadSlots[0])
        return reinterpret_cast<LtFileOpenFunc>(t_threadSlots[0]);
    return Active() ? reinterpret_cast<LtFileOpenFunc>(g_rlState->slots[0x12]) : RlFileOpenDefault;
}

LtFileCloseFunc CloseFunction()
{
    if (t_threadSlots[1])
        return reinterpret_cast<LtFileCloseFunc>(t_threadSlots[1]);
    return Active() ? reinterpret_cast<LtFileCloseFunc>(g_rlState->slots[0x13]) : RlFileCloseDefault;
}

LtFileSearchFunc SearchFunction()
{
    if (t_threadSlots[2])
        return reinterpret_cast<LtFileSearchFunc>(t_threadSlots[2]);
    return Active() ? reinterpret_cast<LtFileSearchFunc>(g_rlState->slots[0x14]) : RlFileSearchDefault;
}

} // namespace

void RlFileSetThreadSlots(LtFunc open, LtFunc close, LtFunc search)
{
    t_threadSlots[0] = open;
    t_threadSlots[1] = close;
    t_threadSlots[2] = search;
}

LtFunc RlFileThreadSlot(LtNat32 low)
{
    return low >= 0x12 && low <= 0x14 ? t_threadSlots[low - 0x12] : nullptr;
}

LtStatus RlFileInitialise()
{
    RlSystemState *st = g_rlState;
    st->fileActive = true;
    st->slots[0x12] = reinterpret_cast<LtFunc>(RlFileOpenDefault);
    st->slots[0x13] = reinterpret_cast<LtFunc>(RlFileCloseDefault);
    st->slots[0x14] = reinterpret_cast<LtFunc>(RlFileSearchDefault);
    st->searchResult = nullptr;
    st->fileContext = nullptr;
    return 0;
}

LtStatus RlFileTerminate()
{
    RlSystemState *st = g_rlState;
    st->fileActive = false;
    LiDeallocate(st->searchResult);
    st->searchResult = nullptr;
    return 0;
}

FILE *RlFileOpenDefault(const char *path, LtNat32 mode, void *)
{
    static const char *const kModes[2][4] = {{nullptr, "rbe", "wbe", "abe"},
                                             {nullptr, "r+be", "w+be", "a+be"}};
    LtNat32 access = mode & 0xF;
    if (access < 1 || access > 3) {
        if (Active()) {
            RlDiagnose(0x20000012, 365, {static_cast<int32_t>(mode)});
            g_rlState->fileContext = nullptr;
        }
        return nullptr;
    }
    FILE *file = path && *path ? std::fopen(path, kModes[(mode & 0x20) ? 1 : 0][access]) : nullptr;
    if (!file && !(mode & 0x10) && path && *path && Active())
        RlDiagnoseText(0x20000012, 361 + access, path);
    if (Active())
        g_rlState->fileContext = nullptr;
    return file;
}

LtStatus RlFileCloseDefault(FILE *file)
{
    if (file) {
        std::fclose(file);
        return 0;
    }
    if (!Active())
        return 0;
    RlDiagnose(0x20000012, 917);
    return 0x20000012;
}

LtStatus RlFileSearchDefault(const char *name, const char *directories, char **found, int nameFirst)
{
    RlSystemState *st = g_rlState;
    LtFileOpenFunc open = OpenFunction();
    if (!open)
        return 0x20000022;
    if (!name || !*name) {
        if (found)
            *found = nullptr;
        return 0x20000012;
    }
    if (st) {
        LiDeallocate(st->searchResult);
        st->searchResult = nullptr;
    }
    size_t nameLength = std::strlen(name);
    size_t dirLength = directories ? std::strlen(directories) : 0;
    char *buffer = static_cast<char *>(LiAllocate(nameLength + dirLength + 2));
    if (!buffer)
        return 0x20000006;
    void *context = Active() ? st->fileContext.load() : nullptr;
    FILE *file = nullptr;
    if (nameFirst || dirLength == 0) {
        std::memcpy(buffer, name, nameLength + 1);
        file = open(buffer, 0x11, context);
    }
    for (const char *entry = directories; !file && entry && *entry;) {
        const char *end = std::strchr(entry, ';');
        size_t length = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        // An empty entry (two separators in a row) names no folder and is skipped.
        if (length) {
            std::memcpy(buffer, entry, length);
            size_t at = length;
            if (buffer[at - 1] != '/')
                buffer[at++] = '/';
            std::memcpy(buffer + at, name, nameLength + 1);
            file = open(buffer, 0x11, context);
        }
        entry = end ? end + 1 : nullptr;
    }
    if (!file) {
        LiDeallocate(buffer);
        if (found)
            *found = nullptr;
        return 0;
    }
    CloseFunction()(file);
    if (st)
        st->searchResult = buffer;
    if (found)
        *found = buffer;
    if (!st)
        LiDeallocate(buffer);
    return 0;
}

FILE *LiFileOpen(const char *path, LtNat32 mode)
{
    return LiFileOpenExtended(path, mode, Active() ? g_rlState->fileContext.load() : nullptr);
}

FILE *LiFileOpenExtended(const char *path, LtNat32 mode, void *context)
{
    if (!path || !*path)
        return nullptr;
    LtFileOpenFunc open = OpenFunction();
    return open ? open(path, mode, context) : nullptr;
}

LtStatus LiFileClose(FILE *file)
{
    LtFileCloseFunc close = CloseFunction();
    return close ? close(file) : kStFailed;
}

LtStatus LiFileSearch(const char *name, const char *directories, char **found, int nameFirst)
{
    LtFileSearchFunc search = SearchFunction();
    return search ? search(name, directories, found, nameFirst) : 0x20000022;
}

LtStatus RlFileSkip(FILE *file, uint64_t length)
{
    if (!file)
        return 2;
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return 2;
    const off_t end = ftello(file);
    if (end < here || length > static_cast<uint64_t>(end - here)) {
        fseeko(file, here, SEEK_SET);
        return 2;
    }
    return fseeko(file, here + static_cast<off_t>(length), SEEK_SET) == 0 ? 0 : 2;
}

LtStatus LiFileFlush(FILE *file)
{
    if (file)
        std::fflush(file);
    return 0;
}

LtStatus LiDirectoryCreate(const char *path)
{
    if (!path || mkdir(path, 0777) != 0)
        return 0x20000012;
    return 0;
}

void *LiFileSetContext(void *context)
{
    if (!Active())
        return nullptr;
    g_rlState->fileContext = context;
    return context;
}

void *LiFileGetContext(void)
{
    return Active() ? g_rlState->fileContext.load() : nullptr;
}

char *RlPathToForwardSlashes(const char *path)
{
    if (!path || !std::strchr(path, '\\'))
        return nullptr;
    size_t n = std::strlen(path) + 1;
    char *copy = static_cast<char *>(LiAllocate(n));
    if (!copy)
        return nullptr;
    for (size_t i = 0; i < n; ++i)
        copy[i] = path[i] == '\\' ? '/' : path[i];
    return copy;
}
