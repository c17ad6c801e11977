#pragma once
// LcOmDIBPhotographer: pictures of saved views written to numbered files.
//
// While a review is written, each saved view may ask for a picture of
// itself (LcOpViewPhotographer). This photographer draws the view off
// screen with an LcOmDIBViewer of a fixed size and number of anti-aliasing
// passes, optionally with the view's redlines shown, and writes the picture
// through an image-format plug-in (by default "zupexjpg", which writes JPEG
// files). A picture without a name of its own is named after the path, the
// file-name prefix (default "pic") and a counter of four digits followed by
// the plug-in's suffix: <path>/pic0001.jpg, <path>/pic0002.jpg, ...
//
// Lifecycle: constructed on a review state → Initialise → Photograph as
// often as wanted → destroyed (which ends the image and the viewer).

#include <memory>

#include "string/LcUWideString.h"
#include "views/LcOpViewPhotographer.h"

class LcOmDIBViewer;
class LcOpImageFormatPlugin;
class LcOpState;

class LcOmDIBPhotographer : public LcOpViewPhotographer
{
public:
    enum ErrorCode
    {
        eOK = 0,
        eNO_STATE = 1,
        eNO_VIEWER = 2,
        eNO_IMAGE = 3,
        eNO_PLUGIN = 4
    };
    // The image-format plug-in used when none is named.
    static constexpr const char *kDefaultPlugin = "zupexjpg";

    // No viewer, counter 0, empty path, prefix "pic".
    explicit LcOmDIBPhotographer(LcOpState *state);
    ~LcOmDIBPhotographer() override;

    // Makes the viewer of width × height pixels on the state's extended
    // kernel with the navigator of the state's viewer, sets passes (when
    // above 0) and begins its image, then finds the image-format plug-in
    // named pluginName (null or empty: kDefaultPlugin). eNO_STATE without a
    // state, eNO_VIEWER when the state is no extended kernel, eNO_IMAGE when
    // the image cannot be begun (too large, no OpenGL), eNO_PLUGIN when no
    // image-format plug-in has that name.
    ErrorCode Initialise(const char *pluginName, int width, int height, int passes);

    void SetPath(const unsigned short *path);
    void SetFilenamePrefix(const unsigned short *prefix);
    void ResetCounter() { m_counter = 0; }
    int GetCounter() const { return m_counter; }
    LcOmDIBViewer *GetViewer() const { return m_viewer.get(); }

    // Draws the view (with redlines shown when given) and writes it to
    // name, or to the next numbered name when name is empty (the name used
    // is then given back). 1 when the file was written; 0 without a
    // viewer or plug-in, when the view could not be drawn (nothing is
    // written then) or when the plug-in's write fails.
    int Photograph(const LcOpAnonView &view, LcUWideString *name, const LcOpRedlineList *redlines) override;

private:
    LcOpState *m_state;
    LcOpImageFormatPlugin *m_plugin = nullptr;
    std::unique_ptr<LcOmDIBViewer> m_viewer;
    int m_counter = 0;
    LcUWideString m_path;
    LcUWideString m_prefix;
};
