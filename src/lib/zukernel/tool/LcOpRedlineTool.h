// LcOpRedlineTool: the kernel part of the redline tool, which the host
// completes with its own text drawing. It sits in the kernel's override
// input handlers and render handlers from construction to destruction, and
// holds the colour and thickness the next redline is drawn with.
#pragma once

#include "box/LcLBox2f.h"
#include "redline/LcOpRedline.h"
#include "tool/LcOpInputHandler.h"
#include "tool/LcOpRenderHandler.h"
#include "vector/LcLPos2f.h"
#include "vector/LcLPos3f.h"

class LcOpKernelTool;
class LcUComponent;

class LcOpRedlineTool : public LcOpInputHandler, public LcOpRenderHandler
{
public:
    explicit LcOpRedlineTool(LcOpKernelTool *kernel);
    ~LcOpRedlineTool() override;
    LcOpRedlineTool(const LcOpRedlineTool &) = delete;
    LcOpRedlineTool &operator=(const LcOpRedlineTool &) = delete;

    // Draws the text of a redline (a tag's number, a text redline's words)
    // in colour (red, green, blue in the three coordinates) at position in
    // the redline's camera space; answers the box it covers there.
    virtual LcLBox2f DrawTextA(const unsigned short *text, LcOpRedline::Type type, LcLPos3f colour,
                               LcLPos2f position) = 0;

    LcOpKernelTool *GetKernel() const { return m_kernel; }
    void GetCurLineColor(double &r, double &g, double &b) const
    {
        r = m_color[0];
        g = m_color[1];
        b = m_color[2];
    }
    void SetCurLineColor(double r, double g, double b)
    {
        m_color[0] = r;
        m_color[1] = g;
        m_color[2] = b;
    }
    int GetCurLineThickness() const { return m_thickness; }
    void SetCurLineThickness(int thickness) { m_thickness = thickness; }

    // Counted component "LcOpRedlineTool": the input and render handlers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

private:
    LcOpKernelTool *m_kernel;
    double m_color[3] = {1.0, 0.0, 0.0};
    int m_thickness = 3;
};
