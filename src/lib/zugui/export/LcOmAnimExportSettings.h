#pragma once
// LcOmAnimExportSettings: the animation export's choices - the image
// export's size, anti-aliasing and format, with the frame rate and the
// plug-ins that supply the views and draw them - kept in the options
// store's section "Animation Export Settings".
//
// Besides the image settings' values the section holds "FPS" (6), "Source"
// (the animation-sequence factory, "zupcuranim") and "Renderer" (the
// view-renderer factory, "zupopengl"); "Format" names the animation-format
// plug-in, "zupavi" by default. A "Format" of "zuavi", which names no
// plug-in, is read as "zupavi". Scripts add "export.anim.fps" (integer),
// "export.anim.source" and "export.image.renderer" (wide strings) to the
// image export's four options.

#include <string>

#include "export/LcOmImageExportSettings.h"

class LcOmAnimExportSettings : public LcOmImageExportSettings
{
public:
    static constexpr const char *kSection = "Animation Export Settings";
    static constexpr int kDefaultFps = 6;
    // The frame rates the export takes.
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 10000;
    static constexpr const char *kDefaultSource = "zupcuranim";
    static constexpr const char *kDefaultRenderer = "zupopengl";
    static constexpr const char *kDefaultAnimFormat = "zupavi";
    static constexpr const char *kFpsOption = "export.anim.fps";
    static constexpr const char *kSourceOption = "export.anim.source";
    static constexpr const char *kRendererOption = "export.image.renderer";

    // section may be null or empty: no store.
    LcOmAnimExportSettings(const char *section, int persistent);

    int GetFramesPerSecond() const { return m_fps; }
    const char *GetSourcePlugin() const { return m_source.c_str(); }
    const char *GetRendererPlugin() const { return m_renderer.c_str(); }
    void SetFramesPerSecond(int fps);
    // A null name empties it.
    void SetSourcePlugin(const char *name);
    void SetRendererPlugin(const char *name);

    // The image export's four, then frame rate, source and renderer;
    // answers 7.
    int GetIntoPropertyVector(LcOaPropertyVector *out) const override;
    // 1 when the property is one of the seven (then applied), else 0.
    int SetFromProperty(const LcOaProperty *property) override;

private:
    int m_fps = kDefaultFps;
    std::string m_source = kDefaultSource;
    std::string m_renderer = kDefaultRenderer;
};
