// The kit's driver header comes before Qt's, whose "slots" it would read as
// a macro.
#include "dr_drivr.h"

#include "CWidgets/LfRenderViewToFile.h"

#include "Api/LcApplication.h"
#include "Api/LcPrompter.h"

#include "chunk/LcUChunkFileReplace.h"

#include "lisesman.h"
#include "lisystem.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr LtNat32 kViewWidth = 0xB08015, kViewHeight = 0xB08016, kViewDriver = 0xB08017,
                  kViewDevice = 0xB08018, kViewMovieFile = 0xB08028;
// The file a file driver writes, as the kit hands it the view's device.
constexpr LtNat32 kDriverFile = 0x1A000D;
// The device value that leaves a view without a device.
void *const kNoDevice = reinterpret_cast<void *>(uintptr_t{1});
// The render of a whole image, as the framework starts it.
constexpr unsigned kRenderMode = 5;

LtStatus SetPointer(_LtEntity *view, LtNat32 code, void *value)
{
    const LtData d = RlDataPointer(value);
    return LiEntitySetVariable(view, code, &d);
}

long FileSize(FILE *file)
{
    struct stat st
    {};
    return file && fstat(fileno(file), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

unsigned CannotWrite(LcApplication *app, const std::string &path)
{
    app->Notify(kRenderNoticeCannotWrite, const_cast<char *>(path.c_str()), nullptr, nullptr);
    return 0x40000002;
}
} // namespace

unsigned LfRenderViewToFile(_LtEntity *view, void *driver, bool movie, int width, int height,
                            const std::string &path, QWidget *window)
{
    LcApplication *app = LfApp();
    if (!app || !view)
        return 0x40000002;
    app->RenderCancel();
    if (app->IsRendererBusy()) {
        LfPromptMessage(window, kRenderMessageBusy);
        return 0x40000002;
    }
    LcUChunkFileReplace target;
    if (path.empty() || !target.Open(path.c_str()))
        return CannotWrite(app, path);
    // The kit writes through a stream of its own over the temporary: a
    // movie closes the file it is given when it ends.
    const int fd = dup(fileno(target.GetStream()));
    FILE *device = fd >= 0 ? fdopen(fd, "wb+") : nullptr;
    if (!device) {
        if (fd >= 0)
            ::close(fd);
        return CannotWrite(app, path);
    }
    LtStatus status = 0;
    if (driver)
        status |= SetPointer(view, kViewDriver, driver);
    status |= SetPointer(view, movie ? kViewMovieFile : kViewDevice, device);
    const LtData w = RlDataNat32(static_cast<LtNat32>(width)), h = RlDataNat32(static_cast<LtNat32>(height));
    status |= LiEntitySetVariable(view, kViewWidth, &w) | LiEntitySetVariable(view, kViewHeight, &h);
    unsigned rendered = 2;
    if (!(status & 2) && app->SetRenderSessionView(view) == 0) {
        app->SetRenderProgressStyle(LtProgressPopup);
        rendered = app->RenderExecute(kRenderMode);
        app->WaitForRenderer();
        app->SetRenderSessionView(nullptr);
    }
    // The view holds no file past the render: the movie's variable is
    // cleared before the file closes. So is the file the kit gave the
    // view's driver: a file driver keeps the stream it was last given and
    // would write its next picture into the closed one.
    if (movie) {
        SetPointer(view, kViewMovieFile, nullptr);
    } else {
        SetPointer(view, kViewDevice, kNoDevice);
        LtData used{};
        if (LiEntityGetVariable(view, kViewDriver, &used) == 0 && used.value.ptr) {
            const LtData none = RlDataPointer(nullptr);
            LiDriverSetControl(static_cast<_LtDriver *>(used.value.ptr), kDriverFile, &none);
        }
        std::fclose(device);
    }
    const bool written = !(rendered & 2) && FileSize(target.GetStream()) > 0;
    if (!written || !target.Commit()) {
        target.Abandon();
        return CannotWrite(app, path);
    }
    return 0;
}
