// Reading kit images from files through the image drivers: the driver
// whose file suffix matches the name's extension is asked first, then
// every driver in list order. Only regular files are opened.
#include "dr_image.h"

#include "limemman.h"

#include <cctype>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{

const RlImageReadPort *g_port = nullptr;

// The kit control that holds the image search path (a text).
constexpr LtNat32 kImageSearchPathControl = 0x50018;
// The module's image-read callback and the progress codes around a read.
constexpr LtNat32 kImageReadCallBack = 0x1A0035;
constexpr LtNat32 kReadBeginProgress = 0x1A0102;
constexpr LtNat32 kReadEndProgress = 0x1A0108;

typedef LtImage (*LtImageReadFunc)(const char *name);

void PostWithName(LtNat32 message, const char *name)
{
    LiDiagnosticBegin(0x20000000, message, kRlDriverModule);
    LiDiagnosticString(name ? name : "");
    LiDiagnosticEnd();
}

std::string Lower(const char *text)
{
    std::string out = text ? text : "";
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The name's three-character extension in lower case, or empty.
std::string Extension(const char *name)
{
    size_t length = std::strlen(name);
    if (length < 4 || name[length - 4] != '.')
        return {};
    return Lower(name + length - 3);
}

// The position of the driver that takes the image, or the count.
LtNat32 Choose(LtImage image, const char *name)
{
    LtNat32 count = g_port ? g_port->count() : 0;
    std::string extension = Extension(name);
    if (!extension.empty()) {
        for (LtNat32 at = 0; at < count; ++at) {
            std::string suffix = Lower(g_port->suffix(at));
            if (!suffix.empty() && suffix[0] == '.')
                suffix.erase(0, 1);
            if (suffix == extension && g_port->inputTest(at, image) == 0)
                return at;
        }
    }
    for (LtNat32 at = 0; at < count; ++at)
        if (g_port->inputTest(at, image) == 0)
            return at;
    return count;
}

// Whether the first path the search tries for the name that exists is
// something other than a regular file (a folder, a FIFO, a device). Such a
// name is not opened: opening a FIFO for reading waits for a writer, and a
// device may never end, so a document naming one would stop the reader.
bool FirstFoundIsIrregular(const char *name, const char *directories)
{
    struct stat st
    {};
    if (stat(name, &st) == 0)
        return !S_ISREG(st.st_mode);
    for (const char *entry = directories; entry && *entry;) {
        const char *end = std::strchr(entry, ';');
        const size_t length = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        if (length) {
            std::string path(entry, length);
            if (path.back() != '/')
                path += '/';
            path += name;
            if (stat(path.c_str(), &st) == 0)
                return !S_ISREG(st.st_mode);
        }
        entry = end ? end + 1 : nullptr;
    }
    return false;
}

bool IsRegular(FILE *file)
{
    struct stat st
    {};
    return fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

LtImage DefaultRead(const char *name)
{
    if (!LiFileGetContext())
        LiFileSetContext(reinterpret_cast<void *>(uintptr_t{1}));
    return LiImageReadFromFile(nullptr, name);
}

} // namespace

void RlImageSetReadPort(const RlImageReadPort *port)
{
    g_port = port;
}

LtImage LiImageReadFromFile(FILE *file, const char *name)
{
    if (!name)
        return nullptr;
    FILE *opened = nullptr;
    if (!file) {
        LtData path{};
        const char *directories =
            LiControlGet(kImageSearchPathControl, &path) == 0 && path.type == LtTypeString ? path.value.str
                                                                                           : nullptr;
        char *found = nullptr;
        if (!FirstFoundIsIrregular(name, directories) && LiFileSearch(name, directories, &found, 1) == 0 &&
            found)
            opened = LiFileOpen(found, 0x11);
        if (opened && !IsRegular(opened)) {
            LiFileClose(opened);
            opened = nullptr;
        }
        if (!opened) {
            PostWithName(517, name);
            return nullptr;
        }
        file = opened;
    }
    LtImage image = LiImageCreate();
    size_t length = std::strlen(name) + 1;
    char *copy = image ? static_cast<char *>(LiAllocate(length)) : nullptr;
    if (!copy) {
        if (image)
            LiImageDestroy(image);
        if (opened)
            LiFileClose(opened);
        return nullptr;
    }
    std::memcpy(copy, name, length);
    image->name = copy;
    image->file = file;
    LtNat32 count = g_port ? g_port->count() : 0;
    LtNat32 chosen = Choose(image, name);
    bool read = false;
    if (chosen == count) {
        PostWithName(518, name);
    } else if (LiImageAllocateData(image) == 0) {
        if (g_port->inputData(chosen, image) == 0)
            read = true;
        else
            PostWithName(518, name);
    }
    if (opened)
        LiFileClose(opened);
    image->file = nullptr;
    if (!read) {
        LiImageDestroy(image);
        return nullptr;
    }
    return image;
}

LtImage LiImageRead(const char *name)
{
    LtData text = RlDataText(name);
    LiProgress(kReadBeginProgress, &text);
    auto callback = reinterpret_cast<LtImageReadFunc>(LiCallBackGet(kImageReadCallBack));
    LtImage image = callback ? callback(name) : DefaultRead(name);
    LtData none{};
    LiProgress(kReadEndProgress, &none);
    return image;
}
