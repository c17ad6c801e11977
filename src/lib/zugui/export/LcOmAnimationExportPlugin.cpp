// LcOmAnimationExportPlugin: an animation's views drawn off screen and
// written through an animation-format plug-in.
#include "export/LcOmAnimationExportPlugin.h"

#include <QGuiApplication>

#include <cmath>

#include "app/LcOmWaitCursor.h"
#include "export/LcOmExportDialogControls.h"
#include "anim/LcOpAnimSequence.h"
#include "export/LcOmAnimationExportDialog.h"
#include "imageformat/LcOpAnimationFormatPlugin.h"
#include "kernelex/LcOpKernelEx.h"
#include "name/LcOaName.h"
#include "plugin/LcOpAnimSequenceFactoryPlugin.h"
#include "plugin/LcOpViewRendererFactoryPlugin.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpProgress.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "resource/LcUResource.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"
#include "views/LcOpAnonView.h"
#include "views/LcOpViewRenderer.h"

#include <cstring>

namespace
{


// A missing property or one without an internal name matches nothing.
bool Named(const LcOaProperty *property, const char *name)
{
    const char *own = property ? property->GetInternalName() : nullptr;
    return own && std::strcmp(own, name) == 0;
}

} // namespace

// The settings are made persistent on their own section, so the values saved earlier are read as
// soon as the plug-in is constructed.
LcOmAnimationExportPlugin::LcOmAnimationExportPlugin()
    : LcOpExportPlugin(kCapBits, kName, 1), m_settings(LcOmAnimExportSettings::kSection, 1)
{}

LcOmAnimationExportPlugin::~LcOmAnimationExportPlugin()
{
    TerminateComponents();
}

int LcOmAnimationExportPlugin::FrameCount(double duration, int fps)
{
    // Written as !(duration > 0) so that NaN is refused along with zero and negative durations;
    // the rate test keeps the divisions below from dividing by zero.
    if (fps < 1 || !(duration > 0) || !std::isfinite(duration))
        return 0;
    // Frame i is at i / fps; the last is the first past the duration, frame
    // k + 1 for the last k whose time is not past it.
    double k = std::floor(duration * fps);
    // The product can round to either side of a whole number. The two loops correct k with the
    // same division the export loop uses for its times, so the count agrees with the frames really
    // taken.
    while ((k + 1) / fps <= duration)
        k += 1;
    while (k > 0 && k / fps > duration)
        k -= 1;
    // For 2.5 seconds at 10 frames a second k is 25, and the answer is 27: frames 0 to 26, the
    // last at 2.6 seconds. The limit is tested in double, before the conversion to int could
    // overflow.
    return k + 2 > 2147483647.0 ? 2147483647 : int(k) + 2;
}

void LcOmAnimationExportPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    out->SetString(exportdialog::KeyText("odview_anim_export_menu").GetString());
}

void LcOmAnimationExportPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    // When a plug-in is not found, out is left as it came.
    if (LocatePlugins())
        m_format->GetFormatName(out);
}

void LcOmAnimationExportPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    if (LocatePlugins())
        m_format->GetFormatSuffix(out);
}

int LcOmAnimationExportPlugin::LocatePlugins()
{
    // Cleared first and set again only after all three checks, so a failed search leaves three
    // null pointers and not a mix of old and new ones.
    m_source = nullptr;
    m_factory = nullptr;
    m_format = nullptr;
    LcOpPlugin *source = LcOpDB::GetPluginByName(m_settings.GetSourcePlugin());
    if (!source || source->GetType() != LcOpPlugin::ePLUGIN_ANIM_SEQ_FACTORY)
        return 0;
    LcOpPlugin *factory = LcOpDB::GetPluginByName(m_settings.GetRendererPlugin());
    if (!factory || factory->GetType() != LcOpPlugin::ePLUGIN_VIEW_RENDERER_FACTORY)
        return 0;
    LcOpPlugin *format = LcOpDB::GetPluginByName(m_settings.GetFormatPlugin());
    if (!LcOpAnimationFormatPlugin::IsA(format))
        return 0;
    m_source = static_cast<LcOpAnimSequenceFactoryPlugin *>(source);
    m_factory = static_cast<LcOpViewRendererFactoryPlugin *>(factory);
    m_format = static_cast<LcOpAnimationFormatPlugin *>(format);
    return 1;
}

