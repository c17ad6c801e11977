#pragma once
// LcOmJpegFile: JPEG files to and from the images that the viewer's
// snapshots and the image-format plug-ins hand around.
//
// An image is an LcOpImage of format eRGB (24-bit device-independent bitmap
// rows: blue, green, red, the bottom row first, each row padded to a
// multiple of 4 bytes) or eGREY (one byte a pixel, the same row order and
// padding). Writing makes a baseline JFIF file of the quality asked for
// through the one file replacement of the system (LcUChunkFileReplace), so
// an existing file is never left half written. Reading takes a baseline or
// progressive JPEG of one (grey) or three (colour) components.
//
// The reader trusts nothing in its input: the image's size is checked
// against kMaxSide and kMaxPixels before anything of that size is made, and
// libjpeg's fatal errors return to the caller through a long jump instead
// of ending the process. A file that libjpeg can only read by making up
// data (it is cut short, or its data is damaged) is refused too, with what
// libjpeg said.

#include <cstddef>
#include <string>
#include <vector>

class LcOpImage;
class LcOpImageHeader;

class LcOmJpegFile
{
public:
    // The quality snapshots are written with (1 to 100).
    static constexpr int kDefaultQuality = 90;
    // The largest side and pixel count the reader takes: a few bytes of
    // header may claim 65535 × 65535 pixels.
    static constexpr unsigned kMaxSide = 16384;
    static constexpr unsigned long kMaxPixels = 4096ul * 4096ul;
    // The largest file the reader opens, in bytes.
    static constexpr long kMaxFileSize = 256l * 1024 * 1024;

    // Writes pixels as described by header (eRGB or eGREY) to path (UTF-8)
    // with quality from 1 to 100 (clamped). 1 when the file is in place; 0
    // with the reason in error (the file as it was).
    static int Write(const char *path, const LcOpImageHeader &header, const unsigned char *pixels,
                     int quality, std::string *error);
    // The same file's bytes in memory: a baseline JFIF image of pixels as
    // described by header (eRGB or eGREY), quality 1 to 100 (clamped), in
    // out. 1 on success; 0 with the reason in error (out then empty).
    static int Encode(const LcOpImageHeader &header, const unsigned char *pixels, int quality,
                      std::vector<unsigned char> *out, std::string *error);
    // Reads the JPEG file path (UTF-8) into image, eRGB for colour and
    // eGREY for grey files. 1 on success; 0 with the reason in error (image
    // then empty).
    static int Read(const char *path, LcOpImage *image, std::string *error);
    // The same from size bytes at data.
    static int ReadMemory(const unsigned char *data, size_t size, LcOpImage *image, std::string *error);

private:
    LcOmJpegFile() = delete;
};
