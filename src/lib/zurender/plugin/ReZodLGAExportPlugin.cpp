// The geometry archive export of the materials session.
#include "plugin/ReZodLGAExportPlugin.h"

#include "plugin/ZurenderPlugin.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

ReZodLGAExportPlugin::ReZodLGAExportPlugin() : LcOpExportPlugin(kCapBits, "ReZodLGAExportPlugin", 1) {}

void ReZodLGAExportPlugin::IGetUserString(LcUWideStringBuffer *out)
{
    if (out)
        out->SetFromUTF8String("LGA Export...");
}

void ReZodLGAExportPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    if (out)
        out->SetFromUTF8String("Rayloom Geometry Archive");
}

void ReZodLGAExportPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    if (out)
        out->SetFromUTF8String(".lga");
}

LcOpPlugin::ExportStatus ReZodLGAExportPlugin::IExport(unsigned, LcOpState *, LcOpProgress *,
                                                       const LcUWideString *fileName)
{
    if (!fileName || LcUWideString::IsEmpty(fileName->GetString()))
        return eEXPORT_CANT_OPEN;
    // The session and its archive save live in the dock bar, which the
    // panels give the module; without one nothing can be saved.
    if (!ZurenderPlugin::GetDockBar())
        return eEXPORT_UNIMPLEMENTED;
    return eEXPORT_UNIMPLEMENTED;
}
