/*
 * Runs an export through one of the two Export forms, which call the virtual I-methods a subclass
 * overrides, and supplies the neutral defaults that stand in where it overrides none. The two
 * forms share the stored exported file name: the form with options sets it, and the plain form
 * prefers it over its own argument when it names the file in the progress report. Starting and
 * stopping go through one component object, which decides when the base plug-in component is
 * started and stopped along with this one.
 */
#include "export/LcOpExportPlugin.h"

#include "error/LcUComponent.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpSceneSet.h"
#include "state/LcOpState.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

LcUComponent s_component;
const unsigned short kEmpty[] = {0};

} // namespace

LcOpExportPlugin::LcOpExportPlugin(unsigned bits, const char *name, int version)
    : LcOpPlugin(ePLUGIN_EXPORT, bits, name, version)
{}

void LcOpExportPlugin::Init(unsigned bits, const char *name, int version)
{
    LcOpPlugin::Init(ePLUGIN_EXPORT, bits, name, version);
}

void LcOpExportPlugin::GetExportedFileName(LcUWideStringBuffer *out) const
{
    out->SetString(m_exported_file_name.GetString());
}

LcOpPluginEnum::ExportStatus LcOpExportPlugin::Export(unsigned context, LcOpState *state,
                                                      LcOpProgress *progress, const LcUWideString *fileName)
{
    // Holds the report's own name across IExport; it has to be fetched before the first
    // SetWorkingFilename replaces it.
    LcUWideString kept;
    if (progress) {
        kept = progress->GetWorkingFilename();
        // The stored name wins over the argument, but only for display. With "a.png" stored and
        // "b.png" passed, the report shows a.png while IExport still receives b.png. With neither,
        // the report keeps the name it had.
        if (!m_exported_file_name.IsEmpty())
            progress->SetWorkingFilename(m_exported_file_name.GetString());
        else if (fileName)
            progress->SetWorkingFilename(fileName->GetString());
    }
    ExportStatus status = IExport(context, state, progress, fileName);
    if (progress)
        progress->SetWorkingFilename(kept.GetString());
    return status;
}

LcOpPluginEnum::ExportStatus LcOpExportPlugin::Export(unsigned context, LcOpState *state,
                                                      LcOpProgress *progress, const LcUWideString *fileName,
                                                      const LcOaPropertyVector *options)
{
    // The name stays stored after the run, so a later call of the plain form shows it in place of
    // its own fileName.
    if (fileName)
        m_exported_file_name = *fileName;
    return IExportWithOptions(context, state, progress, fileName, options);
}

void LcOpExportPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    out->SetString(kEmpty);
}

void LcOpExportPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    out->SetString(kEmpty);
}

void LcOpExportPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    out->SetString(kEmpty);
}

int LcOpExportPlugin::ICanExport(unsigned, LcOpState *state)
{
    const LcOpSceneSet *set = state ? state->GetSceneSet() : nullptr;
    // A null state or a missing scene set counts as nothing loaded. The context bit is ignored, so
    // a subclass that supports only some contexts must test it itself.
    return set && set->GetSceneRefs().GetSize() > 0 ? 1 : 0;
}

LcOpPluginEnum::ExportStatus LcOpExportPlugin::IExport(unsigned, LcOpState *, LcOpProgress *,
                                                       const LcUWideString *)
{
    return eEXPORT_UNIMPLEMENTED;
}

LcOpPluginEnum::ExportStatus LcOpExportPlugin::IExportWithOptions(unsigned context, LcOpState *state,
                                                                  LcOpProgress *progress,
                                                                  const LcUWideString *fileName,
                                                                  const LcOaPropertyVector *)
{
    // Goes to IExport and not to Export, so the report's working name stays untouched on this
    // route too.
    return IExport(context, state, progress, fileName);
}

int LcOpExportPlugin::IGetCurrentOptions(LcOaPropertyVector *)
{
    return 0;
}

int LcOpExportPlugin::IDialog(unsigned, LcOpState *)
{
    return 0;
}

void LcOpExportPlugin::IBeginContext(LcOpState *) {}

unsigned LcOpExportPlugin::IGetContextState(LcOpState *)
{
    return 0;
}

void LcOpExportPlugin::IEndContext(LcOpState *) {}

int LcOpExportPlugin::IHelpExport()
{
    return 0;
}

int LcOpExportPlugin::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpExportPlugin", __FILE__);
    // Only the first start carries on to the base component; a repeated call answers 0 and starts
    // nothing.
    if (!start.IsFirst())
        return 0;
    LcOpPlugin::Initialise();
    return 1;
}

int LcOpExportPlugin::Terminate()
{
    // Mirrors Initialise: the base component is terminated only when this component's own
    // Terminate answers nonzero, and after it.
    if (!s_component.Terminate())
        return 0;
    LcOpPlugin::Terminate();
    return 1;
}

int LcOpExportPlugin::IsInitialised()
{
    return s_component.IsInitialised();
}
