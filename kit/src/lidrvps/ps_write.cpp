// The PostScript writer: a DSC-conforming one-page document. The page is
// width x height points (set by `setpagedevice` and the bounding box), the
// picture fills it, one point a pixel, top row first, and `colorimage`
// reads its rows as hexadecimal from the file, 36 pixels a line.
//
// The title goes into a comment only: characters outside printable ASCII
// become '?', so no title can end the comment and put code on the page.
#include "ps_state.h"

#include "if_text.h"

#include <string>

namespace
{

constexpr size_t kMaxTitle = 255;
constexpr size_t kPixelsALine = 36;

std::string Printable(const char *title)
{
    std::string text = RlImageCutUtf8(title, kMaxTitle);
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return text;
}

} // namespace

std::string RlPsEncode(const RlImageRows &rows, const char *title)
{
    const std::string w = std::to_string(rows.width), h = std::to_string(rows.height);
    std::string out = "%!PS-Adobe-3.0\n"
                      "%%Creator: Rayloom_driver\n";
    if (title[0])
        out += "%%Title: " + Printable(title) + "\n";
    out += "%%BoundingBox: 0 0 " + w + " " + h + "\n" + "%%Pages: 1\n" + "%%EndComments\n" +
           "%%BeginSetup\n" + "<< /PageSize [" + w + " " + h + "] >> setpagedevice\n" + "%%EndSetup\n" +
           "%%Page: 1 1\n" + "gsave\n" + "/row " + w + " 3 mul string def\n" + w + " " + h + " scale\n" + w +
           " " + h + " 8 [" + w + " 0 0 -" + h + " 0 " + h + "]\n" +
           "{currentfile row readhexstring pop} false 3 colorimage\n";
    static const char kHex[] = "0123456789abcdef";
    const size_t pixels = size_t{rows.width} * rows.height;
    out.reserve(out.size() + pixels * 6 + pixels / kPixelsALine + 64);
    for (size_t y = 0; y < rows.height; ++y) {
        const unsigned char *in = rows.rgb + y * rows.width * 3;
        for (size_t x = 0; x < rows.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                out.push_back(kHex[in[3 * x + c] >> 4]);
                out.push_back(kHex[in[3 * x + c] & 15]);
            }
            if ((x + 1) % kPixelsALine == 0 || x + 1 == rows.width)
                out.push_back('\n');
        }
    }
    out += "grestore\n"
           "showpage\n"
           "%%Trailer\n"
           "%%EOF\n";
    return out;
}

LtStatus RlPsWrite(FILE *file, const RlImageRows &rows, const char *title)
{
    if (!rows.rgb)
        return kRlImgRefused;
    const std::string bytes = RlPsEncode(rows, title);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() ? 0 : kRlImgFailed;
}
