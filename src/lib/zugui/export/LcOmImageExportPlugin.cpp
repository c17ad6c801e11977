// LcOmImageExportPlugin: the present view drawn off screen and written
// through an image-format plug-in.
#include "export/LcOmImageExportPlugin.h"

#include <QGuiApplication>

#include "app/LcOmWaitCursor.h"
#include "export/LcOmExportDialogControls.h"
#include "export/LcOmImageExportDialog.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "kernelex/LcOpKernelEx.h"
#include "offscreen/LcOmOpenGLRendererFactory.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "progress/LcOpProgress.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "views/LcOpAnonView.h"

// Exports the present view in three stages: the components are made from m_settings, the view is
// drawn and saved, and the renderer is given back. IDialog and IExportWithOptions only change the
// settings or the target name; IExport does the work. m_renderer and m_format are shared between
// the stages and may be used only after InitialiseComponents or, for the format alone,
// LocatePlugins has answered 1.
LcOmImageExportPlugin::LcOmImageExportPlugin()
    : LcOpExportPlugin(kCapBits, kName, 1), m_settings(kSection, 1),
      m_factory(std::make_unique<LcOmOpenGLRendererFactory>())
{}

// The renderer must go back while the factory still exists; members are destroyed only after this
// body has run.
LcOmImageExportPlugin::~LcOmImageExportPlugin()
{
    TerminateComponents();
}

LcOpViewRendererFactoryPlugin *LcOmImageExportPlugin::GetRendererFactory() const
{
    return m_factory.get();
}

void LcOmImageExportPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    out->SetString(exportdialog::KeyText("odview_image_export_menu").GetString());
}

// The format is looked up on each call, so the answer follows a changed setting. When none is
// found, out is left as it was.
void LcOmImageExportPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    if (LocatePlugins())
        m_format->GetFormatName(out);
}

void LcOmImageExportPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    if (LocatePlugins())
        m_format->GetFormatSuffix(out);
}

int LcOmImageExportPlugin::LocatePlugins()
{
    // Cleared first, so that a failed lookup does not leave the previous format in use.
    m_format = nullptr;
    LcOpPlugin *plugin = LcOpDB::GetPluginByName(m_settings.GetFormatPlugin());
    if (!LcOpImageFormatPlugin::IsA(plugin))
        return 0;
    m_format = static_cast<LcOpImageFormatPlugin *>(plugin);
    return 1;
}

int LcOmImageExportPlugin::InitialiseComponents(LcOpState *state)
{
    // Gives back a renderer left from an earlier run, whose pointer would otherwise be overwritten
    // below.
    TerminateComponents();
    if (!LocatePlugins() || !m_factory)
        return 0;
    // A size the renderer cannot draw is refused before anything is made.
    int maxWidth = 0, maxHeight = 0;
    const int limited = m_factory->GetRendererMaxSize(&maxWidth, &maxHeight);
    const int width = m_settings.GetWidth(), height = m_settings.GetHeight();
    // The limits count only when the factory reports them. With a limit of 4096 by 4096, 4096 x 1
    // passes and 4097 x 100 is refused.
    if (width < 1 || height < 1 || (limited && (width > maxWidth || height > maxHeight)))
        return 0;
    m_renderer = m_factory->Create(state);
    if (!m_renderer)
        return 0;
    // On failure m_renderer stays set; IExport's call to TerminateComponents then ends and
    // destroys it.
    if (!m_renderer->Init(width, height, LcOpKernelEx::FromState(state)))
        return 0;
    m_renderer->SetNumAAPasses(m_settings.GetAntiAliasPasses());
    return 1;
}

// May be called at any time: without a renderer it does nothing, and the pointer is cleared at the
// end so that a second call cannot destroy it twice.
void LcOmImageExportPlugin::TerminateComponents()
{
    if (!m_renderer)
        return;
    m_renderer->Term();
    m_factory->Destroy(m_renderer);
    m_renderer = nullptr;
}

LcOpPluginEnum::ExportStatus LcOmImageExportPlugin::IExport(unsigned, LcOpState *state,
                                                            LcOpProgress *progress, const LcUWideString *)
{
    // A null state fails before any component is made. Both outcomes reach TerminateComponents, so
    // no renderer outlives the export.
    const ExportStatus status =
        state && InitialiseComponents(state) ? ExportImage(state, progress) : eEXPORT_FAIL;
    TerminateComponents();
    return status;
}

LcOpPluginEnum::ExportStatus LcOmImageExportPlugin::IExportWithOptions(unsigned context, LcOpState *state,
                                                                       LcOpProgress *progress,
                                                                       const LcUWideString *fileName,
                                                                       const LcOaPropertyVector *options)
{
    // The options stay in m_settings for later exports, and as these settings are persistent they
    // are written to the store too.
    m_settings.SetFromPropertyVector(options);
    return IExport(context, state, progress, fileName);
}

int LcOmImageExportPlugin::IGetCurrentOptions(LcOaPropertyVector *options)
{
    return m_settings.GetIntoPropertyVector(options);
}

int LcOmImageExportPlugin::IDialog(unsigned, LcOpState *state)
{
    LcOmImageExportDialog dialog(state, this);
    // The format is located after the dialog has closed, because OK may have named another one.
    if (dialog.DoModal() != 1 || !LocatePlugins())
        return 0;
    LcUWideStringBuffer path;
    m_format->GetSuggestedFileName(state, &path);
    if (!m_settings.BrowseForOutput(m_format, &path))
        return 0;
    // Nothing is drawn here; only the target's name is kept for the export. Cancelling the file
    // dialog leaves that name alone, but the settings accepted with OK remain.
    SetExportedFileName(LcUWideString(path.GetString()));
    return 1;
}

LcOpPluginEnum::ExportStatus LcOmImageExportPlugin::ExportImage(LcOpState *state, LcOpProgress *progress)
{
    LcUWideStringBuffer name;
    GetExportedFileName(&name);
    const LcUWideString fileName(name.GetString());
    // The view point and clip planes are assigned to a separate view, which is what the renderer
    // gets.
    LcOpAnonView view;
    if (const LcNvViewPoint *present = state->GetCurrentView())
        *view.EditViewPoint() = *present;
    if (const LcOaClipPlaneSet *planes = state->GetCurrentClipPlane())
        *view.EditClipPlanes() = *planes;

    LcOmWaitCursor wait;
    if (!m_renderer->BeginImage())
        return eEXPORT_FAIL;
    if (progress)
        progress->BeginSubOp(0.9, exportdialog::KeyText("odview_image_export_rendering").GetString());
    const auto *pixels = static_cast<const unsigned char *>(m_renderer->Render(state, &view, progress));
    // Closed before the pixels are checked, so that a failed drawing does not leave the step open.
    if (progress)
        progress->EndSubOp(1);
    if (!pixels) {
        m_renderer->EndImage();
        return eEXPORT_FAIL;
    }
    // Height comes first: 640 wide by 480 high is passed as (480, 640). The sides must be those
    // the renderer was initialised with, as they describe the pixel block.
    const LcOpImageHeader header(unsigned(m_settings.GetHeight()), unsigned(m_settings.GetWidth()),
                                 LcOpImageHeader::eRGB);
    if (progress)
        progress->BeginSubOp(1.0, exportdialog::KeyText("odview_image_export_writing").GetString());
    const ExportStatus status = m_format->SaveImage(header, pixels, fileName, progress);
    if (progress)
        progress->EndSubOp(status == eEXPORT_OK);
    // Ends the image only after SaveImage has read the pixels. Each path after a successful
    // BeginImage has to come through an EndImage.
    m_renderer->EndImage();
    return status;
}
