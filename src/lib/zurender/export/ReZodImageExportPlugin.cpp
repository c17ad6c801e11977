#include "export/ReZodImageExportPlugin.h"

#include "export/ZurenderBackgroundRenderer.h"
#include "export/ZurenderExportFormats.h"
#include "export/ZurenderExportPrinter.h"
#include "panel/ZurenderDialog.h"
#include "runtime/ZurenderRuntime.h"
#include "util/LcOwUtil.h"
#include "Utils/LcGuiWaitScope.h"
#include "view/ZurenderSessionView.h"

#include "chunk/LcUChunkFileReplace.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "paging/LcUPage.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "lidrvjpg.h"
#include "liqtvr.h"
#include "sn_api.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace
{

constexpr LcUSysRegistry::Mode kRegistryMode = 11;
// Session-view variables: its last image, width, height, output driver and
// output device; its render action.
constexpr LtNat32 kViewImage = 0xB00011, kViewWidth = 0xB08015, kViewHeight = 0xB08016;
constexpr LtNat32 kViewDriver = 0xB08017, kViewDevice = 0xB08018, kActionRender = 0xB08001;
// The view's render method and its QuickTime VR movie file.
constexpr LtNat32 kViewRenderMethod = 0xB08014, kViewMovieFile = 0xB08028;
// A render at once on the calling thread, interrupting a queued one.
constexpr LtNat32 kRenderNow = 0x840000;
// The view flags and their "draw over what the device shows" bit, which a
// window's view sets since its viewer has drawn the background already; a
// word with the top bit takes the bits it names away.
constexpr LtNat32 kViewFlags = 0xB0800B, kViewNoClear = 0x4000000, kViewFlagsClear = 0x80000000;
// The device value that leaves a view without a device.
const void *const kNoDevice = reinterpret_cast<const void *>(uintptr_t{1});

bool IsMovie(int format)
{
    return format == ZurenderExportFormats::ePANORAMIC_MOVIE ||
           format == ZurenderExportFormats::eOBJECT_MOVIE;
}

std::string Utf8(const LcUWideString *name)
{
    if (!name || !name->GetString())
        return {};
    LcUStringBuffer text;
    LcUWideString::ExtractUTF8String(name->GetString(), &text);
    return text.GetString() ? text.GetString() : "";
}

int ViewNat32(_LtEntity *view, LtNat32 code)
{
    LtData value{};
    return LiEntityGetVariable(view, code, &value) == 0 ? static_cast<int>(value.value.n32) : 0;
}

// A scratch file made exclusively under $TMPDIR and unlinked at once, so no
// other process can reach it and no exit path leaves it behind.
FILE *OpenScratch()
{
    const char *folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && folder[0] ? folder : "/tmp") + "/tkexport-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    unlink(pattern.c_str());
    FILE *file = fdopen(fd, "wb+");
    if (!file)
        close(fd);
    return file;
}

// Copies the whole scratch file into the target's replacement stream.
bool CopyStream(FILE *from, FILE *to)
{
    if (std::fflush(from) != 0 || std::fseek(from, 0, SEEK_SET) != 0)
        return false;
    std::vector<char> buffer(1 << 16);
    size_t total = 0;
    for (;;) {
        const size_t n = std::fread(buffer.data(), 1, buffer.size(), from);
        if (n == 0)
            break;
        if (std::fwrite(buffer.data(), 1, n, to) != n)
            return false;
        total += n;
    }
    return !std::ferror(from) && total > 0;
}

} // namespace

ReZodImageExportPlugin::ReZodImageExportPlugin(ZurenderDialog *dialog)
    : LcOpExportPlugin(kCapBits, kName, kVersion), m_dialog(dialog), m_settings(kSettingsSection, 1)
{
    SetNotifier(nullptr);
    const int stored = LcUSysRegistry::GetInt32(kRegistrySection, kRegistryFileType,
                                                ZurenderExportFormats::kDefaultIndex, kRegistryMode);
    m_format = ZurenderExportFormats::Get(stored) ? stored : ZurenderExportFormats::kDefaultIndex;
}

ReZodImageExportPlugin::~ReZodImageExportPlugin() = default;

void ReZodImageExportPlugin::SetNotifier(Notifier notifier)
{
    if (notifier) {
        m_notify = std::move(notifier);
        return;
    }
    m_notify = [](int id, const std::string &text) {
        LcUError::Log("ReZodImageExportPlugin: notification %d: %s\n", id, text.c_str());
    };
}