int LcOmAnimationExportPlugin::InitialiseComponents(LcOpState *state)
{
    // Must come before LocatePlugins, which clears m_source and m_factory: the sequence and the
    // renderer of an earlier run are destroyed through those two.
    TerminateComponents();
    if (!state || !LocatePlugins())
        return 0;
    // Settings the renderer cannot draw are refused before anything is made.
    int maxWidth = 0, maxHeight = 0;
    // A factory that answers 0 sets no limit, and its maxima are then not compared.
    const int limited = m_factory->GetRendererMaxSize(&maxWidth, &maxHeight);
    const int width = m_settings.GetWidth(), height = m_settings.GetHeight();
    const int fps = m_settings.GetFramesPerSecond();
    if (width < 1 || height < 1 || (limited && (width > maxWidth || height > maxHeight)) ||
        fps < LcOmAnimExportSettings::kMinFps || fps > LcOmAnimExportSettings::kMaxFps)
        return 0;
    // From here on a failure returns with some components already made; IExport calls
    // TerminateComponents after a failure as well, and that releases them.
    m_sequence = m_source->Create(state);
    if (!m_sequence)
        return 0;
    m_renderer = m_factory->Create(state);
    if (!m_renderer)
        return 0;
    m_format->Ref();
    // Kept apart from m_format, which LocatePlugins may clear or point at another plug-in; the
    // reference has to be given back to the plug-in it was taken on.
    m_referenced = m_format;
    if (!m_renderer->Init(width, height, LcOpKernelEx::FromState(state)))
        return 0;
    m_renderer->SetNumAAPasses(m_settings.GetAntiAliasPasses());
    return 1;
}

// Can be called at any stage: each part is released only if present and its pointer is then
// nulled, so the call from the destructor after a finished export does nothing.
void LcOmAnimationExportPlugin::TerminateComponents()
{
    if (m_renderer) {
        m_renderer->Term();
        // The renderer goes back to the factory that created it, after Term has ended its work.
        if (m_factory)
            m_factory->Destroy(m_renderer);
        m_renderer = nullptr;
    }
    if (m_referenced) {
        m_referenced->Unref();
        m_referenced = nullptr;
    }
    if (m_sequence) {
        if (m_source)
            m_source->Destroy(m_sequence);
        m_sequence = nullptr;
    }
}

LcOpPluginEnum::ExportStatus LcOmAnimationExportPlugin::IExport(unsigned, LcOpState *state,
                                                                LcOpProgress *progress, const LcUWideString *)
{
    const ExportStatus status =
        InitialiseComponents(state) == 1 ? ExportAnimation(state, progress) : eEXPORT_FAIL;
    // Reached after success and failure alike, so no component outlives the export.
    TerminateComponents();
    return status;
}

LcOpPluginEnum::ExportStatus LcOmAnimationExportPlugin::IExportWithOptions(unsigned context, LcOpState *state,
                                                                           LcOpProgress *progress,
                                                                           const LcUWideString *fileName,
                                                                           const LcOaPropertyVector *options)
{
    // Options a movie cannot be made with are refused before any is taken:
    // a rate the loop cannot step with, passes the renderer does not have.
    if (options)
        for (int i = 0; i < options->Size(); ++i) {
            const LcOaProperty *option = (*options)[i];
            if (!option)
                continue;
            const int value = option->GetValue().GetSafeInt32();
            // InitialiseComponents tests the rate too, but by then it would already have replaced
            // the user's setting and been written to the store.
            if (Named(option, LcOmAnimExportSettings::kFpsOption) &&
                (value < LcOmAnimExportSettings::kMinFps || value > LcOmAnimExportSettings::kMaxFps))
                return eEXPORT_FAIL;
            if (Named(option, LcOmImageExportSettings::kAntiAliasOption)) {
                bool known = false;
                // The option carries the number of passes, not an index into the list, so it is
                // compared with the entries themselves.
                for (int passes : LcOmImageExportSettings::kPasses)
                    known = known || passes == value;
                if (!known)
                    return eEXPORT_FAIL;
            }
            if ((Named(option, LcOmImageExportSettings::kWidthOption) ||
                 Named(option, LcOmImageExportSettings::kHeightOption)) &&
                value < 1)
                return eEXPORT_FAIL;
        }
    // The options remain in m_settings after the export, and so apply to later exports as well.
    m_settings.SetFromPropertyVector(options);
    return IExport(context, state, progress, fileName);
}

