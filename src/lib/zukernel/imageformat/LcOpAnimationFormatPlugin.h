// LcOpAnimationFormatPlugin: the plug-in kind that receives a frame sequence
// and writes it - a movie, or numbered images (ePLUGIN_ANIM_FORMAT). A caller
// calls BeginOutput once, SaveFrame once per frame in order, then EndOutput.
// Frames are width × height pixels in eRGB layout with padded rows.
#pragma once

#include "imageformat/LcOpFormatPlugin.h"

class LcOpAnimationFormatPlugin : public LcOpFormatPlugin
{
public:
    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_ANIM_FORMAT; }

    LcOpAnimationFormatPlugin(unsigned bits, const char *name, int version)
        : LcOpFormatPlugin(ePLUGIN_ANIM_FORMAT, bits, name, version)
    {}

    // Opens the output; nonzero when ready.
    virtual int BeginOutput(int width, int height, int framesPerSecond, const LcUWideString &fileName) = 0;
    // Closes the output.
    virtual int EndOutput() = 0;
    // Appends one frame; nonzero when written.
    virtual int SaveFrame(const unsigned char *pixels) = 0;

    // shortName: what the animation sequence factory calls the sequence for
    // this state (its GetShortName).
    void GetSuggestedFileName(LcOpState *state, const unsigned short *shortName, LcUWideStringBuffer *out)
    {
        IGetSuggestedFileName(state, shortName, out);
    }

protected:
    // The current document's name (the state is the kernel) without its
    // extension, "-", the short name, then the format suffix.
    virtual void IGetSuggestedFileName(LcOpState *state, const unsigned short *shortName,
                                       LcUWideStringBuffer *out);
};