void ReZodImageExportPlugin::SetFormatIndex(int index)
{
    if (ZurenderExportFormats::Get(index))
        m_format = index;
}

void ReZodImageExportPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (!LcUResource::FindString("lcow_image_export_name", out))
        out->SetFromUTF8String("lcow_image_export_name");
}

void ReZodImageExportPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    out->SetFromUTF8String("N/A");
}

void ReZodImageExportPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    out->SetFromUTF8String(".*");
}

LcOpPluginEnum::ExportStatus ReZodImageExportPlugin::Fail(const std::string &reason)
{
    m_error = reason;
    LcUError::Log("Export Vistrel Render failed: %s\n", reason.c_str());
    return eEXPORT_FAIL;
}

LcOpPluginEnum::ExportStatus ReZodImageExportPlugin::IExportWithOptions(unsigned context, LcOpState *state,
                                                                        LcOpProgress *progress,
                                                                        const LcUWideString *fileName,
                                                                        const LcOaPropertyVector *options)
{
    m_settings.SetFromPropertyVector(options);
    const int format = ZurenderExportFormats::FindByDriver(m_settings.GetFormatPlugin());
    if (format < 0)
        return Fail(std::string("no export format has the driver \"") + m_settings.GetFormatPlugin() + "\"");
    m_format = format;
    // A script has no dialog step: the caller's name is the file.
    m_file_name = Utf8(fileName);
    return IExport(context, state, progress, fileName);
}

int ReZodImageExportPlugin::IGetCurrentOptions(LcOaPropertyVector *options)
{
    if (!options)
        return 0;
    m_settings.SetFormatPlugin(ZurenderExportFormats::Get(m_format)->driver);
    return m_settings.GetIntoPropertyVector(options);
}

ZurenderDialog *ReZodImageExportPlugin::DockBar() const
{
    if (m_dialog)
        return m_dialog;
    // The plug-in is made before the dock bar, which the host makes later
    // and may make again.
    ZurenderRuntime *runtime = ZurenderRuntime::GetInstance();
    return runtime ? runtime->GetDialog() : nullptr;
}

_LtEntity *ReZodImageExportPlugin::View() const
{
    if (m_view)
        return m_view;
    ZurenderDialog *dialog = DockBar();
    ZurenderSessionView *sessionView = dialog ? dialog->GetSessionView() : nullptr;
    return sessionView ? sessionView->GetEntity() : nullptr;
}

void ReZodImageExportPlugin::GetViewSize(int *width, int *height) const
{
    _LtEntity *view = View();
    *width = view ? ViewNat32(view, kViewWidth) : 0;
    *height = view ? ViewNat32(view, kViewHeight) : 0;
}

void ReZodImageExportPlugin::TakeDialogChoice(const std::string &fileName, int format, int width, int height)
{
    if (!ZurenderExportFormats::Get(format))
        return;
    m_file_name = fileName;
    m_format = format;
    m_settings.SetWidth(width);
    m_settings.SetHeight(height);
    m_settings.SetFormatPlugin(ZurenderExportFormats::Get(format)->driver);
    LcUSysRegistry::SetInt32(kRegistrySection, kRegistryFileType, format, kRegistryMode);
}

