// libzupexjpg.so: the image-format plug-in module through which the viewer's
// snapshots are written as JPEG files.
//
// It holds one image-format plug-in, "zupexjpg", with the suffix ".jpg": an
// eRGB image (blue, green, red rows, bottom first, padded to 4 bytes) or an
// eGREY one is written with LcOmJpegFile at the default quality, through the
// system's file replacement. SaveImage answers eEXPORT_OK when the file is
// in place, eEXPORT_NA for an image it does not take, eEXPORT_CANT_OPEN
// when the file cannot be made and eEXPORT_FAIL when writing fails; the
// reason is logged.

#include "error/LcUError.h"
#include "imageformat/LcOpImageFormatPlugin.h"
#include "jpeg/LcOmJpegFile.h"
#include "plugin/LcOpPluginList.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

#include <string>

namespace
{

class JpegFormat : public LcOpImageFormatPlugin
{
public:
    JpegFormat() : LcOpImageFormatPlugin(0, "zupexjpg", 1) {}

    ExportStatus SaveImage(const LcOpImageHeader &header, const unsigned char *pixels,
                           const LcUWideString &fileName, LcOpProgress *) override
    {
        if ((header.GetFormat() != LcOpImageHeader::eRGB && header.GetFormat() != LcOpImageHeader::eGREY) ||
            !pixels || header.GetWidth() == 0 || header.GetHeight() == 0)
            return eEXPORT_NA;
        LcUStringBuffer path;
        LcUWideString::ExtractUTF8String(fileName.GetString(), &path);
        if (!path.GetString() || !*path.GetString())
            return eEXPORT_CANT_OPEN;
        std::string error;
        if (LcOmJpegFile::Write(path.GetString(), header, pixels, LcOmJpegFile::kDefaultQuality, &error))
            return eEXPORT_OK;
        LcUError::Log("zupexjpg: %s: %s\n", path.GetString(), error.c_str());
        return error.rfind("the file cannot be written", 0) == 0 ? eEXPORT_CANT_OPEN : eEXPORT_FAIL;
    }

protected:
    void IGetFormatName(LcUWideStringBuffer *out) override { out->SetFromUTF8String("JPEG image"); }
    void IGetFormatSuffix(LcUWideStringBuffer *out) override { out->SetFromUTF8String(".jpg"); }
};

} // namespace

extern "C" __attribute__((visibility("default"))) void LcOpPluginMainzupexjpg(LcOpPluginList *list)
{
    list->PushBack(new JpegFormat);
}
