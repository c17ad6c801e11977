// LcOmBmpFile and LcOmBmpFormatPlugin: 24-bit bitmap files.
#include "export/LcOmBmpFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "chunk/LcUChunkFileReplace.h"
#include "error/LcUError.h"
#include "imageformat/LcOpImageHeader.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// 72 dots an inch.
constexpr uint32_t kPixelsPerMetre = 2835;

void Put16(unsigned char *at, uint16_t v)
{
    at[0] = (unsigned char)v;
    at[1] = (unsigned char)(v >> 8);
}

// Lowest byte first, whatever the machine's byte order; at needs room for four bytes.
void Put32(unsigned char *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(v >> (8 * i));
}

} // namespace

int LcOmBmpFile::MakeHeader(const LcOpImageHeader &header, unsigned char head[kHeaderSize])
{
    // The format holds both sides as signed 32-bit numbers, and a negative height would mean the
    // top row first.
    if (header.GetFormat() != LcOpImageHeader::eRGB || header.GetWidth() == 0 || header.GetHeight() == 0 ||
        header.GetWidth() > INT32_MAX || header.GetHeight() > INT32_MAX)
        return 0;
    const uint64_t size = header.GetImageSize64();
    // The file size field has 32 bits and counts the headers too. Comparing against the maximum
    // less 54 avoids a sum that could wrap, and makes the casts below exact.
    if (size > UINT32_MAX - kHeaderSize)
        return 0;
    // The reserved words, the compression and the palette counts are not put below; they are 0
    // because of this.
    std::memset(head, 0, kHeaderSize);
    // File header: "BM", file size, two reserved words, offset of the pixels.
    head[0] = 'B';
    head[1] = 'M';
    // A 4 × 2 image has 2 rows of 12 bytes, so 24 bytes of pixels and a file size of 78.
    Put32(head + 2, uint32_t(kHeaderSize + size));
    Put32(head + 10, kHeaderSize);
    // Information header: its size, width, height (positive: bottom row
    // first), one plane, 24 bits, no compression, the pixels' size, the
    // resolution, no palette.
    Put32(head + 14, 40);
    Put32(head + 18, header.GetWidth());
    Put32(head + 22, header.GetHeight());
    Put16(head + 26, 1);
    Put16(head + 28, 24);
    Put32(head + 34, uint32_t(size));
    // 72 dots an inch over 0.0254 metres is 2834.6, rounded to 2835, the same both ways.
    Put32(head + 38, kPixelsPerMetre);
    Put32(head + 42, kPixelsPerMetre);
    return 1;
}

// The image and the name are checked before the file is touched, so a refusal leaves nothing on
// the disk. error must not be null; it is set only on failure.
LcOpPluginEnum::ExportStatus LcOmBmpFile::Write(const char *path, const LcOpImageHeader &header,
                                                const unsigned char *pixels, std::string *error)
{
    unsigned char head[kHeaderSize];
    if (!pixels || !MakeHeader(header, head)) {
        *error = "only non-empty colour (blue, green, red) images under 4 GiB can be written as bitmaps";
        return LcOpPluginEnum::eEXPORT_NA;
    }
    if (!path || !*path) {
        *error = "no file name";
        return LcOpPluginEnum::eEXPORT_CANT_OPEN;
    }
    LcUChunkFileReplace target;
    if (!target.Open(path)) {
        *error = std::string("the file cannot be written: ") + std::strerror(target.GetError());
        return LcOpPluginEnum::eEXPORT_CANT_OPEN;
    }
    const size_t size = size_t(header.GetImageSize64());
    FILE *stream = target.GetStream();
    // The order matters: Commit is reached only when both writes were complete and the stream
    // reports no error, so a short write never replaces the target.
    if (std::fwrite(head, 1, kHeaderSize, stream) != kHeaderSize ||
        std::fwrite(pixels, 1, size, stream) != size || std::ferror(stream) || !target.Commit()) {
        *error = "the bitmap file could not be written (is the disk full?)";
        return LcOpPluginEnum::eEXPORT_FAIL;
    }
    return LcOpPluginEnum::eEXPORT_OK;
}

LcOmBmpFormatPlugin::LcOmBmpFormatPlugin() : LcOpImageFormatPlugin(0, kName, 1) {}

LcOpPluginEnum::ExportStatus LcOmBmpFormatPlugin::SaveImage(const LcOpImageHeader &header,
                                                            const unsigned char *pixels,
                                                            const LcUWideString &fileName, LcOpProgress *)
{
    LcUStringBuffer path;
    // Write takes UTF-8, so the wide name is converted first. The result may be null: Write
    // answers that with eEXPORT_CANT_OPEN, and the log line below prints an empty name for it.
    LcUWideString::ExtractUTF8String(fileName.GetString(), &path);
    std::string error;
    const ExportStatus status = LcOmBmpFile::Write(path.GetString(), header, pixels, &error);
    if (status != eEXPORT_OK)
        LcUError::Log("%s: %s: %s\n", kName, path.GetString() ? path.GetString() : "", error.c_str());
    return status;
}

void LcOmBmpFormatPlugin::IGetFormatName(LcUWideStringBuffer *out)
{
    out->SetFromUTF8String("BMP");
}

void LcOmBmpFormatPlugin::IGetFormatSuffix(LcUWideStringBuffer *out)
{
    // The suffix includes its dot.
    out->SetFromUTF8String(".bmp");
}