LcOpPluginEnum::ExportStatus ReZodImageExportPlugin::IExport(unsigned, LcOpState *, LcOpProgress *,
                                                             const LcUWideString *)
{
    m_error.clear();
    // The file the dialog step chose (a script's export sets it from the
    // caller's name first).
    const std::string path = m_file_name;
    // The printer writes no file.
    if (path.empty() && m_format != ZurenderExportFormats::ePRINTER) {
        m_error = "no file name";
        return eEXPORT_CANT_OPEN;
    }
    ZurenderDialog *dialog = DockBar();
    if (!dialog && !m_view) {
        m_error = "no dock bar";
        return eEXPORT_UNIMPLEMENTED;
    }
    const int width = m_settings.GetWidth(), height = m_settings.GetHeight();
    LcUError::Log("Export Vistrel Render (%d,%d) format %d to file %s\n", width, height, m_format,
                  path.c_str());
    const ZurenderExportFormat *format = ZurenderExportFormats::Get(m_format);
    // The movies are made by the kit's QuickTime VR module, every other
    // format by its driver.
    if (IsMovie(m_format) ? LiModuleIsInitialised(RL_QTVR_MODULE, 1) != 0
                          : !format->driver[0] || !LiDriverFindFromName(format->driver)) {
        m_notify(eNOTIFY_NO_DRIVER, "No driver found");
        return Fail(IsMovie(m_format) ? std::string("No driver found: the kit has no QuickTime VR module")
                                      : std::string("No driver found for \"") + format->driver + "\"");
    }
    if (!ZurenderExportFormats::IsSizeValid(width, height))
        return Fail("size " + std::to_string(width) + " x " + std::to_string(height) + " outside 1 to " +
                    std::to_string(ZurenderExportFormats::kMaxSide));
    _LtEntity *view = View();

    // The view's last picture, when it is complete and of the export's size.
    LtData last{};
    // The printer always renders its page, ".epx" holds what the renderer
    // draws, not a picture of it, and a movie is many pictures.
    if (view && m_format != ZurenderExportFormats::ePRINTER && m_format != ZurenderExportFormats::eEPX &&
        !IsMovie(m_format) && dialog && dialog->LastRenderCompleted() &&
        ViewNat32(view, kViewWidth) == width && ViewNat32(view, kViewHeight) == height &&
        LiEntityGetVariable(view, kViewImage, &last) == 0) {
        auto *image = static_cast<LtImage>(last.value.ptr);
        if (image && image->data && int(image->width) == width && int(image->height) == height) {
            LcUError::Log("Export Vistrel Render: writing the view's kept picture\n");
            const ExportStatus written = WriteImage(image, m_format, path, m_title, m_notify, &m_error);
            LcUError::Log("Export Vistrel Render complete, status %d\n", int(written));
            if (written == eEXPORT_OK)
                RememberFolder(path);
            return written;
        }
    }

    if (m_background && m_background->IsRendererBusy()) {
        m_background->RenderCancel();
        if (m_background->IsRendererBusy())
            return Fail("the background renderer is busy and did not stop");
    }
    // Bringing the session up to date makes the dock bar's view when no
    // render made it before.
    const int synced = dialog ? dialog->SyncSessionForRender(0) : 0;
    view = View();
    ExportStatus status = eEXPORT_FAIL;
    if (synced & 2)
        status =
            Fail("the kit session could not be brought up to date (status " + std::to_string(synced) + ")");
    else if (!view)
        status = Fail("the dock bar has no session view");
    else if (LcUPage::IsOutOfMemory())
        status = Fail("out of memory");
    else {
        LcUError::Log("Export Vistrel Render: rendering the view\n");
        status = RenderAndWrite(view, path, width, height);
    }
    if (dialog)
        dialog->ReleaseSessionGeometry();
    LcUError::Log("Export Vistrel Render complete, status %d\n", int(status));
    if (status == eEXPORT_OK)
        RememberFolder(path);
    return status;
}

void ReZodImageExportPlugin::RememberFolder(const std::string &path)
{
    LcUWideStringBuffer wide, folder;
    wide.SetFromUTF8String(path.c_str());
    LcUSysFile::PopPathW(wide.GetString(), &folder);
    if (folder.GetString())
        m_settings.SetLastDirectory(folder.GetString());
}

