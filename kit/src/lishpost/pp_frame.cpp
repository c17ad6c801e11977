// Frame averaging and archive output. Averaging blends a newly rendered
// frame into the current screen buffer, which holds the average of the
// frames so far, optionally weighted per pixel by a fixed 8 x 8 dither
// pattern (the weight so far kept in the alpha layer). Archive output
// writes the current screen buffer through a named image driver into a
// file of the export folder: names are confined to that folder (no "..",
// no absolute path outside it, no symbolic link followed), and the file
// is written under a temporary name and renamed into place when complete,
// so a failed write leaves any earlier file as it was.
#include "dr_drivr.h"
#include "pp_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace
{

constexpr LtStatus kRefused = 0x20000012;
constexpr LtNat32 kDriverFile = 0x1A000D;

void Post(LtStatus status, LtNat32 message)
{
    LiDiagnosticBegin(status, message, kLiPostprocessModule);
    LiDiagnosticEnd();
}

unsigned char Byte(double v)
{
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    return static_cast<unsigned char>(v * 255 + 0.5);
}

LtStatus Size(LtScreenBuffer b, LtNat32 *w, LtNat32 *h)
{
    LtData v{};
    if (LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_WIDTH, &v))
        return kRefused;
    *w = v.value.n32;
    if (LiScreenBufferGetControl(b, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &v))
        return kRefused;
    *h = v.value.n32;
    return 0;
}

// Whether the buffer can be read and holds the layers.
LtStatus Holds(LtScreenBuffer b, LtNat32 layers)
{
    LtNat32 contents = 0;
    if (!b || LiScreenBufferCheckContents(b, &contents)) {
        Post(kRefused, 753);
        return kRefused;
    }
    if ((contents & layers) != layers) {
        Post(kRefused, 695);
        return kRefused;
    }
    return 0;
}

// Sends the buffer's colours as bytes to the current driver, row by row.
// The current screen buffer is unset meanwhile: it would capture the rows
// and keep them as bytes.
LtStatus Display(LtScreenBuffer b, LtNat32 w, LtNat32 h)
{
    _LtDriver *driver = LiDriverGet();
    if (!driver || !w || !h)
        return kRefused;
    LtScreenBuffer current = LiScreenBufferGet();
    LiScreenBufferSet(nullptr);
    std::vector<double> line(3 * size_t{w});
    std::vector<unsigned char> bytes(3 * size_t{w});
    LtStatus status =
        LiDriverImageBegin(driver, 0, static_cast<LtInt32>(w - 1), 0, static_cast<LtInt32>(h - 1));
    for (LtNat32 y = 0; y < h && status == 0; ++y) {
        status |= LiScreenBufferGetScanRGBFloat(b, y, line.data());
        for (size_t i = 0; i < line.size(); ++i)
            bytes[i] = Byte(line[i]);
        status |= LiDriverScanRGBNat8(driver, static_cast<LtInt32>(y), bytes.data());
    }
    status |= LiDriverImageEnd(driver);
    LiScreenBufferSet(current);
    return status;
}

std::mutex g_folderLock;
std::string g_folder;

