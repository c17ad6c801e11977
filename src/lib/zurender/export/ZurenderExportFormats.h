// ZurenderExportFormats: the output formats of the rendered image export, in
// the order of the export dialog's format list, and the rules on file names
// and sizes that the dialog and the export share.
//
// Each row names the kit image driver that writes the format (empty for the
// two QuickTime VR movies, which render through the window driver) and the
// file extension (empty for the printer).
#pragma once

#include <string>

struct ZurenderExportFormat
{
    const char *driver;
    const char *extension;
};

class ZurenderExportFormats
{
public:
    enum Index
    {
        eTARGA = 0,
        eTIFF = 1,
        eJPEG = 2,
        eBITMAP = 3,
        eEPX = 4,
        ePOSTSCRIPT = 5,
        eKIT_IMAGE = 6,
        eHDR = 7,
        eEXR = 8,
        ePANORAMIC_MOVIE = 9,
        eOBJECT_MOVIE = 10,
        ePRINTER = 11,
        eCOUNT = 12
    };
    // The format chosen when none was stored.
    static constexpr int kDefaultIndex = eJPEG;
    // The largest side an export renders; beyond it the kit's drivers
    // refuse the image.
    static constexpr int kMaxSide = 16384;

    // The row of index; null outside 0 to 11.
    static const ZurenderExportFormat *Get(int index);
    // The first row whose driver is name; -1 for none, a null or an empty
    // name (the movies' empty driver names are never matched).
    static int FindByDriver(const char *name);
    // name with its extension (everything from the last "." of its last
    // component on) replaced by extension, or extension appended when it has
    // none.
    static std::string ReplaceExtension(const std::string &name, const std::string &extension);
    // 1 when width and height are both 1 to kMaxSide.
    static int IsSizeValid(int width, int height);

private:
    ZurenderExportFormats() = delete;
};
