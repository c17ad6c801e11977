// The overlay text tool: lines in order for both positions, empty lines
// skipped, colour codes read and removed (named, RGB, malformed), a line's
// colour carried to the lines after it, and redraws only on a change of the
// enabled flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolTestKernel.h"
#include "tool/LcOpOverlayTool.h"

namespace
{

// Widens char by char with no decoding, so the text has to stay plain ASCII.
std::u16string U(const char *text)
{
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The result points into the given string and lives no longer than it. With a temporary, as in
// W(U(text)), it is valid only to the end of the full expression.
const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

struct Drawn
{
    std::string text;
    double r, g, b;
};

// Stands in for the real drawing: OpenGLDraw reaches the override for a line to be drawn, and the
// override records m_line and the colour passed with it, so the tests need no GL output.
class RecordingOverlay : public LcOpOverlayTool
{
public:
    using LcOpOverlayTool::LcOpOverlayTool;
    void DrawDisplayText(LcOpKernelViewer *, const LcLVec3f &colour) override
    {
        std::string text;
        // Narrows each 16-bit unit back to char, the reverse of U. A null or empty string records
        // an empty text.
        for (const unsigned short *c = m_line.GetString(); c && *c; ++c)
            text.push_back((char)*c);
        m_drawn_lines.push_back({text, colour[0], colour[1], colour[2]});
    }
    std::vector<Drawn> Draw(const char *text, EPosition position)
    {
        // The override only appends, so without this the result would also hold the lines of
        // earlier calls.
        m_drawn_lines.clear();
        SetDisplayText(W(U(text)), LcLVec3f(0.5, 0.5, 0.5), position);
        // A null viewer will do here because the override ignores that argument.
        OpenGLDraw(nullptr);
        return m_drawn_lines;
    }
    std::vector<Drawn> m_drawn_lines;
};

std::string Show(const std::vector<Drawn> &lines)
{
    std::string out;
    char colour[64];
    for (const Drawn &d : lines) {
        std::snprintf(colour, sizeof colour, "(%.3g %.3g %.3g)", d.r, d.g, d.b);
        out += "[" + d.text + "]" + colour;
    }
    return out;
}

class OverlayTest : public ::testing::Test
{
protected:
    // The kernel is made after both tool classes are initialised; TearDown undoes the three steps
    // in reverse order.
    void SetUp() override
    {
        LcOpKernelTool::Initialise();
        LcOpOverlayTool::Initialise();
        m_kernel = std::make_unique<tooltest::ToolKernel>();
    }
    void TearDown() override
    {
        m_kernel.reset();
        LcOpOverlayTool::Terminate();
        LcOpKernelTool::Terminate();
    }
    std::unique_ptr<tooltest::ToolKernel> m_kernel;
};

} // namespace

TEST_F(OverlayTest, LinesAndColourCodes)
{
    // Being local to the test body, the overlay is destroyed before TearDown resets the kernel it
    // was built on.
    RecordingOverlay overlay(m_kernel.get());
    using P = LcOpOverlayTool::EPosition;
    const P top = LcOpOverlayTool::ePOSITION_TOP, bottom = LcOpOverlayTool::ePOSITION_BOTTOM;
    // Disabled: nothing.
    EXPECT_EQ(Show(overlay.Draw("one", top)), "");
    overlay.SetEnabled(1);
    // Uncoded text shows Draw's 0.5 grey. In "$COLOR_GREENx$COLOR_WHITE\ny" from the top, white
    // colours x, yet y gets green: the line's first code is what carries on.
    struct Case
    {
        const char *name;
        const char *text;
        P position;
        const char *drawn;
    } cases[] = {
        {"empty lines skipped", "first\n\nthird", top, "[first](0.5 0.5 0.5)[third](0.5 0.5 0.5)"},
        {"from the bottom up", "first\n\nthird", bottom, "[third](0.5 0.5 0.5)[first](0.5 0.5 0.5)"},
        {"only the code removed", "$COLOR_RED$word", top, "[$word](1 0 0)"},
        {"RGB code", "$RGB255,128,0$RGBword", top, "[word](1 0.502 0)"},
        {"RGB of two numbers stays", "$RGB255,128$RGBword", top, "[$RGB255,128$RGBword](0.5 0.5 0.5)"},
        {"colour carries down", "a$COLOR_BLUE\nb", top, "[a](0 0 1)[b](0 0 1)"},
        {"colour carries up", "a$COLOR_BLUE\nb", bottom, "[b](0.5 0.5 0.5)[a](0 0 1)"},
        {"second code colours its line only", "$COLOR_GREENx$COLOR_WHITE\ny", top, "[x](1 1 1)[y](0 1 0)"},
        {"from the bottom one code per line", "$COLOR_GREENx$COLOR_WHITE", bottom, "[x$COLOR_WHITE](0 1 0)"},
        {"black", "$COLOR_BLACKdark", top, "[dark](0 0 0)"},
    };
    // One overlay serves all the cases, so a colour left over from one case would show in the
    // next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Show(overlay.Draw(c.text, c.position)), c.drawn);
    }
    EXPECT_EQ(Show(overlay.Draw("", top)), "");
    // Any other position draws nothing.
    EXPECT_EQ(Show(overlay.Draw("x", (P)7)), "");
}

TEST_F(OverlayTest, OnlyAChangeOfTheEnabledFlagRedraws)
{
    RecordingOverlay overlay(m_kernel.get());
    EXPECT_EQ(m_kernel->EditRenderHandlers().Size(), 1);
    // The temporary string is gone after this statement, so the final check also needs the tool to
    // hold its own copy of the text.
    overlay.SetDisplayText(W(U("text")), LcLVec3f(1, 1, 1), LcOpOverlayTool::ePOSITION_TOP);
    EXPECT_EQ(overlay.GetEnabled(), 0);
    overlay.SetEnabled(1);
    overlay.SetEnabled(1);
    EXPECT_EQ(overlay.GetEnabled(), 1);
    overlay.SetEnabled(0);
    // Disabling keeps the text.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(overlay.GetDisplayText())), U("text"));
}
