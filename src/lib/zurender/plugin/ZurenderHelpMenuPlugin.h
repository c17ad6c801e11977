#pragma once
// ZurenderHelpMenuPlugin: the module's entry in the host's help menu,
// offered as an export that opens the module's help.

#include "export/LcOpExportPlugin.h"

class ZurenderHelpMenuPlugin : public LcOpExportPlugin
{
public:
    static constexpr unsigned kCapBits = 0x1000400;
    // The help file's contents and its default topic.
    static constexpr int kContentsTopic = -4;
    static constexpr int kDefaultTopic = -2;

    ZurenderHelpMenuPlugin();

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    int ICanExport(unsigned context, LcOpState *state) override;
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
    int IHelpExport() override;
};