LcOpPluginEnum::ExportStatus ReZodImageExportPlugin::RenderAndWrite(_LtEntity *view, const std::string &path,
                                                                    int width, int height)
{
    _LtEntity *copy = LcOwUtil::CopyEntity(view, nullptr);
    if (!copy)
        return Fail("the session view could not be copied");
    // The copy draws into a picture of its own, which nothing has drawn
    // before: it is cleared to the background first, or a renderer that
    // draws only lines leaves the rest of it as the memory happened to be.
    const LtData clearing = RlDataNat32(kViewFlagsClear | kViewNoClear, LtTypeBitfield);
    if (LiEntitySetVariable(copy, kViewFlags, &clearing) & 2) {
        LiEntityDestroy(copy);
        return Fail("the session view copy refused its flags");
    }
    if (m_format == ZurenderExportFormats::ePRINTER) {
        std::string why;
        const bool printed = ZurenderExportPrinter::Print(copy, width, height, m_printer, &why);
        LiEntityDestroy(copy);
        return printed ? eEXPORT_OK : Fail(why);
    }
    if (IsMovie(m_format)) {
        const ExportStatus status = WriteMovie(copy, path, width, height);
        LiEntityDestroy(copy);
        return status;
    }
    // The copy renders with the format's driver straight into the scratch
    // file.
    const auto render = [&](_LtDriver *driver, FILE *file) -> LtStatus {
        const LtData output = RlDataPointer(driver), device = RlDataPointer(file);
        const LtData w = RlDataNat32(LtNat32(width)), h = RlDataNat32(LtNat32(height));
        LtStatus status =
            LiEntitySetVariable(copy, kViewDriver, &output) | LiEntitySetVariable(copy, kViewWidth, &w) |
            LiEntitySetVariable(copy, kViewHeight, &h) | LiEntitySetVariable(copy, kViewDevice, &device);
        if (!(status & 2)) {
            LtData request[1] = {RlDataNat32(kRenderNow)};
            // The ray tracer's workers report to the GUI thread, which
            // renders here and cannot answer them: what they raise gets the
            // default answer.
            LcGuiWaitScope waiting;
            status = LiEntityAction(copy, kActionRender, request);
        }
        const LtData none = RlDataPointer(kNoDevice);
        LiEntitySetVariable(copy, kViewDevice, &none);
        return status;
    };
    const ExportStatus status = WriteThrough(m_format, path, m_title, m_notify, render, &m_error);
    LiEntityDestroy(copy);
    return status;
}

LcOpPluginEnum::ExportStatus ReZodImageExportPlugin::WriteMovie(_LtEntity *copy, const std::string &path,
                                                                int width, int height)
{
    LcUChunkFileReplace target;
    if (!target.Open(path.c_str())) {
        m_notify(eNOTIFY_CANT_OPEN, path);
        return Fail("cannot write \"" + path + "\": " + std::strerror(target.GetError()));
    }
    FILE *scratch = OpenScratch();
    if (!scratch)
        return Fail(std::string("no scratch file: ") + std::strerror(errno));
    // The movie closes the file it is given, so it gets a stream of its
    // own over the scratch file; the scratch stream stays to be copied.
    const int fd = dup(fileno(scratch));
    FILE *movie = fd >= 0 ? fdopen(fd, "wb+") : nullptr;
    if (!movie) {
        if (fd >= 0)
            close(fd);
        std::fclose(scratch);
        return Fail(std::string("no scratch file: ") + std::strerror(errno));
    }
    // The frames show in the window the view draws in. A view that draws
    // into images (a command-line renderer's) gives them to the dummy
    // driver, which keeps nothing, instead of to an image that is not the
    // movie's.
    LtData shown{};
    _LtDriver *window = LiDriverFindFromName("lidrvwin");
    if (!window || LiEntityGetVariable(copy, kViewDriver, &shown) != 0 || shown.value.ptr != window) {
        _LtDriver *dummy = LiDriverFindFromName("lidrvdum");
        const LtData output = RlDataPointer(dummy);
        if (!dummy || (LiEntitySetVariable(copy, kViewDriver, &output) & 2)) {
            std::fclose(movie);
            std::fclose(scratch);
            m_notify(eNOTIFY_NO_DRIVER, "No driver found");
            return Fail("No driver found for \"lidrvdum\"");
        }
    }
    // The frames are rendered by the view's own method at the export size;
    // the movie's window is that size too.
    LtData own{}, keptAction{};
    const bool actionKept = LiControlGet(RL_QTVR_CONTROL_ACTION, &keptAction) == 0;
    if (LiEntityGetVariable(copy, kViewRenderMethod, &own) == 0 && own.value.n32) {
        const LtData action = RlDataNat32(own.value.n32, LtTypeEnum);
        LiControlSet(RL_QTVR_CONTROL_ACTION, &action);
    }
    const LtNat32 pass = m_format == ZurenderExportFormats::ePANORAMIC_MOVIE ? RL_QTVR_ACTION_PANORAMIC
                                                                             : RL_QTVR_ACTION_OBJECT;
    const LtData method = RlDataNat32(pass, LtTypeEnum), file = RlDataPointer(movie);
    const LtData w = RlDataNat32(LtNat32(width)), h = RlDataNat32(LtNat32(height));
    LtStatus status =
        LiEntitySetVariable(copy, kViewRenderMethod, &method) | LiEntitySetVariable(copy, kViewWidth, &w) |
        LiEntitySetVariable(copy, kViewHeight, &h) | LiEntitySetVariable(copy, kViewMovieFile, &file) |
        LiControlSet(RL_QTVR_CONTROL_WINDOW_WIDTH, &w) | LiControlSet(RL_QTVR_CONTROL_WINDOW_HEIGHT, &h);
    if (!(status & 2)) {
        LtData request[1] = {RlDataNat32(kRenderNow)};
        status = LiEntityAction(copy, kActionRender, request);
    }
    if (actionKept)
        LiControlSet(RL_QTVR_CONTROL_ACTION, &keptAction);
    // A movie that ended without closing its file (it refused the view)
    // leaves it with the view.
    LtData left{};
    if (LiEntityGetVariable(copy, kViewMovieFile, &left) == 0 && left.value.ptr == movie) {
        const LtData none = RlDataPointer(nullptr);
        LiEntitySetVariable(copy, kViewMovieFile, &none);
        std::fclose(movie);
    }
    const bool copied = !(status & 2) && CopyStream(scratch, target.GetStream());
    std::fclose(scratch);
    if (status & 2)
        return Fail("the movie was not made (kit status " + std::to_string(status) + ")");
    if (!copied)
        return Fail("no movie was written for \"" + path + "\"");
    if (!target.Commit())
        return Fail("writing \"" + path + "\" failed");
    return eEXPORT_OK;
}

