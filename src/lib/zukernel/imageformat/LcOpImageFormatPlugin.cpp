/*
 * Supplies the parts shared by image format plug-ins: a file name suggested from the open
 * document, and the separation of interleaved alpha from colour. The split checks format and
 * arguments first, then makes the destination images, and only then walks the rows, so the loops
 * need no checks for missing memory.
 */
#include "imageformat/LcOpImageFormatPlugin.h"

#include <cstring>

#include "file/LcUSysFile.h"
#include "imageformat/LcOpImage.h"
#include "kernel/LcOpKernel.h"
#include "string/LcUWideStringBuffer.h"

void LcOpImageFormatPlugin::IGetSuggestedFileName(LcOpState *state, LcUWideStringBuffer *out)
{
    const LcOpKernel *kernel = dynamic_cast<const LcOpKernel *>(state);
    const unsigned short empty[] = {0};
    const unsigned short *document =
        kernel && kernel->GetCurrentFilename() ? kernel->GetCurrentFilename() : empty;
    // The suffix is appended to what RemoveFileExtensionW leaves in out; without a kernel or a
    // current file name, the document part starts from an empty string.
    LcUSysFile::RemoveFileExtensionW(document, out);
    LcUWideStringBuffer suffix;
    GetFormatSuffix(&suffix);
    if (suffix.GetString())
        out->Append(suffix.GetString());
}

int LcOpImageFormatPlugin::SplitColorAndAlpha(const LcOpImageHeader &header, const unsigned char *pixels,
                                              LcOpImage *colour, LcOpImage *alpha)
{
    LcOpImageHeader::ImageFormat colourFormat;
    if (header.GetFormat() == LcOpImageHeader::eGREY_ALPHA)
        colourFormat = LcOpImageHeader::eGREY;
    else if (header.GetFormat() == LcOpImageHeader::eRGBA)
        colourFormat = LcOpImageHeader::eRGB;
    else
        return 0;
    // Null pixels are accepted only for an image of 0 bytes, where the loops below read nothing.
    if (!colour || (!pixels && header.GetImageSize64() > 0))
        return 0;
    unsigned height = header.GetHeight(), width = header.GetWidth();
    if (!colour->CreateImage(LcOpImageHeader(height, width, colourFormat)))
        return 0;
    // A failure here returns 0 with colour already remade, so the caller cannot count on its
    // earlier contents.
    if (alpha && !alpha->CreateImage(LcOpImageHeader(height, width, LcOpImageHeader::eALPHA)))
        return 0;
    const unsigned colourBytes = LcOpImageHeader::GetPixelBytes(colourFormat);
    // Each image has its own stride. For width 3, eRGBA rows take 12 bytes, eRGB rows 9 padded to
    // 12, and eALPHA rows 3 padded to 4.
    const uint64_t sourceRow = LcOpImageHeader::GetPaddedRowSize64(width, header.GetFormat());
    const uint64_t colourRow = LcOpImageHeader::GetPaddedRowSize64(width, colourFormat);
    const uint64_t alphaRow = LcOpImageHeader::GetPaddedRowSize64(width, LcOpImageHeader::eALPHA);
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char *from = pixels + y * sourceRow;
        unsigned char *to = colour->GetPixels() + y * colourRow;
        unsigned char *toAlpha = alpha ? alpha->GetPixels() + y * alphaRow : nullptr;
        // One plain loop per layout, which the compiler can unroll and
        // vectorise: a frame is split once per exported frame.
        if (colourBytes == 3) {
            for (unsigned x = 0; x < width; ++x) {
                to[3 * x] = from[4 * x];
                to[3 * x + 1] = from[4 * x + 1];
                to[3 * x + 2] = from[4 * x + 2];
            }
            if (toAlpha)
                for (unsigned x = 0; x < width; ++x)
                    toAlpha[x] = from[4 * x + 3];
        } else {
            for (unsigned x = 0; x < width; ++x)
                to[x] = from[2 * x];
            if (toAlpha)
                for (unsigned x = 0; x < width; ++x)
                    toAlpha[x] = from[2 * x + 1];
        }
        // CreateImage leaves a new block uncleared, so the padding is written here: 3 bytes for an
        // eRGB row of width 3.
        std::memset(to + (size_t)width * colourBytes, 0, (size_t)(colourRow - (uint64_t)width * colourBytes));
        if (toAlpha)
            std::memset(toAlpha + width, 0, (size_t)(alphaRow - width));
    }
    return 1;
}
