/*
 * Splits the stored text into lines anew on each draw and passes them one at a time through
 * m_line: ApplyColourCode strips a colour code from it, then the host's DrawDisplayText paints
 * what is left. The current colour carries over from one line to the next within a draw.
 * SetDisplayText only stores, so a caller that wants the new text seen at once must cause a redraw
 * itself.
 */
#include "tool/LcOpOverlayTool.h"

#include <cstdio>
#include <string>
#include <vector>

#include "error/LcUComponent.h"
#include "tool/LcOpInputHandler.h"
#include "tool/LcOpKernelTool.h"

namespace
{

LcUComponent s_component;

// This is 1/255, so a byte of 255 becomes 1.0 and 51 becomes 0.2.
constexpr double kByteToUnit = 0.00392156862745098;

std::u16string Text(const unsigned short *text)
{
    std::u16string out;
    for (; text && *text; ++text)
        out.push_back((char16_t)*text);
    return out;
}

// Reads "%d,%d,%d" at the start of text as the C library does.
bool ReadThree(const std::u16string &text, int *r, int *g, int *b)
{
    std::string narrow;
    // Replacing anything outside ASCII by '?' stops the scan there; plain narrowing could turn
    // U+0131 into the digit '1'.
    for (char16_t c : text)
        narrow.push_back(c < 128 ? (char)c : '?');
    return std::sscanf(narrow.c_str(), "%d,%d,%d", r, g, b) == 3;
}

} // namespace

LcOpOverlayTool::LcOpOverlayTool(LcOpKernelTool *kernel) : m_kernel(kernel)
{
    if (m_kernel)
        m_kernel->EditRenderHandlers().AddHandler(this);
}

LcOpOverlayTool::~LcOpOverlayTool()
{
    // The handler list holds a bare pointer, so the tool must leave it before it is gone.
    if (m_kernel)
        m_kernel->EditRenderHandlers().RemoveHandler(this);
}

void LcOpOverlayTool::SetEnabled(int enabled)
{
    const int changed = enabled != m_enabled;
    m_enabled = enabled;
    if (changed && m_kernel)
        m_kernel->RedrawViewers(0, 2);
}

void LcOpOverlayTool::SetDisplayText(const unsigned short *text, const LcLVec3f &colour, EPosition position)
{
    m_display_text.SetString(text);
    m_default_colour = colour;
    m_position = position;
}

void LcOpOverlayTool::ApplyColourCode(LcUWideStringBuffer *line, LcLVec3f *colour)
{
    std::u16string text = Text(line->GetString());
    auto put = [&](const std::u16string &replaced) {
        line->SetString(reinterpret_cast<const unsigned short *>(replaced.c_str()));
    };
    static const std::u16string kRgb = u"$RGB";
    const size_t first = text.find(kRgb);
    if (first != std::u16string::npos) {
        // A pair left open, or one without three numbers, stays in the text and the named codes
        // are tried instead.
        const size_t second = text.find(kRgb, first + kRgb.size());
        int r = 0, g = 0, b = 0;
        if (second != std::u16string::npos &&
            ReadThree(text.substr(first + kRgb.size(), second - first - kRgb.size()), &r, &g, &b)) {
            *colour = LcLVec3f(r * kByteToUnit, g * kByteToUnit, b * kByteToUnit);
            // For "$RGB 255,0,0$RGBHi" first is 0 and second is 12, so 16 characters go and "Hi"
            // stays.
            text.erase(first, second + kRgb.size() - first);
            put(text);
            return;
        }
    }
    static const struct
    {
        const char16_t *code;
        double r, g, b;
    } kNamed[] = {
        {u"$COLOR_RED", 1, 0, 0},   {u"$COLOR_GREEN", 0, 1, 0}, {u"$COLOR_BLUE", 0, 0, 1},
        {u"$COLOR_WHITE", 1, 1, 1}, {u"$COLOR_BLACK", 0, 0, 0},
    };
    for (const auto &named : kNamed) {
        const std::u16string code = named.code;
        const size_t at = text.find(code);
        if (at == std::u16string::npos)
            continue;
        *colour = LcLVec3f(named.r, named.g, named.b);
        text.erase(at, code.size());
        put(text);
        return;
    }
}

void LcOpOverlayTool::OpenGLDraw(LcOpKernelViewer *viewer)
{
    if (!m_enabled || m_display_text.IsEmpty())
        return;
    if (m_position != ePOSITION_TOP && m_position != ePOSITION_BOTTOM)
        return;
    m_drawn = 0;
    m_line_position = 0;
    // Each draw starts from the default, so a colour left by the previous frame's final line does
    // not tint this one.
    m_current_colour = m_default_colour;
    const std::u16string text = Text(m_display_text.GetString());
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u'\n', start);
        const std::u16string line =
            text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // Empty lines are dropped, so two line feeds in a row leave no gap.
        if (!line.empty())
            lines.push_back(line);
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    const bool top = m_position == ePOSITION_TOP;
    for (size_t k = 0; k < lines.size(); ++k) {
        // From the bottom the last line goes first, so its colour code carries upwards: of three
        // lines, k = 0 takes index 2.
        const std::u16string &line = lines[top ? k : lines.size() - 1 - k];
        m_line.SetString(reinterpret_cast<const unsigned short *>(line.c_str()));
        ApplyColourCode(&m_line, &m_current_colour);
        // From the top a line's second code colours that line alone.
        LcLVec3f colour = m_current_colour;
        if (top)
            ApplyColourCode(&m_line, &colour);
        DrawDisplayText(viewer, colour);
    }
}

int LcOpOverlayTool::Initialise()
{
    LcUComponent::Start start(&s_component, "LcOpOverlayTool", __FILE__);
    if (!start.IsFirst())
        return 0;
    LcOpInputHandler::Initialise();
    LcOpRenderHandler::Initialise();
    return 1;
}

int LcOpOverlayTool::Terminate()
{
    if (!s_component.Terminate())
        return 0;
    // The handlers are released in the reverse of their start order, and only once the component's
    // own Terminate answers nonzero.
    LcOpRenderHandler::Terminate();
    LcOpInputHandler::Terminate();
    return 1;
}

int LcOpOverlayTool::IsInitialised()
{
    return s_component.IsInitialised();
}
