#pragma once
// LcOmAnimationExportPlugin: the export plug-in "zupanim", which writes an
// animation of the review as a movie.
//
// Three plug-ins of the plug-in database, named in the settings, do the
// work: an animation-sequence factory supplies the view at every time
// ("zupcuranim", the current animation), a view-renderer factory draws each
// view off screen ("zupopengl") and an animation-format plug-in writes the
// frames ("zupavi", AVI movies). Frames are taken at i / fps seconds for
// i = 0, 1, ... up to and including the first time past the duration, so a
// second at 4 frames a second gives 6 frames.
//
// Export answers 0 when the movie is written, 1 when the format plug-in
// could not begin, take a frame or complete the movie, or no pixels came; 3
// when a plug-in is missing or of another kind, cannot prepare, an image
// cannot begin, or the settings cannot make a movie (a frame rate outside
// 1 to 10000, a side outside 1 to the renderer's largest, a number of
// anti-aliasing passes the renderer does not have, an empty or endless
// animation) - then nothing is begun; 5 when cancelled.

#include "export/LcOmAnimExportSettings.h"
#include "export/LcOpExportPlugin.h"

class LcOpAnimSequence;
class LcOpAnimSequenceFactoryPlugin;
class LcOpAnimationFormatPlugin;
class LcOpViewRenderer;
class LcOpViewRendererFactoryPlugin;

class LcOmAnimationExportPlugin : public LcOpExportPlugin
{
public:
    static constexpr const char *kName = "zupanim";
    static constexpr unsigned kCapBits = 515;

    LcOmAnimationExportPlugin();
    ~LcOmAnimationExportPlugin() override;

    const LcOmAnimExportSettings &GetSettings() const { return m_settings; }
    LcOmAnimExportSettings &EditSettings() { return m_settings; }
    // Finds the source (type 13), renderer factory (14) and format (17) the
    // settings name; 0 at the first that is missing or of another kind.
    int LocatePlugins();
    LcOpAnimSequenceFactoryPlugin *GetSourceFactory() const { return m_source; }
    LcOpViewRendererFactoryPlugin *GetRendererFactory() const { return m_factory; }
    LcOpAnimationFormatPlugin *GetFormat() const { return m_format; }
    // The number of frames an animation of duration seconds gives at fps.
    static int FrameCount(double duration, int fps);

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
    ExportStatus ExportAnimation(LcOpState *state, LcOpProgress *progress);

    LcOmAnimExportSettings m_settings;
    LcOpAnimSequence *m_sequence = nullptr;
    LcOpViewRenderer *m_renderer = nullptr;
    LcOpAnimSequenceFactoryPlugin *m_source = nullptr;
    LcOpViewRendererFactoryPlugin *m_factory = nullptr;
    LcOpAnimationFormatPlugin *m_format = nullptr;
    // The format plug-in this export holds a reference on.
    LcOpAnimationFormatPlugin *m_referenced = nullptr;
};
