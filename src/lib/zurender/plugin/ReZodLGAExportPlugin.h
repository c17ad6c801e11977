#pragma once
// ReZodLGAExportPlugin: saves the materials session as a kit geometry
// archive (".lga") through the module's dock bar.

#include "export/LcOpExportPlugin.h"

class ReZodLGAExportPlugin : public LcOpExportPlugin
{
public:
    static constexpr unsigned kCapBits = 0x82;

    ReZodLGAExportPlugin();

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    // 1 without a file name, 4 while there is no dock bar to save from.
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
};
