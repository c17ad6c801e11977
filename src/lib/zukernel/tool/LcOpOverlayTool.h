// LcOpOverlayTool: writes a block of text over every viewer, at the top or
// at the bottom, line by line, in colours chosen by codes inside the text
// ("$COLOR_RED", "$COLOR_GREEN", "$COLOR_BLUE", "$COLOR_WHITE",
// "$COLOR_BLACK", or "$RGB r,g,b$RGB" with 0 to 255 each). The kernel part
// splits the lines, reads and removes the codes and hands each line with
// its colour to the host, which draws it with its own text services. It is
// a render handler only.
#pragma once

#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpRenderHandler.h"
#include "vector/LcLVec3f.h"

class LcOpKernelTool;

class LcOpOverlayTool : public LcOpRenderHandler
{
public:
    enum EPosition : int
    {
        ePOSITION_TOP = 0,   // from the top downwards
        ePOSITION_BOTTOM = 1 // from the bottom upwards, the last line lowest
    };

    explicit LcOpOverlayTool(LcOpKernelTool *kernel);
    ~LcOpOverlayTool() override;
    LcOpOverlayTool(const LcOpOverlayTool &) = delete;
    LcOpOverlayTool &operator=(const LcOpOverlayTool &) = delete;

    void OpenGLDraw(LcOpKernelViewer *viewer) override;
    // The host draws the line field in colour at the next line position for
    // the block's position, and advances the line position.
    virtual void DrawDisplayText(LcOpKernelViewer *viewer, const LcLVec3f &colour) = 0;

    LcOpKernelTool *GetKernel() const { return m_kernel; }
    int GetEnabled() const { return m_enabled; }
    // A change redraws every viewer.
    void SetEnabled(int enabled);
    // Stores the text (lines separated by line feeds), the colour of the
    // first line and the position; redraws nothing.
    void SetDisplayText(const unsigned short *text, const LcLVec3f &colour, EPosition position);
    const unsigned short *GetDisplayText() const { return m_display_text.GetString(); }

    // Reads the first colour code of line against colour and removes it
    // from the line; the colour is unchanged when the line holds none.
    static void ApplyColourCode(LcUWideStringBuffer *line, LcLVec3f *colour);

    // Counted component "LcOpOverlayTool": the input and render handlers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    LcOpKernelTool *m_kernel;
    int m_enabled = 0;
    LcUWideString m_display_text;
    // The line being drawn, its colour codes removed.
    LcUWideStringBuffer m_line;
    LcLVec3f m_default_colour = LcLVec3f(1.0, 1.0, 1.0);
    LcLVec3f m_current_colour = LcLVec3f(1.0, 1.0, 1.0);
    // Cleared before each draw; the host keeps its own count and position.
    int m_drawn = 0;
    int m_line_position = 0;
    EPosition m_position = ePOSITION_TOP;
};