int LcOmAnimationExportPlugin::IGetCurrentOptions(LcOaPropertyVector *options)
{
    return m_settings.GetIntoPropertyVector(options);
}

int LcOmAnimationExportPlugin::IDialog(unsigned, LcOpState *state)
{
    LcOmAnimationExportDialog dialog(state, this);
    // The dialog may have changed the plug-in names, so they are looked up again; this also sets
    // the m_source and m_format used below.
    if (dialog.DoModal() != 1 || !LocatePlugins())
        return 0;
    LcUWideStringBuffer shortName, path;
    m_source->GetShortName(&shortName, state);
    m_format->GetSuggestedFileName(state, shortName.GetString(), &path);
    // Leaving the file choice returns 0 and keeps the earlier file name, although the settings
    // accepted in the dialog stay changed.
    if (!m_settings.BrowseForOutput(m_format, &path))
        return 0;
    SetExportedFileName(LcUWideString(path.GetString()));
    return 1;
}

LcOpPluginEnum::ExportStatus LcOmAnimationExportPlugin::ExportAnimation(LcOpState *state,
                                                                        LcOpProgress *progress)
{
    const double duration = m_sequence->GetSequenceDuration();
    const int fps = m_settings.GetFramesPerSecond();
    // An empty or endless animation makes no movie: nothing is begun.
    if (!(duration > 0) || !std::isfinite(duration))
        return eEXPORT_FAIL;
    LcUWideStringBuffer name;
    GetExportedFileName(&name);
    const LcUWideString fileName(name.GetString());
    m_sequence->GetSequenceView(state, 0.0, 1);
    // Used for the progress shares alone; the loop finds its end by its own time test.
    const int frames = FrameCount(duration, fps);

    ExportStatus status = eEXPORT_OK;
    // A refused begin skips the whole edit and drawing part but still reaches EndOutput below.
    if (m_format->BeginOutput(m_settings.GetWidth(), m_settings.GetHeight(), fps, fileName) != 1) {
        status = eEXPORT_CANT_OPEN;
    } else {
        LcOmWaitCursor wait;
        // Every way out of the loop is a break and not a return, so that EndEdit is reached and
        // the edit does not stay open.
        state->BeginEdit(nullptr);
        const LcUWideString rendering = exportdialog::KeyText("odview_image_export_rendering");
        for (int i = 0;; ++i) {
            // Cancelling leaves the status at OK for now; it becomes eEXPORT_CANCELED after the
            // output has been ended.
            if (progress && progress->WasCanceled())
                break;
            // Left before EndImage, as no image was begun.
            if (!m_renderer->BeginImage()) {
                status = eEXPORT_FAIL;
                break;
            }
            // Times are counted, not summed, so no rounding piles up.
            const double t = double(i) / fps;
            const LcOpAnonView view = m_sequence->GetSequenceView(state, t, 0);
            if (progress)
                progress->BeginSubOp(1.0 / frames, rendering.GetString());
            const auto *pixels =
                static_cast<const unsigned char *>(m_renderer->Render(state, &view, progress));
            if (progress)
                progress->EndSubOp(1);
            // The pixels are written before EndImage closes the image they belong to. A failure
            // here does not break at once, so that EndImage still runs.
            if (!pixels || !m_format->SaveFrame(pixels))
                status = eEXPORT_CANT_OPEN;
            m_renderer->EndImage();
            // Tested after the frame is saved, so the first frame past the duration is part of the
            // movie. For one second at 4 frames a second, 1.0 goes on and 1.25 is saved and ends
            // the loop.
            if (t > duration || status != eEXPORT_OK)
                break;
            // The time of the next frame over the duration, which passes 1 near the end: after the
            // frame at 1.0 of a one-second animation it would be 1.25, so it is capped.
            if (progress)
                progress->Progress(std::min(1.0, (t + 1.0 / fps) / duration));
        }
        state->EndEdit();
    }
    // Ended always, also after a refused begin; a movie that cannot be
    // completed is a failed export.
    if (!m_format->EndOutput() && status == eEXPORT_OK && !(progress && progress->WasCanceled()))
        status = eEXPORT_CANT_OPEN;
    // An earlier failure keeps its own status even if the user cancelled as well.
    if (status == eEXPORT_OK && progress && progress->WasCanceled())
        status = eEXPORT_CANCELED;
    return status;
}
