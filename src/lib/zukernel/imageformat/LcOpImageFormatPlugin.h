// LcOpImageFormatPlugin: the plug-in kind that writes one image to one file
// in a format of its own (ePLUGIN_IMAGE_FORMAT). The pixels arrive as padded
// rows (LcOpImageHeader); SaveImage answers an ExportStatus, 0 when the file
// was written. The plug-in database pairs every image format it registers
// with an animation format adaptor that writes numbered image sequences
// through it (LcOpAnimFormatAdapterPlugin).
#pragma once

#include "imageformat/LcOpFormatPlugin.h"
#include "imageformat/LcOpImageHeader.h"

class LcOpImage;
class LcOpProgress;

class LcOpImageFormatPlugin : public LcOpFormatPlugin
{
public:
    static int IsA(const LcOpPlugin *plugin) { return plugin && plugin->GetType() == ePLUGIN_IMAGE_FORMAT; }

    LcOpImageFormatPlugin(unsigned bits, const char *name, int version)
        : LcOpFormatPlugin(ePLUGIN_IMAGE_FORMAT, bits, name, version)
    {}

    // Writes the image to fileName; progress may be null.
    virtual ExportStatus SaveImage(const LcOpImageHeader &header, const unsigned char *pixels,
                                   const LcUWideString &fileName, LcOpProgress *progress) = 0;

    void GetSuggestedFileName(LcOpState *state, LcUWideStringBuffer *out)
    {
        IGetSuggestedFileName(state, out);
    }

    // Splits an eGREY_ALPHA or eRGBA image into its colour (eGREY or eRGB)
    // and, when alpha is not null, its eALPHA part, every destination row
    // padded with zeros. 0 for any other format, or when an image cannot be
    // made; 1 when split.
    static int SplitColorAndAlpha(const LcOpImageHeader &header, const unsigned char *pixels,
                                  LcOpImage *colour, LcOpImage *alpha);

protected:
    // The current document's name (the state is the kernel) without its
    // extension, followed by the format suffix.
    virtual void IGetSuggestedFileName(LcOpState *state, LcUWideStringBuffer *out);
};
