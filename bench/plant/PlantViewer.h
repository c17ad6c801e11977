#pragma once
// PlantViewer: the off-screen viewer the plant benchmark draws through, with
// the figures of each frame it draws: wall time, the time spent inside
// OpenGL (the rest is the walk and the viewer's own work), nodes the walk
// tested, fragments and triangles drawn, and whether the frame was cut.
//
// When a frame shows its developing picture (the budget is spent and the
// frame draws on into the front buffer), the viewer keeps that picture and
// the frame's figures at that moment. Reading the picture back is not part
// of the frame: its time is taken off the frame's figures.

#include "context/ZuglImage.h"
#include "viewer/LcOaOffscreenViewer.h"

class PlantViewer : public LcOaOffscreenViewer
{
public:
    struct Figures
    {
        double m_seconds = 0.0;    // wall time of the frame
        double m_gl_seconds = 0.0; // of which inside OpenGL
        unsigned m_tests = 0;      // nodes the walk tested
        unsigned m_shapes = 0;
        unsigned m_tris = 0;
        int m_clipped = 0;
        // The walk and the viewer's own work: the frame outside OpenGL.
        double WalkSeconds() const { return m_seconds - m_gl_seconds; }
    };

    PlantViewer() = default;

    // Draws one frame through GLRender(1) and returns its figures; the
    // frame's redraw bits are those already requested.
    Figures DrawFrame();
    // Draws the frames that are asked for, at most max_frames; returns how
    // many, with the figures of the last one and the sum of their times.
    int DrawPendingFrames(int max_frames, Figures *last, double *seconds);

    // Whether the next frames keep their developing picture.
    void SetCaptureShown(int on) { m_capture = on; }
    // The figures when the last frame showed its developing picture; valid
    // is 0 when it showed none.
    int IsShown() const { return m_shown_valid; }
    const Figures &GetShown() const { return m_shown; }
    ZuglImage &EditShownImage() { return m_shown_image; }

    void SwapBuffers() override;

private:
    Figures CurrentFigures(double now);

    int m_capture = 0;
    int m_in_frame = 0;
    double m_frame_start = 0.0;
    double m_frame_gl_start = 0.0;
    // Reading the developing picture back: its wall time and its time
    // inside OpenGL.
    double m_capture_seconds = 0.0;
    double m_capture_gl_seconds = 0.0;
    int m_shown_valid = 0;
    Figures m_shown;
    ZuglImage m_shown_image;
};