LcOpPluginEnum::ExportStatus ReZodImageExportPlugin::WriteImage(_LtImage *image, int format,
                                                                const std::string &path,
                                                                const std::string &title,
                                                                const Notifier &notify, std::string *error)
{
    if (!image || !image->data) {
        *error = "no picture";
        return eEXPORT_FAIL;
    }
    return WriteThrough(
        format, path, title, notify,
        [&](_LtDriver *driver, FILE *) { return LiDriverCopyImage(driver, image); }, error);
}

LcOpPluginEnum::ExportStatus ReZodImageExportPlugin::WriteThrough(
    int format, const std::string &path, const std::string &title, const Notifier &notify,
    const std::function<LtStatus(_LtDriver *driver, FILE *file)> &produce, std::string *error)
{
    auto fail = [&](const std::string &reason) {
        *error = reason;
        LcUError::Log("Export Vistrel Render failed: %s\n", reason.c_str());
        return eEXPORT_FAIL;
    };
    const ZurenderExportFormat *row = ZurenderExportFormats::Get(format);
    _LtDriver *driver = row && row->driver[0] ? LiDriverFindFromName(row->driver) : nullptr;
    if (!driver) {
        notify(eNOTIFY_NO_DRIVER, "No driver found");
        return fail("No driver found");
    }
    // The target is opened first: a file that cannot be written is told
    // before anything is rendered or coded.
    LcUChunkFileReplace target;
    if (!target.Open(path.c_str())) {
        notify(eNOTIFY_CANT_OPEN, path);
        return fail("cannot write \"" + path + "\": " + std::strerror(target.GetError()));
    }
    FILE *scratch = OpenScratch();
    if (!scratch)
        return fail(std::string("no scratch file: ") + std::strerror(errno));
    _LtDriver *current = LiDriverGet();
    const LtData file = RlDataPointer(scratch), text = RlDataText(title.c_str());
    // The title is a control of the current driver, which the picture's
    // driver becomes for the write.
    LtStatus status = LiDriverSetControl(driver, RL_JPG_CONTROL_FILE, &file) | LiDriverSet(driver);
    status |= LiControlSet(kLiControlDriverTitle, &text);
    if (!(status & 2))
        status = produce(driver, scratch);
    // The driver keeps neither the file nor the title past this picture.
    const LtData none = RlDataPointer(nullptr), noTitle = RlDataText("");
    LiDriverSetControl(driver, RL_JPG_CONTROL_FILE, &none);
    LiControlSet(kLiControlDriverTitle, &noTitle);
    if (current)
        LiDriverSet(current);
    const bool copied = !(status & 2) && CopyStream(scratch, target.GetStream());
    std::fclose(scratch);
    if (status & 2)
        return fail("the picture was not made (kit status " + std::to_string(status) + ")");
    if (!copied)
        return fail("no picture was written for \"" + path + "\"");
    if (!target.Commit())
        return fail("writing \"" + path + "\" failed");
    *error = "";
    return eEXPORT_OK;
}
