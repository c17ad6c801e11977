// Finding, checking, ordering and loading library plug-ins, and the kit's
// feature set that every plug-in must cover.
#include "limemman.h"
#include "pl_vars.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace plugin;

namespace
{

// Indexed by precision and threading: two for double precision plus one for multithreaded.
// LiPlugInsFind uses entry 2 as the kit's own build when it reports a mismatch.
const char *const kBuildKinds[] = {"single precision, single threaded", "single precision, multithreaded",
                                   "double precision, single threaded", "double precision, multithreaded"};

// Opens path as a library when it is a trusted file, so that nobody else
// can put code into the process. The file is checked open, and the path
// must still name that same file once the library is mapped.
void *OpenLibrary(const std::string &path)
{
    struct stat st
    {};
    int fd = OpenTrusted(path.c_str(), &st);
    if (fd < 0)
        return nullptr;
    // RTLD_NOW resolves function symbols here, so a library with missing ones fails now and not in
    // the middle of a later call. RTLD_LOCAL keeps its symbols out of the lookup of other
    // libraries, so that several plug-ins can each define LiPlugInDLLQuery.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    close(fd);
    struct stat now
    {};
    if (handle && (lstat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino))
        return nullptr; // replaced meanwhile: the mapping stays, unused
    return handle;
}

// The types Ask treats as interchangeable: an argument the record holds as one of them may be
// answered with another, for example an LtTypeInt32 for an LtTypeNat32.
bool IsNumber(LtNat32 type)
{
    return type == LtTypeEnum || type == LtTypeNat32 || type == LtTypeInt32 || type == LtTypeBitfield ||
           type == LtTypeBoolean;
}

// Asks the library for one argument; the answer must have the argument's
// kind of type before it is stored.
LtStatus Ask(LtPlugInQueryFunc query, RlPlugIn *p, const char *name)
{
    LtData value{};
    LtStatus status = query(p, name, 0, &value);
    if (status)
        return status;
    // The record's present value of the argument tells which type to expect, so no separate table
    // of argument types is needed.
    LtData expected{};
    LiPlugInGetArg(p, name, nullptr, &expected);
    bool fits = expected.type == LtTypeFunc ? value.type == LtTypeFunc || value.type == LtTypeNull
                                            : IsNumber(expected.type) && IsNumber(value.type);
    if (!fits)
        return 0x20000102;
    // A null answer stands for "no function". The pointer is cleared because the library need not
    // have filled the value part.
    if (value.type == LtTypeNull)
        value.value.func = nullptr;
    return LiPlugInSetArg(p, name, nullptr, &value);
}

// Words are wide enough for a pointer, so names, handles and plain numbers share one array;
// readers of numbers narrow them back to LtNat32.
void SetWord(RlPlugIn *p, PlugInWord word, uintptr_t value)
{
    p->words[word] = value;
}

// The copy includes the terminating zero and comes from LiAllocate, so it must go back through
// LiDeallocate. Null when memory runs out.
char *CopyName(const std::string &name)
{
    auto *copy = static_cast<char *>(LiAllocate(name.size() + 1));
    if (copy)
        std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

} // namespace

namespace plugin
{

// Gives bare file names without the folder. A null folder or one that cannot be opened gives an
// empty list, the same as a folder without matches.
std::vector<std::string> FolderFiles(const char *folder, const char *extension)
{
    std::vector<std::string> names;
    DIR *dir = folder ? opendir(folder) : nullptr;
    if (!dir)
        return names;
    const size_t tail = std::strlen(extension);
    while (dirent *entry = readdir(dir)) {
        // The name must be longer than the extension: with ".so", "a.so" matches, while a file
        // called just ".so" and "a.so.1" do not.
        size_t length = std::strlen(entry->d_name);
        if (length > tail && std::strcmp(entry->d_name + length - tail, extension) == 0)
            names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // readdir promises no order. Sorting makes the result repeatable, and LiPlugInsValidate keeps
    // this order between plug-ins of equal class and version.
    std::sort(names.begin(), names.end());
    return names;
}

int OpenTrusted(const char *path, struct stat *st)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; links in
    // the folders before it are still followed.
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The checks read the open descriptor, not the path, so they describe the very file that was
    // opened. It must be a regular file, owned by the effective user or root, and not writable by
    // others; group write access is accepted. On success the caller must close the descriptor.
    bool trusted = fstat(fd, st) == 0 && S_ISREG(st->st_mode) &&
                   (st->st_uid == geteuid() || st->st_uid == 0) && !(st->st_mode & S_IWOTH);
    if (!trusted) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace plugin

LtNat32 LiRLAEnabledLevel(void)
{
    static const struct
    {
        LtNat32 bit;
        LtNat32 module;
    } kModules[] = {{0x2, 23},  {0x4, 71},   {0x8, 80},    {0x10, 67},   {0x40, 138},
                    {0x100, 6}, {0x200, 25}, {0x400, 111}, {0x800, 133}, {0x1000, 130}};
    // These two bits are set whatever modules run. With only module 6 initialised, 0x100 is added
    // and brings 0x10000000 with it, giving 0x11000101. The level is worked out afresh on each
    // call, so it depends on which modules have started by then.
    LtNat32 level = 0x1 | 0x1000000;
    for (const auto &m : kModules)
        if (LiModuleIsInitialised(m.module, 0) == 0)
            level |= m.bit;
    // Bits that follow others.
    static const LtNat32 kFollow[][2] = {{0x4000, 0x2000000},
                                         {0x8000, 0x4000000},
                                         {0x80, 0x8000000},
                                         {0x100, 0x10000000},
                                         {0x10000, 0x20000000}};
    for (const auto &f : kFollow)
        if (level & f[0])
            level |= f[1];
    return level;
}

RlGenericReference *LiPlugInsFind(void)
{
    State *s = Current();
    // No folder, no plug-ins: the working folder is never searched.
    if (!s || !s->on || !s->directory || s->directory[0] != '/')
        return nullptr;
    Post(kSeverityInfo, 1381, {Text(s->directory)});
    RlGenericReference *list = nullptr;
    LtStatus status = 0;
    for (const std::string &file : FolderFiles(s->directory, ".so")) {
        // Running out of memory ends the search, but the plug-ins found before that are still
        // returned.
        if (status)
            break;
        std::string path = std::string(s->directory) + "/" + file;
        void *handle = OpenLibrary(path);
        if (!handle)
            continue;
        auto query = reinterpret_cast<LtPlugInQueryFunc>(dlsym(handle, "LiPlugInDLLQuery"));
        if (!query)
            continue;
        RlPlugIn *p = LiPlugInCreate();
        if (!p) {
            status |= 6;
            continue;
        }
        SetWord(p, kName, reinterpret_cast<uintptr_t>(CopyName(file)));
        // The build is asked first, since both answers are needed to choose the text of the
        // mismatch message. A library that fails to answer is dropped without a message.
        if (Ask(query, p, "RLD:floating point precision") || Ask(query, p, "RLD:multithread support")) {
            LiPlugInDestroy(p);
            continue;
        }
        LtNat32 precision = static_cast<LtNat32>(p->words[kPrecision]);
        if (p->words[kMultithread] || precision != 8) {
            // Multithreaded with precision 8 gives 3, multithreaded with any other precision 1.
            // Without multithreading only a precision other than 8 gets here, hence 0.
            int kind = p->words[kMultithread] ? (precision == 8 ? 3 : 1) : 0;
            Post(kSeverityError, 1357, {Text(path.c_str()), Text(kBuildKinds[kind]), Text(kBuildKinds[2])});
            LiPlugInDestroy(p);
            continue;
        }
        bool answered = true;
        for (const char *name : {"RLD:class", "RLD:type", "RLD:version", "RLD:required version",
                                 "RLD:RLA enabled level", "RLD:destructor"})
            if (answered && Ask(query, p, name))
                answered = false;
        if (!answered) {
            LiPlugInDestroy(p);
            continue;
        }
        SetWord(p, kMultithread, 0);
        SetWord(p, kPrecision, 8);
        SetWord(p, kHandle, reinterpret_cast<uintptr_t>(handle));
        RlGenericReference *node = LiPlugInReferenceCreate(p);
        if (!node) {
            status |= 6;
            LiPlugInDestroy(p);
            continue;
        }
        list = LiPlugInReferenceAppend(list, node);
    }
    return list;
}

RlGenericReference *LiPlugInsValidate(RlGenericReference *list)
{
    std::vector<RlPlugIn *> accepted;
    if (list) {
        // The list is a ring: the walk starts at the node after list and ends once list itself has
        // been visited. node moves on before the checks so that each continue still advances.
        RlGenericReference *node = list->next;
        do {
            auto *p = static_cast<RlPlugIn *>(node->data);
            node = node->next;
            if (!p)
                continue;
            LtNat32 needed = static_cast<LtNat32>(p->words[kLevel]);
            LtNat32 kit = LiRLAEnabledLevel();
            // Every bit the plug-in needs must be present; extra kit bits do no harm. Needing 0x6
            // from a kit with 0x1000003 leaves 0x2, so it is refused.
            if ((needed & kit) != needed) {
                Post(kSeverityError, 1343, {Text(NameOr(p, "Unknown"))});
                Post(kSeverityError, 1344, {Word(needed), Word(kit)});
                continue;
            }
            LtNat32 required = static_cast<LtNat32>(p->words[kRequired]);
            if (LiVersionCurrent() < required) {
                Post(kSeverityError, 1343, {Text(NameOr(p, "Unknown"))});
                Post(kSeverityError, 1345, {Word(required), Word(LiVersionCurrent())});
                continue;
            }
            accepted.push_back(p);
        } while (node != list->next);
    }
    // Class descending, then version ascending; equal ones keep list order.
    std::stable_sort(accepted.begin(), accepted.end(), [](RlPlugIn *a, RlPlugIn *b) {
        // Class 1 version 5, class 2 version 3 and class 2 version 1 come out as class 2 version
        // 1, class 2 version 3, class 1 version 5. LiPlugInsLoad initialises them in this order.
        LtNat32 ca = static_cast<LtNat32>(a->words[kClass]), cb = static_cast<LtNat32>(b->words[kClass]);
        if (ca != cb)
            return ca > cb;
        return static_cast<LtNat32>(a->words[kVersion]) < static_cast<LtNat32>(b->words[kVersion]);
    });
    RlGenericReference *result = nullptr;
    for (RlPlugIn *p : accepted) {
        RlGenericReference *node = LiPlugInReferenceCreate(p);
        if (!node)
            return LiPlugInReferenceDestroy(result, 0);
        result = LiPlugInReferenceAppend(result, node);
    }
    return result;
}

LtStatus LiPlugInsLoad(void)
{
    State *s = Current();
    if (!s)
        return 0x20000012;
    if (!s->on)
        return 0;
    RlGenericReference *found = LiPlugInsFind();
    RlGenericReference *accepted = LiPlugInsValidate(found);
    // Records that were refused go now; their libraries stay mapped.
    std::vector<RlPlugIn *> keep;
    // Both lists point to the same records, so the accepted ones are noted before the found list
    // is taken apart; otherwise they would be destroyed with the refused ones.
    for (RlGenericReference *n = accepted; n;) {
        keep.push_back(static_cast<RlPlugIn *>(n->data));
        n = n->next == accepted ? nullptr : n->next;
    }
    while (found) {
        RlGenericReference *node = nullptr;
        found = LiPlugInReferenceRemove(found, &node);
        auto *p = static_cast<RlPlugIn *>(node->data);
        // Only the node goes here; the record is dealt with separately below.
        LiGenericReferenceDestroy(node, nullptr);
        if (std::find(keep.begin(), keep.end(), p) == keep.end())
            LiPlugInDestroy(p);
    }
    LtStatus status = 0;
    auto get = LiCallBackGet(0x104C1);
    auto set = LiCallBackGet(0x104C2);
    while (accepted) {
        RlGenericReference *node = nullptr;
        accepted = LiPlugInReferenceRemove(accepted, &node);
        auto *p = static_cast<RlPlugIn *>(node->data);
        RlPlugInHandler *h = LiPlugInHandlerGet(static_cast<LtNat32>(p->words[kClass]));
        LtStatus result = 0;
        // A class without a handler, or whose handler is disabled or has no initialise function,
        // leaves result at 0, and the plug-in still joins the loaded list.
        if (h && h->words[kHEnabled] && h->words[kHInitialise])
            result = reinterpret_cast<LtPlugInInitialiseFunc>(h->words[kHInitialise])(p, get, set);
        // A failed initialisation drops that plug-in alone: the loop goes on and the returned
        // status is unaffected. Only ReadArchives can make it non-zero.
        if (result) {
            LiGenericReferenceDestroy(node, nullptr);
            LiPlugInDestroy(p);
            continue;
        }
        // The loaded list owns one count of the record.
        RlPlugInReference(p);
        s->loaded = LiPlugInReferenceAppend(s->loaded, node);
    }
    // Plug-in archives are stored trees: they need the session manager.
    if (LiModuleIsInitialised(23, 0) == 0)
        status |= ReadArchives(s);
    return status;
}