std::string Folder()
{
    std::lock_guard<std::mutex> hold(g_folderLock);
    if (!g_folder.empty())
        return g_folder;
    if (const char *pictures = std::getenv("XDG_PICTURES_DIR"); pictures && *pictures)
        return pictures;
    if (const char *home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/Pictures";
    return {};
}

// Splits a name into the folders under the export folder and the file's
// own name; false for a name that would leave the folder.
bool Confine(const std::string &folder, const std::string &name, std::vector<std::string> *parts)
{
    std::string rest = name;
    if (!rest.empty() && rest[0] == '/') {
        std::string root = folder;
        while (root.size() > 1 && root.back() == '/')
            root.pop_back();
        if (rest.compare(0, root.size(), root) != 0 ||
            (rest.size() > root.size() && rest[root.size()] != '/'))
            return false;
        rest = rest.substr(root.size());
    }
    size_t at = 0;
    while (at <= rest.size()) {
        const size_t slash = rest.find('/', at);
        const std::string part = rest.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts->push_back(part);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return !parts->empty() && rest.back() != '/';
}

// The archive file under construction: a temporary file beside its final
// name, inside folders opened without following links.
struct Target
{
    int folder = -1;
    std::string name, temporary;
    FILE *file = nullptr;

    bool Open(const std::string &fileName)
    {
        const std::string root = Folder();
        std::vector<std::string> parts;
        if (root.empty() || !Confine(root, fileName, &parts))
            return false;
        folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (size_t i = 0; folder >= 0 && i + 1 < parts.size(); ++i) {
            const int next =
                openat(folder, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(folder);
            folder = next;
        }
        if (folder < 0)
            return false;
        name = parts.back();
        // An existing link of the final name is not written through.
        struct stat st
        {};
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
            return false;
        for (int attempt = 0; attempt < 100 && !file; ++attempt) {
            temporary = "." + name + ".part" + std::to_string(getpid()) + "-" + std::to_string(attempt);
            const int fd =
                openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0)
                continue;
            file = fdopen(fd, "wb");
            if (!file)
                close(fd);
        }
        return file != nullptr;
    }
    LtStatus Finish(bool keep)
    {
        LtStatus status = 0;
        if (file) {
            if (std::fflush(file) != 0 || fsync(fileno(file)) != 0)
                keep = false;
            if (std::fclose(file) != 0)
                keep = false;
            file = nullptr;
            if (keep && renameat(folder, temporary.c_str(), folder, name.c_str()) == 0)
                fsync(folder);
            else {
                unlinkat(folder, temporary.c_str(), 0);
                status = kRefused;
            }
        }
        if (folder >= 0)
            close(folder);
        folder = -1;
        return status;
    }
};

} // namespace

LtStatus LiPostprocessArchiveFolderSet(const char *folder)
{
    std::lock_guard<std::mutex> hold(g_folderLock);
    g_folder = folder ? folder : "";
    return 0;
}

LtStatus RlPostprocessArchiveWrite(const char *driverName, const char *fileName)
{
    LtScreenBuffer b = LiScreenBufferGet();
    if (!b) {
        Post(kRefused, 752);
        return kRefused;
    }
    _LtDriver *previous = LiDriverGet();
    _LtDriver *driver = driverName ? LiDriverFindFromName(driverName) : nullptr;
    if (!driver || LiDriverSet(driver) != 0) {
        Post(kRefused, 574);
        return kRefused;
    }
    LtStatus status = 0;
    Target target;
    if (!fileName || !target.Open(fileName)) {
        Post(kRefused, 517);
        target.Finish(false);
        LiDriverSet(previous);
        return kRefused;
    }
    LtData file = RlDataPointer(target.file);
    status |= LiDriverSetControl(driver, kDriverFile, &file);
    status |= Holds(b, LI_SCREEN_BUFFER_COLOUR);
    LtNat32 w = 0, h = 0;
    if (Size(b, &w, &h)) {
        Post(kRefused, 753);
        status |= kRefused;
    }
    // Whole rows of the buffer, whatever its sub-image.
    LtNat32 sub[4] = {};
    LiScreenBufferGetSubImage(b, sub);
    const LtNat32 whole[4] = {0, 0, 0, 0};
    LiScreenBufferSetSubImage(b, whole);
    if (status == 0 && w && h) {
        RlPostprocessProgress(0);
        status |= Display(b, w, h);
        RlPostprocessProgress(100);
    } else if (!w || !h) {
        status |= kRefused;
    }
    LiScreenBufferSetSubImage(b, sub);
    LtData none = RlDataPointer(nullptr);
    LiDriverSetControl(driver, kDriverFile, &none);
    status |= target.Finish(status == 0);
    LiDriverSet(previous);
    return status;
}

LtStatus RlPostprocessAverageFrames(LtScreenBuffer source, LtInt32 accumulated, LtBoolean dither,
                                    LtBoolean updateRgb, LtBoolean displayHeld, LtInt32 feedbackRate)
{
    LtScreenBuffer current = LiScreenBufferGet();
    LtStatus status = 0;
    if (!current || !source) {
        Post(kRefused, 753);
        return kRefused;
    }
    status |=
        Holds(current, LI_SCREEN_BUFFER_COLOUR | (dither ? LtNat32{LI_SCREEN_BUFFER_ALPHA} : LtNat32{0}));
    status |= Holds(source, LI_SCREEN_BUFFER_COLOUR);
    LtNat32 cw = 0, ch = 0, sw = 0, sh = 0;
    if (Size(current, &cw, &ch) || Size(source, &sw, &sh)) {
        Post(kRefused, 753);
        status |= kRefused;
    }
    const LtNat32 w = std::min(cw, sw), h = std::min(ch, sh);
    if (status == 0 && w == 0) {
        Post(kRefused, 720);
        status |= kRefused;
    }
    if (status == 0 && h == 0) {
        Post(kRefused, 719);
        status |= kRefused;
    }
    if (status)
        return status;
    // The dither weights: a fixed pattern for each count of frames, in
    // [0.5, 1.5).
    double weights[8][8];
    const LtNat32 a = static_cast<LtNat32>(accumulated < 0 ? 0 : accumulated);
    LtNat32 bword = 0x0C033003;
    for (int r = 0; r < 8; ++r) {
        LtNat32 c = (a & 0xFF) ^ 0x8022002 ^ (bword & 0xFF);
        bword ^= bword >> 6;
        for (int k = 0; k < 8; ++k) {
            weights[r][k] = dither ? ((c & 0xFF) + 128) / 256.0 : 1.0;
            c ^= c >> 6;
        }
    }
    LtNat32 csub[4] = {}, ssub[4] = {};
    LiScreenBufferGetSubImage(current, csub);
    LiScreenBufferGetSubImage(source, ssub);
    const LtNat32 whole[4] = {0, 0, 0, 0};
    LiScreenBufferSetSubImage(current, whole);
    LiScreenBufferSetSubImage(source, whole);
    std::vector<double> mine(4 * size_t{cw}), theirs(3 * size_t{sw});
    const double frames = a;
    const LtInt32 rate = feedbackRate > 0 ? feedbackRate : 1;
    RlPostprocessProgress(0);
    for (LtNat32 y = 0; y < h; ++y) {
        if (LtStatus stop = RlPostprocessCheckInterrupt()) {
            status |= stop;
            break;
        }
        LtStatus read = LiScreenBufferGetScanRGBFloat(source, y, theirs.data());
        read |= dither ? LiScreenBufferGetScanRGBAFloat(current, y, mine.data())
                       : LiScreenBufferGetScanRGBFloat(current, y, mine.data());
        if (read) {
            Post(kRefused, 684);
            status |= read;
            break;
        }
        for (LtNat32 x = 0; x < w; ++x) {
            const double *s = theirs.data() + 3 * size_t{x};
            if (dither) {
                double *p = mine.data() + 4 * size_t{x};
                const double m = weights[y & 7][x & 7], W = p[3];
                for (int c = 0; c < 3; ++c)
                    p[c] = (W * p[c] + m * s[c]) / (W + m);
                p[3] = W + m;
            } else {
                double *p = mine.data() + 3 * size_t{x};
                for (int c = 0; c < 3; ++c)
                    p[c] = (frames * p[c] + s[c]) / (frames + 1);
            }
        }
        const LtStatus write = dither ? LiScreenBufferSetScanRGBAFloat(current, y, mine.data())
                                      : LiScreenBufferSetScanRGBFloat(current, y, mine.data());
        if (write) {
            Post(kRefused, 685);
            status |= write;
        }
        if (updateRgb && !displayHeld && y % static_cast<LtNat32>(rate) == 0)
            Display(current, cw, ch);
        RlPostprocessProgress(100.0 * (y + 1) / h);
    }
    if (updateRgb && !displayHeld)
        Display(current, cw, ch);
    LiScreenBufferSetSubImage(current, csub);
    LiScreenBufferSetSubImage(source, ssub);
    return status;
}
