// The PostScript driver over the real driver framework: Ghostscript
// renders its page at one pixel a point, which must give the picture
// back exactly, and the document's comments follow the conventions.
#include "ImageFileTest.h"
#include "ps_state.h"

namespace
{

class PsDriverTest : public ImageFileTest
{
protected:
    // Ghostscript's rendering of the file at 72 dots an inch, as a PPM.
    TestPicture Render(const std::string &path)
    {
        const std::string ppm = folder_ + "page.ppm";
        std::remove(ppm.c_str());
        const int status = std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 "
                                        "-dInterpolateControl=0 -sOutputFile='" +
                                        ppm + "' '" + path + "' >/dev/null 2>&1")
                                           .c_str());
        EXPECT_EQ(status, 0);
        std::string bytes = ReadText(ppm);
        // Ghostscript puts a comment line after the magic number.
        if (bytes.compare(0, 4, "P6\n#") == 0)
            bytes.erase(3, bytes.find('\n', 3) - 2);
        TestPicture p;
        int consumed = 0;
        if (std::sscanf(bytes.c_str(), "P6 %u %u 255%n", &p.width, &p.height, &consumed) != 2)
            return {};
        p.rgb.assign(bytes.begin() + consumed + 1, bytes.end());
        return p;
    }
};

TEST_F(PsDriverTest, GhostscriptRendersThePageAsThePictureAtOnePixelAPoint)
{
    for (LtNat32 width : {1u, 36u, 37u, 120u}) {
        SCOPED_TRACE(width);
        const TestPicture picture = MakePicture(width, 45);
        ASSERT_EQ(Write("lidrvps", picture, "a.ps"), 0u);
        EXPECT_EQ(Render(folder_ + "a.ps"), picture);
    }
}

TEST_F(PsDriverTest, DocumentHasOnePageItsBoundingBoxAndAPrintableTitle)
{
    const TestPicture picture = MakePicture(3, 2);
    RlImageRows rows;
    rows.width = 3;
    rows.height = 2;
    rows.rgb = picture.rgb.data();
    const std::string text = RlPsEncode(rows, "Room\n) showpage (\xC3\xA9");
    EXPECT_EQ(text.substr(0, 15), "%!PS-Adobe-3.0\n");
    EXPECT_NE(text.find("\n%%Title: Room?) showpage (??\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n%%BoundingBox: 0 0 3 2\n"), std::string::npos);
    EXPECT_NE(text.find("\n%%Pages: 1\n"), std::string::npos);
    EXPECT_NE(text.find("\n3 2 8 [3 0 0 -2 0 2]\n{currentfile row readhexstring pop} false 3 colorimage\n"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
    EXPECT_EQ(RlPsEncode(rows, "").find("%%Title"), std::string::npos);
}

} // namespace
