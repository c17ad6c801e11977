#pragma once
// LcOmImageExportPlugin: the export plug-in "zupimage", which saves the
// present view of a review as an image file.
//
// The view is drawn off screen at the settings' size and number of
// anti-aliasing passes by a view renderer of the OpenGL renderer factory
// (which the plug-in owns) and written by the image-format plug-in of the
// plug-in database that the settings name ("zupvbmp", 24-bit bitmaps, by
// default). Its settings live in the options store's section "Image Export
// Settings". Scripts export with the options of LcOmImageExportSettings; the
// size must be 1 to the renderer's largest side, else nothing is drawn.
//
// Export answers 0 when the file is written, 3 (eEXPORT_FAIL) when the
// format plug-in is missing or no image-format plug-in, or the view cannot
// be drawn - nothing is written then - and otherwise what the format plug-in
// answered. The host adds the plug-in to the plug-in database.

#include <memory>

#include "export/LcOpExportPlugin.h"
#include "export/LcOmImageExportSettings.h"

class LcOmOpenGLRendererFactory;
class LcOpImageFormatPlugin;
class LcOpViewRenderer;
class LcOpViewRendererFactoryPlugin;

class LcOmImageExportPlugin : public LcOpExportPlugin
{
public:
    static constexpr const char *kName = "zupimage";
    static constexpr const char *kSection = "Image Export Settings";
    static constexpr unsigned kCapBits = 515;

    LcOmImageExportPlugin();
    ~LcOmImageExportPlugin() override;

    LcOpViewRendererFactoryPlugin *GetRendererFactory() const;
    const LcOmImageExportSettings &GetSettings() const { return m_settings; }
    LcOmImageExportSettings &EditSettings() { return m_settings; }

protected:
    void IGetUserString(LcUWideStringBuffer *out) override;
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
    ExportStatus IExport(unsigned context, LcOpState *state, LcOpProgress *progress,
                         const LcUWideString *fileName) override;
    ExportStatus IExportWithOptions(unsigned context, LcOpState *state, LcOpProgress *progress,
                                    const LcUWideString *fileName,
                                    const LcOaPropertyVector *options) override;
    int IGetCurrentOptions(LcOaPropertyVector *options) override;
    int IDialog(unsigned context, LcOpState *state) override;

private:
    int InitialiseComponents(LcOpState *state);
    void TerminateComponents();
    int LocatePlugins();
    ExportStatus ExportImage(LcOpState *state, LcOpProgress *progress);

    LcOmImageExportSettings m_settings;
    LcOpViewRenderer *m_renderer = nullptr;
    std::unique_ptr<LcOmOpenGLRendererFactory> m_factory;
    LcOpImageFormatPlugin *m_format = nullptr;
};
