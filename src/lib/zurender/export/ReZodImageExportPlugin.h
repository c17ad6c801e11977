// ReZodImageExportPlugin: the module's export plug-in that renders the
// current view through the kit and writes the picture to an image file.
//
// The picture comes from the dock bar's kit session view: when its last
// render completed and the export size is the view's size, that image is
// written as it is; otherwise a copy of the session view renders at the
// export size on the calling thread. The format's kit driver writes the
// picture into a scratch file (mkostemp under $TMPDIR, unlinked at once),
// which then replaces the target through LcUChunkFileReplace, so a failed
// export never leaves a half-written file. The two QuickTime VR movies are
// made the same way by the kit's movie module through the view's movie
// pass. Only formats whose driver (or movie module) the kit has are
// written; any other answers "No driver found".
//
// Export answers 0 when the file is in place; 1 without a file name; 4
// without a dock bar or a session view of the caller's own; 3 for every failure (no driver, a file that cannot be
// made, a size outside 1 to 16384, no session view, a background renderer
// that will not stop, a failed render or write), with the reason in
// GetLastError. Export writes the file the dialog step chose (SetFileName);
// a script's export (IExportWithOptions), which has no dialog step, takes its
// file name from the caller and its size and format from the options.
#pragma once

#include "export/LcOpExportPlugin.h"
#include "export/LcOmImageExportSettings.h"

#include "lisystem.h"

#include <cstdio>
#include <functional>
#include <string>

class QPrinter;
class ZurenderBackgroundRenderer;
class ZurenderDialog;
struct _LtDriver;
struct _LtEntity;
struct _LtImage;

class ReZodImageExportPlugin : public LcOpExportPlugin
{
public:
    static constexpr const char *kName = "ReZodImageExportPlugin";
    static constexpr unsigned kCapBits = 0x203;
    static constexpr int kVersion = 1;
    static constexpr const char *kRegistrySection = "Vistrel";
    static constexpr const char *kRegistryFileType = "Export File Type";
    static constexpr const char *kSettingsSection = "Vistrel Image Export";
    // The user notifications of a failed export.
    enum Notification
    {
        eNOTIFY_CANT_OPEN = 8007,
        eNOTIFY_NO_DRIVER = 8008
    };
    // Tells the user (id, text); the default logs it.
    using Notifier = std::function<void(int id, const std::string &text)>;

    // dialog: the module's dock bar, not owned; null: the dock bar the
    // module's runtime has when the export runs (none in control mode).
    explicit ReZodImageExportPlugin(ZurenderDialog *dialog = nullptr);
    ~ReZodImageExportPlugin() override;

    void SetDialog(ZurenderDialog *dialog) { m_dialog = dialog; }
    // A kit session view of the caller's own (a command-line renderer's),
    // rendered in place of the dock bar's; the caller keeps its session in
    // line with the document. Not owned; null: the dock bar's.
    void SetSessionView(_LtEntity *view) { m_view = view; }
    void SetNotifier(Notifier notifier);
    // Not owned; null: none runs.
    void SetBackgroundRenderer(ZurenderBackgroundRenderer *renderer) { m_background = renderer; }
    // The printer the printer format prints on; not owned; null: the
    // default printer.
    void SetPrinter(QPrinter *printer) { m_printer = printer; }
    // The JPEG comment the picture carries; empty: none.
    void SetTitle(const std::string &title) { m_title = title; }

    int GetFormatIndex() const { return m_format; }
    // Indices outside the format table are ignored.
    void SetFormatIndex(int index);
    // The file name the dialog step chose (UTF-8).
    void SetFileName(const std::string &name) { m_file_name = name; }
    const std::string &GetFileName() const { return m_file_name; }
    const LcOmImageExportSettings &GetSettings() const { return m_settings; }
    LcOmImageExportSettings &EditSettings() { return m_settings; }
    // Why the last export failed; empty after a success.
    const std::string &GetLastError() const { return m_error; }

    // Writes image through the driver of the format index into path,
    // replacing it only when the whole picture was written; title as the
    // picture's comment. eEXPORT_OK, else eEXPORT_FAIL with the reason in
    // error (8007 or 8008 told through notify).
    static ExportStatus WriteImage(_LtImage *image, int format, const std::string &path,
                                   const std::string &title, const Notifier &notify, std::string *error);

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    int IHelpExport() override { return 0; }
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
    ExportStatus IExportWithOptions(unsigned context, LcOpState *state, LcOpProgress *progress,
                                    const LcUWideString *fileName,
                                    const LcOaPropertyVector *options) override;
    int IGetCurrentOptions(LcOaPropertyVector *options) override;
    // The export dialog over the last file, size and format: 1 when the user
    // confirmed (then the file, size and format are the export's, and the
    // format is stored for the next session), 0 when cancelled.
    int IDialog(unsigned context, LcOpState *state) override;

private:
    ExportStatus Fail(const std::string &reason);
    // The dock bar the export renders through: the one given, else the
    // runtime's.
    ZurenderDialog *DockBar() const;
    // The session view the export renders: the caller's own, else the dock
    // bar's; null while the dock bar has made none.
    _LtEntity *View() const;
    // The session view's size, which follows the viewer's window; 0 x 0
    // without a session view.
    void GetViewSize(int *width, int *height) const;
    // What a confirmed dialog chose; the format is stored for the next
    // session.
    void TakeDialogChoice(const std::string &fileName, int format, int width, int height);
    // The written file's folder becomes the settings' last directory.
    void RememberFolder(const std::string &path);
    // Opens the target, lets produce write the picture through the
    // format's driver into a scratch file, and replaces the target with it.
    static ExportStatus WriteThrough(int format, const std::string &path, const std::string &title,
                                     const Notifier &notify,
                                     const std::function<LtStatus(_LtDriver *driver, FILE *file)> &produce,
                                     std::string *error);
    ExportStatus RenderAndWrite(_LtEntity *view, const std::string &path, int width, int height);
    // Renders the view's copy as the chosen QuickTime VR movie into a
    // scratch file that then replaces the target.
    ExportStatus WriteMovie(_LtEntity *copy, const std::string &path, int width, int height);

    ZurenderDialog *m_dialog;
    ZurenderBackgroundRenderer *m_background = nullptr;
    _LtEntity *m_view = nullptr;
    QPrinter *m_printer = nullptr;
    Notifier m_notify;
    LcOmImageExportSettings m_settings;
    int m_format;
    std::string m_file_name;
    std::string m_title;
    std::string m_error;
};
