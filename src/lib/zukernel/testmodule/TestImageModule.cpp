// A plug-in module with an image format plug-in, libzupimage.so, that the
// image format tests load from a plug-in folder of their own.
// "zupimage_bmp" writes eRGB images as 24-bit Windows bitmaps: the pixels
// arrive as the bitmap's own rows (blue, green, red, padded to 4 bytes,
// bottom row first), so they are written as they are after the two
// headers. A file name that contains "fail" is refused, as a full disk
// would be.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "imageformat/LcOpImageFormatPlugin.h"
#include "plugin/LcOpPluginList.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

void Put16(unsigned char *at, uint16_t v)
{
    at[0] = (unsigned char)v;
    at[1] = (unsigned char)(v >> 8);
}

void Put32(unsigned char *at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = (unsigned char)(v >> (8 * i));
}

class BmpFormat : public LcOpImageFormatPlugin
{
public:
    BmpFormat() : LcOpImageFormatPlugin(0, "zupimage_bmp", 4) {}

    ExportStatus SaveImage(const LcOpImageHeader &header, const unsigned char *pixels,
                           const LcUWideString &fileName, LcOpProgress *) override
    {
        if (header.GetFormat() != LcOpImageHeader::eRGB || !pixels)
            return eEXPORT_NA;
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(fileName.GetString(), &path);
        if (!path.GetString() || std::strstr(path.GetString(), "fail"))
            return eEXPORT_CANT_OPEN;
        uint64_t size = header.GetImageSize64();
        if (size > UINT32_MAX - 54)
            return eEXPORT_NO_ROOM;
        unsigned char head[54] = {'B', 'M'};
        Put32(head + 2, (uint32_t)(54 + size));
        Put32(head + 10, 54);
        Put32(head + 14, 40);
        Put32(head + 18, header.GetWidth());
        Put32(head + 22, header.GetHeight());
        Put16(head + 26, 1);
        Put16(head + 28, 24);
        Put32(head + 34, (uint32_t)size);
        FILE *file = std::fopen(path.GetString(), "wb");
        if (!file)
            return eEXPORT_CANT_OPEN;
        int ok = std::fwrite(head, 1, sizeof head, file) == sizeof head &&
                 std::fwrite(pixels, 1, (size_t)size, file) == (size_t)size;
        ok = std::fclose(file) == 0 && ok;
        return ok ? eEXPORT_OK : eEXPORT_FAIL;
    }

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override { out->SetFromUTF8String("Windows bitmap"); }
    void IGetFormatSuffix(LcUWideStringBuffer *out) override { out->SetFromUTF8String(".bmp"); }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void LcOpPluginMainzupimage(LcOpPluginList *list)
{
    list->PushBack(new BmpFormat);
}
