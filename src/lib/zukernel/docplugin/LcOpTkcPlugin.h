// LcOpTkcPlugin: the built-in scene plug-in of model cache files (.tkc).
// It only names the format and claims the files: a cache file is read by
// the kernel's cache reading, never through a scene of its own, so the
// kernel recognises the plug-in by its name.
#pragma once

#include "plugin/LcOpScenePlugin.h"
#include "string/LcUWideString.h"

class LcOpTkcPlugin : public LcOpScenePlugin
{
public:
    static constexpr const char *kName = "LcOpTkcPlugin";
    // The number of its format name in module "zupqel".
    static constexpr int kTextNumber = 6;

    LcOpTkcPlugin();
    ~LcOpTkcPlugin() override;

    // 1 when plugin is the cache-file plug-in (its name is kName).
    static int IsTkcPlugin(const LcOpPlugin *plugin);

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    int IUnderstandsFile(const LcUWideString &fileName) override;

private:
    LcUWideString m_format_name;
};
