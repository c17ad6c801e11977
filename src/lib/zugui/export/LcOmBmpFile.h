#pragma once
// LcOmBmpFile: 24-bit device-independent bitmap files (".bmp") of the
// images the off-screen viewer draws, and LcOmBmpFormatPlugin, the
// image-format plug-in "zupvbmp" that writes them, the image export's
// default format.
//
// An eRGB image's rows (blue, green, red, the bottom row first, each padded
// to a multiple of 4 bytes) are exactly a bitmap's pixel array, so a file is
// the 14-byte file header, the 40-byte information header (no compression,
// 2835 pixels a metre, no palette) and the rows as they are. The file is
// written through the system's one file replacement (LcUChunkFileReplace):
// a temporary beside the target, synced and renamed over it, so an existing
// file is never left half written.

#include <string>

#include "imageformat/LcOpImageFormatPlugin.h"

class LcOpImageHeader;

class LcOmBmpFile
{
public:
    // Size of both headers, where the pixels start.
    static constexpr unsigned kHeaderSize = 54;

    // Fills head with both headers of the image; 0 when the image is no
    // non-empty eRGB image or its file would pass 4 GiB.
    static int MakeHeader(const LcOpImageHeader &header, unsigned char head[kHeaderSize]);
    // Writes the image to path (UTF-8). eEXPORT_OK when the file is in place;
    // eEXPORT_NA for an image it does not take, eEXPORT_CANT_OPEN when the
    // file cannot be made, eEXPORT_FAIL when writing fails (the file as it
    // was), with the reason in error.
    static LcOpPluginEnum::ExportStatus Write(const char *path, const LcOpImageHeader &header,
                                              const unsigned char *pixels, std::string *error);

private:
    LcOmBmpFile() = delete;
};

class LcOmBmpFormatPlugin : public LcOpImageFormatPlugin
{
public:
    static constexpr const char *kName = "zupvbmp";

    LcOmBmpFormatPlugin();

    // LcOmBmpFile::Write; the reason of a failure is logged.
    ExportStatus SaveImage(const LcOpImageHeader &header, const unsigned char *pixels,
                           const LcUWideString &fileName, LcOpProgress *progress) override;

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override;
    void IGetFormatSuffix(LcUWideStringBuffer *out) override;
};
